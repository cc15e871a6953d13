// A mutation fuzz of the release-13 readers: a file of framed objects and
// its map, with bytes flipped, cuts and 16-bit fields set to edge values,
// read through the map, the object frames and the value readers.  Every
// read ends with a value or with 205 and an offset in the file; nothing
// crashes, reads past a buffer or leaks (ASan and UBSan judge).  Fixed
// seed, bounded case count.
#include <algorithm>
#include <random>

#include "dwgt_bits.h"

namespace {

// Objects of several shapes: entities (every third) with graphics and
// extended data, texts, handles, objects of type 0 that are passed over
// (each followed by an object of the same sort), a two-unit object.
bool IsEntity(uint64_t i) { return i % 3 == 1; }

std::vector<std::pair<uint64_t, std::string>> Objects() {
  std::vector<std::pair<uint64_t, std::string>> out;
  for (uint64_t i = 1; i <= 24; i++) {
    DwgtBits w;
    w.BS((uint16_t)(i == 14 || i == 20 ? 0 : 30 + i));
    w.H(0, i * 16);
    if (i % 3 == 0) w.BS(4), w.H(5, 2), w.RL(0xCAFEBABE);
    w.BS(0);
    if (IsEntity(i)) {
      w.Bit(i % 2);
      if (i % 2) {
        w.RL(20);
        for (int k = 0; k < 20; k++) w.RC((uint8_t)k);
      }
    }
    w.RL(123);
    if (!IsEntity(i)) w.BS(1);
    w.TV(std::string(i, 't'));
    w.BD(i * 0.5), w.BL((uint32_t)i * 1000), w.H(4, i * 16 - 1);
    w.RC(0x60), w.BL(3), w.H(4, 0), w.H(4, 0), w.H(4, 1), w.H(4, 0), w.H(4, 2);
    for (int k = 0; k < 12 + (int)i * 3; k++) w.RC((uint8_t)(k * i));
    if (i == 24) w.bytes.resize(33000, 'p');  // two size units
    out.push_back({i * 16, w.bytes});
  }
  return out;
}

class DwgReadFuzz : public DwgtLib {};

// Reads everything the map leads to; checks each outcome.
void ReadAll(dwg_Slot slot, const std::vector<uint64_t> &handles, int64_t file_size) {
  // A failure names a read in the file, or the map's place behind a cut.
  int64_t last = std::max<int64_t>(file_size, dwg_Context(slot)->map.map_offset) + 4;
  auto check_error = [&] {
    ASSERT_TRUE(dwg_ErrorCode == DWG_ERR_DAMAGED || dwg_ErrorCode == 129 || dwg_ErrorCode == DWG_ERR_TOO_LARGE ||
                dwg_ErrorCode == DWG_ERR_MISPLACED)
        << dwg_ErrorCode;
    ASSERT_GE(dwg_ErrorOffset, -1);
    ASSERT_LE(dwg_ErrorOffset, last);
  };
  dwg_ErrorCode = 0;
  if (!dwg_BuildObjectMap(slot)) {
    check_error();
    return;
  }
  for (size_t i = 0; i < handles.size(); i++) {
    dwg_Handle h = dwg_HandleMake(handles[i]), got;
    if (!dwg_SeekObject(slot, &h)) continue;
    uint8_t xd;
    dwg_StreamData *g = nullptr;
    dwg_ErrorCode = 0;
    int32_t type = dwg_ReadObjectHeader(slot, &got, &xd, IsEntity(i + 1), i % 2 ? &g : nullptr);
    if (type < 0) {
      check_error();
      ASSERT_EQ(g, nullptr);
      continue;
    }
    dwg_StreamDataFree(g);
    if (type == 0) continue;
    char text[32];
    double d;
    dwg_Handle a;
    uint8_t bytes[2];
    dwg_BitsReadText(text, sizeof text);
    dwg_BitsReadDouble(&d);
    uint32_t n = dwg_BitsReadLong();
    dwg_BitsReadHandle(&a);
    dwg_BitsReadRelHandle(&got, &a);
    uint32_t count = dwg_BitsReadLong();
    dwg_BitsCountHandles(&count);
    dwg_BitsReadBytes(bytes, sizeof bytes);
    dwg_BitsSkipBits((int32_t)(n % 1000));
    dwg_BitsReadRawDouble(&d);
    if (dwg_BitsFailed()) check_error();
  }
}

TEST_F(DwgReadFuzz, MutatedFilesFailCleanly) {
  DwgtScratch scratch;
  DwgtObjectFile f;
  f.Build(Objects());
  dwg_Slot slot = DwgtOpenSlot();
  // The file as built reads whole.
  ASSERT_TRUE(f.Open(scratch, slot, f.bytes, f.map_offset));
  ReadAll(slot, f.handles, (int64_t)f.bytes.size());
  EXPECT_EQ(dwg_ErrorCode, 0);
  std::mt19937 rng(20261212);
  const int cases = 1200;
  for (int c = 0; c < cases; c++) {
    std::string file = f.bytes;
    int32_t map_offset = f.map_offset;
    int kind = c % 4;
    if (kind == 0) {
      for (int k = 1 + (int)(rng() % 8); k > 0; k--) file[rng() % file.size()] ^= (char)(1 << (rng() % 8));
    } else if (kind == 1) {
      file.resize(17 + rng() % (file.size() - 17));
    } else if (kind == 2) {
      static const uint16_t edges[] = {0x0000, 0xFFFF, 0x7FFF, 0x8000, 0x0001};
      size_t at = rng() % (file.size() - 1);
      uint16_t v = edges[rng() % 5];
      file[at] = (char)(v & 255), file[at + 1] = (char)(v >> 8);
    } else {
      // Flips in the map only, where sizes and deltas live.
      for (int k = 1 + (int)(rng() % 4); k > 0; k--) {
        size_t at = (size_t)map_offset + rng() % (file.size() - (size_t)map_offset);
        file[at] = (char)rng();
      }
    }
    ASSERT_TRUE(f.Open(scratch, slot, file, map_offset)) << c;
    ReadAll(slot, f.handles, (int64_t)file.size());
    if (HasFatalFailure()) {
      ADD_FAILURE() << "case " << c;
      break;
    }
  }
  dwg_ObjectMapFree(slot);
  dwg_State->bits = nullptr;
  DwgtCloseSlot(slot);
}

}  // namespace
