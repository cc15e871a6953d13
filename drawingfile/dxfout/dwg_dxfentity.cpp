/*
** dwg_dxfentity.cpp -- one entity as DXF groups: the common groups, then
** the kind's groups in the order the published ENTITIES section holds
** them, for every version code; release 13 (code 5) adds the handle and
** the subclass markers.  The kinds only release 13 holds are in
** dwg_dxfentity13.cpp.  The caller has resolved the entity's references
** to names (dwg_Refs()) and applied the kind filter.
*/
#include <cmath>
#include <cstring>

#include "drawingfile/dxfout/dwg_dxfout_int.h"

namespace {

// Carries the output slot, the version code, the tolerances for lengths and angles, and the flag
// that forces z. dwg_DxfWriteEntity fills it once for each entity. The writers return 0 as soon as
// a group fails, so the order of the conditions in their && and || chains is also the order of the
// groups in the file.
typedef dwg__DxfEnt Ent;

int16_t Real(const Ent &e, int16_t code, double value) { return dwg_DxfWriteDoubleGroup(e.out, code, &value); }
int16_t Angle(const Ent &e, int16_t code, double radians) { return dwg_DxfWriteAngleGroup(e.out, code, &radians); }
int16_t Short(const Ent &e, int16_t code, int16_t value) { return dwg_DxfWriteShortGroup(e.out, code, value); }
int16_t Text(const Ent &e, int16_t code, const char *field, size_t room)
{
  char text[DWG_TEXT_SIZE];
  // The field may fill its array without a terminator, so the search is bounded by its room. A
  // field as large as the buffer or larger is cut to leave one byte for the zero added below.
  size_t n = strnlen(field, room < sizeof text ? room : sizeof text - 1);
  memcpy(text, field, n);
  text[n] = '\0';
  return dwg_DxfWriteStringGroup(e.out, code, text);
}
// Takes the field's own size, so f must be a real array; a pointer would give the size of the
// pointer and cut the text.
#define TEXT(e, code, f) Text(e, code, f, sizeof f)

/* A length or angle worth writing: its magnitude reaches the tolerance. */
bool Reaches(double value, double tolerance) { return fabs(value) >= tolerance; }

int16_t Point(const Ent &e, const double *p, int16_t code) { return dwg__DxfEntPoint(&e, p, code); }
int16_t PointZ(const Ent &e, const double *p, int16_t code) { return dwg__DxfEntPointZ(&e, p, code); }
int16_t Extrusion(const Ent &e, const dwg_EntityHeader *h) { return dwg__DxfEntExtrusion(&e, h); }
int16_t Marker(const Ent &e, int marker) { return dwg__DxfEntMarker(&e, marker); }
bool R13(const Ent &e) { return e.v >= DWG_VERSION_R13; }
/* Release 13's thickness, which its kinds write among their own groups. */
int16_t Thickness(const Ent &e, const dwg_EntityHeader *h)
{
  // Writing nothing counts as success. Older versions get their thickness from Common, so it must
  // not be written a second time here.
  return !R13(e) || !Reaches(h->thickness, e.tol) || Real(e, 39, h->thickness);
}

int16_t Common(const Ent &e, const dwg_EntityHeader *h, const dwg_EntityData *d, double elevation)
{
  dwg_OutputRefs *r = dwg_Refs();
  dwg_EntityKind k = h->kind;
  // Kinds count from 1, hence k - 1. Class entities take their name by sub_kind, and a sub_kind
  // above 2 falls back to the first name, which keeps the index inside the table.
  const char *name = k < DWG_CLASS_ENTITY ? dwg__EntityNames[k - 1]
                                          : dwg__OpaqueEntityNames[d->klass.sub_kind > 2 ? 0 : d->klass.sub_kind];
  if (!dwg_DxfWriteGroup(e.out, 0, name)) return 0;
  // Release 13 wants the handle, the entity marker and the paper space flag before the layer;
  // versions 3 and 4 get handle and flag further down, after the thickness.
  if (R13(e) && !(dwg_DxfWriteHandleGroup(e.out, 5, &h->handle) && Marker(e, DWG__DXFM_ENTITY) &&
                  (!(h->flags & DWG_ENT_PAPER_SPACE) || Short(e, 67, 1))))
    return 0;
  if (!dwg_DxfWriteGroup(e.out, 8, r->layer_name)) return 0;
  // A linetype that equals the default in its first 8 characters is left out, as is colour 256
  // below, which stands for "by layer".
  if (strncmp(r->ltype_name, dwg__DxfDefaultLtype, 8) != 0 && !dwg_DxfWriteGroup(e.out, 6, r->ltype_name))
    return 0;
  if (h->colour != 256 && !Short(e, 62, h->colour)) return 0;
  // Below version 3 points are written without their z in dwg__DxfEntPoint, so the height goes
  // into group 38 here. A BLOCK still needs it in version 3, because its group 30 begins with
  // version 4.
  if (Reaches(elevation, e.tol) &&
      (e.v < 3 || (e.v == 3 && k == DWG_BLOCK) || k == DWG_ENDBLK || k == DWG_SEQEND) &&
      !Real(e, 38, elevation))
    return 0;
  if (!R13(e) && Reaches(h->thickness, e.tol) && !Real(e, 39, h->thickness)) return 0;
  if (e.v == 3 || e.v == 4) {
    dwg_OutputState *o = dwg_Output(e.out);
    // Versions 3 and 4 write a handle only when the output has handles switched on and this entity
    // has one that is not 0; release 13 writes it without asking.
    if (o->handling && dwg_HandleValue(&h->handle) != 0 && !dwg_DxfWriteHandleGroup(e.out, 5, &h->handle))
      return 0;
    if ((h->flags & DWG_ENT_PAPER_SPACE) && !Short(e, 67, 1)) return 0;
  }
  // Only release 13 is told of invisible entities; for the others this is success with nothing
  // written.
  return !R13(e) || !(h->flags & DWG_ENT_INVISIBLE) || Short(e, 60, 1);
}

/* Rotation, width, oblique, style, generation and alignment of a text
** and its extrusion; the vertical alignment is the caller's. */
int16_t TextOptions(const Ent &e, const dwg_EntityHeader *h, const dwg_TextOptions *t, double z)
{
  dwg_OutputRefs *r = dwg_Refs();
  if (Reaches(t->rotation, e.atol) && !Angle(e, 50, t->rotation)) return 0;
  // Groups at their default are left out: width factor 1, the default style, generation 0 and left
  // alignment 0. A reader fills them in again.
  if (t->width_factor != 1.0 && !Real(e, 41, t->width_factor)) return 0;
  if (Reaches(t->oblique, e.atol) && !Angle(e, 51, t->oblique)) return 0;
  if (strcmp(r->style_name, dwg__DxfDefaultStyle) != 0 && !dwg_DxfWriteGroup(e.out, 7, r->style_name))
    return 0;
  if (t->generation && !Short(e, 71, t->generation)) return 0;
  if (t->halign && !Short(e, 72, t->halign)) return 0;
  // The second point matters as soon as either alignment is set. It has only x and y of its own,
  // so its z is the one passed in, the insertion point's, written under the same condition as in
  // dwg__DxfEntPoint.
  if (t->halign || t->valign) {
    if (!Real(e, 11, t->align_x) || !Real(e, 21, t->align_y)) return 0;
    if (e.v >= 3 && (e.force_z || z != 0) && !Real(e, 31, z)) return 0;
  }
  return Extrusion(e, h);
}

int16_t Valign(const Ent &e, int16_t code, const dwg_TextOptions *t)
{
  // Success without a group when the alignment is 0. The code is a parameter because TEXT uses 73,
  // while ATTDEF and ATTRIB use 73 for the field length and so need 74.
  return !t->valign || Short(e, code, t->valign);
}

/* The markers of a dimension by the low four bits of its type. */
const int dim_markers[7] = {DWG__DXFM_DIM_ALIGNED, DWG__DXFM_DIM_ALIGNED, DWG__DXFM_DIM_ANGULAR2,
                            DWG__DXFM_DIM_DIAMETRIC, DWG__DXFM_DIM_RADIAL, DWG__DXFM_DIM_ANGULAR3,
                            DWG__DXFM_DIM_ORDINATE};

int16_t DimensionPoints(const Ent &e, const dwg_DimensionData *d)
{
  // The low three bits give the kind and the flags above them are ignored: 134 is 128 + 6, so it
  // counts as 6 and gets points 13 and 14. Kind 2 gets 13, 14, 15 and 16, kind 3 only 15.
  int t = d->type & 7;
  if ((t < 3 || t == 5 || t == 6) && (!Point(e, d->point13, 13) || !Point(e, d->point14, 14))) return 0;
  if (t >= 2 && t <= 5 && !Point(e, d->point15, 15)) return 0;
  return t != 2 || Point(e, d->arc_point, 16);
}

int16_t Dimension(const Ent &e, const dwg_EntityHeader *h, const dwg_DimensionData *d)
{
  dwg_OutputRefs *r = dwg_Refs();
  int t = d->type & 7;
  if (!Marker(e, DWG__DXFM_DIMENSION) || !dwg_DxfWriteGroup(e.out, 2, r->block_name) ||
      !Point(e, d->point10, 10) || !Real(e, 11, d->text_x) || !Real(e, 21, d->text_y))
    return 0;
  // The text position holds no z, so the z of point 10 stands in for it, written even when it is
  // 0.
  if (e.v >= 3 && !Real(e, 31, d->point10[2])) return 0;
  // The insertion point of a clone is written only when its flag says it is there; its coordinates
  // alone do not tell.
  if (d->clone_present && !Point(e, d->clone_insert, 12)) return 0;
  if (d->type && !Short(e, 70, d->type)) return 0;
  if (R13(e)) {
    // The marker is chosen by four bits of the type, the points and the leader by three.
    int low = d->type & 15;
    if (Reaches(d->horizontal, e.atol) && !Angle(e, 51, d->horizontal)) return 0;
    // Extrusion, text and style belong to the part common to all dimensions, so they have to come
    // before the marker of the particular kind. Older versions write the text before the points
    // and the style last.
    if (!Extrusion(e, h) || (d->text[0] && !TEXT(e, 1, d->text)) ||
        (r->dimstyle_name[0] && !dwg_DxfWriteGroup(e.out, 3, r->dimstyle_name)))
      return 0;
    /* Types 7 to 15 name no kind of dimension: the aligned one's groups. */
    if (!Marker(e, dim_markers[low < 7 ? low : 0]) || !DimensionPoints(e, d)) return 0;
    // Release 13 writes the leader length of kinds 3 and 4 even when it is 0; the older branch
    // below leaves out one under the tolerance.
    if ((t == 3 || t == 4) && !Real(e, 40, d->leader_length)) return 0;
    if (Reaches(d->rotation, e.atol) && !Angle(e, 50, d->rotation)) return 0;
    if (Reaches(d->oblique, e.atol) && !Angle(e, 52, d->oblique)) return 0;
    if (Reaches(d->text_rotation, e.atol) && !Angle(e, 53, d->text_rotation)) return 0;
    // A dimension of type 0 has already been given the aligned marker and its groups; the rotated
    // marker comes on top of them, at the very end.
    return low != 0 || Marker(e, DWG__DXFM_DIM_ROTATED);
  }
  if (d->text[0] && !TEXT(e, 1, d->text)) return 0;
  if (!DimensionPoints(e, d)) return 0;
  if ((t == 3 || t == 4) && Reaches(d->leader_length, e.tol) && !Real(e, 40, d->leader_length)) return 0;
  if (Reaches(d->rotation, e.atol) && !Angle(e, 50, d->rotation)) return 0;
  // Groups 52, 53 and the style name need version 4, while group 51 and the extrusion need only
  // version 3, so the checks cannot be merged without changing the order of the groups.
  if (e.v >= 4) {
    if (Reaches(d->oblique, e.atol) && !Angle(e, 52, d->oblique)) return 0;
    if (Reaches(d->text_rotation, e.atol) && !Angle(e, 53, d->text_rotation)) return 0;
  }
  if (e.v >= 3) {
    if (Reaches(d->horizontal, e.atol) && !Angle(e, 51, d->horizontal)) return 0;
    if (!Extrusion(e, h)) return 0;
  }
  if (e.v >= 4 && r->dimstyle_name[0] && !dwg_DxfWriteGroup(e.out, 3, r->dimstyle_name)) return 0;
  return 1;
}

int16_t Polyline(const Ent &e, const dwg_EntityHeader *h, const dwg_PolylineData *p)
{
  /* A polygon mesh is no 2-D polyline: its own marker. */
  int marker = p->flags & 64 ? DWG__DXFM_POLYFACE
               : p->flags & 8 ? DWG__DXFM_POLYLINE_3D
               : p->flags & 16 ? DWG__DXFM_POLYGON_MESH
                               : DWG__DXFM_POLYLINE_2D;
  if (!Marker(e, marker) || !Short(e, 66, 1)) return 0;
  // The point is a dummy whose z carries the elevation. Below version 3 the elevation has already
  // gone out as group 38 in Common.
  if (e.v >= 3 && (!Real(e, 10, 0) || !Real(e, 20, 0) || !Real(e, 30, p->elevation))) return 0;
  if (!Thickness(e, h)) return 0;
  if (p->flags && !Short(e, 70, (int16_t)p->flags)) return 0;
  if (Reaches(p->start_width, e.tol) && !Real(e, 40, p->start_width)) return 0;
  if (Reaches(p->end_width, e.tol) && !Real(e, 41, p->end_width)) return 0;
  // Versions below 3 end here, without extrusion, mesh counts or curve type.
  if (e.v < 3) return 1;
  if (!Extrusion(e, h)) return 0;
  // The place in this array gives the group code, 71 for m_count up to 75 for curve_type, so the
  // order must stay. Zeros are left out.
  const uint16_t counts[5] = {p->m_count, p->n_count, p->m_density, p->n_density, p->curve_type};
  for (int i = 0; i < 5; i++)
    if (counts[i] && !Short(e, (int16_t)(71 + i), (int16_t)counts[i])) return 0;
  return 1;
}

int16_t Vertex(const Ent &e, const dwg_EntityHeader *h, const dwg_VertexData *x)
{
  if (R13(e)) {
    // A vertex without faces gets two markers, the general one and one chosen by its flags, tested
    // from 128 downwards. A vertex with faces is a face record and gets a single marker.
    int16_t ok = x->face_count == 0
                     ? Marker(e, DWG__DXFM_VERTEX) &&
                           Marker(e, x->flags & 128 ? DWG__DXFM_VERTEX_POLYFACE
                                     : x->flags & 64 ? DWG__DXFM_VERTEX_MESH
                                     : x->flags & 32 ? DWG__DXFM_VERTEX_3D
                                                     : DWG__DXFM_VERTEX_2D)
                     : Marker(e, DWG__DXFM_FACE_RECORD);
    if (!ok) return 0;
  }
  if (!Point(e, x->location, 10)) return 0;
  // The presence flag decides and not the value, so a width of 0 that was set for this vertex is
  // written.
  if (x->start_width_present && !Real(e, 40, x->start_width)) return 0;
  if (x->end_width_present && !Real(e, 41, x->end_width)) return 0;
  if (Reaches(x->bulge, e.tol) && !Real(e, 42, x->bulge)) return 0;
  if (x->flags && !Short(e, 70, (int16_t)x->flags)) return 0;
  if (Reaches(x->tangent, e.atol) && !Angle(e, 50, x->tangent)) return 0;
  // A face record from version 4 on goes past this line to its indices and gets no extrusion.
  // Versions below 3 go past it too, but the loop's condition keeps them from writing faces.
  if (e.v == 3 || (e.v >= 4 && x->face_count == 0)) return Extrusion(e, h);
  // There are group codes for four corners only, 71 to 74, so a larger count is cut to 4.
  int faces = x->face_count > 4 ? 4 : x->face_count;
  for (int i = 0; i < faces && e.v >= 4; i++)
    if (!Short(e, (int16_t)(71 + i), x->faces[i])) return 0;
  return 1;
}

// The entity's settings come in as a non-const reference because the LINE case changes force_z for
// a moment; the helpers see the change through the same object.
int16_t Kind(Ent &e, const dwg_EntityHeader *h, const dwg_EntityData *d)
{
  dwg_OutputRefs *r = dwg_Refs();
  switch (h->kind) {
    case DWG_LINE:
    case DWG_3DLINE: {
      const dwg_LineData *l = &d->line;
      if (!Marker(e, DWG__DXFM_LINE)) return 0;
      // A 3DLINE has its z written by PointZ at each end, so it needs no forcing, and it gets no
      // thickness here.
      if (h->kind == DWG_3DLINE)
        return PointZ(e, l->start, 10) && PointZ(e, l->end, 11) && Extrusion(e, h);
      if (!Thickness(e, h)) return 0;
      /* Both ends get their z when either has one. */
      int16_t forced = e.force_z;
      // With a start z of 0 and an end z of 5, the start would otherwise lose its group 30 while
      // the end kept its 31.
      if (l->start[2] != 0 || l->end[2] != 0) e.force_z = 1;
      int16_t ok = Point(e, l->start, 10) && Point(e, l->end, 11);
      // Put back so that the forcing covers these two points and nothing after them.
      e.force_z = forced;
      return ok && Extrusion(e, h);
    }
    case DWG_POINT:
      if (!Marker(e, DWG__DXFM_POINT) || !Point(e, d->point.location, 10) || !Thickness(e, h)) return 0;
      if (e.v < 3) return 1;
      // The angle is tested against exactly 0 and not against the tolerance, so even a tiny one is
      // written.
      return Extrusion(e, h) && (d->point.x_angle == 0 || Angle(e, 50, d->point.x_angle));
    case DWG_CIRCLE:
      return Marker(e, DWG__DXFM_CIRCLE) && Thickness(e, h) && Point(e, d->circle.centre, 10) &&
             Real(e, 40, d->circle.radius) && Extrusion(e, h);
    case DWG_SHAPE: {
      const dwg_ShapeData *s = &d->shape;
      if (!Marker(e, DWG__DXFM_SHAPE) || !Thickness(e, h) || !Point(e, s->insert, 10) ||
          !Real(e, 40, s->size) || !dwg_DxfWriteGroup(e.out, 2, r->shape_name))
        return 0;
      if (Reaches(s->rotation, e.atol) && !Angle(e, 50, s->rotation)) return 0;
      // The scale is compared with exactly 1, its default, and left out only then.
      if (s->x_scale != 1.0 && !Real(e, 41, s->x_scale)) return 0;
      /* Held in radians: group 51 is degrees. */
      if (Reaches(s->oblique, e.tol) && !Angle(e, 51, s->oblique)) return 0;
      return Extrusion(e, h);
    }
    case DWG_TEXT: {
      const dwg_TextData *t = &d->text;
      // Release 13 has the text marker twice: the second opens the part that holds the vertical
      // alignment. Markers write nothing in older versions, so there the groups simply follow each
      // other, with 73 from version 4 on.
      return Marker(e, DWG__DXFM_TEXT) && Point(e, t->insert, 10) && Real(e, 40, t->options.height) &&
             TEXT(e, 1, t->text) && TextOptions(e, h, &t->options, t->insert[2]) &&
             Marker(e, DWG__DXFM_TEXT) && (e.v < 4 || Valign(e, 73, &t->options));
    }
    case DWG_ARC:
      if (!Marker(e, DWG__DXFM_CIRCLE) || !Thickness(e, h) || !Point(e, d->arc.centre, 10) ||
          !Real(e, 40, d->arc.radius))
        return 0;
      /* Release 13 puts the extrusion inside the circle's part. */
      if (R13(e) && !(Extrusion(e, h) && Marker(e, DWG__DXFM_ARC))) return 0;
      // Both angles are written even when 0. Older versions put the extrusion here, behind them;
      // for release 13 it has already been written above.
      return Angle(e, 50, d->arc.start) && Angle(e, 51, d->arc.end) && (R13(e) || Extrusion(e, h));
    case DWG_TRACE:
    case DWG_SOLID:
      if (!Marker(e, DWG__DXFM_TRACE)) return 0;
      // The corner's place in the array gives the code: the first gets 10, the second 11 and so
      // on. The loop variable must stay a reference, since the place is worked out from its
      // address.
      for (const auto &c : d->trace.corners)
        if (!Point(e, c, (int16_t)(10 + (&c - d->trace.corners)))) return 0;
      return Thickness(e, h) && Extrusion(e, h);
    case DWG_BLOCK: {
      // Name and flags come from the output's state and not from the entity, so the caller must
      // have set them for the block now being written.
      const dwg_OutputState *b = dwg_Output(e.out);
      if (!Marker(e, DWG__DXFM_BLOCK_BEGIN) || !dwg_DxfWriteGroup(e.out, 2, b->block_name) ||
          !Short(e, 70, (int8_t)b->block_flags) || !Real(e, 10, d->block.base[0]) ||
          !Real(e, 20, d->block.base[1]))
        return 0;
      // The base point's z is written from version 4 on even when it is 0. Version 3 carries it as
      // group 38 instead, from Common.
      if (e.v >= 4 && !Real(e, 30, d->block.base[2])) return 0;
      // Release 13 writes the name again and then the path, even an empty one; version 4 writes
      // the path first and only when it is not empty.
      if (R13(e)) return dwg_DxfWriteGroup(e.out, 3, b->block_name) && TEXT(e, 1, d->block.path);
      if (e.v == 4 && d->block.path[0] && !TEXT(e, 1, d->block.path)) return 0;
      return e.v < 4 || dwg_DxfWriteGroup(e.out, 3, b->block_name);
    }
    case DWG_ENDBLK:
      return Marker(e, DWG__DXFM_BLOCK_END);
    case DWG_INSERT: {
      const dwg_InsertData *i = &d->insert;
      // More than one row or column makes it a multiple insert, which has its own marker in
      // release 13.
      bool single = i->rows == 1 && i->columns == 1;
      if (!Marker(e, single ? DWG__DXFM_BLOCK_REF : DWG__DXFM_MINSERT)) return 0;
      if (i->attribs_follow && !Short(e, 66, 1)) return 0;
      if (!dwg_DxfWriteGroup(e.out, 2, r->block_name) || !Point(e, i->insert, 10)) return 0;
      if (i->x_scale != 1.0 && !Real(e, 41, i->x_scale)) return 0;
      if (i->y_scale != 1.0 && !Real(e, 42, i->y_scale)) return 0;
      // Release 13 has the z scale before the rotation, older versions behind it, so the same
      // group is tested in two places and only one of them can write it.
      if (R13(e) && i->z_scale != 1.0 && !Real(e, 43, i->z_scale)) return 0;
      if (Reaches(i->rotation, e.atol) && !Angle(e, 50, i->rotation)) return 0;
      if (!R13(e) && i->z_scale != 1.0 && !Real(e, 43, i->z_scale)) return 0;
      // Counts of 1 are the default and left out: an insert of 3 columns and 1 row gets group 70
      // but no 71.
      if (i->columns != 1 && !Short(e, 70, (int16_t)i->columns)) return 0;
      if (i->rows != 1 && !Short(e, 71, (int16_t)i->rows)) return 0;
      if (Reaches(i->column_spacing, e.tol) && !Real(e, 44, i->column_spacing)) return 0;
      if (Reaches(i->row_spacing, e.tol) && !Real(e, 45, i->row_spacing)) return 0;
      return Extrusion(e, h);
    }
    case DWG_ATTDEF: {
      const dwg_AttdefData *a = &d->attdef;
      if (!(Marker(e, DWG__DXFM_TEXT) && Point(e, a->insert, 10) && Real(e, 40, a->options.height) &&
            TEXT(e, 1, a->value)))
        return 0;
      // In release 13 the text options close the text part, so they come before the ATTDEF marker,
      // prompt and tag. Older versions write them after the flags and field length.
      if (R13(e) && !(TextOptions(e, h, &a->options, a->insert[2]) && Marker(e, DWG__DXFM_ATTDEF)))
        return 0;
      if (!(TEXT(e, 3, a->prompt) && TEXT(e, 2, a->tag) && Short(e, 70, (int8_t)a->flags) &&
            (!a->field_length || Short(e, 73, (int16_t)a->field_length))))
        return 0;
      if (R13(e)) return Valign(e, 74, &a->options);
      // Below version 4 the vertical alignment is left out, and only there; release 13 has already
      // returned above.
      return TextOptions(e, h, &a->options, a->insert[2]) && (e.v != 4 || Valign(e, 74, &a->options));
    }
    case DWG_ATTRIB: {
      const dwg_AttribData *a = &d->attrib;
      if (!(Marker(e, DWG__DXFM_TEXT) && Point(e, a->insert, 10) && Real(e, 40, a->options.height) &&
            TEXT(e, 1, a->value)))
        return 0;
      /* Release 13 keeps the field length with the tag, in the attribute's
      ** own part, as its definition does. */
      if (R13(e))
        return TextOptions(e, h, &a->options, a->insert[2]) && Marker(e, DWG__DXFM_ATTRIB) &&
               TEXT(e, 2, a->tag) && Short(e, 70, (int8_t)a->flags) &&
               (!a->field_length || Short(e, 73, (int16_t)a->field_length)) && Valign(e, 74, &a->options);
      // Older versions keep tag, flags and field length before the text options, the reverse of
      // release 13.
      return TEXT(e, 2, a->tag) && Short(e, 70, (int8_t)a->flags) &&
             (!a->field_length || Short(e, 73, (int16_t)a->field_length)) &&
             TextOptions(e, h, &a->options, a->insert[2]) && (e.v != 4 || Valign(e, 74, &a->options));
    }
    case DWG_POLYLINE:
      return Polyline(e, h, &d->polyline);
    case DWG_VERTEX:
      return Vertex(e, h, &d->vertex);
    case DWG_3DFACE:
      if (!Marker(e, DWG__DXFM_FACE)) return 0;
      for (const auto &c : d->face.corners)
        if (!PointZ(e, c, (int16_t)(10 + (&c - d->face.corners)))) return 0;
      // Only the low byte holds the edge flags to write: 0x0105 gives 5, and 0x0100 gives no group
      // at all.
      return e.v < 3 || (d->face.invisible & 255) == 0 || Short(e, 70, (int16_t)(d->face.invisible & 255));
    case DWG_DIMENSION:
      return Dimension(e, h, &d->dimension);
    case DWG_VIEWPORT: {
      const dwg_ViewportData *p = &d->viewport;
      bool status = p->status != 0;
      // The status stands before the centre in older versions and after the size in release 13. It
      // is left out when 0 in both, while the id is written in each case.
      return Marker(e, DWG__DXFM_VIEWPORT) && (R13(e) || !status || Short(e, 68, p->status)) &&
             Point(e, p->centre, 10) && Real(e, 40, p->width) && Real(e, 41, p->height) &&
             (!R13(e) || !status || Short(e, 68, p->status)) && Short(e, 69, (int16_t)p->id);
    }
    case DWG_SEQEND:
      // The groups from Common are the whole entity.
      return 1;
    default:
      // The kinds of release 13 end up here; dwg_DxfWriteEntity has already turned them away for
      // older versions.
      return dwg__DxfWriteR13Kind(&e, h, d);
  }
}

}  // namespace

