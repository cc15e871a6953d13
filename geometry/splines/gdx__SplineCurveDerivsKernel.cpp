/*
** gdx__SplineCurveDerivsKernel.cpp -- the segment search and evaluation of
** a parametric spline curve, without the range check.
**
** Each segment j holds 3 x order coefficients in xyz_coefs[j]: the order x
** coefficients (of u^0 .. u^degree), then the y, then the z, with u = t -
** t[j].  A parameter outside the breakpoints is moved by whole range
** lengths into the range (fmod), so no value indexes past the segments;
** the segment search checks the breakpoints around the parameter, so an
** unchecked record never leads outside its arrays.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

/* What every evaluation needs to stay inside the record's arrays. */
MSG_ID gdx__CheckSplineCounts(const gdx_spline_curve *s) {
  if (s->degree > GDX__MAX_DEGREE)
    return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  if (s->degree < 0 || s->order != s->degree + 1 || s->nsegs < 1 || !s->t || !s->xyz_coefs)
    return gdx__Error(GDX_BADDATA);
  return 0;
}

MSG_ID gdx__SplineCurveDerivsKernel(int flags, const gdx_spline_curve *s, double t, int n,
                                    gdx_point *out) {
  MSG_ID st = gdx__CheckSplineCounts(s);
  if (st) return st;
  if (n < 0) return gdx__Error(GDX_BADDATA);
  if (!std::isfinite(t)) return gdx__Error(GDX_PARMOUTOFRANGE);
  const int nsegs = s->nsegs;
  const double *bp = s->t;
  if (t < bp[0] || t > bp[nsegs]) t = gdx__ReduceByPeriod(t, bp[0], bp[nsegs], 0.0);

  int j;
  if (t == bp[0])
    j = 0;
  else if (t == bp[nsegs])
    j = nsegs - 1;
  else
    j = gdx__FindBreakpointSpan(flags, nsegs + 1, bp, t);
  if (j < 0 || !s->xyz_coefs[j]) return gdx__Error(GDX_BADDATA);

  /* Rows (x_i, y_i, z_i) of the segment's polynomial. */
  const int order = s->order;
  const double *co = s->xyz_coefs[j];
  double rows[GDX__MAX_ORDER][3];
  for (int i = 0; i < order; i++) {
    rows[i][0] = co[i];
    rows[i][1] = co[order + i];
    rows[i][2] = co[2 * order + i];
  }
  const int have = n < s->degree ? n : s->degree;
  gdx_point D[GDX__MAX_ORDER];
  gdx__EvalSplineSegDerivs(rows, s->degree, t - bp[j], have, D);
  return gdx__PutDerivs(D, have, n, out);
}
