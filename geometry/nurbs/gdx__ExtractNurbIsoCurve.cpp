/*
** gdx__ExtractNurbIsoCurve.cpp -- the curve of a NURB surface at one fixed
** parameter: along u at a fixed v, or with GDX__ALONG_V along v at a fixed
** u.
**
** The curve takes the knots, degree, closed and periodic flags and bounds
** of its direction; each control point is the combination of the rows
** (columns) of the fixed parameter's span by their basis values, the
** first or last row itself at the first or last knot.  A rational surface
** gives a non-rational curve when its weights along the curve agree
** within ZERO_TOL.  A parameter outside the knot range is PARMOUTOFRANGE.
*/
#include <cmath>
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ExtractNurbIsoCurve(int flags, const gdx_nurb_surf *s, int model, double parm,
                                void *out) {
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  const bool along_v = (flags & GDX__ALONG_V) != 0;
  /* The curve's direction and the direction of the fixed parameter. */
  const int pc = along_v ? s->v_degree : s->u_degree;
  const int nc = along_v ? s->num_of_v_ctrl_pts : s->num_of_u_ctrl_pts;
  const double *Kc = along_v ? s->v_knots : s->u_knots;
  const int pl = along_v ? s->u_degree : s->v_degree;
  const int nl = along_v ? s->num_of_u_ctrl_pts : s->num_of_v_ctrl_pts;
  const double *L = along_v ? s->u_knots : s->v_knots;
  const int ml = nl + pl + 1;
  if ((st = gdx__ClampParm(0, &parm, L[pl], L[nl]))) return st;

  gdx_nurb_curve *c;
  if ((st = gdx__NewNurbCurve(model, pc, nc, &c))) return st;
  std::memcpy(c->knots, Kc, sizeof(double) * (size_t)c->num_of_knots);
  c->closed = along_v ? s->v_closed : s->u_closed;
  c->periodic = along_v ? s->v_periodic : s->u_periodic;
  const double *b = along_v ? s->v_bounds : s->u_bounds;
  c->bounds[0] = b[0];
  c->bounds[1] = b[1];

  /* Control point i of the curve: point (row j, column i) along u. */
  auto at = [&](int j, int i) -> const double * {
    return along_v ? s->ctrl_pts[i] + 4 * (size_t)j : s->ctrl_pts[j] + 4 * (size_t)i;
  };
  int span = -1;
  double N[GDX__MAX_ORDER];
  if (parm == L[0])
    span = -2;
  else if (parm == L[ml - 1])
    span = -3;
  else {
    span = gdx__FindKnotSpan(0, L, ml, pl + 1, parm);
    gdx__EvalBasisDerivs(L, span, pl, parm, 0, N);
  }
  for (int i = 0; i < nc; i++) {
    double *q = c->ctrl_pts + 4 * (size_t)i;
    if (span < 0) {
      std::memcpy(q, at(span == -2 ? 0 : nl - 1, i), 4 * sizeof(double));
      continue;
    }
    for (int d = 0; d < 4; d++) q[d] = 0.0;
    for (int j = 0; j <= pl; j++) {
      const double *x = at(span - pl + j, i);
      for (int d = 0; d < 4; d++) q[d] += N[j] * x[d];
    }
  }
  if (s->rational) {
    bool varies = false;
    for (int i = 1; i < nc && !varies; i++)
      varies = std::fabs(c->ctrl_pts[4 * i + 3] - c->ctrl_pts[4 * (i - 1) + 3]) > ZERO_TOL;
    c->rational = varies;
    if (!varies)
      for (int i = 0; i < nc; i++) {
        double *q = c->ctrl_pts + 4 * (size_t)i;
        for (int d = 0; d < 3; d++) q[d] /= q[3];
        q[3] = 1.0;
      }
  } else {
    for (int i = 0; i < nc; i++) c->ctrl_pts[4 * (size_t)i + 3] = 1.0;
  }
  c->type = nc == 2 ? 1 : 0;
  if ((st = gdx__NurbCurvePlaneFlags(0, c, COPLANAR_TOL))) {
    gdx__FreeRecord(c);
    return st;
  }
  return gdx__HandOver(flags, c, s->hdr.owner, out);
}
