// Entity buffers and entity lists: every kind packed and given back,
// the defaults of a reset, inserting, replacing and removing with their
// handles and viewport references, and closing a large drawing.
#include "dwgd.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The size of a kind's struct in the data union (0: no fields).
size_t KindSize(dwg_EntityKind kind) {
  // Kinds that share a layout share a size, and kinds from DWG_CLASS_ENTITY upward use one common
  // struct. An unlisted lower kind gives 0, so Fill draws no data bytes for it and ExpectSame
  // compares none.
  switch (kind) {
    case DWG_LINE: case DWG_3DLINE: return sizeof(dwg_LineData);
    case DWG_POINT: return sizeof(dwg_PointData);
    case DWG_CIRCLE: return sizeof(dwg_CircleData);
    case DWG_SHAPE: return sizeof(dwg_ShapeData);
    case DWG_ELLIPSE: return sizeof(dwg_EllipseData);
    case DWG_SPLINE: return sizeof(dwg_SplineData);
    case DWG_TEXT: return sizeof(dwg_TextData);
    case DWG_ARC: return sizeof(dwg_ArcData);
    case DWG_TRACE: case DWG_SOLID: return sizeof(dwg_TraceData);
    case DWG_REGION: case DWG_3DSOLID: case DWG_BODY: return sizeof(dwg_ModelerData);
    case DWG_BLOCK: return sizeof(dwg_BlockData);
    case DWG_INSERT: return sizeof(dwg_InsertData);
    case DWG_ATTDEF: return sizeof(dwg_AttdefData);
    case DWG_ATTRIB: return sizeof(dwg_AttribData);
    case DWG_POLYLINE: return sizeof(dwg_PolylineData);
    case DWG_VERTEX: return sizeof(dwg_VertexData);
    case DWG_3DFACE: return sizeof(dwg_FaceData);
    case DWG_DIMENSION: return sizeof(dwg_DimensionData);
    case DWG_VIEWPORT: return sizeof(dwg_ViewportData);
    case DWG_RAY: case DWG_XLINE: return sizeof(dwg_RayData);
    case DWG_MTEXT: return sizeof(dwg_MtextData);
    case DWG_LEADER: return sizeof(dwg_LeaderData);
    case DWG_TOLERANCE: return sizeof(dwg_ToleranceData);
    case DWG_MLINE: return sizeof(dwg_MlineData);
    default: return kind >= DWG_CLASS_ENTITY ? sizeof(dwg_ClassEntityData) : 0;
  }
}

// The text fields of a kind: offset and size.
std::vector<std::pair<size_t, size_t>> Texts(dwg_EntityKind kind) {
// Gives the offset and the size of one field. The null pointer is never followed, because sizeof
// does not evaluate its operand.
#define T(S, f) {offsetof(S, f), sizeof(((S *)0)->f)}
  // The order within a list matters: ExpectSame ends its comparison behind the last text named
  // here, so the text that lies furthest back in the struct has to come last.
  switch (kind) {
    case DWG_TEXT: return {T(dwg_TextData, text)};
    case DWG_BLOCK: return {T(dwg_BlockData, name), T(dwg_BlockData, path)};
    case DWG_ATTDEF: return {T(dwg_AttdefData, prompt), T(dwg_AttdefData, tag), T(dwg_AttdefData, value)};
    case DWG_ATTRIB: return {T(dwg_AttribData, tag), T(dwg_AttribData, value)};
    case DWG_DIMENSION: return {T(dwg_DimensionData, text)};
    case DWG_MTEXT: return {T(dwg_MtextData, text)};
    case DWG_TOLERANCE: return {T(dwg_ToleranceData, text)};
    default: return {};
  }
#undef T
}

// The stream fields of a kind.
std::vector<size_t> Streams(dwg_EntityKind kind) {
  // These are offsets of stream pointers within the data union. Fill sets them to null, since its
  // random bytes would be no valid pointers, and the closing test stores a fresh stream at each
  // one.
  switch (kind) {
    case DWG_SPLINE: return {offsetof(dwg_SplineData, data)};
    case DWG_REGION: case DWG_3DSOLID: case DWG_BODY: return {offsetof(dwg_ModelerData, data)};
    case DWG_MTEXT: return {offsetof(dwg_MtextData, data)};
    case DWG_LEADER: return {offsetof(dwg_LeaderData, data)};
    case DWG_MLINE: return {offsetof(dwg_MlineData, data)};
    default:
      if (kind >= DWG_CLASS_ENTITY)
        return {offsetof(dwg_ClassEntityData, data), offsetof(dwg_ClassEntityData, refs),
                offsetof(dwg_ClassEntityData, graphics), offsetof(dwg_ClassEntityData, ole)};
      return {};
  }
}

// Holds 34 kinds: 1 to 31 without a gap, then 35, 500 and 501. The tests rely on the position in
// this array, not on the kind's number, when they spread kinds over rounds and lists.
const dwg_EntityKind kKinds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 35, 500, 501};

