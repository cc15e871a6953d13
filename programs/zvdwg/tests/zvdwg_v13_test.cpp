// Version-13 output of the sample end to end: every run writes the same
// bytes (no word of a record is left to chance), no entity is written
// hidden that the model shows, the symbol's user attribute reaches ezdxf
// with its tag and its invisible flag, and LibreCAD draws the dimensions
// placed by INSERTs as it does in version 12.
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

// LibreCAD draws the dimension blocks the INSERTs of a version-13 file
// place (it leaves an INSERT of a "*D" block undrawn there): the sample
// with only those INSERTs kept in its ENTITIES section, printed to PDF,
// strokes as many lines in version 13 as in version 12.
TEST(ZvdwgVersion13, LibreCadDrawsTheDimensionInsertsAsInVersion12)
{
  if (!HaveLibreCad()) JUDGE_MISSING("librecad");
  std::string dir = zvdwg_ScratchDir("v13_librecad");
  zvdwg_WriteFile(dir + "/strokes.py",
                  "import re, sys, zlib, subprocess\n"
                  "src, cut, pdf = sys.argv[1:4]\n"
                  "v = open(src, newline='').read().split('\\r\\n')\n"
                  "pairs = [(v[i], v[i + 1]) for i in range(0, len(v) - 1, 2)]\n"
                  "s = next(k for k, p in enumerate(pairs) if p[0].strip() == '2' and p[1] == 'ENTITIES')\n"
                  "e = next(k for k in range(s, len(pairs)) if pairs[k][0].strip() == '0' and pairs[k][1] == 'ENDSEC')\n"
                  "ents, keep = [], False\n"
                  "for p in pairs[s + 1:e]:\n"
                  "    if p[0].strip() == '0':\n"
                  "        ents.append([p])\n"
                  "    else:\n"
                  "        ents[-1].append(p)\n"
                  "kept = []\n"
                  "for ent in ents:\n"
                  "    kind = ent[0][1]\n"
                  "    if kind not in ('ATTRIB', 'SEQEND'):\n"
                  "        name = next((b for a, b in ent if a.strip() == '2'), '')\n"
                  "        keep = kind == 'INSERT' and name[:2] in ('*D', '*U')\n"
                  "    if keep:\n"
                  "        kept.append(ent)\n"
                  "out = pairs[:s + 1] + [p for ent in kept for p in ent] + pairs[e:]\n"
                  "open(cut, 'w', newline='').write(''.join(a + '\\r\\n' + b + '\\r\\n' for a, b in out))\n"
                  "subprocess.run(['librecad', 'dxf2pdf', '-o', pdf, cut], check=True,\n"
                  "               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)\n"
                  "text = b''\n"
                  "for m in re.finditer(rb'stream\\r?\\n(.*?)endstream', open(pdf, 'rb').read(), re.S):\n"
                  "    try:\n"
                  "        text += zlib.decompress(m.group(1))\n"
                  "    except zlib.error:\n"
                  "        text += m.group(1)\n"
                  "print(len(kept), len(re.findall(rb'\\sl\\s', text)))\n");
  std::string seen[2];
  const char *versions[2] = {"12", "13"};
  for (int i = 0; i < 2; i++) {
    int code = 0;
    std::string run = zvdwg_RunOneModel(
        kSampleStore, "SAMPLE", "sample.dxf",
        std::string("output:\n  createdimension = \"NO\";\n  file_version = \"") + versions[i] + "\";\n",
        &code);
    ASSERT_EQ(code, 0);
    // LibreCAD's settings and runtime files stay in the scratch folder.
    std::string cmd = "cd '" + dir + "' && mkdir -p -m 700 run && HOME='" + dir + "' XDG_RUNTIME_DIR='" +
                      dir + "/run' QT_QPA_PLATFORM=offscreen /usr/bin/python3 strokes.py '" + run +
                      "/zelvar/dxf/sample.dxf' cut" + versions[i] + ".dxf cut" + versions[i] +
                      ".pdf > strokes" + versions[i] + ".txt 2>&1";
    EXPECT_EQ(system(cmd.c_str()), 0) << zvdwg_ReadFile(dir + "/strokes" + versions[i] + ".txt");
    seen[i] = zvdwg_ReadFile(dir + "/strokes" + versions[i] + ".txt");
    zvdwg_RemoveTree(run);
  }
  // The two dimensions' INSERTs, each drawn with its lines and arrows.
  EXPECT_EQ(seen[0].substr(0, 2), "2 ") << seen[0];
  EXPECT_GT(atoi(seen[0].c_str() + 2), 10) << seen[0];
  EXPECT_EQ(seen[1], seen[0]);
  if (!HasFailure()) zvdwg_RemoveTree(dir);
}

}  // namespace
