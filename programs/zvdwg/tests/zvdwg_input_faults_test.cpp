// zvdwg's input direction as a hostile or unlucky user meets it, end to
// end in scratch folders: each fault is reported, ends its entry with exit
// code 1 (2 for the file-I/O handler), leaves every stored model byte for
// byte as it was, leaves no temporary or lock behind -- not even a killed
// run, once the next run has used the folder -- and no run hangs.  No test
// touches a device node: a FIFO in the scratch folder stands in for one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/tmpfile/zvtmp.h"
#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

const char *const kUser = "store/A/PROJ/DEMO/";

// The sample drawing with n more LINEs on layers A and 0 at offset dx.
std::string Drawing(int n, double dx = 0) {
  std::string text = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf");
  size_t at = text.find("  0\r\nENDSEC", text.find("ENTITIES\r\n"));
  std::string lines;
  for (int i = 0; i < n; i++) {
    double x = i % 500 + dx, y = i / 500;
    lines += std::string("  0\r\nLINE\r\n  8\r\n") + (i % 2 ? "A" : "0") + "\r\n 10\r\n" +
             std::to_string(x) + "\r\n 20\r\n" + std::to_string(y) + "\r\n 11\r\n" +
             std::to_string(x + 0.5) + "\r\n 21\r\n" + std::to_string(y + 0.5) + "\r\n";
  }
  return text.insert(at, lines);
}

pid_t GonePid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string Host() {
  char h[64];
  zvtmp_HostTag(h);
  return h;
}

struct Scratch {
  std::string root;
  Scratch() {
    root = zvdwg_StoreScratch("infaults");
    std::string good = Drawing(0);
    zvdwg_WriteFile(Dxf("good.dxf"), good);
    // Cut inside the entities: what comes before it is whole.
    zvdwg_WriteFile(Dxf("cut.dxf"), good.substr(0, good.find("\r\nLINE\r\n", good.find("ENTITIES")) + 30));
    // An INSERT asking for 100,000 x 100,000 copies of its block.
    std::string bomb = good;
    size_t ins = bomb.find(" 70\r\n3\r\n 71\r\n2\r\n", bomb.find("INSERT\r\n  5\r\n37"));
    bomb.replace(ins, 16, " 70\r\n100000\r\n 71\r\n100000\r\n");
    zvdwg_WriteFile(Dxf("bomb.dxf"), bomb);
    zvdwg_WriteFile(Dxf("empty.dxf"), "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
    // Its only entity, a LINE of length 0, is rejected: nothing to file.
    zvdwg_WriteFile(Dxf("zero.dxf"), "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n1\n"
                                     "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
                                     "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n1.0\n 20\n1.0\n"
                                     " 11\n1.0\n 21\n1.0\n  0\nENDSEC\n  0\nEOF\n");
    // Layer models and a parent of an earlier per-layer run, to be kept.
    fs::copy_file(Model("OVERLAY1.kvm"), Model("SAMPLE           001.kvm"));
    fs::copy_file(Model("PARENT.kvm"), Model("SAMPLE           par.kvm"));
  }
  ~Scratch() { zvdwg_RemoveTree(root); }
  std::string Path(const std::string &p) const { return root + "/" + p; }
  std::string Run(const std::string &p) const { return root + "/run/" + p; }
  std::string Dxf(const std::string &n) const { return Run("zelvar/dxf/" + n); }
  std::string Model(const std::string &n) const { return Path(std::string(kUser) + n); }

  void List(const std::string &model, const std::string &file, const char *overwrite = "YES",
            const char *bylayer = "NO") const {
    zvdwg_WriteFile(Run("list.lst"),
                    std::string("config_file:\n  config_file_name = \"cfg.cfg\";\n"
                                "direction_trans:\n  dir = \"INPUT\";\n  logfile = \"run.log\";\n"
                                "  overwrite = \"") + overwrite + "\";\ntranslations:\n"
                                "  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"" + model + "\", \"" +
                        file + "\"};\n");
    zvdwg_WriteFile(Run("cfg.cfg"), std::string("input:\n  bylayer = \"") + bylayer + "\";\n");
  }
  ZvdwgRun Runner() const { return zvdwg_ScratchRun(root); }
  // Every file of the user folder with its bytes.
  std::map<std::string, std::string> Stored() const {
    std::map<std::string, std::string> m;
    for (auto &e : fs::directory_iterator(Path(kUser)))
      m[e.path().filename().string()] = zvdwg_ReadFile(e.path().string());
    return m;
  }
  // Temporaries and locks anywhere in the scratch folder.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> t;
    for (auto &e : fs::recursive_directory_iterator(root)) {
      std::string n = e.path().filename().string();
      if (n.find(".zvtmp.") != std::string::npos || n.find(".tmp.") != std::string::npos ||
          (n.size() > 5 && n.compare(n.size() - 5, 5, ".lock") == 0) || n.rfind("zvdof_", 0) == 0)
        t.push_back(n);
    }
    return t;
  }
  // A run that uses the store's folder again: a good drawing into a model
  // of its own.
  ZvdwgOutcome Next() const {
    List("NEXT", "good.dxf");
    return zvdwg_Run(Runner(), 30);
  }
};

