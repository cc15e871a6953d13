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

static MSG_ID dwgx__FillView(const void *entry, dwg_ViewRecord *r)
{
  const txl_ViewEntry *t = (const txl_ViewEntry *)entry;
  r->height = t->height;
  r->width = t->width;
  memcpy(r->centre, t->centre, sizeof r->centre);
  memcpy(r->direction, t->direction, sizeof r->direction);
  memcpy(r->target, t->target, sizeof r->target);
  r->lens_length = t->lens;
  r->front_clip = t->front_clip;
  r->back_clip = t->back_clip;
  r->twist = dwgx__Radians(t->twist);
  r->view_mode = (int16_t)t->view_mode;
  return 0;
}

static const dwgx_Family<dwg_ViewRecord> dwgx__Views = {
  TXL_TBL_VIEW, "view", dwg_ViewRewind, dwg_ViewNext, dwg_ViewGet, dwg_ViewUpdate,
  dwg_ViewAdd, dwgx__ViewDefaults, dwgx__FillView, nullptr,
};

MSG_ID dwgx__WriteViewTable(MDA_PTR ptr)
{
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Views, ptr);
}

/* ---- UCS ----------------------------------------------------------------------- */

static void dwgx__UcsDefaults(dwg_UcsRecord *r) { dwg_UcsDefaults(r); }

static MSG_ID dwgx__FillUcs(const void *entry, dwg_UcsRecord *r)
{
  const txl_UcsEntry *t = (const txl_UcsEntry *)entry;
  memcpy(r->origin, t->origin, sizeof r->origin);
  memcpy(r->x_axis, t->xaxis, sizeof r->x_axis);
  memcpy(r->y_axis, t->yaxis, sizeof r->y_axis);
  return 0;
}

/* The first UCS written is the current one when the header names none. */
static void dwgx__UcsWritten(const dwg_UcsRecord *r)
{
  if (dwg_HandleIsNull(&dwgx_Save.header->ucsname)) dwgx_Save.header->ucsname = r->handle;
}

static const dwgx_Family<dwg_UcsRecord> dwgx__Ucss = {
  TXL_TBL_UCS, "UCS", dwg_UcsRewind, dwg_UcsNext, dwg_UcsGet, dwg_UcsUpdate,
  dwg_UcsAdd, dwgx__UcsDefaults, dwgx__FillUcs, dwgx__UcsWritten,
};

MSG_ID dwgx__WriteUcsTable(MDA_PTR ptr)
{
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Ucss, ptr);
}

/* ---- VPORT ---------------------------------------------------------------------- */

static void dwgx__VportDefaults(dwg_VportRecord *r) { dwg_VportDefaults(r); }

static MSG_ID dwgx__FillVport(const void *entry, dwg_VportRecord *r)
{
  const txl_VportEntry *t = (const txl_VportEntry *)entry;
  r->skip = t->p.end_skip;
  memcpy(r->lower_left, t->lower_left, sizeof r->lower_left);
  memcpy(r->upper_right, t->upper_right, sizeof r->upper_right);
  memcpy(r->centre, t->centre, sizeof r->centre);
  memcpy(r->snap_base, t->snap_base, sizeof r->snap_base);
  memcpy(r->snap_spacing, t->snap_spacing, sizeof r->snap_spacing);
  memcpy(r->grid_spacing, t->grid_spacing, sizeof r->grid_spacing);
  memcpy(r->direction, t->direction, sizeof r->direction);
  memcpy(r->target, t->target, sizeof r->target);
  r->height = t->height;
  r->aspect = t->aspect;
  r->lens_length = t->lens;
  r->front_clip = t->front_clip;
  r->back_clip = t->back_clip;
  r->snap_rotation = dwgx__Radians(t->snap_angle);
  /* DXF's group 51 is degrees like every DXF angle; DWG keeps radians. */
  r->twist = dwgx__Radians(t->twist);
  r->view_mode = (int16_t)t->view_mode;
  r->circle_zoom = (int16_t)t->circle_zoom;
  r->fast_zoom = (int16_t)t->fast_zoom;
  r->ucs_icon = (int16_t)t->ucs_icon;
  r->snap_on = (int16_t)t->snap;
  r->grid_on = (int16_t)t->grid;
  r->snap_style = (int16_t)t->snap_style;
  r->snap_isopair = (int16_t)t->snap_isopair;
  return 0;
}

static const dwgx_Family<dwg_VportRecord> dwgx__Vports = {
  TXL_TBL_VPORT, "viewport", dwg_VportRewind, dwg_VportNext, dwg_VportGet, dwg_VportUpdate,
  dwg_VportAdd, dwgx__VportDefaults, dwgx__FillVport, nullptr,
};

MSG_ID dwgx__WriteVportTable(MDA_PTR ptr)
{
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Vports, ptr);
}

/* ---- APPID ----------------------------------------------------------------------- */

static void dwgx__AppidDefaults(dwg_AppidRecord *r) { dwg_AppidDefaults(r); }
static MSG_ID dwgx__FillAppid(const void *entry, dwg_AppidRecord *r)
{
  (void)entry;
  (void)r;
  return 0;
}

