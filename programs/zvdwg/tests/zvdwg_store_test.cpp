// zvdwg's input direction against a model store it cannot use, end to
// end: no store folder, a user folder the run may not write, a store on a
// read-only file system and one on a full disk before the run.  Each says
// what the store met -- under the drawing's heading and in the log, with
// the folder or file and the system's reason -- fails its drawing and
// keeps the stored models.  The file systems of the last two are a small
// file system mounted over the scratch store in a mount namespace of the
// run's own (nothing outside the scratch folder is touched); where the
// system makes none, those rows skip and say why.
#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

const char kUser[] = "store/A/PROJ/DEMO";

struct Scratch {
  std::string root;
  Scratch() {
    root = zvdwg_StoreScratch("store");
    fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf", Run("zelvar/dxf/sample12.dxf"));
    zvdwg_WriteFile(Run("list.lst"),
                    "config_file:\n  config_file_name = \"cfg.cfg\";\n"
                    "direction_trans:\n  dir = \"INPUT\";\n  logfile = \"run.log\";\n"
                    "  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
                    "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"sample12.dxf\"};\n");
    zvdwg_WriteFile(Run("cfg.cfg"), "input:\n  bylayer = \"NO\";\n");
  }
  ~Scratch() {
    std::error_code ec;
    fs::permissions(Path(kUser), fs::perms::owner_all, fs::perm_options::add, ec);
    zvdwg_RemoveTree(root);
  }
  std::string Path(const std::string &p) const { return root + "/" + p; }
  std::string Run(const std::string &p) const { return root + "/run/" + p; }
  ZvdwgRun Runner() const { return zvdwg_ScratchRun(root); }
  std::string Stored() const {
    std::string all;
    for (auto &e : fs::recursive_directory_iterator(Path("store")))
      all += e.path().string() + "\n" + (e.is_regular_file() ? zvdwg_ReadFile(e.path().string()) : "");
    return all;
  }
};

// The run as a user who may not write the folder: root may write any
// folder, so a root test hands the scratch folder to an unprivileged user
// and runs the program as that user.
const uid_t kNobody = 65534;

void AsUnprivileged(const Scratch &s, ZvdwgRun &r) {
  fs::permissions(s.Path(kUser), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  if (geteuid() != 0) return;
  for (auto &e : fs::recursive_directory_iterator(s.root))
    if (lchown(e.path().c_str(), kNobody, kNobody) != 0) return;
  if (lchown(s.root.c_str(), kNobody, kNobody) != 0) return;
  // A checkout inside a folder only root may enter (a mktemp -d folder)
  // keeps the program from that user: the set-up is refused, not failed.
  r.in_child = [] {
    return setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
           access(ZVDWG_PROGRAM, X_OK) != 0;
  };
}

// A small file system of the run's own over the scratch store, holding a
// fresh copy of the sample store; then full (no byte more fits) or
// mounted read-only.  0, or -1 where the system makes none.
int OwnStoreFileSystem(const std::string &store, bool full) {
  if (unshare(CLONE_NEWNS) != 0) return -1;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return -1;
  if (mount("tmpfs", store.c_str(), "tmpfs", 0, "size=256k") != 0) return -1;
  std::error_code ec;
  fs::copy(ZV_SOURCE_DIR "/examples/store", store, fs::copy_options::recursive, ec);
  if (ec) return -1;
  if (!full) return mount(nullptr, store.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0 ? -1 : 0;
  std::ofstream fill(store + "/fill", std::ios::binary);
  std::string block(4096, 'x');
  while (fill.write(block.data(), (std::streamsize)block.size()) && fill.flush()) {
  }
  return 0;
}

std::function<void(const Scratch &, ZvdwgRun &)> OnOwnFileSystem(bool full) {
  return [full](const Scratch &s, ZvdwgRun &r) {
    std::string store = s.Path("store");
    r.in_child = [store, full] { return OwnStoreFileSystem(store, full); };
  };
}

struct StoreFault {
  const char *name;
  std::function<void(const Scratch &, ZvdwgRun &)> setup;
  std::vector<std::string> says;   // after the drawing's heading, in order ("@" the scratch root)
  std::string logged;              // in the log as well
  std::vector<std::string> not_said;
};

const StoreFault kStoreFaults[] = {
    {"NoStoreFolder", [](const Scratch &s, ZvdwgRun &r) { r.store = s.Path("nostore"); },
     {"Model store: @/nostore: cannot use the model store's root folder: No such file or directory",
      "Error in setting drive to: A."},
     "Model store: @/nostore: cannot use the model store's root folder: No such file or directory",
     {"zvacc1:"}},
    {"UserFolderNotWritable", AsUnprivileged,
     {"The folder @/store/A/PROJ/DEMO of the model store cannot be written (Permission denied)."},
     "The folder @/store/A/PROJ/DEMO of the model store cannot be written (Permission denied).",
     {"Invalid KAVRO", "zvacc1:"}},
    {"ReadOnlyFileSystem", OnOwnFileSystem(false),
     {"The folder @/store/A/PROJ/DEMO of the model store cannot be written (Read-only file system)."},
     "The folder @/store/A/PROJ/DEMO of the model store cannot be written (Read-only file system).",
     {"Invalid KAVRO", "zvacc1:"}},
    {"DiskFullBeforeTheRun", OnOwnFileSystem(true),
     {"Model store: @/store/A/PROJ/DEMO/SAMPLE.kvm.lock: cannot write: No space left on device",
      "The disk is full.", "@/store/A/PROJ/DEMO/SAMPLE.kvm.lock: No space left on device."},
     "@/store/A/PROJ/DEMO/SAMPLE.kvm.lock: No space left on device.",
     {"I/O error", "zvacc1:"}},
};

void PrintTo(const StoreFault &f, std::ostream *os) { *os << f.name; }

class ZvdwgStore : public ::testing::TestWithParam<StoreFault> {};

std::string WithRoot(std::string text, const std::string &root) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root);
  return text;
}