// An entity of random content within the buffers' conventions.
struct Entity {
  // Header and data travel as a pair: the library's calls take them as two separate pointers, and
  // the kind in the header tells which member of the data union is meant.
  dwg_EntityHeader h;
  dwg_EntityData d;
};

// Draws everything from one seeded generator, so a run can be repeated. Each value depends on the
// number of draws before it: adding or dropping a draw changes all content that follows.
class Filler {
 public:
  explicit Filler(uint32_t seed) : rng_(seed) {}
  uint32_t Next() { return rng_(); }
  double Real() { return std::uniform_real_distribution<double>(-1e6, 1e6)(rng_); }
  bool Coin() { return rng_() & 1; }
  // Makes a handle of 0 to 8 significant bytes, so that each packed handle length turns up; with 0
  // bytes the value is 0.
  dwg_Handle Handle() {
    int bytes = (int)(rng_() % 9);
    uint64_t v = 0;
    // Each byte is 1 to 255, never 0, so the leading byte always counts and the value has exactly
    // the drawn length. Two draws that give 0x12 and 0x34 make 0x1234.
    for (int i = 0; i < bytes; i++) v = v << 8 | (1 + rng_() % 255);
    return dwg_HandleMake(v);
  }
  // The caller supplies the entity's own handle because it must be unique in the drawing, while
  // layer and line type may be arbitrary. The vertex_form matters for DWG_VERTEX only: 0 keeps
  // just x and y, 1 adds z and flags, and any higher value leaves the struct random.
  void Fill(Entity &e, dwg_EntityKind kind, uint64_t handle, int vertex_form) {
    // Also sets xdata to null and clears the part of the union that lies behind the kind's own
    // struct.
    memset(&e, 0, sizeof e);
    e.h.kind = kind;
    e.h.handle = dwg_HandleMake(handle);
    e.h.layer = Handle();
    e.h.linetype = Handle();
    e.h.thickness = Coin() ? 0.0 : Real();
    // The second branch yields -20 to 279, so negative colours and values above 256 are packed as
    // well: a remainder of 5 becomes -15.
    e.h.colour = Coin() ? 256 : (int16_t)(rng_() % 300 - 20);
    // The extrusion flag is left out of the random bits because it may be set only together with
    // the vector drawn below.
    e.h.flags = (uint8_t)(rng_() & (DWG_ENT_PAPER_SPACE | DWG_ENT_INVISIBLE));
    if (Coin()) {
      e.h.extrusion[0] = Real();
      e.h.extrusion[1] = Real();
      e.h.extrusion[2] = Real();
      e.h.flags |= DWG_ENT_EXTRUSION;
    } else {
      // An entity without the extrusion flag comes back with (0, 0, 1), so the input has to hold
      // that vector too or the comparison would fail.
      e.h.extrusion[2] = 1.0;
    }
    e.h.ltscale = Coin() ? 1.0 : Real();
    e.h.extra = Coin() ? 0 : Next();
    // The kind's struct: random bytes, then texts of random length with
    // zeros behind their NUL, and no streams.
    uint8_t *bytes = (uint8_t *)&e.d;
    size_t size = KindSize(kind);
    for (size_t i = 0; i < size; i++) bytes[i] = (uint8_t)rng_();
    for (auto [at, room] : Texts(kind)) {
      // One text in four fills its whole field. The others have a length of 0 to room - 1, which
      // leaves space for at least one NUL; an empty text is possible.
      size_t len = rng_() % 4 == 0 ? room : rng_() % room;   // sometimes no NUL at all
      for (size_t i = 0; i < room; i++) bytes[at + i] = i < len ? (uint8_t)('A' + rng_() % 26) : 0;
    }
    for (size_t at : Streams(kind)) memset(bytes + at, 0, sizeof(void *));
    // Two of the three forms replace the random struct by a sparse vertex, so that packing also
    // meets vertices in which most fields are 0.
    if (kind == DWG_VERTEX && vertex_form < 2) {
      double x = Real(), y = Real(), z = Real();
      // In the range 1 to 63, so form 1 never has flags of 0. The value is drawn for form 0 too,
      // though unused there, which keeps the number of draws equal for both forms.
      uint16_t flags = (uint16_t)(1 + rng_() % 63);
      memset(&e.d.vertex, 0, sizeof e.d.vertex);
      e.d.vertex.location[0] = x;
      e.d.vertex.location[1] = y;
      if (vertex_form == 1) {
        e.d.vertex.location[2] = z;
        e.d.vertex.flags = flags;
      }
    }
  }
 private:
  std::mt19937 rng_;
};

// The buffers as they must come back: a -0.0 thickness as 0, the
// VIEWPORT's flag byte cleared.
Entity Expected(const Entity &e) {
  Entity x = e;
  // The test is true for -0.0 as well, and the assignment then drops the sign. ExpectSame compares
  // the bytes of the thickness, so the sign would count as a difference.
  if (x.h.thickness == 0) x.h.thickness = 0.0;
  if (x.h.kind == DWG_VIEWPORT) x.d.viewport.flag = 0;
  return x;
}

