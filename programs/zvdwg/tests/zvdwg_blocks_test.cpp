// The program end to end on the bundled sample in version 12 and 13, with
// createdimension YES and NO: the detail, the symbol, the dimensions and
// the area fill are blocks with their inserts (and DIMENSION records), no
// element kind that now has output is reported as unsupported, and every
// file passes the project's checker, the ezdxf audit and a conversion by
// LibreCAD.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dxw_ent13_fixture.h"
#include "zvdwg_run.h"

namespace {

const std::string kSampleStore = ZV_SOURCE_DIR "/examples/store";

struct Case {
  const char *version;
  const char *createdimension;
};

class ZvdwgBlocks : public ::testing::TestWithParam<Case> {};

// The names after group 2 of the records of one type inside a section.
std::vector<std::string> Names(const std::string &text, const std::string &section,
                               const std::string &type)
{
  std::vector<std::string> out;
  size_t from = text.find("\r\n  2\r\n" + section + "\r\n");
  size_t to = text.find("\r\nENDSEC\r\n", from);
  if (from == std::string::npos || to == std::string::npos) return out;
  std::string key = "\r\n  0\r\n" + type + "\r\n";
  for (size_t at = text.find(key, from); at != std::string::npos && at < to;
       at = text.find(key, at + 1)) {
    size_t name = text.find("\r\n  2\r\n", at + key.size() - 2);
    size_t next = text.find("\r\n  0\r\n", at + key.size() - 2);
    if (name == std::string::npos || name > next) continue;
    size_t start = name + 7;
    out.push_back(text.substr(start, text.find("\r\n", start) - start));
  }
  return out;
}

bool Has(const std::vector<std::string> &v, const std::string &s)
{
  for (const auto &x : v)
    if (x == s) return true;
  return false;
}

TEST_P(ZvdwgBlocks, TheSampleWritesItsBlocksAndInserts)
{
  const Case &c = GetParam();
  int code = 0;
  std::string dir = zvdwg_RunOneModel(
      kSampleStore, "SAMPLE", "sample.dxf",
      std::string("output:\n  fill = \"YES\";\n  createdimension = \"") + c.createdimension +
          "\";\n  file_version = \"" + c.version + "\";\n",
      &code);
  ASSERT_FALSE(dir.empty());
  std::string out = zvdwg_ReadFile(dir + "/stdout.txt");
  std::string err = zvdwg_ReadFile(dir + "/stderr.txt");
  EXPECT_EQ(code, 0) << err;
  std::string path = dir + "/zelvar/dxf/sample.dxf";
  std::string text = dxw_ReadFile(path);
  ASSERT_FALSE(text.empty()) << out << err;

  bool yes = std::string(c.createdimension) == "YES";
  // A version-13 file names "*Dn" only the blocks its DIMENSIONs own; an
  // INSERT places an anonymous "*Un" block there.
  const bool anonymous = !yes && std::string(c.version) == "13";
  const char *dim_blocks[2] = {anonymous ? "*U0" : "*D0", anonymous ? "*U1" : "*D1"};
  auto blocks = Names(text, "BLOCKS", "BLOCK");
  for (const char *b : {"BRACKET", "SYMTB003-017", dim_blocks[0], dim_blocks[1], "*ANSI31_001"})
    EXPECT_TRUE(Has(blocks, b)) << b;
  auto inserts = Names(text, "ENTITIES", "INSERT");
  for (const char *b : {"BRACKET", "SYMTB003-017", "*ANSI31_001"}) EXPECT_TRUE(Has(inserts, b)) << b;
  auto dimensions = Names(text, "ENTITIES", "DIMENSION");
  for (const char *d : dim_blocks) EXPECT_TRUE(Has(yes ? dimensions : inserts, d)) << d;
  EXPECT_EQ(dimensions.size(), yes ? 2u : 0u);
  EXPECT_NE(text.find("\r\nATTRIB\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  1\r\n000001 PART-042\r\n"), std::string::npos);
  EXPECT_EQ(out.find("details of a model"), std::string::npos) << out;
  EXPECT_EQ(err.find("details of a model"), std::string::npos) << err;
  for (int itype : {1050, 1060, 1100, 1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307, 1309,
                    1310, 1311, 1325, 1326, 1327, 1540, 1550, 1560, 1600})
    EXPECT_EQ(out.find("Type - " + std::to_string(itype) + " "), std::string::npos) << itype;
  dxw_ExpectGoodFile(path, text);

  if (!HaveLibreCad()) JUDGE_MISSING("librecad");
  // LibreCAD's settings and runtime files stay in the scratch folder.
  std::string cmd = "cd '" + dir + "' && mkdir -m 700 run && HOME='" + dir +
                    "' XDG_RUNTIME_DIR='" + dir + "/run' QT_QPA_PLATFORM=offscreen timeout 60"
                    " librecad dxf2pdf -o sample.pdf zelvar/dxf/sample.dxf >lc.out 2>&1";
  int rc = system(cmd.c_str());
  std::string lc = zvdwg_ReadFile(dir + "/lc.out");
  ASSERT_EQ(rc, 0) << lc;
  // dxf2pdf writes beside its input.
  std::string pdf = zvdwg_ReadFile(dir + "/zelvar/dxf/sample.pdf");
  EXPECT_GT(pdf.size(), 5u) << lc;
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0) << lc;
  if (!HasFailure()) zvdwg_RemoveTree(dir);
}

