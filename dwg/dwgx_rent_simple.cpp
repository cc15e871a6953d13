/*
** dwgx_rent_simple.cpp -- the DWG load's converters of the entities whose
** records are fields copied from the library's entity data: LINE, 3DLINE,
** POINT, CIRCLE, ARC, TRACE, SOLID, 3DFACE, SHAPE, ELLIPSE, TEXT, ATTDEF,
** VIEWPORT, RAY, XLINE and TOLERANCE.  Angles arrive in radians and are
** kept in degrees; style references become the names of their records.
*/
#include <cstring>

#include "dwg/dwgx_rent.h"

namespace {

// Each filler copies one entity kind's fields from the library's data into a new database record
// and returns a status, 0 for success. The converters generated at the end pass a family and a
// filler to dwgx__ConvertWith, which begins the record, runs the filler on the load's current data
// and ends the entity. If a filler returns a nonzero status, the record is freed and the caller's
// pointer stays null. The unnamed last parameter is the refusal flag, which no filler here sets.
MSG_ID FillLine(void *r, const dwg_EntityData *d, int *)
{
  txl_LineRec *t = (txl_LineRec *)r;
  dwgx__Copy3(t->start, d->line.start);
  dwgx__Copy3(t->end, d->line.end);
  return 0;
}

MSG_ID FillPoint(void *r, const dwg_EntityData *d, int *)
{
  txl_PointRec *t = (txl_PointRec *)r;
  dwgx__Copy3(t->location, d->point.location);
  t->xangle = dwgx__Degrees(d->point.x_angle);
  return 0;
}

MSG_ID FillCircle(void *r, const dwg_EntityData *d, int *)
{
  txl_CircleRec *t = (txl_CircleRec *)r;
  dwgx__Copy3(t->centre, d->circle.centre);
  t->radius = d->circle.radius;
  return 0;
}

MSG_ID FillArc(void *r, const dwg_EntityData *d, int *)
{
  txl_ArcRec *t = (txl_ArcRec *)r;
  dwgx__Copy3(t->centre, d->arc.centre);
  t->radius = d->arc.radius;
  // An arc from 0 to pi/2 is kept as 0 to 90.
  t->start_angle = dwgx__Degrees(d->arc.start);
  t->end_angle = dwgx__Degrees(d->arc.end);
  return 0;
}

MSG_ID FillCorners(void *r, const dwg_EntityData *d, int *)
{
  // TRACE and SOLID share this filler, so both are read through the trace member. The byte count
  // comes from the source array, so the record's corner array must have the same element layout
  // and be at least as large.
  memcpy(((txl_SolidRec *)r)->corner, d->trace.corners, sizeof d->trace.corners);
  return 0;
}

MSG_ID FillFace(void *r, const dwg_EntityData *d, int *)
{
  txl_SolidRec *t = (txl_SolidRec *)r;
  memcpy(t->corner, d->face.corners, sizeof d->face.corners);
  t->edge_flags = (int16_t)d->face.invisible;
  return 0;
}

MSG_ID FillShape(void *r, const dwg_EntityData *d, int *)
{
  txl_ShapeRec *t = (txl_ShapeRec *)r;
  const dwg_ShapeData *x = &d->shape;
  dwgx__Copy3(t->insert, x->insert);
  t->size = x->size;
  // When the style yields no name for this number, dwgx__ShapeName writes one formatted from the
  // number, so the field is filled either way.
  dwgx__ShapeName(&x->style, x->number, t->name);
  t->rotation = dwgx__Degrees(x->rotation);
  t->xscale = x->x_scale;
  t->oblique = dwgx__Degrees(x->oblique);
  return 0;
}

MSG_ID FillEllipse(void *r, const dwg_EntityData *d, int *)
{
  txl_EllipseRec *t = (txl_EllipseRec *)r;
  dwgx__Copy3(t->centre, d->ellipse.centre);
  dwgx__Copy3(t->major, d->ellipse.major);
  t->ratio = d->ellipse.ratio;
  // These are ellipse parameters, copied unchanged, unlike the arc's angles, which go through
  // dwgx__Degrees.
  t->start_param = d->ellipse.start;
  t->end_param = d->ellipse.end;
  return 0;
}

MSG_ID FillText(void *r, const dwg_EntityData *d, int *)
{
  txl_TextRec *t = (txl_TextRec *)r;
  const dwg_TextData *x = &d->text;
  const dwg_TextOptions *o = &x->options;
  dwgx__Copy3(t->insert, x->insert);
  dwgx__TextOptions(t, o);
  t->width = o->width_factor;
  // The last argument, 0, makes empty text an allocated empty string instead of a null pointer.
  // The size bounds the scan for a terminator; "AB" takes 3 bytes.
  return dwgx__HangText(t, &t->value, x->text, sizeof x->text, 0);
}

MSG_ID FillAttdef(void *r, const dwg_EntityData *d, int *)
{
  txl_AttdefRec *t = (txl_AttdefRec *)r;
  const dwg_AttdefData *x = &d->attdef;
  const dwg_TextOptions *o = &x->options;
  dwgx__Copy3(t->insert, x->insert);
  t->flags = (int8_t)x->flags;
  t->field_length = x->field_length;
  dwgx__TextOptions(t, o);
  t->width = o->width_factor;
  MSG_ID st = dwgx__HangText(t, &t->default_value, x->value, sizeof x->value, 0);
  // Each later string is hung only if the one before succeeded, so the first failure is the status
  // returned.
  if (!st) st = dwgx__HangText(t, &t->prompt, x->prompt, sizeof x->prompt, 0);
  if (!st) st = dwgx__HangText(t, &t->tag, x->tag, sizeof x->tag, 0);
  return st;
}

MSG_ID FillViewport(void *r, const dwg_EntityData *d, int *)
{
  txl_ViewportRec *t = (txl_ViewportRec *)r;
  const dwg_ViewportData *x = &d->viewport;
  dwgx__Copy3(t->centre, x->centre);
  t->width = x->width;
  t->height = x->height;
  t->status = x->status;
  t->id = (int16_t)x->id;
  return 0;
}

MSG_ID FillRay(void *r, const dwg_EntityData *d, int *)
{
  txl_RayRec *t = (txl_RayRec *)r;
  dwgx__Copy3(t->point, d->ray.base);
  dwgx__Copy3(t->direction, d->ray.direction);
  return 0;
}

MSG_ID FillTolerance(void *r, const dwg_EntityData *d, int *)
{
  txl_ToleranceRec *t = (txl_ToleranceRec *)r;
  const dwg_ToleranceData *x = &d->tolerance;
  dwgx__Copy3(t->insert, x->insert);
  dwgx__Copy3(t->xdir, x->x_dir);
  // A null handle or one that finds no dimension style gives the standard style's name.
  dwgx__DimstyleName(&x->dimstyle, t->style, dwgx__StandardStyle);
  return dwgx__HangText(t, &t->text, x->text, sizeof x->text, 0);
}

}  // namespace

