/*
** gdx__ApproxSplineCurve.cpp -- approximation of a parametric spline
** curve: each polynomial segment walked within the tolerance, gaps
** between segments joined by a straight segment, or points spread
** evenly over the whole parameter range.  The walks are those of the
** spline's offset with no offset (gdx__ApproxOffsetSpline).
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/splines/gdx_splines.h"

MSG_ID gdx__CheckSplineCoefs(const gdx_spline_curve *s) {
  MSG_ID st = gdx__CheckSplineCurve(s);
  if (st) return st;
  for (int i = 0; i < s->nsegs; i++) {
    if (!s->xyz_coefs[i]) return gdx__Error(GDX_BADDATA);
    for (int k = 0; k < 3 * s->order; k++)
      if (!std::isfinite(s->xyz_coefs[i][k])) return gdx__Error(GDX_BADDATA);
  }
  return 0;
}

MSG_ID gdx__ApproxSplineByTol(const gdx_spline_curve *s) {
  return gdx__ApproxOffsetSplineSegs(s, nullptr, 0.0, s->t[0], s->t[s->nsegs]);
}

MSG_ID gdx__ApproxSplineCurve(int flags, const gdx_spline_curve *s) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  MSG_ID st = gdx__CheckSplineCoefs(s);
  if (st) return st;
  return gdx__ApproxOffsetSpline(flags, s, nullptr, 0.0, s->t[0], s->t[s->nsegs]);
}
