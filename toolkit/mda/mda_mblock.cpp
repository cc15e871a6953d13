/*
** mda_mblock.cpp -- allocating, resizing and freeing memory blocks and
** their chains.  See mda_mblock.h for the block layout.
*/
#include "toolkit/mda/mda_mblock.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/heap/zvheap.h"
#include "toolkit/msg/msg.h"

#if ZVHEAP_SANITIZED
#include <sanitizer/asan_interface.h>
#define MB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define MB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define MB_POISON(p, n) ((void)(p), (void)(n))
#define MB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

MDA_MOVED_HOOK mda__MovedHook = nullptr;

/* MDA set message numbers used here (the set itself is registered by the
** entity database's start-up). */
#define MB_NULL_MEMPTR  MSGSET_ID(MSGSET_MDA, 3)
#define MB_MALLOC_ERR   MSGSET_ID(MSGSET_MDA, 4)
#define MB_INVALID_ARG  MSGSET_ID(MSGSET_MDA, 6)
#define MB_BAD_MBLOCK   MSGSET_ID(MSGSET_MDA, 38)

static MSG_ID issue(MSG_ID id) { return msg_Issue(0, id, MSG_ERROR); }

static MSG_ID badBlock(const MDA_MBLOCK *b) {
  return msg_Issue(0, MB_BAD_MBLOCK, MSG_ERROR, (const void *)b);
}

static bool tagged(const MDA_MBLOCK *b) {
  return memcmp(b->magic, MDA_MBLOCK_MAGIC, 4) == 0;
}

/* Header of the block whose owner holds data. */
static MDA_MBLOCK *headerOf(const void *data, bool array) {
  const char *p = (const char *)data;
  if (array) p -= sizeof(MDA_ARRAY_HEAD);
  return (MDA_MBLOCK *)(p - sizeof(MDA_MBLOCK));
}

/* The address an owner holds for a block. */
static char *dataOf(MDA_MBLOCK *b) {
  char *d = (char *)(b + 1);
  return b->kind == MDA_MBLOCK_ARRAY ? d + sizeof(MDA_ARRAY_HEAD) : d;
}

/* Writes an address into a caller's pointer variable of any pointer type. */
static void putAddress(void *holder, void *value) {
  memcpy(holder, &value, sizeof value);
}

/* Header of a block given by the caller, checked; null after issuing
** BAD_MBLOCK into *st. */
static MDA_MBLOCK *checkedHeader(const void *data, bool array, MSG_ID *st) {
  MDA_MBLOCK *b = headerOf(data, array);
  if (!tagged(b)) {
    *st = badBlock(b);
    return nullptr;
  }
  return b;
}

/* Blocks of up to MB_POOL_MAX bytes, header included, are cut from
** pieces of MB_PIECE bytes with a free list per size (steps of
** MB_GRAIN), not taken from malloc one by one: the drawing database makes
** a record, stores it and frees it, then brings it back and frees it
** again, for every item of a drawing, and malloc and free of its blocks
** were a tenth of what storing and reloading a record cost.  A freed block
** goes onto its size's list for the next block of that size (a block
** knows its list by its size word); the pieces stay with the pool, which
** so holds at most the most blocks of each size ever live at once, until
** a model is deleted while none of its blocks is in use: then they go
** back whole (mda__TrimBlocks).
** Larger blocks come from malloc and go back to it.  In a sanitizer build
** a block on a list is poisoned, so that a use after its free is caught
** as it is with malloc's blocks. */
#define MB_GRAIN 16u
#define MB_POOL_MAX 1024u
#define MB_PIECE ((size_t)64 << 10)

static void *mb_lists[MB_POOL_MAX / MB_GRAIN + 1];
static char *mb_next, *mb_end;
static size_t mb_live;   /* pooled blocks handed out and not given back */
/* Every piece, so that the pool's memory is always its own (a leak check
** at the process's end sees it held, however its blocks are used): never
** destroyed before that check. */
static std::vector<void *> &mb_pieces = *new std::vector<void *>;

static inline bool mb_Pooled(uint32_t total) { return total <= MB_POOL_MAX; }
static inline uint32_t mb_Class(uint32_t total) { return (total + MB_GRAIN - 1) / MB_GRAIN; }

