// The run's own files: a store kept in the working folder beside the
// list, the configuration, the log and the drawings runs as any other (so
// does one whose drive folder is a link to a folder beside the drawings);
// a log on a full disk is named on standard error and fails the run while
// the translations are done; no output of a run replaces another of the
// same run (one drawing named in two spellings, layer files of two chains
// whose names share their first five characters, a log named as a layer
// file, a link named before its file); no file of the run is written
// through another name, and no drawing of the run is written over by a
// trace or a SPLINE dump, nor a kept dump by the trace; a trace on a full
// disk is told; started in a user's folder the run writes its
// own log there; a full temporary folder costs only the SPLINE dumps; and
// no INPUT entry replaces a model an earlier entry of the run filed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "programs/tests/full_folder.h"
#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

std::string At(const std::string &root, const std::string &p) { return root + "/" + p; }

std::string List(const std::string &dir, const std::string &log, const std::string &entries,
                 const std::string &type = "") {
  return "config_file:\n  config_file_name = \"cfg.cfg\";\n"
         "direction_trans:\n  dir = \"" + dir + "\";\n  logfile = \"" + log +
         "\";\n  overwrite = \"YES\";\n" +
         (type.empty() ? "" : "  file_type = \"" + type + "\";\n") +
         "translations:\n  trans_list = " + entries + ";\n";
}

const char kBothModels[] =
    "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"sample.dxf\"},"
    " {\"A\", \"PROJ\", \"DEMO\", \"PARENT\", \"parent.dxf\"}";
const char kOneDrawingIn[] = "{\"A\", \"PROJ\", \"DEMO\", \"NEWIN\", \"in.dxf\"}";

// The layer files of one chain under TOFILES, from the first name on.
std::vector<std::string> LayerFiles(const std::string &folder, const char *stem, int first) {
  std::vector<std::string> files;
  for (int n = first;; n++) {
    char name[32];
    snprintf(name, sizeof name, "/%s%03d.dxf", stem, n);
    if (!fs::exists(folder + name)) break;
    files.push_back(zvdwg_ReadFile(folder + name));
  }
  return files;
}

// The sample configuration with layertarget TOFILES.
std::string ToFiles() {
  std::string cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg");
  size_t at = cfg.find("\"TOLAYERS\"");
  return at == std::string::npos ? "" : cfg.replace(at, 10, "\"TOFILES\"");
}

// An OUTPUT run of the entries in run/ (its configuration written before)
// into an emptied output folder, with the log given: the layer files
// floorNNN.dxf from number first on.
std::vector<std::string> FloorFiles(const std::string &root, const std::string &log,
                                    const std::string &entries, int first) {
  const std::string run = At(root, "run");
  fs::remove_all(At(run, "zelvar/dxf"));
  fs::create_directories(At(run, "zelvar/dxf"));
  zvdwg_WriteFile(At(run, "list.lst"), List("OUTPUT", log, entries));
  ZvdwgOutcome o = zvdwg_Run(zvdwg_ScratchRun(root), 60);
  EXPECT_EQ(o.code, 0) << entries << "\n" << o.err;
  return LayerFiles(At(run, "zelvar/dxf"), "floor", first);
}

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

// The trace on a file system that is full: standard error names it and
// the reason; the run is what its translations make it.
TEST(ZvdwgOwnFiles, ATraceOnAFullDiskIsTold) {
  std::string root = zvdwg_StoreScratch("fulltrace");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run"), full = At(run, "full");
  fs::create_directories(full);
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", At(run, "cfg.cfg"));
  zvdwg_WriteFile(At(run, "list.lst"), List("OUTPUT", "run.log", kBothModels));
  ZvdwgRun r = zvdwg_ScratchRun(root);
  r.trace = At(full, "trace.txt");
  r.in_child = [full] { return zv_test_FillFolder(full); };
  ZvdwgOutcome o = zvdwg_Run(r, 60);
  if (o.code == kSetUpRefused) {
    if (getenv("CI")) FAIL() << "no file system can be mounted here to fill";
    GTEST_SKIP() << "no file system can be mounted here to fill";
  }
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.err.find("zvdwg: the trace " + r.trace +
                       " is not written whole: No space left on device\n"),
            std::string::npos)
      << o.err;
  EXPECT_NE(zvdwg_ReadFile(At(run, "zelvar/dxf/parent.dxf")).find("EOF"), std::string::npos);
  zvdwg_RemoveTree(root);
}

