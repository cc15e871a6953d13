/*
** dwg_bitwrite.cpp -- the release-13 bit writer's values: bits, bit-coded
** shorts, longs and doubles, raw bytes and texts, written most significant
** bit first into the output buffer, full buffers moving to the chunk list.
*/
#include <cstring>

#include "drawingfile/dwg13/dwg13_int.h"

#define DWG__BUFFER_BITS ((uint32_t)DWG_BITS_BUFFER * 8)

dwg_BitWriter *dwg__Writer(void) { return dwg_State ? dwg_State->writer : nullptr; }

uint64_t dwg__BitsPosition(const dwg_BitWriter *w)
{
  return (uint64_t)(uint16_t)w->buffers * DWG__BUFFER_BITS + w->bit;
}

/* The buffer is full: it moves to the chunk list and the writer starts
** over at its first byte.  1, or -1 (the object fails at its end). */
static int16_t dwg__BitsFlush(dwg_BitWriter *w)
{
  int16_t rc = 1;
  if (!dwg_ListAppendBytes(dwg_State->work2, DWG_BITS_BUFFER, w->chunks)) {
    w->refused = 1;
    rc = -1;
  }
  w->buffers++;
  w->bit = 0;
  return rc;
}

int16_t dwg__BitsPut(dwg_BitWriter *w, uint64_t v, int n)
{
  uint8_t *buf = dwg_State->work2;
  int16_t rc = 1;
  while (n > 0) {
    if (w->bit == DWG__BUFFER_BITS && dwg__BitsFlush(w) < 0) rc = -1;
    uint32_t byte = w->bit >> 3, used = w->bit & 7;
    if (used == 0) buf[byte] = 0;  /* a byte is zero when the writer enters it */
    int room = 8 - (int)used;
    int take = n < room ? n : room;
    uint32_t part = (uint32_t)(v >> (n - take)) & ((1u << take) - 1);
    buf[byte] = (uint8_t)(buf[byte] | part << (room - take));
    w->bit += (uint32_t)take;
    n -= take;
  }
  return rc;
}

/* The writer in use for a value, or null. */
static dwg_BitWriter *dwg__W(void)
{
  dwg_BitWriter *w = dwg__Writer();
  return w && dwg_State->work2 ? w : nullptr;
}

int16_t dwg_BitsWriteBit(uint8_t bit)
{
  dwg_BitWriter *w = dwg__W();
  return w ? dwg__BitsPut(w, bit ? 1 : 0, 1) : -1;
}

int16_t dwg_BitsWriteByte(uint8_t value)
{
  dwg_BitWriter *w = dwg__W();
  return w ? dwg__BitsPut(w, value, 8) : -1;
}

int16_t dwg_BitsWriteShort(uint16_t value)
{
  dwg_BitWriter *w = dwg__W();
  if (!w) return -1;
  if (value == 0) return dwg__BitsPut(w, 2, 2);
  if (value == 256) return dwg__BitsPut(w, 3, 2);
  if (value < 256) return dwg__BitsPut(w, 1u << 8 | value, 10);
  /* Prefix 00, then the low byte and the high byte. */
  return dwg__BitsPut(w, (uint32_t)(value & 255) << 8 | value >> 8, 18);
}

int16_t dwg_BitsWriteRawLong(uint32_t value)
{
  dwg_BitWriter *w = dwg__W();
  return w ? dwg__BitsPut(w, __builtin_bswap32(value), 32) : -1;
}

int16_t dwg_BitsWriteLong(uint32_t value)
{
  dwg_BitWriter *w = dwg__W();
  if (!w) return -1;
  if (value == 0) return dwg__BitsPut(w, 2, 2);
  if (value < 256) return dwg__BitsPut(w, 1u << 8 | value, 10);
  return dwg__BitsPut(w, __builtin_bswap32(value), 34);  /* prefix 00 and four bytes */
}

static uint64_t dwg__DoubleBits(double value)
{
  uint64_t u;
  memcpy(&u, &value, 8);
  return u;
}

