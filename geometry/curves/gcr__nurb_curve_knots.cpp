/*
** gcr__nurb_curve_knots.cpp -- the knot cleaning of a new NURB curve:
** clamping at its bounds where an end needs it, surplus copies of a knot
** beyond the order dropped, and interior breaks joined.
**
** Each step works on copies and replaces the record's blocks only when
** the new knots and control points are complete; every pass is linear in
** the knot count.
*/
#include <cmath>
#include <new>
#include <vector>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gcr__ClampToBounds(gdx_nurb_curve *c, int *changed) {
  *changed = 0;
  const int p = c->degree, n = c->num_of_ctrl_pts, K = c->num_of_knots;
  const double *U = c->knots;
  const double t0 = c->bounds[0], t1 = c->bounds[1];
  if (p < 1 || n < p + 1 || K != n + p + 1) return GDX_BADDATA;
  /* s: the last knot at or below t0; e: the first at or above t1. */
  int s = -1, e = K;
  while (s + 1 < K && U[s + 1] <= t0) s++;
  while (e - 1 >= 0 && U[e - 1] >= t1) e--;
  if (s < p - 1 || e > K - p) return GDX_BADDATA;
  int m0 = 0, m1 = 0;
  for (int i = 0; i <= s; i++) m0 += U[i] == t0;
  for (int i = e; i < K; i++) m1 += U[i] == t1;
  const bool start = s < p || m0 > p + 1 || (m0 == p + 1 && U[0] != t0) || (m0 == p && U[p] < t0) ||
                     (U[p] == t0 && U[p + 1] == t0);
  const bool end = e > n || m1 > p + 1 || (m1 == p + 1 && U[K - 1] != t1) || (m1 == p && U[n] > t1) ||
                   (U[n] == t1 && U[n - 1] == t1);
  if (!start && !end) return 0;
  gdx__Net net;
  MSG_ID st = gdx__NetFromCurve(c, &net);
  if (!st) st = gdx__ClampNet(&net, t0, t1);
  if (!st) st = gdx__NetToCurve(&net, c);
  if (st) return st;
  *changed = 1;
  int k0 = 0, k1 = 0;
  for (int i = 0; i < c->num_of_knots; i++) {
    k0 += c->knots[i] == t0;
    k1 += c->knots[i] == t1;
  }
  if (k0 >= p && k1 >= p) c->periodic = 0;
  return 0;
}

namespace {

/* The runs of equal knots (within KNOT_TOL): first index and length. */
struct gcr__Runs {
  std::vector<int> first, length;
};

MSG_ID gcr__KnotRuns(const gdx_nurb_curve *c, gcr__Runs *runs) {
  int count;
  double *values;
  int *mults;
  MSG_ID st = gdx__GetKnotMultiplicities(0, c->num_of_knots, c->knots, &count, &values, &mults);
  if (st) return st;
  try {
    runs->first.resize((size_t)count);
    runs->length.assign(mults, mults + count);
  } catch (const std::bad_alloc &) {
    st = msg_Issue(0, GDX_NOMEMORY, GDX__ERROR);
  }
  gdx__Free(values);
  gdx__Free(mults);
  if (st) return st;
  for (int j = 0, at = 0; j < count; at += runs->length[(size_t)j], j++) runs->first[(size_t)j] = at;
  return 0;
}

/* The record rebuilt without the knots and control points marked. */
MSG_ID gcr__Rebuild(gdx_nurb_curve *c, const std::vector<char> &drop_knot,
                    const std::vector<char> &drop_pnt, int *changed) {
  const int K = c->num_of_knots, n = c->num_of_ctrl_pts;
  std::vector<double> U, P;
  try {
    U.reserve((size_t)K);
    P.reserve(4 * (size_t)n);
  } catch (const std::bad_alloc &) {
    return msg_Issue(0, GDX_NOMEMORY, GDX__ERROR);
  }
  for (int i = 0; i < K; i++)
    if (!drop_knot[(size_t)i]) U.push_back(c->knots[i]);
  for (int i = 0; i < n; i++)
    if (!drop_pnt[(size_t)i]) P.insert(P.end(), c->ctrl_pts + 4 * (size_t)i, c->ctrl_pts + 4 * (size_t)i + 4);
  const int n2 = (int)(P.size() / 4);
  if (n2 == n || n2 < c->order || (int)U.size() != n2 + c->order) return 0;
  MSG_ID st = gdx__SetNurbCurveArrays(c, (int)U.size(), U.data(), n2, P.data());
  if (!st) *changed = 1;
  return st;
}

}  // namespace

