/* Approximation of whole offset surfaces: every point on the closed-form
** offset and at its own pair, every chord of a line within the tolerance,
** over a plane, a sphere (both sides), a torus, cylinders made by
** extrusion (square and slanted) and by revolution, a NURB sphere and
** nested offsets; the grids of bounded-surface mode; the base sphere's
** record untouched; the counts and the refusals. */
#include <cstring>
#include <functional>

#include "geometry/approx/gdx_approx.h"
#include "surf_layout_fixture.h"

namespace {

/* Distance of a point from the exact offset surface (u, v: its pair). */
using Away = std::function<double(const Pt &, double, double)>;

class OffsetSurfTest : public SurfLayoutTest {
 protected:
  /* The offset approximated through the surface dispatch. */
  static Layout Approx(MDA_PTR offset, const Settings &s) {
    Configure(s);
    void *rec = nullptr;
    EXPECT_EQ(mda_LockEntity(0, offset, &rec), 0);
    Layout l = Read(gdx__ApproxSurface(0, rec));
    EXPECT_EQ(gdx__approx_top->run_start, 0);
    EXPECT_EQ(mda_UnlockEntity(0, offset), 0);
    gdx_PopApproxWorkspace();
    return l;
  }
  /* Every point on the offset and at its pair (the offset's evaluator);
  ** with chords, every chord of a run within tol of the offset. */
  static void Expect(MDA_PTR offset, const Layout &l, const Away &away, double size, double tol, bool chords) {
    ASSERT_EQ(l.status, 0);
    ASSERT_FALSE(l.pts.empty());
    for (size_t i = 0; i < l.pts.size(); i++) {
      EXPECT_LE(away(l.pts[i], l.uv[i][0], l.uv[i][1]), 1e-9 * size) << i;
      Pt p;
      ASSERT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, offset, l.uv[i][0], l.uv[i][1], p.data()), 0);
      EXPECT_LE(Dist(p, l.pts[i]), 1e-9 * size) << i;
    }
    if (!chords) return;
    double worst = 0;
    for (size_t r = 0; r < l.runs.size(); r++)
      for (int i = r ? l.runs[r - 1] : 0; i + 1 < l.runs[r]; i++)
        for (int k = 1; k < 8; k++) {
          const double f = k / 8.0;
          const Pt &a = l.pts[i], &b = l.pts[i + 1];
          worst = std::max(worst, away({a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])},
                                       l.uv[i][0] + f * (l.uv[i + 1][0] - l.uv[i][0]),
                                       l.uv[i][1] + f * (l.uv[i + 1][1] - l.uv[i][1])));
        }
    EXPECT_LE(worst, tol);
  }
};

double FromCentre(const Pt &p, const Pt &c, double R) {
  return std::fabs(std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]) - R);
}
/* From the cylinder of radius R about the line through c along z. */
double FromZCylinder(const Pt &p, const Pt &c, double R) { return std::fabs(std::hypot(p[0] - c[0], p[1] - c[1]) - R); }

