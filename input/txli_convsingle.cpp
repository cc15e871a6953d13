/*
** txli_convsingle.cpp -- the converters of the single drawing entities:
** LINE, POINT, CIRCLE, ARC, ELLIPSE and 3DFACE into polylines, arcs,
** ellipses and a polygon shell of the geometry library.
**
** Each converter copies what it needs out of the locked record and
** unlocks it before it builds anything, so a failure later holds no lock;
** work blocks go to the constructor, which keeps them or frees them.
*/
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "drawingdb/ddb.h"
#include "geometry/gdx.h"
#include "input/txli_conv.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

MSG_ID txli__CleanupError(int line)
{
  return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, "txli_convsingle.cpp", line);
}

/* Copies the record's layout T out of the locked record. */
template <typename T>
MSG_ID txli__ReadRecord(MDA_PTR record, T *copy)
{
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(0, record, &data);
  if (st) return st;
  std::memcpy((void *)copy, data, sizeof(T));
  if (mda_UnlockEntity(0, record)) return txli__CleanupError(__LINE__);
  return 0;
}

/* A polyline of n points (x, y, z each) in a new block that the
** constructor takes over. */
MSG_ID txli__MakePolyline(MDA_PTR owner, int n, const double *points, int model, MDA_PTR *out)
{
  gdx_point *block = nullptr;
  MSG_ID st = mda_AllocMemory(0, nullptr, (uint32_t)(n * sizeof(gdx_point)), &block);
  if (st) return st;
  std::memcpy(block, points, n * sizeof(gdx_point));
  return gcr_Polyline(0, owner, n, block, model, out);
}

double txli__Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void txli__Cross(const double a[3], const double b[3], double out[3])
{
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

/* The points are world points, as a LINE holds them. */
MSG_ID txli__ConvertLine(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  (void)flags;
  *out = MDA_NULL_PTR;
  txl_LineRec r;
  MSG_ID st = txli__ReadRecord(record, &r);
  if (st) return st;
  const double points[6] = {r.start[0], r.start[1], r.start[2], r.end[0], r.end[1], r.end[2]};
  return txli__MakePolyline(r.p.rh.owner, 2, points, model, out);
}

MSG_ID txli__ConvertPoint(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  (void)flags;
  *out = MDA_NULL_PTR;
  txl_PointRec r;
  MSG_ID st = txli__ReadRecord(record, &r);
  if (st) return st;
  double ocs[12], point[3];
  txli__OcsMatrix(r.p.eh.extrusion, ocs);
  gdx_TransformPoints(0, 1, ocs, r.location, point);
  return txli__MakePolyline(r.p.rh.owner, 1, point, model, out);
}

MSG_ID txli__ConvertCircle(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  (void)flags;
  *out = MDA_NULL_PTR;
  txl_CircleRec r;
  MSG_ID st = txli__ReadRecord(record, &r);
  if (st) return st;
  double ocs[12];
  txli__OcsMatrix(r.p.eh.extrusion, ocs);
  return gcr_Arc(0, r.p.rh.owner, r.centre, r.centre[2], r.radius, 0.0, kTwoPi, ocs, model, out);
}

MSG_ID txli__ConvertArc(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  (void)flags;
  *out = MDA_NULL_PTR;
  txl_ArcRec r;
  MSG_ID st = txli__ReadRecord(record, &r);
  if (st) return st;
  double ocs[12];
  txli__OcsMatrix(r.p.eh.extrusion, ocs);
  double start = r.start_angle * (1.0 / 360.0) * kTwoPi;
  double end = r.end_angle * (1.0 / 360.0) * kTwoPi;
  txli__NormalizeArcAngles(&start, &end, ANGLE_TOL);
  return gcr_Arc(0, r.p.rh.owner, r.centre, r.centre[2], r.radius, start, end, ocs, model, out);
}

/* The frame keeps the major axis as x.  The extrusion gives z; where it
** is not perpendicular to the major axis (a file's rounding, or worse)
** y = z x x is normalised and z rebuilt from x and y, so the placement
** stays a rotation and the rigid inverse below stays its inverse.  A zero
** extrusion counts as (0, 0, 1); one along the major axis takes the
** perpendicular that the arbitrary-axis rule gives.  A major axis of zero
** length leaves the identity frame and a radius the constructor refuses. */
MSG_ID txli__ConvertEllipse(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  (void)flags;
  *out = MDA_NULL_PTR;
  txl_EllipseRec r;
  MSG_ID st = txli__ReadRecord(record, &r);
  if (st) return st;
  const double r1 = txli__Length(r.major);
  double frame[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  if (r1 > ZERO_TOL && std::isfinite(r1)) {
    double x[3], y[3], z[3];
    for (int i = 0; i < 3; i++) x[i] = r.major[i] / r1;
    const double lz = txli__Length(r.p.eh.extrusion);
    for (int i = 0; i < 3; i++) z[i] = lz > ZERO_TOL ? r.p.eh.extrusion[i] / lz : (i == 2);
    txli__Cross(z, x, y);
    double ly = txli__Length(y);
    if (!(ly > ZERO_TOL)) {
      double ocs[12];
      txli__OcsMatrix(x, ocs);
      const double a[3] = {ocs[0], ocs[4], ocs[8]};
      txli__Cross(a, x, y);
      ly = txli__Length(y);
    }
    if (ly > ZERO_TOL) {
      for (double &c : y) c /= ly;
      txli__Cross(x, y, z);
      for (int i = 0; i < 3; i++) {
        frame[4 * i] = x[i];
        frame[4 * i + 1] = y[i];
        frame[4 * i + 2] = z[i];
      }
    }
  }
  double c[3];
  gdx_TransformPoints(GDX_XFORM_INVERSE, 1, frame, r.centre, c);
  return gcr_EllipticalConic(0, r.p.rh.owner, c, c[2], r1, r.ratio * r1, r.start_param,
                             r.end_param, frame, model, out);
}

/* One quadrilateral of the four corners as stored. */
MSG_ID txli__Convert3DFace(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  (void)flags;
  *out = MDA_NULL_PTR;
  txl_SolidRec r;
  MSG_ID st = txli__ReadRecord(record, &r);
  if (st) return st;
  gdx_point *points = nullptr;
  gdx_pair *parms = nullptr;
  gdx_polygon *polygon = nullptr;
  int32_t *indices = nullptr;
  st = mda_AllocMemory(0, nullptr, 4 * sizeof(gdx_point), &points);
  if (!st) st = mda_AllocMemory(0, nullptr, 4 * sizeof(gdx_pair), &parms);
  if (!st) st = mda_AllocMemory(0, nullptr, sizeof(gdx_polygon), &polygon);
  if (!st) st = mda_AllocMemory(0, nullptr, 4 * sizeof(int32_t), &indices);
  if (st) {
    /* Blocks the constructor never saw are still ours. */
    MSG_ID cl = 0;
    for (void *b : {(void *)points, (void *)parms, (void *)polygon})
      if (b && mda_FreeMemory(0, b)) cl = txli__CleanupError(__LINE__);
    return cl ? cl : st;
  }
  std::memcpy(points, r.corner, sizeof r.corner);
  for (int i = 0; i < 4; i++) indices[i] = i;   /* parms stay (0, 0) */
  polygon->num_polygon_pnts = 4;
  polygon->polygon_pnts = indices;
  return gcr_PolyShell(0, r.p.rh.owner, 4, points, parms, 1, polygon, model, out);
}
