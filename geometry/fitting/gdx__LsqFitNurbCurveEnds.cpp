/*
** gdx__LsqFitNurbCurveEnds.cpp -- the least-squares NURB curve of n control
** points and order k through np points, its end points on the first and
** last data points.
**
** The parameters are given or chord lengths over [0, 1]; the knots given,
** clamped and uniform over the parameters, or averaged among them.  Every
** knot span must hold a data parameter strictly inside it, or the
** normal equations are singular (SINGULAREQS).  The n - 2 inner control
** points solve the normal equations of the inner points (their right
** sides less the fixed ends' share), in band form, once per coordinate.
** BADDATA, COINPNTS and SINGULAREQS are returned without a message; the
** new record exists only on success.
*/
#include <cmath>
#include <cstring>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__LsqFitNurbCurveEnds(int flags, const double *points, int np, int dim, double **parms,
                                int parm_mode, double **knots, int knot_mode, int n, int k,
                                double end_tol, int model, gdx_nurb_curve **out) {
  const bool uniform = (flags & GDX__LSQ_UNIFORM) != 0;
  if (!points || !out || (dim != 2 && dim != 3) || k < 2 || k > GDX__MAX_ORDER || n < k ||
      np <= n || (uniform && k != 4) || (parm_mode >= 0 && !parms) || (knot_mode >= 0 && !knots) ||
      (parm_mode == 1 && !*parms) || (knot_mode == 1 && !*knots))
    return GDX_BADDATA;
  for (size_t i = 0; i < (size_t)np * dim; i++)
    if (!std::isfinite(points[i])) return GDX_BADDATA;
  const int p = k - 1, m = n + k;
  MSG_ID st;

  /* The plane: a fit in the xy plane works on x, y. */
  gdx__Scratch<double> Q;
  if ((st = Q.Alloc((size_t)3 * np))) return st;
  for (int i = 0; i < np; i++)
    for (int c = 0; c < 3; c++) Q[3 * (size_t)i + c] = c < dim ? points[(size_t)i * dim + c] : 0.0;
  double normal[3] = {0.0, 0.0, 1.0}, offset = 0.0;
  bool planar = true, xy = true;
  if (dim == 3) {
    const int r = mth_PlaneOfPoints(MTH_F_WRITEPLANE, Q.p, np, COPLANAR_TOL, normal, &offset);
    xy = r == 2 || r == -2;
    planar = r > 0;
    if (xy) {
      normal[0] = normal[1] = 0.0;
      normal[2] = 1.0;
      for (int i = 0; i < np; i++) Q[3 * (size_t)i + 2] = 0.0;
    } else if (!planar) {
      normal[0] = normal[1] = normal[2] = 0.0;
    }
  }
  const int dims = xy ? 2 : 3;

  /* Parameters. */
  gdx__Scratch<double> T;
  if ((st = T.Alloc((size_t)np))) return st;
  if (parm_mode == 1) {
    for (int i = 0; i < np; i++) {
      T[i] = (*parms)[i];
      if (!std::isfinite(T[i])) return GDX_BADDATA;
      if (i && !(T[i] - T[i - 1] > ZERO_TOL)) return GDX_COINPNTS;
    }
  } else {
    T[0] = 0.0;
    for (int i = 1; i < np; i++) {
      const double d = std::sqrt(mth_DistanceSq(3, &Q[3 * (size_t)(i - 1)], &Q[3 * (size_t)i]));
      if (!(d >= ZERO_TOL)) return GDX_COINPNTS;
      T[i] = T[i - 1] + d;
    }
    const double total = T[np - 1];
    for (int i = 1; i < np - 1; i++) T[i] /= total;
    T[np - 1] = 1.0;
  }

  /* Knots. */
  gdx__Scratch<double> U;
  if ((st = U.Alloc((size_t)m))) return st;
  if (knot_mode == 1) {
    for (int i = 0; i < m; i++) U[i] = (*knots)[i];
    for (int i = 0; i < m; i++)
      if (!std::isfinite(U[i]) || (i && U[i] < U[i - 1])) return GDX_BADDATA;
    if (!(U[p] < U[n])) return GDX_BADDATA;
  } else if (flags & GDX__LSQ_AVERAGE) {
    if ((st = gdx__AverageKnots(0, T.p, np, m, p, U.p))) return st;
  } else {
    const double t0 = T[0], t1 = T[np - 1];
    for (int i = 0; i < k; i++) {
      U[i] = t0;
      U[m - 1 - i] = t1;
    }
    const int inner = m - 2 * k;
    for (int j = 0; j < inner; j++) U[k + j] = t0 + (j + 1) * (t1 - t0) / (inner + 1);
  }
  if (!(T[0] >= U[p] && T[np - 1] <= U[n])) return GDX_BADDATA;

  /* Every span of non-zero length holds a parameter strictly inside it
  ** (the last data parameter does not count). */
  if (!gdx__SpansHoldParms(U.p, p, n, T.p, np)) return GDX_SINGULAREQS;

  /* Control points: the ends fixed, the inner ones by least squares. */
  gdx__Scratch<double> P;
  if ((st = P.Alloc((size_t)4 * n))) return st;
  std::memset(P.p, 0, sizeof(double) * 4 * (size_t)n);
  const double *Q0 = &Q[0], *Q1 = &Q[3 * (size_t)(np - 1)];
  for (int c = 0; c < 3; c++) {
    P[c] = Q0[c];
    P[4 * (size_t)(n - 1) + c] = Q1[c];
  }
  const int N = n - 2;
  if (N > 0) {
    const int rows = np - 2;
    gdx__Scratch<double> basis, rhs, band, b;
    gdx__Scratch<int> first, range;
    if ((st = basis.Alloc((size_t)rows * k)) || (st = rhs.Alloc((size_t)rows * 3)) ||
        (st = first.Alloc((size_t)rows)) || (st = range.Alloc((size_t)2 * N)) ||
        (st = b.Alloc((size_t)N * 3)))
      return st;
    for (int i = 0; i < N; i++) {
      range[2 * (size_t)i] = rows;
      range[2 * (size_t)i + 1] = -1;
    }
    const double h = m > 7 ? U[7] - U[6] : 0.0;
    for (int r = 0; r < rows; r++) {
      const double t = T[r + 1];
      const int span = gdx__FindKnotSpan(0, U.p, m, k, t);
      double *row = &basis[(size_t)r * k];
      if (uniform && span >= 6 && span <= m - 8 && h > 0.0)
        gdx__EvalUniformCubicBasis(U.p, h, span, t, row);
      else
        gdx__EvalBasisDerivs(U.p, span, p, t, 0, row);
      first[r] = span - p - 1;
      double *y = &rhs[(size_t)r * 3];
      for (int c = 0; c < 3; c++) y[c] = Q[3 * (size_t)(r + 1) + c];
      for (int j = 0; j <= p; j++) {
        const int ctrl = span - p + j, u = ctrl - 1;
        if (ctrl == 0)
          for (int c = 0; c < 3; c++) y[c] -= row[j] * Q0[c];
        else if (ctrl == n - 1)
          for (int c = 0; c < 3; c++) y[c] -= row[j] * Q1[c];
        else if (u >= 0 && u < N) {
          if (r < range[2 * (size_t)u]) range[2 * (size_t)u] = r;
          if (r > range[2 * (size_t)u + 1]) range[2 * (size_t)u + 1] = r;
        }
      }
    }
    double *B = nullptr;
    if ((st = gdx__BuildNormalBand(rows, N, p, basis.p, first.p, range.p, &B))) return st;
    band.p = B;
    const int qc = p < N - 1 ? p : N - 1;
    std::memset(b.p, 0, sizeof(double) * 3 * (size_t)N);
    for (int r = 0; r < rows; r++)
      for (int j = 0; j <= p; j++) {
        const int u = first[r] + j;
        if (u < 0 || u >= N) continue;
        for (int c = 0; c < dims; c++) b[3 * (size_t)u + c] += basis[(size_t)r * k + j] * rhs[3 * (size_t)r + c];
      }
    if (mth_BandDecompose(0, B, N, qc) != 0) return GDX_SINGULAREQS;
    gdx__Scratch<double> x, y;
    if ((st = x.Alloc((size_t)N)) || (st = y.Alloc((size_t)N))) return st;
    for (int c = 0; c < dims; c++) {
      for (int i = 0; i < N; i++) y[i] = b[3 * (size_t)i + c];
      mth_BandSolve(0, B, N, qc, y.p, x.p);
      for (int i = 0; i < N; i++) {
        if (!std::isfinite(x[i])) return GDX_SINGULAREQS;
        P[4 * (size_t)(i + 1) + c] = x[i];
      }
    }
  }
  for (int i = 0; i < n; i++) P[4 * (size_t)i + 3] = 1.0;

  gdx_nurb_curve *c;
  if ((st = gdx__NewNurbCurve(model, p, n, &c))) return st;
  std::memcpy(c->knots, U.p, sizeof(double) * (size_t)m);
  std::memcpy(c->ctrl_pts, P.p, sizeof(double) * 4 * (size_t)n);
  c->type = 0;
  c->rational = c->periodic = 0;
  c->closed = mth_DistanceSq(3, Q0, Q1) <= end_tol * end_tol;
  c->xy_planar = xy;
  if (planar) {
    /* Straight control polygons lie in no one plane. */
    bool turns = false;
    for (int i = 0; i + 2 < n && !turns; i++)
      turns = !mth_CollinearByArea(3, COLLINEAR_TOL, &P[4 * (size_t)i], &P[4 * (size_t)(i + 1)],
                                   &P[4 * (size_t)(i + 2)]);
    planar = turns;
  }
  c->planar = planar;
  for (int i = 0; i < 3; i++) c->plane_normal[i] = (planar || xy) ? normal[i] : 0.0;
  c->bounds[0] = U[0];
  c->bounds[1] = U[m - 1];

  /* What the caller asked to keep. */
  return gdx__HandBackFit(c, parm_mode == 0 ? T.p : nullptr, np, knot_mode == 0 ? U.p : nullptr, m,
                          parms, knots, out);
}

