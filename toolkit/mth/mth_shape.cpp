/*
** mth_shape.cpp -- collinearity tests, straightness of a polyline, the
** signed area of a plane polygon and bounding boxes.
*/
#include <cmath>

#include "toolkit/mth/mth.h"

int mth_CollinearByAngle(int n, double tol, const double *a, const double *b, const double *c) {
  double u2 = mth_DistanceSq(n, a, b), v2 = mth_DistanceSq(n, b, c);
  if (u2 < MTH_ZERO_TOL || v2 < MTH_ZERO_TOL) return 1;
  double dot = 0.0;
  for (int i = 0; i < n; i++) dot += (b[i] - a[i]) * (c[i] - b[i]);
  return 1.0 - dot / std::sqrt(u2 * v2) <= tol;
}

int mth_CollinearByArea(int dim, double tol, const double *a, const double *b, const double *c) {
  double u[3] = {0, 0, 0}, v[3] = {0, 0, 0}, w[3];
  if (dim != 2 && dim != 3) return 0;
  mth_VecSub(dim, b, a, u);
  mth_VecSub(dim, c, a, v);
  mth_VecCross(u, v, w);
  return 0.5 * mth_VecLength(3, w) <= tol;
}

int mth_PolylineIsStraight(const double *points, int count, int dim, double tol) {
  for (int i = 0; i + 2 < count; i++) {
    const double *p = points + (size_t)i * dim;
    if (!mth_CollinearByAngle(dim, tol, p, p + dim, p + 2 * dim)) return 0;
  }
  return 1;
}

/* Half the sum of the trapezoids along x and along y, each of which is
** twice the area with opposite signs. */
double mth_PolygonArea(int count, int stride, const double *points) {
  double sx = 0.0, sy = 0.0;
  for (int i = 0; i < count; i++) {
    const double *p = points + (size_t)i * stride;
    const double *q = points + (size_t)((i + 1) % count) * stride;
    sx += (p[0] + q[0]) * (q[1] - p[1]);
    sy += (p[1] + q[1]) * (q[0] - p[0]);
  }
  return 0.25 * (sx - sy);
}

/* Pairs cost three comparisons per two points instead of four. */
void mth_BoundingBox(int flag, int dim, int count, const double *points, double *min, double *max) {
  if (count < 1) return;
  for (int k = 0; k < dim; k++) {
    int i = 0;
    double lo, hi;
    if (flag) {
      lo = min[k];
      hi = max[k];
    } else if (count % 2) {
      lo = hi = points[k];
      i = 1;
    } else {
      lo = hi = points[k]; /* the first pair, below, sets both */
    }
    for (; i + 1 < count; i += 2) {
      double a = points[(size_t)i * dim + k], b = points[(size_t)(i + 1) * dim + k];
      if (a > b) {
        double t = a;
        a = b;
        b = t;
      }
      if (a < lo) lo = a;
      if (b > hi) hi = b;
    }
    if (i < count) { /* an odd point left over after extending a box */
      double a = points[(size_t)i * dim + k];
      if (a < lo) lo = a;
      if (a > hi) hi = a;
    }
    min[k] = lo;
    max[k] = hi;
  }
}
