/*
** gdx__LsqFitBSpline.cpp -- the non-rational B-spline of ncp control
** points and order k that fits n points at given parameters by least
** squares over given knots, its end control points on the first and last
** point.
**
** The ncp - 2 inner control points solve the normal equations of the
** n - 2 inner points, whose right sides lose the fixed ends' share.  The
** basis rows and the factorised band depend only on the parameters and
** the knots, so a call with GDX__LSQ_BUILD keeps them in a workspace and
** later calls over the same parameters and knots (the rows and columns of
** a surface grid) form only the right sides and solve: no allocation and
** no basis evaluation.
**
** The arguments are checked before the band is booked, since row ranges
** and band indices come from them: ncp and order at least 2, order at
** most ncp and 31, ncp below n, finite non-decreasing knots with a range
** of non-zero length, parameters non-decreasing inside [knots[p],
** knots[ncp]], and a reuse call with the workspace of a fit of the same
** counts.  Failures are BADDATA, nothing written.
*/
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

namespace {

/* The workspace: this head, then the doubles (basis rows, the inner
** points' right sides, the normal right sides, one solve column, the
** band), then the ints (first unknown of each row, row range of each
** unknown). */
struct LsqHead {
  uint32_t magic;
  int32_t n, ncp, order, uniform, qc;
};
constexpr uint32_t LSQ_MAGIC = 0x4c53514bu;

struct LsqView {
  double *basis, *rhs, *b, *col, *band;
  int *first, *range;
};

size_t LsqDoubles(int n, int ncp, int order, int qc) {
  const size_t rows = (size_t)(n - 2), N = (size_t)(ncp - 2);
  return rows * (size_t)order + rows * 3 + N * 3 + N + N * (size_t)(2 * qc + 1);
}

size_t LsqInts(int n, int ncp) { return (size_t)(n - 2) + 2 * (size_t)(ncp - 2); }

LsqView LsqLayout(LsqHead *h) {
  const size_t rows = (size_t)(h->n - 2), N = (size_t)(h->ncp - 2);
  LsqView v;
  v.basis = (double *)(h + 1);
  v.rhs = v.basis + rows * (size_t)h->order;
  v.b = v.rhs + rows * 3;
  v.col = v.b + N * 3;
  v.band = v.col + N;
  v.first = (int *)(v.band + N * (size_t)(2 * h->qc + 1));
  v.range = v.first + rows;
  return v;
}

}  // namespace

