/*
** dwgx_int.h -- what the files of the DWG exchange share: the state of one
** save, the chains its records are sorted into, the handle map, the name
** maps and the workers of the driver, the traversal, the hand-over and the
** table and entity writers.
*/
#ifndef ZV_DWG_DWGX_INT_H
#define ZV_DWG_DWGX_INT_H

#include <cstddef>
#include <cstdint>

#include "drawingdb/ddb.h"
#include "drawingfile/dwg.h"
#include "dwg/dwgx.h"
#include "toolkit/lst/lst.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

/* ---- Published facts (dwgx_consts.cpp; dwg/README.md names the sources) -- */
extern const char dwgx__Layer0[];          /* the standard layer */
extern const char *const dwgx__StandardLtypes[3];   /* CONTINUOUS, BYBLOCK, BYLAYER */
extern const char dwgx__ContinuousText[];  /* the continuous line type's description */
extern const char dwgx__ViewportMarker[];  /* 1000 item of the VIEWPORT view settings */
extern const char dwgx__ViewportApp[];     /* the application of those settings */
extern const char dwgx__ModelSpace[];      /* the two space blocks */
extern const char dwgx__PaperSpace[];
/* An anonymous block's name on load: "*", its kind's letters (precision
** and text) and its position among the drawing's blocks. */
extern const char dwgx__AnonymousFormat[];
/* The extended-data application in which a release-13 BLOCK entity,
** whose one name is its block's, carries the block's second name (written
** by dwgx_traverse.cpp, read back on load); this exchange's own. */
extern const char dwgx__SecondNameApp[];

/* ---- Code pages (dwgx_codepage.cpp, dwgx_cpdata.cpp) -------------------- */
extern const unsigned char dwgx__CodePageData[];
extern const uint32_t dwgx__CodePageSize;
/* The save side's data-source hooks over the table data, and what they
** were asked for past its end (0: nothing). */
int16_t dwgx__CodePageOpenW(void);
void dwgx__CodePageCloseW(void);
uint8_t dwgx__CodePageReadByteW(void);
void dwgx__CodePageReadBlockW(void *buffer, int16_t count);
extern int32_t dwgx__CodePageIndexW;
extern uint32_t dwgx__CodePageOverrunW;
/* The load's hooks, the same over an index and a count of their own. */
int16_t dwgx__CodePageOpenR(void);
void dwgx__CodePageCloseR(void);
uint8_t dwgx__CodePageReadByte(void);
void dwgx__CodePageReadBlockR(void *buffer, int16_t count);
extern int32_t dwgx__CodePageIndexR;
extern uint32_t dwgx__CodePageOverrunR;

/* ---- The state of one save ------------------------------------------------ */

/* The chains the database's records are sorted into. */
enum {
  DWGX_CHAIN_TABLES, DWGX_CHAIN_BLOCKS, DWGX_CHAIN_ENTITIES, DWGX_CHAIN_OBJECTS,
  DWGX_CHAIN_INSERTS, DWGX_CHAINS
};

/* Bits of the written map's value of a record. */
#define DWGX_WRITTEN   1u    /* handed to the library */
#define DWGX_ON_CHAIN  2u    /* on the entities chain */

/* A record's handle in the handle map; known is 0 until one is given. */
typedef struct dwgx_HandleSlot {
  dwg_Handle handle;
  uint8_t known;
} dwgx_HandleSlot;

struct dwgx_Names;

/* Extra items put in front of a record's own extended data (the VIEWPORT's
** view settings): called with the open stream, 0 or the failure. */
typedef MSG_ID (*dwgx_XdataLead)(dwg_Stream *s, const void *record);

