/*
** gdx__OpenSurfCBSLoops.cpp -- the loops of a curve bounded surface on an
** open base: the base's four sides (under implicit_outer) and every bound
** approximated on the surface, each in a nested workspace, copied out as
** closed loops; the outer loop put first and turned counter-clockwise,
** the holes clockwise.
**
** A bound whose approximation does not end on its start is closed by
** appending its first point (its points stay where the curve put them).
*/
#include <cfloat>
#include <climits>
#include <cstring>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_tess.h"
#include "toolkit/mth/mth.h"

namespace {

/* The nested workspace's points (and pairs) appended as a new loop. */
MSG_ID CopyLoop(cbs_loops &l) {
  const gdx_approx_ws *ws = gdx__approx_top;
  const int32_t n = ws->count;
  if (n < 1 || !ws->parms) return 0;
  const bool open = ws->parms[0][0] != ws->parms[n - 1][0] || ws->parms[0][1] != ws->parms[n - 1][1];
  const int32_t add = n + (open ? 1 : 0);
  if (l.total > INT32_MAX / 2 - add || l.loop_count > INT32_MAX / 2 - 1) return gdx__NoMemory();
  int32_t *c = (int32_t *)gdx__Realloc(l.counts, (size_t)(l.loop_count + 1) * sizeof(int32_t));
  if (c) l.counts = c;
  gdx_pair *p = c ? (gdx_pair *)gdx__Realloc(l.uv, (size_t)(l.total + add) * sizeof(gdx_pair)) : nullptr;
  if (p) l.uv = p;
  gdx_point *m = p ? (gdx_point *)gdx__Realloc(l.points, (size_t)(l.total + add) * sizeof(gdx_point)) : nullptr;
  if (!m) return gdx__NoMemory();
  l.points = m;
  std::memcpy(l.uv + l.total, ws->parms, (size_t)n * sizeof(gdx_pair));
  std::memcpy(l.points + l.total, ws->points, (size_t)n * sizeof(gdx_point));
  if (open) {
    std::memcpy(l.uv + l.total + n, ws->parms, sizeof(gdx_pair));
    std::memcpy(l.points + l.total + n, ws->points, sizeof(gdx_point));
  }
  l.counts[l.loop_count++] = add;
  l.total += add;
  return 0;
}

/* The base's four sides, counter-clockwise from (0, 0), into the nested
** workspace; each side's first point is the one before's last. */
MSG_ID NaturalBoundary(MDA_PTR surface) {
  static const struct {
    int direction;
    double c, a, b;
  } sides[4] = {{1, 0.0, 0.0, 1.0}, {0, 1.0, 0.0, 1.0}, {1, 1.0, 1.0, 0.0}, {0, 0.0, 1.0, 0.0}};
  MSG_ID st = 0;
  for (int k = 0; !st && k < 4; k++) {
    if (k > 0) gdx__approx_top->count--;
    st = gdx__SampleSurfaceIsoLine(GDX_PARM_NORMALISED, surface, sides[k].direction, sides[k].c, sides[k].a,
                                   sides[k].b);
  }
  return st;
}

/* Everything in the nested workspace, and the bounds copied out. */
MSG_ID Approximate(int flags, const gdx_curve_bounded_surf *record, cbs_loops &l, MSG_ID *warning) {
  (void)flags;
  MSG_ID st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS);
  if (st) return st;
  gdx__approx_top->requester = 0;
  auto reset = [] {
    gdx__approx_top->count = 0;
    gdx__approx_top->run_count = 0;
  };
  if (record->implicit_outer) {
    if ((st = NaturalBoundary(record->surf)) || (st = CopyLoop(l))) return st;
    reset();
  }
  for (int i = 0; i < record->num_of_bounds; i++) {
    st = gdx_ApproxCurveEntity(0xC00, record->comp_edge_curve[i]);
    if (st && gdx__IsApproxWarning(st)) {
      if (!*warning) *warning = st;
      st = 0;
    }
    if (st) return st;
    double d;
    std::memcpy(&d, &gdx__approx_top->work[8], sizeof d);
    if (d > l.deviation) l.deviation = d;
    if ((st = CopyLoop(l))) return st;
    reset();
  }
  return 0;
}

}  // namespace

void gdx__ReverseCBSLoop(cbs_loops *loops, int k) {
  int32_t from = 0;
  for (int i = 0; i < k; i++) from += loops->counts[i];
  const int32_t n = loops->counts[k];
  for (int32_t i = 0; i < n / 2; i++) {
    for (int j = 0; j < 2; j++) std::swap(loops->uv[from + i][j], loops->uv[from + n - 1 - i][j]);
    for (int j = 0; j < 3; j++) std::swap(loops->points[from + i][j], loops->points[from + n - 1 - i][j]);
  }
}

MSG_ID gdx__OpenSurfCBSLoops(int flags, const gdx_curve_bounded_surf *record, cbs_loops *loops) {
  cbs_loops &l = *loops;
  l = {};
  l.current = -1;
  const int depth = gdx__ApproxDepth();
  MSG_ID st = gdx__PushApproxWorkspaceCopy();
  if (st) return st;
  MSG_ID warning = 0;
  st = Approximate(flags, record, l, &warning);
  gdx__PopApproxTo(depth);
  if (!st && l.total < 1) st = msg_Issue(0, GDX_ZEROAREASURFACE, GDX__ERROR);
  if (!st) {
    mth_BoundingBox(0, 2, l.total, &l.uv[0][0], l.box_min, l.box_max);
    for (int k = 0; k < 2; k++) l.box_size[k] = l.box_max[k] - l.box_min[k];
    if (!(l.box_size[0] >= ZERO_TOL && l.box_size[1] >= ZERO_TOL)) st = msg_Issue(0, GDX_ZEROAREASURFACE, GDX__ERROR);
  }
  if (!st && !record->implicit_outer && l.loop_count > 1) {
    const int outer = gdx__FindOuterLoop(l.total, l.loop_count, l.counts, l.uv);
    if (outer > 0) st = gdx__MoveLoopFirst(l.total, l.loop_count, &l.counts, &l.uv, &l.points, outer);
  }
  for (int k = 0, from = 0; !st && k < l.loop_count; from += l.counts[k++]) {
    const double a = mth_PolygonArea(l.counts[k], 2, &l.uv[from][0]);
    if (k == 0 && !(std::fabs(a) >= ZERO_TOL))
      st = msg_Issue(0, GDX_ZEROAREASURFACE, GDX__ERROR);
    else if (k == 0 ? a < 0.0 : a > ZERO_TOL)
      gdx__ReverseCBSLoop(&l, k);
  }
  if (st) {
    gdx__FreeCBSLoops(&l);
    return st;
  }
  return warning;
}
