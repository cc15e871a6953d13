/*
** dof_int.h -- block-file internals shared by the module's sources.
*/
#ifndef ZV_TOOLKIT_DOF_DOF_INT_H
#define ZV_TOOLKIT_DOF_DOF_INT_H

#include <cstdio>
#include <utility>
#include <vector>

#include "toolkit/dof/dof.h"

/* One entry of a class's free-entry table: a free piece {header offset,
** capacity} as a node of a tree in offset order that knows the largest
** capacity below each node, so that first fit in offset order is one
** descent.  Spare entries are chained through left. */
typedef struct DOF_ENTRY {
  uint32_t hdr, cap;
  uint32_t max;      /* largest capacity in this subtree */
  uint32_t prio;     /* heap order that keeps the tree balanced */
  int32_t left, right;
} DOF_ENTRY;

#define DOF_ENTRY_GROWTH 32

/* Free-space class.  The last class keeps its free pieces in the entry
** tree; other classes hand back the most recently freed piece first. */
struct DOF_CLASS {
  uint32_t size = 0;                    /* class size */
  std::vector<DOF_ENTRY> entries;       /* last class: the entry table */
  int32_t root = -1;                    /* last class: tree of free pieces */
  int32_t spare = -1;                   /* first spare entry */
  uint32_t seed = 0x9E3779B9u;          /* for the priorities */
  std::vector<uint32_t> stack;          /* other classes: header offsets */
  int64_t allocs = 0, frees = 0;
  float requested = 0;                  /* total requested bytes */
  int64_t nfree = 0;                    /* free pieces */
};

/* The entry tree (dof_tree.cpp).  Entries are named by index; -1 is none.
** dof__TreeInsert is the only call that may need memory: it returns 0, or
** -1 (nothing changed) when the table cannot grow. */
int dof__TreeInsert(DOF_CLASS *c, uint32_t hdr, uint32_t cap);
void dof__TreeErase(DOF_CLASS *c, uint32_t hdr);
/* Gives entry e a new header and capacity; the header must keep its place
** in offset order. */
void dof__TreeMove(DOF_CLASS *c, int32_t e, uint32_t hdr, uint32_t cap);
int32_t dof__TreeBefore(const DOF_CLASS *c, uint32_t hdr);  /* last < hdr */
int32_t dof__TreeAfter(const DOF_CLASS *c, uint32_t hdr);   /* first > hdr */
int32_t dof__TreeFirstFit(const DOF_CLASS *c, uint32_t size);
/* The free pieces {header, capacity} in offset order. */
std::vector<std::pair<uint32_t, uint32_t>> dof__TreeList(const DOF_CLASS *c);

/* Piece header as it is in memory. */
typedef struct DOF_HEADER {
  uint32_t size;
  uint32_t capacity;
  uint16_t cls;
} DOF_HEADER;

/* Issues message id at level ERROR, with the file name when the text
** takes one; returns id. */
MSG_ID dof__Post(const DOF_FILE *f, MSG_ID id);

/* dof_Transfer without the piece counters (headers are not pieces). */
MSG_ID dof__Copy(int32_t direction, DOF_FILE *f, uint64_t len,
                 uint64_t offset, void *buf);

MSG_ID dof__ReadHeader(DOF_FILE *f, uint32_t hdr, DOF_HEADER *h);
MSG_ID dof__WriteHeader(DOF_FILE *f, uint32_t hdr, const DOF_HEADER *h);

/* Opens with a class table of one's own (dof_Open uses {0, 1}); lets the
** classes other than the last be exercised. */
MSG_ID dof__OpenClasses(int32_t flags, const char *name, int32_t nslots,
                        int32_t block_size, const uint32_t *sizes,
                        int32_t nsizes, DOF_FILE **out);

/* The cache's lookup state (dof_cache.cpp), made and freed with the
** handle: 0 or DOF_MALLOC_ERR (not issued). */
MSG_ID dof__LookupMake(DOF_FILE *f);
void dof__LookupFree(DOF_FILE *f);

/* Writes the statistics report to stream. */
void dof__Report(const DOF_FILE *f, FILE *stream);

#endif
