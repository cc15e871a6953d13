/*
** gdx_ProjectTrimmedAndUnbounded_test.cpp -- projection onto trimmed
** surfaces over bases without a closed form (through their sub-surface)
** and onto extrusions without bounds (through a bounded copy), against
** dense sampling.
*/
#include "geometry/extract/tests/iso_fixture.h"

namespace {

class ProjTrim : public IsoTest {
 public:
  MDA_PTR Wavy() { return Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 1, 3, 1, 1, 1.5, 3.5, 1, 2, 0.5, 3, 1, 3, 1.2, 2.5, 1, 4, 1, 3, 1}); }
};

/* A base and the stretch [ua, ub] x [va, vb] its trims cover. */
struct Base {
  const char *name;
  std::function<MDA_PTR(ProjTrim *)> make;
  double ua, ub, va, vb;
};

/* The nearest of n x n points of the surface (normalised grid). */
double NearestSample(MDA_PTR s, const V3 &P, int n) {
  double best = 1e300;
  for (int i = 0; i <= n; i++)
    for (int j = 0; j <= n; j++) best = std::min(best, Dist(P, IsoTest::SurfPnt(s, (double)i / n, (double)j / n, GDX_PARM_NORMALISED)));
  return best;
}

TEST_F(ProjTrim, ProjectionOntoTrimsOverAnyBase) {
  const std::vector<Base> bases = {
      {"cone", [](ProjTrim *t) { return t->Cone(1.0, 0.4, 3); }, 0.5, 4, 0.2, 2.5 },
      {"revolution", [](ProjTrim *t) { return t->Rev(t->Profile(), {0, 0, 0}, {0, 0, 1}, 0.3, 2.5); }, 0.1, 0.8, 0.5, 2 },
      {"ruled", [](ProjTrim *t) { return t->Ruled(t->Wavy(), t->KinkedRail(), 1); }, 0.1, 0.6, 0.2, 0.7 },
      {"NURB", [](ProjTrim *t) { return t->NurbSurf(3, 2, 6, 4); }, 0.2, 0.7, 0.1, 0.6 },
  };
  for (const auto &b : bases) {
    SCOPED_TRACE(b.name);
    const MDA_PTR rts = TrimOf(b.make(this), 0, 1, b.ub, b.ua, b.va, b.vb);
    const V3 on = SurfPnt(rts, 0.37, 0.61, GDX_PARM_NORMALISED);
    const V3 n = UnitNormal(rts, 0.37, 0.61);
    const V3 targets[] = {{on[0] + 0.05 * n[0], on[1] + 0.05 * n[1], on[2] + 0.05 * n[2]}, {9, -7, 6}};
    for (const V3 &P : targets) {
      const int before = Entities();
      const double tol = MODEL_SPACE_PNT_TOL;
      V3 foot{};
      double u = -1, v = -1;
      gdx_rect_mesh *grid = nullptr;
      const MSG_ID st = gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, rts, &grid, P.data(), 0.5, 0.5, 20, foot.data(), &u, &v);
      if (grid) mda_FreeMemory(0, grid);
      EXPECT_TRUE(st == 0 || st == GDX_NOCONVERGE) << st;
      EXPECT_EQ(MODEL_SPACE_PNT_TOL, tol);
      EXPECT_EQ(Entities(), before);
      EXPECT_LE(Dist(foot, SurfPnt(rts, u, v, GDX_PARM_NORMALISED)), 1e-9);
      EXPECT_LE(Dist(P, foot), NearestSample(rts, P, 80) + 1e-7);
    }
  }
}

TEST_F(ProjTrim, ProjectionOntoUnboundedExtrusions) {
  struct {
    const char *name;
    std::array<double, 3> dir;
  } cases[] = {{"upright", {0, 0, 2}}, {"oblique", {0.6, -0.4, 1.1}}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MDA_PTR g = Wavy();
    const MDA_PTR s = Ext(g, c.dir, -1);
    const V3 E = {c.dir[0], c.dir[1], c.dir[2]};
    const double EE = E[0] * E[0] + E[1] * E[1] + E[2] * E[2];
    for (const V3 &P : {V3{2.5, 3, 1}, V3{-3, 8, 40}, V3{1.2, 0.4, -25}}) {
      /* The nearest point over dense curve samples, exact along the rulings. */
      double best = 1e300;
      for (int k = 0; k <= 4000; k++) {
        const V3 C = CurvePnt(g, k / 4000.0);
        const V3 d = {P[0] - C[0], P[1] - C[1], P[2] - C[2]};
        const double w = (d[0] * E[0] + d[1] * E[1] + d[2] * E[2]) / EE;
        best = std::min(best, Dist(P, {C[0] + w * E[0], C[1] + w * E[1], C[2] + w * E[2]}));
      }
      const int before = Entities();
      V3 foot{}, foot_n{};
      double u = 0, v = 0, un = 0, vn = 0;
      gdx_rect_mesh *grid = nullptr;
      MSG_ID st = gdx_ProjectPointSurface(0, model, s, &grid, P.data(), 0, 0, 20, foot.data(), &u, &v);
      EXPECT_TRUE(st == 0 || st == GDX_NOCONVERGE) << st;
      st = gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, s, &grid, P.data(), 0, 0, 20, foot_n.data(), &un, &vn);
      EXPECT_TRUE(st == 0 || st == GDX_NOCONVERGE) << st;
      if (grid) mda_FreeMemory(0, grid);
      EXPECT_EQ(Entities(), before);
      EXPECT_LE(Dist(P, foot), best + 1e-7);
      EXPECT_LE(Dist(foot, SurfPnt(s, u, v)), 1e-9);
      /* Normalised: u over the curve's range, v in extrusion units. */
      EXPECT_NEAR(vn, v, 1e-9);
      EXPECT_NEAR(un, u, 1e-9); /* the curve runs over [0, 1] */
      EXPECT_LE(Dist(foot_n, foot), 1e-9);
    }
  }
}

}  // namespace
