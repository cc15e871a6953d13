// A drawing saved by the library's release-13 writer reads back through
// the entity entries alone (24 or 20, then 8 until it gives 0): both
// spaces and every block, entity for entity, with the handles the drawing
// gave, each field and each stream; and the DWG judge counts in the file
// the entities per type that entry 8 gave.
#include <map>

#include "drawingfile/dwg13/tests/dwgw_sample.h"
#include "dwgt_judge.h"
#include "dwgt_read.h"
#include "dwgt_trip.h"

namespace {

// The sample drawing of every older kind, with the kinds only release 13
// carries in model space, in paper space and in a block of their own
// (whose base point is not the origin), and an entity of the binary
// entity class.
dwg_Slot TripSample13() {
  dwg_Slot slot = DwgoSampleDrawing();
  if (!slot) return 0;
  DwgdBuilder b(slot);
  dwg_Handle standard{};
  dwg_DimstyleFind(slot, "STANDARD", &standard);
  dwg_ClassRecord k;
  memset(&k, 0, sizeof k);
  k.number = 500;
  snprintf(k.dxf_name, sizeof k.dxf_name, "OLEFRAME");
  snprintf(k.class_name, sizeof k.class_name, "AcDbOleFrame");
  snprintf(k.app_name, sizeof k.app_name, "Kavro");
  k.item_class_id = DWG_ITEM_CLASS_ENTITY;
  EXPECT_EQ(dwg_ClassAdd(slot, &k), 1);

  auto r13_kinds = [&](dwg_RecordList *list, uint8_t flags, double at) {
    b.Begin(DWG_ELLIPSE);
    b.eh.flags = flags;
    DwgoSet3(b.ed.ellipse.centre, at, 2, 0);
    DwgoSet3(b.ed.ellipse.major, 3, 0, 0);
    b.ed.ellipse.ratio = 0.5;
    b.ed.ellipse.end = 4.25;
    b.Add(list);
    b.Begin(DWG_SPLINE);
    b.eh.flags = flags;
    b.ed.spline.degree = 3;
    b.ed.spline.flags = 4;
    b.ed.spline.knot_tolerance = b.ed.spline.control_tolerance = 1e-10;
    b.ed.spline.knot_count = 8;
    b.ed.spline.control_count = 4;
    Packed s;
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) s.D(k);
    for (int i = 0; i < 4; i++) s.P(at + i, 2.0 * i, 1).D(1 + i * 0.25);
    b.ed.spline.data = StreamOf(s.b);
    b.Add(list);
    b.Begin(DWG_XLINE);
    b.eh.flags = flags;
    DwgoSet3(b.ed.ray.base, at, 1, 0);
    DwgoSet3(b.ed.ray.direction, 0.6, 0.8, 0);
    b.Add(list);
    b.Begin(DWG_MTEXT);
    b.eh.flags = flags;
    DwgoSet3(b.ed.mtext.insert, at, 5, 0);
    DwgoSet3(b.ed.mtext.x_dir, 1, 0, 0);
    b.ed.mtext.height = 0.25;
    b.ed.mtext.width = 8;
    b.ed.mtext.attachment = 1;
    b.ed.mtext.direction = 1;
    b.ed.mtext.data = StreamOf(std::string(300, 'm'));
    b.Add(list);
    b.Begin(DWG_LEADER);
    b.eh.flags = flags;
    b.ed.leader.vertex_count = 2;
    b.ed.leader.arrowhead = 1;
    DwgoSet3(b.ed.leader.horizontal, 1, 0, 0);
    b.ed.leader.dimstyle = standard;
    b.ed.leader.data = StreamOf(Packed().P(at, 0, 0).P(at + 2, 2, 0).b);
    b.Add(list);
    b.Begin(DWG_TOLERANCE);
    b.eh.flags = flags;
    DwgoSet3(b.ed.tolerance.insert, at, 5, 0);
    DwgoSet3(b.ed.tolerance.x_dir, 0, 1, 0);
    b.ed.tolerance.dimstyle = standard;
    snprintf(b.ed.tolerance.text, sizeof b.ed.tolerance.text, "{\\Fgdt;j}%%%%v0.1");
    b.Add(list);
    b.Begin(DWG_3DSOLID);
    b.eh.flags = flags;
    b.ed.modeler.trailing = 1;
    b.ed.modeler.data = StreamOf("400 0 1 0\nbody $-1 #\nEnd-of-ACIS-data\n");
    b.Add(list);
    b.Begin((dwg_EntityKind)500);
    b.eh.flags = flags;
    b.ed.klass.class_number = 500;
    b.ed.klass.sub_kind = 2;
    b.ed.klass.data_bits = 40;
    b.ed.klass.data = StreamOf("\x01\xFFole");
    b.Add(list);
  };
  r13_kinds(b.Model(), 0, 40);
  r13_kinds(b.Paper(), DWG_ENT_PAPER_SPACE, 50);
  dwg_Handle blk = b.Block("R13KINDS");
  dwg_RecordList *list = dwg_FindBlockEntities(slot, &blk);
  b.Begin(DWG_BLOCK);
  snprintf(b.ed.block.name, sizeof b.ed.block.name, "R13KINDS");
  DwgoSet3(b.ed.block.base, 2, 3, 0.5);
  b.Add(list);
  r13_kinds(list, 0, 60);
  b.Begin(DWG_ENDBLK);
  b.Add(list);
  return slot;
}

