/*
** gdx__BezierPowerMatrix.cpp -- the lower-triangular matrix that turns the
** n Bezier points of a piece of order n into the coefficients of its
** power form, and its inverse.
**
** M(i, j) = (-1)^(i - j) C(p, j) C(p - j, i - j) for j <= i (p = n - 1):
** the coefficient of v^i in the Bernstein polynomial of point j.  Its
** inverse is C(i, j) / C(p, j) (column 0 and the last row all 1), taken in
** closed form.  One block holds the rows of length 1 .. n, a table the row
** addresses; gdx__FreeBasisMatrix gives both back.
*/
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

MSG_ID gdx__BezierPowerMatrix(int inverse, int n, double ***rows) {
  if (n < 1 || n > GDX__MAX_ORDER) return gdx__Error(GDX_BADDATA);
  double C[GDX__MAX_ORDER][GDX__MAX_ORDER];
  for (int i = 0; i < n; i++) {
    C[i][0] = C[i][i] = 1.0;
    for (int j = 1; j < i; j++) C[i][j] = C[i - 1][j - 1] + C[i - 1][j];
  }
  double **table = (double **)gdx__Malloc(sizeof(double *) * (size_t)n);
  double *block = table ? (double *)gdx__Malloc(sizeof(double) * (size_t)(n * (n + 1) / 2)) : nullptr;
  if (!block) {
    gdx__Free(table);
    return gdx__NoMemory();
  }
  const int p = n - 1;
  double *row = block;
  for (int i = 0; i < n; i++) {
    table[i] = row;
    for (int j = 0; j <= i; j++)
      row[j] = inverse ? C[i][j] / C[p][j] : ((i - j) % 2 ? -1.0 : 1.0) * C[p][j] * C[p - j][i - j];
    row += i + 1;
  }
  *rows = table;
  return 0;
}

MSG_ID gdx__FreeBasisMatrix(int flags, double **rows) {
  (void)flags;
  if (rows) {
    gdx__Free(rows[0]);
    gdx__Free(rows);
  }
  return 0;
}
