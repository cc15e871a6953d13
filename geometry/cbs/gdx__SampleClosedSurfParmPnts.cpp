/*
** gdx__SampleClosedSurfParmPnts.cpp -- the points of the parameter-space
** road of a loop on a closed surface: the samples of the members'
** parameter curves placed on the surface under the workspace's method,
** each sub-curve carried by the whole periods its samples were moved by,
** a point exactly on the seam wherever a sub-curve crosses it (found on
** the curve itself), and the run closed and settled.
*/
#include <algorithm>
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_loop.h"

namespace {

/* Bisection steps for a seam crossing: far below any tolerance. */
constexpr int kCrossingSteps = 64;
/* Whole values a single sample interval may cross. */
constexpr int kMaxLevels = 4;

/* Two pairs the sampler takes for one point. */
bool Same(const double a[2], const double b[2]) {
  return std::fabs(a[0] - b[0]) <= PARM_SPACE_PNT_TOL && std::fabs(a[1] - b[1]) <= PARM_SPACE_PNT_TOL;
}

/* The words the sampler changes, put back on every path. */
struct WordsGuard {
  gdx_approx_ws *ws;
  int depth;
  int32_t point_type, run_count, run_start;
  WordsGuard()
      : ws(gdx__approx_top), depth(gdx__ApproxDepth()), point_type(ws->point_type), run_count(ws->run_count),
        run_start(ws->run_start) {}
  bool Alive() const { return gdx__ApproxDepth() == depth && gdx__approx_top == ws; }
  ~WordsGuard() {
    if (!Alive()) return;
    ws->point_type = point_type;
    ws->run_count = run_count;
    ws->run_start = run_start;
  }
  WordsGuard(const WordsGuard &) = delete;
  WordsGuard &operator=(const WordsGuard &) = delete;
};

struct Sampler {
  MDA_PTR surface;
  double r[4];
  int closed[2];
  int start;
  MDA_PTR curve = 0;
  double shift[2] = {0.0, 0.0};

  /* The sub-curve's normalised pair at t, carried by its shift. */
  MSG_ID PairAt(double t, double out[2]) const {
    gdx_point P;
    MSG_ID st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, t, 0, &P);
    if (st) return st;
    for (int c = 0; c < 2; c++) {
      const double lo = r[2 * c], hi = r[2 * c + 1];
      double x = (P[c] - lo) / (hi - lo);
      if (std::fabs(x) <= GDX__EPS) x = 0.0;
      if (std::fabs(x - 1.0) <= 1.0 - GDX__ONE_EPS) x = 1.0;
      out[c] = closed[c] ? x + shift[c] : std::fmin(std::fmax(x, 0.0), 1.0);
    }
    return 0;
  }
  MSG_ID PointAt(const double pair[2], double P[3]) const {
    return gdx__EvalCarriedPair(surface, closed[0], closed[1], pair, P);
  }

  /* Appends the point at the pair.  The same pair again is the same
  ** point (a shared end); the same point at another pair (a pole) is kept
  ** as it is; any other goes through the usual merge of collinear points. */
  MSG_ID Emit(const double pair[2]) const {
    double P[3];
    MSG_ID st = PointAt(pair, P);
    if (st) return st;
    gdx_approx_ws *ws = gdx__approx_top;
    const int n = ws->count;
    if (n > start) {
      if (Same(ws->parms[n - 1], pair)) return 0;
      double d2 = 0.0;
      for (int c = 0; c < 3; c++) d2 += (P[c] - ws->points[n - 1][c]) * (P[c] - ws->points[n - 1][c]);
      if (d2 <= ZERO_TOL * ZERO_TOL) {
        if ((st = gdx__EnsureApproxCapacity(0, 1))) return st;
        ws = gdx__approx_top;
        gdx__StorePnt(ws, P);
        ws->parms[n][0] = pair[0];
        ws->parms[n][1] = pair[1];
        ws->run_start = n;
        return 0;
      }
    }
    int what;
    if ((st = gdx__AddApproxPnt(P, gdx__approx_top->tolerance, &what))) return st;
    ws = gdx__approx_top;
    if (what != GDX__PNT_DROPPED) {
      ws->parms[ws->count - 1][0] = pair[0];
      ws->parms[ws->count - 1][1] = pair[1];
    }
    return 0;
  }
  /* The last point stays: later points may not merge it away. */
  void Keep() const { gdx__approx_top->run_start = std::max(start, gdx__approx_top->count - 1); }

  /* The points strictly between ta and tb (pairs A and B). */
  MSG_ID Between(double ta, double tb, const double A[2], const double B[2], int depth) const {
    gdx_approx_ws *ws = gdx__approx_top;
    if (ws->method != GDX_APPROX_TOLERANCE) {
      const int k = ws->method == GDX_APPROX_PNTS_PER_SEG ? std::max(1, gdx__SettingsCount(true, true) - 1) : 1;
      for (int i = 1; i < k; i++) {
        double M[2];
        MSG_ID st = PairAt(ta + (tb - ta) * i / k, M);
        if (!st) st = Emit(M);
        if (st) return st;
      }
      return 0;
    }
    const double tm = 0.5 * (ta + tb);
    double M[2], PA[3], PB[3], PM[3];
    MSG_ID st = PairAt(tm, M);
    if (!st) st = PointAt(A, PA);
    if (!st) st = PointAt(B, PB);
    if (!st) st = PointAt(M, PM);
    if (st) return st;
    if (gdx__ChordIsFlat(PA, PB, PM) || std::fabs(tb - ta) <= CONVERGE_TOL || depth > 60) return 0;
    if (!(st = Between(ta, tm, A, M, depth + 1)) && !(st = Emit(M))) st = Between(tm, tb, M, B, depth + 1);
    return st;
  }

