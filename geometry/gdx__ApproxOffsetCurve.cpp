/*
** gdx__ApproxOffsetCurve.cpp -- approximation of an offset curve.
**
** The offset walks (the base sampled and each sample moved sideways) are
** not in this build yet: an offset curve answers ENTITYNOTSUPPORTED with
** its message.
*/
#include "geometry/gdx_int.h"

MSG_ID gdx__ApproxOffsetCurve(int, const gdx_offset_curve *) {
  return gdx__Error(GDX_ENTITYNOTSUPPORTED);
}
