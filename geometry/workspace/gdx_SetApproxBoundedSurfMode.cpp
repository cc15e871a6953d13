/*
** gdx_SetApproxBoundedSurfMode.cpp -- sets the bounded-surface mode of the
** current approximation workspace (1: boundary tessellation).
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx_SetApproxBoundedSurfMode(int value) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  ws->settings->bounded_surf_mode = value;
  return 0;
}
