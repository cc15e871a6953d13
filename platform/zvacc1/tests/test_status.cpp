/*
** Statuses from real conditions, locks between processes, atomic filing,
** fault injection and the call trace.
*/
#include "store_fixture.h"
#include "platform/tmpfile/zvtmp.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

namespace {

Buf Point() {
  Buf b;
  b.Attr(3, 1);
  b.I(2, 11);
  return b;
}

TEST_F(StoreTest, OpenStatusesFromRealConditions) {
  ASSERT_EQ(Create("THERE"), 0);
  ASSERT_EQ(File("THERE"), 0);
  ASSERT_EQ(Create("BIG"), 0);
  for (int i = 0; i < 5; i++) Add(100, Point());
  ASSERT_EQ(File("BIG"), 0);
  ASSERT_EQ(Create("SECRET"), 0);
  ASSERT_EQ(File("SECRET"), 0);
  std::string s = ReadFile(ModelPath("SECRET"));
  s.insert(s.find('\n') + 1, "PASSWORD \"pw\"\n");
  WriteModel("SECRET", s);
  Reconnect();
  zvacc_SetElementLimit(1, 4);
  EXPECT_EQ(Create("THERE"), ZV_ST_EXISTS);
  EXPECT_EQ(OpenRead("NOT THERE"), ZV_ST_NOTFOUND);
  EXPECT_EQ(ZV_buopen(2, 1, "NONE", "USER  ", "THERE", 1), ZV_ST_NOGROUP);
  EXPECT_EQ(ZV_buopen(2, 1, "GRP ", "NOBODY", "THERE", 1), ZV_ST_NOGROUP);
  EXPECT_EQ(OpenRead("BIG"), ZV_ST_TOOLARGE);
  EXPECT_EQ(OpenRead("SECRET"), ZV_ST_PASSWORD);
  EXPECT_EQ(ZV_budriv(1, 1, "Q", 1), ZV_ST_NODRIVE);
  fs::create_directories(root / "Q");
  ASSERT_EQ(ZV_budriv(1, 1, "Q", 1), 0);
  fs::remove(root / "Q");
  EXPECT_EQ(OpenRead("THERE"), ZV_ST_NODRIVE);
}

TEST_F(StoreTest, FilingStatusesFromRealConditions) {
  ASSERT_EQ(Create("ONE"), 0);
  ASSERT_EQ(File("ONE"), 0);
  EXPECT_EQ(ZV_bufile(3, 1, "GRP ", "USER  ", "ONE", 1), ZV_ST_EXISTS);
  EXPECT_EQ(ZV_bufile(4, 1, "NONE", "USER  ", "ONE", 1), ZV_ST_NOGROUP);
  EXPECT_EQ(ZV_bufile(4, 1, "GRP ", "NOBODY", "ONE", 1), ZV_ST_NOUSER);
  std::ofstream(root / "A" / "GRP" / ".locked") << "";
  EXPECT_EQ(File("ONE"), ZV_ST_GROUPLOCK);
  fs::remove(root / "A" / "GRP" / ".locked");
  if (geteuid() != 0) {
    fs::permissions(ModelPath("ONE"), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(File("ONE"), ZV_ST_READONLY);
    fs::permissions(ModelPath("ONE"), fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(root / "A" / "GRP" / "USER", fs::perms::owner_write,
                    fs::perm_options::remove);
    EXPECT_EQ(File("OTHER"), ZV_ST_USRDENIED);
    fs::permissions(root / "A" / "GRP" / "USER", fs::perms::owner_write,
                    fs::perm_options::add);
  }
  /* every space holds one model; space 2 files independently */
  ASSERT_EQ(Create("TWO", 2), 0);
  EXPECT_EQ(File("TWO", 2), 0);
  EXPECT_EQ(ZV_bufile(4, 2, "GRP ", "USER  ", "ONE", 1), ZV_ST_LOCKED);
}

TEST_F(StoreTest, DeleteStatuses) {
  ASSERT_EQ(Create("GONE"), 0);
  ASSERT_EQ(File("GONE"), 0);
  EXPECT_EQ(ZV_buddwg(1, "GRP ", "USER  ", "GONE", 1), ZV_ST_LOCKED); /* still open */
  ASSERT_EQ(Create("SOMETHING ELSE"), 0);
  EXPECT_EQ(ZV_buddwg(1, "GRP ", "USER  ", "GONE", 1), 0);
  EXPECT_FALSE(fs::exists(ModelPath("GONE")));
  EXPECT_EQ(ZV_buddwg(1, "GRP ", "USER  ", "GONE", 1), ZV_ST_NOTFOUND);
  EXPECT_EQ(ZV_buddwg(1, "NONE", "USER  ", "GONE", 1), ZV_ST_NOGROUP);
  /* the input direction's order: create answers 10, delete, create again */
  ASSERT_EQ(Create("AGAIN"), 0);
  ASSERT_EQ(File("AGAIN"), 0);
  EXPECT_EQ(Create("AGAIN", 2), ZV_ST_LOCKED); /* space 1 writes it */
  EXPECT_EQ(ZV_buddwg(1, "GRP ", "USER  ", "AGAIN", 1), ZV_ST_LOCKED);
  ZV_buend(1, 1);
  Connect();
  EXPECT_EQ(Create("AGAIN", 2), ZV_ST_EXISTS);
  EXPECT_EQ(ZV_buddwg(1, "GRP ", "USER  ", "AGAIN", 1), 0);
  EXPECT_EQ(Create("AGAIN", 2), 0);
}

/* Runs fn in a child process with a connection of its own and returns
** its status. */
int16_t InChild(const std::function<int16_t()> &fn) {
  pid_t pid = fork();
  if (pid == 0) {
    IUE_batch_init();
    int32_t req[3] = {31, 0, 1}, reply[2];
    if (ZV_bubegn(0, req, reply, 100010) || ZV_budriv(1, 2, "A", 1)) _exit(250);
    _exit(fn());
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  return WIFEXITED(ws) ? (int16_t)WEXITSTATUS(ws) : (int16_t)-1;
}

TEST_F(StoreTest, SecondWriterOfOneModelGetsLocked) {
  ASSERT_EQ(Create("SHARED"), 0);
  ASSERT_EQ(File("SHARED"), 0);
  auto edit = [] { return ZV_buopen(3, 2, "GRP ", "USER  ", "SHARED", 1); };
  auto read = [] { return ZV_buopen(2, 2, "GRP ", "USER  ", "SHARED", 1); };
  auto file = [] {
    int16_t s = ZV_buopen(1, 2, "GRP ", "USER  ", "FRESH", 1);
    return s ? s : ZV_bufile(4, 2, "GRP ", "USER  ", "SHARED", 1);
  };
  EXPECT_EQ(InChild(edit), ZV_ST_LOCKED);
  EXPECT_EQ(InChild(read), ZV_ST_LOCKED);
  EXPECT_EQ(InChild(file), ZV_ST_LOCKED);
  ZV_buend(1, 1); /* releases the lock */
  EXPECT_EQ(InChild(edit), 0);
  /* a lock left by a process that died is taken over */
  Connect();
  std::ofstream(ModelPath("SHARED").string() + ".lock") << "999999\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", "SHARED", 1), 0);
  testing::internal::GetCapturedStderr();
}

/* What killed runs leave in a user folder -- temporaries of a filing and
** locks, among them those of names nobody opens again -- goes the first
** time a later process uses the folder; what a live process holds stays. */
TEST_F(StoreTest, LeftoversOfGoneProcessesGoWhenTheFolderIsNextUsed) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  char host[64];
  zvtmp_HostTag(host);
  const std::string gone = std::to_string(child), live = std::to_string(getppid());
  const fs::path folder = root / "A" / "GRP" / "USER";
  struct Case {
    std::string name, text;
    bool removed;
  } cases[] = {
      {"SHARED.kvm.zvtmp." + gone + "." + host + ".Ab12Cd", "KAVRO-MODEL 1\n", true},
      {"NDF$" + gone + ".kvm.lock", gone + "\n", true},
      {"OTHER.kvm.lock", std::to_string(getpid()) + "\n", true},   // this pid, not held
      {"LIVE.kvm.lock", live + "\n", false},
      {"LIVE.kvm.zvtmp." + live + "." + host + ".Ab12Cd", "", false},
  };
  for (const Case &c : cases) std::ofstream(folder / c.name) << c.text;
  /* A live run holds its lock file open under a record lock. */
  int held = HoldLock(folder / "LIVE.kvm.lock");
  ASSERT_GE(held, 0);
  testing::internal::CaptureStderr();
  ASSERT_EQ(Create("SHARED"), 0);
  std::string said = testing::internal::GetCapturedStderr();
  for (const Case &c : cases) EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
  EXPECT_NE(said.find("removing a lock left by a finished process"), std::string::npos) << said;
  ASSERT_EQ(File("SHARED"), 0);
  EXPECT_TRUE(fs::exists(folder / "LIVE.kvm.lock"));
  EXPECT_EQ(Create("LIVE"), ZV_ST_LOCKED);
  close(held);
}

/* Held filings replace the stored models all together at the commit, or
** none of them when dropped (or when the connection ends first); until
** then each filed name stays locked and nothing else is in the folder but
** the held temporaries. */
TEST_F(StoreTest, HeldFilingsReplaceAllOrNone) {
  ASSERT_EQ(Create("ONE"), 0);
  ASSERT_EQ(File("ONE"), 0);
  ASSERT_EQ(Create("TWO"), 0);
  ASSERT_EQ(File("TWO"), 0);
  const std::string one = ReadFile(ModelPath("ONE")), two = ReadFile(ModelPath("TWO"));
  const fs::path folder = root / "A" / "GRP" / "USER";
  auto temporaries = [&] {
    int n = 0;
    for (auto &e : fs::directory_iterator(folder)) n += e.path().string().find(".zvtmp.") != std::string::npos;
    return n;
  };
  struct Case {
    const char *how;
    bool replaced;
  } cases[] = {{"drop", false}, {"end", false}, {"commit", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    ZV_buend(1, 1);
    Connect();
    zvacc_HoldFilings();
    ASSERT_EQ(ZV_buopen(4, 1, "GRP ", "USER  ", "ONE", 1), 0);
    Add(100, Point());
    ASSERT_EQ(File("ONE"), 0);
    ASSERT_EQ(ZV_buopen(4, 1, "GRP ", "USER  ", "TWO", 1), 0);   // ONE's lock stays held
    Add(100, Point());
    ASSERT_EQ(File("TWO"), 0);
    EXPECT_EQ(temporaries(), 2);
    EXPECT_EQ(InChild([] { return ZV_buopen(3, 2, "GRP ", "USER  ", "ONE", 1); }), ZV_ST_LOCKED);
    EXPECT_EQ(ReadFile(ModelPath("ONE")), one);
    if (std::string(c.how) == "drop") zvacc_DropFilings();
    if (std::string(c.how) == "end") ZV_buend(1, 1);
    if (std::string(c.how) == "commit") {
      char failed[21] = "x";
      EXPECT_EQ(zvacc_CommitFilings(failed), 0);
      EXPECT_STREQ(failed, "");
    }
    EXPECT_EQ(ReadFile(ModelPath("ONE")) != one, c.replaced);
    EXPECT_EQ(ReadFile(ModelPath("TWO")) != two, c.replaced);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_FALSE(fs::exists(ModelPath("ONE").string() + ".lock"));
    EXPECT_FALSE(fs::exists(ModelPath("TWO").string() + ".lock"));
  }
}

TEST_F(StoreTest, UnfiledChangesLeaveTheStoredModelUntouched) {
  ASSERT_EQ(Create("KEEP"), 0);
  Add(100, Point());
  ASSERT_EQ(File("KEEP"), 0);
  std::string before = ReadFile(ModelPath("KEEP"));
  ASSERT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", "KEEP", 1), 0);
  Add(100, Point());
  ZV_buend(1, 1);
  EXPECT_EQ(ReadFile(ModelPath("KEEP")), before);
  Connect();
  /* a failed filing keeps the old file and leaves no temporary behind */
  ASSERT_EQ(ZV_buopen(3, 1, "GRP ", "USER  ", "KEEP", 1), 0);
  for (int i = 0; i < 300; i++) Add(100, Point());
  /* A file-size limit below the model's size: the write fails (EFBIG, the
  ** signal ignored as the programs ignore it).  The limit holds for the
  ** captured standard error too, so it leaves room for the message. */
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {4096, old_limit.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::internal::CaptureStderr();
  int16_t refused = File("KEEP");
  std::string said = testing::internal::GetCapturedStderr();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(refused, ZV_ST_IOERR);
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  /* The caller's reason: the system's, with the model file (not its
  ** temporary). */
  const char *failed = nullptr;
  EXPECT_EQ(zvacc_LastFileError(&failed), EFBIG);
  EXPECT_EQ(std::string(failed), ModelPath("KEEP").string());
  EXPECT_EQ(ReadFile(ModelPath("KEEP")), before);
  for (auto &e : fs::directory_iterator(root / "A" / "GRP" / "USER"))
    EXPECT_EQ(e.path().string().find(".zvtmp."), std::string::npos) << e.path();
  EXPECT_EQ(File("KEEP"), 0);
  EXPECT_EQ(zvacc_LastFileError(&failed), 0);
  EXPECT_STREQ(failed, "");
  EXPECT_NE(ReadFile(ModelPath("KEEP")), before);
  for (auto &e : fs::directory_iterator(root / "A" / "GRP" / "USER"))
    EXPECT_EQ(e.path().string().find(".zvtmp."), std::string::npos) << e.path();
}

/* Mode 4 opens an empty model under a stored name; the stored one stays
** until the new one is filed over it. */
TEST_F(StoreTest, ReplacingOpenKeepsTheStoredModelUntilFiled) {
  ASSERT_EQ(Create("KEEP"), 0);
  Add(100, Point());
  ASSERT_EQ(File("KEEP"), 0);
  std::string before = ReadFile(ModelPath("KEEP"));
  ASSERT_EQ(Create("KEEP"), ZV_ST_EXISTS);
  ASSERT_EQ(ZV_buopen(4, 1, "GRP ", "USER  ", "KEEP", 1), 0);
  Add(100, Point());
  Add(100, Point());
  EXPECT_EQ(ReadFile(ModelPath("KEEP")), before);
  ZV_buend(1, 1);
  EXPECT_EQ(ReadFile(ModelPath("KEEP")), before);
  Connect();
  ASSERT_EQ(ZV_buopen(4, 1, "GRP ", "USER  ", "KEEP", 1), 0);
  Add(100, Point());
  Add(100, Point());
  ASSERT_EQ(File("KEEP"), 0);
  ASSERT_EQ(OpenRead("KEEP"), 0);
  int32_t next = 0, n = 0;
  for (int32_t cur = 1; ZV_bunext(1, 1, cur, &next, 1) == 0 && next; cur = next) n++;
  EXPECT_EQ(n, 2);
  /* A new name opens as in mode 1. */
  EXPECT_EQ(ZV_buopen(4, 1, "GRP ", "USER  ", "FRESH", 1), 0);
  EXPECT_EQ(ZV_buopen(5, 1, "GRP ", "USER  ", "FRESH", 1), ZV_ST_INVALID);
}

TEST_F(StoreTest, ElementLimitGivesModelFull) {
  zvacc_SetElementLimit(1, 3);
  ASSERT_EQ(Create("FULL"), 0);
  Buf b = Point();
  int32_t p = 0;
  for (int i = 0; i < 3; i++) ASSERT_EQ(ZV_buadd(1, 1, 100, b.data(), &p, 1029), 0);
  EXPECT_EQ(ZV_buadd(1, 1, 100, b.data(), &p, 1029), ZV_ST_FULL);
  ASSERT_EQ(ZV_budel(1, 1, &p, 1), 0);
  EXPECT_EQ(ZV_buadd(1, 1, 100, b.data(), &p, 1029), 0);
  int32_t det = 0, w;
  for (int i = 0; i < ZV_MAX_DETAILS; i++) ASSERT_EQ(ZV_bubdtl(1, 1, &det, &w, 222), 0);
  EXPECT_EQ(ZV_bubdtl(1, 1, &det, &w, 222), ZV_ST_MORE);
  int32_t count = 0;
  std::vector<int32_t> list(ZV_MAX_DETAILS);
  EXPECT_EQ(ZV_budrct(3, 1, &count, list.data(), 1), 0);
  EXPECT_EQ(count, ZV_MAX_DETAILS);
}

TEST_F(StoreTest, FaultInjectionReachesEveryStatusTheCallersActOn) {
  ASSERT_EQ(Create("FAULTS"), 0);
  struct {
    const char *op;
    std::vector<int16_t> statuses;
    std::function<int16_t()> call;
  } table[] = {
      {"ZV_buopen", {5, 10, 13, 16, 18, 23, 24, 25, 30, 31, 200},
       [this] { return OpenRead("FAULTS"); }},
      {"ZV_bufile", {10, 11, 13, 14, 16, 20, 23, 24, 25, 26, 27, 70, 71, 72, 73},
       [this] { return File("FAULTS"); }},
      {"ZV_buddwg", {13, 18, 20, 30}, [] { return ZV_buddwg(1, "GRP ", "USER  ", "X", 1); }},
      {"ZV_buadd", {6, 8}, [] {
         Buf b = Point();
         int32_t p;
         return ZV_buadd(1, 1, 100, b.data(), &p, 1029);
       }},
      {"ZV_budrct", {4}, [] {
         int32_t n, l[4];
         return ZV_budrct(1, 1, &n, l, 1);
       }},
      {"ZV_qsym1", {4}, [] {
         int32_t n, l[4];
         return ZV_qsym1(1, 2, 1, &n, l);
       }},
      {"ZV_bunext", {4}, [] {
         int32_t n;
         return ZV_bunext(1, 1, 1, &n, 1);
       }},
      {"ZV_bubegn", {1}, [] {
         int32_t r[3] = {31, 1, 1}, rep[2];
         return ZV_bubegn(10, r, rep, 567);
       }},
  };
  for (auto &t : table)
    for (int16_t st : t.statuses) {
      SCOPED_TRACE(t.op);
      zvacc_InjectFault(t.op, st);
      EXPECT_EQ(t.call(), st);
    }
  /* the fault is used once */
  zvacc_InjectFault("ZV_bunext", 4);
  int32_t n;
  EXPECT_EQ(ZV_bunext(1, 1, 1, &n, 1), 4);
  EXPECT_EQ(ZV_bunext(1, 1, 1, &n, 1), 4); /* empty model: real end */
  ASSERT_EQ(File("FAULTS"), 0);
}

TEST_F(StoreTest, TraceListsCallsWithTheirArguments) {
  zvacc_TraceEnable(1);
  ASSERT_EQ(Create("TRACED"), 0);
  Buf b = Point();
  int32_t p;
  ASSERT_EQ(ZV_buadd(1, 1, 100, b.data(), &p, 1029), 0);
  EXPECT_EQ(std::string(zvacc_TraceText()),
            "ZV_buopen 1 1 GRP  USER   TRACED 1\nZV_buadd 1 1 100 1029\n");
}

} // namespace

namespace {

/* Without $KAVRO_STORE the store is "kavro-store" in the directory the
** program started in, even when it moves elsewhere before connecting. */
TEST(StoreRoot, DefaultsToTheStartDirectory) {
  char tmpl[] = "/tmp/zvacc1-root-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path start = tmpl;
  fs::create_directories(start / "kavro-store" / "A" / "GRP" / "USER");
  fs::create_directories(start / "elsewhere");
  fs::path old = fs::current_path();
  const char *env = getenv("KAVRO_STORE");
  std::string saved = env ? env : "";
  unsetenv("KAVRO_STORE");
  fs::current_path(start);
  ASSERT_EQ(IUE_batch_init(), 0);
  fs::current_path(start / "elsewhere");
  int32_t req[3] = {31, 0, 1}, reply[2];
  ASSERT_EQ(ZV_bubegn(0, req, reply, 100010), 0);
  ASSERT_EQ(ZV_budriv(1, 2, "A", 1), 0);
  ASSERT_EQ(ZV_buopen(1, 2, "GRP ", "USER  ", "ROOTED", 1), 0);
  EXPECT_EQ(ZV_bufile(4, 2, "GRP ", "USER  ", "ROOTED", 1), 0);
  ZV_buend(1, 999);
  EXPECT_TRUE(fs::exists(start / "kavro-store" / "A" / "GRP" / "USER" / "ROOTED.kvm"));
  fs::current_path(old);
  if (!saved.empty()) setenv("KAVRO_STORE", saved.c_str(), 1);
  fs::remove_all(start);
}

} // namespace
