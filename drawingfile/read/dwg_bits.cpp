/*
** dwg_bits.cpp -- the release-13 bit reader: bit-coded values read most
** significant bit first from the object in work buffer 3, a chunk at a
** time, every read checked against the object's data.
**
** A read that passes the object's end, or a count or length that cannot
** be, fails the object once (error 205 and the file offset); the value and
** every later value of the object read as 0.
*/
#include <cstring>

#include "drawingfile/core/dwg_int.h"
#include "drawingfile/read/dwg_read_int.h"

#define DWG__CHUNK 32768

static dwg_BitState dwg__noBits;   /* the cursor when no object is read */

dwg_BitState *dwg__Bits(void)
{
  if (dwg_State && dwg_State->bits) return dwg_State->bits;
  dwg__noBits.failed = 1;
  return &dwg__noBits;
}

/* Bytes of the object before the chunk in the buffer. */
static uint64_t dwg__ChunkStart(const dwg_BitState *b)
{
  if (b->chunk_index == 0) return 0;
  return b->first_chunk + (uint64_t)DWG__CHUNK * (uint32_t)(b->chunk_index - 1);
}

uint64_t dwg__BitsAt(const dwg_BitState *b) { return dwg__ChunkStart(b) * 8 + b->bit; }

uint64_t dwg__BitsLeft(const dwg_BitState *b)
{
  uint64_t used = dwg__ChunkStart(b) * 8 + b->bit;
  uint64_t all = (uint64_t)b->object_size * 8;
  return b->failed || used >= all ? 0 : all - used;
}

/* The file offset of a byte of the object's data. */
static int64_t dwg__FileOffset(const dwg_BitState *b, uint64_t byte)
{
  return (int64_t)b->object_offset + 2 + (b->two_units ? 2 : 0) + (int64_t)byte;
}

uint32_t dwg_BitsPosition(void)
{
  const dwg_BitState *b = dwg__Bits();
  return (uint32_t)dwg__FileOffset(b, dwg__ChunkStart(b) + b->bit / 8);
}

dwg_BitState *dwg__Begin(void)
{
  dwg_BitState *b = dwg__Bits();
  b->mark = dwg__ChunkStart(b) * 8 + b->bit;
  return b;
}

int16_t dwg__BitsFailAt(dwg_BitState *b, int64_t offset)
{
  if (!b->failed && b != &dwg__noBits) dwg__Fail(DWG_ERR_DAMAGED, b->in_memory ? -1 : offset);
  b->failed = 1;
  return 0;
}

int16_t dwg__BitsFail(dwg_BitState *b) { return dwg__BitsFailAt(b, dwg__FileOffset(b, b->mark / 8)); }

int16_t dwg_BitsFailed(void) { return dwg__Bits()->failed; }

/* Loads the next chunk of the object from the drawing's file: 1, or 0
** (the object failed). */
static int16_t dwg__BitsRefill(dwg_BitState *b)
{
  dwg_DrawingContext *ctx = dwg_Context(dwg_State->bits_slot);
  if (b->in_memory || b->chunk_index + 1 >= b->chunk_count || !ctx || !ctx->file)
    return dwg__BitsFail(b);
  b->chunk_index++;
  uint64_t at = b->data_offset + dwg__ChunkStart(b);
  b->bit = 0;
  b->chunk_bytes = DWG__CHUNK;
  if (at > INT32_MAX || dwg_FileSeek(ctx->file, (int32_t)at, 0) != 0) return dwg__BitsFail(b);
  dwg_FileRead(dwg_State->work3, 1, DWG__CHUNK, ctx->file);
  b->data = dwg_State->work3;
  if (ctx->file->eof) return dwg__BitsFail(b);
  /* The file goes back to the next object, where the frame left it. */
  dwg_FileSeek(ctx->file, (int32_t)(b->data_offset + b->object_size + 2), 0);
  return 1;
}

