/* Power matrices, the normal band of a least-squares fit, averaged knots
** and the end-fixed least-squares NURB fit: a fit to points sampled from a
** B-spline with the fit's own knots gives that B-spline back. */
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"
#include "geometry/splines/gdx_splines.h"

namespace {

// Checks the steps of a least-squares curve fit one by one, then the whole fit. The step tests
// pass plain arrays and compare the results with values worked out independently. The fit tests
// sample points from a known curve or helix, hand them to the fit, and compare the curve that
// comes back. Parameters and knots go in by address with a flag: 1 marks arrays the test supplies,
// 0 asks for computed ones that the test then frees, and -1 goes with null arrays.
TEST_F(GeoTest, PowerMatricesAreInverse) {
  for (int n = 1; n <= GDX__MAX_ORDER; n++) {
    double **M = nullptr, **Mi = nullptr;
    ASSERT_EQ(gdx__BezierPowerMatrix(0, n, &M), 0);
    ASSERT_EQ(gdx__BezierPowerMatrix(1, n, &Mi), 0);
    for (int i = 0; i < n; i++) {
      // Column 0 turns the constant 1 into Bernstein coefficients, which are all 1. The last row
      // gives the value at t = 1, the plain sum of the power coefficients. Both hold without
      // rounding, hence the exact comparison.
      EXPECT_EQ(Mi[i][0], 1.0) << n;
      EXPECT_EQ(Mi[n - 1][i], 1.0) << n;
      for (int j = 0; j <= i; j++) {
        double v = 0.0, scale = 0.0;
        // Both matrices are lower triangular, so only k from j to i can contribute to the product.
        for (int k = j; k <= i; k++) {
          v += M[i][k] * Mi[k][j];
          // The terms alternate in sign and cancel, so the error allowed follows the sum of their
          // sizes. For the cubic at (2, 0) the terms are 3 - 6 + 3 = 0, while scale is 12.
          scale += std::fabs(M[i][k] * Mi[k][j]);
        }
        EXPECT_NEAR(v, i == j ? 1.0 : 0.0, 1e-15 * scale) << "order " << n << " (" << i << ", " << j << ")";
      }
    }
    gdx__FreeBasisMatrix(0, M);
    gdx__FreeBasisMatrix(0, Mi);
  }
  /* The cubic: Bernstein to power. */
  double **M;
  ASSERT_EQ(gdx__BezierPowerMatrix(0, 4, &M), 0);
  // Row i holds the coefficients of t^i and column j belongs to control point j: column 0 is (1 -
  // t)^3 = 1 - 3t + 3t^2 - t^3.
  const double want[4][4] = {{1, 0, 0, 0}, {-3, 3, 0, 0}, {3, -6, 3, 0}, {-1, 3, -3, 1}};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j <= i; j++) EXPECT_EQ(M[i][j], want[i][j]);
  gdx__FreeBasisMatrix(0, M);
  EXPECT_EQ(gdx__BezierPowerMatrix(0, 32, &M), GDX_BADDATA);
  EXPECT_EQ(gdx__BezierPowerMatrix(0, 0, &M), GDX_BADDATA);
}