TEST_F(OffsetSurfTest, PointsAndChordsLieOnTheClosedFormOffsets) {
  const double tol = 1e-3, pi = kPi;
  const Pt c = {1, -2, 0.5};
  MDA_PTR plane = SlopedPlane();
  const Away off_plane = [](const Pt &p, double, double) {
    return std::fabs((p[1] - 2) * 0.6 + (p[2] - 3) * 0.8 - 0.7);
  };
  /* A slanted extrusion of the circle of radius 2 about the origin in
  ** z = 0: the offset point is the base point moved by the distance
  ** square to both the extrusion and the circle's tangent. */
  const Pt E = {0.6, 0, 0.8};
  const Away slanted = [E](const Pt &p, double u, double v) {
    const double a = 2 * kPi * u, T[3] = {-std::sin(a), std::cos(a), 0};
    const Pt b = {2 * std::cos(a) + 2 * v * E[0], 2 * std::sin(a), 2 * v * E[2]};
    const Pt w = {p[0] - b[0], p[1] - b[1], p[2] - b[2]};
    return std::fabs(std::hypot(w[0], w[1], w[2]) - 0.5) + std::fabs(w[0] * E[0] + w[2] * E[2]) +
           std::fabs(w[0] * T[0] + w[1] * T[1]);
  };
  /* The NURB sphere octant's offset side is read off the evaluator. */
  MDA_PTR nsphere = OffsetSurf(Stored(SphereOctant(2)), 0.5);
  Pt mid;
  ASSERT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, nsphere, 0.5, 0.5, mid.data()), 0);
  const double Rs = std::hypot(mid[0], mid[1], mid[2]);
  EXPECT_TRUE(std::fabs(Rs - 2.5) < 1e-9 || std::fabs(Rs - 1.5) < 1e-9) << Rs;
  struct Case {
    std::string what;
    MDA_PTR offset;
    Away away;
    bool chords;
  };
  const std::vector<Case> cases = {
      {"plane", OffsetSurf(plane, 0.7), off_plane, true},
      {"offset 0.3 of an offset 0.4 of a plane", OffsetSurf(OffsetSurf(plane, 0.4), 0.3), off_plane, true},
      {"sphere, outwards", OffsetSurf(Sphere(c, 2), 0.5), [c](const Pt &p, double, double) { return FromCentre(p, c, 2.5); },
       true},
      {"sphere, inwards", OffsetSurf(Sphere(c, 2), -0.5), [c](const Pt &p, double, double) { return FromCentre(p, c, 1.5); },
       true},
      {"torus", OffsetSurf(Torus(c, 5, 1), 0.5),
       [c](const Pt &p, double, double) {
         return std::fabs(std::hypot(std::hypot(p[0] - c[0], p[1] - c[1]) - 5, p[2] - c[2]) - 1.5);
       },
       true},
      {"extruded circle, v_parm 3", OffsetSurf(Ext(Arc(1, 1, 0, 2, 0, 2 * pi), {0, 0, 1}, 3), 0.5),
       [](const Pt &p, double, double) {
         return FromZCylinder(p, {1, 1, 0}, 2.5) + (p[2] < -1e-12 || p[2] > 3 + 1e-12);
       },
       true},
      {"slanted extrusion", OffsetSurf(Ext(Arc(0, 0, 0, 2, 0, 2 * pi), {E[0], E[1], E[2]}, 2), 0.5), slanted, false},
      /* A segment parallel to the axis turned about it: the normal points
      ** at the axis. */
      {"revolved segment", OffsetSurf(Rev(Polyline({{2, 0, 0}, {2, 0, 5}}), {0, 0, 0}, {0, 0, 1}, 0, 2 * pi), 0.5),
       [](const Pt &p, double, double) { return FromZCylinder(p, {0, 0, 0}, 1.5); }, true},
      {"NURB sphere octant, its pole included", nsphere,
       [Rs](const Pt &p, double, double) { return FromCentre(p, {0, 0, 0}, Rs); }, true},
  };
  for (const Case &k : cases)
    for (bool grid : {false, true}) {
      SCOPED_TRACE(k.what + (grid ? ", grid" : ", mesh"));
      const Layout l = Approx(k.offset, {GDX_APPROX_TOLERANCE, tol, 0, grid});
      Expect(k.offset, l, k.away, 10, tol, k.chords && !grid);
      if (grid) {
        /* Rows of one length, each point joined to its neighbour in the
        ** row before. */
        ASSERT_GE(l.runs.size(), 2u);
        const int len = l.runs[0];
        for (size_t r = 0; r < l.runs.size(); r++) EXPECT_EQ(l.runs[r], (int)(r + 1) * len);
        EXPECT_EQ(l.edges, (int)(l.runs.size() - 1) * len);
      } else {
        EXPECT_EQ(l.runs.size(), 10u);
      }
    }
  /* Offsets of 1 and then 2 lay the points of one offset of 3. */
  for (bool grid : {false, true}) {
    const Layout nested = Approx(OffsetSurf(OffsetSurf(plane, 1), 2), {GDX_APPROX_TOLERANCE, tol, 0, grid});
    const Layout once = Approx(OffsetSurf(plane, 3), {GDX_APPROX_TOLERANCE, tol, 0, grid});
    ASSERT_EQ(nested.status, 0);
    ASSERT_EQ(nested.pts.size(), once.pts.size());
    for (size_t i = 0; i < once.pts.size(); i++) EXPECT_LE(Dist(nested.pts[i], once.pts[i]), 1e-12) << i;
    EXPECT_EQ(nested.runs, once.runs);
  }
}

