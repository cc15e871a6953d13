/*
** gdx__TessellateCBSLoops.cpp -- the strips of a curve bounded surface
** over its assembled loops: the outer loop found and put first, turned
** counter-clockwise, the column sweep run with the v snap tolerance of
** the loops' box.
*/
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/cbs/gdx_loop.h"
#include "geometry/cbs/gdx_tess.h"
#include "toolkit/mth/mth.h"

namespace {
const double kColumnWidth = 1e-12;

/* Two values a rounding apart (a few units in the last place). */
bool Rounding(double a, double b) {
  return std::fabs(a - b) <= 4.0 * DBL_EPSILON * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
}

/* Boundary points a rounding apart become one: holes that meet at a
** point, one of them given or carried a period on, meet at pairs that
** differ in their last bits, and the sweep, which knows a point where
** loops touch by its pair, would take them for two points a hair apart
** (an edge between them it cannot place).  Each takes the pair of the
** first of its group, the points sorted by u and, within a stretch of u
** a rounding wide, by v. */
MSG_ID WeldRoundings(cbs_loops *l) {
  const int32_t n = l->total;
  gdx__Temp<int32_t> order;
  if (!order.Alloc((size_t)n)) return gdx__NoMemory();
  gdx_pair *uv = l->uv;
  for (int32_t i = 0; i < n; i++) order.p[i] = i;
  std::sort(order.p, order.p + n, [uv](int32_t a, int32_t b) {
    return uv[a][0] < uv[b][0] || (uv[a][0] == uv[b][0] && (uv[a][1] < uv[b][1] || (uv[a][1] == uv[b][1] && a < b)));
  });
  for (int32_t a = 0, b = 1; a < n; a = b++) {
    while (b < n && Rounding(uv[order.p[b]][0], uv[order.p[b - 1]][0])) b++;
    if (uv[order.p[a]][0] != uv[order.p[b - 1]][0])
      std::stable_sort(order.p + a, order.p + b, [uv](int32_t x, int32_t y) { return uv[x][1] < uv[y][1]; });
    for (int32_t k = a + 1, first = a; k < b; k++) {
      const int32_t i = order.p[k], f = order.p[first];
      if (Rounding(uv[i][0], uv[f][0]) && Rounding(uv[i][1], uv[f][1])) {
        uv[i][0] = uv[f][0];
        uv[i][1] = uv[f][1];
      } else {
        first = k;
      }
    }
  }
  return 0;
}

/* The first and the last column of a full turn round a closed u are one
** line of the surface, and the sweep meets them point for point by their
** values: each takes the other's as levels, but on a column values
** within kSame are one and a boundary point keeps its own.  Two boundary
** points a turn apart whose v differ by less than that (the seam's two
** sides sampled each on its own, one stretch ending at a point a hair off
** its place) would each keep its own value on its side: a crack along
** the seam.  Such a point on the last column takes the v of the one on
** the first, where no other point of either column lies within twice
** that, so that nothing on a column passes another.  The columns and the
** full turn are the sweep's: within kColumnWidth of the least and the
** greatest u, these a period apart as its levelling takes it. */
const double kSame = gdx__kCBSSame;

MSG_ID WeldSeamColumns(MDA_PTR surface, cbs_loops *l) {
  int closed_u = 0, closed_v = 0;
  MSG_ID st = gdx_GetSurfaceClosed(0, surface, &closed_u, &closed_v);
  const int32_t n = l->total;
  if (st || !closed_u || n < 2) return st;
  gdx_pair *uv = l->uv;
  double lo = uv[0][0], hi = lo;
  for (int32_t i = 1; i < n; i++) lo = std::fmin(lo, uv[i][0]), hi = std::fmax(hi, uv[i][0]);
  if (!(std::fabs(hi - lo - 1.0) <= 1e-12 * (2.0 + std::fabs(hi - lo)))) return 0;
  gdx__Temp<int32_t> first, last;
  if (!first.Alloc((size_t)n) || !last.Alloc((size_t)n)) return gdx__NoMemory();
  int32_t nf = 0, nl = 0;
  for (int32_t i = 0; i < n; i++) {
    if (uv[i][0] - lo <= kColumnWidth) first.p[nf++] = i;
    else if (hi - uv[i][0] <= kColumnWidth) last.p[nl++] = i;
  }
  auto by_v = [uv](int32_t a, int32_t b) { return uv[a][1] < uv[b][1] || (uv[a][1] == uv[b][1] && a < b); };
  std::sort(first.p, first.p + nf, by_v);
  std::sort(last.p, last.p + nl, by_v);
  /* Whether a column's sorted points hold one other than at v within
  ** 2 kSame of x. */
  auto crowded = [uv](const int32_t *c, int32_t m, double v, double x) {
    const int32_t *k = std::lower_bound(c, c + m, x - 2.0 * kSame, [uv](int32_t i, double y) { return uv[i][1] < y; });
    for (; k < c + m && uv[*k][1] <= x + 2.0 * kSame; k++)
      if (uv[*k][1] != v) return true;
    return false;
  };
  for (int32_t k = 0; k < nl; k++) {
    const double v = uv[last.p[k]][1];
    const int32_t *f = std::lower_bound(first.p, first.p + nf, v, [uv](int32_t i, double y) { return uv[i][1] < y; });
    double to = v, d = kSame;
    if (f < first.p + nf && uv[*f][1] - v <= d) to = uv[*f][1], d = uv[*f][1] - v;
    if (f > first.p && v - uv[f[-1]][1] <= d) to = uv[f[-1]][1];
    if (to == v || crowded(first.p, nf, to, v) || crowded(last.p, nl, v, to)) continue;
    uv[last.p[k]][1] = to;
  }
  return 0;
}
}  // namespace

