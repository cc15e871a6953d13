/*
** gdx__EvalBasisDerivs.cpp -- the B-spline basis functions of one knot span
** and their derivatives: the kernel under every NURB evaluation, fit and
** conversion.
**
** The basis functions of degrees 0 .. p are built in one triangular table
** by the Cox-de Boor recurrence: with left[j] = u - U[span + 1 - j] and
** right[j] = U[span + j] - u, the upper triangle (ndu[r][j], r <= j) holds
** the value of the r-th non-zero function of degree j, the lower triangle
** (ndu[j][r], r < j) the knot differences right[r + 1] + left[j - r] that
** divide it.  Derivatives of order k combine the degree p - k column with
** coefficients a that are differenced and divided by the same knot
** differences, row by row: the k-th derivative of N(span - p + r) is
** p (p - 1) ... (p - k + 1) sum over j of a(k, j) N(span - p + r + j, p - k).
** Every denominator is at least U[span + 1] - U[span] > 0.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__EvalBasisDerivs(const double *U, int span, int p, double u, int d, double *ders) {
  double ndu[GDX__MAX_ORDER][GDX__MAX_ORDER];
  double left[GDX__MAX_ORDER], right[GDX__MAX_ORDER];
  const int w = p + 1; /* row length of ders */

  ndu[0][0] = 1.0;
  for (int j = 1; j <= p; j++) {
    left[j] = u - U[span + 1 - j];
    right[j] = U[span + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; r++) {
      ndu[j][r] = right[r + 1] + left[j - r];
      double temp = ndu[r][j - 1] / ndu[j][r];
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  for (int r = 0; r <= p; r++) ders[r] = ndu[r][p];
  if (d <= 0) return 0;

  const int du = d < p ? d : p;
  double a[2][GDX__MAX_ORDER];
  for (int r = 0; r <= p; r++) {
    int s1 = 0, s2 = 1;
    a[0][0] = 1.0;
    for (int k = 1; k <= du; k++) {
      double dk = 0.0;
      int rk = r - k, pk = p - k;
      if (r >= k) {
        a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
        dk = a[s2][0] * ndu[rk][pk];
      }
      int j1 = rk >= -1 ? 1 : -rk;
      int j2 = r - 1 <= pk ? k - 1 : p - r;
      for (int j = j1; j <= j2; j++) {
        a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
        dk += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
        dk += a[s2][k] * ndu[r][pk];
      }
      ders[k * w + r] = dk;
      int tmp = s1;
      s1 = s2;
      s2 = tmp;
    }
  }
  /* Multiply through by p (p - 1) ... (p - k + 1). */
  double f = p;
  for (int k = 1; k <= du; k++) {
    for (int r = 0; r <= p; r++) ders[k * w + r] *= f;
    f *= p - k;
  }
  for (int k = du + 1; k <= d; k++)
    for (int r = 0; r <= p; r++) ders[k * w + r] = 0.0;
  return 0;
}
