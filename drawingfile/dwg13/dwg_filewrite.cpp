/*
** dwg_filewrite.cpp -- raw writes to an output slot's file, each checked:
** a failed write sets error 210 with the file offset where it failed.
*/
#include <cerrno>

#include "drawingfile/core/dwg_int.h"

int16_t dwg_FileWriteBytes(dwg_Slot slot, const void *bytes, uint32_t n)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  FILE *f = ctx ? ctx->output : nullptr;
  if (!f) {
    dwg__Fail(DWG_ERR_WRITE, -1);
    return 0;
  }
  if (n == 0) return 1;
  /* The offset is taken only after a failure, so that a write costs no
  ** call to the system: where the failed write began. */
  size_t done = fwrite(bytes, 1, n, f);
  if (done != n) {
    int err = errno;
    long at = ftell(f);
    errno = err;
    dwg__FailSystem(DWG_ERR_WRITE, at >= 0 ? at - (long)done : -1);
    return 0;
  }
  return 1;
}

int16_t dwg_FileWrite2(dwg_Slot slot, uint16_t value)
{
  uint8_t b[2] = {(uint8_t)value, (uint8_t)(value >> 8)};
  return dwg_FileWriteBytes(slot, b, 2);
}

/* Low byte first on every host: the order the file wants. */
static void dwg__Put4(uint8_t *b, uint32_t v)
{
  for (int i = 0; i < 4; i++) b[i] = (uint8_t)(v >> (8 * i));
}

int16_t dwg_FileWrite4(dwg_Slot slot, uint32_t value)
{
  uint8_t b[4];
  dwg__Put4(b, value);
  return dwg_FileWriteBytes(slot, b, 4);
}

int16_t dwg_FileWrite8(dwg_Slot slot, uint32_t first, uint32_t second)
{
  uint8_t b[8];
  dwg__Put4(b, first);
  dwg__Put4(b + 4, second);
  return dwg_FileWriteBytes(slot, b, 8);
}