MSG_ID gdx__TessellateCBSLoops(int flags, MDA_PTR surface, cbs_loops *loops, int search) {
  cbs_loops &l = *loops;
  gdx__SavedWorkspaceWords saved;
  const int32_t first_point = gdx__approx_top->count;
  gdx__approx_top->requester = 0;
  double tol_u, tol_v; /* tol_v: the level within which the strips' two sides step together */
  gdx__CBSSnapTolerances(0, surface, l.box_min, l.box_max, &tol_u, &tol_v);

  /* The outer loop first: the loop seam pieces were joined into, else the
  ** one whose box is the box of all. */
  MSG_ID st = 0;
  if (search && l.loop_count > 1) {
    const int outer = l.current >= 0 && l.current < l.loop_count
                          ? l.current
                          : gdx__FindOuterLoop(l.total, l.loop_count, l.counts, l.uv);
    if (outer < 0) return msg_Issue(0, GDX_BADBNDRY, GDX__ERROR);
    if (outer > 0 && (st = gdx__MoveLoopFirst(l.total, l.loop_count, &l.counts, &l.uv, &l.points, outer))) return st;
  }
  /* Counter-clockwise outer loop. */
  const double area = mth_PolygonArea(l.counts[0], 2, &l.uv[0][0]);
  if (area <= -ZERO_TOL)
    gdx__ReverseCBSLoop(&l, 0);
  else if (!(area > ZERO_TOL))
    return msg_Issue(0, GDX_ZEROAREASURFACE, GDX__ERROR);

  if ((st = WeldSeamColumns(surface, &l)) || (st = WeldRoundings(&l)) || (st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))) return st;
  /* Boundary points whose u differ only by rounding share a column; the
  ** sweep gathers them wider only where that moves nothing but their u. */
  st = gdx__SweepCBSColumns(flags, surface, l.loop_count, l.counts, l.uv, kColumnWidth, tol_v);
  if (gdx__approx_top == saved.ws) gdx__approx_top->run_start = first_point;
  return st;
}