/* The next n bits (1 to 32), most significant first. */
static uint32_t dwg__Take(dwg_BitState *b, int n)
{
  if (b->failed) return 0;
  if ((uint64_t)n > dwg__BitsLeft(b)) return dwg__BitsFail(b);
  uint64_t in_chunk = (uint64_t)b->chunk_bytes * 8 - b->bit;
  if ((uint64_t)n <= in_chunk) {
    uint32_t first = b->bit >> 3, skip = b->bit & 7;
    uint32_t bytes = (skip + (uint32_t)n + 7) >> 3;
    uint64_t acc = 0;
    for (uint32_t i = 0; i < bytes; i++) acc = acc << 8 | b->data[first + i];
    b->bit += (uint32_t)n;
    acc >>= bytes * 8 - skip - (uint32_t)n;
    return (uint32_t)(acc & (n == 32 ? 0xFFFFFFFFull : ((1ull << n) - 1)));
  }
  /* Across the end of the chunk: bit by bit. */
  uint32_t v = 0;
  for (int i = 0; i < n; i++) {
    if (b->bit == b->chunk_bytes * 8 && !dwg__BitsRefill(b)) return 0;
    v = v << 1 | ((b->data[b->bit >> 3] >> (7 - (b->bit & 7))) & 1);
    b->bit++;
  }
  return v;
}

/* n raw bytes, little-endian, as one number. */
static uint64_t dwg__TakeLE(dwg_BitState *b, int n)
{
  uint64_t v = 0;
  for (int i = 0; i < n; i++) v |= (uint64_t)dwg__Take(b, 8) << (8 * i);
  return v;
}

uint8_t dwg_BitsReadBit(void) { return (uint8_t)dwg__Take(dwg__Begin(), 1); }
uint8_t dwg_BitsReadRawChar(void) { return (uint8_t)dwg__Take(dwg__Begin(), 8); }
uint16_t dwg_BitsReadRawShort(void) { return (uint16_t)dwg__TakeLE(dwg__Begin(), 2); }
uint32_t dwg_BitsReadRawLong(void) { return (uint32_t)dwg__TakeLE(dwg__Begin(), 4); }

uint16_t dwg_BitsReadShort(void)
{
  dwg_BitState *b = dwg__Begin();
  switch (dwg__Take(b, 2)) {
  case 0: return (uint16_t)dwg__TakeLE(b, 2);
  case 1: return (uint16_t)dwg__Take(b, 8);
  case 2: return 0;
  default: return b->failed ? 0 : 256;
  }
}

uint32_t dwg_BitsReadLong(void)
{
  dwg_BitState *b = dwg__Begin();
  uint32_t prefix = dwg__Take(b, 2);
  if (prefix & 2) return 0;
  return prefix == 1 ? dwg__Take(b, 8) : (uint32_t)dwg__TakeLE(b, 4);
}

uint32_t dwg_BitsReadLongTo(uint32_t *out) { return *out = dwg_BitsReadLong(); }

/* Eight raw bytes as a double. */
static double dwg__RawDouble(dwg_BitState *b)
{
  uint64_t bits = dwg__TakeLE(b, 8);
  double d;
  memcpy(&d, &bits, 8);
  return d;
}

void dwg_BitsReadRawDouble(double *out) { *out = dwg__RawDouble(dwg__Begin()); }

void dwg_BitsReadDouble(double *out)
{
  dwg_BitState *b = dwg__Begin();
  uint32_t prefix = dwg__Take(b, 2);
  if (prefix & 2) {
    *out = 0.0;
  } else if (prefix == 1) {
    *out = b->failed ? 0.0 : 1.0;
  } else {
    *out = dwg__RawDouble(b);
    if (dwg_IsTinyReal(out)) *out = 0.0;  /* zero, -0.0 and subnormals */
  }
}

void dwg_BitsReadPoint3(double out[3])
{
  for (int i = 0; i < 3; i++) dwg_BitsReadDouble(&out[i]);
}

void dwg_BitsReadBytes(void *out, uint16_t n)
{
  dwg_BitState *b = dwg__Begin();
  uint8_t *p = (uint8_t *)out;
  if ((uint64_t)n * 8 > dwg__BitsLeft(b)) {
    dwg__BitsFail(b);
    memset(p, 0, n);
    return;
  }
  /* On a byte boundary whole runs are copied straight from the chunk;
  ** off it, byte by byte. */
  uint16_t i = 0;
  while (i < n && !b->failed) {
    if ((b->bit & 7) != 0) {
      p[i++] = (uint8_t)dwg__Take(b, 8);
      continue;
    }
    if (b->bit == b->chunk_bytes * 8 && !dwg__BitsRefill(b)) break;
    uint32_t run = b->chunk_bytes - (b->bit >> 3);
    if (run > (uint32_t)(n - i)) run = n - i;
    memcpy(p + i, b->data + (b->bit >> 3), run);
    b->bit += run * 8;
    i = (uint16_t)(i + run);
  }
  if (i < n) memset(p + i, 0, n - i);
}

