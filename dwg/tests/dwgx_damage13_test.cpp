// Release-13 objects whose structure disagrees, each under a check value
// made anew, through the whole load: the writer's own release-13 file
// with one field of one object changed.  An entity's size in bits moved
// is read from where its fields end, and said so; an ARC read as a LINE
// is left out, and said so; a BLOCK_HEADER whose first or last entity
// names another entity or none is told at its place and its block read
// whole all the same; an INSERT whose link to its first ATTRIB names
// another entity or none is told, and so is the ATTRIB its run no longer
// reaches; a reference to a handle no object has, to an object of another
// kind or to none where the record calls for one is read with its default
// and told, as is a table record the object map lacks and a viewport
// record whose VIEWPORT is left out; handle data read one place off are
// left out; references in relative forms read as their absolute forms; a
// BLOCK entity of no block of its own is read as none; a table record
// whose data do not read, a control's entry that is no record of its
// table and a missing named-object dictionary are read with their
// defaults; a block reference to no block, to a space block or to a block
// whose record does not read refuses the file naming the entity, its
// place and the handle found.
#include "drawingfile/read/tests/dwgt_objects.h"
#include "drawingfile/read/tests/dwgt_refs.h"
#include "dwgx_links13.h"
#include "dwgx_sweep.h"

namespace damage13 {

const std::string kSeed = ZV_SOURCE_DIR "/drawingfile/dwg13/tests/fixtures/sample-ac1012.dwg";

std::string Hex(uint64_t v) { return DwgtHex(v); }

// What a damaged copy must come to: read as the seed, read with records
// fewer, or refused; and what the load says of it.
enum Outcome { kSame, kFewer, kRefused };

struct Row {
  std::string what;
  std::string bytes;
  Outcome outcome;
  size_t fewer;                    // entity records fewer than the seed's
  std::vector<std::string> says;   // in what the load printed
  size_t changed = 0;              // records that differ from the seed's
  std::string holds = "";          // in each record that differs (blanks out)
};

struct DwgxDamage13 : DwgxSweep {
  std::string seed;
  std::map<uint64_t, DwgtMapObject> objects;   // by handle
  std::map<uint32_t, DwgtFrame> frames;        // by offset
  std::vector<DwgtMapObject> all;               // in file order
  uint64_t model = 0, paper = 0;                // the space blocks
  SweepLoad base;                               // the seed's own load

  void SetUp() override
  {
    DwgxSweep::SetUp();
    seed = ReadBytes(kSeed);
    base = Load(seed, "seed13.dwg");
    ASSERT_EQ(base.status, 0) << base.out;
    all = DwgtR13Objects(kSeed);
    for (const DwgtMapObject &o : all) objects[o.handle] = o;
    frames = DwgtR13Frames(kSeed);
    ASSERT_TRUE(DwgtSpaceBlocks(kSeed, &model, &paper));
  }

  const DwgtMapObject &Object(uint64_t handle) { return objects.at(handle); }
  const DwgtFrame &Frame(uint64_t handle) { return frames.at(Object(handle).offset); }
  // The object's place as a notice or refusal gives it.
  std::string At(uint64_t handle) { return "at byte " + std::to_string(Object(handle).offset); }

  // The seed with reference number n (of the object's handle data, in
  // order) made value, of its width (and of code, when one is given).
  std::string WithRef(uint64_t handle, size_t n, uint64_t value, int code = -1, const std::string *from = nullptr)
  {
    std::vector<DwgtRef> refs = DwgtHandleRefs(seed, Frame(handle));
    EXPECT_LT(n, refs.size()) << Hex(handle);
    if (n >= refs.size()) return "";
    EXPECT_TRUE(refs[n].width == 8 || value < (1ull << (8 * refs[n].width))) << Hex(value);
    std::string b = from ? *from : seed;
    if (code >= 0) DwgtPutBits(b, refs[n].bit - 8, 4, (uint64_t)code);
    return DwgtWithRef(b, Object(handle).offset, Frame(handle), refs[n], value);
  }
  // The number of the first reference of the object's handle data whose
  // value is the handle, and of absolute code (2-5).
  size_t RefTo(uint64_t handle, uint64_t value)
  {
    std::vector<DwgtRef> refs = DwgtHandleRefs(seed, Frame(handle));
    for (size_t i = 0; i < refs.size(); i++)
      if (refs[i].value == value && refs[i].code >= 2 && refs[i].code <= 5) return i;
    ADD_FAILURE() << Hex(handle) << " names no " << Hex(value);
    return refs.size();
  }
  // The seed with a link of the entity made to (dwgx_links13.h), or with
  // its entity mode made mode: the object made anew.
  std::string Link(uint64_t handle, DwgtLink link, uint64_t to)
  {
    return DwgtWithLink(seed, all, handle, Object(handle).offset, Frame(handle), link, to);
  }
  std::string Mode(uint64_t handle, uint8_t mode)
  {
    return DwgtWithMode(seed, all, Object(handle).offset, Frame(handle), mode);
  }
  // A copy with a link of the entity made to, upon the copy's own changes.
  std::string LinkIn(const std::string &bytes, uint64_t handle, DwgtLink link, uint64_t to)
  {
    return DwgtWithLinkIn(Path("relink13.dwg"), bytes, handle, link, to);
  }
  // The place of an object in a copy whose objects moved.
  std::string AtIn(const std::string &bytes, uint64_t handle)
  {
    std::string path = Path("copy13.dwg");
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    for (const DwgtMapObject &o : DwgtR13Objects(path))
      if (o.handle == handle) return "at byte " + std::to_string(o.offset);
    return "?";
  }
  // The seed with the object map lacking the object of handle.
  std::string Unmapped(uint64_t handle)
  {
    std::vector<std::pair<uint64_t, int32_t>> map;
    for (const DwgtMapObject &o : all)
      if (o.handle != handle) map.push_back({o.handle, (int32_t)o.offset});
    std::sort(map.begin(), map.end());
    std::string written = DwgtMap(map), b = seed;
    const uint32_t map_at = Le(seed, 25 + 18 + 1, 4);
    b.replace(map_at, written.size(), written);
    return b;
  }

  // A handle of one byte that no object of the seed has.
  uint64_t NoObject()
  {
    uint64_t h = 0xB7;
    while (objects.count(h)) h++;
    return h;
  }

  void Check(const Row &r)
  {
    SCOPED_TRACE(r.what);
    ASSERT_FALSE(r.bytes.empty());
    ASSERT_NE(r.bytes, seed);
    SweepLoad l = Load(r.bytes, "damaged13.dwg");
    for (const char *fault : {"AddressSanitizer", "runtime error:"}) ASSERT_EQ(l.out.find(fault), std::string::npos);
    for (const std::string &s : r.says)
      EXPECT_NE(l.out.find(s), std::string::npos) << "no '" << s << "' in:\n" << l.out;
    // A copy whose change the format allows is read without a word.
    if (r.says.empty()) {
      EXPECT_EQ(l.out.find("damaged13.dwg"), std::string::npos) << l.out;
    }
    if (r.outcome == kRefused) {
      EXPECT_NE(l.status, 0) << l.out;
      EXPECT_NE(l.out.find("damaged13.dwg cannot be read: reading the "), std::string::npos) << l.out;
      return;
    }
    ASSERT_EQ(l.status, 0) << l.out;
    if (!r.says.empty()) {
      EXPECT_NE(l.out.find("DWG file "), std::string::npos) << l.out;
      EXPECT_NE(l.out.find("damaged13.dwg: "), std::string::npos) << l.out;
    }
    const std::vector<std::string> got = SweptUnwrapped(l.entities), want = SweptUnwrapped(base.entities);
    std::string lost, other, blocks;
    SweptMissing(want, got, &lost);
    EXPECT_EQ(got.size() + (r.outcome == kFewer ? r.fewer : 0), want.size()) << "lost:" << lost;
    EXPECT_EQ(SweptMissing(got, want, &other), r.changed) << "records the seed does not hold:" << other;
    std::vector<std::string> differ;
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(differ));
    for (const std::string &d : differ) EXPECT_NE(d.find(r.holds), std::string::npos) << r.holds << " not in " << d;
    if (r.outcome == kSame) {
      EXPECT_EQ(SweptMissing(SweptUnwrapped(base.blocks), SweptUnwrapped(l.blocks), &blocks), 0u) << blocks;
    }
  }
};

// The size in bits of an INSERT, a LINE, an ARC and an ELLIPSE moved by a
// bit or bytes either way: the handle data behind the fields end with the
// object, so each is read whole from there, and said so.  The LINE is the
// first of model space, where nothing after it would show a loss.
TEST_F(DwgxDamage13, ASizeInBitsMovedIsReadFromWhereTheFieldsEnd)
{
  const struct {
    uint64_t handle;
    int type;
    const char *kind;
  } entities[] = {{0x59, 7, "INSERT"}, {0x31, 19, "LINE"}, {0x3E, 17, "ARC"}, {0x67, 35, "ELLIPSE"}};
  for (const auto &e : entities) {
    ASSERT_EQ(Object(e.handle).type, e.type) << Hex(e.handle);
    const DwgtFrame &f = Frame(e.handle);
    for (int moved : {-8, -1, 1, 8, 16}) {
      Row r{std::string(e.kind) + " moved by " + std::to_string(moved),
            DwgtWithSizeBits(seed, Object(e.handle).offset, f, (uint32_t)((int)f.size_bits + moved)), kSame, 0,
            {std::string("the size in bits of the ") + e.kind + " record does not put its handle data where its "
             "fields end; it is read from where they end (handle " + Hex(e.handle) + ", " + At(e.handle) + ")"}};
      Check(r);
    }
  }
}

