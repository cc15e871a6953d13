/* The result builders of the linear approximation on workspaces filled
** directly (as the surface approximators will fill them): rect meshes,
** facet and polygon shells, curve meshes with parameter polylines, the
** mapping of parameters, and the splitting of non-planar quadrilaterals. */
#include <cfloat>
#include <cmath>

#include "approx_fixture.h"
#include "geometry/approx/gdx_approx.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

class ResultTest : public ApproxTest {
 protected:
  /* A grid layout: rows of points (u, v, z(u, v)) with parameters, an
  ** edge from each point to the same point of the row before and a group
  ** after each row but the first. */
  void Grid(const std::vector<int> &row_lengths, double (*z)(int, int) = nullptr) {
    ASSERT_EQ(Push(), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    gdx_approx_ws *ws = gdx__approx_top;
    int prev = -1;
    for (size_t i = 0; i < row_lengths.size(); i++) {
      const int first = ws->count;
      for (int j = 0; j < row_lengths[i]; j++) {
        const double p[3] = {(double)i, (double)j, z ? z((int)i, j) : 0.0};
        ASSERT_EQ(gdx__EnsureApproxCapacity(0, 1), 0);
        gdx__PutApproxPnt(p, 0);
        ws->parms[ws->count - 1][0] = (double)i / (row_lengths.size() - 1);
        ws->parms[ws->count - 1][1] = (double)j / (row_lengths[i] - 1);
        if (prev >= 0 && j < row_lengths[i - 1]) {
          ASSERT_EQ(gdx__AddApproxEdge(prev + j, first + j), 0);
        }
      }
      ASSERT_EQ(gdx__EndApproxRun(), 0);
      if (prev >= 0) {
        ASSERT_EQ(gdx__EndApproxEdgeGroup(), 0);
      }
      prev = first;
    }
  }

  void *Build(int flags, int want_parms = 0, int cbs = 0) {
    static const double range[4] = {10, 20, -1, 1};
    void *rec = nullptr;
    EXPECT_EQ(gdx__LinearApproxResult(flags, want_parms, cbs, range, MDA_NULL_PTR, model, &rec), 0);
    return rec;
  }
};

TEST_F(ResultTest, ParametersFoldIntoTheRangeInClosedForm) {
  struct Row {
    double w, expect;
  };
  const Row rows[] = {
      {0.25, 3},   {0.0, 2},    {1.0, 6},      {-0.25, 5},   {-1.0, 2},  {2.0, 6},
      {1.5, 4},    {3.75, 5},   {1e300, 2},    {1e-17, 2},   {0.9999999999999999, 6},
      {-1e-17, 6}, {DBL_MAX, 2}, {-0.5, 4},
  };
  for (const Row &r : rows) {
    double v = -99;
    EXPECT_EQ(gdx__MapApproxParm(r.w, 2, 6, &v), 0) << r.w;
    EXPECT_EQ(v, r.expect) << r.w;
  }
  for (double bad : {(double)INFINITY, -(double)INFINITY, (double)NAN}) {
    double v = -99;
    EXPECT_EQ(gdx__MapApproxParm(bad, 2, 6, &v), GDX_BADDATA);
    EXPECT_EQ(v, -99);
  }
  double v;
  EXPECT_EQ(gdx__MapApproxParm(0.5, -DBL_MAX, DBL_MAX, &v), GDX_BADDATA);
}

/* Runs of one length with edges: a rect mesh in the order of the points;
** parameters as they are, or mapped into the range when stored. */
TEST_F(ResultTest, EvenRunsWithEdgesMakeARectMesh) {
  for (int flags : {0, GDX_LINAPPROX_STORE}) {
    SCOPED_TRACE(flags);
    Grid({4, 4, 4});
    gdx_rect_mesh *m = (gdx_rect_mesh *)Build(flags, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->hdr.dtf, (DTF)GDX_RECT_MESH);
    ASSERT_EQ(m->num_u_points, 3);
    ASSERT_EQ(m->num_v_points, 4);
    ASSERT_NE(m->mesh_parms, nullptr);
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 4; j++) {
        EXPECT_EQ(m->mesh_points[i][j][0], i);
        EXPECT_EQ(m->mesh_points[i][j][1], j);
        const double u = i / 2.0, v = j / 3.0;
        if (flags) {
          EXPECT_DOUBLE_EQ(m->mesh_parms[i][j][0], 10 + 10 * u);
          EXPECT_DOUBLE_EQ(m->mesh_parms[i][j][1], -1 + 2 * v);
        } else {
          EXPECT_EQ(m->mesh_parms[i][j][0], u);
          EXPECT_EQ(m->mesh_parms[i][j][1], v);
        }
      }
    EXPECT_EQ(mda_FreeMemory(0, m), 0);
    gdx_PopApproxWorkspace();
  }
  /* Without parameters wanted there are none. */
  Grid({2, 2});
  gdx_rect_mesh *m = (gdx_rect_mesh *)Build(0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->mesh_parms, nullptr);
  EXPECT_EQ(mda_FreeMemory(0, m), 0);
}

