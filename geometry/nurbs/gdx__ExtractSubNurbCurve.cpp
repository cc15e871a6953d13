/*
** gdx__ExtractSubNurbCurve.cpp -- the piece of a NURB curve between t0 and
** t1 as a new NURB curve.
**
** The curve is copied and clamped; each cut more than KNOT_TOL from an
** end is inserted to the degree (at the knot it snaps to) and the copy
** keeps the knots and control points between the cuts.  Without a cut
** the copy itself is the result (periodic cleared, flags as they were).
** A cut result that is rational with one weight throughout becomes
** non-rational; its bounds are the new ends, never outside the curve's
** own bounds; its closed and plane flags are set anew.  Parameters not
** above each other by KNOT_TOL, or outside the knot range by more than
** KNOT_TOL, give BADSUBPARMS naming the curve.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

static MSG_ID gdx__BadSubParms(MDA_PTR self) {
  return msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)self);
}

MSG_ID gdx__ExtractSubNurbCurve(int flags, int model, const gdx_nurb_curve *c, double t0,
                                double t1, double tol, void *out) {
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  const double lo = c->knots[c->degree], hi = c->knots[c->num_of_ctrl_pts], kt = KNOT_TOL;
  if (!std::isfinite(t0) || !std::isfinite(t1) || t1 <= t0 + kt || t0 < lo - kt || t1 > hi + kt)
    return gdx__BadSubParms(c->hdr.self);
  gdx_nurb_curve *copy;
  if ((st = gdx__CopyNurbCurve(0, model, c, &copy))) return st;
  gdx__Net net;
  int cut = 0;
  const bool clamped = gdx__KnotsClamped(c->knots, c->num_of_knots, c->degree);
  st = gdx__NetFromCurve(copy, &net);
  if (!st) st = gdx__NetCut(&net, t0, t1, &cut);
  if (st == GDX_BADSUBPARMS) st = gdx__BadSubParms(c->hdr.self);
  if (!st && (cut || !clamped)) st = gdx__NetToCurve(&net, copy);
  if (st) {
    gdx__FreeRecord(copy);
    return st;
  }
  copy->periodic = 0;
  if (cut) {
    const int m = copy->num_of_knots, n = copy->num_of_ctrl_pts;
    const double a = copy->knots[0], b = copy->knots[m - 1];
    copy->bounds[0] = c->bounds[0] > a ? c->bounds[0] : a;
    copy->bounds[1] = c->bounds[1] < b ? c->bounds[1] : b;
    if (copy->rational) {
      const double w = copy->ctrl_pts[3];
      bool one = true;
      for (int i = 1; i < n && one; i++) one = copy->ctrl_pts[4 * i + 3] == w;
      if (one) {
        for (int i = 0; i < n; i++) {
          double *q = copy->ctrl_pts + 4 * i;
          q[0] /= w;
          q[1] /= w;
          q[2] /= w;
          q[3] = 1.0;
        }
        copy->rational = 0;
      }
    }
    if ((st = gdx__NurbCurveClosedFlag(0, copy, tol)) ||
        (st = gdx__NurbCurvePlaneFlags(0, copy, COPLANAR_TOL))) {
      gdx__FreeRecord(copy);
      return st;
    }
  }
  return gdx__HandOver(flags, copy, c->hdr.owner, out);
}
