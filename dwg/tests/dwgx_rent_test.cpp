// The DWG load's entity converters: entities put into a drawing of the
// library in memory, loaded through the read steps into a drawing
// database, and the records compared field by field, one table per family.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "dwg/dwgx_read.h"
#include "dwg/dwgx_rent.h"
#include "dwgx_fixture.h"

namespace {

using Fill = std::function<void(dwg_EntityHeader &, dwg_EntityData &)>;

// What the load handed to the record callback: each pointer with the type
// its record had then.
std::vector<std::pair<MDA_PTR, DTF>> g_seen;

// The type is copied out during the call itself, so a change made to the record after the callback
// does not alter what Of and SeenMember report later.
MSG_ID Seen(MDA_PTR ptr, void *record)
{
  g_seen.push_back({ptr, ((txl_RecordHeader *)record)->type});
  return 0;
}

// A stream data block holding what write puts into it.
dwg_StreamData *Stream(const std::function<void(dwg_Stream *)> &write)
{
  // The stream is closed before the block is returned, so the converters meet finished data. A
  // close that does not return 1 fails the test, but the block is still handed back, because
  // EXPECT_EQ does not leave the function.
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(block);
  write(s);
  EXPECT_EQ(dwg_StreamCloseWrite(s), 1);
  return block;
}

// The fixture holds both ends of a load: the source drawing in slot and the database model in
// target. A test fills the source with Add, runs Load once, then finds the records through Of or
// Only and reads them with Get.
struct DwgxRent : DwgxDb {
  // The model options keep the address of this block in user_block, so it is a member that
  // outlives SetUp and not a local of it.
  txl_DrawingHeaderBlock target_hb = {};
  int target = 0;
  dwg_Slot slot = 0;

  void SetUp() override
  {
    DwgxDb::SetUp();
    MakeDwg(13);
    // The library running with a new drawing: the source of the load.
    ASSERT_EQ(Begin(), 0);
    // The slot is read only after Begin has returned 0; the ASSERT above leaves SetUp otherwise.
    slot = dwgx_Save.slot;
    // The drawing database the load fills.
    target_hb.version = 13;
    target_hb.format = TXL_FORMAT_DWG;
    MDA_MODEL_OPTIONS o;
    // o is an uninitialised local, so the defaults go in first and the two fields that differ are
    // set after them.
    mda_InitModelOptions(0, &o);
    o.ddf = txl_DrawingDdf;
    o.user_block = &target_hb;
    ASSERT_EQ(mda_CreateModel(MDA_CREATE_IN_MEMORY, &o, &target), 0);
    // g_seen is shared by all tests of the file, so entries of an earlier test have to go before
    // this one starts.
    g_seen.clear();
  }

  dwg_RecordList *Space()
  {
    // The list is looked up again on each call, from the model space handle that the running save
    // state keeps for this slot.
    return dwg_FindBlockEntities(slot, &dwgx_Save.sides[slot]->model_space);
  }

  // An entity of the kind at the end of list (model space by default).
  dwg_Handle Add(dwg_EntityKind kind, const Fill &fill = {}, dwg_RecordList *list = nullptr)
  {
    dwg_EntityHeader h;
    dwg_EntityData d;
    memset(&h, 0, sizeof h);
    memset(&d, 0, sizeof d);
    // The kind has to be in the header before dwg_ResetEntity, which is told of it in no other
    // way. The memsets before it give both structures a known start.
    h.kind = kind;
    dwg_ResetEntity(slot, &h, &d);
    dwg_NextHandle(slot, &h.handle);
    // fill runs after the reset and after the handle is drawn, so its values stand over the
    // defaults, and a field it leaves alone keeps its reset value.
    if (fill) fill(h, d);
    // EXPECT_EQ is used because this function returns a value, and the ASSERT macros work only in
    // functions returning void. A refused entity is reported with its kind and the test goes on.
    EXPECT_EQ(dwg_AddEntity(slot, list ? list : Space(), &h, &d), 1) << "kind " << kind;
    return h.handle;
  }

  dwg_Handle AddStyle(const char *name)
  {
    dwg_StyleRecord r;
    memset(&r, 0, sizeof r);
    // The defaults are set before the name and the handle, so they cannot overwrite either.
    dwg_StyleDefaults(&r);
    // snprintf cuts a name too long for the field and still ends it with a nul.
    snprintf(r.name, sizeof r.name, "%s", name);
    dwg_NextHandle(slot, &r.handle);
    EXPECT_EQ(dwg_StyleAdd(slot, &r), 1);
    return r.handle;
  }

  // The read steps into the target model.
  MSG_ID Load()
  {
    // Both the seen list and the message counts start from nothing, so a test can compare exact
    // numbers for this load alone. The target is made the current model because dwgx_ReadSteps is
    // passed only the source slot and the callback.
    g_seen.clear();
    msg_ResetCounts();
    mda_SetCurrentModel(target);
    return dwgx_ReadSteps(slot, Seen);
  }

  // The records made of one family (both members), in callback order.
  std::vector<MDA_PTR> Of(int family)
  {
    // The family is taken from the type stored at callback time, not from the record as it is now.
    // Tests that index the result rely on callback order matching the order in which they added
    // the entities.
    std::vector<MDA_PTR> out;
    for (auto &s : g_seen)
      if ((int)DTF_FAMILY(s.second) == family) out.push_back(s.first);
    return out;
  }

  // The member of a record's type when the callback saw it.
  int SeenMember(MDA_PTR p)
  {
    // The first entry for the pointer decides. A pointer that was never handed over gives -1,
    // which matches no member a test expects.
    for (auto &s : g_seen)
      if (s.first == p) return (int)DTF_MEMBER(s.second);
    return -1;
  }

