/*
** bench_gdx_approx.cpp -- curve approximation within a tolerance: a cubic
** NURB of 1,000 spans and a cubic spline curve of 1,000 segments, both
** winding through space, approximated to 1e-3, beside uniform sampling of
** the same curve at the same point count through the curve evaluator (the
** reference of the same run).
**
** Variants: gdx_ApproxCurveEntity into a pushed workspace (the points
** alone), gdx_LinearApprox (with the polyline record made and freed), and
** the reference: the same number of evenly spaced parameters through
** gdx_EvalCurveDerivs on the stored curve, and through the evaluation
** kernel of the record.  Points/s counts the points stored.
*/
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/map/map.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

constexpr int kPieces = 1000;
constexpr double kTol = 1e-3;

int the_model() { return gdx_bench_Model(0); }

/* A record of the kind with its arrays allocated from the counts set by
** counts(). */
template <typename R, typename Counts>
R *NewRecord(DTF dtf, Counts counts) {
  void *rec = nullptr;
  mda_NewRecord(0, the_model(), dtf, &rec);
  counts((R *)rec);
  const DDF *d = gdx__Definition();
  ddf_VisitType(DDF_MODE_ALLOC, d, ddf_TypeIndex(d, dtf), rec,
                [](void *, int, int, void *, const DDF_FIELD *) -> MSG_ID { return 0; });
  return (R *)rec;
}

/* The path both curves follow: a helix-like sweep, about 1,000 long,
** with gentle bends (radius of curvature mostly 5 to 50). */
void Path(double t, double p[3], double d[3]) {
  p[0] = t;
  p[1] = 10 * std::sin(t / 7);
  p[2] = 5 * std::cos(t / 11);
  d[0] = 1;
  d[1] = 10.0 / 7 * std::cos(t / 7);
  d[2] = -5.0 / 11 * std::sin(t / 11);
}

struct Curve {
  MDA_PTR ptr = MDA_NULL_PTR;
  void *rec = nullptr; /* the stored record's own copy, for the kernel */
};

/* The cubic NURB: control points on the path at the spans' Greville
** abscissae, unit spans, clamped ends. */
const Curve &Nurb() {
  static Curve c = [] {
    const int p = 3, n = kPieces + p;
    auto *r = NewRecord<gdx_nurb_curve>(GDX_NURB_CURVE, [&](gdx_nurb_curve *x) {
      x->degree = p;
      x->num_of_ctrl_pts = n;
      x->num_of_knots = n + p + 1;
    });
    for (int i = 0; i < n + p + 1; i++) r->knots[i] = std::min(std::max(i - p, 0), kPieces);
    for (int i = 0; i < n; i++) {
      const double g = (r->knots[i + 1] + r->knots[i + 2] + r->knots[i + 3]) / 3;
      double P[3], D[3];
      Path(g, P, D);
      for (int k = 0; k < 3; k++) r->ctrl_pts[4 * i + k] = P[k];
      r->ctrl_pts[4 * i + 3] = 1;
    }
    r->bounds[0] = 0;
    r->bounds[1] = kPieces;
    Curve out;
    mda_CopyRecord(0, the_model(), r, &out.rec);
    mda_CreatePointer(0, r, &out.ptr);
    return out;
  }();
  return c;
}

/* The cubic spline curve: Hermite segments of the path on unit pieces,
** in power form. */
const Curve &Spline() {
  static Curve c = [] {
    auto *r = NewRecord<gdx_spline_curve>(GDX_SPLINE_CURVE, [](gdx_spline_curve *x) {
      x->degree = 3;
      x->nsegs = kPieces;
    });
    for (int j = 0; j <= kPieces; j++) r->t[j] = j;
    for (int j = 0; j < kPieces; j++) {
      double P0[3], D0[3], P1[3], D1[3];
      Path(j, P0, D0);
      Path(j + 1, P1, D1);
      double *co = r->xyz_coefs[j];
      for (int k = 0; k < 3; k++) {
        co[4 * k] = P0[k];
        co[4 * k + 1] = D0[k];
        co[4 * k + 2] = 3 * (P1[k] - P0[k]) - 2 * D0[k] - D1[k];
        co[4 * k + 3] = 2 * (P0[k] - P1[k]) + D0[k] + D1[k];
      }
    }
    Curve out;
    mda_CopyRecord(0, the_model(), r, &out.rec);
    mda_CreatePointer(0, r, &out.ptr);
    return out;
  }();
  return c;
}

