// The exception callback: memory and file-I/O errors end the process at
// once with code 2 after printing the toolkit's text.
#include <gtest/gtest.h>

#include <unistd.h>

#include "driver/txl_driver.h"

namespace {

// Runs in the death-test child, which reads standard error only: the text
// is a failure's and must be there (standard output is closed).
void RaiseIn(MSG_ID exc_class, MSG_ID message) {
  close(1);
  msg_Init();
  msg_SetHandler(EXC_MEMORY, txl_FatalExitHandler);
  msg_SetHandler(EXC_FILEIO, txl_FatalExitHandler);
  msg_RaiseException(0, exc_class, message);
  _exit(0);
}

TEST(TxlFatalExit, MemoryAndFileErrorsExitWith2) {
  EXPECT_EXIT(RaiseIn(EXC_MEMORY, KTV_EXC_MEMORY), testing::ExitedWithCode(2), "Memory error");
  EXPECT_EXIT(RaiseIn(EXC_FILEIO, KTV_EXC_FILEIO), testing::ExitedWithCode(2), "File I/O error");
}

}  // namespace
