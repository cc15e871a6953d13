/* Approximation of analytic and swept surfaces through gdx_LinearApprox:
** every iso-line within the tolerance of the surface's closed form, its
** ends exact, full circles closed, every (u, v) pair on its point; the
** counts of the methods; the grid layout's rows and edges; closed grids
** as polygon shells that an outside mesh checker (admesh) takes for one
** closed part; and the refusals. */
#include <cstdio>
#include <map>
#include <string>

#include "geometry/approx/gdx_approx.h"
#include "surface_fixture.h"

namespace {

/* A point turned about the line through p along the unit vector a by
** angle t (Rodrigues). */
V3 Turned(V3 q, V3 p, V3 a, double t) {
  V3 w = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const double aw = a[0] * w[0] + a[1] * w[1] + a[2] * w[2];
  const V3 axw = {a[1] * w[2] - a[2] * w[1], a[2] * w[0] - a[0] * w[2], a[0] * w[1] - a[1] * w[0]};
  V3 out;
  for (int i = 0; i < 3; i++)
    out[i] = p[i] + std::cos(t) * (w[i] - aw * a[i]) + std::sin(t) * axw[i] + aw * a[i];
  return out;
}

/* An arc's point at fraction s of its angles. */
V3 OnArc(V3 c, double r, double a0, double a1, double s) {
  const double t = a0 + s * (a1 - a0);
  return {c[0] + r * std::cos(t), c[1] + r * std::sin(t), c[2]};
}

struct Case {
  std::string what;
  MDA_PTR surface;
  Exact exact;
  double allowed_u, allowed_v; /* tolerances of the U lines (u fixed), the V lines */
  bool closed_u, closed_v;     /* the U lines (along v) / V lines (along u) are full turns */
};

class SurfApprox : public SurfaceApproxTest {
 protected:
  /* The line lengths of the mesh-curve layout under the options. */
  std::vector<size_t> Lengths(MDA_PTR s, const gdx_lin_approx_opts &o) {
    MSG_ID st;
    void *rec = Result(s, o, &st);
    EXPECT_EQ(st, 0);
    std::vector<size_t> out;
    if (!rec) return out;
    for (const IsoLine &l : Lines(rec)) out.push_back(l.pts.size());
    Done(rec);
    return out;
  }
  std::vector<Case> MeshCases() {
    const double pi = kPi;
    std::vector<Case> c;
    c.push_back({"torus, major 10, minor 5", Torus(10, 5), TorusForm(10, 5), 1, 1, true, true});
    c.push_back({"torus, minor above major", Torus(2, 3), TorusForm(2, 3), 1, 1, true, true});
    c.push_back({"sphere", Sphere(2), SphereForm(2), 1, 1, false, true});
    c.push_back({"cylinder", Cylinder(1.5, 4), CylinderForm(1.5, 4), 1, 1, false, true});
    c.push_back({"cone", Cone(1, 0.3, 2), ConeForm(1, 0.3, 2), 1, 1, false, true});
    c.push_back({"cone up to its apex", Cone(2, -pi / 4, 2), ConeForm(2, -pi / 4, 2), 1, 1, false, true});
    c.push_back({"plane", Plane(2, 1), PlaneForm(2, 1), 1, 1, false, false});
    /* An arc extruded along a slanted vector three times its length. */
    const V3 e = {0.2, 0.1, 1.0};
    c.push_back({"extruded arc", Ext(Arc(1, 2, 0.5, 3, 0.2, 2.9), e, 3),
                 [=](double u, double v) {
                   V3 p = OnArc({1, 2, 0.5}, 3, 0.2, 2.9, u);
                   for (int i = 0; i < 3; i++) p[i] += 3 * v * e[i];
                   return p;
                 },
                 1, 1, false, false});
    /* A slanted segment turned a full turn about a tilted axis, and a
    ** quarter arc turned half a turn (start above end). */
    const V3 p0 = {2, 0, 0}, p1 = {2.5, 0.5, 3}, ax = {0.0, 0.6, 0.8}, ap = {0.5, 0, 0};
    c.push_back({"revolved segment, full turn", Rev(Polyline({p0, p1}), ap, ax, 0.5, 0.5 + 2 * pi),
                 [=](double u, double v) {
                   const V3 q = {p0[0] + u * (p1[0] - p0[0]), p0[1] + u * (p1[1] - p0[1]),
                                 p0[2] + u * (p1[2] - p0[2])};
                   return Turned(q, ap, ax, 0.5 + 2 * pi * v);
                 },
                 1, 1, true, false});
    c.push_back({"revolved arc, half a turn", Rev(Arc(4, 0, 0, 1, 0, pi / 2), {0, 0, 0}, {0, 0, 2}, 1.0, 1.0 - pi),
                 [=](double u, double v) {
                   return Turned(OnArc({4, 0, 0}, 1, 0, pi / 2, u), {0, 0, 0}, {0, 0, 1}, 1.0 + pi * v);
                 },
                 1, 1, false, false});
    /* Two arcs, the first run backwards: straight rulings, blended lines. */
    c.push_back({"ruled between two arcs", Ruled(Arc(0, 0, 0, 2, 0, pi), Arc(0, 1, 3, 4, 0.5, 2.5), 1),
                 [=](double u, double v) {
                   const V3 a = OnArc({0, 0, 0}, 2, 0, pi, 1 - u), b = OnArc({0, 1, 3}, 4, 0.5, 2.5, u);
                   return V3{(1 - v) * a[0] + v * b[0], (1 - v) * a[1] + v * b[1], (1 - v) * a[2] + v * b[2]};
                 },
                 1, 2, false, false});
    return c;
  }
};

TEST_F(SurfApprox, IsoLinesFollowTheClosedForms) {
  const double tol = 1e-3;
  for (const Case &c : MeshCases()) {
    SCOPED_TRACE(c.what);
    MSG_ID st;
    double closed_dev = 0; /* the worst chord of the full turns */
    void *rec = Result(c.surface, Opts(GDX_APPROX_TOLERANCE, tol), &st);
    ASSERT_EQ(st, 0);
    const std::vector<IsoLine> lines = Lines(rec);
    ASSERT_EQ(lines.size(), 10u);
    for (size_t k = 0; k < lines.size(); k++) {
      SCOPED_TRACE("line " + std::to_string(k));
      const IsoLine &l = lines[k];
      ASSERT_GE(l.pts.size(), 2u);
      const bool u_line = k < 5; /* u fixed, v runs */
      const int run = u_line ? 1 : 0, fixed = 1 - run;
      /* One fixed parameter, stepped from end to end, the running one
      ** from exactly 0 to exactly 1. */
      const double expect_fixed = gdx__StepParm(0.0, 1.0, (int)k % 5, 5);
      EXPECT_NEAR(l.uv[0][fixed], expect_fixed, 1e-15);
      if (k % 5 == 0 || k % 5 == 4) {
        EXPECT_EQ(l.uv[0][fixed], expect_fixed);
      }
      double size = 0;
      for (size_t i = 0; i < l.pts.size(); i++) {
        EXPECT_EQ(l.uv[i][fixed], l.uv[0][fixed]) << i;
        if (i) {
          EXPECT_GT(l.uv[i][run], l.uv[i - 1][run]) << i;
        }
        size = std::max(size, Dist(l.pts[i], c.exact(0, 0)));
      }
      EXPECT_EQ(l.uv.front()[run], 0.0);
      EXPECT_EQ(l.uv.back()[run], 1.0);
      size = std::max(size, 1.0);
      for (size_t i = 0; i < l.pts.size(); i++)
        EXPECT_LE(Dist(l.pts[i], c.exact(l.uv[i][0], l.uv[i][1])), 1e-12 * size) << i;
      EXPECT_LE(PairMiss(c.surface, l.pts, l.uv), 1e-12 * size);
      const double dev = ChordDeviation(l, c.exact);
      EXPECT_LE(dev, (u_line ? c.allowed_u : c.allowed_v) * tol) << l.pts.size() << " points";
      if (u_line ? c.closed_u : c.closed_v) {
        EXPECT_EQ(l.pts.front(), l.pts.back());
        closed_dev = std::max(closed_dev, dev);
      }
    }
    /* Not needlessly dense: the widest circle uses most of the tolerance. */
    if (c.closed_u || c.closed_v) {
      EXPECT_GT(closed_dev, 0.5 * tol);
    }
    Done(rec);
  }
}

/* A sphere's meridians run pole to pole, every pole point the same; a
** cone's apex is one point. */
TEST_F(SurfApprox, CollapsedSidesAreOnePoint) {
  for (MDA_PTR s : {Sphere(2), Cone(2, -kPi / 4, 2)}) {
    MSG_ID st;
    void *rec = Result(s, Opts(GDX_APPROX_TOLERANCE, 1e-3), &st);
    ASSERT_EQ(st, 0);
    const std::vector<IsoLine> lines = Lines(rec);
    ASSERT_EQ(lines.size(), 10u);
    for (int k = 0; k < 5; k++) EXPECT_EQ(lines[k].pts.back(), lines[0].pts.back()) << k;
    const IsoLine &top = lines[9];
    for (const V3 &p : top.pts) EXPECT_EQ(p, top.pts[0]);
    Done(rec);
  }
}

TEST_F(SurfApprox, CountsOfTheMethods) {
  const gdx_lin_approx_opts tol = Opts(GDX_APPROX_TOLERANCE, 1e-3);
  const gdx_lin_approx_opts n0 = Opts(GDX_APPROX_NUM_POINTS, 0, 7), n1 = Opts(GDX_APPROX_NUM_POINTS_1, 0, 7);
  const gdx_lin_approx_opts s6 = Opts(GDX_APPROX_PNTS_PER_SEG, 0, 6);
  auto times = [](size_t a, size_t b) {
    std::vector<size_t> v(5, a);
    v.insert(v.end(), 5, b);
    return v;
  };
  struct Row {
    std::string what;
    MDA_PTR surface;
    gdx_lin_approx_opts o;
    std::vector<size_t> lengths;
  };
  const std::vector<Row> rows = {
      /* Half a turn, R = 1, tolerance 1e-3: a = pi / 128, 64 chords. */
      {"revolved segment, half a turn", Rev(Polyline({{1, 0, 0}, {1, 0, 1}}), {0, 0, 0}, {0, 0, 1}, 0, kPi), tol,
       times(65, 2)},
      {"revolved, the curve on the axis", Rev(Polyline({{0, 0, 0}, {0, 0, 1}}), {0, 0, 0}, {0, 0, 1}, 0, kPi), tol,
       times(2, 2)},
      {"ruled between straight lines", Ruled(Polyline({{0, 0, 0}, {1, 0, 0}}), Polyline({{0, 1, 1}, {2, 1, 1}}), 0),
       tol, times(2, 2)},
      {"cone, method 0", Cone(1, 0.2, 2), n0, times(7, 7)},
      {"cone, method 1", Cone(1, 0.2, 2), n1, times(2, 7)},
      {"cylinder, method 0", Cylinder(1, 2), n0, times(7, 7)},
      {"cylinder, method 1", Cylinder(1, 2), n1, times(2, 7)},
      {"cylinder, points per segment", Cylinder(1, 2), s6, times(2, 6)},
      {"sphere, points per segment", Sphere(1), s6, times(6, 6)},
      {"torus, method 1", Torus(3, 1), n1, times(7, 7)},
      {"plane, tolerance", Plane(2, 1), tol, times(2, 2)},
      {"plane, method 0", Plane(2, 1), n0, times(7, 7)},
      {"extruded, method 1: rulings of two", Ext(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), {0, 0, 1}, 0), n1,
       times(2, 3)},
      {"extruded, method 0", Ext(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), {0, 0, 1}, 0), n0, times(7, 7)},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(Lengths(r.surface, r.o), r.lengths);
  }
}

