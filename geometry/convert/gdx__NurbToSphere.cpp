/*
** gdx__NurbToSphere.cpp -- a NURB surface of circles between two poles
** (or a half-meridian net) as a sphere: centre between the two ends of
** a meridian, axis from the first pole to the other, reference from the
** meridian's middle.
*/
#include <cmath>

#include "geometry/convert/gdx_surfform.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__NurbRecToSphere(int flags, int model, const gdx_nurb_surf *s, void *out) {
  if (!s->rational || (s->u_degree != 2 && s->v_degree != 2) || (s->u_closed && s->v_closed))
    return gdx__FormRefusal(flags, GDX_NURBNOTSPHERE);
  if ((flags & GDX__FORM_REVOLVED) || (!s->u_closed && !s->v_closed))
    return gdx__NurbRecAsRevolved(flags, model, s, GDX_NURBNOTSPHERE, out);
  double Pa[3], Pb[3], Pc[3], Pe[3], M[3];
  MSG_ID st;
  if ((st = gdx__NurbSurfAtFraction(s, 0, 0, Pa)) || (st = gdx__NurbSurfAtFraction(s, 1, 0, Pb)) ||
      (st = gdx__NurbSurfAtFraction(s, 0, 1, Pc)) || (st = gdx__NurbSurfAtFraction(s, 0.5, 0.5, M)))
    return st;
  /* The meridian runs along u when the first boundary along u is not a
  ** pole. */
  const bool meridian_u = mth_Distance(3, Pa, Pb) >= MODEL_SPACE_PNT_TOL;
  if (meridian_u) mth_VecCopy(3, Pc, Pb);
  if ((st = gdx__NurbSurfAtFraction(s, meridian_u ? 0.5 : 0, meridian_u ? 0 : 0.5, Pe))) return st;
  const double r = 0.5 * mth_Distance(3, Pa, Pc);
  if (!(std::fabs(0.5 * mth_Distance(3, Pe, M) - r) < MODEL_SPACE_PNT_TOL))
    return gdx__FormRefusal(flags, GDX_NURBNOTSPHERE);
  double C[3], A[3], X[3];
  for (int k = 0; k < 3; k++) C[k] = 0.5 * (Pa[k] + Pc[k]);
  mth_VecSub(3, Pc, Pa, A);
  mth_VecSub(3, Pe, C, X);
  if (mth_VecNormalize(3, A, A) || mth_VecNormalize(3, X, X)) return gdx__FormRefusal(flags, GDX_NURBNOTSPHERE);
  const double frame[9] = {C[0], C[1], C[2], A[0], A[1], A[2], X[0], X[1], X[2]};
  return gdx__AnalyticFormResult(flags, model, s, GDX_SPHERE, GDX_NURBNOTSPHERE, frame, &r, 1,
                                 [&](const double *P) { return std::fabs(mth_Distance(3, P, C) - r); }, out);
}

MSG_ID gdx__NurbToSphere(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithNurbSurf(nurb, "gdx__NurbToSphere", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__NurbRecToSphere(flags, model, s, out);
  });
}
