/*
** gdx__ReparmNurbSurfKnots.cpp -- maps a NURB surface's u range onto [u0,
** u1] and its v range onto [v0, v1], every knot and the bounds (as the
** curve reparametrisation does); a direction already on its range is
** left alone.
*/
#include <cmath>
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ReparmNurbSurfKnots(int flags, gdx_nurb_surf *s, double u0, double u1, double v0,
                                double v1) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  if (!(std::isfinite(u0) && std::isfinite(u1) && u0 < u1 && std::isfinite(v0) &&
        std::isfinite(v1) && v0 < v1))
    return gdx__Error(GDX_BADDATA);
  const int mu = s->num_of_u_knots, mv = s->num_of_v_knots;
  gdx__Scratch<double> U;
  if ((st = U.Alloc((size_t)mu + mv))) return st;
  std::memcpy(U.p, s->u_knots, sizeof(double) * (size_t)mu);
  std::memcpy(U.p + mu, s->v_knots, sizeof(double) * (size_t)mv);
  double ub[2] = {s->u_bounds[0], s->u_bounds[1]}, vb[2] = {s->v_bounds[0], s->v_bounds[1]};
  gdx__MapKnots(U.p, mu, s->u_degree, u0, u1, ub);
  gdx__MapKnots(U.p + mu, mv, s->v_degree, v0, v1, vb);
  for (int i = 0; i < mu + mv; i++)
    if (!std::isfinite(U[i])) return gdx__Error(GDX_BADDATA);
  std::memcpy(s->u_knots, U.p, sizeof(double) * (size_t)mu);
  std::memcpy(s->v_knots, U.p + mu, sizeof(double) * (size_t)mv);
  std::memcpy(s->u_bounds, ub, sizeof ub);
  std::memcpy(s->v_bounds, vb, sizeof vb);
  return 0;
}
