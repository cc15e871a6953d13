/*
** gdx__CBSGridLines.cpp -- the grid road of a curve bounded surface on
** its loops: the base surface's iso-lines in each region, clipped to the
** inside of the loops, one run per span, then every loop as a run of its
** own.
**
** A line's crossings are paired even-odd, each vertex counted once where
** the boundary passes through the line: a line through a vertex of a hole
** at both its ends gives no span inside the hole, which pairing doubled
** vertex hits by their spacing alone would give.
*/
#include <cmath>
#include <algorithm>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_loop.h"
#include "geometry/cbs/gdx_tess.h"

namespace {

/* The span a .. b of the line at c (direction 0: u = c, v runs) sampled
** as one run, cut where it passes a seam into pieces within [0, 1]; the
** junctions occur once. */
MSG_ID SampleSpan(MDA_PTR surface, int direction, double c, double a, double b) {
  a = std::fmin(std::fmax(a, -1.0), 3.0);
  b = std::fmin(std::fmax(b, a), 3.0);
  MSG_ID st = 0;
  bool first = true;
  for (double k = std::floor(a); !st && k < b; k += 1.0) {
    const double lo = std::fmax(a, k) - k, hi = std::fmin(b, k + 1.0) - k;
    if (hi < lo || (!first && hi == lo)) continue;
    if (!first) gdx__approx_top->count--;
    st = gdx__SampleSurfaceIsoLine(GDX_PARM_NORMALISED, surface, direction, c, lo, hi);
    first = false;
  }
  return st ? st : gdx__EndApproxRun();
}

/* Snaps an end of a span onto the square's sides. */
double SnapEnd(double x, double tol, bool start) {
  if (std::fabs(1.0 - x) < tol) return 1.0;
  if (start ? x > 2.0 : std::fabs(2.0 - x) < tol) return 2.0;
  if (std::fabs(x) < tol) return 0.0;
  return x;
}

/* The lines of one direction in one region: d 0 the U-lines (u fixed),
** 1 the V-lines. */
MSG_ID RegionLines(MDA_PTR surface, const cbs_loops &l, int d, const double *lo, const double *hi, const double *sz,
                   int m, int wrap, double snap) {
  if (m <= 2) return 0;
  const double step = sz[d] / (m - 1);
  double first = lo[d] + step;
  int lines = m - 2;
  if (wrap && std::fabs(sz[d] - 1.0) >= ZERO_TOL) {
    first = lo[d] + step / 2;
    lines = m - 1;
  }
  const int o = 1 - d; /* the running direction */
  const double L = sz[o] + 0.02, base = lo[o] - 0.01;
  gdx__Temp<gdx_tess_crossing> cross;
  gdx__Temp<int32_t> loop_of;
  int cap = 0;
  MSG_ID st = 0;
  for (int i = 0; !st && i < lines; i++) {
    const double c = first + i * step;
    const double cs = c > 1.0 ? std::fmin(c - 1.0, 1.0) : c < 0.0 ? std::fmax(c + 1.0, 0.0) : c;
    double seg[4];
    seg[d] = c;
    seg[o] = base;
    seg[2 + d] = c;
    seg[2 + o] = hi[o] + 0.01;
    int n = 0;
    if ((st = gdx__CrossBoundaryLoops(seg[0], seg[1], seg[2], seg[3], l.loop_count, l.counts, l.uv, &cap, &n,
                                      &cross.p, &loop_of.p)))
      break;
    /* Even-odd: crossings (0, 1), (2, 3), ... bound the inside; a pair
    ** closer than INTERSECT_TOL (a touch) gives no span. */
    std::stable_sort(cross.p, cross.p + n,
                     [](const gdx_tess_crossing &x, const gdx_tess_crossing &y) { return x.s < y.s; });
    for (int k = 0; !st && k + 1 < n; k += 2) {
      if (cross.p[k + 1].s - cross.p[k].s <= INTERSECT_TOL) continue;
      gdx__approx_top->run_start = gdx__approx_top->count;
      const double a = SnapEnd(cross.p[k].s * L + base, snap, true), b = SnapEnd(cross.p[k + 1].s * L + base, snap, false);
      st = SampleSpan(surface, d == 0 ? 0 : 1, cs, a, b);
    }
  }
  return st;
}

}  // namespace

MSG_ID gdx__CBSGridLines(int flags, MDA_PTR surface, cbs_loops *loops) {
  (void)flags;
  cbs_loops &l = *loops;
  gdx_approx_ws *ws = gdx__approx_top;
  const int U = ws->u_mesh, V = ws->v_mesh;
  MSG_ID st = 0;
  if (U >= 3 || V >= 3) {
    double *lo = l.box_min, *hi = l.box_max, *sz = l.box_size;
    double *rlo = nullptr, *rhi = nullptr, *rsz = nullptr;
    int regions = 1;
    if (l.loop_count >= 2 &&
        (st = gdx__CBSOuterLoopBoxes(0, l.loop_count, l.counts, l.uv, l.points, &regions, &rlo, &rhi, &rsz)))
      return st;
    double tu, tv;
    gdx__CBSSnapTolerances(0, surface, l.box_min, l.box_max, &tu, &tv);
    for (int r = 0; !st && r < regions; r++) {
      const double *a = rlo ? rlo + 2 * r : lo, *b = rhi ? rhi + 2 * r : hi, *s = rsz ? rsz + 2 * r : sz;
      if (!(st = RegionLines(surface, l, 0, a, b, s, U, l.seam_u, tv)))
        st = RegionLines(surface, l, 1, a, b, s, V, l.seam_v, tu);
    }
    gdx__Free(rlo);
    gdx__Free(rhi);
    gdx__Free(rsz);
    if (st) return st;
  }
  /* The loops, one run each. */
  for (int i = 0, from = 0; !st && i < l.loop_count; from += l.counts[i++]) {
    if ((st = gdx__ReserveApproxPnts(l.counts[i]))) break;
    ws = gdx__approx_top;
    for (int32_t k = from; k < from + l.counts[i]; k++) {
      gdx__StorePnt(ws, l.points[k]);
      if (ws->point_type == GDX_POINTS_AND_PARMS && ws->parms) {
        ws->parms[ws->count - 1][0] = l.uv[k][0];
        ws->parms[ws->count - 1][1] = l.uv[k][1];
      }
    }
    st = gdx__EndApproxRun();
  }
  return st;
}

