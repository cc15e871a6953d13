/* Shape-keeping knot operations on NURB curves: insertion (plain, snapped
** onto a knot, to full multiplicity), removal, clamping,
** reparametrisation, degree elevation and the removal of every knot the
** curve does not need.  Dense samples of the changed curve are held
** against a copy of the curve taken before the change. */
#include "geometry/nurbs/gdx_nurbs.h"
#include "nurb_fixture.h"

namespace {

class KnotOps : public NurbTest {
 protected:
  /* Curves of every kind the operations see: degrees 1, 2, 3, 5, clamped
  ** and not, rational, repeated knots, a rational circle. */
  std::vector<std::pair<std::string, gdx_nurb_curve *>> Curves() {
    std::mt19937 g(424242);
    std::vector<std::pair<std::string, gdx_nurb_curve *>> v;
    for (int p : {1, 2, 3, 5}) {
      const std::string d = "degree " + std::to_string(p);
      v.push_back({d + " clamped", RandomCurve(g, p, p + 6, true, false)});
      v.push_back({d + " unclamped", RandomCurve(g, p, p + 5, false, false)});
      v.push_back({d + " rational, repeated knots", RandomCurve(g, p, p + 8, true, true, p)});
    }
    v.push_back({"circle", Circle(3.0, 1.0, -2.0, 0.5)});
    return v;
  }
  gdx_nurb_curve *CopyOf(const gdx_nurb_curve *c) {
    gdx_nurb_curve *k = nullptr;
    EXPECT_EQ(gdx__CopyNurbCurve(0, model, c, &k), 0);
    return Own(k);
  }
  /* c(map(t)) against ref(t) over ref's range. */
  template <typename Map>
  static void ExpectSameShape(const gdx_nurb_curve *ref, const gdx_nurb_curve *c, Map map,
                              const std::string &what) {
    const double lo = ref->knots[ref->degree], hi = ref->knots[ref->num_of_ctrl_pts];
    const double tol = 1e-12 * Size(ref);
    double worst = 0.0;
    for (double t : Sweep(lo, hi, 201)) worst = std::max(worst, Dist(At(ref, t), At(c, map(t))));
    EXPECT_LE(worst, tol) << what;
  }
  static void ExpectSameShape(const gdx_nurb_curve *ref, const gdx_nurb_curve *c, const std::string &what) {
    ExpectSameShape(ref, c, [](double t) { return t; }, what);
  }
};

TEST_F(KnotOps, InsertionKeepsShape) {
  std::mt19937 g(7);
  for (auto &[what, c] : Curves()) {
    const gdx_nurb_curve *ref = CopyOf(c);
    const int p = c->degree;
    const double lo = c->knots[p], hi = c->knots[c->num_of_ctrl_pts];
    std::uniform_real_distribution<double> t(lo, hi);
    int mult = -1;

    /* Plain: a new knot, once and twice. */
    const double u = t(g);
    ASSERT_EQ(gdx__InsertNurbKnot(0, c, u, 1, &mult), 0) << what;
    EXPECT_EQ(mult, 1) << what;
    EXPECT_EQ(c->num_of_ctrl_pts, ref->num_of_ctrl_pts + 1);
    EXPECT_EQ(c->num_of_knots, ref->num_of_knots + 1);
    ExpectSameShape(ref, c, what + ", one new knot");
    ASSERT_EQ(gdx__InsertNurbKnot(0, c, u, 2, &mult), 0);
    EXPECT_EQ(mult, std::min(3, p)) << what;
    ExpectSameShape(ref, c, what + ", the new knot again");

    /* Within KNOT_TOL of an interior knot: that knot's multiplicity
    ** rises and the stored value stays. */
    const double k = c->knots[p + 1 + (c->num_of_ctrl_pts - p - 1) / 2];
    const int before = Mult(c->knots, c->num_of_knots, k);
    ASSERT_EQ(gdx__InsertNurbKnot(0, c, k + 0.4 * KNOT_TOL, 1, &mult), 0);
    const int after = Mult(c->knots, c->num_of_knots, k);
    EXPECT_EQ(after, std::min(before + 1, p)) << what;
    EXPECT_EQ(mult, after) << what;
    EXPECT_EQ(Mult(c->knots, c->num_of_knots, k + 0.4 * KNOT_TOL), 0) << what << ": no new value";
    ExpectSameShape(ref, c, what + ", snapped knot");

    /* Full multiplicity; once there, nothing more goes in. */
    const double v = t(g);
    ASSERT_EQ(gdx__InsertNurbKnot(0, c, v, 40, &mult), 0);
    EXPECT_EQ(mult, p) << what;
    EXPECT_EQ(Mult(c->knots, c->num_of_knots, v), p);
    const Snapshot full = Snapshot::Of(c);
    ASSERT_EQ(gdx__InsertNurbKnot(0, c, v, 1, &mult), 0);
    EXPECT_EQ(mult, p);
    EXPECT_TRUE(Snapshot::Of(c) == full) << what << ": a knot at the degree takes no more";
    ExpectSameShape(ref, c, what + ", full multiplicity");

    /* At the ends of the range (also just beyond, within KNOT_TOL). */
    ASSERT_EQ(gdx__InsertNurbKnot(0, c, hi + 0.5 * KNOT_TOL, 1, &mult), 0);
    ASSERT_EQ(gdx__InsertNurbKnot(0, c, lo, 1, &mult), 0);
    ExpectSameShape(ref, c, what + ", ends");
    EXPECT_EQ(gdx__CheckNurbEntry(c), 0) << what;
  }
}

/* Degree 30: the insertion step works on 31 points. */
TEST_F(KnotOps, InsertionAtDegreeThirty) {
  std::mt19937 g(10);
  gdx_nurb_curve *c = RandomCurve(g, 30, 34, true, true);
  const gdx_nurb_curve *ref = CopyOf(c);
  int mult = -1, removed = -1;
  const double u = 0.5 * (c->knots[31] + c->knots[32]);
  ASSERT_EQ(gdx__InsertNurbKnot(0, c, u, 30, &mult), 0);
  EXPECT_EQ(mult, 30);
  EXPECT_EQ(c->num_of_ctrl_pts, 64);
  ExpectSameShape(ref, c, "degree 30, full multiplicity");
  ASSERT_EQ(gdx__RemoveNurbKnot(0, c, u, 30, 1e-6, &removed), 0);
  EXPECT_EQ(removed, 30);
  /* Removal solves back from the inserted points: at this degree its
  ** rounding grows, and stays within the tolerance it was given. */
  double worst = 0.0;
  for (double t : Sweep(0, 1, 201)) worst = std::max(worst, Dist(At(ref, t), At(c, t)));
  EXPECT_LE(worst, 1e-6);
}

TEST_F(KnotOps, InsertThenRemoveRestores) {
  std::mt19937 g(8);
  for (auto &[what, c] : Curves()) {
    if (c->degree < 2) continue;
    const gdx_nurb_curve *ref = CopyOf(c);
    const int p = c->degree;
    std::uniform_real_distribution<double> t(c->knots[p], c->knots[c->num_of_ctrl_pts]);
    const double u = t(g);
    int mult, removed = -1;
    ASSERT_EQ(gdx__InsertNurbKnot(0, c, u, p - 1, &mult), 0);
    ASSERT_EQ(gdx__RemoveNurbKnot(0, c, u, p - 1, 1e-9, &removed), 0) << what;
    EXPECT_EQ(removed, p - 1) << what;
    EXPECT_EQ(Knots(c), Knots(ref)) << what;
    const std::vector<double> a = Ctrl(c), b = Ctrl(ref);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) EXPECT_NEAR(a[i], b[i], 1e-12 * Size(ref)) << what << " value " << i;
  }
}

