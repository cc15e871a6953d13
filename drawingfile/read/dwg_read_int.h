/*
** dwg_read_int.h -- workers the readers of drawing files share: the bit
** cursor in use, its failure, and what is left of its object; the cuts of
** texts too long for their fields; the handle and text reads of the
** release-13 record readers.
*/
#ifndef ZV_DRAWINGFILE_READ_DWG_READ_INT_H
#define ZV_DRAWINGFILE_READ_DWG_READ_INT_H

#include <cstring>
#include <initializer_list>

#include "drawingfile/core/dwg_int.h"

/* The cursor of the object being read; without one, a cursor that has
** failed, so that every read gives 0. */
dwg_BitState *dwg__Bits(void);
/* The cursor, with the start of the value about to be read noted: a
** failure names the offset where that value began. */
dwg_BitState *dwg__Begin(void);
/* Fails the object (205 and the file offset where the value being read
** began, the first time): 0.  dwg__BitsFailAt names the offset. */
int16_t dwg__BitsFail(dwg_BitState *b);
int16_t dwg__BitsFailAt(dwg_BitState *b, int64_t offset);
/* Bits of the object not read yet (0 once it failed). */
uint64_t dwg__BitsLeft(const dwg_BitState *b);
/* The cursor's place in the object's data, in bits from its start. */
uint64_t dwg__BitsAt(const dwg_BitState *b);
/* Moves the cursor to bit at of the object's data, on or back: 1, or 0
** (the object failed; also for a cursor that had failed). */
int16_t dwg__BitsSeek(dwg_BitState *b, uint64_t at);

/* Whether a handle is null: dwg_HandleIsNull where the compiler sees it,
** for the steps the readers take for every reference of every entity. */
inline bool dwg__IsNone(const dwg_Handle *h)
{
  uint64_t v;
  memcpy(&v, h->b, sizeof v);
  return v == 0;
}

/* ---- Release-13 entities ----------------------------------------------- */

/* One entity being read: the buffers it fills and what its common data
** and handle data tell the walk. */
typedef struct dwg__Entity13 {
  dwg_Slot slot;
  dwg_DrawingContext *ctx;
  dwg_BitState *bits;
  uint32_t at;                      /* the object's file offset */
  dwg_EntityHeader *header;
  dwg_EntityData *data;
  uint16_t type;                    /* the object type */
  uint8_t mode;                     /* the entity mode's two bits */
  uint8_t bylayer_linetype;         /* the line type is the drawing's BYLAYER */
  uint8_t no_links;                 /* the links are the handle's neighbours */
  uint8_t has_subs;                 /* an INSERT with attributes, a POLYLINE */
  uint8_t handles_read;             /* the common handle data was read */
  uint8_t owner_read;               /* an owner stands in it (of no space) */
  uint8_t owner_flip;               /* read the owner where its entity mode
                                    ** says none stands, or none where it
                                    ** says one does (a mode damaged) */
  uint8_t moved;                    /* the kind's fields do not end where the
                                    ** size in bits puts the handle data */
  uint32_t reactors;
  dwg_Handle owner, previous, next;
  dwg_Handle subs[3];               /* DWG_SUB_* */
} dwg__Entity13;

