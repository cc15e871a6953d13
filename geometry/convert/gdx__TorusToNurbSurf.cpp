/*
** gdx__TorusToNurbSurf.cpp -- a torus as an exact rational NURB surface
** (form 5): the tube circle at the reference direction turned a full
** turn about the axis in the torus's own sense (clockwise about
** axis_vec), u round the tube and v round the axis as the torus runs.
** The tube circle's plane flags name its own plane (it holds the axis).
*/
#include <cstring>

#include "geometry/convert/gdx_surf.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__TorusToNurbSurf(int flags, const gdx_torus *s, int model, void *out) {
  double at[3], axis[3], down[3];
  for (int k = 0; k < 3; k++) {
    at[k] = s->center[k] + s->ref_vec[k] * s->maj_radius;
    down[k] = -s->axis_vec[k];
  }
  mth_VecCross(s->ref_vec, s->axis_vec, axis);
  gdx_nurb_curve *tube;
  MSG_ID st = gdx__NewNurbCurve(model, 2, 9, &tube);
  if (st) return st;
  tube->type = 2;
  tube->rational = tube->closed = tube->planar = 1;
  /* The tube's plane holds the axis: never the XY plane of a flat curve. */
  tube->xy_planar = tube->periodic = 0;
  if (mth_VecNormalize(3, axis, tube->plane_normal)) {
    gdx__FreeRecord(tube);
    return gdx__Error(GDX_BADDATA);
  }
  tube->bounds[0] = 0.0;
  tube->bounds[1] = 1.0;
  std::memcpy(tube->knots, gdx__circle_knots, sizeof gdx__circle_knots);
  if (gdx__NurbCircleCtrlPnts(at, axis, s->ref_vec, s->min_radius, (double(*)[4])tube->ctrl_pts)) {
    gdx__FreeRecord(tube);
    return gdx__Error(GDX_BADDATA);
  }
  void *rec = nullptr;
  st = gdx__RevNurbSurfFromProfile(0, model, s->center, down, tube, 0.0, 6.283185307179586, &rec);
  gdx__FreeRecord(tube);
  if (st) return st;
  ((gdx_nurb_surf *)rec)->type = 5;
  return gdx__HandOver(flags, rec, s->hdr.owner, out);
}