// Reports each differing field by itself and goes on, with the caller's text in front, so one
// failure shows all that is wrong with an entity. Handles are compared by value.
void ExpectSame(const Entity &want, const Entity &got, const std::string &what) {
  const dwg_EntityHeader &a = want.h, &b = got.h;
  EXPECT_EQ(a.kind, b.kind) << what;
  EXPECT_EQ(dwg_HandleValue(&a.handle), dwg_HandleValue(&b.handle)) << what;
  EXPECT_EQ(dwg_HandleValue(&a.layer), dwg_HandleValue(&b.layer)) << what;
  EXPECT_EQ(dwg_HandleValue(&a.linetype), dwg_HandleValue(&b.linetype)) << what;
  // The reals are compared as bytes, which tells 0.0 from -0.0 and asks for the very same bits,
  // not merely for equal numbers.
  EXPECT_EQ(memcmp(&a.thickness, &b.thickness, 8), 0) << what;
  EXPECT_EQ(a.colour, b.colour) << what;
  EXPECT_EQ(memcmp(a.extrusion, b.extrusion, 24), 0) << what;
  EXPECT_EQ(memcmp(&a.ltscale, &b.ltscale, 8), 0) << what;
  EXPECT_EQ(a.flags, b.flags) << what;
  EXPECT_EQ(a.extra, b.extra) << what;
  // Compares the pointers, not the contents: an entity gives back the stream it was handed, not a
  // copy.
  EXPECT_EQ(a.xdata, b.xdata) << what;
  // Compared up to the end of the kind's fields (the padding behind the
  // last text is no field).
  size_t size = KindSize(a.kind);
  // The last pass of the loop decides, so for a kind with several texts the size is the end of the
  // final one. For DWG_ATTDEF that is the end of value.
  for (auto [at, room] : Texts(a.kind)) size = at + room;
  // Random bytes in a real field may form a NaN, which is unequal to itself; comparing memory
  // avoids that.
  EXPECT_EQ(memcmp(&want.d, &got.d, size), 0) << what << " data of kind " << a.kind;
}

class DwgEntities : public DwgdDrawing {
 protected:
  dwg_RecordList *Model() { return dwg_Context(slot)->model_space; }
  dwg_RecordList *Paper() { return dwg_Context(slot)->paper_space; }
  // Walks with the list's own cursor and leaves it at the end, so a test that reads on afterwards
  // has to rewind first.
  std::vector<uint64_t> Handles(dwg_RecordList *list) {
    std::vector<uint64_t> v;
    Entity e;
    dwg_EntityListRewind(list);
    while (dwg_EntityListNext(list, &e.h, &e.d)) v.push_back(dwg_HandleValue(&e.h.handle));
    return v;
  }
  std::vector<uint64_t> ViewportRefs() {
    std::vector<uint64_t> v;
    for (dwg_ListNode *n = dwg_ListFirst(dwg_Context(slot)->lists[DWG_LIST_VIEWPORTS]); n; n = n->next) {
      dwg_Handle h;
      // Reads the node's raw layout: the link fields, then one pointer, then the handle. This
      // offset must follow any change to the layout of the viewport references.
      memcpy(&h, (uint8_t *)n + sizeof(dwg_ListNode) + sizeof(void *), sizeof h);
      v.push_back(dwg_HandleValue(&h));
    }
    return v;
  }
  Entity Line(uint64_t handle) {
    Entity e;
    memset(&e, 0, sizeof e);
    e.h.kind = DWG_LINE;
    // The kind has to be set before the reset, which picks the defaults by it. The handle and the
    // end point follow afterwards, so that the defaults cannot replace them.
    dwg_ResetEntity(slot, &e.h, &e.d);
    e.h.handle = dwg_HandleMake(handle);
    // Ties the geometry to the handle, so lines with different handles differ in their data too:
    // handle 0x200 ends at x = 512.
    e.d.line.end[0] = (double)handle;
    return e;
  }
  // The id decides the place among paper space's viewport references: a viewport with id 1 goes to
  // the front, others to the back.
  Entity Viewport(uint64_t handle, uint16_t id) {
    Entity e;
    memset(&e, 0, sizeof e);
    e.h.kind = DWG_VIEWPORT;
    dwg_ResetEntity(slot, &e.h, &e.d);
    e.h.handle = dwg_HandleMake(handle);
    e.d.viewport.id = id;
    return e;
  }
};

