/*
** gdx__AllocCoefArray3.cpp -- a d0 x d1 x d2 array of doubles indexed
** a[i][j][k]: one block of values, a table of d0 d1 row addresses and a
** table of d0 plane addresses.  Any failure gives back what was taken
** and issues NOMEMORY.
*/
#include "geometry/splines/gdx_splines.h"

MSG_ID gdx__AllocCoefArray3(int d0, int d1, int d2, double ****out) {
  if (d0 < 1 || d1 < 1 || d2 < 1) return gdx__Error(GDX_BADDATA);
  const size_t n0 = (size_t)d0, n01 = n0 * (size_t)d1, n = n01 * (size_t)d2;
  double *block = (double *)gdx__Malloc(sizeof(double) * n);
  double **rows = block ? (double **)gdx__Malloc(sizeof(double *) * n01) : nullptr;
  double ***planes = rows ? (double ***)gdx__Malloc(sizeof(double **) * n0) : nullptr;
  if (!planes) {
    gdx__Free(rows);
    gdx__Free(block);
    return gdx__NoMemory();
  }
  for (size_t r = 0; r < n01; r++) rows[r] = block + r * (size_t)d2;
  for (size_t i = 0; i < n0; i++) planes[i] = rows + i * (size_t)d1;
  *out = planes;
  return 0;
}
