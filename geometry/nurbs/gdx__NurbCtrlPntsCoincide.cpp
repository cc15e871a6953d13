/*
** gdx__NurbCtrlPntsCoincide.cpp -- 1 when every control point of a NURB
** curve lies within MODEL_SPACE_PNT_TOL of the one before it (x, y only
** for a curve in the xy plane; divided by the weight when rational).
*/
#include "geometry/nurbs/gdx_nurbs.h"

int gdx__NurbCtrlPntsCoincide(const gdx_nurb_curve *c) {
  if (gdx__CheckNurbEntry(c)) return 0;
  const double tol2 = MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL;
  double prev[3], cur[3];
  gdx__NurbCtrlPnt3D(c, 0, prev);
  for (int i = 1; i < c->num_of_ctrl_pts; i++) {
    gdx__NurbCtrlPnt3D(c, i, cur);
    double d2 = 0.0;
    for (int k = 0; k < 3; k++) d2 += (cur[k] - prev[k]) * (cur[k] - prev[k]);
    if (!(d2 <= tol2)) return 0;
    prev[0] = cur[0];
    prev[1] = cur[1];
    prev[2] = cur[2];
  }
  return 1;
}
