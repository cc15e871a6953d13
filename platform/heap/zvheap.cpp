/*
** zvheap.cpp -- the heap of a translator run: large pages, and the end of
** a run that runs out of memory (see zvheap.h).
*/
#include "platform/heap/zvheap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

static uintptr_t zvheap__start;    /* the heap is marked from here ... */
static uintptr_t zvheap__marked;   /* ... up to here; 0: off */
static bool zvheap__steps;         /* the heap grows in steps of 32 MB */
static void (*zvheap__report)(void);
static const char *zvheap__last_words = "";
static void *zvheap__reserve;      /* freed for the report */
static bool zvheap__reporting;

/* The heap's own steps again: an address-space limit has room for what
** the run asks, not for a step beyond it. */
static void zvheap__DropSteps(void) {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, 128 * 1024);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  zvheap__steps = false;
}

/* The new-handler: returning makes the allocation try again. */
static void zvheap__Exhausted(void) {
  if (zvheap__steps) {
    zvheap__DropSteps();
    return;
  }
  if (zvheap__reserve) {
    /* The reserve goes, and the allocation is tried again with its room.
    ** A report returns only when the program is ending the run already
    ** (its memory handler is at work further up, and this allocation is
    ** one of its own): that ending goes on with the room the reserve
    ** leaves. */
    free(zvheap__reserve);
    zvheap__reserve = nullptr;
    if (!zvheap__reporting && zvheap__report) {
      zvheap__reporting = true;
      zvheap__report();
    }
    return;
  }
  ssize_t w = write(2, zvheap__last_words, strlen(zvheap__last_words));
  (void)w;
  _exit(2);
}

void zvheap_OnExhaustion(void (*report)(void), const char *last_words) {
  zvheap__report = report;
  zvheap__last_words = last_words ? last_words : "";
  if (!zvheap__reserve) zvheap__reserve = malloc(256 * 1024);
  std::set_new_handler(zvheap__Exhausted);
}

/* Whether an address-space limit leaves room for steps of 32 MB. */
static bool zvheap__RoomForSteps(void) {
  struct rlimit lim;
  if (getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return true;
  return lim.rlim_cur >= ((rlim_t)1 << 30);
}

void zvheap_MarkGrowth(void) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (!zvheap__marked) return;
  void *top = sbrk(0);   /* glibc answers from its own record: no system call */
  if (top == (void *)-1 || (uintptr_t)top <= zvheap__marked) return;
  madvise((void *)zvheap__marked, (uintptr_t)top - zvheap__marked, MADV_HUGEPAGE);
  zvheap__marked = (uintptr_t)top;
#endif
}

void zvheap_MarkBlock(const void *block, size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (!zvheap__marked || !block) return;
  zvheap_MarkGrowth();
  uintptr_t a = (uintptr_t)block;
  if (a >= zvheap__start && a < zvheap__marked) return;
  /* A mapping of its own: the whole pages inside the block. */
  uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  uintptr_t from = (a + page - 1) & ~(page - 1), to = (a + bytes) & ~(page - 1);
  if (to > from) madvise((void *)from, to - from, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

void zvheap_UseLargePages(void) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (!zvheap__RoomForSteps()) return;
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, 32 << 20);
  zvheap__steps = true;
  /* From the page of a first block on; a heap that is not where sbrk says
  ** (a sanitizer's allocator) is left alone. */
  void *first = malloc(64);
  if (!first) return;
  uintptr_t start = (uintptr_t)first & ~(uintptr_t)(sysconf(_SC_PAGESIZE) - 1);
  void *top = sbrk(0);
  if (top != (void *)-1 && (uintptr_t)top > start && (uintptr_t)top - start < ((uintptr_t)1 << 30)) {
    zvheap__start = start;
    zvheap__marked = start;
    zvheap_MarkGrowth();
  }
  free(first);
#endif
}
