// One name, one record, end to end through the program: the blocks made
// for a model's details bear one name each wherever a written file names
// them (block record, BLOCK entity, INSERT), as the outside judges read
// the four formats, and the trip back files the details' own names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dxw_ent13_fixture.h"
#include "programs/zvndf/tests/kvm_model.h"
#include "zvdwg_run.h"

namespace {

// A model whose details bear the names given (at most 8 characters each),
// each holding one line as long as its number and placed by a ditto at x
// = 10 times its number.
std::string DetailsModel(const std::vector<std::string> &names)
{
  std::string m =
      "KAVRO-MODEL 1\nDESCRIPTION \"\"\n"
      "ENVIRONMENT 25.4 11 \"33K@\" 2.54 \"33K@\" 5.08 0 0 0 0 0 0 0 0 0 0\n"
      "DIMENSIONS 1 7 9 15 18 22 24 0 0 1 1 0 0 0 \"33K@\" 0 2 0 0 0 0 0 \"33K@\" 0 0 0 0 0 0 0 0 0 0\n"
      "DIMENSIONS 2 7 9 15 18 22 24 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "EXTENTS -0.5 -0.5 1 1\n";
  const int n = (int)names.size();
  for (int k = 1; k <= n; k++) m += "DETAIL " + std::to_string(k) + " \"" + names[(size_t)k - 1] + "\"\n";
  for (int k = 1; k <= n; k++)
    m += "ELEMENT " + std::to_string(1 + k) + " 200 -" + std::to_string(k) +
         " 1 : 6 14 0 0 0 0 1 0 \"SLD \" 2 \"NP  \" 0 0 0 0 " + std::to_string(k) + ".0 0\n";
  for (int k = 1; k <= n; k++)
    m += "ELEMENT " + std::to_string(1 + n + k) + " 1050 0 1 : 6 11 0 9 0 0 1 0 -" + std::to_string(k) +
         " 0 " + std::to_string(10 * k) + ".0 10.0 0 1.0 0 0\n";
  return m + "END\n";
}

// What a judge read of a written file: the block names (space blocks
// aside) and per INSERT its x and the name it places.
struct Seen {
  std::vector<std::string> blocks;
  std::vector<std::pair<long, std::string>> inserts;
  std::string raw;
};

// A value of the DWG judge's entity line: from " key=" to the next " x=".
std::string Value(const std::string &line, const std::string &key)
{
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "?";
  at += key.size() + 2;
  size_t end = line.find('=', at);
  end = end == std::string::npos ? line.size() : line.rfind(' ', end);
  return line.substr(at, end - at);
}

// The DWG judge's reading: every block record and its entity count, the
// model-space INSERTs with the name of the block each places.
Seen DwgJudged(const std::string &path)
{
  Seen s;
  const std::string judge = "node '" ZV_SOURCE_DIR "/scripts/judges/dwg_judge.mjs' ";
  s.raw = zvdwg_Capture(judge + "--summary '" + path + "' 2>&1") + zvdwg_Capture(judge + "--entities '" + path + "' 2>&1");
  std::istringstream in(s.raw);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string what, name, handle, kind;
    if (line.rfind("block ", 0) == 0) {
      w >> what >> name;
      if (name != "*MODEL_SPACE" && name != "*PAPER_SPACE") s.blocks.push_back(name);
    } else if (line.rfind("entity ", 0) == 0 && (w >> what >> handle >> kind, kind == "INSERT")) {
      s.inserts.emplace_back(std::lround(std::stod(Value(line, "insertionPoint.x"))), Value(line, "name"));
    }
  }
  return s;
}

