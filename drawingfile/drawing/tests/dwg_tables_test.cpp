// The nine symbol-table families, run through one traits row per table:
// add, next, get, find, update, count and delete with each table's own
// error codes; then the orders of LTYPE and BLOCK, the layer's state and
// the default initialisers that read the drawing.
#include "dwgd.h"

#include <string>
#include <vector>

namespace {

typedef int16_t (*NextFn)(dwg_Slot, void *);
typedef int16_t (*GetFn)(dwg_Slot, const dwg_Handle *, void *);
typedef int16_t (*FindFn)(dwg_Slot, const char *, dwg_Handle *);
typedef int16_t (*RecordFn)(dwg_Slot, const void *);
typedef int16_t (*DeleteFn)(dwg_Slot, const dwg_Handle *);

struct Traits {
  const char *table;
  int list;
  int16_t (*rewind)(dwg_Slot);
  NextFn next;
  GetFn get;
  FindFn find;        // null: no find (VPORT)
  RecordFn update;    // null: no update (BLOCK)
  uint32_t (*count)(dwg_Slot);
  RecordFn add;
  DeleteFn del;
  int16_t empty_code, missing_code;
};

#define ROW(T, R, L, FIND, UPDATE, E1, E2)                                                     \
  Traits {                                                                                     \
    #T, L, dwg_##T##Rewind, [](dwg_Slot s, void *r) { return dwg_##T##Next(s, (R *)r); },    \
        [](dwg_Slot s, const dwg_Handle *h, void *r) { return dwg_##T##Get(s, h, (R *)r); }, \
        FIND, UPDATE, dwg_##T##Count,                                                        \
        [](dwg_Slot s, const void *r) { return dwg_##T##Add(s, (const R *)r); },             \
        dwg_##T##Delete, E1, E2                                                              \
  }
#define FIND(T) dwg_##T##Find
#define UPDATE(T, R) [](dwg_Slot s, const void *r) { return dwg_##T##Update(s, (const R *)r); }

const Traits kTables[] = {
    ROW(Layer, dwg_LayerRecord, DWG_LIST_LAYER, FIND(Layer), UPDATE(Layer, dwg_LayerRecord), 91, 92),
    ROW(Ltype, dwg_LtypeRecord, DWG_LIST_LTYPE, FIND(Ltype), UPDATE(Ltype, dwg_LtypeRecord), 77, 78),
    ROW(Ucs, dwg_UcsRecord, DWG_LIST_UCS, FIND(Ucs), UPDATE(Ucs, dwg_UcsRecord), 89, 90),
    ROW(View, dwg_ViewRecord, DWG_LIST_VIEW, FIND(View), UPDATE(View, dwg_ViewRecord), 85, 86),
    ROW(Vport, dwg_VportRecord, DWG_LIST_VPORT, nullptr, UPDATE(Vport, dwg_VportRecord), 87, 88),
    ROW(Dimstyle, dwg_DimstyleRecord, DWG_LIST_DIMSTYLE, FIND(Dimstyle),
        UPDATE(Dimstyle, dwg_DimstyleRecord), 83, 84),
    ROW(Appid, dwg_AppidRecord, DWG_LIST_APPID, FIND(Appid), UPDATE(Appid, dwg_AppidRecord), 79, 80),
    ROW(Block, dwg_BlockRecord, DWG_LIST_BLOCK, FIND(Block), nullptr, 93, 94),
    ROW(Style, dwg_StyleRecord, DWG_LIST_STYLE, FIND(Style), UPDATE(Style, dwg_StyleRecord), 81, 82),
};
#undef ROW
#undef FIND
#undef UPDATE

// A record of the table: zero, with a name, a handle and a stream.
struct Rec {
  const dwg__TableInfo *t;
  dwg_TableRecord r;
  explicit Rec(int list) : t(&dwg__Tables[list]) { memset(&r, 0, sizeof r); }
  Rec(int list, const char *name, uint64_t handle, dwg_StreamData *xdata = nullptr) : Rec(list) {
    SetName(name);
    dwg_Handle h = dwg_HandleMake(handle);
    memcpy((uint8_t *)&r + t->handle, &h, sizeof h);
    memcpy((uint8_t *)&r + t->xdata, &xdata, sizeof xdata);
  }
  void SetName(const char *name) { dwg__CopyText((char *)&r + t->name, t->name_size, name, (size_t)-1); }
  std::string Name() const { return (const char *)&r + t->name; }
  uint64_t Handle() const {
    dwg_Handle h;
    memcpy(&h, (const uint8_t *)&r + t->handle, sizeof h);
    return dwg_HandleValue(&h);
  }
  dwg_StreamData *Xdata() const {
    dwg_StreamData *x;
    memcpy(&x, (const uint8_t *)&r + t->xdata, sizeof x);
    return x;
  }
};

class DwgTables : public DwgdSlot, public ::testing::WithParamInterface<Traits> {
 protected:
  // The names of the records from the cursor on.
  std::vector<std::string> Walk(const Traits &f) {
    std::vector<std::string> names;
    Rec rec(f.list);
    while (f.next(slot, &rec.r)) names.push_back(rec.Name());
    return names;
  }
  // BLOCK refuses an add to an empty list: the list gets the model-space
  // block first, which every later block stands in front of.
  void Prime(const Traits &f) {
    if (f.list != DWG_LIST_BLOCK) return;
    Rec space(DWG_LIST_BLOCK, "*MODEL_SPACE", 0x900);
    space.r.block.entities = dwg_ListNew();
    ASSERT_NE(dwg__AddRecord(slot, space.t, &space.r, DWG_AT_TAIL, nullptr), nullptr);
  }
  std::vector<std::string> Expect(const Traits &f, std::vector<std::string> names) {
    if (f.list == DWG_LIST_BLOCK) names.push_back("*MODEL_SPACE");
    return names;
  }
  dwg_Handle H(uint64_t v) { return dwg_HandleMake(v); }
};

TEST_P(DwgTables, FamilyOperations) {
  const Traits &f = GetParam();
  Rec out(f.list);
  memset(&out.r, 0x77, sizeof out.r);
  const Rec untouched = out;

  // Empty list: next reads nothing, delete names the empty list.
  EXPECT_EQ(f.rewind(slot), 1);
  EXPECT_EQ(f.next(slot, &out.r), 0);
  EXPECT_EQ(memcmp(&out.r, &untouched.r, sizeof out.r), 0);
  dwg_Handle h10 = H(10), h11 = H(11), h12 = H(12), h55 = H(55);
  EXPECT_EQ(f.del(slot, &h10), 0);
  EXPECT_EQ(dwg_ErrorCode, f.empty_code);
  if (f.list == DWG_LIST_BLOCK) {
    Rec first(f.list, "FIRST", 9);
    EXPECT_EQ(f.add(slot, &first.r), 0);
    EXPECT_EQ(dwg_IndexFind(slot, &first.r.block.handle), nullptr);
  }
  Prime(f);
  uint32_t base = f.count(slot);

  // Three records, walked back in the order added.
  Rec a(f.list, "A", 10), b(f.list, "b", 11), c(f.list, "B", 12);
  ASSERT_EQ(f.add(slot, &a.r), 1);
  ASSERT_EQ(f.add(slot, &b.r), 1);
  ASSERT_EQ(f.add(slot, &c.r), 1);
  EXPECT_EQ(f.count(slot), base + 3);
  EXPECT_EQ(f.rewind(slot), 1);
  EXPECT_EQ(Walk(f), Expect(f, {"A", "b", "B"}));

  // Get by handle: the record, and the cursor behind it.
  ASSERT_EQ(f.get(slot, &h11, &out.r), 1);
  EXPECT_EQ(out.Name(), "b");
  EXPECT_EQ(out.Handle(), 11u);
  EXPECT_EQ(Walk(f), Expect(f, {"B"}));
  EXPECT_EQ(f.get(slot, &h55, &out.r), 0);

  // Find: case matters; the cursor stays where it was.
  if (f.find) {
    dwg_Handle found = H(0x99);
    f.rewind(slot);
    f.next(slot, &out.r);
    EXPECT_EQ(f.find(slot, "B", &found), 1);
    EXPECT_EQ(dwg_HandleValue(&found), 12u);
    EXPECT_EQ(f.find(slot, "a", &found), 0);
    EXPECT_TRUE(dwg_HandleIsNull(&found));
    EXPECT_EQ(f.find(slot, "AA", &found), 0);
    EXPECT_EQ(Walk(f), Expect(f, {"b", "B"}));
  }

  // Update: the stored record replaced, the cursor unmoved; an unknown
  // handle changes nothing.
  if (f.update) {
    f.rewind(slot);
    f.next(slot, &out.r);
    Rec changed = b;
    changed.SetName("bb");
    EXPECT_EQ(f.update(slot, &changed.r), 1);
    Rec stray(f.list, "stray", 55);
    EXPECT_EQ(f.update(slot, &stray.r), 0);
    EXPECT_EQ(Walk(f), Expect(f, {"bb", "B"}));
    EXPECT_EQ(f.count(slot), base + 3);
  }

  // Another table's handle is refused by get and update.
  const Traits &other = f.list == DWG_LIST_LAYER ? kTables[1] : kTables[0];
  Rec foreign(other.list, "F", 77);
  ASSERT_EQ(other.add(slot, &foreign.r), 1);
  dwg_Handle h77 = H(77);
  EXPECT_EQ(f.get(slot, &h77, &out.r), 0);
  if (f.update) {
    Rec pose(f.list, "F", 77);
    EXPECT_EQ(f.update(slot, &pose.r), 0);
  }

  // A duplicate handle, of this list or another: 172, kept, nothing added.
  for (uint64_t dup : {10u, 77u}) {
    Rec twin(f.list, "TWIN", dup);
    dwg_ErrorCode = 0;
    EXPECT_EQ(f.add(slot, &twin.r), 0);
    EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DUPLICATE);
    EXPECT_EQ(dwg_HandleValue(&dwg_LastDuplicate), dup);
    EXPECT_EQ(f.count(slot), base + 3);
  }

  // Delete: an absent handle, then a record, which get no longer finds.
  EXPECT_EQ(f.del(slot, &h55), 0);
  EXPECT_EQ(dwg_ErrorCode, f.missing_code);
  EXPECT_EQ(f.del(slot, &h77), 0);
  EXPECT_EQ(dwg_ErrorCode, f.missing_code);
  if (f.list == DWG_LIST_BLOCK) {
    ASSERT_EQ(f.get(slot, &h11, &out.r), 1);
    dwg_ListFree(out.r.block.entities);   // the caller's to dispose of
  }
  EXPECT_EQ(f.del(slot, &h11), 1);
  EXPECT_EQ(dwg_ErrorCode, 0);
  EXPECT_EQ(f.count(slot), base + 2);
  EXPECT_EQ(f.get(slot, &h11, &out.r), 0);
  EXPECT_EQ(dwg_IndexFind(slot, &h11), nullptr);
  f.rewind(slot);
  EXPECT_EQ(Walk(f), Expect(f, {"A", "B"}));
  (void)h12;
}

// The extended-data stream is the record's: a delete frees it; an update
// leaves the stream it replaces to the caller.  Each stream is freed once.
TEST_P(DwgTables, UpdateThenDeleteFreesEachStreamOnce) {
  const Traits &f = GetParam();
  Prime(f);
  dwg_StreamData *s1 = DwgdStream("first"), *s2 = DwgdStream("second");
  Rec a(f.list, "A", 10, s1);
  ASSERT_EQ(f.add(slot, &a.r), 1);
  if (f.update) {
    Rec b(f.list, "A", 10, s2);
    ASSERT_EQ(f.update(slot, &b.r), 1);
    dwg_StreamDataFree(s1);   // replaced: the caller's
  } else {
    dwg_StreamDataFree(s2);
  }
  Rec out(f.list);
  dwg_Handle h = dwg_HandleMake(10);
  ASSERT_EQ(f.get(slot, &h, &out.r), 1);
  EXPECT_EQ(out.Xdata(), f.update ? s2 : s1);
  if (f.list == DWG_LIST_BLOCK) dwg_ListFree(out.r.block.entities);
  EXPECT_EQ(f.del(slot, &h), 1);
  EXPECT_EQ(f.get(slot, &h, &out.r), 0);
}  // the fixture's count of blocks and ASan tell each stream was freed once

INSTANTIATE_TEST_SUITE_P(AllTables, DwgTables, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<Traits> &i) { return std::string(i.param.table); });

using DwgTableOrder = DwgdSlot;

TEST_F(DwgTableOrder, OrdinaryLineTypesStandInFrontOfTheReservedOnes) {
  uint64_t next = 1;
  auto add = [&](const char *name) {
    dwg_LtypeRecord r;
    dwg_LtypeDefaults(&r);
    dwg__CopyText(r.name, sizeof r.name, name, (size_t)-1);
    r.handle = dwg_HandleMake(next++);
    return dwg_LtypeAdd(slot, &r);
  };
  ASSERT_EQ(add("DASHED"), 1);                 // no reserved one yet: tail
  ASSERT_EQ(add("BYBLOCK"), 1);
  ASSERT_EQ(add("BYLAYER"), 1);
  ASSERT_EQ(add("CENTER"), 1);
  ASSERT_EQ(add("byblock"), 1);                // not reserved: case matters
  ASSERT_EQ(add("BYBLOCKS"), 1);               // nor a longer name
  ASSERT_EQ(add("HIDDEN"), 1);
  EXPECT_EQ(Names(slot, dwg_LtypeRewind, dwg_LtypeNext), (std::vector<std::string>{"DASHED", "CENTER", "byblock", "BYBLOCKS",
                                                        "HIDDEN", "BYBLOCK", "BYLAYER"}));
}

TEST_F(DwgTableOrder, BlocksStandInFrontOfModelSpaceOrAtTheTail) {
  const dwg__TableInfo *t = &dwg__Tables[DWG_LIST_BLOCK];
  auto block = [](const char *name, uint64_t h) {
    dwg_BlockRecord r;
    memset(&r, 0, sizeof r);
    dwg__CopyText(r.name, sizeof r.name, name, (size_t)-1);
    r.handle = dwg_HandleMake(h);
    return r;
  };
  auto names = [&] {
    std::vector<std::string> v;
    dwg_BlockRecord r;
    dwg_BlockRewind(slot);
    while (dwg_BlockNext(slot, &r)) v.push_back(r.name);
    return v;
  };
  // Without the model-space block a block is appended.
  dwg_BlockRecord other = block("OTHER", 1);
  other.entities = dwg_ListNew();
  ASSERT_NE(dwg__AddRecord(slot, t, &other, DWG_AT_TAIL, nullptr), nullptr);
  dwg_BlockRecord first = block("FIRST", 2);
  first.entities = (dwg_RecordList *)0x1;   // replaced by the add
  ASSERT_EQ(dwg_BlockAdd(slot, &first), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"OTHER", "FIRST"}));
  // With model and paper space at the end, blocks go in front of them.
  for (auto [name, h] : {std::pair{"*MODEL_SPACE", 3}, {"*PAPER_SPACE", 4}}) {
    dwg_BlockRecord space = block(name, h);
    space.entities = dwg_ListNew();
    ASSERT_NE(dwg__AddRecord(slot, t, &space, DWG_AT_TAIL, nullptr), nullptr);
  }
  ASSERT_EQ(dwg_BlockAdd(slot, &(other = block("A", 5))), 1);
  ASSERT_EQ(dwg_BlockAdd(slot, &(other = block("*U1", 6))), 1);
  ASSERT_EQ(dwg_BlockAdd(slot, &(other = block("*MODEL_SPACEX", 7))), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"OTHER", "FIRST", "A", "*U1", "*MODEL_SPACEX",
                                               "*MODEL_SPACE", "*PAPER_SPACE"}));
  // Each added block has an entity list of its own, and next makes the
  // node the current block.
  dwg_BlockRecord r;
  dwg_Handle h = dwg_HandleMake(5);
  ASSERT_EQ(dwg_BlockGet(slot, &h, &r), 1);
  ASSERT_NE(r.entities, nullptr);
  EXPECT_EQ(dwg_ListCount(r.entities), 0u);
  EXPECT_EQ(dwg_State->current_block, dwg_IndexFind(slot, &h));
  // A duplicate handle leaves no entity list behind (the leak check of
  // the fixture tells).
  dwg_BlockRecord twin = block("TWIN", 5);
  EXPECT_EQ(dwg_BlockAdd(slot, &twin), 0);
  EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DUPLICATE);
}

