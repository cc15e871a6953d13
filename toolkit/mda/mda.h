/*
** mda.h -- the entity database: models, database pointers, typed records,
** locking, entity lists, pointer maps, delete and copy, array blocks,
** parents and back pointers, and the per-model entity cache.
**
** Every operation returns a status word: 0 or the MDA message id it
** issued (or the id a failing callee returned).  Records are read and
** changed only while locked; a record address is valid from
** mda_LockEntity to the matching mda_UnlockEntity (or while cached).
**
** Decisions on points the design leaves open:
**  - Model numbers are checked everywhere: only 1..16 with a model in use
**    name a model; a pointer with other model bits is INVALID_PTR.
**  - The 256th open lock of one entity is refused with TOO_MANY_LOCKS;
**    the lock count never spills into the flag bits.
**  - After mda_UnlockEntity with MDA_UNLOCK_STORE while other locks stay
**    open, the record is written to its stored form but stays in memory
**    at the same address; the remaining holders may go on using it.  It
**    leaves memory at the last unlock.
**  - mda_CreatePointer fires the created event itself, so with
**    MDA_CREATE_LOCKED the first completing unlock reports a modification,
**    not a second creation.
**  - An unlock whose record cannot be written to its stored form returns
**    the failure with the lock still open and the record whole in memory.
**    A stored form that fails its checks on reload (sizes, tag, kinds,
**    link indexes, block order) makes the lock fail with INTERNAL_ERR and
**    leaves the slot as it was.
**  - Event callbacks are registered with mda_AddCallback and removed with
**    mda_RemoveCallback (CALLBACK_NOT_FOUND when absent).  Event 0 is
**    never fired.
**  - Adding an entity to an entity-list chain it is already on (also
**    the chain's only entity) is refused with DUPLICATE_ENTLIST_ENTRY;
**    removing one that is not on the chain is refused with INVALID_ARG
**    and changes nothing.
**  - Arrays have 2 to 4 dimensions; more (or fewer) are refused with
**    INVALID_ARG.  Reallocating an array with another number of
**    dimensions or another element size is refused with ARRAY_MISMATCH
**    before anything is changed.
**  - The cache's shared probe cursor starts at entry 0.
**  - Deep copy of a graph: children shared inside the copied graph are
**    copied once; a child that refers back to the copied top entity
**    makes one more copy of the top (the top copy is handed back
**    unnamed, so nothing in the graph can point at it).
*/
#ifndef ZV_TOOLKIT_MDA_MDA_H
#define ZV_TOOLKIT_MDA_MDA_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "toolkit/mda/mda_types.h"
#include "toolkit/msg/msgsets.h"

struct DDF;

/* Pointer map: a sparse array of fixed-size values by pointer number; page
** k holds the values of numbers k*2048 .. k*2048+2047 (the model bits of a
** key are ignored).  A value never put reads as zeros. */
typedef struct MDA_PTRMAP {
  uint32_t top_page;     /* highest page created so far */
  uint32_t capacity;     /* length of the page table */
  uint32_t page_bytes;   /* value_size * 2048 */
  uint32_t page_values;  /* 2048 */
  uint32_t value_size;
  uint32_t flags;        /* MDA_PTRMAP_ZERO: new pages are zero-filled */
  uint32_t model;        /* current model at creation, kept */
  uint8_t **pages;
} MDA_PTRMAP;
#define MDA_PTRMAP_ZERO 0x10000

/* Entity list: per-type chains of pointers linked through a pointer map.
** A walk of one type starts when the caller sets cursor[type] =
** head[type]; mda_NextEntity then hands out the chain in order. */
typedef struct MDA_ENTLIST {
  MDA_PTRMAP *links;     /* per entity {next, prev, type + 1} */
  MDA_PTR *head;
  MDA_PTR *cursor;
  MDA_PTR *before_tail;
  MDA_PTR *tail;
  int32_t *count;
  int32_t types;
  uint32_t flags;
} MDA_ENTLIST;

