/*
** gdx__NurbSurfCtrlPnt.cpp -- control point (col, row) of a NURB
** surface's net in Euclidean form: divided by its weight when the surface
** is rational.  The indices are the caller's to keep inside the net.
*/
#include "geometry/nurbs/gdx_nurbs.h"

void gdx__NurbSurfCtrlPnt(const gdx_nurb_surf *s, int col, int row, double out[3]) {
  const double *q = s->ctrl_pts[row] + 4 * (size_t)col;
  const double w = s->rational ? q[3] : 1.0;
  for (int k = 0; k < 3; k++) out[k] = s->rational ? q[k] / w : q[k];
}
