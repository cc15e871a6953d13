/*
** gdx__ApproxOffsetArc.cpp -- the offset of a circular arc over the part
** of [t0, t1] inside its angles: the points of the offset curve's
** evaluator at the angles of an arc of the offset radius.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/curves/gdx_curves.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__ApproxOffsetArc(int, const gdx_arc *a, const double N[3], double d, double t0,
                            double t1) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (gdx__ArcIsBad(a)) return gdx__Error(GDX_BADDATA);
  const double a0 = std::fmax(a->start_angle, t0), a1 = std::fmin(a->end_angle, t1);
  if (!(a0 < a1)) return gdx__Error(GDX_BADDATA);

  /* The arc turns counter-clockwise about its own z axis: a normal on the
  ** side of that axis moves it inwards. */
  const double *m = a->matrix;
  const double z = m ? N[0] * m[2] + N[1] * m[6] + N[2] * m[10] : N[2];
  const double r = a->radius, ro = z > 0.0 ? r - d : r + d;
  if (!(std::fabs(ro) > ZERO_TOL)) return msg_Issue(0, GDX_OFFSETISPNT, GDX__ERROR);
  int count;
  MSG_ID st = gdx__ArcPointCount(a0, a1, std::fabs(ro), &count);
  if (!st) st = gdx__EnsureApproxCapacity(0, count);
  if (st) return st;
  const int first = gdx__approx_top->count;
  for (int k = 0; k < count; k++) {
    const double t = gdx__StepParm(a0, a1, k, count);
    double sn, cs;
    mth_SinCos(t, &sn, &cs);
    gdx_point D[2] = {{a->center[0] + r * cs, a->center[1] + r * sn, a->z_depth}, {-r * sn, r * cs, 0.0}};
    gdx__PlaceInFrame(0.0, m, D, 2);
    double P[3];
    if ((st = gdx__MoveSideways(D, N, d, P))) {
      gdx__approx_top->count = first;
      return st;
    }
    gdx__PutApproxPnt(P, gdx__Normalised(t, a0, a1));
  }
  return 0;
}
