/*
** gdx__NurbPlanePatch.cpp -- a plane as a bilinear NURB patch: on the
** rectangle that covers a box (gdx__BoxToPlaneRect), or on four given
** points projected onto the plane (GDX__CORNERS_GIVEN), in grid order.
*/
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__NurbPlanePatch(int flags, int model, const double plane[4], const double *corners,
                           void *result) {
  if (!plane || !corners || !gcr__Finite(4, plane)) return gdx__Error(GDX_BADDATA);
  double P[4][3];
  MSG_ID st;
  if (flags & GDX__CORNERS_GIVEN) {
    if (!gcr__Finite(12, corners)) return gdx__Error(GDX_BADDATA);
    for (int i = 0; i < 4; i++)
      if (mth_ProjectPointOnPlane(0, corners + 3 * i, plane, P[i])) return gdx__Error(GDX_DEGEN_SURFACE);
  } else {
    if (!gcr__Finite(6, corners)) return gdx__Error(GDX_BADDATA);
    double rect[4][3];
    if ((st = gdx__BoxToPlaneRect(plane, corners, rect))) return st;
    /* Round the rectangle: row 0 corners 0 and 1, row 1 corners 3 and 2. */
    static const int order[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; i++)
      for (int c = 0; c < 3; c++) P[i][c] = rect[order[i]][c];
  }
  gdx_nurb_surf *s;
  if ((st = gdx__NewNurbSurf(model, 1, 1, 2, 2, &s))) return st;
  s->type = 1;
  double *const knots[2] = {s->u_knots, s->v_knots};
  for (double *k : knots) k[0] = k[1] = 0.0, k[2] = k[3] = 1.0;
  s->u_bounds[1] = s->v_bounds[1] = 1.0;
  for (int i = 0; i < 4; i++) {
    double *q = s->ctrl_pts[i / 2] + 4 * (i % 2);
    for (int c = 0; c < 3; c++) q[c] = P[i][c];
    q[3] = 1.0;
  }
  return gdx__HandOver(flags, s, s->hdr.owner, result);
}
