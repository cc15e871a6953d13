/*
** gcr_OffsetSurf.cpp -- makes the offset of a base surface along its
** normal, the base's tangent continuity checked on request.
*/
#include <cmath>

#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

// Tests the model and the distance, checks the base's continuity if asked, and only then makes the
// record and hands it to gcr__Store, so a refusal at any of those tests leaves *out null.
MSG_ID gcr_OffsetSurf(int flags, MDA_PTR owner, const double *continuity, double off_distance,
                      MDA_PTR base, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (st) return st;
  if (!std::isfinite(off_distance)) return gcr__Error(GCR_INVALID_ARG);
  if (!(flags & GCR_NO_CHECK) && continuity) {
    int first, second;
    if ((st = gdx__CheckOffsetBase(flags & GDX_JOINT_GEOMETRIC, base, continuity, &first, &second)))
      return st;
    // Both results must reach 1: a base giving 1 and 0 is refused. A null continuity or
    // GCR_NO_CHECK skips this test.
    if (first < 1 || second < 1) return gcr__Error(GCR_OFF_SURF_CONT);
  }
  void *rec;
  if ((st = gcr__NewRecord(model, GDX_OFFSET_SURF, &rec))) return st;
  gdx_offset_surf *s = (gdx_offset_surf *)rec;
  s->off_distance = off_distance;
  s->surface = base;
  return gcr__Store(MDA_CREATE_BACKPTRS, s, owner, out, "gcr_OffsetSurf", __LINE__);
}
