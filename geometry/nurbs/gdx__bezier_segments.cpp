/*
** gdx__bezier_segments.cpp -- a net cut into its Bezier segments: every
** interior knot raised to the degree in one sweep over the knots, so the
** work is linear in the size of the net.
**
** Interior knots within KNOT_TOL of the run before them (or of an end of
** the range) are taken as that knot first: a piece that short would have
** no useful power form (its coefficients are divided by powers of its
** length).  The net is then clamped, which also drops a control point
** that such a snap left without a span.
*/
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__NetBezierPieces(gdx__Net *net, gdx__Net *pieces, int *segs) {
  const int p = net->p;
  MSG_ID st = gdx__NetClamp(net);
  if (st) return st;
  {
    double *U = net->U;
    const double a = U[p], b = U[net->n], tol = KNOT_TOL;
    double run = a;
    for (int i = p + 1; i < net->n; i++) {
      double v = U[i];
      if (v - a <= tol)
        v = a;
      else if (b - v <= tol)
        v = b;
      else if (v - run <= tol)
        v = run;
      else
        run = v;
      U[i] = v;
    }
  }
  if ((st = gdx__NetClamp(net))) return st;

  const double *U = net->U;
  const int m = net->m, last = m - 1;
  int count = 0;
  for (int i = p + 1; i <= net->n; i++)
    if (U[i] != U[i - 1]) count++;
  gdx__Net out;
  if ((st = gdx__NetAlloc(&out, p, count + 1, count * (p + 1), net->R))) return st;

  double alphas[GDX__MAX_ORDER];
  for (int row = 0; row < net->R; row++) {
    const double *P = net->Row(row);
    double *Q = out.Row(row);
    auto seg = [&](int k, int i) { return Q + 4 * ((size_t)k * (p + 1) + i); };
    int a = p, b = p + 1, nb = 0;
    std::memcpy(seg(0, 0), P, 4 * sizeof(double) * (size_t)(p + 1));
    out.U[0] = U[p];
    while (b < last) {
      const int i = b;
      while (b < last && U[b + 1] == U[b]) b++;
      const int mult = b - i + 1;
      if (mult < p) {
        const double numer = U[b] - U[a];
        for (int j = p; j > mult; j--) alphas[j - mult - 1] = numer / (U[a + j] - U[a]);
        const int r = p - mult;
        for (int j = 1; j <= r; j++) {
          const int save = r - j, s = mult + j;
          for (int k = p; k >= s; k--) {
            const double al = alphas[k - s];
            double *q = seg(nb, k), *q1 = seg(nb, k - 1);
            for (int d = 0; d < 4; d++) q[d] = al * q[d] + (1.0 - al) * q1[d];
          }
          if (b < last) std::memcpy(seg(nb + 1, save), seg(nb, p), 4 * sizeof(double));
        }
      }
      nb++;
      out.U[nb] = U[b];
      if (b < last) {
        const int from = mult < p ? p - mult : 0;
        std::memcpy(seg(nb, from), P + 4 * (size_t)(b - p + from),
                    4 * sizeof(double) * (size_t)(p + 1 - from));
        a = b;
        b = b + 1;
      }
    }
  }
  gdx__NetSwap(pieces, &out);
  *segs = count;
  return 0;
}
