/* Projections, intersections, collinearity, areas, boxes and fits
** against closed forms. */
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mth_test_env.h"

// Checks projections, intersections, collinearity, areas, boxes and fits against results that can
// be worked out by hand. Many tests run a table of inputs and expected values through one call and
// then probe degenerate input on its own. Outputs are often preset to values such as -5 or -7 that
// the call would not produce, which shows whether it wrote them. Exact comparison is used where
// snapping or simple arithmetic must give an exact number, and a tolerance where rounding is
// expected.
TEST_F(Mth, ProjectPointToLineSnapsAndReportsZeroLines) {
  double a[3] = {1, 1, 1}, b[3] = {3, 1, 1}, foot[3], t;
  struct {
    int flags;
    double p[3], t, foot0;
  } cases[] = {
      {0, {2, 5, -1}, 0.5, 2},
      {0, {1 + 1e-14, 3, 0}, 0, 1},   /* snapped to 0 */
      {0, {3 - 1e-14, 3, 0}, 1, 3},   /* snapped to 1 */
      {0, {-1, 0, 0}, -1, -1},
  };
  // The line runs along x through y = z = 1, so the foot's y and z must be exactly 1 in each row.
  // In the first row s = (1*2) / 4 = 0.5, and x = 1 + 0.5*2 = 2. The last row gives t = -1, which
  // shows that the foot is not held between a and b.
  for (auto &c : cases) {
    EXPECT_EQ(mth_ProjectPointToLine(c.flags, a, b, c.p, foot, &t), 0);
    EXPECT_EQ(t, c.t);
    EXPECT_DOUBLE_EQ(foot[0], c.foot0);
    EXPECT_EQ(foot[1], 1.0);
    EXPECT_EQ(foot[2], 1.0);
  }
  // d equals b - a from above, so only the flag differs from the row that snaps to 1.
  double d[3] = {2, 0, 0}, near1[3] = {3 - 1e-14, 0, 0};
  mth_ProjectPointToLine(MTH_F_DIRECTION, a, d, near1, foot, &t); /* flags: no snap to 1 */
  EXPECT_NE(t, 1.0);
  EXPECT_NEAR(t, 1.0, 1e-13);
  double p[3] = {5, 5, 5};
  // Passing a twice gives a line without length, which must return 1 and put the foot on a.
  EXPECT_EQ(mth_ProjectPointToLine(0, a, a, p, foot, &t), 1);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(foot[0], 1.0);
}

TEST_F(Mth, ProjectPointToLine2D) {
  // t starts at 9 so that the later 0.5 and 0 can only come from the calls.
  double a[2] = {0, 0}, d[2] = {0, 2}, p[2] = {3, 1}, foot[2], t = 9;
  EXPECT_EQ(mth_ProjectPointToLine2D(MTH_F_DIRECTION, a, d, p, foot, &t), 0);
  EXPECT_EQ(t, 0.5);
  EXPECT_EQ(foot[0], 0.0);
  EXPECT_EQ(foot[1], 1.0);
  double zero[2] = {0, 0};
  // The plane version returns 0 even for a zero direction; only t = 0 and the foot at a show it.
  EXPECT_EQ(mth_ProjectPointToLine2D(MTH_F_DIRECTION, a, zero, p, foot, &t), 0);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(foot[0], 0.0);
}

TEST_F(Mth, ProjectOnUnitLineAndOnPlane) {
  // p - o is (4,3,4), so the foot is (4,0,1) and the remaining offset (0,3,4) has length 5.
  double o[3] = {0, 0, 1}, u[3] = {1, 0, 0}, p[3] = {4, 3, 5}, foot[3], dist;
  EXPECT_EQ(mth_ProjectOnUnitLine(o, u, p, &dist, foot), 0);
  EXPECT_EQ(foot[0], 4.0);
  EXPECT_EQ(foot[2], 1.0);
  EXPECT_EQ(dist, 5.0);
  // The second row has a normal of squared length 2: s = (0 - 2) / 2 = -1 takes (2,0,7) to
  // (1,-1,7). The last two rows expect the point back unchanged together with a non-zero status.
  struct {
    double plane[4], p[3], out[3];
    MSG_ID st;
  } cases[] = {
      {{0, 0, 2, 2}, {3, 4, 5}, {3, 4, 1}, 0},         /* z = 1 */
      {{1, 1, 0, 0}, {2, 0, 7}, {1, -1, 7}, 0},        /* x + y = 0 */
      {{0, 0, 0, 3}, {3, 4, 5}, {3, 4, 5}, MTH_ZEROVECTOR}, /* no normal */
      {{1e-14, 0, 0, 1}, {3, 4, 5}, {3, 4, 5}, MTH_ZEROVECTOR},
  };
  for (auto &c : cases) {
    double out[3];
    EXPECT_EQ(mth_ProjectPointOnPlane(0, c.p, c.plane, out), c.st);
    for (int i = 0; i < 3; i++) {
      // Dividing by the squared length of a vanishing normal could give infinities or NaNs, so
      // finiteness is checked apart from the value.
      EXPECT_TRUE(std::isfinite(out[i]));
      EXPECT_DOUBLE_EQ(out[i], c.out[i]);
    }
  }
}

