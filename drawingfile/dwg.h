/*
** dwg.h -- the drawing-file library: an in-memory drawing store with its
** own memory, streams, record lists, handles and paged file input, read
** from and written to DWG files.  This is the library's one public
** header; the DWG exchange and the tests use nothing else.  The modules
** below drawingfile/ (core, drawing, read, dxfout, dwg12, dwg13) share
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
** and later sections add the table and object records, the drawings, the
** writers and the readers.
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
#define DWG_ERR_LAST          209

/* The library's error code (0 = none): every failing operation sets it;
** start-up and the top-level operations (open, save, new drawing, the
** deletes) reset it to 0.  Read it right after the call that failed. */
extern int32_t dwg_ErrorCode;
/* The file offset of the read that failed, -1 when the failure has none.
** Set with the error by the readers of file data (page cache, bit reader,
** object map); reset with the error code. */
extern int64_t dwg_ErrorOffset;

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
} dwg_DxfNumberFormat;

struct dwg_BitState;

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
  ** length in xdata_length), 3 the object buffer of the bit reader. */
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
  uint16_t reactors;                /* the BS behind it (0 for entities) */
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
void dwg_BitsReadHandles3(const dwg_Handle *base, dwg_Handle *out);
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
** (objects of type 0 are passed over): its handle, whether it has
** extended data (then in work buffer 1, its length in xdata_length), for
** an entity its graphics data in a new stream data block (null when none)
** and its size in bits.  The type, 0 at the object map offset, or -1 when
** the object is damaged (205 and the offset) or its graphics cannot be
** stored (129).  The file then stands at the next object; the object's
** values are read with the readers above. */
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
/* Seeks the object, reads its frame as an object, then a BL and two H:
** the byte count of the last H, or -1. */
int16_t dwg__PeekObjectAt(dwg_Slot slot, const dwg_Handle *handle);

/* Loads a stream data block (at most 65504 bytes) into the slot's bit
** reader: 1, or 0 with 162 (no block) or 167 (too long). */
int16_t dwg_BitsFromStream(dwg_Slot slot, dwg_StreamData *block);
/* count bytes from the bit reader into the stream: 1, or 0. */
int16_t dwg_StreamCopyFromBits(dwg_Stream *s, int32_t count);

/* ==== 11. Drawing slots ================================================ */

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
} dwg_DrawingContext;

/* The context of a slot, null when the slot is out of range or free. */
dwg_DrawingContext *dwg_Context(dwg_Slot slot);

/* Two raw bytes, little-endian, from the drawing's file at its cursor;
** 0 without a file (the end flag tells the end). */
uint16_t dwg_FileReadShort(dwg_Slot slot);

#endif