/* v_parm scales the extrusion vector (0 takes it as stored); with
** end_flag the ruling at u joins the first curve at 1 - u to the second
** at u. */
TEST_F(SurfApprox, ExtrusionLengthAndRuledEndFlag) {
  const gdx_lin_approx_opts o = Opts(GDX_APPROX_TOLERANCE, 1e-3);
  MDA_PTR line = Polyline({{0, 0, 0}, {1, 0, 0}});
  for (double vp : {0.0, 3.0}) {
    MSG_ID st;
    void *rec = Result(Ext(line, {0, 1, 2}, vp), o, &st);
    ASSERT_EQ(st, 0);
    const IsoLine ruling = Lines(rec)[2];
    EXPECT_NEAR(Dist(ruling.pts.front(), ruling.pts.back()), (vp > 0 ? 3 : 1) * std::sqrt(5.0), 1e-12);
    Done(rec);
  }
  MSG_ID st;
  void *rec = Result(Ruled(Polyline({{0, 0, 0}, {4, 0, 0}}), Polyline({{0, 1, 0}, {4, 1, 0}}), 1), o, &st);
  ASSERT_EQ(st, 0);
  const IsoLine ruling = Lines(rec)[1]; /* u = 0.25 */
  EXPECT_EQ(ruling.pts.front(), (V3{3, 0, 0}));
  EXPECT_EQ(ruling.pts.back(), (V3{1, 1, 0}));
  Done(rec);
}

