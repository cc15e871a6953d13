/*
** gdx__AllocDoubleMatrix.cpp -- a rows x cols matrix of doubles indexed
** m[r][c]: one block of values and a table of row addresses, row r at the
** block + r cols.  A failure gives back what was taken and issues
** NOMEMORY; counts below 1 are BADDATA.
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx__AllocDoubleMatrix(int rows, int cols, double ***out) {
  if (rows < 1 || cols < 1) return gdx__Error(GDX_BADDATA);
  const size_t nr = (size_t)rows, n = nr * (size_t)cols;
  if (n > (size_t)-1 / sizeof(double) / 2) return gdx__NoMemory();
  double *block = (double *)gdx__Malloc(sizeof(double) * n);
  double **table = block ? (double **)gdx__Malloc(sizeof(double *) * nr) : nullptr;
  if (!table) {
    gdx__Free(block);
    return gdx__NoMemory();
  }
  for (size_t r = 0; r < nr; r++) table[r] = block + r * (size_t)cols;
  *out = table;
  return 0;
}
