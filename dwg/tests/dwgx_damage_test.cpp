// Damaged DWG files through the whole load (dwgx_ReadFile): copies of the
// DWG files of other programs (the readers' fixtures) and of the
// project's own with bytes changed.  Each damage is either refused with
// the file, the reason and the byte offset, or read with a warning that
// names what was lost or doubtful (its count, handle and offset); a
// seeded sweep of mutations shows no load that yields fewer entities than
// the undamaged file without a message saying so.
#include <functional>
#include <random>

#include "drawingfile/read/tests/dwgt_bits.h"
#include "drawingfile/read/tests/dwgt_judge.h"
#include "drawingfile/read/tests/dwgt_objects.h"
#include "drawingfile/read/tests/dwgt_refs.h"
#include "dwgx_fixture.h"

namespace {

int g_entities = 0;

// Counts the entities a load hands over: the families of the drawing's
// entities, ATTDEF and VIEWPORT (not the ATTRIBs and VERTEXes an owner
// holds, nor tables, blocks, objects or classes).
MSG_ID CountEntities(MDA_PTR ptr, void *record)
{
  (void)record;
  int family = 0, member = 0;
  if (mda_GetPtrType(ptr, &family, &member) == 0 &&
      ((family >= TXL_FAM_LINE && family <= TXL_FAM_ATTDEF) || family == TXL_FAM_VIEWPORT))
    g_entities++;
  return 0;
}

std::string Hex(uint64_t v)
{
  char t[24];
  snprintf(t, sizeof t, "%llX", (unsigned long long)v);
  return t;
}

const std::string kR12 = ZV_SOURCE_DIR "/drawingfile/dwg12/tests/fixtures/sample-ac1009.dwg";
const std::string kR13 = ZV_SOURCE_DIR "/drawingfile/dwg13/tests/fixtures/sample-ac1012.dwg";

struct DwgxDamage : DwgxDb {
  struct Loaded {
    MSG_ID status = 0;
    int entities = 0;
    int said = 0;          // warnings, errors and fatal messages
    std::string out;       // what was printed
  };
  // The file at path loaded into a fresh model, which is then deleted.
  Loaded Load(const std::string &path)
  {
    Loaded l;
    txl_DrawingHeaderBlock block = {};
    int id = 0;
    MakeModel(&block, 13, TXL_FORMAT_DWG, &id);
    g_entities = 0;
    msg_ResetCounts();
    testing::internal::CaptureStderr();
    l.status = dwgx_ReadFile(0, path.c_str(), nullptr, CountEntities);
    l.out = testing::internal::GetCapturedStderr();
    l.entities = g_entities;
    l.said = msg_LevelCount(MSG_WARNING) + msg_LevelCount(MSG_ERROR) + msg_LevelCount(MSG_FATAL);
    mda_DeleteModel(0, id);
    return l;
  }
  Loaded LoadBytes(const std::string &bytes, const char *name = "damaged.dwg")
  {
    std::string path = Path(name);
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
    }
    return Load(path);
  }
};

struct Crafted {
  const char *what;
  const std::string *source;                // the undamaged file
  std::function<void(std::string &)> damage;
  bool read;                                // the load succeeds
  int lost;                                 // entities fewer than the undamaged file's
  std::vector<std::string> says;            // in what the load printed
  std::vector<std::string> never = {};      // not in it
};

void Check(DwgxDamage *t, const Crafted &c, const DwgxDamage::Loaded &base)
{
  SCOPED_TRACE(c.what);
  std::string bytes = *c.source;
  c.damage(bytes);
  DwgxDamage::Loaded l = t->LoadBytes(bytes);
  std::string out = DwgtFlat(l.out);
  EXPECT_EQ(l.status == 0, c.read) << out;
  if (c.read) {
    EXPECT_EQ(l.entities, base.entities - c.lost) << out;
  }
  for (const std::string &s : c.says) EXPECT_NE(out.find(s), std::string::npos) << "no '" << s << "' in:\n" << out;
  for (const std::string &s : c.never) EXPECT_EQ(out.find(s), std::string::npos) << "'" << s << "' in:\n" << out;
  EXPECT_GT(l.said, base.said) << out;
}

// An older file's block section and BLOCK table: the records of the
// section, and where each table record and its data offset stand.
struct OldBlocks {
  uint32_t start, end;
  std::vector<uint32_t> records;
  std::vector<uint32_t> table;              // each BLOCK table record
  uint32_t address;                         // the data offset within a record
  explicit OldBlocks(const std::string &b)
  {
    start = Le(b, 28, 4);
    end = start + (Le(b, 32, 4) & 0x3FFFFFFF);
    records = OldRecords(b, start, end);
    bool v4 = b.compare(0, 6, "AC1009") == 0;
    address = v4 ? 35 : 33;
    uint32_t size = Le(b, 44, 2), first = Le(b, 50, 4);
    for (uint32_t i = 0; i < Le(b, 46, 2); i++) table.push_back(first + i * size);
  }
};

std::string At(uint32_t offset) { return "(at byte " + std::to_string(offset) + ")"; }

// The release-10 file of another program: its TRACE record at 0x5D8 (type
// byte, then its length at 0x5DA), its first record at 0x512.
TEST_F(DwgxDamage, ARecordOfTheOlderFormsIsPassedOverWithItsPlaceOrRefusesTheFile)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  const std::string r10 = ReadBytes(dir + "/r10__entities.dwg");
  ASSERT_GT(r10.size(), 0x600u);
  ASSERT_EQ(r10[0x5D8], 9) << "a TRACE";
  Loaded base = LoadBytes(r10, "r10.dwg");
  ASSERT_EQ(base.status, 0) << base.out;
  ASSERT_GT(base.entities, 10);
  const std::string passed = "an entity of a type the drawing-file library does not read is passed over (at byte 1496)";
  auto no_kind = [](int type) {
    return "a record of type " + std::to_string(type) +
           ", which no release has (a damaged type byte), is left out (at byte 1496)";
  };
  const std::string ended =
      "cannot be read: reading the entity section failed: the file's data are damaged or inconsistent (at byte ";
  const Crafted cases[] = {
      {"type 5", &r10, [](std::string &b) { b[0x5D8] = 5; }, true, 1, {"damaged.dwg", passed}},
      // No release has a record type 0 or one past 24: the byte is damaged,
      // whatever its erased mark says.
      {"type 0", &r10, [](std::string &b) { b[0x5D8] = 0; }, true, 1, {no_kind(0)}},
      {"type 30", &r10, [](std::string &b) { b[0x5D8] = 30; }, true, 1, {no_kind(30)}},
      {"type 0x57 marked erased", &r10, [](std::string &b) { b[0x5D8] = (char)0xD7; }, true, 1, {no_kind(0x57)}},
      {"type 0 marked erased", &r10, [](std::string &b) { b[0x5D8] = (char)0x80; }, true, 1, {no_kind(0)}},
      // 24 (VIEWPORT) is the last type a release has: 25 is none, plain or
      // erased, at the TRACE and at the LINE of byte 1322.
      {"type 25", &r10, [](std::string &b) { b[0x5D8] = 0x19; }, true, 1, {no_kind(25)}},
      {"type 25 marked erased", &r10, [](std::string &b) { b[0x5D8] = (char)0x99; }, true, 1, {no_kind(25)}},
      {"the LINE of byte 1322 of type 25 marked erased", &r10, [](std::string &b) { b[1322] = (char)0x99; }, true, 1,
       {"a record of type 25, which no release has (a damaged type byte), is left out (at byte 1322)"}},
      // A length past the section would lose every record behind it.
      {"length 65535", &r10, [](std::string &b) { PutLe(b, 0x5DA, 0xFFFF, 2); }, false, 0,
       {"damaged.dwg", ended + "1496)"}},
      {"length 2000", &r10, [](std::string &b) { PutLe(b, 0x5DA, 2000, 2); }, false, 0, {ended + "1496)"}},
      {"the first record's length 65535", &r10, [](std::string &b) { PutLe(b, 0x512 + 2, 0xFFFF, 2); }, false, 0,
       {ended + "1298)"}},
      // The LINE at 1322 (40 bytes) made to swallow the ARC behind it (48):
      // the bytes behind its fields are that whole record.
      {"a LINE's length over the ARC behind it", &r10, [](std::string &b) { PutLe(b, 1322 + 2, 40 + 48, 2); }, false,
       0,
       {"damaged.dwg cannot be read: reading the entity section failed: an entity record's stated length runs past "
        "its own data, over the records behind it (at byte 1322)"}},
      // No file of another program holds an end marker before the end of
      // its entities.
      {"an end marker before the end", &r10, [](std::string &b) { b[0x5D8] = (char)0xFF; }, false, 0,
       {ended + "1496)"}},
      {"the mark of release 11/12", &r10, [](std::string &b) { b.replace(0, 6, "AC1009"); }, false, 0,
       {"its version mark AC1009 (release 11 and 12) contradicts its head", "(at byte 20)"}},
  };
  for (const Crafted &c : cases) Check(this, c, base);
  // A record of type 24 is a VIEWPORT, read as one (or left out as a
  // damaged one), never told as a type no release has.
  std::string viewport = r10;
  viewport[1322] = 24;
  Loaded l = LoadBytes(viewport);
  EXPECT_EQ(l.status, 0) << l.out;
  EXPECT_EQ(DwgtFlat(l.out).find("which no release has"), std::string::npos) << l.out;
}