/* Parameters of both rails closer than PARM_SPACE_PNT_TOL are kept once,
** as the list's value; the rest merge in order. */
TEST_F(SurfApprox, ParameterListsMerge) {
  const double near = 0.4 + 0.5 * PARM_SPACE_PNT_TOL, apart = 0.6 + 2 * PARM_SPACE_PNT_TOL;
  const gdx_pair pairs[] = {{0, 9}, {0.25, 9}, {near, 9}, {apart, 9}, {1, 9}};
  double *list = (double *)gdx__Malloc(4 * sizeof(double));
  ASSERT_NE(list, nullptr);
  const double start[4] = {0, 0.4, 0.6, 1};
  std::copy(start, start + 4, list);
  int count = 4;
  ASSERT_EQ(gdx__MergeParmList(5, pairs, 1, &count, &list), 0);
  ASSERT_EQ(count, 6);
  const double want[6] = {0, 0.25, 0.4, 0.6, apart, 1};
  for (int i = 0; i < 6; i++) EXPECT_EQ(list[i], want[i]) << i;
  /* The v component, into an empty list. */
  int none = 0;
  double *v = nullptr;
  ASSERT_EQ(gdx__MergeParmList(2, pairs, 2, &none, &v), 0);
  ASSERT_EQ(none, 2);
  EXPECT_EQ(v[0], 9);
  gdx__Free(v);
  /* No memory: the list stays. */
  gdx__fail_countdown = 1;
  EXPECT_EQ(gdx__MergeParmList(5, pairs, 1, &count, &list), GDX_NOMEMORY);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(list[5], 1.0);
  gdx__Free(list);
}

