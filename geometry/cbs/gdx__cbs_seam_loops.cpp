/*
** gdx__cbs_seam_loops.cpp -- the loops of a curve bounded surface that
** run round a closed direction of the base surface: each such bound is
** laid as a run from the seam back to the seam and joined into the
** current loop, the joints follow the seam line (sampled, so that every
** chord keeps to the surface), and a loop that goes round once only is
** closed over the border of the parameter square.
*/
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_cbs.h"
#include "geometry/cbs/gdx_loop.h"
#include "toolkit/mth/mth.h"

namespace {

/* x within INTERSECT_TOL of a whole number. */
bool OnSeam(double x) { return std::fabs(x - std::round(x)) <= INTERSECT_TOL; }

/* What a run along the seam direction d adds to the signed area of the
** loop it is part of: -v du along u (d 0), u dv along v (d 1); the
** joints along a seam line add nothing. */
double RunArea(const gdx_pair *uv, int64_t n, int d) {
  double a = 0.0;
  for (int64_t i = 0; i + 1 < n; i++)
    a += d == 0 ? -0.5 * (uv[i][1] + uv[i + 1][1]) * (uv[i + 1][0] - uv[i][0])
                : 0.5 * (uv[i][0] + uv[i + 1][0]) * (uv[i + 1][1] - uv[i][1]);
  return a;
}

/* Pops what a worker pushed, on every path. */
struct PopGuard {
  int depth;
  ~PopGuard() { gdx__PopApproxTo(depth); }
};

}  // namespace

