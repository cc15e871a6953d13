/*
** txl_angle.cpp -- polar points and the direction angle of a plane line.
*/
#include <cmath>
#include <numbers>

#include "translator/txl.h"

static const double txl__pi = std::numbers::pi;

double *txl_PolarPoint(const double origin[2], double angle, double distance, double out[2])
{
  double a = std::fmod(angle, 360.0) * (txl__pi / 180.0);
  double x = origin[0] + distance * std::cos(a);
  double y = origin[1] + distance * std::sin(a);
  out[0] = x;
  out[1] = y;
  return out;
}

void txl_LineAngle(const double p0[2], const double p1[2], double *degrees,
                   double *radians, double tol)
{
  double rad;
  if (std::fabs(p0[1] - p1[1]) <= tol) {
    rad = p1[0] > p0[0] ? 0.0 : txl__pi;
  } else if (std::fabs(p0[0] - p1[0]) <= tol) {
    rad = p0[1] >= p1[1] ? 1.5 * txl__pi : 0.5 * txl__pi;
  } else {
    /* Law of cosines in the triangle of the lower point B, the upper
    ** point U and H, one unit along the x axis from B. */
    const double *lo = p0[1] >= p1[1] ? p1 : p0;
    const double *up = lo == p1 ? p0 : p1;
    double h[2];
    txl_PolarPoint(lo, 0.0, 1.0, h);
    double a = txl_Distance2D(h, up), b = txl_Distance2D(lo, h), c = txl_Distance2D(lo, up);
    /* c is 0 only for coincident points under a negative tolerance. */
    double cosv = c > 0.0 ? (b * b + c * c - a * a) / (2.0 * b * c) : 1.0;
    /* Rounding can carry the cosine just past +-1, where acos is NaN. */
    if (!(cosv <= 1.0)) cosv = 1.0;
    if (cosv < -1.0) cosv = -1.0;
    rad = std::acos(cosv);
    if (p0[1] > p1[1]) rad += txl__pi;
  }
  *radians = rad;
  *degrees = rad * (180.0 / txl__pi);
}
