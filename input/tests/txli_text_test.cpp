/*
** txli_text_test.cpp -- small DXF drawings read and translated into a
** scratch store, and the elements filed for their TEXT, MTEXT, SHAPE,
** UCS, LEADER and TOLERANCE entities compared word by word; ATTRIBs after
** a ditto made by the test's insert handler.
*/
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dxf/dxr.h"
#include "txli_fixture.h"

namespace {

/* One filed element: item type, shown flag and its words from word 1. */
struct Filed {
  int32_t itype = 0, shown = 0;
  std::vector<int32_t> w;
  /* 0-based word i as a real / an integer. */
  float R(size_t i) const
  {
    float f = 0;
    if (i < w.size()) memcpy(&f, &w[i], 4);
    return f;
  }
  int32_t I(size_t i) const { return i < w.size() ? w[i] : 0; }
  std::string Bytes(size_t i, size_t n) const
  {
    std::string s;
    for (size_t k = 0; k < n; k++) {
      size_t word = i + k / 4;
      int32_t v = word < w.size() ? w[word] : 0;
      s += (char)((uint32_t)v >> (8 * (k % 4)) & 0xFF);
    }
    return s;
  }
};

/* The words of a model-file ELEMENT line after its ":". */
std::vector<int32_t> ParseWords(const std::string &text)
{
  std::vector<int32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      i++;
      continue;
    }
    if (text[i] == '"') {
      size_t end = text.find('"', i + 1);
      std::string s = text.substr(i + 1, end - i - 1);
      for (size_t k = 0; k < s.size(); k += 4) {
        char b[4] = {0, 0, 0, 0};
        memcpy(b, s.data() + k, std::min<size_t>(4, s.size() - k));
        int32_t v;
        memcpy(&v, b, 4);
        out.push_back(v);
      }
      i = end + 1;
      continue;
    }
    size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    std::string tok = text.substr(i, end - i);
    if (tok.find_first_of(".eE") != std::string::npos && tok.find_first_of("nN") == std::string::npos) {
      float f = strtof(tok.c_str(), nullptr);
      int32_t v;
      memcpy(&v, &f, 4);
      out.push_back(v);
    } else {
      out.push_back((int32_t)strtoll(tok.c_str(), nullptr, 10));
    }
    i = end;
  }
  return out;
}

std::string Group(int code, const std::string &value)
{
  return std::to_string(code) + "\n" + value + "\n";
}

} // namespace

class TxliText : public Txli {
protected:
  void SetUp() override
  {
    Txli::SetUp();
    dxf_RegisterReaderSet(0);
    txl_SetDrawingFileOps(txl_LoadDrawingFile, nullptr);
    txl_Options.textscale = 1.0;
    txl_Options.retaindxfcharcodes = 0;
  }
  void TearDown() override
  {
    unsetenv("ZELVAR_DXF_DIR");
    txl_SetDrawingFileOps(nullptr, nullptr);
    Txli::TearDown();
  }
  /* Reads tables and entities (DXF groups) as one drawing into model
  ** DRAWING; the messages printed. */
  std::string Translate(const std::string &entities, const std::string &tables = "",
                        const std::string &header = "")
  {
    std::string dxf = Group(0, "SECTION") + Group(2, "HEADER") + Group(9, "$ACADVER") +
                      Group(1, "AC1009") + header + Group(0, "ENDSEC");
    if (!tables.empty()) dxf += Group(0, "SECTION") + Group(2, "TABLES") + tables + Group(0, "ENDSEC");
    dxf += Group(0, "SECTION") + Group(2, "ENTITIES") + entities + Group(0, "ENDSEC") +
           Group(0, "EOF");
    std::ofstream(root / "in.dxf") << dxf;
    return TranslateFile();
  }
  /* Translates the file in.dxf of the scratch folder. */
  std::string TranslateFile() { return TranslateScratchFile(); }
  std::vector<Filed> Filed_(const std::string &name = "DRAWING")
  {
    std::vector<Filed> out;
    std::ifstream in(ModelPath(name));
    std::string l;
    while (std::getline(in, l)) {
      if (l.rfind("ELEMENT ", 0) != 0) continue;
      std::istringstream s(l.substr(8));
      Filed f;
      int ptr, sub;
      s >> ptr >> f.itype >> sub >> f.shown;
      f.w = ParseWords(l.substr(l.find(':') + 1));
      out.push_back(f);
    }
    return out;
  }
};

namespace {

std::string Text(const std::string &value, double x, double y, double h, int hj = 0, int vj = 0,
                 double ax = 0, double ay = 0, const std::string &extra = "")
{
  std::string t = Group(0, "TEXT") + Group(8, "0") + Group(10, std::to_string(x)) +
                  Group(20, std::to_string(y)) + Group(30, "0.0") + Group(40, std::to_string(h)) +
                  Group(1, value) + extra;
  if (hj) t += Group(72, std::to_string(hj));
  if (vj) t += Group(73, std::to_string(vj));
  if (hj || vj)
    t += Group(11, std::to_string(ax)) + Group(21, std::to_string(ay)) + Group(31, "0.0");
  return t;
}

/* The text parameters' index of a single-line text element. */
size_t Params(const Filed &f) { return (size_t)f.I(5) - 1; }

} // namespace

