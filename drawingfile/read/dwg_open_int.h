/*
** dwg_open_int.h -- workers that the open of a drawing file shares among
** its files: what an open keeps while it runs (the header work record,
** the entity buffers, progress, the tables' records in file order, the
** paper-space viewports met), the dispatch of the reading callbacks, the
** phases, the table drivers and extended data on reading.
*/
#ifndef ZV_DRAWINGFILE_READ_DWG_OPEN_INT_H
#define ZV_DRAWINGFILE_READ_DWG_OPEN_INT_H

#include "drawingfile/read/dwg_read_int.h"

/* The tables whose records an older file names by their place: the
** handles of the records in file order (a deleted record keeps its place
** with the null handle), so that an index resolves in one step. */
enum {
  DWG__PLACES_LAYER, DWG__PLACES_LTYPE, DWG__PLACES_STYLE, DWG__PLACES_BLOCK,
  DWG__PLACES_DIMSTYLE, DWG__PLACES_UCS, DWG__PLACES_APPID, DWG__PLACES
};

typedef struct dwg__Places {
  dwg_Handle *at;
  uint32_t count;
  uint32_t room;
} dwg__Places;

/* A VIEWPORT stored in paper space: its handle and (older files) the file
** offset its record began at. */
typedef struct dwg__ViewportSeen {
  dwg_Handle handle;
  int32_t offset;
} dwg__ViewportSeen;

/* An erased BLOCK table record of an older file: its place in the table,
** its file offset and where the block data it names begin within the
** block section. */
typedef struct dwg__ErasedBlock {
  uint32_t index;
  uint32_t record_at;
  uint32_t entity_offset;
} dwg__ErasedBlock;

/* What one open keeps from its start to its end (ctx->opening). */
typedef struct dwg_OpenState {
  dwg_HeaderRecord *work;           /* the header work record */
  dwg_EntityHeader *header;         /* the entity buffers of the phases */
  dwg_EntityData *data;
  uint8_t assign_entities;          /* new handles for the entity section */
  uint8_t assign_blocks;            /* and for the entities of blocks */
  uint8_t abort;                    /* the entity reader cannot store */
  int16_t percent;                  /* entity progress, 0..100 */
  int16_t reported;                 /* the last percent reported */
  /* Entity progress of a release-13 file: the file extents of the
  ** paper-space and the model-space chains, measured at the first call. */
  uint8_t measured;
  int32_t range[2][2];
  dwg__Places places[DWG__PLACES];
  dwg__ViewportSeen *viewports;
  uint32_t viewport_count, viewport_room;
  dwg__ErasedBlock *erased;                 /* the BLOCK table's erased records */
  uint32_t erased_count, erased_room;
  /* The first handle the open gives a record: every handle below it that
  ** an older file's entity carries is the file's own. */
  dwg_Handle first_made;
  uint8_t continuous_noted, layer_noted, vport_noted, appid_noted, style_noted;
} dwg_OpenState;

/* The open state of a slot, null when no open runs on it. */
dwg_OpenState *dwg__Opening(dwg_Slot slot);
/* Appends an item of size bytes to a growing array of dwg_Alloc blocks
** (*room items of room): 1, or 0 when it cannot grow (nothing changes). */
int16_t dwg__ArrayPush(void **items, uint32_t *count, uint32_t *room, const void *item, uint32_t size);
/* The handle of place index of a table, the null handle past its end. */
dwg_Handle dwg__PlaceHandle(const dwg_OpenState *o, int table, uint32_t index);
/* Notes the next handle above h (the drawing's next handle never falls
** to or below a handle of its file). */
void dwg__RaiseNextHandle(dwg_Slot slot, const dwg_Handle *h);

/* The line type an older file's index names: the reserved indexes the
** side record's BYLAYER and BYBLOCK, any other the record of its place. */
dwg_Handle dwg__OldLtype(dwg_Slot slot, uint32_t index);
int16_t dwg__FindMarker(const uint8_t *head, int16_t n, const char *marker);
dwg_VersionCode dwg__HeadVersion(const uint8_t *head, int16_t n);
/* The two handle-assignment flags from the version and the seed. */
void dwg__SetHandleFlags(dwg_DrawingContext *ctx);

/* ---- Dispatch of the reading callbacks ----------------------------------- */

