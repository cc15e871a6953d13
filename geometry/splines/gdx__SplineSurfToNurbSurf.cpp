/*
** gdx__SplineSurfToNurbSurf.cpp -- a parametric spline surface as a NURB
** surface.
**
** Each patch's coefficients of (u - u_i)^a (v - v_j)^b, scaled by the
** powers of the patch's widths, become its Bezier net by the inverse power
** matrices on both sides; the nets are laid side by side, the points
** that neighbouring patches share replaced by their mean, every interior
** breakpoint a knot of multiplicity the degree.  Knots the surface does
** not need are then removed within 10 ZERO_TOL and the closed flags set
** within MODEL_SPACE_PNT_TOL.  The tolerance argument is not used.
*/
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

MSG_ID gdx__SplineSurfToNurbSurf(int flags, int model, const gdx_spline_surf *s, double tol,
                                 void *out) {
  (void)tol;
  MSG_ID st = gdx__CheckSplineSurf(s);
  if (st) return st;
  const int pu = s->u_degree, pv = s->v_degree, ou = pu + 1, ov = pv + 1;
  const int nus = s->nusegs, nvs = s->nvsegs;
  if (pu < 1 || pv < 1) return gdx__Error(GDX_BADDATA);
  const int nu = pu * nus + 1, nv = pv * nvs + 1;

  double **Mu = nullptr, **Mv = nullptr, ***co = nullptr, ***net = nullptr;
  gdx__Scratch<double> sum;
  gdx__Scratch<int> cnt;
  gdx_nurb_surf *r = nullptr;
  st = gdx__BezierPowerMatrix(1, ou, &Mu);
  if (!st) st = gdx__BezierPowerMatrix(1, ov, &Mv);
  if (!st) st = gdx__AllocCoefArray3(3, ou, ov, &co);
  if (!st) st = gdx__AllocCoefArray3(3, ou, ov, &net);
  if (!st) st = sum.Alloc((size_t)3 * nu * nv);
  if (!st) st = cnt.Alloc((size_t)nu * nv);
  if (!st) st = gdx__NewNurbSurf(model, pu, pv, nu, nv, &r);
  if (!st) {
    std::memset(sum.p, 0, sizeof(double) * 3 * (size_t)nu * nv);
    std::memset(cnt.p, 0, sizeof(int) * (size_t)nu * nv);
    for (int i = 0; i < nus; i++)
      for (int j = 0; j < nvs; j++) {
        const double hu = s->ubrkpt[i + 1] - s->ubrkpt[i], hv = s->vbrkpt[j + 1] - s->vbrkpt[j];
        gdx_point **pt = s->poly_surf[i][j].patches;
        double ha = 1.0;
        for (int a = 0; a < ou; a++, ha *= hu) {
          double hb = 1.0;
          for (int b = 0; b < ov; b++, hb *= hv)
            for (int d = 0; d < 3; d++) co[d][a][b] = pt[b][a][d] * ha * hb;
        }
        /* The net: Mu co Mv^T, one coordinate at a time. */
        for (int d = 0; d < 3; d++)
          for (int A = 0; A < ou; A++)
            for (int B = 0; B < ov; B++) {
              double v = 0.0;
              for (int a = 0; a <= A; a++)
                for (int b = 0; b <= B; b++) v += Mu[A][a] * co[d][a][b] * Mv[B][b];
              net[d][A][B] = v;
            }
        for (int A = 0; A < ou; A++)
          for (int B = 0; B < ov; B++) {
            const size_t at = (size_t)(j * pv + B) * nu + (size_t)(i * pu + A);
            for (int d = 0; d < 3; d++) sum[3 * at + d] += net[d][A][B];
            cnt[at]++;
          }
      }
    for (int j = 0; j < nv; j++)
      for (int i = 0; i < nu; i++) {
        const size_t at = (size_t)j * nu + i;
        double *q = r->ctrl_pts[j] + 4 * (size_t)i;
        for (int d = 0; d < 3; d++) q[d] = sum[3 * at + d] / cnt[at];
        q[3] = 1.0;
      }
    int k = 0;
    for (int e = 0; e <= pu; e++) r->u_knots[k++] = s->ubrkpt[0];
    for (int i = 1; i < nus; i++)
      for (int e = 0; e < pu; e++) r->u_knots[k++] = s->ubrkpt[i];
    for (int e = 0; e <= pu; e++) r->u_knots[k++] = s->ubrkpt[nus];
    k = 0;
    for (int e = 0; e <= pv; e++) r->v_knots[k++] = s->vbrkpt[0];
    for (int j = 1; j < nvs; j++)
      for (int e = 0; e < pv; e++) r->v_knots[k++] = s->vbrkpt[j];
    for (int e = 0; e <= pv; e++) r->v_knots[k++] = s->vbrkpt[nvs];
    r->type = 0;
    r->rational = r->u_periodic = r->v_periodic = 0;
    r->u_bounds[0] = s->ubrkpt[0];
    r->u_bounds[1] = s->ubrkpt[nus];
    r->v_bounds[0] = s->vbrkpt[0];
    r->v_bounds[1] = s->vbrkpt[nvs];
    int removed;
    st = gdx__RemoveNurbSurfKnots(0, r, 10.0 * ZERO_TOL, &removed);
    if (!st) st = gdx__SetNurbSurfClosedFlags(0, r, MODEL_SPACE_PNT_TOL);
  }
  gdx__FreeBasisMatrix(0, Mu);
  gdx__FreeBasisMatrix(0, Mv);
  gdx__FreeCoefArray3(co);
  gdx__FreeCoefArray3(net);
  if (st) {
    gdx__FreeRecord(r);
    return st;
  }
  return gdx__HandOver(flags, r, s->hdr.owner, out);
}
