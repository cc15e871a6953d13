/*
** gdx_FitNurbCurve.cpp -- a NURB curve of a requested degree within a
** tolerance of a stored NURB curve, made in a GDX model; the stored curve
** is read under a lock and never changed.
*/
#include "geometry/fitting/gdx_fitting.h"

MSG_ID gdx_FitNurbCurve(int flags, MDA_PTR curve, int model, double tol, int degree,
                        int max_passes, void *out) {
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_FitNurbCurve", __LINE__,
                         [&](void *rec) -> MSG_ID {
                           if (((const gdx_header *)rec)->dtf != GDX_NURB_CURVE)
                             return gdx__Error(GDX_INVALIDENTITYTYPE);
                           return gdx__FitNurbCurve(flags, model, (const gdx_nurb_curve *)rec, tol,
                                                    max_passes, degree, out);
                         });
}
