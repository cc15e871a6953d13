/*
** gdx__SpliceCBSSeamLoops.cpp -- a hole that meets the seam of a loop
** wound round the surface becomes part of the wound loop.  One that
** straddles the seam is cut there into its two lobes: the lobe past the
** seam goes into the wound loop's stretch at 1, the lobe before it
** (carried on by a period) into the stretch at 2, each in place of the
** seam points between the two cuts.  One that only touches the seam (at a
** point, or along a side) goes whole into the stretch on its side, in
** place of the seam points it touches; holes touching it at one point
** go in there in the order the face meets them round the point.  The
** wound loop then bounds the face on its own and the hole goes as a loop
** of its own.  A hole that reaches past the seam and meets it at more
** than two points, or touches it at two places apart, is refused
** (BADDATA).  Holes of a band that lies across the other direction's
** seam are first carried into its range there.
*/
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "geometry/cbs/gdx_cbs.h"
#include "geometry/cbs/gdx_loop.h"
#include "toolkit/mth/mth.h"

namespace {

bool Near(double x, double level) { return std::fabs(x - level) <= INTERSECT_TOL; }

/* The clockwise angle from the way b to the way x, 0 .. 2 pi. */
double Clockwise(const double b[2], const double x[2]) {
  const double a = std::atan2(x[0] * b[1] - x[1] * b[0], b[0] * x[0] + b[1] * x[1]);
  return a < 0.0 ? a + 2.0 * std::numbers::pi : a;
}

/* A path that leaves the line d = level at a point and comes back there
** (a hole touching the seam at a point) goes in where the current loop
** passes that point along the line -- within a stretch of the line, or
** at a point where paths spliced before come and go -- in the order the
** face meets them turning clockwise from the way the loop comes in: its
** way out, then its way back, before the loop's own way on.  Holes
** meeting at one point of the seam are so taken in turn, whichever came
** first.  BADDATA when the loop passes the point nowhere so. */
MSG_ID SpliceAtPoint(cbs_loops *L, int d, double level, gdx_point *pts, gdx_pair *uv, int64_t n) {
  const int o = 1 - d;
  const int64_t cs = gdx__CBSLoopStart(L, L->current), m = L->counts[L->current] - 1;
  const double *P = uv[0];
  auto on = [&](int64_t k) { return Near(L->uv[cs + k][d], level); };
  auto at_p = [&](const double *q) { return Near(q[d], P[d]) && Near(q[o], P[o]); };
  /* The way from P to point j of the path, or of the loop (taken round),
  ** the first that stands apart from P going by `step`. */
  auto way = [&](const gdx_pair *q, int64_t count, int64_t j, int64_t step, bool round, double w[2]) {
    for (int64_t i = 0; i < count && (round || (j >= 0 && j < count)); i++, j += step) {
      const double *x = q[round ? ((j % count) + count) % count : j];
      if (!at_p(x)) {
        w[0] = x[0] - P[0], w[1] = x[1] - P[1];
        return true;
      }
    }
    return false;
  };
  double out[2], back[2];
  if (m < 2 || !way(uv, n, 1, 1, false, out) || !way(uv, n, n - 2, -1, false, back)) return gdx__Error(GDX_BADDATA);
  /* Where the loop passes P: between points k and k + 1 of a stretch,
  ** or at point k itself (the loop's first point as its closing one). */
  for (int64_t k = 1; k <= m; k++) {
    const int64_t i = cs + k;
    double in[2], on_way[2];
    bool pass = false, replace = false;
    if (at_p(L->uv[i])) {
      pass = on(k % m) && way(L->uv + cs, m, k - 1, -1, true, in) && way(L->uv + cs, m, k + 1, 1, true, on_way);
      replace = true;
    } else if (k < m && on(k) && on(k + 1)) {
      const double a = L->uv[i][o], b = L->uv[i + 1][o];
      pass = std::min(a, b) < P[o] - INTERSECT_TOL && P[o] + INTERSECT_TOL < std::max(a, b);
      in[0] = L->uv[i][0] - P[0], in[1] = L->uv[i][1] - P[1];
      on_way[0] = L->uv[i + 1][0] - P[0], on_way[1] = L->uv[i + 1][1] - P[1];
    }
    if (!pass) continue;
    const double leave = Clockwise(in, out), come = Clockwise(in, back), go = Clockwise(in, on_way);
    if (!(0.0 < leave && leave < come && come < go)) continue;
    const int64_t to = replace ? i : i + 1;
    MSG_ID st = gdx__InsertCBSPoints(L, L->current, to, n, pts, uv);
    if (st || !replace) return st;
    const int64_t from = to + n;
    gdx__DropCBSPoints(L, L->current, from, 1);
    /* In place of the closing point: the loop still ends on its first. */
    if (k == m) {
      std::memcpy(L->points[from - 1], L->points[cs], sizeof(gdx_point));
      std::memcpy(L->uv[from - 1], L->uv[cs], sizeof(gdx_pair));
    }
    return 0;
  }
  return gdx__Error(GDX_BADDATA);
}

/* The stretch of the current loop along d = level (a run of its points on
** that line) that holds both cut values, its points from the first to the
** last within INTERSECT_TOL of the cuts' range replaced by the path (its
** ends on the cuts; turned round to run the stretch's way, unless both
** ends are one point: the hole's own way round then keeps the face on
** its left).  BADDATA when no stretch holds both cuts. */
MSG_ID SpliceStretch(cbs_loops *L, int d, double level, gdx_point *pts, gdx_pair *uv, int64_t n) {
  const int o = 1 - d;
  const int64_t cs = gdx__CBSLoopStart(L, L->current), ce = cs + L->counts[L->current];
  const double y0 = uv[0][o], y1 = uv[n - 1][o], lo = std::min(y0, y1), hi = std::max(y0, y1);
  auto on = [&](int64_t k) { return Near(L->uv[k][d], level); };
  if (y0 == y1) return SpliceAtPoint(L, d, level, pts, uv, n);
  int64_t a = -1, b = -1;
  for (int64_t k = cs; k < ce && a < 0; k++) {
    if (!on(k)) continue;
    int64_t e = k;
    double r0 = L->uv[k][o], r1 = r0;
    while (e + 1 < ce && on(e + 1)) {
      e++;
      r0 = std::min(r0, L->uv[e][o]);
      r1 = std::max(r1, L->uv[e][o]);
    }
    if (e > k && lo >= r0 - INTERSECT_TOL && hi <= r1 + INTERSECT_TOL) a = k, b = e;
    k = e;
  }
  if (a < 0) return gdx__Error(GDX_BADDATA);
  const bool rising = L->uv[b][o] > L->uv[a][o];
  if (y0 != y1 ? (y0 > y1) == rising : false) {
    std::reverse(pts, pts + n);
    std::reverse(uv, uv + n);
  }
  /* The stretch's points within the cuts' range go (a seam point on a
  ** cut is the path's end); the path comes in where they stood. */
  auto inside = [&](int64_t k) { return L->uv[k][o] >= lo - INTERSECT_TOL && L->uv[k][o] <= hi + INTERSECT_TOL; };
  auto before = [&](int64_t k) { return rising ? L->uv[k][o] < lo - INTERSECT_TOL : L->uv[k][o] > hi + INTERSECT_TOL; };
  int64_t at = a;
  while (at <= b && before(at)) at++;
  int64_t drop = 0;
  while (at + drop <= b && inside(at + drop)) drop++;
  MSG_ID st = gdx__InsertCBSPoints(L, L->current, at, n, pts, uv);
  if (st) return st;
  gdx__DropCBSPoints(L, L->current, at + n, drop);
  return 0;
}

/* Points i .. j of loop h (m distinct points, j past i, taken round)
** copied out, their d moved by `by`, the ends put on the seam at `seam`. */
bool Arc(const cbs_loops *L, int h, int64_t m, int64_t i, int64_t j, int d, double by, double seam,
         gdx__Temp<gdx_point> &p, gdx__Temp<gdx_pair> &q, int64_t *n) {
  const int64_t hs = gdx__CBSLoopStart(L, h);
  *n = j - i + 1;
  if (!p.Alloc(*n) || !q.Alloc(*n)) return false;
  for (int64_t k = 0; k < *n; k++) {
    const int64_t at = hs + (i + k) % m;
    std::copy(L->points[at], L->points[at] + 3, p.p[k]);
    std::copy(L->uv[at], L->uv[at] + 2, q.p[k]);
    q.p[k][d] += by;
  }
  q.p[0][d] = q.p[*n - 1][d] = seam;
  return true;
}

/* Splices loop h, which meets d = 1 at its points i1 < i2, into the
** current loop. */
MSG_ID Splice(cbs_loops *L, int h, int d, int64_t i1, int64_t i2) {
  const int64_t m = L->counts[h] - 1;
  /* Arc a from i1 to i2, arc b from i2 round to i1. */
  gdx__Temp<gdx_point> pa, pb;
  gdx__Temp<gdx_pair> ua, ub;
  int64_t na, nb;
  if (!Arc(L, h, m, i1, i2, d, 0.0, 1.0, pa, ua, &na) || !Arc(L, h, m, i2, i1 + m, d, 0.0, 1.0, pb, ub, &nb))
    return gdx__NoMemory();
  /* The lobe past the seam is the arc whose inside points lie past 1. */
  const bool a_past = na > 2 ? ua.p[1][d] > 1.0 : !(nb > 2 && ub.p[1][d] > 1.0);
  gdx_point *pin = a_past ? pa.p : pb.p, *pout = a_past ? pb.p : pa.p;
  gdx_pair *uin = a_past ? ua.p : ub.p, *uout = a_past ? ub.p : ua.p;
  const int64_t nin = a_past ? na : nb, nout = a_past ? nb : na;
  for (int64_t j = 0; j < nout; j++) uout[j][d] += 1.0;
  MSG_ID st = SpliceStretch(L, d, 1.0, pin, uin, nin);
  if (!st) st = SpliceStretch(L, d, 2.0, pout, uout, nout);
  if (!st) gdx__RemoveCBSLoop(L, h);
  return st;
}

/* Splices loop h, which touches d = w without passing it (from below when
** `below`), into the stretch on its side: at 2 from below, at 1 from
** above.  Its points on the seam must be one run (a point, or a side
** along the seam); the rest of the loop, from the run's last point round
** to its first, is the path. */
MSG_ID SpliceTouch(cbs_loops *L, int h, int d, double w, bool below) {
  const int64_t hs = gdx__CBSLoopStart(L, h), m = L->counts[h] - 1;
  int64_t runs = 0, last = -1;
  for (int64_t i = 0; i < m; i++) {
    const bool on = Near(L->uv[hs + i][d], w), prev = Near(L->uv[hs + (i + m - 1) % m][d], w);
    if (on && !prev) runs++;
    if (on && !Near(L->uv[hs + (i + 1) % m][d], w)) last = i;
  }
  /* On the seam all round (no area) or touching it twice: a pocket of the
  ** face between the hole and the seam that the wound loop cannot take. */
  if (runs != 1 || last < 0) return gdx__Error(GDX_BADDATA);
  int64_t first = last;
  while (Near(L->uv[hs + (first + m - 1) % m][d], w)) first = (first + m - 1) % m;
  /* A hole running counter-clockwise is taken the other way round. */
  const bool ccw = mth_PolygonArea(L->counts[h], 2, L->uv[hs]) > 0.0;
  const double level = below ? 2.0 : 1.0;
  gdx__Temp<gdx_point> p;
  gdx__Temp<gdx_pair> q;
  int64_t n;
  if (!Arc(L, h, m, last, first + (first <= last ? m : 0), d, level - w, level, p, q, &n)) return gdx__NoMemory();
  if (ccw && q.p[0][1 - d] == q.p[n - 1][1 - d]) {
    std::reverse(p.p, p.p + n);
    std::reverse(q.p, q.p + n);
  }
  MSG_ID st = SpliceStretch(L, d, level, p.p, q.p, n);
  if (!st) gdx__RemoveCBSLoop(L, h);
  return st;
}

/* A hole that reaches past the seam line d = w by no more than a hair
** (a few times INTERSECT_TOL, the tolerance its seam points are held to)
** from one side touches it: its points past it go onto it, and points
** that then repeat the one before go.  Taken for one that crosses, it
** found its points on the seam one run too few (BADDATA) or left a lobe
** of no width past the seam for the strips to cover. */
void SnapHair(cbs_loops *L, int h, int d, double w, double *lo, double *hi) {
  const bool before = *hi > w && gdx__WithinSeamHair(*hi) && *lo < w, past = *lo < w && gdx__WithinSeamHair(*lo) && *hi > w;
  if (before == past) return;
  const int64_t hs = gdx__CBSLoopStart(L, h), n = L->counts[h];
  int64_t k = 0;
  for (int64_t i = 0; i < n; i++) {
    gdx_pair q = {L->uv[hs + i][0], L->uv[hs + i][1]};
    if (before ? q[d] > w : q[d] < w) q[d] = w;
    if (k > 0 && q[0] == L->uv[hs + k - 1][0] && q[1] == L->uv[hs + k - 1][1]) continue;
    std::memmove(L->points[hs + k], L->points[hs + i], sizeof(gdx_point));
    L->uv[hs + k][0] = q[0], L->uv[hs + k][1] = q[1];
    k++;
  }
  (before ? *hi : *lo) = w;
  gdx__DropCBSPoints(L, h, hs + k, n - k);
}

/* A band that lies across the other direction's seam runs on past 1
** there: the holes below its range are carried on by a period into it,
** so that those meeting its seam find its stretches. */
void CarryIntoBand(cbs_loops *L) {
  const int64_t cs = gdx__CBSLoopStart(L, L->current);
  for (int c = 0; c < 2; c++) {
    if (c == 0 ? L->seam_u : L->seam_v) continue;
    double blo = HUGE_VAL, bhi = -HUGE_VAL;
    for (int64_t i = 0; i < L->counts[L->current]; i++)
      blo = std::min(blo, L->uv[cs + i][c]), bhi = std::max(bhi, L->uv[cs + i][c]);
    if (!(bhi > 1.0 + INTERSECT_TOL)) continue;
    int64_t hs = 0;
    for (int h = 0; h < L->loop_count; hs += L->counts[h++]) {
      if (h == L->current) continue;
      const int64_t n = L->counts[h];
      double lo = HUGE_VAL, hi = -HUGE_VAL;
      for (int64_t i = 0; i < n; i++) lo = std::min(lo, L->uv[hs + i][c]), hi = std::max(hi, L->uv[hs + i][c]);
      if (!(hi < blo && lo + 1.0 >= blo - INTERSECT_TOL && hi + 1.0 <= bhi + INTERSECT_TOL)) continue;
      for (int64_t i = 0; i < n; i++) L->uv[hs + i][c] += 1.0;
    }
  }
}

}  // namespace

