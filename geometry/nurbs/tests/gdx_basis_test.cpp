/* The B-spline basis kernels: the derivative table against Debian's
** python3-scipy (BSpline on unit coefficient vectors) for random clamped,
** unclamped and repeated knots, degrees 0-5 and 30; partition of unity,
** signs, the one-function evaluation and the uniform cubic formula. */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "nurb_fixture.h"

namespace {

namespace fs = std::filesystem;

// A knot vector with the parameters to test on it. MakeCase fills it, the test writes it out for
// the reference script and then walks the same list to compare, so the order of cases and of their
// parameters must not change between the two passes.
struct Case {
  std::string what;
  int p;
  std::vector<double> knots;
  // The span is kept with u so that the script and the kernel work on the same side of a knot,
  // where derivatives may jump.
  std::vector<std::pair<double, int>> at; /* u, span */
};

// The parameter range runs from knots[p] to knots[n]. With p = 3 and n = 9 the list gets 2 ends, 5
// interior knots and 12 random values: 19 parameters.
Case MakeCase(std::mt19937 &g, const std::string &what, int p, int n, bool clamped, int rep) {
  Case c;
  c.what = what;
  c.p = p;
  // Draws again until the first and last spans of the range have a length, so that both end
  // parameters border a real span.
  do c.knots = NurbTest::RandomKnots(g, n, p, clamped, rep, -1.5, 2.0);
  while (!(c.knots[p] < c.knots[p + 1] && c.knots[n - 1] < c.knots[n]));
  const int m = (int)c.knots.size();
  std::vector<double> us = {c.knots[p], c.knots[n]};
  for (int i = p + 1; i < n; i++) us.push_back(c.knots[i]); /* right-hand side at knots */
  std::uniform_real_distribution<double> t(c.knots[p], c.knots[n]);
  for (int i = 0; i < 12; i++) us.push_back(t(g));
  for (double u : us) c.at.push_back({u, gdx__FindKnotSpan(0, c.knots.data(), m, p + 1, u)});
  return c;
}

TEST_F(GeoTest, BasisTableAgreesWithScipy) {
  if (!HaveScipy()) {
    if (std::getenv("CI")) FAIL() << "python3-scipy is missing under CI";
    GTEST_SKIP() << "python3-scipy is not installed: the independent basis reference is skipped";
  }
  // The draws follow the order of the MakeCase calls, so a case added in the middle changes the
  // later ones.
  std::mt19937 g(20240524);
  std::vector<Case> cases;
  for (int p : {0, 1, 2, 3, 4, 5, 30}) {
    const std::string d = "degree " + std::to_string(p);
    const int extra = p == 30 ? 8 : 6;
    cases.push_back(MakeCase(g, d + " clamped", p, p + extra, true, 1));
    cases.push_back(MakeCase(g, d + " unclamped", p, p + extra, false, 1));
    // The repeat count passed is the degree, which for degree 0 would be 0.
    if (p > 0) cases.push_back(MakeCase(g, d + " clamped, repeated knots", p, p + extra + 3, true, p));
  }

  // mkdtemp writes the final name into this array, so it cannot be a string literal pointer.
  char dir[] = "/tmp/gdx-basis-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const fs::path in = fs::path(dir) / "cases.txt", out = fs::path(dir) / "values.txt";
  {
    std::ofstream f(in);
    // 17 significant digits bring a double back unchanged, so both sides work on identical knots
    // and parameters.
    f.precision(17);
    f << cases.size() << "\n";
    for (const Case &c : cases) {
      f << c.p << " " << c.knots.size() << "\n";
      for (double k : c.knots) f << k << " ";
      f << "\n" << c.at.size() << "\n";
      for (auto &a : c.at) f << a.first << " " << a.second << "\n";
    }
  }
  const std::string script = std::string(ZV_SOURCE_DIR) + "/geometry/nurbs/tests/basis_reference.py";
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + in.string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // One line per parameter, in the order written above.
  std::ifstream ref(out);

  int compared = 0;
  double worst = 0.0;
  for (const Case &c : cases) {
    // Degree 0 has only its value row compared with the reference; its derivative rows are checked
    // for zero further down.
    const int p = c.p, w = p + 1, m = (int)c.knots.size(), rows = p ? 3 : 1;
    for (auto &a : c.at) {
      std::string line;
      ASSERT_TRUE(std::getline(ref, line)) << c.what;
      std::istringstream s(line);
      std::vector<double> want(rows * w);
      for (double &x : want) s >> x;
      // The huge fill makes an entry the kernel leaves unwritten fail the comparison.
      std::vector<double> got(3 * w, 1e300);
      ASSERT_EQ(gdx__EvalBasisDerivs(c.knots.data(), a.second, p, a.first, 2, got.data()), 0);
      double sum = 0.0;
      for (int k = 0; k < rows; k++) {
        double big = 0.0;
        for (int j = 0; j < w; j++) big = std::max(big, std::fabs(want[k * w + j]));
        // Derivatives grow as spans shrink, so their tolerance scales with the largest entry of
        // the row: 250 allows 2.5e-10, while 0.2 still allows 1e-12.
        const double tol = k == 0 ? 1e-12 : 1e-12 * std::max(big, 1.0);
        for (int j = 0; j < w; j++) {
          const double e = std::fabs(got[k * w + j] - want[k * w + j]);
          EXPECT_LE(e, tol) << c.what << ", u = " << a.first << ", order " << k << ", function " << j;
          worst = std::max(worst, e / (k ? std::max(big, 1.0) : 1.0));
          compared++;
        }
      }
      // Column j belongs to function span - p + j: degree 3 in span 5 gives functions 2 to 5.
      for (int j = 0; j < w; j++) {
        EXPECT_GE(got[j], 0.0) << c.what << ", u = " << a.first;
        sum += got[j];
        /* The one-function evaluation is the same value. */
        const double one = gdx__EvalOneBasis(p, m - 1, c.knots.data(), a.second - p + j, a.first);
        EXPECT_NEAR(one, got[j], 1e-12) << c.what << ", u = " << a.first << ", function " << j;
      }
      EXPECT_NEAR(sum, 1.0, 1e-13) << c.what << ", u = " << a.first;
      // With one function per row, got[1] and got[2] are the first and second derivatives.
      if (p == 0) {
        EXPECT_EQ(got[1], 0.0);
        EXPECT_EQ(got[2], 0.0);
      }
    }
  }
  // A full run compares 9776 values, 6138 of them at degree 30; the floor catches a case list that
  // has shrunk badly.
  EXPECT_GT(compared, 3000);
  std::printf("%d basis values compared; largest error %.2g (relative for derivatives)\n", compared, worst);
  if (HasFailure())
    std::printf("NOTE: the cases and reference values are kept in %s\n", dir);
  else
    fs::remove_all(dir);
}

/* The one-function evaluation: exact ends of a clamped vector, zero
** outside the support, zero for degrees and indexes it cannot take. */
TEST_F(GeoTest, OneBasisEndsAndSupport) {
  const std::vector<double> U = {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
  // Ten knots make mm 9 and the functions 0 to mm - p - 1 = 5. Function i is nonzero only between
  // U[i] and U[i + p + 1]: function 5 starts at 0.6, function 0 ends at 0.3.
  const int mm = (int)U.size() - 1, p = 3;
  EXPECT_EQ(gdx__EvalOneBasis(p, mm, U.data(), 0, 0.0), 1.0);
  // On half-open spans the recursion alone would give 0 at the right end, so the last function
  // needs the end value 1 as a special case.
  EXPECT_EQ(gdx__EvalOneBasis(p, mm, U.data(), mm - p - 1, 1.0), 1.0);
  EXPECT_EQ(gdx__EvalOneBasis(p, mm, U.data(), 1, 1.0), 0.0);
  EXPECT_EQ(gdx__EvalOneBasis(p, mm, U.data(), 5, 0.2), 0.0) << "below its support";
  EXPECT_EQ(gdx__EvalOneBasis(p, mm, U.data(), 0, 0.5), 0.0) << "above its support";
  EXPECT_EQ(gdx__EvalOneBasis(31, mm, U.data(), 0, 0.5), 0.0);
  EXPECT_EQ(gdx__EvalOneBasis(p, mm, U.data(), 6, 0.5), 0.0) << "no such function";
  /* Its other names are the same function. */
  EXPECT_EQ(&gdx__OneBasisFunc, &gdx__EvalOneBasis);
  EXPECT_EQ(&gdx__UniformCubicBasis, &gdx__EvalUniformCubicBasis);
  EXPECT_EQ(&gdx__LsqNormalBand, &gdx__BuildNormalBand);
  EXPECT_EQ(&gdx__NurbBasisDerivs, &gdx__EvalBasisDerivs);
}

/* On a uniform vector the cubic closed form is the general table. */
TEST_F(GeoTest, UniformCubicBasisIsTheCubicTable) {
  std::vector<double> U;
  for (int i = 0; i < 14; i++) U.push_back(2.0 + 0.5 * i);
  std::mt19937 g(5);
  // Three knots remain on each side of this range, so four cubic functions cover every span in it.
  std::uniform_real_distribution<double> t(U[3], U[10]);
  for (int k = 0; k < 50; k++) {
    const double u = t(g);
    const int span = gdx__FindKnotSpan(0, U.data(), (int)U.size(), 4, u);
    double N[4], C[4];
    // Order 0 asks for the value row alone, which is why N needs only four entries.
    gdx__EvalBasisDerivs(U.data(), span, 3, u, 0, N);
    ASSERT_EQ(gdx__EvalUniformCubicBasis(U.data(), 0.5, span, u, C), 0);
    for (int j = 0; j < 4; j++) EXPECT_NEAR(C[j], N[j], 1e-14) << "u = " << u;
  }
}

}  // namespace
