/*
** txli_convert.cpp -- a drawing-database curve or surface into an entity
** of the geometry library: the dispatch by record class, the thickness
** case, the transformation step, and the object coordinate system, arc
** angle, matrix scale and arc-to-ellipse workers.
*/
#include <cmath>
#include <numbers>

#include "drawingdb/ddb.h"
#include "geometry/gdx.h"
#include "input/txli_conv.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kFirstClass = TXL_FAM_LINE;         /* 300 */
constexpr int kLastClass = TXL_FAM_PLINE_BMESH;   /* 333 */

/* One converter per class 300 .. 333; null makes nothing. */
const txli__Converter kConverters[kLastClass - kFirstClass + 1] = {
    txli__ConvertLine,              /* 300 LINE */
    txli__ConvertPoint,             /* 301 POINT */
    txli__ConvertCircle,            /* 302 CIRCLE */
    txli__ConvertArc,               /* 303 ARC */
    nullptr, nullptr, nullptr, nullptr, nullptr, /* 304 .. 308 */
    txli__ConvertPolyline2D,        /* 309 POLYLINE (2-D) */
    nullptr,                        /* 310 */
    txli__Convert3DFace,            /* 311 3DFACE */
    nullptr,                        /* 312 */
    txli__ConvertEllipse,           /* 313 ELLIPSE */
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, /* 314 .. 319 */
    txli__ConvertSpline,            /* 320 SPLINE */
    nullptr, nullptr, nullptr, nullptr, /* 321 .. 324 */
    txli__ConvertPolyline3D,        /* 325 3-D polyline */
    txli__ConvertPolyline2D,        /* 326 curve-fit 2-D polyline */
    txli__ConvertSplineFitPolyline, /* 327 spline-fit 2-D */
    txli__ConvertSplineFitPolyline, /* 328 spline-fit 3-D */
    txli__ConvertSplineFitPolyline, /* 329 3-D Bezier */
    txli__ConvertPolygonMesh,       /* 330 polygon mesh */
    txli__ConvertPolyfaceMesh,      /* 331 polyface mesh */
    txli__ConvertSmoothMesh,        /* 332 smoothed mesh */
    txli__ConvertBezierMesh,        /* 333 Bezier mesh */
};

/* The classes whose thickness makes an extruded surface. */
bool txli__Extrudes(int cls)
{
  switch (cls) {
  case TXL_FAM_LINE: case TXL_FAM_POINT: case TXL_FAM_CIRCLE: case TXL_FAM_ARC:
  case TXL_FAM_POLYLINE: case TXL_FAM_3DFACE: case TXL_FAM_ELLIPSE: case TXL_FAM_SPLINE:
    return true;
  default:
    return false;
  }
}

MSG_ID txli__CleanupError(int line)
{
  return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, "txli_convert.cpp", line);
}

double txli__Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void txli__Cross(const double a[3], const double b[3], double out[3])
{
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  out[0] = c[0], out[1] = c[1], out[2] = c[2];
}

double txli__Dot(const double a[3], const double b[3])
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void txli__Identity(double m[12])
{
  for (int i = 0; i < 12; i++) m[i] = (i == 0 || i == 5 || i == 10) ? 1.0 : 0.0;
}

/* a followed by b: (a o b)(p) = a(b(p)). */
void txli__Concat(const double a[12], const double b[12], double out[12])
{
  double r[12];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 4; j++) {
      double s = j == 3 ? a[4 * i + 3] : 0.0;
      for (int k = 0; k < 3; k++) s += a[4 * i + k] * b[4 * k + j];
      r[4 * i + j] = s;
    }
  }
  for (int i = 0; i < 12; i++) out[i] = r[i];
}

/* Mesh and shell points moved in place; other kinds are left alone. */
MSG_ID txli__TransformPointSet(MDA_PTR entity, int kind, const double matrix[12])
{
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(MDA_LOCK_WRITE, entity, &data);
  if (st) return st;
  bool changed = false;
  if (kind == GDX_RECT_MESH) {
    gdx_rect_mesh *m = (gdx_rect_mesh *)data;
    /* Row by row: the rows need not follow each other in memory. */
    if (m->mesh_points && m->num_u_points > 0 && m->num_v_points > 0) {
      for (int i = 0; i < m->num_u_points; i++)
        if (m->mesh_points[i])
          gdx_TransformPoints(0, m->num_v_points, matrix, &m->mesh_points[i][0][0],
                              &m->mesh_points[i][0][0]);
      changed = true;
    }
  } else {
    gdx_poly_shell *s = (gdx_poly_shell *)data;
    if (s->points && s->num_points > 0) {
      gdx_TransformPoints(0, s->num_points, matrix, &s->points[0][0], &s->points[0][0]);
      changed = true;
    }
  }
  if (mda_UnlockEntity(changed ? MDA_UNLOCK_MODIFIED : 0, entity))
    return txli__CleanupError(__LINE__);
  return 0;
}

