/*
** txl_bezier.cpp -- rational cubic Bezier spans: power-basis form and its
** evaluation, splitting, Hermite end data to control points, and the chord
** count that keeps a span within a tolerance.
*/
#include <cmath>
#include <cstring>

#include "translator/txl.h"

// Carries plane cubic spans from Hermite end data to control points, then to coefficients or
// halves, and bounds how many chords a span needs. Points stay homogeneous, with x and y already
// multiplied by the weight, so the arithmetic treats all three coordinates alike and divides by
// the weight only when a plane point is wanted. The twelve coefficients run row by row from t^3
// down to the constant, the order the evaluator's nested multiplication reads. The functions share
// no state.
MSG_ID txl_EvalRationalCubic(double t, const double coef[12], double out[2])
{
  double v[3];
  for (int k = 0; k < 3; k++)
    v[k] = ((coef[k] * t + coef[3 + k]) * t + coef[6 + k]) * t + coef[9 + k];
  if (v[2] == 0.0) return TXL_DEGENERATE;
  out[0] = v[0] / v[2];
  out[1] = v[1] / v[2];
  return 0;
}

void txl_BezierToPowerBasis(const txl_Hpoint p[4], double coef[12])
{
  for (int k = 0; k < 3; k++) {
    // Control values 0, 1, 2, 3 give the rows 0, 0, 3, 0, that is 3t.
    coef[k] = p[3][k] - 3.0 * (p[2][k] - p[1][k]) - p[0][k];
    coef[3 + k] = 3.0 * (p[2][k] - p[1][k]) - 3.0 * (p[1][k] - p[0][k]);
    coef[6 + k] = 3.0 * (p[1][k] - p[0][k]);
    coef[9 + k] = p[0][k];
  }
}

void txl_SplitBezier(const txl_Hpoint src[4], double t, txl_Hpoint first[4],
                     txl_Hpoint second[4])
{
  txl_Hpoint q[4];
  // The loop fills only q[1] to q[3]; this copy supplies q[0], the unchanged start point.
  memcpy(q, src, sizeof q);
  for (int k = 0; k < 3; k++) {
    double a = src[0][k], b = src[1][k], c = src[2][k], d = src[3][k];
    double ab = a + t * (b - a), bc = b + t * (c - b), cd = c + t * (d - c);
    double abc = ab + t * (bc - ab), bcd = bc + t * (cd - bc);
    double m = abc + t * (bcd - abc);
    q[1][k] = ab;
    q[2][k] = abc;
    q[3][k] = m;
    second[0][k] = m;
    second[1][k] = bcd;
    second[2][k] = cd;
    second[3][k] = d;
  }
  memcpy(first, q, sizeof q);
}

MSG_ID txl_HermiteToBezier(const txl_HermiteEnds *e, txl_Hpoint c[4])
{
  if (e->b == 0.0) return TXL_DEGENERATE;
  // Equal a and b give k = 4/3; a / b = -3 gives 0 and is refused below.
  double k = (e->a / e->b) / 3.0 + 1.0;
  /* k is the weight of both inner points: 0 would put them at infinity. */
  if (k == 0.0 || !std::isfinite(k)) return TXL_DEGENERATE;
  for (int i = 0; i < 2; i++) {
    c[0][i] = e->start[i];
    c[1][i] = k * e->start[i] + e->start_tangent[i] / 3.0;
    c[2][i] = k * e->end[i] - e->end_tangent[i] / 3.0;
    c[3][i] = e->end[i];
  }
  c[0][2] = 1.0;
  c[1][2] = k;
  c[2][2] = k;
  c[3][2] = 1.0;
  return 0;
}

int32_t txl_BezierSegmentCount(const txl_Hpoint p[4], double tol)
{
  // Written as a negation so that a NaN tolerance is caught too.
  if (!(tol > 0.0) || !std::isfinite(tol)) return TXL_MAX_SEGMENTS;
  double q[4][2];
  for (int i = 0; i < 4; i++) {
    if (p[i][2] == 0.0) return TXL_MAX_SEGMENTS;
    q[i][0] = p[i][0] / p[i][2];
    q[i][1] = p[i][1] / p[i][2];
  }
  double d1[2], d2[2];
  for (int k = 0; k < 2; k++) {
    d1[k] = 3.0 * (q[1][k] - q[2][k]) + (q[3][k] - q[0][k]);
    // d2 is the second derivative at t = 0.5 of the cubic on the projected points, and 3 d1 the
    // most it changes towards either end.
    d2[k] = 3.0 * ((q[3][k] + q[0][k]) - q[1][k] - q[2][k]);
  }
  double l1 = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1]);
  double l2 = std::sqrt(d2[0] * d2[0] + d2[1] * d2[1]);
  // A chord over a step 1/n strays at most M / (8 n^2), with M = l2 + 3 l1 bounding the second
  // derivative. Points (0,0), (1,1), (2,1), (3,0) give M = 6, so tol 0.046875 gives n = 4.
  double n = std::trunc(std::sqrt((l2 + 3.0 * l1) * 0.125 / tol));
  /* Range-check before the conversion: huge spans or tiny tolerances. */
  if (!(n < (double)TXL_MAX_SEGMENTS)) return TXL_MAX_SEGMENTS;
  return n < 2.0 ? 1 : (int32_t)n;
}
