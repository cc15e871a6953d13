/*
** dwg_readutil.cpp -- what the record readers of DWG files share: the
** reading notices to the host, the cut of a text too long for its field
** (counted, and told to the host), handle references against the
** object's own handle, the move to an object's handle data, and the
** positioning at an object of a given type.
*/
#include <cstring>

#include "drawingfile/read/dwg_read_int.h"

void dwg__ReadNotice(dwg_DrawingContext *ctx, int16_t notice, const dwg_Handle *handle, int64_t offset,
                     uint16_t kind, uint64_t value)
{
  if (!dwg_State || (ctx && ctx->read.quiet)) return;
  if (!dwg_State->notice) return;
  dwg_State->notice_handle = handle ? *handle : dwg_Handle{};
  dwg_State->notice_offset = offset;
  dwg_State->notice_kind = kind;
  dwg_State->notice_value = value;
  dwg_State->notice(notice);
  dwg_State->notice_handle = dwg_Handle{};
  dwg_State->notice_offset = -1;
  dwg_State->notice_kind = 0;
  dwg_State->notice_value = 0;
}

void dwg__ReadCut(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return;
  ctx->read.cuts++;
  /* The object being read, when a release-13 object is. */
  const dwg_BitState *b = dwg_State ? dwg_State->bits : nullptr;
  int64_t at = b && b == &ctx->bits && !b->in_memory ? (int64_t)b->object_offset : -1;
  /* A class record, read from the classes section whole: its own byte. */
  if (ctx->read.class_at) at = ctx->read.class_at;
  dwg__ReadNotice(ctx, DWG_NOTICE_READ_CUT, nullptr, at);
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

