/*
** gcr__support.cpp -- the steps every constructor shares: the model
** check, argument checks, making the record, and storing or discarding it.
*/
#include <cmath>
#include <cstring>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

// Takes a constructor from its checks to a stored entity, with 0 as success in each MSG_ID result.
// The record stays the caller's until gcr__Store, which either stores it or discards it.
// gdx__InjectFailure is asked before each step that takes memory, so a forced failure returns
// through the same path as a real one.
MSG_ID gcr__Error(MSG_ID id) { return msg_Issue(0, id, GDX__ERROR); }

MSG_ID gcr__CheckModel(int flags, int model) {
  if (flags & GCR_NO_CHECK) return 0;
  MDA_MODEL_INFO info;
  if (model < 1 || model > MDA_MAX_MODELS || mda_GetModelInfo(model, &info) != 0 ||
      info.ddf != gdx__Definition())
    return gcr__Error(GCR_INVALID_MODEL);
  return 0;
}

bool gcr__Finite(int n, const double *values) {
  bool ok = true;
  for (int i = 0; i < n; i++) ok &= std::isfinite(values[i]);
  return ok;
}

MSG_ID gcr__NewRecord(int model, DTF kind, void **record) {
  *record = nullptr;
  if (gdx__InjectFailure()) return gdx__NoMemory();
  return mda_NewRecord(0, model, kind, record);
}

MSG_ID gcr__Discard(void *record, const char *name, int line) {
  if (record && mda_FreeMemory(0, record)) return msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, name, line);
  return 0;
}

// A failure discards the record, so the caller must not free it again. The status returned is that
// of the failed store, and *out is left unwritten.
MSG_ID gcr__Store(int ptr_flags, void *record, MDA_PTR owner, MDA_PTR *out, const char *name,
                  int line) {
  ((gdx_header *)record)->owner = owner;
  MDA_PTR ptr = MDA_NULL_PTR;
  MSG_ID st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CreatePointer(ptr_flags, record, &ptr);
  if (st) {
    gcr__Discard(record, name, line);
    return st;
  }
  *out = ptr;
  return 0;
}

// Unlike gcr__Store, a failure here leaves the record with the caller, who still has to discard
// it.
MSG_ID gcr__HangMatrix(void *record, double **field, const double matrix[12]) {
  if (gdx__InjectFailure()) return gdx__NoMemory();
  MSG_ID st = mda_AllocMemory(0, record, 12 * sizeof(double), field);
  if (st) return st;
  std::memcpy(*field, matrix, 12 * sizeof(double));
  return 0;
}

bool gcr__BlockHolds(const void *block, bool array, size_t bytes) {
  uint32_t size = 0;
  return block && mda_GetMemorySize(array ? 0 : MDA_MEMSIZE_PLAIN, block, &size) == 0 && size >= bytes;
}

bool gcr__ArrayShaped(const void *block, int rows, int cols, int elsize) {
  uint32_t size = 0;
  /* The size query checks the block's tag before the head is read. */
  if (!block || rows < 1 || cols < 1 || mda_GetMemorySize(0, block, &size) != 0) return false;
  // The array head lies directly before the block's first element.
  const MDA_ARRAY_HEAD *h = (const MDA_ARRAY_HEAD *)((const char *)block - sizeof(MDA_ARRAY_HEAD));
  // A 3 x 4 array of 8-byte elements must measure exactly 96 bytes; the 64-bit product keeps large
  // counts from overflowing int.
  return h->ndims == 2 && h->dims[0] == rows && h->dims[1] == cols && h->elsize == elsize &&
         (uint64_t)size == (uint64_t)rows * (uint64_t)cols * (uint64_t)elsize;
}