/* Room for a block of total bytes (its size word still to be set). */
static MDA_MBLOCK *mb_Take(uint32_t total) {
  if (!mb_Pooled(total)) return (MDA_MBLOCK *)malloc(total);
  uint32_t c = mb_Class(total);
  size_t bytes = (size_t)c * MB_GRAIN;
  void *b = mb_lists[c];
  if (b) {
    MB_UNPOISON(b, bytes);
    memcpy(&mb_lists[c], b, sizeof(void *));
    mb_live++;
    return (MDA_MBLOCK *)b;
  }
  if ((size_t)(mb_end - mb_next) < bytes) {
    /* The rest of a piece too small for this size stays unused. */
    char *piece = (char *)malloc(MB_PIECE);
    if (!piece) return nullptr;
    try {
      mb_pieces.push_back(piece);
    } catch (const std::bad_alloc &) {
      free(piece);
      return nullptr;
    }
    zvheap_MarkGrowth();
    mb_next = piece;
    mb_end = piece + MB_PIECE;
  }
  b = mb_next;
  mb_next += bytes;
  mb_live++;
  return (MDA_MBLOCK *)b;
}

/* Gives a block back (its tag already cleared). */
static void mb_Release(MDA_MBLOCK *b) {
  uint32_t total = b->size;
  if (!mb_Pooled(total)) {
    free(b);
    return;
  }
  uint32_t c = mb_Class(total);
  memcpy((void *)b, &mb_lists[c], sizeof(void *));
  mb_lists[c] = b;
  MB_POISON(b, (size_t)c * MB_GRAIN);
  mb_live--;
}

void mda__TrimBlocks(void) {
  if (mb_live) return;
  for (void *piece : mb_pieces) {
    MB_UNPOISON(piece, MB_PIECE);
    free(piece);
  }
  mb_pieces.clear();
  memset(mb_lists, 0, sizeof mb_lists);
  mb_next = mb_end = nullptr;
}

MSG_ID mda__NewMBlock(int flags, uint32_t data_size, MDA_MBLOCK **out) {
  *out = nullptr;
  uint64_t total = ((uint64_t)MDA_MBLOCK_HDR + data_size + 3) & ~(uint64_t)3;
  if (total > UINT32_MAX) return issue(MB_MALLOC_ERR);
  MDA_MBLOCK *b = mb_Take((uint32_t)total);
  if (!b) return issue(MB_MALLOC_ERR);
  b->size = (uint32_t)total;
  if (flags & MDA_NEWBLOCK_FILLED) {
    /* The caller writes every data byte: the header alone is set, and
    ** the last word, where a size rounded up leaves bytes no data fill. */
    if (total > MDA_MBLOCK_HDR) memset((char *)b + total - 4, 0, 4);
    memset((char *)b + sizeof b->size, 0, sizeof *b - sizeof b->size);
  } else {
    memset((char *)b + sizeof b->size, 0, (size_t)total - sizeof b->size);
  }
  memcpy(b->magic, MDA_MBLOCK_MAGIC, 4);
  b->kind = MDA_MBLOCK_PLAIN;
  *out = b;
  return 0;
}

/* Chains b directly after parent's block p; holder is where the address of
** b lives. */
static void linkAfter(MDA_MBLOCK *p, MDA_MBLOCK *b, void *holder) {
  b->next = p->next;
  b->next_holder = p->next_holder;
  p->next = b;
  p->next_holder = (void **)holder;
  b->flags &= (uint8_t)~MDA_MBLOCK_INDEPENDENT;
}

MSG_ID mda_AllocMemory(int flags, void *parent, uint32_t size, void *holder) {
  (void)flags;
  MSG_ID st = 0;
  MDA_MBLOCK *p = nullptr;
  if (parent && !(p = checkedHeader(parent, false, &st))) return st;
  MDA_MBLOCK *b;
  if ((st = mda__NewMBlock(0, size, &b))) return st;
  putAddress(holder, dataOf(b));
  if (p)
    linkAfter(p, b, holder);
  else
    b->flags = MDA_MBLOCK_INDEPENDENT;
  return 0;
}

static uint32_t dataSize(const MDA_MBLOCK *b) { return b->size - MDA_MBLOCK_HDR; }