// The ends of the chains -- the first and last entity of model space (the
// LINE 31, the POINT 75), of paper space (the VIEWPORT 64, the LINE 66)
// and of the block DOOR (the LINE 29, the ATTDEF 2B) -- with their handle
// data cut short by 1 to 3 bytes, the offsets behind made anew: each is
// left out and said so, as an entity between the ends is.  Run on by 1
// to 4 bytes past the last reference: each is read, and the bytes told.
TEST_F(DwgxDamage13, TheEndsOfAChainWhoseHandleDataAreCutOrRunOnAreTold)
{
  std::vector<DwgtMapObject> all;
  for (const auto &[h, o] : objects) all.push_back(o);
  const struct {
    uint64_t handle;
    int type;
    const char *kind;
  } ends[] = {{0x31, 19, "LINE"}, {0x75, 27, "POINT"}, {0x64, 34, "VIEWPORT"},
              {0x66, 19, "LINE"}, {0x29, 19, "LINE"},  {0x2B, 3, "ATTDEF"}};
  for (const auto &e : ends) {
    ASSERT_EQ(Object(e.handle).type, e.type) << Hex(e.handle);
    const std::string place = "(handle " + Hex(e.handle) + ", " + At(e.handle) + ")";
    for (int by : {-1, -2, -3, 1, 2, 4}) {
      std::string bytes = DwgtWithDataEnd(seed, all, Object(e.handle).offset, Frame(e.handle), by);
      std::string what = std::string(e.kind) + " " + Hex(e.handle) + " by " + std::to_string(by);
      if (by < 0) {
        Check({what, bytes, kFewer, 1, {"a damaged entity is left out " + place}});
        continue;
      }
      const std::string run_on = "the handle data of the " + std::string(e.kind) + " record run on past its last "
                                 "reference (" + std::to_string(by) + (by == 1 ? " byte" : " bytes") + "); it is "
                                 "read, the bytes behind passed over " + place;
      Check({what, bytes, kSame, 0, {run_on}});
    }
  }
}

// An ARC retyped LINE keeps its size (ten doubles either way) but gives
// its angles to the LINE's extrusion, no direction: left out, and said so.
TEST_F(DwgxDamage13, AnArcRetypedLineIsLeftOut)
{
  for (uint64_t arc : {0x3Eull, 0x2Aull}) {  // of model space, of a block
    ASSERT_EQ(Object(arc).type, 17);
    Row r{"ARC " + Hex(arc) + " as a LINE", DwgtWithType(seed, Object(arc).offset, Frame(arc), 19), kFewer, 1,
          {"the fields of the LINE record hold values no such record has (an extrusion not of unit length, or a "
           "radius not above 0: the fields of another kind, or damaged); it is left out (handle " + Hex(arc) + ", " +
           At(arc) + ")"}};
    Check(r);
  }
}

// The BLOCK_HEADER 27 names its BLOCK 28, its entities 29 (first), 2A and
// 2B (last) and its ENDBLK 2C; the BLOCK_HEADER 2D names 2E, 2F, 2F, 30.
// The first or last entity made another of the block, one of the other
// block or null: told at the BLOCK_HEADER, and the block read whole.  The
// BLOCK entity made the other block's BLOCK, an ENDBLK, a VERTEX or an
// entity of the block: no BLOCK of its own, as a null one, so the block is
// read without it from its first entity, and told.
TEST_F(DwgxDamage13, ABlockChainPointedElsewhereIsToldAndReadWhole)
{
  ASSERT_EQ(Object(0x27).type, 49);
  ASSERT_EQ(Object(0x2D).type, 49);
  const size_t block = RefTo(0x27, 0x28), first = RefTo(0x27, 0x29), last = RefTo(0x27, 0x2B);
  ASSERT_EQ(first, block + 1);
  ASSERT_EQ(last, block + 2);
  const std::string first_null = WithRef(0x27, first, 0);
  const std::string told = "the entity chain of a BLOCK_HEADER does not run from the first entity it names to the "
                           "last (a damaged link); its entities are read along the chain and through the object map "
                           "(handle 27, " + At(0x27) + ")";
  auto other = [&](uint64_t found, const char *kind) {
    return "the BLOCK_HEADER names for its BLOCK entity the object of handle " + Hex(found) + ", " + kind +
           "; its block is read without it (handle 27, " + At(0x27) + ")";
  };
  ASSERT_EQ(Object(0x2C).type, 5);
  ASSERT_EQ(Object(0x30).type, 5);
  ASSERT_EQ(Object(0x44).type, 10);
  const Row rows[] = {
      {"first made the last", WithRef(0x27, first, 0x2B), kSame, 0, {told}},
      {"first made the other block's", WithRef(0x27, first, 0x2F), kSame, 0, {told}},
      {"first made null", WithRef(0x27, first, 0), kSame, 0, {told}},
      {"last made the first", WithRef(0x27, last, 0x29), kSame, 0, {told}},
      {"last made the other block's", WithRef(0x27, last, 0x2F), kSame, 0, {told}},
      {"last made null", WithRef(0x27, last, 0), kSame, 0, {told}},
      {"BLOCK made the other block's", WithRef(0x27, block, 0x2E), kSame, 0, {other(0x2E, "a BLOCK, another block's")}},
      {"BLOCK made the block's LINE", WithRef(0x27, block, 0x29), kSame, 0, {other(0x29, "a LINE, not a BLOCK")}},
      {"BLOCK made its own ENDBLK", WithRef(0x27, block, 0x2C), kSame, 0, {other(0x2C, "an ENDBLK, not a BLOCK")}},
      {"BLOCK made the other block's ENDBLK", WithRef(0x27, block, 0x30), kSame, 0,
       {other(0x30, "an ENDBLK, not a BLOCK")}},
      {"BLOCK made a VERTEX of model space", WithRef(0x27, block, 0x44), kSame, 0,
       {other(0x44, "a VERTEX, not a BLOCK")}},
      // No BLOCK entity, or one no object is: the block is the
      // BLOCK_HEADER's all the same, read from its first entity.
      {"BLOCK made null", WithRef(0x27, block, 0), kSame, 0,
       {"the BLOCK_HEADER names no object for its BLOCK entity (a null handle); its block is read without it "
        "(handle 27, " + At(0x27) + ")"}},
      {"BLOCK made a handle no object has", WithRef(0x27, block, NoObject()), kSame, 0,
       {"the BLOCK_HEADER names for its BLOCK entity handle " + Hex(NoObject()) + ", which no object of the file "
        "has; its block is read without it (handle 27, " + At(0x27) + ")"}},
      // Neither end named, while the block's entities name it as their
      // owner: read through the object map.
      {"first and last made null", WithRef(0x27, last, 0, -1, &first_null), kSame, 0,
       {"a BLOCK_HEADER names neither a first nor a last entity while entities name it as their owner (damaged "
        "links); they are read through the object map (handle 27, " + At(0x27) + ")",
        "3 entities that their chains do not reach (damaged links) are read through the object map"}},
  };
  for (const Row &r : rows) Check(r);
}

// An entity that the chain of the block DOOR holds, whose owner names the
// BLOCK_HEADER of a space (the first LINE 29, the only LINE 2F of the
// block *D1), or of the other block while it links back to the entity
// before it (the ARC 2A): read where the chain puts it, and the owner's
// disagreement told with the handle found.
TEST_F(DwgxDamage13, AnOwnerNamingAnotherBlockHeaderIsReadWhereTheChainPutsIt)
{
  ASSERT_EQ(Object(0x29).type, 19);
  ASSERT_EQ(Object(0x2A).type, 17);
  ASSERT_EQ(Object(0x2F).type, 19);
  auto told = [&](const char *kind, uint64_t h, uint64_t owner) {
    return "the " + std::string(kind) + " record names for its owner handle " + Hex(owner) + ", the BLOCK_HEADER of "
           "a space or of another block, while the chain of a block holds it; it is read in that block (handle " +
           Hex(h) + ", " + At(h) + ")";
  };
  const int absolute = 4;  // the owner, the first reference, made absolute
  const Row rows[] = {
      {"DOOR's first LINE owned by *MODEL_SPACE", WithRef(0x29, 0, model, absolute), kSame, 0,
       {told("LINE", 0x29, model)}},
      {"DOOR's first LINE owned by *PAPER_SPACE", WithRef(0x29, 0, paper, absolute), kSame, 0,
       {told("LINE", 0x29, paper)}},
      {"*D1's LINE owned by *MODEL_SPACE", WithRef(0x2F, 0, model, absolute), kSame, 0, {told("LINE", 0x2F, model)}},
      {"DOOR's ARC owned by *D1", WithRef(0x2A, 0, 0x2D, absolute), kSame, 0, {told("ARC", 0x2A, 0x2D)}},
      // The first entity, which links back to nothing: *D1's BLOCK_HEADER
      // names another first entity, so the owner is what is damaged.
      {"DOOR's first LINE owned by *D1", WithRef(0x29, 0, 0x2D, absolute), kSame, 0, {told("LINE", 0x29, 0x2D)}},
  };
  for (const Row &r : rows) Check(r);
}

