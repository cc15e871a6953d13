/*
** gdx__SampleCurveBox.cpp -- a cheap test of a curve collapsing to a
** point: the box of its two ends and 17 pseudo-random points between.
*/
#include <algorithm>
#include <cstdlib>

#include "geometry/curves/gdx_curves.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__SampleCurveBox(int, MDA_PTR curve, double tol, int *degenerate) {
  double range[2];
  MSG_ID st = gdx_GetCurveParmRange(0, curve, range);
  if (st) return st;
  const double a = range[0], b = range[1];
  double lo[3], hi[3];
  for (int i = 0; i < 19; i++) {
    double t = i == 0 ? a : i == 1 ? b : a + (std::rand() % 32767) * 3.051850947599719e-05 * (b - a);
    t = std::min(t, b);
    gdx_point D[1];
    if ((st = gdx_EvalCurveDerivs(0, curve, t, 0, D))) return st;
    for (int k = 0; k < 3; k++) {
      lo[k] = i == 0 ? D[0][k] : std::min(lo[k], D[0][k]);
      hi[k] = i == 0 ? D[0][k] : std::max(hi[k], D[0][k]);
    }
  }
  *degenerate = mth_Distance(3, lo, hi) <= tol;
  return 0;
}
