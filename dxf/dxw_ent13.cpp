/*
** dxw_ent13.cpp -- the writers of the twelve entity types that only
** version-13 files hold, in the frame every entity writer shares: the
** constants table (entity names and subclass markers), ELLIPSE, MTEXT,
** OLEFRAME, RAY, XLINE, SPLINE, TOLERANCE and the modeler entities
** 3DSOLID, BODY and REGION.  LEADER and MLINE, which name other records,
** are in dxw_ent13ref.cpp.
**
** These writers write their subclass marker whatever the drawing's
** version: the ENTITIES section and the BLOCK writer send them records
** only when the file is of version 13.
**
** Records come from the output direction and from the file readers, so
** nothing in them is trusted: an array is read only through a count that
** is positive and an array that is there (anything else is reported and
** written as count 0), and a fixed-size text only within its size.
*/
#include <cstring>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"

#define TRY(x) do { if (x) return DXW_LINE_FAILED; } while (0)

static MSG_ID dxf__EllipseGroups(void *r);
static MSG_ID dxf__MtextGroups(void *r);
static MSG_ID dxf__OleFrameGroups(void *r);
static MSG_ID dxf__RayGroups(void *r);
static MSG_ID dxf__SplineGroups(void *r);
static MSG_ID dxf__ToleranceGroups(void *r);
static MSG_ID dxf__ModelerGroups(void *r);

typedef struct dxf_V13Type {
  const char *name;             /* group 0 */
  const char *marker;           /* group 100 */
  MSG_ID (*groups)(void *record);
} dxf_V13Type;

/* The writer's constants for these types, one row per family from
** ELLIPSE (313) to REGION (324).  Names and markers are those of the
** published DXF format: the published DXF reference, its ENTITIES
** section, the group-code table of each entity (the same texts since
** release 13). */
static const dxf_V13Type dxf__V13Types[] = {
  {"ELLIPSE", "AcDbEllipse", dxf__EllipseGroups},  /* DXF Reference: ELLIPSE group codes */
  {"LEADER", "AcDbLeader", dxf__LeaderGroups},  /* DXF Reference: LEADER group codes */
  {"MLINE", "AcDbMline", dxf__MlineGroups},  /* DXF Reference: MLINE group codes */
  {"MTEXT", "AcDbMText", dxf__MtextGroups},  /* DXF Reference: MTEXT group codes */
  {"OLEFRAME", "AcDbOleFrame", dxf__OleFrameGroups},  /* DXF Reference: OLEFRAME group codes */
  {"RAY", "AcDbRay", dxf__RayGroups},  /* DXF Reference: RAY group codes */
  {"XLINE", "AcDbXline", dxf__RayGroups},  /* DXF Reference: XLINE group codes */
  {"SPLINE", "AcDbSpline", dxf__SplineGroups},  /* DXF Reference: SPLINE group codes */
  {"TOLERANCE", "AcDbFcf", dxf__ToleranceGroups},  /* DXF Reference: TOLERANCE group codes */
  /* DXF Reference: 3DSOLID, BODY and REGION group codes -- one marker
  ** for the three. */
  {"3DSOLID", "AcDbModelerGeometry", dxf__ModelerGroups},
  {"BODY", "AcDbModelerGeometry", dxf__ModelerGroups},
  {"REGION", "AcDbModelerGeometry", dxf__ModelerGroups},
};

int dxf__IsV13Only(int family)
{
  return family >= TXL_FAM_ELLIPSE && family <= TXL_FAM_REGION;
}

/* The marker, then the type's own groups; the family comes from the
** record's header, which the frame has locked. */
static MSG_ID dxf__V13Groups(void *r)
{
  const txl_EntityPrefix *e = (const txl_EntityPrefix *)r;
  int family = DTF_FAMILY(e->rh.type);
  if (!dxf__IsV13Only(family)) return DXW_LINE_FAILED;
  const dxf_V13Type *t = &dxf__V13Types[family - TXL_FAM_ELLIPSE];
  TRY(dxf__Text(100, t->marker));
  return t->groups(r);
}

