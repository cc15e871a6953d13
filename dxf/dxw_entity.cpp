/*
** dxw_entity.cpp -- the frame every entity writer shares and the writers
** of the simple entities: LINE, POINT, CIRCLE, ARC, TRACE, SOLID, TEXT,
** SHAPE, 3DLINE and 3DFACE.
*/
#include <cstring>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"

/* The frame: lock, group 0, handle, common groups, the version-13 marker,
** the type's groups, extrusion (unless the type has none), extended data,
** unlock. */
MSG_ID dxf__WriteEntityFrame(MDA_PTR ptr, const dxf_EntityForm *form)
{
  txl_EntityPrefix *e;
  // A failed lock hands back its own status at once: the frame has written nothing and holds no
  // lock to give back.
  MSG_ID st = dxf__LockRecord(ptr, (void **)&e);
  if (st) return st;
  // The || chain stops at the first group that fails and leaves 1, not that call's own code; the
  // return below turns it into DXW_LINE_FAILED.
  st = dxf__Text(0, form->name) || dxf__PutHandleGroup(e->handle, ptr) ||
       dxf__PutCommonGroups(&e->eh);
  // A form with a null marker, as the version-13 types pass, skips this line because their groups
  // function writes the marker itself.
  if (!st && form->marker && dxf__IsV13()) st = dxf__Text(100, form->marker);
  if (!st) st = form->groups(e);
  if (!st && form->extrusion) st = dxf__PutExtrusion(&e->eh);
  if (!st && form->xdata) st = dxf__PutXData(&e->xdata, 0);
  // Reached after every successful lock, even when a group failed, so a bad record does not stay
  // locked. A failed unlock also fails a record whose groups all went out.
  if (mda_UnlockEntity(0, ptr)) st = 1;
  return st ? DXW_LINE_FAILED : 0;
}

/* "Not the default style": the first 9 bytes, the name and its NUL. */
int dxf__IsDefaultStyle(const char *style)
{
  // Taking in the NUL keeps a longer name that merely begins with the default one from matching.
  // The comparison is case-sensitive.
  return strncmp(style, DXF_DEFAULT_STYLE, 9) == 0;
}

// Leaves only the groups function; the frame that called it still unlocks the record. The do/while
// makes it one statement, so it can stand after an if without braces.
#define TRY(x) do { if (x) return DXW_LINE_FAILED; } while (0)

static MSG_ID dxf__LineGroups(void *r)
{
  txl_LineRec *t = (txl_LineRec *)r;
  // LINE and 3DLINE both come here; their forms differ in name, marker and whether the frame adds
  // the extrusion.
  TRY(dxf__Point(10, t->start, 3));
  return dxf__Point(11, t->end, 3);
}

static MSG_ID dxf__PointGroups(void *r)
{
  txl_PointRec *t = (txl_PointRec *)r;
  TRY(dxf__Point(10, t->location, 3));
  if (!dxf__IsZero(t->xangle)) TRY(dxf__Real(50, t->xangle));
  return 0;
}

static MSG_ID dxf__CircleGroups(void *r)
{
  txl_CircleRec *t = (txl_CircleRec *)r;
  TRY(dxf__Point(10, t->centre, 3));
  return dxf__Real(40, t->radius);
}

static MSG_ID dxf__ArcGroups(void *r)
{
  txl_ArcRec *t = (txl_ArcRec *)r;
  TRY(dxf__Point(10, t->centre, 3));
  TRY(dxf__Real(40, t->radius));
  // An arc carries two markers: the frame has already written the form's circle marker ahead of
  // centre and radius, and this one opens the angles. Both depend on the same version test, so an
  // older file gets neither.
  if (dxf__IsV13()) TRY(dxf__Text(100, "AcDbArc"));
  TRY(dxf__Real(50, t->start_angle));
  return dxf__Real(51, t->end_angle);
}

static MSG_ID dxf__CornerGroups(void *r)
{
  txl_SolidRec *t = (txl_SolidRec *)r;
  // The group code follows the index: corner 0 goes out as 10, corner 3 as 13, in stored order.
  for (int i = 0; i < 4; i++) TRY(dxf__Point(10 + i, t->corner[i], 3));
  return 0;
}

static MSG_ID dxf__FaceGroups(void *r)
{
  txl_SolidRec *t = (txl_SolidRec *)r;
  TRY(dxf__CornerGroups(r));
  if (t->edge_flags != 0) TRY(dxf__Int(70, t->edge_flags));
  return 0;
}

static MSG_ID dxf__TextGroups(void *r)
{
  txl_TextRec *t = (txl_TextRec *)r;
  TRY(dxf__Point(10, t->insert, 3));
  TRY(dxf__Real(40, t->height));
  // A missing string is written as an empty one, so group 1 is present in every TEXT.
  TRY(dxf__Text(1, t->value ? t->value : ""));
  if (!dxf__IsZero(t->rotation)) TRY(dxf__Real(50, t->rotation));
  if (t->width != 1.0) TRY(dxf__Real(41, t->width));
  if (!dxf__IsZero(t->oblique)) TRY(dxf__Real(51, t->oblique));
  if (!dxf__IsDefaultStyle(t->style)) TRY(dxf__Text(7, t->style));
  if (t->generation != 0) TRY(dxf__Int(71, t->generation));
  if (t->hjust != 0) TRY(dxf__Int(72, t->hjust));
  // Either justification calls for the alignment point: with hjust 0 and vjust 2, groups 11 and 73
  // are written without 72; with both 0, none of the three is.
  if (t->hjust != 0 || t->vjust != 0) TRY(dxf__Point(11, t->align, 3));
  if (t->vjust != 0) TRY(dxf__Int(73, t->vjust));
  return 0;
}