TEST_F(Mth, DistancePointToLineInNDimensions) {
  // The line runs along the fourth axis. The foot is (1,0,0,2), and the offset (0,3,4,0) gives the
  // distance 5.
  double a[4] = {1, 0, 0, 0}, b[4] = {1, 0, 0, 4}, p[4] = {1, 3, 4, 2}, foot[4], t = -7;
  EXPECT_DOUBLE_EQ(mth_DistancePointToLine(0, 4, p, a, b, foot, &t), 5.0);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_DOUBLE_EQ(foot[3], 2.0);
  // Mode 2 takes d as a direction. q is perpendicular to it, so the foot is the origin, t is 0 and
  // the distance is the length of q; the null foot must be accepted.
  double d[2] = {3, 4}, o[2] = {0, 0}, q[2] = {4, -3};
  EXPECT_DOUBLE_EQ(mth_DistancePointToLine(2, 2, q, o, d, nullptr, &t), 5.0);
  EXPECT_DOUBLE_EQ(t, 0.0);
  t = -7;
  // With both line points equal, the result is the distance from p to a: sqrt(9 + 16 + 4).
  EXPECT_DOUBLE_EQ(mth_DistancePointToLine(0, 4, p, a, a, foot, &t), std::sqrt(29.0));
  EXPECT_EQ(t, -7.0); /* left unwritten */
  EXPECT_EQ(foot[0], 1.0);
}

