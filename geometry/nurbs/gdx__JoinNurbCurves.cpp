/*
** gdx__JoinNurbCurves.cpp -- one NURB curve over [0, 1] made of several NURB
** curves end to end.
**
** Each curve is taken over its bounds (cut there when its knots do not
** start and end at them) and clamped, given its share of [0, 1] by its
** parameter length, and raised to the highest degree among them.  The
** control points follow one another, the two at each junction replaced by
** their mean (a rational join first scales each curve's points so that
** its first weight equals the weight before it); each junction knot has
** the degree as multiplicity.  The inputs are not changed.  No curve is
** NOCOMPOSITE; a parameter length of zero in all is BADDATA.
*/
#include <cmath>
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

namespace {

/* The curve over its bounds, clamped, weights 1 when not rational. */
MSG_ID gdx__JoinPiece(const gdx_nurb_curve *c, gdx__Net *net) {
  MSG_ID st = gdx__NetFromCurve(c, net);
  if (st) return st;
  if (!c->rational)
    for (int i = 0; i < net->n; i++) net->P[4 * (size_t)i + 3] = 1.0;
  const int m = c->num_of_knots;
  int cut;
  if (!(c->knots[0] == c->bounds[0] && c->knots[m - 1] == c->bounds[1]) ||
      !gdx__KnotsClamped(c->knots, m, c->degree)) {
    if ((st = gdx__NetCut(net, c->bounds[0], c->bounds[1], &cut)))
      return st == GDX_BADSUBPARMS ? gdx__Error(GDX_BADDATA) : st;
  }
  return 0;
}

/* A growing array of doubles from the library's allocator. */
struct Grow {
  double *p = nullptr;
  size_t n = 0, cap = 0;
  ~Grow() { gdx__Free(p); }
  MSG_ID Put(const double *v, size_t count) {
    if (n + count > cap) {
      size_t c = cap ? 2 * cap : 64;
      while (c < n + count) c *= 2;
      double *q = (double *)gdx__Realloc(p, c * sizeof(double));
      if (!q) return gdx__NoMemory();
      p = q;
      cap = c;
    }
    std::memcpy(p + n, v, count * sizeof(double));
    n += count;
    return 0;
  }
};

}  // namespace

MSG_ID gdx__JoinNurbCurves(int flags, int model, int count, const gdx_nurb_curve *const *curves,
                           double tol, void *out) {
  if (count < 1 || !curves) return gdx__Error(GDX_NOCOMPOSITE);
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  int p = 0;
  bool rational = false, xy = true;
  double total = 0.0;
  for (int i = 0; i < count; i++) {
    const gdx_nurb_curve *c = curves[i];
    if ((st = gdx__CheckNurbEntry(c))) return st;
    if (c->degree > p) p = c->degree;
    rational |= c->rational != 0;
    xy &= c->xy_planar != 0;
  }

  /* Lengths from the pieces as they will be taken. */
  gdx__Scratch<double> length;
  if ((st = length.Alloc((size_t)count))) return st;
  for (int i = 0; i < count; i++) {
    const gdx_nurb_curve *c = curves[i];
    const int m = c->num_of_knots;
    const bool whole = c->knots[0] == c->bounds[0] && c->knots[m - 1] == c->bounds[1];
    length[i] = whole ? c->knots[m - 1] - c->knots[0] : c->bounds[1] - c->bounds[0];
    total += length[i];
  }
  if (!(total > 0.0) || !std::isfinite(total)) return gdx__Error(GDX_BADDATA);

  Grow K, P;
  const double zero = 0.0, one = 1.0;
  for (int i = 0; i <= p; i++)
    if ((st = K.Put(&zero, 1))) return st;
  double start = 0.0, done = 0.0;
  for (int i = 0; i < count; i++) {
    gdx__Net net;
    if ((st = gdx__JoinPiece(curves[i], &net))) return st;
    done += length[i];
    const double end = i == count - 1 ? 1.0 : done / total;
    if (!(start < end)) return gdx__Error(GDX_BADDATA);
    gdx__MapKnots(net.U, net.m, net.p, start, end, nullptr);
    while (net.p < p)
      if ((st = gdx__NetElevate(&net))) return st;
    if (i > 0) {
      /* Weights meet, then the two points at the junction become one. */
      double *last = P.p + P.n - 4;
      const double f = last[3] / net.P[3];
      if (rational && f != 1.0)
        for (size_t k = 0; k < 4 * (size_t)net.n; k++) net.P[k] *= f;
      for (int d = 0; d < 4; d++) last[d] = 0.5 * (last[d] + net.P[d]);
      for (int r = 0; r < p; r++)
        if ((st = K.Put(&start, 1))) return st;
    }
    if ((st = P.Put(net.P + (i > 0 ? 4 : 0), 4 * (size_t)(i > 0 ? net.n - 1 : net.n))) ||
        (st = K.Put(net.U + p + 1, (size_t)(net.n - p - 1))))
      return st;
    start = end;
  }
  for (int i = 0; i <= p; i++)
    if ((st = K.Put(&one, 1))) return st;

  const int n = (int)(P.n / 4);
  gdx_nurb_curve *j;
  if ((st = gdx__NewNurbCurve(model, p, n, &j))) return st;
  if ((int)K.n != j->num_of_knots) {
    gdx__FreeRecord(j);
    return gdx__Error(GDX_BADDATA);
  }
  std::memcpy(j->knots, K.p, K.n * sizeof(double));
  std::memcpy(j->ctrl_pts, P.p, P.n * sizeof(double));
  j->type = 6;
  j->rational = rational;
  j->periodic = 0;
  j->xy_planar = xy;
  j->bounds[0] = 0.0;
  j->bounds[1] = 1.0;
  if ((st = gdx__NurbCurveClosedFlag(0, j, tol)) ||
      (st = gdx__NurbCurvePlaneFlags(0, j, COPLANAR_TOL))) {
    gdx__FreeRecord(j);
    return st;
  }
  return gdx__HandOver(flags, j, curves[0]->hdr.owner, out);
}
