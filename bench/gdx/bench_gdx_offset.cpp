/*
** bench_gdx_offset.cpp -- points and normals of a NURB surface grid, and a
** long cubic offset within a tolerance, each beside a reference measured
** in the same run.
**
** BM_GridNormals: points and unit normals on a 500 x 500 grid of a
** bicubic of 50 x 50 spans (gdx__NurbSurfGridPntsNormals).  BM_PointNormals
** (the reference): the same points, first partials and normals one point
** at a time through the surface evaluator (gdx__EvalNurbSurfUV).
** BM_OffsetCurve: a planar cubic of 1,000 spans offset by 0.2 within 1e-4
** (gdx__OffsetNurbCurve); BM_OffsetEval (the reference) evaluates the
** base's point and first derivative at four parameters per control point
** of the result, about the work of one checking pass.
**
** Counters: points, ratio = time / reference time; for the offset its
** passes, control points and the largest distance of the result from the
** true offset at 20,000 parameters.
*/
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::map<std::string, double> g_seconds;

/* Clamped uniform knots of n points of degree p over [0, n - p]. */
void UniformKnots(int n, int p, double *k) {
  for (int i = 0; i < n + p + 1; i++) k[i] = i <= p ? 0.0 : i >= n ? (double)(n - p) : (double)(i - p);
}

gdx_nurb_surf *Surface() {
  static gdx_nurb_surf *s = gdx_bench_WavySurf(53, 1.0, 0.3, 0.2);
  return s;
}

std::vector<double> Parms(int count, double hi) {
  std::vector<double> t(count);
  for (int i = 0; i < count; i++) t[i] = i + 1 == count ? hi : hi * i / (count - 1);
  return t;
}

void BM_GridNormals(benchmark::State &state) {
  gdx_nurb_surf *s = Surface();
  const int N = 500;
  const std::vector<double> U = Parms(N, s->u_bounds[1]);
  std::vector<double> P(3 * (size_t)N * N), Nn(P.size());
  double best = 1e300;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (gdx__NurbSurfGridPntsNormals(0, s, U.data(), N, U.data(), N, P.data(), Nn.data())) {
      state.SkipWithError("grid failed");
      return;
    }
    best = std::min(best, Since(t0));
  }
  g_seconds["grid"] = best;
  state.counters["points"] = (double)N * N;
}

void BM_PointNormals(benchmark::State &state) {
  gdx_nurb_surf *s = Surface();
  const int N = 500;
  const std::vector<double> U = Parms(N, s->u_bounds[1]);
  std::vector<double> P(3 * (size_t)N * N), Nn(P.size());
  double best = 1e300;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int j = 0; j < N; j++)
      for (int i = 0; i < N; i++) {
        gdx_point D[GDX_SD(0, 2)];
        gdx__EvalNurbSurfUV(0, s, U[i], U[j], 1, 1, D);
        double n[3];
        mth_VecCross(D[GDX_SD(1, 0)], D[GDX_SD(0, 1)], n);
        mth_VecNormalize(3, n, &Nn[3 * ((size_t)j * N + i)]);
        mth_VecCopy(3, &P[3 * ((size_t)j * N + i)], D[0]);
      }
    best = std::min(best, Since(t0));
  }
  state.counters["points"] = (double)N * N;
  state.counters["ratio"] = g_seconds["grid"] / best;
}

gdx_nurb_curve *Base() {
  static gdx_nurb_curve *c = [] {
    const int n = 1003;
    gdx_nurb_curve *r = nullptr;
    gdx__NewNurbCurve(gdx_bench_Model(MDA_CREATE_IN_MEMORY), 3, n, &r);
    UniformKnots(n, 3, r->knots);
    for (int i = 0; i < n; i++) {
      double *q = r->ctrl_pts + 4 * i;
      q[0] = i, q[1] = 2.5 * std::sin(0.45 * i) + 0.7 * std::sin(0.13 * i), q[2] = 0.0, q[3] = 1.0;
    }
    r->bounds[1] = n - 3;
    return r;
  }();
  return c;
}

int g_ctrl = 0;

void BM_OffsetCurve(benchmark::State &state) {
  gdx_nurb_curve *c = Base();
  const double N[3] = {0, 0, 1}, d = 0.2;
  double best = 1e300;
  gdx_nurb_curve *o = nullptr;
  for (auto _ : state) {
    if (o) gdx__FreeRecord(o);
    o = nullptr;
    const auto t0 = Clock::now();
    if (gdx__OffsetNurbCurve(0, c, gdx_bench_Model(MDA_CREATE_IN_MEMORY), N, d, 1e-4, 50, &o)) {
      state.SkipWithError("offset failed");
      return;
    }
    best = std::min(best, Since(t0));
  }
  /* The largest distance from the true offset, at the foot of each of
  ** 20,000 result points. */
  double worst = 0.0;
  for (int i = 0; i <= 20000; i++) {
    const double t = c->bounds[1] * i / 20000;
    gdx_point R[1], B[2];
    gdx__EvalNurbCurveDerivs(0, o, t, 0, R);
    double ts, foot[3];
    gdx__ProjectPntNurbCurve(0, c, R[0], t, 20, 1e-12, 1e-10, &ts, foot);
    gdx__EvalNurbCurveDerivs(0, c, ts, 1, B);
    double T[3], off[3];
    mth_VecNormalize(3, B[1], T);
    mth_VecCross(N, T, off);
    for (int k = 0; k < 3; k++) off[k] = B[0][k] + d * off[k] - R[0][k];
    worst = std::max(worst, mth_VecLength(3, off));
  }
  g_ctrl = o->num_of_ctrl_pts;
  g_seconds["offset"] = best;
  state.counters["passes"] = gdx__offset_passes;
  state.counters["ctrl"] = o->num_of_ctrl_pts;
  state.counters["deviation"] = worst;
  gdx__FreeRecord(o);
}

void BM_OffsetEval(benchmark::State &state) {
  gdx_nurb_curve *c = Base();
  const int n = 4 * (g_ctrl ? g_ctrl : 4000);
  double best = 1e300, sink = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; i++) {
      gdx_point D[2];
      gdx__NurbCurveDerivsKernel(0, c, c->bounds[1] * i / (n - 1), 1, D);
      sink += D[1][0];
    }
    best = std::min(best, Since(t0));
  }
  benchmark::DoNotOptimize(sink);
  state.counters["points"] = n;
  state.counters["ratio"] = g_seconds["offset"] / best;
}

}  // namespace

BENCHMARK(BM_GridNormals)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PointNormals)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OffsetCurve)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OffsetEval)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
