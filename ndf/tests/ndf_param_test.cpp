// Parameter and configuration files: their syntax entry by entry, hostile
// files, the keys of each file, the translation list, the mapping rows
// into the conversion tables, the options summary and the NDF file.
#include "ndf_fixture.h"

#include <sys/stat.h>

#include <sys/file.h>

namespace {

struct Entry {
  int kind;
  std::vector<std::string> fields;   // key, then the values
  long line;
};

// Every entry of a text, and the reader's last result (1 end, 2 error).
int Parse(const std::string &path, const std::string &text, std::vector<Entry> *out) {
  WriteAll(path, text);
  ndf_ParamFile pf = {};
  pf.fp = fopen(path.c_str(), "r");
  pf.name = path;
  int kind, count, r;
  std::vector<std::string> f;
  while ((r = ndf_ReadParameterLine(&kind, &count, &f, &pf)) == 0) {
    EXPECT_EQ((size_t)count + 1, f.size());
    out->push_back({kind, f, pf.entry_line});
  }
  fclose(pf.fp);
  return r;
}

using V = std::vector<std::string>;

TEST_F(NdfTest, EntriesOfTheFileSyntax) {
  struct Case {
    const char *text;
    std::vector<Entry> expect;
  };
  const Case cases[] = {
      {"dir = \"output\";\n", {{3, {"dir", "output"}, 1}}},
      // Blanks outside quotes vanish, inside they stay.
      {"  log file = \" a b \" ;\n", {{3, {"logfile", " a b "}, 1}}},
      // A list: "," keeps the key for the next line's values.
      {"trans_list = \"A\" \"G\",\n  \"B\" \"H\";\nx=\"1\";\n",
       {{2, {"trans_list", "A", "G"}, 1}, {3, {"trans_list", "B", "H"}, 2}, {3, {"x", "1"}, 3}}},
      // An entry without a terminator goes on with the next line.
      {"overwrite\n=\n\"YES\"\n;\n", {{3, {"overwrite", "YES"}, 1}}},
      // Comments, also across lines and between entries.
      {"/* one */ dir = \"i\"; /* two\n three */ logfile = \"l\"; /* four */\n",
       {{3, {"dir", "i"}, 1}, {3, {"logfile", "l"}, 2}}},
      // "*/" inside quotes becomes two blanks; "/*" inside quotes is text.
      {"a = \"x*/y\";\nb = \"p/*q\";\n", {{3, {"a", "x  y"}, 1}, {3, {"b", "p/*q"}, 2}}},
      // A quote inside a comment opens nothing.
      {"/* don't \" */ c = \"v\";\n", {{3, {"c", "v"}, 1}}},
      // A bare value is no value; characters outside quotes are ignored.
      {"overwrite = Y;\nk = {\"1\", \"2\"};\n", {{3, {"overwrite"}, 1}, {3, {"k", "1", "2"}, 2}}},
      // Section headers, and a header while a list is open ends it.
      {"ZV_NDF:\n a = \"1\",\nNDF_ZV:\n b = \"2\";\n",
       {{1, {"ZV_NDF"}, 1}, {2, {"a", "1"}, 2}, {1, {"NDF_ZV"}, 3}, {3, {"b", "2"}, 4}}},
      // CR LF line ends; a last line without one.
      {"a = \"1\";\r\nb = \"2\";", {{3, {"a", "1"}, 1}, {3, {"b", "2"}, 2}}},
      // The end of the file ends an entry left open.
      {"a = \"1\"\n", {{3, {"a", "1"}, 1}}},
      // A quotation runs over a line end, keeping its characters.
      {"a = \"x \n y\";\n", {{3, {"a", "x  y"}, 1}}},
      // No "=": the key is what comes before the first quote.
      {"odd \"v\";\n", {{3, {"odd", "v"}, 1}}},
      // Entries and a section name sharing a line; "," mid-line separates
      // values, as in {"A", "B"}.
      {"S: a = \"1\"; b = {\"2\", \"3\"},\n {\"4\"}; c\n= \"5\";\n",
       {{1, {"S"}, 1}, {3, {"a", "1"}, 1}, {2, {"b", "2", "3"}, 1}, {3, {"b", "4"}, 2}, {3, {"c", "5"}, 2}}},
      // A line ending in ":" is a section name, whatever it holds.
      {"a=\"x\":\nb=\"1\";\n", {{1, {"a=\"x\""}, 1}, {3, {"b", "1"}, 2}}},
      {"\n\n   \n", {}},
  };
  int n = 0;
  for (const Case &c : cases) {
    std::vector<Entry> got;
    EXPECT_EQ(Parse(Path("p" + std::to_string(n++)), c.text, &got), 1) << c.text;
    ASSERT_EQ(got.size(), c.expect.size()) << c.text;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].kind, c.expect[i].kind) << c.text;
      EXPECT_EQ(got[i].fields, c.expect[i].fields) << c.text;
      EXPECT_EQ(got[i].line, c.expect[i].line) << c.text;
    }
  }
  EXPECT_EQ(Messages(), "");
}

