/*
** gdx__RemoveNurbKnot.cpp -- removes a knot of a NURB curve up to r times
** while the curve stays within d of itself.
**
** Only a value that is exactly a knot strictly inside the range (U[p],
** U[n]) is removed.  Each removal is taken when the squared 4-D distance
** of the removal test is at most d^2 / r^2 and, for a rational curve,
** every new weight stays above 10000 ZERO_TOL; the first refused removal
** ends the attempts.  The record changes only when something was
** removed.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__RemoveNurbKnot(int flags, gdx_nurb_curve *c, double u, int r, double d,
                           int *removed) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (!std::isfinite(d)) return gdx__Error(GDX_BADDATA);
  if (r < 1) {
    *removed = 0;
    return 0;
  }
  gdx__Net net;
  if ((st = gdx__NetFromCurve(c, &net))) return st;
  const double tol2 = (d / r) * (d / r);
  const double wmin = c->rational ? 10000.0 * ZERO_TOL : 0.0;
  int count = 0;
  if ((st = gdx__NetRemoveKnots(&net, tol2, wmin, 1, u, r, &count))) return st;
  if (count && (st = gdx__NetToCurve(&net, c))) return st;
  *removed = count;
  return 0;
}
