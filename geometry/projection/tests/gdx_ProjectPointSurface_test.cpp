/*
** gdx_ProjectPointSurface_test.cpp -- projection of points onto surfaces:
** the analytic kinds against their closed forms, NURB and spline patches
** with a grid sampled here, hand-made grids, the acceptance of feet on
** edges and corners, and the statuses of what cannot be projected yet.
*/
#include <algorithm>
#include <cfloat>
#include <random>

#include "geometry/curves/tests/curve_fixture.h"
#include "geometry/projection/gdx_proj.h"
#include "geometry/splines/gdx_splines.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

using Pt = std::array<double, 3>;

class ProjectSurfaceTest : public CurveTest {
 protected:
  std::vector<void *> grids;
  void TearDown() override {
    for (void *g : grids) mda_FreeMemory(0, g);
    CurveTest::TearDown();
  }
  template <typename R>
  MDA_PTR Analytic(DTF kind, const std::function<void(R *)> &fill) {
    return Make<R>(kind, [](R *) {}, [&](R *r) {
      r->axis_vec[2] = 1;
      r->ref_vec[0] = 1;
      fill(r);
    });
  }
  /* nu x nv control points x = i, y = j, z = z(i, j), weights w(i, j). */
  MDA_PTR NurbSurf(int pu, int pv, int nu, int nv, std::function<Pt(int, int)> at,
                   std::function<double(int, int)> w = nullptr) {
    double **rows = nullptr;
    EXPECT_EQ(mda_AllocArray(0, nullptr, (int)sizeof(double), &rows, 2, nv, 4 * nu), 0);
    for (int j = 0; j < nv; j++)
      for (int i = 0; i < nu; i++) {
        const double wi = w ? w(i, j) : 1.0;
        const Pt p = at(i, j);
        for (int k = 0; k < 3; k++) rows[j][4 * i + k] = wi * p[k];
        rows[j][4 * i + 3] = wi;
      }
    MDA_PTR s = MDA_NULL_PTR;
    EXPECT_EQ(gcr_NurbSurf(0, 0, pu, pv, 0, nu, nv, rows, nullptr, nullptr, nullptr, nullptr, model, &s), 0);
    return s;
  }
  /* A grid of the surface at n x m evenly spaced normalised parameters. */
  gdx_rect_mesh *Grid(MDA_PTR s, int n, int m) {
    void *rec = nullptr;
    EXPECT_EQ(mda_NewRecord(0, model, GDX_RECT_MESH, &rec), 0);
    grids.push_back(rec);
    gdx_rect_mesh *g = (gdx_rect_mesh *)rec;
    g->num_u_points = n;
    g->num_v_points = m;
    EXPECT_EQ(mda_AllocArray(0, rec, (int)sizeof(double), &g->mesh_points, 2, n, m * 3), 0);
    EXPECT_EQ(mda_AllocArray(0, rec, (int)sizeof(double), &g->mesh_parms, 2, n, m * 2), 0);
    for (int r = 0; r < n; r++)
      for (int c = 0; c < m; c++) {
        const double u = r / double(n - 1), v = c / double(m - 1);
        EXPECT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, u, v, g->mesh_points[r][c]), 0);
        g->mesh_parms[r][c][0] = u;
        g->mesh_parms[r][c][1] = v;
      }
    return g;
  }
  static Pt Point(MDA_PTR s, double u, double v, int flags = GDX_PARM_NORMALISED) {
    Pt p{};
    EXPECT_EQ(gdx_EvalSurfacePnt(flags, s, u, v, p.data()), 0);
    return p;
  }
  static double Dist(const double *a, const double *b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  }
};

