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
** leave the column the further the more they are produced.  Hence
** boundary points closer in u than a few such bulges gather onto one
** column (while that moves nothing but their u), so that columns stand
** further apart than their chords bulge; a column is sampled at the
** values of the column before (halved where its own chords ask for
** more), and columns that still stand closer than that take each other's
** values, so the strip between them is rungs from a point to a level
** one; and where a loop edge joins the two columns across a stretch of
** one of them, the strip steps along points of that edge at the
** stretch's levels (a ladder) instead of fanning from the edge's end.
**
** Round a closed direction's seam the two sides of the seam are one line
** of the surface and must meet point for point: a full turn round a
** closed u ends on a column that takes every value of the first, the
** seam's columns and rows keep their points at their own places, and a
** run's ends keep their values.  The seam's columns and rows are where
** the face meets itself -- its first and last column, its least and
** greatest v a period apart -- wherever the natural boundary put them:
** the surface's own seam (u or v = 0, 1, 2) may lie inside the face,
** where it is a line like any other.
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
  int32_t arrive; /* -2 - its index when q lies off its column (beside it), else -1 */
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

/* A value at which a column's run has a point, and what stands there:
** a boundary point (its index), -1 (an interval's end between a loop
** edge's ends), an edge's arrive mark (below -1: where it meets the
** column's line on its way to a point beside it), or kLevelOnly (the
** level of a boundary point of a neighbouring column). */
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
** between its ends.  An edge whose end q lies beside its column (u
** above the column's) meets the column's line before q: there, and
** *id is the edge's arrive mark. */
double EdgeV(const Edge &e, const double (*uv)[2], const double *cu, int32_t c, int32_t *id = nullptr) {
  if (id) *id = c == e.c0 ? e.p : c == e.c1 ? (e.arrive < -1 ? e.arrive : e.q) : -1;
  if (c == e.c0) return uv[e.p][1];
  if (c == e.c1 && e.arrive == -1) return uv[e.q][1];
  const double *P = uv[e.p], *Q = uv[e.q];
  return P[1] + (Q[1] - P[1]) * ((cu[c] - P[0]) / (Q[0] - P[0]));
}

/* Whether two values of v count as one (an edge met at its neighbour's
** end, a crossing found again after its column was put in). */
bool Level(double a, double b) { return std::fabs(a - b) <= 1e-12 * (1.0 + std::fabs(a) + std::fabs(b)); }
/* Values closer than gdx__kCBSSame are one (points so near would make
** facets of no size, edges that meet themselves). */
const double kSame = gdx__kCBSSame;
bool Same(double a, double b) { return std::fabs(a - b) <= kSame; }

/* A cut of a column at the level of a neighbour's boundary point. */
const int32_t kLevelOnly = INT32_MIN;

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
  /* The rows where the face meets itself across a closed v: the least and
  ** the greatest v of its loops when they lie a period apart (the outer
  ** loop then runs along both, one line of the surface); none otherwise.
  ** The surface's own seam (v = 0, 1 or 2) is an ordinary row wherever it
  ** lies inside the face. */
  bool seam_rows = false;
  double row_lo = 0, row_hi = 0;
  bool SeamRow(double v) const { return seam_rows && (v == row_lo || v == row_hi); }
  double FoldU(double x) const { return closed_u ? Fold(x) : x; }
  double FoldV(double x) const { return closed_v ? Fold(x) : x; }
  bool At(double u, double v, double P[3]) const {
    return gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, s, FoldU(u), FoldV(v), P) == 0;
  }
};

