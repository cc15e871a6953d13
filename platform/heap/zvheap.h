/*
** zvheap.h -- the heap of a translator run.
**
** A run fills hundreds of megabytes with small records, words and map
** entries and touches each page once or twice.  On the machines measured
** (virtual machines) a page fault costs as much as storing a few records,
** and faults were a large share of a run's CPU seconds: a zvdwg input of
** 300,000 entities took 1.5 to 2 times the CPU seconds it takes with its
** heap in transparent huge pages (one fault per 2 MB instead of 512).
**
** zvheap_UseLargePages, called first thing by a program, has the heap
** grow in steps of 32 MB and take blocks of up to 64 MB itself (not a
** mapping of their own each), and marks the heap for huge pages.  A mark
** does not follow the heap as it grows, so the modules that fill memory
** fastest call zvheap_MarkGrowth as they take a new large block: it marks
** what the heap grew by since (one system call a step of growth, none
** otherwise).  A module that reserves one large block for what it will
** fill (a table sized once from what a reader knows) calls
** zvheap_MarkBlock on it instead: the heap's growth is marked as above,
** and a block the heap gave a mapping of its own (64 MB and more) is
** marked itself.  Without the first call both do nothing, so
** a library or a test never changes its process's heap.  Where the system
** has no huge pages, or refuses, nothing changes but the steps; the bytes
** a run writes never depend on it.  Under an address-space limit
** (ulimit -v) of less than a gigabyte the heap keeps the system's own
** steps: a step of 32 MB would be refused where the limit leaves less.
**
** zvheap_OnExhaustion, called by a program before anything else, makes
** running out of memory at any moment end the run the program's way
** instead of with an uncaught std::bad_alloc: the first time an
** allocation fails the heap gives up its large steps and the allocation
** is tried again; when it fails once more a reserve kept for the purpose
** is freed, report is called, which says so and ends the process, and
** the allocation is tried again.  A report returns when the program is
** ending the run already (its own handler is at work): the allocation
** then gets the reserve's room, so that the ending can finish.  When an
** allocation fails with the reserve gone, the process ends with
** last_words on standard error and exit code 2.
*/
#ifndef ZV_PLATFORM_HEAP_ZVHEAP_H
#define ZV_PLATFORM_HEAP_ZVHEAP_H

#include <cstddef>

/* Whether this build runs under AddressSanitizer, whose shadow memory
** reserves terabytes of address space: such a build cannot run under an
** address-space limit (ulimit -v) at all. */
#if defined(__SANITIZE_ADDRESS__)
#define ZVHEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZVHEAP_SANITIZED 1
#endif
#endif
#ifndef ZVHEAP_SANITIZED
#define ZVHEAP_SANITIZED 0
#endif

void zvheap_UseLargePages(void);
void zvheap_MarkGrowth(void);
void zvheap_MarkBlock(const void *block, size_t bytes);
void zvheap_OnExhaustion(void (*report)(void), const char *last_words);

#endif
