// Two runs that name one log never write over each other's: a run holds
// its log while it writes it, and a run that finds the log held by
// another live run -- zvdwg's or zvndf's, by any name -- ends before
// anything is read or written, saying so, and leaves that log byte for
// byte.  The runs that meet are real processes started in one folder; the
// first is stopped while it writes its log, so that the second always
// starts while the first holds it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

std::string At(const std::string &root, const std::string &p) { return root + "/" + p; }

const char kTheirs[] = "another run's log, being written\n";
const char kPrevious[] = "previous good file\r\n";

std::string List(const std::string &dir, const std::string &log, const std::string &entry) {
  return "config_file:\n  config_file_name = \"cfg.cfg\";\n"
         "direction_trans:\n  dir = \"" + dir + "\";\n" +
         (log.empty() ? "" : "  logfile = \"" + log + "\";\n") +
         "  overwrite = \"YES\";\n"
         "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"" + entry + "\"};\n";
}

// What a run that meets a held log says.
std::string InUse(const std::string &log) {
  return "The log file " + log + " is in use by another run, which is writing it: it is not "
         "written over, and the run ends before anything is read or written.";
}

// A scratch store with the sample configuration, an input drawing and a
// previous output drawing in run/.
std::string Scratch(const char *what) {
  std::string root = zvdwg_StoreScratch(what);
  if (root.empty()) return root;
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", At(root, "run/cfg.cfg"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf",
                At(root, "run/zelvar/dxf/in.dxf"));
  zvdwg_WriteFile(At(root, "run/zelvar/dxf/out.dxf"), kPrevious);
  return root;
}

