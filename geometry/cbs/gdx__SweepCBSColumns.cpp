/*
** gdx__SweepCBSColumns.cpp -- the column sweep of the strip tessellation:
** columns through the boundary points, the trapezoids between each two
** neighbouring columns, each column sampled once along its runs, and one
** strip per trapezoid.
**
** Loop edges are kept in an active list as the sweep moves from column to
** column, so each pair of columns costs the edges that span it, not all
** edges of all loops.
*/
#include <algorithm>
#include <climits>
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_tess.h"

namespace {

/* A growing array of plain values from the library's allocator. */
template <typename T>
struct Grow {
  T *p = nullptr;
  int32_t n = 0, cap = 0;
  Grow() = default;
  ~Grow() { gdx__Free(p); }
  Grow(const Grow &) = delete;
  Grow &operator=(const Grow &) = delete;
  MSG_ID Push(const T &x) {
    if (n == cap) {
      if (cap > INT32_MAX / 4) return gdx__NoMemory();
      const int32_t c = cap ? 2 * cap : 16;
      T *q = (T *)gdx__Realloc(p, (size_t)c * sizeof(T));
      if (!q) return gdx__NoMemory();
      p = q;
      cap = c;
    }
    p[n++] = x;
    return 0;
  }
  void Swap(Grow &o) {
    std::swap(p, o.p);
    std::swap(n, o.n);
    std::swap(cap, o.cap);
  }
};

/* A loop edge that is not along a column: p at column c0, q at c1 > c0. */
struct Edge {
  int32_t p, q, c0, c1;
};

/* A trapezoid between two columns: its bottom and top v on the left and
** on the right column. */
struct Trap {
  double bl, tl, br, tr;
};

/* An interval of a column. */
struct Span {
  double lo, hi;
};

/* The points of a column at its break values, rising in v. */
struct Breaks {
  Grow<double> v;
  Grow<int32_t> at;
  /* The point nearest to value x. */
  int32_t Nearest(double x) const {
    const double *b = v.p, *e = v.p + v.n, *k = std::lower_bound(b, e, x);
    if (k == e) return at.p[v.n - 1];
    if (k != b && x - k[-1] < *k - x) k--;
    return at.p[k - b];
  }
};

/* v of an edge at a column it spans. */
double EdgeV(const Edge &e, const double (*uv)[2], const double *cu, int32_t c) {
  if (c == e.c0) return uv[e.p][1];
  if (c == e.c1) return uv[e.q][1];
  const double *P = uv[e.p], *Q = uv[e.q];
  return P[1] + (Q[1] - P[1]) * ((cu[c] - P[0]) / (Q[0] - P[0]));
}

/* A value carried past the seam (up to 2) back into [0, 1]. */
double Fold(double x) {
  if (x > 1.0) x -= 1.0;
  if (x < 0.0) x += 1.0;
  return std::fmin(std::fmax(x, 0.0), 1.0);
}

/* The iso-line at the folded column u from a to b (a < b, both within
** [0, 2]) appended; pairs keep v continuous past 1.  Pieces after the
** first lose their first point, which the piece before ends on. */
MSG_ID SamplePiece(MDA_PTR surface, double u, double a, double b) {
  auto piece = [&](double lo, double hi, double shift) {
    const int32_t from = gdx__approx_top->count;
    MSG_ID st = gdx__SampleSurfaceIsoLine(GDX_PARM_NORMALISED, surface, 0, u, lo, hi);
    gdx_approx_ws *ws = gdx__approx_top;
    if (!st && shift != 0.0 && ws->parms)
      for (int32_t i = from; i < ws->count; i++) ws->parms[i][1] += shift;
    return st;
  };
  if (b <= 1.0) return piece(std::fmax(a, 0.0), b, 0.0);
  if (a >= 1.0) return piece(a - 1.0, std::fmin(b, 2.0) - 1.0, 1.0);
  MSG_ID st = piece(std::fmax(a, 0.0), 1.0, 0.0);
  if (st) return st;
  gdx__approx_top->count--;
  return piece(0.0, std::fmin(b, 2.0) - 1.0, 1.0);
}

/* One column: its intervals merged into runs, each run sampled through
** its break values (the interval ends and the boundary points on it, pv
** the v of the np boundary points of the column, sorted here). */
MSG_ID SampleColumn(MDA_PTR surface, double u, Grow<Span> &spans, double *pv, int np, double tol_v,
                    Breaks &out) {
  out.v.n = out.at.n = 0;
  std::sort(pv, pv + np);
  std::sort(spans.p, spans.p + spans.n, [](const Span &x, const Span &y) {
    return x.lo < y.lo || (x.lo == y.lo && x.hi < y.hi);
  });
  Grow<double> cuts;
  const double fu = Fold(u);
  MSG_ID st = 0;
  for (int32_t i = 0; !st && i < spans.n;) {
    double lo = spans.p[i].lo, hi = spans.p[i].hi;
    int32_t j = i + 1;
    for (; j < spans.n && spans.p[j].lo <= hi + tol_v; j++) hi = std::fmax(hi, spans.p[j].hi);
    /* Break values of the run, rising, none closer than tol_v. */
    cuts.n = 0;
    for (int32_t k = i; !st && k < j; k++)
      if (!(st = cuts.Push(spans.p[k].lo))) st = cuts.Push(spans.p[k].hi);
    for (const double *k = std::upper_bound(pv, pv + np, lo); !st && k < pv + np && *k < hi; k++) st = cuts.Push(*k);
    if (st) break;
    std::sort(cuts.p, cuts.p + cuts.n);
    int32_t m = 0;
    for (int32_t k = 0; k < cuts.n; k++) {
      const double x = std::fmin(std::fmax(cuts.p[k], lo), hi);
      if (m == 0 ? x == lo : x - cuts.p[m - 1] > tol_v) cuts.p[m++] = x;
    }
    if (hi - cuts.p[m - 1] > tol_v)
      cuts.p[m++] = hi;
    else if (m > 1)
      cuts.p[m - 1] = hi;
    /* The points. */
    gdx_approx_ws *ws = gdx__approx_top;
    ws->run_start = ws->count;
    if (m == 1) {
      double P[3];
      if (!(st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, fu, Fold(lo), P)) &&
          !(st = gdx__ReserveApproxPnts(1))) {
        gdx__PutSurfPnt(P, fu, Fold(lo), 0.0, 0.0, 1.0, 1.0);
        ws = gdx__approx_top;
        if (ws->parms) ws->parms[ws->count - 1][1] = lo;
        if (!(st = out.v.Push(lo))) st = out.at.Push(ws->count - 1);
      }
    }
    for (int32_t k = 0; !st && k + 1 < m; k++) {
      if (k > 0) gdx__approx_top->count--;
      if ((st = out.v.Push(cuts.p[k])) || (st = out.at.Push(gdx__approx_top->count))) break;
      st = SamplePiece(surface, fu, cuts.p[k], cuts.p[k + 1]);
    }
    if (!st && m > 1 && !(st = out.v.Push(hi))) st = out.at.Push(gdx__approx_top->count - 1);
    if (!st) st = gdx__EndApproxRun();
    i = j;
  }
  return st;
}

}  // namespace

