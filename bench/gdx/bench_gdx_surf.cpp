/*
** bench_gdx_surf.cpp -- NURB surface evaluation: points with their first
** partial derivatives on bicubic surfaces of 50 x 50 uneven spans (plain
** and rational), beside a plain tensor-product de Boor evaluation of the
** same surfaces in this file (the reference of the same run).
**
** Each iteration evaluates a grid of 316 x 316 parameter pairs spread
** evenly over the surface.  Variants: the kernel (record checked once, as
** the approximation and projection loops call it), the checked evaluator
** (the record's knots and weights checked on every call) and the
** surface's pointer through gdx_EvalSurfaceDerivs (lock, dispatch,
** check, unlock; the surface is stored in a GDX model).
*/
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench_gdx_model.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

constexpr int kGrid = 316;
constexpr int kSpans = 50;
constexpr int kDeg = 3;

struct Surf {
  gdx_nurb_surf *rec = nullptr; /* unstored record of the model */
  MDA_PTR ptr = MDA_NULL_PTR;   /* the same surface, stored */
};

std::vector<double> Knots(std::mt19937 &g) {
  std::uniform_real_distribution<double> step(0.5, 1.5);
  std::vector<double> k(kDeg + 1, 0.0);
  double u = 0;
  for (int i = 1; i < kSpans; i++) k.push_back(u += step(g));
  k.insert(k.end(), kDeg + 1, u + step(g));
  return k;
}

gdx_nurb_surf *Build(bool rational, int seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> x(-100, 100), w(0.5, 2.0);
  const int n = kSpans + kDeg;
  const std::vector<double> uk = Knots(g), vk = Knots(g);
  gdx_nurb_surf *s = nullptr;
  gdx__NewNurbSurf(gdx_bench_Model(0), kDeg, kDeg, n, n, &s);
  std::copy(uk.begin(), uk.end(), s->u_knots);
  std::copy(vk.begin(), vk.end(), s->v_knots);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      const double wi = rational ? w(g) : 1.0;
      double *q = s->ctrl_pts[j] + 4 * i;
      q[0] = wi * x(g);
      q[1] = wi * x(g);
      q[2] = wi * x(g);
      q[3] = wi;
    }
  s->rational = rational;
  s->u_bounds[0] = uk[kDeg];
  s->u_bounds[1] = uk[n];
  s->v_bounds[0] = vk[kDeg];
  s->v_bounds[1] = vk[n];
  return s;
}

Surf Make(bool rational) {
  Surf s;
  s.rec = Build(rational, rational ? 11 : 10);
  gdx_nurb_surf *stored = Build(rational, rational ? 11 : 10);
  mda_CreatePointer(0, stored, &s.ptr);
  return s;
}

const Surf &Pick(int which) {
  static Surf plain = Make(false), rational = Make(true);
  return which ? rational : plain;
}

/* ---- The reference: tensor-product de Boor ----------------------------- */

/* de Boor's triangle of degree q on the 4-D points d[0 .. q] of span i. */
void DeBoor(const double *U, int i, int q, double t, double (*d)[4]) {
  for (int r = 1; r <= q; r++)
    for (int j = q; j >= r; j--) {
      const double a = (t - U[i - q + j]) / (U[i + 1 + j - r] - U[i - q + j]);
      for (int c = 0; c < 4; c++) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
    }
}

/* Value and first derivative of the curve of degree p through the 4-D
** points P[0 .. p] of span i. */
void CurveD1(const double *U, int i, int p, double t, const double (*P)[4], double v[4], double d[4]) {
  double a[4][4], b[4][4];
  for (int j = 0; j <= p; j++)
    for (int c = 0; c < 4; c++) a[j][c] = P[j][c];
  for (int j = 0; j < p; j++) {
    const double f = p / (U[i + j + 1] - U[i - p + j + 1]);
    for (int c = 0; c < 4; c++) b[j][c] = f * (P[j + 1][c] - P[j][c]);
  }
  DeBoor(U, i, p, t, a);
  DeBoor(U, i, p - 1, t, b);
  for (int c = 0; c < 4; c++) {
    v[c] = a[p][c];
    d[c] = b[p - 1][c];
  }
}

int Span(const double *U, int n, int p, double t) {
  int i = (int)(std::upper_bound(U + p, U + n, t) - U) - 1;
  return i > n - 1 ? n - 1 : i;
}

