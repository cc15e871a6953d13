// The DWG save's test fixture: the library's drawing read back in memory.
#include "dwgx_fixture.h"

#include <cstring>

#include "drawingfile/drawing/tests/dwgd.h"

// Drives the library's side of a save and copies out what it holds. MakeDwg prepares the database,
// Begin hands it over and leaves the result in the global dwgx_Save, and the readers below find
// the library's drawing through its slot. They therefore work only after a Begin that succeeded
// and before End. The last two functions need no database: they build a drawing straight in the
// library through a DwgdBuilder.
void DwgxDb::SetUp()
{
  DxwDb::SetUp();
  ASSERT_EQ(dwgx_RegisterSets(0), 0);
  otm_Init();
}

void DwgxDb::TearDown()
{
  // A test that stopped at a failed ASSERT may have left its save open, so it is ended before the
  // base fixture goes down.
  End();
  DxwDb::TearDown();
}

void DwgxDb::MakeDwg(int version)
{
  Make(version);
  hb.format = TXL_FORMAT_DWG;
}

MSG_ID DwgxDb::Begin()
{
  // Counts restart with each Begin, so a test that loops over cases sees only the messages of its
  // latest save.
  msg_ResetCounts();
  return dwgx__BeginSave(Path("drawing.dwg").c_str());
}

void DwgxDb::End()
{
  // Either mark is enough to need ending; with neither set this does nothing, so TearDown can call
  // it whether or not a save was begun.
  if (dwgx_Save.started || dwgx_Save.header) dwgx__EndSave(0);
}

dwg_Handle DwgxDb::HandleOf(MDA_PTR ptr)
{
  dwgx_HandleSlot slot = {};
  // Three conditions in order: the map exists, the lookup succeeds, and the slot found is marked
  // known. If one fails, the test is marked failed but goes on with a zeroed handle.
  bool known = dwgx_Save.handles && mda__PtrMapGet(dwgx_Save.handles, ptr, &slot) == 0 && slot.known;
  EXPECT_TRUE(known) << "record " << std::hex << ptr << " has no handle";
  return known ? slot.handle : dwg_Handle{};
}

