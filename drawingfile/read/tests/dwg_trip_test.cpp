// Whole drawings saved by the library's writers open again equal to what
// was saved: every entity of both spaces and of every block, in order,
// field by field, with its extended data, the records it names compared
// by name; and the DWG judge finds in the saved files the entities and
// layers the open found.
#include <map>
#include <set>

#include "drawingfile/dwg13/tests/dwgw_sample.h"
#include "dwgt_judge.h"
#include "dwgt_open.h"
#include "dwgt_trip.h"

namespace {

class DwgTrip : public DwgtOpenLib {};

// The sample drawing of every pre-R13 kind, with one POINT more whose
// extended data holds an item of every group code, a reference to an
// entity (1005) among them.
dwg_Slot TripDrawing() {
  dwg_Slot slot = DwgoSampleDrawing();
  if (!slot) return 0;
  DwgdBuilder b(slot);
  dwg_Handle kavro, walls;
  dwg_AppidFind(slot, "KAVRO", &kavro);
  dwg_LayerFind(slot, "WALLS", &walls);
  dwg_EntityHeader *h = new dwg_EntityHeader;
  dwg_EntityData *d = new dwg_EntityData;
  dwg_EntityListRewind(b.Model());
  dwg_EntityListNext(b.Model(), h, d);
  dwg_Handle first = h->handle;
  delete h;
  delete d;
  struct {
    double p[3];
  } point = {{1.5, -2.25, 1e-3}};
  dwg_XdataItem bytes = DwgdBuilder::Item(1004);
  bytes.length = 5;
  memcpy(bytes.value, "\x00\x01\xFE\xFF\x7F", 5);
  b.Begin(DWG_POINT);
  b.eh.xdata = DwgdBuilder::Xdata(
      {DwgdBuilder::HandleItem(1001, kavro), DwgdBuilder::TextItem(1002, "{"), DwgdBuilder::HandleItem(1005, first),
       DwgdBuilder::ValueItem(1010, point), DwgdBuilder::ValueItem<double>(1041, 0.125),
       DwgdBuilder::ValueItem<double>(1042, -3), DwgdBuilder::ValueItem<int32_t>(1071, -70000),
       DwgdBuilder::ValueItem<int16_t>(1070, -2), bytes, DwgdBuilder::HandleItem(1003, walls),
       DwgdBuilder::TextItem(1000, "end"), DwgdBuilder::TextItem(1002, "}")});
  b.Add(b.Model());
  return slot;
}

// What a release-11/12 file gives back otherwise: a DIMENSION keeps the
// points its type has (the others come back 0) and names the default
// dimension style when it named none; the paper-space VIEWPORT (number 1)
// takes its stack place from the file's first viewport record, 0.
void ExpectOlder(dwg_Slot slot, dwg_EntityHeader &h, dwg_EntityData &d) {
  if (h.kind == DWG_DIMENSION) {
    dwg_DimensionData &m = d.dimension;
    if (dwg_HandleIsNull(&m.dimstyle)) dwg_DimstyleFind(slot, "STANDARD", &m.dimstyle);
    int type = m.type & 7;
    bool two = type == 0 || type == 1 || type == 6, radial = type == 3 || type == 4;
    if (two || radial) memset(m.arc_point, 0, sizeof m.arc_point);
    if (two) memset(m.point15, 0, sizeof m.point15);
    if (radial) {
      memset(m.point13, 0, sizeof m.point13);
      memset(m.point14, 0, sizeof m.point14);
    }
  }
  if (h.kind == DWG_VIEWPORT && d.viewport.id == 1) d.viewport.status = 0;
}

TEST_F(DwgTrip, AReleaseTwelveFileOpensEntityForEntity) {
  dwg_Slot saved = TripDrawing();
  ASSERT_NE(saved, 0);
  std::string path = scratch.Path("trip12.dwg");
  ASSERT_EQ(dwg_SaveDrawing(saved, path.c_str(), 0, 4, 0, 6, 1, 1), 1) << dwg_ErrorCode;
  dwg_Slot s = dwg_OpenDrawing(path.c_str(), 1);
  ASSERT_NE(s, 0) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  DwgtTripOptions want_options;
  want_options.short_anonymous = true;
  want_options.expect = ExpectOlder;
  DwgtTripOptions got_options;
  got_options.short_anonymous = true;
  std::vector<std::string> want = DwgtTripDrawing(saved, want_options), got = DwgtTripDrawing(s, got_options);
  EXPECT_GT(want.size(), 60u);
  DwgtExpectSameLines(want, got);
  dwg_CloseDrawing(s);
  dwg_CloseDrawing(saved);
  EXPECT_TRUE(AllSlotsFree());
}

// The judge's name of a kind the judge counts ("" for the rest: the
// sub-entities, the block frame, TRACE and 3DLINE, which it leaves out of
// its drawing).
std::string JudgeName(dwg_EntityKind kind) {
  static const std::map<int, std::string> names = {
      {DWG_LINE, "LINE"},     {DWG_POINT, "POINT"},   {DWG_CIRCLE, "CIRCLE"},     {DWG_SHAPE, "SHAPE"},
      {DWG_TEXT, "TEXT"},     {DWG_ARC, "ARC"},       {DWG_SOLID, "SOLID"},       {DWG_INSERT, "INSERT"},
      {DWG_ATTDEF, "ATTDEF"}, {DWG_POLYLINE, "POLYLINE"}, {DWG_3DFACE, "3DFACE"}, {DWG_DIMENSION, "DIMENSION"},
      {DWG_VIEWPORT, "VIEWPORT"}, {DWG_ELLIPSE, "ELLIPSE"}, {DWG_SPLINE, "SPLINE"}, {DWG_RAY, "RAY"},
      {DWG_XLINE, "XLINE"},   {DWG_MTEXT, "MTEXT"},   {DWG_LEADER, "LEADER"},     {DWG_TOLERANCE, "TOLERANCE"},
      {DWG_MLINE, "MLINE"},   {DWG_REGION, "REGION"}, {DWG_3DSOLID, "3DSOLID"},   {DWG_BODY, "BODY"}};
  auto it = names.find(kind);
  return it == names.end() ? "" : it->second;
}

// The counts per judged kind of a list (see below for what the judge
// leaves out).
void CountList(dwg_RecordList *list, bool r13, std::map<std::string, int> *out) {
  for (const DwgtEntityRead &e : DwgtEntities(list)) {
    std::string name = r13 && e.kind == DWG_ATTRIB ? "ATTRIB" : JudgeName(e.kind);
    if (name.empty() || (e.kind == DWG_POLYLINE && (e.data.polyline.flags & (16 | 64)))) continue;
    if (r13 && (e.kind == DWG_REGION || (e.kind == DWG_INSERT && e.data.insert.rows * e.data.insert.columns > 1)))
      continue;
    (*out)[name]++;
  }
}

// The judge's lines "WORD NAME N" as NAME -> N; its polyline forms as one.
std::map<std::string, int> JudgeLines(const DwgtJudge &j, const std::string &word) {
  std::map<std::string, int> out;
  for (const auto &[name, n] : j.Counted(word)) out[name.rfind("POLYLINE", 0) == 0 ? "POLYLINE" : name] += n;
  return out;
}

// Block counts with each anonymous block's name "*" and its count.
std::multiset<std::string> Anonymous(const std::map<std::string, int> &blocks) {
  std::multiset<std::string> out;
  for (const auto &[name, n] : blocks) out.insert((name[0] == '*' ? std::string("*") : name) + " " + std::to_string(n));
  return out;
}

// The judge reads the files of both forms with the open's entities per
// kind, each block's entities and the open's layers.  The judge leaves out
// of its counts what it leaves out of its drawing: the sub-entities of the
// older form (a release-13 ATTRIB it counts), TRACE, 3DLINE, the polyline
// meshes, and in a release-13 file MINSERT and REGION.
TEST_F(DwgTrip, TheJudgeFindsTheOpensEntitiesAndLayers) {
  for (int16_t version : {4, 5}) {
    SCOPED_TRACE(version);
    dwg_Slot saved = version == 4 ? TripDrawing() : DwgR13Sample();
    ASSERT_NE(saved, 0);
    std::string path = scratch.Path("judged" + std::to_string(version) + ".dwg");
    ASSERT_EQ(dwg_SaveDrawing(saved, path.c_str(), 0, version, 0, 6, 1, 1), 1) << dwg_ErrorCode;
    dwg_CloseDrawing(saved);
    dwg_Slot s = dwg_OpenDrawing(path.c_str(), 1);
    ASSERT_NE(s, 0) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
    DwgtJudge judge = DwgtRunJudge(path);
    if (judge.missing) {
      dwg_CloseDrawing(s);
      DWGT_NEED_JUDGE(judge);
      return;
    }
    EXPECT_EQ(judge.status, 0);
    bool r13 = version == 5;
    dwg_DrawingContext *ctx = dwg_Context(s);
    std::map<std::string, int> ours;
    CountList(ctx->model_space, r13, &ours);
    CountList(ctx->paper_space, r13, &ours);
    EXPECT_EQ(JudgeLines(judge, "count"), ours);
    EXPECT_GT(ours.size(), r13 ? 20u : 10u);
    // Each block's entities between its BLOCK and ENDBLK.
    std::map<std::string, int> blocks, judged = JudgeLines(judge, "block");
    dwg_BlockRecord b;
    dwg_BlockRewind(s);
    while (dwg_BlockNext(s, &b)) {
      if (b.entities == ctx->model_space || b.entities == ctx->paper_space) continue;
      std::map<std::string, int> k;
      CountList(b.entities, r13, &k);
      int n = 0;
      for (const auto &[name, count] : k) n += count;
      blocks[b.name] = n;
    }
    judged.erase("*MODEL_SPACE");
    judged.erase("*PAPER_SPACE");
    // Anonymous blocks by their counts: the judge names one by its BLOCK
    // entity's name, which a release-13 save makes "*U" and a number.
    EXPECT_EQ(Anonymous(judged), Anonymous(blocks));
    // The judge names layer "0" twice: compared as sets.
    std::vector<std::string> layers = Names<dwg_LayerRecord>(s, dwg_LayerRewind, dwg_LayerNext);
    std::vector<std::string> theirs = judge.Table("LAYER");
    EXPECT_EQ(std::set<std::string>(layers.begin(), layers.end()), std::set<std::string>(theirs.begin(), theirs.end()));
    dwg_CloseDrawing(s);
  }
}

// What a release-13 file gives back otherwise: a 3DLINE is a LINE (the
// form has no other); a 2-D vertex without widths has its polyline's; a
// DIMENSION keeps the points its type has; a SPLINE keeps the tolerances
// of its form (fit points: the fit tolerance; else the other two); the
// modeler data's closing flag is read as 1; an anonymous block's record
// keeps its prefix and its BLOCK is named "*U" (the writer's anonymous
// names, "*U" and a number, by their prefix); VIEWPORTs have
// no number in the form, and the paper-space one takes its stack place
// from the file's first viewport record, 0.
struct ExpectR13InSlot {
  double widths[2] = {0, 0};
  void operator()(dwg_Slot, dwg_EntityHeader &h, dwg_EntityData &d) {
    switch (h.kind) {
      case DWG_3DLINE:
        h.kind = DWG_LINE;
        break;
      case DWG_POLYLINE:
        widths[0] = d.polyline.start_width;
        widths[1] = d.polyline.end_width;
        break;
      case DWG_VERTEX:
        if (!d.vertex.start_width_present) d.vertex.start_width = widths[0];
        if (!d.vertex.end_width_present) d.vertex.end_width = widths[1];
        break;
      case DWG_DIMENSION: {
        dwg_DimensionData &m = d.dimension;
        int type = m.type & 7;
        bool two = type == 0 || type == 1 || type == 6, radial = type == 3 || type == 4;
        if (type != 2) memset(m.arc_point, 0, sizeof m.arc_point);
        if (two) memset(m.point15, 0, sizeof m.point15);
        if (radial) {
          memset(m.point13, 0, sizeof m.point13);
          memset(m.point14, 0, sizeof m.point14);
        }
        break;
      }
      case DWG_SPLINE:
        if (d.spline.knot_count == 0 && d.spline.fit_count > 0) d.spline.knot_tolerance = d.spline.control_tolerance = 0;
        else d.spline.fit_tolerance = 0;
        break;
      case DWG_REGION: case DWG_3DSOLID: case DWG_BODY:
        d.modeler.trailing = 1;
        break;
      case DWG_BLOCK:
        if (d.block.name[0] == '*') snprintf(d.block.name, sizeof d.block.name, "*U");
        break;
      case DWG_VIEWPORT:
        if (d.viewport.id == 1) d.viewport.status = 0;
        d.viewport.id = 0;
        break;
      default:
        break;
    }
  }
};

// A class entity comes back with its class number and its data bits as
// they were given (a class other than the binary frames is written as the
// bits it keeps: saved and reopened again and again, it never grows).
void ClassEntityAsKept(dwg_Slot, dwg_EntityHeader &h, dwg_EntityData &d) {
  if (h.kind >= DWG_CLASS_ENTITY) d.klass.class_number = (int16_t)h.kind;
}

// A viewport's snap rotation and view twist, told apart by their values,
// each come back in its own field from a file of every form with a VPORT
// table (the release-12 record keeps them far apart).
TEST_F(DwgTrip, AViewportKeepsItsSnapRotationAndTwistApart) {
  for (int16_t version : {3, 4, 5}) {
    SCOPED_TRACE(version);
    dwg_Slot saved = dwg_NewDrawing();
    ASSERT_NE(saved, 0);
    dwg_VportRecord vp;
    dwg_VportRewind(saved);
    ASSERT_EQ(dwg_VportNext(saved, &vp), 1);
    vp.snap_rotation = 0.25;
    vp.twist = 1.5;
    ASSERT_EQ(dwg_VportUpdate(saved, &vp), 1);
    std::string path = scratch.Path("vport" + std::to_string(version) + ".dwg");
    ASSERT_EQ(dwg_SaveDrawing(saved, path.c_str(), 0, version, 0, 6, 1, 1), 1) << dwg_ErrorCode;
    dwg_CloseDrawing(saved);
    dwg_Slot s = dwg_OpenDrawing(path.c_str(), 1);
    ASSERT_NE(s, 0) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
    dwg_VportRecord got;
    dwg_VportRewind(s);
    ASSERT_EQ(dwg_VportNext(s, &got), 1);
    EXPECT_STREQ(got.name, vp.name);
    EXPECT_EQ(got.snap_rotation, 0.25);
    EXPECT_EQ(got.twist, 1.5);
    dwg_CloseDrawing(s);
  }
  EXPECT_TRUE(AllSlotsFree());
}

TEST_F(DwgTrip, AReleaseThirteenFileOpensEntityForEntity) {
  dwg_Slot saved = DwgR13Sample();
  ASSERT_NE(saved, 0);
  std::string path = scratch.Path("trip13.dwg");
  ASSERT_EQ(dwg_SaveDrawing(saved, path.c_str(), 0, 5, 0, 6, 1, 1), 1) << dwg_ErrorCode;
  dwg_Slot s = dwg_OpenDrawing(path.c_str(), 1);
  ASSERT_NE(s, 0) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  DwgtTripOptions want_options, got_options;
  want_options.short_anonymous = got_options.short_anonymous = true;
  ExpectR13InSlot expect;
  want_options.expect = [&expect](dwg_Slot slot, dwg_EntityHeader &h, dwg_EntityData &d) {
    expect(slot, h, d);
    ClassEntityAsKept(slot, h, d);
  };
  got_options.expect = ClassEntityAsKept;
  std::vector<std::string> want = DwgtTripDrawing(saved, want_options), got = DwgtTripDrawing(s, got_options);
  EXPECT_GT(want.size(), 80u);
  DwgtExpectSameLines(want, got);
  // The tables by name and order.
  EXPECT_EQ(DwgtTableNames(s), DwgtTableNames(saved));
  dwg_CloseDrawing(s);
  dwg_CloseDrawing(saved);
  EXPECT_TRUE(AllSlotsFree());
}

}  // namespace