double Dot(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/* The surface's first derivatives and the second along v at (u, v), per
** normalised value; false where it cannot be evaluated. */
bool ColumnDerivs(const Surf &S, double u, double v, double Su[3], double Sv[3], double Svv[3]) {
  gdx_point D[GDX_SD_ROWS * GDX_SD_COLS];
  if (gdx_EvalSurfaceDerivs(GDX_PARM_NORMALISED, S.s, std::fmin(std::fmax(S.FoldU(u), 0.0), 1.0),
                            std::fmin(std::fmax(S.FoldV(v), 0.0), 1.0), 2, D))
    return false;
  for (int k = 0; k < 3; k++) {
    Su[k] = D[GDX_SD(1, 0)][k] * S.su;
    Sv[k] = D[GDX_SD(0, 1)][k] * S.sv;
    Svv[k] = D[GDX_SD(0, 2)][k] * S.sv * S.sv;
  }
  return true;
}

/* How far beside the column boundary points may gather onto it, as
** normalised u, from the surface's derivatives there: four times what a
** chord within the tolerance bulges sideways (the part of its sagitta
** across the column, the sagitta at most tol), so that gathered columns
** stand further apart than any chord of theirs bulges.  0 where no chord
** bulges sideways. */
double SidewaysWidth(const double Su[3], const double Sv[3], const double Svv[3], double tol) {
  const double vv = Dot(Sv, Sv);
  if (!(tol > 0.0) || !(vv > 0.0)) return 0.0;
  /* e across the column; k the column's curvature vector. */
  double e[3], k[3];
  const double along = Dot(Su, Sv) / vv, a = Dot(Svv, Sv) / vv;
  for (int i = 0; i < 3; i++) {
    e[i] = Su[i] - along * Sv[i];
    k[i] = (Svv[i] - a * Sv[i]) / vv;
  }
  const double across = std::sqrt(Dot(e, e)), kk = std::sqrt(Dot(k, k));
  if (!(across > 0.0) || !(kk > 0.0) || !std::isfinite(across) || !std::isfinite(kk)) return 0.0;
  const double sideways = std::fabs(Dot(k, e)) / across;
  return 4.0 * tol * (sideways / kk) / across;
}

/* The gathering width at (u, v) (0 where the surface cannot say). */
double GatherWidth(const Surf &S, double u, double v, double tol) {
  double Su[3], Sv[3], Svv[3];
  if (!(tol > 0.0) || !(S.su > 0) || !(S.sv > 0) || !ColumnDerivs(S, u, v, Su, Sv, Svv)) return 0.0;
  return SidewaysWidth(Su, Sv, Svv, tol);
}

/* What the strips between two neighbouring columns risk: gap, the least
** distance across from one column to the other within the tangent plane,
** and bulge, the largest curvature of the columns within the tangent
** plane (|S_vv . e| per normalised v, e the unit tangent across them);
** width, the widest gathering width of the two. */
struct Shape {
  double gap = INFINITY, bulge = 0, width = 0;
  /* Whether a fan from one side's end over a stretch dv of the other
  ** side could reach behind its chords (a chord's line, produced, leaves
  ** the column by up to bulge dv^2 / 2 over the stretch). */
  bool Fans(double dv) const { return bulge * dv * dv > gap; }
};

/* The shape of the pair of columns ua < ub over vlo .. vhi, from the
** surface's derivatives at five levels on each column (a level the
** surface cannot be evaluated at is passed over). */
Shape PairShape(const Surf &S, double ua, double ub, double vlo, double vhi, double tol) {
  Shape sh;
  if (!(S.su > 0) || !(S.sv > 0)) return sh;
  for (int j = 0; j <= 4; j++) {
    const double v = vlo + (vhi - vlo) * j / 4;
    for (const double u : {ua, ub}) {
      double Su[3], Sv[3], Svv[3], e[3];
      if (!ColumnDerivs(S, u, v, Su, Sv, Svv)) continue;
      sh.width = std::fmax(sh.width, SidewaysWidth(Su, Sv, Svv, tol));
      /* e: Su without its part along Sv. */
      const double vv = Dot(Sv, Sv), uv = Dot(Su, Sv);
      for (int k = 0; k < 3; k++) e[k] = Su[k] * vv - Sv[k] * uv;
      const double len = std::sqrt(Dot(e, e));
      if (!(len > 1e-12 * std::sqrt(Dot(Su, Su)) * vv) || !std::isfinite(len)) continue;
      for (double &x : e) x /= len;
      sh.bulge = std::fmax(sh.bulge, std::fabs(Dot(Svv, e)));
      sh.gap = std::fmin(sh.gap, (ub - ua) * Dot(Su, e));
    }
  }
  return sh;
}

/* The boundary points gathered onto one column: the sweep takes them at
** the column's u, the output at their own.  A point joins only while
** that moves nothing but their u: the loop edges between gathered points
** (standing along the column once gathered), and the stretch of the
** column's line that an edge from a column before runs along to a point
** beside it, neither overlap nor pass a gathered point, and no two
** gathered points stand at one v.  So a loop's top or bottom, where its
** edges turn back in v, ends a column. */
struct Gather {
  const double (*uv)[2] = nullptr;
  const int32_t *loop_start = nullptr, *loop_end = nullptr;
  int32_t *mark = nullptr; /* per point: the group it joined */
  int32_t group = 0;
  struct Seg {
    double lo, hi;
  };
  Grow<int32_t> pts;
  Grow<Seg> segs;
  /* The point k stands for (a loop's closing point is its first). */
  int32_t Canon(int32_t k) const {
    const int32_t s = loop_start[k];
    return k + 1 == loop_end[k] && k > s && uv[k][0] == uv[s][0] && uv[k][1] == uv[s][1] ? s : k;
  }
  double u0 = 0; /* the column's u */
  void Start(double u) {
    group++;
    u0 = u;
    pts.n = segs.n = 0;
  }
  /* Back to where it stood with n points and s stretches gathered. */
  void Back(int32_t n, int32_t s) {
    for (int32_t x = n; x < pts.n; x++) mark[pts.p[x]] = 0;
    pts.n = n;
    segs.n = s;
  }
  MSG_ID Try(int32_t k, bool *joined) {
    *joined = true;
    const int32_t c = Canon(k), s = loop_start[k], e = loop_end[k];
    if (mark[c] == group) return 0;
    /* A bounded number of points a column (each joining is checked
    ** against those gathered before). */
    if (pts.n >= 256) {
      *joined = false;
      return 0;
    }
    const double v = uv[c][1];
    Seg fresh[2];
    int nf = 0;
    {
      /* Edges to gathered points stand along the column; an edge from a
      ** column before to a point beside this one meets the column's line
      ** first, and runs along it from there to the point.  A closed
      ** loop's neighbours wrap past its closing point. */
      const bool closed = e - s >= 3 && uv[e - 1][0] == uv[s][0] && uv[e - 1][1] == uv[s][1];
      const int32_t prev = closed ? (c == s ? e - 2 : c - 1) : c - 1, next = closed ? (c + 2 == e ? s : c + 1) : c + 1;
      for (const int32_t n : {prev, next}) {
        if (n < s || n >= e || n == c || (nf == 1 && n == prev)) continue;
        if (mark[n] == group) {
          fresh[nf++] = {std::fmin(v, uv[n][1]), std::fmax(v, uv[n][1])};
        } else if (uv[n][0] < u0 && !Same(uv[c][0], u0)) {
          const double x = uv[n][1] + (v - uv[n][1]) * ((u0 - uv[n][0]) / (uv[c][0] - uv[n][0]));
          if (x != v) fresh[nf++] = {std::fmin(v, x), std::fmax(v, x)};
        }
      }
    }
    auto overlap = [](const Seg &a, const Seg &b) { return a.lo < b.hi && b.lo < a.hi; };
    auto inside = [](const Seg &a, double x) { return a.lo < x && x < a.hi; };
    bool ok = !(nf == 2 && overlap(fresh[0], fresh[1]));
    for (int f = 0; ok && f < nf; f++) {
      ok = fresh[f].lo < fresh[f].hi;
      for (int32_t i = 0; ok && i < segs.n; i++) ok = !overlap(fresh[f], segs.p[i]);
      for (int32_t i = 0; ok && i < pts.n; i++) ok = !inside(fresh[f], uv[pts.p[i]][1]);
    }
    for (int32_t i = 0; ok && i < segs.n; i++) ok = !inside(segs.p[i], v);
    for (int32_t i = 0; ok && i < pts.n; i++)
      ok = (!Same(uv[pts.p[i]][1], v) && !Level(uv[pts.p[i]][1], v)) || (uv[pts.p[i]][0] == uv[c][0] && uv[pts.p[i]][1] == v);
    if (!ok) {
      *joined = false;
      return 0;
    }
    mark[c] = group;
    MSG_ID st = pts.Push(c);
    for (int f = 0; !st && f < nf; f++) st = segs.Push(fresh[f]);
    return st;
  }
};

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
** leave the tolerance.  `found` receives the crossings, and the middle of
** each pair of columns where the loops fold without crossing. */
MSG_ID ExtraColumns(const Surf &S, const Grow<Edge> &edges, const double (*uv)[2], const Grow<double> &cu,
                    const Grow<double> &cmax, double tol, int64_t budget, Grow<double> &extra, Grow<double> &found) {
  Grow<int32_t> active, kept;
  struct Ends {
    double l, r;
  };
  Grow<Ends> ends;
  Grow<int32_t> order;
  int32_t next = 0;
  MSG_ID st = 0;
  int64_t crossings = 0;
  found.n = 0;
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
    /* A gathered point that passed an edge spanning its column folds the
    ** loops there although none cross: the winding leaves 0 and 1.  Told
    ** as a crossing, so that the columns are found again without
    ** gathering. */
    int wind = 0;
    bool folded = false;
    for (int32_t i = 0; i < order.n; i++) {
      const Ends &x = ends.p[order.p[i]];
      wind += edges.p[active.p[order.p[i]]].wind;
      const bool level = i + 1 < order.n && Level(x.l, ends.p[order.p[i + 1]].l) && Level(x.r, ends.p[order.p[i + 1]].r);
      folded = folded || (!level && wind != 0 && wind != 1);
    }
    if (folded && (st = found.Push(0.5 * (cu.p[c] + cu.p[c + 1])))) break;
    const int32_t first = extra.n;
    for (int32_t i = 1; !st && i < order.n; i++)
      for (int32_t j = i; !st && j > 0; j--) {
        const Ends &a = ends.p[order.p[j - 1]], &b = ends.p[order.p[j]];
        if (!(a.r > b.r) || Level(a.r, b.r) || Level(a.l, b.l)) break;
        if (crossings++ < budget) {
          const double u = CrossingU(cu.p[c], cu.p[c + 1], a.l, a.r, b.l, b.r);
          if (u > cu.p[c] && u < cu.p[c + 1] && !(st = extra.Push(u))) st = found.Push(u);
        }
        std::swap(order.p[j - 1], order.p[j]);
      }
    if (st) break;
    /* The tolerance, between each two columns of the pair. */
    if (tol > 0.0 && vhi > vlo) {
      std::sort(extra.p + first, extra.p + extra.n);
      const int32_t last = extra.n;
      double ua = cmax.p[c];
      for (int32_t k = first; !st && k <= last; k++) {
        const double ub = k < last ? extra.p[k] : cu.p[c + 1];
        st = SplitForTolerance(S, ua, ub, vlo, vhi, tol, 20, extra);
        ua = ub;
      }
    }
  }
  return st;
}

