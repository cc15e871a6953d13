/*
** gdx__nurb_surf_knots.cpp -- the knot clean-up of the NURB surface
** constructor: snapping knots onto the bounds, clamping both directions
** to their bounds, and dropping end and interior multiplicity beyond what
** a B-spline can use.
*/
#include <cmath>
#include <vector>

#include "geometry/nurbs/gdx_nurbs.h"

// Expects non-decreasing knots. *changed is set to 1 but not cleared here, so the caller must
// start it at 0.
MSG_ID gdx__SnapKnots(int count, double *knots, const double range[2], double tol, int *changed) {
  const double s = range[0], e = range[1];
  auto set = [&](int i, double v) {
    if (knots[i] != v) {
      knots[i] = v;
      *changed = 1;
    }
  };
  // With range [0, 1] and tol 0.01, a knot at 0.005 moves to 0 and one at -0.5 stays. The test
  // against e keeps a knot at or past the end from being pulled to the start when the range is
  // very short.
  for (int i = 0; i < count && !(knots[i] > s + tol); i++)
    if (std::fabs(knots[i] - s) <= tol && knots[i] < e) set(i, s);
  for (int i = count - 1; i >= 0 && !(knots[i] < e - tol); i--)
    if (std::fabs(knots[i] - e) <= tol && knots[i] > s) set(i, e);
  // A run is measured from its first knot and not from neighbour to neighbour, so close knots
  // cannot chain: with tol 0.01, 0.500 and 0.508 become 0.500 while 0.516 starts a new run.
  for (int i = 0; i < count;) {
    const double first = knots[i];
    int j = i + 1;
    while (j < count && std::fabs(knots[j] - first) <= tol) j++;
    // Runs starting on a bound were settled by the two passes above.
    if (first != s && first != e)
      for (int k = i + 1; k < j; k++) set(k, first);
    i = j;
  }
  return 0;
}

namespace {

/* One direction's counts at its bounds (comparisons exact). */
struct DirEnds {
  // nb counts the leading knots at or before the start bound, na the trailing ones at or after the
  // end bound; ms and me are those of them exactly on the bound.
  int nb, na, ms, me;
  bool start_work, end_work;
};

DirEnds gdx__Ends(const double *t, int c, int p, double s, double e) {
  const int m = c + p + 1;
  DirEnds d{};
  while (d.nb < m && t[d.nb] <= s) d.nb++;
  for (int i = 0; i < d.nb; i++) d.ms += t[i] == s;
  while (d.na < m && t[m - 1 - d.na] >= e) d.na++;
  for (int i = 0; i < d.na; i++) d.me += t[m - 1 - i] == e;
  // Work is due when one knot is missing (nb == p), when s occurs too often, or when knots lie
  // needlessly before its run. The last test finds a run reaching past index p: with p = 2, the
  // knots 0 0 0 0 1 have t[2] and t[3] both on s. A bound that is a knot fewer than p times is no
  // reason by itself.
  d.start_work = d.nb == p || d.ms > p + 1 || (d.ms == p + 1 && t[0] != s) ||
                 (d.ms == p && t[p] < s) || (p + 1 < m && t[p] == s && t[p + 1] == s);
  // The mirror image: t[c] is the first of the last p + 1 knots and t[c + p] the very last.
  d.end_work = d.na == p || d.me > p + 1 || (d.me == p + 1 && t[c + p] != e) ||
               (d.me == p && t[c] > e) || (c >= 1 && t[c] == e && t[c - 1] == e);
  return d;
}

}  // namespace

