// The user documentation held against the program, so that neither can
// drift from the other: the example drawing list and configuration of
// docs/ are the files under examples/docs and run on a copy of the sample
// store; every section and key of the two definitions is documented; every
// message the documentation quotes for a wrong value is what zvdwg prints
// for it, and every quoted message is tried here.  Also the install rule:
// the installed zvdwg runs the sample.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dwg/dwgx.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"
#include "translator/run/txl_run.h"
#include "translator/txl_options.h"

namespace fs = std::filesystem;

namespace {

// The root of the source tree, given by the build. The documentation and the example files are
// read from under it, while the files the tests make go into a scratch folder.
const std::string kSource = ZV_SOURCE_DIR;
// Both paths are relative to kSource. They also serve as keys: a MessageCase carries one of them,
// and EveryQuotedMessageIsTried compares it with the document it is reading.
const std::string kListDoc = "docs/drawing-list.md";
const std::string kConfigDoc = "docs/configuration.md";

// Reads the bytes as they stand, carriage returns included. A file that cannot be opened gives an
// empty string, so a missing output file shows up as a failed search for its text and not as an
// error here.
std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces whatever the file held before.
void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// Runs of blanks and line ends become one blank, ends trimmed: a message
// is compared as words, whatever the 80-column printer or a markdown table
// did to its lines.
std::string Words(const std::string &text) {
  // A blank is added only after a word, so leading blanks vanish and a run leaves one: "invalid.
  // \nBlockname" and "invalid.   Blockname" both become "invalid. Blockname". The one blank that
  // can remain at the end is removed after the loop.
  std::string out;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// An empty part is found in any text, so a caller whose part comes from a file must first make
// sure that it is not empty.
bool Has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// The result of one run: the exit code and the full text of both output streams. A code of -1
// means that the program did not exit by itself, for example because a signal ended it.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Runs a program in a folder with the model store given; the output
// folder variable is cleared so drawing files go to zelvar/dxf there.
Outcome RunIn(const std::string &dir, const std::string &program,
            const std::vector<std::string> &args, const std::string &store) {
  // The child sets up its folder, streams and environment and then becomes the program, so none of
  // these changes reach the test process. Output goes to files and not to pipes, so a long output
  // cannot fill a pipe and block the program while the parent waits.
  pid_t pid = fork();
  if (pid == 0) {
    // This comes before the files are opened, since their names are relative and must land in dir.
    // The codes 120 here and 121 below tell a failed start from the program's own exit codes.
    if (chdir(dir.c_str()) != 0) _exit(120);
    // Truncating matters when a test runs two programs in the same folder, as the install test
    // does: the end of a longer earlier output would otherwise remain.
    int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    // A relative store such as "store" is passed on unchanged, with dir already the working
    // folder.
    setenv("KAVRO_STORE", store.c_str(), 1);
    // Variables set in the shell that started the tests would otherwise be inherited by the
    // program.
    unsetenv("ZELVAR_DXF_DIR");
    unsetenv("ZVDWG_TRACE");
    // The list holds pointers into program and args, which stay alive until execv replaces the
    // process. The casts are there because execv takes pointers to non-const characters. By
    // convention the first entry is the program itself, and a null pointer must end the list.
    std::vector<char *> argv{(char *)program.c_str()};
    for (auto &a : args) argv.push_back((char *)a.c_str());
    argv.push_back(nullptr);
    // execv does not search PATH, so program has to be a path. A relative one would be resolved
    // from dir.
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit ends the child at once, without running exit handlers
    // or flushing stream buffers copied from the test process.
    _exit(121);
  }
  // The wait comes before the two files are read, so that they hold everything the program wrote.
  int st = 0;
  waitpid(pid, &st, 0);
  Outcome r;
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = ReadFile(dir + "/stdout.txt");
  r.err = ReadFile(dir + "/stderr.txt");
  return r;
}

// Gives each test a new folder of its own and removes it with all its contents afterwards, so runs
// cannot see each other's lists, logs or drawings. The fixtures DocsRun, DocsMessage and Install
// build on it.
class Scratch : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    // A writable array and not a string literal, because mkdtemp replaces the X characters in
    // place with the name it chose.
    char tmpl[] = "/tmp/zvdwg_docs_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  // The result is an absolute path, so it means the same to the test process and to a program that
  // runs in another folder.
  std::string Path(const std::string &name) const { return dir + "/" + name; }
  // The sample store, copied: a run must never write into the tree.
  void CopyStore() {
    // The recursive option is needed for the folders inside the store, which a plain copy would
    // leave out.
    fs::copy(kSource + "/examples/store", Path("store"), fs::copy_options::recursive);
  }
};

// A DXF file's text without carriage returns.
std::string DxfText(const std::string &path) {
  // Lets the callers search for whole lines as "\n...\n", whichever of the two line endings the
  // file was written with.
  std::string t = ReadFile(path), out;
  for (char c : t)
    if (c != '\r') out += c;
  return out;
}

/* ---- The examples ---------------------------------------------------------- */

TEST(DocsExamples, TheDocumentedExamplesAreTheExampleFiles) {
  // The file is searched for between two code fences, byte for byte. The opening fence must be
  // bare, with no language name after it, and the file must end with a line end, or the closing
  // fence would not stand on its own line.
  const struct {
    const char *doc, *file;
  } pairs[] = {
    {"docs/drawing-list.md", "examples/docs/example.lst"},
    {"docs/configuration.md", "examples/docs/example.cfg"},
  };
  for (const auto &p : pairs) {
    std::string file = ReadFile(kSource + "/" + p.file);
    // An empty or missing file would reduce the search to a pair of fences with nothing between
    // them, which says nothing about the example.
    ASSERT_FALSE(file.empty()) << p.file;
    EXPECT_TRUE(Has(ReadFile(kSource + "/" + p.doc), "```\n" + file + "```\n"))
        << p.doc << " does not show " << p.file << " as it stands";
  }
}

using DocsRun = Scratch;

// Runs the example pair as a reader of the documentation would, then follows the result through
// the printed options, the log file, the order of the work and the two drawings.
TEST_F(DocsRun, TheExampleTranslatesTheSampleStore) {
  CopyStore();
  // The pair keeps its docs/ folder in the scratch folder, since the argument given to the program
  // is docs/example.lst.
  fs::create_directory(Path("docs"));
  for (const char *f : {"example.lst", "example.cfg"})
    fs::copy_file(kSource + "/examples/docs/" + f, Path(std::string("docs/") + f));
  Outcome r = RunIn(dir, ZVDWG_PROGRAM, {"docs/example.lst"}, "store");
  // Stops the test here on failure, as everything below reads what a completed run leaves behind.
  ASSERT_EQ(r.code, 0) << r.err;
  // The exit code is not relied on alone: a message header on standard error fails the test even
  // when the code is 0.
  EXPECT_FALSE(Has(r.err, "*** Fatal")) << r.err;
  EXPECT_FALSE(Has(r.err, "*** Error")) << r.err;

  // The options as the documentation says they are read.
  std::string echo = Words(r.out);
  for (const char *line : {"Logfile Name: example.log", "Overwrite: YES",
                           "Entity Layering Method: BYCOLOR", "Layer Target: TOLAYERS",
                           "Translate Points: YES", "DXF file version: 12",
                           "DXF Layer Name: CIRCLES_AND_ARCS"})
    EXPECT_TRUE(Has(echo, line)) << line << "\n" << r.out;
  // The log name is the one echoed above. It is relative, so the log is looked for in the folder
  // of the run.
  EXPECT_TRUE(Has(ReadFile(Path("example.log")), "Entity Layering Method:"));

  // Two files: SAMPLE and OVERLAY1 into plan.dxf, written first; the
  // parent (with its overlay member) into frame.dxf.
  size_t plan = r.out.find("/zelvar/dxf/plan.dxf is being formatted");
  size_t frame = r.out.find("/zelvar/dxf/frame.dxf is being formatted");
  // Both positions must be real before they are used. With npos, substr(0, plan) would be the
  // whole output, and the two checks on the models read before plan.dxf would prove nothing about
  // order.
  ASSERT_NE(plan, std::string::npos) << r.out;
  ASSERT_NE(frame, std::string::npos) << r.out;
  EXPECT_LT(plan, frame);
  EXPECT_TRUE(Has(r.out.substr(0, plan), "Reading the KAVRO model PROJ, DEMO  , SAMPLE"));
  EXPECT_TRUE(Has(r.out.substr(0, plan), "Reading the KAVRO model PROJ, DEMO  , OVERLAY1"));

  // The colours of the sample's elements on the mapped layers.
  std::string dxf = DxfText(Path("zelvar/dxf/plan.dxf"));
  // In DXF, group code 8 carries an entity's layer name, with the code on one line and the name on
  // the next. Matching both line ends keeps the names apart: "LINES" is not found inside
  // "MULTILINES".
  for (const char *layer : {"POINTS", "LINES", "MULTILINES", "CIRCLES_AND_ARCS"})
    EXPECT_TRUE(Has(dxf, std::string("\n  8\n") + layer + "\n")) << layer;
  // The EOF line closes a DXF file, so finding it shows that the drawing was written to its end.
  EXPECT_TRUE(Has(DxfText(Path("zelvar/dxf/frame.dxf")), "\nEOF\n"));
}

/* ---- Every section and key of the definitions is documented ------------------ */

class DocsDefinitions : public ::testing::Test {
 protected:
  // Loads the message, definition and configuration parts into the test process itself, as this
  // test looks at the definitions and runs no program. The message part is started first and shut
  // down last, so it is there for every call in between.
  void SetUp() override {
    msg_Init();
    ddf_Init(0);
    mda_Init(0);
  }
  void TearDown() override {
    mda_Cleanup();
    // The definitions fetched in the test body are released here, so the test holds only borrowed
    // pointers and has nothing to free.
    txl_ReleaseTransDefinition();
    txl_ReleaseCfhDefinition();
    // Messages still waiting are dropped before the message part is shut down.
    msg_DiscardPending();
    msg_Shutdown();
  }
  // Each section named as code; each key in a table cell of its own; a
  // structure member (its last part) named as code.
  static void ExpectDocumented(const DDF *ddf, const std::string &doc) {
    // A document that cannot be read gives an empty text, and then every name is reported as
    // missing.
    std::string text = ReadFile(kSource + "/" + doc);
    for (int i = 0; i < ddf->nent_names; i++)
      EXPECT_TRUE(Has(text, "`" + std::string(ddf->ent_names[i]) + "`"))
          << doc << " lacks the section " << ddf->ent_names[i];
    // These are EXPECT checks, so one run lists all the undocumented names and does not stop at
    // the first.
    for (int i = 0; i < ddf->nfld_names; i++) {
      std::string name = ddf->fld_names[i];
      // A dot marks a member of a structure. Only the part after the last dot is searched for, so
      // a.b.c is looked up as `c`, and it may stand anywhere in the text. A name without a dot
      // must fill a whole table cell.
      size_t dot = name.rfind('.');
      if (dot == std::string::npos)
        EXPECT_TRUE(Has(text, "| `" + name + "` |")) << doc << " has no row of the key " << name;
      else
        EXPECT_TRUE(Has(text, "`" + name.substr(dot + 1) + "`"))
            << doc << " lacks the member " << name;
    }
  }
};

TEST_F(DocsDefinitions, EverySectionAndKeyIsDocumented) {
  const DDF *trans = nullptr, *cfh = nullptr;
  ASSERT_EQ(txl_TransDefinition(&trans), 0);
  ASSERT_EQ(txl_CfhDefinition(&cfh), 0);
  // Lower bounds on the number of names: a definition that came back empty would let the loops in
  // ExpectDocumented pass without checking anything.
  ASSERT_GT(trans->nfld_names, 5);
  ASSERT_GT(cfh->nfld_names, 29);
  ExpectDocumented(trans, kListDoc);
  ExpectDocumented(cfh, kConfigDoc);
}

/* ---- Every quoted message is what a wrong value gets ------------------------- */

// One documented case: the drawing list and configuration that provoke
// it, and the message.  The documentation's table row is the one whose
// first cell is `row` and that quotes `id`; an empty id is a notice,
// printed without a header on standard output.
struct MessageCase {
  // The row is compared with the first cell exactly, backquotes included. An empty row means that
  // the text may stand anywhere in the document.
  std::string doc, row;
  // An empty list means that no list.lst is written at all. The configuration is written in every
  // case, as cfg.txt.
  std::string list, cfg;
  std::string arg;   // the command-line argument; empty for none
  // For a case with an id these make up the header "*** level (id) ***" followed by the text. The
  // text is compared as words, so its line ends need not match the printed ones.
  std::string level, id, text;
  // The default lets the other cases leave this last member out of their initializers.
  std::string hold = "";   // a file another run is writing (held while zvdwg runs)
};

// Builds a drawing list with all three sections, so a case can spoil one part and keep the rest in
// order. The direction and config arguments are whole "key = value;" lines, and entries is one or
// more brace groups separated by commas. An empty config leaves its section without a key. Cases
// that lack a section have to write out their own text.
std::string List(const std::string &direction, const std::string &entries,
                 const std::string &config = "  config_file_name = \"cfg.txt\";\n") {
  return "config_file:\n" + config + "direction_trans:\n" + direction +
         "translations:\n  trans_list = " + entries + ";\n";
}

// The lines of the direction section for a run that writes drawings and for one that reads them.
// Cases append a further key to them when that key is the one under test.
const std::string kOut = "  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n";
const std::string kIn = "  dir = \"INPUT\";\n  overwrite = \"YES\";\n";
const std::string kSample = "{\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"out.dxf\"}";

// Puts the five values of a translation into one brace group, as they are and without escaping.
// Entry("A", "PROJ", "DEMO", "SAMPLE", "out.dxf") gives the same text as kSample.
std::string Entry(const std::string &drive, const std::string &group,
                  const std::string &user, const std::string &model,
                  const std::string &file) {
  return "{\"" + drive + "\", \"" + group + "\", \"" + user + "\", \"" + model + "\", \"" +
         file + "\"}";
}

// Cases whose fault lies in the drawing list or the command line. One fault can bring several
// messages, first from the reader and then from the run. Each message is a case of its own, so the
// same input is run once for each.
std::vector<MessageCase> ListCases() {
  const std::string list = List(kOut, kSample);
  // An output section without keys: the configuration adds no fault of its own to these cases.
  const std::string out = "output:\n";
  auto fatal = [&](const std::string &row, const std::string &l, const std::string &id,
                   const std::string &text) {
    return MessageCase{kListDoc, row, l, out, "list.lst", "Fatal", id, text};
  };
  auto entry = [&](const std::string &row, const std::string &e, const std::string &id,
                   const std::string &text) {
    return fatal(row, List(kOut, e), id, text);
  };
  // The list names none.cfg, which the test never writes, so the file is really absent. One
  // missing file accounts for three messages, each with its own case.
  auto missing_cfg = [&](const std::string &level, const std::string &id,
                         const std::string &text) {
    return MessageCase{kListDoc, "`config_file_name`",
                       List(kOut, kSample, "  config_file_name = \"none.cfg\";\n"), out,
                       "list.lst", level, id, text};
  };
  // A list without direction_trans and, below, one without translations. List cannot produce them,
  // as it writes every section.
  std::string general = "config_file:\n  config_file_name = \"cfg.txt\";\n"
                        "translations:\n  trans_list = " + kSample + ";\n";
  std::string no_translations = "config_file:\n  config_file_name = \"cfg.txt\";\n"
                                "direction_trans:\n" + kOut;
  auto section = [&](const std::string &name, const std::string &l, const std::string &level,
                     const std::string &id, const std::string &text) {
    // The first cell is put together from the section's name: "translations" gives "section
    // `translations` missing".
    return MessageCase{kListDoc, "section `" + name + "` missing", l, out, "list.lst", level, id,
                       text};
  };
  // The members are given in the order of MessageCase. The first case has neither a list nor an
  // argument, so the program is started with no argument at all. The overlong log file name has
  // 256 letters, one more than the 255 its message allows.
  return {
    {kListDoc, "no drawing list named", "", out, "", "Fatal", "TXLC-MSGID3",
     "Error reading (no drawing list given) file."},
    {kListDoc, "drawing list missing", "", out, "nolist.lst", "Error", "CFG-OPEN_ERROR",
     "Error opening the file 'nolist.lst'."},
    {kListDoc, "drawing list missing", "", out, "nolist.lst", "Fatal", "TXLC-MSGID3",
     "Error reading nolist.lst file."},
    // A missing section: the reader's message names it, then the run names
    // the file it is missing from.
    section("config_file",
            "direction_trans:\n" + kOut + "translations:\n  trans_list = " + kSample + ";\n",
            "Error", "CFG-ENT_NOT_FOUND", "Configuration entity config_file (2:0) not found."),
    section("config_file",
            "direction_trans:\n" + kOut + "translations:\n  trans_list = " + kSample + ";\n",
            "Fatal", "DL5-NO_SECTION", "The drawing list list.lst has no section 'config_file'."),
    section("direction_trans", general, "Error", "CFG-ENT_NOT_FOUND",
            "Configuration entity direction_trans (3:0) not found."),
    section("direction_trans", general, "Fatal", "DL5-NO_SECTION",
            "The drawing list list.lst has no section 'direction_trans'."),
    section("translations", no_translations, "Error", "CFG-ENT_NOT_FOUND",
            "Configuration entity translations (1:0) not found."),
    section("translations", no_translations, "Fatal", "DL5-NO_SECTION",
            "The drawing list list.lst has no section 'translations'."),
    {kListDoc, "`config_file_name`", List(kOut, kSample, "  config_file_name = \"\";\n"), out,
     "list.lst", "Error", "CFG-INVALID_NAME", "Invalid configuration file name specified."},
    fatal("`config_file_name`", List(kOut, kSample, ""), "TXLC-MSGID3",
          "Error reading (no configuration file given) file."),
    missing_cfg("Error", "CFG-OPEN_ERROR", "Error opening the file 'none.cfg'."),
    missing_cfg("Fatal", "TXLC-MSGID3", "Error reading none.cfg file."),
    missing_cfg("Fatal", "TXLC-MSGID4", "Unable to open file 'none.cfg'."),
    fatal("`dir`", List("  overwrite = \"YES\";\n", kSample), "TXLC-MSGID150",
          "Direction parameter is not specified. \n"
          "Direction parameter must be specified as INPUT or OUTPUT"),
    fatal("`dir`", List("  dir = \"both\";\n", kSample), "TXLC-MSGID151",
          "Direction parameter is invalid.  \n"
          "Direction parameter must be specified as INPUT or OUTPUT"),
    fatal("`logfile`", List(kOut + "  logfile = \"" + std::string(256, 'L') + "\";\n", kSample),
          "TXLC-MSGID152",
          "Logfile parameter to long.  \nLogfile name length can not be greater than 255"),
    fatal("`logfile`", List(kOut + "  logfile = \"list.lst\";\n", kSample), "DL5-WRITES_OVER",
          "The log file list.lst is the drawing list, list.lst: it is not written over, and the "
          "run ends before anything is read or written."),
    {kListDoc, "`logfile`", List(kOut + "  logfile = \"run.log\";\n", kSample), out, "list.lst",
     "Fatal", "DL5-LOG_IN_USE",
     "The log file run.log is in use by another run, which is writing it: it is not written "
     "over, and the run ends before anything is read or written.",
     "run.log"},
    fatal("`overwrite`", List("  dir = \"OUTPUT\";\n  overwrite = \"Y\";\n", kSample),
          "TXLC-MSGID153",
          "Overwrite parameter is invalid.  \nOverwrite parameter must be specified as YES or NO"),
    fatal("`file_type`", List(kOut + "  file_type = \"dxf\";\n", kSample), "DL5-BAD_FILE_TYPE",
          "File type parameter is invalid. \nFile type must be specified as DXF or DWG"),
    fatal("`trans_list`", "config_file:\n  config_file_name = \"cfg.txt\";\ndirection_trans:\n" +
          kOut + "translations:\n", "TXLC-MSGID169",
          "No drawing to process: the drawing list list.lst holds no translation."),
    entry("drive", Entry("AB", "PROJ", "DEMO", "SAMPLE", "a.dxf"), "TXLC-MSGID146",
          "Error in setting drive to: AB."),
    entry("group", Entry("A", "", "DEMO", "SAMPLE", "a.dxf"), "TXLC-MSGID9",
          "KAVRO  group not specified."),
    entry("group", Entry("A", "PROJECT", "DEMO", "SAMPLE", "a.dxf"), "TXLC-MSGID60",
          "KAVRO  group name is too long."),
    entry("user", Entry("A", "PROJ", "", "SAMPLE", "a.dxf"), "TXLC-MSGID10",
          "KAVRO  user not specified."),
    entry("user", Entry("A", "PROJ", "DEMOUSER", "SAMPLE", "a.dxf"), "TXLC-MSGID59",
          "KAVRO  user name is too long."),
    entry("model", Entry("A", "PROJ", "DEMO", "", "a.dxf"), "TXLC-MSGID11",
          "KAVRO  model not specified."),
    entry("model", Entry("A", "PROJ", "DEMO", std::string(21, 'M'), "a.dxf"), "TXLC-MSGID57",
          "Invalid KAVRO  model."),
    entry("drawing file", Entry("A", "PROJ", "DEMO", "SAMPLE", ""), "TXLC-MSGID12",
          "DXF model not specified."),
    entry("drawing file", Entry("A", "PROJ", "DEMO", "SAMPLE", std::string(128, 'f')),
          "TXLC-MSGID61", "DXF model name is not valid."),
    // The blocks quoted in the text (no table row): an invalid entry's
    // warning and reason, the store's answers when a model is opened, and
    // what this build says for the parts it does not hold.
    {kListDoc, "",
     List(kOut, Entry("AB", "PROJ", "DEMO", "SAMPLE", "a.dxf") + ", " +
                    Entry("A", "", "DEMO", "SAMPLE", "b.dxf")),
     out, "list.lst", "Warning", "TXLC-MSGID170",
     "Translation number 2 is invalid.  Because of the following: \n\n"
     "*** Fatal (TXLC-MSGID9) ***\nKAVRO  group not specified.\n\nKAVRO  group not specified."},
    {kListDoc, "", List(kOut, Entry("A", "PROJ", "DEMO", "NOSUCH", "a.dxf")), out, "list.lst",
     "Fatal", "TXLC-MSGID183",
     "The specified model : PROJ, DEMO  , NOSUCH              , was not found."},
    {kListDoc, "", List(kOut, Entry("B", "PROJ", "DEMO", "SAMPLE", "a.dxf")), out, "list.lst",
     "Fatal", "TXLC-MSGID146", "Error in setting drive to: B."},
    {kListDoc, "", List(kIn, kSample), "input:\n", "list.lst", "Fatal", "KTV-NOT_FOUND",
     "File 'zelvar/dxf/out.dxf' does not exist."},
  };
}

// Cases whose fault or notice comes from the configuration. They use a list that is in order, for
// an output or an input run, so that the run gets as far as the configuration.
std::vector<MessageCase> ConfigCases() {
  const std::string out = List(kOut, kSample), in = List(kIn, kSample);
  // The section decides the direction of the run: a key of `input` is tried with the input list,
  // any other with the output list. The value goes in as written, so a text brings its own quotes:
  // "\"4\"" for blockname gives the line blockname = "4"; under output:.
  auto bad = [&](const std::string &section, const std::string &key, const std::string &value,
                 const std::string &id, const std::string &text) {
    return MessageCase{kConfigDoc, "`" + key + "`", section == "input" ? in : out,
                       section + ":\n  " + key + " = " + value + ";\n", "list.lst", "Fatal", id,
                       text};
  };
  // The row is passed in separately, because layer_mapping has several table rows, told apart by
  // the member or the layering method at fault.
  auto mapping = [&](const std::string &row, const std::string &layer,
                     const std::string &pairs, const std::string &level, const std::string &id,
                     const std::string &text) {
    return MessageCase{kConfigDoc, row, out,
                       "output:\n  layer = \"" + layer + "\";\n  layer_mapping = " + pairs +
                           ";\n",
                       "list.lst", level, id, text};
  };
  // With level, id and row all empty, the test looks for the bare text on standard output and
  // anywhere in the document.
  auto notice = [&](const std::string &cfg, const std::string &text) {
    return MessageCase{kConfigDoc, "", out, "output:\n" + cfg, "list.lst", "", "", text};
  };
  // 127 pairs, one more than the 126 the message allows. Each pair except the first is preceded by
  // a comma, giving {"1", "L"}, {"1", "L"} and so on.
  std::string many;
  for (int i = 0; i < 127; i++) many += std::string(i ? ", " : "") + "{\"1\", \"L\"}";
  return {
    {kConfigDoc, "section `output` missing (output run)", out, "input:\n", "list.lst", "Error",
     "CFG-ENT_NOT_FOUND", "Configuration entity output (1:0) not found."},
    {kConfigDoc, "section `output` missing (output run)", out, "input:\n", "list.lst", "Fatal",
     "DL5-NO_SECTION", "The configuration file cfg.txt has no section 'output'."},
    {kConfigDoc, "section `input` missing (input run)", in, "output:\n", "list.lst", "Error",
     "CFG-ENT_NOT_FOUND", "Configuration entity input (2:0) not found."},
    {kConfigDoc, "section `input` missing (input run)", in, "output:\n", "list.lst", "Fatal",
     "DL5-NO_SECTION", "The configuration file cfg.txt has no section 'input'."},
    bad("output", "linapp", "-0.01", "TXLC-MSGID157",
        "Linapp parameter is invalid. \nLinapp parameter must be a tolerance greater than 0"),
    // A number too small to hold, and a text for a number, are the reader's.
    {kConfigDoc, "`linapp`", out, "output:\n  linapp = 1e-400;\n", "list.lst", "Error",
     "CFG-RANGE_ERROR", "Value out of range."},
    {kConfigDoc, "`linapp`", out, "output:\n  linapp = 1e-400;\n", "list.lst", "Fatal",
     "TXLC-MSGID3", "Error reading cfg.txt file."},
    {kConfigDoc, "`linapp`", out, "output:\n  linapp = \"\";\n", "list.lst", "Error",
     "CFG-INVALID_COMBO", "Line #2: Invalid Pointer/Integer combination: 'linapp'"},
    {kConfigDoc, "`linapp`", out, "output:\n  linapp = \"\";\n", "list.lst", "Fatal",
     "TXLC-MSGID3", "Error reading cfg.txt file."},
    bad("output", "blockname", "\"4\"", "TXLC-MSGID154",
        "Blockname parameter is invalid. \nBlockname parameter must be specified as 1, 2 or 3"),
    bad("output", "colorwhite", "\"Y\"", "TXLC-MSGID155",
        "Colorwhite parameter is invalid. \nColorwhite parameter must be specified as NO or YES"),
    bad("output", "elementcolor", "\"RED\"", "TXLC-MSGID5",
        "Elementcolor parameter is invalid. \nElementcolor parameter must be specified as "
        "ELEMENTCOLOR, OVERLAYCOLOR, BOTH, WHITE or NONE"),
    bad("output", "layertarget", "\"TOFILE\"", "TXLC-MSGID208",
        "Invalid layer target.  Valid options are TOLAYERS or TOFILES."),
    bad("output", "layer", "\"BYPEN\"", "TXLC-MSGID156",
        "Layer parameter is invalid. \nLayer parameter must be specified as BYVIEW, "
        "BYLINETYPE, BYCOLOR or BYOVERLAY"),
    mapping("`layer_mapping`", "BYCOLOR", many, "Fatal", "TXLC-MSGID200",
            "Maximum number of layer mappings : 126, have been exceeded."),
    mapping("`layer_mapping` zvattr", "BYCOLOR", "{\"" + std::string(256, 'Z') + "\", \"L\"}",
            "Fatal", "TXLC-MSGID202",
            "Layer_mapping.zvattr parameter is invalid. \n"
            "Layer_mapping.zvattr name length can not be greater than 255."),
    mapping("`layer_mapping` layername", "BYCOLOR", "{\"1\", \"" + std::string(256, 'L') + "\"}",
            "Fatal", "TXLC-MSGID158",
            "Layer_mapping.layername parameter too long. \n"
            "Layer_mapping.layername name length can not be greater than 255"),
    mapping("`layer_mapping` under `BYLINETYPE`", "BYLINETYPE", "{\"DASH7\", \"Hidden\"}",
            "Fatal", "TXLC-MSGID86", "Invalid KAVRO  linetype name on output linetype map."),
    mapping("`layer_mapping` under `BYCOLOR`", "BYCOLOR", "{\"121\", \"Red\"}", "Fatal",
            "TXLC-MSGID88", "Invalid KAVRO  color number on output color map."),
    bad("output", "fill", "\"1\"", "TXLC-MSGID159",
        "Fill parameter is invalid. \nFill parameter must be specified as NO or YES"),
    bad("output", "noshow", "\"HIDE\"", "TXLC-MSGID160",
        "Noshow parameter is invalid. \nNoshow parameter must be specified as NO or YES"),
    bad("output", "points", "\"ON\"", "TXLC-MSGID161",
        "Points parameter is invalid.  \nPoints parameter must be specified as NO or YES"),
    bad("output", "textstyle", "\"" + std::string(256, 'S') + "\"", "TXLC-MSGID162",
        "Textstyle parameter to long.  \nTextstyle name length can not be greater than 255"),
    bad("output", "textfont", "\"" + std::string(33, 'F') + "\"", "TXLC-MSGID163",
        "Textfont parameter is invalid.  \n"
        "Textfont name can not be greater than 32 characters long."),
    bad("output", "createdimension", "\"Y\"", "TXLC-MSGID203",
        "Createdimension parameter is invalid.  Specify as YES or NO."),
    bad("output", "rndtext", "\"Y\"", "TXLC-MSGID201",
        "Round trip parameter is invalid. \nRound trip parameter must be specified as NO or YES."),
    bad("output", "unique_layer_names", "\"Y\"", "TXLC-MSGID6",
        "Unique_layer_names parameter is invalid. \n"
        "Unique_layer_names parameter must be specified as NO or YES"),
    bad("output", "file_version", "\"14\"", "TXLC-MSGID218",
        "File version parameter is invalid. \nFile version must be specified as 12 or 13."),
    bad("output", "geotol", "\"Y\"", "TXLC-MSGID219",
        "Geometric Tolerance support parameter is invalid. \n"
        "Geometric Tolerance support must be specified as YES or NO."),
    bad("output", "view_scale", "\"Y\"", "TXLC-MSGID220",
        "View scale parameter is invalid. \nView scale must be specified as YES or NO."),
    bad("output", "widelines", "\"Y\"", "TXLC-MSGID7",
        "Widelines parameter is invalid. \nWidelines parameter must be specified as NO or YES"),
    bad("input", "bylayer", "\"LAYERS\"", "TXLC-MSGID164",
        "Bylayer parameter is invalid. \n"
        "Bylayer parameter must be specified as YES, NO, NONE, TOMODEL or TOOVERLAY."),
    bad("input", "dimexplode", "\"Y\"", "TXLC-MSGID165",
        "Dimexplode parameter is invalid. \nDimexplode parameter must be specified as NO or YES"),
    bad("input", "polyline", "\"Y\"", "TXLC-MSGID166",
        "Polyline parameter is invalid. \nPolyline parameter must be specified as NO or YES"),
    bad("input", "polylinewid", "\"STYLE3\"", "TXLC-MSGID167",
        "Polylinewid parameter is invalid. \n"
        "Polylinewid parameter must be specified as NONE, STYLE1 or STYLE2"),
    bad("input", "textscale", "-2.0", "TXLC-BAD_TEXTSCALE",
        "Textscale parameter is invalid. \nTextscale parameter must be a factor greater than 0"),
    bad("input", "frozenlayers", "\"HIDE\"", "TXLC-MSGID17",
        "Frozenlayers parameter is invalid. \n"
        "Frozenlayers parameter must be specified as YES, NO or NOSHOW"),
    bad("input", "rndblocks", "\"Y\"", "TXLC-MSGID18",
        "Rndblocks parameter is invalid. \nRndblocks parameter must be specified as YES or NO"),
    bad("input", "trans_unused_blks", "\"Y\"", "TXLC-MSGID221",
        "Translate Unused Blocks parameter is invalid. \n"
        "Translate Unused Blocks must be specified as YES or NO."),
    bad("input", "retaindxfcharcodes", "\"Y\"", "TXLC-MSGID19",
        "Retaindxfcharcodes parameter is invalid. \n"
        "Retaindxfcharcodes parameter must be specified as YES or NO"),
    mapping("a layer name of more than 31 characters under `BYLINETYPE` or `BYCOLOR`",
            "BYCOLOR", "{\"1\", \"" + std::string(40, 'n') + "\"}", "Warning", "TXLC-MSGID20",
            "Layer name '" + std::string(40, 'N') + "' is longer than 31 characters.\n"
            "It is shortened to '" + std::string(31, 'N') + "'."),
    notice("  colorwhite = \"YES\";\n", "All entities will be translated with the color white."),
    notice("  layer = \"BYLINETYPE\";\n", "Empty linetype map - defaulting to map by view."),
    notice("  layer = \"BYCOLOR\";\n", "Empty color map - defaulting to map by view."),
  };
}

// Googletest finds this function through the type of its argument, so it must stay in the
// namespace of MessageCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const MessageCase &c, std::ostream *os) {
  *os << c.doc << " [" << c.row << "] " << c.level << " " << c.id;
}

