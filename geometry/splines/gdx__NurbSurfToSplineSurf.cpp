/*
** gdx__NurbSurfToSplineSurf.cpp -- a NURB surface as a parametric spline
** surface.
**
** A surface clamped at its bounds in both directions keeps its
** parameters; any other is first cut to its bounds and mapped onto
** [0, 1] x [0, 1].  Its Bezier patches (every interior knot raised to the
** degree, u first, then v) become the spline's patches: the power
** matrices on both sides of each patch's net, divided by the powers of
** the patch's widths.  A rational surface whose weights differ has no
** such form: BADDATA.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

MSG_ID gdx__NurbSurfToSplineSurf(int flags, int model, const gdx_nurb_surf *s, double tol,
                                 void *out) {
  (void)tol;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  const int pu = s->u_degree, pv = s->v_degree, ou = pu + 1, ov = pv + 1;
  gdx__Net u, v;
  if ((st = gdx__NetFromSurf(s, 0, &u))) return st;
  if (s->rational) {
    const double w = u.P[3];
    const size_t count = (size_t)u.n * u.R;
    for (size_t i = 0; i < count; i++)
      if (u.P[4 * i + 3] != w) return gdx__Error(GDX_BADDATA);
    for (size_t i = 0; i < 4 * count; i++) u.P[i] /= w;
  }
  const int mu = s->num_of_u_knots, mv = s->num_of_v_knots;
  const bool as_is = gdx__KnotsClamped(s->u_knots, mu, pu) &&
                     gdx__KnotsClamped(s->v_knots, mv, pv) && s->u_knots[0] == s->u_bounds[0] &&
                     s->u_knots[mu - 1] == s->u_bounds[1] && s->v_knots[0] == s->v_bounds[0] &&
                     s->v_knots[mv - 1] == s->v_bounds[1];
  int cut;
  gdx__Net pu_net, pv_net, cols;
  int su, sv;
  if (!as_is && (st = gdx__NetCut(&u, s->u_bounds[0], s->u_bounds[1], &cut)))
    return st == GDX_BADSUBPARMS ? gdx__Error(GDX_BADDATA) : st;
  if (!as_is) gdx__MapKnots(u.U, u.m, pu, 0.0, 1.0, nullptr);
  if ((st = gdx__NetBezierPieces(&u, &pu_net, &su)) ||
      (st = gdx__NetTranspose(&pu_net, pv, mv, s->v_knots, &cols)))
    return st;
  if (!as_is && (st = gdx__NetCut(&cols, s->v_bounds[0], s->v_bounds[1], &cut)))
    return st == GDX_BADSUBPARMS ? gdx__Error(GDX_BADDATA) : st;
  if (!as_is) gdx__MapKnots(cols.U, cols.m, pv, 0.0, 1.0, nullptr);
  if ((st = gdx__NetBezierPieces(&cols, &pv_net, &sv))) return st;

  double **Mu = nullptr, **Mv = nullptr;
  gdx_spline_surf *r = nullptr;
  st = gdx__BezierPowerMatrix(0, ou, &Mu);
  if (!st) st = gdx__BezierPowerMatrix(0, ov, &Mv);
  if (!st) st = gdx__NewSplineSurf(model, pu, pv, su, sv, &r);
  if (!st) {
    r->type = 6;
    for (int i = 0; i <= su; i++) r->ubrkpt[i] = pu_net.U[i];
    for (int j = 0; j <= sv; j++) r->vbrkpt[j] = pv_net.U[j];
    for (int i = 0; i < su; i++) {
      const double hu = r->ubrkpt[i + 1] - r->ubrkpt[i];
      for (int j = 0; j < sv; j++) {
        const double hv = r->vbrkpt[j + 1] - r->vbrkpt[j];
        /* Point (A, B) of the patch's net: column i ou + A of the v
        ** pieces, point j ov + B. */
        auto P = [&](int A, int B) { return pv_net.Row(i * ou + A) + 4 * (size_t)(j * ov + B); };
        gdx_point **pt = r->poly_surf[i][j].patches;
        double ha = 1.0;
        for (int a = 0; a < ou; a++, ha *= hu) {
          double hb = 1.0;
          for (int b = 0; b < ov; b++, hb *= hv)
            for (int d = 0; d < 3; d++) {
              double x = 0.0;
              for (int A = 0; A <= a; A++)
                for (int B = 0; B <= b; B++) x += Mu[a][A] * P(A, B)[d] * Mv[b][B];
              pt[b][a][d] = x / (ha * hb);
            }
        }
      }
    }
  }
  gdx__FreeBasisMatrix(0, Mu);
  gdx__FreeBasisMatrix(0, Mv);
  if (st) {
    gdx__FreeRecord(r);
    return st;
  }
  return gdx__HandOver(flags, r, s->hdr.owner, out);
}
