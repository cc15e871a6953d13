// Blocks through the five formats, twice (zvdwg_trip5.h): drawings of
// plain geometry, of blocks whose base point is not the origin inserted
// plainly, turned, mirrored, scaled unevenly (exploded) and nested, of
// blocks whose names share their first 8 characters inserted from a third
// block, of blocks a drafter named as the output names an unnamed
// detail's, and of filled triangles and quadrilaterals in blocks.  Each comes
// back drawing what the original drew, and a second trip files what the
// first did.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zvdwg_trip5.h"

namespace {

using trip5::Case;

// Plain geometry of model space: what every format carries as it is.
const Case kPlain = {
    "Plain", "R12",
    "msp.add_line((0, 0), (40, 20))\n"
    "msp.add_arc((20, 40), 10, 30, 150)\n"
    "msp.add_circle((70, 40), 5)\n"
    "msp.add_point((5, 70))\n"
    "msp.add_text('PUMP', dxfattribs={'height': 2.5}).set_placement((5, 60))\n",
    {}, {}, {}};

// A block whose base point is (5, 5), inserted plainly, with scales 2
// and 1 (exploded: a ditto cannot stretch), turned, mirrored, and turned,
// mirrored and scaled at once; and a
// block of base point (1, 1) nested in another, which is inserted
// plainly, turned and mirrored.  A ditto places its detail's pivot (the
// block's base point) where an INSERT places the base point.
const Case kBased = {
    "BasedBlocks", "R12",
    "b = doc.blocks.new(name='BASED', base_point=(5, 5))\n"
    "b.add_line((5, 5), (6, 5))\n"
    "b.add_line((5, 5), (5, 7))\n"
    "msp.add_blockref('BASED', (0, 0))\n"
    "msp.add_blockref('BASED', (0, 10), dxfattribs={'xscale': 2, 'yscale': 1})\n"
    "msp.add_blockref('BASED', (10, 0), dxfattribs={'rotation': 30})\n"
    "msp.add_blockref('BASED', (20, 0), dxfattribs={'xscale': -1})\n"
    "msp.add_blockref('BASED', (30, 0), dxfattribs={'yscale': -2, 'xscale': 2, 'rotation': 60})\n"
    "n = doc.blocks.new(name='NESTED', base_point=(1, 1))\n"
    "n.add_line((1, 1), (3, 1))\n"
    "n.add_arc((1, 1), 1, 0, 90)\n"
    "o = doc.blocks.new(name='HOLDER', base_point=(2, 0))\n"
    "o.add_line((2, 0), (2, 4))\n"
    "o.add_circle((3, 3), 0.5)\n"
    "o.add_blockref('NESTED', (4, 0))\n"
    "o.add_blockref('NESTED', (8, 0), dxfattribs={'rotation': 90})\n"
    "o.add_blockref('NESTED', (12, 0), dxfattribs={'yscale': -1})\n"
    "msp.add_blockref('HOLDER', (0, 30))\n"
    "msp.add_blockref('HOLDER', (20, 30), dxfattribs={'rotation': 45})\n"
    "msp.add_blockref('HOLDER', (40, 30), dxfattribs={'xscale': -1})\n",
    {}, {}, {}};

// Two blocks whose names share their first 8 characters (details of one
// cut name), inserted from inside a third block: each insert draws its
// own block, a line and a circle.
const Case kCutNames = {
    "CutNamesNested", "R12",
    "doc.blocks.new(name='partition001').add_line((0, 0), (1, 0))\n"
    "doc.blocks.new(name='partition002').add_circle((0, 0), 1)\n"
    "outer = doc.blocks.new(name='OUTER')\n"
    "outer.add_blockref('partition001', (0, 0))\n"
    "outer.add_blockref('partition002', (5, 0))\n"
    "msp.add_blockref('OUTER', (10, 10))\n"
    "msp.add_blockref('partition002', (30, 0))\n",
    {}, {}, {}};

// Filled triangles and quadrilaterals (SOLIDs that are no rectangle and
// no equilateral triangle) in a block inserted twice keep their fill, as
// a dimension's arrowheads do; one in model space comes back as its
// outline (its fill lost and reported).
const Case kBlockSolids = {
    "BlockSolids", "R12",
    "b = doc.blocks.new(name='FILLED')\n"
    "b.add_solid([(0, 0), (4, 0), (1, 3)])\n"
    "b.add_solid([(5, 0), (8, 0), (5, 2), (9, 3)])\n"
    "msp.add_blockref('FILLED', (0, 0))\n"
    "msp.add_blockref('FILLED', (20, 5), dxfattribs={'rotation': 30})\n"
    "msp.add_solid([(0, 20), (4, 20), (1, 23)])\n",
    {}, {}, {{trip5::kEveryFormat, 'O', "SOLID", 1, "a SOLID of model space comes in as its outline"},
              {trip5::Bit(trip5::Format::Ndf), 'O', "SOLID", 4,
               "a neutral file's MULTILINE has no fill: the block's filled polygons come back as "
               "outlines"},
              {trip5::Bit(trip5::Format::Ndf), 'B', "LINE", 14,
               "their sides: each a multiline whose last point is its first, written as a POLYLINE "
               "closed by its flag"},
              {trip5::Bit(trip5::Format::Dxf12) | trip5::Bit(trip5::Format::Dxf13) | trip5::Bit(trip5::Format::Ndf),
               'B', "LINE", 4,
               "the outline's sides, closed by one of no length: its closed linear spline is written "
               "as a POLYLINE that repeats its first point"},
              {trip5::Bit(trip5::Format::Dwg12) | trip5::Bit(trip5::Format::Dwg13), 'B', "LINE", 3,
               "the outline's sides: that POLYLINE, read back from the DWG file, is a multiline whose "
               "last point is its first, which the judged drawing closes by its flag"}}};

// Dimensions drawn by ezdxf (linear, aligned, radius) with the sample's
// createdimension NO (each written as an INSERT of its block, which comes
// back as a detail) and with YES (as a DIMENSION): their arrowheads keep
// their fill on both trips.
const char *const kDimensions =
    "doc.dimstyles.new('FILLED', dxfattribs={'dimblk': '', 'dimasz': 1.0, 'dimtxt': 1.0})\n"
    "msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(30, 0), dimstyle='FILLED').render()\n"
    "msp.add_aligned_dim(p1=(40, 0), p2=(60, 15), distance=5, dimstyle='FILLED').render()\n"
    "msp.add_radius_dim(center=(20, 30), radius=8, angle=45, dimstyle='FILLED').render()\n"
    "msp.add_circle((20, 30), 8)\n";
const std::vector<trip5::Change> kDimensionTexts = {
    {trip5::kEveryFormat, 'O', "TEXT", 3, "a dimension's text is centred on its place"},
    {trip5::kEveryFormat, 'B', "TEXT", 3,
     "the output direction writes each text left-aligned where its layout starts it"},
    {trip5::Bit(trip5::Format::Ndf), 'O', "SOLID", 5,
     "a neutral file's MULTILINE has no fill: the arrowheads come back as outlines"},
    {trip5::Bit(trip5::Format::Ndf), 'B', "LINE", 15,
     "their sides (a POLYLINE closed by its flag: each came back as a multiline whose last point "
     "is its first)"}};
const Case kDimsNo = {"DimensionsAsInserts", "R12", kDimensions, {}, {}, kDimensionTexts};
const Case kDimsYes = {"DimensionsAsDimensions", "R12", kDimensions, {}, {{"createdimension", "\"YES\""}},
                       kDimensionTexts};

// Many attributed inserts: plain, turned, in a block (nested) and with
// unequal scales (exploded); each ATTRIB comes back as a text where it
// stood, the attribute itself on the insert as a hidden ATTRIB.
const Case kAttributes = {
    "AttributedInserts", "R12",
    "t = doc.blocks.new(name='TAGGED')\n"
    "t.add_line((0, 0), (4, 0))\n"
    "t.add_attdef('NAME', (0, 1), dxfattribs={'height': 1})\n"
    "t.add_attdef('SIZE', (0, 2.5), dxfattribs={'height': 0.5})\n"
    "for i in range(8):\n"
    "    msp.add_blockref('TAGGED', (10 * i, 0), dxfattribs={'rotation': 15 * i})"
    ".add_auto_attribs({'NAME': 'P%d' % i, 'SIZE': 'M%d' % (i + 3)})\n"
    "h = doc.blocks.new(name='HOLDS')\n"
    "h.add_circle((0, 0), 1)\n"
    "h.add_blockref('TAGGED', (2, 0)).add_auto_attribs({'NAME': 'INNER', 'SIZE': 'M2'})\n"
    "for i in range(3):\n"
    "    msp.add_blockref('HOLDS', (20 * i, 20))\n"
    "msp.add_blockref('TAGGED', (0, 40), dxfattribs={'xscale': 2})"
    ".add_auto_attribs({'NAME': 'WIDE', 'SIZE': 'M9'})\n",
    {}, {}, {}};

// Blocks a drafter named as the output direction names an unnamed
// detail's block (a year and a number, sheet references, part numbers),
// each placed once, in a drawing of another writer, which repeats each
// name as the block's second name: every detail keeps its name (its first
// 8 characters) on the first read and through both trips.
Case DrafterNames(const char *name, const char *version) {
  Case c = {name, version,
            "for i, n in enumerate(['2024_001', '100_200', '001_002', '123_456_789', '____-005', '_123-456']):\n"
            "    doc.blocks.new(name=n).add_line((0, 0), (1, i + 1))\n"
            "    msp.add_blockref(n, (5 * i, 0))\n",
            {}, {}, {}};
  c.inspect = [](const trip5::Trip &, trip5::Format, const trip5::Outcome &o) {
    const std::multiset<std::string> want = {"2024_001", "100_200", "001_002", "123_456_", "____-005", "_123-456"};
    int trip = 0;
    for (const kvm::Filed *f : {&o.m0, &o.m1, &o.m2}) {
      std::multiset<std::string> got;
      for (const auto &[n, detail] : f->m.details) got.insert(detail);
      EXPECT_EQ(got, want) << "trip " << trip++;
    }
  };
  return c;
}

class ZvdwgTrip5Blocks : public ::testing::TestWithParam<trip5::Row> {};

TEST_P(ZvdwgTrip5Blocks, DrawingComesBackWhereItWasDrawn) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  trip5::Run(GetParam().c, GetParam().f);
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgTrip5Blocks, ::testing::ValuesIn(trip5::Table({kPlain, kBased, kCutNames, kBlockSolids, kDimsNo, kDimsYes,
                                                                       kAttributes, DrafterNames("DrafterNamesR12", "R12"),
                                                                       DrafterNames("DrafterNamesR2000", "R2000")})),
                         trip5::TableName);

