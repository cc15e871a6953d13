// The object map writer, read back by the library's object-map reader:
// 100,000 entries in random order and 5,000 in descending order found at
// their offsets, blocks closed at 2032 bytes with their check values,
// duplicates (within a block and across a block boundary), refused
// entries, and a file that fails.
#include <algorithm>
#include <random>

#include "dwgw.h"

namespace {

class DwgMapWrite : public DwgwOut {
 protected:
  const int32_t filler = 1 << 20;  // the object data the offsets point into

  void SetUp() override {
    DwgwOut::SetUp();
    std::string data(filler, 'o');
    ASSERT_EQ(dwg_FileWriteBytes(out, data.data(), (uint32_t)data.size()), 1);
    ASSERT_EQ(dwg_MapBegin(out), 1);
  }
  void Add(uint64_t h, uint32_t offset) {
    dwg_Handle k = dwg_HandleMake(h);
    ASSERT_EQ(dwg_MapAdd(out, &k, offset), 1) << h;
  }
  // The map's blocks as written: (size, data) with each check value right.
  std::vector<std::string> Blocks() {
    std::vector<std::string> blocks;
    size_t at = (size_t)filler;
    while (at + 4 <= written.size()) {
      size_t size = (uint8_t)written[at] << 8 | (uint8_t)written[at + 1];
      EXPECT_GE(size, 2u);
      if (size < 2 || at + size + 2 > written.size()) break;
      uint16_t check = dwg_Crc16(0xC0C1, written.data() + at, (uint32_t)size);
      EXPECT_EQ((uint8_t)written[at + size], check >> 8) << "block at " << at;
      EXPECT_EQ((uint8_t)written[at + size + 1], check & 255) << "block at " << at;
      blocks.push_back(written.substr(at + 2, size - 2));
      at += size + 2;
    }
    EXPECT_EQ(at, written.size()) << "the map ends with its last block";
    return blocks;
  }
  void ExpectFound(const std::vector<std::pair<uint64_t, uint32_t>> &entries) {
    Reopen(filler);
    ASSERT_EQ(dwg_BuildObjectMap(in), 1);
    ASSERT_EQ(Ctx(in)->map.count, entries.size());
    for (auto &e : entries) {
      dwg_Handle k = dwg_HandleMake(e.first);
      ASSERT_EQ(dwg_SeekObject(in, &k), 1) << e.first;
      ASSERT_EQ(dwg_FileTell(Ctx(in)->file), (int32_t)e.second) << e.first;
    }
  }
};

TEST_F(DwgMapWrite, AHundredThousandEntriesInRandomOrder) {
  std::mt19937_64 rng(100000);
  std::vector<std::pair<uint64_t, uint32_t>> entries;
  uint64_t h = 0;
  for (int i = 0; i < 100000; i++) {
    h += i % 1000 == 999 ? 1 + rng() % (1ull << 40) : 1 + rng() % 20;
    entries.push_back({h, (uint32_t)(rng() % filler)});
  }
  entries.push_back({UINT64_MAX, 7});  // all ones: ten modular bytes
  std::vector<std::pair<uint64_t, uint32_t>> shuffled = entries;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  for (auto &e : shuffled) Add(e.first, e.second);
  EXPECT_EQ(Save()->map.total, 100001u / DWG_MAP_RUN * DWG_MAP_RUN) << "full runs only";
  EXPECT_EQ(dwg_MapWrite(out), 100001);
  EXPECT_EQ(Save()->map.entries, nullptr) << "the writer ended";
  ExpectFound(entries);
  std::vector<std::string> blocks = Blocks();
  ASSERT_GT(blocks.size(), 3u);
  EXPECT_TRUE(blocks.back().empty()) << "the empty closing block";
  for (size_t i = 0; i + 2 < blocks.size(); i++) {
    EXPECT_GE(blocks[i].size() + 2, (size_t)DWG_MAP_BLOCK) << i;
    EXPECT_LT(blocks[i].size() + 2, (size_t)DWG_MAP_BLOCK + 15) << "closed as soon as it held 2032";
  }
}

TEST_F(DwgMapWrite, DescendingEntriesComeOutAscending) {
  std::vector<std::pair<uint64_t, uint32_t>> entries;
  for (uint32_t i = 5000; i >= 1; i--) {
    Add(i * 3, i * 100);
    entries.push_back({i * 3, i * 100});
  }
  EXPECT_EQ(dwg_MapWrite(out), 5000);
  ExpectFound(entries);
  // The first block starts from handle 0 and offset 0 (handle 3 at 100)
  // and rises by 3 handles and 100 bytes an entry.
  std::vector<std::string> blocks = Blocks();
  std::string first;
  DwgtModular(first, 3);
  DwgtModularSigned(first, 100);
  ASSERT_GE(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].substr(0, first.size()), first);
  std::string step;
  DwgtModular(step, 3);
  DwgtModularSigned(step, 100);
  EXPECT_EQ(blocks[0].substr(first.size(), step.size()), step);
  // The second block starts over from 0: its first handle (the one after
  // the first block's last) in full.
  uint64_t h = 0;
  const std::string &b = blocks[0];
  for (size_t at = 0; at < b.size();) {
    uint64_t v = 0;
    for (int k = 0;; k++) {
      v |= (uint64_t)(b[at] & 0x7F) << (7 * k);
      if (!(b[at++] & 0x80)) break;
    }
    h += v;
    while (b[at++] & 0x80) {}  // the offset delta
  }
  std::string second;
  DwgtModular(second, h + 3);
  EXPECT_EQ(blocks[1].substr(0, second.size()), second);
}

