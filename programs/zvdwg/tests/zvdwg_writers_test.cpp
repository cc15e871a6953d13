// Drawings of other writers read end to end: the names their drafters gave
// blocks are the names of the details filed, whatever shape a name has
// and whether or not the writer repeats it as group 3; names of blocks,
// layers and UCS that agree in the 31 characters a name field holds stay
// names of their own; a block name beyond printable ASCII is told with
// the name its detail is filed under.  The drawings come from dime and
// dxflib (small programs on their public interfaces, tests/writers/), from
// ezdxf and from a writer made here by hand; ezdxf, as a judge, reads each
// with no audit error and every name as written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dxw_ent13_fixture.h"
#include "programs/zvndf/tests/kvm_model.h"
#include "zvdwg_run.h"

namespace {

using Placed = std::vector<std::pair<long, std::string>>;

// The names of the drafters' blocks that share a shape with those the
// output direction makes up for unnamed details: a year and a number,
// sheet and part numbers, numbers alone.
const std::vector<std::string> kShapes = {"2024_001", "100_200", "001_002", "123_456_789", "____-005",
                                          "_123-456", "002_005", "000",     "999",         "PLAN_____________002005"};

// The detail name a block name gives: its first 8 characters.
std::string Detail(const std::string &name) { return name.substr(0, 8); }

// A block of the hand-made writer: its name, what it writes as group 3
// (none, empty, or a name of its own), whether it holds an attribute
// definition (its INSERT then carries the attribute), and the block it
// inserts, if any.
enum Group3 { kNone, kEmpty, kOwn };
struct HandBlock {
  std::string name;
  Group3 g3;
  bool attdef;
  std::string inner;
};

void Put(std::ostringstream &o, int code, const std::string &value) { o << code << "\n" << value << "\n"; }

// A version-12 drawing as a minimal writer writes it: a header with its
// version, a LAYER table, the blocks, then one INSERT of each block that
// no other block inserts, at x = 10 k for the k-th block (from 1).  Block
// k holds a LINE from (0, 0) to (k, 0) and, inserting another, an INSERT
// of it at (0, 5).
std::string HandDrawing(const std::vector<HandBlock> &blocks)
{
  std::ostringstream o;
  Put(o, 0, "SECTION"), Put(o, 2, "HEADER"), Put(o, 9, "$ACADVER"), Put(o, 1, "AC1009"), Put(o, 0, "ENDSEC");
  Put(o, 0, "SECTION"), Put(o, 2, "TABLES"), Put(o, 0, "TABLE"), Put(o, 2, "LAYER"), Put(o, 70, "1");
  Put(o, 0, "LAYER"), Put(o, 2, "0"), Put(o, 70, "0"), Put(o, 62, "7"), Put(o, 6, "CONTINUOUS");
  Put(o, 0, "ENDTAB"), Put(o, 0, "ENDSEC");
  Put(o, 0, "SECTION"), Put(o, 2, "BLOCKS");
  auto attrib = [&o](const char *kind, double x, double y) {
    Put(o, 0, kind), Put(o, 8, "0"), Put(o, 10, std::to_string(x)), Put(o, 20, std::to_string(y));
    Put(o, 30, "0.0"), Put(o, 40, "1.0"), Put(o, 1, "VALUE");
    if (std::string(kind) == "ATTDEF") Put(o, 3, "Value?");
    Put(o, 2, "TAG"), Put(o, 70, "0");
  };
  auto insert = [&o, &blocks, &attrib](const std::string &name, double x, double y) {
    bool attdef = false;
    for (const HandBlock &b : blocks) attdef |= b.name == name && b.attdef;
    Put(o, 0, "INSERT"), Put(o, 8, "0");
    if (attdef) Put(o, 66, "1");
    Put(o, 2, name), Put(o, 10, std::to_string(x)), Put(o, 20, std::to_string(y)), Put(o, 30, "0.0");
    if (!attdef) return;
    attrib("ATTRIB", x, y - 2);
    Put(o, 0, "SEQEND"), Put(o, 8, "0");
  };
  for (size_t k = 0; k < blocks.size(); k++) {
    const HandBlock &b = blocks[k];
    Put(o, 0, "BLOCK"), Put(o, 8, "0"), Put(o, 2, b.name), Put(o, 70, b.attdef ? "2" : "0");
    Put(o, 10, "0.0"), Put(o, 20, "0.0"), Put(o, 30, "0.0");
    if (b.g3 == kEmpty) Put(o, 3, "");
    if (b.g3 == kOwn) Put(o, 3, "OWN" + std::to_string(k + 1));
    if (b.attdef) attrib("ATTDEF", 0, -2);
    Put(o, 0, "LINE"), Put(o, 8, "0"), Put(o, 10, "0.0"), Put(o, 20, "0.0"), Put(o, 30, "0.0");
    Put(o, 11, std::to_string(k + 1)), Put(o, 21, "0.0"), Put(o, 31, "0.0");
    if (!b.inner.empty()) insert(b.inner, 0, 5);
    Put(o, 0, "ENDBLK"), Put(o, 8, "0");
  }
  Put(o, 0, "ENDSEC"), Put(o, 0, "SECTION"), Put(o, 2, "ENTITIES");
  for (size_t k = 0; k < blocks.size(); k++) {
    bool nested = false;
    for (const HandBlock &b : blocks) nested |= b.inner == blocks[k].name;
    if (!nested) insert(blocks[k].name, 10.0 * (double)(k + 1), 0);
  }
  Put(o, 0, "ENDSEC"), Put(o, 0, "EOF");
  return o.str();
}

// What a drawing files: per ditto its x and the detail name it places,
// as the writers' drawings place their blocks (a nested block's ditto
// stands in its outer block's detail at x = 0).
Placed Expected(const std::vector<std::pair<std::string, std::string>> &blocks)
{
  Placed p;
  for (size_t k = 0; k < blocks.size(); k++) {
    bool nested = false;
    for (const auto &b : blocks) nested |= b.second == blocks[k].first;
    p.emplace_back(nested ? 0 : 10 * (long)(k + 1), Detail(blocks[k].first));
  }
  std::sort(p.begin(), p.end());
  return p;
}

// ezdxf's reading: its audit's error count and the block names, one a
// line, space blocks aside.
std::string EzdxfBlocks(const std::string &path)
{
  return zvdwg_Capture("/usr/bin/python3 -c \"import sys, ezdxf\n"
                     "doc = ezdxf.readfile(sys.argv[1])\n"
                     "print('audit', len(doc.audit().errors))\n"
                     "for b in doc.blocks:\n"
                     "    if not b.name.upper().startswith(('*MODEL_SPACE', '*PAPER_SPACE')): print(b.name)\n"
                     "\" '" + path + "' 2>&1");
}

// The drawing at run/zelvar/dxf/in.dxf of the scratch folder root read
// into the model IN: the run's outcome (its log behind its standard
// output) and what the model files.
ZvdwgOutcome ReadIn(const std::string &root, kvm::Model *m)
{
  zvdwg_WriteFile(root + "/run/c.cfg", "input:\n  bylayer = \"NO\";\n  trans_unused_blks = \"NO\";\n");
  zvdwg_WriteFile(root + "/run/in.lst",
                  "config_file:\n  config_file_name = \"c.cfg\";\ndirection_trans:\n  dir = \"INPUT\";\n"
                  "  logfile = \"in.log\";\n  overwrite = \"YES\";\n  file_type = \"DXF\";\n"
                  "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"IN\", \"in.dxf\"};\n");
  ZvdwgOutcome o = zvdwg_Run(zvdwg_ScratchRun(root, "in.lst"));
  *m = kvm::Parse(zvdwg_ReadFile(root + "/store/A/PROJ/DEMO/IN.kvm"));
  o.out += zvdwg_ReadFile(root + "/run/in.log");
  return o;
}

struct WriterCase {
  const char *what;
  const char *writer;   // the writer program, "" for the hand-made one
  const char *version;  // dxflib's: R12 or R2000
  std::vector<std::pair<std::string, std::string>> blocks;  // name, the block it inserts
  std::vector<HandBlock> hand;                              // the hand-made writer's blocks
};

// Every block name of the drawing is the name of its detail: from dime
// (no group 3) and from the hand-made writer (no group 3, an empty one, one
// of its own that names the detail; attribute definitions; a block
// inserted by another).  Before, a name of a shape the output direction
// makes up for an unnamed detail was taken for one, and the detail filed
// unnamed in silence.
TEST(ZvdwgOtherWriters, EveryDrafterNamesTheDetailOfItsBlock)
{
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  std::vector<std::pair<std::string, std::string>> shapes;
  for (const std::string &s : kShapes) shapes.emplace_back(s, "");
  // The last inserts the one before it, which is then placed only there.
  auto nested = shapes;
  nested.back().second = nested[nested.size() - 2].first;
  std::vector<HandBlock> hand;
  const Group3 forms[] = {kNone, kEmpty, kOwn};
  for (size_t k = 0; k < kShapes.size(); k++) hand.push_back({kShapes[k], forms[k % 3], k % 2 == 1, ""});
  hand.back().inner = hand[hand.size() - 2].name;
  const std::vector<WriterCase> cases = {
      {"dime", ZVDWG_DIME_WRITER, "", shapes, {}},
      {"dime, nested", ZVDWG_DIME_WRITER, "", nested, {}},
      {"by hand", "", "", {}, hand},
  };
  for (const WriterCase &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = zvdwg_StoreScratch("writers");
    ASSERT_FALSE(root.empty());
    const std::string path = root + "/run/zelvar/dxf/in.dxf";
    Placed want;
    if (c.writer[0]) {
      std::string cmd = std::string("'") + c.writer + "' '" + path + "'";
      if (c.version[0]) cmd += std::string(" ") + c.version;
      for (const auto &b : c.blocks) cmd += " '" + b.first + (b.second.empty() ? "" : "<" + b.second) + "'";
      ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
      want = Expected(c.blocks);
    } else if (!c.hand.empty()) {
      zvdwg_WriteFile(path, HandDrawing(c.hand));
      std::vector<std::pair<std::string, std::string>> blocks;
      for (size_t k = 0; k < c.hand.size(); k++)
        blocks.emplace_back(c.hand[k].g3 == kOwn ? "OWN" + std::to_string(k + 1) : c.hand[k].name,
                            c.hand[k].inner);
      for (auto &b : blocks)
        for (size_t k = 0; k < c.hand.size(); k++)
          if (b.second == c.hand[k].name && c.hand[k].g3 == kOwn) b.second = "OWN" + std::to_string(k + 1);
      want = Expected(blocks);
    } else {
      if (getenv("CI")) FAIL() << "the writer of this case is not built (scripts/deps.sh)";
      GTEST_SKIP() << "the writer of " << c.what << " is not built (scripts/deps.sh)";
    }
    // The judge reads every name as written.
    std::string judged = EzdxfBlocks(path);
    EXPECT_NE(judged.find("audit 0\n"), std::string::npos) << judged;
    for (const std::string &s : kShapes) EXPECT_NE(judged.find("\n" + s + "\n"), std::string::npos) << s;
    kvm::Model m;
    ZvdwgOutcome o = ReadIn(root, &m);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(kvm::Placed(m), want) << o.out;
    if (!HasFailure()) zvdwg_RemoveTree(root);
  }
}

// ezdxf writing a drawing of the version given (R12, R2000): the blocks
// named, block k a circle of radius k placed once at x = 10 k, then the
// Python lines given on the document (doc) and its model space (msp).
std::string EzdxfDrawing(const std::string &path, const char *version, const std::vector<std::string> &blocks,
                         const std::string &more = "")
{
  std::string names;
  for (const std::string &b : blocks) names += "'" + b + "', ";
  return zvdwg_Capture("/usr/bin/python3 -c \"import sys, ezdxf\n"
                     "doc = ezdxf.new(sys.argv[2])\n"
                     "msp = doc.modelspace()\n"
                     "for k, n in enumerate([" + names + "], 1):\n"
                     "    doc.blocks.new(n).add_circle((0, 0), k)\n"
                     "    msp.add_blockref(n, (10 * k, 0))\n" + more +
                     "doc.saveas(sys.argv[1])\n"
                     "\" '" + path + "' " + version + " 2>&1");
}

// Per ditto of a model, its x and the number of the detail it places.
std::vector<std::pair<long, long>> DittoDetails(const kvm::Model &m)
{
  std::vector<std::pair<long, long>> out;
  for (const kvm::Element &e : m.elements)
    if (e.itype == 1050) out.emplace_back(std::lround(e.Real(e.Word(2))), -(long)e.Word(e.Word(4)));
  std::sort(out.begin(), out.end());
  return out;
}

// Names that agree in their first 31 characters, the room of a name
// field, where the drawing's version holds names of 255: two blocks are
// two details, each placed by its own INSERT; a LINE on a frozen layer
// whose name shares 31 characters with a shown layer's is filed hidden, as
// its own layer says; two such UCS are two axis systems.  Each second name
// is told with the first it agrees with, and none as defined again.
// Before, the second of each was the first (its INSERT drew the first
// block, its LINE was shown, its UCS dropped), told only as defined again.
TEST(ZvdwgOtherWriters, NamesThatAgreeInWhatAFieldHoldsStayApart)
{
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const std::string a32(32, 'A'), l31(31, 'L'), u31(31, 'U');
  const std::vector<std::string> blocks = {a32 + "_ONE", a32 + "_TWO", "PROJECT_2024|TITLEBLOCK_A1_REV_A",
                                           "PROJECT_2024|TITLEBLOCK_A1_REV_B"};
  struct Case {
    const char *what;
    bool layers;   // the drawing holds the layers and UCS too
  } cases[] = {{"ezdxf", true}, {"dxflib", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = zvdwg_StoreScratch("writers_long");
    ASSERT_FALSE(root.empty());
    const std::string path = root + "/run/zelvar/dxf/in.dxf";
    if (!c.layers) {
      if (!ZVDWG_DXFLIB_WRITER[0]) {
        if (getenv("CI")) FAIL() << "the dxflib writer is not built (scripts/deps.sh)";
        continue;
      }
      std::string cmd = std::string("'") + ZVDWG_DXFLIB_WRITER + "' '" + path + "' R2000";
      for (const std::string &b : blocks) cmd += " '" + b + "'";
      ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    } else {
      EzdxfDrawing(path, "R2000", blocks,
                   "doc.layers.new('" + l31 + "_SHOWN', dxfattribs={'color': 1})\n"
                   "doc.layers.new('" + l31 + "_HIDDEN', dxfattribs={'color': 3}).freeze()\n"
                   "msp.add_line((0, 0), (1, 0), dxfattribs={'layer': '" + l31 + "_SHOWN'})\n"
                   "msp.add_line((0, 5), (1, 5), dxfattribs={'layer': '" + l31 + "_HIDDEN'})\n"
                   "for k, n in enumerate(['" + u31 + "_ONE', '" + u31 + "_TWO'], 1):\n"
                   "    doc.ucs.new(n, dxfattribs={'origin': (k, 0, 0), 'xaxis': (1, 0, 0), 'yaxis': (0, 1, 0)})\n");
    }
    std::string judged = EzdxfBlocks(path);
    EXPECT_NE(judged.find("audit 0\n"), std::string::npos) << judged;
    for (const std::string &b : blocks) EXPECT_NE(judged.find("\n" + b + "\n"), std::string::npos) << b;
    kvm::Model m;
    ZvdwgOutcome o = ReadIn(root, &m);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    const std::string said = zvdwg_Flat(o.out);
    // Four blocks, four details, each INSERT placing its own.
    const auto placed = DittoDetails(m);
    ASSERT_EQ(placed.size(), 4u) << o.out;
    std::set<long> details;
    for (const auto &p : placed) details.insert(p.second);
    EXPECT_EQ(details.size(), 4u) << o.out;
    EXPECT_EQ(m.details.size(), 4u) << o.out;
    EXPECT_EQ(said.find("DEFINED_AGAIN"), std::string::npos) << said;
    EXPECT_NE(said.find("names the block '" + a32 + "_TWO' at line"), std::string::npos) << said;
    EXPECT_NE(said.find("which agrees with '" + a32 + "_ONE' in the 31 characters a name holds here"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("which agrees with 'PROJECT_2024|TITLEBLOCK_A1_REV_A'"), std::string::npos) << said;
    if (!c.layers) continue;
    // The LINE of the frozen layer hidden, the other shown.
    std::vector<long> shows;
    for (const kvm::Element &e : m.elements)
      if (e.itype == 200) shows.push_back(e.show);
    std::sort(shows.begin(), shows.end());
    ASSERT_EQ(shows.size(), 2u) << o.out;
    EXPECT_NE(shows[0], shows[1]) << o.out;
    long axes = 0;
    for (const kvm::Element &e : m.elements) axes += e.itype == 950;
    EXPECT_EQ(axes, 2) << o.out;
    EXPECT_NE(said.find("names the layer '" + l31 + "_HIDDEN'"), std::string::npos) << said;
    EXPECT_NE(said.find("names the UCS '" + u31 + "_TWO'"), std::string::npos) << said;
    if (!HasFailure()) zvdwg_RemoveTree(root);
  }
}

// Block names beyond printable ASCII, as ezdxf writes them: characters of
// the drawing's code page in version 2000, escapes (\U+0414) for the others
// and in version 12.  Each detail is filed under its name with each
// character a detail name cannot hold made '_' (an escape one character,
// never cut in two), and told naming the block, the drawing and the name
// filed.  Before, the store refused the name: "Problem starting new
// detail", no block named, and the detail filed unnamed.
TEST(ZvdwgOtherWriters, BlockNamesBeyondAsciiAreToldWithTheNameFiled)
{
  if (!HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const std::vector<std::string> blocks = {"\xc3\x9c" "BERGANG", "caf\xc3\xa9", "\xc3\x98" "25",
                                           "\xd0\x94\xd0\x95\xd0\xa2\xd0\x90\xd0\x9b\xd0\xac"};
  const Placed want = {{10, "_BERGANG"}, {20, "caf_"}, {30, "_25"}, {40, "____"}};
  for (const char *version : {"R2000", "R12"}) {
    SCOPED_TRACE(version);
    const std::string root = zvdwg_StoreScratch("writers_ascii");
    ASSERT_FALSE(root.empty());
    const std::string path = root + "/run/zelvar/dxf/in.dxf";
    const std::string wrote = EzdxfDrawing(path, version, blocks);
    // ezdxf does not read back the escapes it writes into a version-12
    // name: it judges the version-2000 drawing.
    std::string judged = EzdxfBlocks(path);
    if (std::string(version) == "R2000") {
      ASSERT_NE(judged.find("audit 0\n"), std::string::npos) << wrote << judged;
    }
    kvm::Model m;
    ZvdwgOutcome o = ReadIn(root, &m);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(kvm::Placed(m), want) << o.out;
    const std::string said = zvdwg_Flat(o.out);
    EXPECT_EQ(said.find("MSGID6"), std::string::npos) << said;
    EXPECT_NE(said.find("of the drawing file zelvar/dxf/in.dxf names its detail"), std::string::npos) << said;
    for (const char *filed : {"_BERGANG", "caf_", "_25"})
      EXPECT_NE(said.find(std::string("the detail is filed as ") + filed + ","), std::string::npos) << said;
    EXPECT_NE(said.find("The block \\U+0414\\U+0415"), std::string::npos) << said;
    if (!HasFailure()) zvdwg_RemoveTree(root);
  }
}

}  // namespace
