/*
** gdx_tess_test.cpp -- the strip tessellation of curve bounded surfaces
** on hand-made loops: the column sweep on planes with holes, notches and
** touching vertices and on a torus across its seam, a column's values
** shared with the next, a disc and a wedge on a torus, the steps of a
** strip, the outer loop search, region boxes and snap tolerances, judged
** by the test's own geometry (areas, even-odd containment, orientation,
** edges).
*/
#include "geometry/cbs/gdx_tess.h"
#include "tess_fixture.h"

namespace {

class TessTest : public SurfaceApproxTest {
 protected:
  /* The sweep of the loops on the surface in a workspace of its own. */
  Mesh Sweep(MDA_PTR surface, const std::vector<Loop> &loops, double tol = 1e-3, double tol_u = 1e-9,
             double tol_v = 1e-9) {
    EXPECT_EQ(Push(), 0);
    EXPECT_EQ(gdx_SetApproxTolerance(tol), 0);
    EXPECT_EQ(gdx_SetApproxPointType(2), 0);
    std::vector<int32_t> counts;
    std::vector<double> uv;
    Flatten(loops, counts, uv);
    const MSG_ID st =
        gdx__SweepCBSColumns(0, surface, (int)loops.size(), counts.data(), (double(*)[2])uv.data(), tol_u, tol_v);
    Mesh m = ReadMesh(st);
    gdx_PopApproxWorkspace();
    return m;
  }
};

TEST_F(TessTest, PlaneRegionsAreCoveredOnce) {
  const MDA_PTR plane = Plane(4.0, 3.0);
  const Loop square = Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
  const Loop ell = Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.5}, {0.5, 0.5}, {0.5, 0.9}, {0.1, 0.9}});
  /* A notch from the left whose tip a column only touches, and a diamond
  ** hole whose left and right corners are such touches too. */
  const Loop notch =
      Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.6}, {0.5, 0.5}, {0.1, 0.4}});
  const Loop diamond = Closed({{0.6, 0.5}, {0.7, 0.3}, {0.8, 0.5}, {0.7, 0.7}});
  /* A tip of the region in the middle of a column, and vertices that
  ** share u across loops. */
  const Loop arrow = Closed({{0.1, 0.5}, {0.9, 0.1}, {0.6, 0.5}, {0.9, 0.9}});
  const Loop box_hole = Closed({{0.3, 0.3}, {0.3, 0.6}, {0.6, 0.6}, {0.6, 0.3}});
  const struct {
    const char *name;
    std::vector<Loop> loops;
  } cases[] = {
      {"square with a circular hole", {square, CircleLoop(0.5, 0.5, 0.2, 40, true)}},
      {"L-shape", {ell}},
      {"several holes",
       {square, CircleLoop(0.3, 0.3, 0.1, 17, true), CircleLoop(0.7, 0.3, 0.12, 23, true), CircleLoop(0.5, 0.7, 0.15, 31, true)}},
      {"notch and diamond touching columns", {notch, diamond}},
      {"arrow", {arrow}},
      {"hole sharing columns with the outer loop", {square, box_hole}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh m = Sweep(plane, c.loops);
    CheckPlaneRegion(m, c.loops);
    /* Two calls give the same output. */
    const Mesh again = Sweep(plane, c.loops);
    EXPECT_EQ(again.pts, m.pts);
    EXPECT_EQ(again.edges, m.edges);
    EXPECT_EQ(again.group_ends, m.group_ends);
  }
}

TEST_F(TessTest, OpenLoopLeavesAHoleWithAWarning) {
  /* The last point does not repeat the first: one stretch has an odd
  ** number of edges and stays empty, never silently. */
  const MDA_PTR plane = Plane(1.0, 1.0);
  for (int word : {0, 1}) {
    SCOPED_TRACE(word);
    ASSERT_EQ(Push(), 0);
    ASSERT_EQ(gdx_SetApproxSettingsWord18(word), 0);
    ASSERT_EQ(gdx_SetApproxPointType(2), 0);
    int32_t counts[1] = {3};
    double uv[3][2] = {{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}};
    EXPECT_EQ(gdx__SweepCBSColumns(0, plane, 1, counts, uv, 1e-9, 1e-9), GDX_BADEDGEINTER);
    gdx_PopApproxWorkspace();
    msg_DiscardPending();
  }
}

