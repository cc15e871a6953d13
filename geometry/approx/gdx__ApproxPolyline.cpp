/*
** gdx__ApproxPolyline.cpp -- approximation of a polyline: its vertices,
** or points spread over its segments by count.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"

// Appends a polyline's points to the current approximation workspace, with parameters that follow
// the vertex index, not the length. The finiteness check runs first because the sampling reads
// vertices untested; it accepts a single vertex. The workspace's method then selects evenly spread
// samples, points per segment or the bare vertices.
int gdx__PolylineIsBad(const gdx_polyline *p) {
  if (p->num_of_pnts < 1 || !p->points) return 1;
  for (int i = 0; i < p->num_of_pnts; i++)
    for (int k = 0; k < 3; k++)
      if (!std::isfinite(p->points[i][k])) return 1;
  return 0;
}

/* The point at fraction f of segment i. */
static void gdx__OnSegment(const gdx_polyline *p, int i, double f, double P[3]) {
  const double *a = p->points[i], *b = p->points[i + 1];
  // At f = 1 the end vertex is copied, since a + (b - a) can miss b by rounding.
  for (int k = 0; k < 3; k++) P[k] = f == 1.0 ? b[k] : a[k] + f * (b[k] - a[k]);
}

MSG_ID gdx__ApproxPolyline(int, const gdx_polyline *p) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (gdx__PolylineIsBad(p)) return gdx__Error(GDX_BADDATA);
  const int n = p->num_of_pnts, last = n - 1;
  const bool outline = ws->settings && ws->settings->bounded_surf_mode == 1 && p->planar && p->closed;
  MSG_ID st;
  if (outline && (st = gdx__AllocApproxMeshBuffers())) return st;
  // Taken before any point is added, so the outline edge below starts at this polyline's own first
  // point.
  const int first = gdx__approx_top->count;

  if (ws->method == GDX_APPROX_NUM_POINTS) {
    int N = ws->settings ? ws->settings->num_points : 2;
    if (N < 2) N = 2;
    if (n == 1) N = 1;
    if ((st = gdx__EnsureApproxCapacity(0, N))) return st;
    for (int k = 0; k < N; k++) {
      const double s = N == 1 ? 0.0 : k == N - 1 ? 1.0 : (double)k / (N - 1);
      /* vertex i lies at i / last */
      const double x = s * last;
      int i = (int)std::floor(x);
      // The range's end belongs to the last segment: with 4 vertices, s = 1 gives x = 3, so i
      // drops to 2 and the fraction is 1.
      if (i >= last) i = last - 1;
      double P[3];
      if (n == 1)
        for (int c = 0; c < 3; c++) P[c] = p->points[0][c];
      else
        gdx__OnSegment(p, i, s == 1.0 ? 1.0 : x - i, P);
      gdx__PutApproxPnt(P, s);
    }
  } else if (ws->method == GDX_APPROX_PNTS_PER_SEG && ws->tolerance == 0.0) {
    int pp = ws->settings ? ws->settings->pnts_per_seg : 2;
    if (pp < 2) pp = 2;
    if ((st = gdx__EnsureApproxCapacity(0, 1))) return st;
    gdx__PutApproxPnt(p->points[0], 0.0);
    // Each segment skips its start, already stored as the previous end: 3 segments with pp = 3
    // give 1 + 3 * 2 = 7 points.
    for (int i = 0; i < last; i++)
      for (int k = 1; k < pp; k++) {
        const double f = k == pp - 1 ? 1.0 : (double)k / (pp - 1);
        double P[3];
        gdx__OnSegment(p, i, f, P);
        if ((st = gdx__AddApproxCurvePnt(P, 0.0, gdx__Normalised(i + f, 0.0, last), 0.0, 1.0)))
          return st;
      }
  } else {
    // Points per segment with a nonzero tolerance also lands here; the vertices alone describe the
    // polyline exactly.
    if ((st = gdx__EnsureApproxCapacity(0, n))) return st;
    for (int i = 0; i < n; i++) gdx__PutApproxPnt(p->points[i], gdx__Normalised(i, 0.0, last));
  }

  if (outline) {
    if ((st = gdx__AddApproxEdge(first, gdx__approx_top->count - 1))) return st;
    if ((st = gdx__EndApproxEdgeGroup())) return st;
  }
  return 0;
}
