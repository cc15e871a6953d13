/* Approximation of offset curves over every base kind, measured against
** the true offsets (closed forms of the bases, the offset evaluator for a
** non-planar NURB): chords within the tolerance, ends and stored
** parameters on the evaluated offset curve, polyline corners at the
** offset distance, an offset of 0 giving the base's own points, the
** counts of the counting methods, and the faults. */
#include <functional>

#include "approx_fixture.h"
#include "toolkit/mth/mth.h"

namespace {

using Truth = std::function<V3(double)>;

/* Dense points of a true piece over s in [0, 1]. */
std::vector<V3> Sampled(const Truth &f, int samples = 2000) {
  std::vector<V3> v;
  for (int k = 0; k <= samples; k++) v.push_back(f((double)k / samples));
  return v;
}

/* The circle of radius r about c (z = z0) from angle a0 to a1. */
Truth Circle(V3 c, double r, double a0, double a1) {
  return [=](double s) {
    const double t = a0 + s * (a1 - a0);
    return V3{c[0] + r * std::cos(t), c[1] + r * std::sin(t), c[2]};
  };
}

Truth Segment(V3 a, V3 b) {
  return [=](double s) { return V3{a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), a[2] + s * (b[2] - a[2])}; };
}

/* B + d (N x unit B'), from a base's point and derivative. */
V3 Moved(V3 B, V3 D, V3 N, double d) {
  const double L = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  const V3 u = {D[0] / L, D[1] / L, D[2] / L};
  const V3 W = {N[1] * u[2] - N[2] * u[1], N[2] * u[0] - N[0] * u[2], N[0] * u[1] - N[1] * u[0]};
  return {B[0] + d * W[0], B[1] + d * W[1], B[2] + d * W[2]};
}

/* Distance from p to a polyline. */
double ToPolyline(const V3 &p, const std::vector<V3> &pl) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < pl.size(); i++) best = std::min(best, SegDist(p, pl[i], pl[i + 1]));
  return best;
}

struct Case {
  std::string what;
  MDA_PTR offset;
  std::vector<Truth> pieces;
  double allowed; /* in tolerances */
  int runs = 1;
};

class OffsetApprox : public ApproxTest {
 protected:
  /* Every stored parameter evaluates (the offset curve's evaluator) to
  ** its point, and the ends are the evaluator's ends. */
  void ExpectOnEvaluatedOffset(MDA_PTR offset, const Approx &a) {
    double size = 1;
    for (const V3 &p : a.pts) size = std::max(size, Dist(p, a.pts[0]));
    EXPECT_EQ(a.T.front(), 0.0);
    EXPECT_EQ(a.T.back(), 1.0);
    EXPECT_LE(Dist(a.pts.front(), Eval(offset, 0.0, 0, GDX_PARM_NORMALISED)[0]), 1e-12 * size);
    EXPECT_LE(Dist(a.pts.back(), Eval(offset, 1.0, 0, GDX_PARM_NORMALISED | GDX_PARM_LEFT)[0]), 1e-12 * size);
    for (size_t i = 0; i < a.pts.size(); i++) {
      if (i) {
        EXPECT_GE(a.T[i], a.T[i - 1]) << i;
      }
      const V3 right = Eval(offset, a.T[i], 0, GDX_PARM_NORMALISED)[0];
      const V3 left = Eval(offset, a.T[i], 0, GDX_PARM_NORMALISED | GDX_PARM_LEFT)[0];
      EXPECT_LE(std::min(Dist(right, a.pts[i]), Dist(left, a.pts[i])), 1e-9 * size) << i << " T " << a.T[i];
    }
  }
};

