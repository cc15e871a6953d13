/*
** gdx_ApproxSurfaceEntity.cpp -- approximates one surface, given by its
** pointer, into the current workspace.
*/
#include "geometry/approx/gdx_approx.h"

MSG_ID gdx_ApproxSurfaceEntity(int flags, MDA_PTR surface) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_ApproxSurfaceEntity", __LINE__,
                         [flags](void *rec) { return gdx__ApproxSurface(flags, rec); });
}
