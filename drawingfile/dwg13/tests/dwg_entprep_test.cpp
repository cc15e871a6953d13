// Entity preparation: the release-13 type of every kind, and the links of
// a walk over a block's entities (complex entities with their vertices,
// attributes and SEQEND) as the entity writers will take them.
#include <vector>

#include "dwgw.h"

namespace {

// Checks the mapping from kind to release-13 type, first for kinds where the number alone decides,
// then for those where flags or counts in the entity's data do. A result of 0 means that the kind
// has no type.
TEST(DwgR13Types, EveryKindAndTheKindsDecidedByTheirData) {
  dwg_EntityData d;
  memset(&d, 0, sizeof d);
  // LINE and 3DLINE share type 19, while DWG_CLASS_ENTITY and 503 come back unchanged. The last
  // entries have no type: 18 is the type of a circle, but not itself a kind that has one.
  struct Fixed { uint16_t kind, type; } fixed[] = {
      {DWG_TEXT, 1}, {DWG_ATTRIB, 2}, {DWG_ATTDEF, 3}, {DWG_BLOCK, 4}, {DWG_ENDBLK, 5}, {DWG_SEQEND, 6},
      {DWG_ARC, 17}, {DWG_CIRCLE, 18}, {DWG_LINE, 19}, {DWG_3DLINE, 19}, {DWG_POINT, 27}, {DWG_3DFACE, 28},
      {DWG_SOLID, 31}, {DWG_TRACE, 32}, {DWG_SHAPE, 33}, {DWG_VIEWPORT, 34}, {DWG_ELLIPSE, 35},
      {DWG_SPLINE, 36}, {DWG_REGION, 37}, {DWG_3DSOLID, 38}, {DWG_BODY, 39}, {DWG_RAY, 40},
      {DWG_XLINE, 41}, {DWG_MTEXT, 44}, {DWG_LEADER, 45}, {DWG_TOLERANCE, 46}, {DWG_MLINE, 47},
      {DWG_CLASS_ENTITY, DWG_CLASS_ENTITY}, {503, 503}, {18, 0}, {32, 0}, {0, 0}, {499, 0}};
  for (const Fixed &f : fixed) EXPECT_EQ(dwg_R13ObjectType(f.kind, &d), f.type) << "kind " << f.kind;
  // Where several flags are set, their precedence matters. For a polyline 16 wins over 8 (type 30)
  // and 64 wins over 16 (type 29); for a vertex 32 wins over 64 (type 11). An INSERT becomes type
  // 8 as soon as either count exceeds 1.
  struct ByData { const char *what; uint16_t kind; void (*set)(dwg_EntityData &); uint16_t type; } by[] = {
      {"INSERT 1 x 1", DWG_INSERT, [](dwg_EntityData &x) { x.insert.columns = x.insert.rows = 1; }, 7},
      {"INSERT 2 columns", DWG_INSERT, [](dwg_EntityData &x) { x.insert.columns = 2, x.insert.rows = 1; }, 8},
      {"INSERT 3 rows", DWG_INSERT, [](dwg_EntityData &x) { x.insert.columns = 1, x.insert.rows = 3; }, 8},
      {"POLYLINE 2-D", DWG_POLYLINE, [](dwg_EntityData &x) { x.polyline.flags = 1; }, 15},
      {"POLYLINE 8", DWG_POLYLINE, [](dwg_EntityData &x) { x.polyline.flags = 8; }, 16},
      {"POLYLINE 8 + 16", DWG_POLYLINE, [](dwg_EntityData &x) { x.polyline.flags = 8 + 16; }, 30},
      {"POLYLINE 64 + 16", DWG_POLYLINE, [](dwg_EntityData &x) { x.polyline.flags = 64 + 16; }, 29},
      {"VERTEX 2-D", DWG_VERTEX, [](dwg_EntityData &x) { x.vertex.flags = 1; }, 10},
      {"VERTEX 32", DWG_VERTEX, [](dwg_EntityData &x) { x.vertex.flags = 32 + 64; }, 11},
      {"VERTEX 64", DWG_VERTEX, [](dwg_EntityData &x) { x.vertex.flags = 64; }, 12},
      {"VERTEX 64 + 128", DWG_VERTEX, [](dwg_EntityData &x) { x.vertex.flags = 64 + 128; }, 13},
      {"VERTEX face", DWG_VERTEX, [](dwg_EntityData &x) { x.vertex.flags = 128, x.vertex.face_count = 3; }, 14},
  };
  for (const ByData &b : by) {
    // Cleared for each row, so that flags set by the row before cannot decide the type.
    memset(&d, 0, sizeof d);
    b.set(d);
    EXPECT_EQ(dwg_R13ObjectType(b.kind, &d), b.type) << b.what;
  }
  // Indexed by the low three bits of the dimension type; 0 and 7 both give 21.
  const uint16_t dims[8] = {21, 22, 24, 26, 25, 23, 20, 21};
  for (uint8_t t = 0; t < 16; t++) {
    memset(&d, 0, sizeof d);
    // Higher bits must not matter: t = 9 is stored as 9 | 128 = 137, whose low three bits are 1,
    // giving type 22.
    d.dimension.type = (uint8_t)(t | (t & 8 ? 128 : 32));  // flag bits above the low three
    EXPECT_EQ(dwg_R13ObjectType(DWG_DIMENSION, &d), dims[t & 7]) << (int)t;
  }
}

// Fixture that walks an entity list and records, for each entity, what preparation left in the
// header and in the save's bit writer. The tests then compare these links with tables written by
// hand.
class DwgEntityPrep : public DwgwDrawing {
 protected:
  // Handles are kept as plain values, with 0 for null, so that the tables are easy to read.
  struct Links { uint64_t handle; uint16_t type, mode; uint64_t owner, previous, next; };
  // Walks the list, preparing each entity; its links as the writer got
  // them.  The block's owner is the given handle.
  std::vector<Links> Walk(dwg_RecordList *list, uint64_t owner) {
    std::vector<Links> out;
    dwg_BitWriter &w = Save()->writer;
    // Entities directly in the list get this owner; vertices, attributes and SEQENDs get their
    // head's handle instead.
    w.saved_owner = dwg_HandleMake(owner);
    // Cleared so that the first entity has no previous one. Otherwise a second walk in the same
    // test could link back into the list walked before.
    w.last_main = dwg_Handle{};
    dwg_EntityHeader h;
    dwg_EntityData d;
    dwg_EntityListRewind(list);
    while (dwg_EntityListNext(list, &h, &d)) {
      // Preparation looks ahead in the same list for the next entity and for a complex entity's
      // end. If it left the cursor moved, this loop would skip entities.
      dwg_ListNode *cursor = dwg_ListCurrent(list);
      // No mode has the value 99, so one that preparation failed to set stands out.
      uint16_t mode = 99;
      // Asked before preparation, which replaces the kind in the header with the type: a DWG_LINE
      // comes back as 19.
      bool typed = dwg_R13ObjectType(h.kind, &d) != 0;
      EXPECT_EQ(dwg_PrepareEntityR13(drw, out_slot(), list, &h, &d, &mode), typed ? 1 : 0);
      if (!typed) continue;  // passed over, as the save driver does
      EXPECT_EQ(dwg_ListCurrent(list), cursor) << "the cursor is kept";
      EXPECT_EQ(dwg_HandleValue(&w.current), dwg_HandleValue(&h.handle));
      // By now h.kind holds the release-13 type, which is why it goes into the type field.
      out.push_back({dwg_HandleValue(&h.handle), h.kind, mode, dwg_HandleValue(&w.owner),
                     dwg_HandleValue(&w.previous), dwg_HandleValue(&w.next)});
    }
    return out;
  }
  dwg_Slot out_slot() { return out; }
};

TEST_F(DwgEntityPrep, ComplexEntitiesLinkUnderTheirHead) {
  dwg_RecordList *m = Model();
  Add(m, DWG_LINE, 0x10);
  Add(m, DWG_POLYLINE, 0x20, [](dwg_EntityHeader &, dwg_EntityData &d) { d.polyline.flags = 8; });
  for (uint64_t v : {0x21, 0x22, 0x23})
    Add(m, DWG_VERTEX, v, [](dwg_EntityHeader &, dwg_EntityData &d) { d.vertex.flags = 32; });
  Add(m, DWG_SEQEND, 0x24);
  Add(m, DWG_CIRCLE, 0x30);
  Add(m, DWG_INSERT, 0x40, [](dwg_EntityHeader &, dwg_EntityData &d) { d.insert.attribs_follow = 1; });
  Add(m, DWG_ATTRIB, 0x41);
  Add(m, DWG_ATTRIB, 0x42);
  Add(m, DWG_SEQEND, 0x43);
  Add(m, DWG_POLYLINE, 0x50);  // no vertices
  Add(m, DWG_SEQEND, 0x51);
  Add(m, DWG_ARC, 0x60);
  const uint64_t B = 0xB0;  // the block's owner
  // Two chains are interleaved. Main entities have mode 2 in model space and link past whatever
  // lies under a complex entity: 0x20 is followed by 0x30, not 0x21. Vertices and attributes have
  // mode 0 and link only to each other under their head. A SEQEND has an owner but neither
  // neighbour.
  std::vector<Links> want = {
      // handle type mode owner previous next
      {0x10, 19, 2, B, 0, 0x20},
      {0x20, 16, 2, B, 0x10, 0x30},  // its next: the entity behind the SEQEND
      {0x21, 11, 0, 0x20, 0, 0x22},  // the first vertex: no previous, owned by the head
      {0x22, 11, 0, 0x20, 0x21, 0x23},
      {0x23, 11, 0, 0x20, 0x22, 0},  // a SEQEND follows
      {0x24, 6, 0, 0x20, 0, 0},
      {0x30, 18, 2, B, 0x20, 0x40},  // behind the SEQEND: the head is its previous
      {0x40, 7, 2, B, 0x30, 0x50},
      {0x41, 2, 0, 0x40, 0, 0x42},
      {0x42, 2, 0, 0x40, 0x41, 0},
      {0x43, 6, 0, 0x40, 0, 0},
      {0x50, 15, 2, B, 0x40, 0x60},
      {0x51, 6, 0, 0x50, 0, 0},
      {0x60, 17, 2, B, 0x50, 0},  // the list ends
  };
  std::vector<Links> got = Walk(m, B);
  // Must stop the test on failure, as the loop below indexes both vectors by the wanted size.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    SCOPED_TRACE(std::to_string(i) + ": handle " + std::to_string(want[i].handle));
    EXPECT_EQ(got[i].handle, want[i].handle);
    EXPECT_EQ(got[i].type, want[i].type);
    EXPECT_EQ(got[i].mode, want[i].mode);
    EXPECT_EQ(got[i].owner, want[i].owner);
    EXPECT_EQ(got[i].previous, want[i].previous);
    EXPECT_EQ(got[i].next, want[i].next);
  }
}