typedef struct dwgx_WriteState {
  dwg_SideRecord **sides;           /* the library's side records, by slot */
  dwg_Slot slot;                    /* the output drawing */
  dwg_HeaderRecord *header;         /* work buffers exchanged with the library */
  dwg_EntityHeader *ent;
  dwg_EntityData *data;
  dwg_TableRecord *record;
  dwg_XdataItem *item;
  dwg_RecordList *model_space;      /* where entities go now: the space */
  dwg_RecordList *paper_space;      /*   lists, or a block's own list */
  MDA_PTRMAP *written;              /* DWGX_WRITTEN, DWGX_ON_CHAIN by record */
  int model;                        /* the drawing database */
  int32_t in_block;                 /* 1 from the block pass on */
  dwg_Handle zero;                  /* the zero handle */
  MDA_ENTLIST *chains;              /* DWGX_CHAINS chains; null once freed */
  MDA_PTRMAP *handles;              /* dwgx_HandleSlot by record */
  /* Beyond the fields above. */
  int32_t version;                  /* the header block's DXF version */
  int16_t version_code;             /* the library's release form */
  uint8_t started;                  /* the library is running */
  int32_t owner_paper;              /* -1, or the paper-space flag of the owner
                                    ** whose sub-entities are being written */
  struct dwgx_Names *names;         /* name maps of the save */
  dwgx_XdataLead xdata_lead;        /* for the next hand-over only */
  const char *path;                 /* the file being saved */
  MDA_PTR header_rec;               /* the database's header record, or null */
  uint8_t objects_replaced;         /* the library's standard objects are gone */
} dwgx_WriteState;

extern dwgx_WriteState dwgx_Save;

/* Allocation of the work buffers (zero-filled); tests replace it. */
extern void *(*dwgx__Alloc)(size_t size);
/* Frees the five work buffers of a load or a save and clears their
** pointers. */
void dwgx__FreeBuffers(dwg_HeaderRecord **header, dwg_EntityHeader **ent, dwg_EntityData **data,
                       dwg_TableRecord **record, dwg_XdataItem **item);

/* ---- Messages (dwgx_msg.cpp) ------------------------------------------------ */
/* Issued and printed at once; the id back. */
MSG_ID dwgx__Post(MSG_LEVEL level, MSG_ID id, ...);
/* DWGW_LIBRARY_ERROR when the library's error code is set; the code is
** then cleared, so that one failure is reported once. */
void dwgx__CheckLibrary(void);

/* ---- The driver (dwgx_write.cpp) -------------------------------------------- */
/* Steps of dwgx_WriteFile: everything up to the drawing's header copied
** in (0 or the status), the library's save of the drawing, and the end
** (close, stop, free), which gives back the status it is handed. */
MSG_ID dwgx__BeginSave(const char *path);
MSG_ID dwgx__SaveDrawing(const char *path);
MSG_ID dwgx__EndSave(MSG_ID status);
/* The library's release form of a DXF version. */
int16_t dwgx__VersionCode(int32_t version);

/* ---- The traversal (dwgx_traverse.cpp) -------------------------------------- */
int dwgx__SortRecord(MDA_PTR ptr);
/* Every record of the database into its chain: 0, or the status that
** stopped the sort. */
MSG_ID dwgx__SortRecords(void);
MSG_ID dwgx_WriteEntities(void);
MSG_ID dwgx__WriteBlock(MDA_PTR ptr);
typedef MSG_ID (*dwgx_Writer)(MDA_PTR ptr);
/* The writer of an entity family (in blocks, INSERT too); null when it has
** none.  *r13 is 1 for the families only version 13 holds. */
dwgx_Writer dwgx__EntityWriter(int family, int in_block, int *r13);
/* The record's family and member; 16000 and 16000 for a null pointer or
** one the entity database does not know. */
void dwgx__TypeOf(MDA_PTR ptr, int *family, int *member);

