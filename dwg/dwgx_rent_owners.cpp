/*
** dwgx_rent_owners.cpp -- the DWG load's converters of the entities that
** own a run of the entities behind them or name a block: POLYLINE with its
** VERTEXes, INSERT with its ATTRIBs, and DIMENSION.
**
** An owner reads its run itself from the list the dispatch walks: each
** member is converted, entered and handed over before its owner, whose
** record lists the members' pointers in list order.  The first entity that
** is not a member is left in the buffers with the re-use flag set, so the
** dispatch converts it next.  The owner is entered under its own handle
** with the buffers it was read from, which the run has overwritten: they
** are kept aside meanwhile.
*/
#include <cstring>
#include <new>
#include <vector>

#include "dwg/dwgx_rent.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

/* The members of kind behind the owner, each converted by convert; *first
** set once a first member was taken.  0 or a member's failure. */
MSG_ID ReadRun(dwg_EntityKind kind, dwgx_EntityConverter convert, std::vector<MDA_PTR> &members,
               int32_t *first)
{
  dwgx_LoadState &L = dwgx_Load;
  for (;;) {
    dwg_EntityKind next = dwg_EntityListNext(L.list, L.ent, L.data);
    dwgx__CheckRead();
    if (next == 0) return 0;
    if (next != kind) {
      L.reuse = 1;
      return 0;
    }
    MDA_PTR p = MDA_NULL_PTR;
    MSG_ID st = convert(&p);
    if (st) return st;
    *first = 1;
    if (MDA_PTR_IS_NULL(p)) continue;
    try {
      members.push_back(p);
    } catch (const std::bad_alloc &) {
      return dwgx__Post(MSG_ERROR, DWGR_NO_MEMORY);
    }
  }
}

/* Enters the owner record under the header it was read with; the entity
** the run left in the buffers for the dispatch stays there. */
MSG_ID EndOwner(void *record, const dwg_EntityHeader &owner, MDA_PTR *out)
{
  dwgx_LoadState &L = dwgx_Load;
  dwg_EntityHeader next_header = *L.ent;
  *L.ent = owner;
  MSG_ID st = dwgx__EndEntity(record, 0, out);
  *L.ent = next_header;
  return st;
}

/* The record kind of a polyline from its flags and curve type (DXF 70 and
** 75); each later rule that matches overrides the earlier, as the DXF
** reader decides. */
struct PlineRule {
  uint16_t flag;
  int16_t curve;            /* -1: any curve type; 56: type 5 or 6 */
  int32_t family;
};
const PlineRule kPlineRules[] = {
  {2, -1, TXL_FAM_PLINE_FIT},
  {4, -1, TXL_FAM_PLINE_SPLINE},
  {8, 0, TXL_FAM_PLINE_3D},
  {8, 56, TXL_FAM_PLINE_3DSPLINE},
  {8, 8, TXL_FAM_PLINE_3DBEZIER},
  {16, 0, TXL_FAM_PLINE_MESH},
  {16, 56, TXL_FAM_PLINE_SMESH},
  {16, 8, TXL_FAM_PLINE_BMESH},
  {64, -1, TXL_FAM_PLINE_PFACE},
};

int32_t PolylineFamily(uint16_t flags, uint16_t curve, int32_t *order)
{
  int32_t family = TXL_FAM_POLYLINE;
  int32_t fit = curve == 5 ? 2 : curve == 6 ? 3 : 0;
  *order = 0;
  for (const PlineRule &r : kPlineRules) {
    if (!(flags & r.flag)) continue;
    if (r.curve == 56 ? !fit : (r.curve >= 0 && r.curve != curve)) continue;
    family = r.family;
    /* The spline order of the kinds that are fitted by a curve type. */
    if (family == TXL_FAM_PLINE_SPLINE || r.curve == 56) *order = fit;
  }
  return family;
}

}  // namespace

MSG_ID dwgx__ConvertVertex(MDA_PTR *out)
{
  return dwgx__ConvertWith(TXL_FAM_VERTEX, 0, [](void *r, const dwg_EntityData *d, int *) -> MSG_ID {
    txl_VertexRec *t = (txl_VertexRec *)r;
    const dwg_VertexData *x = &d->vertex;
    dwgx__Copy3(t->location, x->location);
    /* A width the file does not give is -1, as the DXF reader keeps it. */
    t->start_width = x->start_width_present ? x->start_width : -1.0;
    t->end_width = x->end_width_present ? x->end_width : -1.0;
    t->bulge = x->bulge;
    t->flags = x->flags;
    /* Degrees, as DXF keeps the curve-fit tangent direction. */
    t->tangent = dwgx__Degrees(x->tangent);
    for (int i = 0; i < 4 && i < x->face_count; i++) t->face[i] = x->faces[i];
    return 0;
  }, out);
}

MSG_ID dwgx__ConvertAttrib(MDA_PTR *out)
{
  return dwgx__ConvertWith(TXL_FAM_ATTRIB, 1, [](void *r, const dwg_EntityData *d, int *) -> MSG_ID {
    txl_AttribRec *t = (txl_AttribRec *)r;
    const dwg_AttribData *x = &d->attrib;
    const dwg_TextOptions *o = &x->options;
    dwgx__Copy3(t->insert, x->insert);
    t->flags = (int8_t)x->flags;
    t->field_length = x->field_length;
    dwgx__TextOptions(t, o);
    t->xscale = o->width_factor;
    MSG_ID st = dwgx__HangText(t, &t->value, x->value, sizeof x->value, 0);
    if (!st) st = dwgx__HangText(t, &t->tag, x->tag, sizeof x->tag, 0);
    return st;
  }, out);
}