/* Every alignment row: reference point and codes from P10 (1, 2) or
** P11 (5, 6), height 2 and width factor 1 (g = 0.334). */
TEST_F(TxliText, TextAlignments)
{
  struct Row {
    int hj, vj;
    double x, y;
    int32_t codes[3];
  } rows[] = {
      {0, 0, 0.666, 3.0, {0, 3, 0}},    {1, 0, 5.0, 7.0, {2, 3, 1}},
      {2, 0, 5.334, 7.0, {4, 3, 2}},    {3, 0, 0.666, 3.0, {0, 3, 0}},
      {4, 0, 5.0, 6.0, {2, 3, 1}},      {5, 0, 0.666, 3.0, {0, 3, 0}},
      {0, 1, 4.666, 7.6666, {0, 3, 0}}, {1, 1, 5.0, 7.6666, {2, 3, 1}},
      {2, 1, 5.334, 7.6666, {4, 3, 2}}, {0, 2, 4.666, 6.0, {0, 3, 0}},
      {1, 2, 5.0, 6.0, {2, 3, 1}},      {2, 2, 5.334, 6.0, {4, 3, 2}},
      {0, 3, 4.666, 5.0, {0, 3, 0}},    {1, 3, 5.0, 5.0, {2, 3, 1}},
      {2, 3, 5.334, 5.0, {4, 3, 2}},    {4, 1, 0.666, 3.0, {0, 3, 0}},
  };
  std::string ents;
  for (const Row &r : rows) ents += Text("HELLO", 1, 2, 2, r.hj, r.vj, 5, 6);
  std::string out = Translate(ents);
  std::vector<Filed> f = Filed_();
  ASSERT_EQ(f.size(), std::size(rows)) << out;
  for (size_t i = 0; i < f.size(); i++) {
    SCOPED_TRACE(i);
    const Filed &e = f[i];
    EXPECT_EQ(e.itype, 1400);
    EXPECT_EQ(e.I(0), 7);
    EXPECT_EQ(e.I(4), 10);
    EXPECT_NEAR(e.R(9), rows[i].x, 1e-4);
    EXPECT_NEAR(e.R(10), rows[i].y, 1e-4);
    EXPECT_EQ(e.I(11), 1);
    EXPECT_EQ(e.I(12), 5);
    EXPECT_EQ(e.Bytes(13, 5), "HELLO");
    size_t p = Params(e);
    EXPECT_EQ(p, 16u);
    EXPECT_FLOAT_EQ(e.R(p), 2.0f);
    EXPECT_NEAR(e.R(p + 1), 1.332, 1e-6);
    EXPECT_FLOAT_EQ(e.R(p + 2), 2.0f);
    EXPECT_NEAR(e.R(p + 3), 2.4, 1e-6);
    EXPECT_EQ(e.I(p + 7), 5);
    for (int k = 0; k < 3; k++) EXPECT_EQ(e.I(p + 8 + k), rows[i].codes[k]);
    for (int k = 0; k < 3; k++) EXPECT_EQ(e.I(p + 11 + k), 1);
  }
}

/* Rotation, slant, codes in the string, an empty text, a text cut to 256
** bytes. */
TEST_F(TxliText, TextAngleCodesAndRejections)
{
  std::string ents = Text("A%%uB%%u 30%%d", 0, 0, 1, 0, 0, 0, 0, Group(50, "270") + Group(51, "300")) +
                     Text("", 0, 0, 1) + Text(std::string(300, 'x'), 0, 0, 1);
  std::string out = Translate(ents);
  std::vector<Filed> f = Filed_();
  ASSERT_EQ(f.size(), 2u) << out;
  size_t p = Params(f[0]);
  EXPECT_NEAR(f[0].R(p + 4), -M_PI / 2, 1e-6);
  EXPECT_NEAR(f[0].R(p + 5), -M_PI / 3, 1e-6);
  EXPECT_EQ(f[0].I(12), 8);
  EXPECT_EQ(f[0].Bytes(13, 8), "A\x04" "B\x05 30!");
  EXPECT_EQ(f[1].I(12), 256);
  EXPECT_NE(out.find("Text entity not translated -- the string is zero length."),
            std::string::npos);
  EXPECT_NE(out.find("Text string is being truncated to 256 characters."), std::string::npos);
}

/* A text cut to 256 bytes is filed cut: the warning names the drawing
** file and the TEXT's handle, else its DXF line. */
TEST_F(TxliText, CutTextNamesFileAndPlace)
{
  const std::string file = (root / "in.dxf").string();
  const struct {
    std::string handle, place;
  } cases[] = {{Group(5, "4C"), "4C"}, {"", "none (the TEXT at line "}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.place);
    std::string out = Translate(Text(std::string(300, 'x'), 0, 0, 1, 0, 0, 0, 0, c.handle));
    std::vector<Filed> f = Filed_();
    ASSERT_EQ(f.size(), 1u) << out;
    EXPECT_EQ(f[0].I(12), 256);
    EXPECT_TRUE(SaidWhateverTheBreaks(out, "Text string is being truncated to 256 characters.\n"
                                           "Drawing file - " + file + "\nHandle - " + c.place))
        << out;
  }
}

namespace {

/* A width below 0 leaves group 41 out. */
std::string Mtext(const std::string &value, int attach, double width, double height = 1.0,
                  const std::string &extra = "")
{
  std::string t = Group(0, "MTEXT") + Group(8, "0") + Group(10, "10.0") + Group(20, "20.0") +
                  Group(30, "0.0") + Group(40, std::to_string(height)) +
                  (width < 0 ? "" : Group(41, std::to_string(width))) +
                  Group(71, std::to_string(attach)) + extra;
  /* The value in pieces of 250 as a writer gives them. */
  size_t i = 0;
  for (; value.size() - i > 250; i += 250) t += Group(3, value.substr(i, 250));
  return t + Group(1, value.substr(i));
}

} // namespace

/* "\P" ends a line; the lines stand as the drawing lays them out, 5/3 of
** the height apart (height 1, width 0.666, pitch 1, line spacing 1.666):
** attached at the top left (10, 20), the first line's capitals reach up to
** 20 and start at 10; each element's reference point lies half a gap
** (0.167) before that and, by its codes, half a line gap (0.333) above
** the capitals.  The attachment points give the codes and the point. */
TEST_F(TxliText, MtextLinesAndAttachments)
{
  std::string out = Translate(Mtext("ONE\\PTWO\\PTHREE", 1, 0.0));
  std::vector<Filed> f = Filed_();
  ASSERT_EQ(f.size(), 3u) << out;
  const char *words[] = {"ONE", "TWO", "THREE"};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f[i].itype, 1400);
    EXPECT_EQ(f[i].I(0), 15);
    EXPECT_EQ(f[i].I(4), 25);
    EXPECT_EQ(f[i].I(5), 100);
    EXPECT_NEAR(f[i].R(24), 10.0 - 0.167, 1e-5);
    EXPECT_NEAR(f[i].R(25), 20.0 + 0.333 - 5.0 / 3.0 * i, 1e-5);
    EXPECT_EQ(f[i].I(26), 1);
    EXPECT_EQ(f[i].I(27), (int32_t)strlen(words[i]));
    EXPECT_EQ(f[i].Bytes(28, strlen(words[i])), words[i]);
    EXPECT_FLOAT_EQ(f[i].R(99), 1.0f);
    EXPECT_NEAR(f[i].R(100), 0.666, 1e-6);
    EXPECT_FLOAT_EQ(f[i].R(101), 1.0f);
    EXPECT_NEAR(f[i].R(102), 1.666, 1e-6);
    EXPECT_EQ(f[i].I(112), 1);
  }
  /* Two lines: the attachment point is the top of the first line's
  ** capitals, the middle of the two lines (1 + 5/3 high), or the second
  ** baseline; the reference point of a top line lies half a line gap
  ** above its capitals, of a middle one at its middle, of a bottom one
  ** half a line gap below its baseline. */
  const int32_t codes[9][3] = {{0, 4, 0}, {2, 4, 1}, {4, 4, 2}, {0, 2, 0}, {2, 2, 1},
                               {4, 2, 2}, {0, 0, 0}, {2, 0, 1}, {4, 0, 2}};
  const double first[3] = {20.333, 20.0 + 5.0 / 6.0, 20.0 + 5.0 / 3.0 - 0.333};
  for (int a = 1; a <= 9; a++) {
    SCOPED_TRACE(a);
    Translate(Mtext("X\\PY", a, 0.0));
    std::vector<Filed> g = Filed_();
    ASSERT_EQ(g.size(), 2u);
    for (int i = 0; i < 2; i++) {
      for (int k = 0; k < 3; k++) EXPECT_EQ(g[i].I(107 + k), codes[a - 1][k]);
      EXPECT_NEAR(g[i].R(24), 10.0 - 0.167, 1e-5);
      EXPECT_NEAR(g[i].R(25), first[(a - 1) / 3] - 5.0 / 3.0 * i, 1e-5);
    }
  }
}

