/*
** gdx_SetApproxPointType.cpp -- sets the point type of the current
** approximation workspace: points only, or points with normalised parameters.
*/
#include "geometry/workspace/gdx_workspace.h"

MSG_ID gdx_SetApproxPointType(int type) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (type != GDX_POINTS_ONLY && type != GDX_POINTS_AND_PARMS)
    return msg_Issue(0, GDX_INVALIDPNTTYPE, GDX__ERROR);
  if (type == GDX_POINTS_AND_PARMS) {
    MSG_ID st = gdx__AllocUVBuffer();
    if (st) return st;
  }
  ws->point_type = type;
  return 0;
}
