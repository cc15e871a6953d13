/*
** gdx__SettleLoopRun.cpp -- the last steps shared by both roads of a
** composite edge curve on a closed surface: the run closed, its winding
** round each closed coordinate read off its ends, a point put exactly on
** the seam wherever a step crosses it, a wrapping run rotated to begin on
** the seam and every closed coordinate brought into [0, 2]; also the
** surface point at a carried pair.
*/
#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/cbs/gdx_loop.h"
#include "geometry/workspace/gdx_workspace.h"
#include "toolkit/mth/mth.h"

namespace {

/* The coordinate that runs free along the collapsed side the pair lies
** on (u along a side of v, v along a side of u), or -1. */
int FreeOnSide(const double *pr, int sides) {
  if (((sides & GDX_SIDE_V0) && pr[1] == 0.0) || ((sides & GDX_SIDE_V1) && pr[1] == 1.0)) return 0;
  if (((sides & GDX_SIDE_U0) && pr[0] == 0.0) || ((sides & GDX_SIDE_U1) && pr[0] == 1.0)) return 1;
  return -1;
}

/* A step along one collapsed side, which moves coordinate c only. */
bool AlongSide(const double *a, const double *b, int sides, int c) {
  return FreeOnSide(a, sides) == c && FreeOnSide(b, sides) == c && a[1 - c] == b[1 - c];
}

/* Appends a copy of the run's first point with the given pair. */
MSG_ID AppendFirst(int start, const double pair[2]) {
  MSG_ID st = gdx__EnsureApproxCapacity(0, 1);
  if (st) return st;
  gdx_approx_ws *ws = gdx__approx_top;
  gdx__StorePnt(ws, ws->points[start]);
  ws->parms[ws->count - 1][0] = pair[0];
  ws->parms[ws->count - 1][1] = pair[1];
  ws->merge_at = -1;
  return 0;
}

/* One crossing of a step: where along it, which coordinate, which value. */
struct Crossing {
  double f;
  int c;
  double level;
};

/* Steps that run round the surface more often than this are no
** boundary. */
constexpr int kMaxCrossings = 4;

/* A point exactly on the seam wherever a step (other than one along a
** collapsed side) crosses it: the pair where the straight step in (u, v)
** meets the seam line, its point on the surface.  One pass counts, one
** rebuilds the run behind the last point, so many crossings stay linear.
** added: per point of the run from start, whether it was put in here. */
MSG_ID SeamPoints(MDA_PTR surface, const int closed[2], int sides, int start, gdx_rect_mesh **block,
                  gdx__Temp<char> &added) {
  gdx_approx_ws *ws = gdx__approx_top;
  int extra = 0;
  for (int k = start + 1; k < ws->count; k++) {
    int cross[2];
    gdx__LoopSeamCrossing(0, closed[0], closed[1], start, k, &cross[0], &cross[1]);
    for (int c = 0; c < 2; c++) {
      if (!cross[c] || AlongSide(ws->parms[k - 1], ws->parms[k], sides, c)) continue;
      const double a = ws->parms[k - 1][c], b = ws->parms[k][c];
      const double levels = std::ceil(std::fmax(a, b)) - std::floor(std::fmin(a, b)) - 1.0;
      if (levels > kMaxCrossings) return gdx__Error(GDX_BADDATA);
      extra += (int)levels;
    }
  }
  const int n = ws->count - start;
  if (!added.Alloc((size_t)(n + extra))) return gdx__ApproxNoMemory();
  std::fill(added.p, added.p + n + extra, 0);
  if (!extra) return 0;
  gdx__Temp<gdx_point> pts;
  gdx__Temp<gdx_pair> prs;
  if (!pts.Alloc((size_t)(n + extra)) || !prs.Alloc((size_t)(n + extra))) return gdx__ApproxNoMemory();
  int m = 0;
  for (int k = start; k < ws->count; k++) {
    if (k > start) {
      const double *A = ws->parms[k - 1], *B = ws->parms[k];
      Crossing found[2 * kMaxCrossings + 2];
      int nf = 0;
      for (int c = 0; c < 2; c++) {
        if (!closed[c] || AlongSide(A, B, sides, c)) continue;
        const double lo = std::fmin(A[c], B[c]), hi = std::fmax(A[c], B[c]);
        for (double L = std::floor(lo) + 1.0; L < hi && nf < 2 * kMaxCrossings + 2; L += 1.0)
          found[nf++] = {(L - A[c]) / (B[c] - A[c]), c, L};
      }
      /* In order along the step: a handful, so an insertion sort (what
      ** std::sort runs on so few too, but behind code for long ranges
      ** that the compiler takes for overruns of this array). */
      for (int i = 1; i < nf; i++)
        for (int j = i; j > 0 && found[j].f < found[j - 1].f; j--) std::swap(found[j], found[j - 1]);
      for (int j = 0; j < nf; j++) {
        double *q = prs.p[m];
        for (int c = 0; c < 2; c++) q[c] = A[c] + found[j].f * (B[c] - A[c]);
        MSG_ID st = 0;
        if (block) {
          /* The chord's point there, onto the surface from that pair. */
          double M[3], Q[3], uv[2];
          for (int c = 0; c < 3; c++)
            M[c] = ws->points[k - 1][c] + found[j].f * (ws->points[k][c] - ws->points[k - 1][c]);
          st = gdx_ProjectPointSurface(GDX_PARM_NORMALISED, MDA_PTR_MODEL(surface), surface, block, M,
                                       q[0] - std::floor(q[0]), q[1] - std::floor(q[1]), 10, Q, &uv[0], &uv[1]);
          if (st && st != GDX_NOCONVERGE) return st;
          if (std::isfinite(uv[0]) && std::isfinite(uv[1]))
            for (int c = 0; c < 2; c++) q[c] = closed[c] ? uv[c] + std::round(q[c] - uv[c]) : uv[c];
        }
        q[found[j].c] = found[j].level;
        st = gdx__EvalCarriedPair(surface, closed[0], closed[1], q, pts.p[m]);
        if (st) return st;
        added.p[m++] = 1;
      }
    }
    for (int c = 0; c < 3; c++) pts.p[m][c] = ws->points[k][c];
    for (int c = 0; c < 2; c++) prs.p[m][c] = ws->parms[k][c];
    m++;
  }
  MSG_ID st = gdx__EnsureApproxCapacity(0, m - n);
  if (st) return st;
  ws = gdx__approx_top;
  for (int i = 0; i < m; i++) {
    for (int c = 0; c < 3; c++) ws->points[start + i][c] = pts.p[i][c];
    for (int c = 0; c < 2; c++) ws->parms[start + i][c] = prs.p[i][c];
  }
  ws->count = start + m;
  ws->merge_at = -1;
  return 0;
}

/* A pair within a hair of a closed coordinate's whole value (one the loop
** does not wind round) lies on it: the walk round the border and the
** splices take such a point for a seam point, the strips for a point a
** hair from the seam, and a hole stopping that short of it came out with
** the seam's two sides apart beside it.  The hair lies well above the
** rounding of values given a hair off the seam, so that holes meeting at
** such a point all come onto the seam, not some of them.  Where a point
** came onto the seam from past it, the points put in where the steps
** beside it cross the seam go (its lobe past the seam is no wider than a
** hair; they lie on those steps, which now end on the seam): a wedge's
** apex a hair past touches the seam at the apex, as holes meeting there
** do, however flat its sides.  A run of points on a seam line no longer
** than a hair is then one point (its middle one): ends that near are one
** point to the walk.  Moved points get their surface points again; a
** point that repeats the one before goes.  added: per point, whether the
** crossings put it in. */
MSG_ID SeamHairs(MDA_PTR surface, const int closed[2], const double W[2], int start, const char *added) {
  gdx_approx_ws *ws = gdx__approx_top;
  const double hair = gdx__SeamHair();
  const int m = ws->count - 1 - start; /* distinct points; the last repeats the first */
  if (m < 3) return 0;
  bool moved = false;
  gdx__Temp<char> keep, came;
  if (!keep.Alloc((size_t)m) || !came.Alloc((size_t)m)) return gdx__ApproxNoMemory();
  for (int i = 0; i < m; i++) keep.p[i] = 1;
  for (int c = 0; c < 2; c++) {
    if (!closed[c] || W[c] != 0.0) continue;
    for (int i = 0; i < m; i++) came.p[i] = 0;
    for (int i = start; i < ws->count; i++) {
      double &x = ws->parms[i][c];
      /* (+ 0.0: a value a hair below 0 comes onto 0, not -0.) */
      const double to = gdx__WithinSeamHair(x) ? std::round(x) + 0.0 : x;
      if (to == x) continue;
      x = to;
      moved = true;
      came.p[(i - start) % m] = 1;
      MSG_ID st = gdx__EvalCarriedPair(surface, closed[0], closed[1], ws->parms[i], ws->points[i]);
      if (st) return st;
    }
    /* Runs of kept points on one seam line. */
    auto at = [&](int i) { return ws->parms[start + ((i % m) + m) % m]; };
    auto on = [&](int i) { const double x = at(i)[c]; return x == std::round(x); };
    int first = 0;
    while (first < m && on(first)) first++;
    if (first == m) continue;
    for (int i = first + 1; i <= first + m; i++) {
      if (!on(i)) continue;
      int j = i;
      while (j + 1 < first + m && on(j + 1) && at(j + 1)[c] == at(i)[c]) j++;
      /* The crossings beside a point that came onto the seam. */
      for (int k = i; k <= j; k++)
        if (added[k % m] && ((k > i && came.p[(k - 1) % m]) || (k < j && came.p[(k + 1) % m]))) keep.p[k % m] = 0;
      /* No longer than a hair: one point, the middle one. */
      double a = HUGE_VAL, b = -HUGE_VAL;
      int n = 0;
      for (int k = i; k <= j; k++)
        if (keep.p[k % m]) a = std::fmin(a, at(k)[1 - c]), b = std::fmax(b, at(k)[1 - c]), n++;
      if (n > 1 && b - a <= hair) {
        int mid = -1;
        for (int k = i, seen = 0; k <= j; k++)
          if (keep.p[k % m] && seen++ == (n - 1) / 2) mid = k;
        for (int k = i; k <= j; k++) keep.p[k % m] = 0;
        keep.p[mid % m] = 1;
      }
      i = j;
    }
  }
  for (int i = 0; i < m; i++) moved = moved || !keep.p[i];
  if (!moved) return 0;
  /* Kept points in turn, and the first a whole winding on at the end; a
  ** point that repeats the one before goes. */
  int f = 0;
  while (!keep.p[f]) f++;
  gdx__Temp<gdx_point> pts;
  gdx__Temp<gdx_pair> prs;
  if (!pts.Alloc((size_t)m + 1) || !prs.Alloc((size_t)m + 1)) return gdx__ApproxNoMemory();
  int n = 0;
  for (int i = f; i < f + m; i++) {
    const int k = start + i % m;
    if (!keep.p[i % m]) continue;
    gdx_pair q = {ws->parms[k][0], ws->parms[k][1]};
    if (i >= m)
      for (int c = 0; c < 2; c++) q[c] += W[c];
    if (n > 0 && q[0] == prs.p[n - 1][0] && q[1] == prs.p[n - 1][1]) continue;
    std::copy(ws->points[k], ws->points[k] + 3, pts.p[n]);
    std::copy(q, q + 2, prs.p[n]);
    n++;
  }
  const gdx_pair closing = {prs.p[0][0] + W[0], prs.p[0][1] + W[1]};
  if (n > 1 && prs.p[n - 1][0] == closing[0] && prs.p[n - 1][1] == closing[1]) n--;
  std::copy(pts.p[0], pts.p[0] + 3, pts.p[n]);
  std::copy(closing, closing + 2, prs.p[n]);
  for (int i = 0; i <= n; i++) {
    std::copy(pts.p[i], pts.p[i] + 3, ws->points[start + i]);
    std::copy(prs.p[i], prs.p[i] + 2, ws->parms[start + i]);
  }
  ws->count = start + n + 1;
  ws->merge_at = -1;
  return 0;
}

}  // namespace

