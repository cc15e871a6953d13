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
#include "geometry/gdx_cbs.h"
#include "geometry/gdx_loop.h"
#include "toolkit/mth/mth.h"

namespace {

using UV = std::array<double, 2>;

class CBSLoopsTest : public CompEdgeFixture {
 protected:
  void TearDown() override {
    gdx__FreeCBSLoops(&loops);
    CompEdgeFixture::TearDown();
  }
  /* A bound: one closed polyline in the surface's own parameter units. */
  MDA_PTR Bound(MDA_PTR surface, const std::vector<UV> &uv) {
    std::vector<std::array<double, 3>> p;
    for (const UV &q : uv) p.push_back({q[0], q[1], 0});
    return Composite({{1, Edge(surface, 0, Polyline(p), false)}});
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
  void CheckLoops(MDA_PTR surface, double size, double tol) {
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
        EXPECT_LE(Dist({P[i][0], P[i][1], P[i][2]}, s), 1e-9 * size);
        if (i == 0) continue;
        /* The chord keeps to the surface between its pairs. */
        const Pt m = {(P[i - 1][0] + P[i][0]) / 2, (P[i - 1][1] + P[i][1]) / 2, (P[i - 1][2] + P[i][2]) / 2};
        const Pt sm = OnSurf(surface, Reduce((q[i - 1][0] + q[i][0]) / 2, closed[0]),
                             Reduce((q[i - 1][1] + q[i][1]) / 2, closed[1]));
        EXPECT_LE(Dist(m, sm), tol * 1.01) << q[i - 1][0] << "," << q[i - 1][1] << " -> " << q[i][0] << ","
                                           << q[i][1];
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
  std::vector<MDA_PTR> bounds;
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
      {"plane: square outer loop, circular hole", plane, 4,
       {Bound(plane, Box(1, 0.5, 3, 2.5, false)), Bound(plane, Circle({2, 1.5}, 0.5, true))}, 2, 0,
       (2.0 * 2.0 - disc * 0.25) / 12, 0},
      {"plane: a hole only", plane, 4, {Bound(plane, Circle({2, 1.5}, 0.5, true))}, 2, 1, 1 - disc * 0.25 / 12, 1},
      {"plane: a lone clockwise loop", plane, 4, {Bound(plane, Box(1, 0.5, 3, 2.5, true))}, 2, 1, 1 - 4.0 / 12, 1},
      {"cylinder: a hole across the seam", cyl, 2, {Bound(cyl, Circle({T, 1.5}, 0.5, true))}, 1, 0,
       1 - disc * 0.25 / (T * 3), 1},
      {"cylinder: a band between two circles round it", cyl, 2,
       {Bound(cyl, Along(1, 0.0, T)), Bound(cyl, Along(2, T, 0.0))}, 1, 0, 1.0 / 3, 0},
      {"cylinder: a band and a hole away from the seam", cyl, 2,
       {Bound(cyl, Along(1, 0.0, T)), Bound(cyl, Along(2, T, 0.0)), Bound(cyl, Circle({3, 1.5}, 0.3, true))}, 2, 0,
       1.0 / 3 - disc * 0.09 / (T * 3), 0},
      {"cylinder: a band and a hole across the seam", cyl, 2,
       {Bound(cyl, Along(1, 0.0, T)), Bound(cyl, Along(2, T, 0.0)), Bound(cyl, Circle({T, 1.5}, 0.3, true))}, 1, 0,
       1.0 / 3 - disc * 0.09 / (T * 3), 0},
      {"sphere: the cap above latitude 0.5 cut off", sph, 2, {Bound(sph, Along(0.5, T, 0.0))}, 1, 0, cap, 0},
      {"sphere: the cap below latitude 0.5 cut off", sph, 2, {Bound(sph, Along(0.5, 0.0, T))}, 1, 0, 1 - cap, 0},
      {"sphere: a hole only", sph, 2, {Bound(sph, Circle({2, 0.2}, 0.4, true))}, 2, 1,
       1 - disc * 0.16 / (T * kPi), 0},
      {"torus: a hole across both seams", tor, 4, {Bound(tor, Circle({T, T}, 0.4, true))}, 1, 0,
       1 - disc * 0.16 / (T * T), 0},
      {"torus: a hole away from the seams", tor, 4, {Bound(tor, Circle({3, 3}, 0.4, true))}, 2, 1,
       1 - disc * 0.16 / (T * T), 0},
      {"NURB cylinder: a hole across the seam", ncyl, 2,
       {Bound(ncyl, Circle({nr[0] + 0.5 * nu, nr[3]}, 0.2 * nu, true))}, 1, 0,
       1 - disc * 0.04 * nu * nu / (nu * nv), 1},
      {"NURB cylinder: a band round it (closed in v: lines along v)", ncyl, 2,
       {Bound(ncyl, {{nr[0] + 0.7 * nu, nr[2]}, {nr[0] + 0.7 * nu, nr[3]}}),
        Bound(ncyl, {{nr[0] + 0.2 * nu, nr[3]}, {nr[0] + 0.2 * nu, nr[2]}})},
       1, 0, 0.5, 0},
  };
  for (const RegionCase &c : cases) {
    SCOPED_TRACE(c.what);
    msg_ResetCounts();
    ASSERT_EQ(Assemble(c.surface, c.bounds, tol), 0);
    EXPECT_EQ(msg_MessageCount(GDX_MISSINGBNDRY), c.warnings);
    ASSERT_EQ(loops.loop_count, c.loop_count);
    CheckLoops(c.surface, c.size, tol);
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
    EXPECT_NEAR(region, c.region, 1e-6);
    EXPECT_EQ(Depth(), 1);
    gdx_PopApproxWorkspace();
  }
}

}  // namespace
