// Test support for release-13 references gone wrong: the handle
// references of an object's handle data (where each stands, in bits, its
// code, width and value), parsed by the test from the published layout
// (a 4-bit code, a 4-bit byte count, that many bytes high first) behind
// the object's size in bits as the library's frame reader gives it; and a
// copy of the file with one reference changed and the object's check
// value recomputed, so that only the kind of the object named tells.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_REFS_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_REFS_H

#include <map>
#include <string>
#include <vector>

#include "drawingfile/read/tests/dwgt_objects.h"

// Where an object's data and handle data stand.
struct DwgtFrame {
  uint32_t data_offset;   // behind its size field
  uint32_t object_size;   // bytes of data
  uint32_t size_bits;     // the handle data begin this many bits into the data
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
    int32_t type = dwg_ReadObjectHeader(slot, &h, &xdata, 1, &graphics);
    if (graphics) dwg_StreamDataFree(graphics);
    const dwg_BitState &b = ctx->bits;
    if (type > 0 && !b.failed) out[(uint32_t)r.offset] = {b.data_offset, b.object_size, b.size_bits};
  }
  if (slot) dwg_CloseDrawing(slot);
  dwg__ClearError();
  if (!started) dwg_Term();
  return out;
}

struct DwgtRef {
  uint64_t bit;      // of its first value byte, from the start of the file
  uint8_t code;
  uint8_t width;     // bytes of its value
  uint64_t value;
};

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

// The file with the reference's value made value (which must fit its
// width) and the check value of the object at offset recomputed.
inline std::string DwgtWithRef(const std::string &b, uint32_t offset, const DwgtFrame &f, const DwgtRef &r,
                               uint64_t value)
{
  std::string out = b;
  DwgtPutBits(out, r.bit, 8 * r.width, value);
  uint32_t check = f.data_offset + f.object_size;
  uint16_t crc = DwgtCrc(0xC0C1, out.substr(offset, check - offset));
  out[check] = (char)(crc & 255);
  out[check + 1] = (char)(crc >> 8);
  return out;
}

#endif