/* Nothing is removed at a bound, at a value that is not a knot, at a
** knot whose removal would change the curve, or with r < 1. */
TEST_F(KnotOps, RemovalRefusesWhatItCannotTake) {
  std::mt19937 g(9);
  gdx_nurb_curve *c = RandomCurve(g, 3, 9, true, false);
  gdx_nurb_curve *u = RandomCurve(g, 3, 9, false, false);
  const Snapshot sc = Snapshot::Of(c), su = Snapshot::Of(u);
  int removed = -1;
  for (double v : {c->knots[3], c->knots[9], 0.5 * (c->knots[5] + c->knots[6]), c->knots[5]}) {
    ASSERT_EQ(gdx__RemoveNurbKnot(0, c, v, 1, 1e-9, &removed), 0);
    EXPECT_EQ(removed, 0) << v;
  }
  ASSERT_EQ(gdx__RemoveNurbKnot(0, c, c->knots[5], 0, 1e9, &removed), 0);
  EXPECT_EQ(removed, 0);
  /* Not clamped: knots below U[p] are not the curve's to remove. */
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(gdx__RemoveNurbKnot(0, u, u->knots[i], 1, 1e9, &removed), 0);
    EXPECT_EQ(removed, 0);
  }
  EXPECT_TRUE(Snapshot::Of(c) == sc);
  EXPECT_TRUE(Snapshot::Of(u) == su);
}

