/*
** txli_textcode_test.cpp -- drawing text to Kavro text bytes and
** tolerance frames to pair streams, as tables of source -> bytes.
*/
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/txli_int.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

namespace {

struct Conv {
  std::string source;
  int32_t caller;
  int retain;
  std::string bytes;
  int32_t kind;
};

std::string Convert(const std::string &source, int32_t caller, int32_t *kind, int32_t *length)
{
  std::vector<char> dest(TXLI_TEXT_BUF, 'X');
  MSG_ID st = 1;
  txli_ConvertTextString(source.c_str(), dest.data(), kind, length, &st, caller);
  EXPECT_EQ(st, 0);
  EXPECT_GE(*length, 0);
  EXPECT_LT(*length, TXLI_TEXT_BUF);
  EXPECT_EQ(dest[*length], '\0');
  return std::string(dest.data(), (size_t)*length);
}

} // namespace

TEST(TxliTextCode, ConvertsCodesAndEscapes)
{
  const int T = TXL_FAM_TEXT, M = TXL_FAM_MTEXT, A = TXL_FAM_ATTRIB;
  const std::vector<Conv> cases = {
      {"%%uAB%%u", T, 0, "\x04" "AB" "\x05", 1},
      {"%%oAB", T, 0, "\x06" "AB" "\x07", 1},
      {"%%UA%%OB", A, 0, "\x04" "A" "\x06" "B" "\x05\x07", 1},
      {"30%%d", T, 0, "30!", 1},
      {"1%%p2", T, 0, "1\xF1" "2", 1},
      {"%%c25", T, 0, "\xED" "25", 1},
      {"%%%", T, 0, "%", 1},
      {"%%127%%128%%129", T, 0, "!\xF1\xED", 1},
      {"5%", T, 0, "5%", 1},
      {"A%%qB", T, 0, "AB", 1},
      {"A%%qB", T, 1, "A%%qB", 1},
      {"%%65x", T, 0, "Ax", 1},
      {"%%7x", T, 0, "x", 1},
      {"%%2551", T, 0, "\xFF" "1", 1},
      {"%%65x", T, 1, "%%65x", 1},
      {"ab%%", T, 0, "ab%%", 1},
      {"a!b", T, 0, "a\\!b", 1},
      {"[$|>{}]", T, 0, "\\[\\$\\|\\>\\{\\}\\]", 1},
      {"90\xB0", T, 0, "90!", 1},
      {"\\A1;AB", M, 0, "AB", 1},
      {"%%d\\P2", M, 0, "%%d\\\\P2", 1},
      {"{\\Fgdt;", T, 0, "\\{\\\\Fgdt;", 1},
      {"", T, 0, "", 1},
      /* A text's own backslash is filed escaped, so it stays a backslash;
      ** "\A1;" alone is dropped. */
      {"C:\\TEMP\\A", T, 0, "C:\\\\TEMP\\\\A", 1},
      {"50\\% done", T, 0, "50\\\\% done", 1},
      {"\\A1;x\\", A, 0, "x\\\\", 1},
      /* A numeric code's character is filed as the typed one is. */
      {"A%%033B%%123C%%036D", T, 0, "A\\!B\\{C\\$D", 1},
      {"%%092%%176%%065", T, 0, "\\\\!A", 1},
      /* "\U+XXXX": the character where the code page (ANSI_1252 here)
      ** has it, a typed one at that; else kept as written. */
      {"\\U+0414\\U+0430", T, 0, "\\\\U+0414\\\\U+0430", 1},
      {"\\U+00e9\\U+0021\\U+00B0\\u+20AC", A, 0, "\xE9\\!!\x80", 1},
      {"\\U+00E\\U+", T, 0, "\\\\U+00E\\\\U+", 1},
      {"\x02%" "A\x02%" "BC", T, 0, "A\nC", 2},
      {"\x02%" "x\x02%" " y\x02%" ":\x02%" "-\x02%" "A", T, 0,
       std::string("x") + '\0' + "y\x1a\r\n", 2},
      {"\x02%" "a\x02%" "Qb", T, 0, "a\x02%Qb", 2},
      {"\x02%" "a\x02%", T, 0, std::string("a") + '\0', 2},
  };
  int32_t saved = txl_Options.retaindxfcharcodes;
  for (const Conv &c : cases) {
    SCOPED_TRACE(c.source);
    txl_Options.retaindxfcharcodes = c.retain;
    int32_t kind = 0, length = -1;
    EXPECT_EQ(Convert(c.source, c.caller, &kind, &length), c.bytes);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(length, (int32_t)c.bytes.size());
  }
  txl_Options.retaindxfcharcodes = saved;
}

/* "\U+XXXX" is looked up in the drawing's code page. */
TEST(TxliTextCode, UnicodeEscapesTakeTheDrawingsCodePage)
{
  const struct {
    const char *page, *source, *bytes;
  } rows[] = {
      {"ANSI_1251", "\\U+0414\\U+0430", "\xC4\xE0"},
      {"ANSI_1252", "\\U+0414", "\\\\U+0414"},
      {"GB2312", "\\U+4E2D", "\xD6\xD0"},
      {"NO_SUCH_PAGE", "\\U+0041", "\\\\U+0041"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.page);
    txli_D.codepage = r.page;
    int32_t kind = 0, length = 0;
    EXPECT_EQ(Convert(r.source, TXL_FAM_TEXT, &kind, &length), r.bytes);
  }
  txli_D.codepage = "ANSI_1252";
}

