/*
** gdx__ReduceNurbDegree.cpp -- lowers the degree of a NURB curve one step
** at a time while the result stays within a tolerance of the curve as it
** came in.
**
** A step reduces each Bezier segment on its own (least squares of the
** lower degree with both end points kept, on the homogeneous points),
** strings the segments together with C0 joints, and removes the joint
** knots again as far as the original continuity and the tolerance allow.
** Each span is checked against the original curve at the fractions
** 0.211325, 0.5 and 0.788675, and beside every removed knot at the
** middles of its two neighbouring spans; the first distance beyond the
** tolerance ends the call (status 0) with the curve at its last accepted
** degree.  dev receives the largest distance of the accepted steps.
*/
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

namespace {

/* Bezier points of degree p - 1 (p of them) for p + 1 points (dimension
** 4): ends kept, the inner points by least squares of the elevation. */
bool ReduceSegment(int p, const double *P, double *Q) {
  for (int d = 0; d < 4; d++) {
    Q[d] = P[d];
    Q[4 * (p - 1) + d] = P[4 * p + d];
  }
  const int N = p - 2; /* unknowns Q1 .. Q(p-2) */
  if (N <= 0) return true;
  /* Row i (0..p) of the elevation: P_i = (i/p) Q_{i-1} + (1 - i/p) Q_i. */
  std::vector<double> A((size_t)N * N, 0.0), B((size_t)N * 4, 0.0);
  for (int i = 0; i <= p; i++) {
    double coef[2] = {(double)i / p, 1.0 - (double)i / p}; /* of Q_{i-1}, Q_i */
    int idx[2] = {i - 1, i};
    double rhs[4];
    for (int d = 0; d < 4; d++) rhs[d] = P[4 * i + d];
    for (int a = 0; a < 2; a++) {
      const int q = idx[a];
      if (q == 0 || q == p - 1) {
        for (int d = 0; d < 4; d++) rhs[d] -= coef[a] * Q[4 * q + d];
        coef[a] = 0.0;
      }
    }
    for (int a = 0; a < 2; a++) {
      const int ua = idx[a] - 1;
      if (coef[a] == 0.0 || ua < 0 || ua >= N) continue;
      for (int b = 0; b < 2; b++) {
        const int ub = idx[b] - 1;
        if (coef[b] == 0.0 || ub < 0 || ub >= N) continue;
        A[(size_t)ua * N + ub] += coef[a] * coef[b];
      }
      for (int d = 0; d < 4; d++) B[(size_t)ua * 4 + d] += coef[a] * rhs[d];
    }
  }
  /* Gaussian elimination with partial pivoting (N at most 28). */
  for (int k = 0; k < N; k++) {
    int piv = k;
    for (int i = k + 1; i < N; i++)
      if (std::fabs(A[(size_t)i * N + k]) > std::fabs(A[(size_t)piv * N + k])) piv = i;
    if (std::fabs(A[(size_t)piv * N + k]) < 1e-14) return false;
    if (piv != k) {
      for (int j = 0; j < N; j++) std::swap(A[(size_t)k * N + j], A[(size_t)piv * N + j]);
      for (int d = 0; d < 4; d++) std::swap(B[(size_t)k * 4 + d], B[(size_t)piv * 4 + d]);
    }
    for (int i = k + 1; i < N; i++) {
      const double f = A[(size_t)i * N + k] / A[(size_t)k * N + k];
      for (int j = k; j < N; j++) A[(size_t)i * N + j] -= f * A[(size_t)k * N + j];
      for (int d = 0; d < 4; d++) B[(size_t)i * 4 + d] -= f * B[(size_t)k * 4 + d];
    }
  }
  for (int i = N - 1; i >= 0; i--)
    for (int d = 0; d < 4; d++) {
      double s = B[(size_t)i * 4 + d];
      for (int j = i + 1; j < N; j++) s -= A[(size_t)i * N + j] * Q[4 * (j + 1) + d];
      Q[4 * (i + 1) + d] = s / A[(size_t)i * N + i];
    }
  return true;
}

}  // namespace

