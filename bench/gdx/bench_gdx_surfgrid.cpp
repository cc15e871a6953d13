/*
** bench_gdx_surfgrid.cpp -- grid evaluation of a bicubic NURB surface of
** 50 x 50 uneven spans and of a bicubic spline surface of 50 x 50
** patches, 4 points a span each way (201 x 201 points), beside evaluating
** the same points one by one (the reference of the same run).
**
** Variants: BM_NurbGrid is gdx__EvalNurbSurfGrid over the two lists
** (basis values once per value, the net contracted one direction at a
** time), BM_NurbPoints gdx__EvalNurbSurfUV at every pair (the record's
** knots checked on every call, as the checked evaluator does);
** BM_SplineGrid is gdx__EvalSplineSurfGrid (powers once per value,
** patch by patch), BM_SplinePoints gdx__EvalSplinePatchDerivs at every
** pair with its patch and local parameters found beforehand.  Points/s
** counts grid points.
*/
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"

namespace {

constexpr int kSpans = 50;
constexpr int kPer = 4; /* points a span, each way */
constexpr int kN = kSpans * kPer + 1;

std::vector<double> Breaks(std::mt19937 &g) {
  std::uniform_real_distribution<double> step(0.5, 1.5);
  std::vector<double> b = {0.0};
  for (int i = 0; i < kSpans; i++) b.push_back(b.back() + step(g));
  return b;
}

/* The grid values: kPer steps a span, normalised over the range. */
std::vector<double> Values(const std::vector<double> &b) {
  std::vector<double> v;
  for (int i = 0; i < kSpans; i++)
    for (int k = 0; k < kPer; k++) v.push_back((b[i] + k * (b[i + 1] - b[i]) / kPer) / b.back());
  v.push_back(1.0);
  return v;
}

struct Nurb {
  gdx_nurb_surf *s = nullptr;
  std::vector<double> U, V;
};

const Nurb &TheNurb() {
  static Nurb n = [] {
    std::mt19937 g(5);
    const std::vector<double> ub = Breaks(g), vb = Breaks(g);
    const int p = 3, m = kSpans + p;
    Nurb r;
    gdx__NewNurbSurf(gdx_bench_Model(0), p, p, m, m, &r.s);
    auto knots = [&](const std::vector<double> &b, double *k) {
      int i = 0;
      for (int j = 0; j < p; j++) k[i++] = 0;
      for (double x : b) k[i++] = x;
      for (int j = 0; j < p; j++) k[i++] = b.back();
    };
    knots(ub, r.s->u_knots);
    knots(vb, r.s->v_knots);
    std::uniform_real_distribution<double> x(-100, 100);
    for (int j = 0; j < m; j++)
      for (int i = 0; i < m; i++) {
        double *q = r.s->ctrl_pts[j] + 4 * i;
        q[0] = x(g);
        q[1] = x(g);
        q[2] = x(g);
        q[3] = 1;
      }
    r.s->u_bounds[0] = r.s->v_bounds[0] = 0;
    r.s->u_bounds[1] = ub.back();
    r.s->v_bounds[1] = vb.back();
    r.U = Values(ub);
    r.V = Values(vb);
    return r;
  }();
  return n;
}

struct Spline {
  gdx_spline_surf *s = nullptr;
  std::vector<double> U, V;
};

const Spline &TheSpline() {
  static Spline n = [] {
    std::mt19937 g(6);
    const std::vector<double> ub = Breaks(g), vb = Breaks(g);
    Spline r;
    gdx__NewSplineSurf(gdx_bench_Model(0), 3, 3, kSpans, kSpans, &r.s);
    std::copy(ub.begin(), ub.end(), r.s->ubrkpt);
    std::copy(vb.begin(), vb.end(), r.s->vbrkpt);
    std::uniform_real_distribution<double> x(-10, 10);
    for (int i = 0; i < kSpans; i++)
      for (int j = 0; j < kSpans; j++)
        for (int b = 0; b < 4; b++)
          for (int a = 0; a < 4; a++)
            for (int c = 0; c < 3; c++) r.s->poly_surf[i][j].patches[b][a][c] = x(g);
    r.U = Values(ub);
    r.V = Values(vb);
    return r;
  }();
  return n;
}

void BM_NurbGrid(benchmark::State &state) {
  const Nurb &n = TheNurb();
  std::vector<double> out(3 * (size_t)kN * kN);
  for (auto _ : state) {
    if (gdx__EvalNurbSurfGrid(1, n.s, n.U.data(), kN, n.V.data(), kN, out.data()))
      state.SkipWithError("grid failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
}

void BM_NurbPoints(benchmark::State &state) {
  const Nurb &n = TheNurb();
  std::vector<double> out(3 * (size_t)kN * kN);
  const double u1 = n.s->u_bounds[1], v1 = n.s->v_bounds[1];
  for (auto _ : state) {
    double *o = out.data();
    for (int k = 0; k < kN; k++)
      for (int l = 0; l < kN; l++, o += 3)
        gdx__EvalNurbSurfUV(0, n.s, n.U[k] * u1, n.V[l] * v1, 0, 0, (gdx_point *)o);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
}

void BM_SplineGrid(benchmark::State &state) {
  const Spline &n = TheSpline();
  std::vector<double> out(3 * (size_t)kN * kN);
  for (auto _ : state) {
    if (gdx__EvalSplineSurfGrid(1, n.s, n.U.data(), kN, n.V.data(), kN, out.data()))
      state.SkipWithError("grid failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
}

void BM_SplinePoints(benchmark::State &state) {
  const Spline &n = TheSpline();
  /* Each value's patch and local parameter, found once. */
  auto locate = [](const std::vector<double> &t, const double *b, std::vector<int> &seg, std::vector<double> &local) {
    for (double x : t) {
      const double v = x * b[kSpans];
      int i = 0;
      while (i < kSpans - 1 && !(v <= b[i + 1])) i++;
      seg.push_back(i);
      local.push_back(v - b[i]);
    }
  };
  std::vector<int> iu, iv;
  std::vector<double> lu, lv;
  locate(n.U, n.s->ubrkpt, iu, lu);
  locate(n.V, n.s->vbrkpt, iv, lv);
  std::vector<double> out(3 * (size_t)kN * kN);
  for (auto _ : state) {
    double *o = out.data();
    for (int k = 0; k < kN; k++)
      for (int l = 0; l < kN; l++, o += 3)
        gdx__EvalSplinePatchDerivs(n.s->poly_surf[iu[k]][iv[l]].patches, 3, 3, 0, 0, lu[k], lv[l], (gdx_point *)o);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kN * kN);
}

BENCHMARK(BM_NurbGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NurbPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplineGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplinePoints)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
