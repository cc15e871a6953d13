/*
** gdx__iso_analytic.cpp -- iso-curves of planes, cylinders, cones,
** spheres and tori: straight lines as polylines, parallels, meridians
** and tube circles as arcs whose angle is the running parameter.
*/
#include <cmath>
#include <numbers>

#include "geometry/extract/gdx_iso.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

static const double gdx__pi = std::numbers::pi;

/* The frame of an analytic surface: unit axis z, unit reference x and
** y = z x x. */
static void gdx__IsoFrame(const double axis[3], const double ref[3], double x[3], double y[3], double z[3]) {
  mth_VecNormalize(3, axis, z);
  mth_VecNormalize(3, ref, x);
  double t[3];
  mth_VecCross(z, x, t);
  mth_VecNormalize(3, t, y);
}

/* A two-point straight iso-line stored with the owner. */
static MSG_ID gdx__IsoLine(MDA_PTR owner, int model, const double a[3], const double b[3], MDA_PTR *out) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return gdx__NewPolylineFromPoints(GDX_ISO_STORE, owner, 2, 0, pts, model, MODEL_SPACE_PNT_TOL, out);
}

static MSG_ID gdx__IsoPoint(MDA_PTR owner, int model, const double a[3], MDA_PTR *out) {
  return gdx__NewPolylineFromPoints(GDX_ISO_STORE, owner, 1, 0, a, model, MODEL_SPACE_PNT_TOL, out);
}

/* A ruling of a cylinder or cone at u = c from v0 to v1 (v0, v1 perhaps
** unbounded): points of the line through P(c, 0) and P(c, 1). */
static MSG_ID gdx__IsoRuling(const void *s, MDA_PTR owner, int model, double c, double v0, double v1,
                             MDA_PTR *out) {
  double p0[3], p1[3], a[3], b[3];
  MSG_ID st = gdx__EvalSurfacePnt(0, s, c, 0.0, p0);
  if (!st) {
    double range[4];
    if ((st = gdx__GetSurfaceParmRange(0, s, range))) return st;
    /* A bounded range may end before 1: its points are on the same line. */
    const double w = range[3] < DBL_MAX && range[3] > 0.0 ? range[3] : 1.0;
    if ((st = gdx__EvalSurfacePnt(0, s, c, w, p1))) return st;
    for (int i = 0; i < 3; i++) {
      const double d = (p1[i] - p0[i]) / w;
      a[i] = p0[i] + v0 * d;
      b[i] = p0[i] + v1 * d;
    }
    st = gdx__IsoLine(owner, model, a, b, out);
  }
  return st;
}

MSG_ID gdx__ExtractPlaneIsoCurve(int flags, const gdx_plane *s, int model, double c, MDA_PTR *out) {
  double y[3], t[3];
  mth_VecCross(s->axis_vec, s->ref_vec, t);
  if (mth_VecNormalize(3, t, y)) return gdx__Error(GDX_BADDATA);
  const bool unbounded = s->u_parm < 0.0 || s->v_parm < 0.0;
  const bool along_v = flags & GDX_ISO_ALONG_V;
  const double lo = unbounded ? -GDX__ISO_BIG : 0.0;
  const double hi = unbounded ? GDX__ISO_BIG : along_v ? s->v_parm : s->u_parm;
  double a[3], b[3];
  for (int i = 0; i < 3; i++) {
    if (along_v) {
      a[i] = s->center[i] + c * s->ref_vec[i] + lo * y[i];
      b[i] = s->center[i] + c * s->ref_vec[i] + hi * y[i];
    } else {
      a[i] = s->center[i] + lo * s->ref_vec[i] + c * y[i];
      b[i] = s->center[i] + hi * s->ref_vec[i] + c * y[i];
    }
  }
  return gdx__IsoLine(s->hdr.owner, model, a, b, out);
}

/* The circle of a cylinder or cone at v = c about its axis. */
static MSG_ID gdx__IsoParallel(const void *s, const double centre[3], const double axis[3], const double ref[3],
                               const double *radius, int model, double c, MDA_PTR *out) {
  const MDA_PTR owner = ((const gdx_header *)s)->owner;
  double x[3], y[3], z[3], P0[3], F[3], d;
  gdx__IsoFrame(axis, ref, x, y, z);
  MSG_ID st = gdx__EvalSurfacePnt(0, s, 0.0, c, P0);
  if (st) return st;
  gdx__AxisFoot(centre, z, P0, F, &d);
  if (radius) d = *radius;
  if (!radius && d < MODEL_SPACE_PNT_TOL) return gdx__IsoPoint(owner, model, F, out);
  return gdx__IsoArc(owner, model, d, 0.0, 2 * gdx__pi, x, y, z, F, out);
}

