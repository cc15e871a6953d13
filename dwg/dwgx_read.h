/*
** dwgx_read.h -- what the files of the DWG load share: the state of one
** load, its three maps, the services every converter uses (handle map,
** record entry, extended data, common properties, text-style numbers,
** block map) and the dispatch tables the read steps walk.
**
** A load opens the file with the drawing-file library and turns the
** library's in-memory drawing into records of the current model: the
** header, the entities of paper and model space, the tables, the block
** definitions, the objects, the BLOCK_RECORD table and the classes, then
** the block names of INSERT and DIMENSION records.
**
** How a converter works (every entity, table, block and object converter):
**  - Its library record is already in the load state's buffers: an entity
**    in dwgx_Load.ent and dwgx_Load.data (the dispatch fetched it), a
**    table, block or object record in dwgx_Load.record (the converter
**    fetches it with its family's next operation).  The streams of a
**    copied record belong to the library's drawing: never free them.
**  - It makes its record with mda_NewRecord in dwgx_Load.model, fills the
**    common part (dwgx__ConvertCommonProps, dwgx__ConvertEntityXdata) and
**    its own fields, makes a thick entity member 1 (dxf_SetRecordType),
**    then enters it with dwgx__EnterRecord under the library record's
**    handle: the record is then locked and has its pointer.  It calls
**    dwgx__Handover, which calls the record callback and unlocks the
**    record marked modified.  A record that never got a pointer is freed
**    (mda_FreeMemory) on the failure path.
**  - References by handle go through dwgx__HandleToPointer: a handle met
**    before its record gets a reserved pointer which the record takes
**    over when it is entered, so no second pass is needed.
**
** Decisions taken here, once:
**  - Extended data is loaded in the database's own form, the one the DXF
**    reader makes and both writers read: the application's name in the
**    application block (from the APPID record of the 1001 handle), no
**    1001 item; a point as three items 1010, 1020, 1030 of one real each;
**    a 1003 layer as its name (text); a 1005 handle as the pointer of the
**    record of that handle (reserved until the record comes); 1004 bytes
**    as their hexadecimal text; 1002 as the one-character text of its byte.
**  - A handle that already names an entered record leaves the second
**    record under a fresh pointer without its handle text, reported once
**    per record (DWGR_HANDLE_IN_USE); nothing is lost or leaked.
**  - A kind, table, block pass or object kind without a converter is
**    passed over and reported once per load with its count (a warning);
**    the load goes on.  An entity kind of a class is named by the class's
**    DXF name from the file's class table.
**  - What the library passes over, cuts, finds damaged or reads through
**    the object map while it opens the file comes through its notice hook:
**    each kind is reported once after the open, with its count and the
**    handle and file offset of its first record (DWGR_LIBRARY_NOTICE).
*/
#ifndef ZV_DWG_DWGX_READ_H
#define ZV_DWG_DWGX_READ_H

#include <cstddef>
#include <cstdint>

#include "drawingdb/ddb.h"
#include "drawingfile/dwg.h"
#include "dwg/dwgx.h"
#include "toolkit/lst/lst.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

/* ---- The maps ------------------------------------------------------------ */

/* Keys are the handle's hexadecimal text (dwg_HandleToHex); they are
** compared byte by byte as strcmp does. */
#define DWGX_KEY_SIZE 20

/* Handle -> database pointer (reserved until the record of that handle
** is entered). */
typedef struct dwgx_HandleEntry {
  char key[DWGX_KEY_SIZE];
  MDA_PTR ptr;
} dwgx_HandleEntry;

/* Text-style handle -> style number. */
typedef struct dwgx_StyleEntry {
  char key[DWGX_KEY_SIZE];
  uint32_t number;
} dwgx_StyleEntry;

/* Block-table-record handle -> the BLOCK record made for it. */
typedef struct dwgx_BlockEntry {
  char key[DWGX_KEY_SIZE];
  MDA_PTR block;                    /* the BLOCK record (200) */
  char name[33];                    /* the block's name */
  char handle2[DWG_HEX_SIZE];       /* the second handle's text */
  dwg_Handle handle;                /* the block's raw handle */
} dwgx_BlockEntry;

/* A block name -> the first BLOCK record of that name and where the file
** holds it, for telling a name defined again. */
typedef struct dwgx_BlockNameEntry {
  char name[TXL_NAME_LEN + 1];
  MDA_PTR block;
  char place[64];
} dwgx_BlockNameEntry;

