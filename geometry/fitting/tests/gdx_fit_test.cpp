/*
** gdx_fit_test.cpp -- NURB curve fitting: exact copies and elevations,
** degree-1 and least-squares refits measured against the source by a
** dense search of the test's own, corners kept, bounded growth, and the
** source left as it was.
*/
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/nurbs/tests/nurb_fixture.h"
#include "geometry/projection/gdx_proj.h"

namespace {

/* The source sampled densely once; the nearest point of a query is the
** nearest chord's foot refined by a ternary search on the curve. */
struct Nearest {
  const gdx_nurb_curve *c;
  std::vector<double> t;
  std::vector<Pt> p;
  Nearest(const gdx_nurb_curve *src, int n) : c(src) {
    const double a = src->bounds[0], b = src->bounds[1];
    for (int i = 0; i <= n; i++) {
      t.push_back(a + (b - a) * i / n);
      p.push_back(Point(t.back()));
    }
  }
  Pt Point(double u) const {
    gdx_point d[1] = {{NAN, NAN, NAN}};
    gdx__NurbCurveDerivsKernel(0, c, u, 0, d);
    return {d[0][0], d[0][1], d[0][2]};
  }
  static double Sq(const Pt &a, const Pt &b) {
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
  }
  /* Ternary search of [lo, hi] for the nearest point. */
  double Refine(const Pt &q, double lo, double hi) const {
    for (int it = 0; it < 60; it++) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (Sq(Point(m1), q) < Sq(Point(m2), q))
        hi = m2;
      else
        lo = m1;
    }
    return std::sqrt(Sq(Point((lo + hi) / 2), q));
  }
  /* Both intervals beside the nearest samples (a closed curve's first and
  ** last samples are one point: both are tried). */
  double Dist(const Pt &q) const {
    double bd = HUGE_VAL;
    for (size_t i = 0; i < p.size(); i++) bd = std::min(bd, Sq(p[i], q));
    double best = std::sqrt(bd);
    for (size_t i = 0; i < p.size(); i++) {
      if (Sq(p[i], q) > bd) continue;
      if (i > 0) best = std::min(best, Refine(q, t[i - 1], t[i]));
      if (i + 1 < p.size()) best = std::min(best, Refine(q, t[i], t[i + 1]));
    }
    return best;
  }
};

