/*
** gdx__SweepCBSColumns.cpp -- the column sweep of the strip tessellation:
** columns through the boundary points (and where loop edges cross, and
** where the tolerance asks for more), the trapezoids between each two
** neighbouring columns, each column sampled once along its runs, and one
** strip per trapezoid.
**
** Loop edges are kept in an active list as the sweep moves from column to
** column, so each pair of columns costs the edges that span it, not all
** edges of all loops.  The columns are found in a first pass over the
** same active lists, the strips in a second.
**
** Where columns curve within the tangent plane (a torus's circles round
** its axis), a chord of a column bulges sideways, towards or away from
** its neighbour.  A point of the neighbour nearer than that bulge lies
** behind the chord and turns its facet over; so does a fan from the end
** of one column's side over a stretch of the other's chords, whose lines
** leave the column the further the more they are produced.  Hence a
** column is sampled at the values of the column before (halved where its
** own chords ask for more), so the strip between them is rungs from a
** point to a level one; and where a loop edge joins the two columns
** across a stretch of one of them, the strip steps along points of that
** edge at the stretch's levels (a ladder) instead of fanning from the
** edge's end.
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

/* A loop edge that is not along a column: p at column c0, q at c1 > c0;
** wind is what crossing it upwards adds to the winding number (+1 into
** the outer loop or out of a hole). */
struct Edge {
  int32_t p, q, c0, c1, wind;
};

/* A trapezoid between two columns: its bottom and top v on the left and
** on the right column, the boundary point at each corner (-1 where the
** corner is a point of an edge between its ends), and its two edges. */
struct Trap {
  double bl, tl, br, tr;
  int32_t ibl, itl, ibr, itr;
  int32_t eb, et; /* the bottom and the top edge */
};

/* An interval of a column and the boundary points at its ends. */
struct Span {
  double lo, hi;
  int32_t ilo, ihi;
};

/* A value at which a column's run has a point, and its boundary point
** (-1: none). */
struct Cut {
  double v;
  int32_t id;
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

/* v of an edge at a column it spans; *id the boundary point there, -1
** between its ends. */
double EdgeV(const Edge &e, const double (*uv)[2], const double *cu, int32_t c, int32_t *id = nullptr) {
  if (id) *id = c == e.c0 ? e.p : c == e.c1 ? e.q : -1;
  if (c == e.c0) return uv[e.p][1];
  if (c == e.c1) return uv[e.q][1];
  const double *P = uv[e.p], *Q = uv[e.q];
  return P[1] + (Q[1] - P[1]) * ((cu[c] - P[0]) / (Q[0] - P[0]));
}

/* Whether two values of v count as one (an edge met at its neighbour's
** end, a crossing found again after its column was put in). */
bool Level(double a, double b) { return std::fabs(a - b) <= 1e-12 * (1.0 + std::fabs(a) + std::fabs(b)); }

/* A value carried past the seam (up to 2) back into [0, 1]. */
double Fold(double x) {
  if (x > 1.0) x -= 1.0;
  if (x < 0.0) x += 1.0;
  return std::fmin(std::fmax(x, 0.0), 1.0);
}

/* The surface as the sweep sees it: values past 1 fold back only in a
** closed direction (in an open one the surface is taken as it continues,
** or its evaluator refuses the value); the parameter range's extent
** scales derivatives to normalised values (0: none known). */
struct Surf {
  MDA_PTR s;
  bool closed_u = true, closed_v = true;
  double su = 0, sv = 0;
  double FoldU(double x) const { return closed_u ? Fold(x) : x; }
  double FoldV(double x) const { return closed_v ? Fold(x) : x; }
  bool At(double u, double v, double P[3]) const {
    return gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, FoldU(u), FoldV(v), P) == 0;
  }
};

/* What the strips between two neighbouring columns risk: gap, the least
** distance across from one column to the other within the tangent plane,
** and bulge, the largest curvature of the columns within the tangent
** plane (|S_vv . e| per normalised v, e the unit tangent across them). */
struct Shape {
  double gap = INFINITY, bulge = 0;
  /* Whether a fan from one side's end over a stretch dv of the other
  ** side could reach behind its chords (a chord's line, produced, leaves
  ** the column by up to bulge dv^2 / 2 over the stretch). */
  bool Fans(double dv) const { return bulge * dv * dv > gap; }
};

