/*
** gdx__CBSSnapTolerances.cpp -- the parameter steps under which two
** boundary values of a curve bounded surface count as one: per direction
** the step that moves the surface by about MODEL_SPACE_PNT_TOL near the
** low side of the boundary's box.
**
** The halving and doubling are bounded (a step halves or doubles at most
** 64 times), so a surface that cannot be evaluated, or a box that is not
** finite, ends the search instead of keeping it going.
*/
#include <cmath>

#include "geometry/cbs/gdx_tess.h"
#include "toolkit/mth/mth.h"

namespace {

double Wrap(double x) { return x < 0.0 ? x + 1.0 : x > 1.0 ? x - 1.0 : x; }

/* One direction: lo, hi along it, other the fixed value across it;
** along_u says which. */
double SnapTol(MDA_PTR surface, bool along_u, double lo, double hi, double other) {
  const double pst = PARM_SPACE_PNT_TOL, mst = MODEL_SPACE_PNT_TOL;
  const double d = hi - lo;
  if (!std::isfinite(d) || !std::isfinite(other) || !(d > 0.0)) return pst;
  double tol = d < 1.0 ? pst * d : pst / d;
  auto at = [&](double x, double P[3]) {
    const double u = along_u ? x : Wrap(other), v = along_u ? Wrap(other) : x;
    return gdx_EvalSurfacePnt(GDX_PARM_NORMALISED, surface, u, v, P) == 0;
  };
  double P0[3], P[3];
  if (!at(Wrap(lo), P0)) return pst;
  for (int i = 0; i < 64; i++) {
    tol /= 2;
    if (!at(Wrap(lo + tol), P) || !(tol > pst && mth_Distance(3, P, P0) >= mst)) break;
  }
  double x = lo;
  for (int i = 0; i < 64; i++) {
    tol *= 2;
    x = Wrap(lo + tol);
    if (!at(x, P) || !(x < hi && mth_Distance(3, P, P0) < mst)) break;
  }
  if (tol >= 1.0) tol *= pst;
  return x >= hi ? hi - lo : tol / 2;
}

}  // namespace

MSG_ID gdx__CBSSnapTolerances(int flags, MDA_PTR surface, const double box_min[2], const double box_max[2],
                              double *tol_u, double *tol_v) {
  (void)flags;
  *tol_u = SnapTol(surface, true, box_min[0], box_max[0], (box_min[1] + box_max[1]) / 2);
  *tol_v = SnapTol(surface, false, box_min[1], box_max[1], (box_min[0] + box_max[0]) / 2);
  return 0;
}
