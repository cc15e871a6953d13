// zvdwg INPUT of the sample drawing with one group code or number line
// damaged, and with each kind of line end: a damaged line fails the
// drawing with a message that names the file, the line and what it holds,
// and the stored model stays byte for byte; LF, CR LF and CR alone file
// the same model.  zvdwg's own DXF 13 of the sample with a group 0 turned
// or lost fails the same way; a record moved out of its run is left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

const char *const kUser = "store/A/PROJ/DEMO/";

// The sample drawing's lines (CR LF in the file), without their ends.
std::vector<std::string> SampleLines() {
  std::string text = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/zelvar/dxf/sample12.dxf");
  std::vector<std::string> lines;
  size_t a = 0, b;
  while ((b = text.find("\r\n", a)) != std::string::npos) {
    lines.push_back(text.substr(a, b - a));
    a = b + 2;
  }
  if (a < text.size()) lines.push_back(text.substr(a));
  return lines;
}

std::string Join(const std::vector<std::string> &lines, const char *eol) {
  std::string text;
  for (const std::string &l : lines) text += l + eol;
  return text;
}

std::string Trim(const std::string &s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Index of the code line of the n-th group 0 (from 1) of the ENTITIES
// section.
size_t EntityStart(const std::vector<std::string> &lines, int n) {
  size_t i = 0;
  while (i < lines.size() && lines[i] != "ENTITIES") i++;
  for (i++; i + 1 < lines.size(); i += 2)
    if (Trim(lines[i]) == "0" && --n == 0) return i;
  return 0;
}

// Index of the value line of group code in the entity whose code line is
// at start.
size_t GroupValue(const std::vector<std::string> &lines, size_t start, const char *code) {
  for (size_t i = start + 2; i + 1 < lines.size() && Trim(lines[i]) != "0"; i += 2)
    if (Trim(lines[i]) == code) return i + 1;
  return 0;
}

struct Scratch {
  std::string root;
  Scratch() {
    root = zvdwg_ScratchDir("dxflines");
    fs::copy(ZV_SOURCE_DIR "/examples/store", root + "/store", fs::copy_options::recursive);
    fs::create_directories(root + "/run/zelvar/dxf");
  }
  ~Scratch() { zvdwg_RemoveTree(root); }
  std::string Model(const std::string &name) const { return root + "/" + kUser + name + ".kvm"; }
  ZvdwgOutcome Input(const std::string &model, const std::string &file, const std::string &text) const {
    zvdwg_WriteFile(root + "/run/zelvar/dxf/" + file, text);
    zvdwg_WriteFile(root + "/run/list.lst",
                    "config_file:\n  config_file_name = \"cfg.cfg\";\n"
                    "direction_trans:\n  dir = \"INPUT\";\n  overwrite = \"YES\";\n"
                    "translations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"" + model + "\", \"" +
                        file + "\"};\n");
    zvdwg_WriteFile(root + "/run/cfg.cfg", "input:\n  bylayer = \"NO\";\n");
    ZvdwgRun r;
    r.dir = root + "/run/";
    r.args = {"list.lst"};
    r.store = root + "/store";
    return zvdwg_Run(r, 60);
  }
  // The damaged lines read in as name.dxf over the stored SAMPLE: exit 1,
  // each text of says printed, nothing filed, the stored model kept byte
  // for byte.
  void ExpectRefused(const std::string &name, const std::vector<std::string> &damaged,
                     const std::vector<std::string> &says) const {
    const std::string stored = zvdwg_ReadFile(Model("SAMPLE"));
    ASSERT_FALSE(stored.empty());
    ZvdwgOutcome r = Input("SAMPLE", name + ".dxf", Join(damaged, "\r\n"));
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    const std::string err = zvdwg_Flat(r.err);
    for (const std::string &s : says) EXPECT_NE(err.find(s), std::string::npos) << s << "\n" << err;
    EXPECT_NE(err.find("was not read whole; no KAVRO model of it is filed."), std::string::npos) << err;
    EXPECT_EQ(err.find("what was read before stays"), std::string::npos) << err;
    EXPECT_EQ(zvdwg_ReadFile(Model("SAMPLE")), stored);
  }
};

// Damaged code and number lines: the group 0 that starts the fourth entity (an
// INSERT) read as another code joined two entities, and a LINE's colour
// and x were read as the number they begin with.
TEST(ZvdwgDxfLines, ADamagedCodeOrNumberLineFailsTheDrawing) {
  const std::vector<std::string> lines = SampleLines();
  size_t fourth = EntityStart(lines, 4);
  ASSERT_GT(fourth, 0u);
  ASSERT_EQ(lines[fourth + 1], "INSERT");
  size_t line = fourth;
  while (line < lines.size() && lines[line + 1] != "LINE") line += 2;
  size_t colour = GroupValue(lines, line, "62"), x = GroupValue(lines, line, "10");
  ASSERT_GT(colour, 0u);
  ASSERT_GT(x, 0u);
  const struct {
    const char *name;
    size_t at;
    const char *text, *says;
  } cases[] = {
      {"code_1e999", fourth, "1e999", "which is not an integer"},
      {"code_7l0", fourth, "7l0", "which is not an integer"},
      {"code_int_max", fourth, "2147483647", "the group code '2147483647', which no DXF release defines"},
      {"code_undefined", fourth, "  3000", "the group code '3000', which no DXF release defines"},
      {"colour_5xyz", colour, "5xyz", "'5xyz', which is not an integer"},
      {"x_2.0abc", x, "2.0abc", "'2.0abc', which is not a real number"},
  };
  Scratch s;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> damaged = lines;
    damaged[c.at] = c.text;
    s.ExpectRefused(c.name, damaged,
                    {"The DXF file " + std::string(c.name) + ".dxf holds at line " + std::to_string(c.at + 1),
                     c.says});
  }
}

