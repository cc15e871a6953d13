// The scanner and the parser, from small files: the parse they build and
// the messages they print, with the line and the caret column of each echo.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "cfg_test_util.h"
#include "toolkit/msg/msg.h"
#include "toolkit/tk/tk.h"

namespace {

using cfgtest::DumpParse;
using cfgtest::Summarise;
using cfgtest::TempFile;

// Each test gets a fresh message facility and no parse left over from the one before. Inside this
// unnamed namespace the fixture's name hides the parser's global CfgParse, the type cfg__P points
// to, so an unqualified CfgParse here means the fixture.
struct CfgParse : ::testing::Test {
  void SetUp() override {
    // cfg_Init registers the cfg message set, so the message facility is started first.
    msg_Init();
    cfg_Init();
  }
  void TearDown() override {
    // The parse hangs on the global cfg__P and outlives Run, which lets the tests dump it; without
    // a parse this deletes a null pointer and does nothing.
    cfg__ReleaseParse();
    msg_Shutdown();
  }
  // Parses text as a file; returns the status and fills parse and msgs.
  MSG_ID Run(const std::string &text, std::string *parse, std::string *msgs,
             const char *second = nullptr, std::string *raw = nullptr) {
    // cfg__S.file keeps a pointer into f.path during the parse, so the temporary file object has
    // to live longer than the cfg__ParseTexts call.
    TempFile f(text);
    // Left unset on purpose of the call below: cfg__LoadFile sets the pointer to null and the
    // length to 0 before anything else, so free(buf) also holds after a failed load.
    char *buf;
    size_t len;
    // The capture starts before the load, so messages of a failed open or read are summarised
    // together with those of the parser.
    testing::internal::CaptureStderr();
    MSG_ID st = cfg__LoadFile(f.path.c_str(), &buf, &len);
    if (!st)
      st = cfg__ParseTexts(buf, len, f.path.c_str(), second);
    // Tokens are scanned in place, so the buffer may go only after the parse has ended. Keys and
    // string values are std::string copies, which is why DumpParse can still run afterwards.
    free(buf);
    std::string err = testing::internal::GetCapturedStderr();
    if (raw)
      *raw = err;
    *msgs = Summarise(err);
    *parse = DumpParse();
    return st;
  }
};

TEST_F(CfgParse, EchoShowsTheLineAndACaretUnderTheToken) {
  std::string parse, msgs, raw;
  Run("a:\n  key = 1 2;\n", &parse, &msgs, nullptr, &raw);
  EXPECT_EQ(raw,
            "*** Error (CFG-_ERROR_RECORD) ***\n"
            "Syntax Error: Line #2 <first>\n"
            "`  key = 1 2;`\n"
            "            ^\n"
            "*** Error (CFG-COP_EXP) ***\n"
            "Comma (,) operator expected.\n"
            "\n");
}

}  // namespace

