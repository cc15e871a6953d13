/*
** dwg_streamitem.cpp -- typed items on memory streams: numbers, points,
** counted texts, extended-data items, the record parts of the record
** families, graphics records, and the loading of a block into the bit
** reader.
*/
#include <cstring>

#include "drawingfile/core/dwg_int.h"

/* Values are little-endian on every host. */
static void dwg__Put(uint8_t *out, uint64_t v, int n)
{
  // Low byte first, with bits above n bytes dropped: 0x1234 with n = 2 gives 34 12.
  for (int i = 0; i < n; i++, v >>= 8) out[i] = (uint8_t)v;
}

static uint64_t dwg__Get(const uint8_t *in, int n)
{
  uint64_t v = 0;
  // Starts at the highest byte so that each shift makes room for the next lower one: 34 12 gives
  // 0x1234.
  for (int i = n - 1; i >= 0; i--) v = v << 8 | in[i];
  return v;
}

static int16_t dwg__WriteValue(dwg_Stream *s, uint64_t v, int n)
{
  uint8_t b[8];
  dwg__Put(b, v, n);
  return dwg_StreamWrite(s, b, (int16_t)n);
}

/* n bytes of a value, 0 (and the value 0) when the stream lacks them. */
static int16_t dwg__ReadValue(dwg_Stream *s, uint64_t *v, int n)
{
  uint8_t b[8] = {0};
  int16_t ok = dwg_StreamRead(s, b, (int16_t)n);
  *v = ok ? dwg__Get(b, n) : 0;
  return ok;
}

static int16_t dwg__WriteReals(dwg_Stream *s, const double *v, int n)
{
  for (int i = 0; i < n; i++) {
    uint64_t bits;
    // The bit pattern is copied, not converted, so the real comes back exactly.
    memcpy(&bits, &v[i], 8);
    if (!dwg__WriteValue(s, bits, 8)) return 0;
  }
  return 1;
}

static int16_t dwg__ReadReals(dwg_Stream *s, double *out, int n)
{
  int16_t ok = 1;
  for (int i = 0; i < n; i++) {
    uint64_t bits;
    // The read stands before && ok, so the loop goes on after a failure and the missing reals
    // become 0.0.
    ok = dwg__ReadValue(s, &bits, 8) && ok;
    memcpy(&out[i], &bits, 8);
  }
  return ok;
}

int16_t dwg_StreamReadLong(dwg_Stream *s, int32_t *out)
{
  uint64_t v;
  // The cast through uint32_t below keeps the bit pattern, so FF FF FF FF reads as -1.
  int16_t ok = dwg__ReadValue(s, &v, 4);
  *out = (int32_t)(uint32_t)v;
  return ok;
}

int16_t dwg_StreamWriteLong(dwg_Stream *s, int32_t value) { return dwg__WriteValue(s, (uint32_t)value, 4); }

int16_t dwg_StreamReadShort(dwg_Stream *s, int16_t *out)
{
  uint64_t v;
  int16_t ok = dwg__ReadValue(s, &v, 2);
  *out = (int16_t)(uint16_t)v;
  return ok;
}

int16_t dwg_StreamWriteShort(dwg_Stream *s, int16_t value) { return dwg__WriteValue(s, (uint16_t)value, 2); }
int16_t dwg_StreamReadReal(dwg_Stream *s, double *out) { return dwg__ReadReals(s, out, 1); }
int16_t dwg_StreamWriteReal(dwg_Stream *s, double value) { return dwg__WriteReals(s, &value, 1); }
int16_t dwg_StreamReadPoint(dwg_Stream *s, double out[3]) { return dwg__ReadReals(s, out, 3); }
int16_t dwg_StreamWritePoint(dwg_Stream *s, const double point[3]) { return dwg__WriteReals(s, point, 3); }

