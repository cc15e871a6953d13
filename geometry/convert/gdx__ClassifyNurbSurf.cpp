/*
** gdx__ClassifyNurbSurf.cpp -- the form a NURB surface of general form
** has, judged from its degrees, flags, a few of its points and the
** simplest curves of some of its iso-curves: 1 plane .. 8 ruled, 9 spline
** (when allowed), 0 none of them.
*/
#include <cmath>

#include "geometry/convert/gdx_convert.h"
#include "geometry/convert/gdx_surfform.h"
#include "toolkit/mth/mth.h"

namespace {

/* Cylinder, cone, or a frustum (revolved) of a surface of two circle
** rows: from two points across each boundary circle. */
MSG_ID gdx__ClassifyCircleRows(int flags, const gdx_nurb_surf *s, int *form) {
  if (flags & GDX__FORM_REVOLVED) {
    *form = 6;
    return 0;
  }
  double Pa[3], Pb[3], Pc[3], Pd[3];
  MSG_ID st = gdx__CircleRowPnts(s, Pa, Pb, Pc, Pd);
  if (st) return st;
  double M0[3], M1[3], axis[3], side[3];
  for (int k = 0; k < 3; k++) M0[k] = 0.5 * (Pa[k] + Pb[k]), M1[k] = 0.5 * (Pc[k] + Pd[k]);
  mth_VecSub(3, M1, M0, axis);
  mth_VecSub(3, Pc, Pa, side);
  if (!mth_VecNormalize(3, axis, axis) && !mth_VecNormalize(3, side, side) &&
      1.0 - mth_VecDot(3, axis, side) <= ZERO_TOL)
    *form = 2;
  else if (mth_Distance(3, M1, Pc) <= MODEL_SPACE_PNT_TOL || mth_Distance(3, M0, Pa) <= MODEL_SPACE_PNT_TOL)
    *form = 3;
  else
    *form = 6;
  return 0;
}

/* 1 when every homogeneous control point of the last row across the
** straight direction differs from the first row's by one 4-vector. */
int gdx__RowsDifferByOneVector(const gdx_nurb_surf *s, bool straight_v) {
  const int n = straight_v ? s->num_of_u_ctrl_pts : s->num_of_v_ctrl_pts;
  auto at = [&](int row, int i) -> const double * {
    return straight_v ? s->ctrl_pts[row] + 4 * (size_t)i : s->ctrl_pts[i] + 4 * (size_t)row;
  };
  const int last = straight_v ? s->num_of_v_ctrl_pts - 1 : s->num_of_u_ctrl_pts - 1;
  for (int i = 1; i < n; i++)
    for (int d = 0; d < 4; d++) {
      const double first = at(last, 0)[d] - at(0, 0)[d], here = at(last, i)[d] - at(0, i)[d];
      if (!(std::fabs(here - first) <= ZERO_TOL)) return 0;
    }
  return 1;
}

}  // namespace

MSG_ID gdx__ClassifyNurbSurfRec(int flags, int model, const gdx_nurb_surf *s, int *form) {
  *form = 0;
  const int pu = s->u_degree, pv = s->v_degree;
  const double ua = s->u_bounds[0], va = s->v_bounds[0];
  MSG_ID st;
  /* A bilinear patch: a plane when its fourth corner lies in the plane of
  ** the other three. */
  if (!s->rational && pu == 1 && pv == 1 && s->num_of_u_ctrl_pts == 2 && s->num_of_v_ctrl_pts == 2) {
    double P00[3], P10[3], P01[3], N[3], lift = 0.0;
    if (gdx__NurbCornerPlane(s, P00, P10, P01, N, &lift) && lift <= ANGLE_TOL)
      *form = 1;
    else
      *form = flags & GDX__FORM_SPLINE ? 9 : 0;
    return 0;
  }
  /* Two rows of one closed curve: cylinder, cone or frustum. */
  if (s->rational && (pu == 1 || pv == 1) && (s->u_closed != 0) != (s->v_closed != 0) &&
      (s->num_of_u_ctrl_pts == 2 || s->num_of_v_ctrl_pts == 2))
    return gdx__ClassifyCircleRows(flags, s, form);
  if (s->rational && pu == 2 && pv == 2 && (s->u_closed || s->v_closed)) {
    int au = 0, av = 0;
    gdx__iso_arc arc;
    if ((st = gdx__NurbIsoArc(0, s, model, va, &au, &arc)) ||
        (st = gdx__NurbIsoArc(GDX__ALONG_V, s, model, ua, &av, &arc)))
      return st;
    if (au && av)
      *form = flags & GDX__FORM_REVOLVED ? 6 : s->u_closed && s->v_closed ? 5 : 4;
    else
      *form = au || av ? 6 : 0;
    return 0;
  }
  if (s->rational && (pu == 2 || pv == 2)) {
    int is_arc = 0;
    gdx__iso_arc arc;
    if ((st = pu == 2 ? gdx__NurbIsoArc(0, s, model, va, &is_arc, &arc)
                      : gdx__NurbIsoArc(GDX__ALONG_V, s, model, ua, &is_arc, &arc)))
      return st;
    if (is_arc) {
      *form = 6;
      return 0;
    }
  }
  /* One straight direction between two rows: extruded or ruled. */
  if ((pv == 1 && s->num_of_v_ctrl_pts == 2) || (pu == 1 && s->num_of_u_ctrl_pts == 2)) {
    *form = gdx__RowsDifferByOneVector(s, pv == 1 && s->num_of_v_ctrl_pts == 2) ? 7 : 8;
    return 0;
  }
  *form = !s->rational && (flags & GDX__FORM_SPLINE) ? 9 : 0;
  return 0;
}

MSG_ID gdx__ClassifyNurbSurf(int flags, MDA_PTR nurb, int *form) {
  *form = 0;
  return gdx__WithNurbSurf(nurb, "gdx__ClassifyNurbSurf", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__ClassifyNurbSurfRec(flags, gdx__RecordModel(s), s, form);
  });
}
