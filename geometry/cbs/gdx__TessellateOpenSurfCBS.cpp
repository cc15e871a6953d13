/*
** gdx__TessellateOpenSurfCBS.cpp -- the strip tessellation of a curve
** bounded surface on an open base: its loops built on the open road, the
** column sweep over them.
**
** A plane with one bound is tessellated like any other face: its region
** is covered by strips, not left as a single edge.
*/
#include "geometry/cbs/gdx_tess.h"

MSG_ID gdx__TessellateOpenSurfCBS(int flags, const gdx_curve_bounded_surf *record, double *deviation) {
  *deviation = 0.0;
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (record->implicit_outer && record->num_of_bounds < 1) return gdx__ApproxBaseSurface(0, record->surf);
  gdx__HeldLoops loops;
  MSG_ID st = gdx__OpenSurfCBSLoops(flags, record, &loops.l);
  if (st && !gdx__IsApproxWarning(st)) return st;
  *deviation = loops.l.deviation;
  const MSG_ID swept = gdx__TessellateCBSLoops(flags, record->surf, &loops.l, 0);
  return swept ? swept : st;
}
