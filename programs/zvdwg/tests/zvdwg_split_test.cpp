// A drawing larger than one model: the input files it as numbered models
// (NAME, NAME 001, NAME 002, ...) and a parent (NAME par) that holds them
// as overlays.  Every element and every detail of the drawing arrives in
// one of them: counted per item type across the parts, they are the
// drawing's.  A record that fills a model halfway lies whole in the next
// part and nowhere else: the parts draw the drawing once; and its details
// keep their names, none made up, through every file it is written to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zvdwg_trip5.h"

namespace {

struct SplitCase {
  const char *name;
  std::string body;                      // the ezdxf script (doc, msp given), R12
  const char *element_limit;             // $KAVRO_MAX_ELEMENTS of the run, or null
  std::map<long, size_t> elements;       // item type -> count the drawing makes
  size_t details;                        // details the drawing makes
  size_t parts;                          // numbered models and the parent
  bool dwg_trip = false;                 // the parent out as DWG and in again
};
std::ostream &operator<<(std::ostream &o, const SplitCase &c) { return o << c.name; }

class ZvdwgSplit : public ::testing::TestWithParam<SplitCase> {};

// zvdwg on one entry of the scratch folder (its configuration cfg.txt),
// under an element limit (null: none): what it said, its exit code
// checked (0 unless given).
std::string RunOne(const trip5::Trip &t, const char *limit, const char *dir, const char *type,
                   const std::string &model, const std::string &file, int code = 0) {
  zvdwg_WriteFile(t.dir + "/list.txt", std::string("config_file:\n  config_file_name = \"cfg.txt\";\n") +
                                           "direction_trans:\n  dir = \"" + dir + "\";\n  overwrite = \"YES\";\n"
                                           "  file_type = \"" + type + "\";\ntranslations:\n"
                                           "  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"" + model + "\", \"" +
                                           file + "\"};\n");
  ZvdwgRun r;
  r.dir = t.dir;
  r.args = {"list.txt"};
  r.store = t.dir + "/store";
  r.in_child = [limit] { return limit ? setenv("KAVRO_MAX_ELEMENTS", limit, 1) : 0; };
  const ZvdwgOutcome o = zvdwg_Run(r, 120);
  const std::string said = zvdwg_Flat(o.out + o.err);
  EXPECT_EQ(o.code, code) << said;
  return said;
}

// Per part (by suffix): its details' names and its elements per item
// type.
std::map<std::string, std::pair<std::multiset<std::string>, std::map<long, size_t>>> PartsOf(
    const trip5::Trip &t, const std::string &model) {
  std::map<std::string, std::pair<std::multiset<std::string>, std::map<long, size_t>>> out;
  for (const auto &[suffix, path] : trip5::FiledOf(t, model)) {
    const kvm::Filed f = trip5::ReadFiled(path);
    for (const auto &[n, name] : f.m.details) out[suffix].first.insert(name);
    for (const kvm::Element &e : f.m.elements) out[suffix].second[e.itype]++;
  }
  return out;
}

TEST_P(ZvdwgSplit, EveryElementAndDetailArrivesInOnePart) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const SplitCase &c = GetParam();
  trip5::Trip t("split");
  trip5::Ezdxf(t, "doc = ezdxf.new('R12')\nmsp = doc.modelspace()\n" + c.body + "doc.saveas(sys.argv[1])\n",
               "'" + t.Dxf("big.dxf") + "'");
  zvdwg_WriteFile(t.dir + "/cfg.txt", zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg"));
  const std::string said = RunOne(t, c.element_limit, "INPUT", "DXF", "BL", "big.dxf");
  if (HasFailure()) return;
  EXPECT_NE(said.find("KAVRO model full"), std::string::npos) << said;
  const std::map<std::string, std::string> parts = trip5::FiledOf(t, "BL");
  EXPECT_EQ(parts.size(), c.parts) << trip5::Show(parts);
  // The parent: "par" in the last three of the name's twenty characters.
  ASSERT_TRUE(parts.count(std::string(15, ' ') + "par")) << trip5::Show(parts);
  std::map<long, size_t> elements;
  size_t details = 0;
  for (const auto &[suffix, path] : parts) {
    SCOPED_TRACE("the model \"BL" + suffix + "\"");
    const kvm::Filed f = trip5::ReadFiled(path);
    details += f.m.details.size();
    // Each detail of a part drawn there: its one LINE lies in it, and the
    // ditto of its INSERT stands in the same part.
    std::map<long, size_t> lines, dittos;
    for (const kvm::Element &e : f.m.elements) {
      elements[e.itype]++;
      if (e.itype == 200 && e.subpart < 0) lines[-e.subpart]++;   // a detail's element: -n
      if (e.itype == 1050) dittos[-e.Word(e.Word(4))]++;
    }
    if (c.details == 0) continue;
    EXPECT_EQ(lines.size(), f.m.details.size());
    EXPECT_EQ(dittos.size(), f.m.details.size());
    for (const auto &[n, name] : f.m.details) {
      EXPECT_EQ(lines[n], 1u) << "detail " << n;
      EXPECT_EQ(dittos[n], 1u) << "detail " << n;
    }
  }
  EXPECT_EQ(elements, c.elements) << trip5::Show(elements);
  EXPECT_EQ(details, c.details);
  if (!c.dwg_trip) return;
  // The parent written as one DWG file and read again under the same
  // limit: the same parts, each with the first trip's details and
  // elements.
  RunOne(t, c.element_limit, "OUTPUT", "DWG", std::string("BL") + std::string(15, ' ') + "par", "big.dwg");
  RunOne(t, c.element_limit, "INPUT", "DWG", "B2", "big.dwg");
  EXPECT_EQ(PartsOf(t, "B2"), PartsOf(t, "BL"));
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, ZvdwgSplit,
    ::testing::Values(
        // 2,500 blocks of one LINE each, each inserted once: a model holds
        // 1,000 details.  Each block is a detail with its pivot and lever
        // points (110, 120) and its LINE, each INSERT a ditto (1050); the
        // parent holds the three parts as overlays (1080).
        SplitCase{"Blocks",
                  "for i in range(2500):\n"
                  "    b = doc.blocks.new('B%d' % i)\n"
                  "    b.add_line((0, 0), (1, i % 7 + 1))\n"
                  "    msp.add_blockref('B%d' % i, (i % 50 * 3, i // 50 * 3))\n",
                  nullptr, {{110, 2500}, {120, 2500}, {200, 2500}, {1050, 2500}, {1080, 3}}, 2500, 4},
        // 2,600 LINEs and 40 CIRCLEs in model space, models of 1,000
        // elements.
        SplitCase{"Elements",
                  "for i in range(2600):\n"
                  "    msp.add_line((i % 50, i // 50), (i % 50 + 0.5, i // 50 + 0.5))\n"
                  "for i in range(40):\n"
                  "    msp.add_circle((i, -5), 0.4)\n",
                  "1000", {{200, 2600}, {300, 40}, {1080, 3}}, 0, 4},
        // The 2,500 blocks in models of 1,200 elements: each part holds
        // 300 whole details, none begun and left when the part filled,
        // and a trip through DWG files the same parts again.
        SplitCase{"BlocksOverElements",
                  "for i in range(2500):\n"
                  "    b = doc.blocks.new('B%d' % i)\n"
                  "    b.add_line((0, 0), (1, i % 7 + 1))\n"
                  "    msp.add_blockref('B%d' % i, (i % 50 * 3, i // 50 * 3))\n",
                  "1200", {{110, 2500}, {120, 2500}, {200, 2500}, {1050, 2500}, {1080, 9}}, 2500, 10, true}),
    [](const ::testing::TestParamInfo<SplitCase> &i) { return std::string(i.param.name); });

// ---- A record the full model cuts short ------------------------------------------------

// A drawing whose records make several elements each (or a detail with
// them), split at limits that fill the model in the middle of such a
// record: the parent written as DXF 12 draws every primitive of the
// drawing filed whole, each as often, attributes included.  Then through
// each path the parent is written and read again under the limit, and
// written and read once more: the second trip files the first's parts,
// each element and detail name alike.  A small drawing is one record
// among four LINEs (Among) of R elements: models of R and R + 1 elements
// fill in the middle of it.
struct WholeCase {
  const char *name;
  const char *version;                  // what ezdxf writes: R12, R2000
  std::string body;                     // the ezdxf script (doc, msp given)
  std::vector<int> limits;              // $KAVRO_MAX_ELEMENTS of the splits; none: R and R + 1
  std::vector<std::pair<std::string, std::string>> input = {};   // keys of the input section
  bool trip = false;                    // through every path twice, at the first limit
  std::vector<std::pair<std::string, std::string>> output = {};  // keys of the output section
};
std::ostream &operator<<(std::ostream &o, const WholeCase &c) { return o << c.name; }

// The case's drawing as drawing.dxf, and the sample configuration with
// the case's input keys for format f.
void Begin(const trip5::Trip &t, const WholeCase &c, trip5::Format f) {
  zvdwg_WriteFile(t.dir + "/body.py", c.body);
  const std::string write = "/usr/bin/python3 '" ZV_SOURCE_DIR "/programs/zvdwg/tests/ezdxf_explode.py' write " +
                            std::string(c.version) + " '" + t.Dxf("drawing.dxf") + "' '" + t.dir +
                            "/body.py' > '" + t.dir + "/write.out' 2>&1";
  EXPECT_EQ(system(write.c_str()), 0) << zvdwg_ReadFile(t.dir + "/write.out");
  trip5::Case k{};
  k.input = c.input;
  k.output = c.output;
  zvdwg_WriteFile(t.dir + "/cfg.txt", trip5::Config(k, f));
}

const std::string kPar = std::string(15, ' ') + "par";

// The models an entry filed, removed.
void Forget(const trip5::Trip &t, const std::string &model) {
  for (const auto &[suffix, path] : trip5::FiledOf(t, model)) std::filesystem::remove(path);
}

// ezdxf_same.py on two files of the drawing folder: the primitives of the
// first, and what either draws more often than the other.
size_t ExpectSameDrawing(const trip5::Trip &t, const std::string &a, const std::string &b) {
  const std::string cmd = "/usr/bin/python3 '" ZV_SOURCE_DIR "/programs/zvdwg/tests/ezdxf_same.py' '" + t.Dxf(a) +
                          "' '" + t.Dxf(b) + "' > '" + t.dir + "/same.out' 2>&1";
  const int rc = system(cmd.c_str());
  const std::string out = zvdwg_ReadFile(t.dir + "/same.out");
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out.find("only-"), std::string::npos) << a << " against " << b << "\n" << out;
  size_t n = 0;
  sscanf(out.c_str(), "primitives %zu", &n);
  return n;
}

