// The entities of the older DWG forms read through entries 24, 20 and 8.
#include <cmath>
#include <functional>
#include <map>

#include "dwgt_judge.h"
#include "dwgt_old.h"
#include "dwgt_oldent.h"

namespace {

class DwgReadOldEntities : public DwgtLib {};

std::string Fixture(int16_t v) {
  static const char *names[5] = {"", "", "sample-ac1004.dwg", "sample-ac1006.dwg", "sample-ac1009.dwg"};
  return std::string(ZV_SOURCE_DIR) + "/drawingfile/dwg12/tests/fixtures/" + names[v];
}

}  // namespace

namespace {

using D = DwgtOldFile;

// A LINE of version code 2 from (x, 0) to (x, 1).
std::string Line(double x) { return DwgtOldRecord(DWG_LINE, 0, 0, 0, D::D(x) + D::D(0) + D::D(x) + D::D(1)); }

// A jump record to address.
std::string Jump(uint32_t address) {
  std::string r = DwgtOldRecord(18, 0, 0, 0, "");
  r.replace(4, 4, D::LE(address, 4));
  return r;
}

struct BadCase {
  const char *name;
  int16_t version;
  // The records of the entities section, given its start offset.
  std::function<std::string(uint32_t start)> records;
  std::vector<int> kinds;                   // read, not passed over
  int passed;                               // records passed over
  bool damaged;                             // 205 at the end of the pass
  int64_t offset;                           // and its offset from the section start
};

class DwgReadOldEntitiesBad : public DwgtLib, public ::testing::WithParamInterface<BadCase> {};

TEST_P(DwgReadOldEntitiesBad, EndsOrPassesOverWithItsPlace) {
  const BadCase &c = GetParam();
  DwgtOldFile f(c.version, c.version == 4 ? 205 : 158);
  // The entities stand behind the header, and at version code 4 behind
  // their marker.
  uint32_t start = (uint32_t)f.header.size() + (c.version >= 4 ? 16 : 0);
  f.entities = c.records(start);
  DwgtScratch dir;
  DwgtFileSlot slot(dir.Write("bad.dwg", f.Build()));
  dwg__ClearError();
  ASSERT_EQ(dwg_ReadFileHead(slot.slot), 1) << c.name << " " << dwg_ErrorCode;
  DwgtOldPass p = DwgtOldEntityPass(slot.slot, false, 100);
  EXPECT_EQ(p.Kinds(), c.kinds) << c.name;
  int passed = 0;
  for (const DwgtOldEntity &e : p.entities) passed += e.passed_over;
  EXPECT_EQ(passed, c.passed) << c.name;
  if (c.damaged) {
    EXPECT_EQ(p.code, DWG_ERR_DAMAGED) << c.name;
    EXPECT_EQ(p.offset, (int64_t)start + c.offset) << c.name;
  } else {
    EXPECT_EQ(p.code, 0) << c.name;
  }
  // Once ended, the pass stays ended.
  dwg_EntityHeader h;
  dwg_EntityData d;
  uint8_t x;
  EXPECT_EQ(dwg_ReadNextEntity(slot.slot, &h, &d, &x), 0) << c.name;
}

const int kLine = DWG_LINE;
const uint32_t kLineSize = 8 + 32;

INSTANTIATE_TEST_SUITE_P(
    Cases, DwgReadOldEntitiesBad,
    ::testing::Values(
        BadCase{"Plain", 2, [](uint32_t) { return Line(1) + Line(2); }, {kLine, kLine}, 0, false, 0},
        // Before the end of the entities the head names, an end marker is
        // damage: the records behind it would be lost.
        BadCase{"EndMarkerBeforeTheEnd", 2, [](uint32_t) { return Line(1) + std::string(1, '\xFF') + Line(2); },
                {kLine}, 0, true, kLineSize},
        BadCase{"RecordLength65535", 2,
                [](uint32_t) {
                  std::string r = Line(2);
                  r[2] = r[3] = (char)0xFF;
                  return Line(1) + r + Line(3);
                },
                {kLine}, 0, true, kLineSize},
        BadCase{"RecordPastTheSectionByOne", 2,
                [](uint32_t) {
                  std::string r = Line(3);
                  r[2] = (char)(kLineSize + 1);
                  return Line(1) + Line(2) + r;
                },
                {kLine, kLine}, 0, true, 2 * kLineSize},
        BadCase{"RecordToTheSectionEnd", 2,
                [](uint32_t) {
                  std::string r = Line(2);
                  r[2] = (char)(kLineSize + 5);
                  return Line(1) + r + "junks";
                },
                {kLine, kLine}, 0, false, 0},
        BadCase{"RecordLengthThree", 2,
                [](uint32_t) {
                  std::string r = Line(1);
                  r[2] = 3;
                  return Line(0) + r + Line(2);
                },
                {kLine}, 0, true, kLineSize},
        BadCase{"FieldsPastTheRecord", 2,
                [](uint32_t) { return DwgtOldRecord(DWG_LINE, 0, 0, 0, D::D(1) + D::D(2)) + Line(2); }, {kLine},
                1, true, 0},
        BadCase{"TypeFiveInTheMiddle", 2,
                [](uint32_t) { return Line(1) + DwgtOldRecord(5, 0, 0, 0, std::string(12, 'x')) + Line(2); },
                {kLine, kLine}, 1, true, kLineSize},
        BadCase{"TypeZero", 2, [](uint32_t) { return DwgtOldRecord(0, 0, 0, 0, "") + Line(2); }, {kLine}, 1, true, 0},
        BadCase{"Erased", 2,
                [](uint32_t) {
                  std::string r = Line(1);
                  r[0] = (char)(DWG_LINE | 0x80);
                  return r + Line(2);
                },
                {kLine}, 1, false, 0},
        BadCase{"HandleByteNine", 4,
                [](uint32_t) {
                  return DwgtOldRecord(DWG_LINE, 32 | 4, 0, 0, "\x09" + std::string(9, 'h') + std::string(32, 0) + "cc") +
                         DwgtOldRecord(DWG_LINE, 4, 0, 0, std::string(32, 0) + "cc");
                },
                {kLine}, 1, true, 0},
        BadCase{"ExtendedDataLength20000", 4,
                [](uint32_t) {
                  return DwgtOldRecord(DWG_LINE, 64 | 4, 0, 0, "\x02" + D::LE(20000, 2) + std::string(32, 0) + "cc") +
                         DwgtOldRecord(DWG_LINE, 4, 0, 0, std::string(32, 0) + "cc");
                },
                {kLine}, 1, true, 0},
        BadCase{"JumpToItself", 2, [](uint32_t start) { return Line(1) + Jump(start + kLineSize); }, {kLine}, 0, true,
                kLineSize},
        BadCase{"JumpOutOfTheSection", 2, [](uint32_t) { return Jump(100) + Line(1); }, {}, 0, true, 0},
        BadCase{"JumpOverJunk", 2,
                [](uint32_t start) { return Jump(start + 8 + 5) + "junks" + Line(2); }, {kLine}, 0, false, 0},
        BadCase{"BodyPastTheWorkBuffer", 2,
                [](uint32_t) {
                  std::string body(65535 - 8, '\0');
                  return DwgtOldRecord(DWG_LINE, 0, 0, 0, body) + Line(2);
                },
                {kLine}, 1, true, 0}),
    [](const ::testing::TestParamInfo<BadCase> &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The judge's name of a top-level kind; sub-entities (VERTEX, ATTRIB,
// SEQEND), the block frame, and TRACE and 3DLINE, which the judge leaves
// out of its drawing, have none; nor have the polyline meshes, which it
// leaves out too (Counts).
std::string JudgeName(int kind) {
  static const std::map<int, std::string> names = {
      {DWG_LINE, "LINE"},     {DWG_POINT, "POINT"},   {DWG_CIRCLE, "CIRCLE"},     {DWG_SHAPE, "SHAPE"},
      {DWG_TEXT, "TEXT"},     {DWG_ARC, "ARC"},       {DWG_SOLID, "SOLID"},       {DWG_INSERT, "INSERT"},
      {DWG_ATTDEF, "ATTDEF"}, {DWG_POLYLINE, "POLYLINE"}, {DWG_3DFACE, "3DFACE"}, {DWG_DIMENSION, "DIMENSION"},
      {DWG_VIEWPORT, "VIEWPORT"}};
  auto it = names.find(kind);
  return it == names.end() ? "" : it->second;
}

// The entities of a pass by the judge's names; the judge counts the erased
// ones too, which the pass gives passed over.
std::map<std::string, int> Counts(const DwgtOldPass &p) {
  std::map<std::string, int> out;
  for (const DwgtOldEntity &e : p.entities)
    if ((!e.passed_over || e.erased) && !JudgeName(e.header.kind).empty() &&
        !(e.header.kind == DWG_POLYLINE && (e.data.polyline.flags & (16 | 64))))
      out[JudgeName(e.header.kind)]++;
  return out;
}

// The judge's "count TYPE N" lines, its polyline forms as one.
std::map<std::string, int> JudgeCounts(const DwgtJudge &j) {
  std::map<std::string, int> out;
  for (const auto &[type, n] : j.Counted("count")) out[type.rfind("POLYLINE", 0) == 0 ? "POLYLINE" : type] += n;
  return out;
}

void Near3(const double *p, double x, double y, double z, const std::string &what) {
  EXPECT_NEAR(p[0], x, 1e-12) << what;
  EXPECT_NEAR(p[1], y, 1e-12) << what;
  EXPECT_NEAR(p[2], z, 1e-12) << what;
}

// The common fields and defaults of hand-built records at code 2: a line
// type byte of 255, an elevation that gives both z values, an INSERT with
// a scale of 0 and one absent, extended data left in work buffer 1.
TEST_F(DwgReadOldEntities, CommonFieldsAndDefaults) {
  DwgtOldFile file(2, 158);
  using D = DwgtOldFile;
  file.entities = DwgtOldRecord(DWG_LINE, 1 | 2 | 4 | 8, 3, 0,
                                std::string(1, 5) + std::string(1, '\xFF') + D::D(7) + D::D(0.5) + D::D(1) +
                                    D::D(2) + D::D(3) + D::D(4)) +
                  DwgtOldRecord(DWG_INSERT, 0, 0, 1, D::LE(2, 2) + D::D(1) + D::D(2) + D::D(0)) +
                  DwgtOldRecord(DWG_CIRCLE, 2, 0, 0, std::string(1, 9) + D::D(0) + D::D(0) + D::D(1));
  DwgtScratch dir;
  DwgtFileSlot f(dir.Write("common.dwg", file.Build()));
  ASSERT_EQ(dwg_ReadFileHead(f.slot), 1);
  DwgtOldPass p = DwgtOldEntityPass(f.slot);
  ASSERT_EQ(p.Kinds(), (std::vector<int>{DWG_LINE, DWG_INSERT, DWG_CIRCLE}));
  const dwg_EntityHeader &h = p.entities[0].header;
  EXPECT_EQ(h.colour, 5);
  EXPECT_EQ(dwg_HandleValue(&h.linetype), (uint64_t)DWG_LTYPE_INDEX_BYBLOCK);
  EXPECT_EQ(dwg_HandleValue(&h.layer), 3u);
  EXPECT_EQ(h.thickness, 0.5);
  Near3(p.entities[0].data.line.start, 1, 2, 7, "start");
  Near3(p.entities[0].data.line.end, 3, 4, 7, "end");
  const dwg_InsertData &in = p.entities[1].data.insert;
  EXPECT_EQ(dwg_HandleValue(&in.block), 2u);
  EXPECT_EQ(in.x_scale, 1.0) << "a scale of 0";
  EXPECT_EQ(in.y_scale, 1.0) << "absent";
  EXPECT_EQ(in.rows, 1);
  EXPECT_EQ(p.entities[1].header.colour, 256);
  EXPECT_EQ(dwg_HandleValue(&p.entities[1].header.linetype), (uint64_t)DWG_LTYPE_INDEX_BYLAYER);
  EXPECT_EQ(dwg_HandleValue(&p.entities[2].header.linetype), 9u);
  EXPECT_EQ(p.code, 0);
}

// The kinds of the pre-R13 writer's sample drawing in its file at version
// code v: the paper-space entities first (their VIEWPORTs only at code 4),
// then model space; the polyface mesh's face record only at code 4.
std::vector<int> SampleKinds(int16_t v, size_t *paper) {
  std::vector<int> k = v == 4 ? std::vector<int>{DWG_VIEWPORT, DWG_VIEWPORT, DWG_LINE} : std::vector<int>{DWG_LINE};
  *paper = k.size();
  for (int x : {DWG_LINE, DWG_LINE, DWG_POINT, DWG_CIRCLE, DWG_SHAPE}) k.push_back(x);
  for (int i = 0; i < 8; i++) k.push_back(DWG_TEXT);
  for (int x : {DWG_ARC, DWG_TRACE, DWG_SOLID, DWG_3DLINE, DWG_3DFACE}) k.push_back(x);
  for (int vertices : {3, 3, 4, v == 4 ? 4 : 3}) {
    k.push_back(DWG_POLYLINE);
    for (int i = 0; i < vertices; i++) k.push_back(DWG_VERTEX);
    k.push_back(DWG_SEQEND);
  }
  for (int x : {DWG_INSERT, DWG_ATTRIB, DWG_SEQEND, DWG_INSERT}) k.push_back(x);
  for (int i = 0; i < 7; i++) k.push_back(DWG_DIMENSION);
  return k;
}


// The sample drawing of the pre-R13 writer, in its expected files of
// version codes 2, 3 and 4, reads back entity for entity, block for
// block, and as the judge counts it.
TEST_F(DwgReadOldEntities, TheWritersSampleFilesReadBackEntityForEntity) {
  std::vector<std::string> paths = {Fixture(2), Fixture(3), Fixture(4)};
  std::vector<DwgtJudge> judges = DwgtRunJudges(paths);
  for (int16_t v = 2; v <= 4; v++) {
    std::string at = "code " + std::to_string(v) + ": ";
    DwgtFileSlot f(paths[v - 2]);
    DwgtRead r = DwgtReadPhases(f.slot);
    ASSERT_EQ(r.failed, "") << at;
    // The tables the entities name: layers with their colours, line types
    // with their dashes, the text styles with their fonts.
    std::map<std::string, int> colours;
    for (const dwg_LayerRecord &l : r.layers) colours[l.name] = l.colour;
    EXPECT_EQ(colours["WALLS"], 1) << at;
    EXPECT_EQ(colours["NOTES"], 5) << at;
    EXPECT_EQ(colours["AXES"], 3) << at;
    std::map<std::string, std::pair<int, double>> dashes;
    for (const dwg_LtypeRecord &l : r.ltypes) dashes[l.name] = {l.element_count, l.pattern_length};
    EXPECT_EQ(dashes["DASHED"], std::make_pair(2, 0.75)) << at;
    EXPECT_EQ(dashes["CENTER"], std::make_pair(4, 2.0)) << at;
    bool romans = false;
    for (const dwg_StyleRecord &st : r.styles) romans |= std::string(st.name) == "ROMANS" && std::string(st.font) == "romans";
    EXPECT_TRUE(romans) << at;
    DwgtOldPass p = DwgtOldEntityPass(f.slot);
    EXPECT_EQ(p.code, 0) << at << p.offset;
    size_t paper = 0;
    ASSERT_EQ(p.Kinds(), SampleKinds(v, &paper)) << at;
    for (size_t i = 0; i < p.entities.size(); i++)
      EXPECT_EQ((p.entities[i].header.flags & DWG_ENT_PAPER_SPACE) != 0, v == 4 && i < paper) << at << i;
    auto layer = [&](const char *name) {
      for (size_t i = 0; i < r.layers.size(); i++)
        if (std::string(r.layers[i].name) == name) return (uint64_t)i;
      return (uint64_t)-1;
    };
    const std::vector<DwgtOldEntity> &m = p.entities;
    auto E = [&](size_t i) -> const DwgtOldEntity & { return m[paper + i]; };
    // The lines: layer by index, extended data at code 4, colour,
    // thickness and z values (below code 3 the elevation stands for both).
    EXPECT_EQ(dwg_HandleValue(&E(0).header.layer), layer("WALLS")) << at;
    EXPECT_EQ(dwg_HandleValue(&E(0).header.linetype), (uint64_t)DWG_LTYPE_INDEX_BYLAYER) << at;
    Near3(E(0).data.line.start, 1, 2, 0, at + "line start");
    Near3(E(0).data.line.end, 4, 6, 0, at + "line end");
    EXPECT_EQ(E(0).xdata.empty(), v < 4) << at;
    EXPECT_EQ(E(1).header.colour, 2) << at;
    EXPECT_EQ(E(1).header.thickness, 0.5) << at;
    Near3(E(1).data.line.start, 0, 0, 1, at + "second line start");
    Near3(E(1).data.line.end, 3, 0, v >= 3 ? 5 : 1, at + "second line end");
    Near3(E(2).data.point.location, 5, 5, 0, at + "point");
    EXPECT_EQ(dwg_HandleValue(&E(3).header.layer), layer("AXES")) << at;
    EXPECT_NE(dwg_HandleValue(&E(3).header.linetype), (uint64_t)DWG_LTYPE_INDEX_BYLAYER) << at;
    EXPECT_EQ(E(3).data.circle.radius, 1.5) << at;
    EXPECT_EQ(E(4).data.shape.number, 132) << at;
    EXPECT_EQ(E(4).data.shape.size, 0.5) << at;
    // TEXT: justifications, alignment point, rotation.
    EXPECT_STREQ(E(5 + 4).data.text.text, "Text 4") << at;
    EXPECT_NEAR(E(5 + 4).data.text.options.rotation, M_PI / 6, 1e-15) << at;
    EXPECT_EQ(E(5 + 1).data.text.options.halign, 1) << at;
    EXPECT_EQ(E(5 + 1).data.text.options.align_x, 4) << at;
    EXPECT_EQ(E(5 + 1).data.text.options.align_y, 11) << at;
    EXPECT_EQ(E(5 + 7).data.text.options.valign, v == 4 ? 3 : 0) << at;
    EXPECT_EQ(E(5 + 0).data.text.options.width_factor, 1.0) << at;
    const dwg_ArcData &arc = E(13).data.arc;
    EXPECT_EQ(arc.radius, 2) << at;
    EXPECT_EQ(arc.start, 0.25) << at;
    EXPECT_EQ(arc.end, 2.5) << at;
    Near3(E(15).data.trace.corners[3], 1, 21.5, 0, at + "solid");
    Near3(E(16).data.line.end, 1, 1, 1, at + "3dline");
    Near3(E(17).data.face.corners[1], 2, 0, 1, at + "3dface");
    EXPECT_EQ(E(17).data.face.invisible, v >= 3 ? 2 : 0) << at;
    // Polylines: widths and bulge, 3-D vertices, the mesh's counts, the
    // face record.
    EXPECT_EQ(E(18).data.polyline.flags, 1) << at;
    EXPECT_EQ(E(18).data.polyline.start_width, 0.1) << at;
    EXPECT_EQ(E(19).data.vertex.bulge, 0.5) << at;
    Near3(E(25).data.vertex.location, 5, 40, 2, at + "3-D vertex");
    EXPECT_EQ(E(28).data.polyline.m_count, v >= 3 ? 2 : 0) << at;
    size_t face = 28 + 6 + 1 + 3;
    if (v == 4) {
      EXPECT_EQ(E(face).data.vertex.face_count, 3) << at;
      EXPECT_EQ(E(face).data.vertex.faces[2], 3) << at;
    }
    size_t ins = p.Kinds().size() - paper - 11;
    EXPECT_NEAR(E(ins).data.insert.rotation, M_PI / 2, 1e-15) << at;
    EXPECT_EQ(E(ins).data.insert.attribs_follow, 1) << at;
    EXPECT_STREQ(E(ins + 1).data.attrib.value, "800") << at;
    EXPECT_STREQ(E(ins + 1).data.attrib.tag, "WIDTH") << at;
    const dwg_InsertData &minsert = E(ins + 3).data.insert;
    EXPECT_EQ(minsert.rows, 2) << at;
    EXPECT_EQ(minsert.columns, 3) << at;
    EXPECT_EQ(minsert.row_spacing, 3) << at;
    EXPECT_EQ(minsert.x_scale, 1.0) << at;
    // DIMENSION: the rotated one's text and points, the angular one's arc
    // point.
    const dwg_DimensionData &rotated = E(ins + 4).data.dimension;
    EXPECT_STREQ(rotated.text, "<> mm") << at;
    Near3(rotated.point14, 10, 71, 0, at + "dimension 14");
    EXPECT_EQ(rotated.text_x, 5) << at;
    const dwg_DimensionData &angular = E(ins + 4 + 2).data.dimension;
    EXPECT_EQ(angular.type & 7, 2) << at;
    Near3(angular.point15, 5, 74, 0, at + "dimension 15");
    EXPECT_EQ(angular.arc_point[1], 75) << at;
    if (v == 4) {
      const dwg_ViewportData &vp = m[1].data.viewport;
      Near3(vp.centre, 10, 4, 0, at + "viewport");
      EXPECT_EQ(vp.width, 10) << at;
      EXPECT_EQ(vp.height, 8) << at;
      EXPECT_GE(vp.status, 0) << at << "its viewport-entity record names it";
    }
    // The blocks: DOOR with its attribute definition, the dimensions'.
    ASSERT_EQ(r.blocks.size(), 2u) << at;
    for (const dwg_BlockRecord &b : r.blocks) {
      f.ctx()->walk.block_offset = b.entity_offset;
      DwgtOldPass q = DwgtOldEntityPass(f.slot, true);
      EXPECT_EQ(q.code, 0) << at << b.name;
      bool door = std::string(b.name) == "DOOR";
      std::vector<int> want = door ? std::vector<int>{DWG_BLOCK, DWG_LINE, DWG_ARC, DWG_ATTDEF, DWG_ENDBLK}
                                   : std::vector<int>{DWG_BLOCK, DWG_LINE, DWG_ENDBLK};
      ASSERT_EQ(q.Kinds(), want) << at << b.name;
      // An anonymous block's record keeps the prefix of the BLOCK's name.
      EXPECT_EQ(std::string(q.entities[0].data.block.name).rfind(b.name, 0), 0u) << at << b.name;
      EXPECT_STREQ(q.entities[0].data.block.name, door ? "DOOR" : "*D1") << at;
      if (door) {
        EXPECT_STREQ(q.entities[3].data.attdef.prompt, "Door width") << at;
        EXPECT_STREQ(q.entities[3].data.attdef.value, "900") << at;
      }
    }
    if (!judges[v - 2].missing) {
      EXPECT_EQ(Counts(p), JudgeCounts(judges[v - 2])) << at;
    }
  }
  DWGT_NEED_JUDGE(judges[0]);
}

TEST_F(DwgReadOldEntities, TheFilesOfOtherProgramsGiveTheEntitiesTheJudgeFinds) {
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  std::vector<std::string> files = DwgtSampleFiles(dir);
  ASSERT_GE(files.size(), 30u);
  std::vector<DwgtJudge> judges = DwgtRunJudges(files);
  DWGT_NEED_JUDGE(judges[0]);
  for (size_t k = 0; k < files.size(); k++) {
    const std::string &path = files[k];
    DwgtFileSlot f(path);
    DwgtRead r = DwgtReadPhases(f.slot);
    ASSERT_EQ(r.failed, "") << path;
    DwgtOldPass p = DwgtOldEntityPass(f.slot);
    EXPECT_EQ(p.code, 0) << path << " at " << p.offset;
    for (const DwgtOldEntity &e : p.entities) EXPECT_EQ(e.passed_over, e.erased) << path << " kind " << e.header.kind;
    EXPECT_EQ(Counts(p), JudgeCounts(judges[k])) << path;
    // Each block's entities, its frame and sub-entities aside.
    std::map<std::string, int> theirs = judges[k].Counted("block");
    for (const dwg_BlockRecord &b : r.blocks) {
      f.ctx()->walk.block_offset = b.entity_offset;
      DwgtOldPass q = DwgtOldEntityPass(f.slot, true);
      EXPECT_EQ(q.code, 0) << path << " block " << b.name;
      std::vector<int> kinds = q.Kinds();
      ASSERT_FALSE(kinds.empty()) << path << " block " << b.name;
      EXPECT_EQ(kinds.front(), DWG_BLOCK) << path << " block " << b.name;
      EXPECT_EQ(kinds.back(), DWG_ENDBLK) << path << " block " << b.name;
      int n = 0;
      for (const auto &[name, count] : Counts(q)) n += count;
      if (theirs.count(b.name)) {
        EXPECT_EQ(n, theirs[b.name]) << path << " block " << b.name;
      }
    }
  }
}

}  // namespace