/* The frame every entity writer shares, with the marker written by
** the groups (always) and the extrusion by each type where it belongs. */
static MSG_ID dxf__WriteV13(MDA_PTR ptr, int family)
{
  const dxf_EntityForm form = {dxf__V13Types[family - TXL_FAM_ELLIPSE].name, nullptr,
                               dxf__V13Groups, 0, 1};
  return dxf__WriteEntityFrame(ptr, &form);
}

#define DXF_V13_WRITER(fn, family) \
  MSG_ID fn(MDA_PTR ptr) { return dxf__WriteV13(ptr, family); }
DXF_V13_WRITER(dxf__WriteEllipse, TXL_FAM_ELLIPSE)
DXF_V13_WRITER(dxf__WriteLeader, TXL_FAM_LEADER)
DXF_V13_WRITER(dxf__WriteMLine, TXL_FAM_MLINE)
DXF_V13_WRITER(dxf__WriteMText, TXL_FAM_MTEXT)
DXF_V13_WRITER(dxf__WriteOleFrame, TXL_FAM_OLEFRAME)
DXF_V13_WRITER(dxf__WriteRay, TXL_FAM_RAY)
DXF_V13_WRITER(dxf__WriteXline, TXL_FAM_XLINE)
DXF_V13_WRITER(dxf__WriteSpline, TXL_FAM_SPLINE)
DXF_V13_WRITER(dxf__WriteTolerance, TXL_FAM_TOLERANCE)
DXF_V13_WRITER(dxf__Write3dSolid, TXL_FAM_3DSOLID)
DXF_V13_WRITER(dxf__WriteBody, TXL_FAM_BODY)
DXF_V13_WRITER(dxf__WriteRegion, TXL_FAM_REGION)

dxf_EntityWriter dxf__V13EntityWriter(int family)
{
  static const dxf_EntityWriter writers[] = {
    dxf__WriteEllipse, dxf__WriteLeader, dxf__WriteMLine, dxf__WriteMText,
    dxf__WriteOleFrame, dxf__WriteRay, dxf__WriteXline, dxf__WriteSpline,
    dxf__WriteTolerance, dxf__Write3dSolid, dxf__WriteBody, dxf__WriteRegion,
  };
  return dxf__IsV13Only(family) ? writers[family - TXL_FAM_ELLIPSE] : nullptr;
}

/* The count a loop may use over an array of a record: the stored count
** when it is positive and its array is there, else 0.  A negative count,
** or a positive one whose array is missing, is reported. */
int32_t dxf__ItemCount(const void *record, int32_t count, const void *items, const char *what)
{
  if (count == 0 || (count > 0 && items)) return count;
  const txl_RecordHeader *rh = (const txl_RecordHeader *)record;
  dxf__WriteError(0, DXW_BAD_COUNT, (unsigned)rh->self, DTF_FAMILY(rh->type),
                  DTF_MEMBER(rh->type), what, count);
  return 0;
}

static MSG_ID dxf__EllipseGroups(void *r)
{
  txl_EllipseRec *t = (txl_EllipseRec *)r;
  TRY(dxf__Point(10, t->centre, 3));
  TRY(dxf__Point(11, t->major, 3));
  TRY(dxf__Real(40, t->ratio));
  TRY(dxf__Real(41, t->start_param));
  TRY(dxf__Real(42, t->end_param));
  return dxf__PutExtrusion(&t->p.eh);
}

/* The chunks in order, each but the last as group 3, the last as 1. */
static MSG_ID dxf__MtextGroups(void *r)
{
  txl_MtextRec *t = (txl_MtextRec *)r;
  TRY(dxf__Point(10, t->insert, 3));
  TRY(dxf__Real(40, t->height));
  TRY(dxf__Real(41, t->width));
  TRY(dxf__Int(71, t->attachment));
  TRY(dxf__Int(72, t->direction));
  TRY(dxf__Point(11, t->xdir, 3));
  if (!dxf__IsDefaultStyle(t->style)) TRY(dxf__TextN(7, t->style, TXL_NAME_LEN));
  int32_t n = dxf__ItemCount(t, t->chunk_count, t->chunks, "text chunk");
  for (int32_t i = 0; i < n; i++)
    TRY(dxf__TextN(i + 1 < n ? 3 : 1, t->chunks[i], TXL_MTEXT_CHUNK));
  return dxf__PutExtrusion(&t->p.eh);
}

