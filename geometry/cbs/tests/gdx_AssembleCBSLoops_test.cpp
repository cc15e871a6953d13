/* The boundary loops of curve bounded surfaces: every loop closed
** exactly, its pairs within [0, 2], every point on the surface at its
** pair, every chord within the tolerance of the surface along it; the
** outer loop counter-clockwise, holes clockwise, and the region they
** bound in (u, v) the face's own.  The natural outer boundary where the
** record holds none: a rectangle, pole edges, or a walk round the
** parameter square through the loops that cross a seam. */
#include <cmath>
#include <numbers>
#include <string>

#include "comp_edge_fixture.h"
#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_cbs.h"
#include "toolkit/mth/mth.h"

namespace {

using UV = std::array<double, 2>;

class CBSLoopsTest : public CompEdgeFixture {
 protected:
  void TearDown() override {
    gdx__FreeCBSLoops(&loops);
    CompEdgeFixture::TearDown();
  }
  /* A bound: one closed polyline in the surface's own parameter units,
  ** as the edge's parameter curve (road 0), or its points on the surface
  ** as the model curve alone (road 1). */
  MDA_PTR Bound(MDA_PTR surface, const std::vector<UV> &given, int road = 0) {
    /* On the model road each side is given in steps short enough (1/720
    ** of the range) for the polyline to keep to the surface. */
    double r[4];
    EXPECT_EQ(gdx_GetSurfaceParmRange(0, surface, r), 0);
    std::vector<UV> uv;
    for (size_t i = 0; i < given.size(); i++) {
      const UV &a = given[i], &b = given[i + 1 < given.size() ? i + 1 : i];
      const double len = std::max(std::fabs(b[0] - a[0]) / (r[1] - r[0]), std::fabs(b[1] - a[1]) / (r[3] - r[2]));
      const int steps = road ? std::max(1, (int)std::ceil(len * 720)) : 1;
      for (int k = 0; k < (i + 1 < given.size() ? steps : 1); k++)
        uv.push_back({a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps});
    }
    std::vector<std::array<double, 3>> p;
    for (const UV &q : uv) {
      p.push_back({q[0], q[1], 0});
      if (!road) continue;
      /* A value carried past the seam is the same place a period back. */
      double w[2];
      for (int c = 0; c < 2; c++) {
        const double lo = r[2 * c], len = r[2 * c + 1] - lo;
        w[c] = q[c] > r[2 * c + 1] ? q[c] - len * std::floor((q[c] - lo) / len) : q[c];
      }
      EXPECT_EQ(gdx_EvalSurfacePnt(0, surface, w[0], w[1], p.back().data()), 0);
    }
    return Composite({{1, road ? Edge(surface, Polyline(p), 0, true) : Edge(surface, 0, Polyline(p), false)}});
  }
  /* n + 1 points round the circle about c of radius r (clockwise with
  ** cw), from angle a. */
  static std::vector<UV> Circle(UV c, double r, bool cw, int n = 720, double a = 0.0) {
    std::vector<UV> p;
    for (int k = 0; k <= n; k++) {
      const double t = a + (cw ? -1 : 1) * 2 * kPi * k / n;
      p.push_back({c[0] + r * std::cos(t), c[1] + r * std::sin(t)});
    }
    return p;
  }
  static std::vector<UV> Box(double u0, double v0, double u1, double v1, bool cw) {
    std::vector<UV> p = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
    if (cw) std::reverse(p.begin(), p.end());
    return p;
  }
  /* The line at v from u0 to u1 (a circle round a surface closed in u). */
  static std::vector<UV> Along(double v, double u0, double u1, int n = 360) {
    std::vector<UV> p;
    for (int k = 0; k <= n; k++) p.push_back({u0 + (u1 - u0) * k / n, v});
    return p;
  }
  MSG_ID Assemble(MDA_PTR surface, const std::vector<MDA_PTR> &bounds, double tol = 1e-3) {
    gdx__FreeCBSLoops(&loops);
    rec = gdx_curve_bounded_surf{};
    rec.surf = surface;
    ptrs = bounds;
    rec.num_of_bounds = (int)ptrs.size();
    rec.comp_edge_curve = ptrs.data();
    if (!gdx__approx_top) {
      EXPECT_EQ(Push(), 0);
      EXPECT_EQ(gdx_SetApproxTolerance(tol), 0);
      EXPECT_EQ(gdx_SetApproxMethod(GDX_APPROX_TOLERANCE), 0);
    }
    return gdx__AssembleCBSLoops(0, &rec, &loops);
  }
  /* Signed (u, v) area of loop i. */
  double Area(int i) const {
    return mth_PolygonArea(loops.counts[i], 2, loops.uv[gdx__CBSLoopStart(&loops, i)]);
  }
  /* What every loop promises, whatever the case. */
  void CheckLoops(MDA_PTR surface, double size, double tol, double at_pair = 1e-9) {
    int closed[2];
    ASSERT_EQ(gdx_GetSurfaceClosed(0, surface, &closed[0], &closed[1]), 0);
    int64_t at = 0, total = 0;
    for (int l = 0; l < loops.loop_count; l++) {
      SCOPED_TRACE("loop " + std::to_string(l));
      const int n = loops.counts[l];
      total += n;
      ASSERT_GE(n, 3);
      const gdx_pair *q = loops.uv + at;
      const gdx_point *P = loops.points + at;
      EXPECT_EQ(std::memcmp(P[0], P[n - 1], sizeof(gdx_point)), 0) << "closed in model space";
      EXPECT_EQ(std::memcmp(q[0], q[n - 1], sizeof(gdx_pair)), 0) << "closed in (u, v)";
      for (int i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        for (int c = 0; c < 2; c++) {
          EXPECT_GE(q[i][c], 0.0);
          EXPECT_LE(q[i][c], 2.0);
        }
        const Pt s = OnSurf(surface, Reduce(q[i][0], closed[0]), Reduce(q[i][1], closed[1]));
        EXPECT_LE(Dist({P[i][0], P[i][1], P[i][2]}, s), at_pair * size);
        if (i == 0) continue;
        /* The chord keeps to the surface between its pairs. */
        const Pt m = {(P[i - 1][0] + P[i][0]) / 2, (P[i - 1][1] + P[i][1]) / 2, (P[i - 1][2] + P[i][2]) / 2};
        const Pt sm = OnSurf(surface, Reduce((q[i - 1][0] + q[i][0]) / 2, closed[0]),
                             Reduce((q[i - 1][1] + q[i][1]) / 2, closed[1]));
        EXPECT_LE(Dist(m, sm), tol * 1.01) << q[i - 1][0] << "," << q[i - 1][1] << " -> " << q[i][0] << ","
                                           << q[i][1];
        /* No chord goes straight back over the one before it. */
        if (i + 1 < n) {
          const double a[2] = {q[i][0] - q[i - 1][0], q[i][1] - q[i - 1][1]};
          const double b[2] = {q[i + 1][0] - q[i][0], q[i + 1][1] - q[i][1]};
          EXPECT_FALSE(a[0] * b[1] - a[1] * b[0] == 0.0 && a[0] * b[0] + a[1] * b[1] < 0.0) << "back at " << i;
        }
      }
      at += n;
    }
    EXPECT_EQ(total, loops.total);
    double lo[2], hi[2];
    mth_BoundingBox(0, 2, loops.total, loops.uv[0], lo, hi);
    for (int c = 0; c < 2; c++) {
      EXPECT_EQ(loops.box_min[c], lo[c]);
      EXPECT_EQ(loops.box_max[c], hi[c]);
      EXPECT_EQ(loops.box_size[c], hi[c] - lo[c]);
    }
  }
  /* A closed coordinate taken into [0, 1). */
  static double Reduce(double x, int closed) { return closed ? x - std::floor(x) : std::clamp(x, 0.0, 1.0); }

