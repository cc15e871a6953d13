// DIMENSION records from the store's dimension layout (linear with and
// without its parts, angular, radial, special), the second pass, dimension
// texts split at their separators, the drawn end conditions, and the
// pointer stacks.
#include "ndf_writer_fixture.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

const double kDeg = kPi / 180;

/* Dimension words: attribute block at 10, k = 20 (text word 1, 0, g, then
** the reals from k+3 on), the part lists at 32, the text at 44, the style
** mode after it and the part pointers after that. */
Words DimWords(int32_t g, std::initializer_list<double> reals, const std::string &text,
               int32_t style = 2, std::vector<std::vector<int32_t>> parts = {}) {
  Words b;
  b.Head(20, 3, "SLD ", 0, 10).I(4, 32).I(5, 44);
  b.I(20, 1).I(21, 0).I(22, g).Rs(23, reals);
  b.Text(44, 50, -8, 1, text);
  long f = 48 + ((long)text.size() + 3) / 4;
  b.I(6, (int32_t)f).I(f, style);
  long at = f + 1;
  parts.resize(5);
  for (int i = 0; i < 5; i++) {
    b.I(34 + 2 * i, (int32_t)parts[(size_t)i].size()).I(35 + 2 * i, parts[(size_t)i].empty() ? 0 : (int32_t)at);
    for (int32_t p : parts[(size_t)i]) b.I(at++, p);
  }
  return b;
}

std::string Line6(double height, double slant, int e1, int e2, int e3, int e4) {
  return Fmt("          %22.6E %22.6E %22.6E %5d%5d%5d%5d\n", height, 0.0, slant, e1, e2, e3, e4);
}

const double kHeight = (double)(float)3.175;   // the model's text height

TEST_F(NdfWriterTest, LinearDimensionWithoutPartsTakesItsKindFromItsItemType) {
  Model();
  Enter(1);
  // Horizontal: t4 -5 kept with its sign; the third value of line 2 is k+8.
  std::string got = Write(Add(1300, DimWords(0, {-5, 0, 0, 100, 0, 7, 0}, "100.00")));
  EXPECT_EQ(got, "DIMENSION     0    2    1    1    0\n" + Rec("", {50, -8, 7}) + Rec("", {0, 0, 100, 0}) +
                     Rec("", {1, 0}) + "              6    6    0\n          100.00\n" +
                     Line6(kHeight, 0, 0, 0, 1, 1) + "ENDDIM\n" + Att(3, 0, 1, 0, 0, 0));
  CheckLines(got);
  // Parallel at angle 1, g = 2 (neither 0 nor 1): line 2 has its fourth
  // value, the dimension is exploded (no parts: an empty group), style 3
  // sets the orientation flag.
  got = Write(Add(1302, DimWords(2, {-5, 0, 0, 100, 0, 7, 1}, "1", 3)));
  EXPECT_EQ(got, "DIMENSION     1    2    3    1    2\n" + Rec("", {50, -8, 7, -5}) + Rec("", {0, 0, 100, 0}) +
                     Rec("", {cos(1.0 - kPi / 2), sin(1.0 - kPi / 2)}) + "              1    1    0\n          1\n" +
                     Line6(kHeight, 0, 0, 0, 1, 1) + "ENDDIM\n" + Att(3, 0, 1, 0, 0, 1) + "ENDEXP    \n");
  CheckLines(got);
  got = Write(Add(1303, DimWords(0, {0, 0, 0, 1, 1, 0, 0}, "")));
  EXPECT_EQ(got.substr(0, 36), "DIMENSION     0    2    4    1    0\n");
  EXPECT_EQ(Messages(), "");
}

