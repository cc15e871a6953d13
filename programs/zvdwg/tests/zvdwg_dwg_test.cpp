// zvdwg writing DWG files, end to end through the program: the bundled
// sample store written with file_type "DWG", read by the outside DWG judge
// and compared entity for entity with the DXF file of the same run; and a
// DWG save that fails part-way.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "drawingfile/dwg.h"
#include "zvdwg_run.h"

namespace fs = std::filesystem;

namespace {

const char kModels[] = "store/A/PROJ/DEMO/";
const char kPrevious[] = "previous good file\r\n";

// A scratch folder with a copy of the sample store, the run's folder with
// its output folder, and a TMPDIR of its own.
struct DwgScratch {
  std::string root;
  DwgScratch() {
    root = zvdwg_ScratchDir("dwg");
    fs::copy(ZV_SOURCE_DIR "/examples/store", root + "/store", fs::copy_options::recursive);
    fs::create_directories(Path("zelvar/dxf"));
    fs::create_directories(Path("tmp"));
  }
  ~DwgScratch() { zvdwg_RemoveTree(root); }
  std::string Path(const std::string &p) const { return root + "/" + p; }
  std::string Out(const std::string &name) const { return Path("zelvar/dxf/" + name); }

  // The bundled sample lists (DXF and DWG), with the sample configuration
  // at a file version.
  void Sample(int version) const {
    std::string cfg = zvdwg_ReadFile(ZV_SOURCE_DIR "/examples/sample.cfg");
    const std::string key = "file_version = \"12\"";
    size_t at = cfg.find(key);
    if (at != std::string::npos)
      cfg.replace(at, key.size(), "file_version = \"" + std::to_string(version) + "\"");
    zvdwg_WriteFile(Path("sample.cfg"), cfg);
    for (const char *list : {"sample.lst", "sample-dwg.lst"})
      fs::copy_file(std::string(ZV_SOURCE_DIR "/examples/") + list, Path(list));
  }
  ZvdwgOutcome Run(const std::string &list, long long limit = 0) const {
    ZvdwgRun r;
    r.dir = root;
    r.args = {list};
    r.store = Path("store");
    r.tmpdir = Path("tmp");
    r.file_size_limit = limit;
    return zvdwg_Run(r, 60);
  }
  std::vector<std::string> Temporaries() const { return zvdwg_Temporaries(root); }
};

// The comparison script's verdict on a DWG file and the DXF file of the
// same drawing: its exit code (0 same, 1 differ, 3 unreadable, 4 judge
// missing) and its output.
int Compare(const std::string &dwg, const std::string &dxf, bool layers, bool polylines_short,
            std::string *out) {
  std::string cmd = "python3 '" ZV_SOURCE_DIR "/scripts/judges/dwg_vs_dxf.py' " +
                    std::string(layers ? "" : "--no-layers ") +
                    std::string(polylines_short ? "--polylines-one-short " : "") + "'" + dwg + "' '" + dxf +
                    "' 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
  int rc = pclose(p);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A skipped judge test says what is missing: node itself when the search
// path holds none (the package cannot be the reason then).
TEST(ZvdwgDwgJudgeMissing, NamesNodeWhenThereIsNoNode) {
  const char *path = getenv("PATH");
  const std::string kept = path ? path : "";
  const std::string empty = zvdwg_ScratchDir("no_node");
  setenv("PATH", empty.c_str(), 1);
  const std::string without = zvdwg_DwgJudgeMissing();
  setenv("PATH", kept.c_str(), 1);
  zvdwg_RemoveTree(empty);
  EXPECT_EQ(without.rfind("node ", 0), 0u) << without;
  if (system("command -v node >/dev/null 2>&1") == 0) {
    EXPECT_NE(zvdwg_DwgJudgeMissing().find("@mlightcad/libredwg-web"), std::string::npos);
  }
}

// The vertices of every POLYLINE of a file, those of the top level
// (model and paper space) apart from those of the blocks.
using Vertices = std::vector<std::array<double, 3>>;
struct Polylines {
  std::vector<Vertices> top, blocks;
};

// A DXF file's: each VERTEX after its POLYLINE up to the SEQEND.
Polylines DxfPolylines(const std::string &path) {
  Polylines out;
  std::istringstream in(zvdwg_ReadFile(path));
  std::string code, value, section;
  std::vector<Vertices> *where = nullptr;
  bool open = false;
  auto trim = [](std::string &t) {
    while (!t.empty() && (t.back() == '\r' || t.back() == ' ')) t.pop_back();
    t.erase(0, t.find_first_not_of(' '));
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code), trim(value);
    int c = std::stoi(code);
    if (c == 0) {
      open = open && value == "VERTEX";
      if (value == "POLYLINE" && (section == "ENTITIES" || section == "BLOCKS")) {
        where = section == "ENTITIES" ? &out.top : &out.blocks;
        where->emplace_back();
        open = true;
      }
      if (value == "VERTEX" && open) where->back().push_back({0, 0, 0});
      if (value == "ENDSEC") section.clear();
      if (value == "SECTION") section = "?";
    } else if (c == 2 && section == "?") {
      section = value;
    } else if (open && (c == 10 || c == 20 || c == 30) && !where->back().empty()) {
      where->back().back()[c / 10 - 1] = std::stod(value);
    }
  }
  return out;
}

// A DWG file's, read through the drawing-file library: each entity list
// walked, a POLYLINE followed by its VERTEXes.  Empty with a note in *err
// when the file does not open.
void ListPolylines(dwg_RecordList *list, std::vector<Vertices> *to) {
  dwg_EntityHeader header;
  dwg_EntityData data;
  dwg_EntityKind kind;
  bool open = false;
  dwg_EntityListRewind(list);
  while ((kind = dwg_EntityListNext(list, &header, &data)) != 0) {
    if (kind == DWG_POLYLINE) to->emplace_back();
    if (kind == DWG_VERTEX && open)
      to->back().push_back({data.vertex.location[0], data.vertex.location[1], data.vertex.location[2]});
    open = kind == DWG_POLYLINE || (open && kind == DWG_VERTEX);
  }
}

Polylines DwgPolylines(const std::string &path, std::string *err) {
  Polylines out;
  struct dwg_SideRecord **side = nullptr;
  if (!dwg_Init(16, 4096, 4096, 1024, 4096, &side, nullptr, 0)) {
    *err = "the library does not start";
    return out;
  }
  dwg_Slot slot = dwg_InitDwgReaders() ? dwg_OpenDrawing(path.c_str(), 1) : 0;
  if (!slot) {
    *err = "the library does not open the file: error " + std::to_string(dwg_ErrorCode);
  } else {
    ListPolylines(dwg_Context(slot)->model_space, &out.top);
    ListPolylines(dwg_Context(slot)->paper_space, &out.top);
    dwg_BlockRecord block;
    dwg_BlockRewind(slot);
    while (dwg_BlockNext(slot, &block)) {
      std::string name = block.name;
      if (name == "*MODEL_SPACE" || name == "*PAPER_SPACE") continue;
      if (dwg_RecordList *list = dwg_FindBlockEntities(slot, &block.handle))
        ListPolylines(list, &out.blocks);
    }
    dwg_CloseDrawing(slot);
  }
  dwg_Term();
  return out;
}

bool SameVertices(const Vertices &a, const Vertices &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    for (int k = 0; k < 3; k++)
      if (std::fabs(a[i][k] - b[i][k]) > 1e-9 * std::max({1.0, std::fabs(a[i][k]), std::fabs(b[i][k])}))
        return false;
  return true;
}

// Each polyline of one side matched with one of the other, in any order.
void ExpectSamePolylines(const std::vector<Vertices> &dwg, const std::vector<Vertices> &dxf,
                         const char *where) {
  std::vector<Vertices> left = dwg;
  for (const Vertices &w : dxf) {
    auto at = std::find_if(left.begin(), left.end(), [&](const Vertices &v) { return SameVertices(v, w); });
    EXPECT_NE(at, left.end()) << where << ": the DWG file lacks a POLYLINE of " << w.size() << " vertices";
    if (at != left.end()) left.erase(at);
  }
  EXPECT_EQ(left.size(), 0u) << where << ": the DWG file has POLYLINEs more";
}

struct DwgCase {
  int version;
  const char *mark;   // the file's version mark
  bool layers;        // the judge reads the entities' layers of this release
  // The judge reads each POLYLINE of a file of this release with its last
  // vertex missing (INSERTs' attributes, chained the same way, come back
  // whole; our own reader gives every vertex back, checked below): its
  // comparison allows exactly that shortfall, and the vertices are
  // compared through our reader instead.
  bool polylines_short;
};

void PrintTo(const DwgCase &c, std::ostream *os) { *os << "version " << c.version; }

class ZvdwgDwg : public ::testing::TestWithParam<DwgCase> {};

// The sample written as DWG holds every entity of the DXF file the same
// run writes at that version, each of its type with its coordinates, at
// the top level and in every block; the judge reads both files.
TEST_P(ZvdwgDwg, TheSampleIsTheSameRunsDxfFile) {
  const DwgCase &c = GetParam();
  DwgScratch s;
  s.Sample(c.version);
  ZvdwgOutcome r = s.Run("sample-dwg.lst");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("DWGW-LIBRARY"), std::string::npos) << r.err;
  r = s.Run("sample.lst");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char *name : {"sample", "parent"}) {
    SCOPED_TRACE(name);
    std::string dwg = s.Out(std::string(name) + ".dwg");
    EXPECT_EQ(zvdwg_ReadFile(dwg).substr(0, 6), c.mark);
    std::string out;
    int rc = Compare(dwg, s.Out(std::string(name) + ".dxf"), c.layers, c.polylines_short, &out);
    if (rc == 4) {
      if (getenv("CI")) FAIL() << "the DWG judge is not installed: " << zvdwg_DwgJudgeMissing();
      GTEST_SKIP() << "the DWG judge is not installed: " << zvdwg_DwgJudgeMissing();
    }
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("same "), std::string::npos) << out;
    if (c.polylines_short) {
      std::string err;
      Polylines ours = DwgPolylines(dwg, &err), dxf = DxfPolylines(s.Out(std::string(name) + ".dxf"));
      EXPECT_EQ(err, "");
      EXPECT_FALSE(dxf.top.empty() && dxf.blocks.empty()) << "no POLYLINE to compare";
      ExpectSamePolylines(ours.top, dxf.top, "entities");
      ExpectSamePolylines(ours.blocks, dxf.blocks, "blocks");
    }
  }
  EXPECT_EQ(s.Temporaries(), std::vector<std::string>{});
}