  // A copy of a record, which stays locked to the end of the test so that
  // the blocks hung on it stay where the copy points.
  std::vector<MDA_PTR> locked;
  // The copy is shallow: pointers in it, such as a text value or a vertex list, still lead to the
  // record's own blocks. R may be a shorter type that covers just the start of the record, as
  // txl_EntityPrefix does, but must never be longer than the record. If the lock yields no data
  // the test fails and a zeroed R comes back.
  template <class R> R Get(MDA_PTR p)
  {
    R r;
    memset(&r, 0, sizeof r);
    void *data = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &data), 0);
    if (data) {
      memcpy(&r, data, sizeof r);
      // Each lock that yields data adds an entry, so a record read twice is listed twice and
      // unlocked twice in TearDown.
      locked.push_back(p);
    }
    return r;
  }
  void TearDown() override
  {
    // The locks are given back before the base class tears down its own part. Pointers taken from
    // copies must not be used after this.
    for (MDA_PTR p : locked) mda_UnlockEntity(0, p);
    DwgxDb::TearDown();
  }
  template <class R> R Only(int family)
  {
    // A count other than one fails the test without stopping it: with none the caller gets a
    // zeroed record, with several it gets the first.
    std::vector<MDA_PTR> v = Of(family);
    EXPECT_EQ(v.size(), 1u) << "family " << family;
    return v.empty() ? R{} : Get<R>(v[0]);
  }
};

// ---- Entities of plain fields -------------------------------------------------

struct SimpleCase {
  // Printed through SCOPED_TRACE, so that a failure inside a shared check names its case.
  const char *what;
  dwg_EntityKind kind;
  int family;
  int member;                       // the record's member once loaded
  Fill fill;
  // The check is a free function object, so it is handed the fixture to call Get on the record
  // found for its family.
  std::function<void(DwgxRent &, MDA_PTR)> check;
};

