/*
** gdx_ConvertTrimCurve.cpp -- a trim curve converted to a plain stored curve
** of its base's kind.
*/
#include "geometry/curves/gdx_curves.h"

MSG_ID gdx_ConvertTrimCurve(int flags, MDA_PTR trim, int model, MDA_PTR *curve) {
  return gdx__WithLocked(trim, GDX_ENTITYNOTCURVE, "gdx_ConvertTrimCurve", __LINE__, [&](void *rec) {
    const gdx_trim_curve *tc = (const gdx_trim_curve *)rec;
    if (tc->hdr.dtf != GDX_TRIM_CURVE) return gdx__Error(GDX_INVALIDENTITYTYPE);
    return gdx__ConvertTrimCurve(flags, tc->curve, tc->t0, tc->t1, tc->sense, model, curve);
  });
}