TEST_P(ZvdwgStore, SaysWhatTheStoreMetUnderTheDrawingAndKeepsTheStore) {
  const StoreFault &f = GetParam();
  Scratch s;
  ASSERT_FALSE(s.root.empty());
  const std::string before = s.Stored();
  ZvdwgRun run = s.Runner();
  f.setup(s, run);
  ZvdwgOutcome r = zvdwg_Run(run, 60);
  if (r.code == kSetUpRefused)
    GTEST_SKIP() << "the system refuses the run's set-up here (a file system of the run's own, or the "
                    "program for an unprivileged user)";
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  const std::string err = zvdwg_Flat(r.err);
  size_t at = err.find("--- Drawing file sample12.dxf ---");
  EXPECT_NE(at, std::string::npos) << r.err;
  for (const std::string &say : f.says) {
    size_t found = err.find(WithRoot(say, s.root), at == std::string::npos ? 0 : at);
    EXPECT_NE(found, std::string::npos) << "\"" << say << "\" after the heading in\n" << r.err;
    if (found != std::string::npos) at = found;
  }
  for (const std::string &no : f.not_said) EXPECT_EQ(err.find(no), std::string::npos) << no << "\n" << r.err;
  EXPECT_NE(zvdwg_Flat(zvdwg_ReadFile(s.Run("run.log"))).find(WithRoot(f.logged, s.root)), std::string::npos)
      << zvdwg_ReadFile(s.Run("run.log"));
  EXPECT_EQ(s.Stored(), before) << "the store changed";
}

INSTANTIATE_TEST_SUITE_P(Table, ZvdwgStore, ::testing::ValuesIn(kStoreFaults),
                         [](const auto &info) { return std::string(info.param.name); });


// Runs that file into one store at once, each drawing into a model of its
// own, four at a time and twice over: every run goes through, none says it
// removed a lock left by a finished run, none takes a lock a live process
// holds, and no lock is left once they are done.
TEST(ZvdwgStoreRuns, RunsAtOnceLeaveNoLockAndTakeNoneFromALiveRun) {
  Scratch s;
  ASSERT_FALSE(s.root.empty());
  const int kLists = 16, kAtOnce = 4;
  for (int i = 1; i <= kLists; i++) {
    const std::string n = std::to_string(i);
    zvdwg_WriteFile(s.Run("l" + n + ".lst"),
                    "config_file:\n  config_file_name = \"cfg.cfg\";\n"
                    "direction_trans:\n  dir = \"INPUT\";\n  logfile = \"run" + n + ".log\";\n"
                    "  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
                    "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"M" + n +
                        "\", \"sample12.dxf\"};\n");
  }
  const std::string live = s.Path(kUser) + "/LIVE.kvm.lock";
  const int held = zvdwg_HoldLock(live);
  ASSERT_GE(held, 0);
  for (int round = 0; round < 2; round++) {
    for (int first = 1; first <= kLists; first += kAtOnce) {
      std::vector<std::pair<pid_t, ZvdwgRun>> runs;
      for (int i = first; i < first + kAtOnce; i++) {
        ZvdwgRun run = zvdwg_ScratchRun(s.root, "l" + std::to_string(i) + ".lst");
        run.out_name = "out" + std::to_string(i) + ".txt";
        run.err_name = "err" + std::to_string(i) + ".txt";
        runs.emplace_back(zvdwg_Start(run), run);
      }
      for (auto &[pid, run] : runs) {
        ASSERT_GT(pid, 0);
        ZvdwgOutcome r = zvdwg_Wait(pid, run, 120);
        SCOPED_TRACE(run.args[0]);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_EQ((r.out + r.err).find("removing a lock"), std::string::npos) << r.out << r.err;
      }
    }
  }
  EXPECT_TRUE(fs::exists(live)) << "a live run's lock was removed";
  close(held);
  std::vector<std::string> locks;
  for (auto &e : fs::directory_iterator(s.Path(kUser)))
    if (e.path().extension() == ".lock" && e.path() != live) locks.push_back(e.path().filename().string());
  EXPECT_EQ(locks, std::vector<std::string>{});
  for (int i = 1; i <= kLists; i++)
    EXPECT_TRUE(fs::exists(s.Path(kUser) + "/M" + std::to_string(i) + ".kvm")) << i;
}

}  // namespace
