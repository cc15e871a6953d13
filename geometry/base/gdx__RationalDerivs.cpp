/*
** gdx__RationalDerivs.cpp -- derivatives of a rational curve C = A / w from
** the derivatives of its homogeneous part A and of its weight w (the
** quotient rule written as Leibniz's rule for A = w C).
*/
#include <cmath>

#include "geometry/base/gdx_int.h"

/* C(k) = (A(k) - sum over i = 1 .. k of binomial(k, i) w(i) C(k - i)) / w(0).
** out may not be A. */
MSG_ID gdx__RationalDerivs(const gdx_point *A, const double *w, int n, int two_d, gdx_point *out) {
  if (!(std::fabs(w[0]) > ZERO_TOL)) return gdx__Error(GDX_BADDATA);
  const int dims = two_d ? 2 : 3;
  const double inv = 1.0 / w[0]; /* one division: each order waits on the last */
  for (int k = 0; k <= n; k++) {
    double v[3] = {A[k][0], A[k][1], A[k][2]};
    double bin = k; /* binomial(k, 1) */
    for (int i = 1; i <= k; i++) {
      for (int c = 0; c < dims; c++) v[c] -= bin * w[i] * out[k - i][c];
      bin = bin * (k - i) / (i + 1);
    }
    for (int c = 0; c < dims; c++) out[k][c] = v[c] * inv;
    if (two_d) out[k][2] = 0.0;
  }
  return 0;
}
