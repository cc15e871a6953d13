/*
** zvndf_ownfiles_test.cpp -- the run's own files: a store kept in the
** working folder beside the parameter file, the configuration, the log
** and the NDF files runs as any other; a log on a full disk is named on
** standard error and fails the run while the models are translated; a
** translation list that is a symbolic link is not followed; merla.err is
** no file of a run that ends early; no file of the run is written through
** another name (the pointer file, the list, the log, merla.err, the NDF
** file, the trace, a stored model); a run started in a user's folder of
** the store runs; and no input row files, no output row writes, a model
** an earlier row files or writes.
*/
#include "programs/tests/full_folder.h"
#include "zvndf_run.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace zvndf_test {
namespace {

std::string Par(const std::string &dir, const std::string &log, const std::string &model,
                const std::string &ndf) {
  return "dir = \"" + dir + "\";\nconfig_file_name = \"run.cfg\";\nlogfile = \"" + log +
         "\";\noverwrite = \"YES\";\ntrans_list = \"A\" \"PROJ\" \"DEMO\" \"" + model + "\" \"" +
         ndf + "\";\n";
}

class ZvndfOwnFiles : public Zvndf {
 protected:
  void SetUp() override {
    Zvndf::SetUp();
    fs::copy(ZV_SOURCE_DIR "/examples/store", Path("store"), fs::copy_options::recursive);
    WriteFile(Path("run.cfg"), kCfg);
    WriteFile(Path("in.ndf"), ReadFile(ZV_SOURCE_DIR "/examples/ndf/input.ndf"));
    store = Path("store");
  }
  std::string store;
};

// KAVRO_STORE=. : the drive folders A/ and S/ beside the parameter file,
// the configuration, the log and the NDF files.  Both directions run;
// an NDF file written into a user's folder is refused as before.
TEST_F(ZvndfOwnFiles, AStoreInTheWorkingFolderRuns) {
  fs::rename(Path("store/A"), Path("A"));
  fs::rename(Path("store/S"), Path("S"));
  const std::string sample = ReadFile(Path("A/PROJ/DEMO/SAMPLE.kvm"));
  WriteFile(Path("out.par"), Par("output", "out.log", "SAMPLE", "out.ndf"));
  Outcome out = Run({"out.par"}, {{"KAVRO_STORE", "."}});
  EXPECT_EQ(out.code, 0) << out.out;
  EXPECT_TRUE(Has(ReadFile(Path("out.ndf")), "ZVFILENAME")) << out.out;
  EXPECT_TRUE(Has(ReadFile(Path("out.log")), "Transfer Direction")) << out.out;

  WriteFile(Path("in.par"), Par("input", "in.log", "NDFDEMO", "in.ndf"));
  Outcome in = Run({"in.par"}, {{"KAVRO_STORE", "."}});
  EXPECT_EQ(in.code, 0) << in.out;
  EXPECT_TRUE(Has(ReadFile(Path("A/PROJ/DEMO/NDFDEMO.kvm")), "END")) << in.out;
  EXPECT_TRUE(Has(ReadFile(Path("in.log")), "Transfer Direction")) << in.out;

  WriteFile(Path("bad.par"), Par("output", "bad.log", "SAMPLE", "A/PROJ/DEMO/out.ndf"));
  Outcome bad = Run({"bad.par"}, {{"KAVRO_STORE", "."}});
  EXPECT_EQ(bad.code, 1) << bad.out;
  EXPECT_TRUE(Has(bad.out, "The NDF file A/PROJ/DEMO/out.ndf is a file inside the model store"))
      << bad.out;
  EXPECT_FALSE(fs::exists(Path("A/PROJ/DEMO/out.ndf")));
  EXPECT_EQ(ReadFile(Path("A/PROJ/DEMO/SAMPLE.kvm")), sample);
}

// The log on a file system that is full, in both directions: the
// console, "merla.err" and standard error name the log and the reason,
// the models are translated, and the exit code is 1.
TEST_F(ZvndfOwnFiles, ALogOnAFullDiskIsToldAndFailsTheRun) {
  fs::create_directories(Path("full"));
  const std::string full = Path("full");
  in_child = [full] { return zv_test_FillFolder(full); };
  const struct {
    const char *dir, *model, *ndf, *made;
  } cases[] = {
      {"output", "SAMPLE", "out.ndf", "out.ndf"},
      {"input", "NDFDEMO", "in.ndf", "store/A/PROJ/DEMO/NDFDEMO.kvm"},
  };
  for (const auto &c : cases) {
    WriteFile(Path("run.par"), Par(c.dir, "full/run.log", c.model, c.ndf));
    Outcome r = Run({"run.par"}, {{"KAVRO_STORE", store.c_str()}});
    if (r.code == kSetUpRefused) {
      if (getenv("CI")) FAIL() << "no file system can be mounted here to fill";
      GTEST_SKIP() << "no file system can be mounted here to fill";
    }
    EXPECT_EQ(r.code, 1) << c.dir << "\n" << r.out;
    const std::string says =
        "ERROR (020018):\n         The log file full/run.log cannot be written (No space left on "
        "device):\n         it ends before this message, and the run goes on without it\n";
    EXPECT_TRUE(Has(r.err, says)) << r.err;
    EXPECT_TRUE(Has(r.out, says)) << r.out;
    EXPECT_TRUE(Has(r.merla, says)) << r.merla;
    EXPECT_TRUE(Has(ReadFile(Path(c.made)), c.dir == std::string("input") ? "END" : "ZVFILENAME"))
        << c.made;
  }
}

// The translation list is never written through a symbolic link: one
// that points at a stored model leaves the model as it was.
TEST_F(ZvndfOwnFiles, ATranslationListThatIsALinkIsNotFollowed) {
  const std::string model = Path("store/A/PROJ/DEMO/SAMPLE.kvm"), before = ReadFile(model);
  fs::create_symlink(model, Path("journal/zvdwgs"));
  WriteFile(Path("run.par"), Par("output", "run.log", "SAMPLE", "out.ndf"));
  Outcome r = Run({"run.par"}, {{"KAVRO_STORE", store.c_str()}});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "ERROR (020010):\n         Cannot create temporary file\n         " +
                             Path("journal/zvdwgs") + ": a symbolic link, which is not followed\n"))
      << r.out;
  EXPECT_EQ(ReadFile(model), before);
  EXPECT_FALSE(fs::exists(Path("out.ndf")));
}

