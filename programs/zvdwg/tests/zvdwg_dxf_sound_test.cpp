// Drawings that other programs write, or sound drawings bent a little as
// such programs bend them, read in by zvdwg's input direction: what holds
// no real fault is filed whole, and what the reader leaves out is told with
// the drawing file and the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dxw_ent13_fixture.h"
#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder with a copy of the sample store and an input list of
// one drawing, zelvar/dxf/NAME, filed as the model IN.
struct Scratch {
  std::string root;
  Scratch() {
    root = zvdwg_ScratchDir("dxf-sound");
    fs::copy(ZV_SOURCE_DIR "/examples/store", root + "/store", fs::copy_options::recursive);
    fs::create_directories(root + "/run/zelvar/dxf");
  }
  ~Scratch() { zvdwg_RemoveTree(root); }
  std::string Dxf(const std::string &name) const { return root + "/run/zelvar/dxf/" + name; }
  std::string Model() const { return root + "/store/A/PROJ/DEMO/IN.kvm"; }
  ZvdwgOutcome Input(const std::string &name) const {
    fs::remove(Model());
    zvdwg_WriteFile(root + "/run/list.lst",
                    "config_file:\n  config_file_name = \"cfg.cfg\";\n"
                    "direction_trans:\n  dir = \"INPUT\";\n  logfile = \"run.log\";\n"
                    "  overwrite = \"YES\";\n"
                    "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"IN\", \"" + name + "\"};\n");
    zvdwg_WriteFile(root + "/run/cfg.cfg", "input:\n  bylayer = \"NO\";\n");
    ZvdwgRun r;
    r.dir = root + "/run";
    r.args = {"list.lst"};
    r.store = root + "/store";
    return zvdwg_Run(r);
  }
  // The elements of the filed model (0 when none was filed).
  int Elements() const {
    if (!fs::exists(Model())) return 0;
    const std::string m = zvdwg_ReadFile(Model());
    int n = 0;
    for (size_t at = m.find("\nELEMENT "); at != std::string::npos; at = m.find("\nELEMENT ", at + 1)) n++;
    return n;
  }
};

// Runs a python script with ezdxf: its exit status.
int Ezdxf(const Scratch &s, const std::string &script, const std::string &args) {
  zvdwg_WriteFile(s.root + "/gen.py", "import sys, ezdxf\n" + script);
  const std::string cmd = "/usr/bin/python3 '" + s.root + "/gen.py' " + args + " >'" + s.root + "/gen.out' 2>&1";
  return system(cmd.c_str());
}

// An ATTRIB after an INSERT that does not announce attributes (its group
// 66 removed, as some writers leave it out): ezdxf loads it; the reader
// leaves the ATTRIB and its SEQEND out, names the file and their lines, and
// files the rest (the block's circle in its detail, the detail's pivot and
// lever points, the ditto and the LINE after it).  Before, the whole drawing
// was refused and nothing filed.
TEST(ZvdwgDxfSound, AnAttribAfterAnInsertWithout66IsLeftOutWithAWarning) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  Scratch s;
  ASSERT_EQ(Ezdxf(s,
                  "doc = ezdxf.new('R12')\n"
                  "msp = doc.modelspace()\n"
                  "blk = doc.blocks.new(name='B1')\n"
                  "blk.add_circle((0, 0), 2.0)\n"
                  "blk.add_attdef('TAG', (0, 3), dxfattribs={'height': 1.0})\n"
                  "msp.add_blockref('B1', (10, 10)).add_attrib('TAG', 'V', (10, 13))\n"
                  "msp.add_line((0, 0), (5, 5))\n"
                  "doc.saveas(sys.argv[1])\n",
                  "'" + s.Dxf("full.dxf") + "'"),
            0)
      << zvdwg_ReadFile(s.root + "/gen.out");
  std::string text = zvdwg_ReadFile(s.Dxf("full.dxf"));
  const size_t insert = text.find("\nINSERT\n", text.find("ENTITIES"));
  const size_t pair = text.find(" 66\n1\n", insert);
  ASSERT_NE(pair, std::string::npos);
  ASSERT_LT(pair, text.find("\nATTRIB\n", insert));
  text.erase(pair, 6);
  zvdwg_WriteFile(s.Dxf("no66.dxf"), text);
  // The lines of the ATTRIB's and the SEQEND's names.
  auto line_of = [&](const char *what) {
    const size_t at = text.find(what, insert);
    return 1 + (int)std::count(text.begin(), text.begin() + (long)at + 1, '\n');
  };
  const int attrib = line_of("\nATTRIB\n"), seqend = line_of("\nSEQEND\n");

  ZvdwgOutcome o = s.Input("no66.dxf");
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(s.Elements(), 5) << zvdwg_ReadFile(s.Model());
  const std::string err = zvdwg_Flat(o.err);
  EXPECT_NE(err.find("*** Warning (DXR-LEFT_OUT_OF_RUN) *** 2 VERTEX, ATTRIB or SEQEND records of the DXF "
                     "file no66.dxf stand outside the run of every POLYLINE or INSERT and are left out. "
                     "The first is the record 'ATTRIB' at line " + std::to_string(attrib) +
                     "; others at lines " + std::to_string(seqend) + "."),
            std::string::npos)
      << o.err;
  // The drawing as ezdxf wrote it files the attribute too.
  o = s.Input("full.dxf");
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(s.Elements(), 7) << zvdwg_ReadFile(s.Model());
}