/* ---- The state of one load --------------------------------------------------- */

/* One kind of the library's reading notices of a load (a notice, with
** the kind of record it is given for where it tells one): how often, and
** the record of the first. */
typedef struct dwgx_NoticeRow {
  int16_t notice;
  uint16_t kind;
  uint32_t count;
  dwg_Handle handle;
  int64_t offset;
  uint64_t value;                   /* what the notice tells of the first */
  uint16_t type;                    /* the object type it tells of the first */
} dwgx_NoticeRow;

typedef struct dwgx_LoadState {
  /* Work buffers exchanged with the library. */
  dwg_HeaderRecord *header;
  dwg_EntityHeader *ent;            /* the entity being converted */
  dwg_EntityData *data;
  dwg_TableRecord *record;          /* one table, block, object or class record */
  dwg_XdataItem *item;              /* extended-data conversion */
  dwg_SideRecord **sides;           /* the library's side records, by slot */
  dwg_Slot slot;                    /* the open drawing; 0 none */
  int16_t version;                  /* its version code (dwg_GetVersion) */
  int model;                        /* the model records are made in */
  dwgx_RecordCallback callback;     /* may be null */
  int32_t in_block;                 /* 1 while a block definition's entities go */
  uint32_t style_counter;           /* next text-style number; starts at 1 */
  dwg_RecordList *list;             /* the entity list the dispatch walks */
  uint32_t reuse;                   /* the entity in the buffers is the next one */
  OTM_TREE *handles;                /* dwgx_HandleEntry */
  OTM_TREE *styles;                 /* dwgx_StyleEntry */
  OTM_TREE *blocks;                 /* dwgx_BlockEntry */
  OTM_TREE *block_names;            /* dwgx_BlockNameEntry */
  OTM_TREE *passed;                 /* dwgx_PassedEntry: what had no converter */
  const char *path;                 /* the file, for messages; "" for the seam */
  uint8_t started;                  /* the library was started by the load */
  uint8_t first_dictionary;         /* the root dictionary is still to come */
  /* The library's reading notices of the open, one row per notice and
  ** kind of record (reported once, after the open): notice_kinds rows of
  ** notice_room, the table growing as kinds come; the notices no row
  ** could be made for, when memory ran out. */
  dwgx_NoticeRow *notices;
  uint32_t notice_kinds, notice_room;
  uint32_t notices_unkept;
  char mark[7];                     /* the file's first six bytes, for a refusal */
  dwg_Misplaced misplaced;          /* an object in another's place, for a refusal */
} dwgx_LoadState;

extern dwgx_LoadState dwgx_Load;

/* The notice hook of the load: counts the notice and keeps the place of
** its first (dwgx_read.cpp). */
void dwgx__LoadNotice(int16_t notice);
/* Reports each kind of notice the open gave, once with its count and its
** first place (DWGR_LIBRARY_NOTICE), and those that could not be kept
** with their count; then forgets them (the table freed). */
void dwgx__ReportNotices(void);

/* One kind passed over without a converter: counted, reported once at the
** end of the read steps. */
typedef struct dwgx_PassedEntry {
  int32_t key;                      /* entity kind; DWGX_PASSED_* + n otherwise */
  uint32_t count;
  const char *what;                 /* null for entity kinds */
} dwgx_PassedEntry;
#define DWGX_PASSED_TABLE  0x10000  /* + the table's row in dwgx__TableConverters */
#define DWGX_PASSED_BLOCKS 0x20000
#define DWGX_PASSED_OBJECT 0x30000  /* + the object kind word */
/* Counts n more of key (what names them for the report).  0, or the
** failure of the map. */
MSG_ID dwgx__PassOver(int32_t key, const char *what, uint32_t n);
/* Reports every kind passed over, in key order, and empties the map. */
void dwgx__ReportPassed(void);

