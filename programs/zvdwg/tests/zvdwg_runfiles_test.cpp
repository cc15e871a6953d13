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
#include <tuple>
#include <vector>

#include "programs/tests/spelt.h"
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

// A file the run reads -- its drawing, its configuration, its list --
// lying at the file name of the model the entry files (FZ in the user's
// folder), by whatever name the run gives it: as it is, through "..",
// through a symbolic link or as another name of it (a hard link).  The
// store never files the model over it: the entry fails, the store names
// the file and what it is, and the file is left byte for byte.
enum class Read { kDrawing, kConfiguration, kList };
using Spelt = zv_test_Spelt;

std::string ReadName(Read r) {
  return r == Read::kDrawing ? "Drawing" : r == Read::kConfiguration ? "Configuration" : "List";
}

class ZvdwgReadAtTheModel : public ::testing::TestWithParam<std::tuple<Read, Spelt>> {};

TEST_P(ZvdwgReadAtTheModel, IsNeverFiledOver) {
  const auto [read, spelt] = GetParam();
  const std::string root = zvdwg_StoreScratch("readatmodel");
  ASSERT_FALSE(root.empty());
  const std::string run = Root(root, "run"), model = Root(root, "store/A/PROJ/DEMO/FZ.kvm");
  // The file read lies at the model's name; the run's name for it, seen
  // from where the run looks for it (zelvar/dxf/ for a drawing, the
  // working folder for the others).
  const std::string folder = read == Read::kDrawing ? run + "/zelvar/dxf" : run;
  const std::string up = read == Read::kDrawing ? "../../../" : "../";
  std::string name;
  switch (spelt) {
  case Spelt::kAsItIs: name = model; break;
  case Spelt::kThroughDotDot: name = up + "store/A/PROJ/DEMO/FZ.kvm"; break;
  case Spelt::kThroughALink:
    name = "fz.lnk";
    fs::create_symlink(model, folder + "/" + name);
    break;
  case Spelt::kAsAnotherName: name = "fz.hl"; break;
  }
  const std::string drawing = read == Read::kDrawing ? name : "in.dxf";
  const std::string cfg = read == Read::kConfiguration ? name : "cfg.cfg";
  const std::string list =
      "config_file:\n  config_file_name = \"" + cfg + "\";\n"
      "direction_trans:\n  dir = \"INPUT\";\n  logfile = \"run.log\";\n  overwrite = \"YES\";\n"
      "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"FZ\", \"" + drawing + "\"};\n";
  fs::copy_file(ZV_SOURCE_DIR "/examples/sample.cfg", Root(run, "cfg.cfg"));
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf", Root(run, "zelvar/dxf/in.dxf"));
  const std::string text =
      read == Read::kDrawing ? zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf")
      : read == Read::kConfiguration ? zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg")
                                     : list;
  zvdwg_WriteFile(model, text);
  if (spelt == Spelt::kAsAnotherName) fs::create_hard_link(model, folder + "/" + name);
  const std::string listed = read == Read::kList ? name : "list.lst";
  if (read != Read::kList) zvdwg_WriteFile(Root(run, "list.lst"), list);

  ZvdwgOutcome r = zvdwg_Run(zvdwg_ScratchRun(root, listed), 60);
  EXPECT_EQ(r.code, 1) << r.err;
  const std::string role = read == Read::kDrawing ? "the drawing of translation 1"
                           : read == Read::kConfiguration ? "the configuration file"
                                                          : "the drawing list";
  const std::string as_run_names =
      read == Read::kDrawing && name[0] != '/' ? "zelvar/dxf/" + name : name;
  EXPECT_NE(zvdwg_Flat(r.err).find("FZ.kvm: it is " + role + ", " + as_run_names +
                                   ", which the run does not write over"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(zvdwg_ReadFile(model) == text) << "the file at the model's name was filed over";
  EXPECT_TRUE(zvdwg_ReadFile(name[0] == '/' ? name : folder + "/" + name) == text) << name;
  EXPECT_EQ(zvdwg_Temporaries(root), std::vector<std::string>{});
  zvdwg_RemoveTree(root);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZvdwgReadAtTheModel,
    ::testing::Combine(::testing::Values(Read::kDrawing, Read::kConfiguration, Read::kList),
                       ::testing::ValuesIn(zv_test_kSpellings)),
    [](const auto &info) {
      return ReadName(std::get<0>(info.param)) + zv_test_SpeltName(std::get<1>(info.param));
    });

}  // namespace
