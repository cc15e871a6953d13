/* Curve approximation: every kind within the tolerance of the curve (the
** curve's own evaluator as the judge, distances both ways), exact ends,
** stored parameters that evaluate to their points, the point counts of
** the counting methods, gaps, and the refusals. */
#include "approx_fixture.h"
#include "geometry/workspace/gdx_workspace.h"

#include "toolkit/mth/mth.h"

namespace {

struct Case {
  std::string what;
  MDA_PTR curve;
  double allowed;                            /* in tolerances */
  std::vector<std::pair<double, double>> pieces; /* normalised ranges */
  int runs = 1;
  bool gap = false;                          /* DISCONTINUOUS expected */
};

class CurveApprox : public ApproxTest {
 protected:
  /* Two convex cubic pieces meeting at (5, 3): with a corner there, or
  ** with the second piece starting at (5.5, 3.2). */
  MDA_PTR CornerNurb(bool gap) {
    std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    std::vector<double> ctrl = {0, 0, 0, 1, 1, 2, 0, 1, 3, 3, 0, 1, 5, 3, 0, 1,
                                6, 1, 0, 1, 6, -2, 0, 1, 4, -4, 0, 1};
    if (gap) {
      knots = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
      ctrl.insert(ctrl.begin() + 16, {5.5, 3.2, 0, 1});
    }
    return Nurb(3, knots, ctrl);
  }
};

TEST_F(CurveApprox, EveryKindLiesWithinTheTolerance) {
  const double tol = 1e-3;
  double m[12];
  Tilted(m);
  const std::vector<double> bp = {0, 1.5, 2, 4, 5};
  /* A composite: a quarter arc ending at (0, 4, 3), a quadratic walked
  ** backwards from there to (-3, 1, 3), then after a gap another arc. */
  MDA_PTR arc_a = Arc(0, 0, 3, 4, 0, kPi / 2);
  MDA_PTR back = Nurb(2, {0, 0, 0, 1, 1, 1}, {-3, 1, 3, 1, -1, 5, 3, 1, 0, 4, 3, 1});
  MDA_PTR after = Arc(10, 20, 3, 2, 0, kPi / 2);
  MDA_PTR comp = Comp({arc_a, back, after}, {1, 0, 1});
  const double s_gap = (kPi / 2 + 1) / (kPi + 1);

  std::vector<Case> cases = {
      {"quarter arc", Arc(1, 2, 3, 10, 0.3, 0.3 + kPi / 2), 1, {{0, 1}}},
      {"full circle placed by a matrix", Arc(1, 1, 0, 5, 0, 2 * kPi, m), 1, {{0, 1}}},
      {"rational NURB circle", NurbCircle(3, -2, 5), 1, {{0, 1}}},
      {"turned ellipse placed by a matrix", Conic(2, {6, 2.5, 1, -1, 0.5}, 0.2, 5.9, 0.3, m), 2, {{0, 1}}},
      {"hyperbola", Conic(3, {2, 1.5, 0, 0, 1}, -1.2, 1.1), 2, {{0, 1}}},
      {"parabola", Conic(1, {0, 0, 0.5, 0, 2}, -3, 4), 2, {{0, 1}}},
      {"cubic NURB with a corner", CornerNurb(false), 2, {{0, 0.5}, {0.5, 1}}},
      {"cubic NURB with a gap", CornerNurb(true), 2, {{0, 0.5}, {0.5, 1}}, 1, true},
      {"spline curve", Spline(3, bp, CubicSegments(bp)), 2, {{0, 1}}},
      {"composite, reversed member, gap", comp, 2, {{0, s_gap}, {s_gap, 1}}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Approx a = Run(c.curve, {GDX_APPROX_TOLERANCE, tol, 0});
    EXPECT_EQ(a.status, c.gap ? GDX_DISCONTINUOUS : 0);
    ASSERT_GE(a.pts.size(), 3u);
    EXPECT_EQ((int)a.run_ends.size(), c.runs);
    EXPECT_EQ(a.run_ends.back(), (int)a.pts.size());

    std::vector<Piece> pieces;
    for (auto p : c.pieces) pieces.push_back({c.curve, p.first, p.second});
    std::vector<std::pair<V3, V3>> joins;
    if (c.gap) joins.push_back({Eval(c.curve, 0.5, 0, GDX_PARM_NORMALISED | GDX_PARM_LEFT)[0],
                                Eval(c.curve, 0.5, 0, GDX_PARM_NORMALISED)[0]});
    const double dev = Deviation(a, pieces, joins);
    EXPECT_LE(dev, c.allowed * tol) << a.pts.size() << " points";
    /* Not needlessly dense: the chords use a fair share of the tolerance. */
    EXPECT_GT(dev, 0.1 * tol);

    /* The ends are the curve's ends, bit for bit. */
    const V3 first = Eval(c.curve, 0.0, 0, GDX_PARM_NORMALISED)[0];
    const V3 last = Eval(c.curve, 1.0, 0, GDX_PARM_NORMALISED | GDX_PARM_LEFT)[0];
    EXPECT_EQ(a.pts.front(), first);
    EXPECT_EQ(a.pts.back(), last);

    /* Parameters: from 0 to 1, never decreasing, each evaluating to its
    ** point (either side at a gap). */
    EXPECT_EQ(a.T.front(), 0.0);
    EXPECT_EQ(a.T.back(), 1.0);
    double size = 0;
    for (const V3 &p : a.pts) size = std::max(size, Dist(p, first));
    for (size_t i = 0; i < a.pts.size(); i++) {
      if (i) {
        EXPECT_GE(a.T[i], a.T[i - 1]) << "point " << i;
      }
      const V3 right = Eval(c.curve, a.T[i], 0, GDX_PARM_NORMALISED)[0];
      const V3 left = Eval(c.curve, a.T[i], 0, GDX_PARM_NORMALISED | GDX_PARM_LEFT)[0];
      EXPECT_LE(std::min(Dist(right, a.pts[i]), Dist(left, a.pts[i])), 1e-9 * size)
          << "point " << i << " at T = " << a.T[i];
    }
  }
}

/* Points per segment, evenly spaced counts, and points at the knots of a
** curve of degree 1: the counts of the methods. */
TEST_F(CurveApprox, CountingMethodsGiveTheirCounts) {
  const std::vector<double> bp = {0, 1.5, 2, 4, 5};
  struct Row {
    std::string what;
    MDA_PTR curve;
    Method m;
    size_t count;
  };
  MDA_PTR circle = Arc(0, 0, 0, 3, 0, 2 * kPi);
  MDA_PTR quarter = Arc(0, 0, 0, 3, 0, kPi / 2);
  MDA_PTR corner = CornerNurb(false);
  MDA_PTR spline = Spline(3, bp, CubicSegments(bp));
  MDA_PTR ellipse = Conic(2, {6, 2.5, 1, -1, 0.5}, 0.2, 5.9);
  MDA_PTR poly = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}});
  MDA_PTR zigzag = Nurb(1, {0, 0, 1, 2, 3, 3}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1});
  const int P3 = GDX_APPROX_PNTS_PER_SEG, N0 = GDX_APPROX_NUM_POINTS, N1 = GDX_APPROX_NUM_POINTS_1;
  std::vector<Row> rows = {
      {"full circle, 2 points per segment", circle, {P3, 0, 2}, 5},
      {"full circle, 2 points per segment, tolerance 1e-3", circle, {P3, 1e-3, 2}, 5},
      {"quarter arc, N = 2 (method 0)", quarter, {N0, -1, 2}, 2},
      {"quarter arc, N = 2 (method 1)", quarter, {N1, -1, 2}, 2},
      {"full circle, N = 2 gives 4", circle, {N0, -1, 2}, 4},
      {"quarter arc by tolerance 1e-3 (r = 1 gives 19)", Arc(0, 0, 0, 1, 0, kPi / 2), {}, 19},
      {"NURB of two intervals, 4 points each", corner, {P3, 0, 4}, 7},
      {"NURB, 7 points evenly", corner, {N0, -1, 7}, 7},
      {"NURB, method 1 evenly", corner, {N1, -1, 9}, 9},
      {"spline of 4 segments, 3 points each", spline, {P3, 0, 3}, 9},
      {"spline, 11 points evenly", spline, {N0, -1, 11}, 11},
      {"ellipse over 5.7 radians, 3 points per quarter turn", ellipse, {P3, 0, 3}, 9},
      {"ellipse, 5 points evenly", ellipse, {N1, -1, 5}, 5},
      {"polyline, vertices", poly, {}, 4},
      {"polyline, 6 points evenly", poly, {N0, -1, 6}, 6},
      {"polyline, 3 points per segment", poly, {P3, 0, 3}, 7},
      {"degree-1 NURB: its knots", zigzag, {}, 4},
      {"degree-1 NURB, method 1: its knots", zigzag, {N1, -1, 50}, 4},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    Approx a = Run(r.curve, r.m);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.pts.size(), r.count);
    ASSERT_FALSE(a.pts.empty());
    EXPECT_EQ(a.pts.front(), Eval(r.curve, 0.0, 0, GDX_PARM_NORMALISED)[0]);
    EXPECT_EQ(a.pts.back(), Eval(r.curve, 1.0, 0, GDX_PARM_NORMALISED | GDX_PARM_LEFT)[0]);
    for (size_t i = 1; i < a.T.size(); i++) EXPECT_GT(a.T[i], a.T[i - 1]) << "point " << i;
  }
  /* The full circle's five points: the quarter points, the first again. */
  Approx a = Run(circle, {P3, 0, 2});
  const V3 expect[5] = {{3, 0, 0}, {0, 3, 0}, {-3, 0, 0}, {0, -3, 0}, {3, 0, 0}};
  for (int i = 0; i < 5; i++)
    for (int k = 0; k < 3; k++) EXPECT_NEAR(a.pts[i][k], expect[i][k], 1e-12) << i;
}

