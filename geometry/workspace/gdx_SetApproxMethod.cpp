/*
** gdx_SetApproxMethod.cpp -- sets the method of the current approximation
** workspace; approximation by tolerance needs a tolerance above epsilon.
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx_SetApproxMethod(int method) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (method == GDX_APPROX_TOLERANCE) {
    if (!(ws->tolerance > GDX__EPS)) return msg_Issue(0, GDX_INVALIDTOLERANCE, GDX__ERROR);
  } else if (method != GDX_APPROX_NUM_POINTS && method != GDX_APPROX_NUM_POINTS_1 &&
             method != GDX_APPROX_PNTS_PER_SEG) {
    return msg_Issue(0, GDX_INVALIDAPPROXMETHOD, GDX__ERROR);
  }
  ws->method = method;
  return 0;
}
