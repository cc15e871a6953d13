/*
** gdx__approx_support.cpp -- what the curve and surface approximators
** share: the point cap of a workspace, warnings they go on after, popping
** back to a depth, direct appends, placing new points in their frame and
** the per-quarter-turn point counts of arcs and ellipses.
*/
#include <cmath>
#include <numbers>

#include "geometry/workspace/gdx_workspace.h"
#include "toolkit/mth/mth.h"

int32_t gdx__approx_max_points = GDX_APPROX_MAX_POINTS;

int gdx__IsApproxWarning(MSG_ID st) {
  return st == GDX_DISCONTINUOUS || st == GDX_DISCONTCOMP || st == GDX_CURVENOTONSURF ||
         st == GDX_UDISCONTINUOUS || st == GDX_VDISCONTINUOUS || st == GDX_UISODISCONTINUOUS ||
         st == GDX_VISODISCONTINUOUS;
}

MSG_ID gdx__ApproxNoMemory(void) {
  gdx_PopApproxWorkspace();
  return gdx__NoMemory();
}

int gdx__ApproxDepth(void) {
  int n = 0;
  for (gdx_approx_ws *w = gdx__approx_top; w; w = w->below) n++;
  return n;
}

/* A failed growth pops the workspace of the approximation that failed;
** whoever pushed it pops only what is left above its own depth. */
void gdx__PopApproxTo(int depth) {
  for (int n = gdx__ApproxDepth(); n > depth; n--) gdx_PopApproxWorkspace();
}

void gdx__PutApproxPnt(const double p[3], double s) {
  gdx__StorePnt(gdx__approx_top, p);
  gdx__StoreApproxT(s, 0.0, 1.0);
}

void gdx__PlaceApproxPnts(int first, double angle, const double *matrix) {
  gdx_approx_ws *ws = gdx__approx_top;
  const int n = ws->count - first;
  if (n <= 0) return;
  if (std::fabs(angle) > ANGLE_TOL)
    for (int i = first; i < ws->count; i++) mth_Rotate2D(angle, ws->points[i], ws->points[i]);
  if (matrix) gdx_TransformPoints(0, n, matrix, ws->points[first], ws->points[first]);
}

int gdx__QuarterTurnPoints(double s, int p) {
  const double pi = std::numbers::pi, a = ANGLE_TOL;
  int count;
  if (s < pi / 2 + a)
    count = p;
  else if (s < pi + a)
    count = 2 * p - 1;
  else if (s < 3 * pi / 2 + a)
    count = 3 * p - 2;
  else
    count = 4 * p - 3;
  if (std::fabs(s - 2 * pi) <= a && count < 4) count = 4;
  return count;
}
