/*
** dwg_emit.cpp -- the emitters of the record write cursor: each stores one
** little-endian value at the cursor and moves the cursor past it.  The
** cursor carries its end: a value that would pass it is not written, the
** cursor stays, and write_overflow tells the caller, who sized the buffer
** for the record and treats an overflow as a fault of its own.
*/
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"

void dwg_SetWriteCursor(uint8_t *at, uint32_t n)
{
  if (!dwg_State) return;
  dwg_State->write_cursor = at;
  dwg_State->write_end = at ? at + n : nullptr;
  dwg_State->write_overflow = 0;
}

/* 1 when n bytes fit at the cursor, else 0 with the overflow noted. */
static int dwg__Fits(uint32_t n)
{
  dwg_GlobalState *s = dwg_State;
  if (!s) return 0;
  if (!s->write_cursor || (uint32_t)(s->write_end - s->write_cursor) < n) {
    s->write_overflow = 1;
    return 0;
  }
  return 1;
}

/* Room for n bytes at the cursor, which moves past them: their place, or
** null. */
static uint8_t *dwg__Room(uint32_t n)
{
  if (!dwg__Fits(n)) return nullptr;
  uint8_t *at = dwg_State->write_cursor;
  dwg_State->write_cursor += n;
  return at;
}

/* Low byte first on every host: the order the file wants. */
static void dwg__Put(uint8_t *at, uint64_t v, int n)
{
  for (int i = 0; i < n; i++) at[i] = (uint8_t)(v >> (8 * i));
}

void dwg_EmitDouble(double value)
{
  uint8_t *at = dwg__Room(8);
  if (!at) return;
  uint64_t bits;
  memcpy(&bits, &value, 8);
  dwg__Put(at, bits, 8);
}

void dwg_EmitPoint2d(const double *point)
{
  if (!dwg__Fits(16)) return;
  dwg_EmitDouble(point[0]);
  dwg_EmitDouble(point[1]);
}

void dwg_EmitPoint3d(const double *point)
{
  if (!dwg__Fits(24)) return;
  for (int i = 0; i < 3; i++) dwg_EmitDouble(point[i]);
}

void dwg_EmitShort(uint16_t value)
{
  uint8_t *at = dwg__Room(2);
  if (at) dwg__Put(at, value, 2);
}

void dwg_EmitLong(uint32_t value)
{
  uint8_t *at = dwg__Room(4);
  if (at) dwg__Put(at, value, 4);
}

void dwg_EmitText(const char *text)
{
  size_t length = text ? strlen(text) : 0;
  uint16_t n = (uint16_t)length;
  uint8_t *at = dwg__Room(2u + n);
  if (!at) return;
  dwg__Put(at, n, 2);
  if (n) memcpy(at + 2, text, n);
  /* The NUL stays behind the value when there is room; the next value
  ** overwrites it. */
  if (dwg_State->write_cursor < dwg_State->write_end) *dwg_State->write_cursor = 0;
}