namespace {

struct ParseCase {
  const char *what;
  // A std::string, not a char pointer, so that a case can hold a NUL byte. Such a case must give
  // its length: "s:\na = 1;" is 9 bytes, the NUL, a line end and "b = 2;\n" make 18.
  std::string input;
  // A syntax error the parser recovers from leaves this 0 and shows in msgs only; CFG_PARSE_ERROR
  // means that the parse stopped early.
  MSG_ID status;        // of the load and parse
  // Values stored before an error stay: "a = 1 2;" leaves a=I1, while "a = b;" fails before the
  // first store and leaves no parameter at all.
  std::string parse;    // DumpParse() afterwards
  const char *msgs;     // Summarise() of what was printed
};

// The longest string accepted; the table adds one character to it to reach the range error. Both
// constants are built at run time, in order of definition, so they must stand above kCases, which
// copies them.
const std::string L259(259, 'x');
// The longest identifier accepted; with one more "k" it is refused.
const std::string I79(79, 'k');

// In the dumps I, D and S mark integers, doubles and strings, E an empty item, and the braces are
// list entries of their own. For "{1,}" the comma sets expecting again, so the closing brace first
// stores E: {,I1,E,}. For 2147483648 the scanner holds 214748364 when the digit 8 comes;
// (2147483647 - 8) / 10 is 214748363, so the number is refused, and with a minus too, as the sign
// is applied last. 1.0e308 shows the rounding of 297 single multiplications by 10, so other
// arithmetic in cfg__DoubleValue changes the expected digits.
const ParseCase kCases[] = {
  // Integers.
  {"integers", "s:\na = 1, -2, +3, 2147483647, 007;\n", 0,
   "s:a=I1,I-2,I3,I2147483647,I7;", ""},
  {"integer past the bound", "s:\na = 2147483648;\nb = 1;\n", 0, "s:b=I1;", "@2:4 RANGE_ERROR"},
  {"negative past the bound", "s:\na = -2147483648;\nb = 1;\n", 0, "s:b=I1;", "@2:4 RANGE_ERROR"},
  {"long run of digits", "s:\na = 99999999999999999999999;\n", 0, "", "@2:4 RANGE_ERROR"},
  {"integer then identifier", "s:\na = 12abc;\n", 0, "s:a=I12;", "@2:6 PVAL_EXP"},
  {"sign without digit", "s:\na = +x;\n", 0, "", "@2:4 PVAL_EXP"},
  {"lone point", "s:\na = .;\n", 0, "", "@2:4 PVAL_EXP"},
  // Doubles.
  {"doubles", "s:\na = 1.5, -.5, 2., 1.e5, 2.5D-3, 1.25e+2, 0.125, 1.0e308;\n", 0,
   "s:a=D1.5,D-0.5,D2,D100000,D0.0025000000000000001,D125,D0.125,D9.9999999999999981e+307;", ""},
  {"small double", "s:\na = 1.0e-20, 0.000000000001;\n", 0,
   "s:a=D1.0000000000000007e-20,D1.0000000000000002e-12;", ""},
  {"exponents without a point", "s:\na = 1e5, 1e-3, -2E+2, 5d0;\nb = 2;\n", 0,
   "s:a=D100000,D0.001,D-200,D5;s:b=I2;", ""},
  {"exponent without digits before it", "s:\na = .e5;\n", 0, "", "@2:4 PVAL_EXP"},
  {"two points", "s:\na = 1.5.2;\n", 0, "", "@2:4 PVAL_EXP"},
  {"two exponents", "s:\na = 1.5e3e2;\n", 0, "", "@2:4 PVAL_EXP"},
  {"exponent letter then blank", "s:\na = 1.5e 3;\nb = 1;\n", 0, "s:b=I1;", "@2:4"},
  {"exponent sign then blank", "s:\na = 1.5e+ 3;\nb = 1;\n", 0, "s:b=I1;", "@2:4"},
  {"exponent letter then letter", "s:\na = 1.5ex;\n", 0, "", "@2:4 PVAL_EXP"},
  {"double past the range", "s:\na = 1.0e309;\nb = 9.9e308;\n", 0, "", "@2:4 RANGE_ERROR @3:4 RANGE_ERROR"},
  {"huge exponent", "s:\na = 1.0e99999999999999;\nb = 1.0e-99999999999;\n", 0, "",
   "@2:4 RANGE_ERROR @3:4 RANGE_ERROR"},
  // Too small is out of range as too large is: never read as 0; 0 itself,
  // with any exponent, is 0.
  {"double below the range", "s:\na = 1e-400;\nb = -1e-310;\nc = 0.0e-400;\nd = 0;\n", 0,
   "s:c=D0;s:d=I0;", "@2:4 RANGE_ERROR @3:4 RANGE_ERROR"},
  // Strings.
  {"strings with backslashes", "s:\na = \"x\\\"y\", \"\", \"c:\\dir\";\n", 0,
   "s:a=S\"x\\\"y\",S\"\",S\"c:\\dir\";", ""},
  {"line end in a string", "s:\na = \"abc\n;\nb = 1;\n", 0, "s:b=I1;", "@2:4 NEWLINE_STRING"},
  {"text ends in a string", "s:\na = \"abc", CFG_PARSE_ERROR, "", "UNEXPECTED_EOF PARSE_ERROR"},
  {"longest string", "s:\na = \"" + L259 + "\";\n", 0, "s:a=S\"" + L259 + "\";", ""},
  {"string too long", "s:\na = \"" + L259 + "y\";\nb = 1;\n", 0, "s:b=I1;", "@2:4 RANGE_ERROR"},
  {"longest identifier", "s:\n" + I79 + " = 1;\n", 0, "s:" + I79 + "=I1;", ""},
  {"identifier too long", "s:\n" + I79 + "k = 1;\nb = 1;\n", 0, "s:b=I1;", "@2:0 RANGE_ERROR"},
  // Comments.
  {"comments", "# top\ns: # after the header\n/* two\nlines */ a = 1; /* tail */\nb = 2;\n", 0,
   "s:a=I1;s:b=I2;", ""},
  {"comment marks inside comments are text", "# c /* x\ns:\n/* item #3\nline # */ a = 1 2;\n", 0,
   "s:a=I1;", "@4:16 COP_EXP"},
  {"block in block", "s:\n/* a /* b */ c = 1;\n", 0, "s:c=I1;", "@2:5 w:NESTED_COMMENT"},
  {"open block comment", "s:\n/* abc\n", CFG_PARSE_ERROR, "", "UNEXPECTED_EOF PARSE_ERROR"},
  {"comment on the last line", "s:\na = 1;\n# end", 0, "s:a=I1;", ""},
  {"comment after a statement on the last line", "s:\na = 1; # end", 0, "s:a=I1;", ""},
  // Statements, keys and sections.
  {"keys and sections ignore case", "S:\nKey = 1;\n", 0, "s:key=I1;", ""},
  {"redeclared parameter", "s:\na = 1;\nb = 0;\na = 2, 3;\n", 0, "s:a=I2,I3;s:b=I0;", "PARAM_REDEC"},
  {"repeated section", "S:\na = 1;\ns:\n", CFG_PARSE_ERROR, "s:a=I1;", "NOT_UNIQUE PARSE_ERROR"},
  {"statement before the first header", "a = 1;\ns:\nb = 2;\n", CFG_PARSE_ERROR, "-:a=I1;",
   "SECTION_MISSING PARSE_ERROR"},
  {"no header at all", "a = 1;\n", 0, "-:a=I1;", ""},
  {"header after an empty statement", ";\ns:\na = 1;\n", 0, "s:a=I1;", ""},
  {"identifier expected", "s:\n= 1;\nb = 1;\n", 0, "s:b=I1;", "@2:0 IDEN_EXP"},
  {"invalid character", "s:\n@a = 1;\nb = 1;\n", 0, "s:b=I1;", "@2:0 IDEN_EXP"},
  {"colon or equal expected", "s:\na 1;\nb = 1;\n", 0, "s:b=I1;", "@2:2 CEQ_EXP"},
  {"value expected", "s:\na = b;\n", 0, "", "@2:4 PVAL_EXP"},
  {"comma expected", "s:\na = 1 2;\nb = 1;\n", 0, "s:a=I1;s:b=I1;", "@2:6 COP_EXP"},
  {"end in a value list", "s:\na = 1", CFG_PARSE_ERROR, "s:a=I1;", "UNEXPECTED_EOF PARSE_ERROR"},
  {"end while recovering", "s:\na = 1 2", CFG_PARSE_ERROR, "s:a=I1;",
   "@2:6 COP_EXP UNEXPECTED_EOF PARSE_ERROR"},
  {"recovery stops at a colon", "s:\na = x t:\nb = 1;\n", 0, "s:b=I1;", "@2:4 PVAL_EXP"},
  // Empty items and brace groups.
  {"empty items", "s:\na = ;\nb = 1,;\nc = ,1;\nd = 1,,2;\n", 0,
   "s:a=E;s:b=I1,E;s:c=E,I1;s:d=I1,E,I2;", ""},
  {"brace groups with empty items", "s:\nl = {\"a\",\"b\"}, , {\"c\"};\n", 0,
   "s:l={,S\"a\",S\"b\",},E,{,S\"c\",};", ""},
  {"empty groups", "s:\nl = {}, {1,}, {,2};\n", 0, "s:l={,E,},{,I1,E,},{,E,I2,};", ""},
  {"list begun with a comma", "s:\nl = ,{1};\n", 0, "s:l=E,{,I1,};", ""},
  {"group after a value", "s:\nl = 1, {2};\n", 0, "s:l=I1;", "@2:7 OB_INVAL"},
  {"groups without a comma", "s:\nl = {1} {2};\n", 0, "s:l={,I1,};", "@2:8 COP_EXP"},
  {"nested group", "s:\nl = {1, {2}};\n", 0, "s:l={,I1;", "@2:8 CB_EXP"},
  {"group left open", "s:\nl = {1;\n", 0, "s:l={,I1;", "@2:6 CB_EXP"},
  {"close without open", "s:\nl = 1};\n", 0, "s:l=I1;", "@2:5 CB_INVAL"},
  {"value after the groups", "s:\nl = {1}, 2;\n", 0, "s:l={,I1,};", "@2:9 OB_EXP"},
  // Line ends and stray bytes.
  {"CR LF line ends", "s:\r\na = 1 2;\r\nb = \"x\";\r\n", 0, "s:a=I1;s:b=S\"x\";", "@2:6 COP_EXP"},
  {"LF comment in a CR LF file", "# version asked for\r\ns:\n# version\na = \"13\";\nb = 1 2;\r\n", 0,
   "s:a=S\"13\";s:b=I1;", "@5:6 COP_EXP"},
  {"CR alone in a CR LF file", "s:\r\n# note\ra = 1;\r\n/* x\r*/ b = 2;\r\n", 0, "s:a=I1;s:b=I2;", ""},
  {"lone CR in a string", "s:\r\na = \"x\ry\";\r\nb = 1;\r\n", 0, "s:b=I1;", "@2:4 NEWLINE_STRING"},
  {"CR LF line end in a string", "s:\r\na = \"x\r\n;\r\nb = 1;\r\n", 0, "s:b=I1;", "@2:4 NEWLINE_STRING"},
  {"NUL byte inside", std::string("s:\na = 1;\0\nb = 2;\n", 18), 0, "s:a=I1;s:b=I2;",
   "@2:6 READ_ERROR"},
  {"NUL byte in a string", std::string("s:\na = \"x\0y\";\n", 14), 0, "s:a=S\"xy\";",
   "@2:6 READ_ERROR"},
};

TEST_F(CfgParse, Table) {
  for (const ParseCase &c : kCases) {
    std::string parse, msgs;
    MSG_ID st = Run(c.input, &parse, &msgs);
    // EXPECT, not ASSERT, lets the remaining rows run after a mismatch; c.what tells which row
    // failed.
    EXPECT_EQ(st, c.status) << c.what;
    EXPECT_EQ(parse, c.parse) << c.what;
    EXPECT_EQ(msgs, c.msgs) << c.what;
    // Run skips the parse when the load fails, and DumpParse would then show the previous row's
    // parse.
    cfg__ReleaseParse();
  }
}

// Whatever the first line holds -- a byte-order mark, a letter of UTF-8 or
// Latin-1 in its comment -- and whichever line ends the file uses, one kind
// or several, the file reads the same: the values as written, byte for byte, and a mistake on
// line 4 named at line 4 with its own text.
TEST_F(CfgParse, FirstLineBytesAndLineEndsReadAlike) {
  // A hex escape takes in every hex digit that follows it, so the character after one must not be
  // 0-9 or a-f: "\xBCrich" works because "r" is none.
  const struct {
    const char *what, *first, *value;
  } firsts[] = {
      {"plain comment", "# drawing list", "plan"},
      {"byte-order mark before the comment", "\xEF\xBB\xBF# drawing list", "plan"},
      {"byte-order mark before a header", "\xEF\xBB\xBFs:", "plan"},
      {"UTF-8 comment", "# Z\xC3\xBCrich \xE2\x80\x94 \xC3\xA9tage", "Z\xC3\xBCrich"},
      {"Latin-1 comment", "# Z\xFCrich, \xE9tage \xFF", "Z\xFCrich \xFF"},
      {"Latin-1 comment ending in 0xFF", "# \xFF", "\xFF"},
  };
  // The line ends of lines 1, 2, 3, ... in turn: one kind throughout, or
  // kinds mixed as a file edited on two systems has them.
  const struct {
    const char *what;
    // The list repeats when the text has more lines than entries, which is why "CR LF first, then
    // LF" spells out all four.
    std::vector<std::string> ends;
  } ends[] = {
      {"LF", {"\n"}},
      {"CR LF", {"\r\n"}},
      {"CR", {"\r"}},
      {"CR LF first, then LF", {"\r\n", "\n", "\n", "\n"}},
      {"LF first, then CR LF", {"\n", "\r\n"}},
      {"CR, LF and CR LF mixed", {"\r", "\n", "\r\n"}},
  };
  for (const auto &e : ends) {
    for (const auto &f : firsts) {
      auto eol = [&](size_t line) { return e.ends[(line - 1) % e.ends.size()]; };
      std::string first = f.first, header = "s:";
      if (first.find("s:") != std::string::npos) header = "# header above";
      std::string text = first + eol(1) + header + eol(2) + "a = \"" + f.value + "\";" + eol(3) +
                         "b = 1 2;" + eol(4);
      std::string parse, msgs, raw;
      std::string what = std::string(f.what) + ", " + e.what;
      EXPECT_EQ(Run(text, &parse, &msgs, nullptr, &raw), 0) << what;
      EXPECT_EQ(parse, "s:a=S\"" + std::string(f.value) + "\";s:b=I1;") << what;
      // A line end missed or counted twice would move the 4; the 6 is the offset of the "2" in "b
      // = 1 2;".
      EXPECT_EQ(msgs, "@4:6 COP_EXP") << what << "\n" << raw;
      // The closing backtick right after the semicolon shows that no CR slipped into the echoed
      // line.
      EXPECT_NE(raw.find("`b = 1 2;`\n"), std::string::npos) << what << "\n" << raw;
      cfg__ReleaseParse();
    }
  }
}

// A file that holds nothing but a byte-order mark is an empty text.
TEST_F(CfgParse, ByteOrderMarkAloneIsAnEmptyText) {
  std::string parse, msgs;
  // With the mark skipped, start and end coincide. The end of the text between two statements is
  // the normal end of a parse, so the status is 0 and no unexpected-EOF message appears.
  EXPECT_EQ(Run("\xEF\xBB\xBF", &parse, &msgs), 0);
  EXPECT_EQ(parse, "");
  EXPECT_EQ(msgs, "");
}

TEST_F(CfgParse, SecondTextReopensSectionsAndRedefinesQuietly) {
  std::string parse, msgs;
  // Both texts go into one parse, the second as pass 2. There a known header makes its section
  // current again instead of failing, and "a = 5" clears the old value without the redeclaration
  // message; b is untouched.
  MSG_ID st = Run("s:\na = 1;\nb = 2;\n", &parse, &msgs, "s:\na = 5;\nt:\nc = 1 2;\n");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(parse, "s:a=I5;s:b=I2;t:c=I1;");
  EXPECT_EQ(msgs, "@4:6 COP_EXP");
}

TEST_F(CfgParse, SecondTextNamesItselfInTheEcho) {
  std::string parse, msgs, raw;
  Run("s:\na = 1;\n", &parse, &msgs, "s:\nb = x;\n", &raw);
  EXPECT_NE(raw.find("Syntax Error: Line #2 <second>\n`b = x;`\n      ^\n"), std::string::npos) << raw;
}

TEST_F(CfgParse, LongFileIsReadWhole) {
  std::string text = "s:\n";
  for (int i = 0; i < 5000; i++)
    text += "k" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  text += "last = 1 2;\n";
  std::string parse, msgs;
  EXPECT_EQ(Run(text, &parse, &msgs), 0);
  EXPECT_EQ(msgs, "@5002:9 COP_EXP");
  EXPECT_NE(parse.find("s:k4999=I4999;"), std::string::npos);
}

TEST_F(CfgParse, MissingFileAndEmptyName) {
  char *buf;
  size_t len;
  testing::internal::CaptureStderr();
  // Besides the open error this prints the full path and the system's reason, so the search below
  // looks for one part of the output.
  EXPECT_EQ(cfg__LoadFile("/nonexistent/cfg.txt", &buf, &len), CFG_OPEN_ERROR);
  EXPECT_EQ(cfg__LoadFile("", &buf, &len), CFG_INVALID_NAME);
  // The null test comes before the look at the first character, so null and the empty name end in
  // the same message.
  EXPECT_EQ(cfg__LoadFile(nullptr, &buf, &len), CFG_INVALID_NAME);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error opening the file '/nonexistent/cfg.txt'."), std::string::npos);
  EXPECT_NE(err.find("Invalid configuration file name specified."), std::string::npos);
}

// A FIFO or a device is never read (the open would wait for a writer, the
// read never end); a file past the size limit is refused unread.
TEST_F(CfgParse, OnlyBoundedRegularFilesAreRead) {
  char tmpl[] = "/tmp/cfg_fifo_XXXXXX";
  // The paths below are built from the directory name, which mkdtemp writes into tmpl; without a
  // directory the test has to stop here.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, fifo = dir + "/list.fifo", big = dir + "/big.lst";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  { std::ofstream(big.c_str()); }
  // Extending the file by truncate gives it a size of 67108865 bytes, one past the limit, without
  // writing that much data. The message quotes the limit, not this size.
  ASSERT_EQ(truncate(big.c_str(), TK_TEXT_FILE_LIMIT + 1), 0);
  char *buf = nullptr;
  size_t len = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(cfg__LoadFile(fifo.c_str(), &buf, &len), TKS_NOT_REGULAR);
  EXPECT_EQ(cfg__LoadFile(big.c_str(), &buf, &len), TKS_TOO_LARGE);
  EXPECT_EQ(buf, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("The file '" + fifo + "' is not a regular file"), std::string::npos) << err;
  EXPECT_NE(err.find("The file '" + big + "' is larger than 67108864 bytes"), std::string::npos) << err;
  // rmdir takes only an empty directory, so both files go first.
  unlink(fifo.c_str());
  unlink(big.c_str());
  rmdir(dir.c_str());
}

}  // namespace