/* The grid layout: rows of constant u, all of one length, each point
** joined to the same point of the row before, one edge group per row
** after the first, the run start at the last row; every pair on its
** point. */
TEST_F(SurfApprox, GridRowsAreJoinedPointByPoint) {
  struct Row {
    std::string what;
    MDA_PTR surface;
    Exact exact;
  };
  std::vector<Row> rows;
  for (const Case &c : MeshCases())
    if (c.what != "plane") rows.push_back({c.what, c.surface, c.exact});
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_EQ(Push(), 0);
    ASSERT_EQ(gdx_SetApproxTolerance(1e-3), 0);
    ASSERT_EQ(gdx_SetApproxBoundedSurfMode(1), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    ASSERT_EQ(gdx_ApproxSurfaceEntity(0, r.surface), 0);
    const gdx_approx_ws *ws = gdx__approx_top;
    const int R = ws->run_count, n = ws->run_ends[0];
    ASSERT_GE(R, 2);
    ASSERT_GE(n, 2);
    EXPECT_EQ(ws->count, R * n);
    EXPECT_EQ(ws->edge_count, (R - 1) * n);
    EXPECT_EQ(ws->group_count, R - 1);
    /* The run start is at the last row (a ruled surface leaves it). */
    EXPECT_EQ(ws->run_start, r.what.find("ruled") == 0 ? 0 : (R - 1) * n);
    for (int i = 0; i < R; i++) {
      EXPECT_EQ(ws->run_ends[i], (i + 1) * n);
      if (i) {
        EXPECT_EQ(ws->group_ends[i - 1], i * n);
      }
      for (int j = 0; j < n; j++) {
        const int k = i * n + j;
        if (i) {
          EXPECT_EQ(ws->edges[k - n][0], k - n);
          EXPECT_EQ(ws->edges[k - n][1], k);
        }
        const V3 p = {ws->points[k][0], ws->points[k][1], ws->points[k][2]};
        EXPECT_EQ(ws->parms[k][0], ws->parms[i * n][0]) << k;
        if (i) {
          EXPECT_GT(ws->parms[k][0], ws->parms[k - n][0]) << k;
        }
        EXPECT_LE(Dist(p, r.exact(ws->parms[k][0], ws->parms[k][1])), 1e-12 * std::max(1.0, Dist(p, kC)));
      }
    }
    gdx_PopApproxWorkspace();
  }
}