MSG_ID gcr__LimitEndKnots(gdx_nurb_curve *c, int *changed) {
  *changed = 0;
  const int p = c->degree, K = c->num_of_knots, n = c->num_of_ctrl_pts;
  gcr__Runs runs;
  MSG_ID st = gcr__KnotRuns(c, &runs);
  if (st) return st;
  bool any = false;
  for (int m : runs.length) any |= m > p + 1;
  if (!any) return 0;
  std::vector<char> drop_knot, drop_pnt;
  try {
    drop_knot.assign((size_t)K, 0);
    drop_pnt.assign((size_t)n, 0);
  } catch (const std::bad_alloc &) {
    return msg_Issue(0, GDX_NOMEMORY, GDX__ERROR);
  }
  for (size_t j = 0; j < runs.first.size(); j++) {
    const int r = runs.first[j], surplus = runs.length[j] - p - 1;
    /* Basis functions i = r .. r + surplus - 1 span a single value: they
    ** vanish, and their control points go with the surplus knots.  The run
    ** ends at most at K - 1, so r + surplus - 1 <= n - 1. */
    for (int k = 0; k < surplus; k++) {
      drop_knot[(size_t)(r + p + 1 + k)] = 1;
      drop_pnt[(size_t)(r + k)] = 1;
    }
  }
  return gcr__Rebuild(c, drop_knot, drop_pnt, changed);
}

MSG_ID gcr__ReduceInteriorKnots(gdx_nurb_curve *c, int *changed) {
  *changed = 0;
  const int p = c->degree, K = c->num_of_knots, n = c->num_of_ctrl_pts;
  gcr__Runs runs;
  MSG_ID st = gcr__KnotRuns(c, &runs);
  if (st) return st;
  const size_t D = runs.first.size();
  bool broken = false;
  for (size_t j = 1; j + 1 < D; j++) broken |= runs.length[j] >= p + 1;
  if (!broken) return 0;
  std::vector<char> drop_knot, drop_pnt;
  std::vector<double> saved;
  try {
    drop_knot.assign((size_t)K, 0);
    drop_pnt.assign((size_t)n, 0);
    saved.assign(c->ctrl_pts, c->ctrl_pts + 4 * (size_t)n);
  } catch (const std::bad_alloc &) {
    return msg_Issue(0, GDX_NOMEMORY, GDX__ERROR);
  }
  for (size_t j = 1; j + 1 < D; j++) {
    const int r = runs.first[j], m = runs.length[j];
    if (m <= p) continue;
    /* The run's last copy goes; the left piece's last point (k - 1) and
    ** the right piece's first (k) meet at their mean.  Every such run
    ** holds more than p knots, so no point takes part in two merges. */
    const int k = r + m - 1 - p;
    drop_knot[(size_t)(r + m - 1)] = 1;
    drop_pnt[(size_t)k] = 1;
    for (int x = 0; x < 4; x++) {
      double *q = c->ctrl_pts + 4 * (size_t)(k - 1) + x;
      *q = 0.5 * (*q + c->ctrl_pts[4 * (size_t)k + x]);
    }
  }
  st = gcr__Rebuild(c, drop_knot, drop_pnt, changed);
  if (st || !*changed) {
    /* Nothing replaced: the record keeps its own points. */
    for (size_t i = 0; i < saved.size(); i++) c->ctrl_pts[i] = saved[i];
  }
  return st;
}