TEST_F(DwgEntityPrep, TheEndsOfComplexEntities) {
  dwg_RecordList *m = Model();
  Add(m, DWG_POLYLINE, 0x20, [](dwg_EntityHeader &, dwg_EntityData &d) { d.polyline.flags = 16; });
  for (uint64_t v : {0x21, 0x22, 0x23}) Add(m, DWG_VERTEX, v);
  Add(m, DWG_SEQEND, 0x24);
  Add(m, DWG_INSERT, 0x40, [](dwg_EntityHeader &, dwg_EntityData &d) { d.insert.attribs_follow = 1; });
  Add(m, DWG_ATTRIB, 0x41);
  Add(m, DWG_SEQEND, 0x43);
  Add(m, DWG_INSERT, 0x50);  // no attributes
  Add(m, DWG_POLYLINE, 0x60);
  Add(m, DWG_SEQEND, 0x61);
  dwg_R13Save *r = Save();
  // A single attribute is both first and last. An INSERT without attributes must give three nulls,
  // neither keeping 0x41 from the one before nor running on to the SEQEND at 0x61. A POLYLINE
  // without vertices still has its SEQEND.
  struct Want { uint64_t head; uint64_t first, last, seqend; bool vertices; } wants[] = {
      {0x20, 0x21, 0x23, 0x24, true}, {0x40, 0x41, 0x41, 0x43, false},
      {0x50, 0, 0, 0, false}, {0x60, 0, 0, 0x61, true}};
  dwg_EntityHeader h;
  dwg_EntityData d;
  dwg_EntityListRewind(m);
  for (const Want &w : wants) {
    // The search only moves forward, so the rows of wants must keep the order of the list.
    while (dwg_EntityListNext(m, &h, &d) && dwg_HandleValue(&h.handle) != w.head) {}
    uint16_t mode;
    ASSERT_EQ(dwg_PrepareEntityR13(drw, out, m, &h, &d, &mode), 1);
    // The three handles are read in a row from the first one, so first, last and SEQEND must stay
    // adjacent and in this order in dwg_R13Save, for vertices and for attributes alike.
    const dwg_Handle *e = w.vertices ? &r->vertex_first : &r->attrib_first;
    EXPECT_EQ(dwg_HandleValue(&e[0]), w.first) << w.head;
    EXPECT_EQ(dwg_HandleValue(&e[1]), w.last) << w.head;
    EXPECT_EQ(dwg_HandleValue(&e[2]), w.seqend) << w.head;
  }
  // Without its SEQEND the search stops at the list's end.
  dwg_RecordList *p = Paper();
  Add(p, DWG_POLYLINE, 0x70);
  Add(p, DWG_VERTEX, 0x71);
  dwg_EntityListRewind(p);
  dwg_EntityListNext(p, &h, &d);
  dwg_Handle first, last, seqend;
  // The result is 0, yet the vertex found on the way is still reported as the first.
  EXPECT_EQ(dwg_FindComplexEnds(p, &h, &d, &first, &last, &seqend), 0);
  EXPECT_EQ(dwg_HandleValue(&first), 0x71u);
  EXPECT_TRUE(dwg_HandleIsNull(&seqend));
}