/* Message ids of set MDA. */
#define MDA_ID(n) MSGSET_ID(MSGSET_MDA, n)
#define MDA_INVALID_MODEL           MDA_ID(1)
#define MDA_INVALID_PTR             MDA_ID(2)
#define MDA_NULL_MEMPTR             MDA_ID(3)
#define MDA_MALLOC_ERR              MDA_ID(4)
#define MDA_REALLOC_ERR             MDA_ID(5)
#define MDA_INVALID_ARG             MDA_ID(6)
#define MDA_INVALID_OPTIONS         MDA_ID(7)
#define MDA_CACHE_FULL              MDA_ID(8)
#define MDA_NO_MORE_MODEL           MDA_ID(9)
#define MDA_NO_DDF                  MDA_ID(10)
#define MDA_NOT_RWLOCKED            MDA_ID(11)
#define MDA_TOO_MANY_LOCKS          MDA_ID(12)
#define MDA_PAR_LIST_ERR            MDA_ID(13)
#define MDA_NO_BACKPTRS             MDA_ID(14)
#define MDA_PAR_NOT_FOUND           MDA_ID(15)
#define MDA_HAS_PARENTS             MDA_ID(16)
#define MDA_ZERO_DIM                MDA_ID(17)
#define MDA_ARRAY_MISMATCH          MDA_ID(18)
#define MDA_CHILD_NOT_FOUND         MDA_ID(19)
#define MDA_DBG_BADMEMREF           MDA_ID(20)
#define MDA_DBG_BIGDBLOCK           MDA_ID(21)
#define MDA_DBG_BADBLOCKNUM         MDA_ID(22)
#define MDA_DBG_BADPTRNUM           MDA_ID(23)
#define MDA_CALLBACK_NOT_FOUND      MDA_ID(24)
#define MDA_TREE_ERR                MDA_ID(25)
#define MDA_OPEN_ERR                MDA_ID(26)
#define MDA_INCORRECT_DBNAME        MDA_ID(27)
#define MDA_INCORRECT_DBVERSION     MDA_ID(28)
#define MDA_NEWER_DBRELEASE         MDA_ID(29)
#define MDA_OLDER_DBRELEASE         MDA_ID(30)
#define MDA_UNKNOWN_NAME            MDA_ID(31)
#define MDA_FILE_READ_ERR           MDA_ID(32)
#define MDA_FILE_EXISTS             MDA_ID(33)
#define MDA_INTERNAL_ERR            MDA_ID(34)
#define MDA_MODEL_NOT_EMPTY         MDA_ID(35)
#define MDA_CROSS_MODEL_PTR         MDA_ID(36)
#define MDA_NOT_IND_MBLOCK          MDA_ID(37)
#define MDA_BAD_MBLOCK              MDA_ID(38)
#define MDA_BAD_BACKPTRS            MDA_ID(39)
#define MDA_NO_MORE_PTR             MDA_ID(40)
#define MDA_DUPLICATE_ENTLIST_ENTRY MDA_ID(41)
#define MDA_PTR_ALREADY_CREATED     MDA_ID(42)
#define MDA_SAVED_FILE_BAD          MDA_ID(43)  /* (file, line, what) */
#define MDA_FILE_WRITE_ERR          MDA_ID(44)  /* (file) */
#define MDA_MESSAGE_COUNT 44

/* Status codes of the set that are not messages. */
#define MDA_TYPE_NOT_IN_DDF  0x9FFFB
#define MDA_END_OF_LIST      0x9FFFC
#define MDA_SKIP_SUBENT      0x9FFFD
#define MDA_WALK_STOPPED     0x9FFFE

#define MDA_MAX_MODELS 16

/* mda_CreateModel flags. */
#define MDA_CREATE_KEEP_CURRENT 0x1
#define MDA_CREATE_IN_MEMORY    0x2

/* mda_CreatePointer / mda_CreateEntity flags. */
#define MDA_CREATE_LOCKED     0x1      /* CreatePointer: stay locked      */
#define MDA_CREATE_BACKPTRS   0x2      /* CreatePointer: record parents   */
#define MDA_CREATE_STORE      0x1      /* CreateEntity: store, unlocked   */
#define MDA_CREATE_NOCACHE    0x2      /* CreateEntity: no cache entry    */
#define MDA_USE_RESERVED      0x80000  /* fill the reserved pointer given */

/* mda_LockEntity / mda_UnlockEntity flags. */
#define MDA_LOCK_WRITE     0x2
#define MDA_UNLOCK_MODIFIED 0x1
#define MDA_UNLOCK_RELEASE  0x2
#define MDA_UNLOCK_DELETE   0x4
#define MDA_UNLOCK_STORE    0x8