// Writes x, y and z under code, code + 10 and code + 20, so 11 gives 11, 21 and 31. The z goes out
// from version 3 on, and then only when it is not exactly 0 or force_z is set; versions below 3
// never get it from here.
int16_t dwg__DxfEntPoint(const dwg__DxfEnt *e, const double *p, int16_t code)
{
  if (!dwg_DxfWriteDoubleGroup(e->out, code, &p[0]) || !dwg_DxfWriteDoubleGroup(e->out, (int16_t)(code + 10), &p[1]))
    return 0;
  if (e->v >= 3 && (p[2] != 0 || e->force_z)) return dwg_DxfWriteDoubleGroup(e->out, (int16_t)(code + 20), &p[2]);
  return 1;
}

// The variant for kinds whose points are always in space: from version 3 on z is written even when
// 0, and below that only when it is not 0.
int16_t dwg__DxfEntPointZ(const dwg__DxfEnt *e, const double *p, int16_t code)
{
  if (!dwg_DxfWriteDoubleGroup(e->out, code, &p[0]) || !dwg_DxfWriteDoubleGroup(e->out, (int16_t)(code + 10), &p[1]))
    return 0;
  if (e->v < 3 && p[2] == 0) return 1;
  return dwg_DxfWriteDoubleGroup(e->out, (int16_t)(code + 20), &p[2]);
}

