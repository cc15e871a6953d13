/*
** gdx__NurbSurfExtDirectrix.cpp -- whether a NURB surface is a curve swept
** along a fixed vector, and if so that curve (the directrix), the vector
** and which direction is the straight one.
**
** The straight direction has two control points; every line of control
** points across it must carry the same ruling: parallel to the first,
** as long, and with equal weights at both ends, or the surface is not a
** translate of one curve.  A trusted extruded form is checked on every
** fourth of its lines.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__NurbSurfExtDirectrix(int flags, int model, const gdx_nurb_surf *s, int *found,
                                 void *directrix, int *reversed, double normal[3], int *normal_ok,
                                 double vector[3]) {
  *found = 0;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  const int nu = s->num_of_u_ctrl_pts, nv = s->num_of_v_ctrl_pts;
  const bool straight_u = nu < 3, straight_v = nv < 3;
  if (straight_u == straight_v || s->type == 2 || s->type == 3 || s->type == 8) return 0;
  if (s->u_knots[0] != s->u_bounds[0] || s->u_knots[s->num_of_u_knots - 1] != s->u_bounds[1] ||
      s->v_knots[0] != s->v_bounds[0] || s->v_knots[s->num_of_v_knots - 1] != s->v_bounds[1])
    return 0;
  const int count = straight_v ? nu : nv;
  /* Line k's two ends, homogeneous. */
  auto ends = [&](int k, const double **a, const double **b) {
    *a = straight_v ? s->ctrl_pts[0] + 4 * (size_t)k : s->ctrl_pts[k];
    *b = straight_v ? s->ctrl_pts[1] + 4 * (size_t)k : s->ctrl_pts[k] + 4;
  };
  auto ruling = [&](int k, double r[3]) {
    const double *a, *b;
    ends(k, &a, &b);
    const double wa = s->rational ? a[3] : 1.0, wb = s->rational ? b[3] : 1.0;
    for (int c = 0; c < 3; c++) r[c] = b[c] / wb - a[c] / wa;
  };
  double r0[3];
  ruling(0, r0);
  const double l0 = mth_VecLength(3, r0);
  if (!(l0 > 0.0) || !std::isfinite(l0)) return 0;
  const int stride = s->type == 7 && count >= 6 ? count / 4 : 1;
  for (int k = 0; k < count; k += stride) {
    double r[3];
    ruling(k, r);
    const double *a, *b;
    ends(k, &a, &b);
    if (mth_VecCosAngle(r0, r, 3) < 1.0 - ANGLE_TOL || std::fabs(mth_VecLength(3, r) - l0) > 1e-9 * l0 ||
        (s->rational && std::fabs(a[3] - b[3]) > 1e-12 * std::fabs(a[3])))
      return 0;
  }
  gdx_nurb_curve *c;
  const double at = straight_u ? s->u_bounds[0] : s->v_bounds[0];
  if ((st = gdx__ExtractNurbIsoCurve(straight_u ? GDX__ALONG_V : 0, s, model, at, &c))) return st;
  if ((st = gdx__NurbCurvePlaneFlags(0, c, MODEL_SPACE_PNT_TOL))) {
    gdx__FreeRecord(c);
    return st;
  }
  const bool ok = c->planar && std::fabs(1.0 - std::fabs(mth_VecCosAngle(c->plane_normal, r0, 3))) < ANGLE_TOL;
  if ((st = gdx__HandOver(flags & GDX__STORE, c, s->hdr.owner, directrix))) return st;
  *found = 1;
  *reversed = straight_v;
  *normal_ok = ok;
  for (int k = 0; k < 3; k++) normal[k] = r0[k] / l0, vector[k] = r0[k];
  return 0;
}
