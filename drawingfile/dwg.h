/*
** dwg.h -- the drawing-file library: an in-memory drawing store with its
** own memory, streams, record lists, handles and paged file input, read
** from and written to DWG files.  This is the library's one public
** header; the DWG exchange and the tests use nothing else.  The modules
** below drawingfile/ (core, drawing, read, dxfin, dxfout, dwg12, dwg13) share
** their internal workers through drawingfile/core/dwg_int.h.
**
** The sections follow the order in which the library is built:
**   1. types, limits and error codes
**   2. library state, start-up and shutdown
**   3. memory and the host's hooks
**   4. code pages
**   5. paged file input
**   6. handles, dates and small utilities
**   7. record lists
**   8. the handle index
**   9. memory streams and typed stream items
**  10. the release-13 bit reader and object map
**  11. drawing slots (the parts of a drawing's context that the spine uses)
**  12. table and object records
**  13. the header record
**  14. symbol tables, classes and objects
**  15. drawings: slots, new drawings, standard records, shapes, closing
**  16. entities: buffers and entity lists
**  17. the release-13 writer: bit writer, check values, object map writer,
**      trailing sections, entity preparation, table and object writers
**  19. reading entities
**  20. saving: table references, output slots, the emitters, the save
**      driver and the entity-kind filter
**  21. the pre-R13 DWG writer
**  22. writing DXF: the group writers
**  23. reading DWG files: the file head, the header variables, tables,
**      blocks, classes and objects
**  24. opening drawing files: the phases, the table drivers and extended
**      data on reading
** and later sections add the other writers.
**
** Conventions: operations return an int16_t 1 for success and 0 for
** failure and leave the reason in dwg_ErrorCode (section 1); operations
** that return an index give -1 when there is none, those that return a
** pointer give null.  The library never prints: it reports through its
** error code and the host's hooks.  One thread uses it at a time.
**
** Decisions taken here, once:
**  - Memory is the heap.  "Locked" blocks (dwg_Alloc/dwg_Free) and
**    "fixed" blocks (dwg__AllocFixed/dwg_MemFree) are the same kind of
**    block under two names; every block comes zero-filled, so no field of
**    a record the library writes is ever left unset.  Records follow
**    their real fields on 64 bits (pointers are 8 bytes).
**  - The published constants (version marks, code-page names) live in one
**    table, drawingfile/core/dwg_consts.cpp; drawingfile/README.md names
**    the source of each value.
**  - The library's built-in handle constants (the no-reference handle and
**    the handle seed) are all zero.  A new drawing throws its first handle
**    away, so its records still start at 1.
**  - dwg_ErrorMessage gives a text for every code from 0 to DWG_ERR_LAST
**    (codes that nothing sets say so) and one generic text for any other
**    code.
**  - dwg_Init refuses a page count below 1 and a page size that is not a
**    power of two below 32768 (error 6), and refuses to start twice
**    (error 6): the host shuts the library down before it starts it again.
**    When the state itself cannot be allocated the error is 7, so that a
**    failed start-up never leaves the code of an earlier success behind.
**  - Hexadecimal handle texts are upper case; the zero handle is "0".
**    dwg_HexToHandle refuses more than 16 digits and dwg_HexToBytes never
**    changes the caller's text.
**  - The search path of the default find-file hook is the environment
**    variable KAVRO_DWG_PATH, split at ';'; '/' is the path separator and
**    '\' the alternative one.
**  - The page cache retries a failed platform read DWG_READ_RETRIES times
**    (calling the page-wait hook before each retry); then the read fails
**    with error 204, the end flag set and dwg_ErrorOffset at the page.
**    A seek before offset 0 is refused (error 205).  The cache opens files
**    for reading only, and only regular files: nothing in the library
**    writes through it.
**  - dwg_FileGets takes the size of its buffer (the text and its NUL), as
**    fgets does, and gives null when the end of the file comes before any
**    byte of a line.
**  - dwg_VectorAngle uses the exact pi; dwg_IsOffHorizontal counts
**    directions up to exactly 15 and from exactly 165 degrees (either
**    sense) as horizontal.
**  - List nodes carry their size beside the link fields (a record kept in
**    a list begins with a dwg_ListNode), so that a read never passes a
**    node's bytes.  A cursor standing on a node that is unlinked moves to
**    the node behind the unlinked chain: it never outlives its node.
**  - The handle index keeps pointers (the list nodes) as values.  Its
**    operations take the slot only; the root is the drawing's.  An
**    insertion takes the nodes its splits may need before it changes
**    anything, so it either inserts or changes nothing (5, error 173).
**  - A block opened for writing gives back the pages it held.
**  - The bit reader checks every read against the object's data: a read
**    past it, an H count above 8, extended data past work buffer 1, a TV
**    longer than the caller's room or the object, a size beyond the file
**    fail the object with 205 and the file offset of the read; every
**    later read of the object gives 0 (dwg_BitsFailed tells).  Work
**    buffer 3 holds the largest first chunk a two-unit size announces.
**  - Relative handles: codes 2-5 are absolute (with no bytes the null
**    handle); codes 6 and 8 with no bytes are base + 1 and base - 1; the
**    other codes read as base plus or (12) minus their bytes, or without
**    bytes base + 1 (codes below 8) and base - 1.  The library's null and
**    no-handle constants are all zero.
**  - dwg_ReadObjectHeader gives -1 for a damaged object and leaves the
**    file at the next object; dwg_BuildObjectMap gives 1 or 0.  The object
**    map is one array of records in handle order (a map out of order is
**    sorted), searched by halving: a lookup costs log n in any order.
**    Its check values are not verified.
*/
#ifndef ZV_DRAWINGFILE_DWG_H
#define ZV_DRAWINGFILE_DWG_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

/* ==== 1. Types, limits and error codes ================================= */

/* A drawing slot, 1 to 59 (0 is never handed out). */
typedef int16_t dwg_Slot;
/* Version code: the index 0..5 of the file's version mark (5 is the
** release-13 form), -1 when no mark is known. */
typedef int16_t dwg_VersionCode;

/* A handle: 8 bytes, big-endian (b[0] most significant), compared as an
** unsigned 64-bit number.  All zero means "no handle". */
typedef struct dwg_Handle {
  uint8_t b[8];
} dwg_Handle;

#define DWG_SLOTS            60      /* slot table size (slots 1..59) */
#define DWG_VERSIONS         6       /* known version marks */
#define DWG_VERSION_R13      5
#define DWG_CODEPAGES        33      /* code-page numbers 0..32 */
#define DWG_CODEPAGE_TABLES  50      /* most code-page tables one set holds */
#define DWG_CODEPAGE_NAME_SIZE 16    /* room for any code-page name */
#define DWG_WORK_SMALL       16384   /* work buffers 1 and 2 */
#define DWG_WORK_LARGE       65520   /* work buffer 4 */
/* Work buffer 3 holds one object's first chunk: up to 65535 bytes (the
** most a two-unit size can announce) and its two check bytes. */
#define DWG_OBJECT_BUFFER    65537
#define DWG_CALLBACKS        36      /* reading-callback entries (0 unused) */
#define DWG_CACHE_FILES      60      /* files open at once in the cache */
#define DWG_CACHE_PAGES      4       /* most pages per file */
#define DWG_READ_RETRIES     8       /* retries of a failed platform read */
#define DWG_FIND_PATH_SIZE   256     /* result of the find-file hook */
#define DWG_HEX_SIZE         17      /* a handle's hex text and its NUL */
#define DWG_FAIL_DETAIL      320     /* dwg_GlobalState.fail_detail */
#define DWG_PATH_VARIABLE    "KAVRO_DWG_PATH"

/* Error codes of dwg_ErrorCode that the spine sets or that every later
** part shares.  The codes of one operation are listed with it. */
#define DWG_ERR_NONE          0
#define DWG_ERR_NO_SLOT       1      /* every slot in use */
#define DWG_ERR_OPEN          3      /* a file cannot be opened */
#define DWG_ERR_CACHE_START   6      /* the paged file input cannot start */
#define DWG_ERR_MEMORY        7      /* state, side records, contexts */
#define DWG_ERR_VERSION       8      /* an unknown version mark */
#define DWG_ERR_WORK1         9
#define DWG_ERR_WORK2         10
#define DWG_ERR_WORK3         11
#define DWG_ERR_WORK4         12
#define DWG_ERR_ENTITY_STORE  129    /* an entity or its data cannot be stored */
#define DWG_ERR_NO_READ_STREAM  162  /* a record has no stream to read */
#define DWG_ERR_NO_WRITE_STREAM 163  /* a record has no stream to write */
#define DWG_ERR_BITS_TOO_LONG 167    /* a block too long for the bit reader */
#define DWG_ERR_DUPLICATE     172    /* a handle already in the drawing */
#define DWG_ERR_INDEX         173    /* the handle index cannot take one */
#define DWG_ERR_WORK_RECORD   181    /* a work record cannot be allocated */
#define DWG_ERR_CODEPAGE_OPEN 182    /* code-page data: open or memory */
#define DWG_ERR_CODEPAGE_DATA 183    /* code-page data: damaged */
#define DWG_ERR_READ          204    /* a read failed after its retries */
#define DWG_ERR_DAMAGED       205    /* damaged or inconsistent data */
#define DWG_ERR_TOO_LARGE     206    /* a position or size too large */
#define DWG_ERR_NOT_BUILT     207    /* not available in this build */
#define DWG_ERR_DXF_INPUT     208    /* DXF is not read by this library */
#define DWG_ERR_BLOCK_FRAME   209    /* entities not framed by BLOCK/ENDBLK */
#define DWG_ERR_WRITE         210    /* a write to the output file failed */
#define DWG_ERR_MARK_LAYOUT   211    /* a pre-R13 version mark its head contradicts */
/* Pre-R13 blocks whose entities cannot be read whole (the offset names
** the record concerned): entities that end before their ENDBLK, block
** data outside the block section, two BLOCK table records naming the same
** data, data that do not begin with a BLOCK entity, records of the block
** section in no block, entities in the own data of a block marked as an
** external reference, block data that no BLOCK table record names, an
** INSERT or DIMENSION whose block no record holds (an erased record, or
** none). */
#define DWG_ERR_BLOCK_CUT     212
#define DWG_ERR_BLOCK_OUTSIDE 213
#define DWG_ERR_BLOCK_SHARED  214
#define DWG_ERR_BLOCK_OTHER   215
#define DWG_ERR_BLOCK_ORPHANS 216
#define DWG_ERR_BLOCK_XREF    217
/* A release-13 object whose own handle is not the one the object map
** places where it stands (or an object of type 0 there): objects swapped,
** one copied over another, map offsets copied.  The offset names the
** object; dwg_State->misplaced tells the handles. */
#define DWG_ERR_MISPLACED     218
#define DWG_ERR_BLOCK_UNNAMED 221
#define DWG_ERR_BLOCK_NONE    222
/* A pre-R13 head whose sections and tables overlap, leave bytes between
** them (version codes below 4) or do not begin and end at their markers
** (code 4); a pre-R13 entity record whose stated length runs past its
** own data, over the records behind it. */
#define DWG_ERR_HEAD_AREAS    220
#define DWG_ERR_RECORD_LENGTH 223
/* Two pre-R13 entity records that carry one handle: a record copied over
** another. */
#define DWG_ERR_HANDLE_TWICE  224
/* A release-13 INSERT, MINSERT or DIMENSION whose block reference names an
** object of another kind than a BLOCK_HEADER: a handle gone wrong, which
** would file the entity under another block or none (the other references
** take their defaults: notice 247).  The offset names the entity. */
#define DWG_ERR_REF_KIND      225
/* A release-13 INSERT, MINSERT or DIMENSION whose block reference is null
** or names a handle no object has, or a space block (*MODEL_SPACE,
** *PAPER_SPACE): the entity would be filed with another record or none
** (the other references take their defaults: notice 247).  The offset
** names the entity. */
#define DWG_ERR_REF_NONE      226
/* A release-13 BLOCK_HEADER that names no BLOCK entity, an object that is
** no BLOCK, or a BLOCK another BLOCK_HEADER owns: the block would be filed
** under another name or none.  The offset names the BLOCK_HEADER. */
#define DWG_ERR_BLOCK_ENTITY  227
#define DWG_ERR_LAST          227

/* The library's error code (0 = none): every failing operation sets it;
** start-up and the top-level operations (open, save, new drawing, the
** deletes) reset it to 0.  Read it right after the call that failed. */
extern int32_t dwg_ErrorCode;
/* The file offset of the read that failed, -1 when the failure has none.
** Set with the error by the readers of file data (page cache, bit reader,
** object map); reset with the error code. */
extern int64_t dwg_ErrorOffset;
/* The system's error number (errno) of the file operation that failed,
** 0 when the failure came from no system call (a refused name, a size
** the form cannot hold).  Set with 3 (DWG_ERR_OPEN) and 210
** (DWG_ERR_WRITE) by the output's open, writes, seeks, flush, close and
** rename; reset with the error code. */
extern int32_t dwg_ErrorSystem;

/* The text of an error code: a text for every code 0..DWG_ERR_LAST, one
** generic text for any other.  Never null. */
const char *dwg_ErrorMessage(int16_t code);

/* ==== 2. Library state, start-up and shutdown ========================== */

struct dwg_DrawingContext;
struct dwg_SideRecord;
struct dwg_EntityHeader;
struct dwg_EntityData;

/* Host hooks. */
typedef int16_t (*dwg_FindFileHook)(char *name, char *out);
typedef void (*dwg_NoticeHook)(int16_t notice);
typedef void (*dwg_PageWaitHook)(int16_t waiting);
typedef void (*dwg_SpareHook)(void);
typedef void (*dwg_ProgressHook)(int16_t percent);
typedef void (*dwg_EntityReadHook)(struct dwg_EntityHeader *header,
                                   struct dwg_EntityData *data);
/* Data-source hooks: the host's own source of the code-page data. */
typedef int16_t (*dwg_SourceOpenHook)(void);          /* 0 = failure */
typedef uint8_t (*dwg_SourceReadByteHook)(void);
typedef void (*dwg_SourceReadBlockHook)(void *buffer, int16_t count);
typedef void (*dwg_SourceCloseHook)(void);
/* An entry of a reading-callback table; each entry is cast to its own
** signature by the dispatch that calls it. */
typedef void (*dwg_AnyFunc)(void);

/* One entry of a code-page set's index tables (read, never used). */
typedef struct dwg_CodePageIndex {
  uint16_t key;
  uint32_t value;
} dwg_CodePageIndex;

/* The code-page tables loaded at start-up.  Page number p (2 or above)
** uses table p - 2; numbers 0 and 1 have none. */
typedef struct dwg_CodePageSet {
  uint8_t loaded;
  dwg_CodePageIndex *index1;        /* 100 entries */
  uint8_t *data1;                   /* 4229 bytes */
  dwg_CodePageIndex *index2;        /* 108 entries */
  uint8_t *data2;                   /* 4576 bytes */
  uint16_t page_count;              /* tables loaded, at most 50 */
  uint16_t **single;                /* per table: 256 common codes */
  uint16_t **keys;                  /* per table: pair_count codes >= 256 */
  uint16_t **values;                /* per table: their common codes */
  uint16_t pair_count[DWG_CODEPAGE_TABLES];
  uint16_t page_value[DWG_CODEPAGE_TABLES];
} dwg_CodePageSet;

/* How the DXF writer formats reals; start-up values in dwg_Init. */
typedef struct dwg_DxfNumberFormat {
  int16_t keep_negative_zero;       /* 1: "-" kept on a value written as 0 */
  double zero_threshold;            /* 5e-7 */
  double angle_tolerance;           /* 8.726646e-9 (5e-7 degrees) */
  int16_t digits;                   /* 6 */
  char fixed_format[10];            /* "%.6f" */
  char exponent_format[10];         /* "%.6E" */
  char integer_format[10];          /* "%6d" */
  double large_threshold;           /* 1000000.0 */
  int16_t force_z;                  /* 1: points write a zero z too */
} dwg_DxfNumberFormat;

struct dwg_BitState;

/* The DXF group just read (section 20): its code and its value by the
** code's type.  The text of every group, as read, stands in work buffer 4
** (dwg_DxfText). */
typedef struct dwg_DxfGroup {
  uint16_t code;
  double real;                      /* real codes */
  int16_t value16;                  /* 16-bit codes */
  int32_t value32;                  /* 32-bit codes */
  dwg_Handle handle;                /* handle codes; null when refused */
  int16_t chunk_length;             /* 1004 of a binary file: its bytes */
  uint8_t handle_refused;           /* the handle text had over 16 digits */
} dwg_DxfGroup;

/* The names a DXF record leaves for its caller, who turns them into
** handles: each at most 32 characters and a NUL. */
typedef struct dwg_DxfNames {
  char layer[33];
  char linetype[33];
  char text_style[33];
  char block[33];
  char dimstyle[33];
  char shape[33];
  char mlinestyle[33];
  char table_linetype[33];          /* group 6 of a LAYER record */
} dwg_DxfNames;

/* What an object found where the object map places another tells beside
** its own offset (DWG_ERR_MISPLACED): the handle the map places there
** (null when it places none), the object's own handle and type, where the
** map places that handle (-1 when it lacks it), and whether the object
** that stands there has that handle too (the object stands twice). */
typedef struct dwg_Misplaced {
  dwg_Handle wanted;
  dwg_Handle found;
  int32_t type;
  int64_t found_at;
  uint8_t twice;
} dwg_Misplaced;

/* The library state: one instance from dwg_Init to dwg_Term.  Fields that
** belong to one reader or writer are added by that part. */
typedef struct dwg_GlobalState {
  dwg_FindFileHook find_file;
  dwg_NoticeHook notice;
  dwg_PageWaitHook page_wait;
  dwg_SpareHook spare;
  dwg_ProgressHook read_progress;
  dwg_ProgressHook write_progress;
  dwg_EntityReadHook entity_read;
  dwg_SourceOpenHook source_open;
  dwg_SourceReadByteHook source_read_byte;
  dwg_SourceReadBlockHook source_read_block;
  dwg_SourceCloseHook source_close;
  char name1[5];                    /* dwg_SetNames; nothing reads them */
  char name2[64];
  dwg_CodePageSet codepages;
  dwg_Handle no_reference;          /* a reference that names no record */
  dwg_Handle second_constant;       /* seeds the handle seed */
  dwg_Handle handle_seed;           /* the first handle of a new drawing */
  /* Work buffers: 1 is the extended-data buffer of the readers (its used
  ** length in xdata_length) and of the bit writer, 2 the output buffer of
  ** the bit writer, 3 the object buffer of the bit reader, 4 the object
  ** map writer's block buffer and the copy buffer of the writers. */
  uint8_t *work1;                   /* DWG_WORK_SMALL */
  uint8_t *work2;                   /* DWG_WORK_SMALL */
  uint8_t *work3;                   /* DWG_OBJECT_BUFFER */
  uint8_t *work4;                   /* DWG_WORK_LARGE */
  uint16_t xdata_length;
  dwg_AnyFunc read_callbacks_dwg[DWG_CALLBACKS];
  dwg_AnyFunc read_callbacks_dxf[DWG_CALLBACKS];
  int16_t output_buffer_size;
  dwg_DxfNumberFormat dxf_number;
  /* The bit reader in use and the slot whose file its refill reads. */
  struct dwg_BitState *bits;
  dwg_Slot bits_slot;
  /* The node of the BLOCK record that dwg_BlockNext returned last. */
  struct dwg_ListNode *current_block;
  /* The object stream that dwg_ReadStreamHandle reads, null when none. */
  struct dwg_StreamData *object_stream;
  /* The elevation the DXF entity writer takes from the data buffer. */
  double current_elevation;
  /* The bit writer in use and the slot it belongs to (section 17). */
  struct dwg_BitWriter *writer;
  dwg_Slot writer_slot;
  /* The write cursor of the emitters (section 20) and the end it never
  ** passes; an emitter that would pass it writes nothing and sets
  ** write_overflow. */
  uint8_t *write_cursor;
  uint8_t *write_end;
  uint8_t write_overflow;
  /* The packed extended data of the entity being written (section 20):
  ** pack_length bytes of a buffer of pack_room bytes, grown as needed. */
  uint8_t *pack;
  uint32_t pack_room;
  uint32_t pack_length;
  /* The running viewport number of the pre-R13 writer. */
  uint16_t viewport_number;
  /* What the table-reference resolvers found last (section 20). */
  struct dwg_OutputRefs *refs;
  /* The sub-entities of the complex entity just read (DWG_SUB_*). */
  dwg_Handle entity_subs[3];
  /* The record read cursor of the pre-R13 readers (section 23) and the
  ** end it never passes; a take that would pass it reads nothing and
  ** sets read_overflow. */
  const uint8_t *read_cursor;
  const uint8_t *read_end;
  uint8_t read_overflow;
  dwg_Slot read_slot;               /* the drawing whose record it reads */
  /* What the release-13 block-record reader leaves for the BLOCK entity
  ** reader: the base point and the external-reference path of the block
  ** just read (DWG_BLOCK_PATH bytes). */
  double block_base[3];
  char block_path[257];
  /* APPID records read since the library started. */
  uint32_t appid_count;
  /* The DXF reader's (section 20): the group just read, the names of the
  ** record just read, its drawing, and whether the record's extended data
  ** outgrew work buffer 1 (its later items are dropped). */
  dwg_DxfGroup group;
  dwg_DxfNames names;
  dwg_Slot dxf_slot;
  uint8_t xdata_full;
  /* The open (section 24): its continue flag, set at the start of every
  ** open (the phases run while it is set), and the first six bytes of the
  ** file it opened last (the mark of a version it does not read). */
  uint8_t read_continue;
  char file_mark[7];
  /* The error behind the phase that failed the last open (205 for damaged
  ** data), which dwg_ErrorCode gives as the phase's own code; 0 none. */
  int32_t open_cause;
  /* What the last failure names beyond its code's text (the head fields
  ** and areas of a head that disagree, the record and block of a block
  ** reference that no record holds): "" when nothing.  Every failure set
  ** afresh clears it. */
  char fail_detail[DWG_FAIL_DETAIL];
  /* The handles of the object that stood where the object map places
  ** another, when that failed the last open (open_cause 218). */
  dwg_Misplaced misplaced;
  /* The length of the file whose head was read last, and the length its
  ** head calls for: the fixed head of its release, then the farthest end
  ** of the sections and tables the head names (0 before a head is read).
  ** A head that fails with the file shorter than that is one of a file
  ** cut short (or a head whose places are damaged). */
  int64_t head_file_length;
  int64_t head_extent;
  /* The extended-data parser (section 24): its place in work buffer 1,
  ** the bytes left in the current application block (release 13), and
  ** the target of the last application or layer value (older files: an
  ** index, also as a handle of that value). */
  uint32_t xdata_cursor;
  uint32_t xdata_block_left;
  uint16_t xdata_index;
  dwg_Handle xdata_handle;
  /* The record a reading notice is given for (section 19), for the host's
  ** notice hook to read while it runs: its handle (null when the record
  ** has none) and its file offset (-1 when it has none). */
  dwg_Handle notice_handle;
  int64_t notice_offset;
  /* The kind of that record, where the notice tells one
  ** (DWG_NOTICE_KIND_*), else 0. */
  uint16_t notice_kind;
  /* A value the notice tells of that record (a handle found, a count of
  ** bytes), where it tells one, else 0. */
  uint64_t notice_value;
  /* The object type of that handle found where the notice tells of an
  ** object of another kind than a reference calls for, else 0. */
  uint16_t notice_type;
} dwg_GlobalState;

/* The state, null when the library is not started. */
extern dwg_GlobalState *dwg_State;
/* One drawing context per slot (null = free); slot 0 is never used. */
extern struct dwg_DrawingContext *dwg_Slots[DWG_SLOTS];
/* The side-record table (60 pointers), allocated by dwg_Init and handed
** to the host through its argument side_table_out. */
extern struct dwg_SideRecord **dwg_SideRecords;

/* Starts the library.  page_count and page_size set the paged file input
** (at most 4 pages a file are used); output_buffer_size is the stream
** buffer of each output file; unused1 and unused2 are not read.  The
** code-page tables come from the table file codepage_name (mode 0), from
** the data-source hooks (mode not 0), or not at all (null name, mode 0).
** 1, or 0 with the error of the step that failed (7 state or side table,
** 6 paged input, 11/12/9/10 work buffers 3/4/1/2, 182/183 code pages);
** a failed start-up has released everything it took. */
int16_t dwg_Init(int16_t page_count, int16_t page_size,
                 int16_t output_buffer_size, int16_t unused1, int16_t unused2,
                 struct dwg_SideRecord ***side_table_out,
                 const char *codepage_name, int16_t codepage_mode);
/* Shuts the library down (the host closes its drawings first).  Does
** nothing when the library is not started. */
void dwg_Term(void);

/* The index 0..5 of a version mark ("AC1012" gives 5), -1 when the text
** is none of the six. */
int16_t dwg_VersionIndex(const char *mark);
/* The mark of a version code, null outside 0..5. */
const char *dwg_VersionMark(int16_t code);
/* The release of a published DWG version mark ("AC1015" gives "2000",
** "AC2.10" "2.10"; mark may run on behind it), null for a mark
** the library does not know; *order is -1 for a release before those
** read, 1 for one after them (an unknown AC10nn mark by its number), 0
** otherwise. */
const char *dwg_ReleaseOfMark(const char *mark, int16_t *order);

int16_t dwg_SetOutputBufferSize(int16_t size);
/* Copies the two name texts (cut to their fields). */
void dwg_SetNames(const char *name1, const char *name2);
/* Hook setters: used after dwg_Init (they store into the state). */
void dwg_SetFindFileHook(dwg_FindFileHook hook);
void dwg_SetNoticeHook(dwg_NoticeHook hook);
void dwg_SetPageWaitHook(dwg_PageWaitHook hook);
void dwg_SetSpareHook(dwg_SpareHook hook);
void dwg_SetReadProgressHook(dwg_ProgressHook hook);
void dwg_SetProgressHook(dwg_ProgressHook hook);
void dwg_SetEntityReadHook(dwg_EntityReadHook hook);

/* ==== 3. Memory and the host's hooks =================================== */

/* A block of size bytes, zero-filled, or null.  Sets no error code. */
void *dwg_Alloc(uint32_t size);
/* Gives back a block of dwg_Alloc (null is ignored).  1. */
int16_t dwg_Free(void *block);
/* Gives back a fixed block (list and index nodes, stream data blocks,
** record lists; null is ignored).  1. */
int16_t dwg_MemFree(void *block);
/* How many of the library's allocations have failed since the process
** began.  An operation that failed while the count grew ran out of memory,
** whatever code its failure left (a record that could not be stored, a
** list or index that could not take one). */
int64_t dwg_AllocFailures(void);

/* Data-source hooks: used before dwg_Init, which copies them. */
void dwg_SetOpenHook(dwg_SourceOpenHook hook);
void dwg_SetReadByteHook(dwg_SourceReadByteHook hook);
void dwg_SetReadBlockHook(dwg_SourceReadBlockHook hook);
void dwg_SetCloseHook(dwg_SourceCloseHook hook);

/* The default find-file hook: turns '\' in name into '/' (in place), and
** when the name has no '/', is not in the current directory and has no
** ':', looks for it in the directories of KAVRO_DWG_PATH.  out (256
** bytes, never written past) receives the path found, else the name.
** 1 when a regular file was found, else 0 (callers ignore it). */
int16_t dwg_FindFileDefault(char *name, char *out);

/* ==== 4. Code pages ==================================================== */

/* Loads the code-page tables from the table file name (mode 0) or through
** the data-source hooks (mode not 0).  1, or 0 with 182 (cannot open, or
** the tables cannot be allocated) or 183 (no header, a page count above
** 50, a table file that ends early); nothing stays loaded after 0. */
int16_t dwg_LoadCodePages(const char *name, int16_t mode);
void dwg_FreeCodePages(void);
/* The number of a code-page name (whole text, case matters): 1, or 0. */
int16_t dwg_CodePageNumber(const char *name, uint16_t *out);
/* The name of code page 0..32 into out (DWG_CODEPAGE_NAME_SIZE bytes):
** 1, or 0 for any other number. */
int16_t dwg_CodePageName(int16_t number, char *out);
int16_t dwg_CodePageCount(void);
/* Code of page to common code and back: 1, or 0 (out unchanged) when no
** table is loaded for the page or the code has no counterpart. */
int16_t dwg_CodeToCommon(int16_t page, uint16_t code, uint16_t *out);
int16_t dwg_CommonToCode(uint16_t common, int16_t page, uint16_t *out);

/* ==== 5. Paged file input ============================================== */

/* One page of an open file. */
typedef struct dwg_CachePage {
  uint8_t *buffer;
  int32_t offset;                   /* file offset held, -1 when empty */
  uint16_t held;                    /* bytes held */
  uint32_t stamp;                   /* last use, UINT32_MAX when never */
} dwg_CachePage;

/* One open file of the page cache. */
typedef struct dwg_FileEntry {
  int32_t os_position;              /* where the last page read left the file */
  int32_t page_offset;              /* file offset of the current page */
  int32_t fd;                       /* -1 when the entry is free */
  int32_t left;                     /* bytes of the page from the cursor on */
  uint16_t held;                    /* bytes the current page holds */
  uint8_t *cursor;                  /* the next byte */
  uint8_t *page;                    /* the current page's buffer */
  uint16_t eof;                     /* 1 when a read or fill met the end */
  uint16_t mode;                    /* 'r' */
  int16_t current;                  /* index of the current page, -1 none */
  int32_t length;                   /* file length at open */
  dwg_CachePage pages[DWG_CACHE_PAGES];
} dwg_FileEntry;