// The case's limits, or for a record of R elements among four LINEs (the
// drawing filed whole as W) R and R + 1, but none below 3: the parent of
// the three parts holds three overlays.
std::vector<int> Limits(const trip5::Trip &t, const WholeCase &c) {
  if (!c.limits.empty()) return c.limits;
  const int r = (int)trip5::ReadFiled(trip5::FiledOf(t, "W").at("")).m.elements.size() - 4;
  EXPECT_GT(r, 1) << "the record makes one element";
  std::vector<int> out;
  for (int limit = std::max(r, 3); limit < r + 2; limit++) out.push_back(limit);
  return out;
}

// The names of the details of an entry's models that no ditto of their
// model places.
std::multiset<std::string> UnplacedDetails(const trip5::Trip &t, const std::string &model) {
  std::multiset<std::string> out;
  for (const auto &[suffix, path] : trip5::FiledOf(t, model)) {
    const kvm::Filed f = trip5::ReadFiled(path);
    std::set<long> placed;
    for (const kvm::Element &e : f.m.elements)
      if (e.itype == 1050) placed.insert(-e.Word(e.Word(4)));
    for (const auto &[n, name] : f.m.details)
      if (!placed.count(n)) out.insert(name);
  }
  return out;
}

// The names of the details of an entry's models.
std::set<std::string> DetailNames(const trip5::Trip &t, const std::string &model) {
  std::set<std::string> out;
  for (const auto &[suffix, path] : trip5::FiledOf(t, model))
    for (const auto &[n, name] : trip5::ReadFiled(path).m.details) out.insert(name);
  return out;
}