/* The line spacing factor (group 44) stretches the pitch: line n stands
** n x 5/3 x height x factor below the first, as the drawing lays it out;
** without the group (or at 0) the factor is 1. */
TEST_F(TxliText, MtextLineSpacingFactor)
{
  const struct {
    double height;
    const char *factor;   /* nullptr: no group 44 */
    double pitch;
  } cases[] = {{1.0, "2.0", 10.0 / 3.0}, {1.0, "1.0", 5.0 / 3.0}, {1.5, "1.5", 3.75},
               {1.5, "0.8", 2.0},        {1.5, nullptr, 2.5},     {1.0, "0.0", 5.0 / 3.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " " + (c.factor ? c.factor : "none"));
    std::string out = Translate(
        Mtext("ONE\\PTWO\\PTHREE", 1, 0.0, c.height, c.factor ? Group(44, c.factor) : ""));
    std::vector<Filed> f = Filed_();
    ASSERT_EQ(f.size(), 3u) << out;
    for (int i = 0; i < 3; i++) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(f[i].R(24), 10.0 - 0.167 * c.height, 1e-5);
      EXPECT_NEAR(f[i].R(25), 20.0 + 0.333 * c.height - c.pitch * i, 1e-5);
    }
  }
}

/* A turned MTEXT: its direction (group 11) says where its lines run, or,
** without one, its rotation (group 50, degrees); the direction wins over
** the rotation.  Each line turns about the attachment point. */
TEST_F(TxliText, MtextTurnsByItsDirectionOrItsRotation)
{
  const struct {
    std::string groups;
    double angle;
  } cases[] = {
      {Group(50, "30.0"), M_PI / 6},
      {Group(11, "0.0") + Group(21, "2.0") + Group(31, "0.0") + Group(50, "30.0"), M_PI / 2},
      {"", 0.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.angle);
    std::string out = Translate(Mtext("A\\PB", 1, 0.0, 1.0, c.groups));
    std::vector<Filed> f = Filed_();
    ASSERT_EQ(f.size(), 2u) << out;
    const double ca = std::cos(c.angle), sa = std::sin(c.angle);
    for (int i = 0; i < 2; i++) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(f[i].R(103), c.angle, 1e-6);
      /* Along -0.167, up 0.333 - i 5/3, turned. */
      const double along = -0.167, up = 0.333 - 5.0 / 3.0 * i;
      EXPECT_NEAR(f[i].R(24), 10.0 + along * ca - up * sa, 1e-5);
      EXPECT_NEAR(f[i].R(25), 20.0 + along * sa + up * ca, 1e-5);
    }
  }
}

/* A reference width of 10 (pitch 1) breaks at the last space before ten
** characters; a word longer than the width stays whole; a 100,000-byte
** value without spaces is broken hard into lines of 255 bytes. */
TEST_F(TxliText, MtextWrapping)
{
  Translate(Mtext("AAAA BBBB CCCC DDDDDDDDDDDDDDD", 1, 10.0));
  std::vector<std::string> lines;
  for (const Filed &e : Filed_()) lines.push_back(e.Bytes(28, (size_t)e.I(27)));
  EXPECT_EQ(lines, (std::vector<std::string>{"AAAA BBBB", "CCCC", "DDDDDDDDDDDDDDD"}));
  lines.clear();
  Translate(Mtext("AB CD EF", 1, 0.5));
  for (const Filed &e : Filed_()) lines.push_back(e.Bytes(28, (size_t)e.I(27)));
  EXPECT_EQ(lines, (std::vector<std::string>{"AB", "CD", "EF"}));
  /* No width (group 41 left out) or a width of 0: no wrapping, lines
  ** break only at "\P". */
  for (double width : {-1.0, 0.0}) {
    SCOPED_TRACE(width);
    lines.clear();
    Translate(Mtext("ONE TWO THREE\\PFOUR FIVE", 1, width));
    for (const Filed &e : Filed_()) lines.push_back(e.Bytes(28, (size_t)e.I(27)));
    EXPECT_EQ(lines, (std::vector<std::string>{"ONE TWO THREE", "FOUR FIVE"}));
  }

  std::string out = Translate(Mtext(std::string(100000, 'M'), 1, 0.0));
  std::vector<Filed> f = Filed_();
  ASSERT_FALSE(f.empty()) << out;
  for (const Filed &e : f) {
    EXPECT_GE(e.I(27), 1);
    EXPECT_LE(e.I(27), 255);
  }
  EXPECT_EQ(f[0].I(27), 255);
}

namespace {

/* The printer's line breaks made blanks, runs of blanks one. */
std::string MessageFlat(const std::string &text)
{
  std::string out;
  for (char c : text) {
    char b = c == '\n' ? ' ' : c;
    if (b == ' ' && !out.empty() && out.back() == ' ') continue;
    out += b;
  }
  return out;
}

size_t MessageCount(const std::string &text, const std::string &what)
{
  size_t n = 0;
  for (size_t at = MessageFlat(text).find(what); at != std::string::npos;
       at = MessageFlat(text).find(what, at + 1))
    n++;
  return n;
}

} // namespace