/* A gap in a spline curve (a segment starting away from the last one's
** end) is joined by a straight segment and reported, under points per
** segment as well. */
TEST_F(CurveApprox, SplineGapsAreJoinedAndReported) {
  const std::vector<double> bp = {0, 1.5, 2, 4, 5};
  auto segs = CubicSegments(bp);
  segs[2][0] += 0.5; /* segment 2 starts 0.5 to the right */
  MDA_PTR spline = Spline(3, bp, segs);
  for (Method m : {Method{GDX_APPROX_TOLERANCE, 1e-3, 0}, Method{GDX_APPROX_PNTS_PER_SEG, 0, 3}}) {
    SCOPED_TRACE(m.method);
    Approx a = Run(spline, m);
    EXPECT_EQ(a.status, GDX_DISCONTINUOUS);
    /* Both sides of the gap are points, next to each other. */
    const V3 left = Eval(spline, 2.0, 0, GDX_PARM_LEFT)[0], right = Eval(spline, 2.0, 0)[0];
    size_t i = 0;
    while (i < a.pts.size() && Dist(a.pts[i], left) > 1e-12) i++;
    ASSERT_LT(i + 1, a.pts.size());
    EXPECT_LE(Dist(a.pts[i + 1], right), 1e-12);
  }
}

/* Chord subdivision always ends: where parameters are so large that a
** midpoint rounds onto an end before the chord is flat, and where the
** parameter space is exhausted, NOCONVERGE comes back. */
TEST_F(CurveApprox, SubdivisionEndsWhereParametersRunOut) {
  const double b = 1e15; /* one unit in the last place is 0.125 */
  MDA_PTR big = Nurb(3, {b, b, b, b, b + 4, b + 4, b + 4, b + 4},
                     {0, 0, 0, 1, 100, 300, 0, 1, 200, -300, 0, 1, 300, 0, 0, 1});
  Approx a = Run(big, {GDX_APPROX_TOLERANCE, 1e-6, 0});
  EXPECT_EQ(a.status, GDX_NOCONVERGE);
  /* The same shape on ordinary parameters converges. */
  MDA_PTR small = Nurb(3, {0, 0, 0, 0, 4, 4, 4, 4},
                       {0, 0, 0, 1, 100, 300, 0, 1, 200, -300, 0, 1, 300, 0, 0, 1});
  EXPECT_EQ(Run(small, {GDX_APPROX_TOLERANCE, 1e-6, 0}).status, 0);
  /* A conic walked with a convergence bound above its span's halves. */
  const double saved = CONVERGE_TOL;
  CONVERGE_TOL = 0.5;
  EXPECT_EQ(Run(Conic(2, {6, 2.5, 0, 0, 0}, 0, 2 * kPi), {GDX_APPROX_TOLERANCE, 1e-3, 0}).status,
            GDX_NOCONVERGE);
  CONVERGE_TOL = saved;
}