/* The kind reader of one object type: the kind's fields, then the common
** handle data (dwg__ReadEntityHandles), then the kind's own handles.  1,
** or 0 when the entity is refused (its reads failed, or a count cannot
** be). */
typedef int16_t (*dwg__KindReader13)(dwg__Entity13 *e);
/* The reader of a type (1-47), null when it has none. */
dwg__KindReader13 dwg__KindReader(uint16_t type);
/* The library kind of an object type: its entry of the type table for
** 1-47, the type itself otherwise. */
dwg_EntityKind dwg__KindOfType(uint16_t type);
/* Whether an entity of the type (classes aside) stands in a space's or a
** block's chain by itself: not a sub-entity (met through its owner), a
** SEQEND, nor a block's BLOCK or ENDBLK, which every block has and its
** BLOCK_HEADER names apart from its first and last entity. */
int dwg__ChainedType(int32_t type);
/* The common handle data of every entity: owner, reactors, extension
** dictionary, layer, line type, links.  1, or 0 (failed). */
int16_t dwg__ReadEntityHandles(dwg__Entity13 *e);
/* Whether every reference of the entity just read (layer, line type, text
** style, dimension style, block, MLINE style, owner) names an object of
** the kind it calls for, or is null where the record calls for none (it
** does for a layer, a line type not BYLAYER, an owner read, a text style,
** shape file or block): 1.  One that is null where the record calls for
** an object, names a handle no object has or an object of another kind
** is made null, read with the reference's default and told (notice 247
** with the handle found); a block reference, which has no default, gives
** 0 with 225 or 226 at the entity, as does one to a space block.  Objects
** whose frame did not read pass. */
int16_t dwg__RefsOfTheirKinds(dwg__Entity13 *e);
/* Whether every reference of the entity just read names what the record
** calls for there, as above, with no word: handle data that run on are
** read whole only then. */
bool dwg__RefsReadAsTheirKinds(dwg__Entity13 *e);
/* What a reference names where the record calls for an object of type
** wanted (may it be null: required false): -1 what it calls for (or an
** object whose frame did not read, or no open), else DWG_NOTICE_FOUND_NULL,
** _HANDLE (a handle no object has; or, its type into *type, a table
** record of the type wanted that its table's pass did not read) or _KIND
** (another kind: its type into *type). */
/* The table (DWG_OT_*) of a table record's object type (a BLOCK_HEADER's
** too), -1 for any other type. */
inline int dwg__TableOfRecordType(uint16_t type)
{
  switch (type) {
  case 49: return DWG_OT_BLOCK;
  case 51: return DWG_OT_LAYER;
  case 53: return DWG_OT_STYLE;
  case 57: return DWG_OT_LTYPE;
  case 61: return DWG_OT_VIEW;
  case 63: return DWG_OT_UCS;
  case 65: return DWG_OT_VPORT;
  case 67: return DWG_OT_APPID;
  case 69: return DWG_OT_DIMSTYLE;
  default: return -1;
  }
}
int16_t dwg__RefFound(const dwg_DrawingContext *ctx, const dwg_Handle *ref, uint16_t wanted, bool required,
                      uint16_t *type);
/* Notice 247 for the reference ref (DWG_NOTICE_REF_*) of the record self
** at byte at, of kind record (as DWG_NOTICE_REF_KIND has it), that names
** named: found is DWG_NOTICE_FOUND_*, type the object type found of
** another kind (0 none). */
void dwg__RefNotice(dwg_DrawingContext *ctx, const dwg_Handle *self, int64_t at, uint16_t ref, uint16_t found,
                    uint16_t record, const dwg_Handle *named, uint16_t type);
/* Moves the cursor to the object's handle data (its size in bits); a
** cursor beyond it stays.  0 when the object failed. */
int16_t dwg__SeekHandleData(dwg__Entity13 *e);
/* The rest of the object's data up to its handle data, into a stream:
** the bits high first, their count into *bits.  1, or 0. */
int16_t dwg__CopyObjectBits(dwg_StreamData **out, uint32_t *bits);
/* Every handle reference left in the object into a stream, 9 bytes each
** (the 8-byte handle and the code 0-4, as dwg_ReadHandleRef reads them),
** their count into *count.  1, or 0. */
int16_t dwg__CopyHandleRefs(dwg_StreamData **out, uint32_t *count);
/* A new stream data block open for writing into *block, or null (129). */
dwg_Stream *dwg__NewEntityStream(dwg_StreamData **block);
/* Closes a stream of dwg__NewEntityStream; a block that cannot be closed
** is freed and *block cleared.  1, or 0 (129). */
int16_t dwg__EndEntityStream(dwg_Stream *s, dwg_StreamData **block);
/* Gives the host's notice hook a reading notice for the record of handle
** (null: none) at file offset (-1: none) and of kind (DWG_NOTICE_KIND_*,
** 0: not told) with the value it tells of the record (0: none), unless
** the drawing's reading is quiet (ctx->read.quiet: a look-ahead read). */
void dwg__ReadNotice(dwg_DrawingContext *ctx, int16_t notice, const dwg_Handle *handle, int64_t offset,
                     uint16_t kind = 0, uint64_t value = 0);
