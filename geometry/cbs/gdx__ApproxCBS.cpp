/*
** gdx__ApproxCBS.cpp -- a curve bounded surface approximated into the
** current workspace: the strip tessellation under bounded-surface mode 1,
** the base surface alone when there are no bounds, and otherwise the
** grid road: the base's iso-lines clipped to the region, then the loops.
** Records with open_surf set build their loops on the open-surface road
** and then take the same two roads.
*/
#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_tess.h"

MSG_ID gdx__ApproxCBS(int flags, const gdx_curve_bounded_surf *record, double *deviation) {
  *deviation = 0.0;
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (record->open_surf) return gdx__ApproxOpenSurfCBS(flags, record, deviation);
  if (ws->settings && ws->settings->bounded_surf_mode == 1) return gdx__TessellateCBS(flags, record, deviation);
  if (record->num_of_bounds < 1) return gdx_ApproxSurfaceEntity(flags, record->surf);
  gdx__SavedWorkspaceWords saved;
  gdx__HeldLoops loops;
  MSG_ID st = gdx__AssembleCBSLoops(flags, record, &loops.l);
  if (st) return st;
  *deviation = loops.l.deviation;
  return gdx__CBSGridLines(flags, record->surf, &loops.l);
}