TEST_F(DwgEntityPrep, ABlocksLastEntityAndItsSpace) {
  dwg_BlockRecord b = Block("PART", 0x600);
  // BLOCK and ENDBLK lie in the list with the block's entities and are prepared like them, so the
  // walk returns four entries. The chain of links still ends before ENDBLK: the circle's next is
  // null, not 0x604.
  Add(b.entities, DWG_BLOCK, 0x601);
  Add(b.entities, DWG_LINE, 0x602);
  Add(b.entities, DWG_CIRCLE, 0x603);
  Add(b.entities, DWG_ENDBLK, 0x604);
  std::vector<Links> got = Walk(b.entities, 0x600);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].mode, 0) << "a block is neither space";
  EXPECT_EQ(got[1].next, 0x603u);
  EXPECT_EQ(got[2].next, 0u) << "the last entity before ENDBLK";
  Add(Paper(), DWG_LINE, 0x700);
  // The three cases of mode for main entities are thus 0 in a named block, 1 in paper space and 2
  // in model space.
  EXPECT_EQ(Walk(Paper(), 0x1)[0].mode, 1) << "paper space";
}

// An entity of a kind without a release-13 type is passed over, and so is
// it by its neighbours' links.
TEST_F(DwgEntityPrep, AnEntityWithoutATypeIsPassedOverByTheLinks) {
  Add(Model(), DWG_LINE, 0x910);
  // The links of both lines must reach across this entity; a link to 0x911 would name one that the
  // walk never returns.
  Add(Model(), (dwg_EntityKind)18, 0x911);
  Add(Model(), DWG_LINE, 0x912);
  std::vector<Links> got = Walk(Model(), 0xB0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].next, 0x912u);
  EXPECT_EQ(got[1].previous, 0x910u);
}