/* mda_DeleteEntity flags. */
#define MDA_DEL_KEEP_MEMORY   0x1
#define MDA_DEL_FORCE         0x2
#define MDA_DEL_NO_BACKPTRS   0x4
#define MDA_DEL_KEEP_PARENTS  0x8
#define MDA_DEL_KEEP_RESERVED 0x80000

/* Back-pointer operations over every model. */
#define MDA_ALL_MODELS 0x100000

/* Events of the callback lists. */
#define MDA_EVENT_MODIFIED 1
#define MDA_EVENT_DELETED  2
#define MDA_EVENT_CREATED  3

/* A model hook.  A non-zero result of the create hook fails mda_CreateModel
** with that status: the delete hook then runs (so the creator releases what
** it set up, its user block among it) and the model is given back whole. */
typedef MSG_ID (*MDA_MODEL_HOOK)(int flags, int model);
typedef MSG_ID (*MDA_ACTIVATE_HOOK)(int model);
typedef void (*MDA_CALLBACK)(int event, MDA_PTR *ptr);
typedef int (*MDA_ENTITY_FN)(MDA_PTR ptr);
typedef int (*MDA_COPY_FILTER)(MDA_PTR child, MDA_PTR *replacement);
/* Field visitor: (record, element count, type code, address, descriptor). */
struct DDF_FIELD;
typedef MSG_ID (*MDA_VISITOR)(void *record, int count, int type,
                              void *address, const DDF_FIELD *desc);

typedef struct MDA_MODEL_OPTIONS {
  char name[40];
  const DDF *ddf;
  uint8_t keep_back_pointers;
  uint8_t cache_file_mode;
  uint32_t cache_buffers;
  uint32_t cache_page_size;
  void *user_block;
  MDA_MODEL_HOOK load_hook, save_hook, create_hook, release_hook, lock_hook,
      delete_hook;
  MDA_ACTIVATE_HOOK activate_hook;
  uint32_t spare;
} MDA_MODEL_OPTIONS;

typedef struct MDA_MODEL_INFO {
  char name[40];
  const DDF *ddf;
  char ddf_name[40];
  uint8_t keep_back_pointers;
  int32_t ddf_version;       /* version * 100 + release */
  void *user_block;
  int32_t entity_count;
  MDA_ENTLIST *entity_list;
} MDA_MODEL_INFO;

typedef struct MDA_NAMED_VALUE {
  char name[32];
  uint32_t value[2];
} MDA_NAMED_VALUE;

/* The record header, the first 16 bytes of every record. */
typedef struct MDA_ENTITY_HEADER {
  DTF dtf;
  uint32_t type_index;
  MDA_PTR self;
  MDA_PTR owner;
} MDA_ENTITY_HEADER;

/* Module start-up, models. */
MSG_ID mda_Init(int flags);
/* Toolkit shutdown: deletes every model, in increasing number; stops at
** the first failure and returns it. */
MSG_ID mda_Cleanup(void);
MSG_ID mda_InitModelOptions(int flags, MDA_MODEL_OPTIONS *options);
MSG_ID mda_CreateModel(int flags, const MDA_MODEL_OPTIONS *options, int *model);
MSG_ID mda_DeleteModel(int flags, int model);
MSG_ID mda_SetCurrentModel(int model);
int mda_GetCurrentModel(void);
MSG_ID mda_GetModelInfo(int model, MDA_MODEL_INFO *info);
MDA_NAMED_VALUE *mda_SetNamedValue(int model, const char *name, uint32_t w0,
                                   uint32_t w1);
MDA_NAMED_VALUE *mda_GetNamedValue(int model, const char *name);
MSG_ID mda_ForEachEntity(int flags, int model, MDA_ENTITY_FN fn);
int mda_IsValidPtr(MDA_PTR ptr);
MSG_ID mda_ReservePointer(int flags, int model, MDA_PTR *ptr);
MSG_ID mda_AddCallback(int model, int event, MDA_CALLBACK fn);
MSG_ID mda_RemoveCallback(int model, int event, MDA_CALLBACK fn);
FILE *mda_SetDumpStream(FILE *stream);

/* Records and pointers. */
MSG_ID mda_NewRecord(int flags, int model, DTF dtf, void **record);
MSG_ID mda_CreatePointer(int flags, void *record, MDA_PTR *ptr);
MSG_ID mda_CreateEntity(int flags, int model, DTF dtf, void **record,
                        MDA_PTR *ptr);
