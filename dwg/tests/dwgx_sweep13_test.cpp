// A seeded sweep of damaged release-13 DWG files through the load, each
// judged record for record against its undamaged seed: the load either
// fails naming the file, the reason and the byte, or hands over the
// entity records of its seed, or says with the file and the place what it
// read otherwise (and, when it hands over fewer, what it left out or
// lost).  Anything else is a silent read and fails the test.
//
// The damage is mostly of the kinds a check value does not catch, since
// each object keeps a valid one: two neighbouring objects swapped whole,
// one object copied over the next, a table object copied over another,
// the object map giving one object another's offset (the map's sections
// with valid check values); and, each with its check value made anew, an
// entity's size in bits moved, its type changed, a BLOCK_HEADER's BLOCK,
// first or last entity or an INSERT's or POLYLINE's link to its run
// pointed at another entity or at none, a reference made a handle no
// object has or null, a block reference made a space block.  And an
// object's type number changed, whose check value then disagrees: the
// load must still say what became of the object, left out or read as it
// stands.  Seeds: the writer's own release-13 file and the library's
// release-13 copies of the project's release-11/12 files (the sample
// store's SAMPLE drawing among them).
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <random>

#include "drawingfile/read/tests/dwgt_objects.h"
#include "drawingfile/read/tests/dwgt_refs.h"
#include "dwgx_sweep.h"