/* The values column c is cut at into pv: its boundary points, and a
** level at the v of each boundary point of a neighbouring column that
** holds points off its u (boundary points keep their own u, off their
** column's by up to the gathering width): the strips on both sides meet
** each at its own level instead of fanning across it from afar, which
** could turn a facet over.  With `levels`, all of them as levels only. */
MSG_ID ColumnCuts(const gdx_tess_sort_rec *rec, const int32_t *col_first, const double *cu, int32_t C, int32_t c,
                  bool levels, Grow<Cut> &pv) {
  MSG_ID st = 0;
  for (int32_t k = col_first[c]; !st && k < col_first[c + 1]; k++)
    st = pv.Push({rec[k].v, levels ? kLevelOnly : (int32_t)rec[k].index});
  for (int32_t d = c - 1; !st && d <= c + 1; d += 2) {
    if (d < 0 || d >= C) continue;
    bool off = false;
    for (int32_t k = col_first[d]; !off && k < col_first[d + 1]; k++) off = rec[k].u != cu[d];
    for (int32_t k = col_first[d]; !st && off && k < col_first[d + 1]; k++) st = pv.Push({rec[k].v, kLevelOnly});
  }
  return st;
}

/* The shapes of the pairs of neighbouring columns, and the levels a
** column takes from the columns near it.  A chord of a column bulges
** sideways past the points of a neighbour that stands closer than the
** gathering width, and a strip fanning from one side's point over a
** stretch of the other's turns its facets over; sampled at the same
** levels, the strips between them are rungs, turned like du x dv however
** close the columns are.  A column takes the values that the columns
** near it are cut at (their boundary points, where their edges meet
** them, the levels of their off neighbours): those of the chain of close
** neighbours on either side while they stand within the chain's widest
** gathering width.  Round a full turn the chains run on across the seam,
** whose two columns are one.  Per column the range [from, to) of
** `levels`: the neighbours' values nearest first, at most kNearLevels a
** column, and no more than `budget` in all -- where the windows would
** take more, every column takes its nearest ones up to one count, the
** most that keeps them within it. */
struct Neighbours {
  Grow<Shape> shape; /* of columns c and c + 1 */
  Grow<int32_t> from, to;
  Grow<double> levels;
};
const int32_t kNearLevels = 4096;

