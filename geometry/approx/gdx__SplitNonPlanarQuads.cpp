/*
** gdx__SplitNonPlanarQuads.cpp -- makes every face of a strip
** approximation planar: a quadrilateral between two neighbouring edges
** of an edge group whose corners are not coplanar gets its diagonal as
** an edge of its own, which splits it into two triangles.
*/
#include "geometry/approx/gdx_approx.h"
#include "toolkit/mth/mth.h"

/* Edges {a_i, b_i} and {a_j, b_j} bound the quadrilateral a_i, b_i, b_j,
** a_j. */
static int gdx__QuadIsPlanar(const gdx_approx_ws *ws, const int32_t *e, const int32_t *f) {
  double q[12];
  const int32_t corner[4] = {e[0], e[1], f[1], f[0]};
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 3; k++) q[3 * i + k] = ws->points[corner[i]][k];
  double normal[3], offset;
  /* Three corners on a line leave a plane through all four. */
  return mth_PlaneOfPoints(0, q, 4, COPLANAR_TOL, normal, &offset) != 0;
}

MSG_ID gdx__SplitNonPlanarQuads(int) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const int count = ws->edge_count;
  if (count < 2) return 0;
  for (int e = 0; e < count; e++)
    for (int k = 0; k < 2; k++)
      if (ws->edges[e][k] < 0 || ws->edges[e][k] >= ws->count) return gdx__Error(GDX_BADDATA);
  for (int g = 0, prev = 0; g < ws->group_count; prev = ws->group_ends[g++])
    if (ws->group_ends[g] < prev || ws->group_ends[g] > count) return gdx__Error(GDX_BADDATA);

  const int cap = 2 * count - 1 > ws->edge_cap ? 2 * count - 1 : ws->edge_cap;
  int32_t(*out)[2] = (int32_t(*)[2])gdx__Malloc((size_t)cap * sizeof *out);
  if (!out) return gdx__NoMemory();
  const int group_cap = cap / 2 > ws->group_cap ? cap / 2 : ws->group_cap;
  int32_t *ends = ws->group_ends;
  if (group_cap > ws->group_cap) {
    ends = (int32_t *)gdx__Realloc(ws->group_ends, (size_t)group_cap * sizeof(int32_t));
    if (!ends) {
      gdx__Free(out);
      return gdx__NoMemory();
    }
    ws->group_ends = ends;
    ws->group_cap = group_cap;
  }

  /* Every group is a strip; edges after the last group end are copied as
  ** they are. */
  int n = 0, from = 0;
  for (int g = 0; g < ws->group_count; g++) {
    const int to = ends[g];
    for (int e = from; e < to; e++) {
      out[n][0] = ws->edges[e][0];
      out[n][1] = ws->edges[e][1];
      n++;
      if (e + 1 < to && !gdx__QuadIsPlanar(ws, ws->edges[e], ws->edges[e + 1])) {
        out[n][0] = ws->edges[e][0];
        out[n][1] = ws->edges[e + 1][1];
        n++;
      }
    }
    ends[g] = n;
    from = to;
  }
  for (int e = from; e < count; e++) {
    out[n][0] = ws->edges[e][0];
    out[n][1] = ws->edges[e][1];
    n++;
  }
  gdx__Free(ws->edges);
  ws->edges = out;
  ws->edge_count = n;
  ws->edge_cap = cap;
  return 0;
}