// The project's release-11/12 file under the marks of earlier releases
// (read with their layout it would give garbage or nothing), and its
// release-13 file under the marks of releases not read: each refused,
// named by mark and release.
TEST_F(DwgxDamage, AMarkNotReadOrThatItsHeadContradictsRefusesTheFile)
{
  const std::string r12 = ReadBytes(kR12), r13 = ReadBytes(kR13);
  ASSERT_GT(r12.size(), 2000u);
  ASSERT_GT(r13.size(), 2000u);
  const std::string range = "(AC1002, release 2.5, to AC1012, release 13)";
  auto mark = [](const char *m) { return [m](std::string &b) { b.replace(0, 6, m); }; };
  auto contradicted = [](const char *m, const char *release) {
    return std::vector<std::string>{
        "its version mark " + std::string(m) + " (release " + release + ") contradicts its head", "(at byte 20)"};
  };
  const Crafted cases[] = {
      {"AC1002", &r12, mark("AC1002"), false, 0, contradicted("AC1002", "2.5")},
      {"AC1003", &r12, mark("AC1003"), false, 0, contradicted("AC1003", "2.6")},
      {"AC1004", &r12, mark("AC1004"), false, 0, contradicted("AC1004", "9")},
      {"AC1006", &r12, mark("AC1006"), false, 0, contradicted("AC1006", "10")},
      {"release 2000", &r13, mark("AC1015"), false, 0,
       {"its version mark AC1015 is that of release 2000, later than the releases read " + range, "(at byte 0)"}},
      {"release 2018", &r13, mark("AC1032"), false, 0, {"release 2018, later"}},
      {"release 2.10", &r13, mark("AC2.10"), false, 0,
       {"a DWG file of release 2.10 (version mark AC2.10), older than the releases read " + range}},
      {"release 2.2", &r13, mark("AC1001"), false, 0, {"release 2.2"}},
  };
  for (const Crafted &c : cases) Check(this, c, Loaded{});
}

// Damage inside the release-13 objects: the one entity is lost and told
// with its handle and offset, the walk goes on through the object map; a
// check value that disagrees is told per section.
TEST_F(DwgxDamage, DamageInsideReleaseThirteenObjectsIsToldWithItsPlace)
{
  const std::string r13 = ReadBytes(kR13);
  ASSERT_GT(r13.size(), 2000u);
  Loaded base = LoadBytes(r13, "r13.dwg");
  ASSERT_EQ(base.status, 0) << base.out;
  EXPECT_EQ(DwgtFlat(base.out).find("DWG file"), std::string::npos) << "the undamaged file: no notice\n" << base.out;
  std::vector<DwgtMapObject> lines = DwgtOfType(DwgtR13Objects(kR13), 19);
  ASSERT_EQ(lines.size(), 6u);
  // The fourth LINE of the map is model space's second entity: its space
  // block names no chain ends, so the head finds the chain from the first
  // and stops before an entity it cannot read; the fifth is model space's
  // eighteenth.
  const DwgtMapObject second = lines[3], third = lines[4];
  ASSERT_EQ(second.handle, 0x32u);
  ASSERT_EQ(third.handle, 0x41u);
  const std::string at2 = "handle " + Hex(second.handle) + ", at byte " + std::to_string(second.offset);
  const std::string at3 = "handle " + Hex(third.handle) + ", at byte " + std::to_string(third.offset);
  // The object's check value behind its data.
  auto check_at = [&](const DwgtMapObject &m) { return m.end - 2; };
  uint32_t header = Le(r13, 25 + 1, 4), classes = Le(r13, 25 + 9 + 1, 4);
  const Crafted cases[] = {
      {"an object size of 0x3FFFFFFF", &r13, [&](std::string &b) { PutLe(b, second.offset, 0x3FFFFFFF, 4); }, true, 1,
       {"an object cannot be read (its size or frame is damaged) (" + at2 + ")",
        "entities that their chains do not reach (damaged links) are read through the object map (the first: handle 33,"}},
      {"five bytes inside a LINE", &r13,
       [&](std::string &b) {
         for (int i = 0; i < 5; i++) b[third.offset + 6 + 2 * i] = (char)(0x5A + 37 * i);
       },
       true, 1, {at3}},
      {"a LINE's check value", &r13, [&](std::string &b) { b[check_at(second)] ^= 0x10; }, true, 0,
       {"the check value of an object disagrees with its data; it is read as it stands (" + at2 + ")"}},
      {"two objects' check values", &r13,
       [&](std::string &b) {
         b[check_at(second)] ^= 0x10;
         b[check_at(third) + 1] ^= 0x01;
       },
       true, 0, {"the check values of 2 objects disagree with their data; they are read as they stand (the first: "}},
      {"the head's check value", &r13, [](std::string &b) { b[25 + 9 * Le(b, 21, 4)] ^= 1; }, true, 0,
       {"the check value of the file head disagrees"}},
      {"the header variables' check value", &r13,
       [&](std::string &b) { b[header + 16 + 4 + Le(b, header + 16, 4)] ^= 1; }, true, 0,
       {"the check value of the header variables disagrees"}},
      {"the classes' check value", &r13,
       [&](std::string &b) { b[classes + 16 + 4 + Le(b, classes + 16, 4) + 1] ^= 1; }, true, 0,
       {"the check value of the classes section disagrees"}},
      {"the object map's check value", &r13,
       [&](std::string &b) {
         uint32_t map = Le(b, 25 + 18 + 1, 4);
         uint32_t size = (uint8_t)b[map] << 8 | (uint8_t)b[map + 1];
         b[map + size] ^= 1;
       },
       true, 0, {"the check value of a section of the object map disagrees"}},
  };
  for (const Crafted &c : cases) Check(this, c, base);
}