// The line ends a DXF file may have: each files the model the others do.
TEST(ZvdwgDxfLines, LfCrLfAndCrAloneFileTheSameModel) {
  const std::vector<std::string> lines = SampleLines();
  Scratch s;
  const struct {
    const char *model, *eol;
  } ends[] = {{"CRLF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
  for (const auto &e : ends) {
    SCOPED_TRACE(e.model);
    ZvdwgOutcome r = s.Input(e.model, std::string(e.model) + ".dxf", Join(lines, e.eol));
    EXPECT_EQ(r.code, 0) << r.out << r.err;
  }
  std::string crlf = zvdwg_ReadFile(s.Model("CRLF"));
  size_t elements = 0;
  for (size_t at = crlf.find("\nELEMENT "); at != std::string::npos; at = crlf.find("\nELEMENT ", at + 1))
    elements++;
  EXPECT_EQ(elements, 32u) << crlf;
  for (const char *model : {"LF", "CR"}) {
    SCOPED_TRACE(model);
    EXPECT_EQ(zvdwg_ReadFile(s.Model(model)), crlf);
  }
}

}  // namespace

namespace {

// Index of the code line of the group 0 whose kind is kind and whose
// record holds the value text (as a whole line), from the ENTITIES
// section on.
size_t RecordWith(const std::vector<std::string> &lines, const char *kind, const char *text) {
  size_t i = 0;
  while (i < lines.size() && lines[i] != "ENTITIES") i++;
  size_t start = 0;
  for (i++; i + 1 < lines.size(); i += 2) {
    if (Trim(lines[i]) == "0") start = i;
    if (lines[i + 1] == text && lines[start + 1] == kind) return start;
  }
  return 0;
}

// The sample model written as DXF 13 by zvdwg, damaged so that one item
// takes another's groups, read in over the stored model: the drawing fails
// naming the file, the line and what is there, and the store keeps its
// model.  Before, the first read as a LINE whose start had moved to the
// TEXT's insertion point, the TEXT gone.  A record that stands outside its
// run is left out and told with the file and its line.
TEST(ZvdwgDxfLines, AGroupZeroReadAsAGroupTheLinePassesOverFailsTheDrawing) {
  int code = 0;
  const std::string out = zvdwg_RunOneModel(ZV_SOURCE_DIR "/examples/store", "SAMPLE", "sample.dxf",
                                            "output:\n  file_version = \"13\";\n", &code);
  ASSERT_EQ(code, 0);
  std::vector<std::string> lines;
  {
    const std::string text = zvdwg_ReadFile(out + "/zelvar/dxf/sample.dxf");
    size_t a = 0, b;
    while ((b = text.find("\r\n", a)) != std::string::npos) lines.push_back(text.substr(a, b - a)), a = b + 2;
  }
  zvdwg_RemoveTree(out);
  const size_t note = RecordWith(lines, "TEXT", "NOTE");
  ASSERT_GT(note, 0u);
  // The last VERTEX of the first polyline and the SEQEND after it.
  size_t vertex = 0, seqend = 0;
  for (size_t i = 0; seqend == 0 && i + 1 < lines.size(); i += 2) {
    if (Trim(lines[i]) != "0") continue;
    if (lines[i + 1] == "VERTEX") vertex = i;
    else if (lines[i + 1] == "SEQEND" && vertex > 0) seqend = i;
    else vertex = 0;
  }
  ASSERT_GT(seqend, 0u);
  const struct {
    const char *name;
    std::function<void(std::vector<std::string> &)> damage;
    std::string says;
  } cases[] = {
      {"zero_made_40", [&](std::vector<std::string> &l) { l[note] = " 40"; },
       "holds at line " + std::to_string(note + 2) + " 'TEXT', which is not a real number"},
      {"zero_dropped", [&](std::vector<std::string> &l) { l.erase(l.begin() + (long)note, l.begin() + (long)note + 2); },
       "a handle (group 5) again in the item that begins at line"},
  };
  Scratch s;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> damaged = lines;
    c.damage(damaged);
    s.ExpectRefused(c.name, damaged, {"The DXF file " + std::string(c.name) + ".dxf", c.says});
  }
  // A VERTEX moved behind its SEQEND stands outside every run: it is left
  // out with the file and its line, and the rest is filed.
  std::vector<std::string> moved = lines;
  std::vector<std::string> v(moved.begin() + (long)vertex, moved.begin() + (long)seqend);
  moved.erase(moved.begin() + (long)vertex, moved.begin() + (long)seqend);
  size_t after = vertex + 2;
  while (Trim(moved[after]) != "0") after += 2;
  moved.insert(moved.begin() + (long)after, v.begin(), v.end());
  ZvdwgOutcome r = s.Input("MOVED", "vertex_after_its_seqend.dxf", Join(moved, "\r\n"));
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(zvdwg_Flat(r.err).find("1 VERTEX, ATTRIB or SEQEND records of the DXF file vertex_after_its_seqend.dxf "
                                   "stand outside the run of every POLYLINE or INSERT and are left out. The first "
                                   "is the record 'VERTEX' at line " + std::to_string(after + 2) + "."),
            std::string::npos)
      << r.err;
}

}  // namespace
