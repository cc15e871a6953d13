/*
** gdx__RemoveAllNurbKnots.cpp -- removes every interior knot copy of a NURB
** curve that can go while the curve stays within d of itself, run by run
** from left to right, in one linear sweep.
**
** A removal is taken when the squared 4-D distance of the removal test is
** at most d^2 and, for a rational curve, every new weight stays above
** ZERO_TOL; the first refused removal ends the attempts on that run.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__RemoveAllNurbKnots(int flags, gdx_nurb_curve *c, double d, int *removed) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (!std::isfinite(d)) return gdx__Error(GDX_BADDATA);
  gdx__Net net;
  if ((st = gdx__NetFromCurve(c, &net))) return st;
  int count = 0;
  if ((st = gdx__NetRemoveKnots(&net, d * d, c->rational ? ZERO_TOL : 0.0, 0, 0.0, -1, &count)))
    return st;
  if (count && (st = gdx__NetToCurve(&net, c))) return st;
  *removed = count;
  return 0;
}
