/*
** gdx_lsq_bspline_test.cpp -- least-squares B-splines with fixed knots:
** rows and grids against numpy and scipy (Debian's python3-numpy and
** python3-scipy), B-splines sampled with the fit's own knots coming back,
** the reuse of the factorisation, averaged chord parameters, and the
** refusals that keep bad arguments out of the band.
*/
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"

namespace fs = std::filesystem;

namespace {

// Checks least-squares B-spline fits of point rows and grids in three ways: exact rules such as
// the end points, recovery of splines sampled over the fit's own knots, and an outside solution
// computed by a Python script. The helpers build parameters first, then knots that suit them, then
// points; the fit is run and its input is also written as text for the script, whose answers are
// compared after all cases have run. A row fit that builds leaves a workspace, which later fits
// over the same parameters, knots and counts reuse and the caller frees. Fits return four doubles
// per control point, while helpers and script use three.
class LsqBSplineTest : public NurbTest {
 protected:
  /* n parameters over [0, 1], ends exact, stratified so every stretch of
  ** the range holds some. */
  static std::vector<double> Parms(std::mt19937 &g, int n) {
    // Each draw stays inside its own n-th of the range, so the parameters increase strictly with
    // gaps of at least 0.1 / n. For n = 10, entry 3 lies between 0.305 and 0.395. Overwriting the
    // ends with 0 and 1 keeps that order.
    std::uniform_real_distribution<double> d(0.05, 0.95);
    std::vector<double> t(n);
    for (int i = 0; i < n; i++) t[i] = (i + d(g)) / n;
    t[0] = 0.0;
    t[n - 1] = 1.0;
    return t;
  }
  /* Clamped knots with interior knots between parameter quantiles: every
  ** span holds several parameters, the spans of unequal length. */
  static std::vector<double> KnotsFor(std::mt19937 &g, const std::vector<double> &t, int ncp, int order) {
    // The shift is counted in parameter indices, not in parameter value. Quantiles are more than
    // one index apart when ncp is below n, so shifts of 0.3 cannot swap two knots or reach past
    // the last parameter.
    std::uniform_real_distribution<double> d(-0.3, 0.3);
    const int n = (int)t.size(), inner = ncp - order;
    std::vector<double> U(order, 0.0);
    for (int j = 1; j <= inner; j++) {
      // For n = 40, ncp = 9 and order 2 there are 7 interior knots. The first aims at 39 / 8 =
      // 4.875 and lands between 4.575 and 5.175, then is interpolated between the two neighbouring
      // parameters.
      const double at = (double)j * (n - 1) / (inner + 1) + d(g);
      const int i = (int)at;
      U.push_back(t[i] + (at - i) * (t[i + 1] - t[i]));
    }
    U.insert(U.end(), order, 1.0);
    return U;
  }
  // Five control points of order 3 give 0, 0, 0, 1/3, 2/3, 1, 1, 1. Fits flagged GDX__LSQ_UNIFORM
  // are given this even spacing.
  static std::vector<double> UniformKnots(int ncp, int order) {
    std::vector<double> U(order, 0.0);
    for (int j = 1; j <= ncp - order; j++) U.push_back((double)j / (ncp - order + 1));
    U.insert(U.end(), order, 1.0);
    return U;
  }
  /* Points near a space curve, noise of relative size 1e-2. */
  static std::vector<double> Noisy(std::mt19937 &g, const std::vector<double> &t, double size) {
    // The noise keeps the points off any spline of the tested sizes, so the fit has a real
    // residual to minimise and does not merely reproduce its input.
    std::uniform_real_distribution<double> d(-0.01, 0.01);
    std::vector<double> q;
    for (double s : t) {
      q.push_back(size * (std::cos(5 * s) + d(g)));
      q.push_back(size * (std::sin(3 * s) + d(g)));
      q.push_back(size * (s * s + d(g)));
    }
    return q;
  }
  /* The B-spline of control points P (x, y, z) over U at the parameters. */
  static std::vector<double> Sampled(const std::vector<double> &U, int order, const std::vector<double> &P,
                                     const std::vector<double> &t) {
    const int p = order - 1, m = (int)U.size();
    std::vector<double> q;
    for (double s : t) {
      // At s only the p + 1 basis functions of its span can be non-zero, and they belong to
      // control points span - p to span. With order 4 and span 5 the sum runs over points 2 to 5.
      const int span = gdx__FindKnotSpan(0, U.data(), m, order, s);
      double N[GDX__MAX_ORDER];
      gdx__EvalBasisDerivs(U.data(), span, p, s, 0, N);
      double x[3] = {0, 0, 0};
      for (int j = 0; j <= p; j++)
        for (int c = 0; c < 3; c++) x[c] += N[j] * P[3 * (span - p + j) + c];
      q.insert(q.end(), x, x + 3);
    }
    return q;
  }
  static std::vector<double> RandomCtrl(std::mt19937 &g, int ncp, double size) {
    // Packed as three doubles per point, unlike the four the fit writes, so comparisons step
    // through the two arrays differently.
    std::uniform_real_distribution<double> d(-size, size);
    std::vector<double> P(3 * ncp);
    for (double &x : P) x = d(g);
    return P;
  }
  // The largest absolute coordinate, used to scale tolerances to the data; 0 for an empty list.
  static double Size(const std::vector<double> &q) {
    double s = 0.0;
    for (double x : q) s = std::max(s, std::fabs(x));
    return s;
  }
  /* Runs the reference script over the input text; one line per case. */
  std::vector<std::vector<double>> Reference(const std::string &input, int cases) {
    // The directory carries the running test's name, so tests that use the script do not overwrite
    // each other's files.
    const fs::path dir = fs::path(ZV_BINARY_DIR) / "scratch" / "gdx-lsq-bspline" /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    const fs::path in = dir / "cases.txt", out = dir / "result.txt";
    {
      // The inner scope closes the file before the script reads it. The case count goes first,
      // ahead of the records the test collected.
      std::ofstream f(in);
      f << cases << "\n" << input;
    }
    const std::string script = std::string(ZV_SOURCE_DIR) + "/geometry/fitting/tests/lsq_bspline_reference.py";
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + in.string() + "' '" + out.string() + "'";
    // EXPECT is needed here because the fatal ASSERT forms cannot be used in a function that
    // returns a value. After a failure the caller still gets whatever lines could be read.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<std::vector<double>> lines;
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) {
      std::istringstream is(line);
      std::vector<double> v;
      double x;
      while (is >> x) v.push_back(x);
      // An empty line is kept as an empty vector, so result k stays matched to case k and a gap
      // shows up as a wrong size.
      lines.push_back(v);
    }
    EXPECT_EQ((int)lines.size(), cases);
    if (!HasFailure()) fs::remove_all(dir);
    return lines;
  }
  // Writes with the precision the stream already has, so callers set 17 digits before the first
  // call.
  static void Put(std::ostringstream &o, const std::vector<double> &v) {
    for (double x : v) o << x << " ";
    o << "\n";
  }
};

