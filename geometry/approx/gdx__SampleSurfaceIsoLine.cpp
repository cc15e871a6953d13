/*
** gdx__SampleSurfaceIsoLine.cpp -- one iso-line of any surface between
** two values of its running parameter, by the surface's kind: circles
** and straight lines of the analytic kinds stepped from the first value
** to the second, the others through their own line samplers.  A line
** asked from a larger value to a smaller one is sampled upwards and
** handed back reversed, so it holds the same points whichever way it is
** asked for.  The analytic kinds serve a rectangular trimmed surface over
** them too, their pairs then normalised over the trim bounds.
*/
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/approx/gdx_approx.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

namespace {

const double kTwoPi = 2 * std::numbers::pi;

/* Points of a circle of radius r over sweep under the workspace's
** method (the number of points, the points per segment, or the chord
** count of the tolerance). */
MSG_ID CircleCount(double r, double sweep, int *n) {
  const gdx_approx_ws *ws = gdx__approx_top;
  if (ws->method == GDX_APPROX_TOLERANCE) {
    double step;
    MSG_ID st = gdx__ArcNumSegs(0.0, std::fabs(sweep), std::fabs(r), &step, n);
    if (st) return st;
    if (*n < 2) *n = 2;
    return 0;
  }
  *n = gdx__SettingsCount(false, ws->method == GDX_APPROX_PNTS_PER_SEG);
  return 0;
}

/* n points stepped from a to b (the last exactly b) at the fixed c,
** evaluated by eval with the caller's mode, each with its pair normalised
** over bounds (u0, u1, v0, v1) when given, else over the surface's range
** (over [0, 1] in normalised mode). */
template <typename R, typename Eval>
MSG_ID Stepped(int mode, const R *s, int direction, double c, double a, double b, int n, Eval eval,
               const double *bounds) {
  double r[4] = {0.0, 1.0, 0.0, 1.0};
  MSG_ID st = 0;
  if (bounds)
    std::copy(bounds, bounds + 4, r);
  else if (!(mode & GDX_PARM_NORMALISED))
    st = gdx__GetSurfaceParmRange(0, s, r);
  if (!st) st = gdx__ReserveApproxPnts(n);
  for (int i = 0; !st && i < n; i++) {
    const double t = gdx__StepParm(a, b, i, n), u = direction == 0 ? c : t, v = direction == 0 ? t : c;
    double P[3];
    if (!(st = eval(mode & GDX_PARM_NORMALISED, s, u, v, P))) gdx__PutSurfPnt(P, u, v, r[0], r[2], r[1], r[3]);
  }
  return st;
}

/* A value in radians (normalised: a fraction of a turn). */
double Radians(int mode, double x) { return (mode & GDX_PARM_NORMALISED) ? kTwoPi * x : x; }

/* The lines of each analytic kind; bounds as for Stepped. */
MSG_ID TorusLine(int mode, const gdx_torus *s, int direction, double c, double a, double b, const double *bounds) {
  /* Round the axis (u fixed) at the tube angle c, or round the tube. */
  const double r = direction == 0 ? s->maj_radius + s->min_radius * std::cos(Radians(mode, c)) : s->min_radius;
  int n;
  MSG_ID st = CircleCount(r, Radians(mode, b - a), &n);
  return st ? st : Stepped(mode, s, direction, c, a, b, n, gdx__EvalTorusPnt, bounds);
}

MSG_ID SphereLine(int mode, const gdx_sphere *s, int direction, double c, double a, double b, const double *bounds) {
  /* A meridian sweeps half a turn over the normalised range. */
  const double sweep = (mode & GDX_PARM_NORMALISED) ? (direction == 0 ? std::numbers::pi : kTwoPi) * (b - a) : b - a;
  int n;
  MSG_ID st = CircleCount(s->radius, sweep, &n);
  return st ? st : Stepped(mode, s, direction, c, a, b, n, gdx__EvalSpherePnt, bounds);
}

/* A cylinder's or a cone's line: a straight generator (u fixed), or the
** circle of radius r. */
int GeneratorCount(void) {
  return gdx__approx_top->method == GDX_APPROX_NUM_POINTS ? gdx__SettingsCount(false, false) : 2;
}

MSG_ID ConeLine(int mode, const gdx_cone *s, int direction, double c, double a, double b, const double *bounds) {
  int n = GeneratorCount();
  MSG_ID st = 0;
  if (direction == 1 && gdx__approx_top->method != GDX_APPROX_NUM_POINTS) {
    /* The circle at height c: its radius is the distance of its point at
    ** u = 0 from the axis. */
    double P[3], A[3], w[3];
    if ((st = gdx__EvalConePnt(mode & GDX_PARM_NORMALISED, s, 0.0, c, P))) return st;
    if (mth_VecNormalize(3, s->axis_vec, A)) return gdx__Error(GDX_BADDATA);
    mth_VecSub(3, P, s->center, w);
    const double along = mth_VecDot(3, w, A);
    for (int i = 0; i < 3; i++) w[i] -= along * A[i];
    if ((st = CircleCount(mth_VecLength(3, w), Radians(mode, b - a), &n))) return st;
  }
  return Stepped(mode, s, direction, c, a, b, n, gdx__EvalConePnt, bounds);
}

MSG_ID CylinderLine(int mode, const gdx_cylinder *s, int direction, double c, double a, double b,
                    const double *bounds) {
  int n = GeneratorCount();
  MSG_ID st = 0;
  if (direction == 1 && gdx__approx_top->method != GDX_APPROX_NUM_POINTS &&
      (st = CircleCount(s->radius, Radians(mode, b - a), &n)))
    return st;
  return Stepped(mode, s, direction, c, a, b, n, gdx__EvalCylinderPnt, bounds);
}

MSG_ID PlaneLine(int mode, const gdx_plane *s, int direction, double c, double a, double b, const double *bounds) {
  return Stepped(mode, s, direction, c, a, b, GeneratorCount(), gdx__EvalPlanePnt, bounds);
}

}  // namespace

