/*
** gdx__CrossBoundaryLoops.cpp -- where a segment in (u, v) crosses the
** edges of the boundary loops.
**
** Every loop point is put on one side of the segment's line or the other
** (a point on the line counts with the points to its right), and an edge
** crosses the line where its ends lie on different sides.  A vertex where
** the boundary passes through the line therefore gives exactly one
** crossing, and one where it only touches the line none or two that
** coincide: counted even-odd, the crossings always pair into the inside
** stretches.
*/
#include <climits>
#include <cmath>

#include "geometry/cbs/gdx_tess.h"

namespace {

/* Room for one more crossing (and loop number): the arrays double from
** twice the loop count, their sizes checked. */
MSG_ID Room(int loops, int *capacity, int count, gdx_tess_crossing **crossings, int32_t **loop_of) {
  if (*crossings && count < *capacity) return 0;
  int cap = *crossings ? *capacity : 0;
  if (cap > INT_MAX / 4) return gdx__NoMemory();
  cap = cap ? 2 * cap : (loops > 0 && loops < INT_MAX / 4 ? 2 * loops : 2);
  if (cap < count + 1) cap = count + 1;
  gdx_tess_crossing *c = (gdx_tess_crossing *)gdx__Realloc(*crossings, (size_t)cap * sizeof(gdx_tess_crossing));
  if (!c) return gdx__NoMemory();
  *crossings = c;
  if (loops > 1) {
    int32_t *l = (int32_t *)gdx__Realloc(*loop_of, (size_t)cap * sizeof(int32_t));
    if (!l) return gdx__NoMemory();
    *loop_of = l;
  }
  *capacity = cap;
  return 0;
}

}  // namespace

MSG_ID gdx__CrossBoundaryLoops(double ua, double va, double ub, double vb, int loops, const int32_t *counts,
                               const double (*uv)[2], int *capacity, int *count, gdx_tess_crossing **crossings,
                               int32_t **loop_of) {
  *count = 0;
  const double su = ub - ua, sv = vb - va, zt = ZERO_TOL;
  auto side = [&](const double *P) { return su * (P[1] - va) - sv * (P[0] - ua) > 0.0; };
  for (int l = 0, from = 0; l < loops; from += counts[l++])
    for (int32_t k = from; k + 1 < from + counts[l]; k++) {
      const double *P = uv[k], *Q = uv[k + 1];
      if (side(P) == side(Q)) continue;
      const double du = Q[0] - P[0], dv = Q[1] - P[1], det = du * sv - dv * su;
      if (std::fabs(det) <= zt) continue;
      const double s = ((P[1] - va) * du - (P[0] - ua) * dv) / det;
      if (!(s >= -zt && s - zt <= 1.0)) continue;
      MSG_ID st = Room(loops, capacity, *count, crossings, loop_of);
      if (st) return st;
      (*crossings)[*count] = {s, -1.0};
      if (loops > 1) (*loop_of)[*count] = l;
      (*count)++;
    }
  return 0;
}
