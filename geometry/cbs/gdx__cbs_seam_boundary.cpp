/*
** gdx__cbs_seam_boundary.cpp -- the natural outer boundary of a curve
** bounded surface whose loops cross the seam of a closed parameter.  Such
** a loop cuts the seam line: the outer loop goes round the parameter
** square and, wherever it meets a crossing loop, follows that loop's
** piece instead of the square's side, so the crossing loops become part
** of it and go as loops of their own.
**
** The crossing loops are cut at their points on the seam lines into
** pieces, each taken back by whole periods into the unit square (so a
** piece carried past the seam comes in from the opposite side).  The walk
** starts with a piece, goes along the square's sides counter-clockwise
** from its end to the next piece's start, takes that piece, and so on
** until it comes back; every piece is taken once.  Holes run clockwise,
** so the face lies on the left of every piece: a side stretch that ends
** at a piece's end, not at its start, means pieces that cannot be paired
** (BADDATA).  The sides are sampled as iso-lines; a collapsed natural
** edge (a pole) as its pole point repeated over the widest iso-line's
** values.
**
** A loop that crosses a seam line more than twice, or touches one at two
** places apart, cuts the face, at the seam, into parts that one such walk
** cannot take (the pocket between two of its crossings or touches); so
** may one that crosses one seam and touches the other (the walk then
** leaves a piece out).  Then, where each closed direction whose seam a
** loop crosses has a line that no loop reaches, the natural boundary is
** the rectangle round those lines instead (running on past 1 by up to a
** period) and every loop is carried by whole periods into it: no loop
** crosses its sides, so none is merged.
*/
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/cbs/gdx_cbs.h"
#include "geometry/cbs/gdx_loop.h"
#include "toolkit/mth/mth.h"

