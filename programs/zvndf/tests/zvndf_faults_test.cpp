/*
** zvndf_faults_test.cpp -- zvndf as a hostile or unlucky user meets it,
** end to end in scratch folders: each fault is reported with its message
** and exit code, every stored model and the NDF file stay byte for byte
** as they were, no temporary or lock is left after the next run, and no
** run hangs -- a FIFO and a sparse file stand in for devices and huge
** files.  And runs killed at random moments leave the old or the whole
** new model or file.
*/
#include "zvndf_run.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "platform/tmpfile/zvtmp.h"

namespace fs = std::filesystem;

namespace zvndf_test {
namespace {

const char *const kUser = "store/A/PROJ/DEMO/";

pid_t GonePid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string HostTag() {
  char h[64];
  zvtmp_HostTag(h);
  return h;
}

class Faults : public Zvndf {
 public:
  using Zvndf::Path;

 protected:
  void SetUp() override {
    Zvndf::SetUp();
    fs::copy(ZV_SOURCE_DIR "/examples/store", Path("store"), fs::copy_options::recursive);
    WriteFile(Path("run.cfg"), kCfg);
  }
  std::map<std::string, const char *> Env() {
    store_env = Path("store");
    return {{"KAVRO_STORE", store_env.c_str()}};
  }
  void Par(const std::string &dir, const std::string &model, const std::string &ndf,
           const char *overwrite = "YES") {
    WriteFile(Path("run.par"), "dir = \"" + dir + "\";\nconfig_file_name = \"run.cfg\";\n"
                               "logfile = \"run.log\";\noverwrite = \"" + overwrite + "\";\n"
                               "trans_list = \"A\" \"PROJ\" \"DEMO\" \"" + model + "\" \"" + ndf + "\";\n");
  }
  // The user folder's files and the NDF files, with their bytes.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> m;
    for (auto &e : fs::directory_iterator(Path(kUser)))
      m[e.path().filename().string()] = ReadFile(e.path().string());
    // (A sparse file past the NDF limit is compared by its size only.)
    for (auto &e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().extension() == ".ndf")
        m[e.path().filename().string()] = e.file_size() > (1u << 20)
                                              ? std::to_string(e.file_size())
                                              : ReadFile(e.path().string());
    return m;
  }
  // Temporaries and locks in the store and the run's folder.
  std::vector<std::string> Left() {
    std::vector<std::string> t;
    for (const std::string &d : {dir, Path(kUser)})
      for (auto &e : fs::directory_iterator(d)) {
        std::string n = e.path().filename().string();
        if (Has(n, ".zvtmp.") || Has(n, ".tmp.") || (n.size() > 5 && n.substr(n.size() - 5) == ".lock"))
          t.push_back(n);
      }
    return t;
  }
  // A run that uses the store's folder and the NDF folder again.
  int Next() {
    Par("output", "SAMPLE", "next.ndf");
    return Run({"run.par"}, Env()).code;
  }
  std::string store_env;
};

struct Fault {
  const char *name;
  const char *dir, *model, *ndf;             // the parameter file's
  std::function<void(Faults &, long *limit)> setup;
  int code;
  std::vector<std::string> says;             // in merla.err
  bool changes = false;                      // the run may change what it names
};

// What is in the NDF file "in.ndf" unless a case says otherwise.
const std::string kIn = Ndf("SAMPLE", 3);

const Fault kFaults[] = {
    {"ListedModelMissingFromTheFile", "input", "MISSING", "in.ndf", nullptr, 1,
     {"ERROR (050016):\n         Model MISSING of the translation list is not in NDF file in.ndf: not filed !"}},
    {"FileEndsBeforeItsZvfilename", "input", "SAMPLE", "in.ndf",
     [](Faults &f, long *) { WriteFile(f.Path("in.ndf"), kIn.substr(0, kIn.find("ZVFILENAME"))); }, 1,
     {"Model SAMPLE of the translation list is not in NDF file in.ndf"}},
    {"ZvfilenameThatCannotBeRead", "input", "SAMPLE", "in.ndf",
     [](Faults &f, long *) {
       std::string t = kIn;
       t.insert(t.find("ZVFILENAME") + 16, std::string(200, ' ') + "x");
       WriteFile(f.Path("in.ndf"), t);
     },
     1, {"ERROR (050010):", "Model SAMPLE of the translation list is not in NDF file in.ndf"}},
    {"NameThatClimbsOutOfTheStore", "input", "../../ESC", "esc.ndf",
     [](Faults &f, long *) { WriteFile(f.Path("esc.ndf"), Ndf("../../ESC", 3)); }, 1,
     {"Model creation error !\n         Model ../../ESC skipped !"}},
    {"NameWithASlash", "input", "a/b", "ab.ndf",
     [](Faults &f, long *) { WriteFile(f.Path("ab.ndf"), Ndf("a/b", 3)); }, 1,
     {"Model creation error !\n         Model a/b skipped !"}},
    {"ExistingModelWithoutOverwrite", "input", "SAMPLE", "in.ndf",
     [](Faults &f, long *) {
       WriteFile(f.Path("run.par"), ReadFile(f.Path("run.par")) + "overwrite = \"NO\";\n");
     },
     1, {"ERROR (020051):"}},
    // The direction: input or output, any case, blanks around; else refused.
    {"DirWithABlankBefore", " input", "SAMPLE", "in.ndf", nullptr, 0, {"Transfer Direction______________: Input"}, true},
    {"DirInCapitalsWithATab", "INPUT\t", "SAMPLE", "in.ndf", nullptr, 0, {"Transfer Direction______________: Input"}, true},
    {"DirWithAStrayByte", "\x01input", "SAMPLE", "in.ndf", nullptr, 1,
     {"ERROR (030012):\n         Parameter dir is \"\x01input\" in run.par: it must be input or output"}},
    {"DirMisspelt", "inptu", "SAMPLE", "in.ndf", nullptr, 1, {"Parameter dir is \"inptu\""}},
    {"DirBoth", "both", "SAMPLE", "in.ndf", nullptr, 1, {"Parameter dir is \"both\""}},
    // Never a blocking open, never an endless read.
    {"FifoAsNdfFile", "input", "SAMPLE", "fifo.ndf",
     [](Faults &f, long *) { mkfifo(f.Path("fifo.ndf").c_str(), 0600); }, 1,
     {"ERROR (020003):", "fifo.ndf: not a regular file (a FIFO); it is not read"}},
    {"SparseFileOverTheLimit", "input", "SAMPLE", "huge.ndf",
     [](Faults &f, long *) {
       WriteFile(f.Path("huge.ndf"), "");
       fs::resize_file(f.Path("huge.ndf"), (uintmax_t)2147483647 + 1);
     },
     1, {"huge.ndf: larger than 2147483647 bytes, the most an NDF file may hold"}},
    // A file-size limit, the signal at its default: the program ignores it
    // and reports the failed write, the old model or file kept.
    {"FileSizeLimitWhileFiling", "input", "SAMPLE", "big.ndf",
     [](Faults &f, long *limit) {
       WriteFile(f.Path("big.ndf"), Ndf("SAMPLE", 2000));
       *limit = 64 * 1024;
     },
     1, {"ERROR (020062):\n         Filing error , I/O Error", "Model SAMPLE not filed !"}},
    {"FileSizeLimitWhileWritingTheNdfFile", "output", "SAMPLE", "in.ndf",
     [](Faults &, long *limit) { *limit = 2048; }, 1,
     {"ERROR (020007):\n         Cannot write to NDF file\n         in.ndf: File too large\n"}},
    // No model reaches the file: the one there is kept, none is made.
    {"NoModelReachesTheFile", "output", "PARX", "parx1.ndf",
     [](Faults &f, long *) {
       std::string t = ReadFile(f.Path(std::string(kUser) + "PARENT.kvm"));
       for (size_t at; (at = t.find("OVERLAY1")) != std::string::npos;) t.replace(at, 8, "OVERLAYX");
       WriteFile(f.Path(std::string(kUser) + "PARX.kvm"), t);
       WriteFile(f.Path("parx1.ndf"), "ZELVAR\n*NDFVER      3.0   \nAN EARLIER RUN'S FILE\nEND\n");
     },
     1,
     {"ERROR (040003):", "ERROR (040005):\n         No model of the translation list could be written to NDF "
      "file parx1.ndf:\n         the file is not written, a file of that name is kept"}},
    {"NoModelAndNoFileBefore", "output", "NOSUCH", "none.ndf", nullptr, 1,
     {"ERROR (020050):", "ERROR (040005):"}},
    // What killed runs left goes; a live process's stays.
    {"LeftoversOfKilledRuns", "output", "SAMPLE", "in.ndf",
     [](Faults &f, long *) {
       std::string gone = std::to_string(GonePid()), host = HostTag();
       WriteFile(f.Path("in.ndf.zvtmp." + gone + "." + host + ".Ab12Cd"), "HALF");
       WriteFile(f.Path(std::string(kUser) + "NDF$" + gone + ".kvm.lock"), gone + "\n");
       WriteFile(f.Path(std::string(kUser) + "SAMPLE.kvm.zvtmp." + gone + "." + host + ".Ab12Cd"), "HALF");
     },
     0, {}, true},
};

void PrintTo(const Fault &f, std::ostream *os) { *os << f.name; }

class ZvndfFault : public Faults, public ::testing::WithParamInterface<Fault> {};

TEST_P(ZvndfFault, ReportedNothingLostNoLeftovers) {
  const Fault &c = GetParam();
  WriteFile(Path("in.ndf"), kIn);
  Par(c.dir, c.model, c.ndf);
  long limit = 0;
  if (c.setup) c.setup(*this, &limit);
  std::map<std::string, std::string> before = Files();
  auto t0 = std::chrono::steady_clock::now();
  Outcome r = Wait(Start({"run.par"}, Env(), limit, true), 30);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 20.0);
  EXPECT_EQ(r.code, c.code) << r.merla << r.err;
  for (const std::string &say : c.says) EXPECT_TRUE(Has(r.merla, say)) << say << "\n" << r.merla;
  if (!c.changes) {
    EXPECT_TRUE(Files() == before) << "a model or the NDF file changed";
  }
  EXPECT_EQ(Left(), std::vector<std::string>{});
  EXPECT_EQ(Next(), 0);
  EXPECT_EQ(Left(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, ZvndfFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault> &i) { return std::string(i.param.name); });

// Large input and output runs killed at random moments: after the next run
// the model and the NDF file are the old or the whole new one, and nothing
// of the killed runs is left.
TEST_F(Faults, KilledRunsLeaveTheOldOrTheWholeNewModelAndFile) {
  const std::string model = std::string(kUser) + "BIG.kvm";
  WriteFile(Path("new.ndf"), Ndf("BIG", 20000, 1000));
  Par("input", "BIG", "new.ndf");
  ASSERT_EQ(Run({"run.par"}, Env()).code, 0);
  const std::string fresh_model = ReadFile(Path(model));
  WriteFile(Path("old.ndf"), Ndf("BIG", 20000));
  Par("input", "BIG", "old.ndf");
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(Run({"run.par"}, Env()).code, 0);
  const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::string old_model = ReadFile(Path(model));
  // The output file: old.ndf as the old model writes it, the whole new
  // one as the new model does.
  Par("output", "BIG", "out.ndf");
  ASSERT_EQ(Run({"run.par"}, Env()).code, 0);
  const std::string old_out = ReadFile(Path("out.ndf"));
  std::mt19937 random(47);
  for (int k = 0; k < 6; k++) {
    SCOPED_TRACE(k);
    bool input = k % 2 == 0;
    Par(input ? "input" : "output", "BIG", input ? "new.ndf" : "out.ndf");
    pid_t pid = Start({"run.par"}, Env());
    std::this_thread::sleep_for(std::chrono::duration<double>(
        std::uniform_real_distribution<double>(0.1, 1.0)(random) * span));
    kill(pid, SIGKILL);
    Wait(pid, 30);
    EXPECT_EQ(Next(), 0);
    std::string m = ReadFile(Path(model));
    EXPECT_TRUE(m == old_model || m == fresh_model) << "neither the old nor the whole new model";
    if (!input) {
      std::string o = ReadFile(Path("out.ndf"));
      EXPECT_TRUE(o == old_out || Has(o, "\nEND\n")) << "the NDF file is cut";
    }
    EXPECT_EQ(Left(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace zvndf_test
