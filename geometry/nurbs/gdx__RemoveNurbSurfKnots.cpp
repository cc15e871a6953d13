/*
** gdx__RemoveNurbSurfKnots.cpp -- removes the interior knots of a NURB
** surface that can go, u knots first, then v knots: a removal is taken
** only when it passes on every row (column) of control points, the
** squared 4-D distance of the removal test at most tol^2 (and, for a
** rational surface, every new weight above 10000 ZERO_TOL).  The record
** changes once, after both directions, and only when something was
** removed.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__RemoveNurbSurfKnots(int flags, gdx_nurb_surf *s, double tol, int *removed) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  if (!std::isfinite(tol)) return gdx__Error(GDX_BADDATA);
  const double wmin = s->rational ? 10000.0 * ZERO_TOL : 0.0;
  gdx__Net u, v;
  int ru = 0, rv = 0;
  if ((st = gdx__NetFromSurf(s, 0, &u)) ||
      (st = gdx__NetRemoveKnots(&u, tol * tol, wmin, 0, 0.0, -1, &ru)) ||
      (st = gdx__NetTranspose(&u, s->v_degree, s->num_of_v_knots, s->v_knots, &v)) ||
      (st = gdx__NetRemoveKnots(&v, tol * tol, wmin, 0, 0.0, -1, &rv)))
    return st;
  if (ru + rv && (st = gdx__NetToSurf(&v, 1, s, u.U, u.m))) return st;
  *removed = ru + rv;
  return 0;
}
