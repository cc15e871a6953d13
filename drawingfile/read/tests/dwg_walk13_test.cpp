// The walk of the release-13 entity reader: paper space then model space,
// complex entities followed by their sub-entities and SEQEND, a block
// framed by BLOCK and ENDBLK, and damaged chains: an entity passed over,
// or the chain ended and the object map swept for what it did not reach.
#include <array>
#include <random>
#include <tuple>

#include "dwgt_ent13.h"

namespace {

void LineFields(DwgtBits &w) {
  for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) w.BD(v);
  w.BD(0);
  w.BD(0), w.BD(0), w.BD(1);
}

DwgtEntity Make(uint64_t handle, uint16_t type, int mode, DwgtWrite fields = LineFields) {
  DwgtEntity e;
  e.handle = handle;
  e.type = type;
  e.mode = mode;
  e.fields = fields;
  if (type == 2) e.handles = [](DwgtBits &w) { w.H(5, 0x30); };  // an ATTRIB's style
  if (mode == 0) e.owner = 0x1F;
  return e;
}

// A complex entity: its own fields and the three sub-entity handles.
DwgtEntity Complex(uint64_t handle, uint16_t type, int mode, uint64_t first, uint64_t last, uint64_t seqend) {
  DwgtEntity e = Make(handle, type, mode);
  if (type == 7) {
    e.fields = [](DwgtBits &w) {
      for (int i = 0; i < 3; i++) w.BD(1);
      w.BD(1), w.BD(1), w.BD(1), w.BD(0);
      w.BD(0), w.BD(0), w.BD(1);
      w.Bit(1);
    };
    e.handles = [=](DwgtBits &w) { w.H(5, 0x40), w.H(4, first), w.H(4, last), w.H(3, seqend); };
  } else {
    e.fields = [](DwgtBits &w) { w.RC(0), w.RC(0); };  // a 3-D polyline
    e.handles = [=](DwgtBits &w) { w.H(4, first), w.H(4, last), w.H(3, seqend); };
  }
  return e;
}

void Attrib(DwgtBits &w) {
  w.BD(0), w.RD(0), w.RD(0), w.RD(0), w.RD(0);
  w.BD(0), w.BD(0), w.BD(1), w.BD(0), w.BD(0), w.BD(0), w.BD(1), w.BD(1);
  w.TV("v"), w.BS(0), w.BS(0), w.BS(0), w.TV("T"), w.BS(0), w.RC(0);
}
void Vertex(DwgtBits &w) { w.RC(32), w.BD(1), w.BD(1), w.BD(1); }
void Bare(DwgtBits &) {}

class DwgWalk13 : public DwgtEntityFile {};

TEST_F(DwgWalk13, PaperThenModelWithComplexEntities) {
  std::vector<DwgtEntity> paper = {
      Make(0x10A, 19, 1),
      Complex(0x10B, 16, 1, 0x10C, 0x10D, 0x10E),
      Make(0x10C, 11, 1, Vertex),
      Make(0x10D, 11, 1, Vertex),
      Make(0x10E, 6, 1, Bare),
      Make(0x10F, 19, 1),
  };
  paper[0].next = 0x10B;
  paper[1].next = 0x10F;
  paper[2].next = 0x10D;
  std::vector<DwgtEntity> model = {
      Make(0x120, 19, 2),
      Complex(0x121, 7, 2, 0x122, 0x123, 0x124),
      Make(0x122, 2, 2, Attrib),
      Make(0x123, 2, 2, Attrib),
      Make(0x124, 6, 2, Bare),
  };
  model[0].next = 0x121;
  model[1].next = 0x555;  // the last of its chain: never followed
  model[2].next = 0x123;
  model[3].next = 0x777;  // the last attribute goes to the SEQEND
  model[4].next = 0x888;  // and the SEQEND ends the chain
  std::vector<DwgtEntity> all = paper;
  all.insert(all.end(), model.begin(), model.end());
  OpenEntities(all);
  Walk().paper_first = H(0x10A);
  Walk().paper_last = H(0x10F);
  ReadModel(0x120, 0x121);
  EXPECT_EQ(dwg_ErrorCode, 0) << dwg_ErrorOffset;
  for (auto &r : reads) EXPECT_EQ(r.passed_over, 0) << std::hex << dwg_HandleValue(&r.header.handle);
  ASSERT_EQ(Handles(), (std::vector<uint64_t>{0x10A, 0x10B, 0x10C, 0x10D, 0x10E, 0x10F, 0x120, 0x121, 0x122,
                                              0x123, 0x124}));
  std::vector<dwg_EntityKind> kinds;
  for (size_t i = 0; i < reads.size(); i++) {
    kinds.push_back(reads[i].kind);
    EXPECT_EQ((reads[i].header.flags & DWG_ENT_PAPER_SPACE) != 0, i < 6) << i;
  }
  EXPECT_EQ(kinds, (std::vector<dwg_EntityKind>{DWG_LINE, DWG_POLYLINE, DWG_VERTEX, DWG_VERTEX, DWG_SEQEND,
                                                DWG_LINE, DWG_LINE, DWG_INSERT, DWG_ATTRIB, DWG_ATTRIB,
                                                DWG_SEQEND}));
  EXPECT_EQ(dwg_HandleValue(&reads[1].subs[DWG_SUB_FIRST]), 0x10Cu);
  EXPECT_EQ(dwg_HandleValue(&reads[7].subs[DWG_SUB_SEQEND]), 0x124u);
  EXPECT_EQ(reads[7].data.insert.attribs_follow, 1);
  EXPECT_TRUE(dwg_HandleIsNull(&reads[8].subs[DWG_SUB_FIRST])) << "only the complex entity sets them";
}