// A run that ends on a broken parameter file still never writes
// "merla.err" over a file the parameter file named: here the
// configuration file, named before the syntax error.
TEST_F(ZvndfOwnFiles, MerlaErrIsNoFileOfARunThatEndsEarly) {
  WriteFile(Path("merla.err"), kCfg);
  WriteFile(Path("run.par"), "dir = \"input\";\nconfig_file_name = \"merla.err\";\n/* not closed\n");
  Outcome r = Run({"run.par"}, {{"KAVRO_STORE", store.c_str()}});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "ERROR (030002):")) << r.out;
  EXPECT_TRUE(Has(r.out, "The message file merla.err is the configuration file, merla.err:"))
      << r.out;
  EXPECT_EQ(ReadFile(Path("merla.err")), kCfg);
}

// Every file a run writes is opened by one rule: a name that is a link, a
// FIFO or another name of a file the run must not write over leaves that
// file byte for byte, and the run writes its own file or says why not.
struct Writer {
  const char *name;
  const char *dir;                                     // input or output
  std::function<void(const std::string &root)> setup;
  int code;                                            // the exit code
  std::string says;                                    // on the console or standard error
  std::string kept;                                    // a file left as it was
  std::string made, holds;                             // a file the run writes, and a part of it
  const char *trace = nullptr;                         // ZVNDF_TRACE, when not the default
};

const char kOther[] = "ZELVAR\nan NDF file the run does not use\n";

// The set-up that makes name (in the test's folder) another name of an NDF
// file the run does not use: a hard link, or a symbolic link.
std::function<void(const std::string &)> Unused(const char *name, bool symbolic = false) {
  return [name, symbolic](const std::string &root) {
    WriteFile(root + "/other.ndf", kOther);
    if (symbolic)
      fs::create_symlink(root + "/other.ndf", root + "/" + name);
    else
      fs::create_hard_link(root + "/other.ndf", root + "/" + name);
  };
}

