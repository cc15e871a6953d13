/*
** gdx__LinkColumnStrips.cpp -- one strip between the pieces of two
** neighbouring columns: edges from left to right points in rising v, so
** that each two neighbouring edges bound a triangle or a quadrilateral
** turned like du x dv.
*/
#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_tess.h"

MSG_ID gdx__LinkColumnStrips(int32_t a, int32_t a_end, int32_t b, int32_t b_end, double vtol) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!ws->parms || a < 0 || b < 0 || a > a_end || b > b_end || a_end >= ws->count || b_end >= ws->count)
    return gdx__Error(GDX_BADDATA);
  MSG_ID st = gdx__ReserveApproxEdges((int64_t)(a_end - a) + (b_end - b) + 1);
  if (st) return st;
  ws = gdx__approx_top;
  const int32_t first = ws->edge_count;
  const gdx_pair *v = ws->parms;
  st = gdx__AddApproxEdge(a, b);
  while (!st && (a < a_end || b < b_end)) {
    if (a == a_end) {
      b++;
    } else if (b == b_end) {
      a++;
    } else {
      /* The lower next point steps first; level ones step together. */
      const double va = v[a + 1][1], vb = v[b + 1][1];
      if (va < vb - vtol) {
        a++;
      } else if (vb < va - vtol) {
        b++;
      } else {
        a++;
        b++;
      }
    }
    st = gdx__AddApproxEdge(a, b);
  }
  if (st) return st;
  ws = gdx__approx_top;
  if (ws->edge_count - first < 2) {
    ws->edge_count = first;
    return 0;
  }
  return gdx__EndApproxEdgeGroup();
}
