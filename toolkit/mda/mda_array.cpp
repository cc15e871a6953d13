/*
** mda_array.cpp -- array blocks: a 2- to 4-dimensional array kept in one
** block of a record's chain as a head, tables of row pointers and the
** elements, so the caller indexes it as a[i][j] and the array is stored,
** reloaded and copied with its record.
*/
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "toolkit/mda/mda_int.h"

#define ARRAY_MAX_BYTES 0x7FFFFFFFull

/* Checks a shape; on success fills the level sizes and the byte sizes. */
static MSG_ID mda__ArrayShape(int elsize, int n, const int *dims,
                              uint64_t *nptrs, uint64_t *elem_bytes) {
  if (n < 1 || n > 4 || elsize <= 0) return mda__Error(MDA_INVALID_ARG);
  if (n == 1) return mda__Error(MDA_ZERO_DIM);
  uint64_t level = 1, p = 0;
  for (int k = 0; k < n; k++) {
    if (dims[k] <= 0) return mda__Error(MDA_ZERO_DIM);
    level *= (uint64_t)dims[k];
    if (level > ARRAY_MAX_BYTES) return mda__Error(MDA_MALLOC_ERR);
    if (k < n - 1) p += level;
  }
  *nptrs = p;
  *elem_bytes = level * (uint64_t)elsize;
  if (*elem_bytes + 8 * p + sizeof(MDA_ARRAY_HEAD) > ARRAY_MAX_BYTES)
    return mda__Error(MDA_MALLOC_ERR);
  return 0;
}

/* Points every row pointer at its group or row. */
static void mda__FillRows(MDA_ARRAY_HEAD *h) {
  char **table = (char **)(h + 1);
  char *elements = (char *)h + h->head_size;
  uint64_t level = 1;
  char **cur = table;
  for (int k = 0; k < h->ndims - 1; k++) {
    level *= (uint64_t)h->dims[k];
    char **next = cur + level;
    for (uint64_t i = 0; i < level; i++) {
      if (k < h->ndims - 2)
        cur[i] = (char *)(next + i * (uint64_t)h->dims[k + 1]);
      else
        cur[i] = elements + i * (uint64_t)h->dims[k + 1] * (uint64_t)h->elsize;
    }
    cur = next;
  }
}

void mda__RelocateArray(MDA_MBLOCK *b) {
  MDA_ARRAY_HEAD *h = (MDA_ARRAY_HEAD *)(b + 1);
  ptrdiff_t delta = (char *)h - (char *)h->self;
  if (delta) {
    char **rows = (char **)(h + 1);
    for (int32_t i = 0; i < h->nptrs; i++) rows[i] += delta;
  }
  h->self = h;
}

/* A new unlinked, independent array block. */
static MSG_ID mda__NewArray(int elsize, int n, const int *dims,
                            MDA_MBLOCK **out) {
  uint64_t nptrs = 0, elem_bytes = 0;
  MSG_ID st = mda__ArrayShape(elsize, n, dims, &nptrs, &elem_bytes);
  if (st) return st;
  uint32_t head = (uint32_t)((sizeof(MDA_ARRAY_HEAD) + 8 * nptrs + 7) & ~7ull);
  MDA_MBLOCK *b;
  st = mda__NewMBlock(0, head + (uint32_t)elem_bytes, &b);
  if (st) return st;
  b->kind = MDA_MBLOCK_ARRAY;
  b->flags = MDA_MBLOCK_INDEPENDENT;
  MDA_ARRAY_HEAD *h = (MDA_ARRAY_HEAD *)(b + 1);
  h->self = h;
  h->ndims = n;
  for (int k = 0; k < 4; k++) h->dims[k] = k < n ? dims[k] : 0;
  h->elsize = elsize;
  h->nptrs = (int32_t)nptrs;
  h->head_size = (int32_t)head;
  mda__FillRows(h);
  *out = b;
  return 0;
}

/* Hangs an independent block after a parent's block, as an allocation
** does: the holder receives the data address. */
static void mda__LinkAfter(void *parent, MDA_MBLOCK *b, void **holder) {
  *holder = mda__BlockData(b);
  if (!parent) return;
  MDA_MBLOCK *p = mda__BlockOf(parent);
  b->next = p->next;
  b->next_holder = p->next_holder;
  p->next = b;
  p->next_holder = holder;
  b->flags &= (uint8_t)~MDA_MBLOCK_INDEPENDENT;
}

