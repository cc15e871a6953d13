/*
** gdx__ClampNurbSurfEnds.cpp -- clamps both directions of a NURB surface in
** place (every direction whose knots are not clamped, periodic or not),
** keeping its shape; both periodic flags are cleared.  The two directions
** are worked out before the record changes.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ClampNurbSurfEnds(int flags, int model, gdx_nurb_surf *s) {
  (void)flags;
  (void)model;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  const bool cu = gdx__KnotsClamped(s->u_knots, s->num_of_u_knots, s->u_degree);
  const bool cv = gdx__KnotsClamped(s->v_knots, s->num_of_v_knots, s->v_degree);
  if (!cu || !cv) {
    gdx__Net u, v;
    if ((st = gdx__NetFromSurf(s, 0, &u)) || (st = gdx__NetClamp(&u)) ||
        (st = gdx__NetTranspose(&u, s->v_degree, s->num_of_v_knots, s->v_knots, &v)) ||
        (st = gdx__NetClamp(&v)) || (st = gdx__NetToSurf(&v, 1, s, u.U, u.m)))
      return st;
  }
  s->u_periodic = s->v_periodic = 0;
  return 0;
}
