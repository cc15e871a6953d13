/*
** Model locks between processes that file into one store at once: each
** run is a short process of its own, as zvdwg and zvndf runs are.  A lock
** is held by one live process at a time and never taken from it; a run
** that ends cleanly leaves no lock, and no run reports a lock "left by a
** finished process" when none was.
*/
#include "store_fixture.h"

#include <fcntl.h>
#include <sys/resource.h>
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

/* A lock file the system will not let the store write (here a file-size
** limit; on a full disk the same with ENOSPC): the open answers the
** status of the reason, zvacc_LastFileError names the lock file and the
** reason, and no lock file is left. */
TEST_F(StoreTest, ALockTheSystemRefusesSaysWhichFileAndWhy) {
  const std::string out = (root / "answer").string();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {1, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(1);
    int16_t s = Create("NEW");
    const char *path = nullptr;
    int err = zvacc_LastFileError(&path);
    lim.rlim_cur = RLIM_INFINITY;
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(1);
    FILE *f = fopen(out.c_str(), "w");
    if (!f) _exit(2);
    fprintf(f, "%d %d %s", s, err, path);
    fclose(f);
    _exit(0);
  }
  int ws = 0;
  ASSERT_EQ(waitpid(pid, &ws, 0), pid);
  ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  EXPECT_EQ(ReadFile(out), std::to_string(ZV_ST_IOERR) + " " + std::to_string(EFBIG) + " " +
                               ModelPath("NEW").string() + ".lock");
  EXPECT_FALSE(fs::exists(ModelPath("NEW").string() + ".lock"));
}

/* The store's reports go to the program's hook, a reason apart from a
** notice, with the file they concern; without a hook to standard error. */
std::vector<std::pair<int, std::string>> g_said;
void Collect(int kind, const char *line) { g_said.emplace_back(kind, line); }

TEST_F(StoreTest, ReportsGoToTheProgramsHook) {
  const fs::path folder = root / "A" / "GRP" / "LEFT";
  fs::create_directories(folder);
  std::ofstream(folder / "OLD.kvm.lock") << "999999\n";
  g_said.clear();
  zvacc_ReportHook was = zvacc_SetReportHook(Collect);
  EXPECT_EQ(was, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_buopen(1, 1, "GRP ", "LEFT  ", "NEW", 1), 0);   /* sweeps the folder */
  EXPECT_EQ(ZV_budriv(1, 1, "Q", 1), ZV_ST_NODRIVE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(zvacc_SetReportHook(nullptr), Collect);
  const std::vector<std::pair<int, std::string>> expected = {
      {ZV_REPORT_NOTICE, (folder / "OLD.kvm.lock").string() + ": removing a lock left by a finished process"},
      {ZV_REPORT_REASON, (root / "Q").string() + ": cannot use the drive folder: No such file or directory"},
  };
  EXPECT_EQ(g_said, expected);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_budriv(1, 1, "Q", 1), ZV_ST_NODRIVE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zvacc1: " + (root / "Q").string() + ": cannot use the drive folder: No such file or directory\n");
}

}  // namespace
