/*
** gdx__NurbSurfGridPntsNormals.cpp -- points and unit normals of a NURB
** surface on the grid of two parameter lists, u fastest.
**
** Spans and basis values (with their first derivatives) are found once
** per list value.  Along each v value the sliding window sums the rows of
** its span column by column, once for the v basis and once for its
** derivative, so a grid point costs the u basis times four coordinates
** for the point and each partial.  Where the normal vanishes the point
** routine's limit across a collapsed side is taken from a second-order
** evaluation there; where that vanishes too the normal is (0, 0, 0).
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

/* Spans and the two basis rows of each value of one list. */
static MSG_ID gdx__ListBases(const double *U, int p, int n, const double *t, int count, int *span,
                             double *basis) {
  const double lo = U[p], hi = U[n];
  for (int i = 0; i < count; i++) {
    if (!(t[i] >= lo && t[i] <= hi)) return gdx__Error(GDX_PARMOUTOFRANGE);
    span[i] = gdx__FindKnotSpan(0, U, n + p + 1, p + 1, t[i]);
    gdx__EvalBasisDerivs(U, span[i], p, t[i], 1, basis + 2 * (p + 1) * (size_t)i);
  }
  return 0;
}

MSG_ID gdx__NurbSurfGridPntsNormals(int flags, const gdx_nurb_surf *s, const double *u_parms, int nu,
                                    const double *v_parms, int nv, double *points, double *normals) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbSurf(s);
  if (st) return st;
  if (nu < 1 || nv < 1 || !u_parms || !v_parms || !points || !normals) return gdx__Error(GDX_BADDATA);
  const int pu = s->u_degree, pv = s->v_degree, wu = pu + 1;
  const bool rational = s->rational != 0;
  gdx__Scratch<int> su, sv;
  gdx__Scratch<double> bu, bv;
  if ((st = su.Alloc((size_t)nu)) || (st = sv.Alloc((size_t)nv)) ||
      (st = bu.Alloc(2 * (size_t)wu * nu)) || (st = bv.Alloc(2 * ((size_t)pv + 1) * nv)))
    return st;
  if ((st = gdx__ListBases(s->u_knots, pu, s->num_of_u_ctrl_pts, u_parms, nu, su.p, bu.p)) ||
      (st = gdx__ListBases(s->v_knots, pv, s->num_of_v_ctrl_pts, v_parms, nv, sv.p, bv.p)))
    return st;
  const double extent[2] = {s->u_bounds[1] - s->u_bounds[0], s->v_bounds[1] - s->v_bounds[0]};
  double acc0[4 * GDX__MAX_ORDER], acc1[4 * GDX__MAX_ORDER];
  for (int j = 0; j < nv; j++) {
    const double *Nv = bv.p + 2 * ((size_t)pv + 1) * j;
    double *const *rows = s->ctrl_pts + (sv[j] - pv);
    for (int r = 0; r <= pv && rational; r++)
      for (int c = 0; c < s->num_of_u_ctrl_pts; c++)
        if (!(rows[r][4 * c + 3] > 0.0 && rows[r][4 * c + 3] < HUGE_VAL)) return gdx__Error(GDX_BADDATA);
    int first = -1;
    for (int i = 0; i < nu; i++) {
      const double *Nu = bu.p + 2 * (size_t)wu * i;
      gdx__SurfGridBasisWindow(rows, pv + 1, Nv, Nv + pv + 1, wu, &first, su[i] - pu, acc0, acc1);
      /* A (point), Au and Av as homogeneous sums. */
      double A[4] = {0, 0, 0, 0}, Au[4] = {0, 0, 0, 0}, Av[4] = {0, 0, 0, 0};
      for (int c = 0; c < 4; c++)
        for (int k = 0; k < wu; k++) {
          A[c] += Nu[k] * acc0[c * wu + k];
          Au[c] += Nu[wu + k] * acc0[c * wu + k];
          Av[c] += Nu[k] * acc1[c * wu + k];
        }
      gdx_point D[GDX_SD(0, 2)] = {};
      const double w = rational ? A[3] : 1.0;
      for (int c = 0; c < 3; c++) {
        const double S = A[c] / w;
        D[0][c] = S;
        D[GDX_SD(1, 0)][c] = rational ? (Au[c] - Au[3] * S) / w : Au[c];
        D[GDX_SD(0, 1)][c] = rational ? (Av[c] - Av[3] * S) / w : Av[c];
      }
      const size_t at = 3 * ((size_t)j * nu + i);
      for (int c = 0; c < 3; c++) points[at + c] = D[0][c];
      const int near[2] = {u_parms[i] - s->u_bounds[0] <= s->u_bounds[1] - u_parms[i] ? -1 : 1,
                           v_parms[j] - s->v_bounds[0] <= s->v_bounds[1] - v_parms[j] ? -1 : 1};
      double m[3];
      int limit;
      st = gdx__SurfNormalKernel(D, near, extent, m, &limit);
      if (st == GDX_DEGEN_PARM) {
        gdx_point E[GDX_SD(0, 3)];
        st = gdx__NurbSurfDerivsKernel(0, s, 2, u_parms[i], v_parms[j], E);
        if (st) return st;
        if (gdx__SurfNormalKernel(E, near, extent, m, &limit)) m[0] = m[1] = m[2] = 0.0;
      } else if (st) {
        return st;
      }
      for (int c = 0; c < 3; c++) normals[at + c] = m[c];
    }
  }
  return 0;
}