/* The object type of the object at the file's position, the file left
** there: the type, 0 at the end of the object data, -1 (205) damaged. */
int32_t dwg__PeekObjectType(dwg_Slot slot);
/* The entity mode and the links of the entity of object-map record i,
** and its owner when the data hold one (owner may be null): 1, or 0 when
** it is not an entity (with any_type 0: not one of the types 1-47 with a
** reader) or does not read (the error code may be set).  The links are
** taken where the size in bits puts the handle data when they run to the
** object's end there, else where the kind's fields end.  An entity whose
** handle data do not read still gives its mode and, when it was read, its
** owner; the mode is DWG__MODE_UNKNOWN where not even that reads.  The
** layer read goes to layer (may be null). */
#define DWG__MODE_UNKNOWN 0xFF
int16_t dwg__PeekEntityLinks(dwg_Slot slot, uint32_t i, uint8_t any_type, uint8_t *mode, dwg_Handle *previous,
                             dwg_Handle *next, dwg_Handle *owner = nullptr, dwg_Handle *layer = nullptr);
/* The ends of the paper-space and of the model-space chain, for each space
** whose block record does not name them (want_paper, want_model), into
** the entity walk: from the first entity of the space in handle order,
** along the links both ways as far as the entities of the space link to
** each other.  Null ends when the space has no entity.  1 (0 without a
** drawing); a link to an object the map lacks ends the chain there, and
** it and the entities that do not read are the entity walk's to report. */
int16_t dwg__FindSpaceChains(dwg_Slot slot, uint8_t want_paper, uint8_t want_model);
/* Whether the pass has met object-map record i. */
int dwg__WasVisited(const dwg_EntityWalk *w, uint32_t i);
/* ---- The ends of a block's chain and of runs (dwg_chain13.cpp) -------- */

/* At the start of a block's pass (the walk reset): a BLOCK_HEADER
** naming a first entity without a last or a last without a first is told
** (notice 244) and the chain marked broken, so that the object map is
** swept for the block before its ENDBLK (one naming neither is an empty
** block: entities that name it as their owner are the open's last
** look's); one naming no BLOCK entity, or a handle no object has, is told
** (notice 247) and its block read from its first entity.  1. */
int16_t dwg__CheckBlockEnds(dwg_Slot slot);
/* Whether the entity just read (its links known) stands where the link
** that led to it says: inside a run, a sub-entity the run's owner owns;
** in a block's chain, an entity the BLOCK_HEADER owns, the one named first
** linking back to nothing, itself or the BLOCK (else notice 244 and the
** chain marked broken).  1 it fits; 0 the link is damaged (told: the
** caller ends the chain and leaves the entity to its own); -1 the entity
** the BLOCK_HEADER names as its BLOCK is no BLOCK, or another
** BLOCK_HEADER owns it (227 at the BLOCK_HEADER). */
int16_t dwg__FitsItsChain(dwg__Entity13 *e);
/* An INSERT or POLYLINE just read naming one end of its run without the
** other: notice 245 at it, the pass marked damaged. */
void dwg__CheckRunEnds(dwg__Entity13 *e);
/* Whether a link of the entity just read names an entity that owner owns
** and the pass has not read, none of head and end (nor a BLOCK, ENDBLK or
** SEQEND): its block's chain or its run goes on there.  Looks only. */
int16_t dwg__LeadsOnInto(dwg__Entity13 *e, const dwg_Handle *link, const dwg_Handle *owner, const dwg_Handle *head,
                         const dwg_Handle *end);