// The fill a drawing loses is counted where it is lost: a dimension's
// arrowheads (SOLIDs of its block) and SOLIDs of a block keep their fill
// and are not counted; the one SOLID of model space that comes in as its
// outline is.  The reads of the trip's files find no SOLID that loses its
// fill: the arrowheads come back from the dimensions' blocks, and the
// outline is no SOLID.
TEST(ZvdwgTrip5Counts, OnlyTheSolidsThatLoseTheirFillAreCounted) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  Case c = kDimsNo;
  c.name = "DimensionsAndSolids";
  c.body += "b = doc.blocks.new(name='FILLED')\n"
            "b.add_solid([(0, 0), (4, 0), (1, 3)])\n"
            "msp.add_blockref('FILLED', (70, 0))\n"
            "msp.add_solid([(0, 50), (4, 50), (1, 53)])\n";
  c.changes.push_back({trip5::kEveryFormat, 'O', "SOLID", 1, "the SOLID of model space comes in as its outline"});
  c.changes.push_back({trip5::kEveryFormat, 'B', "LINE", 4, "its sides, closed by one of no length"});
  const trip5::Outcome o = trip5::Run(c, trip5::Format::Dxf12);
  int reads = 0;
  for (const std::string &run : o.runs) {
    if (run.rfind("==== INPUT", 0) != 0) continue;
    if (reads++ == 0)
      trip5::ExpectOnce(run, "1 SOLID entities that are neither axis-parallel rectangles nor equilateral "
                             "triangles came in as outlines: their fill is lost.");
    else
      EXPECT_EQ(run.find("SOLID entities"), std::string::npos) << run;
  }
  EXPECT_EQ(reads, 3);
}

