// Attributed inserts through zvdwg INPUT and OUTPUT as DXF 12: a drawing
// ezdxf makes with many attributed inserts (plain, turned, mirrored,
// scaled unequally, an array, nested three deep, some exploded on input),
// read in and written out, with the models one per drawing and one per
// layer.  Every SEQEND the file holds closes the ATTRIB run of an INSERT
// that announces them (group 66) or the VERTEX run of a POLYLINE, every
// ATTRIB and VERTEX stands in such a run, and ezdxf's audit finds nothing
// but what it finds in its own version-12 files: each SEQEND inside a
// BLOCK definition is taken for one "with invalid owner handle #None",
// one finding per SEQEND written there.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dxw_ent13_fixture.h"
#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

const char kAttribsDrawing[] =
    "import sys, ezdxf\n"
    "doc = ezdxf.new('R12')\n"
    "doc.layers.add('ATT', color=2)\n"
    "doc.layers.add('GEO', color=3)\n"
    "msp = doc.modelspace()\n"
    "tag = doc.blocks.new('TAG')\n"
    "tag.add_circle((0, 0), 1, dxfattribs={'layer': 'GEO'})\n"
    "tag.add_attdef('NAME', (0, 1.2), dxfattribs={'height': 0.3, 'layer': 'ATT'})\n"
    "tag.add_attdef('SIZE', (0, -1.5), dxfattribs={'height': 0.3, 'flags': 1})\n"
    "tag.add_attdef('CONST', (0, -2), dxfattribs={'height': 0.3, 'flags': 2})\n"
    "def att(ref, i, x, y):\n"
    "    ref.add_attrib('NAME', 'n%s' % i, (x, y + 1.2), dxfattribs={'height': 0.3, 'layer': 'ATT'})\n"
    "    ref.add_attrib('SIZE', 's%s' % i, (x, y - 1.5), dxfattribs={'height': 0.3, 'flags': 1})\n"
    "inner = doc.blocks.new('INNER')\n"
    "inner.add_polyline2d([(0, 0), (2, 0), (2, 2)])\n"
    "for i in range(2):\n"
    "    att(inner.add_blockref('TAG', (i * 3, 0)), 'i%d' % i, i * 3, 0)\n"
    "mid = doc.blocks.new('MID')\n"
    "mid.add_line((0, 0), (5, 5))\n"
    "att(mid.add_blockref('TAG', (0, 5)), 'm', 0, 5)\n"
    "mid.add_blockref('INNER', (5, 0), dxfattribs={'rotation': 30})\n"
    "mid.add_blockref('INNER', (5, 8), dxfattribs={'xscale': -1})\n"
    "outer = doc.blocks.new('OUTER')\n"
    "outer.add_blockref('MID', (0, 0))\n"
    "outer.add_blockref('MID', (20, 0), dxfattribs={'xscale': 2, 'yscale': 0.5, 'rotation': 45})\n"
    "att(outer.add_blockref('TAG', (0, -5), dxfattribs={'xscale': 2, 'yscale': 3}), 'o', 0, -5)\n"
    "for i in range(10):\n"
    "    ref = msp.add_blockref('TAG', (i * 4, -20), dxfattribs={'rotation': i * 36, 'layer': 'GEO',\n"
    "                                                          'xscale': -1 if i % 3 == 2 else 1})\n"
    "    att(ref, i, i * 4, -20)\n"
    "for i in range(3):\n"
    "    msp.add_blockref('OUTER', (i * 60, 40), dxfattribs={'rotation': i * 10, 'xscale': 1 + i,\n"
    "                                                       'yscale': 1 + i})\n"
    "msp.add_blockref('OUTER', (0, 100), dxfattribs={'xscale': 2, 'yscale': 1, 'rotation': 30})\n"
    "msp.add_blockref('MID', (100, 100), dxfattribs={'xscale': -1.5, 'yscale': 1.5})\n"
    "att(msp.add_blockref('TAG', (100, -20), dxfattribs={'column_count': 3, 'row_count': 2,\n"
    "                                                   'column_spacing': 4, 'row_spacing': 4}),\n"
    "    'arr', 100, -20)\n"
    "doc.saveas(sys.argv[1])\n";

// What the complex entities of a version-12 file look like.
struct SeqendCheck {
  std::vector<std::string> faults;   // each with its line
  int seqends_in_blocks = 0;
  int attribs = 0, attributed_inserts_in_blocks = 0;
};

