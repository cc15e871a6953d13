// Start-up and shutdown of the library: its steps in order, each failure
// with its own code and nothing left behind, the page-cache arguments it
// refuses, the error texts and the version marks.
#include <cstring>
#include <set>
#include <string>

#include "dwgt.h"

namespace {

int32_t Start(const char *codepages = nullptr, int16_t size = 4096, int16_t pages = 16) {
  dwg_ErrorCode = 99;
  return dwg_Init(pages, size, 4096, 1024, 4096, nullptr, codepages, 0);
}

TEST(DwgState, StartsWithoutCodePagesAndResetsTheErrorCode) {
  int64_t live = dwg__LiveBlocks();
  struct dwg_SideRecord **side = nullptr;
  dwg_ErrorCode = 77;
  dwg_ErrorOffset = 123;
  ASSERT_EQ(dwg_Init(16, 4096, 4096, 1024, 4096, &side, nullptr, 0), 1);
  EXPECT_EQ(dwg_ErrorCode, 0);
  EXPECT_EQ(dwg_ErrorOffset, -1);
  ASSERT_NE(dwg_State, nullptr);
  EXPECT_EQ(side, dwg_SideRecords);
  for (int i = 0; i < DWG_SLOTS; i++) EXPECT_EQ(side[i], nullptr);
  EXPECT_EQ(dwg_State->codepages.loaded, 0);
  EXPECT_EQ(dwg_State->find_file, &dwg_FindFileDefault);
  EXPECT_EQ(dwg_State->output_buffer_size, 4096);
  EXPECT_EQ(dwg_State->dxf_number.digits, 6);
  EXPECT_EQ(dwg_State->dxf_number.zero_threshold, 5e-7);
  EXPECT_TRUE(dwg_HandleIsNull(&dwg_State->handle_seed));
  uint16_t out = 7;
  EXPECT_EQ(dwg_CodeToCommon(2, 65, &out), 0) << "no tables: every conversion fails";
  EXPECT_EQ(out, 7);
  // Started twice: refused, the first start stays.
  dwg_GlobalState *first = dwg_State;
  EXPECT_EQ(dwg_Init(16, 4096, 4096, 0, 0, nullptr, nullptr, 0), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_CACHE_START);
  EXPECT_EQ(dwg_State, first);
  dwg_Term();
  EXPECT_EQ(dwg_State, nullptr);
  EXPECT_EQ(dwg_SideRecords, nullptr);
  dwg_Term();  // a second shutdown does nothing
  EXPECT_EQ(dwg__LiveBlocks(), live);
}

// The paged file input takes a page count of 1 or more and a page size
// that is a power of two below 32768.
TEST(DwgState, RefusesPageSizesThatAreNotPowersOfTwo) {
  struct Case { int16_t pages, size; int ok; } cases[] = {
      {16, 4096, 1}, {1, 16, 1}, {4, 16384, 1}, {4, 1, 1}, {4, 3000, 0},
      {4, 0, 0},     {4, -4096, 0}, {4, INT16_MIN, 0}, {0, 4096, 0}, {-1, 4096, 0},
  };
  int64_t live = dwg__LiveBlocks();
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages of " + std::to_string(c.size));
    EXPECT_EQ(Start(nullptr, c.size, c.pages), c.ok);
    if (c.ok) {
      EXPECT_EQ(dwg_ErrorCode, 0);
      dwg_Term();
    } else {
      EXPECT_EQ(dwg_ErrorCode, DWG_ERR_CACHE_START);
      EXPECT_EQ(dwg_State, nullptr);
    }
    EXPECT_EQ(dwg__LiveBlocks(), live);
  }
}