/* The plane's grid layout is its boundary: a 2 x 1 plane gives the four
** corners and the first again, one run and one edge from first to last. */
TEST_F(SurfApprox, PlaneGridIsItsBoundary) {
  ASSERT_EQ(Push(), 0);
  ASSERT_EQ(gdx_SetApproxBoundedSurfMode(1), 0);
  ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
  ASSERT_EQ(gdx_ApproxSurfaceEntity(0, Plane(2, 1)), 0);
  const gdx_approx_ws *ws = gdx__approx_top;
  ASSERT_EQ(ws->count, 5);
  const double uv[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  const Exact S = PlaneForm(2, 1);
  for (int k = 0; k < 5; k++) {
    EXPECT_EQ(ws->parms[k][0], uv[k][0]);
    EXPECT_EQ(ws->parms[k][1], uv[k][1]);
    EXPECT_LE(Dist({ws->points[k][0], ws->points[k][1], ws->points[k][2]}, S(uv[k][0], uv[k][1])), 1e-14);
  }
  EXPECT_EQ(ws->run_count, 1);
  ASSERT_EQ(ws->edge_count, 1);
  EXPECT_EQ(ws->edges[0][0], 0);
  EXPECT_EQ(ws->edges[0][1], 4);
  EXPECT_EQ(ws->group_count, 1);
  gdx_PopApproxWorkspace();
}

/* A grid row of another length than the row before is refused before
** any of its points is joined to a wrong one. */
TEST_F(SurfApprox, UnequalGridRowsAreRefused) {
  ASSERT_EQ(Push(), 0);
  gdx__GridRows rows;
  const double p[3] = {0, 0, 0};
  for (int len : {3, 3, 2}) {
    const int32_t first = gdx__approx_top->count;
    ASSERT_EQ(gdx__ReserveApproxPnts(len), 0);
    for (int j = 0; j < len; j++) gdx__PutSurfPnt(p, 0, 0, 0, 0, 1, 1);
    const MSG_ID st = rows.Row(first);
    EXPECT_EQ(st, len == 3 ? 0 : GDX_BADDATA);
  }
  EXPECT_EQ(gdx__approx_top->edge_count, 3);
  EXPECT_EQ(gdx__approx_top->group_count, 1);
  EXPECT_EQ(gdx__approx_top->run_count, 2);
  gdx_PopApproxWorkspace();
}

TEST_F(SurfApprox, RefusalsInBothLayouts) {
  MDA_PTR line = Polyline({{0, 0, 0}, {1, 0, 0}});
  struct Row {
    std::string what;
    MDA_PTR surface;
    MSG_ID status;
  };
  const std::vector<Row> rows = {
      {"unbounded cone", Cone(1, 0.2, -1), GDX_UNBOUNDEDCONE},
      {"unbounded cylinder", Cylinder(1, -1), GDX_UNBOUNDEDCYLINDER},
      {"unbounded plane", Plane(-1, 2), GDX_UNBOUNDEDPLANE},
      {"sphere of no finite radius", Sphere(NAN), GDX_BADDATA},
      {"torus of an infinite radius", Torus(INFINITY, 1), GDX_BADDATA},
      {"revolved about no axis", Rev(line, {0, 0, 0}, {0, 0, 0}, 0, 1), GDX_BADDATA},
      {"extruded along no finite vector", Ext(line, {0, NAN, 1}, 1), GDX_BADDATA},
      {"ruled with a rail that is no curve", Ruled(line, Sphere(1), 0), GDX_ENTITYNOTCURVE},
  };
  for (int grid = 0; grid <= 1; grid++)
    for (const Row &r : rows) {
      SCOPED_TRACE(r.what + (grid ? ", grid" : ", iso-lines"));
      MSG_ID st;
      void *rec = Result(r.surface, Opts(GDX_APPROX_TOLERANCE, 1e-3, 0, grid), &st);
      EXPECT_EQ(st, r.status);
      EXPECT_EQ(rec, nullptr);
    }
  /* More points than a workspace may hold. */
  MSG_ID st;
  EXPECT_EQ(Result(Torus(1e6, 1e5), Opts(GDX_APPROX_TOLERANCE, 1e-6), &st), nullptr);
  EXPECT_EQ(st, GDX_TOOMANYPNTS);
  gdx__approx_max_points = 5000;
  EXPECT_EQ(Result(Rev(line, {0, 0, 0}, {0, 1, 0}, 0, 2 * kPi), Opts(GDX_APPROX_NUM_POINTS, 0, 1000, 1), &st),
            nullptr);
  gdx__approx_max_points = GDX_APPROX_MAX_POINTS;
  EXPECT_EQ(st, GDX_TOOMANYPNTS);
}

/* Every allocation failing in turn: NOMEMORY, the stack as it was, no
** record left behind (the sanitizer build finds leaks). */
TEST_F(SurfApprox, FailedAllocationsLeaveNothingBehind) {
  MDA_PTR arc = Arc(4, 0, 0, 1, 0, kPi / 2);
  const std::vector<MDA_PTR> surfaces = {Rev(arc, {0, 0, 0}, {0, 0, 1}, 0, kPi), Ext(arc, {0, 0, 1}, 2),
                                         Ruled(arc, Arc(0, 0, 2, 3, 0, 1), 1), Sphere(1)};
  for (int grid = 0; grid <= 1; grid++)
    for (MDA_PTR s : surfaces) {
      const gdx_lin_approx_opts o = Opts(GDX_APPROX_TOLERANCE, 1e-3, 0, grid);
      EXPECT_GT(FailEachAllocation(s, &o), 2);
    }
}

/* Swept surfaces build their own projection grid: a far start still
** finds the nearest point. */
TEST_F(SurfApprox, ProjectionFromFarStartsUsesTheSweptGrid) {
  const double a = 0.7, pi = kPi;
  MDA_PTR rev = Rev(Polyline({{2, 0, 0}, {2, 0, 5}}), {0, 0, 0}, {0, 0, 1}, 0, 2 * pi);
  MDA_PTR ext = Ext(Arc(0, 0, 0, 2, 0, pi), {0, 0, 5}, 1);
  MDA_PTR ruled = Ruled(Arc(0, 0, 0, 2, 0, pi), Arc(0, 0, 5, 2, 0, pi), 0);
  const double P[3] = {3 * std::cos(a), 3 * std::sin(a), 2.5};
  const V3 want = {2 * std::cos(a), 2 * std::sin(a), 2.5};
  for (MDA_PTR s : {rev, ext, ruled}) {
    gdx_rect_mesh *grid = nullptr;
    double foot[3], u, v;
    ASSERT_EQ(gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, s, &grid, P, 0.97, 0.02, 20, foot, &u, &v), 0);
    EXPECT_LE(Dist({foot[0], foot[1], foot[2]}, want), 1e-6);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(mda_FreeMemory(0, grid), 0);
  }
}

