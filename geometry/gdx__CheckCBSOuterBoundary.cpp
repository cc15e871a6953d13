/*
** gdx__CheckCBSOuterBoundary.cpp -- names the outer loop of a curve
** bounded surface's boundary (the first of positive area in (u, v)); a
** record that holds only holes, or only clockwise loops, gets the natural
** boundary of its base surface as its outer loop.
*/
#include "geometry/gdx_cbs.h"
#include "toolkit/mth/mth.h"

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
  /* One degenerate loop (not a reversed one) is left as it is. */
  if (*loop_count == 1 && area > -PARM_SPACE_PNT_TOL) return 0;
  return gdx__AddCBSNaturalBoundary(0, surface, loop_count, outer, total, sizes, points, uv);
}
