/*
** bench_gdx_project.cpp -- projection of points onto a cubic NURB curve of
** 1,000 spans (starts from samples of the curve, GDX_PROJ_SAMPLE) and onto
** a bicubic NURB surface of 20 x 20 spans (a projection grid of 61 x 61
** points made once and reused), beside a brute-force search of the same
** accuracy in this file: every span sampled evenly, then the best sample's
** neighbourhood resampled and narrowed until the parameter is known to
** 1e-12 of the range.
**
** 100,000 points lie within a few units of the curve or surface (random,
** fixed seed); an iteration projects the next 1,000 of them.  The counter
** "worse" counts projections whose point lies more than 1e-9 farther from
** P than the brute force's (over the points of the run), "excess" the
** largest such difference.
*/
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

// Measures how fast points are projected onto a curve and a surface, and checks a sample of the
// answers against exhaustive search. TheCurve and TheSurface each build their geometry and a cloud
// of nearby points on the first call, before the timed loop, and leave the geometry record locked
// for direct evaluation. The projection benchmarks walk that cloud in batches and compare the
// first point of each batch with BruteCurve or BruteSurface while the clock is stopped.
// BM_BruteCurve and BM_BruteSurface time those searches over the same clouds, also starting at
// point 0.
constexpr int kPoints = 100000;
constexpr int kBatch = 1000;
using Pt = std::array<double, 3>;

