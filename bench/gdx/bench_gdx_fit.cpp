/*
** bench_gdx_fit.cpp -- a NURB curve of degree 5 and 1,000 spans winding
** through space, refitted to a cubic within 1e-4 (gdx__FitNurbCurve, 40
** passes at most), beside the floor of the same run: evaluating the source
** at as many parameters as the fit sampled on its last passes.
**
** Counters: passes (least-squares passes over all pieces), samples,
** control points of the fit, and ratio = fit time / floor time.
*/
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "bench_gdx_model.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

constexpr int kSpans = 1000;
constexpr int kDegree = 5;
constexpr double kTol = 1e-4;

/* The source: control points on a winding path at the Greville
** abscissae of unit spans, clamped ends. */
gdx_nurb_curve *Source() {
  static gdx_nurb_curve *c = [] {
    const int p = kDegree, n = kSpans + p;
    gdx_nurb_curve *r = nullptr;
    if (gdx__NewNurbCurve(gdx_bench_Model(0), p, n, &r)) std::abort();
    for (int i = 0; i < n + p + 1; i++) r->knots[i] = std::fmin(std::fmax(i - p, 0), kSpans);
    for (int i = 0; i < n; i++) {
      double g = 0;
      for (int k = 1; k <= p; k++) g += r->knots[i + k];
      g /= p;
      double *q = r->ctrl_pts + 4 * i;
      q[0] = g;
      q[1] = 10 * std::sin(g / 7);
      q[2] = 5 * std::cos(g / 11);
      q[3] = 1.0;
    }
    r->bounds[0] = 0;
    r->bounds[1] = kSpans;
    return r;
  }();
  return c;
}

double g_fit_seconds = 0, g_floor_seconds = 0;
int g_samples = 0;

void BM_Refit(benchmark::State &state) {
  gdx_nurb_curve *src = Source();
  int ctrl = 0;
  for (auto _ : state) {
    gdx_nurb_curve *fit = nullptr;
    const auto t0 = std::chrono::steady_clock::now();
    if (gdx__FitNurbCurve(0, gdx_bench_Model(0), src, kTol, 40, 3, &fit)) {
      state.SkipWithError("fit failed");
      return;
    }
    g_fit_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ctrl = fit->num_of_ctrl_pts;
    gdx__FreeRecord(fit);
  }
  g_samples = gdx__fit_last.samples;
  state.counters["passes"] = gdx__fit_last.passes;
  state.counters["samples"] = gdx__fit_last.samples;
  state.counters["ctrl_pts"] = ctrl;
}

void BM_EvalFloor(benchmark::State &state) {
  gdx_nurb_curve *src = Source();
  const int n = g_samples > 1 ? g_samples : 100000;
  double sink = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++) {
      gdx_point d[1];
      gdx__NurbCurveDerivsKernel(0, src, kSpans * (double)i / (n - 1), 0, d);
      sink += d[0][0];
    }
    g_floor_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(sink);
  state.counters["evaluations"] = n;
  if (g_floor_seconds > 0) state.counters["ratio"] = g_fit_seconds / g_floor_seconds;
}

}  // namespace

BENCHMARK(BM_Refit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EvalFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