class ZvdwgSplitWhole : public ::testing::TestWithParam<WholeCase> {};

TEST_P(ZvdwgSplitWhole, PartsDrawTheDrawingOnce) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const WholeCase &c = GetParam();
  trip5::Trip t("splitwhole");
  Begin(t, c, trip5::Format::Dxf12);
  RunOne(t, nullptr, "INPUT", "DXF", "W", "drawing.dxf");
  RunOne(t, nullptr, "OUTPUT", "DXF", "W", "whole.dxf");
  if (HasFailure()) return;
  for (int limit : Limits(t, c)) {
    SCOPED_TRACE("models of " + std::to_string(limit) + " elements");
    Forget(t, "BL");
    const std::string said = RunOne(t, std::to_string(limit).c_str(), "INPUT", "DXF", "BL", "drawing.dxf");
    EXPECT_NE(said.find("KAVRO model full"), std::string::npos) << said;
    // Each detail a part holds is placed there by a ditto of the part,
    // as in the drawing filed whole (an unused block's stands alone): none
    // is left behind by a record made again in the next part.
    EXPECT_EQ(UnplacedDetails(t, "BL"), UnplacedDetails(t, "W"));
    RunOne(t, nullptr, "OUTPUT", "DXF", "BL" + kPar, "split.dxf");
    EXPECT_GT(ExpectSameDrawing(t, "whole.dxf", "split.dxf"), 0u);
  }
}

