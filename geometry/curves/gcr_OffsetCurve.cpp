/*
** gcr_OffsetCurve.cpp -- makes the offset of a base curve in a plane,
** over the base's whole range or over bounds inside it.
*/
#include <cmath>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mth/mth.h"

MSG_ID gcr_OffsetCurve(int flags, MDA_PTR owner, const double *continuity, MDA_PTR base,
                       double off_distance, const double bounds[2], const double normal[3],
                       int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (st) return st;
  if (!std::isfinite(off_distance) || (bounds && !gcr__Finite(2, bounds)) ||
      (normal && !gcr__Finite(3, normal)))
    return gcr__Error(GCR_INVALID_ARG);
  double range[2];
  if ((st = gdx_GetCurveParmRange(0, base, range))) return st;
  if (!(flags & GCR_NO_CHECK)) {
    if (bounds && !(bounds[0] >= range[0] && bounds[1] <= range[1] &&
                    bounds[0] + PARM_SPACE_PNT_TOL < bounds[1]))
      return gcr__Error(GCR_OFF_CURVE_BOUNDS);
    if (continuity) {
      int order;
      if ((st = gdx_GetCurveContinuity(0, base, continuity, &order))) return st;
      if (order < 1) return gcr__Error(GCR_OFF_CURVE_TAN_CONT);
    }
  }
  void *rec;
  if ((st = gcr__NewRecord(model, GDX_OFFSET_CURVE, &rec))) return st;
  gdx_offset_curve *o = (gdx_offset_curve *)rec;
  o->curve = base;
  o->off_distance = off_distance;
  o->t0 = bounds ? bounds[0] : range[0];
  o->t1 = bounds ? bounds[1] : range[1];
  /* A unit normal: the offset's distance is off_distance whatever length
  ** the caller's normal had. */
  const double len = normal ? mth_VecLength(3, normal) : 0.0;
  for (int i = 0; i < 3; i++)
    o->plane_normal[i] = len > NORMAL_MAG_TOL ? normal[i] / len : (i == 2 ? 1.0 : 0.0);
  return gcr__Store(MDA_CREATE_BACKPTRS, o, owner, out, "gcr_OffsetCurve", __LINE__);
}