TEST_F(NdfTest, HostileFilesEndWithFileAndLine) {
  struct Case {
    std::string text;
    size_t entries;   // read before the error
    std::string message;
  };
  const Case cases[] = {
      {"a = \"1\";\n/* never closed\nb = \"2\";\n", 1,
       "line 2:\n         comment not closed at end of file\n"},
      {"a = \"1\";\nb = \"open\n;\n", 1, "line 2:\n         quotation not closed at end of file\n"},
      {std::string("a = \"1\";\nb = \"x\0y\";\n", 19), 1, "line 2:\n         NUL byte in the line\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    std::string path = Path("h" + std::to_string(n++));
    std::vector<Entry> got;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Parse(path, c.text, &got), 2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(got.size(), c.entries);
    std::string m = Messages();
    EXPECT_TRUE(Has(m, "ERROR (030002):\n         Syntax error in file " + path + ", " + c.message)) << m;
  }
}

TEST_F(NdfTest, HugeValuesAndCountsAreReadWhole) {
  // A million values in one entry, and a value of 100,000 characters.
  std::string text = "many =";
  for (int i = 0; i < 1000000; i++) text += " \"" + std::to_string(i % 10) + "\"";
  std::string big(100000, 'z');
  text += ";\nbig = \"" + big + "\";\n";
  std::vector<Entry> got;
  ASSERT_EQ(Parse(Path("huge"), text, &got), 1);
  ASSERT_EQ(got.size(), 2u);
  ASSERT_EQ(got[0].fields.size(), 1000001u);
  EXPECT_EQ(got[0].fields[999999], "8");
  EXPECT_EQ(got[0].fields[1000000], "9");
  ASSERT_EQ(got[1].fields.size(), 2u);
  EXPECT_EQ(got[1].fields[1], big);
}

// ---- the parameter file and the configuration file ------------------------

class ParamFileTest : public NdfTest {
 protected:
  void SetUp() override {
    NdfTest::SetUp();
    ndf_Run.list_name = Path("zvdwgs");
    ndf_Run.list = fopen(ndf_Run.list_name.c_str(), "w+");
  }
  // Reads a parameter file text; the result of ndf_ReadParameterFile.
  int Read(const std::string &param, int16_t *direction) {
    WriteAll(Path("run.par"), param);
    ndf_Run.param_name = "run.par";
    ndf_Run.param = fopen("run.par", "r");
    int r = ndf_ReadParameterFile(direction);
    fclose(ndf_Run.param);
    ndf_Run.param = nullptr;
    fflush(ndf_Run.list);
    return r;
  }
  std::string List() { return ReadAll(ndf_Run.list_name); }
};

const char kCfg[] =
    "ZV_NDF:\n"
    "  layertrans = \"YES\"; symboltrans = \"no\";\n"
    "  ATTRIBTRANS = \"y\"; thickness = \"BYCOLOR\";\n"
    "  ndf_mapping = \"col\" \"3\" \"2\" \"7\",\n"
    "                \"COL\" \"4\" \"5\" \"7\",\n"          // colour 7 taken: first row wins
    "                \"lnt\" \"6\" \"3\" \"2\",\n"
    "                \"lst\" \"9\" \"4\" \"11\";\n"
    "NDF_ZV:\n"
    "  layertrans = \"NO\"; symboldrive = \"S\"; thickness = \"bycolor\";\n"
    "  ndf_mapping = \"col\" \"128\" \"2\" \"7\",\n"
    "                \"col\" \"128\" \"3\" \"9\",\n"        // colour 128 taken
    "                \"lnt\" \"6\" \"3\" \"2\",\n"
    "                \"lst\" \"9\" \"4\" \"0\";\n"
    "OTHER:\n"
    "  attribtrans = \"YES\";\n";                           // outside both sections

std::string Par(const std::string &dir, const std::string &rest) {
  return dir + "config_file_name = \"run.cfg\";\nlogfile = \"run.log\";\n" + rest;
}
const char kList[] = "trans_list = \"A\" \"PROJ\" \"DEMO\" \"SAMPLE\" \"first.ndf\",\n"
                     "             \"B\" \"GRP\" \"U\" \"MODEL 2\" \"second.ndf\";\n";

TEST_F(ParamFileTest, OutputRunFillsSettingsTablesListAndOpensTheNdfFile) {
  WriteAll(Path("run.cfg"), kCfg);
  int16_t direction = -1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(Read(Par("dir = \"Output\";\n", kList), &direction), 0) << Messages();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(direction, 2);
  // Both model lines are in the list, byte for byte; the second NDF file wins.
  EXPECT_EQ(List(), "A PROJ DEMO   SAMPLE              \n"
                    "B GRP  U      MODEL 2             \n");
  EXPECT_EQ(ndf_Settings.ndf_file_name, "second.ndf");
  EXPECT_EQ(ndf_Ndf.name, "second.ndf");
  ASSERT_NE(ndf_Ndf.fp, nullptr);
  EXPECT_TRUE(ndf_Ndf.writing);
  EXPECT_EQ(ndf_Settings.layer_transfer, 1);
  EXPECT_EQ(ndf_Settings.symbol_transfer, 0);
  EXPECT_EQ(ndf_Settings.attribute_transfer, 1);
  EXPECT_EQ(ndf_Settings.thickness_by_colour, 1);
  EXPECT_EQ(ndf_Settings.symbol_drive, "");
  EXPECT_EQ(ndf_Settings.overwrite, 0);
  // Output direction: indexed by the Kavro side; unset entries filled.
  EXPECT_EQ(ndf_ColourTable[7], 3);
  EXPECT_EQ(ndf_ThicknessTable[7], 2);
  EXPECT_EQ(ndf_ColourTable[8], 0);
  EXPECT_EQ(ndf_ThicknessTable[8], 1);
  EXPECT_EQ(ndf_LineTypeTable[2][0], 6);
  EXPECT_EQ(ndf_LineTypeThickness[2], 3);
  EXPECT_EQ(ndf_StyleLineType[11], 9);
  EXPECT_EQ(ndf_StyleThickness[11], 4);
  EXPECT_EQ(ndf_LineTypeTable[100][127], 1);
  EXPECT_EQ(ndf_StyleLineType[0], 1);
  // The summary, also in the log.
  EXPECT_TRUE(Has(out, "Transfer Direction______________: Output\n")) << out;
  EXPECT_TRUE(Has(out, "Ndf File Name___________________: second.ndf\n")) << out;
  EXPECT_TRUE(Has(out, "Transfer Sets as Layers_________: Yes\n")) << out;
  EXPECT_TRUE(Has(out, "Transfer Exploded Symbol Data___: No\n")) << out;
  EXPECT_TRUE(Has(out, "Thickness Transfer Method_______: By Color\n")) << out;
  EXPECT_TRUE(Has(ReadAll(Path("run.log")), "Overwrite Existing Models/Files_: No\n"));
}

TEST_F(ParamFileTest, InputRunReadsItsOwnSection) {
  WriteAll(Path("run.cfg"), kCfg);
  WriteAll(Path("second.ndf"), "ZELVAR\n");
  int16_t direction = 0;
  testing::internal::CaptureStdout();
  ASSERT_EQ(Read(Par("dir = \"input\";\n", kList + std::string("overwrite = \"y\";\n")), &direction), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(direction, 1);
  EXPECT_FALSE(ndf_Ndf.writing);
  EXPECT_EQ(ndf_Settings.layer_transfer, 0);
  EXPECT_EQ(ndf_Settings.attribute_transfer, 0);      // "OTHER:" is no section of ours
  EXPECT_EQ(ndf_Settings.symbol_drive, "S");
  EXPECT_EQ(ndf_Settings.overwrite, 1);
  // Input direction: indexed by the CATIA side; line-type cells stay unset.
  EXPECT_EQ(ndf_ColourTable[128], 7);
  EXPECT_EQ(ndf_ThicknessTable[2], 7);
  EXPECT_EQ(ndf_ThicknessTable[3], 9);
  EXPECT_EQ(ndf_LineTypeTable[6][0], 2);
  EXPECT_EQ(ndf_LineTypeTable[6][3], 2);
  EXPECT_EQ(ndf_LineTypeTable[9][0], 1000);            // style 0 through "lst"
  EXPECT_EQ(ndf_LineTypeTable[9][4], 1000);
  EXPECT_EQ(ndf_LineTypeTable[9][5], -1);
  EXPECT_EQ(ndf_ColourTable[0], 0);
}

// Whatever editor wrote them -- a byte-order mark before the first line;
// LF, CR LF or CR line ends, one kind or several -- the parameter file and
// the configuration file read alike: the same entries on the same lines,
// the same settings, translation list and tables, and no message.
TEST_F(ParamFileTest, BothFilesReadAlikeWhateverTheLineEnds) {
  const struct {
    const char *what;
    std::string bom;
    std::vector<std::string> ends;    // of lines 1, 2, 3, ... in turn
  } forms[] = {
      {"LF", "", {"\n"}},
      {"CR LF", "", {"\r\n"}},
      {"CR", "", {"\r"}},
      {"byte-order mark, LF", "\xEF\xBB\xBF", {"\n"}},
      {"byte-order mark, CR", "\xEF\xBB\xBF", {"\r"}},
      {"CR LF first, then LF", "", {"\r\n", "\n", "\n"}},
      {"CR, LF and CR LF mixed", "\xEF\xBB\xBF", {"\r", "\n", "\r\n"}},
  };
  const std::string param = "/* run */\n" + Par("dir = \"Output\";\n", kList);
  auto in = [](const std::string &text, const std::string &bom, const std::vector<std::string> &ends) {
    std::string out = bom;
    size_t line = 0;
    for (char c : text) out += c == '\n' ? ends[line++ % ends.size()] : std::string(1, c);
    return out;
  };
  std::vector<Entry> plain_param, plain_cfg;
  ASSERT_EQ(Parse(Path("plain.par"), param, &plain_param), 1);
  ASSERT_EQ(Parse(Path("plain.cfg"), kCfg, &plain_cfg), 1);
  for (const auto &f : forms) {
    SCOPED_TRACE(f.what);
    std::vector<Entry> got_param, got_cfg;
    ASSERT_EQ(Parse(Path("form.par"), in(param, f.bom, f.ends), &got_param), 1);
    ASSERT_EQ(Parse(Path("form.cfg"), in(kCfg, f.bom, f.ends), &got_cfg), 1);
    for (auto [got, plain] : {std::pair{&got_param, &plain_param}, std::pair{&got_cfg, &plain_cfg}}) {
      ASSERT_EQ(got->size(), plain->size());
      for (size_t i = 0; i < got->size(); i++) {
        EXPECT_EQ((*got)[i].kind, (*plain)[i].kind) << i;
        EXPECT_EQ((*got)[i].fields, (*plain)[i].fields) << i;
        EXPECT_EQ((*got)[i].line, (*plain)[i].line) << i;
      }
    }
    // The whole read: settings, translation list and tables.
    fclose(ndf_Run.list);
    ndf_Run.list = fopen(ndf_Run.list_name.c_str(), "w+");
    StartMessages();
    WriteAll(Path("run.cfg"), in(kCfg, f.bom, f.ends));
    int16_t direction = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Read(in(param, f.bom, f.ends), &direction), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(direction, 2);
    EXPECT_EQ(List(), "A PROJ DEMO   SAMPLE              \n"
                      "B GRP  U      MODEL 2             \n");
    EXPECT_EQ(ndf_Settings.ndf_file_name, "second.ndf");
    EXPECT_EQ(ndf_Settings.logfile, "run.log");
    EXPECT_EQ(ndf_Settings.layer_transfer, 1);
    EXPECT_EQ(ndf_Settings.attribute_transfer, 1);
    EXPECT_EQ(ndf_Settings.thickness_by_colour, 1);
    EXPECT_EQ(ndf_ColourTable[7], 3);
    EXPECT_EQ(ndf_StyleLineType[11], 9);
    EXPECT_FALSE(Has(Messages(), "ERROR")) << Messages();
    ndf_CloseNeutralFile();
  }
}

TEST_F(ParamFileTest, MappingRowsIntoTablesOrOutOfRange) {
  struct Case {
    V row;
    int16_t direction;
    int result;
    const char *message;      // nullptr: none
  };
  const Case cases[] = {
      {{"col", "128", "6", "120"}, 1, 0, nullptr},
      {{"col", "129", "1", "5"}, 1, 1, "Catia color value: 129 is out of range"},
      {{"col", "1", "7", "5"}, 2, 1, "Catia thickness value: 7 is out of range"},
      {{"col", "1", "0", "121"}, 2, 1, "Catia thickness value: 0 is out of range"},
      {{"col", "1", "1", "121"}, 2, 1, "Zelvar color value: 121 is out of range"},
      // Line types: value 2, then value 4, then value 3.
      {{"lnt", "33", "9", "9"}, 1, 1, "Catia linetype value: 33 is out of range"},
      {{"lnt", "1", "9", "9"}, 1, 1, "Zelvar linetype value: 9 is out of range"},
      {{"lnt", "1", "9", "10"}, 2, 1, "Zelvar linetype value: 10 is out of range"},
      {{"lnt", "1", "9", "8"}, 2, 1, "Catia Thickness value: 9 is out of range"},
      {{"lnt", "32", "6", "8"}, 2, 0, nullptr},
      {{"lst", "1", "1", "19"}, 2, 1, "Zelvar Linestyle value: 19 is out of range"},
      {{"LST", "0", "1", "18"}, 1, 1, "Catia Linetype value: 0 is out of range"},
      {{"lst", "1", "1", "18"}, 1, 0, nullptr},
      {{"col", "x1", "1", "1"}, 1, 1, "Catia color value: \"x1\" is not a whole number"},
      {{"col", "1", "1", ""}, 1, 1, "Zelvar color value: \"\" is not a whole number"},
      {{"col", "99999999999", "1", "1"}, 1, 1, "Catia color value: 2147483647 is out of range"},
      {{"col", " 5 ", "1", "1"}, 1, 0, nullptr},
      {{"xyz", "1", "1", "1"}, 1, 0, nullptr},           // other kinds: ignored
  };
  for (const Case &c : cases) {
    ndf_InitTranslationSettings(c.direction);
    StartMessages();
    std::string v[4] = {c.row[0], c.row[1], c.row[2], c.row[3]};
    testing::internal::CaptureStdout();
    EXPECT_EQ(ndf_LoadConversionTables(v, c.direction), c.result) << c.row[1] << c.row[3];
    testing::internal::GetCapturedStdout();
    std::string m = Messages();
    if (c.message)
      EXPECT_TRUE(Has(m, std::string("Configuration file error:\n         ") + c.message)) << m;
    else
      EXPECT_EQ(m, "");
  }
}

TEST_F(ParamFileTest, BadMappingRowIsNamedWithFileAndLineAndDropped) {
  WriteAll(Path("run.cfg"), "ZV_NDF:\n  ndf_mapping = \"col\" \"1\" \"1\" \"2\",\n"
                            "                \"col\" \"129\" \"1\" \"3\";\n");
  int16_t direction;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read(Par("dir = \"output\";\n", kList), &direction), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(Messages(), "ERROR (030001):\n         Configuration file error:\n"
                              "         Catia color value: 129 is out of range\n"
                              "         File run.cfg, line 3\n")) << Messages();
  EXPECT_EQ(ndf_ColourTable[2], 1);
  EXPECT_EQ(ndf_ColourTable[3], 0);       // the row changed nothing
  EXPECT_EQ(ndf_Run.failed, 0);
}

TEST_F(ParamFileTest, TranslationListEntriesThatDoNotFitAreSkipped) {
  WriteAll(Path("run.cfg"), "ZV_NDF:\n");
  int16_t direction;
  testing::internal::CaptureStdout();
  ASSERT_EQ(Read(Par("dir = \"output\";\n",
                     "trans_list = \"AB\" \"G\" \"U\" \"M\" \"a.ndf\",\n"
                     "             \"A\" \"GROUP\" \"U\" \"M\" \"b.ndf\",\n"
                     "             \"A\" \"G\" \"USER_XY\" \"M\" \"c.ndf\",\n"
                     "             \"A\" \"G\" \"U\" \"ABCDEFGHIJKLMNOPQRSTU\" \"d.ndf\",\n"
                     "             \"A\" \"G\" \"U\" \"M\",\n"
                     "             \"A\" \"G\" \"U\" \"M\" \"e.ndf\" \"A\" \"G\" \"U\" \"N\" \"e.ndf\",\n"
                     "             \"A\" \"GRP\" \"USR\" \"ABCDEFGHIJKLMNOPQRST\" \"ok.ndf\";\n"),
                 &direction), 0) << Messages();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(List(), "A GRP  USR    ABCDEFGHIJKLMNOPQRST\n");
  EXPECT_EQ(ndf_Ndf.name, "ok.ndf");
  std::string m = Messages();
  EXPECT_TRUE(Has(m, "Translation list entry skipped (file run.par, line 4):\n"
                     "         drive \"AB\" is longer than 1 character\n")) << m;
  EXPECT_TRUE(Has(m, "(file run.par, line 5):\n         group \"GROUP\" is longer than 4 characters\n"));
  EXPECT_TRUE(Has(m, "(file run.par, line 6):\n         user \"USER_XY\" is longer than 6 characters\n"));
  EXPECT_TRUE(Has(m, "line 7):\n         model name \"ABCDEFGHIJKLMNOPQRSTU\" is longer than 20 characters\n"));
  EXPECT_TRUE(Has(m, "line 8):\n         five values expected (drive, group, user, model, NDF file), 4 given\n"));
  EXPECT_TRUE(Has(m, "line 9):\n         five values expected (drive, group, user, model, NDF file), 10 given\n"));
  EXPECT_EQ(ndf_Run.failed, 1);
}

TEST_F(ParamFileTest, KeysAndTheirSpellings) {
  WriteAll(Path("run.cfg"), "ZV_NDF:\n");
  int16_t direction;
  // "DIR" is not the key dir; LOGFILE and OVERWRITE are theirs.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read("DIR = \"output\";\nCONFIG_FILE_NAME = \"run.cfg\";\n" + std::string(kList), &direction), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(direction, 0);
  EXPECT_TRUE(Has(Messages(), "ERROR (030010):\n         A mandatory input parameter is missing.\n"
                              "         Parameter dir is not given in run.par\n")) << Messages();
  StartMessages();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read("dir = \"output\";\nCONFIG_FILE_NAME = \"run.cfg\";\nLOGFILE = \"up.log\";\n"
                 "OVERWRITE = \"Yes\";\n" + std::string(kList), &direction), 0) << Messages();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ndf_Settings.overwrite, 1);
  EXPECT_NE(ReadAll(Path("up.log")), "");
  // A value without quotes is none: dir stays unset.
  StartMessages();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read(Par("dir = output;\n", kList), &direction), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(Messages(), "Parameter dir is not given")) << Messages();
}