namespace {

/* A growing run of points with their pairs. */
struct Path {
  gdx_point *p = nullptr;
  gdx_pair *q = nullptr;
  int64_t n = 0, cap = 0;
  Path() = default;
  Path(const Path &) = delete;
  Path &operator=(const Path &) = delete;
  ~Path() {
    gdx__Free(p);
    gdx__Free(q);
  }
  MSG_ID Push(const double P_in[3], const double uv_in[2]) {
    /* The point may be one of this path's own (the closing point). */
    const double P[3] = {P_in[0], P_in[1], P_in[2]}, uv[2] = {uv_in[0], uv_in[1]};
    if (n == cap) {
      const int64_t c = cap ? 2 * cap : 64;
      MSG_ID st;
      if ((st = gdx__GrowCBS(&p, c)) || (st = gdx__GrowCBS(&q, c))) return st;
      cap = c;
    }
    std::memcpy(p[n], P, sizeof(gdx_point));
    std::memcpy(q[n], uv, sizeof(gdx_pair));
    n++;
    return 0;
  }
};

/* A piece of a crossing loop, its points in the arcs' path from `from`
** on; t0, t1 where its ends lie round the square's border. */
struct Arc {
  int64_t from, n;
  double t0, t1;
  int used;
};

/* The end of a piece as met going round the border: where (t), and the
** way the piece leaves the border there (its first or last chord, seen
** from the border point), as the angle turned clockwise from the border
** behind the point (0 .. pi, to pi / 2 at a corner). */
struct End {
  double t, angle;
  int arc, exit;
};

/* Two pairs at one place exactly. */
bool SamePair(const gdx_pair a, const gdx_pair b) { return a[0] == b[0] && a[1] == b[1]; }

/* Position round the border of the unit square, counter-clockwise from
** (0, 0): bottom [0, 1], right [1, 2], top [2, 3], left [3, 4); -1 off it. */
double Around(const double q[2]) {
  if (q[1] == 0.0) return q[0];
  if (q[0] == 1.0) return 1.0 + q[1];
  if (q[1] == 1.0) return 3.0 - q[0];
  if (q[0] == 0.0) return 4.0 - q[1];
  return -1.0;
}

struct Walk {
  gdx__cbs_natural *nb;
  int closed[2];
  int pole_side[4];    /* the side collapses to its pole point */
  double pole[4][3];
  double far_uv[2];
  Path arcs, loop;
  Path side[4];        /* each side's iso-line sampled whole, once */
};

/* Side k's iso-line sampled whole, its running value rising from 0 to 1
** (as the natural rectangle samples it), into w->side[k] when first
** asked for.  Side 0: v = 0, running u; 1: u = 1, v; 2: v = 1, u; 3:
** u = 0, v. */
MSG_ID SideSamples(Walk *w, int k) {
  Path &p = w->side[k];
  if (p.n) return 0;
  const int direction = k % 2 == 0 ? 1 : 0;
  const double own = k == 0 || k == 3 ? 0.0 : 1.0;
  const int pole = w->pole_side[k];
  MSG_ID st = gdx__SampleCBSNaturalEdge(w->nb->surface, direction, own, pole ? w->far_uv[direction] : own, 0.0, 1.0,
                                        pole ? w->pole[k] : nullptr, 0);
  if (st) return st;
  gdx_approx_ws *ws = gdx__approx_top;
  for (int i = ws->run_start; i < ws->count && !st; i++) st = p.Push(ws->points[i], ws->parms[i]);
  ws->count = w->nb->start;
  ws->run_count = w->nb->runs;
  return st;
}

/* The border from t0 counter-clockwise over dt into the loop, its first
** and last points left out (they belong to the pieces).  A stretch of a
** side takes the points of the side's whole sampling between its ends
** (those within PARM_SPACE_PNT_TOL of an end give way to it): sampled
** from its own ends, a stretch between two pieces would put its points
** elsewhere than the rest of the side, or than the row a period away
** across a closed v, and every such point stands on a column of its own
** through the face. */
MSG_ID Border(Walk *w, double t0, double dt) {
  const double t1 = t0 + dt;
  for (double a = t0; a < t1;) {
    const int side = (int)std::floor(a) % 4;
    const double b = std::min(std::floor(a) + 1.0, t1), base = std::floor(a) - side;
    const double sa = a - base - side, sb = b - base - side; /* within the side, 0 .. 1 */
    a = b;
    if (sb - sa <= 0.0) continue;
    MSG_ID st = SideSamples(w, side);
    if (st) return st;
    const Path &p = w->side[side];
    const int run = side % 2 == 0 ? 0 : 1; /* the running coordinate */
    const bool rising = side < 2;
    const double ra = rising ? sa : 1.0 - sa, rb = rising ? sb : 1.0 - sb;
    const double lo = std::min(ra, rb) + PARM_SPACE_PNT_TOL, hi = std::max(ra, rb) - PARM_SPACE_PNT_TOL;
    /* The samples strictly between lo and hi (the running values rise). */
    const int64_t first = std::partition_point(p.q, p.q + p.n, [&](const gdx_pair &q) { return q[run] <= lo; }) - p.q;
    const int64_t last = std::partition_point(p.q + first, p.q + p.n, [&](const gdx_pair &q) { return q[run] < hi; }) - p.q;
    for (int64_t k = first; k < last && !st; k++) {
      const int64_t i = rising ? k : last - 1 - (k - first);
      st = w->loop.Push(p.p[i], p.q[i]);
    }
    /* On round the corner: the side's last point. */
    if (!st && b < t1) st = w->loop.Push(p.p[rising ? p.n - 1 : 0], p.q[rising ? p.n - 1 : 0]);
    if (st) return st;
  }
  return 0;
}

/* Whether point j of a loop (m distinct points) is a seam point in the
** coordinate c: on a whole value, a neighbour off it. */
bool SeamPoint(const gdx_pair *uv, int64_t m, int64_t j, int c) {
  const double x = uv[j][c];
  if (x != 0.0 && x != 1.0 && x != 2.0) return false;
  return uv[(j + m - 1) % m][c] != x || uv[(j + 1) % m][c] != x;
}

/* Whether every point from s to e lies on one line of the border (a seam
** line or a natural edge). */
bool Along(const gdx_pair *uv, int64_t m, int64_t s, int64_t e) {
  for (int c = 0; c < 2; c++) {
    const double x = uv[s % m][c];
    if (x != 0.0 && x != 1.0 && x != 2.0) continue;
    bool same = true;
    for (int64_t j = s; j <= e && same; j++) same = uv[j % m][c] == x;
    if (same) return true;
  }
  return false;
}

/* The crossing loops cut into pieces (taken back into the unit square);
** merged[i] set for each loop that gave pieces. */
MSG_ID Pieces(Walk *w, int32_t *merged, gdx__Temp<Arc> &arcs, int *narcs) {
  gdx__cbs_natural *nb = w->nb;
  int64_t at = 0, cuts_max = 0;
  for (int i = 0; i < *nb->loop_count; i++) cuts_max += nb->sizes[i];
  if (!arcs.Alloc(cuts_max + 1)) return gdx__NoMemory();
  gdx__Temp<int64_t> cuts;
  if (!cuts.Alloc(cuts_max + 1)) return gdx__NoMemory();
  *narcs = 0;
  for (int i = 0; i < *nb->loop_count; at += nb->sizes[i++]) {
    merged[i] = 0;
    const int64_t m = nb->sizes[i] - 1;
    const gdx_pair *uv = nb->uv + at;
    if (m < 2) continue;
    /* A loop that meets a seam line is merged; it is cut wherever it
    ** meets the border, natural edges included, so that a stretch it runs
    ** along an edge is left to the edge. */
    bool crosses = false;
    for (int64_t j = 0; j < m && !crosses; j++)
      crosses = (w->closed[0] && SeamPoint(uv, m, j, 0)) || (w->closed[1] && SeamPoint(uv, m, j, 1));
    int64_t k = 0;
    for (int64_t j = 0; crosses && j < m; j++)
      if (SeamPoint(uv, m, j, 0) || SeamPoint(uv, m, j, 1)) cuts.p[k++] = j;
    for (int64_t a = 0; a < k; a++) {
      const int64_t s = cuts.p[a], e = a + 1 < k ? cuts.p[a + 1] : cuts.p[0] + m, len = e - s + 1;
      /* A piece lying along the seam line is the line itself. */
      if (Along(uv, m, s, e)) continue;
      /* Whole periods off the piece's middle, in each closed coordinate. */
      double mid[2];
      for (int c = 0; c < 2; c++)
        mid[c] = len > 2 ? uv[(s + len / 2) % m][c] : 0.5 * (uv[s % m][c] + uv[e % m][c]);
      double shift[2] = {0.0, 0.0};
      for (int c = 0; c < 2; c++)
        if (w->closed[c]) shift[c] = -std::floor(mid[c]);
      Arc &r = arcs.p[*narcs];
      r.from = w->arcs.n;
      r.n = len;
      r.used = 0;
      MSG_ID st = 0;
      for (int64_t j = s; j <= e && !st; j++) {
        const double q[2] = {uv[j % m][0] + shift[0], uv[j % m][1] + shift[1]};
        st = w->arcs.Push(nb->points[at + j % m], q);
      }
      if (st) return st;
      /* Its ends lie on the border exactly. */
      for (gdx_pair *q : {&w->arcs.q[r.from], &w->arcs.q[r.from + len - 1]})
        for (int c = 0; c < 2; c++)
          if (std::fabs((*q)[c] - std::round((*q)[c])) <= INTERSECT_TOL) (*q)[c] = std::round((*q)[c]);
      r.t0 = Around(w->arcs.q[r.from]);
      r.t1 = Around(w->arcs.q[r.from + len - 1]);
      if (r.t0 < 0.0 || r.t1 < 0.0) return gdx__Error(GDX_BADDATA);
      if (r.t0 == 4.0) r.t0 = 0.0;
      if (r.t1 == 4.0) r.t1 = 0.0;
      merged[i] = 1;
      ++*narcs;
    }
  }
  return 0;
}

/* The angle of a piece's end at border position t: its chord away from
** the border point (from the end to the nearest point of the piece apart
** from it) turned clockwise from the way back along the border. */
double EndAngle(const Walk *w, const Arc &r, int exit, double t) {
  const gdx_pair *q = w->arcs.q + r.from;
  const int64_t at = exit ? r.n - 1 : 0, step = exit ? -1 : 1;
  double d[2] = {0.0, 0.0};
  for (int64_t j = at + step; j >= 0 && j < r.n && d[0] == 0.0 && d[1] == 0.0; j += step)
    d[0] = q[j][0] - q[at][0], d[1] = q[j][1] - q[at][1];
  /* The side the border comes in along: at a corner, the one before. */
  const double ft = std::floor(t);
  const int side = ((int)ft + (t == ft ? 3 : 0)) % 4;
  static const double back[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  const double *b = back[side], c[2] = {b[1], -b[0]};
  return std::atan2(d[0] * c[0] + d[1] * c[1], d[0] * b[0] + d[1] * b[1]);
}

/* Ends within INTERSECT_TOL of each other round the border are one
** point: pieces of holes given a period apart meet a rounding apart.
** Each takes the place, pair and point of the first end of its group
** (round past 4 to the first end of all), so that the pieces meet at one
** point and are ordered there by their angles alone. */
void SnapEnds(Walk *w, gdx__Temp<Arc> &arcs, End *ends, int count) {
  std::sort(ends, ends + count, [](const End &x, const End &y) { return x.t < y.t; });
  auto at = [&](const End &e) { return arcs.p[e.arc].from + (e.exit ? arcs.p[e.arc].n - 1 : 0); };
  auto take = [&](End &e, const End &g) {
    e.t = g.t;
    (e.exit ? arcs.p[e.arc].t1 : arcs.p[e.arc].t0) = g.t;
    const int64_t i = at(e), j = at(g);
    std::memcpy(w->arcs.q[i], w->arcs.q[j], sizeof(gdx_pair));
    std::memcpy(w->arcs.p[i], w->arcs.p[j], sizeof(gdx_point));
  };
  int g = 0;
  for (int k = 1; k < count; k++) {
    if (ends[k].t - ends[g].t > INTERSECT_TOL) g = k;
    if (g != k) take(ends[k], ends[g]);
  }
  for (int k = count - 1; k > 0 && ends[0].t + 4.0 - ends[k].t <= INTERSECT_TOL; k--) take(ends[k], ends[0]);
}

/* The outer loop: pieces and border stretches in turn.  *paired false
** (nothing issued) when the walk cannot take every piece once in one
** loop: a piece's end met where a start is due, a piece met twice or one
** never met. */
MSG_ID OuterLoop(Walk *w, gdx__Temp<Arc> &arcs, int narcs, bool *paired) {
  *paired = true;
  if (narcs == 0) {
    /* No piece: the whole border from (0, 0). */
    const gdx_pair q0 = {0.0, 0.0};
    double P[3];
    MSG_ID st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, w->nb->surface, 0.0, 0.0, P);
    if (!st) st = w->loop.Push(w->pole_side[0] ? w->pole[0] : P, q0);
    if (!st) st = Border(w, 0.0, 4.0);
    return st ? st : w->loop.Push(w->loop.p[0], w->loop.q[0]);
  }
  gdx__Temp<End> ends;
  if (!ends.Alloc(2 * (size_t)narcs)) return gdx__NoMemory();
  for (int a = 0; a < narcs; a++) {
    ends.p[2 * a] = End{arcs.p[a].t0, 0.0, a, 0};
    ends.p[2 * a + 1] = End{arcs.p[a].t1, 0.0, a, 1};
  }
  SnapEnds(w, arcs, ends.p, 2 * narcs);
  for (int k = 0; k < 2 * narcs; k++) ends.p[k].angle = EndAngle(w, arcs.p[ends.p[k].arc], ends.p[k].exit, ends.p[k].t);
  /* Ends at one place in the order the face meets them turning round it
  ** from the border behind: the face lies left of every piece, so after a
  ** piece comes back the next piece to leave clockwise from it (a hole
  ** touching the border at one point leaves and comes back there; the
  ** border goes on past holes that touch it beside each other). */
  std::sort(ends.p, ends.p + 2 * narcs, [](const End &x, const End &y) {
    return x.t != y.t ? x.t < y.t : x.angle != y.angle ? x.angle < y.angle : x.exit > y.exit;
  });
  gdx__Temp<int> where;
  if (!where.Alloc(2 * (size_t)narcs)) return gdx__NoMemory();
  for (int k = 0; k < 2 * narcs; k++) where.p[2 * ends.p[k].arc + ends.p[k].exit] = k;
  int a = 0;
  *paired = false;
  for (int step = 0; step <= narcs; step++) {
    Arc &r = arcs.p[a];
    if (r.used) return 0;
    r.used = 1;
    /* Pieces that meet at one border point join there once: an edge of
    ** no length would fold the sweep's gathering. */
    const bool joins = w->loop.n && SamePair(w->loop.q[w->loop.n - 1], w->arcs.q[r.from]);
    MSG_ID st = 0;
    for (int64_t j = joins ? 1 : 0; j < r.n && !st; j++) st = w->loop.Push(w->arcs.p[r.from + j], w->arcs.q[r.from + j]);
    if (st) return st;
    const int k = where.p[2 * a + 1], kn = (k + 1) % (2 * narcs);
    const End &next = ends.p[kn];
    if (next.exit) return 0;
    /* Past the last end the border goes round to the first. */
    const double dt = next.t - r.t1 + (kn <= k ? 4.0 : 0.0);
    if ((st = Border(w, r.t1, dt))) return st;
    if (next.arc == 0) {
      for (int k = 0; k < narcs; k++)
        if (!arcs.p[k].used) return 0;
      *paired = true;
      return SamePair(w->loop.q[w->loop.n - 1], w->loop.q[0]) ? 0 : w->loop.Push(w->loop.p[0], w->loop.q[0]);
    }
    a = next.arc;
  }
  return 0;
}

/* Whether some loop crosses a seam line more than twice or touches one
** at two places apart (always, with `any`), and then, in each closed
** direction whose seam a loop crosses, a line that no loop reaches (the
** middle of the widest stretch between the loops' ranges, taken round
** the period) into o; false when one such direction has none (a loop
** spans a whole period, or the loops' ranges cover it). */
bool FreeLines(const Walk *w, bool any, double o[2]) {
  const gdx__cbs_natural *nb = w->nb;
  const int n = *nb->loop_count;
  bool many = false;
  int64_t at = 0;
  for (int i = 0; i < n; at += nb->sizes[i++]) {
    const int64_t m = nb->sizes[i] - 1;
    const gdx_pair *uv = nb->uv + at;
    for (int c = 0; c < 2 && m >= 2; c++) {
      /* Its seam points, and the places it meets a seam line (runs of
      ** points on one). */
      int64_t seam = 0, runs = 0;
      double lo = HUGE_VAL, hi = -HUGE_VAL;
      for (int64_t j = 0; w->closed[c] && j < m; j++) {
        const double x = uv[j][c];
        seam += SeamPoint(uv, m, j, c);
        runs += SeamPoint(uv, m, j, c) && uv[(j + m - 1) % m][c] != x;
        lo = std::min(lo, x), hi = std::max(hi, x);
      }
      /* Touching a seam line at two places apart, a loop leaves a pocket
      ** of the face between itself and the line, as a comb does. */
      const bool touches = lo == std::round(lo) || hi == std::round(hi);
      many = many || seam > 2 || (runs == 2 && touches);
    }
  }
  if (!many && !any) return false;
  for (int c = 0; c < 2; c++) {
    o[c] = 0.0;
    if (!w->closed[c]) continue;
    /* Each loop's range from its least value on, twice round the period. */
    struct Range {
      double a, b;
    };
    gdx__Temp<Range> r;
    if (!r.Alloc(2 * (size_t)(n ? n : 1))) return false;
    bool across = false;
    at = 0;
    for (int i = 0; i < n; at += nb->sizes[i++]) {
      double lo = HUGE_VAL, hi = -HUGE_VAL;
      for (int64_t j = 0; j < nb->sizes[i]; j++) lo = std::min(lo, nb->uv[at + j][c]), hi = std::max(hi, nb->uv[at + j][c]);
      if (!(hi - lo < 1.0)) return false;
      across = across || hi >= 1.0;
      const double a = lo - std::floor(lo);
      r.p[2 * i] = Range{a, a + (hi - lo)};
      r.p[2 * i + 1] = Range{a + 1.0, a + 1.0 + (hi - lo)};
    }
    if (!across) continue;
    std::sort(r.p, r.p + 2 * n, [](const Range &x, const Range &y) { return x.a < y.a; });
    double best = 0.0, end = r.p[0].b;
    for (int k = 1; k < 2 * n; k++) {
      if (r.p[k].a > end && r.p[k].a - end > best) {
        best = r.p[k].a - end;
        o[c] = 0.5 * (end + r.p[k].a);
      }
      end = std::max(end, r.p[k].b);
    }
    if (!(best > 0.0)) return false;
    o[c] -= std::floor(o[c]);
  }
  return true;
}

/* The natural boundary as the rectangle [o0, o0 + 1] x [o1, o1 + 1],
** counter-clockwise from its corner (o0, o1), into the loop: each side an
** iso-line at its value folded into the period, sampled in two pieces
** where it passes the seam (the piece past it carried on by a period), a
** pole side its pole point repeated. */
MSG_ID FreeRectangle(Walk *w, const double o[2]) {
  for (int side = 0; side < 4; side++) {
    /* Side 0: v = o1, u rising; 1: u = o0 + 1, v rising; 2: v = o1 + 1, u
    ** falling; 3: u = o0, v falling. */
    const int across = side % 2 == 0 ? 0 : 1, fixed = 1 - across;
    const double own = o[fixed] + (side == 1 || side == 2 ? 1.0 : 0.0);
    const int pole = w->pole_side[side];
    const double iso = pole ? w->far_uv[fixed] : own - std::floor(own) + (own == 1.0 ? 1.0 : 0.0);
    Path piece;
    const double from = o[across];
    for (int k = 0; k < 2; k++) {
      const double a = k == 0 ? from : 0.0, b = k == 0 ? 1.0 : from, shift = k == 0 ? 0.0 : 1.0;
      if (!(b > a)) continue;
      MSG_ID st = gdx__SampleCBSNaturalEdge(w->nb->surface, fixed, own, iso, a, b, pole ? w->pole[side] : nullptr, 0);
      if (st) return st;
      gdx_approx_ws *ws = gdx__approx_top;
      for (int i = ws->run_start + (piece.n ? 1 : 0); i < ws->count && !st; i++) {
        double q[2] = {ws->parms[i][0], ws->parms[i][1]};
        q[across] += shift;
        st = piece.Push(ws->points[i], q);
      }
      ws->count = w->nb->start;
      ws->run_count = w->nb->runs;
      if (st) return st;
    }
    /* The side's last point is the next one's first (and the loop's
    ** closing point, the first). */
    const bool falling = side >= 2;
    for (int64_t k = 0; k + 1 < piece.n; k++) {
      const int64_t j = falling ? piece.n - 1 - k : k;
      MSG_ID st = w->loop.Push(piece.p[j], piece.q[j]);
      if (st) return st;
    }
  }
  return w->loop.Push(w->loop.p[0], w->loop.q[0]);
}

}  // namespace