TEST_F(OffsetApprox, OffsetsLieWithinTheToleranceOfTheTrueOffset) {
  const double tol = 1e-3, pi = kPi;
  const V3 z = {0, 0, 1}, down = {0, 0, -1};
  double m[12];
  Tilted(m);
  const V3 mz = {m[2], m[6], m[10]}; /* the ellipse's own z axis */
  const double co[5] = {6, 2.5, 1, -1, 0.5};
  MDA_PTR ellipse = Conic(2, {co[0], co[1], co[2], co[3], co[4]}, 0.2, 5.9, 0.3, m);
  auto placed = [&](V3 p, bool point) {
    const double ca = std::cos(0.3), sa = std::sin(0.3);
    const V3 r = {ca * p[0] - sa * p[1], sa * p[0] + ca * p[1], p[2]};
    V3 out;
    for (int i = 0; i < 3; i++) out[i] = m[4 * i] * r[0] + m[4 * i + 1] * r[1] + m[4 * i + 2] * r[2] + (point ? m[4 * i + 3] : 0);
    return out;
  };
  const Truth ellipse_offset = [&](double s) {
    const double t = 0.2 + s * 5.7;
    return Moved(placed({co[0] * std::cos(t) + co[2], co[1] * std::sin(t) + co[3], co[4]}, true),
                 placed({-co[0] * std::sin(t), co[1] * std::cos(t), 0}, false), mz, 0.7);
  };
  const Truth hyperbola_offset = [](double s) {
    const double t = -1.2 + s * 2.3, c = std::cos(t);
    return Moved({2 / c, 1.5 * std::tan(t), 1}, {2 * std::sin(t) / (c * c), 1.5 / (c * c), 0}, {0, 0, 1}, -0.4);
  };
  const std::vector<double> bp = {0, 1.5, 2, 4, 5};
  const Truth spline_offset = [](double s) {
    const double t = 0.5 + s * 4.0;
    return Moved({2 * t, 0.3 * t * t + 0.05 * t * t * t, 0.2 * t}, {2, 0.6 * t + 0.15 * t * t, 0.2}, {0, 0, 1}, 0.3);
  };
  /* A cubic rising along z: its offset judged by the offset evaluator. */
  MDA_PTR rising = Nurb(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                        {0, 0, 0, 1, 2, 3, 1, 1, 5, 4, 2, 1, 7, 0, 4, 1, 9, 2, 5, 1});
  MDA_PTR rising_offset = Offset(rising, z, 0.5, 0, 2);
  /* A composite: a quarter arc, then an arc run backwards that leaves it
  ** tangentially, then after a gap a third arc. */
  MDA_PTR comp = Comp({Arc(0, 0, 0, 4, 0, pi / 2), Arc(0, 6, 0, 2, -pi / 2 - 1, -pi / 2), Arc(10, 0, 0, 2, 0, pi / 2)},
                      {1, 0, 1});
  MDA_PTR arc10 = Arc(0, 0, 0, 10, 0, pi);

  std::vector<Case> cases = {
      {"arc, normal along its axis", Offset(Arc(1, 2, 0, 10, 0.3, 2.5), z, 1, 0.3, 2.5),
       {Circle({1, 2, 0}, 9, 0.3, 2.5)}, 1},
      {"arc, normal against its axis", Offset(Arc(1, 2, 0, 10, 0.3, 2.5), down, 1, 0.3, 2.5),
       {Circle({1, 2, 0}, 11, 0.3, 2.5)}, 1},
      {"arc, offset beyond its centre", Offset(Arc(1, 2, 0, 10, 0.3, 2.5), z, 12, 0.3, 2.5),
       {Circle({1, 2, 0}, -2, 0.3, 2.5)}, 1},
      {"part of an arc", Offset(Arc(1, 2, 0, 10, 0.3, 2.5), z, 1, 0.8, 1.6), {Circle({1, 2, 0}, 9, 0.8, 1.6)}, 1},
      {"turned ellipse placed by a matrix", Offset(ellipse, mz, 0.7, 0.2, 5.9), {ellipse_offset}, 2},
      {"hyperbola", Offset(Conic(3, {2, 1.5, 0, 0, 1}, -1.2, 1.1), z, -0.4, -1.2, 1.1), {hyperbola_offset}, 2},
      {"rational NURB circle", Offset(NurbCircle(3, -2, 5), z, 1, 0, 1), {Circle({3, -2, 0}, 4, 0, 2 * pi)}, 1},
      {"cubic NURB out of the plane", rising_offset,
       {[&](double s) { return Eval(rising_offset, s, 0, GDX_PARM_NORMALISED)[0]; }}, 2},
      {"spline curve", Offset(Spline(3, bp, CubicSegments(bp)), z, 0.3, 0.5, 4.5), {spline_offset}, 2},
      {"composite, reversed member, gap", Offset(comp, z, 1, 0, pi / 2 + 1 + pi / 2),
       {Circle({0, 0, 0}, 3, 0, pi / 2), Circle({0, 6, 0}, 3, -pi / 2, -pi / 2 - 1), Circle({10, 0, 0}, 1, 0, pi / 2)},
       1, 2},
      {"trimmed arc", Offset(Trim(arc10, 1, 0.5, 2.0), z, 1, 0, 1.5), {Circle({0, 0, 0}, 9, 0.5, 2.0)}, 1},
      {"part of a trimmed arc", Offset(Trim(arc10, 1, 0.5, 2.0), z, 1, 0.25, 1.0), {Circle({0, 0, 0}, 9, 0.75, 1.5)}, 1},
      {"trimmed arc run backwards", Offset(Trim(arc10, 0, 2.0, 0.5), z, 1, 0, 1.5), {Circle({0, 0, 0}, 11, 2.0, 0.5)}, 1},
      {"offset of an offset, normals opposite", Offset(Offset(arc10, z, 1, 0, pi), down, 0.5, 0.2, 1.0),
       {Circle({0, 0, 0}, 9.5, 0.2, 1.0)}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Approx a = Run(c.offset, {GDX_APPROX_TOLERANCE, tol, 0});
    ASSERT_EQ(a.status, 0);
    ASSERT_GE(a.pts.size(), 3u);
    EXPECT_EQ((int)a.run_ends.size(), c.runs);
    std::vector<std::vector<V3>> dense;
    for (const Truth &t : c.pieces) dense.push_back(Sampled(t));
    const double dev = Deviation(a, dense);
    EXPECT_LE(dev, c.allowed * tol) << a.pts.size() << " points";
    EXPECT_GT(dev, 0.1 * tol) << a.pts.size() << " points";
    ExpectOnEvaluatedOffset(c.offset, a);
  }
}

/* Convex corners are arcs of radius |d| about the vertex, concave ones the
** crossing of the offset lines: every point and every chord at |d| from
** the polyline (chords of the arcs within the tolerance inside it). */
TEST_F(OffsetApprox, PolylineCornersStayAtTheDistance) {
  const double tol = 1e-3, pi = kPi;
  const std::vector<V3> base = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {7, 3, 0}, {7, 6, 0}};
  MDA_PTR pl = Polyline(base);
  /* Left, right, left: with d = 1 to the left, concave, convex, concave. */
  Approx a = Run(Offset(pl, {0, 0, 1}, 1, 0, 4), {GDX_APPROX_TOLERANCE, tol, 0});
  ASSERT_EQ(a.status, 0);
  const std::vector<std::vector<V3>> truth = {
      Sampled(Segment({0, 1, 0}, {3, 1, 0})),    Sampled(Segment({3, 1, 0}, {3, 3, 0})),
      Sampled(Circle({4, 3, 0}, 1, pi, pi / 2)), Sampled(Segment({4, 4, 0}, {6, 4, 0})),
      Sampled(Segment({6, 4, 0}, {6, 6, 0}))};
  EXPECT_LE(Deviation(a, truth), tol);
  for (const V3 &p : a.pts) EXPECT_NEAR(ToPolyline(p, base), 1.0, 1e-12);
  for (size_t i = 0; i + 1 < a.pts.size(); i++)
    for (int k = 1; k < 8; k++) {
      const V3 q = {a.pts[i][0] + (a.pts[i + 1][0] - a.pts[i][0]) * k / 8,
                    a.pts[i][1] + (a.pts[i + 1][1] - a.pts[i][1]) * k / 8, 0};
      const double d = ToPolyline(q, base);
      EXPECT_LE(d, 1 + 1e-12) << i;
      EXPECT_GE(d, 1 - tol) << i;
    }
  /* The concave corners are exactly where the offset lines cross. */
  EXPECT_NE(std::find(a.pts.begin(), a.pts.end(), V3{3, 1, 0}), a.pts.end());
  EXPECT_NE(std::find(a.pts.begin(), a.pts.end(), V3{6, 4, 0}), a.pts.end());

  /* A closed square, offset outwards (arcs) and inwards (crossings): the
  ** run ends on its first point. */
  MDA_PTR square = Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, true);
  const std::vector<V3> sq = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
  for (double d : {-0.5, 0.5}) {
    SCOPED_TRACE(d);
    Approx b = Run(Offset(square, {0, 0, 1}, d, 0, 4), {GDX_APPROX_TOLERANCE, tol, 0});
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(b.pts.front(), b.pts.back());
    for (const V3 &p : b.pts) EXPECT_NEAR(ToPolyline(p, sq), 0.5, 1e-12);
    if (d > 0) {
      EXPECT_EQ(b.pts.size(), 5u);
    }
  }
}

