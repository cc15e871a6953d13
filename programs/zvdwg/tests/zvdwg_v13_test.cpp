// Version-13 output of the sample end to end: every run writes the same
// bytes (no word of a record is left to chance), no entity is written
// hidden that the model shows, and the symbol's user attribute reaches
// ezdxf with its tag and its invisible flag.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dxw_ent13_fixture.h"
#include "zvdwg_run.h"

namespace {

const std::string kSampleStore = ZV_SOURCE_DIR "/examples/store";

const char *const kConfig13 =
    "output:\n  points = \"YES\";\n  fill = \"YES\";\n  file_version = \"13\";\n";

// The file with the values of the header's date and time variables
// blanked: they are the only words allowed to change from run to run.
std::string WithoutDates(std::string text)
{
  for (const char *var : {"$TDCREATE", "$TDUPDATE", "$TDINDWG", "$TDUSRTIMER"}) {
    size_t at = text.find(std::string(var) + "\r\n");
    if (at == std::string::npos) continue;
    size_t value = text.find("\r\n", text.find("\r\n", at) + 2) + 2;
    size_t end = text.find("\r\n", value);
    text.replace(value, end - value, "-");
  }
  return text;
}

TEST(ZvdwgVersion13, TwoRunsWriteTheSameFile)
{
  std::string files[2];
  for (std::string &f : files) {
    int code = 0;
    std::string dir = zvdwg_RunOneModel(kSampleStore, "SAMPLE", "sample.dxf", kConfig13, &code);
    ASSERT_EQ(code, 0);
    f = zvdwg_ReadFile(dir + "/zelvar/dxf/sample.dxf");
    zvdwg_RemoveTree(dir);
  }
  ASSERT_NE(files[0].find("AC1012"), std::string::npos);
  EXPECT_TRUE(WithoutDates(files[0]) == WithoutDates(files[1]))
      << "the two runs wrote different files";
}

// ezdxf's view of the sample: the entities with group 60 other than 0
// and, per ATTRIB and ATTDEF, tag, invisible flag and value.
TEST(ZvdwgVersion13, EzdxfSeesEveryEntityShownAndTheAttributeHidden)
{
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  int code = 0;
  std::string dir = zvdwg_RunOneModel(kSampleStore, "SAMPLE", "sample.dxf", kConfig13, &code);
  ASSERT_EQ(code, 0);
  zvdwg_WriteFile(dir + "/judge.py",
                  "import sys, ezdxf\n"
                  "d = ezdxf.readfile(sys.argv[1])\n"
                  "def walk(layout):\n"
                  "    for e in layout:\n"
                  "        if e.dxf.get('invisible', 0) != 0:\n"
                  "            print('HIDDEN', e.dxftype(), e.dxf.invisible)\n"
                  "        if e.dxftype() == 'INSERT':\n"
                  "            for a in e.attribs:\n"
                  "                print('ATTRIB', a.dxf.tag, int(a.is_invisible), a.dxf.text)\n"
                  "        if e.dxftype() == 'ATTDEF':\n"
                  "            print('ATTDEF', e.dxf.tag, int(e.is_invisible), e.dxf.text)\n"
                  "walk(d.modelspace())\n"
                  "for b in d.blocks:\n"
                  "    if not b.is_any_layout:\n"
                  "        walk(b)\n");
  std::string cmd = "/usr/bin/python3 '" + dir + "/judge.py' '" + dir +
                    "/zelvar/dxf/sample.dxf' > '" + dir + "/judge.out' 2>&1";
  ASSERT_EQ(system(cmd.c_str()), 0) << zvdwg_ReadFile(dir + "/judge.out");
  std::string seen = zvdwg_ReadFile(dir + "/judge.out");
  // The attribute element 15 of the symbol instance: number 1, text
  // PART-042, written invisible (flags 5) in the block and the insert.
  EXPECT_EQ(seen,
            "ATTRIB ZUA_000015 1 000001 PART-042\n"
            "ATTDEF ZUA_000015 1 000001 PART-042\n");
  zvdwg_RemoveTree(dir);
}

}  // namespace
