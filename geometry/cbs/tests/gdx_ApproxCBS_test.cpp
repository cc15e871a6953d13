/*
** gdx_ApproxCBS_test.cpp -- curve bounded surfaces approximated end to
** end through the surface dispatcher: strips that cover planar regions
** exactly (holes, an L-shape, touching columns, lone clockwise loops on
** both roads), solids of curve bounded faces (area, volume, turn, faces
** meeting within twice the tolerance), the grid road's clipped
** iso-lines, the planar quadrilateral, whole closed surfaces without
** bounds, the off-surface report, the workspace after failed
** allocations, and regions on surfaces of every kind judged by the
** test's own geometry (every facet turned like du x dv, within the bound
** the tessellation states where columns curve sideways, the region
** covered once, no crack, no flap, no edge of more than two facets, the
** area): seeded regions on seven surfaces, holes a hair from seams, poles
** and open edges (seeded too), holes of few points across a seam, holes
** crossing a seam four and more times, loops of thousands of points on
** tori and a steep patch, long jagged loops, combs across a torus's v
** seam all along it, seeded star holes across both seams of the thin
** torus, a hole a hair from itself across the row a natural boundary
** runs round, bands of wound loops less a comb across their seam, holes
** touching a seam (in the natural boundary and in bands of wound loops),
** holes meeting at one point of a seam (hand-made and seeded, in the
** natural boundary and in bands; mixed kinds, a long jagged one among
** them), bands across the other seam, columns beside the last column
** of a full turn, holes meeting a hair off a seam, slivers of holes a
** hair before it, and holes a hair from a closed v's seam against the
** same holes beside it; the closed surfaces include a rational patch
** closed both ways and a rational tube open in v.
*/
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>

#include "comp_edge_fixture.h"
#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_tess.h"
#include "tess_fixture.h"

namespace {

struct RegionSurface;
struct RegionRow;
struct RegionVerdict;

/* The surfaces of the region tests, by their place in RegionSurfaces();
** the seeded rows run on the first seven. */
enum {
  kPlane, kCylinder, kCone, kSphere, kTorus, kThinTorus, kPatch, kWideTorus, kSteepPatch, kTorusOfRevolution,
  kClosedPatch
};
constexpr int kSevenSurfaces = kPatch + 1;

class CBSApproxTest : public CompEdgeFixture {
 protected:
  static constexpr double kSize = 4.0;
  /* The plane z = 0 from the origin, kSize by kSize. */
  MDA_PTR XYPlane() {
    return Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *p) {
      p->center[0] = p->center[1] = p->center[2] = 0;
      p->axis_vec[0] = p->axis_vec[1] = 0;
      p->axis_vec[2] = 1;
      p->ref_vec[0] = 1;
      p->ref_vec[1] = p->ref_vec[2] = 0;
      p->u_parm = p->v_parm = kSize;
    });
  }
  /* A bound through the normalised pairs of a loop, as a parameter curve
  ** of the plane (its own units). */
  MDA_PTR Bound(MDA_PTR surface, const Loop &l, double scale = kSize) {
    std::vector<std::array<double, 3>> p;
    for (const UV &q : l) p.push_back({q[0] * scale, q[1] * scale, 0});
    return Composite({{1, Edge(surface, 0, Polyline(p), false)}});
  }
  /* A record over the bounds (kept alive by the fixture). */
  gdx_curve_bounded_surf &Record(MDA_PTR surface, const std::vector<MDA_PTR> &bounds, int open = 0,
                                 int implicit = 0, int first = 1) {
    ptrs = bounds;
    rec = gdx_curve_bounded_surf{};
    rec.hdr.dtf = GDX_CURVE_BOUNDED_SURF;
    rec.surf = surface;
    rec.open_surf = (char)open;
    rec.implicit_outer = (char)implicit;
    rec.first_is_outer = (char)first;
    rec.num_of_bounds = (int)ptrs.size();
    rec.comp_edge_curve = ptrs.data();
    return rec;
  }
  /* The record through the dispatcher in a workspace of its own. */
  static Mesh Run(const gdx_curve_bounded_surf &r, bool strips, double tol = 1e-3, int U = 5, int V = 5,
                  int word18 = 0) {
    EXPECT_EQ(Push(), 0);
    EXPECT_EQ(gdx_SetApproxTolerance(tol), 0);
    EXPECT_EQ(gdx_SetApproxMethod(GDX_APPROX_TOLERANCE), 0);
    EXPECT_EQ(gdx_SetApproxMesh(U, V), 0);
    gdx__approx_top->u_mesh = U;
    gdx__approx_top->v_mesh = V;
    if (strips) {
      EXPECT_EQ(gdx_SetApproxBoundedSurfMode(1), 0);
    }
    EXPECT_EQ(gdx_SetApproxSettingsWord18(word18), 0);
    EXPECT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    const int32_t type = gdx__approx_top->point_type, requester = gdx__approx_top->requester;
    const MSG_ID st = gdx__ApproxSurface(0, &r);
    Mesh m = ReadMesh(st);
    EXPECT_EQ(gdx__approx_top->point_type, type);
    EXPECT_EQ(gdx__approx_top->requester, requester);
    gdx_PopApproxWorkspace();
    return m;
  }

  /* A cylinder of radius 2 and height 3 on the z axis. */
  MDA_PTR ZCylinder() {
    return Make<gdx_cylinder>(GDX_CYLINDER, [](gdx_cylinder *) {}, [](gdx_cylinder *s) {
      s->axis_vec[2] = 1;
      s->ref_vec[0] = 1;
      s->radius = 2;
      s->top_parm = 3;
    });
  }
  /* n + 1 points of the line at v from u0 to u1 (surface units). */
  static std::vector<std::array<double, 3>> Along(double v, double u0, double u1, int n) {
    std::vector<std::array<double, 3>> p;
    for (int k = 0; k <= n; k++) p.push_back({u0 + (u1 - u0) * k / n, v, 0});
    return p;
  }

  /* The surfaces of the region tests; one row run (its bounds as
  ** polylines in the surface's own parameters), and run and judged. */
  std::vector<RegionSurface> RegionSurfaces();
  Mesh RunRow(const RegionSurface &S, const RegionRow &row);
  /* record: the row's figures as properties of the test (a sweep of
  ** thousands of rows records its totals instead). */
  RegionVerdict RunRegion(const RegionSurface &S, const RegionRow &row, bool record = true);
  /* The seam star rows of seeds 1 to `seeds` on the thin torus at 1e-2,
  ** run and judged; the count of rows refused. */
  int RunSeamStars(const std::vector<RegionSurface> &surfaces, int seeds);
  /* The seeded rows of holes meeting at one point of seam d (u 0, v 1)
  ** on the surfaces `on`, run and judged. */
  void RunOnePointRows(const std::vector<RegionSurface> &surfaces, const std::vector<int> &on, int d);
  /* A bound through a loop's normalised pairs, as a polyline in the
  ** surface's own parameters. */
  MDA_PTR RowBound(const RegionSurface &S, const Loop &l);
  /* A band between two loops wound round u (d 0) or round v (d 1), at lo
  ** and hi across, of n chords each, the face on their left: from lo up
  ** to hi, across the other seam where hi lies past 1 or below lo.  Less
  ** the holes: refused with `refusal` when that is not 0, else judged as
  ** the natural boundary less what lies beyond the band's loops, held to
  ** the stated bound. */
  RegionVerdict RunBand(const RegionSurface &S, int d, double lo, double hi, int n, const std::vector<Loop> &holes,
                        double tol, const std::string &what, MSG_ID refusal = 0);

  gdx_curve_bounded_surf rec{};
  std::vector<MDA_PTR> ptrs;
};

Loop Reversed(Loop l) {
  std::reverse(l.begin(), l.end());
  return l;
}

TEST_F(CBSApproxTest, StripsCoverPlanarRegionsExactly) {
  const MDA_PTR plane = XYPlane();
  const Loop square = Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
  const Loop ell = Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.5}, {0.5, 0.5}, {0.5, 0.9}, {0.1, 0.9}});
  const Loop notch = Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.6}, {0.5, 0.5}, {0.1, 0.4}});
  const Loop diamond = Closed({{0.6, 0.5}, {0.7, 0.3}, {0.8, 0.5}, {0.7, 0.7}});
  const Loop lone = Reversed(Closed({{0.2, 0.3}, {0.7, 0.2}, {0.8, 0.7}, {0.4, 0.8}}));
  const Loop unit = Closed({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const struct {
    const char *name;
    std::vector<Loop> bounds;  /* as given to the record */
    int open;
    std::vector<Loop> region;  /* outer loop first */
  } cases[] = {
      {"square with a circular hole", {square, CircleLoop(0.5, 0.5, 0.2, 64, true)}, 0, {}},
      {"L-shape", {ell}, 0, {}},
      {"several holes",
       {square, CircleLoop(0.3, 0.3, 0.1, 17, true), CircleLoop(0.7, 0.3, 0.12, 23, true), CircleLoop(0.5, 0.7, 0.15, 31, true)},
       0,
       {}},
      {"columns touching a notch and a diamond", {notch, diamond}, 0, {}},
      {"lone clockwise loop on the open road: turned round", {lone}, 1, {Reversed(lone)}},
      {"lone clockwise loop: a hole in the natural rectangle", {lone}, 0, {unit, lone}},
      {"square with a hole on the open road", {square, CircleLoop(0.5, 0.5, 0.2, 64, true)}, 1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MDA_PTR> bounds;
    for (const Loop &l : c.bounds) bounds.push_back(Bound(plane, l));
    const gdx_curve_bounded_surf &r = Record(plane, bounds, c.open, 0, c.region.size() == 2 ? 0 : 1);
    const Mesh m = Run(r, true);
    CheckPlaneRegion(m, c.region.empty() ? c.bounds : c.region);
    const Mesh again = Run(r, true);
    EXPECT_EQ(again.pts, m.pts);
    EXPECT_EQ(again.edges, m.edges);
    EXPECT_EQ(again.group_ends, m.group_ends);
  }
}

TEST_F(CBSApproxTest, StoredRecordBecomesAFacetShell) {
  const MDA_PTR plane = XYPlane();
  const MDA_PTR b0 = Bound(plane, Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}));
  const MDA_PTR b1 = Bound(plane, CircleLoop(0.5, 0.5, 0.2, 32, true));
  const MDA_PTR cbs = Make<gdx_curve_bounded_surf>(
      GDX_CURVE_BOUNDED_SURF, [](gdx_curve_bounded_surf *r) { r->num_of_bounds = 2; },
      [&](gdx_curve_bounded_surf *r) {
        r->surf = plane;
        r->first_is_outer = 1;
        r->comp_edge_curve[0] = b0;
        r->comp_edge_curve[1] = b1;
      });
  gdx_lin_approx_opts o;
  gdx_DefaultLinearApproxOpts(0, &o);
  o.method = GDX_APPROX_TOLERANCE;
  o.tolerance = 1e-3;
  o.mesh_flag = 1;
  for (int flags : {0, GDX_LINAPPROX_POLYGONS}) {
    int count = 0;
    gdx_lin_result *res = nullptr;
    ASSERT_EQ(gdx_LinearApprox(flags, &o, cbs, model, &count, &res), 0);
    ASSERT_EQ(count, 1);
    const gdx_header *h = (const gdx_header *)res[0].record;
    EXPECT_EQ(h->dtf, flags ? GDX_POLY_SHELL : GDX_FACET_SHELL);
    gdx__DiscardLinApproxRecord(res[0].record);
    std::free(res);
  }
}

TEST_F(CBSApproxTest, GridRoadClipsIsoLinesToTheAnnulus) {
  const MDA_PTR plane = XYPlane();
  const Loop outer = CircleLoop(0.5, 0.5, 0.4, 90, false), hole = CircleLoop(0.5, 0.5, 0.15, 60, true);
  const gdx_curve_bounded_surf &r = Record(plane, {Bound(plane, outer), Bound(plane, hole)});
  const int U = 7, V = 9;
  const Mesh m = Run(r, false, 1e-3, U, V);
  ASSERT_EQ(m.status, 0);
  /* Lines first (U-lines, then V-lines), then the two loops. */
  auto on_loop = [&](const UV &p) {
    double best = 1e300;
    for (const Loop *l : {&outer, &hole})
      for (size_t i = 0; i + 1 < l->size(); i++)
        best = std::min(best, SegDist({p[0], p[1], 0}, {(*l)[i][0], (*l)[i][1], 0}, {(*l)[i + 1][0], (*l)[i + 1][1], 0}));
    return best;
  };
  std::vector<int> runs_at;  /* runs per line, in line order */
  double last_c = -1;
  const size_t lines_end = m.run_ends.size() - 2;
  for (size_t q = 0, from = 0; q < lines_end; from = m.run_ends[q++]) {
    const int a = (int)from, b = m.run_ends[q] - 1;
    ASSERT_GT(b, a);
    const bool along_v = m.uv[a][0] == m.uv[b][0];
    const double c = along_v ? m.uv[a][0] : m.uv[a][1] + 10;  /* V-lines keyed apart */
    if (c != last_c) runs_at.push_back(0);
    runs_at.back()++;
    last_c = c;
    EXPECT_LT(on_loop(m.uv[a]), 1e-6);
    EXPECT_LT(on_loop(m.uv[b]), 1e-6);
    const UV mid = {(m.uv[a][0] + m.uv[b][0]) / 2, (m.uv[a][1] + m.uv[b][1]) / 2};
    EXPECT_TRUE(Inside(outer, mid[0], mid[1]) && !Inside(hole, mid[0], mid[1]));
  }
  /* The closed form: lines within 0.15 of the middle pass the hole. */
  std::vector<int> want;
  for (int d = 0; d < 2; d++) {
    const int n = d ? V : U;
    const double lo = 0.1, step = 0.8 / (n - 1);
    for (int i = 1; i <= n - 2; i++) want.push_back(std::fabs(lo + i * step - 0.5) < 0.15 ? 2 : 1);
  }
  EXPECT_EQ(runs_at, want);

  /* A 2 x 2 mesh: the loops only. */
  const Mesh bare = Run(r, false, 1e-3, 2, 2);
  ASSERT_EQ(bare.status, 0);
  EXPECT_EQ(bare.run_ends.size(), 2u);
}

TEST_F(CBSApproxTest, PlanarQuadrilateralGivesStraightLines) {
  const MDA_PTR plane = XYPlane();
  const Loop quad = Closed({{0.1, 0.1}, {0.9, 0.2}, {0.8, 0.9}, {0.2, 0.7}});
  const gdx_curve_bounded_surf &r = Record(plane, {Bound(plane, quad)}, 1);
  const int U = 4, V = 6;
  const Mesh m = Run(r, false, 1e-3, U, V);
  ASSERT_EQ(m.status, 0);
  ASSERT_EQ((int)m.run_ends.size(), U + V);
  for (size_t q = 0, from = 0; q < m.run_ends.size(); from = m.run_ends[q++]) {
    EXPECT_EQ(m.run_ends[q] - (int)from, 2);
    /* Each line runs from one side of the quadrilateral to the other. */
    for (int i = (int)from; i < m.run_ends[q]; i++) {
      double best = 1e300;
      for (size_t k = 0; k + 1 < quad.size(); k++)
        best = std::min(best, SegDist(m.pts[i], {quad[k][0] * kSize, quad[k][1] * kSize, 0},
                                      {quad[k + 1][0] * kSize, quad[k + 1][1] * kSize, 0}));
      EXPECT_LT(best, 1e-12);
    }
  }
  /* Three points bound nothing. */
  const gdx_curve_bounded_surf &flat = Record(plane, {Bound(plane, {{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.1}})}, 1);
  EXPECT_EQ(Run(flat, false).status, GDX_ZEROAREASURFACE);
  msg_DiscardPending();
}

TEST_F(CBSApproxTest, WholeClosedSurfacesAreTessellated) {
  /* No bounds, implicit outer boundary: the base's grid twin, not a
  ** refusal. */
  const MDA_PTR sphere = Make<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *) {}, [](gdx_sphere *s) {
    s->axis_vec[2] = 1;
    s->ref_vec[0] = 1;
    s->radius = 2;
  });
  const MDA_PTR torus = Make<gdx_torus>(GDX_TORUS, [](gdx_torus *) {}, [](gdx_torus *s) {
    s->axis_vec[2] = 1;
    s->ref_vec[0] = 1;
    s->maj_radius = 3;
    s->min_radius = 1;
  });
  for (MDA_PTR s : {sphere, torus}) {
    const gdx_curve_bounded_surf &r = Record(s, {}, 0, 1, 0);
    const Mesh m = Run(r, true);
    ASSERT_EQ(m.status, 0);
    ASSERT_EQ(Push(), 0);
    ASSERT_EQ(gdx_SetApproxTolerance(1e-3), 0);
    ASSERT_EQ(gdx_SetApproxMethod(GDX_APPROX_TOLERANCE), 0);
    ASSERT_EQ(gdx_SetApproxBoundedSurfMode(1), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    ASSERT_EQ(gdx_ApproxSurfaceEntity(0, s), 0);
    const Mesh grid = ReadMesh(0);
    gdx_PopApproxWorkspace();
    EXPECT_EQ(m.pts, grid.pts);
    EXPECT_EQ(m.edges, grid.edges);
    EXPECT_FALSE(m.edges.empty());
  }
}

TEST_F(CBSApproxTest, BoundaryOffTheSurfaceIsReportedUnderWord18) {
  /* The bound's model curve lies 0.01 above the plane and is preferred. */
  const MDA_PTR plane = XYPlane();
  std::vector<std::array<double, 3>> p = {{0.4, 0.4, 0.01}, {3.6, 0.4, 0.01}, {3.6, 3.6, 0.01}, {0.4, 3.6, 0.01},
                                          {0.4, 0.4, 0.01}};
  const MDA_PTR bound = Composite({{1, Edge(plane, Polyline(p), 0, true)}});
  for (int word : {1, 0}) {
    for (bool strips : {false, true}) {
      SCOPED_TRACE(std::to_string(word) + (strips ? " strips" : " grid"));
      msg_DiscardPending();
      const gdx_curve_bounded_surf &r = Record(plane, {bound}, 1);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const Mesh m = Run(r, strips, 1e-3, 5, 5, word);
      msg_Flush(MSG_F_ALL);
      const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_EQ(m.status, word ? GDX_CURVENOTONSURF : 0);
      const size_t at = out.find("CURVENOTONSURF");
      EXPECT_EQ(at != std::string::npos, word == 1) << out;
      if (word) {
        EXPECT_EQ(out.find("CURVENOTONSURF", at + 1), std::string::npos) << "reported once";
        EXPECT_NE(out.find("0.01"), std::string::npos) << out;
      }
    }
  }
}