/* S, Su, Sv at (u, v): each of the p + 1 rows in u (value and derivative),
** then those in v; the quotient rule for a rational surface. */
void Reference(const gdx_nurb_surf &s, double u, double v, double out[3][3]) {
  const int p = s.u_degree, q = s.v_degree;
  const int iu = Span(s.u_knots, s.num_of_u_ctrl_pts, p, u), iv = Span(s.v_knots, s.num_of_v_ctrl_pts, q, v);
  double R[4][4], Ru[4][4];
  for (int r = 0; r <= q; r++) {
    const double(*P)[4] = (const double(*)[4])(s.ctrl_pts[iv - q + r] + 4 * (iu - p));
    CurveD1(s.u_knots, iu, p, u, P, R[r], Ru[r]);
  }
  double A[4], Av[4], Au[4], dummy[4];
  CurveD1(s.v_knots, iv, q, v, R, A, Av);
  double t[4][4];
  for (int r = 0; r <= q; r++)
    for (int c = 0; c < 4; c++) t[r][c] = Ru[r][c];
  DeBoor(s.v_knots, iv, q, v, t);
  for (int c = 0; c < 4; c++) Au[c] = t[q][c];
  (void)dummy;
  for (int c = 0; c < 3; c++) {
    if (!s.rational) {
      out[0][c] = A[c];
      out[1][c] = Au[c];
      out[2][c] = Av[c];
      continue;
    }
    const double S = A[c] / A[3];
    out[0][c] = S;
    out[1][c] = (Au[c] - Au[3] * S) / A[3];
    out[2][c] = (Av[c] - Av[3] * S) / A[3];
  }
}

/* ---- Benchmarks ------------------------------------------------------- */

template <typename Eval>
void Grid(benchmark::State &state, const gdx_nurb_surf &s, Eval eval) {
  const double u0 = s.u_bounds[0], du = (s.u_bounds[1] - u0) / (kGrid - 1);
  const double v0 = s.v_bounds[0], dv = (s.v_bounds[1] - v0) / (kGrid - 1);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kGrid; i++)
      for (int j = 0; j < kGrid; j++) sum += eval(u0 + i * du, v0 + j * dv);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

/* Arg: 0 plain, 1 rational. */
void BM_SurfDeBoor(benchmark::State &state) {
  const gdx_nurb_surf &s = *Pick((int)state.range(0)).rec;
  double out[3][3];
  Grid(state, s, [&](double u, double v) {
    Reference(s, u, v, out);
    return out[1][0] + out[2][1];
  });
}

void BM_SurfKernel(benchmark::State &state) {
  const gdx_nurb_surf &s = *Pick((int)state.range(0)).rec;
  gdx_point out[GDX_SD(0, 2)];
  gdx__CheckNurbSurf(&s);
  Grid(state, s, [&](double u, double v) {
    gdx__NurbSurfDerivsKernel(0, &s, 1, u, v, out);
    return out[GDX_SD(1, 0)][0] + out[GDX_SD(0, 1)][1];
  });
}

void BM_SurfChecked(benchmark::State &state) {
  const gdx_nurb_surf &s = *Pick((int)state.range(0)).rec;
  gdx_point out[GDX_SD(0, 2)];
  Grid(state, s, [&](double u, double v) {
    gdx__EvalNurbSurfUV(0, &s, u, v, 1, 1, out);
    return out[GDX_SD(1, 0)][0] + out[GDX_SD(0, 1)][1];
  });
}

void BM_SurfThroughPointer(benchmark::State &state) {
  const Surf &s = Pick((int)state.range(0));
  gdx_point out[GDX_SD(0, 2)];
  Grid(state, *s.rec, [&](double u, double v) {
    gdx_EvalSurfaceDerivs(0, s.ptr, u, v, 1, out);
    return out[GDX_SD(1, 0)][0] + out[GDX_SD(0, 1)][1];
  });
}

/* The reference agrees with the library (so both compute the same). */
void BM_SurfAgreement(benchmark::State &state) {
  double worst = 0;
  for (auto _ : state)
    for (int which : {0, 1}) {
      const gdx_nurb_surf &s = *Pick(which).rec;
      for (int i = 0; i <= 100; i++)
        for (int j = 0; j <= 100; j++) {
          const double u = s.u_bounds[0] + i * (s.u_bounds[1] - s.u_bounds[0]) / 100;
          const double v = s.v_bounds[0] + j * (s.v_bounds[1] - s.v_bounds[0]) / 100;
          gdx_point a[GDX_SD(0, 2)];
          double b[3][3];
          gdx__EvalNurbSurfUV(0, &s, u, v, 1, 1, a);
          Reference(s, u, v, b);
          const int slot[3] = {GDX_SD(0, 0), GDX_SD(1, 0), GDX_SD(0, 1)};
          for (int k = 0; k < 3; k++)
            for (int x = 0; x < 3; x++)
              worst = std::max(worst, std::abs(a[slot[k]][x] - b[k][x]) / (1 + std::abs(b[k][x])));
        }
    }
  state.counters["worst_rel_diff"] = worst;
}

#define ARGS ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SurfDeBoor) ARGS;
BENCHMARK(BM_SurfKernel) ARGS;
BENCHMARK(BM_SurfChecked) ARGS;
BENCHMARK(BM_SurfThroughPointer) ARGS;
BENCHMARK(BM_SurfAgreement)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
