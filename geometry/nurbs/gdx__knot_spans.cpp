/*
** gdx__knot_spans.cpp -- finding the knot span of a NURB parameter and the
** segment of a spline parameter.
**
** Right spans satisfy U[i] <= t < U[i + 1], left spans (flag 4 or 8, side
** -1) U[i] < t <= U[i + 1]; either holds for exactly one index of a
** non-decreasing vector, so the linear search and the bisection agree on
** every run of equal knots.  Before the valid range the first non-empty
** span is taken, after it the last.
*/
#include "geometry/nurbs/gdx_nurbs.h"

/* The first of len values from first that is above t (at or above t when
** left): a bounded bisection that branches, which a sweep of rising
** parameters predicts well.  Values out of order give some position
** inside the range, which the callers check. */
static const double *gdx__Bisect(const double *first, int len, double t, bool left) {
  while (len > 0) {
    const int half = len >> 1;
    const double *mid = first + half;
    if (left ? *mid < t : *mid <= t) {
      first = mid + 1;
      len -= half + 1;
    } else {
      len = half;
    }
  }
  return first;
}

/* The first non-empty span: the last index from k - 1 on that still holds
** U[k - 1]. */
static int gdx__FirstSpan(const double *U, int m, int k) {
  int i = k - 1;
  while (i < m - k - 1 && U[i + 1] == U[k - 1]) i++;
  return i;
}

/* The last non-empty span: m - k - 1, moved down past knots equal to
** U[m - k]. */
static int gdx__LastSpan(const double *U, int m, int k) {
  int i = m - k - 1;
  while (i > k - 1 && U[i] == U[m - k]) i--;
  return i;
}

int gdx__FindKnotSpan(int flags, const double *U, int m, int order, double t) {
  const int k = order;
  const bool left = (flags & GDX__LEFT) != 0;
  if (m - k - 1 < k - 1) return k - 1; /* no span at all: callers check first */
  if (!(t > U[k - 1])) return gdx__FirstSpan(U, m, k);
  if (!(t < U[m - k])) return gdx__LastSpan(U, m, k);
  if (m < 100) return gdx__FindKnotSpanLinear(U, m - 1, order, t, left ? -1 : 1);
  /* The largest i in [k - 1, m - k - 1] with U[i] <= t (right) or U[i] <
  ** t (left); U[k - 1] qualifies, U[m - k] does not. */
  return (int)(gdx__Bisect(U + k, m - 2 * k, t, left) - U) - 1;
}

int gdx__FindKnotSpanLinear(const double *U, int last, int order, double t, int side) {
  const int m = last + 1, k = order;
  const bool left = side < 0;
  if (m - k - 1 < k - 1) return k - 1;
  if (!(t > U[k - 1])) return gdx__FirstSpan(U, m, k);
  if (!(t < U[m - k])) return gdx__LastSpan(U, m, k);
  /* From the end nearer to t. */
  if (3 * k < m - 1 && t > (U[0] + U[m - 1]) / 2) {
    int i = m - k - 1;
    while (i > k - 1 && (left ? !(U[i] < t) : !(U[i] <= t))) i--;
    return i;
  }
  int i = k;
  while (i < m - k && (left ? U[i] < t : U[i] <= t)) i++;
  return i - 1;
}

/* Bisection for the segment the linear scan would find on non-decreasing
** breakpoints; the segment is then checked, so that breakpoints out of
** order give -1 instead of a segment that does not hold t. */
int gdx__FindBreakpointSpan(int flags, int n, const double *bp, double t) {
  if (n < 2) return -1;
  const bool left = (flags & GDX__LEFT) != 0;
  const int last = n - 2; /* last segment */
  int j;
  if (!(t >= bp[0] && t <= bp[n - 1])) return -1;
  if (left) {
    if (t == bp[0]) {
      j = 0;
      while (j < last && !(bp[j] < bp[j + 1])) j++;
    } else {
      j = (int)(gdx__Bisect(bp + 1, n - 2, t, true) - bp) - 1; /* largest j with bp[j] < t */
    }
  } else {
    if (t == bp[n - 1]) {
      j = last;
      while (j > 0 && !(bp[j] < bp[j + 1])) j--;
    } else {
      j = (int)(gdx__Bisect(bp + 1, n - 2, t, false) - bp) - 1; /* largest j with bp[j] <= t */
    }
  }
  if (!(bp[j] < bp[j + 1] && bp[j] <= t && t <= bp[j + 1])) return -1;
  return j;
}