/* Runs of different lengths (and curve bounded surfaces) with edges: a
** facet shell, one segment per edge group. */
TEST_F(ResultTest, UnevenRunsAndBoundedSurfacesMakeFacetShells) {
  for (int cbs : {0, 1}) {
    SCOPED_TRACE(cbs);
    Grid(cbs ? std::vector<int>{3, 3, 3} : std::vector<int>{3, 4, 4});
    gdx_facet_shell *f = (gdx_facet_shell *)Build(0, 0, cbs);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->hdr.dtf, (DTF)GDX_FACET_SHELL);
    const int n = cbs ? 9 : 11;
    EXPECT_EQ(f->num_facet_points, n);
    EXPECT_EQ(f->facet_parms, nullptr);
    ASSERT_EQ(f->num_facet_segs, 2);
    EXPECT_EQ(f->facet_seg[0].num_facet_edges, 3);
    EXPECT_EQ(f->facet_seg[1].num_facet_edges, cbs ? 3 : 4);
    /* Segment 1 joins row 1 to row 2 point by point. */
    const int row1 = 3, row2 = cbs ? 6 : 7;
    for (int e = 0; e < f->facet_seg[1].num_facet_edges; e++) {
      EXPECT_EQ(f->facet_seg[1].facet_edge_points[e][0], row1 + e);
      EXPECT_EQ(f->facet_seg[1].facet_edge_points[e][1], row2 + e);
    }
    EXPECT_EQ(f->facet_points[n - 1][0], 2.0);
    EXPECT_EQ(mda_FreeMemory(0, f), 0);
    gdx_PopApproxWorkspace();
  }
}

/* With GDX_LINAPPROX_POLYGONS: a polygon between each two neighbouring
** edges, triangles where a quadrilateral was not planar or has a
** collapsed side. */
TEST_F(ResultTest, StripsMakePolygonShells) {
  Grid({3, 3, 3}, [](int i, int j) { return i == 2 && j == 2 ? 0.5 : 0.0; });
  gdx_poly_shell *ps = (gdx_poly_shell *)Build(GDX_LINAPPROX_POLYGONS, 1);
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->hdr.dtf, (DTF)GDX_POLY_SHELL);
  EXPECT_EQ(ps->num_points, 9);
  ASSERT_NE(ps->parms, nullptr);
  /* Row 0 to 1: two quadrilaterals; row 1 to 2: a quadrilateral and the
  ** lifted corner's one split into two triangles. */
  ASSERT_EQ(ps->num_polygons, 5);
  std::vector<std::vector<int>> expect = {
      {0, 3, 4, 1, 0}, {1, 4, 5, 2, 1}, {3, 6, 7, 4, 3}, {7, 8, 4, 7}, {4, 8, 5, 4}};
  for (int k = 0; k < 5; k++) {
    std::vector<int> got(ps->polygons[k].polygon_pnts,
                         ps->polygons[k].polygon_pnts + ps->polygons[k].num_polygon_pnts);
    EXPECT_EQ(got, expect[k]) << "polygon " << k;
  }
  EXPECT_EQ(mda_FreeMemory(0, ps), 0);
  gdx_PopApproxWorkspace();

  /* A collapsed side (a pole: row 0 all one point) gives triangles. */
  Grid({3, 3});
  gdx_approx_ws *ws = gdx__approx_top;
  for (int j = 0; j < 3; j++) ws->points[j][1] = 0;
  ps = (gdx_poly_shell *)Build(GDX_LINAPPROX_POLYGONS);
  ASSERT_NE(ps, nullptr);
  ASSERT_EQ(ps->num_polygons, 2);
  std::vector<int> t0(ps->polygons[0].polygon_pnts, ps->polygons[0].polygon_pnts + 4);
  EXPECT_EQ(t0, (std::vector<int>{3, 4, 1, 3}));
  EXPECT_EQ(mda_FreeMemory(0, ps), 0);
  gdx_PopApproxWorkspace();

  /* A strip whose first rung is shorter than the point tolerance (beside
  ** a pole), the right side stepping alone, then each in turn: every
  ** step a triangle with its own three corners. */
  Grid({2, 3});
  ws = gdx__approx_top;
  ws->points[2][0] = 1e-4;
  ws->points[2][1] = 0;
  ws->edge_count = ws->group_count = 0;
  for (const auto &[l, r] : std::vector<std::pair<int, int>>{{0, 2}, {0, 3}, {1, 3}, {1, 4}})
    ASSERT_EQ(gdx__AddApproxEdge(l, r), 0);
  ASSERT_EQ(gdx__EndApproxEdgeGroup(), 0);
  ps = (gdx_poly_shell *)Build(GDX_LINAPPROX_POLYGONS);
  ASSERT_NE(ps, nullptr);
  ASSERT_EQ(ps->num_polygons, 3);
  const std::vector<std::vector<int>> steps = {{2, 3, 0, 2}, {0, 3, 1, 0}, {3, 4, 1, 3}};
  for (int k = 0; k < 3; k++) {
    std::vector<int> got(ps->polygons[k].polygon_pnts,
                         ps->polygons[k].polygon_pnts + ps->polygons[k].num_polygon_pnts);
    EXPECT_EQ(got, steps[k]) << "polygon " << k;
  }
  EXPECT_EQ(mda_FreeMemory(0, ps), 0);
}