TEST_F(NdfWriterTest, LinearDimensionWithItsPartsAndItsMembers) {
  Model();
  Enter(1);
  auto end_line = [&](double x1, double y1, double x2, double y2, int32_t c1, int32_t c2) {
    Words b;
    b.Head7().Rs(15, {x1, y1, x2, y2}).I(4, 19).I(21, c1).I(22, c2);
    return Add(1540, b);
  };
  int32_t line = end_line(0, 5, 100, 5, 1, 2), ext1 = end_line(0, 0, 0, 7, 3, 0),
          ext2 = end_line(100, 0, 100, 7, 4, 0);
  Words tw;
  tw.Head7(0).I(2, 0).I(5, 15).I(6, 21).Text(15, 50, 6, 1, "100").Rs(21, {2.5, 2, 2, 4, 0, 0.25});
  int32_t text = Add(1560, tw);
  std::string got = Write(Add(1300, DimWords(1, {0, 0, 0, 100, 0, 7, 0}, "100", 2,
                                             {{line}, {ext1}, {ext2}, {}, {text}})));
  double t15 = 3 * tan(15 * kDeg);
  std::string barb = Att(3, 0, 1, 0, 0, 0);
  EXPECT_EQ(got,
            // Kind 1 and line 4 from the dimension's own words; the
            // dimension line's end conditions 1 and 2, the extension
            // lines' first ones 3 and 4; the text element's height and
            // slant.
            "DIMENSION     0    2    1    1    1\n" + Rec("", {50, -8, 7, 0}) + Rec("", {0, 0, 100, 0}) +
                Rec("", {1, 0}) + "              3    3    0\n          100\n" + Line6(2.5, 0.25, 3, 4, 1, 2) +
                "ENDDIM\n" + Att(3, 0, 1, 0, 0, 1) +
                // The members: the dimension line with its arrow heads
                // (tip at the end, barbs 3 along the line and 3 tan 15
                // across), the extension lines (a circle of 1.5 at the
                // first one's start), the text.
                Rec("LINE", {0, 5, 100, 5}) + barb + Rec("LINE", {0, 5, 3, 5 + t15}) + barb +
                Rec("LINE", {0, 5, 3, 5 - t15}) + barb + Rec("LINE", {100, 5, 103, 5 + t15}) + barb +
                Rec("LINE", {100, 5, 103, 5 - t15}) + barb + Rec("LINE", {0, 0, 0, 7}) + barb +
                Rec("CIRCLE", {0, 0, 1.5}) + barb + Rec("LINE", {100, 0, 100, 7}) + barb +
                Rec("TEXT", {50, 6, 0, 4}) + "              3    0    0    0    0    0    0 DSSD\n" +
                Rec("", {2.5, 2, 2, 0.25}) + "          100\n" + Att(3, 0, 1, 1, 1, 0) + "ENDEXP    \n");
  CheckLines(got);
  EXPECT_EQ(Messages(), "");
}

// The reader takes line 4 for the dimension's direction and the kind from
// the header: a horizontal dimension whose dimension line begins off x = 0
// (at 10, 5) was written as kind 3 with line 4 (10, 5) and read back as a
// parallel dimension at another angle.
TEST_F(NdfWriterTest, LinearDimensionKeepsItsKindWhereverItsLineBegins) {
  Model();
  Enter(1);
  auto dim_line = [&](double x1, double y1, double x2, double y2) {
    Words b;
    b.Head7().Rs(15, {x1, y1, x2, y2}).I(4, 19).I(21, 1).I(22, 1);
    return Add(1540, b);
  };
  // Item type, angle word, kind; line 4 is (cos, sin) of the angle (less
  // pi/2 for a parallel dimension).
  const struct {
    int32_t itype;
    double angle;
    long kind;
  } rows[] = {{1300, 0, 1}, {1301, kPi / 2, 2}, {1302, 0.5, 3}, {1303, 0.25, 4}};
  for (const auto &r : rows) {
    int32_t line = dim_line(10, 5, 110, 5);
    std::vector<std::string> got = Lines(Write(Add(
        r.itype, DimWords(0, {-5, 10, 0, 110, 0, 7, r.angle}, "100", 2, {{line}, {}, {}, {}, {}}))));
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0], Fmt("DIMENSION     0    2%5ld    1    0", r.kind)) << r.itype;
    double phi = (double)(float)r.angle - (r.itype == 1302 ? kPi / 2 : 0.0);
    EXPECT_EQ(got[3] + "\n", Rec("", {cos(phi), sin(phi)})) << r.itype;
  }
  EXPECT_EQ(Messages(), "");
}

