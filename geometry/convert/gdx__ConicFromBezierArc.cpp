/*
** gdx__ConicFromBezierArc.cpp -- the conic that carries a quadratic
** rational Bezier arc P0, P1, P2 with shape value s = w0 w2 / (4 w1^2).
**
** In the coordinates X = P1 + x a + y b (a = P0 - P1, b = P2 - P1) the
** arc's conic is s (1 - x - y)^2 = x y: tangent to the legs at P0 and P2.
** s = 1/4 is a parabola, larger s an ellipse, smaller a hyperbola.  Its
** centre is x = y = c = 2 s / (4 s - 1); about the centre the conic reads
** s x^2 + (2 s - 1) x y + s y^2 = c / 2, and the squared distance of
** (x, y) from it is the form of aa, ab, bb.  The principal axes are the
** directions that make one form stationary on the other: the roots of
** D l^2 + B l + (4 s - 1) = 0 (D = aa bb - ab^2, B = -2 (s (aa + bb - 2
** ab) + ab)) give the radii sqrt(c / l) (the imaginary one of a hyperbola
** sqrt(-c / l)), and the kernel of the pencil at the smaller root the
** first axis.
**
** The arc turns against the normal a x b, so axis 2 = axis 1 x normal
** makes the ellipse's angle grow from P0 to P2.  Degenerate triangles,
** shape values that are not positive and radicands that are not
** positive give INVALIDNURBCONIC (returned, no message): no radius, axis
** or parameter is ever NaN.
*/
#include <cmath>
#include <numbers>

#include "geometry/convert/gdx_convert.h"
#include "toolkit/mth/mth.h"

namespace {

inline void Sub(const double *x, const double *y, double *o) {
  for (int i = 0; i < 3; i++) o[i] = x[i] - y[i];
}
inline double Dot(const double *x, const double *y) { return mth_VecDot(3, x, y); }
inline bool Unit(double *v) {
  const double l = mth_VecLength(3, v);
  if (!(l > 0.0) || !std::isfinite(l)) return false;
  for (int i = 0; i < 3; i++) v[i] /= l;
  return true;
}

}  // namespace

