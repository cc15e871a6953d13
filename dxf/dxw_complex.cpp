/*
** dxw_complex.cpp -- the writers of records that carry more than a fixed
** set of values: VERTEX and ATTRIB (written by their owners), INSERT with
** its attributes, POLYLINE with its vertices, DIMENSION, ATTDEF and
** VIEWPORT with its application data.
*/
#include <cstring>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

#define TRY(x) do { if (x) return DXW_LINE_FAILED; } while (0)

static MSG_ID dxf__VertexGroups(void *r)
{
  txl_VertexRec *t = (txl_VertexRec *)r;
  if (dxf__IsV13()) {
    TRY(dxf__Text(100, "AcDbVertex"));
    const char *second = (t->flags & 64)    ? "AcDbPolygonMeshVertex"
                         : (t->flags & 32)  ? "AcDb3dPolylineVertex"
                         : t->flags == 128  ? "AcDbFaceRecord"
                                            : nullptr;
    if (second) TRY(dxf__Text(100, second));
  }
  TRY(dxf__Point(10, t->location, 3));
  if (t->start_width != -1.0) TRY(dxf__Real(40, t->start_width));
  if (t->end_width != -1.0) TRY(dxf__Real(41, t->end_width));
  TRY(dxf__Real(42, t->bulge));
  if (t->flags != 0) TRY(dxf__Int(70, t->flags));
  if (!dxf__IsZero(t->tangent)) TRY(dxf__Real(50, t->tangent));
  for (int i = 0; i < 4; i++)
    if (t->face[i] != 0) TRY(dxf__Int(71 + i, t->face[i]));
  return 0;
}

/* The groups an ATTRIB and an ATTDEF share after their texts. */
static MSG_ID dxf__AttrTail(int32_t field_length, double rotation, double xscale,
                            double oblique, const char *style, int always_style,
                            int32_t generation, int32_t hjust, int32_t vjust,
                            const double *align)
{
  if (field_length != 0) TRY(dxf__Int(73, field_length));
  if (!dxf__IsZero(rotation)) TRY(dxf__Real(50, rotation));
  if (xscale != 1.0) TRY(dxf__Real(41, xscale));
  if (!dxf__IsZero(oblique)) TRY(dxf__Real(51, oblique));
  if (always_style || !dxf__IsDefaultStyle(style)) TRY(dxf__Text(7, style));
  if (generation != 0) TRY(dxf__Int(71, generation));
  if (hjust != 0 || vjust != 0) {
    TRY(dxf__Int(72, hjust));
    TRY(dxf__Int(74, vjust));
    TRY(dxf__Point(11, align, 3));
  }
  return 0;
}

static MSG_ID dxf__AttribGroups(void *r)
{
  txl_AttribRec *t = (txl_AttribRec *)r;
  TRY(dxf__Point(10, t->insert, 3));
  TRY(dxf__Real(40, t->height));
  TRY(dxf__Text(1, t->value ? t->value : ""));
  if (dxf__IsV13()) TRY(dxf__Text(100, "AcDbAttribute"));
  TRY(dxf__Text(2, t->tag ? t->tag : ""));
  TRY(dxf__Int(70, t->flags));
  return dxf__AttrTail(t->field_length, t->rotation, t->xscale, t->oblique, t->style, 1,
                       t->generation, t->hjust, t->vjust, t->align);
}

static MSG_ID dxf__AttdefGroups(void *r)
{
  txl_AttdefRec *t = (txl_AttdefRec *)r;
  TRY(dxf__Point(10, t->insert, 3));
  TRY(dxf__Real(40, t->height));
  TRY(dxf__Text(1, t->default_value ? t->default_value : ""));
  if (dxf__IsV13()) TRY(dxf__Text(100, "AcDbAttributeDefinition"));
  TRY(dxf__Text(3, t->prompt ? t->prompt : ""));
  TRY(dxf__Text(2, t->tag ? t->tag : ""));
  TRY(dxf__Int(70, t->flags));
  return dxf__AttrTail(t->field_length, t->rotation, t->width, t->oblique, t->style, 0,
                       t->generation, t->hjust, t->vjust, t->align);
}