// Each family stands in the table once. The test looks at the first record of a family only, so a
// second case of the same family would be checked against the wrong record.
const std::vector<SimpleCase> &SimpleCases()
{
  static const std::vector<SimpleCase> cases = {
    {"LINE with thickness 2", DWG_LINE, TXL_FAM_LINE, 1,
     [](dwg_EntityHeader &h, dwg_EntityData &d) {
       // A thickness other than zero is what makes this record member 1 of its family; the value
       // itself is kept as well.
       h.thickness = 2.0;
       Set3(d.line.start, 1, 2, 3);
       Set3(d.line.end, -4, 5.5, 0);
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_LineRec>(p);
       EXPECT_P3(r.start, 1, 2, 3);
       EXPECT_P3(r.end, -4, 5.5, 0);
       EXPECT_EQ(r.p.eh.thickness, 2.0);
     }},
    {"3DLINE with thickness -0.0", DWG_3DLINE, TXL_FAM_3DLINE, 0,
     [](dwg_EntityHeader &h, dwg_EntityData &d) {
       // Minus zero compares equal to zero, so the record has to stay member 0. A test on the sign
       // or on the raw bytes would take it for a thickness.
       h.thickness = -0.0;
       Set3(d.line.end, 1, 1, 1);
     },
     [](DwgxRent &t, MDA_PTR p) { EXPECT_P3(t.Get<txl_LineRec>(p).end, 1, 1, 1); }},
    {"POINT at pi/2", DWG_POINT, TXL_FAM_POINT, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       Set3(d.point.location, 7, 8, 9);
       d.point.x_angle = M_PI / 2;
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_PointRec>(p);
       EXPECT_P3(r.location, 7, 8, 9);
       // The comparison is exact: pi/2 radians must come out as 90 with no rounding error left
       // over. The other angle checks in this table ask the same.
       EXPECT_EQ(r.xangle, 90.0);
     }},
    {"CIRCLE", DWG_CIRCLE, TXL_FAM_CIRCLE, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       Set3(d.circle.centre, 1, -1, 0.5);
       d.circle.radius = 2.25;
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_CircleRec>(p);
       EXPECT_P3(r.centre, 1, -1, 0.5);
       EXPECT_EQ(r.radius, 2.25);
     }},
    {"ARC from 0 to pi", DWG_ARC, TXL_FAM_ARC, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       d.arc.radius = 3;
       d.arc.start = 0;
       d.arc.end = M_PI;
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_ArcRec>(p);
       EXPECT_EQ(r.radius, 3.0);
       EXPECT_EQ(r.start_angle, 0.0);
       EXPECT_EQ(r.end_angle, 180.0);
     }},
    {"TRACE", DWG_TRACE, TXL_FAM_TRACE, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       // The corners are (0,0,0), (1,2,0), (2,4,0) and (3,6,0), all different, so the check of
       // corner 3 would notice a changed order.
       for (int i = 0; i < 4; i++) Set3(d.trace.corners[i], i, 2 * i, 0);
     },
     [](DwgxRent &t, MDA_PTR p) { EXPECT_P3(t.Get<txl_SolidRec>(p).corner[3], 3, 6, 0); }},
    {"SOLID", DWG_SOLID, TXL_FAM_SOLID, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) { Set3(d.trace.corners[2], 5, 5, 5); },
     [](DwgxRent &t, MDA_PTR p) { EXPECT_P3(t.Get<txl_SolidRec>(p).corner[2], 5, 5, 5); }},
    {"3DFACE with invisible edges", DWG_3DFACE, TXL_FAM_3DFACE, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       Set3(d.face.corners[1], 1, 0, 2);
       // 5 is 1 + 4, two separate bits, and the record must carry the same value in edge_flags.
       d.face.invisible = 5;
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_SolidRec>(p);
       EXPECT_P3(r.corner[1], 1, 0, 2);
       EXPECT_EQ(r.edge_flags, 5);
     }},
    {"SHAPE known by number", DWG_SHAPE, TXL_FAM_SHAPE, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       Set3(d.shape.insert, 1, 2, 0);
       d.shape.size = 0.5;
       // The record has a name and no number, so 200 has to arrive as the text "200". Read as a
       // signed byte it would become -56.
       d.shape.number = 200;
       d.shape.rotation = M_PI;
       d.shape.x_scale = 0.75;
       d.shape.oblique = M_PI / 2;
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_ShapeRec>(p);
       EXPECT_STREQ(r.name, "200");
       EXPECT_EQ(r.size, 0.5);
       EXPECT_EQ(r.rotation, 180.0);
       EXPECT_EQ(r.xscale, 0.75);
       EXPECT_EQ(r.oblique, 90.0);
     }},
    {"ELLIPSE", DWG_ELLIPSE, TXL_FAM_ELLIPSE, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       Set3(d.ellipse.centre, 1, 2, 3);
       Set3(d.ellipse.major, 4, 0, 0);
       d.ellipse.ratio = 0.5;
       // The start and end of an ellipse are parameters and pass through unchanged, unlike the
       // angles of an arc, which become degrees.
       d.ellipse.start = 0.25;
       d.ellipse.end = 6;
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_EllipseRec>(p);
       EXPECT_P3(r.centre, 1, 2, 3);
       EXPECT_P3(r.major, 4, 0, 0);
       EXPECT_EQ(r.ratio, 0.5);
       EXPECT_EQ(r.start_param, 0.25);
       EXPECT_EQ(r.end_param, 6.0);
     }},
    {"TEXT of 1024 characters", DWG_TEXT, TXL_FAM_TEXT, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       Set3(d.text.insert, 1, 1, 0);
       d.text.options.height = 2.5;
       d.text.options.rotation = M_PI / 2;
       d.text.options.oblique = -M_PI / 4;
       d.text.options.width_factor = 0.8;
       d.text.options.halign = 2;
       d.text.options.valign = 3;
       d.text.options.align_x = 4;
       d.text.options.align_y = 5;
       // The text fills 1024 characters and its nul goes to index 1024, so the source field needs
       // room for 1025.
       memset(d.text.text, 'x', 1024);
       d.text.text[1024] = '\0';
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_TextRec>(p);
       EXPECT_EQ(r.height, 2.5);
       EXPECT_EQ(r.rotation, 90.0);
       EXPECT_EQ(r.oblique, -45.0);
       EXPECT_EQ(r.width, 0.8);
       EXPECT_EQ(r.hjust, 2);
       EXPECT_EQ(r.vjust, 3);
       EXPECT_EQ(r.align[0], 4.0);
       EXPECT_EQ(r.align[1], 5.0);
       // The fill sets no style, and the record still has to name STANDARD.
       EXPECT_STREQ(r.style, "STANDARD");
       // Building a std::string from a null pointer is undefined, so the check stops here if the
       // value is missing.
       ASSERT_NE(r.value, nullptr);
       EXPECT_EQ(std::string(r.value), std::string(1024, 'x'));
     }},
    {"ATTDEF", DWG_ATTDEF, TXL_FAM_ATTDEF, 0,
     [](dwg_EntityHeader &h, dwg_EntityData &d) {
       h.thickness = 1.0;    // no thickness rule for ATTDEF
       d.attdef.flags = 0x82;
       d.attdef.field_length = 12;
       d.attdef.options.rotation = M_PI;
       strcpy(d.attdef.prompt, "Prompt?");
       strcpy(d.attdef.tag, "TAG");
       strcpy(d.attdef.value, "default");
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_AttdefRec>(p);
       EXPECT_STREQ(r.default_value, "default");
       EXPECT_STREQ(r.prompt, "Prompt?");
       EXPECT_STREQ(r.tag, "TAG");
       // 0x82 is 130, more than a signed byte can hold, so the expected value is cast and compares
       // as -126. What must survive is the bit pattern, not the number.
       EXPECT_EQ(r.flags, (int8_t)0x82);
       EXPECT_EQ(r.field_length, 12);
       EXPECT_EQ(r.rotation, 180.0);
     }},
    {"VIEWPORT", DWG_VIEWPORT, TXL_FAM_VIEWPORT, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       Set3(d.viewport.centre, 10, 20, 0);
       d.viewport.width = 30;
       d.viewport.height = 40;
       // A negative status has to come through with its sign.
       d.viewport.status = -1;
       d.viewport.id = 3;
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_ViewportRec>(p);
       EXPECT_P3(r.centre, 10, 20, 0);
       EXPECT_EQ(r.width, 30.0);
       EXPECT_EQ(r.height, 40.0);
       EXPECT_EQ(r.status, -1);
       EXPECT_EQ(r.id, 3);
     }},
    {"RAY", DWG_RAY, TXL_FAM_RAY, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       // XLINE, the next case, fills this same ray member and is read back through the same
       // txl_RayRec; only the kind and the family differ.
       Set3(d.ray.base, 1, 2, 3);
       Set3(d.ray.direction, 0, 1, 0);
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_RayRec>(p);
       EXPECT_P3(r.point, 1, 2, 3);
       EXPECT_P3(r.direction, 0, 1, 0);
     }},
    {"XLINE", DWG_XLINE, TXL_FAM_XLINE, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) { Set3(d.ray.direction, 1, 0, 0); },
     [](DwgxRent &t, MDA_PTR p) { EXPECT_P3(t.Get<txl_RayRec>(p).direction, 1, 0, 0); }},
    {"TOLERANCE", DWG_TOLERANCE, TXL_FAM_TOLERANCE, 0,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       Set3(d.tolerance.insert, 1, 2, 0);
       Set3(d.tolerance.x_dir, 0, 1, 0);
       // As with the long TEXT, the nul stands right behind the last character, here at index 512.
       memset(d.tolerance.text, 'T', 512);
       d.tolerance.text[512] = '\0';
     },
     [](DwgxRent &t, MDA_PTR p) {
       auto r = t.Get<txl_ToleranceRec>(p);
       EXPECT_P3(r.insert, 1, 2, 0);
       EXPECT_P3(r.xdir, 0, 1, 0);
       ASSERT_NE(r.text, nullptr);
       EXPECT_EQ(strlen(r.text), 512u);
       EXPECT_STREQ(r.style, "STANDARD");
     }},
  };
  return cases;
}

TEST_F(DwgxRent, EveryPlainKindLoadsItsFieldsInDatabaseUnits)
{
  // All cases go into one drawing and are converted by a single load, one kind straight after
  // another.
  for (const SimpleCase &c : SimpleCases()) Add(c.kind, c.fill);
  ASSERT_EQ(Load(), 0);
  for (const SimpleCase &c : SimpleCases()) {
    SCOPED_TRACE(c.what);
    std::vector<MDA_PTR> v = Of(c.family);
    // An ASSERT ends the whole test, so the cases behind a missing one are not looked at in that
    // run.
    ASSERT_FALSE(v.empty());
    // The type the callback saw is the record's final one.
    EXPECT_EQ(SeenMember(v[0]), c.member);
    // Every kind is read here through the prefix its record begins with. The handle must not be
    // empty, and the layer is "0" because no fill in the table sets one.
    auto e = Get<txl_EntityPrefix>(v[0]);
    EXPECT_NE(e.handle[0], '\0');
    EXPECT_STREQ(e.eh.layer, "0");
    c.check(*this, v[0]);
  }
}

