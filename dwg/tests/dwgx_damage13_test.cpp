// Release-13 objects whose structure disagrees, each under a check value
// made anew, through the whole load: the writer's own release-13 file
// with one field of one object changed.  An entity's size in bits moved
// is read from where its fields end, and said so; an ARC read as a LINE
// is left out, and said so; a BLOCK_HEADER whose first or last entity
// names another entity or none is told at its place and its block read
// whole all the same; an INSERT whose link to its first ATTRIB names
// another entity or none is told, and so is the ATTRIB its run no longer
// reaches; a BLOCK entity of another block, a reference to a handle no
// object has or to none where the record calls for one, and a block
// reference to a space block refuse the file naming the entity, its
// place and the handle found.
#include "drawingfile/read/tests/dwgt_objects.h"
#include "drawingfile/read/tests/dwgt_refs.h"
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
};

struct DwgxDamage13 : DwgxSweep {
  std::string seed;
  std::map<uint64_t, DwgtMapObject> objects;   // by handle
  std::map<uint32_t, DwgtFrame> frames;        // by offset
  uint64_t model = 0, paper = 0;                // the space blocks

  void SetUp() override
  {
    DwgxSweep::SetUp();
    seed = ReadBytes(kSeed);
    for (const DwgtMapObject &o : DwgtR13Objects(kSeed)) objects[o.handle] = o;
    frames = DwgtR13Frames(kSeed);
    ASSERT_TRUE(DwgtSpaceBlocks(kSeed, &model, &paper));
  }

  const DwgtMapObject &Object(uint64_t handle) { return objects.at(handle); }
  const DwgtFrame &Frame(uint64_t handle) { return frames.at(Object(handle).offset); }
  // The object's place as a notice or refusal gives it.
  std::string At(uint64_t handle) { return "at byte " + std::to_string(Object(handle).offset); }

  // The seed with reference number n (of the object's handle data, in
  // order) made value, of its width.
  std::string WithRef(uint64_t handle, size_t n, uint64_t value)
  {
    std::vector<DwgtRef> refs = DwgtHandleRefs(seed, Frame(handle));
    EXPECT_LT(n, refs.size()) << Hex(handle);
    if (n >= refs.size()) return "";
    EXPECT_TRUE(refs[n].width == 8 || value < (1ull << (8 * refs[n].width))) << Hex(value);
    return DwgtWithRef(seed, Object(handle).offset, Frame(handle), refs[n], value);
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
  // A handle of one byte that no object of the seed has.
  uint64_t NoObject()
  {
    uint64_t h = 0xB7;
    while (objects.count(h)) h++;
    return h;
  }

  void Check(const Row &r, const SweepLoad &base)
  {
    SCOPED_TRACE(r.what);
    ASSERT_FALSE(r.bytes.empty());
    ASSERT_NE(r.bytes, seed);
    SweepLoad l = Load(r.bytes, "damaged13.dwg");
    for (const char *fault : {"AddressSanitizer", "runtime error:"}) ASSERT_EQ(l.out.find(fault), std::string::npos);
    for (const std::string &s : r.says)
      EXPECT_NE(l.out.find(s), std::string::npos) << "no '" << s << "' in:\n" << l.out;
    if (r.outcome == kRefused) {
      EXPECT_NE(l.status, 0) << l.out;
      EXPECT_NE(l.out.find("damaged13.dwg cannot be read: reading the "), std::string::npos) << l.out;
      return;
    }
    ASSERT_EQ(l.status, 0) << l.out;
    EXPECT_NE(l.out.find("DWG file "), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("damaged13.dwg: "), std::string::npos) << l.out;
    const std::vector<std::string> got = SweptUnwrapped(l.entities), want = SweptUnwrapped(base.entities);
    std::string lost, other, blocks;
    SweptMissing(want, got, &lost);
    EXPECT_EQ(got.size() + (r.outcome == kFewer ? r.fewer : 0), want.size()) << "lost:" << lost;
    EXPECT_EQ(SweptMissing(got, want, &other), r.changed) << "records the seed does not hold:" << other;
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
  SweepLoad base = Load(seed, "seed13.dwg");
  ASSERT_EQ(base.status, 0) << base.out;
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
      Check(r, base);
    }
  }
}

// An ARC retyped LINE keeps its size (ten doubles either way) but gives
// its angles to the LINE's extrusion, no direction: left out, and said so.
TEST_F(DwgxDamage13, AnArcRetypedLineIsLeftOut)
{
  SweepLoad base = Load(seed, "seed13.dwg");
  ASSERT_EQ(base.status, 0) << base.out;
  for (uint64_t arc : {0x3Eull, 0x2Aull}) {  // of model space, of a block
    ASSERT_EQ(Object(arc).type, 17);
    Row r{"ARC " + Hex(arc) + " as a LINE", DwgtWithType(seed, Object(arc).offset, Frame(arc), 19), kFewer, 1,
          {"the fields of the LINE record hold values no such record has (an extrusion not of unit length, or a "
           "radius not above 0: the fields of another kind, or damaged); it is left out (handle " + Hex(arc) + ", " +
           At(arc) + ")"}};
    Check(r, base);
  }
}

