/*
** gdx_SetApproxWorkspaceWord23.cpp -- sets the requester word of the current
** approximation workspace.
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx_SetApproxWorkspaceWord23(int value) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  ws->requester = value;
  return 0;
}
