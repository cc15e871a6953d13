/*
** gdx_fit_test.cpp -- NURB curve fitting: exact copies and elevations,
** degree-1 and least-squares refits measured against the source by a
** dense search of the test's own, corners kept, bounded growth, and the
** source left as it was.
*/
#include <algorithm>
#include <cmath>
#include <vector>

#include "nurb_fixture.h"

namespace {

/* The source sampled densely once; the nearest point of a query is the
** nearest chord's foot refined by a ternary search on the curve. */
struct Nearest {
  // Borrowed, not copied: Point evaluates through this pointer, so the source must outlive the
  // object and stay unchanged while distances are taken.
  const gdx_nurb_curve *c;
  // Parallel to p: p[i] is the curve point at t[i], and Refine takes its brackets from
  // neighbouring entries.
  std::vector<double> t;
  std::vector<Pt> p;
  // Takes n + 1 samples over the bounds, not the whole knot range, with both ends included; bounds
  // 0 to 3 with n = 3000 give a step of 0.001.
  Nearest(const gdx_nurb_curve *src, int n) : c(src) {
    const double a = src->bounds[0], b = src->bounds[1];
    for (int i = 0; i <= n; i++) {
      t.push_back(a + (b - a) * i / n);
      p.push_back(Point(t.back()));
    }
  }
  Pt Point(double u) const {
    // Filled with NaN so that a coordinate the kernel leaves unwritten cannot pass for a real one.
    // NaN loses every comparison in Dist, which then returns infinity and fails the caller's
    // tolerance check.
    gdx_point d[1] = {{NAN, NAN, NAN}};
    gdx__NurbCurveDerivsKernel(0, c, u, 0, d);
    return {d[0][0], d[0][1], d[0][2]};
  }
  static double Sq(const Pt &a, const Pt &b) {
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
  }
  /* Ternary search of [lo, hi] for the nearest point. */
  double Refine(const Pt &q, double lo, double hi) const {
    // Each step keeps two thirds of the interval, so 60 steps shrink it by about 3e-11. This finds
    // the minimum only where the distance has a single dip between lo and hi, hence the dense
    // sampling beforehand.
    for (int it = 0; it < 60; it++) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (Sq(Point(m1), q) < Sq(Point(m2), q))
        hi = m2;
      else
        lo = m1;
    }
    // The result is the distance to an actual curve point, so apart from rounding it can overstate
    // the true distance but not understate it.
    return std::sqrt(Sq(Point((lo + hi) / 2), q));
  }
  /* Both intervals beside the nearest samples (a closed curve's first and
  ** last samples are one point: both are tried). */
  double Dist(const Pt &q) const {
    double bd = HUGE_VAL;
    for (size_t i = 0; i < p.size(); i++) bd = std::min(bd, Sq(p[i], q));
    double best = std::sqrt(bd);
    for (size_t i = 0; i < p.size(); i++) {
      // Squared distances are compared exactly: only samples equal to the minimum go on to the
      // costly search, and several may tie.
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
    // Seven control points of x, y, z, weight need 7 + 3 + 1 = 11 knots. The triple knot makes the
    // curve pass through (3, 0, 0), arriving in direction (1, -1) and leaving in direction (1, 1):
    // a right angle.
    return Curve(3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1},
                 {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1, 4, 1, 0, 1, 5, 0, 0, 1, 6, 2, 0, 1});
  }
  gdx_nurb_curve *Deg7() {
    // The generator is seeded afresh on each call, so every degree and tolerance starts from the
    // same random sequence.
    std::mt19937 g(7);
    gdx_nurb_curve *c = RandomCurve(g, 7, 11, true, false);
    for (int i = 0; i < 4 * c->num_of_ctrl_pts; i++)
      if (i % 4 != 3) c->ctrl_pts[i] *= 0.2; /* about 4 across */
    return c;
  }
  gdx_nurb_curve *HighKnots() {
    // The parameters start at 20000, where neighbouring doubles are about 4e-12 apart, so a
    // parameter tolerance suited to [0, 1] can fall below what the knots resolve.
    return Curve(3, {20000, 20000, 20000, 20000, 20001.5, 20003, 20005, 20005, 20005, 20005},
                 {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 1, 1, 3, 1, 0, 1, 4, 0, 2, 1, 5, 1, 1, 1});
  }
  /* Two C0 joints 1e-10 apart whose sides meet: a tiny span. */
  gdx_nurb_curve *TinySpan() {
    const double e = 1e-10;
    // Control points 2, 3 and 4 coincide at (2, 0, 0), and they alone shape the span from 0.5 to
    // 0.5 + e: it has a width in the parameter but no length in space.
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
    // Only the bounds shrink; the knots still describe the full circle, one quarter per unit of
    // parameter. The fit has to cover three quarters of it, and CheckFit compares its ends with
    // the source at these bounds, not at the end knots.
    c->bounds[0] = 0.0;
    c->bounds[1] = 3.0;
    return c;
  }