// Started in a user's folder of the store (KAVRO_STORE=../../..), the list
// there too and no log named: the log zvdwg.log the run chooses is a new
// name beside the store's files, which harms no model, so both directions
// run and write it there.
TEST(ZvdwgOwnFiles, StartedInAUsersFolderRuns) {
  std::string root = zvdwg_StoreScratch("userfolder");
  ASSERT_FALSE(root.empty());
  const std::string user = At(root, "store/A/PROJ/DEMO");
  const std::string sample = zvdwg_ReadFile(At(user, "SAMPLE.kvm"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", At(root, "run/cfg.cfg"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf", At(root, "run/in.dxf"));
  const struct {
    const char *dir, *model, *drawing, *made, *holds;
  } cases[] = {
      {"OUTPUT", "SAMPLE", "run/out.dxf", "run/out.dxf", "EOF"},
      {"INPUT", "NEWIN", "run/in.dxf", "store/A/PROJ/DEMO/NEWIN.kvm", "END"},
  };
  for (const auto &c : cases) {
    fs::remove(At(user, "zvdwg.log"));
    zvdwg_WriteFile(At(user, "run.lst"),
                    "config_file:\n  config_file_name = \"" + At(root, "run/cfg.cfg") +
                        "\";\ndirection_trans:\n  dir = \"" + c.dir +
                        "\";\n  overwrite = \"YES\";\ntranslations:\n  trans_list = {\"A\", "
                        "\"PROJ\", \"DEMO\", \"" + c.model + "\", \"" + At(root, c.drawing) + "\"};\n");
    ZvdwgRun r = zvdwg_ScratchRun(root, "run.lst");
    r.dir = user;
    r.store = "../../..";
    r.out_name = "../../../../run/stdout.txt";
    r.err_name = "../../../../run/stderr.txt";
    ZvdwgOutcome o = zvdwg_Run(r, 60);
    EXPECT_EQ(o.code, 0) << c.dir << "\n" << o.err;
    EXPECT_EQ(zvdwg_Flat(o.out + o.err).find("inside the model store"), std::string::npos)
        << c.dir << "\n" << o.err;
    EXPECT_NE(zvdwg_ReadFile(At(user, "zvdwg.log")).find("translation"), std::string::npos)
        << c.dir;
    EXPECT_NE(zvdwg_ReadFile(At(root, c.made)).find(c.holds), std::string::npos) << c.made;
    EXPECT_EQ(zvdwg_ReadFile(At(user, "SAMPLE.kvm")), sample);
    fs::remove(At(user, "run.lst"));
  }
  zvdwg_RemoveTree(root);
}

// The temporary folder full: the SPLINE dumps cannot be written there,
// which is told once, naming the dump and the reason, and costs nothing
// else: every drawing of the list is read and filed, and the run succeeds.
TEST(ZvdwgOwnFiles, AFullTemporaryFolderCostsOnlyTheDumps) {
  std::string root = zvdwg_StoreScratch("fulltmp");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run"), user = At(root, "store/A/PROJ/DEMO");
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", At(run, "cfg.cfg"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample13.dxf", At(run, "zelvar/dxf/in13.dxf"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf", At(run, "zelvar/dxf/in12.dxf"));
  zvdwg_WriteFile(At(run, "list.lst"),
                  List("INPUT", "run.log",
                       "{\"A\", \"PROJ\", \"DEMO\", \"NEWIN\", \"in13.dxf\"}, "
                       "{\"A\", \"PROJ\", \"DEMO\", \"LATER\", \"in12.dxf\"}"));
  ZvdwgRun r = zvdwg_ScratchRun(root);
  const std::string tmp = r.tmpdir;
  r.in_child = [tmp] { return zv_test_FillFolder(tmp); };
  ZvdwgOutcome o = zvdwg_Run(r, 60);
  if (o.code == kSetUpRefused) {
    if (getenv("CI")) FAIL() << "no file system can be mounted here to fill";
    GTEST_SKIP() << "no file system can be mounted here to fill";
  }
  EXPECT_EQ(o.code, 0) << o.err;
  const std::string said = zvdwg_Flat(o.out + o.err);
  const std::string told = "The scratch geometry model could not be saved to " + tmp;
  size_t times = 0;
  for (size_t at = 0; (at = said.find(told, at)) != std::string::npos; at++) times++;
  EXPECT_EQ(times, 1u) << o.out << o.err;
  EXPECT_NE(said.find("(No space left on device); the SPLINE is translated all the same."),
            std::string::npos)
      << o.out << o.err;
  for (const char *model : {"NEWIN.kvm", "LATER.kvm"})
    EXPECT_NE(zvdwg_ReadFile(At(user, model)).find("END"), std::string::npos) << model;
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
  const std::string cfg = ToFiles();
  ASSERT_FALSE(cfg.empty());
  zvdwg_WriteFile(At(run, "cfg.cfg"), cfg);
  auto Files = [&](const std::string &entries) { return FloorFiles(root, "run.log", entries, 1); };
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

// A log named as a layer file of the run (TOFILES) is the run's own: the
// layer files number on past it, each what a run with the log elsewhere
// writes, and the log holds the log.
TEST(ZvdwgOwnFiles, ALogNamedAsALayerFileIsKept) {
  std::string root = zvdwg_StoreScratch("loglayer");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run"), out = At(run, "zelvar/dxf");
  const std::string cfg = ToFiles();
  ASSERT_FALSE(cfg.empty());
  zvdwg_WriteFile(At(run, "cfg.cfg"), cfg);
  const std::string entry = "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"floor1.dxf\"}";
  const std::vector<std::string> want = FloorFiles(root, "run.log", entry, 1);
  ASSERT_FALSE(want.empty());
  std::vector<std::string> got = FloorFiles(root, "zelvar/dxf/floor001.dxf", entry, 2);
  EXPECT_NE(zvdwg_ReadFile(At(out, "floor001.dxf")).find("Output translation"), std::string::npos);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_TRUE(got[i] == want[i]) << "layer file " << i + 1;
  zvdwg_RemoveTree(root);
}

// A symbolic link named before the file it leads to: the link's entry is
// refused alone, and the file is written for the entries that name it, as
// a run of those entries alone writes it.
TEST(ZvdwgOwnFiles, ALinkNamedBeforeItsFileIsRefusedAlone) {
  std::string root = zvdwg_StoreScratch("linkfirst");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run"), plan = At(run, "zelvar/dxf/plan.dxf");
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", At(run, "cfg.cfg"));
  const std::string parent = "{\"A\", \"PROJ\", \"DEMO\", \"PARENT\", \"plan.dxf\"}";
  zvdwg_WriteFile(At(run, "list.lst"), List("OUTPUT", "run.log", parent));
  ZvdwgOutcome alone = zvdwg_Run(zvdwg_ScratchRun(root), 60);
  ASSERT_EQ(alone.code, 0) << alone.err;
  const std::string want = zvdwg_ReadFile(plan);
  ASSERT_NE(want.find("EOF"), std::string::npos);
  fs::remove(plan);
  fs::create_symlink("plan.dxf", At(run, "zelvar/dxf/alias.dxf"));
  zvdwg_WriteFile(At(run, "list.lst"),
                  List("OUTPUT", "run.log",
                       "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"alias.dxf\"}, " + parent));
  ZvdwgOutcome o = zvdwg_Run(zvdwg_ScratchRun(root), 60);
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_NE(zvdwg_Flat(o.err).find("alias.dxf, is not written: it is a symbolic link"),
            std::string::npos)
      << o.err;
  EXPECT_NE(zvdwg_Flat(o.err).find("1 of the 2 translations of the drawing list failed"),
            std::string::npos)
      << o.err;
  EXPECT_TRUE(zvdwg_ReadFile(plan) == want) << "plan.dxf is not PARENT's drawing";
  EXPECT_TRUE(fs::is_symlink(At(run, "zelvar/dxf/alias.dxf")));
  zvdwg_RemoveTree(root);
}

// The drive folder A is a symbolic link to a folder disk/ that also holds
// the user's drawings/: a folder whose name is too long for a group is
// none of the store's, so a log and a drawing there are written; a user's
// folder reached through the link is still the store's.
TEST(ZvdwgOwnFiles, ADriveFolderLinkedBesideTheDrawingsRuns) {
  std::string root = zvdwg_StoreScratch("drivelink");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run"), disk = At(root, "disk");
  fs::rename(At(root, "store/A"), disk);
  fs::create_symlink(disk, At(root, "store/A"));
  fs::create_directories(At(disk, "drawings"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", At(run, "cfg.cfg"));
  const std::string sample = zvdwg_ReadFile(At(disk, "PROJ/DEMO/SAMPLE.kvm"));
  zvdwg_WriteFile(At(run, "list.lst"),
                  List("OUTPUT", "../disk/drawings/run.log",
                       "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"" + At(disk, "drawings/plan.dxf") +
                           "\"}"));
  ZvdwgOutcome o = zvdwg_Run(zvdwg_ScratchRun(root), 60);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(zvdwg_ReadFile(At(disk, "drawings/plan.dxf")).find("EOF"), std::string::npos);
  EXPECT_NE(zvdwg_ReadFile(At(disk, "drawings/run.log")).find("Output translation"),
            std::string::npos);
  zvdwg_WriteFile(At(run, "list.lst"),
                  List("OUTPUT", "../disk/PROJ/DEMO/run.log",
                       "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"plan.dxf\"}"));
  ZvdwgOutcome bad = zvdwg_Run(zvdwg_ScratchRun(root), 60);
  EXPECT_EQ(bad.code, 1) << bad.err;
  EXPECT_NE(zvdwg_Flat(bad.err).find("is a file inside the model store"), std::string::npos)
      << bad.err;
  EXPECT_FALSE(fs::exists(At(disk, "PROJ/DEMO/run.log")));
  EXPECT_EQ(zvdwg_ReadFile(At(disk, "PROJ/DEMO/SAMPLE.kvm")), sample);
  zvdwg_RemoveTree(root);
}

// Every file a run writes is opened by one rule: a name that is another
// name of a file the run must not write over leaves that file byte for
// byte, and the run writes its own file or says why not.
struct Writer {
  const char *name;
  const char *dir;                                     // INPUT or OUTPUT
  bool tofiles;                                        // layertarget TOFILES
  std::function<void(const std::string &root)> setup;
  std::string trace;                                   // ZVDWG_TRACE under the root ("" none)
  int code;
  std::string says;                                    // on standard error
  std::string kept;                                    // a file left as it was
  std::string made, holds;                             // a file the run writes, and a part of it
  std::string type = "";                               // the list's file_type ("" DXF)
  std::string dumps = "";                              // ZVDWG_SPLINE_DUMPS under the root ("" none)
  std::string entries = "";                            // the translations ("" the direction's one)
};

void HardLink(const std::string &root, const char *from, const char *to) {
  fs::create_hard_link(At(root, from), At(root, to));
}

const Writer kWriters[] = {
    {"LogIsAHardLinkToAnUnusedFile", "OUTPUT", false,
     [](const std::string &root) {
       zvdwg_WriteFile(At(root, "run/other.txt"), "a file the run does not use\n");
       HardLink(root, "run/other.txt", "run/run.log");
     },
     "", 0, "", "run/other.txt", "run/run.log", "Output translation"},
    {"TraceIsTheDrawingList", "OUTPUT", false, nullptr, "run/list.lst", 0,
     "the trace " + std::string("@/run/list.lst is not written: the drawing list"), "run/list.lst",
     "run/zelvar/dxf/sample.dxf", "EOF"},
    {"LayerFileIsAHardLinkToAStoredModel", "OUTPUT", true,
     [](const std::string &root) {
       HardLink(root, "store/A/PROJ/DEMO/PARENT.kvm", "run/zelvar/dxf/sampl001.dxf");
     },
     "", 0, "", "run/zelvar/dxf/sampl001.dxf", "run/zelvar/dxf/sampl002.dxf", "EOF"},
    // The store's own: a model is filed by renaming a new file over its
    // name, so another name of the old file keeps what it holds.
    {"StoredModelIsAHardLinkOfAnotherFile", "INPUT", false,
     [](const std::string &root) {
       fs::copy_file(At(root, "store/A/PROJ/DEMO/SAMPLE.kvm"), At(root, "outside.kvm"));
       HardLink(root, "outside.kvm", "store/A/PROJ/DEMO/NEWIN.kvm");
     },
     "", 0, "", "outside.kvm", "store/A/PROJ/DEMO/NEWIN.kvm", "END"},
    // Every drawing of the run is a file of it: a trace or a SPLINE dump
    // named as one is refused, saying what it is, and the drawing is the
    // run's: the user's source drawing kept, an output drawing the run's.
    {"TraceIsTheInputDrawing", "INPUT", false, nullptr, "run/zelvar/dxf/in.dxf", 0,
     "the trace @/run/zelvar/dxf/in.dxf is not written: the drawing of translation 1",
     "run/zelvar/dxf/in.dxf", "store/A/PROJ/DEMO/NEWIN.kvm", "END"},
    {"TraceIsTheOutputDxf", "OUTPUT", false, nullptr, "run/zelvar/dxf/sample.dxf", 0,
     "the trace @/run/zelvar/dxf/sample.dxf is not written: the drawing of translation 1", "",
     "run/zelvar/dxf/sample.dxf", "EOF"},
    {"TraceIsTheOutputDwg", "OUTPUT", false, nullptr, "run/zelvar/dxf/sample.dwg", 0,
     "the trace @/run/zelvar/dxf/sample.dwg is not written: the drawing of translation 1", "",
     "run/zelvar/dxf/sample.dwg", "AC1009", "DWG", "",
     "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"sample.dwg\"}"},
    {"TraceIsALayerFile", "OUTPUT", true, nullptr, "run/zelvar/dxf/sampl001.dxf", 0,
     "the trace @/run/zelvar/dxf/sampl001.dxf is not written: a layer file of the run", "",
     "run/zelvar/dxf/sampl001.dxf", "EOF"},
    // A SPLINE dump kept in the folder ZVDWG_SPLINE_DUMPS names is a file
    // of the run once written: the trace, written last, is not written
    // over it.
    {"TraceIsAKeptSplineDump", "INPUT", false,
     [](const std::string &root) {
       fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample13.dxf",
                     At(root, "run/zelvar/dxf/in13.dxf"));
       fs::create_directories(At(root, "run/dumps"));
     },
     "run/dumps/zvdwg-spline-1.mdl", 0,
     "the trace @/run/dumps/zvdwg-spline-1.mdl is not written: a SPLINE dump of the run", "",
     "run/dumps/zvdwg-spline-1.mdl", "BEGIN_MODEL", "", "run/dumps",
     "{\"A\", \"PROJ\", \"DEMO\", \"NEWIN\", \"in13.dxf\"}"},
    {"DumpIsTheDrawingRead", "INPUT", false,
     [](const std::string &root) {
       fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample13.dxf",
                     At(root, "run/zelvar/dxf/zvdwg-spline-1.mdl"));
     },
     "", 0,
     "could not be saved to @/run/zelvar/dxf/zvdwg-spline-1.mdl (it is the drawing of "
     "translation 1)",
     "run/zelvar/dxf/zvdwg-spline-1.mdl", "store/A/PROJ/DEMO/NEWIN.kvm", "END", "", "run/zelvar/dxf",
     "{\"A\", \"PROJ\", \"DEMO\", \"NEWIN\", \"zvdwg-spline-1.mdl\"}"},
    {"DumpIsALaterDrawing", "INPUT", false,
     [](const std::string &root) {
       fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample13.dxf",
                     At(root, "run/zelvar/dxf/in13.dxf"));
       fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf",
                     At(root, "run/zelvar/dxf/zvdwg-spline-2.mdl"));
     },
     "", 0,
     "could not be saved to @/run/zelvar/dxf/zvdwg-spline-2.mdl (it is the drawing of "
     "translation 2)",
     "run/zelvar/dxf/zvdwg-spline-2.mdl", "store/A/PROJ/DEMO/LATER.kvm", "END", "", "run/zelvar/dxf",
     "{\"A\", \"PROJ\", \"DEMO\", \"NEWIN\", \"in13.dxf\"}, "
     "{\"A\", \"PROJ\", \"DEMO\", \"LATER\", \"zvdwg-spline-2.mdl\"}"},
};

void PrintTo(const Writer &w, std::ostream *os) { *os << w.name; }

class ZvdwgWriters : public ::testing::TestWithParam<Writer> {};

TEST_P(ZvdwgWriters, NoFileIsWrittenThroughAnotherName) {
  const Writer &w = GetParam();
  std::string root = zvdwg_StoreScratch("writers");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run");
  if (w.tofiles)
    zvdwg_WriteFile(At(run, "cfg.cfg"), ToFiles());
  else
    fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", At(run, "cfg.cfg"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf", At(run, "zelvar/dxf/in.dxf"));
  const bool input = std::string(w.dir) == "INPUT";
  const std::string one =
      input ? kOneDrawingIn : "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"sample.dxf\"}";
  zvdwg_WriteFile(At(run, "list.lst"),
                  List(w.dir, "run.log", w.entries.empty() ? one : w.entries, w.type));
  if (w.setup) w.setup(root);
  const std::string before = w.kept.empty() ? "" : zvdwg_ReadFile(At(root, w.kept));
  ASSERT_TRUE(w.kept.empty() || !before.empty()) << w.kept;
  ZvdwgRun r = zvdwg_ScratchRun(root);
  if (!w.trace.empty()) r.trace = At(root, w.trace);
  if (!w.dumps.empty()) r.spline_dumps = At(root, w.dumps);
  ZvdwgOutcome o = zvdwg_Run(r, 60);
  EXPECT_EQ(o.code, w.code) << o.err;
  std::string says = w.says;
  for (size_t at; (at = says.find('@')) != std::string::npos;) says.replace(at, 1, root);
  if (!says.empty()) {
    EXPECT_NE(zvdwg_Flat(o.err).find(says), std::string::npos) << o.err;
  }
  if (!w.kept.empty()) {
    EXPECT_TRUE(zvdwg_ReadFile(At(root, w.kept)) == before) << w.kept << " changed";
  }
  if (!w.made.empty()) {
    EXPECT_NE(zvdwg_ReadFile(At(root, w.made)).find(w.holds), std::string::npos) << w.made;
  }
  zvdwg_RemoveTree(root);
}

