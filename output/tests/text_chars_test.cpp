/*
** The character model of Kavro text: which characters are layout codes,
** the preparation scan (escapes, bars into table groups, empty pairs, 21
** and 255), the removal of characters, and the mapping of a run into TEXT
** values (1-byte, symbol set, round-trip and geometric-tolerance text, and
** the chunk limits).
*/
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text_fixture.h"
#include "translator/txl_options.h"

namespace {

TEST(TextChars, LayoutCodesAreNarrowCharactersOfTheCodeValues)
{
  const uint8_t one[1] = {0};
  for (int v = 0; v < 256; v++) {
    bool code = (v >= 1 && v <= 7) || v == 16 || v == 17 || (v >= 21 && v <= 31) || v == 36 ||
                v == 91 || v == 92 || v == 93 || v == 192 || v == 255;
    EXPECT_EQ(txlo_IsTextControl(v, one, 0, 0), code ? 1 : 0) << v;
  }
  /* In 2-byte form only a character of high byte 0 can be a code. */
  const uint8_t wide[4] = {0, '$', 2, '$'};
  EXPECT_EQ(txlo_IsTextControl('$', wide, 0, 1), 1);
  EXPECT_EQ(txlo_IsTextControl('$', wide, 1, 1), 0);
  EXPECT_EQ(txlo_TextCharAt(wide, 1, 1), '$');
  EXPECT_EQ(txlo_TextCharAt(wide, -1, 1), 0);
  EXPECT_EQ(txlo_IsNarrowChar(wide, 1, 1), 0);
}

struct ScanRow {
  const char *name;
  std::string in;
  std::string out;   /* the text up to the last index after the scan */
};

void PrintTo(const ScanRow &r, std::ostream *os) { *os << r.name; }

class TextScan : public ::testing::TestWithParam<ScanRow> {};

TEST_P(TextScan, OneByteText)
{
  const ScanRow &r = GetParam();
  std::vector<uint8_t> buf(TXLO_TEXT_BUFFER, 0);
  memcpy(buf.data(), r.in.data(), r.in.size());
  int32_t last = (int32_t)r.in.size() - 1;
  txlo_ScanTextEscapes(&last, buf.data(), 0);
  EXPECT_EQ(std::string((const char *)buf.data(), (size_t)(last + 1)), r.out);
  /* What the removals freed at the end became blanks. */
  for (size_t p = (size_t)(last + 1); p < r.in.size(); p++) EXPECT_EQ(buf[p], ' ') << p;
}

TEST_P(TextScan, TwoByteTextOfHighByteZeroScansAlike)
{
  const ScanRow &r = GetParam();
  std::vector<uint8_t> buf(TXLO_TEXT_BUFFER, 0);
  for (size_t i = 0; i < r.in.size(); i++) buf[2 * i + 1] = (uint8_t)r.in[i];
  int32_t last = (int32_t)r.in.size() - 1;
  txlo_ScanTextEscapes(&last, buf.data(), 1);
  std::string low;
  for (int32_t i = 0; i <= last; i++) {
    EXPECT_EQ(buf[2 * i], 0);
    low += (char)buf[2 * i + 1];
  }
  EXPECT_EQ(low, r.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextScan,
    ::testing::Values(
        ScanRow{"ThreeBarsMakeATableOfTwoCells", "|A|B|", "\x1d" "A\x1e" "B\x1f"},
        ScanRow{"FourBars", "|A|B|C|", "\x1d" "A\x1e" "B\x1e" "C\x1f"},
        ScanRow{"TwoBars", "|A|", "\x1d" "A\x1f"},
        ScanRow{"SingleBarStays", "|A", "|A"},
        ScanRow{"EscapedBarStays", "\\|A|", "\\|A|"},
        ScanRow{"EmptyBarPairGoes", "A||B", "AB"},
        /* The scan goes on after an empty bar pair: what follows is still
        ** escaped and its bars still make a table. */
        ScanRow{"ScanGoesOnAfterAnEmptyBarPair", "||!|A|B|", "\xfa\x1d" "A\x1e" "B\x1f"},
        ScanRow{"EmptyBarPairBeforeAnEscape", "A||{", "A\x08"},
        ScanRow{"NewLineEndsATable", "|A|B|$|C|", "\x1d" "A\x1e" "B\x1f" "$\x1d" "C\x1f"},
        ScanRow{"Escapes", "!{\x08", "\xfa\x08{"},
        ScanRow{"EscapesAfterABackslashStay", "\\!\\{", "\\!\\{"},
        /* An escaped backslash escapes nothing: what follows it is read. */
        ScanRow{"EscapedBackslashEscapesNothing", "\\\\!\\\\|A|B|",
                "\\\\\xfa\\\\\x1d" "A\x1e" "B\x1f"},
        ScanRow{"EscapedHalfOfAPairStays", "[\\]\\|\\\\||", "[\\]\\|\\\\"},
        ScanRow{"EmptyUnderline", "\x04\x05" "AB", "AB"},
        ScanRow{"EmptyOverline", "A\x06\x07", "A"},
        ScanRow{"EmptyBlocks", "[]\x01\x16\x11]\x10\x16" "A", "A"},
        ScanRow{"EscapedBlockStays", "\\[]", "\\[]"},
        ScanRow{"EmptyHexFrame", "\x19\x1a" "A", "A"},
        ScanRow{"FrameOfOnlyASeparatorGoes", "A\x18\x1e\x1f", "A"},
        ScanRow{"TwoSeparatorsBecomeOne", "A\x1e\x1e" "B", "A\x1e" "B"},
        ScanRow{"Code255Goes", "A\xff" "B\xff", "AB"},
        ScanRow{"Code21AfterACodeGoes", "\x04\x15" "AB\x05", "\x04" "AB\x05"},
        ScanRow{"Code21BeforeTheEndStays", "A\x04\x15", "A\x04\x15"},
        /* Models filed by earlier input runs hold 20 before each underline
        ** and overline code: the 20 goes with no trace. */
        ScanRow{"TwentyBeforeAnUnderlineGoes", "\x14\x04" "AB\x14\x05", "\x04" "AB\x05"},
        ScanRow{"TwentyBeforeAnOverlineGoes", "\x14\x06" "A\x14\x07" "B", "\x06" "A\x07" "B"},
        ScanRow{"EmptyUnderlineOfPairsGoes", "A\x14\x04\x14\x05", "A"},
        ScanRow{"TwentyBeforeALetterStays", "\x14" "A", "\x14" "A"},
        ScanRow{"EscapedTwentyStays", "\\\x14\x04" "A\x05", "\\\x14\x04" "A\x05"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextChars, RemovingCharactersMovesTheRestForward)
{
  uint8_t one[8] = {'A', 'B', 'C', 'D', 'E', 0, 0, 0};
  int32_t last = 4, pos = 3;
  txlo_RemoveTextChars(one, &last, &pos, 2, 0);
  EXPECT_EQ(std::string((const char *)one, 5), "ADE  ");
  EXPECT_EQ(last, 2);
  EXPECT_EQ(pos, 1);

  std::string w = Wide({{0, 'A'}, {2, 'B'}, {0, 'C'}});
  std::vector<uint8_t> two(w.begin(), w.end());
  last = 2;
  pos = 2;
  txlo_RemoveTextChars(two.data(), &last, &pos, 1, 1);
  EXPECT_EQ(std::string(two.begin(), two.end()), Wide({{0, 'A'}, {0, 'C'}, {0, ' '}}));
  EXPECT_EQ(last, 1);
  EXPECT_EQ(pos, 1);
}

/* ---- TEXT values ------------------------------------------------------------ */

struct Options : ::testing::Test {
  void SetUp() override
  {
    txl_Options.rndtext = 0;
    txl_Options.geotol = 0;
  }
  void TearDown() override { SetUp(); }
  /* Every chunk of a text, from the start. */
  static std::vector<std::string> Chunks(const std::string &text, int32_t two_byte)
  {
    std::vector<std::string> out;
    int32_t count = (int32_t)text.size() / (two_byte ? 2 : 1), next = 0;
    while (next < count) {
      char value[TXLO_CHUNK_MAX];
      int32_t n = -1, before = next;
      txlo_MapTextChunk((const uint8_t *)text.data(), count, two_byte, value, &n, &next);
      EXPECT_GT(next, before);
      EXPECT_EQ((int32_t)strlen(value), n);   /* no NUL inside a value */
      out.emplace_back(value, (size_t)n);
      if (next <= before) break;
    }
    return out;
  }
};

TEST_F(Options, OneByteSymbolsBecomeControlSequences)
{
  std::string in = std::string("\xfa\xff\x08\xed{\xf1", 6) + std::string(1, '\0') + "x";
  EXPECT_EQ(Chunks(in, 0), std::vector<std::string>{"%%D %%C%%C%%C%%P x"});
}

/* An escape adds no byte: the character after it is written as itself
** when it is printable ASCII, else mapped as any character is. */
TEST_F(Options, EscapedCharactersAreThemselves)
{
  EXPECT_EQ(Chunks(std::string("A\\{\\!\\\\B\\\xfa" "C{"), 0),
            std::vector<std::string>{"A{!\\B%%DC%%C"});
  EXPECT_EQ(Chunks(Wide({{0, '\\'}, {0, '{'}, {0, '\\'}, {2, 'K'}}), 1),
            std::vector<std::string>{"{."});
}

/* A percent sign before what is written with a "%" (another sign, or a
** character written as a "%%" code) would open a code with it when read
** back: it is written as "%%%", the sign's own code.  Elsewhere it is a
** plain "%". */
TEST_F(Options, PercentSignsDoNotOpenCodes)
{
  const struct {
    std::string stored;
    int32_t two_byte;
    const char *written;
  } cases[] = {
      {"L%%P", 0, "L%%%%P"},
      {"%%c", 0, "%%%%c"},
      {"%%u", 0, "%%%%u"},
      {"50% done", 0, "50% done"},
      {"100%", 0, "100%"},
      {"%\\%x", 0, "%%%%x"},
      {"%\\\\%", 0, "%\\%"},
      {"%\xfa", 0, "%%%%%D"},
      {"%\xf1%{", 0, "%%%%%P%%%%%C"},
      {"%\\{", 0, "%{"},
      {Wide({{0, '%'}, {2, '_'}, {0, '%'}, {0, 'd'}}), 1, "%%%%%P%d"},
      {Wide({{0, '%'}, {0, '%'}, {0, 'P'}}), 1, "%%%%P"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(Chunks(c.stored, c.two_byte), std::vector<std::string>{c.written});
  }
}

/* A control byte that is no layout code reaches the value as a blank,
** in either form. */
TEST_F(Options, ControlBytesAreWrittenAsBlanks)
{
  EXPECT_EQ(Chunks(std::string("A\x09\x14\x13\x0a" "B"), 0), std::vector<std::string>{"A    B"});
  EXPECT_EQ(Chunks(Wide({{0, 'A'}, {0, 0x14}, {0, 'B'}}), 1), std::vector<std::string>{"A B"});
}

TEST_F(Options, TwoByteSymbolSetAndOtherSets)
{
  std::string in = Wide({{0, 'A'}, {0, 0xfa}, {2, '_'}, {2, 'K'}, {2, '`'}, {2, '#'}, {2, 'B'},
                         {2, 'f'}, {2, 'Z'}, {5, 'A'}});
  EXPECT_EQ(Chunks(in, 1), std::vector<std::string>{"A%%D%%P.-%%C%%C%%C??"});
}

TEST_F(Options, RoundTripTextCarriesEveryByte)
{
  txl_Options.rndtext = 1;
  /* Plain when every high byte is 0 and no byte is 10. */
  EXPECT_EQ(Chunks(Wide({{0, 'A'}, {0, 0xfa}}), 1), std::vector<std::string>{"A%%D"});
  /* A line feed, or one high byte, makes the whole chunk round-trip. */
  EXPECT_EQ(Chunks(Wide({{0, 'A'}, {0, 10}}), 1),
            std::vector<std::string>{std::string("\x02%\x02% A\x02% \x02%B", 12)});
  EXPECT_EQ(Chunks(Wide({{1, 26}, {13, 'x'}}), 1),
            std::vector<std::string>{std::string("\x02%\x01\x02%:\x02%-x", 10)});
}

TEST_F(Options, ChunkLimits)
{
  /* 1-byte runs: 252 bytes; 2-byte: 253. */
  EXPECT_EQ(Chunks(std::string(300, 'A'), 0),
            (std::vector<std::string>{std::string(252, 'A'), std::string(48, 'A')}));
  std::string wide;
  for (int i = 0; i < 300; i++) wide += Wide({{0, 'B'}});
  EXPECT_EQ(Chunks(wide, 1), (std::vector<std::string>{std::string(253, 'B'), std::string(47, 'B')}));
  /* A three-byte sequence passes the mark by at most two bytes. */
  auto d = Chunks(std::string(100, '\xfa'), 0);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].size(), 252u);
  EXPECT_EQ(d[1].size(), 48u);
}

TEST_F(Options, RoundTripChunkEndsOnAWholeCharacter)
{
  txl_Options.rndtext = 1;
  char value[TXLO_CHUNK_MAX];
  int32_t n = 0, next = 0;
  /* Two bytes a character: the 126th would leave its high byte alone. */
  std::string two;
  for (int i = 0; i < 200; i++) two += Wide({{1, 'A'}});
  txlo_MapTextChunk((const uint8_t *)two.data(), 200, 1, value, &n, &next);
  EXPECT_EQ(n, 252);
  EXPECT_EQ(next, 125);
  EXPECT_EQ(value[n - 2], 1);
  EXPECT_EQ(value[n - 1], 'A');
  /* Six bytes a character after one of two: cut before a high byte. */
  std::string six = Wide({{1, 'A'}});
  for (int i = 0; i < 100; i++) six += Wide({{0, 0}});
  next = 0;
  txlo_MapTextChunk((const uint8_t *)six.data(), 101, 1, value, &n, &next);
  EXPECT_EQ(n, 250);
  EXPECT_EQ(next, 42);
  EXPECT_EQ(std::string(value + n - 6, 6), std::string("\x02% \x02% ", 6));
  /* Four bytes a character: the last one ends past the mark. */
  std::string four;
  for (int i = 0; i < 100; i++) four += Wide({{1, 0}});
  next = 0;
  txlo_MapTextChunk((const uint8_t *)four.data(), 100, 1, value, &n, &next);
  EXPECT_EQ(n, 254);
  EXPECT_EQ(next, 63);
}

TEST_F(Options, ToleranceConversion)
{
  std::string in = Wide({{0, 'a'}, {2, 4}, {2, 123}, {2, 124}, {2, 205}, {2, 99}, {3, 'x'}});
  std::vector<uint8_t> out(in.size());
  int32_t converted = -1;
  txlo_ConvertToleranceText((const uint8_t *)in.data(), 7, out.data(), &converted);
  EXPECT_EQ(converted, 0);
  EXPECT_EQ(std::string(out.begin(), out.end()),
            Wide({{0, 'A'}, {0, 'g'}, {0, 'a'}, {0, '@'}, {0, 'q'}, {2, 99}, {3, 'x'}}));
  /* Without a symbol-set character the text is used as it stands. */
  std::string plain = Wide({{0, 'a'}, {3, 'x'}});
  converted = -1;
  txlo_ConvertToleranceText((const uint8_t *)plain.data(), 2, out.data(), &converted);
  EXPECT_EQ(converted, 1);
}

}  // namespace
