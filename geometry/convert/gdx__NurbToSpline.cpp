/*
** gdx__NurbToSpline.cpp -- a stored NURB curve as a parametric spline
** curve, read under a lock.
*/
#include "geometry/convert/gdx_convert.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

MSG_ID gdx__NurbToSpline(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithLocked(nurb, GDX_ENTITYNOTCURVE, "gdx__NurbToSpline", __LINE__, [&](void *rec) {
    return gdx__NurbToSplineCurve(flags & GDX__STORE, model, (const gdx_nurb_curve *)rec, out);
  });
}