MSG_ID mda_GetPtrType(MDA_PTR ptr, int *family, int *member);
/* Switch a locked record to another type of its model's definition: the
** record header, the pointer's slot and the record's entity-list chain
** follow, and the record is marked modified.  NOT_RWLOCKED when it is not
** locked; MDA_TYPE_NOT_IN_DDF (a status, not issued) for an unknown type. */
MSG_ID mda_SetPtrType(int flags, MDA_PTR ptr, DTF dtf);
MSG_ID mda_GetOwner(int flags, MDA_PTR ptr, MDA_PTR *owner);
MSG_ID mda_SetOwner(int flags, void *record, MDA_PTR owner);
MSG_ID mda_VisitFields(int flags, void *record, MDA_VISITOR visitor);

/* Locking. */
MSG_ID mda_LockEntity(int flags, MDA_PTR ptr, void **record);
MSG_ID mda_UnlockEntity(int flags, MDA_PTR ptr);
MSG_ID mda_MarkModified(int flags, MDA_PTR ptr);

/* Memory blocks hung on records (the allocator is in mda_mblock.h). */
MSG_ID mda_AddMemory(int flags, void *parent, void *data, void *holder);
MSG_ID mda_StrDup(int flags, void *parent, const char *text, void *holder);
void mem_Zero(size_t count, void *address);
void mem_Fill32(size_t count, uint32_t value, void *address);

/* Array blocks of 2 to 4 dimensions: the address handed back is the
** level-1 row-pointer table, so a[i][j] indexes the elements. */
MSG_ID mda_AllocArray(int flags, void *parent, int elsize, void *out, int n,
                      ...);
MSG_ID mda_ReallocArray(int flags, void *parent, void *old, int elsize,
                        void *out, int n, ...);

/* Pointer maps. */
MSG_ID mda__CreatePtrMap(int flags, int value_size, MDA_PTRMAP **map);
MSG_ID mda__PtrMapPut(MDA_PTRMAP *map, MDA_PTR ptr, const void *value);
MSG_ID mda__PtrMapGet(MDA_PTRMAP *map, MDA_PTR ptr, void *value);
MSG_ID mda__FreePtrMap(MDA_PTRMAP *map);

/* Entity lists. */
MSG_ID mda_CreateEntityList(int flags, int types, MDA_ENTLIST **list);
MSG_ID mda_AddToEntityList(MDA_ENTLIST *list, int type, MDA_PTR ptr);
MSG_ID mda_RemoveFromEntityList(MDA_ENTLIST *list, int type, MDA_PTR ptr);
MSG_ID mda_NextEntity(MDA_ENTLIST *list, int type, MDA_PTR *ptr);
MSG_ID mda__FreeEntityList(MDA_ENTLIST *list);

/* Delete and copy. */
MSG_ID mda_DeleteEntity(int flags, MDA_PTR ptr);
MSG_ID mda_CopyEntity(int flags, int model, MDA_COPY_FILTER filter,
                      void *source, void **copy);
MSG_ID mda_CopyRecord(int flags, int model, void *source, void **copy);

/* Parents and back pointers. */
MSG_ID mda_SetPtrField(MDA_PTR parent, MDA_PTR child, MDA_PTR *field);
MSG_ID mda_RemoveParent(MDA_PTR parent, MDA_PTR child);
MSG_ID mda_ReplacePtrField(MDA_PTR parent, MDA_PTR child, MDA_PTR *field);
MSG_ID mda_ReplaceChild(int flags, int count, const MDA_PTR *parents,
                        MDA_PTR old_child, MDA_PTR new_child);
MSG_ID mda_GetParentCount(int flags, MDA_PTR ptr, int *count);
MSG_ID mda_GetParents(int flags, MDA_PTR ptr, int *count, MDA_PTR **parents);
MSG_ID mda_RebuildBackPtrs(int flags, int model);
MSG_ID mda_CheckBackPtrs(int flags, int model);

