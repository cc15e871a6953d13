/*
** gdx__TessellateCBS.cpp -- the strip tessellation of a curve bounded
** surface: its loops assembled, the outer loop put first and turned
** counter-clockwise, the region covered column by column.
**
** Records with open_surf set take the same loops: the assembly serves
** open and closed base surfaces alike.
*/
#include "geometry/gdx_tess.h"
#include "toolkit/mth/mth.h"

namespace {

/* Loop 0 reversed in place. */
void ReverseFirst(cbs_loops &l) {
  const int32_t n = l.counts[0];
  for (int32_t i = 0; i < n / 2; i++) {
    for (int k = 0; k < 2; k++) std::swap(l.uv[i][k], l.uv[n - 1 - i][k]);
    for (int k = 0; k < 3; k++) std::swap(l.points[i][k], l.points[n - 1 - i][k]);
  }
}

}  // namespace

MSG_ID gdx__TessellateCBS(int flags, const gdx_curve_bounded_surf *record, double *deviation) {
  *deviation = 0.0;
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (record->implicit_outer && record->num_of_bounds <= 0) return gdx__ApproxBaseSurface(0, record->surf);
  gdx__SavedWorkspaceWords saved;
  const int32_t first_point = gdx__approx_top->count;
  gdx__approx_top->requester = 0;

  gdx__HeldLoops loops;
  cbs_loops &l = loops.l;
  MSG_ID st = gdx__AssembleCBSLoops(flags, record, &l);
  if (st) return st;
  *deviation = l.deviation;
  double tol_u, tol_v;
  gdx__CBSSnapTolerances(0, record->surf, l.box_min, l.box_max, &tol_u, &tol_v);

  /* The outer loop first: the loop seam pieces were joined into, else the
  ** one whose box is the box of all. */
  int outer = 0;
  if (l.loop_count > 1) outer = l.current >= 0 && l.current < l.loop_count ? l.current : gdx__FindOuterLoop(l.total, l.loop_count, l.counts, l.uv);
  if (outer > 0 && (st = gdx__MoveLoopFirst(l.total, l.loop_count, &l.counts, &l.uv, &l.points, outer))) return st;
  if (outer < 0) return msg_Issue(0, GDX_BADBNDRY, GDX__ERROR);

  /* Counter-clockwise outer loop. */
  const double area = mth_PolygonArea(l.counts[0], 2, &l.uv[0][0]);
  if (area <= -ZERO_TOL)
    ReverseFirst(l);
  else if (!(area > ZERO_TOL))
    return msg_Issue(0, GDX_ZEROAREASURFACE, GDX__ERROR);

  if ((st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))) return st;
  const double eps = tol_u >= PARM_SPACE_PNT_TOL ? tol_u : 100.0 * tol_u;
  st = gdx__SweepCBSColumns(flags, record->surf, l.loop_count, l.counts, l.uv, eps, tol_v);
  if (gdx__approx_top == saved.ws) gdx__approx_top->run_start = first_point;
  return st;
}