/* The dimension kind (6 for type 70, else the type modulo 128) selects
** the definition points.  Version 13 writes the dimension's own groups,
** its extrusion among them, then the kind's subclass marker and the
** kind's groups, as the published format has them: a reader that goes by
** subclass finds the points of an aligned, angular, radial or ordinate
** dimension only behind its kind's marker.  A kind of no marker writes
** its groups in the dimension's subclass. */
static MSG_ID dxf__DimensionGroups(void *r)
{
  txl_DimensionRec *t = (txl_DimensionRec *)r;
  const int v13 = dxf__IsV13();
  TRY(dxf__Text(2, t->block));
  TRY(dxf__Point(10, t->defpoint, 3));
  TRY(dxf__Point(11, t->text_mid, 3));
  const double *b = t->block_insert;
  if (!dxf__IsZero(b[0]) || !dxf__IsZero(b[1]) || !dxf__IsZero(b[2])) TRY(dxf__Point(12, b, 3));
  if (t->type != 0) TRY(dxf__Int(70, t->type));
  if (t->text) TRY(dxf__Text(1, t->text));
  int kind = t->type == 70 ? 6 : t->type % 128;
  static const char *const markers[7] = {"AcDbAlignedDimension", "AcDbAlignedDimension",
                                         "AcDb2LineAngularDimension", "AcDbDiametricDimension",
                                         "AcDbRadialDimension", "AcDb3PointAngularDimension",
                                         "AcDbOrdinateDimension"};
  if (v13) {
    if (!dxf__IsZero(t->horiz_dir)) TRY(dxf__Real(51, t->horiz_dir));
    if (!dxf__IsZero(t->text_rotation)) TRY(dxf__Real(53, t->text_rotation));
    if (t->style[0]) TRY(dxf__Text(3, t->style));
    TRY(dxf__PutExtrusion(&t->p.eh));
    if (kind >= 0 && kind <= 6) TRY(dxf__Text(100, markers[kind]));
  }
  if (kind == 0 || kind == 1 || kind == 2 || kind == 5 || kind == 6) {
    TRY(dxf__Point(13, t->point13, 3));
    TRY(dxf__Point(14, t->point14, 3));
  }
  if (kind >= 2 && kind <= 5) TRY(dxf__Point(15, t->point15, 3));
  if (kind == 2) TRY(dxf__Point(16, t->point16, 3));
  if (v13) {
    const double reals[] = {t->leader_length, t->angle, t->oblique};
    const int codes[] = {40, 50, 52};
    for (int i = 0; i < 3; i++)
      if (!dxf__IsZero(reals[i])) TRY(dxf__Real(codes[i], reals[i]));
    if (kind == 0) TRY(dxf__Text(100, "AcDbRotatedDimension"));
    return 0;
  }
  const double reals[] = {t->leader_length, t->angle, t->horiz_dir, t->oblique, t->text_rotation};
  const int codes[] = {40, 50, 51, 52, 53};
  for (int i = 0; i < 5; i++)
    if (!dxf__IsZero(reals[i])) TRY(dxf__Real(codes[i], reals[i]));
  if (t->style[0]) TRY(dxf__Text(3, t->style));
  return dxf__PutExtrusion(&t->p.eh);
}

/* The viewport's data travels as application data of the default
** application; every value is written, zeros included. */
static MSG_ID dxf__ViewportGroups(void *r)
{
  txl_ViewportRec *t = (txl_ViewportRec *)r;
  TRY(dxf__Int(68, t->status));
  TRY(dxf__Point(10, t->centre, 3));
  TRY(dxf__Real(40, t->width));
  TRY(dxf__Real(41, t->height));
  TRY(dxf__Int(69, t->id));
  TRY(dxf__Text(1001, DXF_DEFAULT_APPID));
  TRY(dxf__Text(1000, "MVIEW"));
  TRY(dxf__Text(1002, "{"));
  TRY(dxf__Int(1070, t->data_version));
  TRY(dxf__Point(1010, t->target, 3));
  TRY(dxf__Point(1010, t->direction, 3));
  const double r1[] = {t->twist, t->view_height, t->view_centre[0], t->view_centre[1],
                       t->lens, t->front_clip, t->back_clip};
  for (double v : r1) TRY(dxf__Real(1040, v));
  const int32_t i1[] = {t->view_mode, t->circle_zoom, t->fast_zoom, t->ucs_icon,
                        t->snap, t->grid, t->snap_style, t->snap_isopair};
  for (int32_t v : i1) TRY(dxf__Int(1070, v));
  const double r2[] = {t->snap_angle, t->snap_base[0], t->snap_base[1], t->snap_spacing[0],
                       t->snap_spacing[1], t->grid_spacing[0], t->grid_spacing[1]};
  for (double v : r2) TRY(dxf__Real(1040, v));
  TRY(dxf__Int(1070, t->hidden_in_plot));
  TRY(dxf__Text(1002, "{"));
  for (int32_t i = 0; t->frozen && i < t->frozen_count; i++) TRY(dxf__Text(1003, t->frozen[i]));
  TRY(dxf__Text(1002, "}"));
  return dxf__Text(1002, "}");
}

