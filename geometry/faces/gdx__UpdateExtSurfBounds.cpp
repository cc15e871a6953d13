/*
** gdx__UpdateExtSurfBounds.cpp -- an extrusion's generating curve moved
** and its length fitted to the extent of its boundary curves along the
** extrusion: each corner of the boundaries' box is measured along the
** extrusion line through its nearest point of the generating curve.
*/
#include <algorithm>
#include <cmath>

#include "geometry/faces/gdx_face.h"

MSG_ID gdx__UpdateExtSurfBounds(int, gdx_ext_surf *s, int n, const MDA_PTR *bounds) {
  double box[6];
  MSG_ID st = gdx__BoundaryBox(0, n, bounds, box);
  if (st) return st;
  const double *e = s->extrude_vec;
  const double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  if (!(ee > 0.0)) return gdx__Error(GDX_DEGEN_SURFACE);
  double vmin = 0.0, vmax = 0.0;
  for (int i = 0; i < 8; i++) {
    const double q[3] = {box[(i & 1) ? 3 : 0], box[(i & 2) ? 4 : 1], box[(i & 4) ? 5 : 2]};
    double foot[3], t = 0.0;
    st = gdx_ProjectPointCurve(GDX_PROJ_SAMPLE, s->gen_curve, q, 0.0, 20, foot, &t);
    /* Not converging still hands back the nearest point found. */
    if (st && st != GDX_NOCONVERGE) return st;
    double v = 0.0;
    for (int k = 0; k < 3; k++) v += (q[k] - foot[k]) * e[k];
    v /= ee;
    vmin = i == 0 ? v : std::min(vmin, v);
    vmax = i == 0 ? v : std::max(vmax, v);
  }
  if (std::fabs(vmin) > ZERO_TOL) {
    const double m[12] = {1, 0, 0, vmin * e[0], 0, 1, 0, vmin * e[1], 0, 0, 1, vmin * e[2]};
    if ((st = gdx_TransformCurve(0, s->gen_curve, m))) return st;
    vmax -= vmin;
  }
  s->v_parm = vmax;
  return 0;
}
