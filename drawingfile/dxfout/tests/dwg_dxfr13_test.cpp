// Release-13 DXF (version code 5): the sample drawing with every kind,
// class and object saved as ASCII and binary DXF and read by python3-ezdxf
// (an independent DXF library); the groups of the release-13 entities and
// objects; a failed save.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "dwgr13.h"
#include "dwgy.h"

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

bool HaveEzdxf() {
  static int have = -1;
  if (have < 0) have = system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
  return have == 1;
}

std::vector<int16_t> notices;
void Hook(int16_t notice) { notices.push_back(notice); }

class DxfR13 : public DxfOut {
 protected:
  void SetUp() override {
    DxfOut::SetUp();
    notices.clear();
    dwg_SetNoticeHook(Hook);
  }
  void TearDown() override {
    dwg_SetNoticeHook(nullptr);
    DxfOut::TearDown();
  }
};

TEST_F(DxfR13, TheSampleDrawingIsReadByEzdxf) {
  if (!HaveEzdxf()) {
    if (getenv("CI")) FAIL() << "python3-ezdxf is missing (scripts/deps.sh)";
    GTEST_SKIP() << "python3-ezdxf is not installed (scripts/deps.sh)";
  }
  dwg_Slot slot = DwgrSampleDrawing();
  ASSERT_NE(slot, 0);
  std::set<std::string> handles;
  std::map<std::string, int> counts = DxfStandalone(slot, 5, &handles);
  // The SHAPE's shape file is not at hand: it is left out with a notice.
  counts.erase("SHAPE");
  for (uint8_t kind : {1, 2}) {
    SCOPED_TRACE(kind == 1 ? "ASCII" : "binary");
    std::string path = scratch.Path(kind == 1 ? "r13.dxf" : "r13b.dxf");
    ASSERT_EQ(dwg_SaveDrawing(slot, path.c_str(), kind, 5, 0, 6, 0, 0), 1) << dwg_ErrorCode;
    std::string script = std::string(ZV_SOURCE_DIR) + "/drawingfile/dxfout/tests/ezdxf_read.py";
    int status = 0;
    std::string out = DwgtRun("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    std::multiset<std::string> facts;
    std::set<std::string> read_handles;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      facts.insert(line);
      if (line.rfind("handle ", 0) == 0) read_handles.insert(line.substr(7));
    }
    // No error; the one fix ezdxf makes, for its reason: a release-13
    // object names its owner only among its reactors (the drawing's
    // standard dictionaries have none), while ezdxf, which writes release
    // 2000 and later, wants the owner group of those releases and sets it.
    for (const auto &f : facts) {
      EXPECT_NE(f.rfind("error", 0), 0u) << f;
      if (f.rfind("fix", 0) == 0) {
        EXPECT_TRUE(f.rfind("fix Fixed invalid owner handle in DICTIONARY", 0) == 0 ||
                    f.rfind("fix Fixed invalid owner handle in MLINESTYLE", 0) == 0)
            << f;
      }
    }
    for (const auto &[name, n] : counts)
      EXPECT_EQ(facts.count("count " + name + " " + std::to_string(n)), 1u) << name << " " << n << "\n" << out;
    // Every entity under its own handle, each once.
    EXPECT_EQ(read_handles, handles);
    EXPECT_EQ(facts.count("handle " + *handles.begin()), 1u);
    // What ezdxf takes from the release-13 kinds' groups: degrees, the
    // ellipse's parameters, the three splines' lists (weights of the
    // rational one), both texts whole (600 characters from three groups),
    // leader points, multiline vertices and style, extended data.
    for (const char *fact : {"arc 14.3239 143.239", "ellipse 1 0.5 0.5 4.25", "spline 4 0 8 0", "spline 4 0 8 4",
                             "spline 0 3 0 0", "mtext 11 short\\Pnote", "mtext 600 word0 word1 ",
                             "leader 0,0 2,2 4,2", "mline 3 STANDARD", "xdata LINE 4", "xdata POINT 15",
                             "layer WALLS", "ltype DASHED", "style ROMANS", "block DOOR 3", "block *D1 1"})
      EXPECT_EQ(facts.count(fact), 1u) << fact << "\n" << out;
    EXPECT_EQ(std::count(notices.begin(), notices.end(), DWG_NOTICE_SHAPE_UNRESOLVED), 1);
    notices.clear();
  }
  dwg_CloseDrawing(slot);
}

// The sections of the file, their groups 2 after each SECTION.
std::vector<std::string> Sections(const Pairs &g) {
  std::vector<std::string> out;
  for (size_t i = 0; i + 1 < g.size(); i++)
    if (g[i] == std::pair<int, std::string>{0, "SECTION"}) out.push_back(g[i + 1].second);
  return out;
}