int16_t dwg_BitsWriteRawDouble(double value)
{
  dwg_BitWriter *w = dwg__W();
  return w ? dwg__BitsPut(w, __builtin_bswap64(dwg__DoubleBits(value)), 64) : -1;
}

int16_t dwg_BitsWriteDouble(double value)
{
  dwg_BitWriter *w = dwg__W();
  if (!w) return -1;
  uint64_t u = dwg__DoubleBits(value);
  /* Compared by their bytes: a negative zero is written in full. */
  if (u == dwg__DoubleBits(0.0)) return dwg__BitsPut(w, 2, 2);
  if (u == dwg__DoubleBits(1.0)) return dwg__BitsPut(w, 1, 2);
  int16_t rc = dwg__BitsPut(w, 0, 2);
  return dwg__BitsPut(w, __builtin_bswap64(u), 64) < 0 ? -1 : rc;
}

int16_t dwg_BitsWritePoint2(const double point[2])
{
  int16_t a = dwg_BitsWriteDouble(point[0]), b = dwg_BitsWriteDouble(point[1]);
  return a < 0 || b < 0 ? -1 : 1;
}

int16_t dwg_BitsWritePoint3(const double point[3])
{
  int16_t a = dwg_BitsWritePoint2(point), b = dwg_BitsWriteDouble(point[2]);
  return a < 0 || b < 0 ? -1 : 1;
}

int16_t dwg_BitsWriteRawPoint2(const double point[2])
{
  int16_t a = dwg_BitsWriteRawDouble(point[0]), b = dwg_BitsWriteRawDouble(point[1]);
  return a < 0 || b < 0 ? -1 : 1;
}

int16_t dwg_BitsWriteBytes(const void *bytes, int32_t n)
{
  dwg_BitWriter *w = dwg__W();
  if (!w) return -1;
  const uint8_t *p = (const uint8_t *)bytes;
  uint8_t *buf = dwg_State->work2;
  int16_t rc = 1;
  /* Pieces that never pass the buffer's end: copied on a byte boundary,
  ** else each byte split at the writer's bit position. */
  while (n > 0) {
    if (w->bit == DWG__BUFFER_BITS && dwg__BitsFlush(w) < 0) rc = -1;
    uint32_t byte = w->bit >> 3, used = w->bit & 7;
    uint32_t room = used == 0 ? DWG_BITS_BUFFER - byte : DWG_BITS_BUFFER - 1 - byte;
    if (room == 0) {  /* a begun last byte: its bits go one by one */
      if (dwg__BitsPut(w, *p++, 8) < 0) rc = -1;
      n--;
      continue;
    }
    uint32_t k = (uint32_t)n < room ? (uint32_t)n : room;
    if (used == 0) {
      memcpy(buf + byte, p, k);
    } else {
      for (uint32_t i = 0; i < k; i++) {
        buf[byte + i] = (uint8_t)(buf[byte + i] | p[i] >> used);
        buf[byte + i + 1] = (uint8_t)(p[i] << (8 - used));
      }
    }
    w->bit += k * 8;
    p += k;
    n -= (int32_t)k;
  }
  return rc;
}

int16_t dwg_BitsWriteText(const char *text)
{
  size_t n = text ? strnlen(text, 65535) : 0;
  int16_t a = dwg_BitsWriteShort((uint16_t)n), b = dwg_BitsWriteBytes(text, (int32_t)n);
  return a < 0 || b < 0 ? -1 : 1;
}

int16_t dwg_BitsWriteHandle(const dwg_Handle *handle, uint8_t code)
{
  dwg_BitWriter *w = dwg__W();
  if (!w) return -1;
  uint8_t n = dwg_HandleLength(handle);
  int16_t rc = dwg__BitsPut(w, (code & 0xF0u) | n, 8);
  if (n && dwg_BitsWriteBytes(handle->b + 8 - n, n) < 0) rc = -1;
  return rc;
}

int16_t dwg_BitsWriteHandleRef(const dwg_HandleRef *ref)
{
  uint8_t code = ref->code <= 4 ? (uint8_t)((ref->code + 2) << 4) : 0;
  return dwg_BitsWriteHandle(&ref->handle, code);
}