/* Tells the damage of the block's chain, once a pass (notice 244 at the
** BLOCK_HEADER); and of the run being read (notice 245 at its owner). */
void dwg__TellBlockChain(dwg_DrawingContext *ctx);
void dwg__TellRunAstray(dwg_DrawingContext *ctx);
/* At the end of a block's pass: a last entity the chain never reached is
** told (244). */
void dwg__BlockPassEnds(dwg_DrawingContext *ctx);
/* Tells the damage of the chain of the BLOCK_HEADER of handle header
** (notice 244 of kind), once an open (once a pass without a ledger). */
void dwg__TellChainAt(dwg_DrawingContext *ctx, const dwg_Handle *header, uint16_t kind);
/* At the start of a space's chain (the walk's switched tells which): a
** first or last entity its BLOCK_HEADER names that is no entity of the
** space (of another entity mode, a sub-entity, a BLOCK or ENDBLK, no
** entity at all) is the BLOCK_HEADER's damage: told there (244), and the
** end forgotten, so that the entity stays its owner's and the chain is
** read from what its links and the object map give. */
void dwg__CheckSpaceEnds(dwg_Slot slot);
/* A link of the chain or run being read that names an entity an earlier
** pass filed or told: told at the run's owner (245) or at the BLOCK_HEADER
** of the block or space (244). */
void dwg__TellLinkAstray(dwg_Slot slot, dwg_DrawingContext *ctx);
/* The file offset of the object whose link the walk follows: the entity
** read before, else the BLOCK_HEADER of the block or space; -1 unknown. */
int64_t dwg__LinkerOffset(dwg_Slot slot, const dwg_DrawingContext *ctx);

/* ---- The ledger of the entities (dwg_ledger13.cpp) -------------------- */

/* The marks of ctx->read.ledger: an entity filed in a space, a block or
** the run of its owner; one told left out (by a notice that names it);
** for a BLOCK_HEADER, the damage of its chain told. */
enum { DWG__LEDGER_FILED = 1, DWG__LEDGER_TOLD = 2, DWG__LEDGER_CHAIN_TOLD = 4 };
/* The mark of a table record (a BLOCK_HEADER too) that its table's pass
** read: a reference to a record of its kind without it names a record the
** table does not read (its control does not list it, or its data do not
** read), read with the reference's default. */
constexpr uint8_t DWG__LEDGER_RECORD_READ = 8;
/* Notes mark on object-map record i (nothing without a ledger). */
inline void dwg__Ledger(dwg_DrawingContext *ctx, uint32_t i, uint8_t mark)
{
  if (ctx->read.ledger && i < ctx->map.count) ctx->read.ledger[i] |= mark;
}
/* Whether a pass filed or told the entity of object-map record i. */
inline bool dwg__Accounted(const dwg_DrawingContext *ctx, uint32_t i)
{
  return ctx->read.ledger && i < ctx->map.count && (ctx->read.ledger[i] & (DWG__LEDGER_FILED | DWG__LEDGER_TOLD));
}
/* Marks filed the entity the release-13 walk handed over last
** (walk.filing), once the open has filed it into its list. */
inline void dwg__LedgerFiled(dwg_DrawingContext *ctx)
{
  dwg__Ledger(ctx, ctx->walk.filing, DWG__LEDGER_FILED);
  ctx->walk.filing = UINT32_MAX;
}
/* The open's last look at the entities, behind the passes of the spaces
** and the blocks: one pass over the object map for the entities that no
** pass filed or told.  Each is read under its owner through the object
** map (its entity mode's space, or the block whose BLOCK_HEADER it names,
** before that block's ENDBLK; told as an entity its chain does not reach,
** and a block's chain told damaged at its BLOCK_HEADER), or told left
** out: a VERTEX, ATTRIB or SEQEND whose owner's run passed it by
** (DWG_NOTICE_SUB_LEFT_OUT), an entity whose owner is none of those
** (DWG_NOTICE_OWNER_NONE), one whose links do not read
** (DWG_NOTICE_ENTITY_REFUSED).  A BLOCK or ENDBLK of a space or of a
** block read is not drawn.  An object whose frame cannot be read, which
** no pass took, is told (DWG_NOTICE_OBJECT_UNREADABLE).  Clears
** read.settle_later.  1; or 0 with the error code (memory, an entity that
** cannot be stored).  Nothing for older files. */
int16_t dwg__SettleLedger(dwg_Slot slot);
/* The walk's half: a pass that reads the entities of object-map records
** at[0..n) (one owner's: a block's whose BLOCK_HEADER is owner, or with
** owner null the spaces', each its entity mode's) through the object
** map, each with what its run holds, skipping those a pass accounted
** for, each told as one its chain did not reach unless tell is 0 (a
** further paper-space layout's, read as paper space's).  Begins the pass;
** the caller reads its entities through entry 8. */
int16_t dwg__BeginLedgerPass(dwg_Slot slot, const dwg_Handle *owner, const uint32_t *at, uint32_t n, uint8_t tell);
/* Whether an object type (of a record of the object map) is an entity's:
** the types 1-47 that are no objects, and the classes of entities. */
int dwg__IsEntityType(dwg_Slot slot, int32_t type);
/* Whether an object of the type may stand in a chain by itself: a type
** of the release that does (dwg__ChainedType), or a class of entities. */
int dwg__SweepType(dwg_Slot slot, int32_t type);