/* The text of an MTEXT: formatting it cannot carry is dropped, the words
** are kept; underline and overline become the codes, closed at each
** paragraph's end; escaped characters stand for themselves. */
TEST(TxliTextCode, MtextCodesGiveTheirWords)
{
  struct Row {
    std::string source;
    std::vector<std::string> paragraphs;
  };
  const std::vector<Row> rows = {
      {"{\\fArial|b1;BOLD} \\LUNDER\\l \\C1;RED \\H2x;BIG\\PSECOND LINE\\P%%c10",
       {"BOLD \x04UNDER\x05 RED BIG", "SECOND LINE", "\xED" "10"}},
      {"\\pxqc;\\A1;\\W0.8;\\Q15;\\T1.1;\\c255;\\FTxt;\\KW\\k", {"W"}},
      {"a\\\\b\\{c\\}", {"a\\\\b\\{c\\}"}},
      {"\\S1/2;x\\S1#2;y\\S+0.1^-0.2;z\\S1\\/2/3;", {"1/2x1/2y+0.1 -0.2z1/2/3"}},
      {"A\\~B", {std::string("A\0B", 3)}},
      {"{\\LA}B\\Lab\\Pcd\\l \\L\\l", {"\x04" "A\x05" "B\x04" "ab\x05", "\x04" "cd\x05" " "}},
      {"\\Oa\\o%%ub%%u%%d!$", {"\x06" "a\x07\x04" "b\x05!\\!\\$"}},
      {"A\\P", {"A"}},
      {"\\P\\PB", {"", "", "B"}},
      {"\\H2x;", {""}},
      {"\\U+0414\\z\\", {"\\\\U+0414\\\\z\\\\"}},
      {"\\H2x BIG", {"2x BIG"}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.source);
    std::vector<std::string> got;
    txli__ConvertMtext(r.source.c_str(), &got);
    EXPECT_EQ(got, r.paragraphs);
  }
}

/* Values of any length convert into the buffer: a megabyte of escapes
** and of codes stops at the buffer with its codes closed. */
TEST(TxliTextCode, LongValuesStayInTheBuffer)
{
  const std::vector<std::string> sources = {
      std::string(1 << 20, '!'), std::string(1 << 20, 'a'),
      "%%u" + std::string(1 << 20, '['), "%%o%%u" + std::string(5000, 'x'),
      std::string(1 << 20, '%')};
  for (const std::string &s : sources) {
    int32_t kind = 0, length = 0;
    std::string out = Convert(s, TXL_FAM_TEXT, &kind, &length);
    EXPECT_GT(length, 1000);
    if (s.rfind("%%u", 0) == 0) {
      EXPECT_EQ(out.back(), '\x05');
    }
  }
}

namespace {

std::vector<int> Stream(const std::string &text, int32_t *complex)
{
  txl_ToleranceRec rec{};
  std::string copy = text;
  rec.text = copy.data();
  uint8_t dest[TXLI_TOL_BUF];
  int32_t length = -1;
  MSG_ID st = 1;
  txli_ToleranceToTextStream(&rec, dest, &length, complex, &st);
  EXPECT_EQ(st, 0);
  EXPECT_GE(length, 0);
  EXPECT_LE(length, TXLI_TOL_BUF);
  return std::vector<int>(dest, dest + length);
}

} // namespace

TEST(TxliTextCode, ToleranceFrames)
{
  struct Case {
    std::string text;
    std::vector<int> pairs;
    int32_t complex;
  };
  const std::vector<Case> cases = {
      {"{\\Fgdt;j}%%v0.1", {0, 24, 2, 11, 0, 30, 0, 0x30, 0, 0x2E, 0, 0x31, 0, 31, 0, 0}, 0},
      {"{\\Fgdt;J}%%v", {0, 24, 2, 11, 0, 31, 0, 0}, 0},
      {"%%v%%vA", {0, 24, 0, 'A', 0, 31, 0, 0}, 0},
      {"A^JB", {0, 24, 0, 'A', 0, 31, 0, 36, 0, 24, 0, 'B', 0, 31, 0, 0}, 0},
      {"{\\Fgdt;1}", {0, 24, 0, '{', 0, '\\', 0, 'F', 0, 'g', 0, 'd', 0, 't', 0, ';', 0, '1',
                      0, '}', 0, 31, 0, 0}, 0},
      {"{\\Fgdt;", {0, 24, 0, '{', 0, '\\', 0, 'F', 0, 'g', 0, 'd', 0, 't', 0, ';', 0, 31, 0, 0},
       0},
      {"A\\PB", {}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    int32_t complex = -1;
    std::vector<int> got = Stream(c.text, &complex);
    EXPECT_EQ(complex, c.complex);
    if (!c.complex) {
      EXPECT_EQ(got, c.pairs);
    }
  }
}

/* A frame that would overrun the stream is complex, never cut or
** overrun: 10,000 cells, and "^J" triples up to the last bytes. */
TEST(TxliTextCode, LargeFramesAreComplex)
{
  std::string cells;
  for (int i = 0; i < 10000; i++) cells += "1%%v";
  for (const std::string &text : {cells, std::string(1000, 'x'), [] {
         std::string s;
         for (int i = 0; i < 200; i++) s += "^J";
         return s;
       }()}) {
    int32_t complex = 0;
    Stream(text, &complex);
    EXPECT_EQ(complex, 1);
  }
  /* The largest frame that fits ends with its closing pairs. */
  int32_t complex = 1;
  std::vector<int> got = Stream(std::string(252, 'x'), &complex);
  EXPECT_EQ(complex, 0);
  EXPECT_EQ(got.size(), 510u);
}
