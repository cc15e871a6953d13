/*
** gdx_GetSurfaceParmRange.cpp -- the parameter range of a surface given
** by its pointer.
*/
#include "geometry/surfaces/gdx_surfaces.h"

MSG_ID gdx_GetSurfaceParmRange(int flags, MDA_PTR surface, double range[4]) {
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_GetSurfaceParmRange", __LINE__,
                         [&](void *rec) { return gdx__GetSurfaceParmRange(flags, rec, range); });
}
