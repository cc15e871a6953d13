// The NDF writer beyond single records: texts and notes, splines over
// other curves and sampled conics, symbol and element explosion (nested,
// too deep, self-containing), dimensions of every kind with their text,
// parts and end conditions, the drawn end marks, values that are not
// numbers, and the pointer stacks.
#include "ndf_writer_fixture.h"

#include <cmath>
#include <numbers>

namespace {

// ---- texts and notes ---------------------------------------------------------

/* A text (1400 or 1560) at (x, y) with a parameter block: height 3.5, width
** 3, pitch 2.5, spacing 5, rotation `angle`, slant 0.1, field count 2, the
** alignment words 1 2 7 and the kept words 8 9. */
Words TextWords(const std::string &text, int32_t bytes, double angle) {
  Words b;
  long t = 15, p = t + 4 + ((long)text.size() + 3) / 4;
  b.Head7(0).I(2, 0).I(5, (int32_t)t).I(6, (int32_t)p).Text(t, 10, 20, bytes, text);
  b.Rs(p, {3.5, 3, 2.5, 5, angle, 0.1}).I(p + 7, 2).I(p + 8, 1).I(p + 9, 7).I(p + 10, 3);
  b.I(p + 12, 8).I(p + 13, 9);
  return b;
}

TEST_F(NdfWriterTest, TextSingleAndDoubleByteInAView) {
  Model();
  Enter(2);   // view B, angle 0.5: added to the text's own angle
  std::string got = Write(Add(1400, TextWords("HELLO", 1, 0.25)));
  // Vertical alignment 7 is above 4: written 0.
  EXPECT_EQ(got, Rec("TEXT", {10, 20, (double)(float)0.25 + (double)(float)0.5, 5}) +
                     "              5    2    1    0    3    8    9 DSSD\n" +
                     Rec("", {3.5, 3, 2.5, (double)(float)0.1}) + "          HELLO\n" +
                     Att(3, 0, 1, 1, 1, 0));
  // Two characters of two bytes: a shift to the lead byte, then each byte
  // as two characters.
  std::string two = "\x82\x41\x82\x42";
  got = Write(Add(1400, TextWords(two, 2, 0)));
  std::string encoded = "\x1b\x1b\"(!$\"$";
  EXPECT_EQ(Lines(got)[1], "              8    2    1    0    3    8    9 DSSD");
  EXPECT_EQ(Lines(got)[3], "          " + encoded);
  EXPECT_EQ(Messages(), "");
}

TEST_F(NdfWriterTest, TextAngleOfAFullTurnIsZeroAndLongTextsGoOnLines) {
  Model();
  Enter(1);
  std::string text(250, 'a');
  std::string got = Write(Add(1400, TextWords(text, 1, 2 * kPi - 0.0000001)));
  std::vector<std::string> l = Lines(got);
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], Rec("TEXT", {10, 20, 0, 5}).substr(0, l[0].size()));
  EXPECT_EQ(l[3], "          " + text.substr(0, 120));
  EXPECT_EQ(l[4], "          " + text.substr(120, 120));
  EXPECT_EQ(l[5], "          " + text.substr(240));
}

/* An arrow (1500): tip, knee, end; with a text block and parameters when
** `text` is not empty. */
Words NoteWords(const std::string &text) {
  Words b;
  b.Head7().Rs(15, {60, 120, 70, 130, 90, 130});
  if (!text.empty()) {
    long t = 21, p = t + 4 + ((long)text.size() + 3) / 4;
    b.I(5, (int32_t)t).I(6, (int32_t)p).Text(t, 91, 130, 1, text);
    b.Rs(p, {3.5, 3, 2.5, 5, 0.25, 0.1});
  }
  return b;
}

TEST_F(NdfWriterTest, NotesWithAndWithoutText) {
  Model();
  Enter(1);
  // Text right of the leader's end: side 1, from the knee to the text
  // less its width.
  std::string got = Write(Add(1500, NoteWords("NOTE")));
  EXPECT_EQ(got, "NOTE          1    1    1    1\n" + Fmt("          %22.6E %22.6E %5d\n", 60.0, 120.0, 1) +
                     Rec("", {70, 130, 88, 130}) + Rec("TEXT", {91, 130, 0.25, 5}) +
                     "              4    4    1    3    0    1    1\n" +
                     Rec("", {3.5, 3, 2.5, (double)(float)0.1}) + "          NOTE\n" + Att(3, 0, 1, 0, 1, 0));
  // No text: an ARROW from the tip to the knee.
  got = Write(Add(1500, NoteWords("")));
  EXPECT_EQ(got, Rec("ARROW", {60, 120, 70, 130}) + Att(3, 0, 1, 0, 1, 0));
}

