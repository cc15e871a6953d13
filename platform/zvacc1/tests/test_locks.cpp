/*
** Model locks between processes that file into one store at once: each
** run is a short process of its own, as zvdwg and zvndf runs are.  A lock
** is held by one live process at a time and never taken from it; a run
** that ends cleanly leaves no lock, and no run reports a lock "left by a
** finished process" when none was.
*/
#include "store_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <csignal>
#include <set>

namespace {

/* A run's work in a child: its own model, then the model every run
** contends for.  While it holds the shared model it keeps a marker file
** made exclusively: a second holder at the same moment finds it (exit 90).
** Exit 0, or the status that failed (plus 100 for the own model). */
int OneRun(const fs::path &root, int run) {
  IUE_batch_init();
  int32_t req[3] = {31, 0, 1}, reply[2];
  if (ZV_bubegn(0, req, reply, 1) || ZV_budriv(1, 1, "A", 1)) return 80;
  const std::string own = "M" + std::to_string(run);
  int16_t s = ZV_buopen(4, 1, "GRP ", "RACE  ", own.c_str(), 1);
  if (!s) s = ZV_bufile(4, 1, "GRP ", "RACE  ", own.c_str(), 1);
  if (s) return 100 + s;
  s = ZV_buopen(4, 1, "GRP ", "RACE  ", "SHARED", 1);
  if (s == ZV_ST_LOCKED) return 0;
  if (s) return s;
  const std::string marker = (root / "holder").string();
  int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return 90;
  close(fd);
  s = ZV_bufile(4, 1, "GRP ", "RACE  ", "SHARED", 1);
  unlink(marker.c_str());
  ZV_buend(1, 1);
  return s;
}

TEST_F(StoreTest, RunsFilingAtOnceNeitherShareNorLeaveALock) {
  /* A folder this process never uses: every child sweeps it as a new run
  ** does. */
  const fs::path folder = root / "A" / "GRP" / "RACE";
  fs::create_directories(folder);
  const int kRuns = 120, kAtOnce = 6;
  std::set<pid_t> running;
  std::map<int, int> codes;   // exit code -> runs
  auto reap = [&] {
    int ws = 0;
    pid_t done = waitpid(-1, &ws, 0);
    if (done <= 0) return;
    running.erase(done);
    codes[WIFEXITED(ws) ? WEXITSTATUS(ws) : 200 + (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0)]++;
  };
  for (int run = 0; run < kRuns; run++) {
    while ((int)running.size() >= kAtOnce) reap();
    const std::string err = (root / ("err." + std::to_string(run))).string();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, 2);
      _exit(OneRun(root, run));
    }
    running.insert(pid);
  }
  while (!running.empty()) reap();
  EXPECT_EQ(codes, (std::map<int, int>{{0, kRuns}}));
  std::string said;
  for (int run = 0; run < kRuns; run++) said += ReadFile(root / ("err." + std::to_string(run)));
  EXPECT_EQ(said, "");
  std::vector<std::string> left;
  for (auto &e : fs::directory_iterator(folder))
    if (e.path().extension() != ".kvm") left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(folder / "SHARED.kvm"));
}

}  // namespace