/* Each looks up the drawing's callback table and calls entry n with the
** slot first; an empty entry or a slot without a drawing gives 0. */
int16_t dwg__CallEntry(dwg_Slot slot, int n);
int16_t dwg__CallBufferEntry(dwg_Slot slot, int n, void *buffer);
int16_t dwg__CallRecordEntry(dwg_Slot slot, int n, void *record, uint8_t *has_xdata);
dwg_EntityKind dwg__CallEntityEntry(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                                    uint8_t *has_xdata);
/* Entry 1: the kind of the next object. */
uint16_t dwg__CallObjectKind(dwg_Slot slot);
/* Entries 24 (begin the entity section) and 25 (begin the LAYER table). */
int16_t dwg__CallReaderA(dwg_Slot slot);
int16_t dwg__CallReaderB(dwg_Slot slot);

/* ---- Phases ---------------------------------------------------------------- */

void dwg__ReportReadProgress(int16_t percent);
int16_t dwg__EntityProgress(dwg_Slot slot);
dwg_EntityKind dwg__ReadNextEntity(dwg_Slot slot, dwg_RecordList *first, dwg_RecordList *second,
                                   uint8_t assign);
int16_t dwg__ReadEntityList(dwg_Slot slot, dwg_RecordList *first, dwg_RecordList *second, uint8_t assign,
                            uint8_t block_mode);
int16_t dwg__ReadEntitySection(dwg_Slot slot);
int16_t dwg__ReadBlockTable(dwg_Slot slot);
int16_t dwg__ReadBlockEntities(dwg_Slot slot);
/* Where an older block's entities lie in the file, from its BLOCK to
** behind its ENDBLK (unless a jump led them elsewhere), and where its
** BLOCK table record stands; for a block marked as an external
** reference, whether entities stand between its BLOCK and ENDBLK. */
typedef struct dwg__BlockSpan {
  uint32_t start, end;
  uint32_t record_at;
  uint8_t jumped;
  uint8_t xref, xref_entities;
  uint32_t rank;                           /* its place in the order of the data */
} dwg__BlockSpan;
/* The spans of the blocks read (sorted here): 1 when no two blocks start
** alike, nothing stands between them or behind the last one in the
** block section but erased records and the blocks of erased BLOCK table
** records (not looked for when a block jumped; each such block left out
** with DWG_NOTICE_BLOCK_ERASED at its record), and an external
** reference's data that are no other block's hold no entities; else 0
** with 214 at the second BLOCK table record, 221 at a BLOCK no record
** names, 216 at the first other record between blocks, or 217 at the
** external reference's record.  A block whose data stand out of the
** order of the table's records is read as it stands and told with
** DWG_NOTICE_BLOCK_ORDER at its record. */
int16_t dwg__CheckBlockSpans(dwg_Slot slot, dwg__BlockSpan *spans, uint32_t n);
/* Looks at the data of an older block marked as an external reference,
** whose record's offset and place the entity walk holds: when they run
** from a BLOCK to its ENDBLK, their span (with whether entities stand
** between) goes to *span, else its start and end are 0.  Tells nothing
** and fails nothing. */
void dwg__LookAtXrefBlock(dwg_Slot slot, const dwg_BlockRecord *rec, dwg__BlockSpan *span);
int16_t dwg__ReadViewportEntities(dwg_Slot slot);
int16_t dwg__ResolveHeaderRefs(dwg_Slot slot);
int16_t dwg__FindHeaderMlineStyle(dwg_Slot slot, const char *name);
int16_t dwg__CreateStandardObjectsPhase(dwg_Slot slot);

/* ---- Table drivers ------------------------------------------------------- */

int16_t dwg__ReadLtypeTable(dwg_Slot slot);
int16_t dwg__ReadLayerTable(dwg_Slot slot);
int16_t dwg__ReadClassTable(dwg_Slot slot);
int16_t dwg__ReadVportTable(dwg_Slot slot);
int16_t dwg__ReadUcsTable(dwg_Slot slot);
int16_t dwg__ReadAppidTable(dwg_Slot slot);
int16_t dwg__ReadViewTable(dwg_Slot slot);
int16_t dwg__ReadStyleTable(dwg_Slot slot);
int16_t dwg__ReadDimstyleTable(dwg_Slot slot);
int16_t dwg__ReadObjects(dwg_Slot slot);

/* ---- Extended data on reading -------------------------------------------- */

void dwg__XdataParseBegin(dwg_Slot slot);
int16_t dwg__XdataParseNext(dwg_Slot slot, dwg_XdataItem *item);
int16_t dwg__XdataRefsBegin(dwg_Slot slot);
int16_t dwg__XdataRefAdd(dwg_Slot slot, uint8_t kind, dwg_StreamData *block, uint32_t position);
int16_t dwg__ResolveXdataRefs(dwg_Slot slot);
/* Frees the reference stream of an open that failed. */
void dwg__XdataRefsFree(dwg_Slot slot);

#endif
