/*
** gdx__ApproxNurbCurve.cpp -- approximation of a NURB curve over its
** bounds (or of its offset over a range inside them), knot interval by
** knot interval: chord subdivision within the tolerance, points per
** interval, points at the knots of a curve of degree 0 or 1, or points
** evenly spread over the range.
**
** The record is checked once; every point comes from the evaluation
** kernel.  At each inner knot the interval before it ends with the point
** evaluated from the left and the next begins with the one from the
** right: where they lie apart by more than the tolerance (a knot of full
** multiplicity with distinct control points) both are stored, joined by
** a straight segment, and DISCONTINUOUS is issued.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

struct NurbWalk {
  const gdx_nurb_curve *c;
  double t0, t1;
  double gap_sq; /* squared distance beyond which two sides are a gap */
  const double *N = nullptr; /* offset walks: unit normal and distance */
  double d = 0.0;
  MSG_ID warning = 0;

  MSG_ID At(double t, bool left, double P[3]) const {
    const int side = left ? GDX_PARM_LEFT : 0;
    if (N) return gdx__OffsetPntNurb(side, c, N, d, t, P);
    return gdx__NurbCurveDerivsKernel(side, c, t, 0, (gdx_point *)P);
  }
  MSG_ID Subdivide(double ta, double tb, double Pa[3], const double Pb[3]) const {
    if (N) return gdx__SubdivideOffsetNurb(0, c, N, d, 0, ta, tb, Pa, Pb, t0, t1);
    return gdx__SubdivideCurveSpan(0, c, 0, ta, tb, Pa, Pb);
  }
  double T(double t) const { return gdx__Normalised(t, t0, t1); }
  static MSG_ID Add(const double P[3], double d, double s) {
    return gdx__AddApproxCurvePnt(P, d, s, 0.0, 1.0);
  }
  /* The two sides of inner knot b, where interval i ends: L computed from
  ** the left, R from the right.  On a gap L (when add_left) and R are
  ** stored, in that order, and DISCONTINUOUS is issued. */
  MSG_ID Join(int i, double b, const double L[3], double R[3], bool add_left, bool *gap) {
    *gap = false;
    MSG_ID st = At(b, false, R);
    if (st) return st;
    double d2 = 0.0;
    for (int k = 0; k < 3; k++) d2 += (L[k] - R[k]) * (L[k] - R[k]);
    if (!(d2 > gap_sq)) return 0;
    *gap = true;
    if (add_left && (st = Add(L, gdx__approx_top->tolerance, T(b)))) return st;
    warning = msg_Issue(0, GDX_DISCONTINUOUS, GDX__WARNING, i, i + 1);
    return Add(R, 0.0, T(b));
  }
};

}  // namespace

MSG_ID gdx__SpanIsFlat(int flags, const gdx_nurb_curve *c, int flag, double ta, double tb,
                       const double Pa[3], const double Pb[3], double *tmid, double Pmid[3],
                       int *flat) {
  *tmid = (ta + tb) / 2;
  MSG_ID st = gdx__NurbCurveDerivsKernel(flags & GDX__LEFT, c, *tmid, 0, (gdx_point *)Pmid);
  if (st) return st;
  *flat = (flag & 1) || gdx__ChordIsFlat(Pa, Pb, Pmid);
  return 0;
}

MSG_ID gdx__SubdivideCurveSpan(int flags, const gdx_nurb_curve *c, int flag, double ta, double tb,
                               double Pa[3], const double Pb[3]) {
  auto is_flat = [flags, c, flag](double a, double b, const double *A, const double *B,
                                  double *tmid, double *Pmid, int *flat) {
    return gdx__SpanIsFlat(flags, c, flag, a, b, A, B, tmid, Pmid, flat);
  };
  return gdx__SubdivideSpan(is_flat, ta, tb, Pa, Pb, c->bounds[0], c->bounds[1]);
}

