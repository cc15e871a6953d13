/*
** gdx__EvalSegForm.cpp -- the point of one curve segment in one of the
** forms the segment walks approximate: a polynomial of any degree in 3-D
** (a parametric spline's segment) or a conic in its own plane.  The
** conics are computed as the curve evaluator computes them, so the points
** of an approximation are the curve's points to the last bit.
*/
#include "geometry/approx/gdx_approx.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__EvalSegForm(const double *c, int n, double t, double P[3], int form) {
  switch (form) {
    case 0: /* Horner per coordinate; coefficients of t^0 .. t^n */
      for (int k = 0; k < 3; k++) {
        const double *a = c + (size_t)k * (n + 1);
        double v = a[n];
        for (int i = n - 1; i >= 0; i--) v = v * t + a[i];
        P[k] = v;
      }
      break;
    case 1: /* parabola */
      P[0] = c[2] * t * t / 2 + c[0];
      P[1] = c[2] * t + c[1];
      P[2] = c[4];
      break;
    case 2: { /* ellipse */
      double s, cs;
      mth_SinCos(t, &s, &cs);
      P[0] = c[0] * cs + c[2];
      P[1] = c[1] * s + c[3];
      P[2] = c[4];
      break;
    }
    case 3: { /* hyperbola: infinite where cos t = 0 */
      double s, cs;
      mth_SinCos(t, &s, &cs);
      P[0] = c[0] * (1.0 / cs) + c[2];
      P[1] = c[1] * (s / cs) + c[3];
      P[2] = c[4];
      break;
    }
    default: break;
  }
  return 0;
}
