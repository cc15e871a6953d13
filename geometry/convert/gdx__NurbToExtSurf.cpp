/*
** gdx__NurbToExtSurf.cpp -- a NURB surface of two control rows that pair
** off by one vector as an extruded surface: the curve of its first
** boundary moved along the vector between the rows.
*/
#include <cmath>

#include "geometry/convert/gdx_surfform.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

namespace {

/* 1 when the points of the two rows across the straight direction pair
** off with equal weights and one vector between them. */
int gdx__RowsOneVectorApart(const gdx_nurb_surf *s, bool straight_v) {
  const int n = straight_v ? s->num_of_u_ctrl_pts : s->num_of_v_ctrl_pts;
  double first[3] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    double a[3], b[3], d[3];
    const double *wa = straight_v ? s->ctrl_pts[0] + 4 * (size_t)i + 3 : s->ctrl_pts[i] + 3;
    const double *wb = straight_v ? s->ctrl_pts[1] + 4 * (size_t)i + 3 : s->ctrl_pts[i] + 7;
    if (s->rational && !(std::fabs(*wa - *wb) <= ZERO_TOL * std::fabs(*wa))) return 0;
    gdx__NurbSurfCtrlPnt(s, straight_v ? i : 0, straight_v ? 0 : i, a);
    gdx__NurbSurfCtrlPnt(s, straight_v ? i : 1, straight_v ? 1 : i, b);
    mth_VecSub(3, b, a, d);
    if (i == 0)
      mth_VecCopy(3, first, d);
    else if (!(mth_Distance(3, d, first) <= MODEL_SPACE_PNT_TOL))
      return 0;
  }
  return 1;
}

}  // namespace

MSG_ID gdx__NurbRecToExtSurf(int flags, int model, const gdx_nurb_surf *s, void *out) {
  const bool straight_v = s->v_degree == 1 && s->num_of_v_ctrl_pts == 2;
  if (!straight_v && !(s->u_degree == 1 && s->num_of_u_ctrl_pts == 2))
    return gdx__FormRefusal(flags, GDX_NURBNOTEXTRUDED);
  double P0[3], P1[3], E[3];
  MSG_ID st;
  if ((st = gdx__NurbSurfAtFraction(s, 0, 0, P0)) ||
      (st = gdx__NurbSurfAtFraction(s, straight_v ? 0 : 1, straight_v ? 1 : 0, P1)))
    return st;
  mth_VecSub(3, P1, P0, E);
  const double length = mth_VecLength(3, E);
  if (!gdx__RowsOneVectorApart(s, straight_v) || mth_VecNormalize(3, E, E))
    return gdx__FormRefusal(flags, GDX_NURBNOTEXTRUDED);
  MDA_PTR curve = MDA_NULL_PTR;
  if ((st = gdx__NurbFormIsoCurve(flags, s, model, !straight_v, straight_v ? s->v_bounds[0] : s->u_bounds[0],
                                  &curve)))
    return st;
  void *rec;
  if ((st = gdx__NewFormRecord(model, GDX_EXT_SURF, &rec))) {
    gdx__DeleteTemp(curve, "gdx__NurbToExtSurf", __LINE__);
    return st;
  }
  gdx_ext_surf *e = (gdx_ext_surf *)rec;
  mth_VecCopy(3, e->extrude_vec, E);
  e->v_parm = length;
  e->gen_curve = curve;
  return gdx__HandOverLinked(flags, e, s->hdr.owner, out);
}

MSG_ID gdx__NurbToExtSurf(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithNurbSurf(nurb, "gdx__NurbToExtSurf", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__NurbRecToExtSurf(flags, model, s, out);
  });
}
