/*
** dwg_tabledrv.cpp -- the table drivers of the open: each starts its
** table through the drawing's reading callbacks, reads its records, gives
** an older file's records new handles, keeps their extended data, adds
** them to their list, notices the special records by name and adds the
** default records a drawing must have.  Also the CLASS table and the
** objects of a release-13 file.
**
** The records an older file names by place are kept in file order (a
** deleted record keeps its place), so an index resolves in one step and
** a deleted record never shifts the records behind it.
*/
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"
#include "drawingfile/read/dwg_open_int.h"

/* What the drivers of the plain tables differ in. */
typedef struct dwg__Driver {
  int16_t start, entry;             /* the begin and record entries */
  int8_t table;                     /* DWG_OT_*: its count */
  int8_t list;                      /* DWG_LIST_* */
  int8_t places;                    /* DWG__PLACES_*, -1 none */
  uint16_t skip;                    /* offset of the record's skip mark */
  int16_t (*add)(dwg_Slot slot, const void *record);
} dwg__Driver;

#define DWG__ADD(T, R) [](dwg_Slot s, const void *r) { return dwg_##T##Add(s, (const R *)r); }

static const dwg__Driver dwg__Drivers[] = {
    {26, 12, DWG_OT_LTYPE, DWG_LIST_LTYPE, DWG__PLACES_LTYPE, offsetof(dwg_LtypeRecord, skip),
     DWG__ADD(Ltype, dwg_LtypeRecord)},
    {25, 11, DWG_OT_LAYER, DWG_LIST_LAYER, DWG__PLACES_LAYER, offsetof(dwg_LayerRecord, skip),
     DWG__ADD(Layer, dwg_LayerRecord)},
    {35, 18, DWG_OT_VPORT, DWG_LIST_VPORT, -1, offsetof(dwg_VportRecord, skip), DWG__ADD(Vport, dwg_VportRecord)},
    {32, 16, DWG_OT_UCS, DWG_LIST_UCS, DWG__PLACES_UCS, offsetof(dwg_UcsRecord, skip), DWG__ADD(Ucs, dwg_UcsRecord)},
    {30, 14, DWG_OT_APPID, DWG_LIST_APPID, DWG__PLACES_APPID, offsetof(dwg_AppidRecord, skip),
     DWG__ADD(Appid, dwg_AppidRecord)},
    {33, 17, DWG_OT_VIEW, DWG_LIST_VIEW, -1, offsetof(dwg_ViewRecord, skip), DWG__ADD(View, dwg_ViewRecord)},
    {31, 15, DWG_OT_STYLE, DWG_LIST_STYLE, DWG__PLACES_STYLE, offsetof(dwg_StyleRecord, skip),
     DWG__ADD(Style, dwg_StyleRecord)},
    {23, 7, DWG_OT_DIMSTYLE, DWG_LIST_DIMSTYLE, DWG__PLACES_DIMSTYLE, offsetof(dwg_DimstyleRecord, skip),
     DWG__ADD(Dimstyle, dwg_DimstyleRecord)},
};
enum { DRV_LTYPE, DRV_LAYER, DRV_VPORT, DRV_UCS, DRV_APPID, DRV_VIEW, DRV_STYLE, DRV_DIMSTYLE };

/* ---- Places ---------------------------------------------------------------------- */

int16_t dwg__ArrayPush(void **items, uint32_t *count, uint32_t *room, const void *item, uint32_t size)
{
  if (*count == *room) {
    uint32_t grown = *room ? *room * 2 : 16;
    if (grown > UINT32_MAX / size) return 0;
    auto *bigger = (uint8_t *)dwg_Alloc(grown * size);
    if (!bigger) return 0;
    if (*count) memcpy(bigger, *items, (size_t)*count * size);
    dwg_Free(*items);
    *items = bigger;
    *room = grown;
  }
  memcpy((uint8_t *)*items + (size_t)*count * size, item, size);
  (*count)++;
  return 1;
}

static int16_t dwg__PlacePush(dwg_OpenState *o, int table, const dwg_Handle *h)
{
  dwg__Places *p = &o->places[table];
  return dwg__ArrayPush((void **)&p->at, &p->count, &p->room, h, sizeof *h);
}

dwg_Handle dwg__PlaceHandle(const dwg_OpenState *o, int table, uint32_t index)
{
  const dwg__Places *p = &o->places[table];
  return index < p->count ? p->at[index] : dwg_Handle{};
}

/* ---- The plain tables ----------------------------------------------------------- */

static bool dwg__Named(const char *field, const char *name) { return strcmp(field, name) == 0; }