// ezdxf's reading of a DXF file: its audit's errors, the block names (not
// the arrowhead blocks ezdxf adds of its own to a release-13 drawing it
// reads) and the INSERTs.
Seen DxfJudged(const std::string &path, int *errors)
{
  Seen s;
  s.raw = zvdwg_Capture("/usr/bin/python3 -c \"import sys, ezdxf\n"
                      "doc = ezdxf.readfile(sys.argv[1])\n"
                      "from ezdxf.render.arrows import ARROWS\n"
                      "print('audit', len(doc.audit().errors))\n"
                      "for b in doc.blocks:\n"
                      "    if b.name.upper() in ('*MODEL_SPACE', '*PAPER_SPACE'): continue\n"
                      "    if ARROWS.is_acad_arrow(ARROWS.arrow_name(b.name)): continue\n"
                      "    print('block', b.name)\n"
                      "for e in doc.modelspace().query('INSERT'): print('insert', round(e.dxf.insert.x), e.dxf.name)\n"
                      "\" '" + path + "' 2>&1");
  *errors = -1;
  std::istringstream in(s.raw);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string what, name;
    long x = 0;
    w >> what;
    if (what == "audit") w >> *errors;
    if (what == "block") w >> name, s.blocks.push_back(name);
    if (what == "insert") w >> x >> name, s.inserts.emplace_back(x, name);
  }
  return s;
}

std::string Upper(std::string s)
{
  for (char &c : s) c = (char)toupper((unsigned char)c);
  return s;
}

struct Format {
  const char *type, *version, *ext;
};

struct Config {
  const char *what;
  std::string model;                  // the model's name (the drawing list pads it)
  const char *blockname;
  int copies;                         // models of the chain written into the one file
  std::vector<std::string> blocks;    // the names expected, in any order; empty: not named here
  bool unnamed_kept;                  // the trip leaves the unnamed details unnamed
};

struct NamesRow {
  Format f;
  Config c;
};

void PrintTo(const NamesRow &r, std::ostream *os) { *os << r.c.what << " " << r.f.type << r.f.version; }

const std::vector<std::string> kDetails = {"", "", "A", "a", "*D0", "*U1", "001_A", "A", "ABCDEFGH", "abcdefgh"};

class ZvdwgBlockNames : public ::testing::TestWithParam<NamesRow> {};