/* ---- Closed grids as polygon shells, judged by admesh ------------------- */

bool HaveAdmesh() { return std::system("admesh --version >/dev/null 2>&1") == 0; }

using Tri = std::array<V3, 3>;

/* The triangles of a polygon shell (each polygon fanned from its first
** point; the closing index repeated at the end is left out). */
std::vector<Tri> Triangles(const gdx_poly_shell *ps) {
  std::vector<Tri> out;
  auto P = [&](int i) { return V3{ps->points[i][0], ps->points[i][1], ps->points[i][2]}; };
  for (int g = 0; g < ps->num_polygons; g++) {
    const gdx_polygon &poly = ps->polygons[g];
    int n = poly.num_polygon_pnts;
    if (n > 1 && poly.polygon_pnts[n - 1] == poly.polygon_pnts[0]) n--;
    for (int k = 1; k + 1 < n; k++)
      out.push_back({P(poly.polygon_pnts[0]), P(poly.polygon_pnts[k]), P(poly.polygon_pnts[k + 1])});
  }
  return out;
}

/* The ring of points j of a tube's rows closed by a fan about its centre
** (reversed: the other cap). */
void Cap(const gdx_approx_ws *ws, int j, bool reversed, std::vector<Tri> *tris) {
  const int R = ws->run_count, n = ws->run_ends[0];
  V3 c = {0, 0, 0};
  for (int i = 0; i < R - 1; i++)
    for (int k = 0; k < 3; k++) c[k] += ws->points[i * n + j][k] / (R - 1);
  for (int i = 0; i + 1 < R; i++) {
    const V3 a = {ws->points[i * n + j][0], ws->points[i * n + j][1], ws->points[i * n + j][2]};
    const int i1 = (i + 1) * n + j;
    const V3 b = {ws->points[i1][0], ws->points[i1][1], ws->points[i1][2]};
    tris->push_back(reversed ? Tri{c, b, a} : Tri{c, a, b});
  }
}

