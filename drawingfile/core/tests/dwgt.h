// Test support for the drawing-file library, shared by the tests of its
// modules: a scratch folder, files written into it, a started library
// whose blocks are counted, and a bare drawing slot for the parts that
// work on a drawing before drawings can be made.
#ifndef ZV_DRAWINGFILE_CORE_TESTS_DWGT_H
#define ZV_DRAWINGFILE_CORE_TESTS_DWGT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "drawingfile/core/dwg_int.h"

// Little-endian values of a file's bytes.
inline uint16_t DwgtGet2(const std::string &s, size_t at) {
  return (uint16_t)((uint8_t)s[at] | (uint8_t)s[at + 1] << 8);
}
inline uint32_t DwgtGet4(const std::string &s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = v << 8 | (uint8_t)s[at + i];
  return v;
}
// And written: the n low bytes of v.
inline void DwgtPut(std::string &s, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; i++) s[at + i] = (char)(v >> (8 * i));
}

// What a shell command prints and its exit status (-1 when it could not
// be run).
inline std::string DwgtRun(const std::string &cmd, int *status) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

// A folder of its own under TMPDIR (or /tmp), removed with the object.
struct DwgtScratch {
  std::string dir;
  DwgtScratch() {
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/dwgt_XXXXXX";
    if (mkdtemp(tmpl.data())) dir = tmpl;
  }
  ~DwgtScratch() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string Path(const std::string &name) const { return dir + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Write(const std::string &name, const std::string &bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    return Path(name);
  }
};

// The library started with the exchange's arguments (16 pages of 4096
// bytes, no code pages) and shut down after the test; every block the
// test took from the library must be back by then.
class DwgtLib : public ::testing::Test {
 protected:
  int64_t live_at_start = 0;
  struct dwg_SideRecord **side = nullptr;
  void SetUp() override {
    live_at_start = dwg__LiveBlocks();
    ASSERT_EQ(dwg_Init(16, 4096, 4096, 1024, 4096, &side, nullptr, 0), 1);
  }
  void TearDown() override {
    dwg__FailAllocation(0);
    dwg_Term();
    EXPECT_EQ(dwg__LiveBlocks(), live_at_start) << "blocks not given back";
  }
};

// A drawing slot holding a bare context: what the slot operations will
// build, reduced to the fields the spine uses.  The library must be
// started.  DwgtCloseSlot gives the context back.
inline dwg_Slot DwgtOpenSlot() {
  for (dwg_Slot s = 1; s < DWG_SLOTS; s++) {
    if (dwg_Slots[s]) continue;
    auto *ctx = (dwg_DrawingContext *)dwg_Alloc(sizeof(dwg_DrawingContext));
    if (!ctx) return 0;
    ctx->version = -1;
    dwg_Slots[s] = ctx;
    return s;
  }
  return 0;
}

inline void DwgtCloseSlot(dwg_Slot s) {
  dwg_DrawingContext *ctx = dwg_Context(s);
  if (!ctx) return;
  if (ctx->file) dwg_FileClose(ctx->file);
  dwg_Free(ctx);
  dwg_Slots[s] = nullptr;
}

#endif
