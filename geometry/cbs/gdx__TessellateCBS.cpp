/*
** gdx__TessellateCBS.cpp -- the strip tessellation of a curve bounded
** surface: its loops assembled, the outer loop put first and turned
** counter-clockwise, the region covered column by column.
*/
#include "geometry/cbs/gdx_tess.h"

MSG_ID gdx__TessellateCBS(int flags, const gdx_curve_bounded_surf *record, double *deviation) {
  *deviation = 0.0;
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (record->implicit_outer && record->num_of_bounds <= 0) return gdx__ApproxBaseSurface(0, record->surf);
  if (record->open_surf) return gdx__TessellateOpenSurfCBS(flags, record, deviation);
  gdx__SavedWorkspaceWords saved;
  gdx__approx_top->requester = 0;
  gdx__HeldLoops loops;
  MSG_ID st = gdx__AssembleCBSLoops(flags, record, &loops.l);
  if (st) return st;
  *deviation = loops.l.deviation;
  return gdx__TessellateCBSLoops(flags, record->surf, &loops.l, 1);
}
