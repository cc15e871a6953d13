/*
** gdx__degree_elevation.cpp -- raises the degree of a net by one.
**
** The raised curve has every distinct knot once more.  Its control point
** i is the mean of the p + 1 values of the curve's blossom at its p + 1
** inner knots with one left out (the blossom of a polynomial piece inside
** the new basis function's support; any such piece gives the same
** point).  Each blossom value is de Boor's recurrence with the arguments
** taken farthest from the piece first, so that every step is a convex
** combination of the one before: the result stays to rounding of the
** curve's size at any degree.  (Cutting the curve into Bezier pieces,
** raising them and removing the extra knots again divides by the
** insertion weights, which loses a factor that grows with the degree:
** hundreds of units at degree 29.)  The net is clamped first.
*/
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__NetElevate(gdx__Net *net) {
  MSG_ID st = gdx__NetClamp(net);
  if (st) return st;
  const int p = net->p, ph = p + 1, m = net->m;
  const double *U = net->U;
  int distinct = 0;
  for (int i = 0; i < m; i++)
    if (i == 0 || U[i] != U[i - 1]) distinct++;
  const int mh = m + distinct, nh = mh - ph - 1;
  gdx__Net out;
  if ((st = gdx__NetAlloc(&out, ph, mh, nh, net->R))) return st;
  for (int i = 0, k = 0; i < m; i++) {
    out.U[k++] = U[i];
    if (i + 1 == m || U[i + 1] != U[i]) out.U[k++] = U[i];
  }
  const double *Uh = out.U;

  double args[GDX__MAX_ORDER + 1], v[GDX__MAX_ORDER];
  double d[GDX__MAX_ORDER][4];
  for (int i = 0; i < nh; i++) {
    /* A piece of the curve inside the support [Uh[i], Uh[i + ph + 1]]:
    ** the non-empty interval nearest the support's middle. */
    int j = -1;
    const int mid = i + (ph + 1) / 2;
    for (int off = 0; off <= ph + 1 && j < 0; off++)
      for (int s : {mid + off, mid - off - 1})
        if (j < 0 && s >= i && s <= i + ph && Uh[s] < Uh[s + 1]) j = s;
    if (j < 0) return gdx__Error(GDX_BADDATA);
    const double x = 0.5 * (Uh[j] + Uh[j + 1]);
    const int l = gdx__FindKnotSpan(0, U, m, ph, x);
    for (int k = 0; k < ph; k++) args[k] = Uh[i + 1 + k];

    for (int row = 0; row < net->R; row++) {
      const double *P = net->Row(row);
      double acc[4] = {0.0, 0.0, 0.0, 0.0};
      for (int omit = 0; omit < ph; omit++) {
        int q = 0;
        for (int k = 0; k < ph; k++)
          if (k != omit) v[q++] = args[k];
        std::sort(v, v + p, [x](double a, double b) { return std::fabs(a - x) > std::fabs(b - x); });
        for (int k = 0; k <= p; k++) std::memcpy(d[k], P + 4 * (size_t)(l - p + k), sizeof d[k]);
        for (int r = 1; r <= p; r++)
          for (int jj = l; jj >= l - p + r; jj--) {
            const double a = (v[r - 1] - U[jj]) / (U[jj + p + 1 - r] - U[jj]);
            const int k = jj - (l - p);
            for (int c = 0; c < 4; c++) d[k][c] = a * d[k][c] + (1.0 - a) * d[k - 1][c];
          }
        for (int c = 0; c < 4; c++) acc[c] += d[p][c];
      }
      for (int c = 0; c < 4; c++) out.Row(row)[4 * (size_t)i + c] = acc[c] / ph;
    }
  }
  gdx__NetSwap(net, &out);
  return 0;
}
