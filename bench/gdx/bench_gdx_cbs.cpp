/*
** bench_gdx_cbs.cpp -- strip tessellation of curve bounded surfaces
** beside the untrimmed base grid of the same surface at the same
** tolerance (the reference of the same run).
**
** Variants: BM_PlaneHoles/n/e is a plane of 100 x 100 units with n
** circular holes (radius 1.5, on a square lattice, each bound a circle in
** the plane's parameter space) tessellated to 10^-e (mesh flag: bounded-
** surface mode 1, pairs stored); BM_SphereCap/e a sphere of radius 10
** with the cap above latitude 0.5 cut off; BM_PlaneGrid/e and
** BM_SphereGrid/e the whole base surface's grid.  Counters: facets/s
** (triangles and quadrilaterals of the strips), the boundary points
** (points of the loops), the facets and the points made.
*/
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_cbs.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"

namespace {

int the_model() { return gdx_bench_Model(0); }

template <typename R>
MDA_PTR Make(DTF dtf, const std::function<void(R *)> &counts, const std::function<void(R *)> &fill) {
  void *rec = nullptr;
  mda_NewRecord(0, the_model(), dtf, &rec);
  counts((R *)rec);
  const DDF *d = gdx__Definition();
  ddf_VisitType(DDF_MODE_ALLOC, d, ddf_TypeIndex(d, dtf), rec,
                [](void *, int, int, void *, const DDF_FIELD *) -> MSG_ID { return 0; });
  fill((R *)rec);
  MDA_PTR p = MDA_NULL_PTR;
  mda_CreatePointer(0, rec, &p);
  return p;
}

/* A bound: one edge curve on the surface whose parameter curve is given,
** used with the sense given. */
MDA_PTR Bound(MDA_PTR surface, MDA_PTR parm, int sense) {
  const MDA_PTR edge = Make<gdx_edge_curve>(GDX_EDGE_CURVE, [](gdx_edge_curve *e) { e->num_faces = 1; },
                                            [&](gdx_edge_curve *e) {
                                              e->faces[0].surf = surface;
                                              e->faces[0].parm = parm;
                                            });
  return Make<gdx_comp_edge_curve>(
      GDX_COMP_EDGE_CURVE, [](gdx_comp_edge_curve *c) { c->num_of_edge_curves = 1; },
      [&](gdx_comp_edge_curve *c) {
        c->closed = 1;
        c->surf_curves[0].sense = (char)sense;
        c->surf_curves[0].edge_curve = edge;
      });
}
MDA_PTR Polyline(const std::vector<std::array<double, 3>> &pts) {
  return Make<gdx_polyline>(GDX_POLYLINE, [&](gdx_polyline *p) { p->num_of_pnts = (int)pts.size(); },
                            [&](gdx_polyline *p) {
                              for (size_t i = 0; i < pts.size(); i++)
                                for (int c = 0; c < 3; c++) p->points[i][c] = pts[i][c];
                            });
}
MDA_PTR Arc(double cx, double cy, double r) {
  return Make<gdx_arc>(GDX_ARC, [](gdx_arc *) {}, [&](gdx_arc *a) {
    a->center[0] = cx;
    a->center[1] = cy;
    a->radius = r;
    a->start_angle = 0;
    a->end_angle = 2 * std::numbers::pi;
  });
}

struct Face {
  MDA_PTR surface = MDA_NULL_PTR;
  std::vector<MDA_PTR> bounds;
  gdx_curve_bounded_surf rec{};
};

MDA_PTR Plane() {
  static MDA_PTR p = Make<gdx_plane>(GDX_PLANE, [](gdx_plane *) {}, [](gdx_plane *s) {
    s->axis_vec[2] = 1;
    s->ref_vec[0] = 1;
    s->u_parm = s->v_parm = 100;
  });
  return p;
}
MDA_PTR Sphere() {
  static MDA_PTR p = Make<gdx_sphere>(GDX_SPHERE, [](gdx_sphere *) {}, [](gdx_sphere *s) {
    s->axis_vec[2] = 1;
    s->ref_vec[0] = 1;
    s->radius = 10;
  });
  return p;
}

/* The square [1, 99]^2 with n holes on a lattice. */
Face PlaneHoles(int n) {
  Face f;
  f.surface = Plane();
  f.bounds.push_back(Bound(f.surface, Polyline({{1, 1, 0}, {99, 1, 0}, {99, 99, 0}, {1, 99, 0}, {1, 1, 0}}), 1));
  const int k = (int)std::ceil(std::sqrt((double)n));
  const double cell = 98.0 / k;
  for (int i = 0; i < n; i++)
    f.bounds.push_back(Bound(f.surface, Arc(1 + cell * (i % k + 0.5), 1 + cell * (i / k + 0.5), 1.5), 0));
  return f;
}
/* The sphere below latitude 0.5: the parallel there, westwards. */
Face SphereCap() {
  Face f;
  f.surface = Sphere();
  std::vector<std::array<double, 3>> p;
  const double T = 2 * std::numbers::pi;
  for (int k = 0; k <= 720; k++) p.push_back({T - T * k / 720, 0.5, 0});
  f.bounds.push_back(Bound(f.surface, Polyline(p), 1));
  return f;
}

/* One tessellation into a pushed workspace; counts of what it made. */
struct Made {
  int64_t facets = 0, points = 0;
};
Made Tessellate(const void *record, double tol, bool cbs, MDA_PTR surface) {
  gdx_approx_stack_desc desc;
  gdx_GetApproxStackSpec(0, &desc);
  gdx_PushApproxWorkspace(GDX_APPROX_NEST, -1, -1, 0, &desc);
  gdx_SetApproxTolerance(tol);
  gdx_SetApproxMethod(GDX_APPROX_TOLERANCE);
  gdx_SetApproxBoundedSurfMode(1);
  gdx_SetApproxPointType(GDX_POINTS_AND_PARMS);
  gdx__approx_top->u_mesh = gdx__approx_top->v_mesh = 5; /* as gdx_LinearApprox's defaults */
  const MSG_ID st = cbs ? gdx__ApproxSurface(0, record) : gdx_ApproxSurfaceEntity(0, surface);
  Made m;
  const gdx_approx_ws *ws = gdx__approx_top;
  if (!st) {
    m.points = ws->count;
    for (int g = 0, from = 0; g < ws->group_count; from = ws->group_ends[g++]) m.facets += ws->group_ends[g] - from - 1;
  }
  gdx_PopApproxWorkspace();
  return m;
}

/* Boundary points: the loops' points. */
int64_t BoundaryPoints(const gdx_curve_bounded_surf &r, double tol) {
  gdx_approx_stack_desc desc;
  gdx_GetApproxStackSpec(0, &desc);
  gdx_PushApproxWorkspace(GDX_APPROX_NEST, -1, -1, 0, &desc);
  gdx_SetApproxTolerance(tol);
  gdx_SetApproxMethod(GDX_APPROX_TOLERANCE);
  cbs_loops l{};
  l.current = -1;
  int64_t n = gdx__AssembleCBSLoops(0, &r, &l) ? -1 : l.total;
  gdx__FreeCBSLoops(&l);
  gdx_PopApproxWorkspace();
  return n;
}

void Report(benchmark::State &state, const Made &m, int64_t boundary) {
  state.counters["facets/s"] = benchmark::Counter((double)m.facets, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["facets"] = (double)m.facets;
  state.counters["points"] = (double)m.points;
  if (boundary >= 0) state.counters["boundary"] = (double)boundary;
}

void RunFace(benchmark::State &state, Face f, double tol) {
  f.rec.hdr.dtf = GDX_CURVE_BOUNDED_SURF;
  f.rec.surf = f.surface;
  f.rec.first_is_outer = 1;
  f.rec.num_of_bounds = (int)f.bounds.size();
  f.rec.comp_edge_curve = f.bounds.data();
  Made m;
  for (auto _ : state) m = Tessellate(&f.rec, tol, true, f.surface);
  if (m.facets == 0) state.SkipWithError("no facets");
  Report(state, m, BoundaryPoints(f.rec, tol));
}

void BM_PlaneHoles(benchmark::State &state) {
  RunFace(state, PlaneHoles((int)state.range(0)), std::pow(10.0, -(double)state.range(1)));
}
void BM_SphereCap(benchmark::State &state) { RunFace(state, SphereCap(), std::pow(10.0, -(double)state.range(0))); }
void BM_PlaneGrid(benchmark::State &state) {
  Made m;
  for (auto _ : state) m = Tessellate(nullptr, std::pow(10.0, -(double)state.range(0)), false, Plane());
  Report(state, m, -1);
}
void BM_SphereGrid(benchmark::State &state) {
  Made m;
  for (auto _ : state) m = Tessellate(nullptr, std::pow(10.0, -(double)state.range(0)), false, Sphere());
  Report(state, m, -1);
}

BENCHMARK(BM_PlaneHoles)->Args({100, 3})->Args({100, 4})->Args({1000, 3})->Args({1000, 4})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneGrid)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereCap)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereGrid)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