TEST_F(TessTest, CrossingLoopsAreCoveredEvenOddWithAWarning) {
  /* A bow-tie (its crossing between columns) and a hole across the outer
  ** loop's top: BADEDGEINTER, and the region the loops bound by the
  ** even-odd rule covered once, no facet turned over. */
  const MDA_PTR plane = Plane(1.0, 1.0);
  const struct {
    const char *name;
    std::vector<Loop> loops;
    double area;
  } cases[] = {
      {"bow-tie", {Closed({{0.1, 0.1}, {0.9, 0.9}, {0.9, 0.1}, {0.1, 0.9}})}, 0.32},
      /* The holes are symmetric about the side they cross: as much of
      ** them lies outside the outer loop as inside. */
      {"hole across the top",
       {Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.7}, {0.1, 0.7}}), CircleLoop(0.5, 0.7, 0.2, 30, true)},
       0.48},
      {"hole across the right side",
       {Closed({{0.1, 0.1}, {0.7, 0.1}, {0.7, 0.9}, {0.1, 0.9}}), CircleLoop(0.7, 0.5, 0.2, 30, true)},
       0.48},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh m = Sweep(plane, c.loops, 1e-3);
    msg_DiscardPending();
    EXPECT_EQ(m.status, GDX_BADEDGEINTER);
    double sum = 0, abs_sum = 0;
    std::map<std::pair<int, int>, int> directed;
    for (const auto &f : m.Facets()) {
      std::vector<UV> p;
      for (int i : f) p.push_back(m.uv[i]);
      p.push_back(p.front());
      const double a = Area(p);
      EXPECT_GE(a, -1e-15);
      sum += a;
      abs_sum += std::fabs(a);
      for (size_t i = 0; i < f.size(); i++) directed[{f[i], f[(i + 1) % f.size()]}]++;
    }
    EXPECT_NEAR(sum, c.area, 1e-9);
    EXPECT_NEAR(abs_sum, c.area, 1e-9);
    for (const auto &[e, n] : directed) EXPECT_EQ(n, 1) << e.first << " " << e.second;
  }
}

TEST_F(TessTest, LoopsBeyondAnOpenRangeAreRefused) {
  /* A hole reaching past u = 1 on a plane, which does not close there:
  ** refused, not folded back to u = 0 (facets across the whole plane,
  ** turned over). */
  const MDA_PTR plane = Plane(1.0, 1.0);
  const Mesh m =
      Sweep(plane, {Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}), CircleLoop(0.9, 0.5, 0.2, 30, true)});
  msg_DiscardPending();
  EXPECT_EQ(m.status, GDX_PARMOUTOFRANGE);
}

TEST_F(TessTest, NonFiniteLoopsAreRefused) {
  const MDA_PTR plane = Plane(1.0, 1.0);
  ASSERT_EQ(Push(), 0);
  ASSERT_EQ(gdx_SetApproxPointType(2), 0);
  int32_t counts[1] = {4};
  double uv[4][2] = {{0.1, 0.1}, {INFINITY, 0.1}, {0.5, 0.9}, {0.1, 0.1}};
  EXPECT_EQ(gdx__SweepCBSColumns(0, plane, 1, counts, uv, 1e-9, 1e-9), GDX_BADDATA);
  gdx_PopApproxWorkspace();
}

TEST_F(TessTest, SweepSurvivesFailedAllocations) {
  const MDA_PTR plane = Plane(1.0, 1.0);
  const std::vector<Loop> loops = {Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}),
                                   CircleLoop(0.5, 0.5, 0.2, 12, true)};
  for (int n = 1; n < 200; n++) {
    const int depth = Depth();
    ASSERT_EQ(Push(), 0);
    ASSERT_EQ(gdx_SetApproxPointType(2), 0);
    std::vector<int32_t> counts;
    std::vector<double> uv;
    Flatten(loops, counts, uv);
    gdx__fail_countdown = n;
    const MSG_ID st = gdx__SweepCBSColumns(0, plane, 2, counts.data(), (double(*)[2])uv.data(), 1e-9, 1e-9);
    const bool failed = gdx__fail_countdown <= 0;
    gdx__fail_countdown = -1;
    msg_DiscardPending();
    if (!failed) {
      EXPECT_EQ(st, 0);
      gdx__PopApproxTo(depth);
      break;
    }
    EXPECT_EQ(st, GDX_NOMEMORY) << n;
    gdx__PopApproxTo(depth);
    EXPECT_EQ(Depth(), depth);
  }
}

