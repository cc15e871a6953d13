/*
** mda_int.h -- internals of the entity database shared by its files: the
** pointer slot, the model table, the entity cache entry, the array-block
** head and the inline pointer translation every operation starts with.
*/
#ifndef ZV_TOOLKIT_MDA_MDA_INT_H
#define ZV_TOOLKIT_MDA_MDA_INT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

struct DOF_FILE;
struct DDF_FIELD;

/* Pointer slot: one per pointer number, 2048 to a pointer block. */
typedef struct MDA_SLOT {
  void *record;       /* data address of the record's first block */
  uintptr_t stored;   /* file offset, stored copy, or next free number */
  DTF dtf;
  uint32_t flags;
} MDA_SLOT;

#define MDA_SLOT_CACHE_INDEX 0xFFu
#define MDA_SLOT_CACHED      0x100u
#define MDA_SLOT_LOCKED      0x200u
#define MDA_SLOT_MODIFIED    0x400u
#define MDA_SLOT_FREE        0x800u
#define MDA_SLOT_RESERVED    0x1000u
#define MDA_SLOT_RELEASE     0x2000u
#define MDA_SLOT_CREATED     0x4000u
#define MDA_SLOT_HELD        0x8000u   /* stored form held in memory */
#define MDA_LOCK_SHIFT       16
#define MDA_LOCK_MASK        0xFF0000u
#define MDA_LOCK_MAX         255u
#define MDA_LOCKS(f)         (((f) & MDA_LOCK_MASK) >> MDA_LOCK_SHIFT)

#define MDA_NO_STORED        ((uintptr_t)0xFFFFFFFFu)
#define MDA_SLOTS_PER_BLOCK  2048
#define MDA_FIRST_BLOCKS     1024
#define MDA_MAX_BLOCKS       65536
#define MDA_CACHE_SIZE       32

typedef struct MDA_CACHE_ENTRY {
  int32_t number;     /* entity number, 0 = free */
  MDA_SLOT *slot;
} MDA_CACHE_ENTRY;

typedef struct MDA_CALLBACK_NODE {
  MDA_CALLBACK fn;
  struct MDA_CALLBACK_NODE *next;
} MDA_CALLBACK_NODE;

struct MdaNamedValues;   /* ordered named values, mda_model.cpp */

typedef struct MDA_MODEL {
  uint32_t in_use;
  char name[40];
  uint8_t keep_back_pointers;
  uint8_t cache_file_mode;
  uint32_t cache_buffers;
  uint32_t cache_page_size;
  MDA_PTRMAP *back_pointer_map;
  const DDF *ddf;
  void *user_block;
  MDA_SLOT **pointer_blocks;
  int32_t last_slot;
  int32_t high_water;
  uint32_t block_table_size;
  MDA_CACHE_ENTRY *cache_table;
  int32_t cache_size;
  uint32_t free_head;
  DOF_FILE *cache_file;
  MDA_ENTLIST *entity_list;
  int32_t entity_count;
  uint32_t flags;
  MdaNamedValues *named_values;
  MDA_MODEL_HOOK load_hook, save_hook, create_hook, release_hook, lock_hook,
      delete_hook;
  MDA_ACTIVATE_HOOK activate_hook;
  uint32_t spare;
  MDA_CALLBACK_NODE *callbacks[4];
  /* One-entry type-index cache of this model's definition. */
  DTF last_dtf;
  int32_t last_index;
} MDA_MODEL;

extern MDA_MODEL mda__models[MDA_MAX_MODELS + 1];
extern int mda__current;
extern FILE *mda__dump;

/* Data address of a block and back. */
static inline void *mda__BlockData(MDA_MBLOCK *b) {
  char *d = (char *)(b + 1);
  return b->kind == MDA_MBLOCK_ARRAY ? d + sizeof(MDA_ARRAY_HEAD) : d;
}
static inline MDA_MBLOCK *mda__BlockOf(void *data) {
  return (MDA_MBLOCK *)data - 1;
}
static inline MDA_MBLOCK *mda__ArrayBlockOf(void *data) {
  return (MDA_MBLOCK *)((char *)data - sizeof(MDA_ARRAY_HEAD)) - 1;
}
/* Frees one block, whatever chain it is in. */
static inline void mda__FreeBlock(MDA_MBLOCK *b) {
  mda_FreeSubMemory(b->kind == MDA_MBLOCK_ARRAY ? MDA_SUBMEM_ARRAY : 0, nullptr,
                    mda__BlockData(b));
}
static inline uint32_t mda__BlockDataSize(const MDA_MBLOCK *b) {
  return b->size - (uint32_t)sizeof(MDA_MBLOCK);
}