// The groups from the first group 0 with text name up to the next group 0.
Pairs Record(const Pairs &g, const std::string &name, size_t skip = 0) {
  for (size_t i = 0; i < g.size(); i++)
    if (g[i].first == 0 && g[i].second == name && skip-- == 0) {
      size_t j = i + 1;
      while (j < g.size() && g[j].first != 0) j++;
      return Pairs(g.begin() + (long)i, g.begin() + (long)j);
    }
  return {};
}

TEST_F(DxfR13, SectionsClassesBlockRecordsAndObjects) {
  dwg_Slot slot = DwgrSampleDrawing();
  ASSERT_NE(slot, 0);
  // An object whose class the drawing lacks.
  dwg_OtherObjectRecord o;
  memset(&o, 0, sizeof o);
  o.handle = dwg_HandleMake(0x7777);
  o.class_id = 777;
  ASSERT_EQ(dwg_OtherObjectAdd(slot, &o), 1);
  std::string path = scratch.Path("r13.dxf");
  ASSERT_EQ(dwg_SaveDrawing(slot, path.c_str(), 1, 5, 0, 6, 0, 0), 1) << dwg_ErrorCode;
  Pairs g = Groups(DwgoRead(path));
  EXPECT_EQ(Sections(g), (std::vector<std::string>{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
  EXPECT_EQ(Record(g, "CLASS"), (Pairs{{0, "CLASS"}, {1, "KAVRO_MARK"}, {2, "KvMark"}, {3, "Kavro"}, {90, "0"},
                                       {280, "     1"}, {281, "     1"}}));
  EXPECT_EQ(Record(g, "CLASS", 1)[6], (std::pair<int, std::string>{281, "     0"}));
  // The reserved line types open the LTYPE table.
  Pairs first = Record(g, "LTYPE"), second = Record(g, "LTYPE", 1);
  ASSERT_GT(first.size(), 5u);
  ASSERT_GT(second.size(), 5u);
  EXPECT_EQ(first[4].second, "BYBLOCK");
  EXPECT_EQ(second[4].second, "BYLAYER");
  // Block records: the space blocks first, then the others by the names
  // their INSERTs use.
  std::vector<std::string> records;
  for (size_t i = 0; (first = Record(g, "BLOCK_RECORD", i)).size() > 4; i++) records.push_back(first[4].second);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], "*MODEL_SPACE");
  EXPECT_EQ(records[1], "*PAPER_SPACE");
  EXPECT_EQ(records[2], "DOOR");
  EXPECT_EQ(records[3].substr(0, 2), "*D");
  // The space blocks' BLOCK entities, under the drawing's handles, the
  // paper one in paper space.
  dwg_DrawingContext *ctx = dwg_Context(slot);
  char hex[DWG_HEX_SIZE];
  dwg_HandleToHex(&ctx->space_entities[2], hex);
  Pairs paper = Record(g, "BLOCK", 1);
  ASSERT_GT(paper.size(), 4u);
  EXPECT_EQ(paper[1], (std::pair<int, std::string>{5, hex}));
  EXPECT_EQ(paper[3], (std::pair<int, std::string>{67, "     1"}));
  // Objects: the dictionary's entries, the group's members, the multiline
  // style's elements by their line types' names, the proxy object with its
  // class's item class, the free items (no object of the unknown class).
  Pairs dictionary = Record(g, "DICTIONARY");
  EXPECT_EQ(Pairs(dictionary.begin() + 2, dictionary.end()),
            (Pairs{{100, "AcDbDictionary"}, {3, "ACAD_GROUP"}, {350, "1A"}, {3, "ACAD_MLINESTYLE"}, {350, "1B"}}));
  Pairs group = Record(g, "GROUP");
  EXPECT_EQ(Pairs(group.begin() + 2, group.end()), (Pairs{{100, "AcDbGroup"}, {300, "walls"}, {70, "     0"},
                                                            {71, "     1"}, {340, "31"}, {340, "32"}}));
  Pairs style = Record(g, "MLINESTYLE");
  ASSERT_GE(style.size(), 6u);
  EXPECT_EQ(Pairs(style.end() - 6, style.end()), (Pairs{{49, "0.5"}, {62, "   256"}, {6, "BYLAYER"}, {49, "-0.5"},
                                                        {62, "   256"}, {6, "BYLAYER"}}));
  Pairs proxy = Record(g, "ACAD_PROXY_OBJECT");
  EXPECT_EQ(Pairs(proxy.begin() + 2, proxy.end()), (Pairs{{100, "AcDbProxyObject"}, {90, "499"}, {91, "501"},
                                                            {93, "24"}, {310, "ABCDEF"}, {94, "0"}}));
  Pairs items = Record(g, "XRECORD");
  EXPECT_EQ(Pairs(items.begin() + 2, items.end()),
            (Pairs{{100, "AcDbXrecord"}, {1, "kept"}, {70, "     7"}, {40, "0.5"}}));
  EXPECT_EQ(std::count(notices.begin(), notices.end(), DWG_NOTICE_NO_CLASS), 1);
  EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const auto &p) { return p.second == "7777"; }), 0);
  dwg_CloseDrawing(slot);
}

