/*
** bench_gdx_spline.cpp -- parametric spline curves to NURB curves (the
** knot clean-up included) and back, at 100, 1,000 and 10,000 segments,
** beside a plain conversion of the same numbers in this file (the
** reference of the same run).
**
** The splines are the segments of smooth cubic B-splines (C2 at every
** joint, uneven breakpoints), as a drawing's splines are: the clean-up
** takes two of the three knot copies out at every joint.  The reference
** does the arithmetic of both conversions and nothing else: each
** segment's power form to its Bezier points and back, into and out of
** plain arrays, with no records, no joint means, no clean-up and no
** checks.
*/
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/map/map.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

int the_model() { return gdx_bench_Model(MDA_CREATE_IN_MEMORY); }

/* A spline of segs cubic segments cut from a smooth B-spline, and the
** NURB curve it converts to (kept to time the way back). */
struct Case {
  gdx_spline_curve *spline = nullptr;
  gdx_nurb_curve *nurb = nullptr;
};

const Case &Get(int segs) {
  static std::map<int, Case> cases;
  auto it = cases.find(segs);
  if (it != cases.end()) return it->second;
  const int model = the_model();
  std::mt19937 g(17 + segs);
  std::uniform_real_distribution<double> step(0.5, 1.5), x(-100, 100);
  gdx_nurb_curve *c = nullptr;
  gdx__NewNurbCurve(model, 3, segs + 3, &c);
  double u = 0.0;
  int k = 0;
  for (int i = 0; i < 4; i++) c->knots[k++] = 0.0;
  for (int i = 1; i < segs; i++) c->knots[k++] = u += step(g);
  u += step(g);
  for (int i = 0; i < 4; i++) c->knots[k++] = u;
  for (int i = 0; i < segs + 3; i++) {
    double *q = c->ctrl_pts + 4 * i;
    q[0] = x(g), q[1] = x(g), q[2] = x(g), q[3] = 1.0;
  }
  c->bounds[0] = 0.0;
  c->bounds[1] = u;
  void *out = nullptr;
  Case cs;
  gdx__NurbToSplineCurve(0, model, c, &out);
  cs.spline = (gdx_spline_curve *)out;
  gdx__ParmSplToNurbCurve(0, model, cs.spline, 0.0, &out);
  cs.nurb = (gdx_nurb_curve *)out;
  mda_FreeMemory(0, c);
  return cases[segs] = cs;
}

void BM_SplineToNurb(benchmark::State &state) {
  const Case &c = Get((int)state.range(0));
  for (auto _ : state) {
    void *out = nullptr;
    if (gdx__ParmSplToNurbCurve(0, the_model(), c.spline, 0.0, &out)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out);
    mda_FreeMemory(0, out);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NurbToSpline(benchmark::State &state) {
  const Case &c = Get((int)state.range(0));
  for (auto _ : state) {
    void *out = nullptr;
    if (gdx__NurbToSplineCurve(0, the_model(), c.nurb, &out)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out);
    mda_FreeMemory(0, out);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

/* The reference: power form to Bezier points and back for every segment,
** arrays only. */
void BM_Reference(benchmark::State &state) {
  const Case &c = Get((int)state.range(0));
  const gdx_spline_curve *s = c.spline;
  const int segs = s->nsegs, order = 4;
  double **Mi, **M;
  gdx__BezierPowerMatrix(1, order, &Mi);
  gdx__BezierPowerMatrix(0, order, &M);
  std::vector<double> bez(12 * (size_t)segs), back(12 * (size_t)segs);
  for (auto _ : state) {
    for (int j = 0; j < segs; j++) {
      const double h = s->t[j + 1] - s->t[j];
      const double *co = s->xyz_coefs[j];
      double *B = &bez[12 * (size_t)j], *P = &back[12 * (size_t)j];
      for (int d = 0; d < 3; d++) {
        double a[4], hk = 1.0;
        for (int e = 0; e < order; e++, hk *= h) a[e] = co[d * order + e] * hk;
        for (int i = 0; i < order; i++) {
          double v = 0.0;
          for (int e = 0; e <= i; e++) v += Mi[i][e] * a[e];
          B[4 * d + i] = v;
        }
        hk = 1.0;
        for (int i = 0; i < order; i++, hk *= h) {
          double v = 0.0;
          for (int e = 0; e <= i; e++) v += M[i][e] * B[4 * d + e];
          P[4 * d + i] = v / hk;
        }
      }
    }
    benchmark::DoNotOptimize(back.data());
  }
  gdx__FreeBasisMatrix(0, Mi);
  gdx__FreeBasisMatrix(0, M);
  state.SetItemsProcessed(state.iterations() * segs);
}

/* The round trip agrees with the spline (which lies on [0, 1], as the way
** back maps it): largest coefficient difference, relative. */
void BM_Agreement(benchmark::State &state) {
  const Case &c = Get((int)state.range(0));
  double worst = 0.0;
  for (auto _ : state) {
    void *out = nullptr;
    gdx__NurbToSplineCurve(0, the_model(), c.nurb, &out);
    const gdx_spline_curve *b = (const gdx_spline_curve *)out;
    for (int j = 0; j < b->nsegs && b->nsegs == c.spline->nsegs; j++)
      for (int i = 0; i < 12; i++) {
        const double want = c.spline->xyz_coefs[j][i];
        worst = std::max(worst, std::fabs(b->xyz_coefs[j][i] - want) / (1.0 + std::fabs(want)));
      }
    if (b->nsegs != c.spline->nsegs) state.SkipWithError("segments lost");
    mda_FreeMemory(0, out);
  }
  state.counters["worst_relative"] = worst;
  state.counters["knots_after_cleanup"] = c.nurb->num_of_knots;
}

}  // namespace

BENCHMARK(BM_Reference)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplineToNurb)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NurbToSpline)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Agreement)->Arg(1000)->Iterations(1);

BENCHMARK_MAIN();
