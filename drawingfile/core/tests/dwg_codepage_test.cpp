// Code-page tables: a table file written by the test in the documented
// layout (a plain header text ending in 'B', then everything XOR 0xAA),
// loaded from the file and through the data-source hooks; the conversions
// both ways; damaged and truncated data; the 33 published names.
#include <cstring>
#include <string>
#include <vector>

#include "dwgt.h"

namespace {

struct Page {
  uint16_t value;
  std::vector<uint16_t> single;            // 256 common codes
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
};

void Put16(std::string &s, uint16_t v) { s.push_back((char)(v & 255)), s.push_back((char)(v >> 8)); }
void Put32(std::string &s, uint32_t v) { Put16(s, (uint16_t)v), Put16(s, (uint16_t)(v >> 16)); }

// The table file of the pages, count written as given.
std::string TableFile(const std::vector<Page> &pages, int count = -1) {
  std::string b;
  Put32(b, 0x01020304);
  for (int i = 0; i < 100; i++) Put16(b, (uint16_t)i), Put32(b, (uint32_t)i * 7);
  b.append(4229, '\x11');
  for (int i = 0; i < 108; i++) Put16(b, (uint16_t)i), Put32(b, (uint32_t)i * 9);
  b.append(4576, '\x22');
  Put16(b, (uint16_t)(count < 0 ? pages.size() : count));
  for (const Page &p : pages) {
    Put32(b, 0xDEADBEEF);
    Put16(b, p.value);
    Put16(b, (uint16_t)p.pairs.size());
  }
  for (const Page &p : pages) {
    for (uint16_t c : p.single) Put16(b, c);
    for (auto &kv : p.pairs) Put16(b, kv.first);
    for (auto &kv : p.pairs) Put16(b, kv.second);
  }
  for (char &c : b) c = (char)(c ^ 0xAA);
  return std::string("Kavro code pages, test B") + '\0' + b;
}

// Page tables 0, 1, 2 (page numbers 2, 3, 4):
//  0: identity below 128, 0x2000 + c above; no pairs.
//  1: identity below 128, 0x0400 + c above; pairs 0x8140 -> 0x3000,
//     0x8141 -> 0x3001, 0x9000 -> 'A' (also the single-byte entry 65),
//     0x9001 -> 0x3000 again, 0x8140 -> 0x3999 (a later duplicate key).
//  2: every byte to 0xFFFD but 'Z'; pair 0xA1A1 -> 'Z'.
std::vector<Page> Pages() {
  std::vector<Page> pages(3);
  for (int c = 0; c < 256; c++) {
    pages[0].single.push_back((uint16_t)(c < 128 ? c : 0x2000 + c));
    pages[1].single.push_back((uint16_t)(c < 128 ? c : 0x0400 + c));
    pages[2].single.push_back((uint16_t)(c == 'Z' ? 'Z' : 0xFFFD));
  }
  pages[0].value = 1252;
  pages[1].value = 932;
  pages[1].pairs = {{0x8140, 0x3000}, {0x8141, 0x3001}, {0x9000, 'A'}, {0x9001, 0x3000}, {0x8140, 0x3999}};
  pages[2].pairs = {{0xA1A1, 'Z'}};
  return pages;
}

// The conversion cases that hold for the Pages() data, however loaded.
void ExpectConversions() {
  struct To { int16_t page; uint16_t code; int ok; uint16_t common; } to[] = {
      {2, 'A', 1, 'A'},     {2, 200, 1, 0x2000 + 200}, {2, 0x8140, 0, 0},   {2, 256, 0, 0},
      {3, 200, 1, 0x04C8},  {3, 0x8140, 1, 0x3000},    {3, 0x8141, 1, 0x3001}, {3, 0x9000, 1, 'A'},
      {3, 0x9002, 0, 0},    {4, 0xA1A1, 1, 'Z'},       {5, 'A', 0, 0},      {1, 'A', 0, 0},
      {0, 'A', 0, 0},       {-3, 'A', 0, 0},           {3, 0xFFFF, 0, 0},
  };
  for (const To &c : to) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " code " + std::to_string(c.code));
    uint16_t out = 0x5555;
    EXPECT_EQ(dwg_CodeToCommon(c.page, c.code, &out), c.ok);
    EXPECT_EQ(out, c.ok ? c.common : 0x5555);
  }
  struct From { uint16_t common; int16_t page; int ok; uint16_t code; } from[] = {
      {'A', 3, 1, 'A'},        // in the single-byte table and among the values: the byte
      {0x3000, 3, 1, 0x8140},  // the first key whose value matches
      {0x3001, 3, 1, 0x8141},  {0x3999, 3, 1, 0x8140}, {0x04C8, 3, 1, 200},
      {0x2000 + 255, 2, 1, 255}, {0x3000, 2, 0, 0},    {'Z', 4, 1, 'Z'},
      {0xFFFD, 4, 1, 0},       {0x1234, 4, 0, 0},      {'A', 5, 0, 0},  {'A', 1, 0, 0},
  };
  for (const From &c : from) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " common " + std::to_string(c.common));
    uint16_t out = 0x5555;
    EXPECT_EQ(dwg_CommonToCode(c.common, c.page, &out), c.ok);
    EXPECT_EQ(out, c.ok ? c.code : 0x5555);
  }
}

