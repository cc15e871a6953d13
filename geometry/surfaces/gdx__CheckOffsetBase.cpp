/*
** gdx__CheckOffsetBase.cpp -- to which order a surface is continuous in
** u and in v (for the offset constructor), the comparison of two sides'
** derivative tables at a joint, and the curvatures of one side.
*/
#include <cfloat>
#include <cmath>
#include <vector>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

// Needs a table D filled to order 2. The normal follows Su x Sv, so swapping u and v changes the
// sign of the mean curvature. Example: Su = (2,0,0), Sv = (0,2,0), Suu = Svv = (0,0,-2), Suv = 0
// give E = G = 4, L = N = -2, Dt = 16, so gauss is 4/16 = 0.25 and mean is -16/32 = -0.5.
MSG_ID gdx__SurfaceCurvature(const gdx_point *D, double *gauss, double *mean) {
  const double *Su = D[GDX_SD(1, 0)], *Sv = D[GDX_SD(0, 1)];
  const double *Suu = D[GDX_SD(2, 0)], *Suv = D[GDX_SD(1, 1)], *Svv = D[GDX_SD(0, 2)];
  double n[3], c[3];
  mth_VecCross(Su, Sv, c);
  mth_VecNormalize(3, c, n);
  auto dot = [](const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const double E = dot(Su, Su), F = dot(Su, Sv), G = dot(Sv, Sv);
  const double L = dot(n, Suu), M = dot(n, Suv), N = dot(n, Svv), Dt = E * G - F * F;
  // Dt is the squared length of Su x Sv. When it vanishes there is no usable normal, and DBL_MAX
  // marks the curvature as undefined for the caller to test.
  if (std::fabs(Dt) <= ZERO_TOL) {
    *gauss = DBL_MAX;
  } else {
    *gauss = (L * N - M * M) / Dt;
    if (*gauss <= ZERO_TOL) *gauss = 0.0;
  }
  if (2 * Dt == 0.0) {
    *mean = DBL_MAX;
  } else {
    *mean = (E * N - 2 * F * M + G * L) / (2 * Dt);
    if (std::fabs(*mean) <= ZERO_TOL) *mean = 0.0;
  }
  return 0;
}

// Compares only the derivatives of total order k, so a caller must go up from 0 to establish
// continuity of order k. The tolerances are, in turn, a distance, an angle in radians, a curvature
// difference and a relative tolerance for derivative vectors.
int gdx__DerivsAgreeKernel(int flags, const double *tol, int k, const gdx_point *A, const gdx_point *B) {
  if (k == 0) return mth_Distance(3, A[0], B[0]) <= tol[0];
  // Geometric continuity ignores speed: (1,0,0) and (5,0,0) agree here although their lengths
  // differ. A side too short to have a direction counts as disagreeing.
  if ((flags & GDX_JOINT_GEOMETRIC) && k == 1) {
    for (int d = 0; d < 2; d++) {
      const double *a = A[d ? GDX_SD(0, 1) : GDX_SD(1, 0)], *b = B[d ? GDX_SD(0, 1) : GDX_SD(1, 0)];
      const double la = mth_VecLength(3, a), lb = mth_VecLength(3, b);
      if (!(la >= NORMAL_MAG_TOL && lb >= NORMAL_MAG_TOL)) return 0;
      double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
      // Rounding can push the cosine just past 1, where acos returns NaN and parallel tangents
      // would be taken as different.
      c = c < -1 ? -1 : c > 1 ? 1 : c;
      if (!(std::acos(c) < tol[1])) return 0;
    }
    return 1;
  }
  if ((flags & GDX_JOINT_GEOMETRIC) && k == 2) {
    double ga, ma, gb, mb;
    gdx__SurfaceCurvature(A, &ga, &ma);
    gdx__SurfaceCurvature(B, &gb, &mb);
    // Without this test two undefined curvatures would subtract to zero and pass as equal.
    if (ga == DBL_MAX || ma == DBL_MAX || gb == DBL_MAX || mb == DBL_MAX) return 0;
    return std::fabs(ga - gb) < tol[2] && std::fabs(ma - mb) < tol[2];
  }
  // Covers plain continuity at order 1 and above, and order 3 in geometric mode. For k = 2 it
  // compares the partials (0,2), (1,1) and (2,0).
  for (int a = 0; a <= k; a++)
    if (!mth_PointsEqualRel(3, A[GDX_SD(a, k - a)], B[GDX_SD(a, k - a)], tol[3])) return 0;
  return 1;
}

namespace {

/* Lowers *order to one less than the first order at which the two sides
** of (u, v) (left in u when dir is 0, in v when 1) disagree. */
MSG_ID gdx__JointOrder(int flags, const void *rec, int dir, double u, double v, const double *tol,
                       int *order) {
  // An order of -1 means that even the points differ at some joint; nothing can lower it further.
  if (*order < 0) return 0;
  // Comparison stops at order 3, so a starting order of 5 stays 5 when orders 0 to 3 agree.
  const int n = *order < 3 ? *order : 3;
  gdx_point L[GDX_SD(0, 4)], R[GDX_SD(0, 4)];
  // The same parameters are evaluated twice, first from the lower side in the direction being
  // tested, then from the default side.
  MSG_ID st = gdx__EvalSurfaceDerivs(dir ? GDX_PARM_LEFT_V : GDX_PARM_LEFT, rec, u, v, n, L);
  if (!st) st = gdx__EvalSurfaceDerivs(0, rec, u, v, n, R);
  if (st) return st;
  for (int k = 0; k <= n; k++)
    if (!gdx__DerivsAgreeKernel(flags, tol, k, L, R)) {
      // Agreement at orders 0 and 1 but not at 2 leaves the order at 1.
      if (k - 1 < *order) *order = k - 1;
      return 0;
    }
  return 0;
}

/* Every interior value of a (breakpoints or knots) in one direction
** against every value of the other. */
MSG_ID gdx__JointsOrder(int flags, const void *rec, int dir, const std::vector<double> &inner,
                        const std::vector<double> &across, const double *tol, int *order) {
  // The order is shared by all the calls and only ever falls, so it ends as the weakest joint
  // found.
  for (double a : inner)
    for (double b : across) {
      MSG_ID st = dir ? gdx__JointOrder(flags, rec, 1, b, a, tol, order)
                      : gdx__JointOrder(flags, rec, 0, a, b, tol, order);
      if (st) return st;
    }
  return 0;
}

// Relies on x being in ascending order, since a repeat is recognised only next to its twin. For 0
// 0 0 1 1 2 2 2 between 0 and 2, inner gives {1} and otherwise the result is {0, 1, 2}. The exact
// comparison with lo and hi works because callers take both from the same array.
std::vector<double> gdx__Distinct(const double *x, int n, double lo, double hi, bool inner) {
  std::vector<double> out;
  for (int i = 0; i < n; i++) {
    if (x[i] < lo || x[i] > hi || (inner && (x[i] == lo || x[i] == hi))) continue;
    if (out.empty() || out.back() != x[i]) out.push_back(x[i]);
  }
  return out;
}

}  // namespace

// Sets first for u and second for v, and only on success. Simple kinds have fixed orders or take
// them from their curves; spline and NURB surfaces start from their degrees and are lowered joint
// by joint. Offset and trimmed surfaces end in the default error.
MSG_ID gdx__CheckOffsetBase(int flags, MDA_PTR surface, const double *tol, int *first, int *second) {
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx__CheckOffsetBase", __LINE__, [&](void *rec) -> MSG_ID {
    MSG_ID st = 0;
    int a = 0, b = 0;
    switch (((const gdx_header *)rec)->dtf) {
      case GDX_EXT_SURF:
        st = gdx_GetCurveContinuity(flags, ((const gdx_ext_surf *)rec)->gen_curve, tol, &a);
        b = 1;
        break;
      case GDX_REV_SURF:
        st = gdx_GetCurveContinuity(flags, ((const gdx_rev_surf *)rec)->gen_curve, tol, &a);
        b = 2;
        break;
      case GDX_RULED_SURF: {
        const gdx_ruled_surf *s = (const gdx_ruled_surf *)rec;
        int c1 = 0, c2 = 0;
        if (!(st = gdx_GetCurveContinuity(flags, s->first_curve, tol, &c1)))
          st = gdx_GetCurveContinuity(flags, s->second_curve, tol, &c2);
        // The ruled surface is only as smooth in u as its weaker rail: orders 2 and 1 give 1.
        a = c1 < c2 ? c1 : c2;
        b = 1;
        break;
      }
      case GDX_PLANE: a = b = 1; break;
      case GDX_CYLINDER: case GDX_CONE: a = 2; b = 1; break;
      case GDX_SPHERE: case GDX_TORUS: a = b = 2; break;
      case GDX_SPLINE_SURF: {
        const gdx_spline_surf *s = (const gdx_spline_surf *)rec;
        // The check has to pass before the breakpoint arrays are indexed; this break leaves the
        // switch with st set, and it is returned below.
        if ((st = gdx__CheckSplineSurf(s))) break;
        a = s->u_degree;
        b = s->v_degree;
        const auto ui = gdx__Distinct(s->ubrkpt, s->nusegs + 1, s->ubrkpt[0], s->ubrkpt[s->nusegs], true);
        const auto vi = gdx__Distinct(s->vbrkpt, s->nvsegs + 1, s->vbrkpt[0], s->vbrkpt[s->nvsegs], true);
        const auto ua = gdx__Distinct(s->ubrkpt, s->nusegs + 1, s->ubrkpt[0], s->ubrkpt[s->nusegs], false);
        const auto va = gdx__Distinct(s->vbrkpt, s->nvsegs + 1, s->vbrkpt[0], s->vbrkpt[s->nvsegs], false);
        if (!(st = gdx__JointsOrder(flags, rec, 0, ui, va, tol, &a)))
          st = gdx__JointsOrder(flags, rec, 1, vi, ua, tol, &b);
        break;
      }
      case GDX_NURB_SURF: {
        const gdx_nurb_surf *s = (const gdx_nurb_surf *)rec;
        if ((st = gdx__CheckNurbSurf(s))) break;
        a = s->u_degree;
        b = s->v_degree;
        // The surface is defined only between these knots. With degree 2, 4 control points and
        // knots 0 0 0 1 2 2 2, the range runs from knot 2 (value 0) to knot 4 (value 2), and the
        // one interior joint is at 1.
        const double u0 = s->u_knots[s->u_degree], u1 = s->u_knots[s->num_of_u_ctrl_pts];
        const double v0 = s->v_knots[s->v_degree], v1 = s->v_knots[s->num_of_v_ctrl_pts];
        const auto ui = gdx__Distinct(s->u_knots, s->num_of_u_knots, u0, u1, true);
        const auto vi = gdx__Distinct(s->v_knots, s->num_of_v_knots, v0, v1, true);
        const auto ua = gdx__Distinct(s->u_knots, s->num_of_u_knots, u0, u1, false);
        const auto va = gdx__Distinct(s->v_knots, s->num_of_v_knots, v0, v1, false);
        if (!(st = gdx__JointsOrder(flags, rec, 0, ui, va, tol, &a)))
          st = gdx__JointsOrder(flags, rec, 1, vi, ua, tol, &b);
        break;
      }
      default: return gdx__Error(GDX_INVALIDENTITYTYPE);
    }
    if (st) return st;
    *first = a;
    *second = b;
    return 0;
  });
}