// A key the reader does not know -- misspelt, in mixed case, or run into
// by a line beginning with "#", which these files do not take for a
// comment -- is named once with the file, the line and why, and the
// setting keeps its default; the run goes on.
TEST_F(ParamFileTest, UnknownKeysAreNamedWithFileLineAndWhy) {
  struct Case {
    std::string par_extra, cfg;
    const char *file;
    int line;
    std::string key, why;
  };
  const std::string kNoSuch = "no such key; the setting it was meant for keeps its default";
  const Case cases[] = {
      {"", "ZV_NDF:\n  layertrans = \"NO\";\n  symboltarns = \"YES\";\n", "run.cfg", 3,
       "symboltarns", kNoSuch},
      {"", "ZV_NDF:\n  colour = \"red\";\n", "run.cfg", 2, "colour", kNoSuch},
      {"", "ZV_NDF:\n  SymbolTrans = \"YES\";\n", "run.cfg", 2, "SymbolTrans",
       "it is read only as symboltrans or SYMBOLTRANS; the setting keeps its default"},
      {"", "ZV_NDF:\n# exploded symbols\n  symboltrans = \"YES\";\n", "run.cfg", 2,
       "#explodedsymbolssymboltrans",
       "a line beginning with # is no comment in this file (comments are /* */), so it runs "
       "into the key after it; that setting keeps its default"},
      // A list of values under a misspelt key: named once.
      {"", "ZV_NDF:\n  ndf_maping = \"col\" \"3\" \"2\" \"7\",\n   \"col\" \"4\" \"5\" \"8\";\n",
       "run.cfg", 2, "ndf_maping", kNoSuch},
      {"overwirte = \"YES\";\n", "ZV_NDF:\n", "run.par", 4, "overwirte", kNoSuch},
      {"Config_File_Name = \"x.cfg\";\n", "ZV_NDF:\n", "run.par", 4, "Config_File_Name",
       "it is read only as config_file_name or CONFIG_FILE_NAME; the setting keeps its default"},
      {"Dir = \"input\";\n", "ZV_NDF:\n", "run.par", 4, "Dir",
       "it is read only as dir; the setting keeps its default"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cfg + c.par_extra);
    WriteAll(Path("run.cfg"), c.cfg);
    StartMessages();
    int16_t direction = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Read(Par("dir = \"output\";\n", c.par_extra + kList), &direction), 0);
    testing::internal::GetCapturedStdout();
    ndf_CloseNeutralFile();
    std::string m = Messages();
    EXPECT_TRUE(Has(m, "WARNING (030013):\n         Key " + c.key + " in file " + c.file +
                           ", line " + std::to_string(c.line) + " is not read: " + c.why + "\n"))
        << m;
    EXPECT_EQ(m.find("030013"), m.rfind("030013")) << "named more than once:\n" << m;
    EXPECT_EQ(ndf_Settings.symbol_transfer, 0);
    EXPECT_EQ(ndf_Settings.overwrite, 0);
    EXPECT_EQ(ndf_Settings.config_file_name, "run.cfg");
    EXPECT_EQ(direction, 2);
  }
  // Keys of a section the run does not read, or of no section, are not its
  // own to judge.
  WriteAll(Path("run.cfg"), "stray = \"1\";\nNDF_ZV:\n  symboldriv = \"S\";\nZV_NDF:\n");
  StartMessages();
  int16_t direction = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read(Par("dir = \"output\";\n", kList), &direction), 0);
  testing::internal::GetCapturedStdout();
  ndf_CloseNeutralFile();
  EXPECT_FALSE(Has(Messages(), "030013")) << Messages();
}