/* Writes n bytes of any length, in pieces a stream write takes. */
static int16_t dwg__WriteLong(dwg_Stream *s, const void *bytes, size_t n)
{
  const uint8_t *p = (const uint8_t *)bytes;
  while (n > 0) {
    // dwg_StreamWrite takes a signed 16-bit count, at most 32767; 40000 bytes go as 16384, 16384
    // and 7232.
    int16_t piece = n > 16384 ? 16384 : (int16_t)n;
    if (!dwg_StreamWrite(s, p, piece)) return 0;
    p += piece;
    n -= (size_t)piece;
  }
  return 1;
}

/* Reads and drops n bytes: 1, or 0 when the stream lacks them. */
static int16_t dwg__Skip(dwg_Stream *s, uint32_t n)
{
  uint8_t scratch[256];
  while (n > 0) {
    int16_t piece = n > sizeof scratch ? (int16_t)sizeof scratch : (int16_t)n;
    if (!dwg_StreamRead(s, scratch, piece)) return 0;
    n -= (uint32_t)piece;
  }
  return 1;
}

int16_t dwg_StreamWriteCountedText(dwg_Stream *s, const char *text)
{
  size_t n = strlen(text);
  // The count in front is a signed 16-bit value, and the reader refuses a negative one. A longer
  // text is refused before a byte is written, so the stream stays as it was.
  if (n > INT16_MAX) {
    dwg__Fail(DWG_ERR_TOO_LARGE, -1);
    return 0;
  }
  return dwg_StreamWriteShort(s, (int16_t)n) && dwg__WriteLong(s, text, n);
}

int16_t dwg_StreamReadCountedText(dwg_Stream *s, char *out, uint32_t size)
{
  int16_t n = 0;
  if (size > 0) out[0] = '\0';
  if (!dwg_StreamReadShort(s, &n)) return 0;
  // The NUL needs a byte too: with size 10 a count of 9 fits and 10 is refused.
  if (n < 0 || (uint32_t)n >= size) {
    /* Read past, so that the stream stays in step; refused. */
    if (n > 0) dwg__Skip(s, (uint32_t)n);
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  if (n > 0 && !dwg_StreamRead(s, out, n)) {
    // A short read may have filled part of out, so it is emptied again.
    out[0] = '\0';
    return 0;
  }
  out[n] = '\0';
  return 1;
}

/* ---- Extended-data items ----------------------------------------------- */

#define DWG__XDATA_HEAD 8

/* The value length an item of this group code is written with, -1 when
** the value does not fit the item that reads it back. */
static int32_t dwg__XdataLength(const dwg_XdataItem *item)
{
  switch (item->code) {
  case 1000: {
    // A text with no NUL within DWG_XDATA_VALUE bytes gives n equal to that limit and is refused,
    // as the reader keeps the last byte for the NUL.
    size_t n = strnlen((const char *)item->value, DWG_XDATA_VALUE);
    return n < DWG_XDATA_VALUE ? (int32_t)n : -1;
  }
  case 1001: case 1003: case 1005: case 1040: case 1041: case 1042:
    return 8;
  case 1002:
    return 1;
  case 1010: case 1011: case 1012: case 1013:
    return 24;
  case 1070:
    return 2;
  case 1071:
    return 4;
  default:
    // Only here does the caller's item->length count, so it must be set beforehand; code 1004
    // comes this way.
    return item->length <= DWG_XDATA_VALUE ? item->length : -1;
  }
}

int16_t dwg_WriteXdataItem(dwg_Stream *s, dwg_XdataItem *item)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_WRITE_STREAM;
    return 0;
  }
  int32_t n = dwg__XdataLength(item);
  if (n < 0) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  // The caller's item is changed: length now holds the byte count worked out above, whatever it
  // held before.
  item->length = (uint16_t)n;
  uint8_t head[DWG__XDATA_HEAD];
  // The head is 8 bytes: code, length, then the 4 reserved bytes. An item of code 1070 starts 2E
  // 04 02 00.
  dwg__Put(head, item->code, 2);
  dwg__Put(head + 2, item->length, 2);
  memcpy(head + 4, item->reserved, 4);
  return dwg_StreamWrite(s, head, DWG__XDATA_HEAD) && dwg_StreamWrite(s, item->value, (int16_t)n);
}

