/*
** dwg_read_int.h -- workers the readers of drawing files share: the bit
** cursor in use, its failure, and what is left of its object.
*/
#ifndef ZV_DRAWINGFILE_READ_DWG_READ_INT_H
#define ZV_DRAWINGFILE_READ_DWG_READ_INT_H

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

/* ---- Release-13 entities ----------------------------------------------- */

/* One entity being read: the buffers it fills and what its common data
** and handle data tell the walk. */
typedef struct dwg__Entity13 {
  dwg_Slot slot;
  dwg_DrawingContext *ctx;
  dwg_BitState *bits;
  dwg_EntityHeader *header;
  dwg_EntityData *data;
  uint16_t type;                    /* the object type */
  uint8_t mode;                     /* the entity mode's two bits */
  uint8_t bylayer_linetype;         /* the line type is the drawing's BYLAYER */
  uint8_t no_links;                 /* the links are the handle's neighbours */
  uint8_t has_subs;                 /* an INSERT with attributes, a POLYLINE */
  uint8_t handles_read;             /* the common handle data was read */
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
/* The common handle data of every entity: owner, reactors, extension
** dictionary, layer, line type, links.  1, or 0 (failed). */
int16_t dwg__ReadEntityHandles(dwg__Entity13 *e);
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
/* A TV into a field of size bytes; a longer text is cut to the field and
** counted in the drawing's walk (one notice per drawing).  0 when the
** object failed. */
int16_t dwg__ReadTextField(dwg__Entity13 *e, char *out, uint32_t size);
/* A new stream data block open for writing into *block, or null (129). */
dwg_Stream *dwg__NewEntityStream(dwg_StreamData **block);
/* Closes a stream of dwg__NewEntityStream; a block that cannot be closed
** is freed and *block cleared.  1, or 0 (129). */
int16_t dwg__EndEntityStream(dwg_Stream *s, dwg_StreamData **block);
/* Gives the host a notice once per drawing (bit of the walk's mask). */
void dwg__NoticeOnce(dwg_DrawingContext *ctx, int16_t notice);
/* The release-13 halves of entries 8, 24 and 20. */
dwg_EntityKind dwg__ReadEntityR13(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                                  uint8_t *has_xdata);
int16_t dwg__BeginEntitiesR13(dwg_Slot slot);
int16_t dwg__BeginBlockEntitiesR13(dwg_Slot slot);

#endif
