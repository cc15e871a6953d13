// The status window: made on the first text only, its size, placement,
// title and the text it was sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/win/zvwin.h"
#include "translator/run/txl_run.h"

namespace {

// Sends text to the status window and reads back the resulting windows by handle, failing the test
// when a handle is unknown. The window and its settings outlast a single call, so the fixture
// resets before and after each test. A main window handle of 0 means that none has been made.
zvwin_Info Info(int32_t w) {
  zvwin_Info info{};
  EXPECT_EQ(zvwin_GetInfo(w, &info), 1);
  return info;
}

class StatusWindow : public ::testing::Test {
 protected:
  void SetUp() override { txl_ResetStatusWindow(); }
  void TearDown() override { txl_ResetStatusWindow(); }
};

TEST_F(StatusWindow, MadeOnlyWhenTextIsSent) {
  // Compared with a starting count, since earlier tests in the same process may have made windows.
  int created = zvwin_CreatedCount();
  txl_SetStatusWindow(TXL_STATUS_TITLE, 0, 0, 1, 800, 400);
  EXPECT_EQ(txl_StatusMainWindow(), 0);
  EXPECT_EQ(zvwin_CreatedCount(), created);
  txl_StatusPrintf("%d lines\n", 3);
  zvwin_Info m = Info(txl_StatusMainWindow());
  EXPECT_STREQ(m.title, TXL_STATUS_TITLE);
  EXPECT_STREQ(m.class_name, TXL_STATUS_CLASS);
  EXPECT_EQ(m.style, 0x00C80000u);
  EXPECT_EQ(m.width, 800);
  EXPECT_EQ(m.height, 400);
  // The fourth argument, 1, centres the window on the desktop; with 0, as in the next test, the
  // given position is used.
  EXPECT_EQ(m.x, (ZVWIN_DESKTOP_WIDTH - 800) / 2);
  EXPECT_EQ(m.y, (ZVWIN_DESKTOP_HEIGHT - 400) / 2);
  EXPECT_EQ(m.visible, 1);
  zvwin_Info e = Info(txl_StatusEditControl());
  EXPECT_STREQ(e.class_name, "edit");
  EXPECT_EQ(e.style, 0x50A00044u);
  EXPECT_EQ(e.parent, txl_StatusMainWindow());
  EXPECT_EQ(e.height, 380);
  EXPECT_EQ(e.readonly, 1);
  EXPECT_EQ(e.fmtlines, 1);
  EXPECT_EQ(e.limit, 0);
  EXPECT_STREQ(e.text, "3 lines\r\n");
}

TEST_F(StatusWindow, SmallSizeRaisedAndPositionKept) {
  txl_SetStatusWindow(nullptr, 30, 40, 0, 10, 10);
  // Null text still makes the window, and the 10 by 10 asked for is raised to 50 by 50.
  txl_StatusWindow(1, nullptr);
  zvwin_Info m = Info(txl_StatusMainWindow());
  EXPECT_EQ(m.width, 50);
  EXPECT_EQ(m.height, 50);
  EXPECT_EQ(m.x, 30);
  EXPECT_EQ(m.y, 40);
}

TEST_F(StatusWindow, LineFeedsBecomeCrLf) {
  txl_SetStatusWindow("T", 0, 0, 1, 100, 100);
  txl_StatusWindow(1, "a\nb\n");
  // The leading line feed follows a finished line, so it leaves an empty line before "c".
  txl_StatusWindow(1, "\nc");
  EXPECT_STREQ(Info(txl_StatusEditControl()).text, "a\r\nb\r\n\r\nc");
}

TEST_F(StatusWindow, LongTextsArriveWhole) {
  txl_SetStatusWindow("T", 0, 0, 1, 100, 100);
  std::string text, want;
  // Makes 15000 characters, well past the 8191 at which formatted text is cut; text sent directly
  // has no such cut.
  for (int i = 0; i < 3000; i++) {
    text += "line\n";
    want += "line\r\n";
  }
  txl_StatusWindow(1, text.c_str());
  EXPECT_EQ(std::string(Info(txl_StatusEditControl()).text), want);
}

TEST_F(StatusWindow, FormattedTextCutAt8191) {
  txl_SetStatusWindow("T", 0, 0, 1, 100, 100);
  std::string big(10000, 'x');
  txl_StatusPrintf("%s", big.c_str());
  EXPECT_EQ(std::string(Info(txl_StatusEditControl()).text), std::string(8191, 'x'));
}

TEST_F(StatusWindow, FprintfToAFileMakesNoWindow) {
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  // Output to an ordinary file keeps its plain line feed and leaves the window unmade.
  txl_StatusFprintf(f, "%s=%d\n", "n", 7);
  rewind(f);
  char buf[32] = {0};
  ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
  fclose(f);
  EXPECT_STREQ(buf, "n=7\n");
  EXPECT_EQ(txl_StatusMainWindow(), 0);
}

TEST_F(StatusWindow, ResetDestroysAndTheSettingsOutliveIt) {
  txl_SetStatusWindow("Kept", 0, 0, 1, 300, 200);
  txl_StatusWindow(1, "one");
  int32_t first = txl_StatusMainWindow();
  txl_ResetStatusWindow();
  zvwin_Info gone;
  EXPECT_EQ(zvwin_GetInfo(first, &gone), 0);
  // Text after a reset makes a new window from the kept title and size, without the earlier "one".
  txl_StatusWindow(1, "two");
  zvwin_Info m = Info(txl_StatusMainWindow());
  EXPECT_STREQ(m.title, "Kept");
  EXPECT_EQ(m.width, 300);
  EXPECT_STREQ(Info(txl_StatusEditControl()).text, "two");
}

}  // namespace
