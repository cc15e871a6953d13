// The DWG save's conversions: release forms, angles, the code-page tables
// the library loads through the save side's hooks.
#include <cmath>
#include <cstring>

#include "dwgx_fixture.h"

namespace {

TEST(DwgxValues, ReleaseFormOfEachDxfVersion)
{
  const struct { int version, code; } cases[] = {
    {9, 2}, {10, 3}, {11, 4}, {12, 4}, {13, 5}, {14, 5}, {0, 5}, {-1, 5},
  };
  for (const auto &c : cases) EXPECT_EQ(dwgx__VersionCode(c.version), c.code) << c.version;
}

TEST(DwgxValues, AnglesComeIntoOneTurn)
{
  const struct { double degrees, radians; } cases[] = {
    {0, 0}, {90, M_PI / 2}, {-90, 3 * M_PI / 2}, {450, M_PI / 2}, {360, 0},
    {-360, 0}, {720 + 180, M_PI}, {-15, 345 * M_PI / 180}, {359.5, 359.5 * M_PI / 180},
    {NAN, 0}, {INFINITY, 0},
  };
  for (const auto &c : cases) {
    double r = dwgx__Radians(c.degrees);
    EXPECT_NEAR(r, c.radians, 1e-15) << c.degrees;
    EXPECT_TRUE(r >= 0 && r < 2 * M_PI) << c.degrees;
  }
  // Halves and quarters of a turn are pi's exact multiples.
  EXPECT_EQ(dwgx__Radians(180), M_PI);
  EXPECT_EQ(dwgx__Radians(-90), 1.5 * M_PI);
}

TEST(DwgxValues, AnArcKeepsItsSweep)
{
  const struct { double start, end, start_rad, end_rad; } cases[] = {
    {0, 360, 0, 2 * M_PI},            // a full circle stays one
    {90, 450, M_PI / 2, 2.5 * M_PI},  // as does any whole number of turns
    {-90, 90, 1.5 * M_PI, M_PI / 2},
    {30, 390 + 10, M_PI / 6, 40 * M_PI / 180},
    {45, 45, M_PI / 4, M_PI / 4},     // no sweep at all stays none
  };
  for (const auto &c : cases) {
    EXPECT_NEAR(dwgx__Radians(c.start), c.start_rad, 1e-15) << c.start;
    EXPECT_NEAR(dwgx__ArcEnd(c.start, c.end), c.end_rad, 1e-15) << c.start << " " << c.end;
  }
}

struct DwgxCodePages : DwgxDb {};

// The library loads every table from the hooks, and each page maps the
// codes its codec gives.
TEST_F(DwgxCodePages, TheLibraryLoadsTheTablesThroughTheHooks)
{
  MakeDwg();
  ASSERT_EQ(Begin(), 0);
  EXPECT_EQ(dwgx__CodePageOverrunW, 0u);
  EXPECT_EQ(dwgx__CodePageIndexW, -1);   // closed again
  const struct { int page; uint16_t code, common; } cases[] = {
    {2, 0xE9, 0xE9},        // iso8859-1: e acute
    {4, 0xA1, 0x0126},      // iso8859-3: H stroke
    {6, 0xD0, 0x0430},      // iso8859-5: Cyrillic a
    {11, 0x82, 0xE9},       // dos437: e acute
    {19, 0x41, 0x41},       // dos864: ASCII stays
    {22, 0x82A0, 0x3042},   // dos932: hiragana a
    {22, 0xB1, 0xFF71},     // dos932: half-width katakana a
    {23, 0x8E, 0xE9},       // macintosh: e acute
    {24, 0xA440, 0x4E00},   // big5: the first ideograph
    {25, 0xB0A1, 0xAC00},   // ksc5601: the first syllable
    {26, 0x8861, 0xAC00},   // johab: the first syllable
    {30, 0x80, 0x20AC},     // ansi_1252: euro sign
    {31, 0xB0A1, 0x554A},   // gb2312: the first ideograph
    {32, 0xC1, 0x0391},     // ansi_1253: Alpha
  };
  for (const auto &c : cases) {
    uint16_t out = 0;
    EXPECT_EQ(dwg_CodeToCommon((int16_t)c.page, c.code, &out), 1) << c.page << " " << c.code;
    EXPECT_EQ(out, c.common) << "page " << c.page << " code " << std::hex << c.code;
  }
  // Every table from iso8859-1 (2) to ansi_1253 (32) is there.
  uint16_t out;
  EXPECT_EQ(dwg_CodeToCommon(32, 'A', &out), 1);
  EXPECT_EQ(dwg_CodeToCommon(33, 'A', &out), 0);
}

// The save's and the load's hooks, each over its own index.
TEST(DwgxCodePageHooks, AskedPastTheEndTheyGiveZerosAndCountThem)
{
  const struct {
    const char *side;
    int16_t (*open)(void);
    void (*close)(void);
    uint8_t (*byte)(void);
    void (*block)(void *, int16_t);
    int32_t *index;
    uint32_t *overrun;
  } sides[] = {
    {"save", dwgx__CodePageOpenW, dwgx__CodePageCloseW, dwgx__CodePageReadByteW,
     dwgx__CodePageReadBlockW, &dwgx__CodePageIndexW, &dwgx__CodePageOverrunW},
    {"load", dwgx__CodePageOpenR, dwgx__CodePageCloseR, dwgx__CodePageReadByte,
     dwgx__CodePageReadBlockR, &dwgx__CodePageIndexR, &dwgx__CodePageOverrunR},
  };
  for (const auto &h : sides) {
    SCOPED_TRACE(h.side);
    EXPECT_EQ(h.open(), 1);
    uint8_t first = h.byte();
    EXPECT_EQ(first, dwgx__CodePageData[0]);
    *h.index = (int32_t)dwgx__CodePageSize - 2;
    uint8_t tail[4];
    memset(tail, 0xEE, sizeof tail);
    h.block(tail, 4);
    EXPECT_EQ(tail[0], dwgx__CodePageData[dwgx__CodePageSize - 2]);
    EXPECT_EQ(tail[1], dwgx__CodePageData[dwgx__CodePageSize - 1]);
    EXPECT_EQ(tail[2], 0);
    EXPECT_EQ(tail[3], 0);
    EXPECT_EQ(*h.overrun, 2u);
    h.block(tail, 0);
    h.block(tail, -3);   // nothing read
    EXPECT_EQ(*h.overrun, 2u);
    h.close();
    EXPECT_EQ(h.byte(), 0);   // closed
    EXPECT_EQ(*h.overrun, 3u);
    EXPECT_EQ(h.open(), 1);
    EXPECT_EQ(*h.overrun, 0u);
    h.close();
  }
  // The two indexes are apart: the load's reads leave the save's alone.
  EXPECT_EQ(dwgx__CodePageOpenW(), 1);
  EXPECT_EQ(dwgx__CodePageOpenR(), 1);
  dwgx__CodePageReadByte();
  dwgx__CodePageReadByte();
  EXPECT_EQ(dwgx__CodePageIndexR, 2);
  EXPECT_EQ(dwgx__CodePageIndexW, 0);
  dwgx__CodePageCloseR();
  dwgx__CodePageCloseW();
}

// The committed tables are what the script makes of Python's codecs now.
TEST(DwgxCodePageHooks, TheCommittedTablesAreTheScriptsOutput)
{
  std::string out = std::string(ZV_BINARY_DIR) + "/dwg/cpdata_check.cpp";
  std::string cmd = "cd '" + std::string(ZV_SOURCE_DIR) + "' && python3 scripts/dwg_codepages.py '" +
                    out + "' && cmp -s '" + out + "' dwg/dwgx_cpdata.cpp";
  if (system("python3 -c 'import codecs; codecs.lookup(\"johab\")' 2>/dev/null") != 0) {
    if (getenv("CI")) FAIL() << "python3 is needed to check the code-page tables";
    GTEST_SKIP() << "python3 with its codecs is not installed";
  }
  EXPECT_EQ(system(cmd.c_str()), 0) << "regenerate dwg/dwgx_cpdata.cpp with scripts/dwg_codepages.py";
}

}  // namespace
