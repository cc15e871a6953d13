// The exception callback: memory and file-I/O errors end the process at
// once with code 2 after printing the toolkit's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "driver/txl_driver.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/lst/lst_int.h"
#include "toolkit/msg/msg_int.h"

namespace fs = std::filesystem;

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

std::string Slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// In the child: a model of the store filed and held (its temporary
// written, its lock taken, the stored one not yet replaced), as a run
// holds its filings until the translation is whole; then every
// allocation of the message system fails and a message is issued.  Its
// count, its text and the handler's own printing all need memory.
void RunOutWhileHolding(const fs::path &store, int32_t fail_in) {
  close(1);
  setenv("KAVRO_STORE", store.c_str(), 1);
  IUE_batch_init();
  int32_t request[3] = {31, 0, 1}, reply[2] = {0, 0};
  if (ZV_bubegn(0, request, reply, 0) != 0 || ZV_budriv(1, 1, "A", 0) != 0 ||
      ZV_buopen(4, 1, "PROJ", "DEMO", "SAMPLE", 0) != 0)
    _exit(10);
  zvacc_HoldFilings();
  if (ZV_bufile(4, 1, "PROJ", "DEMO", "SAMPLE", 0) != 0) _exit(11);
  msg_Init();
  msg_SetHandler(EXC_MEMORY, txl_FatalExitHandler);
  msg_SetHandler(EXC_FILEIO, txl_FatalExitHandler);
  lst__FailIn = fail_in;
  msg__FailIn = fail_in;
  msg_Issue(0, KTV_NOT_FOUND, MSG_ERROR, "plan.dxf");
  msg_Flush(MSG_F_ALL);
  _exit(12);
}

// Memory that runs out in the message system while it reports, and goes
// on running out while the handler reports that: the handler is entered
// once, prints the fixed " Memory error" without needing memory, lets go
// of what the store holds and exits with 2.  The stored model stays as it
// was, and neither its lock nor its temporary is left.
TEST(TxlFatalExit, MemoryThatRunsOutWhileReportingEndsTheRunOnceWith2) {
  char tmpl[] = "/tmp/txl_handler_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl, store = root / "store";
  fs::copy(ZV_SOURCE_DIR "/examples/store", store, fs::copy_options::recursive);
  const fs::path user = store / "A" / "PROJ" / "DEMO";
  const std::string sample = Slurp(user / "SAMPLE.kvm");
  ASSERT_FALSE(sample.empty());
  // Every allocation failing, and the first failing with the rest going
  // through (the handler then has the memory it asks for).
  for (int32_t fail_in : {-1, 1}) {
    SCOPED_TRACE(fail_in);
    EXPECT_EXIT(RunOutWhileHolding(store, fail_in), testing::ExitedWithCode(2), "Memory error");
    EXPECT_EQ(Slurp(user / "SAMPLE.kvm"), sample);
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(user)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"OVERLAY1.kvm", "PARENT.kvm", "SAMPLE.kvm"}));
  }
  fs::remove_all(root);
}

}  // namespace