// What the release-13 form gives back otherwise, as its writer and
// reader decide: a 3DLINE is a LINE; a 2-D vertex without widths of its
// own takes its polyline's; a DIMENSION keeps the points its type has; a
// SPLINE keeps the tolerances of its form; a solid's record flag reads
// 1; a VIEWPORT's number is not in the form (nor its place, which the
// open takes from the viewport-entity records); an anonymous block is named
// "*U" and a number; a binary class entity holds whole bytes.
struct ExpectR13 {
  double widths[2] = {0, 0};
  void operator()(dwg_EntityHeader &h, dwg_EntityData &d) {
    switch (h.kind) {
      case DWG_3DLINE: h.kind = DWG_LINE; break;
      case DWG_POLYLINE:
        widths[0] = d.polyline.start_width, widths[1] = d.polyline.end_width;
        break;
      case DWG_VERTEX:
        if (!(d.vertex.flags & (32 | 64 | 128))) {
          if (!d.vertex.start_width_present) d.vertex.start_width = widths[0];
          if (!d.vertex.end_width_present) d.vertex.end_width = widths[1];
        }
        break;
      case DWG_DIMENSION: {
        dwg_DimensionData &m = d.dimension;
        int type = m.type & 7;
        if (type != 2) memset(m.arc_point, 0, sizeof m.arc_point);
        if (type == 0 || type == 1 || type == 6) memset(m.point15, 0, sizeof m.point15);
        if (type == 3 || type == 4) {
          memset(m.point13, 0, sizeof m.point13);
          memset(m.point14, 0, sizeof m.point14);
        }
        break;
      }
      case DWG_SPLINE:
        if (d.spline.fit_count) d.spline.knot_tolerance = d.spline.control_tolerance = 0;
        else d.spline.fit_tolerance = 0;
        break;
      case DWG_REGION: case DWG_3DSOLID: case DWG_BODY: d.modeler.trailing = 1; break;
      case DWG_VIEWPORT: d.viewport.id = 0, d.viewport.status = 0; break;
      case DWG_BLOCK:
        if (d.block.name[0] == '*') snprintf(d.block.name, sizeof d.block.name, "*U");
        break;
      default:
        if (h.kind >= DWG_CLASS_ENTITY) d.klass.data_bits = (d.klass.data_bits + 7) / 8 * 8;
        break;
    }
  }
};

// Lines of entities as the comparison makes them: the references named
// through the saved drawing (a release-13 file keeps its handles), the
// extended data left out (the entry leaves it raw in its buffer).
struct Lines {
  DwgtTripLine line;
  std::vector<std::string> out;
  explicit Lines(dwg_Slot names) : line{names, true, true, ""} {}
  void Add(dwg_EntityHeader h, const dwg_EntityData &d) {
    h.xdata = nullptr;
    line.Entity(h, d);
    out.push_back(line.out);
  }
};

