// zvndf's user documentation (docs/ndf.md) held against the program, so
// that neither can drift from the other: the documented examples are the
// files under examples/docs and run on a copy of the sample store; every
// key and section the program reads has its row; every message the
// document quotes for a case is what zvndf prints for it, with the exit
// code it says, and every quoted case is tried; the catalogue table is
// the program's catalogue.
#include "zvndf_run.h"

#include "ndf/driver/ndf_msg.h"

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

using zvndf_test::Has;
using zvndf_test::ReadFile;
using zvndf_test::WriteFile;

// Checks a markdown document against a program in both directions. The example and message tests
// build a scratch folder with a copy of the sample store, run the program there through RunIn and
// compare its output, exit code and files with the document's text. Cases() is the shared table of
// provoked messages: one test runs each case and looks for its row, another walks the rows and
// looks for a case. The key and catalogue tests start no process; they scan source files as text
// or read the linked catalogue. Text that tables or indentation may have reflowed is first passed
// through Words.
const std::string kSource = ZV_SOURCE_DIR;
const std::string kDoc = "docs/ndf.md";

std::string Doc() { return ReadFile(kSource + "/" + kDoc); }

// Runs of blanks and line ends become one blank, ends trimmed: a message
// is compared as words, whatever its indentation or a table did to it.
std::string Words(const std::string &text) {
  // Leading blanks are dropped because nothing is added while the result is empty, and a run of
  // blanks adds one. At the end at most one blank is left to trim: "  a \n\t b " becomes "a b".
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The fenced blocks of a markdown text, each with its final line end.
std::vector<std::string> CodeBlocks(const std::string &text) {
  // Fences are paired in order of appearance, so an opening fence has to be bare, three backticks
  // and a line end with no language word after them. A last fence that is never closed yields no
  // block.
  std::vector<std::string> blocks;
  size_t at = 0;
  while ((at = text.find("```\n", at)) != std::string::npos) {
    // The search for the closing fence starts at the line end of the opening one, so an empty
    // block is found too, with length 0. For a block holding "ab" at the start of the text, from
    // is 4 and to is 6, which gives the three characters "ab\n".
    size_t from = at + 4, to = text.find("\n```", from - 1);
    if (to == std::string::npos) break;
    blocks.push_back(text.substr(from, to + 1 - from));
    // Moves just past the closing backticks; starting any earlier would take the closing fence for
    // the next opening one.
    at = to + 4;
  }
  return blocks;
}

struct DocOutcome {
  // Stays -1 when the program was ended by a signal, so a crash can match neither exit code 0 nor
  // 1.
  int code = -1;
  std::string out, err;
};

// Runs zvndf in dir (argv[0] as given, the program's path when empty)
// with the store and journal given; a null journal leaves KAVRO_JOURNAL
// unset.
DocOutcome RunIn(const std::string &dir, const std::vector<std::string> &args,
              const std::string &store, const char *journal, const std::string &argv0 = "") {
  // The folder change, the redirections and the environment all happen in the child, so the test
  // process keeps its own and the next case starts from the same state.
  pid_t pid = fork();
  if (pid == 0) {
    // Codes 120 and 121 tell a failed chdir and a failed execv apart from the codes 0 and 1 that
    // the cases expect. _exit leaves without running the exit handlers or flushing the stdio
    // buffers copied from the test process.
    if (chdir(dir.c_str()) != 0) _exit(120);
    // The names are relative and opened after chdir, so the files lie in dir. O_TRUNC matters when
    // one test runs the program twice: the second outcome must not hold the first run's text.
    int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    // A relative store such as "store" is resolved by the child from dir, that is, to the copy and
    // not to the sample store in the source tree.
    setenv("KAVRO_STORE", store.c_str(), 1);
    if (journal)
      setenv("KAVRO_JOURNAL", journal, 1);
    else
      unsetenv("KAVRO_JOURNAL");
    // Settings inherited from the shell that started the tests are dropped, so that they cannot
    // change what the program prints.
    unsetenv("KVDEDBG");
    unsetenv("ZVNDF_TRACE");
    unsetenv("KAVRO_FAULT");
    // The string has to outlive the argv array, which keeps only its pointer. argv0 changes just
    // the name the program sees; the file executed is ZVNDF_PROGRAM either way.
    std::string name = argv0.empty() ? std::string(ZVNDF_PROGRAM) : argv0;
    std::vector<char *> argv{(char *)name.c_str()};
    for (auto &a : args) argv.push_back((char *)a.c_str());
    argv.push_back(nullptr);
    execv(ZVNDF_PROGRAM, argv.data());
    // Reached only if execv fails, since a successful call does not return.
    _exit(121);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  DocOutcome r;
  r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  // Read after waitpid, when the program has ended and its output is complete.
  r.out = ReadFile(dir + "/stdout.txt");
  r.err = ReadFile(dir + "/stderr.txt");
  return r;
}

// Gives each test a folder of its own, removed afterwards, with an empty journal folder and a
// writable copy of the store. Cases that name "journal" or "store" rely on these two names.
class Scratch : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    // mkdtemp writes the final name into its argument, so this has to be a writable array and not
    // a string literal.
    char tmpl[] = "/tmp/zvndf_docs_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directory(Path("journal"));
    // The sample store, copied: an input run files into it.
    fs::copy(kSource + "/examples/store", Path("store"), fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string &name) const { return dir + "/" + name; }
};

/* ---- The examples ------------------------------------------------------------ */

const char *const kExampleFiles[] = {"ndf-output.par", "ndf-input.par", "ndf.cfg"};

TEST(NdfDocsExamples, TheDocumentedExamplesAreTheExampleFiles) {
  std::string doc = Doc();
  ASSERT_FALSE(doc.empty()) << kDoc;
  for (const char *name : kExampleFiles) {
    std::string file = ReadFile(kSource + "/examples/docs/" + name);
    ASSERT_FALSE(file.empty()) << name;
    // The closing fence follows the file's text directly, so the file has to end with a line end
    // and the block may hold nothing before or after it. Comparing whole blocks this way catches a
    // line added to either side.
    EXPECT_TRUE(Has(doc, "```\n" + file + "```\n"))
        << kDoc << " does not show examples/docs/" << name << " as it stands";
  }
}

// The document's block that holds `part`.
std::string BlockWith(const std::string &part) {
  // The first block that holds the text wins. An empty result means no block has it, and callers
  // assert on that, because an empty string would be found in any output.
  for (const std::string &b : CodeBlocks(Doc()))
    if (Has(b, part)) return b;
  return "";
}

using NdfDocsRun = Scratch;

TEST_F(NdfDocsRun, TheExamplesRunOnACopyOfTheSampleStore) {
  // The example parameter files are started as docs/..., so the scratch folder repeats the folder
  // layout their relative paths are resolved in.
  fs::create_directory(Path("docs"));
  for (const char *name : kExampleFiles)
    fs::copy_file(kSource + "/examples/docs/" + name, Path(std::string("docs/") + name));
  fs::create_directory(Path("ndf"));
  fs::copy_file(kSource + "/examples/ndf/input.ndf", Path("ndf/input.ndf"));

  // Output: the options summary as the document shows it, the NDF file
  // beginning as it shows, the log and the message file.
  DocOutcome out = RunIn(dir, {"docs/ndf-output.par"}, "store", "journal");
  ASSERT_EQ(out.code, 0) << out.out << out.err;
  std::string summary = BlockWith("Processing Options:");
  ASSERT_FALSE(summary.empty());
  // The console is compared as words, whereas the log and merla.err below must hold the block with
  // its spacing and line ends unchanged.
  EXPECT_TRUE(Has(Words(out.out), Words(summary))) << out.out;
  EXPECT_TRUE(Has(ReadFile(Path("ndf-output.log")), summary));
  EXPECT_TRUE(Has(ReadFile(Path("merla.err")), summary));
  EXPECT_FALSE(Has(out.out, "ERROR (")) << out.out;
  std::string head = BlockWith("ZELVAR\n");
  ASSERT_FALSE(head.empty());
  std::string ndf = ReadFile(Path("plan.ndf"));
  // The document shows just the beginning of the NDF file, so only that many characters are
  // compared; the end is checked separately by its last four characters, "END\n".
  EXPECT_EQ(ndf.substr(0, head.size()), head);
  EXPECT_TRUE(Has(ndf, "\nZVFILENAMEPARENT"));
  EXPECT_EQ(ndf.substr(ndf.size() - 4), "END\n");

  // Input: the model of the bundled NDF sample filed in the copy.
  DocOutcome in = RunIn(dir, {"docs/ndf-input.par"}, "store", "journal");
  ASSERT_EQ(in.code, 0) << in.out << in.err;
  EXPECT_TRUE(Has(Words(in.out), "Transfer Direction______________: Input"));
  EXPECT_TRUE(Has(Words(in.out), "Filing model NDFDEMO"));
  // The filed model's path is made of drive, group, user and model name under the store folder.
  EXPECT_TRUE(fs::is_regular_file(Path("store/A/PROJ/DEMO/NDFDEMO.kvm")));
  EXPECT_TRUE(Has(ReadFile(Path("ndf-input.log")), "Filing model      NDFDEMO"));
}

/* ---- Every key the program reads is documented --------------------------------- */

// The string literals a source file compares with: those that follow
// one of the openings (each ending in the literal's opening quote), made
// only of the characters allowed.
std::set<std::string> Literals(const std::string &file, const std::vector<std::string> &openings,
                               const std::string &allowed) {
  // The source is searched as plain text, so a comparison is found only if it is spelled exactly
  // like one of the openings. With the opening key == " the text key == "dir" yields dir.
  std::string text = ReadFile(kSource + "/" + file);
  std::set<std::string> found;
  for (const std::string &opening : openings)
    for (size_t at = text.find(opening); at != std::string::npos;
         at = text.find(opening, at + 1)) {
      size_t from = at + opening.size(), to = text.find('"', from);
      std::string literal = text.substr(from, to - from);
      // A literal without a closing quote, an empty one or one with a character outside `allowed`
      // is left out. The last test keeps capitals out of a scan for lower-case keys, and the
      // reverse.
      if (to != std::string::npos && !literal.empty() &&
          literal.find_first_not_of(allowed) == std::string::npos)
        found.insert(literal);
    }
  return found;
}

const std::string kLower = "abcdefghijklmnopqrstuvwxyz_", kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_";

TEST(NdfDocsKeys, EveryKeySectionAndRowKindIsDocumented) {
  std::string doc = Doc();
  // Keys of the parameter and configuration files.
  std::set<std::string> keys =
      Literals("ndf/driver/ndf_param.cpp", {"ndf__Key(key, \"", "key == \""}, kLower);
  // Guards the scan itself: if the parser came to compare its keys in another form, the set would
  // shrink and the loop below would pass with little or nothing to check.
  ASSERT_GE(keys.size(), 11u);
  for (const char *k : {"dir", "config_file_name", "logfile", "overwrite", "trans_list",
                        "layertrans", "ndf_mapping"})
    EXPECT_EQ(keys.count(k), 1u) << "the key scan no longer finds " << k;
  for (const std::string &k : keys)
    EXPECT_TRUE(Has(doc, "| `" + k + "` |")) << kDoc << " has no row of the key " << k;
  // Section names of the configuration file.
  std::set<std::string> sections = Literals("ndf/driver/ndf_param.cpp", {"head == \""}, kUpper);
  // An exact count, so a section added to the program fails here until this number is raised, even
  // if the document already has its row. The mapping kinds below are held the same way.
  ASSERT_EQ(sections.size(), 2u);
  for (const std::string &s : sections)
    EXPECT_TRUE(Has(doc, "| `" + s + ":` |")) << kDoc << " has no row of the section " << s;
  // Kinds of ndf_mapping rows.
  std::set<std::string> kinds = Literals("ndf/driver/ndf_tables.cpp", {"kind == \""}, kLower);
  ASSERT_EQ(kinds.size(), 3u);
  for (const std::string &k : kinds)
    EXPECT_TRUE(Has(doc, "| `" + k + "` |")) << kDoc << " has no row of the mapping kind " << k;
}

/* ---- Every quoted message is what zvndf prints --------------------------------- */

// One documented case: the files that provoke it, the command line and
// journal, the message and the exit code.  The document's row is the
// one whose first cell is `row` and that quotes `level` `id`; an empty
// row is a block quoted in the text.
struct MessageCase {
  std::string row;
  std::string param, cfg;
  // Name to content; a name that ends in "/" is made as a folder and its content is ignored.
  std::map<std::string, std::string> files;   // more files in the folder
  std::vector<std::string> args = {"run.par"};
  // Null runs the program with KAVRO_JOURNAL unset, which is not the same case as naming a folder
  // that does not exist.
  const char *journal = "journal";
  std::string argv0;
  std::string hold;                            // a file another run holds: the list,
                                               // "merla.err", the log
  std::string level, id, text;
  // 0 marks a case after which the run goes on; its row in the document must then say so.
  int code = 1;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name a failing case by row and
// message number instead of dumping the bytes of the struct.
void PrintTo(const MessageCase &c, std::ostream *os) { *os << c.row << " " << c.id; }

const std::string kCfg = "ZV_NDF:\n  layertrans = \"YES\";\nNDF_ZV:\n  symboldrive = \"S\";\n";

// A parameter file: direction, configuration, log and overwrite on lines 1
// to 4, the translation list on line 5.
std::string DocParam(const std::string &dir, const std::string &row,
                  const std::string &overwrite = "YES") {
  return "dir = \"" + dir + "\";\nconfig_file_name = \"run.cfg\";\nlogfile = \"run.log\";\n" +
         "overwrite = \"" + overwrite + "\";\ntrans_list = " + row + ";\n";
}

std::string Row(const std::string &drive, const std::string &group, const std::string &user,
                const std::string &model, const std::string &file = "out.ndf") {
  return "\"" + drive + "\" \"" + group + "\" \"" + user + "\" \"" + model + "\" \"" + file + "\"";
}

// An NDF file with one model and nothing in it.
std::string DocNdf(const std::string &model, const std::string &version = "3.0") {
  // The version is a parameter so that one case can provoke the version message with "2.0" while
  // the model name and the rest stay as in the accepted files.
  return "ZELVAR\n*NDFVER      " + version + "   \n*DWGNAM(  1):  " + model +
         "\nFILENAME  " + model + "\nZVFILENAME" + model + "\nUNIT                1.000000E+00\nEND\n";
}

// The list is built anew for each caller: the parameterized test runs it, and
// EveryQuotedMessageIsTried searches it. A message newly quoted in a table row needs an entry here
// whose row, level, id and text match that row.
std::vector<MessageCase> Cases() {
  const std::string sample = Row("A", "PROJ", "DEMO", "SAMPLE");
  const std::string out = DocParam("output", sample);
  // Fills in the usual case: the common configuration, level ERROR and, from the struct, the
  // argument run.par and exit code 1. Cases that differ change the copy before adding it.
  auto c = [](const std::string &row, const std::string &param, const std::string &id,
              const std::string &text) {
    MessageCase m;
    m.row = row;
    m.param = param;
    m.cfg = kCfg;
    m.level = "ERROR";
    m.id = id;
    m.text = text;
    return m;
  };
  std::vector<MessageCase> all;
  {
    MessageCase m = c("command line", "", "030040",
                      "Incorrect command parameters\nUsage: zvndf Parameterfile [loginid loginpw]");
    m.args = {};
    // The expected usage line calls the program zvndf, so that name is passed as argv[0] in place
    // of the full path RunIn would use.
    m.argv0 = "zvndf";
    all.push_back(m);
  }
  {
    MessageCase m = c("command line", out, "020030", "Invalid username\nProgram terminated");
    m.args = {"run.par", "LOGINNAME", "secret"};
    all.push_back(m);
  }
  {
    MessageCase m = c("command line", out, "020031", "Invalid password\nProgram terminated");
    m.args = {"run.par", "login", "PASSWORD9"};
    all.push_back(m);
  }
  {
    MessageCase m = c("`KAVRO_JOURNAL`", out, "030020",
                      "Unable to get JOURNAL environment variable value.");
    m.journal = nullptr;
    all.push_back(m);
  }
  {
    MessageCase m = c("`KAVRO_JOURNAL`", out, "020010",
                      "Cannot create temporary file\nnojournal/zvdwgs: No such file or directory");
    // SetUp makes only "journal", so this folder is missing and the system's reason is expected
    // after the file name.
    m.journal = "nojournal";
    all.push_back(m);
  }
  {
    MessageCase m = c("`KAVRO_JOURNAL`", out, "020010",
                      "Cannot create temporary file\njournal/zvdwgs: in use by another run of zvndf; "
                      "this run writes no merla.err, which may be that run's: its messages are on the "
                      "console only");
    // The test itself holds the lock on this file while the program runs, standing in for the
    // other run.
    m.hold = "journal/zvdwgs";
    all.push_back(m);
  }
  {
    MessageCase m = c("parameter file", "", "020005", "File: none.par cannot be opened for reading");
    // With an empty param no run.par is written either; the name given here exists nowhere in the
    // folder.
    m.args = {"none.par"};
    all.push_back(m);
  }
  all.push_back(c("syntax", "dir = \"output\";\nconfig_file_name = \"run.cfg\";\n/* not closed\n",
                  "030002", "Syntax error in file run.par, line 3:\ncomment not closed at end of file"));
  all.push_back(c("syntax", "dir = \"output;\n", "030002",
                  "Syntax error in file run.par, line 1:\nquotation not closed at end of file"));
  auto missing = [&](const std::string &row, const std::string &param, const std::string &what) {
    return c(row, param, "030010",
             "A mandatory input parameter is missing.\nParameter " + what + " is not given in run.par");
  };
  all.push_back(missing("`dir`", "config_file_name = \"run.cfg\";\ntrans_list = " + sample + ";\n",
                        "dir"));
  // An empty value is expected to be reported just like an absent key.
  all.push_back(missing("`dir`", "dir = \"\";\nconfig_file_name = \"run.cfg\";\n", "dir"));
  all.push_back(c("`dir`", "dir = \"inptu\";\nconfig_file_name = \"run.cfg\";\ntrans_list = " + sample + ";\n",
                  "030012", "Parameter dir is \"inptu\" in run.par: it must be input or output"));
  all.push_back(missing("`config_file_name`", "dir = \"output\";\ntrans_list = " + sample + ";\n",
                        "config_file_name"));
  all.push_back(c("`config_file_name`",
                  "dir = \"output\";\nconfig_file_name = \"none.cfg\";\ntrans_list = " + sample + ";\n",
                  "020005", "File: none.cfg cannot be opened for reading"));
  {
    MessageCase m = c("`logfile`",
                      "dir = \"output\";\nconfig_file_name = \"run.cfg\";\noverwrite = \"YES\";\n"
                      "trans_list = " + sample + ";\n",
                      "020009", "Cannot create logfile (none is given in run.par)");
    // The missing log is reported as an error, yet the run goes on and ends with 0. These two
    // cases spell the parameters out because DocParam always writes a logfile line.
    m.code = 0;
    all.push_back(m);
  }
  {
    MessageCase m = c("`logfile`",
                      "dir = \"output\";\nconfig_file_name = \"run.cfg\";\nLogFile = \"run.log\";\n"
                      "overwrite = \"YES\";\ntrans_list = " + sample + ";\n",
                      "020009",
                      "Cannot create logfile (none is given in run.par: its key LogFile is read only "
                      "as logfile or LOGFILE)");
    m.code = 0;
    all.push_back(m);
  }
  for (const char *held : {"run.log", "merla.err"}) {
    // Comparing with a std::string compares the characters; two char pointers would be compared as
    // addresses.
    const bool log = held == std::string("run.log");
    MessageCase m = c(log ? "`logfile`" : "`merla.err`", out, log ? "020009" : "020006",
                      std::string(log ? "Cannot create logfile run.log"
                                      : "merla.err: File cannot be created.") +
                          "\n" + held + ": in use by another run, which is writing it; it is not "
                          "written over, and the run ends before any model or NDF file is read or "
                          "written");
    m.hold = held;
    all.push_back(m);
  }
  {
    // Works on a copy, since `out` is shared by many cases. The 7 is the length of "run.log"; the
    // folder nodir does not exist, so creating the log fails.
    std::string p = out;
    p.replace(p.find("run.log"), 7, "nodir/run.log");
    MessageCase m = c("`logfile`", p, "020009",
                      "Cannot create logfile nodir/run.log\nnodir/run.log: No such file or "
                      "directory; the run goes on without a log");
    m.code = 0;
    all.push_back(m);
  }
  {
    std::string p = out;
    p.replace(p.find("run.log"), 7, "run.par");
    all.push_back(c("`logfile`", p, "020017",
                    "The log file run.par is the parameter file, run.par:\nit is not written "
                    "over, and the run ends before anything is read or written"));
  }
  {
    // Names the configuration file as the NDF output. The run must refuse before it writes
    // anything, so the message speaks of both files by the same name.
    std::string p = out;
    p.replace(p.find("out.ndf"), 7, "run.cfg");
    all.push_back(c("NDF file", p, "020017",
                    "The NDF file run.cfg is the configuration file, run.cfg:\nit is not written "
                    "over, and the run ends before anything is read or written"));
  }
  for (const char *key : {"symboltarns", "SymbolTrans"}) {
    // The first letter picks the expected text: symboltarns begins with a small s and is no key at
    // all, while SymbolTrans is a known key in a spelling that is not read.
    MessageCase m = c("a key", out, "030013",
                      std::string("Key ") + key + " in file run.cfg, line 3 is not read: " +
                          (key[0] == 's' ? "no such key; the setting it was meant for keeps its "
                                           "default"
                                         : "it is read only as symboltrans or SYMBOLTRANS; the "
                                           "setting keeps its default"));
    m.cfg = std::string("/* both directions */\nZV_NDF:\n  ") + key + " = \"YES\";\n";
    m.level = "WARNING";
    m.code = 0;
    all.push_back(m);
  }
  auto skipped = [&](const std::string &row, const std::string &why) {
    return c("`trans_list`", DocParam("output", row), "030003",
             "Translation list entry skipped (file run.par, line 5):\n" + why);
  };
  // Written out by hand because Row supplies five values, and this case needs four.
  all.push_back(skipped("\"A\" \"PROJ\" \"DEMO\" \"SAMPLE\"",
                        "five values expected (drive, group, user, model, NDF file), 4 given"));
  all.push_back(skipped(Row("AB", "PROJ", "DEMO", "SAMPLE"), "drive \"AB\" is longer than 1 character"));
  all.push_back(skipped(Row("A", "PROJECT", "DEMO", "SAMPLE"),
                        "group \"PROJECT\" is longer than 4 characters"));
  all.push_back(skipped(Row("A", "PROJ", "DEMOUSER", "SAMPLE"),
                        "user \"DEMOUSER\" is longer than 6 characters"));
  // 21 characters, one more than the 20 the message allows, so the case sits right at the limit.
  all.push_back(skipped(Row("A", "PROJ", "DEMO", std::string(21, 'M')),
                        "model name \"" + std::string(21, 'M') + "\" is longer than 20 characters"));
  all.push_back(missing("`trans_list`", "dir = \"output\";\nconfig_file_name = \"run.cfg\";\n",
                        "trans_list (NDF file name)"));
  // The same parameter file as the drive "AB" case above: its only entry is skipped, which leaves
  // an empty list, so that one run is expected to print both messages.
  all.push_back(missing("`trans_list`", DocParam("output", Row("AB", "PROJ", "DEMO", "SAMPLE")),
                        "trans_list (NDF file name)"));
  MessageCase nosuch = c("`trans_list`", DocParam("output", Row("A", "PROJ", "DEMO", "NOSUCH")),
                         "020050", "Unable to open model: NOSUCH !\nin Group PROJ, User DEMO");
  all.push_back(nosuch);
  // The case is added a second time with an empty row, which makes the test look for the whole
  // message anywhere in the document instead of in a table row.
  nosuch.row = "";            // the example of "What a run prints"
  all.push_back(nosuch);
  all.push_back(c("`trans_list`", DocParam("output", Row("B", "PROJ", "DEMO", "SAMPLE")), "020055",
                  "ERROR: Cannot access drive B !\nModel SAMPLE skipped !"));
  {
    MessageCase m = c("`trans_list`", DocParam("input", Row("A", "PROJ", "NOUSER", "SAMPLE", "in.ndf")),
                      "020054", "Model creation error !\nModel SAMPLE skipped !");
    // The NDF file is supplied so that the run gets as far as the user that does not exist;
    // without it the missing file would be the failure.
    m.files = {{"in.ndf", DocNdf("SAMPLE")}};
    all.push_back(m);
  }
  {
    MessageCase m = c("`overwrite`", DocParam("output", sample, "NO"), "020011",
                      "Cannot create Neutral data file !\nThe file out.ndf already exists\n"
                      "No overwrite option specified.");
    m.files = {{"out.ndf", "an earlier run's file\n"}};
    all.push_back(m);
  }
  {
    MessageCase m = c("`overwrite`", out, "020004",
                      "Cannot create Neutral data file !\nThe file out.ndf cannot be created.");
    // A folder of that name stands in the way, so the file cannot be created even though
    // overwriting is allowed.
    m.files = {{"out.ndf/", ""}};
    all.push_back(m);
  }
  {
    MessageCase m = c("`overwrite`", DocParam("input", Row("A", "PROJ", "DEMO", "SAMPLE", "in.ndf"), "NO"),
                      "020051", "Model exists, No overwrite option specified\nModel will NOT be replaced !");
    // SAMPLE is already in the copied store, which is what makes overwrite NO apply on input.
    m.files = {{"in.ndf", DocNdf("SAMPLE")}};
    all.push_back(m);
  }
  all.push_back(c("NDF file", DocParam("input", Row("A", "PROJ", "DEMO", "SAMPLE", "none.ndf")), "020003",
                  "Neutral data file not found !\nThe file none.ndf cannot be opened."));
  {
    MessageCase m = c("NDF file", DocParam("input", Row("A", "PROJ", "DEMO", "SAMPLE", "in.ndf")), "050001",
                      "Incorrect NDF file version: 2.0\nCurrent version is: 3.0");
    m.files = {{"in.ndf", DocNdf("SAMPLE", "2.0")}};
    all.push_back(m);
  }
  {
    // A symbol drive the sample store has not.
    MessageCase m = c("`symboldrive`", DocParam("input", Row("A", "PROJ", "DEMO", "SAMPLE", "in.ndf")),
                      "020056", "Cannot access symbol drive Q !\nDefault drive used !");
    m.cfg = "NDF_ZV:\n  symboldrive = \"Q\";\n";
    m.level = "WARNING";
    m.files = {{"in.ndf", DocNdf("SAMPLE")}};
    m.code = 0;
    all.push_back(m);
  }
  auto mapping = [&](const std::string &row, const std::string &id, const std::string &text) {
    MessageCase m = c("`ndf_mapping`", out, id, "Configuration file error:\n" + text +
                                                    "\nFile run.cfg, line 2");
    m.cfg = "ZV_NDF:\n  ndf_mapping = " + row + ";\n";
    m.code = 0;
    return m;
  };
  all.push_back(mapping("\"col\" \"200\" \"1\" \"1\"", "030001", "Catia color value: 200 is out of range"));
  all.push_back(mapping("\"lnt\" \"1\" \"1\" \"9\"", "030001", "Zelvar linetype value: 9 is out of range"));
  all.push_back(mapping("\"col\" \"x\" \"1\" \"1\"", "030005",
                        "Catia color value: \"x\" is not a whole number"));
  return all;
}

class NdfDocsMessage : public Scratch, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(NdfDocsMessage, IsWhatTheProgramPrints) {
  // The order matters: the files are written first, then the lock is taken, then the program runs,
  // and only after it has ended is the lock released and the output judged.
  const MessageCase &c = GetParam();
  if (!c.param.empty()) WriteFile(Path("run.par"), c.param);
  WriteFile(Path("run.cfg"), c.cfg);
  for (const auto &[name, text] : c.files) {
    if (name.back() == '/')
      fs::create_directory(Path(name));
    else
      WriteFile(Path(name), text);
  }
  int held = -1;
  if (!c.hold.empty()) {
    // O_CLOEXEC keeps the started program from inheriting the descriptor that carries the lock.
    // O_CREAT allows for files that do not exist yet, such as merla.err before a run.
    held = open(Path(c.hold).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    // LOCK_NB makes the test fail at once if the file is already locked, where a plain flock would
    // wait without end.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  }
  DocOutcome r = RunIn(dir, c.args, "store", c.journal, c.argv0);
  if (held >= 0) close(held);

  // The program: the message with its header, and the exit code.
  std::string printed = c.level + " (" + c.id + "):\n" + c.text;
  EXPECT_TRUE(Has(Words(r.out), Words(printed)))
      << "zvndf did not print:\n" << printed << "\nstdout:\n" << r.out << "\nstderr:\n" << r.err;
  // A run that finds the list or "merla.err" held leaves "merla.err" to the
  // run that holds it.
  EXPECT_EQ(Has(Words(ReadFile(Path("merla.err"))), Words(printed)),
            c.hold != "journal/zvdwgs" && c.hold != "merla.err");
  EXPECT_EQ(r.code, c.code);

  // The document: the row of the case, or the block quoted in the text.
  std::string doc = Doc();
  if (c.row.empty()) {
    EXPECT_TRUE(Has(Words(doc), Words(printed))) << kDoc << " does not quote:\n" << printed;
    return;
  }
  // A run that goes on says so in its row; the others end with 1.
  std::string start = "| " + c.row + " |";
  // Several rows may share a first cell, as the `trans_list` cases do, so every line is tried.
  // Level, id and text must all stand in one line, since a markdown table row cannot wrap.
  bool found = false;
  std::istringstream lines(doc);
  for (std::string line; std::getline(lines, line);)
    found |= line.rfind(start, 0) == 0 && Has(line, c.level + " `" + c.id + "`:") &&
             Has(Words(line), Words(c.text)) &&
             (c.code != 0 || Has(line, "exit code 0") || Has(line, "goes on"));
  EXPECT_TRUE(found) << kDoc << " has no row " << start << " quoting " << c.level << " " << c.id
                     << ": " << Words(c.text) << (c.code == 0 ? " (the run goes on)" : "");
}

INSTANTIATE_TEST_SUITE_P(Documented, NdfDocsMessage, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<MessageCase> &info) {
                           // The index keeps the names apart where an id occurs in several cases,
                           // as GoogleTest requires; the first case becomes "0_030040".
                           return std::to_string(info.index) + "_" + info.param.id;
                         });

// The messages a table row quotes: "LEVEL `ID`:" pairs.
std::vector<std::pair<std::string, std::string>> QuotedMessages(const std::string &line) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const char *level : {"ERROR", "WARNING"}) {
    std::string mark = std::string(level) + " `";
    for (size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + 1)) {
      size_t from = at + mark.size(), to = line.find("`:", from);
      // The next backtick has to be the one followed by a colon; otherwise the search would run on
      // past the id to a later "`:" and return a stretch of the row's text.
      if (to != std::string::npos && line.find('`', from) == to)
        found.emplace_back(level, line.substr(from, to - from));
    }
  }
  return found;
}