static MSG_ID dxf__ShapeGroups(void *r)
{
  txl_ShapeRec *t = (txl_ShapeRec *)r;
  TRY(dxf__Point(10, t->insert, 3));
  TRY(dxf__Real(40, t->size));
  TRY(dxf__Text(2, t->name));
  if (!dxf__IsZero(t->rotation)) TRY(dxf__Real(50, t->rotation));
  if (t->xscale != 1.0) TRY(dxf__Real(41, t->xscale));
  if (!dxf__IsZero(t->oblique)) TRY(dxf__Real(51, t->oblique));
  return 0;
}

static const dxf_EntityForm dxf__LineForm = {"LINE", "AcDbLine", dxf__LineGroups, 1, 1};
static const dxf_EntityForm dxf__PointForm = {"POINT", "AcDbPoint", dxf__PointGroups, 1, 1};
static const dxf_EntityForm dxf__CircleForm = {"CIRCLE", "AcDbCircle", dxf__CircleGroups, 1, 1};
static const dxf_EntityForm dxf__ArcForm = {"ARC", "AcDbCircle", dxf__ArcGroups, 1, 1};
static const dxf_EntityForm dxf__TraceForm = {"TRACE", "AcDbTrace", dxf__CornerGroups, 1, 1};
static const dxf_EntityForm dxf__SolidForm = {"SOLID", "AcDbTrace", dxf__CornerGroups, 1, 1};
static const dxf_EntityForm dxf__TextForm = {"TEXT", "AcDbText", dxf__TextGroups, 1, 1};
static const dxf_EntityForm dxf__ShapeForm = {"SHAPE", "AcDbShape", dxf__ShapeGroups, 1, 1};
// The 0 keeps the frame from writing an extrusion for the two 3D types; extended data is still
// written.
static const dxf_EntityForm dxf__3dLineForm = {"3DLINE", "AcDb3dLine", dxf__LineGroups, 0, 1};
static const dxf_EntityForm dxf__3dFaceForm = {"3DFACE", "AcDbFace", dxf__FaceGroups, 0, 1};

#define DXF_ENTITY_WRITER(fn, form) \
  MSG_ID fn(MDA_PTR ptr) { return dxf__WriteEntityFrame(ptr, &form); }
DXF_ENTITY_WRITER(dxf__WriteLine, dxf__LineForm)
DXF_ENTITY_WRITER(dxf__WritePoint, dxf__PointForm)
DXF_ENTITY_WRITER(dxf__WriteCircle, dxf__CircleForm)
DXF_ENTITY_WRITER(dxf__WriteArc, dxf__ArcForm)
DXF_ENTITY_WRITER(dxf__WriteTrace, dxf__TraceForm)
DXF_ENTITY_WRITER(dxf__WriteSolid, dxf__SolidForm)
DXF_ENTITY_WRITER(dxf__WriteText, dxf__TextForm)
DXF_ENTITY_WRITER(dxf__WriteShape, dxf__ShapeForm)
DXF_ENTITY_WRITER(dxf__Write3dLine, dxf__3dLineForm)
DXF_ENTITY_WRITER(dxf__Write3dFace, dxf__3dFaceForm)

dxf_EntityWriter dxf__EntityWriter(int family)
{
  switch (family) {
  case TXL_FAM_LINE: return dxf__WriteLine;
  case TXL_FAM_POINT: return dxf__WritePoint;
  case TXL_FAM_CIRCLE: return dxf__WriteCircle;
  case TXL_FAM_ARC: return dxf__WriteArc;
  case TXL_FAM_TRACE: return dxf__WriteTrace;
  case TXL_FAM_SOLID: return dxf__WriteSolid;
  case TXL_FAM_TEXT: return dxf__WriteText;
  case TXL_FAM_SHAPE: return dxf__WriteShape;
  case TXL_FAM_INSERT: return dxf__WriteInsert;
  case TXL_FAM_3DLINE: return dxf__Write3dLine;
  case TXL_FAM_3DFACE: return dxf__Write3dFace;
  case TXL_FAM_DIMENSION: return dxf__WriteDimension;
  case TXL_FAM_ATTDEF: return dxf__WriteAttdef;
  case TXL_FAM_VIEWPORT: return dxf__WriteViewport;
  }
  // The range test relies on the polyline family numbers from PLINE_3D to PLINE_BMESH being
  // consecutive, with no other family between them.
  if (family == TXL_FAM_POLYLINE || (family >= TXL_FAM_PLINE_3D && family <= TXL_FAM_PLINE_BMESH))
    return dxf__WritePolyline;
  // Gives null for a family that has no writer here either, so the caller must test the result
  // before calling it.
  return dxf__V13EntityWriter(family);
}
