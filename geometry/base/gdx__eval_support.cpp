/*
** gdx__eval_support.cpp -- what every curve evaluator and query shares:
** locking an entity of a GDX model, unlocking it with the clean-up report,
** posting a GDX error and handing computed derivatives to the caller.
*/
#include <cmath>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"

MSG_ID gdx__Error(MSG_ID id) { return msg_Issue(0, id, GDX__ERROR); }

/* A record of another model's definition would be read as a geometry
** record of the same kind code. */
int gdx__ForeignPtr(MDA_PTR ptr) {
  if (!mda_IsValidPtr(ptr)) return 0; /* the entity database reports it */
  MDA_MODEL_INFO info;
  return mda_GetModelInfo(MDA_PTR_MODEL(ptr), &info) == 0 && info.ddf != gdx__Definition();
}

MSG_ID gdx__LockEntity(MDA_PTR ptr, MSG_ID what, void **record) {
  if (gdx__ForeignPtr(ptr)) return gdx__Error(what);
  return mda_LockEntity(0, ptr, record);
}

MSG_ID gdx__UnlockEntity(MDA_PTR ptr, const char *where, int line) {
  if (mda_UnlockEntity(0, ptr) == 0) return 0;
  return msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, where, line);
}

MSG_ID gdx__PutDerivs(const gdx_point *computed, int have, int n, gdx_point *out) {
  if (have > n) have = n;
  for (int k = 0; k <= have; k++)
    for (int i = 0; i < 3; i++)
      if (!std::isfinite(computed[k][i])) return gdx__Error(GDX_BADDATA);
  for (int k = 0; k <= have; k++)
    for (int i = 0; i < 3; i++) out[k][i] = computed[k][i];
  for (int k = have + 1; k <= n; k++) out[k][0] = out[k][1] = out[k][2] = 0.0;
  return 0;
}