MSG_ID mda_ReallocMemory(int flags, void *parent, void *old, uint32_t size,
                         void *out) {
  (void)flags;
  MSG_ID st = 0;
  if (!old) return issue(MB_NULL_MEMPTR);
  MDA_MBLOCK *p = nullptr, *o, *n;
  if (parent && !(p = checkedHeader(parent, false, &st))) return st;
  if (!(o = checkedHeader(old, false, &st))) return st;
  if ((st = mda__NewMBlock(0, size, &n))) return st;
  char *od = (char *)old, *nd = dataOf(n);
  uint32_t osize = dataSize(o);
  n->flags = o->flags;
  n->holder_block = o->holder_block;
  n->next = o->next;
  n->next_holder = o->next_holder;
  /* Holders that lie in the old block move with its data.  Walk from the
  ** parent's block, or, for a block heading its own chain, from the new
  ** block, which now carries the old block's place. */
  for (MDA_MBLOCK *b = p ? p : n; b; b = b->next) {
    char *h = (char *)b->next_holder;
    if (h >= od && h < od + osize) b->next_holder = (void **)(nd + (h - od));
    if (b->next == o) b->next = n;
  }
  memcpy(nd, od, osize < size ? osize : size);
  memset(o->magic, 0, 4);
  mb_Release(o);
  putAddress(out, nd);
  if (mda__MovedHook) mda__MovedHook(od, nd);
  return 0;
}

MSG_ID mda_FreeMemory(int flags, void *data) {
  (void)flags;
  MSG_ID st = 0;
  if (!data) return issue(MB_NULL_MEMPTR);
  MDA_MBLOCK *b = checkedHeader(data, false, &st);
  if (!b) return st;
  /* A block inside a chain is still linked from the block before it;
  ** freeing it here would leave that link dangling and free it twice
  ** when the chain's head goes. */
  if (!(b->flags & MDA_MBLOCK_INDEPENDENT)) return issue(MB_INVALID_ARG);
  while (b) {
    MDA_MBLOCK *next = b->next;
    memset(b->magic, 0, 4);
    mb_Release(b);
    /* A broken link ends the walk rather than freeing foreign memory. */
    if (next && !tagged(next)) return badBlock(next);
    b = next;
  }
  return 0;
}

MSG_ID mda_FreeSubMemory(int flags, void *parent, void *data) {
  MSG_ID st = 0;
  if (!data) return issue(MB_NULL_MEMPTR);
  MDA_MBLOCK *b = checkedHeader(data, (flags & MDA_SUBMEM_ARRAY) != 0, &st);
  if (!b) return st;
  if (parent) {
    MDA_MBLOCK *prev = checkedHeader(parent, false, &st);
    if (!prev) return st;
    while (prev && prev->next != b) prev = prev->next;
    if (!prev) return 0;
    prev->next = b->next;
    prev->next_holder = b->next_holder;
    b->next = nullptr;
    b->next_holder = nullptr;
    b->flags |= MDA_MBLOCK_INDEPENDENT;
  }
  if (!(flags & MDA_SUBMEM_UNLINK)) {
    memset(b->magic, 0, 4);
    mb_Release(b);
  }
  return 0;
}

MSG_ID mda_GetMemorySize(int flag, const void *data, uint32_t *size) {
  MSG_ID st = 0;
  *size = 0;
  if (!data) return 0;
  bool array = flag != MDA_MEMSIZE_PLAIN;
  MDA_MBLOCK *b = checkedHeader(data, array, &st);
  if (!b) return st;
  if (!array) {
    *size = dataSize(b);
    return 0;
  }
  const MDA_ARRAY_HEAD *h = (const MDA_ARRAY_HEAD *)(b + 1);
  uint64_t n = (uint64_t)(h->elsize > 0 ? h->elsize : 0);
  for (int i = 0; i < h->ndims && i < 4; i++) n *= (uint64_t)(h->dims[i] > 0 ? h->dims[i] : 0);
  /* Never more than the block holds, whatever the head says. */
  uint64_t room = dataSize(b) > (uint32_t)h->head_size ? dataSize(b) - (uint32_t)h->head_size : 0;
  *size = (uint32_t)(n < room ? n : room);
  return 0;
}