// An arrow variant (1501) and a balloon variant (1521) keep the layouts of
// 1500 and 1520 and are written as those (they were named and left out):
// a NOTE, and a balloon's circle and centred text.
TEST_F(NdfWriterTest, ArrowAndBalloonVariantsGoAsTheirKinds) {
  Model();
  Enter(1);
  EXPECT_EQ(Write(Add(1501, NoteWords("NOTE"))), Write(Add(1500, NoteWords("NOTE"))));
  Words balloon;
  balloon.Head7().Rs(15, {100, 130, 5}).I(5, 18).Text(18, 98.5, 128.5, 1, "7");
  std::string got = Write(Add(1521, balloon));
  EXPECT_EQ(got, Write(Add(1520, balloon)));
  EXPECT_EQ(got.substr(0, got.find('\n') + 1), Rec("CIRCLE", {100, 130, 5}));
  EXPECT_TRUE(Has(got, "          7\n")) << got;
  EXPECT_EQ(Messages(), "");
}

// ---- splines over other curves, conics ----------------------------------------

TEST_F(NdfWriterTest, OffsetSplineOverASplineAndOverAnEllipse) {
  Model();
  Enter(1);
  const double x[3] = {0, 10, 20}, y[3] = {0, 5, 0}, tx[3] = {1, 1, 1}, ty[3] = {0, 0, 0};
  int32_t base = 0, offset = 0, ellipse = 0, over = 0;
  ASSERT_EQ(ZV_sp2(NDF_SPACE, 3, x, y, tx, ty, &base), 0);
  ASSERT_EQ(ZV_offst(NDF_SPACE, base, 0, 1, 2.5, &offset), 0);   // left: +2.5
  std::string got = Write(offset);
  std::vector<std::string> l = Lines(got);
  ASSERT_EQ(l.size(), 5u) << got;
  EXPECT_EQ(l[0], Fmt("%-10.10s%5d%5d%5d%5d%22.6E %22.6E%5d %22.6E", "SPLINE", 2, 3, 1, 2, 0.0, 1.0, 0, 2.5));
  EXPECT_EQ(Values(l[2]), (std::vector<double>{10, 5, 1, 0, Values(l[2])[4]}));
  ASSERT_EQ(ZV_elp(NDF_SPACE, 0, 0, 10, 5, 0, 0, 360, &ellipse), 0);
  ASSERT_EQ(ZV_offst(NDF_SPACE, ellipse, 0, 10, 1, &over), 0);
  EXPECT_EQ(Write(over), "");
  EXPECT_TRUE(Has(Messages(), "ERROR (040030):\n         Unable to process offset spline, elemet skipped.\n"));
}

/* A conic from (0, 0) to (10, 0), tangents up and down, weights 1. */
Words ConicWords() {
  Words b;
  b.Head().Rs(11, {0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, -1, 10, 0});
  return b;
}

TEST_F(NdfWriterTest, ConicIsSampledIntoASplineThatDoesNotStay) {
  Model();
  Enter(1);
  int32_t conic = Add(550, ConicWords());
  std::string got = Write(conic);
  std::vector<std::string> l = Lines(got);
  ASSERT_EQ(l.size(), 23u) << got;
  EXPECT_EQ(l[0].substr(0, 20), "SPLINE        1   21");
  std::vector<double> first = Values(l[1]), last = Values(l[21]), mid = Values(l[11]);
  EXPECT_NEAR(first[0], 0, 1e-6);
  EXPECT_NEAR(first[1], 0, 1e-6);
  EXPECT_NEAR(last[0], 10, 1e-5);
  EXPECT_NEAR(last[1], 0, 1e-5);
  // Symmetric: the middle point above the chord's middle, tangent along x.
  EXPECT_NEAR(mid[0], 5, 1e-5);
  EXPECT_GT(mid[1], 0);
  EXPECT_NEAR(mid[2], 1, 1e-3);
  for (size_t i = 1; i <= 21; i++) {
    std::vector<double> v = Values(l[i]);
    EXPECT_NEAR(std::hypot(v[2], v[3]), 1, 1e-5) << i;
  }
  EXPECT_EQ(l[22], Att(3, 0, 1, 1, 1, 0).substr(0, 40));
  // The sampled spline was deleted again: the view holds the conic only.
  int32_t next = 0;
  ASSERT_EQ(ZV_bunext(1, NDF_SPACE, 1, &next, 1), 0);
  EXPECT_EQ(next, conic);
  EXPECT_NE(ZV_bunext(1, NDF_SPACE, next, &next, 1), 0);
  // A conic whose weights vanish cannot be sampled.
  Words bad = ConicWords();
  bad.Rs(17, {0, 0, 0, 0});
  EXPECT_EQ(Write(Add(550, bad)), "");
  EXPECT_TRUE(Has(Messages(), "ERROR (040410):\n         Unable to convert conic\n"));
}

