// The pre-R13 DWG writer: the header block of each version code, the
// tables and markers, the block definitions and their positions, the
// viewport-record links, the handle seed, the expected files of the sample
// drawing (read by the outside DWG judge) and the failures that must leave
// no file behind.
#include "dwgo.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "drawingfile/drawing/dwg_drawing_int.h"

namespace {

class DwgOldWrite : public DwgtLib {
 protected:
  DwgtScratch scratch;
  std::string Save(dwg_Slot slot, int16_t version, const std::string &name = "out.dwg") {
    std::string path = scratch.Path(name);
    EXPECT_EQ(dwg_SaveDrawing(slot, path.c_str(), 0, version, 0, 6, 1, 1), 1)
        << dwg_ErrorCode << " " << dwg_ErrorMessage((int16_t)dwg_ErrorCode);
    return DwgoRead(path);
  }
};

TEST_F(DwgOldWrite, HeaderBlockByVersionCode) {
  dwg_Slot slot = dwg_NewDrawing();
  ASSERT_NE(slot, 0);
  dwg_HeaderRecord h;
  ASSERT_EQ(dwg_GetHeader(slot, &h), 1);
  DwgoSet3(h.insbase, 1.5, 2.5, 3.5);
  h.plinegen = 1;
  h.viewsize = 12.25;
  h.ltscale = 3.0;
  snprintf(h.menu, sizeof h.menu, "abcdefghijklmnopqrstu");
  h.dimtol = 1;
  h.elevation = 4.5;
  h.dimzin = 3;
  snprintf(h.dimblk, sizeof h.dimblk, "ARROW");
  h.cecolor = 5;
  h.celtype = dwg_SideRecords[slot]->bylayer;
  h.tdcreate = {2450000, 1234};
  h.early_setting = 7;
  h.useri3 = 33;
  h.userr5 = 9.5;
  h.dimalt = 1;
  h.dimlfac = 2.5;
  h.splinesegs = 300;
  h.mirrtext = 1;
  h.dwgcodepage = 30;
  DwgoSet3(h.ucsorg, 7, 8, 9);
  h.r12_setting1 = 21;
  h.r12_setting2 = 22;
  h.r12_setting3 = 11;
  snprintf(h.r12_name, sizeof h.r12_name, "NAME");
  h.v3_setting = 13;
  h.worldview = 1;
  h.unitmode = 2;
  h.dimtfac = 0.75;
  h.maxactvp = 16;
  h.visretain = 1;
  ASSERT_EQ(dwg_SetHeader(slot, &h), 1);

  const uint16_t lengths[5] = {929, 981, 1007, 1310, 1727};
  const char *marks[5] = {"AC1002", "AC1003", "AC1004", "AC1006", "AC1009"};
  for (int16_t v = 0; v <= 4; v++) {
    SCOPED_TRACE(v);
    std::string f = Save(slot, v);
    DwgoLayout l = DwgoLayoutOf(f);
    EXPECT_EQ(f.substr(0, 6), marks[v]);
    EXPECT_EQ(l.entities_start, lengths[v] + (v == 4 ? 16u : 0u));
    EXPECT_EQ(f[0x0C], v > 0 ? 1 : 0);
    // Offset, width, the value, the first version code that has it.
    struct Field {
      uint32_t at;
      std::string bytes;
      int16_t from;
    };
    auto d = [](double x) { return std::string((const char *)&x, 8); };
    auto w = [](uint16_t x) { return std::string((const char *)&x, 2); };
    const Field fields[] = {
        {0x5E, d(1.5) + d(2.5) + d(3.5), 0},
        {0x76, w(v == 4 ? 1 : 0), 0},
        {0xE0, d(12.25), 0},
        {0x132, d(3.0), 0},
        {0x14A, w(0), 0},
        {0x14C, w(15), 0},
        {0x194, std::string("abcdefghijklmn\0", 15), 0},
        {0x1F3, "\x01", 0},
        {0x1FC, std::string("opqrstu\0", 8), 0},
        {0x229, d(4.5), 0},
        {0x2E5, "\x03", 0},
        {0x2F6, std::string("ARROW\0", 6), 0},
        {0x317, w(100), 0},
        {0x31B, w(5), 0},
        {0x31D, w(v == 4 ? 32767 : 256), 0},
        {0x31F, std::string("\x50\x62\x25\x00\xD2\x04\x00\x00", 8), 0},
        {0x341, w(7), 0},
        {0x373, w(33), 0},
        {0x399, d(9.5), 0},
        {0x3A1, "\x01", 1},
        {0x3CD, d(2.5), 1},
        {0x3D5, w(300), 2},
        {0x3ED, w(1), 2},
        {0x3F9, w(v == 4 ? 30 : 0), 3},
        {0x3FB, d(7) + d(8) + d(9), 3},
        {0x47B, w(11), 3},
        {0x4CB, std::string("NAME\0", 5), 3},
        {0x4EC, w(1), 3},
        {0x50A, w(13), 3},
        {0x51C, w(1), 3},
        {0x51E, w(22) + w(21), 4},
        {0x53F, std::string("\x00\x00\x1C\x00\x7E\xFD\x57\x42", 8) + d(1) + d(1) + d(1) + "\x6D", 4},
        {0x5DF, d(0.75), 4},
        {0x6A9, w(16), 4},
        {0x6BB, w(1), 4},
    };
    for (const Field &field : fields) {
      if (v < field.from) continue;
      EXPECT_EQ(f.substr(field.at, field.bytes.size()), field.bytes) << std::hex << field.at;
    }
    if (v == 4) {
      EXPECT_EQ(dwg_Crc16(0, f.data(), 0x6BD) ^ 0x6718, DwgtGet2(f, 0x6BD));
    // The table entries: the line types BYBLOCK and BYLAYER are no records.
    }
    EXPECT_EQ(l.Entry(f, 0x4A).count, 1u);
    EXPECT_EQ(l.Entry(f, 0x2C).size, v == 4 ? 45 : 37);
    if (v >= 3) {
      EXPECT_EQ(l.Entry(f, 0x500).count, 1u);
    }
    if (v == 4) {
      EXPECT_EQ(l.Entry(f, 0x512).count, 1u);
    }
  }
  dwg_CloseDrawing(slot);
}

TEST_F(DwgOldWrite, ViewportRecordLinks) {
  struct Case {
    std::vector<uint16_t> numbers;   // by place
    std::vector<uint16_t> links;
    uint16_t first;
  };
  const Case cases[] = {
      // Numbers 1, 2, 3 at places 5, 2, 9.
      {{0, 0, 2, 0, 0, 1, 0, 0, 0, 3}, {0, 0, 9, 0, 0, 2, 0, 0, 0, 0}, 5},
      // 5 has no 4 before it: its link stays 0.
      {{0, 1, 2, 5}, {0, 2, 0, 0}, 1},
      // No record numbered 1: the run starts at the first kept one.
      {{0, 3, 4, 2}, {0, 2, 0, 0}, 0},
      // Place 0 is not examined; a lone record gets no link to itself.
      {{1, 1}, {1, 0}, 1},
      // Numbers beyond 17 are not linked.
      {{0, 17, 18, 1}, {0, 0, 0, 0}, 3},
  };
  for (const Case &c : cases) {
    std::vector<uint16_t> links(c.numbers.size(), 0xEEEE);
    uint16_t first = 0xEEEE;
    dwg__LinkViewports(c.numbers.data(), (uint32_t)c.numbers.size(), links.data(), &first);
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(first, c.first);
  }
}

TEST_F(DwgOldWrite, ViewportRecordsFollowTheirEntities) {
  dwg_Slot slot = DwgoSampleDrawing();
  ASSERT_NE(slot, 0);
  // A reference whose VIEWPORT entity is not in the file.
  dwg_Handle stray = dwg_HandleMake(0x7FFF);
  ASSERT_EQ(dwg__AddViewportRef(slot, &stray, nullptr, 3), 1);
  std::string f = Save(slot, 4);
  DwgoLayout l = DwgoLayoutOf(f);
  DwgoLayout::Table vx = l.Entry(f, 0x69F);
  ASSERT_EQ(vx.count, 3u);
  std::vector<DwgoRecord> records = DwgoRecords(f, l.entities_start, l.entities_end);
  std::vector<uint32_t> viewports;
  for (const DwgoRecord &r : records)
    if (r.kind == DWG_VIEWPORT) viewports.push_back(r.at);
  ASSERT_EQ(viewports.size(), 2u);
  for (uint32_t p = 0; p < 3; p++) {
    std::string rec = f.substr(vx.first + p * 43, 43);
    EXPECT_EQ(dwg_Crc16(0, rec.data(), 41) ^ 0xC2FC, DwgtGet2(rec, 41));
    EXPECT_EQ(DwgtGet4(rec, 35), p < 2 ? viewports[p] : 0xFFFFFFFFu);
    EXPECT_EQ(rec[0], p < 2 ? 1 : 0);   // the flag value 1 goes with a number
  }
  dwg_CloseDrawing(slot);
}

TEST_F(DwgOldWrite, BlocksTheirPositionsAndTheDeletedOnes) {
  dwg_Slot slot = DwgoSampleDrawing();
  ASSERT_NE(slot, 0);
  DwgdBuilder b(slot);
  dwg_BlockRecord gone;
  memset(&gone, 0, sizeof gone);
  snprintf(gone.name, sizeof gone.name, "GONE");
  gone.name[33] = 1;   // marked as deleted
  gone.handle = b.Next();
  ASSERT_EQ(dwg_BlockAdd(slot, &gone), 1);
  dwg_Handle next_before = dwg_Context(slot)->next_handle;
  for (int16_t v : {3, 4}) {
    SCOPED_TRACE(v);
    std::string f = Save(slot, v);
    DwgoLayout l = DwgoLayoutOf(f);
    DwgoLayout::Table blocks = l.Entry(f, 0x2C);
    ASSERT_EQ(blocks.count, 3u);
    std::vector<std::string> names;
    std::vector<uint32_t> places;
    for (uint32_t i = 0; i < 3; i++) {
      std::string rec = f.substr(blocks.first + i * blocks.size, blocks.size);
      names.push_back(rec.substr(1, 32).c_str());
      uint32_t value = DwgtGet4(rec, v == 4 ? 35 : 33);
      EXPECT_EQ(value >> 30, 1u);
      places.push_back(value & 0x3FFFFFF);
      if (i == 2) {
        EXPECT_EQ((uint8_t)rec[0], 128);
      }
      if (i == 1) {
        EXPECT_EQ((uint8_t)rec[0], 1);   // anonymous
      }
    }
    // The anonymous name is cut in the file only; the deleted block's
    // record holds no name.
    EXPECT_EQ(names, (std::vector<std::string>{"DOOR", "*D", ""}));
    // Each position leads to the block's BLOCK entity; the deleted block
    // has an empty definition.
    std::vector<DwgoRecord> defs = DwgoRecords(f, l.blocks_start, l.closing);
    for (uint32_t p : places) {
      auto it = std::find_if(defs.begin(), defs.end(),
                             [&](const DwgoRecord &r) { return r.at == l.blocks_start + p; });
      ASSERT_NE(it, defs.end());
      EXPECT_EQ(it->kind, DWG_BLOCK);
    }
    EXPECT_EQ(defs.back().kind, DWG_ENDBLK);
    EXPECT_EQ(defs[defs.size() - 2].kind, DWG_BLOCK);
    EXPECT_NE(defs[defs.size() - 2].bytes.find("*U2"), std::string::npos);
    // The seed stands above every handle written, those of the empty
    // definition included; the drawing keeps its own counter and names.
    uint64_t top = 0;
    std::vector<DwgoRecord> all = DwgoRecords(f, l.entities_start, l.entities_end);
    all.insert(all.end(), defs.begin(), defs.end());
    for (const DwgoRecord &r : all) {
      if (!(r.flags & 32)) continue;
      // The handle follows the head and the common values present.
      size_t at = 8 + ((r.flags & 64) ? 1 : 0) + ((r.flags & 1) ? 1 : 0);
      if (r.flags & 2) at += v == 4 ? 2 : 1;
      if ((r.flags & 4) && r.kind != DWG_LINE && r.kind != DWG_POINT && r.kind != DWG_3DLINE &&
          r.kind != DWG_3DFACE)
        at += 8;
      if (r.flags & 8) at += 8;
      if ((r.flags & 64) && r.bytes[8] & 2) at += 2 + DwgtGet2(r.bytes, 9);
      uint8_t n = (uint8_t)r.bytes[at];
      ASSERT_LE(n, 8);
      uint64_t h = 0;
      for (uint8_t k = 0; k < n; k++) h = h << 8 | (uint8_t)r.bytes[at + 1 + k];
      top = std::max(top, h);
    }
    uint64_t seed = 0;
    for (int k = 0; k < 8; k++) seed = seed << 8 | (uint8_t)f[0x4EE + k];
    EXPECT_GT(seed, top);
    EXPECT_GE(seed, dwg_HandleValue(&next_before));
  }
  EXPECT_EQ(dwg_HandleCompare(&dwg_Context(slot)->next_handle, &next_before), 0);
  dwg_Handle anon;
  EXPECT_EQ(dwg_BlockFind(slot, "*D1", &anon), 1);
  dwg_CloseDrawing(slot);
}

TEST_F(DwgOldWrite, ABlockNotFramedByItsBeginAndEndIsRefused) {
  dwg_Slot slot = dwg_NewDrawing();
  DwgdBuilder b(slot);
  dwg_Handle blk = b.Block("OPEN");
  dwg_RecordList *l = dwg_FindBlockEntities(slot, &blk);
  b.Begin(DWG_BLOCK);
  b.Add(l);
  b.Begin(DWG_LINE);
  b.Add(l);
  std::string path = scratch.Path("x.dwg");
  EXPECT_EQ(dwg_SaveDrawing(slot, path.c_str(), 0, 4, 0, 6, 1, 1), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_BLOCK_FRAME);
  EXPECT_TRUE(scratch.Files().empty());
  dwg_CloseDrawing(slot);
}

// ---- The expected files --------------------------------------------------

std::string FixturePath(int16_t v) {
  static const char *names[5] = {"", "", "sample-ac1004.dwg", "sample-ac1006.dwg", "sample-ac1009.dwg"};
  return std::string(ZV_SOURCE_DIR) + "/drawingfile/dwg12/tests/fixtures/" + names[v];
}

TEST_F(DwgOldWrite, TheSampleDrawingIsWrittenAsTheExpectedFiles) {
  for (int16_t v : {2, 3, 4}) {
    SCOPED_TRACE(v);
    dwg_Slot slot = DwgoSampleDrawing();
    ASSERT_NE(slot, 0);
    std::string first = Save(slot, v);
    // A second save of the same drawing writes the same bytes.
    EXPECT_EQ(Save(slot, v, "again.dwg"), first);
    dwg_CloseDrawing(slot);
    if (getenv("DWGO_WRITE_FIXTURES")) {
      std::ofstream(FixturePath(v), std::ios::binary) << first;
      continue;
    }
    std::string expected = DwgoRead(FixturePath(v));
    ASSERT_FALSE(expected.empty()) << FixturePath(v);
    EXPECT_TRUE(first == expected) << "the file differs from " << FixturePath(v);
  }
}

TEST_F(DwgOldWrite, TheOutsideJudgeReadsTheExpectedFiles) {
  const char *marks[5] = {"", "", "AC1004", "AC1006", "AC1009"};
  for (int16_t v : {2, 3, 4}) {
    SCOPED_TRACE(v);
    bool missing = false;
    std::string out = DwgoJudge(FixturePath(v), &missing);
    DWGO_NEED_JUDGE(missing);
    std::set<std::string> lines = DwgoLines(out);
    EXPECT_TRUE(lines.count("status ok")) << out;
    EXPECT_TRUE(lines.count(std::string("version ") + marks[v])) << out;
    for (const char *fact :
         {"table LAYER WALLS", "table LAYER NOTES", "table LAYER AXES", "table LTYPE DASHED",
          "table LTYPE CENTER", "table LTYPE CONTINUOUS", "table STYLE ROMANS",
          "table STYLE STANDARD", "table BLOCK_RECORD DOOR", "block DOOR 3", "count LINE 3",
          "count POINT 1", "count CIRCLE 1", "count SHAPE 1", "count TEXT 8", "count ARC 1",
          "count SOLID 1", "count 3DFACE 1", "count POLYLINE2D 1", "count POLYLINE3D 1",
          "count INSERT 2", "count DIMENSION 7"})
      EXPECT_TRUE(lines.count(fact)) << fact << "\n" << out;
    // The anonymous block, by the name of its record or of its BLOCK entity.
    EXPECT_TRUE(lines.count("block *D 1") || lines.count("block *D1 1")) << out;
    EXPECT_EQ(lines.count("count VIEWPORT 2"), v == 4 ? 1u : 0u) << out;
  }
}

// Every header variable of the header block, each of a value of its own
// in six drawings, comes back from the judge under its name.  The judge
// gives the current-object references (written as table places), the user
// integers and TREEDEPTH no value, and the dimension colours as 0 whatever
// the file holds (so it does with the files of other programs): the
// library's own open answers for those.
TEST_F(DwgOldWrite, TheJudgeReadsEveryHeaderVariableUnderItsName) {
  bool missing = false;
  std::set<std::string> unjudged;
  DwgoCheckHeaderVariables(scratch, 4, {"DIMCLRD", "DIMCLRE", "DIMCLRT"}, &missing, &unjudged);
  DWGO_NEED_JUDGE(missing);
  EXPECT_EQ(unjudged, (std::set<std::string>{"CELTYPE", "CLAYER", "DIMCLRD", "DIMCLRE", "DIMCLRT", "DIMSTYLE",
                                              "PUCSNAME", "TEXTSTYLE", "TREEDEPTH", "UCSNAME", "USERI1", "USERI2",
                                              "USERI3", "USERI4", "USERI5"}));
}

// ---- Failures --------------------------------------------------------------

class DwgOldWriteFails : public DwgOldWrite {
 protected:
  rlimit saved = {};
  void SetUp() override {
    DwgOldWrite::SetUp();
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &saved);
    DwgOldWrite::TearDown();
  }
};