/* The shape of the pair of columns ua < ub over vlo .. vhi, from the
** surface's derivatives at five levels on each column (a level the
** surface cannot be evaluated at is passed over). */
Shape PairShape(const Surf &S, double ua, double ub, double vlo, double vhi) {
  Shape sh;
  if (!(S.su > 0) || !(S.sv > 0)) return sh;
  gdx_point D[GDX_SD_ROWS * GDX_SD_COLS];
  auto dot = [](const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  for (int j = 0; j <= 4; j++) {
    const double v = S.FoldV(vlo + (vhi - vlo) * j / 4);
    for (const double u : {ua, ub}) {
      if (gdx_EvalSurfaceDerivs(GDX_PARM_NORMALISED, S.s, std::fmin(std::fmax(S.FoldU(u), 0.0), 1.0),
                                std::fmin(std::fmax(v, 0.0), 1.0), 2, D))
        continue;
      double Su[3], Sv[3], Svv[3], e[3];
      for (int k = 0; k < 3; k++) {
        Su[k] = D[GDX_SD(1, 0)][k] * S.su;
        Sv[k] = D[GDX_SD(0, 1)][k] * S.sv;
        Svv[k] = D[GDX_SD(0, 2)][k] * S.sv * S.sv;
      }
      /* e: Su without its part along Sv. */
      const double vv = dot(Sv, Sv), uv = dot(Su, Sv);
      for (int k = 0; k < 3; k++) e[k] = Su[k] * vv - Sv[k] * uv;
      const double len = std::sqrt(dot(e, e));
      if (!(len > 1e-12 * std::sqrt(dot(Su, Su)) * vv) || !std::isfinite(len)) continue;
      for (double &x : e) x /= len;
      sh.bulge = std::fmax(sh.bulge, std::fabs(dot(Svv, e)));
      sh.gap = std::fmin(sh.gap, (ub - ua) * dot(Su, e));
    }
  }
  return sh;
}

/* The edges active between column c and the next: those of `active`
** still running, then those starting at c. */
MSG_ID Advance(const Grow<Edge> &edges, int32_t c, int32_t *next, Grow<int32_t> &active, Grow<int32_t> &kept) {
  MSG_ID st = 0;
  kept.n = 0;
  for (int32_t i = 0; !st && i < active.n; i++)
    if (edges.p[active.p[i]].c1 > c) st = kept.Push(active.p[i]);
  for (; !st && *next < edges.n && edges.p[*next].c0 == c; ++*next) st = kept.Push(*next);
  active.Swap(kept);
  return st;
}

/* ---- First pass: the columns ---------------------------------------- */

/* Where two edges cross strictly between columns a and b (their values
** l and r at the two columns), the u of the crossing. */
double CrossingU(double ua, double ub, double la, double ra, double lb, double rb) {
  const double dl = la - lb, dr = ra - rb;
  return ua + (ub - ua) * (dl / (dl - dr));
}

/* Columns between ua and ub (exclusive) so that the chord of every row
** between two neighbouring columns lies within tol of the surface, tested
** on five rows from vlo to vhi; bisected at most `depth` times. */
MSG_ID SplitForTolerance(const Surf &S, double ua, double ub, double vlo, double vhi, double tol, int depth,
                         Grow<double> &extra) {
  if (depth <= 0) return 0;
  const double um = ua + (ub - ua) / 2;
  if (!(um > ua && um < ub)) return 0;
  bool within = true;
  for (int j = 0; within && j <= 4; j++) {
    const double v = vlo + (vhi - vlo) * j / 4;
    double A[3], B[3], M[3];
    if (!S.At(ua, v, A) || !S.At(ub, v, B) || !S.At(um, v, M)) return 0;
    double d = 0;
    for (int k = 0; k < 3; k++) d += (M[k] - (A[k] + B[k]) / 2) * (M[k] - (A[k] + B[k]) / 2);
    within = d <= tol * tol;
  }
  if (within) return 0;
  MSG_ID st = SplitForTolerance(S, ua, um, vlo, vhi, tol, depth - 1, extra);
  if (!st) st = extra.Push(um);
  if (!st) st = SplitForTolerance(S, um, ub, vlo, vhi, tol, depth - 1, extra);
  return st;
}

/* The u of the columns to add between the boundary points' columns:
** where two edges cross between them (so that no pair of columns holds a
** crossing), at most `budget` of those, and where the rows' chords would
** leave the tolerance. */
MSG_ID ExtraColumns(const Surf &S, const Grow<Edge> &edges, const double (*uv)[2], const Grow<double> &cu,
                    double tol, int64_t budget, Grow<double> &extra) {
  Grow<int32_t> active, kept;
  struct Ends {
    double l, r;
  };
  Grow<Ends> ends;
  Grow<int32_t> order;
  int32_t next = 0;
  MSG_ID st = 0;
  int64_t crossings = 0;
  for (int32_t c = 0; !st && c + 1 < cu.n; c++) {
    if ((st = Advance(edges, c, &next, active, kept))) break;
    if (!active.n) continue;
    ends.n = order.n = 0;
    double vlo = INFINITY, vhi = -INFINITY;
    for (int32_t i = 0; !st && i < active.n; i++) {
      const Edge &e = edges.p[active.p[i]];
      const Ends x = {EdgeV(e, uv, cu.p, c), EdgeV(e, uv, cu.p, c + 1)};
      vlo = std::fmin(vlo, std::fmin(x.l, x.r));
      vhi = std::fmax(vhi, std::fmax(x.l, x.r));
      if (!(st = ends.Push(x))) st = order.Push(i);
    }
    if (st) break;
    /* Crossings: the pairs that the order on the left and the order on
    ** the right disagree about, found by insertion into the order on the
    ** right (each step past a neighbour is one crossing). */
    std::sort(order.p, order.p + order.n, [&](int32_t a, int32_t b) {
      return ends.p[a].l < ends.p[b].l || (ends.p[a].l == ends.p[b].l && ends.p[a].r < ends.p[b].r);
    });
    const int32_t first = extra.n;
    for (int32_t i = 1; !st && i < order.n; i++)
      for (int32_t j = i; !st && j > 0; j--) {
        const Ends &a = ends.p[order.p[j - 1]], &b = ends.p[order.p[j]];
        if (!(a.r > b.r) || Level(a.r, b.r) || Level(a.l, b.l)) break;
        if (crossings++ < budget) {
          const double u = CrossingU(cu.p[c], cu.p[c + 1], a.l, a.r, b.l, b.r);
          if (u > cu.p[c] && u < cu.p[c + 1]) st = extra.Push(u);
        }
        std::swap(order.p[j - 1], order.p[j]);
      }
    if (st) break;
    /* The tolerance, between each two columns of the pair. */
    if (tol > 0.0 && vhi > vlo) {
      std::sort(extra.p + first, extra.p + extra.n);
      const int32_t last = extra.n;
      double ua = cu.p[c];
      for (int32_t k = first; !st && k <= last; k++) {
        const double ub = k < last ? extra.p[k] : cu.p[c + 1];
        st = SplitForTolerance(S, ua, ub, vlo, vhi, tol, 20, extra);
        ua = ub;
      }
    }
  }
  return st;
}

/* ---- Second pass: runs and strips ------------------------------------ */

/* The iso-line at the folded column u from a to b (a < b) appended; in a
** closed direction v runs within [0, 2] and pairs keep it continuous past
** 1.  Pieces after the first lose their first point, which the piece
** before ends on. */
MSG_ID SamplePiece(const Surf &S, double u, double a, double b) {
  auto piece = [&](double lo, double hi, double shift) {
    const int32_t from = gdx__approx_top->count;
    MSG_ID st = gdx__SampleSurfaceIsoLine(GDX_PARM_NORMALISED, S.s, 0, u, lo, hi);
    gdx_approx_ws *ws = gdx__approx_top;
    if (!st && shift != 0.0 && ws->parms)
      for (int32_t i = from; i < ws->count; i++) ws->parms[i][1] += shift;
    return st;
  };
  if (!S.closed_v || b <= 1.0) return piece(S.closed_v ? std::fmax(a, 0.0) : a, b, 0.0);
  if (a >= 1.0) return piece(a - 1.0, std::fmin(b, 2.0) - 1.0, 1.0);
  MSG_ID st = piece(std::fmax(a, 0.0), 1.0, 0.0);
  if (st) return st;
  gdx__approx_top->count--;
  return piece(0.0, std::fmin(b, 2.0) - 1.0, 1.0);
}

/* Point i of the workspace moved to (u, v) (u kept beside the column's
** folded fu), its model point the surface's there. */
MSG_ID PutRunPoint(const Surf &S, double u, double v, double cu, double fu, int32_t i) {
  double P[3];
  MSG_ID st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, S.s, S.FoldU(u), S.FoldV(v), P);
  if (st) return st;
  gdx_approx_ws *ws = gdx__approx_top;
  for (int k = 0; k < 3; k++) ws->points[i][k] = P[k];
  if (ws->parms) {
    ws->parms[i][0] = fu + (u - cu);
    ws->parms[i][1] = v;
  }
  return 0;
}

