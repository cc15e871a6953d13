/*
** gdx__NurbCircleCtrlPnts.cpp -- the nine homogeneous control points of a
** full circle about an axis (degree 2, knots 0 0 0 1/4 1/4 1/2 1/2 3/4 3/4
** 1 1 1, supplied by the caller): the corners of the square round it carry
** the weight sqrt(1/2).
*/
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__NurbCircleCtrlPnts(const double centre[3], const double axis[3], const double ref_dir[3],
                               double radius, double ctrl_pts[9][4]) {
  double A[3], X[3], Y[3], r[3];
  if (!gcr__Finite(3, centre) || !gcr__Finite(3, axis) || !gcr__Finite(3, ref_dir) || !std::isfinite(radius) ||
      mth_VecNormalize(3, axis, A))
    return GDX_BADDATA;
  /* The reference direction's part normal to the axis. */
  mth_VecScale(3, A, mth_VecDot(3, ref_dir, A), r);
  mth_VecSub(3, ref_dir, r, r);
  if (mth_VecLength(3, r) <= ANGLE_TOL * mth_VecLength(3, ref_dir) || mth_VecNormalize(3, r, X))
    return GDX_BADDATA;
  mth_VecCross(A, X, Y);
  const double h = 0.7071067811865476;
  static const int sx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, sy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  for (int i = 0; i < 9; i++) {
    const double w = i % 2 ? h : 1.0;
    for (int c = 0; c < 3; c++) ctrl_pts[i][c] = w * (centre[c] + radius * (sx[i] * X[c] + sy[i] * Y[c]));
    ctrl_pts[i][3] = w;
  }
  return 0;
}