TEST_F(DwgWalk13, EmptyChains) {
  DwgtEntity a = Make(0x100, 19, 2);
  OpenEntities({a});
  ReadModel(0x100, 0x100);  // no paper-space chain
  EXPECT_EQ(Handles(), std::vector<uint64_t>{0x100});
  reads.clear();
  // No chain at all: the sweep of the object map finds the entity of
  // model space all the same.
  ReadModel(0, 0);
  EXPECT_EQ(Handles(), std::vector<uint64_t>{0x100});
  EXPECT_EQ(dwg_ErrorCode, 0);
}

TEST_F(DwgWalk13, BlockFramedByBlockAndEndblk) {
  std::vector<DwgtEntity> block = {
      Make(0x200, 4, 0, [](DwgtBits &w) { w.TV("DOOR"); }),
      Make(0x201, 19, 0),
      Complex(0x202, 7, 0, 0x203, 0x203, 0x204),
      Make(0x203, 2, 0, Attrib),
      Make(0x204, 6, 0, Bare),
      Make(0x205, 5, 0, Bare),
      Make(0x206, 19, 0),  // behind the ENDBLK: not the block's
  };
  block[0].next = 0x999;
  block[1].next = 0x202;
  block[2].next = 0x999;
  block[3].next = 0x999;
  block[4].next = 0x999;
  block[5].next = 0x206;
  OpenEntities(block);
  dwg_EntityWalk &w = Walk();
  w.block_entity = H(0x200);
  w.block_first = H(0x201);
  w.block_last = H(0x202);
  w.block_end = H(0x205);
  w.block_owner = H(0x1F);
  ASSERT_EQ(dwg_BeginBlockEntities(slot), 1);
  ReadPass();
  EXPECT_EQ(dwg_ErrorCode, 0);
  EXPECT_EQ(Handles(), (std::vector<uint64_t>{0x200, 0x201, 0x202, 0x203, 0x204, 0x205}));
  EXPECT_STREQ(reads[0].data.block.name, "DOOR");
  for (auto &r : reads) EXPECT_FALSE(r.header.flags & DWG_ENT_PAPER_SPACE);
  // A block without entities: BLOCK, then ENDBLK.
  reads.clear();
  w.block_first = w.block_last = dwg_Handle{};
  ASSERT_EQ(dwg_BeginBlockEntities(slot), 1);
  ReadPass();
  EXPECT_EQ(Handles(), (std::vector<uint64_t>{0x200, 0x205}));
}

// Damaged chains: the middle one of three entities is bad.  The walk
// passes a damaged entity over when its links are known; else the chain
// ends there and the sweep of the object map reads what it did not reach,
// each told to the host.
// The middle entity of the chain made a LINE from start to end (the six
// coordinates) whose type says ARC: its fields read as an ARC's.
std::function<void(std::vector<DwgtEntity> &)> LineTypedArc(std::array<double, 6> ends) {
  return [ends](std::vector<DwgtEntity> &c) {
    c[1].type = 17;
    c[1].fields = [ends](DwgtBits &w) {
      for (double v : ends) w.BD(v);
      w.BD(0), w.BD(0), w.BD(0), w.BD(1);
    };
  };
}