  // Measures from the fit to the source, span by span of the fit, by nearest distance and not at
  // equal parameters, since a refit may run along the curve at another speed. The tolerance is
  // absolute, in model units.
  void CheckFit(const gdx_nurb_curve *src, const gdx_nurb_curve *fit, double tol, bool checkpts) {
    ASSERT_EQ(gdx__CheckNurbEntry(fit), 0);
    const Nearest near(src, 3000);
    const int q = fit->degree, big = std::max(src->degree, q);
    // Points per span, from the higher of the two degrees: 2 gives 3, 3 gives 5, 5 gives 7, and 7
    // would give 9 but is capped at 7. The count is odd and at least 3, so the middle of the span
    // is included and the division by mchk - 1 is sound.
    const int mchk = std::min(big % 2 == 0 ? big + 1 : big + 2, 7);
    double worst_chk = 0, worst = 0;
    // Spans of the curve's domain run from knot q to knot num_of_ctrl_pts; those outside belong to
    // the end conditions.
    for (int i = q; i < fit->num_of_ctrl_pts; i++) {
      const double u0 = fit->knots[i], u1 = fit->knots[i + 1];
      // Repeated knots give spans of no width, which hold nothing to measure.
      if (!(u0 < u1)) continue;
      // Both span ends are included: with mchk = 5 the points lie at 0, 1/4, 1/2, 3/4 and 1 of the
      // span.
      for (int j = 0; j < mchk; j++) worst_chk = std::max(worst_chk, near.Dist(At(fit, u0 + j * (u1 - u0) / (mchk - 1))));
      // Twice as many points at the middles of equal cells, so none falls on a span end: with mchk
      // = 5 they lie at 0.05, 0.15 and so on to 0.95.
      for (int j = 0; j < 2 * mchk; j++)
        worst = std::max(worst, near.Dist(At(fit, u0 + (j + 0.5) * (u1 - u0) / (2 * mchk))));
    }
    if (checkpts) {
      EXPECT_LE(worst_chk, tol * (1 + 1e-6)) << "check points";
    }
    // Between the check points the fit is allowed twice the tolerance; this bound holds for every
    // fit, whatever checkpts says.
    EXPECT_LE(worst, 2 * tol) << "dense samples";
    /* The ends are kept. */
    EXPECT_LE(Dist(At(fit, fit->bounds[0]), At(src, src->bounds[0])), tol);
    EXPECT_LE(Dist(At(fit, fit->bounds[1]), At(src, src->bounds[1])), tol);
  }
};

/* One source per test, so the table runs in parallel under ctest. */
struct FitSource {
  // Becomes part of the test's name, so only letters, digits and underscores will do.
  const char *name;
  // A member pointer, because the table is built before any fixture object exists; the curve is
  // made later, on the running test's own fixture.
  gdx_nurb_curve *(FitTest::*make)();
};
class FitTable : public FitTest, public ::testing::WithParamInterface<FitSource> {};

