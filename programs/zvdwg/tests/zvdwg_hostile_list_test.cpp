// Hostile drawing lists and configuration files, end to end through
// zvdwg: each is refused with a message that names the file and the line
// or the section where the fault is (or, for lines of another editor's
// making -- a byte-order mark, a UTF-8 or Latin-1 letter in a comment, CR
// or mixed line ends -- read as any other file, what follows a comment
// included), and no drawing file is written for a refused one.  A path
// longer than a line is printed whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kConfig = "output:\n  points = \"YES\";\n";
const std::string kList =
    "config_file:\n  config_file_name = \"cfg.txt\";\n"
    "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n"
    "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"out.dxf\"};\n";

// The text with every LF made the given line end.
std::string Ends(const std::string &text, const std::string &eol) {
  std::string out;
  for (char c : text) out += c == '\n' ? eol : std::string(1, c);
  return out;
}

// The list for an input run.
std::string Input(std::string list) {
  list.replace(list.find("OUTPUT"), 6, "INPUT");
  return list;
}

struct HostileCase {
  const char *what;
  std::string list;            // the drawing list's bytes ("<dir>": a folder)
  std::string cfg;             // the configuration file's bytes
  bool translated;             // the run writes out.dxf
  std::vector<std::string> said;   // what standard error holds, line breaks made blanks
  std::vector<std::string> printed = {};   // what standard output holds, likewise
};

// A folder name longer than a printed line, of no blank.
const std::string kLongFolder = "no_such_folder_" + std::string(90, 'f') + "/of_drawing_lists";

void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.what; }

