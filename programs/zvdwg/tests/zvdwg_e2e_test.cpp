// End-to-end runs of the zvdwg program on small drawing lists and
// configuration files: standard output, standard error, the log file, the
// exit code, the working directory at exit and the model-access calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zvdwg_run.h"

namespace {

std::string ReadFile(const std::string &path) { return zvdwg_ReadFile(path); }
void WriteFile(const std::string &path, const std::string &text) { zvdwg_WriteFile(path, text); }

// The result of one run together with the two files it leaves behind. The code starts at -1, so an
// Outcome that was not filled in cannot pass for an exit code of 0 or 1.
struct Outcome {
  int code = -1;
  std::string out, err, trace, log;
};

// Gives every test its own scratch folder, since gtest builds a new fixture object for each one. A
// test writes its list and configuration there, calls RunProgram and then judges the texts it
// returns.
class Zvdwg : public ::testing::Test {
 protected:
  std::string dir;

  void SetUp() override {
    dir = zvdwg_ScratchDir("e2e");
    // A fatal failure here keeps the test body from running. With an empty dir, Path would give
    // names such as /list.txt, in the root folder.
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { zvdwg_RemoveTree(dir); }

  std::string Path(const std::string &name) { return dir + "/" + name; }

  // Runs zvdwg in the test's folder with the given arguments.
  Outcome RunProgram(const std::vector<std::string> &args) {
    ZvdwgRun run;
    run.dir = dir;
    run.args = args;
    run.trace = dir + "/trace.txt";
    ZvdwgOutcome o = zvdwg_Run(run);
    Outcome r;
    r.code = o.code;
    r.out = o.out;
    r.err = o.err;
    r.trace = ReadFile(Path("trace.txt"));
    // Only this log name is read back. A list that names another logfile, as the input test's
    // does, leaves its log for the test to read itself.
    r.log = ReadFile(Path("zvdwg.log"));
    return r;
  }

  // A drawing list naming cfg.txt, with the given direction section body
  // and translations.
  void WriteList(const std::string &direction, const std::string &entries) {
    // The direction text goes in as it stands, so each of its lines must end with a semicolon and
    // a newline, or the translations heading would run into it. The entries are groups in braces
    // with commas between them and no closing semicolon, which is added here.
    WriteFile(Path("list.txt"),
              "config_file:\n  config_file_name = \"cfg.txt\";\n"
              "direction_trans:\n" + direction +
              "translations:\n  trans_list = " + entries + ";\n");
  }
};

bool Has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// The search moves on by one character after each hit, so overlapping hits count too: "aa" is
// found twice in "aaa". The part must not be empty, as an empty one matches at every position.
int Count(const std::string &text, const std::string &part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

const char kOutputDir[] = "  dir = \"OUTPUT\";\n";
// One entry for the translation list. The second field is the group: leaving it empty brings the
// "group not specified" message in the test of the invalid entry.
const char kSample[] = "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"out.dxf\"}";

TEST_F(Zvdwg, NoArgument) {
  Outcome r = RunProgram({});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.out, "Parsing the drawing list file: (no drawing list given).")) << r.out;
  EXPECT_TRUE(Has(r.err, "Error reading (no drawing list given) file.")) << r.err;
  EXPECT_FALSE(Has(r.out, "Parsing the configuration file"));
  EXPECT_FALSE(Has(r.trace, "ZV_bubegn"));
  // The closing call is traced although the opening one never was, so a run that fails this early
  // still goes through the common ending.
  EXPECT_TRUE(Has(r.trace, "ZV_buend 1 1")) << r.trace;
  EXPECT_TRUE(Has(r.trace, "cwd " + dir)) << r.trace;
}

TEST_F(Zvdwg, UnreadableList) {
  Outcome r = RunProgram({"missing.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.out, "Parsing the drawing list file: missing.txt.")) << r.out;
  EXPECT_TRUE(Has(r.err, "Error reading missing.txt file.")) << r.err;
  EXPECT_FALSE(Has(r.out, "Parsing the configuration file"));
  // The whole trace is compared, so any further model-access call before the end would fail the
  // test.
  EXPECT_EQ(r.trace, "ZV_buend 1 1\ncwd " + dir + "\n");
  EXPECT_EQ(r.log, "");   // start-up messages reach the console only
}

TEST_F(Zvdwg, MissingConfigurationFile) {
  // No cfg.txt is written, so the list itself reads well and the run fails one step later than
  // with a missing list.
  WriteList(kOutputDir, kSample);
  Outcome r = RunProgram({"list.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.out, "Parsing the configuration file: cfg.txt.")) << r.out;
  EXPECT_TRUE(Has(r.err, "Error reading cfg.txt file.")) << r.err;
  EXPECT_TRUE(Has(r.err, "Unable to open file 'cfg.txt'.")) << r.err;
  EXPECT_FALSE(Has(r.trace, "ZV_bubegn"));
  EXPECT_TRUE(Has(r.trace, "ZV_buend 1 1"));
}

TEST_F(Zvdwg, OnlyTheFirstInvalidOptionIsReported) {
  WriteList(kOutputDir, kSample);
  // Both values are bad, so the absence of the Fill message below shows that checking stops at the
  // first one.
  WriteFile(Path("cfg.txt"), "output:\n  blockname = \"7\";\n  fill = \"maybe\";\n");
  Outcome r = RunProgram({"list.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.err, "Blockname parameter is invalid.")) << r.err;
  EXPECT_FALSE(Has(r.err, "Fill parameter is invalid.")) << r.err;
  EXPECT_FALSE(Has(r.trace, "ZV_bubegn"));
  EXPECT_TRUE(Has(r.trace, "ZV_buend 1 1"));
  // The newline makes the match end with the folder's name; without it a subfolder of dir would
  // match as well.
  EXPECT_TRUE(Has(r.trace, "cwd " + dir + "\n")) << r.trace;
  EXPECT_FALSE(Has(r.out, "Output translation begins"));
}

TEST_F(Zvdwg, SectionOfTheDirectionMissing) {
  WriteList(kOutputDir, kSample);
  // The file can be read and has a section, but for the other direction, so only the missing
  // 'output' can be at fault.
  WriteFile(Path("cfg.txt"), "input:\n");
  Outcome r = RunProgram({"list.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.err, "*** Fatal (DL5-NO_SECTION) ***\nThe configuration file cfg.txt has no section 'output'."))
      << r.err;
  EXPECT_FALSE(Has(r.trace, "ZV_bubegn"));
  EXPECT_TRUE(Has(r.trace, "ZV_buend 1 1"));
}

TEST_F(Zvdwg, InvalidDirectionIsFatal) {
  WriteList("  dir = \"sideways\";\n", kSample);
  // Both sections are present, so neither can be reported missing and the direction alone is
  // wrong.
  WriteFile(Path("cfg.txt"), "output:\ninput:\n");
  Outcome r = RunProgram({"list.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.err, "Direction parameter is invalid.")) << r.err;
}

TEST_F(Zvdwg, ThreeEntriesNamingOneFileMakeOneChain) {
  WriteList(kOutputDir,
            "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"out.dxf\"},"
            "{\"A\", \"PROJ\", \"DEMO\", \"PARENT\", \"out.dxf\"},"
            "{\"A\", \"PROJ\", \"DEMO\", \"OVERLAY1\", \"out.dxf\"}");
  WriteFile(Path("cfg.txt"), "output:\n");
  Outcome r = RunProgram({"list.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Has(r.trace, "ZV_bubegn 10 31 1 1 567")) << r.trace;
  EXPECT_TRUE(Has(r.trace, "ZV_bumode 1 1 0 11 567")) << r.trace;
  EXPECT_TRUE(Has(r.out, "==> Output translation begins ...")) << r.out;
  // The worker ran once, for the one chain: every model is read (the
  // parent through its overlay member) and one file is formatted.
  EXPECT_EQ(Count(r.out, "Reading the KAVRO model PROJ, DEMO  , SAMPLE"), 1) << r.out;
  // Two readings are expected: one as the overlay member of PARENT, one for the third entry, which
  // names OVERLAY1 itself.
  EXPECT_EQ(Count(r.out, "Reading the KAVRO model PROJ, DEMO  , OVERLAY1"), 2) << r.out;
  EXPECT_EQ(Count(r.out, "is being formatted ..."), 1) << r.out;
  EXPECT_TRUE(Has(r.out, "/zelvar/dxf/out.dxf is being formatted")) << r.out;
  EXPECT_FALSE(Has(r.err, "invalid"));
  // The log has the notice, the banner, the echo and the chain.
  EXPECT_TRUE(Has(r.log, "Kavro External")) << r.log;
  EXPECT_TRUE(Has(r.log, "Entity Layering Method:             BYVIEW")) << r.log;
  EXPECT_TRUE(Has(r.log, "Reading the KAVRO model")) << r.log;
}

TEST_F(Zvdwg, InvalidEntrySkippedWithItsWarning) {
  WriteList(kOutputDir,
            "{\"A\", \"\", \"DEMO\", \"SAMPLE\", \"bad.dxf\"},"
            "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"out.dxf\"}");
  WriteFile(Path("cfg.txt"), "output:\n");
  Outcome r = RunProgram({"list.txt"});
  // The refused entry is a failure of the run; the next entry still runs.
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_TRUE(Has(r.err, "1 of the 2 translations of the drawing list failed.")) << r.err;
  size_t warn = r.err.find("Translation number 1 is invalid.");
  size_t why = r.err.find("KAVRO  group not specified.");
  // The positions must be checked before they are compared: npos is the largest size_t, so a
  // missing reason would otherwise pass as standing after the warning.
  ASSERT_NE(warn, std::string::npos) << r.err;
  ASSERT_NE(why, std::string::npos) << r.err;
  EXPECT_LT(warn, why);
  // The worker ran for entry 2 only.
  EXPECT_EQ(Count(r.out, "Reading the KAVRO model PROJ, DEMO  , SAMPLE"), 1) << r.out;
  EXPECT_TRUE(Has(r.out, "/zelvar/dxf/out.dxf is being formatted")) << r.out;
  EXPECT_FALSE(Has(r.out, "bad.dxf")) << r.out;
  EXPECT_FALSE(Has(r.err, "Translation number 2"));
}

TEST_F(Zvdwg, BannerLabelByFileType) {
  struct Case {
    const char *file_type;
    const char *label;
    const char *other;
  } cases[] = {
    {"DXF", "Kavro External", "Kavro Direct"},
    {"DWG", "Kavro Direct", "Kavro External"},
  };
  for (const Case &c : cases) {
    WriteList(std::string(kOutputDir) + "  file_type = \"" + c.file_type + "\";\n", kSample);
    WriteFile(Path("cfg.txt"), "output:\n");
    // Both passes run in the same folder, so the first one's log is removed before the second. On
    // the first pass there is nothing to remove and the failed unlink does no harm.
    unlink(Path("zvdwg.log").c_str());
    Outcome r = RunProgram({"list.txt"});
    EXPECT_TRUE(Has(r.out, c.label)) << c.file_type << r.out;
    EXPECT_FALSE(Has(r.out, c.other)) << c.file_type;
    EXPECT_TRUE(Has(r.out, std::string(c.file_type) + " file  <--->  Kavro")) << r.out;
    EXPECT_TRUE(Has(r.out, "Release 2.1.Apr 29 1997")) << r.out;
  }
}

TEST_F(Zvdwg, InputDirectionOpensInMode0) {
  WriteList("  dir = \"input\";\n  logfile = \"in.log\";\n",
            "{\"A\", \"PROJ\", \"DEMO\", \"NEW\", \"in.dxf\"}");
  WriteFile(Path("cfg.txt"), "input:\n");
  Outcome r = RunProgram({"list.txt"});
  // The drawing in.dxf is never created. Unlike the set-up failures above, this one comes after
  // the opening call, so the trace and the "begins" line are there to check.
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.trace, "ZV_bubegn 0 31 1 1 567")) << r.trace;
  EXPECT_TRUE(Has(r.out, "==> Input translation begins ...")) << r.out;
  EXPECT_TRUE(Has(r.err, "File 'zelvar/dxf/in.dxf' does not exist.")) << r.err;
  EXPECT_TRUE(Has(ReadFile(Path("in.log")), "Input translation begins"));
}

}  // namespace
