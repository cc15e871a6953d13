/*
** gdx__SpliceCBSSeamLoops.cpp -- a hole that straddles the seam of a
** loop wound round the surface is cut at the seam into its two lobes: the
** lobe past the seam goes into the wound loop's stretch at 1, the lobe
** before it (carried on by a period) into the stretch at 2, each in place
** of the seam points between the two cuts.  The wound loop then bounds
** the face on its own and the hole goes as a loop of its own.  A hole
** that reaches past the seam and meets it at more than two points is
** refused (BADDATA).
*/
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/cbs/gdx_cbs.h"
#include "geometry/cbs/gdx_loop.h"

namespace {

bool Near(double x, double level) { return std::fabs(x - level) <= INTERSECT_TOL; }

/* The stretch of the current loop along d = level that runs from one cut
** value to the other, replaced by the path (its ends on the cuts; turned
** round when it starts at the cut the stretch reaches last).  BADDATA
** when the stretch does not hold both cuts. */
MSG_ID SpliceStretch(cbs_loops *L, int d, double level, gdx_point *pts, gdx_pair *uv, int64_t n) {
  const int o = 1 - d;
  const int64_t cs = gdx__CBSLoopStart(L, L->current), cn = L->counts[L->current];
  const double y0 = uv[0][o], y1 = uv[n - 1][o];
  auto on = [&](int64_t k) { return Near(L->uv[k][d], level) && Near(L->uv[k + 1][d], level); };
  auto spans = [&](int64_t k, double y) {
    const double a = L->uv[k][o], b = L->uv[k + 1][o];
    return y >= std::min(a, b) - INTERSECT_TOL && y <= std::max(a, b) + INTERSECT_TOL;
  };
  int64_t k = cs, m = -1;
  for (; k + 1 < cs + cn; k++)
    if (on(k) && (spans(k, y0) || spans(k, y1))) break;
  if (k + 1 >= cs + cn) return gdx__Error(GDX_BADDATA);
  /* The cut the stretch meets first is where the path begins. */
  double first = spans(k, y0) ? y0 : y1;
  if (spans(k, y0) && spans(k, y1))
    first = std::fabs(y0 - L->uv[k][o]) <= std::fabs(y1 - L->uv[k][o]) ? y0 : y1;
  const double other = first == y0 ? y1 : y0;
  for (int64_t j = k; j + 1 < cs + cn && m < 0; j++) {
    if (!on(j)) break;
    if (spans(j, other)) m = j;
  }
  if (m < 0) return gdx__Error(GDX_BADDATA);
  if (first != y0) {
    std::reverse(pts, pts + n);
    std::reverse(uv, uv + n);
  }
  /* The seam points strictly inside the cut go; the path comes in. */
  const int64_t drop = m - k;
  MSG_ID st = gdx__InsertCBSPoints(L, L->current, k + 1, n, pts, uv);
  if (st) return st;
  const int64_t from = k + 1 + n, rest = L->total - from - drop;
  std::memmove(L->points + from, L->points + from + drop, (size_t)rest * sizeof(gdx_point));
  std::memmove(L->uv + from, L->uv + from + drop, (size_t)rest * sizeof(gdx_pair));
  L->counts[L->current] -= (int32_t)drop;
  L->total -= (int32_t)drop;
  return 0;
}

/* Splices loop h, which meets d = 1 at its points i1 < i2, into the
** current loop. */
MSG_ID Splice(cbs_loops *L, int h, int d, int64_t i1, int64_t i2) {
  const int64_t hs = gdx__CBSLoopStart(L, h), m = L->counts[h] - 1;
  /* Arc a from i1 to i2, arc b from i2 round to i1. */
  const int64_t na = i2 - i1 + 1, nb = m - (i2 - i1) + 1;
  gdx__Temp<gdx_point> pa, pb;
  gdx__Temp<gdx_pair> ua, ub;
  if (!pa.Alloc(na) || !ua.Alloc(na) || !pb.Alloc(nb) || !ub.Alloc(nb)) return gdx__NoMemory();
  for (int64_t j = 0; j < na + nb; j++) {
    const int64_t i = j < na ? i1 + j : (i2 + j - na) % m;
    gdx_point *P = j < na ? &pa.p[j] : &pb.p[j - na];
    gdx_pair *q = j < na ? &ua.p[j] : &ub.p[j - na];
    std::copy(L->points[hs + i], L->points[hs + i] + 3, *P);
    std::copy(L->uv[hs + i], L->uv[hs + i] + 2, *q);
  }
  ua.p[0][d] = ua.p[na - 1][d] = ub.p[0][d] = ub.p[nb - 1][d] = 1.0;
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

}  // namespace

MSG_ID gdx__SpliceCBSSeamLoops(int, cbs_loops *L) {
  if (L->loop_count < 2 || L->current < 0) return 0;
  for (int d = 0; d < 2; d++) {
    if (!(d == 0 ? L->seam_u : L->seam_v)) continue;
    for (int h = 0; h < L->loop_count;) {
      const int64_t hs = gdx__CBSLoopStart(L, h), m = L->counts[h] - 1;
      int64_t cuts[3], nc = 0;
      double hi = -HUGE_VAL;
      for (int64_t i = 0; h != L->current && i < m; i++) {
        hi = std::max(hi, L->uv[hs + i][d]);
        if (Near(L->uv[hs + i][d], 1.0) && nc < 3) cuts[nc++] = i;
      }
      if (h == L->current || nc < 2 || !(hi > 1.0 + INTERSECT_TOL)) {
        h++;
        continue;
      }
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