  gdx_curve_bounded_surf rec{};
  std::vector<MDA_PTR> ptrs;
  cbs_loops loops{};
};

struct RegionCase {
  const char *what;
  MDA_PTR surface;
  double size;
  std::vector<std::vector<UV>> bounds; /* in the surface's own units */
  int loop_count;
  int outer;        /* the loop of positive area */
  double region;    /* outer area less the holes', normalised */
  int warnings;     /* MISSINGBNDRY printed */
};

/* The table of faces. */
TEST_F(CBSLoopsTest, LoopsBoundTheFacesRegion) {
  const double T = 2 * kPi, tol = 1e-3;
  MDA_PTR plane = SlopedPlane(), cyl = Cylinder(), sph = Sphere({0, 0, 0}, 2), tor = Torus({0, 0, 0}, 3, 1);
  MDA_PTR ncyl = Stored(NurbTest::Cylinder(2, 3));
  double nr[4];
  ASSERT_EQ(gdx_GetSurfaceParmRange(0, ncyl, nr), 0);
  const double nu = nr[1] - nr[0], nv = nr[3] - nr[2];
  /* A polygon of 720 sides round a circle of radius r covers
  ** 720 sin(2 pi / 720) / (4 pi) of it. */
  const double disc = 720 * std::sin(T / 720) / 2;
  const double cap = (0.5 + kPi / 2) / kPi; /* latitude 0.5 normalised */
  std::vector<RegionCase> cases = {
      {"plane: square outer loop, circular hole", plane, 4, {Box(1, 0.5, 3, 2.5, false), Circle({2, 1.5}, 0.5, true)},
       2, 0, (2.0 * 2.0 - disc * 0.25) / 12, 0},
      {"plane: a hole only", plane, 4, {Circle({2, 1.5}, 0.5, true)}, 2, 1, 1 - disc * 0.25 / 12, 1},
      {"plane: a lone clockwise loop", plane, 4, {Box(1, 0.5, 3, 2.5, true)}, 2, 1, 1 - 4.0 / 12, 1},
      {"cylinder: a hole across the seam", cyl, 2, {Circle({T, 1.5}, 0.5, true)}, 1, 0, 1 - disc * 0.25 / (T * 3), 1},
      {"cylinder: a notch from its end across the seam", cyl, 2,
       {{{T - 0.2, 0}, {T - 0.2, 0.3}, {T + 0.2, 0.3}, {T + 0.2, 0}, {T - 0.2, 0}}}, 1, 0, 1 - 0.4 * 0.3 / (T * 3), 1},
      {"cylinder: a band between two circles round it", cyl, 2, {Along(1, 0.0, T), Along(2, T, 0.0)}, 1, 0, 1.0 / 3, 0},
      {"cylinder: a band and a hole away from the seam", cyl, 2,
       {Along(1, 0.0, T), Along(2, T, 0.0), Circle({3, 1.5}, 0.3, true)}, 2, 0, 1.0 / 3 - disc * 0.09 / (T * 3), 0},
      {"cylinder: a band and a hole across the seam", cyl, 2,
       {Along(1, 0.0, T), Along(2, T, 0.0), Circle({T, 1.5}, 0.3, true)}, 1, 0, 1.0 / 3 - disc * 0.09 / (T * 3), 0},
      {"cylinder: below one circle round it (closed along its end)", cyl, 2, {Along(1.5, T, 0.0)}, 1, 0, 0.5, 0},
      {"sphere: the cap above latitude 0.5 cut off", sph, 2, {Along(0.5, T, 0.0)}, 1, 0, cap, 0},
      {"sphere: the cap below latitude 0.5 cut off", sph, 2, {Along(0.5, 0.0, T)}, 1, 0, 1 - cap, 0},
      {"sphere: a hole across the seam", sph, 2, {Circle({T, -0.3}, 0.4, true)}, 1, 0, 1 - disc * 0.16 / (T * kPi), 0},
      {"sphere: a hole only", sph, 2, {Circle({2, 0.2}, 0.4, true)}, 2, 1, 1 - disc * 0.16 / (T * kPi), 0},
      {"torus: a hole across both seams", tor, 4, {Circle({T, T}, 0.4, true)}, 1, 0, 1 - disc * 0.16 / (T * T), 0},
      {"torus: a band between two circles round the tube", tor, 4, {Along(2, 0.0, T), Along(4, T, 0.0)}, 1, 0,
       2.0 / T, 0},
      /* Each hole takes the points of the seam's stretch within its
      ** cuts, one or none of them: once a single one was left behind, the
      ** loop going back along the seam to it and on again. */
      {"torus: a band round the tube less holes across its seam", tor, 4,
       {Along(2, 0.0, T), Along(4, T, 0.0), Box(T - 0.1, 2.5, T + 0.1, 2.53, true),
        Box(T - 0.1, 2.915, T + 0.1, 2.945, true), Box(T - 0.1, 3.33, T + 0.1, 3.36, true)},
       1, 0, 2.0 / T - 3 * 0.2 * 0.03 / (T * T), 0},
      {"torus: a hole across one seam", tor, 4, {Circle({3, T}, 0.4, true)}, 1, 0, 1 - disc * 0.16 / (T * T), 0},
      {"torus: a hole away from the seams", tor, 4, {Circle({3, 3}, 0.4, true)}, 2, 1, 1 - disc * 0.16 / (T * T), 0},
      {"NURB cylinder: a hole across the seam", ncyl, 2, {Circle({nr[0] + 0.5 * nu, nr[3]}, 0.2 * nu, true)}, 1, 0,
       1 - disc * 0.04 * nu * nu / (nu * nv), 1},
      {"NURB cylinder: a band round it (closed in v: lines along v)", ncyl, 2,
       {{{nr[0] + 0.7 * nu, nr[2]}, {nr[0] + 0.7 * nu, nr[3]}}, {{nr[0] + 0.2 * nu, nr[3]}, {nr[0] + 0.2 * nu, nr[2]}}},
       1, 0, 0.5, 0},
  };
  for (int road : {0, 1})
  for (const RegionCase &c : cases) {
    SCOPED_TRACE(std::string(c.what) + (road ? ", model road" : ", parameter road"));
    std::vector<MDA_PTR> bounds;
    for (const auto &b : c.bounds) bounds.push_back(Bound(c.surface, b, road));
    msg_ResetCounts();
    ASSERT_EQ(Assemble(c.surface, bounds, tol), 0);
    EXPECT_EQ(msg_MessageCount(GDX_MISSINGBNDRY), c.warnings);
    ASSERT_EQ(loops.loop_count, c.loop_count);
    CheckLoops(c.surface, c.size, tol, road ? 1e-5 : 1e-9);
    double region = 0.0;
    for (int l = 0; l < loops.loop_count; l++) {
      const double a = Area(l);
      if (l == c.outer) {
        EXPECT_GT(a, 0.0) << "outer loop " << l;
      } else {
        EXPECT_LT(a, 0.0) << "hole " << l;
      }
      region += a;
    }
    EXPECT_NEAR(region, c.region, road ? 1e-5 : 1e-6);
    EXPECT_EQ(Depth(), 1);
    gdx_PopApproxWorkspace();
  }
}

/* Settings word 18 at 0: the natural boundary comes all the same, the
** warning does not. */
TEST_F(CBSLoopsTest, WarningFollowsTheSettingsWord) {
  MDA_PTR plane = SlopedPlane();
  ASSERT_EQ(Push(), 0);
  ASSERT_EQ(gdx_SetApproxTolerance(1e-3), 0);
  ASSERT_EQ(gdx_SetApproxMethod(GDX_APPROX_TOLERANCE), 0);
  ASSERT_EQ(gdx_SetApproxSettingsWord18(0), 0);
  msg_ResetCounts();
  ASSERT_EQ(Assemble(plane, {Bound(plane, Circle({2, 1.5}, 0.5, true))}), 0);
  EXPECT_EQ(loops.loop_count, 2);
  EXPECT_GT(Area(1), 0.0);
  EXPECT_EQ(msg_MessageCount(GDX_MISSINGBNDRY), 0);
}

/* A lone loop of no area is left alone; its box has no height, so the
** face has no area. */
TEST_F(CBSLoopsTest, BoundaryCollapsedToALineHasNoArea) {
  MDA_PTR plane = SlopedPlane();
  msg_ResetCounts();
  EXPECT_EQ(Assemble(plane, {Bound(plane, {{1, 1}, {3, 1}, {2, 1}, {1, 1}})}), GDX_ZEROAREASURFACE);
  EXPECT_EQ(msg_MessageCount(GDX_MISSINGBNDRY), 0);
  EXPECT_EQ(loops.loop_count, 0);
  EXPECT_EQ(loops.counts, nullptr);
  EXPECT_EQ(loops.uv, nullptr);
  EXPECT_EQ(Depth(), 1);
}

/* The closing of one bound's run: (pairs, points as the pairs lifted to
** z = 0 unless given) -> the run after. */
TEST_F(CBSLoopsTest, ClosingABoundKeepsItsPoints) {
  struct Case {
    const char *what;
    std::vector<UV> uv;
    std::vector<Pt> pts;
    std::vector<UV> want_uv;
    std::vector<Pt> want_pts;
  };
  const std::vector<Case> cases = {
      {"ends off its start: the first point appended", {{0, 0}, {0.5, 0}, {0.5, 0.5}}, {},
       {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0}}, {{0, 0, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0, 0}}},
      {"two points: the first appended", {{0.2, 0.2}, {0.4, 0.4}}, {}, {{0.2, 0.2}, {0.4, 0.4}, {0.2, 0.2}},
       {{0.2, 0.2, 0}, {0.4, 0.4, 0}, {0.2, 0.2, 0}}},
      {"within the tolerance: the last set onto the first", {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0.0001, 0}}, {},
       {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0}}, {{0, 0, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0, 0}}},
      {"a period on in u: the pair's v and the point snapped", {{1, 0.2}, {1.5, 0.3}, {2, 0.25}},
       {{1, 0, 0}, {-1, 0, 0}, {1, 0, 0.05}}, {{1, 0.2}, {1.5, 0.3}, {2, 0.2}},
       {{1, 0, 0}, {-1, 0, 0}, {1, 0, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Push(), 0);
    ASSERT_EQ(gdx_SetApproxTolerance(1e-3), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    ASSERT_EQ(gdx__ReserveApproxPnts((int64_t)c.uv.size()), 0);
    gdx_approx_ws *ws = gdx__approx_top;
    for (size_t i = 0; i < c.uv.size(); i++) {
      const Pt p = c.pts.empty() ? Pt{c.uv[i][0], c.uv[i][1], 0} : c.pts[i];
      std::memcpy(ws->points[i], p.data(), sizeof(gdx_point));
      std::memcpy(ws->parms[i], c.uv[i].data(), sizeof(gdx_pair));
    }
    ws->count = (int)c.uv.size();
    ASSERT_EQ(gdx__CloseApproxLoop(0), 0);
    ws = gdx__approx_top;
    ASSERT_EQ(ws->count, (int)c.want_uv.size());
    for (int i = 0; i < ws->count; i++) {
      EXPECT_EQ((UV{ws->parms[i][0], ws->parms[i][1]}), c.want_uv[i]) << i;
      EXPECT_EQ((Pt{ws->points[i][0], ws->points[i][1], ws->points[i][2]}), c.want_pts[i]) << i;
    }
    gdx_PopApproxWorkspace();
  }
}

/* The pole test: a sphere's poles and its widest parallel, the sample
** nearest the equator (200 samples along the meridian); a cylinder, a
** torus and the sphere's meridians (no poles at u = 0 and 1) have none. */
TEST_F(CBSLoopsTest, PolesAndTheWidestIsoLine) {
  ASSERT_EQ(Push(), 0);
  int found = -1;
  double far_uv[2] = {-1, -1};
  ASSERT_EQ(gdx__FindSurfacePoles(0, Sphere({0, 0, 0}, 2), 1, &found, far_uv), 0);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(far_uv[1], 0.5, 1.0 / 199);
  EXPECT_EQ(far_uv[0], 0.0);
  for (MDA_PTR s : {Cylinder(), Torus({0, 0, 0}, 3, 1)}) {
    found = -1;
    ASSERT_EQ(gdx__FindSurfacePoles(0, s, 1, &found, far_uv), 0);
    EXPECT_EQ(found, 0);
  }
  found = -1;
  ASSERT_EQ(gdx__FindSurfacePoles(0, Sphere({0, 0, 0}, 2), 0, &found, far_uv), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(Depth(), 1);
}

/* Crafted loops that no walk can pair end in BADDATA at once, the arrays
** handed back (freed here) and the workspace as it was. */
TEST_F(CBSLoopsTest, CraftedLoopsEndInBadData) {
  MDA_PTR cyl = Cylinder();
  ASSERT_EQ(Push(), 0);
  ASSERT_EQ(gdx_SetApproxTolerance(1e-3), 0);
  ASSERT_EQ(gdx_SetApproxMethod(GDX_APPROX_TOLERANCE), 0);
  /* A counter-clockwise loop across the u seam handed to the natural
  ** boundary: its pieces face the wrong way. */
  const std::vector<UV> ccw = {{1.05, 0.5}, {1.0, 0.6}, {0.95, 0.5}, {1.0, 0.4}, {1.05, 0.5}};
  int32_t count = 1, outer = -1, total = (int32_t)ccw.size();
  auto *sizes = (int32_t *)gdx__Malloc(sizeof(int32_t));
  auto *points = (gdx_point *)gdx__Malloc(ccw.size() * sizeof(gdx_point));
  auto *uv = (gdx_pair *)gdx__Malloc(ccw.size() * sizeof(gdx_pair));
  sizes[0] = total;
  for (size_t i = 0; i < ccw.size(); i++) {
    std::memcpy(uv[i], ccw[i].data(), sizeof(gdx_pair));
    const Pt p = OnSurf(cyl, Reduce(ccw[i][0], 1), ccw[i][1]);
    std::memcpy(points[i], p.data(), sizeof(gdx_point));
  }
  gdx_approx_ws *ws = gdx__approx_top;
  const int type = ws->point_type, n = ws->count;
  EXPECT_EQ(gdx__AddCBSNaturalBoundary(0, cyl, &count, &outer, &total, &sizes, &points, &uv), GDX_BADDATA);
  EXPECT_EQ(gdx__approx_top, ws);
  EXPECT_EQ(ws->point_type, type);
  EXPECT_EQ(ws->count, n);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(total, 5);
  gdx__Free(sizes);
  gdx__Free(points);
  gdx__Free(uv);
  /* A bound flagged as winding round u that never reaches the seam. */
  cbs_loops L{};
  L.current = -1;
  ASSERT_EQ(gdx__ReserveApproxPnts(3), 0);
  ws = gdx__approx_top;
  const double q[3][2] = {{1.2, 0.2}, {1.5, 0.3}, {2.2, 0.2}};
  for (int i = 0; i < 3; i++) {
    std::memcpy(ws->parms[i], q[i], sizeof(gdx_pair));
    ws->points[i][0] = ws->points[i][1] = ws->points[i][2] = 0;
  }
  ws->count = 3;
  EXPECT_EQ(gdx__AppendCBSLoopPoints(0, &L, 1, 0, 1, 0), GDX_BADDATA);
  EXPECT_EQ(L.loop_count, 0);
  EXPECT_EQ(L.total, 0);
  gdx__FreeCBSLoops(&L);
}

/* Every allocation made to fail in turn, on faces that take the seam
** roads: NOMEMORY (or success), nothing leaked, the stack as it was (or
** the caller's workspace popped, as a failing approximator does). */
TEST_F(CBSLoopsTest, AllocationFailuresLeaveTheStackBalanced) {
  const double T = 2 * kPi;
  MDA_PTR cyl = Cylinder(), sph = Sphere({0, 0, 0}, 2);
  const std::vector<std::pair<MDA_PTR, std::vector<MDA_PTR>>> faces = {
      {cyl, {Bound(cyl, Circle({T, 1.5}, 0.5, true, 24))}},
      {cyl, {Bound(cyl, Along(1, 0.0, T, 8)), Bound(cyl, Along(2, T, 0.0, 8)), Bound(cyl, Circle({T, 1.5}, 0.3, true, 24))}},
      {sph, {Bound(sph, Along(0.5, T, 0.0, 8))}},
      {sph, {Bound(sph, Circle({2, 0.2}, 0.4, true, 24))}},
  };
  for (size_t f = 0; f < faces.size(); f++) {
    SCOPED_TRACE(f);
    bool done = false;
    for (int k = 1; k < 2000 && !done; k++) {
      SCOPED_TRACE(k);
      ASSERT_EQ(Push(), 0);
      ASSERT_EQ(gdx_SetApproxTolerance(1e-2), 0);
      ASSERT_EQ(gdx_SetApproxMethod(GDX_APPROX_TOLERANCE), 0);
      gdx__fail_countdown = k;
      const MSG_ID st = Assemble(faces[f].first, faces[f].second);
      gdx__fail_countdown = -1;
      done = st == 0;
      if (!done) {
        EXPECT_EQ(st, GDX_NOMEMORY);
        EXPECT_EQ(loops.counts, nullptr);
        EXPECT_EQ(loops.total, 0);
      }
      EXPECT_LE(Depth(), 1);
      if (Depth() == 1) {
        EXPECT_EQ(gdx__approx_top->point_type, GDX_POINTS_ONLY);
      }
      while (Depth() > 0) gdx_PopApproxWorkspace();
      msg_DiscardPending();
    }
    EXPECT_TRUE(done);
  }
}

/* The outer-loop check on plane loops: (loops, seam-wrap flag) -> the
** outer loop named and the loop count after. */
TEST_F(CBSLoopsTest, OuterLoopCheckTable) {
  struct Case {
    const char *what;
    std::vector<std::vector<UV>> loops;
    int seam_u;
    int outer, count;
  };
  const std::vector<UV> hole = Box(0.4, 0.4, 0.6, 0.6, true), outer = Box(0.1, 0.1, 0.9, 0.9, false);
  const std::vector<Case> cases = {
      {"the first loop of positive area", {hole, outer, Box(0.2, 0.2, 0.3, 0.3, false)}, 0, 1, 3},
      {"holes only: the rectangle added last", {hole, Box(0.7, 0.7, 0.8, 0.8, true)}, 0, 2, 3},
      {"a seam-wrap flag: nothing changes", {hole}, 1, -1, 1},
      {"a lone loop of no area: left alone", {{{0.2, 0.2}, {0.5, 0.5}, {0.2, 0.2}}}, 0, -1, 1},
      {"a lone loop of area just below 0: left alone", {Box(0.2, 0.2, 0.2 + 1e-9, 0.2 + 1e-9, true)}, 0, -1, 1},
  };
  MDA_PTR plane = SlopedPlane();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Push(), 0);
    ASSERT_EQ(gdx_SetApproxTolerance(1e-3), 0);
    ASSERT_EQ(gdx_SetApproxMethod(GDX_APPROX_TOLERANCE), 0);
    ASSERT_EQ(gdx_SetApproxSettingsWord18(0), 0);
    cbs_loops L{};
    L.current = -1;
    for (const auto &l : c.loops) {
      std::vector<gdx_point> p(l.size());
      std::vector<gdx_pair> q(l.size());
      for (size_t i = 0; i < l.size(); i++) {
        std::memcpy(q[i], l[i].data(), sizeof(gdx_pair));
        const Pt P = OnSurf(plane, l[i][0], l[i][1]);
        std::memcpy(p[i], P.data(), sizeof(gdx_point));
      }
      ASSERT_EQ(gdx__AddCBSLoop(&L, (int64_t)l.size(), p.data(), q.data()), 0);
    }
    int32_t out = -1;
    EXPECT_EQ(gdx__CheckCBSOuterBoundary(0, plane, c.seam_u, 0, &out, &L.loop_count, &L.total, &L.counts, &L.points,
                                         &L.uv),
              0);
    EXPECT_EQ(out, c.outer);
    EXPECT_EQ(L.loop_count, c.count);
    if (c.count > (int)c.loops.size()) {
      /* (0,0) -> (1,0) -> (1,1) -> (0,1) -> (0,0), corners once. */
      const int64_t at = gdx__CBSLoopStart(&L, c.count - 1);
      const int n = L.counts[c.count - 1];
      int corners = 0;
      for (int i = 0; i < n - 1; i++)
        corners += (L.uv[at + i][0] == 0 || L.uv[at + i][0] == 1) && (L.uv[at + i][1] == 0 || L.uv[at + i][1] == 1);
      EXPECT_EQ(corners, 4);
      EXPECT_EQ((UV{L.uv[at][0], L.uv[at][1]}), (UV{0, 0}));
      EXPECT_EQ(std::memcmp(L.uv[at], L.uv[at + n - 1], sizeof(gdx_pair)), 0);
      EXPECT_NEAR(mth_PolygonArea(n, 2, L.uv[at]), 1.0, 1e-15);
    }
    gdx__FreeCBSLoops(&L);
    gdx_PopApproxWorkspace();
  }
}

