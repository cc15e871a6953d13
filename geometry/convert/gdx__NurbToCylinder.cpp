/*
** gdx__NurbToCylinder.cpp -- a NURB surface of two circle rows of one
** radius as a cylinder: the axis from the centres of its boundary
** circles, the reference from the point the circles start at.
*/
#include <cmath>

#include "geometry/convert/gdx_surfform.h"
#include "toolkit/mth/mth.h"

// Screens the surface by its degrees, row counts and closure, then takes one of two routes. If
// just one direction is closed, the axis, radius and height come from gdx__NurbCircleAxis, and
// gdx__AnalyticFormResult receives them with a function measuring how far a point lies off the
// cylinder. An open patch, or a caller setting GDX__FORM_REVOLVED, goes to the surface of
// revolution instead.
MSG_ID gdx__NurbRecToCylinder(int flags, int model, const gdx_nurb_surf *s, void *out) {
  if (!s->rational || (s->u_degree != 1 && s->v_degree != 1) || (s->u_closed && s->v_closed) ||
      (s->num_of_u_ctrl_pts != 2 && s->num_of_v_ctrl_pts != 2))
    return gdx__FormRefusal(flags, GDX_NURBNOTCYLINDER);
  if ((flags & GDX__FORM_REVOLVED) || (!s->u_closed && !s->v_closed))
    return gdx__NurbRecAsRevolved(flags, model, s, GDX_NURBNOTCYLINDER, out);
  double base[3], top[3], ref[3], axis[3], r = 0.0, h = 0.0;
  MSG_ID st = gdx__NurbCircleAxis(0, s, base, top, &r, &h, ref);
  if (st == GDX_NURBNOTCYLINDER) return gdx__FormRefusal(flags, st);
  if (st) return st;
  mth_VecSub(3, top, base, axis);
  double X[3];
  mth_VecSub(3, ref, base, X);
  // Coincident centres give no axis and a reference point on the centre gives no direction, so
  // either case is refused.
  if (mth_VecNormalize(3, axis, axis) || mth_VecNormalize(3, X, X)) return gdx__FormRefusal(flags, GDX_NURBNOTCYLINDER);
  const double frame[9] = {base[0], base[1], base[2], axis[0], axis[1], axis[2], X[0], X[1], X[2]};
  const double measures[2] = {r, h};
  return gdx__AnalyticFormResult(flags, model, s, GDX_CYLINDER, GDX_NURBNOTCYLINDER, frame, measures, 2,
                                 [&](const double *P) {
                                   double z, d;
                                   gdx__AxisCoords(base, axis, P, &z, &d);
                                   // Height outside 0..h counts as error too: with r = 2 and h =
                                   // 5, a point at z = 6, d = 2.1 scores max(0.1, 1) = 1.
                                   const double beyond = z < 0 ? -z : z > h ? z - h : 0.0;
                                   return std::fmax(std::fabs(d - r), beyond);
                                 },
                                 out);
}

MSG_ID gdx__NurbToCylinder(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithNurbSurf(nurb, "gdx__NurbToCylinder", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__NurbRecToCylinder(flags, model, s, out);
  });
}
