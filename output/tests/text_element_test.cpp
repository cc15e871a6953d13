/*
** The text element handlers: the options that change the TEXT value and
** style (round-trip and geometric-tolerance text, the text style), the
** warnings (filled text, a cut text), bad input from the store (lengths,
** sizes, unbalanced codes, random strings), records that cannot be made,
** the variable text of a symbol, the dimension text capture and the
** dispatch of the three text item types.
*/
#include "text_fixture.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

TextSpec Spec(std::string bytes, int32_t bpc = 1)
{
  TextSpec s;
  s.bytes = std::move(bytes);
  s.bpc = bpc;
  return s;
}

class TextElement : public TextTest {
protected:
  /* Every number of every made record is finite. */
  void ExpectFinite()
  {
    for (const Made &m : Records()) {
      for (double v : {m.x, m.y, m.x2, m.y2, m.height, m.factor, m.rotation, m.oblique})
        EXPECT_TRUE(std::isfinite(v)) << m.family << " " << m.text;
      for (auto [x, y] : m.corners) EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    }
  }
};

TEST_F(TextElement, RoundTripTwoByteText)
{
  txl_Options.rndtext = 1;
  /* Every high byte 0: plain text. */
  ASSERT_EQ(RunText(AddText(Spec(Wide({{0, 'A'}, {0, 'B'}}), 2))), 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"AB"});
  /* One character of another set: the round-trip form, byte for byte. */
  ASSERT_EQ(RunText(AddText(Spec(Wide({{0, 'A'}, {2, 'K'}, {0, 13}}), 2))), 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{std::string("\x02%\x02% A\x02K\x02% \x02%-", 14)});
  /* Without the option the same text maps by the 2-byte rules; the
  ** carriage return has no glyph and no control byte reaches a TEXT: its
  ** cell is a blank, and a blank at the end is not written. */
  txl_Options.rndtext = 0;
  ASSERT_EQ(RunText(AddText(Spec(Wide({{0, 'A'}, {2, 'K'}, {0, 13}}), 2))), 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"A."});
  ASSERT_EQ(RunText(AddText(Spec(Wide({{0, 'A'}, {0, 13}, {2, 'K'}}), 2))), 0);
  EXPECT_EQ(Texts(), std::vector<std::string>{"A ."});
}

TEST_F(TextElement, GeometricToleranceText)
{
  txl_Options.geotol = 1;
  TextSpec s = Spec(Wide({{2, 4}, {0, 'x'}}), 2);
  /* Version 12: the point moves back by height x width factor x 0.2. */
  txl_Options.file_version = 12;
  ASSERT_EQ(RunText(AddText(s)), 0);
  auto r = Records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, "gX");
  EXPECT_EQ(r[0].style, "GEOTOL");
  EXPECT_NEAR(r[0].x, 0.25 - 2 * 0.75 * 0.2, 1e-9);
  EXPECT_NEAR(r[0].height, 2, 1e-9);
  EXPECT_NEAR(r[0].factor, 0.75, 1e-9);
  EXPECT_EQ(txlo_Context.view.geotol_text, 1);

  /* Version 13 DXF: smaller, further back, narrower. */
  txl_Options.file_version = 13;
  ASSERT_EQ(RunText(AddText(s)), 0);
  r = Records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0].height, 2 * 0.666, 1e-9);
  EXPECT_NEAR(r[0].x, 0.25 - 2 * 0.666 * 0.75 * 0.333, 1e-9);
  EXPECT_NEAR(r[0].factor, 0.75 * 0.85, 1e-9);

  /* The STYLE table then holds the tolerance style. */
  MSG_ID st = -1;
  txlo_BuildStyleTable(&st);
  ASSERT_EQ(st, 0);
  auto styles = Table<txl_StyleEntry>(TXL_TBL_STYLE);
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_STREQ(styles[1].p.name, "GEOTOL");
}

TEST_F(TextElement, ToleranceTextWithoutSymbolsKeepsTheTextStyle)
{
  txl_Options.geotol = 1;
  ASSERT_EQ(RunText(AddText(Spec(Wide({{0, 'a'}, {0, 'b'}}), 2))), 0);
  auto r = Records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, "ab");
  EXPECT_EQ(r[0].style, "STANDARD");
  EXPECT_EQ(txlo_Context.view.geotol_text, 0);
}

