// Test support for release-13 references gone wrong: the handle
// references of an object's handle data (where each stands, in bits, its
// code, width and value), parsed by the test from the published layout
// (a 4-bit code, a 4-bit byte count, that many bytes high first) behind
// the object's size in bits as the library's frame reader gives it; and a
// copy of the file with one reference changed and the object's check
// value recomputed, so that only the kind of the object named tells.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_REFS_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_REFS_H

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "drawingfile/read/tests/dwgt_objects.h"

// Where an object's data and handle data stand.
struct DwgtFrame {
  uint32_t data_offset;   // behind its size field
  uint32_t object_size;   // bytes of data
  uint32_t size_bits;     // the handle data begin this many bits into the data
  uint32_t size_at;       // an entity's: the bit of the data where that size (its RL) stands
};

// The frames of the release-13 file at path by the file offset of each
// object whose frame reads.
inline std::map<uint32_t, DwgtFrame> DwgtR13Frames(const std::string &path)
{
  std::map<uint32_t, DwgtFrame> out;
  bool started = dwg_State != nullptr;
  struct dwg_SideRecord **sides = nullptr;
  if (!started && !dwg_Init(16, 4096, 4096, 1024, 4096, &sides, nullptr, 0)) return out;
  dwg_Slot slot = dwg_InitDwgReaders() ? dwg_OpenDrawing(path.c_str(), 0) : 0;
  dwg_DrawingContext *ctx = slot ? dwg_Context(slot) : nullptr;
  for (uint32_t i = 0; ctx && ctx->file && ctx->version == DWG_VERSION_R13 && i < ctx->map.count; i++) {
    const dwg_MapRecord &r = ctx->map.records[i];
    dwg_FileSeek(ctx->file, r.offset, 0);
    ctx->map.current = i;
    dwg_Handle h;
    uint8_t xdata = 0;
    dwg_StreamData *graphics = nullptr;
    // Entities (types 1-47 but DICTIONARY, and the classes) carry a
    // graphics bit before their size in bits, other objects a reactor
    // count behind it.
    int32_t peeked = dwg__PeekObjectType(slot);
    bool entity = (peeked >= 1 && peeked <= 47 && peeked != 42) || peeked >= 500;
    int32_t type = peeked > 0 ? dwg_ReadObjectHeader(slot, &h, &xdata, entity, &graphics) : peeked;
    if (graphics) dwg_StreamDataFree(graphics);
    const dwg_BitState &b = ctx->bits;
    uint32_t size_at = entity ? (uint32_t)dwg__BitsAt(&b) - 32 : 0;  // an entity's RL ends its frame
    if (type > 0 && !b.failed) out[(uint32_t)r.offset] = {b.data_offset, b.object_size, b.size_bits, size_at};
  }
  if (slot) dwg_CloseDrawing(slot);
  dwg__ClearError();
  if (!started) dwg_Term();
  return out;
}

// The handles of the two space blocks the release-13 file at path names
// (the BLOCK_HEADERs of *MODEL_SPACE and *PAPER_SPACE): false when it
// does not open.
inline bool DwgtSpaceBlocks(const std::string &path, uint64_t *model, uint64_t *paper)
{
  bool started = dwg_State != nullptr;
  struct dwg_SideRecord **sides = nullptr;
  if (!started && !dwg_Init(16, 4096, 4096, 1024, 4096, &sides, nullptr, 0)) return false;
  dwg_Slot slot = dwg_InitDwgReaders() ? dwg_OpenDrawing(path.c_str(), 1) : 0;
  if (slot) {
    *model = dwg_HandleValue(&dwg_SideRecords[slot]->model_space);
    *paper = dwg_HandleValue(&dwg_SideRecords[slot]->paper_space);
    dwg_CloseDrawing(slot);
  }
  dwg__ClearError();
  if (!started) dwg_Term();
  return slot != 0;
}

struct DwgtRef {
  uint64_t bit;      // of its first value byte, from the start of the file
  uint8_t code;
  uint8_t width;     // bytes of its value
  uint64_t value;
};

// A handle as the library prints it: upper-case hexadecimal.
inline std::string DwgtHex(uint64_t v)
{
  char t[24];
  snprintf(t, sizeof t, "%llX", (unsigned long long)v);
  return t;
}

inline uint64_t DwgtBitsAt(const std::string &b, uint64_t bit, int n)
{
  uint64_t v = 0;
  for (int k = 0; k < n; k++, bit++) v = v << 1 | (((uint8_t)b[bit / 8] >> (7 - bit % 8)) & 1);
  return v;
}

inline void DwgtPutBits(std::string &b, uint64_t bit, int n, uint64_t v)
{
  for (int k = n - 1; k >= 0; k--, bit++) {
    uint8_t mask = (uint8_t)(0x80 >> (bit % 8));
    b[bit / 8] = (char)(((v >> k) & 1) ? (uint8_t)b[bit / 8] | mask : (uint8_t)b[bit / 8] & ~mask);
  }
}

// The references of the object's handle data, in order.
inline std::vector<DwgtRef> DwgtHandleRefs(const std::string &b, const DwgtFrame &f)
{
  std::vector<DwgtRef> out;
  uint64_t bit = (uint64_t)f.data_offset * 8 + f.size_bits, end = ((uint64_t)f.data_offset + f.object_size) * 8;
  while (bit + 8 <= end) {
    uint8_t code = (uint8_t)DwgtBitsAt(b, bit, 4), width = (uint8_t)DwgtBitsAt(b, bit + 4, 4);
    if (bit + 8 + 8ull * width > end || width > 8) break;
    out.push_back({bit + 8, code, width, DwgtBitsAt(b, bit + 8, 8 * width)});
    bit += 8 + 8ull * width;
  }
  return out;
}

