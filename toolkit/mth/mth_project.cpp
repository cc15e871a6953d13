/*
** mth_project.cpp -- feet of points on lines and planes, and the
** distance of a point from a line.
*/
#include <cmath>

#include "toolkit/mth/mth.h"

/* Direction of the line through a: b itself with MTH_F_DIRECTION, else b - a. */
static void mth__LineDir(int flags, int n, const double *a, const double *b, double *d) {
  if (flags & MTH_F_DIRECTION)
    mth_VecCopy(n, d, b);
  else
    mth_VecSub(n, b, a, d);
}

// Returns 1 with foot = a and t = 0 when the line has no length, else 0. t counts in lengths of
// the direction vector and is not clamped, so feet beyond either point are possible.
int mth_ProjectPointToLine(int flags, const double *a, const double *b, const double *p,
                           double *foot, double *t) {
  double d[3], ap[3];
  mth__LineDir(flags, 3, a, b, d);
  double dd = mth_VecDot(3, d, d);
  // Both sides are squared, which compares the length with the tolerance without a square root.
  if (dd <= MTH_ZERO_TOL * MTH_ZERO_TOL) {
    mth_VecCopy(3, foot, a);
    *t = 0.0;
    return 1;
  }
  mth_VecSub(3, p, a, ap);
  double s = mth_VecDot(3, ap, d) / dd;
  if (std::fabs(s) <= MTH_ZERO_TOL)
    s = 0.0;
  else if (!flags && std::fabs(s - 1.0) <= MTH_ZERO_TOL)
    s = 1.0;
  for (int i = 0; i < 3; i++) foot[i] = a[i] + s * d[i];
  *t = s;
  return 0;
}

// Unlike the space version, a line without length is not reported: s stays 0, the foot is a and
// the result is still 0.
int mth_ProjectPointToLine2D(int flags, const double *a, const double *b, const double *p,
                             double *foot, double *t) {
  double d[2], ap[2];
  mth__LineDir(flags, 2, a, b, d);
  double dd = mth_VecDot(2, d, d);
  double s = 0.0;
  if (dd > MTH_ZERO_TOL * MTH_ZERO_TOL) {
    mth_VecSub(2, p, a, ap);
    s = mth_VecDot(2, ap, d) / dd;
  }
  foot[0] = a[0] + s * d[0];
  foot[1] = a[1] + s * d[1];
  *t = s;
  return 0;
}

// unit must have length 1, since nothing here divides by its length. foot must not overlap p,
// because the distance is measured after foot is written.
MSG_ID mth_ProjectOnUnitLine(const double *point, const double *unit, const double *p,
                             double *distance, double *foot) {
  double ap[3];
  mth_VecSub(3, p, point, ap);
  double s = mth_VecDot(3, ap, unit);
  for (int i = 0; i < 3; i++) foot[i] = point[i] + s * unit[i];
  *distance = mth_Distance(3, foot, p);
  return 0;
}

/* plane = normal (3 doubles) and offset d: the plane n.x = d. */
MSG_ID mth_ProjectPointOnPlane(int flags, const double *p, const double *plane, double *out) {
  (void)flags;
  double nn = mth_VecDot(3, plane, plane);
  if (nn <= MTH_ZERO_TOL * MTH_ZERO_TOL) {
    mth_VecCopy(3, out, p);
    return MTH_ZEROVECTOR;
  }
  // Dividing by nn lets the normal have any usable length. For plane (0,0,2) with d = 2 and p =
  // (3,4,5), s = (2 - 10) / 4 = -2, which moves z from 5 to 1.
  double s = (plane[3] - mth_VecDot(3, p, plane)) / nn;
  double r[3];
  for (int i = 0; i < 3; i++) r[i] = p[i] + s * plane[i];
  mth_VecCopy(3, out, r);
  return 0;
}

// foot and t may be null. When a line has no length, the distance to a is returned and t is left
// unwritten.
double mth_DistancePointToLine(int mode, int n, const double *p, const double *a,
                               const double *b, double *foot, double *t) {
  /* mode 2: b is the direction; anything else: the second point. */
  double len2 = 0.0, s = 0.0;
  for (int i = 0; i < n; i++) {
    double di = mode == 2 ? b[i] : b[i] - a[i];
    len2 += di * di;
    s += (p[i] - a[i]) * di;
  }
  double len = std::sqrt(len2);
  if (len < MTH_ZERO_TOL) {
    if (foot) mth_VecCopy(n, foot, a);
    return mth_Distance(n, p, a);
  }
  // s goes from dot product to distance here and to parameter at the end: with a direction of
  // length 4 and a dot product of 8, s = 2 and t = 0.5.
  s /= len; /* along the unit direction */
  double dist2 = 0.0;
  for (int i = 0; i < n; i++) {
    double di = mode == 2 ? b[i] : b[i] - a[i];
    double fi = a[i] + s * di / len;
    dist2 += (fi - p[i]) * (fi - p[i]);
    if (foot) foot[i] = fi;
  }
  if (t) *t = s / len;
  return std::sqrt(dist2);
}
