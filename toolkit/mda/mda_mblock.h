/*
** mda_mblock.h -- memory blocks (MBlock): the unit of memory hung on a record.
**
** Every piece of memory the entity database hands out sits behind a small
** header.  A record is an independent block; the strings, arrays and other
** variable parts of its fields are blocks chained after it, and the record's
** own fields hold their data addresses.  Each header also records where the
** address of the next block of the chain is kept (its "holder" variable),
** which is what lets a chain be freed, stored, reloaded and copied as one
** with every internal pointer renumbered.
**
** Two kinds of block exist: plain blocks (kind 1) and array blocks (kind 2),
** whose data area starts with an array head (MDA_ARRAY_HEAD) and tables of
** row pointers so that a multi-dimensional array is indexed as a[i][j] while
** still being one block of the chain.  The address an owner holds for an
** array block is its level-1 row-pointer table, right after the head.
**
** Decisions of this implementation:
**  - The header has the real field sizes of this build (addresses are 8
**    bytes); the two 32-bit words are placed side by side so that it takes
**    32 bytes with no padding and the data that follows is 8-byte aligned.
**  - size = header + data rounded up to a multiple of 4; the data size that
**    mda_GetMemorySize reports for a plain block is size - header (so a
**    5-byte block reports 8).  For an array block it reports the exact
**    element bytes, computed from the head.
**  - mda_ReallocMemory also re-aims the holders that lie inside the moved
**    block when the block heads its own chain (no parent), so a
**    reallocated record keeps its chain intact; after every move it calls
**    mda__MovedHook when one is set, so the database can re-aim a slot.
**  - An address whose header lacks the "KLBM" tag is refused with
**    BAD_MBLOCK (issued with the header address) instead of being freed,
**    followed or written through.
**  - mda_FreeMemory refuses a block that is chained after another one
**    (INVALID_ARG): freeing it would leave the link before it dangling.
**  - A null old address given to mda_ReallocMemory is NULL_MEMPTR: without
**    the old block there is no place in the chain to take.
**  - Blocks of up to 1 KB, header included, come from the module's own
**    pool, with a free list per size, and go back to it; larger ones from
**    malloc (mda_mblock.cpp says why).
**
** All functions return 0 or the MDA message id they issued (level ERROR).
*/
#ifndef ZV_TOOLKIT_MDA_MBLOCK_H
#define ZV_TOOLKIT_MDA_MBLOCK_H

#include <cstdint>

#include "toolkit/mda/mda_types.h"

#define MDA_MBLOCK_MAGIC        "KLBM"
#define MDA_MBLOCK_PLAIN        1     /* kind: plain block */
#define MDA_MBLOCK_ARRAY        2     /* kind: array block */
#define MDA_MBLOCK_INDEPENDENT  0x01  /* flags: heads its own chain */

/* The header placed directly before a block's data. */
typedef struct MDA_MBLOCK {
  uint32_t size;              /* header + data, rounded up to 4 */
  uint32_t holder_block;      /* 0 in memory; used by the stored form */
  void **next_holder;         /* variable (inside some block of the chain)
                              ** holding the next block's address; null
                              ** when there is no next block */
  struct MDA_MBLOCK *next;    /* next block of the chain; null = last */
  char magic[4];              /* "KLBM" */
  uint8_t kind;               /* MDA_MBLOCK_PLAIN or MDA_MBLOCK_ARRAY */
  uint8_t flags;              /* MDA_MBLOCK_INDEPENDENT */
  uint8_t spare[2];           /* 0 */
} MDA_MBLOCK;

/* The head at the start of an array block's data.  The row-pointer tables
** follow it level by level (d1 pointers, then d1*d2, ... up to level N-1);
** the elements start head_size bytes after the head's own start. */
typedef struct MDA_ARRAY_HEAD {
  void *self;                 /* address of this word, to relocate a moved
                              ** block */
  int32_t ndims;              /* N, 2..4 */
  int32_t dims[4];            /* d1..dN */
  int32_t elsize;             /* element size in bytes */
  int32_t nptrs;              /* row pointers of every level */
  int32_t head_size;          /* head + row pointers, rounded up to 8 */
} MDA_ARRAY_HEAD;

#define MDA_MBLOCK_HDR ((uint32_t)sizeof(MDA_MBLOCK))

/* mda_FreeSubMemory flags. */
#define MDA_SUBMEM_UNLINK  1  /* unlink only: the block becomes independent */
#define MDA_SUBMEM_ARRAY   2  /* the block is an array block */

/* mda_GetMemorySize flag: 1 plain block, any other value array block. */
#define MDA_MEMSIZE_PLAIN  1

/* Called after mda_ReallocMemory moved a block, with the old and the new
** address its owner holds; null by default. */
typedef void (*MDA_MOVED_HOOK)(void *old_data, void *new_data);
extern MDA_MOVED_HOOK mda__MovedHook;

/* A new zeroed block of data_size bytes: size, tag and kind 1 set, no
** links, flags 0.  MALLOC_ERR when it cannot be had (also for a size that
** does not fit the 32-bit size word).  With MDA_NEWBLOCK_FILLED only the
** header is set: the caller fills every byte of the data at once. */
#define MDA_NEWBLOCK_FILLED 1
MSG_ID mda__NewMBlock(int flags, uint32_t data_size, MDA_MBLOCK **out);
/* Gives the pool of small blocks back to the system when none of its
** blocks is in use (the entity database calls it as a model goes). */
void mda__TrimBlocks(void);

/* A zeroed plain block of size bytes; the pointer variable at holder
** receives its data address.  With a parent (the data address of any block
** of a chain, normally the record) the block is chained directly after the
** parent's block and freed with it; without one it is independent. */
MSG_ID mda_AllocMemory(int flags, void *parent, uint32_t size, void *holder);

/* Resizes a plain block: a new block of the new size takes the old block's
** place in its chain, min(old, new) bytes are kept and the rest is zero,
** the old block is freed and the pointer variable at out receives the new
** address (callers pass the variable that held the old one). */
MSG_ID mda_ReallocMemory(int flags, void *parent, void *old, uint32_t size,
                         void *out);

/* Frees an independent block (a record, or a block allocated without a
** parent) and every block chained after it.  Null: NULL_MEMPTR; a block
** that sits inside another block's chain: INVALID_ARG, nothing freed (use
** mda_FreeSubMemory with its parent). */
MSG_ID mda_FreeMemory(int flags, void *data);

/* Takes one block out of the parent's chain (the block before it takes its
** next and holder) and frees it unless MDA_SUBMEM_UNLINK; blocks chained
** after it stay in the parent's chain.  A block not found in the parent's
** chain is left alone; without a parent the one block is freed. */
MSG_ID mda_FreeSubMemory(int flags, void *parent, void *data);

/* Data size of a block (element bytes for an array block); null gives 0. */
MSG_ID mda_GetMemorySize(int flag, const void *data, uint32_t *size);

#endif
