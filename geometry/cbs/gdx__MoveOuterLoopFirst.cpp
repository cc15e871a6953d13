/*
** gdx__MoveOuterLoopFirst.cpp -- the loop whose (u, v) box is the box of
** all boundary points moved to the front of the loop arrays.
*/
#include <cfloat>
#include <cstring>

#include "geometry/cbs/gdx_tess.h"

// Picks out the loop that reaches all four extremes of the (u, v) points and rebuilds the counts,
// pairs and model points in step, so that each loop stays one contiguous run. The search and the
// move are separate, and the last function joins them. The counts must add up to total, since loop
// starts are found by summing them.
int gdx__FindOuterLoop(int total, int loops, const int32_t *n, const gdx_pair *p) {
  auto box = [&](int32_t from, int32_t count, double b[4]) {
    b[0] = b[1] = DBL_MAX;
    b[2] = b[3] = -DBL_MAX;
    for (int32_t i = from; i < from + count; i++)
      for (int k = 0; k < 2; k++) {
        if (p[i][k] < b[k]) b[k] = p[i][k];
        if (p[i][k] > b[2 + k]) b[2 + k] = p[i][k];
      }
  };
  double all[4];
  box(0, total, all);
  for (int32_t l = 0, from = 0; l < loops; from += n[l++]) {
    double b[4];
    box(from, n[l], b);
    // Exact equality works because both boxes hold copies of the same stored values; the first
    // match wins.
    if (b[0] == all[0] && b[1] == all[1] && b[2] == all[2] && b[3] == all[3]) return l;
  }
  // No single loop reaches all four extremes.
  return -1;
}

MSG_ID gdx__MoveLoopFirst(int total, int loops, int32_t **counts, gdx_pair **uv, gdx_point **model, int found) {
  const int32_t *n = *counts;
  const gdx_pair *p = *uv;
  int32_t at = 0;
  for (int l = 0; l < found; l++) at += n[l];
  int32_t *nc = (int32_t *)gdx__Malloc((size_t)loops * sizeof(int32_t));
  gdx_pair *nu = (gdx_pair *)gdx__Malloc((size_t)total * sizeof(gdx_pair));
  gdx_point *nm = (gdx_point *)gdx__Malloc((size_t)total * sizeof(gdx_point));
  // Nothing of the caller's has changed yet, so a failure leaves its arrays intact.
  if (!nc || !nu || !nm) {
    gdx__Free(nc);
    gdx__Free(nu);
    gdx__Free(nm);
    return gdx__NoMemory();
  }
  /* The loop, then the loops before it, then those after it. */
  const int32_t len = n[found];
  // With counts 4, 3, 5 and found 1, at is 4 and len 3: old points 4-6 go to 0, 0-3 to 3, and 7-11
  // stay.
  std::memcpy(nu, p + at, (size_t)len * sizeof(gdx_pair));
  std::memcpy(nu + len, p, (size_t)at * sizeof(gdx_pair));
  std::memcpy(nu + len + at, p + at + len, (size_t)(total - at - len) * sizeof(gdx_pair));
  std::memcpy(nm, *model + at, (size_t)len * sizeof(gdx_point));
  std::memcpy(nm + len, *model, (size_t)at * sizeof(gdx_point));
  std::memcpy(nm + len + at, *model + at + len, (size_t)(total - at - len) * sizeof(gdx_point));
  nc[0] = len;
  for (int l = 0, k = 1; l < loops; l++)
    if (l != found) nc[k++] = n[l];
  gdx__Free(*counts);
  gdx__Free(*uv);
  gdx__Free(*model);
  *counts = nc;
  *uv = nu;
  *model = nm;
  return 0;
}

MSG_ID gdx__MoveOuterLoopFirst(int flags, int total, int loops, int32_t **counts, gdx_pair **uv,
                               gdx_point **model, int *index) {
  (void)flags;
  *index = 0;
  if (loops < 2 || total < 1) return 0;
  const int found = gdx__FindOuterLoop(total, loops, *counts, *uv);
  // Both no match (-1) and already first (0) leave *index at 0.
  if (found <= 0) return 0;
  MSG_ID st = gdx__MoveLoopFirst(total, loops, counts, uv, model, found);
  if (!st) *index = found;
  return st;
}