// A small drawing: two LINEs, what the case puts between, two LINEs.
std::string Among(const std::string &between) {
  return "msp.add_line((0, -5), (1, -5))\nmsp.add_line((0, -6), (1, -6))\n" + between +
         "msp.add_line((0, -7), (1, -7))\nmsp.add_line((0, -8), (1, -8))\n";
}

// A block with a LINE and an ATTDEF.
const std::string kTagged =
    "b = doc.blocks.new('TAGGED')\n"
    "b.add_line((0, 0), (2, 1))\n"
    "b.add_attdef('NO', (0, -1), dxfattribs={'height': 0.25})\n";

// An INSERT of TAGGED with its ATTRIB (x scale, y scale).
std::string Tagged(const std::string &at, const std::string &xs, const std::string &ys) {
  return "r = msp.add_blockref('TAGGED', " + at + ", dxfattribs={'xscale': " + xs + ", 'yscale': " + ys +
         "})\nr.add_attrib('NO', 'V1', " + at + ", dxfattribs={'height': 0.25})\n";
}

// A few thousand entities of every kind the cases take one at a time.
const std::string kMixed =
    kTagged +
    "inner = doc.blocks.new('INNER')\n"
    "inner.add_line((0, 0), (0.5, 0.5))\n"
    "outer = doc.blocks.new('OUTER')\n"
    "outer.add_blockref('INNER', (1, 1))\n"
    "outer.add_line((0, 0), (1, 0))\n"
    "anon = doc.blocks.new_anonymous_block()\n"
    "anon.add_line((0, 0), (0.3, 0.7))\n"
    "for i in range(500):\n"
    "    x, y = (i % 20) * 12.0, (i // 20) * 12.0\n"
    "    msp.add_line((x, y), (x + 3, y + 1))\n"
    "    msp.add_circle((x + 1, y + 5), 0.7)\n"
    "    msp.add_arc((x + 4, y + 5), 1.0, 10, 200)\n"
    "    msp.add_text('T%d' % i, dxfattribs={'insert': (x, y + 8), 'height': 0.3})\n"
    "    k = i % 8\n"
    "    if k == 0:\n"
    "        msp.add_polyline2d([(x + j * 0.02, y + 2 + (j % 5) * 0.1) for j in range(250)])\n"
    "    elif k == 1:\n"
    "        r = msp.add_blockref('TAGGED', (x + 5, y + 2))\n"
    "        r.add_attrib('NO', 'A%d' % i, (x + 5, y + 1), dxfattribs={'height': 0.25})\n"
    "        m = msp.add_blockref('TAGGED', (x + 8, y + 2), dxfattribs={'xscale': -1})\n"
    "        m.add_attrib('NO', 'M%d' % i, (x + 8, y + 1), dxfattribs={'height': 0.25})\n"
    "    elif k == 2:\n"
    "        e = msp.add_blockref('TAGGED', (x + 6, y + 3), dxfattribs={'xscale': 2, 'yscale': 0.5})\n"
    "        e.add_attrib('NO', 'E%d' % i, (x + 6, y + 2), dxfattribs={'height': 0.25})\n"
    "        msp.add_blockref('OUTER', (x + 2, y + 9))\n"
    "    elif k == 3:\n"
    "        msp.add_linear_dim(base=(x, y + 11), p1=(x, y + 10), p2=(x + 5, y + 10)).render()\n"
    "        msp.add_blockref(anon.name, (x + 9, y + 9))\n"
    "    elif k == 4:\n"
    "        msp.add_mtext('first line\\\\Psecond line\\\\Pthird',\n"
    "                      dxfattribs={'insert': (x + 6, y + 7), 'char_height': 0.3})\n"
    "        msp.add_spline([(x + j, y + 6 + math.sin(j)) for j in range(12)])\n"
    "    elif k == 5:\n"
    "        msp.add_ellipse((x + 9, y + 3), major_axis=(1.5, 0.3), ratio=0.4)\n"
    "    elif k == 6:\n"
    "        a = msp.add_blockref('TAGGED', (x + 5, y + 2))\n"
    "        a.grid(size=(2, 3), spacing=(1.5, 2.5))\n"
    "        msp.add_polyline2d([(x + j * 0.01, y + 4 + (j % 3) * 0.1) for j in range(210)])\n"
    "    else:\n"
    "        msp.add_solid([(x, y), (x + 1, y), (x, y + 1)])\n"
    "        msp.add_point((x + 2, y + 2))\n"
    "        msp.add_leader([(x + 3, y + 3), (x + 4, y + 4), (x + 5, y + 4)])\n";

