// Round trips through the zvdwg program, both directions, end to end:
// drawings python3-ezdxf writes (version 12 and 2000) read in, written out
// as DXF 12 and DXF 13 and read in again, and the sample store written
// out, read in, written and read again.  Compared with ezdxf (entities per
// layer and kind, the box of each layer) and element by element (counts
// per item type and subpart, the words of each element); what a direction
// turns into other kinds (a 3-D face into an outline, a spline into a
// polyline) is stated in the tables below with its reason.  And drawings
// of every dimension kind, of python3-ezdxf and of other programs (the
// shared DWG samples), read in and written out: each dimension's block
// draws what the original's did.  And the sample store and a store of every
// element kind the output direction writes, out as DWG 12 and 13 and in
// again, compared element by element with the same store through DXF.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "drawingdb/ddb.h"
#include "dwg/dwgx.h"
#include "dxf/dxr.h"
#include "dxf/dxw.h"
#include "drawingfile/read/tests/dwgt_judge.h"
#include "dxw_ent13_fixture.h"
#include "programs/zvndf/tests/kvm_model.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"
#include "zvdwg_run.h"
#include "zvdwg_trip5.h"

namespace fs = std::filesystem;

namespace {

using trip5::CountOf;
using trip5::Entry;
using trip5::ExpectOnce;
using trip5::ExpectSameFiled;
using trip5::Ezdxf;
using trip5::FiledOf;
using trip5::ReadFiled;
using trip5::Show;
using trip5::Trip;
typedef kvm::Filed FiledModel;

// The name the input direction gives the model of a further layer (or
// the parent model): the entry's model name filled with blanks to 17
// characters, then the suffix.
std::string Suffixed(const std::string &model, const std::string &suffix) {
  return model + std::string(17 - model.size(), ' ') + suffix;
}

// ezdxf's view of a DXF file: per layer and kind the count ("LAYER KIND"),
// per layer the box of the geometry (xmin, ymin, xmax, ymax) and the texts
// ("LAYER X Y HEIGHT STRING", those of inserts and dimensions too).  A
// text's own box is left out: ezdxf measures it with the fonts the machine
// has, so it would answer differently from one machine to the next.
struct Judged {
  std::map<std::string, int> counts;
  std::map<std::string, std::vector<double>> boxes;
  std::vector<std::string> texts;
  std::string raw;
};

Judged Judge(const std::string &dir, const std::string &file) {
  Judged j;
  std::string cmd = "/usr/bin/python3 '" ZV_SOURCE_DIR "/programs/zvdwg/tests/ezdxf_trip.py' judge '" +
                    file + "' > '" + dir + "/judge.out' 2>&1";
  int rc = system(cmd.c_str());
  j.raw = zvdwg_ReadFile(dir + "/judge.out");
  EXPECT_EQ(rc, 0) << j.raw;
  std::istringstream in(j.raw);
  for (std::string what; in >> what;) {
    std::string layer, kind;
    if (what == "COUNT") {
      int n = 0;
      in >> layer >> kind >> n;
      j.counts[layer + " " + kind] = n;
    } else if (what == "BOX") {
      std::vector<double> b(4);
      in >> layer >> b[0] >> b[1] >> b[2] >> b[3];
      j.boxes[layer] = b;
    } else if (what == "TEXT") {
      std::string rest;
      std::getline(in, rest);
      j.texts.push_back(rest.substr(rest.find_first_not_of(' ')));
    }
  }
  return j;
}

void ExpectBoxes(const Judged &j, const std::map<std::string, std::vector<double>> &want) {
  ASSERT_EQ(j.boxes.size(), want.size()) << j.raw;
  for (const auto &[layer, b] : want) {
    auto it = j.boxes.find(layer);
    ASSERT_NE(it, j.boxes.end()) << layer << "\n" << j.raw;
    for (int i = 0; i < 4; i++) EXPECT_NEAR(it->second[i], b[i], 2e-3) << layer << " " << i;
  }
}

// Elements per item type and subpart ("itype/subpart").
std::map<std::string, int> PerItemType(const kvm::Model &m) {
  std::map<std::string, int> n;
  for (const kvm::Element &e : m.elements)
    n[std::to_string(e.itype) + "/" + std::to_string(e.subpart)]++;
  return n;
}

// ---- ezdxf drawings: file -> store -> file -> store -------------------------------------------

struct EzdxfCase {
  const char *version;   // what ezdxf writes: "R12" or "R2000"
  int out;               // the version zvdwg writes back: 12 or 13
};

class ZvdwgEzdxfTrip : public ::testing::TestWithParam<EzdxfCase> {};

TEST_P(ZvdwgEzdxfTrip, DrawingComesBackWithEveryEntity) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const EzdxfCase c = GetParam();
  const bool r2000 = std::string(c.version) == "R2000";
  Trip t("ezdxf_trip");
  std::string cmd = "/usr/bin/python3 '" ZV_SOURCE_DIR "/programs/zvdwg/tests/ezdxf_trip.py' write " +
                    std::string(c.version) + " '" + t.Dxf("drawn.dxf") + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);

  // In: a model per layer and their parent; the dimension an element
  // that carries its block's entities as its parts (the sample's setting).
  const std::string in_cfg = "input:\n  bylayer = \"YES\";\n  dimexplode = \"NO\";\n";
  ZvdwgOutcome o = t.Run("INPUT", {{"D", "drawn.dxf"}}, in_cfg);
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  // Out: the parent, each layer model on a layer of its name; points on;
  // dimensions as DIMENSION records, which come back in as dimensions.
  const std::string out_cfg = "output:\n  file_version = \"" + std::to_string(c.out) +
                              "\";\n  layer = \"BYOVERLAY\";\n  points = \"YES\";\n"
                              "  createdimension = \"YES\";\n";
  o = t.Run("OUTPUT", {{Suffixed("D", "par"), "back.dxf"}}, out_cfg);
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(o.err.find("not translated"), std::string::npos) << o.err;

  Judged was = Judge(t.dir, t.Dxf("drawn.dxf"));
  Judged now = Judge(t.dir, t.Dxf("back.dxf"));
  // What ezdxf wrote: layer A in both versions, layer B (the version-13
  // entities) in R2000 only.
  std::map<std::string, int> drawn = {
      {"A 3DFACE", 1}, {"A ARC", 1},  {"A CIRCLE", 1}, {"A DIMENSION", 1}, {"A INSERT", 1},
      {"A LINE", 2},   {"A POINT", 1}, {"A POLYLINE", 1}, {"A SOLID", 2},     {"A TEXT", 1}};
  if (r2000) drawn.insert({{"B ELLIPSE", 1}, {"B MTEXT", 1}, {"B SPLINE", 2}});
  EXPECT_EQ(was.counts, drawn) << Show(was.counts);
  // What comes back.  Layer A is the model of the entry's name (D), layer
  // B that of the next layer model, blanks made "_".  On A:
  // - ARC +1, LINE +3, POLYLINE -1: the bulge polyline comes in as its
  //   arc segment and its three straight ones;
  // - POLYLINE +1, 3DFACE -1: the 3-D face in the plane comes in as a
  //   closed outline, written as a POLYLINE;
  // - TEXT +1: the ATTRIB's value comes in as a text beside the user
  //   attribute, which goes out again on the INSERT as a hidden ATTRIB;
  // - the two SOLIDs come back as SOLIDs (a rectangle and a triangle);
  // - the dimension comes back as a DIMENSION, its block's entities (its
  //   dimension and extension lines, two arrowhead INSERTs, its text and
  //   its three definition points) in its block.
  std::map<std::string, int> back = {
      {"D ARC", 2},    {"D CIRCLE", 1},   {"D DIMENSION", 1}, {"D INSERT", 1}, {"D LINE", 5},
      {"D POINT", 1},  {"D POLYLINE", 1}, {"D SOLID", 2},     {"D TEXT", 2}};
  // On B: MTEXT -1, TEXT +2: the MTEXT's two lines as texts; SPLINE -2,
  // POLYLINE +2: a spline goes out as a polyline through points on its
  // curve; version 12 has no ELLIPSE: it goes out as a chain of 257
  // points, more than a multiline holds (200), so as the two POLYLINEs
  // the input files it as, the second starting where the first ends.
  const std::string b = Suffixed("D", "001");
  std::string b_layer = b;
  for (char &ch : b_layer)
    if (ch == ' ') ch = '_';
  if (r2000) {
    back[b_layer + " TEXT"] = 2;
    back[b_layer + " POLYLINE"] = c.out == 12 ? 4 : 2;
    if (c.out == 13) back[b_layer + " ELLIPSE"] = 1;
  }
  EXPECT_EQ(now.counts, back) << Show(now.counts);

  // Boxes of the geometry: the drawn layers, and the same layers back
  // (the pivot and lever points that every detail gets are not written:
  // the block carries them).  B's top differs: the fit-point spline has
  // no end tangents, and its ends here follow from the points
  // (not-a-knot), where ezdxf draws other ends.
  std::map<std::string, std::vector<double>> drawn_boxes = {{"A", {0, -10.041, 160, 70}}};
  if (r2000) drawn_boxes["B"] = {0, 115, 110, 130.073};
  ExpectBoxes(was, drawn_boxes);
  std::map<std::string, std::vector<double>> back_boxes = {{"D", {0, -10.041, 160, 70}}};
  if (r2000) back_boxes[b_layer] = {0, 115, 110, 130.938};
  ExpectBoxes(now, back_boxes);
  // Texts by layer, insertion point, height and string (in the judge's
  // order), where the two sides differ by what the directions do:
  // - the dimension's text comes back left-aligned where its layout starts
  //   it, where the original is centred at (30, -10): a TEXT of the
  //   dimension's block (version 12) at (29.167, -10.5), as Kavro centres
  //   its glyphs; an MTEXT (version 2000) at (29, -10.5), where the
  //   drawing lays out its line;
  // - the ATTRIB's value comes back as it was and the user attribute beside
  //   it goes out as a hidden ATTRIB of its number and text at the
  //   insert's origin;
  // - the MTEXT's two lines come back as two texts where the drawing lays
  //   them out: the first baseline a height below its top (100), the next
  //   5/3 of the height below that.
  std::vector<std::string> drawn_texts = {"A 100.000 23.000 1.000 M6", "A 30.000 -10.000 1.000 60",
                                          "A 5.000 60.000 2.500 PUMP"};
  if (r2000) drawn_texts.push_back("B 0.000 100.000 2.000 FIRST LINE|SECOND LINE");
  EXPECT_EQ(was.texts, drawn_texts) << was.raw;
  std::vector<std::string> back_texts = {
      "D 0.000 0.000 4.167 000001 TAG_SIZE_TEXT_M6", "D 100.000 23.000 1.000 M6",
      r2000 ? "D 29.000 -10.500 1.000 60" : "D 29.167 -10.500 1.000 60",
      "D 5.000 60.000 2.500 PUMP"};
  if (r2000) {
    back_texts.push_back(b_layer + " 0.000 94.667 2.000 SECOND LINE");
    back_texts.push_back(b_layer + " 0.000 98.000 2.000 FIRST LINE");
  }
  EXPECT_EQ(now.texts, back_texts) << now.raw;

  // And in again: the second store holds what the first did, bar what the
  // written kinds change.
  o = t.Run("INPUT", {{"E", "back.dxf"}}, in_cfg);
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  std::map<std::string, int> first = PerItemType(t.Model("D"));
  std::map<std::string, int> second = PerItemType(t.Model("E"));
  // The two details (the bolt and the arrowhead) keep their one pivot and
  // lever point each (110, 120), and gain no points (100): points = "YES"
  // writes none of the two the blocks carry.
  for (const char *d : {"110/-1", "110/-2", "120/-1", "120/-2"}) EXPECT_EQ(second[d], 1) << d;
  EXPECT_EQ(second.count("100/-1") + second.count("100/-2"), 0u) << Show(second);
  // The outlines of the arrowhead's solid and of the 3-D face (540)
  // come back from their POLYLINEs as multilines (210).
  for (const char *sub : {"/-2", "/0"}) {
    first[std::string("210") + sub] += first[std::string("540") + sub];
    first.erase(std::string("540") + sub);
  }
  EXPECT_EQ(second, first) << Show(second);
  if (r2000) {
    std::map<std::string, int> first_b = PerItemType(t.Model(b));
    std::map<std::string, int> second_b = PerItemType(t.Model(Suffixed("E", "001")));
    // The two splines (500) come back from their polylines as
    // multilines; in version 12 so does the ellipse (400), whose polyline
    // of 257 points is more than a multiline holds (200): it comes back
    // as two, the second starting where the first ends.
    first_b["210/0"] += first_b["500/0"];
    first_b.erase("500/0");
    if (c.out == 12) {
      first_b["210/0"] += 2 * first_b["400/0"];
      first_b.erase("400/0");
    }
    EXPECT_EQ(second_b, first_b) << Show(second_b);
  }
  // The user attribute comes back as it went: its number and text.
  for (const char *m : {"D", "E"}) {
    int found = 0;
    for (const kvm::Element &e : t.Model(m).elements) {
      if (e.itype != 1100) continue;
      found++;
      const int32_t text = e.Word(5), numbers = e.Word(4);
      EXPECT_EQ(e.Text(text + 4, e.Word(text + 3)), "TAG_SIZE_TEXT_M6") << m;
      EXPECT_EQ(e.Word(numbers + 1), 1) << m;
    }
    EXPECT_EQ(found, 1) << m;
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, ZvdwgEzdxfTrip,
                         ::testing::Values(EzdxfCase{"R12", 12}, EzdxfCase{"R12", 13},
                                           EzdxfCase{"R2000", 12}, EzdxfCase{"R2000", 13}),
                         [](const auto &info) {
                           return std::string(info.param.version) + "_to_" +
                                  std::to_string(info.param.out);
                         });

