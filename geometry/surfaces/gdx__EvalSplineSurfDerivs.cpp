/*
** gdx__EvalSplineSurfDerivs.cpp -- point and partial derivatives of a
** parametric spline surface: the patch holding (u, v) evaluated at its
** local parameters.
*/
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "geometry/surfaces/gdx_surfaces.h"

// Evaluates a surface made of bi-polynomial patches by collapsing one direction at a time. Each
// patch row is evaluated in u with its derivatives, and those results then serve as coefficients
// of polynomials in v. The surface entry checks the record and order, brings (u, v) into
// breakpoint units, finds the patch and passes it offsets from the patch's own start. Its results
// go into a zero-filled table that gdx__PutSurfDerivs hands out; the point entry is the order 0
// case.
MSG_ID gdx__EvalSplinePatchDerivs(gdx_point *const *patch, int u_degree, int v_degree, int du,
                                  int dv, double u, double v, gdx_point *out) {
  if (!patch || u_degree < 0 || u_degree > GDX__MAX_DEGREE || v_degree < 0 ||
      v_degree > GDX__MAX_DEGREE || du < 0 || du > GDX__MAX_DEGREE || dv < 0 ||
      dv > GDX_SD_MAX_ORDER)
    return gdx__Error(GDX_BADDATA);
  /* Each row (a polynomial in u, the coefficient of v^b) and its u
  ** derivatives; then, per u order, those values as coefficients in v. */
  gdx_point rows[GDX__MAX_ORDER][GDX__MAX_ORDER];
  MSG_ID st;
  for (int b = 0; b <= v_degree; b++) {
    if (!patch[b]) return gdx__Error(GDX_BADDATA);
    if ((st = gdx__EvalSplineSegDerivs(patch[b], u_degree, u, du, rows[b]))) return st;
  }
  // With degrees 1 by 1, order a = 1 gathers the u coefficients of both rows, c10 and c11, so the
  // value in v is c10 + c11 v.
  for (int a = 0; a <= du; a++) {
    gdx_point co[GDX__MAX_ORDER], res[GDX__MAX_ORDER];
    for (int b = 0; b <= v_degree; b++)
      for (int c = 0; c < 3; c++) co[b][c] = rows[b][a][c];
    if ((st = gdx__EvalSplineSegDerivs(co, v_degree, v, dv, res))) return st;
    for (int b = 0; b <= dv; b++)
      for (int c = 0; c < 3; c++) out[GDX_SD(a, b)][c] = res[b][c];
  }
  return 0;
}

MSG_ID gdx__EvalSplineSurfDerivs(int flags, const gdx_spline_surf *s, double u, double v, int n,
                                 gdx_point *out) {
  // Tested ahead of the general check so that too high a degree gets its own message; a null s
  // falls through to that check.
  if (s && (s->u_degree > GDX__MAX_DEGREE || s->v_degree > GDX__MAX_DEGREE))
    return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  MSG_ID st = gdx__CheckSplineSurf(s);
  if (!st) st = gdx__CheckSurfOrder(n);
  if (st) return st;
  const double ur[2] = {s->ubrkpt[0], s->ubrkpt[s->nusegs]};
  const double vr[2] = {s->vbrkpt[0], s->vbrkpt[s->nvsegs]};
  if ((st = gdx__CheckSurfaceParms(flags, &u, &v, ur, vr))) return st;
  if (flags & GDX_PARM_NORMALISED) {
    u = gdx__MapNormalised(u, ur[0], ur[1]);
    v = gdx__MapNormalised(v, vr[0], vr[1]);
  }
  // The span search knows one left flag, so v's separate flag is translated to it and each
  // direction picks its side of a breakpoint independently.
  const int iu = gdx__FindBreakpointSpan(flags & GDX_PARM_LEFT, s->nusegs + 1, s->ubrkpt, u);
  const int iv = gdx__FindBreakpointSpan(flags & GDX_PARM_LEFT_V ? GDX_PARM_LEFT : 0, s->nvsegs + 1,
                                         s->vbrkpt, v);
  if (iu < 0 || iv < 0) return gdx__Error(GDX_PARMOUTOFRANGE);
  // Derivatives above a polynomial's degree are zero, so the orders are capped and T is cleared
  // first. With n = 3 on degrees 1 by 2, du = 1 and dv = 2, and entries such as (2, 1) stay zero.
  const int du = n < s->u_degree ? n : s->u_degree, dv = n < s->v_degree ? n : s->v_degree;
  gdx_point T[GDX_SD_ROWS * GDX_SD_COLS];
  for (int b = 0; b <= n; b++)
    for (int a = 0; a + b <= n; a++) T[GDX_SD(a, b)][0] = T[GDX_SD(a, b)][1] = T[GDX_SD(a, b)][2] = 0.0;
  gdx_point P[GDX_SD_ROWS * GDX_SD_COLS];
  if ((st = gdx__EvalSplinePatchDerivs(s->poly_surf[iu][iv].patches, s->u_degree, s->v_degree, du,
                                       dv, u - s->ubrkpt[iu], v - s->vbrkpt[iv], P)))
    return st;
  // P holds the full du by dv rectangle; only entries of total order up to n are taken over.
  for (int b = 0; b <= dv; b++)
    for (int a = 0; a <= du && a + b <= n; a++)
      for (int c = 0; c < 3; c++) T[GDX_SD(a, b)][c] = P[GDX_SD(a, b)][c];
  return gdx__PutSurfDerivs(T, n, n, out);
}

MSG_ID gdx__EvalSplineSurfPnt(int flags, const gdx_spline_surf *s, double u, double v, double p[3]) {
  return gdx__EvalSplineSurfDerivs(flags, s, u, v, 0, (gdx_point *)p);
}
