/*
** bench_gdx_eval.cpp -- NURB curve evaluation: points, and points with two
** derivatives, on a cubic of 1,000 spans and a rational quadratic of 1,000
** spans, beside a plain de Boor evaluation of the same curves in this
** file (the reference of the same run).
**
** Each iteration sweeps 100,000 parameters evenly over the curve's range.
** Variants: the checked evaluator (the record's knots are checked on every
** call, as any caller gets it), the kernel (record checked once, as the
** approximation and continuity loops call it), and the curve's pointer
** through gdx_EvalCurveDerivs (lock, dispatch, unlock; the curve is stored
** in a GDX model with the entity database's default cache, so the lock
** finds it in memory).
*/
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/map/map.h"
#include "toolkit/mda/mda.h"

namespace {

constexpr int kSweep = 100000;
constexpr int kSpans = 1000;

struct Curve {
  gdx_nurb_curve rec{};
  std::vector<double> knots, ctrl;
  MDA_PTR ptr = MDA_NULL_PTR;
};

int the_model() { return gdx_bench_Model(0); }

/* A clamped curve of degree p with kSpans uneven spans; rational with
** weights in [0.5, 2]. */
Curve Make(int p, bool rational) {
  Curve c;
  std::mt19937 g(7 + p);
  std::uniform_real_distribution<double> step(0.5, 1.5), x(-100, 100), w(0.5, 2.0);
  const int n = kSpans + p;
  c.knots.assign(p + 1, 0.0);
  double u = 0;
  for (int i = 1; i < kSpans; i++) c.knots.push_back(u += step(g));
  c.knots.insert(c.knots.end(), p + 1, u + step(g));
  for (int i = 0; i < n; i++) {
    const double wi = rational ? w(g) : 1.0;
    c.ctrl.insert(c.ctrl.end(), {wi * x(g), wi * x(g), wi * x(g), wi});
  }
  gdx_nurb_curve &r = c.rec;
  r.hdr.dtf = GDX_NURB_CURVE;
  r.degree = p;
  r.order = p + 1;
  r.num_of_ctrl_pts = n;
  r.num_of_knots = (int)c.knots.size();
  r.rational = rational;
  r.knots = c.knots.data();
  r.ctrl_pts = c.ctrl.data();
  r.bounds[0] = c.knots[p];
  r.bounds[1] = c.knots[n];

  /* The same curve stored in a GDX model. */
  void *rec = nullptr;
  const int model = the_model();
  mda_NewRecord(0, model, GDX_NURB_CURVE, &rec);
  gdx_nurb_curve *s = (gdx_nurb_curve *)rec;
  s->degree = p;
  s->num_of_ctrl_pts = n;
  s->num_of_knots = r.num_of_knots;
  const DDF *d = gdx__Definition();
  ddf_VisitType(DDF_MODE_ALLOC, d, ddf_TypeIndex(d, GDX_NURB_CURVE), rec,
                [](void *, int, int, void *, const DDF_FIELD *) -> MSG_ID { return 0; });
  std::copy(c.knots.begin(), c.knots.end(), s->knots);
  std::copy(c.ctrl.begin(), c.ctrl.end(), s->ctrl_pts);
  s->rational = rational;
  s->bounds[0] = r.bounds[0];
  s->bounds[1] = r.bounds[1];
  mda_CreatePointer(0, rec, &c.ptr);
  return c;
}

const Curve &Cubic() {
  static Curve c = Make(3, false);
  return c;
}
const Curve &RationalQuadratic() {
  static Curve c = Make(2, true);
  return c;
}
const Curve &Pick(int which) { return which ? RationalQuadratic() : Cubic(); }

/* ---- The reference: plain de Boor ------------------------------------- */

/* de Boor's triangle of degree q on the 4-D points d[0 .. q], which belong
** to the basis functions ending at span i; the result is left in d[q]. */
void DeBoor(const double *U, int i, int q, double t, double (*d)[4]) {
  for (int r = 1; r <= q; r++)
    for (int j = q; j >= r; j--) {
      const double a = (t - U[i - q + j]) / (U[i + 1 + j - r] - U[i - q + j]);
      for (int c = 0; c < 4; c++) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
    }
}

/* Point and derivatives up to n (at most 2) of the curve at t: de Boor on
** the control points and on their differences, then the quotient rule for
** a rational curve. */
void Reference(const gdx_nurb_curve &c, double t, int n, double (*out)[3]) {
  const int p = c.degree;
  const double *U = c.knots;
  int i = (int)(std::upper_bound(U + p, U + c.num_of_ctrl_pts, t) - U) - 1;
  if (i > c.num_of_ctrl_pts - 1) i = c.num_of_ctrl_pts - 1;
  double P[4][4], H[3][4];
  for (int j = 0; j <= p; j++)
    for (int k = 0; k < 4; k++) P[j][k] = c.ctrl_pts[4 * (i - p + j) + k];
  for (int k = 0; k <= n; k++) {
    double d[4][4];
    const int q = p - k;
    for (int j = 0; j <= q; j++)
      for (int x = 0; x < 4; x++) d[j][x] = P[j][x];
    DeBoor(U, i, q, t, d);
    for (int x = 0; x < 4; x++) H[k][x] = q >= 0 ? d[q][x] : 0.0;
    /* Differences for the next order. */
    for (int j = 0; j < q; j++) {
      const double f = q / (U[i + j + 1] - U[i - q + j + 1]);
      for (int x = 0; x < 4; x++) P[j][x] = f * (P[j + 1][x] - P[j][x]);
    }
  }
  for (int k = 0; k <= n; k++)
    for (int x = 0; x < 3; x++) {
      if (!c.rational) {
        out[k][x] = H[k][x];
        continue;
      }
      double v = H[k][x];
      if (k >= 1) v -= k * H[1][3] * out[k - 1][x];
      if (k == 2) v -= H[2][3] * out[0][x];
      out[k][x] = v / H[0][3];
    }
}

/* ---- Benchmarks ------------------------------------------------------- */

template <typename Eval>
void Sweep(benchmark::State &state, const Curve &c, Eval eval) {
  const double lo = c.rec.bounds[0], step = (c.rec.bounds[1] - lo) / kSweep;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kSweep; i++) sum += eval(lo + i * step);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSweep);
}

