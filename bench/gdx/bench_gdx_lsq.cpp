/*
** bench_gdx_lsq.cpp -- least-squares fits with fixed knots and the fit
** within a tolerance, each beside one evaluation pass over the same
** points in the same run.
**
** BM_GridFit/N: a bicubic NURB surface of N/5 x N/5 control points fitted
** to N x N points of a smooth surface (gdx__LsqFitNurbSurfGrid, chord
** parameters and uniform knots computed).  BM_GridEval/N: the fitted
** surface evaluated at the N x N parameter pairs (the reference).
** BM_RowFit/n: the row kernel (gdx__LsqFitBSpline, factorisation built)
** on n points with n/5 cubic control points, and BM_RowReuse/n the same
** row with the factorisation reused; BM_RowEval/n evaluates the fitted
** row at its n parameters.  BM_FitWithinTol: a cubic NURB curve of 1,000
** unit spans winding through space fitted as a cubic within 1e-4
** (gdx__FitCurveWithinTol); BM_FitEval evaluates the source at as many
** parameters as the fit sampled.
**
** Counters: points, control points, ratio = time / reference time, and
** for the curve fit its samples and the largest distance between the fit
** and the source at 20,000 parameters (the fit keeps the source's
** parameter, scaled onto [0, 1]).
*/
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::map<std::string, double> g_seconds;

/* N x N points of a smooth surface, u fastest. */
std::vector<double> Grid(int N) {
  std::vector<double> P;
  P.reserve(3 * (size_t)N * N);
  for (int j = 0; j < N; j++)
    for (int i = 0; i < N; i++) {
      const double x = 10.0 * i / (N - 1) + 0.3 * std::sin(0.7 * j), y = 10.0 * j / (N - 1);
      P.insert(P.end(), {x, y, std::sin(x / 2) * std::cos(y / 3) + 0.1 * x});
    }
  return P;
}

struct GridFit {
  gdx_nurb_surf *s = nullptr;
  double *u = nullptr, *v = nullptr;
};
GridFit &Fitted(int N) {
  static std::map<int, GridFit> fits;
  return fits[N];
}

void BM_GridFit(benchmark::State &state) {
  const int N = (int)state.range(0), ncp = N / 5;
  const std::vector<double> P = Grid(N);
  const int model = gdx_bench_Model(MDA_CREATE_IN_MEMORY);
  GridFit &f = Fitted(N);
  double best = 1e300;
  for (auto _ : state) {
    if (f.s) gdx__FreeRecord(f.s);
    std::free(f.u);
    std::free(f.v);
    f = GridFit{};
    double *ku = nullptr, *kv = nullptr;
    const auto t0 = Clock::now();
    if (gdx__LsqFitNurbSurfGrid(0, P.data(), model, N, N, &f.u, &f.v, 0, &ku, &kv, -1, ncp, ncp, 4, 4, &f.s)) {
      state.SkipWithError("grid fit failed");
      return;
    }
    best = std::min(best, Since(t0));
  }
  g_seconds["grid" + std::to_string(N)] = best;
  state.counters["points"] = (double)N * N;
  state.counters["ctrl_pts"] = (double)ncp * ncp;
}

void BM_GridEval(benchmark::State &state) {
  const int N = (int)state.range(0);
  GridFit &f = Fitted(N);
  if (!f.s) {
    state.SkipWithError("no fitted grid");
    return;
  }
  double best = 1e300, sink = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int j = 0; j < N; j++)
      for (int i = 0; i < N; i++) {
        double p[3];
        gdx__EvalNurbSurfPnt(0, f.s, f.u[i], f.v[j], p);
        sink += p[2];
      }
    best = std::min(best, Since(t0));
  }
  benchmark::DoNotOptimize(sink);
  state.counters["points"] = (double)N * N;
  state.counters["ratio"] = g_seconds["grid" + std::to_string(N)] / best;
}

/* A row of n points along a space curve, its parameters and clamped
** uniform cubic knots for n/5 control points. */
struct Row {
  std::vector<double> P, T, U, ctrl;
  int ncp = 0;
};
Row &MakeRow(int n) {
  static std::map<int, Row> rows;
  Row &r = rows[n];
  if (!r.T.empty()) return r;
  r.ncp = n / 5;
  for (int i = 0; i < n; i++) {
    const double t = (double)i / (n - 1), a = 40 * t;
    r.T.push_back(t);
    r.P.insert(r.P.end(), {a + std::sin(a), 5 * std::cos(a / 3), std::sin(a / 7)});
  }
  r.U.assign(4, 0.0);
  for (int j = 1; j <= r.ncp - 4; j++) r.U.push_back((double)j / (r.ncp - 3));
  r.U.insert(r.U.end(), 4, 1.0);
  r.ctrl.resize(4 * (size_t)r.ncp);
  return r;
}

void BM_RowFit(benchmark::State &state) {
  const int n = (int)state.range(0);
  Row &r = MakeRow(n);
  double best = 1e300;
  for (auto _ : state) {
    void *ws = nullptr;
    const auto t0 = Clock::now();
    if (gdx__LsqFitBSpline(GDX__LSQ_BUILD, r.P.data(), n, r.T.data(), r.U.data(), r.ncp, 4, &ws, r.ctrl.data())) {
      state.SkipWithError("row fit failed");
      return;
    }
    best = std::min(best, Since(t0));
    std::free(ws);
  }
  g_seconds["row" + std::to_string(n)] = best;
  state.counters["points"] = n;
  state.counters["ns_per_point"] = 1e9 * best / n;
}

