// The connection step: request and mode words, mode by direction, and the
// failure of either call.
#include <string>

#include "platform/zvacc1/zvacc1.h"
#include "txl_run_fixture.h"

namespace {

// Checks the calls behind txl_OpenDraftingConnection by comparing their trace and by making one of
// them fail. SetUp begins with an empty trace, Open sets the direction and returns the status, and
// TearDown ends the connection and clears the fault, so that the next test starts clear of both.
class Connection : public TxlRun {
 protected:
  void SetUp() override {
    TxlRun::SetUp();
    zvacc_TraceClear();
    zvacc_TraceEnable(1);
  }
  void TearDown() override {
    ZV_buend(1, 1);
    zvacc_InjectFault(nullptr, 0);
    zvacc_TraceEnable(0);
    zvacc_TraceClear();
    TxlRun::TearDown();
  }
  MSG_ID Open(const char *dir) {
    free(txl_Options.dir);
    txl_Options.dir = strdup(dir);
    // Starts at a value no test expects, so a status that is never written shows up as a failure.
    MSG_ID st = -1;
    txl_OpenDraftingConnection(&st);
    return st;
  }
};

TEST_F(Connection, ModeByDirection) {
  struct {
    const char *dir;
    const char *call;
  } cases[] = {
    {"OUTPUT", "ZV_bubegn 10 31 1 1 567\nZV_bumode 1 1 0 11 567\n"},
    {"INPUT", "ZV_bubegn 0 31 1 1 567\nZV_bumode 1 1 0 11 567\n"},
  };
  for (auto &c : cases) {
    zvacc_TraceClear();
    EXPECT_EQ(Open(c.dir), 0);
    EXPECT_EQ(std::string(zvacc_TraceText()), c.call);
    EXPECT_EQ(txl_ConnectionHandle, 1);
    // Ended inside the loop because the next direction expects handle 1 again.
    ZV_buend(1, 1);
  }
}

TEST_F(Connection, ModeFailureReportedOnce) {
  zvacc_InjectFault("ZV_bumode", ZV_ST_INVALID);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Open("OUTPUT"), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(txl_ConnectionHandle, 1);   // the reply's value is kept
  size_t at = err.find("Unable to initialize the KAVRO system.");
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find("Unable to initialize", at + 1), std::string::npos) << err;
  EXPECT_EQ(msg_PendingCount(), 0);
}

TEST_F(Connection, BeginFailureLeavesNoHandle) {
  zvacc_InjectFault("ZV_bubegn", ZV_ST_NODRIVE);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Open("INPUT"), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(txl_ConnectionHandle, 0);
  // The trace stops after the first call: when the begin fails, no mode call may follow.
  EXPECT_EQ(std::string(zvacc_TraceText()), "ZV_bubegn 0 31 1 1 567\n");
}

}  // namespace