TEST_F(DxfR13, AFailedSaveLeavesTheOldTargetAsItWas) {
  dwg_Slot slot = DwgrSampleDrawing();
  ASSERT_NE(slot, 0);
  std::string target = scratch.Write("old.dxf", "the old file");
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved = {};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Limits that fall in each section in turn (the binary file is some
  // 17 KB, the ASCII one 25 KB), in either form.
  for (rlim_t limit : {3000, 8000, 12000, 16000})
    for (uint8_t kind : {1, 2}) {
      SCOPED_TRACE(std::to_string(limit) + (kind == 1 ? " ASCII" : " binary"));
      rlimit r = saved;
      r.rlim_cur = limit;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
      EXPECT_EQ(dwg_SaveDrawing(slot, target.c_str(), kind, 5, 0, 6, 0, 0), 0);
      setrlimit(RLIMIT_FSIZE, &saved);
      EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WRITE);
      EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"old.dxf"}));
      EXPECT_TRUE(DwgoRead(target) == "the old file");
    }
  ASSERT_EQ(dwg_SaveDrawing(slot, target.c_str(), 2, 5, 0, 6, 0, 0), 1);
  EXPECT_GT(DwgoRead(target).size(), 16000u);
  dwg_CloseDrawing(slot);
}

// The "count NAME n" lines of a judge's output.
std::map<std::string, int> Counts(const std::string &out) {
  std::map<std::string, int> counts;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("count ", 0) == 0) {
      size_t sp = line.rfind(' ');
      counts[line.substr(6, sp - 6)] = atoi(line.c_str() + sp + 1);
    }
  return counts;
}

// A DWG file written by the library (code 4), opened by it and saved as
// DXF: ezdxf finds in the DXF every entity the opened drawing holds, and
// of each kind the DWG judge counts in the DWG, as many.  (The judge
// counts 2-D and 3-D polylines apart and knows no TRACE; ezdxf drops the
// 3DLINE; the SHAPE's shape file is not at hand, so the save leaves it
// out.)  Code 5 waits for the release-13 open of the library's own files.
TEST_F(DxfR13, ADwgFileOpenedAndSavedAsDxfHasTheJudgesEntities) {
  if (!HaveEzdxf()) {
    if (getenv("CI")) FAIL() << "python3-ezdxf is missing (scripts/deps.sh)";
    GTEST_SKIP() << "python3-ezdxf is not installed (scripts/deps.sh)";
  }
  ASSERT_NE(dwg_InitDwgReaders(), nullptr);
  dwg_Slot drawing = DwgoSampleDrawing();
  ASSERT_NE(drawing, 0);
  std::string dwg = scratch.Path("s.dwg");
  ASSERT_EQ(dwg_SaveDrawing(drawing, dwg.c_str(), 0, 4, 0, 6, 1, 1), 1) << dwg_ErrorCode;
  dwg_CloseDrawing(drawing);
  bool missing = false;
  std::string judged = DwgoJudge(dwg, &missing);
  if (missing) {
    if (getenv("CI")) FAIL() << "the DWG judge is missing (scripts/deps.sh)";
    GTEST_SKIP() << "the DWG judge is not installed (scripts/deps.sh)";
  }
  EXPECT_EQ(DwgoLines(judged).count("status ok"), 1u) << judged.substr(0, judged.find('\n'));
  dwg_Slot opened = dwg_OpenDrawing(dwg.c_str(), 1);
  ASSERT_NE(opened, 0) << dwg_ErrorCode;
  DxfRemoveViewports(opened);
  std::map<std::string, int> held = DxfStandalone(opened, 4);
  std::string dxf = scratch.Path("s.dxf");
  int16_t saved = dwg_SaveDrawing(opened, dxf.c_str(), 1, 4, 0, 6, 0, 0);
  dwg_CloseDrawing(opened);
  ASSERT_EQ(saved, 1) << dwg_ErrorCode;
  std::string script = std::string(ZV_SOURCE_DIR) + "/drawingfile/dxfout/tests/ezdxf_read.py";
  int status = 0;
  std::string read = DwgtRun("/usr/bin/python3 '" + script + "' '" + dxf + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << read;
  EXPECT_EQ(read.find("error"), std::string::npos) << read;
  std::map<std::string, int> ours = Counts(read), theirs = Counts(judged);
  held.erase("SHAPE");
  held.erase("3DLINE");
  EXPECT_EQ(ours, held);
  ASSERT_GT(theirs.size(), 8u) << judged;
  int polylines = 0;
  for (const auto &[name, n] : theirs) {
    if (name.rfind("POLYLINE", 0) == 0) {
      polylines += n;
    } else if (name != "SHAPE" && name != "VIEWPORT") {
      EXPECT_EQ(ours[name], n) << name;
    }
  }
  EXPECT_GE(ours["POLYLINE"], polylines);
  EXPECT_GT(polylines, 0);
}

}  // namespace