/* An MTEXT's formatting codes: the words come back as its lines, with the
** underline Kavro text carries; the codes it cannot carry are dropped and
** reported once, with their count.  A code that two chunks of the value
** share is read whole; a "\U+XXXX" takes the drawing's code page; a line
** of more than 255 bytes is cut at its last blank. */
TEST_F(TxliText, MtextCodesKeepTheWords)
{
  std::string out = Translate(
      Mtext("{\\fArial|b1;BOLD} \\LUNDER\\l \\C1;RED \\H2x;BIG\\PSECOND LINE\\P%%c10", 1, 0.0) +
      Mtext(std::string(246, 'A') + " C\\H2x;B\\U+0414", 1, 0.0));
  std::vector<std::string> lines;
  for (const Filed &e : Filed_()) lines.push_back(e.Bytes(28, (size_t)e.I(27)));
  EXPECT_EQ(lines, (std::vector<std::string>{"BOLD \x04UNDER\x05 RED BIG", "SECOND LINE",
                                             "\xED" "10", std::string(246, 'A'), "CB\\\\U+0414"}));
  EXPECT_EQ(MessageCount(out, "MTEXT formatting codes a Kavro text cannot carry"), 1) << out;
  EXPECT_NE(MessageFlat(out).find(" 4 MTEXT formatting codes a Kavro text cannot carry (font, height, "
                           "width, colour, obliquing, tracking, alignment, stacking, "
                           "strike-through, paragraph layout) were dropped; their words are kept."),
            std::string::npos)
      << out;

  /* A drawing in code page 1251: the character itself; an underline cut
  ** with its line closes there and opens again on the next. */
  out = Translate(Mtext("\\U+0414\\LAAAA BBBB\\l", 1, 5.0), "",
                  Group(9, "$DWGCODEPAGE") + Group(3, "ANSI_1251"));
  lines.clear();
  for (const Filed &e : Filed_()) lines.push_back(e.Bytes(28, (size_t)e.I(27)));
  EXPECT_EQ(lines, (std::vector<std::string>{"\xC4\x04" "AAAA\x05", "\x04" "BBBB\x05"})) << out;
  EXPECT_EQ(out.find("MTEXT formatting codes"), std::string::npos) << out;
}

