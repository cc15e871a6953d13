/*
** gdx__cbs_loop_store.cpp -- storage of the boundary loops of a curve
** bounded surface: loops added, points inserted into a loop (the loops
** after it moved back) or taken out of it, loops removed, everything
** freed.  Every
** enlargement is checked, counts included, before anything moves.
*/
#include <cstring>

#include "geometry/cbs/gdx_cbs.h"

// Keeps the loops packed end to end in two parallel arrays, points and uv, with one length per
// loop in counts and their sum in total. No loop start is stored, so each edit must shift both
// arrays alike and update counts and total together. An index into the arrays holds only until the
// next edit before it; current is a loop index, -1 for none.
void gdx__FreeCBSLoops(cbs_loops *loops) {
  gdx__Free(loops->counts);
  gdx__Free(loops->uv);
  gdx__Free(loops->points);
  *loops = cbs_loops{};
  loops->current = -1;
}

// Sums the lengths before the loop: with counts 4, 5, 3, loop 2 starts at 9.
int64_t gdx__CBSLoopStart(const cbs_loops *loops, int loop) {
  int64_t at = 0;
  for (int i = 0; i < loop; i++) at += loops->counts[i];
  return at;
}

// Here at counts from the start of the whole arrays, not of the loop. A null pts or uv leaves its
// gap for the caller to fill.
MSG_ID gdx__InsertCBSPoints(cbs_loops *loops, int loop, int64_t at, int64_t n, const gdx_point *pts,
                            const gdx_pair *uv) {
  if (n <= 0) return 0;
  const int64_t total = loops->total;
  MSG_ID st;
  if ((st = gdx__GrowCBS(&loops->points, total + n)) || (st = gdx__GrowCBS(&loops->uv, total + n))) return st;
  // With total 10, at 4 and n 3, entries 4..9 move to 7..12; the ranges overlap, hence memmove.
  std::memmove(loops->points + at + n, loops->points + at, (size_t)(total - at) * sizeof(gdx_point));
  std::memmove(loops->uv + at + n, loops->uv + at, (size_t)(total - at) * sizeof(gdx_pair));
  if (pts) std::memcpy(loops->points + at, pts, (size_t)n * sizeof(gdx_point));
  if (uv) std::memcpy(loops->uv + at, uv, (size_t)n * sizeof(gdx_pair));
  loops->counts[loop] += (int32_t)n;
  loops->total += (int32_t)n;
  return 0;
}

void gdx__DropCBSPoints(cbs_loops *loops, int loop, int64_t at, int64_t n) {
  if (n <= 0) return;
  const int64_t rest = loops->total - at - n;
  std::memmove(loops->points + at, loops->points + at + n, (size_t)rest * sizeof(gdx_point));
  std::memmove(loops->uv + at, loops->uv + at + n, (size_t)rest * sizeof(gdx_pair));
  loops->counts[loop] -= (int32_t)n;
  loops->total -= (int32_t)n;
}

MSG_ID gdx__AddCBSLoop(cbs_loops *loops, int64_t n, const gdx_point *pts, const gdx_pair *uv) {
  MSG_ID st = gdx__GrowCBS(&loops->counts, (int64_t)loops->loop_count + 1);
  if (st) return st;
  // The length starts at 0 because the insertion adds n to it.
  loops->counts[loops->loop_count++] = 0;
  if ((st = gdx__InsertCBSPoints(loops, loops->loop_count - 1, loops->total, n, pts, uv))) loops->loop_count--;
  return st;
}

void gdx__RemoveCBSLoop(cbs_loops *loops, int loop) {
  const int64_t at = gdx__CBSLoopStart(loops, loop), n = loops->counts[loop], rest = loops->total - at - n;
  std::memmove(loops->points + at, loops->points + at + n, (size_t)rest * sizeof(gdx_point));
  std::memmove(loops->uv + at, loops->uv + at + n, (size_t)rest * sizeof(gdx_pair));
  std::memmove(loops->counts + loop, loops->counts + loop + 1, (size_t)(loops->loop_count - loop - 1) * sizeof(int32_t));
  loops->loop_count--;
  loops->total -= (int32_t)n;
  // Keeps current on the same loop: removing loop 1 turns 3 into 2.
  if (loops->current == loop)
    loops->current = -1;
  else if (loops->current > loop)
    loops->current--;
}