/* Starts and stops the cache (dwg_Init and dwg_Term call them).  Init: 1,
** or 0 when the page size is not a power of two below 32768, the page
** count is below 1 or the table cannot be allocated. */
int16_t dwg_CacheInit(int16_t pages, int16_t page_size);
void dwg_CacheTerm(void);
/* Opens a regular file for reading (mode text beginning with 'r'): the
** entry, or null (no free entry, another mode, not a regular file, no
** memory, an empty file). */
dwg_FileEntry *dwg_FileOpen(const char *path, const char *mode);
/* Closes and frees the entry: the platform close's result (-1 for null). */
int32_t dwg_FileClose(dwg_FileEntry *file);
/* Moves to offset (origin 1: from the cursor, else absolute): 0, or -1
** when the target is before 0 (205) or beyond 2^31 - 1 (206). */
int32_t dwg_FileSeek(dwg_FileEntry *file, int32_t offset, int32_t origin);
/* The cursor's file offset. */
int32_t dwg_FileTell(const dwg_FileEntry *file);
/* Copies size * count bytes: count, also when the end of the file cut the
** copy short (the end flag tells). */
int32_t dwg_FileRead(void *buffer, uint32_t size, int32_t count, dwg_FileEntry *file);
/* The next byte; at the end 0 with the end flag set. */
int32_t dwg_FileGetc(dwg_FileEntry *file);
/* Puts a byte back before the cursor: 1, or 0 at offset 0. */
int32_t dwg_FileUngetc(dwg_FileEntry *file, int32_t c);
/* Reads one line into buffer (size bytes: at most size - 1 bytes and a
** NUL): the line ends after CR, LF or CR LF (the CR or LF stored, the LF
** of CR LF consumed).  The terminating NUL, or null when size < 2, the
** end flag is set, or the file ends before the line's first byte. */
char *dwg_FileGets(char *buffer, int32_t size, dwg_FileEntry *file);

/* ==== 6. Handles, dates and small utilities ============================ */

/* A date pair: Julian day (or whole days) and milliseconds; two zeros =
** not set. */
typedef struct dwg_DatePair {
  int32_t day;
  int32_t ms;
} dwg_DatePair;

dwg_Handle dwg_HandleMake(uint64_t value);
uint64_t dwg_HandleValue(const dwg_Handle *h);
/* -1, 0 or 1 as a is below, equal to or above b. */
int dwg_HandleCompare(const dwg_Handle *a, const dwg_Handle *b);
int16_t dwg_HandleIsNull(const dwg_Handle *h);
void dwg_HandleIncrement(dwg_Handle *h);
/* Significant bytes, 0..8. */
uint8_t dwg_HandleLength(const dwg_Handle *h);
/* out = a + b (8 bytes, wrapping); out may be a or b. */
void dwg_HandleAdd(const dwg_Handle *a, const dwg_Handle *b, dwg_Handle *out);
/* Two's complement in place. */
void dwg_HandleNegate(dwg_Handle *h);
/* The drawing's next handle to out, then the drawing's next handle + 1. */
void dwg_NextHandle(dwg_Slot slot, dwg_Handle *out);
void dwg_SetHandleSeed(const dwg_Handle *seed);

/* Hex text of a handle into out (DWG_HEX_SIZE bytes). */
void dwg_HandleToHex(const dwg_Handle *h, char *out);
/* Two upper-case digits a byte and a NUL into out (2 * count + 1 bytes). */
void dwg_BytesToHex(const uint8_t *bytes, int16_t count, char *out);
/* 0-15 for a hex digit, 0 for anything else. */
int16_t dwg_HexDigitValue(char c);
/* Each pair of digits of text (an odd count read as with a '0' in front)
** to one byte of out ((strlen + 1) / 2 bytes), *count the bytes. */
void dwg_HexToBytes(const char *text, uint8_t *out, int16_t *count);
/* The digits right-aligned into a handle: 1, or 0 (h unchanged) for more
** than 16 digits. */
int16_t dwg_HexToHandle(const char *text, dwg_Handle *h);

int32_t dwg_DateToJulian(int16_t day, int16_t month, int16_t year);
void dwg_JulianToDate(int32_t julian, int16_t *day, int16_t *month, int16_t *year);
void dwg_MillisecondsToTime(int32_t ms, int16_t *hour, int16_t *minute, int16_t *second);
void dwg_DatePairToCalendar(const dwg_DatePair *pair, int16_t *day, int16_t *month,
                            int16_t *year, int16_t *hour, int16_t *minute, int16_t *second);
void dwg_DatePairToElapsed(const dwg_DatePair *pair, int16_t *days, int16_t *hour,
                           int16_t *minute, int16_t *second);
void dwg_CalendarToDatePair(int16_t day, int16_t month, int16_t year, int16_t hour,
                            int16_t minute, int16_t second, dwg_DatePair *pair);
void dwg_ElapsedToDatePair(int16_t days, int16_t hour, int16_t minute, int16_t second,
                           dwg_DatePair *pair);

/* 1 when the real's exponent bits are all zero (zero or subnormal). */
int16_t dwg_IsTinyReal(const double *value);
/* The angle of (v[0], v[1]) in [-pi, pi); +pi/2 for (0, 0). */
double dwg_VectorAngle(const double v[2]);
/* 1 when the direction from start to end lies more than 15 degrees from
** the horizontal in both senses. */
uint8_t dwg_IsOffHorizontal(const double start[3], const double end[3]);
/* The drawing's version code and file kind (0 DWG, 1 ASCII DXF, 2 binary
** DXF); -1 for a slot without a drawing. */
int16_t dwg_GetVersion(dwg_Slot slot);
int16_t dwg_GetFileMode(dwg_Slot slot);
int16_t dwg_VersionNeedsFlag(dwg_Slot slot, int16_t flag);
int16_t dwg_HasVersionCount(dwg_Slot slot);
/* The size of an open file, -1 when it cannot be had or passes 2^31 - 1. */
int32_t dwg_FileLength(int32_t fd);
/* Walks a run-coded list: each head v opens a run of |v| elements;
** *heads counts the heads >= 0, *total the run elements present. */
void dwg_CountRuns(const int32_t *list, int16_t count, int32_t *heads, int32_t *total);
/* Calls the write-progress hook with percent (capped at 100). */
void dwg_SetProgress(int16_t percent);
/* Gives a notice to the host's notice hook, when it has one. */
void dwg_Notice(int16_t notice);

/* The check value of release-13 objects and sections and of the pre-R13
** blocks and records, read and written: for each byte,
** v = (v >> 8) ^ T[(v ^ byte) & 255]. */
uint16_t dwg_Crc16(uint16_t seed, const void *bytes, uint32_t n);
/* Stores dwg_Crc16(0, buffer, length - 2) ^ xor_value in the buffer's
** last two bytes, low byte first (length at least 2). */
void dwg_CrcStamp(uint8_t *buffer, int16_t length, uint16_t xor_value);

/* ==== 7. Record lists ================================================== */

struct dwg_RecordList;

/* The link fields of a node; a node's data follow them.  Records kept in
** lists begin with a dwg_ListNode, so that a record node is the record. */
typedef struct dwg_ListNode {
  struct dwg_ListNode *next;        /* null for the last node */
  struct dwg_ListNode *previous;    /* null for the first node */
  struct dwg_RecordList *owner;     /* the list it was last linked into */
  uint32_t size;                    /* bytes of the node, links included */
} dwg_ListNode;

typedef struct dwg_RecordList {
  uint32_t count;
  dwg_ListNode *first;
  dwg_ListNode *current;            /* the cursor; null past the last node */
  dwg_ListNode *last;
} dwg_RecordList;

/* Position codes of the add operations. */
#define DWG_AT_HEAD   (-1)
#define DWG_AT_TAIL   (-2)
#define DWG_AT_BEFORE (-3)         /* in front of the given node */

/* The bytes behind a node's link fields. */
uint8_t *dwg_ListData(dwg_ListNode *node);

dwg_RecordList *dwg_ListNew(void);
int16_t dwg_ListFree(dwg_RecordList *list);
int16_t dwg_ListFreeNodes(dwg_RecordList *list);
uint32_t dwg_ListCount(const dwg_RecordList *list);
dwg_ListNode *dwg_ListFirst(const dwg_RecordList *list);
dwg_ListNode *dwg_ListLast(const dwg_RecordList *list);
dwg_ListNode *dwg_ListCurrent(const dwg_RecordList *list);
int16_t dwg_ListRewind(dwg_RecordList *list);
/* -1 for a null list or a node of another list; a null node clears the
** cursor. */
int16_t dwg_ListSetCurrent(dwg_RecordList *list, dwg_ListNode *node);
int16_t dwg_ListSetCurrentOwn(dwg_ListNode *node);
int16_t dwg_ListAdvance(dwg_RecordList *list);
/* Links a chain (first node given, ending at a node whose next is null)
** behind after, or at the head for a null after: the nodes linked, 0 for
** a null chain, -1 for a null list, -2 when after is another list's. */
int16_t dwg__ListInsertAfter(dwg_RecordList *list, dwg_ListNode *after, dwg_ListNode *chain);
int16_t dwg_ListInsertHead(dwg_RecordList *list, dwg_ListNode *chain);
int16_t dwg_ListAppend(dwg_RecordList *list, dwg_ListNode *chain);
int16_t dwg_ListInsertBeforeCurrent(dwg_RecordList *list, dwg_ListNode *chain);
int16_t dwg_ListInsertBefore(dwg_RecordList *list, dwg_ListNode *node, dwg_ListNode *chain);
int16_t dwg_ListInsertAfterCurrent(dwg_RecordList *list, dwg_ListNode *chain);
int16_t dwg_ListInsertAfterNode(dwg_RecordList *list, dwg_ListNode *node, dwg_ListNode *chain);
int16_t dwg_ListInsertTail(dwg_RecordList *list, dwg_ListNode *node);
/* Unlinks first..last (first must lead to last): first, or null.  The
** nodes keep their links, so the chain can still be walked.  A cursor in
** the chain moves to the node behind it. */
dwg_ListNode *dwg_ListUnlinkChain(dwg_RecordList *list, dwg_ListNode *first, dwg_ListNode *last);
dwg_ListNode *dwg_ListUnlink(dwg_RecordList *list, dwg_ListNode *node);
dwg_ListNode *dwg_ListUnlinkFirst(dwg_RecordList *list);
dwg_ListNode *dwg_ListUnlinkLast(dwg_RecordList *list);
dwg_ListNode *dwg_ListUnlinkNext(dwg_RecordList *list, dwg_ListNode *node);
dwg_ListNode *dwg_ListUnlinkPrevious(dwg_RecordList *list, dwg_ListNode *node);
dwg_ListNode *dwg_ListUnlinkRun(dwg_RecordList *list, dwg_ListNode *node, int16_t n);
/* A new node of n bytes at the tail. */
dwg_ListNode *dwg_ListAppendBytes(const void *bytes, uint16_t n, dwg_RecordList *list);
/* n bytes of the cursor's data to out, then the cursor advances: 1, or 0
** without a cursor or when the node holds fewer than n bytes. */
int16_t dwg_ListReadNode(dwg_RecordList *list, void *out, uint16_t n);
/* A copy of a record (size bytes, beginning with its link fields) placed
** by the position code (node: the node to stand in front of). */
dwg_ListNode *dwg_ListAddCopy(const void *record, uint16_t size, dwg_RecordList *list,
                              int16_t position, dwg_ListNode *node);
/* As dwg_ListAddCopy, the node entered in the slot's handle index first:
** a handle the index holds gives null with error 172 (the handle kept in
** dwg_LastDuplicate), any other index failure 173; nothing is linked. */
dwg_ListNode *dwg_ListAddRecord(const dwg_Handle *handle, dwg_Slot slot, const void *record,
                                uint16_t size, dwg_RecordList *list, int16_t position,
                                dwg_ListNode *node);
/* A fixed block; each success counts in dwg_CountedBlocks. */
void *dwg_AllocCounted(uint16_t size);
extern uint16_t dwg_CountedBlocks;
/* The handle of the last add that failed with error 172. */
extern dwg_Handle dwg_LastDuplicate;

/* ==== 8. Handle index ================================================== */

/* A B-tree of the handles of a drawing, each with its list node; nodes of
** 11 to 22 entries (the root 1 to 22), read and written through a
** write-back cache of 16 node copies. */
#define DWG_INDEX_ORDER 22
#define DWG_INDEX_MIN   11
#define DWG_INDEX_CACHE 16
#define DWG_INDEX_BATCH 2048

typedef struct dwg_IndexEntry {
  dwg_Handle handle;
  void *value;
} dwg_IndexEntry;

typedef struct dwg_IndexNode {
  int16_t count;
  dwg_IndexEntry entries[DWG_INDEX_ORDER];
  struct dwg_IndexNode *children[DWG_INDEX_ORDER + 1];   /* all null in a leaf */
} dwg_IndexNode;

typedef struct dwg_IndexCacheEntry {
  int32_t uses;                     /* -1 when free */
  dwg_IndexNode *node;              /* null when free */
  dwg_IndexNode copy;
} dwg_IndexCacheEntry;

/* The index of one drawing (a field of its context).  The spare nodes
** are taken before an insertion changes anything, so that a split never
** fails half-way. */
typedef struct dwg_IndexState {
  dwg_IndexCacheEntry cache[DWG_INDEX_CACHE];
  dwg_IndexNode *root;
  dwg_IndexNode scratch;
  int16_t height;                   /* levels of the tree, 0 when empty */
  int16_t spare_count;
  dwg_IndexNode *spare[24];
} dwg_IndexState;

/* Results of the index operations. */
#define DWG_INDEX_DONE      1
#define DWG_INDEX_DUPLICATE 2
#define DWG_INDEX_NOT_FOUND 4
#define DWG_INDEX_NO_MEMORY 5

/* The index lives in the drawing's context: the operations take its slot
** (the root is the context's, not an argument). */
void dwg_IndexReset(dwg_Slot slot);
/* 1 inserted, 2 duplicate (nothing changes), 5 no memory (nothing changes). */
int32_t dwg_IndexInsert(dwg_Slot slot, const dwg_Handle *handle, void *value);
/* 1 removed, 4 not found (nothing changes). */
int32_t dwg_IndexRemove(dwg_Slot slot, const dwg_Handle *handle);
void *dwg_IndexFind(dwg_Slot slot, const dwg_Handle *handle);
/* The highest handle of the index into *out: 1, or 0 when it is empty. */
int16_t dwg_IndexLast(dwg_Slot slot, dwg_Handle *out);
/* Frees every node (in address order, in batches); the index is empty. */
void dwg_IndexFree(dwg_Slot slot);
/* The first position in entries[0..count) whose handle is not below key. */
int16_t dwg__IndexSearch(const dwg_Handle *key, const dwg_IndexEntry *entries, uint16_t count);

/* ==== 9. Memory streams ================================================ */

#define DWG_STREAM_TAG  0x1278
#define DWG_STREAM_PAGE 4096

/* A stream data block: the persistent form of a stream, its bytes in a
** list of 4096-byte pages (the last holds the rest). */
typedef struct dwg_StreamData {
  uint16_t tag;
  uint8_t *page;                    /* open: the current page */
  dwg_RecordList *pages;            /* null until written */
  struct dwg_StreamData *block;     /* open: the block it belongs to */
  int32_t total;                    /* bytes in the page list */
  int32_t remaining;                /* reading: bytes not read yet */
  uint8_t mode;                     /* 1 writing, 0 reading */
  int16_t page_pos;                 /* writing: bytes in the page; reading: read position */
  int16_t page_left;                /* reading: bytes left in the page */
} dwg_StreamData;
/* An open stream has the layout of its block. */
typedef dwg_StreamData dwg_Stream;

/* One extended-data item: group code 1000-1071, the value's length, four
** bytes copied through, and the value (texts of 1000 end with a NUL). */
#define DWG_XDATA_VALUE 256
typedef struct dwg_XdataItem {
  uint16_t code;
  uint16_t length;
  uint8_t reserved[4];
  uint8_t value[DWG_XDATA_VALUE];
} dwg_XdataItem;

dwg_StreamData *dwg_StreamDataNew(void);
int16_t dwg_StreamDataFree(dwg_StreamData *block);
int32_t dwg_StreamDataLength(const dwg_StreamData *block);
/* Opening for writing empties the block (pages it held are freed). */
dwg_Stream *dwg_StreamOpenWrite(dwg_StreamData *block);
dwg_Stream *dwg_StreamOpenRead(dwg_StreamData *block);
void dwg_StreamRewind(dwg_Stream *s);
int16_t dwg_StreamWrite(dwg_Stream *s, const void *bytes, int16_t count);
int16_t dwg_StreamPutByte(dwg_Stream *s, uint8_t byte);
/* The part-filled page goes to the page list, then the stream closes:
** 1, or 0 with the stream still open. */
int16_t dwg_StreamCloseWrite(dwg_Stream *s);
/* 0 when nothing remains; fewer bytes than asked: what remains, then 0. */
int16_t dwg_StreamRead(dwg_Stream *s, void *out, int16_t count);
int16_t dwg_StreamGetByte(dwg_Stream *s, uint8_t *out);
/* Puts a byte back into the current page: 1, or 0 at its position 0. */
int16_t dwg_StreamUngetByte(dwg_Stream *s, uint8_t byte);
int16_t dwg_StreamClose(dwg_Stream *s);
int32_t dwg_StreamLength(const dwg_Stream *s);
int32_t dwg_StreamTell(const dwg_Stream *s);
int16_t dwg_StreamSeek(dwg_Stream *s, int32_t offset);
/* Overwrites written bytes of a closed block: 1, or 0 past its total. */
int16_t dwg_StreamDataPatch(dwg_StreamData *block, int32_t offset, const void *bytes, int16_t count);

/* Typed items (little-endian; reals are IEEE doubles, points three). */
int16_t dwg_StreamReadLong(dwg_Stream *s, int32_t *out);
int16_t dwg_StreamWriteLong(dwg_Stream *s, int32_t value);
int16_t dwg_StreamReadShort(dwg_Stream *s, int16_t *out);
int16_t dwg_StreamWriteShort(dwg_Stream *s, int16_t value);
int16_t dwg_StreamReadReal(dwg_Stream *s, double *out);
int16_t dwg_StreamWriteReal(dwg_Stream *s, double value);
int16_t dwg_StreamReadPoint(dwg_Stream *s, double out[3]);
int16_t dwg_StreamWritePoint(dwg_Stream *s, const double point[3]);
/* A 16-bit length and the text's bytes.  The reader takes the size of out
** (the text and its NUL): a longer text is read past and refused (205). */
int16_t dwg_StreamWriteCountedText(dwg_Stream *s, const char *text);
int16_t dwg_StreamReadCountedText(dwg_Stream *s, char *out, uint32_t size);
/* Extended-data items: the 8-byte head and the value.  The writer takes
** the length from the group code and refuses a value that the item
** cannot hold back (205); the reader refuses a value longer than the
** item's room (205). */
int16_t dwg_WriteXdataItem(dwg_Stream *s, dwg_XdataItem *item);
int16_t dwg_ReadXdataItem(dwg_Stream *s, dwg_XdataItem *item);

/* Record parts: 162 (readers) or 163 (writers) and 0 without a stream. */
int16_t dwg_ReadLeaderPoint(dwg_Stream *s, double out[3]);
int16_t dwg_WriteLeaderPoint(dwg_Stream *s, const double point[3]);
int16_t dwg_ReadSplineControlPoint(dwg_Stream *s, double out[3]);
int16_t dwg_WriteSplineControlPoint(dwg_Stream *s, const double point[3]);
int16_t dwg_ReadSplineFitPoint(dwg_Stream *s, double out[3]);
int16_t dwg_WriteSplineFitPoint(dwg_Stream *s, const double point[3]);
int16_t dwg_ReadSplineKnot(dwg_Stream *s, double *out);
int16_t dwg_WriteSplineKnot(dwg_Stream *s, const double *value);
int16_t dwg_ReadSplineWeight(dwg_Stream *s, double *out);
int16_t dwg_WriteSplineWeight(dwg_Stream *s, const double *value);
int16_t dwg_ReadMlineSegParam(dwg_Stream *s, double *out);
int16_t dwg_WriteMlineSegParam(dwg_Stream *s, const double *value);
int16_t dwg_ReadMlineFillParam(dwg_Stream *s, double *out);
int16_t dwg_WriteMlineFillParam(dwg_Stream *s, const double *value);
int16_t dwg_ReadMlineSegCount(dwg_Stream *s, int16_t *out);
int16_t dwg_WriteMlineSegCount(dwg_Stream *s, const int16_t *value);
int16_t dwg_ReadMlineFillCount(dwg_Stream *s, int16_t *out);
int16_t dwg_WriteMlineFillCount(dwg_Stream *s, const int16_t *value);
int16_t dwg_ReadPoint(dwg_Stream *s, double out[3]);
/* One 16-byte multiline-style element as it stands in memory. */
int16_t dwg_WriteMlineStyleElement(dwg_Stream *s, const void *element);
int16_t dwg_SkipReal(dwg_Stream *s);
/* The text's bytes; with CR LF behind them. */
int16_t dwg_WriteText(dwg_Stream *s, const char *text);
int16_t dwg_WriteTextLine(dwg_Stream *s, const char *text);

/* Graphics records (nothing in the system reads them): the kind and its
** fields, points, reals, longs and texts each in the order read. */
#define DWG_GFX_TEXT 256
typedef struct dwg_GraphicsRecord {
  int32_t kind;
  double points[4][3];
  double reals[3];
  int32_t longs[2];
  uint8_t flag;                     /* kind 11: its dropped value was not 0 */
  char texts[2][DWG_GFX_TEXT];
} dwg_GraphicsRecord;

/* A NUL-terminated text padded to a multiple of 4 bytes: at most size
** bytes (the NUL included) go to out, the rest is read past. */
int16_t dwg_ReadPaddedText(dwg_Stream *s, char *out, uint32_t size);
int16_t dwg_GfxReadShorts(dwg_Stream *s, int16_t *out, uint16_t count);
int16_t dwg_GfxReadLongs(dwg_Stream *s, int32_t *out, uint16_t count);
int16_t dwg_GfxSkipLongs(dwg_Stream *s, uint16_t n);
int16_t dwg_GfxReadPoints(dwg_Stream *s, double (*out)[3], uint16_t n);
int16_t dwg_GfxSkipPoints(dwg_Stream *s, uint16_t n);
int16_t dwg_GfxReadLong(dwg_Stream *s, int32_t *out);
int16_t dwg_ReadGraphicsRecord(dwg_Stream *s, dwg_GraphicsRecord *record);

/* Writing graphics records: the primitives an opaque entity carries so
** that a reader can draw it without knowing its class.  Each record opens
** with its length in bytes (counting itself) and its type; values are
** little-endian, texts are padded with NULs to a multiple of 4 bytes, a
** 16-bit array of odd length gets one 2-byte 0, and every record is a
** multiple of 4 bytes long.
**
** Decisions taken here, once:
**  - The writer takes only a stream open for writing: any other stream,
**    and the null stream, give 0 with 163.  A freshly opened stream takes
**    its first record.
**  - Every write is checked; mesh and shell arrays too.  A record whose
**    length passes 2^31 - 1 is refused (206), and so are negative counts,
**    a null array that a count or a flag calls for, and a shell face list
**    whose entries run past its size (205); a refused record writes
**    nothing.
**  - Array counts are 32-bit, so a large mesh is never cut. */
enum {
  DWG_PRIM_CIRCLE = 2, DWG_PRIM_CIRCLE3, DWG_PRIM_ARC, DWG_PRIM_ARC3, DWG_PRIM_POLYLINE,
  DWG_PRIM_POLYGON, DWG_PRIM_MESH, DWG_PRIM_SHELL, DWG_PRIM_TEXT, DWG_PRIM_TEXT2,
  DWG_PRIM_XLINE, DWG_PRIM_RAY, DWG_PRIM_COLOUR, DWG_PRIM_LAYER = 16, DWG_PRIM_LINETYPE = 18,
  DWG_PRIM_MARKER, DWG_PRIM_FILL
};

/* The edge, face or vertex data of a mesh or shell: a flags word and, for
** each flag set, its array (one element per edge, face or vertex):
** edges bit 0 colours, 1 layers, 2 line types (16-bit), 5 markers, 6
** visibility (32-bit); faces bit 0 colours, 1 layers, 5 markers, 7
** normals, 6 visibility; vertices bit 7 normals and bit 10 the one
** orientation value.  No array follows when the low 16 bits are 0. */
typedef struct dwg_GfxAttributes {
  uint32_t flags;
  const int16_t *colours;
  const int16_t *layers;
  const int16_t *linetypes;
  const int32_t *markers;
  const int32_t *visibility;
  const double (*normals)[3];
  int32_t orientation;
} dwg_GfxAttributes;

/* One primitive to write, by type:
**   2 circle: point[0] centre, real[0] radius, point[1] normal
**   3 circle through point[0..2]
**   4 arc: point[0] centre, real[0] radius, point[1] normal, point[2]
**     start vector, real[1] sweep angle, value the arc type
**   5 arc through point[0..2], value the arc type
**   6 polyline, 7 polygon: count points
**   8 mesh: count rows, count2 columns, their points row by row, edges,
**     faces, vertices
**   9 shell: count vertices (points), count2 the face list's size
**     (face_list: per face a count n and n vertex indices, a negative n a
**     hole of -n edges), edges, faces, vertices
**  10 text: point[0] position, point[1] normal, point[2] direction,
**     real[0..2] height, width factor, oblique angle, text
**  11 text with style: as 10, then value the text length, raw (written
**     as 1 when not 0), real[3..5] three further reals, style
**  12 construction line, 13 ray: point[0], point[1]
**  14 colour, 16 layer, 18 line type (32767 by layer and 32766 by block
**     written as -1 and -2), 19 selection marker, 20 fill: value
** Any other type writes nothing. */
typedef struct dwg_GraphicsPrimitive {
  int32_t type;
  double point[3][3];
  double real[6];
  int32_t value;
  int32_t raw;
  int32_t count;
  int32_t count2;
  const double (*points)[3];
  const int32_t *face_list;
  const char *text;
  const char *style;
  dwg_GfxAttributes edges;
  dwg_GfxAttributes faces;
  dwg_GfxAttributes vertices;
} dwg_GraphicsPrimitive;

/* Writes one record: 1 (also for a type that writes nothing), or 0 (163
** without a write stream, 205 or 206 for a record refused, the stream's
** failure when a write fails). */
int16_t dwg_WriteGraphicsPrimitive(dwg_Stream *s, const dwg_GraphicsPrimitive *record);
/* The pieces: 8 zero bytes; a point; a text with its NUL and padding;
** 16-bit, 32-bit and point arrays (the 16-bit array padded to 4 bytes).
** Each gives 1, or 0 at the first failed write (163 for a null stream). */
int16_t dwg__GfxWriteZero8(dwg_Stream *s);
int16_t dwg__GfxWritePoint(dwg_Stream *s, const double point[3]);
int16_t dwg__GfxWriteText(dwg_Stream *s, const char *text);
int16_t dwg__GfxWriteShorts(dwg_Stream *s, uint32_t count, const int16_t *values);
int16_t dwg__GfxWriteLongs(dwg_Stream *s, uint32_t count, const int32_t *values);
int16_t dwg__GfxWritePoints(dwg_Stream *s, uint32_t count, const double (*points)[3]);
/* Walks a shell's face list of size entries: *faces and *edges (each
** entry a count n and n indices; a negative n adds -n edges and no face,
** any other n adds n edges and a face).  1, or 0 when an entry's indices
** run past the list (the entries before it counted). */
int16_t dwg__ShellCounts(const int32_t *list, int32_t size, int64_t *faces, int64_t *edges);

/* ==== 10. Release-13 bit reader and object map ========================= */

/* The bit cursor of one drawing: the object being read, the chunk of it
** in work buffer 3 and the position of the next bit. */
typedef struct dwg_BitState {
  uint32_t object_offset;           /* file offset of the size field */
  uint32_t data_offset;             /* file offset behind it */
  int32_t chunk_count;              /* 1 for a one-unit size */
  int32_t chunk_index;              /* the chunk in the buffer, from 0 */
  uint8_t two_units;                /* the size had two units */
  uint8_t in_memory;                /* the bits came from a stream */
  uint8_t failed;                   /* a read of this object failed */
  uint32_t object_size;             /* bytes of object data */
  uint32_t first_chunk;             /* bytes of chunk 0 */
  uint32_t chunk_bytes;             /* bytes of the chunk in the buffer */
  uint32_t bit;                     /* next bit within that chunk */
  uint64_t mark;                    /* where the value being read began, in bits */
  const uint8_t *data;              /* the chunk */
  uint32_t size_bits;               /* the object's size in bits (its RL) */
  uint32_t reactors;                /* the BL behind it (0 for entities) */
  dwg_Handle handles[2];            /* filled by dwg_BitsReadHandles3 */
} dwg_BitState;

/* A handle reference: the handle and the code of its H (2-6 kept as 0-4). */
typedef struct dwg_HandleRef {
  dwg_Handle handle;
  uint8_t code;
} dwg_HandleRef;

typedef struct dwg_MapRecord {
  dwg_Handle handle;
  int32_t offset;
} dwg_MapRecord;

/* The object map of a release-13 drawing: its records in handle order. */
typedef struct dwg_ObjectMap {
  dwg_MapRecord *records;
  uint32_t count;
  uint32_t room;
  uint32_t current;                 /* the current record, count when none */
  dwg_Handle last_sought;           /* the object last positioned to */
  int32_t map_offset;               /* the map in the file: the end of the object data */
  int32_t map_length;
  uint32_t *by_offset;              /* record indexes in file order, made when first needed */
} dwg_ObjectMap;