/* Extension, insertion and cut of one direction's net (a curve's too). */
MSG_ID gdx__ClampNet(gdx__Net *net, double s, double e) {
  MSG_ID st;
  const int p = net->p;
  // The ends are counted again before each insertion, because the step before it may have changed
  // the knots and their number.
  DirEnds d = gdx__Ends(net->U, net->n, p, s, e);
  /* a. Only p knots at or beyond a bound: the end knot and point doubled. */
  if (d.nb == p || d.na == p) {
    // With p = 2, bounds 0 and 2, knots 0 0 1 2 2 and points A B become 0 0 0 1 2 2 2 and A A B B.
    // The added knot repeats the net's end knot, which may lie beyond the bound.
    const int front = d.nb == p, back = d.na == p;
    gdx__Net out;
    if ((st = gdx__NetAlloc(&out, p, net->m + front + back, net->n + front + back, net->R))) return st;
    for (int i = 0; i < net->m; i++) out.U[i + front] = net->U[i];
    if (front) out.U[0] = net->U[0];
    if (back) out.U[out.m - 1] = net->U[net->m - 1];
    for (int r = 0; r < net->R; r++) {
      double *o = out.Row(r);
      const double *q = net->Row(r);
      for (int i = 0; i < 4 * net->n; i++) o[i + 4 * front] = q[i];
      if (front)
        for (int k = 0; k < 4; k++) o[k] = q[k];
      if (back)
        for (int k = 0; k < 4; k++) o[4 * (out.n - 1) + k] = q[4 * (net->n - 1) + k];
    }
    gdx__NetSwap(net, &out);
  }
  /* b. A bound that is a knot fewer than p times: inserted up to p. */
  int mult;
  d = gdx__Ends(net->U, net->n, p, s, e);
  // A bound that is no knot at all (ms 0) is left so; nothing is inserted for it, and the cut
  // below then keeps that end whole.
  if (d.ms > 0 && d.ms < p && (st = gdx__NetInsertKnot(net, s, p - d.ms, &mult))) return st;
  d = gdx__Ends(net->U, net->n, p, s, e);
  if (d.me > 0 && d.me < p && (st = gdx__NetInsertKnot(net, e, p - d.me, &mult))) return st;
  /* c. The cut. */
  const double *U = net->U;
  const int m = net->m;
  int first = 0, last = m - 1, count_s = 0, count_e = 0, last_s = -1, first_e = -1;
  for (int i = 0; i < m; i++) {
    if (U[i] == s) {
      count_s++;
      last_s = i;
    }
    if (U[i] == e) count_e++;
  }
  for (int i = p; i < m && first_e < 0; i++)
    if (U[i] == e) first_e = i;
  // Keeps p + 1 knots ending with the last s and p + 1 starting with the first e. With p = 2 and 0
  // 0 0 0 1 2 2 2, last_s is 3 and first_e 5, so knots 1 to 7 and points 1 to 4 stay.
  if (last_s >= 0) first = last_s - p > 0 ? last_s - p : 0;
  if (first_e >= 0) last = first_e + p < m - 1 ? first_e + p : m - 1;
  const int mk = last - first + 1, nk = mk - p - 1;
  // By now the net may already be extended and refined, so a caller that gets this error must drop
  // it and not write it back.
  if (nk < p + 1 || first + nk > net->n) return GDX_BADDATA;
  gdx__Net out;
  if ((st = gdx__NetAlloc(&out, p, mk, nk, net->R))) return st;
  for (int i = 0; i < mk; i++) out.U[i] = U[first + i];
  // With exactly p copies of s, the extra knot kept in front can be smaller: for p = 2, -1 0 0
  // becomes 0 0 0. The outermost knot has no influence on the shape inside the range, so it can be
  // moved freely.
  if (last_s >= 0 && count_s == p) out.U[0] = s;
  if (first_e >= 0 && count_e == p) out.U[mk - 1] = e;
  for (int r = 0; r < net->R; r++)
    for (int i = 0; i < 4 * nk; i++) out.Row(r)[i] = net->Row(r)[4 * first + i];
  gdx__NetSwap(net, &out);
  return 0;
}

MSG_ID gdx__TrimNurbSurfKnots(gdx_nurb_surf *s, int *changed) {
  *changed = 0;
  const DirEnds du = gdx__Ends(s->u_knots, s->num_of_u_ctrl_pts, s->u_degree, s->u_bounds[0], s->u_bounds[1]);
  const DirEnds dv = gdx__Ends(s->v_knots, s->num_of_v_ctrl_pts, s->v_degree, s->v_bounds[0], s->v_bounds[1]);
  // gdx__ClampNet can make up for one missing knot at an end but not for more. Both directions are
  // tested before the surface is touched.
  if (du.nb < s->u_degree || du.na < s->u_degree || dv.nb < s->v_degree || dv.na < s->v_degree)
    return GDX_BADDATA;
  // If one end of one direction needs work, both directions go through gdx__ClampNet, so a bound
  // that is a knot fewer than p times is then raised to p in the other direction as well.
  if (!du.start_work && !du.end_work && !dv.start_work && !dv.end_work) return 0;
  *changed = 1;
  MSG_ID st;
  for (int v_dir = 0; v_dir <= 1; v_dir++) {
    gdx__Net net;
    const double *b = v_dir ? s->v_bounds : s->u_bounds;
    // The net is written back before the next direction is read, so the v pass works on the
    // surface as the u pass left it.
    if ((st = gdx__NetFromSurf(s, v_dir, &net)) || (st = gdx__ClampNet(&net, b[0], b[1])) ||
        (st = gdx__NetToSurf(&net, v_dir, s)))
      return st;
  }
  auto has = [](const double *U, int m, double x) {
    for (int i = 0; i < m; i++)
      if (U[i] == x) return true;
    return false;
  };
  // When both bounds are knots the direction now counts as clamped and can no longer be periodic.
  // The comparison is exact; a bound that is no knot leaves the flag as it was.
  if (has(s->u_knots, s->num_of_u_knots, s->u_bounds[0]) && has(s->u_knots, s->num_of_u_knots, s->u_bounds[1]))
    s->u_periodic = 0;
  if (has(s->v_knots, s->num_of_v_knots, s->v_bounds[0]) && has(s->v_knots, s->num_of_v_knots, s->v_bounds[1]))
    s->v_periodic = 0;
  return 0;
}

