// The spine of the DWG load on drawings built in memory with the library's
// adds: the handle map and record entry, extended data, the BLOCK_RECORD
// table, class records, the block names of inserts and dimensions, and the
// read steps passing over what has no converter.
#include <cstring>
#include <functional>

#include "dwg/dwgx_read.h"
#include "dwgx_fixture.h"

namespace {

// Fixture with a started library, one new drawing in it and an empty model. The cases put records
// in the drawing or the load state and call single services of the load; the pointers handed on
// through Collect gather in g_handed.
struct DwgxRead : DwgxDb {
  // Set by dwg_Init and indexed by slot. It gives the handles of the reserved line types and the
  // model space of the drawing.
  dwg_SideRecord **sides = nullptr;
  // 0 means no drawing, and TearDown then closes none.
  dwg_Slot slot = 0;

  void SetUp() override
  {
    DwgxDb::SetUp();
    g_handed.clear();
    Make(13);
    // The four hooks are in place before dwg_Init, so the library has them from its start.
    dwg_SetOpenHook(dwgx__CodePageOpenR);
    dwg_SetCloseHook(dwgx__CodePageCloseR);
    dwg_SetReadByteHook(dwgx__CodePageReadByte);
    dwg_SetReadBlockHook(dwgx__CodePageReadBlockR);
    ASSERT_EQ(dwg_Init(16, 4096, 4096, 1024, 4096, &sides, nullptr, 1), 1);
    slot = dwg_NewDrawing();
    ASSERT_NE(slot, 0);
    // Messages from the setting up are dropped, so that a case can compare counts with exact
    // numbers.
    msg_ResetCounts();
  }
  void TearDown() override
  {
    // Ends the load before the drawing it reads is closed, and closes the drawing before the
    // library ends. It runs also when a case never called Begin or has already ended its load, as
    // the class record case does.
    dwgx__EndRead();
    if (slot) dwg_CloseDrawing(slot);
    dwg_Term();
    DwgxDb::TearDown();
  }
  // The load's state on the drawing, for calls of single services.
  void Begin(int16_t version = DWG_VERSION_R13)
  {
    // Clears what an earlier Begin left. The sides and the version are set after this, or they
    // would be wiped again.
    memset(&dwgx_Load, 0, sizeof dwgx_Load);
    ASSERT_EQ(dwgx__BeginRead(slot, Collect), 0);
    dwgx_Load.sides = sides;
    dwgx_Load.version = version;
  }
  dwg_Handle H(uint64_t v) { return dwg_HandleMake(v); }
  // A new record of the model, not yet entered.
  void *Record(DTF type)
  {
    void *r = nullptr;
    EXPECT_EQ(mda_NewRecord(0, model, type, &r), 0);
    return r;
  }
  // Enters a record under a handle and unlocks it; its pointer.
  MDA_PTR Enter(DTF type, uint64_t handle, void **out = nullptr)
  {
    // The record is made first and gets its pointer only on entry: a pointer already reserved for
    // the handle, or a fresh one.
    void *r = Record(type);
    dwg_Handle h = H(handle);
    MDA_PTR p = MDA_NULL_PTR;
    EXPECT_EQ(dwgx__EnterRecord(&h, r, &p), 0);
    // The record is unlocked just below, so the cases reach its fields through Lock and not
    // through this address.
    if (out) *out = r;
    EXPECT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
    return p;
  }
  template <class R> R *Lock(MDA_PTR p)
  {
    void *r = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &r), 0);
    return (R *)r;
  }
  // Unlocks without the modified flag, for records that were only looked at. Cases that write to a
  // record unlock it themselves with MDA_UNLOCK_MODIFIED.
  void Unlock(MDA_PTR p) { EXPECT_EQ(mda_UnlockEntity(0, p), 0); }
  // A library extended-data stream of items.
  dwg_StreamData *Xdata(const std::vector<dwg_XdataItem> &items)
  {
    dwg_StreamData *block = dwg_StreamDataNew();
    dwg_Stream *s = dwg_StreamOpenWrite(block);
    // Each item is copied because the writer takes a pointer to one that is not const.
    for (dwg_XdataItem it : items) EXPECT_EQ(dwg_WriteXdataItem(s, &it), 1);
    dwg_StreamCloseWrite(s);
    return block;
  }
  // Makes one item from raw bytes. n is the length in bytes and is not checked against the value
  // field, so the caller must keep within it. Texts may be given with their terminating zero ("ab"
  // as 3) or without it ("{" as 1).
  static dwg_XdataItem Item(int code, const void *value, size_t n)
  {
    dwg_XdataItem it;
    memset(&it, 0, sizeof it);
    it.code = (uint16_t)code;
    it.length = (uint16_t)n;
    memcpy(it.value, value, n);
    return it;
  }
  dwg_XdataItem App(uint64_t handle)
  {
    dwg_Handle h = H(handle);
    // An application is named by the 8 bytes of its APPID record's handle, not by text. The name
    // comes out in the conversion only if AddAppid has entered a record under that handle.
    return Item(1001, h.b, 8);
  }
  void AddAppid(uint64_t handle, const char *name)
  {
    dwg_AppidRecord a;
    memset(&a, 0, sizeof a);
    a.handle = H(handle);
    snprintf(a.name, sizeof a.name, "%s", name);
    ASSERT_EQ(dwg_AppidAdd(slot, &a), 1);
  }
  uint32_t BlockSize(const void *block)
  {
    // Stays 0 if the size cannot be had, so the comparison with the expected size then fails.
    uint32_t n = 0;
    mda_GetMemorySize(MDA_MEMSIZE_PLAIN, block, &n);
    return n;
  }
  // An entity of a kind with a fresh handle into model space.
  void AddEntity(dwg_EntityKind kind)
  {
    dwg_EntityHeader h;
    dwg_EntityData d;
    // The reset comes before the kind and the handle are set, as it prepares both parts of the
    // entity.
    dwg_ResetEntity(slot, &h, &d);
    h.kind = kind;
    dwg_NextHandle(slot, &h.handle);
    ASSERT_EQ(dwg_AddEntity(slot, dwg_FindBlockEntities(slot, &sides[slot]->model_space), &h, &d), 1)
        << kind << " " << dwg_ErrorCode;
  }
};

