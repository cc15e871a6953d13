/*
** gdx__ProjectPointUnBoundedExt.cpp -- projection onto an extruded surface
** without bounds in v.
**
** The projection runs on a bounded copy placed in the frame of the
** extrusion, which needs the surface transformation and the grid of the
** copy's approximation; until those are in the build an extrusion with a
** direction answers ENTITYNOTSUPPORTED.  An extrusion without a direction
** is no surface (DEGEN_SURFACE).
*/
#include <cmath>

#include "geometry/gdx_proj.h"

MSG_ID gdx__ProjectPointUnBoundedExt(int, int, const void *surface, gdx_rect_mesh **, const double *,
                                     int, double *, double *, double *) {
  const gdx_ext_surf *e = (const gdx_ext_surf *)surface;
  const double *x = e->extrude_vec;
  const double len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  if (!(len > 0.0) || !std::isfinite(len)) return gdx__Error(GDX_DEGEN_SURFACE);
  return gdx__Error(GDX_ENTITYNOTSUPPORTED);
}
