/*
** dof.h -- block files: a binary file read and written in fixed-size
** blocks through a small weighted cache, with optional free-space
** management that hands out pieces of any size.
**
** A managed piece is preceded in the file by a 16-byte header, little-
** endian whatever the host: bytes 0-3 requested size, 4-7 capacity (bytes
** available to the piece), 8-9 class index, 10-15 zero.  The offset handed
** to callers is that of the data, 16 past the header.  Free lists live
** only in memory: a reopened file has no free pieces.
**
** Decisions taken here:
**  - Temporary files (DOF_TEMP) go to the directory named by the setting
**    TK_TMPDIR ("TMPDIR", see toolkit/tk/tk.h), else /tmp, as
**    "<dir>/zvdof_<pid>_<counter high>_<counter low 8 bits>.tmp" (hex).
**    They are created exclusively (O_EXCL, mode 0600), a name already
**    taken moves on to the next counter, and each name is recorded so the
**    file is removed at close and, failing that, at process exit.
**  - Piece offsets are 32-bit, as the header is: a managed file never
**    grows past 0xFFFFFFFE bytes (an allocation that would is BAD_SIZE),
**    so 0xFFFFFFFF stays free for callers as "no offset".
**  - Freeing checks the piece: the offset must leave room for a header and
**    lie before the end of data, the header must name a known class with a
**    capacity of at least the requested size that ends inside the file,
**    and the piece must not lie inside a free piece.  A double free is
**    therefore BAD_OFFSET and leaves the free lists as they were.
**  - An existing file whose size is not a whole number of blocks keeps its
**    last partial block: it counts as held, is read short and zero-filled,
**    never overwritten with zeros.
**  - A piece in a class other than the last records the class size as its
**    capacity, so a reused piece is never split beyond its room.
**  - Blocks are read and written with positioned calls (pread, pwrite):
**    nothing seeks, so SEEK_ERR stays in the set but is not issued.
**  - A lookup past the end adds the blocks before the one asked for as
**    zeros at once and that one in its slot, dirty: it reaches the file
**    when the slot is given up or at close, written once with its bytes.
**  - Arguments no operation can serve are refused with the set's own
**    messages: a negative or too large block number and dof_PieceSize on a
**    file without headers are BAD_OFFSET, a slot that is not one of the
**    handle's is BAD_SLOT.
**  - System calls are judged by their results (a short write is a
**    failure; a read that meets the end of the file is zero-filled).  A
**    block that cannot be written is told with the file's full path and
**    the system's reason (TKS_SYSTEM_REASON, printed at once) before
**    WRITE_ERR, whose handler may end the run.
**    After CLOSE_ERR the descriptor is gone; calling dof_Close again
**    finishes the teardown.
**  - The statistics report (DOF_STATS at close) goes to standard output;
**    its fill percentage is the share of the data area not on free lists.
**  - The cache finds a block through an index from block number to slot,
**    halves only the slots whose weight is not 0 and finds its victim
**    without passing over every slot, choosing exactly the slot one pass
**    over all of them chooses (dof_cache.cpp).  A lookup costs about the
**    same whatever the cache size, so the size trades memory for hits.
**  - The default cache stays 16 blocks, by measurement: the entity
**    database's swap file is written in order as records are made and
**    read back in order by the save, which no cache size makes hit more
**    (saving 1,000,000 swapped records took the same time with 16, 256
**    and 4096 blocks, bench_dxw BM_BuildAndSave); a random reader gains
**    only from a cache near the size of its file (bench_dof
**    BM_StoreAndReload, 24 MB of records: 64 % hits with 16 blocks, 88 %
**    with 4096, 98 % with 16384, i.e. 64 MB), memory its caller asks for
**    by giving the count.
*/
#ifndef ZV_TOOLKIT_DOF_DOF_H
#define ZV_TOOLKIT_DOF_DOF_H

#include <cstdint>

#include "toolkit/msg/msg.h"

/* Open flags. */
#define DOF_FREESPACE  1   /* pieces with headers, size classes, free lists */
#define DOF_TEMP       2   /* generated name, nothing written at close, removed */
#define DOF_EXISTING   4   /* open an existing file for reading and writing */
#define DOF_READONLY   8   /* open an existing file read-only */
#define DOF_STATS      16  /* print a statistics report at close */

/* dof_Transfer directions. */
#define DOF_READ   0
#define DOF_WRITE  1

#define DOF_HEADER_SIZE  16   /* bytes of a piece header in the file */
#define DOF_SPLIT_MIN    144  /* a free piece is split only when more remains */
#define DOF_NO_OFFSET    0xFFFFFFFFu

