/*
** gdx__InvertRigidMatrix.cpp -- the inverse of a rigid motion given as a
** 3 x 4 matrix (rotation R, translation t): R^T with the translation
** -R^T t.  The input is read whole before out is written, so out may be
** the input.
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx__InvertRigidMatrix(int, const double m[12], double out[12]) {
  double R[3][3], t[3];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) R[i][j] = m[4 * i + j];
    t[i] = m[4 * i + 3];
  }
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) out[4 * i + j] = R[j][i];
    out[4 * i + 3] = -(R[0][i] * t[0] + R[1][i] * t[1] + R[2][i] * t[2]);
  }
  return 0;
}