namespace {

std::string Template(MSG_ID id) {
  // The template comes back as a heap block that the caller frees; it is copied into the string
  // before that, and a null result reads as "(none)".
  char *t = msg_GetTemplate(0, MSG_SET_OF(id), MSG_NUM_OF(id));
  std::string s = t ? t : "(none)";
  free(t);
  return s;
}

TEST_F(CfgParse, SetHoldsItsMessagesWithTheirTexts) {
  for (int n = 1; n <= CFG_MESSAGE_COUNT; n++)
    EXPECT_EQ(msg_CheckId(0, CFG_ID(n), nullptr, nullptr), 0) << n;
  // Number 66 has to stay undefined; a CFG_MESSAGE_COUNT of 66 or more would contradict the loop
  // above.
  EXPECT_NE(msg_CheckId(0, CFG_ID(66), nullptr, nullptr), 0);
  // Texts are compared whole, blanks and line ends included. Their conversions must fit the
  // arguments cfg_Error and cfg__Echo pass: the error record takes the line number, "first" or
  // "second", and the echoed line, in that order.
  const struct {
    MSG_ID id;
    const char *name, *text;
  } spot[] = {
      {CFG_BINARY_UNSUPPORTED, "CFG-BINARY_UNSUPPORTED", " Binary Configuration files are not supported.\n"},
      {CFG_ENT_WO_SECTION, "CFG-ENT_WO_SECTION",
       " No parameter data was found for the '%s' entity.\nNormally, parameter data is not "
       "required for\neach entity, but this is the ONLY configuration\nentity in the specified DDF.\n"},
      {CFG_SECTION_MISSING, "CFG-SECTION_MISSING",
       " The first section of this file does not have\na configuration header token.  This "
       "token is\nnecessary in configuration files with more than\none section.\n"},
      {CFG_ST_ARRAY, "CFG-ST_ARRAY",
       " Arrays not supported within structures.\nFound array '%s' within structure '%s' on "
       "line #%ld.\n"},
      {CFG_UNEXPECTED_EOF, "CFG-UNEXPECTED_EOF", " Line #%ld:  Unexpected EOF\n"},
      {CFG__ERROR_RECORD, "CFG-_ERROR_RECORD", " Syntax Error: Line #%ld <%s>\n`%s`"},
      {CFG__ERROR_PTR, "CFG-_ERROR_PTR", "   %s^"},
      {CFG__UNKNOWN_TYPE, "CFG-_UNKNOWN_TYPE", " Undefined data type specified for extraction.\n"},
      {CFG__WARNING_RECORD, "CFG-_WARNING_RECORD", " Line #%ld <%s>\n`%s`"},
  };
  for (const auto &s : spot) {
    EXPECT_STREQ(msg_GetName(s.id), s.name);
    EXPECT_EQ(Template(s.id), s.text) << s.name;
  }
}

TEST_F(CfgParse, OnlyTheMemoryErrorRaisesTheMemoryClass) {
  // Static, because a lambda without captures can reach only such a variable, and it keeps its
  // value between runs, hence the reset below.
  static int raised;
  raised = 0;
  msg_SetHandler(EXC_MEMORY, [](MSG_ID, MSG_ID msg) { raised = msg; });
  testing::internal::CaptureStderr();
  cfg_Error(0, CFG_PARSE_ERROR);
  // Checked between the two calls, since afterwards it could not be told which of them raised the
  // class.
  EXPECT_EQ(raised, 0);
  cfg_Error(0, CFG_MALLOC_ERROR);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(raised, CFG_MALLOC_ERROR);
}

}  // namespace
