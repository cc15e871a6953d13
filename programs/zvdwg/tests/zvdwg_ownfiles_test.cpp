// The run's own files: a store kept in the working folder beside the
// list, the configuration, the log and the drawings runs as any other; a
// log on a full disk is named on standard error and fails the run while
// the translations are done; and no output of a run replaces another of
// the same run (one drawing named in two spellings, layer files of two
// chains whose names share their first five characters).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/tests/full_folder.h"
#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

std::string At(const std::string &root, const std::string &p) { return root + "/" + p; }

std::string List(const std::string &dir, const std::string &log, const std::string &entries) {
  return "config_file:\n  config_file_name = \"cfg.cfg\";\n"
         "direction_trans:\n  dir = \"" + dir + "\";\n  logfile = \"" + log +
         "\";\n  overwrite = \"YES\";\n"
         "translations:\n  trans_list = " + entries + ";\n";
}

const char kBothModels[] =
    "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"sample.dxf\"},"
    " {\"A\", \"PROJ\", \"DEMO\", \"PARENT\", \"parent.dxf\"}";
const char kOneDrawingIn[] = "{\"A\", \"PROJ\", \"DEMO\", \"NEWIN\", \"in.dxf\"}";

// KAVRO_STORE=. : the drive folders A/ and S/ beside the list, the
// configuration, the log and zelvar/dxf/.  Both directions run, every
// file where the list names it; a name inside a drive folder is still
// refused.
TEST(ZvdwgOwnFiles, AStoreInTheWorkingFolderRuns) {
  std::string root = zvdwg_StoreScratch("storedot");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run");
  fs::copy(At(root, "store/A"), At(run, "A"), fs::copy_options::recursive);
  fs::copy(At(root, "store/S"), At(run, "S"), fs::copy_options::recursive);
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", At(run, "cfg.cfg"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf", At(run, "zelvar/dxf/in.dxf"));
  const std::string sample = zvdwg_ReadFile(At(run, "A/PROJ/DEMO/SAMPLE.kvm"));
  auto RunList = [&](const char *dir, const std::string &log, const char *entries) {
    zvdwg_WriteFile(At(run, "list.lst"), List(dir, log, entries));
    ZvdwgRun r = zvdwg_ScratchRun(root);
    r.store = ".";
    return zvdwg_Run(r, 60);
  };
  ZvdwgOutcome out = RunList("OUTPUT", "sample.log", kBothModels);
  EXPECT_EQ(out.code, 0) << out.err;
  EXPECT_NE(zvdwg_ReadFile(At(run, "zelvar/dxf/sample.dxf")).find("EOF"), std::string::npos);
  EXPECT_NE(zvdwg_ReadFile(At(run, "zelvar/dxf/parent.dxf")).find("EOF"), std::string::npos);
  EXPECT_NE(zvdwg_ReadFile(At(run, "sample.log")).find("Output translation"), std::string::npos);

  ZvdwgOutcome in = RunList("INPUT", "input.log", kOneDrawingIn);
  EXPECT_EQ(in.code, 0) << in.err;
  EXPECT_NE(zvdwg_ReadFile(At(run, "A/PROJ/DEMO/NEWIN.kvm")).find("END"), std::string::npos);
  EXPECT_NE(zvdwg_ReadFile(At(run, "input.log")).find("Input translation"), std::string::npos);

  // What lies in a user's folder is the store's, as before.
  ZvdwgOutcome bad = RunList("OUTPUT", "A/PROJ/DEMO/SAMPLE.kvm", kBothModels);
  EXPECT_EQ(bad.code, 1) << bad.err;
  EXPECT_NE(zvdwg_Flat(bad.err).find("The log file A/PROJ/DEMO/SAMPLE.kvm is a file inside the "
                                     "model store"),
            std::string::npos)
      << bad.err;
  EXPECT_EQ(zvdwg_ReadFile(At(run, "A/PROJ/DEMO/SAMPLE.kvm")), sample);
  zvdwg_RemoveTree(root);
}