// The INSERT 59 names its ATTRIB 5A first and last, then its SEQEND 5B;
// the 3-D POLYLINE 48 its vertices 49 (first) to 4B (last), its SEQEND 4C.
// The INSERT's first ATTRIB made null, an entity of a block, a later
// entity of model space or its own SEQEND, the POLYLINE's first vertex
// made its last or its last made its first: told at the owner, and what
// its run no longer reaches said to be left out; an entity named reads in
// its own place.
TEST_F(DwgxDamage13, ARunsLinksPointedElsewhereAreTold)
{
  ASSERT_EQ(Object(0x59).type, 7);
  ASSERT_EQ(Object(0x5A).type, 2);
  ASSERT_EQ(Object(0x48).type, 16);
  const size_t attrib = RefTo(0x59, 0x5A), first = RefTo(0x48, 0x49), last = RefTo(0x48, 0x4B);
  auto told = [&](const char *owner, uint64_t h) {
    return "the links of the " + std::string(owner) + " record to its attributes or vertices are damaged (null, or "
           "naming an entity outside its run); what its run no longer reaches is left out (handle " + Hex(h) + ", " +
           At(h) + ")";
  };
  const std::vector<std::string> attrib_out = {
      told("INSERT", 0x59),
      "the ATTRIB record is left out: the broken chain of its owner no longer reaches it (handle 5A, " + At(0x5A) +
          ")"};
  const std::vector<std::string> vertices_out = {
      told("POLYLINE", 0x48), "2 VERTEX records are left out: the broken chains of their owners no longer reach them"};
  // The owner itself is filed without what it lost.
  const Row rows[] = {
      {"first ATTRIB made null", WithRef(0x59, attrib, 0), kFewer, 1, attrib_out, 1},
      {"first ATTRIB made a block's LINE", WithRef(0x59, attrib, 0x29), kFewer, 1, attrib_out, 1},
      {"first ATTRIB made the ELLIPSE", WithRef(0x59, attrib, 0x67), kFewer, 1, attrib_out, 1},
      {"first ATTRIB made its SEQEND", WithRef(0x59, attrib, 0x5B), kFewer, 1, attrib_out, 1},
      {"first VERTEX made the last", WithRef(0x48, first, 0x4B), kFewer, 2, vertices_out, 1},
      {"last VERTEX made the first", WithRef(0x48, last, 0x49), kFewer, 2, vertices_out, 1},
  };
  for (const Row &r : rows) Check(r);
}

// An INSERT's, MINSERT's or DIMENSION's block reference made a space
// block, a handle no object has or null: a block has no default, and each
// refuses the file with the entity, its handle and byte and the handle
// found.
TEST_F(DwgxDamage13, ABlockReferenceToNoObjectOrASpaceBlockRefusesTheFile)
{
  ASSERT_EQ(Object(0x59).type, 7);   // an INSERT
  ASSERT_EQ(Object(0x5C).type, 8);   // a MINSERT
  ASSERT_EQ(Object(0x5D).type, 21);  // a linear DIMENSION
  const uint64_t none = NoObject();
  const std::string why = "an entity's reference names no object where it calls for one, or a space block for its "
                          "block: ";
  auto names = [&](const char *kind, uint64_t h, const char *what, uint64_t found) {
    return why + "the " + kind + " of handle " + Hex(h) + " " + At(h) + " names for its " + what + " handle " +
           Hex(found) + ", which no object of the file has (" + At(h) + ")";
  };
  auto null = [&](const char *kind, uint64_t h, const char *what) {
    return why + "the " + kind + " of handle " + Hex(h) + " " + At(h) + " names no object for its " + what +
           " (a null handle)";
  };
  auto space = [&](const char *kind, uint64_t h, uint64_t block, const char *name) {
    return why + "the " + kind + " of handle " + Hex(h) + " " + At(h) + " names for its block the object of handle " +
           Hex(block) + ", the space block " + name + ", which holds the drawing and is placed by nothing";
  };
  const size_t block = RefTo(0x59, 0x27), mblock = RefTo(0x5C, 0x27), dblock = RefTo(0x5D, 0x2D);
  const Row rows[] = {
      {"INSERT to *MODEL_SPACE", WithRef(0x59, block, model), kRefused, 0,
       {space("INSERT", 0x59, model, "*MODEL_SPACE")}},
      {"INSERT to *PAPER_SPACE", WithRef(0x59, block, paper), kRefused, 0,
       {space("INSERT", 0x59, paper, "*PAPER_SPACE")}},
      {"INSERT to no object", WithRef(0x59, block, none), kRefused, 0, {names("INSERT", 0x59, "block", none)}},
      {"INSERT's block null", WithRef(0x59, block, 0), kRefused, 0, {null("INSERT", 0x59, "block")}},
      {"MINSERT to *MODEL_SPACE", WithRef(0x5C, mblock, model), kRefused, 0,
       {space("INSERT", 0x5C, model, "*MODEL_SPACE")}},
      {"DIMENSION to *PAPER_SPACE", WithRef(0x5D, dblock, paper), kRefused, 0,
       {space("DIMENSION", 0x5D, paper, "*PAPER_SPACE")}},
      {"DIMENSION to no object", WithRef(0x5D, dblock, none), kRefused, 0,
       {names("DIMENSION", 0x5D, "block", none)}},
  };
  for (const Row &r : rows) Check(r);
}

// A layer, line type, text style, MLINE style, dimension style or owner
// reference made a handle no object has, or null where the record calls
// for an object: the entity is read with the reference's default (layer
// 0, line type BYLAYER, the standard style, where its chain puts it) and
// told with its kind, handle and byte and the handle found.  A dimension
// style or MLINE style may be null, as writers leave them: read as such.
TEST_F(DwgxDamage13, AReferenceToNoObjectOrNoneIsReadWithItsDefaultAndTold)
{
  ASSERT_EQ(Object(0x34).type, 18);  // a CIRCLE with a line type
  ASSERT_EQ(Object(0x36).type, 1);   // a TEXT on layer 22
  ASSERT_EQ(Object(0x39).type, 1);   // a TEXT in a style of its own
  ASSERT_EQ(Object(0x71).type, 47);  // an MLINE
  ASSERT_EQ(Object(0x6F).type, 45);  // a LEADER
  ASSERT_EQ(Object(0x2A).type, 17);  // an ARC of the block DOOR, its owner its first reference
  const uint64_t none = NoObject();
  auto null = [&](const char *kind, uint64_t h, const char *what, const char *rule) {
    return "the " + std::string(kind) + " record names no object for its " + what + " (a null handle); " + rule +
           " (handle " + Hex(h) + ", " + At(h) + ")";
  };
  auto names = [&](const char *kind, uint64_t h, const char *what, const char *rule) {
    return "the " + std::string(kind) + " record names for its " + what + " handle " + Hex(none) +
           ", which no object of the file has; " + rule + " (handle " + Hex(h) + ", " + At(h) + ")";
  };
  const char *on0 = "it is read on layer 0", *bylayer = "it is read with the line type BYLAYER",
             *standard = "it is read with the text style STANDARD", *chain = "it is read where its chain puts it",
             *mstandard = "it is read with the MLINE style STANDARD",
             *dstandard = "it is read with the dimension style STANDARD";
  const size_t ltype = RefTo(0x34, 0x20), layer = RefTo(0x36, 0x22), style = RefTo(0x39, 0x24);
  const size_t mstyle = RefTo(0x71, 0x1C), dimstyle = RefTo(0x6F, 0x18);
  ASSERT_EQ(Object(0x22).type, 51);  // a LAYER
  ASSERT_EQ(Object(0x18).type, 69);  // a DIMSTYLE
  std::vector<DwgtRef> refs = DwgtHandleRefs(seed, Frame(0x22)), dimrefs = DwgtHandleRefs(seed, Frame(0x18));
  ASSERT_GE(refs.size(), 4u);
  ASSERT_GE(dimrefs.size(), 4u);
  const size_t layer_ltype = refs.size() - 1, dimtxsty = dimrefs.size() - 1;  // each the last
  ASSERT_EQ(Object(refs[layer_ltype].value).type, 57);
  ASSERT_EQ(Object(dimrefs[dimtxsty].value).type, 53);
  const int absolute = 4;  // the owner's code made absolute: it names a handle, or none
  const Row rows[] = {
      {"line type to no object", WithRef(0x34, ltype, none), kFewer, 0,
       {names("CIRCLE", 0x34, "line type", bylayer)}, 1, "\"BYLAYER\""},
      {"line type null", WithRef(0x34, ltype, 0), kFewer, 0, {null("CIRCLE", 0x34, "line type", bylayer)}, 1,
       "\"BYLAYER\""},
      {"layer to no object", WithRef(0x36, layer, none), kFewer, 0, {names("TEXT", 0x36, "layer", on0)}, 1,
       "\"BYLAYER\",\"0\""},
      {"layer null", WithRef(0x36, layer, 0), kFewer, 0, {null("TEXT", 0x36, "layer", on0)}, 1, "\"BYLAYER\",\"0\""},
      {"text style to no object", WithRef(0x39, style, none), kFewer, 0, {names("TEXT", 0x39, "text style", standard)},
       1, "\"STANDARD\""},
      {"text style null", WithRef(0x39, style, 0), kFewer, 0, {null("TEXT", 0x39, "text style", standard)}, 1,
       "\"STANDARD\""},
      // The MLINE's record holds its style by name and by pointer (none).
      {"MLINE style to no object", WithRef(0x71, mstyle, none), kFewer, 0,
       {names("MLINE", 0x71, "MLINE style", mstandard)}, 1, "\"STANDARD\""},
      {"MLINE style null", WithRef(0x71, mstyle, 0), kFewer, 0, {}, 1, "\"STANDARD\""},
      {"LEADER's dimension style to no object", WithRef(0x6F, dimstyle, none), kSame, 0,
       {names("LEADER", 0x6F, "dimension style", dstandard)}},
      {"LEADER's dimension style null", WithRef(0x6F, dimstyle, 0), kSame, 0, {}},
      {"owner to no object", WithRef(0x2A, 0, none, absolute), kSame, 0, {names("ARC", 0x2A, "owner", chain)}},
      {"owner null", WithRef(0x2A, 0, 0, absolute), kSame, 0, {null("ARC", 0x2A, "owner", chain)}},
      // A table record's: a LAYER's line type (the LAYER 22, whose TEXTs
      // then draw continuous lines), a DIMSTYLE's text style (its text
      // style by number: the first style's).
      {"LAYER's line type to no object", WithRef(0x22, layer_ltype, none), kFewer, 0,
       {names("LAYER table", 0x22, "line type", "it is read with the line type CONTINUOUS")}, 0},
      {"LAYER's line type null", WithRef(0x22, layer_ltype, 0), kFewer, 0,
       {null("LAYER table", 0x22, "line type", "it is read with the line type CONTINUOUS")}, 0},
      {"DIMSTYLE's text style to no object", WithRef(0x18, dimtxsty, none), kFewer, 0,
       {names("DIMSTYLE table", 0x18, "text style", "it is read with the first text style")}, 0},
      {"DIMSTYLE's text style null", WithRef(0x18, dimtxsty, 0), kFewer, 0, {}, 0},
  };
  for (const Row &r : rows) Check(r);
}