int16_t dwg_ReadXdataItem(dwg_Stream *s, dwg_XdataItem *item)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_READ_STREAM;
    return 0;
  }
  uint8_t head[DWG__XDATA_HEAD];
  if (!dwg_StreamRead(s, head, DWG__XDATA_HEAD)) return 0;
  uint16_t code = (uint16_t)dwg__Get(head, 2), n = (uint16_t)dwg__Get(head + 2, 2);
  /* A text keeps room for its NUL. */
  uint32_t room = code == 1000 ? DWG_XDATA_VALUE - 1 : DWG_XDATA_VALUE;
  if (n > room) {
    // The value is read past so that the next call finds the next item's head; the caller's item
    // is not touched.
    dwg__Skip(s, n);
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  // Bytes of a longer value read earlier into the same item must not show behind a shorter one.
  memset(item->value, 0, DWG_XDATA_VALUE);
  if (n > 0 && !dwg_StreamRead(s, item->value, (int16_t)n)) return 0;
  // Set only after the value has been read, so a failed read leaves the old code and length,
  // though value has changed by then.
  item->code = code;
  memcpy(item->reserved, head + 4, 4);
  if (code == 1000) item->value[n] = 0;
  // Only code 1004 hands its length back; for the codes it lists, dwg__XdataLength needs none.
  item->length = code == 1004 ? n : 0;
  return 1;
}

/* ---- Record parts -------------------------------------------------------- */

static int16_t dwg__WritePart(dwg_Stream *s, const void *in, int n)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_WRITE_STREAM;
    return 0;
  }
  return dwg_StreamWrite(s, in, (int16_t)n);
}

static int16_t dwg__ReadReals3(dwg_Stream *s, double *out, int n)
{
  // n counts reals, not points: 3 for a point, 1 for a single real.
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_READ_STREAM;
    return 0;
  }
  return dwg__ReadReals(s, out, n);
}

static int16_t dwg__WriteReals3(dwg_Stream *s, const double *in, int n)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_WRITE_STREAM;
    return 0;
  }
  return dwg__WriteReals(s, in, n);
}

/* Points (three reals) and single reals of the record families. */
#define DWG__REALS(read, write, n)                                                     \
  int16_t read(dwg_Stream *s, double *out) { return dwg__ReadReals3(s, out, n); }     \
  int16_t write(dwg_Stream *s, const double *in) { return dwg__WriteReals3(s, in, n); }
// Each line defines a reader and a writer; the last number is how many reals one call moves, 24
// bytes for 3 and 8 for 1.
DWG__REALS(dwg_ReadLeaderPoint, dwg_WriteLeaderPoint, 3)
DWG__REALS(dwg_ReadSplineControlPoint, dwg_WriteSplineControlPoint, 3)
DWG__REALS(dwg_ReadSplineFitPoint, dwg_WriteSplineFitPoint, 3)
DWG__REALS(dwg_ReadSplineKnot, dwg_WriteSplineKnot, 1)
DWG__REALS(dwg_ReadSplineWeight, dwg_WriteSplineWeight, 1)
DWG__REALS(dwg_ReadMlineSegParam, dwg_WriteMlineSegParam, 1)
DWG__REALS(dwg_ReadMlineFillParam, dwg_WriteMlineFillParam, 1)

/* 16-bit counts of the record families. */
#define DWG__COUNT(read, write)                                                         \
  int16_t read(dwg_Stream *s, int16_t *out)                                            \
  {                                                                                     \
    if (!s) return dwg_ErrorCode = DWG_ERR_NO_READ_STREAM, 0;                           \
    return dwg_StreamReadShort(s, out);                                                 \
  }                                                                                     \
  int16_t write(dwg_Stream *s, const int16_t *in)                                      \
  {                                                                                     \
    if (!s) return dwg_ErrorCode = DWG_ERR_NO_WRITE_STREAM, 0;                          \
    return dwg_StreamWriteShort(s, *in);                                                \
  }