/* ---- The driver (dwgx_read.cpp) ------------------------------------------------- */
/* Issued and printed at once; the id back (dwgx_msg.cpp). */
MSG_ID dwgx__Post(MSG_LEVEL level, MSG_ID id, ...);
/* The library error check of the load: DWGR_LIBRARY_ERROR printed when the
** library's error code is set.  The code is then cleared, so that one
** failure is reported once. */
void dwgx__CheckRead(void);
/* The file of the load, for messages. */
const char *dwgx__LoadPath(void);
/* A library text (at most width bytes, not always terminated) into a
** database field of size bytes, zero-filled behind it.  A longer one is
** cut to size - 1 with a warning: DWGR_TEXT_CUT naming the file, what the
** text is, the record's kind and handle (of may be null), and the text;
** with no kind (a header variable, which belongs to no record)
** DWGR_VALUE_CLAMPED with the text as it was and as kept. */
void dwgx__TakeText(char *field, size_t size, const char *text, size_t width, const char *what,
                    const char *kind, const dwg_Handle *of);
/* The bytes of a library text (at most width bytes) to take: an escape a
** full field ends inside ("\U+04", the library cuts by bytes) left off. */
size_t dwgx__TextLength(const char *text, size_t width);
/* How many of those n bytes a field of size bytes holds: all that fit, or
** those up to the end of the last character that does (never inside an
** escape or a sequence of UTF-8). */
size_t dwgx__CutText(const char *text, size_t n, size_t size);
/* The kinds of names the load keeps apart where a name field cannot hold
** them whole, as the DXF reader does. */
#define DWGX_KEEP_BLOCK 0
#define DWGX_KEEP_LAYER 1
#define DWGX_KEEP_UCS   2
#define DWGX_KEEP_KINDS 3
/* A name of a block, layer or UCS (keep, DWGX_KEEP_*), as the library
** holds it, into a name field (TXL_NAME_LEN bytes, zero-filled behind
** it): the name the load keeps for it (txl_KeepName), one name for each
** name as written throughout the load.  A name that agrees with another
** of its kind in what the field holds is kept apart by a made-up suffix
** ("~2"), told once with both names, where it was met (kind, handle) and
** the name kept (DWGR_NAMES_AGREE); with tell_cut, a name longer than the
** field is told as dwgx__TakeText tells it.  0, or DWGR_NO_MEMORY. */
MSG_ID dwgx__KeepName(int keep, char *field, const char *text, size_t width, const char *kind,
                      const dwg_Handle *of, int tell_cut);
/* Work buffers and maps of a load, for slot (callback may be null): 0 or
** DWGR_NO_MEMORY (not issued) / the map's failure.  dwgx__EndRead frees
** whatever was made; both leave the library as it is. */
MSG_ID dwgx__BeginRead(dwg_Slot slot, dwgx_RecordCallback callback);
void dwgx__EndRead(void);
/* The nine read steps on the load state: 0 or the first failure. */
MSG_ID dwgx__RunSteps(void);

/* The data-source hooks of a load over the code-page tables: dwgx_int.h
** (dwgx_codepage.cpp). */

/* ---- Read steps (dwgx_rsteps.cpp; the header in dwgx_rheader.cpp) ---------- */
/* First (dwgx_rtab_tables.cpp): the layers' names kept (dwgx__KeepName)
** in their table's order, so that the entities, read before the tables,
** name each layer as its entry will, and the first of two names that
** agree in a name field keeps the plain cut, as in DXF. */
MSG_ID dwgx__KeepLayerNames(void);
MSG_ID dwgx__ReadHeader(void);
MSG_ID dwgx__ReadEntities(void);
MSG_ID dwgx__ReadTables(void);
MSG_ID dwgx__ReadBlocks(void);
MSG_ID dwgx__ReadObjects(void);
MSG_ID dwgx__ReadBlockRecords(void);
MSG_ID dwgx__ReadClasses(void);
MSG_ID dwgx__FixBlockNames(void);

/* ---- Record entry and extended data (dwgx_rentry.cpp) ----------------------- */
/* Gives a new record its pointer under handle (null or the zero handle: a
** fresh pointer): the pointer a reference reserved for the handle is
** taken over.  For records of family 200 to 9999 the handle's text goes
** into the record's handle field.  A handle an entered record holds
** already gives a fresh pointer, DWGR_HANDLE_IN_USE (printed) and an
** empty handle text; the result is then 0.  The record is locked on
** success; on failure it has no pointer and is the caller's to free. */
MSG_ID dwgx__EnterRecord(const dwg_Handle *handle, void *record, MDA_PTR *out);
/* Calls the record callback with the entered record and unlocks it marked
** modified: 0, or the unlock's failure. */
MSG_ID dwgx__Handover(MDA_PTR ptr, void *record);
/* The library's extended-data block into the record's list (see the
** decisions above); selector is stored in every application block (0 for
** entities and objects, the entry number + 1 for table entries).  0 or
** the failure of an allocation or a lookup; extended data that does not
** open with an application is left out with DWGR_XDATA_NO_APPLICATION. */
MSG_ID dwgx__ConvertXdata(dwg_StreamData *block, txl_ExtendedData *list, void *record,
                          int32_t selector);