// ---- Dimensions: each one's block draws what the original's did -----------------------------

// A judge script's exit code (-1 when it did not end normally) and output.
int Script(const Trip &t, const std::string &cmd, std::string *out) {
  int status = system((cmd + " > '" + t.dir + "/script.out' 2>&1").c_str());
  *out = zvdwg_ReadFile(t.dir + "/script.out");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The model read in written out as DXF and DWG files of a version, its
// dimensions as DIMENSION records and their points with them; the DXF file
// judged by ezdxf against the original (every dimension there, its block
// holding each part of the original's block at its place), the DWG file by
// the DWG judge against the DXF file (the same entities in every block).
// With version 12 the model goes to a neutral file by zvndf as well.
// `judge_args` go to the dimension judges before the file names.
void ExpectDimensionsWritten(Trip &t, const std::string &model, const std::string &original,
                             int version, size_t count, const std::string &judge_args = "") {
  const std::string cfg = "output:\n  file_version = \"" + std::to_string(version) +
                          "\";\n  createdimension = \"YES\";\n  points = \"YES\";\n";
  for (const char *type : {"DXF", "DWG"}) {
    ZvdwgOutcome o = t.Run("OUTPUT", {{model, std::string("back.") + (type[1] == 'X' ? "dxf" : "dwg")}}, cfg,
                           type);
    ASSERT_EQ(o.code, 0) << type << "\n" << o.out << o.err;
    // (What the output direction does not translate it names with its
    // kind: "... Type - 1302   Parallel Dimension entity.")
    EXPECT_EQ((o.out + o.err).find("Dimension entity"), std::string::npos) << type << "\n" << o.out << o.err;
  }
  std::string out, ndf;
  int rc = 0;
#ifdef ZVNDF_PROGRAM
  // With version 12 also a neutral file: each DIMENSION record followed by
  // the parts its block draws.
  if (version == 12) {
    zvdwg_WriteFile(t.dir + "/ndf.par", "dir = \"output\";\nconfig_file_name = \"ndf.cfg\";\n"
                                        "logfile = \"ndf.log\";\noverwrite = \"yes\";\ntrans_list = \"A\" "
                                        "\"PROJ\" \"DEMO\" \"" + model + "\" \"back.ndf\";\n");
    zvdwg_WriteFile(t.dir + "/ndf.cfg", "ZV_NDF:\n  layertrans = \"YES\";\n");
    fs::create_directories(t.dir + "/journal");
    rc = Script(t, "cd '" + t.dir + "' && KAVRO_STORE=store KAVRO_JOURNAL=journal '" ZVNDF_PROGRAM "' ndf.par",
                &out);
    ASSERT_EQ(rc, 0) << out;
    ndf = " '" + t.dir + "/back.ndf'";
  }
#endif
  rc = Script(t, "/usr/bin/python3 '" ZV_SOURCE_DIR "/programs/zvdwg/tests/ezdxf_trip.py' dims " + judge_args +
                     " '" + original + "' '" + t.Dxf("back.dxf") + "'" + ndf, &out);
  // A DWG original is read by the DWG judge.
  if (rc == 4) JUDGE_MISSING(zvdwg_DwgJudgeMissing());
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("same " + std::to_string(count) + " dimensions"), std::string::npos) << out;
  // Release 12: the judge reads every entity on layer 0.  Release 13: it
  // reads each POLYLINE without its last vertex (the blocks of ezdxf's
  // arrowheads hold outlines).
  rc = Script(t, "python3 '" ZV_SOURCE_DIR "/scripts/judges/dwg_vs_dxf.py' " +
                     std::string(version == 12 ? "--no-layers " : "--polylines-one-short ") + "'" +
                     t.Dxf("back.dwg") + "' '" + t.Dxf("back.dxf") + "'", &out);
  if (rc == 4) JUDGE_MISSING(zvdwg_DwgJudgeMissing());
  EXPECT_EQ(rc, 0) << out;
}

