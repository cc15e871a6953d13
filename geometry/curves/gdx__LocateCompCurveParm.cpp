/*
** gdx__LocateCompCurveParm.cpp -- the member of a composite curve that
** holds a composite parameter, and the member's own parameter there.
*/
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__LocateCompCurveParm(int flags, const gdx_comp_curve *c, double t, MDA_PTR *member,
                                double *local, int *index) {
  const int count = c->num_of_curves;
  if (count < 1 || !c->curves) return gdx__Error(GDX_BADDATA);

  /* Cumulative ends of the members. */
  double *ends = (double *)gdx__Malloc(sizeof(double) * (size_t)count);
  if (!ends) return gdx__NoMemory();
  double sum = 0.0;
  for (int i = 0; i < count; i++) {
    double length;
    if (c->parm_range) {
      length = c->parm_range[i];
    } else {
      double r[2];
      MSG_ID st = gdx_GetCurveParmRange(0, c->curves[i], r);
      if (st) {
        gdx__Free(ends);
        return st;
      }
      length = r[1] - r[0];
    }
    sum += length;
    ends[i] = sum;
  }
  const double total = ends[count - 1];
  MSG_ID st = 0;
  if (!std::isfinite(total))
    st = gdx__Error(GDX_BADDATA);
  else if (total <= 0.0)
    st = gdx__Error(GDX_DEGEN_PARM);
  else
    st = gdx__ClampParm(flags, &t, 0.0, total);
  if (st) {
    gdx__Free(ends);
    return st;
  }
  const double target = (flags & GDX_PARM_NORMALISED) ? gdx__MapNormalised(t, 0.0, total) : t;

  /* The first member whose end reaches the target; at an exact joint the
  ** next one, unless flag 4 asks for the one that ends there. */
  int i = 0;
  while (i < count && !(ends[i] >= target)) i++;
  if (i < count && ends[i] == target && !(flags & GDX_PARM_LEFT))
    while (i < count - 1 && ends[i] == target) i++;
  if (i >= count) {
    gdx__Free(ends);
    return gdx__Error(GDX_BADDATA);
  }
  const double before = i > 0 ? ends[i - 1] : 0.0;
  gdx__Free(ends);

  double r[2];
  if ((st = gdx_GetCurveParmRange(0, c->curves[i], r))) return st;
  const double a = r[0], b = r[1];
  double v = target - before + a;
  if (v < a) v = a;
  if (v > b) v = b;
  if (flags & GDX_PARM_NORMALISED) {
    v = b > a ? (v - a) / (b - a) : 0.0;
    if (v <= GDX__EPS) v = 0.0;
    if (v >= GDX__ONE_EPS) v = 1.0;
  }
  /* A member that runs against the composite is evaluated mirrored. */
  if (c->sense && c->sense[i] == 0) v = (flags & GDX_PARM_NORMALISED) ? 1.0 - v : b - (v - a);
  *member = c->curves[i];
  *local = v;
  if (index) *index = i;
  return 0;
}
