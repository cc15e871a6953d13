/*
** gdx__EvalArcDerivs.cpp -- point and derivatives of a circular arc,
** parametrised by its angle in radians.
*/
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__EvalArcDerivs(int flags, const gdx_arc *a, double t, int n, gdx_point *out) {
  if (n < 0 || !std::isfinite(a->start_angle) || !std::isfinite(a->end_angle))
    return gdx__Error(GDX_BADDATA);
  MSG_ID st = gdx__ClampParm(flags, &t, a->start_angle, a->end_angle);
  if (st) return st;
  if (flags & GDX_PARM_NORMALISED) t = gdx__MapNormalised(t, a->start_angle, a->end_angle);

  double s, c;
  mth_SinCos(t, &s, &c);
  const double r = a->radius;
  /* Orders 0 .. 4; the fourth is the point less the centre. */
  gdx_point D[5] = {{a->center[0] + r * c, a->center[1] + r * s, a->z_depth},
                    {-r * s, r * c, 0.0},
                    {-r * c, -r * s, 0.0},
                    {r * s, -r * c, 0.0},
                    {r * c, r * s, 0.0}};
  const int have = n < 4 ? n : 4;
  gdx__PlaceInFrame(0.0, a->matrix, D, have + 1);
  return gdx__PutCyclicDerivs(D, n, out);
}