// The BLOCK_HEADER 27 names its BLOCK 28, its entities 29 (first), 2A and
// 2B (last) and its ENDBLK 2C; the BLOCK_HEADER 2D names 2E, 2F, 2F, 30.
// The first or last entity made another of the block, one of the other
// block or null: told at the BLOCK_HEADER, and the block read whole.  The
// BLOCK entity made the other block's: the block would take that block's
// name, and the file is refused.
TEST_F(DwgxDamage13, ABlockChainPointedElsewhereIsToldAndReadWhole)
{
  SweepLoad base = Load(seed, "seed13.dwg");
  ASSERT_EQ(base.status, 0) << base.out;
  ASSERT_EQ(Object(0x27).type, 49);
  ASSERT_EQ(Object(0x2D).type, 49);
  const size_t block = RefTo(0x27, 0x28), first = RefTo(0x27, 0x29), last = RefTo(0x27, 0x2B);
  ASSERT_EQ(first, block + 1);
  ASSERT_EQ(last, block + 2);
  const std::string told = "the entity chain of a BLOCK_HEADER does not run from the first entity it names to the "
                           "last (a damaged link); its entities are read along the chain and through the object map "
                           "(handle 27, " + At(0x27) + ")";
  const Row rows[] = {
      {"first made the last", WithRef(0x27, first, 0x2B), kSame, 0, {told}},
      {"first made the other block's", WithRef(0x27, first, 0x2F), kSame, 0, {told}},
      {"first made null", WithRef(0x27, first, 0), kSame, 0, {told}},
      {"last made the first", WithRef(0x27, last, 0x29), kSame, 0, {told}},
      {"last made the other block's", WithRef(0x27, last, 0x2F), kSame, 0, {told}},
      {"last made null", WithRef(0x27, last, 0), kSame, 0, {told}},
      {"BLOCK made the other block's", WithRef(0x27, block, 0x2E), kRefused, 0,
       {"a BLOCK_HEADER names no BLOCK entity of its own: the BLOCK_HEADER of handle 27 " + At(0x27) +
        " names for its BLOCK entity the one of handle 2E, which names for its owner the object of handle 2D"}},
      {"BLOCK made the block's LINE", WithRef(0x27, block, 0x29), kRefused, 0,
       {"a BLOCK_HEADER names no BLOCK entity of its own: the BLOCK_HEADER of handle 27 " + At(0x27) +
        " names for its BLOCK entity the object of handle 29, which is no BLOCK"}},
      {"BLOCK made null", WithRef(0x27, block, 0), kRefused, 0,
       {"a BLOCK_HEADER names no BLOCK entity of its own: the BLOCK_HEADER of handle 27 " + At(0x27) +
        " names no BLOCK entity"}},
  };
  for (const Row &r : rows) Check(r, base);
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
  SweepLoad base = Load(seed, "seed13.dwg");
  ASSERT_EQ(base.status, 0) << base.out;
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
  for (const Row &r : rows) Check(r, base);
}

// A line type, layer or text style reference made a handle no object has
// or null, an INSERT's, MINSERT's or DIMENSION's block reference a space
// block or no object: each refuses the file with the entity, its handle
// and byte and the handle found.
TEST_F(DwgxDamage13, AReferenceToNoObjectOrASpaceBlockRefusesTheFile)
{
  ASSERT_EQ(Object(0x34).type, 18);  // a CIRCLE with a line type
  ASSERT_EQ(Object(0x36).type, 1);   // a TEXT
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
  const size_t ltype = RefTo(0x34, 0x20), layer = RefTo(0x36, 0x22), style = RefTo(0x36, 0x17);
  const size_t block = RefTo(0x59, 0x27), mblock = RefTo(0x5C, 0x27), dblock = RefTo(0x5D, 0x2D);
  const Row rows[] = {
      {"line type to no object", WithRef(0x34, ltype, none), kRefused, 0, {names("CIRCLE", 0x34, "line type", none)}},
      {"line type null", WithRef(0x34, ltype, 0), kRefused, 0, {null("CIRCLE", 0x34, "line type")}},
      {"layer to no object", WithRef(0x36, layer, none), kRefused, 0, {names("TEXT", 0x36, "layer", none)}},
      {"layer null", WithRef(0x36, layer, 0), kRefused, 0, {null("TEXT", 0x36, "layer")}},
      {"text style to no object", WithRef(0x36, style, none), kRefused, 0,
       {names("TEXT", 0x36, "text style", none)}},
      {"text style null", WithRef(0x36, style, 0), kRefused, 0, {null("TEXT", 0x36, "text style")}},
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
  };
  SweepLoad base;
  for (const Row &r : rows) Check(r, base);
}

}  // namespace damage13