/* An offset of 0 is the base's own approximation. */
TEST_F(OffsetApprox, NoOffsetIsTheBasesApproximation) {
  double m[12];
  Tilted(m);
  const std::vector<double> bp = {0, 1.5, 2, 4, 5};
  const V3 mz = {m[2], m[6], m[10]};
  struct Row {
    std::string what;
    MDA_PTR base;
    V3 normal;
    double t0, t1;
  };
  MDA_PTR ellipse = Conic(2, {6, 2.5, 1, -1, 0.5}, 0.2, 5.9, 0.3, m);
  const std::vector<Row> rows = {
      {"placed ellipse", ellipse, mz, 0.2, 5.9},
      {"NURB circle", NurbCircle(0, 0, 3), {0, 0, 1}, 0, 1},
      {"placed arc", Arc(1, 1, 0, 5, 0.5, 4, m), mz, 0.5, 4},
      {"spline", Spline(3, bp, CubicSegments(bp)), {0, 0, 1}, 0, 5},
      {"polyline", Polyline({{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {5, 5, 0}}), {0, 0, 1}, 0, 3},
      {"composite", Comp({Arc(0, 0, 0, 2, 0, kPi / 2), Polyline({{0, 2, 0}, {-3, 2, 0}})}), {0, 0, 1}, 0,
       kPi + 1},
  };
  for (const Method &meth : {Method{GDX_APPROX_TOLERANCE, 1e-3, 0}, Method{GDX_APPROX_PNTS_PER_SEG, 0, 4},
                             Method{GDX_APPROX_NUM_POINTS, -1, 9}})
    for (const Row &r : rows) {
      SCOPED_TRACE(r.what + " method " + std::to_string(meth.method));
      const Approx plain = Run(r.base, meth);
      const Approx off = Run(Offset(r.base, r.normal, 0, r.t0, r.t1), meth);
      ASSERT_EQ(plain.status, 0);
      ASSERT_EQ(off.status, 0);
      ASSERT_EQ(off.pts.size(), plain.pts.size());
      for (size_t i = 0; i < plain.pts.size(); i++) {
        EXPECT_LE(Dist(off.pts[i], plain.pts[i]), 1e-12 * (1 + Dist(plain.pts[i], plain.pts[0]))) << i;
        EXPECT_NEAR(off.T[i], plain.T[i], 1e-12) << i;
      }
    }
}

TEST_F(OffsetApprox, CountsOfTheCountingMethods) {
  const std::vector<double> bp = {0, 1.5, 2, 4, 5};
  const V3 z = {0, 0, 1};
  /* Two cubic spans meeting at a knot. */
  MDA_PTR nurb = Nurb(3, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 1, 2, 0, 1, 3, 3, 0, 1, 5, 3, 0, 1, 6, 1, 0, 1});
  MDA_PTR rect = Polyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}});
  struct Row {
    std::string what;
    MDA_PTR offset;
    Method m;
    size_t count;
  };
  const std::vector<Row> rows = {
      {"ellipse, method 0", Offset(Conic(2, {6, 2.5, 0, 0, 0}, 0, 4), z, 1, 0, 4), {GDX_APPROX_NUM_POINTS, -1, 9}, 9},
      {"cubic spline, method 1", Offset(Spline(3, bp, CubicSegments(bp)), z, 0.2, 0, 5),
       {GDX_APPROX_NUM_POINTS_1, -1, 9}, 9},
      {"half arc, 5 per quarter", Offset(Arc(0, 0, 0, 3, 0, kPi), z, 1, 0, kPi), {GDX_APPROX_PNTS_PER_SEG, 0, 5}, 9},
      {"two NURB spans, 4 per span", Offset(nurb, z, 0.3, 0, 2), {GDX_APPROX_PNTS_PER_SEG, 0, 4}, 7},
      {"polyline turning inwards, vertices", Offset(rect, z, 0.5, 0, 3), {GDX_APPROX_NUM_POINTS_1, -1, 9}, 4},
      {"polyline, method 0", Offset(rect, z, -0.5, 0, 3), {GDX_APPROX_NUM_POINTS, -1, 6}, 6},
      {"polyline, 3 per segment", Offset(rect, z, 0.5, 0, 3), {GDX_APPROX_PNTS_PER_SEG, 0, 3}, 7},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    const Approx a = Run(r.offset, r.m);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.pts.size(), r.count);
  }
}

