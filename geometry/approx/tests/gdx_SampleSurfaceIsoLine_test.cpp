/* One iso-line of every surface kind between two values: the first point
** at the first value, the last exactly at the second, the reverse request
** giving the same points reversed, every chord within the tolerance of
** the surface's own line and every pair evaluating to its point; the
** counts of straight lines, empty revolved lines, actual parameters and
** the refusals. */
#include <functional>

#include "geometry/approx/gdx_approx.h"
#include "surf_layout_fixture.h"

namespace {

class IsoLineTest : public SurfLayoutTest {
 protected:
  static Layout Sample(MDA_PTR s, int mode, int direction, double c, double a, double b, const Settings &set = {}) {
    Configure(set);
    Layout l = Read(gdx__SampleSurfaceIsoLine(mode, s, direction, c, a, b));
    EXPECT_EQ(gdx__approx_top->run_start, 0);
    gdx_PopApproxWorkspace();
    return l;
  }
  static Pt At(MDA_PTR s, double u, double v) {
    Pt p{};
    EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, u, v, p.data()), 0);
    return p;
  }
  /* A rectangular trimmed stretch of base (sense 1: along the base). */
  MDA_PTR Trim(MDA_PTR base, double u0, double u1, double v0, double v1, int u_sense = 1) {
    return Make<gdx_rect_trim_surf>(GDX_RECT_TRIM_SURF, [](gdx_rect_trim_surf *) {}, [=](gdx_rect_trim_surf *r) {
      r->u_sense = (char)u_sense;
      r->v_sense = 1;
      r->u0 = u0;
      r->u1 = u1;
      r->v0 = v0;
      r->v1 = v1;
      r->surface = base;
    });
  }
  /* A sampler called on the locked record of s, read back. */
  static Layout Direct(MDA_PTR s, const std::function<MSG_ID(const void *)> &call) {
    Configure({});
    void *rec = nullptr;
    EXPECT_EQ(mda_LockEntity(0, s, &rec), 0);
    Layout l = Read(call(rec));
    EXPECT_EQ(mda_UnlockEntity(0, s), 0);
    gdx_PopApproxWorkspace();
    return l;
  }
  /* The largest distance of the surface's line between neighbouring
  ** points from their chord. */
  static double Chords(MDA_PTR s, const Layout &l, int direction) {
    double worst = 0;
    const int run = direction == 0 ? 1 : 0;
    for (size_t i = 0; i + 1 < l.pts.size(); i++)
      for (int k = 1; k < 16; k++) {
        std::array<double, 2> uv = l.uv[i];
        uv[run] += k / 16.0 * (l.uv[i + 1][run] - l.uv[i][run]);
        const Pt q = At(s, uv[0], uv[1]), &A = l.pts[i], &B = l.pts[i + 1];
        const Pt d = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const double t =
            dd > 0 ? std::clamp(((q[0] - A[0]) * d[0] + (q[1] - A[1]) * d[1] + (q[2] - A[2]) * d[2]) / dd, 0.0, 1.0) : 0;
        worst = std::max(worst, Dist(q, {A[0] + t * d[0], A[1] + t * d[1], A[2] + t * d[2]}));
      }
    return worst;
  }
};

