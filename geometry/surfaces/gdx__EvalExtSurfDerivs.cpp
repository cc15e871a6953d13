/*
** gdx__EvalExtSurfDerivs.cpp -- point and partial derivatives of an
** extruded surface, S = C(u) + v E.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"

/* u as the curve takes it (its own parameter, or normalised) and the
** factor L of the chain rule; v checked against [0, v_parm] when bounded. */
static MSG_ID gdx__ExtParms(int flags, const gdx_ext_surf *s, double *u, double *v, int *cflags,
                            double *L) {
  MSG_ID st;
  *L = 1.0;
  *cflags = flags & GDX_PARM_LEFT;
  if (!std::isfinite(*v)) return gdx__Error(GDX_PARMOUTOFRANGE);
  if (s->v_parm > 0.0) {
    double cr[2];
    const double ur[2] = {0.0, 1.0}, vr[2] = {0.0, flags & GDX_PARM_NORMALISED ? 1.0 : s->v_parm};
    if ((st = gdx__CheckSurfaceParms(0, u, v, ur, vr))) return st;
    if (flags & GDX_PARM_NORMALISED) *v = gdx__MapNormalised(*v, 0.0, s->v_parm);
    if ((st = gdx_GetCurveParmRange(0, s->gen_curve, cr))) return st;
    *u = gdx__MapNormalised(*u, cr[0], cr[1]);
    *L = cr[1] - cr[0];
  } else {
    *cflags |= flags & GDX_PARM_NORMALISED;
  }
  return 0;
}

MSG_ID gdx__EvalExtSurfDerivs(int flags, const gdx_ext_surf *s, double u, double v, int n,
                              gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  int cflags;
  double L;
  if (!st) st = gdx__ExtParms(flags, s, &u, &v, &cflags, &L);
  if (st) return st;
  const int m = n < 3 ? n : 3;
  gdx_point C[4];
  if ((st = gdx_EvalCurveDerivs(cflags, s->gen_curve, u, m, C))) return st;
  gdx_point D[GDX_SD(0, 4)] = {};
  double f = 1.0;
  for (int k = 0; k <= m; k++) {
    for (int c = 0; c < 3; c++) D[GDX_SD(k, 0)][c] = f * C[k][c] + (k == 0 ? v * s->extrude_vec[c] : 0.0);
    f *= L;
  }
  for (int c = 0; c < 3; c++) D[GDX_SD(0, 1)][c] = s->extrude_vec[c];
  return gdx__PutSurfDerivs(D, m, n, out);
}

MSG_ID gdx__EvalExtSurfPnt(int flags, const gdx_ext_surf *s, double u, double v, double p[3]) {
  return gdx__EvalExtSurfDerivs(flags, s, u, v, 0, (gdx_point *)p);
}