TEST_F(ProjectSurfaceTest, AnalyticKindsInClosedForm) {
  const MDA_PTR sphere = Analytic<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *s) {
    s->center[0] = 1;
    s->center[2] = -2;
    s->radius = 3;
  });
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> r(-10, 10);
  for (int i = 0; i < 20; i++) {
    const double P[3] = {r(gen), r(gen), r(gen)};
    double foot[3], u, v;
    gdx_rect_mesh *grid = nullptr;
    ASSERT_EQ(gdx_ProjectPointSurface(0, model, sphere, &grid, P, 0, 0, 10, foot, &u, &v), 0);
    const double c[3] = {1, 0, -2}, d = Dist(P, c);
    const double want[3] = {1 + 3 * (P[0] - 1) / d, 3 * P[1] / d, -2 + 3 * (P[2] + 2) / d};
    EXPECT_VEC_NEAR(foot, want, 1e-12, "sphere foot on the ray");
    const Pt at = Point(sphere, u, v, 0);
    EXPECT_VEC_NEAR(at, foot, 1e-12, "sphere (u, v)");
    EXPECT_EQ(grid, nullptr);
  }

  /* An unbounded plane: in-plane coordinates, unclamped also under flag 1. */
  const MDA_PTR open_plane = Analytic<gdx_plane>(GDX_PLANE, [](gdx_plane *p) { p->center[2] = 1; });
  const MDA_PTR plane = Analytic<gdx_plane>(GDX_PLANE, [](gdx_plane *p) {
    p->u_parm = 4;
    p->v_parm = 2;
  });
  gdx_rect_mesh *grid = nullptr;
  for (int flags : {0, GDX_PARM_NORMALISED}) {
    const double P[3] = {-7, 12.5, 3};
    double foot[3], u, v;
    ASSERT_EQ(gdx_ProjectPointSurface(flags, model, open_plane, &grid, P, 0, 0, 10, foot, &u, &v), 0);
    EXPECT_EQ(u, -7);
    EXPECT_EQ(v, 12.5);
    const double want[3] = {-7, 12.5, 1};
    EXPECT_VEC_NEAR(foot, want, 0, "unbounded plane");
    ASSERT_EQ(gdx_ProjectPointSurface(flags, model, plane, &grid, P, 0, 0, 10, foot, &u, &v), 0);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, flags ? 1.0 : 2.0);
  }

  /* A point on a cylinder's axis gets u = 0. */
  const MDA_PTR cyl = Analytic<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *c) {
    c->radius = 2;
    c->top_parm = 5;
  });
  const double on_axis[3] = {0, 0, 3};
  double foot[3], u, v;
  ASSERT_EQ(gdx_ProjectPointSurface(0, model, cyl, &grid, on_axis, 0, 0, 10, foot, &u, &v), 0);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(v, 3);
  const double side[3] = {2, 0, 3};
  EXPECT_VEC_NEAR(foot, side, 1e-15, "cylinder on the axis");

  /* Beyond a cone's apex the opposite generator is the nearer. */
  const MDA_PTR cone = Analytic<gdx_cone>(GDX_CONE, [](gdx_cone *c) {
    c->radius = 1;
    c->angle = kPi / 4; /* apex at v = -1 */
    c->top_parm = -1;   /* unbounded */
  });
  const double beyond[3] = {0.5, 0, -3};
  ASSERT_EQ(gdx_ProjectPointSurface(0, model, cone, &grid, beyond, 0, 0, 10, foot, &u, &v), 0);
  EXPECT_NEAR(u, kPi, 1e-15);
  /* The generator at u = pi runs from (-1, 0, 0) along (-1, 0, 1): the
  ** foot of P on it lies at v = ((0.5 + 1) (-1) + (-3) 1) / 2. */
  EXPECT_NEAR(v, -2.25, 1e-12);
  const double cone_foot[3] = {1.25, 0, -2.25};
  EXPECT_VEC_NEAR(foot, cone_foot, 1e-12, "cone foot beyond the apex");
  const Pt cone_at = Point(cone, u, v, 0);
  EXPECT_VEC_NEAR(cone_at, foot, 1e-12, "cone foot");

  /* A torus: the nearest point of the tube. */
  const MDA_PTR torus = Analytic<gdx_torus>(GDX_TORUS, [](gdx_torus *t) {
    t->maj_radius = 5;
    t->min_radius = 1;
  });
  const double P[3] = {3, 4, 2};
  ASSERT_EQ(gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, torus, &grid, P, 0, 0, 10, foot, &u, &v), 0);
  const double ring[3] = {3, 4, 0}; /* the tube's centre line at that azimuth */
  const double want[3] = {3, 4, 1};
  EXPECT_VEC_NEAR(foot, want, 1e-12, "torus");
  (void)ring;
  const Pt torus_at = Point(torus, u, v);
  EXPECT_VEC_NEAR(torus_at, foot, 1e-12, "torus (u, v) normalised");
}

