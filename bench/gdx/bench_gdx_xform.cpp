/*
** bench_gdx_xform.cpp -- curves moved and reversed in place, and
** composites turned into one NURB curve, beside deep copies of the same
** curves (the entity database's copy of a record and what it refers to,
** then its deletion) as the floor of the same run.
**
** BM_TransformReverse: 100,000 stored curves, a quarter each arcs,
** ellipses, cubic NURB curves of 8 control points and polylines of 10
** points; each iteration moves every curve by a rigid motion and reverses
** it.  BM_CopyCurves: the same curves deep-copied and deleted.
** BM_CompToNurb: 10,000 stored composites of 20 members (arcs and lines
** alternating, joined tangentially) converted to one NURB curve each
** (unstored, then freed).  BM_CopyComps: the same composites deep-copied
** and deleted.  Counter curves: curves (composites) per second.
*/
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/gdx.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

constexpr int kCurves = 100000;
constexpr int kComps = 10000;
constexpr int kMembers = 20;

int Model() { return gdx_bench_Model(MDA_CREATE_IN_MEMORY); }

MDA_PTR Arc(double cx, double cy, double r, double a0, double a1) {
  MDA_PTR p = 0;
  const double c[2] = {cx, cy};
  if (gcr_Arc(0, MDA_NULL_PTR, c, 0.0, r, a0, a1, nullptr, Model(), &p)) std::abort();
  return p;
}

MDA_PTR Polyline(const std::vector<double> &xyz) {
  MDA_PTR p = 0;
  if (gcr_Polyline2(0, MDA_NULL_PTR, (int)xyz.size() / 3, xyz.data(), Model(), &p)) std::abort();
  return p;
}

MDA_PTR Cubic(int i) {
  gdx_nurb_curve *c = nullptr;
  if (gdx__NewNurbCurve(Model(), 3, 8, &c)) std::abort();
  for (int k = 0; k < 12; k++) c->knots[k] = std::fmin(std::fmax(k - 3, 0), 5);
  for (int k = 0; k < 8; k++) {
    double *q = c->ctrl_pts + 4 * k;
    q[0] = k + i % 7, q[1] = std::sin(k + i), q[2] = 0.1 * k, q[3] = 1.0;
  }
  c->bounds[0] = 0, c->bounds[1] = 5;
  MDA_PTR p = 0;
  if (gdx__HandOver(GDX__STORE, c, MDA_NULL_PTR, &p)) std::abort();
  return p;
}

const std::vector<MDA_PTR> &Curves() {
  static std::vector<MDA_PTR> all = [] {
    std::vector<MDA_PTR> v;
    for (int i = 0; i < kCurves; i++) {
      switch (i % 4) {
        case 0: v.push_back(Arc(i % 13, 1, 2, 0.1, 2.5)); break;
        case 1: {
          MDA_PTR p = 0;
          const double c[2] = {1, 2};
          if (gcr_EllipticalConic(0, MDA_NULL_PTR, c, 0.0, 3, 1, 0.2, 4.0, nullptr, Model(), &p)) std::abort();
          v.push_back(p);
          break;
        }
        case 2: v.push_back(Cubic(i)); break;
        default: {
          std::vector<double> xyz;
          for (int k = 0; k < 10; k++) xyz.insert(xyz.end(), {(double)k, (double)(k * k % 5), 0.0});
          v.push_back(Polyline(xyz));
        }
      }
    }
    return v;
  }();
  return all;
}

/* Arcs of radius 1 turning left by a quarter, each followed by a line
** along its end tangent. */
const std::vector<MDA_PTR> &Comps() {
  static std::vector<MDA_PTR> all = [] {
    std::vector<MDA_PTR> v;
    for (int i = 0; i < kComps; i++) {
      std::vector<MDA_PTR> m;
      double x = 0, y = 0, heading = 0;
      for (int k = 0; k < kMembers / 2; k++) {
        const double cx = x - std::sin(heading), cy = y + std::cos(heading);
        const double a0 = heading - M_PI / 2;
        const double s0 = std::fmod(a0 + 2 * M_PI, 2 * M_PI);
        m.push_back(Arc(cx, cy, 1, s0, s0 + M_PI / 4));
        heading += M_PI / 4;
        x = cx + std::cos(a0 + M_PI / 4), y = cy + std::sin(a0 + M_PI / 4);
        const double nx = x + 2 * std::cos(heading), ny = y + 2 * std::sin(heading);
        m.push_back(Polyline({x, y, 0, nx, ny, 0}));
        x = nx, y = ny;
      }
      void *rec = nullptr;
      if (mda_NewRecord(0, Model(), GDX_COMP_CURVE, &rec)) std::abort();
      gdx_comp_curve *c = (gdx_comp_curve *)rec;
      c->num_of_curves = kMembers;
      if (mda_AllocMemory(0, c, sizeof(MDA_PTR) * kMembers, &c->curves)) std::abort();
      for (int k = 0; k < kMembers; k++) c->curves[k] = m[k];
      c->planar = c->xy_planar = 1;
      c->plane_normal[2] = 1;
      MDA_PTR p = 0;
      if (mda_CreatePointer(MDA_CREATE_BACKPTRS, c, &p)) std::abort();
      v.push_back(p);
    }
    return v;
  }();
  return all;
}

void BM_TransformReverse(benchmark::State &state) {
  const auto &curves = Curves();
  double m[12];
  gdx_MatrixFromAngles(0, 0.3, -0.2, 0.7, 1, 2, 3, m);
  for (auto _ : state)
    for (MDA_PTR c : curves)
      if (gdx_TransformCurve(0, c, m) || gdx_ReverseCurve(0, c)) state.SkipWithError("failed");
  state.counters["curves"] = benchmark::Counter((double)curves.size() * state.iterations(), benchmark::Counter::kIsRate);
}

void CopyAll(benchmark::State &state, const std::vector<MDA_PTR> &all) {
  for (auto _ : state)
    for (MDA_PTR c : all) {
      void *rec, *copy = nullptr;
      if (mda_LockEntity(0, c, &rec)) state.SkipWithError("lock");
      MSG_ID st = mda_CopyEntity(0, Model(), nullptr, rec, &copy);
      mda_UnlockEntity(0, c);
      if (st) state.SkipWithError("copy");
      MDA_PTR p = 0;
      if (mda_CreatePointer(MDA_CREATE_BACKPTRS, copy, &p) || gdx_DeleteEntity(0, p)) state.SkipWithError("delete");
    }
  state.counters["curves"] = benchmark::Counter((double)all.size() * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_CopyCurves(benchmark::State &state) { CopyAll(state, Curves()); }
void BM_CopyComps(benchmark::State &state) { CopyAll(state, Comps()); }

void BM_CompToNurb(benchmark::State &state) {
  const auto &comps = Comps();
  for (auto _ : state)
    for (MDA_PTR c : comps) {
      gdx_nurb_curve *n = nullptr;
      if (gdx_ConvertCurveToNurbCurve(0, c, Model(), 1e-6, 3, 10, &n)) state.SkipWithError("convert");
      gdx__FreeRecord(n);
    }
  state.counters["curves"] = benchmark::Counter((double)comps.size() * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TransformReverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompToNurb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyComps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