void ExpectLoadedAsWritten() {
  const dwg_CodePageSet &cp = dwg_State->codepages;
  ASSERT_EQ(cp.loaded, 1);
  ASSERT_EQ(cp.page_count, 3);
  EXPECT_EQ(cp.page_value[0], 1252);
  EXPECT_EQ(cp.page_value[1], 932);
  EXPECT_EQ(cp.pair_count[1], 5);
  EXPECT_EQ(cp.keys[0], nullptr);
  EXPECT_EQ(cp.index1[99].key, 99);
  EXPECT_EQ(cp.index1[99].value, 99u * 7);
  EXPECT_EQ(cp.index2[107].value, 107u * 9);
  EXPECT_EQ(cp.data1[4228], 0x11);
  EXPECT_EQ(cp.data2[0], 0x22);
}

class DwgCodePages : public DwgtLib {
 protected:
  DwgtScratch scratch;
};

TEST_F(DwgCodePages, LoadFromATableFile) {
  std::string path = scratch.Write("pages.tbl", TableFile(Pages()));
  dwg_Term();
  ASSERT_EQ(dwg_Init(16, 4096, 4096, 0, 0, nullptr, path.c_str(), 0), 1) << dwg_ErrorCode;
  EXPECT_EQ(dwg_ErrorCode, 0);
  ExpectLoadedAsWritten();
  ExpectConversions();
}

// The host's hooks hand the same data over from memory.
std::string g_source;
size_t g_at = 0;
int g_closed = 0;
int16_t SourceOpen() { return g_at = 0, 1; }
uint8_t SourceByte() { return g_at < g_source.size() ? (uint8_t)g_source[g_at++] : 0; }
void SourceBlock(void *buffer, int16_t count) {
  for (int16_t i = 0; i < count; i++) ((uint8_t *)buffer)[i] = SourceByte();
}
void SourceClose() { g_closed++; }

TEST_F(DwgCodePages, LoadThroughTheHostsHooks) {
  g_source = TableFile(Pages());
  g_closed = 0;
  dwg_SetOpenHook(SourceOpen);
  dwg_SetReadByteHook(SourceByte);
  dwg_SetReadBlockHook(SourceBlock);
  dwg_SetCloseHook(SourceClose);
  dwg_Term();
  EXPECT_EQ(dwg_Init(16, 4096, 4096, 0, 0, nullptr, "not read", 1), 1) << dwg_ErrorCode;
  EXPECT_EQ(g_at, g_source.size()) << "every byte taken, none more";
  EXPECT_EQ(g_closed, 1);
  ExpectLoadedAsWritten();
  ExpectConversions();
  // Header text that never ends: the hooks cannot tell an end, the
  // header's length can.
  g_source = std::string(5000, 'x');
  dwg_Term();
  EXPECT_EQ(dwg_Init(16, 4096, 4096, 0, 0, nullptr, nullptr, 1), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_CODEPAGE_DATA);
  EXPECT_EQ(g_closed, 2);
  dwg_SetOpenHook(nullptr);
  dwg_SetReadByteHook(nullptr);
  dwg_SetReadBlockHook(nullptr);
  dwg_SetCloseHook(nullptr);
  ASSERT_EQ(dwg_Init(16, 4096, 4096, 0, 0, nullptr, nullptr, 0), 1);
}

// A file cut at any offset above 0 is damaged data (183) and leaves no
// table loaded and no block taken; the empty file cannot be opened (182).
TEST_F(DwgCodePages, ATruncatedTableFileLoadsNothing) {
  std::string whole = TableFile(Pages());
  std::string path = scratch.Write("cut.tbl", whole);
  int64_t live = dwg__LiveBlocks();
  for (size_t size = whole.size() - 1; size > 0; size--) {
    ASSERT_EQ(truncate(path.c_str(), (off_t)size), 0);
    ASSERT_EQ(dwg_LoadCodePages(path.c_str(), 0), 0) << size;
    ASSERT_EQ(dwg_ErrorCode, DWG_ERR_CODEPAGE_DATA) << size;
    ASSERT_EQ(dwg_State->codepages.loaded, 0) << size;
    ASSERT_EQ(dwg__LiveBlocks(), live) << size;
  }
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  EXPECT_EQ(dwg_LoadCodePages(path.c_str(), 0), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_CODEPAGE_OPEN);
  EXPECT_EQ(dwg_LoadCodePages(scratch.Path("missing.tbl").c_str(), 0), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_CODEPAGE_OPEN);
  // The whole file still loads after all that.
  scratch.Write("cut.tbl", whole);
  EXPECT_EQ(dwg_LoadCodePages(path.c_str(), 0), 1);
  ExpectConversions();
}

