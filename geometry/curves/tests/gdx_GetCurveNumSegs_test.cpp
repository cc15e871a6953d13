/* Segment counts of curves and surfaces, and the distinct knots behind
** the NURB counts. */
#include "curve_fixture.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

// The counting functions take a locked record, not an entity pointer. The helpers pair each lock
// with an unlock before they return the status, so a refused count leaves no lock behind.
class CountTest : public CurveTest {
 protected:
  /* The count of a stored curve, through its locked record. */
  MSG_ID Count(MDA_PTR c, int *n) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, c, &rec), 0);
    MSG_ID st = gdx_GetCurveNumSegs(0, rec, n);
    EXPECT_EQ(mda_UnlockEntity(0, c), 0);
    return st;
  }
  MSG_ID SurfCount(MDA_PTR s, int *nu, int *nv) {
    void *rec;
    EXPECT_EQ(mda_LockEntity(0, s, &rec), 0);
    MSG_ID st = gdx_GetSurfaceNumSegs(0, rec, nu, nv);
    EXPECT_EQ(mda_UnlockEntity(0, s), 0);
    return st;
  }
  MDA_PTR NurbBounded(const std::vector<double> &knots, double b0, double b1) {
    // A quadratic has knots - 3 control points with four numbers each: 8 knots give 5 points and
    // 20 numbers. Their values can all be 1, as the expected counts depend on the knots and
    // bounds.
    std::vector<double> ctrl(4 * (knots.size() - 3), 1.0);
    // The bounds may be narrower than the knot range, which is how the rows test that spans
    // outside them are not counted.
    const double b[2] = {b0, b1};
    return Nurb(2, knots, ctrl, false, false, b);
  }
};

TEST_F(CountTest, CurveSegmentCounts) {
  const double tol = 1e-7; /* ANGLE_TOL */
  const std::vector<double> twice = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
  MDA_PTR quarter = Arc(0, 0, 0, 1, 0, kPi / 2);
  MDA_PTR three = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  struct Row {
    const char *what;
    MDA_PTR c;
    int want;
  };
  // Arcs and ellipses count quarter turns, rounded up with a slack of ANGLE_TOL: half a tolerance
  // over pi/2 is still 1, two tolerances over make 2. Parabolas and hyperbolas are one segment
  // whatever their range. A NURB counts the distinct knot spans inside its bounds: 0.25 to 0.75 is
  // cut by the knot 0.5 into 2, while 0 to 0.3 stays in one span. A one-point polyline gives 1,
  // not 0, and a trim reports its whole base, here 4 for a full circle.
  const Row rows[] = {
      {"arc of pi/2", quarter, 1},
      {"arc of pi/2 + ANGLE_TOL/2", Arc(0, 0, 0, 1, 0, kPi / 2 + tol / 2), 1},
      {"arc of pi/2 + 2 ANGLE_TOL", Arc(0, 0, 0, 1, 0, kPi / 2 + 2 * tol), 2},
      {"arc of pi", Arc(0, 0, 0, 1, 1, 1 + kPi), 2},
      {"arc of 3 pi/2 + 2 ANGLE_TOL", Arc(0, 0, 0, 1, 0, 1.5 * kPi + 2 * tol), 4},
      {"full circle", Arc(0, 0, 0, 1, 0, 2 * kPi), 4},
      {"ellipse of 3 pi/2", Conic(2, {2, 1, 0, 0, 0}, 0.5, 0.5 + 1.5 * kPi), 3},
      {"parabola", Conic(1, {0, 0, 1, 0, 0}, -5, 5), 1},
      {"hyperbola", Conic(3, {1, 1, 0, 0, 0}, -1, 1), 1},
      {"NURB knots (0,0,0,.5,.5,1,1,1)", NurbBounded(twice, 0, 1), 2},
      {"NURB bounds inside its first span", NurbBounded(twice, 0, 0.3), 1},
      {"NURB bounds across its double knot", NurbBounded(twice, 0.25, 0.75), 2},
      {"NURB knots within KNOT_TOL are one", NurbBounded({0, 0, 0, 0.5, 0.5 + 5e-11, 1, 1, 1}, 0, 1), 2},
      {"NURB of three spans", NurbBounded({0, 0, 0, 0.2, 0.6, 1, 1, 1}, 0, 1), 3},
      {"spline of three segments",
       Spline(1, {0, 1, 2, 3}, {{0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}}), 3},
      {"polyline of one point", Polyline({{1, 1, 1}}), 1},
      {"polyline of three points", three, 2},
      {"composite: sum of its members", Comp({quarter, three}), 3},
      {"offset: its base's", Offset(three, {0, 0, 1}, 1, 0, 2), 2},
      {"trim: its base's", Trim(Arc(0, 0, 0, 1, 0, 2 * kPi), 1, 0, 1), 4},
  };
  for (const Row &r : rows) {
    // Starts at a value no count can have, so a call that succeeds without writing is noticed.
    int n = -1;
    EXPECT_EQ(Count(r.c, &n), 0) << r.what;
    EXPECT_EQ(n, r.want) << r.what;
  }
}