TEST_F(Mth, IntersectLines2D) {
  // In the second row den = 3 and w = (1,1), giving t1 = 1/3 and t2 = 1. The last two rows share
  // their lines and differ only in tol, on either side of the sine 1e-9.
  struct {
    double tol, p1[2], d1[2], p2[2], d2[2];
    MSG_ID st;
    double t1, t2;
  } cases[] = {
      {1e-10, {0, 0}, {1, 0}, {2, -1}, {0, 1}, 0, 2, 1},   /* perpendicular */
      {1e-10, {0, 0}, {0, 3}, {1, 1}, {-1, 0}, 0, 1.0 / 3, 1}, /* d1.x = 0 */
      {1e-10, {0, 0}, {1, 1}, {4, 0}, {-1, 1}, 0, 2, 2},
      {1e-10, {0, 0}, {1, 0}, {0, 1}, {-2, 0}, MTH_PARALLELLINES, 0, 0},
      {1e-10, {0, 0}, {1, 1}, {1, 0}, {3, 3}, MTH_PARALLELLINES, 0, 0},
      {1e-10, {0, 0}, {0, 0}, {1, 0}, {0, 1}, MTH_PARALLELLINES, 0, 0},
      /* nearly parallel: sine 1e-9, meeting 1e9 away */
      {1e-10, {0, 0}, {1, 0}, {0, 1}, {1, -1e-9}, 0, 1e9, 1e9},
      {1e-8, {0, 0}, {1, 0}, {0, 1}, {1, -1e-9}, MTH_PARALLELLINES, 0, 0},
  };
  for (auto &c : cases) {
    double t1 = -5, t2 = -5, pt[2] = {-5, -5};
    EXPECT_EQ(mth_IntersectLines2D(MTH_F_PARAMS | MTH_F_POINT, c.tol, c.p1, c.d1, c.p2, c.d2, &t1, &t2, pt), c.st);
    if (c.st) {
      EXPECT_EQ(t1, -5.0); /* outputs left as they were */
      EXPECT_EQ(pt[0], -5.0);
      continue;
    }
    EXPECT_NEAR(t1, c.t1, 1e-15 * std::fabs(c.t1) + 1e-15);
    EXPECT_NEAR(t2, c.t2, 1e-15 * std::fabs(c.t2) + 1e-15);
    // The point must lie on both lines. The allowance grows with the parameter, because the nearly
    // parallel pair meets 1e9 away and rounding grows with it.
    for (int i = 0; i < 2; i++) {
      EXPECT_NEAR(pt[i], c.p1[i] + c.t1 * c.d1[i], 1e-12 * (1 + std::fabs(c.t1)));
      EXPECT_NEAR(pt[i], c.p2[i] + c.t2 * c.d2[i], 1e-12 * (1 + std::fabs(c.t2)));
    }
  }
  /* Which outputs each flag combination writes. */
  double p1[2] = {0, 0}, d1[2] = {1, 0}, p2[2] = {2, -1}, d2[2] = {0, 1};
  // The parameters are written unless the point alone is asked for, so flags 0 still yields them
  // and 2 does not. The lines meet at (2,0) with t1 = 2, which cannot be mistaken for the preset
  // -5.
  struct {
    int flags, params, point;
  } fl[] = {{0, 1, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
  for (auto &f : fl) {
    double t1 = -5, t2 = -5, pt[2] = {-5, -5};
    mth_IntersectLines2D(f.flags, 1e-10, p1, d1, p2, d2, &t1, &t2, pt);
    EXPECT_EQ(t1 != -5, f.params) << f.flags;
    EXPECT_EQ(pt[0] != -5, f.point) << f.flags;
  }
}

TEST_F(Mth, ClosestPointsOfSpaceLines) {
  // The nearest points are (3,0,0) and (3,0,1). d1 has length 2, so t1 is 1.5 rather than 3, and
  // t2 = -1 steps back from y = 1 to y = 0.
  double p1[3] = {0, 0, 0}, d1[3] = {2, 0, 0}, p2[3] = {3, 1, 1}, d2[3] = {0, 1, 0};
  double t1, t2, pt[3];
  ASSERT_EQ(mth_ClosestPointsOfLines(MTH_F_PARAMS | MTH_F_POINT, 1e-12, p1, d1, p2, d2, &t1, &t2, pt), 0);
  EXPECT_DOUBLE_EQ(t1, 1.5);
  EXPECT_DOUBLE_EQ(t2, -1.0);
  EXPECT_DOUBLE_EQ(pt[0], 3.0);
  EXPECT_DOUBLE_EQ(pt[1], 0.0);
  EXPECT_DOUBLE_EQ(pt[2], 0.5); /* midpoint */
  // MTH_F_ONSECOND returns the point on the second line instead of the midpoint, hence z = 1.
  ASSERT_EQ(mth_ClosestPointsOfLines(MTH_F_POINT | MTH_F_ONSECOND, 1e-12, p1, d1, p2, d2, &t1, &t2, pt), 0);
  EXPECT_DOUBLE_EQ(pt[2], 1.0);
  struct {
    double d2[3], tol;
    MSG_ID st;
  } cases[] = {
      {{-4, 0, 0}, 1e-12, MTH_PARALLELLINES},
      {{0, 0, 0}, 1e-12, MTH_PARALLELLINES},
      {{1, 1e-5, 0}, 1e-12, 0},            /* 1 - cos^2 = 1e-10 */
      {{1, 1e-5, 0}, 1e-9, MTH_PARALLELLINES},
  };
  for (auto &c : cases) {
    t1 = -5;
    EXPECT_EQ(mth_ClosestPointsOfLines(MTH_F_PARAMS, c.tol, p1, d1, p2, c.d2, &t1, &t2, pt), c.st);
    if (!c.st) { /* the lines meet where y reaches 0: t2 = -1e5 */
      // The second line has y = 1 + 1e-5 * t2, which is 0 at t2 = -1e5. The lines stay 1 apart in
      // z, so only their x values are compared.
      EXPECT_NEAR(t2, -1e5, 1e-6);
      EXPECT_NEAR(p1[0] + t1 * d1[0], 3 + t2, 1e-6);
    }
  }
}

TEST_F(Mth, SegmentCrossesPolylines) {
  /* Closed unit square, counter-clockwise, and an open zigzag. */
  double sq[10] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
  double zig[6] = {0, -1, 0, 0, 1, 1};
  // At the square's corners the two edges have dot product 0, so the second hit is dropped. At the
  // zigzag's vertex the edges (0,1) and (1,1) have dot product 1, so both hits stay. A segment
  // along the left edge still gets hits from the bottom and top edges.
  struct {
    double seg[4];
    const double *pts;
    int count;
    std::vector<double> want;
  } cases[] = {
      {{0.5, -1, 0.5, 2}, sq, 5, {1.0 / 3, 2.0 / 3}},
      {{-1, -1, 2, 2}, sq, 5, {1.0 / 3, 2.0 / 3}},   /* through two corners, each once */
      {{0, -1, 0, 2}, sq, 5, {1.0 / 3, 2.0 / 3}},    /* along an edge: skipped */
      {{2, 0, 3, 0}, sq, 5, {}},
      {{-1, 0, 1, 0}, zig, 3, {0.5, 0.5}},           /* straight-on vertex: both edges */
      {{0.5, 0.5, 0.5, 2}, sq, 5, {1.0 / 3}},
  };
  for (auto &c : cases) {
    // Both outputs start with unusable values, so a call without hits must itself set the count to
    // 0 and the pointer to null.
    int n = -1;
    double *hits = (double *)1;
    ASSERT_EQ(mth_IntersectSegmentPolylines(c.seg, 1, &c.count, c.pts, &n, &hits), 0);
    ASSERT_EQ(n, (int)c.want.size()) << c.seg[0] << "," << c.seg[1];
    // Hits are stored in edge order, not in order along the segment, so they are sorted before the
    // comparison.
    mth_SortDoubles(1, n, hits);
    for (int i = 0; i < n; i++) EXPECT_NEAR(hits[i], c.want[i], 1e-15);
    if (!n) {
      EXPECT_EQ(hits, nullptr);
    }
    // The caller owns the array; freeing the null pointer of an empty result does nothing.
    std::free(hits);
  }
  /* Two polylines: duplicates are judged per polyline, so both squares
  ** count; a wide run of polylines grows the array past its first size. */
  std::vector<double> pts;
  std::vector<int> counts;
  // Each of the 40 squares is crossed twice, giving 80 hits, so the array has to grow from 16
  // through 32 and 64 to 128.
  for (int k = 0; k < 40; k++) {
    pts.insert(pts.end(), sq, sq + 10);
    counts.push_back(5);
  }
  double seg[4] = {0.25, -1, 0.25, 2};
  int n;
  double *hits;
  ASSERT_EQ(mth_IntersectSegmentPolylines(seg, 40, counts.data(), pts.data(), &n, &hits), 0);
  EXPECT_EQ(n, 80);
  std::free(hits);
  // A negative count is refused before the points are read.
  int bad = -2;
  EXPECT_EQ(mth_IntersectSegmentPolylines(seg, 1, &bad, sq, &n, &hits), MTH_INVALID_OPT);
}

TEST_F(Mth, CollinearityTests) {
  // The angle test compares 1 - cos with tol, the area test half the cross product. For the bend
  // of 1e-3 these are about 5e-7 and 5e-4, so both fail at 1e-9 and pass at 1e-3. Turning back
  // gives 1 - (-1) = 2, which fails by angle although the area is 0.
  struct {
    double a[3], b[3], c[3], tol;
    int angle, area;
  } cases[] = {
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 1e-12, 1, 1},
      {{0, 0, 0}, {1, 0, 0}, {2, 1e-3, 0}, 1e-9, 0, 0},
      {{0, 0, 0}, {1, 0, 0}, {2, 1e-3, 0}, 1e-3, 1, 1},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1e-3, 0, 1},   /* turns back: area 0 */
      {{0, 0, 0}, {0, 0, 0}, {5, 1, 0}, 1e-12, 1, 1}, /* zero leg */
  };
  for (auto &c : cases) {
    EXPECT_EQ(mth_CollinearByAngle(3, c.tol, c.a, c.b, c.c), c.angle);
    EXPECT_EQ(mth_CollinearByArea(3, c.tol, c.a, c.b, c.c), c.area);
    // With dimension 2 the same arrays are read without z, and these rows give the same answer
    // either way.
    EXPECT_EQ(mth_CollinearByArea(2, c.tol, c.a, c.b, c.c), c.area);
  }
  double a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {2, 0};
  // Dimension 4 is refused before the points are read, so two-element arrays are enough here.
  EXPECT_EQ(mth_CollinearByArea(4, 1.0, a, b, c), 0);
  double line[8] = {0, 0, 1, 1, 2, 2, 3, 3}, bent[8] = {0, 0, 1, 1, 2, 2, 3, 2};
  EXPECT_TRUE(mth_PolylineIsStraight(line, 4, 2, 1e-12));
  EXPECT_FALSE(mth_PolylineIsStraight(bent, 4, 2, 1e-12));
  // Two points form no triple, so the loop does not run and the answer is straight.
  EXPECT_TRUE(mth_PolylineIsStraight(bent, 2, 2, 1e-12));
}