/* A SHAPE is described with its values and adds nothing; with extrusion
** (0, 0, -1) its x is flipped. */
TEST_F(TxliText, ShapeIsDescribed)
{
  std::string shape = Group(0, "SHAPE") + Group(8, "0") + Group(10, "4.0") + Group(20, "2.0") +
                      Group(30, "0.0") + Group(40, "3.0") + Group(2, "BOX") +
                      Group(210, "0.0") + Group(220, "0.0") + Group(230, "-1.0");
  std::string out = Translate(shape);
  EXPECT_TRUE(Filed_().empty());
  EXPECT_NE(out.find("Shape entity not translated -- this entity is not supported."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("name = BOX"), std::string::npos) << out;
  EXPECT_NE(out.find("location = -4.000000, 2.000000, 0.000000"), std::string::npos) << out;
  EXPECT_NE(out.find("size = 3.000000"), std::string::npos) << out;
}

namespace {

std::string Ucs(const std::string &name, double xx, double xy, double xz)
{
  return Group(0, "UCS") + Group(2, name) + Group(70, "0") + Group(10, "1.0") + Group(20, "2.0") +
         Group(30, "0.0") + Group(11, std::to_string(xx)) + Group(21, std::to_string(xy)) +
         Group(31, std::to_string(xz)) + Group(12, "0.0") + Group(22, "1.0") + Group(32, "0.0");
}

} // namespace

/* Axis systems: origin, the exact angle of the X axis, scale 1; a UCS not
** in the plane is refused with its name. */
TEST_F(TxliText, UcsBecomesAxisSystems)
{
  std::string tables = Group(0, "TABLE") + Group(2, "UCS") + Group(70, "4") +
                       Ucs("EAST", 1, 0, 0) + Ucs("NORTH", 0, 1, 0) + Ucs("WEST", -1, 0, 0) +
                       Ucs("TILTED", 0.7071, 0, 0.7071) + Group(0, "ENDTAB");
  std::string out = Translate(Text("T", 0, 0, 1), tables);
  std::vector<Filed> f = Filed_();
  std::vector<Filed> axes;
  for (const Filed &e : f)
    if (e.itype == 950) axes.push_back(e);
  ASSERT_EQ(axes.size(), 3u) << out;
  const double angles[] = {0.0, M_PI / 2, M_PI};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(axes[i].I(0), 6);
    EXPECT_EQ(axes[i].I(1), 10);
    EXPECT_FLOAT_EQ(axes[i].R(9), 1.0f);
    EXPECT_FLOAT_EQ(axes[i].R(10), 2.0f);
    EXPECT_FLOAT_EQ(axes[i].R(11), (float)angles[i]);
    EXPECT_FLOAT_EQ(axes[i].R(12), 1.0f);
  }
  EXPECT_NE(out.find("UCS Table entity not translated -- the direction of the X and Y axis are "
                     "not 2D."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("UCS name - TILTED"), std::string::npos);
}

/* A UCS name defined twice: the reader says the first is kept, and only
** the first is filed (its angle); a name in other letter case is a UCS of
** its own.  Before, both of one name were filed. */
TEST_F(TxliText, AUcsDefinedTwiceIsFiledOnce)
{
  std::string tables = Group(0, "TABLE") + Group(2, "UCS") + Group(70, "3") + Ucs("EAST", 1, 0, 0) +
                       Ucs("EAST", 0, 1, 0) + Ucs("east", -1, 0, 0) + Group(0, "ENDTAB");
  std::string out = Translate(Text("T", 0, 0, 1), tables);
  std::vector<float> angles;
  for (const Filed &e : Filed_())
    if (e.itype == 950) angles.push_back(e.R(11));
  EXPECT_EQ(angles, (std::vector<float>{0.0f, (float)M_PI})) << out;
  EXPECT_NE(out.find("defines the UCS 'EAST' again"), std::string::npos) << out;
}

namespace {

std::string Leader(const std::vector<std::pair<double, double>> &v)
{
  std::string t = Group(0, "LEADER") + Group(100, "AcDbEntity") + Group(8, "0") +
                  Group(100, "AcDbLeader") + Group(3, "STANDARD") + Group(76, std::to_string(v.size()));
  for (auto &p : v)
    t += Group(10, std::to_string(p.first)) + Group(20, std::to_string(p.second)) + Group(30, "0.0");
  return t;
}

} // namespace

/* A leader of three vertices: an arrow along its first segment and a
** multiline through all three; of two: the arrow only; of one: reported. */
TEST_F(TxliText, Leaders)
{
  std::string out = Translate(Leader({{0, 0}, {3, 4}, {6, 4}}) + Leader({{1, 1}, {2, 2}}) +
                              Leader({{5, 5}}));
  std::vector<Filed> f = Filed_();
  ASSERT_EQ(f.size(), 3u) << out;
  EXPECT_EQ(f[0].itype, 1500);
  EXPECT_EQ(f[0].I(0), 15);
  EXPECT_EQ(f[0].I(1), 25);
  EXPECT_EQ(std::vector<float>({f[0].R(24), f[0].R(25), f[0].R(26), f[0].R(27)}),
            std::vector<float>({0, 0, 3, 4}));
  EXPECT_EQ(f[1].itype, 210);
  EXPECT_EQ(f[1].I(13), 3);
  EXPECT_EQ(std::vector<float>({f[1].R(15), f[1].R(16), f[1].R(17), f[1].R(18), f[1].R(19),
                                f[1].R(20)}),
            std::vector<float>({0, 0, 3, 4, 6, 4}));
  EXPECT_EQ(f[2].itype, 1500);
  EXPECT_EQ(std::vector<float>({f[2].R(24), f[2].R(25), f[2].R(26), f[2].R(27)}),
            std::vector<float>({1, 1, 2, 2}));
  EXPECT_NE(out.find("Leader entity not translated -- it has fewer than two vertices."),
            std::string::npos)
      << out;
  /* The drawing's summary counts it and names where the first stands. */
  EXPECT_NE(MessageFlat(out).find("1 Leader entities of the drawing file " + (root / "in.dxf").string() +
                                  " were not translated -- they have fewer than two vertices (the first: line "),
            std::string::npos)
      << out;
}

namespace {

std::string Tolerance(const std::string &text, const std::string &dimstyle, double dx, double dy)
{
  return Group(0, "TOLERANCE") + Group(100, "AcDbEntity") + Group(8, "0") +
         Group(100, "AcDbFcf") + Group(3, dimstyle) + Group(10, "1.0") + Group(20, "2.0") +
         Group(30, "0.0") + Group(1, text) + Group(11, std::to_string(dx)) +
         Group(21, std::to_string(dy)) + Group(31, "0.0");
}

} // namespace

/* A simple frame becomes a text of kind 2 holding the pair stream; a
** complex one is reported; without a DIMSTYLE table the height is the
** header's DIMTXT (0.18 by default). */
TEST_F(TxliText, Tolerances)
{
  std::string out = Translate(Tolerance("{\\Fgdt;j}%%v0.1", "NONE", -1, 0) +
                                  Tolerance("A\\PB", "NONE", 1, 0) +
                                  Tolerance("X", "NONE", 0, 0),
                              "", Group(9, "$DIMTXT") + Group(40, "0.25"));
  std::vector<Filed> f = Filed_();
  ASSERT_EQ(f.size(), 2u) << out;
  const Filed &e = f[0];
  EXPECT_EQ(e.itype, 1400);
  EXPECT_EQ(e.I(26), 2);
  EXPECT_EQ(e.I(27), 16);
  EXPECT_EQ(e.Bytes(28, 16), std::string("\0\x18\x02\x0b\0\x1e\0" "0\0.\0" "1\0\x1f\0\0", 16));
  EXPECT_FLOAT_EQ(e.R(24), 1.0f);
  EXPECT_FLOAT_EQ(e.R(25), 2.0f);
  EXPECT_FLOAT_EQ(e.R(99), 0.25f);
  EXPECT_NEAR(e.R(100), 0.25 * 0.666, 1e-6);
  EXPECT_FLOAT_EQ(e.R(101), 0.25f);
  EXPECT_NEAR(e.R(103), M_PI, 1e-6);
  EXPECT_EQ(e.I(106), 16);
  EXPECT_EQ(e.I(108), 2);
  EXPECT_FLOAT_EQ(f[1].R(103), 0.0f);   /* direction (0, 0, 0) */
  EXPECT_NE(out.find("A DXF tolerance entity could not be translated."), std::string::npos)
      << out;
}

namespace {

/* The insert handler of issue-free tests: a detail, a ditto of it at
** model level, then the insert's ATTRIBs on that ditto. */
void DittoWithAttributes(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  ASSERT_EQ(mda_LockEntity(0, record, &rec), 0);
  const txl_InsertRec *ins = (const txl_InsertRec *)rec;
  int32_t number = 0, out = 0, subpart = 0;
  ASSERT_EQ(ZV_bubdtl(1, *space, &number, &out, 1), 0);
  subpart = 0;
  ASSERT_EQ(ZV_bucds(1, *space, 1, &subpart, &out, 1), 0);
  int32_t ditto = 0;
  ASSERT_EQ(ZV_dit(*space, number, ins->insert[0], ins->insert[1], 0.0, 1.0, 0, 0, &ditto), 0);
  txli_AttributeTally tally = {0, 0};
  for (int32_t i = 0; i < ins->attrib_count && *status == 0; i++) {
    int32_t e = ditto;
    txli_AddAttribute(ins->attribs[i], *space, &e, &tally, status);
    EXPECT_EQ(e, ditto);
  }
  *element = ditto;
  mda_UnlockEntity(0, record);
}

std::string Attrib(const std::string &tag, const std::string &value, int flags, int hj = 0,
                   const std::string &extra = "")
{
  std::string t = Group(0, "ATTRIB") + Group(8, "0") + Group(10, "1.0") + Group(20, "2.0") +
                  Group(30, "0.0") + Group(40, "2.0") + Group(1, value) + Group(2, tag) +
                  Group(70, std::to_string(flags));
  if (hj) t += Group(72, std::to_string(hj)) + Group(11, "5.0") + Group(21, "6.0") + Group(31, "0.0");
  return t + extra;
}

} // namespace

/* A visible and an invisible ATTRIB: each a user attribute on the ditto
** with "TAG_tag_TEXT_value" and a text; the invisible one's text hidden.
** A pair too long for the translator is reported and adds nothing. */
TEST_F(TxliText, AttributesOnADitto)
{
  txli_SetHandler(TXL_RT(TXL_FAM_INSERT, 0), DittoWithAttributes);
  std::string insert = Group(0, "INSERT") + Group(8, "0") + Group(66, "1") + Group(2, "B") +
                       Group(10, "1.0") + Group(20, "2.0") + Group(30, "0.0") +
                       Attrib("PART", "P-100", 0) + Attrib("NOTE", "%%uHIDDEN", 1, 1) +
                       Attrib(std::string(600, 'T'), std::string(420, 'V'), 0) + Group(0, "SEQEND");
  std::string out = Translate(insert);
  std::vector<Filed> f = Filed_();
  ASSERT_EQ(f.size(), 5u) << out;
  EXPECT_EQ(f[0].itype, 1050);
  EXPECT_EQ(f[1].itype, 1100);
  std::string pair = "TAG_PART_TEXT_P-100";
  EXPECT_EQ(f[1].I(13), (int32_t)pair.size());
  EXPECT_EQ(f[1].Bytes(14, pair.size()), pair);
  size_t owners = (size_t)f[1].I(8) - 1;
  EXPECT_EQ(f[1].I(owners), 1);
  /* The store has made both attributes attributes of the ditto. */
  std::ifstream in(ModelPath("DRAWING"));
  std::string l;
  int attributes = 0;
  while (std::getline(in, l)) attributes += l.rfind("ATTRIBUTE ", 0) == 0;
  EXPECT_EQ(attributes, 2);
  EXPECT_EQ(f[2].itype, 1400);
  EXPECT_EQ(f[2].shown, 1);
  EXPECT_EQ(f[2].Bytes(13, 5), "P-100");
  EXPECT_EQ(f[3].itype, 1100);
  EXPECT_EQ(f[3].I(9), f[1].I(9) + 1);
  EXPECT_EQ(f[3].Bytes(14, 21), "TAG_NOTE_TEXT_%%uHIDD");
  EXPECT_EQ(f[4].itype, 1400);
  EXPECT_EQ(f[4].shown, 0);
  EXPECT_EQ(f[4].Bytes(13, 8), "\x04HIDDEN\x05");
  EXPECT_NEAR(f[4].R(9), 5.0, 1e-5);   /* centered: group 11 */
  EXPECT_NE(out.find("Text string is to long for the translator to handle."), std::string::npos)
      << out;
  EXPECT_NE(MessageFlat(out).find("1 Attrib entities of the drawing file " + (root / "in.dxf").string() +
                                  " were not translated -- their tags and values together are longer than"
                                  " an element holds (the first: line "),
            std::string::npos)
      << out;
}

/* A TEXT or an ATTRIB written backward (generation flags 2) or upside down
** (4) is filed at its place with its string, as its twin of flags 0 is
** (an ATTRIB's user attribute and its text); the warning names the kind,
** the drawing file and the handle (else the line), and the drawing's
** summary counts what was lost, the twin not.  One written both ways (6)
** is turned half a turn about its point, not mirrored: filed as its twin
** turned 180 degrees is, and not told.  The other bits (1) say nothing of
** how it draws: filed as its twin, not told. */
TEST_F(TxliText, MirroredTextsAreFiledAndTold)
{
  txli_SetHandler(TXL_RT(TXL_FAM_INSERT, 0), DittoWithAttributes);
  const std::string file = (root / "in.dxf").string();
  const struct {
    const char *name, *dxf, *flags;
    std::string handle, place;
  } cases[] = {{"Text", "TEXT", "2", Group(5, "4B"), "4B"},
               {"Text", "TEXT", "4", Group(5, "4B"), "4B"},
               {"Text", "TEXT", "6", Group(5, "4B"), "4B"},
               {"Text", "TEXT", "1", Group(5, "4B"), "4B"},
               {"Text", "TEXT", "2", "", "none (the TEXT at line "},
               {"Attrib", "ATTRIB", "2", Group(5, "4D"), "4D"},
               {"Attrib", "ATTRIB", "4", Group(5, "4D"), "4D"},
               {"Attrib", "ATTRIB", "6", Group(5, "4D"), "4D"},
               {"Attrib", "ATTRIB", "1", Group(5, "4D"), "4D"},
               {"Attrib", "ATTRIB", "2", "", "none (the ATTRIB at line "}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.dxf) + " " + c.flags + " " + c.place);
    const bool text = std::string(c.dxf) == "TEXT";
    const bool half_turn = std::string(c.flags) == "6", told = atoi(c.flags) == 2 || atoi(c.flags) == 4;
    const std::string mirror = c.handle + Group(71, c.flags);
    /* The twin: the same text of flags 0, turned half a turn for flags 6. */
    const std::string twin_turn = Group(50, half_turn ? (text ? "210" : "180") : (text ? "30" : "0"));
    std::string out = Translate(
        text ? Text("MIRROR", 3, 4, 1.5, 0, 0, 0, 0, twin_turn) +
                   Text("MIRROR", 3, 4, 1.5, 0, 0, 0, 0, Group(50, "30") + mirror)
             : Group(0, "INSERT") + Group(8, "0") + Group(66, "1") + Group(2, "B") +
                   Group(10, "1.0") + Group(20, "2.0") + Group(30, "0.0") +
                   Attrib("PART", "MIRROR", 0, 1, twin_turn) + Attrib("PART", "MIRROR", 0, 1, mirror) +
                   Group(0, "SEQEND"));
    /* The twin's text element and the mirrored one's. */
    const size_t twin = text ? 0 : 2, filed = text ? 1 : 4;
    std::vector<Filed> f = Filed_();
    ASSERT_EQ(f.size(), filed + 1) << out;
    if (!text) {
      EXPECT_EQ(f[3].Bytes(14, 20), "TAG_PART_TEXT_MIRROR");
    }
    EXPECT_EQ(f[filed].itype, 1400);
    EXPECT_EQ(f[filed].w, f[twin].w);
    EXPECT_EQ(f[filed].Bytes(13, 6), "MIRROR");
    EXPECT_EQ(SaidWhateverTheBreaks(
                  out, std::string(c.name) + " entity is mirrored about the X and/or Y axis.  Resulting "
                       "geometry will differ from original. \nDrawing file - " + file + "\nHandle - " +
                       c.place),
              told)
        << out;
    EXPECT_EQ(SaidWhateverTheBreaks(out, std::string("1 ") + c.dxf + " entities written "
                                         "backward or upside down came in read forward: "
                                         "their mirroring is lost"),
              told)
        << out;
  }
}