// A seeded, bounded sweep of mutations over the DWG files of other
// programs and the project's own: bytes set or flipped in the entity
// sections (where records lie) and anywhere, 16-bit lengths set to edge
// values.  Every load either fails with a message or yields as many
// entities as the undamaged file, or says why it yields fewer.
TEST_F(DwgxDamage, NoLoadYieldsFewerEntitiesInSilence)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  std::vector<std::string> files = DwgtSampleFiles(dir);
  files.push_back(kR12);
  files.push_back(kR13);
  static const uint32_t kEdges[4] = {0, 0xFFFF, 0x8000, 7};
  std::mt19937 rng(84);
  int runs = 0, fewer = 0;
  for (const std::string &path : files) {
    const std::string good = ReadBytes(path);
    if (good.size() < 0x400) continue;
    Loaded base = Load(path);
    ASSERT_EQ(base.status, 0) << path << base.out;
    bool r13 = good.compare(0, 6, "AC1012") == 0;
    // Where the entities lie: the section the head names, or the objects.
    uint32_t lo = r13 ? 0x200 : Le(good, 20, 4), hi = r13 ? Le(good, 25 + 18 + 1, 4) : Le(good, 24, 4);
    if (hi <= lo + 8 || hi > good.size()) lo = 0x20, hi = (uint32_t)good.size();
    const int per_file = r13 ? 24 : 6;
    for (int i = 0; i < per_file; i++) {
      std::string m = good;
      uint32_t at = lo + rng() % (hi - lo);
      switch (rng() % 4) {
      case 0: m[at] = (char)rng(); break;
      case 1: m[at] = (char)(m[at] ^ (1 << (rng() % 8))); break;
      case 2: PutLe(m, std::min<uint32_t>(at, (uint32_t)m.size() - 2), kEdges[rng() % 4], 2); break;
      default: m[0x20 + rng() % (m.size() - 0x20)] = (char)rng(); break;
      }
      if (m == good) continue;
      Loaded l = LoadBytes(m, "mutated.dwg");
      runs++;
      std::string where = path + " mutation " + std::to_string(i) + " at " + std::to_string(at);
      for (const char *fault : {"AddressSanitizer", "runtime error:"})
        ASSERT_EQ(l.out.find(fault), std::string::npos) << where << l.out;
      if (l.status != 0) {
        EXPECT_GT(l.said, 0) << where << ": a failed load says nothing";
        continue;
      }
      if (l.entities < base.entities) {
        fewer++;
        EXPECT_GT(l.said, base.said) << where << ": " << l.entities << " of " << base.entities
                                     << " entities, no word";
      }
    }
  }
  EXPECT_GT(runs, 200);
  EXPECT_GT(fewer, 5) << "the sweep should meet some loss";
}

}  // namespace

namespace {

const std::string kBlocksFailed = "cannot be read: reading the entities of the blocks failed: ";
const std::string kCut = kBlocksFailed + "a block's entities end before its ENDBLK";

// Damage in the block section or the BLOCK table of an older file: a block
// whose entities cannot be read whole, from the BLOCK entity its table
// record names to its ENDBLK, fails the file with the reason and the
// place; none is read short in silence.
TEST_F(DwgxDamage, ABlockOfTheOlderFormsIsReadWholeOrRefusesTheFile)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  const std::string r12 = ReadBytes(kR12), r10 = ReadBytes(dir + "/r10__entities.dwg");
  ASSERT_GT(r12.size(), 7000u);
  ASSERT_GT(r10.size(), 4000u);
  const OldBlocks b12(r12), b10(r10);
  // The fixture's blocks DOOR (BLOCK, LINE, ARC, ATTDEF, ENDBLK) and *D
  // (BLOCK, LINE, ENDBLK); the release-10 file's three blocks.
  ASSERT_EQ(b12.records.size(), 8u);
  ASSERT_EQ(b12.table.size(), 2u);
  ASSERT_EQ(b10.table.size(), 3u);
  const std::vector<uint32_t> &s = b12.records;
  const std::string stands = "disagrees with its data; it is read as it stands ";
  auto set = [](uint32_t at, uint8_t v) { return [at, v](std::string &b) { b[at] = (char)v; }; };
  auto erase = [](uint32_t at) { return [at](std::string &b) { b[at] = (char)(b[at] | 0x80); }; };
  auto far = [](const OldBlocks &o, int i) {
    return [&o, i](std::string &b) { b[o.table[i] + o.address + 3] = (char)0xFF; };
  };
  auto same = [](const OldBlocks &o, int to, int from) {
    return [&o, to, from](std::string &b) {
      b.replace(o.table[to] + o.address, 4, b.substr(o.table[from] + o.address, 4));
    };
  };
  const Crafted cases[] = {
      {"an end marker for a block's second record", &r12, set(s[1], 0xFF), false, 0, {"damaged.dwg", kCut, At(s[1])}},
      {"an end marker for the first block of the release-10 file", &r10, set(b10.records[1], 0xFF), false, 0,
       {kCut, At(b10.records[1])}},
      {"a block's ENDBLK erased: the next block's BLOCK follows", &r12, erase(s[4]), false, 0, {kCut, At(s[5])}},
      {"the last ENDBLK erased: the section ends", &r12, erase(s[7]), false, 0, {kCut, At(b12.end)}},
      // A release-11/12 record made an ENDBLK whose check value disagrees:
      // its fields do not end where the check value begins, so it is no
      // ENDBLK that ends the block, but a damaged record left out.
      {"an ENDBLK inside a block", &r12, set(s[2], 13), true, 1,
       {"damaged.dwg: the check value of the ENDBLK record disagrees with its data; it is left out (handle ",
        At(s[2]).substr(1)},
       {"cannot be read"}},
      {"a record of the block section too short for its check value", &r12,
       [&](std::string &b) { PutLe(b, s[4] + 2, 8, 2); }, false, 0,
       {kBlocksFailed + "the file's data are damaged or inconsistent " + At(s[4])}},
      {"a BLOCK table record's data past the section", &r12, far(b12, 1), false, 0,
       {kBlocksFailed + "the block data a BLOCK table record names lie outside the block section", At(b12.table[1]),
        "the check value of the BLOCK table record " + stands + At(b12.table[1])}},
      {"the same, release 10", &r10, far(b10, 0), false, 0, {"lie outside the block section", At(b10.table[0])}},
      {"a BLOCK table record naming another block's data", &r12, same(b12, 0, 1), false, 0,
       {kBlocksFailed + "two BLOCK table records name the same block data " + At(b12.table[1]),
        "the check value of the BLOCK table record " + stands + At(b12.table[0])}},
      {"a BLOCK table record naming a LINE", &r12, [&](std::string &b) { PutLe(b, b12.table[1] + 35, s[6] - b12.start, 4); },
       false, 0, {kBlocksFailed + "the block data a BLOCK table record names do not begin with a BLOCK entity " +
                  At(b12.table[1])}},
      {"two BLOCK table records naming the same data, release 10", &r10, same(b10, 1, 0), false, 0,
       {kBlocksFailed + "two BLOCK table records name the same block data", At(b10.table[1])}},
      // The last block's LINE made its ENDBLK: the true ENDBLK stands behind
      // the last block, in no block.
      {"a record behind the last block", &r12, set(s[6], 13), true, 1,
       {"damaged.dwg: the check value of the ENDBLK record disagrees with its data; it is left out (",
        At(s[6]).substr(1)},
       {"cannot be read"}},
      {"a record behind the last block, release 10", &r10, set(b10.records[b10.records.size() - 2], 13), false, 0,
       {kBlocksFailed + "records of the block section belong to no block", At(b10.records.back())}},
  };
  Loaded base12 = LoadBytes(r12, "r12.dwg");
  ASSERT_EQ(base12.status, 0) << base12.out;
  for (const Crafted &c : cases) Check(this, c, c.source == &r12 && c.read ? base12 : Loaded{});
}

