/*
** gdx__EvalOneBasis.cpp -- the value of one B-spline basis function
** N(i, p) at u, from its own p + 2 knots.
**
** The degree-0 values of the p + 1 spans under the function's support
** are raised degree by degree; a zero entry passes its saved term on
** unchanged, so no division by a zero knot difference happens.  The ends
** of a clamped vector are exact: N(0) at U[0] and the last function at
** U[mm] are 1.  A degree outside 0 .. 30 or an index outside the vector
** gives 0.
*/
#include "geometry/nurbs/gdx_nurbs.h"

double gdx__EvalOneBasis(int p, int mm, const double *U, int i, double u) {
  if (p < 0 || p > GDX__MAX_DEGREE || i < 0 || i + p + 1 > mm) return 0.0;
  if ((i == 0 && u == U[0]) || (i == mm - p - 1 && u == U[mm])) return 1.0;
  if (u < U[i] || u >= U[i + p + 1]) return 0.0;
  double N[GDX__MAX_ORDER];
  for (int j = 0; j <= p; j++) N[j] = (U[i + j] <= u && u < U[i + j + 1]) ? 1.0 : 0.0;
  for (int k = 1; k <= p; k++) {
    double saved = N[0] == 0.0 ? 0.0 : ((u - U[i]) * N[0]) / (U[i + k] - U[i]);
    for (int j = 0; j < p - k + 1; j++) {
      const double left = U[i + j + 1], right = U[i + j + k + 1];
      if (N[j + 1] == 0.0) {
        N[j] = saved;
        saved = 0.0;
      } else {
        const double temp = N[j + 1] / (right - left);
        N[j] = saved + (right - u) * temp;
        saved = (u - left) * temp;
      }
    }
  }
  return N[0];
}