TEST_F(DwgEntities, EveryKindComesBackAsHandedIn) {
  Filler fill(20260601);
  std::vector<Entity> added;
  uint64_t handle = 0x1000;
  // Twelve rounds over 34 kinds add 408 entities, with handles 0x1000 to 0x1197. The remainder by
  // 3 gives each vertex form four rounds.
  for (int round = 0; round < 12; round++) {
    for (dwg_EntityKind kind : kKinds) {
      Entity e;
      fill.Fill(e, kind, handle++, round % 3);
      ASSERT_EQ(dwg_AddEntity(slot, Model(), &e.h, &e.d), 1) << kind;
      added.push_back(e);
    }
  }
  ASSERT_EQ(dwg_ListCount(Model()), added.size());
  ASSERT_EQ(dwg_EntityListRewind(Model()), 1);
  for (size_t i = 0; i < added.size(); i++) {
    Entity got;
    // A non-zero pattern shows every compared field that unpacking fails to write, zeros behind a
    // text and null pointers included.
    memset(&got, 0x5A, sizeof got);
    ASSERT_EQ(dwg_EntityListNext(Model(), &got.h, &got.d), added[i].h.kind) << i;
    ExpectSame(Expected(added[i]), got, "entity " + std::to_string(i));
  }
  Entity end;
  EXPECT_EQ(dwg_EntityListNext(Model(), &end.h, &end.d), 0);

  // Get by handle unpacks the same and leaves the cursor behind it.
  Entity got;
  // Entity 40 is the seventh of the second round (40 - 34 = 6, counted from 0), well inside the
  // list, so the step to entity 41 proves that the cursor was moved by the get and not left at the
  // end.
  dwg_Handle h = added[40].h.handle;
  ASSERT_EQ(dwg_EntityGet(slot, Model(), &h, &got.h, &got.d), added[40].h.kind);
  ExpectSame(Expected(added[40]), got, "get");
  ASSERT_EQ(dwg_EntityListNext(Model(), &got.h, &got.d), added[41].h.kind);
  // The handle exists in the drawing but in model space, so the lookup is bound to the list it is
  // given.
  EXPECT_EQ(dwg_EntityGet(slot, Paper(), &h, &got.h, &got.d), 0);   // another list
}

TEST_F(DwgEntities, PackedHeadersKeepOnlyWhatDiffers) {
  // Zero thickness, colour 256, no extrusion flag, scale 1 and no
  // extended data take no optional field; a -0.0 thickness comes back 0;
  // an extrusion without its flag comes back (0, 0, 1).
  Entity e = Line(5);
  e.h.thickness = -0.0;
  e.h.extrusion[0] = 0.5;
  // The value 5 fits in one byte, which is the single layer byte in the size limit below. The line
  // type comes from the reset, so its length is asked for instead of assumed.
  e.h.layer = dwg_HandleMake(5);
  ASSERT_EQ(dwg_AddEntity(slot, Model(), &e.h, &e.d), 1);
  dwg_ListNode *node = dwg_ListLast(Model());
  // Link fields, the fixed part, two handle counts, one layer byte and
  // the line type's bytes, then the line's data.
  uint8_t linetype_bytes = dwg_HandleLength(&e.h.linetype);
  EXPECT_LE(node->size, sizeof(dwg_ListNode) + 24 + 2 + 1 + linetype_bytes + sizeof(dwg_LineData));
  Entity got;
  dwg_EntityListRewind(Model());
  ASSERT_EQ(dwg_EntityListNext(Model(), &got.h, &got.d), DWG_LINE);
  // The sign bit is tested because -0.0 == 0.0 holds, and a plain comparison would let the
  // negative zero pass.
  EXPECT_FALSE(std::signbit(got.h.thickness));
  EXPECT_EQ(got.h.extrusion[0], 0.0);
  EXPECT_EQ(got.h.extrusion[2], 1.0);
  EXPECT_EQ(dwg_HandleValue(&got.h.layer), 5u);
}

TEST_F(DwgEntities, TextsWithoutTheirNulAreKeptToTheirFieldWidth) {
  Entity e;
  memset(&e, 0, sizeof e);
  e.h.kind = DWG_TOLERANCE;
  dwg_ResetEntity(slot, &e.h, &e.d);
  e.h.handle = dwg_HandleMake(0x77);
  memset(e.d.tolerance.text, 'T', sizeof e.d.tolerance.text);
  ASSERT_EQ(dwg_AddEntity(slot, Model(), &e.h, &e.d), 1);
  auto *got = (Entity *)malloc(sizeof(Entity));   // ASan sees its end
  dwg_EntityListRewind(Model());
  ASSERT_EQ(dwg_EntityListNext(Model(), &got->h, &got->d), DWG_TOLERANCE);
  // The field holds no NUL, so a string comparison would run past it; the field's size sets the
  // limit instead.
  EXPECT_EQ(memcmp(got->d.tolerance.text, e.d.tolerance.text, sizeof e.d.tolerance.text), 0);
  free(got);
}

// One row for each kind: the check receives the unpacked defaults and the three current style
// handles of the header, which are known only at run time. The lambdas capture nothing, so they
// convert to the plain function pointer.
struct ResetCase {
  dwg_EntityKind kind;
  const char *what;
  bool (*holds)(const dwg_EntityData &d, const dwg_Handle &style, const dwg_Handle &dimstyle,
                const dwg_Handle &mlstyle);
};