const Writer kWriters[] = {
    {"PointerFileIsALinkToAStoredModel", "output",
     [](const std::string &root) {
       fs::create_symlink(root + "/store/A/PROJ/DEMO/PARENT.kvm", root + "/journal/ptrfile");
     },
     0, "", "store/A/PROJ/DEMO/PARENT.kvm", "out.ndf", "ZVFILENAME"},
    {"PointerFileIsAHardLinkToAStoredModel", "output",
     [](const std::string &root) {
       fs::create_hard_link(root + "/store/A/PROJ/DEMO/PARENT.kvm", root + "/journal/ptrfile");
     },
     0, "", "store/A/PROJ/DEMO/PARENT.kvm", "out.ndf", "ZVFILENAME"},
    {"PointerFileIsAFifo", "output",
     [](const std::string &root) { mkfifo((root + "/journal/ptrfile").c_str(), 0600); }, 0, "",
     "", "out.ndf", "ZVFILENAME"},
    {"ListIsAHardLinkToAnUnusedNdfFile", "output", Unused("journal/zvdwgs"), 1,
     "ERROR (020010):\n         Cannot create temporary file\n         @/journal/zvdwgs: it has "
     "other names (hard links), and a file of the run is written only under a name of its own\n",
     "other.ndf", "", ""},
    {"LogIsAHardLinkToAnUnusedNdfFile", "output", Unused("run.log"), 0, "", "other.ndf",
     "run.log", "Transfer Direction"},
    {"MerlaIsAHardLinkToAnUnusedNdfFile", "input", Unused("merla.err"), 0, "", "other.ndf",
     "merla.err", "Filing model"},
    {"NdfFileIsALinkToAnUnusedNdfFile", "output", Unused("out.ndf", true), 1,
     "ERROR (020004):\n         Cannot create Neutral data file !\n         The file out.ndf "
     "cannot be created.\n         out.ndf: a symbolic link, which is not followed\n",
     "other.ndf", "", ""},
    {"TraceIsTheParameterFile", "output", nullptr, 0,
     "zvndf: the trace run.par is not written: the parameter file", "run.par", "out.ndf",
     "ZVFILENAME", "run.par"},
    // The store's own: a model is filed by renaming a new file over its
    // name, so another name of the old file keeps what it holds.
    {"StoredModelIsAHardLinkOfAnotherFile", "input",
     [](const std::string &root) {
       fs::copy_file(root + "/store/A/PROJ/DEMO/SAMPLE.kvm", root + "/outside.kvm");
       fs::create_hard_link(root + "/outside.kvm", root + "/store/A/PROJ/DEMO/NDFDEMO.kvm");
     },
     0, "", "outside.kvm", "store/A/PROJ/DEMO/NDFDEMO.kvm", "END"},
};

void PrintTo(const Writer &w, std::ostream *os) { *os << w.name; }

class ZvndfWriters : public Zvndf, public ::testing::WithParamInterface<Writer> {};

TEST_P(ZvndfWriters, NoFileIsWrittenThroughAnotherName) {
  const Writer &w = GetParam();
  fs::copy(ZV_SOURCE_DIR "/examples/store", Path("store"), fs::copy_options::recursive);
  WriteFile(Path("run.cfg"), kCfg);
  WriteFile(Path("in.ndf"), ReadFile(ZV_SOURCE_DIR "/examples/ndf/input.ndf"));
  const bool input = std::string(w.dir) == "input";
  WriteFile(Path("run.par"), Par(w.dir, "run.log", input ? "NDFDEMO" : "SAMPLE",
                                 input ? "in.ndf" : "out.ndf"));
  if (w.setup) w.setup(dir);
  const std::string before = w.kept.empty() ? "" : ReadFile(Path(w.kept));
  ASSERT_TRUE(w.kept.empty() || !before.empty()) << w.kept;
  std::string says = w.says;
  for (size_t at; (at = says.find('@')) != std::string::npos;) says.replace(at, 1, dir);
  const std::string store = Path("store");
  std::map<std::string, const char *> env = {{"KAVRO_STORE", store.c_str()}};
  if (w.trace) env["ZVNDF_TRACE"] = w.trace;
  Outcome r = Wait(Start({"run.par"}, env), 30);
  EXPECT_EQ(r.code, w.code) << r.out << r.err;
  if (!says.empty()) {
    EXPECT_TRUE(Has(r.out + r.err, says)) << r.out << r.err;
  }
  if (!w.kept.empty()) {
    EXPECT_TRUE(ReadFile(Path(w.kept)) == before) << w.kept << " changed";
  }
  if (!w.made.empty()) {
    EXPECT_TRUE(Has(ReadFile(Path(w.made)), w.holds)) << w.made << "\n" << r.out;
  }
  for (const auto &e : fs::directory_iterator(Path("journal")))
    EXPECT_FALSE(Has(e.path().filename().string(), ".zvtmp.")) << e.path() << " is left";
}

INSTANTIATE_TEST_SUITE_P(Table, ZvndfWriters, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer> &i) {
                           return std::string(i.param.name);
                         });