// Every allocation of the start-up fails in turn: the state and the side
// table (7), the cache (6), work buffers 3, 4, 1, 2 (11, 12, 9, 10), then
// the code-page loading (182: its file's pages, its blocks, its tables).
// Each failure leaves its code and gives back everything.
TEST(DwgState, EachFailedAllocationLeavesItsCodeAndNoBlock) {
  DwgtScratch scratch;
  // A minimal table file: the header text, zeros for the fixed blocks and
  // one page without pairs, all scrambled.
  std::string data = "KV CODE PAGES B";
  data.push_back('\0');
  std::string body(4 + 100 * 6 + 4229 + 108 * 6 + 4576, '\0');
  body += std::string("\x01\x00", 2) + std::string(8, '\0') + std::string(512, '\0');
  for (char &c : body) c = (char)(c ^ 0xAA);
  std::string path = scratch.Write("pages.tbl", data + body);

  const int32_t expected[] = {DWG_ERR_MEMORY, DWG_ERR_MEMORY, DWG_ERR_CACHE_START, DWG_ERR_WORK3,
                              DWG_ERR_WORK4,  DWG_ERR_WORK1,  DWG_ERR_WORK2};
  int64_t live = dwg__LiveBlocks();
  int n = 1;
  for (;; n++) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    dwg__FailAllocation(n);
    struct dwg_SideRecord **side = (struct dwg_SideRecord **)&n;
    dwg_ErrorCode = 0;
    int16_t ok = dwg_Init(16, 4096, 4096, 0, 0, &side, path.c_str(), 0);
    bool reached = !dwg__AllocFailPending();
    dwg__FailAllocation(0);
    if (ok) {
      EXPECT_FALSE(reached) << "a failed allocation went unnoticed";
      dwg_Term();
      EXPECT_EQ(dwg__LiveBlocks(), live);
      break;
    }
    EXPECT_EQ(dwg_ErrorCode, n <= 7 ? expected[n - 1] : DWG_ERR_CODEPAGE_OPEN);
    EXPECT_EQ(dwg_State, nullptr);
    EXPECT_EQ(side, n == 1 ? (struct dwg_SideRecord **)&n : nullptr);
    EXPECT_EQ(dwg__LiveBlocks(), live);
  }
  // 7 start-up blocks, 16 pages capped at 4, 4 fixed blocks, 3 arrays and
  // one page's single-byte table.
  EXPECT_EQ(n, 7 + 4 + 4 + 3 + 1 + 1);
}

TEST(DwgState, EveryCodeHasAText) {
  std::string generic = dwg_ErrorMessage(-1);
  EXPECT_EQ(generic, dwg_ErrorMessage(DWG_ERR_LAST + 1));
  EXPECT_EQ(generic, dwg_ErrorMessage(INT16_MAX));
  for (int16_t code = 0; code <= DWG_ERR_LAST; code++) {
    const char *text = dwg_ErrorMessage(code);
    ASSERT_NE(text, nullptr) << code;
    EXPECT_GT(strlen(text), 5u) << code;
    EXPECT_NE(generic, text) << code;
  }
  // The codes every part of the library shares have texts of their own.
  std::set<std::string> own;
  for (int16_t code : {0, 172, 173, 182, 183, 204, 205, 206, 207, 208, 209, 210}) own.insert(dwg_ErrorMessage(code));
  EXPECT_EQ(own.size(), 12u);
  EXPECT_NE(std::string(dwg_ErrorMessage(204)).find("read"), std::string::npos);
  EXPECT_NE(std::string(dwg_ErrorMessage(208)).find("DXF"), std::string::npos);
  EXPECT_NE(std::string(dwg_ErrorMessage(210)).find("write"), std::string::npos);
}

TEST(DwgState, VersionMarksAreFoundAsWholeTexts) {
  const char *marks[] = {"AC1002", "AC1003", "AC1004", "AC1006", "AC1009", "AC1012"};
  for (int16_t i = 0; i < 6; i++) {
    EXPECT_EQ(dwg_VersionIndex(marks[i]), i);
    EXPECT_STREQ(dwg_VersionMark(i), marks[i]);
  }
  for (const char *other : {"AC1014", "AC1015", "AC101", "AC10122", "ac1012", "", " AC1012"})
    EXPECT_EQ(dwg_VersionIndex(other), -1) << other;
  EXPECT_EQ(dwg_VersionIndex(nullptr), -1);
  EXPECT_EQ(dwg_VersionMark(6), nullptr);
  EXPECT_EQ(dwg_VersionMark(-1), nullptr);
}

int16_t g_opens = 0;
int16_t CountingOpen() { return ++g_opens, 0; }

// The data-source hooks are copied at start-up: one set later is seen by
// the next start-up only.
TEST(DwgState, DataSourceHooksAreCopiedAtStartUp) {
  int64_t live = dwg__LiveBlocks();
  dwg_SetOpenHook(nullptr);
  ASSERT_EQ(dwg_Init(16, 4096, 4096, 0, 0, nullptr, nullptr, 0), 1);
  dwg_SetOpenHook(CountingOpen);
  EXPECT_EQ(dwg_State->source_open, nullptr);
  dwg_Term();
  ASSERT_EQ(dwg_Init(16, 4096, 4096, 0, 0, nullptr, nullptr, 0), 1);
  EXPECT_EQ(dwg_State->source_open, &CountingOpen);
  dwg_Term();
  dwg_SetOpenHook(nullptr);
  EXPECT_EQ(dwg__LiveBlocks(), live);
}

TEST(DwgState, NamesAreCutToTheirFields) {
  ASSERT_EQ(dwg_Init(16, 4096, 4096, 0, 0, nullptr, nullptr, 0), 1);
  dwg_SetNames("ABCDEFGH", std::string(100, 'x').c_str());
  EXPECT_STREQ(dwg_State->name1, "ABCD");
  EXPECT_EQ(strlen(dwg_State->name2), sizeof dwg_State->name2 - 1);
  dwg_Term();
}

}  // namespace