TEST_F(NdfWriterTest, AngularAndRadialDimensions) {
  Model();
  Enter(1);
  // Angular: k+4 t4, k+5..k+8 the points, k+9 and k+10 the legs, k+11
  // the third value of line 2.
  std::string got = Write(Add(1304, DimWords(0, {0, 2, 0, 0, 10, 10, 0.5, 1, 9}, "45")));
  EXPECT_EQ(got, "DIMENSION     0    2    7    1    0\n" + Rec("", {50, -8, 9}) + Rec("", {0, 0, 10, 10}) +
                     Rec("", {0.5, 1}) + "              2    2    0\n          45\n" +
                     Line6(kHeight, 0, 0, 0, 1, 1) + "ENDDIM\n" + Att(3, 0, 1, 0, 0, 0));
  CheckLines(got);
  // Radius: centre, radius, measured value (t4), leader angle (third
  // value), line angle 0: one dimension line from the centre less to the
  // centre plus (1, 0).
  got = Write(Add(1305, DimWords(1, {0, 0, 5, 5, 3, 3, 0.75, 0}, "R3")));
  EXPECT_EQ(got.substr(0, got.find("              2")),
            "DIMENSION     0    2    5    1    1\n" + Rec("", {50, -8, 0.75, 3}) + Rec("", {4, 5, 6, 5}) +
                Rec("", {5, 5, 3}));
  got = Write(Add(1306, DimWords(0, {0, 0, 5, 5, 3, 6, 0, kPi / 2}, "6")));
  EXPECT_EQ(got.substr(0, 36), "DIMENSION     0    2    6    1    0\n");
  EXPECT_EQ(Values(Lines(got)[2]).size(), 4u);
  EXPECT_NEAR(Values(Lines(got)[2])[1], 4, 1e-6);
  EXPECT_NEAR(Values(Lines(got)[2])[3], 6, 1e-6);
}

TEST_F(NdfWriterTest, SpecialDimensionIsWrittenAsItsMembers) {
  Model();
  Enter(1);
  std::string got = Write(Add(1311, DimWords(0, {}, "")));
  EXPECT_EQ(got, "DIMENSION     0    2  999    0    0\nENDDIM\n" + Att(0, 0, 0, 0, 0, 1) + "ENDEXP    \n");
  EXPECT_EQ(Messages(), "WARNING (220003):\n         CHAMFER DIMENSION exploded to base geometry\n");
  CheckLines(got);
}

TEST_F(NdfWriterTest, DimensionsWaitForTheSecondPass) {
  Model();
  Enter(1);
  int32_t d = Add(1300, DimWords(0, {0, 0, 0, 1, 0, 0, 0}, "1"));
  ndf_Writer.pass = 1;
  ndf_Writer.ptr = tmpfile();
  ndf_Writer.ptr_name = "ptrfile";
  EXPECT_EQ(Write(d), "");
  fflush(ndf_Writer.ptr);
  rewind(ndf_Writer.ptr);
  char buf[32] = {0};
  ASSERT_NE(fgets(buf, sizeof buf, ndf_Writer.ptr), nullptr);
  EXPECT_EQ(std::string(buf), std::to_string(d) + "\n");
}

TEST(NdfWriterText, DimensionTextSplitAtItsSeparators) {
  std::string out;
  long total = 0, first = 0, third = 0;
  // Prefix, value, suffix: single-byte separators are bytes 0xFF.
  const std::string one = "R\xFF" "10.5\xFF" "mm";
  ndf_SplitDimensionText(one.data(), (long)one.size(), 1, &out, &total, &first, &third);
  EXPECT_EQ(out, "R10.5mm");
  EXPECT_EQ(total, 7);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(third, 2);
  // Two bytes a character: a separator is a character ending in 0xFF.  The
  // shift to the lead byte belongs to the first part.
  const std::string two("\x82\x41\x00\xFF\x82\x42\x00\xFF\x82\x43", 10);
  ndf_SplitDimensionText(two.data(), (long)two.size(), 2, &out, &total, &first, &third);
  EXPECT_EQ(out, "\x1b\x1b\"(!$\"$#$");
  EXPECT_EQ(total, 10);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(third, 2);
  // No separator: all of it is the first part.
  ndf_SplitDimensionText("100", 3, 1, &out, &total, &first, &third);
  EXPECT_EQ(total, 3);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(third, 0);
}

// ---- drawn end conditions ----------------------------------------------------------

