// The run's own files are never written over: a log, or an output
// drawing, named as a file the run reads or writes (the drawing list, the
// configuration file, a translation's drawing) or lying inside the model
// store (a stored model, a symbolic link to one, any file there) ends the
// run with exit code 1 before anything is read or written, naming the
// name and the file; that file is left byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

const char kPrevious[] = "previous good file\r\n";

struct Clash {
  const char *name;
  const char *dir;                    // INPUT or OUTPUT
  std::string log;                    // as the list gives it (run/ is the working folder)
  std::string drawing;                // the translation's drawing file
  std::function<void(const std::string &root)> setup;
  std::string says;                   // after "is" in the refusal
  std::string kept;                   // the file it names, under the scratch root
};

std::string Root(const std::string &root, const std::string &p) { return root + "/" + p; }

const Clash kClashes[] = {
    // The log, in either direction.
    {"InLogIsTheList", "INPUT", "list.lst", "in.dxf", nullptr, "the drawing list", "run/list.lst"},
    {"InLogIsTheConfiguration", "INPUT", "cfg.cfg", "in.dxf", nullptr, "the configuration file",
     "run/cfg.cfg"},
    {"InLogIsTheDrawing", "INPUT", "zelvar/dxf/in.dxf", "in.dxf", nullptr,
     "the drawing of translation 1", "run/zelvar/dxf/in.dxf"},
    {"InLogIsAStoredModel", "INPUT", "../store/A/PROJ/DEMO/PARENT.kvm", "in.dxf", nullptr,
     "a file inside the model store", "store/A/PROJ/DEMO/PARENT.kvm"},
    {"InLogIsALinkToTheModelFiled", "INPUT", "link.log", "in.dxf",
     [](const std::string &root) {
       fs::create_symlink("../store/A/PROJ/DEMO/NEWIN.kvm", Root(root, "run/link.log"));
       fs::copy_file(Root(root, "store/A/PROJ/DEMO/SAMPLE.kvm"),
                     Root(root, "store/A/PROJ/DEMO/NEWIN.kvm"));
     },
     "a file inside the model store", "store/A/PROJ/DEMO/NEWIN.kvm"},
    {"OutLogIsTheList", "OUTPUT", "list.lst", "out.dxf", nullptr, "the drawing list",
     "run/list.lst"},
    {"OutLogIsTheConfiguration", "OUTPUT", "cfg.cfg", "out.dxf", nullptr,
     "the configuration file", "run/cfg.cfg"},
    {"OutLogIsTheOutputDrawing", "OUTPUT", "zelvar/dxf/out.dxf", "out.dxf", nullptr,
     "the drawing of translation 1", "run/zelvar/dxf/out.dxf"},
    {"OutLogIsAStoredModel", "OUTPUT", "../store/A/PROJ/DEMO/PARENT.kvm", "out.dxf", nullptr,
     "a file inside the model store", "store/A/PROJ/DEMO/PARENT.kvm"},
    {"OutLogIsALinkToAStoredModel", "OUTPUT", "link.log", "out.dxf",
     [](const std::string &root) {
       fs::create_symlink("../store/A/PROJ/DEMO/SAMPLE.kvm", Root(root, "run/link.log"));
     },
     "a file inside the model store", "store/A/PROJ/DEMO/SAMPLE.kvm"},
    {"OutLogIsANewFileInTheStore", "OUTPUT", "../store/A/PROJ/run.log", "out.dxf", nullptr,
     "a file inside the model store", ""},
    // Another name of a stored model: the log would be written in place.
    {"InLogIsAHardLinkToAStoredModel", "INPUT", "hl.kvm", "in.dxf",
     [](const std::string &root) {
       fs::create_hard_link(Root(root, "store/A/PROJ/DEMO/SAMPLE.kvm"), Root(root, "run/hl.kvm"));
     },
     "a file inside the model store", "store/A/PROJ/DEMO/SAMPLE.kvm"},
    {"OutLogIsAHardLinkToAStoredModel", "OUTPUT", "hl.kvm", "out.dxf",
     [](const std::string &root) {
       fs::create_hard_link(Root(root, "store/A/PROJ/DEMO/PARENT.kvm"), Root(root, "run/hl.kvm"));
     },
     "a file inside the model store", "store/A/PROJ/DEMO/PARENT.kvm"},
    // The output drawing.
    {"OutputIsTheList", "OUTPUT", "run.log", "@run/list.lst", nullptr, "the drawing list",
     "run/list.lst"},
    {"OutputIsTheConfiguration", "OUTPUT", "run.log", "@run/cfg.cfg", nullptr,
     "the configuration file", "run/cfg.cfg"},
    {"OutputIsTheModelTranslated", "OUTPUT", "run.log", "@store/A/PROJ/DEMO/SAMPLE.kvm", nullptr,
     "a file inside the model store", "store/A/PROJ/DEMO/SAMPLE.kvm"},
    {"OutputIsALinkToAStoredModel", "OUTPUT", "run.log", "link.dxf",
     [](const std::string &root) {
       fs::create_symlink("../../../store/A/PROJ/DEMO/PARENT.kvm",
                          Root(root, "run/zelvar/dxf/link.dxf"));
     },
     "a file inside the model store", "store/A/PROJ/DEMO/PARENT.kvm"},
    {"OutputIsANewFileInTheStore", "OUTPUT", "run.log", "@store/A/PROJ/new.dxf", nullptr,
     "a file inside the model store", ""},
};