// Release 11/12: the judge reads every entity of such a file as lying on
// layer "0" (files of other programs too), so layers are not compared.
INSTANTIATE_TEST_SUITE_P(Versions, ZvdwgDwg,
                         ::testing::Values(DwgCase{12, "AC1009", false, false},
                                           DwgCase{13, "AC1012", true, true}),
                         [](const ::testing::TestParamInfo<DwgCase> &i) {
                           return "Version" + std::to_string(i.param.version);
                         });

// A drawing file that cannot be written -- a folder that is not there, a
// file-size limit reached part-way as on a full disk -- is a file I/O
// error, one rule for DXF and DWG: the writer's message naming the file,
// then a line with the full path and the system's reason, "File I/O
// error" and exit code 2; the run ends there, so the list's next entry is
// not written; the old file stays and no temporary is left.  The next run,
// without the fault, writes the file.
struct IoFault {
  const char *name;
  const char *type;        // file_type
  const char *file;        // the failing entry's drawing file ('@' the scratch root)
  long long limit;         // RLIMIT_FSIZE, 0 none
  const char *says;        // the writer's message, before the reason
  const char *reason;
};

void PrintTo(const IoFault &f, std::ostream *os) { *os << f.name; }

class ZvdwgIoFault : public ::testing::TestWithParam<IoFault> {};

