/*
** dwgx_rtab_tables.cpp -- the symbol tables of an opened DWG drawing into
** the drawing database: one table record (100/n) and one entry (10001/n)
** per library record, each entered under its DWG handle, so that the
** pointers earlier references reserved are taken over.  The entries are
** filled as the DXF reader fills them: a layer names its line type by the
** line type's name, angles are degrees (a line type's dash rotation stays
** radians, as DXF keeps it), a text style carries the number by which
** dimension styles name it.  Also the helpers the block and object
** converters share.
*/
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "dwg/dwgx_fields.h"
#include "dwg/dwgx_rtab.h"

/* ---- Shared helpers ---------------------------------------------------------- */

const dwg_SideRecord *dwgx__SideOf(void)
{
  static const dwg_SideRecord none = {};
  const dwgx_LoadState &l = dwgx_Load;
  return l.sides && l.slot > 0 && l.sides[l.slot] ? l.sides[l.slot] : &none;
}

MSG_ID dwgx__NewLoadRecord(txl_RecordType type, void **record)
{
  *record = nullptr;
  return mda_NewRecord(0, dwgx_Load.model, type, record);
}

MSG_ID dwgx__EndLoadRecord(void *record, MDA_PTR ptr, MSG_ID st)
{
  if (!record) return st;
  if (MDA_PTR_IS_NULL(ptr))
    return mda_FreeMemory(0, record) != 0 ? dwgx__CleanupFailed(st, __FILE__, __LINE__) : st;
  /* A record entered but not whole stays, unlocked, without going to the
  ** callback. */
  MSG_ID done = st ? mda_UnlockEntity(MDA_UNLOCK_MODIFIED, ptr) : dwgx__Handover(ptr, record);
  return done ? dwgx__CleanupFailed(st, __FILE__, __LINE__) : st;
}

void dwgx__ListShort(const char *what, const char *kind, const dwg_Handle *of, uint32_t got,
                     int64_t count)
{
  char h[DWG_HEX_SIZE];
  dwg_HandleToHex(of, h);
  dwgx__Post(MSG_WARNING, DWGR_LIST_SHORT, dwgx__LoadPath(), kind, h, what, (long)got,
             (long)count);
}

MSG_ID dwgx__ReadHandleList(dwg_StreamData *stream, uint32_t count, void *record,
                            MDA_PTR **list, int32_t *n, const char *what, const char *kind,
                            const dwg_Handle *of)
{
  auto take = [](dwg_Stream *s, MDA_PTR *to, MSG_ID *st) {
    dwg_Handle h;
    if (!dwg_ReadObjectHandle(s, &h)) return 0;
    *st = dwgx__HandleToPointer(&h, to);
    return 1;
  };
  /* A handle is 8 bytes on the stream. */
  return dwgx__ReadStreamList(stream, count, 8, record, list, n, what, kind, of, take);
}

/* ---- The frame every table converter shares --------------------------------------- */