struct Fault {
  const char *name;
  const char *model, *file, *overwrite, *bylayer;
  std::function<void(Scratch &, ZvdwgRun &)> setup;
  int code;
  std::vector<std::string> says;   // in stderr, lines joined
  std::vector<std::string> not_said;
  bool files = false;              // the run replaces its models (all others keep the store)
};

const Fault kFaults[] = {
    {"CutDrawingOneModel", "SAMPLE", "cut.dxf", "YES", "NO", nullptr, 1,
     {"was read only up to line", "The drawing file zelvar/dxf/cut.dxf was not read whole; no KAVRO model of it is filed.",
      "1 of the 1 translations"}, {}},
    {"CutDrawingPerLayer", "SAMPLE", "cut.dxf", "YES", "YES", nullptr, 1,
     {"was not read whole; no KAVRO model of it is filed."}, {}},
    {"CutDrawingOverlays", "SAMPLE", "cut.dxf", "YES", "TOOVERLAY", nullptr, 1,
     {"was not read whole; no KAVRO model of it is filed."}, {}},
    // The array, capped, is still larger than a whole model: it is passed
    // over and told, as any record that is, and the rest of the drawing is
    // filed (into a model of its own: the stored ones stay).
    {"ArrayBomb", "BOMB", "bomb.dxf", "YES", "NO", nullptr, 0,
     {"asks for 100000 columns and 100000 rows", "Block Name - BOLT",
      "Insert entities of the drawing file zelvar/dxf/bomb.dxf were not translated -- each is larger than a whole "
      "model"},
     {"internal error", "none of its KAVRO models is filed."}, true},
    {"ArrayBombPerLayer", "BOMB", "bomb.dxf", "YES", "TOOVERLAY", nullptr, 0,
     {"Block Name - BOLT"}, {"internal error", "none of its KAVRO models is filed."}, true},
    {"ExistingModelUnderNo", "SAMPLE", "good.dxf", "NO", "NO", nullptr, 1,
     {"*** Fatal (TXLC-MSGID14) *** KAVRO model, SAMPLE , already exists.", "1 of the 1 translations"}, {}},
    {"NothingToFile", "SAMPLE", "empty.dxf", "YES", "NO", nullptr, 1, {"1 of the 1 translations"}, {}},
    {"NothingToFileOverlays", "SAMPLE", "empty.dxf", "YES", "TOOVERLAY", nullptr, 1,
     {"1 of the 1 translations"}, {}},
    {"OnlyEntityRejected", "SAMPLE", "zero.dxf", "YES", "NO", nullptr, 1,
     {"The drawing file zelvar/dxf/zero.dxf yields no KAVRO element",
      "none of its KAVRO models is filed.", "1 of the 1 translations"}, {}},
    {"OnlyEntityRejectedOverlays", "SAMPLE", "zero.dxf", "YES", "TOOVERLAY", nullptr, 1,
     {"zelvar/dxf/zero.dxf yields no KAVRO element", "1 of the 1 translations"}, {}},
    {"FifoAsDrawing", "SAMPLE", "fifo.dxf", "YES", "NO",
     [](Scratch &s, ZvdwgRun &) { mkfifo(s.Dxf("fifo.dxf").c_str(), 0600); }, 1,
     {"Error opening the file 'zelvar/dxf/fifo.dxf'.", "fifo.dxf: it is a FIFO, not a regular file."}, {}},
    // A file-size limit while the models are filed: the write fails, is
    // reported with the store's reason, and the stored models stay.  The
    // signal is left at its default: the program itself must ignore it.
    {"FileSizeLimit", "SAMPLE", "big.dxf", "YES", "YES",
     [](Scratch &s, ZvdwgRun &r) {
       zvdwg_WriteFile(s.Dxf("big.dxf"), Drawing(3000));
       r.file_size_limit = 96 * 1024;
       r.program_ignores_xfsz = true;
     },
     1, {"cannot write: File too large", "*** Fatal (TXLC-MSGID182) ***",
         "1 of the 1 translations"}, {}},
    // What killed runs left in the folder goes; a live run's stays.
    {"LeftoversOfKilledRuns", "NEWONE", "good.dxf", "YES", "NO",
     [](Scratch &s, ZvdwgRun &) {
       std::string gone = std::to_string(GonePid());
       zvdwg_WriteFile(s.Model("SAMPLE.kvm.zvtmp." + gone + "." + Host() + ".Ab12Cd"), "KAVRO-MODEL 1\n");
       zvdwg_WriteFile(s.Model("SAMPLE.kvm.lock"), gone + "\n");
       zvdwg_WriteFile(s.Model("NDF$" + gone + ".kvm.lock"), gone + "\n");
     },
     0, {"removing a lock left by a finished process"}, {}, true},
};