static const dwgx_Family<dwg_AppidRecord> dwgx__Appids = {
  TXL_TBL_APPID, "application", dwg_AppidRewind, dwg_AppidNext, dwg_AppidGet, dwg_AppidUpdate,
  dwg_AppidAdd, dwgx__AppidDefaults, dwgx__FillAppid, nullptr,
};

MSG_ID dwgx__WriteAppidTable(MDA_PTR ptr)
{
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Appids, ptr);
}

/* ---- DIMSTYLE --------------------------------------------------------------------- */

static void dwgx__DimstyleDefaults(dwg_DimstyleRecord *r) { dwg_DimstyleDefaults(dwgx_Save.slot, r); }

static MSG_ID dwgx__FillDimstyle(const void *entry, dwg_DimstyleRecord *r)
{
  const txl_DimstyleEntry *t = (const txl_DimstyleEntry *)entry;
  dwgx__CopyTextN(r->dimpost, sizeof r->dimpost, t->dimpost, TXL_DIMTEXT_LEN, "DIMPOST");
  dwgx__CopyTextN(r->dimapost, sizeof r->dimapost, t->dimapost, TXL_DIMTEXT_LEN, "DIMAPOST");
  dwgx__CopyTextN(r->dimblk, sizeof r->dimblk, t->dimblk, TXL_DIMTEXT_LEN, "DIMBLK");
  dwgx__CopyTextN(r->dimblk1, sizeof r->dimblk1, t->dimblk1, TXL_DIMTEXT_LEN, "DIMBLK1");
  dwgx__CopyTextN(r->dimblk2, sizeof r->dimblk2, t->dimblk2, TXL_DIMTEXT_LEN, "DIMBLK2");
  r->dimscale = t->dimscale;
  r->dimasz = t->dimasz;
  r->dimexo = t->dimexo;
  r->dimdli = t->dimdli;
  r->dimexe = t->dimexe;
  r->dimrnd = t->dimrnd;
  r->dimdle = t->dimdle;
  r->dimtp = t->dimtp;
  r->dimtm = t->dimtm;
  r->dimtxt = t->dimtxt;
  r->dimcen = t->dimcen;
  r->dimtsz = t->dimtsz;
  r->dimaltf = t->dimaltf;
  r->dimlfac = t->dimlfac;
  r->dimtvp = t->dimtvp;
  r->dimtfac = t->dimtfac;
  r->dimgap = t->dimgap;
  r->dimtol = (uint8_t)t->dimtol;
  r->dimlim = (uint8_t)t->dimlim;
  r->dimtih = (uint8_t)t->dimtih;
  r->dimtoh = (uint8_t)t->dimtoh;
  r->dimse1 = (uint8_t)t->dimse1;
  r->dimse2 = (uint8_t)t->dimse2;
  r->dimtad = (uint8_t)t->dimtad;
  r->dimzin = (uint8_t)t->dimzin;
  r->dimalt = (uint8_t)t->dimalt;
  r->dimaltd = (uint8_t)t->dimaltd;
  r->dimtofl = (uint8_t)t->dimtofl;
  r->dimsah = (uint8_t)t->dimsah;
  r->dimtix = (uint8_t)t->dimtix;
  r->dimsoxd = (uint8_t)t->dimsoxd;
  r->dimclrd = (int16_t)t->dimclrd;
  r->dimclre = (int16_t)t->dimclre;
  r->dimclrt = (int16_t)t->dimclrt;
  r->dimunit = (int16_t)t->dimunit;
  /* The version-13 variables as well: nothing of the entry is lost. */
  r->dimdec = (int16_t)t->dimdec;
  r->dimtdec = (int16_t)t->dimtdec;
  r->dimaltu = (int16_t)t->dimaltu;
  r->dimalttd = (int16_t)t->dimalttd;
  r->dimaunit = (int16_t)t->dimaunit;
  r->dimjust = (uint8_t)t->dimjust;
  r->dimsd1 = (uint8_t)t->dimsd1;
  r->dimsd2 = (uint8_t)t->dimsd2;
  r->dimtolj = (uint8_t)t->dimtolj;
  r->dimtzin = (uint8_t)t->dimtzin;
  r->dimaltz = (uint8_t)t->dimaltz;
  r->dimalttz = (uint8_t)t->dimalttz;
  r->dimfit = (uint8_t)t->dimfit;
  r->dimupt = (uint8_t)t->dimupt;
  /* Without a text style of its key the defaults' (the first STYLE's)
  ** stays. */
  MDA_PTR style = dwgx__StyleByKey(t->style_key);
  return MDA_PTR_IS_NULL(style) ? 0 : dwgx__HandleOf(style, &r->dimtxsty);
}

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
  dwgx__DefaultRef(dwgx__Dimstyles, &dwgx_Save.header->dimstyle);
  return MDA_PTR_IS_NULL(ptr) ? 0 : dwgx__WriteEntries(dwgx__Dimstyles, ptr);
}

/* ---- The header's references ------------------------------------------------------- */

void dwgx__FillHeaderRefs(void)
{
  dwg_HeaderRecord *own = (dwg_HeaderRecord *)calloc(1, sizeof *own);
  if (!own) return;
  if (dwg_GetHeader(dwgx_Save.slot, own)) {
    dwg_HeaderRecord *h = dwgx_Save.header;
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