TEST_F(DwgTableOrder, LayerState) {
  dwg_LayerRecord layer;
  dwg_LayerDefaults(slot, &layer);
  layer.handle = dwg_HandleMake(0x20);
  ASSERT_EQ(dwg_LayerAdd(slot, &layer), 1);
  dwg_Handle h = layer.handle, absent = dwg_HandleMake(0x21);
  struct Case {
    int16_t colour;
    uint8_t flags;
    uint8_t on, frozen, frozen_new, locked;  // the bytes given
    int16_t want_colour;
    uint8_t want_flags;
  };
  const Case cases[] = {
      {7, 0, 0, 1, 1, 1, -7, 7},          // false turns off; true sets
      {-7, 7, 255, 255, 255, 255, 7, 0},  // 255: on, flags cleared
      {-3, 0, 2, 0, 200, 0, 3, 2},        // any other byte is true
      {5, 7, 1, 0, 0, 0, 5, 0},           // false clears
      {0, 0, 0, 0, 0, 0, 0, 0},           // colour 0 stays 0
  };
  for (const Case &c : cases) {
    layer.colour = c.colour;
    layer.flags = c.flags;
    ASSERT_EQ(dwg_LayerUpdate(slot, &layer), 1);
    ASSERT_EQ(dwg_LayerSetState(slot, &h, c.on, c.frozen, c.frozen_new, c.locked), 1);
    dwg_LayerRecord got;
    ASSERT_EQ(dwg_LayerGet(slot, &h, &got), 1);
    EXPECT_EQ(got.colour, c.want_colour) << c.colour << " on=" << (int)c.on;
    EXPECT_EQ(got.flags, c.want_flags) << (int)c.flags;
    uint8_t on, frozen, frozen_new, locked;
    ASSERT_EQ(dwg_LayerGetState(slot, &h, &on, &frozen, &frozen_new, &locked), 1);
    EXPECT_EQ(on, c.want_colour >= 0);
    EXPECT_EQ(frozen, c.want_flags & 1);
    EXPECT_EQ(frozen_new, (c.want_flags & 2) >> 1);
    EXPECT_EQ(locked, (c.want_flags & 4) >> 2);
  }
  uint8_t b[4];
  EXPECT_EQ(dwg_LayerGetState(slot, &absent, &b[0], &b[1], &b[2], &b[3]), 0);
  EXPECT_EQ(dwg_LayerSetState(slot, &absent, 1, 1, 1, 1), 0);
}

