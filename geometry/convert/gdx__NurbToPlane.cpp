/*
** gdx__NurbToPlane.cpp -- a flat bilinear NURB patch as a plane: the
** corner of its first control point, the normal of its first three
** corners, extents from the two sides that meet there.
*/
#include <cmath>

#include "geometry/convert/gdx_surfform.h"
#include "toolkit/mth/mth.h"

int gdx__NurbCornerPlane(const gdx_nurb_surf *s, double P00[3], double P10[3], double P01[3], double N[3],
                         double *lift) {
  double P11[3], a[3], b[3], d[3];
  gdx__NurbSurfCtrlPnt(s, 0, 0, P00);
  gdx__NurbSurfCtrlPnt(s, 1, 0, P10);
  gdx__NurbSurfCtrlPnt(s, 0, 1, P01);
  gdx__NurbSurfCtrlPnt(s, 1, 1, P11);
  mth_VecSub(3, P10, P00, a);
  mth_VecSub(3, P01, P00, b);
  mth_VecCross(a, b, N);
  if (mth_VecNormalize(3, N, N)) return 0;
  mth_VecSub(3, P11, P00, d);
  /* Either side of the plane: a corner far below it is as far off as one
  ** above it. */
  *lift = std::fabs(mth_VecDot(3, d, N));
  return std::isfinite(*lift);
}

MSG_ID gdx__NurbRecToPlane(int flags, int model, const gdx_nurb_surf *s, void *out) {
  double P00[3], P10[3], P01[3], N[3], lift = 0.0;
  if (s->rational || s->u_degree > 1 || s->v_degree > 1 || s->num_of_u_ctrl_pts != 2 ||
      s->num_of_v_ctrl_pts != 2 || !gdx__NurbCornerPlane(s, P00, P10, P01, N, &lift) || lift > ANGLE_TOL)
    return gdx__FormRefusal(flags, GDX_NURBNOTPLANE);
  void *rec;
  MSG_ID st = gdx__NewFormRecord(model, GDX_PLANE, &rec);
  if (st) return st;
  gdx_plane *p = (gdx_plane *)rec;
  double a[3];
  mth_VecSub(3, P10, P00, a);
  p->u_parm = mth_VecLength(3, a);
  p->v_parm = mth_Distance(3, P01, P00);
  mth_VecNormalize(3, a, p->ref_vec);
  mth_VecCopy(3, p->center, P00);
  mth_VecCopy(3, p->axis_vec, N);
  return gdx__HandOver(flags & GDX__STORE, p, s->hdr.owner, out);
}

MSG_ID gdx__NurbToPlane(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithNurbSurf(nurb, "gdx__NurbToPlane", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__NurbRecToPlane(flags, model, s, out);
  });
}
