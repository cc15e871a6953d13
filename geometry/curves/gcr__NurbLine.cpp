/*
** gcr__NurbLine.cpp -- a straight NURB line of degree 1 between two
** points, or an existing NURB record refilled to stand at one point.
*/
#include <cmath>
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"

// Works in two ways. With GCR_NURBLINE_REFILL, record holds the address of an existing NURB record
// and points is one point (3 doubles). Otherwise points is two points (6 doubles) and record
// receives the new line, as an MDA_PTR or as a record address.
MSG_ID gcr__NurbLine(int flags, int model, const double *points, void *record) {
  const double tol = COPLANAR_TOL;
  if (flags & GCR_NURBLINE_REFILL) {
    gdx_nurb_curve *c;
    std::memcpy(&c, record, sizeof c);
    if (!points || !gcr__Finite(3, points)) return gcr__Error(GCR_INVALID_ARG);
    if (!c || c->num_of_ctrl_pts < 1 || !c->ctrl_pts) return gdx__Error(GDX_BADDATA);
    c->type = 8;
    c->planar = 0;
    c->periodic = 0;
    for (int i = 0; i < 3; i++) c->plane_normal[i] = 0.0;
    c->xy_planar = std::fabs(points[2]) <= tol;
    // Control points are stored multiplied by their weight, so each weight stays and only x, y, z
    // change: weight 2 at (1, 0, 3) becomes (2, 0, 6, 2). Knots and bounds are kept.
    for (int i = 0; i < c->num_of_ctrl_pts; i++) {
      double *q = c->ctrl_pts + 4 * (size_t)i;
      for (int k = 0; k < 3; k++) q[k] = points[k] * q[3];
    }
    return 0;
  }
  // The result is cleared before the points are checked, in the form the flag asks for.
  if (flags & GCR_NURBLINE_STORE) {
    const MDA_PTR none = MDA_NULL_PTR;
    std::memcpy(record, &none, sizeof none);
  } else {
    std::memset(record, 0, sizeof(void *));
  }
  if (!points || !gcr__Finite(6, points)) return gcr__Error(GCR_INVALID_ARG);
  gdx_nurb_curve *c;
  MSG_ID st = gdx__NewNurbCurve(model, 1, 2, &c);
  if (st) return st;
  c->type = 8;
  const double knots[4] = {0.0, 0.0, 1.0, 1.0};
  std::memcpy(c->knots, knots, sizeof knots);
  for (int j = 0; j < 2; j++) {
    for (int k = 0; k < 3; k++) c->ctrl_pts[4 * j + k] = points[3 * j + k];
    c->ctrl_pts[4 * j + 3] = 1.0;
  }
  c->bounds[0] = 0.0;
  c->bounds[1] = 1.0;
  c->xy_planar = std::fabs(points[2]) <= tol && std::fabs(points[5] - points[2]) <= tol;
  return gdx__HandOver(flags & GCR_NURBLINE_STORE ? GDX__STORE : 0, c, MDA_NULL_PTR, record);
}
