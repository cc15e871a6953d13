/*
** gdx__ReparmNurbByLength.cpp -- gdx__ReparmNurbPiecesByLength gives each C0 piece of a clamped
** NURB curve (between knot runs of multiplicity at least the degree) a
** parameter length in proportion to its control-polygon length, so a
** fit samples pieces by their size and not by how they were made.
*/
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__ReparmNurbPiecesByLength(int flags, gdx_nurb_curve *c, int *changed) {
  (void)flags;
  *changed = 0;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  const int p = c->degree, m = c->num_of_knots, n = c->num_of_ctrl_pts;
  double *U = c->knots;
  if (!gdx__KnotsClamped(U, m, p)) return 0;
  /* Piece ends: indices of the first knot of each interior run of
  ** multiplicity >= p, and the range ends. */
  std::vector<int> ends; /* knot index where each piece ends (run start) */
  std::vector<int> ctrl; /* control index where each piece ends */
  try {
    for (int i = p + 1; i < n;) {
      int e = i;
      while (e + 1 < n && U[e + 1] == U[i]) e++;
      if (e - i + 1 >= p) {
        ends.push_back(i);
        ctrl.push_back(i - 1); /* the control point at the joint */
      }
      i = e + 1;
    }
  } catch (...) {
    return gdx__NoMemory();
  }
  const int pieces = (int)ends.size() + 1;
  if (pieces < 2) return 0;
  std::vector<double> len, a_old, b_old;
  try {
    len.resize(pieces);
    a_old.resize(pieces);
    b_old.resize(pieces);
  } catch (...) {
    return gdx__NoMemory();
  }
  double total = 0.0;
  for (int k = 0; k < pieces; k++) {
    const int c0 = k == 0 ? 0 : ctrl[k - 1], c1 = k + 1 < pieces ? ctrl[k] : n - 1;
    double L = 0.0, P[3], Q[3];
    gdx__NurbCtrlPnt3D(c, c0, P);
    for (int i = c0 + 1; i <= c1; i++) {
      gdx__NurbCtrlPnt3D(c, i, Q);
      L += mth_Distance(3, P, Q);
      mth_VecCopy(3, P, Q);
    }
    len[k] = L;
    total += L;
    a_old[k] = k == 0 ? U[p] : U[ends[k - 1]];
    b_old[k] = k + 1 < pieces ? U[ends[k]] : U[n];
  }
  /* Nothing to share out: the parametrisation stays. */
  if (!(total > 0.0) || !std::isfinite(total)) return 0;
  const double u0 = U[p], range = U[n] - U[p];
  std::vector<double> a_new(pieces), b_new(pieces);
  double at = u0;
  for (int k = 0; k < pieces; k++) {
    double L = len[k] / total * range;
    if (L < KNOT_TOL) L = 0.97 * KNOT_TOL;
    a_new[k] = at;
    at += L;
    b_new[k] = at;
  }
  auto map = [&](double x) {
    int k = 0;
    while (k + 1 < pieces && x > b_old[k]) k++;
    if (x <= a_old[k]) return a_new[k];
    if (x >= b_old[k]) return b_new[k];
    return a_new[k] + (x - a_old[k]) / (b_old[k] - a_old[k]) * (b_new[k] - a_new[k]);
  };
  /* Knots in one sweep (they are sorted), then the bounds. */
  std::vector<double> V(U, U + m);
  int k = 0;
  for (int i = 0; i < m; i++) {
    const double x = U[i];
    while (k + 1 < pieces && x > b_old[k]) k++;
    if (x <= a_old[k])
      V[i] = a_new[k];
    else if (x >= b_old[k])
      V[i] = b_new[k];
    else
      V[i] = a_new[k] + (x - a_old[k]) / (b_old[k] - a_old[k]) * (b_new[k] - a_new[k]);
  }
  const double nb0 = map(c->bounds[0]), nb1 = map(c->bounds[1]);
  if (std::equal(V.begin(), V.end(), U) && nb0 == c->bounds[0] && nb1 == c->bounds[1]) return 0;
  std::copy(V.begin(), V.end(), U);
  c->bounds[0] = nb0;
  c->bounds[1] = nb1;
  *changed = 1;
  return 0;
}