// Six blocks, each placed once among LINEs: anonymous ones, and ones
// named as the output names a single model's unnamed details' blocks.
const std::string kUnnamed =
    "for i in range(6):\n"
    "    a = doc.blocks.new_anonymous_block() if i % 2 else doc.blocks.new('%03d' % (i + 101))\n"
    "    a.add_line((0, 0), (1, i + 1))\n"
    "    msp.add_blockref(a.name, (i * 3, 0))\n"
    "    msp.add_line((i * 3, 5), (i * 3 + 1, 6))\n";

const std::vector<WholeCase> kWhole = {
    // Three multilines of 200, 200 and 52 points: the two LINEs before
    // fill three and four elements.
    {"LongPolyline", "R12", Among("msp.add_polyline2d([(i * 0.1, (i % 7) * 0.3) for i in range(450)])\n"),
     {}},
    {"LongPolyline3d", "R12",
     Among("msp.add_polyline3d([(i * 0.1, (i % 7) * 0.3, i % 2) for i in range(450)])\n"), {}},
    // Each segment an element of its own, arcs among them.
    {"PolylineAsSegments", "R12",
     Among("p = msp.add_polyline2d([(i, i % 2) for i in range(10)])\n"
           "for i, v in enumerate(p.vertices):\n"
           "    v.dxf.bulge = 0.5 if i % 3 == 0 else 0\n"),
     {}, {{"polyline", "\"YES\""}}},
    // The detail (LINE, pivot and lever points), the ditto, the attribute
    // and its text.
    {"DittoWithAttribute", "R12", Among(kTagged + Tagged("(3, 3)", "1", "1")), {}},
    {"MirroredDittoWithAttribute", "R12", Among(kTagged + Tagged("(3, 3)", "-1", "1")), {}},
    // Six dittos of one detail, each with the attribute.
    {"InsertArray", "R12",
     Among(kTagged + Tagged("(3, 3)", "1", "1") + "r.grid(size=(2, 3), spacing=(1.5, 2.5))\n"), {}},
    // A symbol of the store's library: the instance, the members copied
    // from the library, and the attribute.
    {"SymbolWithAttribute", "R12",
     Among("s = doc.blocks.new('SYMTB003-017')\n"
           "s.add_line((-5, 0), (5, 0))\n"
           "s.add_attdef('NO', (0, -1), dxfattribs={'height': 0.25})\n"
           "r = msp.add_blockref('SYMTB003-017', (3, 3))\n"
           "r.add_attrib('NO', 'S1', (3, 2), dxfattribs={'height': 0.25})\n"),
     {}},
    // Blocks no INSERT of the drawing places, each made a detail by a
    // record of its own (walked before the LINEs); the second places a
    // block defined after it, whose detail is made for it first: the
    // models fill in the middle of the second, after the inner detail is
    // whole, which must go with the rest of the record.
    {"UnusedBlocks", "R12",
     Among("doc.blocks.new('SMALL').add_line((0, 0), (1, 1))\n"
           "u = doc.blocks.new('UNUSED')\n"
           "u.add_blockref('INNER', (1, 1))\n"
           "for i in range(4):\n"
           "    u.add_line((0, i), (1, i))\n"
           "doc.blocks.new('INNER').add_line((0, 0), (0.5, 0.5))\n"),
     {10, 11, 12}, {{"trans_unused_blks", "\"YES\""}}},
    // Scales the ditto cannot keep: the block's entities placed one by one,
    // and the attribute.
    {"ExplodedInsert", "R12", Among(kTagged + Tagged("(3, 3)", "2", "0.5")), {}},
    // A detail whose LINE and ditto of another detail are made for it.
    {"NestedBlocks", "R12",
     Among("inner = doc.blocks.new('INNER')\ninner.add_line((0, 0), (0.5, 0.5))\n"
           "outer = doc.blocks.new('OUTER')\nouter.add_blockref('INNER', (1, 1))\n"
           "outer.add_line((0, 0), (1, 0))\nmsp.add_blockref('OUTER', (3, 3))\n"),
     {}},
    // A dimension with its parts, and one filed as its block's entities.
    {"Dimension", "R2000",
     Among("msp.add_linear_dim(base=(0, 2), p1=(0, 0), p2=(5, 0)).render()\n"), {}},
    {"DimensionExploded", "R2000",
     Among("msp.add_linear_dim(base=(0, 2), p1=(0, 0), p2=(5, 0)).render()\n"), {},
     {{"dimexplode", "\"YES\""}}},
    {"Mtext", "R2000",
     Among("msp.add_mtext('one\\\\Ptwo\\\\Pthree\\\\Pfour', dxfattribs={'insert': (3, 3), "
           "'char_height': 0.3})\n"),
     {}},
    {"Spline", "R2000", Among("msp.add_spline([(i, math.sin(i)) for i in range(300)])\n"), {}},
    {"Leader", "R2000", Among("msp.add_leader([(3, 3), (4, 4), (5, 4), (6, 5)])\n"), {}},
    // Details without a name (of anonymous blocks) and details named as
    // the output names a single model's unnamed details' blocks (ezdxf
    // repeats each name as group 3).  Models of 8 elements fill at a
    // ditto whose detail is made.  The output makes up the block names of
    // a drawing of several models, which the second trip must not take for
    // names, and keeps the named details' names.
    {"UnnamedDetails", "R12", kUnnamed, {8}, {}, true},
    // The same where the output names blocks after their models:
    // "____-005" and "_001-005", "BL_______________001005".
    {"UnnamedDetailsBlockname2", "R12", kUnnamed, {8}, {}, true, {{"blockname", "\"2\""}}},
    {"UnnamedDetailsBlockname3", "R12", kUnnamed, {8}, {}, true, {{"blockname", "\"3\""}}},
    // A few thousand entities in twelve parts, and in seven.
    {"Mixed", "R2000", kMixed, {400, 777}, {}, true},
};

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgSplitWhole, ::testing::ValuesIn(kWhole),
                         [](const ::testing::TestParamInfo<WholeCase> &i) { return std::string(i.param.name); });