TEST_F(DwgOldWriteFails, AFailedSaveLeavesNoTemporaryAndTheOldTargetAsItWas) {
  dwg_Slot slot = DwgoSampleDrawing();
  ASSERT_NE(slot, 0);
  std::string target = scratch.Write("old.dwg", "the old file");
  // Writes past 3000 bytes fail, at each version.
  for (int16_t v : {2, 3, 4}) {
    rlimit r = saved;
    r.rlim_cur = 3000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
    EXPECT_EQ(dwg_SaveDrawing(slot, target.c_str(), 0, v, 0, 6, 1, 1), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WRITE);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"old.dwg"}));
    EXPECT_EQ(DwgoRead(target), "the old file");
  }
  // A folder that is missing, a target that is a folder.
  EXPECT_EQ(dwg_SaveDrawing(slot, scratch.Path("none/x.dwg").c_str(), 0, 4, 0, 6, 1, 1), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_OPEN);
  std::filesystem::create_directory(scratch.Path("dir.dwg"));
  EXPECT_EQ(dwg_SaveDrawing(slot, scratch.Path("dir.dwg").c_str(), 0, 4, 0, 6, 1, 1), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_OPEN);
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"dir.dwg", "old.dwg"}));
  // A save that succeeds replaces the old file whole.
  EXPECT_EQ(dwg_SaveDrawing(slot, target.c_str(), 0, 4, 0, 6, 1, 1), 1);
  EXPECT_EQ(DwgoRead(target).substr(0, 6), "AC1009");
  EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"dir.dwg", "old.dwg"}));
  dwg_CloseDrawing(slot);
}