TEST_F(TextElement, LongTextStyleNameIsTheStyleTablesName)
{
  strcpy(txl_Options.textstyle, "A_STYLE_NAME_OF_FORTY_CHARACTERS_ABCDEFG");
  txl_Options.textstyle_custom = 1;
  ASSERT_EQ(RunText(AddText(Spec("AB"))), 0);
  auto r = Records();
  ASSERT_EQ(r.size(), 1u);
  MSG_ID st = -1;
  txlo_BuildStyleTable(&st);
  auto styles = Table<txl_StyleEntry>(TXL_TBL_STYLE);
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(r[0].style, std::string(styles[1].p.name));
  EXPECT_EQ(r[0].style.size(), 31u);
}

TEST_F(TextElement, FilledTextIsReportedAndLaidOutLeft)
{
  TextSpec s = Spec("AB$C");
  s.justify = 4;
  int32_t el = AddText(s);
  ASSERT_EQ(RunText(el), 0);
  EXPECT_NE(err.find("Warning"), std::string::npos) << err;
  EXPECT_NE(err.find("Entity approximated - Filled text entities are set up as left justified."),
            std::string::npos);
  EXPECT_NE(err.find("MPTR - " + std::to_string(el) + ", Type - 1400   Text entity."),
            std::string::npos) << err;
  EXPECT_EQ(Texts(), (std::vector<std::string>{"AB", "C"}));
}

TEST_F(TextElement, TextLongerThan256CharactersIsCut)
{
  int32_t el = AddText(Spec(std::string(300, 'A')));
  ASSERT_EQ(RunText(el), 0);
  EXPECT_NE(err.find("Text longer than 256 characters"), std::string::npos) << err;
  EXPECT_NE(err.find("MPTR - " + std::to_string(el) + ", Type - 1400   Text entity."),
            std::string::npos) << err;
  EXPECT_EQ(Texts(), (std::vector<std::string>{std::string(252, 'A'), std::string(4, 'A')}));

  /* 2-byte form: 512 bytes; a last "$" at position 255 stays inside. */
  std::string wide;
  for (int i = 0; i < 299; i++) wide += Wide({{0, 'B'}});
  wide.replace(2 * 255, 2, Wide({{0, '$'}}));
  ASSERT_EQ(RunText(AddText(Spec(wide, 2))), 0);
  EXPECT_NE(err.find("Text longer than 256 characters"), std::string::npos);
  EXPECT_EQ(Texts(), (std::vector<std::string>{std::string(253, 'B'), "BB"}));
}

TEST_F(TextElement, BadTextPartsAreAccessFailures)
{
  std::vector<int32_t> data(ZV_MAX_ELEMENT_WORDS, 0);
  txlo_TextRequest r;
  int32_t present = -1;
  /* No text part: nothing to read, no failure. */
  data[4] = 1;
  EXPECT_EQ(txlo_ReadTextPart(data.data(), 5, 1400, &r, &present), 0);
  EXPECT_EQ(present, 0);
  /* A part that starts too close to the end of the element. */
  data[4] = ZV_MAX_ELEMENT_WORDS - 1;
  EXPECT_EQ(txlo_ReadTextPart(data.data(), 5, 1400, &r, &present), TXLO_ST_ACCESS);
  /* A length word past the element's words, or below 0. */
  data[4] = ZV_MAX_ELEMENT_WORDS - 10;
  int32_t at = data[4] - 1;
  data[at + 2] = 1;
  /* Seven words are left for the bytes. */
  data[at + 3] = 7 * 4 + 1;
  EXPECT_EQ(txlo_ReadTextPart(data.data(), 5, 1400, &r, &present), TXLO_ST_ACCESS);
  data[at + 3] = -1;
  EXPECT_EQ(txlo_ReadTextPart(data.data(), 5, 1400, &r, &present), TXLO_ST_ACCESS);
  data[at + 3] = 7 * 4;
  EXPECT_EQ(txlo_ReadTextPart(data.data(), 5, 1400, &r, &present), 0);
  EXPECT_EQ(present, 1);
  EXPECT_EQ(r.length, 28);
}

TEST_F(TextElement, NonFiniteSizesAreReportedAndSkipped)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int field = 0; field < 4; field++) {
    TextSpec s = Spec("AB");
    float *f[4] = {&s.height, &s.pitch, &s.x, &s.rotation};
    *f[field] = field % 2 ? inf : nan;
    int32_t el = AddText(s);
    int32_t space = 1;
    MSG_ID st = -1;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    txlo_DispatchElement(&space, &el, &st);
    err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, 0);
    EXPECT_NE(err.find("Entity not translated - Error accessing ACCESS data."), std::string::npos)
        << err;
    EXPECT_EQ(OfType(TXL_RT(TXL_FAM_TEXT, 0)).size(), 0u);
  }
}

