// Text end to end through the program: a fixture store of 2-byte and
// 1-byte texts written with round-trip text and with geometric-tolerance
// text, as DXF 12 and 13 (group 1 byte for byte, no CR or LF inside a
// value, the GEOTOL style defined), and the README's sample (its texts,
// rules and frames in sample.dxf, the overlay's title in parent.dxf).
// Every file passes the project's checker and the ezdxf audit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dxw_fixture.h"
#include "zvdwg_run.h"

namespace {

const std::string kStore = ZV_SOURCE_DIR "/programs/zvdwg/tests/text/store";

// Group 1 and group 7 of every TEXT record of a file, in file order.
std::vector<std::pair<std::string, std::string>> TextValues(const std::string &file) {
  std::vector<std::pair<std::string, std::string>> out;
  auto g = dxw_Groups(file);
  for (size_t i = 0; i < g.size(); i++) {
    if (g[i].first != 0 || g[i].second != "TEXT") continue;
    std::string value, style = "STANDARD";
    for (size_t j = i + 1; j < g.size() && g[j].first != 0; j++) {
      if (g[j].first == 1) value = g[j].second;
      if (g[j].first == 7) style = g[j].second;
    }
    out.emplace_back(value, style);
  }
  return out;
}

// A line feed or carriage return that is not part of a line end.
bool HasLooseLineBreak(const std::string &file) {
  for (size_t i = 0; i < file.size(); i++) {
    if (file[i] == '\r' && (i + 1 == file.size() || file[i + 1] != '\n')) return true;
    if (file[i] == '\n' && (i == 0 || file[i - 1] != '\r')) return true;
  }
  return false;
}

struct Case {
  const char *name;
  const char *version;
  const char *option;   // the text option the run sets YES
  std::vector<std::pair<std::string, std::string>> texts;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

const std::string kRoundTrip("\x02%" "\x02% R" "\x02% T" "\x02K" "\x02% \x02%B" "\x02% \x02%-"
                             "\x01\x02% " "\x01\x02%:" "\x02% Z",
                             36);
const std::string kSymbolRoundTrip("\x02%" "\x02\x04" "\x02% 1" "\x02% ." "\x02% 5", 16);

// The last text, "A B" and a carriage return, is written without the
// return: a byte with no glyph is a blank, and a text's trailing blanks are
// not written.
std::vector<Case> Cases() {
  std::vector<std::pair<std::string, std::string>> round_trip = {
      {kRoundTrip, "STANDARD"}, {"PLAN", "STANDARD"}, {kSymbolRoundTrip, "STANDARD"},
      {"A B", "STANDARD"}};
  std::vector<std::pair<std::string, std::string>> tolerance = {
      {"RT.  ??Z", "GEOTOL"}, {"PLAN", "STANDARD"}, {"g1.5", "GEOTOL"}, {"A B", "STANDARD"}};
  return {{"RoundTripV12", "12", "rndtext", round_trip},
          {"RoundTripV13", "13", "rndtext", round_trip},
          {"ToleranceV12", "12", "geotol", tolerance},
          {"ToleranceV13", "13", "geotol", tolerance}};
}

class ZvdwgText : public ::testing::TestWithParam<Case> {};

TEST_P(ZvdwgText, TextsReachTheFileByteForByte) {
  const Case &c = GetParam();
  int code = 0;
  std::string dir = zvdwg_RunOneModel(kStore, "TEXTS", "texts.dxf",
                                      std::string("output:\n  ") + c.option + " = \"YES\";\n"
                                          "  file_version = \"" + c.version + "\";\n",
                                      &code);
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(code, 0) << dxw_ReadFile(dir + "/stderr.txt");

  std::string path = dir + "/zelvar/dxf/texts.dxf";
  std::string file = dxw_ReadFile(path);
  ASSERT_FALSE(file.empty()) << dxw_ReadFile(dir + "/stdout.txt") << dxw_ReadFile(dir + "/stderr.txt");
  dxw_ExpectGoodFile(path, file);
  EXPECT_FALSE(HasLooseLineBreak(file));
  EXPECT_EQ(TextValues(file), c.texts);
  bool geotol = std::string(c.option) == "geotol";
  EXPECT_EQ(dxw_Count(file, "\r\nGEOTOL\r\n") > 0, geotol);
  if (!HasFailure()) (void)system(("rm -rf '" + dir + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Options, ZvdwgText, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// The README's sample: the first command's run, in a scratch folder.
TEST(ZvdwgSample, TextsRulesAndFramesOfTheSample) {
  char tmpl[] = "/tmp/zvdwg_sample_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string copy = "cp '" ZV_SOURCE_DIR "/examples/sample.lst' '" ZV_SOURCE_DIR
                     "/examples/sample.cfg' '" + dir + "/' && mv '" + dir + "/sample.lst' '" +
                     dir + "/list.txt'";
  ASSERT_EQ(system(copy.c_str()), 0);
  EXPECT_EQ(zvdwg_RunIn(dir, ZV_SOURCE_DIR "/examples/store"), 0)
      << dxw_ReadFile(dir + "/stderr.txt");
  std::string out = dxw_ReadFile(dir + "/stdout.txt");
  EXPECT_EQ(out.find("Type - 1400"), std::string::npos) << out;

  std::string sample = dxw_ReadFile(dir + "/zelvar/dxf/sample.dxf");
  std::string parent = dxw_ReadFile(dir + "/zelvar/dxf/parent.dxf");
  dxw_ExpectGoodFile(dir + "/zelvar/dxf/sample.dxf", sample);
  dxw_ExpectGoodFile(dir + "/zelvar/dxf/parent.dxf", parent);

  std::vector<std::string> values;
  for (auto &t : TextValues(sample)) values.push_back(t.first);
  for (const char *want : {"HELLO WORLD", "PART", "2", "A", "B", "'", "OK"})
    EXPECT_NE(std::find(values.begin(), values.end(), want), values.end()) << want;
  // The coded text: its underline and the tick's dash, the table's
  // separator; the table's frame.
  std::string coded = dxw_Slice(sample, "\r\nPART\r\n", "\r\nOK\r\n");
  EXPECT_EQ(dxw_Count(coded, "\r\nLINE\r\n"), 3) << coded;
  EXPECT_EQ(dxw_Count(coded, "\r\nPOLYLINE\r\n"), 1);
  EXPECT_EQ(dxw_Count(coded, "\r\nVERTEX\r\n"), 5);
  EXPECT_EQ(TextValues(parent), (std::vector<std::pair<std::string, std::string>>{{"TITLE", "STANDARD"}}));
  if (!HasFailure()) (void)system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