/* Records that cannot be approximated leave the workspace as it was. */
TEST_F(CurveApprox, BadRecordsAreRefused) {
  struct Row {
    std::string what;
    MDA_PTR curve;
    MSG_ID status;
  };
  std::vector<Row> rows = {
      {"arc of no sweep", Arc(0, 0, 0, 1, 1, 1), GDX_BADDATA},
      {"arc running backwards", Arc(0, 0, 0, 1, 2, 1), GDX_BADDATA},
      {"arc of infinite radius", Arc(0, 0, 0, INFINITY, 0, 1), GDX_BADDATA},
      {"conic of type 4", Conic(4, {1, 1, 0, 0, 0}, 0, 1), GDX_BADDATA},
      {"hyperbola over its asymptote", Conic(3, {1, 1, 0, 0, 0}, 0, 2), GDX_BADDATA},
      {"NURB with decreasing knots", Nurb(1, {0, 0, 2, 1, 3, 3}, std::vector<double>(16, 1.0)), GDX_BADDATA},
      {"offset curve of a normal of no length", Offset(Arc(0, 0, 0, 1, 0, 1), {0, 0, 0}, 0.1, 0, 1), GDX_BADDATA},
      {"offset arc shrunk to its centre", Offset(Arc(0, 0, 0, 1, 0, 1), {0, 0, 1}, 1, 0, 1), GDX_OFFSETISPNT},
      {"offset of a polyline of one point", Offset(Polyline({{1, 2, 3}}), {0, 0, 1}, 1, 0, 0), GDX_OFFSETISPNT},
      {"offset over none of its base", Offset(Arc(0, 0, 0, 1, 0, 1), {0, 0, 1}, 0.1, 2, 3), GDX_BADDATA},
      {"offset of an offset about another normal",
       Offset(Offset(Arc(0, 0, 0, 1, 0, 1), {0, 0, 1}, 0.1, 0, 1), {0, 1, 0}, 0.1, 0, 1), GDX_ENTITYNOTSUPPORTED},
      {"trim curve of a parameter not finite", Trim(Arc(0, 0, 0, 1, 0, 3), 1, std::nan(""), 1), GDX_BADSUBPARMS},
      {"composite without members", Comp({}), GDX_BADDATA},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_EQ(Push(), 0);
    const double tol = MODEL_SPACE_PNT_TOL;
    EXPECT_EQ(gdx_ApproxCurveEntity(0, r.curve), r.status);
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, tol);
    EXPECT_EQ(gdx__approx_top->run_count, 0);
    gdx_PopApproxWorkspace();
  }
  /* Not a curve at all, and no workspace. */
  MDA_PTR vertex = Make<gdx_vertex>(GDX_VERTEX, [](gdx_vertex *) {}, [](gdx_vertex *) {});
  ASSERT_EQ(Push(), 0);
  EXPECT_EQ(gdx_ApproxCurveEntity(0, vertex), GDX_ENTITYNOTCURVE);
  gdx_PopApproxWorkspace();
  EXPECT_EQ(gdx_ApproxCurveEntity(0, Arc(0, 0, 0, 1, 0, 1)), GDX_NOAPPROXDATA);
}

/* A request for more points than a workspace may hold ends with
** TOOMANYPNTS at once, or when the buffer reaches the cap. */
TEST_F(CurveApprox, TooManyPointsEndsTheRequest) {
  Approx a = Run(Arc(0, 0, 0, 1e6, 0, 2 * kPi), {GDX_APPROX_TOLERANCE, 1e-9, 0});
  EXPECT_EQ(a.status, GDX_TOOMANYPNTS);
  EXPECT_TRUE(a.pts.empty());
  gdx__approx_max_points = 6000;
  a = Run(NurbCircle(0, 0, 1e4), {GDX_APPROX_TOLERANCE, 1e-6, 0});
  gdx__approx_max_points = GDX_APPROX_MAX_POINTS;
  EXPECT_EQ(a.status, GDX_TOOMANYPNTS);
  EXPECT_EQ(a.pts.size(), 6000u);
}

}  // namespace