TEST_F(IsoLineTest, EveryKindRunsFromTheFirstValueToTheSecondEitherWay) {
  const double tol = 1e-3, pi = kPi;
  const Pt c = {1, -2, 0.5};
  MDA_PTR plane = SlopedPlane();
  MDA_PTR cylinder = OnZ<gdx_cylinder>(GDX_CYLINDER, c, [](gdx_cylinder *s) {
    s->radius = 2;
    s->top_parm = 3;
  });
  MDA_PTR cone = OnZ<gdx_cone>(GDX_CONE, c, [](gdx_cone *s) {
    s->radius = 1;
    s->angle = 0.3;
    s->top_parm = 2;
  });
  MDA_PTR arc = Arc(1, 1, 0, 2, 0, pi);
  struct Case {
    std::string what;
    MDA_PTR s;
    double allowed; /* in tolerances */
  };
  const std::vector<Case> cases = {
      {"plane", plane, 1},
      {"cylinder", cylinder, 1},
      {"cone", cone, 1},
      {"sphere", Sphere(c, 2), 1},
      {"torus", Torus(c, 5, 1), 1},
      {"thin torus", Torus(c, 100, 1), 1},
      {"NURB sphere octant", Stored(SphereOctant(2)), 1},
      {"bicubic spline", Stored(PolySplineSurf([](int a, int b, int d) {
         return d == 0 ? (a == 1 && b == 0) : d == 1 ? (a == 0 && b == 1) : 0.3 * (a == 2 && b == 0) + 0.2 * (a == 1 && b == 1) + 0.1 * (a == 3 && b == 0);
       }, {0, 1, 2}, {0, 1, 2})), 2},
      {"ruled between a segment and an arc", Ruled(Polyline({{0, 0, 0}, {4, 0, 0}}), Arc(2, 1, 1, 2, pi, 2 * pi), 1), 1},
      {"revolved segment", Rev(Polyline({{2, 0, 0}, {3, 0, 5}}), {0, 0, 0}, {0, 0, 1}, 0, 1.5 * pi), 1},
      {"extruded arc", Ext(arc, {0.6, 0, 0.8}, 3), 1},
      {"offset of a plane", OffsetSurf(plane, 0.5), 1},
      /* Trimmed stretches of each base with a sampler of its own. */
      {"trimmed plane", Trim(plane, 0.5, 3.5, 0.2, 2.5), 1},
      {"trimmed cylinder", Trim(cylinder, 0.5, 4, 0.5, 2.5), 1},
      {"trimmed cone", Trim(cone, 1, 5, 0.2, 1.8), 1},
      {"trimmed sphere", Trim(Sphere(c, 2), 0.3, 5, -1.2, 1.0), 1},
      {"trimmed torus, u against the base", Trim(Torus(c, 5, 1), 5, 1, 0.5, 4, 0), 1},
      /* Trims across the closed base's seam: along the base from 5.5 on
      ** past 2 pi to 0.5, against it from 0.5 down past 0 to 5.5. */
      {"trimmed cylinder across the seam", Trim(cylinder, 5.5, 0.5, 0.5, 2.5), 1},
      {"trimmed sphere across the seam", Trim(Sphere(c, 2), 5, 1, -1.2, 1.0), 1},
      {"trimmed torus across the seam, u against the base", Trim(Torus(c, 5, 1), 0.5, 5.5, 0.5, 4, 0), 1},
      {"trimmed bounded extrusion", Trim(Ext(arc, {0.6, 0, 0.8}, 3), 0.1, 0.8, 0.5, 2.5), 1},
      {"trimmed unbounded extrusion", Trim(Ext(arc, {0, 0.6, 0.8}, 0), 0.3, 2.5, -1, 2), 1},
  };
  for (const Case &k : cases)
    for (int direction : {0, 1})
      for (double fixed : {0.0, 0.35, 0.9}) {
        SCOPED_TRACE(k.what + ", direction " + std::to_string(direction) + " at " + std::to_string(fixed));
        const int run = direction == 0 ? 1 : 0;
        const Layout up = Sample(k.s, 1, direction, fixed, 0.2, 0.9);
        ASSERT_EQ(up.status, 0);
        ASSERT_GE(up.pts.size(), 2u);
        EXPECT_NEAR(up.uv.front()[run], 0.2, 1e-15);
        EXPECT_EQ(up.uv.back()[run], 0.9);
        for (size_t i = 0; i < up.pts.size(); i++) {
          EXPECT_NEAR(up.uv[i][1 - run], fixed, 1e-15) << i;
          EXPECT_LE(Dist(up.pts[i], At(k.s, up.uv[i][0], up.uv[i][1])), 1e-9 * 10) << i;
        }
        EXPECT_LE(Chords(k.s, up, direction), k.allowed * tol);
        /* Asked the other way: the same points, last first. */
        const Layout down = Sample(k.s, 1, direction, fixed, 0.9, 0.2);
        ASSERT_EQ(down.status, 0);
        ASSERT_EQ(down.pts.size(), up.pts.size());
        for (size_t i = 0; i < up.pts.size(); i++) {
          EXPECT_EQ(down.pts[i], up.pts[up.pts.size() - 1 - i]) << i;
          EXPECT_EQ(down.uv[i], up.uv[up.pts.size() - 1 - i]) << i;
        }
      }
}