/* Message set DOF.  Every message is issued at level ERROR. */
#define DOF_MALLOC_ERR   MSGSET_ID(MSGSET_DOF, 1)   /* EXC_MEMORY */
#define DOF_REALLOC_ERR  MSGSET_ID(MSGSET_DOF, 2)   /* EXC_MEMORY */
#define DOF_OPEN_ERR     MSGSET_ID(MSGSET_DOF, 3)   /* EXC_FILEIO */
#define DOF_READ_ERR     MSGSET_ID(MSGSET_DOF, 4)   /* EXC_FILEIO */
#define DOF_WRITE_ERR    MSGSET_ID(MSGSET_DOF, 5)   /* EXC_FILEIO */
#define DOF_CLOSE_ERR    MSGSET_ID(MSGSET_DOF, 6)   /* EXC_FILEIO */
#define DOF_SEEK_ERR     MSGSET_ID(MSGSET_DOF, 7)   /* EXC_FILEIO */
#define DOF_BAD_SIZE     MSGSET_ID(MSGSET_DOF, 8)
#define DOF_BAD_OFFSET   MSGSET_ID(MSGSET_DOF, 9)
#define DOF_BAD_SLOT     MSGSET_ID(MSGSET_DOF, 10)  /* issued by nothing */

/* One cache slot: one block of the file in memory. */
typedef struct DOF_SLOT {
  int32_t dirty;
  int32_t weight;     /* +128 on each hit, halved every 16 lookups */
  int64_t stamp;      /* access counter at the last use */
  int64_t block;      /* block number, -1 when empty */
  unsigned char *buf; /* one block */
} DOF_SLOT;

/* Free-space class; the layout is the module's own. */
typedef struct DOF_CLASS DOF_CLASS;

/* Block-file handle, made by dof_Open and freed by dof_Close.  Callers
** read the counters; everything else belongs to the module. */
typedef struct DOF_FILE {
  int fd;
  int32_t flags;
  int64_t access;      /* one tick per block lookup */
  int64_t nblocks;     /* blocks the file holds */
  uint64_t end;        /* where new pieces are appended */
  int32_t nclass_1;    /* number of classes minus one */
  DOF_CLASS *classes;  /* with DOF_FREESPACE */
  DOF_CLASS *last;
  int32_t nslots;
  int32_t block_size;
  DOF_SLOT *slots;
  struct DOF_LOOKUP *lookup;  /* the cache's index, weights and ages */
  char *name;
  /* counters */
  int64_t piece_reads, piece_writes;
  int64_t block_writes, block_reads;
  int64_t lookups, hits;
} DOF_FILE;

/* Start-up: registers set DOF.  Returns 0 or what msg_RegisterSet said. */
MSG_ID dof_Init(void);

/* Opens or creates a block file.  nslots <= 0 means 16, block_size <= 0
** means 4096.  With DOF_TEMP the name is ignored and generated. */
MSG_ID dof_Open(int32_t flags, const char *name, int32_t nslots,
                int32_t block_size, DOF_FILE **out);

/* Writes the dirty blocks (unless temporary or read-only), closes and, for
** a temporary file, removes it, then frees the handle.  On CLOSE_ERR or a
** failed write the handle stays allocated. */
MSG_ID dof_Close(int32_t flags, DOF_FILE *f);

MSG_ID dof_Alloc(DOF_FILE *f, uint32_t size, uint32_t *offset);
MSG_ID dof_Free(DOF_FILE *f, uint32_t offset);
MSG_ID dof_PieceSize(DOF_FILE *f, uint32_t offset, uint32_t *size);

/* Copies len bytes between buf and the file at byte offset, through the
** cache.  direction DOF_WRITE or DOF_READ. */
MSG_ID dof_Transfer(int32_t direction, DOF_FILE *f, uint64_t len,
                    uint64_t offset, void *buf);

/* The cache: the slot holding block (read or added as needed), and the
** write-back of one slot. */
MSG_ID dof_GetBlock(DOF_FILE *f, int64_t block, DOF_SLOT **slot);
MSG_ID dof_Write(DOF_FILE *f, DOF_SLOT *slot);

/* A new temporary file name (static buffer, overwritten by the next
** call).  dof_Open records the name for removal at exit once it has
** created the file, so a name never created is never removed. */
const char *dof_TempName(void);

/* Removes the temporary block files that processes now gone left in the
** temporary directory (a killed run cannot remove its own): every
** "zvdof_<pid>_*.tmp" regular file whose pid no process has, or that
** carries this process's pid without being one of its files.  Programs
** call it at start.  The number removed. */
int dof_RemoveStaleTemps(void);

#endif