void PrintTo(const Fault &f, std::ostream *os) { *os << f.name; }

class ZvdwgInputFault : public ::testing::TestWithParam<Fault> {};

TEST_P(ZvdwgInputFault, ReportedStoreKeptNoLeftovers) {
  const Fault &f = GetParam();
  Scratch s;
  ASSERT_FALSE(s.root.empty());
  s.List(f.model, f.file, f.overwrite, f.bylayer);
  ZvdwgRun run = s.Runner();
  if (f.setup) f.setup(s, run);
  std::map<std::string, std::string> before = s.Stored();

  ZvdwgOutcome r = zvdwg_Run(run, 30);
  EXPECT_FALSE(r.timed_out) << "the run hung";
  EXPECT_LT(r.seconds, 20.0);
  EXPECT_EQ(r.code, f.code) << r.out << r.err;
  std::string err = zvdwg_Flat(r.err);
  for (const std::string &say : f.says) EXPECT_NE(err.find(say), std::string::npos) << say << "\n" << r.err;
  for (const std::string &no : f.not_said) EXPECT_EQ(err.find(no), std::string::npos) << no << "\n" << r.err;
  std::map<std::string, std::string> after = s.Stored();
  if (f.files) {
    for (const auto &[name, text] : before) {
      if (name.find(".kvm.") == std::string::npos) {
        EXPECT_EQ(after[name], text) << name;
      }
    }
    EXPECT_TRUE(after.count(std::string(f.model) + ".kvm"));
  } else {
    EXPECT_TRUE(after == before) << "the store changed";
  }
  EXPECT_EQ(s.Leftovers(), std::vector<std::string>{});

  ZvdwgOutcome next = s.Next();
  EXPECT_EQ(next.code, 0) << next.err;
  EXPECT_EQ(s.Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, ZvdwgInputFault, ::testing::ValuesIn(kFaults),
                         [](const auto &info) { return std::string(info.param.name); });

// Two runs filing one new model under overwrite "NO": one files it whole,
// the other is told the model exists or is being written -- never that it
// is invalid -- and replaces nothing.
TEST(ZvdwgInputFaults, LoserOfTwoRunsIsToldTheModelExistsOrIsBeingWritten) {
  Scratch s;
  zvdwg_WriteFile(s.Dxf("big.dxf"), Drawing(4000));
  s.List("RACE", "big.dxf", "NO");
  // The same list but for its log: two runs never write one log.
  std::string other = zvdwg_ReadFile(s.Run("list.lst"));
  other.replace(other.find("run.log"), 7, "b.log");
  zvdwg_WriteFile(s.Run("b.lst"), other);
  ZvdwgRun a = s.Runner(), b = zvdwg_ScratchRun(s.root, "b.lst");
  a.out_name = "a.out", a.err_name = "a.err";
  b.out_name = "b.out", b.err_name = "b.err";
  pid_t pa = zvdwg_Start(a), pb = zvdwg_Start(b);
  ASSERT_GT(pa, 0);
  ASSERT_GT(pb, 0);
  ZvdwgOutcome ra = zvdwg_Wait(pa, a, 60), rb = zvdwg_Wait(pb, b, 60);
  std::vector<int> codes = {ra.code, rb.code};
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{0, 1})) << ra.err << rb.err;
  const ZvdwgOutcome &lost = ra.code == 1 ? ra : rb;
  std::string err = zvdwg_Flat(lost.err);
  EXPECT_TRUE(err.find("KAVRO model, RACE , already exists.") != std::string::npos ||
              err.find("Specified file: PROJ, DEMO , RACE , is locked.") != std::string::npos)
      << lost.err;
  EXPECT_EQ(err.find("Invalid KAVRO"), std::string::npos) << lost.err;
  std::string text = zvdwg_ReadFile(s.Model("RACE.kvm"));
  EXPECT_EQ(text.compare(text.size() - 4, 4, "END\n"), 0);
  EXPECT_EQ(s.Leftovers(), std::vector<std::string>{});
}

