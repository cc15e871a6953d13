/*
** dwg_bitframe.cpp -- the frame of a release-13 object and of a bit-coded
** section: the save state of an output slot, the start of an object, the
** mark of its handle area, and its end, which writes the size, the bytes
** with their size in bits and the check value to the output file.
*/
#include <cstring>

#include "drawingfile/dwg13/dwg13_int.h"

#define DWG__BUFFER_BITS ((uint64_t)DWG_BITS_BUFFER * 8)
#define DWG__CHECK_SEED 0xC0C1

dwg_R13Save *dwg__Save(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return ctx ? ctx->r13 : nullptr;
}

int16_t dwg_R13Start(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  dwg_R13End(slot);
  ctx->r13 = (dwg_R13Save *)dwg_Alloc(sizeof(dwg_R13Save));
  if (!ctx->r13) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  return 1;
}

void dwg_R13End(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->r13) return;
  dwg_R13Save *save = ctx->r13;
  if (dwg_State && dwg_State->writer == &save->writer) {
    dwg_State->writer = nullptr;
    dwg_State->writer_slot = 0;
  }
  dwg_ListFree(save->writer.chunks);
  dwg_Free(save->map.entries);
  dwg_ListFree(save->map.runs);
  dwg_Free(save->viewports);
  dwg_Free(save->peek_header);
  dwg_Free(save->peek_data);
  dwg_Free(save);
  ctx->r13 = nullptr;
}

void dwg__BitsRestart(dwg_Slot slot, dwg_R13Save *save, uint32_t start)
{
  dwg_BitWriter *w = &save->writer;
  /* A list that cannot be had refuses the first full buffer instead. */
  if (!w->chunks) w->chunks = dwg_ListNew();
  dwg_ListFreeNodes(w->chunks);
  w->start = start;
  w->buffers = 0;
  w->bit = 0;
  w->refused = 0;
  w->size_place = 0;
  w->handles_mark = 0;
  dwg_State->writer = w;
  dwg_State->writer_slot = slot;
}

uint32_t dwg_BitsSize(dwg_Slot slot)
{
  dwg_R13Save *save = dwg__Save(slot);
  if (!save) return 0;
  const dwg_BitWriter *w = &save->writer;
  return (uint32_t)(uint16_t)w->buffers * DWG_BITS_BUFFER + (w->bit + 7) / 8;
}

int16_t dwg_BitsBeginSection(dwg_Slot slot, uint32_t start)
{
  dwg_R13Save *save = dwg__Save(slot);
  if (!save || !dwg_State) return 0;
  dwg__BitsRestart(slot, save, start);
  return 1;
}

int16_t dwg_BitsBeginObject(dwg_Slot slot, uint16_t type, const dwg_Handle *handle, uint8_t code,
                            dwg_StreamData *xdata, dwg_StreamData *graphics, uint8_t is_entity)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_R13Save *save = dwg__Save(slot);
  if (!save || !ctx->output || !dwg_State) {
    dwg__Fail(DWG_ERR_WRITE, -1);
    return 0;
  }
  /* Over the object data the position is the count of what the objects
  ** before wrote; elsewhere the file says. */
  long at = save->next_known ? (long)save->next_object : ftell(ctx->output);
  if (at < 0 || at > (long)UINT32_MAX) {
    dwg__Fail(DWG_ERR_WRITE, at);
    return 0;
  }
  dwg__BitsRestart(slot, save, (uint32_t)at);
  /* Owner links that name the object itself are null (no extended
  ** dictionary, no external-reference block) until a writer says else. */
  save->writer.spare[0] = save->writer.spare[1] = *handle;
  dwg_BitsWriteShort(type);
  dwg_BitsWriteHandle(handle, code);
  dwg_BitsWriteXdata(xdata, slot);
  if (is_entity) {
    dwg_BitsWriteBit(graphics ? 1 : 0);
    if (graphics) dwg_BitsWriteGraphics(graphics);
  }
  save->writer.size_place = dwg__BitsPosition(&save->writer);
  dwg_BitsWriteRawLong(0);
  return 1;
}

void dwg_BitsMarkHandles(dwg_Slot slot)
{
  dwg_R13Save *save = dwg__Save(slot);
  if (save) save->writer.handles_mark = dwg__BitsPosition(&save->writer);
}

/* Moves the output buffer's used bytes to the chunk list, so that the
** list holds the whole object: 1, or 0 with 146. */
static int16_t dwg__BitsCloseChunks(dwg_BitWriter *w)
{
  uint32_t used = (w->bit + 7) / 8;
  if (!w->refused && (used == 0 || dwg_ListAppendBytes(dwg_State->work2, (uint16_t)used, w->chunks)))
    return 1;
  dwg_ListFreeNodes(w->chunks);
  dwg__Fail(DWG_ERR_CHUNK_LIST, -1);
  return 0;
}