// The sample twice into one file: the second model's dimension blocks go
// on counting, its detail block is kept apart from the first one's and its
// ditto places it; the symbol's block is defined once.
TEST(ZvdwgBlocksChain, TwoModelsOfOneFileKeepTheirBlocksApart)
{
  std::string dir = zvdwg_ScratchDir("blocks_chain");
  zvdwg_WriteText(dir + "/list.txt",
                  "config_file:\n  config_file_name = \"cfg.txt\";\n"
                  "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n"
                  "  file_type = \"DXF\";\n"
                  "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"two.dxf\"},\n"
                  "    {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"two.dxf\"};\n");
  zvdwg_WriteText(dir + "/cfg.txt", "output:\n  createdimension = \"YES\";\n");
  EXPECT_EQ(zvdwg_RunIn(dir, kSampleStore), 0) << zvdwg_ReadFile(dir + "/stderr.txt");
  std::string path = dir + "/zelvar/dxf/two.dxf";
  std::string text = dxw_ReadFile(path);
  ASSERT_FALSE(text.empty()) << zvdwg_ReadFile(dir + "/stdout.txt");
  auto blocks = Names(text, "BLOCKS", "BLOCK");
  for (const char *b : {"BRACKET", "002_BRACKET", "*D0", "*D1", "*D2", "*D3"})
    EXPECT_TRUE(Has(blocks, b)) << b;
  int symbols = 0;
  for (const auto &b : blocks) symbols += b == "SYMTB003-017";
  EXPECT_EQ(symbols, 1);
  auto inserts = Names(text, "ENTITIES", "INSERT");
  EXPECT_TRUE(Has(inserts, "BRACKET"));
  EXPECT_TRUE(Has(inserts, "002_BRACKET"));
  auto dimensions = Names(text, "ENTITIES", "DIMENSION");
  EXPECT_EQ(dimensions, (std::vector<std::string>{"*D0", "*D1", "*D2", "*D3"}));
  dxw_ExpectGoodFile(path, text);
  if (!HasFailure()) zvdwg_RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Versions, ZvdwgBlocks,
                         ::testing::Values(Case{"12", "NO"}, Case{"12", "YES"}, Case{"13", "NO"},
                                           Case{"13", "YES"}),
                         [](const auto &info) {
                           return std::string("V") + info.param.version + "Dimension" +
                                  info.param.createdimension;
                         });

// One file per layer: the symbol's INSERT and its ATTRIB lie on layer "0",
// which no mapping names, and still reach a file (the last one) instead
// of being lost.
TEST(ZvdwgBlocksLayerFiles, LayerZeroGetsAFileOfItsOwn)
{
  int code = 0;
  std::string dir = zvdwg_RunOneModel(kSampleStore, "SAMPLE", "sample.dxf",
                                      "output:\n  layertarget = \"TOFILES\";\n", &code);
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(code, 0) << zvdwg_ReadFile(dir + "/stderr.txt");
  std::vector<std::string> holding;
  int files = 0;
  for (const auto &e : std::filesystem::directory_iterator(dir + "/zelvar/dxf")) {
    std::string text = dxw_ReadFile(e.path().string());
    files++;
    EXPECT_EQ(dxw_CheckFile(text), "") << e.path();
    if (Has(Names(text, "ENTITIES", "INSERT"), "SYMTB003-017")) {
      holding.push_back(e.path().filename().string());
      EXPECT_NE(text.find("\r\nATTRIB\r\n"), std::string::npos) << e.path();
    }
  }
  EXPECT_GT(files, 1);
  EXPECT_EQ(holding.size(), 1u);
  std::string rm = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(rm.c_str()), 0);
}

}  // namespace
