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
#include <iterator>
#include <map>
#include <random>

#include "drawingfile/read/tests/dwgt_bits.h"
#include "drawingfile/read/tests/dwgt_judge.h"
#include "dwgx_sweep.h"

namespace {

// Where an older file's records lie: the records of its entity and block
// sections (their starts), its table records and its header variables.
struct OldFile {
  bool checked;                              // release 11/12: check values
  std::vector<uint32_t> entities, blocks;
  std::vector<std::pair<uint32_t, uint32_t>> tables;   // record start, size
  std::vector<uint32_t> table_head;          // the descriptor of each one's table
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
        table_head.push_back(d);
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

// The seeds: the project's own release-12 file of the sample store, the
// writer's own release-9, -10 and -12 files, and the files of other
// programs in dir that hold entities (the others are headers and tables
// alone).
std::vector<std::string> Seeds(const std::string &dir)
{
  std::vector<std::string> seeds = {ZV_SOURCE_DIR "/dwg/tests/fixtures/sample-dwg.dwg"};
  for (const char *v : {"ac1004", "ac1006", "ac1009"})
    seeds.push_back(std::string(ZV_SOURCE_DIR "/drawingfile/dwg12/tests/fixtures/sample-") + v + ".dwg");
  for (const std::string &f : DwgtSampleFiles(dir)) {
    std::string good = ReadBytes(f);
    if (good.size() > 0x30 && Le(good, 24, 4) > Le(good, 20, 4) + 8) seeds.push_back(f);
  }
  return seeds;
}

// A load checked: no sanitizer may have spoken, and a load that failed
// names the file, the reason and the byte.  Counted in *runs, and in
// *failed when it failed; true when it read the file.
bool ReadWhole(const SweepLoad &l, const std::string &where, int *runs, int *failed)
{
  (*runs)++;
  for (const char *fault : {"AddressSanitizer", "runtime error:"})
    EXPECT_EQ(l.out.find(fault), std::string::npos) << where << "\n" << l.out;
  if (l.status == 0) return true;
  (*failed)++;
  EXPECT_NE(l.out.find("DWGR-READ_FAILED"), std::string::npos) << where << "\n" << l.out;
  EXPECT_NE(l.out.find("swept.dwg cannot be read: "), std::string::npos) << where << "\n" << l.out;
  EXPECT_NE(l.out.find("(at byte "), std::string::npos) << where << "\n" << l.out;
  return false;
}

// Whether a load read other than its seed says so: the file and the
// place; one read short says what it left out.
bool Told(const SweepLoad &base, const SweepLoad &l)
{
  return l.out.find("DWGR-") != std::string::npos && l.out.find("swept.dwg") != std::string::npos &&
         l.out.find("at byte ") != std::string::npos &&
         (l.entities.size() >= base.entities.size() || l.out.find("left out") != std::string::npos);
}

TEST_F(DwgxSweep, NoDamagedFileOfReleases9To12IsReadShortInSilence)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  const std::vector<std::string> seeds = Seeds(dir);
  std::mt19937 rng(92);
  int runs = 0, judged = 0, fewer = 0, failed = 0, silent = 0;
  for (const std::string &path : seeds) {
    std::string good;
    SweepLoad base;
    ASSERT_TRUE(LoadSeed(path, &good, &base));
    const OldFile o(good);
    ASSERT_FALSE(o.entities.empty()) << path;
    // The project's sample store file is the largest and richest seed;
    // the writer's own files come next.
    const bool own = path.find("/fixtures/") != std::string::npos;
    const int per_file = path.find("sample-dwg") != std::string::npos ? 40 : own ? 8 : 6;
    for (int i = 0; i < per_file; i++) {
      Mutation m = Mutate(good, o, rng);
      if (m.bytes == good) continue;
      SweepLoad l = Load(m.bytes);
      std::string where = path.substr(path.rfind('/') + 1) + ": " + m.what;
      if (!ReadWhole(l, where, &runs, &failed) || !m.judged) continue;
      judged++;
      if (l.entities == base.entities && l.blocks == base.blocks) continue;
      if (l.entities.size() < base.entities.size()) fewer++;
      bool told = Told(base, l);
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

// The entity records and blocks of one load that the other lacks, a few
// of each.
std::string Difference(const SweepLoad &a, const SweepLoad &b)
{
  std::string out;
  for (auto part : {&SweepLoad::entities, &SweepLoad::blocks}) {
    const std::vector<std::string> &x = a.*part, &y = b.*part;
    std::vector<std::string> only_a, only_b;
    std::set_difference(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(only_a));
    std::set_difference(y.begin(), y.end(), x.begin(), x.end(), std::back_inserter(only_b));
    for (size_t i = 0; i < only_a.size() && i < 3; i++) out += "\n  seed only: " + only_a[i].substr(0, 300);
    for (size_t i = 0; i < only_b.size() && i < 3; i++) out += "\n  load only: " + only_b[i].substr(0, 300);
  }
  return out;
}

// The sweep of damage that moves or copies whole records and head
// fields, and of type bytes no release has: records swapped with the
// next and copied whole over it, table records copied over others of
// their table (and erased), BLOCK table data offsets copied and
// exchanged, head fields
// of the sections and tables moved by a few bytes and by a record's
// length, record lengths changed (a few bytes, doubled, over the record
// behind), type bytes of kinds no release has (erased or not), and the
// type bytes of 55 records set to 55 kinds no release has, each of which
// must be named.  Judged against the undamaged seed as above.
//
// Not judged (loaded only, nothing may crash or hang), since a sound file
// can hold the same: a swap of two records of one kind (two VIEWPORTs
// swapped trade the numbers their viewport-entity records give them by
// place); a STYLE record copied over another (files of other programs
// hold two STYLE records of one name); in releases 9 and 10 (no check
// values, no handles) a record copied over another, a length changed by
// other than the records behind it, a table record other than a BLOCK's
// copied over another, and the entities' start moved (the header block
// may hold bytes past its release's variables); in release 11/12 a record
// without a handle copied over another of its length (its check value
// agrees, and nothing else tells the copy).
struct Structural {
  Mutation m;
  std::vector<uint32_t> named;               // records each of which must be named
};

Structural MutateStructure(const std::string &good, const OldFile &o, std::mt19937 &rng)
{
  Structural st{{good, "", true}, {}};
  Mutation &m = st.m;
  auto pick = [&rng](const std::vector<uint32_t> &v) { return v[rng() % v.size()]; };
  auto length = [&good](uint32_t r) { return Le(good, r + 2, 2); };
  // A record with one behind it in its section.
  auto pair_of = [&](uint32_t *r, uint32_t *next) {
    const std::vector<uint32_t> &from = !o.blocks.empty() && (rng() % 3 == 0 || o.entities.size() < 2) ? o.blocks
                                                                                                       : o.entities;
    if (from.size() < 2) return false;
    size_t i = rng() % (from.size() - 1);
    *r = from[i];
    *next = from[i + 1];
    return *r + length(*r) == *next;
  };
  char what[160];
  uint32_t r = 0, next = 0;
  switch (rng() % 8) {
  case 0: {                                    // two records swapped
    if (!pair_of(&r, &next)) break;
    uint32_t a = length(r), b = length(next);
    m.bytes.replace(r, a + b, good.substr(next, b) + good.substr(r, a));
    snprintf(what, sizeof what, "the records at %u and %u swapped", r, next);
    m.judged = (good[r] & 0x7F) != (good[next] & 0x7F);
    break;
  }
  case 1: {                                    // a record copied over the next
    if (!pair_of(&r, &next)) break;
    m.bytes.replace(next, std::min<size_t>(length(r), good.size() - next), good.substr(r, length(r)));
    snprintf(what, sizeof what, "the record at %u copied over the one at %u", r, next);
    // A copy carries a check value that agrees: it is told by the handle
    // it shares with the record it copies, or by the bytes behind it.
    m.judged = o.checked && ((good[r + 1] & 32) || length(r) != length(next));
    break;
  }
  case 2: {                                    // a table record over another of its table
    if (o.tables.size() < 2) break;
    size_t i = rng() % o.tables.size(), k = rng() % o.tables.size();
    if (i == k || o.table_head[i] != o.table_head[k]) break;
    auto [to, size] = o.tables[i];
    m.bytes.replace(to, size, good.substr(o.tables[k].first, size));
    bool erased = rng() % 2;
    if (erased) m.bytes[to] = (char)(m.bytes[to] | 0x80);
    snprintf(what, sizeof what, "the table record at %u copied over the one at %u%s", o.tables[k].first, to,
             erased ? ", erased" : "");
    m.judged = (o.checked && (o.table_head[i] != 0x40 || erased)) || o.table_head[i] == 0x2C;
    break;
  }
  case 3: {                                    // BLOCK table data offsets exchanged, or one copied
    if (o.block_table.size() < 2) break;
    uint32_t to = pick(o.block_table), from = pick(o.block_table);
    if (to == from) break;
    if (rng() % 2) {
      // Each block then reads the other's entities, whole; in release
      // 11/12 the records' check values are made anew, as nothing else
      // tells the exchange there either.
      for (auto [a, b] : {std::pair{to, from}, std::pair{from, to}}) {
        m.bytes.replace(a + o.address, 4, good.substr(b + o.address, 4));
        if (o.checked) {
          uint32_t size = Le(good, 0x2C, 2);
          PutLe(m.bytes, a + size - 2, DwgtCrc(0, m.bytes.substr(a, size - 2)) ^ 0x91C0, 2);
        }
      }
      snprintf(what, sizeof what, "the block offsets of %u and %u exchanged%s", from, to,
               o.checked ? ", their check values made anew" : "");
      break;
    }
    m.bytes.replace(to + o.address, 4, good.substr(from + o.address, 4));
    bool erased = rng() % 2;
    if (erased) m.bytes[from] = (char)(m.bytes[from] | 0x80);
    snprintf(what, sizeof what, "the block offset of %u given to %u%s", from, to, erased ? ", that one erased" : "");
    break;
  }
  case 4: {                                    // a head field moved
    static const uint32_t kFields[] = {20, 24, 28, 32, 36, 40, 0x2C + 6, 0x36 + 6, 0x40 + 6, 0x4A + 6};
    uint32_t field = kFields[rng() % (sizeof kFields / sizeof kFields[0])];
    const std::vector<uint32_t> &near = field >= 28 && field < 36 && !o.blocks.empty() ? o.blocks : o.entities;
    int32_t by = rng() % 2 ? (int32_t)(1 + rng() % 8) : (int32_t)length(rng() % 2 ? near.front() : near.back());
    if (rng() % 2) by = -by;
    PutLe(m.bytes, field, Le(good, field, 4) + (uint32_t)by, 4);
    snprintf(what, sizeof what, "the head field at %u moved by %d", field, by);
    m.judged = o.checked || field != 20;
    break;
  }
  case 5: {                                    // a record's length changed
    if (!pair_of(&r, &next)) break;
    uint32_t n = length(r);
    switch (rng() % 4) {
    case 0: n += 1 + rng() % 8; break;
    case 1: n -= 1 + rng() % std::min<uint32_t>(n - 1, 8); break;
    case 2: n *= 2; break;
    default: n += length(next); break;
    }
    PutLe(m.bytes, r + 2, n, 2);
    snprintf(what, sizeof what, "the length of the record at %u made %u (was %u)", r, n, length(r));
    m.judged = o.checked || n == length(r) + length(next);
    break;
  }
  case 6: {                                    // a type no release has
    std::vector<uint32_t> records = o.entities;
    records.insert(records.end(), o.blocks.begin(), o.blocks.end());
    r = pick(records);
    uint8_t t = (uint8_t)(25 + rng() % 103);
    if (rng() % 2) t |= 0x80;
    if (rng() % 4 == 0) t = 0x80;
    m.bytes[r] = (char)t;
    snprintf(what, sizeof what, "the type of the record at %u made 0x%02X", r, t);
    st.named.push_back(r);
    break;
  }
  default: {                                   // 55 records of 55 kinds no release has
    if (o.entities.size() < 60) break;
    for (int i = 0; i < 55; i++) {
      m.bytes[o.entities[(size_t)i + 1]] = (char)(30 + i);
      st.named.push_back(o.entities[(size_t)i + 1]);
    }
    snprintf(what, sizeof what, "the types of the 55 records from %u made 30 to 84", o.entities[1]);
    break;
  }
  }
  m.what = m.bytes == good ? "" : what;
  return st;
}

TEST_F(DwgxSweep, NoRecordOrHeadFieldMovedOrCopiedIsReadInSilence)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  const std::vector<std::string> seeds = Seeds(dir);
  std::mt19937 rng(1912);
  int runs = 0, judged = 0, failed = 0, fewer = 0, same = 0, silent = 0;
  for (const std::string &path : seeds) {
    std::string good;
    SweepLoad base;
    ASSERT_TRUE(LoadSeed(path, &good, &base));
    const OldFile o(good);
    ASSERT_FALSE(o.entities.empty()) << path;
    const bool own = path.find("/fixtures/") != std::string::npos;
    const int per_file = path.find("sample-dwg") != std::string::npos ? 60 : own ? 20 : 8;
    for (int i = 0, tries = 0; i < per_file && tries < 4 * per_file; tries++) {
      Structural st = MutateStructure(good, o, rng);
      const Mutation &m = st.m;
      if (m.bytes == good) continue;
      i++;
      SweepLoad l = Load(m.bytes);
      std::string where = path.substr(path.rfind('/') + 1) + ": " + m.what;
      if (!ReadWhole(l, where, &runs, &failed)) continue;
      // Each record whose type no release has is named with its place.
      for (uint32_t at : st.named)
        EXPECT_NE(l.out.find("at byte " + std::to_string(at) + ")"), std::string::npos)
            << where << ": the record at " << at << " is not named\n" << l.out;
      if (!m.judged) continue;
      judged++;
      if (l.entities == base.entities && l.blocks == base.blocks) {
        same++;
        continue;
      }
      if (l.entities.size() < base.entities.size()) fewer++;
      bool told = Told(base, l);
      if (!told) silent++;
      EXPECT_TRUE(told) << where << ": " << l.entities.size() << " of " << base.entities.size()
                        << " entity records, other or fewer or in other blocks, without a word\n"
                        << l.out << Difference(base, l);
    }
  }
  printf("DWG releases 9-12, records and head fields moved or copied: %d runs (%d judged: %d read as their seeds, "
         "%d read otherwise with a word, %d of them short; %d failed with their place), %d silent\n",
         runs, judged, same, judged - same - silent, fewer, failed, silent);
  EXPECT_GT(runs, 300);
  EXPECT_GT(failed, 50);
  EXPECT_EQ(silent, 0);
}

// The sweep of release-11/12 records whose type byte is made another kind
// or whose flags byte has a bit flipped, each with its check value made
// anew: the check value cannot tell them, but the fields no longer end
// where it begins.  Judged against the undamaged seed as above (a record
// of a kind the library does not read is told as passed over), but for a
// type made one whose fields can be laid out alike: the record is then a
// sound one of the new kind, which nothing in the file tells from the
// old -- LINE and 3DLINE, TRACE and SOLID, a CIRCLE (three doubles) and a
// POINT with its z, a CIRCLE with its elevation and a LINE or 3DLINE
// without z values.  The saved records are compared without their
// spaces, which the saved text's line breaks move.
TEST_F(DwgxSweep, NoReleaseTwelveRecordRetypedUnderAValidCheckValueIsReadInSilence)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  std::mt19937 rng(1112);
  int runs = 0, judged = 0, failed = 0, fewer = 0, same = 0, silent = 0, types = 0, flags = 0;
  auto alike = [](uint8_t a, uint8_t b) {
    auto group = [](uint8_t t) { return t == 21 ? 1 : t == 11 ? 9 : t; };
    uint8_t x = std::min(group(a), group(b)), y = std::max(group(a), group(b));
    return x == y || (x == 2 && y == 3) || (x == 1 && y == 3);
  };
  auto unspaced = [](SweepLoad l) {
    for (std::string &e : l.entities) e.erase(std::remove(e.begin(), e.end(), ' '), e.end());
    std::sort(l.entities.begin(), l.entities.end());
    return l;
  };
  for (const std::string &path : Seeds(dir)) {
    std::string good;
    SweepLoad base;
    ASSERT_TRUE(LoadSeed(path, &good, &base));
    const OldFile o(good);
    if (!o.checked) continue;
    base = unspaced(base);
    std::vector<uint32_t> records = o.entities;
    records.insert(records.end(), o.blocks.begin(), o.blocks.end());
    const int per_file = path.find("sample-dwg") != std::string::npos ? 60 : 24;
    for (int i = 0; i < per_file; i++) {
      uint32_t r = records[rng() % records.size()], length = Le(good, r + 2, 2);
      uint8_t was = (uint8_t)good[r] & 0x7F;
      std::string b = good;
      char what[96];
      bool type = rng() % 2;
      bool is_judged = true;
      if (type) {
        uint8_t t = (uint8_t)(1 + rng() % 24);
        if (t == 18 || t == was) continue;   // no jump, another kind
        b[r] = (char)(((uint8_t)good[r] & 0x80) | t);
        is_judged = !alike(t, was);
        snprintf(what, sizeof what, "the type of the record at %u made %u (was %u)", r, t, was);
      } else {
        int bit = (int)(rng() % 8);
        b[r + 1] = (char)((uint8_t)good[r + 1] ^ (1 << bit));
        snprintf(what, sizeof what, "bit %d of the flags of the record at %u flipped", bit, r);
      }
      uint16_t crc = DwgtCrc(0xC0C1, b.substr(r, length - 2));
      b[r + length - 2] = (char)(crc & 255);
      b[r + length - 1] = (char)(crc >> 8);
      (type ? types : flags)++;
      SweepLoad l = unspaced(Load(b));
      std::string where = path.substr(path.rfind('/') + 1) + ": " + what;
      if (!ReadWhole(l, where, &runs, &failed) || !is_judged) continue;
      judged++;
      if (l.entities == base.entities) {
        same++;
        continue;
      }
      if (l.entities.size() < base.entities.size()) fewer++;
      bool told = Told(base, l) || (l.out.find("swept.dwg") != std::string::npos &&
                                    l.out.find("does not read is passed over (at byte ") != std::string::npos);
      if (!told) silent++;
      EXPECT_TRUE(told) << where << ": " << l.entities.size() << " of " << base.entities.size()
                        << " entity records, other or fewer, without a word\n" << l.out << Difference(base, l);
    }
  }
  printf("DWG release 11/12, type and flags bytes changed under a valid check value: %d runs (%d types, %d flags; "
         "%d judged: %d read as their seeds, %d read short with a word; %d failed with their place), %d silent\n",
         runs, types, flags, judged, same, fewer, failed, silent);
  EXPECT_GT(runs, 100);
  EXPECT_EQ(silent, 0);
}

}  // namespace
