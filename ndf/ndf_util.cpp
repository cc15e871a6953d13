/*
** ndf_util.cpp -- angles, ellipse angles, full turns, a dimension's line
** angle in its record, the safe reciprocal, the cubic Hermite basis, text
** item types and the small text helpers.
*/
#include "ndf/ndf_util.h"

#include <cmath>

static const double ndf__Pi = 3.14159265358979323846;

double ndf_DegToRad(double degrees) { return degrees * ndf__Pi / 180.0; }
double ndf_RadToDeg(double radians) { return radians * 180.0 / ndf__Pi; }

/* Adds or subtracts whole turns until the angle lies in (low, high].  Far
** away angles are first brought near with one remainder, so the loops
** below run a turn or two. */
static double ndf__Normalise(double angle, double low, double high, double turn) {
  if (!std::isfinite(angle) || !std::isfinite(low) || !std::isfinite(high)) return angle;
  if (angle <= low - 4 * turn || angle > high + 4 * turn)
    angle = low + std::fmod(angle - low, turn);
  while (angle <= low) angle += turn;
  while (angle > high) angle -= turn;
  return angle;
}

double ndf_NormaliseDegrees(double angle, double low, double high) {
  return ndf__Normalise(angle, low, high, 360.0);
}

double ndf_NormaliseRadians(double angle, double low, double high) {
  return ndf__Normalise(angle, low, high, 2.0 * ndf__Pi);
}

static double ndf__Direction(double y, double x) {
  return x == 0.0 && y == 0.0 ? 0.0 : ndf_RadToDeg(atan2(y, x));
}

double ndf_EccentricAngle(double angle, double major, double minor) {
  double t = ndf_DegToRad(angle);
  if (minor == 0.0) return ndf__Direction(sin(t) * major, 0.0);
  return ndf__Direction(sin(t) * major / minor, cos(t));
}

double ndf_PolarAngle(double angle, double major, double minor) {
  double t = ndf_DegToRad(angle);
  return ndf__Direction(sin(t) * minor, cos(t) * major);
}

int ndf_IsFullTurn(float start, float end, double tolerance) {
  return std::fabs((double)end - (double)start - 2.0 * ndf__Pi) < tolerance;
}

int ndf_DimensionAngleValues(long kind, float angle, const double centre[2], double v[4]) {
  const double a = (double)angle - (kind == 3 ? ndf__Pi / 2 : 0.0);
  if (kind >= 1 && kind <= 4) {
    v[0] = cos(a);
    v[1] = sin(a);
    return 2;
  }
  if (kind != 5 && kind != 6) return 0;
  v[0] = centre[0] - cos(a);
  v[1] = centre[1] - sin(a);
  v[2] = centre[0] + cos(a);
  v[3] = centre[1] + sin(a);
  return 4;
}

double ndf_DimensionAngleOf(long kind, const double v[4]) {
  if (kind >= 1 && kind <= 4)
    return (v[0] == 0 && v[1] == 0 ? 0.0 : atan2(v[1], v[0])) + (kind == 3 ? ndf__Pi / 2 : 0.0);
  /* In degrees first, as the reader of a radial record always took it. */
  return ndf_DegToRad(ndf__Direction(v[3] - v[1], v[2] - v[0]));
}

double ndf_SafeReciprocal(double x) {
  if (x >= 0.0 && x < 1e-37) return 1e37;
  if (x < 0.0 && x > -1e-37) return -1e37;
  return 1.0 / x;
}

double ndf_HermiteH00(double t) { return 2 * t * t * t - 3 * t * t + 1; }
double ndf_HermiteH01(double t) { return -2 * t * t * t + 3 * t * t; }
double ndf_HermiteH10(double t) { return t * t * t - 2 * t * t + t; }
double ndf_HermiteH11(double t) { return t * t * t - t * t; }

int ndf_IsTextItemType(long itype) {
  switch (itype) {
    case 1500: case 1510: case 1520: case 1530: case 1540: case 1550: case 1560:
      return 1;
    default:
      return 0;
  }
}

size_t ndf_TrimLength(const char *text) {
  size_t n = 0, keep = 0;
  for (; text[n]; n++)
    if (text[n] != ' ') keep = n + 1;
  return keep;
}

void ndf_UpperCaseN(char *text, size_t n) {
  for (size_t i = 0; i < n && text[i]; i++)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = (char)(text[i] - 'a' + 'A');
}

void ndf_UpperCase(char *text) { ndf_UpperCaseN(text, (size_t)-1); }
