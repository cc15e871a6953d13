/*
** gdx__LoopSeamCrossing.cpp -- whether one step of a loop's run of carried
** (u, v) pairs crosses a seam of a closed surface: a whole value of the
** closed coordinate lies strictly between the two pairs.
*/
#include <cmath>

#include "geometry/cbs/gdx_loop.h"

MSG_ID gdx__LoopSeamCrossing(int, int closed_u, int closed_v, int start, int index, int *u_cross, int *v_cross) {
  *u_cross = *v_cross = 0;
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (index <= start || index >= ws->count || !ws->parms) return 0;
  const int closed[2] = {closed_u, closed_v};
  int *out[2] = {u_cross, v_cross};
  for (int c = 0; c < 2; c++) {
    if (!closed[c]) continue;
    const double a = ws->parms[index - 1][c], b = ws->parms[index][c];
    const double lo = std::fmin(a, b), hi = std::fmax(a, b);
    /* The first whole value above lo, and whether it stays below hi. */
    *out[c] = std::floor(lo) + 1.0 < hi;
  }
  return 0;
}
