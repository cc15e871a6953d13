// The program end to end on a small fixture store: the DXF files of
// version 12 and 13 it writes for a model of basic elements match the
// committed expected files byte for byte, and pass the project's file-wide
// checker and the ezdxf audit.  Set ZVDWG_UPDATE_GOLDEN=1 to rewrite the
// expected files from a run (then inspect them before committing).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "dxw_fixture.h"

namespace {

const std::string kGolden = ZV_SOURCE_DIR "/programs/zvdwg/tests/golden";

void WriteText(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// Runs zvdwg in dir on list.txt with the store copied into dir/store
// (filing writes into the store); the exit code.
int RunIn(const std::string &dir) {
  std::string copy = "cp -r '" + kGolden + "/store' '" + dir + "/store'";
  if (system(copy.c_str()) != 0) return -2;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (!freopen("stdout.txt", "w", stdout) || !freopen("stderr.txt", "w", stderr)) _exit(122);
    setenv("KAVRO_STORE", (dir + "/store").c_str(), 1);
    unsetenv("ZVDWG_TRACE");
    unsetenv("KVDEDBG");
    execl(ZVDWG_PROGRAM, ZVDWG_PROGRAM, "list.txt", (char *)nullptr);
    _exit(121);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Case {
  const char *version;
  const char *golden;
};

class ZvdwgGolden : public ::testing::TestWithParam<Case> {};

TEST_P(ZvdwgGolden, BasicElementsMatchTheExpectedFile) {
  const Case &c = GetParam();
  char tmpl[] = "/tmp/zvdwg_golden_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  WriteText(dir + "/list.txt",
            "config_file:\n  config_file_name = \"cfg.txt\";\n"
            "direction_trans:\n  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n"
            "  file_type = \"DXF\";\n"
            "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"BASIC\", \"basic.dxf\"};\n");
  WriteText(dir + "/cfg.txt",
            std::string("output:\n  points = \"YES\";\n  widelines = \"YES\";\n"
                        "  file_version = \"") + c.version + "\";\n");
  int code = RunIn(dir);
  EXPECT_EQ(code, 0) << dxw_ReadFile(dir + "/stderr.txt");

  std::string path = dir + "/zelvar/dxf/basic.dxf";
  std::string text = dxw_ReadFile(path);
  ASSERT_FALSE(text.empty()) << dxw_ReadFile(dir + "/stdout.txt") << dxw_ReadFile(dir + "/stderr.txt");
  dxw_ExpectGoodFile(path, text);

  std::string expected_path = kGolden + "/" + c.golden;
  if (getenv("ZVDWG_UPDATE_GOLDEN")) WriteText(expected_path, text);
  std::string expected = dxw_ReadFile(expected_path);
  EXPECT_TRUE(text == expected) << "the written file " << path
                                << " differs from " << expected_path;
  if (!HasFailure()) (void)system(("rm -rf '" + dir + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Versions, ZvdwgGolden,
                         ::testing::Values(Case{"12", "basic_v12.dxf"}, Case{"13", "basic_v13.dxf"}),
                         [](const auto &info) { return std::string("V") + info.param.version; });

}  // namespace