ino_t Inode(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// ---- A log the test holds, as a live run does ---------------------------

struct Held {
  const char *name;
  const char *dir;                        // INPUT or OUTPUT
  std::string log;                        // as the list names it ("" none: zvdwg.log)
  std::string held;                       // the file held, in run/
  std::function<void(const std::string &run)> setup;
};

const Held kHeld[] = {
    {"InTheLogNoListNames", "INPUT", "", "zvdwg.log", nullptr},
    {"OutANamedLog", "OUTPUT", "x.log", "x.log", nullptr},
    // Held by its file: another name of it is not given a file of its own.
    {"InAnotherNameOfTheLog", "INPUT", "hl.log", "x.log",
     [](const std::string &run) { fs::create_hard_link(At(run, "x.log"), At(run, "hl.log")); }},
    {"OutAnotherSpellingOfTheLog", "OUTPUT", "./sub/../x.log", "x.log",
     [](const std::string &run) { fs::create_directory(At(run, "sub")); }},
};

void PrintTo(const Held &h, std::ostream *os) { *os << h.name; }

class ZvdwgHeldLog : public ::testing::TestWithParam<Held> {};

TEST_P(ZvdwgHeldLog, IsLeftAndTheRunEndsBeforeAnythingIsDone) {
  const Held &h = GetParam();
  const std::string root = Scratch("heldlog"), run = At(root, "run");
  ASSERT_FALSE(root.empty());
  const bool input = std::string(h.dir) == "INPUT";
  zvdwg_WriteFile(At(run, "list.lst"),
                  List(h.dir, h.log, input ? "NEWIN\", \"in.dxf" : "SAMPLE\", \"out.dxf"));
  zvdwg_WriteFile(At(run, h.held), kTheirs);
  if (h.setup) h.setup(run);
  const ino_t inode = Inode(At(run, h.held));
  const int fd = zvdwg_HoldFile(At(run, h.held));
  ASSERT_GE(fd, 0);
  ZvdwgOutcome o = zvdwg_Run(zvdwg_ScratchRun(root), 60);
  close(fd);
  EXPECT_EQ(o.code, 1) << o.err;
  EXPECT_NE(zvdwg_Flat(o.err).find(InUse(h.log.empty() ? "zvdwg.log" : h.log)), std::string::npos)
      << o.err;
  EXPECT_EQ(zvdwg_ReadFile(At(run, h.held)), kTheirs);
  const std::string named = At(run, h.log.empty() ? "zvdwg.log" : h.log);
  EXPECT_EQ(Inode(named), inode) << "the log's name was given a file of its own";
  // Nothing read or written: no model filed, the output drawing as it was.
  EXPECT_FALSE(fs::exists(At(root, "store/A/PROJ/DEMO/NEWIN.kvm")));
  EXPECT_EQ(zvdwg_ReadFile(At(run, "zelvar/dxf/out.dxf")), kPrevious);
  zvdwg_RemoveTree(root);
}

INSTANTIATE_TEST_SUITE_P(Table, ZvdwgHeldLog, ::testing::ValuesIn(kHeld),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Two runs at once ----------------------------------------------------

// A DXF drawing of n lines, to keep the first run busy while the second
// starts.
std::string LinesDrawing(int n) {
  std::string t = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; i++) {
    const std::string x = std::to_string(i % 1000), y = std::to_string(i / 1000);
    t += "0\nLINE\n8\n0\n10\n" + x + "\n20\n" + y + "\n30\n0\n11\n" + x + ".5\n21\n" + y +
         ".5\n31\n0\n";
  }
  return t + "0\nENDSEC\n0\nEOF\n";
}

// What zvdwg writes into its log as soon as it holds it.
const char kZvdwgBegun[] = "GENERAL PARAMETERS";
// And zvndf, once it holds its log.
const char kZvndfBegun[] = "Transfer Direction";

// The second run of two in one folder, started while the first, zvdwg or
// zvndf, writes the log they both name.
struct Meeting {
  const char *name;
  bool zvndf_first, zvndf_second;
  std::string log;                  // both name it ("" zvdwg's own zvdwg.log)
  bool same_list;                   // the second runs the first's list again
  std::string says;                 // the second run, on its console
};

const Meeting kMeetings[] = {
    {"TwoListsOneFolder", false, false, "", false, InUse("zvdwg.log")},
    {"OneListTwice", false, false, "", true, InUse("zvdwg.log")},
    {"ZvndfWhileZvdwgWrites", false, true, "x.log", false,
     "x.log: in use by another run, which is writing it; it is not written over, and the run "
     "ends before any model or NDF file is read or written"},
    {"ZvdwgWhileZvndfWrites", true, false, "x.log", false, InUse("x.log")},
};

void PrintTo(const Meeting &m, std::ostream *os) { *os << m.name; }

class ZvdwgTwoRuns : public ::testing::TestWithParam<Meeting> {};

TEST_P(ZvdwgTwoRuns, TheSecondLeavesTheFirstsLog) {
#ifndef ZVNDF_PROGRAM
  GTEST_SKIP() << "zvndf is not built";
#else
  const Meeting &m = GetParam();
  const std::string root = Scratch("tworuns"), run = At(root, "run");
  ASSERT_FALSE(root.empty());
  fs::create_directories(At(run, "journal"));
  // The first run has a lot to do: zvdwg reads a large drawing, zvndf
  // writes a large model.
  zvdwg_WriteFile(At(run, "zelvar/dxf/big.dxf"), LinesDrawing(40000));
  zvdwg_WriteFile(At(root, "store/A/PROJ/DEMO/BIG.kvm"), zvdwg_LinesModel(100000));
  zvdwg_WriteFile(At(run, "first.lst"), List("INPUT", m.log, "FIRST\", \"big.dxf"));
  zvdwg_WriteFile(At(run, "second.lst"), List("INPUT", m.log, "SECOND\", \"in.dxf"));
  zvdwg_WriteFile(At(run, "ndf.cfg"), "ZV_NDF:\n  layertrans = \"YES\";\n");
  for (const char *which : {"first", "second"})
    zvdwg_WriteFile(At(run, std::string(which) + ".par"),
                    "dir = \"output\";\nconfig_file_name = \"ndf.cfg\";\nlogfile = \"" + m.log +
                        "\";\ntrans_list = \"A\" \"PROJ\" \"DEMO\" \"" +
                        (std::string(which) == "first" ? "BIG" : "SAMPLE") + "\" \"" + which +
                        ".ndf\";\n");
  // A run of the list (or parameter file) stem, its console in tag.out
  // and tag.err.
  auto Runner = [&](bool zvndf, const std::string &stem, const std::string &tag) {
    ZvdwgRun r = zvdwg_ScratchRun(root, stem + (zvndf ? ".par" : ".lst"));
    if (zvndf) {
      r.program = ZVNDF_PROGRAM;
      r.journal = At(run, "journal");
    }
    r.out_name = tag + ".out";
    r.err_name = tag + ".err";
    return r;
  };
  const ZvdwgRun first = Runner(m.zvndf_first, "first", "first");
  const ZvdwgRun second = Runner(m.zvndf_second, m.same_list ? "first" : "second", "second");
  const std::string log = At(run, m.log.empty() ? "zvdwg.log" : m.log);
  const pid_t pid = zvdwg_Start(first);
  ASSERT_GT(pid, 0);
  const int stopped =
      zvdwg_StopWhenWritten(pid, log, m.zvndf_first ? kZvndfBegun : kZvdwgBegun, 60);
  ZvdwgOutcome late = {};
  if (stopped) {
    late = zvdwg_Run(second, 60);
    kill(pid, SIGCONT);
  }
  ZvdwgOutcome early = zvdwg_Wait(pid, first, 120);
  ASSERT_TRUE(stopped) << "the first run ended before the second began: " << early.err;
  EXPECT_EQ(early.code, 0) << early.out << early.err;
  EXPECT_EQ(late.code, 1) << late.out << late.err;
  EXPECT_NE(zvdwg_Flat(late.out + late.err).find(m.says), std::string::npos)
      << late.out << late.err;
  // The log is the first run's, whole: begun once, and ended.
  const std::string text = zvdwg_ReadFile(log);
  const std::string begun = m.zvndf_first ? kZvndfBegun : kZvdwgBegun;
  EXPECT_EQ(text.find(begun), text.rfind(begun)) << text;
  EXPECT_NE(text.find(m.zvndf_first ? "BIG" : "big.dxf"), std::string::npos) << text;
  EXPECT_EQ(text.find(m.zvndf_second ? "SAMPLE" : "in.dxf"), std::string::npos) << text;
  // The second run did nothing.
  EXPECT_FALSE(fs::exists(At(root, "store/A/PROJ/DEMO/SECOND.kvm")));
  EXPECT_FALSE(fs::exists(At(run, "second.ndf")));
  if (!::testing::Test::HasFailure()) zvdwg_RemoveTree(root);
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, ZvdwgTwoRuns, ::testing::ValuesIn(kMeetings),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