MSG_ID mda__AllocArrayBlock(int flags, void *parent, int elsize, int n,
                            const int *dims, void **out) {
  (void)flags;
  MDA_MBLOCK *b;
  MSG_ID st = mda__NewArray(elsize, n, dims, &b);
  if (st) return st;
  mda__LinkAfter(parent, b, out);
  return 0;
}

/* Copies the elements inside both shapes, row by row. */
static void mda__CopyOverlap(const MDA_ARRAY_HEAD *o, MDA_ARRAY_HEAD *h) {
  int n = h->ndims;
  int lim[4] = {0, 0, 0, 0};
  for (int k = 0; k < n; k++) lim[k] = o->dims[k] < h->dims[k] ? o->dims[k] : h->dims[k];
  size_t row = (size_t)lim[n - 1] * (size_t)h->elsize;
  const char *oe = (const char *)o + o->head_size;
  char *ne = (char *)h + h->head_size;
  int idx[3] = {0, 0, 0};
  for (;;) {
    uint64_t oo = 0, no = 0;
    for (int k = 0; k < n - 1; k++) {
      oo = oo * (uint64_t)o->dims[k] + (uint64_t)idx[k];
      no = no * (uint64_t)h->dims[k] + (uint64_t)idx[k];
    }
    memcpy(ne + no * (uint64_t)h->dims[n - 1] * (uint64_t)h->elsize,
           oe + oo * (uint64_t)o->dims[n - 1] * (uint64_t)o->elsize, row);
    int k = n - 2;
    while (k >= 0 && ++idx[k] >= lim[k]) idx[k--] = 0;
    if (k < 0) break;
  }
}

MSG_ID mda__ReallocArrayBlock(int flags, void *parent, void *old, int elsize,
                              int n, const int *dims, void **out) {
  if (!old) return mda__Error(MDA_NULL_MEMPTR);
  MDA_MBLOCK *ob = mda__ArrayBlockOf(old);
  if (memcmp(ob->magic, "KLBM", 4) != 0 || ob->kind != MDA_MBLOCK_ARRAY)
    return mda__Error(MDA_BAD_MBLOCK, (void *)ob);
  MDA_ARRAY_HEAD *oh = (MDA_ARRAY_HEAD *)(ob + 1);
  if (n != oh->ndims || elsize != oh->elsize)
    return mda__Error(MDA_ARRAY_MISMATCH);
  /* The new array exists before the old one is touched, so a failure
  ** leaves the caller's array where it was. */
  MDA_MBLOCK *nb;
  MSG_ID st = mda__NewArray(elsize, n, dims, &nb);
  if (st) return st;
  if (!(flags & 1)) mda__CopyOverlap(oh, (MDA_ARRAY_HEAD *)(nb + 1));
  /* Take the old block's place in the chain. */
  MDA_MBLOCK *prev = nullptr;
  if (parent && !(ob->flags & MDA_MBLOCK_INDEPENDENT)) {
    for (MDA_MBLOCK *b = mda__BlockOf(parent); b; b = b->next) {
      if (b->next == ob) {
        prev = b;
        break;
      }
    }
  }
  if (prev) {
    nb->next = ob->next;
    nb->next_holder = ob->next_holder;
    nb->flags &= (uint8_t)~MDA_MBLOCK_INDEPENDENT;
    prev->next = nb;
    *prev->next_holder = mda__BlockData(nb);
  } else if (parent) {
    mda__LinkAfter(parent, nb, out);
  }
  *out = mda__BlockData(nb);
  /* Unlinked above (or never linked): only the old array itself goes. */
  mda_FreeSubMemory(2, nullptr, old);
  return 0;
}

static MSG_ID mda__ArrayArgs(int n, va_list ap, int *dims) {
  if (n < 1 || n > 4) return mda__Error(MDA_INVALID_ARG);
  for (int k = 0; k < n; k++) dims[k] = va_arg(ap, int);
  return 0;
}

MSG_ID mda_AllocArray(int flags, void *parent, int elsize, void *out, int n,
                      ...) {
  int dims[4];
  va_list ap;
  va_start(ap, n);
  MSG_ID st = mda__ArrayArgs(n, ap, dims);
  va_end(ap);
  if (st) return st;
  return mda__AllocArrayBlock(flags, parent, elsize, n, dims, (void **)out);
}

MSG_ID mda_ReallocArray(int flags, void *parent, void *old, int elsize,
                        void *out, int n, ...) {
  int dims[4];
  va_list ap;
  va_start(ap, n);
  MSG_ID st = mda__ArrayArgs(n, ap, dims);
  va_end(ap);
  if (st) return st;
  return mda__ReallocArrayBlock(flags, parent, old, elsize, n, dims,
                                (void **)out);
}
