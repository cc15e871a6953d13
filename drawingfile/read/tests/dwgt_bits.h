// Test support for the release-13 readers: a bit writer of the documented
// value codes (independent of the library's reader), objects framed by
// their size and check value, object maps in sections, and a file of
// objects and map opened in a bare drawing slot.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_BITS_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_BITS_H

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "drawingfile/core/tests/dwgt.h"

struct DwgtBits {
  std::string bytes;
  uint64_t bits = 0;

  void Bit(int b) {
    if (bits % 8 == 0) bytes.push_back('\0');
    if (b) bytes.back() = (char)(bytes.back() | (0x80 >> (bits % 8)));
    bits++;
  }
  void Bits(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; i--) Bit((int)((v >> i) & 1));
  }
  void RC(uint8_t v) { Bits(v, 8); }
  void RS(uint16_t v) { RC((uint8_t)v), RC((uint8_t)(v >> 8)); }
  void RL(uint32_t v) { RS((uint16_t)v), RS((uint16_t)(v >> 16)); }
  void RD(double d) {
    uint64_t u;
    memcpy(&u, &d, 8);
    for (int i = 0; i < 8; i++) RC((uint8_t)(u >> (8 * i)));
  }
  void BS(uint16_t v) {
    if (v == 0) Bits(2, 2);
    else if (v == 256) Bits(3, 2);
    else if (v < 256) Bits(1, 2), RC((uint8_t)v);
    else Bits(0, 2), RS(v);
  }
  void BL(uint32_t v) {
    if (v == 0) Bits(2, 2);
    else if (v < 256) Bits(1, 2), RC((uint8_t)v);
    else Bits(0, 2), RL(v);
  }
  void BD(double d) {
    if (d == 0.0 && !std::signbit(d)) Bits(2, 2);
    else if (d == 1.0) Bits(1, 2);
    else Bits(0, 2), RD(d);
  }
  void TV(const std::string &t) {
    BS((uint16_t)t.size());
    for (char c : t) RC((uint8_t)c);
  }
  // An H with its code and the handle's significant bytes.
  void H(int code, uint64_t handle) {
    int n = 0;
    while (n < 8 && (handle >> (8 * n)) != 0) n++;
    HN(code, n, handle);
  }
  void HN(int code, int n, uint64_t handle) {
    RC((uint8_t)(code << 4 | n));
    for (int i = n - 1; i >= 0; i--) RC((uint8_t)(handle >> (8 * i)));
  }
  void RD2(const double *p) { RD(p[0]), RD(p[1]); }
  void BD3(const double *p) { BD(p[0]), BD(p[1]), BD(p[2]); }
  // The bits of another string behind these.
  void Append(const DwgtBits &o) {
    for (uint64_t i = 0; i < o.bits; i++) Bit((o.bytes[i / 8] >> (7 - i % 8)) & 1);
  }
};

// An object: its size (one or two 16-bit units), its data, two check bytes.
// The check value of the published format: reflected CRC-16, polynomial
// 0x8005.
inline uint16_t DwgtCrc(uint16_t crc, const std::string &bytes) {
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; k++) crc = crc & 1 ? (uint16_t)((crc >> 1) ^ 0xA001) : (uint16_t)(crc >> 1);
  }
  return crc;
}

inline std::string DwgtObject(const std::string &data) {
  std::string out;
  size_t size = data.size();
  auto put16 = [&](uint32_t v) { out.push_back((char)(v & 255)), out.push_back((char)(v >> 8)); };
  if (size < 0x8000) {
    put16((uint32_t)size);
  } else {
    put16(0x8000 | (uint32_t)(size % 0x8000));
    put16((uint32_t)(size / 0x8000));
  }
  uint16_t crc = DwgtCrc(0xC0C1, out + data);
  return out + data + std::string{(char)crc, (char)(crc >> 8)};
}

inline void DwgtModular(std::string &out, uint64_t v) {
  while (v >= 0x80) out.push_back((char)((v & 0x7F) | 0x80)), v >>= 7;
  out.push_back((char)v);
}

inline void DwgtModularSigned(std::string &out, int64_t v) {
  uint64_t a = v < 0 ? (uint64_t)-v : (uint64_t)v;
  while (a >= 0x40) out.push_back((char)((a & 0x7F) | 0x80)), a >>= 7;
  out.push_back((char)(a | (v < 0 ? 0x40 : 0)));
}

// An object map of (handle, offset) pairs in the order given: sections
// closed once they hold 2032 bytes, deltas from 0 in each, then the empty
// closing section (unless closed is false).
inline std::string DwgtMap(const std::vector<std::pair<uint64_t, int32_t>> &entries, bool closed = true,
                           size_t section_limit = 2032) {
  std::string out, data;
  uint64_t last_h = 0;
  int64_t last_o = 0;
  auto flush = [&]() {
    size_t size = data.size() + 2;
    std::string section{(char)(size >> 8), (char)(size & 255)};
    section += data;
    uint16_t crc = DwgtCrc(0xC0C1, section);
    out += section + std::string{(char)(crc >> 8), (char)crc};  // high byte first
    data.clear();
    last_h = 0;
    last_o = 0;
  };
  for (auto &e : entries) {
    DwgtModular(data, e.first - last_h);
    DwgtModularSigned(data, (int64_t)e.second - last_o);
    last_h = e.first;
    last_o = e.second;
    if (data.size() + 2 >= section_limit) flush();
  }
  if (!data.empty()) flush();
  if (closed) out += std::string("\x00\x02\x01\xD0", 4);
  return out;
}

// A file of objects and their map in a bare slot: head bytes, the objects
// (handle, data) in order, the map.  handles[i] sits at offsets[i].
struct DwgtObjectFile {
  std::string bytes;
  std::vector<uint64_t> handles;
  std::vector<int32_t> offsets;
  int32_t map_offset = 0;

  void Build(const std::vector<std::pair<uint64_t, std::string>> &objects, bool closed = true) {
    bytes = std::string(16, 'h');
    std::vector<std::pair<uint64_t, int32_t>> entries;
    for (auto &o : objects) {
      handles.push_back(o.first);
      offsets.push_back((int32_t)bytes.size());
      entries.push_back({o.first, (int32_t)bytes.size()});
      bytes += DwgtObject(o.second);
    }
    map_offset = (int32_t)bytes.size();
    bytes += DwgtMap(entries, closed);
  }
  // Opens the bytes (or a changed copy) in slot s as its drawing's file,
  // its map at offset at, the file at the first object (offset 16).
  bool Open(const DwgtScratch &scratch, dwg_Slot s, const std::string &file, int32_t at) const {
    std::string path = scratch.Write("objects.dwg", file);
    dwg_DrawingContext *ctx = dwg_Context(s);
    if (ctx->file) dwg_FileClose(ctx->file);
    ctx->file = dwg_FileOpen(path.c_str(), "rb");
    ctx->map.map_offset = at;
    if (ctx->file) dwg_FileSeek(ctx->file, 16, 0);
    return ctx->file != nullptr;
  }
};

#endif
