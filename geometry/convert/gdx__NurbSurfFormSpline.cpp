/*
** gdx__NurbSurfFormSpline.cpp -- a stored NURB surface as a parametric
** spline surface.
*/
#include "geometry/convert/gdx_surfform.h"
#include "geometry/splines/gdx_splines.h"

MSG_ID gdx__NurbSurfFormSpline(int flags, int model, MDA_PTR nurb, double tol, void *out) {
  return gdx__WithNurbSurf(nurb, "gdx__NurbSurfFormSpline", __LINE__, [&](const gdx_nurb_surf *s) {
    return gdx__NurbSurfToSplineSurf(flags & GDX__STORE, model, s, tol, out);
  });
}
