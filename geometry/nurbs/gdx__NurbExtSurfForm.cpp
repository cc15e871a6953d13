/*
** gdx__NurbExtSurfForm.cpp -- the extruded-surface form of a NURB curve
** swept along a vector, the curve in u and the vector in v.
*/
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__NurbExtSurfForm(int flags, int model, const double vector[3], const gdx_nurb_curve *curve,
                            void *result) {
  return gdx__ExtNurbSurfFromCurve(flags & ~GDX__EXT_CURVE_IN_V, model, vector, curve, result);
}
