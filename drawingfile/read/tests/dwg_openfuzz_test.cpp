// Mutations of files of the library's own writers (release 11/12 and
// release 13): cuts at every section and entity record (release 13: at its
// sections and every 97 bytes), the head's length, count and offset fields
// set to 0, -1 and maxima, flipped and overwritten bytes.  Every open gives
// a slot or 0 with a code, never a crash or a hang, and a failed one frees
// everything.
#include <random>

#include "drawingfile/dwg13/tests/dwgw_sample.h"
#include "dwgt_open.h"

namespace {

class DwgOpenFuzz : public DwgtOpenLib {
 protected:
  // The sample drawing saved at a version code: the file's bytes.
  std::string Saved(dwg_Slot (*make)(), int16_t version) {
    dwg_Slot saved = make();
    EXPECT_NE(saved, 0);
    std::string path = scratch.Path("sample" + std::to_string(version) + ".dwg");
    EXPECT_EQ(dwg_SaveDrawing(saved, path.c_str(), 0, version, 0, 6, 1, 1), 1) << dwg_ErrorCode;
    dwg_CloseDrawing(saved);
    return DwgoRead(path);
  }
};

// The file cut at each place, each field place (4 bytes) set to each of
// 0, -1 and maxima, and 600 flips and overwrites by a fixed seed.
std::vector<std::string> Mutations(const std::string &good, const std::vector<size_t> &cuts,
                                   const std::vector<size_t> &fields, uint32_t seed) {
  static const uint32_t values[] = {0, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFF, 0x40000000};
  auto put = [](std::string &m, size_t at, uint32_t v) {
    for (int k = 0; k < 4 && at + k < m.size(); k++) m[at + k] = (char)(v >> (8 * k));
  };
  std::vector<std::string> files;
  for (size_t c : cuts)
    if (c < good.size()) files.push_back(good.substr(0, c));
  for (size_t at : fields)
    for (uint32_t v : values) {
      files.push_back(good);
      put(files.back(), at, v);
    }
  std::mt19937 rng(seed);
  for (int i = 0; i < 600; i++) {
    std::string m = good;
    size_t at = rng() % m.size();
    if (i % 3 == 0) {
      m[at] = (char)(m[at] ^ (1 << (rng() % 8)));
    } else if (i % 3 == 1) {
      put(m, at, values[rng() % 5]);
    } else {
      for (int k = 0; k < 3 && at + k < m.size(); k++) m[at + k] = (char)rng();
    }
    files.push_back(m);
  }
  return files;
}

TEST_F(DwgOpenFuzz, MutatedFilesOfTheOlderWriterOpenOrFailCleanly) {
  const std::string good = Saved(DwgoSampleDrawing, 4);
  DwgoLayout l = DwgoLayoutOf(good);
  // Cuts at the sections and at every entity record (and 3 bytes in).
  std::vector<size_t> cuts = {0x14, 0x2C, 0x60, l.entities_start, l.entities_end, l.blocks_start,
                              l.blocks_start + l.blocks_size, l.closing, good.size() - 1};
  for (const DwgoRecord &r : DwgoRecords(good, l.entities_start, l.entities_end)) cuts.push_back(r.at), cuts.push_back(r.at + 3);
  // Every 16-bit place of the head's section offsets and table entries,
  // and the later tables' entries.
  std::vector<size_t> fields;
  for (size_t at = 0x14; at < 0x60; at += 2) fields.push_back(at);
  for (size_t entry : {0x500, 0x512, 0x69F})
    for (size_t k : {0, 2, 6}) fields.push_back(entry + k);
  std::vector<std::string> files = Mutations(good, cuts, fields, 6712);
  int opened = OpenEach(files);
  EXPECT_GT(opened, 0);
  EXPECT_LT(opened, (int)files.size());
}

TEST_F(DwgOpenFuzz, MutatedFilesOfTheReleaseThirteenWriterOpenOrFailCleanly) {
  const std::string good = Saved(DwgR13Sample, 5);
  ASSERT_GT(good.size(), 0x19u + 9 * 3);
  // The locator records behind the head: their count, and each record's
  // number, seeker and size.
  uint32_t count = DwgtGet4(good, 0x15);
  ASSERT_GE(count, 3u);
  ASSERT_LE(count, 6u);
  std::vector<size_t> cuts = {6, 0x15, 0x19, good.size() - 1}, fields = {0x15};
  for (uint32_t i = 0; i < count; i++) {
    size_t at = 0x19 + 9 * i;
    uint32_t seeker = DwgtGet4(good, at + 1), size = DwgtGet4(good, at + 5);
    cuts.push_back(seeker), cuts.push_back(seeker + size / 2), cuts.push_back(seeker + size);
    fields.push_back(at), fields.push_back(at + 1), fields.push_back(at + 5);
  }
  for (size_t at = 97; at < good.size(); at += 97) cuts.push_back(at);
  std::vector<std::string> files = Mutations(good, cuts, fields, 6713);
  int opened = OpenEach(files);
  EXPECT_GT(opened, 0);
  EXPECT_LT(opened, (int)files.size());
}

}  // namespace