// An INSERT array larger than a whole model is refused, and with it the
// drawing: it files nothing, and no line says a model of it is filed
// (the model that filled up before the refusal included); the stored
// model keeps what it held.
TEST(ZvdwgTrip5Counts, ARefusedDrawingSaysNoModelIsFiled) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  trip5::Trip t("trip5_refused");
  trip5::Ezdxf(t,
               "doc = ezdxf.new('R12')\n"
               "doc.blocks.new(name='DOT').add_line((0, 0), (1, 0))\n"
               "doc.modelspace().add_blockref('DOT', (0, 0), dxfattribs={'column_count': 30000, "
               "'row_count': 30000, 'column_spacing': 2, 'row_spacing': 2})\n"
               "doc.saveas(sys.argv[1])\n",
               "'" + t.Dxf("array.dxf") + "'");
  const std::string sample = zvdwg_ReadFile(t.dir + "/store/A/PROJ/DEMO/SAMPLE.kvm");
  const ZvdwgOutcome o =
      t.Run("INPUT", {{"SAMPLE", "array.dxf"}}, zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg"));
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  trip5::ExpectOnce(o.out + o.err, "Block Name - DOT");
  EXPECT_EQ(o.out.find("Filing"), std::string::npos) << o.out;
  EXPECT_EQ(zvdwg_ReadFile(t.dir + "/store/A/PROJ/DEMO/SAMPLE.kvm"), sample);
  // A drawing that is filed says so, once per model.
  trip5::Ezdxf(t, "doc = ezdxf.new('R12')\ndoc.modelspace().add_line((0, 0), (1, 0))\ndoc.saveas(sys.argv[1])\n",
               "'" + t.Dxf("line.dxf") + "'");
  const ZvdwgOutcome ok = t.Run("INPUT", {{"LINE", "line.dxf"}}, zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg"));
  EXPECT_EQ(ok.code, 0) << ok.out << ok.err;
  trip5::ExpectOnce(ok.out, "Filing the KAVRO model PROJ, DEMO , LINE ...");
}

}  // namespace