/* Args: curve (0 cubic, 1 rational quadratic), derivatives (0 or 2). */
void BM_Checked(benchmark::State &state) {
  const Curve &c = Pick((int)state.range(0));
  const int n = (int)state.range(1);
  gdx_point out[3];
  Sweep(state, c, [&](double t) {
    gdx__EvalNurbCurveDerivs(0, &c.rec, t, n, out);
    return out[n][0];
  });
}

void BM_Kernel(benchmark::State &state) {
  const Curve &c = Pick((int)state.range(0));
  const int n = (int)state.range(1);
  gdx_point out[3];
  gdx__CheckNurbCurve(&c.rec);
  Sweep(state, c, [&](double t) {
    gdx__NurbCurveDerivsKernel(0, &c.rec, t, n, out);
    return out[n][0];
  });
}

void BM_ThroughPointer(benchmark::State &state) {
  const Curve &c = Pick((int)state.range(0));
  const int n = (int)state.range(1);
  gdx_point out[3];
  Sweep(state, c, [&](double t) {
    gdx_EvalCurveDerivs(0, c.ptr, t, n, out);
    return out[n][0];
  });
}

void BM_DeBoor(benchmark::State &state) {
  const Curve &c = Pick((int)state.range(0));
  const int n = (int)state.range(1);
  double out[3][3];
  Sweep(state, c, [&](double t) {
    Reference(c.rec, t, n, out);
    return out[n][0];
  });
}

/* The reference agrees with the library (so both compute the same). */
void BM_Agreement(benchmark::State &state) {
  double worst = 0;
  for (auto _ : state) {
    for (int which : {0, 1}) {
      const Curve &c = Pick(which);
      for (int i = 0; i <= 1000; i++) {
        const double t = c.rec.bounds[0] + i * (c.rec.bounds[1] - c.rec.bounds[0]) / 1000;
        gdx_point a[3];
        double b[3][3];
        gdx__EvalNurbCurveDerivs(0, &c.rec, t, 2, a);
        Reference(c.rec, t, 2, b);
        for (int k = 0; k <= 2; k++)
          for (int x = 0; x < 3; x++)
            worst = std::max(worst, std::abs(a[k][x] - b[k][x]) / (1 + std::abs(b[k][x])));
      }
    }
  }
  state.counters["worst_rel_diff"] = worst;
}

#define ARGS ->Args({0, 0})->Args({0, 2})->Args({1, 0})->Args({1, 2})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_DeBoor) ARGS;
BENCHMARK(BM_Kernel) ARGS;
BENCHMARK(BM_Checked) ARGS;
BENCHMARK(BM_ThroughPointer) ARGS;
BENCHMARK(BM_Agreement)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