// The release-10 file of another program holds BLOCK1 (its record at 2441,
// its data at the section's start), BLOCK2 (record 2478, data 72 bytes on)
// and *D (record 2515); an INSERT of BLOCK2 at 1898 (its block index at
// 1906) and a DIMENSION of *D at 2211.  A record marked erased keeps its
// place and its data, which the block section may still hold: its block
// is left out, and said to be so; but block data that no record names, and
// a block reference to an erased record or past the table, are damage --
// the entities of a block would be lost, or read as another's.
TEST_F(DwgxDamage, BlockDataAndReferencesThatNoRecordHoldsRefuseTheFile)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  const std::string r10 = ReadBytes(dir + "/r10__entities.dwg");
  ASSERT_GT(r10.size(), 4000u);
  const OldBlocks b(r10);
  ASSERT_EQ(b.table, (std::vector<uint32_t>{2441, 2478, 2515}));
  ASSERT_EQ((int)r10[1898], 14) << "an INSERT";
  ASSERT_EQ(Le(r10, 1906, 2), 1u) << "of BLOCK2";
  ASSERT_EQ((int)r10[2211], 23) << "a DIMENSION";
  Loaded base = LoadBytes(r10, "r10.dwg");
  ASSERT_EQ(base.status, 0) << base.out;
  auto erase = [&](int i) { return [&, i](std::string &f) { f[b.table[i]] = (char)(f[b.table[i]] | 0x80); }; };
  auto data_of = [&](int to, int from) {
    return [&, to, from](std::string &f) { f.replace(b.table[to] + b.address, 4, r10.substr(b.table[from] + b.address, 4)); };
  };
  auto all = [](std::vector<std::function<void(std::string &)>> steps) {
    return [steps](std::string &f) {
      for (const auto &step : steps) step(f);
    };
  };
  auto insert_of = [](uint16_t index) { return [index](std::string &f) { PutLe(f, 1906, index, 2); }; };
  const std::string entities = "cannot be read: reading the entity section failed: an INSERT or DIMENSION names a "
                               "block that no BLOCK table record holds: ";
  const Crafted cases[] = {
      // The reproduction: BLOCK2 erased, BLOCK1's record given its data.
      {"BLOCK2 erased and BLOCK1 given its data", &r10, all({erase(1), data_of(0, 1)}), false, 0,
       {"damaged.dwg " + entities +
        "the INSERT at byte 1898 names the block of index 1 of the BLOCK table, whose record (at byte 2478) is "
        "marked erased (at byte 1898)"}},
      {"*D erased", &r10, erase(2), false, 0,
       {entities + "the DIMENSION at byte 2211 names the block of index 2 of the BLOCK table, whose record (at byte "
                   "2515) is marked erased (at byte 2211)"}},
      {"an INSERT of a block past the table", &r10, insert_of(7), false, 0,
       {entities + "the INSERT at byte 1898 names the block of index 7, past the 3 records of the BLOCK table (at "
                   "byte 1898)"}},
      // BLOCK1's own data then named by no record, erased or not.
      {"BLOCK2 erased, BLOCK1 given its data, the INSERT turned to BLOCK1", &r10,
       all({erase(1), data_of(0, 1), insert_of(0)}), false, 0,
       {kBlocksFailed + "block data that no BLOCK table record names stand in the block section: the BLOCK entity "
                        "at byte 3699 begins block data that no BLOCK table record names, erased or not (at byte "
                        "3699)"}},
      // An erased record's block between the others: left out (its ATTDEF
      // with it), and told.
      {"BLOCK2 erased, the INSERT turned to BLOCK1", &r10, all({erase(1), insert_of(0)}), true, 1,
       {"damaged.dwg: the block of an erased BLOCK table record is left out (at byte 2478)"}},
  };
  for (const Crafted &c : cases) Check(this, c, base);
}

// Two BLOCK table records whose data offsets are exchanged: each block
// reads the other's entities, whole from BLOCK to ENDBLK, and the block
// section holds nothing else that tells which are whose (releases 9 and
// 10 carry no check values; in release 11/12 the records' check values
// are made anew).  Writers lay the blocks' data out in the order of
// their records, so the two are read as they stand and told at their
// records; an external reference's record and an erased one stand
// outside that order.
TEST_F(DwgxDamage, TwoBlocksGivenEachOthersDataAreToldAtTheirRecords)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  const std::string r9 = ReadBytes(dir + "/r9__entities.dwg"), r10 = ReadBytes(dir + "/r10__entities.dwg"),
                    r11 = ReadBytes(dir + "/r11__entities-2d.dwg"), r12 = ReadBytes(kR12);
  const OldBlocks b9(r9), b10(r10), b11(r11), b12(r12);
  ASSERT_EQ(b9.table, (std::vector<uint32_t>{2110, 2147, 2184}));
  ASSERT_EQ(b10.table, (std::vector<uint32_t>{2441, 2478, 2515}));
  ASSERT_EQ(b11.table, (std::vector<uint32_t>{2892, 2937, 2982}));
  ASSERT_EQ(b12.table.size(), 2u);
  // The offsets of records i and k exchanged; a release-11/12 record
  // stamped with the check value of its new bytes (the BLOCK table's).
  auto swap = [](const std::string &src, const OldBlocks &o, int i, int k) {
    return [&src, &o, i, k](std::string &f) {
      for (auto [to, from] : {std::pair{i, k}, std::pair{k, i}}) {
        uint32_t r = o.table[to], size = Le(src, 44, 2);
        f.replace(r + o.address, 4, src.substr(o.table[from] + o.address, 4));
        if (o.address == 35) PutLe(f, r + size - 2, DwgtCrc(0, f.substr(r, size - 2)) ^ 0x91C0, 2);
      }
    };
  };
  const std::string two = "damaged.dwg: 2 BLOCK table records name block data out of the order of the table's "
                          "records (damaged offsets: their blocks may hold each other's entities); they are read "
                          "as they stand (the first: at byte ";
  const std::string check = "check value";
  const Crafted cases[] = {
      {"release 9: BLOCK1 and BLOCK2", &r9, swap(r9, b9, 0, 1), true, 0, {two + "2110)"}},
      {"release 10: BLOCK1 and *D", &r10, swap(r10, b10, 0, 2), true, 0, {two + "2441)"}, {check}},
      {"release 11/12: BLOCK2 and *D, check values made anew", &r11, swap(r11, b11, 1, 2), true, 0,
       {two + "2937)"}, {check}},
      {"the project's release-12 file: DOOR and *D, check values made anew", &r12, swap(r12, b12, 0, 1), true, 0,
       {two + std::to_string(b12.table[0]) + ")"}, {check}},
  };
  for (const Crafted &c : cases) {
    Loaded base = LoadBytes(*c.source, "sound.dwg");
    ASSERT_EQ(base.status, 0) << base.out;
    Check(this, c, base);
  }
}