// Handles at the modular numbers' boundaries and offsets that jump up and
// down by the whole object data, read back by the library's map reader.
TEST_F(DwgMapWrite, BoundaryValuesThroughTheReader) {
  std::vector<std::pair<uint64_t, uint32_t>> entries = {
      {1, 0}, {127, (uint32_t)filler - 1}, {128, 0}, {0x3FFF, 63}, {0x4000, 64},
      {0x7FFFFFFF, 8191}, {0x80000000, 8192}, {0xFFFFFFFF, 100}, {1ull << 56, 5},
      {UINT64_MAX - 1, (uint32_t)filler - 1}, {UINT64_MAX, 0}};
  for (auto &e : entries) Add(e.first, e.second);
  EXPECT_EQ(dwg_MapWrite(out), (int32_t)entries.size());
  ExpectFound(entries);
}

TEST_F(DwgMapWrite, TheRunBufferFlushesAtItsSize) {
  for (uint32_t i = 1; i <= DWG_MAP_RUN; i++) Add(i, i);
  EXPECT_EQ(Save()->map.fill, DWG_MAP_RUN);
  EXPECT_EQ(dwg_ListCount(Save()->map.runs), 0u);
  Add(DWG_MAP_RUN + 1, 1);
  EXPECT_EQ(Save()->map.fill, 1);
  EXPECT_EQ(dwg_ListCount(Save()->map.runs), 1u);
  // A short run flushed by hand merges as well as the full ones.
  ASSERT_EQ(dwg_MapFlush(out), 1);
  Add(DWG_MAP_RUN + 2, 2);
  EXPECT_EQ(dwg_MapWrite(out), DWG_MAP_RUN + 2);
  std::vector<std::pair<uint64_t, uint32_t>> entries;
  for (uint32_t i = 1; i <= DWG_MAP_RUN; i++) entries.push_back({i, i});
  entries.push_back({DWG_MAP_RUN + 1, 1});
  entries.push_back({DWG_MAP_RUN + 2, 2});
  ExpectFound(entries);
}