std::vector<HostileCase> Cases() {
  const std::string bom = "\xEF\xBB\xBF";
  std::string binary("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3E\0", 20);
  return {
      // Another editor's first lines: read as any other file.
      {"byte-order mark before a comment", bom + "# drawing list\n" + kList, kConfig, true, {}},
      {"UTF-8 letters in the first comment", "# Z\xC3\xBCrich \xE2\x80\x94 plan\n" + kList, kConfig,
       true, {}},
      {"Latin-1 letters in the configuration's first comment", kList,
       "# Z\xFCrich, \xE9tage \xFF\n" + kConfig, true, {}},
      {"CR line ends", Ends("# list\n" + kList, "\r"), Ends(kConfig, "\r"), true, {}},
      {"CR LF line ends", Ends("# list\n" + kList, "\r\n"), Ends(kConfig, "\r\n"), true, {}},
      // Files edited on two systems: every line end counts where it stands,
      // so no statement after a comment is lost.
      {"CR LF first, then LF, in both files",
       "# list\r\n# the folder\n" + kList, "# options\r\noutput:\n  # the points\n  points = \"MAYBE\";\n",
       false, {"*** Fatal (TXLC-MSGID161) *** Points parameter is invalid."}},
      {"LF first, then CR LF, after a byte-order mark",
       bom + "# list\n" + Ends(kList, "\r\n"), bom + "# x\noutput:\r\n# y\r\n  points = \"MAYBE\";\r\n",
       false, {"Points parameter is invalid."}},
      {"CR alone between LF lines", "# list\r" + kList, "output:\n  # the points\r  points = \"MAYBE\";\n",
       false, {"Points parameter is invalid."}},
      // Comments and numbers as a user writes them.
      {"a # inside a block comment", kList, "output:\n  /* item #3 */ points = \"YES\";\n", true, {}},
      {"a block opener inside a line comment", kList, "output:\n  # see /* below\n  points = \"YES\";\n",
       true, {}},
      {"a nested block comment", kList, "output:\n  /* a /* b */ points = \"YES\";\n", true,
       {"*** Warning (CFG-NESTED_COMMENT) *** Illegal nested comment"}},
      {"a whole number for linapp", kList, "output:\n  linapp = 1;\n", true,
       {"*** Warning (CFG-I_TO_D) *** Line #2: Invalid Double/Integer combination: 'linapp'"}},
      {"an exponent without a point", kList, "output:\n  linapp = 1e-3;\n", true, {},
       {"Linear Approx: 0.001000"}},
      {"a NUL byte in a comment", kList, std::string("output:\n  # a\0b\n", 16), false,
       {"Error reading the file 'cfg.txt'.", "Error reading cfg.txt file."}},
      // Option messages that name the limit, the values and the file.
      {"a log name of 255 characters",
       "config_file:\n  config_file_name = \"cfg.txt\";\ndirection_trans:\n  dir = \"OUTPUT\";\n"
       "  logfile = \"" + std::string(255, 'L') + "\";\n"
       "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"out.dxf\"};\n",
       kConfig, true, {}},
      {"a log name of 256 characters",
       "config_file:\n  config_file_name = \"cfg.txt\";\ndirection_trans:\n  dir = \"OUTPUT\";\n"
       "  logfile = \"" + std::string(256, 'L') + "\";\n"
       "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"out.dxf\"};\n",
       kConfig, false, {"Logfile name length can not be greater than 255"}},
      {"an unknown layer method", kList, "output:\n  layer = \"BYPEN\";\n", false,
       {"Layer parameter must be specified as BYVIEW, BYLINETYPE, BYCOLOR or BYOVERLAY"}},
      {"a negative textscale", Input(kList), "input:\n  textscale = -2.0;\n", false,
       {"*** Fatal (TXLC-BAD_TEXTSCALE) *** Textscale parameter is invalid."}},
      {"no translation in the list",
       "config_file:\n  config_file_name = \"cfg.txt\";\ndirection_trans:\n  dir = \"OUTPUT\";\n"
       "translations:\n",
       kConfig, false,
       {"*** Fatal (TXLC-MSGID169) *** No drawing to process: the drawing list list.lst holds no "
        "translation."}},
      // A path longer than a line is never broken.
      {"a configuration file in a folder of a long name",
       "config_file:\n  config_file_name = \"" + kLongFolder + "/cfg.txt\";\n"
       "direction_trans:\n  dir = \"OUTPUT\";\n"
       "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"out.dxf\"};\n",
       kConfig, false,
       {"Error opening the file '" + kLongFolder + "/cfg.txt'.", "Error reading " + kLongFolder + "/cfg.txt file."}},
      // Sections and values.
      {"no translations section",
       "config_file:\n  config_file_name = \"cfg.txt\";\n"
       "direction_trans:\n  dir = \"OUTPUT\";\n",
       kConfig, false,
       {"Configuration entity translations (1:0) not found.",
        "*** Fatal (DL5-NO_SECTION) *** The drawing list list.lst has no section 'translations'."}},
      {"no output section in the configuration", kList, "input:\n", false,
       {"*** Fatal (DL5-NO_SECTION) *** The configuration file cfg.txt has no section 'output'."}},
      {"a negative linapp", kList, "output:\n  linapp = -0.5;\n", false,
       {"*** Fatal (TXLC-MSGID157) *** Linapp parameter is invalid."}},
      {"a section twice", kList + "direction_trans:\n", kConfig, false,
       {"Line #8: Non-Unique section name: 'direction_trans'", "Error reading list.lst file."}},
      {"a key given twice in a section",
       "config_file:\n  config_file_name = \"cfg.txt\";\n"
       "direction_trans:\n  dir = \"OUTPUT\";\n  dir = \"INPUT\";\n"
       "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"out.dxf\"};\n",
       kConfig, false,
       {"Line #5: Parameter redeclared within context of file: 'dir'",
        "Error reading list.lst file."}},
      {"an unterminated string", kList, "output:\n  points = \"YES;\n  fill = \"NO\";\n", false,
       {"Syntax Error: Line #2 <first> `  points = \"YES;`", "New-line in character string.",
        "Error reading cfg.txt file."}},
      {"a missing semicolon",
       "config_file:\n  config_file_name = \"cfg.txt\"\n"
       "direction_trans:\n  dir = \"OUTPUT\";\n"
       "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"out.dxf\"};\n",
       kConfig, false,
       {"Syntax Error: Line #3 <first> `direction_trans:`", "Error reading list.lst file."}},
      {"a number for a text", kList, "output:\n  points = 1;\n", false,
       {"Line #2: Invalid Pointer/Integer combination: 'points'", "Error reading cfg.txt file."}},
      {"an unknown key", kList, "output:\n  pionts = \"YES\";\n", false,
       {"Line #2: Undefined symbol: 'pionts'", "Error reading cfg.txt file."}},
      {"a comment left open", kList, "output:\n  /* points = \"YES\";\n", false,
       {"Line #3: Unexpected EOF", "Error reading cfg.txt file."}},
      // A # comment ends at the end of the file as a statement does.
      {"a # comment on the list's last line without a line end", kList + "# the end", kConfig,
       true, {}},
      {"a # comment on the configuration's last line without a line end", kList,
       kConfig + "  # the end", true, {}},
      // Too small to hold is out of range, never the default 0 stands for.
      {"a tolerance too small to hold", kList, "output:\n  linapp = 1e-400;\n", false,
       {"Syntax Error: Line #2 <first>", "linapp = 1e-400;`", "Value out of range.",
        "Error reading cfg.txt file."}},
      {"an empty drawing list", "", kConfig, false,
       {"No section headers were found.", "Error reading list.lst file."}},
      {"an empty configuration file", kList, "", false,
       {"No section headers were found.", "Error reading cfg.txt file."}},
      {"a folder as the drawing list", "<dir>", kConfig, false,
       {"The file 'list.lst' is not a regular file", "Error reading list.lst file."}},
      {"a binary file as the drawing list", binary, kConfig, false,
       {"Syntax Error: Line #1 <first>", "Identifier expected.", "Error reading list.lst file."}},
  };
}

