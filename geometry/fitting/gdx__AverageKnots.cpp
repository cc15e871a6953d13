/*
** gdx__AverageKnots.cpp -- a clamped knot vector of m knots and degree p
** placed among np data parameters: the ends repeated p + 1 times, each
** interior knot between two neighbouring parameters at its share of the
** parameter list (the second half counted one parameter back, so the
** vector stays symmetric).  BADDATA (returned) when the vector would
** have more control points than parameters or the parameters are not
** finite and rising.
*/
#include <cmath>

#include "geometry/fitting/gdx_fitting.h"

MSG_ID gdx__AverageKnots(int flags, const double *t, int np, int m, int p, double *knots) {
  (void)flags;
  if (!t || !knots || np < 2 || p < 0 || m < 2 * (p + 1) || !(m - p < np + 2)) return GDX_BADDATA;
  for (int i = 0; i < np; i++)
    if (!std::isfinite(t[i]) || (i && t[i] < t[i - 1])) return GDX_BADDATA;
  for (int i = 0; i <= p; i++) {
    knots[i] = t[0];
    knots[m - 1 - i] = t[np - 1];
  }
  const int mi = m - 2 * (p + 1);
  const double d = (double)np / (mi + 1);
  for (int j = 1; j <= mi; j++) {
    const double x = j * d;
    int i = (int)x;
    const double a = x - i;
    double v;
    if (j <= mi / 2) {
      if (i > np - 2) i = np - 2;
      v = (1.0 - a) * t[i] + a * t[i + 1];
    } else {
      if (i < 1) i = 1;
      if (i > np - 1) i = np - 1;
      v = (1.0 - a) * t[i - 1] + a * t[i];
    }
    knots[p + j] = v;
  }
  return 0;
}