// The direction is spelt out: input or output in any case, with blanks
// around; anything else is refused with its value and the run ends, so a
// stray byte never turns a read into a write over the NDF file.
TEST_F(ParamFileTest, DirectionIsInputOrOutputElseRefused) {
  WriteAll(Path("run.cfg"), "ZV_NDF:\nNDF_ZV:\n");
  struct Case {
    const char *value;
    int16_t direction;   // 0: refused
  } cases[] = {
      {"input", 1}, {" input", 1}, {"INPUT\t", 1}, {"Input", 1}, {" Output ", 2}, {"OUTPUT", 2},
      {"\x01input", 0}, {"i", 0}, {"inptu", 0}, {"both", 0}, {"in put", 0}, {" ", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    StartMessages();
    int16_t direction = -1;
    testing::internal::CaptureStdout();
    int r = Read(Par(std::string("dir = \"") + c.value + "\";\n", kList), &direction);
    testing::internal::GetCapturedStdout();
    if (c.direction) {
      EXPECT_EQ(direction, c.direction) << Messages();
      EXPECT_FALSE(Has(Messages(), "030012")) << Messages();
    } else {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(direction, 0);
      EXPECT_EQ(ndf_Ndf.fp, nullptr);
      EXPECT_TRUE(Has(Messages(), std::string("ERROR (030012):\n         Parameter dir is \"") +
                                      c.value + "\" in run.par: it must be input or output\n"))
          << Messages();
    }
    ndf_CloseNeutralFile();
  }
}

TEST_F(ParamFileTest, WhatEndsTheRunBeforeTheNdfFile) {
  struct Case {
    std::string param;
    bool write_cfg;
    const char *message;
  };
  const Case cases[] = {
      {Par("dir = \"output\";\n", kList), false, "ERROR (020005):\n         File: run.cfg cannot be opened for reading\n"},
      {"dir = \"output\";\nlogfile = \"run.log\";\n" + std::string(kList), true,
       "Parameter config_file_name is not given in run.par\n"},
      {Par("dir = \"output\";\n", ""), true, "Parameter trans_list (NDF file name) is not given in run.par\n"},
      {Par("dir = \"output\";\n/* open\n", kList), true, "Syntax error in file run.par, line 2:\n"},
  };
  for (const Case &c : cases) {
    unlink(Path("run.cfg").c_str());
    if (c.write_cfg) WriteAll(Path("run.cfg"), "ZV_NDF:\n");
    StartMessages();
    int16_t direction;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Read(c.param, &direction), 1) << c.param;
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Has(Messages(), c.message)) << Messages();
    EXPECT_EQ(ndf_Ndf.fp, nullptr);
  }
  // A configuration file with a syntax error ends the run too.
  WriteAll(Path("run.cfg"), "ZV_NDF:\n layertrans = \"YES\n");
  StartMessages();
  int16_t direction;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read(Par("dir = \"output\";\n", kList), &direction), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(Messages(), "Syntax error in file run.cfg, line 2:\n"
                              "         quotation not closed at end of file\n")) << Messages();
}