TEST_F(ProjectSurfaceTest, DegenerateConesAndExtrusionsAreRefusedAndTheOutputsStay) {
  const MDA_PTR upright = Analytic<gdx_cone>(GDX_CONE, [](gdx_cone *c) {
    c->radius = 1;
    c->angle = INFINITY;
  });
  const MDA_PTR flat = Analytic<gdx_cone>(GDX_CONE, [](gdx_cone *c) { c->radius = 2; }); /* tan 0 */
  const MDA_PTR line = Polyline({{0, 0, 0}, {1, 0, 0}});
  const MDA_PTR ext = Make<gdx_ext_surf>(GDX_EXT_SURF, [](gdx_ext_surf *) {}, [&](gdx_ext_surf *e) {
    e->gen_curve = line;
    e->v_parm = -1;
  });
  const double P[3] = {0, 0, -5};
  gdx_rect_mesh *grid = nullptr;
  double foot[3] = {7, 7, 7}, u = 7, v = 7;
  EXPECT_EQ(gdx_ProjectPointSurface(0, model, upright, &grid, P, 0, 0, 10, foot, &u, &v), GDX_DEGEN_PARM);
  EXPECT_EQ(gdx_ProjectPointSurface(0, model, ext, &grid, P, 0, 0, 10, foot, &u, &v), GDX_DEGEN_SURFACE);
  EXPECT_EQ(u, 7);
  EXPECT_EQ(foot[0], 7);
  /* No apex: the cylinder's generator. */
  ASSERT_EQ(gdx_ProjectPointSurface(0, model, flat, &grid, P, 0, 0, 10, foot, &u, &v), 0);
  const double want[3] = {2, 0, -5};
  EXPECT_VEC_NEAR(foot, want, 1e-15, "cone without apex");
}