TEST_F(NdfWriterTest, EveryEndConditionCode) {
  Model();
  Enter(1);
  ndf_Writer.unit = 2;      // u = unit / scale = 4
  ndf_Writer.scale = 0.5;
  const double u = 4, x = 10, y = 20;
  const std::string a = Att(0, 0, 0, 0, 0, 0);
  auto arrow = [&](double h, double sign, bool closed) {
    double dx = sign * 3 * u, dy = sign * 3 * u * tan(h * kDeg);
    std::string s = Rec("LINE", {x, y, x + dx, y + dy}) + a + Rec("LINE", {x, y, x + dx, y - dy}) + a;
    if (closed) s += Rec("LINE", {x + dx, y + dy, x + dx, y - dy}) + a;
    return s;
  };
  double c45 = 2 * u * cos(45 * kDeg);
  std::string tick = Rec("LINE", {x - c45, y - c45, x + c45, y + c45}) + a;
  const struct {
    long code;
    std::string expect;
  } rows[] = {
      {0, ""}, {4, ""}, {5, ""}, {6, ""},
      {1, arrow(15, -1, false)}, {9, arrow(45, -1, false)}, {11, arrow(60, -1, false)},
      {17, arrow(15, -1, true)},
      {2, arrow(15, 1, false)}, {10, arrow(45, 1, false)}, {12, arrow(60, 1, false)},
      {18, arrow(15, 1, true)},
      {3, Rec("CIRCLE", {x, y, 1.5 * u}) + a},
      {14, Rec("CIRCLE", {x, y, 1.5 * u}) + a + Rec("LINE", {x, y - 4 * u, x, y + 4 * u}) + a},
      {13, tick},
      {15, tick + Rec("LINE", {x - c45, y + c45, x + c45, y - c45}) + a},
  };
  for (const auto &r : rows) {
    Taken();
    EXPECT_EQ(ndf_WriteEndCondition(x, y, 0, r.code), 0);
    std::string got = Taken();
    EXPECT_EQ(got, r.expect) << "code " << r.code;
  }
  EXPECT_EQ(Messages(), "");
  for (long code : {7L, 8L, 16L, 19L, -1L}) {
    StartMessages();
    EXPECT_EQ(ndf_WriteEndCondition(x, y, 0, code), 0);
    EXPECT_EQ(Taken(), "");
    EXPECT_EQ(Messages(), Fmt("ERROR (512010):\n         Unknown line endcondition value %ld, none used !\n", code));
  }
}

TEST_F(NdfWriterTest, EndArcCodesSetBackAndExtend) {
  Model();
  Enter(1);
  // A quarter arc of radius 10 about the origin, start code 5 (set back
  // by 4 along the arc), end code 6 (a tangent line of 4, the mark there).
  Words b;
  b.Head7().Rs(15, {0, 0, 10, 0, kPi / 2, 10, 0, 0, 10}).I(4, 24).I(26, 5).I(27, 6);
  int32_t arc = Add(1550, b);
  Taken();
  ndf_Writer.element = arc;
  ASSERT_EQ(ZV_buget(2, NDF_SPACE, arc, &ndf_Writer.itype, ndf_Writer.data, 1), 0);
  int mask = 0;
  EXPECT_EQ(ndf_WriteEndArc(arc, 1550, &mask, ndf_Writer.view, 1), 0);
  const std::string a = Att(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(Taken(), Rec("LINE", {0, 10, -4, 10}) + a + Rec("ARC", {0, 0}) + Rec("", {10 * cos(0.4), 10 * sin(0.4)}) +
                         Rec("", {0, 10}) + a);
  EXPECT_EQ(mask, 0);
}

// ---- stacks -----------------------------------------------------------------------

TEST(NdfWriterStacks, GrowPopInOrderAndRefuseEmptySlots) {
  int s1 = -1, s2 = -1;
  ASSERT_EQ(ndf_StackCreate(&s1), 0);
  ASSERT_EQ(ndf_StackCreate(&s2), 0);
  EXPECT_NE(s1, s2);
  long count = 0, capacity = 0, v = 0;
  for (long i = 0; i < 1024; i++) ASSERT_EQ(ndf_StackPush(s1, i), 0);
  ASSERT_EQ(ndf_StackInfo(s1, &count, &capacity), 0);
  EXPECT_EQ(capacity, 1024);
  ASSERT_EQ(ndf_StackPush(s1, 1024), 0);   // the 1025th push grows it
  ASSERT_EQ(ndf_StackInfo(s1, &count, &capacity), 0);
  EXPECT_EQ(count, 1025);
  EXPECT_EQ(capacity, 2048);
  EXPECT_EQ(ndf_StackPeek(s1, &v), 0);
  EXPECT_EQ(v, 1024);
  for (long i = 1024; i >= 0; i--) {
    ASSERT_EQ(ndf_StackPop(s1, &v), 0);
    ASSERT_EQ(v, i);
  }
  EXPECT_EQ(ndf_StackPop(s1, &v), 1);       // empty stack
  EXPECT_EQ(ndf_StackDelete(s1), 0);
  EXPECT_EQ(ndf_StackDelete(s1), 1);        // empty slot
  EXPECT_EQ(ndf_StackPush(s1, 1), 1);
  EXPECT_EQ(ndf_StackPeek(-1, &v), 1);
  EXPECT_EQ(ndf__StackFreeSlot(), s1);      // the lowest empty slot
  // More stacks than the table's first slots: the table grows.
  std::vector<int> slots;
  for (int i = 0; i < NDF_STACK_SLOTS + 5; i++) {
    int s = -1;
    ASSERT_EQ(ndf_StackCreate(&s), 0);
    slots.push_back(s);
  }
  for (int s : slots) EXPECT_EQ(ndf_StackDelete(s), 0);
  EXPECT_EQ(ndf_StackDelete(s2), 0);
}

}  // namespace