/* The column's piece from a to b (a < b) through the values of `rows`
** inside it (the points of the column before, rising), each interval
** halved until its chord's middle lies within tol of the surface; the
** line's own sampling where no value of `rows` falls inside.  Sharing
** the column before's values makes the strip between them rungs across
** (a point level with a point), which stay turned like du x dv however
** close the columns are, where chords of their own would bulge past the
** other column. */
MSG_ID SampleShared(const Surf &S, double u, double fu, double a, double b, const Grow<double> &rows, double tol) {
  const double *end = rows.p + rows.n;
  const double *lo = std::upper_bound((const double *)rows.p, end, a), *hi = std::lower_bound(lo, end, b);
  while (lo < hi && Level(*lo, a)) lo++;
  while (hi > lo && Level(hi[-1], b)) hi--;
  if (lo == hi || !(tol > 0.0)) return SamplePiece(S, fu, a, b);
  auto put = [&](double v, const double P[3]) {
    MSG_ID st = gdx__ReserveApproxPnts(1);
    if (st) return st;
    gdx__PutSurfPnt(P, fu, S.FoldV(v), 0.0, 0.0, 1.0, 1.0);
    gdx_approx_ws *ws = gdx__approx_top;
    if (ws->parms) ws->parms[ws->count - 1][1] = v;
    return (MSG_ID)0;
  };
  /* Points after x up to y (y included), halving while the chord leaves
  ** the tolerance. */
  auto interval = [&](auto &self, double x, const double X[3], double y, const double Y[3], int depth) -> MSG_ID {
    const double m = x + (y - x) / 2;
    double M[3];
    if (depth > 0 && m > x && m < y && S.At(u, m, M)) {
      double d = 0;
      for (int k = 0; k < 3; k++) d += (M[k] - (X[k] + Y[k]) / 2) * (M[k] - (X[k] + Y[k]) / 2);
      if (d > tol * tol) {
        MSG_ID st = self(self, x, X, m, M, depth - 1);
        return st ? st : self(self, m, M, y, Y, depth - 1);
      }
    }
    return put(y, Y);
  };
  double x = a, X[3];
  MSG_ID st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, S.s, S.FoldU(u), S.FoldV(a), X);
  if (!st) st = put(a, X);
  for (const double *k = lo; !st && k <= hi; k++) {
    const double y = k < hi ? *k : b;
    double Y[3];
    if ((st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, S.s, S.FoldU(u), S.FoldV(y), Y))) break;
    st = interval(interval, x, X, y, Y, 20);
    x = y;
    for (int c = 0; c < 3; c++) X[c] = Y[c];
  }
  return st;
}