TEST_F(CBSApproxTest, FailedAllocationsLeaveTheStackBalanced) {
  const MDA_PTR plane = XYPlane();
  const gdx_curve_bounded_surf &r = Record(
      plane, {Bound(plane, Closed({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}})), Bound(plane, CircleLoop(0.5, 0.5, 0.2, 16, true))});
  for (int open = 0; open <= 1; open++)
    for (bool strips : {false, true}) {
      SCOPED_TRACE(std::to_string(open) + (strips ? " strips" : " grid"));
      rec.open_surf = (char)open;
      int failures = 0;
      for (int n = 1; n < 400; n++) {
        const int depth = Depth();
        ASSERT_EQ(Push(), 0);
        ASSERT_EQ(gdx_SetApproxTolerance(1e-3), 0);
        if (strips) {
          ASSERT_EQ(gdx_SetApproxBoundedSurfMode(1), 0);
        }
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
        gdx__fail_countdown = n;
        const MSG_ID st = gdx__ApproxSurface(0, &r);
        const bool failed = gdx__fail_countdown <= 0;
        gdx__fail_countdown = -1;
        msg_DiscardPending();
        EXPECT_GE(Depth(), depth) << n;
        EXPECT_LE(Depth(), depth + 1) << n;
        gdx__PopApproxTo(depth);
        if (!failed) {
          EXPECT_EQ(st, 0);
          break;
        }
        EXPECT_NE(st, 0) << n;
        failures++;
      }
      EXPECT_GT(failures, 3);
    }
}

/* ---- Solids of curve bounded faces --------------------------------------- */

/* A face's strips as model-space polygons, welded: points at the same
** place share an id, so edges along a seam meet their partners. */
struct Welded {
  std::vector<std::vector<V3>> polys;
  std::vector<std::pair<V3, V3>> open;  /* edges without a partner */
};
/* Each point's id once points within 1e-9 weld into one: the points'
** rounded keys sorted (not mapped, as a torus's region has a hundred
** thousand facets). */
std::vector<int> WeldIds(const Mesh &m) {
  using Key = std::array<long long, 3>;
  std::vector<std::pair<Key, int>> keys;
  for (size_t i = 0; i < m.pts.size(); i++)
    keys.push_back({{std::llround(m.pts[i][0] * 1e9), std::llround(m.pts[i][1] * 1e9), std::llround(m.pts[i][2] * 1e9)},
                    (int)i});
  std::sort(keys.begin(), keys.end());
  std::vector<int> weld(m.pts.size());
  for (size_t i = 0, n = 0; i < keys.size(); i++) {
    if (i > 0 && keys[i].first != keys[i - 1].first) n++;
    weld[keys[i].second] = (int)n;
  }
  return weld;
}

Welded Weld(const Mesh &m, bool polys = true) {
  Welded w;
  const std::vector<int> weld = WeldIds(m);
  struct Directed {
    std::pair<int, int> k;
    V3 a, b;
  };
  std::vector<Directed> edges;
  for (const auto &f : m.Facets()) {
    std::vector<V3> poly;
    for (size_t i = 0; i < f.size(); i++) {
      const int p = f[i], q = f[(i + 1) % f.size()];
      if (polys) poly.push_back(m.pts[p]);
      if (weld[p] != weld[q]) edges.push_back({{weld[p], weld[q]}, m.pts[p], m.pts[q]});
    }
    if (polys) w.polys.push_back(std::move(poly));
  }
  std::sort(edges.begin(), edges.end(), [](const Directed &x, const Directed &y) { return x.k < y.k; });
  auto has = [&](std::pair<int, int> k) {
    return std::binary_search(edges.begin(), edges.end(), Directed{k, {}, {}},
                              [](const Directed &x, const Directed &y) { return x.k < y.k; });
  };
  for (size_t i = 0; i < edges.size(); i++)
    if ((i == 0 || edges[i].k != edges[i - 1].k) && !has({edges[i].k.second, edges[i].k.first}))
      w.open.push_back({edges[i].a, edges[i].b});
  return w;
}

TEST_F(CBSApproxTest, SolidsOfCurveBoundedFacesCloseWithinTheTolerance) {
  const double T = 2 * kPi, tol = 1e-3;
  /* A circle of n points round (c, c) of radius r in a plane's units. */
  auto circle = [T](double c, double r, int n) {
    std::vector<std::array<double, 3>> p;
    for (int k = 0; k <= n; k++) p.push_back({c + r * std::cos(T * k / n), c + r * std::sin(T * k / n), 0});
    return p;
  };
  /* A disc of radius r at height z, normal up or down: a plane whose
  ** du x dv points that way, cut by a counter-clockwise circle. */
  auto disc = [&](double r, double z, bool up) {
    const MDA_PTR plane = Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [&](gdx_plane *p) {
      p->center[0] = -r;
      p->center[1] = up ? -r : r;
      p->center[2] = z;
      p->axis_vec[2] = up ? 1 : -1;
      p->ref_vec[0] = 1;
      p->u_parm = p->v_parm = 2 * r;
    });
    return std::pair{plane, Composite({{1, Edge(plane, 0, Polyline(circle(r, r, 720)), false)}})};
  };
  struct Face {
    MDA_PTR surface;
    std::vector<MDA_PTR> bounds;
    double area;
  };
  struct Solid {
    const char *name;
    std::vector<Face> faces;
    double volume;
  };
  std::vector<Solid> solids;
  {
    /* A cylinder of radius 2 from z = 1 to z = 2: the band between two
    ** circles round it and the two discs. */
    const MDA_PTR cyl = ZCylinder();
    const auto lo = disc(2, 1, false), hi = disc(2, 2, true);
    const double a = 720 * std::sin(T / 720) / 2 * 4;  /* the 720-gon of radius 2 */
    solids.push_back({"cylinder",
                      {{cyl,
                        {Composite({{1, Edge(cyl, 0, Polyline(Along(1, 0, T, 360)), false)}}),
                         Composite({{1, Edge(cyl, 0, Polyline(Along(2, T, 0, 360)), false)}})},
                        T * 2},
                       {lo.first, {lo.second}, a},
                       {hi.first, {hi.second}, a}},
                      kPi * 4});
  }
  {
    /* A sphere of radius 2 with the cap above latitude 0.5 cut off: the
    ** zone and the disc over it. */
    const double r = 2, h = r * std::sin(0.5), c = r * std::cos(0.5);
    const MDA_PTR sph = Make<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *) {}, [&](gdx_sphere *s) {
      s->axis_vec[2] = 1;
      s->ref_vec[0] = 1;
      s->radius = r;
    });
    const auto top = disc(c, h, true);
    const double cap = kPi * (r - h) * (r - h) * (3 * r - (r - h)) / 3;
    solids.push_back({"sphere zone",
                      {{sph, {Composite({{1, Edge(sph, 0, Polyline(Along(0.5, T, 0, 720)), false)}})},
                        T * r * r * (1 + std::sin(0.5))},
                       {top.first, {top.second}, 720 * std::sin(T / 720) / 2 * c * c}},
                      4 * kPi * r * r * r / 3 - cap});
  }
  for (const Solid &solid : solids) {
    SCOPED_TRACE(solid.name);
    double volume = 0, area_all = 0;
    std::vector<Welded> welded;
    for (const Face &f : solid.faces) {
      const gdx_curve_bounded_surf &r = Record(f.surface, f.bounds);
      const Mesh m = Run(r, true, tol);
      ASSERT_EQ(m.status, 0);
      welded.push_back(Weld(m));
      double area = 0;
      for (const auto &poly : welded.back().polys)
        for (size_t i = 1; i + 1 < poly.size(); i++) {
          const V3 n = Cross(Sub(poly[i], poly[0]), Sub(poly[i + 1], poly[0]));
          area += std::sqrt(Dot(n, n)) / 2;
          volume += Dot(poly[0], Cross(poly[i], poly[i + 1])) / 6;
          /* Turned outwards: away from the solid's axis and middle. */
          const V3 mid = {(poly[0][0] + poly[i][0] + poly[i + 1][0]) / 3, (poly[0][1] + poly[i][1] + poly[i + 1][1]) / 3,
                          (poly[0][2] + poly[i][2] + poly[i + 1][2]) / 3};
          const V3 in = {0, 0, solid.name[0] == 'c' ? 1.5 : 0.0};
          if (Dot(n, n) > 1e-18) {
            EXPECT_GT(Dot(n, Sub(mid, in)), 0.0);
          }
        }
      area_all += area;
      /* The strips' chords lie within the tolerance of the face. */
      EXPECT_NEAR(area, f.area, f.area * 2 * tol);
    }
    EXPECT_NEAR(volume, solid.volume, 2 * area_all * tol);
    /* The faces meet along their shared edges within twice the
    ** tolerance: every open edge's ends near another face's open edges. */
    for (size_t a = 0; a < welded.size(); a++)
      for (const auto &e : welded[a].open) {
        double best = 1e300;
        for (size_t b = 0; b < welded.size(); b++) {
          if (b == a) continue;
          for (const auto &o : welded[b].open) best = std::min(best, SegDist(e.first, o.first, o.second));
        }
        EXPECT_LE(best, 2 * tol) << a << ": " << e.first[0] << " " << e.first[1] << " " << e.first[2];
      }
  }
}

TEST_F(CBSApproxTest, GridRoadOnClosedSurfaces) {
  const double T = 2 * kPi;
  /* A cylinder band between two circles round it (z = 1, 2 of 3): every
  ** line one run with its ends on the loop.  The band spans the whole of
  ** u, so its U-lines stand a whole step apart and the seam, a stretch of
  ** the loop, is the line at 0. */
  const MDA_PTR cyl = ZCylinder();
  const gdx_curve_bounded_surf &band =
      Record(cyl, {Composite({{1, Edge(cyl, 0, Polyline(Along(1, 0, T, 360)), false)}}),
                   Composite({{1, Edge(cyl, 0, Polyline(Along(2, T, 0, 360)), false)}})});
  const int U = 6, V = 5;
  const Mesh m = Run(band, false, 1e-3, U, V);
  ASSERT_EQ(m.status, 0);
  int u_lines = 0, v_lines = 0, loops = 0;
  for (size_t q = 0, from = 0; q < m.run_ends.size(); from = m.run_ends[q++]) {
    const int a = (int)from, b = m.run_ends[q] - 1;
    if (m.uv[a][0] == m.uv[b][0] && m.uv[a][1] != m.uv[b][1]) {
      u_lines++;
      EXPECT_NEAR(std::min(m.uv[a][1], m.uv[b][1]), 1.0 / 3, 1e-6);
      EXPECT_NEAR(std::max(m.uv[a][1], m.uv[b][1]), 2.0 / 3, 1e-6);
    } else if (m.uv[a][1] == m.uv[b][1] && b - a > 1 && std::fabs(m.pts[a][2] - m.pts[b][2]) < 1e-12 &&
               m.pts[a][2] > 1 + 1e-6 && m.pts[a][2] < 2 - 1e-6) {
      v_lines++;
      /* Once round: it ends where it starts. */
      EXPECT_LT(Dist(m.pts[a], m.pts[b]), 1e-9);
    } else {
      loops++;
    }
  }
  EXPECT_EQ(u_lines, U - 2);
  EXPECT_EQ(v_lines, V - 2);
  EXPECT_GE(loops, 1);

  /* A span across v = 1 of a torus: one run, sampled in two pieces, the
  ** seam point once. */
  const MDA_PTR torus = Make<gdx_torus>(GDX_TORUS, [](gdx_torus *) {}, [](gdx_torus *s) {
    s->axis_vec[2] = 1;
    s->ref_vec[0] = 1;
    s->maj_radius = 3;
    s->min_radius = 1;
  });
  const Loop patch = Closed({{0.2, 0.8}, {0.4, 0.8}, {0.4, 1.2}, {0.2, 1.2}});
  cbs_loops l{};
  l.loop_count = 1;
  l.total = (int32_t)patch.size();
  l.counts = (int32_t *)gdx__Malloc(sizeof(int32_t));
  l.counts[0] = l.total;
  l.uv = (gdx_pair *)gdx__Malloc(l.total * sizeof(gdx_pair));
  l.points = (gdx_point *)gdx__Malloc(l.total * sizeof(gdx_point));
  for (int i = 0; i < l.total; i++) {
    l.uv[i][0] = patch[i][0];
    l.uv[i][1] = patch[i][1];
    ASSERT_EQ(gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, torus, patch[i][0], patch[i][1] - std::floor(patch[i][1]), l.points[i]), 0);
  }
  l.current = -1;
  l.box_min[0] = 0.2, l.box_min[1] = 0.8, l.box_max[0] = 0.4, l.box_max[1] = 1.2;
  l.box_size[0] = 0.2, l.box_size[1] = 0.4;
  ASSERT_EQ(Push(), 0);
  ASSERT_EQ(gdx_SetApproxTolerance(1e-3), 0);
  ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
  gdx__approx_top->u_mesh = 3;
  gdx__approx_top->v_mesh = 2;
  ASSERT_EQ(gdx__CBSGridLines(0, torus, &l), 0);
  const Mesh t = ReadMesh(0);
  gdx_PopApproxWorkspace();
  gdx__FreeCBSLoops(&l);
  ASSERT_EQ(t.run_ends.size(), 2u); /* the line at u = 0.3 and the loop */
  int seam = 0;
  for (int i = 1; i < t.run_ends[0]; i++) {
    EXPECT_GT(Dist(t.pts[i], t.pts[i - 1]), 1e-9) << "a point twice";
    if (std::fabs(t.uv[i][1] - 1.0) < 1e-12 || t.uv[i][1] == 0.0) seam++;
  }
  EXPECT_EQ(seam, 1);
  EXPECT_NEAR(t.uv[0][0], 0.3, 1e-12);
}

TEST_F(CBSApproxTest, StripsOnACylinderAcrossItsSeam) {
  /* Faces whose loops are joined across the seam: the strips' area is
  ** the region's share of the cylinder (its (u, v) measure is even), every
  ** facet turned outwards, nothing inside a hole. */
  const double T = 2 * kPi, tol = 1e-3;
  auto pts = [](const std::vector<UV> &uv) {
    std::vector<std::array<double, 3>> p;
    for (const UV &q : uv) p.push_back({q[0], q[1], 0});
    return p;
  };
  auto along = [](double v, double u0, double u1) {
    std::vector<UV> p;
    for (const auto &q : Along(v, u0, u1, 360)) p.push_back({q[0], q[1]});
    return p;
  };
  auto circle = [T](UV c, double r) {
    std::vector<UV> p;
    for (int k = 0; k <= 720; k++) p.push_back({c[0] + r * std::cos(-T * k / 720), c[1] + r * std::sin(-T * k / 720)});
    return p;
  };
  const MDA_PTR cyl = ZCylinder();
  auto bound = [&](const std::vector<UV> &uv) { return Composite({{1, Edge(cyl, 0, Polyline(pts(uv)), false)}}); };
  const double disc = 720 * std::sin(T / 720) / 2;
  const struct {
    const char *name;
    std::vector<std::vector<UV>> bounds;
    double area;
    std::vector<UV> hole;  /* centre and radius (as (r, 0)) of a hole in surface units */
  } cases[] = {
      {"a hole across the seam", {circle({T, 1.5}, 0.5)}, T * 2 * 3 - disc * 0.25 * 2, {{T, 1.5}, {0.5, 0}}},
      {"a band", {along(1, 0, T), along(2, T, 0)}, T * 2, {}},
      {"a band and a hole across the seam", {along(1, 0, T), along(2, T, 0), circle({T, 1.5}, 0.3)},
       T * 2 - disc * 0.09 * 2, {{T, 1.5}, {0.3, 0}}},
      {"a band and a hole away from the seam", {along(1, 0, T), along(2, T, 0), circle({3, 1.5}, 0.3)},
       T * 2 - disc * 0.09 * 2, {{3, 1.5}, {0.3, 0}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MDA_PTR> bounds;
    for (const auto &b : c.bounds) bounds.push_back(bound(b));
    const Mesh m = Run(Record(cyl, bounds, 0, 0, 0), true, tol);
    ASSERT_EQ(m.status, 0);
    double area = 0;
    for (const auto &f : m.Facets())
      for (size_t i = 1; i + 1 < f.size(); i++) {
        const V3 n = Cross(Sub(m.pts[f[i]], m.pts[f[0]]), Sub(m.pts[f[i + 1]], m.pts[f[0]]));
        area += std::sqrt(Dot(n, n)) / 2;
        const V3 mid = {(m.pts[f[0]][0] + m.pts[f[i]][0] + m.pts[f[i + 1]][0]) / 3,
                        (m.pts[f[0]][1] + m.pts[f[i]][1] + m.pts[f[i + 1]][1]) / 3,
                        (m.pts[f[0]][2] + m.pts[f[i]][2] + m.pts[f[i + 1]][2]) / 3};
        if (Dot(n, n) > 1e-18) {
          EXPECT_GT(n[0] * mid[0] + n[1] * mid[1], 0.0);
        }
        if (!c.hole.empty()) {
          /* The centroid's surface values: angle and height. */
          const double a = std::atan2(mid[1], mid[0]);
          const double du = std::remainder(a - c.hole[0][0], T), dv = mid[2] - c.hole[0][1];
          EXPECT_GT(std::hypot(du, dv), c.hole[1][0] * (1 - 1e-3)) << "inside the hole";
        }
      }
    EXPECT_NEAR(area, c.area, c.area * 2 * tol);
  }
}

TEST_F(CBSApproxTest, BoundsThatAreNotFiniteAreRefused) {
  const MDA_PTR plane = XYPlane();
  for (double bad : {(double)INFINITY, -(double)INFINITY, (double)NAN}) {
    const MDA_PTR b = Bound(plane, {{0.1, 0.1}, {bad, 0.1}, {0.9, 0.9}, {0.1, 0.1}}, 1.0);
    for (int open = 0; open <= 1; open++)
      for (bool strips : {false, true}) {
        SCOPED_TRACE(std::to_string(bad) + " " + std::to_string(open) + (strips ? " strips" : " grid"));
        const Mesh m = Run(Record(plane, {b}, open), strips);
        EXPECT_NE(m.status, 0);
        msg_DiscardPending();
      }
  }
}

/* ---- Regions on surfaces of every kind ----------------------------------- */

/* A surface for the region test, by the test's own geometry: its point at
** normalised (u, v); F(u, v), the integral of the area element |Su x Sv|
** along u from 0 (so that a region's area is the loop integral of F dv);
** how normalised values map to its own parameters; which directions close;
** its largest normal curvature (estimated from its point). */
struct RegionSurface {
  const char *name;
  MDA_PTR s;
  Exact f;
  std::function<double(double, double)> F;
  double su, ou, sv, ov; /* own = normalised x s + o */
  bool closed_u, closed_v;
  bool sideways; /* its columns (u fixed) curve within the tangent plane */
  double kappa = 0;
};

/* Gauss-Legendre nodes and weights on [0, 1]. */
constexpr double kGaussX[4] = {0.0694318442029737, 0.3300094782075719, 0.6699905217924281, 0.9305681557970263};
constexpr double kGaussW[4] = {0.1739274225687269, 0.3260725774312731, 0.3260725774312731, 0.1739274225687269};

/* The signed area on the surface of a polygon in normalised (u, v): the
** loop integral of F dv, four Gauss points on each stretch of an edge at
** most 0.02 long. */
double SurfacePolygonArea(const RegionSurface &S, const Loop &l) {
  double a = 0;
  for (size_t i = 0; i + 1 < l.size(); i++) {
    const double du = l[i + 1][0] - l[i][0], dv = l[i + 1][1] - l[i][1];
    if (dv == 0) continue;
    const int n = std::max(1, (int)std::ceil(std::hypot(du, dv) / 0.02));
    for (int k = 0; k < n; k++)
      for (int g = 0; g < 4; g++) {
        const double t = (k + kGaussX[g]) / n;
        a += kGaussW[g] / n * S.F(l[i][0] + t * du, l[i][1] + t * dv) * dv;
      }
  }
  return a;
}

/* The largest normal curvature of f over the open unit square (sampled,
** derivatives by differences). */
double LargestCurvature(const Exact &f) {
  const double h = 1e-4;
  double most = 0;
  for (int i = 1; i < 32; i++)
    for (int j = 1; j < 32; j++) {
      const double u = i / 32.0, v = j / 32.0;
      const V3 P = f(u, v), A = f(u + h, v), B = f(u - h, v), C = f(u, v + h), D = f(u, v - h);
      const V3 AC = f(u + h, v + h), AD = f(u + h, v - h), BC = f(u - h, v + h), BD = f(u - h, v - h);
      V3 Su, Sv, Suu, Svv, Suv;
      for (int k = 0; k < 3; k++) {
        Su[k] = (A[k] - B[k]) / (2 * h);
        Sv[k] = (C[k] - D[k]) / (2 * h);
        Suu[k] = (A[k] - 2 * P[k] + B[k]) / (h * h);
        Svv[k] = (C[k] - 2 * P[k] + D[k]) / (h * h);
        Suv[k] = (AC[k] - AD[k] - BC[k] + BD[k]) / (4 * h * h);
      }
      V3 n = Cross(Su, Sv);
      const double len = std::sqrt(Dot(n, n));
      const double E = Dot(Su, Su), F = Dot(Su, Sv), G = Dot(Sv, Sv), det = E * G - F * F;
      if (!(len > 1e-9 * E + 1e-9 * G) || !(det > 0)) continue;
      for (double &x : n) x /= len;
      const double L = Dot(Suu, n), M = Dot(Suv, n), N = Dot(Svv, n);
      const double H = (E * N - 2 * F * M + G * L) / (2 * det), K = (L * N - M * M) / det;
      most = std::max(most, std::fabs(H) + std::sqrt(std::max(0.0, H * H - K)));
    }
  return most;
}

/* A star-shaped loop round c: n corners at jittered angles, radii from
** rlo to rhi, each side cut into pieces at most `piece` long; clockwise
** when cw. */
template <typename Rng>
Loop StarLoop(Rng &rng, UV c, double rlo, double rhi, int n, double piece, bool cw) {
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  std::vector<UV> corners;
  for (int i = 0; i < n; i++) {
    const double a = 2 * kPi * (i + 0.8 * U()) / n * (cw ? -1 : 1), r = rlo + (rhi - rlo) * U();
    corners.push_back({c[0] + r * std::cos(a), c[1] + r * std::sin(a)});
  }
  Loop l;
  for (int i = 0; i < n; i++) {
    const UV &a = corners[i], &b = corners[(i + 1) % n];
    const int k = std::max(1, (int)std::ceil(std::hypot(b[0] - a[0], b[1] - a[1]) / piece));
    for (int j = 0; j < k; j++) l.push_back({a[0] + (b[0] - a[0]) * j / k, a[1] + (b[1] - a[1]) * j / k});
  }
  return Closed(l);
}

/* One row of the region test: loops in normalised (u, v), loop 0 the
** outer one unless the region is the natural boundary less the loops
** (holes only); crossing loops are covered even-odd with BADEDGEINTER. */
struct RegionRow {
  int surface;
  std::vector<Loop> loops;
  bool natural;
  bool cross;
  double tol;
  std::string what;
  /* The bound the tessellation states for the row's loops where columns
  ** curve sideways: at most one facet in `bound` turned over (1 in 200
  ** for loops of up to a few thousand points in stars of up to 60
  ** corners, 1 in 100 for long jagged or long smooth loops). */
  int bound = 200;
  /* The tessellation may refuse the row (BADDATA) instead of covering it:
  ** a hole it states it refuses may come out of the seed. */
  bool refusable = false;
};

/* Each point's id once points within eps of each other weld into one
** (chains of them too): points sorted by x, each held against those
** after it within eps in x. */
std::vector<int> WeldNear(const Mesh &m, double eps) {
  const size_t n = m.pts.size();
  std::vector<int> order(n), up(n);
  for (size_t i = 0; i < n; i++) order[i] = up[i] = (int)i;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return m.pts[a][0] < m.pts[b][0]; });
  auto root = [&](int i) {
    while (up[i] != i) i = up[i] = up[up[i]];
    return i;
  };
  for (size_t i = 0; i < n; i++)
    for (size_t j = i + 1; j < n && m.pts[order[j]][0] - m.pts[order[i]][0] <= eps; j++)
      if (Dist(m.pts[order[i]], m.pts[order[j]]) <= eps) up[root(order[j])] = root(order[i]);
  std::vector<int> id(n);
  for (size_t i = 0; i < n; i++) id[i] = root((int)i);
  return id;
}