MSG_ID gdx__SpliceCBSSeamLoops(int, cbs_loops *L) {
  if (L->loop_count < 2 || L->current < 0) return 0;
  CarryIntoBand(L);
  for (int d = 0; d < 2; d++) {
    if (!(d == 0 ? L->seam_u : L->seam_v)) continue;
    for (int h = 0; h < L->loop_count;) {
      if (h == L->current) {
        h++;
        continue;
      }
      const int64_t hs = gdx__CBSLoopStart(L, h);
      double lo = HUGE_VAL, hi = -HUGE_VAL;
      for (int64_t i = 0; i + 1 < L->counts[h]; i++) lo = std::min(lo, L->uv[hs + i][d]), hi = std::max(hi, L->uv[hs + i][d]);
      /* The seam line the hole meets, if any: a whole value within its
      ** range (a hole spanning a whole period is no hole of the band). */
      const double w = std::ceil(lo - INTERSECT_TOL);
      if (L->counts[h] < 3 || !(hi - lo < 1.0) || w > hi + INTERSECT_TOL) {
        h++;
        continue;
      }
      SnapHair(L, h, d, w, &lo, &hi);
      const int64_t m = L->counts[h] - 1;
      const bool below = hi <= w + INTERSECT_TOL, above = lo >= w - INTERSECT_TOL;
      if (below != above) {
        MSG_ID st = SpliceTouch(L, h, d, w, below);
        if (st) return st;
        continue;
      }
      int64_t cuts[3], nc = 0;
      for (int64_t i = 0; i < m; i++)
        if (Near(L->uv[hs + i][d], w) && nc < 3) cuts[nc++] = i;
      if (nc < 2) {
        h++;
        continue;
      }
      /* Across the seam: carried to cross it at 1. */
      if (w != 1.0)
        for (int64_t i = 0; i <= m; i++) L->uv[hs + i][d] += 1.0 - w;
      /* A hole meeting the seam more than twice has lobes on one side
      ** nested between others (a comb's gap between two teeth): cut at
      ** the seam, its parts are no two lobes one wound loop can take in
      ** turn.  Refused rather than covered over the hole. */
      if (nc > 2) return gdx__Error(GDX_BADDATA);
      MSG_ID st = Splice(L, h, d, cuts[0], cuts[1]);
      if (st) return st;
    }
  }
  return 0;
}
