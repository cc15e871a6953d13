/*
** dwgx_tables.cpp -- the standard records taken over before any table is
** written, and the writers of the LTYPE, LAYER and STYLE tables.
**
** Each writer, with or without a table record of the database, points the
** header's current reference of its table (CELTYPE, CLAYER, TEXTSTYLE) at
** the library's first record when it is unset; with one, it writes every
** entry (dwgx_table.h).
*/
#include <cstdlib>
#include <cstring>

#include "dwg/dwgx_table.h"

/* ---- The standard records ---------------------------------------------------- */

/* The handle of the first library record of a table kind: 1, else 0. */
static int dwgx__FirstOf(int member, dwg_Handle *out)
{
  dwg_TableRecord *r = (dwg_TableRecord *)calloc(1, sizeof *r);
  dwg_Slot s = dwgx_Save.slot;
  int ok = 0;
  if (!r) return 0;
#define DWGX_FIRST(Family, field) \
  ok = dwg_##Family##Rewind(s) && dwg_##Family##Next(s, &r->field), *out = r->field.handle
  switch (member) {
  case TXL_TBL_STYLE: DWGX_FIRST(Style, style); break;
  case TXL_TBL_DIMSTYLE: DWGX_FIRST(Dimstyle, dimstyle); break;
  case TXL_TBL_APPID: DWGX_FIRST(Appid, appid); break;
  case TXL_TBL_VPORT: DWGX_FIRST(Vport, vport); break;
  default: break;
  }
#undef DWGX_FIRST
  free(r);
  dwgx__CheckLibrary();
  return ok;
}

/* The library's record of a standard name: 1 with its handle, else 0. */
static int dwgx__StandardByName(int member, const char *name, dwg_Handle *out)
{
  int32_t code = dwg_ErrorCode;
  int16_t ok = member == TXL_TBL_LAYER ? dwg_LayerFind(dwgx_Save.slot, name, out)
                                       : dwg_LtypeFind(dwgx_Save.slot, name, out);
  dwg_ErrorCode = code;
  return ok && !dwg_HandleIsNull(out);
}

/* The first entry of a table named exactly name, or null. */
static MDA_PTR dwgx__EntryNamed(const txl_TableRec *t, const char *name)
{
  for (int32_t i = 0; t->entries && i < t->count; i++) {
    txl_EntryPrefix *e;
    if (mda_LockEntity(0, t->entries[i], (void **)&e) != 0) {
      msg_DiscardPending();
      continue;
    }
    int same = strncmp(e->name, name, TXL_ENTRY_NAME_LEN) == 0;
    mda_UnlockEntity(0, t->entries[i]);
    if (same) return t->entries[i];
  }
  return MDA_NULL_PTR;
}

/* The pairs of one table (the first of its kind). */
static MSG_ID dwgx__TakeStandards(int member, const txl_TableRec *t)
{
  dwg_Handle h;
  MSG_ID st = 0;
  if (member == TXL_TBL_LTYPE || member == TXL_TBL_LAYER) {
    /* By name only: the library's layer "0" is not the table's first
    ** entry's unless that entry is "0". */
    int n = member == TXL_TBL_LTYPE ? 3 : 1;
    for (int j = 0; !st && j < n; j++) {
      const char *name = member == TXL_TBL_LTYPE ? dwgx__StandardLtypes[j] : dwgx__Layer0;
      MDA_PTR e = dwgx__EntryNamed(t, name);
      if (!MDA_PTR_IS_NULL(e) && dwgx__StandardByName(member, name, &h))
        st = dwgx__EnterHandle(e, &h);
    }
  } else if (t->entries && t->count > 0 && dwgx__FirstOf(member, &h)) {
    st = dwgx__EnterHandle(t->entries[0], &h);
  }
  return st;
}

MSG_ID dwgx__TakeStandardHandles(void)
{
  MDA_ENTLIST *c = dwgx_Save.chains;
  uint32_t seen = 0;
  MDA_PTR p;
  MSG_ID st = 0;
  c->cursor[DWGX_CHAIN_TABLES] = c->head[DWGX_CHAIN_TABLES];
  while (!st && mda_NextEntity(c, DWGX_CHAIN_TABLES, &p) == 0) {
    int family, member;
    dwgx__TypeOf(p, &family, &member);
    if (member < 1 || member > TXL_TBL_DIMSTYLE || (seen & (1u << member))) continue;
    seen |= 1u << member;
    if (member == TXL_TBL_VIEW || member == TXL_TBL_UCS || member == TXL_TBL_NODXF) continue;
    txl_TableRec *t;
    if (mda_LockEntity(0, p, (void **)&t) != 0) {
      msg_DiscardPending();  /* the table's writer reports it */
      continue;
    }
    st = dwgx__TakeStandards(member, t);
    mda_UnlockEntity(0, p);
  }
  return st;
}

/* ---- LTYPE -------------------------------------------------------------------- */

static void dwgx__LtypeDefaults(dwg_LtypeRecord *r) { dwg_LtypeDefaults(r); }

