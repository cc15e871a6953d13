/*
** mth_mat.cpp -- identity, 3x3 products, general products, rotation
** matrices and frames.  Matrices are row-major arrays of doubles.
*/
#include <cmath>

#include "toolkit/mth/mth.h"

void mth_MatIdentity(int rows, int columns, double *m) {
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < columns; j++) m[i * columns + j] = i == j ? 1.0 : 0.0;
}

void mth_MatVec3(int flags, const double *m, const double *v, double *out) {
  double r[3];
  for (int i = 0; i < 3; i++)
    r[i] = (flags & MTH_F_TRANSPOSE)
               ? m[i] * v[0] + m[3 + i] * v[1] + m[6 + i] * v[2]
               : m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}

/*
** R = op(A) op(B).  The row and column counts are those of the stored
** matrices; a transposition word of 1 uses the stored matrix transposed.
** Shapes that do not chain would read past an operand: refused.
*/
MSG_ID mth_MatMultiply(int flags,
                       const double *a, int a_stride, int a_rows, int a_cols, int a_trans,
                       const double *b, int b_stride, int b_rows, int b_cols, int b_trans,
                       double *r, int r_stride) {
  (void)flags;
  int m = a_trans ? a_cols : a_rows;
  int k = a_trans ? a_rows : a_cols;
  int kb = b_trans ? b_cols : b_rows;
  int p = b_trans ? b_rows : b_cols;
  if (k != kb || m < 0 || k < 0 || p < 0 || a_stride < a_cols || b_stride < b_cols ||
      r_stride < p)
    return msg_Issue(0, MTH_INVALID_OPT, MSG_ERROR);
  for (int i = 0; i < m; i++)
    for (int j = 0; j < p; j++) {
      double s = 0.0;
      for (int l = 0; l < k; l++) {
        double x = a_trans ? a[l * a_stride + i] : a[i * a_stride + l];
        double y = b_trans ? b[j * b_stride + l] : b[l * b_stride + j];
        s += x * y;
      }
      r[i * r_stride + j] = s;
    }
  return 0;
}

/* cos I + sin [u]x + (1 - cos) u u^T with u the unit axis. */
MSG_ID mth_RotationMatrix(const double *axis, double angle, double *out) {
  double u[3];
  if (mth_VecNormalize(3, axis, u)) {
    mth_MatIdentity(3, 3, out);
    return MTH_ZEROVECTOR;
  }
  double s, c;
  mth_SinCos(angle, &s, &c);
  double t = 1.0 - c;
  for (int i = 0; i < 3; i++) {
    int j = (i + 1) % 3, k = (i + 2) % 3;
    out[3 * i + i] = u[i] * u[i] + (1.0 - u[i] * u[i]) * c;
    out[3 * i + j] = u[i] * u[j] * t - u[k] * s;
    out[3 * j + i] = u[i] * u[j] * t + u[k] * s;
  }
  return 0;
}

/* Rows x along b - a, z normal to the plane of a, b, c, y = z x x. */
MSG_ID mth_FrameFromPoints(const double *a, const double *b, const double *c, double *out) {
  double u[3], v[3], w[3], y[3];
  mth_VecSub(3, b, a, u);
  mth_VecSub(3, b, c, v);
  mth_VecCross(u, v, w);
  mth_VecCross(w, u, y);
  MSG_ID st = mth_VecNormalize(3, u, out);
  MSG_ID st2 = mth_VecNormalize(3, y, out + 3);
  MSG_ID st3 = mth_VecNormalize(3, w, out + 6);
  return st ? st : st2 ? st2 : st3;
}