/* The saved-model text file: "BEGIN_MODEL model ddf version release", one
** line "#number = type(values);" per entity in ascending number (values in
** the field walk's order, lines broken before column 79, texts quoted with
** backslash before '"' and '\\', a null pointer as NULL, another model's
** pointer as NULL with the CROSS_MODEL_PTR warning, doubles in 17 and floats
** in 9 significant digits so they read back bit for bit), "END_MODEL model".
**  - A text starts on a line of its own and stays on it unless that line
**    would pass 4096 characters; a longer text goes on over lines, each
**    piece but the last ending in a lone backslash right before the line
**    break.  The reader drops that backslash and line break (a backslash
**    of the text itself is written doubled, so it never makes the mark);
**    a line break of the text is written as it is and stays part of the
**    text.  So every text the save writes reads back, whatever its length.
**  - mda_SaveModel writes under a temporary name beside the file and
**    renames it over the file when whole: a failed save (FILE_WRITE_ERR,
**    or a lock's failure) leaves the old file as it was.  Only a regular
**    file is replaced; a link, device or folder of that name is OPEN_ERR.
**    Without MDA_SAVE_OVERWRITE an existing file is FILE_EXISTS.  With
**    MDA_SAVE_IN_PLACE the text is written over the file itself and the
**    file cut to its length: no rename, for scratch files rewritten often
**    (a rename over a file makes some file systems write it out at once);
**    still only a regular file is written, never through a link, and a
**    failed save leaves it empty.  With MDA_SAVE_QUIET a failure of the
**    file itself (OPEN_ERR, FILE_WRITE_ERR) is returned, not issued, with
**    errno saying why (and zvwrite_Last when the rule every written file
**    is opened by refused the name): for a file the caller can do
**    without and tells in its own words, so that no file I/O exception
**    ends the run for it.
**  - mda_RestoreModel reads an untrusted file: a line longer than 32767
**    characters, a value that is not what its field takes, a negative count
**    or one that the rest of the file cannot hold, a record number given
**    twice or far beyond what the file can describe (more than 64 times its
**    size in bytes), a pointer to another model or to a number that no
**    record of the file holds, a record after END_MODEL or a file without
**    END_MODEL are refused (SAVED_FILE_BAD naming file and line, or
**    FILE_READ_ERR); every failure leaves the model empty.
**  - mda_SaveEntities saves the given entities of the first one's model
**    and all that they reach through pointer fields. */
#define MDA_SAVE_NOTHING   0x40000
#define MDA_SAVE_OVERWRITE 0x200000
#define MDA_SAVE_IN_PLACE  0x400000
#define MDA_SAVE_QUIET     0x800000
MSG_ID mda_SaveModel(int flags, const char *file, int unused, int *model);
MSG_ID mda_RestoreModel(int flags, const char *file, int unused, int *model);
MSG_ID mda_SaveEntities(int flags, const char *file, int count, const MDA_PTR *ptrs);

/* Records held in memory.  A model with a block file keeps the stored
** form of a record (the chain encoded as the block file holds it, not a
** copy of the record's blocks) in memory, cut from chunks of 2 MB that the
** process keeps for the records (no allocation of its own per record), while
** the stored forms held by every model of the process fit the record
** budget; a record that does not fit (nor fits the room its held form
** already has) is written to the model's block file as before, and one
** written there stays there.  So a run holds at most the budget in stored
** forms, whatever the size of its drawings; the chunks a deleted model's
** forms leave are kept for the next model's (a second drawing of a run
** then takes no fresh memory for them), never more than the budget.  The
** budget is the setting
** MDA_RECORD_MEMORY_SETTING in megabytes (tk_GetEnv: a named setting, else
** the environment), read by mda_Init; unset or not a plain count it is
** MDA_RECORD_MEMORY_DEFAULT; 0 sends every record to the block file.
**
** Chosen by measurement (bench/README.md, "Records held in memory"): the
** block file costs a positioned write of zeros for every 4 KB it grows,
** one more as a block leaves its cache and a read when it comes back,
** and a larger cache or a swap folder on tmpfs did not make it cheaper;
** stored copies of whole records (an in-memory model) hold about twice
** the bytes of the encoded form and cost one allocation per block.  The
** encoded form in one allocation costs a copy at each unlock and each
** lock, as the block file's cache did, and no system call. */
#define MDA_RECORD_MEMORY_SETTING "KAVRO_RECORD_MEMORY"
#define MDA_RECORD_MEMORY_DEFAULT 256
/* Sets the budget in bytes (a test's or a benchmark's; stored forms held
** already stay); the old budget. */
size_t mda_SetRecordMemory(size_t bytes);
/* Bytes the held stored forms take now, their heads counted. */
size_t mda_RecordMemoryHeld(void);

