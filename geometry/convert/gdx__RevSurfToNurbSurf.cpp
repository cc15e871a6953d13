/*
** gdx__RevSurfToNurbSurf.cpp -- a surface of revolution as a rational
** NURB surface (form 6): its curve's NURB form in u turned about the axis
** from start_angle to end_angle in v.
*/
#include "geometry/convert/gdx_surf.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__RevSurfToNurbSurf(int flags, const gdx_rev_surf *s, int model, double tol, int max_passes,
                              void *out) {
  gdx__nurb_form form;
  MSG_ID st = gdx__CurveNurbForm(s->gen_curve, model, tol, max_passes, 0, &form);
  if (st) return st;
  void *rec = nullptr;
  st = gdx__RevNurbSurfFromProfile(0, model, s->revolve_pnt, s->revolve_vec, form.curve, s->start_angle,
                                   s->end_angle, &rec);
  MSG_ID un = gdx__ReleaseNurbForm(&form, "gdx__RevSurfToNurbSurf", __LINE__);
  if (!st) st = un;
  if (st) {
    gdx__FreeRecord(rec);
    return st;
  }
  ((gdx_nurb_surf *)rec)->type = 6;
  return gdx__HandOver(flags, rec, s->hdr.owner, out);
}
