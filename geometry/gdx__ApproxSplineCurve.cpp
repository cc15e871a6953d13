/*
** gdx__ApproxSplineCurve.cpp -- approximation of a parametric spline
** curve: each polynomial segment walked within the tolerance, gaps
** between segments joined by a straight segment, or points spread
** evenly over the whole parameter range.
*/
#include <cmath>

#include "geometry/gdx_int.h"

/* The start of segment i: its constant coefficients. */
static void gdx__SegmentStart(const gdx_spline_curve *s, int i, double P[3]) {
  const double *co = s->xyz_coefs[i];
  P[0] = co[0];
  P[1] = co[s->order];
  P[2] = co[2 * s->order];
}

/* Methods 2 and 3 (and 1 for degree 0 and 1).  A segment that starts
** away from the last point (farther than MODEL_SPACE_PNT_TOL) is a gap:
** its start is stored after the last point and DISCONTINUOUS is issued.
** Points per segment check gaps as well; a segment shorter than ZERO_TOL
** adds nothing. */
MSG_ID gdx__ApproxSplineByTol(const gdx_spline_curve *s) {
  gdx__RunStartGuard keep;
  const double r0 = s->t[0], r1 = s->t[s->nsegs];
  double P[3];
  gdx__SegmentStart(s, 0, P);
  MSG_ID st = gdx__AddApproxCurvePnt(P, 0.0, 0.0, 0.0, 1.0), warning = 0;
  if (st) return st;
  for (int i = 0; i < s->nsegs; i++) {
    const double len = s->t[i + 1] - s->t[i];
    if (!(len >= ZERO_TOL)) continue;
    gdx_approx_ws *ws = gdx__approx_top;
    if (i >= 1 && ws->count > 0) {
      gdx__SegmentStart(s, i, P);
      const double *last = ws->points[ws->count - 1];
      double d2 = 0.0;
      for (int k = 0; k < 3; k++) d2 += (P[k] - last[k]) * (P[k] - last[k]);
      if (d2 > MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL) {
        if ((st = gdx__AddApproxCurvePnt(P, 0.0, gdx__Normalised(s->t[i], r0, r1), 0.0, 1.0)))
          return st;
        warning = msg_Issue(0, GDX_DISCONTINUOUS, GDX__WARNING, i, i + 1);
      }
    }
    gdx__seg_form f = {s->xyz_coefs[i], s->degree, 0, s->t[i], {r0, r1}};
    if ((st = gdx__WalkSegForm(&f, 0.0, len))) return st;
  }
  return warning;
}

MSG_ID gdx__ApproxSplineCurve(int, const gdx_spline_curve *s) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  MSG_ID st = gdx__CheckSplineCurve(s);
  if (st) return st;
  for (int i = 0; i < s->nsegs; i++) {
    if (!s->xyz_coefs[i]) return gdx__Error(GDX_BADDATA);
    for (int k = 0; k < 3 * s->order; k++)
      if (!std::isfinite(s->xyz_coefs[i][k])) return gdx__Error(GDX_BADDATA);
  }

  const int method = ws->method;
  if (method == GDX_APPROX_TOLERANCE || method == GDX_APPROX_PNTS_PER_SEG ||
      (method == GDX_APPROX_NUM_POINTS_1 && s->degree < 2))
    return gdx__ApproxSplineByTol(s);

  /* Evenly in the parameter; the segment found by scanning forward, the
  ** last one holding the range's end. */
  int N = ws->settings ? ws->settings->num_points : 2;
  if (N < 2) N = 2;
  if ((st = gdx__EnsureApproxCapacity(0, N))) return st;
  const double b0 = s->t[0], b1 = s->t[s->nsegs];
  int j = 0;
  for (int k = 0; k < N; k++) {
    const double u = k == N - 1 ? 1.0 : (double)k / (N - 1);
    const double t = k == 0 ? b0 : k == N - 1 ? b1 : b0 + u * (b1 - b0);
    while (j < s->nsegs - 1 && t >= s->t[j + 1]) j++;
    double P[3];
    gdx__EvalSegForm(s->xyz_coefs[j], s->degree, t - s->t[j], P, 0);
    if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2])) {
      gdx__approx_top->count -= k;
      return gdx__Error(GDX_BADDATA);
    }
    gdx__PutApproxPnt(P, u);
  }
  return 0;
}
