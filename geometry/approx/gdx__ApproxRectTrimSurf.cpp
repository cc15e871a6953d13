/*
** gdx__ApproxRectTrimSurf.cpp -- a rectangular trimmed surface
** approximated through the plain surface that covers it, made for the
** approximation and deleted after it.
*/
#include "geometry/approx/gdx_approx.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

MSG_ID gdx__ApproxRectTrimSurf(int flags, const gdx_rect_trim_surf *t) {
  int changed = 1;
  MDA_PTR plain = MDA_NULL_PTR;
  MSG_ID st = gdx__ConvertRTSToSurface(0, t, MDA_PTR_MODEL(t->surface), 10 * MODEL_SPACE_PNT_TOL, &changed, &plain);
  if (st) return st;
  void *rec;
  if (!(st = mda_LockEntity(0, plain, &rec))) {
    st = gdx__ApproxSurface(flags, rec);
    const MSG_ID un = gdx__UnlockEntity(plain, "gdx__ApproxRectTrimSurf", __LINE__);
    if (!st) st = un;
  }
  const MSG_ID del = gdx_DeleteEntity(0, plain);
  return st ? st : del;
}