TEST_F(DwgCodePages, DamagedDataIsRefused) {
  std::vector<Page> fifty_one(51, Pages()[0]);
  std::string no_b = TableFile(Pages());
  no_b[no_b.find('\0') - 1] = 'C';
  struct Case { const char *what; std::string data; int ok; } cases[] = {
      {"51 pages", TableFile(fifty_one), 0},
      {"50 pages", TableFile(std::vector<Page>(50, Pages()[0])), 1},
      {"no pages", TableFile({}), 1},
      {"header without B", no_b, 0},
      {"header B without its NUL", std::string("B"), 0},
      {"a count above the pages that follow", TableFile(Pages(), 4), 0},
  };
  int64_t live = dwg__LiveBlocks();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = scratch.Write("bad.tbl", c.data);
    EXPECT_EQ(dwg_LoadCodePages(path.c_str(), 0), c.ok);
    EXPECT_EQ(dwg_ErrorCode, c.ok ? 0 : DWG_ERR_CODEPAGE_DATA);
    EXPECT_EQ(dwg_State->codepages.loaded, c.ok);
    dwg_FreeCodePages();
    EXPECT_EQ(dwg__LiveBlocks(), live);
  }
}

// Each allocation of the loading fails in turn: 182, nothing loaded.
TEST_F(DwgCodePages, AFailedAllocationLoadsNothing) {
  std::string path = scratch.Write("pages.tbl", TableFile(Pages()));
  int64_t live = dwg__LiveBlocks();
  for (int n = 1;; n++) {
    dwg__FailAllocation(n);
    int16_t ok = dwg_LoadCodePages(path.c_str(), 0);
    bool reached = !dwg__AllocFailPending();
    dwg__FailAllocation(0);
    if (!reached) {
      EXPECT_EQ(ok, 1);
      ExpectConversions();
      break;
    }
    EXPECT_EQ(ok, 0) << n;
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_CODEPAGE_OPEN) << n;
    EXPECT_EQ(dwg_State->codepages.loaded, 0) << n;
    EXPECT_EQ(dwg__LiveBlocks(), live) << n;
  }
}

// The 33 published DWG code-page names, numbered 0 to 32, with the
// lengths the DWG exchange relies on.
TEST(DwgCodePageNames, TheThirtyThreePublishedNames) {
  const char *names[33] = {
      "undefined", "ascii",     "iso8859-1", "iso8859-2", "iso8859-3", "iso8859-4", "iso8859-5",
      "iso8859-6", "iso8859-7", "iso8859-8", "iso8859-9", "dos437",    "dos850",    "dos852",
      "dos855",    "dos857",    "dos860",    "dos861",    "dos863",    "dos864",    "dos865",
      "dos869",    "dos932",    "macintosh", "big5",      "ksc5601",   "johab",     "dos866",
      "ansi_1250", "ansi_1251", "ansi_1252", "gb2312",    "ansi_1253"};
  auto length = [](int i) {
    if (i == 1 || i == 26) return 5;
    if (i >= 11 && i <= 22) return 6;
    if (i == 27 || i == 31) return 6;
    if (i == 24) return 4;
    if (i == 25) return 7;
    return 9;
  };
  EXPECT_EQ(dwg_CodePageCount(), 33);
  for (int16_t i = 0; i < 33; i++) {
    char out[DWG_CODEPAGE_NAME_SIZE];
    ASSERT_EQ(dwg_CodePageName(i, out), 1);
    EXPECT_STREQ(out, names[i]);
    EXPECT_EQ((int)strlen(out), length(i)) << out;
    uint16_t number = 99;
    EXPECT_EQ(dwg_CodePageNumber(out, &number), 1);
    EXPECT_EQ(number, i);
  }
  char out[DWG_CODEPAGE_NAME_SIZE] = "keep";
  EXPECT_EQ(dwg_CodePageName(33, out), 0);
  EXPECT_EQ(dwg_CodePageName(-1, out), 0);
  EXPECT_STREQ(out, "keep");
  uint16_t number = 99;
  for (const char *name : {"ANSI_1252", "ansi_12520", "ansi_125", "", " ascii"})
    EXPECT_EQ(dwg_CodePageNumber(name, &number), 0) << name;
  EXPECT_EQ(number, 99);
}

}  // namespace