/* Surfaces with their grids: points of the surface come back with their
** own parameters; other points get what dense sampling finds. */
TEST_F(ProjectSurfaceTest, PatchesWithAGridMatchDenseSampling) {
  const MDA_PTR bicubic = NurbSurf(3, 3, 6, 5, [](int i, int j) {
    return Pt{double(i), double(j), 0.4 * std::sin(1.3 * i) * std::cos(0.9 * j) + 0.05 * i * j};
  });
  /* The first row collapsed into one point (a pole), weights not 1. */
  const MDA_PTR pole = NurbSurf(
      2, 3, 4, 5,
      [](int i, int j) {
        return i == 0 ? Pt{0, 0, 1} : Pt{double(i) * std::cos(0.5 * j), double(i) * std::sin(0.5 * j), 1 - 0.3 * i};
      },
      [](int i, int j) { return 1.0 + 0.2 * ((i + j) % 3); });
  void *spl = nullptr;
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, bicubic, &rec), 0);
  ASSERT_EQ(gdx__NurbSurfToSplineSurf(0, model, (const gdx_nurb_surf *)rec, 0.0, &spl), 0);
  ASSERT_EQ(mda_UnlockEntity(0, bicubic), 0);
  MDA_PTR spline = MDA_NULL_PTR;
  ASSERT_EQ(mda_CreatePointer(0, spl, &spline), 0);

  std::mt19937 gen(11);
  std::uniform_real_distribution<double> unit(0, 1), off(-1.5, 1.5);
  const double tol = MODEL_SPACE_PNT_TOL;
  int continue_count = 0;
  for (MDA_PTR s : {bicubic, pole, spline}) {
    gdx_rect_mesh *grid = Grid(s, 9, 9);
    double range[4];
    ASSERT_EQ(gdx_GetSurfaceParmRange(0, s, range), 0);
    const int n = 240;
    std::vector<Pt> dense;
    for (int i = 0; i <= n; i++)
      for (int j = 0; j <= n; j++) dense.push_back(Point(s, i / double(n), j / double(n)));
    for (int k = 0; k < 12; k++) {
      SCOPED_TRACE("surface " + std::to_string(s) + " case " + std::to_string(k));
      const double su = unit(gen), sv = unit(gen);
      const Pt on = Point(s, su, sv);
      double foot[3], u, v;
      /* A start at the far corner: the grid finds the point. */
      MODEL_SPACE_PNT_TOL = 1e-10;
      ASSERT_EQ(gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, s, &grid, on.data(), 1 - su, 1 - sv, 30,
                                        foot, &u, &v),
                0);
      MODEL_SPACE_PNT_TOL = tol;
      EXPECT_NEAR(u, su, 1e-9);
      EXPECT_NEAR(v, sv, 1e-9);
      /* Off the surface, real parameters. */
      const double P[3] = {on[0] + off(gen), on[1] + off(gen), on[2] + off(gen)};
      double brute = DBL_MAX;
      for (auto &q : dense) brute = std::min(brute, Dist(P, q.data()));
      const MSG_ID st = gdx_ProjectPointSurface(0, model, s, &grid, P, range[0], range[2], 30, foot, &u, &v);
      /* Beside the pole, where the surface degenerates, the iteration may
      ** not settle: the best point still comes back. */
      if (s == pole && st == GDX_NOCONVERGE) continue_count++;
      else ASSERT_EQ(st, 0) << P[0] << " " << P[1] << " " << P[2];
      EXPECT_LE(Dist(P, foot), brute + 1e-9);
      const double nu = (u - range[0]) / (range[1] - range[0]), nv = (v - range[2]) / (range[3] - range[2]);
      const Pt at = Point(s, nu, nv);
      EXPECT_VEC_NEAR(at, foot, 1e-9, "foot at (u, v)");
      void *r2;
      ASSERT_EQ(mda_LockEntity(0, s, &r2), 0);
      /* At and right beside the pole the normal is undefined or turns fast:
      ** no foot test there. */
      if (st == 0 && !(s == pole && nu < 0.05)) {
        EXPECT_EQ(gdx__IsProjectionFoot(1, r2, 0, 0, P, nu, nv), 1) << nu << " " << nv;
      }
      ASSERT_EQ(mda_UnlockEntity(0, s), 0);
    }
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, tol);
  }
  EXPECT_LE(continue_count, 2);
}

TEST_F(ProjectSurfaceTest, WithoutAGridABadStartUsesTheSurfacesOwnGrid) {
  const MDA_PTR s = NurbSurf(3, 3, 5, 5, [](int i, int j) { return Pt{double(i), double(j), 0.3 * ((i * j) % 3)}; });
  gdx_rect_mesh *grid = nullptr;
  const Pt on = Point(s, 0.8, 0.7);
  double foot[3] = {7, 7, 7}, u = 7, v = 7;
  /* A good start needs no grid. */
  const double tol = MODEL_SPACE_PNT_TOL;
  MODEL_SPACE_PNT_TOL = 1e-10;
  ASSERT_EQ(gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, s, &grid, on.data(), 0.78, 0.71, 20, foot, &u, &v), 0);
  MODEL_SPACE_PNT_TOL = tol;
  EXPECT_NEAR(u, 0.8, 1e-9);
  EXPECT_EQ(grid, nullptr);
  /* A point off the surface that the start does not reach: the grid made
  ** from the surface's approximation finds its nearest point, and is
  ** handed back. */
  const double P[3] = {on[0], on[1], on[2] + 3};
  u = v = 7;
  ASSERT_EQ(gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, s, &grid, P, 0.1, 0.1, 20, foot, &u, &v), 0);
  double best = 1e300;
  for (int i = 0; i <= 300; i++)
    for (int j = 0; j <= 300; j++) best = std::min(best, Dist(Point(s, i / 300.0, j / 300.0).data(), P));
  EXPECT_LE(Dist(foot, P), best + 1e-6);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(mda_FreeMemory(0, grid), 0);
}