// Squared distance, enough for comparing candidates; the root is taken only where a real distance
// is reported or compared with a tolerance.
double D2(const double *a, const double *b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

struct Curve {
  MDA_PTR ptr = MDA_NULL_PTR;
  gdx_nurb_curve *rec = nullptr;
  std::vector<Pt> points;
};

const Curve &TheCurve() {
  static Curve c = [] {
    Curve c;
    const int model = gdx_bench_Model(0), p = 3, spans = 1000, n = spans + p;
    void *rec = nullptr;
    mda_NewRecord(0, model, GDX_NURB_CURVE, &rec);
    gdx_nurb_curve *s = (gdx_nurb_curve *)rec;
    // The degree and both counts are set before the ALLOC visit; knots and ctrl_pts are written
    // only after it.
    s->degree = p;
    s->num_of_ctrl_pts = n;
    s->num_of_knots = n + p + 1;
    const DDF *d = gdx__Definition();
    ddf_VisitType(DDF_MODE_ALLOC, d, ddf_TypeIndex(d, GDX_NURB_CURVE), rec,
                  [](void *, int, int, void *, const DDF_FIELD *) -> MSG_ID { return 0; });
    // Clamped ends with unit spans: of the 1,007 knots, i = 0 to 3 give 0, i = 4 gives 1, and i =
    // 1003 to 1006 give 1000.
    for (int i = 0; i < n + p + 1; i++) s->knots[i] = std::clamp(i - p, 0, spans);
    for (int i = 0; i < n; i++) {
      // Four doubles a control point, the weight last; equal weights of 1 keep the curve
      // polynomial.
      double *q = s->ctrl_pts + 4 * i;
      q[0] = i;
      q[1] = 10 * std::sin(0.3 * i);
      q[2] = 5 * std::cos(0.17 * i);
      q[3] = 1;
    }
    s->bounds[0] = 0;
    s->bounds[1] = spans;
    mda_CreatePointer(0, rec, &c.ptr);
    // The lock replaces the address from mda_NewRecord in rec, so c.rec must be taken after this
    // call.
    mda_LockEntity(0, c.ptr, &rec);
    c.rec = (gdx_nurb_curve *)rec; /* kept locked for the brute force */
    std::mt19937 g(28);
    std::uniform_real_distribution<double> t(0, spans), off(-3, 3);
    // Each coordinate moves by at most 3, so a point lies no farther than 3 * sqrt(3), about 5.2,
    // from the curve.
    for (int i = 0; i < kPoints; i++) {
      gdx_point D[1];
      gdx__NurbCurveDerivsKernel(0, c.rec, t(g), 0, D);
      c.points.push_back({D[0][0] + off(g), D[0][1] + off(g), D[0][2] + off(g)});
    }
    return c;
  }();
  return c;
}

/* Every span at 16 points, then the best one's neighbourhood narrowed. */
double BruteCurve(const gdx_nurb_curve *c, const double *P, double *foot) {
  const double lo = c->bounds[0], hi = c->bounds[1];
  // 1000 is the span count of TheCurve and must follow it; over the range 0 to 1000 the first step
  // h is 0.0625.
  const int n = 16 * 1000;
  double best = DBL_MAX, bt = lo, h = (hi - lo) / n;
  gdx_point D[1];
  for (int i = 0; i <= n; i++) {
    const double t = lo + i * h;
    gdx__NurbCurveDerivsKernel(0, c, t, 0, D);
    const double d = D2(D[0], P);
    // The strict comparison keeps the earliest parameter on a tie.
    if (d < best) best = d, bt = t;
  }
  // The window reaches one step to either side of the best sample and is cut in ten, so h shrinks
  // at least fivefold a pass: 0.0625, 0.0125 and so on, at or below 1e-9 after 12 passes. Clipping
  // at lo or hi only makes it shrink faster. best and bt carry over between passes, so the
  // distance can't grow.
  while (h > 1e-12 * (hi - lo)) {
    const double a = std::max(lo, bt - h), b = std::min(hi, bt + h);
    h = (b - a) / 10;
    for (int i = 0; i <= 10; i++) {
      const double t = a + i * h;
      gdx__NurbCurveDerivsKernel(0, c, t, 0, D);
      const double d = D2(D[0], P);
      if (d < best) best = d, bt = t;
    }
  }
  // D holds the last sample tried, not the best one, so the foot is evaluated again at bt.
  gdx__NurbCurveDerivsKernel(0, c, bt, 0, D);
  std::copy(D[0], D[0] + 3, foot);
  return std::sqrt(best);
}

void BM_ProjectCurve(benchmark::State &state) {
  const Curve &c = TheCurve();
  int next = 0, worse = 0, checked = 0;
  for (auto _ : state) {
    // next carries over between batches, so the cloud repeats only after 100 iterations.
    for (int i = 0; i < kBatch; i++, next = (next + 1) % kPoints) {
      double foot[3], t;
      const MSG_ID st = gdx_ProjectPointCurve(GDX_PROJ_SAMPLE, c.ptr, c.points[next].data(), 0, 20, foot, &t);
      benchmark::DoNotOptimize(st);
      if (i == 0) { /* one in a batch against the brute force, untimed */
        state.PauseTiming();
        double bf[3];
        const double b = BruteCurve(c.rec, c.points[next].data(), bf);
        // Adds 1 only when the projection is farther by more than the slack; a projection closer
        // than the brute force doesn't count.
        worse += std::sqrt(D2(foot, c.points[next].data())) > b + 1e-9;
        checked++;
        state.ResumeTiming();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["worse"] = worse;
  state.counters["checked"] = checked;
}

void BM_BruteCurve(benchmark::State &state) {
  const Curve &c = TheCurve();
  int next = 0;
  for (auto _ : state) {
    // Ten points an iteration instead of 1,000, since each search costs over 16,000 evaluations;
    // the item count below uses the same divisor, which keeps the rates per point comparable.
    for (int i = 0; i < kBatch / 100; i++, next = (next + 1) % kPoints) {
      double foot[3];
      benchmark::DoNotOptimize(BruteCurve(c.rec, c.points[next].data(), foot));
    }
  }
  state.SetItemsProcessed(state.iterations() * (kBatch / 100));
}

struct Surface {
  MDA_PTR ptr = MDA_NULL_PTR;
  const void *rec = nullptr;
  gdx_rect_mesh *grid = nullptr;
  double range[4];
  std::vector<Pt> points;
};

const Surface &TheSurface() {
  static Surface s = [] {
    Surface s;
    // 23 control points of degree 3 make 20 spans each way.
    const int model = gdx_bench_Model(0), n = 23;
    double **rows = nullptr;
    mda_AllocArray(0, nullptr, (int)sizeof(double), &rows, 2, n, 4 * n);
    // Rows run along v and hold the u points side by side, four doubles each.
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++) {
        double *q = rows[j] + 4 * i;
        q[0] = i;
        q[1] = j;
        q[2] = 2 * std::sin(0.4 * i) * std::cos(0.3 * j);
        q[3] = 1;
      }
    gcr_NurbSurf(0, 0, 3, 3, 0, n, n, rows, nullptr, nullptr, nullptr, nullptr, model, &s.ptr);
    gdx_GetSurfaceParmRange(0, s.ptr, s.range);
    void *rec = nullptr;
    mda_NewRecord(0, model, GDX_RECT_MESH, &rec);
    gdx_rect_mesh *g = (gdx_rect_mesh *)rec;
    // 60 equal steps over 20 spans, three a span, with both edges included.
    const int m = 61;
    g->num_u_points = g->num_v_points = m;
    mda_AllocArray(0, rec, (int)sizeof(double), &g->mesh_points, 2, m, m * 3);
    mda_AllocArray(0, rec, (int)sizeof(double), &g->mesh_parms, 2, m, m * 2);
    for (int r = 0; r < m; r++)
      for (int c = 0; c < m; c++) {
        // The first index follows u here, unlike the control point rows. Parameters and point must
        // describe the same normalised pair: r = 30, c = 60 stores (0.5, 1) and the point there.
        g->mesh_parms[r][c][0] = r / double(m - 1);
        g->mesh_parms[r][c][1] = c / double(m - 1);
        gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s.ptr, r / double(m - 1), c / double(m - 1), g->mesh_points[r][c]);
      }
    s.grid = g;
    void *locked;
    // gdx__EvalSurfacePnt takes the locked record, whereas gdx_EvalSurfacePnt above takes the
    // entity pointer.
    mda_LockEntity(0, s.ptr, &locked);
    s.rec = locked;
    std::mt19937 gen(29);
    std::uniform_real_distribution<double> unit(0, 1), off(-2, 2);
    for (int i = 0; i < kPoints; i++) {
      double p[3];
      gdx__EvalSurfacePnt(GDX_PARM_NORMALISED, s.rec, unit(gen), unit(gen), p);
      s.points.push_back({p[0] + off(gen), p[1] + off(gen), p[2] + off(gen)});
    }
    return s;
  }();
  return s;
}

/* 8 x 8 points a span, then the best one's neighbourhood narrowed. */
double BruteSurface(const void *rec, const double *P, double *foot) {
  // Eight steps for each of the 20 spans; it must follow the control point count in TheSurface.
  const int n = 160;
  double best = DBL_MAX, bu = 0, bv = 0, p[3];
  double h = 1.0 / n;
  for (int i = 0; i <= n; i++)
    for (int j = 0; j <= n; j++) {
      gdx__EvalSurfacePnt(GDX_PARM_NORMALISED, rec, i * h, j * h, p);
      const double d = D2(p, P);
      if (d < best) best = d, bu = i * h, bv = j * h;
    }
  // Seven samples each way over a window of at most 2h cut the step at least threefold a pass,
  // from 1/160 to below 1e-12 in at most 21 passes.
  while (h > 1e-12) {
    const double u0 = std::max(0.0, bu - h), u1 = std::min(1.0, bu + h);
    const double v0 = std::max(0.0, bv - h), v1 = std::min(1.0, bv + h);
    const double hu = (u1 - u0) / 6, hv = (v1 - v0) / 6;
    for (int i = 0; i <= 6; i++)
      for (int j = 0; j <= 6; j++) {
        gdx__EvalSurfacePnt(GDX_PARM_NORMALISED, rec, u0 + i * hu, v0 + j * hv, p);
        const double d = D2(p, P);
        if (d < best) best = d, bu = u0 + i * hu, bv = v0 + j * hv;
      }
    // At an edge one window is clipped to half: with bu = 0, hu is h/6 while hv is still h/3.
    // Taking the larger step keeps the next window wide enough in both directions.
    h = std::max(hu, hv);
  }
  gdx__EvalSurfacePnt(GDX_PARM_NORMALISED, rec, bu, bv, foot);
  return std::sqrt(best);
}

void BM_ProjectSurface(benchmark::State &state) {
  const Surface &s = TheSurface();
  // The call needs the address of a modifiable pointer, which the const Surface can't give, hence
  // the local copy.
  gdx_rect_mesh *grid = s.grid;
  int next = 0, worse = 0, checked = 0;
  double excess = 0;
  const int model = gdx_bench_Model(0);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; i++, next = (next + 1) % kPoints) {
      double foot[3], u, v;
      const MSG_ID st = gdx__ProjectPointSurfaceGrid(0, model, s.rec, &grid, s.points[next].data(), s.range[0],
                                                     s.range[2], 20, foot, &u, &v);
      benchmark::DoNotOptimize(st);
      if (i == 0) {
        state.PauseTiming();
        double bf[3];
        const double b = BruteSurface(s.rec, s.points[next].data(), bf);
        const double d = std::sqrt(D2(foot, s.points[next].data()));
        worse += d > b + 1e-9;
        // Starts at 0, so it stays 0 when no checked projection is farther than the brute force.
        excess = std::max(excess, d - b);
        checked++;
        state.ResumeTiming();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["worse"] = worse;
  state.counters["checked"] = checked;
  state.counters["excess"] = excess;
}

void BM_BruteSurface(benchmark::State &state) {
  const Surface &s = TheSurface();
  int next = 0;
  for (auto _ : state) {
    double foot[3];
    benchmark::DoNotOptimize(BruteSurface(s.rec, s.points[next].data(), foot));
    next = (next + 1) % kPoints;
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// With no fixed iteration count the library chooses one, so checked, and with it the reach of
// worse and excess, varies with the run length.
BENCHMARK(BM_ProjectCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BruteCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BruteSurface)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
