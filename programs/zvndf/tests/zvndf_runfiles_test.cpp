/*
** zvndf_runfiles_test.cpp -- the run's own files are never written over:
** a log named as a file the run reads or writes (the parameter file, the
** configuration file, the NDF file, the translation list) or lying inside
** the model store (a stored model, a symbolic link to one, any file
** there), and an NDF file to be written named as the parameter or the
** configuration file, end the run with exit code 1 before anything is
** read or written (020017 naming both); the file is left byte for byte.
*/
#include "zvndf_run.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace zvndf_test {
namespace {

struct Clash {
  const char *name;
  const char *dir;                 // input or output
  std::string log, ndf;            // as the parameter file gives them
  std::function<void(const std::string &root)> setup;
  std::string says;                // "The <what> <name> is <role>, "
  std::string kept;                // the file it names ("" for a new name)
};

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
  WriteFile(Path("run.cfg"), kCfg);
  WriteFile(Path("in.ndf"), ReadFile(ZV_SOURCE_DIR "/examples/ndf/input.ndf"));
  WriteFile(Path("out.ndf"), kNdfText);
  WriteFile(Path("run.par"), "dir = \"" + std::string(c.dir) +
                                 "\";\nconfig_file_name = \"run.cfg\";\nlogfile = \"" + c.log +
                                 "\";\noverwrite = \"YES\";\n"
                                 "trans_list = \"A\" \"PROJ\" \"DEMO\" \"SAMPLE\" \"" + c.ndf +
                                 "\";\n");
  if (c.setup) c.setup(dir);
  std::string before = c.kept.empty() ? "" : ReadFile(Path(c.kept));
  std::map<std::string, std::string> store = StoreFiles(Path("store"));
  std::string store_env = Path("store");

  Outcome r = Run({"run.par"}, {{"KAVRO_STORE", store_env.c_str()}});
  EXPECT_EQ(r.code, 1) << r.merla;
  EXPECT_TRUE(Has(r.merla, "ERROR (020017):\n         " + c.says)) << r.merla;
  EXPECT_TRUE(Has(r.merla, "it is not written over, and the run ends before anything is read "
                           "or written"))
      << r.merla;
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

}  // namespace
}  // namespace zvndf_test
