/*
** gdx__ChordReparmNurbSurf.cpp -- the knots of a NURB surface spread so
** that each segment of a direction gets a parameter interval in
** proportion to its control polygon's length.
**
** The segments of a direction are the runs between its interior knots of
** multiplicity at least the degree: no basis function spans such a knot
** in a way that reaches the knots of the next segment, so mapping each
** segment's knots linearly keeps the surface's shape (the same points at
** the mapped parameters).  Directions that are not clamped, or have one
** segment, are left alone.  A segment's length is the mean over up to
** five lines of control points (first, quarter, half, three quarters,
** last) of its polygon's length; a segment with next to no length keeps
** 1 / 100 of the mean, so no interval collapses.
*/
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

namespace {

/* Control point i of line r of the direction (Cartesian). */
void gdx__LinePnt(const gdx_nurb_surf *s, bool v_dir, int r, int i, double out[3]) {
  if (v_dir)
    gdx__NurbSurfCtrlPnt(s, r, i, out);
  else
    gdx__NurbSurfCtrlPnt(s, i, r, out);
}

/* One direction reparametrised in place: U (m knots, degree p) and its
** bounds; lines: the number of lines of control points along it. */
MSG_ID gdx__ReparmDirection(const gdx_nurb_surf *s, bool v_dir, double *U, int m, int p, double bounds[2],
                            int *changed) {
  const int n = m - p - 1;
  if (!gdx__KnotsClamped(U, m, p)) return 0;
  const int lines = v_dir ? s->num_of_u_ctrl_pts : s->num_of_v_ctrl_pts;
  /* Break runs: [first, last] index pairs of the ends and of every
  ** interior run of multiplicity >= p. */
  std::vector<int> first{0}, last{p};
  for (int i = p + 1; i < n;) {
    int j = i;
    while (j + 1 < n && U[j + 1] == U[i]) j++;
    if (j - i + 1 >= p && U[i] > U[p] && U[i] < U[n]) {
      first.push_back(i);
      last.push_back(j);
    }
    i = j + 1;
  }
  first.push_back(n);
  last.push_back(m - 1);
  const int segs = (int)first.size() - 1;
  if (segs < 2) return 0;
  int pick[5], np = 0;
  if (lines <= 5)
    for (int r = 0; r < lines; r++) pick[np++] = r;
  else
    for (int q = 0; q <= 4; q++) pick[np++] = q * (lines - 1) / 4;
  std::vector<double> len((size_t)segs, 0.0);
  double total = 0.0;
  for (int k = 0; k < segs; k++) {
    /* Control points last[k] - p .. first[k + 1] - 1 carry segment k. */
    for (int q = 0; q < np; q++) {
      double A[3], B[3];
      gdx__LinePnt(s, v_dir, pick[q], last[k] - p, A);
      for (int i = last[k] - p + 1; i <= first[k + 1] - 1; i++) {
        gdx__LinePnt(s, v_dir, pick[q], i, B);
        len[k] += mth_Distance(3, A, B) / np;
        A[0] = B[0], A[1] = B[1], A[2] = B[2];
      }
    }
    total += len[k];
  }
  if (!(total > 0.0) || !std::isfinite(total)) return 0;
  const double floor_len = 0.01 * total / segs;
  total = 0.0;
  for (double &l : len) total += (l = std::max(l, floor_len));
  /* New breaks end to end over the old range, the ends kept exactly. */
  const double a = U[0], b = U[m - 1];
  std::vector<double> ob((size_t)segs + 1), nb((size_t)segs + 1);
  double acc = 0.0;
  for (int k = 0; k <= segs; k++) {
    ob[k] = U[first[k]];
    nb[k] = k == 0 ? a : k == segs ? b : a + (b - a) * (acc / total);
    if (k < segs) acc += len[k];
  }
  auto map = [&](double x) {
    if (x <= ob[0]) return x - ob[0] + nb[0];
    if (x >= ob[segs]) return x - ob[segs] + nb[segs];
    int k = (int)(std::upper_bound(ob.begin(), ob.end(), x) - ob.begin()) - 1;
    k = std::min(k, segs - 1);
    if (x == ob[k]) return nb[k];
    return nb[k] + (x - ob[k]) * (nb[k + 1] - nb[k]) / (ob[k + 1] - ob[k]);
  };
  for (int i = 0; i < m; i++) {
    const double x = map(U[i]);
    if (x != U[i]) *changed = 1;
    U[i] = x;
  }
  bounds[0] = map(bounds[0]);
  bounds[1] = map(bounds[1]);
  return 0;
}

}  // namespace

MSG_ID gdx__ChordReparmNurbSurf(int flags, gdx_nurb_surf *s, int *changed) {
  (void)flags;
  *changed = 0;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  try {
    std::vector<double> U(s->u_knots, s->u_knots + s->num_of_u_knots);
    std::vector<double> V(s->v_knots, s->v_knots + s->num_of_v_knots);
    double ub[2] = {s->u_bounds[0], s->u_bounds[1]}, vb[2] = {s->v_bounds[0], s->v_bounds[1]};
    int cu = 0, cv = 0;
    if ((st = gdx__ReparmDirection(s, false, U.data(), (int)U.size(), s->u_degree, ub, &cu)) ||
        (st = gdx__ReparmDirection(s, true, V.data(), (int)V.size(), s->v_degree, vb, &cv)))
      return st;
    std::copy(U.begin(), U.end(), s->u_knots);
    std::copy(V.begin(), V.end(), s->v_knots);
    if (cu) s->u_bounds[0] = ub[0], s->u_bounds[1] = ub[1];
    if (cv) s->v_bounds[0] = vb[0], s->v_bounds[1] = vb[1];
    *changed = cu || cv;
    return 0;
  } catch (...) {
    return gdx__NoMemory();
  }
}