/* One item appended to app (the item array grows by 15). */
MSG_ID dwgx__ConvertXdataItem(const txl_XDataItem *item, void *record, txl_XDataApp *app);

/* ---- Entity dispatch, handle map, common properties (dwgx_rdispatch.cpp) -- */
/* The converter of one entity kind: the library's entity is in
** dwgx_Load.ent / dwgx_Load.data; *out is set to null first and receives
** the new record's pointer.  0 or the failure, which stops the load. */
typedef MSG_ID (*dwgx_EntityConverter)(MDA_PTR *out);
/* One row per library kind 0..35 (dwgx_rkinds.cpp); a null row passes the
** kind over (reported once with its count).  Kinds 16 (ATTRIB outside an
** INSERT), 17 (SEQEND) and 18 are handled by the dispatch itself. */
#define DWGX_ENTITY_KINDS 36
extern const dwgx_EntityConverter dwgx__EntityConverters[DWGX_ENTITY_KINDS];
/* The converter of a kind: the table's row, null above the table. */
dwgx_EntityConverter dwgx__ConverterOf(dwg_EntityKind kind);

/* Converts every entity of list.  0 or the first converter's failure. */
MSG_ID dwgx__ConvertEntity(dwg_RecordList *list);
/* Converts the entity in the buffers (used by the dispatch and by the
** block converter's own walk): *out null when nothing was made. */
MSG_ID dwgx__ConvertOne(MDA_PTR *out);
/* The pointer that stands for a handle (reserved when no record has it
** yet); the zero handle gives null.  0 or the failure. */
MSG_ID dwgx__HandleToPointer(const dwg_Handle *handle, MDA_PTR *out);
MSG_ID dwgx__HandleTextToPointer(const char *text, MDA_PTR *out);
/* The handle's pointer while it is only reserved, else null. */
MDA_PTR dwgx__ReservedPointerOf(const dwg_Handle *handle);
/* Enters the block into the block map (a key present leaves it): 0. */
MSG_ID dwgx__AddBlockMapEntry(int32_t unused, const dwg_Handle *handle, MDA_PTR block,
                              const char *name, const dwg_Handle *handle2);
/* The text-style number of a handle: 1 for the null handle, else numbered
** in order of first meeting from the style counter. */
MSG_ID dwgx__StyleNumberOf(const dwg_Handle *handle, uint32_t *number);
/* The common part of an entity record from dwgx_Load.ent. */
MSG_ID dwgx__ConvertCommonProps(txl_EntityHeader *eh);
/* The entity's extended data (files of release 11 and later). */
MSG_ID dwgx__ConvertEntityXdata(txl_ExtendedData *list, void *record, int32_t flags);
/* The default names of the common part. */
extern const char dwgx__DefaultLtype[];     /* "BYLAYER" */
extern const char dwgx__DefaultLayer[];     /* "0" */

/* The frame of the entity converters: a zeroed record of family (member 0)
** with its common part and extended data (*record), or the failure with
** nothing left.  dwgx__EndEntity makes a thick record member 1 (unless
** no_thickness), enters it under the entity's handle, hands it over and
** frees it on a failure: the status, *out the pointer. */
MSG_ID dwgx__BeginEntity(int family, void **record);
MSG_ID dwgx__EndEntity(void *record, int no_thickness, MDA_PTR *out);
/* A record's type changed (a record with a pointer must be locked): 0,
** MDA_TYPE_NOT_IN_DDF (a status, not issued) or the failure. */
MSG_ID dwgx__SetRecordType(void *record, txl_RecordType type);
/* The toolkit's CLEANUP_ERR for a release that failed at file and line:
** its id, which replaces the status. */
MSG_ID dwgx__CleanupFailed(MSG_ID status, const char *file, int line);

