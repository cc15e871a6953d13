/*
** gdx_ExtractSubSurf.cpp -- a new untrimmed surface covering a parameter
** rectangle of a stored surface.
*/
#include "geometry/extract/gdx_iso.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

// Locks the stored surface while gdx__ExtractSubSurf builds the piece, and hands over the results
// only once all steps succeed, so a failure leaves a null pointer and changed at 1.
MSG_ID gdx_ExtractSubSurf(int flags, MDA_PTR surface, int model, double u0, double u1, double v0, double v1,
                          double tol, int *changed, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  *changed = 1;
  MDA_PTR made = MDA_NULL_PTR;
  int ch = 1;
  MSG_ID st = gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_ExtractSubSurf", __LINE__, [&](void *rec) {
    return gdx__ExtractSubSurf(flags, rec, model, u0, u1, v0, v1, tol, &ch, &made);
  });
  // The new surface stays locked on return, and the caller must unlock it.
  if (!st && (flags & GDX_SUBSURF_LOCKED)) {
    void *rec;
    st = mda_LockEntity(0, made, &rec);
  }
  if (st) {
    gdx__DeleteTemp(made, "gdx_ExtractSubSurf", __LINE__);
    return st;
  }
  *out = made;
  *changed = ch;
  return 0;
}
