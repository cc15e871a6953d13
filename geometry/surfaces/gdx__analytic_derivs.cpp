/*
** gdx__analytic_derivs.cpp -- points and partial derivatives (exact up to
** order 3, zero above) of cylinders, cones, spheres and tori, and their
** point evaluators.
**
** Each kind lies in the frame of its record: centre c, axis A, reference
** X, and Y the unit vector of A x X; E(u) = X cos u + Y sin u.
*/
#include <cfloat>
#include <cmath>
#include <numbers>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

namespace {

// Evaluates cylinders, cones, spheres and tori in closed form from a local frame. Each derivative
// evaluator takes the same path: check the order, build the frame, check or map (u, v), fill a
// zeroed table D up to total order 3, and let gdx__PutSurfDerivs deliver order n from it. The
// status is carried along, so a failed step skips the later ones. The point evaluators ask for
// order 0 and so share the same checks and formulas.
const double kTwoPi = 2 * std::numbers::pi;

// c, A and X point into the surface record and are not copied, so a Frame must not outlive the
// record; only Y is its own storage.
struct Frame {
  const double *c, *A, *X;
  double Y[3];
};

MSG_ID gdx__Frame(const double *c, const double *A, const double *X, Frame *f) {
  f->c = c;
  f->A = A;
  f->X = X;
  double w[3];
  mth_VecCross(A, X, w);
  // A zero length means the axis and reference are parallel or one of them is null; the negated
  // comparison also catches NaN. Only Y is normalised here, A and X are used as stored.
  const double len = mth_VecLength(3, w);
  if (!(len > 0.0) || !std::isfinite(len)) return gdx__Error(GDX_BADDATA);
  for (int i = 0; i < 3; i++) f->Y[i] = w[i] / len;
  return 0;
}

/* Checks (u, v) against [0, 2 pi] x [v0, v1]; with flag 1 against [0, 1]^2,
** then u scaled by 2 pi and v mapped onto [v0, v1]. */
MSG_ID gdx__AnalyticParms(int flags, double *u, double *v, double v0, double v1, MSG_ID unbounded) {
  const double ur[2] = {0.0, kTwoPi}, vr[2] = {v0, v1};
  MSG_ID st;
  if (flags & GDX_PARM_NORMALISED) {
    // A lower end of -DBL_MAX marks an unbounded v, which has no finite range to scale a
    // normalised value onto, so the caller's own error code is returned.
    if (v0 == -DBL_MAX) return gdx__Error(unbounded);
    const double r[2] = {0.0, 1.0};
    // Checked against the unit square first, then mapped: u = 0.25 becomes pi / 2, and v = 0.5 on
    // [0, 4] becomes 2.
    if ((st = gdx__CheckSurfaceParms(GDX_PARM_NORMALISED, u, v, r, r))) return st;
    *u = gdx__MapNormalised(*u, 0.0, kTwoPi);
    *v = gdx__MapNormalised(*v, v0, v1);
    return 0;
  }
  return gdx__CheckSurfaceParms(flags & ~GDX_PARM_NORMALISED, u, v, ur, vr);
}

void gdx__Set(gdx_point *D, int a, int b, const double *p) {
  for (int i = 0; i < 3; i++) D[GDX_SD(a, b)][i] = p[i];
}

}  // namespace

MSG_ID gdx__EvalCylinderDerivs(int flags, const gdx_cylinder *s, int n, double u, double v,
                               gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  Frame f{};
  if (!st) st = gdx__Frame(s->center, s->axis_vec, s->ref_vec, &f);
  // A negative top_parm marks a cylinder without ends; v then runs over the whole double range.
  const bool bounded = s->top_parm >= 0.0;
  if (!st)
    st = gdx__AnalyticParms(flags, &u, &v, bounded ? 0.0 : -DBL_MAX, bounded ? s->top_parm : DBL_MAX,
                            GDX_UNBOUNDEDCYLINDER);
  if (st) return st;
  gdx_point D[GDX_SD(0, 4)] = {};
  const double cu = std::cos(u), su = std::sin(u), r = s->radius;
  // The point is c + v A + r E(u). Centre and axis terms do not depend on u, so they enter only at
  // a = 0; the higher orders differentiate the circle alone.
  for (int a = 0; a <= 3; a++) {
    double p[3];
    for (int i = 0; i < 3; i++)
      p[i] = r * (f.X[i] * gdx__CosK(a, cu, su) + f.Y[i] * gdx__SinK(a, cu, su)) +
             (a == 0 ? f.c[i] + v * f.A[i] : 0.0);
    gdx__Set(D, a, 0, p);
  }
  // The surface is linear in v, so the first v derivative is the axis itself, and the mixed and
  // higher v entries keep their zeros.
  gdx__Set(D, 0, 1, f.A);
  return gdx__PutSurfDerivs(D, 3, n, out);
}