class FitTest : public NurbTest {
 public:
  /* Cubic with a corner at 0.5 (knot of multiplicity 3). */
  gdx_nurb_curve *Corner() {
    return Curve(3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1},
                 {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1, 4, 1, 0, 1, 5, 0, 0, 1, 6, 2, 0, 1});
  }
  gdx_nurb_curve *Deg7() {
    std::mt19937 g(7);
    gdx_nurb_curve *c = RandomCurve(g, 7, 11, true, false);
    for (int i = 0; i < 4 * c->num_of_ctrl_pts; i++)
      if (i % 4 != 3) c->ctrl_pts[i] *= 0.2; /* about 4 across */
    return c;
  }
  gdx_nurb_curve *HighKnots() {
    return Curve(3, {20000, 20000, 20000, 20000, 20001.5, 20003, 20005, 20005, 20005, 20005},
                 {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 1, 1, 3, 1, 0, 1, 4, 0, 2, 1, 5, 1, 1, 1});
  }
  /* Two C0 joints 1e-10 apart whose sides meet: a tiny span. */
  gdx_nurb_curve *TinySpan() {
    const double e = 1e-10;
    return Curve(2, {0, 0, 0, 0.5, 0.5, 0.5 + e, 0.5 + e, 1, 1, 1},
                 {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 3, -1, 0, 1, 4, 0, 0, 1});
  }
  gdx_nurb_curve *Closed() {
    gdx_nurb_curve *c = Circle(1.5, 0, 0, 0);
    c->closed = 1;
    return c;
  }
  gdx_nurb_curve *Arc() {
    gdx_nurb_curve *c = Circle(2.0, 1, -1, 0.5);
    c->bounds[0] = 0.0;
    c->bounds[1] = 3.0;
    return c;
  }

  void CheckFit(const gdx_nurb_curve *src, const gdx_nurb_curve *fit, double tol, bool checkpts) {
    ASSERT_EQ(gdx__CheckNurbEntry(fit), 0);
    const Nearest near(src, 3000);
    const int q = fit->degree, big = std::max(src->degree, q);
    const int mchk = std::min(big % 2 == 0 ? big + 1 : big + 2, 7);
    double worst_chk = 0, worst = 0;
    for (int i = q; i < fit->num_of_ctrl_pts; i++) {
      const double u0 = fit->knots[i], u1 = fit->knots[i + 1];
      if (!(u0 < u1)) continue;
      for (int j = 0; j < mchk; j++) worst_chk = std::max(worst_chk, near.Dist(At(fit, u0 + j * (u1 - u0) / (mchk - 1))));
      for (int j = 0; j < 2 * mchk; j++)
        worst = std::max(worst, near.Dist(At(fit, u0 + (j + 0.5) * (u1 - u0) / (2 * mchk))));
    }
    if (checkpts) {
      EXPECT_LE(worst_chk, tol * (1 + 1e-6)) << "check points";
    }
    EXPECT_LE(worst, 2 * tol) << "dense samples";
    /* The ends are kept. */
    EXPECT_LE(Dist(At(fit, fit->bounds[0]), At(src, src->bounds[0])), tol);
    EXPECT_LE(Dist(At(fit, fit->bounds[1]), At(src, src->bounds[1])), tol);
  }
};

/* One source per test, so the table runs in parallel under ctest. */
struct FitSource {
  const char *name;
  gdx_nurb_curve *(FitTest::*make)();
};
class FitTable : public FitTest, public ::testing::WithParamInterface<FitSource> {};

