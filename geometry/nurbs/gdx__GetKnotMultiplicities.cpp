/*
** gdx__GetKnotMultiplicities.cpp -- the distinct values of a knot vector
** with their multiplicities, and the number of knot spans that a pair of
** bounds covers.
*/
#include <numbers>

#include "geometry/nurbs/gdx_nurbs.h"

/* A knot within KNOT_TOL (inclusive) of the first knot of the current run
** joins the run; the run's value is its first knot. */
MSG_ID gdx__GetKnotMultiplicities(int, int count, const double *knots, int *distinct,
                                  double **values, int **mults) {
  *distinct = 0;
  *values = nullptr;
  *mults = nullptr;
  if (count <= 0) return 0;
  if (!knots) return gdx__Error(GDX_BADDATA);
  double *v = (double *)gdx__Malloc(sizeof(double) * (size_t)count);
  int *m = (int *)gdx__Malloc(sizeof(int) * (size_t)count);
  if (!v || !m) {
    gdx__Free(v);
    gdx__Free(m);
    return msg_Issue(0, GDX_NOMEMORY, GDX__ERROR);
  }
  const double tol = KNOT_TOL;
  int k = 0;
  for (int i = 0; i < count; i++) {
    if (k > 0 && knots[i] - v[k - 1] <= tol && v[k - 1] - knots[i] <= tol) {
      m[k - 1]++;
    } else {
      v[k] = knots[i];
      m[k] = 1;
      k++;
    }
  }
  *distinct = k;
  *values = v;
  *mults = m;
  return 0;
}

/* Spans of the distinct knots D[0 .. K - 1] that the bounds [b0, b1]
** cover: i the first index from 1 on with D[i] > b0, j the last index not
** below i - 1 with D[j] < b1; j - i + 2, at least 1. */
MSG_ID gdx__SpansInsideBounds(int count, const double *knots, double b0, double b1, int *spans) {
  int K;
  double *D;
  int *mult;
  MSG_ID st = gdx__GetKnotMultiplicities(0, count, knots, &K, &D, &mult);
  if (st) return st;
  int i = 1;
  while (i < K && !(D[i] > b0)) i++;
  int j = K - 1;
  while (j > i - 1 && !(D[j] < b1)) j--;
  int n = j - i + 2;
  *spans = n < 1 ? 1 : n;
  gdx__Free(D);
  gdx__Free(mult);
  return 0;
}

/* Quarter turns of an angular sweep. */
int gdx__QuarterTurns(double sweep) {
  const double tol = ANGLE_TOL, q = std::numbers::pi / 2;
  if (sweep <= q + tol) return 1;
  if (sweep <= 2 * q + tol) return 2;
  if (sweep <= 3 * q + tol) return 3;
  return 4;
}