MSG_ID gdx__EvalCarriedPair(MDA_PTR surface, int closed_u, int closed_v, const double pair[2], double P[3]) {
  const int closed[2] = {closed_u, closed_v};
  double r[2];
  for (int c = 0; c < 2; c++) {
    const double x = pair[c];
    if (!std::isfinite(x)) return gdx__Error(GDX_BADDATA);
    r[c] = closed[c] ? x - std::floor(x) : std::fmin(std::fmax(x, 0.0), 1.0);
  }
  return gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, r[0], r[1], P);
}

MSG_ID gdx__RotateLoopRun(int start, int c, double level, double wu, double wv) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const int last = ws->count - 1;
  if (last - start < 1 || !ws->parms || c < 0 || c > 1) return gdx__Error(GDX_BADDATA);
  /* One pass over the run for the seam point; none is bad data, never a
  ** search round and round. */
  int k = start;
  while (k < last && ws->parms[k][c] != level) k++;
  if (k == last) return gdx__Error(GDX_BADDATA);
  if (k == start) return 0;
  /* The closing point repeats the first: leave it out, rotate, close
  ** again on the new first point a whole winding on. */
  const double w[2] = {wu, wv};
  for (int i = start; i < k; i++)
    for (int j = 0; j < 2; j++) ws->parms[i][j] += w[j];
  auto *pts = reinterpret_cast<std::array<double, 3> *>(ws->points);
  auto *prs = reinterpret_cast<std::array<double, 2> *>(ws->parms);
  std::rotate(pts + start, pts + k, pts + last);
  std::rotate(prs + start, prs + k, prs + last);
  for (int j = 0; j < 3; j++) ws->points[last][j] = ws->points[start][j];
  for (int j = 0; j < 2; j++) ws->parms[last][j] = ws->parms[start][j] + w[j];
  ws->merge_at = -1;
  return 0;
}