TEST_P(FitTable, FitsStayWithinTheToleranceOfTheSource) {
  const FitSource &s = GetParam();
  for (int q : {1, 2, 3, 5})
    for (double tol : {1e-2, 1e-3, 1e-4, 1e-5}) {
      SCOPED_TRACE(std::string(s.name) + " degree " + std::to_string(q) + " tol " + std::to_string(tol));
      gdx_nurb_curve *src = (this->*s.make)();
      const Snapshot before = Snapshot::Of(src);
      gdx_nurb_curve *fit = nullptr;
      ASSERT_EQ(gdx__FitNurbCurve(0, model, src, tol, 40, q, &fit), 0);
      Own(fit);
      EXPECT_EQ(fit->degree, q);
      EXPECT_TRUE(Snapshot::Of(src) == before) << "source changed";
      if (src->rational) {
        EXPECT_FALSE(fit->rational);
      }
      if (src->closed) {
        EXPECT_TRUE(fit->closed);
      }
      CheckFit(src, fit, tol, q > 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, FitTable,
                         ::testing::Values(FitSource{"arc", &FitTest::Arc}, FitSource{"degree7", &FitTest::Deg7},
                                           FitSource{"corner", &FitTest::Corner},
                                           FitSource{"knots_above_10000", &FitTest::HighKnots},
                                           FitSource{"tiny_span", &FitTest::TinySpan},
                                           FitSource{"closed", &FitTest::Closed}),
                         [](const ::testing::TestParamInfo<FitSource> &i) { return std::string(i.param.name); });

/* Weighted cubics of drawings (x, y, weight per control point on clamped
** integer knots) whose refit used to stop on samples a rounding apart:
** a uniform parameter beside the knot it stands for, or a sample added
** where the refit densifies beside one already there.  Each goes to degree
** 4 and that curve to 3 within the tolerance a drawing's splines get, as
** the input direction refits them; each fit keeps within the tolerance of
** its own source at its check points (twice that between them), so the
** cubic keeps within twice the tolerance of the weighted curve. */
struct WeightedCubic {
  const char *name;
  std::vector<double> knots;
  std::vector<std::array<double, 3>> xyw;
};

const WeightedCubic kWeightedCubics[] = {
    {"densified_beside_a_sample_1",
     {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5},
     {{789.649508533882, 252.90872986630563, 0.58690008927039161},
      {801.17220657822384, 259.68879261298304, 1.3343541258660738},
      {809.90104812813149, 253.79773658828856, 0.88577934727827379},
      {816.49067590767629, 262.56401994805049, 0.74170518294893761},
      {823.99469113059752, 254.29671678479474, 1.3766050530147003},
      {835.91425805435927, 263.24790041819625, 0.5288182687278058},
      {841.0515280208964, 264.2951057350794, 1.1793098918266689},
      {853.8503676566736, 259.17994463943614, 0.77452173205691599}}},
    {"densified_beside_a_sample_2",
     {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5},
     {{214.34776100503169, 262.52789666154257, 0.89978754296194619},
      {225.53567543380609, 268.50075367932186, 1.35878746821477},
      {233.28398518550466, 265.19655676836646, 0.52732098799998461},
      {238.79149254304082, 274.44896940823935, 0.70225600696928725},
      {249.56826931222443, 269.54673201077981, 1.2770242913617362},
      {264.24736847550867, 264.45287521371444, 1.307792700641023},
      {270.74331954091127, 265.80070028341191, 1.0497768610035074},
      {282.52871993644226, 266.45710031059639, 1.2816944357512476}}},
    {"uniform_sample_beside_a_knot_1",
     {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5},
     {{792.02062223818734, 450.09280022602297, 0.70211214739708849},
      {801.36351144754121, 441.27590754628477, 0.88231788607956063},
      {814.08662766101099, 437.03104939733123, 1.4945077281842556},
      {828.71749555299061, 444.92599820486447, 0.7875576829821439},
      {837.37863122693773, 448.97495055937259, 0.82828432802662866},
      {845.0441758470713, 451.99195032817312, 1.0690321755314844},
      {855.16726395999649, 449.37591506406432, 1.1639290176440347},
      {864.85819261887616, 445.56669477399731, 1.1619619966812709}}},
    {"uniform_sample_beside_a_knot_2",
     {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6, 6},
     {{308.31334319048813, 873.63425359371593, 0.59531502826236204},
      {318.18005455664695, 865.31172139069781, 1.467699986546136},
      {332.89304422593199, 871.24184536191149, 0.77396121339013313},
      {338.92179998966299, 863.76332440346528, 0.62444165656073503},
      {345.22991885190896, 862.06375679304585, 1.0276787611292189},
      {350.32281074083232, 857.27791845915669, 0.81722726094854858},
      {359.19750982920209, 851.39531863074126, 0.80516485030076235},
      {370.16905464768939, 843.89650678597684, 0.95587215053978813},
      {375.99907371097737, 838.54160982784026, 0.56664204660391571}}},
};

void PrintTo(const WeightedCubic &w, std::ostream *os) { *os << w.name; }

class WeightedCubicFit : public FitTest, public ::testing::WithParamInterface<WeightedCubic> {};

TEST_P(WeightedCubicFit, RefittedToDegreeFourThenThreeWithinTheTolerance) {
  const WeightedCubic &w = GetParam();
  std::vector<double> ctrl;
  for (const auto &p : w.xyw) ctrl.insert(ctrl.end(), {p[0] * p[2], p[1] * p[2], 0.0, p[2]});
  gdx_nurb_curve *src = Curve(3, w.knots, ctrl, true);
  const double tol = (double)(float)1e-4;
  gdx_nurb_curve *quartic = nullptr, *cubic = nullptr;
  ASSERT_EQ(gdx__FitNurbCurve(0, model, src, tol, 10, 4, &quartic), 0);
  Own(quartic);
  EXPECT_EQ(quartic->degree, 4);
  EXPECT_FALSE(quartic->rational);
  CheckFit(src, quartic, tol, true);
  ASSERT_EQ(gdx__FitNurbCurve(0, model, quartic, tol, 10, 3, &cubic), 0);
  Own(cubic);
  EXPECT_EQ(cubic->degree, 3);
  CheckFit(quartic, cubic, tol, true);
  /* The cubic against the weighted curve itself, at 40 places a span. */
  const Nearest near(src, 3000);
  double worst = 0;
  for (int i = 3; i < cubic->num_of_ctrl_pts; i++) {
    const double u0 = cubic->knots[i], u1 = cubic->knots[i + 1];
    for (int j = 0; u0 < u1 && j < 40; j++) worst = std::max(worst, near.Dist(At(cubic, u0 + j * (u1 - u0) / 40)));
  }
  EXPECT_LE(worst, 2 * tol);
  EXPECT_LE(Dist(At(cubic, cubic->bounds[1]), At(src, src->bounds[1])), tol);
  /* The direct refit to degree 3 takes them as well. */
  gdx_nurb_curve *direct = nullptr;
  ASSERT_EQ(gdx__FitNurbCurve(0, model, src, tol, 10, 3, &direct), 0);
  Own(direct);
  CheckFit(src, direct, tol, true);
  EXPECT_EQ(msg_PendingCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drawings, WeightedCubicFit, ::testing::ValuesIn(kWeightedCubics),
                         [](const ::testing::TestParamInfo<WeightedCubic> &i) { return std::string(i.param.name); });

TEST_F(FitTest, ClosedCurveStaysClosed) {
  for (int q : {2, 3, 5}) {
    gdx_nurb_curve *src = Circle(3.0);
    src->closed = 1;
    gdx_nurb_curve *fit = nullptr;
    ASSERT_EQ(gdx__FitNurbCurve(0, model, src, 1e-4, 40, q, &fit), 0);
    Own(fit);
    EXPECT_TRUE(fit->closed);
    EXPECT_FALSE(fit->rational);
    CheckFit(src, fit, 1e-4, true);
  }
}

TEST_F(FitTest, CornerSurvivesAsAFullKnot) {
  for (int q : {2, 3, 5}) {
    gdx_nurb_curve *src = Corner();
    gdx_nurb_curve *fit = nullptr;
    /* Flag 1 only to force the least-squares road at degree 1 too. */
    ASSERT_EQ(gdx__FitNurbCurve(0, model, src, 1e-4, 40, q, &fit), 0);
    Own(fit);
    const Pt corner = At(src, 0.5);
    bool found = false;
    for (int i = q + 1; i < fit->num_of_ctrl_pts; i++) {
      int e = i;
      while (e + 1 < fit->num_of_ctrl_pts && fit->knots[e + 1] == fit->knots[i]) e++;
      if (e - i + 1 >= q && Dist(At(fit, fit->knots[i]), corner) <= 1e-4) found = true;
      i = e;
    }
    EXPECT_TRUE(found) << "degree " << q;
  }
}

TEST_F(FitTest, ExactCopiesAndElevations) {
  std::mt19937 g(3);
  gdx_nurb_curve *src = RandomCurve(g, 3, 8, true, false);
  gdx_nurb_curve *same = nullptr, *up = nullptr;
  ASSERT_EQ(gdx__FitNurbCurve(0, model, src, 1e-3, 1, 3, &same), 0);
  Own(same);
  EXPECT_EQ(Knots(same), Knots(src));
  EXPECT_EQ(0, std::memcmp(same->ctrl_pts, src->ctrl_pts, sizeof(double) * 4 * src->num_of_ctrl_pts));
  ASSERT_EQ(gdx__FitNurbCurve(0, model, src, 1e-3, 1, 5, &up), 0);
  Own(up);
  EXPECT_EQ(up->degree, 5);
  /* Every distinct knot gains two copies. */
  EXPECT_EQ(up->num_of_knots, src->num_of_knots + 2 * (src->num_of_ctrl_pts - 3 + 1));
  for (int i = 0; i <= 50; i++) {
    const double t = i / 50.0;
    EXPECT_LT(Dist(At(up, t), At(src, t)), 1e-12 * Size(src));
  }
  /* A rational source under flag 8 is elevated exactly as well. */
  gdx_nurb_curve *circ = Circle(1.0), *rat = nullptr;
  ASSERT_EQ(gdx__FitNurbCurve(GDX__FIT_KEEP_RATIONAL, model, circ, 1e-3, 1, 3, &rat), 0);
  Own(rat);
  EXPECT_TRUE(rat->rational);
  for (int i = 0; i <= 40; i++) EXPECT_LT(Dist(At(rat, i / 10.0), At(circ, i / 10.0)), 1e-12);
  /* The same degree under flag 8: an identical copy. */
  gdx_nurb_curve *same_rat = nullptr;
  ASSERT_EQ(gdx__FitNurbCurve(GDX__FIT_KEEP_RATIONAL, model, circ, 1e-3, 1, 2, &same_rat), 0);
  Own(same_rat);
  EXPECT_EQ(Knots(same_rat), Knots(circ));
  EXPECT_EQ(0, std::memcmp(same_rat->ctrl_pts, circ->ctrl_pts, sizeof(double) * 4 * circ->num_of_ctrl_pts));
  EXPECT_TRUE(same_rat->rational);
  /* A lower degree under flag 8 is NORAT. */
  gdx_nurb_curve *none = nullptr;
  EXPECT_EQ(gdx__FitNurbCurve(GDX__FIT_KEEP_RATIONAL, model, circ, 1e-3, 10, 1, &none), GDX_NORAT);
  EXPECT_EQ(none, nullptr);
}

TEST_F(FitTest, RequestsAreCheckedFirst) {
  gdx_nurb_curve *src = Corner();
  const Snapshot before = Snapshot::Of(src);
  struct Case {
    int degree;
    double tol;
    MSG_ID want;
  } cases[] = {{31, 1e-3, GDX_MAXDEGEXCEEDED}, {1000000, 1e-3, GDX_MAXDEGEXCEEDED},
               {0, 1e-3, GDX_BADDATA},         {-4, 1e-3, GDX_BADDATA},
               {3, 0.0, GDX_BADDATA},          {3, NAN, GDX_BADDATA}};
  for (const Case &c : cases) {
    gdx_nurb_curve *fit = nullptr;
    EXPECT_EQ(gdx__FitNurbCurve(0, model, src, c.tol, 10, c.degree, &fit), c.want) << c.degree;
    EXPECT_EQ(fit, nullptr);
    msg_DiscardPending();
  }
  EXPECT_TRUE(Snapshot::Of(src) == before);
  /* A damaged source is refused as well. */
  src->order = 7;
  gdx_nurb_curve *fit = nullptr;
  EXPECT_EQ(gdx__FitNurbCurve(0, model, src, 1e-3, 10, 2, &fit), GDX_BADDATA);
  src->order = 4;
}

TEST_F(FitTest, PassLimitsAndGrowthAreBounded) {
  gdx_nurb_curve *src = Deg7();
  const double saved = MODEL_SPACE_PNT_TOL;
  gdx_nurb_curve *fit = nullptr;
  EXPECT_EQ(gdx__FitNurbCurve(0, model, src, 1e-6, 1, 2, &fit), GDX_NOCONVERGE);
  EXPECT_EQ(fit, nullptr);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, saved);
  /* A tolerance no fit reaches with a huge pass count: a cap ends it. */
  EXPECT_EQ(gdx__FitNurbCurve(0, model, src, 1e-300, 1 << 30, 2, &fit), GDX_NOCONVERGE);
  EXPECT_EQ(fit, nullptr);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, saved);
  msg_DiscardPending();
}

TEST_F(FitTest, DegreeOneByApproximationOrByLeastSquares) {
  gdx_nurb_curve *src = Arc();
  gdx_nurb_curve *a = nullptr;
  ASSERT_EQ(gdx__FitNurbCurve(0, model, src, 1e-3, 10, 1, &a), 0);
  Own(a);
  EXPECT_EQ(a->degree, 1);
  CheckFit(src, a, 1e-3, false);
  /* Any flag sends degree 1 through the least-squares refit. */
  MDA_PTR ptr = MDA_NULL_PTR;
  ASSERT_EQ(gdx__FitNurbCurve(GDX__STORE, model, src, 1e-3, 40, 1, &ptr), 0);
  void *r;
  ASSERT_EQ(mda_LockEntity(0, ptr, &r), 0);
  gdx_nurb_curve *b = nullptr;
  ASSERT_EQ(gdx__CopyNurbCurve(0, model, (gdx_nurb_curve *)r, &b), 0);
  mda_UnlockEntity(0, ptr);
  Own(b);
  EXPECT_EQ(b->degree, 1);
  CheckFit(src, b, 1e-3, true);
}

TEST_F(FitTest, LeastSquaresWithEndDerivatives) {
  /* Points on a cubic arc; the fit's end tangents are the ones given. */
  std::vector<double> pts;
  const int np = 40;
  for (int i = 0; i < np; i++) {
    const double t = i / (np - 1.0);
    pts.insert(pts.end(), {t, std::sin(2 * t), 0.3 * t * t});
  }
  const double ders[6] = {1, 2, 0, 1, 2 * std::cos(2.0), 0.6};
  for (int code : {1, -1, 2}) {
    SCOPED_TRACE(code);
    double *T = nullptr, *U = nullptr;
    gdx_nurb_curve *c = nullptr;
    const double *d = code == -1 ? ders + 3 : ders;
    ASSERT_EQ(gdx__FitNurbCurveLsq(0, pts.data(), np, 3, &T, 0, &U, 0, d, code, 9, 4, 1e-9, model, &c), 0);
    Own(c);
    const double scale = T[np - 1] - T[0]; /* d/dt over the chord parameters */
    gdx__Free(T);
    gdx__Free(U);
    gdx_point D0[2], D1[2];
    ASSERT_EQ(gdx__EvalNurbCurveDerivs(0, c, 0.0, 1, D0), 0);
    ASSERT_EQ(gdx__EvalNurbCurveDerivs(0, c, 1.0, 1, D1), 0);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(D0[0][k], pts[k], 1e-12);
      EXPECT_NEAR(D1[0][k], pts[3 * (np - 1) + k], 1e-12);
      if (code != -1) {
        EXPECT_NEAR(D0[1][k], ders[k], 1e-12 * scale);
      }
      if (code != 1) {
        EXPECT_NEAR(D1[1][k], ders[3 + k], 1e-12 * scale);
      }
    }
  }
  /* Too few points or control points for the conditions. */
  gdx_nurb_curve *c = nullptr;
  EXPECT_EQ(gdx__FitNurbCurveLsq(0, pts.data(), 8, 3, nullptr, -1, nullptr, -1, ders, 2, 5, 4, 1e-9, model, &c), GDX_BADDATA);
  EXPECT_EQ(gdx__FitNurbCurveLsq(0, pts.data(), np, 3, nullptr, -1, nullptr, -1, ders, 2, 4, 4, 1e-9, model, &c), GDX_BADDATA);
}

}  // namespace