/* End runs longer than the order lose their extra knots and the control
** points at those ends; interior runs longer than the degree lose one copy
** at a time, the two points meeting there merged at their midpoint.
** which: 0 ends, 1 interior. */
MSG_ID gdx__DropExcessKnots(gdx_nurb_surf *s, int which, int *changed) {
  MSG_ID st;
  *changed = 0;
  for (int v_dir = 0; v_dir <= 1; v_dir++) {
    gdx__Net net;
    if ((st = gdx__NetFromSurf(s, v_dir, &net))) return st;
    const int p = net.p;
    // Knots and rows are edited in copies that can shrink; the surface is written at the end of
    // the pass, and then just for a direction that changed.
    std::vector<double> U(net.U, net.U + net.m);
    std::vector<std::vector<double>> rows(net.R);
    for (int r = 0; r < net.R; r++) rows[r].assign(net.Row(r), net.Row(r) + 4 * net.n);
    bool dir_changed = false;
    const double tol = KNOT_TOL;
    if (which == 0) {
      int lead = 1, trail = 1;
      while (lead < (int)U.size() && std::fabs(U[lead] - U[0]) <= tol) lead++;
      while (trail < (int)U.size() && std::fabs(U[U.size() - 1 - trail] - U.back()) <= tol) trail++;
      // For a cubic starting with six equal knots, lead is 6 and drop_front 2, which leaves the
      // four a clamped end needs.
      const int drop_front = lead > p + 1 ? lead - p - 1 : 0;
      const int drop_back = trail > p + 1 ? trail - p - 1 : 0;
      const int npts = (int)rows[0].size() / 4;
      // The drops at the two ends are made together or not at all, and at least p + 1 points must
      // remain. Knots and points shrink by the same number, so the knot count stays points + p +
      // 1.
      if ((drop_front || drop_back) && npts - drop_front - drop_back >= p + 1) {
        U.erase(U.begin(), U.begin() + drop_front);
        U.erase(U.end() - drop_back, U.end());
        for (auto &row : rows) {
          row.erase(row.begin(), row.begin() + 4 * drop_front);
          row.erase(row.end() - 4 * drop_back, row.end());
        }
        dir_changed = true;
      }
    } else {
      for (size_t i = 1; i + 1 < U.size();) {
        size_t j = i;
        while (j + 1 < U.size() && std::fabs(U[j + 1] - U[i]) <= tol) j++;
        const bool interior = std::fabs(U[i] - U.front()) > tol && std::fabs(U[i] - U.back()) > tol;
        const int npts = (int)rows[0].size() / 4;
        if (interior && (int)(j - i + 1) > p && npts > p + 1) {
          // With p = 2 and knots 0 0 0 1 1 1 2 2 2, j is 5 and k is 3: point 2 ends the left piece
          // and point 3 starts the right one. The run has more than p knots and starts at index 1
          // or later, so k is at least 1.
          const int k = (int)j - p; /* the right piece's first point */
          U.erase(U.begin() + (long)j);
          for (auto &row : rows) {
            // The midpoint is taken of all four homogeneous values, the weight included. The shape
            // is kept when the two points are equal; otherwise the pieces are pulled together.
            for (int c = 0; c < 4; c++) row[4 * (k - 1) + c] = (row[4 * (k - 1) + c] + row[4 * k + c]) / 2;
            row.erase(row.begin() + 4 * k, row.begin() + 4 * k + 4);
          }
          dir_changed = true;
          // i stays put so that the shortened run is counted again; a run of p + 3 knots loses
          // three this way while enough points remain.
          continue;
        }
        i = j + 1;
      }
    }
    if (!dir_changed) continue;
    *changed = 1;
    gdx__Net out;
    const int n = (int)rows[0].size() / 4;
    if ((st = gdx__NetAlloc(&out, p, (int)U.size(), n, net.R))) return st;
    for (size_t i = 0; i < U.size(); i++) out.U[i] = U[i];
    for (int r = 0; r < net.R; r++)
      for (size_t i = 0; i < rows[r].size(); i++) out.Row(r)[i] = rows[r][i];
    if ((st = gdx__NetToSurf(&out, v_dir, s))) return st;
  }
  return 0;
}
