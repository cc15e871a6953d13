/*
** dof_int.h -- block-file internals shared by the module's sources.
*/
#ifndef ZV_TOOLKIT_DOF_DOF_INT_H
#define ZV_TOOLKIT_DOF_DOF_INT_H

#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "toolkit/dof/dof.h"

/* Free pieces of one capacity band, as {header offset, capacity} in
** offset order. */
typedef std::set<std::pair<uint32_t, uint32_t>> DOF_BAND;

/* Free-space class.  The last class keeps its free pieces by header
** offset (for the merge with both neighbours) and again in bands by the
** bit width of their capacity: every piece of a wider band than the
** request fits, so first fit in offset order looks at the head of each
** such band and scans only the request's own band.  Other classes hand
** back the most recently freed piece first. */
struct DOF_CLASS {
  uint32_t size = 0;                    /* class size */
  std::map<uint32_t, uint32_t> byoff;   /* last class: header -> capacity */
  DOF_BAND bands[33];                   /* last class: by bit width */
  std::vector<uint32_t> stack;          /* other classes: header offsets */
  int64_t allocs = 0, frees = 0;
  float requested = 0;                  /* total requested bytes */
  int64_t nfree = 0;                    /* free pieces */
  int64_t peak = 0;                     /* most free pieces at once */
};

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

/* Writes the statistics report to stream. */
void dof__Report(const DOF_FILE *f, FILE *stream);

#endif