struct DimsCase {
  const char *drawing;   // what ezdxf writes (R12, R2000), a shared DWG sample or a README drawing
  int out;               // the version written back
};

std::string DimsCaseName(const ::testing::TestParamInfo<DimsCase> &info) {
  std::string name = info.param.drawing;
  for (char &c : name)
    if (!isalnum((unsigned char)c)) c = '_';
  return name + "_to_" + std::to_string(info.param.out);
}

class ZvdwgEzdxfDims : public ::testing::TestWithParam<DimsCase> {};

// Every kind of dimension python3-ezdxf builds (linear at 0, 90 and 30
// degrees, aligned, radius, diameter, angular of two lines and of three
// points, ordinates of x and y, and one of a block inserted twice) is read
// in as a dimension element with its block's entities as its parts, and
// written out as a DIMENSION whose block draws them at their places.
// What differs, and why:
// - a text is compared at its place within its own extent: the output
//   direction writes each text left-aligned where its layout starts it,
//   with its own character widths, where the original is centred;
// - release 2000: a dimension's text is an MTEXT, whose rotation (group
//   50, which release 13 does not have) the input direction does not
//   read: its texts are compared without their rotation.
TEST_P(ZvdwgEzdxfDims, EveryDimensionDrawsWhatTheOriginalDrew) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const DimsCase c = GetParam();
  const std::string version = c.drawing;
  Trip t("ezdxf_dims");
  ASSERT_EQ(system(("/usr/bin/python3 '" ZV_SOURCE_DIR "/programs/zvdwg/tests/ezdxf_trip.py' write-dims " +
                    version + " '" + t.Dxf("dims.dxf") + "'").c_str()),
            0);
  ZvdwgOutcome o = t.Run("INPUT", {{"DIMS", "dims.dxf"}}, "input:\n  dimexplode = \"NO\";\n");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(o.err.find("TXLI-DIMASENT"), std::string::npos) << o.err;
  // Each an element of its kind: the one of the block in its detail, the
  // aligned one (a rotated one whose angle is its points' direction)
  // parallel, the one rotated across its points normal.
  std::map<int, int> kinds;
  int in_detail = 0;
  for (const kvm::Element &e : t.Model("DIMS").elements) {
    if (e.itype < 1300 || e.itype > 1327) continue;
    kinds[e.itype]++;
    in_detail += e.subpart < 0;
  }
  EXPECT_EQ(kinds, (std::map<int, int>{{1300, 2}, {1301, 1}, {1302, 1}, {1303, 1}, {1304, 2},
                                       {1305, 1}, {1306, 1}, {1309, 1}, {1310, 1}}));
  EXPECT_EQ(in_detail, 1);
  ExpectDimensionsWritten(t, "DIMS", t.Dxf("dims.dxf"), c.out, 11,
                          version == "R12" ? "" : "--mtext-unturned");
}

INSTANTIATE_TEST_SUITE_P(Versions, ZvdwgEzdxfDims,
                         ::testing::Values(DimsCase{"R12", 12}, DimsCase{"R12", 13},
                                           DimsCase{"R2000", 12}, DimsCase{"R2000", 13}),
                         DimsCaseName);

class ZvdwgDrawingDims : public ::testing::TestWithParam<DimsCase> {};

// The DWG files of other programs that hold dimensions (releases 9 to 11)
// and the README's own version-12 drawing: each dimension comes back out
// as a DIMENSION whose block draws the lines, arrowheads (SOLIDs), text
// and points of the original's block; a drawing of one dimension alone
// writes its file.  The README drawing's dimension block holds the text
// "<>" itself, whose ">" Kavro's text codes escape: the output direction
// lays the escaped character out as a TEXT of its own after the "<" (the
// judge joins the texts of one line).
TEST_P(ZvdwgDrawingDims, EveryDimensionDrawsWhatTheOriginalDrew) {
  const DimsCase c = GetParam();
  const std::string name = c.drawing;
  const bool dwg = name.substr(name.size() - 4) != ".dxf";
  std::string from = ZV_SOURCE_DIR "/examples/zelvar/dxf/" + name;
  if (dwg) {
    const std::string samples = DwgtSamplesDir();
    DWGT_NEED_SAMPLES(samples);
    from = samples + "/" + name;
  }
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  Trip t("drawing_dims");
  fs::copy_file(from, t.Dxf(name));
  ZvdwgOutcome o = t.Run("INPUT", {{"S", name}}, "input:\n  dimexplode = \"NO\";\n", dwg ? "DWG" : "DXF");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  int dims = 0;
  for (const kvm::Element &e : t.Model("S").elements) dims += e.itype >= 1300 && e.itype <= 1327;
  EXPECT_EQ(dims, 1);
  ExpectDimensionsWritten(t, "S", t.Dxf(name), c.out, 1);
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgDrawingDims,
                         ::testing::Values(DimsCase{"entity__dim__aligned__DIM1.DWG", 12},
                                           DimsCase{"entity__dim__aligned__DIM2.DWG", 12},
                                           DimsCase{"r9__entities.dwg", 12},
                                           DimsCase{"r10__entities.dwg", 12},
                                           DimsCase{"r11__entities-2d.dwg", 12},
                                           DimsCase{"r11__entities-3d.dwg", 12},
                                           DimsCase{"sample12.dxf", 12}),
                         DimsCaseName);

// ---- The sample store: store -> file -> store -> file -> store ---------------------------------

// An element as two models can compare it: its kind and subpart, and the
// reals and texts of its geometry (pointers and colours aside; colours go
// through the two directions' colour tables, which are not inverse for
// every code).  A linear spline and a multiline are both a path of points.
struct Shape {
  std::string key;
  std::vector<double> values;
  bool used = false;
};

