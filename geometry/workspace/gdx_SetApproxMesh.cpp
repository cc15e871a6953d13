/*
** gdx_SetApproxMesh.cpp -- sets the iso-line counts of a surface mesh in the
** current approximation workspace.
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx_SetApproxMesh(int nu, int nv) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (nu < 2 || nv < 2) return msg_Issue(0, GDX_INVALIDAPPXMESH, GDX__ERROR);
  ws->settings->u_mesh = nu;
  ws->settings->v_mesh = nv;
  return 0;
}