/* The readers read at the cursor of the drawing of the last object header
** (or dwg_BitsFromStream).  A read past the object's data, a count or
** length that cannot be, fails the object: error 205 with the file offset
** (-1 for bits from a stream), the value 0, and every later read of the
** object gives 0 as well.  dwg_BitsFailed tells. */
int16_t dwg_BitsFailed(void);
uint8_t dwg_BitsReadBit(void);
uint16_t dwg_BitsReadShort(void);
uint8_t dwg_BitsReadRawChar(void);
uint32_t dwg_BitsReadLong(void);
uint32_t dwg_BitsReadLongTo(uint32_t *out);
uint32_t dwg_BitsReadRawLong(void);
uint16_t dwg_BitsReadRawShort(void);
void dwg_BitsReadDouble(double *out);
void dwg_BitsReadRawDouble(double *out);
void dwg_BitsReadPoint3(double out[3]);
/* A TV into out (size bytes: the text and its NUL): 1, or 0 (failed, ""). */
int16_t dwg_BitsReadText(char *out, uint32_t size);
void dwg_BitsReadBytes(void *out, uint16_t n);
void dwg_BitsRead16Bytes(void *out);
/* An H: its byte count (0..8). */
uint8_t dwg_BitsReadHandle(dwg_Handle *out);
uint8_t dwg_BitsReadHandleRef(dwg_HandleRef *out);
/* An H read against base: codes 2-5 are absolute (no bytes: the null
** handle), 6 and 8 without bytes base + 1 and base - 1, 10 base + bytes,
** 12 base - bytes; others without bytes base + 1 (0-7) or base - 1
** (9-15), with bytes base + bytes. */
void dwg_BitsReadRelHandle(const dwg_Handle *base, dwg_Handle *out);
/* An H that names an object of a kind (a layer, a line type, a style, a
** block, a sub-entity): the relative codes 6, 8, 10 and 12 as above (the
** published format allows them for any reference), any other code as the
** handle its bytes give. */
void dwg_BitsReadRefHandle(const dwg_Handle *base, dwg_Handle *out);
/* The name of a release-13 object type with its article ("a LAYER", "an
** LTYPE", "a TEXT"), or "an object of type N", into out. */
void dwg_ObjectTypeName(uint16_t type, char *out, size_t size);
/* The handles every table record opens its handle data with: the owner
** (into out), the reactors the object's frame counts (passed over), the
** extension dictionary and the external-reference block (into the
** cursor's handles). */
void dwg_BitsReadHandles3(const dwg_Handle *base, dwg_Handle *out);
/* A control object's entries behind its owner, reactors and extension
** dictionary: *count less the null ones among the first *count. */
void dwg_BitsCountHandles(uint32_t *count);
void dwg_BitsSkipBits(int32_t n);
void dwg_BitsSkipBytes(int32_t n);
/* The file offset of the byte that holds the next bit. */
uint32_t dwg_BitsPosition(void);

/* Field readers, one per value kind, dispatched through dwg_FieldReaders:
** each fills place (size bytes of room where the kind needs it) and gives
** 1, or 0 when the object's reads failed.  TV_COUNTED fills a u16 length
** and the bytes without a NUL; RAW reads size bytes. */
enum {
  DWG_FIELD_NONE, DWG_FIELD_RC, DWG_FIELD_TV, DWG_FIELD_TV_COUNTED, DWG_FIELD_H,
  DWG_FIELD_HREF, DWG_FIELD_BS, DWG_FIELD_BL, DWG_FIELD_B, DWG_FIELD_BD,
  DWG_FIELD_RAW16, DWG_FIELD_3BD, DWG_FIELD_RAW, DWG_FIELD_KINDS
};
typedef int16_t (*dwg_FieldReader)(void *place, uint32_t size);
extern const dwg_FieldReader dwg_FieldReaders[DWG_FIELD_KINDS];

/* Reads the frame of the next object at the drawing's file position
** (objects of type 0 are passed over where the object map places no
** object): its handle, whether it has extended data (then in work buffer
** 1, its length in xdata_length), for an entity its graphics data in a
** new stream data block (null when none) and its size in bits.  The type,
** 0 at the object map offset, or -1 when the object is damaged (205 and
** the offset), stands where the map places another object (218, the
** offset and dwg_State->misplaced) or its graphics cannot be stored
** (129).  The file then stands at the next object; the object's values
** are read with the readers above. */
int32_t dwg_ReadObjectHeader(dwg_Slot slot, dwg_Handle *handle, uint8_t *has_xdata,
                             uint8_t is_entity, dwg_StreamData **graphics);
/* Builds the drawing's object map from map_offset on: 1, or 0 with 205
** and the offset (a section size below 2 or above 2048, an entry that
** passes its section or points outside the object data, no empty closing
** section before the end of the file). */
int16_t dwg_BuildObjectMap(dwg_Slot slot);
void dwg_ObjectMapFree(dwg_Slot slot);
/* Positions the file at the object of a handle: 1, or 0 (the null handle,
** or a handle the map lacks). */
int16_t dwg_SeekObject(dwg_Slot slot, const dwg_Handle *handle);
/* Seeks the object, reads its frame as an object, then a BL, the owner,
** the reactors the frame counts and the extension dictionary: the byte
** count of that last H, or -1. */
int16_t dwg__PeekObjectAt(dwg_Slot slot, const dwg_Handle *handle);

/* Loads a stream data block (at most 65504 bytes) into the slot's bit
** reader: 1, or 0 with 162 (no block) or 167 (too long). */
int16_t dwg_BitsFromStream(dwg_Slot slot, dwg_StreamData *block);
/* count bytes from the bit reader into the stream: 1, or 0. */
int16_t dwg_StreamCopyFromBits(dwg_Stream *s, int32_t count);

/* ==== 11. Drawing slots ================================================ */

/* The entity chain of a release-13 block: its BLOCK entity, its first and
** last entity and its ENDBLK entity (null handles when it has none).
** unlisted: the block record named neither its first nor its last entity
** (a space block as this library writes it: the entity mode of each
** entity tells the space, the file head finds the ends by their links). */
typedef struct dwg_BlockChain {
  dwg_Handle begin;
  dwg_Handle first;
  dwg_Handle last;
  dwg_Handle end;
  uint8_t unlisted;
} dwg_BlockChain;

/* The ten tables of a DWG file, in the order of the side record's control
** handles (and of the pre-R13 file's table settings). */
enum {
  DWG_OT_BLOCK, DWG_OT_LAYER, DWG_OT_STYLE, DWG_OT_LTYPE, DWG_OT_VIEW, DWG_OT_UCS,
  DWG_OT_VPORT, DWG_OT_APPID, DWG_OT_DIMSTYLE, DWG_OT_VX, DWG_OLD_TABLES
};

/* One table of a pre-R13 file: its record size, count and the file
** position of its first record. */
typedef struct dwg_OldTable {
  uint16_t size;
  uint32_t count;
  uint32_t first;
} dwg_OldTable;

#define DWG_BLOCK_WINDOW 200         /* block-record handles held at once */
#define DWG_VPORT_ENTITIES 16        /* viewport entities a drawing numbers */

/* What the reader of a DWG file's head leaves for the readers of its
** tables, blocks, classes, objects and entities (section 23), in the
** drawing's context from entry 10 on. */
typedef struct dwg_ReadState {
  /* The BYBLOCK- and BYLAYER-style table indexes of the pre-R13 records:
  ** 32766 and 32767 above version code 3, else 255 and 256. */
  uint16_t byblock_index;
  uint16_t bylayer_index;
  /* Texts and lists cut to their fields (each told to the host as a
  ** reading notice, section 19). */
  uint32_t cuts;
  /* Reads that only look ahead (the file head's, the viewport-entity
  ** scan's) give no reading notices while it is not 0. */
  uint8_t quiet;
  /* ---- Pre-R13 files ---- */
  uint8_t head[14];                 /* file bytes 6-19 */
  uint16_t record_size;             /* bytes 17-18, the header's generation */
  uint32_t entities_start, entities_end;
  uint32_t blocks_start, blocks_size;
  uint32_t extra_start, extra_size;
  dwg_OldTable tables[DWG_OLD_TABLES];
  /* The header's table indexes: current layer, line type (32767 by
  ** layer, 32766 by block), text style, dimension style, UCS and
  ** paper-space UCS (65535 none), and the current viewport number. */
  uint16_t ref_layer, ref_ltype, ref_style, ref_dimstyle, ref_ucs, ref_pucs;
  int16_t current_viewport;
  uint16_t early_word;              /* header bytes 0x76-0x77 below code 4 */
  uint16_t mirrtext_present;        /* the header's generation carries MIRRTEXT */
  uint32_t v3_position;             /* header bytes 0x518-0x51B at code 3 */
  uint16_t closing_word;            /* header bytes 0x6BD-0x6BE at code 4 */
  uint32_t block_position;          /* the next BLOCK record to read */
  /* ---- Release-13 files ---- */
  int32_t image_seeker;             /* the preview section, 0 none */
  int32_t image_size;               /* its overall size */
  int32_t image_header[2];          /* offset and size of its header data */
  uint8_t locator_count;
  int32_t locators[3][2];           /* header, classes, object map: offset, size */
  uint32_t header_length;           /* L */
  uint32_t classes_length;          /* S, once the classes begin */
  uint32_t class_at;                /* the file offset of the class record
                                       being read (its cuts' place), 0 none */
  uint32_t object_data;             /* the first control object's offset */
  int32_t named_dictionary;         /* its file offset (entry 28), -1 none */
  int32_t dictionary_object;        /* first object of the searched
                                    ** dictionary (entry 27), -1 none */
  int32_t dictionary_count;         /* entries of the searched dictionary */
  uint32_t counts[DWG_OLD_TABLES];  /* records of each table */
  dwg_Handle current_vport;         /* the current viewport's entity */
  /* Block walk: the next block and a window of block-record handles from
  ** window_start (65535: none loaded).  The chains of the space blocks and
  ** of the block just read go to the entity walk (ctx->walk) and to
  ** ctx->space_entities. */
  uint32_t block_index;
  uint32_t window_start;
  uint16_t window_count;
  dwg_Handle window[DWG_BLOCK_WINDOW];
  /* The class numbers the class pass notes for the readers: the binary
  ** entity class and the binary object class (0: none). */
  uint16_t class_entity, class_object;
  /* The control object whose entries the handle list holds; pre-R13, the
  ** table whose records are read and how many are left. */
  int32_t list_control;
  int8_t old_table;
  uint32_t records_left;
  uint16_t layer_ltype;             /* pre-R13: the last LAYER's line-type index */
  /* Release 13: one bit per object-map record whose check value
  ** disagrees and that no reading notice has told yet (what becomes of
  ** the object decides the notice); bytes of bad_checks. */
  uint8_t *bad_checks;
  uint32_t bad_checks_room;
  /* Release 13: the object type of each object-map record as its frame
  ** gives it (0: the frame does not read), for the check of the kind of
  ** object each reference names; map.count entries. */
  uint16_t *types;
  /* Release 13: the ledger, one byte per object-map record (map.count
  ** + 1): an entity filed in a space or block, or told left out, by
  ** whichever pass met it (DWG__LEDGER_*), so that no pass reads it again
  ** and the open's last look finds every entity that none accounted for;
  ** for a BLOCK_HEADER, whether the damage of its chain was told. */
  uint8_t *ledger;
  /* Release 13: one bit (1 << DWG_OT_*) for each table whose pass has
  ** read its records: a reference to a record of it that the pass did not
  ** read (DWG__LEDGER_RECORD_READ) names nothing. */
  uint16_t tables_read;
  /* Release 13: the open reads the spaces and blocks along their chains
  ** alone, and its last look (behind every block) reads what no chain
  ** reached, so that no pass sweeps the object map for its own entities
  ** before every chain was followed: an entity a block's chain holds is
  ** read there, whatever space its damaged entity mode names, and many
  ** broken blocks cost one look at the map, not one each.  Without it
  ** (the walk's entries called by themselves) each pass sweeps. */
  uint8_t settle_later;
  /* Release 13: the object frames the readers began, each look at an
  ** object counted: what an open costs in looks, which stays in
  ** proportion to the object map however the file is damaged. */
  uint64_t frames_begun;
  /* Viewport-entity records: the viewport entities met from the current
  ** one (release 13) or the file offsets of the records met (pre-R13),
  ** and whether the next read is the first after the begin. */
  dwg_Handle vport_entities[DWG_VPORT_ENTITIES + 1];
  uint32_t vport_offsets[DWG_VPORT_ENTITIES];
  uint16_t vport_count;
  uint8_t vport_first;
} dwg_ReadState;

/* A table-reference cache entry: the last handle resolved and its answers. */
typedef struct dwg_TableRefCache {
  int32_t index;                    /* -1 when no index is held */
  dwg_Handle handle;
  char name[33];
  uint8_t has_name;                 /* name holds the handle's name */
} dwg_TableRefCache;

/* A cached shape name: style handle and shape number with the name. */
typedef struct dwg_ShapeCacheEntry {
  dwg_Handle style;
  uint16_t number;
  char name[32];                    /* not terminated at 32 characters */
} dwg_ShapeCacheEntry;

/* The walk of the entity reader over one drawing: where it stands in
** the chain it reads, what a complex entity left pending, and the chain
** heads it was started with.  Valid from a begin entry (section 19) to
** the end of that pass. */
typedef struct dwg_EntityWalk {
  dwg_Handle next;                  /* the entity to read next; null: none */
  uint8_t switched;                 /* 0 paper-space chain; 1 model space or a block */
  uint8_t block_mode;               /* 1 while a block's entities are read */
  uint8_t complex;                  /* 0 none, 1 block end pending, 2 chain end pending */
  uint8_t passed_over;              /* the entity just returned was passed over */
  dwg_Handle resume;                /* where the walk goes on after a complex entity */
  dwg_Handle last_sub;              /* its last attribute or vertex */
  dwg_Handle seqend;                /* its SEQEND */
  uint16_t sub_kind;                /* the kind of its run: DWG_ATTRIB or DWG_VERTEX */
  /* The chains: paper space and model space, and the block being read
  ** (its BLOCK entity, its first and last entity and its ENDBLK, set by
  ** the caller of the block-entities entry). */
  dwg_Handle paper_first, paper_last;
  dwg_Handle model_first, model_last;
  dwg_Handle block_entity, block_first, block_last, block_end;
  /* The widths of the last 2-D polyline read: its vertices' defaults. */
  double poly_start_width, poly_end_width;
  /* The object-map records met in this pass, a link back to one of which
  ** ends the pass instead of going round for ever: record i was met when
  ** visited[i] is visit_mark.  A new pass takes the next mark, so that
  ** its start costs nothing however many records the map holds (a
  ** drawing of many blocks starts a pass for each). */
  uint32_t *visited;
  uint32_t visited_room;            /* entries of visited */
  uint32_t visit_mark;
  /* The sweep of the object map that ends a pass: the entities of the
  ** spaces (or, after a broken block chain, of the block whose BLOCK_HEADER
  ** is block_owner) that the chains did not reach, from map record
  ** sweep_at on; whether the chain broke and the ENDBLK was read. */
  uint8_t sweeping;
  uint8_t swept;
  uint8_t broken;
  uint8_t endblk_read;
  uint32_t sweep_at;
  /* An entity of the pass was passed over or a run of sub-entities broke,
  ** so that the pass ends with a look for the sub-entities (VERTEX,
  ** ATTRIB) their owners no longer reach; and whether it looked. */
  uint8_t damaged;
  uint8_t subs_told;
  dwg_Handle block_owner;
  /* The ends of a block's chain and of a run checked as the walk meets
  ** them: the entity about to be read is the one the BLOCK_HEADER names
  ** first, or the first of a run; the one it names last was read; the
  ** damage of the block's chain was told; the INSERT or POLYLINE whose run
  ** is being read; the entity whose link led on (the one before). */
  uint8_t at_first;
  uint8_t at_run_start;
  uint8_t last_met;
  uint8_t chain_told;
  dwg_Handle run_owner;
  dwg_Handle came_from;
  uint8_t *entity_classes;          /* one bit per class number: a class of
                                    ** entities (8192 bytes) */
  /* Pre-R13 passes: the block's offset within the block-entities section
  ** (set by the caller of entry 20; dwg_ReadBlock leaves its record's);
  ** the pass's end and its jumps; whose sub-entities follow (DWG_INSERT,
  ** DWG_POLYLINE; 0 none); the record being read: its type, flags, extra
  ** flags and optional-field mask, its file position and length, the next
  ** record's position. */
  uint32_t block_offset;
  uint8_t old_ended;
  uint32_t old_jumps;
  uint8_t subs_follow;
  uint8_t old_type, old_flags, old_extra;
  uint16_t old_mask;
  uint16_t old_length;
  uint32_t old_position;
  uint32_t old_next;
  uint8_t old_check_bad;            /* the record's check value disagrees */
  uint16_t old_layer;               /* its layer word */
  /* A pre-R13 block's pass: its BLOCK table record's file offset, the
  ** records read so far and whether its ENDBLK was read. */
  uint32_t block_record_at;
  uint32_t old_records;
  uint8_t old_endblk;
  /* A release-13 pass of the open's last look (ledger_pass: 1, each
  ** entity told as one its chain did not reach; 2, a further paper-space
  ** layout's, untold): the object-map records of the entities it reads
  ** through the object map (ledger_count of them at ledger_at), the next
  ** at ledger_next. */
  uint8_t ledger_pass;
  const uint32_t *ledger_at;
  uint32_t ledger_count, ledger_next;
  /* Release 13, within the open: the object-map record of the entity the
  ** walk handed over last, which the ledger marks filed only when the
  ** open has filed it into its space's or block's list (UINT32_MAX: none). */
  uint32_t filing;
} dwg_EntityWalk;

/* The context of one drawing.  The spine uses the fields below; the
** drawing, reading and writing parts add theirs. */
typedef struct dwg_DrawingContext {
  dwg_Handle next_handle;           /* the drawing's next free handle */
  uint8_t seed_present;             /* the file gave a handle seed */
  dwg_Handle file_seed;
  dwg_VersionCode version;
  int8_t file_kind;                 /* 0 DWG, 1 ASCII DXF, 2 binary DXF */
  int32_t version_count;            /* a count the reader fills */
  dwg_FileEntry *file;              /* the page-cached file being read */
  dwg_IndexState index;             /* the handle index */
  dwg_BitState bits;                /* the release-13 bit cursor */
  dwg_ObjectMap map;                /* the release-13 object map */
  /* The record lists, by list number (DWG_LIST_*, section 14). */
  struct dwg_RecordList *lists[12];
  struct dwg_HeaderRecord *header;  /* null until the drawing has one */
  struct dwg_RecordList *model_space;   /* the entity lists of the two */
  struct dwg_RecordList *paper_space;   /*   space blocks */
  /* The begin and end entities of the model- and paper-space blocks:
  ** model space's BLOCK and ENDBLK, then paper space's. */
  dwg_Handle space_entities[4];
  uint8_t close_after_read;         /* 1: the input file is closed already */
  /* Stream blocks of the header-level data, the drawing's two preview
  ** images (image_flags) and a work block, freed with the drawing when
  ** set. */
  struct dwg_StreamData *header_streams[3];
  struct dwg_StreamData *drawing_streams[2];
  void *work_block;
  /* The table-reference caches: LAYER, LTYPE, STYLE, BLOCK, DIMSTYLE. */
  dwg_TableRefCache ref_cache[5];
  /* Shape names answered lately; the oldest entry is replaced. */
  dwg_ShapeCacheEntry shapes[10];
  int16_t shape_count;
  int16_t shape_oldest;
  /* An output slot's file, opened for writing and reading back. */
  FILE *output;
  /* The release-13 writer's state while the slot is saved (section 17). */
  struct dwg_R13Save *r13;
  /* Which preview images drawing_streams holds: bit 0 the BMP (stream
  ** 0), bit 1 the WMF (stream 1). */
  uint8_t image_flags;
  /* The places of the reserved line types BYBLOCK and BYLAYER in the
  ** LTYPE list (dwg_FindReservedLtypes; -1 when not found) and the
  ** handle-to-place maps of a save (section 20). */
  int16_t reserved_ltypes[2];
  struct dwg_RefMaps *ref_maps;
  /* The state of the save that writes an output slot (section 20). */
  struct dwg_OutputState *out;
  dwg_EntityWalk walk;              /* the entity reader's (section 19) */
  /* What the DWG readers found in the file's head (section 23). */
  dwg_ReadState read;
  /* DXF input (section 20): the entity section's start and end offsets,
  ** whether the reader may pass the end (0: it stops there), and where
  ** the BLOCKS section's data begin. */
  int32_t entities_start;
  int32_t entities_end;
  uint8_t entities_unbound;
  int32_t block_data;
  /* The open (section 24): the reading callbacks in use, what the open
  ** keeps while it runs (null outside an open), the two handle-assignment
  ** flags, and the pending references of extended data. */
  const dwg_AnyFunc *callbacks;
  struct dwg_OpenState *opening;
  uint8_t assign_entity_handles;
  uint8_t assign_block_handles;
  struct dwg_StreamData *xdata_refs;
  dwg_Stream *xdata_ref_writer;
  uint32_t xdata_ref_count;
} dwg_DrawingContext;

/* The context of a slot, null when the slot is out of range or free. */
dwg_DrawingContext *dwg_Context(dwg_Slot slot);

/* Two raw bytes, little-endian, from the drawing's file at its cursor;
** 0 without a file (the end flag tells the end). */
uint16_t dwg_FileReadShort(dwg_Slot slot);


/* ==== 12. Table and object records ===================================== */

/* Every symbol-table entry and every non-graphical object is a record of
** fixed layout kept in one of a drawing's twelve record lists (section
** 13).  The same records cross the interface: the exchange fills one (in
** a dwg_TableRecord) and hands it to an add or update, the walkers copy
** them out.  Fields follow their real widths on 64 bits.
**
** Conventions: texts are NUL-terminated in the width given (at most width
** - 1 characters); flags carry the DXF group-70 value; angles are
** radians; handle is the record's own handle, the key of get, update and
** delete; xdata is the record's extended-data stream (dwg_XdataItem
** items), owned by the record and freed with it, null when it has none.
** Decisions taken here, once:
**  - Words and bytes whose role is not settled (named reserved*) and the
**    extra streams that only a delete frees (extra) are kept, zero when
**    unused, so that records keep their layouts.
**  - The fixed block name that orders BLOCK records is "*MODEL_SPACE":
**    ordinary blocks go in front of it, so model space and paper space
**    stay last.  The two reserved line types are "BYBLOCK" and "BYLAYER";
**    the multiline-style line-type indexes 32766 and 32767 stand for
**    them.  Adding a block to a list without "*MODEL_SPACE" appends it.
**  - The default VPORT, VIEW, DIMSTYLE, MLINESTYLE and header templates
**    hold the published defaults of a new imperial drawing; the source of
**    each value is in drawingfile/README.md. */
struct dwg_StreamData;

#define DWG_NAME_SIZE 33                  /* a table record's name */
#define DWG_LTYPE_ELEMENTS 15
#define DWG_LTYPE_TEXT_AREA 256
#define DWG_LTYPE_INDEX_BYBLOCK 32766     /* multiline-style elements */
#define DWG_LTYPE_INDEX_BYLAYER 32767

typedef struct dwg_LayerRecord {
  uint8_t skip;                     /* non-zero: the DXF writers leave it out */
  int16_t xref_index;               /* -1: none */
  int16_t colour;                   /* 62; negative: the layer is off */
  uint8_t flags;                    /* 70: 1 frozen, 2 frozen in new viewports, 4 locked */
  char name[DWG_NAME_SIZE];         /* 2 */
  dwg_Handle linetype;              /* 6, the LTYPE record */
  dwg_Handle handle;                /* 5 */
  struct dwg_StreamData *xdata;
} dwg_LayerRecord;

typedef struct dwg_LtypeElement {
  double length;                    /* 49 */
  uint16_t shape_number;            /* 75 */
  double scale;                     /* 46 */
  double rotation;                  /* 50 */
  double x_offset;                  /* 44 */
  double y_offset;                  /* 45 */
  dwg_Handle style;                 /* 340 */
  int16_t shape_flags;              /* 74: 0 dash, 2 text, other: shape */
  uint16_t text_offset;             /* a text element's text in the text area, else 0 */
} dwg_LtypeElement;

typedef struct dwg_LtypeRecord {
  uint8_t skip;
  int16_t xref_index;
  char name[DWG_NAME_SIZE];         /* 2 */
  char description[80];             /* 3 */
  uint8_t alignment;                /* 72, 'A' */
  uint8_t flags;                    /* 70 */
  int16_t element_count;            /* 73, 0..15 */
  double pattern_length;            /* 40 */
  dwg_LtypeElement elements[DWG_LTYPE_ELEMENTS];
  dwg_Handle handle;                /* 5 */
  /* The texts of the text elements (shape flags 2), NUL-terminated one
  ** after another from the area's second byte: the i-th text element
  ** takes the i-th text. */
  char text_area[DWG_LTYPE_TEXT_AREA];
  struct dwg_StreamData *xdata;
} dwg_LtypeRecord;

typedef struct dwg_StyleRecord {
  char bigfont[256];                /* 4 */
  uint8_t skip;
  int16_t xref_index;
  uint8_t generation;               /* 71 */
  uint8_t flags;                    /* 70: 1 shape file, 4 vertical */
  char name[DWG_NAME_SIZE];         /* 2 */
  char font[257];                   /* 3 */
  double oblique;                   /* 50 */
  double fixed_height;              /* 40 */
  double width_factor;              /* 41 */
  double last_height;               /* 42 */
  dwg_Handle handle;                /* 5 */
  struct dwg_StreamData *xdata;
} dwg_StyleRecord;

typedef struct dwg_ViewRecord {
  uint8_t skip;
  uint8_t reserved1;
  int16_t xref_index;
  uint32_t reserved2;
  double back_clip;                 /* 44 */
  double centre[2];                 /* 10/20 */
  double direction[3];              /* 11/21/31 */
  uint8_t flags;                    /* 70: 1 paper-space view */
  double front_clip;                /* 43 */
  double height;                    /* 40 */
  double lens_length;               /* 42 */
  char name[DWG_NAME_SIZE];         /* 2 */
  double target[3];                 /* 12/22/32 */
  double twist;                     /* 50 */
  int16_t view_mode;                /* 71 */
  double width;                     /* 41 */
  dwg_Handle handle;                /* 5 */
  struct dwg_StreamData *xdata;
} dwg_ViewRecord;

typedef struct dwg_UcsRecord {
  uint8_t skip;
  int16_t xref_index;
  uint8_t flags;                    /* 70 */
  char name[DWG_NAME_SIZE];         /* 2 */
  double origin[3];                 /* 10/20/30 */
  double x_axis[3];                 /* 11/21/31 */
  double y_axis[3];                 /* 12/22/32 */
  dwg_Handle handle;                /* 5 */
  struct dwg_StreamData *xdata;
} dwg_UcsRecord;

typedef struct dwg_VportRecord {
  uint8_t skip;
  uint8_t reserved;
  int16_t xref_index;
  uint8_t flags;                    /* 70 */
  char name[DWG_NAME_SIZE];         /* 2 */
  double lower_left[2];             /* 10/20 */
  double upper_right[2];            /* 11/21 */
  double snap_base[2];              /* 13/23 */
  double snap_spacing[2];           /* 14/24 */
  double grid_spacing[2];           /* 15/25 */
  double centre[2];                 /* 12/22 */
  double direction[3];              /* 16/26/36 */
  double target[3];                 /* 17/27/37 */
  double snap_rotation;             /* 50 */
  double height;                    /* 40 */
  int16_t view_mode;                /* 71 */
  int16_t circle_zoom;              /* 72 */
  int16_t fast_zoom;                /* 73 */
  int16_t ucs_icon;                 /* 74 */
  double aspect;                    /* 41 */
  double back_clip;                 /* 44 */
  double front_clip;                /* 43 */
  int16_t grid_on;                  /* 76 */
  double lens_length;               /* 42 */
  int16_t snap_isopair;             /* 78 */
  int16_t snap_on;                  /* 75 */
  double twist;                     /* 51 */
  int16_t snap_style;               /* 77 */
  dwg_Handle handle;                /* 5 */
  struct dwg_StreamData *xdata;
} dwg_VportRecord;

typedef struct dwg_AppidRecord {
  int16_t xref_index;
  uint8_t skip;
  uint8_t flags;                    /* 70 */
  char name[DWG_NAME_SIZE];         /* 2 */
  dwg_Handle handle;                /* 5 */
  struct dwg_StreamData *xdata;
} dwg_AppidRecord;

/* Each dimension variable is named after its published DXF name. */
typedef struct dwg_DimstyleRecord {
  int16_t xref_index;
  uint8_t flags;                    /* 70 */
  uint8_t skip;
  char name[DWG_NAME_SIZE];         /* 2 */
  uint8_t dimalt;                   /* 170 */
  uint8_t dimaltd;                  /* 171 */
  double dimaltf;                   /* 143 */
  char dimapost[16];                /* 4 */
  double dimasz;                    /* 41 */
  char dimblk[33];                  /* 5 */
  char dimblk1[33];                 /* 6 */
  char dimblk2[33];                 /* 7 */
  double dimcen;                    /* 141 */
  int16_t dimclrd;                  /* 176 */
  int16_t dimclre;                  /* 177 */
  int16_t dimclrt;                  /* 178 */
  double dimdle;                    /* 46 */
  double dimdli;                    /* 43 */
  double dimexe;                    /* 44 */
  double dimexo;                    /* 42 */
  double dimgap;                    /* 147 */
  double dimlfac;                   /* 144 */
  uint8_t dimlim;                   /* 72 */
  char dimpost[23];                 /* 3 */
  double dimrnd;                    /* 45 */
  uint8_t dimsah;                   /* 173 */
  double dimscale;                  /* 40 */
  uint8_t dimse1;                   /* 75 */
  uint8_t dimse2;                   /* 76 */
  double dimtfac;                   /* 146 */
  uint8_t dimtih;                   /* 73 */
  double dimtm;                     /* 48 */
  uint8_t dimtoh;                   /* 74 */
  uint8_t dimtofl;                  /* 172 */
  uint8_t dimtol;                   /* 71 */
  double dimtp;                     /* 47 */
  double dimtsz;                    /* 142 */
  double dimtxt;                    /* 140 */
  double dimtvp;                    /* 145 */
  uint8_t dimsoxd;                  /* 175 */
  uint8_t dimtad;                   /* 77 */
  uint8_t dimtix;                   /* 174 */
  uint8_t dimzin;                   /* 78 */
  int16_t dimalttd;                 /* 274 */
  uint8_t dimalttz;                 /* 286 */
  int16_t dimaltu;                  /* 273 */
  uint8_t dimaltz;                  /* 285 */
  int16_t dimaunit;                 /* 275 */
  int16_t dimdec;                   /* 271 */
  uint8_t dimfit;                   /* 287 */
  uint8_t dimjust;                  /* 280 */
  uint8_t dimsd1;                   /* 281 */
  uint8_t dimsd2;                   /* 282 */
  int16_t dimtdec;                  /* 272 */
  uint8_t dimtolj;                  /* 283 */
  uint8_t dimtzin;                  /* 284 */
  int16_t dimunit;                  /* 270 */
  uint8_t dimupt;                   /* 288 */
  dwg_Handle handle;                /* 105 */
  dwg_Handle dimtxsty;              /* 340, the STYLE record */
  struct dwg_StreamData *xdata;
} dwg_DimstyleRecord;