/* An ATTRIB in the form the output direction writes a user attribute in
** (tag "ZUA_" and the element's six digits, value the attribute number's
** six digits, a blank and the text), hidden as it writes it, is that
** attribute coming back: its number and text as they were, and no text
** element.  Any other form is an ATTRIB like the others. */
TEST_F(TxliText, UserAttributesTheOutputWroteComeBackAsTheyWere)
{
  txli_SetHandler(TXL_RT(TXL_FAM_INSERT, 0), DittoWithAttributes);
  struct Case {
    const char *tag, *value;
    int flags;
    int32_t number;       /* 0: the running number */
    const char *text;     /* the user attribute's text */
    bool drawn;           /* a text element follows */
  } cases[] = {
      {"ZUA_000015", "000007 PART-042", 1, 7, "PART-042", false},
      {"ZUA_000003", "000012 A B", 5, 12, "A B", false},
      {"ZUA_000015", "000007 PART-042", 0, 0, "TAG_ZUA_000015_TEXT_000007 PART-042", true},
      {"ZUA_00001", "000007 PART-042", 1, 0, "TAG_ZUA_00001_TEXT_000007 PART-042", true},
      {"ZUA_00001X", "000007 PART-042", 1, 0, "TAG_ZUA_00001X_TEXT_000007 PART-042", true},
      {"ZUA_000015", "000007PART-042", 1, 0, "TAG_ZUA_000015_TEXT_000007PART-042", true},
      {"ZUA_000015", "00007A PART-042", 1, 0, "TAG_ZUA_000015_TEXT_00007A PART-042", true},
      {"PART", "000007 PART-042", 1, 0, "TAG_PART_TEXT_000007 PART-042", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.value);
    std::string insert = Group(0, "INSERT") + Group(8, "0") + Group(66, "1") + Group(2, "B") +
                         Group(10, "1.0") + Group(20, "2.0") + Group(30, "0.0") +
                         Attrib(c.tag, c.value, c.flags) + Group(0, "SEQEND");
    std::string out = Translate(insert);
    std::vector<Filed> f = Filed_();
    ASSERT_EQ(f.size(), c.drawn ? 3u : 2u) << out;
    EXPECT_EQ(f[1].itype, 1100);
    std::string text = c.text;
    EXPECT_EQ(f[1].I(13), (int32_t)text.size());
    EXPECT_EQ(f[1].Bytes(14, text.size()), text);
    if (c.number) {
      EXPECT_EQ(f[1].I(9), c.number);
    } else {
      EXPECT_GE(f[1].I(9), 1);
    }
    if (c.drawn) {
      EXPECT_EQ(f[2].itype, 1400);
    }
  }
}