Shape ShapeOf(const kvm::Element &e) {
  Shape s;
  s.key = std::to_string(e.itype) + "/" + std::to_string(e.subpart);
  const long k = e.Word(2);
  auto reals = [&](long from, long n) {
    for (long i = 0; i < n; i++) s.values.push_back(e.Real(from + i));
  };
  auto text = [&](long at) {
    s.key += " \"" + e.Text(at + 4, e.Word(at + 3)) + "\"";
  };
  switch (e.itype) {
  case 100: case 110: case 120: reals(k, 2); break;
  case 200: reals(k, 4); break;
  case 210: case 540: {
    const long n = e.Word(k), at = e.itype == 210 ? k + 2 : k + 7;
    s.key = "path/" + std::to_string(e.subpart) + " " + std::to_string(n);
    reals(at, 2 * n);
    break;
  }
  case 300: reals(k, 5); break;
  case 400: reals(k, 7); break;
  case 1050: reals(k, 4); s.key += " detail " + std::to_string(e.Word(e.Word(4))); break;
  case 1060: reals(k, 4); s.key += " symbol " + std::to_string(e.Word(e.Word(4) + 1)); break;
  case 1100: text(e.Word(5)); s.key += " number " + std::to_string(e.Word(e.Word(4) + 1)); break;
  case 1200: reals(k, 3); s.key += " fill " + std::to_string(e.Word(k + 3)); break;
  case 1400: text(e.Word(5)); reals(e.Word(5), 2); reals(e.Word(6), 1); reals(e.Word(6) + 4, 1); break;
  default: break;
  }
  return s;
}

bool Same(const Shape &a, const Shape &b) {
  if (a.key != b.key || a.values.size() != b.values.size()) return false;
  for (size_t i = 0; i < a.values.size(); i++)
    if (!(std::fabs(a.values[i] - b.values[i]) <= 1e-4 * std::max(1.0, std::fabs(a.values[i]))))
      return false;
  return true;
}

// A text of blanks only: it draws nothing, and the output direction
// writes nothing for it.
bool Blank(const kvm::Element &e) {
  if (e.itype != 1400) return false;
  const long at = e.Word(5);
  std::string t = e.Text(at + 4, e.Word(at + 3));
  return t.find_first_not_of(' ') == std::string::npos;
}

class ZvdwgSampleTrip : public ::testing::TestWithParam<int> {};