const ResetCase kResets[] = {
    {DWG_ARC, "radius 1, end 2 pi", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       // Compared exactly: the default has to be the double that 2 * M_PI yields, not a value
       // rounded to fewer digits.
       return d.arc.radius == 1.0 && d.arc.start == 0 && d.arc.end == 2 * M_PI; }},
    {DWG_ELLIPSE, "ratio 1, end 2 pi", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       return d.ellipse.ratio == 1.0 && d.ellipse.end == 2 * M_PI; }},
    {DWG_CIRCLE, "radius 1", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       return d.circle.radius == 1.0 && d.circle.centre[0] == 0; }},
    {DWG_SPLINE, "degree 3, tolerances 1e-06", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       return d.spline.degree == 3 && d.spline.knot_tolerance == 1e-06 &&
              d.spline.control_tolerance == 1e-06 && d.spline.fit_tolerance == 1e-06 &&
              d.spline.knot_count == 0 && d.spline.data == nullptr; }},
    {DWG_INSERT, "scales 1, counts 1", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       return d.insert.x_scale == 1 && d.insert.y_scale == 1 && d.insert.z_scale == 1 &&
              d.insert.rows == 1 && d.insert.columns == 1 && dwg_HandleIsNull(&d.insert.block); }},
    {DWG_SHAPE, "size 1, x scale 1", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       return d.shape.size == 1 && d.shape.x_scale == 1 && d.shape.number == 0; }},
    {DWG_SOLID, "unit square corners", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       return d.trace.corners[1][1] == 1 && d.trace.corners[2][0] == 1 &&
              d.trace.corners[3][0] == 1 && d.trace.corners[3][1] == 1 && d.trace.corners[0][0] == 0; }},
    {DWG_XLINE, "direction (1, 0, 0)", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       return d.ray.direction[0] == 1 && d.ray.direction[1] == 0; }},
    {DWG_TEXT, "text options", [](const dwg_EntityData &d, auto &style, auto &, auto &) {
       return d.text.options.height == 1 && d.text.options.width_factor == 1 &&
              dwg_HandleCompare(&d.text.options.style, &style) == 0 && d.text.text[0] == 0; }},
    {DWG_ATTDEF, "text options", [](const dwg_EntityData &d, auto &style, auto &, auto &) {
       return d.attdef.options.height == 1 && dwg_HandleCompare(&d.attdef.options.style, &style) == 0 &&
              d.attdef.tag[0] == 0; }},
    {DWG_ATTRIB, "text options", [](const dwg_EntityData &d, auto &style, auto &, auto &) {
       return d.attrib.options.width_factor == 1 && dwg_HandleCompare(&d.attrib.options.style, &style) == 0; }},
    {DWG_MTEXT, "attachment 1, style", [](const dwg_EntityData &d, auto &style, auto &, auto &) {
       return d.mtext.attachment == 1 && d.mtext.direction == 1 && d.mtext.x_dir[0] == 1 &&
              dwg_HandleCompare(&d.mtext.style, &style) == 0; }},
    {DWG_LEADER, "path 1, colour 256, dimension style", [](const dwg_EntityData &d, auto &, auto &dim, auto &) {
       return d.leader.path_type == 1 && d.leader.colour == 256 && d.leader.reserved2 == 1 &&
              d.leader.horizontal[0] == 1 && dwg_HandleCompare(&d.leader.dimstyle, &dim) == 0; }},
    {DWG_TOLERANCE, "direction, dimension style", [](const dwg_EntityData &d, auto &, auto &dim, auto &) {
       return d.tolerance.x_dir[0] == 1 && dwg_HandleCompare(&d.tolerance.dimstyle, &dim) == 0; }},
    {DWG_MLINE, "scale 1, the STANDARD style", [](const dwg_EntityData &d, auto &, auto &, auto &ml) {
       return d.mline.scale == 1 && dwg_HandleCompare(&d.mline.style, &ml) == 0; }},
    {DWG_VIEWPORT, "lead 1, word 65535", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       return d.viewport.lead == 1 && d.viewport.reserved_word == 65535 && d.viewport.status == 0; }},
    {DWG_VERTEX, "all 0", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       return d.vertex.flags == 0 && d.vertex.bulge == 0 && d.vertex.face_count == 0; }},
    {DWG_ENDBLK, "data untouched", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       // A kind without fields must not have its union written, so the 42.0 that the test stored
       // before the reset is still there.
       return d.line.start[0] == 42.0; }},
    {40, "data untouched", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       return d.line.start[0] == 42.0; }},
    {DWG_CLASS_ENTITY, "all but the bit size", [](const dwg_EntityData &d, auto &, auto &, auto &) {
       // The value is the test's fill byte 0x2A four times over, so it proves that the reset
       // leaves this field alone while it clears those around it.
       return d.klass.data_bits == 0x2A2A2A2Au && d.klass.sub_kind == 0 && d.klass.data == nullptr; }},
};