/* The band is the dense A^T A of the basis rows, within the band. */
TEST_F(GeoTest, NormalBandIsTheProductOfTheBasisRows) {
  std::mt19937 g(11);
  const int np = 40, n = 12, q = 3;
  // Each row stores q + 1 values; entry j of row r belongs to unknown first[r] + j.
  std::vector<double> basis(np * (q + 1));
  std::vector<int> first(np), range(2 * n);
  std::uniform_real_distribution<double> x(0.0, 1.0);
  for (int r = 0; r < np; r++) {
    // Integer division makes first run from -1 for rows 0 to 3 up to 8 for the last rows, whose
    // final entry then falls on unknown 11, the last one.
    first[r] = -1 + r * (n - q + 1) / np; /* the first rows start on a fixed unknown */
    for (int j = 0; j <= q; j++) basis[r * (q + 1) + j] = x(g);
  }
  for (int i = 0; i < n; i++) {
    // An empty range, np to -1, lets the min and max below settle on the first and last row that
    // touch unknown i.
    range[2 * i] = np;
    range[2 * i + 1] = -1;
    for (int r = 0; r < np; r++)
      if (i >= first[r] && i <= first[r] + q) {
        range[2 * i] = std::min(range[2 * i], r);
        range[2 * i + 1] = std::max(range[2 * i + 1], r);
      }
  }
  double *band = nullptr;
  ASSERT_EQ(gdx__BuildNormalBand(np, n, q, basis.data(), first.data(), range.data(), &band), 0);
  for (int i = 0; i < n; i++)
    for (int k = std::max(0, i - q); k <= std::min(n - 1, i + q); k++) {
      double dense = 0.0;
      for (int r = 0; r < np; r++) {
        // A row adds to entry (i, k) only if its q + 1 values cover both unknowns.
        const int a = i - first[r], b = k - first[r];
        if (a >= 0 && a <= q && b >= 0 && b <= q) dense += basis[r * (q + 1) + a] * basis[r * (q + 1) + b];
      }
      // Each band row is 2q + 1 wide with the diagonal at offset q. With q = 3, entry (5, 7) is at
      // 5 * 7 + 3 + 2 = 40.
      EXPECT_NEAR(band[i * (2 * q + 1) + q + k - i], dense, 1e-14) << i << ", " << k;
    }
  /* A band passed in is cleared first; the half width is cut to n - 1. */
  for (int i = 0; i < n * (2 * q + 1); i++) band[i] = 99.0;
  // With no rows to add, the result shows the clearing alone, including the corner slots that lie
  // outside the matrix.
  ASSERT_EQ(gdx__BuildNormalBand(0, n, q, basis.data(), first.data(), range.data(), &band), 0);
  for (int i = 0; i < n * (2 * q + 1); i++) EXPECT_EQ(band[i], 0.0);
  gdx__Free(band);
  band = nullptr;
  const int f1[1] = {0}, r1[2] = {0, 0};
  const double b1[4] = {0.5, 0.25, 0.125, 0.125};
  // With one unknown the half width drops from 3 to 0, so the band is a single number, 0.5 * 0.5 =
  // 0.25; the other three basis values belong to unknowns that do not exist.
  ASSERT_EQ(gdx__BuildNormalBand(1, 1, 3, b1, f1, r1, &band), 0);
  EXPECT_EQ(band[0], 0.25);
  gdx__Free(band);
}

TEST_F(GeoTest, AveragedKnotsLieAmongTheParameters) {
  const std::vector<double> t = {0, 0.1, 0.15, 0.4, 0.5, 0.55, 0.7, 0.9, 1.0};
  const int p = 3, n = 7, m = n + p + 1;
  std::vector<double> U(m, -1);
  ASSERT_EQ(gdx__AverageKnots(0, t.data(), (int)t.size(), m, p, U.data()), 0);
  for (int i = 0; i <= p; i++) {
    EXPECT_EQ(U[i], 0.0);
    EXPECT_EQ(U[m - 1 - i], 1.0);
  }
  /* mi = 3 interior knots, d = 9 / 4: x = 2.25, 4.5, 6.75. */
  EXPECT_NEAR(U[4], 0.75 * 0.15 + 0.25 * 0.4, 1e-15);
  // Position 4.5 lies between t[4] and t[5], but the average uses t[3] and t[4], giving 0.45.
  EXPECT_NEAR(U[5], 0.5 * 0.4 + 0.5 * 0.5, 1e-15) << "second half: one parameter back";
  EXPECT_NEAR(U[6], 0.25 * 0.55 + 0.75 * 0.7, 1e-15);
  EXPECT_EQ(gdx__AverageKnots(0, t.data(), (int)t.size(), 9 + 1 + p + 1, p, U.data()), GDX_BADDATA)
      << "more control points than parameters";
  // Four parameters for four control points is an acceptable count, so the refusal comes from the
  // step down from 0.5 to 0.4.
  const std::vector<double> bad = {0, 0.5, 0.4, 1};
  EXPECT_EQ(gdx__AverageKnots(0, bad.data(), 4, 8, 3, U.data()), GDX_BADDATA);
}