// The saved drawing's entities of a list.
void SavedList(dwg_RecordList *list, Lines *lines) {
  ExpectR13 expect;
  auto *h = new dwg_EntityHeader;
  auto *d = new dwg_EntityData;
  dwg_EntityListRewind(list);
  while (dwg_EntityListNext(list, h, d)) {
    expect(*h, *d);
    lines->Add(*h, *d);
  }
  delete h;
  delete d;
}

// The judge's name of an entity entry 8 gave, "" for what the judge
// leaves out of its drawing: the block frame, VERTEX and SEQEND, TRACE,
// a MINSERT, the polyline meshes and class entities.
std::string JudgeName(const dwg_EntityHeader &h, const dwg_EntityData &d) {
  static const std::map<int, std::string> names = {
      {DWG_LINE, "LINE"},         {DWG_POINT, "POINT"},     {DWG_CIRCLE, "CIRCLE"},   {DWG_SHAPE, "SHAPE"},
      {DWG_TEXT, "TEXT"},         {DWG_ARC, "ARC"},         {DWG_SOLID, "SOLID"},     {DWG_ATTRIB, "ATTRIB"},
      {DWG_ATTDEF, "ATTDEF"},     {DWG_3DFACE, "3DFACE"},   {DWG_DIMENSION, "DIMENSION"},
      {DWG_VIEWPORT, "VIEWPORT"}, {DWG_ELLIPSE, "ELLIPSE"}, {DWG_SPLINE, "SPLINE"},   {DWG_RAY, "RAY"},
      {DWG_XLINE, "XLINE"},       {DWG_MTEXT, "MTEXT"},     {DWG_LEADER, "LEADER"},   {DWG_TOLERANCE, "TOLERANCE"},
      {DWG_MLINE, "MLINE"},       {DWG_3DSOLID, "3DSOLID"}, {DWG_BODY, "BODY"}};
  if (h.kind == DWG_INSERT) return d.insert.rows * d.insert.columns > 1 ? "" : "INSERT";
  if (h.kind == DWG_POLYLINE)
    return d.polyline.flags & (16 | 64) ? "" : d.polyline.flags & 8 ? "POLYLINE3D" : "POLYLINE2D";
  auto it = names.find(h.kind);
  return it == names.end() ? "" : it->second;
}

// An anonymous block by a name of its own: the file's block record and
// the judge name it differently.
std::string BlockKey(const std::string &name) {
  return name[0] == '*' && name != "*MODEL_SPACE" && name != "*PAPER_SPACE" ? "*anonymous" : name;
}

// The judge's blocks, an anonymous one by the name of its own.
std::map<std::string, int> JudgeBlocks(const DwgtJudge &j) {
  std::map<std::string, int> out;
  for (const auto &[name, n] : j.Counted("block")) out[BlockKey(name)] += n;
  return out;
}

// What entry 8 gave, counted as the judge counts: per judged name, and
// per block or space (without the ATTRIBs).
struct EntityCounts {
  std::map<std::string, int> kinds, blocks;
  void Add(const std::string &block, const dwg_EntityHeader &h, const dwg_EntityData &d) {
    std::string name = JudgeName(h, d);
    if (name.empty()) return;
    kinds[name]++;
    if (h.kind != DWG_ATTRIB) blocks[BlockKey(block)]++;
  }
};

// One pass of entry 8, each entity's line made before its streams go;
// block names the block, or "" for the spaces.
void ReadPass(dwg_Slot slot, Lines *lines, EntityCounts *counts, const std::string &block) {
  auto *h = new dwg_EntityHeader;
  auto *d = new dwg_EntityData;
  uint8_t xdata = 0;
  for (int i = 0; i < 10000; i++) {
    dwg_EntityKind kind = dwg_ReadNextEntity(slot, h, d, &xdata);
    if (!kind) break;
    EXPECT_EQ(dwg_Context(slot)->walk.passed_over, 0) << dwg_HandleValue(&h->handle);
    lines->Add(*h, *d);
    std::string in = !block.empty() ? block : h->flags & DWG_ENT_PAPER_SPACE ? "*PAPER_SPACE" : "*MODEL_SPACE";
    if (kind != DWG_BLOCK && kind != DWG_ENDBLK) counts->Add(in, *h, *d);
    dwg_FreeEntityStreams(h, d);
  }
  delete h;
  delete d;
}

