/*
** gdx__DerivsAgree.cpp -- the joint test: whether the derivatives of order
** k on the two sides of a joint agree, and the curvature it compares.
*/
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__CurveCurvature(int, const gdx_point *D, double *curvature) {
  const double len = mth_VecLength(3, D[1]);
  if (len <= ZERO_TOL) {
    *curvature = DBL_MAX;
    return 0;
  }
  double c[3];
  mth_VecCross(D[1], D[2], c);
  *curvature = mth_VecLength(3, c) / (len * len * len);
  return 0;
}

/* tol: position, angle and curvature tolerances.  Order 0 compares the
** points by distance; with GDX_JOINT_GEOMETRIC order 1 compares the unit
** tangents by angle and order 2 the curvatures; every other order (and
** orders 1 and 2 without the flag) the derivative vectors, relatively
** within DERIVATIVE_TOL. */
int gdx__DerivsAgree(int flags, const double *tol, int k, const gdx_point *A, const gdx_point *B) {
  if (k == 0) return mth_Distance(3, A[0], B[0]) <= std::fabs(tol[0]);
  if ((flags & GDX_JOINT_GEOMETRIC) && k == 1) {
    const double la = mth_VecLength(3, A[1]), lb = mth_VecLength(3, B[1]);
    if (la < 1e-13 || lb < 1e-13) return 0;
    double cosine = mth_VecDot(3, A[1], B[1]) / (la * lb);
    cosine = std::clamp(cosine, -1.0, 1.0);
    return std::acos(cosine) <= std::fabs(tol[1]);
  }
  if ((flags & GDX_JOINT_GEOMETRIC) && k == 2) {
    double ka, kb;
    gdx__CurveCurvature(0, A, &ka);
    gdx__CurveCurvature(0, B, &kb);
    const double most = 1.0 / NORMAL_MAG_TOL;
    if (!(ka <= most) || !(kb <= most)) return 0;
    return std::fabs(ka - kb) <= std::fabs(tol[2]);
  }
  return mth_PointsEqualRel(3, A[k], B[k], DERIVATIVE_TOL);
}