static MSG_ID dxf__OleFrameGroups(void *r)
{
  return dxf__PutExtrusion(&((txl_OleFrameRec *)r)->p.eh);
}

/* RAY and XLINE: a point and a direction. */
static MSG_ID dxf__RayGroups(void *r)
{
  txl_RayRec *t = (txl_RayRec *)r;
  TRY(dxf__Point(10, t->point, 3));
  TRY(dxf__Point(11, t->direction, 3));
  return dxf__PutExtrusion(&t->p.eh);
}

/* A spline is written as rational when any of its control points' weights
** differs from 1.0; the stored flags are written as they are. */
static MSG_ID dxf__SplineGroups(void *r)
{
  txl_SplineRec *t = (txl_SplineRec *)r;
  int32_t nk = dxf__ItemCount(t, t->knot_count, t->knots, "knot");
  int32_t nc = dxf__ItemCount(t, t->ctrl_count, t->ctrl, "control point");
  int32_t nf = dxf__ItemCount(t, t->fit_count, t->fit, "fit point");
  int rational = 0;
  for (int32_t i = 0; t->weights && i < nc && !rational; i++) rational = t->weights[i] != 1.0;
  TRY(dxf__PutExtrusion(&t->p.eh));
  TRY(dxf__Int(70, t->flags));
  TRY(dxf__Int(71, t->degree));
  TRY(dxf__Int(72, nk));
  TRY(dxf__Int(73, nc));
  TRY(dxf__Int(74, nf));
  TRY(dxf__Real(42, t->knot_tol));
  TRY(dxf__Real(43, t->ctrl_tol));
  TRY(dxf__Real(44, t->fit_tol));
  if (t->tangents & 1) TRY(dxf__Point(12, t->start_tangent, 3));
  if (t->tangents & 2) TRY(dxf__Point(13, t->end_tangent, 3));
  for (int32_t i = 0; i < nk; i++) TRY(dxf__Real(40, t->knots[i]));
  for (int32_t i = 0; i < nc; i++) {
    TRY(dxf__Point(10, t->ctrl[i], 3));
    if (rational) TRY(dxf__Real(41, t->weights[i]));
  }
  for (int32_t i = 0; i < nf; i++) TRY(dxf__Point(11, t->fit[i], 3));
  return 0;
}

static MSG_ID dxf__ToleranceGroups(void *r)
{
  txl_ToleranceRec *t = (txl_ToleranceRec *)r;
  TRY(dxf__TextN(3, t->style, TXL_NAME_LEN));
  TRY(dxf__Point(10, t->insert, 3));
  const double *d = t->xdir;
  if (!(d[0] == 1.0 && dxf__IsZero(d[1]) && dxf__IsZero(d[2]))) TRY(dxf__Point(11, d, 3));
  TRY(dxf__Text(1, t->text ? t->text : ""));
  return dxf__PutExtrusion(&t->p.eh);
}

/* The modeler data: per record its first line as group 1, each further
** line as group 3. */
static MSG_ID dxf__ModelerGroups(void *r)
{
  txl_ModelerRec *t = (txl_ModelerRec *)r;
  TRY(dxf__Int(70, t->version));
  int32_t n = dxf__ItemCount(t, t->record_count, t->records, "modeler record");
  for (int32_t i = 0; i < n; i++) {
    const txl_ModelerRecord *m = &t->records[i];
    int32_t lines = dxf__ItemCount(t, m->line_count, m->lines, "modeler line");
    for (int32_t j = 0; j < lines; j++) TRY(dxf__Text(j == 0 ? 1 : 3, m->lines[j] ? m->lines[j] : ""));
  }
  return dxf__PutExtrusion(&t->p.eh);
}
