/*
** gdx__ClampNurbCurveEnds.cpp -- makes the first and the last degree + 1
** knots of a NURB curve equal to the ends of its range, keeping the curve
** on that range; the periodic flag is cleared.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ClampNurbCurveEnds(int flags, gdx_nurb_curve *c) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (!gdx__KnotsClamped(c->knots, c->num_of_knots, c->degree)) {
    gdx__Net net;
    if ((st = gdx__NetFromCurve(c, &net)) || (st = gdx__NetClamp(&net)) ||
        (st = gdx__NetToCurve(&net, c)))
      return st;
  }
  c->periodic = 0;
  return 0;
}