/* A removal is taken when the removal test's distance is within the
** distance given over the count asked for (d / r), on a curve and on every
** row of a surface: a cubic with a knot inserted (removable exactly) and
** the middle one of the three points its removal solves moved by delta,
** which makes the test's distance delta. */
TEST_F(KnotOps, RemovalHoldsToTheDistanceOverTheCount) {
  const double delta = 1e-3;
  const std::vector<double> base = {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 1, 1, 3, 1, 0, 1, 4, 0, 0, 1};
  const struct {
    int r;
    double d; /* in deltas */
    int removed;
  } cases[] = {{1, 0.75, 0}, {1, 1.25, 1}, {2, 1.5, 0}, {2, 2.5, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + " " + std::to_string(c.d));
    gdx_nurb_curve *curve = Curve(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, base);
    int mult = 0, removed = -1;
    ASSERT_EQ(gdx__InsertNurbKnot(0, curve, 0.3, 1, &mult), 0);
    ASSERT_EQ(curve->num_of_ctrl_pts, 6);
    curve->ctrl_pts[4 * 2 + 2] += delta;
    const std::vector<double> knots = Knots(curve), ctrl = Ctrl(curve);
    ASSERT_EQ(gdx__RemoveNurbKnot(0, curve, 0.3, c.r, c.d * delta, &removed), 0);
    EXPECT_EQ(removed, c.removed) << "curve";
    /* Two rows of the same net, the second a unit along y. */
    std::vector<double> rows = ctrl;
    for (size_t i = 0; i < ctrl.size(); i += 4) rows.insert(rows.end(), {ctrl[i], ctrl[i + 1] + 1, ctrl[i + 2], 1});
    gdx_nurb_surf *surf = Surf(3, 1, knots, {0, 0, 1, 1}, rows);
    ASSERT_EQ(gdx__RemoveNurbSurfKnot(GDX__SURF_U, surf, 0.3, c.r, c.d * delta, &removed), 0);
    EXPECT_EQ(removed, c.removed) << "surface";
  }
}

