/*
** dwg_object.cpp -- the frame of a release-13 object: its size, type,
** handle, extended data, graphics data and size in bits; and the peek at
** a table's control object.
*/
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

#define DWG__CHUNK 32768
#define DWG__PIECE 512

/* Reads the size field and the first chunk of the object at the file's
** position into work buffer 3 and points the drawing's cursor at it: 1,
** or 0 with the object failed. */
static int16_t dwg__BeginObject(dwg_DrawingContext *ctx, dwg_BitState *b, int32_t at)
{
  dwg_FileEntry *f = ctx->file;
  ctx->read.frames_begun++;
  memset(b, 0, sizeof *b);
  b->object_offset = (uint32_t)at;
  b->data = dwg_State->work3;
  uint8_t raw[4];
  dwg_FileRead(raw, 1, 2, f);
  uint32_t u0 = raw[0] | raw[1] << 8;
  uint64_t size;
  if (u0 & 0x8000) {
    dwg_FileRead(raw + 2, 1, 2, f);
    uint32_t k = raw[2] | raw[3] << 8;
    b->two_units = 1;
    b->chunk_count = (int32_t)k;
    b->first_chunk = DWG__CHUNK + (u0 & 0x7FFF);
    size = (u0 & 0x7FFF) + (uint64_t)k * DWG__CHUNK;
  } else {
    b->chunk_count = 1;
    b->first_chunk = u0;
    size = u0;
  }
  b->data_offset = (uint32_t)dwg_FileTell(f);
  /* The data and their check value must lie in the file, and a two-unit
  ** size counts at least one chunk. */
  if (f->eof || b->chunk_count < 1 || b->data_offset + size + 2 > (uint64_t)f->length) {
    b->object_size = 0;
    return dwg__BitsFailAt(b, at);
  }
  b->object_size = (uint32_t)size;
  b->chunk_bytes = b->first_chunk;
  int32_t first_read = (int32_t)b->first_chunk + (b->chunk_count == 1 ? 2 : 0);
  dwg_FileRead(dwg_State->work3, 1, first_read, f);
  if (f->eof) return dwg__BitsFailAt(b, at);
  /* The file stands at the next object, whatever the caller reads of
  ** this one: later chunks are read with a seek of their own. */
  if (b->chunk_count > 1) dwg_FileSeek(f, (int32_t)(b->data_offset + size + 2), 0);
  return 1;
}

/* The extended data into work buffer 1: per application its size, the
** application handle's code/count byte and bytes, and its data; a 0 size
** closes it. */
static void dwg__ReadXdata(dwg_BitState *b, uint8_t *has_xdata)
{
  uint8_t *buf = dwg_State->work1;
  uint32_t used = 0;
  for (uint16_t s = dwg_BitsReadShort(); s != 0 && !b->failed; s = dwg_BitsReadShort()) {
    uint8_t head = dwg_BitsReadRawChar();
    uint32_t n = head & 15;
    if (n > 8 || used + 2 + 1 + n + s + 2 > DWG_WORK_SMALL || ((uint64_t)n + s) * 8 > dwg__BitsLeft(b)) {
      dwg__BitsFail(b);
      break;
    }
    buf[used] = (uint8_t)s;
    buf[used + 1] = (uint8_t)(s >> 8);
    buf[used + 2] = head;
    used += 3;
    dwg_BitsReadBytes(buf + used, (uint16_t)n);
    used += n;
    dwg_BitsReadBytes(buf + used, s);
    used += s;
    *has_xdata = 1;
  }
  buf[used] = 0;
  buf[used + 1] = 0;
  dwg_State->xdata_length = (uint16_t)(used + 2);
}

/* The graphics data of an entity into a new stream data block: 1, or 0
** (the object failed, or 129 when the block cannot be made). */
static int16_t dwg__ReadGraphics(dwg_BitState *b, dwg_StreamData **out)
{
  uint32_t n = dwg_BitsReadRawLong();
  if (b->failed) return 0;
  if ((uint64_t)n * 8 > dwg__BitsLeft(b)) return dwg__BitsFail(b);
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = block ? dwg_StreamOpenWrite(block) : nullptr;
  if (!s) {
    dwg_StreamDataFree(block);
    dwg__Fail(DWG_ERR_ENTITY_STORE, -1);
    return 0;
  }
  int16_t ok = dwg_StreamCopyFromBits(s, (int32_t)n);
  if (!dwg_StreamCloseWrite(s)) {
    dwg_StreamClose(s);
    ok = 0;
  }
  if (!ok) {
    if (!b->failed) dwg__Fail(DWG_ERR_ENTITY_STORE, -1);
    dwg_StreamDataFree(block);
    return 0;
  }
  *out = block;
  return 1;
}

