/*
** The text engine over text elements of a store: each element of the
** table below is translated by the text handler and the records it makes
** (kind, group 1, insertion point or end points, frame corners) are
** compared with the expected ones, worked out by hand from the cell:
** height 2, width 1, pitch 1.5 (gap 0.5), line pitch 3 (line gap 1), at
** the origin unless a row says otherwise.
*/
#include "text_fixture.h"

#include <cmath>

namespace {

struct Want {
  int family;
  std::string text;
  double x, y, x2, y2;
  std::vector<std::pair<double, double>> corners;
  double height;   /* 0: not checked */
  double factor;   /* 0: not checked */
};

Want T(const std::string &text, double x, double y, double height = 0, double factor = 0)
{
  return {TXL_FAM_TEXT, text, x, y, 0, 0, {}, height, factor};
}
Want L(double x1, double y1, double x2, double y2)
{
  return {TXL_FAM_LINE, "", x1, y1, x2, y2, {}, 0, 0};
}
Want P(std::vector<std::pair<double, double>> corners)
{
  return {TXL_FAM_POLYLINE, "", 0, 0, 0, 0, corners, 0, 0};
}

struct Row {
  const char *name;
  TextSpec spec;
  std::vector<Want> want;
};
void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

TextSpec S(std::string bytes)
{
  TextSpec s;
  s.bytes = std::move(bytes);
  return s;
}
TextSpec Aligned(std::string bytes, int32_t horizontal, int32_t vertical, int32_t justify = 0,
                 int32_t field = 0)
{
  TextSpec s = S(std::move(bytes));
  s.horizontal = horizontal;
  s.vertical = vertical;
  s.justify = justify;
  s.field = field;
  return s;
}

std::vector<Row> Rows()
{
  std::vector<Row> rows = {
    {"BlanksOnly", S("    "), {}},
    {"BlankRunBetweenCodes", S("\x04" "AB\x05" "  \x10" "C]"),
     {T("AB", 0.25, 0.5), L(0.25, -0.5, 2.75, -0.5), T("C", 6.25, 0.5, 2)}},
    {"TrailingBlanksDropped", S("AB  "), {T("AB", 0.25, 0.5, 2, 0.75)}},
    /* The blank a trailing "$" becomes and the NUL cell after it take
    ** their cells (the right-aligned text ends two cells further on) but
    ** are not written: blanks at the end of a value would not come back. */
    {"TrailingDollarIsOneBlank", S("AB$"), {T("AB", 0.25, 0.5)}},
    {"TrailingDollarKeepsItsCells", Aligned("AB$", 4, 0), {T("AB", -5.75, 0.5)}},
    {"BlankCellsAtARunsEndAreNotWritten", S("AB \x09\x04" "CD\x05"),
     {T("AB", 0.25, 0.5), T("CD", 6.25, 0.5), L(6.25, -0.5, 8.75, -0.5)}},
    {"TextOfBlankCellsIsNotWritten", S(std::string("\0\x09 \x13\xff", 5)), {}},
    {"Horizontal0", Aligned("ABCD", 0, 0), {T("ABCD", 0.25, 0.5)}},
    {"Horizontal1", Aligned("ABCD", 1, 0), {T("ABCD", -0.5, 0.5)}},
    {"Horizontal2", Aligned("ABCD", 2, 0), {T("ABCD", -2.75, 0.5)}},
    {"Horizontal3", Aligned("ABCD", 3, 0), {T("ABCD", -5, 0.5)}},
    {"Horizontal4", Aligned("ABCD", 4, 0), {T("ABCD", -5.75, 0.5)}},
    {"JustifyCentred", Aligned("ABCD$AB", 0, 0, 1), {T("ABCD", 0.25, 3.5), T("AB", 1.75, 0.5)}},
    {"JustifyRight", Aligned("ABCD$AB", 0, 0, 2), {T("ABCD", 0.25, 3.5), T("AB", 3.25, 0.5)}},
    /* Field of 10 cells: W = 14.5; the gaps of a line take the slack. */
    {"JustifySpread", Aligned("ABCD$AB", 0, 0, 3, 10),
     {T("ABCD", 0.25, 3.5, 2, 2.25), T("AB", 0.25, 0.5, 2, 6.75)}},
    {"FilledIsLeft", Aligned("ABCD$AB", 0, 0, 4), {T("ABCD", 0.25, 3.5), T("AB", 0.25, 0.5)}},
    {"HalfBlock", S("A[BC]D"), {T("A", 0.25, 0.5), T("BC", 1.75, 1.0, 1, 0.75), T("D", 3.5, 0.5)}},
    {"Block1", S("A\x01" "BC\x16" "D"),
     {T("A", 0.25, 0.5), T("BC", 1.75, 0.75, 1.5, 0.75), T("D", 4.125, 0.5)}},
    {"Block16", S("A\x10" "BC]D"), {T("A", 0.25, 0.5), T("BC", 1.75, 0.5, 2), T("D", 4.75, 0.5)}},
    {"Block17CentresItsLines", S("\x11" "AB$C\x16"),
     {T("AB", 0.25, 2.75, 1.5), T("C", 0.8125, 0.5, 1.5)}},
    {"Underline", S("\x04" "AB\x05"), {T("AB", 0.25, 0.5), L(0.25, -0.5, 2.75, -0.5)}},
    {"UnderlineAroundOverline", S("\x04" "A\x06" "B\x07" "C\x05"),
     {T("A", 0.25, 0.5), T("B", 1.75, 0.5), L(1.75, 3.5, 2.75, 3.5), T("C", 3.25, 0.5),
      L(0.25, -0.5, 4.25, -0.5)}},
    {"NestedUnderlines", S("\x04" "A\x04" "B\x05" "C\x05" "D"),
     {T("A", 0.25, 0.5), T("B", 1.75, 0.5), L(1.75, -0.5, 2.75, -0.5), T("C", 3.25, 0.5),
      L(0.25, -0.5, 4.25, -0.5), T("D", 4.75, 0.5)}},
    {"Frame24", S("\x18" "AB\x1f"),
     {T("AB", 1.75, 1.0), P({{0.75, 3.5}, {0.75, 0.5}, {5.25, 0.5}, {5.25, 3.5}, {0.75, 3.5}})}},
    {"Frame28", S("\x1c" "AB\x1f"),
     {T("AB", 1.75, 1.5), P({{0.75, 4.5}, {0.75, 0.5}, {5.25, 0.5}, {5.25, 4.5}, {0.75, 4.5}})}},
    {"BarsMakeATable", S("|A|B|"),
     {T("A", 0.25, 1.0), T("B", 1.75, 1.0),
      P({{0, 3.5}, {0, 0.5}, {3, 0.5}, {3, 3.5}, {0, 3.5}}), L(1.5, 3.5, 1.5, 0.5)}},
    {"SingleBarIsPrinted", S("|A"), {T("|A", 0.25, 0.5)}},
    {"FramedLinesShareTheirEdge", S("\x18" "A\x1f$\x18" "B\x1f"),
     {T("A", 1.75, 4.0), P({{0.75, 6.5}, {0.75, 3.5}, {3.75, 3.5}, {3.75, 6.5}, {0.75, 6.5}}),
      T("B", 1.75, 1.0), P({{0.75, 3.5}, {0.75, 0.5}, {3.75, 0.5}, {3.75, 3.5}, {0.75, 3.5}})}},
    {"Tick", S("A\xc0" "B"),
     {T("A", 0.25, 0.5), T("'", 1.75, 0.5), L(2.35, 1.4, 2.75, 1.4), T("B", 3.25, 0.5)}},
    {"Restart", S("AB\x17" "CD"), {T("AB", 0.25, 0.5), T("CD", 0, -0.5)}},
    {"Escapes", S("!A\\!B{"), {T("%%DA!B%%C", 0.25, 0.5)}},
    /* A text's own backslash, filed escaped, is one run with the rest. */
    {"EscapesDoNotSplitARun", S("C:\\\\TEMP\\\\A"), {T("C:\\TEMP\\A", 0.25, 0.5)}},
    {"EscapedCodesAreThemselves", S("A\\!\\{\\$\\[B\\]\\|\\\\"), {T("A!{$[B]|\\", 0.25, 0.5)}},
    {"EscapedBackslashEscapesNothing", S("\\\\!\\\\[B]"),
     {T("\\%%D\\", 0.25, 0.5), T("B", 4.75, 1.0, 1)}},
    {"EscapedTrailingDollarIsADollar", S("US\\$"), {T("US$", 0.25, 0.5)}},
    {"EmptyPairsLeaveNothing", S("A\x04\x05[]\x18\x1f" "B"), {T("AB", 0.25, 0.5)}},
    {"ZeroInsideTheTextIsABlank", S(std::string("A\0B", 3)), {T("A B", 0.25, 0.5)}},
  };
  /* Two lines at each vertical alignment: the second baseline lies height
  ** + line gap below the first. */
  const double first[7] = {3.5, 2, 0.5, -1, -2.5, 4, -3};
  for (int v = 0; v < 7; v++) {
    static const char *names[7] = {"Vertical0", "Vertical1", "Vertical2", "Vertical3",
                                   "Vertical4", "Vertical5", "Vertical6"};
    rows.push_back({names[v], Aligned("AB$CD", 0, v),
                    {T("AB", 0.25, first[v]), T("CD", 0.25, first[v] - 3)}});
  }
  TextSpec hex = S("\x19" "AB\x1a");
  hex.slant = (float)std::atan(0.25);
  rows.push_back({"HexFrameSlanted", hex,
                  {T("AB", 1.75, 1.5),
                   P({{0.75, 2.5}, {1.75, 4.5}, {5.25, 4.5}, {5.25, 2.5}, {4.25, 0.5}, {0.75, 0.5},
                      {0.75, 2.5}})}});
  TextSpec slanted = S("|A|B|");
  slanted.slant = (float)std::atan(0.25);
  rows.push_back({"SlantedTableIsAParallelogram", slanted,
                  {T("A", 0.25, 1.0), T("B", 1.75, 1.0),
                   P({{0.375, 3.5}, {-0.375, 0.5}, {2.625, 0.5}, {3.375, 3.5}, {0.375, 3.5}}),
                   L(1.875, 3.5, 1.125, 0.5)}});
  /* 100 characters of three bytes each: 84 fill the first chunk. */
  rows.push_back({"RunLongerThanAChunk", S(std::string(100, '!')),
                  {T([] { std::string s; for (int i = 0; i < 84; i++) s += "%%D"; return s; }(),
                     0.25, 0.5),
                   T([] { std::string s; for (int i = 0; i < 16; i++) s += "%%D"; return s; }(),
                     0.25 + 84 * 1.5, 0.5)}});
  /* Five escaped braces and 90 degree signs: the first chunk takes the
  ** braces (a byte each) and 83 signs; the second starts 88 cells on, as
  ** many as the first drew (an escape's backslash takes none). */
  rows.push_back({"EscapesBeforeAChunkCut",
                  S([] { std::string s; for (int i = 0; i < 5; i++) s += "\\{"; return s; }() +
                    std::string(90, '!')),
                  {T("{{{{{" + [] { std::string s; for (int i = 0; i < 83; i++) s += "%%D"; return s; }(),
                     0.25, 0.5),
                   T([] { std::string s; for (int i = 0; i < 7; i++) s += "%%D"; return s; }(),
                     0.25 + 88 * 1.5, 0.5)}});
  TextSpec turned = S("AB");
  turned.x = 10;
  turned.y = 20;
  turned.rotation = (float)(std::numbers::pi / 2);
  rows.push_back({"Rotated90", turned, {T("AB", 9.5, 20.25)}});
  TextSpec mirrored = S("AB$CD");
  mirrored.height = -2;
  mirrored.spacing = -1;
  rows.push_back({"NegativeHeight", mirrored, {T("AB", 0.25, 0.5, -2), T("CD", 0.25, -0.5, -2)}});
  return rows;
}

class TextLayout : public TextTest, public ::testing::WithParamInterface<Row> {};

TEST_P(TextLayout, ElementGivesTheExpectedRecords)
{
  const Row &row = GetParam();
  int32_t el = AddText(row.spec);
  ASSERT_EQ(RunText(el), 0) << err;
  if (row.spec.justify == 4)
    EXPECT_NE(err.find("Filled text entities are set up as left justified."), std::string::npos);
  else
    EXPECT_EQ(err, "");
  std::vector<Made> got = Records();
  ASSERT_EQ(got.size(), row.want.size()) << row.name;
  for (size_t i = 0; i < got.size(); i++) {
    const Want &w = row.want[i];
    const Made &g = got[i];
    SCOPED_TRACE("record " + std::to_string(i));
    ASSERT_EQ(g.family, w.family);
    EXPECT_EQ(g.layer, "V1");
    EXPECT_EQ(g.colour, txlo_ColourMap[2]);
    if (w.family == TXL_FAM_TEXT) {
      EXPECT_EQ(g.text, w.text);
      EXPECT_NEAR(g.x, w.x, 1e-5);
      EXPECT_NEAR(g.y, w.y, 1e-5);
      if (w.height != 0) {
        EXPECT_NEAR(g.height, w.height, 1e-9);
      }
      if (w.factor != 0) {
        EXPECT_NEAR(g.factor, w.factor, 1e-9);
      }
      EXPECT_EQ(g.style, "STANDARD");
      EXPECT_NEAR(g.rotation, row.spec.rotation * 180.0 / std::numbers::pi, 1e-9);
      EXPECT_NEAR(g.oblique, row.spec.slant * 180.0 / std::numbers::pi, 1e-9);
    } else if (w.family == TXL_FAM_LINE) {
      EXPECT_NEAR(g.x, w.x, 1e-5);
      EXPECT_NEAR(g.y, w.y, 1e-5);
      EXPECT_NEAR(g.x2, w.x2, 1e-5);
      EXPECT_NEAR(g.y2, w.y2, 1e-5);
    } else {
      ASSERT_EQ(g.corners.size(), w.corners.size());
      for (size_t k = 0; k < g.corners.size(); k++) {
        EXPECT_NEAR(g.corners[k].first, w.corners[k].first, 1e-5) << k;
        EXPECT_NEAR(g.corners[k].second, w.corners[k].second, 1e-5) << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Elements, TextLayout, ::testing::ValuesIn(Rows()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