TEST_F(DwgEntityPrep, TheByLayerLineTypeAndKindsWithoutAType) {
  const dwg_SideRecord *side = dwg_SideRecords[drw];
  dwg_EntityHeader h;
  dwg_EntityData d;
  memset(&h, 0, sizeof h);
  memset(&d, 0, sizeof d);
  uint16_t mode;
  // BYBLOCK comes first and BYLAYER second, so the flag has to be both cleared and set.
  for (int bylayer = 0; bylayer < 2; bylayer++) {
    // Set again on each pass, because preparation has replaced it with the type.
    h.kind = DWG_LINE;
    h.linetype = bylayer ? side->bylayer : side->byblock;
    ASSERT_EQ(dwg_PrepareEntityR13(drw, out, Model(), &h, &d, &mode), 1);
    EXPECT_EQ(Save()->writer.bylayer_ltype, bylayer);
  }
  // Static because the hook's lambda captures nothing and so could not reach an ordinary local. It
  // keeps its contents between runs in one process, hence the clear.
  static std::vector<int16_t> notices;
  notices.clear();
  dwg_SetNoticeHook([](int16_t n) { notices.push_back(n); });
  h.kind = 18;
  // A marker value: a refused entity must leave the writer's current handle as it was.
  Save()->writer.current = dwg_HandleMake(0x77);
  EXPECT_EQ(dwg_PrepareEntityR13(drw, out, Model(), &h, &d, &mode), 0);
  EXPECT_EQ(h.kind, 18) << "nothing changed";
  EXPECT_EQ(dwg_HandleValue(&Save()->writer.current), 0x77u);
  // Compares the whole list, so a second or a different notice fails as well.
  EXPECT_EQ(notices, std::vector<int16_t>{DWG_NOTICE_NO_R13_TYPE});
}

}  // namespace
