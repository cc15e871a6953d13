/*
** gdx__FindSurfacePoles.cpp -- whether both boundary iso-lines of one
** direction of a surface collapse to single points (poles, as a sphere's
** at its ends), and where the surface lies widest between them: the
** natural boundary runs its pole edges along the widest iso-line's
** parameter values.
*/
#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_cbs.h"
#include "toolkit/mth/mth.h"

namespace {

/* Samples the iso-line (direction, c) over the whole normalised range;
** *pole 1 with its first point when every point lies within
** MODEL_SPACE_PNT_TOL of that one. */
MSG_ID CollapsedLine(MDA_PTR surface, int direction, double c, int *pole, double P[3]) {
  MSG_ID st = gdx__SampleSurfaceIsoLine(1, surface, direction, c, 0.0, 1.0);
  if (st) return st;
  const gdx_approx_ws *ws = gdx__approx_top;
  *pole = ws->count > 0;
  for (int i = 1; *pole && i < ws->count; i++)
    if (mth_Distance(3, ws->points[0], ws->points[i]) > MODEL_SPACE_PNT_TOL) *pole = 0;
  if (*pole)
    for (int k = 0; k < 3; k++) P[k] = ws->points[0][k];
  return gdx__ResetApproxWorkspace();
}

}  // namespace

MSG_ID gdx__FindSurfacePoles(int, MDA_PTR surface, int direction, int *found, double far_uv[2]) {
  *found = 0;
  gdx_approx_stack_desc desc;
  MSG_ID st = gdx_GetApproxStackSpec(0, &desc);
  if (st) return st;
  const int depth = gdx__ApproxDepth();
  if ((st = gdx_PushApproxWorkspace(GDX_APPROX_NEST, 500, 300, 0, &desc))) return st;
  struct PopGuard {
    int depth;
    ~PopGuard() { gdx__PopApproxTo(depth); }
  } pop{depth};
  if ((st = gdx_SetApproxWorkspaceWord23(0)) || (st = gdx_SetApproxMethod(GDX_APPROX_PNTS_PER_SEG)) ||
      (st = gdx_SetApproxPntsPerSeg(10)) || (st = gdx_SetApproxTolerance(0.0)))
    return st;
  const int line = direction ? 1 : 0;
  int pole = 0;
  double A[3], B[3];
  if ((st = CollapsedLine(surface, line, 0.0, &pole, A)) || !pole) return st;
  if ((st = CollapsedLine(surface, line, 1.0, &pole, B)) || !pole) return st;
  /* The middle iso-line over the whole normalised range, so that a range
  ** other than [0, 1] (a sphere's meridian in radians) is searched whole. */
  if ((st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS)) || (st = gdx_SetApproxPntsPerSeg(200)) ||
      (st = gdx__SampleSurfaceIsoLine(1, surface, 1 - line, 0.0, 0.0, 1.0)))
    return st;
  double axis[3];
  mth_VecSub(3, A, B, axis);
  /* Two poles at one place have no axis to be far from. */
  if (mth_VecNormalize(3, axis, axis)) return 0;
  const gdx_approx_ws *ws = gdx__approx_top;
  double best = 0.0;
  for (int i = 1; i + 1 < ws->count; i++) {
    double dist, foot[3];
    if (mth_ProjectOnUnitLine(A, axis, ws->points[i], &dist, foot)) continue;
    if (dist > best) {
      best = dist;
      far_uv[0] = ws->parms[i][0];
      far_uv[1] = ws->parms[i][1];
    }
  }
  *found = best > 0.0;
  return 0;
}