/* ---- The hand-over (dwgx_commit.cpp) ---------------------------------------- */
/* The record's handle for the whole save (a null record leaves out as it
** was); 0 or the failure. */
MSG_ID dwgx__HandleOf(MDA_PTR ptr, dwg_Handle *out);
/* Enters a pair unless the record has one already. */
MSG_ID dwgx__EnterHandle(MDA_PTR ptr, const dwg_Handle *handle);
MSG_ID dwgx__SetCommonProps(const txl_EntityHeader *eh);
MSG_ID dwgx__SetExtrusion(const txl_EntityHeader *eh);
/* The record's extended data as a new stream (null when it has none); the
** stream is freed again on a failure. */
MSG_ID dwgx__WriteXdata(const txl_ExtendedData *xd, dwg_StreamData **out);
MSG_ID dwgx__WriteXdataWith(const txl_ExtendedData *xd, dwgx_XdataLead lead,
                            const void *record, dwg_StreamData **out);
/* One item from the item buffer, after its code and value were set. */
MSG_ID dwgx__PutXdataItem(dwg_Stream *s);
/* The application app (registered when the drawing lacks it) with one
** text item (1000) into the stream: 0 or the failure. */
MSG_ID dwgx__PutAppText(dwg_Stream *s, const char *app, const char *text);
MSG_ID dwgx__CommitEntity(MDA_PTR ptr);
void dwgx__DropFromChain(int chain, MDA_PTR ptr);

/* ---- Names (dwgx_names.cpp) ----------------------------------------------------- */
enum {
  DWGX_NAME_LTYPE, DWGX_NAME_LAYER, DWGX_NAME_STYLE, DWGX_NAME_DIMSTYLE, DWGX_NAME_APPID,
  DWGX_NAME_UCS, DWGX_NAME_BLOCK, DWGX_NAME_MLSTYLE, DWGX_NAME_TABLES
};
/* The maps of the database's table entries, BLOCK records and multiline
** styles by name, made from the chains: 0, or the failure (issued). */
MSG_ID dwgx__BuildNames(void);
void dwgx__FreeNames(void);
/* The database record of a name (an entry, a BLOCK record: the last of
** that name), or null. */
MDA_PTR dwgx__RecordByName(int table, const char *name);
/* The handle of the application of a name: the database's or the
** library's APPID record, else a new library APPID record of that name. */
MSG_ID dwgx__AppidHandle(const char *name, dwg_Handle *out);
/* The STYLE entry of a style key, or null. */
MDA_PTR dwgx__StyleByKey(int32_t key);
/* The handle of what a reference names (a name field of width bytes, not
** always terminated): the stored pointer when it names
** a record of the table's kind in the drawing, else the database's record
** of that name, else the library's record of that name.  *found 0 (out
** untouched) when there is none; a missing name that is not empty is
** reported once a save, saying what stands for it (instead; null: not
** reported).  0 or the failure. */
MSG_ID dwgx__RefHandle(int table, MDA_PTR stored, const char *field, size_t width,
                       dwg_Handle *out, int *found, const char *instead);
/* 1 when ptr names a record of the drawing of the type given. */
int dwgx__IsRecordOf(MDA_PTR ptr, txl_RecordType type);

/* ---- Values (dwgx_values.cpp) ------------------------------------------------- */
/* Degrees to radians in [0, 2 pi). */
double dwgx__Radians(double degrees);
/* An arc's end angle in radians: reduced as the start, but a sweep of a
** whole number of turns stays one full turn (start + 2 pi). */
double dwgx__ArcEnd(double start_degrees, double end_degrees);
/* Copies a text into a field of size bytes; a longer one is cut to size - 1
** with a DWGW_TEXT_CUT warning naming what it is.  A null text copies "". */
void dwgx__CopyText(char *field, size_t size, const char *text, const char *what);
/* The same for a field of the database's width (not always terminated). */
void dwgx__CopyTextN(char *field, size_t size, const char *text, size_t width, const char *what);
/* The load's way: radians to degrees (not reduced). */
double dwgx__Degrees(double radians);

