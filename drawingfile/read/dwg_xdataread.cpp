/*
** dwg_xdataread.cpp -- extended data on reading: the raw bytes a record
** reader left in work buffer 1 parsed item by item into the library's
** extended-data items, in a new stream of the record.  Application and
** layer values name records that may not have been read yet: each is
** written as an 8-byte placeholder and noted as a pending reference of
** the drawing, which the open resolves once the whole file is read.
**
** Every value is taken inside the bytes the reader gave (and, in a
** release-13 record, inside its application block): an item that would
** pass them ends the data there.
*/
#include <cstring>

#include "drawingfile/read/dwg_open_int.h"

/* The bytes of the buffer the parser may read: the length the reader
** gave, never more than the buffer. */
static uint32_t dwg__XdataEnd(void)
{
  uint32_t n = dwg_State->xdata_length;
  return n < DWG_WORK_SMALL ? n : DWG_WORK_SMALL;
}

void dwg__XdataParseBegin(dwg_Slot slot)
{
  (void)slot;
  dwg_State->xdata_cursor = 0;
  dwg_State->xdata_block_left = 0;
}

/* n bytes at the cursor into out (null: passed over): 1, or 0 when they
** pass the data or the application block. */
static int16_t dwg__XdataTake(void *out, uint32_t n, bool r13)
{
  uint32_t at = dwg_State->xdata_cursor;
  if ((uint64_t)at + n > dwg__XdataEnd()) return 0;
  if (r13) {
    if (n > dwg_State->xdata_block_left) return 0;
    dwg_State->xdata_block_left -= n;
  }
  if (out) memcpy(out, dwg_State->work1 + at, n);
  dwg_State->xdata_cursor = at + n;
  return 1;
}

static uint32_t dwg__LE(const uint8_t *p, int n)
{
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = v << 8 | p[i];
  return v;
}

/* A little-endian double; one whose exponent field is zero reads +0.0. */
static int16_t dwg__XdataDouble(uint8_t *out, bool r13)
{
  uint8_t b[8] = {0};
  if (!dwg__XdataTake(b, 8, r13)) return 0;
  uint64_t bits = 0;
  for (int i = 7; i >= 0; i--) bits = bits << 8 | b[i];
  double d;
  memcpy(&d, &bits, 8);
  if (dwg_IsTinyReal(&d)) d = 0.0;
  memcpy(out, &d, 8);
  return 1;
}

/* The next application block of a release-13 record: its handle as a
** 1001 item.  0 at the closing size 0 or when the block passes the data. */
static int16_t dwg__XdataBlockHead(dwg_XdataItem *item)
{
  uint8_t size[2] = {0}, head = 0;
  if (!dwg__XdataTake(size, 2, false)) return 0;
  uint32_t s = dwg__LE(size, 2);
  if (s == 0 || !dwg__XdataTake(&head, 1, false)) return 0;
  uint32_t n = head & 15;
  uint8_t bytes[8] = {0};
  if (n > 8 || !dwg__XdataTake(bytes + 8 - n, n, false)) return 0;
  dwg_State->xdata_block_left = s;
  item->code = 1001;
  memcpy(dwg_State->xdata_handle.b, bytes, 8);
  dwg_State->xdata_index = 0;
  return 1;
}

int16_t dwg__XdataParseNext(dwg_Slot slot, dwg_XdataItem *item)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_State) return 0;
  bool r13 = ctx->version >= DWG_VERSION_R13;
  memset(item, 0, sizeof *item);
  if (r13 && dwg_State->xdata_block_left == 0) return dwg__XdataBlockHead(item);
  uint8_t c;
  if (!dwg__XdataTake(&c, 1, r13)) return 0;
  item->code = (uint16_t)(1000 + c);
  uint8_t *v = item->value;
  uint8_t b[8] = {0};
  int16_t ok = 1;
  switch (item->code) {
  case 1000: {
    uint8_t n = 0;
    ok = dwg__XdataTake(&n, 1, r13) && (!r13 || dwg__XdataTake(nullptr, 2, r13)) && dwg__XdataTake(v, n, r13);
    break;
  }
  case 1001: case 1003:
    if (item->code == 1003 && r13) {
      ok = dwg__XdataTake(dwg_State->xdata_handle.b, 8, r13);
    } else {
      ok = dwg__XdataTake(b, 2, r13);
      dwg_State->xdata_index = (uint16_t)dwg__LE(b, 2);
      dwg_State->xdata_handle = dwg_HandleMake(dwg_State->xdata_index);
    }
    break;
  case 1002:
    ok = dwg__XdataTake(b, 1, r13);
    v[0] = b[0] == 0 ? '{' : '}';
    break;
  case 1004: {
    uint8_t n = 0;
    ok = dwg__XdataTake(&n, 1, r13) && dwg__XdataTake(v, n, r13);
    item->length = n;
    break;
  }
  case 1005:
    ok = dwg__XdataTake(v, 8, r13);
    break;
  case 1010: case 1011: case 1012: case 1013:
    ok = dwg__XdataDouble(v, r13) && dwg__XdataDouble(v + 8, r13) && dwg__XdataDouble(v + 16, r13);
    break;
  case 1040: case 1041: case 1042:
    ok = dwg__XdataDouble(v, r13);
    break;
  case 1070: {
    ok = dwg__XdataTake(b, 2, r13);
    int16_t s = (int16_t)dwg__LE(b, 2);
    memcpy(v, &s, 2);
    break;
  }
  case 1071: {
    ok = dwg__XdataTake(b, 4, r13);
    int32_t l = (int32_t)dwg__LE(b, 4);
    memcpy(v, &l, 4);
    break;
  }
  default:
    break;
  }
  return ok;
}

