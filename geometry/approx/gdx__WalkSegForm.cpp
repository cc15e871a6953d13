/*
** gdx__WalkSegForm.cpp -- approximation of one segment form (a spline
** segment or a conic in its plane) over a parameter span: points per
** segment, or chord subdivision within the workspace tolerance.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"

/* The point at local parameter t (moved sideways for an offset walk); a
** point that is not finite (a hyperbola reaching its asymptote) is
** BADDATA. */
static MSG_ID gdx__SegFormPoint(const gdx__seg_form *f, double t, double P[3]) {
  if (f->N) return gdx__OffsetPntSegForm(f, t, P);
  gdx__EvalSegForm(f->co, f->n, t, P, f->form);
  if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2]))
    return gdx__Error(GDX_BADDATA);
  return 0;
}

/* The stored parameter of local t. */
static double gdx__SegFormParm(const gdx__seg_form *f, double t) {
  return gdx__Normalised(t + f->shift, f->range[0], f->range[1]);
}

MSG_ID gdx__SegFormSpanIsFlat(const gdx__seg_form *f, int flag, double ta, double tb,
                              const double Pa[3], const double Pb[3], double *tmid,
                              double Pmid[3], int *flat) {
  *tmid = (ta + tb) / 2;
  MSG_ID st = gdx__SegFormPoint(f, *tmid, Pmid);
  if (st) return st;
  *flat = (flag & 1) || gdx__ChordIsFlat(Pa, Pb, Pmid);
  return 0;
}

MSG_ID gdx__SubdivideSegForm(const gdx__seg_form *f, int flag, double ta, double tb, double Pa[3],
                             const double Pb[3]) {
  auto is_flat = [f, flag](double a, double b, const double *A, const double *B, double *tmid,
                           double *Pmid, int *flat) {
    return gdx__SegFormSpanIsFlat(f, flag, a, b, A, B, tmid, Pmid, flat);
  };
  return gdx__SubdivideSpan(is_flat, ta, tb, Pa, Pb, f->range[0] - f->shift,
                            f->range[1] - f->shift);
}

MSG_ID gdx__WalkSegForm(const gdx__seg_form *f, double t0, double t1) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const double span = t1 - t0;
  if (!(std::fabs(span) >= ZERO_TOL)) return 0;
  gdx__RunStartGuard keep;
  double P[3];
  MSG_ID st;

  if (ws->method == GDX_APPROX_PNTS_PER_SEG) {
    int p = ws->settings ? ws->settings->pnts_per_seg : 2;
    if (p < 2) p = 2;
    const int count = f->form == 2 ? gdx__QuarterTurnPoints(std::fabs(span), p) : p;
    for (int k = 1; k < count; k++) {
      const double t = k == count - 1 ? t1 : t0 + k * span / (count - 1);
      if ((st = gdx__SegFormPoint(f, t, P))) return st;
      if ((st = gdx__AddApproxCurvePnt(P, gdx__approx_top->tolerance, gdx__SegFormParm(f, t), 0.0,
                                       1.0)))
        return st;
    }
    return 0;
  }

  /* A run that holds only the start point gives it up: the subdivision
  ** stores it again as the start of its first flat piece. */
  double Pa[3];
  if (ws->count - ws->run_start == 1) {
    ws->count--;
    ws->merge_at = -1;
    for (int k = 0; k < 3; k++) Pa[k] = ws->points[ws->count][k];
  } else if ((st = gdx__SegFormPoint(f, t0, Pa))) {
    return st;
  }
  int steps = f->n > 0 ? f->n : 1;
  if (!(std::fabs(span / steps) >= CONVERGE_TOL)) steps = 1;
  double ta = t0;
  for (int j = 1; j <= steps; j++) {
    const double tb = j == steps ? t1 : t0 + j * span / steps;
    double Pb[3];
    if ((st = gdx__SegFormPoint(f, tb, Pb))) return st;
    if ((st = gdx__SubdivideSegForm(f, 0, ta, tb, Pa, Pb))) return st;
    ta = tb;
  }
  if ((st = gdx__AddApproxCurvePnt(Pa, gdx__approx_top->tolerance, gdx__SegFormParm(f, t1), 0.0,
                                   1.0)))
    return st;
  return 0;
}