// A block TAG of four entities placed ten times with two attributes each,
// the sixth placement a 2 x 2 array, under limits that the array's record
// (four dittos, their attributes, and the detail) overfills even in an
// empty model: that record is passed over and told with its block's name,
// not a failure of the drawing, which is filed with the other nine
// placements.
TEST(ZvdwgSplitInsert, AnInsertLargerThanAModelIsPassedOver) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  for (const char *limit : {"13", "20"}) {
    SCOPED_TRACE(std::string("models of ") + limit + " elements");
    trip5::Trip t("splitinsert");
    trip5::Ezdxf(t,
                 "doc = ezdxf.new('R12')\nmsp = doc.modelspace()\n"
                 "b = doc.blocks.new('TAG')\n"
                 "for k in range(3):\n"
                 "    b.add_line((0, k), (2, k + 1))\n"
                 "b.add_circle((1, 1), 0.5)\n"
                 "b.add_attdef('NO', (0, -1), dxfattribs={'height': 0.25})\n"
                 "b.add_attdef('SIZE', (0, -2), dxfattribs={'height': 0.25})\n"
                 "for i in range(10):\n"
                 "    r = msp.add_blockref('TAG', (i * 10, 0))\n"
                 "    if i == 5:\n"
                 "        r.grid(size=(2, 2), spacing=(3, 4))\n"
                 "    r.add_attrib('NO', 'N%d' % i, (i * 10, -1), dxfattribs={'height': 0.25})\n"
                 "    r.add_attrib('SIZE', 'S%d' % i, (i * 10, -2), dxfattribs={'height': 0.25})\n"
                 "doc.saveas(sys.argv[1])\n",
                 "'" + t.Dxf("tag.dxf") + "'");
    zvdwg_WriteFile(t.dir + "/cfg.txt", zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg"));
    const std::string said = RunOne(t, limit, "INPUT", "DXF", "TG", "tag.dxf");
    EXPECT_NE(said.find("Unable to translate block, block larger the maximum KAVRO model. Block Name - TAG"),
              std::string::npos)
        << said;
    size_t dittos = 0;
    for (const auto &[suffix, path] : trip5::FiledOf(t, "TG"))
      for (const kvm::Element &e : trip5::ReadFiled(path).m.elements) dittos += e.itype == 1050;
    EXPECT_EQ(dittos, 9u) << said;
  }
}