TEST_P(ZvdwgSampleTrip, SecondPassGivesBackTheFirstElementByElement) {
  const int version = GetParam();
  Trip t("sample_trip");
  std::string cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg");
  const std::string twelve = "file_version = \"12\"";
  ASSERT_NE(cfg.find(twelve), std::string::npos);
  cfg.replace(cfg.find(twelve), twelve.size(), "file_version = \"" + std::to_string(version) + "\"");
  // The sample out and in (BACK), and BACK out and in again (AGAIN).
  for (const auto &[from, file, to] : {std::tuple{"SAMPLE", "one.dxf", "BACK"},
                                       std::tuple{"BACK", "two.dxf", "AGAIN"}}) {
    ZvdwgOutcome o = t.Run("OUTPUT", {{from, file}}, cfg);
    ASSERT_EQ(o.code, 0) << from << "\n" << o.out << o.err;
    EXPECT_EQ(o.err.find("not translated"), std::string::npos) << from << "\n" << o.err;
    o = t.Run("INPUT", {{to, file}}, cfg);
    ASSERT_EQ(o.code, 0) << to << "\n" << o.out << o.err;
  }
  kvm::Model back = t.Model("BACK"), again = t.Model("AGAIN");
  std::vector<Shape> was, now;
  std::map<long, int> detail_points;
  for (const kvm::Element &e : back.elements)
    if (!Blank(e)) was.push_back(ShapeOf(e));
  for (const kvm::Element &e : again.elements) {
    // points = "YES" writes no detail's pivot at its block's base point
    // nor its lever at (1, 0): the block carries both, and they would
    // come back as points (100) beside the two the block gives again.
    if (e.itype == 100 && e.subpart < 0) detail_points[e.subpart]++;
    now.push_back(ShapeOf(e));
  }
  EXPECT_TRUE(detail_points.empty()) << Show(detail_points);
  // Every element of the first pass has its own in the second, and no
  // element of the second is left over.
  for (const Shape &a : was) {
    Shape *match = nullptr;
    for (Shape &b : now)
      if (!b.used && Same(a, b)) {
        match = &b;
        break;
      }
    EXPECT_NE(match, nullptr) << "lost on the second pass: " << a.key;
    if (match) match->used = true;
  }
  for (const Shape &b : now) EXPECT_TRUE(b.used) << "new on the second pass: " << b.key;
  // The sample's user attribute: number 1, "PART-042", on the symbol
  // instance after both passes.
  for (const kvm::Model *m : {&back, &again}) {
    int found = 0;
    for (const kvm::Element &e : m->elements) {
      if (e.itype != 1100) continue;
      found++;
      EXPECT_EQ(e.Text(e.Word(5) + 4, e.Word(e.Word(5) + 3)), "PART-042");
      EXPECT_EQ(e.Word(e.Word(4) + 1), 1);
    }
    EXPECT_EQ(found, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, ZvdwgSampleTrip, ::testing::Values(12, 13),
                         [](const auto &info) { return "Dxf" + std::to_string(info.param); });


// ---- Through DWG: store -> DWG 12 / 13 -> store, beside the same store through DXF ------------

// The stores of the DWG round trip: the README's sample (the sample
// list's two models with the sample configuration) and one with every
// element kind the output direction writes: the sample model beside the
// NDF writer's golden model (details with reference points, a ditto,
// nested symbols, an offset spline, a conic, a clip frame and every kind
// of dimension) and trip/KINDS.kvm (the variants of text, arrow and
// balloon), their dimensions written as DIMENSION records.
struct DwgTripCase {
  int version;
  bool every;
};

std::string DwgTripName(const ::testing::TestParamInfo<DwgTripCase> &info) {
  return std::string(info.param.every ? "EveryKind" : "Sample") + std::to_string(info.param.version);
}

// The sample configuration at the case's version, a model per layer on
// input (the layers are compared as models); the every-kind store also
// writes its dimensions as DIMENSION records.
std::string DwgTripConfig(const DwgTripCase &c) {
  std::string cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg");
  auto set = [&](const std::string &from, const std::string &to) {
    size_t at = cfg.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) cfg.replace(at, from.size(), to);
  };
  set("file_version = \"12\"", "file_version = \"" + std::to_string(c.version) + "\"");
  set("bylayer = \"NO\"", "bylayer = \"YES\"");
  if (c.every) set("createdimension = \"NO\"", "createdimension = \"YES\"");
  return cfg;
}

// The case's models and the names of their files (without extension).
std::vector<Entry> DwgTripModels(const DwgTripCase &c) {
  if (c.every) return {{"SAMPLE", "sample"}, {"GOLDEN", "golden"}, {"KINDS", "kinds"}};
  return {{"SAMPLE", "sample"}, {"PARENT", "parent"}};
}

// The case's models written by one run as DXF files and by another as
// DWG files (the every-kind store's further models copied in first).
void DwgTripWrite(Trip &t, const DwgTripCase &c) {
  if (c.every) {
    fs::copy_file(ZV_SOURCE_DIR "/programs/zvndf/tests/golden/store/A/PROJ/DEMO/GOLDEN.kvm",
                  t.dir + "/store/A/PROJ/DEMO/GOLDEN.kvm");
    fs::copy_file(ZV_SOURCE_DIR "/programs/zvdwg/tests/trip/KINDS.kvm", t.dir + "/store/A/PROJ/DEMO/KINDS.kvm");
  }
  size_t refused[2] = {0, 0};
  for (int dwg = 0; dwg < 2; dwg++) {
    std::vector<Entry> out;
    for (const Entry &e : DwgTripModels(c)) out.push_back({e.model, e.file + (dwg ? ".dwg" : ".dxf")});
    ZvdwgOutcome o = t.Run("OUTPUT", out, DwgTripConfig(c), dwg ? "DWG" : "DXF");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(o.err.find("DWGW-"), std::string::npos) << o.err;
    refused[dwg] = CountOf(o.out + o.err, "not translated");
  }
  // The golden model's spline names span 3 of three points (the last is
  // 2): the output direction reports it and leaves it out, and the offset
  // spline over it, whatever the file type; both files lack them alike.
  EXPECT_EQ(refused[0], c.every ? 2u : 0u);
  EXPECT_EQ(refused[1], refused[0]);
}

// The model filed from the DXF file (x) and the one filed from the DWG
// file (w): the same elements (item type, subpart, show state and every
// word: geometry within single precision, texts, pens, styles), the same
// user attributes on the same elements, the same symbol members and sets,
// the same details, views and model settings.  The listed difference:
// - a version-12 drawing written with DIMENSION records: the dimension
//   text height of the model's dimension settings (word 22 of the first
//   DIMENSIONS line) is the STANDARD text style's fixed height through
//   DWG, and the header's DIMTXT through DXF.  A release-12 DIMSTYLE
//   record of a DWG file names no text style, and the load gives it the
//   drawing's first (numbered 1), STANDARD, whose fixed height (4.1672,
//   the output direction's) the input direction takes; the DXF 12
//   DIMSTYLE names none, and the input direction falls back on DIMTXT
//   (0.18).
// The number of elements compared.
size_t ExpectSameModel(const FiledModel &x, const FiledModel &w, const DwgTripCase &c) {
  return ExpectSameFiled(x, w, [&](std::vector<std::string> &at, std::vector<std::string> &bt) {
    if (c.version == 12 && c.every && at.size() == bt.size() && at.size() > 23 && at[0] == "DIMENSIONS" &&
        at[1] == "1" && at[23] == "0.18" && bt[23] == "4.1672")
      at[23] = bt[23];
  });
}

// The kind of an entity record of the drawing database by its family,
// named as the DWG judge names it; null for what the judge lists in no
// entity line (vertices go with their polyline, the BLOCK records are
// the lists themselves).
const char *EntityKind(int family) {
  static const std::map<int, const char *> kinds = {
      {TXL_FAM_LINE, "LINE"},         {TXL_FAM_POINT, "POINT"},       {TXL_FAM_CIRCLE, "CIRCLE"},
      {TXL_FAM_ARC, "ARC"},           {TXL_FAM_TRACE, "TRACE"},       {TXL_FAM_SOLID, "SOLID"},
      {TXL_FAM_TEXT, "TEXT"},         {TXL_FAM_SHAPE, "SHAPE"},       {TXL_FAM_INSERT, "INSERT"},
      {TXL_FAM_3DLINE, "3DLINE"},     {TXL_FAM_3DFACE, "3DFACE"},     {TXL_FAM_DIMENSION, "DIMENSION"},
      {TXL_FAM_ELLIPSE, "ELLIPSE"},   {TXL_FAM_LEADER, "LEADER"},     {TXL_FAM_MLINE, "MLINE"},
      {TXL_FAM_MTEXT, "MTEXT"},       {TXL_FAM_RAY, "RAY"},           {TXL_FAM_XLINE, "XLINE"},
      {TXL_FAM_SPLINE, "SPLINE"},     {TXL_FAM_TOLERANCE, "TOLERANCE"}, {TXL_FAM_3DSOLID, "3DSOLID"},
      {TXL_FAM_BODY, "BODY"},         {TXL_FAM_REGION, "REGION"},     {TXL_FAM_ATTDEF, "ATTDEF"},
      {TXL_FAM_ATTRIB, "ATTRIB"},     {TXL_FAM_VIEWPORT, "VIEWPORT"}};
  if (family == TXL_FAM_POLYLINE || (family >= TXL_FAM_PLINE_3D && family <= TXL_FAM_PLINE_BMESH))
    return "POLYLINE";
  auto it = kinds.find(family);
  return it == kinds.end() ? nullptr : it->second;
}

std::map<std::string, int> *g_loaded;

MSG_ID CountLoaded(MDA_PTR, void *record) {
  const char *kind = EntityKind(DTF_FAMILY(((const txl_RecordHeader *)record)->type));
  if (!kind) return 0;
  const txl_EntityHeader &eh = ((const txl_EntityPrefix *)record)->eh;
  (*g_loaded)[std::string(eh.layer, strnlen(eh.layer, sizeof eh.layer)) + " " + kind]++;
  return 0;
}

// A DWG file loaded into a fresh drawing database through its load hook,
// as the input direction loads one: "LAYER KIND" -> records made, every
// entity of the spaces and the blocks.
std::map<std::string, int> LoadedCounts(const std::string &path) {
  static bool started = false;
  if (!started) {
    msg_Init();
    dxf_RegisterReaderSet(0);
    dwgx_RegisterSets(0);
    txl_RegisterDrawingDbSets(0);
    mda_Init(0);
    txl_InitDrawingDdf(0);
    txl_SetDrawingFileOps(txl_LoadDrawingFile, txl_SaveDrawingFile);
    started = true;
  }
  std::map<std::string, int> counts;
  MDA_MODEL_OPTIONS o;
  mda_InitModelOptions(0, &o);
  txl_SetDrawingDbHooks(0, &o);
  int model = 0;
  EXPECT_EQ(mda_CreateModel(0, &o, &model), 0);
  g_loaded = &counts;
  EXPECT_EQ(txl_LoadHookOf(&o)(TXL_LOAD_QUIET, model, path.c_str(), CountLoaded), 0) << path;
  g_loaded = nullptr;
  mda_DeleteModel(0, model);
  msg_DiscardPending();
  return counts;
}

class ZvdwgDwgTrip : public ::testing::TestWithParam<DwgTripCase> {};

// The case's store written as DXF and as DWG files of the version, each
// read back by an INPUT run; every model filed from a DWG file holds
// what the one filed from the DXF file holds.
TEST_P(ZvdwgDwgTrip, TheStoreThroughDwgIsTheStoreThroughDxf) {
  const DwgTripCase c = GetParam();
  Trip t("dwg_trip");
  DwgTripWrite(t, c);
  if (HasFatalFailure()) return;
  const std::vector<Entry> models = DwgTripModels(c);
  // The drawing databases loaded from the two files hold the same
  // entities per layer and kind (the layers by name, which the store
  // does not keep).
  for (const Entry &e : models) {
    SCOPED_TRACE(e.file);
    std::map<std::string, int> dxf = LoadedCounts(t.Dxf(e.file + ".dxf")),
                               dwg = LoadedCounts(t.Dxf(e.file + ".dwg"));
    EXPECT_FALSE(dxf.empty());
    EXPECT_EQ(dwg, dxf) << "DWG:\n" << Show(dwg) << "DXF:\n" << Show(dxf);
  }
  for (int dwg = 0; dwg < 2; dwg++) {
    std::vector<Entry> in;
    for (size_t i = 0; i < models.size(); i++)
      in.push_back({(dwg ? "W" : "X") + std::to_string(i), models[i].file + (dwg ? ".dwg" : ".dxf")});
    ZvdwgOutcome o = t.Run("INPUT", in, DwgTripConfig(c), dwg ? "DWG" : "DXF");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(o.err.find("DWGR-"), std::string::npos) << o.err;
  }
  for (size_t i = 0; i < models.size(); i++) {
    SCOPED_TRACE(models[i].model);
    std::map<std::string, std::string> x = FiledOf(t, "X" + std::to_string(i)),
                                       w = FiledOf(t, "W" + std::to_string(i));
    // A model per layer and their parent: at least the parent and one.
    EXPECT_GE(x.size(), 2u);
    ASSERT_EQ(x.size(), w.size());
    size_t compared = 0;
    for (const auto &[suffix, path] : x) {
      SCOPED_TRACE("layer model \"" + suffix + "\"");
      ASSERT_TRUE(w.count(suffix));
      compared += ExpectSameModel(ReadFiled(path), ReadFiled(w[suffix]), c);
    }
    EXPECT_GT(compared, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ZvdwgDwgTrip,
                         ::testing::Values(DwgTripCase{12, false}, DwgTripCase{13, false},
                                           DwgTripCase{12, true}, DwgTripCase{13, true}),
                         DwgTripName);

// ---- Twice through DXF or DWG: the second trip changes nothing -------------------------------

// A store of the DWG round trip through one file type.
struct TwiceCase {
  DwgTripCase trip;
  bool dwg;
};

std::string TwiceName(const ::testing::TestParamInfo<TwiceCase> &info) {
  return std::string(info.param.dwg ? "Dwg" : "Dxf") + std::string(info.param.trip.every ? "EveryKind" : "Sample") +
         std::to_string(info.param.trip.version);
}

class ZvdwgTwice : public ::testing::TestWithParam<TwiceCase> {};

// The one change a second trip makes by design, applied to the first
// trip's model: an outline the input direction makes of a SOLID, TRACE or
// 3-D face that is no rectangle (a closed linear spline, 540: n, 0, 1,
// n - 1, its knots 0 and 1, 0, then its points) is written as a closed
// POLYLINE, since neither file type has a linear spline, and a POLYLINE
// comes back as a multiline (210: n, 0 for not filled, the same points).
void AsSecondTripFilesIt(kvm::Filed &x) {
  for (kvm::Element &e : x.m.elements) {
    const long n = e.Word(14);
    if (e.itype != 540 || n < 2 || e.Word(16) != 1 || e.Word(17) != n - 1 ||
        (long)e.w.size() != 20 + 2 * n || e.Word(21) != e.Word(19 + 2 * n) || e.Word(22) != e.Word(20 + 2 * n))
      continue;
    e.itype = 210;
    e.w.erase(e.w.begin() + 15, e.w.begin() + 20);
  }
}

// The case's store written as files of the type and version and read in
// (the first trip), each drawing as one model; those models written as
// files of the same type and read in again (the second trip).  Every
// model the second trip files holds what the first trip's does, element
// by element (every word, user attributes, symbol members, sets, details,
// views and settings): what a trip changes, it changes once.  (A model
// per layer would not do: the output direction writes a model's views as
// its layers, and the first trip's models each have the one view.)
// The one listed difference: AsSecondTripFilesIt.
TEST_P(ZvdwgTwice, SecondTripChangesNothing) {
  const TwiceCase c = GetParam();
  Trip t("twice");
  DwgTripWrite(t, c.trip);
  if (HasFatalFailure()) return;
  const std::vector<Entry> models = DwgTripModels(c.trip);
  const std::string type = c.dwg ? "DWG" : "DXF", ext = c.dwg ? ".dwg" : ".dxf";
  std::string cfg = DwgTripConfig(c.trip);
  const std::string by_layer = "bylayer = \"YES\"";
  ASSERT_NE(cfg.find(by_layer), std::string::npos);
  cfg.replace(cfg.find(by_layer), by_layer.size(), "bylayer = \"NO\"");
  std::vector<Entry> first, again, second;
  for (size_t i = 0; i < models.size(); i++) {
    const std::string n = std::to_string(i);
    first.push_back({"X" + n, models[i].file + ext});
    again.push_back({"X" + n, "again" + n + ext});
    second.push_back({"Y" + n, "again" + n + ext});
  }
  for (const auto &[direction, entries] : {std::pair{"INPUT", first}, std::pair{"OUTPUT", again},
                                           std::pair{"INPUT", second}}) {
    ZvdwgOutcome o = t.Run(direction, entries, cfg, type);
    ASSERT_EQ(o.code, 0) << direction << "\n" << o.out << o.err;
    EXPECT_EQ(o.err.find("not translated"), std::string::npos) << direction << "\n" << o.err;
  }
  for (size_t i = 0; i < models.size(); i++) {
    SCOPED_TRACE(models[i].model);
    std::map<std::string, std::string> x = FiledOf(t, "X" + std::to_string(i)),
                                       y = FiledOf(t, "Y" + std::to_string(i));
    EXPECT_GE(x.size(), 1u);
    ASSERT_EQ(x.size(), y.size());
    size_t compared = 0;
    for (const auto &[suffix, path] : x) {
      SCOPED_TRACE("model \"" + suffix + "\"");
      ASSERT_TRUE(y.count(suffix));
      FiledModel first = ReadFiled(path);
      AsSecondTripFilesIt(first);
      compared += ExpectSameModel(first, ReadFiled(y[suffix]), c.trip);
    }
    EXPECT_GT(compared, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ZvdwgTwice,
                         ::testing::Values(TwiceCase{{12, false}, false}, TwiceCase{{13, false}, false},
                                           TwiceCase{{12, true}, false}, TwiceCase{{13, true}, false},
                                           TwiceCase{{12, false}, true}, TwiceCase{{13, false}, true},
                                           TwiceCase{{12, true}, true}, TwiceCase{{13, true}, true}),
                         TwiceName);


// ---- The DWG judge's counts: what a load builds from the files of the round trip -------------

// The judge's entities of a DWG file: "LAYER KIND" -> count (its
// polyline kinds all "POLYLINE"); *rc is its exit status (4: the judge is
// not installed, 127: node is missing); *status and *handles its status
// line and its "handles SEED TOP" line.
std::map<std::string, int> JudgedCounts(const std::string &dir, const std::string &file, int *rc,
                                        std::string *raw, std::string *status, std::string *handles) {
  std::map<std::string, int> counts;
  std::string cmd = "node '" ZV_SOURCE_DIR "/scripts/judges/dwg_judge.mjs' --entities '" + file +
                    "' > '" + dir + "/judge.out' 2>&1";
  int exit = system(cmd.c_str());
  *rc = WIFEXITED(exit) ? WEXITSTATUS(exit) : -1;
  *raw = zvdwg_ReadFile(dir + "/judge.out");
  std::istringstream in(*raw);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("status ", 0) == 0) *status = line;
    if (line.rfind("handles ", 0) == 0) *handles = line;
    std::istringstream words(line);
    std::string what, handle, kind;
    words >> what >> handle >> kind;
    if (what != "entity") continue;
    size_t at = line.find(" layer=");
    std::string layer = at == std::string::npos ? "?" : line.substr(at + 7, line.find(' ', at + 7) - at - 7);
    if (kind.compare(0, 8, "POLYLINE") == 0 || kind == "POLYFACE" || kind == "POLYGONMESH") kind = "POLYLINE";
    counts[layer + " " + kind]++;
  }
  return counts;
}

class ZvdwgDwgJudge : public ::testing::TestWithParam<DwgTripCase> {};

// Each DWG file of the round trip, loaded as the input direction loads
// it, holds per layer and entity kind what the outside judge reads from
// it; the judge reads each with no status flag (no check value of ours
// among them), and a release-13 file's HANDSEED above every handle it
// reads.  What the judge reads otherwise:
// - release 12: every entity on layer "0" (files of other programs too),
//   so the kinds are compared without their layers; and no ATTRIB (an
//   INSERT's attributes are in none of its lists), so the loaded ATTRIBs
//   are left out.
// The judge lists no TRACE and no polygon or face mesh: the stores hold
// none (the counts would differ), and the drawing-file library's own
// tests read those kinds back from the files its writers make.
TEST_P(ZvdwgDwgJudge, TheLoadHoldsTheJudgesCountsPerLayerAndKind) {
  const DwgTripCase c = GetParam();
  if (system("command -v node >/dev/null 2>&1") != 0) JUDGE_MISSING(zvdwg_DwgJudgeMissing());
  Trip t("dwg_judge");
  DwgTripWrite(t, c);
  if (HasFatalFailure()) return;
  for (const Entry &e : DwgTripModels(c)) {
    SCOPED_TRACE(e.file);
    const std::string path = t.Dxf(e.file + ".dwg");
    int rc = 0;
    std::string raw, status, handles;
    std::map<std::string, int> judged = JudgedCounts(t.dir, path, &rc, &raw, &status, &handles);
    if (rc == 4) JUDGE_MISSING(zvdwg_DwgJudgeMissing());
    ASSERT_EQ(rc, 0) << raw;
    EXPECT_EQ(status, "status ok");
    if (c.version == 13) {
      std::istringstream words(handles.substr(handles.find(' ') + 1));
      std::string seed, top;
      words >> seed >> top;
      ASSERT_FALSE(seed.empty() || seed == "?" || top.empty()) << handles;
      EXPECT_GT(std::stoull(seed, nullptr, 16), std::stoull(top, nullptr, 16)) << handles;
    }
    std::map<std::string, int> loaded = LoadedCounts(path);
    if (c.version == 12) {
      auto kinds_only = [](const std::map<std::string, int> &m) {
        std::map<std::string, int> out;
        for (const auto &[k, n] : m)
          if (k.substr(k.rfind(' ') + 1) != "ATTRIB") out[k.substr(k.rfind(' ') + 1)] += n;
        return out;
      };
      judged = kinds_only(judged);
      loaded = kinds_only(loaded);
    }
    EXPECT_FALSE(loaded.empty());
    EXPECT_EQ(loaded, judged) << "loaded:\n" << Show(loaded) << "judged:\n" << Show(judged);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ZvdwgDwgJudge,
                         ::testing::Values(DwgTripCase{12, false}, DwgTripCase{13, false},
                                           DwgTripCase{12, true}, DwgTripCase{13, true}),
                         DwgTripName);

// ---- One fault of a round trip each: a small drawing in, then out --------------------------

// A version-12 drawing ezdxf makes, saved in the drawing folder as file:
// the body fills doc, its model space msp.
void Drawn(const Trip &t, const std::string &body, const std::string &file) {
  Ezdxf(t, "doc = ezdxf.new('R12')\nmsp = doc.modelspace()\n" + body + "doc.saveas(sys.argv[1])\n",
        "'" + t.Dxf(file) + "'");
}

// The output run's report of the user attributes it left out.
const char *const kAttributesLeftOut =
    "1 user attributes of elements that are neither dittos nor symbol instances were left out";

// Each INSERT of a DXF file's model space with the circles of its block:
// "NAME x: r r ...", one line each, in file order.
const char *const kInsertsAndCircles =
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "for e in doc.modelspace().query('INSERT'):\n"
    "    radii = sorted(c.dxf.radius for c in doc.blocks[e.dxf.name].query('CIRCLE'))\n"
    "    print(e.dxf.name, '%g:' % e.dxf.insert.x, ' '.join('%g' % r for r in radii))\n";

// Three blocks whose names agree in their first 8 characters (the length
// of a detail name) stay three details, come out as three blocks of
// three names, each insert drawing its own block's circle, through DXF
// and through DWG; each cut name is reported once with the full name.
TEST(ZvdwgTripFaults, BlocksOfOneCutNameStayApart) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  Trip t("trip_cut_names");
  Drawn(t,
        "for i, s in enumerate('ABC'):\n"
        "    doc.blocks.new(name='LONGNAME-' + s).add_circle((0, 0), i + 1)\n"
        "    msp.add_blockref('LONGNAME-' + s, (100 * i, 0))\n",
        "names.dxf");
  ZvdwgOutcome o = t.Run("INPUT", {{"N", "names.dxf"}}, "input:\n  rndblocks = \"YES\";\n");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  for (const char *s : {"A", "B", "C"})
    ExpectOnce(o.err,
               std::string("The block name LONGNAME-") + s + " is cut to the detail name LONGNAME");
  const std::string model = zvdwg_ReadFile(t.dir + "/store/A/PROJ/DEMO/N.kvm");
  EXPECT_EQ(CountOf(model, "\"LONGNAME\""), 3u) << model;
  const std::string out = "output:\n  file_version = \"12\";\n";
  o = t.Run("OUTPUT", {{"N", "back.dxf"}}, out);
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(Ezdxf(t, kInsertsAndCircles, "'" + t.Dxf("back.dxf") + "'"),
            "LONGNAME 0: 1\n001_LONGNAME 100: 2\n002_LONGNAME 200: 3\n");
  // Through DWG and in again: three details of one circle each, radii 1,
  // 2 and 3.
  o = t.Run("OUTPUT", {{"N", "back.dwg"}}, out, "DWG");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  o = t.Run("INPUT", {{"W", "back.dwg"}}, "input:\n", "DWG");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  std::map<long, std::vector<double>> radii;
  for (const kvm::Element &e : t.Model("W").elements)
    if (e.itype == 300) radii[e.subpart].push_back(e.Real(e.Word(2) + 2));
  EXPECT_EQ(radii, (std::map<long, std::vector<double>>{{-1, {1}}, {-2, {2}}, {-3, {3}}}));
}

// With points = "YES" a detail's pivot and lever points are not written
// where its block carries them: a drawing read in, written as DWG 12,
// read in and written as DXF 12 gives the file the first DXF 12 was.
TEST(ZvdwgTripFaults, PivotAndLeverPointsDoNotGrowTheDrawing) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  Trip t("trip_points");
  Drawn(t,
        "bolt = doc.blocks.new(name='BOLT')\n"
        "bolt.add_circle((0, 0), 2.5)\n"
        "bolt.add_point((1, 1))\n"
        "msp.add_blockref('BOLT', (100, 20))\n",
        "bolt.dxf");
  const std::string out = "output:\n  file_version = \"12\";\n  points = \"YES\";\n";
  for (const auto &[in, model, dwg, dxf] :
       {std::tuple{"bolt.dxf", "B1", "one.dwg", "one.dxf"},
        std::tuple{"one.dwg", "B2", "two.dwg", "two.dxf"}}) {
    ZvdwgOutcome o = t.Run("INPUT", {{model, in}}, "input:\n",
                           std::string(in).find(".dwg") != std::string::npos ? "DWG" : "DXF");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    o = t.Run("OUTPUT", {{model, dwg}}, out, "DWG");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    o = t.Run("OUTPUT", {{model, dxf}}, out);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
  }
  const char *kinds = "doc = ezdxf.readfile(sys.argv[1])\n"
                      "print(' '.join(e.dxftype() for e in doc.blocks['BOLT']))\n";
  // The block's own point is kept; no pivot or lever point is added.
  EXPECT_EQ(Ezdxf(t, kinds, "'" + t.Dxf("one.dxf") + "'"), "CIRCLE POINT\n");
  EXPECT_EQ(Ezdxf(t, kinds, "'" + t.Dxf("two.dxf") + "'"), "CIRCLE POINT\n");
  EXPECT_EQ(PerItemType(t.Model("B2")), PerItemType(t.Model("B1")));
}

// The ATTRIB of an insert with unequal scales (exploded into its
// block's entities) comes in as that of an insert with equal scales
// does: as a text and a user attribute; on output the text is written,
// and the user attribute, which belongs to no ditto, is reported.
TEST(ZvdwgTripFaults, AttributeOfADistortedInsertIsKept) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  Trip t("trip_attrib");
  Drawn(t,
        "tb = doc.blocks.new(name='TB')\n"
        "tb.add_line((0, 0), (5, 0))\n"
        "tb.add_attdef('TAG', (0, 1), dxfattribs={'height': 1})\n"
        "msp.add_blockref('TB', (0, 0), dxfattribs={'xscale': 2})"
        ".add_auto_attribs({'TAG': 'DISTORTED'})\n"
        "msp.add_blockref('TB', (20, 0)).add_auto_attribs({'TAG': 'PLAIN'})\n",
        "attrib.dxf");
  ZvdwgOutcome o = t.Run("INPUT", {{"T", "attrib.dxf"}}, "input:\n");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  std::vector<std::string> texts, attributes;
  for (const kvm::Element &e : t.Model("T").elements) {
    const int32_t at = e.Word(5);
    if (e.itype == 1400) texts.push_back(e.Text(at + 4, e.Word(at + 3)));
    if (e.itype == 1100) attributes.push_back(e.Text(at + 4, e.Word(at + 3)));
  }
  std::sort(texts.begin(), texts.end());
  std::sort(attributes.begin(), attributes.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"DISTORTED", "PLAIN"}));
  EXPECT_EQ(attributes, (std::vector<std::string>{"TAG_TAG_TEXT_DISTORTED", "TAG_TAG_TEXT_PLAIN"}));
  o = t.Run("OUTPUT", {{"T", "back.dxf"}}, "output:\n  file_version = \"12\";\n");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(Ezdxf(t,
                  "doc = ezdxf.readfile(sys.argv[1])\n"
                  "print(sorted(e.dxf.text for e in doc.modelspace().query('TEXT')))\n",
                  "'" + t.Dxf("back.dxf") + "'"),
            "['DISTORTED', 'PLAIN']\n");
  ExpectOnce(o.err, kAttributesLeftOut);
}

