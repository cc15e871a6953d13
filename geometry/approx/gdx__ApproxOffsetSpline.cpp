/*
** gdx__ApproxOffsetSpline.cpp -- approximation of a parametric spline
** curve's offset over [t0, t1] (with no normal, of the spline itself):
** each polynomial segment walked within the tolerance or by points per
** segment, gaps between segments joined by a straight segment, or points
** spread evenly over the range.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"

/* Segment i as a walk of form 0, its parameters shifted by its start. */
static gdx__seg_form gdx__SplineForm(const gdx_spline_curve *s, int i, const double *N, double d,
                                     double t0, double t1) {
  return gdx__seg_form{s->xyz_coefs[i], s->degree, 0, s->t[i], {t0, t1}, N, d, 0.0, nullptr};
}

/* The point of segment i at local u. */
static MSG_ID gdx__SplinePnt(const gdx_spline_curve *s, int i, const double *N, double d, double u,
                             double P[3]) {
  const gdx__seg_form f = gdx__SplineForm(s, i, N, d, 0.0, 1.0);
  if (N) return gdx__OffsetPntSegForm(&f, u, P);
  gdx__EvalSegForm(f.co, f.n, u, P, 0);
  return gcr__Finite(3, P) ? 0 : gdx__Error(GDX_BADDATA);
}

/* Methods 2 and 3 (and 1 for degree 0 and 1).  A segment that starts
** away from the last point (farther than MODEL_SPACE_PNT_TOL) is a gap:
** its start is stored after the last point and DISCONTINUOUS is issued.
** Points per segment check gaps as well; a piece shorter than ZERO_TOL
** adds nothing. */
MSG_ID gdx__ApproxOffsetSplineSegs(const gdx_spline_curve *s, const double *N, double d, double t0,
                                   double t1) {
  gdx__RunStartGuard keep;
  const int segs = s->nsegs;
  int i = 0;
  while (i < segs - 1 && !(t0 < s->t[i + 1])) i++;
  double P[3];
  MSG_ID st = gdx__SplinePnt(s, i, N, d, t0 - s->t[i], P), warning = 0;
  if (!st) st = gdx__AddApproxCurvePnt(P, 0.0, 0.0, 0.0, 1.0);
  if (st) return st;
  for (const int first = i; i < segs && s->t[i] < t1; i++) {
    const double a = std::fmax(t0, s->t[i]), b = std::fmin(t1, s->t[i + 1]);
    if (!(b - a >= ZERO_TOL)) continue;
    gdx_approx_ws *ws = gdx__approx_top;
    if (i > first && ws->count > 0) {
      if ((st = gdx__SplinePnt(s, i, N, d, a - s->t[i], P))) return st;
      const double *last = ws->points[ws->count - 1];
      double d2 = 0.0;
      for (int k = 0; k < 3; k++) d2 += (P[k] - last[k]) * (P[k] - last[k]);
      if (d2 > MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL) {
        if ((st = gdx__AddApproxCurvePnt(P, 0.0, gdx__Normalised(a, t0, t1), 0.0, 1.0))) return st;
        warning = msg_Issue(0, GDX_DISCONTINUOUS, GDX__WARNING, i, i + 1);
      }
    }
    const gdx__seg_form f = gdx__SplineForm(s, i, N, d, t0, t1);
    if ((st = gdx__WalkSegForm(&f, a - s->t[i], b - s->t[i]))) return st;
  }
  return warning;
}

MSG_ID gdx__ApproxOffsetSpline(int, const gdx_spline_curve *s, const double *N, double d,
                               double t0, double t1) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  MSG_ID st = gdx__CheckSplineCoefs(s);
  if (st) return st;
  const double lo = std::fmax(t0, s->t[0]), hi = std::fmin(t1, s->t[s->nsegs]);
  if (!(lo < hi)) return gdx__Error(GDX_BADDATA);

  const int method = ws->method;
  if (method == GDX_APPROX_TOLERANCE || method == GDX_APPROX_PNTS_PER_SEG ||
      (method == GDX_APPROX_NUM_POINTS_1 && s->degree < 2))
    return gdx__ApproxOffsetSplineSegs(s, N, d, lo, hi);

  /* Evenly in the parameter; the segment found by scanning forward, the
  ** last one holding the range's end. */
  int count = ws->settings ? ws->settings->num_points : 2;
  if (count < 2) count = 2;
  if ((st = gdx__EnsureApproxCapacity(0, count))) return st;
  const int first = gdx__approx_top->count;
  int j = 0;
  for (int k = 0; k < count; k++) {
    const double u = gdx__StepParm(0.0, 1.0, k, count);
    const double t = gdx__StepParm(lo, hi, k, count);
    while (j < s->nsegs - 1 && t >= s->t[j + 1]) j++;
    double P[3];
    if ((st = gdx__SplinePnt(s, j, N, d, t - s->t[j], P))) {
      gdx__approx_top->count = first;
      return st;
    }
    gdx__PutApproxPnt(P, u);
  }
  return 0;
}