// A split drawing's dimension, filed whole as a dimension element with
// its parts in a model of the drawing's limit, is written back as an
// INSERT of its block (the sample's createdimension NO): read again under
// that limit, the INSERT, its detail made of the dimension's parts, is
// larger than a model, and is passed over and told as any record that is;
// the drawing's four LINEs are filed.
TEST(ZvdwgSplitInsert, ADimensionBackAsAnInsertLargerThanAModelIsPassedOver) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const WholeCase c = {"DimensionAsInsert", "R2000",
                       Among("msp.add_linear_dim(base=(0, 2), p1=(0, 0), p2=(5, 0)).render()\n"), {}};
  for (trip5::Format f : {trip5::Format::Dxf12, trip5::Format::Dxf13, trip5::Format::Dwg12, trip5::Format::Dwg13}) {
    SCOPED_TRACE(trip5::FormatName(f));
    const bool dwg = f == trip5::Format::Dwg12 || f == trip5::Format::Dwg13;
    trip5::Trip t("splitdim");
    Begin(t, c, f);
    RunOne(t, nullptr, "INPUT", "DXF", "W", "drawing.dxf");
    if (HasFailure()) return;
    const std::string limit = std::to_string(Limits(t, c).front());
    RunOne(t, limit.c_str(), "INPUT", "DXF", "BL", "drawing.dxf");
    const std::string file = dwg ? "f1.dwg" : "f1.dxf";
    RunOne(t, limit.c_str(), "OUTPUT", dwg ? "DWG" : "DXF", "BL" + kPar, file);
    const std::string said = RunOne(t, limit.c_str(), "INPUT", dwg ? "DWG" : "DXF", "B1", file);
    EXPECT_NE(said.find("Insert larger than a maximum KAVRO model, insert will not be processed."), std::string::npos)
        << said;
    EXPECT_NE(said.find("Unable to translate block, block larger the maximum KAVRO model."), std::string::npos) << said;
    size_t lines = 0;
    for (const auto &[suffix, path] : trip5::FiledOf(t, "B1"))
      for (const kvm::Element &e : trip5::ReadFiled(path).m.elements) lines += e.itype == 200 && e.subpart == 0;
    EXPECT_EQ(lines, 4u) << said;
  }
}

struct TripRow {
  WholeCase c;
  trip5::Format f;
};
void PrintTo(const TripRow &r, std::ostream *o) { *o << r.c.name << " through " << trip5::FormatName(r.f); }

class ZvdwgSplitTrip : public ::testing::TestWithParam<TripRow> {};

TEST_P(ZvdwgSplitTrip, SecondTripFilesTheFirstsParts) {
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const TripRow &row = GetParam();
  const WholeCase &c = row.c;
  const bool dwg = row.f == trip5::Format::Dwg12 || row.f == trip5::Format::Dwg13;
  const char *type = dwg ? "DWG" : "DXF";
  const std::string ext = dwg ? ".dwg" : ".dxf";
  trip5::Trip t("splittrip");
  Begin(t, c, row.f);
  RunOne(t, nullptr, "INPUT", "DXF", "W", "drawing.dxf");
  if (HasFailure()) return;
  const std::string at = std::to_string(Limits(t, c).front());
  const char *limit = at.c_str();
  RunOne(t, limit, "INPUT", "DXF", "BL", "drawing.dxf");
  RunOne(t, limit, "OUTPUT", type, "BL" + kPar, "f1" + ext);
  RunOne(t, limit, "INPUT", type, "B1", "f1" + ext);
  RunOne(t, limit, "OUTPUT", type, "B1" + kPar, "f2" + ext);
  RunOne(t, limit, "INPUT", type, "B2", "f2" + ext);
  if (HasFailure()) return;
  const std::map<std::string, std::string> first = trip5::FiledOf(t, "B1"), second = trip5::FiledOf(t, "B2");
  ASSERT_GT(first.size(), 2u) << trip5::Show(first);
  // The details keep their words: none gains a name the output made up.
  EXPECT_EQ(DetailNames(t, "B1"), DetailNames(t, "BL"));
  EXPECT_EQ(PartsOf(t, "B2"), PartsOf(t, "B1"));
  for (const auto &[suffix, path] : first) {
    if (suffix == kPar || !second.count(suffix)) continue;
    SCOPED_TRACE("the part \"" + suffix + "\"");
    trip5::ExpectSameFiled(trip5::ReadFiled(path), trip5::ReadFiled(second.at(suffix)));
  }
}