/* The release-13 halves of entries 8, 24 and 20. */
dwg_EntityKind dwg__ReadEntityR13(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                                  uint8_t *has_xdata);
int16_t dwg__BeginEntitiesR13(dwg_Slot slot);
int16_t dwg__BeginBlockEntitiesR13(dwg_Slot slot);

/* ---- Pre-R13 entities --------------------------------------------------- */

/* The pre-R13 halves of entries 8, 24 and 20. */
dwg_EntityKind dwg__ReadEntityOld(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                                  uint8_t *has_xdata);
int16_t dwg__BeginEntitiesOld(dwg_Slot slot);
int16_t dwg__BeginBlockEntitiesOld(dwg_Slot slot);
/* The head of the next record (jumps followed), its extended data into
** work buffer 1 and its body into work buffer 4 under the read cursor,
** and the common fields into the header: 1 read; 2 the record must be
** passed over (walk.old_next tells where the next one stands); 0 the
** pass ends (205 and the offset when damaged); -1 the end marker. */
int16_t dwg__ReadEntityHeadOld(dwg_Slot slot, dwg_EntityHeader *header, uint8_t *has_xdata);
/* The kind fields of the record at the read cursor: 1, or 0 for a type
** without a reader.  A take past the record sets read_overflow. */
int16_t dwg__ReadEntityBodyOld(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data);
/* Three doubles into the extrusion; flag bit 1 unless it is (0, 0, 1). */
void dwg__ReadExtrusionOld(dwg_EntityHeader *header);
/* The optional text fields of TEXT (mask base 1), ATTDEF and ATTRIB (2). */
void dwg__ReadTextFieldsOld(dwg_EntityHeader *header, dwg_TextOptions *options, uint32_t base);

/* ---- The file head, tables, blocks, classes and objects --------------- */

/* The older tables' names, by DWG_OT_* ("the LAYER table"), for messages. */
extern const char *const dwg__OldTableNames[DWG_OLD_TABLES];

/* Points the slot's bit cursor at size bytes of data (work buffer 4 for
** the sections of the file head) that begin at file offset at, so that a
** failure names the file offset. */
void dwg__BitsOverBuffer(dwg_Slot slot, const uint8_t *data, uint32_t size, uint32_t at);

/* Counts one cut in the drawing's reading state and tells the host's
** notice hook at the first of an open. */
void dwg__ReadCut(dwg_Slot slot);
/* A TV into out (size bytes): a text longer than size - 1 fails the
** object, or with cut is cut to the field and the rest read past (*was_cut
** tells).  1, or 0 when the object failed. */
int16_t dwg__BitsReadTV(char *out, uint32_t size, bool cut, bool *was_cut);
/* A TV into a field of size bytes: a longer text is cut (and counted)
** and the rest read past.  1, or 0 when the object failed. */
int16_t dwg__ReadTextCut(char *out, uint32_t size);
/* The drawing of the bit cursor in use. */
dwg_Slot dwg__BitsSlot(void);

/* A handle reference resolved against the object's own handle. */
void dwg__ReadRef(const dwg_Handle *self, dwg_Handle *out);
/* Moves the cursor to the object's handle data (its size in bits from
** the first data bit): 1, or 0 (failed) when the cursor stands past it. */
int16_t dwg__BitsToHandles(void);

