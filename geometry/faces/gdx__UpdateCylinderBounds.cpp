/*
** gdx__UpdateCylinderBounds.cpp -- a cylinder's base and height fitted to
** the extent of its boundary curves along its axis, and its reference
** direction rebuilt square to the axis.
*/
#include <cmath>

#include "geometry/faces/gdx_face.h"

/* The x axis (the z axis when the axis runs along x) made square to the
** axis. */
void gdx__RebuildRefVec(const double axis[3], double ref[3]) {
  double a[3];
  const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  for (int k = 0; k < 3; k++) a[k] = len > 0.0 ? axis[k] / len : 0.0;
  const bool along_x = 1.0 - std::fabs(a[0]) <= NORMAL_MAG_TOL;
  const double w[3] = {along_x ? 0.0 : 1.0, 0.0, along_x ? 1.0 : 0.0};
  /* (a x w) x a = w - (a . w) a */
  const double aw = a[0] * w[0] + a[1] * w[1] + a[2] * w[2];
  double r[3], rl = 0.0;
  for (int k = 0; k < 3; k++) {
    r[k] = w[k] - aw * a[k];
    rl += r[k] * r[k];
  }
  rl = std::sqrt(rl);
  if (rl > 0.0)
    for (int k = 0; k < 3; k++) ref[k] = r[k] / rl;
}

MSG_ID gdx__UpdateCylinderBounds(int, gdx_cylinder *s, int n, const MDA_PTR *bounds) {
  double box[6], t0, t1;
  MSG_ID st = gdx__BoundaryBox(0, n, bounds, box);
  if (st) return st;
  gdx__BoxExtentOnLine(box, s->center, s->axis_vec, &t0, &t1);
  for (int k = 0; k < 3; k++) s->center[k] += t0 * s->axis_vec[k];
  s->top_parm = t1 - t0;
  gdx__RebuildRefVec(s->axis_vec, s->ref_vec);
  return 0;
}