TEST_F(IsoLineTest, CountsActualValuesAndRefusals) {
  const double pi = kPi;
  MDA_PTR plane = SlopedPlane(), torus = Torus({0, 0, 0}, 5, 1);
  MDA_PTR rev = Rev(Polyline({{2, 0, 0}, {3, 0, 5}}), {0, 0, 0}, {0, 0, 1}, 0, pi);
  /* Straight lines of a plane: their ends, or the number of points. */
  EXPECT_EQ(Sample(plane, 1, 0, 0.5, 0, 1).pts.size(), 2u);
  EXPECT_EQ(Sample(plane, 1, 1, 0.5, 0, 1, {GDX_APPROX_NUM_POINTS, 1e-3, 7}).pts.size(), 7u);
  /* A revolved line of no length adds nothing. */
  const Layout none = Sample(rev, 1, 0, 0.5, 0.4, 0.4);
  EXPECT_EQ(none.status, 0);
  EXPECT_TRUE(none.pts.empty());
  /* Values in the surface's own units give the points of the normalised
  ** ones: a torus in radians, a plane in its lengths. */
  struct Twin {
    MDA_PTR s;
    double scale_c, scale_run;
    int direction;
  };
  /* A trimmed surface's own values run over its trimmed lengths (3 and 2). */
  MDA_PTR trimmed = Trim(torus, 4, 1, 0.5, 2.5, 0);
  for (const Twin &t : {Twin{torus, 2 * pi, 2 * pi, 0}, Twin{torus, 2 * pi, 2 * pi, 1}, Twin{plane, 3, 4, 1},
                        Twin{trimmed, 3, 2, 0}, Twin{trimmed, 2, 3, 1}}) {
    const Layout n = Sample(t.s, 1, t.direction, 0.3, 0.1, 0.8);
    const Layout a = Sample(t.s, 0, t.direction, 0.3 * t.scale_c, 0.1 * t.scale_run, 0.8 * t.scale_run);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(a.pts.size(), n.pts.size());
    for (size_t i = 0; i < n.pts.size(); i++) {
      EXPECT_LE(Dist(a.pts[i], n.pts[i]), 1e-12) << i;
      EXPECT_NEAR(a.uv[i][0], n.uv[i][0], 1e-15) << i;
      EXPECT_NEAR(a.uv[i][1], n.uv[i][1], 1e-15) << i;
    }
  }
  /* A trimmed surface over a base without a sampler of its own. */
  MDA_PTR rts = Trim(rev, 0, 1, 0, 1);
  struct Row {
    std::string what;
    MDA_PTR s;
    MSG_ID status;
  };
  for (const Row &r : {Row{"a curve", Arc(0, 0, 0, 1, 0, 1), GDX_ENTITYNOTSURFACE},
                       Row{"a trimmed surface of revolution", rts, GDX_ENTITYNOTSUPPORTED}}) {
    SCOPED_TRACE(r.what);
    const Layout l = Sample(r.s, 1, 0, 0.5, 0, 1);
    EXPECT_EQ(l.status, r.status);
    EXPECT_TRUE(l.pts.empty());
    EXPECT_EQ(Depth(), 0);
  }
}

}  // namespace

namespace {

/* Samplers called straight, not through the dispatcher, also run from a
** to b either way: asked from b down to a, the points of a to b reversed. */
TEST_F(IsoLineTest, SamplersCalledStraightRunDownwardsToo) {
  const double pi = kPi;
  MDA_PTR ext = Ext(Arc(1, 1, 0, 2, 0, pi), {0.6, 0, 0.8}, 3);
  MDA_PTR rev = Rev(Arc(3, 0, 0, 1, -1, 1.5), {0, 0, 0}, {0, 0, 1}, 0, 1.5 * pi);
  MDA_PTR rts = Trim(Sphere({0, 0, 0}, 2), 0.5, 5, -1, 1.2);
  using Call = std::function<MSG_ID(const void *, double, double)>;
  struct Case {
    std::string what;
    MDA_PTR s;
    Call call;
  };
  const std::vector<Case> cases = {
      {"extruded curve at a height", ext,
       [](const void *r, double a, double b) {
         return gdx__SampleExtSurfIsoLine(1, (const gdx_ext_surf *)r, 1, 0.4, a, b);
       }},
      {"revolved circle", rev,
       [](const void *r, double a, double b) {
         return gdx__SampleRevSurfIsoLine(1, (const gdx_rev_surf *)r, 0, 0.3, a, b);
       }},
      {"revolved curve at an angle", rev,
       [](const void *r, double a, double b) {
         return gdx__SampleRevSurfIsoLine(1, (const gdx_rev_surf *)r, 1, 0.6, a, b);
       }},
      {"trimmed sphere's parallel", rts,
       [](const void *r, double a, double b) {
         return gdx__SampleRTSIsoLine(1, (const gdx_rect_trim_surf *)r, 1, 0.7, a, b);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const Layout up = Direct(k.s, [&](const void *r) { return k.call(r, 0.15, 0.85); });
    const Layout down = Direct(k.s, [&](const void *r) { return k.call(r, 0.85, 0.15); });
    ASSERT_EQ(up.status, 0);
    ASSERT_EQ(down.status, 0);
    ASSERT_GE(up.pts.size(), 3u);
    ASSERT_EQ(down.pts.size(), up.pts.size());
    for (size_t i = 0; i < up.pts.size(); i++) {
      EXPECT_LE(Dist(down.pts[i], up.pts[up.pts.size() - 1 - i]), 1e-12) << i;
      EXPECT_NEAR(down.uv[i][0], up.uv[up.pts.size() - 1 - i][0], 1e-15) << i;
      EXPECT_NEAR(down.uv[i][1], up.uv[up.pts.size() - 1 - i][1], 1e-15) << i;
    }
  }
}

}  // namespace
