/* NURB records: sub-curves equal their source at the same parameters,
** closed and plane flags, joins that evaluate as their pieces end to end,
** and spline to NURB to spline conversions that reproduce the spline. */
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "nurb_fixture.h"

namespace {

class NurbRecords : public NurbTest {
 protected:
  static double Worst(const gdx_nurb_curve *a, const gdx_nurb_curve *b, double t0, double t1) {
    double w = 0.0;
    for (double t : Sweep(t0, t1, 151)) w = std::max(w, Dist(At(a, t), At(b, t)));
    return w;
  }
};

TEST_F(NurbRecords, SubCurvesEqualTheirSource) {
  std::mt19937 g(21);
  std::vector<std::pair<std::string, gdx_nurb_curve *>> curves;
  for (int p : {1, 2, 3, 4}) {
    curves.push_back({"degree " + std::to_string(p), RandomCurve(g, p, p + 6, true, false, p)});
    curves.push_back({"unclamped degree " + std::to_string(p), RandomCurve(g, p, p + 5, false, true)});
  }
  curves.push_back({"circle", Circle(2.0, 1, 1, 3)});
  for (auto &[what, c] : curves) {
    const double lo = c->knots[c->degree], hi = c->knots[c->num_of_ctrl_pts];
    std::uniform_real_distribution<double> u(lo, hi);
    double t0 = u(g), t1 = u(g);
    if (t0 > t1) std::swap(t0, t1);
    for (auto [a, b] : {std::pair{t0, t1}, std::pair{lo, t1}, std::pair{t0, hi}, std::pair{c->knots[c->degree + 1], t1}}) {
      if (!(b > a + 1e-6)) continue;
      void *out = nullptr;
      ASSERT_EQ(gdx__ExtractSubNurbCurve(0, model, c, a, b, 1e-9, &out), 0) << what;
      gdx_nurb_curve *s = Own<gdx_nurb_curve>(out);
      EXPECT_EQ(s->knots[0], a);
      EXPECT_EQ(s->knots[s->num_of_knots - 1], b);
      EXPECT_TRUE(gdx__KnotsClamped(s->knots, s->num_of_knots, s->degree)) << what;
      EXPECT_EQ(s->bounds[0], a);
      EXPECT_EQ(s->bounds[1], b);
      EXPECT_LE(Worst(c, s, a, b), 1e-12 * Size(c)) << what << " [" << a << ", " << b << "]";
    }
  }
  /* Within KNOT_TOL of the ends: a copy, periodic cleared. */
  gdx_nurb_curve *c = curves[0].second;
  c->periodic = 1;
  c->hdr.owner = MDA_MAKE_PTR(model, 77);
  void *out;
  ASSERT_EQ(gdx__ExtractSubNurbCurve(0, model, c, 0.5 * KNOT_TOL, 1.0 - 0.5 * KNOT_TOL, 1e-9, &out), 0);
  gdx_nurb_curve *cp = Own<gdx_nurb_curve>(out);
  EXPECT_EQ(Knots(cp), Knots(c));
  EXPECT_EQ(Ctrl(cp), Ctrl(c));
  EXPECT_EQ(cp->periodic, 0);
  EXPECT_EQ(cp->hdr.owner, c->hdr.owner);
  /* A rational piece with one weight throughout is not rational. */
  gdx_nurb_curve *wr = Curve(2, {0, 0, 0, 0.5, 1, 1, 1}, {2, 0, 0, 2, 2, 2, 0, 2, 4, 2, 0, 2, 6, 0, 0, 2}, true);
  ASSERT_EQ(gdx__ExtractSubNurbCurve(0, model, wr, 0.2, 0.7, 1e-9, &out), 0);
  gdx_nurb_curve *nw = Own<gdx_nurb_curve>(out);
  EXPECT_EQ(nw->rational, 0);
  EXPECT_EQ(nw->ctrl_pts[3], 1.0);
  EXPECT_LE(Worst(wr, nw, 0.2, 0.7), 1e-14);
}

TEST_F(NurbRecords, SubCurveStoredWithItsPointer) {
  gdx_nurb_curve *c = Circle(1.0);
  MDA_PTR p = MDA_NULL_PTR;
  ASSERT_EQ(gdx__ExtractSubNurbCurve(GDX__STORE, model, c, 0.5, 3.5, 1e-9, &p), 0);
  ASSERT_FALSE(MDA_PTR_IS_NULL(p));
  const Derivs d = Eval(p, 2.0, 0);
  EXPECT_LE(Dist(Pt{d[0][0], d[0][1], d[0][2]}, At(c, 2.0)), 1e-15);
}

TEST_F(NurbRecords, ClosedFlag) {
  gdx_nurb_curve *circle = Circle(2.0);
  ASSERT_EQ(gdx__NurbCurveClosedFlag(0, circle, 1e-9), 0);
  EXPECT_EQ(circle->closed, 1);
  /* Open by 0.01: closed with 0.1, open with 0.001; GDX__CLOSE_GAP then
  ** meets in the middle. */
  gdx_nurb_curve *c = Curve(2, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 0, 1, 4, 0, 0, 1, 4, 4, 0, 1, 0.01, 0, 0, 1});
  ASSERT_EQ(gdx__NurbCurveClosedFlag(0, c, 0.001), 0);
  EXPECT_EQ(c->closed, 0);
  ASSERT_EQ(gdx__NurbCurveClosedFlag(GDX__CLOSE_GAP, c, 0.1), 0);
  EXPECT_EQ(c->closed, 1);
  EXPECT_EQ(c->ctrl_pts[0], 0.005);
  EXPECT_EQ(c->ctrl_pts[12], 0.005);
  /* Bounds inside the knots: the points at the bounds decide; closing
  ** makes the piece over the bounds the curve. */
  gdx_nurb_curve *b = Circle(1.0);
  b->bounds[0] = 0.0;
  b->bounds[1] = 4.0 - 1e-4;
  ASSERT_EQ(gdx__NurbCurveClosedFlag(0, b, 1e-6), 0);
  EXPECT_EQ(b->closed, 0);
  ASSERT_EQ(gdx__NurbCurveClosedFlag(GDX__CLOSE_GAP, b, 1e-3), 0);
  EXPECT_EQ(b->closed, 1);
  EXPECT_EQ(b->knots[b->num_of_knots - 1], 4.0 - 1e-4);
  EXPECT_LE(Dist(At(b, 0.0), At(b, 4.0 - 1e-4)), 1e-15);
  /* Two control points never close. */
  gdx_nurb_curve *two = Curve(1, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 0, 1});
  two->closed = 1;
  ASSERT_EQ(gdx__NurbCurveClosedFlag(0, two, 1.0), 0);
  EXPECT_EQ(two->closed, 0);
}

