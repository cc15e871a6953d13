/*
** gdx__FitSampleParms.cpp -- sample parameters of a fit over [a, b]:
** evenly spaced, every distinct knot inside the range once, and the
** three quarter points of any knot span that the even spacing leaves
** with fewer than three samples inside it.
**
** A uniform parameter that lands on a knot is the knot.  Computed as
** a + i h it rarely equals the knot to the bit (a knot at 50/17 and the
** 635th of 2159 steps over [0, 10] differ in the last place), so "on" is
** within gdx__FitSampleGap: two parameters a rounding apart would reach
** the least-squares kernel as coincident samples.
*/
#include <cmath>

#include "geometry/fitting/gdx_fitting.h"

MSG_ID gdx__FitSampleParms(int flags, const double *U, int m, double a, double b, double **parms,
                           int *count) {
  (void)flags;
  *parms = nullptr;
  const int N = *count;
  if (N < 2 || N > GDX__FIT_MAX_SAMPLES || !(a < b) || !std::isfinite(a) || !std::isfinite(b) ||
      m < 0 || (m > 0 && !U))
    return gdx__Error(GDX_BADDATA);
  const double h = (b - a) / (N - 1), gap = gdx__FitSampleGap(a, b);
  /* Spans between the distinct knots strictly inside (a, b). */
  size_t spans = 1;
  for (int j = 0; j < m; j++)
    if (U[j] > a && U[j] < b && (j == 0 || U[j] != U[j - 1])) spans++;
  const size_t cap = (size_t)N + 4 * spans + 2;
  double *T = (double *)gdx__Malloc(sizeof(double) * cap);
  if (!T) return gdx__NoMemory();
  size_t n = 0;
  T[n++] = a;
  double left = a;
  int i = 1, j = 0;
  while (j < m && !(U[j] > a)) j++;
  for (;;) {
    while (j < m && U[j] == left) j++;
    const double right = j < m && U[j] < b ? U[j] : b;
    /* The uniform parameters strictly inside (left, right). */
    const size_t start = n;
    while (i < N - 1 && a + i * h <= left + gap) i++;
    while (i < N - 1 && a + i * h < right - gap) T[n++] = a + i * h, i++;
    if (n - start < 3) {
      n = start;
      for (int q = 1; q <= 3; q++) T[n++] = left + q * (right - left) / 4;
    }
    T[n++] = right;
    if (right >= b) break;
    left = right;
  }
  T[n - 1] = b;
  *parms = T;
  *count = (int)n;
  return 0;
}
