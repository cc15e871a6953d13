/*
** gdx_ConvertSurfaceToNurbSurf.cpp -- any stored surface as one NURB
** surface: the surface is locked for reading while the dispatch runs.
*/
#include "geometry/convert/gdx_surf.h"

MSG_ID gdx_ConvertSurfaceToNurbSurf(int flags, MDA_PTR surface, int model, double tol, int u_degree,
                                    int v_degree, int max_passes, void *out) {
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_ConvertSurfaceToNurbSurf", __LINE__,
                         [&](void *rec) -> MSG_ID {
                           return gdx__ConvertSurfaceToNurbSurf(flags, rec, model, tol, u_degree, v_degree,
                                                                max_passes, out);
                         });
}