// The one table behind both directions of the check: DocsMessage runs each case, and
// EveryQuotedMessageIsTried looks for each documented message among them. A new case belongs in
// ListCases or ConfigCases to count for both.
std::vector<MessageCase> AllCases() {
  std::vector<MessageCase> all = ListCases();
  for (auto &c : ConfigCases()) all.push_back(c);
  return all;
}

// Scratch already derives from the googletest base class, so only the parameter interface is added
// to it.
class DocsMessage : public Scratch, public ::testing::WithParamInterface<MessageCase> {};

// Provokes one message and checks it twice, against what the program prints and against what the
// document quotes. The exit code is not part of the check.
TEST_P(DocsMessage, IsWhatTheProgramPrints) {
  const MessageCase &c = GetParam();
  if (!c.list.empty()) WriteFile(Path("list.lst"), c.list);
  WriteFile(Path("cfg.txt"), c.cfg);
  // An empty arg gives no argument, which is not the same as passing an empty one.
  std::vector<std::string> args;
  if (!c.arg.empty()) args.push_back(c.arg);
  // The test process plays the other run. An flock belongs to the open file, so the lock stays
  // with this descriptor while the program opens the file for itself. O_CLOEXEC keeps the started
  // program from inheriting the descriptor.
  const int held = c.hold.empty() ? -1 : open(Path(c.hold).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (!c.hold.empty()) {
    // LOCK_NB makes a lock that cannot be had fail the test at once, where a plain request would
    // wait.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0) << c.hold;
  }
  // The store of the source tree is named directly, without a copy for each case.
  Outcome r = RunIn(dir, ZVDWG_PROGRAM, args, kSource + "/examples/store");
  // Closing releases the lock, so it must not happen before the run has ended.
  if (held >= 0) close(held);

  // The program.
  std::string printed = c.id.empty() ? c.text : "*** " + c.level + " (" + c.id + ") ***\n" + c.text;
  // Notices are looked for on standard output, messages with a header on standard error. The
  // header and the text are compared as one piece, so the right text under another id does not
  // pass.
  EXPECT_TRUE(Has(Words(c.id.empty() ? r.out : r.err), Words(printed)))
      << "zvdwg did not print:\n" << printed << "\nstdout:\n" << r.out << "\nstderr:\n" << r.err;

  // The documentation: the row of the case, or for a case without a row
  // the text anywhere (the long values are described, not quoted).
  std::string doc = ReadFile(kSource + "/" + c.doc);
  std::string quoted = Words(c.text);
  // Thirty-one N's in a row occur only in the case of the shortened layer name. The document
  // writes placeholders for the two names, so only the expected quotation is replaced; the program
  // has already been held to the real names.
  if (c.text.find(std::string(31, 'N')) != std::string::npos)
    quoted = "Layer name 'NAME' is longer than 31 characters. "
             "It is shortened to 'FIRST 31 CHARACTERS'.";
  // Quoted blocks include the header line, so for a message the document must show both header and
  // text.
  if (c.row.empty()) {
    std::string block = Words(c.id.empty() ? quoted : printed);
    EXPECT_TRUE(Has(Words(doc), block)) << c.doc << " does not quote:\n" << block;
    return;
  }
  // The closing bar belongs to the comparison: "| `layer_mapping` |" does not match the row that
  // begins "| `layer_mapping` zvattr |".
  std::string start = "| " + c.row + " |";
  bool found = false;
  std::istringstream lines(doc);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 tests only the start of the line. Several rows may begin alike, and
    // one that also has the header and the text is enough.
    if (line.rfind(start, 0) != 0) continue;
    // A table quotes the header in its own form, such as "Fatal `TXLC-MSGID9`:". The backquotes
    // keep a short id from matching the beginning of a longer one.
    if (!c.id.empty() && !Has(line, c.level + " `" + c.id + "`:")) continue;
    if (!Has(Words(line), quoted)) continue;
    found = true;
  }
  EXPECT_TRUE(found) << c.doc << " has no row " << start << " quoting " << c.level << " "
                     << c.id << ": " << quoted;
}

