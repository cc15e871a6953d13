/*
** gdx__NurbToTorus.cpp -- a NURB surface closed in both directions whose
** boundary curves are circles of two radii as a torus: the tube the
** smaller circle, the major radius what the larger exceeds it by.
*/
#include <cmath>

#include "geometry/convert/gdx_surfform.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__NurbRecToTorus(int flags, int model, const gdx_nurb_surf *s, void *out) {
  if (!s->rational || (s->u_degree != 2 && s->v_degree != 2)) return gdx__FormRefusal(flags, GDX_NURBNOTTORUS);
  double Pa[3], Pb[3], Pc[3];
  MSG_ID st;
  if ((st = gdx__NurbSurfAtFraction(s, 0, 0, Pa)) || (st = gdx__NurbSurfAtFraction(s, 0, 0.5, Pb)) ||
      (st = gdx__NurbSurfAtFraction(s, 0.5, 0, Pc)))
    return st;
  const double ra = 0.5 * mth_Distance(3, Pa, Pb), rb = 0.5 * mth_Distance(3, Pa, Pc);
  if ((flags & GDX__FORM_REVOLVED) || std::fabs(ra - rb) <= ZERO_TOL || !s->u_closed || !s->v_closed)
    return gdx__NurbRecAsRevolved(flags, model, s, GDX_NURBNOTTORUS, out);
  /* The larger circle runs along v when it is the one through Pb. */
  const bool big_v = ra > rb;
  const double r = big_v ? rb : ra, R = (big_v ? ra : rb) - r;
  double C[3], Q[3], A[3], X[3];
  const double *far = big_v ? Pb : Pc;
  for (int k = 0; k < 3; k++) C[k] = 0.5 * (Pa[k] + far[k]);
  if ((st = gdx__NurbSurfAtFraction(s, big_v ? 0 : 0.25, big_v ? 0.25 : 0, Q))) return st;
  double q[3];
  mth_VecSub(3, Q, C, q);
  mth_VecSub(3, Pa, C, X);
  mth_VecCross(q, X, A);
  if (mth_VecNormalize(3, A, A) || mth_VecNormalize(3, X, X)) return gdx__FormRefusal(flags, GDX_NURBNOTTORUS);
  const double frame[9] = {C[0], C[1], C[2], A[0], A[1], A[2], X[0], X[1], X[2]};
  const double measures[2] = {R, r};
  return gdx__AnalyticFormResult(flags, model, s, GDX_TORUS, GDX_NURBNOTTORUS, frame, measures, 2,
                                 [&](const double *P) {
                                   double z, d;
                                   gdx__AxisCoords(C, A, P, &z, &d);
                                   return std::fabs(std::hypot(d - R, z) - r);
                                 },
                                 out);
}

MSG_ID gdx__NurbToTorus(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithNurbSurf(nurb, "gdx__NurbToTorus", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__NurbRecToTorus(flags, model, s, out);
  });
}