namespace {

enum {
  kSwapped, kCopied, kTableCopied, kMapOffset, kTypeChanged, kRefChanged, kSizeMoved, kRetyped, kChainLink,
  kRunLink, kRefNone, kRefSpace, kDataEnd, kDamageKinds
};
const char *const kDamageNames[kDamageKinds] = {"objects swapped", "copied over the next",
                                                "table object copied over another", "map offset copied",
                                                "type changed", "reference changed", "size in bits moved",
                                                "type changed to another layout under a valid check value",
                                                "block chain pointed elsewhere", "run link pointed elsewhere",
                                                "reference to no object", "block reference to a space block",
                                                "handle data cut short or run on"};

// Entity types, of which a damaged type word may be made.
bool IsEntityType(int32_t type) { return type >= 1 && type <= 47 && type != 42; }

// Bytes an entity's handle data are cut short by (negative) or run on by.
const int kDataEnds[] = {-3, -2, -1, 1, 4};

std::string DataEndSaid(uint64_t handle, int by)
{
  return "the handle data of " + DwgtHex(handle) + (by < 0 ? " cut by " : " run on by ") +
         std::to_string(by < 0 ? -by : by) + " bytes";
}

// The object types of the table records: BLOCK_HEADER, LAYER, STYLE,
// LTYPE, VIEW, UCS, VPORT, APPID, DIMSTYLE and the viewport entities'.
bool IsTableRecord(int32_t type)
{
  for (int32_t t : {49, 51, 53, 57, 61, 63, 65, 67, 69, 71})
    if (type == t) return true;
  return false;
}

// One seed: its bytes, its objects and where its object map lies.
struct Seed13 {
  std::string name, bytes;
  std::vector<DwgtMapObject> all;       // every record of its map, in file order
  std::vector<DwgtMapObject> objects;   // those whose frames read
  std::map<uint32_t, DwgtFrame> frames; // their frames by offset
  std::map<uint64_t, int32_t> types;    // the type of each object by handle
  uint64_t spaces[2];                   // the space blocks' handles
  uint32_t map_at, map_size;
};

// A damaged copy of the seed of the kind (an empty one when the seed has
// nothing to damage that way): its bytes and what was done.
std::pair<std::string, std::string> Damage13(const Seed13 &s, int kind, std::mt19937 &rng)
{
  const std::vector<DwgtMapObject> &o = s.objects;
  const std::string &good = s.bytes;
  auto bytes_of = [&](const DwgtMapObject &x) { return good.substr(x.offset, x.end - x.offset); };
  auto hex = DwgtHex;
  for (int tries = 0; tries < 50; tries++) {
    size_t i = rng() % o.size();
    std::string b = good;
    switch (kind) {
    case kSwapped:
    case kCopied: {
      if (i + 1 >= o.size() || o[i].end != o[i + 1].offset) continue;
      const DwgtMapObject &a = o[i], &n = o[i + 1];
      if (kind == kSwapped) {
        b = good.substr(0, a.offset) + bytes_of(n) + bytes_of(a) + good.substr(n.end);
        return {b, "handles " + hex(a.handle) + " and " + hex(n.handle) + " swapped"};
      }
      if (n.offset + (a.end - a.offset) > s.map_at) continue;
      b.replace(n.offset, a.end - a.offset, bytes_of(a));
      return {b, "handle " + hex(a.handle) + " copied over " + hex(n.handle)};
    }
    case kTableCopied: {
      const DwgtMapObject &a = o[i], &n = o[rng() % o.size()];
      if (!IsTableRecord(a.type) || !IsTableRecord(n.type) || a.offset == n.offset) continue;
      if (rng() % 2 && a.type != n.type) continue;   // half of them of one table
      if (n.offset + (a.end - a.offset) > s.map_at) continue;
      b.replace(n.offset, a.end - a.offset, bytes_of(a));
      return {b, "table object " + hex(a.handle) + " copied over " + hex(n.handle)};
    }
    case kMapOffset: {
      size_t j = rng() % 2 && i + 1 < o.size() ? i + 1 : rng() % o.size();
      if (j == i) continue;
      std::vector<std::pair<uint64_t, int32_t>> map;
      for (const DwgtMapObject &x : s.all)
        map.push_back({x.handle, (int32_t)(x.handle == o[i].handle ? o[j].offset : x.offset)});
      std::sort(map.begin(), map.end());
      std::string written = DwgtMap(map);
      if (written.size() > s.map_size) continue;
      b.replace(s.map_at, written.size(), written);
      return {b, "the map's offset of " + hex(o[i].handle) + " made that of " + hex(o[j].handle)};
    }
    case kRefChanged: {
      // An entity's absolute reference to an object of one kind made the
      // handle of an object of another kind (of its width), the check
      // value made anew.
      const DwgtMapObject &a = o[i];
      if (a.type < 1 || a.type > 47 || !s.frames.count(a.offset)) continue;
      const DwgtFrame &f = s.frames.at(a.offset);
      std::vector<DwgtRef> refs;
      for (const DwgtRef &r : DwgtHandleRefs(good, f))
        if (r.code >= 2 && r.code <= 5) refs.push_back(r);
      if (refs.empty()) continue;
      const DwgtRef r = refs[rng() % refs.size()];
      const DwgtMapObject *named = nullptr;
      for (const DwgtMapObject &x : o)
        if (x.handle == r.value) named = &x;
      const DwgtMapObject &m = o[rng() % o.size()];
      if (!named || m.type == named->type || (r.width < 8 && m.handle >= (1ull << (8 * r.width)))) continue;
      return {DwgtWithRef(good, a.offset, f, r, m.handle), "a reference of " + hex(a.handle) + " to " +
                                                               hex(r.value) + " made " + hex(m.handle)};
    }
    case kSizeMoved: {
      const DwgtMapObject &a = o[i];
      static const int kMoves[] = {-8, -1, 1, 8, 16};
      const int moved = kMoves[rng() % 5];
      if (!IsEntityType(a.type) || !s.frames.count(a.offset)) continue;
      const DwgtFrame &f = s.frames.at(a.offset);
      return {DwgtWithSizeBits(good, a.offset, f, (uint32_t)((int)f.size_bits + moved)),
              "the size in bits of " + hex(a.handle) + " moved by " + std::to_string(moved)};
    }
    case kRetyped: {
      // Kinds whose fields are laid out alike (SOLID and TRACE, RAY and
      // XLINE, the 3-D vertices, the modeler entities; LINE and ARC, ten
      // doubles each) read each other's fields whole: of those only an
      // ARC made a LINE, whose angles then stand in the LINE's extrusion.
      static const uint8_t kTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 15, 16, 17, 18, 19, 27, 28, 31, 35, 40, 41, 44};
      static const std::vector<std::vector<int32_t>> kAlike = {{31, 32}, {40, 41}, {11, 12, 13}, {37, 38, 39},
                                                                {17, 19}};
      const DwgtMapObject &a = o[i];
      uint8_t t = kTypes[rng() % sizeof kTypes];
      if (!IsEntityType(a.type) || t == a.type || !s.frames.count(a.offset)) continue;
      bool alike = false;
      for (const auto &g : kAlike)
        alike = alike || (std::count(g.begin(), g.end(), a.type) && std::count(g.begin(), g.end(), (int32_t)t));
      if (alike && !(a.type == 17 && t == 19)) continue;
      std::string retyped = DwgtWithType(good, a.offset, s.frames.at(a.offset), t);
      if (retyped.empty()) continue;
      return {retyped, "the type of " + hex(a.handle) + " made " + std::to_string(t) + ", its check value anew"};
    }
    case kChainLink:
    case kRunLink:
    case kRefNone:
    case kRefSpace: {
      // A reference of the object: for the chain, a BLOCK_HEADER's to an
      // entity; for the run, an INSERT's or POLYLINE's to an entity; else
      // an entity's to a table record or object (for the space blocks a
      // block reference).  Made another entity or null, a handle no
      // object has or null, a space block.
      const DwgtMapObject &a = o[i];
      bool owner = a.type == 7 || a.type == 8 || a.type == 15 || a.type == 16 || a.type == 29 || a.type == 30;
      if (kind == kChainLink ? a.type != 49 : kind == kRunLink ? !owner : !IsEntityType(a.type)) continue;
      if (!s.frames.count(a.offset)) continue;
      const DwgtFrame &f = s.frames.at(a.offset);
      std::vector<DwgtRef> refs;
      for (const DwgtRef &r : DwgtHandleRefs(good, f)) {
        if (r.code < 2 || r.code > 5 || !s.types.count(r.value)) continue;
        int32_t named = s.types.at(r.value);
        bool fits = kind == kChainLink || kind == kRunLink ? IsEntityType(named)
                    : kind == kRefSpace                    ? named == 49
                                                           : !IsEntityType(named) && named != 48;
        if (fits) refs.push_back(r);
      }
      if (refs.empty()) continue;
      const DwgtRef r = refs[rng() % refs.size()];
      // A dimension style or MLINE style may be null (the project's own
      // writer leaves DIMENSIONs so): made null, it reads as such a file.
      const int32_t named = s.types.at(r.value);
      const bool may_be_null = kind == kRefNone && (named == 69 || named == 73);
      uint64_t made = 0;
      if (kind == kRefSpace) {
        made = s.spaces[rng() % 2];
      } else if (rng() % 4 != 0) {
        const DwgtMapObject &m = o[rng() % o.size()];
        made = m.handle;
        if (kind == kRefNone)
          while (s.types.count(made)) made += 0x35;
        else if (!IsEntityType(m.type))
          continue;
      }
      if (made == r.value || (made == 0 && may_be_null) || (r.width < 8 && made >= (1ull << (8 * r.width))))
        continue;
      return {DwgtWithRef(good, a.offset, f, r, made),
              "a reference of " + hex(a.handle) + " to " + hex(r.value) + " made " + hex(made)};
    }
    case kDataEnd: {
      // An entity's handle data cut short by bytes or run on by zeros past
      // its last reference, its size and check value made anew and the
      // offsets behind it moved.
      const DwgtMapObject &a = o[i];
      if (!IsEntityType(a.type) || !s.frames.count(a.offset)) continue;
      const int by = kDataEnds[rng() % (sizeof kDataEnds / sizeof *kDataEnds)];
      std::string changed = DwgtWithDataEnd(good, s.all, a.offset, s.frames.at(a.offset), by);
      if (changed.empty()) continue;
      return {changed, DataEndSaid(a.handle, by)};
    }
    default: {
      static const uint8_t kTypes[] = {0, 1, 2, 4, 5, 6, 7, 10, 11, 15, 17, 18, 19, 27, 28, 35, 40, 42, 44, 51, 72};
      const DwgtMapObject &a = o[i];
      uint32_t data = a.offset + 2;
      if ((uint8_t)good[a.offset + 1] & 0x80 || ((uint8_t)good[data] >> 6) != 1) continue;  // an 8-bit type
      if (a.type < 1 || a.type > 47) continue;
      uint8_t t = kTypes[rng() % sizeof kTypes];
      if (t == a.type) continue;
      b[data] = (char)(((uint8_t)b[data] & 0xC0) | t >> 2);
      b[data + 1] = (char)(((uint8_t)b[data + 1] & 0x3F) | (t & 3) << 6);
      return {b, "the type of " + hex(a.handle) + " made " + std::to_string(t)};
    }
    }
  }
  return {"", ""};
}

