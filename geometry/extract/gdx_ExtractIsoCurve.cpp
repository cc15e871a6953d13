/*
** gdx_ExtractIsoCurve.cpp -- the whole iso-parameter curve of a stored
** surface at a fixed u or v, as the curve kind that holds it exactly
** where there is one.
*/
#include "geometry/extract/gdx_iso.h"

MSG_ID gdx_ExtractIsoCurve(int flags, MDA_PTR surface, int model, double c, double tol, int reserved,
                           void *out) {
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_ExtractIsoCurve", __LINE__, [&](void *rec) {
    return gdx__ExtractIsoCurve(flags, rec, model, c, tol, reserved, out);
  });
}
