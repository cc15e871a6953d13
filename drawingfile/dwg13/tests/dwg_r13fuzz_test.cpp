// A mutation fuzz of the release-13 files the writer makes: the sample's
// expected file with bytes flipped, cut at every section boundary and at
// random points, and its locator, section-size and map fields set to
// random values, walked through the object-map builder and the object-
// frame reader.  Every walk ends cleanly or with an error code and a
// file offset; nothing crashes, hangs or leaks (ASan and UBSan judge).
// Fixed seed, bounded case count.
#include <algorithm>
#include <random>

#include "drawingfile/read/tests/dwgt_bits.h"

namespace {

class DwgR13Fuzz : public DwgtLib {};

std::string Fixture() {
  std::ifstream f(std::string(ZV_SOURCE_DIR) + "/drawingfile/dwg13/tests/fixtures/sample-ac1012.dwg",
                  std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The map as the head places it (the end of the file when the head is cut
// or names a place beyond it).
int32_t MapOffset(const std::string &file) {
  if (file.size() < 63) return (int32_t)file.size();
  uint32_t at = DwgtGet4(file, 44);
  return at > file.size() ? (int32_t)file.size() : (int32_t)at;
}

// Builds the map and reads the frame of every object it names, each
// alternately as an object and as an entity.  The number of objects read.
int Walk(dwg_Slot slot, const std::string &file) {
  auto check_error = [&] {
    EXPECT_TRUE(dwg_ErrorCode == DWG_ERR_DAMAGED || dwg_ErrorCode == 129 || dwg_ErrorCode == DWG_ERR_TOO_LARGE ||
                dwg_ErrorCode == DWG_ERR_MISPLACED)
        << dwg_ErrorCode;
    EXPECT_GE(dwg_ErrorOffset, -1);
    EXPECT_LE(dwg_ErrorOffset, (int64_t)file.size() + 4);
  };
  dwg_ErrorCode = 0;
  if (!dwg_BuildObjectMap(slot)) {
    check_error();
    return 0;
  }
  std::vector<dwg_Handle> handles;
  const dwg_ObjectMap &map = dwg_Context(slot)->map;
  for (uint32_t i = 0; i < map.count; i++) handles.push_back(map.records[i].handle);
  int read = 0;
  for (size_t i = 0; i < handles.size(); i++) {
    if (!dwg_SeekObject(slot, &handles[i])) continue;
    dwg_Handle got;
    uint8_t xd;
    dwg_StreamData *g = nullptr;
    dwg_ErrorCode = 0;
    int32_t type = dwg_ReadObjectHeader(slot, &got, &xd, (uint8_t)(i % 2), i % 2 ? &g : nullptr);
    dwg_StreamDataFree(g);
    if (type < 0) check_error();
    else read++;
  }
  return read;
}

TEST_F(DwgR13Fuzz, MutatedFilesWalkCleanly) {
  DwgtScratch scratch;
  std::string whole = Fixture();
  ASSERT_GT(whole.size(), 1000u);
  dwg_Slot slot = DwgtOpenSlot();
  DwgtObjectFile f;
  // The file as written walks whole.
  ASSERT_TRUE(f.Open(scratch, slot, whole, MapOffset(whole)));
  int objects = Walk(slot, whole);
  EXPECT_EQ(dwg_ErrorCode, 0);
  EXPECT_GT(objects, 100);
  // The places of the fields a mutation aims at.
  std::vector<size_t> bounds = {0, 19, 21, 61, 63, 79};
  std::vector<size_t> fields;  // four-byte fields
  for (int l = 0; l < 4; l++) {
    size_t seeker = DwgtGet4(whole, 26 + 9 * l), size = DwgtGet4(whole, 30 + 9 * l);
    fields.push_back(26 + 9 * l);
    fields.push_back(30 + 9 * l);
    for (size_t at : {seeker, seeker + 16, seeker + 20, seeker + size}) bounds.push_back(at);
  }
  fields.push_back(DwgtGet4(whole, 26) + 16);  // the header section's size
  fields.push_back(DwgtGet4(whole, 35) + 16);  // the classes section's size
  size_t map = DwgtGet4(whole, 44), trailer = DwgtGet4(whole, 53);
  fields.push_back(trailer + 4);
  fields.push_back(trailer + 16);
  bounds.push_back(DwgtGet4(whole, trailer + 16));  // the object data
  bounds.push_back(DwgtGet4(whole, 13));            // the preview images
  std::mt19937 rng(20261213);
  const int cases = 800;
  for (int c = 0; c < cases; c++) {
    std::string file = whole;
    switch (c % 5) {
    case 0:
      for (int k = 1 + (int)(rng() % 8); k > 0; k--) file[rng() % file.size()] ^= (char)(1 << (rng() % 8));
      break;
    case 1: {
      size_t at = c % 10 == 1 ? bounds[(size_t)(c / 10) % bounds.size()] : rng() % file.size();
      file.resize(std::min(at, file.size()));
      break;
    }
    case 2: {
      size_t at = fields[rng() % fields.size()];
      uint32_t v = c % 3 == 0 ? rng() : (uint32_t)(rng() % (file.size() + 64));
      for (int i = 0; i < 4; i++) file[at + i] = (char)(v >> (8 * i));
      break;
    }
    case 3:
      // The map's block sizes and deltas.
      for (int k = 1 + (int)(rng() % 4); k > 0; k--) file[map + rng() % (trailer - map)] = (char)rng();
      break;
    default: {
      // A map block's size set to an edge value.
      static const uint16_t edges[] = {0x0000, 0x0001, 0x0002, 0x07F0, 0x0800, 0x0801, 0xFFFF};
      uint16_t v = edges[rng() % 7];
      file[map] = (char)(v >> 8), file[map + 1] = (char)v;
      break;
    }
    }
    if (!f.Open(scratch, slot, file, MapOffset(file))) {
      // Only an empty file is refused by the opening itself.
      EXPECT_EQ(file.size(), 0u) << c;
      continue;
    }
    Walk(slot, file);
    if (HasFailure()) {
      ADD_FAILURE() << "case " << c;
      break;
    }
  }
  dwg_ObjectMapFree(slot);
  dwg_State->bits = nullptr;
  DwgtCloseSlot(slot);
}

}  // namespace
