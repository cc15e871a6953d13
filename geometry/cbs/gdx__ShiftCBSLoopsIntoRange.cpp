/*
** gdx__ShiftCBSLoopsIntoRange.cpp -- loops of a closed surface that lie
** on the far side of the seam from the loop that reaches past it are
** carried on by a period, so that every hole lies inside the loop that
** bounds it in (u, v).
*/
#include <cmath>
#include <cstdlib>

#include "geometry/cbs/gdx_cbs.h"
#include "geometry/cbs/gdx_loop.h"
#include "toolkit/mth/mth.h"

namespace {

struct Box {
  double lo[2], hi[2];
};

/* Whether (u, v) lies inside the loop: the crossings of the segment up to
** (u, v + 2) with it, crossings closer than INTERSECT_TOL counted once;
** one or an odd number is inside. */
MSG_ID Inside(const cbs_loops *L, int loop, const double p[2], bool *inside) {
  const double seg[4] = {p[0], p[1], p[0], p[1] + 2.0};
  const int count = L->counts[loop];
  int nhits = 0;
  double *t = nullptr;
  MSG_ID st = mth_IntersectSegmentPolylines(seg, 1, &count, L->uv[gdx__CBSLoopStart(L, loop)], &nhits, &t);
  if (st) return st;
  mth_SortDoubles(1, nhits, t);
  int distinct = 0;
  for (int i = 0; i < nhits; i++)
    if (i == 0 || t[i] - t[i - 1] >= INTERSECT_TOL) distinct++;
  std::free(t);
  *inside = distinct == 1 || distinct % 2 == 1;
  return 0;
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
      bool in = false;
      MSG_ID st = j == i ? 0 : Inside(L, i, L->uv[start.p[j]], &in);
      if (st) return st;
      if (in) ref = i;
    }
  }
  if (ref < 0) return 0;
  for (int j = 0; j < n; j++) {
    if (j == ref) continue;
    bool in = false;
    MSG_ID st = Inside(L, ref, L->uv[start.p[j]], &in);
    if (st) return st;
    if (in) continue;
    for (int c = 0; c < 2; c++)
      if (box.p[ref].hi[c] > 1.0 && box.p[j].hi[c] < 1.0)
        for (int k = 0; k < L->counts[j]; k++) L->uv[start.p[j] + k][c] += 1.0;
  }
  return 0;
}
