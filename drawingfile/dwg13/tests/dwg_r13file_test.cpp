// The release-13 file as a whole: its layout (head, locators, sections,
// object map), read back through the library's own map reader.
#include <algorithm>
#include <functional>
#include <set>

#include "dwgw.h"
#include "drawingfile/dwg12/tests/dwgo.h"

namespace {

uint16_t Crc(uint16_t seed, const std::string &s, size_t at, size_t n) {
  return dwg_Crc16(seed, s.data() + at, (uint32_t)n);
}

class DwgR13File : public DwgwObjects {
 protected:
  dwg_HeaderRecord header;
  dwg_EntityHeader eh;
  dwg_EntityData ed;
  dwg_TableRecord rec;
  int16_t Save13() {
    dwg_GetHeader(drw, &header);
    return dwg__WriteDwgR13File(drw, out, &header, &eh, &ed, &rec);
  }
  // A handle of the drawing's own counter.
  uint64_t Fresh() {
    dwg_Handle h;
    dwg_NextHandle(drw, &h);
    return dwg_HandleValue(&h);
  }
  // The seeker and size of locator l in the written head.
  uint32_t Seeker(int l) { return DwgtGet4(written, 21 + 4 + 9 * l + 1); }
  uint32_t Size(int l) { return DwgtGet4(written, 21 + 4 + 9 * l + 5); }
  // The file written, its object map read from locator 2.
  void Load() {
    written = Bytes();
    ASSERT_GE(written.size(), 63u);
    Reopen((int32_t)Seeker(2));
    ASSERT_EQ(dwg_BuildObjectMap(in), 1) << dwg_ErrorCode;
  }
};

TEST_F(DwgR13File, HeadLocatorsSectionsAndMapHangTogether) {
  uint64_t line = Fresh(), circle = Fresh();
  Add(Model(), DWG_LINE, line, [](dwg_EntityHeader &, dwg_EntityData &d) {
    d.line.start[0] = 1;
    d.line.end[0] = 5;
    d.line.end[1] = 7;
  });
  Add(Model(), DWG_CIRCLE, circle, [](dwg_EntityHeader &, dwg_EntityData &d) { d.circle.radius = 3; });
  ASSERT_EQ(Save13(), 1) << dwg_ErrorCode;
  Load();
  const std::string &f = written;
  EXPECT_EQ(f.substr(0, 6), "AC1012");
  // The check value covers the locators as patched.
  EXPECT_EQ(DwgtGet2(f, 61), (uint16_t)(Crc(0, f, 0, 61) ^ 0x8101));
  EXPECT_EQ(DwgtGet4(f, 21), 4u) << "the locator count stays as it is";
  for (int l = 0; l < 4; l++) EXPECT_EQ((uint8_t)f[25 + 9 * l], l);
  EXPECT_EQ(Seeker(0), 79u);
  EXPECT_EQ(Seeker(1), Seeker(0) + Size(0));
  EXPECT_EQ(Seeker(3), Seeker(2) + Size(2));
  EXPECT_EQ(Size(3), 53u);
  // The header section: its size counts the bytes behind it, its check
  // value covers the size and them.
  uint32_t hsize = DwgtGet4(f, 79 + 16);
  EXPECT_EQ(Size(0), 16 + 4 + hsize + 2 + 16);
  EXPECT_EQ(DwgtGet2(f, 79 + 20 + hsize), Crc(0xC0C1, f, 79 + 16, 4 + hsize));
  // No classes: RL 0 and a check value over the four size bytes.
  uint32_t c = Seeker(1);
  EXPECT_EQ(DwgtGet4(f, c + 16), 0u);
  EXPECT_EQ(DwgtGet2(f, c + 20), Crc(0xC0C1, f, c + 16, 4));
  EXPECT_EQ(Size(1), 38u);
  // The trailing block: the map's entries plus 3, the object data's start.
  uint32_t t = Seeker(3);
  EXPECT_EQ(DwgtGet4(f, t), 0u);
  EXPECT_EQ(DwgtGet4(f, t + 4), Ctx(in)->map.count + 3);
  EXPECT_EQ(DwgtGet4(f, t + 16), Seeker(1) + Size(1) + 512);
  // The image seeker points at the preview section behind the rest.
  EXPECT_GT(DwgtGet4(f, 13), t + 53);
  EXPECT_LT(DwgtGet4(f, 13), f.size());
  // Every object lies in the object data, below the handle seed.
  uint64_t seed = dwg_HandleValue(&Ctx(drw)->next_handle);
  std::set<uint64_t> handles;
  for (uint32_t i = 0; i < Ctx(in)->map.count; i++) {
    const dwg_MapRecord &m = Ctx(in)->map.records[i];
    handles.insert(dwg_HandleValue(&m.handle));
    EXPECT_LT(dwg_HandleValue(&m.handle), seed);
    EXPECT_GE((uint32_t)m.offset, DwgtGet4(f, t + 16));
    EXPECT_LT((uint32_t)m.offset, Seeker(2));
  }
  EXPECT_TRUE(handles.count(line) && handles.count(circle));
  // Only the two space blocks: a BLOCK control of no entries and the two
  // hard owners.
  const dwg_SideRecord *side = dwg_SideRecords[drw];
  ExpectControl(side->controls[0], 48, 0,
                {{3, dwg_HandleValue(&side->model_space)}, {3, dwg_HandleValue(&side->paper_space)}});
}

// HANDSEED stands above every handle of the file, in the header section
// and in the second header alike, when the caller gave its entities,
// blocks and records handles of its own beyond the drawing's counter;
// the second header's check value holds where its walk ends.
TEST_F(DwgR13File, TheHandleSeedStandsAboveTheHandlesTheCallerGave) {
  ASSERT_NE(dwg_InitDwgReaders(), nullptr);
  struct Case {
    const char *what;
    std::function<void()> add;
  } cases[] = {
      {"the counter's handles only", [&] { Add(Model(), DWG_LINE, Fresh()); }},
      {"entities of handles of their own", [&] {
         for (uint64_t h = 0x1000; h < 0x1100; h++) Add(Model(), DWG_POINT, h);
       }},
      {"a block and its entities", [&] {
         dwg_BlockRecord b = Block("HIGH", 0x7000);
         Add(b.entities, DWG_BLOCK, 0x7001, [](dwg_EntityHeader &, dwg_EntityData &d) {
           snprintf(d.block.name, sizeof d.block.name, "HIGH");
         });
         Add(b.entities, DWG_CIRCLE, 0x7002);
         Add(b.entities, DWG_ENDBLK, 0x7003);
       }},
      {"a layer", [&] {
         dwg_LayerRecord l;
         dwg_LayerDefaults(drw, &l);
         snprintf(l.name, sizeof l.name, "HIGH");
         l.handle = dwg_HandleMake(0x123456);
         ASSERT_EQ(dwg_LayerAdd(drw, &l), 1);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.add();
    Truncate();
    ASSERT_EQ(Save13(), 1) << dwg_ErrorCode;
    Load();
    const std::string &f = written;
    uint64_t top = 0;
    for (uint32_t i = 0; i < Ctx(in)->map.count; i++)
      top = std::max(top, dwg_HandleValue(&Ctx(in)->map.records[i].handle));
    SecondHeader second = WalkSecondHeader(f, Seeker(3) + 53);
    ASSERT_FALSE(second.failed);
    EXPECT_EQ(second.check, second.want_check);
    ASSERT_EQ(second.handles.size(), 14u);
    EXPECT_EQ(second.handles[0].first, 0);
    uint64_t seed = second.handles[0].second;
    EXPECT_EQ(seed, std::max(top + 1, dwg_HandleValue(&Ctx(drw)->next_handle)))
        << std::hex << "the seed " << seed << ", the highest handle " << top;
    // The header section's HANDSEED, as the library's open reads it.
    std::string path = scratch.Write("seed.dwg", f);
    dwg_Slot opened = dwg_OpenDrawing(path.c_str(), 1);
    ASSERT_NE(opened, 0) << dwg_ErrorCode;
    EXPECT_EQ(dwg_HandleValue(&Ctx(opened)->file_seed), seed);
    dwg_CloseDrawing(opened);
  }
}

TEST_F(DwgR13File, AnyNumberOfClassesFillsTheClassesSection) {
  // Enough classes that their records pass one 16384-byte buffer.
  for (int i = 0; i < 400; i++) {
    dwg_ClassRecord k;
    memset(&k, 0, sizeof k);
    k.number = (int16_t)(500 + i);
    char n[4] = {(char)('0' + i / 100), (char)('0' + i / 10 % 10), (char)('0' + i % 10), 0};
    std::string dxf = std::string("KAVRO_CLASS_") + n + "_XXXXXXXXXXXXXXX";
    std::string cpp = std::string("KvClass") + n + "XXXXXXXXXXXXXXXXXXXX";
    std::string app = std::string("Kavro application ") + n + " XXXXXXXXXX";
    memcpy(k.dxf_name, dxf.c_str(), dxf.size() + 1);
    memcpy(k.class_name, cpp.c_str(), cpp.size() + 1);
    memcpy(k.app_name, app.c_str(), app.size() + 1);
    k.item_class_id = 0x1F3;
    ASSERT_EQ(dwg_ClassAdd(drw, &k), 1);
  }
  ASSERT_EQ(Save13(), 1) << dwg_ErrorCode;
  Load();
  const std::string &f = written;
  uint32_t c = Seeker(1), size = DwgtGet4(f, c + 16);
  EXPECT_GT(size, 16384u + 1000u);
  EXPECT_EQ(Size(1), 16 + 4 + size + 2 + 16);
  EXPECT_EQ(DwgtGet2(f, c + 20 + size), Crc(0xC0C1, f, c + 16, 4 + size));
  EXPECT_EQ(f.compare(c + 22 + size, 16, (const char *)dwg__R13ClassesEnd, 16), 0);
  // The judge reads every class, and the file with no status flag.
  bool missing = false;
  std::string summary = DwgoJudge(scratch.Write("classes.dwg", f), &missing);
  if (missing) {
    if (getenv("CI")) FAIL() << "the DWG judge is not installed";
    GTEST_SKIP() << "the DWG judge is not installed (scripts/deps.sh)";
  }
  EXPECT_EQ(summary.substr(0, summary.find('\n')), "status ok");
  size_t classes = 0;
  for (size_t at = 0; (at = summary.find("\nclass KAVRO_CLASS_", at)) != std::string::npos; at++) classes++;
  EXPECT_EQ(classes, 400u);
  EXPECT_NE(summary.find("\nclass KAVRO_CLASS_399_XXXXXXXXXXXXXXX\n"), std::string::npos);
}

}  // namespace