// The warnings a read of a sound drawing must not print: the damage the
// DXF reader tells.
const char *const kDamage[] = {"DXR-LACKING", "DXR-PASSED_OVER", "DXR-GIVEN_AGAIN_SUM", "DXR-COUNTS_DIFFER",
                               "DXR-LEFT_OUT_OF_RUN", "*** Error"};

// The project's own sample drawings are sound: they read with no warning of
// damage.  What the version-12 one holds that a reader may miss -- a TEXT
// without the handle the drawing's entities bear -- is a notice with the
// file and the line.  Before, each printed a warning of a lacking group (the
// TEXT's handle; the LEADER's colour 77, which other writers leave out).
TEST(ZvdwgDxfSound, TheProjectsSampleDrawingsReadWithNoWarningOfDamage) {
  Scratch s;
  for (const char *name : {"sample12.dxf", "sample13.dxf"}) {
    SCOPED_TRACE(name);
    fs::copy_file(std::string(ZV_SOURCE_DIR "/examples/zelvar/dxf/") + name, s.Dxf(name));
    ZvdwgOutcome o = s.Input(name);
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_GT(s.Elements(), 0);
    for (const char *d : kDamage) EXPECT_EQ(o.err.find(d), std::string::npos) << d << "\n" << o.err;
    if (std::string(name) == "sample12.dxf") {
      EXPECT_NE(zvdwg_Flat(o.err).find("*** Information (DXR-NO_HANDLES) *** 1 items of the DXF file sample12.dxf "
                                       "bear no handle (group 5), though the drawing's items bear handles; each is "
                                       "read without one. The first begins at line 1865."),
                std::string::npos)
          << o.err;
    }
  }
}

