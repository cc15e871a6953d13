/*
** gdx__CloseApproxLoop.cpp -- closes the run of one approximated bound of
** a curve bounded surface so that its last point repeats its first.  A
** bound that ends off its start keeps every point the curve gave and gets
** its first point appended; only a bound closed over a seam (its last
** pair a whole period from its first) has its last pair and point set
** onto the first's, which is the same place on the surface.
*/
#include <cmath>
#include <cstring>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_cbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__CloseApproxLoop(int) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws || ws->count < 2 || !ws->parms) return 0;
  const int n = ws->count, last = n - 1;
  gdx_pair *P = ws->parms;
  const double du = P[last][0] - P[0][0], dv = P[last][1] - P[0][1];
  const bool seam_step = std::hypot(du, dv) == 1.0;
  if ((n > 2 || seam_step) && mth_Distance(3, ws->points[0], ws->points[last]) <= ws->tolerance) {
    /* Closed within the tolerance: closed exactly, the pair too unless it
    ** lies a period on. */
    std::memcpy(ws->points[last], ws->points[0], sizeof(gdx_point));
    if (std::fabs(du) < 0.5 && std::fabs(dv) < 0.5) std::memcpy(P[last], P[0], sizeof(gdx_pair));
    return 0;
  }
  if (std::fabs(du) == 1.0 || std::fabs(dv) == 1.0) {
    if (std::fabs(du) == 1.0)
      P[last][1] = P[0][1];
    else
      P[last][0] = P[0][0];
    std::memcpy(ws->points[last], ws->points[0], sizeof(gdx_point));
    return 0;
  }
  MSG_ID st = gdx__ReserveApproxPnts(1);
  if (st) return st;
  ws = gdx__approx_top;
  std::memcpy(ws->points[n], ws->points[0], sizeof(gdx_point));
  std::memcpy(ws->parms[n], ws->parms[0], sizeof(gdx_pair));
  ws->count = n + 1;
  ws->merge_at = -1;
  if (ws->run_count > 0 && ws->run_ends[ws->run_count - 1] == n) ws->run_ends[ws->run_count - 1] = n + 1;
  return 0;
}