TEST_F(NurbRecords, PlaneFlags) {
  struct Row {
    const char *what;
    std::vector<double> ctrl;
    int planar, xy;
    Pt normal;
  } rows[] = {
      {"xy plane", {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 2, 0, 1}, 1, 1, {0, 0, 1}},
      {"plane z = 5", {0, 0, 5, 1, 1, 0, 5, 1, 1, 1, 5, 1, 0, 2, 5, 1}, 1, 0, {0, 0, 1}},
      {"plane x = 2", {2, 0, 0, 1, 2, 1, 0, 1, 2, 1, 1, 1, 2, 0, 2, 1}, 1, 0, {1, 0, 0}},
      {"space", {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1}, 0, 0, {0, 0, 0}},
      {"line in space", {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 1, 3, 3, 3, 1}, 0, 0, {0, 0, 0}},
      {"line in the xy plane", {0, 0, 0, 1, 1, 1, 0, 1, 2, 2, 0, 1, 3, 3, 0, 1}, 0, 1, {0, 0, 1}},
  };
  for (const Row &r : rows) {
    gdx_nurb_curve *c = Curve(3, {0, 0, 0, 0, 1, 1, 1, 1}, r.ctrl);
    c->plane_normal[0] = 9;
    ASSERT_EQ(gdx__NurbCurvePlaneFlags(0, c, COPLANAR_TOL), 0) << r.what;
    EXPECT_EQ(c->planar, r.planar) << r.what;
    EXPECT_EQ(c->xy_planar, r.xy) << r.what;
    EXPECT_EQ((Pt{c->plane_normal[0], c->plane_normal[1], c->plane_normal[2]}), r.normal) << r.what;
  }
}