int16_t dwg__DxfEntExtrusion(const dwg__DxfEnt *e, const dwg_EntityHeader *h)
{
  // The header's flag tells whether there is an extrusion to write, so the vector itself is not
  // looked at without it.
  if (e->v < 3 || !(h->flags & DWG_ENT_EXTRUSION)) return 1;
  return dwg_DxfWriteFullPoint3d(e->out, 210, h->extrusion);
}

int16_t dwg__DxfEntMarker(const dwg__DxfEnt *e, int marker)
{
  // Success without output below release 13, which lets the callers put markers into their chains
  // without asking for the version.
  return e->v < DWG_VERSION_R13 || dwg_DxfWriteGroup(e->out, 100, dwg__DxfMarkers[marker]);
}

// Filters the kind by version, works out the elevation, then writes common groups, kind groups and
// extended data in that order. A kind the version cannot hold returns 0 just as a failed write
// does, so the caller cannot tell the two apart by the result.
int16_t dwg_DxfWriteEntity(dwg_Slot out, const dwg_EntityHeader *header, const dwg_EntityData *data)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  if (!ctx || !dwg_Output(out) || !dwg_Refs()) return 0;
  const dwg_DxfNumberFormat *n = &dwg_State->dxf_number;
  Ent e = {out, ctx->version, n->zero_threshold, n->angle_tolerance, n->force_z};
  dwg_EntityKind k = header->kind;
  /* Kinds no version holds; the release-13 kinds and the class entities
  ** only from code 5. */
  if (e.v < 0 || e.v > DWG_VERSION_R13 || k < 1 || k == 18 || (k > DWG_MLINE && k != DWG_BODY && k < DWG_CLASS_ENTITY))
    return 0;
  // Kinds from DWG_3DLINE on need a version above 0 and those from DWG_VIEWPORT on version 4; both
  // checks rely on the numeric order of the kinds.
  if ((k >= DWG_3DLINE && e.v <= 0) || (k >= DWG_VIEWPORT && e.v < 4)) return 0;
  if (!R13(e)) {
    switch (k) {
      case DWG_ELLIPSE: case DWG_SPLINE: case DWG_REGION: case DWG_3DSOLID: case DWG_RAY: case DWG_XLINE:
      case DWG_MTEXT: case DWG_LEADER: case DWG_TOLERANCE: case DWG_MLINE: case DWG_BODY:
        return 0;
      default:
        if (k >= DWG_CLASS_ENTITY) return 0;
        break;
    }
  }
  double elevation = 0;
  // Finds the height for group 38. For the first set of kinds it is the third real of the data, at
  // byte 16, so a field put before their first point would break this. Kinds not listed, such as
  // 3DLINE, keep 0 and get no group 38.
  switch (k) {
    case DWG_LINE: case DWG_POINT: case DWG_CIRCLE: case DWG_SHAPE: case DWG_TEXT: case DWG_ARC:
    case DWG_TRACE: case DWG_SOLID: case DWG_BLOCK: case DWG_ATTDEF: case DWG_ATTRIB: case DWG_VERTEX:
      /* The first point of each of these kinds stands first in its data. */
      memcpy(&elevation, (const char *)data + 2 * sizeof(double), sizeof elevation);
      break;
    case DWG_INSERT: elevation = data->insert.insert[2]; break;
    case DWG_POLYLINE: elevation = data->polyline.elevation; break;
    case DWG_DIMENSION: elevation = data->dimension.elevation; break;
    default: break;
  }
  // Set before any group is written, and left as it is when the writing fails afterwards.
  dwg_State->current_elevation = elevation;
  if (!Common(e, header, data, elevation) || !Kind(e, header, data)) return 0;
  // Extended data must follow all groups of the entity; having none is success.
  return header->xdata ? dwg__DxfWriteXdata(out, header->xdata) : 1;
}
