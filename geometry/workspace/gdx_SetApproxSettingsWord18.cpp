/*
** gdx_SetApproxSettingsWord18.cpp -- sets whether the current approximation
** reports curve bounded surfaces whose boundaries lie off the surface.
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx_SetApproxSettingsWord18(int value) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  ws->settings->report_off_surface = value;
  return 0;
}
