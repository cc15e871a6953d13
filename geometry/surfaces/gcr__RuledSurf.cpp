/*
** gcr__RuledSurf.cpp -- makes the ruled surface between two curves.
*/
#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"

// Fills a new record from two curve handles and an end flag, then creates its pointer. The owner
// is set before that call, and *out receives the pointer only on success; a failure discards the
// record and leaves *out null.
MSG_ID gcr__RuledSurf(int flags, MDA_PTR owner, int end_flag, MDA_PTR first_curve,
                      MDA_PTR second_curve, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (st) return st;
  void *rec;
  if ((st = gcr__NewRecord(model, GDX_RULED_SURF, &rec))) return st;
  gdx_ruled_surf *s = (gdx_ruled_surf *)rec;
  s->end_flag = end_flag ? 1 : 0;
  s->first_curve = first_curve;
  s->second_curve = second_curve;
  s->hdr.owner = owner;
  MDA_PTR ptr = MDA_NULL_PTR;
  if ((st = mda_CreatePointer(MDA_CREATE_BACKPTRS, s, &ptr))) {
    gcr__Discard(s, "gcr__RuledSurf", __LINE__);
    return st;
  }
  *out = ptr;
  return 0;
}