// Each case on a fresh drawing and model.
struct SeamCase {
  const char *name;
  // Takes the fixture as an argument because the cases stand outside the class and capture
  // nothing.
  std::function<void(DwgxRead *)> run;
};

const SeamCase kCases[] = {
  {"a reference met before its record: the record takes the reserved pointer over",
   [](DwgxRead *t) {
     t->Begin();
     // Neither 0x2A nor 0x2B has a record yet, so the conversion must reserve a pointer for each.
     dwgx_Load.ent->layer = t->H(0x2A);
     dwgx_Load.ent->linetype = t->H(0x2B);
     txl_EntityHeader eh;
     memset(&eh, 0, sizeof eh);
     ASSERT_EQ(dwgx__ConvertCommonProps(&eh), 0);
     ASSERT_FALSE(MDA_PTR_IS_NULL(eh.layer_ptr));
     // A reserved pointer is not null but not valid either until a record is entered under its
     // handle.
     EXPECT_FALSE(mda_IsValidPtr(eh.layer_ptr));
     dwg_Handle h = t->H(0x2A);
     EXPECT_EQ(dwgx__ReservedPointerOf(&h), eh.layer_ptr);
     void *r;
     MDA_PTR layer = t->Enter(TXL_RT_ENTRY(TXL_TBL_LAYER), 0x2A, &r);
     EXPECT_EQ(layer, eh.layer_ptr);
     EXPECT_TRUE(mda_IsValidPtr(layer));
     // The reservation is used up once the record has taken the pointer over.
     EXPECT_EQ(dwgx__ReservedPointerOf(&h), MDA_NULL_PTR);
     // An entry keeps its own handle field: the entry does not write it.
     EXPECT_STREQ(t->Lock<txl_EntryPrefix>(layer)->handle, "");
     t->Unlock(layer);
     // The line type never defined stays reserved.
     h = t->H(0x2B);
     EXPECT_EQ(dwgx__ReservedPointerOf(&h), eh.ltype_ptr);
   }},
  {"a handle used twice: a second record under a fresh pointer, reported",
   [](DwgxRead *t) {
     t->Begin();
     MDA_PTR a = t->Enter(TXL_RT(TXL_FAM_LINE, 0), 0x30);
     MDA_PTR b = t->Enter(TXL_RT(TXL_FAM_CIRCLE, 0), 0x30);
     EXPECT_NE(a, b);
     EXPECT_TRUE(mda_IsValidPtr(a));
     EXPECT_TRUE(mda_IsValidPtr(b));
     EXPECT_EQ(msg_MessageCount(DWGR_HANDLE_IN_USE), 1);
     // The first record carries its handle as hexadecimal text; the second, checked below, gets an
     // empty one, so no two records claim 30.
     EXPECT_STREQ(t->Lock<txl_EntityPrefix>(a)->handle, "30");
     t->Unlock(a);
     EXPECT_STREQ(t->Lock<txl_EntityPrefix>(b)->handle, "");
     t->Unlock(b);
     // The file's references keep naming the first.
     MDA_PTR r;
     dwg_Handle h = t->H(0x30);
     ASSERT_EQ(dwgx__HandleToPointer(&h, &r), 0);
     EXPECT_EQ(r, a);
   }},
  {"null handles: null pointers and the default names",
   [](DwgxRead *t) {
     t->Begin();
     txl_EntityHeader eh;
     // Filled with 0xFF so that a field the conversion forgets to write cannot pass for a null
     // pointer or a default name. The 1 in p below serves the same end.
     memset(&eh, 0xFF, sizeof eh);
     ASSERT_EQ(dwgx__ConvertCommonProps(&eh), 0);
     EXPECT_EQ(eh.layer_ptr, MDA_NULL_PTR);
     EXPECT_EQ(eh.ltype_ptr, MDA_NULL_PTR);
     EXPECT_STREQ(eh.layer, "0");
     EXPECT_STREQ(eh.ltype, "BYLAYER");
     dwg_Handle zero = t->H(0);
     MDA_PTR p = 1;
     EXPECT_EQ(dwgx__HandleToPointer(&zero, &p), 0);
     EXPECT_EQ(p, MDA_NULL_PTR);
     EXPECT_EQ(dwgx__ReservedPointerOf(&zero), MDA_NULL_PTR);
     // A record under the zero handle gets a pointer of its own.
     MDA_PTR a = t->Enter(TXL_RT(TXL_FAM_LINE, 0), 0);
     MDA_PTR b = t->Enter(TXL_RT(TXL_FAM_LINE, 0), 0);
     EXPECT_NE(a, b);
     EXPECT_EQ(msg_MessageCount(DWGR_HANDLE_IN_USE), 0);
   }},
  {"the common part: flags, colour, extrusion, the reserved line types by name",
   [](DwgxRead *t) {
     t->Begin();
     dwg_EntityHeader *e = dwgx_Load.ent;
     e->flags = DWG_ENT_PAPER_SPACE | DWG_ENT_INVISIBLE;
     e->colour = -3;
     e->thickness = 2.5;
     e->ltscale = 0.5;
     e->extrusion[0] = 0.6;
     e->extrusion[2] = 0.8;
     e->linetype = t->sides[t->slot]->byblock;
     // Whether an entity is in a block comes from the load's state, not from the entity's own
     // header.
     dwgx_Load.in_block = 1;
     dwg_Handle layer0;
     ASSERT_EQ(dwg_LayerFind(t->slot, "0", &layer0), 1);
     e->layer = layer0;
     txl_EntityHeader eh;
     memset(&eh, 0, sizeof eh);
     ASSERT_EQ(dwgx__ConvertCommonProps(&eh), 0);
     EXPECT_EQ(eh.paperspace, 1);
     EXPECT_EQ(eh.invisible, 1);
     EXPECT_EQ(eh.colour, -3);
     EXPECT_EQ(eh.thickness, 2.5);
     EXPECT_EQ(eh.ltscale, 0.5);
     EXPECT_EQ(eh.extrusion[0], 0.6);
     EXPECT_EQ(eh.extrusion[2], 0.8);
     EXPECT_EQ(eh.inblock, 1);
     EXPECT_EQ(eh.dwg_flags, 5);
     EXPECT_STREQ(eh.ltype, "BYBLOCK");
     EXPECT_STREQ(eh.layer, "0");
     // The same header is converted again, so the name BYBLOCK from the first pass must be
     // overwritten.
     e->linetype = t->sides[t->slot]->bylayer;
     ASSERT_EQ(dwgx__ConvertCommonProps(&eh), 0);
     EXPECT_STREQ(eh.ltype, "BYLAYER");
   }},
  {"extended data of two applications: exact arrays, names from the APPID records",
   [](DwgxRead *t) {
     t->AddAppid(0x501, "FIRST");
     t->AddAppid(0x502, "SECOND");
     t->Begin();
     int16_t five = 5;
     double point[3] = {1.5, -2.0, 3.25};
     std::vector<dwg_XdataItem> items = {t->App(0x501), DwgxRead::Item(1000, "ab", 3),
                                         DwgxRead::Item(1070, &five, 2),
                                         DwgxRead::Item(1010, point, sizeof point), t->App(0x502)};
     // Twenty items for the second application, against five for the first, so that an array of
     // one fixed size could not pass the size checks below.
     for (int i = 0; i < 20; i++) {
       double d = i;
       items.push_back(DwgxRead::Item(1040, &d, 8));
     }
     dwg_StreamData *x = t->Xdata(items);
     void *r = t->Record(TXL_RT(TXL_FAM_LINE, 0));
     auto *line = (txl_LineRec *)r;
     ASSERT_EQ(dwgx__ConvertXdata(x, &line->p.xdata, r, 0), 0);
     const txl_ExtendedData &xd = line->p.xdata;
     ASSERT_EQ(xd.count, 2);
     EXPECT_EQ(t->BlockSize(xd.apps), 2 * sizeof(txl_XDataApp));
     EXPECT_STREQ(xd.apps[0].name, "FIRST");
     EXPECT_STREQ(xd.apps[1].name, "SECOND");
     // 1000, 1070, and the point as three reals.
     ASSERT_EQ(xd.apps[0].count, 5);
     EXPECT_EQ(t->BlockSize(xd.apps[0].items), 5 * sizeof(txl_XDataItem));
     EXPECT_STREQ(xd.apps[0].items[0].value.text, "ab");
     EXPECT_EQ(xd.apps[0].items[1].value.i, 5);
     for (int i = 0; i < 3; i++) {
       // A point is split into three items with codes 1010, 1020 and 1030 for x, y and z.
       EXPECT_EQ(xd.apps[0].items[2 + i].code, 1010 + 10 * i);
       EXPECT_EQ(xd.apps[0].items[2 + i].kind, TXL_XD_REAL);
       EXPECT_EQ(xd.apps[0].items[2 + i].value.r[0], point[i]);
     }
     ASSERT_EQ(xd.apps[1].count, 20);
     EXPECT_EQ(t->BlockSize(xd.apps[1].items), 20 * sizeof(txl_XDataItem));
     EXPECT_EQ(xd.apps[1].items[19].value.r[0], 19.0);
     EXPECT_EQ(xd.apps[1].selector, 0);
     // The record was never entered in the model, so it is freed directly. The stream is separate
     // and is freed on its own.
     mda_FreeMemory(0, r);
     dwg_StreamDataFree(x);
   }},
  {"extended data that opens with a 1070: none kept, one error, success",
   [](DwgxRead *t) {
     t->Begin();
     int16_t v = 7;
     // The 1070 stands before any application. The 1001 after it does not rescue the data: nothing
     // is kept, yet the call succeeds, so the entity itself is not lost.
     dwg_StreamData *x = t->Xdata({DwgxRead::Item(1070, &v, 2), t->App(0x501)});
     void *r = t->Record(TXL_RT(TXL_FAM_LINE, 0));
     auto *line = (txl_LineRec *)r;
     EXPECT_EQ(dwgx__ConvertXdata(x, &line->p.xdata, r, 0), 0);
     EXPECT_EQ(line->p.xdata.count, 0);
     EXPECT_EQ(line->p.xdata.apps, nullptr);
     EXPECT_EQ(msg_MessageCount(DWGR_XDATA_NO_APPLICATION), 1);
     mda_FreeMemory(0, r);
     dwg_StreamDataFree(x);
   }},
  {"extended data: texts, bytes, a layer by name, a handle before its record",
   [](DwgxRead *t) {
     t->AddAppid(0x501, "APP");
     t->Begin();
     uint8_t bytes[3] = {0x0A, 0x0B, 0xFF};
     dwg_Handle layer0, later = t->H(0x77);
     ASSERT_EQ(dwg_LayerFind(t->slot, "0", &layer0), 1);
     int32_t big = -100000;
     dwg_StreamData *x = t->Xdata({t->App(0x501), DwgxRead::Item(1002, "{", 1),
                                   DwgxRead::Item(1004, bytes, 3), DwgxRead::Item(1003, layer0.b, 8),
                                   DwgxRead::Item(1005, later.b, 8), DwgxRead::Item(1071, &big, 4),
                                   DwgxRead::Item(1002, "}", 1)});
     void *r = t->Record(TXL_RT(TXL_FAM_LINE, 0));
     auto *line = (txl_LineRec *)r;
     ASSERT_EQ(dwgx__ConvertXdata(x, &line->p.xdata, r, 0), 0);
     ASSERT_EQ(line->p.xdata.count, 1);
     const txl_XDataItem *it = line->p.xdata.apps[0].items;
     // Seven items went in; the 1001 becomes the application, which leaves six.
     ASSERT_EQ(line->p.xdata.apps[0].count, 6);
     EXPECT_STREQ(it[0].value.text, "{");
     // Binary data becomes text with two hexadecimal digits per byte.
     EXPECT_STREQ(it[1].value.text, "0A0BFF");
     // The item held the handle of a layer; the converted one holds the layer's name.
     EXPECT_STREQ(it[2].value.text, "0");
     EXPECT_EQ(it[3].kind, TXL_XD_HANDLE);
     EXPECT_EQ(it[4].value.i, -100000);
     EXPECT_STREQ(it[5].value.text, "}");
     MDA_PTR reserved = it[3].value.ptr;
     EXPECT_FALSE(mda_IsValidPtr(reserved));
     // Handles in extended data use the same reservations as those in the common part: the point
     // entered later must take the pointer the item already holds.
     MDA_PTR target = t->Enter(TXL_RT(TXL_FAM_POINT, 0), 0x77);
     EXPECT_EQ(target, reserved);
     mda_FreeMemory(0, r);
     dwg_StreamDataFree(x);
   }},
  {"text styles numbered in the order met; the null handle is 1",
   [](DwgxRead *t) {
     t->Begin();
     uint32_t n[5] = {};
     dwg_Handle a = t->H(0x40), b = t->H(0x41), zero = t->H(0);
     ASSERT_EQ(dwgx__StyleNumberOf(&a, &n[0]), 0);
     ASSERT_EQ(dwgx__StyleNumberOf(&b, &n[1]), 0);
     ASSERT_EQ(dwgx__StyleNumberOf(&a, &n[2]), 0);
     ASSERT_EQ(dwgx__StyleNumberOf(&zero, &n[3]), 0);
     // The first handle gets 1 and the second 2, and the first one met again keeps 1. The null
     // handle shares 1 without using up a number, so the counter, which holds the next free
     // number, ends at 3.
     EXPECT_EQ(n[0], 1u);
     EXPECT_EQ(n[1], 2u);
     EXPECT_EQ(n[2], 1u);
     EXPECT_EQ(n[3], 1u);
     EXPECT_EQ(dwgx_Load.style_counter, 3u);
   }},
  {"BLOCK_RECORD entries in the text order of their handles",
   [](DwgxRead *t) {
     t->Begin();
     // Chosen so that text order and number order differ. By number they run 2, 1F, FF, 100; as
     // text 100, 1F, 2, FF.
     const uint64_t handles[] = {0x100, 0xFF, 0x1F, 0x2};
     const char *names[] = {"H100", "HFF", "H1F", "H2"};
     std::vector<MDA_PTR> blocks;
     for (int i = 0; i < 4; i++) {
       void *r;
       MDA_PTR p = t->Enter(TXL_RT_BLOCK, 0x900 + i, &r);
       blocks.push_back(p);
       dwg_Handle h = t->H(handles[i]), h2 = t->H(0x900 + i);
       ASSERT_EQ(dwgx__AddBlockMapEntry(0, &h, p, names[i], &h2), 0);
     }
     // A key met again leaves the first entry.
     dwg_Handle again = t->H(0x2);
     ASSERT_EQ(dwgx__AddBlockMapEntry(0, &again, blocks[0], "OTHER", &again), 0);
     g_handed.clear();
     ASSERT_EQ(dwgx__ReadBlockRecords(), 0);
     // The four entries are handed on first and the table last, which is why the table is taken
     // from the back.
     ASSERT_EQ(g_handed.size(), 5u);
     auto *table = t->Lock<txl_TableRec>(g_handed.back());
     EXPECT_EQ(table->rh.type, (DTF)TXL_RT_TABLE(TXL_TBL_BLOCK_RECORD));
     EXPECT_STREQ(table->name, "BLOCK_RECORD");
     ASSERT_EQ(table->count, 4);
     const char *order[][2] = {{"100", "H100"}, {"1F", "H1F"}, {"2", "H2"}, {"FF", "HFF"}};
     // Place in the sorted table to place in handles: 100 was entered as number 0, 1F as 2, 2 as 3
     // and FF as 1.
     const int block_of[] = {0, 2, 3, 1};
     for (int i = 0; i < 4; i++) {
       EXPECT_EQ(table->entries[i], g_handed[i]);
       auto *e = t->Lock<txl_BlockRecordEntry>(table->entries[i]);
       EXPECT_STREQ(e->block_handle, order[i][0]);
       EXPECT_STREQ(e->p.name, order[i][1]);
       EXPECT_EQ(e->block, blocks[block_of[i]]);
       t->Unlock(table->entries[i]);
     }
     t->Unlock(g_handed.back());
   }},
  {"no block in the map: no BLOCK_RECORD table",
   [](DwgxRead *t) {
     t->Begin();
     g_handed.clear();
     ASSERT_EQ(dwgx__ReadBlockRecords(), 0);
     EXPECT_TRUE(g_handed.empty());
   }},
  {"class records keep their extended data from release 13 on only",
   [](DwgxRead *t) {
     t->AddAppid(0x501, "APP");
     dwg_ClassRecord k;
     memset(&k, 0, sizeof k);
     k.number = 500;
     strcpy(k.dxf_name, "MYOBJ");
     strcpy(k.class_name, "MyObject");
     strcpy(k.app_name, "MyApp");
     k.extra = t->Xdata({t->App(0x501), DwgxRead::Item(1000, "x", 2)});
     ASSERT_EQ(dwg_ClassAdd(t->slot, &k), 1);
     // The class stays in the drawing and is read twice, each time in a load of its own: version 4
     // must drop the extended data and version 5 keep it.
     for (int16_t version : {4, 5}) {
       t->Begin(version);
       g_handed.clear();
       ASSERT_EQ(dwgx__ReadClasses(), 0);
       ASSERT_EQ(g_handed.size(), 1u) << version;
       auto *c = t->Lock<txl_ClassRec>(g_handed[0]);
       EXPECT_EQ(c->p.rh.type, (DTF)TXL_RT_CLASS);
       EXPECT_STREQ(c->names[0], "MYOBJ");
       EXPECT_STREQ(c->names[1], "MyObject");
       EXPECT_STREQ(c->names[2], "MyApp");
       EXPECT_EQ(c->p.xdata.count, version == 5 ? 1 : 0) << version;
       t->Unlock(g_handed[0]);
       dwgx__EndRead();
     }
   }},
  {"block names: a missing block leaves an empty name, thick inserts are fixed too; a record of another kind is no block",
   [](DwgxRead *t) {
     t->Begin();
     void *r;
     MDA_PTR door = t->Enter(TXL_RT_BLOCK, 0x60, &r);
     strcpy(t->Lock<txl_BlockRec>(door)->name, "DOOR");
     EXPECT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, door), 0);
     MDA_PTR missing;
     dwg_Handle h = t->H(0x61);
     // Reserves a pointer for 0x61, under which no record is ever entered: a block the drawing
     // refers to but lacks.
     ASSERT_EQ(dwgx__HandleToPointer(&h, &missing), 0);
     // A damaged file's handle of a record of another kind.
     MDA_PTR point = t->Enter(TXL_RT(TXL_FAM_POINT, 0), 0x62, &r);
     // Inserts and dimensions of both members are paired with a block that exists, one that is
     // missing, none at all or a record that is not a block.
     struct {
       DTF type;
       MDA_PTR block;
       const char *expect;
     } recs[] = {{TXL_RT(TXL_FAM_INSERT, 0), missing, ""},
                 {TXL_RT(TXL_FAM_INSERT, 1), door, "DOOR"},
                 {TXL_RT(TXL_FAM_INSERT, 0), MDA_NULL_PTR, ""},
                 {TXL_RT(TXL_FAM_DIMENSION, 1), door, "DOOR"},
                 {TXL_RT(TXL_FAM_DIMENSION, 0), missing, ""},
                 {TXL_RT(TXL_FAM_INSERT, 0), point, ""},
                 {TXL_RT(TXL_FAM_DIMENSION, 0), point, ""}};
     std::vector<MDA_PTR> ptrs;
     for (auto &c : recs) {
       // Entered under the zero handle, so that each record gets a pointer of its own.
       MDA_PTR p = t->Enter(c.type, 0, &r);
       auto *e = t->Lock<txl_EntityPrefix>(p);
       if (DTF_FAMILY(c.type) == TXL_FAM_INSERT) {
         // A text that is no block's name stands in the field beforehand, so even the cases that
         // expect an empty name prove that the field was written.
         strcpy(((txl_InsertRec *)e)->block, "61");
         ((txl_InsertRec *)e)->block_ptr = c.block;
       } else {
         strcpy(((txl_DimensionRec *)e)->block, "61");
         ((txl_DimensionRec *)e)->block_ptr = c.block;
       }
       EXPECT_EQ(mda_UnlockEntity(MDA_UNLOCK_MODIFIED, p), 0);
       ptrs.push_back(p);
     }
     // Runs after the records are all entered, since a block may be entered later than the inserts
     // that name it.
     ASSERT_EQ(dwgx__FixBlockNames(), 0);
     for (size_t i = 0; i < ptrs.size(); i++) {
       auto *e = t->Lock<txl_EntityPrefix>(ptrs[i]);
       const char *name = DTF_FAMILY(recs[i].type) == TXL_FAM_INSERT ? ((txl_InsertRec *)e)->block
                                                                     : ((txl_DimensionRec *)e)->block;
       EXPECT_STREQ(name, recs[i].expect) << i;
       const MDA_PTR block = DTF_FAMILY(recs[i].type) == TXL_FAM_INSERT ? ((txl_InsertRec *)e)->block_ptr
                                                                        : ((txl_DimensionRec *)e)->block_ptr;
       // A pointer to a record of another kind is set to null. The pointer of the missing block
       // stays, and just its name is emptied.
       EXPECT_EQ(block, recs[i].block == point ? MDA_NULL_PTR : recs[i].block) << i;
       t->Unlock(ptrs[i]);
     }
   }},
  {"the entity frame: thickness -0.0 keeps member 0, a thickness makes member 1",
   [](DwgxRead *t) {
     t->Begin();
     // -0.0 equals 0.0 in a comparison but differs in its bits, so the choice of member must
     // compare values. A negative thickness counts as one.
     const double thickness[] = {-0.0, 0.0, 2.0, -1.0};
     for (double th : thickness) {
       dwgx_Load.ent->thickness = th;
       dwg_NextHandle(t->slot, &dwgx_Load.ent->handle);
       void *r;
       ASSERT_EQ(dwgx__BeginEntity(TXL_FAM_LINE, &r), 0);
       MDA_PTR p;
       ASSERT_EQ(dwgx__EndEntity(r, 0, &p), 0);
       int family, member;
       ASSERT_EQ(mda_GetPtrType(p, &family, &member), 0);
       EXPECT_EQ(family, TXL_FAM_LINE);
       EXPECT_EQ(member, th != 0.0 ? 1 : 0) << th;
       // Ending the entity also hands its pointer on, as the last one so far.
       EXPECT_EQ(g_handed.back(), p);
     }
   }},
};