// A translation list that cannot be written (a full journal disk) is
// named with the system's reason, and the run ends.
TEST_F(ParamFileTest, FullJournalDiskIsNamedWithItsReason) {
  WriteAll(Path("run.cfg"), "ZV_NDF:\n");
  fclose(ndf_Run.list);
  ndf_Run.list = fopen("/dev/full", "w");
  ASSERT_NE(ndf_Run.list, nullptr);
  ndf_Run.list_name = "journal/zvdwgs";
  int16_t direction;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read(Par("dir = \"output\";\n", kList), &direction), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(Messages(), "ERROR (020012):\n         Unable to write to file: journal/zvdwgs\n"
                              "         journal/zvdwgs: No space left on device\n"))
      << Messages();
  EXPECT_EQ(ndf_LogFile, nullptr);
}

// A log name zvdwg would refuse (more than 255 characters) ends the run
// as it ends zvdwg's, before anything is written; one that cannot be
// made otherwise is named with the system's reason and the run goes on.
TEST_F(ParamFileTest, LogThatCannotBeMadeIsNamedWithItsReason) {
  WriteAll(Path("run.cfg"), "ZV_NDF:\n");
  int16_t direction;
  const std::string longest(255, 'L'), too_long(256, 'L');
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read("dir = \"output\";\nconfig_file_name = \"run.cfg\";\nlogfile = \"" + too_long +
                     "\";\n" + kList,
                 &direction),
            1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(Messages(), "ERROR (020009):\n         Cannot create logfile " + too_long +
                                  "\n         " + too_long +
                                  ": the name is longer than 255 characters; the run ends\n"))
      << Messages();
  EXPECT_EQ(ndf_Ndf.fp, nullptr);
  EXPECT_FALSE(Has(Messages(), "221010"));
  // 255 characters are a name the system takes.
  StartMessages();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read("dir = \"output\";\nconfig_file_name = \"run.cfg\";\nlogfile = \"" + longest +
                     "\";\n" + kList,
                 &direction),
            0)
      << Messages();
  testing::internal::GetCapturedStdout();
  ndf_CloseNeutralFile();
  EXPECT_FALSE(Has(Messages(), "020009")) << Messages();
  ndf_CloseLog();
  // A folder that does not exist: the reason, and the run goes on.
  StartMessages();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read("dir = \"output\";\nconfig_file_name = \"run.cfg\";\n"
                 "logfile = \"nodir/run.log\";\n" + std::string(kList),
                 &direction),
            0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Has(Messages(), "ERROR (020009):\n         Cannot create logfile nodir/run.log\n"
                              "         nodir/run.log: No such file or directory; the run goes on "
                              "without a log\n"))
      << Messages();
  ndf_CloseNeutralFile();
  // Only a regular file is the log, as in zvdwg: a device (which would
  // swallow the log, or fail every write), a FIFO or a symbolic link is
  // named with what it is, and the run goes on without a log.
  ASSERT_EQ(mkfifo(Path("fifo.log").c_str(), 0600), 0);
  WriteAll(Path("target"), "kept");
  ASSERT_EQ(symlink("target", Path("link.log").c_str()), 0);
  const struct {
    const char *log, *why;
  } refused[] = {
      {"/dev/full", "not a regular file (a device)"},
      {"fifo.log", "not a regular file (a FIFO)"},
      {"link.log", "a symbolic link, which is not followed"},
  };
  for (const auto &c : refused) {
    StartMessages();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Read("dir = \"output\";\nconfig_file_name = \"run.cfg\";\nlogfile = \"" +
                       std::string(c.log) + "\";\n" + kList,
                   &direction),
              0);
    testing::internal::GetCapturedStdout();
    ndf_CloseNeutralFile();
    EXPECT_EQ(ndf_LogFile, nullptr) << c.log;
    EXPECT_TRUE(Has(Messages(), "ERROR (020009):\n         Cannot create logfile " +
                                    std::string(c.log) + "\n         " + c.log + ": " + c.why +
                                    "; the run goes on without a log\n"))
        << Messages();
  }
  EXPECT_EQ(ReadAll(Path("target")), "kept");
}