/* A sphere holding only a hole: the natural boundary's pole edges are
** the pole repeated, one point for each sample of the widest parallel,
** with that parallel's u values; the seam stretches join them. */
TEST_F(CBSLoopsTest, PoleEdgesRepeatThePole) {
  MDA_PTR sph = Sphere({0, 0, 0}, 2);
  msg_ResetCounts();
  ASSERT_EQ(Assemble(sph, {Bound(sph, Circle({2, 0.2}, 0.4, true))}), 0);
  EXPECT_EQ(msg_MessageCount(GDX_MISSINGBNDRY), 0);
  ASSERT_EQ(loops.loop_count, 2);
  const int64_t at = gdx__CBSLoopStart(&loops, 1);
  const int n = loops.counts[1];
  for (double v : {0.0, 1.0}) {
    SCOPED_TRACE(v);
    const Pt pole = OnSurf(sph, 0.0, v);
    std::vector<double> us;
    for (int i = 0; i < n - 1; i++) /* the closing point is the first */
      if (loops.uv[at + i][1] == v) {
        us.push_back(loops.uv[at + i][0]);
        EXPECT_LE(Dist({loops.points[at + i][0], loops.points[at + i][1], loops.points[at + i][2]}, pole), 1e-12);
      }
    ASSERT_GE(us.size(), 8u);
    std::sort(us.begin(), us.end());
    EXPECT_EQ(us.front(), 0.0);
    EXPECT_EQ(us.back(), 1.0);
    EXPECT_EQ(std::adjacent_find(us.begin(), us.end()), us.end()) << "every u once";
  }
}

}  // namespace