static const dxf_EntityForm dxf__VertexForm = {"VERTEX", nullptr, dxf__VertexGroups, 0, 1};
/* Version 13: an attribute is a text first (the text subclass holds
** point, height and value), then the attribute's own subclass, as the
** published format has it; readers that go by subclass find the tag and
** flags only there. */
static const dxf_EntityForm dxf__AttribForm = {"ATTRIB", "AcDbText", dxf__AttribGroups, 1, 1};
static const dxf_EntityForm dxf__AttdefForm = {"ATTDEF", "AcDbText", dxf__AttdefGroups, 1, 1};
static const dxf_EntityForm dxf__DimensionForm = {"DIMENSION", "AcDbDimension",
                                                  dxf__DimensionGroups, 0, 1};
static const dxf_EntityForm dxf__ViewportForm = {"VIEWPORT", "AcDbViewport",
                                                 dxf__ViewportGroups, 0, 0};

MSG_ID dxf__WriteVertex(MDA_PTR ptr) { return dxf__WriteEntityFrame(ptr, &dxf__VertexForm); }
MSG_ID dxf__WriteAttrib(MDA_PTR ptr) { return dxf__WriteEntityFrame(ptr, &dxf__AttribForm); }
MSG_ID dxf__WriteAttdef(MDA_PTR ptr) { return dxf__WriteEntityFrame(ptr, &dxf__AttdefForm); }
MSG_ID dxf__WriteDimension(MDA_PTR ptr) { return dxf__WriteEntityFrame(ptr, &dxf__DimensionForm); }
MSG_ID dxf__WriteViewport(MDA_PTR ptr) { return dxf__WriteEntityFrame(ptr, &dxf__ViewportForm); }

/* Each owned record in list order, taken out of the entities part after
** it is written, then the owner's SEQEND.  With kept handles the SEQEND
** carries no handle: repeating the owner's would give the file two
** records with one handle. */
static MSG_ID dxf__WriteOwned(const txl_EntityPrefix *owner, const MDA_PTR *list, int32_t count,
                              dxf_EntityWriter writer)
{
  for (int32_t i = 0; list && i < count; i++) {
    if (writer(list[i])) return DXW_LINE_FAILED;
    if (dxf__TakeOwnedRecord(DXF_PART_ENTITIES, list[i])) return DXW_LINE_FAILED;
  }
  if (count == 0) return 0;
  TRY(dxf__Text(0, "SEQEND"));
  if (!dxf_Out.keep_handles) TRY(dxf__PutHandleGroup(owner->handle, MDA_NULL_PTR));
  return dxf__PutCommonGroups(&owner->eh);
}

static MSG_ID dxf__InsertGroups(void *r)
{
  txl_InsertRec *t = (txl_InsertRec *)r;
  if (t->attribs_follow != 0) TRY(dxf__Int(66, t->attribs_follow));
  TRY(dxf__Text(2, t->block));
  TRY(dxf__Point(10, t->insert, 3));
  if (t->xscale != 1.0) TRY(dxf__Real(41, t->xscale));
  if (t->yscale != 1.0) TRY(dxf__Real(42, t->yscale));
  if (!dxf__IsZero(t->rotation)) TRY(dxf__Real(50, t->rotation));
  if (t->zscale != 1.0) TRY(dxf__Real(43, t->zscale));
  if (t->columns != 1) TRY(dxf__Int(70, t->columns));
  if (t->rows != 1) TRY(dxf__Int(71, t->rows));
  if (!dxf__IsZero(t->column_spacing)) TRY(dxf__Real(44, t->column_spacing));
  if (!dxf__IsZero(t->row_spacing)) TRY(dxf__Real(45, t->row_spacing));
  TRY(dxf__PutExtrusion(&t->p.eh));
  TRY(dxf__PutXData(&t->p.xdata, 0));
  return dxf__WriteOwned(&t->p, t->attribs, t->attrib_count, dxf__WriteAttrib);
}