INSTANTIATE_TEST_SUITE_P(Table, ZvdwgWriters, ::testing::ValuesIn(kWriters),
                         [](const auto &info) { return std::string(info.param.name); });

// Two INPUT entries whose drawings would file one model (drive, group,
// user and name, letter case counting): the later entry is told, naming
// both drawings, and files none of its models; the earlier one's stay as
// a run of it alone files them.  Every model an entry makes counts, a
// layer model numbered from the entry's name too.
struct TwoEntries {
  const char *name;
  const char *bylayer;         // the input section's bylayer
  std::string second;          // the model of the second entry (b.dxf)
  int code;
  std::vector<std::string> kept;  // models as a run of a.dxf alone files them
  std::string filed;              // a model the second entry files ("" none)
  std::string second_user = "DEMO";  // the user of the second entry
};

const TwoEntries kTwoEntries[] = {
    {"OneModelNamedTwice", "NO", "FZ", 1, {"FZ"}, ""},
    // "FZ               X" files itself, "FZ               001" for its
    // second layer and "FZ               par" for the parent.
    {"ALayerModelOfTheEarlierEntry", "TOMODEL", "FZ               X", 1,
     {"FZ", "FZ               001", "FZ               par"}, ""},
    {"LetterCaseCounts", "NO", "fz", 0, {"FZ"}, "fz"},
    // One name under another user is another model.
    {"AnotherUsersModel", "NO", "FZ", 0, {"FZ"}, "FZ", "OTHER"},
};

