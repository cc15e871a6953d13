// zvdwg's input direction end to end: drawing lists of DXF files into a
// copy of the sample store, with the faults of one drawing (missing file,
// a file of no known kind, a read that stops early, a walk that cannot
// run, a filing the disk refuses) each reported and counted while the
// later entries still translate, and the store never holding a half-filed
// model nor losing a stored one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dxw_ent13_fixture.h"
#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

const char *const kModels = "store/A/PROJ/DEMO/";

bool Has(const std::string &text, const std::string &what) {
  // The printer breaks lines at 80 columns: compare with blanks for breaks.
  std::string t;
  for (char c : text) {
    char d = c == '\n' ? ' ' : c;
    if (!(d == ' ' && !t.empty() && t.back() == ' ')) t += d;
  }
  return t.find(what) != std::string::npos;
}

struct InScratch {
  std::string root;
  InScratch() {
    root = zvdwg_ScratchDir("input");
    fs::copy(ZV_SOURCE_DIR "/examples/store", root + "/store", fs::copy_options::recursive);
    fs::create_directories(Run("zelvar/dxf"));
    fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf", Dxf("good.dxf"));
    // A file of no known kind, a read cut in the ENTITIES section, and a
    // drawing without a LAYER table.
    zvdwg_WriteFile(Dxf("bad.dxf"), "hello\nworld\n");
    std::string text = zvdwg_ReadFile(Dxf("good.dxf"));
    // Cut inside the second LINE of ENTITIES: the entities before it are
    // whole.
    size_t line = text.find("\r\nLINE\r\n", text.find("ENTITIES"));
    zvdwg_WriteFile(Dxf("cut.dxf"), text.substr(0, text.find("\r\nLINE\r\n", line + 1) + 12));
    // The sample without the entities and the UCS table that become
    // elements: its layers hold entities, none of them translated.
    std::string quiet = text;
    size_t from = quiet.find("  0\r\nTABLE\r\n  2\r\nUCS");
    size_t to = quiet.find("ENDTAB\r\n", from) + 8;
    quiet.erase(from, to - from);
    // The inserts and the dimension of the bolt block go too.
    from = quiet.find("  0\r\nINSERT\r\n");
    to = quiet.find("  0\r\nLINE\r\n", from);
    quiet.erase(from, to - from);
    from = quiet.find("  0\r\nTEXT\r\n", quiet.find("ENTITIES\r\n"));
    to = quiet.find("  0\r\nENDSEC", from);
    quiet.erase(from, to - from);
    zvdwg_WriteFile(Dxf("quiet.dxf"), quiet);
    zvdwg_WriteFile(Dxf("nolayer.dxf"),
                    "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nWALL\n 10\n0.0\n 20\n0.0\n"
                    " 11\n1.0\n 21\n1.0\n  0\nENDSEC\n  0\nEOF\n");
    // What the copied store holds before any run: the sample's models and
    // whatever else a user's runs left in examples/store.
    held = Stored();
  }
  std::vector<std::string> held;
  ~InScratch() { zvdwg_RemoveTree(root); }
  std::string Path(const std::string &p) const { return root + "/" + p; }
  std::string Run(const std::string &p) const { return root + "/run/" + p; }
  std::string Dxf(const std::string &name) const { return Run("zelvar/dxf/" + name); }
  std::string Model(const std::string &name) const { return Path(std::string(kModels) + name); }

