/*
** gdx__ExtSurfToNurbSurf.cpp -- an extruded surface as a NURB surface
** (form 7): its curve's NURB form in u, the extrusion (extrude_vec times
** a positive v_parm, else extrude_vec itself) in v.
*/
#include "geometry/convert/gdx_surf.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ExtSurfToNurbSurf(int flags, const gdx_ext_surf *s, int model, double tol, int max_passes,
                              void *out) {
  double E[3];
  for (int k = 0; k < 3; k++) E[k] = s->v_parm > 0.0 ? s->extrude_vec[k] * s->v_parm : s->extrude_vec[k];
  gdx__nurb_form form;
  MSG_ID st = gdx__CurveNurbForm(s->gen_curve, model, tol, max_passes, 0, &form);
  if (st) return st;
  void *rec = nullptr;
  st = gdx__NurbExtSurfForm(0, model, E, form.curve, &rec);
  MSG_ID un = gdx__ReleaseNurbForm(&form, "gdx__ExtSurfToNurbSurf", __LINE__);
  if (!st) st = un;
  if (st) {
    gdx__FreeRecord(rec);
    return st;
  }
  ((gdx_nurb_surf *)rec)->type = 7;
  return gdx__HandOver(flags, rec, s->hdr.owner, out);
}
