/*
** test_ddf_walk.cpp -- the field walk: order and storage modes over a
** nested definition, counts, lets, sized-by-block arrays, visitor control,
** defaults.
*/
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ddf_fixtures.h"
#include "toolkit/ddf/ddf_int.h"
#include "toolkit/msg/msg.h"

// Shared by the tests of this file and only ever appended to by the logging visitors, so a test
// clears it before a walk whose calls it wants to compare from index 0.
std::vector<std::string> visits;
static char *rec_start;

std::string where(void *record, void *addr) {
  if (!addr) return "null";
  long off = (char *)addr - (char *)record;
  // The block header sits directly in front of the record, and its size includes the header, which
  // is taken off again. An address past the remaining bytes belongs to another block.
  long size = (long)(((MDA_MBLOCK *)record - 1)->size - MDA_MBLOCK_HDR);
  if (off >= 0 && off < size) return "@" + std::to_string(off);
  return "blk";
}

// Points the printer at a memory stream for the length of one walk. The old stream is put back
// before this one is closed, so the printer is never left with a closed stream.
std::string printed(const DDF *ddf, int type_index, void *record) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *mem = open_memstream(&buf, &len);
  FILE *old = ddf_SetPrintStream(mem);
  EXPECT_EQ(ddf_VisitType(0, ddf, type_index, record, ddf_PrintField), 0);
  ddf_SetPrintStream(old);
  // Closing flushes the stream and settles buf and len, so it has to come before buf is read. The
  // buffer then belongs to this function, which copies and frees it.
  fclose(mem);
  std::string out(buf ? buf : "");
  free(buf);
  return out;
}