/* One column: its intervals merged into runs, each run sampled through
** its break values (the interval ends and the boundary points on it, pv
** the np boundary points of the column, sorted here) with chords no
** longer than `chord`; boundary points keep their own (u, v). */
MSG_ID SampleColumn(const Surf &S, const double (*uv)[2], const int32_t *loop_end, double u, Grow<Span> &spans,
                    Cut *pv, int np, double tol_v, const Grow<double> &prev, double tol, Breaks &out,
                    Grow<double> &rows) {
  rows.n = 0;
  out.v.n = out.at.n = 0;
  std::sort(pv, pv + np, [](const Cut &a, const Cut &b) { return a.v < b.v || (a.v == b.v && a.id < b.id); });
  std::sort(spans.p, spans.p + spans.n, [](const Span &x, const Span &y) {
    return x.lo < y.lo || (x.lo == y.lo && x.hi < y.hi);
  });
  Grow<Cut> cuts;
  const double fu = S.FoldU(u);
  MSG_ID st = 0;
  for (int32_t i = 0; !st && i < spans.n;) {
    double lo = spans.p[i].lo, hi = spans.p[i].hi;
    int32_t j = i + 1;
    for (; j < spans.n && spans.p[j].lo <= hi + tol_v; j++) hi = std::fmax(hi, spans.p[j].hi);
    /* Break values of the run, rising; one point for values that are
    ** one, a boundary point's own where there is one. */
    cuts.n = 0;
    for (int32_t k = i; !st && k < j; k++)
      if (!(st = cuts.Push({spans.p[k].lo, spans.p[k].ilo}))) st = cuts.Push({spans.p[k].hi, spans.p[k].ihi});
    const Cut *from = std::upper_bound(pv, pv + np, lo, [](double x, const Cut &c) { return x < c.v; });
    for (const Cut *k = from; !st && k < pv + np && k->v < hi; k++) st = cuts.Push(*k);
    if (st) break;
    std::sort(cuts.p, cuts.p + cuts.n, [](const Cut &a, const Cut &b) { return a.v < b.v || (a.v == b.v && a.id > b.id); });
    int32_t m = 0;
    for (int32_t k = 0; k < cuts.n; k++) {
      const Cut x = {std::fmin(std::fmax(cuts.p[k].v, lo), hi), cuts.p[k].id};
      if (m > 0 && Level(x.v, cuts.p[m - 1].v)) {
        if (cuts.p[m - 1].id < 0) cuts.p[m - 1].id = x.id;
      } else {
        cuts.p[m++] = x;
      }
    }
    /* Where two boundary points of the run are the ends of a loop edge,
    ** the run keeps to that edge: the cuts between them lie on it. */
    auto place = [&](int32_t k, double *pu, double *pvv) {
      *pu = u;
      *pvv = cuts.p[k].v;
      if (cuts.p[k].id >= 0) {
        *pu = uv[cuts.p[k].id][0];
        *pvv = uv[cuts.p[k].id][1];
        return true;
      }
      int32_t a = k - 1, b = k + 1;
      while (a >= 0 && cuts.p[a].id < 0) a--;
      while (b < m && cuts.p[b].id < 0) b++;
      if (a < 0 || b >= m) return false;
      const int32_t ia = std::min(cuts.p[a].id, cuts.p[b].id), ib = std::max(cuts.p[a].id, cuts.p[b].id);
      if (ib != ia + 1 || ib >= loop_end[ia]) return false;
      const double *A = uv[cuts.p[a].id], *B = uv[cuts.p[b].id];
      if (!(B[1] != A[1])) return false;
      *pu = A[0] + (B[0] - A[0]) * ((cuts.p[k].v - A[1]) / (B[1] - A[1]));
      return *pu != u;
    };
    auto put = [&](int32_t k, int32_t i) {
      double pu, pvv;
      return place(k, &pu, &pvv) ? PutRunPoint(S, pu, pvv, u, fu, i) : 0;
    };
    /* The points. */
    gdx_approx_ws *ws = gdx__approx_top;
    /* The run's first point: the line sampler moves the workspace's run
    ** start to each piece it samples. */
    const int32_t first = ws->run_start = ws->count;
    if (m == 1) {
      double P[3];
      if (!(st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, S.s, fu, S.FoldV(lo), P)) &&
          !(st = gdx__ReserveApproxPnts(1))) {
        gdx__PutSurfPnt(P, fu, S.FoldV(lo), 0.0, 0.0, 1.0, 1.0);
        ws = gdx__approx_top;
        if (ws->parms) ws->parms[ws->count - 1][1] = lo;
        st = put(0, ws->count - 1);
        if (!st && !(st = out.v.Push(lo))) st = out.at.Push(ws->count - 1);
      }
    }
    for (int32_t k = 0; !st && k + 1 < m; k++) {
      if (k > 0) gdx__approx_top->count--;
      const int32_t at = gdx__approx_top->count;
      if ((st = out.v.Push(cuts.p[k].v)) || (st = out.at.Push(at))) break;
      if ((st = SampleShared(S, u, fu, cuts.p[k].v, cuts.p[k + 1].v, prev, tol))) break;
      st = put(k, at);
      if (!st && k + 2 == m) st = put(k + 1, gdx__approx_top->count - 1);
    }
    if (!st && m > 1 && !(st = out.v.Push(cuts.p[m - 1].v))) st = out.at.Push(gdx__approx_top->count - 1);
    /* The values the next column shares: the run's points but its break
    ** values, which belong to this column's boundary points (passed on,
    ** they would gather from column to column). */
    ws = gdx__approx_top;
    for (int32_t k = first, b = 0; !st && ws->parms && k < ws->count; k++) {
      const double v = ws->parms[k][1];
      while (b < m && cuts.p[b].v < v && !Level(cuts.p[b].v, v)) b++;
      if (b < m && Level(cuts.p[b].v, v)) continue;
      st = rows.Push(v);
    }
    if (!st) st = gdx__EndApproxRun();
    i = j;
  }
  return st;
}