TEST_F(DwgTableOrder, DefaultsThatReadTheDrawing) {
  // Without LTYPE and STYLE records: no line type, no text style.
  dwg_LayerRecord layer;
  memset(&layer, 0x5A, sizeof layer);
  dwg_LayerDefaults(slot, &layer);
  EXPECT_TRUE(dwg_HandleIsNull(&layer.linetype));
  EXPECT_EQ(layer.colour, 7);
  EXPECT_EQ(layer.xref_index, -1);
  EXPECT_EQ(layer.xdata, nullptr);
  dwg_DimstyleRecord dim;
  dwg_DimstyleDefaults(slot, &dim);
  EXPECT_TRUE(dwg_HandleIsNull(&dim.dimtxsty));

  // With records: the first one's handle, and the cursor behind it.
  for (uint64_t h : {0x31, 0x32}) {
    dwg_LtypeRecord lt;
    dwg_LtypeDefaults(&lt);
    snprintf(lt.name, sizeof lt.name, "L%d", (int)h);
    lt.handle = dwg_HandleMake(h);
    ASSERT_EQ(dwg_LtypeAdd(slot, &lt), 1);
    dwg_StyleRecord st;
    dwg_StyleDefaults(&st);
    snprintf(st.name, sizeof st.name, "S%d", (int)h);
    st.handle = dwg_HandleMake(h + 0x10);
    ASSERT_EQ(dwg_StyleAdd(slot, &st), 1);
  }
  dwg_LayerDefaults(slot, &layer);
  EXPECT_EQ(dwg_HandleValue(&layer.linetype), 0x31u);
  dwg_LtypeRecord lt;
  ASSERT_EQ(dwg_LtypeNext(slot, &lt), 1);
  EXPECT_STREQ(lt.name, "L50");
  dwg_DimstyleDefaults(slot, &dim);
  EXPECT_EQ(dwg_HandleValue(&dim.dimtxsty), 0x41u);

  // The plain initialisers.
  dwg_LtypeDefaults(&lt);
  EXPECT_EQ(lt.alignment, 'A');
  EXPECT_EQ(lt.xref_index, -1);
  dwg_StyleRecord st;
  dwg_StyleDefaults(&st);
  EXPECT_EQ(st.width_factor, 1.0);
  dwg_UcsRecord ucs;
  dwg_UcsDefaults(&ucs);
  EXPECT_EQ(ucs.x_axis[0], 1.0);
  EXPECT_EQ(ucs.y_axis[1], 1.0);
  dwg_MlineStyleRecord ml;
  dwg_MlineStyleDefaults(&ml);
  EXPECT_STREQ(ml.name, "STANDARD");
  EXPECT_EQ(ml.fill_colour, 256);
}

}  // namespace