INSTANTIATE_TEST_SUITE_P(Documented, DocsMessage, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<MessageCase> &info) {
                           // The index keeps the names unique, since ids such as TXLC-MSGID3 occur
                           // in more than one case. The first case becomes "0_TXLC_MSGID3".
                           std::string name = std::to_string(info.index) + "_";
                           // Test names may hold only letters, digits and underscores, so the
                           // other characters of an id are replaced. The cast is needed because
                           // isalnum is undefined for negative values.
                           for (char ch : info.param.id.empty() ? "notice" : info.param.id)
                             name += isalnum((unsigned char)ch) ? ch : '_';
                           return name;
                         });

// The messages a table row quotes: "Level `ID`:" pairs.
std::vector<std::pair<std::string, std::string>> QuotedMessages(const std::string &line) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const char *level : {"Fatal", "Error", "Warning"}) {
    std::string mark = std::string(level) + " `";
    for (size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + 1)) {
      size_t from = at + mark.size(), to = line.find("`:", from);
      // The next backquote must be the one followed by the colon. In "Fatal `a` or `b`:" the
      // search for the closing mark runs on to b, and without this test the text from a to b would
      // be taken for an id.
      if (to != std::string::npos && line.find('`', from) == to)
        found.emplace_back(level, line.substr(from, to - from));
    }
  }
  return found;
}