/* The handle of the object at a file offset, from its frame: 1, or 0
** when the frame does not read.  The cursor is left over that object. */
static int16_t dwg__HandleAt(dwg_DrawingContext *ctx, dwg_BitState *b, int64_t offset, dwg_Handle *out)
{
  *out = dwg_Handle{};
  if (offset < 0 || dwg_FileSeek(ctx->file, (int32_t)offset, 0) != 0) return 0;
  if (!dwg__BeginObject(ctx, b, (int32_t)offset)) return 0;
  dwg_BitsReadShort();
  dwg_BitsReadHandle(out);
  return !b->failed;
}

int16_t dwg__InItsPlace(dwg_DrawingContext *ctx, int64_t at, uint16_t type, const dwg_Handle *handle)
{
  dwg_BitState *b = &ctx->bits;
  dwg_ObjectMap *m = &ctx->map;
  if (m->count == 0) return 1;
  int64_t i = dwg__MapIndexAt(m, at);
  if (i >= 0 && type != 0 && dwg_HandleCompare(&m->records[i].handle, handle) == 0) return 1;
  int64_t j = dwg__MapIndexOf(m, handle);
  if (i < 0 && (type == 0 || j < 0)) return 1;
  dwg_Misplaced x = {};
  if (i >= 0) x.wanted = m->records[i].handle;
  x.found = *handle;
  x.type = type;
  x.found_at = j >= 0 ? m->records[j].offset : -1;
  dwg_Handle there;
  if (x.found_at >= 0 && x.found_at != at && dwg__HandleAt(ctx, b, x.found_at, &there))
    x.twice = dwg_HandleCompare(&there, handle) == 0;
  dwg_State->misplaced = x;
  b->failed = 1;
  dwg__Fail(DWG_ERR_MISPLACED, at);
  return 0;
}

int32_t dwg_ReadObjectHeader(dwg_Slot slot, dwg_Handle *handle, uint8_t *has_xdata,
                             uint8_t is_entity, dwg_StreamData **graphics)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  *handle = dwg_Handle{};
  *has_xdata = 0;
  if (graphics) *graphics = nullptr;
  if (!ctx || !ctx->file || !dwg_State) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return -1;
  }
  dwg_BitState *b = &ctx->bits;
  dwg_State->bits = b;
  dwg_State->bits_slot = slot;
  for (;;) {
    int32_t at = dwg_FileTell(ctx->file);
    if (at >= ctx->map.map_offset) return 0;
    if (!dwg__BeginObject(ctx, b, at)) return -1;
    uint16_t type = dwg_BitsReadShort();
    dwg_BitsReadHandle(handle);
    if (!b->failed && !dwg__InItsPlace(ctx, at, type, handle)) return -1;
    dwg__ReadXdata(b, has_xdata);
    if (is_entity && !b->failed && dwg_BitsReadBit()) {
      if (!graphics)
        dwg_BitsSkipBytes((int32_t)dwg_BitsReadRawLong());
      else if (!dwg__ReadGraphics(b, graphics))
        return -1;
    }
    b->size_bits = dwg_BitsReadRawLong();
    /* An object's reactor count is a BL: read as a BS, a count written
    ** whole (32 bits) would leave its high half to be read as data.  The
    ** readers of the reactors stop at the object's end. */
    b->reactors = is_entity ? 0 : dwg_BitsReadLong();
    if (b->failed) {
      if (graphics && *graphics) {
        dwg_StreamDataFree(*graphics);
        *graphics = nullptr;
      }
      return -1;
    }
    if (type != 0) return type;
    /* Objects of type 0 where the map places none are passed over. */
    if (graphics && *graphics) {
      dwg_StreamDataFree(*graphics);
      *graphics = nullptr;
    }
    *has_xdata = 0;
    dwg_FileSeek(ctx->file, (int32_t)(b->data_offset + b->object_size + 2), 0);
  }
}

int32_t dwg__PeekObjectType(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || !dwg_State) return -1;
  int32_t at = dwg_FileTell(ctx->file);
  if (at >= ctx->map.map_offset) return 0;
  dwg_BitState *b = &ctx->bits;
  dwg_State->bits = b;
  dwg_State->bits_slot = slot;
  if (!dwg__BeginObject(ctx, b, at)) return -1;
  uint16_t type = dwg_BitsReadShort();
  dwg_FileSeek(ctx->file, at, 0);
  return b->failed ? -1 : type;
}

int16_t dwg__PeekObjectAt(dwg_Slot slot, const dwg_Handle *handle)
{
  if (!dwg_SeekObject(slot, handle)) return -1;
  dwg_Handle h;
  uint8_t xdata;
  if (dwg_ReadObjectHeader(slot, &h, &xdata, 0, nullptr) <= 0) return -1;
  /* The count, the owner and the reactors the frame counts: the entries
  ** stand behind the extension dictionary. */
  dwg_BitsReadLong();
  dwg_BitsReadHandle(&h);
  for (uint32_t i = 0, n = dwg__Bits()->reactors; i < n && !dwg_BitsFailed(); i++) dwg_BitsReadHandle(&h);
  uint8_t n = dwg_BitsReadHandle(&h);
  return dwg_BitsFailed() ? -1 : n;
}
