/*
** gdx__UpdateConeBounds.cpp -- a cone's base, radius and height fitted to
** the extent of its boundary curves along its axis.  The box's corners
** can project past the apex where the surface itself ends; the extent is
** cut at the apex, so the radius never turns negative.
*/
#include <algorithm>
#include <cmath>

#include "geometry/faces/gdx_face.h"

MSG_ID gdx__UpdateConeBounds(int, gdx_cone *s, int n, const MDA_PTR *bounds) {
  double box[6], t0, t1;
  MSG_ID st = gdx__BoundaryBox(0, n, bounds, box);
  if (st) return st;
  gdx__BoxExtentOnLine(box, s->center, s->axis_vec, &t0, &t1);
  const double k = std::tan(s->angle);
  if (k != 0.0) {
    /* The radius r + k t is 0 at the apex; the surface lies where it is
    ** not negative. */
    const double apex = -s->radius / k;
    if (k > 0.0 && t0 < apex) t0 = apex;
    if (k < 0.0 && t1 > apex) t1 = apex;
    if (t1 < t0) t1 = t0;
  }
  for (int c = 0; c < 3; c++) s->center[c] += t0 * s->axis_vec[c];
  s->radius = std::max(0.0, s->radius + k * t0);
  s->top_parm = t1 - t0;
  gdx__RebuildRefVec(s->axis_vec, s->ref_vec);
  return 0;
}