namespace {

// Writes one line per call and returns 0 to go on. The keyword of char has a trailing blank and a
// plain endent has an empty name, which explains the double blanks in the expected lists.
MSG_ID logVisitor(void *record, int count, int type, void *addr, const DDF_FIELD *f) {
  visits.push_back(std::to_string(count) + " " + ddf_Types[type].keyword + " " +
                   ddf_FieldName(f) + " " + where(record, addr));
  return 0;
}

// Gives each test a newly built demo definition and an empty visit log.
struct Demo : ::testing::Test {
  const DDF *d = nullptr;
  void SetUp() override {
    ASSERT_EQ(ddf_Define("demo", 1, 0, demo_rows, (int)std::size(demo_rows), &d), 0);
    visits.clear();
  }
  void TearDown() override {
    // The allocator is a global setting, so one installed by a test would otherwise serve the next
    // test too.
    ddf_SetArrayAllocator(nullptr, nullptr);
    ddf_Release(d);
  }
  // Allocates a record of the size the definition computed and stores the type id and type index
  // in its header. The tests count on the rest being zero, that is no storage and selector 0. They
  // free only the record, since its arrays are hung on it.
  template <class R>
  R *newRecord(DTF dtf) {
    R *r = nullptr;
    int ti = ddf_TypeIndex(d, dtf);
    EXPECT_EQ(mda_AllocMemory(0, nullptr, d->ent_sizes[ti], &r), 0);
    r->hdr[0] = (int32_t)dtf;
    r->hdr[1] = ti;
    rec_start = (char *)r;
    return r;
  }
  MSG_ID walk(int mode, DTF dtf, void *rec, DDF_VISITOR v = logVisitor) {
    return ddf_VisitType(mode, d, ddf_TypeIndex(d, dtf), rec, v);
  }
  // Bytes usable in a block, without its header, so a block of two doubles gives 16.
  uint32_t size(const void *block) {
    uint32_t n = 0;
    EXPECT_EQ(mda_GetMemorySize(1, block, &n), 0);
    return n;
  }
};

std::string at(size_t off) { return "@" + std::to_string(off); }

TEST_F(Demo, WalkVisitsEveryFieldInOrderAndAllocates) {
  Part *p = newRecord<Part>(PART_DTF);
  // The count is set before the walk, which reads it on the way: vals gets 2 elements, the let
  // makes n2 = 4 and items gets 4.
  p->n = 2;
  p->u.sel = 1;  /* the double */
  ASSERT_EQ(walk(DDF_MODE_ALLOC, PART_DTF, p), 0);
  std::vector<std::string> want = {
      "1 short id " + at(offsetof(Part, id)),
      "1 char  kind " + at(offsetof(Part, kind)),
      "1 count n " + at(offsetof(Part, n)),
      "2 double vals blk",
      "6 int grid " + at(offsetof(Part, grid)),
      "1 fstring code " + at(offsetof(Part, code)),
  };
  // One round per element of items. The new elements are zero, so m is 0 and the inner array w has
  // no elements and a null address. Each element closes with its own endstruct.
  for (int k = 0; k < 4; k++) {
    want.push_back("1 struct items blk");
    want.push_back("1 count items.m blk");
    want.push_back("0 int items.w null");
    want.push_back("1 ptr items.ref blk");
    want.push_back("0 endstruct items null");
  }
  std::vector<std::string> tail = {
      "1 union u " + at(offsetof(Part, u)),
      "1 double u.d " + at(offsetof(Part, u.d)),
      "0 endunion u null",
      "1 subent pos " + at(offsetof(Part, pos)),
      "1 double x " + at(offsetof(Part, pos.x)),
      "1 double y " + at(offsetof(Part, pos.y)),
      "0 endent  null",
      "1 vstring label " + at(offsetof(Part, label)),
      "0 endent  null",
  };
  // In the tail, selector 1 shows u.d and not u.i, and the sub-entity brings the two doubles and
  // an endent of its own before the walk returns to label.
  want.insert(want.end(), tail.begin(), tail.end());
  EXPECT_EQ(visits, want);
  /* The let stored n * 2; storage was hung on the record. */
  EXPECT_EQ(p->n2, 4);
  ASSERT_NE(p->vals, nullptr);
  EXPECT_EQ(size(p->vals), 2 * sizeof(double));
  ASSERT_NE(p->items, nullptr);
  EXPECT_EQ(size(p->items), 4 * sizeof(Item));
  EXPECT_EQ(mda_FreeMemory(0, p), 0);
}

TEST_F(Demo, ReallocAndFreeModes) {
  Part *p = newRecord<Part>(PART_DTF);
  p->n = 2;
  ASSERT_EQ(walk(DDF_MODE_ALLOC, PART_DTF, p), 0);
  p->vals[0] = 1.5;
  p->vals[1] = 2.5;
  // Can only be set now, because the first walk created items. The next walk reads it as the
  // extent of this element's w.
  p->items[0].m = 3;
  /* Nested counts: the member array of item 0 gets 3 ints. */
  ASSERT_EQ(walk(DDF_MODE_REALLOC | DDF_MODE_ALLOC, PART_DTF, p), 0);
  ASSERT_NE(p->items[0].w, nullptr);
  EXPECT_EQ(size(p->items[0].w), 3 * sizeof(int32_t));
  // Its own m is still 0, so the walk takes the inner count anew for each element.
  EXPECT_EQ(p->items[1].w, nullptr);
  /* Growing keeps the old values, the new ones are zero. */
  p->n = 3;
  // n2 is worked out again from the new n, so items grows along with vals, from 4 to 6 elements.
  ASSERT_EQ(walk(DDF_MODE_REALLOC, PART_DTF, p), 0);
  EXPECT_EQ(size(p->vals), 3 * sizeof(double));
  EXPECT_EQ(p->vals[0], 1.5);
  EXPECT_EQ(p->vals[1], 2.5);
  EXPECT_EQ(p->vals[2], 0.0);
  EXPECT_EQ(size(p->items), 6 * sizeof(Item));
  // The member lies in the enlarged block, so the old elements were carried over.
  EXPECT_EQ(p->items[0].m, 3);
  /* Free then allocate anew: zeroed storage of the new size. */
  p->n = 1;
  // With both modes set, the old block goes before the new one is made, so the 1.5 stored earlier
  // is gone, unlike after the reallocation above.
  ASSERT_EQ(walk(DDF_MODE_FREE | DDF_MODE_ALLOC, PART_DTF, p), 0);
  EXPECT_EQ(size(p->vals), sizeof(double));
  EXPECT_EQ(p->vals[0], 0.0);
  /* A count below 1 frees the storage and nulls the field. */
  p->n = 0;
  // Freeing works on items as well, although its count is the let: n2 becomes 0 with n.
  ASSERT_EQ(walk(DDF_MODE_FREE, PART_DTF, p), 0);
  EXPECT_EQ(p->vals, nullptr);
  EXPECT_EQ(p->items, nullptr);
  EXPECT_EQ(mda_FreeMemory(0, p), 0);
}

// A count in the record can disagree with the storage, so the walk takes the smaller of the two
// and a visitor can trust the count it is handed.
TEST_F(Demo, WalkNeverHandsMoreElementsThanTheBlockHolds) {
  Part *p = newRecord<Part>(PART_DTF);
  p->n = 2;
  ASSERT_EQ(walk(DDF_MODE_ALLOC, PART_DTF, p), 0);
  /* The count grows without the storage: a read-only walk sees 2 values
  ** and 4 items, what the blocks hold, not 50 and 100. */
  p->n = 50;
  visits.clear();
  ASSERT_EQ(walk(0, PART_DTF, p), 0);
  // The fourth call, after id, kind and n; the let n2 is computed without a call of its own.
  EXPECT_EQ(visits[3], "2 double vals blk");
  EXPECT_EQ(std::count(visits.begin(), visits.end(), "1 struct items blk"), 4);
  EXPECT_EQ(mda_FreeMemory(0, p), 0);
}

TEST_F(Demo, SizedByBlockArrays) {
  Bag *b = newRecord<Bag>(BAG_DTF);
  /* No block: count 0 and a null address; an empty structure array gives
  ** exactly one start and one end call. */
  ASSERT_EQ(walk(DDF_MODE_ALLOC, BAG_DTF, b), 0);
  std::vector<std::string> want = {"0 int nums null", "0 struct pairs null",
                                   "0 endstruct pairs null", "0 double pts null",
                                   "0 endent  null"};
  EXPECT_EQ(visits, want);
  /* 12 bytes of 4-byte elements: 3 elements. */
  ASSERT_EQ(mda_AllocMemory(0, b, 12, &b->nums), 0);
  const DDF_FIELD *nums = ddf_FirstField(d, ddf_TypeIndex(d, BAG_DTF));
  // Takes the address of the field, while ddf_Dimensions below takes the array pointer stored in
  // it.
  EXPECT_EQ(ddf_ElementCount(nums, &b->nums), 3);
  int32_t ext[4];
  int n = 0;
  ASSERT_EQ(ddf_Dimensions(nums, b->nums, ext, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ext[0], 3);
  visits.clear();
  ASSERT_EQ(walk(0, BAG_DTF, b), 0);
  EXPECT_EQ(visits[0], "3 int nums blk");
  EXPECT_EQ(mda_FreeMemory(0, b), 0);
}

/* A visitor told there are no elements may hang the storage itself. */
MSG_ID creatingVisitor(void *record, int count, int type, void *addr, const DDF_FIELD *f) {
  if (type == DDF_STRUCT && count == 0) {
    EXPECT_EQ(addr, nullptr);
    // The visitor gets no element address in this case, so it asks the walk for the address of the
    // record's field that holds the array.
    void *field = ddf_ArrayField();
    EXPECT_EQ(mda_AllocMemory(0, record, 2 * sizeof(Pair), field), 0);
  }
  return logVisitor(record, count, type, addr, f);
}

TEST_F(Demo, VisitorMayCreateStructureStorage) {
  Bag *b = newRecord<Bag>(BAG_DTF);
  ASSERT_EQ(walk(0, BAG_DTF, b, creatingVisitor), 0);
  // The walk looks at the field again after the count-0 call and goes on with the two new
  // elements. The first gets no second start call, so there are two endstructs but a single "1
  // struct" line.
  std::vector<std::string> want = {
      "0 int nums null",  "0 struct pairs null", "1 vstring pairs.a blk",
      "1 vstring pairs.b blk", "0 endstruct pairs null",
      /* the first element was announced by the count-0 call */
      "1 struct pairs blk", "1 vstring pairs.a blk", "1 vstring pairs.b blk",
      "0 endstruct pairs null", "0 double pts null", "0 endent  null"};
  EXPECT_EQ(visits, want);
  EXPECT_EQ(mda_FreeMemory(0, b), 0);
}

// Logs before it stops, so exactly one line is expected, and its status comes back unchanged from
// ddf_VisitType.
MSG_ID stopAtFirst(void *record, int count, int type, void *addr, const DDF_FIELD *f) {
  logVisitor(record, count, type, addr, f);
  return DDF_WALK_STOP;
}

// The sub-entity itself is still logged; the skip applies to the fields inside it.
MSG_ID skipSubent(void *record, int count, int type, void *addr, const DDF_FIELD *f) {
  logVisitor(record, count, type, addr, f);
  return type == DDF_SUBENT ? DDF_SKIP_SUBENT : 0;
}

TEST_F(Demo, VisitorControlsTheWalk) {
  Part *p = newRecord<Part>(PART_DTF);
  EXPECT_EQ(walk(0, PART_DTF, p, stopAtFirst), DDF_WALK_STOP);
  EXPECT_EQ(visits.size(), 1u);
  visits.clear();
  ASSERT_EQ(walk(0, PART_DTF, p, skipSubent), 0);
  for (const std::string &v : visits) EXPECT_EQ(v.find(" x @"), std::string::npos) << v;
  // Next to last, before the record's endent: skipping the sub-entity leaves the fields after it
  // in the walk.
  EXPECT_EQ(visits[visits.size() - 2], "1 vstring label " + at(offsetof(Part, label)));
  EXPECT_EQ(mda_FreeMemory(0, p), 0);
}

/* A small array-block allocator in the database's layout, for two
** dimensions. */
MSG_ID testArrayAlloc(int, void *parent, int elsize, int n, const int *dims, void **out) {
  EXPECT_EQ(n, 2);
  // Distance from the head to the first element, rounded up to a multiple of 8 so that doubles are
  // aligned; 44 would become 48.
  int32_t head = (int32_t)((sizeof(MDA_ARRAY_HEAD) + dims[0] * sizeof(void *) + 7) / 8 * 8);
  MDA_MBLOCK *b = nullptr;
  MSG_ID st = mda__NewMBlock(0, (uint32_t)(head + dims[0] * dims[1] * elsize), &b);
  if (st) return st;
  b->kind = MDA_MBLOCK_ARRAY;
  MDA_ARRAY_HEAD *h = (MDA_ARRAY_HEAD *)(b + 1);
  *h = MDA_ARRAY_HEAD{h, 2, {dims[0], dims[1], 0, 0}, elsize, dims[0], head};
  char **rows = (char **)(h + 1);
  // For 4 by 3 doubles a row is 24 bytes, so row 3 starts 72 bytes after the first element.
  for (int i = 0; i < dims[0]; i++) rows[i] = (char *)h + head + i * dims[1] * elsize;
  *out = rows;
  MDA_MBLOCK *p = (MDA_MBLOCK *)parent - 1;
  // Puts the block at the front of the parent's chain. The new block must take over the parent's
  // old link and holder before the two are overwritten, or the blocks already hanging there would
  // be lost. next_holder belongs to next: it is the address of the pointer through which that next
  // block is held.
  b->next = p->next;
  b->next_holder = p->next_holder;
  p->next = b;
  p->next_holder = out;
  return 0;
}

TEST_F(Demo, ArraysOfTwoDimensionsUseArrayBlocks) {
  // Has to be in place before the walk, which calls it to create mesh; TearDown removes it.
  ddf_SetArrayAllocator(testArrayAlloc, nullptr);
  Grid *g = newRecord<Grid>(GRID_DTF);
  g->rows = 2;
  ASSERT_EQ(walk(DDF_MODE_ALLOC, GRID_DTF, g), 0);
  ASSERT_NE(g->mesh, nullptr);
  g->mesh[1][2] = 7.0;
  // The elements are also reachable as one flat run: row 1, column 2 of rows of 3 is element 1 * 3
  // + 2 = 5.
  EXPECT_EQ(((double *)ddf__Elements(&ddf_FirstField(d, 3)[1], g->mesh))[5], 7.0);
  std::vector<std::string> want = {"1 count rows " + at(offsetof(Grid, rows)),
                                   "6 double mesh blk", "1 long tag " + at(offsetof(Grid, tag)),
                                   "0 endent  null"};
  EXPECT_EQ(visits, want);
  EXPECT_EQ(mda_FreeMemory(0, g), 0);
}

// The descriptor is made by hand and its extents are constants, so no field address is needed and
// null is passed. Division is whole-number, 7 / 3 = 2, a divisor of 0 gives 0, and opcode 0 counts
// as one element.
TEST_F(Demo, ElementCountsByOpcode) {
  DDF_FIELD f{};
  f.type = DDF_INT;
  f.flags_b = DDF_FB_ARRAY | DDF_FB_BLOCK;
  f.ndims = 1;
  struct {
    DDF_DIM dim;
    int32_t want;
  } cases[] = {
      {{7, 0, DDF_OP_VALUE}, 7}, {{7, 3, DDF_OP_ADD}, 10}, {{7, 3, DDF_OP_SUB}, 4},
      {{7, 3, DDF_OP_MUL}, 21},  {{7, 3, DDF_OP_DIV}, 2},  {{7, 0, DDF_OP_DIV}, 0},
      {{7, 3, 0}, 1},
  };
  for (auto &c : cases) {
    f.dims[0] = c.dim;
    EXPECT_EQ(ddf_ElementCount(&f, nullptr), c.want) << (int)c.dim.op;
  }
  /* Several dimensions multiply; a fixed string's last one is its length. */
  f.ndims = 3;
  f.dims[0] = {2, 0, DDF_OP_VALUE};
  f.dims[1] = {3, 1, DDF_OP_ADD};
  f.dims[2] = {5, 0, DDF_OP_VALUE};
  // 2 * (3 + 1) * 5 = 40. As a fixed string the same extents mean 2 * 4 = 8 strings of 5
  // characters.
  EXPECT_EQ(ddf_ElementCount(&f, nullptr), 40);
  f.type = DDF_FSTRING;
  EXPECT_EQ(ddf_ElementCount(&f, nullptr), 8);
  EXPECT_EQ(ddf_ElementSize(&f), 5);
}

// Negative operands name variables and the others are constants. The variable -1 is written by the
// first step and read by the second: 3 + 4 = 7, then 7 * 5 = 35.
TEST_F(Demo, LetSequences) {
  /* x := 3 + 4; x := x * 5, written to the field; an unknown opcode stops
  ** with the let status. */
  const DDF_LETOP good[] = {{3, 4, -1, DDF_OP_ADD}, {-1, 5, -1, DDF_OP_MUL}, {0, 0, 0, DDF_OP_END}};
  int32_t field = 0;
  EXPECT_EQ(ddf_EvalLet(good, &field), 0);
  EXPECT_EQ(field, 35);
  const DDF_LETOP bad[] = {{3, 4, -1, 99}, {0, 0, 0, DDF_OP_END}};
  EXPECT_EQ(ddf_EvalLet(bad, &field), DDF_BAD_LET);
}

TEST_F(Demo, FindField) {
  // ddf_FindField takes a type id without a definition, so the current one must be set first.
  ddf_SetCurrent(d);
  // Index 4 because the let n2 has a descriptor too, though the walk makes no call for it: id,
  // kind, n, n2, vals.
  const DDF_FIELD *vals = &ddf_FirstField(d, 0)[4];
  ASSERT_STREQ(ddf_FieldName(vals), "vals");
  const DDF_FIELD *count = nullptr;
  ASSERT_EQ(ddf_FindField(PART_DTF, vals, &count), 0);
  EXPECT_STREQ(ddf_FieldName(count), "n");
  /* An array whose count variable has no count field of the type. */
  DDF_FIELD orphan = *vals;
  orphan.dims[0].a = -9;
  EXPECT_EQ(ddf_FindField(PART_DTF, &orphan, &count), DDF_FIELD_NOT_FOUND);
  // It still pointed to n from the lookup before, so a failed lookup clears the output.
  EXPECT_EQ(count, nullptr);
  EXPECT_EQ(ddf_FindField(0x77, vals, &count), DDF_FIELD_NOT_FOUND);
  ddf_SetCurrent(nullptr);
}

TEST_F(Demo, DefaultsByType) {
  ddf_SetCurrent(d);
  const DDF_FIELD *f = ddf_FirstField(d, 0);
  alignas(8) unsigned char el[16];
  // The fill pattern makes stray writes visible: bytes the store should not touch must still read
  // 0x55.
  memset(el, 0x55, sizeof el);
  ASSERT_EQ(ddf_StoreTypedValue(&f[0], el), 0);  /* short id = -5 */
  int16_t s;
  memcpy(&s, el, 2);
  EXPECT_EQ(s, -5);
  EXPECT_EQ(el[2], 0x55);                         /* nothing beyond */
  ASSERT_EQ(ddf_StoreTypedValue(&f[1], el), 0);  /* char kind = 'A' */
  EXPECT_EQ(el[0], 'A');
  // bytes is the width that must be written and want the value read back. Set pointers, counts and
  // strings store zero whatever their default says, hence the 9s, and a fixed string gets just a
  // null in its first byte.
  struct {
    uint8_t type;
    int16_t value;
    int bytes;
    int64_t want;
  } cases[] = {
      {DDF_INT, -7, 4, -7},   {DDF_LONG, 300, 4, 300}, {DDF_PTR, 9, 4, 0},
      {DDF_COUNT, 9, 4, 0},   {DDF_VSTRING, 9, 8, 0},  {DDF_DOUBLE, 0, 8, 0},
      {DDF_FLOAT, 0, 4, 0},   {DDF_FSTRING, 0, 1, 0},
  };
  for (auto &c : cases) {
    DDF_FIELD x{};
    x.type = c.type;
    x.value = c.value;
    memset(el, 0x55, sizeof el);
    ASSERT_EQ(ddf_StoreTypedValue(&x, el), 0) << (int)c.type;
    int64_t got = 0;
    if (c.bytes == 4) {
      // Read as a signed 32-bit value first, so that -7 keeps its sign when widened.
      int32_t v;
      memcpy(&v, el, 4);
      got = v;
    } else if (c.bytes == 8) {
      memcpy(&got, el, 8);
    } else {
      got = el[0];
    }
    EXPECT_EQ(got, c.want) << (int)c.type;
    EXPECT_EQ(el[c.bytes], 0x55) << (int)c.type;
  }
  /* A non-zero real default names a table entry that does not exist. */
  DDF_FIELD real{};
  real.type = DDF_DOUBLE;
  real.value = 2;
  memset(el, 0x55, sizeof el);
  EXPECT_EQ(ddf_StoreTypedValue(&real, el), DDF_INVALID_ARG);
  // The refused default has left the target as it was.
  EXPECT_EQ(el[0], 0x55);
  ddf_SetCurrent(nullptr);
}

}  // namespace

namespace {

TEST_F(Demo, SizedByBlockArrayOfTwoDimensions) {
  Bag *b = newRecord<Bag>(BAG_DTF);
  const int dims[2] = {4, 3};
  // Called directly, since this array has no count in the record and the walk could not create it:
  // 4 rows of 3 doubles.
  ASSERT_EQ(testArrayAlloc(0, b, 8, 2, dims, (void **)&b->pts), 0);
  b->pts[3][2] = 5.0;
  // Index 5, after nums, pairs, its members a and b, and the endstruct.
  const DDF_FIELD *pts = &ddf_FirstField(d, ddf_TypeIndex(d, BAG_DTF))[5];
  // No block bit, unlike the one-dimensional nums: the pointer leads to row pointers and not to
  // the elements, and the extents come from the array head.
  ASSERT_EQ(pts->flags_b, DDF_FB_ARRAY | DDF_FB_VARSIZE);
  EXPECT_EQ(ddf_ElementCount(pts, &b->pts), 12);
  int32_t ext[4];
  int n = 0;
  ASSERT_EQ(ddf_Dimensions(pts, b->pts, ext, &n), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(ext[0], 4);
  EXPECT_EQ(ext[1], 3);
  ASSERT_EQ(walk(0, BAG_DTF, b), 0);
  EXPECT_EQ(visits[visits.size() - 2], "12 double pts blk");
  /* Printed through its elements, with a running two-level index. */
  std::string out = printed(d, ddf_TypeIndex(d, BAG_DTF), b);
  EXPECT_NE(out.find("pts[0][0] = 0\npts[0][1] = 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pts[3][2] = 5\n"), std::string::npos) << out;
  EXPECT_EQ(mda_FreeMemory(0, b), 0);
}

TEST_F(Demo, UnionSelectorOutsideItsMembersWalksNone) {
  Part *p = newRecord<Part>(PART_DTF);
  // The two members have the indexes 0 and 1, so 2 is the first value past them; 100 and -1 lie
  // further out on either side.
  const int16_t sels[] = {2, 100, -1};
  for (int16_t sel : sels) {
    p->u.sel = sel;
    visits.clear();
    ASSERT_EQ(walk(0, PART_DTF, p), 0);
    auto u = std::find(visits.begin(), visits.end(), "1 union u " + at(offsetof(Part, u)));
    ASSERT_NE(u, visits.end());
    // The end call must follow the union directly, so no member was visited, and the rest of the
    // walk still succeeds.
    EXPECT_EQ(*(u + 1), "0 endunion u null") << sel;
  }
  EXPECT_EQ(mda_FreeMemory(0, p), 0);
}

TEST_F(Demo, LetDivisionByZeroGivesZero) {
  const DDF_LETOP ops[] = {{7, 0, -1, DDF_OP_DIV}, {0, 0, 0, DDF_OP_END}};
  // Starts at 99 so that the 0 found afterwards must have been stored by the let.
  int32_t field = 99;
  EXPECT_EQ(ddf_EvalLet(ops, &field), 0);
  EXPECT_EQ(field, 0);
}

TEST(DdfTrans, DirectionWalkVisitsFourStringsThenEnd) {
  const DDF *d = nullptr;
  ASSERT_EQ(ddf_Define("trans", 1, 0, trans_rows, (int)std::size(trans_rows), &d), 0);
  DirectionTrans *r = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, nullptr, d->ent_sizes[2], &r), 0);
  visits.clear();
  ASSERT_EQ(ddf_VisitType(0, d, ddf_TypeIndex(d, 0x30000), r, logVisitor), 0);
  /* Header + 0, 8, 16, 24 with this build's 8-byte string pointers. */
  std::vector<std::string> want = {"1 vstring dir @16", "1 vstring logfile @24",
                                   "1 vstring overwrite @32", "1 vstring file_type @40",
                                   "0 endent  null"};
  EXPECT_EQ(visits, want);
  // No definition was current before the walk, and whatever the walk set for its own use is
  // undone.
  EXPECT_EQ(ddf_GetCurrent(), nullptr);  /* the previous one is back */
  EXPECT_EQ(mda_FreeMemory(0, r), 0);
  ddf_Release(d);
}

// Once the message set is registered, a refused table names the definition, the row and the field
// in its text. Rows count from 0, so row 1 is the float field after the type.
TEST(DdfInit, RegistersTheSetAndNamesFaultyRows) {
  msg_Init();
  ASSERT_EQ(ddf_Init(0), 0);
  EXPECT_EQ(ddf_GetCurrent(), nullptr);
  EXPECT_STREQ(msg_GetName(DDF_FIELD_NOT_FOUND), "DDF-FIELD_NOT_FOUND");
  EXPECT_STREQ(msg_GetName(DDF_NOT_UNION_TYPE), "DDF-NOT_UNION_TYPE");
  const DDF_SRC rows[] = {ddf_Type(1, "t"), ddf_Field(DDF_FLOAT, "x", "", 1)};
  const DDF *d = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ddf_Define("bad", 1, 0, rows, 2, &d), DDF_INVALID_ARG);
  // Pending messages must be written out while stderr is still captured, or the text would miss
  // the check.
  msg_Flush(MSG_F_ALL);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Definition \"bad\", row 1 \"x\": non-zero default of a float or double "
                     "field."),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Invalid argument."), std::string::npos) << err;
  msg_Shutdown();
}

