// zvdwg as a hostile or an unlucky user meets it, end to end through the
// program in scratch folders: every failure is reported and ends the run
// with exit code 1 (2 for a file-I/O error), a good output file is never
// replaced by an empty, partial or wrong one, nothing but a regular file
// is written, no run hangs, and no temporary outlives its run -- not even
// a killed one, once the next run has started.  No test touches a real
// device node: a FIFO in the scratch folder stands in for one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dxw_fixture.h"
#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

const char kPrevious[] = "previous good file\r\n";
const char kModels[] = "store/A/PROJ/DEMO/";

// A parent of two members (ONE and TWO, each a copy of the sample's
// overlay member).
const char kParentOfTwo[] =
    "KAVRO-MODEL 1\n"
    "DESCRIPTION \"Parent model with two overlay members\"\n"
    "ENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
    "OVERLAY 1 \"ONE\" 1 0 3\n"
    "OVERLAY 2 \"TWO\" 1 0 3\n"
    "ELEMENT 2 1080 0 1 : 0 10 0 0 0 0 0 0 0 1 1 1 1 0 1 \"ONE                 \"\n"
    "ELEMENT 3 1080 0 1 : 0 10 0 0 0 0 0 0 0 2 1 1 1 0 1 \"TWO                 \"\n"
    "END\n";

std::string Entry(const char *model, const char *file = "out.dxf") {
  return std::string("{\"A\", \"PROJ\", \"DEMO\", \"") + model + "\", \"" + file + "\"}";
}

// One scratch folder: the sample store (with the models above) in
// store/, the run's folder run/ with its list, configuration and output
// folder run/zelvar/dxf/, and run/tmp/ as TMPDIR.
struct Scratch {
  std::string root;
  Scratch() {
    root = zvdwg_ScratchDir("faults");
    fs::copy(ZV_SOURCE_DIR "/examples/store", root + "/store", fs::copy_options::recursive);
    fs::create_directories(Run("zelvar/dxf"));
    fs::create_directories(Run("tmp"));
    fs::copy_file(Path(std::string(kModels) + "OVERLAY1.kvm"), Path(std::string(kModels) + "ONE.kvm"));
    fs::copy_file(Path(std::string(kModels) + "OVERLAY1.kvm"), Path(std::string(kModels) + "TWO.kvm"));
    zvdwg_WriteFile(Path(std::string(kModels) + "PAR2.kvm"), kParentOfTwo);
    fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", Run("cfg.cfg"));
  }
  ~Scratch() {
    if (held_lock >= 0) close(held_lock);
    zvdwg_RemoveTree(root);
  }
  // A model lock this process holds as a live run would (zvdwg_HoldLock).
  mutable int held_lock = -1;
  std::string Path(const std::string &p) const { return root + "/" + p; }
  std::string Run(const std::string &p) const { return root + "/run/" + p; }
  std::string Out(const std::string &name) const { return Run("zelvar/dxf/" + name); }
  std::string Model(const std::string &name) const { return Path(std::string(kModels) + name); }

  // The drawing list run/list.lst.
  void List(const std::string &entries, const char *overwrite = "YES",
            const char *log = "run.log", const char *cfg = "cfg.cfg") const {
    zvdwg_WriteFile(Run("list.lst"), std::string("config_file:\n  config_file_name = \"") + cfg +
                                         "\";\ndirection_trans:\n  dir = \"OUTPUT\";\n"
                                         "  logfile = \"" + log + "\";\n  overwrite = \"" +
                                         overwrite + "\";\ntranslations:\n  trans_list = " +
                                         entries + ";\n");
  }
  ZvdwgRun Runner(const std::string &list = "list.lst") const {
    ZvdwgRun r;
    r.dir = Run("");
    r.args = {list};
    r.store = Path("store");
    r.tmpdir = Run("tmp");
    return r;
  }
  // A run of model GEN (n lines) over a previous out.dxf.
  ZvdwgRun Generated(int n) const {
    zvdwg_WriteFile(Model("GEN.kvm"), zvdwg_LinesModel(n));
    zvdwg_WriteFile(Out("out.dxf"), kPrevious);
    List(Entry("GEN"));
    return Runner();
  }
  // Temporaries anywhere in the scratch folder.
  std::vector<std::string> Temporaries() const { return zvdwg_Temporaries(root); }
};