TEST_F(NurbRecords, JoinRunsThroughItsPieces) {
  /* A line, then a cubic, then a quarter circle, end to end. */
  gdx_nurb_curve *line = Curve(1, {2, 2, 5, 5}, {0, 0, 0, 1, 3, 0, 0, 1});
  gdx_nurb_curve *cubic = Curve(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                                {3, 0, 0, 1, 4, 1, 0, 1, 5, 1, 1, 1, 6, 0, 0, 1, 7, 2, 0, 1});
  const double h = std::sqrt(0.5);
  gdx_nurb_curve *arc = Curve(2, {0, 0, 0, 1, 1, 1}, {7, 2, 0, 1, h * 7, h * 4, 0, h, 9, 4, 0, 1}, true);
  const gdx_nurb_curve *parts[3] = {line, cubic, arc};
  void *out;
  ASSERT_EQ(gdx__JoinNurbCurves(0, model, 3, parts, 1e-6, &out), 0);
  gdx_nurb_curve *j = Own<gdx_nurb_curve>(out);
  EXPECT_EQ(j->degree, 3);
  EXPECT_EQ(j->rational, 1);
  EXPECT_EQ(j->type, 6);
  EXPECT_EQ(j->bounds[0], 0.0);
  EXPECT_EQ(j->bounds[1], 1.0);
  EXPECT_EQ(gdx__CheckNurbEntry(j), 0);
  /* Shares by parameter length: 3, 1 and 1 of 5. */
  const double share[4] = {0.0, 0.6, 0.8, 1.0};
  for (int i = 0; i < 3; i++) {
    const gdx_nurb_curve *c = parts[i];
    const double a = c->knots[0], b = c->knots[c->num_of_knots - 1];
    EXPECT_EQ(Mult(j->knots, j->num_of_knots, share[i + 1]), i < 2 ? 3 : 4) << "junction " << i;
    double worst = 0.0;
    for (double t : Sweep(a, b, 61)) {
      const double s = share[i] + (t - a) / (b - a) * (share[i + 1] - share[i]);
      worst = std::max(worst, Dist(At(c, t), At(j, s)));
    }
    EXPECT_LE(worst, 1e-12 * 10) << "piece " << i;
  }
  /* No curve: NOCOMPOSITE; a zero parameter length in all: BADDATA. */
  EXPECT_EQ(gdx__JoinNurbCurves(0, model, 0, parts, 1e-6, &out), GDX_NOCOMPOSITE);
  gdx_nurb_curve *flat = Curve(1, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 1});
  flat->bounds[1] = 0.0;
  const gdx_nurb_curve *one[1] = {flat};
  EXPECT_EQ(gdx__JoinNurbCurves(0, model, 1, one, 1e-6, &out), GDX_BADDATA);
}

/* Spline to NURB to spline reproduces the coefficients; one segment is
** a Bezier curve; smooth joints lose their knots, a kink keeps its own. */
TEST_F(NurbRecords, SplineConversionsRoundTrip) {
  std::mt19937 g(31);
  std::uniform_real_distribution<double> x(-4, 4);
  for (int p : {1, 2, 3, 5}) {
    /* Random segments that meet (each one starts where the last ended)
    ** but turn at every joint. */
    const std::vector<double> bp = {0, 0.2, 0.5, 0.65, 1.0};
    std::vector<std::vector<double>> co(4, std::vector<double>(3 * (p + 1)));
    for (int j = 0; j < 4; j++)
      for (int d = 0; d < 3; d++) {
        double *c = &co[j][d * (p + 1)];
        for (int i = 0; i <= p; i++) c[i] = x(g);
        if (j == 0) continue;
        const double *e = &co[j - 1][d * (p + 1)], h = bp[j] - bp[j - 1];
        double end = 0.0, hk = 1.0;
        for (int i = 0; i <= p; i++, hk *= h) end += e[i] * hk;
        c[0] = end;
      }
    gdx_spline_curve *s = SplineRec(p, bp, co);
    void *out;
    ASSERT_EQ(gdx__ParmSplToNurbCurve(0, model, s, 0.0, &out), 0) << p;
    gdx_nurb_curve *n = Own<gdx_nurb_curve>(out);
    EXPECT_EQ(n->degree, p);
    EXPECT_EQ(n->bounds[0], 0.0);
    EXPECT_EQ(n->bounds[1], 1.0);
    /* Random segments do not join: every joint keeps all its copies. */
    EXPECT_EQ(n->num_of_ctrl_pts, 4 * p + 1);
    for (double t : Sweep(0.0, 1.0, 97))
      EXPECT_LE(Dist(SplineAt(s, t), At(n, t)), 1e-12 * 20) << "degree " << p << ", t = " << t;
    ASSERT_EQ(gdx__NurbToSplineCurve(0, model, n, &out), 0);
    gdx_spline_curve *back = Own<gdx_spline_curve>(out);
    ASSERT_EQ(back->nsegs, 4);
    EXPECT_EQ(back->type, 6);
    for (int j = 0; j <= 4; j++) EXPECT_EQ(back->t[j], s->t[j]);
    for (int j = 0; j < 4; j++)
      for (int i = 0; i < 3 * (p + 1); i++)
        EXPECT_NEAR(back->xyz_coefs[j][i], co[j][i], 1e-12 * 4 * std::pow(5.0, i % (p + 1)))
            << "degree " << p << ", segment " << j << ", coefficient " << i;
  }
  /* One segment over [2, 5]: a Bezier curve, clamped at both ends. */
  gdx_spline_curve *one = SplineRec(2, {2, 5}, {{1, 2, 3, 0, 1, 0, 5, 0, 0}});
  void *out;
  ASSERT_EQ(gdx__ParmSplToNurbCurve(0, model, one, 0.0, &out), 0);
  gdx_nurb_curve *bez = Own<gdx_nurb_curve>(out);
  EXPECT_EQ(Knots(bez), (std::vector<double>{2, 2, 2, 5, 5, 5}));
  for (double t : Sweep(2, 5, 31)) EXPECT_LE(Dist(SplineAt(one, t), At(bez, t)), 1e-12 * 30);
}

