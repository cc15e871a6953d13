/*
** dwgx_complex.cpp -- the writers of the entities that refer to other
** records or bring sub-entities: INSERT with its ATTRIBs, POLYLINE with
** its VERTEXes (each run closed by a SEQEND), DIMENSION and VIEWPORT
** (whose view settings travel as extended data).
*/
#include <cstring>

#include "dwg/dwgx_int.h"

MSG_ID dwgx__BlockHandleByName(const char *name, dwg_Handle *out)
{
  *out = dwgx_Save.zero;
  MDA_PTR p = dwgx__RecordByName(DWGX_NAME_BLOCK, name);
  return MDA_PTR_IS_NULL(p) ? 0 : dwgx__HandleOf(p, out);
}

/* The block an INSERT or DIMENSION names: its stored BLOCK pointer when
** that is a BLOCK of the drawing, else the last BLOCK of its name.  0 with
** the zero handle when there is none. */
static MSG_ID dwgx__BlockOf(MDA_PTR stored, const char *field, dwg_Handle *out)
{
  if (dwgx__IsRecordOf(stored, TXL_RT_BLOCK)) return dwgx__HandleOf(stored, out);
  char name[TXL_NAME_LEN + 1];
  snprintf(name, sizeof name, "%.*s", TXL_NAME_LEN, field);
  return dwgx__BlockHandleByName(name, out);
}

MSG_ID dwgx__WriteSeqend(const txl_EntityHeader *owner)
{
  dwgx_WriteState &w = dwgx_Save;
  w.ent->kind = DWG_SEQEND;
  dwg_ResetEntity(w.slot, w.ent, w.data);
  MSG_ID st = dwgx__SetCommonProps(owner);
  if (!st) st = dwgx__SetExtrusion(owner);
  return st ? st : dwgx__CommitEntity(MDA_NULL_PTR);
}

/* Sub-entities go to their owner's list, whatever their own paper-space
** flag says; each run ends with a SEQEND. */
static MSG_ID dwgx__WriteRun(const txl_EntityHeader *owner, int32_t count, const MDA_PTR *items,
                             dwgx_Writer writer, int always_seqend)
{
  dwgx_Save.owner_paper = owner->paperspace != 0;
  MSG_ID st = 0;
  int32_t n = items ? count : 0;
  for (int32_t i = 0; !st && i < n; i++) st = writer(items[i]);
  if (!st && (n > 0 || always_seqend)) st = dwgx__WriteSeqend(owner);
  dwgx_Save.owner_paper = -1;
  return st;
}

MSG_ID dwgx__WriteInsert(MDA_PTR ptr)
{
  void *r;
  int skip;
  MSG_ID st = dwgx__BeginEntity(ptr, DWG_INSERT, 1, &r, &skip);
  if (!r) return st;
  const txl_InsertRec *t = (const txl_InsertRec *)r;
  dwg_InsertData *x = &dwgx_Save.data->insert;
  if (!st && !skip) st = dwgx__BlockOf(t->block_ptr, t->block, &x->block);
  if (!st && !skip && dwg_HandleIsNull(&x->block)) {
    /* A reference to nothing would make the whole file unreadable. */
    char name[TXL_NAME_LEN + 1];
    snprintf(name, sizeof name, "%.*s", TXL_NAME_LEN, t->block);
    dwgx__Post(MSG_WARNING, DWGW_NO_BLOCK, (unsigned)ptr, "INSERT", name);
    skip = 1;
  }
  if (!st && !skip) {
    int32_t attribs = t->attribs && t->attrib_count > 0 ? t->attrib_count : 0;
    x->attribs_follow = attribs > 0;
    memcpy(x->insert, t->insert, sizeof x->insert);
    x->x_scale = t->xscale;
    x->y_scale = t->yscale;
    x->z_scale = t->zscale;
    x->rotation = dwgx__Radians(t->rotation);
    /* DXF's absent 70 and 71 are one column and one row. */
    x->columns = (uint16_t)(t->columns > 1 ? t->columns : 1);
    x->rows = (uint16_t)(t->rows > 1 ? t->rows : 1);
    x->column_spacing = t->column_spacing;
    x->row_spacing = t->row_spacing;
    st = dwgx__CommitEntity(ptr);
    if (!st) st = dwgx__WriteRun(&t->p.eh, attribs, t->attribs, dwgx__WriteAttrib, 0);
  }
  return dwgx__EndEntity(ptr, st);
}

/* Flags and curve or surface type of each polyline kind. */
static void dwgx__PolylineKind(const txl_PolylineRec *t, uint16_t *flags, uint16_t *type)
{
  int order = t->curve_order == 2 ? 5 : 6;
  switch (DTF_FAMILY(t->p.rh.type)) {
  case TXL_FAM_PLINE_3D: *flags = 8; *type = 0; break;
  case TXL_FAM_PLINE_FIT: *flags = 2; *type = 0; break;
  case TXL_FAM_PLINE_SPLINE: *flags = 4; *type = (uint16_t)order; break;
  case TXL_FAM_PLINE_3DSPLINE: *flags = 8; *type = (uint16_t)order; break;
  case TXL_FAM_PLINE_3DBEZIER: *flags = 8; *type = 8; break;
  case TXL_FAM_PLINE_MESH: *flags = 16; *type = 0; break;
  case TXL_FAM_PLINE_PFACE: *flags = 64; *type = 0; break;
  case TXL_FAM_PLINE_SMESH: *flags = 16; *type = (uint16_t)order; break;
  case TXL_FAM_PLINE_BMESH: *flags = 16; *type = 8; break;
  default: *flags = 0; *type = 0; break;
  }
  if (t->closed) *flags |= 1;
  if (t->closed_n) *flags |= 32;
  if (t->ltype_gen) *flags |= 128;
}