/* ---- Pending references ----------------------------------------------------- */

/* The head of a pending reference in the reference stream; the target
** follows it (older files: the u16 index; release 13: the 8-byte handle).
** The position is 32 bits: one record's items can pass 65535 bytes. */
typedef struct dwg__XdataRef {
  uint8_t kind;                     /* 0 application, 1 layer */
  dwg_StreamData *block;
  uint32_t position;
} dwg__XdataRef;

int16_t dwg__XdataRefsBegin(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 0;
  if (ctx->xdata_ref_writer) return 1;
  ctx->xdata_refs = dwg_StreamDataNew();
  ctx->xdata_ref_writer = ctx->xdata_refs ? dwg_StreamOpenWrite(ctx->xdata_refs) : nullptr;
  ctx->xdata_ref_count = 0;
  if (ctx->xdata_ref_writer) return 1;
  dwg_StreamDataFree(ctx->xdata_refs);
  ctx->xdata_refs = nullptr;
  return 0;
}

int16_t dwg__XdataRefAdd(dwg_Slot slot, uint8_t kind, dwg_StreamData *block, uint32_t position)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->xdata_ref_writer) return 0;
  dwg__XdataRef ref;
  memset(&ref, 0, sizeof ref);
  ref.kind = kind;
  ref.block = block;
  ref.position = position;
  dwg_Stream *s = ctx->xdata_ref_writer;
  int16_t ok = dwg_StreamWrite(s, &ref, sizeof ref);
  if (ok && ctx->version >= DWG_VERSION_R13)
    ok = dwg_StreamWrite(s, dwg_State->xdata_handle.b, 8);
  else if (ok)
    ok = dwg_StreamWrite(s, &dwg_State->xdata_index, 2);
  if (ok) ctx->xdata_ref_count++;
  return ok;
}

void dwg__XdataRefsFree(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return;
  if (ctx->xdata_ref_writer) dwg_StreamClose(ctx->xdata_ref_writer);
  ctx->xdata_ref_writer = nullptr;
  dwg_StreamDataFree(ctx->xdata_refs);
  ctx->xdata_refs = nullptr;
  ctx->xdata_ref_count = 0;
}

int16_t dwg_ReadXdataToStream(dwg_Slot slot, dwg_StreamData **out)
{
  *out = nullptr;
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_State) return 0;
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = block ? dwg_StreamOpenWrite(block) : nullptr;
  if (!s) {
    dwg_StreamDataFree(block);
    return 0;
  }
  dwg__XdataParseBegin(slot);
  dwg_XdataItem item;
  int16_t ok = 1;
  while (ok && dwg__XdataParseNext(slot, &item)) {
    if (item.code == 1001 || item.code == 1003) {
      /* The value stands behind the item's 8-byte head. */
      uint32_t position = (uint32_t)dwg_StreamLength(s) + 8;
      ok = dwg__XdataRefsBegin(slot) && dwg__XdataRefAdd(slot, item.code == 1003, block, position);
      memset(item.value, 0, 8);
    }
    if (ok) ok = dwg_WriteXdataItem(s, &item);
  }
  if (ok) ok = dwg_StreamCloseWrite(s);
  if (!ok) {
    dwg_StreamClose(s);
    dwg_StreamDataFree(block);
    return 0;
  }
  *out = block;
  return 1;
}

/* ---- Resolution ------------------------------------------------------------------ */

/* The record a target names: older files by place, release 13 by handle
** (the handle when such a record is in the drawing). */
static dwg_Handle dwg__ResolveTarget(dwg_Slot slot, uint8_t kind, const uint8_t *target)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (ctx->version >= DWG_VERSION_R13) {
    dwg_Handle h;
    memcpy(h.b, target, 8);
    auto *node = (dwg_ListNode *)dwg_IndexFind(slot, &h);
    int list = kind ? DWG_LIST_LAYER : DWG_LIST_APPID;
    return node && node->owner == ctx->lists[list] ? h : dwg_Handle{};
  }
  uint16_t index;
  memcpy(&index, target, 2);
  const dwg_OpenState *o = dwg__Opening(slot);
  return o ? dwg__PlaceHandle(o, kind ? DWG__PLACES_LAYER : DWG__PLACES_APPID, index) : dwg_Handle{};
}

int16_t dwg__ResolveXdataRefs(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->xdata_ref_writer) return 1;
  dwg_Stream *w = ctx->xdata_ref_writer;
  ctx->xdata_ref_writer = nullptr;
  if (!dwg_StreamCloseWrite(w)) dwg_StreamClose(w);
  dwg_Stream *s = dwg_StreamOpenRead(ctx->xdata_refs);
  if (!s) {
    dwg__XdataRefsFree(slot);
    return 0;
  }
  int16_t target_size = ctx->version >= DWG_VERSION_R13 ? 8 : 2;
  dwg__XdataRef ref;
  uint8_t target[8];
  for (uint32_t i = 0; i < ctx->xdata_ref_count; i++) {
    if (!dwg_StreamRead(s, &ref, sizeof ref)) break;
    if (!dwg_StreamRead(s, target, target_size)) break;
    dwg_Handle h = dwg__ResolveTarget(slot, ref.kind, target);
    dwg_StreamDataPatch(ref.block, (int32_t)ref.position, h.b, 8);
  }
  dwg_StreamClose(s);
  dwg_StreamDataFree(ctx->xdata_refs);
  ctx->xdata_refs = nullptr;
  ctx->xdata_ref_count = 0;
  return 1;
}