TEST_F(ProjectSurfaceTest, HandMadeGrids) {
  /* A bilinear patch over the unit square, z = 0. */
  const MDA_PTR square = NurbSurf(1, 1, 2, 2, [](int i, int j) { return Pt{double(i), double(j), 0}; });
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, square, &rec), 0);

  /* A 2 x 2 grid gives exactly one start, inside its cell. */
  gdx__ProjGrid g;
  gdx_rect_mesh *m = Grid(square, 2, 2);
  g = {2, 2, 4, m->mesh_points, m->mesh_parms};
  int collapsed[4];
  gdx__GridCollapsedEdges(0, 0, g, collapsed);
  EXPECT_EQ(collapsed[0] + collapsed[1] + collapsed[2] + collapsed[3], 0);
  gdx__Starts s;
  const double P[3] = {0.3, 0.6, 2};
  ASSERT_EQ(gdx__GridStartCandidates(rec, g, collapsed, P, 1e-12, 5, &s), 0);
  ASSERT_EQ(s.n, 1);
  EXPECT_NEAR(s.uv[0][0], 0.3, 1e-12);
  EXPECT_NEAR(s.uv[0][1], 0.6, 1e-12);
  EXPECT_EQ(s.index[0], -1);

  /* Strips of one cell across: the nearest segments, then their cells;
  ** no candidate keeps a grid index. */
  for (auto [n, m] : {std::pair{2, 5}, std::pair{5, 2}}) {
    gdx_rect_mesh *strip = Grid(square, n, m);
    g = {n, m, n * m, strip->mesh_points, strip->mesh_parms};
    gdx__GridCollapsedEdges(0, 0, g, collapsed);
    ASSERT_EQ(gdx__GridStartCandidates(rec, g, collapsed, P, 1e-12, 5, &s), 0);
    ASSERT_GE(s.n, 1);
    EXPECT_NEAR(s.uv[0][0], 0.3, 1e-12) << n << " x " << m;
    EXPECT_NEAR(s.uv[0][1], 0.6, 1e-12) << n << " x " << m;
    for (int c = 0; c < s.n; c++) EXPECT_EQ(s.index[c], -1);
    for (int c = 1; c < s.n; c++) EXPECT_LE(s.d2[c - 1], s.d2[c]);
  }

  /* Ties go behind, and only K are kept. */
  gdx_rect_mesh *m4 = Grid(square, 4, 4);
  g = {4, 4, 16, m4->mesh_points, m4->mesh_parms};
  gdx__GridCollapsedEdges(0, 0, g, collapsed);
  const double mid[3] = {0.5, 0.5, 1};
  ASSERT_EQ(gdx__GridStartCandidates(rec, g, collapsed, mid, 1e-12, 3, &s), 0);
  ASSERT_EQ(s.n, 3);
  EXPECT_EQ(s.index[0], 5); /* (1, 1), (1, 2), (2, 1), (2, 2) tie: the first three in order */
  EXPECT_EQ(s.index[1], 6);
  EXPECT_EQ(s.index[2], 9);
  EXPECT_EQ(s.d2[0], s.d2[2]);
  ASSERT_EQ(mda_UnlockEntity(0, square), 0);

  /* A pole: its row is collapsed, offers no candidate, but the neighbour
  ** step reaches it. */
  const MDA_PTR cap = NurbSurf(1, 2, 2, 3, [](int i, int j) {
    return i == 0 ? Pt{0, 0, 1} : Pt{std::cos(j * 1.0), std::sin(j * 1.0), 0};
  });
  ASSERT_EQ(mda_LockEntity(0, cap, &rec), 0);
  gdx_rect_mesh *mc = Grid(cap, 5, 5);
  g = {5, 5, 25, mc->mesh_points, mc->mesh_parms};
  gdx__GridCollapsedEdges(0, 0, g, collapsed);
  EXPECT_EQ(collapsed[0], 1);
  EXPECT_EQ(collapsed[1] + collapsed[2] + collapsed[3], 0);
  const double above[3] = {0, 0, 1.5};
  ASSERT_EQ(gdx__GridStartCandidates(rec, g, collapsed, above, 1e-12, 5, &s), 0);
  for (int c = 0; c < s.n; c++) EXPECT_GE(s.index[c], 5) << "no point of the pole row";
  double uv[2];
  ASSERT_EQ(gdx__GridNeighbourStart(rec, above, s.index[0], s.d2[0], g, collapsed, 1e-12, uv), 0);
  EXPECT_EQ(uv[0], 0.0) << "the pole";
  ASSERT_EQ(mda_UnlockEntity(0, cap), 0);

  /* Grids that cannot be searched: the best point of the start, NOCONVERGE. */
  const MDA_PTR bumpy = NurbSurf(3, 3, 5, 5, [](int i, int j) { return Pt{double(i), double(j), 0.3 * ((i * j) % 3)}; });
  gdx_rect_mesh *empty = Grid(bumpy, 3, 3);
  empty->num_u_points = 0;
  gdx_rect_mesh *no_parms = Grid(bumpy, 3, 3);
  mda_FreeSubMemory(0, no_parms, no_parms->mesh_parms);
  no_parms->mesh_parms = nullptr;
  const Pt on = Point(bumpy, 0.5, 0.5);
  const double Q[3] = {on[0], on[1], on[2] + 2};
  for (gdx_rect_mesh *bad : {empty, no_parms}) {
    double foot[3] = {7, 7, 7}, u = 7, v = 7;
    EXPECT_EQ(gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, bumpy, &bad, Q, 0.1, 0.9, 20, foot, &u, &v),
              GDX_NOCONVERGE);
    EXPECT_NE(u, 7) << "the best point of the start";
    const Pt at = Point(bumpy, u, v);
    EXPECT_VEC_NEAR(at, foot, 1e-12, "best point");
  }
}