MSG_ID gdx__SettleLoopRun(int flags, MDA_PTR surface, int start, int *seam_u, int *seam_v) {
  return gdx__SettleProjectedLoopRun(flags, surface, start, seam_u, seam_v, nullptr);
}

MSG_ID gdx__SettleProjectedLoopRun(int flags, MDA_PTR surface, int start, int *seam_u, int *seam_v,
                                   gdx_rect_mesh **block) {
  *seam_u = *seam_v = 0;
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (ws->count - start < 2 || !ws->parms) return 0;
  int closed[2], sides = 0;
  MSG_ID st = gdx_GetSurfaceClosed(0, surface, &closed[0], &closed[1]);
  if (!st) st = gdx_GetSurfaceDegenerateSides(0, surface, &sides);
  if (st) return st;
  for (int i = start; i < ws->count; i++)
    if (!std::isfinite(ws->parms[i][0]) || !std::isfinite(ws->parms[i][1])) return gdx__Error(GDX_BADDATA);

  /* Closed: the last point is the first, its pair the first's a whole
  ** number of periods on (also when a pole step closes the loop). */
  {
    const int last = ws->count - 1;
    const double *f = ws->parms[start], *l = ws->parms[last];
    double pair[2];
    for (int c = 0; c < 2; c++) pair[c] = closed[c] ? f[c] + std::round(l[c] - f[c]) : f[c];
    const bool same_point =
        mth_DistanceSq(3, ws->points[last], ws->points[start]) <= MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL;
    const int free = FreeOnSide(l, sides);
    const bool pole_step = free >= 0 && AlongSide(f, l, sides, free) && std::fabs(pair[free] - l[free]) > ZERO_TOL;
    if (same_point && !pole_step) {
      ws->parms[last][0] = pair[0];
      ws->parms[last][1] = pair[1];
    } else if ((st = AppendFirst(start, pair))) {
      return st;
    }
    ws = gdx__approx_top;
  }

  /* The winding of each closed coordinate.  A step along a collapsed
  ** side may go either way round the pole: where allowed, the first such
  ** step takes the way that leaves the loop unwound. */
  double W[2] = {0.0, 0.0};
  for (int c = 0; c < 2; c++) {
    if (!closed[c]) continue;
    W[c] = std::round(ws->parms[ws->count - 1][c] - ws->parms[start][c]);
    if (W[c] == 0.0 || !(flags & 2)) continue;
    int k = start + 1;
    while (k < ws->count && !AlongSide(ws->parms[k - 1], ws->parms[k], sides, c)) k++;
    if (k == ws->count) continue;
    for (int i = k; i < ws->count; i++) ws->parms[i][c] -= W[c];
    W[c] = 0.0;
  }
  gdx__Temp<char> added;
  if ((st = SeamPoints(surface, closed, sides, start, block, added)) ||
      (st = SeamHairs(surface, closed, W, start, added.p)))
    return st;
  ws = gdx__approx_top;

  /* A wrapping coordinate begins on the seam and runs from 1 to 2 (from
  ** 2 to 1 the other way round); the other closed coordinates are moved
  ** by whole periods until their smallest value lies in [0, 1). */
  const int rot = W[0] != 0.0 ? 0 : W[1] != 0.0 ? 1 : -1;
  if (rot >= 0) {
    double lo = ws->parms[start][rot], hi = lo;
    for (int i = start; i < ws->count; i++) {
      lo = std::fmin(lo, ws->parms[i][rot]);
      hi = std::fmax(hi, ws->parms[i][rot]);
    }
    const double level = W[rot] > 0 ? std::ceil(hi - 1.0) : std::floor(lo + 1.0);
    if ((st = gdx__RotateLoopRun(start, rot, level, W[0], W[1]))) return st;
    const double shift = (W[rot] > 0 ? 1.0 : 2.0) - level;
    for (int i = start; i < ws->count; i++) ws->parms[i][rot] += shift;
  }
  for (int c = 0; c < 2; c++) {
    if (!closed[c] || c == rot) continue;
    double lo = ws->parms[start][c];
    for (int i = start; i < ws->count; i++) lo = std::fmin(lo, ws->parms[i][c]);
    const double shift = -std::floor(lo);
    for (int i = start; i < ws->count; i++) ws->parms[i][c] += shift;
  }
  *seam_u = W[0] != 0.0;
  *seam_v = W[1] != 0.0;
  return 0;
}
