/*
** gdx__RectTrimSubSurf.cpp -- the base's sub-surface over a rectangular
** trimmed surface's rectangle, each direction taken from its smaller end
** in the base's order (a direction of sense 0 runs from its second value
** to its first).  The point set of the trimmed surface; the plain
** conversion turns it to the trim's senses.
*/
#include "geometry/surfaces/gdx_surfaces.h"

MSG_ID gdx__RectTrimSubSurf(const gdx_rect_trim_surf *t, int model, double tol, int *changed, MDA_PTR *out) {
  return gdx_ExtractSubSurf(0, t->surface, model, t->u_sense ? t->u0 : t->u1, t->u_sense ? t->u1 : t->u0,
                            t->v_sense ? t->v0 : t->v1, t->v_sense ? t->v1 : t->v0, tol, changed, out);
}