void dwg_BitsRead16Bytes(void *out) { dwg_BitsReadBytes(out, 16); }

int16_t dwg__BitsReadTV(char *out, uint32_t size, bool cut, bool *was_cut)
{
  dwg_BitState *b = dwg__Begin();
  uint64_t start = b->mark;
  uint16_t n = dwg_BitsReadShort();
  b->mark = start;
  *was_cut = false;
  if (size > 0) out[0] = '\0';
  if (b->failed || size == 0) return 0;
  if ((uint64_t)n * 8 > dwg__BitsLeft(b) || (!cut && (uint32_t)n + 1 > size)) return dwg__BitsFail(b);
  uint16_t keep = (uint32_t)n < size ? n : (uint16_t)(size - 1);
  dwg_BitsReadBytes(out, keep);
  out[keep] = '\0';
  if (keep < n) {
    dwg_BitsSkipBytes(n - keep);
    *was_cut = true;
  }
  return !b->failed;
}

int16_t dwg_BitsReadText(char *out, uint32_t size)
{
  bool was_cut;
  return dwg__BitsReadTV(out, size, false, &was_cut);
}

int16_t dwg__ReadTextCut(char *out, uint32_t size)
{
  bool was_cut;
  int16_t ok = dwg__BitsReadTV(out, size, true, &was_cut);
  if (was_cut) dwg__ReadCut(dwg__BitsSlot());
  return ok;
}

/* An H: the code into *code, the handle into out; its byte count. */
static uint8_t dwg__ReadH(dwg_Handle *out, uint8_t *code)
{
  dwg_BitState *b = dwg__Begin();
  uint8_t head = (uint8_t)dwg__Take(b, 8);
  uint8_t n = head & 15;
  *code = head >> 4;
  *out = dwg_Handle{};
  if (n > 8) {
    dwg__BitsFail(b);
    return 0;
  }
  uint64_t v = 0;
  for (uint8_t i = 0; i < n; i++) v = v << 8 | dwg__Take(b, 8);
  *out = dwg_HandleMake(v);
  return b->failed ? 0 : n;
}

uint8_t dwg_BitsReadHandle(dwg_Handle *out)
{
  uint8_t code;
  return dwg__ReadH(out, &code);
}

uint8_t dwg_BitsReadHandleRef(dwg_HandleRef *out)
{
  uint8_t code;
  uint8_t n = dwg__ReadH(&out->handle, &code);
  if (code >= 2 && code <= 6) out->code = (uint8_t)(code - 2);
  return n;
}

/* The handle an H of code and n bytes v names against base. */
static dwg_Handle dwg__Resolve(const dwg_Handle *base, const dwg_Handle *v, uint8_t code, uint8_t n)
{
  uint64_t b = dwg_HandleValue(base), value = dwg_HandleValue(v);
  if (dwg_BitsFailed()) return dwg_Handle{};
  if (code >= 2 && code <= 5) return *v;  /* absolute; no bytes: the null handle */
  if (n == 0) return dwg_HandleMake(code < 8 ? b + 1 : b - 1);
  return dwg_HandleMake(code == 12 ? b - value : b + value);
}

void dwg_BitsReadRelHandle(const dwg_Handle *base, dwg_Handle *out)
{
  dwg_Handle v;
  uint8_t code;
  uint8_t n = dwg__ReadH(&v, &code);
  *out = dwg__Resolve(base, &v, code, n);
}

void dwg_BitsReadRefHandle(const dwg_Handle *base, dwg_Handle *out)
{
  dwg_Handle v;
  uint8_t code;
  uint8_t n = dwg__ReadH(&v, &code);
  bool relative = code == 6 || code == 8 || code == 10 || code == 12;
  *out = relative ? dwg__Resolve(base, &v, code, n) : dwg_BitsFailed() ? dwg_Handle{} : v;
}