// Underlined and overlined texts (the README's DXF sample and an ezdxf
// drawing) come back out with their rules and no byte below 32 in any
// TEXT; the blank before an overline draws nothing and is not written.
TEST(ZvdwgTripFaults, UnderlinedTextsComeBackWithoutControlBytes) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  Trip t("trip_underline");
  fs::copy_file(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf", t.Dxf("sample12.dxf"));
  Drawn(t,
        "msp.add_text('%%uUNDER%%u and %%oOVER%%o', dxfattribs={'height': 2})\n",
        "lines.dxf");
  const char *texts = "doc = ezdxf.readfile(sys.argv[1])\n"
                      "msp = doc.modelspace()\n"
                      "for e in msp.query('TEXT'):\n"
                      "    print(repr(e.dxf.text), min(map(ord, e.dxf.text)) >= 32)\n"
                      "print(len(msp.query('LINE')), 'LINE')\n";
  for (const auto &[in, back, want] :
       {std::tuple{"sample12.dxf", "s.dxf",
                   "'M6' True\n'DIAMETER' True\n' %%C25 %%P0.1 30%%D' True\n"},
        std::tuple{"lines.dxf", "l.dxf", "'UNDER' True\n' and' True\n'OVER' True\n2 LINE\n"}}) {
    SCOPED_TRACE(in);
    ZvdwgOutcome o = t.Run("INPUT", {{"U", in}}, "input:\n");
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    o = t.Run("OUTPUT", {{"U", back}}, "output:\n  file_version = \"12\";\n");
    std::string got = Ezdxf(t, texts, "'" + t.Dxf(back) + "'");
    EXPECT_EQ(got.substr(0, std::string(want).size()), want) << got;
  }
}