/* What the region test measured of one row. */
struct RegionVerdict {
  size_t facets = 0;
  int turned = 0, cracks = 0, crowded = 0, folded = 0, flaps = 0;
  bool refused = false;
  double area_error = 0; /* the facets' area less the region's, relative (rows whose loops do not cross) */
};

/* The region test of one row: every facet turned like du x dv (counted),
** its (u, v) inside the region, no flap (a facet of no area in (u, v)
** with area on the surface, as three corners on one loop edge make), the
** facets covering the region's (u, v) once, the surface area within the
** tolerance's bound, and the facets welded in model space meeting edge to
** edge (each edge inside the region used by two facets, one each way; one
** on a loop by one facet; a closed direction's seam is no loop). */
RegionVerdict JudgeRegion(const RegionSurface &S, const RegionRow &row, const Mesh &m) {
  RegionVerdict out;
  /* The loops the region's (u, v) is judged by: the row's, and the unit
  ** square for a natural boundary; a point lies in the region when an
  ** odd number of them holds it, moved by a whole turn in a closed
  ** direction if need be. */
  std::vector<Loop> loops = row.loops;
  if (row.natural) loops.push_back(Closed({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  const int su = S.closed_u ? 1 : 0, sv = S.closed_v ? 1 : 0;
  /* Even-odd over the loops' edges (and their copies a turn away),
  ** found through slabs of u over [-2, 3]: the edges above a point that
  ** span its u. */
  struct Side {
    UV a, b;
  };
  const int slabs = 1024;
  auto slab = [&](double u) { return std::clamp((int)std::floor((u + 2) / 5 * slabs), 0, slabs - 1); };
  std::vector<std::vector<Side>> by_slab(slabs);
  for (const Loop &l : loops)
    for (size_t k = 0; k + 1 < l.size(); k++)
      for (int i = -su; i <= su; i++)
        for (int j = -sv; j <= sv; j++) {
          const Side e = {{l[k][0] + i, l[k][1] + j}, {l[k + 1][0] + i, l[k + 1][1] + j}};
          for (int x = slab(std::min(e.a[0], e.b[0])); x <= slab(std::max(e.a[0], e.b[0])); x++) by_slab[x].push_back(e);
        }
  auto in_region = [&](double u, double v) {
    bool in = false;
    for (const Side &e : by_slab[slab(u)])
      if ((e.a[0] > u) != (e.b[0] > u) && v < e.a[1] + (e.b[1] - e.a[1]) * (u - e.a[0]) / (e.b[0] - e.a[0])) in = !in;
    return in;
  };
  double want_uv = row.natural ? 1 : 0, exact = row.natural ? SurfacePolygonArea(S, loops.back()) : 0;
  for (size_t i = 0; i < row.loops.size(); i++) {
    const bool outer = i == 0 && !row.natural;
    want_uv += outer ? std::fabs(Area(row.loops[i])) : -std::fabs(Area(row.loops[i]));
    const double a = SurfacePolygonArea(S, row.loops[i]);
    exact += outer ? std::fabs(a) : -std::fabs(a);
  }
  /* Facets, their corners' (u, v) unfolded round the first corner in a
  ** closed direction. */
  const auto facets = m.Facets();
  out.facets = facets.size();
  std::vector<size_t> first(facets.size() + 1, 0);
  for (size_t q = 0; q < facets.size(); q++) first[q + 1] = first[q] + facets[q].size();
  std::vector<UV> corner(first.back());
  double area = 0, uv_sum = 0, uv_abs = 0;
  int outside = 0, back_uv = 0, flaps = 0;
  for (size_t q = 0; q < facets.size(); q++) {
    const auto &f = facets[q];
    UV *p = &corner[first[q]];
    double cu = 0, cv = 0, a_uv = 0;
    for (size_t i = 0; i < f.size(); i++) {
      p[i] = m.uv[f[i]];
      if (su) p[i][0] += std::round(m.uv[f[0]][0] - p[i][0]);
      if (sv) p[i][1] += std::round(m.uv[f[0]][1] - p[i][1]);
      cu += p[i][0] / f.size();
      cv += p[i][1] / f.size();
    }
    for (size_t i = 0; i < f.size(); i++) {
      const UV &x = p[i], &y = p[(i + 1) % f.size()];
      a_uv += (x[0] * y[1] - y[0] * x[1]) / 2;
    }
    uv_sum += a_uv;
    uv_abs += std::fabs(a_uv);
    if (std::fabs(a_uv) > 1e-15 && !in_region(cu, cv)) outside++;
    /* Its triangles from the first corner turned like du x dv in (u, v);
    ** the facet (its area vector) turned like du x dv on the surface. */
    V3 n = {0, 0, 0};
    for (size_t i = 1; i + 1 < f.size(); i++) {
      const UV &x = p[0], &y = p[i], &z = p[i + 1];
      if ((y[0] - x[0]) * (z[1] - x[1]) - (z[0] - x[0]) * (y[1] - x[1]) < -1e-18) back_uv++;
      const V3 c = Cross(Sub(m.pts[f[i]], m.pts[f[0]]), Sub(m.pts[f[i + 1]], m.pts[f[0]]));
      area += std::sqrt(Dot(c, c)) / 2;
      for (int k = 0; k < 3; k++) n[k] += c[k] / 2;
    }
    const double h = 1e-6;
    const V3 du = Sub(S.f(cu + h, cv), S.f(cu - h, cv)), dv = Sub(S.f(cu, cv + h), S.f(cu, cv - h));
    /* A flap's (u, v) area is nothing beside what its area on the surface
    ** takes in (u, v) (a facet a hair wide has both small). */
    const V3 jac = Cross(du, dv);
    const double model_area = std::sqrt(Dot(n, n)), uv_of_model = model_area * 4 * h * h / std::sqrt(Dot(jac, jac));
    flaps += std::fabs(a_uv) <= 1e-15 && model_area > 1e-13 && !(std::fabs(a_uv) > 0.01 * uv_of_model);
    if (model_area < 1e-14) continue;
    out.turned += Dot(n, jac) <= 0;
  }
  EXPECT_EQ(back_uv, 0) << "triangles turned in (u, v)";
  EXPECT_EQ(outside, 0) << "facets outside the region";
  EXPECT_EQ(flaps, 0) << "facets of no area in (u, v) (flaps)";
  out.flaps = flaps;
  if (!row.cross) {
    /* The facets tile the region's (u, v): nothing overlaps, nothing is
    ** left out. */
    EXPECT_NEAR(uv_sum, want_uv, 1e-9);
    EXPECT_NEAR(uv_abs, want_uv, 1e-9);
    /* Facets with their corners on the surface and chords within tol of
    ** it fall short of it by at most about kappa tol / 3 in each
    ** direction; a loop edge's chord cuts off a sliver of about 2/3 of its
    ** length times its sagitta. */
    double sliver = 0;
    for (const Loop &l : loops)
      for (size_t i = 0; i + 1 < l.size(); i++) {
        const V3 a = S.f(l[i][0], l[i][1]), b = S.f(l[i + 1][0], l[i + 1][1]);
        const V3 mid = S.f((l[i][0] + l[i + 1][0]) / 2, (l[i][1] + l[i + 1][1]) / 2);
        const V3 chord_mid = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        sliver += 2.0 / 3 * Dist(a, b) * Dist(mid, chord_mid);
      }
    EXPECT_NEAR(area, exact, S.kappa * row.tol * exact + 2 * sliver + 1e-9 * exact)
        << "relative error " << (area - exact) / exact;
    out.area_error = (area - exact) / exact;
  }
  /* Welded edges: points at one place (a seam's two sides, a pole)
  ** weld into one. */
  const std::vector<int> weld = WeldNear(m, 1e-11);
  /* Each use of a welded edge: its ends (lower first) as one key, the
  ** way it runs, and its corners in `corner`. */
  struct Use {
    uint64_t key;
    bool up;
    uint32_t corner, next;
  };
  std::vector<Use> uses;
  uses.reserve(first.back());
  for (size_t q = 0; q < facets.size(); q++) {
    const auto &f = facets[q];
    /* A facet whose corners weld into a line (a triangle with two
    ** corners on a pole) is no facet of the surface. */
    std::vector<int> ids;
    for (int i : f) ids.push_back(weld[i]);
    std::sort(ids.begin(), ids.end());
    if (std::unique(ids.begin(), ids.end()) - ids.begin() < 3) continue;
    for (size_t i = 0; i < f.size(); i++) {
      const size_t j = (i + 1) % f.size();
      const uint64_t a = (uint64_t)weld[f[i]], b = (uint64_t)weld[f[j]];
      if (a != b)
        uses.push_back({std::min(a, b) << 32 | std::max(a, b), a < b, (uint32_t)(first[q] + i), (uint32_t)(first[q] + j)});
    }
  }
  std::sort(uses.begin(), uses.end(), [](const Use &x, const Use &y) { return x.key < y.key; });
  /* An edge used once lies on a loop: both ends on one of its sides (the
  ** sides found through a grid of cells over [-1, 2] x [-1, 2]); the
  ** natural boundary's sides at a closed direction's seam are none. */
  const int cells = 96;
  auto cell = [&](double x) { return std::clamp((int)std::floor((x + 1) / 3 * cells), 0, cells - 1); };
  std::vector<std::vector<std::pair<V3, V3>>> grid(cells * cells);
  for (const Loop &l : loops)
    for (size_t i = 0; i + 1 < l.size(); i++) {
      const V3 p = {l[i][0], l[i][1], 0}, q = {l[i + 1][0], l[i + 1][1], 0};
      const bool square = row.natural && &l == &loops.back();
      if (square && ((p[0] == q[0] && S.closed_u) || (p[1] == q[1] && S.closed_v))) continue;
      for (int x = cell(std::min(p[0], q[0]) - 1e-9); x <= cell(std::max(p[0], q[0]) + 1e-9); x++)
        for (int y = cell(std::min(p[1], q[1]) - 1e-9); y <= cell(std::max(p[1], q[1]) + 1e-9); y++)
          grid[x * cells + y].push_back({p, q});
    }
  /* The row's loops lie in [0, 1], the mesh's pairs run on up to a period
  ** past 1: up to two turns apart. */
  auto on_loop = [&](const UV &a, const UV &b) {
    for (int i = -2 * su; i <= 2 * su; i++)
      for (int j = -2 * sv; j <= 2 * sv; j++) {
        const V3 A = {a[0] + i, a[1] + j, 0}, B = {b[0] + i, b[1] + j, 0};
        for (const auto &[p, q] : grid[cell((A[0] + B[0]) / 2) * cells + cell((A[1] + B[1]) / 2)])
          if (SegDist(A, p, q) < 1e-9 && SegDist(B, p, q) < 1e-9) return true;
      }
    return false;
  };
  /* Where an end welds with points of other pairs (a pole), the edge lies
  ** on a loop when it does from any of them: the chord from a pole to a
  ** point of a loop edge that leaves the pole is that edge's chord. */
  std::vector<int> by_weld; /* point indices in weld order, made when first asked for */
  auto members = [&](uint64_t id) {
    if (by_weld.empty()) {
      for (size_t i = 0; i < weld.size(); i++) by_weld.push_back((int)i);
      std::sort(by_weld.begin(), by_weld.end(), [&](int x, int y) { return weld[x] < weld[y]; });
    }
    auto lo = std::partition_point(by_weld.begin(), by_weld.end(), [&](int x) { return (uint64_t)weld[x] < id; });
    auto hi = std::partition_point(lo, by_weld.end(), [&](int x) { return (uint64_t)weld[x] == id; });
    return std::vector<int>(lo, hi);
  };
  auto on_loop_welded = [&](const Use &e) {
    if (on_loop(corner[e.corner], corner[e.next])) return true;
    const UV &a = corner[e.corner];
    for (int pa : members(e.key >> 32))
      for (int pb : members(e.key & 0xffffffffu)) {
        UV x = m.uv[pa], y = m.uv[pb];
        for (UV *q : {&x, &y}) {
          if (su) (*q)[0] += std::round(a[0] - (*q)[0]);
          if (sv) (*q)[1] += std::round(a[1] - (*q)[1]);
        }
        if (on_loop(x, y)) return true;
      }
    return false;
  };
  int open = 0, crowded = 0, folded = 0;
  for (size_t i = 0; i < uses.size();) {
    size_t j = i + 1;
    while (j < uses.size() && uses[j].key == uses[i].key) j++;
    if (j - i > 2)
      crowded++;
    else if (j - i == 2)
      folded += uses[i].up == uses[i + 1].up;
    else
      open += !on_loop_welded(uses[i]);
    i = j;
  }
  EXPECT_EQ(open, 0) << "edges inside the region used by one facet (a crack)";
  out.cracks = open;
  out.crowded = crowded;
  out.folded = folded;
  EXPECT_EQ(crowded, 0) << "edges used by more than two facets";
  EXPECT_EQ(folded, 0) << "edges used twice the same way (facets folded over each other)";
  return out;
}

/* The sanitizers are slow: fewer rows under them. */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

/* A value for a row's name. */
std::string Num(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", x);
  return b;
}

/* A circle of four rational quarters: the x and y of its nine control
** points round the unit circle and their weights, over the knots 0 0 0
** 1/4 1/4 1/2 1/2 3/4 3/4 1 1 1. */
constexpr double kCircleX[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, kCircleY[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
constexpr double kCircleW[9] = {1, 0.70710678118654752, 1, 0.70710678118654752, 1,
                                0.70710678118654752, 1, 0.70710678118654752, 1};
/* The quadratic basis over those knots at t (folded into the period): its
** three values into b, and the index of the first control point they
** weigh. */
int CircleBasis(double t, double b[3]) {
  static const double k[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  t -= std::floor(t);
  int s = 2;
  while (s < 8 && t >= k[s + 1]) s++;
  double N[3] = {1, 0, 0};
  for (int d = 1; d <= 2; d++) {
    double saved = 0;
    for (int r = 0; r < d; r++) {
      const double left = t - k[s + 1 - d + r], right = k[s + 1 + r] - t, x = N[r] / (right + left);
      N[r] = saved + right * x;
      saved = left * x;
    }
    N[d] = saved;
  }
  std::copy(N, N + 3, b);
  return s - 2;
}

std::vector<RegionSurface> CBSApproxTest::RegionSurfaces() {
  const double T = 2 * kPi;
  auto torus = [&](const char *name, double R, double r) {
    const MDA_PTR s = Make<gdx_torus>(GDX_TORUS, [](gdx_torus *) {}, [=](gdx_torus *q) {
      q->axis_vec[2] = 1;
      q->ref_vec[0] = 1;
      q->maj_radius = R;
      q->min_radius = r;
    });
    const Exact f = [=](double u, double v) {
      const double w = R + r * std::cos(T * u);
      return V3{w * std::cos(T * v), -w * std::sin(T * v), r * std::sin(T * u)};
    };
    return RegionSurface{name, s, f, [=](double u, double) { return T * T * r * (R * u + r * std::sin(T * u) / T); },
                         T, 0, T, 0, true, true, true};
  };
  const MDA_PTR sphere = Make<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *) {}, [](gdx_sphere *q) {
    q->axis_vec[2] = 1;
    q->ref_vec[0] = 1;
    q->radius = 2;
  });
  /* A cone of radius 1 at its base, half angle 0.3, 3 high. */
  const double alpha = 0.3, ta = std::tan(alpha);
  const MDA_PTR cone = Make<gdx_cone>(GDX_CONE, [](gdx_cone *) {}, [=](gdx_cone *q) {
    q->axis_vec[2] = 1;
    q->ref_vec[0] = 1;
    q->radius = 1;
    q->angle = alpha;
    q->top_parm = 3;
  });
  /* A bicubic patch (one Bezier span) over side x side with the control
  ** heights hz, its point and its area element from Bernstein
  ** polynomials. */
  using Heights = std::array<std::array<double, 4>, 4>;
  auto patch = [&](const char *name, const Heights &hz, double side) {
    double **rows = nullptr;
    EXPECT_EQ(mda_AllocArray(0, nullptr, (int)sizeof(double), &rows, 2, 4, 16), 0);
    for (int j = 0; j < 4; j++)
      for (int i = 0; i < 4; i++) {
        double *q = rows[j] + 4 * i;
        q[0] = i * side / 3, q[1] = j * side / 3, q[2] = hz[j][i], q[3] = 1;
      }
    MDA_PTR s = 0;
    EXPECT_EQ(gcr_NurbSurf(0, 0, 3, 3, 0, 4, 4, rows, nullptr, nullptr, nullptr, nullptr, model, &s), 0);
    auto bern = [](double t, double b[4], double d[4]) {
      const double w = 1 - t;
      b[0] = w * w * w, b[1] = 3 * t * w * w, b[2] = 3 * t * t * w, b[3] = t * t * t;
      d[0] = -3 * w * w, d[1] = 3 * w * w - 6 * t * w, d[2] = 6 * t * w - 3 * t * t, d[3] = 3 * t * t;
    };
    auto at = [=](double u, double v, V3 *Su, V3 *Sv) {
      double bu[4], du[4], bv[4], dv[4];
      bern(u, bu, du);
      bern(v, bv, dv);
      V3 P = {0, 0, 0}, A = {0, 0, 0}, B = {0, 0, 0};
      for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
          const V3 c = {i * side / 3, j * side / 3, hz[j][i]};
          for (int k = 0; k < 3; k++) {
            P[k] += bu[i] * bv[j] * c[k];
            A[k] += du[i] * bv[j] * c[k];
            B[k] += bu[i] * dv[j] * c[k];
          }
        }
      if (Su) *Su = A, *Sv = B;
      return P;
    };
    auto F = [=](double u, double v) {
      /* Eight Gauss points on [0, u]. */
      static const double x[8] = {0.0198550717512319, 0.1016667612931866, 0.2372337950418355, 0.4082826787521751,
                                  0.5917173212478249, 0.7627662049581645, 0.8983332387068134, 0.9801449282487681};
      static const double w[8] = {0.0506142681451881, 0.1111905172266872, 0.1568533229389436, 0.1813418916891810,
                                  0.1813418916891810, 0.1568533229389436, 0.1111905172266872, 0.0506142681451881};
      double sum = 0;
      for (int g = 0; g < 8; g++) {
        V3 Su, Sv;
        at(u * x[g], v, &Su, &Sv);
        const V3 n = Cross(Su, Sv);
        sum += w[g] * u * std::sqrt(Dot(n, n));
      }
      return sum;
    };
    return RegionSurface{name, s, [=](double u, double v) { return at(u, v, nullptr, nullptr); }, F, 1, 0, 1, 0,
                         false, false, true};
  };
  /* A torus (3, 1) as a circle revolved about the y axis, the circle
  ** starting at its point farthest along the axis: the seam of its closed
  ** u runs where the columns (circles round the axis) curve wholly
  ** within the tangent plane. */
  MDA_PTR circle = 0, rev = 0;
  const double centre[2] = {3, 0}, origin[3] = {0, 0, 0}, axis[3] = {0, 1, 0};
  EXPECT_EQ(gcr_Arc(0, 0, centre, 0, 1, kPi / 2, kPi / 2 + T, nullptr, model, &circle), 0);
  EXPECT_EQ(gcr_RevSurf(0, 0, origin, axis, 0, T, circle, model, &rev), 0);
  const RegionSurface revolved = {
      "torus of revolution", rev,
      [T](double u, double v) {
        const double a = kPi / 2 + T * u, w = 3 + std::cos(a);
        return V3{w * std::cos(T * v), std::sin(a), -w * std::sin(T * v)};
      },
      [T](double u, double) { return T * T * (3 * u + (std::cos(T * u) - 1) / T); }, T, kPi / 2, T, 0, true, true,
      true};
  /* A rational biquadratic patch closed both ways: a circle of radius 0.8
  ** (u) swept round an ellipse of half axes 3 and 2.1 (v), 9 by 9 control
  ** points, each of the two a circle of four rational quarters.  Its
  ** point from the test's own rational basis, its area element by
  ** differences, integrated span by span. */
  const double *cx = kCircleX, *cy = kCircleY, *cw = kCircleW;
  std::array<std::array<double, 4>, 81> net;
  for (int j = 0; j < 9; j++)
    for (int i = 0; i < 9; i++) {
      const double x = 3 + 0.8 * cx[i], w = cw[i] * cw[j];
      net[9 * j + i] = {w * x * cx[j], w * x * 0.7 * cy[j], w * 0.8 * cy[i], w};
    }
  double **net_rows = nullptr;
  EXPECT_EQ(mda_AllocArray(0, nullptr, (int)sizeof(double), &net_rows, 2, 9, 36), 0);
  for (int j = 0; j < 9; j++)
    for (int i = 0; i < 9; i++) std::copy(net[9 * j + i].begin(), net[9 * j + i].end(), net_rows[j] + 4 * i);
  MDA_PTR closed_patch = 0;
  EXPECT_EQ(gcr_NurbSurf(0, 0, 2, 2, 0, 9, 9, net_rows, nullptr, nullptr, nullptr, nullptr, model, &closed_patch), 0);
  const auto basis = CircleBasis;
  const Exact closed_f = [=](double u, double v) {
    double bu[3], bv[3];
    const int iu = basis(u, bu), jv = basis(v, bv);
    double sum[4] = {0, 0, 0, 0};
    for (int j = 0; j < 3; j++)
      for (int i = 0; i < 3; i++)
        for (int k = 0; k < 4; k++) sum[k] += bu[i] * bv[j] * net[9 * (jv + j) + iu + i][k];
    return V3{sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3]};
  };
  /* The loop integral's F: the area element over [0, u] at v, eight
  ** Gauss points on each span (its derivatives by differences), whole
  ** turns once each. */
  const auto closed_F = [=](double u, double v) {
    static const double x[8] = {0.0198550717512319, 0.1016667612931866, 0.2372337950418355, 0.4082826787521751,
                                0.5917173212478249, 0.7627662049581645, 0.8983332387068134, 0.9801449282487681};
    static const double w[8] = {0.0506142681451881, 0.1111905172266872, 0.1568533229389436, 0.1813418916891810,
                                0.1813418916891810, 0.1568533229389436, 0.1111905172266872, 0.0506142681451881};
    const double h = 1e-6;
    auto over = [&](double a, double b) {
      double sum = 0;
      for (int g = 0; g < 8; g++) {
        const double t = a + (b - a) * x[g];
        const V3 n = Cross(Sub(closed_f(t + h, v), closed_f(t - h, v)), Sub(closed_f(t, v + h), closed_f(t, v - h)));
        sum += w[g] * (b - a) * std::sqrt(Dot(n, n)) / (4 * h * h);
      }
      return sum;
    };
    const double turns = std::floor(u), rest = u - turns;
    double sum = 0, turn = 0;
    for (int span = 0; span < 4; span++) {
      const double a = 0.25 * span;
      if (turns != 0) turn += over(a, a + 0.25);
      if (rest > a) sum += over(a, std::min(rest, a + 0.25));
    }
    return sum + turns * turn;
  };
  std::vector<RegionSurface> surfaces = {
      {"plane", XYPlane(), [](double u, double v) { return V3{u * kSize, v * kSize, 0}; },
       [](double u, double) { return kSize * kSize * u; }, kSize, 0, kSize, 0, false, false, false},
      {"cylinder", ZCylinder(), [T](double u, double v) { return V3{2 * std::cos(T * u), 2 * std::sin(T * u), 3 * v}; },
       [T](double u, double) { return T * 2 * 3 * u; }, T, 0, 3, 0, true, false, false},
      {"cone", cone,
       [=](double u, double v) {
         const double w = 1 + 3 * v * ta;
         return V3{w * std::cos(T * u), w * std::sin(T * u), 3 * v};
       },
       [=](double u, double v) { return u * T * 3 * (1 + 3 * v * ta) / std::cos(alpha); }, T, 0, 3, 0, true, false,
       false},
      {"sphere", sphere,
       [T](double u, double v) {
         const double b = kPi * (v - 0.5);
         return V3{2 * std::cos(b) * std::cos(T * u), 2 * std::cos(b) * std::sin(T * u), 2 * std::sin(b)};
       },
       [T](double u, double v) { return u * T * kPi * 4 * std::cos(kPi * (v - 0.5)); }, T, 0, kPi, -kPi / 2, true,
       false, false},
      torus("torus", 3, 1),
      torus("thin torus", 3, 0.25),
      /* A hump and a dip over 3 x 3. */
      patch("bicubic patch", {{{0, 0.5, 0.5, 0}, {0.5, 1.5, -0.8, 0.5}, {0.5, -0.8, 1.5, 0.5}, {0, 0.5, 0.5, 0}}}, 3),
      torus("wide torus", 10, 0.5),
      /* Heights of +-2 over 4 x 4. */
      patch("steep patch", {{{0, 2, -2, 0}, {2, -2, 2, -2}, {-2, 2, -2, 2}, {0, -2, 2, 0}}}, 4),
      revolved,
      {"closed patch", closed_patch, closed_f, closed_F, 4, 0, 4, 0, true, true, true},
  };
  for (RegionSurface &S : surfaces) S.kappa = LargestCurvature(S.f);
  return surfaces;
}

MDA_PTR CBSApproxTest::RowBound(const RegionSurface &S, const Loop &l) {
  std::vector<std::array<double, 3>> p;
  for (const UV &q : l) p.push_back({q[0] * S.su + S.ou, q[1] * S.sv + S.ov, 0});
  return Composite({{1, Edge(S.s, 0, Polyline(p), false)}});
}

Mesh CBSApproxTest::RunRow(const RegionSurface &S, const RegionRow &row) {
  std::vector<MDA_PTR> bounds;
  for (const Loop &l : row.loops) bounds.push_back(RowBound(S, l));
  const Mesh m = Run(Record(S.s, bounds, 0, 0, row.natural ? 0 : 1), true, row.tol);
  msg_DiscardPending();
  return m;
}

RegionVerdict CBSApproxTest::RunRegion(const RegionSurface &S, const RegionRow &row, bool record) {
  SCOPED_TRACE(row.what);
  const Mesh m = RunRow(S, row);
  if (row.cross) {
    /* A hole reaching out of the outer loop's box leaves no loop whose
    ** box is the box of all: refused. */
    bool leaves = false;
    for (const UV &q : row.loops.back())
      for (int k = 0; k < 2; k++) {
        double lo = 1e300, hi = -1e300;
        for (const UV &o : row.loops[0]) lo = std::min(lo, o[k]), hi = std::max(hi, o[k]);
        leaves = leaves || q[k] < lo || q[k] > hi;
      }
    EXPECT_EQ(m.status, leaves ? GDX_BADBNDRY : GDX_BADEDGEINTER);
    if (leaves) return {};
  } else if (row.refusable && m.status == GDX_BADDATA) {
    RegionVerdict v;
    v.refused = true;
    return v;
  } else {
    EXPECT_EQ(m.status, 0);
    if (m.status) return {};
  }
  const RegionVerdict v = JudgeRegion(S, row, m);
  /* Facets turned over: none where columns do not curve sideways, else
  ** within the bound the tessellation states. */
  if (!S.sideways) {
    EXPECT_EQ(v.turned, 0) << "of " << v.facets;
  } else {
    EXPECT_LE((int64_t)v.turned * row.bound, (int64_t)v.facets) << v.turned << " of " << v.facets;
  }
  if (!record) return v;
  RecordProperty("turned facets, " + row.what, v.turned);
  RecordProperty("facets, " + row.what, (int)v.facets);
  RecordProperty("cracks, " + row.what, v.cracks);
  RecordProperty("crowded edges, " + row.what, v.crowded);
  RecordProperty("flaps, " + row.what, v.flaps);
  return v;
}

/* A seeded region round (0.5, 0.5): a star of 8 to 60 corners (radii
** 0.32 to 0.4) with 1 to 16 star holes inside the disc of radius 0.25,
** apart; kind 1 adds a diamond hole touching the first hole's rightmost
** corner from outside, sharing that point, kind 2 a hole across the outer
** loop at its corner nearest 45 degrees (the loops cross).  Loop sides
** are cut into pieces at most `piece` long. */
RegionRow SeededRow(std::mt19937 &rng, int s, int kind, double piece, double tol, const std::string &what) {
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  const UV c = {0.5, 0.5};
  RegionRow row{s, {}, false, kind == 2, tol, what};
  row.loops.push_back(StarLoop(rng, c, 0.32, 0.4, 8 + (int)(U() * 53), piece, false));
  std::vector<std::pair<UV, double>> placed;
  const int holes = 1 + (int)(U() * 16);
  for (int h = 0, tries = 0; h < holes && tries < 400; tries++) {
    const double rr = 0.02 + 0.03 * U(), a = 2 * kPi * U(), d = (0.2 - rr) * std::sqrt(U());
    const UV hc = {c[0] + d * std::cos(a), c[1] + d * std::sin(a)};
    bool apart = true;
    for (const auto &[pc, pr] : placed) apart = apart && std::hypot(pc[0] - hc[0], pc[1] - hc[1]) > pr + rr + 0.01;
    if (!apart) continue;
    placed.push_back({hc, rr});
    row.loops.push_back(StarLoop(rng, hc, rr * 0.6, rr, 8 + (int)(U() * 10), piece, true));
    h++;
  }
  if (kind == 1 && placed.size() >= 1) {
    const Loop &h0 = row.loops[1];
    UV p = h0[0];
    for (const UV &q : h0)
      if (q[0] > p[0]) p = q;
    const double w = 0.004;
    row.loops.push_back(Closed({p, {p[0] + w, p[1] - w}, {p[0] + 2 * w, p[1]}, {p[0] + w, p[1] + w}}));
    std::reverse(row.loops.back().begin(), row.loops.back().end());
  }
  if (kind == 2) {
    UV p = row.loops[0][0];
    for (const UV &q : row.loops[0])
      if (std::fabs(std::atan2(q[1] - c[1], q[0] - c[0]) - kPi / 4) <
          std::fabs(std::atan2(p[1] - c[1], p[0] - c[0]) - kPi / 4))
        p = q;
    row.loops.push_back(StarLoop(rng, p, 0.02, 0.03, 12, piece, true));
  }
  return row;
}

TEST_F(CBSApproxTest, SeededRegionsOnSevenSurfaces) {
  const double T = 2 * kPi;
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  std::vector<RegionRow> rows;
  /* A 720-gon of radius r round c as a hole in the natural boundary
  ** (clockwise) or as a patch (counter-clockwise, the outer loop), moved
  ** by `shift` in u and v. */
  auto disc = [&](int s, UV c, double r, bool hole, double tol, double shift, const std::string &what) {
    Loop l = CircleLoop(c[0] + shift, c[1] + shift, r, 720, hole);
    rows.push_back({s, {l}, hole, false, tol,
                    std::string(surfaces[s].name) + (hole ? " hole " : " patch ") + what + " at " + std::to_string(tol) +
                        (shift ? " shifted" : "")});
  };
  /* Circles on the torus that once turned hundreds of facets over: of
  ** radius 0.5 or 0.05 (radians) round (2, 3), plain and moved by 1e-10
  ** (which once multiplied the facets turned over). */
  for (double tol : {1e-2, 1e-3})
    for (bool hole : {true, false})
      for (double r : {0.5, 0.05})
        for (double shift : {0.0, 1e-10})
          if (!kSanitized || shift == 0.0 || tol == 1e-2)
            disc(kTorus, {2.0 / T, 3.0 / T}, r / T, hole, tol, shift, "of radius " + std::to_string(r));
  rows.push_back(
      {kTorus, {CircleLoop(1.0, 1.0, 0.5 / T, 720, true)}, true, false, 1e-3, "torus hole across both seams"});
  /* The first seven surfaces: a hole and a patch at both tolerances,
  ** plain and moved by 1e-10. */
  const UV centre[] = {{0.43, 0.57}, {0.3, 0.5}, {0.6, 0.45}, {0.7, 0.7}, {0.2, 0.35}, {2.0 / T, 3.0 / T}, {0.5, 0.5}};
  const double radius[] = {0.2, 0.15, 0.2, 0.15, 0.12, 0.5 / T, 0.3};
  for (int s = 0; s < kSevenSurfaces; s++)
    for (double tol : {1e-2, 1e-3})
      for (bool hole : {true, false})
        for (double shift : {0.0, 1e-10})
          if (!kSanitized || shift == 0.0 || tol == 1e-2) disc(s, centre[s], radius[s], hole, tol, shift, "");
  /* Seeded regions: a star with star holes, touching holes or a hole
  ** across the outer loop. */
  std::mt19937 rng(20240611);
  const int seeds = kSanitized ? 14 : 42;
  for (int k = 0; k < seeds; k++) {
    const int s = k % kSevenSurfaces;
    rows.push_back(SeededRow(rng, s, k / kSevenSurfaces % 3, s == kPlane ? 1.0 : 0.01, s == kPlane ? 1e-3 : 1e-2,
                             std::string(surfaces[s].name) + " seed " + std::to_string(k)));
  }
  /* Holes across the seams of the cylinder and the torus. */
  rows.push_back({kCylinder, {CircleLoop(1.0, 0.5, 0.05, 200, true), CircleLoop(0.5, 0.5, 0.1, 300, true)}, true, false,
                  1e-2, "cylinder holes, one across the seam"});
  rows.push_back({kTorus, {CircleLoop(0.3, 1.0, 0.05, 200, true), CircleLoop(1.0, 0.4, 0.05, 200, true)}, true, false,
                  1e-2, "torus holes across each seam"});
  for (const RegionRow &row : rows) RunRegion(surfaces[row.surface], row);
}

TEST_F(CBSApproxTest, HolesAHairFromSeamsPolesAndOpenEdges) {
  /* Four circle holes in the natural boundary, each `gap` from one side
  ** of the unit square -- u = 0, u = 1, v = 0, v = 1: a closed
  ** direction's seam, a pole or an open edge -- but not across it, all
  ** moved by `shift`.  Both sides of a seam meet point for point (no
  ** crack along it), whatever stands near one side only.  The rows at
  ** the finer tolerance run in the optimised build. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  std::vector<RegionRow> rows;
  auto hairs = [&](int s, double gap, double tol, double shift) {
    const double r = 0.08;
    RegionRow row{s, {}, true, false, tol,
                  std::string(surfaces[s].name) + " holes " + Num(gap) + " from its sides at " + Num(tol) +
                      (shift ? " moved by " + Num(shift) : "")};
    for (const UV c : {UV{gap + r, 0.6}, UV{1 - gap - r, 0.35}, UV{0.4, gap + r}, UV{0.65, 1 - gap - r}})
      row.loops.push_back(CircleLoop(c[0] + shift, c[1] + shift, r, 200, true));
    rows.push_back(row);
  };
  for (int s : {kTorus, kWideTorus, kThinTorus, kTorusOfRevolution, kSphere, kCylinder, kCone, kPatch, kSteepPatch}) {
    hairs(s, 1e-9, 1e-2, 1e-10);
    hairs(s, 1e-3, 1e-2, 0.0);
    if (kSanitized) continue;
    hairs(s, 1e-9, 1e-3, 0.0);
    hairs(s, 1e-9, 1e-3, 1e-10);
    hairs(s, 1e-5, 1e-2, 0.0);
  }
  /* Flat holes whose bottom and top edges stand 1e-7 from the sphere's
  ** poles: each column under them is a run of two points, the pole and
  ** the edge. */
  rows.push_back({kSphere,
                  {Closed({{0.3, 1e-7}, {0.3, 0.05}, {0.4, 0.05}, {0.4, 1e-7}}),
                   Closed({{0.6, 0.95}, {0.6, 1 - 1e-7}, {0.75, 1 - 1e-7}, {0.75, 0.95}})},
                  true, false, 1e-2, "sphere flat holes 1e-7 from its poles"});
  for (const RegionRow &row : rows) RunRegion(surfaces[row.surface], row);
}

TEST_F(CBSApproxTest, SeededHolesAHairFromASeamOrAPole) {
  /* Seeded holes of 12 to 200 points moved so that their top and bottom
  ** stand `gap` from the closed v's seam and their leftmost and rightmost
  ** point 1e-9 from the u seam (the thin torus), or their bottom and top
  ** 1e-9 or 1e-7 from a pole (the sphere), beside a hole in the middle.
  ** A run's end on a closed v's seam keeps its place, so the seam's two
  ** sides meet point for point however near a hole comes: no slit along
  ** the seam, no triangle missing. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  std::mt19937 rng(20261214);
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  /* A circle hole of radius r and n points round (cu, cv), moved along
  ** `c` so that its extreme there (the least when low) stands at `at`. */
  auto hole = [&](double cu, double cv, int c, bool low, double at) {
    const double r = 0.03 + 0.05 * U();
    const int n = 12 + (int)(U() * 189);
    Loop l = CircleLoop(cu, cv, r, n, true);
    double x = low ? 1e300 : -1e300;
    for (const UV &q : l) x = low ? std::min(x, q[c]) : std::max(x, q[c]);
    for (UV &q : l) q[c] += at - x;
    return l;
  };
  std::vector<RegionRow> rows;
  const int seeds = kSanitized ? 3 : 12;
  for (int k = 0; k < seeds; k++)
    for (const double gap : {1e-12, 1e-9}) {
      const double mid_u = 0.3 + 0.4 * U(), mid_v = 0.3 + 0.4 * U();
      rows.push_back({kThinTorus,
                      {hole(mid_u, 0.9, 1, false, 1 - gap), hole(0.1, mid_v, 0, true, std::max(gap, 1e-9)),
                       hole(1 - mid_u, 0.1, 1, true, gap), hole(0.9, 1 - mid_v, 0, false, 1 - std::max(gap, 1e-9)),
                       CircleLoop(0.5, 0.5, 0.1, 40, true)},
                      true, false, 1e-2, "thin torus, holes " + Num(gap) + " from the seams, seed " + std::to_string(k)});
      if (gap < 1e-9) continue;
      for (const double pole_gap : {1e-9, 1e-7})
        rows.push_back({kSphere,
                        {hole(mid_u, 0.1, 1, true, pole_gap), hole(1 - mid_u, 0.9, 1, false, 1 - pole_gap),
                         CircleLoop(0.5, 0.5, 0.1, 40, true)},
                        true, false, 1e-2, "sphere, holes " + Num(pole_gap) + " from the poles, seed " + std::to_string(k)});
    }
  for (const RegionRow &row : rows) RunRegion(surfaces[row.surface], row);
}

TEST_F(CBSApproxTest, HolesOfFewPointsAcrossTheSeam) {
  /* A hole of a dozen or a few dozen points across the u seam (and the
  ** torus's v seam) of a closed surface: its chords cross the seam
  ** between two points of its own.  (One that also touches the natural
  ** boundary at a corner -- an open edge, a pole, the other seam -- was
  ** refused; it is a row of HolesTouchingASeam now.) */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  std::vector<RegionRow> rows;
  for (int s : {kCylinder, kCone, kSphere, kTorus, kThinTorus})
    for (int n : {12, 38})
      for (double tol : {1e-2, 1e-3}) {
        if (kSanitized && tol < 1e-2) continue;
        const std::string what =
            std::string(surfaces[s].name) + " hole of " + std::to_string(n) + " points at " + Num(tol);
        rows.push_back({s, {CircleLoop(1.0, 0.5, 0.1, n, true)}, true, false, tol, what + " across u"});
        rows.push_back({s, {CircleLoop(0.0, 0.4, 0.07, n, true)}, true, false, tol, what + " across u from 0"});
        if (surfaces[s].closed_v)
          rows.push_back({s, {CircleLoop(0.5, 1.0, 0.1, n, true)}, true, false, tol, what + " across v"});
      }
  for (const RegionRow &row : rows) RunRegion(surfaces[row.surface], row);
}

/* A comb hole across the u seam: a spine left of it (u 0.97 to 0.99)
** and `teeth` teeth reaching past it to 1.03, so that it crosses the seam
** twice a tooth (two teeth: the 8-point hole (0.97, 0.40) (1.03, 0.40)
** (1.03, 0.37) (0.99, 0.37) (0.99, 0.33) (1.03, 0.33) (1.03, 0.30) (0.97,
** 0.30)), clockwise. */
Loop CombHole(int teeth) {
  Loop l = {{0.97, 0.40}};
  for (int i = 0; i < teeth; i++) {
    const double top = 0.40 - 0.07 * i, bottom = top - 0.03;
    l.insert(l.end(), {{1.03, top}, {1.03, bottom}});
    if (i + 1 < teeth) l.insert(l.end(), {{0.99, bottom}, {0.99, bottom - 0.04}});
  }
  l.push_back({0.97, 0.40 - 0.07 * (teeth - 1) - 0.03});
  return Closed(l);
}
/* A hole with u and v exchanged (still clockwise): a comb across u
** becomes one across v, u 0.23 to 0.40 for three teeth. */
Loop Transposed(Loop l) {
  for (UV &q : l) std::swap(q[0], q[1]);
  return Reversed(l);
}
Loop Moved(Loop l, double du, double dv) {
  for (UV &q : l) q[0] += du, q[1] += dv;
  return l;
}

TEST_F(CBSApproxTest, HolesCrossingASeamFourTimesAndMore) {
  /* The comb across the u seam, and transposed across a torus's v seam.
  ** Cut at the seam, the face falls into parts: its boundary runs round a
  ** line no loop crosses instead. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  std::vector<RegionRow> rows;
  for (double tol : {1e-2, 1e-3}) {
    if (kSanitized && tol < 1e-2) continue;
    for (int teeth : {2, 3, 5}) {
      const std::string what = " comb of " + std::to_string(teeth) + " teeth at " + Num(tol);
      for (int s : {kCylinder, kCone, kSphere, kTorus, kThinTorus})
        rows.push_back({s, {CombHole(teeth), CircleLoop(0.5, 0.6, 0.1, 40, true)}, true, false, tol,
                        std::string(surfaces[s].name) + what + " across u"});
      rows.push_back({kTorus, {Transposed(CombHole(teeth))}, true, false, tol, "torus" + what + " across v"});
    }
  }
  for (const RegionRow &row : rows) RunRegion(surfaces[row.surface], row);
}

TEST_F(CBSApproxTest, LoopsOfThousandsOfPointsOnToriAndASteepPatch) {
  /* Seeded regions whose loops hold thousands of points (sides cut into
  ** pieces of 0.0006), with holes and with holes touching, on tori thin
  ** and wide and on the steep patch; under the sanitizers the thin
  ** torus's touching holes alone. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  std::mt19937 rng(20250213);
  for (int s : {kThinTorus, kWideTorus, kTorus, kSteepPatch})
    for (int kind : {0, 1}) {
      const RegionRow row = SeededRow(rng, s, kind, 0.0006, 1e-2,
                                      std::string(surfaces[s].name) + (kind ? " touching holes" : " holes"));
      if (kSanitized && !(s == kThinTorus && kind == 1)) continue;
      size_t points = 0;
      for (const Loop &l : row.loops) points += l.size();
      RunRegion(surfaces[row.surface], row);
      RecordProperty("points, " + row.what, (int)points);
    }
}

/* A jagged star about (0.5, 0.5) of 300 to 600 random corners at radii
** 0.36 to 0.42 with 1 to 4 jagged star holes of radius 0.015 to 0.045 and
** 50 to 200 corners each (jagged: every corner a loop point, no side cut),
** or (smooth) a star of 8 to 60 corners whose sides are cut into 15,000
** to 23,000 equal pieces in all with 4 to 12 star holes cut into 300 to
** 3,000 points each. */
RegionRow LongLoopsRow(std::mt19937 &rng, int s, bool smooth, const std::string &what) {
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  auto length = [](const Loop &l) {
    double sum = 0;
    for (size_t i = 0; i + 1 < l.size(); i++) sum += std::hypot(l[i + 1][0] - l[i][0], l[i + 1][1] - l[i][1]);
    return sum;
  };
  const UV c = {0.5, 0.5};
  RegionRow row{s, {}, false, false, 1e-2, what, 100};
  if (!smooth) {
    row.loops.push_back(StarLoop(rng, c, 0.36, 0.42, 300 + (int)(U() * 300), 1.0, false));
  } else {
    const Loop o = StarLoop(rng, c, 0.32, 0.4, 8 + (int)(U() * 53), 1.0, false);
    const int n = 15000 + (int)(U() * 8000);
    row.loops.push_back(StarLoop(rng, c, 0.32, 0.4, 8 + (int)(U() * 53), length(o) / n, false));
  }
  std::vector<std::pair<UV, double>> placed;
  const int holes = smooth ? 4 + (int)(U() * 9) : 1 + (int)(U() * 4);
  for (int h = 0, tries = 0; h < holes && tries < 400; tries++) {
    const double rr = smooth ? 0.02 + 0.03 * U() : 0.015 + 0.03 * U(), a = 2 * kPi * U(),
                 d = (0.25 - rr) * std::sqrt(U());
    const UV hc = {c[0] + d * std::cos(a), c[1] + d * std::sin(a)};
    bool apart = true;
    for (const auto &[pc, pr] : placed) apart = apart && std::hypot(pc[0] - hc[0], pc[1] - hc[1]) > pr + rr + 0.01;
    if (!apart) continue;
    placed.push_back({hc, rr});
    if (!smooth) {
      row.loops.push_back(StarLoop(rng, hc, rr * 0.6, rr, 50 + (int)(U() * 150), 1.0, true));
    } else {
      const int n = 300 + (int)(U() * 2700), corners = 8 + (int)(U() * 10);
      (void)StarLoop(rng, hc, rr * 0.6, rr, corners, 1.0, true);
      row.loops.push_back(StarLoop(rng, hc, rr * 0.6, rr, corners, 2 * kPi * rr / n, true));
    }
    h++;
  }
  return row;
}

TEST_F(CBSApproxTest, LongJaggedLoopsAndOrdinarySeedsKeepTheirBound) {
  /* Each row within the bound stated for its loops: long jagged loops
  ** on the tori (the wide torus's row turns 1 in 402 over, 1 in 119 when
  ** points gather within only twice a chord's sideways bulge), long
  ** smooth loops on the steep patch, and ordinary star holes on the thin
  ** torus over many seeds.  Under the sanitizers the wide torus's jagged
  ** row and a few ordinary seeds alone. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  std::vector<RegionRow> rows;
  for (const auto &[s, seed] : std::vector<std::pair<int, int>>{{kWideTorus, 8}, {kThinTorus, 6}, {kThinTorus, 1},
                                                                {kTorus, 8}, {kTorusOfRevolution, 1}}) {
    if (kSanitized && s != kWideTorus) continue;
    std::mt19937 rng(seed);
    rows.push_back(LongLoopsRow(rng, s, false, std::string(surfaces[s].name) + " jagged, seed " + std::to_string(seed)));
  }
  /* Long smooth loops on the steep patch: 2 of 161,530 facets turned
  ** over. */
  if (!kSanitized) {
    std::mt19937 rng(1);
    rows.push_back(LongLoopsRow(rng, kSteepPatch, true, "steep patch smooth"));
  }
  for (int seed = 1; seed <= (kSanitized ? 4 : 40); seed++) {
    std::mt19937 rng(seed);
    rows.push_back(SeededRow(rng, kThinTorus, 0, 0.01, 1e-2, "thin torus star holes, seed " + std::to_string(seed)));
  }
  for (const RegionRow &row : rows) RunRegion(surfaces[row.surface], row);
}

/* ---- Holes across a torus's seams ----------------------------------------- */

/* The loop's sides cut into pieces of about `piece`, the points between a
** side's corners moved across it by up to `amp` (the corners stay). */
Loop Jagged(std::mt19937 &rng, const Loop &l, double piece, double amp) {
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  Loop out;
  for (size_t i = 0; i + 1 < l.size(); i++) {
    const UV a = l[i], b = l[i + 1];
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    const int k = std::max(1, (int)std::ceil(len / piece));
    const double nu = -(b[1] - a[1]) / len, nv = (b[0] - a[0]) / len;
    out.push_back(a);
    for (int j = 1; j < k; j++) {
      const double t = (double)j / k, o = amp * (2 * U() - 1);
      out.push_back({a[0] + (b[0] - a[0]) * t + o * nu, a[1] + (b[1] - a[1]) * t + o * nv});
    }
  }
  return Closed(out);
}

/* Whether two edges of a closed loop that are not neighbours meet (the
** holes of these rows must be simple: a false "loops cross" is the fault
** they look for). */
bool SelfCrossing(const Loop &l) {
  auto orient = [](const UV &a, const UV &b, const UV &c) {
    const double x = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    return x > 0 ? 1 : x < 0 ? -1 : 0;
  };
  const size_t n = l.size() - 1;
  for (size_t i = 0; i < n; i++)
    for (size_t j = i + 2; j < n; j++) {
      if (i == 0 && j == n - 1) continue;
      const UV &a = l[i], &b = l[i + 1], &c = l[j], &d = l[j + 1];
      const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
      if (o1 == 0 && o2 == 0) {
        /* On one line: whether they overlap. */
        bool apart = false;
        for (int k = 0; k < 2; k++)
          apart = apart || std::max(a[k], b[k]) < std::min(c[k], d[k]) || std::max(c[k], d[k]) < std::min(a[k], b[k]);
        if (!apart) return true;
      } else if (o1 * o2 <= 0 && o3 * o4 <= 0) {
        return true;
      }
    }
  return false;
}

/* A comb of three pointed teeth across v = 1, its middle tooth ending
** exactly on it at (0.2935, 1): nine points, clockwise. */
Loop ApexComb() {
  const double u[9] = {0.20, 0.20, 0.2235, 0.247, 0.2935, 0.34, 0.3635, 0.387, 0.387};
  const double v[9] = {0.96, 0.985, 1.03, 0.985, 1.0, 0.985, 1.03, 0.985, 0.96};
  Loop l;
  for (int i = 0; i < 9; i++) l.push_back({u[i], v[i]});
  return Closed(l);
}

TEST_F(CBSApproxTest, LongJaggedLoopsWhosePointsWouldGatherPastAnEdge) {
  /* Long jagged rows where a point within the gathering width of a
  ** column lies beyond a loop edge that spans the column: gathered, it
  ** passed the edge and folded the loops, which do not cross (the
  ** winding -1 or 2 beside it: BADEDGEINTER, cracks, facets outside the
  ** region; 12 of seeds 1 to 100 on the four tori).  Such loops are now
  ** swept without gathering.  Under the sanitizers the thin torus's
  ** first row alone. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (const auto &[s, seed] : std::vector<std::pair<int, int>>{
           {kThinTorus, 9}, {kThinTorus, 48}, {kWideTorus, 26}, {kTorusOfRevolution, 5}}) {
    if (kSanitized && !(s == kThinTorus && seed == 9)) continue;
    std::mt19937 rng(seed);
    RunRegion(surfaces[s],
              LongLoopsRow(rng, s, false, std::string(surfaces[s].name) + " jagged, seed " + std::to_string(seed)));
  }
}

/* Combs across the v seam of the torus, the wide and the thin torus and
** the torus of revolution, moved along u by 0.02 a place over the whole
** period (50 places): the comb of three teeth (u 0.23 to 0.40, v 0.97 to
** 1.03), the same with its sides jagged (about 300 points, pieces of
** 0.003 moved across by up to 0.0012) and the apex comb.  Place k runs
** at 1e-2 when it is a multiple of `coarse`, at 1e-3 when one of `fine`
** (0: never). */
std::vector<RegionRow> VSeamCombRows(const std::vector<RegionSurface> &surfaces, int coarse, int fine) {
  std::vector<RegionRow> rows;
  for (int s : {kTorus, kWideTorus, kThinTorus, kTorusOfRevolution})
    for (int k = 0; k < 50; k++) {
      const double du = 0.02 * k;
      std::mt19937 rng(1000 + k);
      const Loop comb = Moved(Transposed(CombHole(3)), du, 0.0);
      const std::pair<std::string, Loop> holes[] = {
          {"comb", comb}, {"jagged comb", Jagged(rng, comb, 0.003, 0.0012)}, {"apex comb", Moved(ApexComb(), du, 0.0)}};
      for (const auto &[kind, hole] : holes) {
        EXPECT_FALSE(SelfCrossing(hole)) << kind << " at " << du;
        for (double tol : {1e-2, 1e-3})
          if (tol == 1e-2 ? k % coarse == 0 : fine > 0 && k % fine == 0)
            rows.push_back({s, {hole}, true, false, tol,
                            std::string(surfaces[s].name) + " " + kind + " across v moved by " + Num(du) + " at " +
                                Num(tol)});
      }
    }
  return rows;
}

TEST_F(CBSApproxTest, CombsAcrossTheVSeamAllAlongIt) {
  /* Combs crossing a torus's v seam four and more times, all along it:
  ** the natural boundary runs round a row no loop reaches, and v = 1 lies
  ** inside the face.  Each is covered with no crack, no facet over the
  ** hole and no more turned facets than stated -- once the points of one
  ** u were split between two columns where one of them could not gather
  ** (a loop opened there: BADEDGEINTER and a slit one period long), and
  ** ladder points past v = 1 were stored on it (facets inside the hole,
  ** a tooth ending exactly on v = 1 filled in part).  Under the
  ** sanitizers every fifth place at 1e-2 only; every place at both
  ** tolerances in DISABLED_CombsAcrossTheVSeamEveryPlace. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (const RegionRow &row : VSeamCombRows(surfaces, kSanitized ? 5 : 1, kSanitized ? 0 : 5))
    RunRegion(surfaces[row.surface], row);
}

TEST_F(CBSApproxTest, DISABLED_CombsAcrossTheVSeamEveryPlace) {
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (const RegionRow &row : VSeamCombRows(surfaces, 1, 1)) RunRegion(surfaces[row.surface], row);
}

/* Seeded star holes across the seams: 1 to 4 jagged stars (every corner a
** loop point) of 12 to 29 corners and radii 0.03 to 0.08, the first
** across the v seam, the second across the u seam, the third across
** both (its centre within a radius of the seams), the rest anywhere,
** apart round the periods.  Refusable: a hole across both seams that
** crosses each only twice touches the other seam and is refused. */
RegionRow SeamStarsRow(std::mt19937 &rng, int s, double tol, const std::string &what) {
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  RegionRow row{s, {}, true, false, tol, what};
  row.refusable = true;
  std::vector<std::pair<UV, double>> placed;
  const int holes = 1 + (int)(U() * 4);
  for (int tries = 0; (int)placed.size() < holes && tries < 400; tries++) {
    const double r = 0.03 + 0.05 * U();
    const int k = (int)placed.size();
    UV c = {U(), U()};
    if (k == 0 || k == 2) c[1] = 1 + (2 * U() - 1) * r;
    if (k == 1 || k == 2) c[0] = 1 + (2 * U() - 1) * r;
    bool apart = true;
    for (const auto &[pc, pr] : placed)
      apart = apart && std::hypot(std::remainder(pc[0] - c[0], 1.0), std::remainder(pc[1] - c[1], 1.0)) > pr + r + 0.01;
    if (!apart) continue;
    placed.push_back({c, r});
    row.loops.push_back(StarLoop(rng, c, r * 0.6, r, 12 + (int)(U() * 18), 1.0, true));
  }
  return row;
}

int CBSApproxTest::RunSeamStars(const std::vector<RegionSurface> &surfaces, int seeds) {
  int refused = 0;
  for (int seed = 1; seed <= seeds; seed++) {
    std::mt19937 rng(seed);
    const RegionRow row = SeamStarsRow(rng, kThinTorus, 1e-2, "thin torus seam stars, seed " + std::to_string(seed));
    for (const Loop &l : row.loops) EXPECT_FALSE(SelfCrossing(l)) << row.what;
    refused += RunRegion(surfaces[row.surface], row).refused;
  }
  return refused;
}

TEST_F(CBSApproxTest, SeededStarHolesAcrossBothSeams) {
  /* Ordinary star holes across the thin torus's seams.  Stars crossing a
  ** seam four and more times were refused before the natural boundary
  ** ran round a free line (12 of seeds 1 to 40, 63 of 1 to 200), then
  ** drawn with facets over the holes and cracks (4 of the 12, 24 of the
  ** 63: ladder points past v = 1 were stored on it); each is covered
  ** cleanly now, or refused where the tessellation says it refuses (a
  ** hole across both seams crossing each twice: 20 of the 200).  Under
  ** the sanitizers seeds 1 to 40; 1,000 seeds in
  ** DISABLED_SeededStarHolesAcrossBothSeamsMany. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  const int refused = RunSeamStars(surfaces, kSanitized ? 40 : 200);
  RecordProperty("refused", refused);
}

TEST_F(CBSApproxTest, DISABLED_SeededStarHolesAcrossBothSeamsMany) {
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  const int refused = RunSeamStars(surfaces, 1000);
  std::printf("%d of 1000 refused\n", refused);
}

TEST_F(CBSApproxTest, HoleAHairFromItselfAcrossTheRowTheBoundaryRunsRound) {
  /* A U-shaped hole whose two arms cross the v seam and end `gap` short of
  ** the U's own bottom a period on: the natural boundary runs round the
  ** row in the middle of that gap, where the face meets itself a hair
  ** from the hole on both sides.  The runs' ends on that row keep their
  ** place, as on v = 0 and 1 (once only v = 0, 1 and 2 were taken for
  ** such rows: a crack along the row at a gap of 2e-12).  On the thin
  ** torus also moved along u to places where the points of an arm, their
  ** u rounded apart, were split between the column of a row's point
  ** beside the arm and a column of their own: the arm zigzagged between
  ** the two, and facets of no width stood along it (flaps, some turned
  ** over). */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  std::vector<RegionRow> rows;
  auto u_hole = [](double gap, double du) {
    const double a = 0.3, t = a + 1 - gap;
    return Moved(Closed({{0.30, a}, {0.30, t}, {0.33, t}, {0.33, a + 0.03}, {0.37, a + 0.03}, {0.37, t}, {0.40, t},
                         {0.40, a}}),
                 du, 0.0);
  };
  for (int s : {kTorus, kWideTorus, kThinTorus, kTorusOfRevolution})
    for (double gap : {2e-12, 2e-9, 2e-5})
      for (double tol : {1e-2, 1e-3}) {
        if (kSanitized && tol < 1e-2) continue;
        rows.push_back({s, {u_hole(gap, 0.0)}, true, false, tol,
                        std::string(surfaces[s].name) + " U " + Num(gap) + " short of itself at " + Num(tol)});
      }
  for (double du : {0.531, 0.766, 0.853, 0.936})
    rows.push_back({kThinTorus, {u_hole(2e-9, du)}, true, false, 1e-2, "thin torus U 2e-09 short of itself moved by " + Num(du)});
  for (const RegionRow &row : rows) RunRegion(surfaces[row.surface], row);
}

RegionVerdict CBSApproxTest::RunBand(const RegionSurface &S, int d, double lo, double hi, int n,
                                     const std::vector<Loop> &holes, double tol, const std::string &what,
                                     MSG_ID refusal) {
  SCOPED_TRACE(what);
  /* A wound loop at x across, from a to b along (along u for d 0). */
  auto wound = [&](double x, double a, double b) {
    Loop l;
    for (int k = 0; k <= n; k++) l.push_back(d == 0 ? UV{a + (b - a) * k / n, x} : UV{x, a + (b - a) * k / n});
    return l;
  };
  /* The face on their left: along the low loop one way, the high one
  ** back (round v: up the high u, down the low one). */
  std::vector<MDA_PTR> bounds = {RowBound(S, d == 0 ? wound(lo, 0, 1) : wound(hi, 0, 1)),
                                 RowBound(S, d == 0 ? wound(hi, 1, 0) : wound(lo, 1, 0))};
  for (const Loop &h : holes) bounds.push_back(RowBound(S, h));
  const Mesh m = Run(Record(S.s, bounds, 0, 0, 0), true, tol);
  msg_DiscardPending();
  if (refusal) {
    EXPECT_EQ(m.status, refusal);
    return {};
  }
  EXPECT_EQ(m.status, 0);
  if (m.status) return {};
  /* The band as the natural boundary less what lies beyond its loops:
  ** below lo and above hi, or between them where the band runs across
  ** the other seam. */
  RegionRow row{-1, {}, true, false, tol, what};
  const double a = lo - std::floor(lo), b = hi - std::floor(hi);
  auto strip = [&](double from, double to) {
    const Loop l = Closed({{0, from}, {0, to}, {1, to}, {1, from}});
    return d == 1 ? Transposed(l) : l;
  };
  row.loops = a < b ? std::vector<Loop>{strip(0, a), strip(b, 1)} : std::vector<Loop>{strip(b, a)};
  row.loops.insert(row.loops.end(), holes.begin(), holes.end());
  const RegionVerdict v = JudgeRegion(S, row, m);
  EXPECT_LE((int64_t)v.turned * row.bound, (int64_t)v.facets) << v.turned << " of " << v.facets;
  return v;
}

TEST_F(CBSApproxTest, BandsOfWoundLoopsLessACombAcrossTheirSeam) {
  /* A band between two loops wound round u (v 0.15 and 0.6; on the tori
  ** also one between two loops wound round v, u 0.15 and 0.6) less a comb
  ** across its seam.  A comb of one tooth crosses the seam twice and is
  ** cut into the wound loop: covered.  Two and three teeth cross it four
  ** and six times: refused (BADDATA) -- once covered over the hole with
  ** BADEDGEINTER. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (int s : {kCylinder, kSphere, kTorus, kThinTorus, kWideTorus, kTorusOfRevolution})
    for (int d : {0, 1}) {
      const RegionSurface &S = surfaces[s];
      if (d == 1 && !S.closed_v) continue;
      for (double tol : {1e-2, 1e-3})
        for (int teeth : {1, 2, 3}) {
          if (kSanitized && (tol < 1e-2 || (d == 1 && teeth == 3))) continue;
          const Loop hole = d == 0 ? CombHole(teeth) : Transposed(CombHole(teeth));
          RunBand(S, d, 0.15, 0.6, 200, {hole}, tol,
                  std::string(S.name) + (d ? " band round v" : " band round u") + " less a comb of " +
                      std::to_string(teeth) + " at " + Num(tol),
                  teeth > 1 ? GDX_BADDATA : 0);
        }
    }
}

/* ---- Holes touching a seam ------------------------------------------------ */

/* The loop mirrored across u = 1/2, still clockwise: a hole touching
** u = 1 from before it touches u = 0 from past it. */
Loop Mirrored(Loop l) {
  for (UV &q : l) q[0] = 1 - q[0];
  return Reversed(l);
}

/* Holes touching the u seam from before it (u up to 1), clockwise: a
** triangle whose apex lies on it at (1, v), a square whose side runs
** along it, a triangle at the corner (0, 0), and one touching it twice (a
** W on its side: two corners on it, a pocket of the face between them). */
Loop ApexOnTheSeam(double v) { return Closed({{0.95, v - 0.05}, {0.95, v + 0.05}, {1.0, v}}); }
Loop SideAlongTheSeam(double v) { return Closed({{0.95, v - 0.05}, {0.95, v + 0.05}, {1.0, v + 0.05}, {1.0, v - 0.05}}); }
Loop CornerOnTheSeam() { return Closed({{0, 0}, {0.04, 0.08}, {0.08, 0.02}}); }
Loop TouchingTwice(double v) {
  return Closed({{1, v - 0.05}, {0.95, v - 0.1}, {0.95, v + 0.1}, {1, v + 0.05}, {0.97, v}});
}

TEST_F(CBSApproxTest, HolesTouchingASeam) {
  /* The natural boundary less holes that touch a closed direction's seam
  ** without crossing it: at a point, along a side, at a corner of the
  ** face, at two places apart, two holes touching it (one each side, or
  ** both before it, or touching each other there), and one that crosses
  ** the seam twice and touches the other seam, an open edge or a pole.
  ** Every hole is left open and the seam closed.  Once two holes touching
  ** it each at a corner were refused (BADDATA), though each alone was
  ** covered: the walk round the border took a hole touching it at one
  ** point as going all the way round; a hole touching it twice, or
  ** crossing one seam and touching the other, was refused too.  Round
  ** the u seam of the cylinder, sphere and tori, round the v seam of the
  ** tori (the holes transposed). */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  const std::vector<std::pair<std::string, std::vector<Loop>>> sets = {
      {"a triangle, apex on the seam", {ApexOnTheSeam(0.45)}},
      {"a triangle, apex on the seam from past it", {Mirrored(ApexOnTheSeam(0.45))}},
      {"a square along the seam", {SideAlongTheSeam(0.45)}},
      {"a square along the seam from past it", {Mirrored(SideAlongTheSeam(0.45))}},
      {"a triangle at the corner", {CornerOnTheSeam()}},
      {"triangles at the corner and on the seam", {CornerOnTheSeam(), ApexOnTheSeam(0.5)}},
      {"two triangles on the seam", {ApexOnTheSeam(0.5), ApexOnTheSeam(0.2)}},
      {"two triangles touching at the seam", {ApexOnTheSeam(0.45), Mirrored(ApexOnTheSeam(0.45))}},
      {"a triangle and a square from past it", {ApexOnTheSeam(0.45), Mirrored(SideAlongTheSeam(0.7))}},
      {"a hole touching it twice", {TouchingTwice(0.4)}},
      {"a hole across it touching the other side", {CircleLoop(0.999, 0.2, 0.2, 12, true)}},
  };
  std::vector<RegionRow> rows;
  for (int d : {0, 1})
    for (int s : {kCylinder, kCone, kSphere, kTorus, kThinTorus, kWideTorus, kTorusOfRevolution}) {
      if (d == 1 ? !surfaces[s].closed_v : s == kWideTorus || s == kTorusOfRevolution) continue;
      for (double tol : {1e-2, 1e-3})
        for (const auto &[what, holes] : sets) {
          if (kSanitized && tol < 1e-2) continue;
          RegionRow row{s, holes, true, false, tol,
                        std::string(surfaces[s].name) + (d ? " v seam, " : " u seam, ") + what + " at " + Num(tol)};
          if (d == 1)
            for (Loop &l : row.loops) l = Transposed(l);
          rows.push_back(row);
        }
    }
  for (const RegionRow &row : rows) RunRegion(surfaces[row.surface], row);
}

TEST_F(CBSApproxTest, BandsOfWoundLoopsLessAHoleTouchingTheirSeam) {
  /* A band between two loops wound round u (v 0.2 and 0.8, 360 chords
  ** each; on the tori also round v, u 0.2 and 0.8) less holes touching its
  ** seam: at a point, along a side, at the band's corner, from either side,
  ** two at once, one beside a circle across the seam, one given
  ** counter-clockwise (the band takes it as a hole all the same), one
  ** reaching a hair past the seam.  Each hole is cut into the wound loop
  ** where it touches: left open, the seam closed.
  ** Once none was: BADEDGEINTER, facets over the hole and a slit along
  ** the seam.  A hole touching the seam at two places apart leaves a
  ** pocket of the face the wound loop cannot take: refused (BADDATA).  A
  ** hole reaching 1e-12 past the seam touches it: once refused (BADDATA),
  ** or covered with a facet over it.  Under the sanitizers the cylinder
  ** and the thin torus at 1e-2 alone. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  const Loop band_corner = Closed({{1, 0.2}, {0.95, 0.25}, {0.97, 0.3}});
  const std::vector<std::pair<std::string, std::vector<Loop>>> sets = {
      {"a triangle, apex on the seam", {ApexOnTheSeam(0.45)}},
      {"a triangle, apex on the seam from past it", {Mirrored(ApexOnTheSeam(0.45))}},
      {"a square along the seam", {SideAlongTheSeam(0.45)}},
      {"a square along the seam from past it", {Mirrored(SideAlongTheSeam(0.45))}},
      {"a triangle at the band's corner", {band_corner}},
      {"a triangle at the band's corner from past it", {Mirrored(band_corner)}},
      {"two triangles touching at the seam", {ApexOnTheSeam(0.45), Mirrored(ApexOnTheSeam(0.45))}},
      {"a triangle and a square from past it", {ApexOnTheSeam(0.45), Mirrored(SideAlongTheSeam(0.65))}},
      {"a triangle and a circle across the seam", {ApexOnTheSeam(0.45), CircleLoop(1.0, 0.65, 0.05, 40, true)}},
      {"a square and a circle across the seam", {SideAlongTheSeam(0.45), CircleLoop(1.0, 0.65, 0.05, 40, true)}},
      {"a triangle given counter-clockwise", {Reversed(ApexOnTheSeam(0.45))}},
      {"a triangle given counter-clockwise from past it", {Reversed(Mirrored(ApexOnTheSeam(0.45)))}},
      {"a square 1e-12 past the seam", {Moved(SideAlongTheSeam(0.45), 1e-12, 0)}},
  };
  for (int s : {kCylinder, kSphere, kTorus, kThinTorus, kWideTorus, kTorusOfRevolution})
    for (int d : {0, 1}) {
      const RegionSurface &S = surfaces[s];
      if (d == 1 && !S.closed_v) continue;
      for (double tol : {1e-2, 1e-3}) {
        if (kSanitized && (tol < 1e-2 || !(s == kCylinder || s == kThinTorus))) continue;
        const std::string band = std::string(S.name) + (d ? " band round v less " : " band round u less ");
        for (const auto &[what, holes] : sets) {
          std::vector<Loop> h = holes;
          if (d == 1)
            for (Loop &l : h) l = Transposed(l);
          RunBand(S, d, 0.2, 0.8, 360, h, tol, band + what + " at " + Num(tol));
        }
        const Loop twice = d == 0 ? TouchingTwice(0.4) : Transposed(TouchingTwice(0.4));
        RunBand(S, d, 0.2, 0.8, 360, {twice}, tol, band + "a hole touching it twice at " + Num(tol), GDX_BADDATA);
      }
    }
}

/* ---- Holes meeting at one point of a seam --------------------------------- */

/* Two to five holes meeting at one point of a closed direction's seam (d
** 0: u = 1 at v = x; d 1: v = 1 at u = x), each a wedge from that point
** (its apex) out to radius 0.03 to 0.08 between two rays, the wedges
** apart round the point; a side may run along the seam and a wedge may
** reach across it.  Each clockwise, given at the seam at 1, or (reaching
** past it) a period back at 0; where the direction along the seam closes
** too (`around`), each may be given a period on along it. */
/* The widths and gaps of k holes round the point they meet at, in turns
** of the full angle (width, gap, width, ...; their sum in *sum). */
std::vector<double> PartsRoundAPoint(std::mt19937 &rng, int k, double *sum) {
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  std::vector<double> part(2 * k);
  *sum = 0;
  for (int i = 0; i < 2 * k; i++) *sum += part[i] = i % 2 ? 0.15 + 0.5 * U() : 0.3 + U();
  return part;
}

/* A hole meeting at the point of seam d, given as (across, along) from
** the point and clockwise there, placed: at the seam at 1, or (reaching
** past it) at random a period back at 0, and where the direction along
** the seam closes too (`around`) at random a period on along it; closed
** and clockwise in (u, v). */
Loop PlacedAtAPoint(std::mt19937 &rng, int d, double x, bool around, const std::vector<UV> &w) {
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  double hi = -1e300;
  for (const UV &q : w) hi = std::max(hi, q[0]);
  const double seam = hi > 0 && U() < 0.5 ? 0.0 : 1.0, on = around && U() < 0.25 ? 1.0 : 0.0;
  Loop l;
  for (const UV &q : w) l.push_back(d == 0 ? UV{seam + q[0], on + x + q[1]} : UV{on + x + q[1], seam + q[0]});
  return Closed(d == 1 ? Reversed(l) : l);
}

std::vector<Loop> HolesAtOnePoint(std::mt19937 &rng, int d, double x, bool around) {
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  const int k = 2 + (int)(U() * 4);
  /* Widths and gaps round the point. */
  double sum;
  const std::vector<double> part = PartsRoundAPoint(rng, k, &sum);
  /* Angles from the seam's across direction; a ray on the seam itself
  ** (a quarter turn) when a side runs along it. */
  const bool along = U() < 0.3;
  double at = along ? 0.5 * kPi : 2 * kPi * U();
  const double r = 0.03 + 0.05 * U();
  std::vector<Loop> holes;
  for (int i = 0; i < k; i++) {
    const double a0 = at, a1 = at + 2 * kPi * part[2 * i] / sum;
    at = a1 + 2 * kPi * part[2 * i + 1] / sum;
    const int n = 2 + (int)std::ceil((a1 - a0) / 0.3);
    /* (across, along) from the point, clockwise: the apex, then the arc
    ** back from a1 to a0. */
    std::vector<UV> w = {{0, 0}};
    for (int j = n; j >= 0; j--) {
      const double a = a0 + (a1 - a0) * j / n, rr = j == 0 || j == n ? r : r * (0.6 + 0.4 * U());
      w.push_back(along && i == 0 && j == 0 ? UV{0, r} : UV{rr * std::cos(a), rr * std::sin(a)});
    }
    holes.push_back(PlacedAtAPoint(rng, d, x, around, w));
  }
  return holes;
}

/* A wedge hole from the point p (its apex) between the ways a0 < a1
** (radians from +u) out to radius r, clockwise: out along a1, its sides
** cut at 0.005, a tenth, a third and two thirds of r (points beside the
** apex, which columns gather), the arc in chords of at most 0.3
** radians. */
Loop Wedge(UV p, double a0, double a1, double r) {
  auto at = [&](double a, double f) { return UV{p[0] + f * r * std::cos(a), p[1] + f * r * std::sin(a)}; };
  Loop l = {p};
  for (double f : {0.005, 0.1, 1.0 / 3, 2.0 / 3}) l.push_back(at(a1, f));
  const int n = 1 + (int)std::ceil((a1 - a0) / 0.3);
  for (int j = 0; j <= n; j++) l.push_back(at(a1 - (a1 - a0) * j / n, 1.0));
  for (double f : {2.0 / 3, 1.0 / 3, 0.1, 0.005}) l.push_back(at(a0, f));
  return Closed(l);
}

/* Wedges meeting at p = (0.4, 1), a point of the v seam: one below it
** to the left, one below it steep beside the column through p, one past
** it given a period back and one across it; where the direction along
** the seam closes too (`around`), the first also given a period on along
** it.  For a band's seam (`band`): two across it, one each way, between
** two below it and one past it.  Transposed (d 0), they meet at (1, 0.4)
** of the u seam. */
std::vector<std::pair<std::string, std::vector<Loop>>> WedgeSets(int d, bool around, bool band) {
  const double deg = kPi / 180;
  const UV p = {0.4, 1.0};
  const Loop left = Wedge(p, -165 * deg, -110 * deg, 0.05), steep = Wedge(p, -80 * deg, -50 * deg, 0.05),
             past = Moved(Wedge(p, 25 * deg, 150 * deg, 0.05), 0, -1), across = Wedge(p, -40 * deg, 15 * deg, 0.05);
  std::vector<std::pair<std::string, std::vector<Loop>>> sets = {
      {"three holes", {left, steep, past}},
      {"four holes", {left, steep, past, across}},
  };
  if (around) sets.push_back({"four holes, one a period on along it", {Moved(left, 1, 0), steep, past, across}});
  if (band)
    sets = {{"two across, three beside",
             {across, Wedge(p, 160 * deg, 200 * deg, 0.05), steep, Wedge(p, -140 * deg, -110 * deg, 0.05),
              Moved(Wedge(p, 30 * deg, 140 * deg, 0.05), 0, -1)}}};
  if (d == 0)
    for (auto &[what, holes] : sets)
      for (Loop &l : holes) l = Transposed(l);
  return sets;
}

TEST_F(CBSApproxTest, HolesMeetingAtOnePointOfASeam) {
  /* Three and four wedges meeting at one point of a seam, the natural
  ** boundary less them: each is left open and the seam closed.  Once, at
  ** a point of the v seam, the walk round the border joined the pieces
  ** that meet there with edges of no length between them, and the
  ** columns beside the point gathered across them: edges used once and
  ** a facet over a hole (the four holes refused before the walk ordered
  ** the pieces by angle).  Given a period apart, the pieces' ends lay a
  ** rounding apart round the border and were taken out of turn. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  std::vector<RegionRow> rows;
  for (int s : {kTorus, kThinTorus, kClosedPatch})
    for (int d : {1, 0})
      for (double tol : {1e-2, 1e-3})
        for (const auto &[what, holes] : WedgeSets(d, true, false)) {
          if (kSanitized && tol < 1e-2) continue;
          rows.push_back({s, holes, true, false, tol,
                          std::string(surfaces[s].name) + (d ? " v seam, " : " u seam, ") + what + " at " + Num(tol)});
        }
  for (const RegionRow &row : rows) RunRegion(surfaces[row.surface], row);
}

/* The seeded row of holes meeting at one point of seam d on surface s:
** the point anywhere along the seam (within 0.1 and 0.9 where the other
** direction is open; a quarter of the rows within 0.1 of the other seam,
** one in twenty on it), at 1e-2 (1e-3 for every twentieth seed). */
RegionRow OnePointRow(const std::vector<RegionSurface> &surfaces, int s, int d, int seed) {
  std::mt19937 rng(seed);
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  const bool around = d == 0 ? surfaces[s].closed_v : surfaces[s].closed_u;
  const double pick = U(), x = !around ? 0.1 + 0.8 * U() : pick < 0.05 ? 0.0 : pick < 0.3 ? 0.1 * U() : U();
  return {s, HolesAtOnePoint(rng, d, x, around), true, false, seed % 20 ? 1e-2 : 1e-3,
          std::string(surfaces[s].name) + (d ? " v" : " u") + " seam, holes at one point, seed " + std::to_string(seed)};
}

/* Seeds 1 to 400 of each of the surfaces, one closed both ways taking
** its odd seeds at the v seam and its even ones at the u seam: those at
** seam d (under the sanitizers seeds 1 to 16), and the rows that once
** failed whatever the seed: ends a rounding apart (the wide torus),
** points a rounding apart (the torus of revolution, v seam), a column
** sampled apart from its neighbour a hair away beside the last column of
** a full turn (the torus of revolution, u seam). */
std::vector<RegionRow> OnePointRows(const std::vector<RegionSurface> &surfaces, const std::vector<int> &on, int d) {
  const std::vector<std::array<int, 3>> once = {
      {kWideTorus, 1, 71}, {kTorusOfRevolution, 1, 233}, {kTorusOfRevolution, 1, 377}, {kTorusOfRevolution, 0, 361}};
  std::vector<RegionRow> rows;
  for (int s : on)
    for (int seed = 1; seed <= 400; seed++) {
      bool listed = false;
      for (const auto &o : once) listed = listed || (o[0] == s && o[1] == d && o[2] == seed);
      const int seam = surfaces[s].closed_v ? seed % 2 : 0;
      if (listed || (seam == d && (!kSanitized || seed <= 16))) rows.push_back(OnePointRow(surfaces, s, d, seed));
    }
  return rows;
}

/* The rows run and judged (their figures not recorded one by one), the
** worst share of facets turned over recorded. */
void CBSApproxTest::RunOnePointRows(const std::vector<RegionSurface> &surfaces, const std::vector<int> &on, int d) {
  double worst = 0;
  const std::vector<RegionRow> rows = OnePointRows(surfaces, on, d);
  for (const RegionRow &row : rows) {
    for (const Loop &l : row.loops) EXPECT_FALSE(SelfCrossing(l)) << row.what;
    const RegionVerdict v = RunRegion(surfaces[row.surface], row, false);
    if (v.facets) worst = std::max(worst, (double)v.turned / v.facets);
  }
  RecordProperty("rows", (int)rows.size());
  RecordProperty("worst share turned over", std::to_string(worst));
}

TEST_F(CBSApproxTest, SeededHolesMeetingAtOnePointOfTheVSeamJoinedThereOnce) {
  /* Seeded rows of three to five holes meeting at one point of the v
  ** seam of the thin, the wide torus and the torus of revolution.  The
  ** walk round the border joins the pieces that meet there at the point
  ** once; given an edge of no length between them, the columns beside
  ** the point gathered across it: edges used once and facets over a
  ** hole on these rows, while every hand-made row stayed clean. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (const auto &[s, seed] : std::vector<std::pair<int, int>>{{kThinTorus, 45},
                                                               {kThinTorus, 211},
                                                               {kWideTorus, 71},
                                                               {kWideTorus, 211},
                                                               {kWideTorus, 223},
                                                               {kWideTorus, 333},
                                                               {kTorusOfRevolution, 275}}) {
    const RegionRow row = OnePointRow(surfaces, s, 1, seed);
    SCOPED_TRACE(std::to_string(row.loops.size()) + " holes");
    RunRegion(surfaces[s], row);
  }
}

/* Two to five holes meeting at one point of a seam, 400 seeds on each
** closed surface: every row covered cleanly, within the stated bound.
** The cylinder's, cone's and sphere's u seam; the u and the v seam of
** the tori and the closed patch. */
TEST_F(CBSApproxTest, SeededHolesMeetingAtOnePointOfTheSeamOfCylinderConeAndSphere) {
  RunOnePointRows(RegionSurfaces(), {kCylinder, kCone, kSphere}, 0);
}

TEST_F(CBSApproxTest, SeededHolesMeetingAtOnePointOfTheUSeamOfToriAndThePatch) {
  RunOnePointRows(RegionSurfaces(), {kTorus, kThinTorus, kWideTorus, kTorusOfRevolution, kClosedPatch}, 0);
}

TEST_F(CBSApproxTest, SeededHolesMeetingAtOnePointOfTheVSeamOfToriAndThePatch) {
  RunOnePointRows(RegionSurfaces(), {kTorus, kThinTorus, kWideTorus, kTorusOfRevolution, kClosedPatch}, 1);
}

/* Two to six holes of mixed kinds meeting at one point of seam d (d 0: u
** = 1 at v = x; d 1: v = 1 at u = x), apart round it, each from the
** point out to radius 0.03 to 0.08: a wedge (its arc at jittered radii),
** a triangle (up to 140 degrees wide), a slit (a triangle 0.02 to 0.06
** radians wide), a star (12
** to 42 points, its corners at radii from half the radius up) or, with
** `long_loop`, one of them a long jagged wedge (278 to 357 points: its
** sides and arc cut into that many pieces, each point moved across by
** up to 0.4 of a piece).  A side may run along the seam; each placed as
** PlacedAtAPoint places it. */
std::vector<Loop> MixedHolesAtOnePoint(std::mt19937 &rng, int d, double x, bool around, bool long_loop) {
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  const int k = 2 + (int)(U() * 5);
  double sum;
  const std::vector<double> part = PartsRoundAPoint(rng, k, &sum);
  const bool along = U() < 0.3;
  double at = along ? 0.5 * kPi : 2 * kPi * U();
  /* The long hole: never the one whose side runs along the seam (jagged,
  ** that side would cross the seam back and forth). */
  const int jagged = long_loop ? (along ? 1 + (int)(U() * (k - 1)) : (int)(U() * k)) : -1;
  std::vector<Loop> holes;
  for (int i = 0; i < k; i++) {
    const double r = 0.03 + 0.05 * U();
    double a0 = at, a1 = at + 2 * kPi * part[2 * i] / sum;
    at = a1 + 2 * kPi * part[2 * i + 1] / sum;
    const int kind = i == jagged ? 4 : (int)(U() * 4);
    /* A slit, and a triangle no wider than 140 degrees (wider, it would
    ** turn the other way round), narrowed from the side off the seam. */
    const double most = kind == 2 ? 0.02 + 0.04 * U() : kind == 1 ? 0.78 * kPi : a1 - a0;
    if (along && i == 0)
      a1 = a0 + std::min(a1 - a0, most);
    else
      a0 = a1 - std::min(a1 - a0, most);
    /* (across, along) from the point, clockwise: the point, then back
    ** from a1 to a0. */
    auto ray = [](double a, double rr) { return UV{rr * std::cos(a), rr * std::sin(a)}; };
    std::vector<UV> w = {{0, 0}};
    if (kind == 1 || kind == 2) {
      w.push_back(ray(a1, r));
      w.push_back(ray(a0, r));
    } else if (kind == 0 || kind == 3) {
      const int n = kind == 0 ? 3 + (int)std::ceil((a1 - a0) / 0.3) : 11 + (int)(U() * 31);
      const double lo = kind == 0 ? 0.6 : 0.5;
      for (int j = n - 1; j >= 0; j--)
        w.push_back(ray(a0 + (a1 - a0) * j / (n - 1), j == 0 || j == n - 1 ? r : r * (lo + (1 - lo) * U())));
    } else {
      for (double f : {0.005, 0.1, 1.0 / 3, 2.0 / 3}) w.push_back(ray(a1, f * r));
      const int n = 1 + (int)std::ceil((a1 - a0) / 0.3);
      for (int j = 0; j <= n; j++) w.push_back(ray(a1 - (a1 - a0) * j / n, r));
      for (double f : {2.0 / 3, 1.0 / 3, 0.1, 0.005}) w.push_back(ray(a0, f * r));
      Loop c = Closed(w);
      double len = 0;
      for (size_t j = 0; j + 1 < c.size(); j++) len += std::hypot(c[j + 1][0] - c[j][0], c[j + 1][1] - c[j][1]);
      const double piece = len / (277 + 80 * U());
      c = Jagged(rng, c, piece, 0.4 * piece);
      c.pop_back();
      w = c;
    }
    if (along && i == 0) w.back() = UV{0, std::copysign(std::hypot(w.back()[0], w.back()[1]), w.back()[1])};
    holes.push_back(PlacedAtAPoint(rng, d, x, around, w));
  }
  return holes;
}

/* The seeded row of mixed holes meeting at one point of seam d on the
** surface s (closed both ways), the point anywhere along the seam, at
** 1e-2 (1e-3 for every fifth seed), held to the bound stated for its
** loops: 1 in 100 with a long jagged hole, else 1 in 200. */
RegionRow MixedOnePointRow(const std::vector<RegionSurface> &surfaces, int s, int d, int seed, bool long_loop) {
  std::mt19937 rng(seed);
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  const double x = U();
  RegionRow row{s, MixedHolesAtOnePoint(rng, d, x, true, long_loop), true, false, seed % 5 ? 1e-2 : 1e-3,
                std::string(surfaces[s].name) + (d ? " v" : " u") + " seam, mixed holes at one point" +
                    (long_loop ? ", one long and jagged" : "") + ", seed " + std::to_string(seed),
                long_loop ? 100 : 200};
  return row;
}

TEST_F(CBSApproxTest, MixedHolesMeetingAtOnePointOfASeamKeepTheirBound) {
  /* Mixed holes meeting at one point of a seam within the bound stated
  ** for their loops.  At the v seam: on the thin and the wide torus one
  ** of them a long jagged wedge, on the closed patch short ones alone;
  ** at the u seam one row of each kind.  At the v seam their
  ** columns stand close together beside the point, and a column takes
  ** the values its close neighbours are cut at; the columns were served
  ** in turn until the levels' budget ran out, and the strip between the
  ** last column served and the first bare one fanned over hundreds of
  ** points from a few, turning them over (1 in 65 to 1 in 98 with the
  ** long hole, 1 in 129 on the patch).  Under the sanitizers the thin
  ** torus's first row and the patch's alone. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (const auto &[s, d, seed, long_loop] :
       std::vector<std::tuple<int, int, int, bool>>{{kThinTorus, 1, 29, true},
                                                    {kClosedPatch, 1, 94, false},
                                                    {kThinTorus, 1, 6, true},
                                                    {kThinTorus, 1, 13, true},
                                                    {kThinTorus, 1, 41, true},
                                                    {kThinTorus, 1, 52, true},
                                                    {kWideTorus, 1, 29, true},
                                                    {kThinTorus, 0, 29, true},
                                                    {kTorusOfRevolution, 0, 94, false}}) {
    if (kSanitized && !((s == kThinTorus && d == 1 && seed == 29) || s == kClosedPatch)) continue;
    const RegionRow row = MixedOnePointRow(surfaces, s, d, seed, long_loop);
    for (const Loop &l : row.loops) EXPECT_TRUE(!SelfCrossing(l) && Area(l) < 0) << row.what;
    RunRegion(surfaces[s], row);
  }
}

TEST_F(CBSApproxTest, DISABLED_MixedHolesMeetingAtOnePointOfEachSeamMany) {
  /* The measure of the bound for holes meeting at one point: mixed holes
  ** at one point of each seam of the tori and the closed patch, seeds 1
  ** to 200 without a long loop and 1 to 60 with one; the worst share
  ** turned over per surface, seam and kind printed. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (int s : {kTorus, kThinTorus, kWideTorus, kTorusOfRevolution, kClosedPatch})
    for (int d : {1, 0})
      for (bool long_loop : {false, true}) {
        double worst = 0;
        int rows = 0;
        for (int seed = 1; seed <= (long_loop ? 60 : 200); seed++) {
          const RegionRow row = MixedOnePointRow(surfaces, s, d, seed, long_loop);
          bool simple = true;
          for (const Loop &l : row.loops) simple = simple && !SelfCrossing(l) && Area(l) < 0;
          if (!simple) continue;
          const RegionVerdict v = RunRegion(surfaces[s], row, false);
          rows++;
          if (v.facets) worst = std::max(worst, (double)v.turned / v.facets);
        }
        std::printf("%s, %s seam, %s: %d rows, worst 1 in %.0f\n", surfaces[s].name, d ? "v" : "u",
                    long_loop ? "a long jagged hole" : "short loops", rows, worst > 0 ? 1 / worst : 0.0);
      }
}

/* ---- Bands across the other seam, and holes meeting at a band's seam ------ */

TEST_F(CBSApproxTest, BandsAcrossTheOtherSeam) {
  /* A band between two loops wound round u, the face on their left,
  ** from v 0.7 across the v seam to 1.3 (the upper loop given there, or a
  ** period back at 0.3), and the same round v from u 0.7 to 1.3; bare,
  ** and less a hole past the seam, one before it and one touching the
  ** band's own seam past the other.  Once the loops' way round was not
  ** heeded: the band from 0.3 to 0.7 came out instead, status 0.  On the
  ** cylinder and the sphere, whose v is open, the same loops bound the
  ** two parts beyond them: refused (BADDATA). */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  const std::vector<Loop> holes = {CircleLoop(0.5, 0.05, 0.04, 40, true), CircleLoop(0.3, 0.85, 0.04, 40, true),
                                   ApexOnTheSeam(0.1)};
  for (int s : {kTorus, kThinTorus, kClosedPatch})
    for (int d : {0, 1})
      for (double tol : {1e-2, 1e-3})
        for (double hi : {1.3, 0.3})
          for (bool less : {false, true}) {
            if (kSanitized && tol < 1e-2) continue;
            std::vector<Loop> h = less ? holes : std::vector<Loop>{};
            if (d == 1)
              for (Loop &l : h) l = Transposed(l);
            RunBand(surfaces[s], d, 0.7, hi, 200, h, tol,
                    std::string(surfaces[s].name) + (d ? " band round v" : " band round u") + " from 0.7 to " +
                        Num(hi) + (less ? " less holes" : "") + " at " + Num(tol));
          }
  for (int s : {kCylinder, kSphere})
    RunBand(surfaces[s], 0, 0.7, 0.3, 200, {}, 1e-2, std::string(surfaces[s].name) + " loops round u, clockwise",
            GDX_BADDATA);
}

RegionSurface NurbTube(int model);

TEST_F(CBSApproxTest, BandsPastAnOpenRangeAreRefused) {
  /* A band between two loops wound round u, one of them past the open v
  ** range (v 0.7 to 1.3, -0.3 to 0.3, 0.7 to 1.02): refused as a hole
  ** past a plane's range is.  Once clipped to the surface with status 0:
  ** the mesh cut off at v = 1 (half the band's area on the cylinder) with
  ** its edges along there used once. */
  std::vector<RegionSurface> surfaces = RegionSurfaces();
  surfaces.push_back(NurbTube(model));
  const int tube = (int)surfaces.size() - 1;
  for (int s : {(int)kCylinder, (int)kCone, (int)kSphere, tube})
    for (const auto &[lo, hi] : std::vector<std::pair<double, double>>{{0.7, 1.3}, {-0.3, 0.3}, {0.7, 1.02}})
      RunBand(surfaces[s], 0, lo, hi, 200, {}, 1e-2,
              std::string(surfaces[s].name) + " band from " + Num(lo) + " to " + Num(hi), GDX_PARMOUTOFRANGE);
}

TEST_F(CBSApproxTest, HolesMeetingAtOnePointOfABandsSeam) {
  /* Five wedges meeting at one point of the seam of a band between loops
  ** wound round the surface, two of them across the seam (their point at
  ** v or u 0.4 of a band from 0.2 to 0.6, or at 0.05 of one from 0.7
  ** across the other seam to 1.05): each hole is cut into the wound loop
  ** where it meets the seam, those touching it at the point in the order
  ** the face meets them round it.  Once a hole touching the point found
  ** no stretch of the seam holding it where the lobes of the holes across
  ** had taken the stretch's points on both sides: refused (BADDATA); and
  ** the holes of a band across the other seam found no stretch of it at
  ** all.  Under the sanitizers the cylinder and the thin torus at 1e-2
  ** alone. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (int s : {kCylinder, kTorus, kThinTorus, kClosedPatch})
    for (int d : {0, 1}) {
      if (d == 1 && !surfaces[s].closed_v) continue;
      for (double tol : {1e-2, 1e-3})
        for (bool across : {false, true}) {
          if (kSanitized && (tol < 1e-2 || !(s == kCylinder || s == kThinTorus))) continue;
          if (across && (d == 0 ? !surfaces[s].closed_v : !surfaces[s].closed_u)) continue;
          for (const auto &[what, holes] : WedgeSets(d, false, true)) {
            std::vector<Loop> h = holes;
            if (across)
              for (Loop &l : h) l = d == 0 ? Moved(l, 0, -0.35) : Moved(l, -0.35, 0);
            RunBand(surfaces[s], d, across ? 0.7 : 0.2, across ? 0.05 + 0.25 : 0.6, 200, h, tol,
                    std::string(surfaces[s].name) + (d ? " band round v" : " band round u") +
                        (across ? " across the other seam, " : ", ") + what + " at " + Num(tol));
          }
        }
    }
}

TEST_F(CBSApproxTest, SeededHolesMeetingAtOnePointOfABandsSeam) {
  /* Two to five holes meeting at one point of a band's seam, seeds 1 to
  ** 40 on each seam of every closed surface (under the sanitizers 1 to
  ** 4), the band 0.4 wide round the point and, on the tori and the
  ** closed patch, two in five of them across the other seam: every row
  ** covered cleanly, within the stated bound. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (int s : {kCylinder, kCone, kSphere, kTorus, kThinTorus, kWideTorus, kTorusOfRevolution, kClosedPatch})
    for (int d : {0, 1}) {
      if (d == 1 && !surfaces[s].closed_v) continue;
      for (int seed = 1; seed <= (kSanitized ? 4 : 40); seed++) {
        std::mt19937 rng(seed);
        auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
        const bool around = d == 0 ? surfaces[s].closed_v : surfaces[s].closed_u;
        const bool across = around && U() < 0.4;
        const double x = across ? 0.1 * U() - 0.05 : 0.25 + 0.5 * U();
        const std::vector<Loop> holes = HolesAtOnePoint(rng, d, x, around);
        for (const Loop &l : holes) EXPECT_FALSE(SelfCrossing(l));
        RunBand(surfaces[s], d, x - 0.2 + (across ? 1 : 0), x + 0.2, 200, holes, seed % 2 ? 1e-2 : 1e-3,
                std::string(surfaces[s].name) + (d ? " band round v" : " band round u") + ", holes at one point, seed " +
                    std::to_string(seed));
      }
    }
}

/* ---- Columns a hair apart ------------------------------------------------- */

TEST_F(CBSApproxTest, ColumnsBesideTheLastColumnOfAFullTurn) {
  /* The torus of revolution less a comb across its v seam (u 0.629 to
  ** 0.799) and a star of 14 corners across both seams: the natural
  ** boundary runs round a free line of u, the last column of the turn
  ** stands 5e-4 beside a column of the boundary's rows, and that column,
  ** sampled at the values of the columns before it, had twice the last
  ** one's points: a ladder of 15 and 16 facets turned over between them
  ** (1 in 170).  It takes the first column's values now, as the last one
  ** does. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (const int seed : {112, 162}) {
    std::mt19937 rng(seed);
    auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
    const double r = 0.03 + 0.05 * U();
    const UV c = {1 + (2 * U() - 1) * r, 1 + (2 * U() - 1) * r};
    const Loop star = StarLoop(rng, c, r * 0.6, r, 14, 1.0, true);
    EXPECT_FALSE(SelfCrossing(star));
    RunRegion(surfaces[kTorusOfRevolution],
              {kTorusOfRevolution, {Moved(Transposed(CombHole(3)), 0.399, 0.0), star}, true, false, 1e-2,
               "torus of revolution, a comb and a star, seed " + std::to_string(seed)});
  }
}

TEST_F(CBSApproxTest, HolesAHairShortOfASeam) {
  /* The natural boundary less a hole (a wedge with its apex at the seam,
  ** a square with a side along it, a circle; before the seam or mirrored
  ** past it) that stops 1e-12 short of the u seam, at a seeded place
  ** along it.  Within INTERSECT_TOL of the seam, the walk round the border
  ** took the hole's point for a seam point and the strips for one a hair
  ** from it: status 0 with the seam's two sides apart beside the hole (a
  ** crack).  The point now lies on the seam and the hole touches it. */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  std::mt19937 rng(20240611);
  for (int s : {kCylinder, kSphere})
    for (int kind = 0; kind < 6; kind++)
      for (int seed = 0; seed < 2; seed++) {
        const RegionSurface &S = surfaces[s];
        const double v = 0.3 + 0.3 * (double)(rng() % 1000) / 1000, gap = -1e-12;
        Loop h = kind == 0 ? ApexOnTheSeam(v)
                 : kind == 1 ? Mirrored(ApexOnTheSeam(v))
                 : kind == 2 ? SideAlongTheSeam(v)
                 : kind == 3 ? Mirrored(SideAlongTheSeam(v))
                             : CircleLoop(kind == 4 ? 0.95 : 0.05, v, 0.05, 40, true);
        /* Before the seam: its greatest u to 1 + gap; past it (mirrored):
        ** its least u to -gap. */
        const bool before = kind % 2 == 0;
        double ext = before ? -1e300 : 1e300;
        for (const UV &q : h) ext = before ? std::max(ext, q[0]) : std::min(ext, q[0]);
        for (UV &q : h) q[0] += (before ? 1 + gap : -gap) - ext;
        const RegionRow row{s, {h}, true, false, 1e-2,
                            std::string(S.name) + " kind " + std::to_string(kind) + " at " + Num(v)};
        SCOPED_TRACE(row.what);
        const Mesh m = RunRow(S, row);
        EXPECT_EQ(m.status, 0);
        if (!m.status) JudgeRegion(S, row, m);
      }
}

TEST_F(CBSApproxTest, WedgesAHairPastTheUSeamOfSurfacesClosedBothWays) {
  /* The natural boundary less a wedge whose apex lies a hair past the u
  ** seam (1e-12 to 5e-10), on the torus of revolution and the closed
  ** patch.  The walk round the border samples the seam's two sides each
  ** on its own, and the stretch that ends where the hole meets the seam,
  ** a hair off its place, put that side's points a hair from the other
  ** side's; the strips take values that near as one but each column kept
  ** its own: status 0 with a crack along the seam.  (Further past, up to
  ** the loop sampler's merging distance, the hole's edge moves by more
  ** than the judge allows an edge on a loop.) */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  for (int s : {kTorusOfRevolution, kClosedPatch})
    for (double gap : {1e-12, 1e-11, 1e-10, 5e-10}) {
      Loop h = ApexOnTheSeam(0.45);
      for (UV &q : h)
        if (q[0] == 1.0) q[0] += gap;
      const RegionRow row{s, {h}, true, false, 1e-2, std::string(surfaces[s].name) + ", apex " + Num(gap) + " past"};
      SCOPED_TRACE(row.what);
      const Mesh m = RunRow(surfaces[s], row);
      EXPECT_EQ(m.status, 0);
      if (!m.status) JudgeRegion(surfaces[s], row, m);
    }
}

/* ---- Holes a hair off a seam ---------------------------------------------- */

/* A rational tube open in v: the circle of four rational quarters (u) of
** radius 1 swept 3 along z (v), its parameters 0 .. 4 and 0 .. 1.  Its
** point from the test's own basis; F, 3 times the angle turned round the
** circle from u = 0. */
RegionSurface NurbTube(int model) {
  double **rows = nullptr;
  EXPECT_EQ(mda_AllocArray(0, nullptr, (int)sizeof(double), &rows, 2, 2, 36), 0);
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 9; i++) {
      const double w = kCircleW[i];
      double *q = rows[j] + 4 * i;
      q[0] = w * kCircleX[i], q[1] = w * kCircleY[i], q[2] = w * 3 * j, q[3] = w;
    }
  MDA_PTR s = 0;
  EXPECT_EQ(gcr_NurbSurf(0, 0, 2, 1, 0, 9, 2, rows, nullptr, nullptr, nullptr, nullptr, model, &s), 0);
  auto circle = [](double u, double *x, double *y) {
    double b[3];
    const int i0 = CircleBasis(u, b);
    double sx = 0, sy = 0, sw = 0;
    for (int i = 0; i < 3; i++) {
      const double w = b[i] * kCircleW[i0 + i];
      sx += w * kCircleX[i0 + i], sy += w * kCircleY[i0 + i], sw += w;
    }
    *x = sx / sw, *y = sy / sw;
  };
  const Exact f = [=](double u, double v) {
    double x, y;
    circle(u, &x, &y);
    return V3{x, y, 3 * v};
  };
  const auto F = [=](double u, double) {
    double x, y;
    circle(u, &x, &y);
    const double turns = std::floor(u);
    double a = std::atan2(y, x);
    if (a < 0 || (a == 0 && u - turns > 0.5)) a += 2 * kPi;
    return 3 * (a + 2 * kPi * turns);
  };
  RegionSurface S{"nurb tube", s, f, F, 4, 0, 1, 0, true, false, true};
  S.kappa = LargestCurvature(f);
  return S;
}

/* Four wedges (Wedge, radius 0.03 to 0.08) meeting at p = (1, x) of the u
** seam (d 0; transposed, (x, 1) of the v seam), at seeded angles apart
** round it, each given where its bulk lies -- at 1 before the seam, a
** period back at 0 past it -- and then moved across the seam by off:
** they meet a hair off it, at 1 + off and at off. */
std::vector<Loop> WedgesMeetingAHairOff(int seed, int d, double x, double off) {
  std::mt19937 rng(seed);
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  std::vector<double> part(8);
  double sum = 0;
  for (int i = 0; i < 8; i++) sum += part[i] = i % 2 ? 0.15 + 0.5 * U() : 0.3 + U();
  double at = 2 * kPi * U();
  const double r = 0.03 + 0.05 * U();
  std::vector<Loop> holes;
  for (int i = 0; i < 4; i++) {
    const double a0 = at, a1 = at + 2 * kPi * part[2 * i] / sum;
    at = a1 + 2 * kPi * part[2 * i + 1] / sum;
    Loop l = Wedge({1.0, x}, a0, a1, r);
    double bulk = 0;
    for (const UV &q : l) bulk += q[0] - 1.0;
    l = Moved(l, (bulk > 0 ? -1.0 : 0.0) + off, 0.0);
    holes.push_back(d == 1 ? Transposed(l) : l);
  }
  return holes;
}

TEST_F(CBSApproxTest, HolesMeetingAHairOffASeam) {
  /* Four wedges meeting at a point 1e-12 before or past a seam, and at
  ** the hair itself (16 INTERSECT_TOL), in the natural boundary and in a
  ** band round u (v 0.2 to 0.65): covered as wedges meeting on the seam,
  ** each left open, the seam closed.  Once a point within INTERSECT_TOL
  ** of the seam went onto it and one a rounding further did not, so the
  ** wedges given at 1 and those given at 0 no longer met at one point
  ** (a false BADEDGEINTER over a mesh with a gap, or BADDATA); and a
  ** wedge's apex that did go onto it kept the points where its flat
  ** sides cross the seam beside it, a hair along the seam from where the
  ** others met (edges used once). */
  std::vector<RegionSurface> surfaces = RegionSurfaces();
  surfaces.push_back(NurbTube(model));
  const int tube = (int)surfaces.size() - 1;
  const double hair = 16 * INTERSECT_TOL;
  struct {
    std::vector<int> on;
    int d;
    bool band;
    std::vector<std::pair<double, int>> cases; /* off and seed */
  } const sets[] = {
      {{kCylinder, kSphere, kThinTorus, tube}, 0, false, {{-1e-12, 10}, {1e-12, 13}, {-hair, 10}, {hair, 13}}},
      {{kCylinder, kThinTorus}, 0, true, {{-1e-12, 10}, {1e-12, 10}, {-hair, 10}, {hair, 10}}},
      {{kThinTorus, kClosedPatch}, 1, false, {{-1e-12, 1}, {1e-12, 5}, {-hair, 1}, {hair, 5}}},
  };
  for (const auto &set : sets)
    for (const int s : set.on)
      for (const auto &[off, seed] : set.cases) {
        const RegionSurface &S = surfaces[s];
        const std::vector<Loop> holes = WedgesMeetingAHairOff(seed, set.d, 0.4218, off);
        const std::string what = std::string(S.name) + (set.d ? " v seam" : " u seam") + (set.band ? " band" : "") +
                                 ", four wedges " + Num(off) + " off, seed " + std::to_string(seed);
        for (const Loop &l : holes) EXPECT_FALSE(SelfCrossing(l)) << what;
        if (set.band)
          RunBand(S, 0, 0.2, 0.65, 200, holes, 1e-2, what);
        else
          RunRegion(S, {s, holes, true, false, 1e-2, what});
      }
}

/* A convex hole of 3 to 14 sides whose body lies past the u seam (given at
** 0) and whose side along the seam stands gap before it: a sliver of the
** hole gap wide runs along the seam's other side. */
Loop SliverHole(int seed, double gap) {
  std::mt19937 rng(seed);
  auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
  const double v = 0.3 + 0.4 * U(), h = 0.02 + 0.05 * U(), w = 0.02 + 0.05 * U();
  const int n = 3 + (int)(U() * 12);
  /* Before the seam, its side past it, mirrored across u = 1/2. */
  Loop l = {{1 + gap, v + h}, {1 + gap, v - h}};
  for (int j = 1; j < n; j++) {
    const double a = -kPi / 2 - kPi * j / n;
    l.push_back({1 + gap + w * std::cos(a), v + h * std::sin(a)});
  }
  return Mirrored(Closed(l));
}

TEST_F(CBSApproxTest, HoleSliversAHairBeforeASeam) {
  /* A convex hole past the u seam whose side along it stands a hair
  ** before it (past the seam's hair, up to the loop sampler's merging
  ** distance), in the natural boundary and in a band round u (v 0.2 to
  ** 0.8): its sliver before the seam is left open.  Once the sampler took
  ** the hole's corner at the end of its step across the seam for the
  ** crossing it had just put in and dropped it: the hole's side then ran
  ** from the seam slant across the sliver, and a facet stood inside it.
  ** Under the sanitizers the first seed alone. */
  std::vector<RegionSurface> surfaces = RegionSurfaces();
  surfaces.push_back(NurbTube(model));
  const int tube = (int)surfaces.size() - 1;
  const std::pair<int, std::vector<double>> cases[] = {
      {kThinTorus, {2e-11, 1e-10, 1e-9, 1e-8}}, {kCylinder, {1e-9, 1e-8}}, {tube, {1e-9, 1e-8}}};
  for (const auto &[s, gaps] : cases)
    for (const double gap : gaps)
      for (int seed = 1; seed <= (kSanitized ? 1 : 3); seed++)
        for (const bool band : {false, true}) {
          const RegionSurface &S = surfaces[s];
          const Loop hole = SliverHole(seed, gap);
          const std::string what = std::string(S.name) + (band ? " band" : "") + ", a sliver " + Num(gap) +
                                   " before the seam, seed " + std::to_string(seed);
          if (band)
            RunBand(S, 0, 0.2, 0.8, 200, {hole}, 1e-2, what);
          else
            RunRegion(S, {s, {hole}, true, false, 1e-2, what});
        }
}

TEST_F(CBSApproxTest, HolesAHairFromTheVSeamCostNoMoreThanHolesBesideIt) {
  /* Seeded holes whose top and bottom stand 1e-12 from the thin torus's
  ** v seam, which takes them as touching it, against the same holes 1e-6
  ** from it: no more than 5 % more facets (a column through each point
  ** where a hole touches the seam), no more facets turned over, an area
  ** error no more than a tenth larger.  Once the walk round the border
  ** sampled the rows between the holes' pieces stretch by stretch from
  ** their ends, and every such point stood on a column of its own
  ** through the face: 12 to 21 % more facets (and facets turned over
  ** where the holes apart had none). */
  const std::vector<RegionSurface> surfaces = RegionSurfaces();
  const RegionSurface &S = surfaces[kThinTorus];
  for (int seed = 1; seed <= (kSanitized ? 2 : 6); seed++) {
    RegionVerdict v[2];
    for (const double gap : {1e-12, 1e-6}) {
      std::mt19937 rng(seed);
      auto U = [&]() { return (double)(rng() >> 5) / 134217728.0; };
      /* A circle hole round (cu, cv) whose extreme along v (the least when
      ** low) stands at `at`. */
      auto hole = [&](double cu, double cv, bool low, double at) {
        Loop l = CircleLoop(cu, cv, 0.03 + 0.05 * U(), 12 + (int)(U() * 189), true);
        double x = low ? 1e300 : -1e300;
        for (const UV &q : l) x = low ? std::min(x, q[1]) : std::max(x, q[1]);
        return Moved(l, 0.0, at - x);
      };
      const double mid_u = 0.3 + 0.4 * U();
      const RegionRow row{kThinTorus,
                          {hole(mid_u, 0.9, false, 1 - gap), hole(1 - mid_u, 0.1, true, gap),
                           CircleLoop(0.5, 0.5, 0.1, 40, true)},
                          true, false, 1e-2,
                          "thin torus, holes " + Num(gap) + " from the v seam, seed " + std::to_string(seed)};
      v[gap < 1e-9 ? 0 : 1] = RunRegion(S, row);
    }
    SCOPED_TRACE(seed);
    EXPECT_LE((double)v[0].facets, 1.05 * (double)v[1].facets);
    EXPECT_LE(v[0].turned, v[1].turned);
    EXPECT_LE(std::fabs(v[0].area_error), 1.1 * std::fabs(v[1].area_error));
  }
}

}  // namespace
