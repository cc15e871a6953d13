/*
** gdx__knot_removal.cpp -- knot removal on a net (a curve, or every row of
** one direction of a surface at once).
**
** One removal of a knot u of multiplicity s whose last copy is knot r
** replaces the points P[r - p .. r - s] by p - s new ones.  They are
** solved from both ends of that stretch: from the left Q(i) = (P(i) - (1 -
** a_i) Q(i - 1)) / a_i, from the right Q(j - 1) = (P(j) - a_j Q(j)) / (1 -
** a_j), a_i = (u - U[i]) / (U[i + p + 1] - U[i]).  Where the two meet they
** must agree (an even count: both give the middle point, which becomes
** their mean), or the old middle point must follow from its neighbours
** (an odd count); the squared 4-D distance of that test, on every row, is
** held against the tolerance.
**
** The runs are taken from left to right in one sweep: the knots and
** points before the run being worked on are already final and sit in the
** output arrays, a removal changes only the last few of them, so the
** whole sweep is linear in the size of the net.
*/
#include <cmath>
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

namespace {

struct Sweep {
  const gdx__Net *in;
  gdx__Net *out;   /* K = out->U (kq used), rows of out hold nq points */
  int kq, nq;
  int next;        /* index in in->U of the first knot not yet in K */

  double Knot(int c) const { return c < kq ? out->U[c] : in->U[c - kq + next]; }
  double *Q(int row) const { return out->Row(row); }
};

/* One removal of the knot v whose last copy is knot r (multiplicity s),
** tested on every row; fresh receives p - s points per row (row stride
** p + 1).  1 when it is taken. */
bool gdx__TryRemoval(const Sweep &w, double v, int r, int s, double tol2, double min_weight,
                     double *fresh) {
  const int p = w.in->p, first = r - p, last = r - s;
  for (int row = 0; row < w.in->R; row++) {
    const double *Q = w.Q(row);
    double L[GDX__MAX_ORDER][4], Rt[GDX__MAX_ORDER][4];
    double lp[4], rn[4];
    std::memcpy(lp, Q + 4 * (size_t)(first - 1), sizeof lp);
    std::memcpy(rn, Q + 4 * (size_t)(last + 1), sizeof rn);
    int i = first, j = last;
    while (j - i > 0) {
      const double ai = (v - w.Knot(i)) / (w.Knot(i + p + 1) - w.Knot(i));
      const double aj = (v - w.Knot(j)) / (w.Knot(j + p + 1) - w.Knot(j));
      for (int d = 0; d < 4; d++) {
        L[i - first][d] = lp[d] = (Q[4 * i + d] - (1.0 - ai) * lp[d]) / ai;
        Rt[j - 1 - first][d] = rn[d] = (Q[4 * j + d] - aj * rn[d]) / (1.0 - aj);
      }
      i++;
      j--;
    }
    double dist2 = 0.0;
    if (j < i) {
      for (int d = 0; d < 4; d++) dist2 += (lp[d] - rn[d]) * (lp[d] - rn[d]);
      for (int d = 0; d < 4; d++) L[j - first][d] = Rt[j - first][d] = 0.5 * (lp[d] + rn[d]);
    } else {
      const double ai = (v - w.Knot(i)) / (w.Knot(i + p + 1) - w.Knot(i));
      for (int d = 0; d < 4; d++) {
        const double e = Q[4 * i + d] - (ai * rn[d] + (1.0 - ai) * lp[d]);
        dist2 += e * e;
      }
    }
    if (!(dist2 <= tol2)) return false;
    double *f = fresh + 4 * (size_t)(p + 1) * row;
    for (int slot = first; slot < last; slot++) {
      /* Left of the meeting slot from the left, from it on from the right
      ** (a shared meeting slot holds the mean in both). */
      const double *src = slot < j ? L[slot - first] : Rt[slot - first];
      for (int d = 0; d < 4; d++) {
        if (!std::isfinite(src[d])) return false;
        f[4 * (slot - first) + d] = src[d];
      }
      if (min_weight > 0.0 && !(src[3] > min_weight)) return false;
    }
  }
  return true;
}

}  // namespace

MSG_ID gdx__NetRemoveKnots(gdx__Net *net, double tol2, double min_weight, int only_one,
                           double only, int most, int *removed) {
  const int p = net->p, m = net->m, n = net->n, R = net->R;
  *removed = 0;
  gdx__Net out;
  gdx__Scratch<double> fresh;
  MSG_ID st = gdx__NetAlloc(&out, p, m, n, R);
  if (!st) st = fresh.Alloc((size_t)4 * (p + 1) * R);
  if (st) return st;

  const double lo = net->U[p], hi = net->U[n];
  Sweep w{net, &out, 0, 0, 0};
  int in_pts = 0, total = 0;
  auto push_point = [&]() {
    for (int row = 0; row < R; row++)
      std::memcpy(w.Q(row) + 4 * (size_t)w.nq, net->Row(row) + 4 * (size_t)in_pts,
                  4 * sizeof(double));
    w.nq++;
    in_pts++;
  };
  for (int i = 0; i < m;) {
    int e = i;
    while (e + 1 < m && net->U[e + 1] == net->U[i]) e++;
    const double v = net->U[i];
    for (int k = i; k <= e; k++) out.U[w.kq++] = v;
    w.next = e + 1;
    if (lo < v && v < hi && (!only_one || v == only)) {
      /* The points up to the run's last knot index are final but for
      ** what this run's removals change. */
      while (w.nq < w.kq) push_point();
      int s = e - i + 1;
      for (int tries = 0; s > 0 && (most < 0 || tries < most); tries++) {
        const int r = w.kq - 1, first = r - p, last = r - s;
        if (!gdx__TryRemoval(w, v, r, s, tol2, min_weight, fresh.p)) break;
        for (int row = 0; row < R; row++) {
          double *Q = w.Q(row);
          std::memcpy(Q + 4 * (size_t)first, fresh.p + 4 * (size_t)(p + 1) * row,
                      4 * sizeof(double) * (size_t)(last - first));
          std::memmove(Q + 4 * (size_t)last, Q + 4 * (size_t)(last + 1),
                       4 * sizeof(double) * (size_t)(w.nq - last - 1));
        }
        w.nq--;
        w.kq--;
        s--;
        total++;
      }
    }
    i = e + 1;
  }
  while (in_pts < n) push_point();
  if (total == 0) return 0;

  /* Rows of nq points one after another. */
  for (int row = 1; row < R; row++)
    std::memmove(out.P + 4 * (size_t)w.nq * row, out.Row(row), 4 * sizeof(double) * (size_t)w.nq);
  out.m = w.kq;
  out.n = w.nq;
  gdx__NetSwap(net, &out);
  *removed = total;
  return 0;
}