// Under CI the missing package is recorded as a failure before false is returned, so the caller's
// skip cannot hide it.
bool NeedNumpy() {
  if (HaveScipy()) return true;
  if (std::getenv("CI")) ADD_FAILURE() << "python3-numpy or python3-scipy is missing under CI";
  return false;
}

TEST_F(LsqBSplineTest, RowsEqualTheIndependentSolution) {
  // The last entry, 12 points for 4 control points of order 4, has no interior knots: the fit is a
  // single polynomial piece.
  struct Case {
    int n, ncp, order, flags;
    double size;
  } cases[] = {
      {40, 9, 2, 0, 1.0},    {25, 6, 2, 0, 50.0},  {60, 14, 3, 0, 3.0},   {17, 4, 3, 0, 0.01},
      {80, 20, 4, 0, 10.0},  {33, 5, 4, 0, 1e4},   {70, 11, 5, 0, 2.0},   {50, 7, 6, 0, 1.0},
      {90, 8, 6, 0, 0.1},    {120, 17, 4, GDX__LSQ_UNIFORM, 5.0}, {64, 10, 4, GDX__LSQ_UNIFORM, 1.0},
      {12, 4, 4, 0, 1.0},
  };
  std::mt19937 g(5);
  std::ostringstream input;
  std::vector<std::vector<double>> got;
  std::vector<double> sizes;
  for (const Case &cs : cases) {
    SCOPED_TRACE(::testing::Message() << "n " << cs.n << " ncp " << cs.ncp << " order " << cs.order);
    const std::vector<double> t = Parms(g, cs.n);
    // The uniform flag goes with evenly spaced knots; the other cases get irregular ones that
    // follow the parameters.
    const std::vector<double> U =
        cs.flags & GDX__LSQ_UNIFORM ? UniformKnots(cs.ncp, cs.order) : KnotsFor(g, t, cs.ncp, cs.order);
    const std::vector<double> q = Noisy(g, t, cs.size);
    // Filled with -1 so that a weight or coordinate the fit failed to write would show.
    std::vector<double> P(4 * cs.ncp, -1.0);
    void *ws = nullptr;
    // GDX__LSQ_BUILD factorises the system and leaves the result in ws. That depends on the
    // parameters, knots, counts and order but not on the points, which is why the later calls can
    // drop the flag.
    ASSERT_EQ(gdx__LsqFitBSpline(cs.flags | GDX__LSQ_BUILD, q.data(), cs.n, t.data(), U.data(), cs.ncp,
                                 cs.order, &ws, P.data()),
              0);
    ASSERT_NE(ws, nullptr);
    for (int i = 0; i < cs.ncp; i++) EXPECT_EQ(P[4 * i + 3], 1.0);
    for (int c = 0; c < 3; c++) {
      // No tolerance: the end control points are fixed to the end data points and take no part in
      // the minimisation.
      EXPECT_EQ(P[c], q[c]) << "first end";
      EXPECT_EQ(P[4 * (cs.ncp - 1) + c], q[3 * (cs.n - 1) + c]) << "last end";
    }

    /* Another row over the same parameters and knots: the reused
    ** factorisation gives exactly what a fresh one gives. */
    const std::vector<double> q2 = Noisy(g, t, 2 * cs.size);
    std::vector<double> reused(4 * cs.ncp), fresh(4 * cs.ncp);
    ASSERT_EQ(gdx__LsqFitBSpline(cs.flags, q2.data(), cs.n, t.data(), U.data(), cs.ncp, cs.order, &ws,
                                 reused.data()),
              0);
    // A second workspace, so that ws survives for the next fit. Both are released with free by the
    // test.
    void *ws2 = nullptr;
    ASSERT_EQ(gdx__LsqFitBSpline(cs.flags | GDX__LSQ_BUILD, q2.data(), cs.n, t.data(), U.data(), cs.ncp,
                                 cs.order, &ws2, fresh.data()),
              0);
    EXPECT_EQ(reused, fresh);
    std::free(ws2);

    /* A B-spline sampled with these knots comes back. */
    const std::vector<double> C = RandomCtrl(g, cs.ncp, cs.size);
    // The samples lie exactly on a spline over the same knots, so the smallest residual is zero
    // and the fit must return C. This is the third set of points solved with the first
    // factorisation.
    const std::vector<double> s = Sampled(U, cs.order, C, t);
    std::vector<double> back(4 * cs.ncp);
    ASSERT_EQ(gdx__LsqFitBSpline(cs.flags, s.data(), cs.n, t.data(), U.data(), cs.ncp, cs.order, &ws,
                                 back.data()),
              0);
    for (int i = 0; i < cs.ncp; i++)
      for (int c = 0; c < 3; c++) EXPECT_NEAR(back[4 * i + c], C[3 * i + c], 1e-10 * cs.size) << i;
    std::free(ws);

    input << "row " << cs.n << " " << cs.ncp << " " << cs.order << "\n";
    input.precision(17);
    Put(input, t);
    Put(input, U);
    Put(input, q);
    got.push_back(P);
    sizes.push_back(Size(q));
  }
  // Placed after the loop, so the exact, reuse and recovery checks have already run when numpy is
  // absent.
  if (!NeedNumpy()) GTEST_SKIP() << "python3-numpy and python3-scipy are not installed: the independent solution is skipped";
  const auto ref = Reference(input.str(), (int)got.size());
  for (size_t k = 0; k < got.size() && k < ref.size(); k++) {
    SCOPED_TRACE(k);
    // The script leaves the weight out: 9 control points are 36 doubles here and 27 there.
    ASSERT_EQ(ref[k].size(), got[k].size() / 4 * 3);
    for (size_t i = 0; i < ref[k].size() / 3; i++)
      for (int c = 0; c < 3; c++) EXPECT_NEAR(got[k][4 * i + c], ref[k][3 * i + c], 1e-9 * sizes[k]) << "point " << i;
  }
}