// A sparse file of the size: nothing of it is ever read.
void Sparse(const std::string &path, uintmax_t size) {
  zvdwg_WriteFile(path, "");
  fs::resize_file(path, size);
}

// A FIFO in place of whatever was at the path.
void Fifo(const std::string &path) {
  fs::remove(path);
  mkfifo(path.c_str(), 0600);
}

bool IsFifo(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// ---- The table ----------------------------------------------------------

struct Fault {
  const char *name;
  std::string entries;
  const char *overwrite;
  std::function<void(const Scratch &)> setup;
  const char *list;                    // the list argument
  int code;
  std::vector<std::string> says;       // in stderr, in this order
  std::vector<std::string> kept;       // files byte for byte unchanged (run/...)
  bool saves_the_rest = false;         // out.dxf replaced by what did translate
};

const Fault kFaults[] = {
    {"MissingModel", Entry("NOPE"), "YES", nullptr, "list.lst", 1,
     {"NOPE", "was not found.", "1 of the 1 translations"}, {"zelvar/dxf/out.dxf"}},
    {"LockedModel", Entry("SAMPLE"), "YES",
     [](const Scratch &s) { s.held_lock = zvdwg_HoldLock(s.Model("SAMPLE.kvm.lock")); },
     "list.lst", 1, {"SAMPLE", "is locked."}, {"zelvar/dxf/out.dxf"}},
    {"OnlyMemberTruncated", Entry("PARENT"), "YES",
     [](const Scratch &s) { fs::resize_file(s.Model("OVERLAY1.kvm"), 300); }, "list.lst", 1,
     {"Model ID - OVERLAY1", "the file is not written."}, {"zelvar/dxf/out.dxf"}},
    {"OneOfTwoMembersTruncated", Entry("PAR2"), "YES",
     [](const Scratch &s) { fs::resize_file(s.Model("TWO.kvm"), 300); }, "list.lst", 1,
     {"Model ID - TWO", "1 of the 1 translations"}, {}, true},
    {"ListSyntaxError", Entry("SAMPLE") + ",\n " + Entry("PARENT") + " " + Entry("SAMPLE", "s2.dxf"),
     "YES", nullptr, "list.lst", 1, {"Syntax Error", "Error reading list.lst file."},
     {"zelvar/dxf/out.dxf"}},
    {"ExistingOutputWithoutOverwrite", Entry("SAMPLE"), "NO", nullptr, "list.lst", 1,
     {"already exists."}, {"zelvar/dxf/out.dxf"}},
    {"FifoAtTheOutputName", Entry("SAMPLE"), "YES",
     [](const Scratch &s) { Fifo(s.Out("out.dxf")); }, "list.lst", 1, {"a FIFO, and only a regular file"}, {}},
    {"FifoAsModel", Entry("FIFOM"), "YES",
     [](const Scratch &s) { Fifo(s.Model("FIFOM.kvm")); }, "list.lst", 1,
     {"FIFOM.kvm: not a regular file", "is invalid."}, {"zelvar/dxf/out.dxf"}},
    {"FifoAsLock", Entry("SAMPLE"), "YES",
     [](const Scratch &s) { Fifo(s.Model("SAMPLE.kvm.lock")); }, "list.lst", 1,
     {"SAMPLE.kvm.lock: not a regular file", "is locked."}, {"zelvar/dxf/out.dxf"}},
    {"FifoAsList", Entry("SAMPLE"), "YES",
     [](const Scratch &s) { Fifo(s.Run("fifo.lst")); }, "fifo.lst", 1,
     {"'fifo.lst' is not a regular file", "Error reading fifo.lst file."}, {"zelvar/dxf/out.dxf"}},
    {"FifoAsConfiguration", Entry("SAMPLE"), "YES",
     [](const Scratch &s) { Fifo(s.Run("cfg.cfg")); }, "list.lst", 1, {"'cfg.cfg' is not a regular file", "Error reading cfg.cfg file."},
     {"zelvar/dxf/out.dxf"}},
    {"ModelPastTheLimit", Entry("HUGE"), "YES",
     [](const Scratch &s) { Sparse(s.Model("HUGE.kvm"), (1ull << 30) + 1); }, "list.lst", 1, {"HUGE.kvm: larger than 1073741824 bytes", "Model too large"},
     {"zelvar/dxf/out.dxf"}},
    {"ListPastTheLimit", Entry("SAMPLE"), "YES",
     [](const Scratch &s) { Sparse(s.Run("huge.lst"), (64ull << 20) + 1); }, "huge.lst", 1, {"'huge.lst' is larger than 67108864 bytes"}, {"zelvar/dxf/out.dxf"}},
    // A log through a symbolic link: the run goes on without a log and succeeds.
    {"LogIsASymbolicLink", Entry("SAMPLE", "new.dxf"), "YES",
     [](const Scratch &s) {
       zvdwg_WriteFile(s.Run("target.txt"), "precious\n");
       fs::create_symlink("target.txt", s.Run("run.log"));
     },
     "list.lst", 0, {"The log file run.log is a symbolic link"},
     {"target.txt", "zelvar/dxf/out.dxf"}},
    // A log that is a file of the run ends it before anything is written.
    {"LogIsTheConfiguration", Entry("SAMPLE", "new.dxf"), "YES", nullptr, "list.lst", 1,
     {"The log file cfg.cfg is the configuration file, cfg.cfg: it is not written over"},
     {"cfg.cfg", "zelvar/dxf/out.dxf"}},
};

void PrintTo(const Fault &f, std::ostream *os) { *os << f.name; }

class ZvdwgFault : public ::testing::TestWithParam<Fault> {};

TEST_P(ZvdwgFault, ReportedExitCodeNothingLostNoTemporary) {
  const Fault &f = GetParam();
  Scratch s;
  ASSERT_FALSE(s.root.empty());
  zvdwg_WriteFile(s.Out("out.dxf"), kPrevious);
  bool log_is_cfg = std::string(f.name) == "LogIsTheConfiguration";
  s.List(f.entries, f.overwrite, log_is_cfg ? "cfg.cfg" : "run.log");
  if (f.setup) f.setup(s);
  std::vector<std::string> before;
  for (const std::string &k : f.kept) before.push_back(zvdwg_ReadFile(s.Run(k)));

  ZvdwgOutcome r = zvdwg_Run(s.Runner(f.list), 30);
  EXPECT_FALSE(r.timed_out) << "the run hung";
  EXPECT_LT(r.seconds, 20.0);
  EXPECT_EQ(r.code, f.code) << r.err;
  // The printer breaks long lines; the words are compared without breaks.
  const std::string err = zvdwg_Flat(r.err);
  size_t at = 0;
  for (const std::string &say : f.says) {
    size_t found = err.find(say, at);
    EXPECT_NE(found, std::string::npos) << "\"" << say << "\" in\n" << r.err;
    if (found != std::string::npos) at = found;
  }
  for (size_t i = 0; i < f.kept.size(); i++)
    EXPECT_TRUE(zvdwg_ReadFile(s.Run(f.kept[i])) == before[i]) << f.kept[i] << " changed";
  if (f.saves_the_rest) {
    // The members that translated are saved in place of the old file.
    std::string text = zvdwg_ReadFile(s.Out("out.dxf"));
    EXPECT_NE(text, kPrevious);
    EXPECT_EQ(dxw_CheckFile(text), "");
    EXPECT_GT(dxw_Count(text, "\r\nPOLYLINE\r\n"), 0) << text.substr(0, 200);
  }
  if (std::string(f.name) == "FifoAtTheOutputName") {
    EXPECT_TRUE(IsFifo(s.Out("out.dxf")));
  }
  if (f.code == 0) {
    EXPECT_NE(zvdwg_ReadFile(s.Out("new.dxf")).find("EOF"), std::string::npos);
  }
  EXPECT_EQ(s.Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, ZvdwgFault, ::testing::ValuesIn(kFaults),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Write failures, killed runs, two runs at once ------------------------

// A write that fails part-way (a file-size limit, as on a full disk: here
// the block file of the drawing database reaches it first) ends the run
// through the file-I/O handler with code 2; the old file stays and no
// temporary is left, neither then nor after the next run.  (The DXF
// writer's own temporary under the same failure: dxf/tests.)
TEST(ZvdwgFaults, WriteFailurePartWayLeavesNoTemporary) {
  Scratch s;
  ZvdwgRun run = s.Generated(2000);
  run.file_size_limit = 96 * 1024;
  ZvdwgOutcome r = zvdwg_Run(run, 30);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("*** Error"), std::string::npos) << r.err;   // what failed
  // A failure: on standard error, with the messages that say what failed.
  EXPECT_NE(r.err.find("File I/O error"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("File I/O error"), std::string::npos) << r.out;
  EXPECT_EQ(zvdwg_ReadFile(s.Out("out.dxf")), kPrevious);
  EXPECT_EQ(s.Temporaries(), std::vector<std::string>{});
  // The next run, without the limit, writes the file and leaves nothing.
  r = zvdwg_Run(s.Runner(), 30);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(dxw_CheckFile(zvdwg_ReadFile(s.Out("out.dxf"))), "");
  EXPECT_EQ(s.Temporaries(), std::vector<std::string>{});
}

// A run killed while it saves leaves its temporaries; the next run, into
// the same folder, removes them (its own block files it removes itself).
TEST(ZvdwgFaults, KilledRunsTemporariesGoWithTheNextRun) {
  Scratch s;
  ZvdwgRun run = s.Generated(15000);
  pid_t pid = zvdwg_Start(run);
  ASSERT_GT(pid, 0);
  // Killed once its output temporary exists.
  bool seen = false;
  auto t0 = std::chrono::steady_clock::now();
  while (!seen && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60)) {
    for (auto &e : fs::directory_iterator(s.Out("")))
      if (e.path().filename().string().find("out.dxf.zvtmp.") == 0) seen = true;
    if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  kill(pid, SIGKILL);
  zvdwg_Wait(pid, run, 30);
  ASSERT_TRUE(seen) << "the save's temporary never appeared";
  std::vector<std::string> left = s.Temporaries();
  EXPECT_FALSE(left.empty());
  EXPECT_EQ(zvdwg_ReadFile(s.Out("out.dxf")), kPrevious);

  s.List(Entry("SAMPLE", "other.dxf"));
  ZvdwgOutcome r = zvdwg_Run(s.Runner(), 30);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.Temporaries(), std::vector<std::string>{});
  EXPECT_EQ(zvdwg_ReadFile(s.Out("out.dxf")), kPrevious);
}

// Two runs started together under overwrite "NO" on one new name: one
// writes the whole file, the other fails with "already exists" and touches
// nothing.
TEST(ZvdwgFaults, TwoRunsOnOneNewNameGiveOneFileAndOneFailure) {
  Scratch s;
  s.List(Entry("SAMPLE", "ref.dxf"), "NO");
  ASSERT_EQ(zvdwg_Run(s.Runner(), 30).code, 0);
  std::string ref = zvdwg_ReadFile(s.Out("ref.dxf"));
  ASSERT_FALSE(ref.empty());
  s.List(Entry("SAMPLE", "new.dxf"), "NO");
  // The same list but for its log: two runs never write one log.
  std::string other = zvdwg_ReadFile(s.Run("list.lst"));
  other.replace(other.find("run.log"), 7, "b.log");
  zvdwg_WriteFile(s.Run("b.lst"), other);
  ZvdwgRun a = s.Runner(), b = s.Runner("b.lst");
  a.out_name = "a.out", a.err_name = "a.err";
  b.out_name = "b.out", b.err_name = "b.err";
  pid_t pa = zvdwg_Start(a), pb = zvdwg_Start(b);
  ASSERT_GT(pa, 0);
  ASSERT_GT(pb, 0);
  ZvdwgOutcome ra = zvdwg_Wait(pa, a, 30), rb = zvdwg_Wait(pb, b, 30);
  std::vector<int> codes = {ra.code, rb.code};
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{0, 1})) << ra.err << rb.err;
  const ZvdwgOutcome &failed = ra.code == 1 ? ra : rb;
  EXPECT_NE(failed.err.find("already exists."), std::string::npos) << failed.err;
  EXPECT_TRUE(zvdwg_ReadFile(s.Out("new.dxf")) == ref);
  EXPECT_EQ(s.Temporaries(), std::vector<std::string>{});
}

}  // namespace

