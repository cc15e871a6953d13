/*
** dwg_memory.cpp -- the library's blocks: "locked" blocks for its state,
** buffers, contexts and stream pages, "fixed" blocks for nodes and stream
** data blocks.  Both are zero-filled heap blocks; the counters serve the
** leak checks and the injected failures of the tests.
*/
#include <cstdlib>

#include "drawingfile/core/dwg_int.h"
#include "platform/heap/zvheap.h"

static int64_t dwg__live = 0;        /* blocks taken and not given back */
static int32_t dwg__failAfter = 0;   /* allocations until one fails, 0 = off */
static int64_t dwg__failed = 0;      /* allocations that failed */

static void *dwg__Take(uint32_t size)
{
  void *p = dwg__failAfter > 0 && --dwg__failAfter == 0 ? nullptr : calloc(1, size ? size : 1);
  if (p) dwg__live++;
  else dwg__failed++;
  /* A large drawing's nodes fill the heap fast: what it grew by is marked
  ** for huge pages at once (nothing without the program's first call, no
  ** system call while it does not grow). */
  zvheap_MarkGrowth();
  return p;
}

static int16_t dwg__Give(void *block)
{
  if (block) {
    free(block);
    dwg__live--;
  }
  return 1;
}

void *dwg_Alloc(uint32_t size) { return dwg__Take(size); }
int16_t dwg_Free(void *block) { return dwg__Give(block); }
void *dwg__AllocFixed(uint32_t size) { return dwg__Take(size); }
int16_t dwg_MemFree(void *block) { return dwg__Give(block); }

void dwg__FailAllocation(int32_t n) { dwg__failAfter = n > 0 ? n : 0; }
int16_t dwg__AllocFailPending(void) { return dwg__failAfter > 0; }
int64_t dwg__LiveBlocks(void) { return dwg__live; }
int64_t dwg_AllocFailures(void) { return dwg__failed; }
