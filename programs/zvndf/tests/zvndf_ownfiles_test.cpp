/*
** zvndf_ownfiles_test.cpp -- the run's own files: a store kept in the
** working folder beside the parameter file, the configuration, the log
** and the NDF files runs as any other; a log on a full disk is named on
** standard error and fails the run while the models are translated; a
** translation list that is a symbolic link is not followed; merla.err is
** no file of a run that ends early.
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

}  // namespace
}  // namespace zvndf_test
