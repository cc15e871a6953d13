/*
** gdx__AxisRotationMatrix.cpp -- the 3 x 4 matrix of a turn by an angle
** about a line through a point along a vector (right-handed, as the
** revolved surface turns its generating curve).
*/
#include <cmath>

#include "geometry/base/gdx_int.h"
#include "toolkit/mth/mth.h"

void gdx__AxisRotationMatrix(int, const double point[3], const double vector[3], double angle,
                             double out[12]) {
  double a[3] = {0.0, 0.0, 0.0};
  const bool turn = std::fabs(angle) > ZERO_TOL && mth_VecNormalize(3, vector, a) == 0;
  const double c = turn ? std::cos(angle) : 1.0, s = turn ? std::sin(angle) : 0.0, k = 1.0 - c;
  /* Rodrigues: R = c I + s [a]x + (1 - c) a a^T; t = p - R p. */
  const double R[9] = {c + k * a[0] * a[0],        k * a[0] * a[1] - s * a[2], k * a[0] * a[2] + s * a[1],
                       k * a[1] * a[0] + s * a[2], c + k * a[1] * a[1],        k * a[1] * a[2] - s * a[0],
                       k * a[2] * a[0] - s * a[1], k * a[2] * a[1] + s * a[0], c + k * a[2] * a[2]};
  for (int r = 0; r < 3; r++) {
    double rp = 0.0;
    for (int j = 0; j < 3; j++) {
      out[4 * r + j] = R[3 * r + j];
      rp += R[3 * r + j] * point[j];
    }
    out[4 * r + 3] = turn ? point[r] - rp : 0.0;
  }
}
