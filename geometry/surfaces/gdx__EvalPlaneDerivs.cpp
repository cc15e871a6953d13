/*
** gdx__EvalPlaneDerivs.cpp -- point and partial derivatives of a plane
** surface: center + u ref_vec + v w with w = unit(axis_vec x ref_vec).
**
** Derivative (a, b) goes to out[a + 31 b] for every a + b <= n: the point,
** ref_vec, w, and zero vectors above.  A bounded plane checks (u, v)
** against [0, u_parm] x [0, v_parm]; with GDX_PARM_NORMALISED against
** [0, 1]^2, then scaled by the extents (an unbounded plane, u_parm < 0,
** has none: UNBOUNDEDPLANE).  An unbounded plane takes any finite pair.
** A normal parallel to ref_vec, or n outside 0 .. 29 (the rows of a
** derivative table), is BADDATA.
*/
#include <cmath>

#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__EvalPlaneDerivs(int flags, const gdx_plane *plane, int n, double u, double v,
                            gdx_point *out) {
  if (n < 0 || n > GDX_SD_MAX_ORDER) return gdx__Error(GDX_BADDATA);
  double w[3];
  mth_VecCross(plane->axis_vec, plane->ref_vec, w);
  const double len = mth_VecLength(3, w);
  if (!(len > 0.0) || !std::isfinite(len)) return gdx__Error(GDX_BADDATA);
  for (int i = 0; i < 3; i++) w[i] /= len;
  MSG_ID st;
  if (flags & GDX_PARM_NORMALISED) {
    if (plane->u_parm < 0.0) return gdx__Error(GDX_UNBOUNDEDPLANE);
    const double r[2] = {0.0, 1.0};
    if ((st = gdx__CheckSurfaceParms(GDX_PARM_NORMALISED, &u, &v, r, r))) return st;
    u *= plane->u_parm;
    v *= plane->v_parm;
  } else if (plane->u_parm >= 0.0) {
    const double ur[2] = {0.0, plane->u_parm}, vr[2] = {0.0, plane->v_parm};
    if ((st = gdx__CheckSurfaceParms(0, &u, &v, ur, vr))) return st;
  } else if (!std::isfinite(u) || !std::isfinite(v)) {
    return gdx__Error(GDX_PARMOUTOFRANGE);
  }
  double pt[3];
  for (int i = 0; i < 3; i++) {
    pt[i] = plane->center[i] + u * plane->ref_vec[i] + v * w[i];
    if (!std::isfinite(pt[i]) || !std::isfinite(plane->ref_vec[i])) return gdx__Error(GDX_BADDATA);
  }
  for (int b = 0; b <= n; b++)
    for (int a = 0; a + b <= n; a++) {
      double *o = out[a + 31 * b];
      for (int i = 0; i < 3; i++) {
        if (a == 0 && b == 0)
          o[i] = pt[i];
        else if (a == 1 && b == 0)
          o[i] = plane->ref_vec[i];
        else if (a == 0 && b == 1)
          o[i] = w[i];
        else
          o[i] = 0.0;
      }
    }
  return 0;
}