class DwgEntityTrip13 : public DwgtLib {
 protected:
  DwgtScratch scratch;
};

TEST_F(DwgEntityTrip13, TheWritersFileReadsBackEntityForEntity) {
  dwg_Slot saved = TripSample13();
  ASSERT_NE(saved, 0);
  struct Close {
    dwg_Slot slot;
    ~Close() { dwg_CloseDrawing(slot); }
  } close_saved{saved};
  std::string path = scratch.Path("trip13.dwg");
  ASSERT_EQ(dwg_SaveDrawing(saved, path.c_str(), 0, 5, 0, 6, 1, 1), 1) << dwg_ErrorCode;
  DwgtFileSlot f(path);
  DwgtRead r = DwgtReadPhases(f.slot);
  ASSERT_EQ(r.failed, "") << r.code << " at " << r.offset;
  for (const dwg_ClassRecord &c : r.classes)
    if (std::string(c.dxf_name) == "OLEFRAME") f.ctx()->read.class_entity = (uint16_t)c.number;
  ASSERT_EQ(f.ctx()->read.class_entity, 500);

  // The spaces: paper space first, then model space, in one pass.
  const dwg_SideRecord *side = dwg_SideRecords[saved];
  Lines want(saved), got(saved);
  SavedList(dwg_FindBlockEntities(saved, &side->paper_space), &want);
  SavedList(dwg_FindBlockEntities(saved, &side->model_space), &want);
  EntityCounts counts;
  ASSERT_EQ(dwg_BeginEntities(f.slot), 1);
  ReadPass(f.slot, &got, &counts, "");
  EXPECT_EQ(dwg_ErrorCode, 0) << dwg_ErrorOffset;
  EXPECT_GT(want.out.size(), 60u);
  DwgtExpectSameLines(want.out, got.out);

  // Each block from its record's chain, its BLOCK with the record's base.
  int blocks = 0;
  for (const dwg_BlockRecord &b : r.blocks) {
    std::string name = b.name;
    if (name == "*MODEL_SPACE" || name == "*PAPER_SPACE") continue;
    SCOPED_TRACE(b.name);
    dwg_EntityWalk *w = &f.ctx()->walk;
    w->block_entity = b.chain.begin, w->block_first = b.chain.first;
    w->block_last = b.chain.last, w->block_end = b.chain.end, w->block_owner = b.handle;
    memcpy(dwg_State->block_base, b.base, sizeof b.base);
    memcpy(dwg_State->block_path, b.path, sizeof b.path);
    Lines bwant(saved), bgot(saved);
    SavedList(dwg_FindBlockEntities(saved, &b.handle), &bwant);
    EntityCounts in_block;
    ASSERT_EQ(dwg_BeginBlockEntities(f.slot), 1);
    ReadPass(f.slot, &bgot, &in_block, name);
    counts.blocks[BlockKey(name)] = in_block.blocks[BlockKey(name)];
    EXPECT_EQ(dwg_ErrorCode, 0) << dwg_ErrorOffset;
    EXPECT_GE(bgot.out.size(), 3u);
    DwgtExpectSameLines(bwant.out, bgot.out);
    blocks++;
  }
  EXPECT_EQ(blocks, 3) << "DOOR, the dimensions' and R13KINDS";

  // The judge: the same entities per type in the spaces, and per block.
  DwgtJudge judge = DwgtRunJudge(path);
  if (!judge.missing) {
    EXPECT_EQ(judge.Counted("count"), counts.kinds);
    EXPECT_EQ(JudgeBlocks(judge), counts.blocks);
    EXPECT_GT(counts.kinds.size(), 20u);
  }
  DWGT_NEED_JUDGE(judge);
}

}  // namespace
