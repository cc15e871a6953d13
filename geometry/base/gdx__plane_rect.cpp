/*
** gdx__plane_rect.cpp -- the equation of a plane record, and a rectangle
** on a plane that holds a box's projection with a margin.
*/
#include <cmath>

#include "geometry/base/gdx_int.h"
#include "toolkit/mth/mth.h"

// Turns a plane record's axis and center into a unit normal n with offset n . center, and builds
// four corners on a plane from a box. The rectangle code drops box points onto the plane along the
// normal, then builds the corners in one of two ways, depending on whether the normal lies along a
// coordinate axis. A vector that cannot be normalised gives GDX_DEGEN_SURFACE before any output is
// written.
MSG_ID gdx__GetPlaneEquation(const gdx_plane *plane, double equation[4]) {
  double n[3];
  if (mth_VecNormalize(3, plane->axis_vec, n)) return gdx__Error(GDX_DEGEN_SURFACE);
  for (int k = 0; k < 3; k++) equation[k] = n[k];
  equation[3] = mth_VecDot(3, n, plane->center);
  return 0;
}

/* p moved along the unit normal m onto the plane m . x = d. */
static void gdx__OntoPlane(const double m[3], double d, const double p[3], double out[3]) {
  // e is fixed before the loop writes, so out may be p itself, as the axis case below relies on.
  const double e = mth_VecDot(3, m, p) - d;
  for (int k = 0; k < 3; k++) out[k] = p[k] - e * m[k];
}

MSG_ID gdx__BoxToPlaneRect(const double equation[4], const double box[6], double rect[4][3]) {
  double m[3];
  if (mth_VecNormalize(3, equation, m)) return gdx__Error(GDX_DEGEN_SURFACE);
  // The offset must shrink with the normal: (2, 0, 0, 6) becomes x = 3.
  const double d = equation[3] / mth_VecLength(3, equation);
  const double *lo = box, *hi = box + 3;
  bool along_axis = false;
  // fabs lets a normal along a negative axis count too.
  for (int k = 0; k < 3; k++) along_axis = along_axis || 1.0 - std::fabs(m[k]) < ZERO_TOL;
  if (along_axis) {
    double c0[3], c2[3], diag[3], w[3];
    for (int k = 0; k < 3; k++) {
      const double L = hi[k] - lo[k];
      // A tenth of the extent is added at both ends: 0 .. 10 becomes -1 .. 11.
      c0[k] = lo[k] - 0.1 * L;
      c2[k] = lo[k] + 1.1 * L;
    }
    gdx__OntoPlane(m, d, c0, c0);
    gdx__OntoPlane(m, d, c2, c2);
    mth_VecSub(3, c2, c0, diag);
    mth_VecCross(m, diag, w);
    for (int k = 0; k < 3; k++) {
      rect[0][k] = c0[k];
      rect[1][k] = c0[k] + diag[k] / 2 - w[k] / 2;
      rect[2][k] = c2[k];
      rect[3][k] = c0[k] + diag[k] / 2 + w[k] / 2;
    }
    return 0;
  }
  double corner[8][3], c[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 8; i++) {
    // Bits of i pick the corner: i = 5 is hi x, lo y, hi z.
    const double p[3] = {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
    gdx__OntoPlane(m, d, p, corner[i]);
    for (int k = 0; k < 3; k++) c[k] += corner[i][k] / 8;
  }
  // The farthest projected corner gives the radius R about the centre c; R stays 0 when all eight
  // coincide, and the four results then equal c.
  int far = 0;
  double R = 0.0;
  for (int i = 0; i < 8; i++) {
    const double r = mth_Distance(3, c, corner[i]);
    if (r > R) {
      R = r;
      far = i;
    }
  }
  double e[3] = {0.0, 0.0, 0.0}, f[3] = {0.0, 0.0, 0.0};
  if (R > 0.0) {
    for (int k = 0; k < 3; k++) e[k] = (c[k] - corner[far][k]) / R;
    double mf[3];
    mth_VecCross(m, e, mf);
    if (mth_VecNormalize(3, mf, f)) f[0] = f[1] = f[2] = 0.0;
  }
  // A square of half side 1.1 R contains the circle of radius R, hence all projected corners. With
  // f = m x e, the corners run counterclockwise about m.
  for (int k = 0; k < 3; k++) {
    const double g = 1.1 * R * e[k], h = 1.1 * R * f[k];
    rect[0][k] = c[k] - h - g;
    rect[1][k] = c[k] - h + g;
    rect[2][k] = c[k] + h + g;
    rect[3][k] = c[k] - g + h;
  }
  return 0;
}
