/*
** gdx__CheckCBSOuterBoundary.cpp -- names the outer loop of a curve
** bounded surface's boundary (the first of positive area in (u, v)); a
** record that holds only holes, or only clockwise loops, gets the natural
** boundary of its base surface as its outer loop.
*/
#include <cmath>

#include "geometry/cbs/gdx_cbs.h"
#include "toolkit/mth/mth.h"

/* 1 when every pair lies on a whole value of one closed coordinate. */
static int OnSeam(int closed_u, int closed_v, int32_t n, const gdx_pair *uv) {
  for (int c = 0; c < 2; c++) {
    if (!(c == 0 ? closed_u : closed_v) || n < 1) continue;
    int32_t i = 0;
    while (i < n && std::fabs(uv[i][c] - std::round(uv[i][c])) <= PARM_SPACE_PNT_TOL) i++;
    if (i == n) return 1;
  }
  return 0;
}

MSG_ID gdx__CheckCBSOuterBoundary(int, MDA_PTR surface, int seam_u, int seam_v, int32_t *outer,
                                  int32_t *loop_count, int32_t *total, int32_t **sizes, gdx_point **points,
                                  gdx_pair **uv) {
  /* A loop that winds round the surface is bounded by the seam; its
  ** outer boundary is the seam's business, not the natural one's. */
  if (seam_u || seam_v) return 0;
  double area = 0.0;
  int64_t at = 0;
  for (int i = 0; i < *loop_count; i++) {
    area = mth_PolygonArea((*sizes)[i], 2, (*uv)[at]);
    if (area > ZERO_TOL) {
      *outer = i;
      return 0;
    }
    at += (*sizes)[i];
  }
  /* One degenerate loop (not a reversed one) is left as it is, unless it
  ** runs along a seam alone: a face bounded only by its seam edge, used
  ** there and back (a whole sphere), is the whole surface, so its natural
  ** boundary takes the loop's place. */
  if (*loop_count == 1 && area > -PARM_SPACE_PNT_TOL) {
    int closed_u = 0, closed_v = 0;
    MSG_ID st = gdx_GetSurfaceClosed(0, surface, &closed_u, &closed_v);
    if (st) return st;
    if (!OnSeam(closed_u, closed_v, (*sizes)[0], *uv)) return 0;
    *loop_count = 0;
    *total = 0;
  }
  return gdx__AddCBSNaturalBoundary(0, surface, loop_count, outer, total, sizes, points, uv);
}
