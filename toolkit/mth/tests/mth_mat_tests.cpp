/* Matrices, rotations and the banded solver against closed forms and a
** dense solve. */
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "mth_test_env.h"

// Calls the matrix, rotation and banded-solver functions with small inputs and compares the
// results with products and solutions worked out here, or with DenseSolve. Matrices are flat
// row-major arrays. The band tests depend on an order of calls: mth_MatToBand allocates the band
// and reports its width, mth_BandDecompose works on that array, and mth_BandSolve takes the
// decomposed band. The caller frees the band, also after a refused decomposition.
static const double kPi = std::numbers::pi;

TEST_F(Mth, IdentityOfNonSquareShapes) {
  double m[6];
  // The ones sit at index i * (columns + 1): 0 and 4 for 2 by 3, but 0 and 3 for 3 by 2, whose
  // last row stays zero.
  mth_MatIdentity(2, 3, m);
  double want23[6] = {1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 6; i++) EXPECT_EQ(m[i], want23[i]);
  mth_MatIdentity(3, 2, m);
  double want32[6] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; i++) EXPECT_EQ(m[i], want32[i]);
}

TEST_F(Mth, MatVec3AndItsTranspose) {
  double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10}, v[3] = {1, -1, 2};
  double r[3];
  mth_MatVec3(0, m, v, r);
  EXPECT_EQ(r[0], 5.0);
  EXPECT_EQ(r[1], 11.0);
  EXPECT_EQ(r[2], 19.0);
  // The transposed product runs down the columns: 1 - 4 + 14 = 11. Storing that in v[0] before the
  // other sums are formed would make the second 2*11 - 5 + 16 = 33 instead of 13.
  mth_MatVec3(MTH_F_TRANSPOSE, m, v, v); /* in place */
  EXPECT_EQ(v[0], 11.0);
  EXPECT_EQ(v[1], 13.0);
  EXPECT_EQ(v[2], 17.0);
}

/* All four transposition cases against the written-out product, with row
** strides wider than the rows; every element of R is overwritten. */
TEST_F(Mth, MatMultiplyFourCases) {
  const int m = 2, k = 3, p = 4;
  double A[m][k] = {{1, 2, 3}, {4, 5, 6}};
  double B[k][p] = {{1, 0, 2, -1}, {3, 1, 0, 2}, {-2, 4, 1, 1}};
  double want[m][p];
  for (int i = 0; i < m; i++)
    for (int j = 0; j < p; j++) {
      want[i][j] = 0;
      for (int l = 0; l < k; l++) want[i][j] += A[i][l] * B[l][j];
    }
  const int S = 6; /* stride */
  // A[1][2] = 6 lands in a[1*6 + 2] = a[8] and at[2*6 + 1] = at[13]; cells past a row's width stay
  // unset.
  double a[S * S], at[S * S], b[S * S], bt[S * S];
  for (int i = 0; i < m; i++)
    for (int l = 0; l < k; l++) a[i * S + l] = at[l * S + i] = A[i][l];
  for (int l = 0; l < k; l++)
    for (int j = 0; j < p; j++) b[l * S + j] = bt[j * S + l] = B[l][j];
  struct {
    // Rows and columns describe the matrix as stored, before its transposition flag applies: at is
    // k by m with flag 1.
    const double *a;
    int ar, ac, atr;
    const double *b;
    int br, bc, btr;
  } cases[] = {
      {a, m, k, 0, b, k, p, 0},
      {at, k, m, 1, b, k, p, 0},
      {a, m, k, 0, bt, p, k, 1},
      {at, k, m, 1, bt, p, k, 1},
  };
  for (auto &c : cases) {
    double r[m * S];
    for (double &x : r) x = 1e300;
    ASSERT_EQ(mth_MatMultiply(0, c.a, S, c.ar, c.ac, c.atr, c.b, S, c.br, c.bc, c.btr, r, S), 0);
    for (int i = 0; i < m; i++)
      for (int j = 0; j < p; j++) EXPECT_EQ(r[i * S + j], want[i][j]) << i << j;
  }
  double r[64];
  // Untransposed, a has 3 columns but b is given 4 rows, so the inner dimensions disagree.
  EXPECT_EQ(mth_MatMultiply(0, a, S, m, k, 0, b, S, p, k, 0, r, S), MTH_INVALID_OPT);
}