/* The transformation step on what the dispatch made; an arc that an
** uneven scale turns into an ellipse is replaced in *result. */
MSG_ID txli__Transform(const double matrix[12], MDA_PTR *result)
{
  /* Refused for every kind alike, as the library refuses it for curves
  ** and surfaces: mesh points would become no numbers. */
  for (int i = 0; i < 12; i++)
    if (!std::isfinite(matrix[i])) return msg_Issue(0, GDX_BADDATA, MSG_ERROR);
  int family = 0, member = 0;
  MSG_ID st = mda_GetPtrType(*result, &family, &member);
  if (st) return st;
  const int kind = (int)DTF_MAKE(family, 0);
  if (kind == GDX_ARC) {
    double sx, sy, sz;
    txli__MatrixScales(matrix, &sx, &sy, &sz);
    if (std::fabs(sx - sy) <= ZERO_TOL && std::fabs(sz - sy) <= ZERO_TOL)
      return gdx_TransformCurve(0, *result, matrix);
    MDA_PTR ellipse = MDA_NULL_PTR;
    if ((st = txli__ArcToEllipse(0, *result, matrix, &ellipse))) return st;
    if ((st = mda_DeleteEntity(0, *result))) {
      /* The arc stays the result; the ellipse is not wanted. */
      if (mda_DeleteEntity(0, ellipse)) return txli__CleanupError(__LINE__);
      return st;
    }
    *result = ellipse;
    return 0;
  }
  if (GDX_IS_CURVE(kind)) return gdx_TransformCurve(0, *result, matrix);
  if (GDX_IS_SURFACE(kind)) return gdx_TransformSurface(0, *result, matrix);
  if (kind == GDX_RECT_MESH || kind == GDX_POLY_SHELL)
    return txli__TransformPointSet(*result, kind, matrix);
  return 0;
}

/* The base curve of a surface that could not be made goes again. */
MSG_ID txli__DropBase(MDA_PTR base, MSG_ID st)
{
  if (gdx_DeleteEntity(0, base)) return txli__CleanupError(__LINE__);
  return st;
}

} // namespace

MSG_ID txli_ConvertToGeometry(int flags, MDA_PTR entity, const double *matrix, int model,
                              MDA_PTR *result)
{
  int cls = 0, member = 0;
  MSG_ID st = mda_GetPtrType(entity, &cls, &member);
  if (st) return st;
  MDA_PTR made = MDA_NULL_PTR;
  if (!(flags & TXLI_CONVERT_NO_THICKNESS) && member != 0) {
    if (member != 1 || !txli__Extrudes(cls)) return 0;
    st = txli__ExtrudeByThickness(flags, entity, model, &made);
  } else {
    if (cls < kFirstClass || cls > kLastClass || !kConverters[cls - kFirstClass]) return 0;
    st = kConverters[cls - kFirstClass](flags, entity, model, &made);
  }
  if (st) return st;
  if (MDA_PTR_IS_NULL(made)) return 0;
  *result = made;
  if (!matrix) return 0;
  return txli__Transform(matrix, result);
}

/* The base made without thickness is extruded along the unit extrusion
** direction over the thickness's length; a negative thickness extrudes
** the other way (a surface of length 0 or less would be unbounded).  A
** base that is not a curve (the shell of a 3DFACE) cannot generate an
** extruded surface and is the result as it is. */
MSG_ID txli__ExtrudeByThickness(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  (void)flags;
  *out = MDA_NULL_PTR;
  /* No matrix: the identity would leave the base as it is. */
  MDA_PTR base = MDA_NULL_PTR;
  MSG_ID st = txli_ConvertToGeometry(TXLI_CONVERT_NO_THICKNESS, record, nullptr, model, &base);
  if (st || MDA_PTR_IS_NULL(base)) return st;
  int family = 0, member = 0;
  if ((st = mda_GetPtrType(base, &family, &member)) == 0 &&
      !GDX_IS_CURVE(DTF_MAKE(family, 0))) {
    *out = base;
    return 0;
  }

  void *data = nullptr;
  if (!st) st = mda_LockEntity(0, record, &data);
  if (st) return txli__DropBase(base, st);
  const txl_EntityPrefix *p = (const txl_EntityPrefix *)data;
  double vec[3] = {p->eh.extrusion[0], p->eh.extrusion[1], p->eh.extrusion[2]};
  double thickness = p->eh.thickness;
  const MDA_PTR owner = p->rh.owner;
  if (mda_UnlockEntity(0, record)) return txli__DropBase(base, txli__CleanupError(__LINE__));

  const double length = txli__Length(vec);
  if (length >= ZERO_TOL && std::isfinite(length)) {
    for (double &c : vec) c /= length;
  } else if (std::isfinite(length)) {
    vec[0] = 0.0, vec[1] = 0.0, vec[2] = 1.0;
  }
  if (thickness < 0.0) {
    for (double &c : vec) c = -c;
    thickness = -thickness;
  }
  if (thickness == 0.0) {
    /* A record that claims a thickness it does not hold: its curve. */
    *out = base;
    return 0;
  }
  /* A thickness or direction that is not finite is refused here. */
  if ((st = gcr_ExtSurf(0, owner, vec, base, thickness, model, out)))
    return txli__DropBase(base, st);
  return 0;
}