TEST_F(Mth, PolygonAreaIsSigned) {
  // The third number of each point is filler; reading with the wrong stride would change the area
  // of this 2 by 3 rectangle.
  double ccw[12] = {0, 0, 9, 2, 0, 9, 2, 3, 9, 0, 3, 9}; /* stride 3 */
  double cw[8] = {0, 0, 0, 3, 2, 3, 2, 0};
  double tri[8] = {0, 0, 4, 0, 0, 3, 0, 0}; /* repeated first point */
  EXPECT_DOUBLE_EQ(mth_PolygonArea(4, 3, ccw), 6.0);
  EXPECT_DOUBLE_EQ(mth_PolygonArea(4, 2, cw), -6.0);
  // The area routine closes the polygon itself. A repeated first point only adds an edge of zero
  // length, so four and three points give the same 6.
  EXPECT_DOUBLE_EQ(mth_PolygonArea(4, 2, tri), 6.0);
  EXPECT_DOUBLE_EQ(mth_PolygonArea(3, 2, tri), 6.0);
}

TEST_F(Mth, BoundingBoxOfOddEvenAndExtended) {
  double pts[10] = {3, -1, 0, 4, -2, 2, 5, 5, 1, -3};
  struct {
    int flag, count;
    double lo[2], hi[2];
  } cases[] = {
      {0, 1, {3, -1}, {3, -1}},  {0, 2, {0, -1}, {3, 4}},
      {0, 3, {-2, -1}, {3, 4}},  {0, 5, {-2, -3}, {5, 5}},
      {1, 3, {-10, -1}, {3, 20}}, /* extends the given box */
  };
  // With flag 0 the preset box must have no influence. With flag 1 only the low y and the high x
  // move, because the first three points already lie inside the other two limits.
  for (auto &c : cases) {
    double lo[2] = {-10, 0}, hi[2] = {0, 20};
    mth_BoundingBox(c.flag, 2, c.count, pts, lo, hi);
    for (int k = 0; k < 2; k++) {
      EXPECT_EQ(lo[k], c.lo[k]) << c.count;
      EXPECT_EQ(hi[k], c.hi[k]) << c.count;
    }
  }
  // An empty set leaves the box as it was.
  double lo[2] = {7, 7}, hi[2] = {7, 7};
  mth_BoundingBox(0, 2, 0, pts, lo, hi);
  EXPECT_EQ(lo[0], 7.0);
}