/* Arguments that would book rows outside the band are refused before
** anything is written. */
TEST_F(LsqBSplineTest, BadArgumentsWriteNothing) {
  std::mt19937 g(8);
  const int n = 30, ncp = 7, order = 4;
  const std::vector<double> t = Parms(g, n), U = KnotsFor(g, t, ncp, order), q = Noisy(g, t, 1.0);
  void *built = nullptr;
  std::vector<double> P(4 * ncp);
  // A valid workspace for 30 parameters and order 4. The reuse entries below offer it for a
  // different order or parameter count.
  ASSERT_EQ(gdx__LsqFitBSpline(GDX__LSQ_BUILD, q.data(), n, t.data(), U.data(), ncp, order, &built, P.data()), 0);
  std::vector<double> U5 = UniformKnots(5, 3);
  // Each entry owns its parameters and knots, so one argument can be spoiled without touching the
  // rest. Knot lists are cut to the length ncp + order where needed: order 1 drops three of the
  // eleven knots to leave 7 + 1 = 8.
  struct Bad {
    const char *what;
    int flags, n, ncp, order;
    std::vector<double> t, U;
    bool reuse_built;
  } bad[] = {
      {"one control point", GDX__LSQ_BUILD, n, 1, 1, t, {0, 1}, false},
      {"order 1", GDX__LSQ_BUILD, n, ncp, 1, t, std::vector<double>(U.begin() + 3, U.end()), false},
      {"order above ncp", GDX__LSQ_BUILD, n, 3, 4, t, {0, 0, 0, 0, 1, 1, 1}, false},
      {"ncp not below n", GDX__LSQ_BUILD, 7, 7, 4, t, U, false},
      {"order 32", GDX__LSQ_BUILD, n, 29, 32, t, std::vector<double>(61, 0.0), false},
      {"knots decrease", GDX__LSQ_BUILD, n, ncp, order, t, {0, 0, 0, 0, 0.6, 0.4, 0.8, 1, 1, 1, 1}, false},
      {"no knot range", GDX__LSQ_BUILD, n, ncp, order, t, std::vector<double>(11, 0.5), false},
      {"uniform cubic of order 3", GDX__LSQ_BUILD | GDX__LSQ_UNIFORM, n, 5, 3, t, U5, false},
      {"reuse without workspace", 0, n, ncp, order, t, U, false},
      {"reuse with another order's workspace", 0, n, 5, 3, t, U5, true},
      {"reuse with another count's workspace", 0, n - 1, ncp, order, t, U, true},
  };
  std::vector<double> td = t;
  // Swapping two neighbours makes a single decrease inside the row, while both ends and the range
  // stay valid.
  std::swap(td[10], td[11]);
  std::vector<double> tout = t;
  tout[n - 1] = 1.5;
  std::vector<double> tlow = t;
  tlow[0] = -0.1;
  std::vector<Bad> all(std::begin(bad), std::end(bad));
  all.push_back({"parameters decrease", GDX__LSQ_BUILD, n, ncp, order, td, U, false});
  all.push_back({"parameter above the range", GDX__LSQ_BUILD, n, ncp, order, tout, U, false});
  all.push_back({"parameter below the range", GDX__LSQ_BUILD, n, ncp, order, tlow, U, false});
  for (const Bad &b : all) {
    SCOPED_TRACE(b.what);
    // 160 doubles of a marker value, more than the 4 * 29 = 116 the largest entry could write; any
    // change proves the refusal came too late.
    std::vector<double> out(4 * 40, 7.0);
    void *ws = b.reuse_built ? built : nullptr;
    EXPECT_EQ(gdx__LsqFitBSpline(b.flags, q.data(), b.n, b.t.data(), b.U.data(), b.ncp, b.order, &ws, out.data()),
              GDX_BADDATA);
    // A refusal must leave the caller's workspace alone, neither freeing nor replacing it, because
    // the same block is offered again and freed once after the loop.
    EXPECT_EQ(ws, b.reuse_built ? built : nullptr);
    for (double x : out) EXPECT_EQ(x, 7.0);
  }
  EXPECT_EQ(msg_LastStatus.id, 0) << "refused without a message";
  std::free(built);
}

