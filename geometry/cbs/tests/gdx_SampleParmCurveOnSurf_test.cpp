/* Curves drawn in a surface's parameter space: the collapsed sides of a
** surface, the parameter step of a model-space tolerance, and the points
** of a parameter curve through given parameters under each method --
** the given parameters' points kept, chords within the tolerance of the
** curve on the surface, pairs evaluating to their points, the piece
** counts of the points-per-segment method, and the workspace's words put
** back after a failure. */
#include <functional>

#include "geometry/approx/tests/surf_layout_fixture.h"
#include "geometry/cbs/gdx_loop.h"

namespace {

class ParmCurveTest : public SurfLayoutTest {
 protected:
  /* A cone of base radius r0 narrowing (or widening) to r1 at height 2. */
  MDA_PTR Cone(double r0, double r1) {
    return OnZ<gdx_cone>(GDX_CONE, {0, 0, 0}, [=](gdx_cone *s) {
      s->radius = r0;
      s->angle = std::atan((r1 - r0) / 2);
      s->top_parm = 2;
    });
  }
  /* The curve's points at ts sampled into a workspace of these settings. */
  static Layout Sample(MDA_PTR surface, MDA_PTR curve, const std::vector<double> &ts, const Settings &set) {
    Configure(set);
    Layout l = Read(gdx__SampleParmCurveOnSurf(1, surface, curve, ts.data(), (int)ts.size()));
    gdx_PopApproxWorkspace();
    return l;
  }
  static double DistToSegment(const Pt &q, const Pt &a, const Pt &b) {
    const Pt d = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t =
        dd > 0 ? std::clamp(((q[0] - a[0]) * d[0] + (q[1] - a[1]) * d[1] + (q[2] - a[2]) * d[2]) / dd, 0.0, 1.0) : 0;
    return Dist(q, {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]});
  }
  static Pt OnSurf(MDA_PTR s, double u, double v, int flags = GDX_PARM_NORMALISED) {
    Pt p{};
    EXPECT_EQ(gdx_EvalSurfacePnt(flags, s, u, v, p.data()), 0);
    return p;
  }
};

TEST_F(ParmCurveTest, CollapsedSidesOfEachKind) {
  struct Case {
    std::string what;
    MDA_PTR s;
    int sides;
  };
  const std::vector<Case> cases = {
      {"sphere, poles at v0 and v1", Sphere({1, 2, 3}, 2), GDX_SIDE_V0 | GDX_SIDE_V1},
      {"bounded plane", SlopedPlane(), 0},
      {"cylinder", Cylinder(), 0},
      {"cone closing to its apex at the top", Cone(1, 0), GDX_SIDE_V1},
      {"cone opening from its apex", Cone(0, 1), GDX_SIDE_V0},
      {"torus", Torus({0, 0, 0}, 5, 1), 0},
      {"unbounded plane", Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *p) {
         p->axis_vec[2] = p->ref_vec[0] = 1;
         p->u_parm = p->v_parm = -1;
       }), 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    int sides = -1;
    EXPECT_EQ(gdx_GetSurfaceDegenerateSides(0, k.s, &sides), 0);
    EXPECT_EQ(sides, k.sides);
  }
  int sides = -1;
  EXPECT_EQ(gdx_GetSurfaceDegenerateSides(0, Arc(0, 0, 0, 1, 0, 1), &sides), GDX_ENTITYNOTSURFACE);
  EXPECT_EQ(sides, 0);
}

/* The step moves the surface's middle, along the parameter that sets it
** (the faster one), by between half the tolerance and the tolerance. */
TEST_F(ParmCurveTest, ParameterStepOfATolerance) {
  for (MDA_PTR s : {SlopedPlane(), Cylinder()})
    for (double tol : {1e-2, 1e-4})
      for (int flags : {0, 1}) {
        SCOPED_TRACE(std::to_string(tol) + (flags ? " in the surface's units" : " normalised"));
        double step = 0.1;
        ASSERT_EQ(gdx__SurfaceParmTolerance(flags, s, tol, &step), 0);
        double r[4] = {0, 1, 0, 1};
        if (flags) {
          ASSERT_EQ(gdx_GetSurfaceParmRange(0, s, r), 0);
        }
        const Pt mid = OnSurf(s, 0.5, 0.5);
        const double du = Dist(OnSurf(s, 0.5 + step / (r[1] - r[0]), 0.5), mid);
        const double dv = Dist(OnSurf(s, 0.5, 0.5 + step / (r[3] - r[2])), mid);
        const double moved = std::max(du, dv);
        EXPECT_GE(moved, 0.5 * tol * (1 - 1e-9));
        EXPECT_LE(moved, tol);
      }
  /* A step that is no positive number still finds the tolerance. */
  double step = 0;
  ASSERT_EQ(gdx__SurfaceParmTolerance(0, SlopedPlane(), 1e-2, &step), 0);
  EXPECT_GT(step, 0);
}

/* A straight parameter line on a plane: every chord is flat, so the
** tolerance method keeps exactly the given parameters' points, their
** pairs the line's (u, v) over the plane's 4 x 3. */
TEST_F(ParmCurveTest, StraightLineOnAPlaneKeepsItsParameters) {
  MDA_PTR plane = SlopedPlane(), line = Polyline({{0.5, 0.5, 0}, {3.5, 2.5, 0}});
  const std::vector<double> ts = {0, 0.3, 0.55, 1};
  const Layout l = Sample(plane, line, ts, {});
  ASSERT_EQ(l.status, 0);
  ASSERT_EQ(l.pts.size(), ts.size());
  ASSERT_EQ(l.runs, std::vector<int>{(int)ts.size()});
  for (size_t i = 0; i < ts.size(); i++) {
    const double u = 0.5 + 3 * ts[i], v = 0.5 + 2 * ts[i];
    EXPECT_NEAR(l.uv[i][0], u / 4, 1e-15) << i;
    EXPECT_NEAR(l.uv[i][1], v / 3, 1e-15) << i;
    EXPECT_LE(Dist(l.pts[i], OnSurf(plane, u, v, 0)), 1e-12) << i;
  }
}

