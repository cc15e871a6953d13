/*
** gdx__EvalUniformCubicBasis.cpp -- the four cubic basis functions of a
** span of a uniform knot vector (width h), at s = (u - U[i]) / h:
** (1 - s)^3 / 6, (3 s^3 - 6 s^2 + 4) / 6, (-3 s^3 + 3 s^2 + 3 s + 1) / 6,
** s^3 / 6.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__EvalUniformCubicBasis(const double *U, double h, int i, double u, double out[4]) {
  const double s = (u - U[i]) / h, s2 = s * s, s3 = s2 * s, t = 1.0 - s;
  out[0] = t * t * t / 6.0;
  out[1] = (3.0 * s3 - 6.0 * s2 + 4.0) / 6.0;
  out[2] = (-3.0 * s3 + 3.0 * s2 + 3.0 * s + 1.0) / 6.0;
  out[3] = s3 / 6.0;
  return 0;
}