TEST_F(Mth, FitLine2D) {
  // y spreads more than x here, so the fit is x = 0.5y - 0.5, evaluated at y = 1 and y = 7.
  double onLine[8] = {0, 1, 1, 3, 2, 5, 3, 7}; /* y = 2x + 1 */
  double s[2], e[2];
  ASSERT_EQ(mth_FitLine2D(0, onLine, 4, 2, 1e-9, s, e), 0);
  EXPECT_NEAR(s[0], 0, 1e-14);
  EXPECT_NEAR(s[1], 1, 1e-14);
  EXPECT_NEAR(e[0], 3, 1e-14);
  EXPECT_NEAR(e[1], 7, 1e-14);
  double vertical[9] = {2, 5, 0, 2, -1, 0, 2, 3, 0}; /* x = 2, stride 3 */
  // The x spread is 0, so this passes only through the steep branch. The ends (2,-1) and (2,5)
  // become the start and the vector (0,6).
  ASSERT_EQ(mth_FitLine2D(MTH_F_FITDIR, vertical, 3, 3, 1e-9, s, e), 0);
  EXPECT_NEAR(s[0], 2, 1e-14);
  EXPECT_NEAR(s[1], -1, 1e-14);
  EXPECT_NEAR(e[0], 0, 1e-14); /* a direction */
  EXPECT_NEAR(e[1], 6, 1e-14);
  // x spreads more (16 against 4), the slope is 0 and the intercept is (2*8 - 4*2) / 16 = 0.5.
  double scatter[8] = {0, 0, 2, 0, 0, 1, 2, 1}; /* least squares: y = 0.5 */
  ASSERT_EQ(mth_FitLine2D(0, scatter, 4, 2, 1e-9, s, e), 0);
  EXPECT_NEAR(s[1], 0.5, 1e-14);
  EXPECT_NEAR(e[0], 2, 1e-14);
  double two[4] = {1, 1, 4, 5};
  // Two points are copied rather than fitted, which is why exact comparison works.
  ASSERT_EQ(mth_FitLine2D(MTH_F_FITDIR, two, 2, 2, 1e-9, s, e), 0);
  EXPECT_EQ(s[0], 1.0);
  EXPECT_EQ(e[0], 3.0);
  EXPECT_EQ(e[1], 4.0);
  double same[6] = {1, 1, 1, 1, 1, 1};
  // The three refusals have different causes: two coinciding points, three points without spread,
  // and too few points.
  EXPECT_EQ(mth_FitLine2D(0, same, 2, 2, 1e-9, s, e), 1);
  EXPECT_EQ(mth_FitLine2D(0, same, 3, 2, 1e-9, s, e), 1);
  EXPECT_EQ(mth_FitLine2D(0, same, 1, 2, 1e-9, s, e), 1);
}

