/* The numeric kernels under curve evaluation: knot-span and breakpoint
** search, reduction by whole periods, trim-parameter mappings, the
** polynomial and rational helpers, the basis functions and the spline
** kernel. */
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "curve_fixture.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

namespace {

/* The span by its definition: right U[i] <= t < U[i + 1], left U[i] < t
** <= U[i + 1], clamped to the first and last non-empty span. */
int SpanByDefinition(const std::vector<double> &U, int k, double t, bool left) {
  const int m = (int)U.size();
  if (t <= U[k - 1]) {
    int i = k - 1;
    while (i < m - k - 1 && U[i + 1] == U[k - 1]) i++;
    return i;
  }
  if (t >= U[m - k]) {
    int i = m - k - 1;
    while (i > k - 1 && U[i] == U[m - k]) i--;
    return i;
  }
  for (int i = k - 1; i <= m - k - 1; i++)
    if (left ? U[i] < t && t <= U[i + 1] : U[i] <= t && t < U[i + 1]) return i;
  return -1;
}

TEST_F(GeoTest, KnotSpansAreTheSameForEverySearchAndRunOfEqualKnots) {
  /* Short vectors (linear search) and a long one (bisection), with runs
  ** of equal knots inside and at the ends. */
  std::vector<std::pair<std::vector<double>, int>> cases = {
      {{0, 0, 0, 0.5, 0.5, 1, 1, 1}, 3},
      {{0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 3, 3}, 4},
      {{0, 1, 2, 3, 4, 5, 6, 7}, 4},           /* unclamped */
      {{0, 1, 1, 1, 4, 5, 5, 6, 7, 7, 7}, 3},  /* unclamped with runs */
      {{0, 1}, 1},                             /* degree 0, one span */
  };
  std::vector<double> big;
  for (int i = 0; i < 4; i++) big.push_back(0);
  for (int v = 1; v < 60; v++)
    for (int r = 0; r < 1 + v % 3; r++) big.push_back(v * 0.25);
  for (int i = 0; i < 4; i++) big.push_back(15);
  ASSERT_GE(big.size(), 100u);
  cases.push_back({big, 4});

  for (const auto &[U, k] : cases) {
    const int m = (int)U.size();
    std::vector<double> ts;
    for (double u : U) ts.insert(ts.end(), {u, u + 0.1, u - 0.1});
    for (double t : ts)
      for (bool left : {false, true}) {
        const int want = SpanByDefinition(U, k, t, left);
        const int flags = left ? GDX_PARM_LEFT : 0;
        EXPECT_EQ(gdx__FindKnotSpan(flags, U.data(), m, k, t), want)
            << m << " knots, order " << k << ", t = " << t << (left ? " left" : "");
        EXPECT_EQ(gdx__FindKnotSpan(left ? GDX_PARM_LEFT_V : 0, U.data(), m, k, t), want);
        EXPECT_EQ(gdx__FindKnotSpanLinear(U.data(), m - 1, k, t, left ? -1 : 1), want)
            << "linear: " << m << " knots, t = " << t;
        /* Always a span of non-zero length inside the valid range. */
        EXPECT_LT(U[want], U[want + 1]);
        EXPECT_GE(want, k - 1);
        EXPECT_LE(want, m - k - 1);
      }
  }
}

TEST_F(GeoTest, BreakpointSegments) {
  const double bp[] = {0, 1, 1, 2, 4};
  struct Row {
    double t;
    int flags, want;
  };
  const Row rows[] = {
      {0, 0, 0},   {0, GDX_PARM_LEFT, 0}, {0.5, 0, 0}, {1, 0, 2},  {1, GDX_PARM_LEFT, 0},
      {1.5, 0, 2}, {2, 0, 3},             {2, GDX_PARM_LEFT_V, 2}, {4, 0, 3}, {4, GDX_PARM_LEFT, 3},
      {-0.1, 0, -1}, {4.1, 0, -1},        {std::numeric_limits<double>::quiet_NaN(), 0, -1},
  };
  for (const Row &r : rows)
    EXPECT_EQ(gdx__FindBreakpointSpan(r.flags, 5, bp, r.t), r.want) << "t = " << r.t << " flags " << r.flags;
  /* Breakpoints out of order never give a segment that does not hold t. */
  const double bad[] = {0, 3, 2, 5};
  for (double t : {0.5, 1.5, 2.5, 4.0}) {
    const int j = gdx__FindBreakpointSpan(0, 4, bad, t);
    if (j >= 0) {
      EXPECT_LE(bad[j], t);
      EXPECT_LE(t, bad[j + 1]);
    }
  }
  EXPECT_EQ(gdx__FindBreakpointSpan(0, 1, bp, 0), -1) << "one breakpoint, no segment";
}

/* The reduction agrees with adding or subtracting the period one at a
** time, and takes constant time for any value. */
TEST_F(GeoTest, ReductionByWholePeriods) {
  auto loop = [](double x, double lo, double hi, double tol) {
    const double p = hi - lo;
    while (x < lo - tol) x += p;
    while (x > hi + tol) x -= p;
    return x;
  };
  const double tol = 1e-8;
  for (double x : {-7.3, -2.0, -0.5, -1e-9, 0.0, 1.0, 3.0, 3.0 + 1e-9, 3.5, 9.1, 12.0, 25.75})
    EXPECT_NEAR(gdx__ReduceByPeriod(x, 0.0, 3.0, tol), loop(x, 0.0, 3.0, tol), 1e-13) << x;
  /* Huge values: no endless loop, a value inside the range. */
  for (double x : {1e300, -1e300, 1e17}) {
    const double r = gdx__ReduceByPeriod(x, 0.0, 2 * kPi, tol);
    EXPECT_GE(r, -tol);
    EXPECT_LE(r, 2 * kPi + tol);
  }
  /* A period that is zero, negative or not finite counts as open. */
  EXPECT_EQ(gdx__ReduceByPeriod(7.0, 1.0, 1.0, tol), 7.0);
  EXPECT_EQ(gdx__ReduceByPeriod(7.0, 2.0, 1.0, tol), 7.0);
  EXPECT_EQ(gdx__ReduceByPeriod(7.0, 0.0, HUGE_VAL, tol), 7.0);
  EXPECT_EQ(gdx__ReduceByPeriod(7.0, 0.0, std::numeric_limits<double>::quiet_NaN(), tol), 7.0);
}

TEST_F(GeoTest, TrimParametersBothWays) {
  const double r[2] = {0, 2 * kPi};
  struct Row {
    const char *what;
    int closed, sense;
    double t0, s, t;
  };
  const Row rows[] = {
      {"sense 1", 0, 1, 1.0, 0.5, 1.5},
      {"sense 0", 0, 0, 1.0, 0.5, 0.5},
      {"sense 0 through the seam of a closed base", 1, 0, 0.5, 1.0, 2 * kPi - 0.5},
      {"sense 1 through the seam", 1, 1, 6.0, 1.0, 7.0 - 2 * kPi},
      {"open base: no wrap", 0, 0, 0.5, 1.0, -0.5},
  };
  for (const Row &w : rows) {
    double t, s;
    EXPECT_EQ(gdx__TrimToBaseParm(0, w.s, w.closed, w.sense, w.t0, r, &t), 0);
    EXPECT_NEAR(t, w.t, 1e-14) << w.what;
    EXPECT_EQ(gdx__BaseToTrimParm(0, w.t, w.closed, w.sense, w.t0, r, &s), 0);
    EXPECT_NEAR(s, w.s, 1e-14) << w.what;
  }
  /* A closed base of zero period counts as open (no endless loop). */
  const double point[2] = {3, 3};
  double t;
  gdx__TrimToBaseParm(0, 5.0, 1, 1, 3.0, point, &t);
  EXPECT_EQ(t, 8.0);
}

TEST_F(GeoTest, PolynomialAndRationalHelpers) {
  /* (1 + 2u + 3u^2, -u^3, 4) */
  const double rows[4][3] = {{1, 0, 4}, {2, 0, 0}, {3, 0, 0}, {0, -1, 0}};
  gdx_point d[6];
  ASSERT_EQ(gdx__EvalSplineSegDerivs(rows, 3, 2.0, 5, d), 0);
  const double want[6][3] = {{17, -8, 4}, {14, -12, 0}, {6, -12, 0}, {0, -6, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int k = 0; k < 6; k++)
    for (int c = 0; c < 3; c++) EXPECT_EQ(d[k][c], want[k][c]) << k << " " << c;
  double diff[3][3];
  gdx__DiffPolyCoefs(3, rows, diff);
  EXPECT_EQ(diff[2][1], -3);
  EXPECT_EQ(gdx__EvalSplineSegDerivs(rows, 31, 0.0, 1, d), GDX_BADDATA);

  /* A / w with w = 1 + u, A = (u, 1, 0): C = (u / (1 + u), 1 / (1 + u)). */
  const double u = 0.5, w[3] = {1 + u, 1, 0};
  const gdx_point A[3] = {{u, 1, 7}, {1, 0, 7}, {0, 0, 7}};
  gdx_point C[3];
  ASSERT_EQ(gdx__RationalDerivs(A, w, 2, 1, C), 0);
  EXPECT_DOUBLE_EQ(C[0][0], u / (1 + u));
  EXPECT_DOUBLE_EQ(C[1][0], 1 / ((1 + u) * (1 + u)));
  EXPECT_DOUBLE_EQ(C[2][1], 2 / ((1 + u) * (1 + u) * (1 + u)));
  for (int k = 0; k < 3; k++) EXPECT_EQ(C[k][2], 0) << "two-dimensional: z is 0";
  const double w0[1] = {0.5e-13};
  EXPECT_EQ(gdx__RationalDerivs(A, w0, 0, 0, C), GDX_BADDATA);
}

/* The basis functions sum to one and are non-negative; their derivative
** rows sum to zero; rows above the degree are zero. */
TEST_F(GeoTest, BasisFunctionsPartitionUnity) {
  const std::vector<double> U = {0, 0, 0, 0, 0.2, 0.5, 0.5, 0.9, 1, 1, 1, 1};
  const int p = 3;
  for (double u : {0.0, 0.1, 0.2, 0.3, 0.5, 0.7, 0.95, 1.0}) {
    const int i = gdx__FindKnotSpan(0, U.data(), (int)U.size(), p + 1, u);
    double N[6 * 4];
    gdx__EvalBasisDerivs(U.data(), i, p, u, 5, N);
    double sum = 0;
    for (int r = 0; r <= p; r++) {
      EXPECT_GE(N[r], 0);
      sum += N[r];
    }
    EXPECT_NEAR(sum, 1, 1e-15) << u;
    for (int k = 1; k <= 5; k++) {
      double s = 0, big = 0;
      for (int r = 0; r <= p; r++) {
        s += N[k * (p + 1) + r];
        big = std::max(big, std::fabs(N[k * (p + 1) + r]));
      }
      EXPECT_NEAR(s, 0, 1e-12 * (1 + big)) << u << " order " << k;
      if (k > p) {
        EXPECT_EQ(big, 0) << "above the degree";
      }
    }
  }
  double one[2];
  const double U0[] = {0, 1};
  gdx__EvalBasisDerivs(U0, 0, 0, 0.5, 1, one);
  EXPECT_EQ(one[0], 1);
  EXPECT_EQ(one[1], 0);
}

TEST_F(CurveTest, SplineKernelMovesOutsideParametersByWholeRangeLengths) {
  /* Over [0, 4]: x = t in each segment's own polynomial. */
  MDA_PTR s = Spline(1, {0, 1, 4}, {{0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}});
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, s, &rec), 0);
  const gdx_spline_curve *sc = (const gdx_spline_curve *)rec;
  gdx_point d[2];
  ASSERT_EQ(gdx__SplineCurveDerivsKernel(0, sc, -1.0, 1, d), 0);
  EXPECT_EQ(d[0][0], 3) << "-1 is 3 one range length on";
  ASSERT_EQ(gdx__SplineCurveDerivsKernel(0, sc, 5.0, 1, d), 0);
  EXPECT_EQ(d[0][0], 1) << "5 is 1 one range length back";
  ASSERT_EQ(gdx__SplineCurveDerivsKernel(0, sc, 1e300, 0, d), 0) << "any value, constant time";
  EXPECT_GE(d[0][0], 0);
  EXPECT_LE(d[0][0], 4);
  /* The first and last breakpoints, and the side at the inner one. */
  ASSERT_EQ(gdx__SplineCurveDerivsKernel(0, sc, 0.0, 0, d), 0);
  EXPECT_EQ(d[0][0], 0);
  ASSERT_EQ(gdx__SplineCurveDerivsKernel(0, sc, 4.0, 0, d), 0);
  EXPECT_EQ(d[0][0], 4);
  /* The checked twin refuses what the kernel moves. */
  EXPECT_EQ(gdx__SplineCurveDerivsAt(0, sc, 0, 5.0, d), GDX_PARMOUTOFRANGE);
  EXPECT_EQ(mda_UnlockEntity(0, s), 0);
  msg_DiscardPending();
}

}  // namespace