TEST_F(DwgxRent, StyleNamesComeFromTheirRecordsAndLongNamesAreCut)
{
  dwg_Handle mine = AddStyle("MINE");
  dwg_Handle longer = AddStyle("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");   // 32 characters
  Add(DWG_TEXT, [&](dwg_EntityHeader &, dwg_EntityData &d) { d.text.options.style = mine; });
  Add(DWG_MTEXT, [&](dwg_EntityHeader &, dwg_EntityData &d) { d.mtext.style = longer; });
  ASSERT_EQ(Load(), 0);
  EXPECT_STREQ(Only<txl_TextRec>(TXL_FAM_TEXT).style, "MINE");
  // 31 characters are left of the 32: the final 5 is gone.
  EXPECT_STREQ(Only<txl_MtextRec>(TXL_FAM_MTEXT).style, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
  // The cut has to be reported, but the check asks for at least one message and not for an exact
  // number.
  EXPECT_GE(msg_MessageCount(DWGR_TEXT_CUT), 1);
}

// ---- MTEXT: the text in 256-byte pieces ---------------------------------------

TEST_F(DwgxRent, MtextKeepsItsWholeTextInPiecesOf256)
{
  // The lengths sit around the piece size: 255 and 256 fit in one piece, 257 needs a second for
  // one byte, and 769 is 3 * 256 + 1 and needs four.
  const size_t lengths[] = {255, 256, 257, 769};
  std::vector<std::string> texts;
  for (size_t n : lengths) {
    std::string text;
    // The letters repeat every 26 characters, which does not divide 256. Neighbouring pieces
    // therefore begin with different letters, and a swapped or repeated piece would show.
    for (size_t i = 0; i < n; i++) text += (char)('a' + i % 26);
    texts.push_back(text);
    Add(DWG_MTEXT, [&](dwg_EntityHeader &, dwg_EntityData &d) {
      d.mtext.height = 2;
      d.mtext.attachment = 5;
      d.mtext.data = Stream([&](dwg_Stream *s) {
        // The text is written in portions of up to 100 bytes, so writes and pieces do not line up.
        // A text of 255 goes in as 100, 100 and 55.
        for (size_t at = 0; at < text.size(); at += 100)
          dwg_StreamWrite(s, text.data() + at, (int16_t)std::min<size_t>(100, text.size() - at));
      });
    });
  }
  // This one has no stream at all: its text is in the entity's own field, the other place the
  // converter has to take it from.
  Add(DWG_MTEXT, [](dwg_EntityHeader &, dwg_EntityData &d) { strcpy(d.mtext.text, "short"); });
  ASSERT_EQ(Load(), 0);
  std::vector<MDA_PTR> v = Of(TXL_FAM_MTEXT);
  ASSERT_EQ(v.size(), 5u);
  const int32_t pieces[] = {1, 1, 2, 4, 1};
  // Appended last because the short entity was added last; texts, pieces and v are walked with one
  // index.
  texts.push_back("short");
  for (size_t k = 0; k < v.size(); k++) {
    SCOPED_TRACE(texts[k].size());
    auto r = Get<txl_MtextRec>(v[k]);
    ASSERT_EQ(r.chunk_count, pieces[k]);
    std::string joined;
    // A full piece has no nul of its own, so strnlen stops at the piece size. Without that bound
    // the read would run on past the piece.
    for (int32_t i = 0; i < r.chunk_count; i++)
      joined += std::string(r.chunks[i], strnlen(r.chunks[i], TXL_MTEXT_CHUNK));
    EXPECT_EQ(joined, texts[k]);
    uint32_t held = 0;
    mda_GetMemorySize(MDA_MEMSIZE_PLAIN, r.chunks, &held);
    // Pieces are whole even when the last is nearly empty: the text of 769 needs a block of at
    // least 4 * 256 = 1024 bytes.
    EXPECT_GE(held, (uint32_t)(r.chunk_count * TXL_MTEXT_CHUNK));
  }
  EXPECT_EQ(Get<txl_MtextRec>(v[0]).height, 2.0);
  EXPECT_EQ(Get<txl_MtextRec>(v[0]).attachment, 5);
}

// A turned MTEXT of a version-13 drawing carries its turn as its direction
// (a DWG MTEXT has no rotation of its own): the record keeps it whole.
TEST_F(DwgxRent, MtextKeepsItsDirection)
{
  // A turn of 30 degrees, about (0.866, 0.5). Both numbers are compared exactly below, so the
  // converter may not normalise the vector or take it through an angle and back.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  Add(DWG_MTEXT, [&](dwg_EntityHeader &, dwg_EntityData &d) {
    strcpy(d.mtext.text, "TURNED");
    d.mtext.x_dir[0] = c;
    d.mtext.x_dir[1] = s;
  });
  ASSERT_EQ(Load(), 0);
  auto r = Only<txl_MtextRec>(TXL_FAM_MTEXT);
  EXPECT_EQ(r.xdir[0], c);
  EXPECT_EQ(r.xdir[1], s);
  EXPECT_EQ(r.xdir[2], 0.0);
}

// ---- SPLINE, LEADER, MLINE ---------------------------------------------------------