/* Overwrites n bits of bytes from bit position bit on with value; room
** is the bits bytes holds.  The bit after the last one patched. */
static uint64_t dwg__PatchRun(uint8_t *bytes, uint64_t room, uint64_t bit, uint32_t value, int *n)
{
  for (; *n > 0 && bit < room; bit++) {
    --*n;
    uint8_t *byte = bytes + bit / 8;
    uint8_t mask = (uint8_t)(0x80 >> (bit % 8));
    *byte = (uint8_t)((value >> *n) & 1 ? *byte | mask : *byte & ~mask);
  }
  return bit;
}

/* Overwrites n bits at bit position pos of the chunks with value. */
static void dwg__PatchBits(dwg_RecordList *chunks, uint64_t pos, uint32_t value, int n)
{
  dwg_ListNode *node = dwg_ListFirst(chunks);
  for (uint64_t skip = pos / DWG__BUFFER_BITS; skip > 0 && node; skip--) node = node->next;
  uint64_t bit = pos % DWG__BUFFER_BITS;
  while (n > 0 && node) {
    uint64_t room = (uint64_t)(node->size - sizeof(dwg_ListNode)) * 8;
    if (dwg__PatchRun(dwg_ListData(node), room, bit, value, &n) >= room) {
      node = node->next;
      bit = 0;
    }
  }
}

int16_t dwg_BitsEndObject(dwg_Slot slot)
{
  dwg_R13Save *save = dwg__Save(slot);
  if (!save || !dwg_State) {
    dwg__Fail(DWG_ERR_CHUNK_LIST, -1);
    return 0;
  }
  dwg_BitWriter *w = &save->writer;
  uint64_t s = (uint64_t)(uint16_t)w->buffers * DWG_BITS_BUFFER + (w->bit + 7) / 8;
  /* An RL: its bytes low first, each most significant bit first. */
  uint32_t mark = __builtin_bswap32((uint32_t)w->handles_mark);
  /* An object within the output buffer is written from it; a larger one
  ** from its chunks, and a refused one fails there as a whole. */
  bool whole = w->buffers == 0 && !w->refused;
  if (whole) {
    int n = 32;
    dwg__PatchRun(dwg_State->work2, DWG__BUFFER_BITS, w->size_place, mark, &n);
  } else {
    if (!dwg__BitsCloseChunks(w)) {
      save->next_known = 0;
      return 0;
    }
    dwg__PatchBits(w->chunks, w->size_place, mark, 32);
  }
  /* MS: one unit up to 32767, else the low 15 bits with the top bit set
  ** and the count of 32768-byte chunks. */
  uint8_t ms[4];
  uint32_t units = 1;
  if (s < 0x8000) {
    ms[0] = (uint8_t)s, ms[1] = (uint8_t)(s >> 8);
  } else {
    uint32_t first = 0x8000 | (uint32_t)(s % 0x8000), second = (uint32_t)(s / 0x8000);
    ms[0] = (uint8_t)first, ms[1] = (uint8_t)(first >> 8);
    ms[2] = (uint8_t)second, ms[3] = (uint8_t)(second >> 8);
    units = 2;
  }
  int16_t ok = dwg_FileWriteBytes(slot, ms, 2 * units);
  uint16_t check = dwg_Crc16(DWG__CHECK_SEED, ms, 2 * units);
  if (whole) {
    if (ok) ok = dwg_FileWriteBytes(slot, dwg_State->work2, (uint32_t)s);
    check = dwg_Crc16(check, dwg_State->work2, (uint32_t)s);
  }
  for (dwg_ListNode *n = dwg_ListFirst(w->chunks); n && ok; n = n->next) {
    uint32_t size = n->size - (uint32_t)sizeof(dwg_ListNode);
    ok = dwg_FileWriteBytes(slot, dwg_ListData(n), size);
    check = dwg_Crc16(check, dwg_ListData(n), size);
  }
  if (ok) ok = dwg_FileWrite2(slot, check);
  if (!whole) dwg_ListFreeNodes(w->chunks);
  w->buffers = 0;
  w->bit = 0;
  /* The count goes on only past an object written whole. */
  if (ok) save->next_object += 2 * units + s + 2;
  else save->next_known = 0;
  return ok;
}

int16_t dwg_BitsTakeSection(dwg_Slot slot, uint8_t **bytes, uint32_t *n)
{
  *bytes = nullptr;
  *n = 0;
  dwg_R13Save *save = dwg__Save(slot);
  if (!save || !dwg_State) {
    dwg__Fail(DWG_ERR_CHUNK_LIST, -1);
    return 0;
  }
  dwg_BitWriter *w = &save->writer;
  uint32_t s = dwg_BitsSize(slot);
  if (!dwg__BitsCloseChunks(w)) return 0;
  uint8_t *out = (uint8_t *)dwg_Alloc(s ? s : 1);
  if (!out) {
    dwg_ListFreeNodes(w->chunks);
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  uint32_t at = 0;
  for (dwg_ListNode *node = dwg_ListFirst(w->chunks); node; node = node->next) {
    uint32_t size = node->size - (uint32_t)sizeof(dwg_ListNode);
    memcpy(out + at, dwg_ListData(node), size);
    at += size;
  }
  dwg_ListFreeNodes(w->chunks);
  w->buffers = 0;
  w->bit = 0;
  *bytes = out;
  *n = s;
  return 1;
}
