/*
** txl_spans.cpp -- chord approximation of runs of Hermite spans, plain or
** offset: the output direction's wide and offset geometry becomes point
** chains within its linear-approximation tolerance.
*/
#include <cmath>

#include "translator/txl.h"

/* Parameters closer than this are one parameter. */
#define TXL_SPAN_EPS 1e-6
/* Coarsening stops when the tolerance has grown this many times. */
#define TXL_SPAN_MAX_FACTOR 4096.0

void txl_EvalOffsetSpan(const txl_SpanNode *nodes, int32_t span, double t,
                        double offset, double out[2])
{
  const txl_SpanNode *n0 = &nodes[span], *n1 = &nodes[span + 1];
  double t2 = t * t, t3 = t2 * t;
  double h00 = 2.0 * t3 - 3.0 * t2 + 1.0, h01 = 3.0 * t2 - 2.0 * t3;
  double h10 = t3 - 2.0 * t2 + t, h11 = t3 - t2;
  double x = n0->x * h00 + n1->x * h01 + n0->length * (n0->tx * h10 + n1->tx * h11);
  double y = n0->y * h00 + n1->y * h01 + n0->length * (n0->ty * h10 + n1->ty * h11);
  if (offset != 0.0) {
    double tx = (1.0 - t) * n0->tx + t * n1->tx, ty = (1.0 - t) * n0->ty + t * n1->ty;
    double nx = -ty, ny = tx, len = std::sqrt(nx * nx + ny * ny);
    if (len != 0.0) {
      nx /= len;
      ny /= len;
    }
    x += offset * nx;
    y += offset * ny;
  }
  out[0] = x;
  out[1] = y;
}

void txl_MidPoint(const double a[2], const double b[2], double out[2])
{
  out[0] = (a[0] + b[0]) / 2.0;
  out[1] = (a[1] + b[1]) / 2.0;
}

double txl_DistSquared(const double a[2], const double b[2])
{
  double dx = a[0] - b[0], dy = a[1] - b[1];
  return dx * dx + dy * dy;
}

typedef struct txl__Chain {
  double (*points)[2];
  int32_t max;
  int32_t count;
} txl__Chain;

/* One span from t0 to t1: 0 done, 1 the tolerance cannot be met, -1 the
** buffer is full.  A chord ends where the curve at its middle parameter is
** within tol of the chord's midpoint; the chord is halved until it is. */
static int txl__ApproxSpan(const txl_SpanNode *nodes, int32_t span, double t0,
                           double t1, double offset, double tol, txl__Chain *c)
{
  double mid = (t0 + t1) / 2.0, tol2 = tol * tol;
  if (c->count == 0) {
    if (c->max <= 0) return -1;
    txl_EvalOffsetSpan(nodes, span, t0, offset, c->points[0]);
    c->count = 1;
  }
  double a = t0, b = mid;
  for (;;) {
    double p[2], q[2], m[2], pb;
    int met = 0;
    txl_EvalOffsetSpan(nodes, span, b, offset, p);
    do {
      q[0] = p[0];
      q[1] = p[1];
      pb = b;
      txl_MidPoint(c->points[c->count - 1], q, m);
      b = (a + pb) / 2.0;
      txl_EvalOffsetSpan(nodes, span, b, offset, p);
      met = txl_DistSquared(m, p) <= tol2;
    } while (!met && b - a > TXL_SPAN_EPS);
    if (!met) return 1;
    if (c->count >= c->max) return -1;
    c->points[c->count][0] = q[0];
    c->points[c->count][1] = q[1];
    c->count++;
    a = pb;
    if (mid - a > TXL_SPAN_EPS) {
      b = mid;
    } else {
      if (t1 - a <= TXL_SPAN_EPS) return 0;
      b = t1;
    }
  }
}

void txl_ApproxSpans(double tol, double offset, int32_t first, int32_t last,
                     const double *t_start, const double *t_end,
                     const txl_SpanNode *nodes, double (*points)[2],
                     int32_t max, int32_t *count, int32_t *result)
{
  txl__Chain c = {points, max, 0};
  double factor = 1.0;
  *result = 0;
  *count = 0;
  if (!(tol > 0.0) || !std::isfinite(tol)) {
    *result = 1;
    return;
  }
  for (int32_t i = first; i <= last; i++) {
    double t0 = (i == first && t_start) ? *t_start : 0.0;
    double t1 = (i == last && t_end) ? *t_end : 1.0;
    if (t0 >= 1.0) continue;
    if (t1 <= 0.0) break;
    int r = txl__ApproxSpan(nodes, i, t0, t1, offset, tol * factor, &c);
    if (r == 1) {
      *result = 1;
      break;
    }
    if (r == -1) {
      /* Too many points for this tolerance: start over, coarser. */
      if (factor == 1.0) *result = -1;
      factor *= 2.0;
      if (factor >= TXL_SPAN_MAX_FACTOR) {
        *result = 1;
        break;
      }
      c.count = 0;
      i = first - 1;
    }
  }
  *count = c.count;
}