MSG_ID gdx__ReduceNurbDegree(int flags, gdx_nurb_curve *c, int steps, double tol, double *dev) {
  (void)flags;
  *dev = 0.0;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (!(tol >= 0.0) || !std::isfinite(tol)) return gdx__Error(GDX_BADDATA);
  gdx_nurb_curve *orig = nullptr;
  if ((st = gdx__CopyNurbCurve(0, gdx__RecordModel(c), c, &orig))) return st;
  struct Free {
    gdx_nurb_curve *r;
    ~Free() { gdx__FreeRecord(r); }
  } free_orig{orig};
  const bool rational = c->rational;
  double worst_all = 0.0;
  try {
    for (int step = 0; step < steps && c->degree >= 2; step++) {
      const int p = c->degree;
      gdx__Net net, bez;
      int segs = 0;
      if ((st = gdx__NetFromCurve(c, &net))) return st;
      if (!rational)
        for (int i = 0; i < net.n; i++) net.P[4 * (size_t)i + 3] = 1.0;
      if ((st = gdx__NetBezierPieces(&net, &bez, &segs))) return st;
      /* The knots' multiplicities in the curve, at each break. */
      std::vector<int> mult(segs + 1, 0);
      for (int j = 1; j < segs; j++)
        for (int i = 0; i < c->num_of_knots; i++) mult[j] += std::fabs(c->knots[i] - bez.U[j]) <= KNOT_TOL;
      const int q = p - 1, n = segs * q + 1, m = n + q + 1;
      std::vector<double> U, P(4 * (size_t)n), Q(4 * (size_t)p);
      for (int i = 0; i <= q; i++) U.push_back(bez.U[0]);
      for (int j = 1; j < segs; j++)
        for (int i = 0; i < q; i++) U.push_back(bez.U[j]);
      for (int i = 0; i <= q; i++) U.push_back(bez.U[segs]);
      bool ok = true;
      for (int j = 0; j < segs && ok; j++) {
        ok = ReduceSegment(p, bez.P + 4 * (size_t)(p + 1) * j, Q.data());
        for (int i = 0; i < p && ok; i++)
          for (int d = 0; d < 4; d++) P[4 * (size_t)(j * q + i) + d] = Q[4 * i + d];
      }
      if (!ok || (int)U.size() != m) break;
      gdx_nurb_curve *cand = nullptr;
      if ((st = gdx__NewNurbCurve(gdx__RecordModel(c), q, n, &cand))) return st;
      struct FreeC {
        gdx_nurb_curve *r;
        ~FreeC() { gdx__FreeRecord(r); }
      } free_cand{cand};
      std::copy(U.begin(), U.end(), cand->knots);
      std::copy(P.begin(), P.end(), cand->ctrl_pts);
      cand->rational = rational;
      cand->bounds[0] = U.front();
      cand->bounds[1] = U.back();
      /* Distance to the original at t. */
      double worst = 0.0;
      auto off = [&](double t) -> MSG_ID {
        gdx_point A[1], B[1];
        MSG_ID s2 = gdx__NurbCurveDerivsKernel(0, cand, t, 0, A);
        if (!s2) s2 = gdx__NurbCurveDerivsKernel(0, orig, t, 0, B);
        if (s2) return s2;
        worst = std::max(worst, mth_Distance(3, A[0], B[0]));
        return 0;
      };
      for (int j = 0; j < segs && worst <= tol; j++) {
        const double a = bez.U[j], b = bez.U[j + 1];
        for (double f : {0.211325, 0.5, 0.788675})
          if ((st = off(a + f * (b - a)))) return st;
      }
      /* Joint knots removed again as far as the curve's continuity and
      ** the tolerance allow. */
      for (int j = 1; j < segs && worst <= tol; j++) {
        const int most = q - std::max(mult[j] - 1, 0);
        if (most <= 0) continue;
        int removed = 0;
        if ((st = gdx__RemoveNurbKnot(0, cand, bez.U[j], most, tol, &removed))) return st;
        if (removed) {
          const double a = bez.U[j - 1], b = bez.U[j], e = bez.U[j + 1];
          if ((st = off((a + b) / 2)) || (st = off((b + e) / 2))) return st;
        }
      }
      if (worst > tol) break;
      if ((st = gdx__SetNurbCurveArrays(c, cand->num_of_knots, cand->knots, cand->num_of_ctrl_pts,
                                        cand->ctrl_pts)))
        return st;
      c->degree = q;
      c->order = q + 1;
      worst_all = std::max(worst_all, worst);
    }
  } catch (...) {
    return gdx__NoMemory();
  }
  *dev = worst_all;
  return 0;
}