MSG_ID gdx__SweepCBSColumns(int flags, MDA_PTR surface, int loops, const int32_t *counts, double (*uv)[2],
                            double tol_u, double tol_v) {
  (void)flags;
  int64_t total64 = 0;
  for (int l = 0; l < loops; l++) {
    if (counts[l] < 0) return gdx__Error(GDX_BADDATA);
    total64 += counts[l];
  }
  if (total64 > INT32_MAX / 2) return gdx__Error(GDX_BADDATA);
  const int32_t total = (int32_t)total64;
  for (int32_t i = 0; i < total; i++)
    if (!std::isfinite(uv[i][0]) || !std::isfinite(uv[i][1])) return gdx__Error(GDX_BADDATA);
  if (!(tol_u >= 0.0) || !(tol_v >= 0.0)) return gdx__Error(GDX_BADDATA);

  /* Boundary points by u, then by index; columns through them. */
  gdx__Scratch<gdx_tess_sort_rec> rec;
  gdx__Scratch<int32_t> col_of;
  MSG_ID st = rec.Alloc(total ? total : 1);
  if (!st) st = col_of.Alloc(total ? total : 1);
  if (st) return st;
  for (int32_t i = 0; i < total; i++) rec[i] = {uv[i][0], uv[i][1], (double)i};
  std::sort(rec.p, rec.p + total, [](const gdx_tess_sort_rec &a, const gdx_tess_sort_rec &b) {
    return a.u < b.u || (a.u == b.u && a.index < b.index);
  });
  Grow<double> cu;
  Grow<int32_t> col_first; /* first record of each column, and the end */
  for (int32_t i = 0; !st && i < total;) {
    const double c = rec[i].u;
    int32_t j = i;
    for (; j < total && rec[j].u - c <= tol_u; j++) {
      const int32_t k = (int32_t)rec[j].index;
      rec[j].u = c;
      uv[k][0] = c;
      col_of[k] = cu.n;
    }
    if (!(st = cu.Push(c))) st = col_first.Push(i);
    i = j;
  }
  if (!st) st = col_first.Push(total);
  if (st) return st;
  const int32_t C = cu.n;
  if (C < 2) return msg_Issue(0, GDX_ZEROAREASURFACE, GDX__ERROR);

  /* Loop edges that leave their column, by the column they start on. */
  Grow<Edge> edges;
  for (int l = 0, start = 0; !st && l < loops; start += counts[l++])
    for (int32_t k = start; !st && k + 1 < start + counts[l]; k++) {
      Edge e = {k, k + 1, col_of[k], col_of[k + 1]};
      if (e.c0 == e.c1) continue;
      if (e.c0 > e.c1) e = {e.q, e.p, e.c1, e.c0};
      st = edges.Push(e);
    }
  if (st) return st;
  std::sort(edges.p, edges.p + edges.n, [](const Edge &a, const Edge &b) {
    return a.c0 < b.c0 || (a.c0 == b.c0 && a.p < b.p);
  });
  gdx__Scratch<double> pv;
  if ((st = pv.Alloc(total ? total : 1))) return st;

  Grow<int32_t> active, kept;
  Grow<Trap> before, after; /* trapezoids left and right of the column */
  Grow<Span> spans;
  Breaks left, here;
  struct Keyed {
    double mid;
    int32_t e;
  };
  Grow<Keyed> keyed;
  int32_t next = 0;
  MSG_ID warning = 0;
  for (int32_t c = 0; !st && c < C; c++) {
    /* Trapezoids between this column and the next. */
    after.n = 0;
    if (c + 1 < C) {
      kept.n = 0;
      for (int32_t i = 0; !st && i < active.n; i++)
        if (edges.p[active.p[i]].c1 > c) st = kept.Push(active.p[i]);
      for (; !st && next < edges.n && edges.p[next].c0 == c; next++) st = kept.Push(next);
      active.Swap(kept);
      keyed.n = 0;
      for (int32_t i = 0; !st && i < active.n; i++) {
        const Edge &e = edges.p[active.p[i]];
        st = keyed.Push({EdgeV(e, uv, cu.p, c) + EdgeV(e, uv, cu.p, c + 1), active.p[i]});
      }
      if (st) break;
      std::sort(keyed.p, keyed.p + keyed.n, [](const Keyed &a, const Keyed &b) {
        return a.mid < b.mid || (a.mid == b.mid && a.e < b.e);
      });
      if (keyed.n % 2) {
        /* Loops that cross or are open: this stretch stays empty. */
        if (!warning) {
          const int print = gdx__approx_top->settings && gdx__approx_top->settings->report_off_surface;
          warning = print ? msg_IssuePrint(0, GDX_BADEDGEINTER, GDX__WARNING)
                          : msg_Issue(0, GDX_BADEDGEINTER, GDX__WARNING);
        }
      } else {
        for (int32_t i = 0; !st && i + 1 < keyed.n; i += 2) {
          const Edge &b = edges.p[keyed.p[i].e], &t = edges.p[keyed.p[i + 1].e];
          st = after.Push({EdgeV(b, uv, cu.p, c), EdgeV(t, uv, cu.p, c), EdgeV(b, uv, cu.p, c + 1),
                           EdgeV(t, uv, cu.p, c + 1)});
        }
      }
    }
    /* The column: the right sides of the trapezoids before it and the left
    ** sides of those after it. */
    spans.n = 0;
    for (int32_t i = 0; !st && i < before.n; i++) st = spans.Push({before.p[i].br, before.p[i].tr});
    for (int32_t i = 0; !st && i < after.n; i++) st = spans.Push({after.p[i].bl, after.p[i].tl});
    int np = 0;
    for (int32_t k = col_first.p[c]; k < col_first.p[c + 1]; k++) pv[np++] = rec[k].v;
    if (!st) st = SampleColumn(surface, cu.p[c], spans, pv.p, np, tol_v, here);
    /* The strips between the column before and this one. */
    for (int32_t i = 0; !st && i < before.n; i++) {
      const Trap &t = before.p[i];
      st = gdx__LinkColumnStrips(left.Nearest(t.bl), left.Nearest(t.tl), here.Nearest(t.br), here.Nearest(t.tr),
                                 tol_v);
    }
    before.Swap(after);
    left.v.Swap(here.v);
    left.at.Swap(here.at);
  }
  return st ? st : warning;
}
