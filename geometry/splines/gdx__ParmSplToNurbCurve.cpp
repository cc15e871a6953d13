/*
** gdx__ParmSplToNurbCurve.cpp -- a parametric spline curve as a NURB curve.
**
** Each segment's power form in (t - t_i), scaled by the powers of its
** width, becomes p + 1 Bezier points by the inverse power matrix; the
** segments follow one another, the two points at each joint replaced by
** their mean, every interior breakpoint a knot of multiplicity p.  Knots
** the curve does not need (its segments join smoothly enough) are then
** removed within 10 ZERO_TOL, one linear sweep, so the conversion is
** exact up to that removal and linear in the number of segments.  The
** tolerance argument is not used.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

/* A record this conversion made and cannot hand over. */
static void gdx__Discard(void *rec, int line) {
  if (mda_FreeMemory(0, rec) != 0)
    msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx__ParmSplToNurbCurve", line);
}

MSG_ID gdx__ParmSplToNurbCurve(int flags, int model, const gdx_spline_curve *s, double tol,
                               void *out) {
  (void)tol;
  MSG_ID st = gdx__CheckSplineCurve(s);
  if (st) return st;
  const int p = s->degree, segs = s->nsegs, order = p + 1;
  if (p < 1) return gdx__Error(GDX_BADDATA);
  for (int i = 0; i < segs; i++)
    if (!(s->t[i] < s->t[i + 1]) || !s->xyz_coefs[i]) return gdx__Error(GDX_BADDATA);
  double **Mi;
  if ((st = gdx__BezierPowerMatrix(1, order, &Mi))) return st;
  gdx_nurb_curve *c;
  if ((st = gdx__NewNurbCurve(model, p, p * segs + 1, &c))) {
    gdx__FreeBasisMatrix(0, Mi);
    return st;
  }
  double *U = c->knots;
  int k = 0;
  for (int i = 0; i <= p; i++) U[k++] = s->t[0];
  for (int i = 1; i < segs; i++)
    for (int r = 0; r < p; r++) U[k++] = s->t[i];
  for (int i = 0; i <= p; i++) U[k++] = s->t[segs];

  for (int i = 0; i < segs; i++) {
    const double h = s->t[i + 1] - s->t[i];
    const double *co = s->xyz_coefs[i];
    for (int d = 0; d < 3; d++) {
      double a[GDX__MAX_ORDER], hk = 1.0;
      for (int e = 0; e < order; e++) {
        a[e] = co[d * order + e] * hk;
        hk *= h;
      }
      for (int j = 0; j <= p; j++) {
        double v = 0.0;
        for (int e = 0; e <= j; e++) v += Mi[j][e] * a[e];
        double *q = c->ctrl_pts + 4 * (size_t)(i * p + j);
        q[d] = (i > 0 && j == 0) ? 0.5 * (q[d] + v) : v;
        q[3] = 1.0;
      }
    }
  }
  gdx__FreeBasisMatrix(0, Mi);
  c->type = 0;
  c->rational = c->periodic = 0;
  c->planar = c->xy_planar = s->xy_planar ? 1 : 0;
  c->plane_normal[2] = s->xy_planar ? 1.0 : 0.0;
  c->bounds[0] = s->t[0];
  c->bounds[1] = s->t[segs];
  for (int i = 0; i < 4 * c->num_of_ctrl_pts; i++)
    if (!std::isfinite(c->ctrl_pts[i])) st = gdx__Error(GDX_BADDATA);
  int removed;
  if (!st) st = gdx__RemoveAllNurbKnots(0, c, 10.0 * ZERO_TOL, &removed);
  if (!st && !c->planar) st = gdx__NurbCurvePlaneFlags(0, c, COPLANAR_TOL);
  if (!st) st = gdx__NurbCurveClosedFlag(0, c, MODEL_SPACE_PNT_TOL);
  if (st) {
    gdx__Discard(c, __LINE__);
    return st;
  }
  return gdx__HandOver(flags, c, s->hdr.owner, out);
}
