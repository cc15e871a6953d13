// Annotations end to end through the program on the README's sample:
// arrows, multi-arrows, balloons, deltas and the composite delta with its
// line, the textline, the section arrow, rivet and triangles reach
// sample.dxf (none is listed as an unsupported type), and the file passes
// the project's checker and the ezdxf audit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dxw_fixture.h"
#include "zvdwg_run.h"

namespace {

// The values of group `code` of every record of `kind`, in file order.
std::vector<std::string> Values(const std::string &file, const char *kind, int code) {
  std::vector<std::string> out;
  auto g = dxw_Groups(file);
  for (size_t i = 0; i < g.size(); i++) {
    if (g[i].first != 0 || g[i].second != kind) continue;
    for (size_t j = i + 1; j < g.size() && g[j].first != 0; j++)
      if (g[j].first == code) out.push_back(g[j].second);
  }
  return out;
}

TEST(ZvdwgAnnotations, SampleAnnotationsReachTheFile) {
  std::string dir = zvdwg_ScratchDir("annot");
  ASSERT_FALSE(dir.empty());
  std::string copy = "cp '" ZV_SOURCE_DIR "/examples/sample.lst' '" + dir + "/list.txt' && cp '"
                     ZV_SOURCE_DIR "/examples/sample.cfg' '" + dir + "/'";
  ASSERT_EQ(system(copy.c_str()), 0);
  EXPECT_EQ(zvdwg_RunIn(dir, ZV_SOURCE_DIR "/examples/store"), 0)
      << zvdwg_ReadFile(dir + "/stderr.txt");
  std::string out = zvdwg_ReadFile(dir + "/stdout.txt");
  std::string err = zvdwg_ReadFile(dir + "/stderr.txt");
  for (const char *type : {"1220", "1230", "1240", "1500", "1502", "1510", "1511", "1520", "1530"}) {
    EXPECT_EQ(out.find(std::string("Type - ") + type), std::string::npos) << type << "\n" << out;
    EXPECT_EQ(err.find(std::string("Type - ") + type), std::string::npos) << type << "\n" << err;
  }

  std::string path = dir + "/zelvar/dxf/sample.dxf";
  std::string sample = zvdwg_ReadFile(path);
  ASSERT_FALSE(sample.empty());
  dxw_ExpectGoodFile(path, sample);

  auto texts = Values(sample, "TEXT", 1);
  for (const char *want : {"NOTE", "7", "A", "LINE", "C"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  // The section arrow's head and the filled triangle; the balloon, the
  // dot's and the circle's; two delta outlines of three arcs and the arc.
  EXPECT_EQ(dxw_Count(sample, "\r\nSOLID\r\n"), 2);
  EXPECT_EQ(Values(sample, "ARC", 40).size(), 7u);
  // The composite delta's line (55, 140) - (65, 140).
  auto x = Values(sample, "LINE", 10), y = Values(sample, "LINE", 20);
  bool member = false;
  for (size_t i = 0; i < x.size() && i < y.size(); i++)
    member = member || (std::stod(x[i]) == 55.0 && std::stod(y[i]) == 140.0);
  EXPECT_TRUE(member);
  if (!HasFailure()) zvdwg_RemoveTree(dir);
}

}  // namespace