TEST_F(TessTest, OuterLoopIsMovedFirst) {
  const Loop big = Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
  const Loop hole = CircleLoop(0.5, 0.5, 0.2, 8, true);
  const Loop island = Closed({{0.95, 0.95}, {0.99, 0.95}, {0.99, 0.99}});
  const struct {
    std::vector<Loop> loops;
    int found;  /* gdx__FindOuterLoop */
    int moved;  /* gdx__MoveOuterLoopFirst's index */
  } cases[] = {
      {{hole, big}, 1, 1},
      {{big, hole}, 0, 0},
      {{hole, hole, big, hole}, 2, 2},
      {{big, island}, -1, 0}, /* two outer loops: none has the box of all */
      {{big}, 0, 0},
  };
  for (const auto &c : cases) {
    std::vector<int32_t> counts;
    std::vector<double> uv;
    Flatten(c.loops, counts, uv);
    const int total = (int)uv.size() / 2, loops = (int)counts.size();
    EXPECT_EQ(gdx__FindOuterLoop(total, loops, counts.data(), (const gdx_pair *)uv.data()), c.found);
    int32_t *n = (int32_t *)gdx__Malloc(counts.size() * sizeof(int32_t));
    gdx_pair *p = (gdx_pair *)gdx__Malloc(uv.size() * sizeof(double));
    gdx_point *m = (gdx_point *)gdx__Malloc(total * sizeof(gdx_point));
    std::copy(counts.begin(), counts.end(), n);
    std::copy(uv.begin(), uv.end(), &p[0][0]);
    for (int i = 0; i < total; i++) m[i][0] = m[i][1] = m[i][2] = i; /* the old index */
    int index = -7;
    ASSERT_EQ(gdx__MoveOuterLoopFirst(0, total, loops, &n, &p, &m, &index), 0);
    EXPECT_EQ(index, c.moved);
    /* The found loop first, the others after it in their old order. */
    std::vector<int> order = {c.moved};
    for (int l = 0; l < loops; l++)
      if (l != c.moved) order.push_back(l);
    for (int k = 0, at = 0; k < loops; at += n[k++]) {
      const int l = order[k];
      ASSERT_EQ(n[k], counts[l]);
      int from = 0;
      for (int j = 0; j < l; j++) from += counts[j];
      for (int i = 0; i < n[k]; i++) {
        EXPECT_EQ(p[at + i][0], uv[2 * (from + i)]);
        EXPECT_EQ(p[at + i][1], uv[2 * (from + i) + 1]);
        EXPECT_EQ(m[at + i][0], from + i);
      }
    }
    gdx__Free(n);
    gdx__Free(p);
    gdx__Free(m);
  }
}

