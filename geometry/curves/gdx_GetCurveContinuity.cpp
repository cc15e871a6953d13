/*
** gdx_GetCurveContinuity.cpp -- to which derivative order a curve is
** continuous along its whole length (-1 discontinuous, 0 position only,
** 1 first derivative ...), by kind, and the record-level wrappers that lock
** a curve around its worker.
*/
#include "geometry/curves/gdx_curves.h"
#include "toolkit/mda/mda.h"

MSG_ID gdx__GetNurbCurveContinuity(int flags, MDA_PTR curve, const double *mode, int *order) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx__GetNurbCurveContinuity", __LINE__,
                         [&](void *r) {
                           return gdx__NurbCurveContinuity(flags, (const gdx_nurb_curve *)r, mode,
                                                           order);
                         });
}

MSG_ID gdx__GetSplineCurveContinuity(int flags, MDA_PTR curve, const double *mode, int *order) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx__GetSplineCurveContinuity", __LINE__,
                         [&](void *r) {
                           return gdx__SplineCurveContinuity(flags, (const gdx_spline_curve *)r,
                                                             mode, order);
                         });
}

MSG_ID gdx__GetPolylineContinuity(int flags, MDA_PTR curve, const double *mode, int *order) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx__GetPolylineContinuity", __LINE__,
                         [&](void *r) {
                           return gdx__PolylineContinuity(flags, (const gdx_polyline *)r, mode,
                                                          order);
                         });
}

/* The composite worker attaches per-joint results with flag 0x200: the
** record is then unlocked as modified. */
MSG_ID gdx__GetCompCurveContinuity(int flags, MDA_PTR curve, const double *mode, int *order) {
  void *rec;
  MSG_ID st = gdx__LockEntity(curve, GDX_ENTITYNOTCURVE, &rec);
  if (st) return st;
  st = gdx__CompCurveContinuity(flags, (gdx_comp_curve *)rec, mode, order);
  const int how = (!st && (flags & 0x200)) ? MDA_UNLOCK_MODIFIED : 0;
  if (mda_UnlockEntity(how, curve) != 0) {
    MSG_ID un = msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx__GetCompCurveContinuity", __LINE__);
    return st ? st : un;
  }
  return st;
}

MSG_ID gdx_GetCurveContinuity(int flags, MDA_PTR curve, const double *mode, int *order) {
  if (!mode) return gdx__Error(GDX_BADDATA);
  int family, member;
  if (gdx__ForeignPtr(curve)) return gdx__Error(GDX_ENTITYNOTCURVE);
  MSG_ID st = mda_GetPtrType(curve, &family, &member);
  if (st) return st;
  switch ((uint32_t)DTF_MAKE(family, member)) {
    case GDX_CONIC:
    case GDX_ARC: *order = 2; return 0;
    case GDX_NURB_CURVE: return gdx__GetNurbCurveContinuity(flags, curve, mode, order);
    case GDX_SPLINE_CURVE: return gdx__GetSplineCurveContinuity(flags, curve, mode, order);
    case GDX_POLYLINE: return gdx__GetPolylineContinuity(flags, curve, mode, order);
    case GDX_COMP_CURVE: return gdx__GetCompCurveContinuity(flags, curve, mode, order);
    case GDX_OFFSET_CURVE: {
      /* One order less than the base's: the offset direction is built
      ** from the base's tangent. */
      MDA_PTR base = MDA_NULL_PTR;
      st = gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_GetCurveContinuity", __LINE__,
                           [&](void *r) {
                             base = ((const gdx_offset_curve *)r)->curve;
                             return 0;
                           });
      int c;
      if (st || (st = gdx_GetCurveContinuity(flags, base, mode, &c))) return st;
      *order = c - 1 < -1 ? -1 : c - 1;
      return 0;
    }
    case GDX_TRIM_CURVE: {
      /* The order of the plain curve the trim curve stands for. */
      MDA_PTR plain;
      if ((st = gdx_ConvertTrimCurve(1, curve, MDA_PTR_MODEL(curve), &plain))) return st;
      st = gdx_GetCurveContinuity(flags, plain, mode, order);
      MSG_ID del = mda_DeleteEntity(0, plain);
      return st ? st : del;
    }
    default: return gdx__Error(GDX_ENTITYNOTCURVE);
  }
}
