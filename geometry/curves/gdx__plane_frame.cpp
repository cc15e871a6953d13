/*
** gdx__plane_frame.cpp -- what conics and arcs share after evaluating in
** their own plane: the rotation by the conic's angle, the record's
** optional 3 x 4 matrix, and derivatives that repeat every fourth order.
*/
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "toolkit/mth/mth.h"

void gdx__PlaceInFrame(double angle, const double *matrix, gdx_point *D, int count) {
  if (std::fabs(angle) > ANGLE_TOL)
    for (int k = 0; k < count; k++) mth_Rotate2D(angle, D[k], D[k]);
  if (matrix) {
    gdx_TransformPoints(0, 1, matrix, D[0], D[0]);
    if (count > 1) gdx_TransformPoints(GDX_XFORM_VECTORS, count - 1, matrix, D[1], D[1]);
  }
}

/* D holds the point and the first four derivatives (as many as n asks);
** order k > 4 equals order k - 4. */
MSG_ID gdx__PutCyclicDerivs(const gdx_point *D, int n, gdx_point *out) {
  const int have = n < 4 ? n : 4;
  for (int k = 0; k <= have; k++)
    for (int i = 0; i < 3; i++)
      if (!std::isfinite(D[k][i])) return gdx__Error(GDX_BADDATA);
  for (int k = 0; k <= n; k++) {
    const double *v = D[k <= 4 ? k : (k - 1) % 4 + 1];
    out[k][0] = v[0];
    out[k][1] = v[1];
    out[k][2] = v[2];
  }
  return 0;
}
