/*
** gdx__LsqNurbCurve.cpp -- the B-spline curve of order k through n
** points, as many control points as points: chord-length parameters and
** averaged knots unless given, the banded collocation system solved once
** per coordinate.
*/
#include <cmath>
#include <cstring>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

// Interpolates the points rather than approximating them: each point gives one row of a square
// system whose unknowns are the control points. Parameters and knots are checked or built in
// scratch arrays first, then the record is made and flagged, and last the system is factored once
// and solved for each coordinate. The caller's pointer is null until the curve is complete, and
// every failure after the record exists frees it first.
MSG_ID gdx__LsqNurbCurve(int flags, int model, const double *points, int n, int k,
                         const double *parms, const double *knots, int plane_mode, double tol,
                         gdx_nurb_curve **out) {
  *out = nullptr;
  // Passing this leaves n >= k >= 2, which the unsigned sizes and the index n - 1 below rely on.
  if (k > n || k >= 32 || k < 2 || !points || !std::isfinite(tol) || tol < 0.0 || plane_mode < 0 ||
      plane_mode > 2)
    return gdx__Error(GDX_BADDATA);
  const bool given = (flags & GDX__LSQ_GIVEN) != 0;
  if (given && (!parms || !knots)) return gdx__Error(GDX_BADDATA);
  for (size_t i = 0; i < 3 * (size_t)n; i++)
    if (!std::isfinite(points[i])) return gdx__Error(GDX_BADDATA);
  const int p = k - 1, m = n + k;
  MSG_ID st;
  gdx__Scratch<double> T, U;
  if ((st = T.Alloc((size_t)n)) || (st = U.Alloc((size_t)m))) return st;
  if (given) {
    std::memcpy(T.p, parms, sizeof(double) * (size_t)n);
    std::memcpy(U.p, knots, sizeof(double) * (size_t)m);
    for (int i = 0; i < m; i++)
      if (!std::isfinite(U[i]) || (i && U[i] < U[i - 1])) return gdx__Error(GDX_BADDATA);
    // Parameters may repeat but not decrease, and must stay within the domain U[p] to U[n].
    for (int i = 0; i < n; i++)
      if (!std::isfinite(T[i]) || T[i] < U[p] || T[i] > U[n] || (i && T[i] < T[i - 1]))
        return gdx__Error(GDX_BADDATA);
    if (!(U[p] < U[n])) return gdx__Error(GDX_BADDATA);
  } else {
    T[0] = 0.0;
    for (int i = 1; i < n; i++)
      T[i] = T[i - 1] + mth_Distance(3, points + 3 * (size_t)(i - 1), points + 3 * (size_t)i);
    const double total = T[n - 1];
    // As tol is not negative, a total above it also keeps the division below from dividing by
    // zero.
    if (!(total > tol)) return gdx__Error(GDX_BADDATA);
    for (int i = 1; i < n - 1; i++) T[i] /= total;
    T[n - 1] = 1.0;
    for (int i = 0; i < k; i++) {
      U[i] = 0.0;
      U[m - 1 - i] = 1.0;
    }
    // Each interior knot is the mean of k - 1 successive parameters. With k = 4, n = 5 and T = 0,
    // 0.25, 0.5, 0.75, 1, the only one is U[4] = (0.25 + 0.5 + 0.75) / 3 = 0.5.
    for (int j = k; j < n; j++) {
      double s = 0.0;
      for (int i = j - k + 1; i <= j - 1; i++) s += T[i];
      U[j] = s / (k - 1);
    }
  }
  gdx_nurb_curve *c;
  if ((st = gdx__NewNurbCurve(model, p, n, &c))) return st;
  std::memcpy(c->knots, U.p, sizeof(double) * (size_t)m);
  c->type = c->rational = c->periodic = 0;
  const double *A = points, *B = points + 3 * (size_t)(n - 1);
  c->closed = mth_DistanceSq(3, A, B) <= tol * tol;
  if (plane_mode == 0) {
    c->planar = c->xy_planar = 1;
    c->plane_normal[2] = 1.0;
  } else if (plane_mode == 2) {
    double normal[3], offset;
    const int r = mth_PlaneOfPoints(MTH_F_WRITEPLANE, points, n, tol, normal, &offset);
    c->planar = r >= 1;
    c->xy_planar = r == 2 || r == -2;
    if (c->planar || c->xy_planar) mth_VecCopy(3, c->plane_normal, normal);
  }
  c->bounds[0] = U[0];
  c->bounds[1] = U[m - 1];
  // An xy-planar curve gets no z from the points; its z stays as the new record has it.
  const int dims = c->xy_planar ? 2 : 3;
  for (int i = 0; i < n; i++) c->ctrl_pts[4 * (size_t)i + 3] = 1.0;
  if (k == 2) {
    for (int i = 0; i < n; i++)
      for (int d = 0; d < dims; d++) c->ctrl_pts[4 * (size_t)i + d] = points[3 * (size_t)i + d];
    if (n == 2) c->type = 1;
    *out = c;
    return 0;
  }
  /* Collocation rows in band form, half bandwidth k - 2. */
  const int bw = k - 2, w = 2 * bw + 1;
  gdx__Scratch<double> band, rhs, x, Nrow;
  if ((st = band.Alloc((size_t)n * w)) || (st = rhs.Alloc((size_t)n)) || (st = x.Alloc((size_t)n)) ||
      (st = Nrow.Alloc((size_t)k))) {
    gdx__FreeRecord(c);
    return st;
  }
  std::memset(band.p, 0, sizeof(double) * (size_t)n * w);
  // Unit first and last rows make the end control points equal the end points.
  band[bw] = 1.0;
  band[(size_t)(n - 1) * w + bw] = 1.0;
  for (int i = 1; i < n - 1; i++) {
    const int span = gdx__FindKnotSpan(0, U.p, m, k, T[i]);
    gdx__EvalBasisDerivs(U.p, span, p, T[i], 0, Nrow.p);
    for (int j = 0; j <= p; j++) {
      // Column col of row i is stored at offset col - i + bw. For k = 4 (bw = 2, w = 5), row 3
      // with span 4 covers columns 1 to 4, at offsets 0 to 3.
      const int col = span - p + j, off = col - i + bw;
      if (off < 0 || off >= w) {
        // A zero outside the band can be dropped, but a nonzero value has no slot, so the system
        // is refused.
        if (Nrow[j] != 0.0) {
          gdx__FreeRecord(c);
          return GDX_SINGULAREQS;
        }
        continue;
      }
      band[(size_t)i * w + off] = Nrow[j];
    }
  }
  if (mth_BandDecompose(0, band.p, n, bw) != 0) {
    gdx__FreeRecord(c);
    return GDX_SINGULAREQS;
  }
  for (int d = 0; d < dims; d++) {
    for (int i = 0; i < n; i++) rhs[i] = points[3 * (size_t)i + d];
    mth_BandSolve(0, band.p, n, bw, rhs.p, x.p);
    for (int i = 0; i < n; i++) {
      // A factorisation that succeeded can still give overflowing results, which must not reach
      // the record.
      if (!std::isfinite(x[i])) {
        gdx__FreeRecord(c);
        return GDX_SINGULAREQS;
      }
      c->ctrl_pts[4 * (size_t)i + d] = x[i];
    }
  }
  *out = c;
  return 0;
}