TEST_F(ParamFileTest, ConfigurationNameLosesItsFirstDoubleBackslash) {
  WriteAll(Path("c\\x.cfg"), "ZV_NDF:\n");                   // a name with one backslash
  int16_t direction;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read(R"(dir = "output"; config_file_name = "c\\x.cfg"; logfile = "l";)" "\n" +
                 std::string(kList), &direction), 0) << Messages();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ndf_Settings.config_file_name, "c\\x.cfg");
}

TEST_F(ParamFileTest, MillionListEntriesAreAllWritten) {
  WriteAll(Path("run.cfg"), "ZV_NDF:\n");
  std::string list = "trans_list =";
  const int n = 200000;   // a million values
  for (int i = 0; i < n; i++)
    list += " \"A\" \"G\" \"U\" \"M" + std::to_string(i) + "\" \"x.ndf\"" + (i + 1 < n ? ",\n" : ";\n");
  int16_t direction;
  testing::internal::CaptureStdout();
  ASSERT_EQ(Read(Par("dir = \"output\";\n", list), &direction), 0) << Messages();
  testing::internal::GetCapturedStdout();
  std::string l = List();
  EXPECT_EQ(l.size(), (size_t)n * 35);
  EXPECT_EQ(l.substr(l.size() - 35), "A G    U      M199999             \n");
}

}  // namespace