DWG__COUNT(dwg_ReadMlineSegCount, dwg_WriteMlineSegCount)
DWG__COUNT(dwg_ReadMlineFillCount, dwg_WriteMlineFillCount)

int16_t dwg_ReadPoint(dwg_Stream *s, double out[3]) { return dwg__ReadReals3(s, out, 3); }
// element must point to at least 16 bytes, which are written as they lie in memory.
int16_t dwg_WriteMlineStyleElement(dwg_Stream *s, const void *element) { return dwg__WritePart(s, element, 16); }

int16_t dwg_SkipReal(dwg_Stream *s)
{
  double scratch;
  return dwg__ReadReals3(s, &scratch, 1);
}

int16_t dwg_WriteText(dwg_Stream *s, const char *text)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_WRITE_STREAM;
    return 0;
  }
  // Neither a count nor a NUL is written, so a reader must find the end in another way;
  // dwg_StreamWriteCountedText stores the length.
  return dwg__WriteLong(s, text, strlen(text));
}

int16_t dwg_WriteTextLine(dwg_Stream *s, const char *text)
{
  return dwg_WriteText(s, text) && dwg_StreamWrite(s, "\r\n", 2);
}

/* ---- Graphics records ----------------------------------------------------- */

int16_t dwg_ReadPaddedText(dwg_Stream *s, char *out, uint32_t size)
{
  // used counts the bytes taken from the stream, with the NUL, and decides the padding; kept
  // counts those stored in out.
  uint32_t used = 0, kept = 0;
  uint8_t c;
  while (dwg_StreamGetByte(s, &c)) {
    used++;
    if (c == 0) break;
    // Text that does not fit is still read up to its NUL, so the stream stays in step while out
    // gets the cut text.
    if (kept + 1 < size) out[kept++] = (char)c;
  }
  if (size > 0) out[kept] = '\0';
  // Texts fill whole groups of 4 bytes: "ABCDE" takes 6 with its NUL and 2 more are skipped, "ABC"
  // takes 4 and nothing is skipped.
  if (used % 4) dwg__Skip(s, 4 - used % 4);
  return 1;
}

int16_t dwg_GfxReadShorts(dwg_Stream *s, int16_t *out, uint16_t count)
{
  int16_t ok = 1;
  for (uint16_t i = 0; i < count; i++) ok = dwg_StreamReadShort(s, &out[i]) && ok;
  // An odd count is followed by 2 bytes of padding: 3 shorts take 6 bytes and 8 are read.
  if (count % 2) ok = dwg__Skip(s, 2) && ok;
  return ok;
}

int16_t dwg_GfxReadLongs(dwg_Stream *s, int32_t *out, uint16_t count)
{
  int16_t ok = 1;
  for (uint16_t i = 0; i < count; i++) ok = dwg_StreamReadLong(s, &out[i]) && ok;
  return ok;
}

int16_t dwg_GfxSkipLongs(dwg_Stream *s, uint16_t n) { return dwg__Skip(s, 4u * n); }
int16_t dwg_GfxReadPoints(dwg_Stream *s, double (*out)[3], uint16_t n)
{
  // The points are one unbroken run of 3 * n reals, so out must have room for n rows.
  return dwg__ReadReals(s, &out[0][0], 3 * n);
}
int16_t dwg_GfxSkipPoints(dwg_Stream *s, uint16_t n) { return dwg__Skip(s, 24u * n); }
int16_t dwg_GfxReadLong(dwg_Stream *s, int32_t *out) { return dwg_StreamReadLong(s, out); }