namespace {

std::string StyleEntry(const char *handle, const char *name, double width)
{
  return Group(0, "STYLE") + Group(5, handle) + Group(2, name) + Group(70, "0") +
         Group(40, "0.0") + Group(41, std::to_string(width)) + Group(50, "0.0") +
         Group(71, "0") + Group(42, "2.5") + Group(3, "txt");
}

std::string DimstyleEntry(const char *handle, const char *name, double height,
                          const char *style)
{
  return Group(0, "DIMSTYLE") + Group(105, handle) + Group(2, name) + Group(70, "0") +
         Group(140, std::to_string(height)) + Group(340, style);
}

} // namespace

/* The tolerance's height is its dimension style's text height (the first
** entry when its name is not in the table) and its width factor that of
** the STYLE entry the dimension style names by handle, not by position. */
TEST_F(TxliText, ToleranceStyles)
{
  std::string tables = Group(0, "TABLE") + Group(2, "STYLE") + Group(70, "2") +
                       StyleEntry("A1", "FIRST", 1.0) + StyleEntry("A2", "WIDE", 2.0) +
                       Group(0, "ENDTAB") + Group(0, "TABLE") + Group(2, "DIMSTYLE") +
                       Group(70, "2") + DimstyleEntry("B1", "ONE", 0.5, "A2") +
                       DimstyleEntry("B2", "TWO", 0.75, "A1") + Group(0, "ENDTAB");
  std::string out = Translate(Tolerance("{\\Fgdt;a}", "TWO", 1, 0) +
                                  Tolerance("{\\Fgdt;a}", "MISSING", 0, -1),
                              tables, "");
  std::vector<Filed> f = Filed_();
  ASSERT_EQ(f.size(), 2u) << out;
  EXPECT_FLOAT_EQ(f[0].R(99), 0.75f);
  EXPECT_FLOAT_EQ(f[0].R(101), 0.75f);        /* width factor 1 */
  EXPECT_FLOAT_EQ(f[1].R(99), 0.5f);
  EXPECT_FLOAT_EQ(f[1].R(101), 1.0f);         /* 0.5 × 2 */
  EXPECT_NEAR(f[1].R(100), 0.666, 1e-6);
  EXPECT_NEAR(f[1].R(103), -M_PI / 2, 1e-6);
}

/* The MTEXT's height is its own (a dimension's text of height 0.25 in a
** style last used at 2.5 is 0.25 high), its style's last height only when
** its own is 0 and the style's fixed one too; its width factor is the
** style's; an unknown style gives its own height. */
TEST_F(TxliText, MtextStyleHeight)
{
  std::string tables = Group(0, "TABLE") + Group(2, "STYLE") + Group(70, "1") +
                       StyleEntry("A1", "WIDE", 2.0) + Group(0, "ENDTAB");
  std::string out = Translate(Mtext("X", 1, 0.0, 0.25, Group(7, "WIDE")) +
                                  Mtext("Y", 1, 0.0, 4.0, Group(7, "NOSUCH")) +
                                  Mtext("Z", 1, 0.0, 0.0, Group(7, "WIDE")),
                              tables);
  std::vector<Filed> f = Filed_();
  ASSERT_EQ(f.size(), 3u) << out;
  EXPECT_FLOAT_EQ(f[0].R(99), 0.25f);
  EXPECT_FLOAT_EQ(f[0].R(101), 0.5f);
  EXPECT_FLOAT_EQ(f[1].R(99), 4.0f);
  EXPECT_FLOAT_EQ(f[1].R(101), 4.0f);
  EXPECT_FLOAT_EQ(f[2].R(99), 2.5f);
  EXPECT_FLOAT_EQ(f[2].R(101), 5.0f);
}