struct Damage {
  const char *what;
  std::function<void(std::vector<DwgtEntity> &)> spoil;
  std::vector<uint64_t> read;  // the handles entry 8 gives
  int passed_over;             // the index of the one passed over, -1 none
  int32_t error;
  bool offset_known;
  std::vector<int16_t> notices;  // told to the host, in order
};

std::vector<int16_t> g_notices;
void Notice(int16_t n) { g_notices.push_back(n); }
// Each notice with the handle and kind of its record.
std::vector<std::tuple<int16_t, uint64_t, uint16_t>> g_told;
void Told(int16_t n) { g_told.push_back({n, dwg_HandleValue(&dwg_State->notice_handle), dwg_State->notice_kind}); }

// A block whose chain breaks at its first entity (a link to no object):
// the sweep of the object map reads the block's other entities, each told,
// and none of another block or of a space; the ENDBLK closes the block.
TEST_F(DwgWalk13, BrokenBlockChainIsReadOnThroughTheObjectMap) {
  std::vector<DwgtEntity> objects = {
      Make(0x300, 4, 0, [](DwgtBits &w) { w.TV("DOOR"); }),
      Make(0x301, 19, 0),
      Make(0x302, 19, 0),
      Make(0x303, 19, 0),
      Make(0x304, 5, 0, Bare),
      Make(0x305, 19, 0),   // another block's
      Make(0x306, 19, 2),   // model space's
  };
  objects[5].owner = 0x2F;
  objects[0].next = 0x999;
  objects[1].next = 0x555;  // no such object
  objects[2].previous = 0x301, objects[2].next = 0x303;
  objects[3].previous = 0x302;
  objects[4].next = 0x999;
  OpenEntities(objects);
  dwg_EntityWalk &w = Walk();
  w.block_entity = H(0x300);
  w.block_first = H(0x301);
  w.block_last = H(0x303);
  w.block_end = H(0x304);
  w.block_owner = H(0x1F);
  g_notices.clear();
  dwg_SetNoticeHook(Notice);
  ASSERT_EQ(dwg_BeginBlockEntities(slot), 1);
  ReadPass();
  dwg_SetNoticeHook(nullptr);
  EXPECT_EQ(dwg_ErrorCode, 0);
  EXPECT_EQ(Handles(), (std::vector<uint64_t>{0x300, 0x301, 0x302, 0x303, 0x304}));
  EXPECT_EQ(g_notices, (std::vector<int16_t>{DWG_NOTICE_LINK_BROKEN, DWG_NOTICE_ENTITY_UNCHAINED,
                                             DWG_NOTICE_ENTITY_UNCHAINED}));
}