/* The fields of each kind: P point, R real, L long, T text, D a long
** dropped, F a long dropped that sets the flag when not 0, N a long where
** -1 and -2 stand for 32767 and 32766. */
static const char *dwg__GfxFields(int32_t kind)
{
  // A string's letters must fit the arrays of dwg_GraphicsRecord, since the reader takes the next
  // entry for each letter. The widest use here is 4 points, 3 reals and 2 texts in kind 11, and 2
  // longs in kind 8.
  switch (kind) {
  case 2: return "PRP";
  case 3: return "PPP";
  case 4: return "PRPPRL";
  case 5: return "PPPL";
  case 6: case 7: case 9: case 14: case 16: case 19: case 20: return "L";
  case 8: return "LL";
  case 10: return "PPPRRRT";
  case 11: return "PPPTLFRRRPDTD";
  case 12: case 13: return "PP";
  case 18: return "N";
  default: return "";
  }
}

int16_t dwg_ReadGraphicsRecord(dwg_Stream *s, dwg_GraphicsRecord *r)
{
  if (!s || s->remaining <= 0) return 0;
  memset(r, 0, sizeof *r);
  int32_t size, v;
  // size is read to get past it and not used; the fields follow from kind alone.
  int16_t ok = dwg_StreamReadLong(s, &size) && dwg_StreamReadLong(s, &r->kind);
  int points = 0, reals = 0, longs = 0, texts = 0;
  // Stops at the first field that fails; those read before it stay in r.
  for (const char *f = dwg__GfxFields(r->kind); ok && *f; f++) {
    switch (*f) {
    case 'P': ok = dwg_StreamReadPoint(s, r->points[points++]); break;
    case 'R': ok = dwg_StreamReadReal(s, &r->reals[reals++]); break;
    case 'T': ok = dwg_ReadPaddedText(s, r->texts[texts++], DWG_GFX_TEXT); break;
    case 'L': ok = dwg_StreamReadLong(s, &r->longs[longs++]); break;
    case 'D': ok = dwg_StreamReadLong(s, &v); break;
    case 'F':
      ok = dwg_StreamReadLong(s, &v);
      r->flag = v != 0;
      break;
    case 'N':
      ok = dwg_StreamReadLong(s, &v);
      r->longs[longs++] = v == -1 ? 32767 : v == -2 ? 32766 : v;
      break;
    }
  }
  return ok;
}

/* ---- Bits from a stream --------------------------------------------------- */

#define DWG__BITS_MAX 65504

int16_t dwg_BitsFromStream(dwg_Slot slot, dwg_StreamData *block)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!block) {
    dwg_ErrorCode = DWG_ERR_NO_READ_STREAM;
    return 0;
  }
  // The whole block has to fit in work3, so DWG__BITS_MAX must not be larger than
  // DWG_OBJECT_BUFFER.
  if (block->total > DWG__BITS_MAX) {
    dwg_ErrorCode = DWG_ERR_BITS_TOO_LONG;
    return 0;
  }
  if (!ctx || !dwg_State) return 0;
  dwg_Stream *s = dwg_StreamOpenRead(block);
  if (!s) return 0;
  int32_t n = block->total;
  for (int32_t at = 0; at < n; at += DWG_WORK_SMALL) {
    // Taken in pieces because the count of dwg_StreamRead is 16-bit: a block near the limit of
    // 65504 would not fit one call.
    int32_t piece = n - at < DWG_WORK_SMALL ? n - at : DWG_WORK_SMALL;
    dwg_StreamRead(s, dwg_State->work3 + at, (int16_t)piece);
  }
  dwg_StreamClose(s);
  dwg_BitState *b = &ctx->bits;
  memset(b, 0, sizeof *b);
  b->in_memory = 1;
  b->chunk_count = 1;
  b->object_size = b->first_chunk = b->chunk_bytes = (uint32_t)n;
  // The reader points into the shared work3 and has no copy: the next call, for whichever slot,
  // overwrites these bytes, so they must be used before then.
  b->data = dwg_State->work3;
  dwg_State->bits = b;
  dwg_State->bits_slot = slot;
  return 1;
}