/* The check value of a release-13 section read into data (size bytes and
** the two of its check value behind them), from 0xC0C1 over its 4-byte
** size and its data: a value that disagrees gives the notice, at the
** section's size field. */
void dwg__CheckSection(dwg_DrawingContext *ctx, const uint8_t *data, uint32_t size, int16_t notice, int64_t at);
/* The check value of every object of the object map, from 0xC0C1 over
** its size field and its data: each that disagrees is noted
** (dwg__NoteBadCheck); an object that passes the end of the file is the
** reader's to report.  And the handle of each: 1, or 0 (218) at the
** first object that stands where the map places another
** (dwg__InItsPlace). */
int16_t dwg__CheckObjects(dwg_Slot slot);
/* Notes that the check value of object-map record i disagrees: the
** notice waits for what becomes of the object (read.bad_checks), or is
** given at once (226) when the note cannot be kept. */
void dwg__NoteBadCheck(dwg_DrawingContext *ctx, uint32_t i);
/* The notice of record i when its check value disagreed and is not told
** yet: left out (228 with the kind, instead of the notice that would tell
** the object passed over) or read as it stands (226).  1 told, else 0
** (also while the reading is quiet). */
int16_t dwg__TellBadCheck(dwg_DrawingContext *ctx, uint32_t i, uint8_t left_out, uint16_t kind);
/* Whether the check value of record i disagrees and is not told yet. */
int16_t dwg__CheckDisagrees(const dwg_DrawingContext *ctx, uint32_t i);
/* The notice kind of an entity kind: the kind, or 0 for a class-defined
** type (which would read as a table record's kind). */
inline uint16_t dwg__EntityNoticeKind(uint32_t kind)
{
  return kind < DWG_NOTICE_KIND_TABLE ? (uint16_t)kind : 0;
}
/* Tells every check value not told yet as read as it stands (226), and
** frees the notes: at the end of an open, whatever its outcome. */
void dwg__TellBadChecksLeft(dwg_DrawingContext *ctx);

/* The object-map record of a handle, -1 when the map lacks it. */
int64_t dwg__MapIndexOf(const dwg_ObjectMap *m, const dwg_Handle *handle);
/* The object-map record that places an object at a file offset (of two
** with that offset, the current one: the one sought), -1 when none does. */
int64_t dwg__MapIndexAt(dwg_ObjectMap *m, int64_t offset);
/* Whether the object at file offset at, of the type and handle read from
** its frame, is the one the object map places there (of two records with
** that offset, the current one): any object where the map places none,
** but one the map places elsewhere; none of type 0 where the map places
** one.  1, or 0 with 218 at the offset, the handles in
** dwg_State->misplaced and the drawing's cursor failed.  An object in
** another's place is no value gone wrong that its check value would
** catch: objects swapped whole, or one copied over another, keep theirs. */
int16_t dwg__InItsPlace(dwg_DrawingContext *ctx, int64_t at, uint16_t type, const dwg_Handle *handle);
/* Positions the file at object-map record i and makes it current: 1, or
** 0. */
int16_t dwg__SeekRecord(dwg_DrawingContext *ctx, uint32_t i);
/* Positions the file at the object of handle: 1, or 0 with 205 at place
** when the handle is null or the object map lacks it. */
int16_t dwg__SeekOrFail(dwg_Slot slot, const dwg_Handle *handle, int64_t place);
/* Whether the entry listed of the table's control object (DWG_OT_*)
** stands for a record of the table, of object type type: 1; 0 when it
** names an object of another kind or a record it listed before (told at
** the control object, the entry to be passed over).  An object the map
** lacks, or whose frame does not read, is the reader's to tell. */
int16_t dwg__ListedRecord(dwg_Slot slot, dwg_DrawingContext *ctx, int table, const dwg_Handle *listed, int32_t type);
/* After a record of the table (DWG_OT_*) of handle record at file offset
** at failed: a record whose data do not read (205) is left out and told
** (or told as one whose check value disagrees), the error cleared: 1;
** any other failure stays: 0. */
int16_t dwg__RecordLeftOut(dwg_DrawingContext *ctx, int table, const dwg_Handle *record, int64_t at);
/* Reads the frame of the object at the file's position and checks its
** type: the type, or 0 after 205 (a damaged object, or one of another
** type, whose offset is named). */
int32_t dwg__ObjectOfType(dwg_Slot slot, int32_t type, dwg_Handle *handle, uint8_t *has_xdata);