MSG_ID dwgx__ConvertPolyline(MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  void *r = nullptr;
  MSG_ID st = dwgx__BeginEntity(TXL_FAM_POLYLINE, &r);
  if (st) return st;
  txl_PolylineRec *t = (txl_PolylineRec *)r;
  const dwg_EntityHeader owner = *dwgx_Load.ent;
  const dwg_PolylineData x = dwgx_Load.data->polyline;
  t->elev_point[2] = x.elevation;
  t->start_width = x.start_width;
  t->end_width = x.end_width;
  t->m_count = (int16_t)x.m_count;
  t->n_count = (int16_t)x.n_count;
  t->m_density = (int16_t)x.m_density;
  t->n_density = (int16_t)x.n_density;
  t->closed = x.flags & 1 ? 1 : 0;
  t->closed_n = x.flags & 32 ? 1 : 0;
  t->ltype_gen = x.flags & 128 ? 1 : 0;
  std::vector<MDA_PTR> vertices;
  st = ReadRun(DWG_VERTEX, dwgx__ConvertVertex, vertices, &t->vertices_follow);
  if (!st) st = dwgx__SetRecordType(t, TXL_RT(PolylineFamily(x.flags, x.curve_type,
                                                             &t->curve_order), 0));
  if (!st) {
    t->vertex_count = (int32_t)vertices.size();
    st = dwgx__HangArray(t, &t->vertices, vertices.data(), vertices.size() * sizeof(MDA_PTR));
  }
  if (st) {
    mda_FreeMemory(0, r);
    return st;
  }
  return EndOwner(r, owner, out);
}

MSG_ID dwgx__ConvertInsert(MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  void *r = nullptr;
  MSG_ID st = dwgx__BeginEntity(TXL_FAM_INSERT, &r);
  if (st) return st;
  txl_InsertRec *t = (txl_InsertRec *)r;
  const dwg_EntityHeader owner = *dwgx_Load.ent;
  const dwg_InsertData x = dwgx_Load.data->insert;
  /* The block's handle stands for its name until the block names are
  ** filled in, last of the load. */
  char hex[DWG_HEX_SIZE];
  dwg_HandleToHex(&x.block, hex);
  dwgx__TakeText(t->block, sizeof t->block, hex, sizeof hex, "block handle", dwgx__KindName(owner.kind),
                 &owner.handle);
  dwgx__Copy3(t->insert, x.insert);
  t->xscale = x.x_scale;
  t->yscale = x.y_scale;
  t->zscale = x.z_scale;
  t->rotation = dwgx__Degrees(x.rotation);
  t->columns = (int16_t)x.columns;
  t->rows = (int16_t)x.rows;
  t->column_spacing = x.column_spacing;
  t->row_spacing = x.row_spacing;
  t->attribs_follow = (int16_t)x.attribs_follow;
  st = dwgx__HandleToPointer(&x.block, &t->block_ptr);
  std::vector<MDA_PTR> attribs;
  if (!st && x.attribs_follow) st = ReadRun(DWG_ATTRIB, dwgx__ConvertAttrib, attribs, &t->attribs_follow);
  if (!st) {
    t->attrib_count = (int32_t)attribs.size();
    st = dwgx__HangArray(t, &t->attribs, attribs.data(), attribs.size() * sizeof(MDA_PTR));
  }
  if (st) {
    mda_FreeMemory(0, r);
    return st;
  }
  /* The thickness rule runs in the frame, before the entry and the
  ** callback, so both see the record's final type. */
  return EndOwner(r, owner, out);
}

MSG_ID dwgx__ConvertDimension(MDA_PTR *out)
{
  return dwgx__ConvertWith(TXL_FAM_DIMENSION, 0, [](void *r, const dwg_EntityData *d, int *) -> MSG_ID {
    txl_DimensionRec *t = (txl_DimensionRec *)r;
    const dwg_DimensionData *x = &d->dimension;
    dwgx__BlockName(&x->block, t->block);
    MSG_ID st = dwgx__HandleToPointer(&x->block, &t->block_ptr);
    if (st) return st;
    dwgx__DimstyleName(&x->dimstyle, t->style, "");
    dwgx__Copy3(t->defpoint, x->point10);
    t->text_mid[0] = x->text_x;
    t->text_mid[1] = x->text_y;
    t->text_mid[2] = x->elevation;
    if (x->clone_present) dwgx__Copy3(t->block_insert, x->clone_insert);
    dwgx__Copy3(t->point13, x->point13);
    dwgx__Copy3(t->point14, x->point14);
    dwgx__Copy3(t->point15, x->point15);
    dwgx__Copy3(t->point16, x->arc_point);
    /* The whole type byte: kind and the flags 32, 64 and 128. */
    t->type = x->type;
    t->leader_length = x->leader_length;
    t->angle = dwgx__Degrees(x->rotation);
    t->horiz_dir = dwgx__Degrees(x->horizontal);
    t->oblique = dwgx__Degrees(x->oblique);
    t->text_rotation = dwgx__Degrees(x->text_rotation);
    return dwgx__HangText(t, &t->text, x->text, sizeof x->text, 1);
  }, out);
}