TEST_F(ProjectSurfaceTest, FeetOnEdgesAndCorners) {
  const MDA_PTR square = NurbSurf(1, 1, 2, 2, [](int i, int j) { return Pt{double(i), double(j), 0}; });
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, square, &rec), 0);
  struct {
    const char *what;
    double P[3], u, v;
    int want;
  } cases[] = {
      {"on the normal", {0.3, 0.4, 5}, 0.3, 0.4, 1},
      {"off the normal inside", {0.3, 0.4, 5}, 0.5, 0.4, 0},
      {"beyond the edge v = 0", {0.5, -1, 0.2}, 0.5, 0, 1},
      {"beside the edge, not across it", {0.5, -1, 0.2}, 0.3, 0, 0},
      {"beyond the corner", {-1, -2, 0.5}, 0, 0, 1},
      {"inside the corner's quarter", {0.5, -2, 0.5}, 0, 0, 0},
      {"beyond the far corner", {3, 2, 0}, 1, 1, 1},
  };
  for (auto &c : cases) EXPECT_EQ(gdx__IsProjectionFoot(1, rec, 0, 0, c.P, c.u, c.v), c.want) << c.what;
  EXPECT_EQ(gdx__IsProjectionFoot(1, rec, 1, 1, cases[4].P, 0, 0), 0) << "closed both ways";
  ASSERT_EQ(mda_UnlockEntity(0, square), 0);
}

