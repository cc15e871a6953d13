/*
** gdx__ConeToNurbSurf.cpp -- a cone as an exact rational NURB surface
** (form 3): the base circle of radius r0 and the top circle of radius r1.
*/
#include "geometry/convert/gdx_surf.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ConeToNurbSurf(int flags, const gdx_cone *s, int model, double r0, double r1, void *out) {
  if (!(s->top_parm > 0.0)) return gdx__Error(GDX_INVALIDENTITYTYPE);
  double top[3];
  for (int k = 0; k < 3; k++) top[k] = s->center[k] + s->axis_vec[k] * s->top_parm;
  gdx_nurb_surf *n;
  MSG_ID st = gdx__CircleRowsNurbSurf(model, 3, s->center, top, s->ref_vec, r0, r1, &n);
  if (st) return st;
  return gdx__HandOver(flags, n, s->hdr.owner, out);
}
