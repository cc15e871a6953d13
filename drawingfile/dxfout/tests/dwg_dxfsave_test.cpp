// Saving a library drawing as DXF of the forms before release 13: the
// sample drawing of every pre-R13 kind, ASCII and binary, read by
// python3-ezdxf (an independent DXF library) with no audit error and the
// entities, tables and blocks the drawing holds; failed saves that leave
// no file behind and the old target as it was.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "drawingfile/dwg12/tests/dwgo.h"
#include "dwgy.h"

namespace {

// What ezdxf reads in a file, one fact a line.
std::set<std::string> EzdxfFacts(const std::string &path, std::string *all) {
  std::string script = std::string(ZV_SOURCE_DIR) + "/drawingfile/dxfout/tests/ezdxf_read.py";
  std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "' 2>&1";
  int status = 0;
  std::string out = DwgtRun(cmd, &status);
  *all = out;
  std::set<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

std::vector<int16_t> notices;
void Hook(int16_t notice) { notices.push_back(notice); }

class DxfSave : public DxfOut {
 protected:
  void RemoveViewports(dwg_Slot slot) { DxfRemoveViewports(slot); }
  // The entities that stand on their own, that version v holds.
  std::map<std::string, int> Expected(dwg_Slot slot, int16_t v) { return DxfStandalone(slot, v); }
};

TEST_F(DxfSave, TheSampleDrawingIsReadByEzdxf) {
  if (!HaveEzdxf()) {
    if (getenv("CI")) FAIL() << "python3-ezdxf is missing (scripts/deps.sh)";
    GTEST_SKIP() << "python3-ezdxf is not installed (scripts/deps.sh)";
  }
  dwg_Slot slot = DwgoSampleDrawing();
  ASSERT_NE(slot, 0);
  notices.clear();
  dwg_SetNoticeHook(Hook);
  for (int16_t v : {2, 3, 4}) {
    // ezdxf's loader fails on a release-11/12 VIEWPORT that carries no
    // ACAD MVIEW extended data (the library keeps none): code 4 is judged
    // without the VIEWPORTs.
    if (v == 4) RemoveViewports(slot);
    for (uint8_t kind : {1, 2}) {
      SCOPED_TRACE(std::to_string(v) + (kind == 1 ? " ASCII" : " binary"));
      std::string path = scratch.Path("s" + std::to_string(v) + "-" + std::to_string(kind) + ".dxf");
      ASSERT_EQ(dwg_SaveDrawing(slot, path.c_str(), kind, v, 0, 6, 0, 0), 1) << dwg_ErrorCode;
      std::string out;
      std::set<std::string> facts = EzdxfFacts(path, &out);
      // No error; the fixes ezdxf makes, each for its reason: it knows no
      // 3DLINE (the release-9 entity the drawing carries) and drops it;
      // it knows no "*UNNAMED" style, which a dimension without a style
      // names in release-11/12 DXF, and names STANDARD instead.
      for (const auto &f : facts) {
        EXPECT_NE(f.rfind("error", 0), 0u) << f;
        if (f.rfind("fix", 0) == 0) {
          EXPECT_TRUE(f.find("invalid DXF entity 3DLINE") != std::string::npos ||
                      f.find("invalid DIMSTYLE '*UNNAMED'") != std::string::npos)
              << f;
        }
      }
      for (const auto &[name, n] : Expected(slot, v))
        if (name != "3DLINE" && name != "SHAPE") {
          EXPECT_TRUE(facts.count("count " + name + " " + std::to_string(n))) << name << " " << n << "\n" << out;
        }
      // The shape file of the SHAPE is not at hand: no name, so it is left
      // out with its notice.
      EXPECT_EQ(std::count(notices.begin(), notices.end(), DWG_NOTICE_SHAPE_UNRESOLVED), 1);
      notices.clear();
      for (const char *fact : {"layer WALLS", "layer NOTES", "layer AXES", "ltype DASHED", "ltype CENTER",
                               "style ROMANS", "block DOOR 3"})
        EXPECT_TRUE(facts.count(fact)) << fact << "\n" << out;
      // The anonymous block under the name its INSERT gives it.
      bool anonymous = false;
      for (const auto &f : facts) anonymous |= f.rfind("block *D", 0) == 0;
      EXPECT_TRUE(anonymous) << out;
    }
  }
  dwg_CloseDrawing(slot);
}

TEST_F(DxfSave, AFailedSaveLeavesNoFileAndTheOldTargetAsItWas) {
  dwg_Slot slot = DwgoSampleDrawing();
  ASSERT_NE(slot, 0);
  std::string target = scratch.Write("old.dxf", "the old file");
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved = {};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Writes past 3000 bytes fail, in either form.
  for (uint8_t kind : {1, 2}) {
    rlimit r = saved;
    r.rlim_cur = 3000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
    EXPECT_EQ(dwg_SaveDrawing(slot, target.c_str(), kind, 4, 0, 6, 0, 0), 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WRITE);
    EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"old.dxf"}));
    EXPECT_EQ(DwgoRead(target), "the old file");
  }
  EXPECT_EQ(dwg_SaveDrawing(slot, scratch.Path("none/x.dxf").c_str(), 1, 4, 0, 6, 0, 0), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_OPEN);
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"old.dxf"}));
  // Then a save that succeeds replaces it whole.
  ASSERT_EQ(dwg_SaveDrawing(slot, target.c_str(), 1, 4, 0, 6, 0, 0), 1);
  std::string text = DwgoRead(target);
  EXPECT_EQ(text.substr(0, 22), "  0\r\nSECTION\r\n  2\r\nHEA");
  const std::string end = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"old.dxf"}));
  dwg_CloseDrawing(slot);
}

}  // namespace