// ---- values that are not numbers ----------------------------------------------

TEST_F(NdfWriterTest, NotANumberIsReportedOnceAndWrittenAsZero) {
  Model();
  Enter(1);
  Words b;
  b.Head().Rs(11, {NAN, 1, INFINITY, 2});
  int32_t p = Add(200, b);
  EXPECT_EQ(Write(p), Rec("LINE", {0, 1, 0, 2}) + Att(3, 0, 1, 1, 1, 0));
  EXPECT_EQ(Messages(), "WARNING (040510):\n         Value that is not a number in element " +
                            std::to_string(p) + " (Itype=200), 0.0 written\n");
}

// ---- symbols ---------------------------------------------------------------------

/* Symbol instance words: position, angle, scale, kept word, mirror; table
** and number. */
std::string Instance(int ptr, int subpart, double x, double y, double scale, int number,
                     int mirror = 0) {
  return Fmt("ELEMENT %d 1060 %d 1 : 7 15 0 21 0 0 0 1 6 \"SLD \" 2 \"NP  \" 0.25 0 %.1f %.1f 0.0 %.1f 0 %d 3 %d\n",
             ptr, subpart, x, y, scale, mirror, number);
}

std::string LineAt(int ptr, int subpart, double x1, double y1, double x2, double y2, int colour = 6) {
  return Fmt("ELEMENT %d 200 %d 1 : 3 11 0 1 %d \"SLD \" 2 \"NP  \" 0.25 0 %.1f %.1f %.1f %.1f\n", ptr,
             subpart, colour, x1, y1, x2, y2);
}

TEST_F(NdfWriterTest, NestedSymbolsKeepTheOuterMembersThatFollow) {
  // Instance 2 of symbol 17 in view 1; the definition of 17 (model level):
  // line 3, instance 4 of symbol 18, line 5; symbol 18: line 6.
  Model(Instance(2, 1, 100, 50, 2, 17) + LineAt(3, 0, 0, 0, 1, 0) + Instance(4, 0, 10, 0, 1, 18) +
        LineAt(5, 0, 0, 0, 0, 1) + LineAt(6, 0, 0, 0, 2, 0, 7) +
        "MEMBERS 2 : 3 4 5\nMEMBERS 4 : 6\n");
  Enter(1);
  ndf_Settings.symbol_transfer = 1;
  std::string got = Write(2);
  std::string sym2 = "SYMBOL        3   17\n" + Rec("", {100, 50}) + Rec("", {1, 0}) +
                     Fmt("          %22.6E %5d%5d\n", 2.0, 0, 0);
  // Members placed at (100, 50), scale 2: line 3, the inner symbol (its
  // position and scale follow; inside the group the line type and
  // thickness fields it does not compute keep the line's), its line, then
  // line 5.
  std::string inner = "SYMBOL        3   18\n" + Rec("", {120, 50}) + Rec("", {1, 0}) +
                      Fmt("          %22.6E %5d%5d\n", 2.0, 0, 0) + Att(6, 0, 1, 1, 1, 2);
  EXPECT_EQ(got, sym2 + Att(6, 0, 1, 0, 0, 2) + Rec("LINE", {100, 50, 102, 50}) + Att(6, 0, 1, 1, 1, 0) +
                     inner + Rec("LINE", {120, 50, 124, 50}) + Att(7, 0, 1, 1, 1, 0) +
                     Rec("LINE", {100, 50, 100, 52}) + Att(6, 0, 1, 1, 1, 0) + "ENDEXP    \n");
  CheckLines(got);
  // Without exploded symbol data: the record and its attribute line only.
  ndf_Settings.symbol_transfer = 0;
  EXPECT_EQ(Write(2), sym2 + Att(6, 0, 1, 0, 0, 0));
}

