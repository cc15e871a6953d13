/*
** gdx__matrix_support.cpp -- the 3 x 4 matrix helpers the curve and
** surface transforms share: homogeneous control points through a matrix,
** matrices compared and composed.
*/
#include <cmath>

#include "geometry/base/gdx_int.h"

MSG_ID gdx__TransformCtrlPnts(int flags, int count, const double m[12], int rational, const double *in,
                              double *out) {
  const bool vectors = (flags & GDX_XFORM_VECTORS) != 0;
  // Without a translation M(w e) = w M(e), so the weighted coordinates can go through the matrix
  // as they are.
  const bool linear = !vectors && m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0;
  for (int i = 0; i < count; i++) {
    const double *p = in + 4 * (size_t)i;
    double *q = out + 4 * (size_t)i;
    const double w = p[3];
    double xyz[3];
    if (!rational || linear || vectors || w == 1.0) {
      gdx_TransformPoints(flags & GDX_XFORM_VECTORS, 1, m, p, xyz);
      for (int c = 0; c < 3; c++) q[c] = xyz[c];
    } else {
      // A translation must act on the point itself, not on its weighted form: (2, 0, 0) with
      // weight 2 is the point x = 1; moved by 1 it is x = 2, stored as 4. Moving the stored 2
      // directly would give 3.
      const double e[3] = {p[0] / w, p[1] / w, p[2] / w};
      gdx_TransformPoints(0, 1, m, e, xyz);
      for (int c = 0; c < 3; c++) q[c] = xyz[c] * w;
    }
    q[3] = w;
  }
  return 0;
}

int gdx__MatrixEqual(int flags, const double *a, const double *b) {
  if (!a && !b) return 1;
  if (!a || !b) return 0;
  for (int i = 0; i < 12; i++) {
    if ((flags & GDX_XFORM_VECTORS) && (i == 3 || i == 7 || i == 11)) continue;
    // Written as a negated <= so that a NaN counts as a difference.
    if (!(std::fabs(a[i] - b[i]) <= ZERO_TOL)) return 0;
  }
  return 1;
}

MSG_ID gdx__ConcatMatrix(int flags, const double a[12], const double b[12], double out[12]) {
  (void)flags;
  // Gathered here first, so out may be a or b. The product applies b first, then a.
  double r[12];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++)
      r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j];
    r[4 * i + 3] = a[4 * i] * b[3] + a[4 * i + 1] * b[7] + a[4 * i + 2] * b[11] + a[4 * i + 3];
  }
  for (int i = 0; i < 12; i++) out[i] = r[i];
  return 0;
}
