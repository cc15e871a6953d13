// A drawing larger than one model: the input files it as numbered models
// (NAME, NAME 001, NAME 002, ...) and a parent (NAME par) that holds them
// as overlays.  Every element and every detail of the drawing arrives in
// one of them: counted per item type across the parts, they are the
// drawing's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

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

// zvdwg on one entry of the scratch folder, under the case's element
// limit: what it said, its exit code checked.
std::string RunOne(const trip5::Trip &t, const SplitCase &c, const char *dir, const char *type,
                   const std::string &model, const std::string &file) {
  zvdwg_WriteFile(t.dir + "/list.txt", std::string("config_file:\n  config_file_name = \"cfg.txt\";\n") +
                                           "direction_trans:\n  dir = \"" + dir + "\";\n  overwrite = \"YES\";\n"
                                           "  file_type = \"" + type + "\";\ntranslations:\n"
                                           "  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"" + model + "\", \"" +
                                           file + "\"};\n");
  ZvdwgRun r;
  r.dir = t.dir;
  r.args = {"list.txt"};
  r.store = t.dir + "/store";
  const char *limit = c.element_limit;
  r.in_child = [limit] { return limit ? setenv("KAVRO_MAX_ELEMENTS", limit, 1) : 0; };
  const ZvdwgOutcome o = zvdwg_Run(r, 120);
  const std::string said = zvdwg_Flat(o.out + o.err);
  EXPECT_EQ(o.code, 0) << said;
  return said;
}

// Per part (by suffix): its details and its elements per item type.
std::map<std::string, std::pair<size_t, std::map<long, size_t>>> PartsOf(const trip5::Trip &t,
                                                                         const std::string &model) {
  std::map<std::string, std::pair<size_t, std::map<long, size_t>>> out;
  for (const auto &[suffix, path] : trip5::FiledOf(t, model)) {
    const kvm::Filed f = trip5::ReadFiled(path);
    out[suffix].first = f.m.details.size();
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
  const std::string said = RunOne(t, c, "INPUT", "DXF", "BL", "big.dxf");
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
  RunOne(t, c, "OUTPUT", "DWG", std::string("BL") + std::string(15, ' ') + "par", "big.dwg");
  RunOne(t, c, "INPUT", "DWG", "B2", "big.dwg");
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

}  // namespace