std::vector<TripRow> TripRows() {
  std::vector<TripRow> rows;
  for (const WholeCase &c : kWhole) {
    if (!c.trip) continue;
    for (trip5::Format f : {trip5::Format::Dxf12, trip5::Format::Dxf13, trip5::Format::Dwg12, trip5::Format::Dwg13})
      rows.push_back({c, f});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Drawings, ZvdwgSplitTrip, ::testing::ValuesIn(TripRows()),
                         [](const ::testing::TestParamInfo<TripRow> &i) {
                           return std::string(i.param.c.name) + "_" + trip5::FormatName(i.param.f);
                         });

// ---- More models than their parent names ---------------------------------------------

// A drawing of LINEs split into more models than its parent can name:
// more than a parent holds, or than the element limit lets the parent
// hold.  The run says so, naming the parent, how many models it names of
// how many, and the first left out, and ends with 1 (the entry counted
// failed); every model is filed all the same, the parent names the first
// ones in order, and the parent written out draws their LINEs and no
// others.
struct ShortCase {
  const char *name;
  int limit, lines;       // $KAVRO_MAX_ELEMENTS; LINEs, one element each
  int filed, held;        // numbered models filed; those the parent names
  bool trip;              // the parent written out as DXF 12
};
std::ostream &operator<<(std::ostream &o, const ShortCase &c) { return o << c.name; }

class ZvdwgSplitShort : public ::testing::TestWithParam<ShortCase> {};

// The suffix of numbered model k of an entry ("", "             001", ...).
std::string Numbered(int k) {
  char n[8];
  snprintf(n, sizeof n, "%03d", k);
  return k ? std::string(15, ' ') + n : "";
}

TEST_P(ZvdwgSplitShort, TheParentNamesTheFirstModelsAndTheRunFails) {
  const ShortCase &c = GetParam();
  trip5::Trip t("splitshort");
  std::string dxf = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < c.lines; i++) {
    const std::string x = std::to_string(i % 100), y = std::to_string(i / 100);
    dxf += "  0\nLINE\n  8\n0\n 10\n" + x + "\n 20\n" + y + "\n 30\n0.0\n 11\n" + x + ".5\n 21\n" + y +
           "\n 31\n0.0\n";
  }
  zvdwg_WriteFile(t.Dxf("lines.dxf"), dxf + "  0\nENDSEC\n  0\nEOF\n");
  zvdwg_WriteFile(t.dir + "/cfg.txt", zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg"));
  const std::string limit = std::to_string(c.limit);
  const std::string said = RunOne(t, limit.c_str(), "INPUT", "DXF", "SH", "lines.dxf", 1);
  EXPECT_NE(said.find("TXLI-PARENTSHORT"), std::string::npos) << said;
  EXPECT_NE(said.find("The parent KAVRO model SH par names " + std::to_string(c.held) + " of the " +
                      std::to_string(c.filed) + " KAVRO models filed of the drawing file"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("the models from SH " + Numbered(c.held).substr(15) + " on are filed"), std::string::npos)
      << said;
  const std::map<std::string, std::string> parts = trip5::FiledOf(t, "SH");
  EXPECT_EQ(parts.size(), (size_t)c.filed + 1) << trip5::Show(parts);
  ASSERT_TRUE(parts.count(kPar)) << trip5::Show(parts);
  std::vector<std::string> named, first;
  std::istringstream in(zvdwg_ReadFile(parts.at(kPar)));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("OVERLAY ", 0) == 0) {
      const size_t open = line.find('"') + 1;
      named.push_back(line.substr(open, line.find('"', open) - open));
    }
  for (int k = 0; k < c.held; k++) first.push_back("SH" + Numbered(k));
  EXPECT_EQ(named, first);
  if (!c.trip) return;
  RunOne(t, nullptr, "OUTPUT", "DXF", "SH" + kPar, "back.dxf");
  const std::string back = zvdwg_ReadFile(t.Dxf("back.dxf"));
  size_t drawn = 0;
  for (size_t at = back.find("\nLINE"); at != std::string::npos; at = back.find("\nLINE", at + 1))
    drawn += back.compare(at + 5, 1, "\n") == 0 || back.compare(at + 5, 2, "\r\n") == 0;
  EXPECT_EQ(drawn, (size_t)(c.held * c.limit));
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, ZvdwgSplitShort,
    ::testing::Values(
        // 201 models of 250 LINEs: the parent names 200.
        ShortCase{"MoreThanAParentHolds", 250, 200 * 250 + 1, 201, 200, false},
        // 4 models of 3 LINEs: the parent, itself a model of 3 elements,
        // names 3.
        ShortCase{"MoreThanTheLimitLets", 3, 10, 4, 3, true}),
    [](const ::testing::TestParamInfo<ShortCase> &i) { return std::string(i.param.name); });

}  // namespace