TEST_P(ZvdwgIoFault, WriterMessageThenPathAndReasonExitTwo) {
  const IoFault &f = GetParam();
  DwgScratch s;
  const std::string ext = std::string(".") + (std::string(f.type) == "DWG" ? "dwg" : "dxf");
  std::string file = f.file, says = f.says;
  for (size_t at; (at = file.find('@')) != std::string::npos;) file.replace(at, 1, s.root);
  for (size_t at; (at = says.find('@')) != std::string::npos;) says.replace(at, 1, s.root);
  const std::string full = file[0] == '/' ? file : s.Out(file);
  zvdwg_WriteFile(s.Path(std::string(kModels) + "GEN.kvm"), zvdwg_LinesModel(2000));
  zvdwg_WriteFile(s.Path("cfg.cfg"), "output:\n");
  zvdwg_WriteFile(s.Path("gen.lst"),
                  std::string("config_file:\n  config_file_name = \"cfg.cfg\";\ndirection_trans:\n"
                              "  dir = \"OUTPUT\";\n  overwrite = \"YES\";\n  file_type = \"") +
                      f.type + "\";\ntranslations:\n  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"GEN\", \"" +
                      file + "\"},\n    {\"A\", \"PROJ\", \"DEMO\", \"SAMPLE\", \"after" + ext + "\"};\n");
  if (fs::exists(fs::path(full).parent_path())) zvdwg_WriteFile(full, kPrevious);
  ZvdwgOutcome r = s.Run("gen.lst", f.limit);
  EXPECT_EQ(r.code, 2) << r.err;
  std::string err;
  for (char c : r.err) err += c == '\n' ? ' ' : c;
  size_t said = err.find(says);
  EXPECT_NE(said, std::string::npos) << says << "\n" << r.err;
  size_t reason = err.find(full + ": " + f.reason + ".");
  EXPECT_NE(reason, std::string::npos) << full << ": " << f.reason << "\n" << r.err;
  EXPECT_LT(said, reason) << "the writer's message comes first\n" << r.err;
  // A failure: on standard error, with the messages that say what failed.
  EXPECT_NE(r.err.find("File I/O error"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("File I/O error"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(s.Out("after" + ext))) << "the list went on after a file I/O error";
  if (fs::exists(fs::path(full).parent_path())) {
    EXPECT_EQ(zvdwg_ReadFile(full), kPrevious);
  }
  EXPECT_EQ(s.Temporaries(), std::vector<std::string>{});
  if (f.limit) {
    r = s.Run("gen.lst");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(zvdwg_ReadFile(full), kPrevious);
    EXPECT_EQ(s.Temporaries(), std::vector<std::string>{});
  }
}

// The DWG file is about 100 KB, the DXF file more; the drawing's own work
// files stay below the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, ZvdwgIoFault,
    ::testing::Values(
        IoFault{"DxfIntoAMissingFolder", "DXF", "@/nofolder/gen.dxf", 0,
                "The DXF file @/nofolder/gen.dxf cannot be created.", "No such file or directory"},
        IoFault{"DwgIntoAMissingFolder", "DWG", "@/nofolder/gen.dwg", 0,
                "The DWG file @/nofolder/gen.dwg could not be written; an existing file of that name is kept.",
                "No such file or directory"},
        IoFault{"DwgPastAFileSizeLimit", "DWG", "gen.dwg", 48 * 1024,
                "/zelvar/dxf/gen.dwg could not be written; an existing file of that name is kept.",
                "File too large"},
        IoFault{"DxfPastAFileSizeLimit", "DXF", "gen.dxf", 48 * 1024,
                "Writing the DXF file", "File too large"}),
    [](const ::testing::TestParamInfo<IoFault> &i) { return std::string(i.param.name); });

}  // namespace
