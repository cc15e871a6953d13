/*
** dwg_readutil.cpp -- what the record readers of DWG files share: the cut
** of a text too long for its field (counted, and told to the host once
** an open), handle references against the object's own handle, the move
** to an object's handle data, and the positioning at an object of a
** given type.
*/
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

void dwg__ReadCut(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return;
  ctx->read.cuts++;
  dwg__NoticeOnce(ctx, DWG_NOTICE_READ_CUT);
}

void dwg__ReadRef(const dwg_Handle *self, dwg_Handle *out) { dwg_BitsReadRelHandle(self, out); }

int16_t dwg__BitsToHandles(void)
{
  dwg_BitState *b = dwg__Begin();
  if (b->failed) return 0;
  uint64_t at = dwg__BitsAt(b);
  if (at > b->size_bits) return dwg__BitsFail(b);
  dwg_BitsSkipBits((int32_t)(b->size_bits - at));
  return !b->failed;
}

int16_t dwg__SeekOrFail(dwg_Slot slot, const dwg_Handle *handle, int64_t place)
{
  if (dwg_SeekObject(slot, handle)) return 1;
  dwg__Fail(DWG_ERR_DAMAGED, place);
  return 0;
}

int32_t dwg__ObjectOfType(dwg_Slot slot, int32_t type, dwg_Handle *handle, uint8_t *has_xdata)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  uint8_t xdata = 0;
  if (!has_xdata) has_xdata = &xdata;
  if (!ctx || !ctx->file) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  int32_t at = dwg_FileTell(ctx->file);
  int32_t t = dwg_ReadObjectHeader(slot, handle, has_xdata, 0, nullptr);
  if (t < 0) return 0;
  if (t != type) {
    /* The end of the object data, or an object of another kind, where
    ** this one was to stand. */
    dwg__Fail(DWG_ERR_DAMAGED, at);
    return 0;
  }
  return t;
}

