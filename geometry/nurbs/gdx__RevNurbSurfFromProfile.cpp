/*
** gdx__RevNurbSurfFromProfile.cpp -- the rational NURB surface of a
** profile curve turned about an axis from one angle to another.
**
** The sweep is cut into 1 to 4 equal arcs of at most a quarter turn; each
** profile control point becomes a row of 2 a + 1 control points across
** the circular direction: the point turned to every join and the end
** angles, and between two of them the meeting point of the circle's
** tangents there, with its weight times cos(step / 2).  The circle of a
** point is found about its foot on the axis, so a point on the axis stays
** on it; the profile itself is only read.
*/
#include <cmath>
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__RevNurbSurfFromProfile(int flags, int model, const double axis_point[3],
                                   const double axis_dir[3], const gdx_nurb_curve *profile,
                                   double start_angle, double end_angle, void *result) {
  MSG_ID st = gdx__CheckNurbEntry(profile);
  if (st) return st;
  const double sweep = end_angle - start_angle;
  double A[3];
  if (!gcr__Finite(3, axis_point) || !gcr__Finite(3, axis_dir) || mth_VecNormalize(3, axis_dir, A) ||
      !std::isfinite(start_angle) || !std::isfinite(sweep) || !(sweep > 0.0) ||
      sweep > 2.0 * M_PI + ANGLE_TOL)
    return gdx__Error(GDX_BADDATA);
  const int arcs = sweep <= 1.5707963267948966 ? 1 : sweep <= M_PI ? 2 : sweep <= 4.71238898038469 ? 3 : 4;
  const double step = sweep / arcs, half = std::cos(step / 2.0);
  const int nc = 2 * arcs + 1, np = profile->num_of_ctrl_pts;
  const bool circle_in_u = (flags & GDX__REV_CIRCLE_IN_U) != 0;
  const char closed = std::fabs(sweep - 2.0 * M_PI) < 1e-5;
  gdx_nurb_surf *s;
  if ((st = gdx__NewRevNurbSurf(model, circle_in_u, 2, nc, profile, closed, &s))) return st;
  s->type = 6;
  s->rational = 1;
  /* The circular direction: knots 0 0 0, each join twice, 1 1 1. */
  double *ck = circle_in_u ? s->u_knots : s->v_knots;
  int k = 0;
  for (int i = 0; i < 3; i++) ck[k++] = 0.0;
  for (int i = 1; i < arcs; i++, k += 2) ck[k] = ck[k + 1] = (double)i / arcs;
  for (int i = 0; i < 3; i++) ck[k++] = 1.0;
  /* The turns to every join and end, and to every arc's middle. */
  double R[2 * 4 + 1][9];
  for (int j = 0; j < nc; j++) mth_RotationMatrix(A, start_angle + j * step / 2.0, R[j]);
  for (int i = 0; i < np; i++) {
    const double *q = profile->ctrl_pts + 4 * (size_t)i;
    const double w = profile->rational ? q[3] : 1.0;
    double P[3], foot[3], radius[3], t;
    for (int c = 0; c < 3; c++) P[c] = q[c] / w;
    mth_ProjectPointToLine(MTH_F_DIRECTION, axis_point, A, P, foot, &t);
    mth_VecSub(3, P, foot, radius);
    for (int j = 0; j < nc; j++) {
      double turned[3];
      mth_MatVec3(0, R[j], radius, turned);
      /* Odd columns are the corners: radius / cos(step / 2) out. */
      const double ww = j % 2 ? w * half : w, f = j % 2 ? 1.0 / half : 1.0;
      double *out = circle_in_u ? s->ctrl_pts[i] + 4 * (size_t)j : s->ctrl_pts[j] + 4 * (size_t)i;
      for (int c = 0; c < 3; c++) out[c] = ww * (foot[c] + f * turned[c]);
      out[3] = ww;
    }
  }
  return gdx__HandOver(flags, s, profile->hdr.owner, result);
}