// A drawing of a line on each of two layers, the second at height y: one
// model, or (TOMODEL) a model per layer and their parent.
std::string TwoLayers(const char *y) {
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
                  "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n";
  for (const char *layer : {"L1", "L2"})
    s += std::string("0\nLAYER\n2\n") + layer + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
  s += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const char *at : {"0.0", y})
    s += std::string("0\nLINE\n8\nL") + (at == y ? "2" : "1") + "\n10\n0.0\n20\n" + at +
         "\n30\n0.0\n11\n10.0\n21\n" + at + "\n31\n0.0\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

void PrintTo(const TwoEntries &t, std::ostream *os) { *os << t.name; }

class ZvdwgTwoEntries : public ::testing::TestWithParam<TwoEntries> {};

TEST_P(ZvdwgTwoEntries, NoEntryReplacesAModelAnEarlierOneFiled) {
  const TwoEntries &t = GetParam();
  std::string root = zvdwg_StoreScratch("twoentries");
  ASSERT_FALSE(root.empty());
  const std::string run = At(root, "run"), user = At(root, "store/A/PROJ/DEMO"),
                    second_user = At(root, "store/A/PROJ/" + t.second_user);
  fs::create_directories(second_user);
  std::string cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg");
  const size_t at = cfg.find("bylayer = \"NO\"");
  ASSERT_NE(at, std::string::npos);
  zvdwg_WriteFile(At(run, "cfg.cfg"), cfg.replace(at, 14, "bylayer = \"" + std::string(t.bylayer) + "\""));
  zvdwg_WriteFile(At(run, "zelvar/dxf/a.dxf"), TwoLayers("5.0"));
  zvdwg_WriteFile(At(run, "zelvar/dxf/b.dxf"), TwoLayers("7.0"));
  const std::string first = "{\"A\", \"PROJ\", \"DEMO\", \"FZ\", \"a.dxf\"}";
  zvdwg_WriteFile(At(run, "list.lst"), List("INPUT", "run.log", first));
  ZvdwgOutcome alone = zvdwg_Run(zvdwg_ScratchRun(root), 120);
  ASSERT_EQ(alone.code, 0) << alone.err;
  std::vector<std::string> want;
  for (const std::string &m : t.kept) {
    want.push_back(zvdwg_ReadFile(At(user, m + ".kvm")));
    ASSERT_FALSE(want.back().empty()) << m;
    fs::remove(At(user, m + ".kvm"));
  }
  zvdwg_WriteFile(At(run, "list.lst"),
                  List("INPUT", "run.log",
                       first + ", {\"A\", \"PROJ\", \"" + t.second_user + "\", \"" + t.second + "\", \"b.dxf\"}"));
  ZvdwgOutcome o = zvdwg_Run(zvdwg_ScratchRun(root), 120);
  EXPECT_EQ(o.code, t.code) << o.err;
  const std::string said = zvdwg_Flat(o.out + o.err);
  const bool told = said.find("which the drawing file zelvar/dxf/a.dxf of an earlier entry filed in "
                              "this run; none of its KAVRO models is filed") != std::string::npos;
  EXPECT_EQ(told, t.code != 0) << o.out << o.err;
  for (size_t i = 0; i < t.kept.size(); i++)
    EXPECT_TRUE(zvdwg_ReadFile(At(user, t.kept[i] + ".kvm")) == want[i]) << t.kept[i] << " is not a.dxf's";
  if (*t.filed.c_str()) {
    EXPECT_NE(zvdwg_ReadFile(At(second_user, t.filed + ".kvm")).find("KAVRO-MODEL"), std::string::npos);
  }
  zvdwg_RemoveTree(root);
}

INSTANTIATE_TEST_SUITE_P(Table, ZvdwgTwoEntries, ::testing::ValuesIn(kTwoEntries),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
