/*
** gdx__TessellateCBSLoops.cpp -- the strips of a curve bounded surface
** over its assembled loops: the outer loop found and put first, turned
** counter-clockwise, the column sweep run with the v snap tolerance of
** the loops' box.
*/
#include "geometry/cbs/gdx_tess.h"
#include "toolkit/mth/mth.h"

namespace {
const double kColumnWidth = 1e-12;
}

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

  if ((st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))) return st;
  /* Boundary points whose u differ only by rounding share a column; the
  ** sweep gathers them wider only where that moves nothing but their u. */
  st = gdx__SweepCBSColumns(flags, surface, l.loop_count, l.counts, l.uv, kColumnWidth, tol_v);
  if (gdx__approx_top == saved.ws) gdx__approx_top->run_start = first_point;
  return st;
}