namespace {

/* A table kind: its record type, its keyword (the table record's name),
** what DWGR_DEFINED_AGAIN calls an entry (null: names are not compared),
** its place among the side record's table handles, the library family and
** the fill of the kind's own fields. */
template <class R> struct Family {
  int member;
  const char *keyword;
  const char *defined;
  int control;
  int16_t (*rewind)(dwg_Slot);
  int16_t (*next)(dwg_Slot, R *);
  uint32_t (*count)(dwg_Slot);
  /* The kind's fields of one entry that its field table cannot say
  ** (position counted from 0; may be null): 0 or the failure. */
  MSG_ID (*fill)(const R *rec, void *entry, int32_t position);
};

/* The flags of an entry: the DXF group 70 stands first, but a text style
** keeps its number in front of it. */
int32_t *FlagsOf(void *entry, int member)
{
  if (member == TXL_TBL_STYLE) return &((txl_StyleEntry *)entry)->flags;
  return (int32_t *)((char *)entry + sizeof(txl_EntryPrefix));
}

int Release13(void) { return dwgx_Load.version >= 5; }

/* The first entry of each name in a table: its handle's text. */
typedef std::unordered_map<std::string, std::string> FirstOfName;

/* Notes the entry under its name; a name an earlier entry bears is told.
** Every look-up of a name takes the first entry (a DWG entity names its
** layer by handle, but the input finds the layer's settings by name), so
** the later stands in the model unused: a damaged file (a record renamed
** or copied in) that would otherwise read as sound.  Before release 13
** the library refuses a table that repeats a name (its records are named
** by place, and one copied over another would take its settings). */
template <class R>
MSG_ID NoteName(const Family<R> &f, const char *name, const dwg_Handle *handle, FirstOfName *first)
{
  if (!f.defined || !name[0] || !Release13()) return 0;
  char h[DWG_HEX_SIZE];
  dwg_HandleToHex(handle, h);
  try {
    const std::string place = std::string("handle ") + h;
    auto at = first->emplace(name, place);
    if (!at.second)
      dwgx__Post(MSG_WARNING, DWGR_DEFINED_AGAIN, dwgx__LoadPath(), f.defined, name, place.c_str(),
                 at.first->second.c_str(), "the name stands for it alone");
  } catch (const std::bad_alloc &) {
    return dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
  }
  return 0;
}

/* One entry from the library's next record: *ptr its pointer (null when
** the family had no more records; *ended is then 1). */
template <class R>
MSG_ID ConvertEntry(const Family<R> &f, int32_t position, FirstOfName *first, MDA_PTR *ptr, int *ended)
{
  *ptr = MDA_NULL_PTR;
  *ended = 0;
  R *rec = (R *)dwgx_Load.record;
  memset(rec, 0, sizeof *rec);
  int16_t ok = f.next(dwgx_Load.slot, rec);
  dwgx__CheckRead();
  if (!ok) {
    *ended = 1;
    return 0;
  }
  void *entry;
  MSG_ID st = dwgx__NewLoadRecord(TXL_RT_ENTRY(f.member), &entry);
  if (st) return st;
  txl_EntryPrefix *e = (txl_EntryPrefix *)entry;
  dwg_HandleToHex(&rec->handle, e->handle);
  /* The application blocks carry the entry's number, as the DXF reader
  ** gives them. */
  if (Release13() && rec->xdata)
    st = dwgx__ConvertXdata(rec->xdata, &e->xdata, entry, position + 1);
  char kind[24];
  snprintf(kind, sizeof kind, "%s entry", f.keyword);
  if (!st) {
    /* Names of layers and UCS that a name field cannot hold whole are
    ** kept apart, as the records that name them find them. */
    if (f.member == TXL_TBL_LAYER || f.member == TXL_TBL_UCS)
      st = dwgx__KeepName(f.member == TXL_TBL_LAYER ? DWGX_KEEP_LAYER : DWGX_KEEP_UCS, e->name, rec->name,
                          sizeof rec->name, kind, &rec->handle, 1);
    else
      dwgx__TakeText(e->name, sizeof e->name, rec->name, sizeof rec->name, "name", kind, &rec->handle);
  }
  if (!st) {
    *FlagsOf(entry, f.member) = (int8_t)rec->flags;
    e->xref_index = rec->xref_index;
    e->end_skip = rec->skip;
    dwgx__GetTableFields(f.member, rec, entry, kind, &rec->handle, Release13());
    if (f.fill) st = f.fill(rec, entry, position);
    if (!st) st = NoteName(f, e->name, &rec->handle, first);
  }
  if (!st) st = dwgx__EnterRecord(&rec->handle, entry, ptr);
  return dwgx__EndLoadRecord(entry, *ptr, st);
}

template <class R> MSG_ID ConvertTable(const Family<R> &f)
{
  const dwgx_LoadState &l = dwgx_Load;
  void *rec;
  MSG_ID st = dwgx__NewLoadRecord(TXL_RT_TABLE(f.member), &rec);
  if (st) return st;
  txl_TableRec *t = (txl_TableRec *)rec;
  strcpy(t->name, f.keyword);
  f.rewind(l.slot);
  dwgx__CheckRead();
  uint32_t count = f.count(l.slot);
  dwgx__CheckRead();
  /* Every count the library gives is bounded by what it holds, but the
  ** array's size is a 32-bit product. */
  if (count > INT32_MAX / sizeof(MDA_PTR)) count = INT32_MAX / sizeof(MDA_PTR);
  if (count > 0) st = mda_AllocMemory(0, t, count * (uint32_t)sizeof(MDA_PTR), &t->entries);
  int32_t n = 0;
  FirstOfName first;
  for (int ended = 0; !st && !ended && (uint32_t)n < count;) {
    MDA_PTR p;
    st = ConvertEntry(f, n, &first, &p, &ended);
    if (!st && !ended) t->entries[n++] = p;
  }
  t->count = n;
  if (n == 0 && t->entries) {
    mda_FreeSubMemory(0, t, t->entries);
    t->entries = nullptr;
  }
  /* The table record is entered under the drawing's handle of its table
  ** (none before release 13: a pointer of its own). */
  const dwg_Handle *control = &dwgx__SideOf()->controls[f.control];
  if (!dwg_HandleIsNull(control)) dwg_HandleToHex(control, t->handle);
  MDA_PTR p = MDA_NULL_PTR;
  if (!st) st = dwgx__EnterRecord(control, t, &p);
  return dwgx__EndLoadRecord(t, p, st);
}

/* ---- LTYPE ----------------------------------------------------------------------- */

/* The text of a text element: at the element's offset in the text area,
** else the one behind the texts before it (*next). */
const char *LtypeText(const dwg_LtypeRecord *r, const dwg_LtypeElement *d, size_t *next,
                      size_t *width)
{
  size_t at = d->text_offset ? d->text_offset : *next;
  if (at >= DWG_LTYPE_TEXT_AREA) {
    *width = 0;
    return "";
  }
  *width = DWG_LTYPE_TEXT_AREA - at;
  *next = at + strnlen(r->text_area + at, *width) + 1;
  return r->text_area + at;
}

MSG_ID FillLtype(const dwg_LtypeRecord *r, void *entry, int32_t)
{
  txl_LtypeEntry *t = (txl_LtypeEntry *)entry;
  t->alignment = r->alignment;
  int32_t n = r->element_count;
  if (n < 0) n = 0;
  if (n > DWG_LTYPE_ELEMENTS) n = DWG_LTYPE_ELEMENTS;
  t->dash_count = n;
  if (n == 0) return 0;
  int32_t complex = 0;
  for (int32_t i = 0; i < n; i++) complex += r->elements[i].shape_flags != 0;
  MSG_ID st = mda_AllocMemory(0, t, (uint32_t)(n * sizeof(double)), &t->dash_lengths);
  if (!st) st = mda_AllocMemory(0, t, (uint32_t)(n * sizeof(int32_t)), &t->dash_kinds);
  if (!st && complex)
    st = mda_AllocMemory(0, t, (uint32_t)(complex * sizeof(txl_LtypeElement)), &t->complex);
  if (st) return st;
  size_t next = 1;
  for (int32_t i = 0; i < n; i++) {
    const dwg_LtypeElement *d = &r->elements[i];
    t->dash_lengths[i] = d->length;
    t->dash_kinds[i] = 0;
    if (d->shape_flags == 0) continue;
    txl_LtypeElement *c = &t->complex[t->complex_count++];
    t->dash_kinds[i] = t->complex_count;
    c->type = d->shape_flags;
    c->shape = d->shape_number;
    c->scale = d->scale;
    c->rotation = d->rotation;   /* radians on both sides */
    c->xoffset = d->x_offset;
    c->yoffset = d->y_offset;
    if ((st = dwgx__HandleToPointer(&d->style, &c->style))) return st;
    if (d->shape_flags & 2) {
      size_t width;
      const char *text = LtypeText(r, d, &next, &width);
      dwgx__TakeText(c->text, sizeof c->text, text, width, "text element", "LTYPE entry",
                     &r->handle);
    }
  }
  return 0;
}

const Family<dwg_LtypeRecord> kLtype = {TXL_TBL_LTYPE, "LTYPE", "line type", 3, dwg_LtypeRewind,
                                        dwg_LtypeNext, dwg_LtypeCount, FillLtype};

/* ---- LAYER ------------------------------------------------------------------------ */

MSG_ID FillLayer(const dwg_LayerRecord *r, void *entry, int32_t)
{
  txl_LayerEntry *t = (txl_LayerEntry *)entry;
  /* The input direction takes a layer's line type by name: the name of the
  ** LTYPE record the handle names.  The entry keeps no pointer, but the
  ** handle is entered in the map all the same, so that every reference to
  ** the line type is one pointer. */
  dwg_LtypeRecord lt;
  memset(&lt, 0, sizeof lt);
  int32_t code = dwg_ErrorCode;
  int found = !dwg_HandleIsNull(&r->linetype) && dwg_LtypeGet(dwgx_Load.slot, &r->linetype, &lt);
  dwg_ErrorCode = code;
  if (!found) {
    /* A layer whose line type the drawing lacks draws continuous lines, as
    ** the output side's layers without one (an empty name would be written
    ** as a reference to no line type); no pointer is reserved for a handle
    ** no record will take. */
    strcpy(t->ltype, dwgx__StandardLtypes[0]);
    return 0;
  }
  dwgx__TakeText(t->ltype, sizeof t->ltype, lt.name, sizeof lt.name, "line type", "LAYER entry",
                 &r->handle);
  MDA_PTR p;
  return dwgx__HandleToPointer(&r->linetype, &p);
}

const Family<dwg_LayerRecord> kLayer = {TXL_TBL_LAYER, "LAYER", "layer", 1, dwg_LayerRewind,
                                        dwg_LayerNext, dwg_LayerCount, FillLayer};

/* ---- STYLE -------------------------------------------------------------------------- */

MSG_ID FillStyle(const dwg_StyleRecord *r, void *entry, int32_t)
{
  txl_StyleEntry *t = (txl_StyleEntry *)entry;
  /* The number by which dimension styles name the style, from the same
  ** numbering in every release: a style left without one would never be
  ** found by a dimension style's text style. */
  uint32_t number = 0;
  MSG_ID st = dwgx__StyleNumberOf(&r->handle, &number);
  t->key = (int32_t)number;
  return st;
}

/* Its names are not compared, as the DXF reader's are not: drawings of
** other programs hold two STYLE records of one name (a shape file's have
** none). */
const Family<dwg_StyleRecord> kStyle = {TXL_TBL_STYLE, "STYLE", nullptr, 2, dwg_StyleRewind,
                                        dwg_StyleNext, dwg_StyleCount, FillStyle};

/* ---- VIEW, UCS, VPORT, APPID (their field tables say all but a viewport's number) -- */

const Family<dwg_ViewRecord> kView = {TXL_TBL_VIEW, "VIEW", "view", 4, dwg_ViewRewind, dwg_ViewNext,
                                      dwg_ViewCount, nullptr};

const Family<dwg_UcsRecord> kUcs = {TXL_TBL_UCS, "UCS", "UCS", 5, dwg_UcsRewind, dwg_UcsNext,
                                    dwg_UcsCount, nullptr};

/* A viewport's number: the entries' order from 2 on (1 is paper space's). */
MSG_ID FillVport(const dwg_VportRecord *, void *entry, int32_t position)
{
  txl_VportEntry *t = (txl_VportEntry *)entry;
  t->status = 0;
  t->id = position + 2;
  return 0;
}

/* The tiles of one viewport configuration share their name. */
const Family<dwg_VportRecord> kVport = {TXL_TBL_VPORT, "VPORT", nullptr, 6, dwg_VportRewind,
                                        dwg_VportNext, dwg_VportCount, FillVport};

const Family<dwg_AppidRecord> kAppid = {TXL_TBL_APPID, "APPID", "application", 7, dwg_AppidRewind,
                                        dwg_AppidNext, dwg_AppidCount, nullptr};

/* ---- DIMSTYLE ---------------------------------------------------------------------------- */

/* The text style by its number; an older drawing has none, and names the
** first style. */
MSG_ID FillDimstyle(const dwg_DimstyleRecord *r, void *entry, int32_t)
{
  txl_DimstyleEntry *t = (txl_DimstyleEntry *)entry;
  if (!Release13()) {
    t->style_key = 1;
    return 0;
  }
  /* The text style by its number (the entry has no pointer field); the
  ** handle is entered in the map all the same, so the style's record
  ** takes the pointer it stands for. */
  uint32_t number = 0;
  MDA_PTR p;
  MSG_ID st = dwgx__StyleNumberOf(&r->dimtxsty, &number);
  if (!st) st = dwgx__HandleToPointer(&r->dimtxsty, &p);
  t->style_key = (int32_t)number;
  return st;
}

const Family<dwg_DimstyleRecord> kDimstyle = {TXL_TBL_DIMSTYLE, "DIMSTYLE", "dimension style", 8,
                                              dwg_DimstyleRewind, dwg_DimstyleNext,
                                              dwg_DimstyleCount, FillDimstyle};

}  // namespace