TEST_F(KnotOps, ClampingKeepsShape) {
  for (auto &[what, c] : Curves()) {
    const gdx_nurb_curve *ref = CopyOf(c);
    c->periodic = 1;
    ASSERT_EQ(gdx__ClampNurbCurveEnds(0, c), 0) << what;
    EXPECT_TRUE(gdx__KnotsClamped(c->knots, c->num_of_knots, c->degree)) << what;
    EXPECT_EQ(c->num_of_ctrl_pts, ref->num_of_ctrl_pts) << what;
    EXPECT_EQ(c->periodic, 0);
    EXPECT_EQ(c->knots[0], ref->knots[ref->degree]);
    EXPECT_EQ(c->knots[c->num_of_knots - 1], ref->knots[ref->num_of_ctrl_pts]);
    ExpectSameShape(ref, c, what);
  }
  /* A run of equal knots reaching past U[p]: the control point no span
  ** uses goes. */
  gdx_nurb_curve *d = Curve(2, {-1, 0, 0, 0, 1, 2, 3, 4, 5},
                            {0, 0, 0, 1, 1, 0, 0, 1, 2, 1, 0, 1, 3, 3, 0, 1, 4, 0, 1, 1, 5, 2, 0, 1});
  const gdx_nurb_curve *ref = CopyOf(d);
  ASSERT_EQ(gdx__ClampNurbCurveEnds(0, d), 0);
  EXPECT_EQ(Knots(d), (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
  EXPECT_EQ(d->num_of_ctrl_pts, 5);
  ExpectSameShape(ref, d, "run past U[p]");
}

TEST_F(KnotOps, ReparametrisationMapsParameters) {
  for (auto &[what, c] : Curves()) {
    const gdx_nurb_curve *ref = CopyOf(c);
    const double a0 = c->knots[c->degree], b0 = c->knots[c->num_of_ctrl_pts];
    const Snapshot before = Snapshot::Of(c);
    ASSERT_EQ(gdx__ReparmNurbKnots(0, c, a0, b0), 0);
    EXPECT_TRUE(Snapshot::Of(c) == before) << what << ": its own range changes nothing";
    const double a = -7.5, b = 12.25;
    ASSERT_EQ(gdx__ReparmNurbKnots(0, c, a, b), 0) << what;
    EXPECT_EQ(c->knots[c->degree], a);
    EXPECT_EQ(c->knots[c->num_of_ctrl_pts], b);
    EXPECT_EQ(c->bounds[0], a);
    EXPECT_EQ(c->bounds[1], b);
    ExpectSameShape(ref, c, [&](double t) { return t == b0 ? b : a + (t - a0) * (b - a) / (b0 - a0); },
                    what);
  }
  gdx_nurb_curve *c = Curves()[0].second;
  EXPECT_EQ(gdx__ReparmNurbKnots(0, c, 1.0, 1.0), GDX_BADDATA);
  EXPECT_EQ(gdx__ReparmNurbKnots(0, c, NAN, 1.0), GDX_BADDATA);
}

TEST_F(KnotOps, DegreeElevationKeepsShape) {
  for (auto &[what, c] : Curves()) {
    const gdx_nurb_curve *ref = CopyOf(c);
    const bool clamped = gdx__KnotsClamped(c->knots, c->num_of_knots, c->degree);
    ASSERT_EQ(gdx__ElevateNurbDegree(0, c), 0) << what;
    ASSERT_EQ(gdx__ElevateNurbDegree(0, c), 0) << what;
    EXPECT_EQ(c->degree, ref->degree + 2);
    EXPECT_EQ(c->order, ref->order + 2);
    EXPECT_EQ(gdx__CheckNurbEntry(c), 0);
    if (clamped) {
      /* Every distinct knot two copies more. */
      int distinct = 0;
      for (int i = 0; i < ref->num_of_knots; i++) {
        if (i && ref->knots[i] == ref->knots[i - 1]) continue;
        distinct++;
        const double v = ref->knots[i];
        EXPECT_EQ(Mult(c->knots, c->num_of_knots, v), Mult(ref->knots, ref->num_of_knots, v) + 2)
            << what << ", knot " << v;
      }
      EXPECT_EQ(c->num_of_ctrl_pts, ref->num_of_ctrl_pts + 2 * (distinct - 1));
    }
    ExpectSameShape(ref, c, what);
  }
  /* High degrees with interior knots keep their shape to rounding too. */
  std::mt19937 g(3);
  for (int p : {15, 22}) {
    gdx_nurb_curve *h = RandomCurve(g, p, p + 9, true, true, 3);
    const gdx_nurb_curve *ref = CopyOf(h);
    ASSERT_EQ(gdx__ElevateNurbDegree(0, h), 0);
    ExpectSameShape(ref, h, "degree " + std::to_string(p));
  }
  /* A break in the curve (a knot of multiplicity p + 1) stays a break. */
  gdx_nurb_curve *brk = Curve(2, {0, 0, 0, 1, 1, 1, 2, 2, 2},
                              {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 5, 5, 0, 1, 6, 4, 0, 1, 7, 5, 0, 1});
  const gdx_nurb_curve *bref = CopyOf(brk);
  ASSERT_EQ(gdx__ElevateNurbDegree(0, brk), 0);
  EXPECT_EQ(Mult(brk->knots, brk->num_of_knots, 1.0), 4);
  for (double t : {0.0, 0.3, 0.99, 1.01, 1.5, 2.0}) EXPECT_LE(Dist(At(bref, t), At(brk, t)), 1e-13) << t;
  /* Degree 29 goes to 30, no further. */
  gdx_nurb_curve *h = RandomCurve(g, 29, 32, true, false);
  const gdx_nurb_curve *ref = CopyOf(h);
  ASSERT_EQ(gdx__ElevateNurbDegree(0, h), 0);
  EXPECT_EQ(h->degree, 30);
  ExpectSameShape(ref, h, "degree 29");
  const Snapshot s30 = Snapshot::Of(h);
  EXPECT_EQ(gdx__ElevateNurbDegree(0, h), GDX_MAXDEGEXCEEDED);
  EXPECT_TRUE(Snapshot::Of(h) == s30);
}

/* A curve of C2-joined cubic Bezier pieces gets its original knot vector
** back; a tangent corner keeps its knot. */
TEST_F(KnotOps, RemovingEveryKnotRestoresTheVector) {
  const std::vector<double> K = {0, 0, 0, 0, 0.2, 0.45, 0.5, 0.5, 0.5, 0.8, 1, 1, 1, 1};
  /* A corner at 0.5: points 4, 5, 6 (5 at the knot) do not line up. */
  const std::vector<double> ctrl = {0, 0, 0, 1, 1, 2, 0, 1, 2, 3, 1, 1, 4, 1, 0, 1, 5, 0, 0, 1,
                                    5, 2, 1, 1, 6, 4, 0, 1, 8, 3, 1, 1, 9, 1, 0, 1, 10, 0, 0, 1};
  gdx_nurb_curve *c = Curve(3, K, ctrl);
  const gdx_nurb_curve *ref = CopyOf(c);
  int mult, removed = -1;
  for (double u : {0.2, 0.45, 0.8}) ASSERT_EQ(gdx__InsertNurbKnot(0, c, u, 3, &mult), 0);
  ASSERT_EQ(c->num_of_knots, (int)K.size() + 6);
  ExpectSameShape(ref, c, "Bezier pieces");
  ASSERT_EQ(gdx__RemoveAllNurbKnots(0, c, 10 * ZERO_TOL, &removed), 0);
  EXPECT_EQ(removed, 6);
  EXPECT_EQ(Knots(c), K);
  EXPECT_EQ(Mult(c->knots, c->num_of_knots, 0.5), 3) << "the corner keeps its knot";
  ExpectSameShape(ref, c, "after the clean-up");
  const std::vector<double> a = Ctrl(c), b = Ctrl(ref);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) EXPECT_NEAR(a[i], b[i], 1e-13 * Size(ref));

  /* Without interior knots nothing changes. */
  gdx_nurb_curve *bez = Curve(3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1});
  const Snapshot s = Snapshot::Of(bez);
  ASSERT_EQ(gdx__RemoveAllNurbKnots(0, bez, 1.0, &removed), 0);
  EXPECT_EQ(removed, 0);
  EXPECT_TRUE(Snapshot::Of(bez) == s);
}