/* The bit-coded header variables of a release-13 file (the bit cursor
** over its header section): 1, or 0 when the section fails.  The file
** offset of each control handle's H goes to control_at. */
int16_t dwg__ReadR13HeaderVars(dwg_Slot slot, dwg_HeaderRecord *header, int64_t control_at[10]);
/* The release-13 BLOCK_HEADER object at the file's position into record
** (its chain, base point and path too): 1, or 0 with 205. */
int16_t dwg__ReadBlockHeader13(dwg_Slot slot, dwg_BlockRecord *record, uint8_t *has_xdata);
/* The dimension variables, in the order of the header section and of the
** DIMSTYLE object (R: dwg_HeaderRecord or dwg_DimstyleRecord, whose
** fields are named alike): the switches and bytes up to DIMTAD and the
** six BS; then, behind the header's DIMTXSTY handle, the 17 BD, the five
** texts and the three colours.  Eight switches stand in one RC, the
** first in its value-128 bit (the bits of eight B). */
template <typename R>
void dwg__ReadDimvarsA(R *r)
{
  uint8_t s = dwg_BitsReadRawChar();
  auto bit = [s](int n) { return (s >> n) & 1; };
  r->dimtol = (decltype(r->dimtol))bit(7);
  r->dimlim = (decltype(r->dimlim))bit(6);
  r->dimtih = (decltype(r->dimtih))bit(5);
  r->dimtoh = (decltype(r->dimtoh))bit(4);
  r->dimse1 = (decltype(r->dimse1))bit(3);
  r->dimse2 = (decltype(r->dimse2))bit(2);
  r->dimalt = (decltype(r->dimalt))bit(1);
  r->dimtofl = (decltype(r->dimtofl))bit(0);
  r->dimsah = (decltype(r->dimsah))dwg_BitsReadBit();
  r->dimtix = (decltype(r->dimtix))dwg_BitsReadBit();
  r->dimsoxd = (decltype(r->dimsoxd))dwg_BitsReadBit();
  r->dimaltd = (decltype(r->dimaltd))dwg_BitsReadRawChar();
  r->dimzin = (decltype(r->dimzin))dwg_BitsReadRawChar();
  r->dimsd1 = (decltype(r->dimsd1))dwg_BitsReadBit();
  r->dimsd2 = (decltype(r->dimsd2))dwg_BitsReadBit();
  r->dimtolj = (decltype(r->dimtolj))dwg_BitsReadRawChar();
  r->dimjust = (decltype(r->dimjust))dwg_BitsReadRawChar();
  r->dimfit = (decltype(r->dimfit))dwg_BitsReadRawChar();
  r->dimupt = (decltype(r->dimupt))dwg_BitsReadBit();
  r->dimtzin = (decltype(r->dimtzin))dwg_BitsReadRawChar();
  r->dimaltz = (decltype(r->dimaltz))dwg_BitsReadRawChar();
  r->dimalttz = (decltype(r->dimalttz))dwg_BitsReadRawChar();
  r->dimtad = (decltype(r->dimtad))dwg_BitsReadRawChar();
  for (int16_t *v : {&r->dimunit, &r->dimaunit, &r->dimdec, &r->dimtdec, &r->dimaltu, &r->dimalttd})
    *v = (int16_t)dwg_BitsReadShort();
}

template <typename R>
void dwg__ReadDimvarsB(R *r)
{
  for (double *d : {&r->dimscale, &r->dimasz, &r->dimexo, &r->dimdli, &r->dimexe, &r->dimrnd, &r->dimdle,
                    &r->dimtp, &r->dimtm, &r->dimtxt, &r->dimcen, &r->dimtsz, &r->dimaltf, &r->dimlfac,
                    &r->dimtvp, &r->dimtfac, &r->dimgap})
    dwg_BitsReadDouble(d);
  dwg__ReadTextCut(r->dimpost, sizeof r->dimpost);
  dwg__ReadTextCut(r->dimapost, sizeof r->dimapost);
  dwg__ReadTextCut(r->dimblk, sizeof r->dimblk);
  dwg__ReadTextCut(r->dimblk1, sizeof r->dimblk1);
  dwg__ReadTextCut(r->dimblk2, sizeof r->dimblk2);
  r->dimclrd = (int16_t)dwg_BitsReadShort();
  r->dimclre = (int16_t)dwg_BitsReadShort();
  r->dimclrt = (int16_t)dwg_BitsReadShort();
}

#endif
