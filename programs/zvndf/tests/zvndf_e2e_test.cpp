// End-to-end runs of the zvndf program: command lines, the journal
// directory, parameter and configuration files, the NDF file, against the
// sample model store.  Each case checks the console, "merla.err", the log
// file, the exit code, the files left behind and the model-store calls.
#include "zvndf_run.h"

namespace {

using namespace zvndf_test;

const char kBlanks[] = "                    \n                    \n                    \n";

// ---- runs that end before the connection is opened ---------------------------

struct EarlyCase {
  const char *name;
  std::vector<std::string> args;
  std::map<std::string, const char *> env;
  std::string message;        // empty: the usage message
};

void PrintTo(const EarlyCase &c, std::ostream *os) { *os << c.name; }

class ZvndfEarly : public Zvndf, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(ZvndfEarly, EndsWithItsMessageAndNoConnection) {
  const EarlyCase &c = GetParam();
  std::string message = c.message.empty()
      ? std::string("ERROR (030040):\n         Incorrect command parameters\n         Usage: ") +
            ZVNDF_PROGRAM + " Parameterfile [loginid loginpw]\n"
      : c.message;
  Outcome r = Run(c.args, c.env);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, kBlanks + message);
  EXPECT_EQ(r.merla, message);
  EXPECT_EQ(r.trace, StartTrace());          // no connection opened or closed
  EXPECT_EQ(r.err, "");
  EXPECT_NE(access(Path("journal/zvdwgs").c_str(), F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZvndfEarly,
    ::testing::Values(
        EarlyCase{"NoArgument", {}, {}, ""},
        EarlyCase{"TwoArguments", {"a.par", "user"}, {}, ""},
        EarlyCase{"FourArguments", {"a.par", "user", "pw", "extra"}, {}, ""},
        EarlyCase{"LoginOfNineCharacters", {"a.par", "ABCDEFGHI", "12345678"}, {},
                  "ERROR (020030):\n         Invalid username\n         Program terminated\n"},
        EarlyCase{"PasswordOfNineCharacters", {"a.par", "ABCDEFGH", "123456789"}, {},
                  "ERROR (020031):\n         Invalid password\n         Program terminated\n"},
        // The journal comes first: even a good command line ends here.
        EarlyCase{"JournalUnset", {"a.par"}, {{"KAVRO_JOURNAL", nullptr}},
                  "ERROR (030020):\n         Unable to get JOURNAL environment variable value.\n"},
        EarlyCase{"JournalBlank", {"a.par"}, {{"KAVRO_JOURNAL", "   "}},
                  "ERROR (030020):\n         Unable to get JOURNAL environment variable value.\n"}),
    [](const ::testing::TestParamInfo<EarlyCase> &i) { return std::string(i.param.name); });

// ---- runs that connect and end before translating -------------------------------

struct LateCase {
  const char *name;
  std::string param;         // empty: no parameter file
  std::string cfg;           // empty: no configuration file
  bool ndf_there;            // an out.ndf exists before the run
  std::string message;       // in merla.err and on the console
  bool logged;               // the log file has the message
  bool summary;              // the options summary came first
};

void PrintTo(const LateCase &c, std::ostream *os) { *os << c.name; }

class ZvndfLate : public Zvndf, public ::testing::WithParamInterface<LateCase> {};

TEST_P(ZvndfLate, EndsWithItsMessageAndClosesTheConnection) {
  const LateCase &c = GetParam();
  if (!c.param.empty()) WriteFile(Path("run.par"), c.param);
  if (!c.cfg.empty()) WriteFile(Path("run.cfg"), c.cfg);
  if (c.ndf_there) WriteFile(Path("out.ndf"), "OLD NDF\n");
  Outcome r = Run({"run.par"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.merla, c.message)) << r.merla;
  EXPECT_TRUE(Has(r.out, c.message));
  EXPECT_EQ(Has(ReadFile(Path("run.log")), c.message), c.logged);
  EXPECT_EQ(Has(r.out, "Processing Options"), c.summary);
  // Connected, then closed through the close sequence.
  EXPECT_EQ(r.trace, StartTrace() + kConnected + kClosed);
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(ReadFile(Path("out.ndf")), c.ndf_there ? "OLD NDF\n" : "");
  EXPECT_EQ(access(Path("journal/zvdwgs").c_str(), F_OK), 0);
}

const char kNulCfg[] = "ZV_NDF:\n layertrans = \"Y\0\";\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ZvndfLate,
    ::testing::Values(
        LateCase{"UnreadableParameterFile", "", kCfg, false,
                 "ERROR (020005):\n         File: run.par cannot be opened for reading\n", false, false},
        LateCase{"MissingConfiguration", Param("dir = \"output\";\n"), "", false,
                 "ERROR (020005):\n         File: run.cfg cannot be opened for reading\n", true, false},
        LateCase{"NdfFilePresentWithoutOverwrite", Param("dir = \"output\";\n"), kCfg, true,
                 "ERROR (020011):\n         Cannot create Neutral data file !\n"
                 "         The file out.ndf already exists\n         No overwrite option specified.\n",
                 true, true},
        LateCase{"NoDir", Param(""), kCfg, false,
                 "ERROR (030010):\n         A mandatory input parameter is missing.\n"
                 "         Parameter dir is not given in run.par\n", true, false},
        LateCase{"InputNdfFileMissing", Param("dir = \"input\";\n"), kCfg, false,
                 "ERROR (020003):\n         Neutral data file not found !\n"
                 "         The file out.ndf cannot be opened.\n", true, true},
        LateCase{"CommentLeftOpen", Param("dir = \"output\";\n/* to the end\n"), kCfg, false,
                 "ERROR (030002):\n         Syntax error in file run.par, line 2:\n"
                 "         comment not closed at end of file\n", false, false},
        LateCase{"QuoteLeftOpenInTheConfiguration", Param("dir = \"output\";\n"),
                 "ZV_NDF:\n layertrans = \"Y;\n", false,
                 "ERROR (030002):\n         Syntax error in file run.cfg, line 2:\n"
                 "         quotation not closed at end of file\n", true, false},
        LateCase{"NulByteInTheConfiguration", Param("dir = \"output\";\n"),
                 std::string(kNulCfg, sizeof kNulCfg - 1), false,
                 "ERROR (030002):\n         Syntax error in file run.cfg, line 2:\n"
                 "         NUL byte in the line\n", true, false}),
    [](const ::testing::TestParamInfo<LateCase> &i) { return std::string(i.param.name); });

TEST_F(Zvndf, ModelStoreThatCannotBeOpenedEndsTheRun) {
  WriteFile(Path("not-a-store"), "a file, not a folder\n");
  WriteFile(Path("run.par"), Param("dir = \"output\";\n"));
  Outcome r = Run({"run.par"}, {{"KAVRO_STORE", "not-a-store"}});
  EXPECT_EQ(r.code, 1);
  // The store's reason first, through the catalogue, then the failure.
  EXPECT_EQ(r.merla, "ERROR (020014):\n         Model store: " + Path("not-a-store") +
                         ": the model store is not a folder\n"
                         "ERROR (030030):\n         Unable to Initialize Access.\n");
  // The connection failed: nothing to close, no list made.
  EXPECT_EQ(r.trace, StartTrace() + "ZV_bubegn 0 31 0 1 100010\n");
  EXPECT_NE(access(Path("journal/zvdwgs").c_str(), F_OK), 0);
}

// ---- runs that reach a direction -------------------------------------------------

TEST_F(Zvndf, OutputRunWritesTheNdfFile) {
  WriteFile(Path("run.par"), Param("dir = \"output\";\n", "overwrite = \"yes\";\n"));
  WriteFile(Path("run.cfg"), kCfg);
  WriteFile(Path("out.ndf"), "OLD NDF\n");
  Outcome r = Run({"run.par", "LOGIN", "PASSWORD"}, {{"KVDEDBG", "0"}});
  EXPECT_EQ(r.code, 0);
  const char *summary =
      "         Transfer Direction______________: Output\n"
      "         Ndf File Name___________________: out.ndf\n"
      "         Transfer Sets as Layers_________: Yes\n"
      "         Transfer Exploded Symbol Data___: No\n"
      "         Transfer Attributes_____________: No\n"
      "         Thickness Transfer Method_______: By Line Weight\n"
      "         Overwrite Existing Models/Files_: Yes\n";
  std::string log = ReadFile(Path("run.log"));
  for (const std::string *s : {&r.out, &r.merla, &log}) {
    EXPECT_TRUE(Has(*s, summary)) << *s;
    EXPECT_TRUE(Has(*s, "Processing model: A PROJ DEMO   SAMPLE")) << *s;
  }
  // The login is checked against the group's login file (none: it passes),
  // the model opened for reading in zvndf's space.
  EXPECT_TRUE(Has(r.trace, StartTrace() + kConnected)) << r.trace;
  EXPECT_TRUE(Has(r.trace, "ZV_budriv 1 2 A 100030\n")) << r.trace;
  EXPECT_TRUE(Has(r.trace, "ZV_buopen 2 2 PROJ DEMO   SAMPLE               100040\n")) << r.trace;
  EXPECT_EQ(ReadFile(Path("journal/zvdwgs")), "A PROJ DEMO   SAMPLE              \n");
  std::string ndf = ReadFile(Path("out.ndf"));
  EXPECT_EQ(ndf.substr(0, 48), "ZELVAR\n*NDFVER      3.0   \n*DWGNAM(  1):  SAMPLE");
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_NE(access(Path("journal/ptrfile").c_str(), F_OK), 0);    // deleted again
}

// The folders of the NDF file are made when missing; a regular file in the
// way of one is reported, and nothing is left behind.
TEST_F(Zvndf, MissingNdfFoldersAreMade) {
  auto param = [](const std::string &file) {
    std::string p = Param("dir = \"output\";\n");
    p.replace(p.find("\"out.ndf\""), 9, "\"" + file + "\"");
    return p;
  };
  WriteFile(Path("run.cfg"), kCfg);
  WriteFile(Path("run.par"), param("made/on/demand/out.ndf"));
  Outcome r = Run({"run.par"});
  EXPECT_EQ(r.code, 0) << r.merla;
  EXPECT_EQ(ReadFile(Path("made/on/demand/out.ndf")).substr(0, 7), "ZELVAR\n");
  WriteFile(Path("blocked"), "a file\n");
  WriteFile(Path("run.par"), param("blocked/out.ndf"));
  r = Run({"run.par"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.merla, "ERROR (020004):")) << r.merla;
  EXPECT_EQ(ReadFile(Path("blocked")), "a file\n");
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(Zvndf, InputRunWithTraceModeOnAFileWithoutModels) {
  WriteFile(Path("run.par"), Param("dir = \"Input\";\n"));
  WriteFile(Path("run.cfg"), kCfg);
  WriteFile(Path("out.ndf"), "ZELVAR\n*NDFVER      3.0   \nEND\n");
  Outcome r = Run({"run.par"}, {{"KVDEDBG", "1"}});
  // The listed model is not in the file: named, not filed, exit 1.
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r.merla, "Transfer Direction______________: Input\n")) << r.merla;
  EXPECT_TRUE(Has(r.merla, "ERROR (050016):\n         Model SAMPLE of the translation list is not "
                           "in NDF file out.ndf: not filed !\n")) << r.merla;
  // Debug level 1: the mode block starts with 1, and the store's trace goes
  // to standard error from then on.
  EXPECT_EQ(r.trace, StartTrace() + "ZV_bubegn 0 31 0 1 100010\nZV_bumode 1 1 0 11 100020\n" + kClosed);
  EXPECT_EQ(r.err, "ZV_buend 1 999\n");
}

