/*
** gdx__surf_bounds.cpp -- what the bounds updates share: the box of the
** boundary curves and the extent of its corners along a line.
*/
#include <algorithm>

#include "geometry/faces/gdx_face.h"

MSG_ID gdx__BoundaryBox(int parm, int n, const MDA_PTR *bounds, double box[6]) {
  if (n < 1 || !bounds) return gdx__Error(GDX_BADDATA);
  for (int i = 0; i < n; i++) {
    /* Sampled within the point tolerance, so the box holds every point
    ** of the curves, not only the samples. */
    MSG_ID st = gdx_GetCurveBox(GDX_APPROX_PNTS_PER_SEG | (parm ? GDX_BOX_PARM_CURVES : 0), bounds[i],
                                MODEL_SPACE_PNT_TOL, 4, i == 0 ? 0 : 1, box);
    if (st) return st;
  }
  return 0;
}

void gdx__BoxExtentOnLine(const double box[6], const double p[3], const double d[3], double *tmin,
                          double *tmax) {
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  for (int i = 0; i < 8; i++) {
    const double q[3] = {box[(i & 1) ? 3 : 0], box[(i & 2) ? 4 : 1], box[(i & 4) ? 5 : 2]};
    double t = 0.0;
    for (int k = 0; k < 3; k++) t += (q[k] - p[k]) * d[k];
    t = dd > 0.0 ? t / dd : 0.0;
    *tmin = i == 0 ? t : std::min(*tmin, t);
    *tmax = i == 0 ? t : std::max(*tmax, t);
  }
}
