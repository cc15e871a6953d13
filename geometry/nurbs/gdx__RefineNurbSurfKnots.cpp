/*
** gdx__RefineNurbSurfKnots.cpp -- inserts a knot r times into one direction
** of a NURB surface (GDX__U_DIR: the u knots, else the v knots), every
** row or column of control points through the same insertion step.  The
** parameter snaps onto a knot within KNOT_TOL; mult receives the knot's
** multiplicity after the insertion.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__RefineNurbSurfKnots(int flags, gdx_nurb_surf *s, double u, int r, int *mult) {
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  const int v_dir = !(flags & GDX__U_DIR);
  gdx__Net net;
  if ((st = gdx__NetFromSurf(s, v_dir, &net))) return st;
  const int before = net.n;
  int k;
  if ((st = gdx__NetInsertKnot(&net, u, r, &k))) return st;
  if (net.n != before && (st = gdx__NetToSurf(&net, v_dir, s))) return st;
  *mult = k;
  return 0;
}
