/*
** gdx_IsCurveClosed.cpp -- whether a curve's two ends meet.
*/
#include "geometry/base/gdx_int.h"
#include "toolkit/mth/mth.h"

// Tells whether a curve's ends meet by evaluating both and comparing their distance with a
// tolerance. Conics of type 1 and 3, and offsets directly on them, are answered as open
// beforehand, without any evaluation.
static int gdx__IsParabolaOrHyperbola(const void *rec) {
  if (((const gdx_header *)rec)->dtf != GDX_CONIC) return 0;
  const int type = ((const gdx_conic *)rec)->crvtyp;
  return type == 1 || type == 3;
}

/* Parabolas and hyperbolas never close, nor do offsets of them. */
static MSG_ID gdx__IsOpenConic(MDA_PTR curve, int *open) {
  MDA_PTR base = MDA_NULL_PTR;
  MSG_ID st = gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_IsCurveClosed", __LINE__, [&](void *r) {
    *open = gdx__IsParabolaOrHyperbola(r);
    // Only the base handle is taken out here; the base is locked separately below, and its type
    // then replaces the answer found for the offset itself.
    if (((const gdx_header *)r)->dtf == GDX_OFFSET_CURVE) base = ((const gdx_offset_curve *)r)->curve;
    return 0;
  });
  if (st || base == MDA_NULL_PTR) return st;
  return gdx__WithLocked(base, GDX_ENTITYNOTCURVE, "gdx_IsCurveClosed", __LINE__, [&](void *r) {
    *open = gdx__IsParabolaOrHyperbola(r);
    return 0;
  });
}

MSG_ID gdx_IsCurveClosed(int flags, MDA_PTR curve, int *closed) {
  int open;
  MSG_ID st = gdx__IsOpenConic(curve, &open);
  if (st) return st;
  if (open) {
    *closed = 0;
    return 0;
  }
  gdx_point a, b;
  if ((st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, 0.0, 0, &a))) return st;
  if ((st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, curve, 1.0, 0, &b))) return st;
  // The flag selects the parameter-space tolerance instead of the model-space one; a gap exactly
  // equal to the tolerance still counts as closed.
  const double tol = (flags & GDX_PARM_LEFT) ? PARM_SPACE_PNT_TOL : MODEL_SPACE_PNT_TOL;
  *closed = mth_Distance(3, a, b) <= tol;
  return 0;
}