// Covers the set pointer that is not null: the two parts given to MDA_MAKE_PTR come back as
// "3:17". The message system is started first because that text is made through it.
TEST(DdfInit, PrintsSetPointersThroughThePlaceholder) {
  msg_Init();
  const DDF_SRC rows[] = {ddf_Type(1, "t"), ddf_Field(DDF_PTR, "p")};
  const DDF *d = nullptr;
  ASSERT_EQ(ddf_Define("p", 1, 0, rows, 2, &d), 0);
  struct {
    int32_t hdr[4];
    MDA_PTR p;
  } r = {{1, 0, 0, 0}, MDA_MAKE_PTR(3, 17)};
  EXPECT_EQ(printed(d, 0, &r), "p = 3:17\n");
  ddf_Release(d);
  msg_Shutdown();
}

}  // namespace

namespace {

// The method between a and b leaves no gap, so the struct needs no member for it. The derived row
// ends the walk with an endent that carries its name, so c is never visited, though it still
// counts in the record size of 16 + 12 = 28.
TEST(DdfWalk, MethodsTakeNoRoomAndDerivedEndsTheWalk) {
  const DDF_SRC rows[] = {
      ddf_Type(1, "t"),       ddf_Field(DDF_INT, "a"), ddf_Method("m"),
      ddf_Field(DDF_INT, "b"), ddf_Derived("rest"),    ddf_Field(DDF_INT, "c"),
  };
  struct T {
    int32_t hdr[4];
    int32_t a, b, c;
  };
  const DDF *d = nullptr;
  ASSERT_EQ(ddf_Define("t", 1, 0, rows, (int)std::size(rows), &d), 0);
  EXPECT_EQ(d->ent_sizes[0], sizeof(T));
  T *r = nullptr;
  ASSERT_EQ(mda_AllocMemory(0, nullptr, sizeof(T), &r), 0);
  visits.clear();
  ASSERT_EQ(ddf_VisitType(0, d, 0, r, logVisitor), 0);
  std::vector<std::string> want = {"1 int a " + at(offsetof(T, a)),
                                   "1 int b " + at(offsetof(T, b)), "0 endent rest null"};
  EXPECT_EQ(visits, want);
  EXPECT_EQ(mda_FreeMemory(0, r), 0);
  ddf_Release(d);
}

TEST(DdfTables, TableListNamesTheDefinitionsTables) {
  EXPECT_STREQ(ddf_TableList[0].name, "attr_names");
  EXPECT_STREQ(ddf_TableList[19].name, "subent_tfis");
  // Table numbers start at 1, one above the index in the list.
  for (int i = 0; i < 20; i++) EXPECT_EQ(ddf_TableList[i].number, i + 1);
  // The list stores where each table's pointer lies in DDF, so a member moved in that struct must
  // move here as well.
  EXPECT_EQ(ddf_TableList[8].offset, offsetof(DDF, typeforms));
  EXPECT_EQ(ddf_TableList[11].offset, offsetof(DDF, fld_data));
  EXPECT_EQ(ddf_Types[DDF_VSTRING].size, (int16_t)sizeof(char *));
  EXPECT_STREQ(ddf_Types[DDF_ENDSTRUCT].decl, "} ");
  for (int i = 1; i <= 9; i++) EXPECT_EQ(ddf_Types[i].fourth, 4);
}

}  // namespace