/* The text of a text element, NUL-terminated behind the texts before it
** from the area's second byte on; *used: the bytes the area holds. */
static void dwgx__LtypeText(dwg_LtypeRecord *r, const char *ltype, const char *text, size_t *used)
{
  size_t n = strnlen(text, TXL_NAME_LEN);
  size_t room = DWG_LTYPE_TEXT_AREA - *used - 1;
  if (*used >= DWG_LTYPE_TEXT_AREA - 1) room = 0;
  if (n > room) {
    char what[64];
    snprintf(what, sizeof what, "text of line type %s", ltype);
    dwgx__Post(MSG_WARNING, DWGW_TEXT_CUT, what, text, (int)room);
    n = room;
  }
  memcpy(r->text_area + *used, text, n);
  r->text_area[*used + n] = '\0';
  *used += n + 1;
}

/* The elements, the alignment (the library's default stands for none) and
** the continuous line type's description when the entry has none. */
static MSG_ID dwgx__FillLtype(const void *entry, dwg_LtypeRecord *r)
{
  const txl_LtypeEntry *t = (const txl_LtypeEntry *)entry;
  if (!r->description[0] && strncmp(t->p.name, dwgx__StandardLtypes[0], TXL_ENTRY_NAME_LEN) == 0)
    dwgx__CopyText(r->description, sizeof r->description, dwgx__ContinuousText,
                   "line type description");
  if (t->alignment) r->alignment = (uint8_t)t->alignment;
  int32_t n = t->dash_lengths && t->dash_count > 0 ? t->dash_count : 0;
  if (n > DWG_LTYPE_ELEMENTS) {
    char name[TXL_ENTRY_NAME_LEN + 1];
    snprintf(name, sizeof name, "%.*s", TXL_ENTRY_NAME_LEN, t->p.name);
    dwgx__Post(MSG_WARNING, DWGW_DASHES_CUT, name, n, DWG_LTYPE_ELEMENTS);
    n = DWG_LTYPE_ELEMENTS;
  }
  r->element_count = (int16_t)n;
  size_t used = 1;
  for (int32_t i = 0; i < n; i++) {
    dwg_LtypeElement *d = &r->elements[i];
    d->length = t->dash_lengths[i];
    int32_t k = t->dash_kinds ? t->dash_kinds[i] : 0;
    if (k <= 0 || k > t->complex_count || !t->complex) continue;
    const txl_LtypeElement *c = &t->complex[k - 1];
    d->shape_flags = (int16_t)c->type;
    d->shape_number = (uint16_t)c->shape;
    d->scale = c->scale;
    d->rotation = c->rotation;   /* DXF keeps it in radians already */
    d->x_offset = c->xoffset;
    d->y_offset = c->yoffset;
    if (dwgx__IsRecordOf(c->style, TXL_RT_ENTRY(TXL_TBL_STYLE))) {
      MSG_ID st = dwgx__HandleOf(c->style, &d->style);
      if (st) return st;
    }
    if (c->type & 2) dwgx__LtypeText(r, r->name, c->text, &used);
  }
  return 0;
}

static const dwgx_Family<dwg_LtypeRecord> dwgx__Ltypes = {
  TXL_TBL_LTYPE, "line type", dwg_LtypeRewind, dwg_LtypeNext, dwg_LtypeGet, dwg_LtypeUpdate,
  dwg_LtypeAdd, dwgx__LtypeDefaults, dwgx__FillLtype, nullptr,
};

MSG_ID dwgx__WriteLtypeTable(MDA_PTR ptr)
{
  dwgx__DefaultRef(dwgx__Ltypes, &dwgx_Save.header->celtype);
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Ltypes, ptr);
}

/* ---- LAYER --------------------------------------------------------------------- */

static void dwgx__LayerDefaults(dwg_LayerRecord *r) { dwg_LayerDefaults(dwgx_Save.slot, r); }

static MSG_ID dwgx__FillLayer(const void *entry, dwg_LayerRecord *r)
{
  const txl_LayerEntry *t = (const txl_LayerEntry *)entry;
  int found;
  MSG_ID st = dwgx__RefHandle(DWGX_NAME_LTYPE, MDA_NULL_PTR, t->ltype, TXL_NAME_LEN, &r->linetype,
                              &found, "the current line type is used instead");
  if (!st && !found) r->linetype = dwgx_Save.header->celtype;
  return st;
}

static const dwgx_Family<dwg_LayerRecord> dwgx__Layers = {
  TXL_TBL_LAYER, "layer", dwg_LayerRewind, dwg_LayerNext, dwg_LayerGet, dwg_LayerUpdate,
  dwg_LayerAdd, dwgx__LayerDefaults, dwgx__FillLayer, nullptr,
};

MSG_ID dwgx__WriteLayerTable(MDA_PTR ptr)
{
  dwgx__DefaultRef(dwgx__Layers, &dwgx_Save.header->clayer);
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Layers, ptr);
}

/* ---- STYLE ---------------------------------------------------------------------- */

static void dwgx__StyleDefaults(dwg_StyleRecord *r) { dwg_StyleDefaults(r); }

static const dwgx_Family<dwg_StyleRecord> dwgx__Styles = {
  TXL_TBL_STYLE, "text style", dwg_StyleRewind, dwg_StyleNext, dwg_StyleGet, dwg_StyleUpdate,
  dwg_StyleAdd, dwgx__StyleDefaults, nullptr, nullptr,
};

MSG_ID dwgx__WriteStyleTable(MDA_PTR ptr)
{
  dwgx__DefaultRef(dwgx__Styles, &dwgx_Save.header->textstyle);
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Styles, ptr);
}