const Curve &Pick(int which) { return which ? Spline() : Nurb(); }

void Push() {
  gdx_approx_stack_desc desc;
  gdx_GetApproxStackSpec(0, &desc);
  gdx_PushApproxWorkspace(GDX_APPROX_NEST, -1, -1, 0, &desc);
  gdx_SetApproxTolerance(kTol);
}

/* Points the approximation stores (the reference samples as many). */
int PointCount(const Curve &c) {
  Push();
  gdx_ApproxCurveEntity(0, c.ptr);
  const int n = gdx__approx_top->count;
  gdx_PopApproxWorkspace();
  return n;
}

/* Arg: 0 NURB, 1 spline. */
void BM_Approx(benchmark::State &state) {
  const Curve &c = Pick((int)state.range(0));
  int points = 0;
  for (auto _ : state) {
    Push();
    if (gdx_ApproxCurveEntity(0, c.ptr)) state.SkipWithError("approximation failed");
    points = gdx__approx_top->count;
    gdx_PopApproxWorkspace();
  }
  state.counters["points"] = points;
  state.SetItemsProcessed(state.iterations() * points);
}

void BM_LinearApprox(benchmark::State &state) {
  const Curve &c = Pick((int)state.range(0));
  gdx_lin_approx_opts o;
  gdx_DefaultLinearApproxOpts(0, &o);
  o.tolerance = kTol;
  int points = 0;
  for (auto _ : state) {
    int count = 0;
    gdx_lin_result *res = nullptr;
    if (gdx_LinearApprox(0, &o, c.ptr, the_model(), &count, &res) || count != 1) {
      state.SkipWithError("linear approximation failed");
      break;
    }
    points = ((gdx_polyline *)res[0].record)->num_of_pnts;
    mda_FreeMemory(0, res[0].record);
    std::free(res);
  }
  state.counters["points"] = points;
  state.SetItemsProcessed(state.iterations() * points);
}

/* The reference: as many evenly spaced points through the evaluator. */
void BM_UniformEvaluator(benchmark::State &state) {
  const Curve &c = Pick((int)state.range(0));
  const int n = PointCount(c);
  std::vector<double> xyz(3 * (size_t)n);
  for (auto _ : state) {
    for (int i = 0; i < n; i++)
      gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, c.ptr, (double)i / (n - 1), 0,
                          (gdx_point *)&xyz[3 * (size_t)i]);
    benchmark::DoNotOptimize(xyz.data());
  }
  state.counters["points"] = n;
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_UniformKernel(benchmark::State &state) {
  const int which = (int)state.range(0);
  const Curve &c = Pick(which);
  const int n = PointCount(c);
  std::vector<double> xyz(3 * (size_t)n);
  for (auto _ : state) {
    for (int i = 0; i < n; i++) {
      gdx_point *out = (gdx_point *)&xyz[3 * (size_t)i];
      if (which)
        gdx__SplineCurveDerivsKernel(0, (const gdx_spline_curve *)c.rec, kPieces * (double)i / (n - 1),
                                     0, out);
      else
        gdx__NurbCurveDerivsKernel(GDX_PARM_NORMALISED, (const gdx_nurb_curve *)c.rec,
                                   (double)i / (n - 1), 0, out);
    }
    benchmark::DoNotOptimize(xyz.data());
  }
  state.counters["points"] = n;
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_Approx)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearApprox)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniformEvaluator)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniformKernel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