TEST_P(FitTable, FitsStayWithinTheToleranceOfTheSource) {
  const FitSource &s = GetParam();
  for (int q : {1, 2, 3, 5})
    for (double tol : {1e-2, 1e-3, 1e-4, 1e-5}) {
      SCOPED_TRACE(std::string(s.name) + " degree " + std::to_string(q) + " tol " + std::to_string(tol));
      // Built anew for each of the 16 combinations, so a fit that altered its source could not
      // affect the next one.
      gdx_nurb_curve *src = (this->*s.make)();
      const Snapshot before = Snapshot::Of(src);
      gdx_nurb_curve *fit = nullptr;
      ASSERT_EQ(gdx__FitNurbCurve(0, model, src, tol, 40, q, &fit), 0);
      Own(fit);
      EXPECT_EQ(fit->degree, q);
      EXPECT_TRUE(Snapshot::Of(src) == before) << "source changed";
      if (src->rational) {
        // With no flags a rational source must come back as a plain polynomial curve, even at its
        // own degree, so a copy will not do there.
        EXPECT_FALSE(fit->rational);
      }
      if (src->closed) {
        EXPECT_TRUE(fit->closed);
      }
      // Degree 1 without flags goes by curve approximation instead of least squares, so only the
      // dense bound is asked of it.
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
    // Starts after the q + 1 knots at the beginning and stops before the end knots, so only
    // interior knots can count as the corner.
    for (int i = q + 1; i < fit->num_of_ctrl_pts; i++) {
      int e = i;
      while (e + 1 < fit->num_of_ctrl_pts && fit->knots[e + 1] == fit->knots[i]) e++;
      // A curve of degree q can break its tangent at a knot repeated q times. The place is
      // compared, not the parameter, as the fit need not keep the corner at 0.5. For q = 2 and
      // knots 0 0 0 .5 .5 1 1 1, i = 3 and e = 4 give a run of 2, which is enough.
      if (e - i + 1 >= q && Dist(At(fit, fit->knots[i]), corner) <= 1e-4) found = true;
      // Together with the loop's own increment this moves to the next distinct knot, so a run is
      // not counted again from its middle.
      i = e;
    }
    EXPECT_TRUE(found) << "degree " << q;
  }
}