/* Consistency checks (print to the dump stream).  mda_CheckMemory prints
** every fault of a record's chain and returns the id of the first one it
** printed (BAD_MBLOCK or DBG_BADMEMREF), 0 for a sound chain; it stops at
** a block without its "KLBM" tag or one it has met before (a loop), and
** reads a link variable only where it lies inside a block of the chain. */
MSG_ID mda_CheckDBlocks(int flags, MDA_PTR ptr);
MSG_ID mda_CheckMemory(int flags, void *record);

/* ---- Debug commands ----------------------------------------------------
** Small commands that print the database's state to the dump stream
** (mda_SetDumpStream), check it, save parts of it and edit an entity field
** by field.  Nothing in the programs calls them.
**  - Each returns 0 at once for a null pointer, model 0 or a null text.
**  - A model not in use: the INVALID_MODEL text is printed to the dump
**    stream (not issued) and its id returned; a pointer of such a model
**    likewise.  A number that names no entity prints MDA_DBG_NOENTITY and
**    is not a failure, except for the save and check commands, which
**    print the INVALID_PTR text and return its id.
**  - Otherwise each returns the first failing status of what it calls
**    (lock, unlock, save, check) and goes on with the rest; every lock it
**    takes is given back on every path, so mda_dbgCountLocked is the same
**    before and after any command.
**  - mda_dbgPrintEntity and the editor lock for writing; the others that
**    need the record lock for reading.
**  - mda_dbgSaveList reads at most MDA_DBG_LIST_MAX items, separated by
**    blanks, tabs or commas: decimal, or hexadecimal after the prefix
**    MDA_DBG_HEX (either case of the x), each a whole 32-bit value.  An
**    item that does not convert or names no entity is reported and
**    skipped; one item more is reported and ends the reading.  Nothing
**    valid: a note, nothing written, 0.  The three save commands save with
**    MDA_SAVE_OVERWRITE and so inherit the save's rules.
**  - mda_dbgPrintMemory stops at a block without its tag and at one met
**    before, reads a link variable only where it lies inside a block of
**    the chain, and prints DBG_BADMEMREF (the result) for each of these
**    and for a link variable that does not hold the next block's data
**    address.
**  - The editor (mda_dbgEditEntity) reads its answers from standard input,
**    one line each, as untrusted text.  A line longer than
**    MDA_DBG_ANSWER_MAX characters, or one holding a zero byte, is read to
**    its end and refused whole; the end of input ends the edit as 'd'
**    does.  An integer or character must be a whole decimal number within
**    its type (a character -128 to 255); a float or double a whole
**    finite floating-point number within its type's range (no infinity or
**    NaN); an fstring is cut to one character less than the field, so
**    that it always ends in a terminator; a pointer must name a live
**    entity of a model in use, or be the null pointer (any form whose
**    entity number is 0).  A refused
**    answer keeps the value and prints a note.  A cancelled edit also puts
**    the parents of the pointers it changed back as they were, so that
**    they match the record that comes back.
** The texts of the commands: */
#define MDA_DBG_HEX          "0x"
#define MDA_DBG_LIST_MAX     32
#define MDA_DBG_ANSWER_MAX   1023
#define MDA_DBG_NOENTITY     "No entity %<PTR> (%<PTR2>).\n"
#define MDA_DBG_ENTITY       "Entity %<PTR> (%<PTR2>), owner %<PTR>\n"
#define MDA_DBG_TYPE         "Type %<TF> %s, %u bytes\n"
#define MDA_DBG_PARENTS      "Parents:"
#define MDA_DBG_PARENT       " %<PTR>"
#define MDA_DBG_NOPARENTS    " none"
#define MDA_DBG_LAYOUT       "%3d %6d %-9s %-28s desc %p field %p data %p\n"
#define MDA_DBG_NONAME       "-"
#define MDA_DBG_SLOT         "Slot %<PTR> (%<PTR2>): type %<TF>, record %p, stored %s, flags %s, cache index %u, locks %u\n"
#define MDA_DBG_STORED_AT    "at offset %lu"
#define MDA_DBG_STORED_COPY  "copy at %p"
#define MDA_DBG_STORED_NONE  "none"
#define MDA_DBG_STORED_HELD  "held in memory at %p"
#define MDA_DBG_FLAGNAMES    {"cached", "locked", "modified", "free", "reserved", "release", "created", "held"}
#define MDA_DBG_CACHE_ENTRY  "Entry %d: model %d, number %ld\n"
#define MDA_DBG_CACHE_TOTAL  "Cache of model %d: %d entries, %d in use\n"
#define MDA_DBG_BLOCK        "Block %d at %p: kind %u, size %u\n"
#define MDA_DBG_ARRAY        "  array: self %p, %d dimensions %d %d %d %d, element size %d, %d row pointers, head %d bytes\n"
#define MDA_DBG_LINK         "  next %p, link variable %p\n"
#define MDA_DBG_BADLINK      "  the link variable holds %p, not the next block's data %p\n"
#define MDA_DBG_STRAYLINK    "  the link variable lies outside the chain: not read\n"
#define MDA_DBG_NOTAG        "  no \"KLBM\" tag: the chain is not followed further\n"
#define MDA_DBG_LOOP         "  the next block is block %d again: the chain loops\n"
#define MDA_DBG_MEMTOTAL     "Total: %u bytes in %d blocks\n"
#define MDA_DBG_NAMED_HEAD   "Named values of model %d:\n"
#define MDA_DBG_NAMED        "  %-31s 0x%08x 0x%08x\n"
#define MDA_DBG_MODEL        "Model %d \"%s\": definition %s, version %d, %d entities, back pointers %s\n"
#define MDA_DBG_MODEL_LINE   "%2d %-39s %8d entities %6d free %6d locked\n"
#define MDA_DBG_UNNAMED      "(unnamed)"
#define MDA_DBG_LIST_BAD     "Item \"%.*s\" is not a number: skipped.\n"
#define MDA_DBG_LIST_NOPTR   "Item \"%.*s\" names no entity: skipped.\n"
#define MDA_DBG_LIST_MANY    "More than %d items: the rest is not read.\n"
#define MDA_DBG_LIST_NONE    "No entity to save.\n"
#define MDA_DBG_EDIT_HELP \
  "For each field: Enter keeps the value, a new value replaces it, 'n' goes\n" \
  "to the next field, 'd' ends the edit keeping the changes, 'c' cancels it.\n" \
  "A pointer is model:number, a hexadecimal value after " MDA_DBG_HEX ", or a decimal\n" \
  "value; 0 is none.\n"
