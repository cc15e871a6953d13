/*
** dwg_trailer.cpp -- the two sections behind a release-13 file's trailing
** block: the second file header (the section locators and the handles of
** the control objects again, bit-coded and checked) and the preview-image
** section; and the copy of a stream into a file.
*/
#include <cstring>

#include "drawingfile/dwg13/dwg13_int.h"

#define DWG__CHECK_SEED 0xC0C1
#define DWG__IMAGE_HEAD 80
#define DWG__HEAD 63                /* the file head */
#define DWG__HEAD_LOCATORS 25       /* its first locator's number */

void dwg_WriteHandleRecord(const dwg_Handle *handle, uint8_t code)
{
  uint8_t n = dwg_HandleLength(handle);
  dwg_BitsWriteByte(n);
  dwg_BitsWriteByte(code);
  dwg_BitsWriteBytes(handle->b + 8 - n, n);
}

/* The file offset of the output, or -1 with 210. */
static long dwg__Tell(FILE *f)
{
  long at = f ? ftell(f) : -1;
  if (at < 0 || at > (long)INT32_MAX) dwg__Fail(DWG_ERR_WRITE, at);
  return at > (long)INT32_MAX ? -1 : at;
}

/* Positions the output: 1, or 0 with 210. */
static int16_t dwg__Seek(FILE *f, long at)
{
  if (fseek(f, at, SEEK_SET) == 0) return 1;
  dwg__FailSystem(DWG_ERR_WRITE, at);
  return 0;
}

/* A raw short of the bit stream, low byte first. */
static void dwg__BitsWriteRawShort(uint16_t v)
{
  dwg_BitsWriteByte((uint8_t)v);
  dwg_BitsWriteByte((uint8_t)(v >> 8));
}

int16_t dwg_WriteSecondHeader(dwg_Slot slot, const dwg_Handle *code0, const dwg_Handle *code13,
                              const dwg_Handle *code12)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_R13Save *save = dwg__Save(slot);
  if (!save || !dwg_State) {
    dwg__Fail(DWG_ERR_WRITE, -1);
    return 0;
  }
  long at = dwg__Tell(ctx->output);
  if (at < 0 || !dwg_FileWriteBytes(slot, dwg__SecondHeaderBegin, 16)) return 0;
  /* The body repeats the file head: a reader walks it field by field to
  ** the check value, and checks from the offset the first field gives. */
  uint8_t head[DWG__HEAD];
  dwg__R13MakeHead(save, save->codepage, head);
  dwg_BitsBeginSection(slot, (uint32_t)at);
  dwg_BitsWriteLong((uint32_t)at);
  dwg_BitsWriteBytes(dwg__SecondHeaderFixed, sizeof dwg__SecondHeaderFixed);
  dwg_BitsWriteByte(head[0x0B]);
  dwg_BitsWriteByte(head[0x0C]);
  dwg_BitsWriteShort((uint16_t)(head[0x11] | head[0x12] << 8));
  dwg__BitsWriteRawShort((uint16_t)(head[0x13] | head[0x14] << 8));
  dwg_BitsWriteShort(DWG_LOCATORS);
  for (int i = 0; i < DWG_LOCATORS; i++) {
    dwg_BitsWriteByte(head[DWG__HEAD_LOCATORS + 9 * i]);
    dwg_BitsWriteLong(save->locators[i].seeker);
    dwg_BitsWriteLong(save->locators[i].size);
  }
  dwg_BitsWriteShort(14);
  dwg_WriteHandleRecord(code0, 0);
  for (int i = DWG_R13_BLOCK_CONTROL; i <= DWG_R13_VPENTHDR_CONTROL; i++)
    dwg_WriteHandleRecord(&save->handles[i], (uint8_t)(i + 1));
  dwg_WriteHandleRecord(&save->handles[DWG_R13_NAMED_DICT], 11);
  dwg_WriteHandleRecord(code12, 12);
  dwg_WriteHandleRecord(code13, 13);
  uint8_t *data;
  uint32_t n;
  if (!dwg_BitsTakeSection(slot, &data, &n)) return 0;
  /* Size (the bytes plus 6: from the size field through the check
  ** value), the bytes, the check value over both. */
  uint8_t *block = (uint8_t *)dwg_Alloc(n + 6);
  if (!block) {
    dwg_Free(data);
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  uint32_t size = n + 6;
  for (int i = 0; i < 4; i++) block[i] = (uint8_t)(size >> (8 * i));
  memcpy(block + 4, data, n);
  uint16_t check = dwg_Crc16(DWG__CHECK_SEED, block, n + 4);
  block[n + 4] = (uint8_t)check;
  block[n + 5] = (uint8_t)(check >> 8);
  int16_t ok = dwg_FileWriteBytes(slot, block, n + 6) && dwg_FileWriteBytes(slot, dwg__SecondHeaderEnd, 16);
  dwg_Free(block);
  dwg_Free(data);
  return ok;
}