/* The points of a ladder: on the line of loop edge e, at the levels of
** the points from .. to (inclusive, rising) of a column, as a run of their
** own (pairs beside the column cu folded to fu); their indices are pushed
** to `into`. */
MSG_ID LadderPoints(const Surf &S, const double (*uv)[2], const Edge &e, int32_t from, int32_t to, double cu,
                    double fu, Grow<int32_t> &into) {
  if (from > to) return 0;
  MSG_ID st = gdx__ReserveApproxPnts((int64_t)to - from + 1);
  if (st) return st;
  gdx_approx_ws *ws = gdx__approx_top;
  ws->run_start = ws->count;
  const double *P = uv[e.p], *Q = uv[e.q];
  for (int32_t i = from; !st && i <= to; i++) {
    ws = gdx__approx_top;
    const double v = ws->parms[i][1];
    const double u = P[0] + (Q[0] - P[0]) * ((v - P[1]) / (Q[1] - P[1]));
    double X[3];
    if ((st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, S.s, S.FoldU(u), S.FoldV(v), X))) break;
    gdx__PutSurfPnt(X, fu + (u - cu), v, 0.0, 0.0, 1.0, 1.0);
    st = into.Push(gdx__approx_top->count - 1);
  }
  return st ? st : gdx__EndApproxRun();
}

