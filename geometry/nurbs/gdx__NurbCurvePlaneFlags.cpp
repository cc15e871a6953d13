/*
** gdx__NurbCurvePlaneFlags.cpp -- sets a NURB curve's planar, xy_planar and
** plane_normal from its control points in space (divided by the weight):
** the plane they lie in within the tolerance; planar only when some three
** consecutive points turn; xy_planar when the plane is z = 0 (also for
** points on one line there); the normal cleared when neither holds.
*/
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__NurbCurvePlaneFlags(int flags, gdx_nurb_curve *c, double tol) {
  (void)flags;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  const int n = c->num_of_ctrl_pts;
  gdx__Scratch<double> pts;
  if ((st = pts.Alloc(3 * (size_t)n))) return st;
  for (int i = 0; i < n; i++) {
    const double *q = c->ctrl_pts + 4 * (size_t)i;
    const double w = c->rational ? q[3] : 1.0;
    for (int k = 0; k < 3; k++) pts[3 * (size_t)i + k] = q[k] / w;
  }
  double normal[3], offset;
  const int r = mth_PlaneOfPoints(MTH_F_WRITEPLANE, pts.p, n, tol, normal, &offset);
  bool planar = false, xy;
  if (r < 1) {
    xy = r == -2;
  } else {
    for (int i = 0; i + 2 < n && !planar; i++)
      planar = !mth_CollinearByArea(3, tol, &pts[3 * (size_t)i], &pts[3 * (size_t)(i + 1)],
                                    &pts[3 * (size_t)(i + 2)]);
    xy = r != 1;
  }
  if (xy) {
    normal[0] = normal[1] = 0.0;
    normal[2] = 1.0;
  }
  c->planar = planar;
  c->xy_planar = xy;
  for (int k = 0; k < 3; k++) c->plane_normal[k] = (planar || xy) ? normal[k] : 0.0;
  return 0;
}