/* Area and volume (divergence theorem, sign dropped). */
void Measure(const std::vector<Tri> &t, double *area, double *volume) {
  *area = *volume = 0;
  for (const Tri &f : t) {
    const V3 e1 = {f[1][0] - f[0][0], f[1][1] - f[0][1], f[1][2] - f[0][2]};
    const V3 e2 = {f[2][0] - f[0][0], f[2][1] - f[0][1], f[2][2] - f[0][2]};
    const V3 n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    *area += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
    *volume += (f[0][0] * n[0] + f[0][1] * n[1] + f[0][2] * n[2]) / 6;
  }
  *volume = std::fabs(*volume);
}

/* Every directed edge, matched by exact coordinates, is used once and
** its reverse once. */
void ExpectClosedByOwnCheck(const std::vector<Tri> &tris) {
  std::map<std::pair<V3, V3>, int> edges;
  for (const Tri &t : tris)
    for (int k = 0; k < 3; k++) edges[{t[k], t[(k + 1) % 3]}]++;
  int bad = 0;
  for (const auto &e : edges) {
    auto back = edges.find({e.first.second, e.first.first});
    if (e.second != 1 || back == edges.end() || back->second != 1) bad++;
  }
  EXPECT_EQ(bad, 0) << edges.size() << " directed edges";
}

