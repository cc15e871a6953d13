/*
** gdx_SetApproxTolerance.cpp -- sets the tolerance (and its square) of the
** current approximation workspace; points per segment takes any value.
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx_SetApproxTolerance(double tolerance) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (ws->method != GDX_APPROX_PNTS_PER_SEG && !(tolerance > GDX__EPS))
    return msg_Issue(0, GDX_INVALIDTOLERANCE, GDX__ERROR);
  ws->tolerance = tolerance;
  ws->tolerance_sq = tolerance * tolerance;
  return 0;
}
