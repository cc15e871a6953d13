// A seeded sweep of damaged DWG files of releases 9 to 12 through the
// load, each judged against its undamaged seed: the entity records the
// load hands over, as the drawing database saves them, must be those of
// the seed, or the load must fail, or it must say what it read short or
// doubtful with the file and the byte offset.  A load that fails names
// the file, the reason and the byte.
//
// Seeds: the project's own release-12 file of the sample store
// (fixtures/sample-dwg.dwg, which zvdwg writes from examples/sample-dwg.lst
// in examples/: zelvar/dxf/sample.dwg), the writer's own release-9, -10
// and -12 files, and the shared files of other programs.  Records of
// releases 9 and 10 carry no check value: a changed value inside one
// cannot be told from a true one, so such changes are loaded (nothing may
// crash or hang) but not judged; their lengths, end markers and the BLOCK
// table's offsets are.
#include <algorithm>
#include <cinttypes>
#include <random>

#include "drawingfile/read/tests/dwgt_judge.h"
#include "dwgx_sweep.h"

namespace {

// Where an older file's records lie: the records of its entity and block
// sections (their starts), its table records and its header variables.
struct OldFile {
  bool checked;                              // release 11/12: check values
  std::vector<uint32_t> entities, blocks;
  std::vector<std::pair<uint32_t, uint32_t>> tables;   // record start, size
  std::vector<uint32_t> block_table;         // the BLOCK table's records
  uint32_t address;                          // the data offset in one
  explicit OldFile(const std::string &b)
  {
    checked = b.compare(0, 6, "AC1009") == 0;
    entities = OldRecords(b, Le(b, 20, 4), Le(b, 24, 4));
    uint32_t bs = Le(b, 28, 4);
    blocks = OldRecords(b, bs, bs + (Le(b, 32, 4) & 0x3FFFFFFF));
    address = checked ? 35 : 33;
    // The descriptors of BLOCK, LAYER, STYLE, LTYPE at 0x2C..0x54.
    for (uint32_t d = 0x2C; d <= 0x4A; d += 10) {
      uint32_t size = Le(b, d, 2), count = Le(b, d + 2, 2), first = Le(b, d + 6, 4);
      for (uint32_t i = 0; i < count && size > 0 && first + (i + 1) * size <= b.size(); i++) {
        tables.push_back({first + i * size, size});
        if (d == 0x2C) block_table.push_back(first + i * size);
      }
    }
  }
};

// One damaged file: its bytes and whether a changed result must be told.
struct Mutation {
  std::string bytes;
  std::string what;
  bool judged;
};

// A seeded mutation of an older file: bytes set or flipped in records of
// the entity and block sections, type bytes, lengths, BLOCK table offsets
// (out of the section, or another record's), table records and header
// variables.
Mutation Mutate(const std::string &good, const OldFile &o, std::mt19937 &rng)
{
  Mutation m{good, "", true};
  auto pick = [&rng](const std::vector<uint32_t> &v) { return v[rng() % v.size()]; };
  std::vector<uint32_t> records = o.entities;
  records.insert(records.end(), o.blocks.begin(), o.blocks.end());
  static const uint8_t kTypes[] = {0xFF, 0, 1, 7, 12, 13, 14, 16, 17, 19, 20, 23, 0x81, 0x8D};
  static const uint16_t kLengths[] = {0, 7, 8, 9, 0xFFFF, 0x8000};
  char what[96];
  unsigned kind = rng() % 8;
  if (kind == 4 && o.block_table.empty()) kind = 0;
  switch (kind) {
  case 0:
  case 1: {                                    // inside a record
    const std::vector<uint32_t> &from = rng() % 2 && !o.blocks.empty() ? o.blocks : records;
    uint32_t r = pick(from), at = r + 4 + rng() % (Le(good, r + 2, 2) - 4);
    if (rng() % 2)
      m.bytes[at] = (char)rng();
    else
      m.bytes[at] = (char)(m.bytes[at] ^ (1 << (rng() % 8)));
    snprintf(what, sizeof what, "a byte of the record at %u changed at %u", r, at);
    m.judged = o.checked;
    break;
  }
  case 2: {                                    // a type byte
    uint32_t r = pick(records);
    uint8_t t = kTypes[rng() % sizeof kTypes];
    m.bytes[r] = (char)t;
    snprintf(what, sizeof what, "the type of the record at %u made %u", r, t);
    m.judged = o.checked || t == 0xFF;
    break;
  }
  case 3: {                                    // a length
    uint32_t r = pick(records);
    uint16_t n = kLengths[rng() % (sizeof kLengths / sizeof kLengths[0])];
    m.bytes[r + 2] = (char)n;
    m.bytes[r + 3] = (char)(n >> 8);
    snprintf(what, sizeof what, "the length of the record at %u made %u", r, n);
    break;
  }
  case 4: {                                    // a BLOCK table offset
    uint32_t r = pick(o.block_table) + o.address;
    if (rng() % 2) {
      m.bytes[r + 3] = (char)(0xFF - (rng() % 4));
      snprintf(what, sizeof what, "the block offset at %u past the section", r);
    } else {
      uint32_t other = pick(o.block_table) + o.address;
      m.bytes.replace(r, 4, good.substr(other, 4));
      snprintf(what, sizeof what, "the block offset at %u made that at %u", r, other);
    }
    break;
  }
  case 5:
  case 6: {                                    // a table record
    auto t = o.tables[rng() % o.tables.size()];
    uint32_t at = t.first + rng() % t.second;
    m.bytes[at] = (char)rng();
    snprintf(what, sizeof what, "a byte of the table record at %u changed at %u", t.first, at);
    m.judged = o.checked;
    break;
  }
  default: {                                   // a header variable
    uint32_t at = 0x5E + rng() % (std::min<uint32_t>(Le(good, 20, 4), 0x6A9) - 0x5E);
    m.bytes[at] = (char)(m.bytes[at] ^ (1 << (rng() % 8)));
    snprintf(what, sizeof what, "a header byte flipped at %u", at);
    m.judged = o.checked;
    break;
  }
  }
  m.what = what;
  return m;
}

TEST_F(DwgxSweep, NoDamagedFileOfReleases9To12IsReadShortInSilence)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  std::vector<std::string> seeds = {ZV_SOURCE_DIR "/dwg/tests/fixtures/sample-dwg.dwg"};
  for (const char *v : {"ac1004", "ac1006", "ac1009"})
    seeds.push_back(std::string(ZV_SOURCE_DIR "/drawingfile/dwg12/tests/fixtures/sample-") + v + ".dwg");
  for (const std::string &f : DwgtSampleFiles(dir)) {
    // The files of other programs that hold entities (the others are
    // headers and tables alone).
    std::string good = ReadBytes(f);
    if (good.size() > 0x30 && Le(good, 24, 4) > Le(good, 20, 4) + 8) seeds.push_back(f);
  }
  std::mt19937 rng(92);
  int runs = 0, judged = 0, fewer = 0, failed = 0, silent = 0;
  for (const std::string &path : seeds) {
    const std::string good = ReadBytes(path);
    ASSERT_GT(good.size(), 0x400u) << path;
    const OldFile o(good);
    ASSERT_FALSE(o.entities.empty()) << path;
    SweepLoad base = Load(good);
    ASSERT_EQ(base.status, 0) << path << "\n" << base.out;
    ASSERT_EQ(base.out.find("DWGR-"), std::string::npos) << path << ": the seed is read without a word\n" << base.out;
    // The project's sample store file is the largest and richest seed;
    // the writer's own files come next.
    const bool own = path.find("/fixtures/") != std::string::npos;
    const int per_file = path.find("sample-dwg") != std::string::npos ? 40 : own ? 8 : 6;
    for (int i = 0; i < per_file; i++) {
      Mutation m = Mutate(good, o, rng);
      if (m.bytes == good) continue;
      SweepLoad l = Load(m.bytes);
      runs++;
      std::string where = path.substr(path.rfind('/') + 1) + ": " + m.what;
      for (const char *fault : {"AddressSanitizer", "runtime error:"})
        ASSERT_EQ(l.out.find(fault), std::string::npos) << where << "\n" << l.out;
      if (l.status != 0) {
        failed++;
        // The file, the reason and the byte.
        EXPECT_NE(l.out.find("DWGR-READ_FAILED"), std::string::npos) << where << "\n" << l.out;
        EXPECT_NE(l.out.find("swept.dwg cannot be read: "), std::string::npos) << where << "\n" << l.out;
        EXPECT_NE(l.out.find("(at byte "), std::string::npos) << where << "\n" << l.out;
        continue;
      }
      if (!m.judged) continue;
      judged++;
      if (l.entities == base.entities) continue;
      if (l.entities.size() < base.entities.size()) fewer++;
      // A file read other than its seed says so: the file and the place;
      // one read short says what it left out.
      bool told = l.out.find("DWGR-") != std::string::npos && l.out.find("swept.dwg") != std::string::npos &&
                  l.out.find("at byte ") != std::string::npos &&
                  (l.entities.size() >= base.entities.size() || l.out.find("left out") != std::string::npos);
      if (!told) silent++;
      EXPECT_TRUE(told) << where << ": " << l.entities.size() << " of " << base.entities.size()
                        << " entity records, other or fewer, without a word\n" << l.out;
    }
  }
  printf("DWG releases 9-12 swept: %d runs (%d judged, %d failed with their place, %d read short with a word), "
         "%d silent partial reads\n",
         runs, judged, failed, fewer, silent);
  EXPECT_GT(runs, 180);
  EXPECT_GT(failed, 20) << "the sweep should meet damage that fails the file";
  EXPECT_GT(fewer, 5) << "the sweep should meet damage that is read short";
  EXPECT_EQ(silent, 0);
}

}  // namespace