const Damage kDamage[] = {
    {"a handle of 9 bytes",
     [](auto &c) {
       c[1].layer_raw = [](DwgtBits &w) {
         w.RC(5 << 4 | 9);
         for (int i = 0; i < 9; i++) w.RC(1);
       };
     },
     {0x100, 0x102}, -1, 0, false, {DWG_NOTICE_ENTITY_REFUSED, DWG_NOTICE_ENTITY_UNCHAINED}},
    {"a next link back to the first", [](auto &c) { c[1].next = 0x100; }, {0x100, 0x101, 0x102}, -1, 0, false,
     {DWG_NOTICE_ENTITY_UNCHAINED}},
    {"a link to no object", [](auto &c) { c[0].next = 0x555; }, {0x100, 0x101, 0x102}, -1, 0, false,
     {DWG_NOTICE_LINK_BROKEN, DWG_NOTICE_ENTITY_UNCHAINED, DWG_NOTICE_ENTITY_UNCHAINED}},
    {"a null link before the chain's last", [](auto &c) { c[0].next = 0; }, {0x100, 0x101, 0x102}, -1, 0, false,
     {DWG_NOTICE_ENTITY_UNCHAINED, DWG_NOTICE_ENTITY_UNCHAINED}},
    {"a SPLINE of 2^20 knots",
     [](auto &c) {
       c[1].type = 36;
       c[1].fields = [](DwgtBits &w) {
         w.BS(1), w.BS(3), w.Bit(0), w.Bit(0), w.Bit(0), w.BD(0), w.BD(0), w.BL(1u << 20), w.BL(4), w.Bit(0);
         for (int i = 0; i < 8; i++) w.BD(i);
       };
     },
     {0x100, 0x101, 0x102}, 1, DWG_ERR_DAMAGED, true, {DWG_NOTICE_ENTITY_REFUSED}},
    {"an MTEXT length past the object",
     [](auto &c) {
       c[1].type = 44;
       c[1].fields = [](DwgtBits &w) {
         for (int i = 0; i < 9; i++) w.BD(0);
         w.BD(1), w.BD(1), w.BS(1), w.BS(1), w.BD(0), w.BD(0), w.BS(3000), w.RC('a');
       };
     },
     {0x100, 0x101, 0x102}, 1, DWG_ERR_DAMAGED, true, {DWG_NOTICE_ENTITY_REFUSED}},
    {"a type without a reader", [](auto &c) { c[1].type = 43; }, {0x100, 0x101, 0x102}, 1, 0, false,
     {DWG_NOTICE_ENTITY_NO_READER}},
    {"a table record in the chain", [](auto &c) { c[1].type = 51; }, {0x100, 0x102}, -1, 0, false,
     {DWG_NOTICE_ENTITY_REFUSED, DWG_NOTICE_ENTITY_UNCHAINED}},
    // Fields of another kind end short of the handle data: the handles
    // found from the object's size in bits pass it over.
    {"a LINE whose type says CIRCLE", [](auto &c) { c[1].type = 18; }, {0x100, 0x101, 0x102}, 1, DWG_ERR_DAMAGED,
     true, {DWG_NOTICE_ENTITY_REFUSED}},
    {"a LINE whose type says POINT", [](auto &c) { c[1].type = 27; }, {0x100, 0x101, 0x102}, 1, DWG_ERR_DAMAGED,
     true, {DWG_NOTICE_ENTITY_REFUSED}},
    // Fields of another kind that fit, but give an extrusion of no length.
    {"a flat LINE whose type says ARC", LineTypedArc({1.0, 2.0, 0.0, 4.0, 5.0, 0.0}),
     {0x100, 0x101, 0x102}, 1, 0, false, {DWG_NOTICE_VALUES_ASTRAY}},
    // A LINE that rises by one along z and whose type says ARC: its fields
    // give a direction, but a radius of 0 (the x of its end).
    {"a rising LINE whose type says ARC", LineTypedArc({1.0, 2.0, 0.0, 0.0, 5.0, 1.0}),
     {0x100, 0x101, 0x102}, 1, 0, false, {DWG_NOTICE_VALUES_ASTRAY}},
    // Fields that run into the handle data and past the object: the links
    // are found from the object's size in bits all the same.
    {"a LINE whose type says ELLIPSE", [](auto &c) { c[1].type = 35; }, {0x100, 0x101, 0x102}, 1, DWG_ERR_DAMAGED,
     true, {DWG_NOTICE_ENTITY_REFUSED}},
    {"three reactors", [](auto &c) { c[1].reactors = {0x50, 0x51, 0x52}; }, {0x100, 0x101, 0x102}, -1, 0,
     false, {}},
};

TEST_F(DwgWalk13, DamagedChains) {
  for (const Damage &d : kDamage) {
    SCOPED_TRACE(d.what);
    std::vector<DwgtEntity> chain = {Make(0x100, 19, 2), Make(0x101, 19, 2), Make(0x102, 19, 2)};
    DwgtLink(chain);
    d.spoil(chain);
    std::vector<std::pair<uint64_t, std::string>> objects;
    for (auto &e : chain) objects.push_back({e.handle, e.Data()});
    Open(objects);
    dwg__ClearError();
    reads.clear();
    g_notices.clear();
    dwg_SetNoticeHook(Notice);
    ReadModel(0x100, 0x102);
    dwg_SetNoticeHook(nullptr);
    EXPECT_EQ(Handles(), d.read);
    EXPECT_EQ(g_notices, d.notices);
    for (size_t i = 0; i < reads.size(); i++) EXPECT_EQ(reads[i].passed_over, (int)i == d.passed_over) << i;
    EXPECT_EQ(dwg_ErrorCode, d.error);
    if (d.offset_known) {
      EXPECT_GT(dwg_ErrorOffset, 0);
    }
    if (d.passed_over < 0 && d.read.size() == 3) {
      EXPECT_EQ(reads[1].data.line.end[2], 6) << "the fields read whole";
      EXPECT_EQ(dwg_HandleValue(&reads[1].header.layer), 0x10u);
    }
    EndCase();
  }
}