MSG_ID gdx__ConicFromBezierArc(const double P0[3], const double P1[3], const double P2[3], double s,
                               double centre[3], double axis1[3], double axis2[3], double *r1,
                               double *r2, double *start, double *end) {
  double a[3], b[3], nrm[3];
  Sub(P0, P1, a);
  Sub(P2, P1, b);
  const double aa = Dot(a, a), ab = Dot(a, b), bb = Dot(b, b);
  const double S = aa + 2.0 * ab + bb, D = aa * bb - ab * ab;
  if (!(std::isfinite(s) && s > 0.0) || !(S > ZERO_TOL * (aa + bb)) || !(D > ZERO_TOL * aa * bb) ||
      !std::isfinite(S) || !std::isfinite(D))
    return GDX_INVALIDNURBCONIC;
  mth_VecCross(a, b, nrm);
  if (!Unit(nrm)) return GDX_INVALIDNURBCONIC;

  double C[3], A1[3], A2[3], R1, R2, t0, t1;
  double d0[3], d2[3];
  if (s == 0.25) {
    /* Parabola: the vertex where the tangent is square to the axis a + b,
    ** the focus f from it along the axis. */
    const double tv = (bb + ab) / S, tw = (aa + ab) / S;
    double F[3];
    for (int i = 0; i < 3; i++) {
      C[i] = P1[i] + tv * tv * a[i] + tw * tw * b[i];
      F[i] = P1[i] + (aa * b[i] + bb * a[i]) / S;
    }
    Sub(F, C, A1);
    R1 = mth_VecLength(3, A1);
    if (!Unit(A1)) return GDX_INVALIDNURBCONIC;
    R2 = 0.0;
    mth_VecCross(nrm, A1, A2);
    if (!Unit(A2)) return GDX_INVALIDNURBCONIC;
    Sub(P0, C, d0);
    Sub(P2, C, d2);
    t0 = Dot(d0, A2) / (2.0 * R1);
    t1 = Dot(d2, A2) / (2.0 * R1);
    if (t0 > t1) {
      for (int i = 0; i < 3; i++) A2[i] = -A2[i];
      t0 = -t0;
      t1 = -t1;
    }
  } else {
    const double c = 2.0 * s / (4.0 * s - 1.0), K = 4.0 * s - 1.0;
    for (int i = 0; i < 3; i++) C[i] = P1[i] + c * (a[i] + b[i]);
    const double B = -2.0 * (s * (aa + bb - 2.0 * ab) + ab);
    double disc = B * B - 4.0 * D * K;
    if (disc < 0.0) disc = 0.0;
    const double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
    double la, lb;
    if (q != 0.0) {
      la = q / D;
      lb = K / q;
    } else {
      la = lb = -B / (2.0 * D);
    }
    const double l1 = la < lb ? la : lb, l2 = la < lb ? lb : la;
    const bool ellipse = s > 0.25;
    const double rad1 = c / l1, rad2 = ellipse ? c / l2 : -c / l2;
    if (!(rad1 > 0.0 && rad2 > 0.0 && std::isfinite(rad1) && std::isfinite(rad2)))
      return GDX_INVALIDNURBCONIC;
    R1 = std::sqrt(rad1);
    R2 = std::sqrt(rad2);
    Sub(P0, C, d0);
    Sub(P2, C, d2);
    const bool circle = ellipse && std::fabs(R1 - R2) <= ZERO_TOL;
    if (circle) {
      /* A circle: any axis is principal; the first through P0. */
      for (int i = 0; i < 3; i++) A1[i] = d0[i];
      if (!Unit(A1)) return GDX_INVALIDNURBCONIC;
    } else {
      /* The kernel of A - l G at l = l1 / 2, from the longer of its two
      ** rows, as a combination of a and b. */
      const double lh = 0.5 * l1, off = 0.5 * (2.0 * s - 1.0) - lh * ab;
      const double r0x = s - lh * aa, r1y = s - lh * bb;
      double zx, zy;
      if (r0x * r0x + off * off >= off * off + r1y * r1y) {
        zx = -off;
        zy = r0x;
      } else {
        zx = r1y;
        zy = -off;
      }
      for (int i = 0; i < 3; i++) A1[i] = zx * a[i] + zy * b[i];
      if (!Unit(A1))
        for (int i = 0; i < 3; i++) A1[i] = d0[i]; /* a circle to rounding */
      if (!ellipse && Dot(d0, A1) < 0.0)
        for (int i = 0; i < 3; i++) A1[i] = -A1[i];
      if (!Unit(A1)) return GDX_INVALIDNURBCONIC;
    }
    if (ellipse) {
      mth_VecCross(A1, nrm, A2);
      if (!Unit(A2)) return GDX_INVALIDNURBCONIC;
      const double two_pi = 2.0 * std::numbers::pi;
      t0 = circle ? 0.0 : std::atan2(Dot(d0, A2) / R2, Dot(d0, A1) / R1);
      t1 = std::atan2(Dot(d2, A2) / R2, Dot(d2, A1) / R1);
      if (t0 < 0.0) t0 += two_pi;
      if (t0 >= two_pi) t0 = 0.0;
      while (t1 <= t0) t1 += two_pi;
      while (t1 > t0 + two_pi) t1 -= two_pi;
    } else {
      mth_VecCross(nrm, A1, A2);
      if (!Unit(A2)) return GDX_INVALIDNURBCONIC;
      t0 = std::asinh(Dot(d0, A2) / R2);
      t1 = std::asinh(Dot(d2, A2) / R2);
      if (t0 > t1) {
        for (int i = 0; i < 3; i++) A2[i] = -A2[i];
        t0 = -t0;
        t1 = -t1;
      }
    }
  }
  if (!std::isfinite(t0) || !std::isfinite(t1)) return GDX_INVALIDNURBCONIC;
  for (int i = 0; i < 3; i++) {
    centre[i] = C[i];
    axis1[i] = A1[i];
    axis2[i] = A2[i];
  }
  *r1 = R1;
  *r2 = R2;
  *start = t0;
  *end = t1;
  return 0;
}