namespace {

// ---- A newcomer's set-up mistakes ----------------------------------------

// What a user gets wrong setting up a run: each mistake is named with the
// path it concerns and the reason, and the run ends as the README says.
struct SetupFault {
  const char *name;
  std::function<void(const Scratch &, ZvdwgRun &)> setup;
  int code;
  std::vector<std::string> says;   // in stderr (the scratch root stands for "@")
};

const SetupFault kSetupFaults[] = {
    {"MissingList", [](const Scratch &, ZvdwgRun &r) { r.args = {"nolist.lst"}; }, 1,
     {"Error opening the file 'nolist.lst'.", "@/run/nolist.lst: No such file or directory.",
      "Error reading nolist.lst file."}},
    {"MissingConfiguration",
     [](const Scratch &s, ZvdwgRun &) { fs::remove(s.Run("cfg.cfg")); }, 1,
     {"Error opening the file 'cfg.cfg'.", "@/run/cfg.cfg: No such file or directory.",
      "Unable to open file 'cfg.cfg'."}},
    {"MissingStoreRoot", [](const Scratch &s, ZvdwgRun &r) { r.store = s.Path("nostore"); }, 1,
     {"@/nostore: cannot use the model store's root folder: No such file or directory",
      "Error in setting drive to: A."}},
    {"MissingDrive", [](const Scratch &s, ZvdwgRun &) { fs::rename(s.Path("store/A"), s.Path("store/B")); },
     1, {"@/store/A: cannot use the drive folder: No such file or directory",
         "Error in setting drive to: A."}},
    {"MissingGroup",
     [](const Scratch &s, ZvdwgRun &) { fs::rename(s.Path("store/A/PROJ"), s.Path("store/A/OTHER")); }, 1,
     {"@/store/A/PROJ: cannot use the group folder: No such file or directory",
      "The group, user not found for model"}},
    {"MissingUser",
     [](const Scratch &s, ZvdwgRun &) {
       fs::rename(s.Path("store/A/PROJ/DEMO"), s.Path("store/A/PROJ/OTHER"));
     },
     1,
     {"@/store/A/PROJ/DEMO: cannot use the user folder: No such file or directory",
      "The group, user not found for model"}},
    {"OutputFolderBlockedByAFile",
     [](const Scratch &s, ZvdwgRun &r) {
       zvdwg_WriteFile(s.Path("blocked"), "a regular file\n");
       r.dxf_dir = s.Path("blocked/dxf");
     },
     1, {"@/blocked/dxf/new.dxf", "Not a directory"}},
    {"MissingNamedOutputFolderIsMade",
     [](const Scratch &s, ZvdwgRun &r) { r.dxf_dir = s.Path("made/on/demand"); }, 0, {}},
};

void PrintTo(const SetupFault &f, std::ostream *os) { *os << f.name; }

class ZvdwgSetup : public ::testing::TestWithParam<SetupFault> {};

TEST_P(ZvdwgSetup, NamesThePathAndTheReason) {
  const SetupFault &f = GetParam();
  Scratch s;
  ASSERT_FALSE(s.root.empty());
  s.List(Entry("SAMPLE", "new.dxf"));
  ZvdwgRun r = s.Runner();
  f.setup(s, r);
  ZvdwgOutcome o = zvdwg_Run(r, 30);
  EXPECT_FALSE(o.timed_out);
  EXPECT_EQ(o.code, f.code) << o.err;
  // The printer breaks long lines; the words are compared without breaks.
  std::string err;
  for (char c : o.err) err += c == '\n' ? ' ' : c;
  for (std::string say : f.says) {
    for (size_t at; (at = say.find('@')) != std::string::npos;) say.replace(at, 1, s.root);
    EXPECT_NE(err.find(say), std::string::npos) << "\"" << say << "\" in\n" << o.err;
  }
  if (f.code == 0) {
    std::string text = zvdwg_ReadFile((r.dxf_dir.empty() ? s.Out("") : r.dxf_dir + "/") + "new.dxf");
    EXPECT_EQ(dxw_CheckFile(text), "");
  }
  EXPECT_EQ(s.Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, ZvdwgSetup, ::testing::ValuesIn(kSetupFaults),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