TEST_F(CountTest, SurfaceSegmentCounts) {
  MDA_PTR arc = Arc(0, 0, 0, 1, 0, kPi);                               /* 2 */
  MDA_PTR line = Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}); /* 3 */
  MDA_PTR plane = Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *) {});
  // One record type stands in for cylinder, cone, sphere and torus. Nothing is filled in, because
  // their expected counts follow from the kind alone.
  auto simple = [this](DTF kind) {
    return Make<gdx_cylinder>(kind, [](gdx_cylinder *) {}, [](gdx_cylinder *) {});
  };
  // Make takes two fillers. The first sets the degrees and counts, the second writes into the knot
  // arrays, which must exist by then. The counts have to agree: 5 + 2 + 1 = 8 knots in u and 3 + 1
  // + 1 = 5 in v.
  MDA_PTR nurb = Make<gdx_nurb_surf>(
      GDX_NURB_SURF,
      [](gdx_nurb_surf *s) {
        s->u_degree = 2;
        s->v_degree = 1;
        s->num_of_u_ctrl_pts = 5;
        s->num_of_v_ctrl_pts = 3;
        s->num_of_u_knots = 8;
        s->num_of_v_knots = 5;
      },
      [](gdx_nurb_surf *s) {
        const double u[8] = {0, 0, 0, 0.3, 0.6, 1, 1, 1}, v[5] = {0, 0, 0.5, 1, 1};
        std::copy(u, u + 8, s->u_knots);
        std::copy(v, v + 5, s->v_knots);
        s->u_bounds[0] = 0;
        s->u_bounds[1] = 1;
        s->v_bounds[0] = 0;
        // The upper v bound sits on the inner knot 0.5, so the second v span is left out and the
        // count is 1, not 2.
        s->v_bounds[1] = 0.5;
      });
  struct Row {
    const char *what;
    MDA_PTR s;
    int u, v;
  };
  // The ruled surface takes the larger of 2 and 3 segments. The revolved one sweeps 1.2 pi, which
  // is 2.4 quarter turns, rounded up to 3 in v. Offset and trimmed surfaces repeat both counts of
  // the NURB surface they rest on.
  const Row rows[] = {
      {"NURB surface: spans inside each pair of bounds", nurb, 3, 1},
      {"spline surface", Make<gdx_spline_surf>(GDX_SPLINE_SURF, [](gdx_spline_surf *) {},
                                               [](gdx_spline_surf *s) {
                                                 s->nusegs = 4;
                                                 s->nvsegs = 2;
                                               }),
       4, 2},
      {"ruled: the larger of its curves", Make<gdx_ruled_surf>(GDX_RULED_SURF, [](gdx_ruled_surf *) {},
                                                               [&](gdx_ruled_surf *s) {
                                                                 s->first_curve = arc;
                                                                 s->second_curve = line;
                                                               }),
       3, 1},
      {"revolved: its curve, quarter turns", Make<gdx_rev_surf>(GDX_REV_SURF, [](gdx_rev_surf *) {},
                                                                [&](gdx_rev_surf *s) {
                                                                  s->gen_curve = arc;
                                                                  s->start_angle = 0;
                                                                  s->end_angle = 1.2 * kPi;
                                                                }),
       2, 3},
      {"extruded", Make<gdx_ext_surf>(GDX_EXT_SURF, [](gdx_ext_surf *) {},
                                      [&](gdx_ext_surf *s) { s->gen_curve = line; }),
       3, 1},
      {"plane", plane, 1, 1},
      {"cylinder", simple(GDX_CYLINDER), 4, 1},
      {"cone", simple(GDX_CONE), 4, 1},
      {"sphere", simple(GDX_SPHERE), 4, 4},
      {"torus", simple(GDX_TORUS), 4, 4},
      {"offset: its base's", Make<gdx_offset_surf>(GDX_OFFSET_SURF, [](gdx_offset_surf *) {},
                                                   [&](gdx_offset_surf *s) { s->surface = nurb; }),
       3, 1},
      {"trimmed: its base's", Make<gdx_rect_trim_surf>(GDX_RECT_TRIM_SURF, [](gdx_rect_trim_surf *) {},
                                                       [&](gdx_rect_trim_surf *s) { s->surface = nurb; }),
       3, 1},
  };
  for (const Row &r : rows) {
    int u = -1, v = -1;
    EXPECT_EQ(SurfCount(r.s, &u, &v), 0) << r.what;
    EXPECT_EQ(u, r.u) << r.what;
    EXPECT_EQ(v, r.v) << r.what;
  }
  int u, v;
  // The kinds are kept apart in both directions: a curve is refused by the surface count, and a
  // plane by the curve count below.
  EXPECT_EQ(SurfCount(arc, &u, &v), GDX_ENTITYNOTSURFACE);
  int n;
  EXPECT_EQ(Count(plane, &n), GDX_ENTITYNOTCURVE);
  msg_DiscardPending();
}