// An entity that no chain reaches, of a block or of a run, because a link
// passes over it: the LINE 29, first of the block DOOR, given a link on
// to the ATTDEF 2B past the ARC 2A; the first VERTEX of the 2-D POLYLINE
// 43 given one to its last past the middle one, and the 3-D POLYLINE's
// likewise.  The ARC is read into its block through the object map; a
// vertex is not read out of its run: each told.
TEST_F(DwgxDamage13, AnEntityALinkPassesOverIsReadOrTold)
{
  ASSERT_EQ(Object(0x2A).type, 17);
  ASSERT_EQ(Object(0x45).type, 10);
  ASSERT_EQ(Object(0x4A).type, 11);
  auto vertex = [&](const std::string &bytes, uint64_t h) {
    return "the VERTEX record is left out: the broken chain of its owner no longer reaches it (handle " + Hex(h) +
           ", " + AtIn(bytes, h) + ")";
  };
  const std::string door = Link(0x29, kLinkAfter, 0x2B), flat = Link(0x44, kLinkAfter, 0x46),
                    solid = Link(0x49, kLinkAfter, 0x4B);
  const Row rows[] = {
      {"DOOR's LINE linking on past the ARC", door, kSame, 0,
       {"an entity that its chain does not reach (a damaged link) is read through the object map (handle 2A, " +
        AtIn(door, 0x2A) + ")",
        "the entity chain of a BLOCK_HEADER does not run from the first entity it names to the last (a damaged "
        "link); its entities are read along the chain and through the object map (handle 27, " + At(0x27) + ")"}},
      {"a 2-D POLYLINE's VERTEX linking on past the next", flat, kFewer, 1, {vertex(flat, 0x45)}, 1},
      {"a 3-D POLYLINE's VERTEX linking on past the next", solid, kFewer, 1, {vertex(solid, 0x4A)}, 1},
  };
  for (const Row &r : rows) Check(r);
}

// A VERTEX of the 3-D POLYLINE 48 (vertices 49 to 4B, its SEQEND 4C)
// whose entity mode is made model space's, so that its handle data no
// longer read where its mode places them: it is left out and told, and
// the vertices behind it, whose links are sound, are read in its run --
// the first or the middle one damaged.
TEST_F(DwgxDamage13, AVertexWhoseModeIsDamagedLeavesTheRestOfItsRun)
{
  ASSERT_EQ(Object(0x48).type, 16);
  ASSERT_EQ(Object(0x4C).type, 6);
  auto left_out = [&](uint64_t h) { return "it is left out (handle " + Hex(h) + ", " + At(h) + ")"; };
  const Row rows[] = {
      {"the first VERTEX made of model space", Mode(0x49, 2), kFewer, 1, {left_out(0x49)}, 1},
      {"the middle VERTEX made of model space", Mode(0x4A, 2), kFewer, 1, {left_out(0x4A)}, 1},
  };
  for (const Row &r : rows) Check(r);
}

// A model-space entity whose entity mode says it is of a block (its
// handle data then read with an owner they do not hold): the POINT 75,
// last of model space, and the ARC 3E.  Left out, and told.
TEST_F(DwgxDamage13, AnEntityWhoseModeSaysBlockIsTold)
{
  ASSERT_EQ(Object(0x75).type, 27);
  ASSERT_EQ(Object(0x3E).type, 17);
  const Row rows[] = {
      {"the POINT made of a block", Mode(0x75, 0), kFewer, 1, {"a damaged entity is left out (handle 75, " +
                                                               At(0x75) + ")"}},
      {"the ARC made of a block", Mode(0x3E, 0), kFewer, 1, {"a damaged entity is left out (handle 3E, " + At(0x3E) +
                                                             ")"}},
  };
  for (const Row &r : rows) Check(r);
}

// A space block's first or last entity (the space blocks of the seed name
// none: here given them) made an entity of another owner -- a VERTEX of
// model space's 2-D POLYLINE, the first LINE of the block DOOR: the
// BLOCK_HEADER's damage, told there; the entity is left to its owner and
// the space's entities read through the object map.
TEST_F(DwgxDamage13, ASpacesEndNamingAnotherOwnersEntityIsToldAtItsBlockHeader)
{
  ASSERT_EQ(Object(paper).type, 49);
  const std::vector<DwgtRef> refs = DwgtHandleRefs(seed, Frame(paper));
  ASSERT_EQ(refs.size(), 5u);  // ..., BLOCK, ENDBLK
  auto ends = [&](uint64_t first, uint64_t last) {
    std::vector<std::pair<int, uint64_t>> named = DwgtRefPairs(seed, Frame(paper));
    named.insert(named.begin() + 4, {{4, first}, {4, last}});
    return DwgtRewritten(seed, all, Object(paper).offset, Frame(paper), named);
  };
  const std::string told = "the entity chain of a BLOCK_HEADER does not run from the first entity it names to the "
                           "last (a damaged link); its entities are read along the chain and through the object "
                           "map (handle " + Hex(paper);
  // Named as they are, the ends read as the seed does, without a word.
  Check({"paper space naming its own ends", ends(0x64, 0x66), kSame, 0, {}});
  const Row rows[] = {
      {"paper space's first a VERTEX of model space", ends(0x44, 0x66), kSame, 0, {told}},
      {"paper space's first DOOR's LINE", ends(0x29, 0x66), kSame, 0, {told}},
      {"paper space's last DOOR's LINE", ends(0x64, 0x29), kSame, 0, {told}},
  };
  for (const Row &r : rows) Check(r);
}

// The ARC 2A of the block DOOR, whose chain links back to it, given for
// its owner the block *D1 whose BLOCK_HEADER names neither a first nor a
// last entity: the chain of DOOR reads it (told), and *D1 takes its own
// LINE through the object map; no entity is read twice.
TEST_F(DwgxDamage13, AnEntityOwnedByABlockNamingNoEndsIsReadOnce)
{
  const size_t first = RefTo(0x2D, 0x2F);
  std::string empty = WithRef(0x2D, first, 0);
  empty = WithRef(0x2D, first + 1, 0, -1, &empty);
  const Row r{"DOOR's ARC owned by *D1, which names no ends", WithRef(0x2A, 0, 0x2D, 4, &empty), kSame, 0,
              {"the ARC record names for its owner handle 2D, the BLOCK_HEADER of a space or of another block, "
               "while the chain of a block holds it; it is read in that block (handle 2A, " + At(0x2A) + ")",
               "a BLOCK_HEADER names neither a first nor a last entity while entities name it as their owner "
               "(damaged links); they are read through the object map (handle 2D, " + At(0x2D) + ")"}};
  Check(r);
}

// A model-space link to a handle no object has, or to an entity the object
// map lacks, where the file head seeks the ends of the space's chain: told
// with the handle and the byte of the entity whose link it is, as what
// happened -- the chain ends there, the rest is read through the map, and
// an entity the map does not place cannot be read -- not as a loss where
// nothing is lost; the others are read.
TEST_F(DwgxDamage13, ASpaceLinkToNoObjectIsToldAndTheOthersRead)
{
  ASSERT_EQ(Object(0x31).type, 19);
  ASSERT_EQ(Object(0x32).type, 19);
  auto lost = [&](uint64_t h) {
    return "an entity link names a handle the object map lacks (the handle named; the link stands at the byte "
           "named): the chain ends there, and what the map holds behind it is read through the map; an entity of "
           "that handle, which the map does not place, cannot be read (handle " + Hex(h) + ", " + At(0x31) + ")";
  };
  const Row rows[] = {
      {"the first LINE linking on to no object", Link(0x31, kLinkAfter, NoObject()), kSame, 0, {lost(NoObject())}},
      {"the LINE after it lacking from the map", Unmapped(0x32), kFewer, 1, {lost(0x32)}},
  };
  for (const Row &r : rows) Check(r);
}