/* A trimmed base whose offset fails gives that status, not a mixture, and
** leaves no temporary curve; every allocation failing in turn leaves the
** stack and the model as they were. */
TEST_F(OffsetApprox, TrimmedBasesAndFailuresLeaveNothingBehind) {
  MDA_PTR arc = Arc(0, 0, 0, 1, 0, kPi);
  MDA_MODEL_INFO info;
  ASSERT_EQ(mda_GetModelInfo(model, &info), 0);
  Approx a = Run(Offset(Trim(arc, 1, 0.5, 2.5), {0, 0, 1}, 1, 0, 2), {GDX_APPROX_TOLERANCE, 1e-3, 0});
  EXPECT_EQ(a.status, GDX_OFFSETISPNT);
  a = Run(Offset(Trim(arc, 1, std::nan(""), 0.8), {0, 0, 1}, 0.5, 0, 0.3), {GDX_APPROX_TOLERANCE, 1e-3, 0});
  EXPECT_EQ(a.status, GDX_BADSUBPARMS);
  MDA_MODEL_INFO after;
  ASSERT_EQ(mda_GetModelInfo(model, &after), 0);
  EXPECT_EQ(after.entity_count, info.entity_count + 4); /* the two trims and two offsets */

  MDA_PTR comp = Comp({Trim(Arc(0, 0, 0, 3, 0, kPi), 0, 2.5, 0.5), Polyline({{-3, 0, 0}, {-3, -2, 0}, {0, -3, 0}})});
  const std::vector<MDA_PTR> offsets = {Offset(comp, {0, 0, 1}, 0.5, 0, 5), Offset(NurbCircle(0, 0, 2), {0, 0, 1}, 0.5, 0, 1)};
  ASSERT_EQ(mda_RebuildBackPtrs(0, model), 0);
  for (MDA_PTR e : offsets) EXPECT_GT(FailEachAllocation(e, nullptr), 1);
}

}  // namespace