MSG_ID gdx__AppendCBSLoopPoints(int, cbs_loops *L, int fu, int fv, int closed_u, int closed_v) {
  const gdx_approx_ws *ws = gdx__approx_top;
  if (!ws || ws->count < 1 || !ws->parms) return 0;
  const int n = ws->count;
  if (!fu && !fv) return gdx__AddCBSLoop(L, n, ws->points, ws->parms);
  /* A bound that winds round: laid from its first pair on the seam round
  ** to the same place a period on (the stretch before that pair carried
  ** on by the winding), then by whole periods into [1, 2]. */
  const int d = fu ? 0 : 1;
  const gdx_pair *P = ws->parms;
  const double W = std::round(P[n - 1][d] - P[0][d]);
  int s = 0;
  while (s < n - 1 && !OnSeam(P[s][d])) s++;
  if (s == n - 1 || std::fabs(W) != 1.0) return gdx__Error(GDX_BADDATA);
  gdx__Temp<gdx_point> pts;
  gdx__Temp<gdx_pair> uv;
  if (!pts.Alloc(n) || !uv.Alloc(n)) return gdx__NoMemory();
  int k = 0;
  for (int i = s; i < n; i++, k++) {
    std::memcpy(pts.p[k], ws->points[i], sizeof(gdx_point));
    std::memcpy(uv.p[k], P[i], sizeof(gdx_pair));
  }
  for (int i = 1; i <= s; i++, k++) {
    std::memcpy(pts.p[k], ws->points[i], sizeof(gdx_point));
    uv.p[k][0] = P[i][0];
    uv.p[k][1] = P[i][1];
    uv.p[k][d] += W;
  }
  uv.p[0][d] = std::round(uv.p[0][d]);
  uv.p[n - 1][d] = uv.p[0][d] + W;
  std::memcpy(pts.p[n - 1], pts.p[0], sizeof(gdx_point));
  double shift = 1.0 - std::min(uv.p[0][d], uv.p[n - 1][d]);
  if (L->seam_u || L->seam_v) {
    /* A piece of the current loop starts on the seam that loop ends on. */
    if (L->current < 0) return gdx__Error(GDX_BADDATA);
    const int64_t last = gdx__CBSLoopStart(L, L->current) + L->counts[L->current] - 1;
    shift = std::round(L->uv[last][d] - uv.p[0][d]);
  }
  for (int i = 0; i < n; i++) {
    uv.p[i][d] += shift;
    if (uv.p[i][d] < -INTERSECT_TOL || uv.p[i][d] > 2.0 + INTERSECT_TOL) return gdx__Error(GDX_BADDATA);
  }
  double area = RunArea(uv.p, n, d);
  if (!L->seam_u && !L->seam_v) {
    MSG_ID st = gdx__AddCBSLoop(L, n, pts.p, uv.p);
    if (st) return st;
    (d == 0 ? L->seam_u : L->seam_v) = 1;
    L->current = L->loop_count - 1;
    L->wound_area = area;
    L->wound_pieces = 1;
    return 0;
  }
  const int64_t cs = gdx__CBSLoopStart(L, L->current), ce = cs + L->counts[L->current];
  /* A piece that winds back round the direction the loop wound round
  ** closes a band: the face lies on the left of both bounds, so the band
  ** runs counter-clockwise.  One that comes out clockwise lies across
  ** the other direction's seam, between the far sides of the two bounds:
  ** one of them is carried there by a period (the piece, or the loop
  ** when that is its only piece).  Where that direction is open the face
  ** would be the two parts beyond the bounds: refused. */
  const int o = 1 - d;
  const bool band = fu != fv && (d == 0 ? L->seam_u : L->seam_v) && ce > cs &&
                    std::fabs((L->uv[ce - 1][d] - L->uv[cs][d]) + (uv.p[n - 1][d] - uv.p[0][d])) < 0.5;
  if (band && L->wound_area + area < 0.0) {
    if (!(o == 0 ? closed_u : closed_v)) return gdx__Error(GDX_BADDATA);
    /* The area the piece gains carried on by a period. */
    const double per = d == 0 ? -(uv.p[n - 1][0] - uv.p[0][0]) : uv.p[n - 1][1] - uv.p[0][1];
    if (per > 0.0) {
      for (int i = 0; i < n; i++) uv.p[i][o] += 1.0;
      area += per;
    } else {
      if (L->wound_pieces != 1) return gdx__Error(GDX_BADDATA);
      for (int64_t k = cs; k < ce; k++) L->uv[k][o] += 1.0;
      L->wound_area -= per;
    }
    if (!(L->wound_area + area > 0.0)) return gdx__Error(GDX_BADDATA);
    for (int64_t k = cs; k < ce; k++)
      if (L->uv[k][o] < -INTERSECT_TOL || L->uv[k][o] > 2.0 + INTERSECT_TOL) return gdx__Error(GDX_BADDATA);
    for (int i = 0; i < n; i++)
      if (uv.p[i][o] < -INTERSECT_TOL || uv.p[i][o] > 2.0 + INTERSECT_TOL) return gdx__Error(GDX_BADDATA);
  }
  L->wound_area += area;
  L->wound_pieces++;
  return gdx__InsertCBSPoints(L, L->current, ce, n, pts.p, uv.p);
}

MSG_ID gdx__JoinCBSSeamEnds(int, MDA_PTR surface, cbs_loops *L, int loop, int at, int seam_u, int seam_v) {
  if (!seam_u && !seam_v) return 0;
  const int c = seam_u ? 0 : 1, r = 1 - c;
  const double keep = L->uv[at][c];
  double K = keep, a = L->uv[at][r], b = L->uv[at + 1][r], lift = 0.0;
  if (K > 1.0) K -= 1.0;
  if (a > 1.0 || b > 1.0) {
    a -= 1.0;
    b -= 1.0;
    lift = 1.0;
  }
  if (std::fabs(a - b) <= ZERO_TOL) return 0;
  /* A joint that would cross the other seam too is left a straight chord:
  ** no single iso-line stretch runs along it. */
  auto unit = [](double x) { return x >= -GDX__EPS && x <= 1.0 + GDX__EPS; };
  if (!unit(K) || !unit(a) || !unit(b)) return 0;
  K = std::clamp(K, 0.0, 1.0);
  const int depth = gdx__ApproxDepth();
  MSG_ID st = gdx__PushApproxWorkspaceCopy();
  PopGuard pop{depth};
  if (st || (st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS)) ||
      (st = gdx__SampleSurfaceIsoLine(1, surface, c, K, std::clamp(std::min(a, b), 0.0, 1.0),
                                      std::clamp(std::max(a, b), 0.0, 1.0))))
    return st;
  gdx_approx_ws *ws = gdx__approx_top;
  const int from = ws->run_start, m = ws->count - from - 2;
  if (m <= 0) return 0;
  gdx_point *pts = ws->points + from + 1;
  gdx_pair *uv = ws->parms + from + 1;
  if (b < a) {
    std::reverse(pts, pts + m);
    std::reverse(uv, uv + m);
  }
  for (int i = 0; i < m; i++) {
    uv[i][c] = keep;
    uv[i][r] += lift;
  }
  return gdx__InsertCBSPoints(L, loop, at + 1, m, pts, uv);
}