MSG_ID FindNearLevels(const Surf &S, const Grow<Edge> &edges, const double (*uv)[2], const Grow<double> &cu,
                      const Grow<double> &cmax, const gdx_tess_sort_rec *rec, const int32_t *col_first, double tol,
                      bool full, int64_t budget, Neighbours &out) {
  const int32_t C = cu.n;
  MSG_ID st = 0;
  out.shape.n = out.from.n = out.to.n = out.levels.n = 0;
  for (int32_t c = 0; !st && c < C; c++)
    if (!(st = out.from.Push(0))) st = out.to.Push(0);
  /* The pairs' shapes over the v their edges span. */
  Grow<int32_t> active, kept;
  int32_t next = 0;
  for (int32_t c = 0; !st && c + 1 < C; c++) {
    if ((st = Advance(edges, c, &next, active, kept))) break;
    double vlo = INFINITY, vhi = -INFINITY;
    for (int32_t i = 0; i < active.n; i++) {
      const Edge &e = edges.p[active.p[i]];
      const double l = EdgeV(e, uv, cu.p, c), r = EdgeV(e, uv, cu.p, c + 1);
      vlo = std::fmin(vlo, std::fmin(l, r));
      vhi = std::fmax(vhi, std::fmax(l, r));
    }
    st = out.shape.Push(active.n ? PairShape(S, cu.p[c], cu.p[c + 1], vlo, vhi, tol) : Shape());
  }
  if (st || !(tol > 0.0) || C < 2) return st;
  auto close = [&](int32_t c) { return cu.p[c + 1] - cmax.p[c] < out.shape.p[c].width; };
  /* Each column's own values (of columns with a close neighbour), sorted,
  ** one of each level; the seam's two columns hold both's. */
  Grow<double> own, values;
  Grow<int32_t> own_lo, own_hi;
  Grow<Cut> cuts;
  active.n = 0;
  next = 0;
  for (int32_t c = 0; !st && c < C; c++) {
    const bool shares = (c > 0 && close(c - 1)) || (c + 1 < C && close(c)) ||
                        (full && (c == 0 || c == C - 1) && (close(0) || close(C - 2)));
    const int32_t at = own.n;
    /* active: the edges between c - 1 and c, then between c and c + 1. */
    for (int32_t i = 0; !st && shares && c > 0 && i < active.n; i++)
      st = own.Push(EdgeV(edges.p[active.p[i]], uv, cu.p, c));
    if (!st && c + 1 < C) st = Advance(edges, c, &next, active, kept);
    for (int32_t i = 0; !st && shares && c + 1 < C && i < active.n; i++)
      st = own.Push(EdgeV(edges.p[active.p[i]], uv, cu.p, c));
    cuts.n = 0;
    if (!st && shares) st = ColumnCuts(rec, col_first, cu.p, C, c, true, cuts);
    for (int32_t i = 0; !st && i < cuts.n; i++) st = own.Push(cuts.p[i].v);
    if (full && c == C - 1)
      for (int32_t k = own_lo.p[0]; !st && k < own_hi.p[0]; k++) {
        const double x = own.p[k]; /* own may move as it grows */
        st = own.Push(x);
      }
    if (st) break;
    std::sort(own.p + at, own.p + own.n);
    int32_t m = at;
    for (int32_t i = at; i < own.n; i++)
      if (m == at || !Level(own.p[i], own.p[m - 1])) own.p[m++] = own.p[i];
    own.n = m;
    if ((st = own_lo.Push(at)) || (st = own_hi.Push(m))) break;
  }
  if (st) return st;
  if (full) own_lo.p[0] = own_lo.p[C - 1], own_hi.p[0] = own_hi.p[C - 1];
  /* Column c's window: the chains of close neighbours on either side
  ** within their widest width (a step past the seam moves u by a turn),
  ** taken nearest first while their values stay within cap; pushed to
  ** `values` when push, counted in *n.  Cut short, a window keeps the
  ** neighbours nearest the column, and the next column's window keeps
  ** much the same. */
  struct Side {
    int32_t d;
    double w, turn;
    bool done;
  };
  auto window = [&](int32_t c, int64_t cap, bool push, int64_t *n) -> MSG_ID {
    Side side[2] = {{c, 0.0, 0.0, false}, {c, 0.0, 0.0, false}}; /* rightwards, leftwards */
    *n = 0;
    for (int32_t steps = 0; steps < 2 * C; steps++) {
      int32_t next[2] = {0, 0};
      double apart[2] = {0.0, 0.0}, width[2] = {0.0, 0.0}, turn[2] = {0.0, 0.0};
      for (int s = 0; s < 2; s++) {
        Side &k = side[s];
        if (k.done) continue;
        const int step = s == 0 ? 1 : -1;
        int32_t pair = step > 0 ? k.d : k.d - 1, e = k.d + step;
        turn[s] = k.turn;
        if (full && step > 0 && k.d == C - 1) pair = 0, e = 1, turn[s] += 1;
        if (full && step < 0 && k.d == 0) pair = C - 2, e = C - 2, turn[s] -= 1;
        k.done = pair < 0 || pair + 1 >= C || e < 0 || e >= C || !close(pair);
        if (k.done) continue;
        width[s] = std::fmax(k.w, out.shape.p[pair].width);
        apart[s] = step > 0 ? cu.p[e] + turn[s] - cmax.p[c] : cu.p[c] - (cmax.p[e] + turn[s]);
        next[s] = e;
        k.done = !(apart[s] < width[s]);
      }
      if (side[0].done && side[1].done) break;
      const int s = side[0].done || (!side[1].done && apart[1] < apart[0]) ? 1 : 0;
      const int32_t e = next[s];
      if (*n + own_hi.p[e] - own_lo.p[e] > cap) break;
      *n += own_hi.p[e] - own_lo.p[e];
      for (int32_t k = own_lo.p[e]; push && k < own_hi.p[e]; k++) {
        MSG_ID r = values.Push(own.p[k]);
        if (r) return r;
      }
      side[s].d = e;
      side[s].w = width[s];
      side[s].turn = turn[s];
    }
    return 0;
  };
  /* Each column's window at its fullest (at most kNearLevels values),
  ** then the most that every column may take so that all of them stay
  ** within the budget.  Cut short alike, neighbouring columns keep
  ** sharing their values; served in turn until the budget ran out, the
  ** columns after took none, and the strip between the last served and
  ** the first bare one fanned from the bare one's few points over the
  ** other's hundreds, turning them over where they stand closer than a
  ** chord bulges. */
  Grow<int64_t> full_n;
  for (int32_t c = 0; !st && c < C - (full ? 1 : 0); c++) {
    int64_t n = 0;
    if (!(st = window(c, kNearLevels, false, &n))) st = full_n.Push(n);
  }
  if (st) return st;
  auto taken = [&](int64_t cap) {
    int64_t sum = 0;
    for (int32_t c = 0; c < full_n.n; c++) sum += std::min(full_n.p[c], cap);
    return sum;
  };
  int64_t cap = kNearLevels;
  if (taken(cap) > budget) {
    int64_t lo = 0, hi = kNearLevels;
    while (hi - lo > 1) {
      const int64_t mid = lo + (hi - lo) / 2;
      (taken(mid) <= budget ? lo : hi) = mid;
    }
    cap = lo;
  }
  /* The seam's last column takes every value of its first, its window
  ** included. */
  for (int32_t c = 0; !st && c < full_n.n; c++) {
    values.n = 0;
    int64_t n = 0;
    if (!full_n.p[c] || (st = window(c, cap, true, &n)) || !values.n) continue;
    std::sort(values.p, values.p + values.n);
    out.from.p[c] = out.levels.n;
    for (int32_t i = 0; !st && i < values.n; i++)
      if (i == 0 || !Level(values.p[i], values.p[i - 1])) st = out.levels.Push(values.p[i]);
    out.to.p[c] = out.levels.n;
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
** halved until its chord's middle lies within tol of the surface.  Where
** no value of `rows` falls inside: its two ends when the surface at the
** quarters lies within tol of the chord, else the line's own sampling
** (whose points the columns after then share; the line's least count
** would add one to every short piece, column after column).  Sharing
** the column before's values makes the strip between them rungs across
** (a point level with a point), which stay turned like du x dv however
** close the columns are, where chords of their own would bulge past the
** other column. */
MSG_ID SampleShared(const Surf &S, double u, double fu, double a, double b, const Grow<double> &rows, double tol,
                    bool exact) {
  const double *end = rows.p + rows.n;
  const double *lo = std::upper_bound((const double *)rows.p, end, a), *hi = std::lower_bound(lo, end, b);
  while (lo < hi && (Level(*lo, a) || Same(*lo, a))) lo++;
  while (hi > lo && (Level(hi[-1], b) || Same(hi[-1], b))) hi--;
  if (!(tol > 0.0) && !exact) return SamplePiece(S, fu, a, b);
  auto put = [&](double v, const double P[3]) {
    MSG_ID st = gdx__ReserveApproxPnts(1);
    if (st) return st;
    gdx__PutSurfPnt(P, fu, S.FoldV(v), 0.0, 0.0, 1.0, 1.0);
    gdx_approx_ws *ws = gdx__approx_top;
    if (ws->parms) ws->parms[ws->count - 1][1] = v;
    return (MSG_ID)0;
  };
  if (exact) {
    double A[3], B[3];
    MSG_ID st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, S.s, S.FoldU(u), S.FoldV(a), A);
    if (!st) st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, S.s, S.FoldU(u), S.FoldV(b), B);
    if (!st) st = put(a, A);
    return st ? st : put(b, B);
  }
  if (lo == hi) {
    double A[3], B[3];
    bool flat = S.At(u, a, A) && S.At(u, b, B);
    for (int k = 1; flat && k <= 3; k++) {
      double M[3], d = 0;
      flat = S.At(u, a + (b - a) * k / 4, M);
      for (int c = 0; flat && c < 3; c++) {
        const double off = M[c] - (A[c] + (B[c] - A[c]) * k / 4);
        d += off * off;
      }
      flat = flat && d <= tol * tol;
    }
    if (!flat) return SamplePiece(S, fu, a, b);
    MSG_ID st = put(a, A);
    return st ? st : put(b, B);
  }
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
** the np values the column is cut at, sorted here) and the values of the
** column before (prev); boundary points keep their own (u, v), and the
** points of a run between two ends of one loop edge (a boundary point,
** or where an edge meets the column on its way to a point beside it) lie
** on that edge.  rows receives the values the next column shares. */
MSG_ID SampleColumn(const Surf &S, const double (*uv)[2], const int32_t *loop_start, const int32_t *loop_end,
                    const Grow<Edge> &edges, double u, Grow<Span> &spans,
                    Cut *pv, int np, double tol_v, const Grow<double> &prev, double tol, bool exact, Breaks &out,
                    Grow<double> &rows) {
  rows.n = 0;
  out.v.n = out.at.n = 0;
  std::sort(pv, pv + np, [](const Cut &a, const Cut &b) { return a.v < b.v || (a.v == b.v && a.id < b.id); });
  std::sort(spans.p, spans.p + spans.n, [](const Span &x, const Span &y) {
    return x.lo < y.lo || (x.lo == y.lo && x.hi < y.hi);
  });
  Grow<Cut> cuts;
  const double fu = S.FoldU(u);
  /* Whether boundary points a and b are the ends of one loop edge: a
  ** loop neighbour of either lies where the other does (a loop's closing
  ** point is its first, loops may touch at a point). */
  auto Neighbours = [&](int32_t a, int32_t b) {
    auto at = [&](int32_t x, int32_t y) { return uv[x][0] == uv[y][0] && uv[x][1] == uv[y][1]; };
    if (at(a, b)) return false;
    for (const int32_t p : {a, b}) {
      const int32_t q = p == a ? b : a, s = loop_start[p], e = loop_end[p];
      if ((p > s && at(p - 1, q)) || (p + 1 < e && at(p + 1, q))) return true;
      /* Past the closing point, which repeats the first. */
      if (e - s >= 3 && at(e - 1, s) && ((p == s && at(e - 2, q)) || (p == e - 1 && at(s + 1, q)))) return true;
    }
    return false;
  };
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
      /* Values closer than kSame are one; the place kept: a boundary
      ** point's own, else where an edge meets the column on its way to a
      ** point beside it, else an interval's end, else a level.  But the
      ** run's ends stay where they are (across a closed v's seam a run's
      ** end meets the column's other end): a point that would take an
      ** end's place stands beside it.  An end on a row where the face
      ** meets itself across a closed v (its seam rows, wherever the
      ** natural boundary put them) keeps its own value against anything
      ** not exactly there, and a boundary point any distance from it
      ** stands beside it: taken as one within the rounding, the row on
      ** one side of the seam would lose a point the row on the other side
      ** keeps (a slit). */
      Cut *y = m > 0 ? &cuts.p[m - 1] : nullptr;
      auto rank = [](int32_t id) { return id >= 0 ? 3 : id == kLevelOnly ? 0 : id < -1 ? 2 : 1; };
      const bool lo_seam = y && y->v == lo && S.SeamRow(lo), hi_seam = x.v == hi && S.SeamRow(hi);
      const bool beside = y && ((x.v != y->v && (lo_seam || hi_seam) && (x.id >= 0 || y->id >= 0)) ||
                                (!Level(x.v, y->v) && ((y->v == lo && rank(x.id) > rank(y->id)) ||
                                                       (x.v == hi && rank(x.id) <= rank(y->id)))));
      if (y && !beside && (Level(x.v, y->v) || Same(x.v, y->v))) {
        if (x.v != y->v && (lo_seam || hi_seam) ? hi_seam : rank(x.id) > rank(y->id)) *y = x;
      } else {
        cuts.p[m++] = x;
      }
    }
    /* Where two ends of the run's stretch are the ends of one loop edge,
    ** the run keeps to that edge: the points between them lie on it. */
    auto on_edge = [&](int32_t a, int32_t b, double v, double *pu) {
      while (a >= 0 && (cuts.p[a].id == -1 || cuts.p[a].id == kLevelOnly)) a--;
      while (b < m && (cuts.p[b].id == -1 || cuts.p[b].id == kLevelOnly)) b++;
      if (a < 0 || b >= m) return false;
      const int32_t ia = cuts.p[a].id, ib = cuts.p[b].id;
      /* An end: a boundary point, or where an edge meets the column. */
      double A[2] = {u, cuts.p[a].v}, B[2] = {u, cuts.p[b].v};
      if (ia >= 0) A[0] = uv[ia][0], A[1] = uv[ia][1];
      if (ib >= 0) B[0] = uv[ib][0], B[1] = uv[ib][1];
      auto arrives = [&](int32_t crossing, int32_t point) {
        const int32_t q = edges.p[-2 - crossing].q;
        return uv[q][0] == uv[point][0] && uv[q][1] == uv[point][1];
      };
      const bool edge = ia >= 0 && ib >= 0   ? Neighbours(ia, ib)
                        : ia < -1 && ib >= 0 ? arrives(ia, ib)
                        : ib < -1 && ia >= 0 ? arrives(ib, ia)
                                             : false;
      if (!edge || !(B[1] != A[1])) return false;
      *pu = A[0] + (B[0] - A[0]) * ((v - A[1]) / (B[1] - A[1]));
      return *pu != u;
    };
    auto place = [&](int32_t k, double *pu, double *pvv) {
      *pu = u;
      *pvv = cuts.p[k].v;
      if (cuts.p[k].id >= 0) {
        *pu = uv[cuts.p[k].id][0];
        *pvv = uv[cuts.p[k].id][1];
        return true;
      }
      return (cuts.p[k].id == -1 || cuts.p[k].id == kLevelOnly) && on_edge(k - 1, k + 1, cuts.p[k].v, pu);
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
      if ((st = SampleShared(S, u, fu, cuts.p[k].v, cuts.p[k + 1].v, prev, tol, exact))) break;
      for (int32_t i = at + 1; !st && i + 1 < gdx__approx_top->count; i++) {
        double pu;
        const double v = gdx__approx_top->parms ? gdx__approx_top->parms[i][1] : 0.0;
        if (gdx__approx_top->parms && on_edge(k, k + 1, v, &pu)) st = PutRunPoint(S, pu, v, u, fu, i);
      }
      if (!st) st = put(k, at);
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
    /* The pair as it stands: stored, it would be clamped into the unit
    ** square, and a ladder past a closed v's seam (v up to 2) or beside
    ** a column at the end of u would land on the square's side. */
    gdx__PutSurfPnt(X, fu, S.FoldV(v), 0.0, 0.0, 1.0, 1.0);
    ws = gdx__approx_top;
    ws->parms[ws->count - 1][0] = fu + (u - cu);
    ws->parms[ws->count - 1][1] = v;
    st = into.Push(ws->count - 1);
  }
  return st ? st : gdx__EndApproxRun();
}