/* Rational curves: removal after insertion keeps the circle a circle. */
TEST_F(KnotOps, CircleSurvivesRefineAndCleanUp) {
  gdx_nurb_curve *c = Circle(2.0);
  int mult, removed;
  for (double u : {0.3, 1.7, 2.5, 3.9}) ASSERT_EQ(gdx__InsertNurbKnot(0, c, u, 2, &mult), 0);
  ASSERT_EQ(gdx__RemoveAllNurbKnots(0, c, 1e-10, &removed), 0);
  EXPECT_EQ(removed, 8);
  EXPECT_EQ(c->num_of_ctrl_pts, 9);
  for (double t : Sweep(0, 4, 97)) {
    const Pt q = At(c, t);
    EXPECT_NEAR(std::hypot(q[0], q[1]), 2.0, 1e-12) << t;
  }
}

TEST_F(KnotOps, LinearSpansAndCoincidentPoints) {
  /* Degree 2: straight over [0, 1] and [2, 3], bent in between. */
  gdx_nurb_curve *q2 = Curve(2, {0, 0, 0, 1, 2, 3, 3, 3},
                             {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1, 4, 2, 0, 1});
  double *r = nullptr;
  int n = -1;
  ASSERT_EQ(gdx__FindNurbLinearSpans(0, q2, &r, &n), 0);
  std::vector<double> got(r, r + 2 * n);
  gdx__Free(r);
  EXPECT_EQ(got, (std::vector<double>{0, 1, 2, 3}));
  /* Degree 1: every span is straight; two that touch are one when the
  ** stretch is straight (here the last point repeats its neighbour). */
  gdx_nurb_curve *c = Curve(1, {0, 0, 1, 1.5, 2, 3, 3},
                            {0, 0, 0, 1, 1, 0, 0, 1, 2, 1, 0, 1, 3, 1, 0, 1, 3, 1, 0, 1});
  ASSERT_EQ(gdx__FindNurbLinearSpans(0, c, &r, &n), 0);
  got.assign(r, r + 2 * n);
  gdx__Free(r);
  EXPECT_EQ(got, (std::vector<double>{0, 1, 1, 1.5, 1.5, 3}));
  gdx_nurb_curve *bent = Circle(1.0);
  ASSERT_EQ(gdx__FindNurbLinearSpans(0, bent, &r, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(r, nullptr);

  EXPECT_EQ(gdx__NurbCtrlPntsCoincide(c), 0);
  gdx_nurb_curve *dot = Curve(2, {0, 0, 0, 1, 1, 1}, {2, 2, 2, 2, 1, 1, 1, 1, 1.0000001, 1, 1, 1}, true);
  EXPECT_EQ(gdx__NurbCtrlPntsCoincide(dot), 1);
  double q[3];
  gdx__NurbCtrlPnt3D(dot, 0, q);
  EXPECT_EQ(q[0], 1.0);
  dot->xy_planar = 1;
  gdx__NurbCtrlPnt3D(dot, 1, q);
  EXPECT_EQ(q[2], 0.0);
}

}  // namespace