TEST_F(CountTest, NestedFailuresEndTheCountAndCountsWrittenStay) {
  /* A composite whose second member pointer is null: the first count is
  ** not added, the lock's status comes back. */
  MDA_PTR c = Comp({Polyline({{0, 0, 0}, {1, 0, 0}}), MDA_NULL_PTR});
  // The first member has one segment, so a running sum kept in the caller's variable would leave
  // something other than 77 behind.
  int n = 77;
  EXPECT_NE(Count(c, &n), 0);
  EXPECT_EQ(n, 77);
  /* A ruled surface whose second curve is missing: nothing written. */
  MDA_PTR bad = Make<gdx_ruled_surf>(GDX_RULED_SURF, [](gdx_ruled_surf *) {}, [&](gdx_ruled_surf *s) {
    // The first curve is good on purpose: its count succeeds, and the failure comes at the second
    // curve, before u may be written.
    s->first_curve = Polyline({{0, 0, 0}, {1, 0, 0}});
    s->second_curve = MDA_NULL_PTR;
  });
  int u = 5, v = 6;
  EXPECT_NE(SurfCount(bad, &u, &v), 0);
  EXPECT_EQ(u, 5);
  msg_DiscardPending();
}

TEST_F(GeoTest, DistinctKnotsAndMultiplicities) {
  // Runs are measured from their first knot. From 0.5, the next two knots lie 0.5e-10 and 0.8e-10
  // away and join it, the third lies 1.5e-10 away and does not, although its neighbour is just
  // 0.7e-10 off. Measuring from neighbour to neighbour would let a chain of close knots drift
  // without limit.
  const double knots[] = {0, 0, 0, 0.5, 0.5 + 0.5e-10, 0.5 + 0.8e-10, 0.5 + 1.5e-10, 0.7, 1, 1, 1};
  int k = 0;
  double *values = nullptr;
  int *mult = nullptr;
  ASSERT_EQ(gdx__GetKnotMultiplicities(0, 11, knots, &k, &values, &mult), 0);
  /* 0.5 + 1.5e-10 is within KNOT_TOL of the knot before it, but not of
  ** its run's first knot 0.5: it starts a run of its own. */
  const double want_v[] = {0, 0.5, 0.5 + 1.5e-10, 0.7, 1};
  // The multiplicities add up to the 11 knots given.
  const int want_m[] = {3, 3, 1, 1, 3};
  ASSERT_EQ(k, 5);
  for (int i = 0; i < 5; i++) {
    // Exact comparison is right here, as the value of a run is its first knot copied over, not a
    // mean of the run.
    EXPECT_EQ(values[i], want_v[i]) << i;
    EXPECT_EQ(mult[i], want_m[i]) << i;
  }
  // The two arrays belong to the caller, who releases them with gdx__Free.
  gdx__Free(values);
  gdx__Free(mult);

  // The call makes two allocations, and each is made to fail in turn. The outputs start as
  // non-null junk, so the nulls checked below must come from the call. When the second allocation
  // fails, the first array must not be handed back either.
  for (int fail : {1, 2}) {
    gdx__fail_countdown = fail;
    values = (double *)1;
    mult = (int *)1;
    EXPECT_EQ(gdx__GetKnotMultiplicities(0, 11, knots, &k, &values, &mult), GDX_NOMEMORY);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(mult, nullptr);
  }
  gdx__fail_countdown = -1;
  // An empty knot vector is no error: the status is 0 and so is the number of runs.
  EXPECT_EQ(gdx__GetKnotMultiplicities(0, 0, knots, &k, &values, &mult), 0);
  EXPECT_EQ(k, 0);
  msg_DiscardPending();
}

}  // namespace