/* Model entry of a model number, or null when the number names no model.
** An entry is alive from the start of its creation to the end of its
** deletion (while it has a block table), so the create and delete hooks
** may work on the model's entities although in_use is not yet (or no
** longer) set. */
static inline MDA_MODEL *mda__Model(int model) {
  if (model < 1 || model > MDA_MAX_MODELS ||
      !mda__models[model].pointer_blocks)
    return nullptr;
  return &mda__models[model];
}

/* Slot of a pointer number of a model, with no check. */
static inline MDA_SLOT *mda__SlotOf(MDA_MODEL *m, uint32_t number) {
  return &m->pointer_blocks[number >> 11][number & 2047u];
}

/* Slot of a live pointer, or null (model not in use, number not handed
** out, slot free or reserved). */
static inline MDA_SLOT *mda__LiveSlot(MDA_PTR p, MDA_MODEL **mp) {
  MDA_MODEL *m = mda__Model(MDA_PTR_MODEL(p));
  uint32_t n = (uint32_t)MDA_PTR_NUMBER(p);
  if (!m || n == 0 || n >= (uint32_t)m->high_water) return nullptr;
  MDA_SLOT *s = mda__SlotOf(m, n);
  if (s->flags & (MDA_SLOT_FREE | MDA_SLOT_RESERVED)) return nullptr;
  if (mp) *mp = m;
  return s;
}

static inline bool mda__InMemoryModel(const MDA_MODEL *m) {
  return (m->flags & MDA_CREATE_IN_MEMORY) != 0;
}

/* Prints a message of the set to the dump stream at once (the debug
** checks' way of reporting) and gives its id back. */
MSG_ID mda__Dump(MSG_ID id, ...);

/* A record's block chain as far as it can be trusted: the blocks in chain
** order, stopping before a block whose header is not one of ours (no
** "KLBM" tag, an unknown kind, a size below its header) and at a block met
** before (a loop), so that a damaged chain never leads the walk astray. */
#define MDA_CHAIN_END   0
#define MDA_CHAIN_NOTAG 1   /* bad: the block without its tag */
#define MDA_CHAIN_LOOP  2   /* again: index of the block met again */
struct MdaChain {
  std::vector<MDA_MBLOCK *> blocks;
  std::vector<std::pair<uintptr_t, uintptr_t>> extents;  /* sorted */
  int stop = MDA_CHAIN_END;
  MDA_MBLOCK *bad = nullptr;
  int again = -1;
};
void mda__WalkChain(void *record, MdaChain *chain);
/* Whether a link variable lies wholly inside a block of the chain. */
bool mda__LinkInChain(const MdaChain *chain, void *const *holder);
/* Whether a block's link variable lies in the chain and holds its next
** block's data address. */
bool mda__LinkHolds(const MdaChain *chain, const MDA_MBLOCK *b);

/* Answers of the field editor: standard input unless a test sets one. */
extern FILE *mda__editInput;
/* A whole unsigned 32-bit number: decimal, or hexadecimal after the
** MDA_DBG_HEX prefix; blanks around it allowed. */
bool mda__ParseU32(const char *text, uint32_t *value);
/* The head lines of an entity (pointer, owner, type, size) and its
** parents, as the debug commands print them. */
void mda__PrintEntityHead(MDA_PTR ptr, const void *record);
MSG_ID mda__PrintParents(MDA_PTR ptr);
/* Calls fn for every named value of a model, in name order. */
void mda__ForEachNamedValue(MDA_MODEL *m,
                            void (*fn)(void *ctx, const MDA_NAMED_VALUE *v),
                            void *ctx);

/* Messages: issue at level ERROR or WARNING; both give the id back. */
#define mda__Error(id, ...) \
  msg_Issue(0, (id), MSG_ERROR __VA_OPT__(,) __VA_ARGS__)
