/*
** gdx__NurbCurveClosedFlag.cpp -- sets a NURB curve's closed flag: its two
** ends within the tolerance.  With GDX__CLOSE_GAP a closed curve's gap is
** also closed: both end control points move to the middle of their
** positions, each keeping its weight (a curve not clamped to its bounds
** is first replaced by its piece over the bounds).  Fewer than 3 control
** points never make a closed curve.
*/
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"

/* The ends are the end control points: clamped knots from bound to
** bound, not periodic. */
static bool gdx__EndsAreCtrlPnts(const gdx_nurb_curve *c) {
  const int m = c->num_of_knots;
  return !c->periodic && c->knots[0] == c->bounds[0] && c->knots[m - 1] == c->bounds[1] &&
         gdx__KnotsClamped(c->knots, m, c->degree);
}

/* The two ends: end control points or the points at the bounds. */
static MSG_ID gdx__Ends(const gdx_nurb_curve *c, double A[3], double B[3]) {
  if (gdx__EndsAreCtrlPnts(c)) {
    gdx__NurbCtrlPnt3D(c, 0, A);
    gdx__NurbCtrlPnt3D(c, c->num_of_ctrl_pts - 1, B);
    return 0;
  }
  gdx_point e[1];
  MSG_ID st = gdx__EvalNurbCurveDerivs(0, c, c->bounds[0], 0, e);
  if (st) return st;
  std::memcpy(A, e[0], sizeof e[0]);
  if ((st = gdx__EvalNurbCurveDerivs(0, c, c->bounds[1], 0, e))) return st;
  std::memcpy(B, e[0], sizeof e[0]);
  return 0;
}

/* Both end control points onto the middle of their positions. */
static void gdx__MeetInMiddle(gdx_nurb_curve *c) {
  double *q0 = c->ctrl_pts, *q1 = c->ctrl_pts + 4 * (size_t)(c->num_of_ctrl_pts - 1);
  const double w0 = c->rational ? q0[3] : 1.0, w1 = c->rational ? q1[3] : 1.0;
  for (int i = 0; i < 3; i++) {
    const double mid = 0.5 * (q0[i] / w0 + q1[i] / w1);
    q0[i] = mid * w0;
    q1[i] = mid * w1;
  }
}

MSG_ID gdx__NurbCurveClosedFlag(int flags, gdx_nurb_curve *c, double tol) {
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (c->num_of_ctrl_pts < 3) {
    c->closed = 0;
    return 0;
  }
  double A[3], B[3];
  if ((st = gdx__Ends(c, A, B))) return st;
  double gap2 = 0.0;
  for (int i = 0; i < 3; i++) gap2 += (A[i] - B[i]) * (A[i] - B[i]);
  const bool closed = gap2 <= tol * tol;
  if (!(flags & GDX__CLOSE_GAP) || !closed || gap2 == 0.0) {
    c->closed = closed;
    return 0;
  }
  if (gdx__EndsAreCtrlPnts(c)) {
    gdx__MeetInMiddle(c);
    c->closed = 1;
    return 0;
  }
  /* The piece over the bounds takes the record's place. */
  void *rec;
  if ((st = gdx__ExtractSubNurbCurve(0, gdx__RecordModel(c), c, c->bounds[0], c->bounds[1], tol,
                                     &rec)))
    return st;
  gdx_nurb_curve *sub = (gdx_nurb_curve *)rec;
  gdx__MeetInMiddle(sub);
  st = gdx__SetNurbCurveArrays(c, sub->num_of_knots, sub->knots, sub->num_of_ctrl_pts,
                               sub->ctrl_pts);
  if (!st) {
    c->bounds[0] = sub->bounds[0];
    c->bounds[1] = sub->bounds[1];
    c->planar = sub->planar;
    c->xy_planar = sub->xy_planar;
    c->rational = sub->rational;
    c->periodic = 0;
    c->closed = 1;
    std::memcpy(c->plane_normal, sub->plane_normal, sizeof c->plane_normal);
  }
  gdx__FreeRecord(sub);
  return st;
}