/* The fitted curve handed back with the copies of its parameters and
** knots the caller asked for (a null source: not asked); on a failed
** allocation nothing is handed back and the record is freed. */
bool gdx__SpansHoldParms(const double *U, int p, int n, const double *T, int np)
{
  for (int i = p, r = 0; i < n; i++) {
    if (!(U[i] < U[i + 1])) continue;
    while (r < np - 1 && !(T[r] > U[i])) r++;
    if (!(r < np - 1 && T[r] < U[i + 1])) return false;
  }
  return true;
}

MSG_ID gdx__HandBackFit(gdx_nurb_curve *c, const double *parms_from, int np,
                        const double *knots_from, int m, double **parms, double **knots,
                        gdx_nurb_curve **out)
{
  double *tp = nullptr, *kp = nullptr;
  MSG_ID st = 0;
  if (parms_from && !(tp = (double *)gdx__Malloc(sizeof(double) * (size_t)np))) st = gdx__NoMemory();
  if (!st && knots_from && !(kp = (double *)gdx__Malloc(sizeof(double) * (size_t)m)))
    st = gdx__NoMemory();
  if (st) {
    gdx__Free(tp);
    gdx__FreeRecord(c);
    return st;
  }
  if (tp) {
    std::memcpy(tp, parms_from, sizeof(double) * (size_t)np);
    *parms = tp;
  }
  if (kp) {
    std::memcpy(kp, knots_from, sizeof(double) * (size_t)m);
    *knots = kp;
  }
  *out = c;
  return 0;
}