/* One run with an edge (a closed planar outline): a polygon shell of one
** polygon around all points. */
TEST_F(ResultTest, OneRunWithEdgesIsOnePolygon) {
  ASSERT_EQ(Push(), 0);
  ASSERT_EQ(gdx_SetApproxBoundedSurfMode(1), 0);
  MDA_PTR outline = Make<gdx_polyline>(
      GDX_POLYLINE, [](gdx_polyline *p) { p->num_of_pnts = 4; },
      [](gdx_polyline *p) {
        const double pts[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 0, 0}};
        for (int i = 0; i < 4; i++)
          for (int k = 0; k < 3; k++) p->points[i][k] = pts[i][k];
        p->planar = p->closed = 1;
      });
  ASSERT_EQ(gdx_ApproxCurveEntity(0, outline), 0);
  EXPECT_EQ(gdx__approx_top->edge_count, 1);
  gdx_poly_shell *ps = (gdx_poly_shell *)Build(0);
  ASSERT_NE(ps, nullptr);
  ASSERT_EQ(ps->num_polygons, 1);
  std::vector<int> got(ps->polygons[0].polygon_pnts, ps->polygons[0].polygon_pnts + 5);
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_EQ(mda_FreeMemory(0, ps), 0);
}

/* Runs without edges: a curve mesh of stored polylines, and with
** parameters a second polyline per run of (u, v, 0). */
TEST_F(ResultTest, RunsWithoutEdgesMakeCurveMeshes) {
  ASSERT_EQ(Push(), 0);
  ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
  /* A closed square at z = 1 and an open line. */
  const double pts[7][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {5, 5, 5}, {6, 7, 8}};
  const double uv[7][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1e-12, 0}, {0.5, 0.5}, {1.25, -0.5}};
  for (int i = 0; i < 7; i++) {
    ASSERT_EQ(gdx__EnsureApproxCapacity(0, 1), 0);
    gdx__PutApproxPnt(pts[i], 0);
    gdx__approx_top->parms[i][0] = uv[i][0];
    gdx__approx_top->parms[i][1] = uv[i][1];
    if (i == 4 || i == 6) {
      ASSERT_EQ(gdx__EndApproxRun(), 0);
    }
  }
  gdx_curve_mesh *m = (gdx_curve_mesh *)Build(GDX_LINAPPROX_STORE, 1);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->num_surf_curves, 2);
  ASSERT_NE(m->parm_curves, nullptr);
  Change<gdx_polyline>(m->curves[0], [](gdx_polyline *p) {
    EXPECT_EQ(p->num_of_pnts, 5);
    EXPECT_EQ(p->closed, 1);
    EXPECT_EQ(p->planar, 1);
    EXPECT_EQ(p->xy_planar, 0);
    EXPECT_EQ(p->plane_normal[2], 1.0);
  });
  Change<gdx_polyline>(m->curves[1], [](gdx_polyline *p) {
    EXPECT_EQ(p->num_of_pnts, 2);
    EXPECT_EQ(p->closed, 0);
    EXPECT_EQ(p->points[1][2], 8.0);
  });
  /* Parameters mapped into u 10 .. 20, v -1 .. 1; the first loop closes
  ** in parameter space too. */
  Change<gdx_polyline>(m->parm_curves[0], [](gdx_polyline *p) {
    EXPECT_EQ(p->closed, 1);
    EXPECT_EQ(p->planar, 1);
    EXPECT_EQ(p->xy_planar, 1);
    EXPECT_EQ(p->points[1][0], 20.0);
    EXPECT_EQ(p->points[2][1], 1.0);
    EXPECT_EQ(p->points[4][0], p->points[0][0]);
    EXPECT_EQ(p->points[4][2], 0.0);
  });
  Change<gdx_polyline>(m->parm_curves[1], [](gdx_polyline *p) {
    EXPECT_EQ(p->points[0][0], 15.0);
    EXPECT_EQ(p->points[1][0], 12.5); /* 1.25 folds to 0.25 */
    EXPECT_EQ(p->points[1][1], 0.0);  /* -0.5 folds to 0.5 */
  });
  std::vector<MDA_PTR> made = {m->curves[0], m->curves[1], m->parm_curves[0], m->parm_curves[1]};
  gdx__DiscardLinApproxRecord(m);
  for (MDA_PTR p : made) EXPECT_FALSE(mda_IsValidPtr(p));
}

