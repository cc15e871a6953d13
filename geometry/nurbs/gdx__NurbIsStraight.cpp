/*
** gdx__NurbIsStraight.cpp -- 1 when a NURB curve runs along the segment
** between its end control points: every interior control point lies
** between the ends on their line (within ANGLE_TOL).
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

int gdx__NurbIsStraight(const gdx_nurb_curve *c) {
  if (c->closed) return 0;
  const int n = c->num_of_ctrl_pts;
  if (n == 2) return 1;
  double A[3], B[3];
  gdx__NurbCtrlPnt3D(c, 0, A);
  gdx__NurbCtrlPnt3D(c, n - 1, B);
  if (mth_Distance(3, A, B) <= ZERO_TOL) return 0;
  const double limit = -std::cos(ANGLE_TOL);
  for (int i = 1; i < n - 1; i++) {
    double P[3], a[3], b[3];
    gdx__NurbCtrlPnt3D(c, i, P);
    mth_VecSub(3, A, P, a);
    mth_VecSub(3, B, P, b);
    const double la = mth_VecLength(3, a), lb = mth_VecLength(3, b);
    /* A point on an end is between the ends. */
    if (la <= ZERO_TOL || lb <= ZERO_TOL) continue;
    if (!(mth_VecDot(3, a, b) / (la * lb) <= limit)) return 0;
  }
  return 1;
}
