/*
** gdx__ReparmNurbKnots.cpp -- maps a NURB curve's parameter range
** [U[p], U[n]] linearly onto [a, b].
**
** Every knot is mapped, the ends exactly onto a and b, and so are the
** bounds: the curve keeps its shape whether or not its knots are clamped
** (setting the outer knots to the ends would change an unclamped curve).
** A range the curve already has changes nothing.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ReparmNurbKnots(int flags, gdx_nurb_curve *c, double a, double b) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (!(std::isfinite(a) && std::isfinite(b) && a < b)) return gdx__Error(GDX_BADDATA);
  const int m = c->num_of_knots, p = c->degree;
  gdx__Scratch<double> U;
  if ((st = U.Alloc((size_t)m + 2))) return st;
  for (int i = 0; i < m; i++) U[i] = c->knots[i];
  double bounds[2] = {c->bounds[0], c->bounds[1]};
  gdx__MapKnots(U.p, m, p, a, b, bounds);
  for (int i = 0; i < m; i++)
    if (!std::isfinite(U[i])) return gdx__Error(GDX_BADDATA);
  for (int i = 0; i < m; i++) c->knots[i] = U[i];
  c->bounds[0] = bounds[0];
  c->bounds[1] = bounds[1];
  return 0;
}
