/*
** gdx_SetApproxPntsPerSeg.cpp -- sets the points per segment of method 3 in
** the current approximation workspace.
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx_SetApproxPntsPerSeg(int n) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (n < 2) return msg_Issue(0, GDX_INVALIDNUMPTS, GDX__ERROR);
  ws->settings->pnts_per_seg = ws->settings->pnts_per_seg2 = n;
  return 0;
}