/* The line type of an older file's index: the two reserved indexes give
** the side record's BYLAYER and BYBLOCK, any other its place. */
dwg_Handle dwg__OldLtype(dwg_Slot slot, uint32_t index)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  if (index == DWG_LTYPE_INDEX_BYLAYER || index == ctx->read.bylayer_index) return side->bylayer;
  if (index == DWG_LTYPE_INDEX_BYBLOCK || index == ctx->read.byblock_index) return side->byblock;
  return dwg__PlaceHandle(ctx->opening, DWG__PLACES_LTYPE, index);
}

/* The rules of one record before it is added: 0 when it is not added (a
** reserved line type, whose handle the side record takes), 1 when it is. */
static int dwg__RecordRules(dwg_Slot slot, int driver, dwg_TableRecord *rec, dwg_Handle *place)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = ctx->opening;
  dwg_SideRecord *side = dwg_SideRecords[slot];
  bool old = ctx->version < DWG_VERSION_R13;
  switch (driver) {
  case DRV_LTYPE:
    if (dwg__Named(rec->ltype.name, dwg__Names.bylayer) || dwg__Named(rec->ltype.name, dwg__Names.byblock)) {
      dwg_Handle *special = dwg__Named(rec->ltype.name, dwg__Names.bylayer) ? &side->bylayer : &side->byblock;
      if (!old) *special = rec->ltype.handle;
      *place = *special;
      return 0;
    }
    if (dwg__Named(rec->ltype.name, dwg__Names.continuous)) o->continuous_noted = 1;
    break;
  case DRV_LAYER:
    if (old) rec->layer.linetype = dwg__OldLtype(slot, ctx->read.layer_ltype);
    if (dwg__Named(rec->layer.name, dwg__Names.layer)) o->layer_noted = 1;
    break;
  case DRV_VPORT:
    if (dwg__Named(rec->vport.name, dwg__Names.vport)) o->vport_noted = 1;
    break;
  case DRV_APPID:
    if (dwg__Named(rec->appid.name, dwg__Names.appid)) o->appid_noted = 1;
    break;
  case DRV_STYLE:
    if (dwg__Named(rec->style.name, dwg__Names.standard)) o->style_noted = 1;
    break;
  case DRV_DIMSTYLE:
    /* A dimension style without its text style takes the first STYLE. */
    if (dwg_HandleIsNull(&rec->dimstyle.dimtxsty)) {
      dwg_ListNode *first = dwg_ListFirst(ctx->lists[DWG_LIST_STYLE]);
      if (first) rec->dimstyle.dimtxsty = ((dwg_StyleRecord *)DWG__RECORD(first))->handle;
    }
    break;
  default:
    break;
  }
  return 1;
}

/* The default records after the last one. */
static int16_t dwg__AfterRecords(dwg_Slot slot, int driver)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = ctx->opening;
  dwg_SideRecord *side = dwg_SideRecords[slot];
  bool dxf = ctx->file_kind != 0;
  switch (driver) {
  case DRV_LTYPE:
    if (ctx->version >= DWG_VERSION_R13) {
      /* The reserved line types under the handles the file gave them
      ** (new ones when it gave none). */
      for (dwg_Handle *h : {&side->byblock, &side->bylayer}) {
        if (dwg_HandleIsNull(h)) dwg_NextHandle(slot, h);
        const char *name = h == &side->byblock ? dwg__Names.byblock : dwg__Names.bylayer;
        if (!dwg__AddNamedLtype(slot, name, h, ctx->lists[DWG_LIST_LTYPE])) return 0;
        /* Records of the table, which its control names behind the
        ** entries it counts. */
        int64_t i = dwg__MapIndexOf(&ctx->map, h);
        if (i >= 0) dwg__Ledger(ctx, (uint32_t)i, DWG__LEDGER_RECORD_READ);
      }
    }
    return dxf && !o->continuous_noted ? dwg__AddContinuousLtype(slot) : 1;
  case DRV_LAYER:
    return dxf && !o->layer_noted ? dwg__AddDefaultLayer(slot) : 1;
  case DRV_VPORT:
    return o->vport_noted ? 1 : dwg__AddActiveVport(slot);
  case DRV_APPID:
    return dxf && !o->appid_noted ? dwg__AddDefaultAppid(slot) : 1;
  case DRV_STYLE:
    return dxf && !o->style_noted ? dwg__AddStandardStyle(slot) : 1;
  default:
    return 1;
  }
}

/* A name an older table's record holds, and the record's file offset. */
typedef struct dwg__OldName {
  char name[DWG_NAME_SIZE];
  uint32_t at;
} dwg__OldName;

