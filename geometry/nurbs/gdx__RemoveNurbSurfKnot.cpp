/*
** gdx__RemoveNurbSurfKnot.cpp -- removes an interior knot of a NURB
** surface up to r times, in u (GDX__SURF_U) or v, where every row of
** control points across that direction takes the removal within d.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__RemoveNurbSurfKnot(int flags, gdx_nurb_surf *s, double u, int r, double d,
                               int *removed) {
  *removed = 0;
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  if (!std::isfinite(d) || !std::isfinite(u)) return gdx__Error(GDX_BADDATA);
  if (r < 1) return 0;
  const int v_dir = (flags & GDX__SURF_U) ? 0 : 1;
  gdx__Net net;
  if ((st = gdx__NetFromSurf(s, v_dir, &net))) return st;
  const double tol2 = (d / r) * (d / r);
  const double wmin = s->rational ? 10000.0 * ZERO_TOL : 0.0;
  int count = 0;
  if ((st = gdx__NetRemoveKnots(&net, tol2, wmin, 1, u, r, &count))) return st;
  if (count && (st = gdx__NetToSurf(&net, v_dir, s))) return st;
  *removed = count;
  return 0;
}