// Every message a documentation table quotes is one of the cases above.
TEST(DocsMessages, EveryQuotedMessageIsTried) {
  std::vector<MessageCase> cases = AllCases();
  for (const std::string &doc : {kListDoc, kConfigDoc}) {
    std::istringstream lines(ReadFile(kSource + "/" + doc));
    // Counts the quoted messages, not the table lines; one line can add several.
    int rows = 0;
    for (std::string line; std::getline(lines, line);) {
      // Only table rows are looked at. Blocks quoted in the running text are covered by the cases
      // with an empty row.
      if (line.rfind("| ", 0) != 0) continue;
      for (const auto &[level, id] : QuotedMessages(line)) {
        rows++;
        // Document, level, id and first cell must all agree, as the same id can stand in several
        // rows. A case with an empty row gives the start "|  |", so it cannot stand in for a row
        // that has a name.
        bool tried = false;
        for (const MessageCase &c : cases)
          tried |= c.doc == doc && c.level == level && c.id == id &&
                   line.rfind("| " + c.row + " |", 0) == 0;
        EXPECT_TRUE(tried) << doc << ": no case tries " << level << " " << id << " in\n"
                           << line;
      }
    }
    // Guards against a table that is no longer recognised: with no messages found, the loops above
    // would pass without a single check.
    EXPECT_GT(rows, 10) << doc;
  }
}