// The entity mode of a BLOCK made a space's (its handle data then read
// without the owner they hold, one place off), and of the paper-space
// VIEWPORT 65 that a viewport-entity record names made a block's: the
// BLOCK left out as handle data read one place off are, its block read
// all the same from its BLOCK_HEADER; the VIEWPORT left out; each told,
// and the drawing read.
TEST_F(DwgxDamage13, ABlockOrViewportWhoseModeIsDamagedIsTold)
{
  ASSERT_EQ(Object(0x28).type, 4);
  ASSERT_EQ(Object(0x65).type, 34);
  const Row rows[] = {
      {"DOOR's BLOCK made of model space", Mode(0x28, 2), kSame, 0,
       {"the handle data of the BLOCK record do not run from where its fields end to its end (a damaged size in "
        "bits, type or field); it is left out (handle 28, " + At(0x28) + ")"}},
      {"a VIEWPORT made of a block", Mode(0x65, 0), kFewer, 1,
       {"the VIEWPORT record, which no chain reaches, names for its owner neither a space nor a block of the drawing "
        "nor an INSERT or POLYLINE read (handle 0: a damaged owner or entity mode); it is left out (handle 65, " +
        At(0x65) + ")"}},
  };
  for (const Row &r : rows) Check(r);
}

// A link of the block DOOR (BLOCK_HEADER 27: BLOCK 28, LINE 29, ARC 2A,
// LINE 2B, ENDBLK 2C) to another owner's ENDBLK: model space's E as the
// LINE's link on, or E or the block *D1's 30 as the BLOCK_HEADER's first
// entity.  That ENDBLK ends no chain of DOOR.  The link is told at the
// BLOCK_HEADER, and what the chain then misses is read through the object
// map into DOOR, every entity filed where the seed files it.
TEST_F(DwgxDamage13, AnotherOwnersEndblkEndsNoBlocksChain)
{
  ASSERT_EQ(Object(0xE).type, 5);
  ASSERT_EQ(Object(0x30).type, 5);
  ASSERT_EQ(Object(0x2C).type, 5);
  const size_t first = RefTo(0x27, 0x29);
  const std::string chain = "the entity chain of a BLOCK_HEADER does not run from the first entity it names to the "
                            "last (a damaged link); its entities are read along the chain and through the object "
                            "map (handle 27, " + At(0x27) + ")";
  auto unchained = [](int n) {
    return std::to_string(n) + " entities that their chains do not reach (damaged links) are read through the "
                               "object map (the first: handle " + (n == 2 ? "2A" : "29");
  };
  const Row rows[] = {
      {"DOOR's LINE linking on to model space's ENDBLK", Link(0x29, kLinkAfter, 0xE), kSame, 0,
       {chain, unchained(2)}},
      {"DOOR's first entity made model space's ENDBLK", WithRef(0x27, first, 0xE), kSame, 0, {chain, unchained(3)}},
      {"DOOR's first entity made *D1's ENDBLK", WithRef(0x27, first, 0x30), kSame, 0, {chain, unchained(3)}},
  };
  for (const Row &r : rows) Check(r);
}

// The BLOCK and ENDBLK entities that the BLOCK_HEADERs name, given a
// space's entity mode and no owner, as some writers make them: the
// spaces' own (model space's mode 2, paper space's 1) and the block
// DOOR's (paper space's, as such a writer gives a further paper-space
// layout's).  Each is its BLOCK_HEADER's, not drawn: the drawing reads as
// the seed, without a word.
TEST_F(DwgxDamage13, ABlockOrEndblkOfASpacesModeThatABlockHeaderNamesIsReadWithoutAWord)
{
  uint64_t ends[2][2];  // model space's BLOCK and ENDBLK, paper space's
  const uint64_t spaces[2] = {model, paper};
  for (int k = 0; k < 2; k++) {
    const std::vector<DwgtRef> refs = DwgtHandleRefs(seed, Frame(spaces[k]));
    ASSERT_GE(refs.size(), 2u);
    ends[k][0] = refs[refs.size() - 2].value;
    ends[k][1] = refs.back().value;
    ASSERT_EQ(Object(ends[k][0]).type, 4);
    ASSERT_EQ(Object(ends[k][1]).type, 5);
  }
  ASSERT_EQ(Object(0x28).type, 4);
  ASSERT_EQ(Object(0x2C).type, 5);
  // The entity of handle in bytes made of the mode, its owner dropped.
  auto spaced = [&](const std::string &bytes, uint64_t handle, uint8_t mode) {
    const std::string path = Written("spaced13.dwg", bytes);
    const std::vector<DwgtMapObject> in = DwgtR13Objects(path);
    const std::map<uint32_t, DwgtFrame> at = DwgtR13Frames(path);
    for (const DwgtMapObject &o : in) {
      if (o.handle != handle) continue;
      const DwgtFrame &f = at.at(o.offset);
      const DwgtCommon c = DwgtCommonOf(bytes, f);
      EXPECT_EQ(c.mode, 0) << Hex(handle);
      std::vector<std::pair<int, uint64_t>> refs = DwgtRefPairs(bytes, f);
      refs.erase(refs.begin());
      return DwgtRewritten(bytes, in, o.offset, f, refs, {{c.mode_bit, mode >> 1}, {c.mode_bit + 1, mode & 1}});
    }
    return std::string();
  };
  std::string spaces_own = seed;
  for (int k = 0; k < 2; k++)
    for (uint64_t h : ends[k]) spaces_own = spaced(spaces_own, h, k == 0 ? 2 : 1);
  const std::string door = spaced(spaced(seed, 0x28, 1), 0x2C, 1);
  Check({"the spaces' BLOCK and ENDBLK of their spaces' modes", spaces_own, kSame, 0, {}});
  Check({"DOOR's BLOCK and ENDBLK of paper space's mode", door, kSame, 0, {}});
}

// A model-space entity linked into the chain of the block DOOR, its
// entity mode still model space's: the LINE 32 (behind model space's first
// LINE 31) named by DOOR's LINE 29 as the entity after it and linking back
// to it; then also cut out of model space's chain (31 linking on to 33, 33
// back to 31) and linking on to DOOR's ARC 2A, which links back to it.
// Its mode names its space: the link to it is DOOR's damage, told at the
// BLOCK_HEADER, and it is read in model space, DOOR holding what the seed's
// DOOR holds.
TEST_F(DwgxDamage13, AModelSpaceEntityLinkedIntoABlocksChainStaysInItsSpace)
{
  ASSERT_EQ(Object(0x31).type, 19);
  ASSERT_EQ(Object(0x32).type, 19);
  ASSERT_EQ(DwgtCommonOf(seed, Frame(0x32)).mode, 2);
  const std::string chain = "the entity chain of a BLOCK_HEADER does not run from the first entity it names to the "
                            "last (a damaged link); its entities are read along the chain and through the object "
                            "map (handle 27, ";
  const std::string linked = LinkIn(Link(0x29, kLinkAfter, 0x32), 0x32, kLinkBefore, 0x29);
  std::string cut = LinkIn(linked, 0x32, kLinkAfter, 0x2A);
  cut = LinkIn(cut, 0x2A, kLinkBefore, 0x32);
  cut = LinkIn(cut, 0x31, kLinkAfter, 0x33);
  cut = LinkIn(cut, 0x33, kLinkBefore, 0x31);
  // Linked back to DOOR's LINE, the LINE 32 ends model space's chain too
  // (its first LINE 31 links on to an entity that does not link back).
  const std::string unchained = " entities that their chains do not reach (damaged links) are read through the "
                                "object map (the first: handle 32, ";
  const Row rows[] = {
      {"LINE 32 linked after DOOR's LINE 29 and back", linked, kSame, 0,
       {"the entity chains of 2 BLOCK_HEADERs do not run", unchained}},
      {"LINE 32 cut out of model space into DOOR's chain", cut, kSame, 0, {chain, "3" + unchained}},
  };
  for (const Row &r : rows) Check(r);
}

}  // namespace damage13

