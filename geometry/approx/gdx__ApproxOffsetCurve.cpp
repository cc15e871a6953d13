/*
** gdx__ApproxOffsetCurve.cpp -- approximation of an offset curve: its
** base curve sampled and each sample moved sideways in the plane of the
** offset's normal, by the approximator of the base's kind.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/curves/gdx_curves.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mth/mth.h"

/* A trimmed base: the plain piece of its base between the offset's ends
** (the trim's own parameters), offset over its whole range, then freed. */
static MSG_ID gdx__ApproxOffsetTrim(int flags, const gdx_trim_curve *tc, const double N[3],
                                    double d, double t0, double t1) {
  double range[2], own[2], b0 = tc->t0, b1 = tc->t1;
  int closed;
  MSG_ID st = gdx__GetCurveParmRange(0, tc, own);
  if (!st) st = gdx_IsCurveClosed(0, tc->curve, &closed);
  if (!st) st = gdx_GetCurveParmRange(0, tc->curve, range);
  if (st) return st;
  if (!std::isfinite(t0) || !std::isfinite(t1)) return gdx__Error(GDX_BADDATA);
  /* The whole trim keeps its own ends; a part is mapped onto the base. */
  if (t0 > own[0] + PARM_SPACE_PNT_TOL)
    gdx__TrimToBaseParm(0, t0, closed, tc->sense, tc->t0, range, &b0);
  if (t1 < own[1] - PARM_SPACE_PNT_TOL)
    gdx__TrimToBaseParm(0, t1, closed, tc->sense, tc->t0, range, &b1);
  void *plain = nullptr;
  st = gdx__ConvertTrimCurve(0, tc->curve, b0, b1, tc->sense, MDA_PTR_MODEL(tc->hdr.self), &plain);
  if (st) return st;
  double r[2];
  st = gdx__GetCurveParmRange(0, plain, r);
  if (!st) st = gdx__ApproxOffsetCurveRec(flags, plain, N, d, r[0], r[1]);
  if (gdx_DiscardEntityRecord(0, plain) != 0) {
    const MSG_ID cleanup =
        msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx__ApproxOffsetCurveRec", __LINE__);
    if (!st || gdx__IsApproxWarning(st)) st = cleanup;
  }
  return st;
}

MSG_ID gdx__ApproxOffsetCurveRec(int flags, const void *base, const double N[3], double d,
                                 double t0, double t1) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  switch (((const gdx_header *)base)->dtf) {
    case GDX_CONIC: return gdx__ApproxOffsetConic(flags, (const gdx_conic *)base, N, d, t0, t1);
    case GDX_NURB_CURVE:
      return gdx__ApproxOffsetNurb(flags, (const gdx_nurb_curve *)base, N, d, t0, t1);
    case GDX_ARC: return gdx__ApproxOffsetArc(flags, (const gdx_arc *)base, N, d, t0, t1);
    case GDX_SPLINE_CURVE:
      return gdx__ApproxOffsetSpline(flags, (const gdx_spline_curve *)base, N, d, t0, t1);
    case GDX_POLYLINE:
      return gdx__ApproxOffsetPolyline(flags, (const gdx_polyline *)base, N, d, t0, t1);
    case GDX_COMP_CURVE:
      return gdx__ApproxOffsetCompCurve(flags, (const gdx_comp_curve *)base, N, d, t0, t1);
    case GDX_OFFSET_CURVE:
      return gdx__ApproxOffsetOffset(flags, (const gdx_offset_curve *)base, N, d, t0, t1);
    case GDX_TRIM_CURVE:
      return gdx__ApproxOffsetTrim(flags, (const gdx_trim_curve *)base, N, d, t0, t1);
    default: return gdx__Error(GDX_ENTITYNOTCURVE);
  }
}

/* The unit plane normal of an offset curve, as its evaluator takes it. */
MSG_ID gdx__OffsetCurveNormal(const gdx_offset_curve *o, double N[3]) {
  if (!std::isfinite(o->off_distance) || mth_VecNormalize(3, o->plane_normal, N) ||
      !gcr__Finite(3, N))
    return gdx__Error(GDX_BADDATA);
  return 0;
}

MSG_ID gdx__ApproxOffsetCurve(int flags, const gdx_offset_curve *o) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  double N[3];
  MSG_ID st = gdx__OffsetCurveNormal(o, N);
  if (st) return st;
  return gdx__WithLocked(o->curve, GDX_ENTITYNOTCURVE, "gdx__ApproxOffsetCurve", __LINE__,
                         [&](void *base) {
                           return gdx__ApproxOffsetCurveRec(flags, base, N, o->off_distance, o->t0,
                                                            o->t1);
                         });
}