TEST_F(ProjectSurfaceTest, TrimmedAnalyticSurfacesThroughTheirBase) {
  const MDA_PTR cyl = Analytic<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *c) {
    c->radius = 1;
    c->top_parm = 4;
  });
  MDA_PTR trim = MDA_NULL_PTR;
  ASSERT_EQ(gcr_RectTrimSurf(0, 0, 1, 1, 0.5, 2.0, 1, 3, cyl, model, &trim), 0);
  const double tol = MODEL_SPACE_PNT_TOL;
  gdx_rect_mesh *grid = nullptr;
  struct {
    double P[3];
    double u, v;
  } cases[] = {{{std::cos(1.0) * 3, std::sin(1.0) * 3, 2}, 0.5, 1},  /* inside */
               {{1, 0, 0}, 0, 0},                                      /* before both */
               {{std::cos(3.0), std::sin(3.0), 9}, 1.5, 2}};           /* beyond both */
  for (auto &c : cases) {
    double foot[3], u, v;
    ASSERT_EQ(gdx_ProjectPointSurface(0, model, trim, &grid, c.P, 0, 0, 10, foot, &u, &v), 0);
    EXPECT_NEAR(u, c.u, 1e-12);
    EXPECT_NEAR(v, c.v, 1e-12);
    ASSERT_EQ(gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, trim, &grid, c.P, 0, 0, 10, foot, &u, &v), 0);
    EXPECT_NEAR(u, c.u / 1.5, 1e-12);
    EXPECT_NEAR(v, c.v / 2, 1e-12);
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, tol);
  }
}