/* Each name once among the records of an older table: two records of one
** name are one copied over the other (each with a check value that
** agrees), and the entities of the one overwritten would take the other's
** settings in silence.  1, or 0 with 205 at the later record. */
static int16_t dwg__NamesOnce(dwg__OldName *names, uint32_t n, int table)
{
  std::sort(names, names + n, [](const dwg__OldName &a, const dwg__OldName &b) {
    int c = strcmp(a.name, b.name);
    return c != 0 ? c < 0 : a.at < b.at;
  });
  for (uint32_t i = 1; i < n; i++)
    if (strcmp(names[i].name, names[i - 1].name) == 0) {
      dwg__FailDetail(DWG_ERR_DAMAGED, names[i].at, "%s's record at byte %u repeats the name '%s' of its record at byte %u",
                      dwg__OldTableNames[table], names[i].at, names[i].name, names[i - 1].at);
      return 0;
    }
  return 1;
}

static int16_t dwg__DriverFailed(dwg_Slot slot)
{
  dwg__EndTable(slot);
  return 0;
}

static int16_t dwg__RunDriver(dwg_Slot slot, int driver)
{
  const dwg__Driver *d = &dwg__Drivers[driver];
  const dwg__TableInfo *t = &dwg__Tables[d->list];
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = dwg__Opening(slot);
  if (!ctx || !o || !dwg_SideRecords[slot]) return 0;
  bool old = ctx->version < DWG_VERSION_R13;
  uint32_t count = old ? ctx->read.tables[d->table].count : ctx->read.counts[d->table];
  if (driver == DRV_LTYPE && old && !dwg__AddSpecialLtypes(slot)) return 0;
  if (driver == DRV_APPID && count == 0) return dwg__AddDefaultAppid(slot);
  if (!dwg__CallEntry(slot, d->start)) return dwg__DriverFailed(slot);
  auto *rec = (dwg_TableRecord *)dwg_Alloc(sizeof(dwg_TableRecord));
  if (!rec) {
    dwg_ErrorCode = DWG_ERR_WORK_RECORD;
    return dwg__DriverFailed(slot);
  }
  int16_t ok = 1;
  /* The names of an older table's records, but the VPORT table's (the
  ** tiles of one configuration share a name) and the STYLE table's (files
  ** of other programs hold two STYLE records of one name; a shape file's
  ** have none). */
  dwg__OldName *names = nullptr;
  uint32_t named = 0, room = 0;
  bool once = old && driver != DRV_VPORT && driver != DRV_STYLE && t->name != 0xFFFF;
  for (uint32_t i = 0; ok && i < count; i++) {
    uint8_t has_xdata = 0;
    if (!dwg__CallRecordEntry(slot, d->entry, rec, &has_xdata)) {
      ok = 0;
      break;
    }
    dwg_Handle place{};
    uint8_t *bytes = (uint8_t *)rec;
    if (bytes[d->skip]) {
      /* Release 13: the table's handles are done.  Older files: a deleted
      ** record, which keeps its place. */
      if (!old) break;
      if (d->places >= 0) ok = dwg__PlacePush(o, d->places, &place);
      continue;
    }
    auto *own = (dwg_Handle *)(bytes + t->handle);
    auto **xdata = (dwg_StreamData **)(bytes + t->xdata);
    *xdata = nullptr;
    if (once && bytes[t->name]) {
      dwg__OldName n = {};
      memcpy(n.name, bytes + t->name, std::min<size_t>(t->name_size, sizeof n.name - 1));
      n.at = ctx->read.tables[d->table].first + i * ctx->read.tables[d->table].size;
      ok = dwg__ArrayPush((void **)&names, &named, &room, &n, sizeof n);
      if (!ok) dwg_ErrorCode = DWG_ERR_WORK_RECORD;
    }
    if (old) dwg_NextHandle(slot, own);
    place = *own;
    if (dwg__RecordRules(slot, driver, rec, &place)) {
      if (has_xdata && !dwg_ReadXdataToStream(slot, xdata)) ok = 0;
      if (ok && !d->add(slot, rec)) {
        dwg_StreamDataFree(*xdata);
        ok = 0;
      }
    }
    if (ok && old && d->places >= 0) ok = dwg__PlacePush(o, d->places, &place);
    if (ok && !old) dwg__RaiseNextHandle(slot, own);
  }
  dwg_Free(rec);
  if (ok && once) ok = dwg__NamesOnce(names, named, d->table);
  dwg_Free(names);
  if (!ok || !dwg__AfterRecords(slot, driver)) return dwg__DriverFailed(slot);
  dwg__EndTable(slot);
  ctx->read.tables_read = (uint16_t)(ctx->read.tables_read | 1u << d->table);
  return 1;
}

