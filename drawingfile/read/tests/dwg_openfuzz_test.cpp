// Mutations of a file of the library's own pre-R13 writer: cuts at every
// section and every entity record, the head's length, count and offset
// fields set to 0, -1 and maxima, flipped and overwritten bytes.  Every
// open gives a slot or 0 with a code, never a crash or a hang, and a
// failed one frees everything.
#include <random>

#include "drawingfile/dwg12/tests/dwgo.h"
#include "dwgt_open.h"

namespace {

class DwgOpenFuzz : public DwgtOpenLib {};

TEST_F(DwgOpenFuzz, MutatedFilesOfTheOlderWriterOpenOrFailCleanly) {
  dwg_Slot saved = DwgoSampleDrawing();
  ASSERT_NE(saved, 0);
  std::string path = scratch.Path("sample.dwg");
  ASSERT_EQ(dwg_SaveDrawing(saved, path.c_str(), 0, 4, 0, 6, 1, 1), 1) << dwg_ErrorCode;
  dwg_CloseDrawing(saved);
  const std::string good = DwgoRead(path);
  DwgoLayout l = DwgoLayoutOf(good);
  std::vector<std::string> files;
  // Cuts at the sections and at every entity record (and 3 bytes in).
  std::vector<size_t> cuts = {0x14, 0x2C, 0x60, l.entities_start, l.entities_end, l.blocks_start,
                              l.blocks_start + l.blocks_size, l.closing, good.size() - 1};
  for (const DwgoRecord &r : DwgoRecords(good, l.entities_start, l.entities_end)) cuts.push_back(r.at), cuts.push_back(r.at + 3);
  for (size_t c : cuts)
    if (c < good.size()) files.push_back(good.substr(0, c));
  // Every 16- and 32-bit place of the head's section offsets and table
  // entries (and of the later tables' entries) set to 0, -1 and maxima.
  std::vector<size_t> fields;
  for (size_t at = 0x14; at < 0x60; at += 2) fields.push_back(at);
  for (size_t entry : {0x500, 0x512, 0x69F})
    for (size_t k : {0, 2, 6}) fields.push_back(entry + k);
  static const uint32_t values[] = {0, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFF, 0x40000000};
  for (size_t at : fields)
    for (uint32_t v : values) {
      std::string m = good;
      for (int k = 0; k < 4 && at + k < m.size(); k++) m[at + k] = (char)(v >> (8 * k));
      files.push_back(m);
    }
  // Bytes flipped or overwritten anywhere, by a fixed seed.
  std::mt19937 rng(6712);
  for (int i = 0; i < 600; i++) {
    std::string m = good;
    size_t at = rng() % m.size();
    if (i % 3 == 0) {
      m[at] = (char)(m[at] ^ (1 << (rng() % 8)));
    } else if (i % 3 == 1) {
      uint32_t v = values[rng() % 5];
      for (int k = 0; k < 4 && at + k < m.size(); k++) m[at + k] = (char)(v >> (8 * k));
    } else {
      for (int k = 0; k < 3 && at + k < m.size(); k++) m[at + k] = (char)rng();
    }
    files.push_back(m);
  }
  int opened = OpenEach(files);
  EXPECT_GT(opened, 0);
  EXPECT_LT(opened, (int)files.size());
}

}  // namespace
