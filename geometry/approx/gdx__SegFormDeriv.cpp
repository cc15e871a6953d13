/*
** gdx__SegFormDeriv.cpp -- the first derivative of one segment form (a
** parametric spline's polynomial segment or a conic in its own plane),
** the companion of gdx__EvalSegForm.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"

void gdx__SegFormDeriv(const double *co, int n, double t, double D[3], int form) {
  D[0] = D[1] = D[2] = 0.0;
  switch (form) {
    case 0: /* the derivative by Horner; coefficients of t^0 .. t^n */
      for (int k = 0; k < 3; k++) {
        const double *a = co + (size_t)k * (n + 1);
        double v = 0.0;
        for (int i = n; i >= 1; i--) v = v * t + i * a[i];
        D[k] = v;
      }
      break;
    case 1: /* parabola */
      D[0] = co[2] * t;
      D[1] = co[2];
      break;
    case 2: /* ellipse */
      D[0] = -co[0] * std::sin(t);
      D[1] = co[1] * std::cos(t);
      break;
    case 3: { /* hyperbola */
      const double cs = std::cos(t), sn = std::sin(t);
      D[0] = co[0] * sn / (cs * cs);
      D[1] = co[1] / (cs * cs);
      break;
    }
    default: break;
  }
}
