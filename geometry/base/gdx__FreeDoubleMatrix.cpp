/*
** gdx__FreeDoubleMatrix.cpp -- gives back a matrix of
** gdx__AllocDoubleMatrix: the values, then the row table.  A null matrix
** is nothing to free.
*/
#include "geometry/base/gdx_int.h"

void gdx__FreeDoubleMatrix(double **m) {
  if (!m) return;
  gdx__Free(m[0]);
  gdx__Free(m);
}