MSG_ID txli__OcsMatrix(const double extrusion[3], double matrix[12])
{
  txli__Identity(matrix);
  double a[3], b[3], n[3];
  if (!txl_OcsAxes(extrusion, MODEL_SPACE_PNT_TOL, a, b, n)) return 0;
  for (int r = 0; r < 3; r++) {
    matrix[4 * r] = a[r];
    matrix[4 * r + 1] = b[r];
    matrix[4 * r + 2] = n[r];
  }
  return 0;
}

/* Whole turns are taken off in one step (fmod), so an angle of any size
** costs the same.  The start goes into [0, 2 pi) exactly: the arc
** constructor refuses one outside [0, 2 pi], which a start within tol
** below 0 or above 2 pi would be.  The end then lies in
** (start - tol, start + 2 pi + tol], and an end within tol of the start
** makes a full turn. */
MSG_ID txli__NormalizeArcAngles(double *start, double *end, double tol)
{
  double s = *start, e = *end;
  if (!std::isfinite(s) || !std::isfinite(e)) return 0;
  if (s < 0.0 || s >= kTwoPi) {
    s = std::fmod(s, kTwoPi);
    if (s < 0.0) s += kTwoPi;
    if (s >= kTwoPi) s = 0.0;   /* a tiny negative start rounds up to 2 pi */
  }
  if (e <= s - tol || e > s + tol + kTwoPi) {
    double d = std::fmod(e - s, kTwoPi);
    if (d <= -tol) d += kTwoPi;
    e = s + d;
  }
  if (std::fabs(e - s) < tol) e += kTwoPi;
  *start = s;
  *end = e;
  return 0;
}

MSG_ID txli__MatrixScales(const double matrix[12], double *sx, double *sy, double *sz)
{
  double *out[3] = {sx, sy, sz};
  for (int j = 0; j < 3; j++) {
    const double col[3] = {matrix[j], matrix[4 + j], matrix[8 + j]};
    *out[j] = txli__Length(col);
  }
  return 0;
}

/* The arc's points under its own placement and the matrix are
** c + u cos t + v sin t with u and v the images of its radius along the
** local x and y axes.  Turning the parameter by phi makes the two
** semi-axes a and b perpendicular, so the ellipse is exact for any
** matrix and any placement of the arc: radii |a| and |b|, a rigid
** placement with columns a / |a|, b / |b| and their cross product, its
** translation the image of the centre. */
MSG_ID txli__ArcToEllipse(int flags, MDA_PTR arc, const double matrix[12], MDA_PTR *out)
{
  (void)flags;
  *out = MDA_NULL_PTR;
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(0, arc, &data);
  if (st) return st;
  const gdx_arc *a = (const gdx_arc *)data;
  double n[12];
  if (a->matrix) txli__Concat(matrix, a->matrix, n);
  else for (int i = 0; i < 12; i++) n[i] = matrix[i];
  const double r = a->radius, t0 = a->start_angle, t1 = a->end_angle;
  const double local[3] = {a->center[0], a->center[1], a->z_depth};
  const MDA_PTR owner = a->hdr.owner;
  if (mda_UnlockEntity(0, arc)) return txli__CleanupError(__LINE__);

  double c[3], u[3], v[3];
  gdx_TransformPoints(0, 1, n, local, c);
  for (int i = 0; i < 3; i++) {
    u[i] = r * n[4 * i];
    v[i] = r * n[4 * i + 1];
  }
  const double phi = 0.5 * std::atan2(2.0 * txli__Dot(u, v), txli__Dot(u, u) - txli__Dot(v, v));
  const double cp = std::cos(phi), sp = std::sin(phi);
  double ax[3], bx[3];
  for (int i = 0; i < 3; i++) {
    ax[i] = u[i] * cp + v[i] * sp;
    bx[i] = v[i] * cp - u[i] * sp;
  }
  const double r1 = txli__Length(ax), r2 = txli__Length(bx);
  double place[12];
  txli__Identity(place);
  if (r1 > ZERO_TOL && r2 > ZERO_TOL) {
    double x[3], y[3], z[3];
    for (int i = 0; i < 3; i++) x[i] = ax[i] / r1, y[i] = bx[i] / r2;
    txli__Cross(x, y, z);
    for (int i = 0; i < 3; i++) {
      place[4 * i] = x[i];
      place[4 * i + 1] = y[i];
      place[4 * i + 2] = z[i];
    }
  }
  for (int i = 0; i < 3; i++) place[4 * i + 3] = c[i];
  /* Radii within ZERO_TOL of 0 are refused by the constructor. */
  const double centre[2] = {0.0, 0.0};
  return gcr_EllipticalConic(0, owner, centre, 0.0, r1, r2, t0 - phi, t1 - phi, place,
                             MDA_PTR_MODEL(arc), out);
}
