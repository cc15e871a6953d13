/*
** gdx__form_records.cpp -- new records of the special curve forms (arcs,
** conics, polylines, composites) and the blocks hung on them.
*/
#include "geometry/curves/gdx_curves.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

MSG_ID gdx__NewCurveRecord(int model, DTF dtf, void **out) {
  *out = nullptr;
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  if (gdx__InjectFailure()) return gdx__NoMemory();
  return mda_NewRecord(0, model, dtf, out);
}

MSG_ID gdx__RecordBlock(void *rec, size_t bytes, void *holder) {
  if (bytes > 0xFFFFFF00u) return gdx__NoMemory();
  if (gdx__InjectFailure()) return gdx__NoMemory();
  return mda_AllocMemory(0, rec, (uint32_t)(bytes ? bytes : 1), holder);
}
