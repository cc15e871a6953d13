/*
** gdx__EvalSplineCurveDerivs.cpp -- the checked evaluation of a parametric
** spline curve (polynomial segments between breakpoints) and the check of
** its record.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

/* Counts, arrays and every breakpoint: finite and non-decreasing (one
** pass without branches, as for knots). */
MSG_ID gdx__CheckSplineCurve(const gdx_spline_curve *s) {
  MSG_ID st = gdx__CheckSplineCounts(s);
  if (st) return st;
  const double *bp = s->t;
  int bad = 0;
  for (int i = 0; i < s->nsegs; i++) bad |= !(bp[i] <= bp[i + 1]);
  if (bad || !std::isfinite(bp[0]) || !std::isfinite(bp[s->nsegs]))
    return gdx__Error(GDX_BADDATA);
  return 0;
}

MSG_ID gdx__EvalSplineCurveDerivs(int flags, const gdx_spline_curve *s, double t, int n,
                                  gdx_point *out) {
  MSG_ID st = gdx__CheckSplineCurve(s);
  if (st) return st;
  if (n < 0) return gdx__Error(GDX_BADDATA);
  const double lo = s->t[0], hi = s->t[s->nsegs];
  if ((st = gdx__ClampParm(flags, &t, lo, hi))) return st;
  if (flags & GDX_PARM_NORMALISED) t = gdx__MapNormalised(t, lo, hi);
  /* Inside the range the kernel finds the segment as this evaluator
  ** would; the flags only choose the side at a breakpoint. */
  return gdx__SplineCurveDerivsKernel(flags & ~GDX_PARM_NORMALISED, s, t, n, out);
}

MSG_ID gdx__SplineCurveDerivsAt(int flags, const gdx_spline_curve *s, int n, double t,
                                gdx_point *out) {
  return gdx__EvalSplineCurveDerivs(flags, s, t, n, out);
}
