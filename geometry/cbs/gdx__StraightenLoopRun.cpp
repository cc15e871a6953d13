/*
** gdx__StraightenLoopRun.cpp -- pairs of a loop's run that lie within a
** hair of the line fitted through them (the noise of projecting points of
** a straight parameter line) are put onto that line, their model-space
** points evaluated again when they moved.
*/
#include <cmath>
#include <vector>

#include "geometry/cbs/gdx_loop.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__StraightenLoopRun(int, MDA_PTR surface, int closed_u, int closed_v, int start, double tol) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (start < 0 || ws->count - start < 3 || !ws->parms) return 0;
  const int n = ws->count - start;
  const double *pairs = &ws->parms[start][0];
  for (int i = 0; i < 2 * n; i++)
    if (!std::isfinite(pairs[i])) return gdx__Error(GDX_BADDATA);
  double lo[2], hi[2], a[2], b[2];
  mth_BoundingBox(0, 2, n, pairs, lo, hi);
  const double extent[2] = {hi[0] - lo[0], hi[1] - lo[1]};
  /* The allowance is the tolerance itself, whatever the run's size: a
  ** small hole is as round as a large one. */
  const double allow_sq = tol * tol, snap = PARM_SPACE_PNT_TOL;
  if (mth_FitLine2D(0, pairs, n, 2, ZERO_TOL, a, b)) return 0;
  const int closed[2] = {closed_u, closed_v};
  const double first[2] = {ws->parms[start][0], ws->parms[start][1]};
  for (int i = start; i < ws->count; i++) {
    double *pr = ws->parms[i], foot[2], t;
    mth_ProjectPointToLine2D(0, a, b, pr, foot, &t);
    for (int c = 0; c < 2; c++) {
      if (extent[c] < snap || std::fabs(foot[c] - first[c]) <= snap) foot[c] = first[c];
      /* A pair on a seam or a side stays there. */
      if (pr[c] == std::floor(pr[c])) foot[c] = pr[c];
      if (foot[c] > 1.0 && !closed[c]) foot[c] = 1.0;
    }
    const double d2 = (foot[0] - pr[0]) * (foot[0] - pr[0]) + (foot[1] - pr[1]) * (foot[1] - pr[1]);
    if (!(d2 > 0.0 && d2 <= allow_sq)) continue;
    for (int c = 0; c < 2; c++) {
      /* A closed coordinate is carried: below 0 where the loop runs down
      ** from the seam, past 1 where it runs up.  Held to a range, such
      ** pairs would fall onto its end, a whole period off their place.
      ** An open coordinate keeps to the surface's range. */
      double x = closed[c] ? foot[c] : std::fmin(std::fmax(foot[c], 0.0), 1.0);
      const double w = std::round(x);
      if (std::fabs(x - w) <= snap) x = w;
      foot[c] = x;
    }
    const bool moved = std::hypot(foot[0] - pr[0], foot[1] - pr[1]) > snap;
    pr[0] = foot[0];
    pr[1] = foot[1];
    if (moved) {
      MSG_ID st = gdx__EvalCarriedPair(surface, closed_u, closed_v, pr, ws->points[i]);
      if (st) return st;
    }
  }
  return 0;
}
