/*
** gdx__AddCBSNaturalBoundary.cpp -- the outer loop of a curve bounded
** surface whose record holds no outer one: the natural boundary of the
** base surface, its four boundary iso-lines (a collapsed one walked as a
** pole edge), added to the loop data.  Where loops cross the seam of a
** closed parameter the seam cases build it instead.
*/
#include <cstring>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_cbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__GrowCBSBlock(void **block, int64_t count, size_t size) {
  if (count < 0 || count > INT32_MAX) return gdx__NoMemory();
  void *p = gdx__Realloc(*block, (size_t)(count ? count : 1) * size);
  if (!p) return gdx__NoMemory();
  *block = p;
  return 0;
}

MSG_ID gdx__SampleCBSNaturalEdge(MDA_PTR surface, int direction, double own, double c, double a, double b,
                                 const double *pole, int reverse) {
  MSG_ID st = gdx__SampleSurfaceIsoLine(1, surface, direction, c, a, b);
  if (st) return st;
  gdx_approx_ws *ws = gdx__approx_top;
  const int from = ws->run_start, to = ws->count;
  for (int i = from; i < to; i++) {
    ws->parms[i][direction] = own;
    if (pole) std::memcpy(ws->points[i], pole, sizeof(gdx_point));
  }
  if (reverse)
    for (int i = from, j = to - 1; i < j; i++, j--) {
      std::swap(ws->parms[i][0], ws->parms[j][0]);
      std::swap(ws->parms[i][1], ws->parms[j][1]);
      if (!pole)
        for (int k = 0; k < 3; k++) std::swap(ws->points[i][k], ws->points[j][k]);
    }
  return 0;
}

void gdx__WarnMissingCBSBoundary(void) {
  const gdx_approx_ws *ws = gdx__approx_top;
  if (ws && ws->settings && ws->settings->report_off_surface) msg_IssuePrint(0, GDX_MISSINGBNDRY, GDX__WARNING);
}

namespace {

/* The rectangle (0,0) -> (1,0) -> (1,1) -> (0,1) -> (0,0) sampled into the
** workspace from its start index on; *warn when the surface has a real
** edge all round (no seam bounds it and no pole was found). */
MSG_ID Rectangle(gdx__cbs_natural *nb, int *warn) {
  const MDA_PTR s = nb->surface;
  int found = 0;
  double far_uv[2] = {0.0, 0.0};
  MSG_ID st = 0;
  if (nb->closed_u != nb->closed_v && (st = gdx__FindSurfacePoles(0, s, nb->closed_u, &found, far_uv))) return st;
  double corner[4][3];
  const double at[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  if (found)
    for (int k = 0; k < 4 && !st; k++) st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, at[k][0], at[k][1], corner[k]);
  if (st) return st;
  const int pole_u = nb->closed_u && found, pole_v = nb->closed_v && found;
  struct Edge {
    int direction;
    double own, far;
    int pole, reverse;
  } const edges[4] = {{1, 0.0, far_uv[1], pole_u, 0},
                      {0, 1.0, far_uv[0], pole_v, 0},
                      {1, 1.0, far_uv[1], pole_u, 1},
                      {0, 0.0, far_uv[0], pole_v, 1}};
  for (int e = 0; e < 4; e++) {
    const Edge &g = edges[e];
    if ((st = gdx__SampleCBSNaturalEdge(s, g.direction, g.own, g.pole ? g.far : g.own, 0.0, 1.0,
                                        g.pole ? corner[e] : nullptr, g.reverse)))
      return st;
    gdx_approx_ws *ws = gdx__approx_top;
    /* An edge's last point is the next one's first. */
    if (e < 3 && ws->count > nb->start) ws->run_start = --ws->count;
  }
  /* The loop closes on its first point exactly, whichever sampler gave
  ** the corner. */
  gdx_approx_ws *ws = gdx__approx_top;
  if (ws->count > nb->start) {
    std::memcpy(ws->points[ws->count - 1], ws->points[nb->start], sizeof(gdx_point));
    std::memcpy(ws->parms[ws->count - 1], ws->parms[nb->start], sizeof(gdx_pair));
  }
  *warn = (!nb->closed_u && !nb->closed_v) || (nb->closed_u != nb->closed_v && !found);
  return 0;
}

/* The workspace's points from the start index on appended as the new
** (outer) loop; the workspace's counts put back. */
MSG_ID AppendLoop(gdx__cbs_natural *nb) {
  gdx_approx_ws *ws = gdx__approx_top;
  const int64_t n = ws->count - nb->start, total = *nb->total;
  MSG_ID st;
  if ((st = gdx__GrowCBS(&nb->points, total + n)) || (st = gdx__GrowCBS(&nb->uv, total + n)) ||
      (st = gdx__GrowCBS(&nb->sizes, (int64_t)*nb->loop_count + 1)))
    return st;
  std::memcpy(nb->points + total, ws->points + nb->start, (size_t)n * sizeof(gdx_point));
  std::memcpy(nb->uv + total, ws->parms + nb->start, (size_t)n * sizeof(gdx_pair));
  ws->count = nb->start;
  ws->run_count = nb->runs;
  nb->sizes[*nb->loop_count] = (int32_t)n;
  *nb->outer = *nb->loop_count;
  ++*nb->loop_count;
  *nb->total += (int32_t)n;
  return 0;
}

}  // namespace

MSG_ID gdx__AddCBSNaturalBoundary(int, MDA_PTR surface, int32_t *loop_count, int32_t *outer, int32_t *total,
                                  int32_t **sizes, gdx_point **points, gdx_pair **uv) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  gdx__cbs_natural nb = {surface, loop_count, outer, total, *sizes, *points, *uv, 0, 0, ws->count, ws->run_count};
  /* Whatever happens, the caller gets the arrays as they stand now (it
  ** frees them) and the workspace its point type and run start. */
  struct Restore {
    gdx__cbs_natural &nb;
    int32_t **sizes;
    gdx_point **points;
    gdx_pair **uv;
    gdx_approx_ws *ws;
    int depth;
    int32_t type, run_start;
    ~Restore() {
      *sizes = nb.sizes;
      *points = nb.points;
      *uv = nb.uv;
      if (gdx__ApproxDepth() == depth && gdx__approx_top == ws) {
        ws->point_type = type;
        ws->run_start = run_start;
      }
    }
  } restore{nb, sizes, points, uv, ws, gdx__ApproxDepth(), ws->point_type, ws->run_start};
  MSG_ID st = gdx_GetSurfaceClosed(0, surface, &nb.closed_u, &nb.closed_v);
  if (st) return st;
  double lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
  if (*total > 0) mth_BoundingBox(0, 2, *total, nb.uv[0], lo, hi);
  if ((st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))) return st;
  gdx__approx_top->run_start = nb.start;
  const int across_u = nb.closed_u && hi[0] >= 1.0, across_v = nb.closed_v && hi[1] >= 1.0;
  if (across_u || across_v)
    return gdx__AddCBSSeamBoundary(&nb, nb.closed_u && nb.closed_v ? 2 : across_u ? 0 : 1);
  int warn = 0;
  if ((st = Rectangle(&nb, &warn)) || (st = AppendLoop(&nb))) return st;
  if (warn) gdx__WarnMissingCBSBoundary();
  return 0;
}
