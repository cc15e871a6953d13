/*
** gdx__ShiftCBSLoopsIntoRange.cpp -- loops of a closed surface that lie
** on the far side of the seam from the loop that reaches past it are
** carried on by a period, so that every hole lies inside the loop that
** bounds it in (u, v).
*/
#include <cmath>

#include "geometry/cbs/gdx_cbs.h"
#include "geometry/cbs/gdx_loop.h"
#include "toolkit/mth/mth.h"

namespace {

struct Box {
  double lo[2], hi[2];
};

/* Whether (u, v) lies inside the loop: the loop's edges above it that
** span its u, each edge taking its end of greater u and not the other
** (a vertex straight above counts once where the loop passes it, twice
** or not at all where it only touches the line); an odd count is
** inside. */
bool Inside(const cbs_loops *L, int loop, const double p[2]) {
  const gdx_pair *q = L->uv + gdx__CBSLoopStart(L, loop);
  bool in = false;
  for (int32_t i = 0; i + 1 < L->counts[loop]; i++) {
    const double *a = q[i], *b = q[i + 1];
    if ((a[0] > p[0]) != (b[0] > p[0]) && p[1] < a[1] + (b[1] - a[1]) * ((p[0] - a[0]) / (b[0] - a[0]))) in = !in;
  }
  return in;
}

}  // namespace

MSG_ID gdx__ShiftCBSLoopsIntoRange(int, cbs_loops *L) {
  const int n = L->loop_count;
  if (n < 2) return 0;
  gdx__Temp<Box> box;
  gdx__Temp<int64_t> start;
  if (!box.Alloc(n) || !start.Alloc(n)) return gdx__NoMemory();
  for (int i = 0, at = 0; i < n; at += L->counts[i++]) {
    start.p[i] = at;
    box.p[i] = Box{{0, 0}, {0, 0}};
    mth_BoundingBox(0, 2, L->counts[i], L->uv[at], box.p[i].lo, box.p[i].hi);
  }
  auto past = [&](int i, double by) { return box.p[i].hi[0] > 1.0 + by || box.p[i].hi[1] > 1.0 + by; };
  int ref = -1;
  for (int i = 0; i < n && ref < 0; i++) {
    const Box &b = box.p[i];
    if (past(i, ZERO_TOL) || (b.lo[0] == 1.0 && b.hi[0] == 2.0) || (b.lo[1] == 1.0 && b.hi[1] == 2.0)) ref = i;
  }
  for (int i = 0; i < n && ref < 0; i++) {
    if (!past(i, 0.0)) continue;
    for (int j = 0; j < n && ref < 0; j++) {
      if (j != i && Inside(L, i, L->uv[start.p[j]])) ref = i;
    }
  }
  if (ref < 0) return 0;
  for (int j = 0; j < n; j++) {
    if (j == ref) continue;
    if (Inside(L, ref, L->uv[start.p[j]])) continue;
    /* Only in a direction where it lies beside the loop's range: a band
    ** that runs on past 1 across the other seam holds holes below 1. */
    for (int c = 0; c < 2; c++)
      if (box.p[ref].hi[c] > 1.0 && box.p[j].hi[c] < 1.0 &&
          !(box.p[j].lo[c] >= box.p[ref].lo[c] && box.p[j].hi[c] <= box.p[ref].hi[c]))
        for (int k = 0; k < L->counts[j]; k++) L->uv[start.p[j] + k][c] += 1.0;
  }
  return 0;
}
