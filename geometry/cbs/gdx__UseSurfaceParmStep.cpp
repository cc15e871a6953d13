/*
** gdx__UseSurfaceParmStep.cpp -- a nested workspace readied to sample a
** parameter curve of a surface at the surface's parameter step.
*/
#include "geometry/cbs/gdx_loop.h"

MSG_ID gdx__UseSurfaceParmStep(MDA_PTR surface) {
  gdx_approx_ws *ws = gdx__approx_top;
  ws->requester = 0;
  ws->point_type = GDX_POINTS_AND_PARMS;
  /* The tolerance is a model-space distance; on the parameter curve it is
  ** the step in (u,v) that moves the surface point by that much. */
  if (ws->method == GDX_APPROX_TOLERANCE || (ws->method == GDX_APPROX_PNTS_PER_SEG && ws->tolerance > ZERO_TOL)) {
    double step = 0.1;
    MSG_ID st = gdx__SurfaceParmTolerance(1, surface, ws->tolerance, &step);
    if (st) return st;
    if (step > 0.0) {
      ws->tolerance = step;
      ws->tolerance_sq = step * step;
    }
  }
  return 0;
}