MSG_ID gdx__ExtractCylinderIsoCurve(int flags, const gdx_cylinder *s, int model, double c, MDA_PTR *out) {
  if (!(flags & GDX_ISO_ALONG_V)) return gdx__IsoParallel(s, s->center, s->axis_vec, s->ref_vec, &s->radius, model, c, out);
  const bool unbounded = s->top_parm < 0.0;
  return gdx__IsoRuling(s, s->hdr.owner, model, c, unbounded ? -GDX__ISO_BIG : 0.0,
                        unbounded ? GDX__ISO_BIG : s->top_parm, out);
}

MSG_ID gdx__ExtractConeIsoCurve(int flags, const gdx_cone *s, int model, double c, MDA_PTR *out) {
  if (!(flags & GDX_ISO_ALONG_V)) return gdx__IsoParallel(s, s->center, s->axis_vec, s->ref_vec, nullptr, model, c, out);
  const bool unbounded = s->top_parm < 0.0;
  return gdx__IsoRuling(s, s->hdr.owner, model, c, unbounded ? -GDX__ISO_BIG : 0.0,
                        unbounded ? GDX__ISO_BIG : s->top_parm, out);
}

MSG_ID gdx__ExtractSphereIsoCurve(int flags, const gdx_sphere *s, int model, double c, MDA_PTR *out) {
  if (!(flags & GDX_ISO_ALONG_V)) return gdx__IsoParallel(s, s->center, s->axis_vec, s->ref_vec, nullptr, model, c, out);
  /* The meridian at u = c: from the south pole to the north pole. */
  double x[3], y[3], z[3], P0[3], e[3], t[3], w[3];
  gdx__IsoFrame(s->axis_vec, s->ref_vec, x, y, z);
  MSG_ID st = gdx__EvalSurfacePnt(0, s, c, 0.0, P0);
  if (st) return st;
  mth_VecSub(3, P0, s->center, t);
  if (mth_VecNormalize(3, t, e)) return gdx__Error(GDX_BADDATA);
  mth_VecCross(e, z, t);
  mth_VecNormalize(3, t, w);
  return gdx__IsoArc(s->hdr.owner, model, s->radius, -gdx__pi / 2, gdx__pi / 2, e, z, w, s->center, out);
}

MSG_ID gdx__ExtractTorusIsoCurve(int flags, const gdx_torus *s, int model, double c, MDA_PTR *out) {
  double x[3], y[3], z[3], P0[3], e[3], t[3], w[3], F[3], d;
  gdx__IsoFrame(s->axis_vec, s->ref_vec, x, y, z);
  MSG_ID st;
  if (!(flags & GDX_ISO_ALONG_V)) {
    /* The tube circle at v = c. */
    if ((st = gdx__EvalSurfacePnt(0, s, 0.0, c, P0))) return st;
    mth_VecSub(3, P0, s->center, t);
    if (mth_VecNormalize(3, t, e)) return gdx__Error(GDX_BADDATA);
    mth_VecCross(e, z, t);
    mth_VecNormalize(3, t, w);
    for (int i = 0; i < 3; i++) F[i] = s->center[i] + s->maj_radius * e[i];
    return gdx__IsoArc(s->hdr.owner, model, s->min_radius, 0.0, 2 * gdx__pi, e, z, w, F, out);
  }
  /* The circle about the axis at u = c, running clockwise about it. */
  if ((st = gdx__EvalSurfacePnt(0, s, c, 0.0, P0))) return st;
  gdx__AxisFoot(s->center, z, P0, F, &d);
  if (d < MODEL_SPACE_PNT_TOL) return gdx__IsoPoint(s->hdr.owner, model, F, out);
  mth_VecSub(3, P0, F, t);
  mth_VecNormalize(3, t, e);
  double nz[3] = {-z[0], -z[1], -z[2]};
  mth_VecCross(nz, e, t);
  mth_VecNormalize(3, t, w);
  return gdx__IsoArc(s->hdr.owner, model, d, 0.0, 2 * gdx__pi, e, w, nz, F, out);
}
