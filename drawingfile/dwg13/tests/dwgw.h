// Test support for the release-13 writers: an output slot whose file is a
// scratch file (which can be made to fail past a size, through the
// process's file-size limit), opened again in a reading slot, so that what
// the writers wrote is read back by the library's own reader.
#ifndef ZV_DRAWINGFILE_DWG13_TESTS_DWGW_H
#define ZV_DRAWINGFILE_DWG13_TESTS_DWGW_H

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "drawingfile/read/tests/dwgt_bits.h"

// A started library with an output slot (its save state taken, its file
// a scratch file, unbuffered so that a failed write shows at its call) and
// a reading slot for what was written.
class DwgwOut : public DwgtLib {
 protected:
  DwgtScratch scratch;
  dwg_Slot out = 0, in = 0;
  rlimit saved_limit = {};
  void SetUp() override {
    DwgtLib::SetUp();
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    out = DwgtOpenSlot();
    in = DwgtOpenSlot();
    ASSERT_NE(out, 0);
    ASSERT_NE(in, 0);
    ASSERT_FALSE(scratch.dir.empty());
    Ctx(out)->output = fopen(scratch.Path("out.dwg").c_str(), "w+b");
    ASSERT_NE(Ctx(out)->output, nullptr);
    setvbuf(Ctx(out)->output, nullptr, _IONBF, 0);
    ASSERT_EQ(dwg_R13Start(out), 1);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    dwg_R13End(out);
    if (Ctx(out)->output) fclose(Ctx(out)->output);
    Ctx(out)->output = nullptr;
    dwg_ObjectMapFree(in);
    dwg_State->bits = nullptr;
    DwgtCloseSlot(in);
    DwgtCloseSlot(out);
    DwgtLib::TearDown();
  }
  static dwg_DrawingContext *Ctx(dwg_Slot s) { return dwg_Context(s); }
  dwg_R13Save *Save() { return Ctx(out)->r13; }
  long Tell() { return ftell(Ctx(out)->output); }
  // Writes past size bytes of the file fail from now on.
  void Budget(long size) {
    rlimit r = saved_limit;
    r.rlim_cur = (rlim_t)size;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  void NoBudget() { setrlimit(RLIMIT_FSIZE, &saved_limit); }
  // Empties the output file.
  void Truncate() {
    NoBudget();
    fflush(Ctx(out)->output);
    ASSERT_EQ(ftruncate(fileno(Ctx(out)->output), 0), 0);
    rewind(Ctx(out)->output);
  }
  // The bytes written so far.
  std::string Bytes() {
    fflush(Ctx(out)->output);
    std::ifstream f(scratch.Path("out.dwg"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // What was written, opened in the reading slot (the object map taken to
  // start at map_offset; by default the end of the file); its bytes in
  // written.
  std::string written;
  void Reopen(int32_t map_offset = -1) {
    written = Bytes();
    std::string path = scratch.Write("written.dwg", written);
    dwg_DrawingContext *ctx = Ctx(in);
    if (ctx->file) dwg_FileClose(ctx->file);
    ctx->file = dwg_FileOpen(path.c_str(), "rb");
    ASSERT_NE(ctx->file, nullptr);
    ctx->map.map_offset = map_offset >= 0 ? map_offset : (int32_t)written.size();
  }
  // Reads the frame of the object at offset as a non-entity: its type.
  int32_t ReadFrame(int32_t offset, dwg_Handle *handle, uint8_t *has_xdata = nullptr) {
    uint8_t x = 0;
    dwg_FileSeek(Ctx(in)->file, offset, 0);
    int32_t t = dwg_ReadObjectHeader(in, handle, &x, 0, nullptr);
    if (has_xdata) *has_xdata = x;
    return t;
  }
  // The reader's position in the object, in bits.
  uint64_t ReaderBits() {
    const dwg_BitState &b = Ctx(in)->bits;
    uint64_t start = b.chunk_index == 0 ? 0 : b.first_chunk + 32768ull * (uint32_t)(b.chunk_index - 1);
    return start * 8 + b.bit;
  }
};

inline uint32_t DwgwGet4(const std::string &s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = v << 8 | (uint8_t)s[at + i];
  return v;
}

inline uint16_t DwgwGet2(const std::string &s, size_t at) {
  return (uint16_t)((uint8_t)s[at] | (uint8_t)s[at + 1] << 8);
}

#endif
