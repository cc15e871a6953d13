/*
** gdx__ComputeInsertedCtrlPnts.cpp -- the knot-insertion step: the control
** points of a curve after u has been inserted r times at span k.
**
** Only the p - s + 1 points P[k - p .. k - s] (s the multiplicity u
** already has) change.  They go to a working array; pass L = 1 .. r
** replaces each working point j by alpha P(j + 1) + (1 - alpha) P(j) with
** alpha = (u - U[k - p + L + j]) / (U[j + k + 1] - U[k - p + L + j]), and
** the first and last working points of every pass are new points at the
** front and back of the span; the points left in the working array fill
** the middle.  Every denominator is at least U[k + 1] - U[k] > 0.
*/
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ComputeInsertedCtrlPnts(int flags, const gdx_nurb_curve *c, double u, int k, int r,
                                    double *out) {
  (void)flags;
  const int p = c->degree, m = c->num_of_knots, n = c->num_of_ctrl_pts;
  const double *U = c->knots, *P = c->ctrl_pts;
  if (p < 1 || p > GDX__MAX_DEGREE || k < p || k > m - 2 || !(U[k] <= u && u < U[k + 1]))
    return gdx__Error(GDX_BADDATA);
  int s = 0;
  for (int i = k; i >= 0 && U[i] == u; i--) s++;
  if (r < 1 || r > p - s || k - s > n - 1) return gdx__Error(GDX_BADDATA);

  /* Unchanged points before and after the affected ones. */
  std::memcpy(out, P, 4 * sizeof(double) * (size_t)(k - p + 1));
  std::memcpy(out + 4 * (size_t)(k - s + r), P + 4 * (size_t)(k - s),
              4 * sizeof(double) * (size_t)(n - k + s));

  double W[GDX__MAX_ORDER][4];
  for (int i = 0; i <= p - s; i++) std::memcpy(W[i], P + 4 * (size_t)(k - p + i), sizeof W[i]);
  int L = k - p;
  for (int j = 1; j <= r; j++) {
    L = k - p + j;
    for (int i = 0; i <= p - j - s; i++) {
      const double alpha = (u - U[L + i]) / (U[i + k + 1] - U[L + i]);
      for (int d = 0; d < 4; d++) W[i][d] = alpha * W[i + 1][d] + (1.0 - alpha) * W[i][d];
    }
    std::memcpy(out + 4 * (size_t)L, W[0], sizeof W[0]);
    std::memcpy(out + 4 * (size_t)(k + r - j - s), W[p - j - s], sizeof W[0]);
  }
  for (int i = L + 1; i < k - s; i++) std::memcpy(out + 4 * (size_t)i, W[i - L], sizeof W[0]);
  return 0;
}