// A large per-layer run killed at random moments: after the next run every
// model is the old one or the whole new one, and nothing of the killed run
// is left.
TEST(ZvdwgInputFaults, KilledRunsLeaveOldOrNewModelsAndNoLeftovers) {
  Scratch s;
  zvdwg_WriteFile(s.Dxf("old.dxf"), Drawing(20000));
  zvdwg_WriteFile(s.Dxf("new.dxf"), Drawing(20000, 1000));
  s.List("BIG", "new.dxf", "YES", "YES");
  ASSERT_EQ(zvdwg_Run(s.Runner(), 120).code, 0);
  std::map<std::string, std::string> fresh = s.Stored();
  s.List("BIG", "old.dxf", "YES", "YES");
  ASSERT_EQ(zvdwg_Run(s.Runner(), 120).code, 0);
  std::map<std::string, std::string> old = s.Stored();
  ZvdwgOutcome whole = zvdwg_Run(s.Runner(), 120);
  ASSERT_EQ(whole.code, 0);
  const double span = whole.seconds;
  std::mt19937 random(47);
  s.List("BIG", "new.dxf", "YES", "YES");
  for (int kill_no = 0; kill_no < 4; kill_no++) {
    SCOPED_TRACE(kill_no);
    ZvdwgRun run = s.Runner();
    pid_t pid = zvdwg_Start(run);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(
        std::uniform_real_distribution<double>(0.2, 1.0)(random) * span));
    kill(pid, SIGKILL);
    zvdwg_Wait(pid, run, 30);
    ZvdwgOutcome next = s.Next();
    EXPECT_EQ(next.code, 0) << next.err;
    for (const auto &[name, text] : s.Stored()) {
      if (name.rfind("BIG", 0) != 0) continue;
      bool is_old = old.count(name) && old[name] == text, is_new = fresh.count(name) && fresh[name] == text;
      EXPECT_TRUE(is_old || is_new) << name << " is neither the old nor the whole new model";
    }
    EXPECT_EQ(s.Leftovers(), std::vector<std::string>{});
  }
}

}  // namespace