MSG_ID gdx__CloseCBSSeamLoop(int, MDA_PTR surface, cbs_loops *L) {
  if ((!L->seam_u && !L->seam_v) || L->total <= 0 || L->current < 0 || L->counts[L->current] < 1) return 0;
  const int64_t s = gdx__CBSLoopStart(L, L->current), n = L->counts[L->current];
  gdx_point P;
  gdx_pair q;
  std::memcpy(P, L->points[s], sizeof P);
  std::memcpy(q, L->uv[s], sizeof q);
  MSG_ID st = gdx__InsertCBSPoints(L, L->current, s + n, 1, &P, &q);
  if (st || n < 1) return st;
  const int su = L->uv[s + n - 1][0] == L->uv[s + n][0];
  return gdx__JoinCBSSeamEnds(0, surface, L, L->current, (int)(s + n - 1), su, !su);
}

MSG_ID gdx__PairCBSSeamCrossings(int, MDA_PTR surface, cbs_loops *L) {
  if (L->current < 0 || (!L->seam_u && !L->seam_v)) return 0;
  const int d = L->seam_u ? 0 : 1, o = 1 - d;
  const int64_t s = gdx__CBSLoopStart(L, L->current), n = L->counts[L->current];
  if (n < 2) return 0;
  /* The loop runs from the seam round to the seam: it is closed over the
  ** border on its left, at 1 when it runs along u to 2 (or along v from
  ** 2), else at 0. */
  gdx_pair start, end;
  std::memcpy(start, L->uv[s], sizeof start);
  std::memcpy(end, L->uv[s + n - 1], sizeof end);
  const double far = d == 0 ? end[0] : start[1];
  const double B = std::fabs(far - 2.0) <= PARM_SPACE_PNT_TOL ? 1.0 : 0.0;
  gdx_pair q[2];
  q[0][d] = end[d];
  q[1][d] = start[d];
  q[0][o] = q[1][o] = B;
  gdx_point P[2];
  double uv0[2] = {std::clamp(q[0][0], 0.0, 1.0), std::clamp(q[0][1], 0.0, 1.0)}, mid[2] = {B, B}, M[3];
  mid[d] = 0.5;
  MSG_ID st;
  if ((st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, uv0[0], uv0[1], P[0])) ||
      (st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, mid[0], mid[1], M)))
    return st;
  /* On a pole both new points are the pole; along a real border the
  ** second is its own point and the border between them is sampled. */
  const bool pole = mth_Distance(3, P[0], M) <= MODEL_SPACE_PNT_TOL;
  double uv1[2] = {std::fmod(q[1][0], 1.0), std::fmod(q[1][1], 1.0)};
  uv1[o] = B;
  if (pole)
    std::memcpy(P[1], P[0], sizeof(gdx_point));
  else if ((st = gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, uv1[0], uv1[1], P[1])))
    return st;
  if ((st = gdx__InsertCBSPoints(L, L->current, s + n, 2, P, q))) return st;
  if (!pole && (st = gdx__JoinCBSSeamEnds(0, surface, L, L->current, (int)(s + n), o == 0, o == 1))) return st;
  return gdx__JoinCBSSeamEnds(0, surface, L, L->current, (int)(s + n - 1), d == 0, d == 1);
}
