/*
** dwg12_int.h -- workers the files of the pre-R13 DWG writer share: the
** checked file operations of the output slot, the sections, the table
** records, the entity records and the finishing pass.
*/
#ifndef ZV_DRAWINGFILE_DWG12_DWG12_INT_H
#define ZV_DRAWINGFILE_DWG12_DWG12_INT_H

#include "drawingfile/core/dwg_int.h"

/* Offsets and lengths of the header block. */
#define DWG_OLD_HEADER_ROOM 2048
extern const uint16_t dwg__OldHeaderLength[5];   /* 929, 981, 1007, 1310, 1727 */

/* The checked file operations of an output slot: 1, or 0 with 210 (the
** offset where it failed) or 206 (a position beyond 32 bits). */
int16_t dwg__OldTell(dwg_Slot out, uint32_t *position);
int16_t dwg__OldSeek(dwg_Slot out, uint32_t position);
int16_t dwg__OldSeekEnd(dwg_Slot out);
int16_t dwg__OldRead(dwg_Slot out, void *bytes, uint32_t n);
/* Writes n bytes at the current position (dwg_FileWriteBytes). */
int16_t dwg__OldWrite(dwg_Slot out, const void *bytes, uint32_t n);
/* Code 4 only: one of the marker blocks. */
int16_t dwg__OldMarker(dwg_Slot out, const uint8_t *marker, uint32_t n);
/* Makes the record buffer hold at least n bytes: the buffer, or null (7). */
uint8_t *dwg__OldRecordRoom(dwg_OutputState *o, uint32_t n);
/* Emitters of the writer's own: one byte, n raw bytes, a text field of
** room bytes (the text up to its NUL or its size, cut to room, the rest
** zero; room at most 256). */
void dwg__EmitByte(uint8_t value);
void dwg__EmitBytes(const void *bytes, uint32_t n);
void dwg__EmitField(const char *text, size_t size, uint32_t room);
/* The output's version code. */
int16_t dwg__OldVersion(dwg_Slot out);

/* The header block built in buf (DWG_OLD_HEADER_ROOM bytes, zeroed by
** the caller), without the parts the finishing pass fills. */
void dwg__OldBuildHeader(dwg_Slot out, const dwg_HeaderRecord *h, uint8_t *buf);
/* Builds and writes the header block at the current position. */
int16_t dwg_DwgWriteHeaderBlock(dwg_Slot out, const dwg_HeaderRecord *h);

/* Sections: the entities marker and start; a table's marker and start;
** the block entities' marker and start. */
int16_t dwg_DwgBeginEntities(dwg_Slot out);
int16_t dwg_DwgBeginTable(dwg_Slot out, int table);
int16_t dwg_DwgBeginBlockEntities(dwg_Slot out);
/* One table record (head, body, CRC at code 4) at the table's record
** size; count + 1.  For the viewport records, record is null and
** (position, number) give the body. */
int16_t dwg_DwgWriteTableRecord(dwg_Slot out, int table, const void *record);
int16_t dwg_DwgWriteViewportRecord(dwg_Slot out, uint32_t position, uint16_t number);
/* Code 4: the block CRC over buffer, seeded; then length bytes written. */
int16_t dwg_DwgFinishRecord(dwg_Slot out, uint8_t *buffer, uint16_t length, uint16_t seed);
/* The block's place behind the block entities start, into its record. */
int16_t dwg_DwgSetBlockPosition(dwg_Slot out, uint16_t index);
/* A begin-block entity named from the block index and an end block. */
int16_t dwg_DwgWriteEmptyBlock(dwg_Slot out, uint16_t index);
/* The finishing pass; closes the output (renamed over its target). */
int16_t dwg_DwgFinishFile(dwg_Slot out);

/* One entity record: 1 written or left out (with a notice), 0 failed. */
int16_t dwg_DwgWriteEntity(dwg_Slot out, const dwg_EntityHeader *h, const dwg_EntityData *d);

/* The viewport-record links: numbers of count records (place 0 is not
** examined); links gets each record's link (0 when not on the run), *first
** the place of the record numbered 1 (0 when none). */
void dwg__LinkViewports(const uint16_t *numbers, uint32_t count, uint16_t *links,
                        uint16_t *first);

/* The begin-block name of an empty definition. */
#define DWG_EMPTY_BLOCK_NAME "*U%u"

#endif
