/*
** mth_fit.cpp -- least-squares line through plane points and the plane
** of a set of space points.
*/
#include <cmath>
#include <cfloat>

#include "toolkit/mth/mth.h"

// Fits a line to plane points by least squares and finds the plane that holds a set of space
// points. mth_FitLine2D returns 0, or 1 with the outputs untouched when the points do not fix a
// line. mth_PlaneOfPoints sends points in z = 0 to mth__SpansXY; otherwise the first three points
// must span a plane, and for a tilted one the rest are tested against their normal.
// mth__SnapNormal cleans that normal before the offset is taken from it.
int mth_FitLine2D(int flags, const double *points, int count, int stride, double tol,
                  double *start, double *end) {
  if (count < 2) return 1;
  if (count == 2) {
    const double *q = points + stride;
    if (mth_Distance(2, points, q) <= tol) return 1;
    start[0] = points[0];
    start[1] = points[1];
    end[0] = q[0];
    end[1] = q[1];
  } else {
    double n = count, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
    for (int i = 0; i < count; i++) {
      double x = points[(size_t)i * stride], y = points[(size_t)i * stride + 1];
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
      syy += y * y;
      if (x < xmin) xmin = x;
      if (x > xmax) xmax = x;
      if (y < ymin) ymin = y;
      if (y > ymax) ymax = y;
    }
    // dx and dy are n squared times the variance of x and y, so tol below is compared with scaled
    // squares, not with a distance. For (0,1), (1,3), (2,5), (3,7): dx = 4*14 - 36 = 20 and dy =
    // 4*84 - 256 = 80.
    double dx = n * sxx - sx * sx, dy = n * syy - sy * sy;
    if (std::fabs(dx) <= tol && std::fabs(dy) <= tol) return 1;
    // Dividing by the larger spread keeps a vertical line, where dx is 0, solvable.
    if (std::fabs(dx) <= std::fabs(dy)) { /* steep: x as a function of y */
      double slope = (n * sxy - sx * sy) / dy, icpt = (sx * syy - sy * sxy) / dy;
      start[0] = slope * ymin + icpt;
      start[1] = ymin;
      end[0] = slope * ymax + icpt;
      end[1] = ymax;
    } else {
      double slope = (n * sxy - sx * sy) / dx, icpt = (sy * sxx - sx * sxy) / dx;
      start[0] = xmin;
      start[1] = slope * xmin + icpt;
      end[0] = xmax;
      end[1] = slope * xmax + icpt;
    }
  }
  if (flags & MTH_F_FITDIR) {
    end[0] -= start[0];
    end[1] -= start[1];
  }
  return 0;
}

/* Exact axes stay exact; noise components vanish. */
static void mth__SnapNormal(double *nv) {
  for (int i = 0; i < 3; i++)
    if (std::fabs(std::fabs(nv[i]) - 1.0) <= MTH_ZERO_TOL) {
      // Clearing the other components keeps the vector at unit length once this one is exactly 1
      // or -1.
      for (int j = 0; j < 3; j++) nv[j] = 0.0;
      nv[i] = nv[i] < 0 ? -1.0 : 1.0;
      return;
    }
  for (int i = 0; i < 3; i++)
    if (std::fabs(nv[i]) <= MTH_ZERO_TOL) nv[i] = 0.0;
}

static double mth__Cross2(const double *a, const double *b, const double *c) {
  return (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
}

/* Plane z = 0: -2 unless some consecutive triple of distinct points turns. */
static int mth__SpansXY(const double *pts, int count, double tol) {
  const double *q[3];
  int nq = 0;
  for (int i = 0; i < count; i++) {
    const double *p = pts + 3 * (size_t)i;
    // A repeated point would give a zero-length leg and hide a real turn, so it never enters the
    // window.
    if (nq > 0 && mth_Distance(2, q[nq - 1], p) < MTH_ZERO_TOL) continue;
    if (nq == 3) {
      q[0] = q[1];
      q[1] = q[2];
      nq = 2;
    }
    q[nq++] = p;
    // The cross product is twice the triangle's area, and tol is applied to that.
    if (nq == 3 && std::fabs(mth__Cross2(q[0], q[1], q[2])) > tol) return 2;
  }
  return -2;
}

int mth_PlaneOfPoints(int flags, const double *points, int count, double tol,
                      double *normal, double *offset) {
  double nv[3] = {0.0, 0.0, 1.0}, off = 0.0;
  int flat = 1, result;
  double z0 = count > 0 ? points[2] : 0.0;
  for (int i = 1; i < count && flat; i++) flat = std::fabs(points[3 * (size_t)i + 2] - z0) <= tol;
  if (count > 0 && flat && std::fabs(z0) <= tol) {
    result = count < 3 ? -2 : mth__SpansXY(points, count, tol);
  } else if (count < 3) {
    return -1;
  } else {
    const double *p0 = points, *p1 = points + 3, *p2 = points + 6;
    double u[3], v[3], w[3];
    mth_VecSub(3, p1, p0, u);
    mth_VecSub(3, p2, p0, v);
    mth_VecCross(u, v, w);
    int k = flat ? 2 : 0;
    if (!flat)
      for (int i = 1; i < 3; i++)
        if (std::fabs(w[i]) > std::fabs(w[k])) k = i;
    // This return leaves normal and offset unwritten, even with MTH_F_WRITEPLANE.
    if (std::fabs(w[k]) <= MTH_ZERO_TOL) return -1;
    if (flat) {
      off = z0;
      result = 1;
    } else {
      // The sign makes the largest component positive, so the order of the points does not flip
      // the normal.
      double len = mth_VecLength(3, w), sgn = w[k] < 0 ? -1.0 : 1.0;
      for (int i = 0; i < 3; i++) nv[i] = sgn * w[i] / len;
      mth__SnapNormal(nv);
      off = mth_VecDot(3, nv, p0);
      result = 1;
      for (int i = 0; i < count && result; i++)
        result = std::fabs(mth_VecDot(3, nv, points + 3 * (size_t)i) - off) <= tol;
    }
  }
  if (result == 1 || (flags & MTH_F_WRITEPLANE)) {
    mth__SnapNormal(nv);
    mth_VecCopy(3, normal, nv);
    *offset = off;
  }
  return result;
}