TEST_F(DwgOldWriteFails, EveryAllocationOfASaveFailingInTurnLeavesNothingBehind) {
  dwg_Slot slot = DwgoSampleDrawing();
  ASSERT_NE(slot, 0);
  // A block the save can do without (the maps of the places): the same
  // file, found by walking the tables.
  EXPECT_GT(DwgoSaveFailingEachAllocation(slot, scratch, 4), 10);
  dwg_CloseDrawing(slot);
}

}  // namespace

namespace {

// Positions beyond what their fields hold fail with 206; the file is made
// sparse by seeking, nothing that large is written.
TEST_F(DwgOldWrite, PositionsBeyondTheirFieldsAreRefusedNotWrapped) {
  struct Case {
    const char *name;
    uint64_t at;                      // where the file stands
    std::function<int16_t(dwg_Slot)> step;
  };
  const Case cases[] = {
      {"a block 2^26 bytes behind the block entities' start", 0x4000000,
       [](dwg_Slot out) { return dwg_DwgSetBlockPosition(out, 0); }},
      {"a record beyond 2^32", 0x100000000ull,
       [](dwg_Slot out) { return dwg_DwgBeginTable(out, DWG_OT_LAYER); }},
      {"block entities of 2^30 bytes", 0x40000020,
       [](dwg_Slot out) { return dwg_DwgFinishFile(out); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    dwg_Slot out = dwg_OpenOutput(scratch.Path("big.dwg").c_str(), 3, 0);
    ASSERT_NE(out, 0);
    dwg_HeaderRecord h;
    dwg_HeaderDefaults(&h);
    dwg_SetOutputVersion(out, 3, &h);
    dwg_Output(out)->tables[DWG_OT_BLOCK].size = 37;
    ASSERT_EQ(fseek(dwg_Context(out)->output, (long)c.at, SEEK_SET), 0);
    dwg_Output(out)->position = dwg_Output(out)->end = c.at;
    EXPECT_EQ(c.step(out), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_TOO_LARGE);
    dwg_CloseOutput(out, 0);
    EXPECT_TRUE(scratch.Files().empty());
  }
}

}  // namespace
