/*
** gdx__NurbCircleAxis.cpp -- the axis of a NURB surface of cylinder form,
** from the circles of its first and last control rows across the straight
** (degree 1) direction: their centres, their common radius, the height
** between them and a reference point.
**
** A degree-1 direction passes through its control rows at its knots, so
** the iso-curves there are the rows' curves.  Each circle comes from three
** of its points, as the meeting point of the perpendicular bisectors of
** two chords, and must hold its other points; the two circles must have
** one radius and lie on the line of their centres, across it.  Anything
** else is no cylinder: NURBNOTCYLINDER, returned without a message.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

namespace {

/* Points of the circular direction's curve at fraction f of its bounds,
** at the straight parameter a. */
MSG_ID gdx__RowPnt(const gdx_nurb_surf *s, bool straight_u, double a, double f, double P[3]) {
  const double *b = straight_u ? s->v_bounds : s->u_bounds;
  const double t = f >= 1.0 ? b[1] : b[0] + f * (b[1] - b[0]);
  return straight_u ? gdx__EvalNurbSurfPnt(0, s, a, t, P) : gdx__EvalNurbSurfPnt(0, s, t, a, P);
}

/* The circle through the curve at a: centre, radius and unit normal of
** its plane; *ok 0 when the points do not make one circle. */
MSG_ID gdx__RowCircle(const gdx_nurb_surf *s, bool straight_u, double a, double C[3], double *r,
                      double n[3], int *ok) {
  *ok = 0;
  double A[3], B[3], D[3];
  MSG_ID st;
  if ((st = gdx__RowPnt(s, straight_u, a, 0.0, A)) || (st = gdx__RowPnt(s, straight_u, a, 1.0 / 3, B)) ||
      (st = gdx__RowPnt(s, straight_u, a, 2.0 / 3, D)))
    return st;
  double ab[3], bd[3], m1[3], m2[3], d1[3], d2[3];
  mth_VecSub(3, B, A, ab);
  mth_VecSub(3, D, B, bd);
  mth_VecCross(ab, bd, n);
  if (mth_VecNormalize(3, n, n)) return 0;
  for (int k = 0; k < 3; k++) m1[k] = 0.5 * (A[k] + B[k]), m2[k] = 0.5 * (B[k] + D[k]);
  mth_VecCross(n, ab, d1);
  mth_VecCross(n, bd, d2);
  double t1, t2;
  if (mth_ClosestPointsOfLines(MTH_F_PARAMS | MTH_F_POINT, PARALLEL_LINES_TOL, m1, d1, m2, d2, &t1, &t2, C))
    return 0;
  *r = mth_Distance(3, A, C);
  for (int k = 0; k <= 6; k++) {
    double P[3], CP[3];
    if ((st = gdx__RowPnt(s, straight_u, a, k / 6.0, P))) return st;
    mth_VecSub(3, P, C, CP);
    if (std::fabs(mth_VecLength(3, CP) - *r) > MODEL_SPACE_PNT_TOL ||
        std::fabs(mth_VecDot(3, CP, n)) > MODEL_SPACE_PNT_TOL)
      return 0;
  }
  *ok = 1;
  return 0;
}

}  // namespace

MSG_ID gdx__NurbCircleAxis(int flags, const gdx_nurb_surf *s, double base[3], double top[3],
                           double *radius, double *height, double ref[3]) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  if ((s->u_degree == 1) == (s->v_degree == 1)) return GDX_NURBNOTCYLINDER;
  const bool straight_u = s->u_degree == 1;
  const double *K = straight_u ? s->u_knots : s->v_knots;
  const int n = straight_u ? s->num_of_u_ctrl_pts : s->num_of_v_ctrl_pts;
  double C0[3], C1[3], r0, r1, n0[3], n1[3], axis[3];
  int ok0, ok1;
  if ((st = gdx__RowCircle(s, straight_u, K[1], C0, &r0, n0, &ok0)) ||
      (st = gdx__RowCircle(s, straight_u, K[n], C1, &r1, n1, &ok1)))
    return st;
  if (!ok0 || !ok1 || std::fabs(r0 - r1) > MODEL_SPACE_PNT_TOL) return GDX_NURBNOTCYLINDER;
  mth_VecSub(3, C1, C0, axis);
  const double h = mth_VecLength(3, axis);
  if (!(h > MODEL_SPACE_PNT_TOL) || std::fabs(1.0 - std::fabs(mth_VecCosAngle(axis, n0, 3))) > ANGLE_TOL ||
      std::fabs(1.0 - std::fabs(mth_VecCosAngle(axis, n1, 3))) > ANGLE_TOL)
    return GDX_NURBNOTCYLINDER;
  double P[3];
  if ((st = gdx__RowPnt(s, straight_u, K[1], 0.0, P))) return st;
  for (int k = 0; k < 3; k++) base[k] = C0[k], top[k] = C1[k], ref[k] = P[k];
  *radius = 0.5 * (r0 + r1);
  *height = h;
  return 0;
}