TEST_F(DwgxRent, SplinesPlainAndRationalReadTheirStreamsInOrder)
{
  for (int rational = 0; rational < 2; rational++) {
    Add(DWG_SPLINE, [&](dwg_EntityHeader &, dwg_EntityData &d) {
      d.spline.degree = 3;
      // Flag 4 is the one that makes the converter expect weights in the stream; the plain spline
      // carries 8 and must end with a null weights pointer.
      d.spline.flags = rational ? 4 : 8;
      d.spline.knot_count = 3;
      d.spline.control_count = 2;
      d.spline.fit_count = 1;
      d.spline.knot_tolerance = 1e-6;
      // The end tangent is the only one filled, and the record's tangents has to read 2.
      Set3(d.spline.end_tangent, 0, 1, 0);
      d.spline.data = Stream([&](dwg_Stream *s) {
        // The stream has no marks between its parts, so writer and reader must agree on the order:
        // all knots, then the control points, each followed at once by its weight if there are
        // weights, then the fit points.
        for (double k : {0.0, 0.5, 1.0}) dwg_WriteSplineKnot(s, &k);
        for (int i = 0; i < 2; i++) {
          // Control point 1 is (1, 2, 3) and the weights are 1.5 and 2.5. A reader that took all
          // points first and the weights after them would get other numbers.
          double p[3] = {(double)i, 2.0 * i, 3.0}, w = 1.5 + i;
          dwg_WriteSplineControlPoint(s, p);
          if (rational) dwg_WriteSplineWeight(s, &w);
        }
        double f[3] = {9, 8, 7};
        dwg_WriteSplineFitPoint(s, f);
      });
    });
  }
  ASSERT_EQ(Load(), 0);
  std::vector<MDA_PTR> v = Of(TXL_FAM_SPLINE);
  ASSERT_EQ(v.size(), 2u);
  for (int rational = 0; rational < 2; rational++) {
    SCOPED_TRACE(rational ? "rational" : "plain");
    // The index is the rational flag itself, which works because the plain spline was added first.
    auto r = Get<txl_SplineRec>(v[rational]);
    EXPECT_EQ(r.degree, 3);
    EXPECT_EQ(r.knot_tol, 1e-6);
    ASSERT_EQ(r.knot_count, 3);
    ASSERT_EQ(r.ctrl_count, 2);
    ASSERT_EQ(r.fit_count, 1);
    EXPECT_EQ(r.knots[1], 0.5);
    EXPECT_P3(r.ctrl[1], 1, 2, 3);
    EXPECT_P3(r.fit[0], 9, 8, 7);
    EXPECT_EQ(r.tangents, 2);
    if (rational) {
      ASSERT_NE(r.weights, nullptr);
      EXPECT_EQ(r.weights[0], 1.5);
      EXPECT_EQ(r.weights[1], 2.5);
    } else {
      EXPECT_EQ(r.weights, nullptr);
    }
  }
}

TEST_F(DwgxRent, StreamsShorterThanTheirCountsLeaveTheEntityOut)
{
  struct Short {
    const char *what;
    dwg_EntityKind kind;
    Fill fill;
  };
  const Short cases[] = {
    {"SPLINE one control point short", DWG_SPLINE,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       d.spline.knot_count = 1;
       // Two control points are announced and one is written, so the stream ends in the middle of
       // the list.
       d.spline.control_count = 2;
       d.spline.data = Stream([](dwg_Stream *s) {
         double k = 0, p[3] = {1, 2, 3};
         dwg_WriteSplineKnot(s, &k);
         dwg_WriteSplineControlPoint(s, p);
       });
     }},
    {"SPLINE with counts and no stream", DWG_SPLINE,
     [](dwg_EntityHeader &, dwg_EntityData &d) { d.spline.knot_count = 4; }},
    {"LEADER of 3 vertices holding 2", DWG_LEADER,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       // The third vertex is announced but never written.
       d.leader.vertex_count = 3;
       d.leader.data = Stream([](dwg_Stream *s) {
         double p[3] = {1, 1, 0};
         dwg_WriteLeaderPoint(s, p);
         dwg_WriteLeaderPoint(s, p);
       });
     }},
    {"MLINE whose parameters run past the end", DWG_MLINE,
     [](dwg_EntityHeader &, dwg_EntityData &d) {
       d.mline.vertex_count = 1;
       d.mline.element_count = 1;
       d.mline.data = Stream([](dwg_Stream *s) {
         double v[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
         dwg_WriteMlineVertex(s, v);
         // The shortage lies inside the nested lists here: the vertex and the parameter count can
         // be read, and the stream ends after the first of five parameters.
         int16_t n = 5;   // five segment parameters announced, one given
         double x = 0.5;
         dwg_WriteMlineSegCount(s, &n);
         dwg_WriteMlineSegParam(s, &x);
       });
     }},
  };
  for (const Short &c : cases) {
    Add(c.kind, c.fill);
    // A LINE follows each broken entity to show that the load picks up again at the right place.
    Add(DWG_LINE);
  }
  ASSERT_EQ(Load(), 0);
  // Exactly one message for each of the four refused entities; a second report for the same one
  // would fail here.
  EXPECT_EQ(msg_MessageCount(DWGR_DATA_SHORT), 4);
  EXPECT_TRUE(Of(TXL_FAM_SPLINE).empty());
  EXPECT_TRUE(Of(TXL_FAM_LEADER).empty());
  EXPECT_TRUE(Of(TXL_FAM_MLINE).empty());
  // The load goes on: every LINE behind a refused entity is there.
  EXPECT_EQ(Of(TXL_FAM_LINE).size(), 4u);
}