TEST_F(Mth, PlaneOfPoints) {
  const double r3 = 1.0 / std::sqrt(3.0);
  // written tells whether the outputs should be set. Flag 1 writes the plane even for result 0, as
  // the pair of rows with the point (1,1,1) off the plane shows. In the y = 0 row the cross
  // product is (0,150,0), so the normal must come out as exactly (0,1,0).
  struct {
    std::vector<double> pts;
    int flags, result, written;
    double normal[3], offset;
  } cases[] = {
      {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 0, 2, 0, {0, 0, 0}, 0},
      {{0, 0, 0, 1, 0, 0, 1, 1, 0}, 1, 2, 1, {0, 0, 1}, 0},
      {{0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0}, 0, -2, 0, {0, 0, 0}, 0}, /* collinear in z = 0 */
      {{0, 0, 0, 1, 1, 0}, 0, -2, 0, {0, 0, 0}, 0},
      {{0, 0, 5, 1, 0, 5, 1, 1, 5}, 0, 1, 1, {0, 0, 1}, 5},
      {{0, 0, 5, 1, 0, 5, 2, 0, 5, 1, 1, 5}, 0, -1, 0, {0, 0, 0}, 0}, /* first triple collinear */
      {{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, -1}, 0, 1, 1, {r3, r3, r3}, r3},
      {{0, 0, 0, 100, 0, 1, 50, 0, -1, 7, 0, 3}, 0, 1, 1, {0, 1, 0}, 0}, /* plane y = 0 */
      {{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}, 0, 0, 0, {0, 0, 0}, 0},    /* one point off */
      {{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}, 1, 0, 1, {r3, r3, r3}, r3},
      {{0, 0, 0, 0, 0, 1}, 0, -1, 0, {0, 0, 0}, 0},
  };
  for (size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); k++) {
    auto &c = cases[k];
    // Zeros stand for untouched outputs, matching the zero normals expected in rows where nothing
    // is written.
    double nv[3] = {0, 0, 0}, off = 0;
    EXPECT_EQ(mth_PlaneOfPoints(c.flags, c.pts.data(), (int)c.pts.size() / 3, 1e-9, nv, &off), c.result) << k;
    for (int i = 0; i < 3; i++) EXPECT_NEAR(nv[i], c.normal[i], 1e-15) << k;
    EXPECT_NEAR(off, c.offset, 1e-15) << k;
    // Components that should be 0 or 1 are compared again without tolerance, since callers may
    // test a written normal for exact axes.
    if (c.written)
      for (int i = 0; i < 3; i++)
        if (c.normal[i] == 0.0 || c.normal[i] == 1.0) {
          EXPECT_EQ(nv[i], c.normal[i]) << k; /* exact */
        }
  }
}