// What became of the damaged files: refused naming their place, read as
// their seeds, read otherwise with a message naming the file and a place,
// or read otherwise in silence (a fault).
struct Tally13 {
  int runs = 0, failed = 0, same = 0, told = 0, silent = 0;
  int by_kind[kDamageKinds] = {};
};

struct DwgxSweep13 : DwgxSweep {
  // The writer's own release-13 file and the library's release-13 copies
  // of the project's release-11/12 files, each with its objects and frames.
  void Seeds(std::vector<Seed13> *seeds)
  {
    seeds->resize(3);
    std::vector<Seed13> &out = *seeds;
    out[0].name = "sample-ac1012.dwg";
    out[0].bytes = ReadBytes(ZV_SOURCE_DIR "/drawingfile/dwg13/tests/fixtures/sample-ac1012.dwg");
    out[1].name = "sample-dwg.dwg as release 13";
    out[1].bytes = AsRelease13(ZV_SOURCE_DIR "/dwg/tests/fixtures/sample-dwg.dwg", Path("sample13.dwg"));
    out[2].name = "sample-ac1009.dwg as release 13";
    out[2].bytes =
        AsRelease13(ZV_SOURCE_DIR "/drawingfile/dwg12/tests/fixtures/sample-ac1009.dwg", Path("ac1009r13.dwg"));
    for (Seed13 &s : out) {
      SCOPED_TRACE(s.name);
      ASSERT_GT(s.bytes.size(), 2000u);
      ASSERT_EQ(s.bytes.substr(0, 6), "AC1012");
      std::string seed_path = Path("seed13.dwg");
      FILE *f = fopen(seed_path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      fwrite(s.bytes.data(), 1, s.bytes.size(), f);
      fclose(f);
      s.all = DwgtR13Objects(seed_path);
      s.frames = DwgtR13Frames(seed_path);
      for (const DwgtMapObject &x : s.all)
        if (x.type >= 0) s.objects.push_back(x), s.types[x.handle] = x.type;
      ASSERT_TRUE(DwgtSpaceBlocks(seed_path, &s.spaces[0], &s.spaces[1]));
      ASSERT_GT(s.objects.size(), 20u);
      s.map_at = Le(s.bytes, 25 + 18 + 1, 4);
      s.map_size = Le(s.bytes, 25 + 18 + 5, 4);
    }
  }

  // The seed's own load, which tells nothing of it with its place (a kind
  // not converted is told without one).
  void Base(const Seed13 &s, SweepLoad *base)
  {
    *base = Load(s.bytes, "swept13.dwg");
    ASSERT_EQ(base->status, 0) << base->out;
    ASSERT_EQ(base->out.find("at byte "), std::string::npos) << base->out;
    ASSERT_EQ(base->out.find("swept13.dwg"), std::string::npos) << base->out;
    ASSERT_GT(base->entities.size(), 10u);
  }

  // One damaged file of the seed loaded and judged into the tally.
  void Judge(const Seed13 &s, const SweepLoad &base, int kind, const std::string &bytes, const std::string &what,
             Tally13 *t)
  {
    SweepLoad l = Load(bytes, "swept13.dwg");
    t->runs++;
    t->by_kind[kind]++;
    std::string where = s.name + ": " + what;
    for (const char *fault : {"AddressSanitizer", "runtime error:"})
      ASSERT_EQ(l.out.find(fault), std::string::npos) << where << "\n" << l.out;
    if (l.status != 0) {
      t->failed++;
      EXPECT_NE(l.out.find("DWGR-READ_FAILED"), std::string::npos) << where << "\n" << l.out;
      EXPECT_NE(l.out.find("swept13.dwg cannot be read: "), std::string::npos) << where << "\n" << l.out;
      EXPECT_NE(l.out.find("(at byte "), std::string::npos) << where << "\n" << l.out;
      return;
    }
    // Read as the seed: the same records, the same blocks holding them.
    if (SweptUnwrapped(l.entities) == SweptUnwrapped(base.entities) &&
        SweptUnwrapped(l.blocks) == SweptUnwrapped(base.blocks)) {
      t->same++;
      return;
    }
    // Read otherwise: the file and the place said, and what was lost when
    // fewer records came.
    bool said = l.out.find("DWGR-") != std::string::npos && l.out.find("swept13.dwg") != std::string::npos &&
                l.out.find("at byte ") != std::string::npos &&
                (l.entities.size() >= base.entities.size() || l.out.find("left out") != std::string::npos ||
                 l.out.find(" lost") != std::string::npos);
    if (said) {
      t->told++;
      return;
    }
    t->silent++;
    ADD_FAILURE() << kDamageNames[kind] << ": " << where << ": " << l.entities.size() << " of "
                  << base.entities.size() << " entity records, other or fewer, without a word\n" << l.out;
  }
};

void PrintTally(const char *what, const Tally13 &t)
{
  printf("%s: %d runs (%d failed naming their place, %d read as their seeds, %d read otherwise with a message), "
         "%d silent;",
         what, t.runs, t.failed, t.same, t.told, t.silent);
  const char *gap = " ";
  for (int k = 0; k < kDamageKinds; k++)
    if (t.by_kind[k]) printf("%s%s %d", gap, kDamageNames[k], t.by_kind[k]), gap = ", ";
  printf("\n");
}

TEST_F(DwgxSweep13, NoDamagedFileOfRelease13IsReadOtherwiseInSilence)
{
  std::vector<Seed13> seeds;
  ASSERT_NO_FATAL_FAILURE(Seeds(&seeds));
  std::mt19937 rng(1313);
  Tally13 t;
  for (Seed13 &s : seeds) {
    SCOPED_TRACE(s.name);
    SweepLoad base;
    ASSERT_NO_FATAL_FAILURE(Base(s, &base));
    // The kinds of a valid check value made anew are fewer a seed here;
    // ZV_SWEEP13_ROUNDS times as many of every kind for a longer sweep.
    const int rounds = std::max(1, getenv("ZV_SWEEP13_ROUNDS") ? atoi(getenv("ZV_SWEEP13_ROUNDS")) : 1);
    for (int kind = 0; kind < kDamageKinds; kind++) {
      const int per_kind = rounds * (kind < kSizeMoved ? (s.objects.size() > 200 ? 32 : 20)
                                                       : (s.objects.size() > 200 ? 16 : 10));
      for (int n = 0; n < per_kind; n++) {
        auto [bytes, what] = Damage13(s, kind, rng);
        if (bytes.empty() || bytes == s.bytes) continue;
        ASSERT_NO_FATAL_FAILURE(Judge(s, base, kind, bytes, what, &t));
      }
    }
  }
  PrintTally("DWG release 13 swept", t);
  for (int k = 0; k < kDamageKinds; k++) EXPECT_GT(t.by_kind[k], 10) << kDamageNames[k];
  EXPECT_EQ(t.silent, 0);
}

// Every entity of every seed with its size in bits moved by each of -8,
// -1, +1, +8 and +16 bits and its handle data cut short by 1, 2 and 3
// bytes and run on by 1 and 4, and every entity reference of every
// BLOCK_HEADER, INSERT and POLYLINE made null, the entity before the one
// it names and the one after (in the file), each under a check value made
// anew.  Minutes under the sanitizers: run by hand
// (--gtest_also_run_disabled_tests).
TEST_F(DwgxSweep13, DISABLED_EveryEntitysSizeAndEveryChainLinkOfRelease13)
{
  std::vector<Seed13> seeds;
  ASSERT_NO_FATAL_FAILURE(Seeds(&seeds));
  Tally13 t;
  for (Seed13 &s : seeds) {
    SCOPED_TRACE(s.name);
    SweepLoad base;
    ASSERT_NO_FATAL_FAILURE(Base(s, &base));
    const std::vector<DwgtMapObject> &o = s.objects;
    for (size_t i = 0; i < o.size(); i++) {
      const DwgtMapObject &a = o[i];
      if (!s.frames.count(a.offset)) continue;
      const DwgtFrame &f = s.frames.at(a.offset);
      for (int moved : {-8, -1, 1, 8, 16}) {
        if (!IsEntityType(a.type)) break;
        ASSERT_NO_FATAL_FAILURE(Judge(s, base, kSizeMoved,
                                      DwgtWithSizeBits(s.bytes, a.offset, f, (uint32_t)((int)f.size_bits + moved)),
                                      "the size in bits of " + DwgtHex(a.handle) + " moved by " + std::to_string(moved),
                                      &t));
      }
      for (int by : kDataEnds) {
        if (!IsEntityType(a.type)) break;
        ASSERT_NO_FATAL_FAILURE(Judge(s, base, kDataEnd, DwgtWithDataEnd(s.bytes, s.all, a.offset, f, by),
                                      DataEndSaid(a.handle, by), &t));
      }
      const bool owner = a.type == 7 || a.type == 8 || a.type == 15 || a.type == 16 || a.type == 29 || a.type == 30;
      if (a.type != 49 && !owner) continue;
      for (const DwgtRef &r : DwgtHandleRefs(s.bytes, f)) {
        if (r.code < 2 || r.code > 5 || !s.types.count(r.value) || !IsEntityType(s.types.at(r.value))) continue;
        size_t at = 0;
        while (at < o.size() && o[at].handle != r.value) at++;
        std::vector<uint64_t> made = {0};
        if (at > 0) made.push_back(o[at - 1].handle);
        if (at + 1 < o.size()) made.push_back(o[at + 1].handle);
        for (uint64_t m : made) {
          if (m == r.value || (r.width < 8 && m >= (1ull << (8 * r.width)))) continue;
          ASSERT_NO_FATAL_FAILURE(Judge(s, base, a.type == 49 ? kChainLink : kRunLink,
                                        DwgtWithRef(s.bytes, a.offset, f, r, m),
                                        "a reference of " + DwgtHex(a.handle) + " to " + DwgtHex(r.value) +
                                            " made " + DwgtHex(m),
                                        &t));
        }
      }
    }
  }
  PrintTally("DWG release 13, every entity's size and every chain link", t);
  EXPECT_EQ(t.silent, 0);
}

}  // namespace