/* B[0 .. nb - 1]: the bounds and the distinct knots between them, knots
** within KNOT_TOL of a kept value (or of the end) left out. */
static MSG_ID gdx__Walk(NurbWalk &w, const double *B, int nb) {
  gdx_approx_ws *ws = gdx__approx_top;
  const gdx_nurb_curve *c = w.c;
  const int p = c->degree, method = ws->method;
  const double tol = ws->tolerance;
  double P[3], L[3], R[3];
  MSG_ID st;

  /* Points at the knots. */
  if (p < 2 && (method == GDX_APPROX_NUM_POINTS_1 || method == GDX_APPROX_TOLERANCE ||
                (method == GDX_APPROX_PNTS_PER_SEG && tol > 0.0))) {
    if ((st = w.At(w.t0, false, P)) || (st = w.Add(P, tol, 0.0))) return st;
    for (int i = 1; i < nb - 1; i++) {
      bool gap;
      if ((st = w.At(B[i], true, L)) || (st = w.Join(i - 1, B[i], L, R, true, &gap))) return st;
      if (!gap && (st = w.Add(R, gdx__approx_top->tolerance, w.T(B[i])))) return st;
    }
    if ((st = w.At(w.t1, true, P))) return st;
    return w.Add(P, 0.0, 1.0);
  }

  /* Evenly over the bounds. */
  if (method == GDX_APPROX_NUM_POINTS || method == GDX_APPROX_NUM_POINTS_1) {
    int N = ws->settings ? ws->settings->num_points : 2;
    if (N < 2) N = 2;
    if ((st = gdx__EnsureApproxCapacity(0, N))) return st;
    const int first = gdx__approx_top->count;
    for (int k = 0; k < N; k++) {
      const double s = k == N - 1 ? 1.0 : (double)k / (N - 1);
      const double t = k == 0 ? w.t0 : k == N - 1 ? w.t1 : w.t0 + s * (w.t1 - w.t0);
      if ((st = w.At(t, k == N - 1, P))) {
        gdx__approx_top->count = first;
        return st;
      }
      gdx__PutApproxPnt(P, s);
    }
    return 0;
  }

  /* Points per interval. */
  if (method == GDX_APPROX_PNTS_PER_SEG) {
    int pp = ws->settings ? ws->settings->pnts_per_seg : 2;
    if (pp < 2) pp = 2;
    if ((st = w.At(w.t0, false, P)) || (st = w.Add(P, tol, 0.0))) return st;
    for (int i = 0; i < nb - 1; i++) {
      const double a = B[i], b = B[i + 1];
      bool gap;
      if (i > 0 && (st = w.Join(i - 1, a, L, R, false, &gap))) return st;
      for (int k = 1; k < pp; k++) {
        const double t = k == pp - 1 ? b : a + k * (b - a) / (pp - 1);
        if ((st = w.At(t, k == pp - 1, P)) || (st = w.Add(P, gdx__approx_top->tolerance, w.T(t))))
          return st;
      }
      for (int k = 0; k < 3; k++) L[k] = P[k];
    }
    return 0;
  }

  /* Chord subdivision: steps of a degree's share of each interval. */
  double Pa[3];
  if ((st = w.At(w.t0, false, Pa))) return st;
  for (int i = 0; i < nb - 1; i++) {
    const double a = B[i], b = B[i + 1];
    if (i > 0) {
      /* Pa is the previous interval's end, from the left. */
      bool gap;
      if ((st = w.Join(i - 1, a, Pa, R, true, &gap))) return st;
      for (int k = 0; k < 3; k++) Pa[k] = R[k];
    }
    int steps = p > 0 ? p : 1;
    if (!((b - a) / steps >= CONVERGE_TOL)) steps = 1;
    double ta = a;
    for (int j = 1; j <= steps; j++) {
      const double tb = j == steps ? b : a + j * (b - a) / steps;
      double Pb[3];
      if ((st = w.At(tb, j == steps, Pb))) return st;
      if ((st = w.Subdivide(ta, tb, Pa, Pb))) return st;
      ta = tb;
    }
  }
  return w.Add(Pa, gdx__approx_top->tolerance, 1.0);
}

MSG_ID gdx__ApproxNurbRange(const gdx_nurb_curve *c, double t0, double t1, const double *N,
                            double d) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  MSG_ID st = gdx__CheckNurbCurve(c);
  if (st) return st;
  NurbWalk w;
  w.c = c;
  w.t0 = t0;
  w.t1 = t1;
  w.N = N;
  w.d = d;
  if (!std::isfinite(w.t0) || !std::isfinite(w.t1) || !(w.t0 < w.t1) ||
      !(c->bounds[0] <= w.t0 && w.t1 <= c->bounds[1]))
    return gdx__Error(GDX_BADDATA);
  const double gap = ws->tolerance > 0.0 ? ws->tolerance : MODEL_SPACE_PNT_TOL;
  w.gap_sq = gap * gap;

  const int p = c->degree, n = c->num_of_ctrl_pts;
  double *B = (double *)gdx__Malloc(sizeof(double) * (size_t)(n - p + 1));
  if (!B) return gdx__ApproxNoMemory();
  int nb = 0;
  B[nb++] = w.t0;
  for (int j = p + 1; j < n; j++) {
    const double k = c->knots[j];
    if (k > B[nb - 1] + KNOT_TOL && k < w.t1 - KNOT_TOL) B[nb++] = k;
  }
  B[nb++] = w.t1;

  {
    gdx__RunStartGuard keep;
    st = gdx__Walk(w, B, nb);
  }
  gdx__Free(B);
  return st ? st : w.warning;
}

MSG_ID gdx__ApproxNurbCurve(int, const gdx_nurb_curve *c) {
  return gdx__ApproxNurbRange(c, c->bounds[0], c->bounds[1], nullptr, 0.0);
}
