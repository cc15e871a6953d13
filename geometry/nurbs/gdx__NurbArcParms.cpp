/*
** gdx__NurbArcParms.cpp -- centre, radius and (flag 2) sweep in degrees of
** a NURB curve of arc form, from the points and tangents at two
** parameters: the lines through them normal to their tangents in the
** curve's plane meet at the centre.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

static MSG_ID gdx__Degenerate(void) { return msg_Issue(0, GDX_DEGNURBCURVE, GDX__ERROR); }

MSG_ID gdx__NurbArcParms(int flags, const gdx_nurb_curve *c, double centre[3], double *radius,
                         double *sweep) {
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  const double t0 = c->knots[0], tl = c->knots[c->num_of_knots - 1];
  // A closed curve ends where it began, so its second point is taken a third of the way along
  // instead: knots from 0 to 3 give t1 = 1.
  double t1 = c->closed ? (2.0 * t0 + tl) / 3.0 : tl;
  gdx_point A[2], B[2];
  if ((st = gdx__EvalNurbCurveDerivs(0, c, t0, 1, A)) || (st = gdx__EvalNurbCurveDerivs(0, c, t1, 1, B)))
    return st;
  const double tiny = GDX__EPS;
  if (mth_VecLength(3, A[1]) <= tiny || mth_VecLength(3, B[1]) <= tiny) return gdx__Degenerate();
  // Parallel tangents, the same way or opposite, have parallel normals that do not meet in one
  // point, so the absolute cosine is tested.
  if (std::fabs(1.0 - std::fabs(mth_VecCosAngle(A[1], B[1], 3))) <= 100.0 * tiny) {
    /* Parallel end tangents (a half circle): the middle instead. */
    t1 = (t1 + t0) / 2.0;
    if ((st = gdx__EvalNurbCurveDerivs(0, c, t1, 1, B))) return st;
    if (mth_VecLength(3, B[1]) <= tiny) return gdx__Degenerate();
  }
  double O[3];
  if (c->xy_planar) {
    // Each tangent (x, y) turned a quarter to (-y, x) gives the direction of the line through the
    // centre.
    const double da[2] = {-A[1][1], A[1][0]}, db[2] = {-B[1][1], B[1][0]};
    double s, t, pt[2];
    if (mth_IntersectLines2D(MTH_F_PARAMS | MTH_F_POINT, PARALLEL_LINES_TOL, A[0], da, B[0], db, &s, &t, pt))
      return gdx__Degenerate();
    O[0] = pt[0];
    O[1] = pt[1];
    O[2] = 0.0;
  } else {
    double n[3], da[3], db[3], s, t;
    // n is normal to the curve's plane; crossing it with a tangent gives the direction in that
    // plane across the tangent.
    mth_VecCross(A[1], B[1], n);
    mth_VecCross(n, A[1], da);
    mth_VecCross(n, B[1], db);
    double ua[3], ub[3];
    if (mth_VecNormalize(3, da, ua) || mth_VecNormalize(3, db, ub) ||
        mth_ClosestPointsOfLines(MTH_F_PARAMS | MTH_F_POINT, PARALLEL_LINES_TOL, A[0], ua, B[0], ub, &s, &t, O))
      return gdx__Degenerate();
  }
  const double r = (mth_Distance(3, A[0], O) + mth_Distance(3, B[0], O)) / 2.0;
  if (!(r > 0.0) || !std::isfinite(r)) return gdx__Degenerate();
  for (int k = 0; k < 3; k++) centre[k] = O[k];
  *radius = r;
  if (!(flags & GDX__ARC_SWEEP)) return 0;
  if (c->closed) {
    *sweep = 360.0;
    return 0;
  }
  gdx_point E[1], M[1];
  // B is the curve's end only if t1 was not moved to the middle above.
  if (t1 != tl) {
    if ((st = gdx__EvalNurbCurveDerivs(0, c, tl, 0, E))) return st;
  } else {
    mth_VecCopy(3, E[0], B[0]);
  }
  if ((st = gdx__EvalNurbCurveDerivs(0, c, (2.0 * t0 + tl) / 3.0, 0, M))) return st;
  double r1[3], r2[3], m[3], x1[3], x2[3];
  for (int k = 0; k < 3; k++) {
    r1[k] = (A[0][k] - O[k]) / r;
    r2[k] = (E[0][k] - O[k]) / r;
    m[k] = M[0][k] - O[k];
  }
  double cs = mth_VecDot(3, r1, r2);
  // Rounding can push the cosine just past 1, where acos gives NaN.
  if (std::fabs(cs) > 1.0) cs /= std::fabs(cs);
  // acos alone cannot tell a sweep from the rest of the circle. The point a third along settles
  // it: for a sweep of 270 degrees it lies near 90, so x1 and x2 point opposite ways and 360 - 90
  // is returned.
  mth_VecCross(r1, m, x1);
  mth_VecCross(r1, r2, x2);
  const double deg = 57.29577951308232;
  *sweep = mth_VecDot(3, x1, x2) > 0.0 ? std::acos(cs) * deg : (6.283185307179586 - std::acos(cs)) * deg;
  return 0;
}