TEST_F(LsqBSplineTest, TwoControlPointsAreTheEnds) {
  // With two control points both are fixed to the ends and nothing is left to solve, so the inner
  // points (9, -9, 9) and (4, 4, 4) have no influence.
  const double q[] = {1, 2, 3, 9, -9, 9, 4, 4, 4, 5, 6, 7};
  const double t[] = {0, 0.2, 0.9, 1}, U[] = {0, 0, 1, 1};
  double P[8];
  void *ws = nullptr;
  // The second pass asks for reuse with a null workspace. With unknowns to solve that is refused,
  // but here it is accepted because there is nothing to keep.
  for (int flags : {GDX__LSQ_BUILD, 0}) {
    ASSERT_EQ(gdx__LsqFitBSpline(flags, q, 4, t, U, 2, 2, &ws, P), 0);
    EXPECT_EQ(std::vector<double>(P, P + 8), (std::vector<double>{1, 2, 3, 1, 5, 6, 7, 1}));
    EXPECT_EQ(ws, nullptr) << "no workspace for two points";
  }
}

/* Unknowns that no inner point reaches: SINGULAREQS, workspace null. */
TEST_F(LsqBSplineTest, UnsupportedControlPointIsSingular) {
  const int n = 12;
  std::vector<double> t(n), q(3 * n);
  for (int i = 0; i < n; i++) {
    // The first six parameters run from 0 to 0.2 and the other six from 0.7 to 1, so the control
    // points whose support lies between 0.3 and 0.6 get no equation.
    t[i] = i < 6 ? 0.04 * i : 0.7 + 0.3 * (i - 6) / 5.0; /* nothing in (0.2, 0.7) */
    q[3 * i] = t[i];
    q[3 * i + 1] = t[i] * t[i];
  }
  const std::vector<double> U = {0, 0, 0.3, 0.4, 0.5, 0.6, 1, 1};  // degree 1: ctrl 2 and 3 live in (0.3, 0.6)
  std::vector<double> P(24, 7.0);
  // Has to come from malloc, since a build releases whatever block it is handed.
  void *ws = (void *)std::malloc(16); /* an earlier block goes */
  EXPECT_EQ(gdx__LsqFitBSpline(GDX__LSQ_BUILD, q.data(), n, t.data(), U.data(), 6, 2, &ws, P.data()),
            GDX_SINGULAREQS);
  EXPECT_EQ(ws, nullptr);
  // A singular system is reported without touching the output, just like a refusal.
  for (double x : P) EXPECT_EQ(x, 7.0);
  /* The allocation failing is NOMEMORY, nothing left behind. */
  const std::vector<double> U2 = {0, 0, 0.1, 0.8, 1, 1};
  // A countdown of 1 makes the first counted allocation fail.
  gdx__fail_countdown = 1;
  EXPECT_EQ(gdx__LsqFitBSpline(GDX__LSQ_BUILD, q.data(), n, t.data(), U2.data(), 4, 2, &ws, P.data()),
            GDX_NOMEMORY);
  EXPECT_EQ(ws, nullptr);
}

