// Whole drawings saved by the library's writers open again equal to what
// was saved: every entity of both spaces and of every block, in order,
// field by field, with its extended data, the records it names compared
// by name; and the DWG judge finds in the saved files the entities and
// layers the open found.
#include <map>
#include <set>

#include "drawingfile/dwg12/tests/dwgo.h"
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

// The counts per judged kind of a list; the polyline meshes (flags 16 and
// 64), which the judge leaves out, are left out too.
void CountList(dwg_RecordList *list, std::map<std::string, int> *out) {
  for (const DwgtEntityRead &e : DwgtEntities(list)) {
    std::string name = JudgeName(e.kind);
    if (name.empty() || (e.kind == DWG_POLYLINE && (e.data.polyline.flags & (16 | 64)))) continue;
    (*out)[name]++;
  }
}

// The judge's lines "WORD NAME N" as NAME -> N; its polyline forms as one.
std::map<std::string, int> JudgeLines(const DwgtJudge &j, const std::string &word) {
  std::map<std::string, int> out;
  for (const auto &[name, n] : j.Counted(word)) out[name.rfind("POLYLINE", 0) == 0 ? "POLYLINE" : name] += n;
  return out;
}

TEST_F(DwgTrip, TheJudgeFindsTheOpensEntitiesAndLayersInAReleaseTwelveFile) {
  dwg_Slot saved = TripDrawing();
  ASSERT_NE(saved, 0);
  std::string path = scratch.Path("judged12.dwg");
  ASSERT_EQ(dwg_SaveDrawing(saved, path.c_str(), 0, 4, 0, 6, 1, 1), 1) << dwg_ErrorCode;
  dwg_CloseDrawing(saved);
  dwg_Slot s = dwg_OpenDrawing(path.c_str(), 1);
  ASSERT_NE(s, 0) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  DwgtJudge judge = DwgtRunJudge(path);
  if (!judge.missing) {
    EXPECT_EQ(judge.status, 0);
    dwg_DrawingContext *ctx = dwg_Context(s);
    std::map<std::string, int> ours;
    CountList(ctx->model_space, &ours);
    CountList(ctx->paper_space, &ours);
    EXPECT_EQ(JudgeLines(judge, "count"), ours);
    EXPECT_GT(ours.size(), 10u);
    // Each block's entities between its BLOCK and ENDBLK.
    std::map<std::string, int> blocks, judged = JudgeLines(judge, "block");
    dwg_BlockRecord b;
    dwg_BlockRewind(s);
    while (dwg_BlockNext(s, &b)) {
      if (b.entities == ctx->model_space || b.entities == ctx->paper_space) continue;
      std::map<std::string, int> k;
      CountList(b.entities, &k);
      int n = 0;
      for (const auto &[name, count] : k) n += count;
      blocks[b.name] = n;
    }
    judged.erase("*MODEL_SPACE");
    judged.erase("*PAPER_SPACE");
    EXPECT_EQ(judged, blocks);
    // The judge names layer "0" twice: compared as sets.
    std::vector<std::string> layers = Names<dwg_LayerRecord>(s, dwg_LayerRewind, dwg_LayerNext), theirs = judge.Table("LAYER");
    EXPECT_EQ(std::set<std::string>(layers.begin(), layers.end()), std::set<std::string>(theirs.begin(), theirs.end()));
  }
  dwg_CloseDrawing(s);
  DWGT_NEED_JUDGE(judge);
}

}  // namespace
