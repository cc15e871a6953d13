/*
** gdx_SetApproxNumPoints.cpp -- sets the number of points of methods 0 and 1
** in the current approximation workspace.
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx_SetApproxNumPoints(int n) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (n < 2) return msg_Issue(0, GDX_INVALIDNUMPTS, GDX__ERROR);
  ws->settings->num_points = ws->settings->num_points2 = n;
  return 0;
}