MSG_ID gdx__SampleTorusIsoLine(int mode, const gdx_torus *s, int direction, double c, double a, double b) {
  return TorusLine(mode, s, direction, c, a, b, nullptr);
}
MSG_ID gdx__SampleSphereIsoLine(int mode, const gdx_sphere *s, int direction, double c, double a, double b) {
  return SphereLine(mode, s, direction, c, a, b, nullptr);
}
MSG_ID gdx__SampleConeIsoLine(int mode, const gdx_cone *s, int direction, double c, double a, double b) {
  return ConeLine(mode, s, direction, c, a, b, nullptr);
}
MSG_ID gdx__SampleCylinderIsoLine(int mode, const gdx_cylinder *s, int direction, double c, double a,
                                  double b) {
  return CylinderLine(mode, s, direction, c, a, b, nullptr);
}
MSG_ID gdx__SamplePlaneIsoLine(int mode, const gdx_plane *s, int direction, double c, double a, double b) {
  return PlaneLine(mode, s, direction, c, a, b, nullptr);
}

/* Over a trimmed stretch of the base: values of the base, pairs over the
** trim bounds. */
MSG_ID gdx__SampleRTSTorusIsoLine(const gdx_torus *s, int direction, double c, double a, double b,
                                  const double bounds[4]) {
  return TorusLine(0, s, direction, c, a, b, bounds);
}
MSG_ID gdx__SampleRTSSphereIsoLine(const gdx_sphere *s, int direction, double c, double a, double b,
                                   const double bounds[4]) {
  return SphereLine(0, s, direction, c, a, b, bounds);
}
MSG_ID gdx__SampleRTSConeIsoLine(const gdx_cone *s, int direction, double c, double a, double b,
                                 const double bounds[4]) {
  return ConeLine(0, s, direction, c, a, b, bounds);
}
MSG_ID gdx__SampleRTSCylinderIsoLine(const gdx_cylinder *s, int direction, double c, double a, double b,
                                     const double bounds[4]) {
  return CylinderLine(0, s, direction, c, a, b, bounds);
}
MSG_ID gdx__SampleRTSPlaneIsoLine(const gdx_plane *s, int direction, double c, double a, double b,
                                  const double bounds[4]) {
  return PlaneLine(0, s, direction, c, a, b, bounds);
}