TEST_F(DwgEntities, ResetGivesEachKindItsDefaults) {
  dwg_HeaderRecord h;
  ASSERT_EQ(dwg_GetHeader(slot, &h), 1);
  dwg_Handle layer;
  ASSERT_EQ(dwg_LayerFind(slot, "0", &layer), 1);
  for (const ResetCase &c : kResets) {
    Entity e;
    // Filled with a non-zero pattern so that a default of 0 has to be written by the reset. The
    // 42.0 and the kind must be stored after this line, or the fill would overwrite them.
    memset(&e, 0x2A, sizeof e);
    e.d.line.start[0] = 42.0;
    e.h.kind = c.kind;
    dwg_ResetEntity(slot, &e.h, &e.d);
    EXPECT_TRUE(c.holds(e.d, h.textstyle, h.dimstyle, h.cmlstyle)) << c.kind << ": " << c.what;
    EXPECT_EQ(e.h.kind, c.kind);
    EXPECT_EQ(e.h.colour, 256);
    EXPECT_EQ(e.h.ltscale, 1.0);
    EXPECT_EQ(e.h.extrusion[2], 1.0);
    EXPECT_EQ(e.h.flags, 0);
    EXPECT_EQ(e.h.xdata, nullptr);
    EXPECT_EQ(dwg_HandleCompare(&e.h.layer, &layer), 0);
    // The default line type is the drawing's bylayer record, whose handle is kept in the side
    // record of the slot.
    EXPECT_EQ(dwg_HandleCompare(&e.h.linetype, &dwg_SideRecords[slot]->bylayer), 0);
  }
  // Without a multiline style the MLINE's style stays zero.
  ASSERT_EQ(dwg_ObjectDelete(slot, &h.cmlstyle), 1);
  Entity e;
  e.h.kind = DWG_MLINE;
  dwg_ResetEntity(slot, &e.h, &e.d);
  EXPECT_TRUE(dwg_HandleIsNull(&e.d.mline.style));
}