/* Workspace data the builders cannot trust are refused. */
TEST_F(ResultTest, BadWorkspaceDataAreRefused) {
  Grid({2, 2});
  gdx__approx_top->edges[1][1] = 4; /* no point 4 */
  void *rec = nullptr;
  EXPECT_EQ(gdx__LinearApproxResult(0, 0, 0, nullptr, MDA_NULL_PTR, model, &rec), GDX_BADDATA);
  EXPECT_EQ(rec, nullptr);
  gdx_PopApproxWorkspace();
  Grid({2, 2});
  gdx__approx_top->group_ends[0] = 3; /* beyond the edges */
  EXPECT_EQ(gdx__LinearApproxResult(GDX_LINAPPROX_POLYGONS, 0, 0, nullptr, MDA_NULL_PTR, model, &rec),
            GDX_BADDATA);
  gdx_PopApproxWorkspace();
  ASSERT_EQ(Push(), 0);
  EXPECT_EQ(gdx__LinearApproxResult(0, 0, 0, nullptr, MDA_NULL_PTR, model, &rec), GDX_BADDATA);
}

/* Splitting: a planar grid stays as it is; one lifted corner adds the
** diagonal of its quadrilateral, and the later groups' ends move by one. */
TEST_F(ResultTest, NonPlanarQuadrilateralsAreSplit) {
  Grid({3, 3, 3});
  std::vector<std::array<int32_t, 2>> before;
  for (int e = 0; e < 6; e++) before.push_back({gdx__approx_top->edges[e][0], gdx__approx_top->edges[e][1]});
  ASSERT_EQ(gdx__SplitNonPlanarQuads(0), 0);
  gdx_approx_ws *ws = gdx__approx_top;
  ASSERT_EQ(ws->edge_count, 6);
  for (int e = 0; e < 6; e++) EXPECT_EQ((std::array<int32_t, 2>{ws->edges[e][0], ws->edges[e][1]}), before[e]);
  EXPECT_EQ(ws->group_ends[0], 3);
  EXPECT_EQ(ws->group_ends[1], 6);
  gdx_PopApproxWorkspace();

  Grid({3, 3, 3}, [](int i, int j) { return i == 1 && j == 0 ? 0.25 : 0.0; });
  ASSERT_EQ(gdx__SplitNonPlanarQuads(0), 0);
  ws = gdx__approx_top;
  ASSERT_EQ(ws->edge_count, 8);
  /* Both quadrilaterals at point 3 (row 1, first point) are split. */
  const int32_t expect[8][2] = {{0, 3}, {0, 4}, {1, 4}, {2, 5}, {3, 6}, {3, 7}, {4, 7}, {5, 8}};
  for (int e = 0; e < 8; e++) {
    EXPECT_EQ(ws->edges[e][0], expect[e][0]) << e;
    EXPECT_EQ(ws->edges[e][1], expect[e][1]) << e;
  }
  EXPECT_EQ(ws->group_ends[0], 4);
  EXPECT_EQ(ws->group_ends[1], 8);
  EXPECT_GE(ws->edge_cap, 8);
}

}  // namespace