namespace damage13 {

// The bits of an entity's common data behind its size in bits: its entity
// mode (two bits), its reactor count (a BL: "10" for none), the bit of a
// BYLAYER line type, the bit of links that are the handle's neighbours.
struct CommonBits {
  uint64_t mode, no_links;
};

struct DwgxRefs13 : DwgxDamage13 {
  CommonBits Common(uint64_t handle)
  {
    const DwgtFrame &f = Frame(handle);
    const uint64_t mode = (uint64_t)f.data_offset * 8 + f.size_at + 32;
    EXPECT_EQ(DwgtBitsAt(seed, mode + 2, 2), 2u) << Hex(handle) << ": reactors";
    return {mode, mode + 2 + 2 + 1};
  }
  // The seed with n bits at bit made v, the object's check value anew.
  std::string WithBits(uint64_t handle, uint64_t bit, int n, uint64_t v)
  {
    std::string b = seed;
    DwgtPutBits(b, bit, n, v);
    DwgtRecheck(b, Object(handle).offset, Frame(handle));
    return b;
  }
  // The seed with the object of the handle gone from the object map (its
  // bytes stay where they stand, no longer placed).
  std::string Unmapped(uint64_t handle)
  {
    std::vector<DwgtMapObject> kept;
    for (const auto &[h, o] : objects)
      if (h != handle) kept.push_back(o);
    const uint32_t map_at = DwgtGet4(seed, 25 + 9 * 2 + 1);
    return DwgtSpliced(seed, kept, map_at, map_at, "");
  }
};

// Handle data read one place off run on past their last reference: an
// entity of the block DOOR whose entity mode is made model space's reads
// no owner, so that its extension dictionary is read where the owner
// stands and its layer where the dictionary does; an INSERT whose links
// are made its handle's neighbours reads its block where its link to the
// entity before it stands.  Its references then name objects of other
// kinds, or none: the entity is left out and told, as one whose handle
// data do not end with it, and the drawing is read.  The LINE's mode made
// paper space's still lets the block's chain read it whole: the drawing
// is read with every entity.
TEST_F(DwgxRefs13, HandleDataReadOnePlaceOffLeaveTheEntityOut)
{
  ASSERT_EQ(Object(0x29).type, 19);
  ASSERT_EQ(Object(0x2A).type, 17);
  ASSERT_EQ(Object(0x59).type, 7);
  auto left_out = [&](const char *kind, uint64_t h) {
    return std::vector<std::string>{"the handle data of ", " " + std::string(kind) + " record",
                                    "do not run from where", "left out (", "handle " + Hex(h) + ", " + At(h) + ")"};
  };
  const CommonBits line = Common(0x29), arc = Common(0x2A), insert = Common(0x59);
  ASSERT_EQ(DwgtBitsAt(seed, insert.no_links, 1), 0u);
  const Row rows[] = {
      {"DOOR's LINE in model space", WithBits(0x29, line.mode, 2, 2), kFewer, 1, left_out("LINE", 0x29)},
      {"DOOR's ARC in model space", WithBits(0x2A, arc.mode, 2, 2), kFewer, 1, left_out("ARC", 0x2A)},
      {"INSERT's links the neighbours", WithBits(0x59, insert.no_links, 1, 1), kFewer, 2,
       left_out("INSERT", 0x59)},
  };
  for (const Row &r : rows) Check(r);
  SweepLoad l = Load(WithBits(0x29, line.mode, 2, 1), "damaged13.dwg");
  ASSERT_EQ(l.status, 0) << l.out;
  EXPECT_EQ(SweptUnwrapped(l.entities), SweptUnwrapped(base.entities)) << l.out;
}

// An entity of the block DOOR, the LINE 29 or the ARC 2A, whose entity
// mode is made a space's: it stands before every entity of the spaces in
// the object map, where the ends of the spaces' chains are sought, but
// read as a space's its handle data are one place off and its links name
// no neighbours.  Made paper space's, the block's chain reads it whole
// (the owner it holds is read there) and nothing is said; made model
// space's, it is left out and told once, and no entity of a space is said
// to be read through the object map: only the block's others, which its
// broken chain no longer reaches.
TEST_F(DwgxRefs13, ABlockEntityWhoseModeNamesASpaceIsReadInItsBlockOrToldOnce)
{
  ASSERT_EQ(Object(0x29).type, 19);
  ASSERT_EQ(Object(0x2A).type, 17);
  // The entities a load says it read through the object map.
  auto unchained = [](const std::string &out) {
    if (out.find("an entity that its chain does not reach") != std::string::npos) return 1;
    size_t at = out.find(" entities that their chains do not reach");
    if (at == std::string::npos) return 0;
    size_t from = out.rfind(": ", at);
    return atoi(out.c_str() + from + 2);
  };
  const struct {
    uint64_t handle;
    const char *kind;
    uint8_t mode;
  } rows[] = {{0x29, "LINE", 1}, {0x2A, "ARC", 1}, {0x29, "LINE", 2}, {0x2A, "ARC", 2}};
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.kind) + " of mode " + std::to_string(r.mode));
    SweepLoad l = Load(WithBits(r.handle, Common(r.handle).mode, 2, r.mode), "damaged13.dwg");
    ASSERT_EQ(l.status, 0) << l.out;
    const std::vector<std::string> got = SweptUnwrapped(l.entities), want = SweptUnwrapped(base.entities);
    if (r.mode == 1) {
      EXPECT_EQ(got, want) << l.out;
      EXPECT_EQ(l.out.find("damaged13.dwg"), std::string::npos) << l.out;
      continue;
    }
    EXPECT_EQ(got.size() + 1, want.size()) << l.out;
    const std::string told = "it is left out (handle " + Hex(r.handle) + ", " + At(r.handle) + ")";
    const size_t once = l.out.find(told);
    EXPECT_NE(once, std::string::npos) << l.out;
    EXPECT_EQ(l.out.find(told, once + 1), std::string::npos) << l.out;
    EXPECT_LE(unchained(l.out), 2) << l.out;
  }
}

// A reference of an entity or a table record made the handle of an object
// of another kind than it calls for: a layer an LTYPE, a line type a
// LAYER, a text style, shape file, MLINE style or dimension style a LAYER
// or STYLE, an owner a LAYER; a LAYER's line type a STYLE, a DIMSTYLE's
// text style a LAYER, an LTYPE dash's shape file a LAYER.  Each names nothing to be filed under, as a null
// one: the record is read with the reference's default and told with its
// kind, handle and byte, the handle found and its kind.
TEST_F(DwgxRefs13, AReferenceToAnObjectOfAnotherKindIsReadWithItsDefaultAndTold)
{
  ASSERT_EQ(Object(0x20).type, 57);  // an LTYPE
  ASSERT_EQ(Object(0x22).type, 51);  // a LAYER
  ASSERT_EQ(Object(0x24).type, 53);  // a STYLE
  ASSERT_EQ(Object(0x35).type, 33);  // a SHAPE
  ASSERT_EQ(Object(0x5E).type, 22);  // an aligned DIMENSION
  auto told = [&](const char *kind, uint64_t h, const char *what, uint64_t found, const char *found_kind,
                  const char *wanted, const char *rule) {
    return "the " + std::string(kind) + " record names for its " + what + " the object of handle " + Hex(found) +
           ", " + found_kind + ", " + wanted + "; " + rule + " (handle " + Hex(h) + ", " + At(h) + ")";
  };
  std::vector<DwgtRef> layer_refs = DwgtHandleRefs(seed, Frame(0x22)), dim_refs = DwgtHandleRefs(seed, Frame(0x18));
  const size_t layer_ltype = layer_refs.size() - 1, dimtxsty = dim_refs.size() - 1;  // each the last
  ASSERT_EQ(layer_refs[layer_ltype].value, 0x13u);
  ASSERT_EQ(dim_refs[dimtxsty].value, 0x17u);
  const int absolute = 4;  // the owner's code made absolute
  const Row rows[] = {
      {"CIRCLE's line type a LAYER", WithRef(0x34, RefTo(0x34, 0x20), 0x22), kFewer, 0,
       {told("CIRCLE", 0x34, "line type", 0x22, "a LAYER", "not an LTYPE", "it is read with the line type BYLAYER")},
       1, "\"BYLAYER\""},
      {"TEXT's layer an LTYPE", WithRef(0x36, RefTo(0x36, 0x22), 0x20), kFewer, 0,
       {told("TEXT", 0x36, "layer", 0x20, "an LTYPE", "not a LAYER", "it is read on layer 0")}, 1,
       "\"BYLAYER\",\"0\""},
      {"TEXT's text style a LAYER", WithRef(0x39, RefTo(0x39, 0x24), 0x22), kFewer, 0,
       {told("TEXT", 0x39, "text style", 0x22, "a LAYER", "not a STYLE", "it is read with the text style STANDARD")},
       1, "\"STANDARD\""},
      {"SHAPE's shape file a LAYER", WithRef(0x35, RefTo(0x35, 0x25), 0x22), kSame, 0,
       {told("SHAPE", 0x35, "shape file", 0x22, "a LAYER", "not a STYLE", "its shape is named by its number")}},
      {"MLINE's style a LAYER", WithRef(0x71, RefTo(0x71, 0x1C), 0x22), kFewer, 0,
       {told("MLINE", 0x71, "MLINE style", 0x22, "a LAYER", "not an MLINESTYLE",
             "it is read with the MLINE style STANDARD")},
       1, "\"STANDARD\""},
      {"LEADER's dimension style a STYLE", WithRef(0x6F, RefTo(0x6F, 0x18), 0x24), kSame, 0,
       {told("LEADER", 0x6F, "dimension style", 0x24, "a STYLE", "not a DIMSTYLE",
             "it is read with the dimension style STANDARD")}},
      {"DIMENSION's dimension style a STYLE", WithRef(0x5E, RefTo(0x5E, 0x18), 0x24), kFewer, 0,
       {told("DIMENSION", 0x5E, "dimension style", 0x24, "a STYLE", "not a DIMSTYLE",
             "it is read without a dimension style")}, 1},
      {"ARC's owner a LAYER", WithRef(0x2A, 0, 0x22, absolute), kSame, 0,
       {told("ARC", 0x2A, "owner", 0x22, "a LAYER", "no owner it may have", "it is read where its chain puts it")}},
      {"LAYER's line type a STYLE", WithRef(0x22, layer_ltype, 0x24), kFewer, 0,
       {told("LAYER table", 0x22, "line type", 0x24, "a STYLE", "not an LTYPE",
             "it is read with the line type CONTINUOUS")}, 0},
      {"DIMSTYLE's text style a LAYER", WithRef(0x18, dimtxsty, 0x22), kFewer, 0,
       {told("DIMSTYLE table", 0x18, "text style", 0x22, "a LAYER", "not a STYLE",
             "it is read with the first text style")}, 0},
      // Behind its owner, extension dictionary and external-reference
      // block, the shape file of each of its four dashes.
      {"LTYPE's first dash's shape file a LAYER",
       DwgtWithRefAt(seed, all, Object(0x20).offset, Frame(0x20), 3, 0x22), kSame, 0,
       {told("LTYPE table", 0x20, "shape file", 0x22, "a LAYER", "not a STYLE", "its dash is read without one")}},
  };
  for (const Row &r : rows) Check(r);
}