TEST_F(DwgEntities, InsertReplaceRemoveKeepListIndexAndViewportsConsistent) {
  for (uint64_t h : {1, 2, 3}) {
    Entity e = Line(0x100 + h);
    ASSERT_EQ(dwg_AddEntity(slot, Model(), &e.h, &e.d), 1);
  }
  dwg_Handle zero{}, h102 = dwg_HandleMake(0x102), h999 = dwg_HandleMake(0x999);
  Entity e = Line(0x200);
  // A zero handle stands for the place before the first entity, so 0x200 becomes the new head.
  ASSERT_EQ(dwg_InsertEntityAfter(slot, Model(), &zero, &e.h, &e.d), 1);
  e = Line(0x201);
  ASSERT_EQ(dwg_InsertEntityAfter(slot, Model(), &h102, &e.h, &e.d), 1);
  e = Line(0x202);
  // An unknown predecessor refuses the insertion; the entity is not appended instead, as the order
  // checked next shows.
  EXPECT_EQ(dwg_InsertEntityAfter(slot, Model(), &h999, &e.h, &e.d), 0);
  EXPECT_EQ(Handles(Model()), (std::vector<uint64_t>{0x200, 0x101, 0x102, 0x201, 0x103}));

  // Duplicates: refused, list and index unchanged.
  e = Line(0x101);
  // Cleared first, so that the code read below must come from this call.
  dwg_ErrorCode = 0;
  EXPECT_EQ(dwg_AddEntity(slot, Model(), &e.h, &e.d), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DUPLICATE);
  EXPECT_EQ(dwg_HandleValue(&dwg_LastDuplicate), 0x101u);
  dwg_Handle layer;
  dwg_LayerFind(slot, "0", &layer);
  // Borrows the handle of layer "0": handles are unique across the whole drawing, so an entity may
  // not take one that a table record holds, whichever list it is meant for.
  e = Line(dwg_HandleValue(&layer));
  EXPECT_EQ(dwg_InsertEntityAfter(slot, Paper(), &zero, &e.h, &e.d), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DUPLICATE);
  EXPECT_EQ(dwg_ListCount(Paper()), 0u);
  EXPECT_EQ(Handles(Model()), (std::vector<uint64_t>{0x200, 0x101, 0x102, 0x201, 0x103}));
  dwg_Handle h101 = dwg_HandleMake(0x101);
  // The index leads to the list node itself. After 0x200 was put at the head, 0x101 is the second
  // node.
  EXPECT_EQ(dwg_IndexFind(slot, &h101), (void *)dwg_ListFirst(Model())->next);

  // Replace by the same kind (new streams; the old ones go), by another
  // kind carrying the old stream on (it stays), and by a handle in use.
  Entity old = Line(0x102);
  old.h.xdata = DwgdStream("old");
  ASSERT_EQ(dwg_ReplaceEntity(slot, Model(), &h102, &old.h, &old.d), 1);
  Entity same = Line(0x102);
  same.h.xdata = DwgdStream("new");
  // Reusing the handle of the replaced entity is no duplicate. Its old stream is freed because the
  // new header points to another one, so old.h.xdata must not be used from here on.
  ASSERT_EQ(dwg_ReplaceEntity(slot, Model(), &h102, &same.h, &same.d), 1);   // "old" freed
  Entity other;
  memset(&other, 0, sizeof other);
  other.h.kind = DWG_SPLINE;
  dwg_ResetEntity(slot, &other.h, &other.d);
  other.h.handle = dwg_HandleMake(0x300);
  other.h.xdata = same.h.xdata;                  // shared: must survive
  other.d.spline.data = DwgdStream("knots");
  ASSERT_EQ(dwg_ReplaceEntity(slot, Model(), &h102, &other.h, &other.d), 1);
  EXPECT_EQ(Handles(Model()), (std::vector<uint64_t>{0x200, 0x101, 0x300, 0x201, 0x103}));
  // The replacement brought its own handle, so the index entry has to move from 0x102 to 0x300
  // while the place in the list stays.
  EXPECT_EQ(dwg_IndexFind(slot, &h102), nullptr);
  Entity back;
  dwg_Handle h300 = dwg_HandleMake(0x300);
  ASSERT_EQ(dwg_EntityGet(slot, Model(), &h300, &back.h, &back.d), DWG_SPLINE);
  EXPECT_EQ(back.h.xdata, same.h.xdata);
  // The length is that of "new", 3 bytes; reading it would fail if the replacement had freed the
  // stream both entities carry.
  EXPECT_EQ(dwg_StreamDataLength(back.h.xdata), 3);   // still alive
  Entity clash = Line(0x201);
  dwg_ErrorCode = 0;
  // Here 0x201 belongs to a different entity of the list, so the replacement is refused and 0x300
  // remains in its place.
  EXPECT_EQ(dwg_ReplaceEntity(slot, Model(), &h300, &clash.h, &clash.d), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DUPLICATE);
  EXPECT_EQ(Handles(Model()), (std::vector<uint64_t>{0x200, 0x101, 0x300, 0x201, 0x103}));
  // The head and the tail keep their places too.
  dwg_Handle h200 = dwg_HandleMake(0x200), h103 = dwg_HandleMake(0x103);
  Entity head = Line(0x200), tail = Line(0x103);
  ASSERT_EQ(dwg_ReplaceEntity(slot, Model(), &h200, &head.h, &head.d), 1);
  ASSERT_EQ(dwg_ReplaceEntity(slot, Model(), &h103, &tail.h, &tail.d), 1);
  EXPECT_EQ(Handles(Model()), (std::vector<uint64_t>{0x200, 0x101, 0x300, 0x201, 0x103}));

  // Remove: with its streams, from the middle; an absent handle; no list.
  ASSERT_EQ(dwg_RemoveEntity(slot, Model(), &h300, 1), 1);
  EXPECT_EQ(dwg_IndexFind(slot, &h300), nullptr);
  // The second removal finds nothing, and its error code differs from the one for a missing list.
  EXPECT_EQ(dwg_RemoveEntity(slot, Model(), &h300, 1), 0);
  EXPECT_EQ(dwg_ErrorCode, 152);
  EXPECT_EQ(dwg_RemoveEntity(slot, nullptr, &h101, 1), 0);
  EXPECT_EQ(dwg_ErrorCode, 151);
  EXPECT_EQ(Handles(Model()), (std::vector<uint64_t>{0x200, 0x101, 0x201, 0x103}));

  // Viewports of paper space: number 1 heads the references; removing and
  // replacing keeps them in step; model space keeps none.
  for (auto [h, id] : {std::pair{0x400, 2}, {0x401, 3}, {0x402, 1}}) {
    Entity v = Viewport(h, (uint16_t)id);
    ASSERT_EQ(dwg_AddEntity(slot, Paper(), &v.h, &v.d), 1);
  }
  Entity mv = Viewport(0x410, 1);
  ASSERT_EQ(dwg_AddEntity(slot, Model(), &mv.h, &mv.d), 1);
  EXPECT_EQ(ViewportRefs(), (std::vector<uint64_t>{0x402, 0x400, 0x401}));
  dwg_Handle h400 = dwg_HandleMake(0x400), h401 = dwg_HandleMake(0x401);
  ASSERT_EQ(dwg_RemoveEntity(slot, Paper(), &h400, 1), 1);
  EXPECT_EQ(ViewportRefs(), (std::vector<uint64_t>{0x402, 0x401}));
  Entity line = Line(0x401);
  ASSERT_EQ(dwg_ReplaceEntity(slot, Paper(), &h401, &line.h, &line.d), 1);
  // A line took the viewport's place and handle, so the reference has to go although the handle is
  // still in use.
  EXPECT_EQ(ViewportRefs(), (std::vector<uint64_t>{0x402}));
  Entity v = Viewport(0x401, 5);
  ASSERT_EQ(dwg_ReplaceEntity(slot, Paper(), &h401, &v.h, &v.d), 1);
  // Turning the line back into a viewport adds a new reference at the end.
  EXPECT_EQ(ViewportRefs(), (std::vector<uint64_t>{0x402, 0x401}));
  v = Viewport(0x400, 1);
  dwg_Handle h402 = dwg_HandleMake(0x402);
  // Handle 0x400 is free again since its removal. The newest viewport with id 1 goes ahead of the
  // earlier one, which stays in the references.
  EXPECT_EQ(dwg_InsertEntityAfter(slot, Paper(), &h402, &v.h, &v.d), 1);
  EXPECT_EQ(ViewportRefs(), (std::vector<uint64_t>{0x400, 0x402, 0x401}));
  // The entity list keeps its own order: 0x400 stands behind 0x402 here, though it comes first
  // among the references.
  EXPECT_EQ(Handles(Paper()), (std::vector<uint64_t>{0x401, 0x402, 0x400}));
}

