/* The approximation workspace stack: push and pop, nesting, the setters,
** buffer growth and its failures, appending points and their parameters,
** run ends and edge groups, the arc chord count. */
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/base/tests/geo_test.h"
#include "geometry/workspace/gdx_workspace.h"

namespace {

// Drives the approximation workspace stack and checks its state by reading the record at
// gdx__approx_top directly. Setters and appends act on whichever workspace is on top, so pushes
// and pops decide what later calls touch, and a pointer kept from a push holds only until that
// workspace goes. Some tests write fields such as count or run_start themselves to start from a
// known state. Failure tests share gdx__fail_countdown: set to n, it makes the nth allocation fail
// and then reads 0, and -1 puts it out of use.
TEST_F(GeoTest, PushGivesDefaultsAndPopFreesEverything) {
  ASSERT_EQ(Push(), 0);
  gdx_approx_ws *ws = gdx__approx_top;
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(ws->valid, 1);
  EXPECT_EQ(ws->capacity, 5000);
  EXPECT_EQ(ws->growth, 2500);
  // The run list has room for half as many ends as there are points, 5000 / 2; it equals growth
  // only before the first growth.
  EXPECT_EQ(ws->run_cap, 2500);
  EXPECT_EQ(ws->method, GDX_APPROX_TOLERANCE);
  EXPECT_EQ(ws->tolerance, 0.001);
  EXPECT_EQ(ws->tolerance_sq, 0.001 * 0.001);
  EXPECT_EQ(ws->point_type, 0);
  EXPECT_EQ(ws->requester, 1);
  EXPECT_EQ(ws->u_mesh, 5);
  EXPECT_EQ(ws->v_mesh, 5);
  EXPECT_NE(ws->points, nullptr);
  EXPECT_NE(ws->block_b, nullptr);
  EXPECT_EQ(ws->block_cap, 1);
  EXPECT_NE(ws->settings->parm_stack, nullptr);
  EXPECT_EQ(ws->settings->pnts_per_seg, 10);
  EXPECT_EQ(ws->settings->num_points, 100);
  gdx_PopApproxWorkspace();
  EXPECT_EQ(gdx__approx_top, nullptr);
  gdx_PopApproxWorkspace(); /* no effect on an empty stack */
}

TEST_F(GeoTest, NestFlagStacksWithoutItThePushReplaces) {
  ASSERT_EQ(Push(0, 100, 50), 0);
  gdx_approx_ws *first = gdx__approx_top;
  EXPECT_EQ(first->capacity, 100);
  EXPECT_EQ(first->growth, 50);
  ASSERT_EQ(Push(GDX_APPROX_NEST, 500, 300), 0);
  EXPECT_EQ(Depth(), 2);
  EXPECT_EQ(gdx__approx_top->below, first);
  // The 500-point workspace goes and the new one takes over its link to first, so the depth stays
  // 2 instead of growing to 3.
  ASSERT_EQ(Push(0), 0);
  EXPECT_EQ(Depth(), 2) << "a plain push replaces the top";
  EXPECT_EQ(gdx__approx_top->below, first);
  gdx_PopApproxWorkspace();
  EXPECT_EQ(gdx__approx_top, first);
}

TEST_F(GeoTest, SettersCheckTheirValues) {
  EXPECT_EQ(gdx_SetApproxMethod(2), GDX_NOAPPROXDATA) << "no workspace";
  EXPECT_EQ(msg_LastStatus.level, MSG_ERROR);
  ASSERT_EQ(Push(), 0);
  gdx_approx_ws *ws = gdx__approx_top;
  const struct {
    const char *what;
    MSG_ID (*set)();
    MSG_ID expect;
  } cases[] = {
      {"method 0", [] { return gdx_SetApproxMethod(0); }, 0},
      {"method 4", [] { return gdx_SetApproxMethod(4); }, GDX_INVALIDAPPROXMETHOD},
      {"method -1", [] { return gdx_SetApproxMethod(-1); }, GDX_INVALIDAPPROXMETHOD},
      {"tolerance eps", [] { return gdx_SetApproxTolerance(2.220446049250313e-16); }, GDX_INVALIDTOLERANCE},
      {"tolerance 0", [] { return gdx_SetApproxTolerance(0.0); }, GDX_INVALIDTOLERANCE},
      {"tolerance 0.01", [] { return gdx_SetApproxTolerance(0.01); }, 0},
      {"num points 1", [] { return gdx_SetApproxNumPoints(1); }, GDX_INVALIDNUMPTS},
      {"num points 2", [] { return gdx_SetApproxNumPoints(2); }, 0},
      {"per seg 1", [] { return gdx_SetApproxPntsPerSeg(1); }, GDX_INVALIDNUMPTS},
      {"per seg 7", [] { return gdx_SetApproxPntsPerSeg(7); }, 0},
      {"mesh 1x5", [] { return gdx_SetApproxMesh(1, 5); }, GDX_INVALIDAPPXMESH},
      {"mesh 2x3", [] { return gdx_SetApproxMesh(2, 3); }, 0},
      {"point type 1", [] { return gdx_SetApproxPointType(1); }, GDX_INVALIDPNTTYPE},
      {"point type 2", [] { return gdx_SetApproxPointType(2); }, 0},
      {"mode", [] { return gdx_SetApproxBoundedSurfMode(1); }, 0},
      {"word 18", [] { return gdx_SetApproxSettingsWord18(0); }, 0},
      {"word 23", [] { return gdx_SetApproxWorkspaceWord23(0); }, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(c.set(), c.expect) << c.what;
  EXPECT_EQ(ws->tolerance, 0.01);
  EXPECT_EQ(ws->tolerance_sq, 0.01 * 0.01);
  // These setters are checked in num_points2 and pnts_per_seg2, while a fresh push is checked in
  // num_points and pnts_per_seg. The nested copy test then finds a set value in the copy's
  // pnts_per_seg.
  EXPECT_EQ(ws->settings->num_points2, 2);
  EXPECT_EQ(ws->settings->pnts_per_seg2, 7);
  EXPECT_EQ(ws->settings->u_mesh, 2);
  EXPECT_EQ(ws->settings->v_mesh, 3);
  EXPECT_EQ(ws->point_type, 2);
  EXPECT_NE(ws->parms, nullptr);
  EXPECT_EQ(ws->settings->bounded_surf_mode, 1);
  EXPECT_EQ(ws->settings->report_off_surface, 0);
  EXPECT_EQ(ws->requester, 0);

  /* Method 3 takes any tolerance; method 2 then needs one above epsilon. */
  EXPECT_EQ(gdx_SetApproxMethod(3), 0);
  EXPECT_EQ(gdx_SetApproxTolerance(0.0), 0);
  // Going back to method 2 with 0.0 stored would pair it with a tolerance it does not accept, so
  // the change of method is refused.
  EXPECT_EQ(gdx_SetApproxMethod(2), GDX_INVALIDTOLERANCE);
  EXPECT_EQ(ws->method, 3) << "a refused value changes nothing";
}

TEST_F(GeoTest, NestedCopyInheritsTheCurrentSettings) {
  ASSERT_EQ(Push(), 0);
  gdx_SetApproxMethod(3);
  gdx_SetApproxTolerance(0.25);
  gdx_SetApproxPntsPerSeg(6);
  gdx_SetApproxPointType(2);
  gdx__approx_top->settings->inherited = 9;
  ASSERT_EQ(gdx__PushApproxWorkspaceCopy(), 0);
  ASSERT_EQ(Depth(), 2);
  gdx_approx_ws *ws = gdx__approx_top;
  EXPECT_EQ(ws->method, 3);
  EXPECT_EQ(ws->tolerance, 0.25);
  EXPECT_EQ(ws->settings->pnts_per_seg, 6);
  EXPECT_EQ(ws->point_type, 2);
  EXPECT_EQ(ws->settings->inherited, 9);
  gdx_PopApproxWorkspace();
  gdx_PopApproxWorkspace();
  EXPECT_EQ(gdx__PushApproxWorkspaceCopy(), GDX_NOAPPROXDATA);
}

TEST_F(GeoTest, GrowthAddsTheDoublingIncrementAndKeepsThePoints) {
  ASSERT_EQ(Push(), 0);
  gdx_approx_ws *ws = gdx__approx_top;
  gdx_SetApproxPointType(2);
  // Each growth adds the current increment and then doubles it: 5000 + 2500 = 7500, + 5000 =
  // 12500, + 10000 = 22500. After three steps the increment stands at 2500 * 8 = 20000.
  const int caps[] = {5000, 7500, 12500, 22500};
  for (int step = 0; step < 3; step++) {
    EXPECT_EQ(ws->capacity, caps[step]);
    EXPECT_EQ(ws->run_cap, caps[step] / 2);
    ASSERT_EQ(gdx__GrowApproxBuffers(), 0);
  }
  EXPECT_EQ(ws->capacity, caps[3]);
  EXPECT_EQ(ws->growth, 2500 * 8);

  /* Appending runs through growth without losing a point. */
  gdx_PopApproxWorkspace();
  // From 4 points the increments 2, 4, 8, 16 and 32 give 6, 10, 18, 34 and 66, so forty appends
  // pass through five growths.
  ASSERT_EQ(Push(0, 4, 2), 0);
  for (int i = 0; i < 40; i++) {
    double p[3] = {(double)i, (double)(i % 2), 0};
    ASSERT_EQ(gdx__AddApproxPnt(p, 0.0), 0);
  }
  ws = gdx__approx_top;
  ASSERT_EQ(ws->count, 40);
  EXPECT_GE(ws->capacity, 40);
  for (int i = 0; i < 40; i++) EXPECT_EQ(ws->points[i][0], i);
}

TEST_F(GeoTest, GrowthWithoutIncrementIsRefusedQuietly) {
  ASSERT_EQ(Push(0, 2, 0), 0);
  gdx__approx_top->growth = 0; /* as a requester that forbids growth */
  // A growth that is not allowed queues no message and leaves the workspace on the stack, unlike
  // one that runs out of memory, which pops it.
  EXPECT_EQ(gdx__GrowApproxBuffers(), GDX_NOREALLOC);
  EXPECT_EQ(msg_PendingCount(), 0);
  EXPECT_EQ(Depth(), 1);
}

TEST_F(GeoTest, FailedGrowthPopsTheWorkspaceAndReportsNoMemory) {
  ASSERT_EQ(Push(), 0);
  gdx_approx_ws *below = gdx__approx_top;
  /* Points, run ends, pairs: each can be the resize that fails. */
  for (int nth = 1; nth <= 3; nth++) {
    ASSERT_EQ(Push(GDX_APPROX_NEST, 4, 4), 0);
    // Type 2 has to be set before the countdown is armed: it brings in the parameter pairs,
    // without which a growth would have no third resize to fail.
    ASSERT_EQ(gdx_SetApproxPointType(2), 0);
    gdx__fail_countdown = nth;
    EXPECT_EQ(gdx__GrowApproxBuffers(), GDX_NOMEMORY) << nth;
    EXPECT_EQ(gdx__fail_countdown, 0) << "the injected failure was reached";
    EXPECT_EQ(msg_LastStatus.level, MSG_FATAL);
    EXPECT_EQ(gdx__approx_top, below) << "only the growing workspace goes";
    gdx__fail_countdown = -1;
  }
  /* A failed append through growth: the same. */
  ASSERT_EQ(Push(GDX_APPROX_NEST, 1, 1), 0);
  double p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
  ASSERT_EQ(gdx__AddApproxPnt(p, 0), 0);
  gdx__fail_countdown = 1;
  EXPECT_EQ(gdx__AddApproxPnt(q, 0), GDX_NOMEMORY);
  EXPECT_EQ(gdx__approx_top, below);
}

/* Pushes and pops with an allocation failure injected at every step of
** the sequence: whatever fails, the stack is back to where it began. */
TEST_F(GeoTest, StackStaysBalancedWithFailuresInjected) {
  // After its own push the sequence returns on a failure without popping, because the failing call
  // has already popped the workspace. The nested copy at the end is the exception, since the
  // workspace under it outlives the failure.
  auto sequence = [this]() -> MSG_ID {
    MSG_ID st;
    if ((st = Push(GDX_APPROX_NEST, 3, 1)) != 0) return st;
    int depth = Depth();
    if ((st = gdx_SetApproxPointType(2)) != 0) return st;
    for (int i = 0; i < 10; i++) {
      double p[3] = {(double)i, (double)(i * i), 0};
      if ((st = gdx__AddApproxCurvePnt(p, 0.0, i, 0, 9)) != 0) return st;
    }
    if ((st = gdx__EndApproxRun()) != 0) return st;
    if ((st = gdx__AddApproxEdge(0, 1)) != 0) return st;
    if ((st = gdx__EndApproxEdgeGroup()) != 0) return st;
    if ((st = gdx__PushApproxWorkspaceCopy()) != 0) {
      // depth was taken with the first workspace on the stack. A copy that failed half-way may
      // still lie above it, so it is popped if it is there, and the first workspace is popped in
      // either case.
      if (Depth() > depth) gdx_PopApproxWorkspace();
      gdx_PopApproxWorkspace();
      return st;
    }
    gdx_PopApproxWorkspace();
    gdx_PopApproxWorkspace();
    return 0;
  };
  ASSERT_EQ(Push(), 0);
  gdx_approx_ws *base = gdx__approx_top;
  int failures = 0;
  for (int nth = 1; nth < 60; nth++) {
    gdx__fail_countdown = nth;
    MSG_ID st = sequence();
    // A countdown at 0 means the failure happened; one still above 0 means the sequence made fewer
    // allocations than nth and has to succeed.
    bool failed = gdx__fail_countdown == 0;
    gdx__fail_countdown = -1;
    if (failed) {
      failures++;
      EXPECT_EQ(st, GDX_NOMEMORY) << "allocation " << nth;
    } else {
      EXPECT_EQ(st, 0);
    }
    ASSERT_EQ(gdx__approx_top, base) << "allocation " << nth;
    msg_DiscardPending();
  }
  // Guards the test itself: if the countdown did not reach the allocations, the loop above would
  // pass with nothing having failed.
  EXPECT_GT(failures, 10);
}

// Hands out one static array, so each call overwrites the previous result; use it for a single
// point per call.
double *P(double x, double y, double z = 0) {
  static double p[3];
  p[0] = x, p[1] = y, p[2] = z;
  return p;
}

TEST_F(GeoTest, AddingPointsMergesCollinearAndDropsCoincident) {
  ASSERT_EQ(Push(), 0);
  gdx_approx_ws *ws = gdx__approx_top;
  const double tol = ws->tolerance;

  /* Three collinear points: the middle one goes when d > 0. */
  gdx__AddApproxPnt(P(0, 0), tol);
  gdx__AddApproxPnt(P(1, 0), tol);
  gdx__AddApproxPnt(P(2, 0), tol);
  EXPECT_EQ(ws->count, 2);
  EXPECT_EQ(ws->points[1][0], 2);

  /* With d = 0 under method 3 all three stay. */
  ws->count = ws->run_start = 0;
  gdx_SetApproxMethod(3);
  gdx__AddApproxPnt(P(0, 0), 0);
  gdx__AddApproxPnt(P(1, 0), 0);
  gdx__AddApproxPnt(P(2, 0), 0);
  EXPECT_EQ(ws->count, 3);
  gdx_SetApproxMethod(2);

  /* A point that turns back is kept. */
  gdx__AddApproxPnt(P(1.5, 0), tol);
  // The x values now run 0, 1, 2, 1.5. Merging the last would take away the 2, the furthest point
  // reached.
  EXPECT_EQ(ws->count, 4);

  /* A new run does not merge with the previous one. */
  ws->run_start = ws->count;
  gdx__AddApproxPnt(P(0, 5), tol);
  gdx__AddApproxPnt(P(0, 6), tol);
  EXPECT_EQ(ws->count, 6);
  gdx__AddApproxPnt(P(0, 7), tol);
  EXPECT_EQ(ws->count, 6);

  /* Coincident with the last point: not appended; as a later point it
  ** replaces the last. */
  gdx__AddApproxPnt(P(1e-14, 7), tol);
  EXPECT_EQ(ws->count, 6);
  EXPECT_EQ(ws->points[5][0], 1e-14);

  /* A duplicate second point of a run is dropped before the third. */
  ws->run_start = ws->count;
  // Switched off so that the second (9, 9) is stored at all. The point after it then finds the
  // duplicate, drops it and takes index 7, which leaves the count at 8.
  ws->settings->remove_coincident = 0;
  gdx__AddApproxPnt(P(9, 9), tol);
  gdx__AddApproxPnt(P(9, 9), tol);
  EXPECT_EQ(ws->count, 8);
  ws->settings->remove_coincident = 1;
  gdx__AddApproxPnt(P(9, 12), tol);
  EXPECT_EQ(ws->count, 8);
  EXPECT_EQ(ws->points[7][1], 12);
}

TEST_F(GeoTest, ADroppedPointKeepsItsParameterToItself) {
  ASSERT_EQ(Push(), 0);
  gdx_SetApproxPointType(2);
  gdx_approx_ws *ws = gdx__approx_top;
  ASSERT_EQ(gdx__AddApproxCurvePnt(P(0, 0), 0.001, 0.0, 0.0, 10.0), 0);
  /* Coincident with the first point of the run: dropped. */
  ASSERT_EQ(gdx__AddApproxCurvePnt(P(0, 0), 0.001, 4.0, 0.0, 10.0), 0);
  ASSERT_EQ(ws->count, 1);
  EXPECT_EQ(ws->parms[0][0], 0.0) << "the kept point keeps its own parameter";

  ASSERT_EQ(gdx__AddApproxCurvePnt(P(1, 0), 0.001, 5.0, 0.0, 10.0), 0);
  EXPECT_EQ(ws->parms[1][0], 0.5);
  /* Ignored by the merge test (no room left on the chord): dropped too. */
  ASSERT_EQ(gdx__AddApproxCurvePnt(P(1 + 1e-14, 0), 0.001, 7.0, 0.0, 10.0), 0);
  // Had the dropped points written their parameters, parms[1] would now hold 0.7 or 0.8 in place
  // of 0.5.
  ASSERT_EQ(gdx__AddApproxSurfPnt(P(1 + 1e-14, 0), 0.001, 8, 8, 0, 0, 10, 10), 0);
  ASSERT_EQ(ws->count, 2);
  EXPECT_EQ(ws->parms[1][0], 0.5);
  EXPECT_EQ(ws->parms[1][1], 0.0);
  /* A merged point is the new last point and brings its parameter. */
  ASSERT_EQ(gdx__AddApproxCurvePnt(P(2, 0), 0.001, 9.0, 0.0, 10.0), 0);
  ASSERT_EQ(ws->count, 2);
  EXPECT_EQ(ws->parms[1][0], 0.9);
}

TEST_F(GeoTest, MergingNeverDriftsBeyondTheTolerance) {
  ASSERT_EQ(Push(), 0);
  gdx_approx_ws *ws = gdx__approx_top;
  const double tol = 0.001, r = 50.0;
  gdx_SetApproxTolerance(tol);
  /* Dense points on a large arc: each single step is nearly straight, so
  ** the step-by-step test alone would merge far past the tolerance. */
  std::vector<std::array<double, 3>> pts;
  for (int i = 0; i <= 2000; i++) {
    // Each step turns by 0.5 / 2000 = 0.00025, so one chord strays from the arc by about 4e-7. A
    // single chord over the whole arc would stray by 50 * (1 - cos 0.25) = 1.55, far beyond 0.001.
    double a = 0.5 * i / 2000.0;
    pts.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  for (auto &p : pts) ASSERT_EQ(gdx__AddApproxPnt(p.data(), tol), 0);
  ASSERT_GE(ws->count, 2);
  EXPECT_LT(ws->count, 2001) << "collinear enough points are still merged";
  /* Every original point lies within the tolerance of the polyline. */
  double worst = 0;
  for (auto &p : pts) {
    double best = 1e300;
    for (int i = 0; i + 1 < ws->count; i++) {
      const double *a = ws->points[i], *b = ws->points[i + 1];
      double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      double w[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
      double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      double s = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0;
      // Clamped to the segment, so a point beyond an end is measured to that end; a segment of no
      // length uses its first point.
      s = s < 0 ? 0 : s > 1 ? 1 : s;
      double e[3] = {p[0] - a[0] - s * d[0], p[1] - a[1] - s * d[1], p[2] - a[2] - s * d[2]};
      best = std::min(best, std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
    }
    worst = std::max(worst, best);
  }
  EXPECT_LE(worst, tol);
}

TEST_F(GeoTest, NormalisedParametersAreClampedAndSnapped) {
  ASSERT_EQ(Push(), 0);
  gdx_approx_ws *ws = gdx__approx_top;
  // One point has to be stored first: a parameter goes to the last point, here index 0, and each
  // later store overwrites that same pair.
  gdx__AddApproxPnt(P(0, 0), 0);
  EXPECT_EQ(gdx__StoreApproxT(5, 0, 10), 0);
  EXPECT_EQ(ws->parms, nullptr) << "point type 0 stores no parameters";
  gdx_SetApproxPointType(2);
  const struct {
    double u, v, u0, v0, u1, v1, eu, ev;
  } uv[] = {
      {5, 5, 0, 0, 10, 10, 0.5, 0.5},
      {3, 5, 3, 0, 3, 10, 0.0, 0.5},         /* empty u range */
      {1e-16, 10 - 1e-15, 0, 0, 1, 10, 0.0, 1.0}, /* snapped to the ends */
  };
  for (const auto &c : uv) {
    EXPECT_EQ(gdx__StoreApproxUV(c.u, c.v, c.u0, c.v0, c.u1, c.v1), 0);
    EXPECT_EQ(ws->parms[0][0], c.eu);
    EXPECT_EQ(ws->parms[0][1], c.ev);
  }
  gdx__StoreApproxT(-1, 0, 10);
  EXPECT_EQ(ws->parms[0][0], 0.0);
  gdx__StoreApproxT(11, 0, 10);
  EXPECT_EQ(ws->parms[0][0], 1.0);
  gdx__StoreApproxT(1, 2, 2);
  // The range 2 .. 2 is empty; it has to give 0, not a division by zero.
  EXPECT_EQ(ws->parms[0][0], 0.0);
}

TEST_F(GeoTest, RunsOfOnePointOverflowTheHalfSizedRunList) {
  ASSERT_EQ(Push(0, 4, 4), 0);
  gdx_approx_ws *ws = gdx__approx_top;
  ASSERT_EQ(ws->run_cap, 2);
  // With one point per run there are as many ends as points, so the half-sized list is full after
  // two runs while the points still have room for four. Closing a run therefore has to grow the
  // buffers too.
  for (int i = 0; i < 50; i++) {
    ASSERT_EQ(gdx__AddApproxPnt(P(i, 0, i * i), 0), 0);
    ASSERT_EQ(gdx__EndApproxRun(), 0);
    ws->run_start = ws->count;
  }
  ASSERT_EQ(ws->run_count, 50);
  for (int i = 0; i < 50; i++) EXPECT_EQ(ws->run_ends[i], i + 1);
  /* Single-edge strips overflow the half-sized group list likewise. */
  for (int i = 0; i < 50; i++) {
    ASSERT_EQ(gdx__AddApproxEdge(i, i + 1), 0);
    ASSERT_EQ(gdx__EndApproxEdgeGroup(), 0);
  }
  ASSERT_EQ(ws->edge_count, 50);
  ASSERT_EQ(ws->group_count, 50);
  EXPECT_EQ(ws->edges[49][1], 50);
  EXPECT_EQ(ws->group_ends[49], 50);
}

TEST_F(GeoTest, ArcChordCounts) {
  ASSERT_EQ(Push(), 0);
  const double pi = std::numbers::pi;
  // A chord over angle a on radius r strays by r * (1 - cos(a / 2)), so 0.001 on radius 1 allows a
  // = 0.0894. A quarter turn takes 17.6 such chords, rounded up to 18, which is 19 points; a full
  // turn takes 70.2, so 71 chords and 72 points.
  const struct {
    const char *what;
    double a0, a1, r, tol;
    int count;
  } cases[] = {
      {"quarter circle", 0, pi / 2, 1, 0.001, 19},
      {"full circle", 0, 2 * pi, 1, 0.001, 72},
      {"full circle, tol >= r", 0, 2 * pi, 1, 2, 4},
      {"one chord is still three points", 0, 0.01, 1, 0.001, 3},
  };
  for (const auto &c : cases) {
    gdx_SetApproxTolerance(c.tol);
    double step;
    int count;
    ASSERT_EQ(gdx__ArcNumSegs(c.a0, c.a1, c.r, &step, &count), 0) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_DOUBLE_EQ(step, (c.a1 - c.a0) / (count - 1)) << c.what;
  }
  /* A chord angle at epsilon cannot converge. */
  gdx__approx_top->tolerance = 1e-30;
  // 1e-30 went straight into the field because the setter refuses even 2.2e-16 under this method.
  double step;
  int count;
  EXPECT_EQ(gdx__ArcNumSegs(0, 1, 1, &step, &count), GDX_NOCONVERGE);
}

TEST_F(GeoTest, ModelToleranceGuardRestoresOnEveryWayOut) {
  // -1 marks a tolerance that was not lowered, so the check can tell it from the early failure the
  // test wants.
  auto lowered_then_fails = [](double tol) -> MSG_ID {
    gdx__ModelTolGuard guard(tol);
    if (MODEL_SPACE_PNT_TOL != 0.01 * tol) return -1;
    return GDX_NOCONVERGE; /* an early failure */
  };
  EXPECT_EQ(lowered_then_fails(0.0005), GDX_NOCONVERGE);
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
  try {
    gdx__ModelTolGuard guard(0.0001);
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, 0.0001 * 0.01);
    // Leaves the block by an exception, so the old value can come back only through the guard's
    // destructor.
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
  {
    // 0.01 * 0.5 = 0.005 is above the 1e-3 in force.
    gdx__ModelTolGuard guard(0.5); /* not smaller: left alone */
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
  }
  EXPECT_EQ(MODEL_SPACE_PNT_TOL, 1e-3);
}

}  // namespace