TEST_F(Mth, RotationMatrixQuarterTurnIsExact) {
  double z[3] = {0, 0, 5}, r[9];
  ASSERT_EQ(mth_RotationMatrix(z, kPi / 2, r), 0);
  double want[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  // std::cos(kPi / 2) is about 6e-17 in doubles, so exact zeros here require the function to snap
  // such residues.
  for (int i = 0; i < 9; i++) EXPECT_EQ(r[i], want[i]) << i;
  double zero[3] = {0, 0, 0};
  // A zero axis is refused, yet r still receives the identity.
  EXPECT_EQ(mth_RotationMatrix(zero, 1.0, r), MTH_ZEROVECTOR);
  for (int i = 0; i < 9; i++) EXPECT_EQ(r[i], i % 4 == 0 ? 1.0 : 0.0);
}

TEST_F(Mth, RotationMatrixAboutASkewAxis) {
  double axis[3] = {1, 2, 2}, u[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3}, r[9];
  const double angle = 0.7;
  mth_RotationMatrix(axis, angle, r);
  double ru[3];
  mth_MatVec3(0, r, u, ru); /* the axis stays */
  for (int i = 0; i < 3; i++) EXPECT_NEAR(ru[i], u[i], 1e-15);
  double v[3] = {2, -1, 0}, rv[3], cross[3]; /* perpendicular to u */
  mth_MatVec3(0, r, v, rv);
  // This angle equals the rotation angle only because v is perpendicular to the axis: 2*1 - 1*2 +
  // 0*2 = 0. The cosine is the same for -0.7, so the cross product below settles the direction.
  EXPECT_NEAR(mth_VecCosAngle(v, rv, 3), std::cos(angle), 1e-15);
  mth_VecCross(v, rv, cross); /* right-handed: v x Rv along +u */
  EXPECT_GT(mth_VecDot(3, cross, u), 0.0);
  double rt[9];
  mth_MatMultiply(0, r, 3, 3, 3, 1, r, 3, 3, 3, 0, rt, 3);
  for (int i = 0; i < 9; i++) EXPECT_NEAR(rt[i], i % 4 == 0 ? 1.0 : 0.0, 1e-15);
}

TEST_F(Mth, FrameFromPoints) {
  double a[3] = {1, 1, 0}, b[3] = {3, 1, 0}, c[3] = {3, 0, 0}, f[9];
  ASSERT_EQ(mth_FrameFromPoints(a, b, c, f), 0);
  // The first axis agrees with b - a = (2, 0, 0). Point c lies on the -y side, yet the third axis
  // is +z, the direction of (c - a) x (b - a) = (0, 0, 2).
  double want[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; i++) EXPECT_EQ(f[i], want[i]) << i;
  double d[3] = {5, 1, 0}; /* collinear */
  EXPECT_EQ(mth_FrameFromPoints(a, b, d, f), MTH_ZEROVECTOR);
}

/* Dense Gaussian elimination with partial pivoting, the reference. */
static std::vector<double> DenseSolve(std::vector<double> m, std::vector<double> b, int n) {
  for (int k = 0; k < n; k++) {
    int piv = k;
    for (int i = k + 1; i < n; i++)
      if (std::fabs(m[i * n + k]) > std::fabs(m[piv * n + k])) piv = i;
    for (int j = 0; j < n; j++) std::swap(m[k * n + j], m[piv * n + j]);
    std::swap(b[k], b[piv]);
    for (int i = k + 1; i < n; i++) {
      double f = m[i * n + k] / m[k * n + k];
      for (int j = k; j < n; j++) m[i * n + j] -= f * m[k * n + j];
      b[i] -= f * b[k];
    }
  }
  std::vector<double> x(n);
  for (int k = n - 1; k >= 0; k--) {
    double s = b[k];
    for (int j = k + 1; j < n; j++) s -= m[k * n + j] * x[j];
    x[k] = s / m[k * n + k];
  }
  return x;
}

TEST_F(Mth, TridiagonalSystemOfFive) {
  /* -x[i-1] + 2 x[i] - x[i+1] with solution 1..5. */
  const int n = 5;
  double m[n * n] = {}, x[n], rhs[n];
  for (int i = 0; i < n; i++) {
    m[i * n + i] = 2;
    if (i > 0) m[i * n + i - 1] = -1;
    if (i + 1 < n) m[i * n + i + 1] = -1;
  }
  double want[n] = {1, 2, 3, 4, 5};
  for (int i = 0; i < n; i++) {
    rhs[i] = 0;
    for (int j = 0; j < n; j++) rhs[i] += m[i * n + j] * want[j];
  }
  // The width goes in as a minimum and comes back as the one used: 0 grows to 1 here, while
  // BandGivenWiderThanNeeded keeps its 2.
  int bw = 0;
  double *band = nullptr;
  ASSERT_EQ(mth_MatToBand(0, m, n, n, &bw, &band), 0);
  EXPECT_EQ(bw, 1);
  ASSERT_EQ(mth_BandDecompose(0, band, n, bw), 0);
  ASSERT_EQ(mth_BandSolve(0, band, n, bw, rhs, x), 0);
  for (int i = 0; i < n; i++) EXPECT_NEAR(x[i], want[i], 1e-13);
  std::free(band);
}

/* Diagonally dominant banded systems of several sizes and bandwidths:
** the band solve agrees with the dense one, also when x is the right side. */
TEST_F(Mth, BandSolveAgreesWithDenseSolve) {
  std::mt19937 rng(4711);
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  struct {
    int n, bw;
  } cases[] = {{1, 0}, {2, 1}, {7, 2}, {12, 3}, {30, 5}, {6, 5}, {9, 0}};
  for (auto &c : cases) {
    int n = c.n;
    std::vector<double> m(n * n, 0.0), b(n);
    for (int i = 0; i < n; i++) {
      for (int j = std::max(0, i - c.bw); j <= std::min(n - 1, i + c.bw); j++) m[i * n + j] = val(rng);
      // A row has at most 2 * bw off-diagonal entries, each at most 1 in size, and the diagonal is
      // at least 2 * bw + 0.5. That dominance keeps the pivots away from zero without row
      // exchanges.
      m[i * n + i] = 2.0 * c.bw + 1.5 + val(rng);
      b[i] = 10 * val(rng);
    }
    std::vector<double> want = DenseSolve(m, b, n);
    int bw = 0;
    double *band = nullptr;
    ASSERT_EQ(mth_MatToBand(0, m.data(), n, n, &bw, &band), 0);
    EXPECT_EQ(bw, c.bw);
    ASSERT_EQ(mth_BandDecompose(0, band, n, bw), 0);
    std::vector<double> x = b;
    ASSERT_EQ(mth_BandSolve(0, band, n, bw, x.data(), x.data()), 0);
    for (int i = 0; i < n; i++) EXPECT_NEAR(x[i], want[i], 1e-12) << n << " " << i;
    std::free(band);
  }
}

TEST_F(Mth, BandGivenWiderThanNeeded) {
  double m[9] = {4, 1, 0, 1, 4, 1, 0, 1, 4}, b[3] = {5, 6, 5}, x[3];
  int bw = 2;
  double *band = nullptr;
  ASSERT_EQ(mth_MatToBand(0, m, 3, 3, &bw, &band), 0);
  EXPECT_EQ(bw, 2);
  ASSERT_EQ(mth_BandDecompose(0, band, 3, bw), 0);
  mth_BandSolve(0, band, 3, bw, b, x);
  for (double v : x) EXPECT_NEAR(v, 1.0, 1e-15);
  std::free(band);
}

// The first two matrices are invertible (determinants -2 and -1) but are refused because a pivot
// vanishes in the given row order, so callers cannot count on row exchanges. The third is truly
// singular: its pivots are 1, 5 - 4 = 1 and 9 - 9 = 0. The last shows that a pivot of 1e-10
// already counts as zero.
TEST_F(Mth, SingularBandSystemsAreRefused) {
  struct {
    int n;
    double m[16];
  } cases[] = {
      {3, {0, 1, 0, 1, 2, 1, 0, 1, 2}},               /* zero first pivot */
      {3, {1, 1, 0, 1, 1, 1, 0, 1, 2}},               /* zero second pivot */
      {3, {1, 2, 0, 2, 5, 3, 0, 3, 9}},               /* zero last diagonal */
      {4, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}}, /* diagonal, bw 0 */
      {1, {1e-10}},                                   /* n = 1 */
  };
  for (auto &c : cases) {
    int bw = 0;
    double *band = nullptr;
    ASSERT_EQ(mth_MatToBand(0, c.m, c.n, c.n, &bw, &band), 0);
    EXPECT_EQ(mth_BandDecompose(0, band, c.n, bw), MTH_SINGULAREQS) << c.n << " " << c.m[0];
    std::free(band);
  }
  EXPECT_EQ(msg_PendingCount(), 0); /* a status, not an issued message */
}

TEST_F(Mth, MatToBandRefusesEmptyMatrix) {
  int bw = 0;
  // band starts non-null so that the null below proves the refusal wrote it.
  double *band = (double *)1, m[1] = {1};
  EXPECT_EQ(mth_MatToBand(0, m, 1, 0, &bw, &band), MTH_INVALID_OPT);
  EXPECT_EQ(band, nullptr);
}