#define mda__Warn(id, ...) \
  msg_Issue(0, (id), MSG_WARNING __VA_OPT__(,) __VA_ARGS__)
void mda__RegisterSet(void);
void mda__DdfNameVersion(const DDF *ddf, char name[40], int32_t *version);

/* Model and pointer internals. */
MSG_ID mda__AllocPtr(int model, MDA_PTR *ptr);
void mda__FreeNumber(MDA_MODEL *m, uint32_t number, int keep_reserved);
void mda__FireEvent(MDA_MODEL *m, int event, MDA_PTR ptr);

/* Definitions: type index (per-model one-entry cache), record size, and
** whether the type has pointer fields. */
int mda__TypeIndex(MDA_MODEL *m, DTF dtf);
uint32_t mda__RecordSize(const DDF *ddf, int index);
bool mda__TypeHasPtrs(const DDF *ddf, int index);
int mda__TypeCount(const DDF *ddf);
MSG_ID mda__AllocTypedRecord(int flags, MDA_MODEL *m, DTF dtf, void **record);
/* Walks every element of every ptr field of a record; fn returns non-zero
** to stop (that value is returned). */
typedef MSG_ID (*MDA_PTR_VISIT)(void *ctx, void *record, MDA_PTR *field);
MSG_ID mda__ForEachPtrField(void *record, MDA_PTR_VISIT fn, void *ctx);

/* Records and chains. */
void mda__FreeRecord(void *record);
void mda__RecordMoved(void *old_record, void *new_record);
/* Copies a block chain with every link renumbered; the header words are
** copied as they are. */
MSG_ID mda__CopyChain(void *source, void **copy);

/* Entity cache and stored form. */
MSG_ID mda__CacheInsert(MDA_MODEL *m, uint32_t number);
void mda__CacheRemove(MDA_MODEL *m, MDA_SLOT *s);
MSG_ID mda__SwapOut(int keep, MDA_PTR ptr);
MSG_ID mda__SwapOutSlot(MDA_MODEL *m, MDA_SLOT *s, MDA_PTR ptr, int keep);
MSG_ID mda__SwapInRecord(MDA_MODEL *m, MDA_SLOT *s, MDA_PTR ptr);
void *mda__SwapIn(int flags, MDA_PTR ptr);
MSG_ID mda__StoreRecord(MDA_MODEL *m, MDA_SLOT *s, MDA_PTR ptr);
/* Bytes the held forms keep from the system: those held and those dropped
** onto the slabs' free lists for reuse (what the budget bounds). */
size_t mda__RecordMemoryKept(void);
/* Chunks of MDA_CHUNK_BYTES, aligned to their size, that the held forms
** are cut from (mda_arena.cpp): a new one (kept or freshly mapped, its
** pages untouched; null when the system has none), and one given back,
** kept for reuse while the chunks kept stay within keep bytes.  Bytes of
** the chunks kept. */
#define MDA_CHUNK_BYTES ((size_t)2 << 20)
void *mda__ChunkNew(void);
void mda__ChunkFree(void *chunk, size_t keep);
size_t mda__ChunksKept(void);
MSG_ID mda__FlushCache(MDA_MODEL *m);
void mda__DropStored(MDA_MODEL *m, MDA_SLOT *s);
/* Frees a slot's stored form when it is held in memory. */
void mda__ReleaseHeld(MDA_SLOT *s);
/* Takes the record budget from its setting (mda_Init). */
void mda__ReadRecordMemorySetting(void);

/* Arrays. */
void mda__RelocateArray(MDA_MBLOCK *b);
MSG_ID mda__AllocArrayBlock(int flags, void *parent, int elsize, int n,
                            const int *dims, void **out);
MSG_ID mda__ReallocArrayBlock(int flags, void *parent, void *old, int elsize,
                              int n, const int *dims, void **out);

/* Back pointers. */
MSG_ID mda__AddBackPtrs(int flags, MDA_PTR ptr);
MSG_ID mda__RemoveBackPtrs(int flags, MDA_PTR ptr);
MSG_ID mda__FreeBackPtrs(int flags, int model);
MSG_ID mda__NewBackPtrMap(MDA_MODEL *m);
void mda__DropParentInfo(MDA_MODEL *m, MDA_PTR ptr);
int mda__ParentCount(MDA_MODEL *m, MDA_PTR ptr);

#endif
