/*
** gdx__LinkColumnStrips.cpp -- one strip between two sides of points
** rising in v (pieces of two neighbouring columns, or lists of points):
** edges from left to right points in rising v, so that each two
** neighbouring edges bound a triangle or a quadrilateral turned like
** du x dv.
*/
#include <algorithm>
#include <climits>

#include "geometry/approx/gdx_approx.h"
#include "geometry/cbs/gdx_tess.h"

namespace {

/* Whether the triangle of three (u, v) pairs turns counter-clockwise (a
** difference in u of more than half is taken across a seam). */
bool Turned(const double *p, const double *q, const double *r) {
  auto d = [](double x) { return x > 0.5 ? x - 1.0 : x < -0.5 ? x + 1.0 : x; };
  const double ux = d(q[0] - p[0]), vx = q[1] - p[1], uy = d(r[0] - p[0]), vy = r[1] - p[1];
  return ux * vy - vx * uy > 0.0;
}

/* The strip over the sides' n_left and n_right points, point k of a side
** being left(k) or right(k). */
template <typename Left, typename Right>
MSG_ID Link(Left left, int32_t n_left, Right right, int32_t n_right, double vtol) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!ws->parms || n_left < 1 || n_right < 1) return gdx__Error(GDX_BADDATA);
  for (int32_t k = 0; k < n_left; k++)
    if (left(k) < 0 || left(k) >= ws->count) return gdx__Error(GDX_BADDATA);
  for (int32_t k = 0; k < n_right; k++)
    if (right(k) < 0 || right(k) >= ws->count) return gdx__Error(GDX_BADDATA);
  MSG_ID st = gdx__ReserveApproxEdges((int64_t)n_left + n_right - 1);
  if (st) return st;
  ws = gdx__approx_top;
  const int32_t first = ws->edge_count;
  const gdx_pair *v = ws->parms;
  int32_t a = 0, b = 0;
  st = gdx__AddApproxEdge(left(a), right(b));
  while (!st && (a + 1 < n_left || b + 1 < n_right)) {
    if (a + 1 == n_left) {
      b++;
    } else if (b + 1 == n_right) {
      a++;
    } else {
      /* The side whose step leaves the shorter rung (in v) steps first:
      ** a point of one side is joined to the nearer end of the other
      ** side's chord, not fanned over from its far end (a
      ** chord of a column that bends sideways leaves its column the
      ** further the longer the fan, and could pass the other side's
      ** points; three corners on one loop edge would make a flap).
      ** Level ones step together, unless the quadrilateral they close is
      ** not convex (a side running across more than up): then the side
      ** whose step leaves two triangles turned like the strip steps
      ** first. */
      const double va = v[left(a + 1)][1], vb = v[right(b + 1)][1];
      const double *A = v[left(a)], *B = v[right(b)], *C = v[right(b + 1)], *D = v[left(a + 1)];
      if (va < vb - vtol || vb < va - vtol) {
        if (va - B[1] < vb - A[1])
          a++;
        else
          b++;
      } else {
        const bool by_b = Turned(A, B, C) && Turned(A, C, D), by_a = Turned(A, B, D) && Turned(D, B, C);
        if (by_b && !by_a) {
          b++;
        } else if (by_a && !by_b) {
          a++;
        } else {
          a++;
          b++;
        }
      }
    }
    st = gdx__AddApproxEdge(left(a), right(b));
  }
  if (st) return st;
  ws = gdx__approx_top;
  if (ws->edge_count - first < 2) {
    ws->edge_count = first;
    return 0;
  }
  return gdx__EndApproxEdgeGroup();
}

}  // namespace

MSG_ID gdx__LinkColumnStrips(int32_t a, int32_t a_end, int32_t b, int32_t b_end, double vtol) {
  /* Counts out of range (an end before its start) are refused by Link. */
  const int64_t n_left = (int64_t)a_end - a + 1, n_right = (int64_t)b_end - b + 1;
  if (n_left > INT32_MAX || n_right > INT32_MAX) return gdx__Error(GDX_BADDATA);
  return Link([a](int32_t k) { return a + k; }, (int32_t)std::max<int64_t>(n_left, 0),
              [b](int32_t k) { return b + k; }, (int32_t)std::max<int64_t>(n_right, 0), vtol);
}

MSG_ID gdx__LinkStripPoints(const int32_t *left, int32_t n_left, const int32_t *right, int32_t n_right,
                            double vtol) {
  if (!left || !right) return gdx__Error(GDX_BADDATA);
  return Link([left](int32_t k) { return left[k]; }, n_left, [right](int32_t k) { return right[k]; }, n_right,
              vtol);
}
