/*
** gdx__ElevateNurbDegree.cpp -- raises the degree of a NURB curve record
** by one in place, keeping its shape: every distinct interior knot and
** each end gain one copy.  A curve that is not clamped is clamped first.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ElevateNurbDegree(int flags, gdx_nurb_curve *c) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (c->degree >= GDX__MAX_DEGREE)
    return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  const bool clamped = gdx__KnotsClamped(c->knots, c->num_of_knots, c->degree);
  gdx__Net net;
  if ((st = gdx__NetFromCurve(c, &net)) || (st = gdx__NetElevate(&net)) ||
      (st = gdx__NetToCurve(&net, c)))
    return st;
  c->degree++;
  c->order++;
  if (!clamped) c->periodic = 0;
  return 0;
}
