// The NDF writer's record writers, element by element: each entry of the
// dispatch table from element words to the NDF lines it writes, with the
// attribute line under the conversion tables, layers, ATTRIBUTE pairs,
// explosion of symbols and composites, dimensions and drawn end
// conditions.  Every text written is also run through the NDF checker.
#include "ndf_writer_fixture.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

struct Case {
  const char *name;
  int32_t itype;
  std::function<Words()> words;
  std::string expect;        // the lines written
  std::string message;       // part of merla.err, or "" for none
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Records : public NdfWriterTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Records, ElementWordsToLines) {
  const Case &c = GetParam();
  Model();
  Enter(1);
  int32_t p = Add(c.itype, c.words());
  std::string got = Write(p);
  EXPECT_EQ(got, c.expect);
  if (c.message.empty())
    EXPECT_EQ(Messages(), "");
  else
    EXPECT_TRUE(Has(Messages(), c.message)) << Messages();
  if (!got.empty()) CheckLines(got);
}

const std::string kLineAttr = Att(3, 0, 1, 1, 1, 0);   // colour 3, solid: mask 63
const std::string kMarkAttr = Att(3, 0, 1, 0, 0, 0);   // mask 15

Words Square(int32_t itype) {
  // A line with its four coordinates, or a point.
  Words b;
  b.Head().Rs(11, {1.5, -2.25, 10, 20});
  (void)itype;
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, Records,
    ::testing::Values(
        Case{"Point", 100, [] { return Square(100); }, Rec("POINT", {1.5, -2.25}) + kMarkAttr, ""},
        // 130 reaches the POINT writer and writes nothing, not even an
        // attribute line; 110 and 120 only note the reference points.
        Case{"Point130", 130, [] { return Square(130); }, "", ""},
        Case{"Pivot110", 110, [] { return Square(110); }, "", ""},
        Case{"Line", 200, [] { return Square(200); }, Rec("LINE", {1.5, -2.25, 10, 20}) + kLineAttr, ""},
        Case{"Multiline", 210,
             [] {
               Words b;
               b.Head().I(11, 2).I(12, 0).Rs(13, {1, 2, 3, 4});
               return b;
             },
             "MULTILINE     2\n" + Rec("", {1, 2}) + Rec("", {3, 4}) + kLineAttr, ""},
        Case{"FullCircle", 300,
             [] {
               Words b;
               b.Head().Rs(11, {5, 6, 2, 0, 2 * kPi, 7, 6, 7, 6});
               return b;
             },
             Rec("CIRCLE", {5, 6, 2}) + kLineAttr, ""},
        // 2 pi less 0.00002: an arc, with its start and end points.
        Case{"ArcJustShortOfACircle", 300,
             [] {
               Words b;
               b.Head().Rs(11, {5, 6, 2, 1, 1 + 2 * kPi - 0.00002, 7, 6, 6.5, 7});
               return b;
             },
             Rec("ARC", {5, 6}) + Rec("", {7, 6}) + Rec("", {6.5, 7}) + kLineAttr, ""},
        // Second axis the larger, stored at 300 degrees: axes swapped, 30.
        Case{"EllipseAxesSwapped", 400,
             [] {
               Words b;
               b.Head().Rs(11, {1, 2, 1, 2, 300 * kPi / 180, 0, 2 * kPi, 3, 4, 5, 6});
               return b;
             },
             // (The stored angle is single precision: 29.99999 degrees.)
             Rec("ELLIPSE", {1, 2}) + Rec("", {3, 4}) + Rec("", {5, 6}) +
                 Rec("", {2, 1, (double)(float)(300 * kPi / 180) * 180 / kPi + 90 - 360}) + kLineAttr,
             ""},
        Case{"Spline", 500,
             [] {
               Words b;
               b.Head().I(11, 4).I(12, 0).I(13, 2).I(14, 1).I(15, 1).I(16, 1).Rs(17, {0.25, 0.75});
               b.Rs(19, {0, 0, 1, 0, 5, 5, 0, 1, 0, 0});
               return b;
             },
             "SPLINE        1    2    1    1          2.500000E-01           7.500000E-01    1"
             "           0.000000E+00\n" +
                 Rec("", {0, 0, 1, 0, 5}) + Rec("", {5, 0, 1, 0, 0}) + kLineAttr,
             ""},
        // Points 1-4, from segment 2 at one half to segment 3 at one quarter.
        Case{"LinSplineTrimmed", 540,
             [] {
               Words b;
               b.Head().I(11, 4).I(12, 1).I(13, 2).I(14, 3).Rs(15, {0.5, 0.25, 30});
               b.Rs(18, {0, 0, 10, 0, 10, 10, 20, 10});
               return b;
             },
             "LIN_SPLINE    3\n" + Rec("", {10, 5}) + Rec("", {10, 10}) + Rec("", {12.5, 10}) +
                 kLineAttr,
             ""},
        Case{"LinSplineTrimWordsOutsideItsPoints", 540,
             [] {
               Words b;
               b.Head().I(11, 2).I(12, 1).I(13, 1).I(14, 2).Rs(15, {0, 1, 1});
               b.Rs(18, {0, 0, 1, 1});
               return b;
             },
             "LIN_SPLINE    2\n" + Rec("", {0, 0}) + Rec("", {1, 1}) + kLineAttr,
             "Itype=540:\n         trim words outside its points: the whole polyline is written\n"},
        Case{"AxisHasNoAttributeLine", 950,
             [] {
               Words b;
               b.Head7().Rs(15, {4, 5, kPi / 2, 1}).I(4, 19).I(19, 1);
               return b;
             },
             "AXSD      F" + Fmt(" %22.6E %22.6E %22.6E %22.6E\n", cos((double)(float)(kPi / 2)),
                                 sin((double)(float)(kPi / 2)), cos((double)(float)(kPi / 2) + kPi / 2),
                                 sin((double)(float)(kPi / 2) + kPi / 2)) +
                 Rec("", {4, 5}),
             ""}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Marks, Records,
    ::testing::Values(
        Case{"Dot", 1200,
             [] {
               Words b;
               b.Head().Rs(11, {2, 3, 0.5}).I(14, 1);
               return b;
             },
             Rec("DOT", {2, 3}) + Fmt("          %22.6E %5d\n", 0.5, 1) + kMarkAttr, ""},
        Case{"Rectangle", 1210,
             [] {
               Words b;
               b.Head().Rs(11, {2, 3, 4, 6}).I(15, 0).I(16, 1);
               return b;
             },
             Rec("RECTANGLE", {2, 3}) + Fmt("          %22.6E %22.6E %5d\n", 2.0, 3.0, 1) + kMarkAttr, ""},
        // Kind 1 at pi/3: the apex lies at the position plus (size, 0).
        Case{"TriangleKindOne", 1220,
             [] {
               Words b;
               b.Head().Rs(11, {2, 3, 4, kPi / 3}).I(15, 1).I(16, 1);
               return b;
             },
             Rec("TRIANGLE", {2, 3}) + Fmt("          %22.6E %22.6E %5d\n", 6.0, 3.0, 1) + kMarkAttr, ""},
        Case{"Rivet", 1230,
             [] {
               Words b;
               b.Head().Rs(11, {2, 3, 1.5, 0});
               return b;
             },
             Rec("RIVET", {2, 3}) + Rec("", {1, 0, 1.5}) + kMarkAttr, ""},
        Case{"SectionArrow", 1240,
             [] {
               Words b;
               b.Head().Rs(11, {0, 0, 40, 0, 0, 0, 180, 5});
               return b;
             },
             Rec("SARROW", {180, 5, 220, 5}) + kMarkAttr, ""},
        // Mask 47 and line type field 1.
        Case{"MultiArrow", 1502,
             [] {
               Words b;
               b.Head().I(11, 1).I(12, 0).Rs(13, {1, 2, 3, 4});
               return b;
             },
             "MARROW        1\n" + Rec("", {1, 2, 3, 4}) + Att(3, 0, 1, 1, 1, 0), ""},
        Case{"Delta", 1510,
             [] {
               Words b;
               b.Head7().Rs(15, {7, 8}).I(5, 17).Text(17, 7, 8, 1, "A");
               return b;
             },
             Rec("DELTA", {7, 8}) + "              1 A\n" + kMarkAttr, ""},
        // A hatch's angle is written 45 degrees above the stored one.
        Case{"HatchAngle", 1600,
             [] {
               Words b;
               b.Head7(25).I(4, 15).T(15, "HATCH   ").Rs(20, {2, 1, 0, 0, 0});
               b.I(25, 0).I(26, 1).I(27, 28).I(28, 7).I(29, 3).Rs(30, {0, 0, 1, 0, 1, 1});
               return b;
             },
             "AREAFILL  HATCH       1    0\n" + Rec("", {2, 1, 45, 0, 0}) + "              3\n" +
                 Rec("", {0, 0}) + Rec("", {1, 0}) + Rec("", {1, 1}) + kMarkAttr,
             ""},
        // The ditto names detail 5, which the model does not hold.
        Case{"DittoOfAMissingDetail", 1050,
             [] {
               Words b;
               b.I(1, 6).I(2, 11).I(4, 9).I(6, 0).I(7, 1).I(8, 4).I(9, -5);
               b.Rs(11, {10, 20, 0, 1}).I(15, 0).I(16, 0);
               return b;
             },
             Rec("DITTO", {10, 20}) + Rec("", {11, 20}) + Fmt("          %5d %22.6E %5d\n", 0, 1.0, 0) +
                 Att(4, 0, 1, 1, 1, 0),
             "ERROR (010001):\n         Fatal internal error: 340005\n"},
        Case{"DittoPatternWarning", 1050,
             [] {
               Words b;
               b.I(1, 6).I(2, 11).I(4, 9).I(6, 0).I(7, 1).I(8, 4).I(9, -1);
               b.Rs(11, {10, 20, kPi / 2, 1}).I(15, 2).I(16, 1);
               return b;
             },
             // Detail 1 has no reference points: direction pi/2, so b = 0.
             Rec("DITTO", {10, 20}) + Rec("", {11, 20}) + Fmt("          %5d %22.6E %5d\n", 1, 1.0, 1) +
                 Att(4, 0, 1, 1, 1, 0),
             "WARNING (040210):\n         45 degrees crosshatched DITTO Not supported \n"},
        // Dropped without a message; 1320 reported; 1540 at the top level.
        Case{"Attribute1100Dropped", 1100,
             [] {
               Words b;
               b.I(4, 6).I(6, 0).I(7, 5).I(5, 9).Text(9, 0, 0, 1, "X");
               return b;
             },
             "", ""},
        // A drawing kind the format has no record for is named, not left
        // out without a word (sets and attributes go with their elements).
        // The text variant has a text's layout and goes as a TEXT (it was
        // named and left out).
        Case{"TextVariant1404WrittenAsText", 1404,
             [] {
               Words b;
               b.Head7(0).I(2, 0).I(5, 15).I(6, 20).Text(15, 1, 2, 1, "AB").Rs(20, {3.5, 3, 3.5, 5, 0, 0});
               b.I(27, 2).I(28, 1).I(29, 2);
               return b;
             },
             Rec("TEXT", {1, 2, 0, 5}) + "              2    2    1    2    0    0    0 DSSD\n" +
                 Rec("", {3.5, 3, 3.5, 0}) + "          AB\n" + Att(3, 0, 1, 1, 1, 0),
             ""},
        Case{"Dimension1320Reported", 1320,
             [] {
               Words b;
               b.Head(20, 3, "SLD ", 0, 10).I(4, 32).I(5, 44).I(6, 52).I(46, 1).I(52, 2);
               return b;
             },
             "", "ERROR (040020):\n         Unable to process element, Itype=1320\n"},
        Case{"EndLineOutsideAGroup", 1540,
             [] {
               Words b;
               b.Head7().Rs(15, {0, 0, 1, 0}).I(4, 19).I(21, 1).I(22, 1);
               return b;
             },
             "", ""}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// ---- attribute lines under the conversion tables -------------------------------

TEST_F(NdfWriterTest, AttributeLineThroughTheConversionTables) {
  struct Row {
    int32_t colour, code;
    const char *style;
    bool by_colour;
    std::string expect;
  };
  const Row rows[] = {
      {3, 0, "SLD ", false, Att(3, 0, 1, 1, 1, 0)},      // code 0: index 0 -> type 1
      {2, 0, "DSH1", false, Att(2, 0, 1, 2, 1, 0)},      // style 1 -> type 2
      {2, 0, "CL1 ", false, Att(2, 0, 1, 4, 2, 0)},      // style 10 -> type 4, thickness 2
      {2, 100, "SLD ", false, Att(2, 0, 1, 4, 2, 0)},    // code 100: index 7 -> type 4
      {2, 100, "XYZW", false, Att(2, 0, 1, 4, 2, 0)},    // no such style: as style 0
      {200, 0, "SLD ", false, Att(0, 0, 1, 1, 1, 0)},    // colour outside the table
      {-4, 0, "SLD ", true, Att(0, 0, 1, 1, 1, 0)},      // and by colour: thickness 1
      {2, 0, "SLD ", true, Att(2, 0, 1, 1, 2, 0)},       // by colour: colour 2 -> 2
      {100, 0, "CL1 ", true, Att(0, 0, 1, 4, 1, 0)},     // unset colour row: 0 and 1
  };
  Model();
  Enter(1);
  for (const Row &r : rows) {
    ndf_Settings.thickness_by_colour = r.by_colour;
    Words b;
    b.Head(11, r.colour, r.style, r.code).Rs(11, {0, 0, 1, 1});
    std::string got = Write(Add(200, b));
    EXPECT_EQ(got, Rec("LINE", {0, 0, 1, 1}) + r.expect) << r.colour << " " << r.style;
  }
  EXPECT_EQ(Messages(), "");
}

/* A set named `name` (item type 1000) holding `element`. */
int32_t Set(NdfWriterTest *t, const std::string &name, int32_t element) {
  Words b;
  b.I(2, 5).I(5, 0).I(6, 80).T(7, "USER    ").I(10, (int32_t)name.size()).T(11, name).I(80, 0);
  int32_t set = 0;
  EXPECT_EQ(ZV_buadd(1, NDF_SPACE, 1000, b.data(), &set, 1), 0);
  EXPECT_EQ(ZV_aset(NDF_SPACE, set, 1, &element), 0);
  (void)t;
  return set;
}

/* An attribute of `owner`, made as the reader makes one. */
void Attribute(int32_t owner, int32_t number, const std::string &text) {
  Words b;
  long t = 29, end = t + 4 + ((long)text.size() + 3) / 4;
  b.I(1, 10).I(4, 15).I(5, (int32_t)t).I(11, 1).I(15, (int32_t)end).I(16, number);
  b.Text(t, 0, 0, 1, text).I(end, 1).I(end + 1, owner);
  int32_t p = 0;
  EXPECT_EQ(ZV_buadd(1, NDF_SPACE, 1100, b.data(), &p, 1), 0);
}

TEST_F(NdfWriterTest, LayerFromTheFirstLayerSetAndShowState) {
  Model("ELEMENT 2 200 1 0 : 3 11 0 1 5 \"SLD \" 2 \"NP  \" 0.25 0 0.0 0.0 1.0 1.0\n");
  Enter(1);
  Set(this, "MISC", 2);
  Set(this, "layer_007", 2);
  Set(this, "LAYER_012", 2);
  ndf_Settings.layer_transfer = 1;
  // The first set whose name begins with LAYER, in any case; hidden: show 0.
  EXPECT_EQ(Write(2), Rec("LINE", {0, 0, 1, 1}) + Att(5, 7, 0, 1, 1, 0));
  ndf_Settings.layer_transfer = 0;
  EXPECT_EQ(Write(2), Rec("LINE", {0, 0, 1, 1}) + Att(5, 0, 0, 1, 1, 0));
}

TEST_F(NdfWriterTest, AttributePairsCutAndInternalOnesNeverWritten) {
  std::string long_text(200, 'x');
  long_text[188] = 'E';  // the 189th character is the last one written
  Model("ELEMENT 2 200 1 1 : 3 11 0 1 5 \"SLD \" 2 \"NP  \" 0.25 0 0.0 0.0 1.0 1.0\n");
  Enter(1);
  Attribute(2, NDF_INTERNAL_ATTRIBUTE, "CLIP FRAME");
  Attribute(2, 4, "PART-042");
  Attribute(2, 5, long_text);
  ndf_Settings.attribute_transfer = 1;
  std::string got = Write(2);
  EXPECT_EQ(got, Rec("LINE", {0, 0, 1, 1}) + Att(5, 0, 1, 1, 1, 0) + "ATTRIBUTE     4    8\n" +
                     "          PART-042\n" + "ATTRIBUTE     5  189\n          " +
                     long_text.substr(0, 189) + "\n");
  EXPECT_EQ(Messages(), "WARNING (040220):\n         ATTRIBUTE 5 of element 2 cut to 189 characters\n");
  CheckLines(got);
  ndf_Settings.attribute_transfer = 0;
  EXPECT_EQ(Write(2), Rec("LINE", {0, 0, 1, 1}) + Att(5, 0, 1, 1, 1, 0));
}

}  // namespace

namespace {

TEST(NdfWriterTable, DroppedReportedAndGroupedItemTypes) {
  int dropped = 0, grouped = 0;
  // Written as nothing (the writer names those other than sets and
  // attributes, which go with their elements).
  for (int32_t t : {960, 961, 1000, 1100, 1570, 1601, 1700, 1710}) {
    EXPECT_EQ(ndf_FindRecordWriter(t, &dropped, &grouped), nullptr) << t;
    EXPECT_EQ(dropped, 1) << t;
  }
  // Reported (040020): no writer and not dropped.
  for (int32_t t : {0, 1, 99, 1317, 1320, 1322, 1327, 1331, 9999, 10000, -5}) {
    EXPECT_EQ(ndf_FindRecordWriter(t, &dropped, &grouped), nullptr) << t;
    EXPECT_EQ(dropped, 0) << t;
  }
  // Written only inside an exploded group.
  for (int32_t t : {1540, 1550, 1560}) {
    EXPECT_NE(ndf_FindRecordWriter(t, &dropped, &grouped), nullptr) << t;
    EXPECT_EQ(grouped, 1) << t;
  }
  EXPECT_EQ(ndf_FindRecordWriter(1560, &dropped, &grouped), ndf_FindRecordWriter(1400, &dropped, &grouped));
  // The variants go as the kinds whose layout they keep.
  EXPECT_EQ(ndf_FindRecordWriter(1404, &dropped, &grouped), ndf_WriteText);
  EXPECT_EQ(ndf_FindRecordWriter(1501, &dropped, &grouped), ndf_WriteNote);
  EXPECT_EQ(ndf_FindRecordWriter(1521, &dropped, &grouped), ndf_WriteComposite);
  EXPECT_EQ(ndf_FindRecordWriter(1316, &dropped, &grouped), ndf_WriteSpecialDimension);
  EXPECT_EQ(ndf_FindRecordWriter(1323, &dropped, &grouped), ndf_WriteSpecialDimension);
  EXPECT_EQ(ndf_FindRecordWriter(1329, &dropped, &grouped), ndf_WriteComposite);
  EXPECT_EQ(grouped, 0);
}

}  // namespace
