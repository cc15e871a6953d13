/*
** gdx__ExtNurbSurfFromCurve.cpp -- the NURB surface of a curve swept along
** a vector: the curve's control points and the same points moved by the
** vector, degree 1 across (knots 0 0 1 1).  The curve runs in u, or in v
** under GDX__EXT_CURVE_IN_V.
*/
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ExtNurbSurfFromCurve(int flags, int model, const double vector[3],
                                 const gdx_nurb_curve *curve, void *result) {
  MSG_ID st = gdx__CheckNurbEntry(curve);
  if (st) return st;
  if (!vector || !gcr__Finite(3, vector)) return gdx__Error(GDX_BADDATA);
  const bool in_v = (flags & GDX__EXT_CURVE_IN_V) != 0;
  const int n = curve->num_of_ctrl_pts, p = curve->degree;
  gdx_nurb_surf *s;
  if ((st = in_v ? gdx__NewNurbSurf(model, 1, p, 2, n, &s) : gdx__NewNurbSurf(model, p, 1, n, 2, &s)))
    return st;
  s->type = 7;
  s->rational = curve->rational;
  double *ck = in_v ? s->v_knots : s->u_knots, *sk = in_v ? s->u_knots : s->v_knots;
  double *cb = in_v ? s->v_bounds : s->u_bounds, *sb = in_v ? s->u_bounds : s->v_bounds;
  std::memcpy(ck, curve->knots, sizeof(double) * (size_t)curve->num_of_knots);
  cb[0] = curve->bounds[0];
  cb[1] = curve->bounds[1];
  sk[0] = sk[1] = 0.0;
  sk[2] = sk[3] = 1.0;
  sb[0] = 0.0;
  sb[1] = 1.0;
  if (in_v) {
    s->v_closed = curve->closed;
    s->v_periodic = curve->periodic;
  } else {
    s->u_closed = curve->closed;
    s->u_periodic = curve->periodic;
  }
  for (int i = 0; i < n; i++) {
    const double *q = curve->ctrl_pts + 4 * (size_t)i;
    const double w = curve->rational ? q[3] : 1.0;
    for (int row = 0; row < 2; row++) {
      double *out = in_v ? s->ctrl_pts[i] + 4 * row : s->ctrl_pts[row] + 4 * (size_t)i;
      for (int c = 0; c < 3; c++) out[c] = q[c] + (row ? vector[c] * w : 0.0);
      out[3] = w;
    }
  }
  return gdx__HandOver(flags, s, curve->hdr.owner, result);
}
