// The program end to end on a small fixture store: the DXF files of
// version 12 and 13 it writes for a model of basic elements match the
// committed expected files byte for byte, and pass the project's file-wide
// checker and the ezdxf audit, whether the drawing database holds its
// records in memory (the default budget) or sends every one through its
// block file (KAVRO_RECORD_MEMORY=0).  Set ZVDWG_UPDATE_GOLDEN=1 to rewrite the
// expected files from a run (then inspect them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dxw_fixture.h"
#include "zvdwg_run.h"

namespace {

const std::string kGolden = ZV_SOURCE_DIR "/programs/zvdwg/tests/golden";

struct Case {
  const char *version;
  const char *golden;
  const char *record_memory;  /* KAVRO_RECORD_MEMORY, null: unset */
};

class ZvdwgGolden : public ::testing::TestWithParam<Case> {};

TEST_P(ZvdwgGolden, BasicElementsMatchTheExpectedFile) {
  const Case &c = GetParam();
  if (c.record_memory) setenv("KAVRO_RECORD_MEMORY", c.record_memory, 1);
  else unsetenv("KAVRO_RECORD_MEMORY");
  int code = 0;
  std::string dir = zvdwg_RunOneModel(kGolden + "/store", "BASIC", "basic.dxf",
                                      std::string("output:\n  points = \"YES\";\n  widelines = \"YES\";\n"
                                                  "  file_version = \"") + c.version + "\";\n",
                                      &code);
  unsetenv("KAVRO_RECORD_MEMORY");
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(code, 0) << dxw_ReadFile(dir + "/stderr.txt");

  std::string path = dir + "/zelvar/dxf/basic.dxf";
  std::string text = dxw_ReadFile(path);
  ASSERT_FALSE(text.empty()) << dxw_ReadFile(dir + "/stdout.txt") << dxw_ReadFile(dir + "/stderr.txt");
  dxw_ExpectGoodFile(path, text);

  std::string expected_path = kGolden + "/" + c.golden;
  if (getenv("ZVDWG_UPDATE_GOLDEN")) zvdwg_WriteText(expected_path, text);
  std::string expected = dxw_ReadFile(expected_path);
  EXPECT_TRUE(text == expected) << "the written file " << path
                                << " differs from " << expected_path;
  if (!HasFailure()) (void)system(("rm -rf '" + dir + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Versions, ZvdwgGolden,
                         ::testing::Values(Case{"12", "basic_v12.dxf", nullptr},
                                           Case{"13", "basic_v13.dxf", nullptr},
                                           Case{"12", "basic_v12.dxf", "0"},
                                           Case{"13", "basic_v13.dxf", "0"}),
                         [](const auto &info) {
                           return std::string("V") + info.param.version +
                                  (info.param.record_memory ? "BlockFile" : "");
                         });

}  // namespace