class LsqFit : public NurbTest {
 protected:
  /* Points of the curve at the parameters. */
  std::vector<double> Sample(const gdx_nurb_curve *c, const std::vector<double> &t, int dim) {
    std::vector<double> pts;
    for (double x : t) {
      const Pt q = At(c, x);
      // Only the first dim coordinates are kept, so the packed array has a stride of dim.
      pts.insert(pts.end(), q.begin(), q.begin() + dim);
    }
    return pts;
  }
};

// The source curve is itself a candidate for the fit and leaves no residual, so the least-squares
// solution must return its control points.
TEST_F(LsqFit, ReproducesTheSampledCurve) {
  std::mt19937 g(12);
  for (int p : {1, 2, 3, 5}) {
    for (int dim : {3, 2}) {
      gdx_nurb_curve *src = RandomCurve(g, p, p + 7, true, false);
      // Flattening z first means that two-coordinate samples still describe the whole curve.
      if (dim == 2)
        for (int i = 0; i < src->num_of_ctrl_pts; i++) src->ctrl_pts[4 * i + 2] = 0.0;
      const int n = src->num_of_ctrl_pts, k = p + 1;
      /* Every span holds parameters: an even sweep and each span's middle. */
      std::vector<double> t = Sweep(0, 1, 60);
      // A narrow random span could fall between two sweep values, and a span without parameters
      // can leave the equations singular.
      for (int i = p; i < n; i++)
        if (src->knots[i] < src->knots[i + 1]) t.push_back(0.5 * (src->knots[i] + src->knots[i + 1]));
      std::sort(t.begin(), t.end());
      const std::vector<double> pts = Sample(src, t, dim);
      // The knots are the source curve's own array, lent to the fit, so this test must not free
      // them.
      double *parms = t.data(), *knots = src->knots;
      gdx_nurb_curve *fit = nullptr;
      ASSERT_EQ(gdx__LsqFitNurbCurveEnds(0, pts.data(), (int)t.size(), dim, &parms, 1, &knots, 1, n, k, 1e-6,
                                         model, &fit),
                0)
          << "degree " << p << ", dimension " << dim;
      Own(fit);
      EXPECT_EQ(Knots(fit), Knots(src));
      const double tol = 1e-9 * Size(src);
      // All three coordinates are compared even for planar input, so z must come back as zero.
      for (int i = 0; i < n; i++)
        for (int d = 0; d < 3; d++)
          EXPECT_NEAR(fit->ctrl_pts[4 * i + d], src->ctrl_pts[4 * i + d], tol) << "point " << i << ", " << d;
      for (int d = 0; d < dim; d++) {
        // Exact equality is right here because the end points are fixed to the data, not solved
        // for.
        EXPECT_EQ(fit->ctrl_pts[d], pts[d]) << "the first point is interpolated";
        EXPECT_EQ(fit->ctrl_pts[4 * (n - 1) + d], pts[pts.size() - dim + d]) << "the last one too";
      }
      EXPECT_EQ(fit->xy_planar, dim == 2);
      EXPECT_EQ(fit->rational, 0);
      EXPECT_EQ(fit->bounds[0], 0.0);
      EXPECT_EQ(fit->bounds[1], 1.0);
    }
  }
}

