// zvdwg's input direction end to end: drawing lists of DXF files into a
// copy of the sample store, with the faults of one drawing (missing file,
// a file of no known kind, a read that stops early, a walk that cannot
// run, a filing the disk refuses) each reported and counted while the
// later entries still translate, and the store never holding a half-filed
// model nor losing a stored one.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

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
    zvdwg_WriteFile(Dxf("cut.dxf"), text.substr(0, text.find("ENTITIES") + 200));
    // The sample without the entities and the UCS table that become
    // elements: its layers hold entities, none of them translated.
    std::string quiet = text;
    size_t from = quiet.find("  0\r\nTABLE\r\n  2\r\nUCS");
    size_t to = quiet.find("ENDTAB\r\n", from) + 8;
    quiet.erase(from, to - from);
    from = quiet.find("  0\r\nTEXT\r\n");
    to = quiet.find("  0\r\nENDSEC", from);
    quiet.erase(from, to - from);
    zvdwg_WriteFile(Dxf("quiet.dxf"), quiet);
    zvdwg_WriteFile(Dxf("nolayer.dxf"),
                    "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nWALL\n 10\n0.0\n 20\n0.0\n"
                    " 11\n1.0\n 21\n1.0\n  0\nENDSEC\n  0\nEOF\n");
  }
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

const std::vector<std::string> kSampleStore = {"OVERLAY1.kvm", "PARENT.kvm", "SAMPLE.kvm"};

TEST(ZvdwgInput, SampleListRunsFromItsFolder) {
  std::string dir = zvdwg_ScratchDir("input-sample");
  fs::copy(ZV_SOURCE_DIR "/examples", dir, fs::copy_options::recursive);
  ZvdwgRun r;
  r.dir = dir;
  r.args = {"input.lst"};
  r.store = dir + "/store";
  ZvdwgOutcome o = zvdwg_Run(r);
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_TRUE(Has(o.out, "The DXF model zelvar/dxf/sample12.dxf is being parsed ...")) << o.out;
  EXPECT_TRUE(Has(o.out, "==> Input translation ends ...")) << o.out;
  // Every kind of the sample becomes the filed model's elements.
  EXPECT_TRUE(Has(o.out, "Filing the KAVRO model PROJ, DEMO , INPUT12 ...")) << o.out;
  std::string model = zvdwg_ReadFile(dir + "/store/A/PROJ/DEMO/INPUT12.kvm");
  std::vector<std::string> kinds;
  size_t at = 0;
  while ((at = model.find("\nELEMENT ", at)) != std::string::npos) {
    at += 9;
    size_t sp = model.find(' ', at);
    size_t end = model.find(' ', sp + 1);
    kinds.push_back(model.substr(sp + 1, end - sp - 1));
  }
  // The lines, circle, arc, point, polylines, trace, solids as rectangle
  // and triangle, 3D line and face and the polyline of a bulge (an arc and
  // a line); the UCS, the coded TEXT, the MTEXT of three lines and the
  // LEADER of three vertices (an arrow and a multiline).
  for (const char *k : {"100", "200", "210", "300", "540", "1200", "1210", "1220", "950", "1400", "1500"})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << k << "\n" << model;
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "1400"), 4) << model;
  EXPECT_TRUE(Has(model, "\"SECOND LINE\"")) << model;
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
      {"read incomplete", "cut.dxf", "NO", {"was read only up to line"}},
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
    // The second entry still ran.
    EXPECT_TRUE(Has(o.out, "The DXF model zelvar/dxf/good.dxf is being parsed ...")) << o.out;
    EXPECT_TRUE(Has(o.err, "1 of the 2")) << o.err;
    std::vector<std::string> stored = s.Stored();
    for (const std::string &f : stored) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
    if (std::string(c.bylayer) == "NO") {
      // The good drawing is filed; a read that stopped early is filed as
      // far as it was read.
      std::vector<std::string> want = kSampleStore;
      want.push_back("SECOND.kvm");
      if (std::string(c.file) == "cut.dxf") want.insert(want.begin(), "FIRST.kvm");
      EXPECT_EQ(stored, want);
    }
  }
}

TEST(ZvdwgInput, OverwriteNoSkipsAStoredModel) {
  InScratch s;
  std::string before = zvdwg_ReadFile(s.Model("SAMPLE.kvm"));
  s.List(Entry("SAMPLE", "good.dxf"), "NO");
  ZvdwgOutcome o = s.Go();
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_TRUE(Has(o.err, "KAVRO model, SAMPLE , already exists.")) << o.err;
  EXPECT_FALSE(Has(o.out, "is being parsed")) << o.out;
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
