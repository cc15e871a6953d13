// Start-up, issuing into the queue, flushing, last status.
#include <gtest/gtest.h>

#include "toolkit/lst/lst.h"
#include "toolkit/msg/msg.h"

namespace {

// Checks the basic life of a message: each test runs between its own msg_Init and msg_Shutdown, so
// issued messages wait in the queue until msg_Flush prints them to standard error.
struct MsgSmoke : ::testing::Test {
  void SetUp() override { msg_Init(); }
  void TearDown() override { msg_Shutdown(); }
};

TEST_F(MsgSmoke, StartUpLeavesOwnSetsValidAndNothingPending) {
  for (MSG_ID id : {KTV_EXC_NONE, KTV_UNKNOWN_FILETYPE, MSG_FATAL, MPM_NOERR,
                    OLM_RANGE, OTM_NOTFOUND, LSK_BADSIZE, FMT_MDA_ORIG})
    EXPECT_EQ(msg_CheckId(0, id, nullptr, nullptr), 0) << std::hex << id;
  EXPECT_EQ(msg_PendingCount(), 0);
}

TEST_F(MsgSmoke, IssueQueuesAndFlushPrintsNewestFirst) {
  msg_Issue(0, KTV_NOT_FOUND, MSG_ERROR, "a.txt");
  EXPECT_EQ(msg_LastStatus.id, KTV_NOT_FOUND);
  EXPECT_EQ(msg_LastStatus.level, MSG_ERROR);
  // Issued later but at a lower level than the first, so the expected text below proves that the
  // flush orders by age, not by severity.
  msg_Issue(0, KTV_OPEN_ERROR, MSG_WARNING, "b.txt");
  EXPECT_EQ(msg_PendingCount(), 2);
  testing::internal::CaptureStderr();
  msg_Flush(MSG_F_ALL);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out,
            "*** Warning (KTV-OPEN_ERROR) ***\n"
            "Error opening the file 'b.txt'.\n"
            "\n"
            "*** Error (KTV-NOT_FOUND) ***\n"
            "File 'a.txt' does not exist.\n"
            "\n");
  EXPECT_EQ(msg_PendingCount(), 0);
  // Flushing empties the queue and also resets the last status.
  EXPECT_EQ(msg_LastStatus.id, 0);
}

}  // namespace