int16_t dwg__ReadLtypeTable(dwg_Slot slot) { return dwg__RunDriver(slot, DRV_LTYPE); }
int16_t dwg__ReadLayerTable(dwg_Slot slot) { return dwg__RunDriver(slot, DRV_LAYER); }
int16_t dwg__ReadVportTable(dwg_Slot slot) { return dwg__RunDriver(slot, DRV_VPORT); }
int16_t dwg__ReadUcsTable(dwg_Slot slot) { return dwg__RunDriver(slot, DRV_UCS); }
int16_t dwg__ReadAppidTable(dwg_Slot slot) { return dwg__RunDriver(slot, DRV_APPID); }
int16_t dwg__ReadViewTable(dwg_Slot slot) { return dwg__RunDriver(slot, DRV_VIEW); }
int16_t dwg__ReadStyleTable(dwg_Slot slot) { return dwg__RunDriver(slot, DRV_STYLE); }
int16_t dwg__ReadDimstyleTable(dwg_Slot slot) { return dwg__RunDriver(slot, DRV_DIMSTYLE); }

/* ---- Classes ---------------------------------------------------------------------- */

/* The most classes one file may list: a class number is 16 bits. */
#define DWG__MAX_CLASSES 65536

int16_t dwg__ReadClassTable(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 0;
  if (ctx->version < DWG_VERSION_R13) return 1;
  if (!dwg__CallEntry(slot, 22)) return 0;
  dwg_ClassRecord rec;
  for (uint32_t n = 0; n < DWG__MAX_CLASSES; n++) {
    dwg__ClearError();
    if (!dwg__CallBufferEntry(slot, 6, &rec)) return dwg_ErrorCode ? 0 : 1;
    if (!dwg_ClassAdd(slot, &rec)) {
      dwg_StreamDataFree(rec.extra);
      return 0;
    }
    if (dwg__Named(rec.dxf_name, dwg_NotedClassNames[0]) || dwg__Named(rec.dxf_name, dwg_NotedClassNames[1]))
      ctx->read.class_entity = (uint16_t)rec.number;
    else if (dwg__Named(rec.dxf_name, dwg_NotedClassNames[2]))
      ctx->read.class_object = (uint16_t)rec.number;
  }
  dwg__Fail(DWG_ERR_DAMAGED, -1);
  return 0;
}

/* ---- Objects ---------------------------------------------------------------------- */

/* The entry that reads an object of a kind, its record's extended-data
** stream (null: a GROUP, whose record keeps none) and its add. */
static int16_t dwg__ReadObject(dwg_Slot slot, dwg__ObjectNode *node, uint16_t kind)
{
  uint8_t has_xdata = 0;
  dwg_StreamData **xdata = nullptr;
  int16_t entry;
  node->kind = kind;
  switch (kind) {
  case DWG_OBJ_DICTIONARY: entry = 2, xdata = &node->u.dictionary.extra; break;
  case DWG_OBJ_MLINESTYLE: entry = 13, xdata = &node->u.mlinestyle.extra; break;
  case DWG_OBJ_GROUP: entry = 9; break;
  default: entry = 3, xdata = &node->u.other.extra, node->kind = DWG_OBJ_OTHER; break;
  }
  if (!dwg__CallRecordEntry(slot, entry, &node->u, &has_xdata)) return 0;
  if (has_xdata && xdata && !dwg_ReadXdataToStream(slot, xdata)) return 0;
  switch (node->kind) {
  case DWG_OBJ_DICTIONARY: return dwg_DictionaryAdd(slot, &node->u.dictionary);
  case DWG_OBJ_MLINESTYLE: return dwg_MlineStyleAdd(slot, &node->u.mlinestyle);
  case DWG_OBJ_GROUP: return dwg_GroupAdd(slot, &node->u.group);
  default: return dwg_OtherObjectAdd(slot, &node->u.other);
  }
}

int16_t dwg__ReadObjects(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 0;
  if (ctx->version < DWG_VERSION_R13) return 1;
  if (!dwg__CallEntry(slot, 28)) return 0;
  auto *node = (dwg__ObjectNode *)dwg_Alloc(sizeof(dwg__ObjectNode));
  if (!node) {
    dwg_ErrorCode = DWG_ERR_WORK_RECORD;
    return 0;
  }
  int16_t ok = 1;
  /* Each object moves the file on; there are no more objects than the
  ** object map has records. */
  for (uint32_t n = 0; ok; n++) {
    dwg__ClearError();
    int32_t at = dwg_FileTell(ctx->file);
    uint16_t kind = dwg__CallObjectKind(slot);
    if (kind == 0) {
      ok = dwg_ErrorCode == 0;
      break;
    }
    memset(node, 0, sizeof *node);
    ok = dwg__ReadObject(slot, node, kind);
    if (!ok) dwg__FreeObjectStreams(node);
    if (ok && (n >= ctx->map.count || dwg_FileTell(ctx->file) <= at)) {
      dwg__Fail(DWG_ERR_DAMAGED, at);
      ok = 0;
    }
  }
  dwg_Free(node);
  return ok;
}