// The check value of the object at offset made anew over its bytes.
inline void DwgtRecheck(std::string &b, uint32_t offset, const DwgtFrame &f)
{
  uint32_t check = f.data_offset + f.object_size;
  uint16_t crc = DwgtCrc(0xC0C1, b.substr(offset, check - offset));
  b[check] = (char)(crc & 255);
  b[check + 1] = (char)(crc >> 8);
}

// The file with the reference's value made value (which must fit its
// width) and the check value of the object at offset recomputed.
inline std::string DwgtWithRef(const std::string &b, uint32_t offset, const DwgtFrame &f, const DwgtRef &r,
                               uint64_t value)
{
  std::string out = b;
  DwgtPutBits(out, r.bit, 8 * r.width, value);
  DwgtRecheck(out, offset, f);
  return out;
}

// The file with the size in bits of the entity at offset made size_bits
// (its RL: four bytes, low first) and its check value recomputed.
inline std::string DwgtWithSizeBits(const std::string &b, uint32_t offset, const DwgtFrame &f, uint32_t size_bits)
{
  std::string out = b;
  for (int i = 0; i < 4; i++)
    DwgtPutBits(out, (uint64_t)f.data_offset * 8 + f.size_at + 8 * i, 8, (size_bits >> (8 * i)) & 255);
  DwgtRecheck(out, offset, f);
  return out;
}

// The file with the object type of the object at offset made type (both
// written as a BS of one byte, 1-255) and its check value recomputed;
// empty when its type is not written so.
inline std::string DwgtWithType(const std::string &b, uint32_t offset, const DwgtFrame &f, uint8_t type)
{
  if (DwgtBitsAt(b, (uint64_t)f.data_offset * 8, 2) != 1) return "";
  std::string out = b;
  DwgtPutBits(out, (uint64_t)f.data_offset * 8 + 2, 8, type);
  DwgtRecheck(out, offset, f);
  return out;
}

// The release-13 file with the bytes [from, to) of its object data made
// with, and every file offset behind them that a reader takes moved with
// them: the object map (all: every record of it) written anew, the
// head's locators and preview seeker, the preview's records, the head's
// check value made anew.  Empty when the bytes do not stand in front of
// the object map.
inline std::string DwgtSpliced(const std::string &b, const std::vector<DwgtMapObject> &all, uint32_t from,
                               uint32_t to, const std::string &with)
{
  const uint32_t records = (uint32_t)DwgtGet4(b, 21);
  if (records < 3 || records > 6) return "";
  const uint32_t map_at = DwgtGet4(b, 25 + 9 * 2 + 1), map_size = DwgtGet4(b, 25 + 9 * 2 + 5);
  if (from > to || to > map_at || (uint64_t)map_at + map_size > b.size()) return "";
  const int64_t moved = (int64_t)with.size() - (int64_t)(to - from);
  std::vector<std::pair<uint64_t, int32_t>> map;
  for (const DwgtMapObject &o : all)
    map.push_back({o.handle, (int32_t)(o.offset >= to ? o.offset + moved : o.offset)});
  std::sort(map.begin(), map.end());
  const std::string written = DwgtMap(map);
  const int64_t behind = moved + (int64_t)written.size() - (int64_t)map_size;
  // Where an offset of the file given lands.
  auto place = [&](uint64_t at) { return at >= map_at + map_size ? at + behind : at >= to ? at + moved : at; };
  std::string out = b.substr(0, from) + with + b.substr(to, map_at - to) + written + b.substr(map_at + map_size);
  const size_t head = 25 + 9 * records;
  const uint16_t check_xor = (uint16_t)(DwgtGet2(b, head) ^ DwgtCrc(0, b.substr(0, head)));
  for (uint32_t i = 0; i < records; i++) DwgtPut(out, 25 + 9 * i + 1, place(DwgtGet4(b, 25 + 9 * i + 1)), 4);
  DwgtPut(out, 25 + 9 * 2 + 5, written.size(), 4);
  const uint64_t seeker = DwgtGet4(b, 13);
  if (seeker != 0 && seeker + 21 <= b.size()) {
    DwgtPut(out, 13, place(seeker), 4);
    const size_t n = (uint8_t)b[seeker + 20], at = place(seeker) + 21;
    for (size_t i = 0; i < n && at + 9 * i + 9 <= out.size(); i++)
      DwgtPut(out, at + 9 * i + 1, place(DwgtGet4(out, at + 9 * i + 1)), 4);
  }
  DwgtPut(out, head, DwgtCrc(0, out.substr(0, head)) ^ check_xor, 2);
  return out;
}

// The file with the object at offset given bytes more at the end of its
// data (zeros, behind its handle data) or fewer (by), its size and check
// value made anew and the offsets behind it moved (DwgtSpliced).
inline std::string DwgtWithDataEnd(const std::string &b, const std::vector<DwgtMapObject> &all, uint32_t offset,
                                   const DwgtFrame &f, int by)
{
  if (by < 0 && (uint32_t)-by >= f.object_size) return "";
  std::string data = b.substr(f.data_offset, f.object_size);
  if (by < 0) data.resize(data.size() - (size_t)-by);
  else data.append((size_t)by, '\0');
  return DwgtSpliced(b, all, offset, f.data_offset + f.object_size + 2, DwgtObject(data));
}

#endif
