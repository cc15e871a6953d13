// The object map: 3000 handles over several sections found at their
// offsets in any order, handles the map lacks, damaged maps that fail with
// 205 and the offset, and the peek at a control object.
#include <algorithm>
#include <random>

#include "dwgt_bits.h"

namespace {

class DwgObjectMap : public DwgtLib {
 protected:
  DwgtScratch scratch;
  dwg_Slot slot = 0;
  void SetUp() override {
    DwgtLib::SetUp();
    slot = DwgtOpenSlot();
  }
  void TearDown() override {
    dwg_ObjectMapFree(slot);
    dwg_State->bits = nullptr;
    DwgtCloseSlot(slot);
    DwgtLib::TearDown();
  }
  // A file of filler bytes up to map_offset, then the map.
  bool OpenMap(const std::string &map, int32_t map_offset = 100000) {
    std::string file(map_offset, 'o');
    return DwgtObjectFile().Open(scratch, slot, file + map, map_offset);
  }
  bool Seek(uint64_t h) {
    dwg_Handle k = dwg_HandleMake(h);
    return dwg_SeekObject(slot, &k) == 1;
  }
  int32_t Tell() { return dwg_FileTell(dwg_Context(slot)->file); }
};

TEST_F(DwgObjectMap, ThreeThousandHandlesInAnyOrder) {
  std::mt19937_64 rng(3);
  std::vector<std::pair<uint64_t, int32_t>> entries;
  uint64_t h = 0;
  for (int i = 0; i < 3000; i++) {
    h += i % 500 == 499 ? (rng() % (1ull << 40)) : 1 + rng() % 9;  // some long jumps
    entries.push_back({h, (int32_t)(16 + rng() % 99000)});         // offsets up and down
  }
  std::string map = DwgtMap(entries);
  ASSERT_GT(map.size(), 4 * 2032u) << "several sections";
  ASSERT_TRUE(OpenMap(map));
  ASSERT_EQ(dwg_BuildObjectMap(slot), 1);
  dwg_ObjectMap *m = &dwg_Context(slot)->map;
  ASSERT_EQ(m->count, 3000u);
  std::vector<size_t> order(3000);
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::vector<size_t> backwards(order.rbegin(), order.rend()), shuffled = order;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  for (auto *walk : {&order, &backwards, &shuffled}) {
    for (size_t i : *walk) {
      ASSERT_TRUE(Seek(entries[i].first)) << i;
      ASSERT_EQ(Tell(), entries[i].second) << i;
      ASSERT_EQ(dwg_HandleValue(&m->last_sought), entries[i].first);
      ASSERT_TRUE(Seek(entries[i].first)) << "the same handle again";
    }
  }
  // Handles the map lacks: none current afterwards, the next lookup works.
  uint64_t gap = 0;
  for (size_t i = 0; i + 1 < entries.size() && !gap; i++)
    if (entries[i + 1].first - entries[i].first > 1) gap = entries[i].first + 1;
  ASSERT_NE(gap, 0u);
  for (uint64_t missing : {entries[0].first - 1, gap, entries[2999].first + 1}) {
    if (missing == 0) continue;
    EXPECT_FALSE(Seek(missing)) << missing;
    EXPECT_EQ(m->current, m->count);
    EXPECT_TRUE(Seek(entries[5].first));
    EXPECT_EQ(Tell(), entries[5].second);
  }
  EXPECT_FALSE(Seek(0)) << "the null handle";
}

TEST_F(DwgObjectMap, AMapOutOfOrderIsPutInOrder) {
  // Two sections; the second begins with handles below the first's.
  std::string map = DwgtMap({{100, 500}, {200, 600}}, false) + DwgtMap({{50, 700}, {150, 800}});
  ASSERT_TRUE(OpenMap(map));
  ASSERT_EQ(dwg_BuildObjectMap(slot), 1);
  std::vector<std::pair<uint64_t, int32_t>> want = {{50, 700}, {100, 500}, {150, 800}, {200, 600}};
  for (auto &w : want) {
    ASSERT_TRUE(Seek(w.first));
    EXPECT_EQ(Tell(), w.second);
  }
  // An empty map: nothing to find.
  ASSERT_TRUE(OpenMap(DwgtMap({})));
  ASSERT_EQ(dwg_BuildObjectMap(slot), 1);
  EXPECT_EQ(dwg_Context(slot)->map.count, 0u);
  EXPECT_FALSE(Seek(50));
}

// Damaged maps, each failing with 205 at the section or entry read.
TEST_F(DwgObjectMap, DamagedMapsFailWithTheirOffset) {
  const int32_t at = 100000;
  std::string entry;  // one entry: handle 1 at offset 16
  DwgtModular(entry, 1);
  DwgtModularSigned(entry, 16);
  auto section = [](const std::string &data, int size) {
    return std::string(1, (char)(size >> 8)) + (char)(size & 255) + data + "ck";
  };
  std::string closing("\x00\x02\xC0\xC1", 4);
  std::string open_number = std::string("\x81", 1);  // a modular char that goes on
  std::string far, below;
  DwgtModular(far, 1), DwgtModularSigned(far, at);
  DwgtModular(below, 1), DwgtModularSigned(below, -1);
  struct Case { const char *what; std::string map; int32_t offset; } cases[] = {
      {"no closing section", DwgtMap({{1, 16}, {2, 20}}, false), at + 8},
      {"a section of 2049 bytes", section(std::string(2047, '\x01'), 2049), at},
      {"a section of 1 byte", section("", 1), at},
      {"a section of 0 bytes", section("", 0), at},
      {"an entry that passes its section", section(entry + open_number, 2 + 4), at + 2 + 2},
      {"an offset at the map", section(far, (int)far.size() + 2) + closing, at + 2},
      {"an offset before the file", section(below, (int)below.size() + 2) + closing, at + 2},
      {"a map cut in its size", std::string("\x00", 1), at},
      {"nothing at all", std::string(), at},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OpenMap(c.map, at));
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_BuildObjectMap(slot), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
    EXPECT_EQ(dwg_ErrorOffset, c.offset);
    EXPECT_EQ(dwg_Context(slot)->map.count, 0u) << "nothing kept of a damaged map";
    EXPECT_FALSE(Seek(1));
  }
}

TEST_F(DwgObjectMap, PeekAtAControlObject) {
  DwgtBits control;
  control.BS(48), control.H(0, 3), control.BS(0), control.RL(0), control.BS(0);  // frame
  control.BL(2), control.H(4, 0), control.H(3, 0x1234);                        // count, two H
  DwgtObjectFile f;
  f.Build({{3, control.bytes}});
  ASSERT_TRUE(f.Open(scratch, slot, f.bytes, f.map_offset));
  ASSERT_EQ(dwg_BuildObjectMap(slot), 1);
  dwg_Handle h = dwg_HandleMake(3), missing = dwg_HandleMake(4);
  EXPECT_EQ(dwg__PeekObjectAt(slot, &h), 2);
  EXPECT_EQ(dwg__PeekObjectAt(slot, &missing), -1);
}

}  // namespace