TEST_F(TessTest, RegionBoxesFoldInClosedForm) {
  /* A loop carried past the seam in u, one in v, a hole, and values far
  ** out of range: folded at once, boxes for the counter-clockwise loops. */
  std::vector<int32_t> counts = {5, 5, 5};
  std::vector<double> uv = {
      1.2, 0.1, 2.0, 0.1, 2.0, 0.5, 1.2, 0.5, 1.2, 0.1,       /* past 1 in u: 2 folds to 1 */
      0.2, -1.0, 0.4, -1.0, 0.4, -0.5, 0.2, -0.5, 0.2, -1.0,  /* below 0 in v: -1 folds to 0 */
      0.6, 0.6, 0.6, 1e300, 0.7, 1e300, 0.7, 0.6, 0.6, 0.6,   /* clockwise: no region */
  };
  int regions = -1;
  double *lo = nullptr, *hi = nullptr, *sz = nullptr;
  ASSERT_EQ(gdx__CBSOuterLoopBoxes(0, 3, counts.data(), (gdx_pair *)uv.data(), nullptr, &regions, &lo, &hi, &sz), 0);
  ASSERT_EQ(regions, 2);
  EXPECT_DOUBLE_EQ(uv[2], 1.0);
  EXPECT_NEAR(uv[0], 0.2, 1e-15);
  EXPECT_EQ(uv[11], 0.0);
  EXPECT_EQ(uv[15], 0.5);
  for (double x : uv) {
    EXPECT_GE(x, 0.0);
    EXPECT_LE(x, 1.0);
  }
  EXPECT_NEAR(lo[0], 0.2, 1e-15);
  EXPECT_EQ(hi[0], 1.0);
  EXPECT_NEAR(sz[1], 0.4, 1e-15);
  EXPECT_EQ(lo[3], 0.0);
  EXPECT_EQ(hi[3], 0.5);
  gdx__Free(lo);
  gdx__Free(hi);
  gdx__Free(sz);
  /* Not finite: refused, nothing handed out. */
  for (double bad : {INFINITY, -INFINITY, NAN}) {
    std::vector<double> v = {0.1, 0.1, bad, 0.1, 0.5, 0.5, 0.1, 0.1};
    int32_t c[1] = {4};
    lo = hi = sz = nullptr;
    EXPECT_EQ(gdx__CBSOuterLoopBoxes(0, 1, c, (gdx_pair *)v.data(), nullptr, &regions, &lo, &hi, &sz), GDX_BADDATA);
    EXPECT_EQ(lo, nullptr);
    msg_DiscardPending();
  }
  /* A failed allocation hands nothing out. */
  for (int n = 1; n <= 3; n++) {
    lo = hi = sz = nullptr;
    gdx__fail_countdown = n;
    EXPECT_EQ(gdx__CBSOuterLoopBoxes(0, 3, counts.data(), (gdx_pair *)uv.data(), nullptr, &regions, &lo, &hi, &sz),
              GDX_NOMEMORY);
    gdx__fail_countdown = -1;
    EXPECT_EQ(lo, nullptr);
    msg_DiscardPending();
  }
}

TEST_F(TessTest, SnapTolerancesMoveThePlaneByTheModelTolerance) {
  const MDA_PTR plane = Plane(4.0, 0.5);
  const double lo[2] = {0.1, 0.2}, hi[2] = {0.9, 0.8};
  double tu = 0, tv = 0;
  ASSERT_EQ(gdx__CBSSnapTolerances(0, plane, lo, hi, &tu, &tv), 0);
  const double mst = MODEL_SPACE_PNT_TOL;
  EXPECT_GE(tu * 4.0, mst / 4);
  EXPECT_LT(tu * 4.0, mst);
  EXPECT_GE(tv * 0.5, mst / 4);
  EXPECT_LT(tv * 0.5, mst);
  /* A box without extent or not finite ends at once. */
  const double inf[2] = {INFINITY, 0.8};
  ASSERT_EQ(gdx__CBSSnapTolerances(0, plane, lo, inf, &tu, &tv), 0);
  EXPECT_EQ(tu, PARM_SPACE_PNT_TOL);
}

/* A polygon with each side cut into k pieces, closed. */
Loop Sides(const std::vector<UV> &corners, int k) {
  Loop l;
  for (size_t i = 0; i < corners.size(); i++) {
    const UV &a = corners[i], &b = corners[(i + 1) % corners.size()];
    for (int j = 0; j < k; j++) l.push_back({a[0] + (b[0] - a[0]) * j / k, a[1] + (b[1] - a[1]) * j / k});
  }
  return Closed(l);
}

