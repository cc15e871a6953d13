/*
** gdx__NurbToCone.cpp -- a NURB surface of two circle rows as a cone:
** the centres from two opposite points of each boundary circle, the base
** at the smaller circle so that the cone widens along its axis.
*/
#include <algorithm>
#include <cmath>

#include "geometry/convert/gdx_surfform.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__NurbRecToCone(int flags, int model, const gdx_nurb_surf *s, void *out) {
  if (!s->rational || (s->u_degree != 1 && s->v_degree != 1) || (s->u_closed && s->v_closed) ||
      (s->num_of_u_ctrl_pts != 2 && s->num_of_v_ctrl_pts != 2))
    return gdx__FormRefusal(flags, GDX_NURBNOTCONE);
  if ((flags & GDX__FORM_REVOLVED) || (!s->u_closed && !s->v_closed))
    return gdx__NurbRecAsRevolved(flags, model, s, GDX_NURBNOTCONE, out);
  double Pa[3], Pb[3], Pc[3], Pd[3];
  MSG_ID st = gdx__CircleRowPnts(s, Pa, Pb, Pc, Pd);
  if (st) return st;
  if (mth_Distance(3, Pc, Pd) < mth_Distance(3, Pa, Pb)) {
    std::swap_ranges(Pa, Pa + 3, Pc);
    std::swap_ranges(Pb, Pb + 3, Pd);
  }
  double M0[3], M1[3], axis[3], X[3], side[3];
  for (int k = 0; k < 3; k++) M0[k] = 0.5 * (Pa[k] + Pb[k]), M1[k] = 0.5 * (Pc[k] + Pd[k]);
  mth_VecSub(3, M1, M0, axis);
  mth_VecSub(3, Pa, M0, X);
  mth_VecSub(3, Pc, Pa, side);
  const double h = mth_VecLength(3, axis), r0 = mth_VecLength(3, X);
  if (mth_VecNormalize(3, axis, axis) || mth_VecNormalize(3, side, side))
    return gdx__FormRefusal(flags, GDX_NURBNOTCONE);
  /* A cone from an apex takes its reference from the wide end. */
  if (mth_VecNormalize(3, X, X)) {
    mth_VecSub(3, Pc, M1, X);
    if (mth_VecNormalize(3, X, X)) return gdx__FormRefusal(flags, GDX_NURBNOTCONE);
  }
  const double angle = std::acos(std::clamp(mth_VecDot(3, side, axis), -1.0, 1.0));
  const double frame[9] = {M0[0], M0[1], M0[2], axis[0], axis[1], axis[2], X[0], X[1], X[2]};
  const double measures[3] = {r0, angle, h};
  return gdx__AnalyticFormResult(flags, model, s, GDX_CONE, GDX_NURBNOTCONE, frame, measures, 3,
                                 [&](const double *P) {
                                   double z, d;
                                   gdx__AxisCoords(M0, axis, P, &z, &d);
                                   const double beyond = z < 0 ? -z : z > h ? z - h : 0.0;
                                   return std::fmax(std::fabs(d - (r0 + z * std::tan(angle))), beyond);
                                 },
                                 out);
}

MSG_ID gdx__NurbToCone(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithNurbSurf(nurb, "gdx__NurbToCone", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__NurbRecToCone(flags, model, s, out);
  });
}