// Kavro colours go out and come back as they went where their DXF colour
// is theirs alone (5 and 6 among them); of those that share one (26, 27
// and 95 are all written as 51) one comes back, the others come back as
// that one and are reported in one warning of the drawing that lists
// each with its count; a DXF colour no Kavro colour is written as is
// reported on input the same way.
TEST(ZvdwgTripFaults, ColoursComeBackAsTheyWent) {
  Trip t("trip_colours");
  std::string kvm = "KAVRO-MODEL 1\nENVIRONMENT 25.4 11 3.175 2.54 3.175 5.08 0 0 0 0 0 0 0 0 0 0\n"
                    "VIEW 1 \"A \" 0.0 0.0 0 1.0 : 1.0 0 0 0 0 1.0 0 0 0 0 1.0 0 0 0 0 1.0\n";
  const std::vector<int> colours = {1, 2, 3, 4, 5, 6, 7, 26, 27, 27, 95};
  for (size_t i = 0; i < colours.size(); i++)
    kvm += "ELEMENT " + std::to_string(i + 2) + " 200 1 1 : 3 11 0 1 " +
           std::to_string(colours[i]) + " \"SLD \" 2 \"NP  \" 0.25 0 0.0 " + std::to_string(i) +
           ".0 10.0 " + std::to_string(i) + ".0\n";
  zvdwg_WriteFile(t.dir + "/store/A/PROJ/DEMO/COLOURS.kvm", kvm + "END\n");
  ZvdwgOutcome o =
      t.Run("OUTPUT", {{"COLOURS", "colours.dxf"}}, "output:\n  file_version = \"12\";\n");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(CountOf(o.err, "TXLO-CHANGED"), 1u) << o.err;
  ExpectOnce(o.err, "3 entities of Kavro colours were written as DXF colours that come back as other "
                    "Kavro colours (Kavro colour: entities, DXF colour, Kavro colour back): 26: 1, 51, "
                    "95; 27: 2, 51, 95.");
  o = t.Run("INPUT", {{"BACK", "colours.dxf"}}, "input:\n");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(CountOf(zvdwg_Flat(o.err), "DXF colour"), 0u) << o.err;
  std::vector<int> back;
  for (const kvm::Element &e : t.Model("BACK").elements)
    if (e.itype == 200) back.push_back(e.Word(e.Word(1) + 2));   // the attribute block's colour
  EXPECT_EQ(back, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 95, 95, 95, 95}));
  // DXF colour 8 is no Kavro colour's: it comes in as 18, written as 9.
  std::string grey = "  0\nSECTION\n  2\nENTITIES\n";
  for (const char *y : {"0.0", "1.0"})
    grey += std::string("  0\nLINE\n  8\n0\n 62\n8\n 10\n0.0\n 20\n") + y +
            "\n 11\n1.0\n 21\n" + y + "\n";
  zvdwg_WriteFile(t.Dxf("grey.dxf"), grey + "  0\nENDSEC\n  0\nEOF\n");
  o = t.Run("INPUT", {{"GREY", "grey.dxf"}}, "input:\n");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  ExpectOnce(o.err, "2 elements of DXF colours came in as Kavro colours that go out as other DXF "
                    "colours (DXF colour: elements, Kavro colour, DXF colour out): 8: 2, 18, 9.");
}