/* The byte of dwg_BlockRecord.name behind the name's 33 bytes: not 0 marks
** a deleted or empty record, which the readers give to be skipped. */
#define DWG_BLOCK_SKIP 33

typedef struct dwg_BlockRecord {
  uint8_t flags;                    /* 1 anonymous, 2 attributes, 4 external */
  char name[37];                    /* '*' first: treated specially by DXF;
                                    ** name[DWG_BLOCK_SKIP]: the skip mark */
  dwg_Handle handle;
  uint8_t overlaid;                 /* the R13 overlaid-reference bit */
  uint8_t reserved1;
  struct dwg_StreamData *xdata;
  /* The block's entity list: made by dwg_BlockAdd (the caller's value is
  ** replaced); dwg_BlockDelete leaves it to the caller. */
  struct dwg_RecordList *entities;
  /* A 16-bit word (first byte low): the file's word behind the name of a
  ** pre-R13 record or the xref index of a release-13 one; -1 none. */
  uint8_t reserved2[4];
  /* Where the block's entities stand in the file it was read from (the
  ** readers set them, the entity pass reads them): the release-13
  ** entity chain and, pre-R13, the offset within the block-entities
  ** section.  The base point and external-reference path of a release-13
  ** block record, for its BLOCK entity. */
  dwg_BlockChain chain;
  uint32_t entity_offset;
  uint32_t record_offset;           /* pre-R13: the BLOCK table record's file offset */
  double base[3];
  char path[257];                   /* DWG_BLOCK_PATH bytes */
} dwg_BlockRecord;

/* A class: no handle, known by its number (the object type of its
** objects in an R13 file). */
typedef struct dwg_ClassRecord {
  int16_t number;
  char dxf_name[33];                /* 1 */
  char class_name[33];              /* 2 */
  char app_name[34];                /* 3 */
  int16_t proxy_flags;              /* 90 */
  int16_t was_proxy;                /* 280 */
  int16_t item_class_id;            /* 0x1F2: a class of entities (281 = 1) */
  struct dwg_StreamData *extra;     /* freed with the record */
} dwg_ClassRecord;

#define DWG_ITEM_CLASS_ENTITY 0x1F2

typedef struct dwg_DictionaryEntry {
  char name[64];                    /* 3 */
  dwg_Handle handle;                /* 350 */
} dwg_DictionaryEntry;

typedef struct dwg_DictionaryRecord {
  int16_t entry_count;
  uint16_t reserved;
  uint32_t reactor_count;
  dwg_Handle handle;                /* 5 */
  struct dwg_StreamData *reactors;  /* 8-byte handles, 330 */
  struct dwg_StreamData *extra;
  struct dwg_StreamData *entries;   /* dwg_DictionaryEntry */
} dwg_DictionaryRecord;

typedef struct dwg_GroupRecord {
  char description[64];             /* 300 */
  uint32_t member_count;
  uint32_t reactor_count;
  int16_t unnamed;                  /* 70 */
  int16_t selectable;               /* 71 */
  dwg_Handle handle;                /* 5 */
  struct dwg_StreamData *reactors;  /* 8-byte handles, 330 */
  uint32_t reserved;
  struct dwg_StreamData *members;   /* 8-byte handles, 340 */
} dwg_GroupRecord;

typedef struct dwg_MlineStyleElement {
  int16_t colour;                   /* 62 */
  /* 6: the 0-based position of the LTYPE record in the LTYPE list, or
  ** DWG_LTYPE_INDEX_BYBLOCK / DWG_LTYPE_INDEX_BYLAYER. */
  int16_t linetype;
  uint8_t reserved[4];
  double offset;                    /* 49 */
} dwg_MlineStyleElement;

typedef struct dwg_MlineStyleRecord {
  char name[34];                    /* 2 */
  int16_t flags;                    /* 70 */
  char description[256];            /* 3 */
  int16_t fill_colour;              /* 62 */
  double start_angle;               /* 51 */
  double end_angle;                 /* 52 */
  uint8_t element_count;            /* 71 */
  dwg_Handle handle;                /* 5 */
  uint8_t reserved[7];
  dwg_Handle owner;                 /* 330 */
  struct dwg_StreamData *extra;
  struct dwg_StreamData *elements;  /* dwg_MlineStyleElement */
} dwg_MlineStyleRecord;

/* Any object that is neither DICTIONARY, GROUP nor MLINESTYLE. */
typedef struct dwg_OtherObjectRecord {
  uint8_t form;                     /* 0 proxy object, else free items */
  dwg_Handle handle;                /* 5 */
  uint8_t reserved1;
  int16_t class_id;                 /* 91 */
  uint32_t data_bits;               /* 93 */
  uint32_t ref_count;
  uint32_t reserved2;
  struct dwg_StreamData *data;      /* proxy data, or dwg_ObjectItem items */
  struct dwg_StreamData *reactors;  /* 8-byte handles, 330 */
  struct dwg_StreamData *refs;      /* 9 bytes each: handle, code c: (c + 32) * 10 */
  struct dwg_StreamData *extra;
} dwg_OtherObjectRecord;

/* The exchange's table/object buffer: room for any record. */
typedef union dwg_TableRecord {
  dwg_LayerRecord layer;
  dwg_LtypeRecord ltype;
  dwg_StyleRecord style;
  dwg_ViewRecord view;
  dwg_UcsRecord ucs;
  dwg_VportRecord vport;
  dwg_AppidRecord appid;
  dwg_DimstyleRecord dimstyle;
  dwg_BlockRecord block;
  dwg_ClassRecord klass;
  dwg_DictionaryRecord dictionary;
  dwg_GroupRecord group;
  dwg_MlineStyleRecord mlinestyle;
  dwg_OtherObjectRecord other;
} dwg_TableRecord;

/* Kind words of the object list. */
#define DWG_OBJ_DICTIONARY 32
#define DWG_OBJ_MLINESTYLE 33
#define DWG_OBJ_GROUP      36
#define DWG_OBJ_OTHER      100

/* Default initialisers: every field the defaults name.  Those that take a
** slot read the drawing's first LTYPE (layer) or STYLE (dimension style)
** record through the family's rewind and next, so they leave that list's
** cursor behind its first record. */
void dwg_LayerDefaults(dwg_Slot slot, dwg_LayerRecord *record);
void dwg_LtypeDefaults(dwg_LtypeRecord *record);
void dwg_StyleDefaults(dwg_StyleRecord *record);
void dwg_UcsDefaults(dwg_UcsRecord *record);
void dwg_AppidDefaults(dwg_AppidRecord *record);
void dwg_VportDefaults(dwg_VportRecord *record);
void dwg_ViewDefaults(dwg_ViewRecord *record);
void dwg_DimstyleDefaults(dwg_Slot slot, dwg_DimstyleRecord *record);
void dwg_MlineStyleDefaults(dwg_MlineStyleRecord *record);

/* ==== 13. Header record ================================================ */

/* The drawing-wide settings: one field per header variable, named after
** the published DXF header variable (lower case), in the order the
** writers expect.  Angles are radians; dates are day and milliseconds;
** i8 fields are widened with their sign when written; R13-only fields
** are written for version code 5 only.  The record holds no current
** names: the writers resolve the current-object handles of its tail. */
typedef struct dwg_HeaderRecord {
  uint8_t head[8];                  /* read by no writer */
  double angbase;
  int16_t angdir;
  int16_t attdia;
  int16_t attmode;
  int16_t attreq;
  int16_t aunits;
  int16_t auprec;
  int16_t axismode;
  double axisunit[2];
  double back_clip;                 /* current view; pre-R13 DWG only */
  int16_t blipmode;
  int16_t cecolor;
  double celtscale;
  double chamfera;
  double chamferb;
  double chamferc;
  double chamferd;
  int16_t cmljust;
  double cmlscale;
  int16_t coords;
  int16_t r12_setting1;             /* pre-R13 DWG only (written reversed) */
  int16_t r12_setting2;
  int8_t delobj;
  int8_t dimalt;
  int8_t dimaltd;
  double dimaltf;
  int16_t dimalttd;
  int8_t dimalttz;
  int16_t dimaltu;
  int8_t dimaltz;
  char dimapost[16];
  int8_t dimaso;
  double dimasz;
  int16_t dimaunit;
  char dimblk[32];
  char dimblk1[32];
  char dimblk2[32];
  double dimcen;
  int16_t dimclrd;
  int16_t dimclre;
  int16_t dimclrt;
  int16_t dimdec;
  double dimdle;
  double dimdli;
  double dimexe;
  double dimexo;
  int8_t dimfit;
  double dimgap;
  int8_t dimjust;
  double dimlfac;
  int8_t dimlim;
  char dimpost[16];
  double dimrnd;
  int8_t dimsah;
  double dimscale;
  int8_t dimsd1;
  int8_t dimsd2;
  int8_t dimse1;
  int8_t dimse2;
  int8_t dimsho;
  int8_t dimsoxd;
  int8_t dimtad;
  int16_t dimtdec;
  double dimtfac;
  int8_t dimtih;
  int8_t dimtix;
  double dimtm;
  int8_t dimtofl;
  int8_t dimtoh;
  int8_t dimtol;
  int8_t dimtolj;
  double dimtp;
  double dimtsz;
  double dimtvp;
  double dimtxt;
  int8_t dimtzin;
  int16_t dimunit;
  int8_t dimupt;
  int8_t dimzin;
  int8_t dispsilh;
  int16_t dragmode;
  int16_t dwgcodepage;              /* code-page number (dwg_CodePageName) */
  double elevation;
  double extmin[3];
  double extmax[3];
  int16_t early_setting;            /* DXF 70 for version codes below 3 */
  double filletrad;
  int16_t fillmode;
  int16_t v3_setting;               /* DXF 70 for version code 3 */
  double front_clip;                /* current view; pre-R13 DWG only */
  int16_t gridmode;
  double gridunit[2];
  int16_t handling;                 /* handles on */
  dwg_Handle handseed;              /* the next handle to give out */
  double insbase[3];
  double lens_length;               /* current view; pre-R13 DWG only */
  int16_t limcheck;
  double limmin[2];
  double limmax[2];
  double ltscale;
  int16_t lunits;
  int16_t luprec;
  int16_t maxactvp;
  char menu[62];
  int16_t mirrtext;
  int16_t orthomode;
  int16_t osmode;
  int16_t pdmode;
  double pdsize;
  double pelevation;
  double pextmin[3];
  double pextmax[3];
  int8_t pickstyle;
  double pinsbase[3];
  int16_t plimcheck;
  double plimmin[2];
  double plimmax[2];
  int16_t plinegen;
  double plinewid;
  int16_t psltscale;
  double pucsorg[3];
  double pucsxdir[3];
  double pucsydir[3];
  int16_t qtextmode;
  int16_t regenmode;
  int8_t saveimages;
  int16_t shadedge;
  int16_t shadedif;
  double sketchinc;
  int16_t skpoly;
  double snapang;
  double snapbase[2];
  int16_t snapisopair;
  int16_t snapmode;
  int16_t snapstyle;
  double snapunit[2];
  int16_t splframe;
  int16_t splinesegs;               /* DXF gets its low 8 bits */
  int16_t splinetype;
  int16_t surftab1;
  int16_t surftab2;
  int16_t surftype;
  int16_t surfu;
  int16_t surfv;
  double view_target[3];            /* current view; pre-R13 DWG only */
  dwg_DatePair tdcreate;
  dwg_DatePair tdindwg;             /* elapsed */
  dwg_DatePair tdupdate;
  dwg_DatePair tdusrtimer;          /* elapsed */
  uint8_t gap[8];                   /* read by no writer */
  double textsize;
  double thickness;
  int16_t tilemode;
  double tracewid;
  int16_t treedepth;
  int16_t r12_setting3;             /* pre-R13 DWG only */
  int16_t r12_setting4;
  char r12_name[32];                /* pre-R13 DWG only */
  double ucsorg[3];
  double ucsxdir[3];
  double ucsydir[3];
  int16_t unitmode;
  int16_t useri1, useri2, useri3, useri4, useri5;
  double userr1, userr2, userr3, userr4, userr5;
  int16_t usrtimer;
  double viewctr[3];                /* DXF writes x and y */
  double viewsize;
  double view_twist;                /* current view; pre-R13 DWG only */
  int16_t visretain;
  double view_dir[3];               /* DXF for version codes below 3 */
  int16_t worldview;
  /* The tail.  The current-object handles, which the writers resolve to
  ** names (DXF) or table indexes (pre-R13 DWG); the zero handle is none. */
  dwg_Handle clayer;
  dwg_Handle textstyle;
  dwg_Handle celtype;
  dwg_Handle dimstyle;
  dwg_Handle dimtxsty;
  dwg_Handle cmlstyle;
  dwg_Handle ucsname;
  dwg_Handle pucsname;
  /* The values the R13 header-variables section opens with: four BD,
  ** four TV, two BL and a BS. */
  double r13_reals[4];
  char r13_texts[4][DWG_NAME_SIZE];
  int32_t r13_longs[2];
  int16_t r13_short;
} dwg_HeaderRecord;

/* The default header template into record. */
void dwg_HeaderDefaults(dwg_HeaderRecord *record);


/* ==== 14. Symbol tables, classes and objects =========================== */

/* The record lists of a drawing (dwg_DrawingContext.lists), by number. */
enum {
  DWG_LIST_LAYER, DWG_LIST_LTYPE, DWG_LIST_UCS, DWG_LIST_VIEW, DWG_LIST_VPORT,
  DWG_LIST_VIEWPORTS,               /* viewport references of paper space */
  DWG_LIST_DIMSTYLE, DWG_LIST_APPID, DWG_LIST_BLOCK, DWG_LIST_STYLE,
  DWG_LIST_CLASS, DWG_LIST_OBJECTS, DWG_LISTS
};

/* One family per table: rewind (1), next (copies the cursor's record and
** advances; 0 at the end, the buffer untouched), get by handle (0 when
** the handle is not in the index or names a record of another list),
** find by name (case matters; the handle out is 0 when absent; the cursor
** is restored), update (the stored record replaced whole, the cursor
** unmoved; the extended-data stream it replaces stays the caller's),
** count, add (172 duplicate handle, kept in dwg_LastDuplicate; 173 index
** failure; 0 without a code when memory fails; nothing linked after a
** failure) and delete (the record's extended data, node and handle; the
** two codes of an empty list and an absent handle are the table's own).
** A delete finds its record through the handle index, which gives the
** result of a walk of the list in one lookup. */
#define DWG__FAMILY(T, R)                                                   \
  int16_t dwg_##T##Rewind(dwg_Slot slot);                                   \
  int16_t dwg_##T##Next(dwg_Slot slot, R *record);                          \
  int16_t dwg_##T##Get(dwg_Slot slot, const dwg_Handle *handle, R *record); \
  uint32_t dwg_##T##Count(dwg_Slot slot);                                   \
  int16_t dwg_##T##Add(dwg_Slot slot, const R *record);                     \
  int16_t dwg_##T##Delete(dwg_Slot slot, const dwg_Handle *handle);
DWG__FAMILY(Layer, dwg_LayerRecord)
DWG__FAMILY(Ltype, dwg_LtypeRecord)
DWG__FAMILY(Ucs, dwg_UcsRecord)
DWG__FAMILY(View, dwg_ViewRecord)
DWG__FAMILY(Vport, dwg_VportRecord)
DWG__FAMILY(Dimstyle, dwg_DimstyleRecord)
DWG__FAMILY(Appid, dwg_AppidRecord)
DWG__FAMILY(Block, dwg_BlockRecord)
DWG__FAMILY(Style, dwg_StyleRecord)
#undef DWG__FAMILY
/* Find by name (VPORT has none) and update (BLOCK has none). */
int16_t dwg_LayerFind(dwg_Slot slot, const char *name, dwg_Handle *handle);
int16_t dwg_LtypeFind(dwg_Slot slot, const char *name, dwg_Handle *handle);
int16_t dwg_UcsFind(dwg_Slot slot, const char *name, dwg_Handle *handle);
int16_t dwg_ViewFind(dwg_Slot slot, const char *name, dwg_Handle *handle);
int16_t dwg_DimstyleFind(dwg_Slot slot, const char *name, dwg_Handle *handle);
int16_t dwg_AppidFind(dwg_Slot slot, const char *name, dwg_Handle *handle);
int16_t dwg_BlockFind(dwg_Slot slot, const char *name, dwg_Handle *handle);
int16_t dwg_StyleFind(dwg_Slot slot, const char *name, dwg_Handle *handle);
int16_t dwg_LayerUpdate(dwg_Slot slot, const dwg_LayerRecord *record);
int16_t dwg_LtypeUpdate(dwg_Slot slot, const dwg_LtypeRecord *record);
int16_t dwg_UcsUpdate(dwg_Slot slot, const dwg_UcsRecord *record);
int16_t dwg_ViewUpdate(dwg_Slot slot, const dwg_ViewRecord *record);
int16_t dwg_VportUpdate(dwg_Slot slot, const dwg_VportRecord *record);
int16_t dwg_DimstyleUpdate(dwg_Slot slot, const dwg_DimstyleRecord *record);
int16_t dwg_AppidUpdate(dwg_Slot slot, const dwg_AppidRecord *record);
int16_t dwg_StyleUpdate(dwg_Slot slot, const dwg_StyleRecord *record);
/* dwg_BlockNext also makes the record's node the current block
** (dwg_State->current_block).  dwg_BlockAdd gives the block a new empty
** entity list and places it in front of the "*MODEL_SPACE" block (sought
** from the end of the list, where the space blocks stay), or at the tail
** when the list has none; an empty BLOCK list refuses the add.
** dwg_BlockDelete leaves the block's entity list to the caller.
** dwg_LtypeAdd appends BYBLOCK and BYLAYER and places any other line type
** in front of BYBLOCK (or at the tail without it). */

/* The layer's state: each out byte 1 or 0 (on: colour not negative). */
int16_t dwg_LayerGetState(dwg_Slot slot, const dwg_Handle *handle, uint8_t *on,
                          uint8_t *frozen, uint8_t *frozen_new, uint8_t *locked);
/* Each byte 0 false, 255 the default, anything else true: on (true or
** 255) makes the colour positive, false negative; the three flags are
** set by true and cleared by false or 255. */
int16_t dwg_LayerSetState(dwg_Slot slot, const dwg_Handle *handle, uint8_t on,
                          uint8_t frozen, uint8_t frozen_new, uint8_t locked);

/* The class list: no handles; a class is known by its number. */
int16_t dwg_ClassRewind(dwg_Slot slot);
int16_t dwg_ClassNext(dwg_Slot slot, dwg_ClassRecord *record);
uint32_t dwg_ClassCount(dwg_Slot slot);
int16_t dwg_ClassAdd(dwg_Slot slot, const dwg_ClassRecord *record);
/* 500 for an empty list, else the largest number (unsigned) plus one. */
uint16_t dwg_ClassNextNumber(dwg_Slot slot);
/* 176 empty list, 180 no class of that number. */
int16_t dwg_ClassDelete(dwg_Slot slot, int16_t number);

/* The object list: each object under its kind word (DWG_OBJ_*). */
int16_t dwg_ObjectRewind(dwg_Slot slot);
uint32_t dwg_ObjectCount(dwg_Slot slot);
/* The current object's kind, 0 when there is none. */
uint32_t dwg_ObjectKind(dwg_Slot slot);
/* Each copies the current object and advances (0 at the end); the
** readers ask dwg_ObjectKind first and call the matching one. */
int16_t dwg_DictionaryNext(dwg_Slot slot, dwg_DictionaryRecord *record);
int16_t dwg_MlineStyleNext(dwg_Slot slot, dwg_MlineStyleRecord *record);
int16_t dwg_GroupNext(dwg_Slot slot, dwg_GroupRecord *record);
int16_t dwg_OtherObjectNext(dwg_Slot slot, dwg_OtherObjectRecord *record);
/* 0 also when the handle names an object of another kind. */
int16_t dwg_MlineStyleGet(dwg_Slot slot, const dwg_Handle *handle, dwg_MlineStyleRecord *record);
int16_t dwg_DictionaryAdd(dwg_Slot slot, const dwg_DictionaryRecord *record);
int16_t dwg_MlineStyleAdd(dwg_Slot slot, const dwg_MlineStyleRecord *record);
int16_t dwg_GroupAdd(dwg_Slot slot, const dwg_GroupRecord *record);
int16_t dwg_OtherObjectAdd(dwg_Slot slot, const dwg_OtherObjectRecord *record);
int16_t dwg_DictionaryUpdate(dwg_Slot slot, const dwg_DictionaryRecord *record);
int16_t dwg_MlineStyleUpdate(dwg_Slot slot, const dwg_MlineStyleRecord *record);
int16_t dwg_GroupUpdate(dwg_Slot slot, const dwg_GroupRecord *record);
int16_t dwg_OtherObjectUpdate(dwg_Slot slot, const dwg_OtherObjectRecord *record);
/* 168 no object has the handle, 170 unlink, 169 node; the object's
** streams are freed with it. */
int16_t dwg_ObjectDelete(dwg_Slot slot, const dwg_Handle *handle);
/* Frees the three streams of a DICTIONARY record that are set (and sets
** the pointers to null).  1. */
int16_t dwg_DictionaryFreeStreams(dwg_DictionaryRecord *record);

/* One group-coded item of an object of kind 100.  In the stream: the
** code (16 bits), then by code: 0-9 and 102 a text (16-bit length, the
** byte 0xC0, the characters), 10-19 a point, 40-59 and 140-147 a real,
** 60-79 and 170-175 16 bits, 90-99 32 bits, 310-319 a length byte and
** that many bytes, 330-369 an 8-byte handle.  In memory the value starts
** at the item's ninth byte; a text ends with a NUL there.  Another code
** is refused: 166 by the writer before it writes anything, 165 by the
** reader, which also refuses a value longer than the item's room or the
** stream's rest (165) and never writes past the item. */
#define DWG_OBJECT_ITEM_VALUE 1024
typedef struct dwg_ObjectItem {
  int16_t code;
  uint8_t length;                   /* binary items: the byte count */
  uint8_t reserved[5];
  uint8_t value[DWG_OBJECT_ITEM_VALUE];
} dwg_ObjectItem;

/* Stream items of the records: each returns the stream operation's result,
** or 0 with 162 (readers) or 163 (writers) when it has no stream. */
int16_t dwg_ReadDictionaryEntry(dwg_Stream *s, dwg_DictionaryEntry *entry);
int16_t dwg_WriteDictionaryEntry(dwg_Stream *s, const dwg_DictionaryEntry *entry);
int16_t dwg_ReadMlineStyleElement(dwg_Stream *s, dwg_MlineStyleElement *element);
int16_t dwg_ReadGroupHandle(dwg_Stream *s, dwg_Handle *handle);
int16_t dwg_ReadGroupHandle2(dwg_Stream *s, dwg_Handle *handle);
int16_t dwg_ReadDictionaryHandle(dwg_Stream *s, dwg_Handle *handle);
int16_t dwg_ReadReactorHandle(dwg_Stream *s, dwg_Handle *handle);
int16_t dwg_ReadObjectHandle(dwg_Stream *s, dwg_Handle *handle);
/* A 9-byte handle reference: the handle and the code byte c. */
int16_t dwg_ReadHandleRef(dwg_Stream *s, dwg_HandleRef *ref);
int16_t dwg_WriteObjectHandle(dwg_Stream *s, const dwg_Handle *handle);
int16_t dwg_WriteGroupHandle(dwg_Stream *s, const dwg_Handle *handle);
int16_t dwg_WriteGroupHandle2(dwg_Stream *s, const dwg_Handle *handle);
int16_t dwg_ReadObjectItem(dwg_Stream *s, dwg_ObjectItem *item);
int16_t dwg_WriteObjectItem(dwg_Stream *s, const dwg_ObjectItem *item);
/* One MLINE vertex: position, segment direction, miter direction. */
int16_t dwg_ReadMlineVertex(dwg_Stream *s, double vertex[3][3]);
int16_t dwg_WriteMlineVertex(dwg_Stream *s, const double vertex[3][3]);
/* The rest of the stream, at most 256 bytes, NUL-terminated into out (257
** bytes): 1, or 0 with out empty when nothing is left. */
int16_t dwg_ReadMtextString(dwg_Stream *s, char *out);
/* One text line into buffer (size bytes, the NUL included): the bytes up
** to a CR or LF; a CR LF or LF CR pair ends one line, two ends of one kind
** (LF LF) end two, so that no empty line is lost.  A longer line comes
** back cut at size - 1 and the rest of it is read past.  0 when the
** stream has nothing left (buffer empty); a last line without its end
** comes back whole. */
int16_t dwg_ReadTextLine(dwg_Stream *s, char *buffer, uint32_t size);
/* Reads a length byte n (0..8; above 8: 205) and n handle bytes from the
** library's current object stream (dwg_State->object_stream), right-
** aligned into handle, then positions the drawing's file at that object
** (dwg_SeekObject): its result, or 0 (162 without a stream). */
int16_t dwg_ReadStreamHandle(dwg_Slot slot, dwg_Handle *handle);


/* ==== 15. Drawings ====================================================== */

/* The side record of a slot: a row of handles. */
typedef struct dwg_SideRecord {
  /* The table control handles of an R13 file: 0 BLOCK, 1 LAYER, 2 STYLE,
  ** 3 LTYPE, 4 VIEW, 5 UCS, 6 VPORT, 7 APPID, 8 DIMSTYLE, 9 the viewport-
  ** entity records. */
  dwg_Handle controls[10];
  /* The group, multiline-style and named-object dictionaries of a
  ** release-13 file (the file head's reader fills them). */
  dwg_Handle dictionaries[3];
  dwg_Handle model_space;           /* the two space blocks */
  dwg_Handle paper_space;
  dwg_Handle byblock;               /* the two reserved line types; */
  dwg_Handle bylayer;               /*   BYLAYER is new entities' default */
} dwg_SideRecord;

/* Takes the lowest free slot with an empty context (12 lists, an empty
** handle index) and a side record: the slot, or 0 (1 no slot or no
** context, 7 no side record). */
dwg_Slot dwg__AllocSlot(void);
/* Makes the context's 12 empty lists: 1, or 0 (those made are freed). */
int16_t dwg__CreateLists(dwg_DrawingContext *ctx);
/* A new drawing: the default header, the special handles, the default
** table records (line types CONTINUOUS, BYBLOCK, BYLAYER; layer "0";
** viewport *ACTIVE; application ACAD; text and dimension style
** STANDARD), the release-13 dictionaries and multiline style, the model-
** and paper-space blocks.  The slot, or 0 with the error code (a failed
** drawing gives its slot back). */
dwg_Slot dwg_NewDrawing(void);
/* Whole-record copies of the drawing's header: 1, or 0 (and nothing
** copied) when the drawing has none. */
int16_t dwg_GetHeader(dwg_Slot slot, dwg_HeaderRecord *record);
int16_t dwg_SetHeader(dwg_Slot slot, const dwg_HeaderRecord *record);
/* Points the header's current text style and dimension text style at the
** first STYLE record, layer, line type and dimension style at the first
** of theirs, and clears the two UCS handles.  1. */
int16_t dwg__SetCurrentRefs(dwg_Slot slot, dwg_HeaderRecord *header);
/* The drawing's next handle from the library's handle seed, which also
** goes into the header's HANDSEED; HANDLING becomes 1. */
void dwg_ResetHandles(dwg_Slot slot, dwg_HeaderRecord *header);

/* The standard records.  dwg_AssignSpecialHandles takes thirteen handles
** for the side record (controls 0-8, the space blocks, control 0 again,
** control 9: the first is thrown away).  dwg_CreateSpaceBlocks appends
** the *MODEL_SPACE and *PAPER_SPACE blocks with their entity lists
** (which become the context's two space lists); a zero handle argument
** gets a fresh handle, written back.  dwg_CreateStandardObjects adds the
** named-object dictionary (entries ACAD_GROUP, ACAD_MLINESTYLE), their
** two dictionaries and the STANDARD multiline style, whose handle becomes
** the header's CMLSTYLE.  dwg_DimstyleFromHeader fills a DIMSTYLE record
** from the template and the header's dimension variables (181 when its
** work record cannot be had). */
void dwg_AssignSpecialHandles(dwg_Slot slot);
int16_t dwg_CreateSpaceBlocks(dwg_Slot slot, dwg_Handle *model_space, dwg_Handle *paper_space);
int16_t dwg_CreateStandardObjects(dwg_Slot slot, dwg_HeaderRecord *header);
void dwg_ResetTableRefCaches(dwg_Slot slot);
int16_t dwg_DimstyleFromHeader(dwg_Slot slot, dwg_DimstyleRecord *record);