/* Files that python3-ezdxf writes, version 12 and 2000, with TEXT, MTEXT
** (2000) and an INSERT with an ATTRIB, go in. */
TEST_F(TxliText, FilesWrittenByEzdxf)
{
  TXLI_NEED_EZDXF();
  txli_SetHandler(TXL_RT(TXL_FAM_INSERT, 0), DittoWithAttributes);
  std::ofstream(root / "make.py") << R"(import sys, ezdxf
doc = ezdxf.new(sys.argv[1])
msp = doc.modelspace()
msp.add_text("ANGLE 30%%d", dxfattribs={"height": 2.5, "insert": (1, 2)})
if sys.argv[1] != "R12":
    msp.add_mtext("FIRST\\PSECOND", dxfattribs={"char_height": 2.0, "insert": (5, 5)})
blk = doc.blocks.new(name="TAGGED")
blk.add_line((0, 0), (1, 0))
ref = msp.add_blockref("TAGGED", (10, 10))
ref.add_attrib("PART", "P-7 [A]", (10, 12))
doc.saveas(sys.argv[2])
)";
  struct Case {
    const char *version;
    std::vector<int32_t> itypes;
  } cases[] = {
      {"R12", {1400, 1050, 1100, 1400}},
      {"R2000", {1400, 1400, 1400, 1050, 1100, 1400}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.version);
    std::string cmd = "/usr/bin/python3 '" + (root / "make.py").string() + "' " + c.version +
                      " '" + (root / "in.dxf").string() + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string out = TranslateFile();
    std::vector<Filed> f = Filed_();
    std::vector<int32_t> itypes;
    for (const Filed &e : f) itypes.push_back(e.itype);
    EXPECT_EQ(itypes, c.itypes) << out;
    if (f.empty()) continue;
    EXPECT_EQ(f[0].Bytes(13, (size_t)f[0].I(12)), "ANGLE 30!");
    const Filed &value = f.back();
    EXPECT_EQ(value.Bytes(13, (size_t)value.I(12)), "P-7 \\[A\\]");
    if (itypes.size() == 6) {
      EXPECT_EQ(f[1].Bytes(28, (size_t)f[1].I(27)), "FIRST");
      EXPECT_EQ(f[2].Bytes(28, (size_t)f[2].I(27)), "SECOND");
    }
  }
}

/* Untrusted values give warnings and bounded elements: a TEXT of the
** longest line the reader takes, all escapes, texts ending in "%%" and
** "{\Fgdt;", a tolerance of 10,000 cells and one ending in an open
** symbol code. */
TEST_F(TxliText, UntrustedValuesStayBounded)
{
  std::string cells;
  for (int i = 0; i < 10000; i++) cells += "1%%v";
  std::string out = Translate(Text(std::string(60000, '!'), 0, 0, 1) + Text("ab%%", 0, 0, 1) +
                              Text("{\\Fgdt;", 0, 0, 1) + Tolerance(cells, "NONE", 1, 0) +
                              Tolerance("A{\\Fgdt;", "NONE", 1, 0));
  std::vector<Filed> f = Filed_();
  ASSERT_EQ(f.size(), 4u) << out.substr(0, 2000);
  EXPECT_EQ(f[0].I(12), 256);
  EXPECT_EQ(f[0].Bytes(13, 4), "\\!\\!");
  EXPECT_EQ(f[1].Bytes(13, (size_t)f[1].I(12)), "ab%%");
  EXPECT_EQ(f[2].Bytes(13, (size_t)f[2].I(12)), "\\{\\\\Fgdt;");
  EXPECT_EQ(f[3].I(26), 2);
  EXPECT_EQ(f[3].I(27), 22);   /* (0, 24), the eight characters, (0, 31), (0, 0) */
  EXPECT_NE(out.find("A DXF tolerance entity could not be translated."), std::string::npos);
  EXPECT_NE(out.find("Text string is being truncated to 256 characters."), std::string::npos);

  /* A frame of 140 characters fits its stream (286 bytes) but not the
  ** words before the text parameters: complex, never written over them. */
  out = Translate(Tolerance(std::string(140, 'x'), "NONE", 1, 0) +
                  Tolerance(std::string(139, 'x'), "NONE", 1, 0));
  f = Filed_();
  ASSERT_EQ(f.size(), 1u) << out;
  EXPECT_EQ(f[0].I(27), 284);
  EXPECT_FLOAT_EQ(f[0].R(99), 0.18f);
  EXPECT_NE(out.find("A DXF tolerance entity could not be translated."), std::string::npos);
}

/* A value of a text that does not fit a single-precision real is the one
** the message names: a rotation or obliquing angle in the drawing's
** degrees, a coordinate, a height (not the height when something else
** failed). */
TEST_F(TxliText, TheValueThatDoesNotFitIsNamed)
{
  txli_SetHandler(TXL_RT(TXL_FAM_INSERT, 0), DittoWithAttributes);
  const struct {
    std::string entity, value;
  } rows[] = {
      {Text("R", 0, 0, 1, 0, 0, 0, 0, Group(50, "1e300")), "Text entity not translated -- the value 1e+300"},
      {Text("S", 0, 0, 1, 0, 0, 0, 0, Group(51, "-1e300")), "Text entity not translated -- the value -1e+300"},
      {Text("X", 1e39, 0, 1), "Text entity not translated -- the value 1e+39"},
      {Text("H", 0, 0, 1e39), "Text entity not translated -- the value 1e+39"},
      {Group(0, "INSERT") + Group(8, "0") + Group(66, "1") + Group(2, "B") + Group(10, "1.0") +
           Group(20, "2.0") + Group(30, "0.0") + Attrib("T", "V", 0) + Group(50, "1e300") +
           Group(0, "SEQEND"),
       "Attribute Instance entity not translated -- the value 1e+300"},
      {Mtext("M", 1, 0.0, 1.0, Group(10, "2e39")), "Mtext entity not translated -- the value 2e+39"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.value);
    std::string out = MessageFlat(Translate(r.entity));
    EXPECT_NE(out.find(r.value + " does not fit a single-precision real."), std::string::npos)
        << out;
  }
}

/* A textscale so small that a text's height rounds to 0, which would draw
** nothing, is told per text as a height past the largest real is, and
** the text is left out: TEXT, ATTRIB and MTEXT alike. */
TEST_F(TxliText, AHeightThatRoundsToZeroIsToldAsOneThatDoesNotFit)
{
  txli_SetHandler(TXL_RT(TXL_FAM_INSERT, 0), DittoWithAttributes);
  txl_Options.textscale = 1e-300;
  const struct {
    std::string entity, value;
  } rows[] = {
      {Text("H", 0, 0, 1), "Text entity not translated -- the value 1e-300"},
      {Group(0, "INSERT") + Group(8, "0") + Group(66, "1") + Group(2, "B") + Group(10, "1.0") +
           Group(20, "2.0") + Group(30, "0.0") + Attrib("T", "V", 0) + Group(0, "SEQEND"),
       "Attribute Instance entity not translated -- the value 2e-300"},
      {Mtext("M", 1, 0.0, 1.0), "Mtext entity not translated -- the value 1e-300"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.value);
    std::string out = MessageFlat(Translate(r.entity));
    EXPECT_NE(out.find(r.value + " does not fit a single-precision real."), std::string::npos)
        << out;
    for (const Filed &f : Filed_()) EXPECT_NE(f.itype, 1400) << out;
  }
}
