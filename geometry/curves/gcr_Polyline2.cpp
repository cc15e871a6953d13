/*
** gcr_Polyline2.cpp -- makes a polyline from points in the caller's
** memory (copied into a block of its own).
*/
#include <cstring>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

MSG_ID gcr_Polyline2(int flags, MDA_PTR owner, int n, const double *points, int model,
                     MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (st) return st;
  if (!(flags & GCR_NO_CHECK) && n < 1) return gcr__Error(GCR_POLY_NUM_OF_PNTS);
  if (n < 1 || !points || (size_t)n > 0xFFFFFF00u / sizeof(gdx_point))
    return gcr__Error(GCR_INVALID_ARG);
  gdx_point *block = nullptr;
  if (gdx__InjectFailure()) return gdx__NoMemory();
  if ((st = mda_AllocMemory(0, nullptr, (uint32_t)(n * sizeof(gdx_point)), &block))) return st;
  std::memcpy(block, points, (size_t)n * sizeof(gdx_point));
  return gcr_Polyline(flags, owner, n, block, model, out);
}
