/*
** dwg_fields.cpp -- the field readers that the per-kind object readers
** dispatch through, one per value kind, and the copy of raw bytes from
** the bit reader into a memory stream.
*/
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

// Reads single field values from the current bit reader into caller-supplied memory, through a
// table of functions sharing one signature. Each reader stores its value first and then reports
// whether the bit reader has failed, so a zero return can leave the destination already written.
// Only the text and raw-byte readers use the size argument; the others rely on the destination
// fitting their type.
static int16_t dwg__Ok(void) { return !dwg_BitsFailed(); }

static int16_t dwg__FieldNone(void *, uint32_t) { return 1; }

static int16_t dwg__FieldRC(void *place, uint32_t)
{
  *(uint8_t *)place = dwg_BitsReadRawChar();
  return dwg__Ok();
}

static int16_t dwg__FieldTV(void *place, uint32_t size) { return dwg_BitsReadText((char *)place, size); }

/* A u16 length, then the bytes without a NUL. */
static int16_t dwg__FieldTVCounted(void *place, uint32_t size)
{
  uint8_t *p = (uint8_t *)place;
  dwg_BitState *b = dwg__Begin();
  uint16_t n = dwg_BitsReadShort();
  if (size < 2) return dwg__BitsFail(b);
  // A zero length goes in first, so a failure below leaves an empty counted text.
  p[0] = p[1] = 0;
  if (b->failed) return 0;
  // The sum is taken in 32 bits: a length of 65535 gives 65537 instead of wrapping to 1.
  if ((uint32_t)n + 2 > size) return dwg__BitsFail(b);
  // Low byte first on any host: 300 is stored as 44, 1.
  p[0] = (uint8_t)n;
  p[1] = (uint8_t)(n >> 8);
  dwg_BitsReadBytes(p + 2, n);
  return dwg__Ok();
}

static int16_t dwg__FieldH(void *place, uint32_t)
{
  dwg_BitsReadHandle((dwg_Handle *)place);
  return dwg__Ok();
}

static int16_t dwg__FieldHRef(void *place, uint32_t)
{
  dwg_BitsReadHandleRef((dwg_HandleRef *)place);
  return dwg__Ok();
}

static int16_t dwg__FieldBS(void *place, uint32_t)
{
  *(uint16_t *)place = dwg_BitsReadShort();
  return dwg__Ok();
}

static int16_t dwg__FieldBL(void *place, uint32_t)
{
  dwg_BitsReadLongTo((uint32_t *)place);
  return dwg__Ok();
}

static int16_t dwg__FieldB(void *place, uint32_t)
{
  *(uint8_t *)place = dwg_BitsReadBit();
  return dwg__Ok();
}

static int16_t dwg__FieldBD(void *place, uint32_t)
{
  dwg_BitsReadDouble((double *)place);
  return dwg__Ok();
}

static int16_t dwg__FieldRaw16(void *place, uint32_t)
{
  dwg_BitsRead16Bytes(place);
  return dwg__Ok();
}

static int16_t dwg__Field3BD(void *place, uint32_t)
{
  dwg_BitsReadPoint3((double *)place);
  return dwg__Ok();
}

static int16_t dwg__FieldRaw(void *place, uint32_t size)
{
  // The cast below would turn 65536 into 0 and report success with nothing read.
  if (size > UINT16_MAX) return dwg__BitsFail(dwg__Begin());
  dwg_BitsReadBytes(place, (uint16_t)size);
  return dwg__Ok();
}

// Position is the value kind, so the order must follow the kinds' numbering.
const dwg_FieldReader dwg_FieldReaders[DWG_FIELD_KINDS] = {
    dwg__FieldNone, dwg__FieldRC, dwg__FieldTV,  dwg__FieldTVCounted, dwg__FieldH,
    dwg__FieldHRef, dwg__FieldBS, dwg__FieldBL,  dwg__FieldB,         dwg__FieldBD,
    dwg__FieldRaw16, dwg__Field3BD, dwg__FieldRaw,
};

int16_t dwg_StreamCopyFromBits(dwg_Stream *s, int32_t count)
{
  uint8_t piece[256];
  dwg_BitState *b = dwg__Begin();
  // Checked before the first write, so a count beyond the remaining bits copies nothing.
  if (count < 0 || (uint64_t)count * 8 > dwg__BitsLeft(b)) return dwg__BitsFail(b);
  while (count > 0) {
    // 600 bytes go as 256, 256 and 88.
    int16_t n = count < (int32_t)sizeof piece ? (int16_t)count : (int16_t)sizeof piece;
    dwg_BitsReadBytes(piece, (uint16_t)n);
    if (b->failed || !dwg_StreamWrite(s, piece, n)) return 0;
    count -= n;
  }
  return 1;
}