void dwg_BitsReadHandles3(const dwg_Handle *base, dwg_Handle *out)
{
  dwg_BitState *b = dwg__Bits();
  dwg_Handle first, second, third;
  dwg_BitsReadRelHandle(base, &first);
  for (uint32_t i = 0, n = b->reactors; i < n && !b->failed; i++) dwg_BitsReadRelHandle(base, &second);
  dwg_BitsReadRelHandle(base, &second);
  dwg_BitsReadRelHandle(base, &third);
  *out = first;
  if (b != &dwg__noBits) {
    b->handles[0] = second;
    b->handles[1] = third;
  }
}

void dwg_BitsCountHandles(uint32_t *count)
{
  dwg_BitState *b = dwg__Bits();
  dwg_Handle h;
  /* The owner, the reactors the frame counts, the extension dictionary. */
  dwg_BitsReadHandle(&h);
  for (uint32_t i = 0, r = b->reactors; i < r && !b->failed; i++) dwg_BitsReadHandle(&h);
  dwg_BitsReadHandle(&h);
  uint32_t n = *count;
  for (uint32_t i = 0; i < n && !b->failed; i++) {
    dwg_BitsReadHandle(&h);
    if (dwg_HandleIsNull(&h)) (*count)--;
  }
}

void dwg_BitsSkipBits(int32_t n)
{
  dwg_BitState *b = dwg__Begin();
  if (n < 0 || (uint64_t)n > dwg__BitsLeft(b)) {
    dwg__BitsFail(b);
    return;
  }
  uint64_t left = (uint64_t)n;
  while (left > 0 && !b->failed) {
    uint64_t in_chunk = (uint64_t)b->chunk_bytes * 8 - b->bit;
    if (in_chunk == 0) {
      dwg__BitsRefill(b);
      continue;
    }
    uint64_t step = left < in_chunk ? left : in_chunk;
    b->bit += (uint32_t)step;
    left -= step;
  }
}

int16_t dwg__BitsSeek(dwg_BitState *b, uint64_t at)
{
  if (b->failed || at > (uint64_t)b->object_size * 8) return dwg__BitsFail(dwg__Begin());
  uint64_t here = dwg__BitsAt(b);
  if (at >= here) {
    dwg_BitsSkipBits((int32_t)(at - here));
    return !b->failed;
  }
  uint64_t start = dwg__ChunkStart(b) * 8;
  if (at >= start) {
    b->bit = (uint32_t)(at - start);
    return 1;
  }
  /* Back into an earlier chunk of a long object: that chunk read again. */
  dwg_DrawingContext *ctx = dwg_Context(dwg_State->bits_slot);
  if (b->in_memory || !ctx || !ctx->file) return dwg__BitsFail(b);
  uint64_t byte = at / 8;
  b->chunk_index = byte < b->first_chunk ? 0 : (int32_t)(1 + (byte - b->first_chunk) / DWG__CHUNK);
  b->chunk_bytes = b->chunk_index == 0 ? b->first_chunk : DWG__CHUNK;
  uint64_t from = b->data_offset + dwg__ChunkStart(b);
  if (from > INT32_MAX || dwg_FileSeek(ctx->file, (int32_t)from, 0) != 0) return dwg__BitsFail(b);
  dwg_FileRead(dwg_State->work3, 1, (int32_t)b->chunk_bytes, ctx->file);
  b->data = dwg_State->work3;
  if (ctx->file->eof) return dwg__BitsFail(b);
  dwg_FileSeek(ctx->file, (int32_t)(b->data_offset + b->object_size + 2), 0);
  b->bit = (uint32_t)(at - dwg__ChunkStart(b) * 8);
  return 1;
}

void dwg_BitsSkipBytes(int32_t n)
{
  if (n < 0 || n > INT32_MAX / 8) {
    dwg__BitsFail(dwg__Begin());
    return;
  }
  dwg_BitsSkipBits(n * 8);
}

void dwg__BitsOverBuffer(dwg_Slot slot, const uint8_t *data, uint32_t size, uint32_t at)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_State) return;
  dwg_BitState *b = &ctx->bits;
  memset(b, 0, sizeof *b);
  /* The offset of the data less the two bytes an object's size takes, so
  ** that a failure names the file offset of the value. */
  b->object_offset = at - 2;
  b->data_offset = at;
  b->chunk_count = 1;
  b->object_size = b->first_chunk = b->chunk_bytes = size;
  b->data = data;
  dwg_State->bits = b;
  dwg_State->bits_slot = slot;
}

dwg_Slot dwg__BitsSlot(void) { return dwg_State ? dwg_State->bits_slot : 0; }