// Details of one model unnamed, of one name, of names alike but for their
// letter case (the formats compare block names so: every block name is
// upper case), of an anonymous block's form, of a name the renaming of
// another would give: each detail's block bears its one name in the block
// record, the BLOCK entity and the INSERT of every format -- a release-13
// DWG file's BLOCK entity once carried the detail's own name, and the
// judge saw two blocks of one name ("A") and anonymous ones ("*D0") --,
// and the trip back files every detail under its own name and places it
// where its ditto did.  With the model's name in the block names
// (blockname 3) and two models of the chain in one file, the names reach
// the formats' 31 characters and are cut there, each still once.
TEST_P(ZvdwgBlockNames, EachBlockIsNamedOnceAndTheTripKeepsTheDetailNames)
{
  const NamesRow &r = GetParam();
  const bool dwg = std::string(r.f.type) == "DWG";
  if (dwg && system("command -v node >/dev/null 2>&1") != 0) JUDGE_MISSING(zvdwg_DwgJudgeMissing());
  if (!dwg && !HaveEzdxf()) JUDGE_MISSING("python3-ezdxf");
  const std::string root = zvdwg_StoreScratch("block_names");
  ASSERT_FALSE(root.empty());
  const kvm::Model original = kvm::Parse(DetailsModel(kDetails));
  zvdwg_WriteFile(root + "/store/A/PROJ/DEMO/" + r.c.model + ".kvm", DetailsModel(kDetails));
  const std::string file = std::string("names.") + r.f.ext;
  zvdwg_WriteFile(root + "/run/c.cfg", std::string("output:\n  file_version = \"") + r.f.version +
                                           "\";\n  blockname = \"" + r.c.blockname +
                                           "\";\ninput:\n  bylayer = \"NO\";\n");
  auto list = [&](const char *dir, const std::string &entries) {
    return std::string("config_file:\n  config_file_name = \"c.cfg\";\ndirection_trans:\n  dir = \"") + dir +
           "\";\n  logfile = \"" + dir + ".log\";\n  overwrite = \"YES\";\n  file_type = \"" + r.f.type +
           "\";\ntranslations:\n  trans_list = " + entries + ";\n";
  };
  std::string out;
  for (int i = 0; i < r.c.copies; i++)
    out += std::string(i ? ", " : "") + "{\"A\", \"PROJ\", \"DEMO\", \"" + r.c.model + "\", \"" + file + "\"}";
  zvdwg_WriteFile(root + "/run/out.lst", list("OUTPUT", out));
  ZvdwgOutcome o = zvdwg_Run(zvdwg_ScratchRun(root, "out.lst"));
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  const std::string path = root + "/run/zelvar/dxf/" + file;

  int errors = 0;
  const Seen s = dwg ? DwgJudged(path) : DxfJudged(path, &errors);
  if (dwg && s.raw.find("status missing") != std::string::npos) JUDGE_MISSING(zvdwg_DwgJudgeMissing());
  if (!dwg) {
    EXPECT_EQ(errors, 0) << s.raw;
  }
  const size_t made = kDetails.size() * (size_t)r.c.copies;
  ASSERT_EQ(s.blocks.size(), made) << s.raw;
  // Once each, as the formats compare names: in any letter case.
  std::set<std::string> names;
  for (const std::string &b : s.blocks) {
    EXPECT_TRUE(names.insert(Upper(b)).second) << b << " twice\n" << s.raw;
    EXPECT_LE(b.size(), 31u) << b;
    EXPECT_NE(b[0], '*') << b;
  }
  if (!r.c.blocks.empty()) {
    std::vector<std::string> got = s.blocks, want = r.c.blocks;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << s.raw;
  }
  // Each ditto's INSERT places a block of its own that the file defines.
  // The judge gives a release-12 DWG INSERT no name (it places its block
  // by number): the trip below shows those.
  if (std::string(r.f.ext) != "dwg" || std::string(r.f.version) == "13") {
    ASSERT_EQ(s.inserts.size(), made) << s.raw;
    std::map<std::string, int> placed;
    for (const auto &[x, name] : s.inserts) {
      EXPECT_TRUE(names.count(Upper(name))) << name << " is no block\n" << s.raw;
      EXPECT_EQ(++placed[name], 1) << name << " placed twice\n" << s.raw;
    }
  }

  zvdwg_WriteFile(root + "/run/in.lst", list("INPUT", "{\"A\", \"PROJ\", \"DEMO\", \"BACK\", \"" + file + "\"}"));
  o = zvdwg_Run(zvdwg_ScratchRun(root, "in.lst"));
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  const kvm::Model back = kvm::Parse(zvdwg_ReadFile(root + "/store/A/PROJ/DEMO/BACK.kvm"));
  std::vector<std::pair<long, std::string>> want;
  for (int i = 0; i < r.c.copies; i++)
    for (const auto &p : kvm::Placed(original)) want.push_back(p);
  std::sort(want.begin(), want.end());
  std::vector<std::pair<long, std::string>> got = kvm::Placed(back);
  ASSERT_EQ(got.size(), want.size());
  // A block named after the model holds no three digits alone: the trip
  // names an unnamed detail after it, as it always has.
  for (size_t i = 0; i < got.size(); i++)
    if (!r.c.unnamed_kept && want[i].second.empty() && got[i].first == want[i].first) got[i].second.clear();
  EXPECT_EQ(got, want);
  if (!HasFailure()) zvdwg_RemoveTree(root);
}

const Format kFormats[] = {{"DXF", "12", "dxf"}, {"DXF", "13", "dxf"}, {"DWG", "12", "dwg"}, {"DWG", "13", "dwg"}};

std::vector<NamesRow> Rows()
{
  const Config configs[] = {
      {"one_model", "NAMES", "1", 1,
       {"001", "002", "A", "001_A", "_D0", "_U1", "001_001_A", "002_A", "ABCDEFGH", "001_ABCDEFGH"}, true},
      {"long_names_chained", "NAMES6789012345ABCDE", "3", 2, {}, false},
  };
  std::vector<NamesRow> rows;
  for (const Config &c : configs)
    for (const Format &f : kFormats) rows.push_back({f, c});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Formats, ZvdwgBlockNames, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<NamesRow> &info) {
                           return std::string(info.param.c.what) + "_" + info.param.f.type + info.param.f.version;
                         });

}  // namespace