TEST(NdfDocsMessages, EveryQuotedMessageIsTried) {
  std::vector<MessageCase> cases = Cases();
  std::istringstream lines(Doc());
  int quoted = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| ", 0) != 0) continue;
    for (const auto &[level, id] : QuotedMessages(line)) {
      quoted++;
      bool tried = false;
      // The first cell and the text have to match as well as the id, because one id, such as
      // 020010, is quoted with different reasons. Cases without a row are left out, as they belong
      // to no table line.
      for (const MessageCase &c : cases)
        tried |= !c.row.empty() && c.level == level && c.id == id &&
                 line.rfind("| " + c.row + " |", 0) == 0 && Has(Words(line), Words(c.text));
      EXPECT_TRUE(tried) << "no case tries " << level << " " << id << " in\n" << line;
    }
  }
  // Keeps the test from passing on nothing if the table's form changes and no quoted message is
  // recognised any more.
  EXPECT_GT(quoted, 25);
}

/* ---- The catalogue table is the program's catalogue ------------------------------ */

// A catalogue row: its level ("ERROR", "WARNING" or "-") and its lines
// joined, each placeholder "<>".
struct CatalogueRow {
  std::string level, text;
};

// Each stretch from `open` to the next `close` (none of `stops` between)
// becomes "<>".
std::string Placeholders(const std::string &text, char open, char close, const char *stops) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    // Looks for the closing character or a stop, whichever comes first; only the closing one makes
    // a placeholder. With "%" on both sides and a blank as stop, "50% of %x%" becomes "50% of <>".
    size_t end = text[i] == open ? text.find_first_of(std::string(1, close) + stops, i + 1)
                                 : std::string::npos;
    if (end != std::string::npos && text[end] == close) {
      out += "<>";
      // Goes to the closing character, and the loop's own step then passes it, so it cannot open
      // another placeholder.
      i = end;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::map<std::string, CatalogueRow> Catalogue() {
  std::map<std::string, CatalogueRow> rows;
  // Holds the id of the last message line, to which continuation lines are added; a line that
  // begins with "&" therefore belongs to the message just before it.
  std::string id;
  for (int i = 0; i < ndf_CatalogueSize(); i++) {
    std::string line = ndf_CatalogueLine(i);
    std::string text = Placeholders(line.size() > 9 ? line.substr(9) : "", '%', '%', " ");
    if (line[0] == '&') {
      rows[id].text += " " + text;
      continue;
    }
    // Fixed columns: the id is characters 0 to 5, the level digit character 7, and the text begins
    // at character 9.
    id = line.substr(0, 6);
    // Only 3 and 1 have a level word; any other digit is shown as "-", and the document's table
    // must use the same sign.
    rows[id].level = line[7] == '3' ? "ERROR" : line[7] == '1' ? "WARNING" : "-";
    rows[id].text = text;
  }
  return rows;
}

TEST(NdfDocsCatalogue, EveryRowIsTheCatalogues) {
  std::map<std::string, CatalogueRow> catalogue = Catalogue();
  ASSERT_GT(catalogue.size(), 100u);
  std::string doc = Doc();
  std::istringstream lines(doc);
  int rows = 0;
  for (std::string line; std::getline(lines, line);) {
    // "| `NNNNNN` | LEVEL | TEXT | WHEN |"
    if (line.rfind("| `", 0) != 0 || line.size() < 12 || line.compare(9, 4, "` | ") != 0 ||
        line.find_first_not_of("0123456789", 3) != 9)
      continue;
    std::vector<std::string> cells;
    // Cells end at " | ", and the bar that closes the row has no blank after it, so the last cell
    // is not collected. A proper row gives three: id, level and text.
    for (size_t at = 2, bar; (bar = line.find(" | ", at)) != std::string::npos; at = bar + 3)
      cells.push_back(line.substr(at, bar - at));
    ASSERT_EQ(cells.size(), 3u) << line;
    rows++;
    std::string id = line.substr(3, 6), cell = cells[2];
    auto it = catalogue.find(id);
    // An unknown id ends the test here, because the lines below read through the iterator.
    ASSERT_NE(it, catalogue.end()) << "the catalogue has no row " << id;
    EXPECT_EQ(cells[1], it->second.level) << id;
    // The text is compared only when the whole cell is a quotation in backticks; a cell in plain
    // words has just its id and level checked.
    if (cell.size() > 1 && cell.front() == '`' && cell.back() == '`') {
      std::string text = Placeholders(cell.substr(1, cell.size() - 2), '<', '>', "");
      EXPECT_EQ(Words(text), Words(it->second.text)) << id;
    }
  }
  EXPECT_GT(rows, 90);
  // Every row of the catalogue is named, in the table or among those
  // this build does not print.
  for (const auto &[id, r] : catalogue)
    EXPECT_TRUE(Has(doc, "`" + id + "`")) << kDoc << " does not name " << id;
}

// The store's reason, through the catalogue before the message of the
// failure, on the console and in the log, as the document describes it.
TEST_F(NdfDocsRun, TheStoreSaysWhichFolderAndWhy) {
  WriteFile(Path("run.par"), DocParam("output", Row("B", "PROJ", "DEMO", "SAMPLE")));
  WriteFile(Path("run.cfg"), kCfg);
  // The store is given as a full path here because the expected reason names the drive folder with
  // its path.
  DocOutcome r = RunIn(dir, {"run.par"}, Path("store"), "journal");
  EXPECT_EQ(r.code, 1);
  const std::string said = "Model store: " + Path("store") +
                           "/B: cannot use the drive folder: No such file or directory";
  const std::string out = Words(r.out), log = Words(ReadFile(Path("run.log")));
  EXPECT_TRUE(Has(out, "ERROR (020014): " + said)) << r.out;
  // The reason has to come before the failure it explains. If 020014 were absent, find would
  // return npos and the comparison would fail as well.
  EXPECT_LT(out.find("020014"), out.find("ERROR (020050)")) << r.out;
  EXPECT_TRUE(Has(log, said)) << log;
  // The store's reason must arrive through the message catalogue only, not a second time as a raw
  // line on standard error.
  EXPECT_FALSE(Has(r.err, "zvacc1:")) << r.err;
  EXPECT_TRUE(Has(Words(Doc()), "`Model store: /home/me/store/B: cannot use the drive folder: No such "
                                 "file or directory`"));
}

// A symbol drive the store has not: warnings throughout, the store's reason
// included, and the run goes on with the default drive.
TEST_F(NdfDocsRun, AMissingSymbolDriveIsAWarningAndTheRunGoesOn) {
  WriteFile(Path("run.par"), DocParam("input", Row("A", "PROJ", "DEMO", "SAMPLE", "in.ndf")));
  // Only the symbol drive is one the store does not have; the model's own drive A exists, so the
  // run can go on and file the model.
  WriteFile(Path("run.cfg"), "NDF_ZV:\n  symboldrive = \"Q\";\n");
  WriteFile(Path("in.ndf"), DocNdf("SAMPLE"));
  DocOutcome r = RunIn(dir, {"run.par"}, Path("store"), "journal");
  EXPECT_EQ(r.code, 0) << r.out;
  const std::string out = Words(r.out);
  EXPECT_TRUE(Has(out, "WARNING (020015): Model store: " + Path("store") +
                           "/Q: cannot use the drive folder: No such file or directory")) << r.out;
  EXPECT_LT(out.find("020015"), out.find("WARNING (020056)")) << r.out;
  // Checked on the whole output, so a reason printed at error level would fail the test even
  // though the exit code is 0.
  EXPECT_FALSE(Has(r.out, "ERROR")) << r.out;
  EXPECT_TRUE(Has(out, "Filing model SAMPLE")) << r.out;
}

}  // namespace