namespace {

class FitKernelTest : public NurbTest {};

TEST_F(FitKernelTest, PublicEntryStoresAndChecksItsModel) {
  gdx_nurb_curve *rec = nullptr;
  gdx_nurb_curve *src = Circle(1.0);
  ASSERT_EQ(gdx__CopyNurbCurve(0, model, src, &rec), 0);
  MDA_PTR ptr = MDA_NULL_PTR;
  ASSERT_EQ(mda_CreatePointer(0, rec, &ptr), 0);
  MDA_PTR out = MDA_NULL_PTR;
  ASSERT_EQ(gdx_FitNurbCurve(GDX_FIT_STORE, ptr, model, 1e-4, 3, 10, &out), 0);
  void *r;
  ASSERT_EQ(mda_LockEntity(0, out, &r), 0);
  EXPECT_EQ(((gdx_nurb_curve *)r)->degree, 3);
  EXPECT_FALSE(((gdx_nurb_curve *)r)->rational);
  mda_UnlockEntity(0, out);
  /* The stored source keeps its degree and weights. */
  ASSERT_EQ(mda_LockEntity(0, ptr, &r), 0);
  EXPECT_EQ(((gdx_nurb_curve *)r)->degree, 2);
  EXPECT_TRUE(((gdx_nurb_curve *)r)->rational);
  mda_UnlockEntity(0, ptr);
  EXPECT_EQ(gdx_FitNurbCurve(GDX_FIT_STORE, ptr, model + 7, 1e-4, 3, 10, &out), GDX_INVALIDMODEL);
  EXPECT_EQ(gdx_FitNurbCurve(GDX_FIT_STORE, ptr, model, 1e-4, 31, 10, &out), GDX_MAXDEGEXCEEDED);
  EXPECT_EQ(gdx_ConvertNurbCurveToForm(GDX_FIT_STORE, ptr, model + 7, 1e-4, &out), GDX_INVALIDMODEL);
  msg_DiscardPending();
}

TEST_F(FitKernelTest, ProjectionGoesRoundAClosedCurveByWholePeriods) {
  gdx_nurb_curve *c = Circle(2.0);
  c->closed = 1;
  const double P[3] = {0, 2.5, 0}; /* nearest at parameter 1 */
  for (double start : {1.1, 1.1 + 4e6, 1.1 - 4e9}) {
    double t, foot[3];
    const int steps = gdx__ProjectPntNurbCurve(0, c, P, start, 30, 1e-12, 1e-12, &t, foot);
    EXPECT_GE(steps, 1) << start;
    EXPECT_NEAR(t, 1.0, 1e-6) << start;
    EXPECT_NEAR(foot[1], 2.0, 1e-9) << start;
  }
  /* An open curve stops at its end. */
  c->closed = 0;
  const double Q[3] = {3, -0.5, 0};
  double t, foot[3];
  gdx__ProjectPntNurbCurve(0, c, Q, -5.0, 30, 1e-12, 1e-12, &t, foot);
  EXPECT_GE(t, 0.0);
}

TEST_F(FitKernelTest, SampleParametersCoverEveryKnotSpan) {
  const double U[] = {0, 0, 0, 0.1, 0.1000001, 0.5, 1, 1, 1};
  double *T = nullptr;
  int n = 11;
  ASSERT_EQ(gdx__FitSampleParms(0, U, 9, 0.0, 1.0, &T, &n), 0);
  EXPECT_EQ(T[0], 0.0);
  EXPECT_EQ(T[n - 1], 1.0);
  for (int i = 1; i < n; i++) EXPECT_LT(T[i - 1], T[i]);
  /* At least three samples strictly inside every span. */
  const double spans[][2] = {{0, 0.1}, {0.1, 0.1000001}, {0.1000001, 0.5}, {0.5, 1}};
  for (const auto &s : spans) {
    int inside = 0;
    for (int i = 0; i < n; i++) inside += T[i] > s[0] && T[i] < s[1];
    EXPECT_GE(inside, 3) << s[0];
  }
  gdx__Free(T);
  int huge = GDX__FIT_MAX_SAMPLES + 1;
  EXPECT_EQ(gdx__FitSampleParms(0, U, 9, 0.0, 1.0, &T, &huge), GDX_BADDATA);
  msg_DiscardPending();
}

/* Knots at 50/17 and 100/17 over [0, 10] with 2160 uniform samples: the
** 635th and 1270th uniform parameters are those knots, but a + i h rounds
** a unit in the last place away from them.  Each knot is stored once and
** no two samples stand within the least-squares kernel's ZERO_TOL, also
** over ranges far from 0 and of other lengths. */
TEST_F(FitKernelTest, UniformParametersOnAKnotAreThatKnot) {
  struct Case {
    double a, b;
    int N;
  } cases[] = {{0, 10, 2160}, {0, 1, 2160}, {-3, 7, 2160}, {20000, 20010, 2160}, {0, 10, 17 * 127 * 3 + 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.a);
    const double L = c.b - c.a;
    const double U[] = {c.a, c.a, c.a, c.a, c.a + L * 5 / 17, c.a + L * 10 / 17, c.b, c.b, c.b, c.b};
    double *T = nullptr;
    int n = c.N;
    ASSERT_EQ(gdx__FitSampleParms(0, U, 10, c.a, c.b, &T, &n), 0);
    EXPECT_EQ(T[0], c.a);
    EXPECT_EQ(T[n - 1], c.b);
    EXPECT_EQ(n, c.N);
    for (int i = 1; i < n; i++) ASSERT_GT(T[i] - T[i - 1], ZERO_TOL) << i << " " << T[i];
    for (int k : {4, 5}) EXPECT_EQ(std::count(T, T + n, U[k]), 1) << k;
    gdx__Free(T);
  }
}

TEST_F(FitKernelTest, PiecesReparametrisedByLengthAndNotAtZeroLength) {
  /* Two C0 pieces of lengths 1 and 3 on [0, 2]: the joint moves to 0.5. */
  gdx_nurb_curve *c = Curve(1, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 1, 0, 0, 1, 1, 3, 0, 1});
  int changed = 0;
  ASSERT_EQ(gdx__ReparmNurbPiecesByLength(0, c, &changed), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_NEAR(c->knots[2], 0.5, 1e-15);
  EXPECT_EQ(c->knots[4], 2.0);
  /* All control points in one place: nothing to share out. */
  gdx_nurb_curve *z = Curve(1, {0, 0, 1, 2, 2}, {5, 5, 5, 1, 5, 5, 5, 1, 5, 5, 5, 1});
  const Snapshot before = Snapshot::Of(z);
  ASSERT_EQ(gdx__ReparmNurbPiecesByLength(0, z, &changed), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(Snapshot::Of(z) == before);
}

TEST_F(FitKernelTest, EveryAllocationFailingInTurnLeavesNothingBehind) {
  gdx_nurb_curve *src = Curve(3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1},
                              {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1, 4, 1, 0, 1, 5, 0, 0, 1, 6, 2, 0, 1});
  const Snapshot before = Snapshot::Of(src);
  const double saved = MODEL_SPACE_PNT_TOL;
  bool succeeded = false;
  for (int n = 1; n < 400 && !succeeded; n++) {
    gdx__fail_countdown = n;
    gdx_nurb_curve *fit = nullptr;
    const MSG_ID st = gdx__FitNurbCurve(0, model, src, 1e-3, 20, 2, &fit);
    gdx__fail_countdown = -1;
    if (st == 0) {
      succeeded = true;
      gdx__FreeRecord(fit);
    } else {
      EXPECT_EQ(st, GDX_NOMEMORY) << n;
      EXPECT_EQ(fit, nullptr);
    }
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, saved);
    msg_DiscardPending();
  }
  EXPECT_TRUE(succeeded);
  EXPECT_TRUE(Snapshot::Of(src) == before);
}

}  // namespace