/* Shape names of compiled shape files (the STYLE record's font file, with
** ".shx" when it has no extension, found through the find-file hook).
** Both are 1, or 0 when no file, style or shape answers; a damaged file
** (a count or a definition beyond its end) answers nothing.  Names are
** at most 32 bytes, so out holds DWG_SHAPE_NAME_SIZE.  Recent answers
** are cached per drawing (10 entries, the oldest replaced). */
#define DWG_SHAPE_NAME_SIZE 33
#define DWG_SHAPE_CACHE 10
int16_t dwg_ShapeName(dwg_Slot slot, const dwg_Handle *style, uint8_t number, char *out);
int16_t dwg_ShapeByName(dwg_Slot slot, const char *name, dwg_Handle *style, uint8_t *number);

/* Closes the drawing: every record, stream, list, the handle index, its
** input file, its context and side record; the slot becomes free.  The
** error code is left as it was.  1. */
int16_t dwg_CloseDrawing(dwg_Slot slot);
/* Frees each node's extended-data stream (at stream_field bytes from the
** node's start, -1 none), then the list and its nodes. */
void dwg__FreeTableList(dwg_RecordList *list, uint16_t node_size, int16_t stream_field,
                        uint16_t next_field);
void dwg_FreeLayers(dwg_DrawingContext *ctx);
void dwg_FreeLtypes(dwg_DrawingContext *ctx);
void dwg_FreeUcs(dwg_DrawingContext *ctx);
void dwg_FreeViews(dwg_DrawingContext *ctx);
void dwg_FreeVports(dwg_DrawingContext *ctx);
void dwg_FreeViewportRefs(dwg_DrawingContext *ctx);
void dwg_FreeDimstyles(dwg_DrawingContext *ctx);
void dwg_FreeAppids(dwg_DrawingContext *ctx);
void dwg_FreeBlocks(dwg_DrawingContext *ctx);
void dwg_FreeStyles(dwg_DrawingContext *ctx);
void dwg_FreeClasses(dwg_DrawingContext *ctx);
/* Frees every object with the streams of its kind, then the list. */
void dwg_FreeObjects(dwg_Slot slot);
/* Frees every entity of the list with its streams; the list stays. */
void dwg_FreeEntityList(dwg_RecordList *list);
/* Frees the twelve list headers without their nodes.  1. */
int16_t dwg_FreeListHeaders(dwg_DrawingContext *ctx);
void dwg__FreeListIfAny(dwg_RecordList *list);

/* ==== 16. Entities ====================================================== */

/* Entity kinds (pre-R13 numbering where there was one). */
enum {
  DWG_LINE = 1, DWG_POINT, DWG_CIRCLE, DWG_SHAPE, DWG_ELLIPSE, DWG_SPLINE, DWG_TEXT,
  DWG_ARC, DWG_TRACE, DWG_REGION, DWG_SOLID, DWG_BLOCK, DWG_ENDBLK, DWG_INSERT,
  DWG_ATTDEF, DWG_ATTRIB, DWG_SEQEND, DWG_POLYLINE = 19, DWG_VERTEX, DWG_3DLINE,
  DWG_3DFACE, DWG_DIMENSION, DWG_VIEWPORT, DWG_3DSOLID, DWG_RAY, DWG_XLINE, DWG_MTEXT,
  DWG_LEADER, DWG_TOLERANCE, DWG_MLINE, DWG_BODY = 35, DWG_CLASS_ENTITY = 500
};
typedef uint16_t dwg_EntityKind;

/* Header flags. */
#define DWG_ENT_PAPER_SPACE 1
#define DWG_ENT_EXTRUSION   2       /* the extrusion is not (0, 0, 1) */
#define DWG_ENT_INVISIBLE   4

/* The common part of every entity. */
typedef struct dwg_EntityHeader {
  dwg_EntityKind kind;
  dwg_Handle handle;                /* 5 */
  dwg_Handle layer;                 /* 8, the LAYER record */
  dwg_Handle linetype;              /* 6, the LTYPE record */
  double thickness;                 /* 39 */
  int16_t colour;                   /* 62; 256 is not written */
  double extrusion[3];              /* 210/220/230, written when flag 2 is set */
  double ltscale;                   /* not written to DXF */
  uint8_t flags;                    /* DWG_ENT_* */
  uint32_t extra;                   /* kept and given back */
  struct dwg_StreamData *xdata;     /* dwg_XdataItem items */
} dwg_EntityHeader;

/* The text options of TEXT, ATTDEF and ATTRIB. */
typedef struct dwg_TextOptions {
  double height;                    /* 40 */
  double rotation;                  /* 50 */
  double width_factor;              /* 41 */
  double oblique;                   /* 51 */
  uint8_t generation;               /* 71 */
  uint8_t halign;                   /* 72 */
  uint8_t valign;                   /* 73 (TEXT), 74 (ATTDEF, ATTRIB) */
  double align_x, align_y;          /* 11, 21 */
  dwg_Handle style;                 /* 7, the STYLE record */
} dwg_TextOptions;

/* Text fields: a text fills at most its size - 1 characters.  Texts stand
** last in their kinds' data, so that the stored form keeps them at their
** length. */
#define DWG_TEXT_SIZE       1025    /* TEXT and MTEXT inline text */
#define DWG_ATTRIB_TEXT     257     /* ATTDEF and ATTRIB texts */
#define DWG_BLOCK_PATH      257     /* BLOCK external-reference path */
#define DWG_DIM_TEXT        257     /* DIMENSION text override */
#define DWG_TOLERANCE_TEXT  513

typedef struct dwg_LineData { double start[3], end[3]; } dwg_LineData;   /* LINE, 3DLINE */
typedef struct dwg_PointData { double location[3]; double x_angle; } dwg_PointData;
typedef struct dwg_CircleData { double centre[3]; double radius; } dwg_CircleData;
typedef struct dwg_ShapeData {
  double insert[3];                 /* 10 */
  double size;                      /* 40 */
  uint8_t number;                   /* with the style: the name, 2 */
  double rotation;                  /* 50 */
  double x_scale;                   /* 41 */
  double oblique;                   /* 51, written as stored */
  dwg_Handle style;
} dwg_ShapeData;
typedef struct dwg_EllipseData {
  double centre[3];                 /* 10 */
  double major[3];                  /* 11, relative to the centre */
  double ratio;                     /* 40 */
  double start, end;                /* 41, 42 */
} dwg_EllipseData;
typedef struct dwg_SplineData {
  uint16_t degree;                  /* 71 */
  uint16_t flags;                   /* 70; 4 rational */
  uint16_t knot_count;              /* 72 */
  uint16_t control_count;           /* 73 */
  uint16_t fit_count;               /* 74 */
  double knot_tolerance;            /* 42 */
  double control_tolerance;         /* 43 */
  double fit_tolerance;             /* 44 */
  double start_tangent[3];          /* 12 */
  double end_tangent[3];            /* 13 */
  /* The knots, each control point (with its weight when rational), the
  ** fit points. */
  struct dwg_StreamData *data;
} dwg_SplineData;
typedef struct dwg_TextData {
  double insert[3];                 /* 10 */
  dwg_TextOptions options;
  char text[DWG_TEXT_SIZE];         /* 1 */
} dwg_TextData;
typedef struct dwg_ArcData {
  double centre[3];                 /* 10 */
  double radius;                    /* 40 */
  double start, end;                /* 50, 51 */
} dwg_ArcData;
typedef struct dwg_TraceData { double corners[4][3]; } dwg_TraceData;      /* TRACE, SOLID */
typedef struct dwg_ModelerData {    /* REGION, 3DSOLID, BODY */
  double reserved[3];
  struct dwg_StreamData *data;      /* text lines ended by CR or LF */
  uint8_t trailing;
} dwg_ModelerData;
typedef struct dwg_BlockData {
  double base[3];                   /* 10 */
  char name[33];                    /* 3 */
  char path[DWG_BLOCK_PATH];        /* 1 */
} dwg_BlockData;
typedef struct dwg_InsertData {
  uint16_t attribs_follow;          /* 66 */
  double insert[3];                 /* 10 */
  double x_scale, y_scale, z_scale; /* 41, 42, 43 */
  double rotation;                  /* 50 */
  double row_spacing;               /* 45 */
  double column_spacing;            /* 44 */
  uint16_t rows;                    /* 71 */
  uint16_t columns;                 /* 70 */
  dwg_Handle block;                 /* 2 */
} dwg_InsertData;
typedef struct dwg_AttdefData {
  double insert[3];                 /* 10 */
  uint8_t flags;                    /* 70 */
  uint16_t field_length;            /* 73 */
  dwg_TextOptions options;
  char prompt[DWG_ATTRIB_TEXT];     /* 3 */
  char tag[DWG_ATTRIB_TEXT];        /* 2 */
  char value[DWG_ATTRIB_TEXT];      /* 1, the default value */
} dwg_AttdefData;
typedef struct dwg_AttribData {
  double insert[3];
  uint8_t flags;
  uint16_t field_length;
  dwg_TextOptions options;
  char tag[DWG_ATTRIB_TEXT];        /* 2 */
  char value[DWG_ATTRIB_TEXT];      /* 1 */
} dwg_AttribData;
typedef struct dwg_PolylineData {
  double elevation;                 /* 30 (38 below version code 3) */
  double start_width, end_width;    /* 40, 41 */
  uint16_t curve_type;              /* 75 */
  uint16_t m_density, n_density;    /* 73, 74 */
  uint16_t m_count, n_count;        /* 71, 72 */
  uint16_t flags;                   /* 70 */
} dwg_PolylineData;
typedef struct dwg_VertexData {
  double location[3];               /* 10 */
  uint16_t flags;                   /* 70 */
  double start_width, end_width;    /* 40, 41 */
  uint16_t start_width_present;
  uint16_t end_width_present;
  double bulge;                     /* 42 */
  double tangent;                   /* 50 */
  uint16_t face_count;              /* 0..4: a polyface mesh's face */
  int16_t faces[4];                 /* 71..74 */
} dwg_VertexData;
typedef struct dwg_FaceData {       /* 3DFACE */
  double corners[4][3];
  uint16_t invisible;               /* 70 */
} dwg_FaceData;
typedef struct dwg_DimensionData {
  uint16_t clone_present;
  double clone_insert[3];           /* 12 */
  uint8_t type;                     /* 70 */
  double arc_point[3];              /* 16 */
  double point13[3], point14[3], point15[3];
  double leader_length;             /* 40 */
  double rotation;                  /* 50 */
  double text_rotation;             /* 53 */
  double oblique;                   /* 52 */
  double text_x, text_y;            /* 11, 21 */
  double elevation;                 /* 38 below version code 3 */
  double point10[3];                /* 10 (z also as 31) */
  double horizontal;                /* 51 */
  dwg_Handle block;                 /* 2 */
  dwg_Handle dimstyle;              /* 3 */
  char text[DWG_DIM_TEXT];          /* 1 */
} dwg_DimensionData;
typedef struct dwg_ViewportData {
  uint16_t lead;                    /* 1 after a reset */
  int16_t status;                   /* 68 */
  double centre[3];                 /* 10 */
  double width, height;             /* 40, 41 */
  uint16_t id;                      /* 69: 1 is paper space's own */
  uint16_t reserved_word;           /* 65535 after a reset */
  uint8_t flag;                     /* cleared when the entity is read back */
  uint8_t reserved[9];
} dwg_ViewportData;
typedef struct dwg_RayData { double base[3], direction[3]; } dwg_RayData;  /* RAY, XLINE */
typedef struct dwg_MtextData {
  double insert[3];                 /* 10 */
  double x_dir[3];                  /* 11 */
  double height;                    /* 40 */
  double width;                     /* 41 */
  uint8_t attachment;               /* 71 */
  uint8_t direction;                /* 72 */
  double reserved[2];
  dwg_Handle style;                 /* 7 */
  struct dwg_StreamData *data;      /* text longer than the inline field */
  char text[DWG_TEXT_SIZE];         /* 1 (also the DXF writer's scratch) */
} dwg_MtextData;
typedef struct dwg_LeaderData {
  uint16_t vertex_count;            /* 76 */
  uint8_t reserved1, reserved2;     /* 0 and 1 after a reset */
  uint8_t path_type;                /* 72 */
  uint8_t creation;                 /* 73 */
  uint16_t arrowhead;               /* 71 */
  uint16_t colour;                  /* 77 */
  double text_height;               /* 40 */
  double text_width;                /* 41 */
  double horizontal[3];             /* 211 */
  dwg_Handle dimstyle;              /* 3 */
  struct dwg_StreamData *data;      /* 24-byte points, 10 */
} dwg_LeaderData;
typedef struct dwg_ToleranceData {
  double insert[3];                 /* 10 */
  double x_dir[3];                  /* 11 */
  dwg_Handle dimstyle;              /* 3 */
  uint8_t reserved[8];
  char text[DWG_TOLERANCE_TEXT];    /* 1 */
} dwg_ToleranceData;
typedef struct dwg_MlineData {
  double scale;                     /* 40 */
  uint16_t justification;           /* 70 */
  uint16_t flags;                   /* 71 */
  uint16_t element_count;           /* 73 */
  uint16_t vertex_count;            /* 72 */
  double start[3];                  /* 10 */
  dwg_Handle style;                 /* 340, 2: the MLINESTYLE object */
  struct dwg_StreamData *data;      /* per vertex: three points, then per
                                    ** element its segment and fill parameters */
} dwg_MlineData;
typedef struct dwg_ClassEntityData {      /* kinds 500 and above */
  uint16_t sub_kind;                /* 0 proxy, 1 OLE frame, 2 OLE2 frame */
  uint16_t reserved;
  int16_t class_number;             /* 91 */
  uint32_t data_bits;               /* 93 */
  uint32_t ref_count;
  struct dwg_StreamData *data;      /* 310 */
  struct dwg_StreamData *refs;
  struct dwg_StreamData *graphics;
  uint32_t ole_length;              /* 90 */
  struct dwg_StreamData *ole;       /* 310 */
} dwg_ClassEntityData;

/* The kind data of an entity: a union of one struct per kind (named by
** the kind: data->line, data->text ...). */
typedef struct dwg_EntityData {
  union {
    dwg_LineData line;
    dwg_PointData point;
    dwg_CircleData circle;
    dwg_ShapeData shape;
    dwg_EllipseData ellipse;
    dwg_SplineData spline;
    dwg_TextData text;
    dwg_ArcData arc;
    dwg_TraceData trace;
    dwg_ModelerData modeler;
    dwg_BlockData block;
    dwg_InsertData insert;
    dwg_AttdefData attdef;
    dwg_AttribData attrib;
    dwg_PolylineData polyline;
    dwg_VertexData vertex;
    dwg_FaceData face;
    dwg_DimensionData dimension;
    dwg_ViewportData viewport;
    dwg_RayData ray;
    dwg_MtextData mtext;
    dwg_LeaderData leader;
    dwg_ToleranceData tolerance;
    dwg_MlineData mline;
    dwg_ClassEntityData klass;
  };
} dwg_EntityData;

/* The defaults of the text options: height 1, width factor 1, the rest 0,
** the style the first STYLE record's. */
void dwg_InitTextOptions(dwg_Slot slot, dwg_TextOptions *options);
/* Resets both buffers for the next entity of the same kind: the header
** template (colour 256, extrusion (0, 0, 1), line-type scale 1, layer the
** first LAYER record, line type BYLAYER) and the kind's defaults.  The
** library's current elevation is cleared. */
void dwg_ResetEntity(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data);

/* Entity lists.  An entity is stored packed (its optional header fields
** only when they differ from their defaults, its texts at their length, a
** plain VERTEX shortened) and given back as it was handed in, except that
** a thickness of -0.0 comes back as 0 and the VIEWPORT's flag byte
** cleared.  A text field without its NUL is kept to its field width. */
dwg_RecordList *dwg_FindBlockEntities(dwg_Slot slot, const dwg_Handle *block);
uint32_t dwg_BlockEntityCount(dwg_Slot slot, const dwg_Handle *block);
int16_t dwg_EntityListRewind(dwg_RecordList *list);
/* Unpacks the cursor's entity and advances: its kind, 0 at the end. */
dwg_EntityKind dwg_EntityListNext(dwg_RecordList *list, dwg_EntityHeader *header,
                                  dwg_EntityData *data);
/* The entity of a handle in this list, made the cursor, unpacked, the
** cursor advanced: its kind, or 0 (absent, or in another list). */
dwg_EntityKind dwg_EntityGet(dwg_Slot slot, dwg_RecordList *list, const dwg_Handle *handle,
                             dwg_EntityHeader *header, dwg_EntityData *data);
/* Adds at the tail (172 duplicate, 173 index; nothing changes after a
** failure).  A VIEWPORT of paper space also gets a viewport reference
** (its id 1 at the head of the references). */
int16_t dwg_AddEntity(dwg_Slot slot, dwg_RecordList *list, const dwg_EntityHeader *header,
                      const dwg_EntityData *data);
/* As dwg_AddEntity, right after the entity of after (the zero handle: at
** the head); 152 when after is not in the list. */
int16_t dwg_InsertEntityAfter(dwg_Slot slot, dwg_RecordList *list, const dwg_Handle *after,
                              const dwg_EntityHeader *header, const dwg_EntityData *data);
/* Replaces the entity of handle by the buffers, at its place.  The old
** entity's streams are freed unless the new buffers carry them.  A new
** handle already held by another record fails with 172 before anything
** changes. */
int16_t dwg_ReplaceEntity(dwg_Slot slot, dwg_RecordList *list, const dwg_Handle *handle,
                          const dwg_EntityHeader *header, const dwg_EntityData *data);
/* Removes the entity and its handle (and its streams when free_streams
** is not 0): 151 no list, 152 not found. */
int16_t dwg_RemoveEntity(dwg_Slot slot, dwg_RecordList *list, const dwg_Handle *handle,
                         int16_t free_streams);
/* Frees the streams of an entity (the pointers cleared).  1. */
int16_t dwg_FreeEntityStreams(dwg_EntityHeader *header, dwg_EntityData *data);
/* The handles of the VIEWPORT entities of paper space, in the order of
** their viewport references (number 1 first), into out (at most room):
** how many there are. */
uint32_t dwg_ViewportHandles(dwg_Slot slot, dwg_Handle *out, uint32_t room);

/* ==== 17. The release-13 writer ======================================== */

/* The release-13 writer builds every object in memory as a string of
** bit-coded values (the codes of section 10, written most significant bit
** first), then writes it to the output file as its size, its bytes and a
** check value.  Its state lives in the context of the output slot (an
** output file takes a slot of its own, with a drawing's context); the
** drawing saved is named in that state.
**
** Decisions taken here, once:
**  - Bits are assembled in work buffer 2 (DWG_BITS_BUFFER bytes); a full
**    buffer moves to the writer's chunk list, so an object of any size
**    costs no reallocation.  A buffer the chunk list refuses fails the
**    object at its end (146), never leaves a hole in it.  An object that
**    fits the buffer (nearly all) goes to the file from the buffer itself,
**    with no node taken for it.
**  - Over the object data the writer counts the file position itself (the
**    objects follow one another there), and asks the file once at the end
**    to check the count; a mismatch fails the save (210).
**  - The places the end of an object patches or reads (the size-in-bits
**    placeholder, the handle-area mark) are kept as bit positions from the
**    object's first bit, so extended data and graphics of any length put
**    them anywhere in the chunks.
**  - Every write to the output file is checked: a failed write sets error
**    210 (DWG_ERR_WRITE) with the file offset where it failed, and the
**    operation that wrote gives 0.
**  - A TV longer than 65535 bytes is cut to 65535 (its BS length cannot
**    hold more); callers that must say so check the length first.
**  - Extended data: an application block that would take the object's
**    extended data past the 16384 bytes a reader's buffer holds, and items
**    before the first application (they belong to none), are left out
**    with notice DWG_NOTICE_XDATA_DROPPED.
**  - Object-map entries carry 32-bit offsets; an offset beyond 2^31 - 1 is
**    refused (206), an object with the null handle too (205).  Runs are
**    merged through a heap (n log n in the number of runs); duplicates are
**    found across map blocks as well as within one (153).
**  - The second file header is laid out as the published release-13
**    format has it, so that other readers find its check value: its own
**    offset, the version mark AC1012 and five zero bytes
**    (drawingfile/README.md), the head's bytes 0x0B, 0x0C, 0x11-0x12 and
**    code page, the head's locators and the handle table, all from the
**    save state.
*/

#define DWG_BITS_BUFFER   16384     /* the output buffer, work buffer 2 */
#define DWG_ERR_CHUNK_LIST    146   /* an object's buffer refused by its chunk list */
#define DWG_ERR_MAP_DUPLICATE 153   /* two objects have one handle */
#define DWG_ERR_MAP_WRITE     203   /* the object map cannot be written */
#define DWG_MAP_RUN       1365      /* entries buffered before a run is sorted */
#define DWG_MAP_BLOCK     2032      /* a map block closes at this many bytes */
#define DWG_COPY_PIECE    8192      /* pieces of dwg_CopyStreamToFile */

/* Notices given to the host's notice hook when a writer leaves something
** out of a file. */
#define DWG_NOTICE_XDATA_DROPPED 201   /* extended data an object cannot carry */
#define DWG_NOTICE_NO_R13_TYPE   202   /* an entity kind without a release-13 type */

/* The bit writer of one output. */
typedef struct dwg_BitWriter {
  uint32_t start;                   /* file offset of the object's size field */
  int16_t buffers;                  /* full buffers moved to the chunk list */
  uint32_t bit;                     /* bits used in the output buffer */
  dwg_RecordList *chunks;           /* the full buffers of the object */
  uint8_t refused;                  /* the chunk list refused a buffer */
  uint64_t size_place;              /* bit position of the size-in-bits RL */
  uint64_t handles_mark;            /* bit position of the handle area */
  /* The second and third owner link of dwg_BitsWriteOwnerLinks. */
  dwg_Handle spare[2];
  /* Links of the entity being written (dwg_PrepareEntityR13). */
  dwg_Handle current;               /* the entity's own handle */
  dwg_Handle owner;
  dwg_Handle previous;
  dwg_Handle next;
  uint8_t no_links;
  uint8_t bylayer_ltype;            /* the entity's line type is BYLAYER */
  dwg_Handle last_main;             /* the last entity that links to the next */
  dwg_Handle saved_owner;           /* the head of the complex entity */
  dwg_Handle saved_owner2;
  uint8_t in_complex;
} dwg_BitWriter;

/* One object-map entry: the object's handle and the file offset of its
** size field (12 bytes). */
typedef struct dwg_MapEntry {
  dwg_Handle handle;
  uint32_t offset;
} dwg_MapEntry;

/* The object-map writer: entries buffered DWG_MAP_RUN at a time, each
** full buffer sorted and kept as one run (one node) of the run list. */
typedef struct dwg_MapWriter {
  dwg_MapEntry *entries;            /* null until dwg_MapBegin */
  uint16_t fill;
  dwg_RecordList *runs;
  uint32_t total;                   /* entries in the runs */
} dwg_MapWriter;

/* The places of the file head's locators. */
enum {
  DWG_LOCATOR_HEADER, DWG_LOCATOR_CLASSES, DWG_LOCATOR_MAP, DWG_LOCATOR_TRAILER,
  DWG_LOCATORS
};

/* The save state's handle table: the ten control objects, the
** dictionaries, the space blocks and the two special line types. */
enum {
  DWG_R13_BLOCK_CONTROL, DWG_R13_LAYER_CONTROL, DWG_R13_STYLE_CONTROL,
  DWG_R13_LTYPE_CONTROL, DWG_R13_VIEW_CONTROL, DWG_R13_UCS_CONTROL,
  DWG_R13_VPORT_CONTROL, DWG_R13_APPID_CONTROL, DWG_R13_DIMSTYLE_CONTROL,
  DWG_R13_VPENTHDR_CONTROL,
  DWG_R13_MLINESTYLE_DICT, DWG_R13_GROUP_DICT, DWG_R13_NAMED_DICT,
  DWG_R13_MODEL_SPACE, DWG_R13_PAPER_SPACE, DWG_R13_BYBLOCK, DWG_R13_BYLAYER,
  DWG_R13_HANDLES
};

typedef struct dwg_Locator {
  uint32_t seeker;                  /* file offset of the section */
  uint32_t size;
} dwg_Locator;

/* The release-13 save state of an output slot, from dwg_R13Start to
** dwg_R13End.  The save driver fills the drawing, the locators, the
** offsets and the handle table, the header writer the code page and the
** handle seed; the writers of this section read them. */
typedef struct dwg_R13Save {
  dwg_Slot drawing;                 /* the drawing saved */
  dwg_BitWriter writer;
  dwg_MapWriter map;
  dwg_Locator locators[DWG_LOCATORS];
  uint32_t image_seeker;            /* the preview-image section */
  uint32_t object_data;             /* where the object data begin */
  /* Over the object data, where the next object begins, counted by the
  ** object writer as it writes (next_known 1), so that an object costs
  ** no position query; elsewhere the file is asked. */
  uint64_t next_object;
  uint8_t next_known;
  int16_t codepage;                 /* the head's code page */
  dwg_Handle seed;                  /* HANDSEED: above every handle written */
  dwg_Handle handles[DWG_R13_HANDLES];
  dwg_Handle continuous;            /* the CONTINUOUS line type */
  /* Ends of the complex entity being written (dwg_PrepareEntityR13). */
  dwg_Handle vertex_first, vertex_last, vertex_seqend;
  dwg_Handle attrib_first, attrib_last, attrib_seqend;
  /* The block being written: its BLOCK and ENDBLK entities, and the base
  ** point and external-reference path of its BLOCK entity (cleared for
  ** the space blocks), for its BLOCK_HEADER. */
  dwg_Handle block_begin, block_end;
  double block_base[3];
  char block_path[DWG_BLOCK_PATH];
  /* The viewport table: (VIEWPORT entity, its viewport entity header)
  ** pairs; entry 0 has the null key.  The save driver makes it (from
  ** dwg_Alloc); dwg_R13End gives it back. */
  dwg_Handle (*viewports)[2];
  int32_t viewport_count;
  /* Entity buffers the look-ahead of the entity preparation reads into. */
  dwg_EntityHeader *peek_header;
  dwg_EntityData *peek_data;
  /* The default widths of the last 2-D polyline written, for the widths
  ** its vertices do not carry. */
  double poly_widths[2];
  /* The key of the current viewport entity header (the header section). */
  dwg_Handle current_viewport;
  /* The numbers of the binary entity classes (OLEFRAME, OLE2FRAME; 0:
  ** none), noted as the classes section is written: only their entities
  ** carry a flags word and a byte count, as the reader expects; any other
  ** class entity is written as the bits it keeps. */
  uint16_t binary_classes[2];
} dwg_R13Save;

/* Takes the slot's save state (zero-filled, no file of its own): 1, or 0
** with error 7.  A state the slot holds already is ended first. */
int16_t dwg_R13Start(dwg_Slot slot);
/* Gives back the save state with its chunk list, object-map writer,
** viewport table and look-ahead buffers. */
void dwg_R13End(dwg_Slot slot);

/* Raw writes to the slot's output file: two bytes low first; four or
** eight bytes as they lie in memory (eight: the two halves in order).
** 1, or 0 with error 210 and the offset. */
int16_t dwg_FileWrite2(dwg_Slot slot, uint16_t value);
int16_t dwg_FileWrite4(dwg_Slot slot, uint32_t value);
int16_t dwg_FileWrite8(dwg_Slot slot, uint32_t first, uint32_t second);
/* n bytes to the slot's output file: 1, or 0 with error 210. */
int16_t dwg_FileWriteBytes(dwg_Slot slot, const void *bytes, uint32_t n);

/* Value writers: they write at the writer in use (the slot of the last
** dwg_BitsBeginObject or dwg_BitsBeginSection) and give 1, or -1 when the
** chunk list refused a full buffer (the object then fails at its end) or
** no writer is in use. */
int16_t dwg_BitsWriteBit(uint8_t bit);
int16_t dwg_BitsWriteShort(uint16_t value);
int16_t dwg_BitsWriteByte(uint8_t value);
int16_t dwg_BitsWriteLong(uint32_t value);
int16_t dwg_BitsWriteRawLong(uint32_t value);
int16_t dwg_BitsWriteDouble(double value);
int16_t dwg_BitsWriteRawDouble(double value);
int16_t dwg_BitsWritePoint2(const double point[2]);
int16_t dwg_BitsWritePoint3(const double point[3]);
int16_t dwg_BitsWriteRawPoint2(const double point[2]);
/* TV: BS length (without the NUL, at most 65535), then the bytes. */
int16_t dwg_BitsWriteText(const char *text);
/* n raw bytes (nothing for n below 1). */
int16_t dwg_BitsWriteBytes(const void *bytes, int32_t n);
/* H: code (already in the high four bits, 0x50 for code 5) with the
** handle's significant-byte count, then those bytes. */
int16_t dwg_BitsWriteHandle(const dwg_Handle *handle, uint8_t code);
/* H with code kind + 2 (kinds 0-4), any other kind code 0. */
int16_t dwg_BitsWriteHandleRef(const dwg_HandleRef *ref);
/* H of target relative to base, as the reader resolves it: equal to the
** base the code given with no bytes; base + 1 the byte 0x60, base - 1
** 0x80; else code 10 or 12 with the distance, or code 4 with the target
** when that is as short. */
int16_t dwg_BitsWriteRelativeHandle(const dwg_Handle *target, const dwg_Handle *base, uint8_t code);
/* An entity's graphics stream (8-byte head, then records that open with
** their u32 length): RL total, RL total, RL record count, the bytes
** behind the head. */
int16_t dwg_BitsWriteGraphics(dwg_StreamData *graphics);
/* Extended data from a stream of dwg_XdataItem items: per application
** BS size, H code 5 the application (the handle of its 1001 item), the
** items in their release-13 form; BS 0 at the end (alone without a
** stream).  slot is the output's (its notices go to the host). */
int16_t dwg_BitsWriteXdata(dwg_StreamData *xdata, dwg_Slot slot);