// Expands to a whole function body, return included. The comma expression clears the record before
// every Next, so no field keeps a value from the record before; push_back then stores a copy.
#define DWGX_WALK(Family, Record)                           \
  std::vector<Record> out;                                  \
  dwg_Slot s = dwgx_Save.slot;                              \
  Record r;                                                 \
  dwg_##Family##Rewind(s);                                  \
  while (memset(&r, 0, sizeof r), dwg_##Family##Next(s, &r)) \
    out.push_back(r);                                       \
  return out;

std::vector<dwg_LayerRecord> DwgxDb::Layers() { DWGX_WALK(Layer, dwg_LayerRecord) }
std::vector<dwg_LtypeRecord> DwgxDb::Ltypes() { DWGX_WALK(Ltype, dwg_LtypeRecord) }
std::vector<dwg_StyleRecord> DwgxDb::Styles() { DWGX_WALK(Style, dwg_StyleRecord) }
std::vector<dwg_DimstyleRecord> DwgxDb::Dimstyles() { DWGX_WALK(Dimstyle, dwg_DimstyleRecord) }
std::vector<dwg_VportRecord> DwgxDb::Vports() { DWGX_WALK(Vport, dwg_VportRecord) }
std::vector<dwg_AppidRecord> DwgxDb::Appids() { DWGX_WALK(Appid, dwg_AppidRecord) }
std::vector<dwg_UcsRecord> DwgxDb::Ucss() { DWGX_WALK(Ucs, dwg_UcsRecord) }
std::vector<dwg_ViewRecord> DwgxDb::Views() { DWGX_WALK(View, dwg_ViewRecord) }
std::vector<dwg_BlockRecord> DwgxDb::Blocks() { DWGX_WALK(Block, dwg_BlockRecord) }

std::vector<DwgEntity> DwgxDb::Entities(dwg_RecordList *list)
{
  std::vector<DwgEntity> out;
  EXPECT_NE(list, nullptr);
  // EXPECT_NE records the failure without leaving the function, so the null list still has to be
  // turned away here.
  if (!list) return out;
  dwg_EntityListRewind(list);
  DwgEntity e;
  while (memset(&e, 0, sizeof e), dwg_EntityListNext(list, &e.h, &e.d) != 0) out.push_back(e);
  return out;
}

std::vector<DwgEntity> DwgxDb::ModelSpace()
{
  return Entities(dwg_FindBlockEntities(dwgx_Save.slot, &dwgx_Save.sides[dwgx_Save.slot]->model_space));
}

std::vector<DwgEntity> DwgxDb::PaperSpace()
{
  return Entities(dwg_FindBlockEntities(dwgx_Save.slot, &dwgx_Save.sides[dwgx_Save.slot]->paper_space));
}

std::vector<DwgEntity> DwgxDb::BlockEntities(const dwg_Handle &block)
{
  return Entities(dwg_FindBlockEntities(dwgx_Save.slot, &block));
}

std::vector<int> DwgxDb::Kinds(const std::vector<DwgEntity> &list)
{
  std::vector<int> out;
  for (const DwgEntity &e : list) out.push_back(e.h.kind);
  return out;
}

std::vector<dwg_XdataItem> DwgxDb::Xdata(dwg_StreamData *xdata)
{
  std::vector<dwg_XdataItem> out;
  if (!xdata) return out;
  dwg_Stream *s = dwg_StreamOpenRead(xdata);
  dwg_XdataItem it;
  while (s && (memset(&it, 0, sizeof it), dwg_ReadXdataItem(s, &it))) out.push_back(it);
  if (s) dwg_StreamClose(s);
  return out;
}

std::string DwgxDb::StreamBytes(dwg_StreamData *data)
{
  int32_t n = dwg_StreamDataLength(data);
  // A zero or negative length gives an empty string and opens no stream.
  std::string out((size_t)(n > 0 ? n : 0), '\0');
  if (n <= 0) return out;
  dwg_Stream *s = dwg_StreamOpenRead(data);
  for (int32_t done = 0; s && done < n;) {
    // The read takes a 16-bit count, hence pieces of at most 4096: 10000 bytes go as 4096, 4096
    // and 1808.
    int16_t piece = (int16_t)(n - done < 4096 ? n - done : 4096);
    EXPECT_EQ(dwg_StreamRead(s, &out[(size_t)done], piece), 1);
    // Advances even after a failed read, so the loop always ends.
    done += piece;
  }
  if (s) dwg_StreamClose(s);
  return out;
}

MDA_PTR DwgxDb::Block(const char *name, const std::vector<MDA_PTR> &entities,
                      const std::vector<MDA_PTR> &attdefs, int flags)
{
  MDA_PTR p;
  txl_BlockRec *b = (txl_BlockRec *)New(TXL_RT_BLOCK, &p);
  Name(b->name, name);
  Name(b->name2, name);
  b->flags = flags;
  b->entity_count = (int32_t)entities.size();
  b->attdef_count = (int32_t)attdefs.size();
  // An empty list allocates nothing; its count of 0 stands alone.
  if (!entities.empty()) {
    EXPECT_EQ(mda_AllocMemory(0, b, (uint32_t)(entities.size() * sizeof(MDA_PTR)), &b->entities), 0);
    for (size_t i = 0; i < entities.size(); i++) b->entities[i] = entities[i];
  }
  if (!attdefs.empty()) {
    EXPECT_EQ(mda_AllocMemory(0, b, (uint32_t)(attdefs.size() * sizeof(MDA_PTR)), &b->attdefs), 0);
    for (size_t i = 0; i < attdefs.size(); i++) b->attdefs[i] = attdefs[i];
  }
  Done(p);
  // Marked only after Done has released the block record: Owned locks and releases each entity in
  // turn.
  for (MDA_PTR e : entities) Owned(e);
  for (MDA_PTR e : attdefs) Owned(e);
  return p;
}

void DwgxDb::Owned(MDA_PTR ptr)
{
  txl_EntityPrefix *e;
  // A failed lock returns from here, so Done is not called for a record that was never locked.
  ASSERT_EQ(mda_LockEntity(0, ptr, (void **)&e), 0);
  e->eh.inblock = TXL_INBLOCK;
  Done(ptr);
}

std::string SavedR13(const std::string &path, const std::function<void(DwgdBuilder &)> &fill)
{
  struct dwg_SideRecord **sides = nullptr;
  if (!dwg_Init(16, 4096, 4096, 1024, 4096, &sides, nullptr, 0)) return "";
  dwg_Slot slot = dwg_NewDrawing();
  EXPECT_NE(slot, 0);
  if (!slot) {
    // The library has started by now, so this early exit must shut it down too; the one above has
    // nothing to shut down.
    dwg_Term();
    return "";
  }
  DwgdBuilder b(slot);
  fill(b);
  EXPECT_EQ(dwg_SaveDrawing(slot, path.c_str(), 0, DWG_VERSION_R13, 0, 6, 1, 1), 1) << dwg_ErrorCode;
  dwg_CloseDrawing(slot);
  dwg_Term();
  return ReadBytes(path);
}

void PlaceBlocks(DwgdBuilder &b, const std::vector<std::string> &names)
{
  std::vector<dwg_Handle> blocks;
  for (size_t k = 0; k < names.size(); k++) {
    dwg_Handle h = b.Block(names[k].c_str());
    blocks.push_back(h);
    dwg_RecordList *list = dwg_FindBlockEntities(b.slot, &h);
    // The list's order matters: BLOCK opens it, the LINE is its content, ENDBLK closes it.
    b.Begin(DWG_BLOCK);
    snprintf(b.ed.block.name, sizeof b.ed.block.name, "%s", names[k].c_str());
    b.Add(list);
    b.Begin(DWG_LINE);
    b.ed.line.end[1] = (double)k + 1;
    b.Add(list);
    b.Begin(DWG_ENDBLK);
    b.Add(list);
  }
  // A second pass, using the handles gathered in the first. With two names, the inserts stand at x
  // = 0 and x = 1 and show lines of length 1 and 2.
  for (size_t k = 0; k < names.size(); k++) {
    b.Begin(DWG_INSERT);
    b.ed.insert.block = blocks[k];
    b.ed.insert.insert[0] = (double)k;
    b.ed.insert.x_scale = b.ed.insert.y_scale = b.ed.insert.z_scale = 1.0;
    b.Add(b.Model());
  }
}