// Started in a user's folder of the store (KAVRO_STORE=../../..), with the
// log and the NDF files outside the store: "merla.err" is a new file
// beside the store's, which harms no model, and both directions run.
TEST_F(ZvndfOwnFiles, StartedInAUsersFolderRuns) {
  const std::string user = Path("store/A/PROJ/DEMO"), sample = ReadFile(user + "/SAMPLE.kvm");
  const std::string journal = Path("journal"), trace = Path("trace.txt");
  const struct {
    const char *dir, *model, *ndf, *made, *holds;
  } cases[] = {
      {"output", "SAMPLE", "out.ndf", "out.ndf", "ZVFILENAME"},
      {"input", "NDFDEMO", "in.ndf", "store/A/PROJ/DEMO/NDFDEMO.kvm", "END"},
  };
  for (const auto &c : cases) {
    fs::remove(user + "/merla.err");
    WriteFile(user + "/run.par",
              "dir = \"" + std::string(c.dir) + "\";\nconfig_file_name = \"" + Path("run.cfg") +
                  "\";\nlogfile = \"" + Path("run.log") +
                  "\";\noverwrite = \"YES\";\ntrans_list = \"A\" \"PROJ\" \"DEMO\" \"" + c.model +
                  "\" \"" + Path(c.ndf) + "\";\n");
    Outcome r = Wait(Start({"run.par"},
                           {{"KAVRO_STORE", "../../.."}, {"KAVRO_JOURNAL", journal.c_str()},
                            {"ZVNDF_TRACE", trace.c_str()}},
                           0, false, user),
                     60, user);
    EXPECT_EQ(r.code, 0) << c.dir << "\n" << r.out;
    EXPECT_FALSE(Has(r.out, "020017")) << r.out;
    EXPECT_TRUE(Has(r.merla, "Transfer Direction")) << c.dir << "\n" << r.merla;
    EXPECT_TRUE(Has(ReadFile(Path(c.made)), c.holds)) << c.made;
    EXPECT_EQ(ReadFile(user + "/SAMPLE.kvm"), sample);
    fs::remove(user + "/run.par");
  }
}

// Two rows that name one model (drive, group, user and name as the store
// tells models apart: trailing blanks aside), the later one naming another
// NDF file: the later row is told and skipped; on input the model is the
// earlier row's, as a run of that row alone files it, and on output the
// NDF file holds the model once, as a run of that row alone writes it.
TEST_F(ZvndfOwnFiles, NoRowTranslatesAModelAnEarlierRowDoes) {
  std::string other = ReadFile(Path("in.ndf"));
  const std::string circle = "5.000000E+00\n              2    0";
  const size_t at = other.find(circle);
  ASSERT_NE(at, std::string::npos);
  WriteFile(Path("b.ndf"), other.replace(at, 12, "7.000000E+00"));
  const std::string b = ReadFile(Path("b.ndf"));
  const struct {
    const char *dir, *model, *ndf, *made, *done, *does;
  } cases[] = {
      {"input", "NDFDEMO", "in.ndf", "store/A/PROJ/DEMO/NDFDEMO.kvm", "filed", "files"},
      {"output", "SAMPLE", "out.ndf", "out.ndf", "written", "writes"},
  };
  for (const auto &c : cases) {
    const std::string made = Path(c.made);
    WriteFile(Path("run.par"), Par(c.dir, "run.log", c.model, c.ndf));
    Outcome alone = Run({"run.par"}, {{"KAVRO_STORE", store.c_str()}});
    ASSERT_EQ(alone.code, 0) << alone.out;
    const std::string want = ReadFile(made);
    ASSERT_TRUE(Has(want, "END")) << c.dir;
    for (const std::string &second : {std::string(c.model), std::string(c.model) + " "}) {
      fs::remove(made);
      WriteFile(Path("run.par"), Par(c.dir, "run.log", c.model, c.ndf) + "trans_list = \"A\" \"PROJ\" \"DEMO\" \"" +
                                     second + "\" \"b.ndf\";\n");
      Outcome r = Run({"run.par"}, {{"KAVRO_STORE", store.c_str()}});
      EXPECT_EQ(r.code, 1) << c.dir << " " << second << "\n" << r.out;
      EXPECT_TRUE(Has(r.out, "Translation list entry skipped (file run.par, line 6):\n         the model " +
                                 std::string(c.model) + " of drive A, group PROJ and user DEMO is " + c.done +
                                 " by line 5 already; a run " + c.does + " a model once\n"))
          << r.out;
      EXPECT_TRUE(ReadFile(made) == want) << c.dir << " " << second << ": not the first row's " << c.model;
      EXPECT_TRUE(ReadFile(Path("b.ndf")) == b) << c.dir;
    }
  }
}

}  // namespace
}  // namespace zvndf_test