class ZvdwgHostileList : public ::testing::TestWithParam<HostileCase> {};

TEST_P(ZvdwgHostileList, IsReadOrRefusedNamingFileAndPlace) {
  const HostileCase &c = GetParam();
  const std::string dir = zvdwg_ScratchDir("hostile_list");
  if (c.list == "<dir>")
    fs::create_directory(dir + "/list.lst");
  else
    zvdwg_WriteFile(dir + "/list.lst", c.list);
  zvdwg_WriteFile(dir + "/cfg.txt", c.cfg);
  ZvdwgRun run;
  run.dir = dir;
  run.args = {"list.lst"};
  ZvdwgOutcome o = zvdwg_Run(run);
  const std::string err = zvdwg_Flat(o.err);
  EXPECT_FALSE(o.timed_out);
  EXPECT_GE(o.code, 0) << "a signal ended the run\n" << o.err;
  const bool written = fs::exists(dir + "/zelvar/dxf/out.dxf");
  if (c.translated) {
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_TRUE(written) << o.out << o.err;
    EXPECT_EQ(err.find("*** Error"), std::string::npos) << o.err;
    EXPECT_EQ(err.find("*** Fatal"), std::string::npos) << o.err;
  } else {
    EXPECT_NE(o.code, 0) << o.out << o.err;
    EXPECT_FALSE(written);
  }
  for (const std::string &s : c.said)
    EXPECT_NE(err.find(zvdwg_Flat(s)), std::string::npos) << s << "\nstderr:\n" << o.err;
  for (const std::string &s : c.printed)
    EXPECT_NE(zvdwg_Flat(o.out).find(zvdwg_Flat(s)), std::string::npos) << s << "\nstdout:\n" << o.out;
  // A file read as it stands leaves the reader nothing to say.
  if (c.translated && c.said.empty()) {
    EXPECT_EQ(err.find("(CFG-"), std::string::npos) << o.err;
  }
  // No text is printed with its placeholders unfilled.
  for (const char *raw : {"%s", "%ld", "%d"})
    EXPECT_EQ(o.err.find(raw), std::string::npos) << o.err;
  zvdwg_RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, ZvdwgHostileList, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase> &info) {
                           std::string name;
                           for (const char *p = info.param.what; *p; p++)
                             name += isalnum((unsigned char)*p) ? *p : '_';
                           return name;
                         });

}  // namespace