// The fillers are local to this file; these wrappers are what the table of entity converters can
// name.
#define DWGX_CONVERTER(name, family, no_thickness, fill) \
  MSG_ID name(MDA_PTR *out) { return dwgx__ConvertWith(family, no_thickness, fill, out); }

// Kinds with the same data share a filler and differ only in family: LINE with 3DLINE, TRACE with
// SOLID, RAY with XLINE. ATTDEF alone passes 1 for no_thickness, which is handed on to
// dwgx__EndEntity.
DWGX_CONVERTER(dwgx__ConvertLine, TXL_FAM_LINE, 0, FillLine)
DWGX_CONVERTER(dwgx__Convert3dLine, TXL_FAM_3DLINE, 0, FillLine)
DWGX_CONVERTER(dwgx__ConvertPoint, TXL_FAM_POINT, 0, FillPoint)
DWGX_CONVERTER(dwgx__ConvertCircle, TXL_FAM_CIRCLE, 0, FillCircle)
DWGX_CONVERTER(dwgx__ConvertArc, TXL_FAM_ARC, 0, FillArc)
DWGX_CONVERTER(dwgx__ConvertTrace, TXL_FAM_TRACE, 0, FillCorners)
DWGX_CONVERTER(dwgx__ConvertSolid, TXL_FAM_SOLID, 0, FillCorners)
DWGX_CONVERTER(dwgx__Convert3dFace, TXL_FAM_3DFACE, 0, FillFace)
DWGX_CONVERTER(dwgx__ConvertShape, TXL_FAM_SHAPE, 0, FillShape)
DWGX_CONVERTER(dwgx__ConvertEllipse, TXL_FAM_ELLIPSE, 0, FillEllipse)
DWGX_CONVERTER(dwgx__ConvertText, TXL_FAM_TEXT, 0, FillText)
DWGX_CONVERTER(dwgx__ConvertAttdef, TXL_FAM_ATTDEF, 1, FillAttdef)
DWGX_CONVERTER(dwgx__ConvertViewport, TXL_FAM_VIEWPORT, 0, FillViewport)
DWGX_CONVERTER(dwgx__ConvertRay, TXL_FAM_RAY, 0, FillRay)
DWGX_CONVERTER(dwgx__ConvertXline, TXL_FAM_XLINE, 0, FillRay)
DWGX_CONVERTER(dwgx__ConvertTolerance, TXL_FAM_TOLERANCE, 0, FillTolerance)
