// Test support for the DXF reader: DXF bytes built by the test (ASCII
// text, binary groups with one- or two-byte codes), a started library with
// one bare drawing slot whose page-cached file holds those bytes, and the
// notices the reader gives.
#ifndef ZV_DRAWINGFILE_DXFIN_TESTS_DWGX_H
#define ZV_DRAWINGFILE_DXFIN_TESTS_DWGX_H

#include <cstring>
#include <string>
#include <vector>

#include "drawingfile/core/tests/dwgt.h"

// The sentinel that opens a binary DXF file.
inline const std::string kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

// Binary groups: codes of one byte (the 255 escape) below version code 5,
// of two bytes from 5 on; values little-endian.
struct DxfBin {
  int version;
  std::string b;
  std::vector<size_t> starts;       // where each group begins
  explicit DxfBin(int v = 4) : version(v) {}
  DxfBin &Code(int c) {
    starts.push_back(b.size());
    if (version < 5 && c < 255) {
      b += (char)c;
    } else {
      if (version < 5) b += '\xFF';
      b += (char)(c & 0xFF);
      b += (char)((c >> 8) & 0xFF);
    }
    return *this;
  }
  DxfBin &T(int c, const std::string &text) {
    Code(c);
    b += text;
    b += '\0';
    return *this;
  }
  DxfBin &R(int c, double v) {
    Code(c);
    char bytes[8];
    memcpy(bytes, &v, 8);
    b.append(bytes, 8);
    return *this;
  }
  DxfBin &S(int c, int v) {
    Code(c);
    b += (char)(v & 0xFF);
    b += (char)((v >> 8) & 0xFF);
    return *this;
  }
  DxfBin &L(int c, int32_t v) {
    Code(c);
    for (int i = 0; i < 4; i++) b += (char)((uint32_t)v >> (8 * i));
    return *this;
  }
  DxfBin &Chunk(int c, const std::string &bytes) {
    Code(c);
    b += (char)bytes.size();
    b += bytes;
    return *this;
  }
  DxfBin &P(int c, double x, double y, double z) { return R(c, x).R(c + 10, y).R(c + 20, z); }
};

// A started library with one slot whose file the test fills.
class DxfIn : public DwgtLib {
 protected:
  DwgtScratch scratch;
  dwg_Slot slot = 0;
  int files = 0;
  static std::vector<int16_t> &Notices() {
    static std::vector<int16_t> n;
    return n;
  }
  static void Hook(int16_t notice) { Notices().push_back(notice); }
  void SetUp() override {
    DwgtLib::SetUp();
    slot = DwgtOpenSlot();
    ASSERT_NE(slot, 0);
    dwg_SetNoticeHook(Hook);
    Notices().clear();
  }
  void TearDown() override {
    DwgtCloseSlot(slot);
    DwgtLib::TearDown();
  }
  dwg_DrawingContext *Ctx() { return dwg_Context(slot); }
  // The bytes as the slot's file: kind 1 ASCII, 2 binary; the file stands
  // at start, which is also the entity section's start; the section ends
  // at the end of the file.
  void Open(const std::string &bytes, int kind = 1, int version = 4, int32_t start = 0) {
    dwg_DrawingContext *ctx = Ctx();
    if (ctx->file) dwg_FileClose(ctx->file);
    std::string path = scratch.Write("f" + std::to_string(files++) + ".dxf", bytes);
    ctx->file = dwg_FileOpen(path.c_str(), "r");
    ASSERT_NE(ctx->file, nullptr);
    ctx->file_kind = (int8_t)kind;
    ctx->version = (dwg_VersionCode)version;
    ctx->entities_start = start;
    ctx->entities_end = (int32_t)bytes.size();
    ctx->entities_unbound = 0;
    dwg_FileSeek(ctx->file, start, 0);
  }
  void OpenBinary(const DxfBin &bin) { Open(kBinarySentinel + bin.b, 2, bin.version, 22); }
  const dwg_DxfGroup &Group() { return dwg_State->group; }
  std::string Text() { return dwg_DxfText(); }
  int32_t Tell() { return dwg_FileTell(Ctx()->file); }
  bool AtEnd() { return Ctx()->file->eof != 0; }
  bool Noticed(int16_t n) {
    for (int16_t x : Notices())
      if (x == n) return true;
    return false;
  }
  // The bytes of a stream data block.
  static std::string Bytes(dwg_StreamData *block) {
    std::string out;
    dwg_Stream *s = dwg_StreamOpenRead(block);
    if (!s) return out;
    uint8_t c;
    while (dwg_StreamGetByte(s, &c)) out += (char)c;
    dwg_StreamClose(s);
    return out;
  }
  // The bytes of work buffer 1 that the extended data fill.
  static std::string Xdata() { return std::string((const char *)dwg_State->work1, dwg_State->xdata_length); }
};

// Little-endian bytes of values, for expected streams.
inline std::string LeReal(double v) {
  char b[8];
  memcpy(b, &v, 8);
  return std::string(b, 8);
}
inline std::string LePoint(double x, double y, double z) { return LeReal(x) + LeReal(y) + LeReal(z); }

#endif