void PrintTo(const Clash &c, std::ostream *os) { *os << c.name; }

class ZvdwgRunFiles : public ::testing::TestWithParam<Clash> {};

TEST_P(ZvdwgRunFiles, RefusedBeforeAnythingIsReadOrWritten) {
  const Clash &c = GetParam();
  std::string root = zvdwg_StoreScratch("runfiles");
  ASSERT_FALSE(root.empty());
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", Root(root, "run/cfg.cfg"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf",
                Root(root, "run/zelvar/dxf/in.dxf"));
  zvdwg_WriteFile(Root(root, "run/zelvar/dxf/out.dxf"), kPrevious);
  // "@" makes a name absolute within the scratch folder.
  std::string drawing = c.drawing[0] == '@' ? Root(root, c.drawing.substr(1)) : c.drawing;
  bool input = std::string(c.dir) == "INPUT";
  zvdwg_WriteFile(Root(root, "run/list.lst"),
                  "config_file:\n  config_file_name = \"cfg.cfg\";\n"
                  "direction_trans:\n  dir = \"" + std::string(c.dir) + "\";\n"
                  "  logfile = \"" + c.log + "\";\n  overwrite = \"YES\";\n"
                  "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"" +
                      (input ? "NEWIN" : "SAMPLE") + "\", \"" + drawing + "\"};\n");
  if (c.setup) c.setup(root);
  std::string before = c.kept.empty() ? "" : zvdwg_ReadFile(Root(root, c.kept));
  std::string store_before = zvdwg_ReadFile(Root(root, "store/A/PROJ/DEMO/SAMPLE.kvm"));
  ASSERT_TRUE(c.kept.empty() || !before.empty());

  ZvdwgOutcome r = zvdwg_Run(zvdwg_ScratchRun(root), 30);
  EXPECT_EQ(r.code, 1) << r.err;
  std::string err = zvdwg_Flat(r.err);
  std::string name = c.log != "run.log" ? c.log : drawing;
  EXPECT_NE(err.find(" is " + c.says + ", "), std::string::npos) << r.err;
  EXPECT_NE(err.find(name), std::string::npos) << r.err;
  EXPECT_NE(err.find("it is not written over, and the run ends before anything is read or "
                     "written"),
            std::string::npos)
      << r.err;
  if (!c.kept.empty()) {
    EXPECT_TRUE(zvdwg_ReadFile(Root(root, c.kept)) == before) << c.kept;
  }
  // Nothing else is written: no model filed, no drawing, no new file.
  EXPECT_EQ(zvdwg_ReadFile(Root(root, "store/A/PROJ/DEMO/SAMPLE.kvm")), store_before);
  EXPECT_FALSE(fs::exists(Root(root, "store/A/PROJ/run.log")));
  EXPECT_FALSE(fs::exists(Root(root, "store/A/PROJ/new.dxf")));
  EXPECT_EQ(zvdwg_ReadFile(Root(root, "run/zelvar/dxf/out.dxf")), kPrevious);
  if (input) {
    EXPECT_FALSE(fs::exists(Root(root, "store/A/PROJ/DEMO/NEWIN.kvm")) &&
                 std::string(c.name) != "InLogIsALinkToTheModelFiled");
  }
  zvdwg_RemoveTree(root);
}

// A TMPDIR that names no folder the run can write in is named, with the
// system's reason, before anything is read or written.
TEST(ZvdwgTmpdir, AFolderThatCannotHoldTemporariesIsNamedWithItsReason) {
  std::string root = zvdwg_StoreScratch("tmpdir");
  ASSERT_FALSE(root.empty());
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", Root(root, "run/cfg.cfg"));
  zvdwg_WriteFile(Root(root, "run/list.lst"),
                  "config_file:\n  config_file_name = \"cfg.cfg\";\n"
                  "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n"
                  "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", "
                  "\"out.dxf\"};\n");
  zvdwg_WriteFile(Root(root, "run/afile"), "x");
  const struct {
    std::string dir, reason;
  } cases[] = {
      {Root(root, "nonexistent/tmp"), "No such file or directory"},
      {Root(root, "run/afile"), "Not a directory"},
  };
  for (const auto &c : cases) {
    ZvdwgRun run = zvdwg_ScratchRun(root);
    run.tmpdir = c.dir;
    ZvdwgOutcome r = zvdwg_Run(run, 30);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(zvdwg_Flat(r.err).find("The folder TMPDIR names, " + c.dir +
                                     ", cannot hold the run's temporary files (" + c.reason +
                                     "); the run ends before anything is read or written."),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(Root(root, "run/zelvar/dxf/out.dxf")));
  }
  zvdwg_RemoveTree(root);
}

INSTANTIATE_TEST_SUITE_P(Table, ZvdwgRunFiles, ::testing::ValuesIn(kClashes),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