TEST_F(LsqBSplineTest, GridChordParmsLeaveDegenerateLinesOut) {
  /* Rows along u: row 1 collapsed to a point; the others with their own
  ** spacing.  Columns along v are evenly spaced. */
  const int nu = 4, nv = 3;
  // The lines for rows 0 and 2, picked by j / 2 below; row 1 is the collapsed one.
  const double xs[2][4] = {{0, 1, 3, 6}, {0, 2, 3, 4}};
  std::vector<double> g;
  for (int j = 0; j < nv; j++)
    for (int i = 0; i < nu; i++) {
      g.push_back(j == 1 ? 5.0 : xs[j / 2][i]);
      g.push_back(j == 1 ? 5.0 : 10.0 * j);
      g.push_back(j == 1 ? 3e-4 * i : 0.0); /* 9e-4 long: below MODEL_SPACE_PNT_TOL */
    }
  std::vector<double> u(nu), v(nv);
  ASSERT_EQ(gdx__GridChordParms(0, g.data(), nu, nv, u.data(), v.data()), 0);
  // The mean of two rows, not three: u[1] = (1/6 + 2/4) / 2 = 1/3 and u[2] = (3/6 + 3/4) / 2 =
  // 0.625. Row 1 is evenly spaced, so counting it would leave u[1] at 1/3 but move u[2] to about
  // 0.639; u[2] is the value that shows it was left out.
  const double want[4] = {0, (1.0 / 6 + 2.0 / 4) / 2, (3.0 / 6 + 3.0 / 4) / 2, 1};
  for (int i = 0; i < nu; i++) EXPECT_NEAR(u[i], want[i], 1e-15) << i;
  EXPECT_EQ(u[0], 0.0);
  EXPECT_EQ(u[nu - 1], 1.0);
  /* Every row collapsed: DEGEN_PARM, unissued; so too a short grid. */
  std::vector<double> flat(3 * nu * nv, 1.0);
  // Neighbours in a row are 1e-4 apart, making rows 3e-4 and columns 8e-4 long. Both are below the
  // point tolerance, so neither direction has a usable line.
  for (int i = 0; i < nu * nv; i++) flat[3 * i] += 1e-4 * i;
  EXPECT_EQ(gdx__GridChordParms(0, flat.data(), nu, nv, u.data(), v.data()), GDX_DEGEN_PARM);
  EXPECT_EQ(msg_LastStatus.id, 0);
  EXPECT_EQ(gdx__GridChordParms(0, g.data(), 1, nv, u.data(), v.data()), GDX_BADDATA);
}

