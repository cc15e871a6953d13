// Every link of every entity of the release-13 seeds changed, one at a
// time, through the whole load: the links to the entities before and
// after it, its owner and its entity mode, a BLOCK_HEADER's first and last
// entity (a space block's written where it names none), an INSERT's or
// POLYLINE's links to its run; each made null, a handle no object has,
// the entity after the next, the entity before, an entity of another
// block, one of model space, a VERTEX of a polyline's run, another block's
// ENDBLK and model space's (the mode each other mode); and each entity of
// a block linking on to a model-space entity that links back to it; the
// object made anew with its check value.  The load reads the seed's
// entity records, or tells what it read otherwise: each record it lost
// counted in a message that says it was left out or lost, a record of the
// seed's filed in a block that does not hold it told as read there, and
// any other difference in a message naming the file and a byte; a record
// filed twice is a fault whatever is told.  It
// is refused only where nothing stands in for what was damaged: the block
// an INSERT, MINSERT or DIMENSION places (counted apart); a reference of
// any other kind is read with its default, an owner where its chain puts
// it.  Seeds: the writer's own
// release-13 file and the library's release-13 copy of a release-12 file.
#include <cctype>
#include <cstdlib>
#include <set>

#include "drawingfile/read/tests/dwgt_objects.h"
#include "drawingfile/read/tests/dwgt_refs.h"
#include "dwgx_links13.h"
#include "dwgx_sweep.h"

namespace linksweep13 {

bool IsAnEntity(int32_t type) { return type >= 1 && type <= 47 && type != 42; }
bool IsRunOwner(int32_t type) { return type == 7 || type == 8 || type == 15 || type == 16 || type == 29 || type == 30; }
bool IsVertex(int32_t type) { return type >= 10 && type <= 14; }

// An entity of a seed: where it stands and what owns it (by its entity
// mode: 1 paper space, 2 model space; 0 the owner its handle data name).
struct Entity {
  DwgtMapObject object;
  uint8_t mode;
  uint64_t owner;
};

// A handle reference's value resolved against the object's own handle.
uint64_t Resolved(uint64_t self, int code, uint64_t value)
{
  switch (code) {
  case 6: return self + 1;
  case 8: return self - 1;
  case 10: return self + value;
  case 12: return self - value;
  default: return value;
  }
}

struct Seed {
  std::string name, bytes;
  std::vector<DwgtMapObject> all;
  std::map<uint32_t, DwgtFrame> frames;
  std::map<uint64_t, int32_t> types;
  std::vector<Entity> entities;   // by handle
  uint64_t model = 0, paper = 0;
  uint64_t model_endblk = 0;      // model space's ENDBLK, which its BLOCK_HEADER names last
  uint64_t none = 0;              // a handle no object has
};

// What a load printed says was left out or lost: the records it counts.
size_t ToldLost(const std::string &out)
{
  size_t told = 0;
  for (size_t at = 0; (at = out.find("DWGR-LIBRARY_NOTICE", at)) != std::string::npos; at++) {
    size_t text = out.find(".dwg: ", at), end = out.find("*** ", at + 1);
    if (text == std::string::npos) continue;
    std::string line = out.substr(text + 6, end == std::string::npos ? std::string::npos : end - text - 6);
    if (line.find("left out") == std::string::npos && line.find(" lost") == std::string::npos) continue;
    // What a run no longer reaches is counted by its own message.
    if (line.find("what its run") != std::string::npos || line.find("what their runs") != std::string::npos) continue;
    std::string said = line.substr(0, line.find(" ("));
    size_t digit = said.find_first_of("0123456789");
    told += digit == std::string::npos ? 1 : (size_t)atoi(said.c_str() + digit);
  }
  return told;
}

// The records of each block of a load (as SweepLoad holds them) by the
// block's name.
std::map<std::string, std::map<std::string, int>> HeldByName(const std::vector<std::string> &blocks)
{
  std::map<std::string, std::map<std::string, int>> out;
  for (const std::string &b : blocks) {
    size_t at = b.find("\n  ");
    std::map<std::string, int> &held = out[b.substr(0, at)];
    while (at != std::string::npos) {
      size_t next = b.find("\n  ", at + 3);
      std::string r = b.substr(at + 3, next == std::string::npos ? std::string::npos : next - at - 3);
      r.erase(std::remove(r.begin(), r.end(), ' '), r.end());
      held[r]++;
      at = next;
    }
  }
  return out;
}

// A record of the seed's (of records, sorted) that a load files in a block
// whose seed's block does not hold it -- moved there from a space or
// another block -- as the block's name and the record, or empty.  A
// record changed where it stands is no seed's.
std::string FiledElsewhere(const std::vector<std::string> &records, const std::vector<std::string> &seed,
                           const std::vector<std::string> &load)
{
  auto want = HeldByName(seed);
  for (const auto &[name, held] : HeldByName(load))
    for (const auto &[r, n] : held)
      if (n > want[name][r] && std::binary_search(records.begin(), records.end(), r)) return name + ": " + r;
  return "";
}

struct Tally {
  int runs = 0, same = 0, told = 0, refused_block = 0, refused = 0, silent = 0, twice = 0;
};

// Whether a load filed a record of the seed more often than the seed holds
// it (an entity read twice, or into two owners): the first such, or empty.
std::string FiledTwice(const std::vector<std::string> &want, const std::vector<std::string> &got)
{
  std::map<std::string, int> held;
  for (const std::string &r : want) held[r]++;
  for (const std::string &r : got) {
    auto at = held.find(r);
    if (at != held.end() && --at->second < 0) return r;
  }
  return "";
}

struct DwgxLinkSweep13 : DwgxSweep {
  bool Prepare(Seed *s)
  {
    std::string path = Path("linkseed13.dwg");
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    fwrite(s->bytes.data(), 1, s->bytes.size(), f);
    fclose(f);
    s->all = DwgtR13Objects(path);
    s->frames = DwgtR13Frames(path);
    if (!DwgtSpaceBlocks(path, &s->model, &s->paper)) return false;
    for (const DwgtMapObject &o : s->all) s->types[o.handle] = o.type;
    for (const DwgtMapObject &o : s->all) {
      if (!IsAnEntity(o.type) || !s->frames.count(o.offset)) continue;
      const DwgtFrame &fr = s->frames.at(o.offset);
      const DwgtCommon c = DwgtCommonOf(s->bytes, fr);
      const std::vector<DwgtRef> refs = DwgtHandleRefs(s->bytes, fr);
      uint64_t owner = c.mode == 0 && !refs.empty() ? Resolved(o.handle, refs[0].code, refs[0].value) : 0;
      s->entities.push_back({o, c.mode, owner});
    }
    std::sort(s->entities.begin(), s->entities.end(),
              [](const Entity &a, const Entity &b) { return a.object.handle < b.object.handle; });
    // The space BLOCK_HEADER names its ENDBLK last.
    for (const DwgtMapObject &o : s->all)
      if (o.handle == s->model && s->frames.count(o.offset)) {
        const std::vector<DwgtRef> refs = DwgtHandleRefs(s->bytes, s->frames.at(o.offset));
        if (!refs.empty()) s->model_endblk = Resolved(o.handle, refs.back().code, refs.back().value);
      }
    if (!s->types.count(s->model_endblk) || s->types.at(s->model_endblk) != 5) return false;
    s->none = 0xB7;
    while (s->types.count(s->none)) s->none++;
    return s->entities.size() > 20;
  }