/* ---- Header variables (dwgx_header.cpp) ------------------------------------ */
/* How a header variable travels between the drawing database's header
** record (txl_DrawingHeader) and the library's (dwg_HeaderRecord). */
enum {
  DWGX_HV_INT,        /* 32 bits in the database; the library's 16 or 8, clamped */
  DWGX_HV_REAL,       /* doubles, as many as the field holds (points too) */
  DWGX_HV_ANGLE,      /* degrees in the database, radians in the library */
  DWGX_HV_TEXT,       /* cut to the library's field with a warning */
  DWGX_HV_DATE,       /* day and 1e-9 day; day and milliseconds */
  DWGX_HV_ELAPSED,    /* days as a double; whole days and milliseconds */
  DWGX_HV_REF,        /* a name; the handle of the record of that name */
  DWGX_HV_CODEPAGE,   /* a name; its DWG code-page number */
};
/* One header variable: its published name, kind, name table (references
** only: DWGX_NAME_*) and the field's place and size on both sides. */
typedef struct dwgx_HeaderVar {
  const char *name;
  uint8_t kind;
  int8_t table;
  uint16_t db, db_size;
  uint16_t lib, lib_size;
} dwgx_HeaderVar;
/* Every variable both records hold ($ACADVER and $HANDSEED aside: the
** release and the seed are the save's own). */
extern const dwgx_HeaderVar dwgx__HeaderVars[];
extern const size_t dwgx__HeaderVarCount;
/* The code-page number of a database code-page name: 1, or 0 when the
** name is not a DWG code page.  The name is compared, lower-cased, with
** the whole of each published name; the database's text is not changed. */
int dwgx__CodePageOf(const char *name, size_t width, int16_t *number);
/* A value into [lo, hi]; one outside is reported (DWGW_VALUE_CLAMPED:
** "the " what name) and the nearest bound kept. */
int32_t dwgx__ClampInt(const char *what, const char *name, double value, double lo, double hi);
/* The drawing database's header record into the save's header buffer:
** 0, or the failure of a lock or a handle. */
MSG_ID dwgx__WriteHeader(MDA_PTR header);

/* ---- Objects and classes (dwgx_objects.cpp) ---------------------------------- */
/* The library's standard objects removed when the drawing brings its own
** root dictionary (before the header names a multiline style). */
MSG_ID dwgx__TakeStandardObjects(void);
/* The objects chain: root dictionaries first, then the rest in order. */
MSG_ID dwgx__WriteObjects(void);
MSG_ID dwgx__WriteRootDictionary(MDA_PTR ptr);
MSG_ID dwgx__WriteDictionary(MDA_PTR ptr);
MSG_ID dwgx__WriteGroup(MDA_PTR ptr);
MSG_ID dwgx__WriteMlineStyle(MDA_PTR ptr);
/* Every class record of the database (the argument is not read). */
MSG_ID dwgx__WriteClasses(MDA_PTR unused);

/* ---- Writers ------------------------------------------------------------------------ */
/* Tables (dwgx_tables.cpp, dwgx_tables2.cpp), each with a table record or
** null. */
MSG_ID dwgx__WriteLtypeTable(MDA_PTR ptr);
MSG_ID dwgx__WriteLayerTable(MDA_PTR ptr);
MSG_ID dwgx__WriteStyleTable(MDA_PTR ptr);
MSG_ID dwgx__WriteViewTable(MDA_PTR ptr);
MSG_ID dwgx__WriteUcsTable(MDA_PTR ptr);
MSG_ID dwgx__WriteVportTable(MDA_PTR ptr);
MSG_ID dwgx__WriteAppidTable(MDA_PTR ptr);
MSG_ID dwgx__WriteDimstyleTable(MDA_PTR ptr);
/* The standard records' pairs, made before any table is written. */
MSG_ID dwgx__TakeStandardHandles(void);
/* The current references the tables left unset, from the drawing's own
** header. */
void dwgx__FillHeaderRefs(void);