TEST_F(TextElement, DegenerateSizesGiveFiniteRecords)
{
  TextSpec zero = Spec("AB$CD");
  zero.height = 0;
  zero.spacing = 0;
  ASSERT_EQ(RunText(AddText(zero)), 0);
  auto r = Records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].factor, 1.0);
  EXPECT_EQ(r[0].height, 0.0);
  ExpectFinite();

  /* Justification 3 with no pitch (width + gap 0): the line stays. */
  TextSpec flat = Spec("ABCD");
  flat.pitch = 0;
  flat.justify = 3;
  flat.field = 10;
  ASSERT_EQ(RunText(AddText(flat)), 0);
  ASSERT_EQ(Records().size(), 1u);
  ExpectFinite();
}

TEST_F(TextElement, UnbalancedCodesGiveRecords)
{
  const struct {
    const char *text;
    std::vector<int> families;
  } rows[] = {
    {"\x04" "AB", {TXL_FAM_TEXT, TXL_FAM_LINE}},
    {"\x06" "AB\x05", {TXL_FAM_TEXT, TXL_FAM_LINE}},
    {"\x18" "AB", {TXL_FAM_TEXT, TXL_FAM_POLYLINE}},
    {"\x19" "AB", {TXL_FAM_TEXT, TXL_FAM_POLYLINE}},
    {"[AB", {TXL_FAM_TEXT}},
    {"[A[B", {TXL_FAM_TEXT, TXL_FAM_TEXT}},
    {"AB\\", {TXL_FAM_TEXT}},
    {"AB\x17", {TXL_FAM_TEXT}},
    {"\x17\x17", {}},
    {"$$$", {}},
    {"\x1f\x1a\x05\x07]\x16\x1e" "A", {TXL_FAM_TEXT}},
  };
  for (const auto &row : rows) {
    ASSERT_EQ(RunText(AddText(Spec(row.text))), 0) << row.text;
    std::vector<int> got;
    for (const Made &m : Records()) got.push_back(m.family);
    EXPECT_EQ(got, row.families) << row.text;
    ExpectFinite();
  }
}

TEST_F(TextElement, RandomStringsNeverBreakTheEngine)
{
  std::mt19937 rng(19);
  const int codes[] = {1, 4, 5, 6, 7, 16, 17, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31,
                       36, 91, 92, 93, 124, 192, 255, 0, '!', '{', 8, 'A', 'B', ' '};
  for (int i = 0; i < 150; i++) {
    TextSpec s;
    s.bpc = i % 3 == 0 ? 2 : 1;
    int n = 1 + (int)(rng() % 120);
    for (int k = 0; k < n; k++) {
      int c = codes[rng() % (sizeof codes / sizeof codes[0])];
      if (s.bpc == 2) s.bytes += (char)(rng() % 5 == 0 ? 2 : 0);
      s.bytes += (char)c;
    }
    s.horizontal = (int32_t)(rng() % 6);
    s.vertical = (int32_t)(rng() % 8);
    s.justify = (int32_t)(rng() % 5);
    s.field = (int32_t)(rng() % 20);
    s.slant = (float)(rng() % 3) * 0.2f;
    s.rotation = (float)(rng() % 4) * 0.7f;
    s.height = rng() % 7 == 0 ? -2.0f : 2.0f;
    txl_Options.rndtext = (int32_t)(rng() % 2);
    txl_Options.geotol = (int32_t)(rng() % 2);
    ASSERT_EQ(RunText(AddText(s)), 0) << i;
    EXPECT_EQ(err.find("Fatal"), std::string::npos) << err;
    ExpectFinite();
  }
}

/* Open groups and new lines in turn, blocks in blocks, restarts: each
** look-ahead measures one line only, so these finish at once instead of
** measuring every line again from every group. */
TEST_F(TextElement, DeepNestingStaysCheap)
{
  std::string rules, frames, blocks, restarts;
  for (int i = 0; i < 85; i++) rules += "\x04$A";
  for (int i = 0; i < 85; i++) frames += "\x18$\x06";
  for (int i = 0; i < 200; i++) blocks += "\x11";
  blocks += "A$B";
  for (int i = 0; i < 85; i++) restarts += "A$\x17";
  for (const std::string &text : {rules, frames, blocks, restarts}) {
    ASSERT_EQ(RunText(AddText(Spec(text))), 0);
    EXPECT_GT(Records().size(), 0u);
    ExpectFinite();
  }
}