// What a direction cannot carry is reported once per kind and drawing,
// with its count: on input SOLIDs that are no rectangle or equilateral
// triangle (they come in as outlines) and ATTDEFs of the drawing itself;
// on output a user attribute of an element that is no ditto or symbol
// instance (the golden model's "FLANGE" on a dashed line).
TEST(ZvdwgTripFaults, LossesAreReportedOncePerKind) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  Trip t("trip_losses");
  Drawn(t,
        "msp.add_solid([(0, 0), (10, 0), (2, 8), (9, 10)])\n"
        "msp.add_solid([(20, 0), (30, 0), (20, 5), (28, 12)])\n"
        "msp.add_solid([(40, 0), (50, 0), (40, 10), (50, 10)])\n"
        "msp.add_attdef('LOOSE', (0, 20), dxfattribs={'height': 1})\n",
        "losses.dxf");
  ZvdwgOutcome o = t.Run("INPUT", {{"L", "losses.dxf"}}, "input:\n");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(CountOf(o.err, "TXLI-CHANGED"), 2u) << o.err;
  ExpectOnce(o.err, "2 SOLID entities that are neither axis-parallel rectangles nor equilateral "
                    "triangles came in as outlines: their fill is lost.");
  ExpectOnce(o.err, "1 ATTDEF entities outside a block made no element");
  fs::copy_file(ZV_SOURCE_DIR "/programs/zvndf/tests/golden/store/A/PROJ/DEMO/GOLDEN.kvm",
                t.dir + "/store/A/PROJ/DEMO/GOLDEN.kvm");
  for (const char *type : {"DXF", "DWG"}) {
    o = t.Run("OUTPUT", {{"GOLDEN", std::string("golden.") + type}}, "output:\n", type);
    SCOPED_TRACE(type);
    ExpectOnce(o.err, kAttributesLeftOut);
  }
}

}  // namespace