/* The strip of trapezoid t between the column left (its points from a0
** to a1) and the column right (b0 to b1), with ladders where a side
** reaches past the other's end along a loop edge and a fan from that end
** could turn over (shape). */
MSG_ID Strip(const Surf &S, const double (*uv)[2], const Grow<Edge> &edges, const Trap &t, int32_t a0, int32_t a1,
             int32_t b0, int32_t b1, double cu, double fu, const Shape &shape, double vtol, Grow<int32_t> &left,
             Grow<int32_t> &right) {
  left.n = right.n = 0;
  MSG_ID st = 0;
  auto level = [](int32_t i) { return gdx__approx_top->parms[i][1]; };
  /* The points of a side strictly between its end e0 (exclusive) and the
  ** value x, stepping by `step` (+1 up from a bottom end, -1 down from a
  ** top one); the first and last index of the stretch. */
  auto stretch = [&](int32_t e0, int32_t e1, int step, double x, int32_t *first, int32_t *last) {
    *first = e0 + step;
    *last = e0;
    for (int32_t i = e0 + step; step > 0 ? i <= e1 : i >= e1; i += step) {
      const double v = level(i);
      if (Level(v, x) || (step > 0 ? v > x : v < x)) break;
      *last = i;
    }
    if (step < 0) std::swap(*first, *last);
    return *first <= *last;
  };
  int32_t f, l;
  const bool ladders = gdx__approx_top->parms != nullptr;
  /* Bottom: the lower side's points below the other's end get a ladder
  ** on the bottom edge, ahead of the other side. */
  Grow<int32_t> *bottom_to = nullptr, *top_to = nullptr;
  int32_t bf = 0, bl = -1, tf = 0, tlast = -1;
  if (ladders && shape.Fans(std::fabs(t.br - t.bl))) {
    if (t.bl < t.br && stretch(a0, a1, 1, t.br, &f, &l)) bottom_to = &right, bf = f, bl = l;
    if (t.br < t.bl && stretch(b0, b1, 1, t.bl, &f, &l)) bottom_to = &left, bf = f, bl = l;
  }
  if (ladders && shape.Fans(std::fabs(t.tr - t.tl))) {
    if (t.tl > t.tr && stretch(a1, a0, -1, t.tr, &f, &l)) top_to = &right, tf = f, tlast = l;
    if (t.tr > t.tl && stretch(b1, b0, -1, t.tl, &f, &l)) top_to = &left, tf = f, tlast = l;
  }
  if (bottom_to) st = LadderPoints(S, uv, edges.p[t.eb], bf, bl, cu, fu, *bottom_to);
  for (int32_t i = a0; !st && i <= a1; i++) st = left.Push(i);
  for (int32_t i = b0; !st && i <= b1; i++) st = right.Push(i);
  if (!st && top_to) st = LadderPoints(S, uv, edges.p[t.et], tf, tlast, cu, fu, *top_to);
  if (st) return st;
  return gdx__LinkStripPoints(left.p, left.n, right.p, right.n, vtol);
}

/* BADEDGEINTER at warning level, once (printed at once under the
** settings' word 18). */
void WarnCrossing(MSG_ID *warning) {
  if (*warning) return;
  const int print = gdx__approx_top->settings && gdx__approx_top->settings->report_off_surface;
  *warning = print ? msg_IssuePrint(0, GDX_BADEDGEINTER, GDX__WARNING) : msg_Issue(0, GDX_BADEDGEINTER, GDX__WARNING);
}

}  // namespace

