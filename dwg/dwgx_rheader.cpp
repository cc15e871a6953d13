/*
** dwgx_rheader.cpp -- the header variables of an opened DWG drawing carried
** into the drawing database's header record: the save's correspondence
** table (dwgx__HeaderVars) walked the other way, so that a saved header
** loads back as it was.
**
** The database keeps its current layer, line type, styles, UCSs and
** multiline style by name, as the DXF reader fills them: each reference
** becomes the name of the library record its handle names, and the handle
** is entered in the load's handle map, so the table converter later gives
** that record the pointer every reference to it shares.  A null handle
** names nothing (an empty name); a handle that names no record of the
** drawing keeps the database's default with a warning.  The handle seed is
** kept as its value (both writers recompute it).
*/
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dwg/dwgx_int.h"
#include "dwg/dwgx_read.h"

/* The name of the record of a table a handle names into r (its field's
** width to *width), or null. */
static const char *dwgx__RecordName(int table, const dwg_Handle *handle, dwg_TableRecord *r,
                                    size_t *width)
{
  dwg_Slot slot = dwgx_Load.slot;
#define DWGX_NAME_OF(get, member) \
  (*width = sizeof r->member.name, get(slot, handle, &r->member) ? r->member.name : nullptr)
  switch (table) {
  case DWGX_NAME_LAYER: return DWGX_NAME_OF(dwg_LayerGet, layer);
  case DWGX_NAME_LTYPE: return DWGX_NAME_OF(dwg_LtypeGet, ltype);
  case DWGX_NAME_STYLE: return DWGX_NAME_OF(dwg_StyleGet, style);
  case DWGX_NAME_DIMSTYLE: return DWGX_NAME_OF(dwg_DimstyleGet, dimstyle);
  case DWGX_NAME_UCS: return DWGX_NAME_OF(dwg_UcsGet, ucs);
  case DWGX_NAME_MLSTYLE: return DWGX_NAME_OF(dwg_MlineStyleGet, mlinestyle);
  default: return nullptr;
  }
#undef DWGX_NAME_OF
}

/* A reference: the name of the record its handle names. */
static MSG_ID dwgx__GetRef(const dwgx_HeaderVar *v, const dwg_Handle *handle, char *to)
{
  if (dwg_HandleIsNull(handle)) {
    to[0] = '\0';
    return 0;
  }
  /* The lookups are the load's own questions: a record that is not there
  ** is told below, not as a library failure. */
  int32_t code = dwg_ErrorCode;
  memset(dwgx_Load.record, 0, sizeof *dwgx_Load.record);
  size_t width = 0;
  const char *name = dwgx__RecordName(v->table, handle, dwgx_Load.record, &width);
  dwg_ErrorCode = code;
  if (!name) {
    char hex[DWG_HEX_SIZE];
    dwg_HandleToHex(handle, hex);
    dwgx__Post(MSG_WARNING, DWGR_NO_RECORD, v->name, hex, (int)strnlen(to, v->db_size), to);
    return 0;
  }
  dwgx__TakeText(to, v->db_size, name, width, v->name, nullptr, nullptr);
  /* The header keeps the name; the map's entry is what gives the record,
  ** when its converter enters it, the pointer every reference shares. */
  MDA_PTR ptr;
  return dwgx__HandleToPointer(handle, &ptr);
}

/* Day and milliseconds into a day and a fraction of a day in 1e-9. */
static void dwgx__DateIn(const char *name, const dwg_DatePair *p, txl_Date *d)
{
  int64_t day = p->day, ms = p->ms;
  int64_t whole = ms / 86400000 - (ms % 86400000 < 0 ? 1 : 0);
  day += whole;
  ms -= whole * 86400000;
  if (day < INT32_MIN || day > INT32_MAX) {
    char what[48], was[24], kept[24];
    snprintf(what, sizeof what, "day of %s", name);
    snprintf(was, sizeof was, "%lld", (long long)day);
    day = day < INT32_MIN ? INT32_MIN : INT32_MAX;
    snprintf(kept, sizeof kept, "%lld", (long long)day);
    dwgx__Post(MSG_WARNING, DWGR_VALUE_CLAMPED, what, was, kept);
  }
  d->day = (int32_t)day;
  /* 1 ms is 11.574... units; 0.0864 ms a unit, as the save has it. */
  d->fraction = (int32_t)std::llround((double)ms * 10000.0 / 864.0);
}

