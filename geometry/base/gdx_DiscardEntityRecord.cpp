/*
** gdx_DiscardEntityRecord.cpp -- frees a GDX record that was never
** stored, with the stored entities it refers to that no parent holds.
*/
#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

MSG_ID gdx_DiscardEntityRecord(int flags, void *record) {
  if (!record) return 0;
  const gdx_header *h = (const gdx_header *)record;
  MSG_ID st = gdx__CheckGdxModel(MDA_PTR_MODEL(h->self));
  if (st) return st;
  if (!(flags & GDX_DELETE_ONLY) && !gdx__IsLeafKind(h->dtf) && (st = gdx__DeleteRefs(record)))
    return st;
  return mda_FreeMemory(0, record);
}