int16_t dwg_CopyStreamToFile(dwg_StreamData *data, FILE *file, int32_t length)
{
  if (length <= 0) return 1;
  dwg_Stream *s = dwg_StreamOpenRead(data);
  if (!s) {
    dwg__Fail(data ? DWG_ERR_MEMORY : DWG_ERR_DAMAGED, -1);
    return 0;
  }
  uint8_t *piece = dwg_State->work4;
  int16_t ok = 1;
  for (int32_t left = length; left > 0 && ok;) {
    int16_t n = left < DWG_COPY_PIECE ? (int16_t)left : DWG_COPY_PIECE;
    long at = ftell(file);
    if (!dwg_StreamRead(s, piece, n)) {
      dwg__Fail(DWG_ERR_DAMAGED, -1);  /* the stream ran dry */
      ok = 0;
    } else if (fwrite(piece, 1, (size_t)n, file) != (size_t)n) {
      dwg__FailSystem(DWG_ERR_WRITE, at);
      ok = 0;
    }
    left -= n;
  }
  dwg_StreamClose(s);
  return ok;
}

int16_t dwg_WriteImageSection(dwg_Slot drawing, dwg_Slot output)
{
  dwg_DrawingContext *dctx = dwg_Context(drawing);
  dwg_DrawingContext *octx = dwg_Context(output);
  dwg_R13Save *save = dwg__Save(output);
  FILE *f = octx ? octx->output : nullptr;
  if (!save || !f || !dwg_State) {
    dwg__Fail(DWG_ERR_WRITE, -1);
    return 0;
  }
  /* The entries: the header data, then each image present. */
  struct { uint8_t code; dwg_StreamData *data; int32_t length; long place; long start; } e[3] = {};
  int count = 0;
  e[count++] = {1, nullptr, DWG__IMAGE_HEAD, 0, 0};
  for (int i = 0; i < 2; i++) {
    if (!dctx || !(dctx->image_flags & (1 << i))) continue;
    e[count++] = {(uint8_t)(2 + i), dctx->drawing_streams[i], dwg_StreamDataLength(dctx->drawing_streams[i]), 0, 0};
  }
  long at = dwg__Tell(f);
  if (at < 0) return 0;
  save->image_seeker = (uint32_t)at;
  uint8_t n = (uint8_t)count;
  if (!dwg_FileWriteBytes(output, dwg__ImageBegin, 16) || !dwg_FileWrite4(output, 0) ||
      !dwg_FileWriteBytes(output, &n, 1))
    return 0;
  for (int i = 0; i < count; i++) {
    e[i].place = ftell(f) + 1;
    if (!dwg_FileWriteBytes(output, &e[i].code, 1) || !dwg_FileWrite4(output, 0) ||
        !dwg_FileWrite4(output, (uint32_t)e[i].length))
      return 0;
  }
  static const uint8_t zeros[DWG__IMAGE_HEAD] = {};
  e[0].start = ftell(f);
  if (!dwg_FileWriteBytes(output, zeros, DWG__IMAGE_HEAD)) return 0;
  for (int i = 1; i < count; i++) {
    e[i].start = ftell(f);
    if (!dwg_CopyStreamToFile(e[i].data, f, e[i].length)) return 0;
  }
  if (!dwg_FileWriteBytes(output, dwg__ImageEnd, 16)) return 0;
  long end = dwg__Tell(f);
  if (end < 0) return 0;
  /* The size counts from behind the size field to the end sentinel's
  ** end; each entry's start is the offset of its data. */
  long size_at = at + 16;
  if (!dwg__Seek(f, size_at) || !dwg_FileWrite4(output, (uint32_t)(end - size_at - 4))) return 0;
  for (int i = 0; i < count; i++)
    if (!dwg__Seek(f, e[i].place) || !dwg_FileWrite4(output, (uint32_t)e[i].start)) return 0;
  return dwg__Seek(f, end);
}