/* ---- Every DWG message is documented ------------------------------------------ */

// docs/dwg.md has a table row for each message of the sets DWGR and DWGW,
// taken from the sets as registered (their counts in dwg/dwgx.h), so that
// a message added to either set must be documented; and it names no
// message the sets do not hold.
TEST(DocsDwg, EveryDwgMessageHasItsRow) {
  // This test works in both directions: the registered names are looked up in the document, and
  // then the names in the document are looked up among the registered ones.
  const std::string doc = ReadFile(kSource + "/docs/dwg.md");
  msg_Init();
  // The sets are registered after msg_Init and read before msg_Shutdown. The names are kept as
  // strings of their own, so the second half can use them after the shutdown.
  dwgx_RegisterSets(0);
  std::set<std::string> names;
  const struct {
    int set, count;
  } sets[] = {{MSGSET_DWGR, DWGR_MESSAGE_COUNT}, {MSGSET_DWGW, DWGW_MESSAGE_COUNT}};
  // Messages are numbered from 1, so the count itself is the last number.
  for (const auto &s : sets)
    for (int n = 1; n <= s.count; n++) {
      const std::string name = msg_GetName(MSGSET_ID(s.set, n));
      names.insert(name);
      // The line end in front requires the name to be the first cell of a row; a mention in the
      // text is not enough.
      EXPECT_NE(doc.find("\n| `" + name + "` |"), std::string::npos)
          << "docs/dwg.md has no row for " << name;
    }
  msg_Shutdown();
  // The set drops duplicates, so the sizes agree only if no two messages of the two sets share a
  // name.
  EXPECT_EQ(names.size(), (size_t)(DWGR_MESSAGE_COUNT + DWGW_MESSAGE_COUNT));
  for (const char *prefix : {"`DWGR-", "`DWGW-"})
    for (size_t at = doc.find(prefix); at != std::string::npos; at = doc.find(prefix, at + 1)) {
      // at is the opening backquote, and the name runs from the next character up to the closing
      // one. With at 10 and the closing mark at 20, the 9 characters from 11 to 19 are taken.
      const std::string name = doc.substr(at + 1, doc.find('`', at + 1) - at - 1);
      EXPECT_EQ(names.count(name), 1u) << "docs/dwg.md names " << name << ", no message of the sets";
    }
}

