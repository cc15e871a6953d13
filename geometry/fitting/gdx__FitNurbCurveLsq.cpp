/*
** gdx__FitNurbCurveLsq.cpp -- the least-squares NURB curve of n control
** points through np points, its ends on the first and last points, with
** optional first derivatives at either end.
**
** Without end derivatives the end-fixed fit does the work.  With them,
** clamped knots make each end derivative a condition on one control point
** alone (C'(start) = p (P1 - P0) / (U[p + 1] - U[p]), and likewise at the
** end), so the conditions fix those points and the remaining inner points
** solve the normal equations of the data, in band form, with the fixed
** points' share moved to the right side: the same solution as the
** conditions taken as Lagrange conditions.
*/
#include <cmath>
#include <cstring>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

// Fits a non-rational curve of order k by linear least squares, splitting the control points into
// those fixed by the end conditions and N unknown inner ones. Points are widened to 3D and tested
// for a common plane, then parameters and knots are taken from the caller or derived. Each inner
// data point gives one row of basis values, and the rows build one banded matrix that serves each
// coordinate in turn. Knots must exist before the fixed points, and the fixed points before the
// right side, since each step uses the one before.
MSG_ID gdx__FitNurbCurveLsq(int flags, const double *points, int np, int dim, double **parms,
                            int parm_mode, double **knots, int knot_mode, const double *ders,
                            int end_code, int n, int k, double end_tol, int model,
                            gdx_nurb_curve **out) {
  if (end_code == 0)
    return gdx__LsqFitNurbCurveEnds(flags, points, np, dim, parms, parm_mode, knots, knot_mode, n,
                                    k, end_tol, model, out);
  if (n < k) return GDX_BADDATA;
  const int ac = end_code < 0 ? -end_code : end_code;
  // The bounds leave at least one unknown and more data rows than unknowns. With one derivative
  // and n = 6, np - 8 must exceed 3, so at least 12 points are needed.
  if (ac > 2 || !(ac + 2 < n && ac + 2 < (np - 2) - n)) return GDX_BADDATA;
  // A mode of 1 reads the caller's array, 0 derives the values and hands them back, and a negative
  // mode derives them without needing the pointer.
  if (!points || !out || !ders || (dim != 2 && dim != 3) || k < 2 || k > GDX__MAX_ORDER ||
      (parm_mode >= 0 && !parms) || (knot_mode >= 0 && !knots) || (parm_mode == 1 && !*parms) ||
      (knot_mode == 1 && !*knots))
    return GDX_BADDATA;
  for (size_t i = 0; i < (size_t)np * dim; i++)
    if (!std::isfinite(points[i])) return GDX_BADDATA;
  for (int i = 0; i < ac * dim; i++)
    if (!std::isfinite(ders[i])) return GDX_BADDATA;
  const int p = k - 1, m = n + k;
  MSG_ID st;

  gdx__Scratch<double> Q;
  if ((st = Q.Alloc((size_t)3 * np))) return st;
  for (int i = 0; i < np; i++)
    for (int c = 0; c < 3; c++) Q[3 * (size_t)i + c] = c < dim ? points[(size_t)i * dim + c] : 0.0;
  double D[2][3] = {{0, 0, 0}, {0, 0, 0}};
  for (int e = 0; e < ac; e++)
    for (int c = 0; c < dim; c++) D[e][c] = ders[e * dim + c];
  double normal[3] = {0.0, 0.0, 1.0}, offset = 0.0;
  bool planar = true, xy = true;
  if (dim == 3) {
    const int r = mth_PlaneOfPoints(MTH_F_WRITEPLANE, Q.p, np, COPLANAR_TOL, normal, &offset);
    xy = r == 2 || r == -2;
    planar = r > 0;
    // Data in the xy plane is flattened to z = 0 exactly, derivatives included, so the solve can
    // skip z.
    if (xy) {
      normal[0] = normal[1] = 0.0;
      normal[2] = 1.0;
      for (int i = 0; i < np; i++) Q[3 * (size_t)i + 2] = 0.0;
      D[0][2] = D[1][2] = 0.0;
    } else if (!planar) {
      normal[0] = normal[1] = normal[2] = 0.0;
    }
  }
  const int dims = xy ? 2 : 3;

  gdx__Scratch<double> T, U;
  if ((st = T.Alloc((size_t)np)) || (st = U.Alloc((size_t)m))) return st;
  if (parm_mode == 1) {
    for (int i = 0; i < np; i++) {
      T[i] = (*parms)[i];
      if (!std::isfinite(T[i])) return GDX_BADDATA;
      // Parameters must strictly increase by more than ZERO_TOL; equal neighbours are reported as
      // coincident points.
      if (i && !(T[i] - T[i - 1] > ZERO_TOL)) return GDX_COINPNTS;
    }
  } else {
    T[0] = 0.0;
    for (int i = 1; i < np; i++) {
      const double d2 = mth_DistanceSq(3, &Q[3 * (size_t)(i - 1)], &Q[3 * (size_t)i]);
      if (d2 <= ZERO_TOL) return GDX_COINPNTS;
      T[i] = T[i - 1] + std::sqrt(d2);
    }
    // Chord lengths are scaled to 0..1: points (0,0), (3,0), (3,4) give 0, 3, 7 and then 0, 3/7,
    // 1. The loop stops short of the last entry because that is the divisor.
    for (int i = 1; i < np - 1; i++) T[i] /= T[np - 1];
    T[np - 1] = 1.0;
  }
  if (knot_mode == 1) {
    for (int i = 0; i < m; i++) {
      U[i] = (*knots)[i];
      if (!std::isfinite(U[i]) || (i && U[i] < U[i - 1])) return GDX_BADDATA;
    }
  } else {
    for (int i = 0; i < k; i++) {
      U[i] = T[0];
      U[m - 1 - i] = T[np - 1];
    }
    // Evenly spaced inner knots: n = 7, k = 4 over 0..1 gives 0.25, 0.5 and 0.75 between the
    // four-fold ends.
    for (int j = 0; j < n - k; j++) U[k + j] = T[0] + (j + 1) * (T[np - 1] - T[0]) / (n - k + 1);
  }
  /* End derivatives act on the end control points only over clamped
  ** knots. */
  if (!gdx__KnotsClamped(U.p, m, p) || !(U[p] < U[p + 1]) || !(U[n - 1] < U[n]) ||
      !(T[0] >= U[p] && T[np - 1] <= U[n]))
    return GDX_BADDATA;
  if (!gdx__SpansHoldParms(U.p, p, n, T.p, np)) return GDX_SINGULAREQS;

  /* Fixed points: the ends, and the neighbours the derivatives decide. */
  gdx__Scratch<double> P;
  if ((st = P.Alloc((size_t)4 * n))) return st;
  // Zeroing matters beyond the fixed points: when only x and y are solved, the inner z values stay
  // 0 from here.
  std::memset(P.p, 0, sizeof(double) * 4 * (size_t)n);
  const double *Q0 = &Q[0], *Q1 = &Q[3 * (size_t)(np - 1)];
  const bool at_start = end_code == 1 || end_code == 2, at_end = end_code == -1 || end_code == 2;
  // A lone derivative is always read from the first slot, whichever end it belongs to; only
  // end_code 2 uses the second.
  const double *Ds = D[0], *De = end_code == 2 ? D[1] : D[0];
  for (int c = 0; c < 3; c++) {
    P[c] = Q0[c];
    P[4 * (size_t)(n - 1) + c] = Q1[c];
    // With p = 3, a first span of 0.25 and a derivative of 6 in x, the neighbour lies 6 * 0.25 / 3
    // = 0.5 from the end point.
    if (at_start) P[4 + c] = Q0[c] + Ds[c] * (U[p + 1] - U[p]) / p;
    if (at_end) P[4 * (size_t)(n - 2) + c] = Q1[c] - De[c] * (U[n] - U[n - 1]) / p;
  }
  // Unknown u is control point u + f0. For n = 7 and end_code 1, f0 = 2 and f1 = 1, so N = 4 and
  // the unknowns are points 2 to 5.
  const int f0 = at_start ? 2 : 1, f1 = at_end ? 2 : 1, N = n - f0 - f1;
  if (N > 0) {
    // The first and last data points get no row, as the curve already passes through them.
    const int rows = np - 2;
    gdx__Scratch<double> basis, rhs, b, x, y;
    gdx__Scratch<int> first, range;
    if ((st = basis.Alloc((size_t)rows * k)) || (st = rhs.Alloc((size_t)rows * 3)) ||
        (st = first.Alloc((size_t)rows)) || (st = range.Alloc((size_t)2 * N)) ||
        (st = b.Alloc((size_t)N * 3)) || (st = x.Alloc((size_t)N)) || (st = y.Alloc((size_t)N)))
      return st;
    for (int i = 0; i < N; i++) {
      // Each range starts empty, first row above last, so the min and max updates below need no
      // special case.
      range[2 * (size_t)i] = rows;
      range[2 * (size_t)i + 1] = -1;
    }
    for (int r = 0; r < rows; r++) {
      const double t = T[r + 1];
      const int span = gdx__FindKnotSpan(0, U.p, m, k, t);
      double *row = &basis[(size_t)r * k];
      gdx__EvalBasisDerivs(U.p, span, p, t, 0, row);
      // This may be negative: span 3, p = 3 and f0 = 2 give -2, meaning the row's first two basis
      // values belong to fixed points.
      first[r] = span - p - f0;
      double *yr = &rhs[(size_t)r * 3];
      for (int c = 0; c < 3; c++) yr[c] = Q[3 * (size_t)(r + 1) + c];
      for (int j = 0; j <= p; j++) {
        const int ctrl = span - p + j, u = ctrl - f0;
        if (u < 0 || u >= N) {
          // A fixed point's contribution is known, so it is subtracted from the data and leaves
          // only the unknowns' share to fit.
          for (int c = 0; c < 3; c++) yr[c] -= row[j] * P[4 * (size_t)ctrl + c];
        } else {
          if (r < range[2 * (size_t)u]) range[2 * (size_t)u] = r;
          if (r > range[2 * (size_t)u + 1]) range[2 * (size_t)u + 1] = r;
        }
      }
    }
    double *B = nullptr;
    if ((st = gdx__BuildNormalBand(rows, N, p, basis.p, first.p, range.p, &B))) return st;
    gdx__Scratch<double> band;
    // Handing B to the scratch holder releases it on the early returns below as well.
    band.p = B;
    // The half bandwidth cannot exceed N - 1: two unknowns with p = 3 use 1.
    const int qc = p < N - 1 ? p : N - 1;
    std::memset(b.p, 0, sizeof(double) * 3 * (size_t)N);
    for (int r = 0; r < rows; r++)
      for (int j = 0; j <= p; j++) {
        const int u = first[r] + j;
        if (u < 0 || u >= N) continue;
        for (int c = 0; c < dims; c++) b[3 * (size_t)u + c] += basis[(size_t)r * k + j] * rhs[3 * (size_t)r + c];
      }
    // The matrix does not depend on the coordinate, so one decomposition serves all the solves.
    if (mth_BandDecompose(0, B, N, qc) != 0) return GDX_SINGULAREQS;
    for (int c = 0; c < dims; c++) {
      for (int i = 0; i < N; i++) y[i] = b[3 * (size_t)i + c];
      mth_BandSolve(0, B, N, qc, y.p, x.p);
      for (int i = 0; i < N; i++) {
        if (!std::isfinite(x[i])) return GDX_SINGULAREQS;
        P[4 * (size_t)(i + f0) + c] = x[i];
      }
    }
  }
  for (int i = 0; i < n; i++) P[4 * (size_t)i + 3] = 1.0;

  gdx_nurb_curve *c;
  if ((st = gdx__NewNurbCurve(model, p, n, &c))) return st;
  std::memcpy(c->knots, U.p, sizeof(double) * (size_t)m);
  std::memcpy(c->ctrl_pts, P.p, sizeof(double) * 4 * (size_t)n);
  c->type = c->rational = c->periodic = 0;
  // Comparing squares avoids a root; the data ends can stand in for the curve's ends because they
  // are its end control points.
  c->closed = mth_DistanceSq(3, Q0, Q1) <= end_tol * end_tol;
  c->xy_planar = xy;
  if (planar) {
    bool turns = false;
    // Control points all on one line determine no single plane, so the planar flag is kept only if
    // some consecutive triple turns.
    for (int i = 0; i + 2 < n && !turns; i++)
      turns = !mth_CollinearByArea(3, COLLINEAR_TOL, &P[4 * (size_t)i], &P[4 * (size_t)(i + 1)],
                                   &P[4 * (size_t)(i + 2)]);
    planar = turns;
  }
  c->planar = planar;
  // A straight curve in the xy plane loses the planar flag yet keeps the z normal.
  for (int i = 0; i < 3; i++) c->plane_normal[i] = (planar || xy) ? normal[i] : 0.0;
  c->bounds[0] = U[p];
  c->bounds[1] = U[n];
  // Only derived arrays asked for by mode 0 are passed for return; otherwise null goes in their
  // place.
  return gdx__HandBackFit(c, parm_mode == 0 ? T.p : nullptr, np, knot_mode == 0 ? U.p : nullptr, m,
                          parms, knots, out);
}