TEST_F(TextElement, RecordsThatCannotBeMadeAreReportedAndTheLayoutGoesOn)
{
  /* A drawing model whose definition (the configuration's) has no
  ** drawing record types. */
  MDA_MODEL_OPTIONS o;
  ASSERT_EQ(mda_InitModelOptions(0, &o), 0);
  ASSERT_EQ(txl_CfhDefinition(&o.ddf), 0);
  int bare = 0;
  ASSERT_EQ(mda_CreateModel(0, &o, &bare), 0);
  mda_SetCurrentModel(db);
  txlo_Context.drawing_model = bare;
  ASSERT_EQ(RunText(AddText(Spec("\x04" "A\x05" "|B|C|\xc0"))), 0);
  txlo_Context.drawing_model = db;
  EXPECT_EQ(recs.count, 0);
  /* TEXT A, the underline, TEXT B and C, the frame, the separator, the
  ** tick's TEXT and LINE: each reported at level fatal. */
  EXPECT_EQ(Count(err, "*** Fatal"), 8) << "[" << err << "]" << out;
  MDA_MODEL_INFO info;
  mda_GetModelInfo(bare, &info);
  EXPECT_EQ(info.entity_count, 0);
  mda_DeleteModel(0, bare);
  mda_SetCurrentModel(db);
}

TEST_F(TextElement, VariableTextOfASymbolReplacesTheElementsText)
{
  txlo_VariableText v[2];
  memset(v, 0, sizeof v);
  v[0].bytes_per_char = 1;
  v[0].length = 4;
  memcpy(v[0].text, "PART", 4);
  v[1].bytes_per_char = 2;
  v[1].length = 4;
  memcpy(v[1].text, Wide({{0, 'N'}, {0, 'O'}}).data(), 4);
  txlo_VariableTexts = v;
  txlo_VariableTextCount = 2;
  txlo_VariableTextNext = 0;
  for (const char *want : {"PART", "NO", "OWN"}) {
    ASSERT_EQ(RunText(AddText(Spec("OWN"), 1404), txlo_OutTextVariant), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{want});
  }
  EXPECT_EQ(txlo_VariableTextNext, 2);
}

TEST_F(TextElement, DimensionTextCaptureTakesTheFirstChunk)
{
  ASSERT_EQ(RunText(AddText(Spec("AB"))), 0);
  EXPECT_EQ(txlo_DimText, nullptr);
  txlo_CaptureDimText = 1;
  ASSERT_EQ(RunText(AddText(Spec("12.5$MAX"))), 0);
  ASSERT_NE(txlo_DimText, nullptr);
  EXPECT_STREQ(txlo_DimText, "12.5");
}

TEST_F(TextElement, ViewScaleMovesThePointNotTheSizes)
{
  txlo_Context.apply_view_scale = 1;
  txlo_Context.view.scale = 2.0f;
  txlo_Context.view.inverse = 0.5f;
  TextSpec s = Spec("AB");
  s.x = 10;
  s.y = 20;
  ASSERT_EQ(RunText(AddText(s)), 0);
  auto r = Records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(r[0].x, 5.25, 1e-9);
  EXPECT_NEAR(r[0].y, 10.5, 1e-9);
  EXPECT_EQ(r[0].height, 2.0);
}

TEST_F(TextElement, TheThreeTextItemTypesAreDispatched)
{
  int32_t space = 1;
  for (int32_t itype : {1400, 1404, 1560}) {
    txlo_Context.annotation_mode = itype == 1560;
    int32_t el = AddText(Spec("AB"), itype);
    MSG_ID st = -1;
    size_t before = OfType(TXL_RT(TXL_FAM_TEXT, 0)).size();
    testing::internal::CaptureStdout();
    txlo_DispatchElement(&space, &el, &st);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, 0);
    EXPECT_EQ(out.find("Unsupported"), std::string::npos) << out;
    EXPECT_EQ(OfType(TXL_RT(TXL_FAM_TEXT, 0)).size(), before + 1) << itype;
  }
  txlo_Context.annotation_mode = 0;
}

}  // namespace
