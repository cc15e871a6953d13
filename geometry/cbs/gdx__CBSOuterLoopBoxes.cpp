/*
** gdx__CBSOuterLoopBoxes.cpp -- the loops of a curve bounded surface
** folded into the unit square and one region (the folded box) per
** counter-clockwise loop, for the iso-lines of the grid road.
**
** Folding is in closed form (a value above 1 loses as many whole periods
** as bring it to at most 1, one below 0 gains as many as bring it to at
** least 0: 2 folds to 1, -1 to 0), so a value of any size folds at once;
** one that is not finite is refused.
*/
#include <cfloat>
#include <cmath>

#include "geometry/cbs/gdx_tess.h"
#include "toolkit/mth/mth.h"

namespace {

/* fmod is exact, also where x - 1 rounds back to x. */
double FoldDown(double x) {
  if (!(x > 1.0)) return x;
  const double r = std::fmod(x, 1.0);
  return r == 0.0 ? 1.0 : r;
}
double FoldUp(double x) {
  if (!(x < 0.0)) return x;
  const double r = std::fmod(x, 1.0);
  return r == 0.0 ? 0.0 : r + 1.0;
}

}  // namespace

MSG_ID gdx__CBSOuterLoopBoxes(int flags, int loops, const int32_t *counts, gdx_pair *uv, const gdx_point *model,
                              int *regions, double **min, double **max, double **size) {
  (void)flags;
  (void)model;
  int64_t total = 0;
  for (int l = 0; l < loops; l++) total += counts[l];
  for (int64_t i = 0; i < total; i++)
    if (!std::isfinite(uv[i][0]) || !std::isfinite(uv[i][1])) return gdx__Error(GDX_BADDATA);
  const size_t bytes = (size_t)(loops > 0 ? loops : 1) * 2 * sizeof(double);
  double *lo = (double *)gdx__Malloc(bytes), *hi = (double *)gdx__Malloc(bytes), *sz = (double *)gdx__Malloc(bytes);
  if (!lo || !hi || !sz) {
    gdx__Free(lo);
    gdx__Free(hi);
    gdx__Free(sz);
    return gdx__NoMemory();
  }
  int n = 0;
  for (int l = 0, from = 0; l < loops; from += counts[l++]) {
    gdx_pair *p = uv + from;
    const int32_t c = counts[l];
    /* The direction of the first value past 1: its values exactly 1
    ** belong to the start of the period. */
    int dir = -1;
    for (int32_t i = 0; i < c && dir < 0; i++) dir = p[i][0] > 1.0 ? 0 : p[i][1] > 1.0 ? 1 : -1;
    double b[4] = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (int32_t i = 0; i < c; i++)
      for (int k = 0; k < 2; k++) {
        double x = p[i][k];
        if (k == dir && x == 1.0) x = 0.0;
        x = FoldUp(FoldDown(x));
        p[i][k] = x;
        b[k] = std::fmin(b[k], x);
        b[2 + k] = std::fmax(b[2 + k], x);
      }
    if (c > 0 && mth_PolygonArea(c, 2, &p[0][0]) > 0.0) {
      for (int k = 0; k < 2; k++) {
        lo[2 * n + k] = b[k];
        hi[2 * n + k] = b[2 + k];
        sz[2 * n + k] = b[2 + k] - b[k];
      }
      n++;
    }
  }
  *regions = n;
  *min = lo;
  *max = hi;
  *size = sz;
  return 0;
}