/* Entity converters (the per-kind files fill dwgx__EntityConverters with them). */
MSG_ID dwgx__ConvertLine(MDA_PTR *out);
MSG_ID dwgx__ConvertPoint(MDA_PTR *out);
MSG_ID dwgx__ConvertCircle(MDA_PTR *out);
MSG_ID dwgx__ConvertShape(MDA_PTR *out);
MSG_ID dwgx__ConvertEllipse(MDA_PTR *out);
MSG_ID dwgx__ConvertSpline(MDA_PTR *out);
MSG_ID dwgx__ConvertText(MDA_PTR *out);
MSG_ID dwgx__ConvertArc(MDA_PTR *out);
MSG_ID dwgx__ConvertTrace(MDA_PTR *out);
MSG_ID dwgx__ConvertRegion(MDA_PTR *out);
MSG_ID dwgx__ConvertSolid(MDA_PTR *out);
MSG_ID dwgx__ConvertInsert(MDA_PTR *out);
MSG_ID dwgx__ConvertAttdef(MDA_PTR *out);
MSG_ID dwgx__ConvertAttrib(MDA_PTR *out);
MSG_ID dwgx__ConvertPolyline(MDA_PTR *out);
MSG_ID dwgx__ConvertVertex(MDA_PTR *out);
MSG_ID dwgx__Convert3dLine(MDA_PTR *out);
MSG_ID dwgx__Convert3dFace(MDA_PTR *out);
MSG_ID dwgx__ConvertDimension(MDA_PTR *out);
MSG_ID dwgx__ConvertViewport(MDA_PTR *out);
MSG_ID dwgx__Convert3dSolid(MDA_PTR *out);
MSG_ID dwgx__ConvertRay(MDA_PTR *out);
MSG_ID dwgx__ConvertXline(MDA_PTR *out);
MSG_ID dwgx__ConvertMtext(MDA_PTR *out);
MSG_ID dwgx__ConvertLeader(MDA_PTR *out);
MSG_ID dwgx__ConvertTolerance(MDA_PTR *out);
MSG_ID dwgx__ConvertMline(MDA_PTR *out);
MSG_ID dwgx__ConvertBody(MDA_PTR *out);

/* ---- Tables, blocks, objects (rows in dwgx_rkinds.cpp) ------------------ */
/* A table converter converts every entry of its table (no argument). */
typedef MSG_ID (*dwgx_StepConverter)(void);
typedef struct dwgx_TableRow {
  const char *what;                 /* its entries, for the pass-over report */
  uint32_t (*count)(dwg_Slot slot); /* the library's count of its records */
  dwgx_StepConverter convert;       /* null: passed over */
} dwgx_TableRow;
/* In the order the tables step runs: LAYER, STYLE, VPORT, UCS, LTYPE,
** APPID, VIEW, DIMSTYLE. */
#define DWGX_TABLES 8
extern const dwgx_TableRow dwgx__TableConverters[DWGX_TABLES];
MSG_ID dwgx__ConvertLayerTable(void);
MSG_ID dwgx__ConvertStyleTable(void);
MSG_ID dwgx__ConvertVportTable(void);
MSG_ID dwgx__ConvertUcsTable(void);
MSG_ID dwgx__ConvertLtypeTable(void);
MSG_ID dwgx__ConvertAppidTable(void);
MSG_ID dwgx__ConvertViewTable(void);
MSG_ID dwgx__ConvertDimstyleTable(void);

/* The block definitions (null: every BLOCK record passed over). */
extern const dwgx_StepConverter dwgx__BlocksConverter;
MSG_ID dwgx__ConvertBlocks(void);
/* The first BLOCK record of the block's name when a later block bears
** that name too (DWGR_DEFINED_AGAIN), else the block itself.  An
** anonymous block's name is its own. */
MDA_PTR dwgx__FirstBlockOfName(MDA_PTR block, const char *name);

/* Object converters convert the library's current object of their kind and
** advance past it (null: the object is read past and passed over). */
typedef struct dwgx_ObjectHooks {
  dwgx_StepConverter root_dictionary;   /* the drawing's first DICTIONARY */
  dwgx_StepConverter dictionary;        /* every later one */
  dwgx_StepConverter mline_style;
  dwgx_StepConverter group;
} dwgx_ObjectHooks;
extern const dwgx_ObjectHooks dwgx__ObjectConverters;
MSG_ID dwgx__ConvertRootDictionary(void);
MSG_ID dwgx__ConvertDictionaries(void);
MSG_ID dwgx__ConvertMlineStyles(void);
MSG_ID dwgx__ConvertGroups(void);

#endif