// The head of an older file places its sections and tables: none begins
// inside another, in releases 9 and 10 each follows the one before it
// without a byte between, in release 11/12 each stands between its
// markers.  A head field that contradicts them refuses the file with the
// field, the areas and the byte; the store keeps what it held.
TEST_F(DwgxDamage, AHeadWhoseAreasDisagreeRefusesTheFileNamingItsField)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  const std::string r9 = ReadBytes(dir + "/r9__entities.dwg"), r10 = ReadBytes(dir + "/r10__entities.dwg"),
                    r12 = ReadBytes(kR12);
  ASSERT_EQ((uint8_t)r9[36], 0x83);
  ASSERT_GT(r12.size(), 7000u);
  const std::string head = "damaged.dwg cannot be read: the file header cannot be read: the sections and tables the "
                           "file head places do not fit each other: ";
  auto add = [](size_t at, int32_t by) { return [at, by](std::string &f) { PutLe(f, at, Le(f, at, 4) + by, 4); }; };
  // The release-12 fixture's sections and its BLOCK table.
  const uint32_t bs = Le(r12, 28, 4), bsize = Le(r12, 32, 4) & 0x3FFFFFFF, xs = Le(r12, 36, 4);
  const uint32_t blocks_end = bs + bsize, last = OldRecords(r12, bs, blocks_end).back();
  const uint32_t tsize = Le(r12, 0x2C, 2), tcount = Le(r12, 0x2E, 2), tfirst = Le(r12, 0x32, 4);
  const uint32_t es10 = Le(r10, 20, 4), ee10 = Le(r10, 24, 4);
  const uint32_t last10 = OldRecords(r10, es10, ee10).back();
  auto area = [](const char *name, uint32_t from, uint32_t to, int start_at, int extent_at) {
    return std::string(name) + " (bytes " + std::to_string(from) + " up to " + std::to_string(to) +
           ", given at bytes " + std::to_string(start_at) + " and " + std::to_string(extent_at) + " of the head) ";
  };
  const Crafted cases[] = {
      // The reproduction: the extras' start moved 40 bytes into the blocks.
      {"release 9: the extras' start 0x83 -> 0x5B", &r9, [](std::string &f) { f[36] = 0x5B; }, false, 0,
       {head + "the extra entities section (bytes 3419 up to 3436, given at bytes 36 and 40 of the head) begins "
               "inside the block section (bytes 2870 up to 3459) (at byte 36)"}},
      {"release 9: the blocks' size 8 more", &r9, add(32, 8), false, 0,
       {head + "the extra entities section (bytes 3459 up to 3476, given at bytes 36 and 40 of the head) begins "
               "inside the block section (bytes 2870 up to 3467) (at byte 36)"}},
      // The last entity's record cut off: bytes between the entities and the
      // BLOCK table.
      {"release 10: the entities' end one record short", &r10, add(24, -(int32_t)(ee10 - last10)), false, 0,
       {head + area("the BLOCK table", ee10, ee10 + 3 * 37, 50, 46) + "does not begin where the entities section "
               "ends (byte " + std::to_string(last10) + ", given at byte 24): " + std::to_string(ee10 - last10) +
               " bytes lie between them (at byte 50)"}},
      // One byte between them is a gap too.
      {"release 10: the entities' end one byte short", &r10, add(24, -1), false, 0,
       {head + area("the BLOCK table", ee10, ee10 + 3 * 37, 50, 46) + "does not begin where the entities section "
               "ends (byte " + std::to_string(ee10 - 1) + ", given at byte 24): 1 byte lies between them (at byte 50)"}},
      {"release 11/12: the blocks' start 8 on", &r12, add(28, 8), false, 0,
       {head + area("the block section", bs + 8, blocks_end + 8, 28, 32) + "does not begin behind its marker (at "
                                                                             "byte 28)"}},
      {"release 11/12: the blocks' size one record short", &r12, add(32, -(int32_t)(blocks_end - last)), false, 0,
       {head + area("the block section", bs, last, 28, 32) + "does not end at its marker (at byte 32)"}},
      {"release 11/12: the extras' start a record on", &r12, add(36, 10), false, 0,
       {head + area("the extra entities section", xs + 10, xs + 10, 36, 40) +
        "does not begin behind its marker (at byte 36)"}},
      {"release 11/12: the BLOCK table one record shorter", &r12, [](std::string &f) { f[0x2E] = (char)(f[0x2E] - 1); },
       false, 0,
       {head + area("the BLOCK table", tfirst, tfirst + tsize * (tcount - 1), 50, 46) +
        "does not end at its marker (at byte 46)"}},
  };
  for (const Crafted &c : cases) Check(this, c, Loaded{});
}

// A record's length that runs past its own data swallows the records
// behind it: in release 11/12 its check value disagrees and stands where
// its fields end; it is refused, not read as it stands with the records
// it swallowed lost.  A record copied whole over the next keeps a check
// value that agrees, and the handle of the record it copies: two entities
// of one handle refuse the file.
TEST_F(DwgxDamage, ARecordOverTheRecordsBehindItRefusesTheFile)
{
  const std::string r12 = ReadBytes(kR12);
  ASSERT_GT(r12.size(), 7000u);
  const std::vector<uint32_t> e = OldRecords(r12, Le(r12, 20, 4), Le(r12, 24, 4));
  const OldBlocks b(r12);
  ASSERT_EQ((uint8_t)r12[e[2]], 1) << "a LINE";
  ASSERT_EQ((uint8_t)r12[b.records[1]], 1) << "the first block's LINE";
  // Two LINEs of one length, one behind the other, in the sample store's
  // drawing.
  const std::string sample = ReadBytes(ZV_SOURCE_DIR "/dwg/tests/fixtures/sample-dwg.dwg");
  const std::vector<uint32_t> s = OldRecords(sample, Le(sample, 20, 4), Le(sample, 24, 4));
  size_t i = 0;
  while (i + 2 < s.size() && !(sample[s[i]] == 1 && sample[s[i + 1]] == 1 && s[i + 2] - s[i + 1] == s[i + 1] - s[i]))
    i++;
  ASSERT_LT(i + 2, s.size());
  const uint32_t line = s[i], next = s[i + 1];
  auto doubled = [](uint32_t at) { return [at](std::string &f) { PutLe(f, at + 2, 2 * Le(f, at + 2, 2), 2); }; };
  const std::string runs = "an entity record's stated length runs past its own data, over the records behind it ";
  const Crafted cases[] = {
      {"a LINE's length doubled", &r12, doubled(e[2]), false, 0,
       {"damaged.dwg cannot be read: reading the entity section failed: " + runs + At(e[2])}},
      {"a block's LINE's length doubled", &r12, doubled(b.records[1]), false, 0,
       {kBlocksFailed + runs + At(b.records[1])}},
      {"a LINE copied whole over the LINE behind it", &sample,
       [&](std::string &f) { f.replace(next, next - line, sample.substr(line, next - line)); }, false, 0,
       {"damaged.dwg cannot be read: reading the entity section failed: two entity records of the file carry the "
        "same handle: one is a copy standing in another's place: the entity record at byte " + std::to_string(next) +
            " carries handle ",
        "which an entity record read before it carries " + At(next)}},
  };
  for (const Crafted &c : cases) Check(this, c, Loaded{});
}