/* The strip of trapezoid t between the column left (its points from a0
** to a1) and the column right (b0 to b1), with ladders where a side
** reaches past the other's end along a loop edge and a fan from that end
** could turn over (shape). */
MSG_ID Strip(const Surf &S, const double (*uv)[2], const Grow<Edge> &edges, const Trap &t, int32_t a0, int32_t a1,
             int32_t b0, int32_t b1, double cu, double fu, double fu_r, const Shape &shape, double vtol,
             Grow<int32_t> &left, Grow<int32_t> &right) {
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
  /* Whether points first .. last of a side (its column at folded u fx)
  ** include one beside the column: a fan from the other side's end over
  ** them could cross them. */
  auto beside = [&](int32_t first, int32_t last, double fx) {
    for (int32_t i = first; i <= last; i++)
      if (gdx__approx_top->parms[i][0] != fx) return true;
    return false;
  };
  /* Bottom: the lower side's points below the other's end get a ladder
  ** on the bottom edge, ahead of the other side. */
  Grow<int32_t> *bottom_to = nullptr, *top_to = nullptr;
  int32_t bf = 0, bl = -1, tf = 0, tlast = -1;
  const bool fan_bottom = shape.Fans(std::fabs(t.br - t.bl)), fan_top = shape.Fans(std::fabs(t.tr - t.tl));
  if (ladders) {
    if (t.bl < t.br && stretch(a0, a1, 1, t.br, &f, &l) && (fan_bottom || beside(f, l, fu))) bottom_to = &right, bf = f, bl = l;
    if (t.br < t.bl && stretch(b0, b1, 1, t.bl, &f, &l) && (fan_bottom || beside(f, l, fu_r))) bottom_to = &left, bf = f, bl = l;
    if (t.tl > t.tr && stretch(a1, a0, -1, t.tr, &f, &l) && (fan_top || beside(f, l, fu))) top_to = &right, tf = f, tlast = l;
    if (t.tr > t.tl && stretch(b1, b0, -1, t.tl, &f, &l) && (fan_top || beside(f, l, fu_r))) top_to = &left, tf = f, tlast = l;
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
  gdx__Scratch<int32_t> loop_start, loop_end, mark; /* each point's loop (its first point, its end) */
  if ((st = loop_start.Alloc(total ? total : 1)) || (st = loop_end.Alloc(total ? total : 1)) ||
      (st = mark.Alloc(total ? total : 1)))
    return st;
  for (int l = 0, start = 0; l < loops; start += counts[l++])
    for (int32_t k = start; k < start + counts[l]; k++) {
      loop_start[k] = start;
      loop_end[k] = start + counts[l];
    }
  const double tol = gdx__approx_top->method == GDX_APPROX_TOLERANCE && gdx__approx_top->tolerance > 0.0
                         ? gdx__approx_top->tolerance
                         : 0.0;
  Grow<double> cu, cmax; /* each column's u, and the largest u of its points */
  Grow<int32_t> col_first; /* first record of each column, and the end */
  Grow<Edge> edges;
  /* The columns, gathering boundary points near each other onto one
  ** (merge) or only those whose u differ by rounding. */
  Grow<double> crossings; /* where edges cross between the columns */
  /* Whether the loops make a full turn round a closed u, and whether
  ** record x stands on its first or its last column (the seam); whether
  ** it stands on the seam of a closed v, whose two rows meet point for
  ** point only where each point keeps to a column at its own u. */
  const bool turn = S.closed_u && total > 1 && Level(rec[total - 1].u - rec[0].u, 1.0);
  auto at_seam = [&](int32_t x) {
    return turn && (rec[x].u - rec[0].u <= tol_u || rec[total - 1].u - rec[x].u <= tol_u);
  };
  if (S.closed_v && total > 0) {
    double lo = uv[0][1], hi = uv[0][1];
    for (int32_t i = 1; i < total; i++) lo = std::fmin(lo, uv[i][1]), hi = std::fmax(hi, uv[i][1]);
    S.seam_rows = Level(hi - lo, 1.0);
    S.row_lo = lo;
    S.row_hi = hi;
  }
  auto on_row = [&](int32_t x) { return S.SeamRow(rec[x].v); };
  auto columns = [&](bool merge) -> MSG_ID {
    cu.n = cmax.n = col_first.n = edges.n = 0;
    for (int32_t k = 0; k < total; k++) mark[k] = 0;
    Gather gather;
    gather.uv = uv;
    gather.loop_start = loop_start.p;
    gather.loop_end = loop_end.p;
    gather.mark = mark.p;
    MSG_ID st = 0;
    for (int32_t i = 0; !st && i < total;) {
      const double c = rec[i].u;
      /* The two columns of a full turn take only the points at their own
      ** u, so that each is the other a turn away, point for point. */
      const bool seam = at_seam(i);
      const double w = seam ? tol_u : merge ? std::fmax(tol_u, GatherWidth(S, rec[i].u, rec[i].v, tol)) : 0.0;
      gather.Start(c);
      /* Point j joins unless it would fold the gathered points (or it
      ** stands on a column of a full turn, or on a seam row). */
      auto join = [&](int32_t x, bool *joined) -> MSG_ID {
        *joined = (seam || !at_seam(x)) && (!on_row(x) || rec[x].u - c <= tol_u);
        bool ok = true;
        MSG_ID r = *joined ? gather.Try((int32_t)rec[x].index, &ok) : 0;
        *joined = *joined && (ok || seam || Same(rec[x].u, c));
        return r;
      };
      /* The points from j on within reach of the column.  A point that
      ** cannot join ends the column before every point at its u: points at
      ** one u stand on one column (a loop's closing point on its first's,
      ** whose loop would otherwise open between the two columns).  So do
      ** points whose u differ by less than kSame one from the next (the
      ** points of a loop edge along a column, their u rounded apart: split
      ** between two columns, the edge would zigzag from one to the other
      ** with strips of no width between them), unless they are the
      ** column's own. */
      auto take = [&](int32_t *j, double reach, bool *joined) -> MSG_ID {
        int32_t from = *j, pts = gather.pts.n, segs = gather.segs.n;
        int32_t chain = from, chain_pts = pts, chain_segs = segs;
        auto linked = [&](int32_t x) { return !seam && x > chain && Same(rec[x].u, rec[x - 1].u); };
        for (; *j < total && (rec[*j].u - c <= reach || (!seam && Same(rec[*j].u, c)) || linked(*j)); ++*j) {
          if (*j > from && rec[*j].u != rec[*j - 1].u) {
            from = *j, pts = gather.pts.n, segs = gather.segs.n;
            if (!Same(rec[*j].u, rec[*j - 1].u)) chain = from, chain_pts = pts, chain_segs = segs;
          }
          MSG_ID r = join(*j, joined);
          if (r) return r;
          if (*joined) continue;
          if (chain > i) from = chain, pts = chain_pts, segs = chain_segs;
          gather.Back(pts, segs);
          *j = from;
          break;
        }
        return 0;
      };
      int32_t j = i;
      bool joined = true;
      st = take(&j, w, &joined);
      /* A column that must end soon after its width (a loop's top or
      ** bottom, the seam) takes the points up to there: the next column
      ** then stands its width away, not a hair's breadth. */
      if (!st && joined && j < total && merge && !seam) {
        const int32_t kept_pts = gather.pts.n, kept_segs = gather.segs.n;
        int32_t k = j;
        st = take(&k, 1.5 * w, &joined);
        if (!st && (joined && k < total)) {
          gather.Back(kept_pts, kept_segs);
        } else {
          j = k;
        }
      }
      for (int32_t k = i; k < j; k++) col_of[(int32_t)rec[k].index] = cu.n;
      if (!st && !(st = cu.Push(c)) && !(st = cmax.Push(rec[j - 1].u))) st = col_first.Push(i);
      i = j;
    }
    if (!st) st = col_first.Push(total);
    if (st) return st;
    if (cu.n < 2) return msg_Issue(0, GDX_ZEROAREASURFACE, GDX__ERROR);

    /* Loop edges that leave their column, by the column they start on.
    ** Loop 0 is the outer loop and the others holes, whichever way they
    ** were given: inside the outer loop counts 1, inside a hole -1. */
    for (int l = 0, start = 0; !st && l < loops; start += counts[l++]) {
      double area = 0;
      for (int32_t k = start; k + 1 < start + counts[l]; k++)
        area += (uv[k][0] - uv[start][0]) * (uv[k + 1][1] - uv[start][1]) -
                (uv[k + 1][0] - uv[start][0]) * (uv[k][1] - uv[start][1]);
      const int turn = (l == 0) == (area >= 0) ? 1 : -1;
      for (int32_t k = start; !st && k + 1 < start + counts[l]; k++) {
        Edge e = {k, k + 1, col_of[k], col_of[k + 1], turn, -1};
        if (e.c0 == e.c1) continue;
        if (e.c0 > e.c1) e = {e.q, e.p, e.c1, e.c0, -turn, -1};
        st = edges.Push(e);
      }
    }
    if (st) return st;
    std::sort(edges.p, edges.p + edges.n, [](const Edge &a, const Edge &b) {
      return a.c0 < b.c0 || (a.c0 == b.c0 && a.p < b.p);
    });
    /* An edge to a point beside its column meets the column's line first
    ** (where that is a level of its own). */
    for (int32_t i = 0; i < edges.n; i++) {
      Edge &e = edges.p[i];
      if (Same(uv[e.q][0], cu.p[e.c1])) continue;
      e.arrive = -2 - i;
      if (Same(EdgeV(e, uv, cu.p, e.c1), uv[e.q][1])) e.arrive = -1;
    }

    /* Columns where edges cross and where the tolerance asks for them,
    ** merged with the boundary points' columns (not within a column's
    ** gathered points). */
    Grow<double> extra;
    if ((st = ExtraColumns(S, edges, uv, cu, cmax, tol, 16 * (int64_t)total + 1024, extra, crossings))) return st;
    if (!extra.n) return st;
    std::sort(extra.p, extra.p + extra.n);
    Grow<double> all, allmax;
    Grow<int32_t> first, moved; /* moved: each old column's new index */
    int32_t k = 0;
    for (int32_t c = 0; !st && c < cu.n; c++) {
      /* Added columns hold no boundary point: empty ranges. */
      for (; !st && k < extra.n && extra.p[k] < cu.p[c]; k++)
        if (all.n == 0 || extra.p[k] > allmax.p[allmax.n - 1])
          if (!(st = all.Push(extra.p[k])) && !(st = allmax.Push(extra.p[k]))) st = first.Push(col_first.p[c]);
      while (k < extra.n && extra.p[k] <= cmax.p[c]) k++;
      if (!st && !(st = moved.Push(all.n)) && !(st = all.Push(cu.p[c])) && !(st = allmax.Push(cmax.p[c])))
        st = first.Push(col_first.p[c]);
    }
    if (!st) st = first.Push(total);
    if (st) return st;
    for (int32_t i = 0; i < total; i++) col_of[i] = moved.p[col_of[i]];
    for (int32_t i = 0; i < edges.n; i++) {
      edges.p[i].c0 = moved.p[edges.p[i].c0];
      edges.p[i].c1 = moved.p[edges.p[i].c1];
    }
    cu.Swap(all);
    cmax.Swap(allmax);
    col_first.Swap(first);
    return st;
  };
  /* Loops that cross are covered even-odd between columns where no edges
  ** cross; gathered points could hide a crossing, so there none are
  ** gathered.  Nor where gathering folded loops that do not cross. */
  if ((st = columns(tol > 0.0))) return st;
  if (crossings.n && tol > 0.0 && (st = columns(false))) return st;
  const int32_t C = cu.n;
  Grow<Cut> pv; /* the values a column is cut at */

  Grow<int32_t> active, kept;
  Grow<Trap> before, after; /* trapezoids left and right of the column */
  Shape shape_before, shape_after;
  Grow<Span> spans;
  Breaks left, here;
  Grow<int32_t> left_side, right_side;
  Grow<double> rows_left, rows_here, rows_first; /* v of every point of the column before, this one, the first */
  struct Keyed {
    double mid;
    int32_t e;
  };
  Grow<Keyed> keyed;
  int32_t next = 0;
  MSG_ID warning = 0;
  const bool full = C > 1 && S.closed_u && Level(cu.p[C - 1] - cu.p[0], 1.0);
  Neighbours nb;
  if ((st = FindNearLevels(S, edges, uv, cu, cmax, rec.p, col_first.p, tol, full, 32 * (int64_t)total + 65536, nb)))
    return st;
  /* The columns of a chain of close neighbours that ends on the last
  ** column of a full turn, within the chain's widest width of it (and
  ** those a bulge from the chain's first), are sampled at the first
  ** column's values, as that last column is: taking the values of the
  ** columns before them instead, their chords would bulge past the last
  ** column's points (a ladder of facets turned over beside the seam). */
  int32_t tail = C;
  if (full && tol > 0.0) {
    double w = 0;
    for (int32_t d = C - 2; d > 0 && cu.p[d + 1] - cmax.p[d] < nb.shape.p[d].width; d--) {
      w = std::fmax(w, nb.shape.p[d].width);
      /* Past the chain's width a column still joins while it stands
      ** closer to the next than a chord bulges sideways (a quarter of the
      ** width): sampled apart from it, the strip between them would be a
      ** ladder of facets turned over. */
      if (!(cu.p[C - 1] - cmax.p[d] < w) && !(cu.p[d + 1] - cmax.p[d] < 0.25 * nb.shape.p[d].width)) break;
      tail = d;
    }
  }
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
    shape_after = c + 1 < C ? nb.shape.p[c] : Shape();
    /* The column: the right sides of the trapezoids before it and the left
    ** sides of those after it. */
    spans.n = 0;
    for (int32_t i = 0; !st && i < before.n; i++)
      st = spans.Push({before.p[i].br, before.p[i].tr, before.p[i].ibr, before.p[i].itr});
    for (int32_t i = 0; !st && i < after.n; i++)
      st = spans.Push({after.p[i].bl, after.p[i].tl, after.p[i].ibl, after.p[i].itl});
    pv.n = 0;
    if (!st) st = ColumnCuts(rec.p, col_first.p, cu.p, C, c, false, pv);
    /* The first and the last column of a full turn round a closed u are
    ** one line of the surface: the first takes the last one's values as
    ** levels, the last every value of the first and nothing between
    ** them, so that the two meet point for point. */
    const bool seam = c + 1 == C && full;
    if (!st && c == 0 && full) st = ColumnCuts(rec.p, col_first.p, cu.p, C, C - 1, true, pv);
    /* The values its close neighbours are cut at. */
    for (int32_t k = nb.from.p[c]; !st && k < nb.to.p[c]; k++) st = pv.Push({nb.levels.p[k], kLevelOnly});
    for (int32_t k = 0; !st && seam && k < rows_first.n; k++) st = pv.Push({rows_first.p[k], kLevelOnly});
    const int32_t column_from = gdx__approx_top->count;
    if (!st)
      st = SampleColumn(S, uv, loop_start.p, loop_end.p, edges, cu.p[c], spans, pv.p, pv.n, tol_v,
                        c >= tail && !seam ? rows_first : rows_left, tol, seam,
                        here, rows_here);
    for (int32_t k = column_from; !st && c == 0 && full && gdx__approx_top->parms && k < gdx__approx_top->count; k++)
      st = rows_first.Push(gdx__approx_top->parms[k][1]);
    /* The strips between the column before and this one. */
    for (int32_t i = 0; !st && i < before.n; i++) {
      const Trap &t = before.p[i];
      st = Strip(S, uv, edges, t, left.Nearest(t.bl), left.Nearest(t.tl), here.Nearest(t.br), here.Nearest(t.tr),
                 cu.p[c - 1], S.FoldU(cu.p[c - 1]), S.FoldU(cu.p[c]), shape_before, 0.0, left_side, right_side);
    }
    shape_before = shape_after;
    before.Swap(after);
    left.v.Swap(here.v);
    left.at.Swap(here.at);
    rows_left.Swap(rows_here);
  }
  return st ? st : warning;
}