SeqendCheck CheckComplexEntities(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  auto trim = [](const std::string &s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  SeqendCheck c;
  std::string section, owner;   // owner: "POLYLINE" or "INSERT" while its run is open
  size_t owner_line = 0;
  int run = 0;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (trim(lines[i]) == "2" && i >= 2 && lines[i - 1] == "SECTION") section = lines[i + 1];
    if (trim(lines[i]) != "0" || (section != "ENTITIES" && section != "BLOCKS")) continue;
    const std::string kind = lines[i + 1];
    const std::string at = " at line " + std::to_string(i + 1);
    if (!owner.empty()) {
      if ((owner == "POLYLINE" && kind == "VERTEX") || (owner == "INSERT" && kind == "ATTRIB")) {
        run++;
        c.attribs += kind == "ATTRIB";
        continue;
      }
      if (kind == "SEQEND") {
        if (owner == "INSERT" && run == 0) c.faults.push_back("a SEQEND without ATTRIBs" + at);
        c.seqends_in_blocks += section == "BLOCKS";
        owner.clear();
        continue;
      }
      c.faults.push_back(owner + " at line " + std::to_string(owner_line) + " not closed by a SEQEND");
      owner.clear();
    }
    if (kind == "VERTEX" || kind == "ATTRIB" || kind == "SEQEND") {
      c.faults.push_back(kind + " that belongs to none" + at);
      continue;
    }
    bool follows = false;
    for (size_t k = i + 2; k + 1 < lines.size() && trim(lines[k]) != "0"; k += 2)
      if (trim(lines[k]) == "66") follows = trim(lines[k + 1]) == "1";
    if (kind == "POLYLINE" || (kind == "INSERT" && follows)) {
      owner = kind;
      owner_line = i + 1;
      run = 0;
      c.attributed_inserts_in_blocks += kind == "INSERT" && section == "BLOCKS";
    }
  }
  return c;
}

// ezdxf's audit of a file: the findings other than the SEQENDs of blocks
// it takes for orphans, and how many of those.
std::string AuditBesidesBlockSeqends(const std::string &dir, const std::string &path, int *seqends) {
  std::string out = dir + "/audit.txt";
  std::string cmd = "/usr/bin/python3 '" ZV_SOURCE_DIR "/dxf/tests/ezdxf_audit.py' '" + path + "' >'" +
                    out + "' 2>&1";
  // The audit's exit status says whether it found anything: its lines
  // say what.
  int status = system(cmd.c_str());
  (void)status;
  std::istringstream in(zvdwg_ReadFile(out));
  std::string rest;
  *seqends = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("fix: Deleted SEQEND(", 0) == 0 && l.find("with invalid owner handle #None.") != std::string::npos)
      (*seqends)++;
    else
      rest += l + "\n";
  }
  return rest;
}

TEST(ZvdwgSeqend, AttributedInsertsGoOutAsDxf12WithEverySeqendOwned) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const std::string root = zvdwg_ScratchDir("seqend");
  fs::copy(ZV_SOURCE_DIR "/examples/store", root + "/store", fs::copy_options::recursive);
  fs::create_directories(root + "/zelvar/dxf");
  const std::string drawn = root + "/zelvar/dxf/drawn.dxf";
  zvdwg_WriteFile(root + "/gen.py", kAttribsDrawing);
  ASSERT_EQ(system(("/usr/bin/python3 '" + root + "/gen.py' '" + drawn + "'").c_str()), 0);

  // The judge on ezdxf's own file: its SEQENDs in blocks are its only
  // findings, one each.
  SeqendCheck own = CheckComplexEntities(zvdwg_ReadFile(drawn));
  EXPECT_EQ(own.faults.size(), 0u);
  int findings = 0;
  EXPECT_EQ(AuditBesidesBlockSeqends(root, drawn, &findings), "");
  EXPECT_EQ(findings, own.seqends_in_blocks);
  EXPECT_GT(own.attributed_inserts_in_blocks, 0);

  const struct {
    const char *name, *bylayer, *model, *layer;
  } runs[] = {
      {"one_model", "NO", "ATT", "BYVIEW"},
      {"per_layer", "TOOVERLAY", "ATTL             par", "BYOVERLAY"},
  };
  for (const auto &r : runs) {
    SCOPED_TRACE(r.name);
    auto go = [&](const char *dir, const std::string &model, const std::string &file) {
      zvdwg_WriteFile(root + "/list.lst",
                      std::string("config_file:\n  config_file_name = \"cfg.cfg\";\n"
                                  "direction_trans:\n  dir = \"") + dir +
                          "\";\n  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
                          "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"" + model +
                          "\", \"" + file + "\"};\n");
      zvdwg_WriteFile(root + "/cfg.cfg", std::string("input:\n  bylayer = \"") + r.bylayer +
                                             "\";\noutput:\n  file_version = \"12\";\n  layer = \"" +
                                             r.layer + "\";\n");
      ZvdwgRun run;
      run.dir = root;
      run.args = {"list.lst"};
      run.store = root + "/store";
      return zvdwg_Run(run, 120);
    };
    const std::string entry = std::string(r.model).substr(0, 4);
    ZvdwgOutcome o = go("INPUT", entry, "drawn.dxf");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    const std::string back = std::string(r.name) + ".dxf";
    o = go("OUTPUT", r.model, back);
    ASSERT_EQ(o.code, 0) << o.out << o.err;

    SeqendCheck got = CheckComplexEntities(zvdwg_ReadFile(root + "/zelvar/dxf/" + back));
    for (const std::string &f : got.faults) ADD_FAILURE() << f;
    EXPECT_GT(got.attributed_inserts_in_blocks, 0);
    EXPECT_GT(got.attribs, 0);
    EXPECT_EQ(AuditBesidesBlockSeqends(root, root + "/zelvar/dxf/" + back, &findings), "");
    EXPECT_EQ(findings, got.seqends_in_blocks);
  }
  zvdwg_RemoveTree(root);
}

}  // namespace