// A record whose check value disagrees is told once what becomes of it
// is known: read as it stands, or left out, counted by kind; the head and
// the table records of release 11/12 carry check values too.
TEST_F(DwgxDamage, ACheckValueThatDisagreesSaysWhetherItsRecordIsLeftOut)
{
  const std::string r12 = ReadBytes(kR12), r13 = ReadBytes(kR13);
  ASSERT_GT(r12.size(), 7000u);
  ASSERT_GT(r13.size(), 2000u);
  Loaded base12 = LoadBytes(r12, "r12.dwg"), base13 = LoadBytes(r13, "r13.dwg");
  ASSERT_EQ(base12.status, 0) << base12.out;
  ASSERT_EQ(DwgtFlat(base12.out).find("check value"), std::string::npos) << base12.out;
  const std::vector<uint32_t> e = OldRecords(r12, Le(r12, 20, 4), Le(r12, 24, 4));
  // The fixture's entity section: two VIEWPORTs, three LINEs, ..., an ARC.
  ASSERT_EQ((uint8_t)r12[e[2]], 1);
  ASSERT_EQ((uint8_t)r12[e[3]], 1);
  ASSERT_EQ((uint8_t)r12[e[16]], 8);
  const uint32_t layers = Le(r12, 0x36 + 6, 4);
  auto erase = [](std::vector<uint32_t> at) {
    return [at](std::string &b) {
      for (uint32_t p : at) b[p] = (char)(b[p] | 0x80);
    };
  };
  const std::string stands = "disagrees with its data; it is read as it stands ";
  const Crafted old[] = {
      {"a LINE marked erased", &r12, erase({e[2]}), true, 1,
       {"the check value of the LINE record disagrees with its data; it is left out " + At(e[2])},
       {"read as it stands"}},
      {"two LINEs and an ARC marked erased", &r12, erase({e[2], e[3], e[16]}), true, 3,
       {"the check values of 2 LINE records disagree with their data; they are left out (the first: at byte " +
            std::to_string(e[2]) + ")",
        "the check value of the ARC record disagrees with its data; it is left out " + At(e[16])}},
      {"a LINE made a VERTEX outside any POLYLINE", &r12, [&](std::string &b) { b[e[2]] = 20; }, true, 1,
       {"the check value of the VERTEX record disagrees with its data; it is left out " + At(e[2])}},
      {"a LINE's coordinate changed", &r12, [&](std::string &b) { b[e[2] + 20] ^= 0x10; }, true, 0,
       {"the check value of the LINE record " + stands + At(e[2])}},
      {"a LAYER's colour changed", &r12, [&](std::string &b) { b[layers + 41 + 35] ^= 0x02; }, true, 0,
       {"the check value of the LAYER table record " + stands + At(layers + 41)}},
      {"a LAYER record marked deleted", &r12, erase({layers + 41}), true, 0,
       {"the check value of the LAYER table record disagrees with its data; it is left out " + At(layers + 41)}},
      {"a header variable changed", &r12, [](std::string &b) { b[0x300] ^= 0x01; }, true, 0,
       {"the check value of the file head disagrees with its bytes; they are read as they stand (at byte 1725)"}},
  };
  for (const Crafted &c : old) Check(this, c, base12);
  // Release 13: a LINE refused for the damage inside it is told as left
  // out by its check value, once.
  std::vector<DwgtMapObject> lines = DwgtOfType(DwgtR13Objects(kR13), 19);
  ASSERT_EQ(lines.size(), 6u);
  const DwgtMapObject third = lines[4];
  const std::string at3 = "handle " + Hex(third.handle) + ", at byte " + std::to_string(third.offset);
  const Crafted r13cases[] = {
      {"six bytes inside a LINE cleared", &r13,
       [&](std::string &b) {
         for (int i = 11; i < 17; i++) b[third.offset + i] = 0;
       },
       true, 1, {"the check value of the LINE record disagrees with its data; it is left out (" + at3 + ")"},
       {"a damaged entity is left out", "read as it stands"}},
  };
  for (const Crafted &c : r13cases) Check(this, c, base13);
}

// Records in another's place, each with a check value that agrees where
// the release has one: a VERTEX behind its polyline's SEQEND (the two
// swapped) is left out and told; an erased record whose length swallows
// the record behind it, a LAYER record copied over another (two of one
// name), a VIEWPORT swapped with the LINE behind it (its viewport-entity
// record then names the LINE) each refuse the file with the place.
TEST_F(DwgxDamage, RecordsInAnothersPlaceAreToldOrRefuseTheFile)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  const std::string r12 = ReadBytes(kR12), r10 = ReadBytes(dir + "/r10__entities.dwg"),
                    td1 = ReadBytes(dir + "/header__tree_depth__TD1.DWG");
  ASSERT_GT(r12.size(), 7000u);
  const std::vector<uint32_t> e = OldRecords(r12, Le(r12, 20, 4), Le(r12, 24, 4));
  size_t v = 0;
  while (v + 1 < e.size() && !(r12[e[v]] == 20 && r12[e[v + 1]] == 17)) v++;
  ASSERT_LT(v + 1, e.size()) << "a VERTEX before its SEQEND";
  const uint32_t vertex = e[v], seqend = e[v + 1], seqend_size = Le(r12, seqend + 2, 2);
  auto swap = [](uint32_t a, uint32_t b, uint32_t end) {
    return [a, b, end](std::string &f) { f.replace(a, end - a, f.substr(b, end - b) + f.substr(a, b - a)); };
  };
  // The last two records of the LAYER table.
  const uint32_t size = Le(r12, 0x36, 2), count = Le(r12, 0x38, 4), first = Le(r12, 0x3C, 4);
  ASSERT_GE(count, 2u);
  const uint32_t to = first + (count - 1) * size, from = to - size;
  const std::string name = r12.substr(from + 1, r12.find('\0', from + 1) - from - 1);
  // The release-11 file's VIEWPORT at 1743 (283 bytes), its LINE at 2026
  // (47 bytes), the viewport-entity record of the VIEWPORT at 3733.
  ASSERT_EQ((int)td1[1743], 24);
  ASSERT_EQ((int)td1[2026], 1);
  ASSERT_EQ(Le(td1, 3733 + 35, 4), 1743u);
  Loaded base12 = LoadBytes(r12, "r12.dwg");
  ASSERT_EQ(base12.status, 0) << base12.out;
  // The release-9 file's SOLID at 1417 moved in between its INSERT at 1607
  // and the INSERT's ATTRIB: the run of the INSERT ends at the SOLID.
  const std::string r9 = ReadBytes(dir + "/r9__entities.dwg");
  ASSERT_EQ((int)r9[1417], 11);
  ASSERT_EQ((int)r9[1607], 14);
  const uint32_t solid = Le(r9, 1417 + 2, 2), insert = Le(r9, 1607 + 2, 2);
  ASSERT_EQ((int)r9[1607 + insert], 16) << "an ATTRIB behind the INSERT";
  const Crafted cases[] = {
      {"a SOLID moved between an INSERT and its ATTRIB", &r9,
       [&](std::string &f) {
         f = r9.substr(0, 1417) + r9.substr(1417 + solid, 1607 + insert - 1417 - solid) + r9.substr(1417, solid) +
             r9.substr(1607 + insert);
       },
       true, 0,
       {"damaged.dwg: the ATTRIB record stands outside the run of a POLYLINE or INSERT, or a block; it is left out " +
        At(1607 + insert)},
       {"DWGR-ATTRIB_OUTSIDE_INSERT"}},
      {"a VERTEX and its SEQEND swapped", &r12, swap(vertex, seqend, seqend + seqend_size), true, 0,
       {"damaged.dwg: the VERTEX record stands outside the run of a POLYLINE or INSERT, or a block; it is left out " +
        At(vertex + seqend_size)}},
      {"an erased LINE over the INSERT behind it", &r10, [](std::string &f) { PutLe(f, 1568 + 2, 40 + 58, 2); },
       false, 0,
       {"damaged.dwg cannot be read: reading the entity section failed: an entity record's stated length runs past "
        "its own data, over the records behind it (at byte 1568)"}},
      {"a LAYER record copied over the next", &r12,
       [&](std::string &f) { f.replace(to, size, r12.substr(from, size)); }, false, 0,
       {"damaged.dwg cannot be read: reading the LAYER table failed: the file's data are damaged or inconsistent: the "
        "LAYER table's record at byte " + std::to_string(to) + " repeats the name '" + name + "' of its record at "
        "byte " + std::to_string(from) + " " + At(to)}},
      {"a VIEWPORT and the LINE behind it swapped", &td1, swap(1743, 2026, 2026 + 47), false, 0,
       {"damaged.dwg cannot be read: reading the viewport-entity records failed: the file's data are damaged or "
        "inconsistent: the viewport-entity record at byte 3733 names the entity at byte 1743, which is no VIEWPORT "
        "(at byte 3733)"}},
  };
  Loaded base9 = LoadBytes(r9, "r9.dwg");
  ASSERT_EQ(base9.status, 0) << base9.out;
  for (const Crafted &c : cases) Check(this, c, c.source == &r12 ? base12 : c.source == &r9 ? base9 : Loaded{});
}