// A LAYER, LTYPE, STYLE or DIMSTYLE record erased from the object map
// (its table's control object still lists it): the table is read without
// it, told at the control object with the handle it lists, and each
// reference to it is read with its default and told, as one to any
// handle no object has.
TEST_F(DwgxRefs13, ATableRecordErasedFromTheObjectMapIsLeftOutAndWhatNamesItTakesItsDefault)
{
  auto lists = [&](const char *table, uint64_t control, uint64_t h) {
    return "the " + std::string(table) + " table lists handle " + Hex(h) + ", which no object of the file has (a "
           "record erased from the object map); the record is left out, and what names it is read with its default "
           "(handle " + Hex(control) + ", " + At(control) + ")";
  };
  auto names = [&](const char *kind, uint64_t h, const char *what, uint64_t found, const char *rule) {
    return "the " + std::string(kind) + " record names for its " + what + " handle " + Hex(found) + ", which no "
           "object of the file has; " + rule + " (handle " + Hex(h) + ", " + At(h) + ")";
  };
  ASSERT_EQ(Object(0x39).type, 1);   // the one TEXT in the STYLE 24
  ASSERT_EQ(Object(0x23).type, 51);  // the one LAYER whose line type is the LTYPE 20
  const Row rows[] = {
      {"the LAYER of the TEXTs", Unmapped(0x22), kFewer, 0,
       {lists("LAYER", 0x1, 0x22), "8 TEXT records name for their layer handles no object of the file has (the "
        "first 22); they are read on layer 0 (the first: handle 36, " + At(0x36) + ")"}, 8, "\"0\""},
      {"the LTYPE of the CIRCLE", Unmapped(0x20), kFewer, 0,
       {lists("LTYPE", 0x3, 0x20), names("CIRCLE", 0x34, "line type", 0x20, "it is read with the line type BYLAYER"),
        names("LAYER table", 0x23, "line type", 0x20, "it is read with the line type CONTINUOUS")}, 1, "\"BYLAYER\""},
      {"the STYLE of a TEXT", Unmapped(0x24), kFewer, 0,
       {lists("STYLE", 0x2, 0x24), names("TEXT", 0x39, "text style", 0x24, "it is read with the text style STANDARD")},
       1, "\"STANDARD\""},
      {"the DIMSTYLE", Unmapped(0x18), kFewer, 0,
       {lists("DIMSTYLE", 0x8, 0x18), names("LEADER", 0x6F, "dimension style", 0x18,
                                            "it is read with the dimension style STANDARD")}, 3},
  };
  for (const Row &r : rows) Check(r);
}

// The VIEWPORT 65 of paper space, which the viewport-entity record 78
// names, with its handle data cut short: the VIEWPORT is left out, and
// the record, which numbers no viewport then, is passed over and told.
TEST_F(DwgxRefs13, AViewportRecordWhoseViewportIsLeftOutIsPassedOver)
{
  ASSERT_EQ(Object(0x65).type, 34);
  ASSERT_EQ(Object(0x78).type, 71);
  ASSERT_EQ(DwgtHandleRefs(seed, Frame(0x78))[3].value, 0x65u);
  std::vector<DwgtMapObject> all;
  for (const auto &[h, o] : objects) all.push_back(o);
  for (int by : {-1, -2}) {
    Row r{"VIEWPORT 65 cut by " + std::to_string(-by), DwgtWithDataEnd(seed, all, Object(0x65).offset, Frame(0x65), by),
          kFewer, 1,
          {"a damaged entity is left out (handle 65, ",
           "a viewport-entity table record names for its VIEWPORT handle 65, no VIEWPORT read in paper space (one "
           "left out, or an object of another kind); it numbers no viewport and is passed over (handle 78, at byte "}};
    Check(r);
  }
}

// References of an entity written in the relative forms the published
// format gives every handle reference: code C (the entity's handle less
// the bytes) for a layer, a line type, a text style, a block and a
// dimension style, code A (plus the bytes) for an INSERT's first ATTRIB.
// Each names the object it named in its absolute form: the copy reads as
// the seed, without a word.
TEST_F(DwgxRefs13, AReferenceInARelativeFormNamesWhatItsAbsoluteFormNames)
{
  const int plus = 10, minus = 12;
  const struct {
    const char *what;
    uint64_t handle, names;
    int code;
  } refs[] = {{"TEXT's layer", 0x36, 0x22, minus},     {"CIRCLE's line type", 0x34, 0x20, minus},
              {"TEXT's text style", 0x39, 0x24, minus}, {"INSERT's block", 0x59, 0x27, minus},
              {"INSERT's first ATTRIB", 0x59, 0x5A, plus}, {"DIMENSION's dimension style", 0x5E, 0x18, minus}};
  for (const auto &x : refs) {
    const uint64_t by = x.code == minus ? x.handle - x.names : x.names - x.handle;
    Check({x.what, WithRef(x.handle, RefTo(x.handle, x.names), by, x.code), kSame, 0, {}});
  }
}

// Table records, table controls and the head's named-object dictionary
// gone wrong where the drawing has a default for what they hold: the
// record or entry is left out and told, and what names it is read with
// its default; where the drawing has none (a block an INSERT places), the
// refusal names the record, its handle and the cause.
struct DwgxDefaults13 : DwgxRefs13 {
  // The bit of an object's data where its size in bits (an RL) stands:
  // behind its type (a BS), its handle and its extended data (each a BS
  // size, an application's handle and that many bytes; a size of 0 ends
  // them).
  uint64_t SizeBitsAt(uint64_t handle)
  {
    const uint64_t data = (uint64_t)Frame(handle).data_offset * 8;
    uint64_t at = 0;
    auto bs = [&]() {
      const uint64_t code = DwgtBitsAt(seed, data + at, 2);
      at += 2;
      if (code == 2 || code == 3) return code == 2 ? (uint64_t)0 : (uint64_t)256;
      const int n = code == 0 ? 16 : 8;
      uint64_t v = DwgtBitsAt(seed, data + at, 8) | (n == 16 ? DwgtBitsAt(seed, data + at + 8, 8) << 8 : 0);
      at += (uint64_t)n;
      return v;
    };
    auto h = [&]() { at += 8 + 8 * DwgtBitsAt(seed, data + at + 4, 4); };
    bs();
    h();
    for (uint64_t n = bs(); n != 0; n = bs()) {
      h();
      at += 8 * n;
    }
    return at;
  }
  // The seed with the reactor count of a table record or control (a BL of
  // none) made n, written whole (an RL behind the BL's code 00): the object
  // made anew, 32 bits longer, the offsets behind it moved.
  std::string WithReactors(uint64_t handle, uint32_t n)
  {
    const DwgtFrame &f = Frame(handle);
    const uint64_t data = (uint64_t)f.data_offset * 8, size_at = SizeBitsAt(handle);
    uint32_t size_bits = 0;
    for (int i = 0; i < 4; i++) size_bits |= (uint32_t)DwgtBitsAt(seed, data + size_at + 8 * i, 8) << (8 * i);
    EXPECT_EQ(size_bits, f.size_bits) << Hex(handle);
    EXPECT_EQ(DwgtBitsAt(seed, data + size_at + 32, 2), 2u) << Hex(handle) << ": reactors";
    DwgtBits w;
    for (uint64_t i = 0; i < size_at; i++) w.Bit((int)DwgtBitsAt(seed, data + i, 1));
    w.RL(f.size_bits + 32);
    w.Bits(0, 2);
    w.RL(n);
    for (uint64_t i = size_at + 34; i < f.size_bits; i++) w.Bit((int)DwgtBitsAt(seed, data + i, 1));
    for (const auto &[code, value] : DwgtRefPairs(seed, f)) w.H(code, value);
    return DwgtSpliced(seed, all, Object(handle).offset, f.data_offset + f.object_size + 2, DwgtObject(w.bytes));
  }
  // The handle of the object of the type the table control lists at n,
  // counting its entries of that type from 0.
  uint64_t Listed(uint64_t control, int type, size_t n)
  {
    for (const DwgtRef &r : DwgtHandleRefs(seed, Frame(control)))
      if (objects.count(r.value) && Object(r.value).type == type && n-- == 0) return r.value;
    ADD_FAILURE() << Hex(control) << " lists too few of type " << type;
    return 0;
  }
  // The seed's side record as the library opens it: its space blocks,
  // dictionaries and reserved line types.
  dwg_SideRecord SeedSide()
  {
    dwg_SideRecord side{};
    struct dwg_SideRecord **sides = nullptr;
    const bool started = dwg_State != nullptr;
    if (!started && !dwg_Init(16, 4096, 4096, 1024, 4096, &sides, nullptr, 0)) return side;
    dwg_Slot slot = dwg_InitDwgReaders() ? dwg_OpenDrawing(kSeed.c_str(), 1) : 0;
    if (slot) side = *dwg_SideRecords[slot];
    if (slot) dwg_CloseDrawing(slot);
    dwg__ClearError();
    if (!started) dwg_Term();
    return side;
  }
  // What names a record its table does not read, as the load tells it.
  std::string Unread(const std::string &bytes, const char *kind, uint64_t h, const char *what, uint64_t found,
                     const char *rule)
  {
    return "the " + std::string(kind) + " record names for its " + what + " handle " + Hex(found) +
           ", a record its table does not read (not listed, or its data damaged); " + rule + " (handle " + Hex(h) +
           ", " + AtIn(bytes, h) + ")";
  }
};

