/*
** bench_gdx_sweep.cpp -- approximation of a torus as a grid and of an
** offset curve over an ellipse, both to 1e-4, beside evaluating as many
** points of the same surface or curve through the evaluators (the
** reference of the same run).
**
** Variants: BM_TorusGrid is gdx_ApproxSurfaceEntity of a torus (major
** radius 10, minor 3) in the grid layout with parameter pairs;
** BM_TorusEvaluator evaluates as many points on an even grid through
** gdx_EvalSurfacePnt on the stored torus, BM_TorusRecord through the
** record's evaluator (gdx__EvalSurfacePnt).  BM_OffsetEllipse is
** gdx_ApproxCurveEntity of an offset 1.5 inside an ellipse of semi-axes
** 40 and 20, turned and placed by a matrix; BM_OffsetEvaluator evaluates
** as many points through gdx_EvalCurveDerivs on the stored offset curve,
** BM_OffsetRecord through the record's evaluator.  Points/s counts the
** points made.
*/
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/curves/gdx_curves.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

constexpr double kTol = 1e-4;

int the_model() { return gdx_bench_Model(0); }

struct Stored {
  MDA_PTR ptr = MDA_NULL_PTR;
  void *rec = nullptr; /* a copy of the stored record, for the record's evaluator */
};

template <typename R, typename Fill>
Stored Make(DTF dtf, Fill fill) {
  void *rec = nullptr;
  mda_NewRecord(0, the_model(), dtf, &rec);
  fill((R *)rec);
  Stored s;
  mda_CopyRecord(0, the_model(), rec, &s.rec);
  mda_CreatePointer(0, rec, &s.ptr);
  return s;
}

const Stored &Torus() {
  static Stored t = Make<gdx_torus>(GDX_TORUS, [](gdx_torus *s) {
    const double A[3] = {0.36, 0.48, 0.8}, X[3] = {0.8, -0.6, 0};
    for (int i = 0; i < 3; i++) {
      s->center[i] = i;
      s->axis_vec[i] = A[i];
      s->ref_vec[i] = X[i];
    }
    s->maj_radius = 10;
    s->min_radius = 3;
  });
  return t;
}

const Stored &OffsetEllipse() {
  static Stored o = [] {
    void *rec = nullptr;
    mda_NewRecord(0, the_model(), GDX_CONIC, &rec);
    gdx_conic *c = (gdx_conic *)rec;
    c->crvtyp = 2;
    const double co[5] = {40, 20, 5, -3, 0};
    for (int i = 0; i < 5; i++) c->coeffs[i] = co[i];
    c->t0 = 0;
    c->t1 = 2 * M_PI;
    c->angle = 0.4;
    const double a = -1.1, m[12] = {1, 0, 0, 5, 0, std::cos(a), -std::sin(a), -6, 0, std::sin(a), std::cos(a), 7};
    mda_AllocMemory(0, rec, 12 * sizeof(double), &c->matrix);
    for (int i = 0; i < 12; i++) c->matrix[i] = m[i];
    MDA_PTR base;
    mda_CreatePointer(0, rec, &base);
    return Make<gdx_offset_curve>(GDX_OFFSET_CURVE, [&](gdx_offset_curve *off) {
      off->plane_normal[0] = m[2];
      off->plane_normal[1] = m[6];
      off->plane_normal[2] = m[10];
      off->off_distance = 1.5;
      off->t0 = 0;
      off->t1 = 2 * M_PI;
      off->curve = base;
    });
  }();
  return o;
}

void Push(bool grid) {
  the_model(); /* the library started */
  gdx_approx_stack_desc desc;
  gdx_GetApproxStackSpec(0, &desc);
  gdx_PushApproxWorkspace(GDX_APPROX_NEST, -1, -1, 0, &desc);
  gdx_SetApproxTolerance(kTol);
  if (grid) {
    gdx_SetApproxBoundedSurfMode(1);
    gdx_SetApproxPointType(GDX_POINTS_AND_PARMS);
  }
}

/* The grid's rows and row length, and the offset's point count. */
void TorusShape(int *rows, int *len) {
  Push(true);
  gdx_ApproxSurfaceEntity(0, Torus().ptr);
  *rows = gdx__approx_top->run_count;
  *len = gdx__approx_top->run_ends[0];
  gdx_PopApproxWorkspace();
}
int OffsetPoints() {
  Push(false);
  gdx_ApproxCurveEntity(0, OffsetEllipse().ptr);
  const int n = gdx__approx_top->count;
  gdx_PopApproxWorkspace();
  return n;
}

void BM_TorusGrid(benchmark::State &state) {
  int points = 0;
  for (auto _ : state) {
    Push(true);
    if (gdx_ApproxSurfaceEntity(0, Torus().ptr)) state.SkipWithError("approximation failed");
    points = gdx__approx_top->count;
    gdx_PopApproxWorkspace();
  }
  state.counters["points"] = points;
  state.SetItemsProcessed(state.iterations() * points);
}

/* Arg 0: through the pointer, 1: the record's evaluator. */
void BM_TorusReference(benchmark::State &state) {
  int rows, len;
  TorusShape(&rows, &len);
  std::vector<double> xyz(3 * (size_t)rows * len);
  for (auto _ : state) {
    double *p = xyz.data();
    for (int i = 0; i < rows; i++)
      for (int j = 0; j < len; j++, p += 3) {
        const double u = (double)i / (rows - 1), v = (double)j / (len - 1);
        if (state.range(0))
          gdx__EvalSurfacePnt(GDX_PARM_NORMALISED, Torus().rec, u, v, p);
        else
          gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, Torus().ptr, u, v, p);
      }
    benchmark::DoNotOptimize(xyz.data());
  }
  state.counters["points"] = rows * len;
  state.SetItemsProcessed(state.iterations() * rows * len);
}

void BM_OffsetEllipse(benchmark::State &state) {
  int points = 0;
  for (auto _ : state) {
    Push(false);
    if (gdx_ApproxCurveEntity(0, OffsetEllipse().ptr)) state.SkipWithError("approximation failed");
    points = gdx__approx_top->count;
    gdx_PopApproxWorkspace();
  }
  state.counters["points"] = points;
  state.SetItemsProcessed(state.iterations() * points);
}

/* Arg 0: through the pointer, 1: the record's evaluator. */
void BM_OffsetReference(benchmark::State &state) {
  const int n = OffsetPoints();
  std::vector<double> xyz(3 * (size_t)n);
  const gdx_offset_curve *rec = (const gdx_offset_curve *)OffsetEllipse().rec;
  for (auto _ : state) {
    for (int i = 0; i < n; i++) {
      gdx_point *out = (gdx_point *)&xyz[3 * (size_t)i];
      if (state.range(0))
        gdx__EvalOffsetCurveDerivs(GDX_PARM_NORMALISED, rec, (double)i / (n - 1), 0, out);
      else
        gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, OffsetEllipse().ptr, (double)i / (n - 1), 0, out);
    }
    benchmark::DoNotOptimize(xyz.data());
  }
  state.counters["points"] = n;
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_TorusGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TorusReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetEllipse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