MSG_ID dwgx__WritePolyline(MDA_PTR ptr)
{
  void *r;
  int skip;
  MSG_ID st = dwgx__BeginEntity(ptr, DWG_POLYLINE, 1, &r, &skip);
  if (!r) return st;
  if (!st && !skip) {
    const txl_PolylineRec *t = (const txl_PolylineRec *)r;
    dwg_PolylineData *x = &dwgx_Save.data->polyline;
    x->elevation = t->elev_point[2];
    x->start_width = t->start_width;
    x->end_width = t->end_width;
    x->m_count = (uint16_t)t->m_count;
    x->n_count = (uint16_t)t->n_count;
    x->m_density = (uint16_t)t->m_density;
    x->n_density = (uint16_t)t->n_density;
    dwgx__PolylineKind(t, &x->flags, &x->curve_type);
    st = dwgx__CommitEntity(ptr);
    if (!st) st = dwgx__WriteRun(&t->p.eh, t->vertex_count, t->vertices, dwgx__WriteVertex, 1);
  }
  return dwgx__EndEntity(ptr, st);
}

/* Called by its POLYLINE only, which writes it whatever its flag byte. */
MSG_ID dwgx__WriteVertex(MDA_PTR ptr)
{
  void *r;
  int skip;
  MSG_ID st = dwgx__BeginEntity(ptr, DWG_VERTEX, 0, &r, &skip);
  if (!r) return st;
  if (!st && !skip) {
    const txl_VertexRec *t = (const txl_VertexRec *)r;
    dwg_VertexData *x = &dwgx_Save.data->vertex;
    memcpy(x->location, t->location, sizeof x->location);
    /* A negative width is none given. */
    x->start_width_present = t->start_width >= 0.0;
    x->start_width = t->start_width >= 0.0 ? t->start_width : 0.0;
    x->end_width_present = t->end_width >= 0.0;
    x->end_width = t->end_width >= 0.0 ? t->end_width : 0.0;
    x->bulge = t->bulge;
    x->flags = (uint16_t)t->flags;
    /* DXF keeps the tangent direction in degrees, DWG in radians. */
    x->tangent = dwgx__Radians(t->tangent);
    /* A face record of a polyface mesh (flag 128 without 64) keeps its
    ** vertex indexes, up to the last that is set. */
    if ((t->flags & 128) && !(t->flags & 64)) {
      for (int i = 0; i < 4; i++) {
        x->faces[i] = (int16_t)t->face[i];
        if (t->face[i] != 0) x->face_count = (uint16_t)(i + 1);
      }
    }
    st = dwgx__CommitEntity(ptr);
  }
  return dwgx__EndEntity(ptr, st);
}

MSG_ID dwgx__WriteDimension(MDA_PTR ptr)
{
  void *r;
  int skip;
  MSG_ID st = dwgx__BeginEntity(ptr, DWG_DIMENSION, 1, &r, &skip);
  if (!r) return st;
  const txl_DimensionRec *t = (const txl_DimensionRec *)r;
  dwg_DimensionData *x = &dwgx_Save.data->dimension;
  if (!st && !skip) st = dwgx__BlockOf(t->block_ptr, t->block, &x->block);
  if (!st && !skip && dwg_HandleIsNull(&x->block) && t->block[0]) {
    char name[TXL_NAME_LEN + 1];
    snprintf(name, sizeof name, "%.*s", TXL_NAME_LEN, t->block);
    dwgx__Post(MSG_WARNING, DWGW_NO_BLOCK, (unsigned)ptr, "DIMENSION", name);
    skip = 1;
  }
  if (!st && !skip) {
    int found;
    st = dwgx__RefHandle(DWGX_NAME_DIMSTYLE, MDA_NULL_PTR, t->style, TXL_NAME_LEN, &x->dimstyle,
                         &found, "the current dimension style is used instead");
    if (!found) x->dimstyle = dwgx_Save.header->dimstyle;
  }
  if (!st && !skip) {
    memcpy(x->point10, t->defpoint, sizeof x->point10);
    x->text_x = t->text_mid[0];
    x->text_y = t->text_mid[1];
    x->elevation = t->text_mid[2];
    memcpy(x->clone_insert, t->block_insert, sizeof x->clone_insert);
    x->clone_present = t->block_insert[0] != 0.0 || t->block_insert[1] != 0.0 ||
                       t->block_insert[2] != 0.0;
    x->type = (uint8_t)t->type;
    if (t->text) dwgx__CopyText(x->text, sizeof x->text, t->text, "DIMENSION text");
    memcpy(x->arc_point, t->point16, sizeof x->arc_point);
    memcpy(x->point13, t->point13, sizeof x->point13);
    memcpy(x->point14, t->point14, sizeof x->point14);
    memcpy(x->point15, t->point15, sizeof x->point15);
    x->leader_length = t->leader_length;
    x->rotation = dwgx__Radians(t->angle);
    x->horizontal = dwgx__Radians(t->horiz_dir);
    x->oblique = dwgx__Radians(t->oblique);
    x->text_rotation = dwgx__Radians(t->text_rotation);
    st = dwgx__CommitEntity(ptr);
  }
  return dwgx__EndEntity(ptr, st);
}