/* Grids: the surface fit, its parameters and knots against the script;
** a surface sampled with the fit's own knots comes back. */
TEST_F(LsqBSplineTest, GridsEqualTheIndependentSolution) {
  // nu and nv count data points, cu and cv control points, ku and kv are orders. The entries mix
  // orders in u and v, even and chosen knots, and grids with a collapsed row.
  struct Case {
    int nu, nv, cu, cv, ku, kv, flags;
    bool degenerate_row;
  } cases[] = {
      {14, 11, 6, 5, 4, 3, 0, false},
      {9, 9, 4, 4, 4, 4, 0, false},
      {30, 25, 12, 10, 4, 4, GDX__LSQ_UNIFORM, false},
      {20, 12, 7, 2, 4, 2, GDX__LSQ_UNIFORM, true},
      {16, 13, 8, 5, 5, 2, 0, true},
  };
  std::mt19937 g(21);
  std::uniform_real_distribution<double> noise(-0.02, 0.02);
  std::ostringstream input;
  input.precision(17);
  struct Got {
    std::vector<double> ctrl, u, v;
    double size;
  };
  std::vector<Got> got;
  for (const Case &cs : cases) {
    SCOPED_TRACE(::testing::Message() << cs.nu << " x " << cs.nv);
    std::vector<double> pts;
    for (int j = 0; j < cs.nv; j++)
      for (int i = 0; i < cs.nu; i++) {
        // The column jitter is at most 0.06 of a step, which makes the chord parameters uneven but
        // cannot reorder the columns.
        const double a = (i + 0.3 * noise(g) * 10) / (cs.nu - 1), b = (double)j / (cs.nv - 1);
        // The whole middle row falls onto one point and has zero length, so the averaging of the u
        // parameters has to leave it out.
        const bool collapse = cs.degenerate_row && j == cs.nv / 2;
        pts.push_back(collapse ? 3.0 : 4 * a + noise(g));
        pts.push_back(collapse ? 3.0 : 3 * b + b * b + noise(g));
        pts.push_back(collapse ? 1.0 : std::sin(3 * a) * std::cos(2 * b) + noise(g));
      }
    double *u = nullptr, *v = nullptr, *ku = nullptr, *kv = nullptr;
    gdx_nurb_surf *s = nullptr;
    // The 0 after the parameters and after the knots lets the routine compute them and hand the
    // arrays to the caller, who frees them at the end of the pass.
    ASSERT_EQ(gdx__LsqFitNurbSurfGrid(cs.flags, pts.data(), model, cs.nu, cs.nv, &u, &v, 0, &ku, &kv, 0, cs.cu,
                                      cs.cv, cs.ku, cs.kv, &s),
              0);
    Own(s);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(kv, nullptr);
    EXPECT_EQ(s->num_of_u_ctrl_pts, cs.cu);
    EXPECT_EQ(s->num_of_v_knots, cs.cv + cs.kv);
    EXPECT_EQ(s->u_order, cs.ku);
    EXPECT_EQ(s->v_degree, cs.kv - 1);
    EXPECT_EQ(s->u_coords, 4 * cs.cu);
    EXPECT_EQ(std::vector<double>(ku, ku + cs.cu + cs.ku), std::vector<double>(s->u_knots, s->u_knots + cs.cu + cs.ku));
    // Knots the routine chooses are evenly spaced: 6 control points of order 4 have two interior
    // knots, at 1/3 and 2/3.
    for (int i = 0; i < cs.cu - cs.ku; i++) EXPECT_NEAR(ku[cs.ku + i], (i + 1.0) / (cs.cu - cs.ku + 1), 1e-15);
    EXPECT_EQ(s->u_bounds[0], 0.0);
    EXPECT_EQ(s->v_bounds[1], 1.0);
    EXPECT_FALSE(s->u_closed);
    EXPECT_FALSE(s->rational);
    Got r;
    // The control net is one row of 4 * cu doubles per v index; the rows are joined into one list
    // with u running fastest, the order used for the data points as well.
    for (int j = 0; j < cs.cv; j++) r.ctrl.insert(r.ctrl.end(), s->ctrl_pts[j], s->ctrl_pts[j] + 4 * cs.cu);
    r.u.assign(u, u + cs.nu);
    r.v.assign(v, v + cs.nv);
    r.size = Size(pts);

    /* Sampled from the fitted surface at the same parameters and knots
    ** (given this time), the fit gives the surface back. */
    std::vector<double> again;
    for (int j = 0; j < cs.nv; j++)
      for (int i = 0; i < cs.nu; i++) {
        const Pt p = SurfAt(s, u[i], v[j]);
        again.insert(again.end(), p.begin(), p.end());
      }
    gdx_nurb_surf *s2 = nullptr;
    // The 1s say that u, v, ku and kv are now given. Using the first fit's values puts the samples
    // exactly in the space being fitted, so the second net must equal the first.
    ASSERT_EQ(gdx__LsqFitNurbSurfGrid(cs.flags, again.data(), model, cs.nu, cs.nv, &u, &v, 1, &ku, &kv, 1,
                                      cs.cu, cs.cv, cs.ku, cs.kv, &s2),
              0);
    Own(s2);
    for (int j = 0; j < cs.cv; j++)
      for (int i = 0; i < 4 * cs.cu; i++)
        EXPECT_NEAR(s2->ctrl_pts[j][i], s->ctrl_pts[j][i], 1e-10 * r.size) << j << ", " << i / 4;

    input << "grid " << cs.nu << " " << cs.nv << " " << cs.cu << " " << cs.cv << " " << cs.ku << " " << cs.kv << "\n";
    Put(input, r.u);
    Put(input, r.v);
    Put(input, std::vector<double>(ku, ku + cs.cu + cs.ku));
    Put(input, std::vector<double>(kv, kv + cs.cv + cs.kv));
    Put(input, pts);
    // The second record of the case carries the points alone, so the script has to derive the
    // parameters itself instead of echoing the fit's. Each case thus produces two result lines.
    input << "parms " << cs.nu << " " << cs.nv << "\n";
    Put(input, pts);
    std::free(u);
    std::free(v);
    std::free(ku);
    std::free(kv);
    got.push_back(r);
  }
  if (!NeedNumpy()) GTEST_SKIP() << "python3-numpy and python3-scipy are not installed: the independent solution is skipped";
  const auto ref = Reference(input.str(), 2 * (int)got.size());
  for (size_t k = 0; k < got.size() && 2 * k + 1 < ref.size(); k++) {
    SCOPED_TRACE(k);
    const Got &r = got[k];
    const std::vector<double> &net = ref[2 * k], &parms = ref[2 * k + 1];
    ASSERT_EQ(net.size(), r.ctrl.size() / 4 * 3);
    for (size_t i = 0; i < net.size() / 3; i++)
      for (int c = 0; c < 3; c++) EXPECT_NEAR(r.ctrl[4 * i + c], net[3 * i + c], 1e-9 * r.size) << "control point " << i;
    ASSERT_EQ(parms.size(), r.u.size() + r.v.size());
    for (size_t i = 0; i < r.u.size(); i++) EXPECT_NEAR(r.u[i], parms[i], 1e-14) << "u " << i;
    for (size_t i = 0; i < r.v.size(); i++) EXPECT_NEAR(r.v[i], parms[r.u.size() + i], 1e-14) << "v " << i;
  }
}