// The log on a file system that is full: standard error names the log
// and the reason, every translation is done, and the exit code is 1.
TEST(ZvdwgOwnFiles, ALogOnAFullDiskIsToldAndFailsTheRun) {
  std::string root = zvdwg_StoreScratch("fulllog");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run");
  fs::create_directories(At(run, "full"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", At(run, "cfg.cfg"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf", At(run, "zelvar/dxf/in.dxf"));
  const struct {
    const char *dir, *entries, *made;
  } cases[] = {
      {"OUTPUT", kBothModels, "run/zelvar/dxf/parent.dxf"},
      {"INPUT", kOneDrawingIn, "store/A/PROJ/DEMO/NEWIN.kvm"},
  };
  for (const auto &c : cases) {
    zvdwg_WriteFile(At(run, "list.lst"), List(c.dir, "full/run.log", c.entries));
    ZvdwgRun r = zvdwg_ScratchRun(root);
    const std::string full = At(run, "full");
    r.in_child = [full] { return zv_test_FillFolder(full); };
    ZvdwgOutcome o = zvdwg_Run(r, 60);
    if (o.code == kSetUpRefused) {
      if (getenv("CI")) FAIL() << "no file system can be mounted here to fill";
      GTEST_SKIP() << "no file system can be mounted here to fill";
    }
    EXPECT_EQ(o.code, 1) << c.dir << "\n" << o.err;
    EXPECT_NE(zvdwg_Flat(o.err).find("The log file full/run.log cannot be written (No space "
                                     "left on device): it ends before this message, and the "
                                     "run goes on without it."),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.err.find("Fatal"), std::string::npos) << o.err;
    EXPECT_NE(zvdwg_ReadFile(At(root, c.made)).size(), 0u) << c.made;
  }
  zvdwg_RemoveTree(root);
}

// One drawing named in two spellings makes one file, as two entries spelt
// alike do: the file holds both models, byte for byte what the alike
// spelling writes.
TEST(ZvdwgOwnFiles, OneDrawingInTwoSpellingsIsOneFile) {
  std::string root = zvdwg_StoreScratch("spellings");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run");
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", At(run, "cfg.cfg"));
  fs::create_directories(At(run, "zelvar/dxf/sub"));
  auto Write = [&](const std::string &second) {
    fs::remove(At(run, "zelvar/dxf/plan.dxf"));
    zvdwg_WriteFile(At(run, "list.lst"),
                    List("OUTPUT", "run.log",
                         "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"plan.dxf\"}, "
                         "{\"A\", \"PROJ\", \"DEMO\", \"PARENT\", \"" + second + "\"}"));
    ZvdwgOutcome o = zvdwg_Run(zvdwg_ScratchRun(root), 60);
    EXPECT_EQ(o.code, 0) << second << "\n" << o.err;
    return zvdwg_ReadFile(At(run, "zelvar/dxf/plan.dxf"));
  };
  const std::string alike = Write("plan.dxf");
  ASSERT_NE(alike.find("EOF"), std::string::npos);
  for (const std::string &second :
       {std::string("./plan.dxf"), std::string("sub/../plan.dxf"), At(run, "zelvar/dxf/plan.dxf")})
    EXPECT_TRUE(Write(second) == alike) << second << " wrote another file";
  zvdwg_RemoveTree(root);
}

// layertarget TOFILES: two chains whose names share their first five
// characters write their layer files under the same names; the later
// chain numbers its files on past those of the earlier one, so each
// layer file of the run is what a run of that chain alone writes.
TEST(ZvdwgOwnFiles, LayerFilesOfTwoChainsNeverReplaceEachOther) {
  std::string root = zvdwg_StoreScratch("tofiles");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run");
  std::string cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg");
  size_t at = cfg.find("\"TOLAYERS\"");
  ASSERT_NE(at, std::string::npos);
  zvdwg_WriteFile(At(run, "cfg.cfg"), cfg.replace(at, 10, "\"TOFILES\""));
  auto Files = [&](const std::string &entries) {
    fs::remove_all(At(run, "zelvar/dxf"));
    fs::create_directories(At(run, "zelvar/dxf"));
    zvdwg_WriteFile(At(run, "list.lst"), List("OUTPUT", "run.log", entries));
    ZvdwgOutcome o = zvdwg_Run(zvdwg_ScratchRun(root), 60);
    EXPECT_EQ(o.code, 0) << entries << "\n" << o.err;
    std::vector<std::string> files;
    for (int n = 1;; n++) {
      char name[32];
      snprintf(name, sizeof name, "zelvar/dxf/floor%03d.dxf", n);
      if (!fs::exists(At(run, name))) break;
      files.push_back(zvdwg_ReadFile(At(run, name)));
    }
    return files;
  };
  const std::string first = "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"floor1.dxf\"}";
  const std::string second = "{\"A\", \"PROJ\", \"DEMO\", \"PARENT\", \"floor2.dxf\"}";
  std::vector<std::string> alone1 = Files(first), alone2 = Files(second);
  ASSERT_FALSE(alone1.empty());
  ASSERT_FALSE(alone2.empty());
  std::vector<std::string> both = Files(first + ", " + second), want = alone1;
  want.insert(want.end(), alone2.begin(), alone2.end());
  ASSERT_EQ(both.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_TRUE(both[i] == want[i]) << "file " << i + 1;
  zvdwg_RemoveTree(root);
}

}  // namespace