static const dxf_EntityForm dxf__InsertForm = {"INSERT", "AcDbBlockReference",
                                               dxf__InsertGroups, 0, 0};

MSG_ID dxf__WriteInsert(MDA_PTR ptr) { return dxf__WriteEntityFrame(ptr, &dxf__InsertForm); }

/* Flags and curve type of the polyline kinds, by family. */
static void dxf__PolylineKind(int family, int32_t order, int32_t *flags, int32_t *curve)
{
  int32_t smooth = order == 2 ? 5 : 6;
  *curve = 0;
  switch (family) {
  case TXL_FAM_PLINE_3D: *flags = 8; break;
  case TXL_FAM_PLINE_FIT: *flags = 2; break;
  case TXL_FAM_PLINE_SPLINE: *flags = 4; *curve = smooth; break;
  case TXL_FAM_PLINE_3DSPLINE: *flags = 8; *curve = smooth; break;
  case TXL_FAM_PLINE_3DBEZIER: *flags = 8; *curve = 8; break;
  case TXL_FAM_PLINE_MESH: *flags = 16; break;
  case TXL_FAM_PLINE_PFACE: *flags = 64; break;
  case TXL_FAM_PLINE_SMESH: *flags = 16; *curve = smooth; break;
  case TXL_FAM_PLINE_BMESH: *flags = 16; *curve = 8; break;
  default: *flags = 0; break;
  }
}

static MSG_ID dxf__PolylineBody(MDA_PTR ptr, txl_PolylineRec *t)
{
  int family, member;
  dxf__PtrType(ptr, &family, &member);
  int32_t flags, curve;
  dxf__PolylineKind(family, t->curve_order, &flags, &curve);
  if (t->closed) flags |= 1;
  if (t->closed_n) flags |= 32;
  if (t->ltype_gen) flags |= 128;
  TRY(dxf__Text(0, "POLYLINE"));
  TRY(dxf__PutHandleGroup(t->p.handle, ptr));
  TRY(dxf__PutCommonGroups(&t->p.eh));
  if (dxf__IsV13())
    TRY(dxf__Text(100, (flags & 16) ? "AcDbPolygonMesh"
                       : (flags & 8) ? "AcDb3dPolyline" : "AcDb2dPolyline"));
  TRY(dxf__Int(66, t->vertices_follow));
  TRY(dxf__Point(10, t->elev_point, 3));
  if (flags != 0) TRY(dxf__Int(70, flags));
  TRY(dxf__PutExtrusion(&t->p.eh));
  if (!dxf__IsZero(t->start_width)) TRY(dxf__Real(40, t->start_width));
  if (!dxf__IsZero(t->end_width)) TRY(dxf__Real(41, t->end_width));
  if (t->m_count != 0) TRY(dxf__Int(71, t->m_count));
  if (t->n_count != 0) TRY(dxf__Int(72, t->n_count));
  if (t->m_density != 0) {
    TRY(dxf__Int(73, t->m_density));
    TRY(dxf__Int(74, t->n_density));
  }
  if (curve != 0) TRY(dxf__Int(75, curve));
  TRY(dxf__PutXData(&t->p.xdata, 0));
  return dxf__WriteOwned(&t->p, t->vertices, t->vertex_count, dxf__WriteVertex);
}

/* POLYLINE unlocks on every way out; a failing unlock is reported as the
** toolkit's clean-up error. */
MSG_ID dxf__WritePolyline(MDA_PTR ptr)
{
  txl_PolylineRec *t;
  if (dxf__LockRecord(ptr, (void **)&t)) return DXW_LINE_FAILED;
  MSG_ID st = dxf__PolylineBody(ptr, t);
  if (mda_UnlockEntity(0, ptr))
    return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, "dxw_complex.cpp", __LINE__);
  return st ? DXW_LINE_FAILED : 0;
}
