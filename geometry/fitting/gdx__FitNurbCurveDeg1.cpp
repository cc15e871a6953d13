/*
** gdx__FitNurbCurveDeg1.cpp -- the degree-1 NURB curve through a linear
** approximation of a NURB curve within a tolerance: one control point per
** approximation point, its curve parameter as knot.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__FitNurbCurveDeg1(int flags, int model, const gdx_nurb_curve *c, double tol,
                             gdx_nurb_curve **out) {
  (void)flags;
  *out = nullptr;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (!(tol > 0.0) || !std::isfinite(tol)) return gdx__Error(GDX_BADDATA);
  const int depth = gdx__ApproxDepth();
  gdx_approx_stack_desc desc;
  gdx_GetApproxStackSpec(0, &desc);
  if ((st = gdx_PushApproxWorkspace(GDX_APPROX_NEST, -1, -1, 0, &desc))) return st;
  gdx_nurb_curve *r = nullptr;
  /* The knots are the points' parameters, so the workspace keeps them. */
  if (!(st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS)) &&
      !(st = gdx_SetApproxMethod(GDX_APPROX_TOLERANCE)) && !(st = gdx_SetApproxTolerance(tol)) &&
      !(st = gdx_SetApproxWorkspaceWord23(2))) {
    /* Points closer than MODEL_SPACE_PNT_TOL merge: it follows the
    ** tolerance down, as in every linear approximation. */
    gdx__ModelTolGuard lowered(tol);
    st = gdx__ApproxNurbCurve(0, c);
    if (st && gdx__IsApproxWarning(st)) st = 0;
  }
  if (!st && gdx__ApproxDepth() == depth + 1) {
    const gdx_approx_ws *ws = gdx__approx_top;
    const int np = ws->count;
    const double b0 = c->bounds[0], b1 = c->bounds[1];
    gdx__Scratch<double> T;
    gdx__Scratch<int> keep;
    if (np < 2 || !ws->parms) {
      st = gdx__Error(GDX_BADDATA);
    } else if (!(st = T.Alloc((size_t)np)) && !(st = keep.Alloc((size_t)np))) {
      int n = 0;
      for (int i = 0; i < np; i++) {
        const double t = gdx__MapNormalised(ws->parms[i][0], b0, b1);
        if (n && !(t - T[n - 1] > KNOT_TOL)) continue;
        T[n] = t;
        keep[n++] = i;
      }
      if (n < 2) {
        st = gdx__Error(GDX_BADDATA);
      } else if (!(st = gdx__NewNurbCurve(model, 1, n, &r))) {
        r->knots[0] = T[0];
        for (int i = 0; i < n; i++) {
          r->knots[i + 1] = T[i];
          double *q = r->ctrl_pts + 4 * (size_t)i;
          for (int k = 0; k < 3; k++) q[k] = ws->points[keep[i]][k];
          q[3] = 1.0;
        }
        r->knots[n + 1] = T[n - 1];
        r->bounds[0] = T[0];
        r->bounds[1] = T[n - 1];
        r->type = r->rational = r->periodic = 0;
        r->hdr.owner = c->hdr.owner;
        if ((st = gdx__NurbCurvePlaneFlags(0, r, COPLANAR_TOL)) ||
            (st = gdx__NurbCurveClosedFlag(0, r, tol))) {
          gdx__FreeRecord(r);
          r = nullptr;
        }
      }
    }
  }
  gdx__PopApproxTo(depth);
  if (st) return st;
  *out = r;
  return 0;
}