  void List(const std::string &entries, const char *overwrite = "YES",
            const char *bylayer = "NO") const {
    zvdwg_WriteFile(Run("list.lst"), std::string("config_file:\n  config_file_name = \"cfg.cfg\";\n"
                                                 "direction_trans:\n  dir = \"INPUT\";\n"
                                                 "  logfile = \"run.log\";\n  overwrite = \"") +
                                         overwrite + "\";\ntranslations:\n  trans_list = " +
                                         entries + ";\n");
    zvdwg_WriteFile(Run("cfg.cfg"), std::string("input:\n  bylayer = \"") + bylayer + "\";\n");
  }
  ZvdwgOutcome Go(const std::string &fault = "") const {
    ZvdwgRun r;
    r.dir = Run("");
    r.args = {"list.lst"};
    r.store = Path("store");
    r.fault = fault;
    return zvdwg_Run(r);
  }
  // Runs the python script with the release ("R12", "R2000") and the
  // drawing to write (zelvar/dxf/R12.dxf ...), its output in R12.out ...;
  // false when a run fails.
  bool Generate(const char *script) const {
    zvdwg_WriteFile(Path("gen.py"), script);
    for (const char *v : {"R12", "R2000"}) {
      std::string cmd = std::string("/usr/bin/python3 '") + Path("gen.py") + "' " + v + " '" +
                        Dxf(std::string(v) + ".dxf") + "' > '" + Path(std::string(v) + ".out") + "'";
      if (system(cmd.c_str()) != 0) return false;
    }
    return true;
  }
  // Models of the store's user folder, and any temporary left there.
  std::vector<std::string> Stored() const {
    std::vector<std::string> out;
    for (auto &e : fs::directory_iterator(Path(kModels))) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::string Entry(const char *model, const char *file) {
  return std::string("{\"A\", \"PROJ\", \"DEMO\", \"") + model + "\", \"" + file + "\"}";
}

TEST(ZvdwgInput, SampleListRunsFromItsFolder) {
  std::string dir = zvdwg_ScratchDir("input-sample");
  fs::copy(ZV_SOURCE_DIR "/examples", dir, fs::copy_options::recursive);
  ZvdwgRun r;
  r.dir = dir;
  r.args = {"input.lst"};
  r.store = dir + "/store";
  r.tmpdir = dir + "/run-tmp";
  fs::create_directory(r.tmpdir);
  ZvdwgOutcome o = zvdwg_Run(r);
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  // The debug dumps of the SPLINEs went to the run's scratch folder, which
  // went with the run: the temporary folder is left as it was.
  for (const auto &e : fs::directory_iterator(r.tmpdir)) ADD_FAILURE() << "left behind: " << e.path();
  EXPECT_TRUE(Has(o.out, "The drawing file zelvar/dxf/sample12.dxf is read as DXF ...")) << o.out;
  EXPECT_TRUE(Has(o.out, "The drawing file zelvar/dxf/sample13.dxf is read as DXF ...")) << o.out;
  EXPECT_TRUE(Has(o.out, "==> Input translation ends ...")) << o.out;
  // Every kind of the samples becomes the filed models' elements.
  EXPECT_TRUE(Has(o.out, "Filing the KAVRO model PROJ, DEMO , INPUT12 ...")) << o.out;
  EXPECT_TRUE(Has(o.out, "Filing the KAVRO model PROJ, DEMO , INPUT13 ...")) << o.out;
  auto kinds_of = [](const std::string &model) {
    std::vector<std::string> kinds;
    size_t at = 0;
    while ((at = model.find("\nELEMENT ", at)) != std::string::npos) {
      at += 9;
      size_t sp = model.find(' ', at);
      size_t end = model.find(' ', sp + 1);
      kinds.push_back(model.substr(sp + 1, end - sp - 1));
    }
    return kinds;
  };
  auto count_in = [](const std::string &model, const std::string &what) {
    size_t n = 0;
    for (size_t at = model.find(what); at != std::string::npos; at = model.find(what, at + 1)) n++;
    return n;
  };
  std::string model = zvdwg_ReadFile(dir + "/store/A/PROJ/DEMO/INPUT12.kvm");
  std::vector<std::string> kinds = kinds_of(model);
  // The version-12 drawing: the lines, circle, arc, point, polylines,
  // trace, solids as rectangle and triangle, 3D line and face and the
  // polyline of a bulge (an arc and a line); the UCS and the coded TEXT.
  for (const char *k : {"100", "200", "210", "300", "540", "1200", "1210", "1220", "950", "1400"})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << k << "\n" << model;
  // The sample's block BOLT: one detail with its pivot and lever points,
  // a ditto, a mirrored 3 x 2 array of dittos, and an insert of unequal
  // scales placed as the block's own entities; its dimension an element
  // with its block's text as its part; the bolt's attribute with its
  // visible text beside the coded TEXT.
  auto count = [&](const std::string &what) { return count_in(model, what); };
  EXPECT_EQ(count("DETAIL 1 \"BOLT\""), 1u) << model;
  EXPECT_EQ(count(" 110 -1 1 :"), 1u) << model;
  EXPECT_EQ(count(" 120 -1 1 :"), 1u) << model;
  EXPECT_EQ(count(" 1050 0 1 :"), 7u) << model;
  EXPECT_EQ(count(" 1300 0 1 :"), 1u) << model;
  EXPECT_EQ(count(" 950 0 1 :"), 1u) << model;
  EXPECT_EQ(count(" 1100 0 1 :"), 1u) << model;
  EXPECT_EQ(count(" 1400 0 1 :"), 3u) << model;
  // The version-13 drawing: a line, the MTEXT of three lines, the LEADER
  // of three vertices (an arrow and a multiline), the ellipse, and the
  // three SPLINEs (by control points, by fit points, and one with a corner
  // in two pieces).
  std::string model13 = zvdwg_ReadFile(dir + "/store/A/PROJ/DEMO/INPUT13.kvm");
  EXPECT_EQ(count_in(model13, " 200 0 1 :"), 1u) << model13;
  EXPECT_EQ(count_in(model13, " 1400 0 1 :"), 3u) << model13;
  EXPECT_EQ(count_in(model13, " 1500 0 1 :"), 1u) << model13;
  EXPECT_EQ(count_in(model13, " 210 0 1 :"), 1u) << model13;
  EXPECT_EQ(count_in(model13, " 400 0 1 :"), 1u) << model13;
  EXPECT_EQ(count_in(model13, " 500 0 1 :"), 4u) << model13;
  EXPECT_TRUE(Has(model13, "\"SECOND LINE\"")) << model13;
  EXPECT_FALSE(Has(o.err, "were not translated -- this build has no translation")) << o.err;
  zvdwg_RemoveTree(dir);
}

TEST(ZvdwgInput, EachFaultOfOneDrawingIsReportedAndTheNextStillRuns) {
  struct Case {
    const char *name, *file, *bylayer;
    std::vector<std::string> err;
  } cases[] = {
      {"missing file", "missing.dxf", "NO", {"File 'zelvar/dxf/missing.dxf' does not exist."}},
      {"no known kind", "bad.dxf", "NO", {"bad.dxf"}},
      {"read incomplete", "cut.dxf", "NO",
       {"was read only up to line", "was not read whole; no KAVRO model of it is filed."}},
      {"no LAYER table", "nolayer.dxf", "TOMODEL",
       {"The drawing file zelvar/dxf/nolayer.dxf has no LAYER table"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    InScratch s;
    s.List(Entry("FIRST", c.file) + ", " + Entry("SECOND", "good.dxf"), "YES", c.bylayer);
    ZvdwgOutcome o = s.Go();
    EXPECT_EQ(o.code, 1) << o.out << o.err;
    for (const std::string &e : c.err) EXPECT_TRUE(Has(o.err, e)) << o.err;
    // The failing drawing's messages are headed by its name, once.
    const std::string heading = std::string("--- Drawing file ") + c.file + " ---";
    EXPECT_TRUE(Has(o.err, heading)) << o.err;
    EXPECT_EQ(o.err.find(heading), o.err.rfind(heading)) << o.err;
    EXPECT_LT(o.err.find(heading), o.err.find(c.err[0])) << o.err;
    // The second entry still ran.
    EXPECT_TRUE(Has(o.out, "The drawing file zelvar/dxf/good.dxf is read as DXF ...")) << o.out;
    EXPECT_TRUE(Has(o.err, "1 of the 2")) << o.err;
    std::vector<std::string> stored = s.Stored();
    for (const std::string &f : stored) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
    if (std::string(c.bylayer) == "NO") {
      // The good drawing is filed; a read that stopped early files
      // nothing.
      std::vector<std::string> want = s.held;
      want.push_back("SECOND.kvm");
      std::sort(want.begin(), want.end());
      EXPECT_EQ(stored, want);
    }
  }
}

TEST(ZvdwgInput, OverwriteNoSkipsAStoredModel) {
  InScratch s;
  std::string before = zvdwg_ReadFile(s.Model("SAMPLE.kvm"));
  s.List(Entry("SAMPLE", "good.dxf"), "NO");
  ZvdwgOutcome o = s.Go();
  // As the output direction refuses an existing file: fatal, exit 1.
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  EXPECT_TRUE(Has(o.err, "*** Fatal (TXLC-MSGID14) *** KAVRO model, SAMPLE , already exists.")) << o.err;
  EXPECT_FALSE(Has(o.out, "is read as")) << o.out;
  EXPECT_EQ(zvdwg_ReadFile(s.Model("SAMPLE.kvm")), before);
}

// The overlay form files a parent even when no layer held an entity: a
// filing the disk refuses is reported, the run exits 1, and the store holds
// neither the parent nor a temporary of it.
TEST(ZvdwgInput, RefusedFilingLeavesNoHalfFiledModel) {
  InScratch s;
  s.List(Entry("NEWONE", "quiet.dxf"), "YES", "TOOVERLAY");
  ZvdwgOutcome ok = s.Go();
  EXPECT_EQ(ok.code, 0) << ok.out << ok.err;
  EXPECT_TRUE(Has(ok.out, "Processing entities in layer A.")) << ok.out;
  EXPECT_TRUE(Has(ok.out, "Filing the KAVRO model PROJ, DEMO , NEWONE par ...")) << ok.out;
  EXPECT_TRUE(fs::exists(s.Model("NEWONE           par.kvm")));
  EXPECT_TRUE(fs::exists(s.Model("NEWONE.kvm")));
  fs::remove(s.Model("NEWONE           par.kvm"));
  fs::remove(s.Model("NEWONE.kvm"));

  ZvdwgOutcome o = s.Go("ZV_bufile=11");
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  EXPECT_TRUE(Has(o.err, "TXLC-MSGID189")) << o.err;
  EXPECT_TRUE(Has(o.err, "The disk is full.")) << o.err;
  // The refused model (now the layer's overlay, the first filed) is not in
  // the store, nor a temporary of it; the parent names no model it lacks.
  for (const std::string &f : s.Stored()) {
    EXPECT_NE(f, "NEWONE.kvm");
    EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
  }
  if (fs::exists(s.Model("NEWONE           par.kvm"))) {
    EXPECT_FALSE(Has(zvdwg_ReadFile(s.Model("NEWONE           par.kvm")), "OVERLAY 1 "));
  }

  // A stored model survives a drawing that fails before its replacement
  // is filed.
  std::string before = zvdwg_ReadFile(s.Model("SAMPLE.kvm"));
  s.List(Entry("SAMPLE", "nolayer.dxf") + ", " + Entry("OTHER", "cut.dxf"), "YES", "TOMODEL");
  o = s.Go();
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  EXPECT_EQ(zvdwg_ReadFile(s.Model("SAMPLE.kvm")), before);
}

// Drawings that ezdxf writes, version 12 and 2000: a block with an
// attribute definition, inserted with its attribute, mirrored and turned,
// and with unequal scales, and a linear dimension ezdxf renders into its
// block.  Each becomes one detail, two dittos, the block's circle placed
// once and a horizontal dimension, whose parts hold the two dittos of its
// arrowheads.
TEST(ZvdwgInput, EzdxfBlocksInsertsAndDimensions) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  InScratch s;
  const char *script =
      "import sys, ezdxf\n"
      "doc = ezdxf.new(sys.argv[1])\n"
      "msp = doc.modelspace()\n"
      "blk = doc.blocks.new(name='BOLT')\n"
      "blk.add_circle((0, 0), 2.5)\n"
      "blk.add_attdef('SIZE', (0, 3), dxfattribs={'height': 1.0})\n"
      "msp.add_blockref('BOLT', (10, 10)).add_auto_attribs({'SIZE': 'M6'})\n"
      "msp.add_blockref('BOLT', (30, 10), dxfattribs={'xscale': -1, 'rotation': 30})\n"
      "msp.add_blockref('BOLT', (50, 10), dxfattribs={'xscale': 2, 'yscale': 1})\n"
      "msp.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(40, 0)).render()\n"
      "doc.saveas(sys.argv[2])\n";
  ASSERT_TRUE(s.Generate(script));
  s.List(Entry("E12", "R12.dxf") + ", " + Entry("E2000", "R2000.dxf"));
  ZvdwgOutcome o = s.Go();
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  for (const char *m : {"E12.kvm", "E2000.kvm"}) {
    SCOPED_TRACE(m);
    std::string model = zvdwg_ReadFile(s.Model(m));
    auto count = [&](const std::string &what) {
      size_t n = 0;
      for (size_t at = model.find(what); at != std::string::npos; at = model.find(what, at + 1))
        n++;
      return n;
    };
    EXPECT_EQ(count("DETAIL 1 \"BOLT\""), 1u) << model;
    EXPECT_EQ(count(" 1050 0 1 :"), 4u) << model;
    EXPECT_EQ(count(" 110 -1 1 :"), 1u) << model;
    EXPECT_EQ(count(" 1300 0 1 :"), 1u) << model;
    EXPECT_EQ(count(" 300 -1 1 :"), 1u) << model;   /* in the detail */
    EXPECT_EQ(count(" 210 0 1 :"), 1u) << model;    /* placed by unequal scales */
  }
  // Every kind is translated.
  EXPECT_FALSE(Has(o.err, "were not translated -- this build has no translation")) << o.err;
}

// An ezdxf drawing of release 12 and one of 2000 whose second block
// definition is renamed to the name of the inserted block before it (its
// BLOCK_RECORD too): the run succeeds, the renamed block is told with the
// file, the name and both lines, and the name's one detail holds the first
// definition's three elements, also with unused blocks translated.
TEST(ZvdwgInput, ABlockNameDefinedTwiceKeepsTheFirstAndIsTold) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  InScratch s;
  const char *script =
      "import sys, ezdxf\n"
      "doc = ezdxf.new(sys.argv[1])\n"
      "a = doc.blocks.new(name='A')\n"
      "a.add_line((0, 0), (1, 0))\n"
      "a.add_line((1, 0), (1, 1))\n"
      "a.add_circle((0, 0), 0.5)\n"
      "doc.blocks.new(name='B').add_line((0, 0), (5, 5))\n"
      "doc.modelspace().add_blockref('A', (10, 10))\n"
      "doc.saveas(sys.argv[2])\n"
      "text = open(sys.argv[2]).read()\n"
      "text = text.replace('\\n  2\\nB\\n', '\\n  2\\nA\\n').replace('\\n  3\\nB\\n', '\\n  3\\nA\\n')\n"
      "open(sys.argv[2], 'w').write(text)\n"
      "lines = text.split('\\n')\n"
      "starts = []\n"
      "for i, line in enumerate(lines):\n"
      "    if line == 'BLOCK' and lines[i - 1].strip() == '0':\n"
      "        j = i + 1\n"
      "        while lines[j].strip() != '2':\n"
      "            j += 2\n"
      "        if lines[j + 1] == 'A':\n"
      "            starts.append(i)\n"
      "print(' '.join(map(str, starts)))\n";
  ASSERT_TRUE(s.Generate(script));
  s.List(Entry("T12", "R12.dxf") + ", " + Entry("T2000", "R2000.dxf"));
  zvdwg_WriteFile(s.Run("cfg.cfg"), "input:\n  bylayer = \"NO\";\n  trans_unused_blks = \"YES\";\n");
  ZvdwgOutcome o = s.Go();
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  for (const char *v : {"R12", "R2000"}) {
    SCOPED_TRACE(v);
    // The lines of the two BLOCK groups 0 of A, from the writer's text.
    std::istringstream at(zvdwg_ReadFile(s.Path(std::string(v) + ".out")));
    long first = 0, second = 0;
    at >> first >> second;
    ASSERT_GT(second, first);
    EXPECT_TRUE(Has(o.err + o.out, "The DXF file " + std::string(v) + ".dxf defines the block 'A' again at line " +
                                       std::to_string(second) + "; the first, at line " + std::to_string(first) +
                                       ", is kept, and the name stands for it alone."))
        << o.err << o.out;
    std::string model = zvdwg_ReadFile(s.Model(std::string(v) == "R12" ? "T12.kvm" : "T2000.kvm"));
    auto count = [&](const std::string &what) {
      size_t n = 0;
      for (size_t i = model.find(what); i != std::string::npos; i = model.find(what, i + 1)) n++;
      return n;
    };
    EXPECT_EQ(count("\"A\""), 1u) << model;
    EXPECT_EQ(count(" 200 -"), 2u) << model;   // the first definition's lines, not the later one's
    EXPECT_EQ(count(" 300 -"), 1u) << model;
  }
}

// The sample model's ditto, symbol instance and dimensions go to DXF
// (dimensions as DIMENSION entities) and come back with their position,
// turn, scale and mirror, their definition points, centre and radius (the
// symbol from the library of the selected drive).
TEST(ZvdwgInput, SampleDittoSymbolAndDimensionsComeBackFromDxf) {
  InScratch s;
  fs::copy(s.Path("store/S/SYMB"), s.Path("store/A/SYMB"), fs::copy_options::recursive);
  zvdwg_WriteFile(s.Run("list.lst"),
                  "config_file:\n  config_file_name = \"cfg.cfg\";\n"
                  "direction_trans:\n  dir = \"OUTPUT\";\n  logfile = \"out.log\";\n"
                  "  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
                  "translations:\n  trans_list = " + Entry("SAMPLE", "back.dxf") + ";\n");
  zvdwg_WriteFile(s.Run("cfg.cfg"), "output:\n  createdimension = \"YES\";\n"
                                    "input:\n  bylayer = \"NO\";\n");
  ZvdwgOutcome out = s.Go();
  ASSERT_EQ(out.code, 0) << out.out << out.err;
  s.List(Entry("BACK", "back.dxf"));
  ZvdwgOutcome in = s.Go();
  ASSERT_EQ(in.code, 0) << in.out << in.err;
  // Of each element of the item type, the words at k + the offsets (k the
  // geometry start, word 2).
  auto words = [&](const std::string &model, const std::string &itype,
                   const std::vector<size_t> &offsets) {
    std::vector<std::vector<double>> got;
    std::istringstream lines(zvdwg_ReadFile(s.Model(model)));
    for (std::string l; std::getline(lines, l);) {
      std::istringstream w(l);
      std::string key, ptr, type;
      w >> key >> ptr >> type;
      if (key != "ELEMENT" || type != itype) continue;
      // Words after the colon; a quoted text word may hold blanks.
      std::vector<std::string> all;
      std::string rest = l.substr(l.find(':') + 1);
      for (size_t i = 0; i < rest.size(); i++) {
        if (rest[i] == ' ') continue;
        size_t j = rest[i] == '"' ? rest.find('"', i + 1) + 1 : rest.find(' ', i);
        if (j == std::string::npos || j == 0) j = rest.size();
        all.push_back(rest.substr(i, j - i));
        i = j;
      }
      size_t k = (size_t)atoi(all[1].c_str());
      std::vector<double> v;
      for (size_t o : offsets) v.push_back(k + o <= all.size() ? atof(all[k + o - 1].c_str()) : NAN);
      got.push_back(v);
    }
    return got;
  };
  struct Kind {
    const char *itype;
    std::vector<size_t> offsets;
  } kinds[] = {{"1050", {0, 1, 2, 3, 5}},
               {"1060", {0, 1, 2, 3, 5}},
               {"1300", {4, 5, 6, 7}},
               {"1305", {5, 6, 7, 8}}};
  for (const Kind &kind : kinds) {
    SCOPED_TRACE(kind.itype);
    std::vector<std::vector<double>> before = words("SAMPLE.kvm", kind.itype, kind.offsets);
    std::vector<std::vector<double>> after = words("BACK.kvm", kind.itype, kind.offsets);
    ASSERT_EQ(before.size(), 1u);
    // The one the sample holds is among those that came back (a hatch
    // comes back as a ditto too).
    bool found = false;
    for (const auto &a : after) {
      bool same = true;
      for (size_t i = 0; same && i < a.size(); i++) same = std::fabs(a[i] - before[0][i]) < 1e-5;
      found = found || same;
    }
    EXPECT_TRUE(found) << zvdwg_ReadFile(s.Model("BACK.kvm"));
  }
}

// The sample store's texts go out to DXF and come back: a text the
// output writes as one TEXT returns with the very same bytes and length.
TEST(ZvdwgInput, TextsGoToDxfAndBack) {
  InScratch s;
  zvdwg_WriteFile(s.Run("out.cfg"), "output:\n  file_version = \"12\";\ninput:\n  textscale = 1.0;\n");
  zvdwg_WriteFile(s.Run("list.lst"),
                  "config_file:\n  config_file_name = \"out.cfg\";\ndirection_trans:\n"
                  "  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
                  "translations:\n  trans_list = " + Entry("SAMPLE", "round.dxf") + ";\n");
  ZvdwgOutcome o = s.Go();
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  zvdwg_WriteFile(s.Run("list.lst"),
                  "config_file:\n  config_file_name = \"out.cfg\";\ndirection_trans:\n"
                  "  dir = \"INPUT\";\n  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
                  "translations:\n  trans_list = " + Entry("BACK", "round.dxf") + ";\n");
  o = s.Go();
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  std::string back = zvdwg_ReadFile(s.Model("BACK.kvm"));
  // Text kind 1, length 11, the eleven bytes.
  EXPECT_TRUE(Has(zvdwg_ReadFile(s.Model("SAMPLE.kvm")), " 1 11 \"HELLO WORLD\" ")) << back;
  EXPECT_TRUE(Has(back, " 1 11 \"HELLO WORLD\" ")) << back;
}

}  // namespace