TEST_F(TessTest, TorusPatchAcrossTheSeamKeepsAreaAndTurn) {
  /* A patch of a torus from v = 0.8 round past the seam to v = 1.2: each
  ** column is sampled in two pieces with the seam point once. */
  const double R = 3.0, r = 1.0, tol = 1e-3;
  const MDA_PTR torus = Torus(R, r);
  const Exact f = TorusForm(R, r);
  const double u0 = 0.1, u1 = 0.4, v0 = 0.8, v1 = 1.2;
  const std::vector<Loop> loops = {Sides({{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}, 60)};
  const Mesh m = Sweep(torus, loops, tol);
  ASSERT_EQ(m.status, 0);
  const double kTwoPi = 2 * std::numbers::pi;
  const double exact = kTwoPi * kTwoPi * r * (R * (u1 - u0) + r * (std::sin(kTwoPi * u1) - std::sin(kTwoPi * u0)) / kTwoPi) * (v1 - v0);
  double area = 0;
  for (const auto &q : m.Facets()) {
    /* Polygon area by the fan, turn against du x dv at its middle. */
    V3 n = {0, 0, 0};
    for (size_t i = 1; i + 1 < q.size(); i++) {
      const V3 c = Cross(Sub(m.pts[q[i]], m.pts[q[0]]), Sub(m.pts[q[i + 1]], m.pts[q[0]]));
      for (int k = 0; k < 3; k++) n[k] += c[k] / 2;
    }
    area += std::sqrt(Dot(n, n));
    double cu, cv;
    m.FacetUV(q, &cu, &cv);
    const double h = 1e-6;
    const V3 du = Sub(f(cu + h, cv), f(cu - h, cv)), dv = Sub(f(cu, cv + h), f(cu, cv - h));
    EXPECT_GT(Dot(n, Cross(du, dv)), 0.0) << cu << " " << cv;
  }
  EXPECT_NEAR(area, exact, 4 * tol * (2 * (u1 - u0) * kTwoPi * (R + r) + 2 * (v1 - v0) * kTwoPi * r) + 2e-3 * exact);
  /* Runs are continuous in v past the seam, no point doubled. */
  for (size_t q = 0, from = 0; q < m.run_ends.size(); from = m.run_ends[q++])
    for (int i = (int)from + 1; i < m.run_ends[q]; i++) {
      EXPECT_GT(m.uv[i][1], m.uv[i - 1][1]);
      EXPECT_GT(Dist(m.pts[i], m.pts[i - 1]), 0.0);
    }
  /* Every point lies on the torus at its pair (v folded). */
  for (size_t i = 0; i < m.pts.size(); i++)
    EXPECT_LT(Dist(m.pts[i], f(m.uv[i][0], m.uv[i][1])), 1e-9);
}

TEST_F(TessTest, ColumnsShareTheirWholeRunWithTheNext) {
  /* A band of a torus from v = 0.2 to 0.8, its left side with a corner at
  ** v = 0.5: the first column's run is sampled in two stretches at the
  ** line's own spacing (the line sampler starts a run of its own for
  ** each), and the next column takes the values of both, not only of the
  ** last, so that the strip between them is rungs. */
  const MDA_PTR torus = Torus(3.0, 1.0);
  const Loop band = Closed({{0.30, 0.2}, {0.32, 0.2}, {0.32, 0.8}, {0.30, 0.8}, {0.30, 0.5}});
  const Mesh m = Sweep(torus, {band}, 1e-3);
  ASSERT_EQ(m.status, 0);
  double next = 1;
  for (const UV &q : m.uv)
    if (q[0] > 0.30) next = std::min(next, q[0]);
  std::vector<double> first, second;
  for (const UV &q : m.uv) {
    if (q[0] == 0.30 && q[1] != 0.2 && q[1] != 0.5 && q[1] != 0.8) first.push_back(q[1]);
    if (q[0] == next) second.push_back(q[1]);
  }
  ASSERT_GT(first.size(), 4u);
  for (const double v : first) {
    bool shared = false;
    for (const double w : second) shared = shared || std::fabs(w - v) < 1e-12;
    EXPECT_TRUE(shared) << v;
  }
}

TEST_F(TessTest, ADiscOnATorusHasItsArea) {
  /* A disc of radius 0.5 round (2, 3) on a torus: the strips' area within
  ** the tolerance's bound of the disc's (facets folded over each other
  ** once made it 2 per cent too large). */
  const double R = 3.0, r = 1.0, tol = 1e-2, T = 2 * std::numbers::pi;
  const MDA_PTR torus = Torus(R, r);
  const Loop disc = CircleLoop(2.0 / T, 3.0 / T, 0.5 / T, 720, false);
  const Mesh m = Sweep(torus, {disc}, tol);
  ASSERT_EQ(m.status, 0);
  /* The disc's area: the integral of T^2 r (R + r cos(T u)) over it. */
  double exact = 0;
  for (size_t i = 0; i + 1 < disc.size(); i++) {
    const double u0 = disc[i][0], v0 = disc[i][1], u1 = disc[i + 1][0], v1 = disc[i + 1][1];
    auto H = [&](double u) { return R * u * u / 2 - r * std::cos(T * u) / (T * T); };
    auto F = [&](double u) { return R * u + r * std::sin(T * u) / T; };
    exact += T * T * r * (v1 - v0) * (u1 != u0 ? (H(u1) - H(u0)) / (u1 - u0) : F(u0));
  }
  double area = 0;
  for (const auto &q : m.Facets())
    for (size_t i = 1; i + 1 < q.size(); i++) {
      const V3 n = Cross(Sub(m.pts[q[i]], m.pts[q[0]]), Sub(m.pts[q[i + 1]], m.pts[q[0]]));
      area += std::sqrt(Dot(n, n)) / 2;
    }
  /* Chords within tol of a surface of curvature 1 fall short by at most
  ** about tol. */
  EXPECT_NEAR(area, exact, tol * exact);
}

TEST_F(TessTest, StripsClimbTheEdgesOfAWedgeOnATorus) {
  /* A wedge whose tip stands a hair's breadth before a tall column of a
  ** torus, sampled at a number of points (no tolerance, so no points
  ** gather): fanned from the tip, the column's chords bulge sideways past
  ** it and the facets turn over; the strip climbs the wedge's two edges
  ** at the column's levels instead. */
  const double R = 3.0, r = 1.0;
  const MDA_PTR torus = Torus(R, r);
  const Exact f = TorusForm(R, r);
  const Loop wedge = Closed({{0.30, 0.5}, {0.301, 0.4}, {0.301, 0.6}});
  ASSERT_EQ(Push(), 0);
  ASSERT_EQ(gdx_SetApproxMethod(GDX_APPROX_NUM_POINTS), 0);
  ASSERT_EQ(gdx_SetApproxNumPoints(40), 0);
  ASSERT_EQ(gdx_SetApproxPointType(2), 0);
  std::vector<int32_t> counts;
  std::vector<double> uv;
  Flatten({wedge}, counts, uv);
  const MSG_ID st = gdx__SweepCBSColumns(0, torus, 1, counts.data(), (double(*)[2])uv.data(), 1e-12, 1e-12);
  const Mesh m = ReadMesh(st);
  gdx_PopApproxWorkspace();
  ASSERT_EQ(m.status, 0);
  double sum = 0, abs_sum = 0;
  int turned = 0;
  for (const auto &q : m.Facets()) {
    double cu, cv;
    const double a = Area(m.FacetUV(q, &cu, &cv));
    sum += a;
    abs_sum += std::fabs(a);
    V3 n = {0, 0, 0};
    for (size_t i = 1; i + 1 < q.size(); i++) {
      const V3 c = Cross(Sub(m.pts[q[i]], m.pts[q[0]]), Sub(m.pts[q[i + 1]], m.pts[q[0]]));
      for (int k = 0; k < 3; k++) n[k] += c[k];
    }
    const double h = 1e-6;
    const V3 du = Sub(f(cu + h, cv), f(cu - h, cv)), dv = Sub(f(cu, cv + h), f(cu, cv - h));
    turned += Dot(n, Cross(du, dv)) <= 0;
  }
  EXPECT_EQ(turned, 0);
  EXPECT_NEAR(sum, Area(wedge), 1e-12);
  EXPECT_NEAR(abs_sum, Area(wedge), 1e-12);
}

TEST_F(TessTest, LevelStepsLeaveNoFoldedQuadrilateral) {
  /* Two sides whose next points are level, closing a quadrilateral that
  ** is not convex (the right side runs across more than up): the side
  ** whose step leaves two triangles turned like the strip steps first;
  ** a convex one stays a quadrilateral. */
  const struct {
    const char *name;
    std::vector<UV> left, right;
    std::vector<std::array<int, 2>> edges; /* (left, right) by their place in the lists */
  } cases[] = {
      {"not convex", {{0.5, 0.3}, {0.5, 0.4}}, {{0.52, 0.39}, {0.6, 0.4}}, {{0, 0}, {1, 0}, {1, 1}}},
      {"not convex the other way", {{0.5, 0.39}, {0.42, 0.4}}, {{0.6, 0.3}, {0.6, 0.4}}, {{0, 0}, {0, 1}, {1, 1}}},
      {"convex", {{0.5, 0.3}, {0.5, 0.4}}, {{0.6, 0.3}, {0.6, 0.4}}, {{0, 0}, {1, 1}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Push(), 0);
    ASSERT_EQ(gdx_SetApproxPointType(2), 0);
    std::vector<int32_t> left, right;
    for (const std::vector<UV> *side : {&c.left, &c.right})
      for (const UV &q : *side) {
        ASSERT_EQ(gdx__ReserveApproxPnts(1), 0);
        const double P[3] = {q[0], q[1], 0};
        gdx__PutSurfPnt(P, q[0], q[1], 0.0, 0.0, 1.0, 1.0);
        (side == &c.left ? left : right).push_back(gdx__approx_top->count - 1);
      }
    ASSERT_EQ(gdx__LinkStripPoints(left.data(), 2, right.data(), 2, 0.0), 0);
    const Mesh m = ReadMesh(0);
    gdx_PopApproxWorkspace();
    ASSERT_EQ(m.edges.size(), c.edges.size());
    for (size_t e = 0; e < c.edges.size(); e++) {
      EXPECT_EQ(m.edges[e][0], left[c.edges[e][0]]) << e;
      EXPECT_EQ(m.edges[e][1], right[c.edges[e][1]]) << e;
    }
  }
}

TEST_F(TessTest, CrossingsPairUpEvenOdd) {
  /* A diamond and a square hole beside it; vertical segments at chosen u. */
  const std::vector<Loop> loops = {Closed({{0.5, 0.1}, {0.9, 0.5}, {0.5, 0.9}, {0.1, 0.5}}),
                                   Closed({{0.3, 0.4}, {0.3, 0.6}, {0.4, 0.6}, {0.4, 0.4}})};
  std::vector<int32_t> counts;
  std::vector<double> uv;
  Flatten(loops, counts, uv);
  const struct {
    double u;
    std::vector<double> v;  /* the crossings' v, rising */
    std::vector<int> loop;
  } cases[] = {
      {0.5, {0.1, 0.9}, {0, 0}},                  /* through two vertices where the boundary passes */
      {0.35, {0.25, 0.4, 0.6, 0.75}, {0, 1, 1, 0}}, /* through the hole */
      {0.3, {0.3, 0.7}, {0, 0}},                  /* along the hole's side: its side edge gives none */
      {0.95, {}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.u);
    int cap = 0, n = -1;
    gdx_tess_crossing *x = nullptr;
    int32_t *l = nullptr;
    ASSERT_EQ(gdx__CrossBoundaryLoops(c.u, -0.01, c.u, 1.01, 2, counts.data(), (const double(*)[2])uv.data(), &cap,
                                      &n, &x, &l),
              0);
    std::vector<std::pair<double, int>> got;
    for (int i = 0; i < n; i++) got.push_back({x[i].s * 1.02 - 0.01, l[i]});
    std::stable_sort(got.begin(), got.end(), [](auto &a, auto &b) { return a.first < b.first; });
    /* The side edge along the segment itself is no crossing; a vertex on
    ** it where the boundary only touches gives none or two. */
    std::vector<std::pair<double, int>> kept;
    for (size_t i = 0; i < got.size(); i++)
      if (!(i + 1 < got.size() && std::fabs(got[i + 1].first - got[i].first) < 1e-12 && got[i].second == got[i + 1].second))
        kept.push_back(got[i]);
      else
        i++;
    ASSERT_EQ(kept.size(), c.v.size());
    for (size_t i = 0; i < kept.size(); i++) {
      EXPECT_NEAR(kept[i].first, c.v[i], 1e-12);
      EXPECT_EQ(kept[i].second, c.loop[i]);
    }
    EXPECT_GE(cap, n);
    gdx__Free(x);
    gdx__Free(l);
  }
  /* A failed growth hands back what it has for the caller to free. */
  for (int k = 1; k <= 4; k++) {
    int cap = 0, n = 0;
    gdx_tess_crossing *x = nullptr;
    int32_t *l = nullptr;
    gdx__fail_countdown = k;
    const MSG_ID st = gdx__CrossBoundaryLoops(0.35, -0.01, 0.35, 1.01, 2, counts.data(), (const double(*)[2])uv.data(),
                                              &cap, &n, &x, &l);
    const bool failed = gdx__fail_countdown <= 0;
    gdx__fail_countdown = -1;
    EXPECT_EQ(st, failed ? GDX_NOMEMORY : 0);
    msg_DiscardPending();
    gdx__Free(x);
    gdx__Free(l);
  }
}

}  // namespace