  // The handles a link of the entity k is made: null, none, the entity
  // after the next and the one before, an entity of another block, of
  // model space, a VERTEX of another run, another block's ENDBLK and model
  // space's.
  std::vector<uint64_t> Targets(const Seed &s, size_t k)
  {
    const Entity &e = s.entities[k];
    std::vector<uint64_t> out = {0, s.none};
    if (k + 2 < s.entities.size()) out.push_back(s.entities[k + 2].object.handle);
    if (k > 0) out.push_back(s.entities[k - 1].object.handle);
    auto first = [&](auto fits) {
      for (const Entity &o : s.entities)
        if (o.object.handle != e.object.handle && fits(o)) return o.object.handle;
      return (uint64_t)0;
    };
    // Of another block: an entity (no BLOCK or ENDBLK) of a BLOCK_HEADER
    // other than the entity's owner.
    uint64_t block = first([&](const Entity &o) {
      return o.mode == 0 && o.owner != e.owner && s.types.count(o.owner) && s.types.at(o.owner) == 49 &&
             o.owner != s.model && o.owner != s.paper && o.object.type != 4 && o.object.type != 5;
    });
    uint64_t model = first([&](const Entity &o) { return o.mode == 2; });
    uint64_t vertex = first([&](const Entity &o) {
      return IsVertex(o.object.type) && o.owner != e.object.handle && o.owner != e.owner;
    });
    uint64_t endblk = first([&](const Entity &o) {
      return o.object.type == 5 && o.mode == 0 && o.owner != e.owner && s.types.count(o.owner) &&
             s.types.at(o.owner) == 49 && o.owner != s.model && o.owner != s.paper;
    });
    for (uint64_t h : {block, model, vertex, endblk, s.model_endblk})
      if (h) out.push_back(h);
    return out;
  }

