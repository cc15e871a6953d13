/*
** bench_gdx_surfoff.cpp -- a bicubic NURB surface offset as a NURB surface
** by the general method, beside a reference measured in the same run.
**
** BM_SurfOffset/<k>: a bicubic of 20 x 20 spans (a wavy sheet) offset by
** 0.2 within 10^-k (k = 3, 4) by gdx__OffsetNurbSurfToNurb: the offset
** points of a sample grid fitted by least squares, every sample checked,
** the worst iso-lines refined until the fit passes.  BM_SurfOffsetGrid/<k>
** (the reference): one pass of points and normals
** (gdx__NurbSurfGridPntsNormals) over the final sample grid of that run.
**
** Counters: passes, samples and control points of the result; ratio =
** time / reference time.
*/
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::map<int, double> g_seconds;
std::map<int, gdx__surf_offset_stats> g_stats;

gdx_nurb_surf *Surface() {
  static gdx_nurb_surf *s = gdx_bench_WavySurf(23, 0.8, 0.5, 0.4);
  return s;
}

void BM_SurfOffset(benchmark::State &state) {
  const int k = (int)state.range(0);
  gdx_nurb_surf *s = Surface();
  const int model = gdx_bench_Model(MDA_CREATE_IN_MEMORY);
  double best = 1e300;
  for (auto _ : state) {
    void *out = nullptr;
    const auto t0 = Clock::now();
    if (gdx__OffsetNurbSurfToNurb(0, model, s, 0.2, std::pow(10.0, -k), 10, 3, 3, &out)) {
      state.SkipWithError("offset failed");
      return;
    }
    best = std::min(best, Since(t0));
    gdx__FreeRecord(out);
  }
  g_seconds[k] = best;
  const gdx__surf_offset_stats &st = g_stats[k] = gdx__surf_offset_last;
  state.counters["passes"] = st.passes;
  state.counters["samples"] = (double)st.nsu * st.nsv;
  state.counters["ctrl"] = (double)st.ncp_u * st.ncp_v;
}

void BM_SurfOffsetGrid(benchmark::State &state) {
  const int k = (int)state.range(0);
  gdx_nurb_surf *s = Surface();
  const gdx__surf_offset_stats st = g_stats[k];
  const int nu = st.nsu > 1 ? st.nsu : 100, nv = st.nsv > 1 ? st.nsv : 100;
  std::vector<double> U(nu), V(nv), P(3 * (size_t)nu * nv), N(P.size());
  for (int i = 0; i < nu; i++) U[i] = i + 1 == nu ? s->u_bounds[1] : s->u_bounds[1] * i / (nu - 1);
  for (int j = 0; j < nv; j++) V[j] = j + 1 == nv ? s->v_bounds[1] : s->v_bounds[1] * j / (nv - 1);
  double best = 1e300;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (gdx__NurbSurfGridPntsNormals(0, s, U.data(), nu, V.data(), nv, P.data(), N.data())) {
      state.SkipWithError("grid failed");
      return;
    }
    best = std::min(best, Since(t0));
  }
  state.counters["points"] = (double)nu * nv;
  state.counters["ratio"] = g_seconds[k] / best;
}

}  // namespace

BENCHMARK(BM_SurfOffset)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfOffsetGrid)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SurfOffset)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SurfOffsetGrid)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