MSG_ID gdx__LsqFitBSpline(int flags, const double *points, int n, const double *parms,
                          const double *knots, int ncp, int order, void **workspace,
                          double *ctrl_pts) {
  const bool build = (flags & GDX__LSQ_BUILD) != 0;
  const bool uniform = (flags & GDX__LSQ_UNIFORM) != 0;
  if (!points || !parms || !knots || !workspace || !ctrl_pts || ncp < 2 || order < 2 ||
      order > ncp || order > GDX__MAX_ORDER || ncp >= n)
    return GDX_BADDATA;
  const int p = order - 1, m = ncp + order;
  for (int i = 0; i < m; i++)
    if (!std::isfinite(knots[i]) || (i && knots[i] < knots[i - 1])) return GDX_BADDATA;
  if (!(knots[p] < knots[ncp])) return GDX_BADDATA;
  for (int i = 0; i < n; i++)
    if (!(parms[i] >= knots[p] && parms[i] <= knots[ncp]) || (i && parms[i] < parms[i - 1]))
      return GDX_BADDATA;
  const double *Q0 = points, *Q1 = points + 3 * (size_t)(n - 1);

  /* Two control points: the ends. */
  if (ncp == 2) {
    for (int c = 0; c < 3; c++) {
      ctrl_pts[c] = Q0[c];
      ctrl_pts[4 + c] = Q1[c];
    }
    ctrl_pts[3] = ctrl_pts[7] = 1.0;
    return 0;
  }
  if (uniform && order != 4) return GDX_BADDATA;

  const int rows = n - 2, N = ncp - 2, qc = p < N - 1 ? p : N - 1;
  LsqHead *h;
  if (build) {
    std::free(*workspace);
    *workspace = nullptr;
    const size_t bytes =
        sizeof(LsqHead) + sizeof(double) * LsqDoubles(n, ncp, order, qc) + sizeof(int) * LsqInts(n, ncp);
    h = (LsqHead *)gdx__Malloc(bytes);
    if (!h) return gdx__NoMemory();
    *h = {LSQ_MAGIC, n, ncp, order, uniform, qc};
  } else {
    h = (LsqHead *)*workspace;
    if (!h || h->magic != LSQ_MAGIC || h->n != n || h->ncp != ncp || h->order != order ||
        h->uniform != (int)uniform)
      return GDX_BADDATA;
  }
  LsqView v = LsqLayout(h);
  auto fail = [&](MSG_ID st) {
    if (build) gdx__Free(h);
    return st;
  };

  if (build) {
    /* Basis rows: the order values of each inner point's span, the first
    ** of them belonging to control point span - p (unknown span - p - 1). */
    const double hu = m > 7 ? knots[7] - knots[6] : 0.0;
    for (int i = 0; i < N; i++) {
      v.range[2 * i] = rows;
      v.range[2 * i + 1] = -1;
    }
    for (int r = 0; r < rows; r++) {
      const double t = parms[r + 1];
      const int span = gdx__FindKnotSpan(0, knots, m, order, t);
      double *row = v.basis + (size_t)r * order;
      if (uniform && span > 5 && span < p + ncp - 6 && hu > 0.0)
        gdx__EvalUniformCubicBasis(knots, hu, span, t, row);
      else
        gdx__EvalBasisDerivs(knots, span, p, t, 0, row);
      v.first[r] = span - p - 1;
      for (int j = 0; j <= p; j++) {
        const int u = span - p - 1 + j;
        if (u < 0 || u >= N) continue;
        if (r < v.range[2 * u]) v.range[2 * u] = r;
        v.range[2 * u + 1] = r;
      }
    }
    /* An inner control point that no inner point reaches leaves the
    ** system singular. */
    for (int i = 0; i < N; i++)
      if (v.range[2 * i] > v.range[2 * i + 1]) return fail(GDX_SINGULAREQS);
    double *band = v.band;
    MSG_ID st = gdx__BuildNormalBand(rows, N, p, v.basis, v.first, v.range, &band);
    if (!st) st = mth_BandDecompose(0, band, N, qc);
    if (st) return fail(st);
  }

  /* Right sides: each inner point less the fixed ends' share of it. */
  for (int r = 0; r < rows; r++) {
    const double *row = v.basis + (size_t)r * order, *Q = points + 3 * (size_t)(r + 1);
    double *y = v.rhs + 3 * (size_t)r;
    y[0] = Q[0];
    y[1] = Q[1];
    y[2] = Q[2];
    for (int j = 0; j <= p; j++) {
      const int ctrl = v.first[r] + 1 + j;
      const double *E = ctrl == 0 ? Q0 : ctrl == ncp - 1 ? Q1 : nullptr;
      if (E)
        for (int c = 0; c < 3; c++) y[c] -= row[j] * E[c];
    }
  }
  std::memset(v.b, 0, sizeof(double) * 3 * (size_t)N);
  for (int r = 0; r < rows; r++) {
    const double *row = v.basis + (size_t)r * order, *y = v.rhs + 3 * (size_t)r;
    for (int j = 0; j <= p; j++) {
      const int u = v.first[r] + j;
      if (u < 0 || u >= N) continue;
      double *bu = v.b + 3 * (size_t)u;
      bu[0] += row[j] * y[0];
      bu[1] += row[j] * y[1];
      bu[2] += row[j] * y[2];
    }
  }

  /* One solve per coordinate; the ends are the first and last point. */
  for (int c = 0; c < 3; c++) {
    for (int i = 0; i < N; i++) v.col[i] = v.b[3 * (size_t)i + c];
    mth_BandSolve(0, v.band, N, qc, v.col, v.col);
    for (int i = 0; i < N; i++) ctrl_pts[4 * (size_t)(i + 1) + c] = v.col[i];
  }
  for (int c = 0; c < 3; c++) {
    ctrl_pts[c] = Q0[c];
    ctrl_pts[4 * (size_t)(ncp - 1) + c] = Q1[c];
  }
  for (int i = 0; i < ncp; i++) ctrl_pts[4 * (size_t)i + 3] = 1.0;
  if (build) *workspace = h;
  return 0;
}
