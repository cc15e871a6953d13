/*
** dwg_handlelist.cpp -- the table-begin service of the DWG readers: the
** entry handles of a release-13 table's control object collected into a
** handle stream (each handle as its length byte and significant bytes),
** from which each record read takes the next one; for the older forms the
** file positioned at the table's first record.  And the table-begin
** entries of the reading callbacks.
*/
#include "drawingfile/read/dwg_read_int.h"

void dwg__EndTable(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (ctx) {
    ctx->read.old_table = -1;
    ctx->read.records_left = 0;
  }
  if (!dwg_State || !dwg_State->object_stream) return;
  dwg_Stream *s = dwg_State->object_stream;
  dwg_StreamData *block = s->block;
  dwg_StreamClose(s);
  dwg_StreamDataFree(block);
  dwg_State->object_stream = nullptr;
}

/* Appends a handle as its length byte and significant bytes. */
static int16_t dwg__WriteListHandle(dwg_Stream *s, const dwg_Handle *h)
{
  uint8_t n = dwg_HandleLength(h);
  return dwg_StreamPutByte(s, n) && (n == 0 || dwg_StreamWrite(s, h->b + 8 - n, n));
}

int16_t dwg_OpenHandleList(dwg_Slot slot, uint32_t offset, const dwg_Handle *control, int32_t count)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || !dwg_State) return 0;
  dwg__EndTable(slot);
  dwg_ReadState *rs = &ctx->read;
  if (ctx->version < DWG_VERSION_R13) {
    if (count > 0 && (offset > (uint32_t)ctx->file->length || dwg_FileSeek(ctx->file, (int32_t)offset, 0) != 0)) {
      dwg__Fail(DWG_ERR_DAMAGED, offset);
      return 0;
    }
    rs->records_left = count > 0 ? (uint32_t)count : 0;
    return 1;
  }
  if (!dwg__SeekOrFail(slot, control, ctx->map.map_offset)) return 0;
  rs->list_control = dwg_FileTell(ctx->file);
  if (dwg__PeekObjectAt(slot, control) < 0) return 0;
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = block ? dwg_StreamOpenWrite(block) : nullptr;
  int16_t ok = s != nullptr;
  dwg_BitState *b = dwg__Bits();
  /* The first count entries that name a record; null entries (a deleted
  ** record, the VPORT control's extra one) are passed over. */
  for (int32_t found = 0; ok && found < count && dwg__BitsLeft(b) >= 8;) {
    dwg_Handle h;
    dwg_BitsReadRelHandle(control, &h);
    if (b->failed) break;
    if (dwg_HandleIsNull(&h)) continue;
    ok = dwg__WriteListHandle(s, &h);
    found++;
  }
  if (s && !dwg_StreamCloseWrite(s)) {
    dwg_StreamClose(s);
    ok = 0;
  }
  dwg_Stream *r = ok ? dwg_StreamOpenRead(block) : nullptr;
  if (!r) {
    dwg_StreamDataFree(block);
    if (!b->failed) dwg__Fail(DWG_ERR_MEMORY, rs->list_control);
    return 0;
  }
  dwg_State->object_stream = r;
  return !b->failed;
}

int16_t dwg_TableNextHandle(dwg_Slot slot, dwg_Handle *handle)
{
  *handle = dwg_Handle{};
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_State || !dwg_State->object_stream) return 0;
  if (dwg_ReadStreamHandle(slot, handle)) return 1;
  if (dwg_HandleIsNull(handle)) return 0;
  dwg__Fail(DWG_ERR_DAMAGED, ctx->read.list_control);
  return -1;
}

/* A table's begin: its handle list from its file area, control handle
** and count. */
static int16_t dwg__StartTable(dwg_Slot slot, int table)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_SideRecords || !dwg_SideRecords[slot]) return 0;
  dwg_ReadState *rs = &ctx->read;
  bool r13 = ctx->version >= DWG_VERSION_R13;
  int32_t count = (int32_t)(r13 ? rs->counts[table] : rs->tables[table].count);
  int16_t ok = dwg_OpenHandleList(slot, rs->tables[table].first, &dwg_SideRecords[slot]->controls[table], count);
  rs->old_table = (int8_t)table;
  return ok;
}

int16_t dwg_StartDimstyleTable(dwg_Slot slot) { return dwg__StartTable(slot, DWG_OT_DIMSTYLE); }
int16_t dwg_StartLayerTable(dwg_Slot slot) { return dwg__StartTable(slot, DWG_OT_LAYER); }
int16_t dwg_StartLtypeTable(dwg_Slot slot) { return dwg__StartTable(slot, DWG_OT_LTYPE); }
int16_t dwg_StartAppidTable(dwg_Slot slot) { return dwg__StartTable(slot, DWG_OT_APPID); }
int16_t dwg_StartStyleTable(dwg_Slot slot) { return dwg__StartTable(slot, DWG_OT_STYLE); }
int16_t dwg_StartUcsTable(dwg_Slot slot) { return dwg__StartTable(slot, DWG_OT_UCS); }
int16_t dwg_StartViewTable(dwg_Slot slot) { return dwg__StartTable(slot, DWG_OT_VIEW); }
int16_t dwg_StartVportTable(dwg_Slot slot) { return dwg__StartTable(slot, DWG_OT_VPORT); }
