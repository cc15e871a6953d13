/*
** gdx__BoundaryRunExtent.cpp -- where a boundary loop runs along a
** natural edge of its surface (u or v exactly 0 or 1), the stretch of
** that edge it covers: the natural boundary keeps to the rest of the edge.
*/
#include "geometry/cbs/gdx_cbs.h"

MSG_ID gdx__BoundaryRunExtent(int, const gdx_pair *uv, int n, int i, int c, double low[2], double high[2]) {
  const double x = uv[i][c];
  if (x != 0.0 && x != 1.0) return 0;
  const int side = x == 1.0, o = 1 - c;
  /* The loop is closed: its last point is its first, so the walk goes
  ** round its n - 1 distinct points, once at most. */
  const int m = n > 1 ? n - 1 : 1;
  i %= m;
  int first = i, last = i;
  for (int k = 1; k < m; k++) {
    const int j = (first - 1 + m) % m;
    if (uv[j][c] != x) break;
    first = j;
  }
  for (int k = 1; k < m; k++) {
    const int j = (last + 1) % m;
    if (uv[j][c] != x || j == first) break;
    last = j;
  }
  double &lo = low[side], &hi = high[side];
  lo = uv[first][o];
  hi = uv[last][o];
  if (lo > 1.0) {
    lo -= 1.0;
  } else if (hi > 1.0) {
    hi -= 1.0;
  } else {
    if (lo == 0.0 || lo == 1.0) lo = 1.0 - lo;
    if (hi == 0.0 || hi == 1.0) hi = 1.0 - hi;
  }
  if (hi < lo) std::swap(lo, hi);
  return 0;
}