TEST_F(DwgMapWrite, DuplicatesAreFoundAlsoAcrossABlockBoundary) {
  // Entries of handle i at offset i take two bytes each: the first block
  // holds 1015 of them (2 + 2030 bytes), so 1015 is its last handle.
  struct Case { const char *what; uint64_t duplicate; } cases[] = {
      {"within a block", 500}, {"the last of a block", 1015}, {"the first of a block", 1016}, {"the last", 2000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(dwg_MapBegin(out), 1);
    for (uint32_t i = 1; i <= 2000; i++) Add(i, i);
    Add(c.duplicate, 5);
    dwg_LastDuplicate = dwg_Handle{};
    EXPECT_EQ(dwg_MapWrite(out), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_MAP_DUPLICATE);
    EXPECT_EQ(dwg_HandleValue(&dwg_LastDuplicate), c.duplicate);
    EXPECT_EQ(Save()->map.entries, nullptr);
  }
  // Without the duplicate the first block is exactly 2032 bytes.
  Truncate();
  std::string data(filler, 'o');
  dwg_FileWriteBytes(out, data.data(), (uint32_t)data.size());
  ASSERT_EQ(dwg_MapBegin(out), 1);
  for (uint32_t i = 1; i <= 2000; i++) Add(i, i);
  EXPECT_EQ(dwg_MapWrite(out), 2000);
  Reopen(filler);
  EXPECT_EQ(Blocks()[0].size() + 2, 2032u);
}

TEST_F(DwgMapWrite, EntriesTheMapCannotSayAreRefused) {
  dwg_Handle null = {}, one = dwg_HandleMake(1);
  EXPECT_EQ(dwg_MapAdd(out, &null, 100), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
  EXPECT_EQ(dwg_MapAdd(out, &one, 0x80000000u), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_TOO_LARGE);
  EXPECT_EQ(dwg_MapAdd(out, &one, 0x7FFFFFFFu), 1);
  EXPECT_EQ(Save()->map.fill, 1);
  dwg_R13End(out);
  EXPECT_EQ(dwg_MapAdd(out, &one, 1), 0) << "no save state";
  EXPECT_EQ(dwg_MapWrite(out), 0);
  ASSERT_EQ(dwg_R13Start(out), 1);
}

TEST_F(DwgMapWrite, AFailedWriteFailsTheMap) {
  for (uint32_t i = 1; i <= 3000; i++) Add(i * 7, i);
  ASSERT_EQ(dwg_MapWrite(out), 3000);
  long size = Tell() - filler;
  for (long cut : {0L, 1L, 2031L, 2034L, 2035L, size - 4, size - 1}) {
    SCOPED_TRACE(cut);
    Truncate();
    std::string data(filler, 'o');
    dwg_FileWriteBytes(out, data.data(), (uint32_t)data.size());
    ASSERT_EQ(dwg_MapBegin(out), 1);
    for (uint32_t i = 1; i <= 3000; i++) Add(i * 7, i);
    Budget(filler + cut);
    dwg_ErrorCode = 0;
    EXPECT_EQ(dwg_MapWrite(out), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_WRITE);
    EXPECT_EQ(Save()->map.entries, nullptr) << "ended all the same";
  }
}

TEST(DwgHandlePairs, TheFirstPairOfTheKey) {
  dwg_Handle table[4][2] = {{{}, dwg_HandleMake(10)},
                            {dwg_HandleMake(5), dwg_HandleMake(11)},
                            {dwg_HandleMake(7), dwg_HandleMake(12)},
                            {dwg_HandleMake(5), dwg_HandleMake(13)}};
  struct Case { uint64_t key; int32_t count; uint64_t want; } cases[] = {
      {0, 4, 10}, {5, 4, 11}, {7, 4, 12}, {7, 2, 0}, {9, 4, 0}, {5, 0, 0}};
  for (const Case &c : cases) {
    dwg_Handle k = dwg_HandleMake(c.key), v = dwg_HandleMake(99);
    dwg_FindHandlePair(&k, table, &v, c.count);
    EXPECT_EQ(dwg_HandleValue(&v), c.want) << c.key << " in " << c.count;
  }
}

}  // namespace