// A release-13 reference changed to the handle of another object that
// the file holds, the entity's check value recomputed: only the kind of
// the object it names tells.  A layer that names a TEXT, a text style a
// LAYER, a line type or a block an ARC would file the entity under another
// record or none in silence.  A layer, text style or line type names
// nothing to be filed under, as a null one: the entity is read with its
// default and told; a block has no default, and refuses the file.  Each
// names the entity, its handle and byte and the handle found.
TEST_F(DwgxDamage, AReleaseThirteenReferenceToAnObjectOfAnotherKindTakesItsDefaultOrRefusesTheFile)
{
  const std::string r13 = ReadBytes(kR13);
  ASSERT_GT(r13.size(), 2000u);
  // The sample store's drawing as release 13 holds INSERTs and line types.
  const std::string store = Path("store13.dwg");
  {
    struct dwg_SideRecord **side = nullptr;
    ASSERT_TRUE(dwg_Init(16, 4096, 4096, 1024, 4096, &side, nullptr, 0));
    dwg_Slot slot = dwg_InitDwgReaders() ? dwg_OpenDrawing(ZV_SOURCE_DIR "/dwg/tests/fixtures/sample-dwg.dwg", 1) : 0;
    ASSERT_NE(slot, 0);
    EXPECT_TRUE(dwg_SaveDrawing(slot, store.c_str(), 0, DWG_VERSION_R13, 0, 0, 0, 0));
    dwg_CloseDrawing(slot);
    dwg_Term();
  }
  const std::string s13 = ReadBytes(store);
  ASSERT_GT(s13.size(), 2000u);
  struct Seed {
    const std::string *bytes;
    std::string path;
    std::vector<DwgtMapObject> objects;
    std::map<uint32_t, DwgtFrame> frames;
  } seeds[2] = {{&r13, kR13, {}, {}}, {&s13, store, {}, {}}};
  for (Seed &s : seeds) {
    s.objects = DwgtR13Objects(s.path);
    s.frames = DwgtR13Frames(s.path);
    ASSERT_GT(s.objects.size(), 20u);
  }
  // The first entity of type entity (of the seed) whose absolute reference
  // names an object of type named, that reference made the handle of the
  // first object of type made whose handle fits its width: the bytes, and
  // what the refusal says.
  // The rule the entity is read by ("" the block, which refuses).
  auto retarget = [&](const Seed &s, int32_t entity, int32_t named, int32_t made, const char *name,
                      const char *what, const char *found, const char *wanted, const std::string &rule) {
    std::map<uint64_t, int32_t> type_of;
    for (const DwgtMapObject &o : s.objects) type_of[o.handle] = o.type;
    for (const DwgtMapObject &o : s.objects) {
      if (o.type != entity || !s.frames.count(o.offset)) continue;
      const DwgtFrame &f = s.frames.at(o.offset);
      for (const DwgtRef &r : DwgtHandleRefs(*s.bytes, f)) {
        if (r.code < 2 || r.code > 5 || !type_of.count(r.value) || type_of[r.value] != named) continue;
        for (const DwgtMapObject &m : s.objects)
          if (m.type == made && m.handle != o.handle && (r.width == 8 || m.handle < (1ull << (8 * r.width)))) {
            std::string says = std::string("an entity's reference names an object of another kind than the "
                                           "reference calls for: the ") + name + " of handle " + Hex(o.handle) + " at byte " +
                               std::to_string(o.offset) + " names for its " + what + " the object of handle " +
                               Hex(m.handle) + ", " + found + ", not " + wanted + " " + At(o.offset);
            if (!rule.empty())
              says = "the " + std::string(name) + " record names for its " + what + " the object of handle " +
                     Hex(m.handle) + ", " + found + ", not " + wanted + "; " + rule + " (handle " + Hex(o.handle) +
                     ", at byte " + std::to_string(o.offset) + ")";
            return std::make_pair(DwgtWithRef(*s.bytes, o.offset, f, r, m.handle), says);
          }
      }
    }
    return std::make_pair(std::string(), std::string());
  };
  const auto layer = retarget(seeds[0], 1, 51, 1, "TEXT", "layer", "a TEXT", "a LAYER", "it is read on layer 0");
  const auto style = retarget(seeds[0], 1, 53, 51, "TEXT", "text style", "a LAYER", "a STYLE",
                              "it is read with the text style STANDARD");
  const auto ltype = retarget(seeds[1], 19, 57, 17, "LINE", "line type", "an ARC", "an LTYPE",
                              "it is read with the line type BYLAYER");
  const auto block = retarget(seeds[1], 7, 49, 17, "INSERT", "block", "an ARC", "a BLOCK_HEADER", "");
  // The reproduction: the TEXT of handle 36 at byte 1751 given the handle
  // of the TEXT 37 instead of its LAYER 22.
  EXPECT_NE(layer.second.find("the TEXT record names for its layer the object of handle 37, a TEXT, not a LAYER; "
                              "it is read on layer 0 (handle 36, at byte 1751)"),
            std::string::npos)
      << layer.second;
  for (const auto &c : {layer, style, ltype, block}) {
    SCOPED_TRACE(c.second);
    ASSERT_FALSE(c.first.empty());
    Loaded l = LoadBytes(c.first);
    std::string out = DwgtFlat(l.out);
    const bool refused = c.second == block.second;
    EXPECT_EQ(l.status != 0, refused) << out;
    EXPECT_EQ(out.find("damaged.dwg cannot be read: reading the ") != std::string::npos, refused) << out;
    EXPECT_NE(out.find(c.second), std::string::npos) << out;
  }
  // The seeds read as they are.
  for (const Seed &s : seeds) EXPECT_EQ(LoadBytes(*s.bytes, "seed.dwg").status, 0);
}

