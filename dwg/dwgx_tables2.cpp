/*
** dwgx_tables2.cpp -- the writers of the VIEW, UCS, VPORT, APPID and
** DIMSTYLE tables, and the header's current references that the tables
** leave unset.
*/
#include <cstdlib>
#include <cstring>

#include "dwg/dwgx_table.h"

/* ---- VIEW ------------------------------------------------------------------ */

static void dwgx__ViewDefaults(dwg_ViewRecord *r) { dwg_ViewDefaults(r); }

// The initialisers are positional and must follow the member order of dwgx_Family. The two nulls
// at the end are fill and written: a view's own fields all come from its field table, and nothing
// follows once the library has taken the record.
static const dwgx_Family<dwg_ViewRecord> dwgx__Views = {
  TXL_TBL_VIEW, "view", dwg_ViewRewind, dwg_ViewNext, dwg_ViewGet, dwg_ViewUpdate,
  dwg_ViewAdd, dwgx__ViewDefaults, nullptr, nullptr,
};

MSG_ID dwgx__WriteViewTable(MDA_PTR ptr)
{
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Views, ptr);
}

/* ---- UCS ----------------------------------------------------------------------- */

static void dwgx__UcsDefaults(dwg_UcsRecord *r) { dwg_UcsDefaults(r); }

/* The first UCS written is the current one when the header names none. */
static void dwgx__UcsWritten(const dwg_UcsRecord *r)
{
  // dwgx__WriteEntry calls this after a successful add or update, so a UCS the library refused
  // never becomes the current one. Once the reference is set, later entries leave it alone.
  if (dwg_HandleIsNull(&dwgx_Save.header->ucsname)) dwgx_Save.header->ucsname = r->handle;
}

static const dwgx_Family<dwg_UcsRecord> dwgx__Ucss = {
  TXL_TBL_UCS, "UCS", dwg_UcsRewind, dwg_UcsNext, dwg_UcsGet, dwg_UcsUpdate,
  dwg_UcsAdd, dwgx__UcsDefaults, nullptr, dwgx__UcsWritten,
};

MSG_ID dwgx__WriteUcsTable(MDA_PTR ptr)
{
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Ucss, ptr);
}

/* ---- VPORT ---------------------------------------------------------------------- */

static void dwgx__VportDefaults(dwg_VportRecord *r) { dwg_VportDefaults(r); }

static const dwgx_Family<dwg_VportRecord> dwgx__Vports = {
  TXL_TBL_VPORT, "viewport", dwg_VportRewind, dwg_VportNext, dwg_VportGet, dwg_VportUpdate,
  dwg_VportAdd, dwgx__VportDefaults, nullptr, nullptr,
};

// When the table has entries, the first has normally been paired with the library's first viewport
// by dwgx__TakeStandardHandles, so it updates that record and the others are added.
MSG_ID dwgx__WriteVportTable(MDA_PTR ptr)
{
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Vports, ptr);
}

/* ---- APPID ----------------------------------------------------------------------- */

static void dwgx__AppidDefaults(dwg_AppidRecord *r) { dwg_AppidDefaults(r); }

static const dwgx_Family<dwg_AppidRecord> dwgx__Appids = {
  TXL_TBL_APPID, "application", dwg_AppidRewind, dwg_AppidNext, dwg_AppidGet, dwg_AppidUpdate,
  dwg_AppidAdd, dwgx__AppidDefaults, nullptr, nullptr,
};

MSG_ID dwgx__WriteAppidTable(MDA_PTR ptr)
{
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Appids, ptr);
}

/* ---- DIMSTYLE --------------------------------------------------------------------- */

static void dwgx__DimstyleDefaults(dwg_DimstyleRecord *r) { dwg_DimstyleDefaults(dwgx_Save.slot, r); }

// Runs after the defaults and the field table have filled r, so a text style found by its key
// replaces the default handle.
static MSG_ID dwgx__FillDimstyle(const void *entry, dwg_DimstyleRecord *r)
{
  const txl_DimstyleEntry *t = (const txl_DimstyleEntry *)entry;
  /* Without a text style of its key the defaults' (the first STYLE's)
  ** stays. */
  MDA_PTR style = dwgx__StyleByKey(t->style_key);
  return MDA_PTR_IS_NULL(style) ? 0 : dwgx__HandleOf(style, &r->dimtxsty);
}

// The header takes the text style of the first dimension style written that has one. If the first
// has a null handle and the second has a style, the second's is taken and a third changes nothing.
static void dwgx__DimstyleWritten(const dwg_DimstyleRecord *r)
{
  if (dwg_HandleIsNull(&dwgx_Save.header->dimtxsty) && !dwg_HandleIsNull(&r->dimtxsty))
    dwgx_Save.header->dimtxsty = r->dimtxsty;
}

static const dwgx_Family<dwg_DimstyleRecord> dwgx__Dimstyles = {
  TXL_TBL_DIMSTYLE, "dimension style", dwg_DimstyleRewind, dwg_DimstyleNext, dwg_DimstyleGet,
  dwg_DimstyleUpdate, dwg_DimstyleAdd, dwgx__DimstyleDefaults, dwgx__FillDimstyle,
  dwgx__DimstyleWritten,
};

MSG_ID dwgx__WriteDimstyleTable(MDA_PTR ptr)
{
  // Done before the null test, so a drawing without a DIMSTYLE table still gets a current
  // dimension style, the library's first record.
  dwgx__DefaultRef(dwgx__Dimstyles, &dwgx_Save.header->dimstyle);
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Dimstyles, ptr);
}

/* ---- The header's references ------------------------------------------------------- */

void dwgx__FillHeaderRefs(void)
{
  // A separate buffer keeps the library's header from overwriting the references already set in
  // dwgx_Save.header.
  dwg_HeaderRecord *own = (dwg_HeaderRecord *)calloc(1, sizeof *own);
  if (!own) return;
  if (dwg_GetHeader(dwgx_Save.slot, own)) {
    dwg_HeaderRecord *h = dwgx_Save.header;
    // Paired by index with theirs, so both lists must keep one order. cmlstyle must stay last:
    // with objects_replaced set, n is 6 - 1 = 5 and the loop stops before it.
    dwg_Handle *mine[] = {&h->clayer, &h->textstyle, &h->celtype,
                          &h->dimstyle, &h->dimtxsty, &h->cmlstyle};
    const dwg_Handle *theirs[] = {&own->clayer, &own->textstyle, &own->celtype,
                                  &own->dimstyle, &own->dimtxsty, &own->cmlstyle};
    /* Without the library's standard objects its STANDARD style is gone. */
    size_t n = sizeof mine / sizeof mine[0] - (dwgx_Save.objects_replaced ? 1 : 0);
    for (size_t i = 0; i < n; i++)
      if (dwg_HandleIsNull(mine[i])) *mine[i] = *theirs[i];
  }
  dwgx__CheckLibrary();
  free(own);
}