/* Chord-length parameters and knots of every kind the fit makes: the
** ends are interpolated, the knot vector is clamped, the computed arrays
** go to the caller when asked. */
TEST_F(LsqFit, ComputedParametersAndKnots) {
  std::vector<double> pts;
  for (int i = 0; i < 30; i++) {
    const double a = 0.1 * i;
    pts.insert(pts.end(), {3 * std::cos(a), 3 * std::sin(a), 0.5 * a});
  }
  for (int flags : {0, GDX__LSQ_AVERAGE, GDX__LSQ_UNIFORM}) {
    double *parms = nullptr, *knots = nullptr;
    gdx_nurb_curve *fit = nullptr;
    const int n = flags == GDX__LSQ_UNIFORM ? 16 : 10;
    ASSERT_EQ(gdx__LsqFitNurbCurveEnds(flags, pts.data(), 30, 3, &parms, 0, &knots, 0, n, 4, 1e-6, model, &fit), 0)
        << flags;
    Own(fit);
    ASSERT_NE(parms, nullptr);
    ASSERT_NE(knots, nullptr);
    EXPECT_EQ(parms[0], 0.0);
    EXPECT_EQ(parms[29], 1.0);
    for (int i = 0; i < fit->num_of_knots; i++) EXPECT_EQ(knots[i], fit->knots[i]);
    EXPECT_TRUE(gdx__KnotsClamped(fit->knots, fit->num_of_knots, 3));
    EXPECT_EQ(At(fit, 0.0), (Pt{pts[0], pts[1], pts[2]}));
    EXPECT_LE(Dist(At(fit, 1.0), Pt{pts[87], pts[88], pts[89]}), 1e-14);
    EXPECT_EQ(fit->planar, 0);
    EXPECT_EQ(fit->closed, 0);
    /* The fit follows the helix closely. */
    for (int i = 0; i < 30; i++)
      EXPECT_LE(Dist(At(fit, parms[i]), Pt{pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]}), 1e-3) << flags << " " << i;
    gdx__Free(parms);
    gdx__Free(knots);
  }
}

TEST_F(LsqFit, RefusalsLeaveNoRecord) {
  std::vector<double> pts;
  for (int i = 0; i < 12; i++) pts.insert(pts.end(), {double(i), std::sin(0.5 * i), 0.0});
  // A marker address that is only compared, never dereferenced; it shows whether a refused call
  // wrote to its output.
  gdx_nurb_curve *const untouched = (gdx_nurb_curve *)0x1;
  auto fit = [&](int flags, int np, double *parms, int pm, double *knots, int km, int n, int k) {
    gdx_nurb_curve *out = untouched;
    const MSG_ID st =
        gdx__LsqFitNurbCurveEnds(flags, pts.data(), np, 3, &parms, pm, &knots, km, n, k, 1e-6, model, &out);
    EXPECT_EQ(out, untouched);
    return st;
  };
  /* Knots leaving the span [0.9, 0.95] without a parameter. */
  std::vector<double> t = Sweep(0, 1, 12);
  std::vector<double> K = {0, 0, 0, 0, 0.3, 0.6, 0.9, 0.95, 1, 1, 1, 1};
  EXPECT_EQ(fit(0, 12, t.data(), 1, K.data(), 1, 8, 4), GDX_SINGULAREQS);
  EXPECT_EQ(fit(0, 8, nullptr, -1, nullptr, -1, 8, 4), GDX_BADDATA) << "no more points than control points";
  EXPECT_EQ(fit(0, 12, nullptr, -1, nullptr, -1, 3, 4), GDX_BADDATA) << "fewer control points than the order";
  EXPECT_EQ(fit(GDX__LSQ_UNIFORM, 12, nullptr, -1, nullptr, -1, 8, 3), GDX_BADDATA) << "uniform needs cubics";
  std::vector<double> same = t;
  // The points still differ; equal neighbouring parameters alone bring the same code as coincident
  // points.
  same[5] = same[4];
  EXPECT_EQ(fit(0, 12, same.data(), 1, nullptr, -1, 6, 4), GDX_COINPNTS);
  // The lambda reads pts by reference, so this change must follow the cases that need distinct
  // points. It makes the first chord zero, which would give the first two points the same
  // parameter.
  pts[3] = pts[0];
  pts[4] = pts[1];
  pts[5] = pts[2];
  EXPECT_EQ(fit(0, 12, nullptr, -1, nullptr, -1, 6, 4), GDX_COINPNTS) << "coincident neighbours";
}

}  // namespace