void BM_RowReuse(benchmark::State &state) {
  const int n = (int)state.range(0);
  Row &r = MakeRow(n);
  void *ws = nullptr;
  gdx__LsqFitBSpline(GDX__LSQ_BUILD, r.P.data(), n, r.T.data(), r.U.data(), r.ncp, 4, &ws, r.ctrl.data());
  double best = 1e300;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    gdx__LsqFitBSpline(0, r.P.data(), n, r.T.data(), r.U.data(), r.ncp, 4, &ws, r.ctrl.data());
    best = std::min(best, Since(t0));
  }
  std::free(ws);
  g_seconds["reuse" + std::to_string(n)] = best;
  state.counters["points"] = n;
  state.counters["ns_per_point"] = 1e9 * best / n;
}

void BM_RowEval(benchmark::State &state) {
  const int n = (int)state.range(0);
  Row &r = MakeRow(n);
  gdx_nurb_curve *c = nullptr;
  if (gdx__NewNurbCurve(gdx_bench_Model(MDA_CREATE_IN_MEMORY), 3, r.ncp, &c)) std::abort();
  std::copy(r.U.begin(), r.U.end(), c->knots);
  std::copy(r.ctrl.begin(), r.ctrl.end(), c->ctrl_pts);
  c->bounds[0] = 0;
  c->bounds[1] = 1;
  double best = 1e300, sink = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; i++) {
      gdx_point d[1];
      gdx__NurbCurveDerivsKernel(0, c, r.T[i], 0, d);
      sink += d[0][0];
    }
    best = std::min(best, Since(t0));
  }
  benchmark::DoNotOptimize(sink);
  gdx__FreeRecord(c);
  state.counters["points"] = n;
  state.counters["ns_per_point"] = 1e9 * best / n;
  state.counters["fit_ratio"] = g_seconds["row" + std::to_string(n)] / best;
  state.counters["reuse_ratio"] = g_seconds["reuse" + std::to_string(n)] / best;
}

/* The source of the curve fit: a cubic of 1,000 unit spans winding
** through space (control points at the Greville abscissae). */
constexpr int kSpans = 1000;
gdx_nurb_curve *Source() {
  static gdx_nurb_curve *c = [] {
    const int p = 3, n = kSpans + p;
    gdx_nurb_curve *r = nullptr;
    if (gdx__NewNurbCurve(gdx_bench_Model(MDA_CREATE_IN_MEMORY), p, n, &r)) std::abort();
    for (int i = 0; i < n + p + 1; i++) r->knots[i] = std::fmin(std::fmax(i - p, 0), kSpans);
    for (int i = 0; i < n; i++) {
      const double g = (r->knots[i + 1] + r->knots[i + 2] + r->knots[i + 3]) / 3;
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
MSG_ID EvalSource(void *data, double t, int order, double *out) {
  gdx_point d[2];
  MSG_ID st = gdx__NurbCurveDerivsKernel(0, (const gdx_nurb_curve *)data, t, order, d);
  for (int k = 0; k < 3 * (order + 1); k++) out[k] = d[k / 3][k % 3];
  return st;
}
int g_fit_samples = 0;

void BM_FitWithinTol(benchmark::State &state) {
  gdx_nurb_curve *src = Source();
  const int model = gdx_bench_Model(MDA_CREATE_IN_MEMORY);
  const gdx__curve_eval ev{EvalSource, src};
  double best = 1e300, dev = 0;
  int ctrl = 0;
  for (auto _ : state) {
    MDA_PTR out = MDA_NULL_PTR;
    const auto t0 = Clock::now();
    if (gdx__FitCurveWithinTol(0, model, &ev, 0, kSpans, 3, 1e-4, 1e-3, 1, &out)) {
      state.SkipWithError("fit failed");
      return;
    }
    best = std::min(best, Since(t0));
    void *rec;
    mda_LockEntity(0, out, &rec);
    const gdx_nurb_curve *c = (const gdx_nurb_curve *)rec;
    ctrl = c->num_of_ctrl_pts;
    dev = 0;
    for (int i = 0; i <= 20000; i++) {
      const double t = kSpans * (double)i / 20000;
      gdx_point a[1], b[1];
      gdx__NurbCurveDerivsKernel(0, c, t / kSpans, 0, a);
      gdx__NurbCurveDerivsKernel(0, src, t, 0, b);
      dev = std::max(dev, std::hypot(a[0][0] - b[0][0], a[0][1] - b[0][1], a[0][2] - b[0][2]));
    }
    mda_UnlockEntity(0, out);
    gdx_DeleteEntity(0, out);
  }
  int n, cs, pl, sl;
  double *P, *T, *A, L;
  gdx__SampleCurveForFit(0, &ev, 0, kSpans, 3, 1e-4, 1e-4, 1, &n, &P, &T, &L, &cs, &pl, &sl, &A);
  std::free(P);
  std::free(T);
  std::free(A);
  g_fit_samples = n;
  g_seconds["curve"] = best;
  state.counters["samples"] = n;
  state.counters["ctrl_pts"] = ctrl;
  state.counters["max_dev"] = dev;
}

void BM_FitEval(benchmark::State &state) {
  gdx_nurb_curve *src = Source();
  const int n = g_fit_samples > 1 ? g_fit_samples : 1000;
  double best = 1e300, sink = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; i++) {
      gdx_point d[2];
      gdx__NurbCurveDerivsKernel(0, src, kSpans * (double)i / (n - 1), 1, d);
      sink += d[0][0];
    }
    best = std::min(best, Since(t0));
  }
  benchmark::DoNotOptimize(sink);
  state.counters["evaluations"] = n;
  state.counters["ratio"] = g_seconds["curve"] / best;
}

}  // namespace

BENCHMARK(BM_GridFit)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridEval)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RowFit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_RowReuse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_RowEval)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_FitWithinTol)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FitEval)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