/* The sphere's record is never written: its bytes are the same after an
** approximation and after a failed one. */
TEST_F(OffsetSurfTest, BaseRecordIsUntouched) {
  MDA_PTR sphere = Sphere({0.1, 0.2, 0.3}, 0.7);
  MDA_PTR torus = Torus({0.1, 0.2, 0.3}, 3, 0.7);
  auto bytes = [](MDA_PTR p, size_t n) {
    void *rec = nullptr;
    EXPECT_EQ(mda_LockEntity(0, p, &rec), 0);
    std::vector<unsigned char> b((const unsigned char *)rec, (const unsigned char *)rec + n);
    EXPECT_EQ(mda_UnlockEntity(0, p), 0);
    return b;
  };
  for (MDA_PTR base : {sphere, torus}) {
    const size_t n = base == sphere ? sizeof(gdx_sphere) : sizeof(gdx_torus);
    const std::vector<unsigned char> before = bytes(base, n);
    /* 0.1 does not come back from 0.7 + 0.1 - 0.1 in binary. */
    for (double d : {0.1, -0.3, -0.7})
      for (bool grid : {false, true}) {
        SCOPED_TRACE(d);
        const Layout l = Approx(OffsetSurf(base, d), {GDX_APPROX_TOLERANCE, 1e-3, 0, grid});
        EXPECT_EQ(l.status, d == -0.7 ? GDX_OFFSETISPNT : 0);
        EXPECT_EQ(bytes(base, n), before);
      }
  }
}

TEST_F(OffsetSurfTest, CountsAndRefusals) {
  MDA_PTR plane = SlopedPlane();
  MDA_PTR cylinder = OnZ<gdx_cylinder>(GDX_CYLINDER, {0, 0, 0}, [](gdx_cylinder *s) {
    s->radius = 1;
    s->top_parm = 2;
  });
  MDA_PTR cone = OnZ<gdx_cone>(GDX_CONE, {0, 0, 0}, [](gdx_cone *s) {
    s->radius = 1;
    s->angle = 0.2;
    s->top_parm = 2;
  });
  MDA_PTR no_patches = Make<gdx_spline_surf>(GDX_SPLINE_SURF, [](gdx_spline_surf *) {}, [](gdx_spline_surf *) {});
  struct Row {
    std::string what;
    MDA_PTR offset;
    Settings settings;
    MSG_ID status;
    int points, runs; /* -1: not counted */
  };
  const std::vector<Row> rows = {
      {"plane, by tolerance: two points a line", OffsetSurf(plane, 1), {GDX_APPROX_TOLERANCE, 1e-3}, 0, 20, 10},
      {"plane, three points a line", OffsetSurf(plane, 1), {GDX_APPROX_NUM_POINTS, 1e-3, 3}, 0, 30, 10},
      {"plane grid, by tolerance", OffsetSurf(plane, 1), {GDX_APPROX_TOLERANCE, 1e-3, 0, true}, 0, 4, 2},
      {"plane grid, three points a line", OffsetSurf(plane, 1), {GDX_APPROX_NUM_POINTS, 1e-3, 3, true}, 0, 9, 3},
      {"spline surface without patches", OffsetSurf(no_patches, 1), {}, 0, 0, 0},
      {"cylinder", OffsetSurf(cylinder, 1), {}, GDX_ENTITYNOTSUPPORTED, 0, 0},
      {"cylinder grid", OffsetSurf(cylinder, 1), {GDX_APPROX_TOLERANCE, 1e-3, 0, true}, GDX_ENTITYNOTSUPPORTED, 0, 0},
      {"cone", OffsetSurf(cone, 1), {}, GDX_ENTITYNOTSUPPORTED, 0, 0},
      {"sphere under an offset of an offset", OffsetSurf(OffsetSurf(Sphere({0, 0, 0}, 2), 1), 1), {},
       GDX_ENTITYNOTSUPPORTED, 0, 0},
      {"its grid", OffsetSurf(OffsetSurf(Sphere({0, 0, 0}, 2), 1), 1), {GDX_APPROX_NUM_POINTS, 1e-3, 3, true},
       GDX_ENTITYNOTSUPPORTED, 0, 0},
      {"torus tube offset to nothing", OffsetSurf(Torus({0, 0, 0}, 3, 1), -1), {}, GDX_OFFSETISPNT, 0, 0},
      {"a curve for a base", OffsetSurf(Arc(0, 0, 0, 1, 0, 1), 1), {}, GDX_ENTITYNOTSURFACE, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    const Layout l = Approx(r.offset, r.settings);
    EXPECT_EQ(l.status, r.status);
    EXPECT_EQ((int)l.pts.size(), r.points);
    EXPECT_EQ((int)l.runs.size(), r.runs);
    EXPECT_EQ(Depth(), 0);
  }
  /* An offset whose chain of offsets comes back to itself. */
  MDA_PTR loop = OffsetSurf(plane, 1);
  Change<gdx_offset_surf>(loop, [loop](gdx_offset_surf *s) { s->surface = loop; });
  const Layout l = Approx(loop, {});
  EXPECT_EQ(l.status, GDX_BADDATA);
  EXPECT_TRUE(l.pts.empty());
  EXPECT_EQ(Depth(), 0);
}

}  // namespace
