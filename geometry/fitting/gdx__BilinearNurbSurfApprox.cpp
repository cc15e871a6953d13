/*
** gdx__BilinearNurbSurfApprox.cpp -- a degree-1 NURB surface through the
** grid that approximates a NURB surface within a tolerance: the grid
** lists (aligned with the knots, refined until the chords keep the
** tolerance) are its knots, the grid points its control points.
**
** The grid is laid in a workspace of our own (pairs stored with the
** points); the pairs are normalised, so they are mapped back onto the
** source's bounds and the result keeps the source's parameters.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__BilinearNurbSurfApprox(int flags, int model, const gdx_nurb_surf *s, double tol, void *result) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  if (!result || !(tol > 0.0) || !std::isfinite(tol)) return gdx__Error(GDX_BADDATA);
  if ((st = gdx__CheckGdxModel(model))) return st;
  gdx_approx_stack_desc desc;
  if ((st = gdx_GetApproxStackSpec(0, &desc))) return st;
  const int depth = gdx__ApproxDepth();
  if ((st = gdx_PushApproxWorkspace(GDX_APPROX_NEST, -1, -1, 0, &desc))) return st;
  gdx_nurb_surf *r = nullptr;
  if (!(st = gdx_SetApproxWorkspaceWord23(0)) && !(st = gdx_SetApproxMethod(GDX_APPROX_TOLERANCE)) &&
      !(st = gdx_SetApproxTolerance(tol)) && !(st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS)) &&
      (!(st = gdx__ApproxNurbSurfGrid(0, s)) || gdx__IsApproxWarning(st))) {
    /* The grid, u-major: point k nv + l at (U[k], V[l]). */
    st = 0;
    const gdx_approx_ws *ws = gdx__ApproxDepth() == depth + 1 ? gdx__approx_top : nullptr;
    const int n = ws && ws->parms ? ws->count : 0;
    int nv = 1;
    while (nv < n && ws->parms[nv][0] == ws->parms[0][0]) nv++;
    const int nu = n / nv;
    if (n < 4 || nu < 2 || nv < 2 || (int64_t)nu * nv != n) {
      st = gdx__Error(GDX_NOAPPROXDATA);
    } else if (!(st = gdx__NewNurbSurf(model, 1, 1, nu, nv, &r))) {
      auto raw = [](double f, const double b[2]) { return f >= 1.0 ? b[1] : f <= 0.0 ? b[0] : b[0] + f * (b[1] - b[0]); };
      for (int k = 0; k < nu; k++) r->u_knots[k + 1] = raw(ws->parms[(size_t)k * nv][0], s->u_bounds);
      for (int l = 0; l < nv; l++) r->v_knots[l + 1] = raw(ws->parms[l][1], s->v_bounds);
      r->u_knots[0] = r->u_knots[1];
      r->u_knots[nu + 1] = r->u_knots[nu];
      r->v_knots[0] = r->v_knots[1];
      r->v_knots[nv + 1] = r->v_knots[nv];
      r->u_bounds[0] = r->u_knots[0];
      r->u_bounds[1] = r->u_knots[nu + 1];
      r->v_bounds[0] = r->v_knots[0];
      r->v_bounds[1] = r->v_knots[nv + 1];
      for (int l = 0; l < nv; l++)
        for (int k = 0; k < nu; k++) {
          double *q = r->ctrl_pts[l] + 4 * (size_t)k;
          const double *p = ws->points[(size_t)k * nv + l];
          q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 1.0;
        }
    }
  }
  gdx__PopApproxTo(depth);
  if (!st) {
    r->hdr.owner = s->hdr.owner;
    st = gdx__SetNurbSurfClosedFlags(0, r, tol);
  }
  if (st) {
    gdx__FreeRecord(r);
    return st;
  }
  return gdx__HandOver(0, r, s->hdr.owner, result);
}