// A LAYER, LTYPE, STYLE or DIMSTYLE record whose reactor count is made
// 2^16, 2^31-1 or 2^32-1 (far more references than its handle data hold),
// its check value made anew: its data do not read.  It is left out and
// told at its handle and byte, as an entity so damaged is; what names it
// is read with its default and told, as when the object map lacks it.
TEST_F(DwgxDefaults13, ATableRecordWhoseDataDoNotReadIsLeftOutAndWhatNamesItTakesItsDefault)
{
  ASSERT_EQ(Object(0x22).type, 51);
  ASSERT_EQ(Object(0x20).type, 57);
  ASSERT_EQ(Object(0x24).type, 53);
  ASSERT_EQ(Object(0x18).type, 69);
  const struct {
    const char *table;
    uint64_t handle;
    size_t changed;
    const char *holds;
  } records[] = {{"LAYER", 0x22, 8, "\"0\""}, {"LTYPE", 0x20, 1, "\"BYLAYER\""},
                 {"STYLE", 0x24, 1, "\"STANDARD\""}, {"DIMSTYLE", 0x18, 3, ""}};
  for (const auto &r : records)
    for (uint32_t n : {1u << 16, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      const std::string bytes = WithReactors(r.handle, n);
      std::vector<std::string> says = {
          "the data of the " + std::string(r.table) + " table record do not read (they end before its fields and "
          "references do: a damaged count or size); it is left out, and what names it is read with its default "
          "(handle " + Hex(r.handle) + ", " + AtIn(bytes, r.handle) + ")"};
      if (r.handle == 0x22)
        says.push_back("8 TEXT records name for their layer handles of records their tables do not read (the first "
                       "22); they are read on layer 0 (the first: handle 36, " + AtIn(bytes, 0x36) + ")");
      if (r.handle == 0x20) {
        says.push_back(Unread(bytes, "CIRCLE", 0x34, "line type", 0x20, "it is read with the line type BYLAYER"));
        says.push_back(Unread(bytes, "LAYER table", 0x23, "line type", 0x20,
                              "it is read with the line type CONTINUOUS"));
      }
      if (r.handle == 0x24)
        says.push_back(Unread(bytes, "TEXT", 0x39, "text style", 0x24, "it is read with the text style STANDARD"));
      if (r.handle == 0x18)
        says.push_back(Unread(bytes, "LEADER", 0x6F, "dimension style", 0x18,
                              "it is read with the dimension style STANDARD"));
      Check({std::string(r.table) + " with " + std::to_string(n) + " reactors", bytes, kFewer, 0, says, r.changed,
             r.holds});
    }
}

// The STYLE control (handle 2) listing, in place of the STYLE 24 of one
// TEXT, an entity, a record of another table or its first style again;
// the BLOCK control listing the block DOOR in place of the block *D1.
// The entry is told at the control and passed over, the sound records
// read; the record it no longer lists is not read, and what names it is
// read with its default and told.  A block has no default: the DIMENSION
// that places *D1 refuses the drawing, naming the record and the cause.
TEST_F(DwgxDefaults13, ATableControlListingWhatIsNoRecordOfItsTableIsTold)
{
  ASSERT_EQ(Object(0x2).type, 52);
  ASSERT_EQ(Object(0x5D).type, 21);
  const uint64_t blocks = DwgtOfType(all, 48).at(0).handle, standard = Listed(0x2, 53, 0);
  ASSERT_NE(standard, 0x24u);
  const size_t style = RefTo(0x2, 0x24), block = RefTo(blocks, 0x2D);
  auto lists = [&](uint64_t found, const std::string &why) {
    return "the STYLE table lists handle " + Hex(found) + ", " + why + " (handle 2, " + At(0x2) + ")";
  };
  const std::string text = "it is read with the text style STANDARD";
  const std::string other = WithRef(0x2, style, 0x31), layer = WithRef(0x2, style, 0x22),
                    twice = WithRef(0x2, style, standard);
  ASSERT_EQ(Object(0x31).type, 19);
  const Row rows[] = {
      {"STYLE control listing a LINE", other, kFewer, 0,
       {lists(0x31, "a LINE, not a STYLE; the entry is passed over"),
        Unread(other, "TEXT", 0x39, "text style", 0x24, text.c_str())}, 1, "\"STANDARD\""},
      {"STYLE control listing a LAYER", layer, kFewer, 0,
       {lists(0x22, "a LAYER, not a STYLE; the entry is passed over"),
        Unread(layer, "TEXT", 0x39, "text style", 0x24, text.c_str())}, 1, "\"STANDARD\""},
      {"STYLE control listing a record twice", twice, kFewer, 0,
       {lists(standard, "a record it lists before; the entry is passed over"),
        Unread(twice, "TEXT", 0x39, "text style", 0x24, text.c_str())}, 1, "\"STANDARD\""},
      {"BLOCK control listing DOOR twice", WithRef(blocks, block, 0x27), kRefused, 0,
       {"the DIMENSION of handle 5D " + At(0x5D) + " names for its block handle 2D, a BLOCK_HEADER its table "
        "does not read (not listed, or its data damaged)"}},
  };
  for (const Row &r : rows) Check(r);
}

// The CIRCLE 34's line type made the LTYPE BYLAYER or BYBLOCK, which the
// LTYPE control names behind the entries it counts: records of the table
// all the same, read without a word.
TEST_F(DwgxDefaults13, TheLineTypesTheControlNamesBehindItsEntriesAreItsRecords)
{
  const dwg_SideRecord side = SeedSide();
  const uint64_t bylayer = dwg_HandleValue(&side.bylayer), byblock = dwg_HandleValue(&side.byblock);
  ASSERT_EQ(Object(bylayer).type, 57);
  ASSERT_EQ(Object(byblock).type, 57);
  const size_t ltype = RefTo(0x34, 0x20);
  const Row rows[] = {
      {"the CIRCLE's line type BYLAYER", WithRef(0x34, ltype, bylayer), kFewer, 0, {}, 1, "\"BYLAYER\""},
      {"the CIRCLE's line type BYBLOCK", WithRef(0x34, ltype, byblock), kFewer, 0, {}, 1, "\"BYBLOCK\""},
  };
  for (const Row &r : rows) Check(r);
}

// A block's BLOCK_HEADER erased from the object map, or whose data do not
// read (its reactor count made 2^16): the block an INSERT places has no
// default, and the INSERT refuses the drawing naming the record's handle
// and the cause.
TEST_F(DwgxDefaults13, ABlockThatDoesNotReadRefusesNamingItsRecordAndTheCause)
{
  ASSERT_EQ(Object(0x27).type, 49);
  ASSERT_EQ(Object(0x59).type, 7);
  const std::string why = "an entity's reference names no object where it calls for one, or a space block for its "
                          "block: the INSERT of handle 59 ";
  const std::string damaged = WithReactors(0x27, 1u << 16);
  // The INSERT stands behind the BLOCK_HEADER, which grew by 4 bytes.
  ASSERT_LT(Object(0x27).offset, Object(0x59).offset);
  const std::string moved = "at byte " + std::to_string(Object(0x59).offset + 4);
  const Row rows[] = {
      {"DOOR's BLOCK_HEADER out of the map", Unmapped(0x27), kRefused, 0,
       {why + At(0x59) + " names for its block handle 27, which no object of the file has"}},
      {"DOOR's BLOCK_HEADER whose data do not read", damaged, kRefused, 0,
       {"the data of the BLOCK table record do not read (they end before its fields and references do: a damaged "
        "count or size); it is left out, and its block with it (handle 27, " + At(0x27) + ")",
        why + moved + " names for its block handle 27, a BLOCK_HEADER its table does not read (not listed, or its "
        "data damaged)"}},
  };
  for (const Row &r : rows) Check(r);
}

// The named-object dictionary erased from the object map: the drawing is
// read without one, as a drawing of no objects, and told; every entity is
// read as in the seed (the MLINE's style by its name).
TEST_F(DwgxDefaults13, TheNamedObjectDictionaryOutOfTheMapIsToldAndTheDrawingRead)
{
  const dwg_SideRecord side = SeedSide();
  const uint64_t root = dwg_HandleValue(&side.dictionaries[2]);
  ASSERT_EQ(Object(root).type, 42);
  const Row r{"the named-object dictionary out of the map", Unmapped(root), kSame, 0,
              {"the file's header names for its named-object dictionary handle " + Hex(root) + ", which no object "
               "of the file has; the drawing is read without one, its dictionaries, groups and MLINE styles left "
               "out"}};
  Check(r);
}
}  // namespace damage13
