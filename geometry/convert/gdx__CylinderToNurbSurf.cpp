/*
** gdx__CylinderToNurbSurf.cpp -- a cylinder as an exact rational NURB
** surface (form 2): the circle of its radius at the base and at the top.
*/
#include "geometry/convert/gdx_surf.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__CylinderToNurbSurf(int flags, const gdx_cylinder *s, int model, double radius, void *out) {
  if (!(s->top_parm > 0.0)) return gdx__Error(GDX_INVALIDENTITYTYPE);
  double top[3];
  for (int k = 0; k < 3; k++) top[k] = s->center[k] + s->axis_vec[k] * s->top_parm;
  gdx_nurb_surf *n;
  MSG_ID st = gdx__CircleRowsNurbSurf(model, 2, s->center, top, s->ref_vec, radius, radius, &n);
  if (st) return st;
  return gdx__HandOver(flags, n, s->hdr.owner, out);
}