TEST_F(DwgEntities, BlockEntitiesAreFoundByTheBlocksHandle) {
  dwg_BlockRecord b;
  memset(&b, 0, sizeof b);
  strcpy(b.name, "PART");
  b.handle = dwg_HandleMake(0x600);
  ASSERT_EQ(dwg_BlockAdd(slot, &b), 1);
  dwg_BlockRewind(slot);
  dwg_BlockRecord first;
  dwg_BlockNext(slot, &first);   // the cursor stands on the second block
  dwg_RecordList *list = dwg_FindBlockEntities(slot, &b.handle);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(dwg_ErrorCode, 0);
  Entity e = Line(0x601);
  ASSERT_EQ(dwg_AddEntity(slot, list, &e.h, &e.d), 1);
  EXPECT_EQ(dwg_BlockEntityCount(slot, &b.handle), 1u);
  dwg_Handle none = dwg_HandleMake(0x6FF);
  EXPECT_EQ(dwg_FindBlockEntities(slot, &none), nullptr);
  EXPECT_EQ(dwg_ErrorCode, 74);
  EXPECT_EQ(dwg_BlockEntityCount(slot, &none), 0u);
  dwg_BlockRecord second;
  ASSERT_EQ(dwg_BlockNext(slot, &second), 1);
  // Neither the lookups nor the counts in between have moved the block cursor, or this step would
  // deliver another block.
  EXPECT_STREQ(second.name, "*MODEL_SPACE");
}

// Closing frees everything: 100,000 entities in 50 blocks, with a stream
// on every kind that has one (the fixture's count of blocks and
// LeakSanitizer tell).
TEST(DwgClose, ALargeDrawingClosesWithNothingLeft) {
  // Counted before dwg_Init, so that whatever the library takes for itself must be given back as
  // well.
  int64_t live = dwg__LiveBlocks();
  ASSERT_EQ(dwg_Init(16, 4096, 4096, 0, 0, nullptr, nullptr, 0), 1);
  dwg_Slot slot = dwg_NewDrawing();
  ASSERT_NE(slot, 0);
  // Model and paper space plus the 48 blocks added below make the 50 lists.
  std::vector<dwg_RecordList *> lists = {dwg_Context(slot)->model_space, dwg_Context(slot)->paper_space};
  for (int i = 0; i < 48; i++) {
    dwg_BlockRecord b;
    memset(&b, 0, sizeof b);
    snprintf(b.name, sizeof b.name, "B%d", i);
    b.handle = dwg_HandleMake(0x10000 + i);
    b.xdata = i % 2 ? DwgdStream("block") : nullptr;
    ASSERT_EQ(dwg_BlockAdd(slot, &b), 1);
    // The list pointer is kept while further blocks are added, so the test relies on a block's
    // list staying at its address.
    lists.push_back(dwg_FindBlockEntities(slot, &b.handle));
  }
  Filler fill(7);
  Entity e;
  uint64_t handle = 0x100000;
  for (int i = 0; i < 100000; i++) {
    // Kinds repeat every 34 entities, lists every 50 and vertex forms every 3, so all three forms
    // occur for the vertices.
    dwg_EntityKind kind = kKinds[i % (sizeof kKinds / sizeof kKinds[0])];
    fill.Fill(e, kind, handle++, i % 3);
    if (i % 4 == 0) e.h.xdata = DwgdStream("x");
    // Each field gets a stream of its own, stored after Fill has cleared the pointer. No two
    // entities share one, so closing has to free each exactly once.
    for (size_t at : Streams(kind)) {
      dwg_StreamData *s = DwgdStream("stream");
      memcpy((uint8_t *)&e.d + at, &s, sizeof s);
    }
    // Replaces the random id by 0 to 4, which lets id 1 occur, the one that is put at the front of
    // the references.
    if (kind == DWG_VIEWPORT) e.d.viewport.id = (uint16_t)(i % 5);
    ASSERT_EQ(dwg_AddEntity(slot, lists[i % lists.size()], &e.h, &e.d), 1) << i;
  }
  EXPECT_EQ(dwg_CloseDrawing(slot), 1);
  EXPECT_EQ(dwg_Slots[slot], nullptr);
  EXPECT_EQ(dwg_SideRecords[slot], nullptr);
  // Has to come before the count, since the blocks taken by dwg_Init are released only here.
  dwg_Term();
  EXPECT_EQ(dwg__LiveBlocks(), live);
}

}  // namespace