/* A circle drawn in (u, v) on a cylinder: the tolerance method subdivides
** until the curve on the surface stays within the tolerance of every
** chord; each pair evaluates to its point. */
TEST_F(ParmCurveTest, CurvedLineOnACylinderWithinTheTolerance) {
  MDA_PTR cyl = Cylinder(), circle = Arc(3, 1.5, 0, 1, 0, 2 * kPi);
  for (double tol : {1e-2, 1e-3}) {
    SCOPED_TRACE(tol);
    const Layout l = Sample(cyl, circle, {0, 0.5, 1}, {GDX_APPROX_TOLERANCE, tol});
    ASSERT_EQ(l.status, 0);
    ASSERT_GE(l.pts.size(), 8u);
    for (size_t i = 0; i < l.pts.size(); i++)
      EXPECT_LE(Dist(l.pts[i], OnSurf(cyl, l.uv[i][0], l.uv[i][1])), 1e-9) << i;
    EXPECT_EQ(l.pts.front(), l.pts.back());
    /* Every point of the curve on the surface near some chord. */
    double worst = 0;
    for (int k = 0; k <= 400; k++) {
      const double a = 2 * kPi * k / 400;
      const Pt q = OnSurf(cyl, 3 + std::cos(a), 1.5 + std::sin(a), 0);
      double best = 1e300;
      for (size_t i = 0; i + 1 < l.pts.size(); i++) best = std::min(best, DistToSegment(q, l.pts[i], l.pts[i + 1]));
      worst = std::max(worst, best);
    }
    EXPECT_LE(worst, 1.25 * tol);
  }
}

/* Points per segment: one piece per tolerance of each parameter interval,
** at most the points per segment less one; the equator of a sphere of
** radius 10 (no chord of it is merged away). */
TEST_F(ParmCurveTest, PiecesPerIntervalUnderPointsPerSegment) {
  MDA_PTR sphere = Sphere({0, 0, 0}, 10), equator = Polyline({{0, 0, 0}, {2 * kPi, 0, 0}});
  struct Case {
    double tol, to;
    int per_seg;
    size_t points; /* pieces + the last point */
  };
  for (const Case &k : {Case{0.25, 0.5, 10, 3}, Case{0.01, 1, 10, 10}, Case{0.5, 0.5, 10, 2}, Case{0.7, 0.5, 10, 2},
                        Case{0, 1, 6, 6}}) {
    SCOPED_TRACE(k.tol);
    const Layout l = Sample(sphere, equator, {0, k.to}, {GDX_APPROX_PNTS_PER_SEG, k.tol, k.per_seg});
    ASSERT_EQ(l.status, 0);
    EXPECT_EQ(l.pts.size(), k.points);
    EXPECT_EQ(l.uv.back()[0], k.to);
  }
}

/* A failure half way leaves the caller's point type and run count. */
TEST_F(ParmCurveTest, WordsPutBackAfterAFailure) {
  MDA_PTR plane = SlopedPlane(), line = Polyline({{0.5, 0.5, 0}, {3.5, 2.5, 0}});
  Configure({});
  ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_ONLY), 0);
  const int runs = gdx__approx_top->run_count;
  const double ts[] = {0, 0.5, std::nan("")};
  EXPECT_NE(gdx__SampleParmCurveOnSurf(1, plane, line, ts, 3), 0);
  EXPECT_EQ(gdx__approx_top->point_type, GDX_POINTS_ONLY);
  EXPECT_EQ(gdx__approx_top->run_count, runs);
  gdx_PopApproxWorkspace();
  EXPECT_EQ(Depth(), 0);
}

/* A parameter curve with a gap (two pieces that do not meet) cannot be
** made flat at the gap: the subdivision stops there and warns NOCONVERGE
** once the workspace has a requester, and stays silent without one or
** on a curve without a gap. */
TEST_F(ParmCurveTest, SubdivisionThatCannotConvergeWarns) {
  MDA_PTR plane = SlopedPlane();
  MDA_PTR gap = Comp({Polyline({{0.5, 0.5, 0}, {1.5, 0.5, 0}}), Polyline({{1.5, 2.5, 0}, {3.5, 2.5, 0}})});
  MDA_PTR whole = Polyline({{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 2.5, 0}, {3.5, 2.5, 0}});
  struct Case {
    MDA_PTR curve;
    int requester;
    bool warns;
  };
  for (const Case &k : {Case{gap, 1, true}, Case{gap, 0, false}, Case{whole, 1, false}}) {
    SCOPED_TRACE(testing::Message() << (k.curve == gap ? "gap" : "whole") << " requester " << k.requester);
    Configure({GDX_APPROX_TOLERANCE, 1e-3});
    gdx__approx_top->requester = k.requester;
    const double ts[] = {0, 1};
    testing::internal::CaptureStderr();
    const MSG_ID st = gdx__SampleParmCurveOnSurf(1, plane, k.curve, ts, 2);
    const std::string printed = testing::internal::GetCapturedStderr();
    gdx_PopApproxWorkspace();
    EXPECT_EQ(st, 0);
    EXPECT_EQ(printed.find("NOCONVERGE") != std::string::npos, k.warns) << printed;
  }
}

}  // namespace
