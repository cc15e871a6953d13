/*
** zvheap.cpp -- the heap of a translator run: large pages (see zvheap.h).
*/
#include "platform/heap/zvheap.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

static uintptr_t zvheap__marked;   /* the heap is marked up to here; 0: off */

void zvheap_MarkGrowth(void) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (!zvheap__marked) return;
  void *top = sbrk(0);   /* glibc answers from its own record: no system call */
  if (top == (void *)-1 || (uintptr_t)top <= zvheap__marked) return;
  madvise((void *)zvheap__marked, (uintptr_t)top - zvheap__marked, MADV_HUGEPAGE);
  zvheap__marked = (uintptr_t)top;
#endif
}

void zvheap_UseLargePages(void) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, 32 << 20);
  /* From the page of a first block on; a heap that is not where sbrk says
  ** (a sanitizer's allocator) is left alone. */
  void *first = malloc(64);
  if (!first) return;
  uintptr_t start = (uintptr_t)first & ~(uintptr_t)(sysconf(_SC_PAGESIZE) - 1);
  void *top = sbrk(0);
  if (top != (void *)-1 && (uintptr_t)top > start && (uintptr_t)top - start < ((uintptr_t)1 << 30)) {
    zvheap__marked = start;
    zvheap_MarkGrowth();
  }
  free(first);
#endif
}
