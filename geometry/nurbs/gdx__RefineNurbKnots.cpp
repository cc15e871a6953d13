/*
** gdx__RefineNurbKnots.cpp -- inserts a sorted list of knots into a NURB
** curve in one refinement pass, from the back of the knot vector, on the
** homogeneous control points; the shape is kept.
*/
#include <cmath>
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

// Builds the new knots and control points in scratch arrays while still reading the old ones from
// the curve, and installs both in the last call, so an earlier error return leaves the curve as it
// was. The two ends that no new knot affects are copied first, then the gap between them is filled
// from the right. A negative last returns before X is read.
MSG_ID gdx__RefineNurbKnots(int flags, gdx_nurb_curve *c, const double *X, double tol, int last) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (last < 0) return 0;
  const int p = c->degree, n = c->num_of_ctrl_pts - 1, m = c->num_of_knots - 1, r = last;
  const double *U = c->knots, *P = c->ctrl_pts;
  if (!X || !std::isfinite(tol)) return gdx__Error(GDX_BADDATA);
  for (int j = 0; j <= r; j++)
    if (!std::isfinite(X[j]) || (j && X[j] < X[j - 1]) || X[j] < U[p] || X[j] > U[n + 1])
      return gdx__Error(GDX_BADDATA);
  if ((size_t)c->num_of_ctrl_pts + (size_t)r + 1 > 0x3FFFFFF) return gdx__NoMemory();
  gdx__Scratch<double> Ub, Q;
  if ((st = Ub.Alloc((size_t)m + r + 2)) || (st = Q.Alloc(4 * ((size_t)n + r + 2)))) return st;
  const int a = gdx__FindKnotSpan(0, U, m + 1, p + 1, X[0]);
  const int b = gdx__FindKnotSpan(0, U, m + 1, p + 1, X[r]) + 1;
  auto cp = [](double *d, const double *s) { std::memcpy(d, s, 4 * sizeof(double)); };
  for (int j = 0; j <= a - p; j++) cp(&Q[4 * (size_t)j], P + 4 * (size_t)j);
  for (int j = b - 1; j <= n; j++) cp(&Q[4 * (size_t)(j + r + 1)], P + 4 * (size_t)j);
  for (int j = 0; j <= a; j++) Ub[j] = U[j];
  for (int j = b + p; j <= m; j++) Ub[j + r + 1] = U[j];
  int i = b + p - 1, k = b + p + r;
  for (int j = r; j >= 0; j--) {
    // Old knots at or above X[j] move right with their points first; stopping at a keeps the part
    // already copied.
    while (X[j] <= U[i] && i > a) {
      cp(&Q[4 * (size_t)(k - p - 1)], P + 4 * (size_t)(i - p - 1));
      Ub[k] = U[i];
      k--;
      i--;
    }
    cp(&Q[4 * (size_t)(k - p - 1)], &Q[4 * (size_t)(k - p)]);
    for (int l = 1; l <= p; l++) {
      const int ind = k - p + l;
      double alfa = Ub[k + l] - X[j];
      // X[j] meets this knot, so the next point is taken whole and no division by a vanishing
      // interval arises.
      if (std::fabs(alfa) <= tol) {
        cp(&Q[4 * (size_t)(ind - 1)], &Q[4 * (size_t)ind]);
      } else {
        // With degree 1, knots 0 0 1 1 and X[j] = 0.25, alfa is 0.75 / 1: the new point is 0.75 of
        // the left one plus 0.25 of the right.
        alfa /= Ub[k + l] - U[i - p + l];
        for (int d = 0; d < 4; d++)
          Q[4 * (size_t)(ind - 1) + d] = alfa * Q[4 * (size_t)(ind - 1) + d] + (1 - alfa) * Q[4 * (size_t)ind + d];
      }
    }
    Ub[k] = X[j];
    k--;
  }
  return gdx__SetNurbCurveArrays(c, m + r + 2, Ub.p, n + r + 2, Q.p);
}