TEST_F(DwgxRent, LeaderAndMlineKeepTheirLists)
{
  Add(DWG_LEADER, [](dwg_EntityHeader &, dwg_EntityData &d) {
    d.leader.vertex_count = 2;
    d.leader.arrowhead = 1;
    // The library's reserved1 is what the record keeps as hook_dir.
    d.leader.reserved1 = 1;
    d.leader.data = Stream([](dwg_Stream *s) {
      double a[3] = {0, 0, 0}, b[3] = {5, 5, 0};
      dwg_WriteLeaderPoint(s, a);
      dwg_WriteLeaderPoint(s, b);
    });
  });
  Add(DWG_MLINE, [](dwg_EntityHeader &, dwg_EntityData &d) {
    d.mline.scale = 2;
    d.mline.vertex_count = 2;
    d.mline.element_count = 2;
    d.mline.data = Stream([](dwg_Stream *s) {
      for (int i = 0; i < 2; i++) {
        double v[3][3] = {{(double)i, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        dwg_WriteMlineVertex(s, v);
        for (int e = 0; e < 2; e++) {
          // Element 0 gets one parameter and element 1 gets two, so a reader using one fixed count
          // for all elements would lose its place.
          int16_t n = (int16_t)(e + 1), none = 0;
          dwg_WriteMlineSegCount(s, &n);
          for (int k = 0; k < n; k++) {
            // Vertex, element and position all go into the number, which makes each one different:
            // vertex 1, element 1, parameter 1 is 10 + 1 + 0.25 = 11.25.
            double x = 10 * i + e + 0.25 * k;
            dwg_WriteMlineSegParam(s, &x);
          }
          // The fill count is written even though it is zero, because it stands in the stream
          // after the parameters of each element.
          dwg_WriteMlineFillCount(s, &none);
        }
      }
    });
  });
  ASSERT_EQ(Load(), 0);
  auto l = Only<txl_LeaderRec>(TXL_FAM_LEADER);
  ASSERT_EQ(l.vertex_count, 2);
  EXPECT_P3(l.vertices[1], 5, 5, 0);
  EXPECT_EQ(l.arrowhead, 1);
  EXPECT_EQ(l.hook_dir, 1);
  EXPECT_STREQ(l.style, "STANDARD");
  auto m = Only<txl_MlineRec>(TXL_FAM_MLINE);
  EXPECT_STREQ(m.style, "STANDARD");
  EXPECT_EQ(m.scale, 2.0);
  ASSERT_EQ(m.vertex_count, 2);
  ASSERT_EQ(m.element_count, 2);
  EXPECT_P3(m.vertices[1].position, 1, 0, 0);
  ASSERT_EQ(m.vertices[1].elements[1].param_count, 2);
  EXPECT_EQ(m.vertices[1].elements[1].params[1], 11.25);
  EXPECT_EQ(m.vertices[1].elements[1].fill_count, 0);
}

// ---- 3DSOLID, REGION, BODY ------------------------------------------------------------

TEST_F(DwgxRent, ModelerLinesAreKeptWholeWhateverTheirLength)
{
  std::string longline(5000, 'a');
  // The three extra characters test the edges of the mirrored range: ! is 33, its lower end, ~ is
  // 126, its upper end, and the space, 32, lies just outside and stays a space.
  longline += "!~ ";
  const dwg_EntityKind kinds[] = {DWG_3DSOLID, DWG_REGION, DWG_BODY};
  for (dwg_EntityKind k : kinds)
    Add(k, [&](dwg_EntityHeader &h, dwg_EntityData &d) {
      h.thickness = 3;     // no thickness rule for modeler entities
      d.modeler.data = Stream([&](dwg_Stream *s) {
        dwg_WriteTextLine(s, longline.c_str());
        dwg_WriteTextLine(s, "end");
      });
    });
  ASSERT_EQ(Load(), 0);
  // The DXF form: 33..126 mirrored.
  std::string mirrored(5000, (char)(159 - 'a'));
  mirrored += std::string(1, (char)(159 - '!')) + (char)(159 - '~') + " ";
  const int families[] = {TXL_FAM_3DSOLID, TXL_FAM_REGION, TXL_FAM_BODY};
  for (int f : families) {
    SCOPED_TRACE(f);
    std::vector<MDA_PTR> v = Of(f);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(SeenMember(v[0]), 0);
    auto r = Get<txl_ModelerRec>(v[0]);
    // Each text line makes a record of its own, and the line of 5003 characters stays a single
    // line in its record.
    ASSERT_EQ(r.record_count, 2);
    ASSERT_EQ(r.records[0].line_count, 1);
    EXPECT_EQ(std::string(r.records[0].lines[0]), mirrored);
    EXPECT_EQ(std::string(r.records[1].lines[0]), std::string(1, (char)(159 - 'e')) +
                                                      (char)(159 - 'n') + (char)(159 - 'd'));
  }
}

// ---- POLYLINE and VERTEX ---------------------------------------------------------------

dwg_Handle AddVertex(DwgxRent &t, double x, uint16_t flags = 0, int widths = 0)
{
  // The point is (x, 2x, 0), so x tells the vertices apart. With widths set only the start width
  // is marked present, and the end width has to load as absent.
  return t.Add(DWG_VERTEX, [&](dwg_EntityHeader &, dwg_EntityData &d) {
    Set3(d.vertex.location, x, 2 * x, 0);
    d.vertex.flags = flags;
    d.vertex.tangent = M_PI / 2;
    if (widths) {
      d.vertex.start_width = 0.5;
      d.vertex.start_width_present = 1;
    }
  });
}

TEST_F(DwgxRent, PolylineKindsFollowTheFlagsAndTheLastRuleWins)
{
  struct Kind {
    uint16_t flags, curve;
    int family, order;
  };
  // Rows with several flags show the precedence: 8 with 4 is a spline and no longer 3D, and 64
  // wins over 8, 16 and 4. The order comes from the curve type alone, 5 giving 2 and 6 giving 3
  // while 0, 7 and 8 give 0, and it is kept even where the family is decided by another flag.
  const Kind kinds[] = {
    {0, 0, TXL_FAM_POLYLINE, 0},         {1, 0, TXL_FAM_POLYLINE, 0},
    {2, 0, TXL_FAM_PLINE_FIT, 0},        {4, 5, TXL_FAM_PLINE_SPLINE, 2},
    {4, 6, TXL_FAM_PLINE_SPLINE, 3},     {8, 0, TXL_FAM_PLINE_3D, 0},
    {8, 6, TXL_FAM_PLINE_3DSPLINE, 3},   {8, 8, TXL_FAM_PLINE_3DBEZIER, 0},
    {8 | 4, 7, TXL_FAM_PLINE_SPLINE, 0}, {16, 0, TXL_FAM_PLINE_MESH, 0},
    {16, 5, TXL_FAM_PLINE_SMESH, 2},     {16, 8, TXL_FAM_PLINE_BMESH, 0},
    {64 | 8, 0, TXL_FAM_PLINE_PFACE, 0}, {64 | 16 | 4, 6, TXL_FAM_PLINE_PFACE, 3},
  };
  for (const Kind &k : kinds) {
    Add(DWG_POLYLINE, [&](dwg_EntityHeader &, dwg_EntityData &d) {
      // 32 and 128 are set in every row. They must arrive as closed_n and ltype_gen and have no
      // influence on the family.
      d.polyline.flags = (uint16_t)(k.flags | 32 | 128);
      d.polyline.curve_type = k.curve;
      d.polyline.elevation = 4;
      d.polyline.m_count = 3;
    });
    // Only the first vertex gets a width, so every run holds one vertex with a width and one
    // without.
    AddVertex(*this, 1, 0, 1);
    AddVertex(*this, 2);
    Add(DWG_SEQEND);
  }
  ASSERT_EQ(Load(), 0);
  std::vector<MDA_PTR> plines;
  for (auto &s : g_seen) {
    int f = (int)DTF_FAMILY(s.second);
    // The test counts on the family numbers from TXL_FAM_PLINE_3D to TXL_FAM_PLINE_BMESH being one
    // unbroken range that covers the polyline kinds. Callback order then pairs plines[i] with
    // kinds[i].
    if (f == TXL_FAM_POLYLINE || (f >= TXL_FAM_PLINE_3D && f <= TXL_FAM_PLINE_BMESH))
      plines.push_back(s.first);
  }
  ASSERT_EQ(plines.size(), std::size(kinds));
  for (size_t i = 0; i < plines.size(); i++) {
    SCOPED_TRACE(i);
    auto r = Get<txl_PolylineRec>(plines[i]);
    EXPECT_EQ((int)DTF_FAMILY(r.p.rh.type), kinds[i].family);
    EXPECT_EQ(r.curve_order, kinds[i].order);
    EXPECT_EQ(r.closed, kinds[i].flags & 1);
    EXPECT_EQ(r.closed_n, 1);
    EXPECT_EQ(r.ltype_gen, 1);
    EXPECT_EQ(r.elev_point[2], 4.0);
    EXPECT_EQ(r.m_count, 3);
    EXPECT_EQ(r.vertices_follow, 1);
    ASSERT_EQ(r.vertex_count, 2);
    auto v0 = Get<txl_VertexRec>(r.vertices[0]), v1 = Get<txl_VertexRec>(r.vertices[1]);
    EXPECT_EQ(v0.location[0], 1.0);
    EXPECT_EQ(v1.location[0], 2.0);
    EXPECT_EQ(v0.start_width, 0.5);
    // A width that is not present is stored as -1, which keeps it apart from a real width of zero.
    EXPECT_EQ(v0.end_width, -1.0);
    EXPECT_EQ(v1.start_width, -1.0);
    EXPECT_EQ(v0.tangent, 90.0);
  }
  // Each run's vertices are handed over before their polyline.
  EXPECT_EQ((int)DTF_FAMILY(g_seen[0].second), TXL_FAM_VERTEX);
  // The first run has two vertices, at places 0 and 1, so its polyline is the third record handed
  // over.
  EXPECT_EQ((int)DTF_FAMILY(g_seen[2].second), TXL_FAM_POLYLINE);
}

TEST_F(DwgxRent, PolylineRunEndsAtTheNextEntityOrAtTheListEnd)
{
  Add(DWG_POLYLINE);
  AddVertex(*this, 1);
  // No SEQEND stands before this LINE, so the converter learns that the run is over only by having
  // read the LINE already.
  Add(DWG_LINE, [](dwg_EntityHeader &, dwg_EntityData &d) { Set3(d.line.end, 7, 7, 7); });
  // This polyline is the last in the list, with nothing behind it to read. Its thickness also
  // checks that the member rule holds for polylines.
  Add(DWG_POLYLINE, [](dwg_EntityHeader &h, dwg_EntityData &) { h.thickness = 1.5; });
  ASSERT_EQ(Load(), 0);
  std::vector<MDA_PTR> p = Of(TXL_FAM_POLYLINE);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(Get<txl_PolylineRec>(p[0]).vertex_count, 1);
  // The LINE behind the run is converted, not lost.
  EXPECT_P3(Only<txl_LineRec>(TXL_FAM_LINE).end, 7, 7, 7);
  auto last = Get<txl_PolylineRec>(p[1]);
  EXPECT_EQ(last.vertex_count, 0);
  // With no vertices the list is a null pointer, not an empty block, so code using the record has
  // to go by vertex_count.
  EXPECT_EQ(last.vertices, nullptr);
  EXPECT_EQ(last.vertices_follow, 0);
  EXPECT_EQ((int)DTF_MEMBER(last.p.rh.type), 1);
  // The polyline is entered under its own handle, not its vertex's.
  auto first = Get<txl_PolylineRec>(p[0]);
  auto vertex = Get<txl_VertexRec>(first.vertices[0]);
  EXPECT_STRNE(first.p.handle, vertex.p.handle);
}

// ---- INSERT and ATTRIB --------------------------------------------------------------

TEST_F(DwgxRent, InsertTakesItsAttributeRunAndTheThicknessRuleComesFirst)
{
  dwg_Handle block = {};
  // The handle is drawn but no block record is added under it; block_ptr is still expected to be
  // set.
  dwg_NextHandle(slot, &block);
  Add(DWG_INSERT, [&](dwg_EntityHeader &h, dwg_EntityData &d) {
    h.thickness = 2;
    // This field decides whether the ATTRIBs behind the INSERT are taken as its own. The second
    // INSERT below leaves it unset.
    d.insert.attribs_follow = 1;
    Set3(d.insert.insert, 1, 2, 3);
    // The three scales differ in size and one is negative, so swapped fields or a lost sign would
    // show.
    d.insert.x_scale = 2;
    d.insert.y_scale = -3;
    d.insert.z_scale = 0.5;
    d.insert.rotation = M_PI / 2;
    d.insert.rows = 3;
    d.insert.columns = 4;
    d.insert.row_spacing = 5;
    d.insert.column_spacing = 6;
    d.insert.block = block;
  });
  for (const char *tag : {"A", "B"})
    Add(DWG_ATTRIB, [&](dwg_EntityHeader &, dwg_EntityData &d) {
      strcpy(d.attrib.tag, tag);
      strcpy(d.attrib.value, "value");
      d.attrib.options.rotation = M_PI;
      d.attrib.flags = 1;
    });
  Add(DWG_SEQEND);
  Add(DWG_LINE);
  // Attributes not announced: met by the dispatch, reported, left out.
  Add(DWG_INSERT, [&](dwg_EntityHeader &, dwg_EntityData &d) { d.insert.block = block; });
  Add(DWG_ATTRIB);
  ASSERT_EQ(Load(), 0);
  std::vector<MDA_PTR> ins = Of(TXL_FAM_INSERT);
  ASSERT_EQ(ins.size(), 2u);
  auto r = Get<txl_InsertRec>(ins[0]);
  // The callback already saw member 1.
  EXPECT_EQ(SeenMember(ins[0]), 1);
  EXPECT_EQ(r.rotation, 90.0);
  // Each scale in its own field: a mirrored y and a flat z.
  EXPECT_EQ(r.xscale, 2.0);
  EXPECT_EQ(r.yscale, -3.0);
  EXPECT_EQ(r.zscale, 0.5);
  EXPECT_EQ(r.insert[0], 1.0);
  EXPECT_EQ(r.insert[1], 2.0);
  EXPECT_EQ(r.insert[2], 3.0);
  EXPECT_EQ(r.rows, 3);
  EXPECT_EQ(r.columns, 4);
  EXPECT_EQ(r.row_spacing, 5.0);
  EXPECT_EQ(r.column_spacing, 6.0);
  EXPECT_EQ(r.attribs_follow, 1);
  EXPECT_NE(r.block_ptr, MDA_NULL_PTR);
  ASSERT_EQ(r.attrib_count, 2);
  auto a = Get<txl_AttribRec>(r.attribs[0]), b = Get<txl_AttribRec>(r.attribs[1]);
  EXPECT_STREQ(a.tag, "A");
  EXPECT_STREQ(b.tag, "B");
  EXPECT_STREQ(b.value, "value");
  EXPECT_EQ(b.rotation, 180.0);
  // The LINE behind the SEQEND must be converted once, neither swallowed by the attribute run nor
  // read twice.
  EXPECT_EQ(Of(TXL_FAM_LINE).size(), 1u);
  EXPECT_EQ(Get<txl_InsertRec>(ins[1]).attrib_count, 0);
  // Only A and B became records. The ATTRIB behind the second INSERT left nothing but its message.
  EXPECT_EQ(Of(TXL_FAM_ATTRIB).size(), 2u);
  EXPECT_EQ(msg_MessageCount(DWGR_ATTRIB_OUTSIDE_INSERT), 1);
}

// ---- DIMENSION ----------------------------------------------------------------------------

TEST_F(DwgxRent, DimensionKeepsItsWholeTypeByteAndExactAngles)
{
  // 70 is 64 + 6 and 161 is 128 + 32 + 1. The values have high bits set beside the low ones, so
  // masking the type down, or reading 161 as a signed byte, would fail the comparison.
  const uint8_t types[] = {70, 161, 0};
  std::vector<dwg_DimstyleRecord> styles = Dimstyles();
  ASSERT_FALSE(styles.empty());
  for (uint8_t type : types)
    Add(DWG_DIMENSION, [&](dwg_EntityHeader &, dwg_EntityData &d) {
      d.dimension.type = type;
      d.dimension.dimstyle = styles[0].handle;
      d.dimension.rotation = M_PI;
      d.dimension.horizontal = M_PI / 2;
      Set3(d.dimension.point10, 1, 2, 3);
      d.dimension.text_x = 4;
      d.dimension.text_y = 5;
      // clone_insert is filled for every type but marked present only for type 0. The other two
      // must therefore show (0, 0, 0) in block_insert and not (6, 7, 8).
      d.dimension.clone_present = type == 0;
      Set3(d.dimension.clone_insert, 6, 7, 8);
      Set3(d.dimension.arc_point, 9, 9, 9);
      if (type == 161) strcpy(d.dimension.text, "<> mm");
    });
  ASSERT_EQ(Load(), 0);
  std::vector<MDA_PTR> v = Of(TXL_FAM_DIMENSION);
  ASSERT_EQ(v.size(), 3u);
  for (size_t i = 0; i < v.size(); i++) {
    SCOPED_TRACE((int)types[i]);
    auto r = Get<txl_DimensionRec>(v[i]);
    EXPECT_EQ(r.type, types[i]);
    EXPECT_EQ(r.angle, 180.0);
    EXPECT_EQ(r.horiz_dir, 90.0);
    EXPECT_P3(r.defpoint, 1, 2, 3);
    EXPECT_EQ(r.text_mid[0], 4.0);
    EXPECT_EQ(r.text_mid[1], 5.0);
    EXPECT_P3(r.point16, 9, 9, 9);
    if (types[i] == 0) {
      EXPECT_P3(r.block_insert, 6, 7, 8);
    } else {
      EXPECT_P3(r.block_insert, 0, 0, 0);
    }
    if (types[i] == 161) {
      EXPECT_STREQ(r.text, "<> mm");
    } else {
      // A dimension without text of its own has a null pointer here, not an empty string.
      EXPECT_EQ(r.text, nullptr);
    }
    EXPECT_STREQ(r.style, styles[0].name);
  }
}

// A DIMENSION converted while the block definitions are walked looks its
// block up by handle; the walk must go on where it was.
TEST_F(DwgxRent, DimensionInABlockLeavesTheBlockWalkWhereItWas)
{
  dwg_BlockRecord first, second;
  for (dwg_BlockRecord *b : {&first, &second}) {
    memset(b, 0, sizeof *b);
    snprintf(b->name, sizeof b->name, "%s", b == &first ? "FIRST" : "SECOND");
    dwg_NextHandle(slot, &b->handle);
    ASSERT_EQ(dwg_BlockAdd(slot, b), 1);
  }
  // The test takes the load apart and runs its steps by hand: the target becomes current, the load
  // state is cleared, and dwgx__BeginRead prepares it. Only then may the entity buffers in
  // dwgx_Load be used.
  mda_SetCurrentModel(target);
  memset(&dwgx_Load, 0, sizeof dwgx_Load);
  ASSERT_EQ(dwgx__BeginRead(slot, Seen), 0);
  // Marks the load as being inside a block definition; the converted record has to show this as
  // inblock 1.
  dwgx_Load.in_block = 1;
  dwg_BlockRewind(slot);
  dwg_BlockRecord walked;
  ASSERT_EQ(dwg_BlockNext(slot, &walked), 1);
  EXPECT_STREQ(walked.name, "FIRST");
  // The converter gets only an output pointer and takes its entity from the load state, so the
  // test fills those buffers in place.
  dwg_EntityHeader &h = *dwgx_Load.ent;
  dwg_EntityData &d = *dwgx_Load.data;
  h.kind = DWG_DIMENSION;
  dwg_ResetEntity(slot, &h, &d);
  dwg_NextHandle(slot, &h.handle);
  // SECOND is also the block the walk would reach next. If the lookup by handle moved the walk's
  // own position, the dwg_BlockNext below would no longer return it.
  d.dimension.block = second.handle;
  MDA_PTR p = MDA_NULL_PTR;
  EXPECT_EQ(dwgx__ConvertDimension(&p), 0);
  ASSERT_NE(p, MDA_NULL_PTR);
  auto r = Get<txl_DimensionRec>(p);
  EXPECT_STREQ(r.block, "SECOND");
  EXPECT_EQ(r.p.eh.inblock, 1);
  ASSERT_EQ(dwg_BlockNext(slot, &walked), 1);
  EXPECT_STREQ(walked.name, "SECOND");
  dwgx__EndRead();
}

}  // namespace