/* The release-13 form of one extended-data item into out (room bytes):
** the code byte (code - 1000) and the value.  The bytes, 0 for an item
** of group 1001 or a code without a value, -1 when room is too small. */
int32_t dwg__XdataEncodeR13(const dwg_XdataItem *item, uint8_t *out, uint32_t room);

/* Starts an object: the slot's writer restarted at the file's offset,
** BS type, H (code, handle), the extended data, for an entity B graphics
** present and the graphics, the size-in-bits placeholder.  1, or 0 when
** the slot has no save state or output file. */
int16_t dwg_BitsBeginObject(dwg_Slot slot, uint16_t type, const dwg_Handle *handle, uint8_t code,
                            dwg_StreamData *xdata, dwg_StreamData *graphics, uint8_t is_entity);
/* Notes the current position as the start of the object's handle area. */
void dwg_BitsMarkHandles(dwg_Slot slot);
/* Writes the object: MS size, the bytes (with the size in bits at the
** placeholder), the check value (seed 0xC0C1).  1, or 0 with 146 (a
** buffer refused) or 210 (a failed write); the writer is emptied. */
int16_t dwg_BitsEndObject(dwg_Slot slot);
/* Starts a section whose bytes the caller takes (dwg_BitsTakeSection):
** the writer restarted, its start position the value given. */
int16_t dwg_BitsBeginSection(dwg_Slot slot, uint32_t start);
/* The bytes written since dwg_BitsBeginSection (the last byte padded with
** 0 bits) in a block of dwg_Alloc that the caller gives back: 1 with
** *bytes and *n, or 0 (146, or 7 when the block cannot be had).  The
** writer is emptied. */
int16_t dwg_BitsTakeSection(dwg_Slot slot, uint8_t **bytes, uint32_t *n);
/* Bytes the object or section holds so far (a begun byte counts). */
uint32_t dwg_BitsSize(dwg_Slot slot);

/* Modular numbers of the object map: unsigned from a handle (1-10 bytes)
** and signed from a long (1-5 bytes); the byte count to *n.  1. */
int16_t dwg_ModularCharFromHandle(uint8_t *out, const dwg_Handle *handle, uint16_t *n);
int16_t dwg_ModularCharFromLong(uint8_t *out, int32_t value, uint16_t *n);

/* The object-map writer.  Begin: 1, or 0 (no memory; nothing kept).
** Add: 1, or 0 (a failed flush, 205 for the null handle, 206 for an
** offset beyond 2^31 - 1).  Flush sorts the buffered entries into a run:
** 1, or 0.  Write flushes what is pending, merges the runs into blocks of
** DWG_MAP_BLOCK bytes and the empty closing block on the slot's output
** file: the entries written, or 0 (153 with dwg_LastDuplicate for a
** duplicate handle, 210 for a failed write, 7 without memory; an empty
** map also gives 0, with no error).  Write always ends the writer. */
int16_t dwg_MapBegin(dwg_Slot slot);
int16_t dwg_MapAdd(dwg_Slot slot, const dwg_Handle *handle, uint32_t offset);
int16_t dwg_MapFlush(dwg_Slot slot);
int dwg_MapCompare(const dwg_MapEntry *a, const dwg_MapEntry *b);
int32_t dwg_MapWrite(dwg_Slot slot);
/* One map block from the block buffer (work buffer 4), whose first two
** bytes are left for the size: size (size bytes and data, high byte
** first), the data, the check value high byte first.  1, or 0 (210). */
int16_t dwg_MapWriteBlock(dwg_Slot slot, uint16_t size);

/* The second file header: the begin sentinel; RL size (from the size
** field through the check value); the bit-coded body: BL the sentinel's
** offset, the 11 fixed bytes, RC and RC the head's bytes 0x0B and 0x0C,
** BS its bytes 0x11-0x12, RS its code page, BS the number of locators and
** each locator of the head (RC number, BL seeker, BL size), BS 14 and the
** handle records of codes 0-13, zero bits to the byte's end; the check
** value (seed 0xC0C1 from the size field to the body's end, low byte
** first); the end sentinel.  code0, code13 and code12 are the handles of
** those records.  1, or 0 (210). */
int16_t dwg_WriteSecondHeader(dwg_Slot slot, const dwg_Handle *code0, const dwg_Handle *code13,
                              const dwg_Handle *code12);
/* RC significant bytes, RC code, the bytes; at the writer in use. */
void dwg_WriteHandleRecord(const dwg_Handle *handle, uint8_t code);
/* The preview-image section of the drawing's images on the output's file,
** its offset noted as the save state's image seeker.  1, or 0 (210, or
** 205 when an image stream runs dry). */
int16_t dwg_WriteImageSection(dwg_Slot drawing, dwg_Slot output);
/* length bytes of a stream to a file in pieces of DWG_COPY_PIECE: 1, or 0
** when the stream runs dry (205) or a write fails (210). */
int16_t dwg_CopyStreamToFile(dwg_StreamData *data, FILE *file, int32_t length);
/* The value of the first of count (key, value) pairs whose key is the
** handle, into *value; the null handle when none matches. */
void dwg_FindHandlePair(const dwg_Handle *handle, const dwg_Handle (*table)[2], dwg_Handle *value,
                        int32_t count);

/* ---- Entity preparation ------------------------------------------------- */

/* The release-13 object type of an entity kind (INSERT, VERTEX, POLYLINE
** and DIMENSION by their data; 3DLINE is a LINE; a class entity, 500 and
** above, keeps its number); 0 for a kind that has none (kind 18 and kinds
** the library does not define). */
uint16_t dwg_R13ObjectType(uint16_t kind, const dwg_EntityData *data);
/* Reads the entities behind the list's cursor up to the next SEQEND: the
** handles of the first, of the last before the SEQEND and of the SEQEND
** (first and last null when the SEQEND comes first).  The cursor is
** restored.  1, or 0 when an ENDBLK or the list's end comes first (the
** SEQEND out null). */
int16_t dwg_FindComplexEnds(dwg_RecordList *list, dwg_EntityHeader *header, dwg_EntityData *data,
                            dwg_Handle *first, dwg_Handle *last, dwg_Handle *seqend);
/* Prepares the entity just read from list (its cursor behind it) for its
** writer: the header's kind becomes the release-13 type; the output's
** writer gets the entity's handle, owner, previous and next entities,
** the by-layer line-type flag, and for complex heads the ends of their
** vertices or attributes; *mode 1 paper space, 2 model space, 0 else.
** 1, or 0 (notice DWG_NOTICE_NO_R13_TYPE, nothing changed) for a kind
** without a release-13 type; 7 when the look-ahead buffers cannot be
** had.  Entities the writers pass over (dwg_R13Writable: no type, short
** streams ...) are passed over by the next-entity links too. */
int16_t dwg_PrepareEntityR13(dwg_Slot drawing, dwg_Slot output, dwg_RecordList *list,
                             dwg_EntityHeader *header, dwg_EntityData *data, uint16_t *mode);

/* ---- Table, block and object writers -------------------------------------
** Each writes one object on the output slot's file and enters it in the
** object map: 1, or 0 with the error of the frame (146, 210), of the map
** entry, or 205 when a count of the record passes what its stream or its
** table holds (nothing is written then).  The save state's drawing is the
** drawing walked; its handle table gives the control handles. */

/* The walk of a table for its control object: rewind (context) and next
** (context, record buffer: 1 with a record, 0 at the end). */
typedef int16_t (*dwg_ControlRewind)(void *context);
/* skip_offset for records without a skip byte. */
#define DWG_NO_SKIP ((size_t)-1)
typedef int16_t (*dwg_ControlNext)(void *context, void *record);
/* A control object of type with count entries (LTYPE: 2 fewer counted,
** the last two hard owners; VPORT: 1 more counted, with an extra null
** soft owner in front; BLOCK as LTYPE); a record whose skip byte is set
** is a null handle.  205 when the walk ends before count records, or
** LTYPE or BLOCK has fewer than 2. */
int16_t dwg_WriteTableControl(void *context, dwg_Slot output, uint16_t type,
                              const dwg_Handle *control, int32_t count, dwg_ControlRewind rewind,
                              dwg_ControlNext next, size_t handle_offset, size_t skip_offset);
int16_t dwg_WriteLayerControl(dwg_Slot output, dwg_Slot drawing, int32_t count);
int16_t dwg_WriteStyleControl(dwg_Slot output, dwg_Slot drawing, int32_t count);
int16_t dwg_WriteLtypeControl(dwg_Slot output, dwg_Slot drawing, int32_t count);
int16_t dwg_WriteViewControl(dwg_Slot output, dwg_Slot drawing, int32_t count);
int16_t dwg_WriteUcsControl(dwg_Slot output, dwg_Slot drawing, int32_t count);
int16_t dwg_WriteVportControl(dwg_Slot output, dwg_Slot drawing, int32_t count);
int16_t dwg_WriteAppidControl(dwg_Slot output, dwg_Slot drawing, int32_t count);
int16_t dwg_WriteDimstyleControl(dwg_Slot output, dwg_Slot drawing, int32_t count);
/* Entries: the viewport table's headers (count viewports + 1, or 0). */
int16_t dwg_WriteVpEntHdrControl(dwg_Slot output, dwg_Slot drawing, int32_t count);
/* BLOCK control: the BLOCK records but the last two (the space blocks,
** hard owners) counted; 205 with fewer than 2. */
int16_t dwg_WriteBlockControl(dwg_Slot drawing, dwg_Slot output);

/* The common end of a table record: its control as owner (code 4 when
** equal to the record), the writer's two spare handles (set to the
** object's own handle when it begins: null extended dictionary and null
** external-reference block). */
void dwg_BitsWriteOwnerLinks(const dwg_Handle *record, const dwg_Handle *control);

int16_t dwg_WriteLayerObject(dwg_Slot output, const dwg_LayerRecord *record);
int16_t dwg_WriteStyleObject(dwg_Slot output, const dwg_StyleRecord *record);
/* 205 for an element count outside 0..15. */
int16_t dwg_WriteLtypeObject(dwg_Slot output, const dwg_LtypeRecord *record);
int16_t dwg_WriteViewObject(dwg_Slot output, const dwg_ViewRecord *record);
int16_t dwg_WriteUcsObject(dwg_Slot output, const dwg_UcsRecord *record);
int16_t dwg_WriteVportObject(dwg_Slot output, const dwg_VportRecord *record);
int16_t dwg_WriteAppidObject(dwg_Slot output, const dwg_AppidRecord *record);
int16_t dwg_WriteDimstyleObject(dwg_Slot output, const dwg_DimstyleRecord *record);
/* The viewport entity header of entry (1 ..) of the viewport table: no
** name, not external, on; its VIEWPORT and the next entry's header. */
int16_t dwg_WriteVpEntHdrObject(dwg_Slot output, int32_t entry);
/* BLOCK_HEADER of a BLOCK record of the save state's drawing, with the
** block entities the save state holds; an anonymous name is cut to its
** first two characters in the object only.  Its first and last entity
** (between BLOCK and ENDBLK, ATTRIB, SEQEND and VERTEX left out) come
** from its entity list, whose cursor is kept. */
int16_t dwg_WriteBlockHeader(dwg_Slot output, const dwg_BlockRecord *record);

/* The objects.  Owner: the MLINESTYLE's owner field; of the others the
** first reactor (written as the owner in DXF), none without reactors. */
int16_t dwg_WriteDictionaryObject(dwg_Slot output, const dwg_DictionaryRecord *record);
int16_t dwg_WriteGroupObject(dwg_Slot output, const dwg_GroupRecord *record);
int16_t dwg_WriteMlineStyleObject(dwg_Slot output, const dwg_MlineStyleRecord *record);
int16_t dwg_WriteOtherObject(dwg_Slot output, const dwg_OtherObjectRecord *record);
/* One record of the classes section, at the writer in use. */
void dwg_WriteClassRecord(dwg_Slot output, const dwg_ClassRecord *record);

/* ---- Entity objects --------------------------------------------------------
** An entity arrives prepared (dwg_PrepareEntityR13: its kind word holds
** its release-13 object type, the writer its links).  Decisions taken
** here, once:
**  - The extrusion written is the header's when its flag (2) is set, else
**    (0, 0, 1): writers test the flag, never the vector.
**  - The bit above the entity mode (mode argument, bit 15) is not read.
**  - An entity whose streams hold less than its counts ask (SPLINE knots,
**    control and fit points, LEADER points, MLINE vertices and their
**    parameters, a class entity's data and references), a REGION, 3DSOLID
**    or BODY with neither modeler data nor its second flag, and a SHAPE
**    whose shape is unknown (number 255) are passed over: the save driver
**    tells them with dwg_R13Writable before it prepares them, so that the
**    links of their neighbours pass over them too.  The entity writer
**    passes them over as well (out flag 1, notice).
**  - A text longer than a TV can hold (65535 bytes; an MTEXT's stream) is
**    cut to 65535 bytes with notice DWG_NOTICE_TEXT_CUT, never written
**    with a wrapped length.
**  - A 2-D vertex without a width of its own takes the width of the last
**    2-D polyline written (its default widths); its z is written as 0.
**  - LEADER: the origin is its last point, the offset (0, 0, 0); the
**    dimension gap and the arrow size come from its dimension style.
**    TOLERANCE: the text height is the record's 8-byte field (a double),
**    the gap the dimension style's.  A dimension style that is not in the
**    drawing fails the entity (174), a VIEWPORT without a viewport entity
**    header (171).
**  - REGION, 3DSOLID, BODY: the point is the record's three leading
**    doubles, the second flag its trailing byte.
**  - A class entity (type 500 and above) writes BS its sub-kind, BL the
**    bytes of its data (the bit count rounded up), the bytes, and its
**    handle references; its graphics stream goes into the object frame.
*/

#define DWG_ERR_NO_VPENTHDR  171    /* a VIEWPORT without a viewport entity header */
#define DWG_ERR_NO_DIMSTYLE  174    /* a LEADER's or TOLERANCE's style is missing */
#define DWG_NOTICE_MODELER_PASSED 154  /* a REGION, 3DSOLID or BODY without data */
#define DWG_NOTICE_TEXT_CUT      203   /* a text longer than a TV can hold, cut */
#define DWG_NOTICE_ENTITY_SHORT  204   /* an entity whose streams are short, passed over */

/* The writer of one object type: the type's fields, the handle mark, the
** common handle data and the type's own handles.  1, or 0 with the error
** code (the entity is not written then). */
typedef int16_t (*dwg_EntityWriter)(dwg_Slot output, const dwg_EntityHeader *header,
                                    const dwg_EntityData *data, uint16_t mode);
/* The writer of an object type (type 500 and above: the class entity's),
** null for a type that has none. */
dwg_EntityWriter dwg_EntityWriterOf(uint16_t type);

/* 1 when the entity (of a library kind, before its preparation) can be
** written as a release-13 object; 0 when it is passed over (no release-13
** type, a SHAPE of number 255, a modeler entity without data or flag,
** streams shorter than its counts).  notice: the host hears why. */
int16_t dwg_R13Writable(const dwg_EntityHeader *header, const dwg_EntityData *data, int16_t notice);

/* Writes one prepared entity on the output slot's file and enters it in
** the object map: 1 (*passed_over 1 when it was passed over instead), or
** 0 with the error code (146, 210, 171, 174, the map's). */
int16_t dwg_WriteEntityR13(dwg_Slot output, dwg_EntityHeader *header, dwg_EntityData *data,
                           uint16_t mode, uint8_t *passed_over);
/* The common handle data: owner (entity mode 0), extended dictionary,
** layer, line type (not for BYLAYER), previous and next entity (unless
** no-links). */
void dwg_WriteEntityHandles(dwg_Slot output, const dwg_EntityHeader *header, uint16_t mode);
/* Shared parts: the text geometry of TEXT, ATTRIB and ATTDEF (alignment
** point to width factor), an insert's geometry, a dimension's common
** part. */
void dwg_WriteTextGeometry(const dwg_EntityHeader *header, const dwg_TextOptions *options);
void dwg_WriteInsertGeometry(const dwg_EntityHeader *header, const dwg_InsertData *insert);
void dwg_WriteDimensionCommon(const dwg_EntityHeader *header, const dwg_DimensionData *dimension);
/* The modeler writer's closing bits: BS 0 (the end of the data blocks),
** B 1 and the trailing flag. */
void dwg_WriteModelerBits(const dwg_ModelerData *modeler);

#define DWG__ENTITY_WRITER(name) \
  int16_t name(dwg_Slot output, const dwg_EntityHeader *header, const dwg_EntityData *data, uint16_t mode);
DWG__ENTITY_WRITER(dwg_WriteTextEntity)
DWG__ENTITY_WRITER(dwg_WriteAttribEntity)
DWG__ENTITY_WRITER(dwg_WriteAttdefEntity)
DWG__ENTITY_WRITER(dwg_WriteBlockEntity)
DWG__ENTITY_WRITER(dwg_WriteEndblkEntity)
DWG__ENTITY_WRITER(dwg_WriteSeqendEntity)
DWG__ENTITY_WRITER(dwg_WriteInsertEntity)
DWG__ENTITY_WRITER(dwg_WriteMinsertEntity)
DWG__ENTITY_WRITER(dwg_WriteVertex2dEntity)
DWG__ENTITY_WRITER(dwg_WriteVertex3dEntity)
DWG__ENTITY_WRITER(dwg_WriteVertexMeshEntity)
DWG__ENTITY_WRITER(dwg_WriteVertexPfaceEntity)
DWG__ENTITY_WRITER(dwg_WriteVertexFaceEntity)
DWG__ENTITY_WRITER(dwg_WritePolyline2dEntity)
DWG__ENTITY_WRITER(dwg_WritePolyline3dEntity)
DWG__ENTITY_WRITER(dwg_WriteArcEntity)
DWG__ENTITY_WRITER(dwg_WriteCircleEntity)
DWG__ENTITY_WRITER(dwg_WriteLineEntity)
DWG__ENTITY_WRITER(dwg_WriteDimOrdinateEntity)
DWG__ENTITY_WRITER(dwg_WriteDimLinearEntity)
DWG__ENTITY_WRITER(dwg_WriteDimAlignedEntity)
DWG__ENTITY_WRITER(dwg_WriteDimAng3ptEntity)
DWG__ENTITY_WRITER(dwg_WriteDimAng2lnEntity)
DWG__ENTITY_WRITER(dwg_WriteDimRadiusEntity)
DWG__ENTITY_WRITER(dwg_WriteDimDiameterEntity)
DWG__ENTITY_WRITER(dwg_WritePointEntity)
DWG__ENTITY_WRITER(dwg_Write3dFaceEntity)
DWG__ENTITY_WRITER(dwg_WritePolylinePfaceEntity)
DWG__ENTITY_WRITER(dwg_WritePolylineMeshEntity)
DWG__ENTITY_WRITER(dwg_WriteSolidEntity)
DWG__ENTITY_WRITER(dwg_WriteTraceEntity)
DWG__ENTITY_WRITER(dwg_WriteShapeEntity)
DWG__ENTITY_WRITER(dwg_WriteViewportEntity)
DWG__ENTITY_WRITER(dwg_WriteEllipseEntity)
DWG__ENTITY_WRITER(dwg_WriteSplineEntity)
DWG__ENTITY_WRITER(dwg_WriteModelerEntity)
DWG__ENTITY_WRITER(dwg_WriteRayEntity)
DWG__ENTITY_WRITER(dwg_WriteXlineEntity)
DWG__ENTITY_WRITER(dwg_WriteMtextEntity)
DWG__ENTITY_WRITER(dwg_WriteLeaderEntity)
DWG__ENTITY_WRITER(dwg_WriteToleranceEntity)
DWG__ENTITY_WRITER(dwg_WriteMlineEntity)
DWG__ENTITY_WRITER(dwg_WriteClassEntity)
#undef DWG__ENTITY_WRITER

/* ---- The release-13 file ---------------------------------------------------
** dwg_WriteDwgR13 writes a drawing as a release-13 DWG file on an output
** slot: the head with its section locators, the header variables, the
** classes, 512 zero bytes, the objects (BLOCK control, the blocks with
** their entities, the tables, the non-graphical objects), the object map,
** the trailing block, the second file header and the preview images; then
** it fills in the locators and the head's check value.  Decisions taken
** here, once:
**  - The published constants (head bytes, locator area, sentinels, the
**    header section's leading bytes, the trailing block, the header
**    variables the record has no field for) stand in the constants table
**    (drawingfile/README.md gives their sources).
**  - The control handles come from the drawing's side record; the space
**    blocks and the two reserved line types too, CONTINUOUS from the LTYPE
**    records by name; the dictionaries from the first DICTIONARY of the
**    object list and its entries ACAD_GROUP and ACAD_MLINESTYLE.
**  - The viewport table: entry 0 (null, null), then one entry per
**    viewport reference of paper space (the VIEWPORT, a handle of its
**    own).  The current viewport entity header of the header section is
**    entry 0's with at most one reference, else that of the VIEWPORT whose
**    status is 1 (the active one), null when none is.  The handles the
**    save takes are given back to the drawing's counter afterwards: a save
**    leaves the drawing as it was, so that saving it again writes the same
**    bytes.  HANDSEED is the drawing's next handle after them, raised
**    above every handle of the drawing (a caller may give its records
**    handles beyond the counter); the second file header repeats it.
**  - Sections are assembled in memory (any number of classes); the head
**    is written again, complete, at the end.  Every write, seek and the
**    final flush are checked (210 with the offset).
**  - A block other than the two space blocks must open its entity list
**    with its BLOCK and close it with its ENDBLK, with no other BLOCK or
**    ENDBLK between them (else 209); the space blocks' lists hold neither.
**    BLOCK and ENDBLK entities are owned by their block's BLOCK_HEADER
**    and link to nothing.  An anonymous block's BLOCK entity is named
**    "*U" and a counter, one number per block from 1.
**  - A header section that cannot be built fails with 59, an object map
**    with 203, unless a write failed (210) or two objects share a handle
**    (153).
*/
#define DWG_ERR_R13_HEADER   59     /* the header section cannot be written */

/* The head and the header-variables section, from the file's start: the
** head (locators left for the end), the header variables of the record
** with the save state's handle table; HANDSEED the drawing's next handle
** raised above every handle of the drawing.  The seed and the code page
** are kept in the save state.  1, or 0 with the error code. */
int16_t dwg_WriteR13Header(dwg_Slot drawing, dwg_Slot output, const dwg_HeaderRecord *header);
/* Writes the drawing as a release-13 DWG file on an output slot of the
** save driver and closes the slot (the temporary renamed over the
** target): 1, or 0 with the error code, the slot left for the driver to
** close without keeping. */
int16_t dwg_WriteDwgR13(dwg_Slot drawing, dwg_Slot output, dwg_HeaderRecord *header,
                        dwg_EntityHeader *entity, dwg_EntityData *data, dwg_TableRecord *record);
/* Writes the drawing as a release-13 DWG file on the output slot's file
** (the slot's save state is taken and given back).  1, or 0 with the
** error code; the file is left open for the caller. */
int16_t dwg__WriteDwgR13File(dwg_Slot drawing, dwg_Slot output, dwg_HeaderRecord *header,
                             dwg_EntityHeader *entity, dwg_EntityData *data,
                             dwg_TableRecord *record);

/* ==== 19. Reading entities ============================================== */

/* The handles of the complex entity just read, in the library state
** (dwg_State->entity_subs): an INSERT with attributes its first and last
** attribute and its SEQEND, a POLYLINE its first and last vertex and its
** SEQEND; null for any other entity. */
enum { DWG_SUB_FIRST, DWG_SUB_LAST, DWG_SUB_SEQEND };

/* Notices given to the host's notice hook by the readers of a DWG file,
** one for each record concerned as the open reads it (the look-ahead
** reads of the file head and of the viewport-entity scan give none); the
** hook finds the record in dwg_State->notice_handle and notice_offset. */
#define DWG_NOTICE_ENTITY_NO_READER 211  /* an entity of a type without a reader */
#define DWG_NOTICE_ENTITY_REFUSED 212    /* a damaged entity passed over */
#define DWG_NOTICE_ENTITY_UNCHAINED 214  /* a release-13 entity its chain does not
                                         ** reach, read through the object map */
#define DWG_NOTICE_OBJECT_UNREADABLE 215 /* a release-13 object whose frame cannot
                                         ** be read, met by the object-map sweep */
#define DWG_NOTICE_LINK_BROKEN 227       /* a release-13 entity link to a handle
                                         ** the object map lacks: that entity lost */
#define DWG_NOTICE_ENTITY_NO_KIND 236    /* a pre-R13 record of a type no release
                                         ** has (0 or past 24, erased or not): a
                                         ** damaged type byte, the record left out */
#define DWG_NOTICE_BLOCK_ERASED 237      /* the block data of an erased pre-R13
                                         ** BLOCK table record, left out (at the
                                         ** record) */
#define DWG_NOTICE_ENTITY_OUT_OF_PLACE 238 /* a pre-R13 VERTEX, ATTRIB or SEQEND
                                         ** outside the run of its POLYLINE or
                                         ** INSERT, a BLOCK or ENDBLK outside a
                                         ** block: left out (with its kind) */
#define DWG_NOTICE_FIELDS_ASTRAY 239   /* a release-11/12 record whose fields (its
                                         ** kind's as its type and flags bytes
                                         ** give them) do not end where its check
                                         ** value begins: left out (with its kind),
                                         ** whatever the check value says */
#define DWG_NOTICE_BLOCK_ORDER 240       /* a pre-R13 BLOCK table record whose
                                         ** block data stand out of the order of
                                         ** the table's records (a damaged offset:
                                         ** two blocks may hold each other's
                                         ** entities), read as it stands (at the
                                         ** record) */
#define DWG_NOTICE_SUB_LEFT_OUT 229      /* a release-13 VERTEX or ATTRIB (its kind
                                         ** told) whose owner was read but whose
                                         ** run broke before it: left out */
/* A release-13 entity (its kind told) whose fields do not end where its
** size in bits puts its handle data: read from where its fields end, the
** handle data behind them ending with the object (SIZE_MOVED); one whose
** handle data, read from where its fields end, do not end with the object
** (a damaged size in bits, type or field), left out (HANDLES_ASTRAY); one
** whose fields hold values no such record has, an extrusion not of unit
** length or an ARC's or CIRCLE's radius not above 0 (the fields of
** another kind: an ARC read as a LINE), left out (VALUES_ASTRAY). */
#define DWG_NOTICE_SIZE_MOVED       241
#define DWG_NOTICE_HANDLES_ASTRAY   242
#define DWG_NOTICE_VALUES_ASTRAY    243
/* A release-13 block whose chain does not run from the first entity its
** BLOCK_HEADER names to the last (a first or last entity null while the
** other is not, a first entity linked back to another, a last one linked
** on, a link to an entity of another block or space, a last entity the
** chain never reaches): told at the BLOCK_HEADER, the block read along its
** chain and through the object map (BLOCK_CHAIN).  An INSERT or POLYLINE
** (its kind told) that names a first or a last sub-entity but not both,
** or its SEQEND first, or whose run leads to an entity it does not own: told at it, what its
** run no longer reaches left out (RUN_ASTRAY, then SUB_LEFT_OUT). */
#define DWG_NOTICE_BLOCK_CHAIN      244
#define DWG_NOTICE_RUN_ASTRAY       245
/* A release-13 entity (its kind told) whose fields end where its size in
** bits puts its handle data and whose handle data read whole there, but
** with bytes behind the last reference (their count the notice's value),
** every reference naming what the record calls for there: read, the
** bytes passed over.  Where a reference does not, the data were read one
** place off: left out (HANDLES_ASTRAY). */
#define DWG_NOTICE_HANDLES_RUN_ON   246
/* A reference that is null where the record calls for an object, or
** names a handle no object of the file has or an object of another kind
** (release 13), or a record of
** its table marked erased or past the table's end (older files), where
** the record has a default: the entity is read with the default (the
** host's, by the reference's kind) and the handle or index found is the
** notice's value.  Its kind is DWG_NOTICE_REF_KIND(ref, found, entity):
** the reference (DWG_NOTICE_REF_*), what was found (DWG_NOTICE_FOUND_*)
** and the entity's kind (0 a class-defined one, or a BLOCK_HEADER's
** BLOCK entity), or for a table record's reference (a LAYER's line type,
** a DIMSTYLE's text style, an LTYPE dash's shape file, which a dash of a
** shape or text calls for) DWG_NOTICE_REF_TABLE + its table (DWG_OT_*). */
#define DWG_NOTICE_REF_DEFAULT      247
enum {
  DWG_NOTICE_REF_LAYER = 1,
  DWG_NOTICE_REF_LTYPE,
  DWG_NOTICE_REF_TEXT_STYLE,
  DWG_NOTICE_REF_SHAPE_FILE,
  DWG_NOTICE_REF_DIMSTYLE,
  DWG_NOTICE_REF_MLINE_STYLE,
  DWG_NOTICE_REF_OWNER,        /* read where its chain or run puts it */
  DWG_NOTICE_REF_BLOCK_ENTITY, /* a BLOCK_HEADER's: its block read without it */
  DWG_NOTICE_REF_KINDS
};
/* FOUND_KIND: an object of another kind than the reference calls for,
** its type in dwg_State->notice_type.  FOUND_HANDLE with a type there: a
** table record of that type which its table's pass did not read (its
** control does not list it, or its data do not read). */
enum { DWG_NOTICE_FOUND_NULL, DWG_NOTICE_FOUND_HANDLE, DWG_NOTICE_FOUND_INDEX, DWG_NOTICE_FOUND_KIND };
#define DWG_NOTICE_REF_TABLE 0x80
#define DWG_NOTICE_REF_KIND(ref, found, entity) ((uint16_t)(((ref) << 10) | ((found) << 8) | (entity)))
/* A release-13 entity of a block (its kind told) whose owner names
** another BLOCK_HEADER (a space block's, or another block's when it links
** back to the entity before it; the handle found is the notice's value),
** met along the chain of the block: read in the block whose chain holds
** it. */
#define DWG_NOTICE_OWNER_ASTRAY     248
/* A release-13 table whose control object lists a handle no object of the
** file has (a record erased from the object map; the handle is the
** notice's value, the kind DWG_NOTICE_KIND_TABLE + the table): told at the
** control object, the record left out; what names it is read with its
** default (REF_DEFAULT). */
#define DWG_NOTICE_RECORD_UNMAPPED  249
/* A release-13 table record (kind DWG_NOTICE_KIND_TABLE + the table)
** whose data do not read (its frame, fields or references end before
** the record does: a damaged count or size): told at it, left out; what
** names it is read with its default (REF_DEFAULT, the handle of a record
** its table does not read), a block's INSERTs refused. */
#define DWG_NOTICE_RECORD_DAMAGED   252
/* A release-13 table whose control object lists an object that is no
** record of the table (an entity, a record of another table) or a record
** it lists before (the handle is the notice's value, the object type
** found dwg_State->notice_type, the table's own for one listed again;
** the kind DWG_NOTICE_KIND_TABLE + the table): told at the control
** object, the entry passed over. */
#define DWG_NOTICE_RECORD_ASTRAY    253
/* A release-13 file header whose named-object dictionary is a handle no
** object of the file has, none, or an object of another kind (the handle
** is the notice's value, the type found dwg_State->notice_type): the
** drawing is read without one, and without the objects it would hold. */
#define DWG_NOTICE_NO_NAMED_OBJECTS 254
/* A release-13 viewport-entity record (kind DWG_NOTICE_KIND_TABLE +
** DWG_OT_VX) in use that names no VIEWPORT read in paper space (one left
** out as damaged, a handle no object has, an object of another kind; the
** handle is the notice's value): it numbers no viewport, and is passed
** over. */
#define DWG_NOTICE_VIEWPORT_ASTRAY  250
/* A release-13 entity (its kind told) that no chain reached and whose
** owner, by its entity mode and owner handle (the handle the notice's
** value), is neither a space nor a block of the drawing, nor for a
** VERTEX, ATTRIB or SEQEND an INSERT or POLYLINE: left out. */
#define DWG_NOTICE_OWNER_NONE       251
/* Check values that disagree with the data they cover (the data are read
** as they stand): the file head (release 13, and the 1727 bytes of a
** version-4 head), header variables, classes, each object-map section,
** each object (release 13), and each table and entity record of version
** code 4 (CHECK_OBJECT, with the record's kind where it is known).  A
** record whose check value disagrees and that is then passed over gives
** CHECK_LEFT_OUT with its kind instead (and no other notice). */
#define DWG_NOTICE_CHECK_HEAD    216
#define DWG_NOTICE_CHECK_HEADER  217
#define DWG_NOTICE_CHECK_CLASSES 218
#define DWG_NOTICE_CHECK_MAP     219
#define DWG_NOTICE_CHECK_OBJECT  226
#define DWG_NOTICE_CHECK_LEFT_OUT 228
/* The kind of the record a notice is given for (dwg_State->notice_kind):
** an entity's library kind or object type (below 0x100), a pre-R13 table
** record (DWG_NOTICE_KIND_TABLE + DWG_OT_*), or a pre-R13 record of a
** type no release has (DWG_NOTICE_KIND_TYPE + its type byte's low seven
** bits); 0 unknown. */
#define DWG_NOTICE_KIND_TABLE    0x100
#define DWG_NOTICE_KIND_TYPE     0x200