  /* One interval of a sub-curve, split where it crosses a seam. */
  MSG_ID Interval(double ta, double tb, const double A[2], const double B[2]) const {
    if (std::fabs(tb - ta) <= PARM_SPACE_PNT_TOL) return Emit(B);
    struct Cut {
      double t, pair[2];
    } cuts[2 * kMaxLevels];
    int nc = 0;
    for (int c = 0; c < 2; c++) {
      if (!closed[c]) continue;
      const double lo = std::fmin(A[c], B[c]), hi = std::fmax(A[c], B[c]);
      for (double L = std::floor(lo) + 1.0; L < hi; L += 1.0) {
        if (nc == 2 * kMaxLevels) return gdx__Error(GDX_BADDATA);
        /* The curve's own crossing, by halving: the side of L at ta kept. */
        double a = ta, b = tb, q[2] = {0.0, 0.0};
        const bool below = A[c] < L;
        for (int i = 0; i < kCrossingSteps && std::fabs(b - a) > CONVERGE_TOL; i++) {
          const double m = 0.5 * (a + b);
          MSG_ID st = PairAt(m, q);
          if (st) return st;
          ((q[c] < L) == below ? a : b) = m;
        }
        MSG_ID st = PairAt(0.5 * (a + b), q);
        if (st) return st;
        q[c] = L;
        cuts[nc++] = {0.5 * (a + b), {q[0], q[1]}};
      }
    }
    const bool up = tb > ta;
    /* In the interval's direction: a handful, so an insertion sort (what
    ** std::sort runs on so few too, but behind code for long ranges that
    ** the compiler takes for overruns of this array). */
    for (int i = 1; i < nc; i++)
      for (int j = i; j > 0 && (up ? cuts[j].t < cuts[j - 1].t : cuts[j].t > cuts[j - 1].t); j--)
        std::swap(cuts[j], cuts[j - 1]);
    /* A crossing that near the interval's end is no point of its own: the
    ** end, a sample of the curve, stays (emitted first, the crossing would
    ** take its place, and a hole's corner a hair before the seam would go:
    ** its side then cut across the hole's sliver there), and the settling
    ** puts the seam point back on the step -- as for a crossing that near
    ** the start, which gives way to the start when emitted. */
    while (nc > 0 && Same(cuts[nc - 1].pair, B)) nc--;
    double t = ta, P[2] = {A[0], A[1]};
    MSG_ID st = 0;
    for (int i = 0; i < nc && !st; i++) {
      if (!(st = Between(t, cuts[i].t, P, cuts[i].pair, 0)) && !(st = Emit(cuts[i].pair))) Keep();
      t = cuts[i].t;
      P[0] = cuts[i].pair[0];
      P[1] = cuts[i].pair[1];
    }
    if (!st) st = Between(t, tb, P, B, 0);
    return st ? st : Emit(B);
  }
};

}  // namespace

MSG_ID gdx__SampleClosedSurfParmPnts(int, MDA_PTR surface, const gdx_pair *pairs, const int32_t *ends,
                                     const MDA_PTR *subs, const double *ts, int n, int *seam_u, int *seam_v) {
  *seam_u = *seam_v = 0;
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (n < 1) return gdx__Error(GDX_BADDATA);
  Sampler s;
  s.surface = surface;
  MSG_ID st = gdx_GetSurfaceParmRange(0, surface, s.r);
  if (!st) st = gdx_GetSurfaceClosed(0, surface, &s.closed[0], &s.closed[1]);
  if (st) return st;
  for (int i = 0; i < 4; i += 2)
    if (!std::isfinite(s.r[i]) || !std::isfinite(s.r[i + 1]) || !(s.r[i + 1] > s.r[i]))
      return gdx__Error(GDX_PARMOUTOFRANGE);
  WordsGuard guard;
  gdx_approx_ws *ws = gdx__approx_top;
  ws->point_type = GDX_POINTS_AND_PARMS;
  if ((st = gdx__AllocUVBuffer())) return st;
  s.start = gdx__approx_top->count;
  gdx__approx_top->run_start = s.start;
  gdx__approx_top->merge_at = -1;

  int j = -1;
  for (int k = 0; k < n; k++) {
    const int sub = j;
    while (j < 0 || ends[j] <= k) j++;
    if (j != sub) {
      /* A new sub-curve: the whole periods its samples were carried by. */
      s.curve = subs[j];
      double q[2];
      s.shift[0] = s.shift[1] = 0.0;
      if ((st = s.PairAt(ts[k], q))) return st;
      for (int c = 0; c < 2; c++)
        if (s.closed[c]) s.shift[c] = std::round(pairs[k][c] - q[c]);
      /* From one sub-curve to the next is a step, not a curve. */
      if ((st = s.Emit(pairs[k]))) return st;
    } else if ((st = s.Interval(ts[k - 1], ts[k], pairs[k - 1], pairs[k]))) {
      return st;
    }
    s.Keep();
  }
  if ((st = gdx__SettleLoopRun(0, surface, s.start, seam_u, seam_v))) return st;
  ws = gdx__approx_top;
  ws->run_count = guard.run_count;
  ws->run_start = s.start;
  if ((st = gdx__EndApproxRun())) return st;
  guard.run_count = ws->run_count;
  guard.run_start = s.start;
  return 0;
}
