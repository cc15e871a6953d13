/*
** dwgx_rent_values.cpp -- the shared workers of the DWG load's entity
** converters: names and texts into the database's fields, the
** names of the style and block records an entity refers to, and the
** refusal of an entity whose data fall short of its counts.
*/
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dwg/dwgx_rent.h"
#include "toolkit/mda/mda_mblock.h"

const char *dwgx__KindName(dwg_EntityKind kind)
{
  static const char *const names[] = {
    "entity", "LINE", "POINT", "CIRCLE", "SHAPE", "ELLIPSE", "SPLINE", "TEXT", "ARC",
    "TRACE", "REGION", "SOLID", "BLOCK", "ENDBLK", "INSERT", "ATTDEF", "ATTRIB", "SEQEND",
    "entity", "POLYLINE", "VERTEX", "3DLINE", "3DFACE", "DIMENSION", "VIEWPORT", "3DSOLID",
    "RAY", "XLINE", "MTEXT", "LEADER", "TOLERANCE", "MLINE", "entity", "entity", "entity",
    "BODY"};
  return kind < sizeof names / sizeof names[0] ? names[kind] : "entity";
}

/* The entity being converted, for messages: its kind and handle. */
static void dwgx__Place(const char **kind, char handle[DWG_HEX_SIZE])
{
  *kind = dwgx__KindName(dwgx_Load.ent->kind);
  dwg_HandleToHex(&dwgx_Load.ent->handle, handle);
}

/* A name of the entity being converted, size bytes at most, into a
** database name field. */
static void dwgx__NameIn(char *field, const char *text, size_t size, const char *what)
{
  dwgx_LoadState &L = dwgx_Load;
  dwgx__TakeText(field, TXL_NAME_LEN, text, size, what, dwgx__KindName(L.ent->kind), &L.ent->handle);
}

MSG_ID dwgx__HangArray(void *record, void *field, const void *data, size_t bytes)
{
  void *none = nullptr;
  memcpy(field, &none, sizeof none);
  if (bytes == 0) return 0;
  if (bytes > UINT32_MAX / 2) return dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
  /* The field itself holds the block, so the record's chain knows where
  ** the block's address is kept. */
  MSG_ID st = mda_AllocMemory(0, record, (uint32_t)bytes, field);
  if (st) return st;
  void *block;
  memcpy(&block, field, sizeof block);
  memcpy(block, data, bytes);
  return 0;
}

MSG_ID dwgx__HangText(void *record, char **field, const char *text, size_t size, int empty_null)
{
  *field = nullptr;
  size_t n = text ? strnlen(text, size) : 0;
  if (n == 0 && empty_null) return 0;
  MSG_ID st = mda_AllocMemory(0, record, (uint32_t)(n + 1), field);
  if (st) return st;
  if (n) memcpy(*field, text, n);
  (*field)[n] = '\0';
  return 0;
}

namespace {

/* A lookup by handle makes the record found the current one of its list;
** the walks of the load (the block definitions) must not feel it. */
struct KeepCursor {
  dwg_RecordList *list = nullptr;
  dwg_ListNode *node = nullptr;
  dwg_ListNode *block = nullptr;
  int32_t error = 0;
  explicit KeepCursor(int which)
  {
    dwg_DrawingContext *ctx = dwg_Context(dwgx_Load.slot);
    list = ctx ? ctx->lists[which] : nullptr;
    node = dwg_ListCurrent(list);
    block = dwg_State ? dwg_State->current_block : nullptr;
    error = dwg_ErrorCode;
  }
  ~KeepCursor()
  {
    if (list) dwg_ListSetCurrent(list, node);
    if (dwg_State) dwg_State->current_block = block;
    /* Not finding a record is an answer here, not a failure. */
    dwg_ErrorCode = error;
  }
};

}  // namespace

/* The record of a handle in one of the drawing's lists (get: the
** family's get operation), the list's walk left where it was: 1 found. */
template <class R>
int dwgx__LookUp(int list, int16_t (*get)(dwg_Slot, const dwg_Handle *, R *),
                 const dwg_Handle *handle, R *out)
{
  memset(out, 0, sizeof *out);
  if (dwg_HandleIsNull(handle)) return 0;
  KeepCursor keep(list);
  return get(dwgx_Load.slot, handle, out) != 0;
}

void dwgx__StyleName(const dwg_Handle *style, char *field)
{
  dwg_StyleRecord r;
  int found = dwgx__LookUp(DWG_LIST_STYLE, dwg_StyleGet, style, &r);
  dwgx__NameIn(field, found ? r.name : dwgx__StandardStyle, found ? sizeof r.name : TXL_NAME_LEN,
               "text style name");
}

void dwgx__DimstyleName(const dwg_Handle *dimstyle, char *field, const char *dflt)
{
  dwg_DimstyleRecord r;
  int found = dwgx__LookUp(DWG_LIST_DIMSTYLE, dwg_DimstyleGet, dimstyle, &r);
  dwgx__NameIn(field, found ? r.name : dflt, found ? sizeof r.name : TXL_NAME_LEN,
               "dimension style name");
}

void dwgx__MlineStyleName(const dwg_Handle *style, char *field)
{
  dwg_MlineStyleRecord r;
  int found = dwgx__LookUp(DWG_LIST_OBJECTS, dwg_MlineStyleGet, style, &r);
  dwgx__NameIn(field, found ? r.name : dwgx__StandardStyle, found ? sizeof r.name : TXL_NAME_LEN,
               "multiline style name");
}

void dwgx__BlockName(const dwg_Handle *block, char *field)
{
  dwg_BlockRecord r;
  int found = dwgx__LookUp(DWG_LIST_BLOCK, dwg_BlockGet, block, &r);
  dwgx__NameIn(field, found ? r.name : "", DWG_NAME_SIZE, "block name");
}

void dwgx__ShapeName(const dwg_Handle *style, uint8_t number, char *field)
{
  char name[DWG_SHAPE_NAME_SIZE];
  memset(name, 0, sizeof name);
  int16_t found;
  {
    KeepCursor keep(DWG_LIST_STYLE);
    found = dwg_ShapeName(dwgx_Load.slot, style, number, name);
  }
  if (!found) snprintf(name, sizeof name, dwgx__ShapeNumberFormat, (unsigned)number);
  dwgx__NameIn(field, name, sizeof name, "shape name");
}

void dwgx__RefuseShort(const char *what, long needed, long held, int *refused)
{
  const char *kind;
  char handle[DWG_HEX_SIZE];
  dwgx__Place(&kind, handle);
  dwgx__Post(MSG_ERROR, DWGR_DATA_SHORT, dwgx__LoadPath(), kind, handle, needed, what, held);
  *refused = 1;
}

MSG_ID dwgx__ConvertWith(int family, int no_thickness, dwgx_EntityFill fill, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  void *record = nullptr;
  MSG_ID st = dwgx__BeginEntity(family, &record);
  if (st) return st;
  int refused = 0;
  st = fill(record, dwgx_Load.data, &refused);
  if (st || refused) {
    mda_FreeMemory(0, record);
    return refused ? 0 : st;
  }
  return dwgx__EndEntity(record, no_thickness, out);
}