static MSG_ID dwgx__GetVar(const dwgx_HeaderVar *v, const dwg_HeaderRecord *lib, txl_DrawingHeader *h)
{
  const char *from = (const char *)lib + v->lib;
  char *to = (char *)h + v->db;
  switch (v->kind) {
  case DWGX_HV_INT:
    *(int32_t *)to = v->lib_size == 1 ? *(const int8_t *)from : *(const int16_t *)from;
    return 0;
  case DWGX_HV_REAL:
    memcpy(to, from, v->lib_size < v->db_size ? v->lib_size : v->db_size);
    return 0;
  case DWGX_HV_ANGLE:
    *(double *)to = dwgx__Degrees(*(const double *)from);
    return 0;
  case DWGX_HV_TEXT:
    dwgx__TakeText(to, v->db_size, from, v->lib_size, v->name, nullptr, nullptr);
    return 0;
  case DWGX_HV_DATE:
    dwgx__DateIn(v->name, (const dwg_DatePair *)from, (txl_Date *)to);
    return 0;
  case DWGX_HV_ELAPSED: {
    const dwg_DatePair *p = (const dwg_DatePair *)from;
    *(double *)to = (double)p->day + (double)p->ms / 86400000.0;
    return 0;
  }
  case DWGX_HV_REF:
    return dwgx__GetRef(v, (const dwg_Handle *)from, to);
  case DWGX_HV_CODEPAGE: {
    int16_t number = *(const int16_t *)from;
    char name[DWG_CODEPAGE_NAME_SIZE];
    if (dwg_CodePageName(number, name)) {
      dwgx__TakeText(to, v->db_size, name, sizeof name, v->name, nullptr, nullptr);
    } else {
      char was[16];
      snprintf(was, sizeof was, "%d", number);
      to[0] = '\0';
      dwgx__Post(MSG_WARNING, DWGR_VALUE_CLAMPED, "code page number", was, "an empty name");
    }
    return 0;
  }
  default:
    return 0;
  }
}

/* The seed's value in the database's 32 bits. */
static void dwgx__SeedIn(const dwg_Handle *seed, txl_DrawingHeader *h)
{
  uint64_t value = dwg_HandleValue(seed);
  if (value > 0x7FFFFFFFu) {
    char text[24];
    snprintf(text, sizeof text, "%llX", (unsigned long long)value);
    dwgx__Post(MSG_WARNING, DWGR_VALUE_CLAMPED, "handle seed", text, "7FFFFFFF");
    value = 0x7FFFFFFFu;
  }
  h->handseed = (int32_t)value;
}

/* The database's header record: the header block's of the load's model. */
static MDA_PTR dwgx__HeaderRecord(void)
{
  MDA_MODEL_INFO info;
  memset(&info, 0, sizeof info);
  const txl_DrawingHeaderBlock *hb = nullptr;
  if (mda_GetModelInfo(dwgx_Load.model, &info) == 0)
    hb = (const txl_DrawingHeaderBlock *)info.user_block;
  else
    msg_DiscardPending();
  if (!hb) hb = txl_CurrentDrawingHeader;
  return hb ? hb->header : MDA_NULL_PTR;
}

MSG_ID dwgx__ReadHeader(void)
{
  dwg_HeaderRecord *lib = dwgx_Load.header;
  /* A drawing without a header leaves the library's defaults. */
  dwg_HeaderDefaults(lib);
  dwg_GetHeader(dwgx_Load.slot, lib);
  dwgx__CheckRead();
  MDA_PTR header = dwgx__HeaderRecord();
  if (MDA_PTR_IS_NULL(header)) return 0;
  txl_DrawingHeader *h;
  MSG_ID st = mda_LockEntity(0, header, (void **)&h);
  if (st) return st;
  for (size_t i = 0; !st && i < dwgx__HeaderVarCount; i++) st = dwgx__GetVar(&dwgx__HeaderVars[i], lib, h);
  if (!st) dwgx__SeedIn(&lib->handseed, h);
  if (mda_UnlockEntity(MDA_UNLOCK_MODIFIED, header) != 0 && !st)
    st = msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
  return st;
}