static MSG_ID gdx__SampleByKind(int mode, const void *rec, int direction, double c, double a, double b) {
  const DTF kind = ((const gdx_header *)rec)->dtf;
  if (!(mode & GDX_PARM_NORMALISED) &&
      (kind == GDX_EXT_SURF || kind == GDX_REV_SURF || kind == GDX_RULED_SURF || kind == GDX_RECT_TRIM_SURF)) {
    /* Their samplers take normalised values (a trimmed surface's actual
    ** ones are those of its base). */
    double r[4];
    MSG_ID st = gdx__GetSurfaceParmRange(0, rec, r);
    if (st) return st;
    const double *f = direction == 0 ? r : r + 2, *w = direction == 0 ? r + 2 : r;
    if (std::fabs(f[0]) == DBL_MAX || std::fabs(w[0]) == DBL_MAX) return gdx__Error(GDX_PARMOUTOFRANGE);
    c = gdx__Normalised(c, f[0], f[1]);
    a = gdx__Normalised(a, w[0], w[1]);
    b = gdx__Normalised(b, w[0], w[1]);
    mode |= GDX_PARM_NORMALISED;
  }
  switch (kind) {
    case GDX_NURB_SURF: return gdx__SampleNurbSurfIsoLine(mode, (const gdx_nurb_surf *)rec, direction, c, a, b);
    case GDX_SPLINE_SURF: return gdx__SampleSplineSurfIsoLine(mode, (const gdx_spline_surf *)rec, direction, c, a, b);
    case GDX_RULED_SURF: return gdx__SampleRuledSurfIsoLine(mode, (const gdx_ruled_surf *)rec, direction, c, a, b);
    case GDX_REV_SURF: return gdx__SampleRevSurfIsoLine(mode, (const gdx_rev_surf *)rec, direction, c, a, b);
    case GDX_EXT_SURF: return gdx__SampleExtSurfIsoLine(mode, (const gdx_ext_surf *)rec, direction, c, a, b);
    case GDX_PLANE: return gdx__SamplePlaneIsoLine(mode, (const gdx_plane *)rec, direction, c, a, b);
    case GDX_CYLINDER: return gdx__SampleCylinderIsoLine(mode, (const gdx_cylinder *)rec, direction, c, a, b);
    case GDX_CONE: return gdx__SampleConeIsoLine(mode, (const gdx_cone *)rec, direction, c, a, b);
    case GDX_SPHERE: return gdx__SampleSphereIsoLine(mode, (const gdx_sphere *)rec, direction, c, a, b);
    case GDX_TORUS: return gdx__SampleTorusIsoLine(mode, (const gdx_torus *)rec, direction, c, a, b);
    case GDX_OFFSET_SURF: return gdx__SampleOffsetSurfIsoLine(mode & GDX_PARM_NORMALISED, (const gdx_offset_surf *)rec, direction, c, a, b);
    case GDX_RECT_TRIM_SURF: return gdx__SampleRTSIsoLine(mode, (const gdx_rect_trim_surf *)rec, direction, c, a, b);
    default:
      return gdx__Error(GDX_IS_SURFACE(kind) ? GDX_ENTITYNOTSUPPORTED : GDX_ENTITYNOTSURFACE);
  }
}

MSG_ID gdx__SampleSurfaceIsoLine(int mode, MDA_PTR surface, int direction, double c, double a, double b) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!std::isfinite(c) || !std::isfinite(a) || !std::isfinite(b)) return gdx__Error(GDX_PARMOUTOFRANGE);
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx__SampleSurfaceIsoLine", __LINE__, [&](void *rec) {
    gdx__approx_top->run_start = gdx__approx_top->count;
    return gdx__SampleUpwards(a, b, [&](double lo, double hi) {
      return gdx__SampleByKind(mode, rec, direction, c, lo, hi);
    });
  });
}