TEST_F(DwgxRead, Seam)
{
  for (const SeamCase &c : kCases) {
    SCOPED_TRACE(c.name);
    // A failed ASSERT leaves only the case's own function, so the cases after it still run.
    c.run(this);
    // Ends this case's drawing and starts a fresh one. The set made after the last case is the one
    // the framework tears down at the end of the test.
    TearDown();
    SetUp();
  }
}

// Kinds without a converter are passed over, each reported once with its
// count and named by its class's DXF name from the drawing's class table
// (by its number when the table lacks it); an ATTRIB outside an INSERT is
// left out; SEQEND silently; the load goes on to the end.
TEST_F(DwgxRead, KindsWithoutConverterArePassedOver)
{
  dwg_ClassRecord k;
  memset(&k, 0, sizeof k);
  k.number = DWG_CLASS_ENTITY;
  k.item_class_id = 0x1F2;
  snprintf(k.dxf_name, sizeof k.dxf_name, "WIPEOUT");
  ASSERT_EQ(dwg_ClassAdd(slot, &k), 1);
  // Three entities of the class entered above, one of the next class number, which has no class
  // record, a SEQEND and an ATTRIB with no INSERT before it.
  const dwg_EntityKind kinds[] = {DWG_CLASS_ENTITY, DWG_CLASS_ENTITY, DWG_SEQEND, DWG_CLASS_ENTITY + 1,
                                  DWG_CLASS_ENTITY, DWG_ATTRIB};
  for (dwg_EntityKind kind : kinds)
    AddEntity(kind);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dwgx_ReadSteps(slot, nullptr), 0);
  std::string out = testing::internal::GetCapturedStderr();
  // Two reports for four entities: one for each kind, with its count in the text.
  EXPECT_EQ(msg_MessageCount(DWGR_UNKNOWN_ENTITY), 2) << out;
  EXPECT_EQ(msg_MessageCount(DWGR_ATTRIB_OUTSIDE_INSERT), 1) << out;
  // Left out, and the load goes on: a warning that names the ATTRIB.
  EXPECT_NE(out.find("Warning (DWGR-ATTRIB_OUTSIDE_INSERT)"), std::string::npos) << out;
  EXPECT_NE(out.find(": the ATTRIB of handle "), std::string::npos) << out;
  EXPECT_NE(out.find("DWG entities of class WIPEOUT are not converted: 3 passed over"), std::string::npos) << out;
  EXPECT_NE(out.find("DWG entities of class number 501 are not converted: 1 passed over"), std::string::npos)
      << out;
}

TEST_F(DwgxRead, StepsOnASlotWithoutDrawing)
{
  // Slot 0 is no drawing, and nothing was opened in slot 58. Both must give the error code back,
  // although the library itself is running.
  EXPECT_EQ(dwgx_ReadSteps(0, nullptr), DWGR_READ_FAILED);
  EXPECT_EQ(dwgx_ReadSteps(58, nullptr), DWGR_READ_FAILED);
}

}  // namespace