MSG_ID gdx__EvalConeDerivs(int flags, const gdx_cone *s, int n, double u, double v, gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  Frame f{};
  if (!st) st = gdx__Frame(s->center, s->axis_vec, s->ref_vec, &f);
  const bool bounded = s->top_parm >= 0.0;
  if (!st)
    st = gdx__AnalyticParms(flags, &u, &v, bounded ? 0.0 : -DBL_MAX, bounded ? s->top_parm : DBL_MAX,
                            GDX_UNBOUNDEDCONE);
  if (st) return st;
  gdx_point D[GDX_SD(0, 4)] = {};
  // R is the radius at height v: radius 2, tangent 0.5 and v = 4 give R = 4.
  const double cu = std::cos(u), su = std::sin(u), t = std::tan(s->angle), R = s->radius + v * t;
  for (int a = 0; a <= 3; a++) {
    double p[3], q[3];
    for (int i = 0; i < 3; i++) {
      const double E = f.X[i] * gdx__CosK(a, cu, su) + f.Y[i] * gdx__SinK(a, cu, su);
      p[i] = R * E + (a == 0 ? f.c[i] + v * f.A[i] : 0.0);
      // q is the v derivative of p: R changes by t per unit of v and the centre line moves by A.
      q[i] = t * E + (a == 0 ? f.A[i] : 0.0);
    }
    gdx__Set(D, a, 0, p);
    // At a = 3 the mixed entry would have total order 4, beyond what the table holds.
    if (a <= 2) gdx__Set(D, a, 1, q);
  }
  return gdx__PutSurfDerivs(D, 3, n, out);
}

MSG_ID gdx__EvalSphereDerivs(int flags, const gdx_sphere *s, int n, double u, double v,
                             gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  Frame f{};
  if (!st) st = gdx__Frame(s->center, s->axis_vec, s->ref_vec, &f);
  const double h = std::numbers::pi / 2;
  // v is the latitude, from pole to pole. Its range is finite, so the error code for unbounded
  // surfaces is not reached.
  if (!st) st = gdx__AnalyticParms(flags, &u, &v, -h, h, GDX_BADDATA);
  if (st) return st;
  gdx_point D[GDX_SD(0, 4)] = {};
  const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v), r = s->radius;
  for (int b = 0; b <= 3; b++)
    for (int a = 0; a + b <= 3; a++) {
      double p[3];
      for (int i = 0; i < 3; i++) {
        const double E = f.X[i] * gdx__CosK(a, cu, su) + f.Y[i] * gdx__SinK(a, cu, su);
        // The point is c + r (cos v E(u) + sin v A), a product in u and v, so each mixed
        // derivative multiplies the two single ones. The axis term has no u in it and drops out
        // for a > 0. At the poles cos v vanishes and the u derivatives with it.
        p[i] = r * (gdx__CosK(b, cv, sv) * E + (a == 0 ? gdx__SinK(b, cv, sv) * f.A[i] : 0.0)) +
               (a + b == 0 ? f.c[i] : 0.0);
      }
      gdx__Set(D, a, b, p);
    }
  return gdx__PutSurfDerivs(D, 3, n, out);
}

/* u turns around the tube, v (clockwise) around the axis. */
MSG_ID gdx__EvalTorusDerivs(int flags, const gdx_torus *s, int n, double u, double v,
                            gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  Frame f{};
  if (!st) st = gdx__Frame(s->center, s->axis_vec, s->ref_vec, &f);
  if (!st) st = gdx__AnalyticParms(flags, &u, &v, 0.0, kTwoPi, GDX_BADDATA);
  if (st) return st;
  gdx_point D[GDX_SD(0, 4)] = {};
  const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
  const double R = s->maj_radius, r = s->min_radius;
  for (int b = 0; b <= 3; b++)
    for (int a = 0; a + b <= 3; a++) {
      // G is the distance from the axis and H the height along it, or their u derivatives. With R
      // = 5 and r = 2, u = 0 gives G = 7, H = 0 and u = pi / 2 gives G = 5, H = 2.
      const double G = (a == 0 ? R : 0.0) + r * gdx__CosK(a, cu, su);
      const double H = r * gdx__SinK(a, cu, su);
      double p[3];
      for (int i = 0; i < 3; i++) {
        // The minus sign makes v run clockwise about the axis: v = pi / 2 points along -Y.
        const double F = f.X[i] * gdx__CosK(b, cv, sv) - f.Y[i] * gdx__SinK(b, cv, sv);
        p[i] = G * F + (b == 0 ? H * f.A[i] : 0.0) + (a + b == 0 ? f.c[i] : 0.0);
      }
      gdx__Set(D, a, b, p);
    }
  return gdx__PutSurfDerivs(D, 3, n, out);
}

// The three doubles of p are passed as a table with a single entry, which is what order 0 needs.
MSG_ID gdx__EvalCylinderPnt(int flags, const gdx_cylinder *s, double u, double v, double p[3]) {
  return gdx__EvalCylinderDerivs(flags, s, 0, u, v, (gdx_point *)p);
}
MSG_ID gdx__EvalConePnt(int flags, const gdx_cone *s, double u, double v, double p[3]) {
  return gdx__EvalConeDerivs(flags, s, 0, u, v, (gdx_point *)p);
}
MSG_ID gdx__EvalSpherePnt(int flags, const gdx_sphere *s, double u, double v, double p[3]) {
  return gdx__EvalSphereDerivs(flags, s, 0, u, v, (gdx_point *)p);
}
MSG_ID gdx__EvalTorusPnt(int flags, const gdx_torus *s, double u, double v, double p[3]) {
  return gdx__EvalTorusDerivs(flags, s, 0, u, v, (gdx_point *)p);
}
// gdx__ReverseSurfaceParms uses this to find the corner that becomes the centre of a turned plane.
MSG_ID gdx__EvalPlanePnt(int flags, const gdx_plane *s, double u, double v, double p[3]) {
  return gdx__EvalPlaneDerivs(flags, s, 0, u, v, (gdx_point *)p);
}