/* ---- Installation ------------------------------------------------------------ */

using Install = Scratch;

// Installs the build into a prefix inside the scratch folder and runs the program from there, so
// it is the installed copy that is tried and not the one in the build folder.
TEST_F(Install, TheInstalledProgramRunsTheSample) {
  Outcome inst = RunIn(dir, ZV_CMAKE_COMMAND,
                     {"--install", ZV_BINARY_DIR, "--prefix", Path("prefix")}, "");
  // Without a successful install there is nothing to run, so the test ends here and shows what the
  // install printed.
  ASSERT_EQ(inst.code, 0) << inst.out << inst.err;
  std::vector<std::string> programs = {"zvdwg"};
  // zvndf is expected only in a build that includes it.
  if (ZVNDF_BUILT) programs.push_back("zvndf");
  for (const std::string &p : programs)
    EXPECT_EQ(access(Path("prefix/bin/" + p).c_str(), X_OK), 0) << p << " not installed";

  // The sample list and its configuration go to the top of the scratch folder, beside the copied
  // store, and are named from there.
  CopyStore();
  for (const char *f : {"sample.lst", "sample.cfg"})
    fs::copy_file(kSource + "/examples/" + f, Path(f));
  Outcome r = RunIn(dir, Path("prefix/bin/zvdwg"), {"sample.lst"}, "store");
  EXPECT_EQ(r.code, 0) << r.err;
  // The closing line of the run is asked for besides the exit code, and the EOF line of each of
  // the two drawings shows that they were written to the end.
  EXPECT_TRUE(Has(r.out, "==> Output translation ends ...")) << r.out;
  for (const char *f : {"zelvar/dxf/sample.dxf", "zelvar/dxf/parent.dxf"})
    EXPECT_TRUE(Has(DxfText(Path(f)), "\nEOF\n")) << f;
}

}  // namespace
