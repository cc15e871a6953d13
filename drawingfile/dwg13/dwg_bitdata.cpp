/*
** dwg_bitdata.cpp -- the extended data and graphics data of a release-13
** object, written from the streams the records keep them in.
*/
#include <cstring>

#include "drawingfile/dwg13/dwg13_int.h"

#define DWG__GFX_HEAD 8
#define DWG__GFX_PIECE 256

/* The u32 at p, low byte first. */
static uint32_t dwg__Get4(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

int16_t dwg_BitsWriteGraphics(dwg_StreamData *graphics)
{
  dwg_BitWriter *w = dwg__Writer();
  if (!w) return -1;
  int32_t total = dwg_StreamDataLength(graphics);
  dwg_Stream *s = dwg_StreamOpenRead(graphics);
  if (!s || total < DWG__GFX_HEAD) {
    /* Nothing to copy (or no room to read it): an empty block, so the
    ** object stays readable; a stream that cannot be opened fails it. */
    if (!s && total >= DWG__GFX_HEAD) w->refused = 1;
    dwg_StreamClose(s);
    int16_t a = dwg_BitsWriteRawLong(DWG__GFX_HEAD), b = dwg_BitsWriteRawLong(DWG__GFX_HEAD);
    int16_t c = dwg_BitsWriteRawLong(0);
    return a < 0 || b < 0 || c < 0 || w->refused ? -1 : 1;
  }
  /* The records behind the head, each opening with its length (which
  ** counts itself); a length that cannot be ends the count. */
  uint32_t records = 0;
  for (int32_t at = DWG__GFX_HEAD; at + 4 <= total;) {
    uint8_t len[4];
    dwg_StreamSeek(s, at);
    dwg_StreamRead(s, len, 4);
    uint32_t n = dwg__Get4(len);
    if (n < 4 || n > (uint32_t)(total - at)) break;
    records++;
    at += (int32_t)n;
  }
  int16_t rc = 1;
  if (dwg_BitsWriteRawLong((uint32_t)total) < 0) rc = -1;
  if (dwg_BitsWriteRawLong((uint32_t)total) < 0) rc = -1;
  if (dwg_BitsWriteRawLong(records) < 0) rc = -1;
  dwg_StreamSeek(s, DWG__GFX_HEAD);
  uint8_t piece[DWG__GFX_PIECE];
  for (int32_t left = total - DWG__GFX_HEAD; left > 0;) {
    int16_t n = left < DWG__GFX_PIECE ? (int16_t)left : DWG__GFX_PIECE;
    dwg_StreamRead(s, piece, n);
    if (dwg_BitsWriteBytes(piece, n) < 0) rc = -1;
    left -= n;
  }
  dwg_StreamClose(s);
  return rc;
}

/* Little-endian bytes of the value held in memory at p (n bytes). */
static void dwg__PutLE(uint8_t *out, const uint8_t *p, int n)
{
  uint64_t v = 0;
  memcpy(&v, p, (size_t)n);  /* the value as the host holds it */
  for (int i = 0; i < n; i++) out[i] = (uint8_t)(v >> (8 * i));
}

int32_t dwg__XdataEncodeR13(const dwg_XdataItem *item, uint8_t *out, uint32_t room)
{
  uint8_t tmp[4 + DWG_XDATA_VALUE];
  const uint8_t *v = item->value;
  uint32_t n = 0;
  tmp[n++] = (uint8_t)(item->code - 1000);
  switch (item->code) {
  case 1000: {  /* length byte, two bytes 0 and 12, the characters */
    size_t len = strnlen((const char *)v, 255);
    tmp[n++] = (uint8_t)len;
    tmp[n++] = 0;
    tmp[n++] = 12;
    memcpy(tmp + n, v, len);
    n += (uint32_t)len;
    break;
  }
  case 1002:  /* 0 opens a list, 1 closes it */
    tmp[n++] = v[0] == '{' ? 0 : 1;
    break;
  case 1003: case 1005:  /* a handle, as the item holds it */
    memcpy(tmp + n, v, 8);
    n += 8;
    break;
  case 1004: {
    uint32_t len = item->length < 255 ? item->length : 255;
    tmp[n++] = (uint8_t)len;
    memcpy(tmp + n, v, len);
    n += len;
    break;
  }
  case 1010: case 1011: case 1012: case 1013:
    for (int i = 0; i < 3; i++, n += 8) dwg__PutLE(tmp + n, v + 8 * i, 8);
    break;
  case 1040: case 1041: case 1042:
    dwg__PutLE(tmp + n, v, 8);
    n += 8;
    break;
  case 1070:
    dwg__PutLE(tmp + n, v, 2);
    n += 2;
    break;
  case 1071:
    dwg__PutLE(tmp + n, v, 4);
    n += 4;
    break;
  default:  /* 1001 opens an application block; other codes carry nothing */
    return 0;
  }
  if (n > room) return -1;
  memcpy(out, tmp, n);
  return (int32_t)n;
}

/* The extended data being written: the application block gathered in
** work buffer 1 and the bytes the object's extended data takes so far. */
typedef struct dwg__XdataBlock {
  dwg_Handle app;
  uint8_t open;                     /* an application block is open */
  uint8_t full;                     /* its items did not fit the buffer */
  uint8_t dropped;                  /* something was left out */
  uint32_t k;                       /* bytes gathered */
  uint32_t taken;                   /* bytes of the blocks written */
  int16_t rc;
} dwg__XdataBlock;

/* Writes the open block when it holds bytes and the reader's buffer can
** take it (its size, the application's H, the bytes, and the closing 0
** behind everything), else leaves it out. */
static void dwg__XdataClose(dwg__XdataBlock *x)
{
  if (!x->open || x->k == 0) return;
  uint32_t need = 2 + 1 + dwg_HandleLength(&x->app) + x->k;
  if (x->full || x->taken + need + 2 > DWG_WORK_SMALL) {
    x->dropped = 1;
  } else {
    if (dwg_BitsWriteShort((uint16_t)x->k) < 0) x->rc = -1;
    if (dwg_BitsWriteHandle(&x->app, 0x50) < 0) x->rc = -1;
    if (dwg_BitsWriteBytes(dwg_State->work1, (int32_t)x->k) < 0) x->rc = -1;
    x->taken += need;
  }
  x->k = 0;
  x->full = 0;
}

int16_t dwg_BitsWriteXdata(dwg_StreamData *xdata, dwg_Slot slot)
{
  (void)slot;
  dwg_BitWriter *w = dwg__Writer();
  if (!w) return -1;
  dwg__XdataBlock x = {};
  x.rc = 1;
  dwg_Stream *s = xdata ? dwg_StreamOpenRead(xdata) : nullptr;
  if (xdata && !s) w->refused = 1;  /* no memory: the object fails */
  dwg_XdataItem item;
  int32_t saved_error = dwg_ErrorCode;
  int64_t saved_offset = dwg_ErrorOffset;
  while (s && dwg_ReadXdataItem(s, &item)) {
    if (item.code == 1001) {
      dwg__XdataClose(&x);
      memcpy(x.app.b, item.value, 8);
      x.open = 1;
      continue;
    }
    if (!x.open) {  /* an item of no application */
      x.dropped = 1;
      continue;
    }
    int32_t n = dwg__XdataEncodeR13(&item, dwg_State->work1 + x.k, DWG_WORK_SMALL - x.k);
    if (n < 0) x.full = 1;
    if (n == 0) x.dropped = 1;  /* a code with no release-13 form */
    if (n > 0) x.k += (uint32_t)n;
  }
  /* A damaged item ends the data; the save goes on with what was read. */
  if (dwg_ErrorCode != saved_error) {
    x.dropped = 1;
    dwg__Fail(saved_error, saved_offset);
  }
  dwg__XdataClose(&x);
  dwg_StreamClose(s);
  if (dwg_BitsWriteShort(0) < 0) x.rc = -1;
  if (x.dropped) dwg_Notice(DWG_NOTICE_XDATA_DROPPED);
  return w->refused ? -1 : x.rc;
}
