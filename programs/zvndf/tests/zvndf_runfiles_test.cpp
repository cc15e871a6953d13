/*
** zvndf_runfiles_test.cpp -- the run's own files are never written over:
** a log named as a file the run reads or writes (the parameter file, the
** configuration file, the NDF file, the translation list) or lying inside
** the model store (a stored model, a symbolic link or a hard link to
** one, any file in a drive folder), an NDF file to be written named as
** the parameter or the configuration file or into a user's folder, and
** "merla.err" or the translation list named as one of the run's files or
** a stored model, end the run with exit code 1 before anything is read
** or written (020017 naming both); the file is left byte for byte.
*/
#include "programs/tests/spelt.h"
#include "zvndf_run.h"

#include <filesystem>
#include <functional>
#include <tuple>

namespace fs = std::filesystem;

namespace zvndf_test {
namespace {

struct Clash {
  const char *name;
  const char *dir;                 // input or output
  std::string log, ndf;            // as the parameter file gives them
  std::function<void(const std::string &root)> setup;
  std::string says;                // "The <what> <name> is <role>, " ("@": the scratch folder)
  std::string kept;                // the file it names ("" for a new name)
  std::string param = "run.par", config = "run.cfg";
  bool merla_written = true;       // "merla.err" gets the refusal (it is not the file refused)
};

void HardLink(const std::string &from, const std::string &to) { fs::create_hard_link(from, to); }

const char kNdfText[] = "ZELVAR\nprevious NDF file\n";

const Clash kClashes[] = {
    {"InLogIsTheParameterFile", "input", "run.par", "in.ndf", nullptr,
     "The log file run.par is the parameter file, ", "run.par"},
    {"InLogIsTheConfiguration", "input", "run.cfg", "in.ndf", nullptr,
     "The log file run.cfg is the configuration file, ", "run.cfg"},
    {"InLogIsTheNdfFileRead", "input", "in.ndf", "in.ndf", nullptr,
     "The log file in.ndf is the NDF file of line 5 of run.par, ", "in.ndf"},
    {"InLogIsAStoredModel", "input", "store/A/PROJ/DEMO/PARENT.kvm", "in.ndf", nullptr,
     "The log file store/A/PROJ/DEMO/PARENT.kvm is a file inside the model store, ",
     "store/A/PROJ/DEMO/PARENT.kvm"},
    {"InLogIsALinkToAStoredModel", "input", "link.log", "in.ndf",
     [](const std::string &root) {
       fs::create_symlink("store/A/PROJ/DEMO/SAMPLE.kvm", root + "/link.log");
     },
     "The log file link.log is a file inside the model store, ", "store/A/PROJ/DEMO/SAMPLE.kvm"},
    {"InLogIsTheTranslationList", "input", "journal/zvdwgs", "in.ndf", nullptr,
     "The log file journal/zvdwgs is the translation list, ", ""},
    {"OutLogIsTheNdfFileWritten", "output", "out.ndf", "out.ndf", nullptr,
     "The log file out.ndf is the NDF file of line 5 of run.par, ", "out.ndf"},
    {"OutLogIsTheParameterFile", "output", "./run.par", "out.ndf", nullptr,
     "The log file ./run.par is the parameter file, ", "run.par"},
    {"OutLogIsANewFileInTheStore", "output", "store/A/PROJ/new.log", "out.ndf", nullptr,
     "The log file store/A/PROJ/new.log is a file inside the model store, ", ""},
    {"OutLogIsADanglingLinkIntoTheStore", "output", "dangling.log", "out.ndf",
     [](const std::string &root) {
       fs::create_symlink("store/A/PROJ/DEMO/NOTYET.kvm", root + "/dangling.log");
     },
     "The log file dangling.log is a file inside the model store, ", ""},
    {"OutputIsTheParameterFile", "output", "run.log", "run.par", nullptr,
     "The NDF file run.par is the parameter file, ", "run.par"},
    {"OutputIsTheConfiguration", "output", "run.log", "run.cfg", nullptr,
     "The NDF file run.cfg is the configuration file, ", "run.cfg"},
    {"OutputIsALinkToTheConfiguration", "output", "run.log", "cfg.link",
     [](const std::string &root) { fs::create_symlink("run.cfg", root + "/cfg.link"); },
     "The NDF file cfg.link is the configuration file, ", "run.cfg"},
    {"OutputIsInAUsersFolder", "output", "run.log", "store/A/PROJ/DEMO/out.ndf", nullptr,
     "The NDF file store/A/PROJ/DEMO/out.ndf is a file inside the model store, ", ""},
    // Another name of a stored model: the log would be written in place.
    {"InLogIsAHardLinkToAStoredModel", "input", "hl.kvm", "in.ndf",
     [](const std::string &root) {
       HardLink(root + "/store/A/PROJ/DEMO/SAMPLE.kvm", root + "/hl.kvm");
     },
     "The log file hl.kvm is a file inside the model store, @/store/A/PROJ/DEMO/SAMPLE.kvm",
     "store/A/PROJ/DEMO/SAMPLE.kvm"},
    {"OutLogIsAHardLinkToAStoredModel", "output", "hl.kvm", "out.ndf",
     [](const std::string &root) {
       HardLink(root + "/store/A/PROJ/DEMO/PARENT.kvm", root + "/hl.kvm");
     },
     "The log file hl.kvm is a file inside the model store, @/store/A/PROJ/DEMO/PARENT.kvm",
     "store/A/PROJ/DEMO/PARENT.kvm"},
    // "merla.err" and the translation list are written only once the
    // run's files are known, and never over one of them.
    {"MerlaIsALinkToAStoredModel", "output", "run.log", "out.ndf",
     [](const std::string &root) {
       fs::create_symlink("store/A/PROJ/DEMO/SAMPLE.kvm", root + "/merla.err");
     },
     "The message file merla.err is a file inside the model store, ",
     "store/A/PROJ/DEMO/SAMPLE.kvm", "run.par", "run.cfg", false},
    {"MerlaIsAHardLinkToAStoredModel", "input", "run.log", "in.ndf",
     [](const std::string &root) {
       HardLink(root + "/store/A/PROJ/DEMO/SAMPLE.kvm", root + "/merla.err");
     },
     "The message file merla.err is a file inside the model store, ",
     "store/A/PROJ/DEMO/SAMPLE.kvm", "run.par", "run.cfg", false},
    {"MerlaIsTheConfiguration", "input", "run.log", "in.ndf", nullptr,
     "The message file merla.err is the configuration file, merla.err", "merla.err", "run.par",
     "merla.err", false},
    {"MerlaIsTheParameterFile", "output", "run.log", "out.ndf", nullptr,
     "The message file merla.err is the parameter file, merla.err", "merla.err", "merla.err",
     "run.cfg", false},
    {"MerlaIsTheNdfFileRead", "input", "run.log", "merla.err",
     [](const std::string &root) { fs::copy_file(root + "/in.ndf", root + "/merla.err"); },
     "The message file merla.err is the NDF file of line 5 of run.par, ", "merla.err", "run.par",
     "run.cfg", false},
    {"LogIsTheMessageFile", "input", "merla.err", "in.ndf", nullptr,
     "The message file merla.err is the log file, merla.err", "", "run.par", "run.cfg", false},
    {"OutputIsTheMessageFile", "output", "run.log", "merla.err", nullptr,
     "The message file merla.err is the NDF file of line 5 of run.par, merla.err", "", "run.par",
     "run.cfg", false},
    {"ListIsAHardLinkToAStoredModel", "output", "run.log", "out.ndf",
     [](const std::string &root) {
       HardLink(root + "/store/A/PROJ/DEMO/SAMPLE.kvm", root + "/journal/zvdwgs");
     },
     "The translation list @/journal/zvdwgs is a file inside the model store, ",
     "store/A/PROJ/DEMO/SAMPLE.kvm"},
    {"ListIsTheConfiguration", "input", "run.log", "in.ndf", nullptr,
     "The translation list @/journal/zvdwgs is the configuration file, journal/zvdwgs",
     "journal/zvdwgs", "run.par", "journal/zvdwgs"},
};

void PrintTo(const Clash &c, std::ostream *os) { *os << c.name; }

class ZvndfRunFiles : public Zvndf, public ::testing::WithParamInterface<Clash> {};

// Every file under the store, with its bytes.
std::map<std::string, std::string> StoreFiles(const std::string &store) {
  std::map<std::string, std::string> m;
  for (auto &e : fs::recursive_directory_iterator(store))
    if (e.is_regular_file()) m[e.path().string()] = ReadFile(e.path().string());
  return m;
}

TEST_P(ZvndfRunFiles, RefusedBeforeAnythingIsReadOrWritten) {
  const Clash &c = GetParam();
  fs::copy(ZV_SOURCE_DIR "/examples/store", Path("store"), fs::copy_options::recursive);
  WriteFile(Path(c.config), kCfg);
  WriteFile(Path("in.ndf"), ReadFile(ZV_SOURCE_DIR "/examples/ndf/input.ndf"));
  WriteFile(Path("out.ndf"), kNdfText);
  WriteFile(Path(c.param), "dir = \"" + std::string(c.dir) + "\";\nconfig_file_name = \"" +
                               c.config + "\";\nlogfile = \"" + c.log +
                               "\";\noverwrite = \"YES\";\n"
                               "trans_list = \"A\" \"PROJ\" \"DEMO\" \"SAMPLE\" \"" + c.ndf +
                               "\";\n");
  if (c.setup) c.setup(dir);
  std::string says = c.says;
  for (size_t at; (at = says.find('@')) != std::string::npos;) says.replace(at, 1, dir);
  std::string before = c.kept.empty() ? "" : ReadFile(Path(c.kept));
  std::map<std::string, std::string> store = StoreFiles(Path("store"));
  std::string store_env = Path("store");

  Outcome r = Run({c.param}, {{"KAVRO_STORE", store_env.c_str()}});
  EXPECT_EQ(r.code, 1) << r.out;
  for (const std::string *shown : {&r.out, c.merla_written ? &r.merla : &r.out}) {
    EXPECT_TRUE(Has(*shown, "ERROR (020017):\n         " + says)) << *shown;
    EXPECT_TRUE(Has(*shown, "it is not written over, and the run ends before anything is read "
                            "or written"))
        << *shown;
  }
  if (!c.kept.empty()) {
    EXPECT_TRUE(ReadFile(Path(c.kept)) == before) << c.kept << " changed";
  }
  EXPECT_TRUE(StoreFiles(Path("store")) == store) << "the store changed";
  EXPECT_EQ(ReadFile(Path("out.ndf")), kNdfText);
  EXPECT_FALSE(fs::exists(Path("run.log")));
}

INSTANTIATE_TEST_SUITE_P(Table, ZvndfRunFiles, ::testing::ValuesIn(kClashes),
                         [](const ::testing::TestParamInfo<Clash> &i) {
                           return std::string(i.param.name);
                         });

// A file the run reads -- its NDF file, its configuration, its parameter
// file -- lying at the file name of the model a row files (FZ in the
// user's folder), by whatever name the run gives it: as it is, through
// "..", through a symbolic link or as another name of it (a hard link).
// The store never files the model over it: the row's model is skipped,
// the store names the file and what it is, and the file is left byte for
// byte.
enum class Read { kNdf, kConfiguration, kParameters };
using Spelt = zv_test_Spelt;

std::string ReadName(Read r) {
  return r == Read::kNdf ? "NdfFile" : r == Read::kConfiguration ? "Configuration" : "ParameterFile";
}

class ZvndfReadAtTheModel : public Zvndf,
                            public ::testing::WithParamInterface<std::tuple<Read, Spelt>> {};

TEST_P(ZvndfReadAtTheModel, IsNeverFiledOver) {
  const auto [read, spelt] = GetParam();
  fs::copy(ZV_SOURCE_DIR "/examples/store", Path("store"), fs::copy_options::recursive);
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  const std::string model = Path("store/A/PROJ/DEMO/FZ.kvm");
  std::string name;
  switch (spelt) {
  case Spelt::kAsItIs: name = model; break;
  case Spelt::kThroughDotDot: name = "sub/../store/A/PROJ/DEMO/FZ.kvm"; break;
  case Spelt::kThroughALink:
    name = "fz.lnk";
    fs::create_symlink(model, Path(name));
    break;
  case Spelt::kAsAnotherName: name = "fz.hl"; break;
  }
  const std::string ndf = read == Read::kNdf ? name : "in.ndf";
  const std::string cfg = read == Read::kConfiguration ? name : "run.cfg";
  const std::string param = read == Read::kParameters ? name : "run.par";
  const std::string par_text = "dir = \"input\";\nconfig_file_name = \"" + cfg +
                               "\";\nlogfile = \"run.log\";\noverwrite = \"YES\";\n"
                               "trans_list = \"A\" \"PROJ\" \"DEMO\" \"FZ\" \"" + ndf + "\";\n";
  WriteFile(Path("run.cfg"), kCfg);
  WriteFile(Path("in.ndf"), Ndf("FZ", 3));
  WriteFile(Path("run.par"), par_text);
  const std::string text = read == Read::kNdf ? Ndf("FZ", 3)
                           : read == Read::kConfiguration ? std::string(kCfg) : par_text;
  WriteFile(model, text);
  if (spelt == Spelt::kAsAnotherName) fs::create_hard_link(model, Path(name));
  const std::string store = Path("store");

  Outcome r = Run({param}, {{"KAVRO_STORE", store.c_str()}});
  EXPECT_EQ(r.code, 1) << r.out;
  const std::string role = read == Read::kNdf ? "the NDF file of line 5 of " + param
                           : read == Read::kConfiguration ? "the configuration file"
                                                          : "the parameter file";
  EXPECT_TRUE(Has(r.out, "FZ.kvm: it is " + role + ", " + name +
                             ", which the run does not write over\n"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "Model FZ skipped !")) << r.out;
  EXPECT_TRUE(ReadFile(model) == text) << "the file at the model's name was filed over";
  EXPECT_TRUE(ReadFile(name[0] == '/' ? name : Path(name)) == text) << name;
  EXPECT_TRUE(Leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZvndfReadAtTheModel,
    ::testing::Combine(::testing::Values(Read::kNdf, Read::kConfiguration, Read::kParameters),
                       ::testing::ValuesIn(zv_test_kSpellings)),
    [](const auto &info) {
      return ReadName(std::get<0>(info.param)) + zv_test_SpeltName(std::get<1>(info.param));
    });

// A log or message file another live run is writing (here held by the
// test, as a live run holds it) is never written over: the run ends before
// any model or NDF file is read or written, saying so on the console, and
// the file is left byte for byte, by whatever name the run gives it.
struct Held {
  const char *name;
  std::string log;              // as the parameter file names it
  std::string held;             // the file held
  const char *id;               // the message that names it
  std::string named;            // as the message names it
};

const Held kHeld[] = {
    {"TheMessageFile", "run.log", "merla.err", "020006", "merla.err"},
    {"TheLog", "run.log", "run.log", "020009", "run.log"},
    {"AnotherNameOfTheLog", "hl.log", "run.log", "020009", "hl.log"},
};

void PrintTo(const Held &h, std::ostream *os) { *os << h.name; }

class ZvndfHeld : public Zvndf, public ::testing::WithParamInterface<Held> {};

const char kTheirs[] = "another run's file, being written\n";

TEST_P(ZvndfHeld, IsLeftAndTheRunEnds) {
  const Held &h = GetParam();
  fs::copy(ZV_SOURCE_DIR "/examples/store", Path("store"), fs::copy_options::recursive);
  WriteFile(Path("run.cfg"), kCfg);
  WriteFile(Path("out.ndf"), kNdfText);
  WriteFile(Path("run.par"), "dir = \"output\";\nconfig_file_name = \"run.cfg\";\nlogfile = \"" +
                                 h.log + "\";\noverwrite = \"YES\";\n"
                                 "trans_list = \"A\" \"PROJ\" \"DEMO\" \"SAMPLE\" \"out.ndf\";\n");
  WriteFile(Path(h.held), kTheirs);
  if (h.log != "run.log") fs::create_hard_link(Path(h.held), Path(h.log));
  const int fd = open(Path(h.held).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);   // a live run writes it
  const std::string store = Path("store");
  Outcome r = Run({"run.par"}, {{"KAVRO_STORE", store.c_str()}});
  close(fd);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(Has(r.out, std::string("ERROR (") + h.id + "):")) << r.out;
  EXPECT_TRUE(Has(r.out, h.named + ": in use by another run, which is writing it; it is not "
                         "written over, and the run ends before any model or NDF file is read "
                         "or written\n"))
      << r.out;
  EXPECT_EQ(ReadFile(Path(h.held)), kTheirs);
  EXPECT_EQ(ReadFile(Path(h.log)), h.held == "merla.err" ? "" : kTheirs);
  EXPECT_EQ(ReadFile(Path("out.ndf")), kNdfText);
  if (h.held == "merla.err") {
    EXPECT_FALSE(fs::exists(Path(h.log))) << "the log is opened after merla.err";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ZvndfHeld, ::testing::ValuesIn(kHeld),
                         [](const ::testing::TestParamInfo<Held> &i) {
                           return std::string(i.param.name);
                         });

// Two runs on two journal folders started in one folder: the second,
// started while the first writes its "merla.err" (the first is stopped
// there), leaves it to the first and ends; the first's is whole.
TEST_F(Zvndf, TwoRunsOnTwoJournalsInOneFolderKeepTheFirstsMessages) {
  fs::copy(ZV_SOURCE_DIR "/examples/store", Path("store"), fs::copy_options::recursive);
  ASSERT_EQ(mkdir(Path("journal2").c_str(), 0755), 0);
  WriteFile(Path("run.cfg"), kCfg);
  WriteFile(Path("big.ndf"), Ndf("BIG", 60000));
  WriteFile(Path("first.par"), "dir = \"input\";\nconfig_file_name = \"run.cfg\";\n"
                               "logfile = \"first.log\";\n"
                               "trans_list = \"A\" \"PROJ\" \"DEMO\" \"BIG\" \"big.ndf\";\n");
  WriteFile(Path("second.par"), "dir = \"output\";\nconfig_file_name = \"run.cfg\";\n"
                                "logfile = \"second.log\";\n"
                                "trans_list = \"A\" \"PROJ\" \"DEMO\" \"SAMPLE\" \"second.ndf\";\n");
  const std::string store = Path("store"), journal2 = Path("journal2");
  const pid_t first = Start({"first.par"}, {{"KAVRO_STORE", store.c_str()}}, 0, false, "", "first.");
  ASSERT_GT(first, 0);
  // Stopped once it holds "merla.err": its log, opened after it, has begun.
  bool stopped = false;
  for (int waited = 0; waited < 60000 && !stopped; waited++) {
    if (Has(ReadFile(Path("first.log")), "Transfer Direction")) {
      kill(first, SIGSTOP);
      int st = 0;
      stopped = waitpid(first, &st, WUNTRACED) == first && WIFSTOPPED(st);
      break;
    }
    usleep(1000);
  }
  ASSERT_TRUE(stopped) << "the first run ended before the second began";
  Outcome second = Wait(Start({"second.par"},
                              {{"KAVRO_STORE", store.c_str()},
                               {"KAVRO_JOURNAL", journal2.c_str()},
                               {"ZVNDF_TRACE", Path("second.trace").c_str()}},
                              0, false, "", "second."),
                        60, "", "second.");
  kill(first, SIGCONT);
  Outcome r = Wait(first, 120, "", "first.");
  EXPECT_EQ(second.code, 1) << second.out;
  EXPECT_TRUE(Has(second.out, "merla.err: in use by another run, which is writing it; it is not "
                              "written over, and the run ends before any model or NDF file is "
                              "read or written\n"))
      << second.out;
  EXPECT_FALSE(fs::exists(Path("second.ndf")));
  EXPECT_FALSE(fs::exists(Path("second.log")));
  EXPECT_EQ(r.code, 0) << r.out;
  // "merla.err" is the first run's, whole: what it printed, from its first
  // line to its last.
  EXPECT_TRUE(Has(r.out, r.merla)) << r.merla;
  EXPECT_TRUE(Has(r.merla, "Ndf File Name___________________: big.ndf\n")) << r.merla;
  EXPECT_TRUE(Has(r.merla, "Filing model      BIG\n")) << r.merla;
  EXPECT_FALSE(Has(r.merla, "second")) << r.merla;
}

}  // namespace
}  // namespace zvndf_test