/* ---- VIEWPORT ----------------------------------------------------------------- */

static MSG_ID dwgx__Put(dwg_Stream *s, int32_t code, const void *value, size_t n)
{
  dwg_XdataItem *it = dwgx_Save.item;
  memset(it, 0, sizeof *it);
  it->code = (uint16_t)code;
  memcpy(it->value, value, n);
  return dwgx__PutXdataItem(s);
}

static MSG_ID dwgx__PutReal(dwg_Stream *s, double v) { return dwgx__Put(s, 1040, &v, sizeof v); }
static MSG_ID dwgx__PutShort(dwg_Stream *s, int32_t v)
{
  int16_t x = (int16_t)v;
  return dwgx__Put(s, 1070, &x, sizeof x);
}
static MSG_ID dwgx__PutText(dwg_Stream *s, int32_t code, const char *text)
{
  return dwgx__Put(s, code, text, strlen(text) + 1);
}

/* The view settings of a VIEWPORT as the published release-12 VIEWPORT
** extended data lays them out, in front of the record's own items. */
static MSG_ID dwgx__ViewportSettings(dwg_Stream *s, const void *record)
{
  const txl_ViewportRec *v = (const txl_ViewportRec *)record;
  dwg_Handle app = dwgx_Save.zero;
  MSG_ID st = dwgx__AppidHandle(dwgx__ViewportApp, &app);
#define PUT(x) do { if (!st) st = (x); } while (0)
  PUT(dwgx__Put(s, 1001, app.b, 8));
  PUT(dwgx__PutText(s, 1000, dwgx__ViewportMarker));
  PUT(dwgx__PutText(s, 1002, "{"));
  PUT(dwgx__PutShort(s, v->data_version));
  PUT(dwgx__Put(s, 1010, v->target, sizeof v->target));
  PUT(dwgx__Put(s, 1010, v->direction, sizeof v->direction));
  const double reals[] = {v->twist, v->view_height, v->view_centre[0], v->view_centre[1],
                          v->lens, v->front_clip, v->back_clip};
  for (double d : reals) PUT(dwgx__PutReal(s, d));
  const int32_t shorts[] = {v->view_mode, v->circle_zoom, v->fast_zoom, v->ucs_icon,
                            v->snap, v->grid, v->snap_style, v->snap_isopair};
  for (int32_t i : shorts) PUT(dwgx__PutShort(s, i));
  PUT(dwgx__PutReal(s, dwgx__Radians(v->snap_angle)));
  const double more[] = {v->snap_base[0], v->snap_base[1], v->snap_spacing[0],
                         v->snap_spacing[1], v->grid_spacing[0], v->grid_spacing[1]};
  for (double d : more) PUT(dwgx__PutReal(s, d));
  PUT(dwgx__PutShort(s, v->hidden_in_plot));
  /* The layers frozen in the viewport, those the drawing has. */
  PUT(dwgx__PutText(s, 1002, "{"));
  for (int32_t i = 0; !st && v->frozen && i < v->frozen_count; i++) {
    dwg_Handle h;
    int found;
    st = dwgx__RefHandle(DWGX_NAME_LAYER, MDA_NULL_PTR, v->frozen[i], TXL_NAME_LEN, &h, &found,
                         "the viewport does not list it as frozen");
    if (!st && found) st = dwgx__Put(s, 1003, h.b, 8);
  }
  PUT(dwgx__PutText(s, 1002, "}"));
  PUT(dwgx__PutText(s, 1002, "}"));
#undef PUT
  return st;
}

MSG_ID dwgx__WriteViewport(MDA_PTR ptr)
{
  void *r;
  int skip;
  MSG_ID st = dwgx__BeginEntity(ptr, DWG_VIEWPORT, 1, &r, &skip);
  if (!r) return st;
  if (!st && !skip) {
    const txl_ViewportRec *t = (const txl_ViewportRec *)r;
    dwg_ViewportData *x = &dwgx_Save.data->viewport;
    x->flag = 0;
    memcpy(x->centre, t->centre, sizeof x->centre);
    x->width = t->width;
    x->height = t->height;
    x->status = (int16_t)t->status;
    x->id = (uint16_t)t->id;
    dwgx_Save.xdata_lead = dwgx__ViewportSettings;
    st = dwgx__CommitEntity(ptr);
  }
  return dwgx__EndEntity(ptr, st);
}
