/*
** gdx__CarryLoopSeam.cpp -- keeps the newest pair of a loop's run on the
** side of the seam the loop came from: a closed coordinate that jumped by
** more than half a period is carried on by whole periods (values past 1
** where the loop went on past the seam), and with the check asked for,
** a pair a whole period from the run's first one marks the loop as
** wrapping round the surface.
*/
#include <cmath>

#include "geometry/cbs/gdx_loop.h"

MSG_ID gdx__CarryLoopSeam(int, int closed_u, int closed_v, int check_u, int check_v, int start, int *count,
                          int *seam_u, int *seam_v) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const int last = *count - 1;
  if (last <= start || last >= ws->count || !ws->parms) return 0;
  const int closed[2] = {closed_u, closed_v}, check[2] = {check_u, check_v};
  int *seam[2] = {seam_u, seam_v};
  for (int c = 0; c < 2; c++) {
    if (!closed[c]) continue;
    const double x = ws->parms[last - 1][c];
    double &y = ws->parms[last][c];
    /* A whole number of periods, never a walk: values far off the range
    ** (or not numbers) cannot be carried and are refused. */
    const double y2 = y + std::round(x - y);
    if (!std::isfinite(x) || !std::isfinite(y2) || std::fabs(y2 - x) > 0.5 + 1e-9) return gdx__Error(GDX_BADDATA);
    y = y2;
    if (check[c] && std::fabs(std::fabs(y - ws->parms[start][c]) - 1.0) <= PARM_SPACE_PNT_TOL) *seam[c] = 1;
  }
  return 0;
}