namespace {

// The file and the system's reason are named (020012, 020013).
TEST_F(NdfWriterTest, PointerFileWriteFailureNamesTheFileAndEndsTheWalk) {
  Model();
  Enter(1);
  int32_t d = Add(1300, DimWords(0, {0, 0, 0, 1, 0, 0, 0}, "1"));
  // A pointer file that takes no writes (open for reading only).
  ndf_Writer.ptr_name = dir + "/journal/ptrfile";
  WriteAll(ndf_Writer.ptr_name, "");
  ndf_Writer.ptr = fopen(ndf_Writer.ptr_name.c_str(), "r");
  ndf_Writer.pass = 1;
  ndf__Push(d, 0);
  EXPECT_EQ(ndf_WriteElement(ndf_Writer.view, 1), 1);
  EXPECT_EQ(Messages(), "ERROR (020012):\n         Unable to write to file: " + ndf_Writer.ptr_name +
                            "\n         " + ndf_Writer.ptr_name + ": " + strerror(EBADF) + "\n");
  EXPECT_TRUE(ndf_Writer.work.empty());
}

TEST(NdfChecker, FindsWhatIsWrong) {
  // A sound file, then one fault at a time.
  std::string head = "ZELVAR\n*NDFVER      3.0   \n*DWGNAM(  1):  M                   \n"
                     "FILENAME  " + std::string(70, 'M') + "\nZVFILENAMEM                   \n" +
                     Rec("UNIT", {1}) + "DETAIL        1    1\n";
  std::string tail = Rec("ENDDET", {0, 0, 0, 1}, 15) + "              1 D1              \nEND\n";
  std::string line = Rec("LINE", {0, 0, 1, 1}) + Att(1, 0, 1, 1, 1, 0);
  std::string group = "SYMBOL        3   17\n" + Rec("", {0, 0}) + Rec("", {1, 0}) +
                      Fmt("          %22.6E %5d%5d\n", 1.0, 0, 0) + Att(1, 0, 1, 0, 0, 2) + line;
  EXPECT_TRUE(ndfcheck::Check(head + line + group + "ENDEXP    \n" + tail).empty());
  const struct {
    const char *name;
    std::string text;
  } bad[] = {
      {"group without ENDEXP", head + group + tail},
      {"real out of its columns", head + "LINE      0.0 0.0 1.0 1.0\n" + tail},
      {"line of 200 characters", head + line + "          " + std::string(190, 'x') + "\n" + tail},
      {"no ENDDET", head + line + "END\n"},
      {"END missing", head + line + Rec("ENDDET", {0, 0, 0, 1}, 15) + "              1 D1              \n"},
      {"count the lines do not hold", head + "MULTILINE     3\n" + Rec("", {0, 0}) + tail},
      {"unknown keyword", head + "BOGUS     \n" + tail},
  };
  for (const auto &b : bad) EXPECT_FALSE(ndfcheck::Check(b.text).empty()) << b.name;
}

}  // namespace
