// A mutation fuzz of the readers of file heads, tables, blocks, classes
// and objects: a hand-built release-13 drawing and a release-11/12 file
// with bytes flipped, 16- and 32-bit values set to edge values and the
// file cut short, each read through the phases of the open.  Every read
// ends with its records or with an error code and an offset inside the
// file; nothing crashes, hangs, reads past a buffer or leaks (ASan and
// UBSan judge, the library counts its blocks).  Fixed seed, bounded cases.
#include <random>

#include "dwgt_old.h"
#include "dwgt_r13drawing.h"
#include "dwgt_read.h"

namespace {

class DwgHeadFuzz : public DwgtLib {
 protected:
  DwgtScratch scratch;
};

std::string OldFile() {
  using D = DwgtOldFile;
  D f(4, 205);
  f.tables[DWG_OT_LAYER].size = 41;
  f.Add(DWG_OT_LAYER, f.Head(0, "0") + D::LE(7, 2) + D::LE(0, 2));
  f.Add(DWG_OT_LAYER, f.Head(1, "WALLS") + D::LE(3, 2) + D::LE(0, 2));
  f.tables[DWG_OT_STYLE].size = 198;
  f.Add(DWG_OT_STYLE, f.Head(0, "STANDARD") + D::D(0) + D::D(1) + D::D(0) + std::string(1, 0) + D::D(0.2) +
                          D::Text("txt", 64));
  f.tables[DWG_OT_LTYPE].size = 191;
  f.Add(DWG_OT_LTYPE, f.Head(0, "DASHED") + D::Text("__", 48) + "A" + std::string(1, 2) + D::D(0.75) +
                          D::D(0.5) + D::D(-0.25));
  f.tables[DWG_OT_DIMSTYLE].size = 324;
  f.Add(DWG_OT_DIMSTYLE, f.Head(0, "STANDARD"));
  f.tables[DWG_OT_BLOCK].size = 45;
  f.Add(DWG_OT_BLOCK, f.Head(0, "B1") + D::LE(0x40000000, 4));
  f.tables[DWG_OT_VX].size = 43;
  f.Add(DWG_OT_VX, f.Head(1, "") + D::LE(0, 4) + D::LE(1, 2));
  f.Add(DWG_OT_VX, f.Head(1, "") + D::LE(0, 4) + D::LE(0, 2));
  return f.Build();
}

std::string Mutate(std::string b, std::mt19937 &rng) {
  std::uniform_int_distribution<size_t> at(0, b.size() - 1);
  switch (rng() % 4) {
  case 0:
    for (int k = 1 + (int)(rng() % 6); k > 0; k--) b[at(rng)] ^= (char)(1 << (rng() % 8));
    break;
  case 1: {
    static const uint32_t edges[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000,
                                     0xFFFFFFFF};
    size_t p = at(rng);
    uint32_t v = edges[rng() % (sizeof edges / sizeof edges[0])];
    for (int i = 0; i < (rng() % 2 ? 2 : 4) && p + i < b.size(); i++) b[p + i] = (char)(v >> (8 * i));
    break;
  }
  case 2: b.resize(at(rng)); break;
  default:
    for (int k = 0; k < 32; k++) b[at(rng)] = (char)rng();
  }
  return b.empty() ? std::string("A") : b;
}

TEST_F(DwgHeadFuzz, MutatedFilesEndCleanly) {
  DwgtR13Drawing d;
  d.extra_blocks = 10;
  const std::string bases[] = {d.Build(), OldFile()};
  std::mt19937 rng(63);
  int failed = 0, read = 0;
  for (const std::string &base : bases) {
    for (int i = 0; i < 400; i++) {
      std::string bytes = Mutate(base, rng);
      DwgtFileSlot f(scratch.Write("fuzz.dwg", bytes));
      if (!f.ctx()->file) continue;
      DwgtRead r = DwgtReadPhases(f.slot, 2000);
      if (r.failed.empty()) {
        read++;
        continue;
      }
      failed++;
      EXPECT_TRUE(r.code == DWG_ERR_DAMAGED || r.code == DWG_ERR_VERSION || r.code == DWG_ERR_TOO_LARGE ||
                  r.code == DWG_ERR_ENTITY_STORE || r.code == DWG_ERR_MARK_LAYOUT || r.code == DWG_ERR_HEAD_AREAS ||
                  r.code == DWG_ERR_MISPLACED)
          << i << " " << r.failed << ": code " << r.code;
      EXPECT_GE(r.offset, -1) << i;
      EXPECT_LE(r.offset, (int64_t)bytes.size()) << i << " " << r.failed;
    }
  }
  EXPECT_GT(failed, 100);
  EXPECT_GT(read, 50);
}

}  // namespace