/* Entities (dwgx_entities.cpp, dwgx_complex.cpp, dwgx_ent13.cpp). */
MSG_ID dwgx__WriteLine(MDA_PTR ptr);
MSG_ID dwgx__WritePoint(MDA_PTR ptr);
MSG_ID dwgx__WriteCircle(MDA_PTR ptr);
MSG_ID dwgx__WriteArc(MDA_PTR ptr);
MSG_ID dwgx__WriteTrace(MDA_PTR ptr);
MSG_ID dwgx__WriteSolid(MDA_PTR ptr);
MSG_ID dwgx__WriteText(MDA_PTR ptr);
MSG_ID dwgx__WriteShape(MDA_PTR ptr);
MSG_ID dwgx__WriteInsert(MDA_PTR ptr);
MSG_ID dwgx__WritePolyline(MDA_PTR ptr);
MSG_ID dwgx__Write3dLine(MDA_PTR ptr);
MSG_ID dwgx__Write3dFace(MDA_PTR ptr);
MSG_ID dwgx__WriteDimension(MDA_PTR ptr);
MSG_ID dwgx__WriteEllipse(MDA_PTR ptr);
MSG_ID dwgx__WriteLeader(MDA_PTR ptr);
MSG_ID dwgx__WriteMline(MDA_PTR ptr);
MSG_ID dwgx__WriteMtext(MDA_PTR ptr);
MSG_ID dwgx__WriteRay(MDA_PTR ptr);
MSG_ID dwgx__WriteXline(MDA_PTR ptr);
MSG_ID dwgx__WriteSpline(MDA_PTR ptr);
MSG_ID dwgx__WriteTolerance(MDA_PTR ptr);
MSG_ID dwgx__Write3dSolid(MDA_PTR ptr);
MSG_ID dwgx__WriteBody(MDA_PTR ptr);
MSG_ID dwgx__WriteRegion(MDA_PTR ptr);
MSG_ID dwgx__WriteAttdef(MDA_PTR ptr);
MSG_ID dwgx__WriteAttrib(MDA_PTR ptr);
MSG_ID dwgx__WriteVertex(MDA_PTR ptr);
MSG_ID dwgx__WriteViewport(MDA_PTR ptr);
MSG_ID dwgx__BlockHandleByName(const char *name, dwg_Handle *out);

/* The shared frame of the entity writers: lock (a writer of a dispatch
** passes over a record written only through its owner while the in-block
** switch is 0: *skip is 1), common properties, the kind, the extrusion.
** The record stays locked; dwgx__EndEntity unlocks it. */
MSG_ID dwgx__BeginEntity(MDA_PTR ptr, dwg_EntityKind kind, int dispatched, void **record,
                         int *skip);
MSG_ID dwgx__EndEntity(MDA_PTR ptr, MSG_ID status);
/* A writer whose data need nothing but the record: the frame, fill (its
** failure frees the streams it made), the hand-over, the unlock. */
typedef MSG_ID (*dwgx_Fill)(const void *record, dwg_EntityData *data);
MSG_ID dwgx__WriteFilled(MDA_PTR ptr, dwg_EntityKind kind, int dispatched, dwgx_Fill fill);
/* A dispatched writer of that kind. */
#define DWGX_FILLED(name, kind, fill) \
  MSG_ID name(MDA_PTR ptr) { return dwgx__WriteFilled(ptr, kind, 1, fill); }
/* A new stream open for writing into *block: 0, or the failure with
** nothing left behind.  Closing it after its items (ok 0: one of them
** failed): 0, or the failure with the stream freed and *block null. */
MSG_ID dwgx__OpenStream(dwg_StreamData **block, dwg_Stream **s);
MSG_ID dwgx__CloseStream(dwg_StreamData **block, dwg_Stream *s, int ok);
/* A SEQEND behind the sub-entities of an owner, in the owner's list with
** the owner's layer. */
MSG_ID dwgx__WriteSeqend(const txl_EntityHeader *owner);

#endif