TEST_F(NdfWriterTest, ExplosionEndsAtItsDepthLimit) {
  // Symbols 1 .. 20, each placing the next one.
  std::string body = Instance(2, 1, 0, 0, 1, 1);
  for (int i = 1; i < 20; i++) body += Instance(10 + i, 0, 1, 0, 1, i + 1);
  body += "MEMBERS 2 : 11\n";
  for (int i = 1; i < 19; i++) body += Fmt("MEMBERS %d : %d\n", 10 + i, 11 + i);
  Model(body);
  Enter(1);
  ndf_Settings.symbol_transfer = 1;
  std::string got = Write(2);
  // The top symbol and 16 levels of members; the 17th level is written
  // without members.
  std::vector<std::string> l = Lines(got);
  size_t symbols = 0;
  for (const std::string &s : l) symbols += s.rfind("SYMBOL", 0) == 0;
  EXPECT_EQ(symbols, (size_t)NDF_EXPLODE_DEPTH_MAX + 1);
  EXPECT_EQ(l.back(), "ENDEXP    ");
  EXPECT_TRUE(Has(Messages(), Fmt("nested deeper than %d levels,\n         its members are not written\n",
                                  NDF_EXPLODE_DEPTH_MAX)))
      << Messages();
  CheckLines(got);
}

TEST_F(NdfWriterTest, CompositeThatContainsItselfEnds) {
  // A composite delta (1511) whose member list names itself.
  Model("ELEMENT 2 1511 1 1 : 7 15 0 0 17 22 0 1 3 \"SLD \" 2 \"NP  \" 0.25 0 1.0 2.0 "
        "1.0 2.0 1 1 \"A\" 1 24 2\n");
  Enter(1);
  // Each level writes the delta it draws (the format has no record for a
  // composite delta, only for its members), down to the depth limit.
  std::string written = Write(2);
  size_t deltas = 0;
  for (size_t at = written.find("DELTA "); at != std::string::npos; at = written.find("DELTA ", at + 1))
    deltas++;
  EXPECT_EQ(deltas, (size_t)NDF_EXPLODE_DEPTH_MAX) << written;
  EXPECT_TRUE(Has(Messages(), "Itype=1511 nested deeper than")) << Messages();
  // Its copies (the delta and the member of every level) are deleted with
  // the view's other copies.
  EXPECT_EQ(ndf_Writer.copies.size(), (size_t)(2 * NDF_EXPLODE_DEPTH_MAX));
  ndf__DeleteCopies();
  int32_t next = 0;
  ASSERT_EQ(ZV_bunext(1, NDF_SPACE, 1, &next, 1), 0);
  EXPECT_NE(ZV_bunext(1, NDF_SPACE, next, &next, 1), 0);
}

}  // namespace

namespace {

TEST_F(NdfWriterTest, ModelWhoseElementCannotBeReadIsTakenOutAgain) {
  Model("ELEMENT 2 200 1 1 : 3 11 0 1 2 \"SLD \" 2 \"NP  \" 0.25 0 0.0 0.0 1.0 1.0\n");
  WriteAll(dir + "/store/A/PROJ/DEMO/E.kvm", "KAVRO-MODEL 1\nENVIRONMENT 25.4 11 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nEND\n");
  ndf_Run.list = tmpfile();
  fputs("A PROJ DEMO   M                   \nA PROJ DEMO   E                   \n", ndf_Run.list);
  ndf_Run.failed = 0;
  zvacc_InjectFault("ZV_buget", ZV_ST_INVALID);
  long before = ndf_Ndf.line;
  ndf_WriteNeutralFile();
  std::string got = Taken();
  EXPECT_EQ(got, std::string("ZELVAR\n*NDFVER      3.0   \n*DWGNAM(  1):  M                   \n") +
                 "*DWGNAM(  2):  E                   \n" +
                 "FILENAME  E" + std::string(69, ' ') + "\n"
                 "ZVFILENAMEE                   \n" + Rec("UNIT", {1}) + "END\n");
  EXPECT_TRUE(Has(Messages(), "ERROR (010001):\n         Fatal internal error: 101100\n"));
  EXPECT_TRUE(Has(Messages(), "ERROR (040002):\n         Model M not written completely, left out of the NDF file\n"));
  EXPECT_EQ(ndf_Ndf.complete, 1);
  EXPECT_EQ(ndf_ExitCode(), 1);
  EXPECT_EQ(ndf_Ndf.line - before, 8);   // the lines left in the file
  ndf_Ndf.complete = 0;
  fclose(ndf_Run.list);
  ndf_Run.list = nullptr;
  ndf_Run.failed = 0;
}

}  // namespace
