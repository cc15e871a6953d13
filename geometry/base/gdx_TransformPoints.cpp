/*
** gdx_TransformPoints.cpp -- applies a 3 x 4 matrix to points or vectors.
*/
#include "geometry/gdx.h"

/* Rows of the matrix are (r0 r1 r2 t).  Flag GDX_XFORM_VECTORS leaves the
** translation out; GDX_XFORM_INVERSE applies the inverse of a rigid
** motion, R^T (p - t).  Each point is read whole before it is written, so
** in and out may be the same array. */
MSG_ID gdx_TransformPoints(int flags, int n, const double m[12], const double *in,
                           double *out) {
  const bool vectors = (flags & GDX_XFORM_VECTORS) != 0;
  for (int i = 0; i < n; i++) {
    double p[3] = {in[3 * i], in[3 * i + 1], in[3 * i + 2]};
    double *q = out + 3 * i;
    if (flags & GDX_XFORM_INVERSE) {
      if (!vectors) {
        p[0] -= m[3];
        p[1] -= m[7];
        p[2] -= m[11];
      }
      for (int r = 0; r < 3; r++)
        q[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2];
    } else {
      for (int r = 0; r < 3; r++)
        q[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] +
               (vectors ? 0.0 : m[4 * r + 3]);
    }
  }
  return 0;
}
