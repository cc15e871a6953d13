/*
** gdx_ApproxCBS_test.cpp -- curve bounded surfaces approximated end to
** end through the surface dispatcher: strips that cover planar regions
** exactly (holes, an L-shape, touching columns, lone clockwise loops on
** both roads), solids of curve bounded faces (area, volume, turn, faces
** meeting within twice the tolerance), the grid road's clipped
** iso-lines, the planar quadrilateral, whole closed surfaces without
** bounds, the off-surface report, and the workspace after failed
** allocations.
*/
#include <algorithm>
#include <map>
#include <string>

#include "comp_edge_fixture.h"
#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_tess.h"
#include "tess_fixture.h"

namespace {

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
Welded Weld(const Mesh &m) {
  Welded w;
  std::map<std::array<long long, 3>, int> ids;
  auto id = [&](const V3 &p) {
    const std::array<long long, 3> k = {std::llround(p[0] * 1e9), std::llround(p[1] * 1e9), std::llround(p[2] * 1e9)};
    return ids.emplace(k, (int)ids.size()).first->second;
  };
  std::map<std::pair<int, int>, std::pair<V3, V3>> edges;
  std::map<std::pair<int, int>, int> count;
  for (const auto &f : m.Facets()) {
    std::vector<V3> poly;
    for (int i : f) poly.push_back(m.pts[i]);
    w.polys.push_back(poly);
    for (size_t i = 0; i < poly.size(); i++) {
      const V3 &a = poly[i], &b = poly[(i + 1) % poly.size()];
      const int ia = id(a), ib = id(b);
      if (ia == ib) continue;
      edges[{ia, ib}] = {a, b};
      count[{ia, ib}]++;
    }
  }
  for (const auto &[k, e] : edges)
    if (!count.count({k.second, k.first})) w.open.push_back(e);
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

}  // namespace
