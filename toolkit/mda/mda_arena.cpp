/*
** mda_arena.cpp -- the chunks the held stored forms of records are cut
** from: 2 MB of address space each, aligned to 2 MB and mapped on their
** own, marked for huge pages where the program asked for them (see
** platform/heap/zvheap.h); a chunk given back is kept for the next one
** asked for, up to the record budget.
**
** Why not the heap: a run of a large drawing fills the record budget
** with held forms, and the heap's pages at the top of each step it grows
** by lie in a huge page that the heap did not yet cover, so they come
** one small page at a time (a fault each): cut from the heap, the forms'
** memory took a quarter of a 1,000,000-entity input's page faults.  A
** chunk aligned to a huge page takes one fault, and one zeroing of a
** page, for each 2 MB it holds.  Kept chunks are reused by the drawings
** that follow in the same run instead of the system's fresh pages; they
** never hold more than the budget, which bounds the forms held anyway.
*/
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

#include "platform/heap/zvheap.h"
#include "toolkit/mda/mda_int.h"

static void *mda__kept;          /* kept chunks, linked through their first word */
static size_t mda__kept_bytes;

/* A fresh chunk: a mapping of twice its size, cut down to the aligned
** part (the system aligns mappings to its small pages only). */
static void *mda__MapChunk(void) {
  const size_t size = MDA_CHUNK_BYTES;
  char *m = (char *)mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  char *a = (char *)(((uintptr_t)m + size - 1) & ~(uintptr_t)(size - 1));
  if (a > m) munmap(m, (size_t)(a - m));
  if (a + size < m + 2 * size) munmap(a + size, (size_t)(m + 2 * size - (a + size)));
  zvheap_MarkBlock(a, size);
  return a;
}

void *mda__ChunkNew(void) {
  if (mda__kept) {
    void *c = mda__kept;
    memcpy(&mda__kept, c, sizeof(void *));
    mda__kept_bytes -= MDA_CHUNK_BYTES;
    return c;
  }
  return mda__MapChunk();
}

void mda__ChunkFree(void *chunk, size_t keep) {
  if (!chunk) return;
  if (mda__kept_bytes + MDA_CHUNK_BYTES > keep) {
    munmap(chunk, MDA_CHUNK_BYTES);
    return;
  }
  memcpy(chunk, &mda__kept, sizeof(void *));
  mda__kept = chunk;
  mda__kept_bytes += MDA_CHUNK_BYTES;
}

size_t mda__ChunksKept(void) { return mda__kept_bytes; }