// Objects in another's place: each fails the pass with 218 at the object
// found, naming the handle the map places there, the handle found and
// where the map places that one; the entity before it is read.
TEST_F(DwgWalk13, AnObjectWhereTheMapPlacesAnotherFailsThePass) {
  struct Case {
    const char *what;
    std::vector<uint64_t> data;  // whose data stands at the map's place of 0x100, 0x101, 0x102
    int copied_offset;           // the map's record of 0x101 takes the offset of this one (-1 none)
    uint16_t type;               // the type of 0x101's own data
    uint64_t found;
    int found_at;                // the record the map places the found handle at (-1 none)
    bool twice;
  } cases[] = {
      {"two neighbours swapped", {0x100, 0x102, 0x101}, -1, 19, 0x102, 2, false},
      {"one copied over the next", {0x100, 0x100, 0x102}, -1, 19, 0x100, 0, true},
      {"a map offset copied", {0x100, 0x101, 0x102}, 0, 19, 0x100, 0, false},
      {"an object of type 0", {0x100, 0x101, 0x102}, -1, 0, 0x101, 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DwgtEntity> chain = {Make(0x100, 19, 2), Make(0x101, c.type, 2), Make(0x102, 19, 2)};
    DwgtLink(chain);
    DwgtObjectFile f;
    std::vector<std::pair<uint64_t, std::string>> objects;
    for (size_t i = 0; i < chain.size(); i++) objects.push_back({chain[i].handle, chain[c.data[i] - 0x100].Data()});
    f.Build(objects);
    std::string bytes = f.bytes;
    if (c.copied_offset >= 0) {
      std::vector<std::pair<uint64_t, int32_t>> entries;
      for (size_t i = 0; i < f.handles.size(); i++) entries.push_back({f.handles[i], f.offsets[i]});
      entries[1].second = f.offsets[c.copied_offset];
      bytes = bytes.substr(0, f.map_offset) + DwgtMap(entries);
    }
    ASSERT_TRUE(f.Open(scratch, slot, bytes, f.map_offset));
    ASSERT_EQ(dwg_BuildObjectMap(slot), 1);
    dwg__ClearError();
    reads.clear();
    ReadModel(0x100, 0x102);
    EXPECT_EQ(Handles(), std::vector<uint64_t>{0x100});
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_MISPLACED);
    int place = c.copied_offset >= 0 ? c.copied_offset : 1;
    EXPECT_EQ(dwg_ErrorOffset, f.offsets[place]);
    const dwg_Misplaced &x = dwg_State->misplaced;
    EXPECT_EQ(dwg_HandleValue(&x.wanted), 0x101u);
    EXPECT_EQ(dwg_HandleValue(&x.found), c.found);
    EXPECT_EQ(x.type, c.type);
    EXPECT_EQ(x.found_at, c.found_at < 0 ? -1 : f.offsets[c.found_at]);
    EXPECT_EQ(x.twice, c.twice);
    EndCase();
  }
}

// The ends of a space's chain link to nothing or to themselves: a link on
// from either to a table record (an entity whose type was damaged, where
// the ends were found along the links) is told as a damaged entity.
TEST_F(DwgWalk13, ALinkPastAChainsEndToATableRecordIsToldAsAnEntityLost) {
  for (bool after : {true, false}) {
    SCOPED_TRACE(after ? "after the last" : "before the first");
    std::vector<DwgtEntity> objects = {Make(0x101, 19, 2), Make(0x102, 19, 2), Make(0x104, 51, 2)};
    DwgtLink(objects);
    objects[0].previous = after ? 0 : 0x104;
    objects[1].next = after ? 0x104 : 0;
    OpenEntities(objects);
    reads.clear();
    g_told.clear();
    dwg_SetNoticeHook(Told);
    ReadModel(0x101, 0x102);
    dwg_SetNoticeHook(nullptr);
    EXPECT_EQ(Handles(), (std::vector<uint64_t>{0x101, 0x102}));
    const std::vector<std::tuple<int16_t, uint64_t, uint16_t>> told = {{DWG_NOTICE_ENTITY_REFUSED, 0x104, 0}};
    EXPECT_EQ(g_told, told);
    EndCase();
  }
}