  void Judge(const Seed &s, const SweepLoad &base, const std::string &bytes, const std::string &what, Tally *t)
  {
    if (bytes.empty()) return;
    SweepLoad l = Load(bytes, "links13.dwg");
    t->runs++;
    std::string where = s.name + ": " + what;
    for (const char *fault : {"AddressSanitizer", "runtime error:"})
      ASSERT_EQ(l.out.find(fault), std::string::npos) << where << "\n" << l.out;
    if (l.status != 0) {
      // Refused only where nothing stands in: the block of an INSERT,
      // MINSERT or DIMENSION, which has no default.
      bool block = l.out.find(" for its block ") != std::string::npos ||
                   l.out.find("no object for its block (") != std::string::npos;
      if (block) {
        t->refused_block++;
        return;
      }
      t->refused++;
      ADD_FAILURE() << where << ": refused\n" << l.out;
      return;
    }
    const std::vector<std::string> got = SweptUnwrapped(l.entities), want = SweptUnwrapped(base.entities);
    if (got == want && SweptUnwrapped(l.blocks) == SweptUnwrapped(base.blocks)) {
      t->same++;
      return;
    }
    // A record filed twice is a fault whatever the load says of it.
    const std::string twice = FiledTwice(want, got);
    if (!twice.empty()) {
      t->twice++;
      ADD_FAILURE() << where << ": a record filed twice\n  " << twice.substr(0, 160) << "\n" << l.out;
      return;
    }
    // Read otherwise: told with the file and a byte, and every record lost
    // (of those fewer than the seed's) counted as left out or lost.
    std::string shown;
    SweptMissing(want, got, &shown);
    const size_t lost = want.size() > got.size() ? want.size() - got.size() : 0;
    // A record filed in a block that the seed's block does not hold (of a
    // space, or of another block) is told as read there.
    const std::string moved = FiledElsewhere(want, base.blocks, l.blocks);
    if (!moved.empty() && l.out.find("it is read in that block") == std::string::npos) {
      t->silent++;
      ADD_FAILURE() << where << ": filed in a block that does not hold it, untold\n  " << moved.substr(0, 200)
                    << "\n" << l.out;
      return;
    }
    const bool said = l.out.find("DWGR-") != std::string::npos && l.out.find("links13.dwg") != std::string::npos &&
                      l.out.find("at byte ") != std::string::npos;
    const size_t told = ToldLost(l.out);
    if (said && told >= lost) {
      t->told++;
      return;
    }
    t->silent++;
    ADD_FAILURE() << where << ": " << got.size() << " of " << want.size() << " entity records, " << lost
                  << " lost, " << told << " told lost" << shown << "\n" << l.out;
  }

