/*
** gdx__KnotRemovalBounds.cpp -- for each distinct interior knot in an
** index range of a NURB curve, the distance the single removal test finds
** (on the homogeneous points): the bound a removal adds to the curve's
** error, or the largest double where the knot cannot be removed.
*/
#include <cfloat>
#include <cmath>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

/* The removal test of knot U[r] (multiplicity s) once. */
static double gdx__RemovalDistance(const gdx_nurb_curve *c, int r, int s) {
  const int p = c->degree, ord = p + 1;
  const double *U = c->knots, *P = c->ctrl_pts;
  const double u = U[r];
  const int last = r - s, first = r - p, off = first - 1;
  if (first < 1 || last + 1 >= c->num_of_ctrl_pts || last < first - 1) return DBL_MAX;
  double temp[2 * GDX__MAX_ORDER + 4][4];
  auto cp = [](double *d, const double *q) {
    for (int k = 0; k < 4; k++) d[k] = q[k];
  };
  cp(temp[0], P + 4 * (size_t)off);
  cp(temp[last + 1 - off], P + 4 * (size_t)(last + 1));
  int i = first, j = last, ii = 1, jj = last - off;
  while (j - i > 0) {
    const double alfi = (u - U[i]) / (U[i + ord] - U[i]);
    const double alfj = (u - U[j]) / (U[j + ord] - U[j]);
    if (!(alfi != 0.0) || !(alfj != 1.0)) return DBL_MAX;
    for (int k = 0; k < 4; k++) {
      temp[ii][k] = (P[4 * (size_t)i + k] - (1.0 - alfi) * temp[ii - 1][k]) / alfi;
      temp[jj][k] = (P[4 * (size_t)j + k] - alfj * temp[jj + 1][k]) / (1.0 - alfj);
    }
    i++;
    ii++;
    j--;
    jj--;
  }
  double d2 = 0.0;
  if (j - i < 0) {
    for (int k = 0; k < 4; k++) d2 += (temp[ii - 1][k] - temp[jj + 1][k]) * (temp[ii - 1][k] - temp[jj + 1][k]);
  } else {
    const double alfi = (u - U[i]) / (U[i + ord] - U[i]);
    for (int k = 0; k < 4; k++) {
      const double e = P[4 * (size_t)i + k] - (alfi * temp[ii + 1][k] + (1.0 - alfi) * temp[ii - 1][k]);
      d2 += e * e;
    }
  }
  const double d = std::sqrt(d2);
  return std::isfinite(d) ? d : DBL_MAX;
}

MSG_ID gdx__KnotRemovalBounds(int flags, const gdx_nurb_curve *c, int first, int last,
                              gdx__knot_bound *entries, int *count) {
  (void)flags;
  *count = 0;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  const int p = c->degree, n = c->num_of_ctrl_pts;
  const double *U = c->knots;
  /* Interior knots are indices p + 1 .. n - 1 strictly inside the range. */
  if (first < p + 1 || last > n - 1 || first > last || !entries) return GDX_BADDATA;
  if (U[last] == U[last + 1]) return GDX_BADDATA;
  int k = 0;
  for (int i = first; i <= last;) {
    int e = i;
    while (e + 1 <= last && U[e + 1] == U[i]) e++;
    if (U[i] > U[p] && U[i] < U[n]) {
      gdx__knot_bound &b = entries[k++];
      b.knot = U[i];
      b.r = e;
      b.s = e - i + 1;
      b.br = gdx__RemovalDistance(c, e, b.s);
    }
    i = e + 1;
  }
  *count = k;
  return 0;
}