// A run of vertices with damage inside: a link to no object, after which
// the walk goes on behind its POLYLINE and each vertex the run no longer
// reaches is told left out with its kind at the pass's end; a POINT whose
// fields fit where a VERTEX stands, passed over and told, the run read on
// along its links.
TEST_F(DwgWalk13, DamageInARunOfVerticesIsToldWithEachVertexLost) {
  void (*point)(DwgtBits &) = [](DwgtBits &w) {
    for (int i = 0; i < 4; i++) w.BD(1);
    w.BD(0), w.BD(0), w.BD(1), w.BD(0);
  };
  using Notices = std::vector<std::tuple<int16_t, uint64_t, uint16_t>>;
  struct Case {
    const char *what;
    std::function<void(std::vector<DwgtEntity> &)> spoil;
    std::vector<uint64_t> read;
    int passed_over;
    Notices told;
  } cases[] = {
      {"a link to no object", [](auto &c) { c[3].next = 0x555; }, {0x100, 0x101, 0x102, 0x103, 0x107}, -1,
       {{DWG_NOTICE_LINK_BROKEN, 0x555, 0}, {DWG_NOTICE_SUB_LEFT_OUT, 0x104, DWG_VERTEX},
        {DWG_NOTICE_SUB_LEFT_OUT, 0x105, DWG_VERTEX}}},
      {"a POINT in the run",
       [point](auto &c) {
         c[3].type = 27;
         c[3].fields = point;
       },
       {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107}, 3, {{DWG_NOTICE_ENTITY_REFUSED, 0x103, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DwgtEntity> objects = {
        Make(0x100, 19, 2),
        Complex(0x101, 16, 2, 0x102, 0x105, 0x106),
        Make(0x102, 11, 0, Vertex),
        Make(0x103, 11, 0, Vertex),
        Make(0x104, 11, 0, Vertex),
        Make(0x105, 11, 0, Vertex),
        Make(0x106, 6, 0, Bare),
        Make(0x107, 19, 2),
    };
    for (size_t i = 2; i <= 6; i++) objects[i].owner = 0x101;
    objects[0].next = 0x101;
    objects[1].next = 0x107;
    for (size_t i = 2; i < 5; i++) objects[i].next = objects[i + 1].handle;
    c.spoil(objects);
    OpenEntities(objects);
    reads.clear();
    g_told.clear();
    dwg_SetNoticeHook(Told);
    ReadModel(0x100, 0x107);
    dwg_SetNoticeHook(nullptr);
    EXPECT_EQ(dwg_ErrorCode, 0);
    EXPECT_EQ(Handles(), c.read);
    for (size_t i = 0; i < reads.size(); i++) EXPECT_EQ(reads[i].passed_over, (int)i == c.passed_over) << i;
    EXPECT_EQ(g_told, c.told);
    EndCase();
  }
}

}  // namespace

namespace {

// A mutation fuzz of the walk: chains of several kinds (complex entities,
// counted lists, streams, a class-defined entity) with bytes flipped and
// 16-bit fields set to edge values.  Every pass ends, with 0, 205, 218 or 129,
// and gives back what it took (ASan and UBSan judge).  Fixed seed.
TEST_F(DwgWalk13, MutatedChainsEndCleanly) {
  auto spline = [](DwgtBits &w) {
    w.BS(1), w.BS(1), w.Bit(0), w.Bit(0), w.Bit(0), w.BD(0), w.BD(0), w.BL(4), w.BL(2), w.Bit(0);
    for (int i = 0; i < 4; i++) w.BD(i);
    for (int i = 0; i < 6; i++) w.BD(i);
  };
  auto mtext = [](DwgtBits &w) {
    for (double v : {1.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0}) w.BD(v);  // its place, extrusion and x axis
    w.BD(1), w.BD(1), w.BS(1), w.BS(1), w.BD(0), w.BD(0), w.BS(4);
    for (char c : std::string("text")) w.RC((uint8_t)c);
  };
  auto mline = [](DwgtBits &w) {
    w.BD(1), w.RC(0), w.BD(0), w.BD(0), w.BD(0), w.BD(0), w.BD(0), w.BD(1), w.BS(0), w.RC(1), w.BS(2);
    for (int v = 0; v < 2; v++) {
      for (int i = 0; i < 9; i++) w.BD(v);
      w.BS(1), w.BD(0), w.BS(1), w.BD(1);
    }
  };
  auto solid = [](DwgtBits &w) {
    w.BS(64), w.BD(0), w.BL(6);
    for (int i = 0; i < 6; i++) w.RC((uint8_t)(40 + i));
    w.BL(0), w.BS(0), w.BD(1), w.BD(2), w.BD(3);
  };
  std::vector<DwgtEntity> chain = {
      Make(0x100, 19, 2),
      Complex(0x101, 7, 2, 0x102, 0x103, 0x104),
      Make(0x102, 2, 2, Attrib),
      Make(0x103, 2, 2, Attrib),
      Make(0x104, 6, 2, Bare),
      Complex(0x105, 16, 2, 0x106, 0x106, 0x107),
      Make(0x106, 11, 2, Vertex),
      Make(0x107, 6, 2, Bare),
      Make(0x108, 36, 2, spline),
      Make(0x109, 44, 2, mtext),
      Make(0x10A, 47, 2, mline),
      Make(0x10B, 38, 2, solid),
      Make(0x10C, 501, 2, [](DwgtBits &w) { w.RC(1), w.RC(2); }),
      Make(0x10D, 19, 2),
  };
  chain[1].next = 0x105;
  chain[2].next = 0x103;
  chain[5].next = 0x108;
  chain[9].handles = chain[10].handles = [](DwgtBits &w) { w.H(5, 0x30); };
  chain[12].handles = [](DwgtBits &w) { w.H(4, 0x100), w.H(5, 0x7); };
  for (size_t i = 7; i + 1 < chain.size(); i++) chain[i].next = chain[i + 1].handle;
  chain[0].next = 0x101;
  std::vector<std::pair<uint64_t, std::string>> objects;
  for (auto &e : chain) objects.push_back({e.handle, e.Data()});
  DwgtObjectFile f;
  f.Build(objects);
  // The clean file reads whole.
  ASSERT_TRUE(f.Open(scratch, slot, f.bytes, f.map_offset));
  ASSERT_EQ(dwg_BuildObjectMap(slot), 1);
  ReadModel(0x100, 0x10D);
  ASSERT_EQ(dwg_ErrorCode, 0) << dwg_ErrorOffset;
  ASSERT_EQ(reads.size(), chain.size());
  for (auto &r : reads) EXPECT_EQ(r.passed_over, 0) << std::hex << dwg_HandleValue(&r.header.handle);
  std::mt19937 rng(65);
  for (int round = 0; round < 400; round++) {
    for (auto &r : reads) dwg_FreeEntityStreams(&r.header, &r.data);
    reads.clear();
    std::string bytes = f.bytes;
    int changes = 1 + (int)(rng() % 4);
    for (int c = 0; c < changes; c++) {
      size_t at = 16 + rng() % (f.map_offset - 16);
      switch (rng() % 3) {
      case 0: bytes[at] = (char)(bytes[at] ^ (1 << (rng() % 8))); break;
      case 1: bytes[at] = (char)0xFF; break;
      default: bytes[at] = (char)0x00; break;
      }
    }
    ASSERT_TRUE(f.Open(scratch, slot, bytes, f.map_offset));
    dwg__ClearError();
    ASSERT_EQ(dwg_BuildObjectMap(slot), 1);
    ReadModel(0x100, 0x10D);
    EXPECT_TRUE(dwg_ErrorCode == 0 || dwg_ErrorCode == DWG_ERR_DAMAGED || dwg_ErrorCode == DWG_ERR_ENTITY_STORE ||
                dwg_ErrorCode == DWG_ERR_MISPLACED)
        << dwg_ErrorCode;
    EXPECT_LE(reads.size(), chain.size() + 2) << "round " << round;
    EXPECT_LE(dwg_ErrorOffset, (int64_t)bytes.size());
  }
}

}  // namespace