TEST_F(NurbRecords, SmoothSplineJointsLoseTheirKnots) {
  /* A cubic B-spline with knots 0.3 (C2) and 0.6 (a kink: multiplicity
  ** 3, points not in line) cut into its segments, and back. */
  gdx_nurb_curve *src = Curve(3, {0, 0, 0, 0, 0.3, 0.6, 0.6, 0.6, 1, 1, 1, 1},
                              {0, 0, 0, 1, 1, 2, 1, 1, 2, -1, 0, 1, 3, 1, 2, 1, 5, 0, 0, 1, 6, 3, 1, 1,
                               7, 1, 0, 1, 8, 2, 2, 1});
  void *out;
  ASSERT_EQ(gdx__NurbToSplineCurve(0, model, src, &out), 0);
  gdx_spline_curve *s = Own<gdx_spline_curve>(out);
  ASSERT_EQ(s->nsegs, 3);
  EXPECT_EQ(s->t[1], 0.3);
  EXPECT_EQ(s->t[2], 0.6);
  for (double t : Sweep(0, 1, 101)) EXPECT_LE(Dist(SplineAt(s, t), At(src, t)), 1e-12 * 10) << t;
  ASSERT_EQ(gdx__ParmSplToNurbCurve(0, model, s, 0.0, &out), 0);
  gdx_nurb_curve *n = Own<gdx_nurb_curve>(out);
  EXPECT_EQ(Knots(n), Knots(src)) << "0.3 back to one copy, the kink kept at three";
  for (double t : Sweep(0, 1, 101)) EXPECT_LE(Dist(At(n, t), At(src, t)), 1e-12 * 10) << t;
}

/* A NURB curve over another range comes back over [0, 1]; one in a
** plane parallel to xy has a constant z; differing weights have no
** spline form. */
TEST_F(NurbRecords, NurbToSplineShapes) {
  std::mt19937 g(41);
  gdx_nurb_curve *c = RandomCurve(g, 3, 9, true, false, 2);
  ASSERT_EQ(gdx__ReparmNurbKnots(0, c, -3.0, 5.0), 0);
  c->bounds[0] = -2.0; /* the spline covers the bounds only */
  void *out;
  ASSERT_EQ(gdx__NurbToSplineCurve(0, model, c, &out), 0);
  gdx_spline_curve *s = Own<gdx_spline_curve>(out);
  EXPECT_EQ(s->t[0], 0.0);
  EXPECT_EQ(s->t[s->nsegs], 1.0);
  for (double t : Sweep(-2, 5, 71)) EXPECT_LE(Dist(At(c, t), SplineAt(s, (t + 2) / 7)), 1e-11 * Size(c)) << t;

  gdx_nurb_curve *flat = Curve(2, {0, 0, 0, 1, 1, 1}, {0, 0, 3, 1, 1, 2, 3, 1, 2, 0, 3, 1});
  flat->planar = 1;
  flat->plane_normal[2] = 1.0;
  ASSERT_EQ(gdx__NurbToSplineCurve(0, model, flat, &out), 0);
  gdx_spline_curve *fs = Own<gdx_spline_curve>(out);
  EXPECT_EQ(fs->xyz_coefs[0][6], 3.0);
  EXPECT_EQ(fs->xyz_coefs[0][7], 0.0);
  EXPECT_EQ(fs->xyz_coefs[0][8], 0.0);

  gdx_nurb_curve *circle = Circle(1.0);
  EXPECT_EQ(gdx__NurbToSplineCurve(0, model, circle, &out), GDX_BADDATA);
}

TEST_F(NurbRecords, CopyKeepsEverything) {
  gdx_nurb_curve *c = Circle(3.0);
  c->hdr.owner = MDA_MAKE_PTR(model, 12);
  c->planar = c->xy_planar = 1;
  gdx_nurb_curve *k = nullptr;
  ASSERT_EQ(gdx__CopyNurbCurve(0, model, c, &k), 0);
  Own(k);
  EXPECT_NE(k, c);
  EXPECT_NE(k->knots, c->knots);
  EXPECT_EQ(Knots(k), Knots(c));
  EXPECT_EQ(Ctrl(k), Ctrl(c));
  EXPECT_EQ(k->hdr.owner, c->hdr.owner);
  EXPECT_EQ(std::memcmp(&k->type, &c->type, offsetof(gdx_nurb_curve, knots) - offsetof(gdx_nurb_curve, type)), 0);
  EXPECT_EQ(gdx__CopyNurbCurve(0, 99, c, &k), GDX_INVALIDMODEL);
}

}  // namespace