TEST_F(ProjectSurfaceTest, NewtonOutcomesAndLimits) {
  /* A surface closed in u: a NURB cylinder piece would do, the evaluator's
  ** own cylinder is simpler and closed in u. */
  const MDA_PTR cyl = Analytic<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *c) {
    c->radius = 1;
    c->top_parm = 2;
  });
  void *rec;
  ASSERT_EQ(mda_LockEntity(0, cyl, &rec), 0);
  const double range[4] = {0, 2 * kPi, 0, 2};
  double u, v, p[3];
  int outcome;
  /* No iterations: the start and its point. */
  const double P[3] = {0, 3, 1};
  ASSERT_EQ(gdx__ProjectPointSurfNewton(0, rec, 1, 0, range, P, 0.5, 1, 0, 1e-10, 1e-7, &u, &v, p, &outcome), 0);
  EXPECT_EQ(outcome, -1);
  EXPECT_EQ(u, 0.5);
  EXPECT_NEAR(p[0], std::cos(0.5), 1e-15);
  /* A start at the foot converges at once. */
  const double Q[3] = {2 * std::cos(1.0), 2 * std::sin(1.0), 0.5};
  ASSERT_EQ(gdx__ProjectPointSurfNewton(0, rec, 1, 0, range, Q, 1.0, 0.5, 10, 1e-10, 1e-7, &u, &v, p, &outcome), 0);
  EXPECT_EQ(outcome, 1);
  /* Across the seam of the closed direction the result lands in the range;
  ** beyond the open one it stops at the edge. */
  const double R[3] = {2 * std::cos(-0.3), 2 * std::sin(-0.3), 5};
  ASSERT_EQ(gdx__ProjectPointSurfNewton(0, rec, 1, 0, range, R, 0.2, 1, 30, 1e-12, 1e-9, &u, &v, p, &outcome), 0);
  EXPECT_NEAR(u, 2 * kPi - 0.3, 1e-9);
  EXPECT_EQ(v, 2);
  ASSERT_EQ(gdx__ProjectPointSurfNewton(0, rec, 0, 0, range, R, 0.2, 1, 30, 1e-12, 1e-9, &u, &v, p, &outcome), 0);
  EXPECT_EQ(u, 0);
  ASSERT_EQ(mda_UnlockEntity(0, cyl), 0);

  /* The entry: a limit below 1 and a point that is not finite. */
  gdx_rect_mesh *grid = nullptr;
  const double nan_p[3] = {NAN, 0, 0};
  double foot[3] = {7, 7, 7};
  u = v = 7;
  EXPECT_EQ(gdx_ProjectPointSurface(0, model, cyl, &grid, P, 0, 0, 0, foot, &u, &v), GDX_BADDATA);
  EXPECT_EQ(gdx_ProjectPointSurface(0, model, cyl, &grid, nan_p, 0, 0, 5, foot, &u, &v), GDX_BADDATA);
  EXPECT_EQ(gdx_ProjectPointSurface(0, model, cyl, nullptr, P, 0, 0, 5, foot, &u, &v), GDX_BADDATA);
  EXPECT_EQ(u, 7);
  const MDA_PTR line = Polyline({{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(gdx_ProjectPointSurface(0, model, line, &grid, P, 0, 0, 5, foot, &u, &v), GDX_ENTITYNOTSURFACE);
}

TEST_F(ProjectSurfaceTest, FeetOnAKinkLine) {
  /* A roof: two Bezier pieces in u meeting at a ridge (a knot of
  ** multiplicity 3), the ridge bent in v. */
  const MDA_PTR roof = NurbSurf(3, 3, 7, 4, [](int i, int j) {
    return Pt{double(i), double(j), -0.5 * std::fabs(i - 3.0) + 0.4 * (j - 1.2) * (j - 1.2)};
  });
  gdx_rect_mesh *grid = Grid(roof, 9, 9);
  const double tol = MODEL_SPACE_PNT_TOL;
  for (double y : {0.4, 1.3, 2.6}) {
    const double P[3] = {3, y, 3};
    /* The ridge's nearest point, densely sampled. */
    double brute = DBL_MAX;
    for (int k = 0; k <= 20000; k++) brute = std::min(brute, Dist(P, Point(roof, 0.5, k / 2e4).data()));
    double foot[3], u, v;
    ASSERT_EQ(gdx_ProjectPointSurface(GDX_PARM_NORMALISED, model, roof, &grid, P, 0, 0, 30, foot, &u, &v), 0)
        << y;
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_LE(Dist(P, foot), brute + 1e-9);
    EXPECT_EQ(MODEL_SPACE_PNT_TOL, tol);
  }
}

TEST_F(ProjectSurfaceTest, FeetOnKinkLinesOfAWavySurface) {
  /* 20 x 20 Bezier pieces meeting with kinks; three points whose feet lie
  ** on kink lines (found among random ones). */
  const MDA_PTR s = NurbSurf(3, 3, 23, 23, [](int i, int j) {
    return Pt{double(i), double(j), 2 * std::sin(0.4 * i) * std::cos(0.3 * j)};
  });
  gdx_rect_mesh *grid = Grid(s, 61, 61);
  double range[4];
  ASSERT_EQ(gdx_GetSurfaceParmRange(0, s, range), 0);
  std::mt19937 gen(29);
  std::uniform_real_distribution<double> unit(0, 1), off(-2, 2);
  for (int i = 0; i <= 178; i++) {
    const double sv = unit(gen), su = unit(gen);
    const Pt p = Point(s, su, sv);
    const double P[3] = {p[0] + off(gen), p[1] + off(gen), p[2] + off(gen)};
    if (i != 68 && i != 119 && i != 178) continue;
    double foot[3], u, v;
    ASSERT_EQ(gdx_ProjectPointSurface(0, model, s, &grid, P, range[0], range[2], 20, foot, &u, &v), 0) << i;
    double brute = DBL_MAX;
    for (int a = 0; a <= 400; a++)
      for (int b = 0; b <= 400; b++) brute = std::min(brute, Dist(P, Point(s, a / 400.0, b / 400.0).data()));
    EXPECT_LE(Dist(P, foot), brute + 1e-9) << i;
  }
}

}  // namespace
