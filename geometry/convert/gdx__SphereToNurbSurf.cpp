/*
** gdx__SphereToNurbSurf.cpp -- a sphere as an exact rational NURB surface
** (form 4): circles in u, the half meridian from the south pole to the
** north pole in v (two quarter arcs: the poles, the equator and the
** corners beside the poles, those of weight sqrt(1/2)).
*/
#include <cstring>

#include "geometry/convert/gdx_surf.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__SphereToNurbSurf(int flags, const gdx_sphere *s, int model, void *out) {
  const double h = 0.7071067811865476, r = s->radius;
  double S[3], N[3], rows[5][9][4];
  for (int k = 0; k < 3; k++) {
    S[k] = s->center[k] - s->axis_vec[k] * r;
    N[k] = s->center[k] + s->axis_vec[k] * r;
  }
  const double *at[5] = {S, S, s->center, N, N};
  const double radius[5] = {0.0, r, r, r, 0.0}, weight[5] = {1.0, h, 1.0, h, 1.0};
  for (int j = 0; j < 5; j++) {
    if (gdx__NurbCircleCtrlPnts(at[j], s->axis_vec, s->ref_vec, radius[j], rows[j]))
      return gdx__Error(GDX_BADDATA);
    for (auto &q : rows[j])
      for (double &x : q) x *= weight[j];
  }
  gdx_nurb_surf *n;
  MSG_ID st = gdx__NewNurbSurf(model, 2, 2, 9, 5, &n);
  if (st) return st;
  n->type = 4;
  n->rational = 1;
  n->u_closed = 1;
  std::memcpy(n->u_knots, gdx__circle_knots, sizeof gdx__circle_knots);
  const double vk[8] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
  std::memcpy(n->v_knots, vk, sizeof vk);
  n->u_bounds[1] = n->v_bounds[1] = 1.0;
  for (int j = 0; j < 5; j++) std::memcpy(n->ctrl_pts[j], rows[j], sizeof rows[j]);
  return gdx__HandOver(flags, n, s->hdr.owner, out);
}
