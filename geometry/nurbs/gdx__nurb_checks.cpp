/*
** gdx__nurb_checks.cpp -- the record checks at the entries of the NURB
** kernels and conversions, and the small knot-vector helpers they share:
** runs of equal knots, clamping tests, snapping a parameter onto a knot
** and mapping a knot vector onto a new range.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

/* Knots of one direction: finite, non-decreasing, a span of non-zero
** length between U[p] and U[n]. */
static bool gdx__KnotsSound(const double *U, int m, int p, int n) {
  int bad = 0;
  for (int i = 0; i + 1 < m; i++) bad |= !(U[i] <= U[i + 1]);
  return !bad && std::isfinite(U[0]) && std::isfinite(U[m - 1]) && U[p] < U[n];
}

/* Weights (every fourth value) finite and positive. */
static bool gdx__WeightsSound(const double *P, size_t count) {
  int bad = 0;
  for (size_t i = 0; i < count; i++) bad |= !(P[4 * i + 3] > 0.0 && P[4 * i + 3] < HUGE_VAL);
  return !bad;
}

MSG_ID gdx__CheckNurbEntry(const gdx_nurb_curve *c) {
  if (!c || c->degree < 1 || c->degree > GDX__MAX_DEGREE) return gdx__Error(GDX_BADDATA);
  MSG_ID st = gdx__CheckNurbCurve(c);
  if (st) return st;
  if (c->rational && !gdx__WeightsSound(c->ctrl_pts, (size_t)c->num_of_ctrl_pts))
    return gdx__Error(GDX_BADDATA);
  return 0;
}

/* One direction's counts: degree, order, knots = points + order. */
static bool gdx__DirSound(int p, int order, int nknots, int npts, const double *U) {
  return p >= 1 && p <= GDX__MAX_DEGREE && order == p + 1 && npts >= order &&
         npts <= 0x7FFFFFF && nknots == npts + order && U && gdx__KnotsSound(U, nknots, p, npts);
}

MSG_ID gdx__CheckNurbSurfEntry(const gdx_nurb_surf *s) {
  if (!s || !gdx__DirSound(s->u_degree, s->u_order, s->num_of_u_knots, s->num_of_u_ctrl_pts,
                           s->u_knots) ||
      !gdx__DirSound(s->v_degree, s->v_order, s->num_of_v_knots, s->num_of_v_ctrl_pts,
                     s->v_knots) ||
      s->u_coords != 4 * s->num_of_u_ctrl_pts || !s->ctrl_pts)
    return gdx__Error(GDX_BADDATA);
  const size_t nu = (size_t)s->num_of_u_ctrl_pts;
  for (int j = 0; j < s->num_of_v_ctrl_pts; j++)
    if (!s->ctrl_pts[j] || (s->rational && !gdx__WeightsSound(s->ctrl_pts[j], nu)))
      return gdx__Error(GDX_BADDATA);
  return 0;
}

MSG_ID gdx__CheckSplineSurf(const gdx_spline_surf *s) {
  if (!s || s->u_degree < 0 || s->u_degree > GDX__MAX_DEGREE || s->v_degree < 0 ||
      s->v_degree > GDX__MAX_DEGREE || s->u_order != s->u_degree + 1 ||
      s->v_order != s->v_degree + 1 || s->nusegs < 1 || s->nvsegs < 1 || !s->ubrkpt ||
      !s->vbrkpt || !s->poly_surf)
    return gdx__Error(GDX_BADDATA);
  int bad = 0;
  for (int i = 0; i < s->nusegs; i++) bad |= !(s->ubrkpt[i] < s->ubrkpt[i + 1]);
  for (int j = 0; j < s->nvsegs; j++) bad |= !(s->vbrkpt[j] < s->vbrkpt[j + 1]);
  if (bad || !std::isfinite(s->ubrkpt[0]) || !std::isfinite(s->ubrkpt[s->nusegs]) ||
      !std::isfinite(s->vbrkpt[0]) || !std::isfinite(s->vbrkpt[s->nvsegs]))
    return gdx__Error(GDX_BADDATA);
  for (int i = 0; i < s->nusegs; i++) {
    if (!s->poly_surf[i]) return gdx__Error(GDX_BADDATA);
    for (int j = 0; j < s->nvsegs; j++) {
      gdx_point **pt = s->poly_surf[i][j].patches;
      if (!pt) return gdx__Error(GDX_BADDATA);
      for (int b = 0; b < s->v_order; b++)
        if (!pt[b]) return gdx__Error(GDX_BADDATA);
    }
  }
  return 0;
}

int gdx__KnotsClamped(const double *U, int m, int p) {
  for (int i = 0; i < p; i++)
    if (U[i] != U[p] || U[m - 1 - i] != U[m - 1 - p]) return 0;
  return 1;
}

void gdx__KnotRun(const double *U, int m, int i, int *first, int *last) {
  int a = i, b = i;
  while (a > 0 && U[a - 1] == U[i]) a--;
  while (b + 1 < m && U[b + 1] == U[i]) b++;
  *first = a;
  *last = b;
}

MSG_ID gdx__SnapToKnot(const double *U, int m, int p, double *u, int *span, int *mult) {
  const int n = m - p - 1;
  const double tol = KNOT_TOL;
  double v = *u;
  if (!std::isfinite(v) || v < U[p] - tol || v > U[n] + tol)
    return gdx__Error(GDX_PARMOUTOFRANGE);
  int k = gdx__FindKnotSpan(0, U, m, p + 1, v);
  if (v != U[k] && v != U[k + 1]) {
    if (std::fabs(v - U[k + 1]) <= tol)
      v = U[k + 1];
    else if (std::fabs(v - U[k]) <= tol)
      v = U[k];
  }
  /* On the knot that ends the span (the end of the range, or a snap):
  ** the run of that knot, so that its multiplicity is counted. */
  if (v == U[k + 1]) {
    int first;
    gdx__KnotRun(U, m, k + 1, &first, &k);
  }
  int s = 0;
  if (v == U[k])
    for (int i = k; i >= 0 && U[i] == v; i--) s++;
  *u = v;
  *span = k;
  *mult = s;
  return 0;
}

/* x mapped from [a0, b0] onto [a, b]: the old ends exactly onto the new
** ones, monotone across them. */
static double gdx__MapKnot(double x, double a0, double b0, double a, double b, double scale) {
  if (x >= b0) return b + (x - b0) * scale;
  double y = a + (x - a0) * scale;
  return y > b ? b : y;
}

void gdx__MapKnots(double *U, int m, int p, double a, double b, double *bounds) {
  const int n = m - p - 1;
  const double a0 = U[p], b0 = U[n];
  if (a0 == a && b0 == b) return;
  const double scale = (b - a) / (b0 - a0);
  for (int i = 0; i < m; i++) U[i] = gdx__MapKnot(U[i], a0, b0, a, b, scale);
  if (bounds)
    for (int i = 0; i < 2; i++) bounds[i] = gdx__MapKnot(bounds[i], a0, b0, a, b, scale);
}