// The run that finds the list held writes no "merla.err": the one in its
// folder may be the live run's.  Its messages are on the console, which
// says so.
TEST_F(Zvndf, SecondRunOnABusyJournalGives020010) {
  WriteFile(Path("run.par"), Param("dir = \"output\";\n"));
  WriteFile(Path("run.cfg"), kCfg);
  WriteFile(Path("journal/zvdwgs"), "B GRP  USER   OTHER RUN           \n");
  const std::string theirs = "         Processing model: OTHER RUN\n";
  WriteFile(Path("merla.err"), theirs);
  int fd = open(Path("journal/zvdwgs").c_str(), O_RDWR);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);             // a live run holds the list
  Outcome r = Run({"run.par"});
  close(fd);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.merla, theirs);
  const std::string blank(20, ' ');
  EXPECT_EQ(r.out, blank + "\n" + blank + "\n" + blank + "\nERROR (020010):\n         Cannot create temporary file\n         " + dir +
                       "/journal/zvdwgs: in use by another run of zvndf; this run writes no merla.err, "
                       "which may be that run's: its messages are on the console only\n");
  EXPECT_EQ(ReadFile(Path("journal/zvdwgs")), "B GRP  USER   OTHER RUN           \n");
  EXPECT_EQ(r.trace, StartTrace() + kConnected + kClosed);
}

}  // namespace