// Drawings ezdxf writes with its full set-up (line types, text and
// dimension styles, a VPORT, layers with line weights and plot styles),
// version 12, 2000 and 2018, holding a line, a circle, a text, an MTEXT
// (not in version 12) and an INSERT: no warning of damage.  What releases
// after 13 give their items and the reader does not take (owners, line
// weights, the VPORT's and DIMSTYLE's later groups, the DIMSTYLE's second
// group 70 of release 2007 and later, the TABLE heads' owners and
// markers) is one notice.  Before,
// the R2000 and R2018 drawings printed warnings of groups passed over and
// lacking, and the second group 70 replaced the dimension style's flags;
// the MTEXT, which ezdxf writes without its drawing direction (group 72,
// 1 when left out), was told as lacking it; and a SPLINE and a LEADER
// (not in version 12), which ezdxf writes without a spline's default
// tolerances (groups 42, 43) and without the height and width of an
// annotation the LEADER has not (40, 41), were told as lacking them.
// Each version from 2000 to 2018 also holds an ATTDEF and an ATTRIB of
// every alignment, and 2018 an ATTDEF and an ATTRIB of several lines (an
// embedded MTEXT) and an MTEXT of columns: no warning of damage and no
// text told as mirrored.  Before, the 2018 drawing's attribute subclass
// (its own groups 71, 72 and 11) made the ATTRIBs given again and mirrored
// and a left-aligned ATTDEF lack its alignment point, and the embedded
// objects' groups were passed over as damage or given again.
TEST(ZvdwgDxfSound, EzdxfDrawingsOfLaterReleasesReadWithNoWarningOfDamage) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  Scratch s;
  ASSERT_EQ(Ezdxf(s,
                  "from ezdxf.enums import TextEntityAlignment as A\n"
                  "for v in ('R12', 'R2000', 'R2004', 'R2007', 'R2010', 'R2013', 'R2018'):\n"
                  "    doc = ezdxf.new(v, setup=True)\n"
                  "    msp = doc.modelspace()\n"
                  "    blk = doc.blocks.new(name='B1')\n"
                  "    blk.add_circle((0, 0), 1.0)\n"
                  "    msp.add_line((0, 0), (5, 5))\n"
                  "    msp.add_circle((3, 3), 2.0)\n"
                  "    msp.add_text('T', dxfattribs={'height': 1.0})\n"
                  "    if v != 'R12':\n"
                  "        msp.add_mtext('M', dxfattribs={'char_height': 1.0})\n"
                  "        msp.add_spline([(0, 0), (2, 3), (5, 1), (8, 4)])\n"
                  "        msp.add_leader([(1, 1), (4, 3), (6, 3)])\n"
                  "    ins = msp.add_blockref('B1', (8, 8))\n"
                  "    if v == 'R12':\n"
                  "        doc.saveas(sys.argv[1] + '/' + v + '.dxf')\n"
                  "        continue\n"
                  "    for k, al in enumerate(A):\n"
                  "        d = blk.add_attdef('T%d' % k, (0, 2 * k), 'd', dxfattribs={'height': 1.0})\n"
                  "        d.set_placement((0, 2 * k), (4, 2 * k), align=al)\n"
                  "        a = ins.add_attrib('T%d' % k, 'v%d' % k, (8, 8 + 2 * k), dxfattribs={'height': 1.0})\n"
                  "        a.set_placement((8, 8 + 2 * k), (12, 8 + 2 * k), align=al)\n"
                  "    if v == 'R2018':\n"
                  "        lines = doc.blocks.new(name='B2')\n"
                  "        d = lines.add_attdef('ML', (0, 0), 'x', dxfattribs={'height': 1.0})\n"
                  "        d.embed_mtext(msp.add_mtext('one\\\\Ptwo', dxfattribs={'char_height': 1.0}))\n"
                  "        a = msp.add_blockref('B2', (20, 0)).add_attrib('ML', 'x', (20, 0), dxfattribs={'height': 1.0})\n"
                  "        a.embed_mtext(msp.add_mtext('three\\\\Pfour', dxfattribs={'char_height': 1.0, 'insert': (20, 0)}))\n"
                  "        msp.add_mtext_static_columns(['col one', 'col two'], width=5, gutter_width=1, height=10,\n"
                  "                                     dxfattribs={'char_height': 1.0, 'insert': (30, 0)})\n"
                  "    doc.saveas(sys.argv[1] + '/' + v + '.dxf')\n",
                  "'" + s.root + "/run/zelvar/dxf'"),
            0)
      << zvdwg_ReadFile(s.root + "/gen.out");
  for (const char *v : {"R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"}) {
    SCOPED_TRACE(v);
    ZvdwgOutcome o = s.Input(std::string(v) + ".dxf");
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    /* Each of the 15 ATTRIBs a user attribute and a text. */
    EXPECT_GE(s.Elements(), std::string(v) == "R12" ? 4 : 7 + 2 * 15) << zvdwg_ReadFile(s.Model());
    for (const char *d : kDamage) EXPECT_EQ(o.err.find(d), std::string::npos) << d << "\n" << o.err;
    EXPECT_EQ(zvdwg_Flat(o.err).find("mirrored"), std::string::npos) << o.err;
    if (std::string(v) != "R12") {
      EXPECT_NE(zvdwg_Flat(o.err).find("*** Information (DXR-LATER_GROUPS) ***"), std::string::npos) << o.err;
    }
  }
}

// What the reader and the input tell of an INSERT whose block the file does
// not define and of a DIMENSION that names no block: each is kept (the
// DIMENSION filed, the INSERT then left out by the input), so each is a
// warning, naming the drawing file and the line.  Before, both were errors
// in a run that exits 0, the reader's without the file, the input's with
// neither file nor place.
TEST(ZvdwgDxfSound, AnUndefinedOrUnnamedBlockIsAWarningWithTheFileAndLine) {
  Scratch s;
  zvdwg_WriteFile(s.Dxf("blocks.dxf"),
                  "0\nSECTION\n2\nENTITIES\n"
                  "0\nINSERT\n8\n0\n2\nNOPE\n10\n1\n20\n1\n"
                  "0\nDIMENSION\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n13\n0\n23\n0\n14\n10\n24\n0\n70\n0\n"
                  "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                  "0\nENDSEC\n0\nEOF\n");
  ZvdwgOutcome o = s.Input("blocks.dxf");
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  const std::string err = zvdwg_Flat(o.err);
  EXPECT_EQ(err.find("*** Error"), std::string::npos) << o.err;
  for (const char *says :
       {"*** Warning (DXR-UNDEFINED_BLOCK) *** Block 'NOPE' named at line 5 is not defined in the DXF file "
        "blocks.dxf; the entity is kept without it.",
        "*** Warning (DXR-NO_BLOCK_NAMED) *** The entity at line 15 of the DXF file blocks.dxf names no block "
        "(group 2); it is kept without one.",
        "Insert entity not translated -- block NOPE is not defined in the drawing (drawing file "
        "zelvar/dxf/blocks.dxf, line 5). Handle - none"})
    EXPECT_NE(err.find(says), std::string::npos) << says << "\n" << o.err;
  EXPECT_NE(err.find("*** Warning (TXLI-NOTTRANSHANDLE) *** Insert entity not translated"), std::string::npos)
      << o.err;
}

}  // namespace