void WriteStl(const std::string &path, const std::vector<Tri> &tris) {
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  char header[80] = "kavro geometry test";
  std::fwrite(header, 1, 80, f);
  const uint32_t n = (uint32_t)tris.size();
  std::fwrite(&n, 4, 1, f);
  for (const Tri &t : tris) {
    const V3 e1 = {t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
    const V3 e2 = {t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
    V3 nm = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(nm[0] * nm[0] + nm[1] * nm[1] + nm[2] * nm[2]);
    float rec[12];
    for (int k = 0; k < 3; k++) rec[k] = len > 0 ? (float)(nm[k] / len) : 0.0f;
    for (int v = 0; v < 3; v++)
      for (int k = 0; k < 3; k++) rec[3 + 3 * v + k] = (float)t[v][k];
    std::fwrite(rec, sizeof rec, 1, f);
    const uint16_t attr = 0;
    std::fwrite(&attr, 2, 1, f);
  }
  std::fclose(f);
}

/* One value of admesh's report: the first number after the label (the
** "Original" column where there are two). */
double Report(const std::string &out, const std::string &label) {
  const size_t at = out.find(label);
  if (at == std::string::npos) return -1;
  const size_t colon = out.find(':', at);
  return std::strtod(out.c_str() + colon + 1, nullptr);
}

class ClosedShapes : public SurfApprox {
 protected:
  /* The polygon shell of the grid layout; the workspace's own grid too,
  ** for the caps. */
  std::vector<Tri> Shell(MDA_PTR s, double tol, int *rows, int *row_len, std::vector<Tri> *caps) {
    MSG_ID st;
    void *rec = Result(s, Opts(GDX_APPROX_TOLERANCE, tol, 0, 1), &st, GDX_LINAPPROX_POLYGONS);
    EXPECT_EQ(st, 0);
    std::vector<Tri> tris;
    if (!rec) return tris;
    EXPECT_EQ(((gdx_header *)rec)->dtf, (DTF)GDX_POLY_SHELL);
    tris = Triangles((const gdx_poly_shell *)rec);
    Done(rec);
    EXPECT_EQ(Push(), 0);
    EXPECT_EQ(gdx_SetApproxTolerance(tol), 0);
    EXPECT_EQ(gdx_SetApproxBoundedSurfMode(1), 0);
    EXPECT_EQ(gdx_ApproxSurfaceEntity(0, s), 0);
    *rows = gdx__approx_top->run_count;
    *row_len = gdx__approx_top->run_ends[0];
    if (caps) {
      Cap(gdx__approx_top, 0, true, caps);
      Cap(gdx__approx_top, *row_len - 1, false, caps);
    }
    gdx_PopApproxWorkspace();
    return tris;
  }
};

TEST_F(ClosedShapes, SphereTorusAndTubePassTheMeshJudge) {
  const double tol = 1e-3, pi = kPi;
  struct Row {
    std::string what;
    MDA_PTR surface;
    bool tube;
    double area, volume, radius;
    int rows, row_len; /* 0: not checked */
  };
  const std::vector<Row> shapes = {
      {"sphere", Sphere(1), false, 4 * pi, 4 * pi / 3, 1, 72, 37},
      {"torus", Torus(3, 1), false, 4 * pi * pi * 3, 2 * pi * pi * 3, 1, 0, 0},
      {"cylinder closed by two fans", Cylinder(1, 2), true, 2 * pi * 2 + 2 * pi, pi * 2, 1, 0, 2},
  };
  const bool judge = HaveAdmesh();
  for (const Row &r : shapes) {
    SCOPED_TRACE(r.what);
    int rows = 0, len = 0;
    std::vector<Tri> caps;
    std::vector<Tri> tris = Shell(r.surface, tol, &rows, &len, r.tube ? &caps : nullptr);
    ASSERT_FALSE(tris.empty());
    if (r.rows) {
      EXPECT_EQ(rows, r.rows);
    }
    if (r.row_len) {
      EXPECT_EQ(len, r.row_len);
    }
    tris.insert(tris.end(), caps.begin(), caps.end());
    ExpectClosedByOwnCheck(tris);

    /* Inscribed: below the closed form, by at most what the tolerance
    ** allows. */
    double area, volume;
    Measure(tris, &area, &volume);
    EXPECT_LT(area, r.area);
    EXPECT_LT(volume, r.volume);
    EXPECT_LE(r.volume - volume, 2 * area * tol);
    EXPECT_LE((r.area - area) / r.area, 2 * tol / r.radius);

    if (!judge) continue;
    const std::string path = std::string(ZV_BINARY_DIR) + "/geometry/closed_" + std::to_string(&r - shapes.data()) + ".stl";
    WriteStl(path, tris);
    std::string out;
    FILE *p = popen(("admesh '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    pclose(p);
    EXPECT_EQ(Report(out, "Number of parts"), 1) << out;
    EXPECT_EQ(Report(out, "Total disconnected facets"), 0) << out;
    EXPECT_EQ(Report(out, "Facets reversed"), 0) << out;
    EXPECT_EQ(Report(out, "Backwards edges"), 0) << out;
    EXPECT_EQ(Report(out, "Degenerate facets"), 0) << out;
    EXPECT_EQ(Report(out, "Number of facets"), (double)tris.size()) << out;
    if (!HasFailure()) std::remove(path.c_str());
  }
  if (!judge) {
    if (std::getenv("CI")) FAIL() << "admesh is missing";
    GTEST_SKIP() << "admesh is missing: the outside mesh check did not run";
  }
}

}  // namespace