MSG_ID gdx__AddCBSSeamBoundary(gdx__cbs_natural *nb, int c) {
  Walk w{};
  w.nb = nb;
  w.closed[0] = nb->closed_u;
  w.closed[1] = nb->closed_v;
  MSG_ID st = 0;
  if (c != 2) {
    /* Poles lie on the natural edges, the sides across the seam. */
    int found = 0;
    if ((st = gdx__FindSurfacePoles(0, nb->surface, c == 0 ? 1 : 0, &found, w.far_uv))) return st;
    if (found) {
      const double at[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int side = 0; side < 4 && !st; side++) {
        w.pole_side[side] = c == 0 ? side % 2 == 0 : side % 2 == 1;
        st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, nb->surface, at[side][0], at[side][1], w.pole[side]);
      }
      if (st) return st;
    } else {
      gdx__WarnMissingCBSBoundary();
    }
  }
  gdx__Temp<int32_t> merged;
  gdx__Temp<Arc> arcs;
  int narcs = 0;
  if (!merged.Alloc(*nb->loop_count)) return gdx__NoMemory();
  /* A loop crossing a seam more than twice, or touching one at two
  ** places apart, cuts the face at the seam into parts one loop cannot
  ** take; so may one that crosses one seam and touches the other or an
  ** edge (the walk then leaves a piece out).  The natural boundary then
  ** runs round a line of each closed direction that no loop reaches,
  ** and every loop is carried by whole periods inside it. */
  double o[2] = {0.0, 0.0};
  bool free_lines = FreeLines(&w, false, o);
  if (!free_lines) {
    bool paired = false;
    if ((st = Pieces(&w, merged.p, arcs, &narcs)) || (st = OuterLoop(&w, arcs, narcs, &paired))) return st;
    /* Holes only: a loop running counter-clockwise faces the wrong way,
    ** and no boundary pairs its pieces. */
    bool holes = true;
    for (int64_t i = 0, at = 0; i < *nb->loop_count; at += nb->sizes[i++])
      holes = holes && !(mth_PolygonArea(nb->sizes[i], 2, nb->uv[at]) > ZERO_TOL);
    if (!paired && !(holes && (free_lines = FreeLines(&w, true, o)))) return gdx__Error(GDX_BADDATA);
  }
  if (free_lines) {
    w.loop.n = 0;
    if ((st = FreeRectangle(&w, o))) return st;
    for (int i = 0; i < *nb->loop_count; i++) merged.p[i] = 0;
  }
  /* The new loop first, then every loop not merged into it; a loop lying
  ** wholly past the seam comes back by a period. */
  int64_t keep = w.loop.n;
  int loops = 1;
  for (int i = 0; i < *nb->loop_count; i++)
    if (!merged.p[i]) keep += nb->sizes[i], loops++;
  gdx_point *points = (gdx_point *)gdx__Malloc((size_t)(keep ? keep : 1) * sizeof(gdx_point));
  gdx_pair *uv = (gdx_pair *)gdx__Malloc((size_t)(keep ? keep : 1) * sizeof(gdx_pair));
  int32_t *sizes = (int32_t *)gdx__Malloc((size_t)loops * sizeof(int32_t));
  if (!points || !uv || !sizes || keep > INT32_MAX) {
    gdx__Free(points);
    gdx__Free(uv);
    gdx__Free(sizes);
    return gdx__NoMemory();
  }
  std::memcpy(points, w.loop.p, (size_t)w.loop.n * sizeof(gdx_point));
  std::memcpy(uv, w.loop.q, (size_t)w.loop.n * sizeof(gdx_pair));
  sizes[0] = (int32_t)w.loop.n;
  int64_t to = w.loop.n, at = 0;
  for (int i = 0, l = 1; i < *nb->loop_count; at += nb->sizes[i++]) {
    if (merged.p[i]) continue;
    const int64_t n = nb->sizes[i];
    std::memcpy(points + to, nb->points + at, (size_t)n * sizeof(gdx_point));
    std::memcpy(uv + to, nb->uv + at, (size_t)n * sizeof(gdx_pair));
    for (int k = 0; k < 2; k++) {
      double lo = HUGE_VAL;
      for (int64_t j = 0; j < n; j++) lo = std::min(lo, uv[to + j][k]);
      const double by = free_lines ? -std::floor(lo - o[k]) : w.closed[k] && lo >= 1.0 ? -1.0 : 0.0;
      if (w.closed[k] && by != 0.0)
        for (int64_t j = 0; j < n; j++) uv[to + j][k] += by;
    }
    sizes[l++] = (int32_t)n;
    to += n;
  }
  gdx__Free(nb->points);
  gdx__Free(nb->uv);
  gdx__Free(nb->sizes);
  nb->points = points;
  nb->uv = uv;
  nb->sizes = sizes;
  *nb->loop_count = loops;
  *nb->outer = 0;
  *nb->total = (int32_t)keep;
  return 0;
}
