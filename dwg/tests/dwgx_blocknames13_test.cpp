// A release-13 BLOCK_HEADER renamed to the name of a block before it (a
// record renamed under a check value made anew): the name stands for the
// first block, as in DXF, but an INSERT names its block by handle, so the
// later block keeps its own entities under a name made up for it (the
// first of 001_NAME, 002_NAME, ... that no block bears), the INSERTs of
// its handle place it, and it is told.
#include "drawingfile/drawing/tests/dwgd.h"
#include "drawingfile/read/tests/dwgt_objects.h"
#include "drawingfile/read/tests/dwgt_refs.h"
#include "dwgx_sweep.h"

namespace blocknames13 {

struct DwgxBlockNames13 : DwgxSweep {
  // A drawing of the blocks named, the k-th holding one LINE to (0, k + 1),
  // and in model space an INSERT of each at (k, 0); saved as release 13.
  std::string Drawing(const std::vector<std::string> &names)
  {
    return SavedR13(Path("names.dwg"), [&](DwgdBuilder &b) { PlaceBlocks(b, names); });
  }

  // The file with the name of the BLOCK_HEADER named from (a TV: its BS
  // length of one byte, then its characters) made to, of the same length,
  // its check value made anew.
  std::string Renamed(const std::string &bytes, const std::string &from, const std::string &to)
  {
    EXPECT_EQ(from.size(), to.size());
    std::string path = Written("renamed.dwg", bytes), out = bytes;
    const std::map<uint32_t, DwgtFrame> frames = DwgtR13Frames(path);
    DwgtBits tv;
    tv.BS((uint16_t)from.size());
    for (char c : from) tv.RC((uint8_t)c);
    const int width = (int)tv.bits;
    int found = 0;
    for (const DwgtMapObject &o : DwgtOfType(DwgtR13Objects(path), 49)) {
      const DwgtFrame &f = frames.at(o.offset);
      const uint64_t data = (uint64_t)f.data_offset * 8;
      for (uint64_t at = 0; at + (uint64_t)width <= f.size_bits; at++) {
        bool same = true;
        for (int i = 0; same && i < width; i++)
          same = DwgtBitsAt(bytes, data + at + (uint64_t)i, 1) == (uint64_t)((tv.bytes[i / 8] >> (7 - i % 8)) & 1);
        if (!same) continue;
        for (size_t c = 0; c < to.size(); c++) DwgtPutBits(out, data + at + 10 + 8 * c, 8, (uint8_t)to[c]);
        DwgtRecheck(out, o.offset, f);
        found++;
        break;
      }
    }
    EXPECT_EQ(found, 1) << from;
    return out;
  }
};

// The blocks of a load by name, each with the entities it holds.
std::map<std::string, std::string> ByName(const SweepLoad &l)
{
  std::map<std::string, std::string> out;
  for (const std::string &b : SweptUnwrapped(l.blocks)) {
    size_t end = b.find('\n');
    out[b.substr(0, end)] = end == std::string::npos ? "" : b.substr(end);
  }
  return out;
}

TEST_F(DwgxBlockNames13, ABlockHeaderGivenAnEarlierBlocksNameKeepsItsEntitiesUnderANameOfItsOwn)
{
  const struct {
    const char *what;
    std::vector<std::string> names;                       // as written
    std::vector<std::pair<std::string, std::string>> renamed;
    std::map<std::string, std::string> read_as;           // the block written under the first as the second
  } cases[] = {
      {"BB renamed BA", {"BA", "BB"}, {{"BB", "BA"}}, {{"BA", "BA"}, {"BB", "001_BA"}}},
      {"BB and BC renamed BA", {"BA", "BB", "BC"}, {{"BB", "BA"}, {"BC", "BA"}},
       {{"BA", "BA"}, {"BB", "001_BA"}, {"BC", "002_BA"}}},
      // A name made up never takes the name of a block of the drawing.
      {"BB renamed BA beside 001_BA", {"BA", "001_BA", "BB"}, {{"BB", "BA"}},
       {{"BA", "BA"}, {"001_BA", "001_BA"}, {"BB", "002_BA"}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string sound = Drawing(c.names);
    ASSERT_FALSE(sound.empty());
    const SweepLoad base = Load(sound, "sound13.dwg");
    ASSERT_EQ(base.status, 0) << base.out;
    ASSERT_EQ(base.out.find("DWGR-"), std::string::npos) << base.out;
    std::string bytes = sound;
    for (const auto &[from, to] : c.renamed) bytes = Renamed(bytes, from, to);
    const SweepLoad l = Load(bytes, "damaged13.dwg");
    ASSERT_EQ(l.status, 0) << l.out;
    // Each block holds the entities it was written with, under the name
    // it is read as.
    const std::map<std::string, std::string> was = ByName(base), is = ByName(l);
    EXPECT_EQ(is.size(), was.size()) << l.out;
    for (const auto &[written, read] : c.read_as) {
      ASSERT_TRUE(is.count(read)) << read << "\n" << l.out;
      EXPECT_EQ(is.at(read), was.at(written)) << read;
    }
    // Each INSERT places the block of its handle: the entity records are
    // the sound drawing's with the block names read.
    std::vector<std::string> want;
    for (std::string e : base.entities) {
      for (const auto &[written, read] : c.read_as) {
        const std::string name = "\"" + written + "\"";
        size_t at = e.find(name);
        if (at != std::string::npos && written != read) {
          e.replace(at, name.size(), "\"" + read + "\"");
          break;
        }
      }
      want.push_back(e);
    }
    EXPECT_EQ(SweptUnwrapped(l.entities), SweptUnwrapped(want)) << l.out;
    for (const auto &[written, read] : c.read_as) {
      if (written == read) continue;
      EXPECT_NE(l.out.find("damaged13.dwg defines the block 'BA' again (handle "), std::string::npos) << l.out;
      EXPECT_NE(l.out.find("the later is read as the block '" + read + "', which the inserts of its handle place"),
                std::string::npos)
          << l.out;
    }
  }
}

}  // namespace blocknames13
