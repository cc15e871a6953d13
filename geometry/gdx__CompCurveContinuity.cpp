/*
** gdx__CompCurveContinuity.cpp -- continuity of a composite curve.
**
** The joints of a composite are compared through the conversion layer's
** member evaluation, which is not in this build yet: the composite answers
** ENTITYNOTSUPPORTED with its message instead of a made-up order.
*/
#include "geometry/gdx_int.h"

MSG_ID gdx__CompCurveContinuity(int, gdx_comp_curve *, const double *, int *) {
  return gdx__Error(GDX_ENTITYNOTSUPPORTED);
}