MSG_ID dwgx__ConvertLtypeTable(void) { return ConvertTable(kLtype); }
MSG_ID dwgx__ConvertLayerTable(void) { return ConvertTable(kLayer); }
MSG_ID dwgx__ConvertStyleTable(void) { return ConvertTable(kStyle); }
MSG_ID dwgx__ConvertViewTable(void) { return ConvertTable(kView); }
MSG_ID dwgx__ConvertUcsTable(void) { return ConvertTable(kUcs); }
MSG_ID dwgx__ConvertVportTable(void) { return ConvertTable(kVport); }
MSG_ID dwgx__ConvertAppidTable(void) { return ConvertTable(kAppid); }
MSG_ID dwgx__ConvertDimstyleTable(void) { return ConvertTable(kDimstyle); }

MSG_ID dwgx__KeepLayerNames(void)
{
  const dwgx_LoadState &l = dwgx_Load;
  dwg_LayerRecord *r = &l.record->layer;
  dwg_LayerRewind(l.slot);
  dwgx__CheckRead();
  const uint32_t count = dwg_LayerCount(l.slot);
  dwgx__CheckRead();
  MSG_ID st = 0;
  char name[TXL_NAME_LEN];
  for (uint32_t i = 0; !st && i < count && (memset(r, 0, sizeof *r), dwg_LayerNext(l.slot, r)); i++)
    st = dwgx__KeepName(DWGX_KEEP_LAYER, name, r->name, sizeof r->name, "LAYER entry", &r->handle, 0);
  dwgx__CheckRead();
  dwg_LayerRewind(l.slot);
  dwgx__CheckRead();
  return st;
}