#define MDA_DBG_EDIT_PROMPT  "%s%s = %s ? "
#define MDA_DBG_EDIT_PROMPTP "%s%s = %<PTR> ? "
#define MDA_DBG_EDIT_NULL    "NULL"
#define MDA_DBG_EDIT_BADNUM  "Value kept: \"%s\" is not a %s value.\n"
#define MDA_DBG_EDIT_NOPTR   "Value kept: \"%s\" names no entity.\n"
#define MDA_DBG_EDIT_LONG    "Value kept: the answer is longer than %d characters.\n"
#define MDA_DBG_EDIT_ZERO    "Value kept: the answer holds a zero byte.\n"
#define MDA_DBG_EDIT_CUT     "Text cut to %d characters.\n"
#define MDA_DBG_EDIT_FAILED  "Value kept: the change failed.\n"
#define MDA_DBG_EDIT_CANCEL  "Edit cancelled: the changes are dropped.\n"
#define MDA_DBG_EDIT_SHARED  "Entity %<PTR> stays locked by another holder; the changes go at its last unlock.\n"

#define MDA_DBG_DETAIL 1   /* mda_dbgPrintModels: a line of figures each */
MSG_ID mda_dbgSaveList(int flags, const char *file, const char *text);
MSG_ID mda_dbgSaveEntity(int flags, const char *file, MDA_PTR ptr);
MSG_ID mda_dbgSaveModel(int flags, const char *file, int model);
MSG_ID mda_dbgPrintModels(int flags);
MSG_ID mda_dbgPrintModel(int flags, int model);
MSG_ID mda_dbgPrintEntity(int flags, MDA_PTR ptr);
MSG_ID mda_dbgPrintLayout(int flags, MDA_PTR ptr);
MSG_ID mda_dbgPrintSlot(int flags, MDA_PTR ptr);
MSG_ID mda_dbgPrintLocked(int flags, int model);
MSG_ID mda_dbgPrintCache(int flags, int model);
MSG_ID mda_dbgPrintMemory(int flags, void *record);
MSG_ID mda_dbgPrintNamedValues(int flags, int model);
int mda_dbgCountLocked(int flags, int model);
MSG_ID mda_dbgCheckEntity(MDA_PTR ptr);
MSG_ID mda_dbgCheckModel(int flags, int model);
MSG_ID mda_dbgEditEntity(int flags, MDA_PTR ptr);

#endif