  void Sweep(Seed &s, Tally *t)
  {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(Prepare(&s));
    SweepLoad base = Load(s.bytes, "links13.dwg");
    ASSERT_EQ(base.status, 0) << base.out;
    ASSERT_EQ(base.out.find("at byte "), std::string::npos) << base.out;
    const std::string &b = s.bytes;
    auto hex = DwgtHex;
    for (size_t k = 0; k < s.entities.size(); k++) {
      const Entity &e = s.entities[k];
      const DwgtMapObject &o = e.object;
      const DwgtFrame &f = s.frames.at(o.offset);
      const std::string of = hex(o.handle);
      const std::vector<uint64_t> targets = Targets(s, k);
      for (uint64_t to : targets) {
        ASSERT_NO_FATAL_FAILURE(Judge(s, base, DwgtWithLink(b, s.all, o.handle, o.offset, f, kLinkBefore, to),
                                      of + "'s link back made " + hex(to), t));
        ASSERT_NO_FATAL_FAILURE(Judge(s, base, DwgtWithLink(b, s.all, o.handle, o.offset, f, kLinkAfter, to),
                                      of + "'s link on made " + hex(to), t));
        if (e.mode == 0) {
          ASSERT_NO_FATAL_FAILURE(Judge(s, base, DwgtWithLink(b, s.all, o.handle, o.offset, f, kLinkOwner, to),
                                        of + "'s owner made " + hex(to), t));
        }
      }
      for (uint8_t mode = 0; mode < 3; mode++) {
        if (mode == e.mode) continue;
        ASSERT_NO_FATAL_FAILURE(Judge(s, base, DwgtWithMode(b, s.all, o.offset, f, mode),
                                      of + "'s mode made " + std::to_string(mode), t));
      }
      // An INSERT's or POLYLINE's links to its run.
      if (IsRunOwner(o.type)) {
        const std::vector<DwgtRef> refs = DwgtHandleRefs(b, f);
        for (size_t n = 0; n < refs.size(); n++) {
          const uint64_t named = Resolved(o.handle, refs[n].code, refs[n].value);
          bool sub = false;
          for (const Entity &x : s.entities) sub = sub || (x.object.handle == named && x.owner == o.handle);
          if (!sub) continue;
          for (uint64_t to : targets)
            ASSERT_NO_FATAL_FAILURE(Judge(s, base, DwgtWithRefAt(b, s.all, o.offset, f, n, to),
                                          of + "'s run link " + std::to_string(n) + " made " + hex(to), t));
        }
      }
    }
    // Each entity of a block linking on to a model-space entity that links
    // back to it: two links pulling the entity into the block's chain.
    for (const Entity &e : s.entities) {
      const bool of_a_block = e.mode == 0 && s.types.count(e.owner) && s.types.at(e.owner) == 49 &&
                              e.owner != s.model && e.owner != s.paper;
      if (!of_a_block || e.object.type == 4 || e.object.type == 5) continue;
      for (const Entity &m : s.entities) {
        if (m.mode != 2 || m.object.type == 4 || m.object.type == 5) continue;
        const std::string one = DwgtWithLink(b, s.all, e.object.handle, e.object.offset,
                                             s.frames.at(e.object.offset), kLinkAfter, m.object.handle);
        ASSERT_NO_FATAL_FAILURE(Judge(s, base,
                                            DwgtWithLinkIn(Path("relink13.dwg"), one, m.object.handle, kLinkBefore,
                                                           e.object.handle),
                                      hex(e.object.handle) + " and the model-space " + hex(m.object.handle) +
                                          " linked to each other",
                                      t));
        break;
      }
    }
    // Each BLOCK_HEADER's first and last entity; a space block's written.
    for (const DwgtMapObject &o : s.all) {
      if (o.type != 49 || !s.frames.count(o.offset)) continue;
      const DwgtFrame &f = s.frames.at(o.offset);
      std::vector<std::pair<int, uint64_t>> refs = DwgtRefPairs(b, f);
      // The BLOCK, first, last and ENDBLK behind the owner, the extension
      // dictionary and one more (the form the reader takes); a space
      // block's BLOCK and ENDBLK alone.
      const bool listed = refs.size() >= 7;
      if (refs.size() < 5) continue;
      uint64_t ends[2] = {0, 0};
      if (!listed) {
        for (const Entity &e : s.entities) {
          const bool ours = e.mode == (o.handle == s.paper ? 1 : o.handle == s.model ? 2 : 9);
          if (!ours) continue;
          if (!ends[0]) ends[0] = e.object.handle;
          ends[1] = e.object.handle;
        }
        if (!ends[0]) continue;
      }
      const size_t at = 4;  // behind the BLOCK
      for (int end = 0; end < 2; end++) {
        size_t k = 0;
        const uint64_t named = listed ? refs[at + end].second : ends[end];
        while (k < s.entities.size() && s.entities[k].object.handle != named) k++;
        if (k == s.entities.size()) continue;
        for (uint64_t to : Targets(s, k)) {
          std::vector<std::pair<int, uint64_t>> changed = refs;
          if (listed) {
            changed[at + end] = {4, to};
          } else {
            uint64_t made[2] = {ends[0], ends[1]};
            made[end] = to;
            changed.insert(changed.begin() + (long)at, {{4, made[0]}, {4, made[1]}});
          }
          ASSERT_NO_FATAL_FAILURE(Judge(s, base, DwgtRewritten(b, s.all, o.offset, f, changed),
                                        "BLOCK_HEADER " + hex(o.handle) + (end ? "'s last" : "'s first") +
                                            " made " + hex(to),
                                        t));
        }
      }
    }
  }
};

void Print(const char *seed, const Tally &t)
{
  printf("%s: %d runs: %d read as the seed, %d read otherwise and told, %d refused for a block reference, %d "
         "refused otherwise, %d silent, %d filing a record twice\n",
         seed, t.runs, t.same, t.told, t.refused_block, t.refused, t.silent, t.twice);
}

TEST_F(DwgxLinkSweep13, EveryLinkOfEveryEntityChangedIsReadOrTold)
{
  std::vector<Seed> seeds(2);
  seeds[0].name = "sample-ac1012.dwg";
  seeds[0].bytes = ReadBytes(ZV_SOURCE_DIR "/drawingfile/dwg13/tests/fixtures/sample-ac1012.dwg");
  seeds[1].name = "sample-ac1009.dwg as release 13";
  seeds[1].bytes =
      AsRelease13(ZV_SOURCE_DIR "/drawingfile/dwg12/tests/fixtures/sample-ac1009.dwg", Path("ac1009r13.dwg"));
  Tally all;
  for (Seed &s : seeds) {
    ASSERT_GT(s.bytes.size(), 2000u) << s.name;
    Tally t;
    ASSERT_NO_FATAL_FAILURE(Sweep(s, &t));
    Print(s.name.c_str(), t);
    all.runs += t.runs, all.silent += t.silent, all.refused += t.refused, all.twice += t.twice;
    EXPECT_GT(t.runs, 500) << s.name;
  }
  EXPECT_EQ(all.silent, 0);
  EXPECT_EQ(all.refused, 0);
  EXPECT_EQ(all.twice, 0);
}

}  // namespace linksweep13
