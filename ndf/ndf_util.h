/*
** ndf_util.h -- numeric and string routines both NDF directions share:
** angles, the ellipse's eccentric and polar angles, a dimension's line
** angle as its record carries it, a reciprocal that never divides by zero, the cubic Hermite basis, text item types and
** small text helpers.
**
** Decisions taken here:
**  - ndf_NormaliseDegrees and ndf_NormaliseRadians bring any finite angle
**    into (low, high] without looping once per turn (an angle of 1e300
**    does not hang the run); a non-finite angle is returned unchanged.
**  - ndf_EccentricAngle of a degenerate ellipse (minor axis 0) is the
**    direction of (sin t x major, 0): +-90 degrees, or 0 when that is 0,
**    instead of the 0/0 of the plain formula.
**  - Upper-casing is ASCII only, whatever the locale.
*/
#ifndef ZV_NDF_NDF_UTIL_H
#define ZV_NDF_NDF_UTIL_H

#include <cstddef>

double ndf_DegToRad(double degrees);
double ndf_RadToDeg(double radians);
/* Adds 360 while the angle is not above low, then subtracts 360 while it
** is above high. */
double ndf_NormaliseDegrees(double angle, double low, double high);
/* The same with 2 pi. */
double ndf_NormaliseRadians(double angle, double low, double high);
/* Eccentric angle (degrees) of the point at polar angle `angle` (degrees)
** of an ellipse: atan2(sin t x major / minor, cos t); 0 when both are 0. */
double ndf_EccentricAngle(double angle, double major, double minor);
/* The inverse: atan2(sin t x minor, cos t x major) in degrees; 0 when both
** parts are 0. */
double ndf_PolarAngle(double angle, double major, double minor);
/* Whether an arc of the store from `start` to `end` (radians, as its
** single-precision words hold them) is a full turn, which the writer
** writes as a CIRCLE: its sweep within `tolerance` of 2 pi. */
int ndf_IsFullTurn(float start, float end, double tolerance);
/* A dimension's line angle as its record carries it, from the angle the
** store's single-precision word holds (radians): kinds 1 to 4 (linear) as
** the direction (cos, sin) of the angle, less a quarter turn for kind 3
** (parallel), two values; kinds 5 and 6 (radius, diameter) as two points
** of a dimension line through the centre, the centre less and plus (cos,
** sin) of the angle, four values.  The number of values (0 for another
** kind). */
int ndf_DimensionAngleValues(long kind, float angle, const double centre[2], double v[4]);
/* The angle (radians, before any normalising) a record's values of that
** kind give: the direction of the two values or of the two points (0 when
** it has none), plus a quarter turn for kind 3. */
double ndf_DimensionAngleOf(long kind, const double v[4]);
/* 1 / x; 1e37 for 0 <= x < 1e-37 and -1e37 for -1e-37 < x < 0. */
double ndf_SafeReciprocal(double x);
/* The cubic Hermite basis. */
double ndf_HermiteH00(double t);
double ndf_HermiteH01(double t);
double ndf_HermiteH10(double t);
double ndf_HermiteH11(double t);
/* 1 for the text-carrying item types 1500, 1510, 1520, 1530, 1540, 1550
** and 1560, else 0. */
int ndf_IsTextItemType(long itype);
/* Length of a text without its trailing blanks. */
size_t ndf_TrimLength(const char *text);
/* Upper-cases a text in place: all of it, or at most n characters. */
void ndf_UpperCase(char *text);
void ndf_UpperCaseN(char *text, size_t n);

#endif