TEST_F(FitTest, ExactCopiesAndElevations) {
  std::mt19937 g(3);
  gdx_nurb_curve *src = RandomCurve(g, 3, 8, true, false);
  gdx_nurb_curve *same = nullptr, *up = nullptr;
  // A single pass is allowed: a copy or an elevation needs no iteration.
  ASSERT_EQ(gdx__FitNurbCurve(0, model, src, 1e-3, 1, 3, &same), 0);
  Own(same);
  EXPECT_EQ(Knots(same), Knots(src));
  EXPECT_EQ(0, std::memcmp(same->ctrl_pts, src->ctrl_pts, sizeof(double) * 4 * src->num_of_ctrl_pts));
  ASSERT_EQ(gdx__FitNurbCurve(0, model, src, 1e-3, 1, 5, &up), 0);
  Own(up);
  // With clamped ends and simple interior knots, a cubic of 8 control points has 12 knots, 6 of
  // them distinct, and so grows to 24.
  EXPECT_EQ(up->degree, 5);
  /* Every distinct knot gains two copies. */
  EXPECT_EQ(up->num_of_knots, src->num_of_knots + 2 * (src->num_of_ctrl_pts - 3 + 1));
  for (int i = 0; i <= 50; i++) {
    const double t = i / 50.0;
    // Compared at equal parameters, since elevation changes neither the shape nor the
    // parametrisation.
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
  // Bad requests with the answer each must give. NaN needs its own case because it compares false
  // with everything, so a plain test for tol <= 0 lets it through.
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
  // The order is the degree plus one, 4 for this cubic, so 7 contradicts the rest of the record.
  gdx_nurb_curve *fit = nullptr;
  EXPECT_EQ(gdx__FitNurbCurve(0, model, src, 1e-3, 10, 2, &fit), GDX_BADDATA);
  src->order = 4;
}

TEST_F(FitTest, PassLimitsAndGrowthAreBounded) {
  gdx_nurb_curve *src = Deg7();
  // The model space tolerance is global state; a fit that gives up must leave it at the value it
  // found.
  const double saved = MODEL_SPACE_PNT_TOL;
  gdx_nurb_curve *fit = nullptr;
  EXPECT_EQ(gdx__FitNurbCurve(0, model, src, 1e-6, 1, 2, &fit), GDX_NOCONVERGE);
  EXPECT_EQ(fit, nullptr);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, saved);
  /* A tolerance no fit reaches with a huge pass count: a cap ends it. */
  EXPECT_EQ(gdx__FitNurbCurve(0, model, src, 1e-300, 1 << 30, 2, &fit), GDX_NOCONVERGE);
  // 1e-300 is still positive, so the request is not turned away as bad data, and the failure comes
  // from the fitting itself.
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
  // With the store flag the last argument receives an entity pointer instead of a record, hence
  // the lock and the copy below.
  ASSERT_EQ(gdx__FitNurbCurve(GDX__STORE, model, src, 1e-3, 40, 1, &ptr), 0);
  void *r;
  ASSERT_EQ(mda_LockEntity(0, ptr, &r), 0);
  gdx_nurb_curve *b = nullptr;
  // Copied while the entity is locked, so that nothing reads r after the unlock.
  ASSERT_EQ(gdx__CopyNurbCurve(0, model, (gdx_nurb_curve *)r, &b), 0);
  mda_UnlockEntity(0, ptr);
  Own(b);
  EXPECT_EQ(b->degree, 1);
  // By least squares, degree 1 must hold the tolerance at the check points too.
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
  // Derivatives of (t, sin 2t, 0.3 t²): (1, 2, 0) at t = 0, then (1, 2 cos 2, 0.6) at t = 1.
  const double ders[6] = {1, 2, 0, 1, 2 * std::cos(2.0), 0.6};
  // Which ends are constrained: 1 the start, -1 the end, 2 both.
  for (int code : {1, -1, 2}) {
    SCOPED_TRACE(code);
    double *T = nullptr, *U = nullptr;
    gdx_nurb_curve *c = nullptr;
    // With the end alone constrained, its derivative must come first in the array, so the start's
    // three values are stepped over.
    const double *d = code == -1 ? ders + 3 : ders;
    ASSERT_EQ(gdx__FitNurbCurveLsq(0, pts.data(), np, 3, &T, 0, &U, 0, d, code, 9, 4, 1e-9, model, &c), 0);
    Own(c);
    // Read before T is freed; it only widens the allowance on the derivatives.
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
  // Here the degree comes before the pass count, the reverse of gdx__FitNurbCurve: 3 is the degree
  // and 10 the passes.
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
  // The circle has period 4, so the later starts lie a million periods above and a thousand
  // million below 1.1. Near 4e9 doubles are about 5e-7 apart, but the start is only a first guess.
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
  // The start lies below the curve's range; with the closed flag off it must not be wrapped, and
  // the answer may not fall below 0.
  gdx__ProjectPntNurbCurve(0, c, Q, -5.0, 30, 1e-12, 1e-12, &t, foot);
  EXPECT_GE(t, 0.0);
}

TEST_F(FitKernelTest, SampleParametersCoverEveryKnotSpan) {
  const double U[] = {0, 0, 0, 0.1, 0.1000001, 0.5, 1, 1, 1};
  double *T = nullptr;
  // Goes in as the wanted count and comes back as the actual one. Four spans with three inner
  // samples each, plus both ends, need at least 14, so 11 has to grow.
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

TEST_F(FitKernelTest, PiecesReparametrisedByLengthAndNotAtZeroLength) {
  /* Two C0 pieces of lengths 1 and 3 on [0, 2]: the joint moves to 0.5. */
  gdx_nurb_curve *c = Curve(1, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 1, 0, 0, 1, 1, 3, 0, 1});
  int changed = 0;
  ASSERT_EQ(gdx__ReparmNurbPiecesByLength(0, c, &changed), 0);
  EXPECT_EQ(changed, 1);
  // The first piece has 1 of the total length 4 and so gets a quarter of the range 2, which is
  // 0.5.
  EXPECT_NEAR(c->knots[2], 0.5, 1e-15);
  EXPECT_EQ(c->knots[4], 2.0);
  /* All control points in one place: nothing to share out. */
  gdx_nurb_curve *z = Curve(1, {0, 0, 1, 2, 2}, {5, 5, 5, 1, 5, 5, 5, 1, 5, 5, 5, 1});
  const Snapshot before = Snapshot::Of(z);
  ASSERT_EQ(gdx__ReparmNurbPiecesByLength(0, z, &changed), 0);
  // The variable still held 1 from the first call, so this also shows that the call writes it when
  // nothing changes.
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(Snapshot::Of(z) == before);
}

TEST_F(FitKernelTest, EveryAllocationFailingInTurnLeavesNothingBehind) {
  gdx_nurb_curve *src = Curve(3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1},
                              {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1, 4, 1, 0, 1, 5, 0, 0, 1, 6, 2, 0, 1});
  const Snapshot before = Snapshot::Of(src);
  const double saved = MODEL_SPACE_PNT_TOL;
  bool succeeded = false;
  // Each round lets the fit get one allocation further before it fails, until n exceeds the number
  // it makes and it succeeds. The limit of 400 keeps the loop finite.
  for (int n = 1; n < 400 && !succeeded; n++) {
    gdx__fail_countdown = n;
    gdx_nurb_curve *fit = nullptr;
    const MSG_ID st = gdx__FitNurbCurve(0, model, src, 1e-3, 20, 2, &fit);
    // Switched off straight after the call, so that the clean-up and the checks below cannot hit
    // the simulated failure.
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