// A release-11/12 record whose type or flags byte is changed and whose
// check value is made anew: read as the new kind (or with the new
// fields) its fields no longer end where its check value begins.  Such a
// record is left out and told with its kind, handle and byte, whatever
// the check value says; the seed reads without a word.
TEST_F(DwgxDamage, AReleaseTwelveRecordRetypedUnderAValidCheckValueIsLeftOut)
{
  const std::string r12 = ReadBytes(kR12);
  ASSERT_GT(r12.size(), 7000u);
  Loaded base = LoadBytes(r12, "r12.dwg");
  ASSERT_EQ(base.status, 0) << base.out;
  const std::vector<uint32_t> e = OldRecords(r12, Le(r12, 20, 4), Le(r12, 24, 4));
  auto first_of = [&](int type) {
    for (uint32_t at : e)
      if ((uint8_t)r12[at] == type) return at;
    return 0u;
  };
  const uint32_t arc = first_of(8), text = first_of(7);
  ASSERT_NE(arc, 0u);
  ASSERT_NE(text, 0u);
  ASSERT_EQ((uint8_t)r12[arc + 1] & 0x20, 0x20) << "an ARC with a handle";
  // The byte at the record's offset + at made value, its check value (the
  // last two bytes, over all the record's bytes before them) made anew.
  auto remade = [](uint32_t record, uint32_t at, uint8_t mask, bool flip) {
    return [=](std::string &b) {
      b[record + at] = (char)(flip ? (uint8_t)b[record + at] ^ mask : mask);
      uint32_t length = Le(b, record + 2, 2);
      uint16_t crc = DwgtCrc(0xC0C1, b.substr(record, length - 2));
      b[record + length - 2] = (char)(crc & 255);
      b[record + length - 1] = (char)(crc >> 8);
    };
  };
  auto astray = [](const char *kind, uint32_t at) {
    return std::vector<std::string>{
        std::string("damaged.dwg: the fields of the ") + kind + " record do not end where its check value begins (a "
                    "damaged type or flags byte); it is left out (",
        "at byte " + std::to_string(at) + ")"};
  };
  const Crafted cases[] = {
      {"an ARC made a POINT", &r12, remade(arc, 0, 2, false), true, 1, astray("POINT", arc), {"check value of"}},
      {"a TEXT made a POINT", &r12, remade(text, 0, 2, false), true, 1, astray("POINT", text), {"check value of"}},
      {"an ARC's handle flag cleared", &r12, remade(arc, 1, 0x20, true), true, 1, astray("ARC", arc),
       {"check value of"}},
  };
  for (const Crafted &c : cases) Check(this, c, base);
}

// The project's release-12 file: its LTYPE table (head field 0x4A) holds
// CONTINUOUS, DASHED and CENTER, which the CIRCLE of handle 34 (at byte
// 2072) names by index 2; its LAYER table (0x36) the layer of index 1 of
// the LINE of handle 31 (at byte 1904).  A record marked erased keeps its place, its check value made
// anew: an entity naming it is read with the default (line type BYLAYER,
// layer 0) and told with its kind, handle, byte and the index found.
TEST_F(DwgxDamage, AReleaseTwelveEntityNamingAnErasedRecordIsReadWithTheDefaultAndTold)
{
  const std::string r12 = ReadBytes(kR12);
  Loaded base = LoadBytes(r12, "r12.dwg");
  ASSERT_EQ(base.status, 0) << base.out;
  // A record of the table whose descriptor stands at head field at, by
  // index, marked erased under its check value made anew.
  auto erase = [](uint32_t field, uint32_t index) {
    return [field, index](std::string &f) {
      uint32_t size = Le(f, field, 2), at = Le(f, field + 6, 4) + index * size;
      uint16_t seed = (uint16_t)(Le(f, at + size - 2, 2) ^ DwgtCrc(0, f.substr(at, size - 2)));
      f[at] = (char)(f[at] | 0x80);
      PutLe(f, at + size - 2, (uint16_t)(DwgtCrc(0, f.substr(at, size - 2)) ^ seed), 2);
    };
  };
  const uint32_t ltypes = 0x4A, layers = 0x36;
  ASSERT_EQ(r12.substr(Le(r12, ltypes + 6, 4) + 2 * Le(r12, ltypes, 2) + 1, 6), "CENTER");
  const Crafted cases[] = {
      {"CENTER erased", &r12, erase(ltypes, 2), true, 0,
       {"damaged.dwg: the CIRCLE record names for its line type the record of index 2 of the LTYPE table, which is "
        "marked erased or past the table's end; it is read with the line type BYLAYER (handle 34, at byte 2072)"}},
      {"layer 1 erased", &r12, erase(layers, 1), true, 0,
       {"damaged.dwg: the LINE record names for its layer the record of index 1 of the LAYER table, which is marked "
        "erased or past the table's end; it is read on layer 0 (handle 31, at byte 1904)"}},
  };
  for (const Crafted &c : cases) Check(this, c, base);
}

// A release-9 and a release-10 file of another program whose second BLOCK
// table record is renamed to the name of the first (the older forms keep
// no check value): read, each entity kept, and the second told with the
// bytes of both records; the INSERTs of either place the first.
TEST_F(DwgxDamage, AnOlderBlockTableHoldingANameTwiceIsTold)
{
  std::string dir = DwgtSamplesDir();
  DWGT_NEED_SAMPLES(dir);
  for (const char *name : {"r9__entities.dwg", "r10__entities.dwg"}) {
    const std::string file = ReadBytes(dir + "/" + name);
    const OldBlocks blocks(file);
    ASSERT_GE(blocks.table.size(), 2u) << name;
    ASSERT_EQ(file.substr(blocks.table[0] + 1, 7), std::string("BLOCK1\0", 7)) << name;
    ASSERT_EQ(file.substr(blocks.table[1] + 1, 7), std::string("BLOCK2\0", 7)) << name;
    Loaded base = LoadBytes(file, "sound.dwg");
    ASSERT_EQ(base.status, 0) << base.out;
    EXPECT_EQ(DwgtFlat(base.out).find("DEFINED_AGAIN"), std::string::npos) << base.out;
    const Crafted c = {name, &file, [&](std::string &f) { f[blocks.table[1] + 6] = '1'; }, true, 0,
                       {"damaged.dwg defines the block 'BLOCK1' again (the BLOCK table record at byte " +
                        std::to_string(blocks.table[1]) + "); the first (the BLOCK table record at byte " +
                        std::to_string(blocks.table[0]) + ") is kept, and the inserts of the later place it."}};
    Check(this, c, base);
  }
}

}  // namespace