TEST_F(LsqBSplineTest, GridChecksClosureAndFailures) {
  /* A tube around z: closed in u (first and last column coincide). */
  const int nu = 13, nv = 10;
  std::vector<double> pts;
  for (int j = 0; j < nv; j++)
    for (int i = 0; i < nu; i++) {
      // Twelve steps of 30 degrees: the last column is at the full turn and meets the first only
      // up to rounding, so closure has to be found within a tolerance.
      const double a = 2 * std::numbers::pi * i / (nu - 1);
      pts.insert(pts.end(), {std::cos(a), std::sin(a), 0.5 * j});
    }
  double *u = nullptr, *v = nullptr, *ku = nullptr, *kv = nullptr;
  gdx_nurb_surf *s = nullptr;
  // With -1 the parameters and knots are computed but not handed out, so the four pointers stay
  // null and there is nothing to free.
  ASSERT_EQ(gdx__LsqFitNurbSurfGrid(0, pts.data(), model, nu, nv, &u, &v, -1, &ku, &kv, -1, 8, 5, 4, 4, &s), 0);
  Own(s);
  EXPECT_EQ(u, nullptr) << "parameters for this call only";
  EXPECT_EQ(ku, nullptr);
  EXPECT_TRUE(s->u_closed);
  EXPECT_FALSE(s->v_closed);

  // The first entry marks a size limit: 9 x 9 points for a 4 x 4 net pass in the grid test above,
  // 8 x 8 do not. The order 32 entry names 40 x 10 points while pts holds 130, so its refusal has
  // to come before the points are read.
  struct Bad {
    const char *what;
    int nu, nv, cu, cv, ku, kv, flags;
  } bad[] = {
      {"8 x 8 points for 4 x 4", 8, 8, 4, 4, 4, 4, 0},
      {"order above its count", nu, nv, 3, 4, 4, 4, 0},
      {"order 32", 40, nv, 35, 4, 32, 4, 0},
      {"uniform with order 3", nu, nv, 5, 4, 3, 4, GDX__LSQ_UNIFORM},
  };
  for (const Bad &b : bad) {
    SCOPED_TRACE(b.what);
    gdx_nurb_surf *none = nullptr;
    EXPECT_EQ(gdx__LsqFitNurbSurfGrid(b.flags, pts.data(), model, b.nu, b.nv, &u, &v, -1, &ku, &kv, -1, b.cu, b.cv,
                                      b.ku, b.kv, &none),
              GDX_BADDATA);
    // Grid refusals set a message, unlike those of the row fit, which return the status silently.
    // It is discarded before the next entry is tried.
    EXPECT_EQ(msg_LastStatus.id, GDX_BADDATA) << "issued";
    EXPECT_EQ(none, nullptr);
    msg_DiscardPending();
  }
  /* Every allocation failing in turn: its status, nothing left behind
  ** (the sanitizer's leak check) and nothing handed out. */
  for (int k = 1; k < 12; k++) {
    SCOPED_TRACE(k);
    // Fails the k-th allocation, so rising k moves the failure one step deeper into the fit. The
    // loop ends at the first k the fit does not reach, where it succeeds.
    gdx__fail_countdown = k;
    gdx_nurb_surf *none = nullptr;
    double *u0 = nullptr, *k0 = nullptr, *v0 = nullptr, *k1 = nullptr;
    const MSG_ID st = gdx__LsqFitNurbSurfGrid(0, pts.data(), model, nu, nv, &u0, &v0, 0, &k0, &k1, 0, 8, 5, 4, 4, &none);
    // Switched off right after the call, before the result is looked at, so that a countdown still
    // running cannot hit later allocations.
    gdx__fail_countdown = -1;
    if (st == 0) {
      // On success the surface and the four arrays belong to the test and are released here.
      Own(none);
      std::free(u0);
      std::free(v0);
      std::free(k0);
      std::free(k1);
      break;
    }
    EXPECT_EQ(st, GDX_NOMEMORY);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(u0, nullptr);
    EXPECT_EQ(k0, nullptr);
    msg_DiscardPending();
  }
}

}  // namespace
