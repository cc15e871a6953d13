/*
** dwg_rawread.cpp -- raw values read from a drawing's file at its
** position, the copy of a stretch of the file into a memory stream, and
** the record read cursor of the pre-R13 readers with the values taken at
** it.  The cursor carries the end of its record: a take that would pass
** it reads 0 and marks the record as overrun.
*/
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

#define DWG__COPY_PIECE 8192

void dwg__FileSkip(dwg_FileEntry *file, int32_t n)
{
  while (n > 0 && dwg_State && !file->eof) {
    int32_t piece = n < DWG_WORK_LARGE ? n : DWG_WORK_LARGE;
    dwg_FileRead(dwg_State->work4, 1, piece, file);
    n -= piece;
  }
}

/* The cache's byte reader takes the byte from the loaded page and stamps
** the page for its least-recently-used choice. */
uint8_t dwg__FileByte(dwg_FileEntry *file) { return (uint8_t)dwg_FileGetc(file); }

/* n little-endian bytes at the file's position; 0 when the file ends
** before them (its end flag tells). */
static uint64_t dwg__FileLE(dwg_Slot slot, int n)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file) return 0;
  uint8_t b[8];
  dwg_FileRead(b, 1, n, ctx->file);
  if (ctx->file->eof) return 0;
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = v << 8 | b[i];
  return v;
}

uint16_t dwg__FileRawShort(dwg_Slot slot) { return (uint16_t)dwg__FileLE(slot, 2); }

int32_t dwg__FileRawLong(dwg_Slot slot) { return (int32_t)(uint32_t)dwg__FileLE(slot, 4); }

double dwg__FileRawDouble(dwg_Slot slot)
{
  uint64_t bits = dwg__FileLE(slot, 8);
  double d;
  memcpy(&d, &bits, 8);
  return dwg_IsTinyReal(&d) ? 0.0 : d;
}

int16_t dwg__FileCopyToStream(dwg_Slot slot, dwg_StreamData *block, int32_t offset, int32_t length)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || !block || !dwg_State) return 0;
  dwg_Stream *s = dwg_StreamOpenWrite(block);
  if (!s) return 0;
  int16_t ok = 1;
  if (length > 0) {
    if (offset < 0 || (int64_t)offset + length > ctx->file->length || dwg_FileSeek(ctx->file, offset, 0) != 0) {
      dwg__Fail(DWG_ERR_DAMAGED, offset);
      ok = 0;
    }
    while (ok && length > 0) {
      int32_t piece = length < DWG__COPY_PIECE ? length : DWG__COPY_PIECE;
      dwg_FileRead(dwg_State->work4, 1, piece, ctx->file);
      if (ctx->file->eof) {
        dwg__Fail(DWG_ERR_DAMAGED, dwg_FileTell(ctx->file));
        ok = 0;
      } else {
        ok = dwg_StreamWrite(s, dwg_State->work4, (int16_t)piece);
      }
      length -= piece;
    }
  }
  if (!dwg_StreamCloseWrite(s)) {
    dwg_StreamClose(s);
    ok = 0;
  }
  return ok;
}

/* ---- The record read cursor ---------------------------------------------- */

void dwg_SetReadCursor(const uint8_t *at, uint32_t n)
{
  if (!dwg_State) return;
  dwg_State->read_cursor = at;
  dwg_State->read_end = at + n;
  dwg_State->read_overflow = 0;
}

/* The cursor's next n bytes, or null (the record overrun) when fewer
** remain. */
static const uint8_t *dwg__Take(uint32_t n)
{
  if (!dwg_State || !dwg_State->read_cursor) return nullptr;
  if ((uint64_t)(dwg_State->read_end - dwg_State->read_cursor) < n) {
    dwg_State->read_overflow = 1;
    dwg_State->read_cursor = dwg_State->read_end;
    return nullptr;
  }
  const uint8_t *p = dwg_State->read_cursor;
  dwg_State->read_cursor += n;
  return p;
}

static uint64_t dwg__TakeLE(uint32_t n)
{
  const uint8_t *p = dwg__Take(n);
  uint64_t v = 0;
  if (p)
    for (int i = (int)n - 1; i >= 0; i--) v = v << 8 | p[i];
  return v;
}

uint8_t dwg__TakeByte(void) { return (uint8_t)dwg__TakeLE(1); }
uint16_t dwg__TakeShort(void) { return (uint16_t)dwg__TakeLE(2); }
uint32_t dwg__TakeLong(void) { return (uint32_t)dwg__TakeLE(4); }

void dwg__TakeBytes(void *out, uint32_t n)
{
  const uint8_t *p = dwg__Take(n);
  if (p)
    memcpy(out, p, n);
  else
    memset(out, 0, n);
}

double dwg_TakeDouble(void)
{
  uint64_t bits = dwg__TakeLE(8);
  double d;
  memcpy(&d, &bits, 8);
  /* A zero exponent field (zero, -0.0, a subnormal) reads as +0.0. */
  return dwg_IsTinyReal(&d) ? 0.0 : d;
}

void dwg_TakePoint2d(double *point)
{
  for (int i = 0; i < 2; i++) point[i] = dwg_TakeDouble();
}

void dwg_TakePoint3d(double *point)
{
  for (int i = 0; i < 3; i++) point[i] = dwg_TakeDouble();
}

int16_t dwg_TakeText(char *dest, uint32_t size)
{
  uint16_t n = dwg__TakeShort();
  const uint8_t *p = dwg__Take(n);
  if (size == 0) return 0;
  dest[0] = '\0';
  if (!p || dwg_State->read_overflow) return 0;
  uint32_t keep = n < size ? n : size - 1;
  memcpy(dest, p, keep);
  dest[keep] = '\0';
  if (keep < n) dwg__ReadCut(dwg_State->read_slot);
  return 1;
}
