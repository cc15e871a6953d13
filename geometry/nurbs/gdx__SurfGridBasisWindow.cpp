/*
** gdx__SurfGridBasisWindow.cpp -- the sliding window of a NURB surface
** grid: for the control rows of one v span and their two sets of basis
** values (the values and their derivatives), the sums over the rows of
** each control column the current u span reaches.
**
** Consecutive grid values mostly stay in their span or move on by one, so
** the window keeps the columns it already holds and sums only those that
** come into it.
*/
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

/* Column col of the rows weighted by b into table column k. */
static void gdx__SumColumn(double *const *rows, int nrows, const double *b, int col, int width, int k,
                           double *acc) {
  double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
  for (int r = 0; r < nrows; r++) {
    const double *q = rows[r] + 4 * (size_t)col;
    x += b[r] * q[0];
    y += b[r] * q[1];
    z += b[r] * q[2];
    w += b[r] * q[3];
  }
  acc[k] = x;
  acc[width + k] = y;
  acc[2 * width + k] = z;
  acc[3 * width + k] = w;
}

MSG_ID gdx__SurfGridBasisWindow(double *const *rows, int nrows, const double *b0, const double *b1,
                                int width, int *first, int new_first, double *acc0, double *acc1) {
  if (new_first == *first) return 0;
  const int shift = new_first - *first;
  int from = 0;
  if (*first >= 0 && shift > 0 && shift < width) {
    /* The columns both windows hold move down; the new ones follow. */
    for (int c = 0; c < 4; c++) {
      std::memmove(acc0 + c * width, acc0 + c * width + shift, sizeof(double) * (size_t)(width - shift));
      std::memmove(acc1 + c * width, acc1 + c * width + shift, sizeof(double) * (size_t)(width - shift));
    }
    from = width - shift;
  }
  for (int k = from; k < width; k++) {
    gdx__SumColumn(rows, nrows, b0, new_first + k, width, k, acc0);
    gdx__SumColumn(rows, nrows, b1, new_first + k, width, k, acc1);
  }
  *first = new_first;
  return 0;
}
