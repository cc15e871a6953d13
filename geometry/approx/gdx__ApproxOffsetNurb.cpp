/*
** gdx__ApproxOffsetNurb.cpp -- the offset of a NURB curve over the part
** of [t0, t1] inside its bounds: the NURB walk with offset points.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"

MSG_ID gdx__ApproxOffsetNurb(int, const gdx_nurb_curve *c, const double N[3], double d, double t0,
                             double t1) {
  return gdx__ApproxNurbRange(c, std::fmax(t0, c->bounds[0]), std::fmin(t1, c->bounds[1]), N, d);
}
