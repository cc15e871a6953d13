/*
** gdx_MatrixFromAngles.cpp -- a 3 x 4 matrix from three rotation angles
** (Rx(a1) Ry(a2) Rz(a3)) and a translation, and the determinant of a
** matrix's rotation part.
*/
#include "geometry/base/gdx_int.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx_MatrixFromAngles(int flags, double a1, double a2, double a3, double tx, double ty,
                            double tz, double m[12]) {
  (void)flags;
  double s1, c1, s2, c2, s3, c3;
  mth_SinCos(a1, &s1, &c1);
  mth_SinCos(a2, &s2, &c2);
  mth_SinCos(a3, &s3, &c3);
  const double r[12] = {c2 * c3,
                        -c2 * s3,
                        s2,
                        tx,
                        c1 * s3 + s1 * s2 * c3,
                        c1 * c3 - s1 * s2 * s3,
                        -s1 * c2,
                        ty,
                        s1 * s3 - c1 * s2 * c3,
                        s1 * c3 + c1 * s2 * s3,
                        c1 * c2,
                        tz};
  for (int i = 0; i < 12; i++) m[i] = r[i];
  return 0;
}

double gdx__MatrixDet(const double m[12]) {
  return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
         m[2] * (m[4] * m[9] - m[5] * m[8]);
}