/* Reading-callback entry 24: starts the entity pass of a drawing (the
** paper-space chain, then the model-space chain).  1. */
int16_t dwg_BeginEntities(dwg_Slot slot);
/* Reading-callback entry 20: starts the entities of one block, whose
** chain the caller has placed in the walk (block_entity, block_first,
** block_last, block_end, and in release 13 block_owner, the handle of its
** BLOCK_HEADER, which its entities name as their owner; dwg_ReadBlock
** places them all) and whose base point and path in dwg_State
** (block_base, block_path) for its release-13 BLOCK entity.  1. */
int16_t dwg_BeginBlockEntities(dwg_Slot slot);
/* Reading-callback entry 8: reads the next entity of the pass into the
** buffers: its kind, or 0 when the pass has ended (or failed: then the
** error code is set, 205 with dwg_ErrorOffset for damaged data).
** *has_xdata is 1 when the entity carried extended data, which is left
** in work buffer 1 (its length in xdata_length) for the caller.  An
** entity that cannot be returned (erased, of a type without a reader, or
** damaged where the walk can still go on past it) gives its kind or type
** with walk.passed_over set: the caller drops it and reads on.
**
** Pre-R13 files (version codes 0-4), decided here once:
**  - The handles of table records in the entity (layer, line type, text
**    and shape styles, an INSERT's or DIMENSION's block, the dimension
**    style) hold the record's table index as their value, which the open
**    resolves; a line type absent is DWG_LTYPE_INDEX_BYLAYER, a byte 255
**    below version code 4 DWG_LTYPE_INDEX_BYBLOCK.
**  - A record that cannot be returned is passed over by its length and
**    the pass goes on: erased (type bit 7), of a type without a reader (0,
**    5, 6, 10, above 24; notice 211 and 205 at the record), or damaged
**    inside (fields past its end, extended data past its record or work
**    buffer 1, a handle of more than 8 bytes, a body past work buffer 4;
**    notice 212 and 205 at the record).  Its result is its type, 128 for a
**    type of 0.  A record shorter than its 8-byte head or reaching past
**    the end of its section, a file that ends inside one, a jump out of
**    its section, or a type byte 0xFF before the end of the entities
**    section the head names (the end marker only stands at that end in
**    the files of other programs) ends the pass with 205 at the record.
**  - Version code 4: a record's check value (from 0xC0C1 over all but its
**    last two bytes) that disagrees gives notice 226; the record is read.
**  - Jumps: at most 16 in a row and 4096 a pass.
**  - A block's pass ends behind its ENDBLK.
**  - DIMENSION's optional doubles: oblique (bit 9), text rotation (10),
**    two dropped (11, 12) from version code 4, horizontal direction (13)
**    from code 3, as the pre-R13 writer writes them.
**  - VIEWPORT: the record's 16-bit number goes to id, the number its
**    viewport-entity record gives (-1 none names it) to status.
**  - BLOCK: the path and name are read whenever their mask bits say so.
**
** Release-13 files:
**  - The walk follows the entities' links.  A link to an object met
**    before in the pass or to one that is no entity ends its chain; a link
**    to a handle the object map lacks too, with notice 227 (the handle,
**    and the offset of the object whose link it is); so does a link to an
**    entity an earlier pass filed or told (the ledger), told at the run's
**    owner or the block's or space's BLOCK_HEADER.
**    An entity whose data cannot be read is passed over with notice 212
**    when its handle data still give its links, else it ends its chain
**    with notice 212 (a sub-entity of an INSERT or POLYLINE: the owner's
**    chain goes on behind the owner).
**  - Within the open, the spaces and every block are read along their
**    chains alone (a block whose chain broke or ended before its ENDBLK
**    goes on at its ENDBLK), and the open's last look reads what no chain
**    reached (below): so an entity a block's chain holds is read there
**    whatever space its damaged entity mode names, and many broken blocks
**    cost one look at the map.  Called by themselves (read.settle_later
**    clear), the passes sweep the object map in handle order behind the
**    two space chains for the entities of either space that no chain
**    reached, each read (notice 214, its sub-entities along their links)
**    and stored in its space, an object whose frame cannot be read giving
**    notice 215; and a block's pass whose chain broke or ended before its
**    ENDBLK sweeps the map the same way for the entities the block's
**    BLOCK_HEADER owns (walk.block_owner), then reads its ENDBLK.
**  - An entity's handle data are read from where its fields end: a size
**    in bits that puts them elsewhere gives notice 241 when they end with
**    the object there and its check value holds (the entity is read; under
**    a check value that disagrees it is left out as such), notice 242 when
**    they do not
**    (left out, its links taken from its size in bits where they read);
**    an extrusion of no unit length, an ARC's or CIRCLE's radius not
**    above 0, notice 243 (left out).
**  - A block's chain is checked at its ends (notice 244 at the
**    BLOCK_HEADER, the block swept before its ENDBLK; a BLOCK entity
**    another BLOCK_HEADER owns fails with 227) and a run's at its owner
**    (notice 245); a link that leads out of its block or run ends the
**    chain there, and the entity it named stays its own chain's.
**  - Behind every pass the open's last look takes what none filed or told
**    (dwg_ledger13.cpp): read under its owner (notice 214) or told; an
**    object whose frame cannot be read gives notice 215 there. */
dwg_EntityKind dwg_ReadNextEntity(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                                  uint8_t *has_xdata);
/* ==== 20. Reading DXF ==================================================== */

/* The library's DXF readers: one group at a time from the drawing's page-
** cached file (ASCII when the context's file kind is 1, binary otherwise;
** in binary, version codes below 5 have one-byte group codes with the 255
** escape), table records and entities through sorted lists of field
** descriptors, extended data in the pre-R13 item layout, block names.
** They are built as parts of the library and wired into no path: the
** library does not open DXF files (error 208).
**
** Decisions taken here, once:
**  - Every read is bounded.  An ASCII line or a binary text longer than
**    work buffer 4 is cut (its NUL kept) and the rest of it read past;
**    a handle text of more than 16 digits is refused (the null handle and
**    handle_refused) rather than cut, which would alias another handle; a
**    binary chunk's length byte counts 0-255; a run of ASCII 310 digits
**    of any length goes into its stream whole.
**  - Every loop tests the page cache's end flag: a file that ends inside
**    a record gives 0 (205 with the offset), never a hang.
**  - Extended data stops at DWG_WORK_SMALL bytes (the rest of the
**    record's items dropped with a notice); 1000, 1001 and 1003 texts are
**    cut at 255 bytes, a 1004 value of more than 255 bytes is dropped; a
**    1010-1013 point takes the next two groups only when their codes are
**    its y and z codes, else the point ends there (0 for the rest) and
**    the group is read again.
**  - Declared counts (LEADER 76, MLINE 72/73 and each element's 74/75,
**    SPLINE 72/73/74) bound the groups taken while their codes come; the
**    record's count becomes what was read, so that it always matches its
**    stream.  A rational SPLINE's control point without its 41 weighs 1.
**  - Group 62 keeps its 16-bit value (256 is by layer); texts into fixed
**    fields and names into the 33-byte buffers are cut to their fields.
**  - An entity's kind data are cleared whole before its groups are read;
**    a group other than a group 0 never names an entity; a proxy entity
**    takes its class number (91) as its kind only when that is 500 or
**    more.
**  - Each thing left out or cut is told to the host's notice hook once
**    per record (DWG_NOTICE_DXF_*).
**  - Table kinds are the library's own numbers (DWG_DXF_TABLE_*); 9 is
**    no table.  A DIMENSION whose clone insertion point (its first point)
**    is all zero takes its elevation field as that point's z. */

/* The text of the group just read: work buffer 4. */
#define dwg_DxfText() ((char *)dwg_State->work4)

enum {
  DWG_DXF_TABLE_LAYER = 1, DWG_DXF_TABLE_STYLE, DWG_DXF_TABLE_VIEW, DWG_DXF_TABLE_UCS,
  DWG_DXF_TABLE_VPORT, DWG_DXF_TABLE_APPID, DWG_DXF_TABLE_DIMSTYLE,
  DWG_DXF_TABLE_BLOCK_RECORD, DWG_DXF_TABLE_LTYPE = 10, DWG_DXF_TABLE_KINDS
};

/* Value types of a field descriptor. */
enum {
  DWG_DXF_BYTE,                     /* the low byte of the 16-bit value */
  DWG_DXF_SHORT,                    /* the 16-bit value, at element index */
  DWG_DXF_REAL,                     /* the real, at element index */
  DWG_DXF_ANGLE,                    /* the real in degrees, stored in radians */
  DWG_DXF_TEXT,                     /* the text, cut to size */
  DWG_DXF_ESCAPED,                  /* entities: the text unescaped, cut to size */
  DWG_DXF_HANDLE,                   /* the handle */
  DWG_DXF_LONG,                     /* the 32-bit value, at element index */
  DWG_DXF_NEXT_HANDLE               /* tables: the next group's handle; one more dropped */
};

/* Where the value of one group code goes in a record.  size is the
** field's bytes for the two text types. */
typedef struct dwg_DxfFieldDescriptor {
  int16_t code;
  int16_t offset;
  uint8_t type;
  int8_t index;
  uint16_t size;
} dwg_DxfFieldDescriptor;

/* One double of an entity's data that takes the elevation (group 38). */
typedef struct dwg_DxfElevationEntry {
  uint8_t kind;
  uint16_t offset;
  uint8_t index;
} dwg_DxfElevationEntry;

/* The descriptor lists, sorted by code, by table kind and by entity kind
** (kinds above 499 use the list of kind 32); null means no fields. */
extern const dwg_DxfFieldDescriptor *const dwg_DxfTableFields[DWG_DXF_TABLE_KINDS];
extern const int16_t dwg_DxfTableFieldCounts[DWG_DXF_TABLE_KINDS];
extern const dwg_DxfFieldDescriptor *const dwg_DxfEntityFields[36];
extern const int16_t dwg_DxfEntityFieldCounts[36];
extern const dwg_DxfElevationEntry dwg_DxfElevations[];
extern const int16_t dwg_DxfElevationCount;

/* Notices of the DXF readers. */
#define DWG_NOTICE_DXF_CUT     230  /* a line, text or name cut to its room */
#define DWG_NOTICE_DXF_HANDLE  231  /* a handle of more than 16 digits refused */
#define DWG_NOTICE_DXF_XDATA   232  /* extended data dropped or cut */
#define DWG_NOTICE_DXF_POINT   233  /* an extended-data point ended early */
#define DWG_NOTICE_DXF_COUNT   234  /* a list unlike its declared count */

/* Reads the next group into dwg_State->group (comments, code 999, are
** passed over while the file has bytes).  At the end of the file the
** end flag is set and the text is empty. */
void dwg_DxfReadGroup(dwg_Slot slot);
/* ASCII: one line into work buffer 4, cut at its first byte below 32. */
void dwg__DxfReadLine(dwg_Slot slot);
/* Copies source undoing caret escapes (^J a line feed, "^ " a caret; a
** caret after a byte of 128 or more at an odd place is the second byte
** of a double-byte character and stays).  The destination's NUL. */
char *dwg_DxfUnescape(char *destination, const char *source);
/* The same into a field of size bytes (at least 1): 1, or 0 when cut. */
int16_t dwg__DxfUnescapeField(char *destination, size_t size, const char *source);
/* Three groups' reals as x, y, z; the codes are not checked. */
void dwg_DxfReadPoint3d(dwg_Slot slot, double point[3]);
/* A run of 310 groups' bytes into a new stream data block (*out); the
** group that ends the run is read again by the caller.  1, or 0 with 7
** (nothing kept, the file where it was) when the block cannot be had. */
int16_t dwg_DxfReadChunks(dwg_Slot slot, dwg_StreamData **out);

/* -1, 0 or 1 as the first descriptor's code is below, equal to or above
** the second's. */
int dwg__DxfKeyCompare(const void *a, const void *b);
/* Stores the current group by the kind's descriptor of code; nothing when
** there is none. */
void dwg__DxfStoreTableField(int16_t kind, int16_t code, void *record);
void dwg__DxfStoreEntityField(int16_t code, dwg_EntityHeader *header, dwg_EntityData *data);
/* Reads one record of a table (its group 0 first): 1, or 0 when the next
** group's text is not the table's record name (the file then stands
** behind it), and 0 with 205 when the file ends inside the record.  The
** record keeps what it held for the groups that do not come; its
** extended data stand in work buffer 1 (*has_xdata 1, the length in
** xdata_length); LAYER leaves its group 6 in names.table_linetype. */
int16_t dwg_DxfReadTableRecord(dwg_Slot slot, int16_t kind, void *record, uint8_t *has_xdata);
/* Appends the item of the current group (code 1000-1071) to work buffer
** 1: 1, or 0 for a code without an item (nothing stored). */
int16_t dwg__DxfReadXdataItem(dwg_Slot slot, int16_t code);

/* Reads the next entity of the section: 1 with both buffers filled, its
** names in dwg_State->names and its extended data in work buffer 1; 0 at
** the end of the section (or at its end offset while bound), at the end
** of the file (205 when it ends inside an entity) and, with 7, when its
** streams cannot be had.  Entities of unknown names are passed over.  The
** caller owns the streams put into the data. */
int16_t dwg_DxfReadEntity(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                          uint8_t *has_xdata);
/* Seeks to the entity section's start; the reader is bound again.  1. */
int16_t dwg_DxfRewindEntities(dwg_Slot slot);

/* Positions the file at the BLOCKS section's data: 1, or 0 without a file. */
int16_t dwg__SeekBlockData(dwg_Slot slot);
/* Reads on to the next BLOCK entity and takes its name (group 2, cut to
** 32 characters) and handle (group 5) into the record, cleared first:
** 1, or 0 at the end of the section or file (205 when the file ends
** inside the BLOCK). */
int16_t dwg__ReadBlockName(dwg_Slot slot, dwg_BlockRecord *record);

/* ==== 20. Saving: output slots, table references, the save driver ====== */

/* A save (dwg_SaveDrawing) opens an output slot for its file, resolves
** the drawing's table references to what the file form needs (table
** indexes for the pre-R13 DWG form, names for DXF) and hands the drawing
** to the writer of the form asked for.  The pre-R13 DWG writer (version
** codes 0 to 4) is section 21.
**
** Decisions taken here, once:
**  - The output is written to a temporary file beside the target (the
**    toolkit's NAME.zvtmp.PID.HOST.XXXXXX, so that a later run removes the
**    leftover of a killed save) and renamed over the target when the
**    writer has finished and closed it; a failed save removes it and
**    leaves an existing target as it was.  An existing target that is not
**    a regular file (a directory, a device, a FIFO, a symbolic link) is
**    refused with error 3 before anything is created.
**  - Every write, seek, read-back and the close are checked: a failure
**    gives error 210 (DWG_ERR_WRITE) with the file offset; a position or
**    size that its field cannot hold gives 206.
**  - The resolvers never move a list cursor.  During a save they find a
**    record's place through a handle-to-place map built once per table
**    (so an INSERT-heavy drawing costs n log n, not n squared); outside a
**    save they walk the list.  Their one-entry caches hold the index and
**    the name apart (an index lookup never answers a later name lookup
**    with an empty name); they are cleared when a save begins and when a
**    record of their table is added, updated or deleted.
**  - Fixed texts of the name resolvers: the reserved line types BYBLOCK
**    and BYLAYER, the no-style name "*UNNAMED" (the release-11/12 DXF
**    convention for a dimension without a style), the default dimension
**    style STANDARD, the anonymous-block number "%d" (*D7 at place 7).
**  - The first UCS reference of the header is UCSNAME (failure 63), the
**    second PUCSNAME (64).
**  - The version table holds, per version code 0-4, the record size of
**    each of the ten pre-R13 tables (settings 1-10, all 16-bit: the sizes
**    of some tables do not fit the 8-bit room of the original row) and
**    the version name, the version mark of the code.
**  - The write cursor carries its end: the emitters never write past it.
**    The packed extended-data buffer and the record buffer grow as the
**    data need; what passes a 16-bit length field is left out with a
**    notice (section 20).
*/

#define DWG_ERR_WORK_RECORDS  58     /* the save's work records */
#define DWG_ERR_NO_HEADER     97     /* the drawing has no header record */

/* Notices given to the host's notice hook (dwg_SetNoticeHook) when a
** writer leaves something out or cuts it. */
#define DWG_NOTICE_SHAPE_UNRESOLVED 96    /* a SHAPE without its shape */
#define DWG_NOTICE_KIND_REFUSED  220      /* an entity kind the version cannot hold */
#define DWG_NOTICE_TOO_LONG      221      /* a record or its extended data too long */
#define DWG_NOTICE_NAME_CUT      222      /* a font name cut to its room */
#define DWG_NOTICE_LTYPE_CUT     223      /* line-type elements beyond the record's room */
#define DWG_NOTICE_XDATA_ITEM    224      /* an extended-data item that names no record */
#define DWG_NOTICE_NO_CLASS      225      /* an object whose class the drawing has not */

/* Indexes of dwg_OutputRefs.header. */
enum {
  DWG_REF_LAYER, DWG_REF_LTYPE, DWG_REF_DIMSTYLE, DWG_REF_PUCS, DWG_REF_UCS,
  DWG_REF_TEXTSTYLE, DWG_REF_FIRST_VX, DWG_REF_HEADER_INDEXES
};
/* Indexes of dwg_OutputRefs.header_names. */
enum {
  DWG_REFN_LAYER, DWG_REFN_LTYPE, DWG_REFN_DIMSTYLE, DWG_REFN_PUCS, DWG_REFN_UCS,
  DWG_REFN_TEXTSTYLE, DWG_REFN_DIMTXSTY, DWG_REFN_CMLSTYLE, DWG_REF_HEADER_NAMES
};

/* The reference fields the resolvers fill and the writers read. */
typedef struct dwg_OutputRefs {
  uint16_t header[DWG_REF_HEADER_INDEXES];
  char header_names[DWG_REF_HEADER_NAMES][34];
  /* The entity being written. */
  uint16_t ltype, layer, block, dimstyle;
  uint8_t style;
  char ltype_name[DWG_NAME_SIZE], layer_name[DWG_NAME_SIZE], style_name[DWG_NAME_SIZE];
  char block_name[DWG_NAME_SIZE], dimstyle_name[DWG_NAME_SIZE], mlinestyle_name[34];
  char shape_name[DWG_SHAPE_NAME_SIZE];
  /* The extended-data item being written. */
  uint16_t xdata_appid, xdata_layer;
  char xdata_appid_name[DWG_NAME_SIZE], xdata_layer_name[DWG_NAME_SIZE];
} dwg_OutputRefs;

/* The reference fields, made at their first use (null without memory);
** dwg_Term gives them back. */
dwg_OutputRefs *dwg_Refs(void);

/* Index resolvers: (slot, handle, index out) -> 1 found, 0 not found
** with the code of the table (68 LTYPE, 67 LAYER, 69 STYLE, 76 BLOCK, 70
** DIMSTYLE).  The index is the record's 0-based place in its list;
** LTYPE: BYBLOCK 32766, BYLAYER 32767, any other place lowered by the
** reserved ones in front of it; BLOCK: the two space blocks at the end
** are not searched; DIMSTYLE: the no-reference handle 65535. */
int16_t dwg_LtypeIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint16_t *index);
int16_t dwg_LayerIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint16_t *index);
int16_t dwg_StyleIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint8_t *index);
int16_t dwg_BlockIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint16_t *index);
int16_t dwg_DimstyleIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint16_t *index);
/* The place less the reserved line types' places in front of it. */
uint16_t dwg_LtypeIndexAdjust(dwg_Slot slot, uint16_t place);
/* Notes the places of BYBLOCK and BYLAYER (the side record's handles). */
void dwg_FindReservedLtypes(dwg_Slot slot);
/* The header's current layer (60), line type (61), dimension style (62),
** UCS (63), paper-space UCS (64; the no-reference handle gives 65535),
** text style (65) into dwg_Refs()->header: 1, or 0 with the code. */
int16_t dwg_ResolveHeaderIndexes(dwg_Slot slot, const dwg_HeaderRecord *header);
/* Line type and layer of every entity; SHAPE, TEXT, ATTDEF, ATTRIB their
** style; INSERT its block; DIMENSION its block and dimension style:
** 1, or 0 with the resolver's code. */
int16_t dwg_ResolveEntityIndexes(dwg_Slot slot, const dwg_EntityHeader *header,
                                 const dwg_EntityData *data);
/* A 1001 item's APPID (72) or a 1003 item's LAYER (73) index into the
** reference fields; other items 1. */
int16_t dwg_ResolveXdataIndex(dwg_Slot slot, const dwg_XdataItem *item);

/* Name resolvers: (slot, handle, name out of DWG_NAME_SIZE bytes; the
** multiline style 34) -> 1 found, 0 not found with the table's code
** (none for the multiline style). */
int16_t dwg_LtypeNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name);
int16_t dwg_LayerNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name);
int16_t dwg_StyleNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name);
int16_t dwg_BlockNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name);
int16_t dwg_DimstyleNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name);
int16_t dwg_MlineStyleNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name);
/* The header's current names (60, 61, 62, 65, 63, 64, 66, 128) into
** dwg_Refs()->header_names: 1, or 0 with the code. */
int16_t dwg_ResolveHeaderNames(dwg_Slot slot, const dwg_HeaderRecord *header);
/* An entity's names into the reference fields; a SHAPE whose shape has
** no name gets the shape number 255 (the kind filter then refuses it). */
int16_t dwg_ResolveEntityNames(dwg_Slot slot, const dwg_EntityHeader *header,
                               dwg_EntityData *data);
/* The fixed texts of the name resolvers. */
#define DWG_NO_STYLE_NAME "*UNNAMED"
#define DWG_DEFAULT_DIMSTYLE_NAME "STANDARD"

/* Clears the drawing's table-reference caches (all, or the one of a
** list: DWG_LIST_*). */
void dwg_ClearRefCache(dwg_Slot slot, int list);
/* The handle-to-place maps of a save: built for the tables that the
** resolvers search (1; 0 when memory fails: the resolvers then walk),
** given back at the end of the save and when the drawing closes. */
int16_t dwg_BeginRefMaps(dwg_Slot slot);
void dwg_EndRefMaps(dwg_Slot slot);

/* ---- Output slots ------------------------------------------------------- */

/* The ten tables of the pre-R13 form (DWG_OT_*) and dwg_OldTable are in
** section 11. */

/* One row of the version table. */
typedef struct dwg_VersionRow {
  uint16_t sizes[DWG_OLD_TABLES];   /* settings 1-10: the record sizes */
  const char *name;                 /* the version name, 6 characters */
} dwg_VersionRow;
extern const dwg_VersionRow dwg_VersionTable[5];

/* A VIEWPORT entity written: its handle, file position and number. */
typedef struct dwg_ViewportWritten {
  dwg_Handle handle;
  uint32_t position;
  uint16_t number;
} dwg_ViewportWritten;

/* The state of an output slot, from dwg_OpenOutput to the end of its
** writer. */
typedef struct dwg_OutputState {
  char *target;                     /* the path asked for */
  char *temp;                       /* the temporary beside it, null when none */
  uint8_t *buffer;                  /* the file's write buffer */
  uint64_t position;                /* the file's position, counted by the writer */
  uint64_t end;                     /* and its end */
  uint8_t file_kind;                /* 0 DWG, 1 ASCII DXF, 2 binary DXF */
  uint8_t dxf_flag;                 /* the file kind, 1 for binary DXF too */
  int16_t special[2];               /* the by-block and by-layer index values */
  uint16_t settings[DWG_OLD_TABLES];
  int16_t progress;                 /* of the entities phase, 0-100 */
  uint32_t counters[4];
  /* The pre-R13 save. */
  dwg_Slot drawing;                 /* the drawing saved */
  dwg_OldTable tables[DWG_OLD_TABLES];
  uint32_t entities_start, entities_end, blocks_start;
  uint8_t in_blocks;
  uint8_t complex_open;             /* an INSERT with attributes or a POLYLINE */
  uint32_t complex_position;
  dwg_ViewportWritten *viewports;   /* in the order written */
  uint32_t viewport_count, viewport_room;
  uint16_t vx_written;              /* viewport records of this save */
  dwg_Handle next_handle;           /* handles of the save's own records */
  dwg_Handle top_handle;            /* above every handle written */
  uint8_t *record;                  /* the record buffer */
  uint32_t record_room;
  uint16_t early_word;              /* header 76 below code 4: 0 */
  uint32_t v3_position;             /* header 518 at code 3: 0 */
  uint8_t handling;                 /* the header's HANDLING: handles written */
  uint16_t *vx_numbers;             /* the numbers of the viewport records */
  uint8_t header_block[2048];       /* the header block, patched at the end */
  /* A DXF save: the block whose entities are written (its name as the
  ** file gives it) and its flags. */
  char block_name[48];
  uint8_t block_flags;
  /* A release-13 DXF save: the item class of the CLASS record of the
  ** object being written (the proxy object's group 90). */
  int32_t class_value;
} dwg_OutputState;

/* Opens an output file for a version code and file kind: the slot, or 0
** with the error code (1 no slot or context, 3 the file cannot be opened
** or the target is not a regular file, 12 or 13 no write buffer, 7 no
** state); nothing is left behind after a failure. */
dwg_Slot dwg_OpenOutput(const char *path, int16_t version, uint8_t file_kind);
/* Stores the version code; codes 0-4 also copy the version table's row
** and put its name into the header's first bytes; code 5 puts the R13
** name there. */
void dwg_SetOutputVersion(dwg_Slot out, int16_t version, dwg_HeaderRecord *header);
/* Closes the output file and renames the temporary over the target (keep
** not 0), or removes it (keep 0), then frees the slot: 1, or 0 with 210
** (the close failed) or 3 (the rename failed, or the target became
** something that is not a regular file).  A null or free slot gives 1. */
int16_t dwg_CloseOutput(dwg_Slot out, int16_t keep);
/* The state of an output slot, null for any other slot. */
dwg_OutputState *dwg_Output(dwg_Slot out);

/* The packed extended-data buffer.  Reset empties it; Item appends one
** item (its APPID and LAYER values from the reference fields, which the
** caller resolved), Text a packed text: 1, or 0 when the buffer cannot
** grow (7). */
void dwg__XdataPackReset(void);
int16_t dwg__XdataPackItem(dwg_Slot out, const dwg_XdataItem *item);
int16_t dwg__XdataPackText(dwg_Slot out, const char *text);

