/*
** gdx__ElevateNurbSurfDegree.cpp -- raises the degree of one direction of
** a NURB surface record by one in place (GDX__ELEVATE_U: u, else v),
** keeping its shape: every row or column of control points goes through
** the curves' exact elevation with the direction's knots.  The new arrays
** are built before the old ones go, so a failure changes nothing.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__ElevateNurbSurfDegree(int flags, gdx_nurb_surf *s) {
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  const int v_dir = !(flags & GDX__ELEVATE_U);
  const int p = v_dir ? s->v_degree : s->u_degree;
  if (p >= GDX__MAX_DEGREE) return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  const bool clamped = v_dir ? gdx__KnotsClamped(s->v_knots, s->num_of_v_knots, p)
                             : gdx__KnotsClamped(s->u_knots, s->num_of_u_knots, p);
  gdx__Net net;
  if ((st = gdx__NetFromSurf(s, v_dir, &net)) || (st = gdx__NetElevate(&net)) ||
      (st = gdx__NetToSurf(&net, v_dir, s)))
    return st;
  if (v_dir) {
    s->v_degree = p + 1;
    s->v_order = p + 2;
    if (!clamped) s->v_periodic = 0;
  } else {
    s->u_degree = p + 1;
    s->u_order = p + 2;
    if (!clamped) s->u_periodic = 0;
  }
  return 0;
}