MSG_ID gdx__SweepCBSColumns(int flags, MDA_PTR surface, int loops, const int32_t *counts, const double (*uv)[2],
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

  Surf S;
  S.s = surface;
  {
    int closed_u, closed_v;
    double r[4];
    MSG_ID st = gdx_GetSurfaceClosed(0, surface, &closed_u, &closed_v);
    if (!st) st = gdx_GetSurfaceParmRange(0, surface, r);
    if (st) return st;
    S.closed_u = closed_u != 0;
    S.closed_v = closed_v != 0;
    if (std::isfinite(r[1] - r[0]) && std::isfinite(r[3] - r[2])) {
      S.su = std::fabs(r[1] - r[0]);
      S.sv = std::fabs(r[3] - r[2]);
    }
  }

  /* Boundary points by u, then by index; columns through them, each at
  ** its first point's u (the points keep their own). */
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
    for (; j < total && rec[j].u - c <= tol_u; j++) col_of[(int32_t)rec[j].index] = cu.n;
    if (!(st = cu.Push(c))) st = col_first.Push(i);
    i = j;
  }
  if (!st) st = col_first.Push(total);
  if (st) return st;
  if (cu.n < 2) return msg_Issue(0, GDX_ZEROAREASURFACE, GDX__ERROR);

  /* Loop edges that leave their column, by the column they start on.
  ** Loop 0 is the outer loop and the others holes, whichever way they
  ** were given: inside the outer loop counts 1, inside a hole -1. */
  Grow<Edge> edges;
  for (int l = 0, start = 0; !st && l < loops; start += counts[l++]) {
    double area = 0;
    for (int32_t k = start; k + 1 < start + counts[l]; k++)
      area += (uv[k][0] - uv[start][0]) * (uv[k + 1][1] - uv[start][1]) -
              (uv[k + 1][0] - uv[start][0]) * (uv[k][1] - uv[start][1]);
    const int turn = (l == 0) == (area >= 0) ? 1 : -1;
    for (int32_t k = start; !st && k + 1 < start + counts[l]; k++) {
      Edge e = {k, k + 1, col_of[k], col_of[k + 1], turn};
      if (e.c0 == e.c1) continue;
      if (e.c0 > e.c1) e = {e.q, e.p, e.c1, e.c0, -turn};
      st = edges.Push(e);
    }
  }
  if (st) return st;
  std::sort(edges.p, edges.p + edges.n, [](const Edge &a, const Edge &b) {
    return a.c0 < b.c0 || (a.c0 == b.c0 && a.p < b.p);
  });

  /* Columns where edges cross and where the tolerance asks for them,
  ** merged with the boundary points' columns. */
  {
    const gdx_approx_ws *ws = gdx__approx_top;
    const double tol = ws->method == GDX_APPROX_TOLERANCE && ws->tolerance > 0.0 ? ws->tolerance : 0.0;
    Grow<double> extra;
    if ((st = ExtraColumns(S, edges, uv, cu, tol, 16 * (int64_t)total + 1024, extra))) return st;
    if (extra.n) {
      std::sort(extra.p, extra.p + extra.n);
      Grow<double> all;
      Grow<int32_t> first, moved; /* moved: each old column's new index */
      int32_t k = 0;
      for (int32_t c = 0; !st && c < cu.n; c++) {
        /* Added columns hold no boundary point: empty ranges. */
        for (; !st && k < extra.n && extra.p[k] < cu.p[c]; k++)
          if (all.n == 0 || extra.p[k] > all.p[all.n - 1])
            if (!(st = all.Push(extra.p[k]))) st = first.Push(col_first.p[c]);
        while (k < extra.n && extra.p[k] == cu.p[c]) k++;
        if (!st && !(st = moved.Push(all.n)) && !(st = all.Push(cu.p[c]))) st = first.Push(col_first.p[c]);
      }
      if (!st) st = first.Push(total);
      if (st) return st;
      for (int32_t i = 0; i < total; i++) col_of[i] = moved.p[col_of[i]];
      for (int32_t i = 0; i < edges.n; i++) {
        edges.p[i].c0 = moved.p[edges.p[i].c0];
        edges.p[i].c1 = moved.p[edges.p[i].c1];
      }
      cu.Swap(all);
      col_first.Swap(first);
    }
  }
  const int32_t C = cu.n;
  gdx__Scratch<Cut> pv;
  gdx__Scratch<int32_t> loop_end; /* the end (exclusive) of each point's loop */
  if ((st = pv.Alloc(3 * (size_t)(total ? total : 1))) || (st = loop_end.Alloc(total ? total : 1))) return st;
  for (int l = 0, start = 0; l < loops; start += counts[l++])
    for (int32_t k = start; k < start + counts[l]; k++) loop_end[k] = start + counts[l];

  Grow<int32_t> active, kept;
  Grow<Trap> before, after; /* trapezoids left and right of the column */
  Shape shape_before, shape_after;
  Grow<Span> spans;
  Breaks left, here;
  Grow<int32_t> left_side, right_side;
  Grow<double> rows_left, rows_here, rows_first; /* v of every point of the column before, this one, the first */
  const double tol = gdx__approx_top->method == GDX_APPROX_TOLERANCE ? gdx__approx_top->tolerance : 0.0;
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
      if ((st = Advance(edges, c, &next, active, kept))) break;
      keyed.n = 0;
      for (int32_t i = 0; !st && i < active.n; i++) {
        const Edge &e = edges.p[active.p[i]];
        st = keyed.Push({EdgeV(e, uv, cu.p, c) + EdgeV(e, uv, cu.p, c + 1), active.p[i]});
      }
      if (st) break;
      std::sort(keyed.p, keyed.p + keyed.n, [](const Keyed &a, const Keyed &b) {
        return a.mid < b.mid || (a.mid == b.mid && a.e < b.e);
      });
      /* The edges in order on both columns (no crossing left between
      ** them), an even count, and the winding 0 or 1 everywhere;
      ** otherwise the loops cross or are open.  Crossing loops keep the
      ** region they bound by the even-odd rule; a stretch whose edges do
      ** not pair up stays empty. */
      bool paired = keyed.n % 2 == 0;
      int wind = 0;
      double pl = -INFINITY, pr = -INFINITY;
      for (int32_t i = 0; paired && i < keyed.n; i++) {
        const Edge &e = edges.p[keyed.p[i].e];
        const double l = EdgeV(e, uv, cu.p, c), r = EdgeV(e, uv, cu.p, c + 1);
        paired = (l >= pl || Level(l, pl)) && (r >= pr || Level(r, pr));
        pl = std::fmax(l, pl);
        pr = std::fmax(r, pr);
        wind += e.wind;
        const bool level = i + 1 < keyed.n && Level(l, EdgeV(edges.p[keyed.p[i + 1].e], uv, cu.p, c)) &&
                           Level(r, EdgeV(edges.p[keyed.p[i + 1].e], uv, cu.p, c + 1));
        if (!level && wind != 0 && wind != 1) WarnCrossing(&warning);
      }
      if (!paired) {
        WarnCrossing(&warning);
      } else {
        for (int32_t i = 0; !st && i + 1 < keyed.n; i += 2) {
          const Edge &b = edges.p[keyed.p[i].e], &t = edges.p[keyed.p[i + 1].e];
          Trap z;
          z.bl = EdgeV(b, uv, cu.p, c, &z.ibl);
          z.tl = EdgeV(t, uv, cu.p, c, &z.itl);
          z.br = EdgeV(b, uv, cu.p, c + 1, &z.ibr);
          z.tr = EdgeV(t, uv, cu.p, c + 1, &z.itr);
          z.eb = keyed.p[i].e;
          z.et = keyed.p[i + 1].e;
          st = after.Push(z);
        }
      }
    }
    shape_after = Shape();
    if (after.n) {
      double vlo = INFINITY, vhi = -INFINITY;
      for (int32_t i = 0; i < after.n; i++) {
        vlo = std::fmin(vlo, std::fmin(after.p[i].bl, after.p[i].br));
        vhi = std::fmax(vhi, std::fmax(after.p[i].tl, after.p[i].tr));
      }
      shape_after = PairShape(S, cu.p[c], cu.p[c + 1], vlo, vhi);
    }
    /* The column: the right sides of the trapezoids before it and the left
    ** sides of those after it. */
    spans.n = 0;
    for (int32_t i = 0; !st && i < before.n; i++)
      st = spans.Push({before.p[i].br, before.p[i].tr, before.p[i].ibr, before.p[i].itr});
    for (int32_t i = 0; !st && i < after.n; i++)
      st = spans.Push({after.p[i].bl, after.p[i].tl, after.p[i].ibl, after.p[i].itl});
    /* The column's boundary points, and a point at the v of each
    ** boundary point of a neighbouring column that holds points off its
    ** u (boundary points keep their own u, off their column's by up to
    ** tol_u): the strips on both sides meet each at its own level
    ** instead of fanning across it from afar, which could turn a facet
    ** over. */
    int np = 0;
    for (int32_t k = col_first.p[c]; k < col_first.p[c + 1]; k++) pv[np++] = {rec[k].v, (int32_t)rec[k].index};
    for (int32_t d = c - 1; d <= c + 1; d += 2) {
      if (d < 0 || d >= C) continue;
      bool off = false;
      for (int32_t k = col_first.p[d]; !off && k < col_first.p[d + 1]; k++) off = rec[k].u != cu.p[d];
      for (int32_t k = col_first.p[d]; off && k < col_first.p[d + 1]; k++) pv[np++] = {rec[k].v, -1};
    }
    /* The last column of a full turn round a closed u is the first one
    ** again: it takes the first one's values, so the two meet point for
    ** point. */
    const bool seam = c > 0 && c + 1 == C && S.closed_u && Level(cu.p[c] - cu.p[0], 1.0);
    if (!st)
      st = SampleColumn(S, uv, loop_end.p, cu.p[c], spans, pv.p, np, tol_v, seam ? rows_first : rows_left, tol,
                        here, rows_here);
    for (int32_t k = 0; !st && c == 0 && k < rows_here.n; k++) st = rows_first.Push(rows_here.p[k]);
    /* The strips between the column before and this one. */
    for (int32_t i = 0; !st && i < before.n; i++) {
      const Trap &t = before.p[i];
      st = Strip(S, uv, edges, t, left.Nearest(t.bl), left.Nearest(t.tl), here.Nearest(t.br), here.Nearest(t.tr),
                 cu.p[c - 1], S.FoldU(cu.p[c - 1]), shape_before, tol_v, left_side, right_side);
    }
    shape_before = shape_after;
    before.Swap(after);
    left.v.Swap(here.v);
    left.at.Swap(here.at);
    rows_left.Swap(rows_here);
  }
  return st ? st : warning;
}