/* ---- The emitters ----------------------------------------------------------- */

/* Points the write cursor at n bytes from at. */
void dwg_SetWriteCursor(uint8_t *at, uint32_t n);
void dwg_EmitDouble(double value);
void dwg_EmitPoint2d(const double *point);
void dwg_EmitPoint3d(const double *point);
void dwg_EmitShort(uint16_t value);
void dwg_EmitLong(uint32_t value);
/* The length (cut to 16 bits) and the characters; the NUL is copied behind
** them when it fits, and the cursor moves by 2 + length. */
void dwg_EmitText(const char *text);

/* ---- The save driver ----------------------------------------------------------- */

/* Saves the drawing as DWG (dxf 0), ASCII DXF (1) or binary DXF (2) of a
** version code: 1, or 0 with the error code.  Options 1-4 go to the DXF
** writers (negative zero, decimal places, always z, the header option).
** Any other file kind or version code gives 207. */
int16_t dwg_SaveDrawing(dwg_Slot slot, const char *path, uint8_t dxf, int16_t version,
                        uint32_t option1, int16_t option2, uint32_t option3, uint8_t option4);
/* 1 when the entity may be written to the output: a SHAPE without its
** shape never; below version code 5 no kind of release 13 and none of 500
** and above; 3DLINE, 3DFACE, DIMENSION not at code 0; VIEWPORT from 4. */
int16_t dwg_EntityAllowed(const dwg_EntityHeader *header, const dwg_EntityData *data,
                          dwg_Slot out);
/* 1 when the filter leaves the entity out, after the notice that says so
** (96 a SHAPE without its shape, 220 a kind the version cannot hold). */
int16_t dwg_EntityLeftOut(const dwg_EntityHeader *header, const dwg_EntityData *data,
                          dwg_Slot out);
/* ==== 21. The pre-R13 DWG writer ======================================== */

/* Writes the drawing to the output slot as a pre-R13 DWG file (version
** codes 0-4) and closes the slot's file: 1, or 0 with the error code. */
int16_t dwg_WriteDwgOld(dwg_Slot slot, dwg_Slot out, dwg_HeaderRecord *header,
                        dwg_EntityHeader *entity, dwg_EntityData *data,
                        dwg_TableRecord *record, dwg_XdataItem *item);

/* ==== 22. Writing DXF ==================================================== */

/* The group writers put one group (a code and its value) into the output
** slot's file, in the form of the slot's file kind: 2 binary DXF, any
** other kind ASCII (one predicate for every writer).  Each returns 1, or
** 0 when a write to the file failed; none sets the error code (the save
** does, when its close or a writer fails).
**
** Decisions taken here, once (the published ASCII layout: the code on one
** line, right-aligned in three places, the value on the next):
**  - Lines end in CR LF.  Code line "%3d"; text line "%s"; 16-bit and
**    byte values "%6d" (the number format's integer format); 32-bit
**    values "%d"; the zero text "0.0" ("-0.0" for a negative value under
**    the negative-zero option); reals "%.<p>f" below 1e16 with trailing zeros
**    cut to one fraction digit, "%.<p>E" from 1e16 with a leading 0 of a
**    three-digit exponent dropped; full-precision reals "%.16f" with up to
**    15 trailing zeros cut; dates "%.9f" (calendar dates) and "%.10f"
**    (elapsed times), read as a day number and its fraction.
**  - Binary codes are one byte below version code 5 (255 and a 16-bit
**    code from 255 on), two bytes from 5 on; values little-endian.
*/

/* 1 when the slot writes binary DXF. */
int16_t dwg_DxfIsBinary(dwg_Slot slot);
/* The group code alone, binary form. */
int16_t dwg__DxfWriteCode(dwg_Slot slot, int16_t code);
int16_t dwg_DxfWriteGroup(dwg_Slot slot, int16_t code, const char *text);
int16_t dwg_DxfWriteByteGroup(dwg_Slot slot, int16_t code, int8_t value);
int16_t dwg_DxfWriteShortGroup(dwg_Slot slot, int16_t code, int16_t value);
int16_t dwg_DxfWriteLongGroup(dwg_Slot slot, int16_t code, int32_t value);
/* A real under the number format: magnitudes up to the zero threshold are
** the zero text (ASCII only; binary writes the 8 bytes as given). */
int16_t dwg_DxfWriteDoubleGroup(dwg_Slot slot, int16_t code, const double *value);
/* A real with full precision and no zero threshold. */
int16_t dwg_DxfWriteFullDoubleGroup(dwg_Slot slot, int16_t code, const double *value);
/* A text with its control characters and carets escaped (^J, "^ "). */
int16_t dwg_DxfWriteStringGroup(dwg_Slot slot, int16_t code, const char *text);
/* An angle held in radians, written in degrees. */
int16_t dwg_DxfWriteAngleGroup(dwg_Slot slot, int16_t code, const double *radians);
/* x, y, z at codes c, c + 10, c + 20, full precision. */
int16_t dwg_DxfWriteFullPoint3d(dwg_Slot slot, int16_t code, const double *point);
/* Header variables: a group 9 with the name, then the value's groups. */
int16_t dwg_DxfWriteTextVar(dwg_Slot slot, const char *name, int16_t code, const char *text);
int16_t dwg_DxfWriteShortVar(dwg_Slot slot, const char *name, int16_t code, int16_t value);
int16_t dwg_DxfWriteFlagVar(dwg_Slot slot, const char *name, int16_t value);
int16_t dwg_DxfWriteDoubleVar(dwg_Slot slot, const char *name, const double *value);
int16_t dwg_DxfWriteAngleVar(dwg_Slot slot, const char *name, const double *radians);
int16_t dwg_DxfWritePoint2dVar(dwg_Slot slot, const char *name, int16_t code, const double *p);
int16_t dwg_DxfWritePoint3dVar(dwg_Slot slot, const char *name, int16_t code, const double *p);
int16_t dwg_DxfWriteFullPoint3dVar(dwg_Slot slot, const char *name, int16_t code,
                                   const double *p);
/* A date pair (day, milliseconds) as group 40: the calendar-date format
** for selector 9, the elapsed-time format otherwise. */
int16_t dwg_DxfWriteDateVar(dwg_Slot slot, const char *name, const int32_t *date,
                            int16_t selector);

/* Sets the number format of the DXF writers: the negative-zero option,
** the decimal places p (taken in 0..16; 6 is the start-up format) and
** the always-write-z option.  The zero threshold becomes 0.5 x 10^-p. */
void dwg_DxfSetNumberFormat(int16_t negative_zero, int16_t places, int16_t always_z);

/* ---- Sections ------------------------------------------------------------ */

/* The frames: 0 SECTION and 2 the section's name (DWG__DXF_* of the
** library's names); the blocks head clears the block count, the entities
** head notes where the section's groups start. */
int16_t dwg_DxfBeginSection(dwg_Slot out, int which);
int16_t dwg_DxfBeginTables(dwg_Slot out);
int16_t dwg_DxfBeginBlocks(dwg_Slot out);
int16_t dwg_DxfBeginEntities(dwg_Slot out);
int16_t dwg_DxfBeginClasses(dwg_Slot out);
int16_t dwg_DxfBeginObjects(dwg_Slot out);
int16_t dwg_DxfEndTable(dwg_Slot out);
int16_t dwg_DxfEndSection(dwg_Slot out);
/* 0 ENDSEC and 0 EOF, then closes the output slot: the file is put in
** place when both groups and the close succeeded (1); else it is removed,
** the target left as it was, and the result is 0 with 210.  The slot is
** freed either way. */
int16_t dwg_DxfEndFile(dwg_Slot out);
/* A handle as hexadecimal text in a group. */
int16_t dwg_DxfWriteHandleGroup(dwg_Slot out, int16_t code, const dwg_Handle *handle);
/* 9 $HANDSEED and 5 the output's next handle. */
int16_t dwg_DxfWriteHandleSeed(dwg_Slot out);
/* The HEADER section of the output's version code (a binary file's
** sentinel first): the header's values, the current names of
** dwg_Refs()->header_names (resolved by the caller), the code page's name
** (an empty text for a number outside the code-page table).  HANDLING
** sets the output's handles flag and HANDSEED its next handle.  option
** adds PLINEGEN, PSLTSCALE, TREEDEPTH and DWGCODEPAGE at code 4.
** SPLINESEGS is written whole. */
int16_t dwg_DxfWriteHeaderSection(dwg_Slot out, const dwg_HeaderRecord *header, uint8_t option);

/* ---- Tables ---------------------------------------------------------------- */

/* x, y and, for count 3, z at code, code + 10, code + 20. */
int16_t dwg_DxfWritePoint(dwg_Slot out, const double *point, int16_t code, int16_t count);
/* A table's head (DWG_OT_BLOCK .. DWG_OT_DIMSTYLE; BLOCK is the
** BLOCK_RECORD table): 0 TABLE, 2 its name, at code 5 its handle from the
** output's side record and its subclass marker, 70 the count (16-bit:
** more than 32767 records are given as 32767). */
int16_t dwg_DxfBeginTable(dwg_Slot out, int table, int32_t count);
/* One record of a table: at code 5 its handle (DIMSTYLE 105) and subclass
** markers, then its groups; a LAYER takes its line type's name from
** dwg_Refs()->ltype_name, which the caller resolved.  Texts are read
** within their fields; a line type's element texts follow one another in
** its text area and end at the area's end at the latest. */
int16_t dwg_DxfWriteTableRecord(dwg_Slot out, int table, const dwg_TableRecord *record);

/* ---- Classes and objects (code 5) --------------------------------------- */

/* One CLASS of the CLASSES section (281 is 1 for a class of entities). */
int16_t dwg_DxfWriteClass(dwg_Slot out, const dwg_ClassRecord *record);
/* An object's owners: 102 and the opening bracket, one 330 per handle of
** the stream (at most count), 102 and the closing bracket; nothing
** without owners. */
int16_t dwg_DxfWriteReactors(dwg_Slot out, dwg_StreamData *reactors, uint32_t count);
/* The objects of the OBJECTS section, each with its handle, owners and
** subclass marker.  A multiline-style element names its line type by
** its place in the LTYPE list (BYBLOCK and BYLAYER by their reserved
** places; a place beyond the list is BYLAYER).  An other object is a
** proxy object (form 0: its group 90 is the output's class_value, which
** the driver sets from the object's CLASS) or an XRECORD of its stored
** items (form 1; an item of code 0, which would end the object in the
** file, is passed over); other forms write nothing. */
int16_t dwg_DxfWriteDictionary(dwg_Slot out, const dwg_DictionaryRecord *record);
int16_t dwg_DxfWriteGroupObject(dwg_Slot out, const dwg_GroupRecord *record);
int16_t dwg_DxfWriteMlineStyle(dwg_Slot out, const dwg_MlineStyleRecord *record);
int16_t dwg_DxfWriteOtherObject(dwg_Slot out, const dwg_OtherObjectRecord *record);

/* ---- Entities and the save ---------------------------------------------- */

/* The block whose entities follow: its BLOCK entity takes this name and
** these flags. */
int16_t dwg_DxfSetCurrentBlock(dwg_Slot out, const char *name, uint8_t flags);
/* One entity of any version code (0 to 5) with its extended data, its
** references resolved to names in dwg_Refs() by the caller: 1, or 0 when
** a write failed or the kind is one the version cannot hold (the
** caller's kind filter leaves those out first).  A SHAPE's oblique angle
** is written in degrees; a 1002 item as its brace; extended-data items
** before the first application, or of an application or layer that no
** record has, are left out with a notice.  At code 5: a polygon mesh and
** its vertices have their own subclass markers (not the 2-D polyline's);
** an ATTRIB's field length (73) stands in its attribute part, as an
** ATTDEF's; a LEADER's count (76) is the points its stream holds, at most
** its own; an MLINE or SPLINE whose stream ends early ends its lists
** there.  The class entities (500 and above) are the proxy entity and the
** two OLE frames, by their sub-kind. */
int16_t dwg_DxfWriteEntity(dwg_Slot out, const dwg_EntityHeader *header, const dwg_EntityData *data);
/* Group 1 with every byte from 0x21 to 0x7E replaced by 0x9F minus it,
** in the caller's text (the lines of modeler data). */
int16_t dwg_DxfWriteMirroredText(dwg_Slot out, char *text);
/* The text without its line feeds, of any length, as group 3 (flag 1 or
** more) or 1, escaped. */
int16_t dwg_DxfWriteTextNoLf(dwg_Slot out, const char *text, uint8_t flag);
/* The bytes of a stream block in groups of at most chunk bytes (1-255):
** ASCII two hexadecimal digits a byte, binary a length byte and the
** bytes. */
int16_t dwg_DxfWriteBinaryChunks(dwg_StreamData *block, dwg_Slot out, int16_t code, int16_t chunk);
/* At most count 9-byte references (a handle and its kind c) from a
** stream block, each as a handle in group (c + 32) x 10; kinds outside
** 1-4 have no group and are passed over. */
int16_t dwg_DxfWriteHandleList(dwg_StreamData *block, uint32_t count, dwg_Slot out);
/* The entity's extended data from its stream. */
int16_t dwg__DxfWriteXdata(dwg_Slot out, dwg_StreamData *xdata);
int16_t dwg__DxfWriteXdataItem(dwg_Slot out, const dwg_XdataItem *item, const char *name);
/* The DXF save of version codes 0 to 4 into an opened output slot, which
** it closes: 1, or 0 with the error code (the caller closes the slot
** then).  option is the header option; the three number options go to
** dwg_DxfSetNumberFormat.  Deleted blocks are left out; an anonymous
** block is named by its first two characters and its place in the block
** list, as the INSERTs that refer to it. */
int16_t dwg_WriteDxfOld(dwg_Slot slot, dwg_Slot out, uint8_t option, dwg_HeaderRecord *header,
                        dwg_EntityHeader *eh, dwg_EntityData *ed, dwg_TableRecord *record,
                        int16_t negative_zero, int16_t places, int16_t always_z);
/* The DXF save of version code 5, as dwg_WriteDxfOld: HEADER, CLASSES,
** the tables (each record followed by its extended data; LTYPE opens
** with BYBLOCK and BYLAYER), BLOCK_RECORD (the space blocks first), the
** blocks (the space blocks first, with the BLOCK and ENDBLK handles of
** the drawing context), the entities and the OBJECTS section.  An
** object whose class number no CLASS has is left out with notice
** DWG_NOTICE_NO_CLASS. */
int16_t dwg_WriteDxfR13(dwg_Slot slot, dwg_Slot out, dwg_HeaderRecord *header, dwg_EntityHeader *eh,
                        dwg_EntityData *ed, dwg_TableRecord *record, int16_t negative_zero, int16_t places,
                        int16_t always_z);
/* The BLOCK_RECORD entry of a block (read into record). */
int16_t dwg_DxfWriteBlockRecord(dwg_Slot slot, dwg_Slot out, const dwg_Handle *block, dwg_TableRecord *record);
/* A space block of the BLOCKS section: its BLOCK (handle begin) and its
** ENDBLK (handle end), in paper space when paper is not 0. */
int16_t dwg_DxfWriteSpaceBlock(dwg_Slot slot, dwg_Slot out, const dwg_Handle *block, const dwg_Handle *begin,
                               const dwg_Handle *end, int16_t paper, dwg_TableRecord *record,
                               dwg_EntityHeader *eh, dwg_EntityData *ed);

/* ==== 23. Reading DWG files: head, header, tables, blocks, classes, objects */

/* The readers behind the DWG reading-callback table.  The open runs them
** in its phases: entry 10 reads the file head and the header variables
** and leaves what the others need in the drawing's context (ctx->read);
** then each table's begin entry and its record entry until the record's
** end/skip flag says the table is done.  Version code 5 is the release-13
** form, codes 0-4 the older forms (releases 2.5 to 12); newer files are
** refused with error 8.
**
** Decisions taken here, once:
**  - Every count, size, offset and handle of the file is checked before
**    it is used: a section, locator, preview image or table area that
**    passes the file or the 65520-byte work buffer 4, a control handle
**    that the object map lacks, an entity-section start below 879 or
**    beyond the file, a pre-R13 record size outside its table's fields
**    and work buffer 4 each end the entry with 0, error 205 and
**    dwg_ErrorOffset at the value that failed.
**  - Texts longer than their fields (TV texts into 33-byte names, the
**    header's texts, DICTIONARY names into 64 bytes, entity texts, tags
**    and names into their fields), LTYPE dashes past
**    15 and text-area texts without a NUL are cut, never overrun; every
**    cut is counted in ctx->read.cuts and the host's notice hook hears
**    DWG_NOTICE_READ_CUT once per open (entry 10 starts the count).
**  - The pre-R13 read cursor carries the record's end: a take past it
**    reads 0 and fails the record (205 at the record's offset).
**  - Release-13 header variables that the header record has no field for
**    (DIMSAV, WIREFRAME, PELLIPSE, PROXYGRAPHICS, ISOLINES, TEXTQLTY,
**    FACETRES) are read and dropped.
**  - Handle references are resolved against the object's own handle
**    (dwg_BitsReadRelHandle for links and owners, dwg_BitsReadRefHandle
**    for an entity's layer, line type, styles, block and sub-entities),
**    so absolute and relative forms read alike.
**  - The pre-R13 header's current line-type index reads as 32767 when it
**    is the file's BYLAYER-style index and 32766 when it is its BYBLOCK-
**    style index; a code page outside 0..32 reads as 0.
**  - The block walk skips `index` non-null block-record handles of the
**    BLOCK control object (the handles behind its counted entries, the
**    two space blocks, included) and holds DWG_BLOCK_WINDOW of them.
**  - Handles of MLINESTYLE and other objects are read in their file order
**    (owner, reactors, extension dictionary): a MLINESTYLE keeps its first
**    reactor (its dictionary), or its owner when it has none.
**  - The viewport-entity scan keeps DWG_VPORT_ENTITIES entries and stops
**    at a handle it has met.
**  - A release-13 BLOCK_HEADER names its first and last entity before its
**    ENDBLK, or (a space block as the library's writer makes it) only its
**    ENDBLK: the handles left in the object tell the two forms apart.  For
**    a space block of the second form the file head finds the chain's ends
**    itself: the first entity of the space (its entity mode) in handle
**    order, then its links both ways while the neighbour is an entity of
**    the same space linking back; a link to an object the map lacks ends
**    the head with 205.
*/

#define DWG_NOTICE_READ_CUT 213       /* a text or list of a file cut to its field */

/* The record of entry 19: one viewport-entity record. */
typedef struct dwg_VportEntityRecord {
  uint8_t skip;                     /* 1: no record, or a deleted one */
  uint8_t flags;
  int16_t xref_index;               /* -1 none */
  char name[DWG_NAME_SIZE];
  uint16_t on;                      /* release 13: 1 in use */
  int16_t number;                   /* the viewport's number: 0 off or first,
                                    ** 1.. its place, -1 not among them */
  dwg_Handle entity;                /* release 13: the VIEWPORT entity */
  dwg_Handle next;                  /* release 13: the next record, 0 none */
  dwg_Handle handle;                /* release 13: the record's own */
  uint32_t entity_offset;           /* pre-R13: the VIEWPORT entity's file offset */
  uint16_t link;                    /* pre-R13: the place of the next record */
  uint16_t word;                    /* pre-R13: the 16-bit word behind the name */
  uint32_t offset;                  /* pre-R13: the record's own file offset */
} dwg_VportEntityRecord;

/* The DWG reading-callback table as data (entry 0 and the empty entries 5
** and 29 null; entries 8, 20 and 24 are the entity readers of section
** 19).  Each entry is called through its own signature. */
extern const dwg_AnyFunc dwg_DwgReaders[DWG_CALLBACKS];

/* Raw readers at the file's position (little-endian).  Skip reads n bytes
** into work buffer 4 (in pieces); the double reads 0.0 when its exponent
** field is zero.  At the end of the file they give 0 with the end flag
** set.  dwg__FileCopyToStream seeks to offset and writes length bytes
** into the block (a length below 1 leaves it empty): 1, or 0. */
void dwg__FileSkip(dwg_FileEntry *file, int32_t n);
uint8_t dwg__FileByte(dwg_FileEntry *file);
uint16_t dwg__FileRawShort(dwg_Slot slot);
int32_t dwg__FileRawLong(dwg_Slot slot);
double dwg__FileRawDouble(dwg_Slot slot);
int16_t dwg__FileCopyToStream(dwg_Slot slot, dwg_StreamData *block, int32_t offset, int32_t length);

/* Entry 10: the file head.  Identifies the version (8 for an unknown or
** newer mark), reads the header variables into a new header record of the
** drawing and leaves the sections, tables and handles in ctx->read, the
** control, dictionary, space-block and line-type handles in the side
** record, and (release 13) the space blocks' chains in the entity walk
** (paper_first ... model_last) and ctx->space_entities: 1, or 0 with the
** error (205 and the offset for damage; no new code when memory fails). */
int16_t dwg_ReadFileHead(dwg_Slot slot);
int16_t dwg__ReadR13Head(dwg_Slot slot, dwg_HeaderRecord *header);
int16_t dwg__ReadOldHead(dwg_Slot slot, dwg_HeaderRecord *header);
/* The pre-R13 header variables past the first 879 bytes (which work
** buffer 4 holds): further is the count of header bytes from 879 up to
** the entities section.  Values whose bytes the header lacks keep their
** defaults. */
void dwg_ReadHeaderOld(dwg_Slot slot, dwg_HeaderRecord *header, int32_t further);

/* The record read cursor: n bytes from at.  The takes read at the cursor
** and advance it; one that would pass the end reads 0 (a text "") and
** sets dwg_State->read_overflow.  dwg_TakeText takes the size of dest:
** a longer text is cut (and counted) and read past. */
void dwg_SetReadCursor(const uint8_t *at, uint32_t n);
int16_t dwg_TakeText(char *dest, uint32_t size);
double dwg_TakeDouble(void);
void dwg_TakePoint2d(double *point);
void dwg_TakePoint3d(double *point);
uint8_t dwg__TakeByte(void);
uint16_t dwg__TakeShort(void);
uint32_t dwg__TakeLong(void);
void dwg__TakeBytes(void *out, uint32_t n);

/* The handle list of a table (the table-begin service): pre-R13 files
** are positioned at offset; release-13 files read the control object of
** control and collect its first count non-null entry handles (1, or 0
** with 205 when the control object cannot be read).  dwg_TableNextHandle
** positions the file at the next entry's object: 1, 0 when the list is
** done (handle cleared), -1 when the map lacks the handle (205 at the
** control object).  dwg__EndTable gives the list back. */
int16_t dwg_OpenHandleList(dwg_Slot slot, uint32_t offset, const dwg_Handle *control, int32_t count);
int16_t dwg_TableNextHandle(dwg_Slot slot, dwg_Handle *handle);
void dwg__EndTable(dwg_Slot slot);

/* Table begins (entries 23, 25, 26, 30-33, 35): the table's handle list. */
int16_t dwg_StartDimstyleTable(dwg_Slot slot);
int16_t dwg_StartLayerTable(dwg_Slot slot);
int16_t dwg_StartLtypeTable(dwg_Slot slot);
int16_t dwg_StartAppidTable(dwg_Slot slot);
int16_t dwg_StartStyleTable(dwg_Slot slot);
int16_t dwg_StartUcsTable(dwg_Slot slot);
int16_t dwg_StartViewTable(dwg_Slot slot);
int16_t dwg_StartVportTable(dwg_Slot slot);

/* Record readers (entries 11, 12, 14-18, 7): (slot, record, has-xdata)
** -> 1 when a record was read or its end/skip flag set, 0 when the file
** fails (205 and the offset; a release-13 object of another type). */
int16_t dwg_ReadLayer(dwg_Slot slot, dwg_LayerRecord *record, uint8_t *has_xdata);
int16_t dwg_ReadLtype(dwg_Slot slot, dwg_LtypeRecord *record, uint8_t *has_xdata);
int16_t dwg_ReadAppid(dwg_Slot slot, dwg_AppidRecord *record, uint8_t *has_xdata);
int16_t dwg_ReadStyle(dwg_Slot slot, dwg_StyleRecord *record, uint8_t *has_xdata);
int16_t dwg_ReadUcs(dwg_Slot slot, dwg_UcsRecord *record, uint8_t *has_xdata);
int16_t dwg_ReadView(dwg_Slot slot, dwg_ViewRecord *record, uint8_t *has_xdata);
int16_t dwg_ReadVport(dwg_Slot slot, dwg_VportRecord *record, uint8_t *has_xdata);
int16_t dwg_ReadDimstyle(dwg_Slot slot, dwg_DimstyleRecord *record, uint8_t *has_xdata);

/* Viewport-entity records (entries 34 and 19). */
int16_t dwg_BeginVportEntities(dwg_Slot slot);
int16_t dwg_ReadVportEntity(dwg_Slot slot, dwg_VportEntityRecord *record);

/* Block records (entries 21 and 4).  A record read also carries its
** entity chain or entity offset, base point and path (dwg_BlockRecord);
** the chain of a release-13 block just read stands in the entity walk
** (ctx->walk.block_entity ... block_end), where entry 20 takes it. */
int16_t dwg_BeginBlocks(dwg_Slot slot);
int16_t dwg_ReadBlock(dwg_Slot slot, dwg_BlockRecord *record, uint8_t *has_xdata);

/* Class records (entries 22 and 6; release 13).  dwg_ReadClass gives 0
** at the end of the classes, and also for a damaged record (205 set). */
int16_t dwg_BeginClasses(dwg_Slot slot);
int16_t dwg_ReadClass(dwg_Slot slot, dwg_ClassRecord *record);
/* The class names the class pass notes: a class named one of the first
** two is the binary entity class, one named the third the binary object
** class (DXF record names). */
extern const char *const dwg_NotedClassNames[3];

/* Objects (release 13).  Entry 1 peeks at the next object's kind
** (DWG_OBJ_*, 0 for any other type or at the end of the object data)
** and leaves the file where it was; entries 2, 9, 13 and 3 read one; 28
** positions at the named-object dictionary (or at the end of the objects
** when there is none), 27 at the first object of the searched dictionary
** (0 when there is none). */
uint16_t dwg_ReadNextObjectKind(dwg_Slot slot);
int16_t dwg_ReadDictionary(dwg_Slot slot, dwg_DictionaryRecord *record, uint8_t *has_xdata);
int16_t dwg_ReadGroup(dwg_Slot slot, dwg_GroupRecord *record, uint8_t *has_xdata);
int16_t dwg_ReadMlineStyle(dwg_Slot slot, dwg_MlineStyleRecord *record, uint8_t *has_xdata);
int16_t dwg_ReadOtherObject(dwg_Slot slot, dwg_OtherObjectRecord *record, uint8_t *has_xdata);
int16_t dwg_SeekNotedOffset(dwg_Slot slot);
int16_t dwg_StartObjects(dwg_Slot slot);

/* ==== 24. Opening drawing files ========================================= */

/* dwg_OpenDrawing reads a DWG file of release 9 to 13 (version codes 0-5)
** into a new drawing slot through the drawing's reading callbacks, in
** fixed phases: the file head, the tables, the blocks, the entities of
** the two spaces and of each block, the classes and objects, the
** viewport-entity records, the header's references; the caller walks the
** drawing with the rewind and next operations and closes it.
**
** Decisions taken here, once:
**  - A DWG file is known by its first six bytes: the DWG mark in the first
**    four, its version mark in all six (marks inside the file are never
**    taken for one).  A version this library does not read (AC1014 and
**    later) ends the open with error 8, the six bytes in
**    dwg_State->file_mark.  Any other file with the DXF marker in its
**    first 2000 bytes is refused with 208 (the DXF reader of dxf/ reads
**    DXF), one without it with 5.
**  - Where an open fails, dwg_ErrorCode names the phase (22 the file
**    head, 45-57, 71, 131 and 133 the phases of dwg_OpenDrawing) and
**    dwg_ErrorOffset the file offset of the read that failed (-1 none);
**    an entity or its extended data that cannot be stored gives 129, a
**    work record that cannot be had 181.  A failed open frees all it
**    built, its slot too.
**  - The drawing's next handle is the file's handle seed, raised above
**    every handle of the file: a release-13 file's highest handle in its
**    object map, an older file's entity handles as they are read; an
**    older entity whose handle a record the open made holds already
**    takes a new one.
**  - An older file names layers, line types, styles, blocks, dimension
**    styles, UCSs and applications by their place in their tables: the
**    places are kept in file order (a deleted record keeps its place), so
**    an index resolves in one step; a place past its table, a negative
**    text-style index, an index 65535 of the header's dimension style
**    and UCSs resolve to the null handle.
**  - The table record of a reserved line type (BYLAYER, BYBLOCK) gives
**    the side record its handle and is not added; its extended data is
**    not kept.  An object's extended data goes to its record's extra
**    stream; a GROUP, whose record has none, keeps none.  A DIMSTYLE
**    without a text style takes the first STYLE record.
**  - A pending reference of extended data keeps its place as 32 bits.
**  - Progress goes to the read-progress hook (0, 4 ... 40 before the
**    table phases, 46-71 through the entity section, 96, 100); the library
**    never prints.
*/

/* Fills the DWG reading-callback table of the library state (once after
** dwg_Init): its address, null when the library is not started. */
const dwg_AnyFunc *dwg_InitDwgReaders(void);
/* Opens the file: the slot, or 0 with the error code (and offset).  With
** close_after_read 1 the file is closed when the open succeeds, else it
** stays open behind the drawing until dwg_CloseDrawing. */
dwg_Slot dwg_OpenDrawing(const char *path, uint8_t close_after_read);
/* The extended data a reader left in work buffer 1 (its length in
** xdata_length) as items in a new stream data block: 1, or 0 (the block
** freed, *out null) when the stream cannot be made or written.  The
** application and layer values are placeholders until the open resolves
** them. */
int16_t dwg_ReadXdataToStream(dwg_Slot slot, struct dwg_StreamData **out);

#endif
