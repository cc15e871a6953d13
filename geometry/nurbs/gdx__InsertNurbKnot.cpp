/*
** gdx__InsertNurbKnot.cpp -- inserts a knot into a NURB curve record r
** times, keeping its shape.
**
** The parameter is snapped onto a knot within KNOT_TOL (the stored knot
** keeps its value), the insertion count is cut so that no knot exceeds
** the degree, and the record's knot and control-point blocks are
** replaced only when the new ones are complete.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__InsertNurbKnot(int flags, gdx_nurb_curve *c, double u, int r, int *mult) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  gdx__Net net;
  if ((st = gdx__NetFromCurve(c, &net))) return st;
  const int before = net.n;
  int s;
  if ((st = gdx__NetInsertKnot(&net, u, r, &s))) return st;
  if (net.n != before && (st = gdx__NetToCurve(&net, c))) return st;
  *mult = s;
  return 0;
}
