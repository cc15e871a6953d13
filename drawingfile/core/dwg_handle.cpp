/*
** dwg_handle.cpp -- 8-byte handles: arithmetic, comparison, the next
** handle of a drawing and the hexadecimal text form.
*/
#include <cstdio>
#include <cstring>

#include "drawingfile/core/dwg_int.h"

// Stores a handle as eight bytes, most significant first, and does its arithmetic by converting to
// a uint64_t and back, so sums wrap modulo 2^64. Because of that byte order, comparison works on
// the bytes directly. A drawing's next handle is handed out from its context and then advanced.
// The text form drops leading zeros and reads back right-aligned into the eight bytes.
dwg_Handle dwg_HandleMake(uint64_t value)
{
  dwg_Handle h;
  for (int i = 7; i >= 0; i--, value >>= 8) h.b[i] = (uint8_t)value;
  return h;
}

uint64_t dwg_HandleValue(const dwg_Handle *h)
{
  uint64_t v = 0;
  for (int i = 0; i < 8; i++) v = v << 8 | h->b[i];
  return v;
}

int dwg_HandleCompare(const dwg_Handle *a, const dwg_Handle *b)
{
  // Byte order equals numeric order here; memcmp promises only a sign, which the next line reduces
  // to -1, 0 or 1.
  int c = memcmp(a->b, b->b, 8);
  return (c > 0) - (c < 0);
}

int16_t dwg_HandleIsNull(const dwg_Handle *h) { return dwg_HandleValue(h) == 0; }

void dwg_HandleIncrement(dwg_Handle *h) { *h = dwg_HandleMake(dwg_HandleValue(h) + 1); }

uint8_t dwg_HandleLength(const dwg_Handle *h)
{
  // Leading zero bytes are not counted: 0x1A2 has length 2, the null handle 0.
  uint8_t n = 8;
  while (n > 0 && h->b[8 - n] == 0) n--;
  return n;
}

void dwg_HandleAdd(const dwg_Handle *a, const dwg_Handle *b, dwg_Handle *out)
{
  *out = dwg_HandleMake(dwg_HandleValue(a) + dwg_HandleValue(b));
}

void dwg_HandleNegate(dwg_Handle *h) { *h = dwg_HandleMake(0 - dwg_HandleValue(h)); }

void dwg_NextHandle(dwg_Slot slot, dwg_Handle *out)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) {
    *out = dwg_Handle{};
    return;
  }
  *out = ctx->next_handle;
  // The caller gets the value from before the step, so the stored handle is the next unused one.
  dwg_HandleIncrement(&ctx->next_handle);
}

void dwg_SetHandleSeed(const dwg_Handle *seed)
{
  if (dwg_State) dwg_State->handle_seed = *seed;
}

void dwg_HandleToHex(const dwg_Handle *h, char *out)
{
  uint8_t n = dwg_HandleLength(h);
  if (n == 0) {
    strcpy(out, "0");
    return;
  }
  int at = snprintf(out, DWG_HEX_SIZE, "%X", h->b[8 - n]);
  // Only the first byte goes unpadded: 0x0102 gives "1", then "02".
  for (int i = 9 - n; i < 8; i++) at += snprintf(out + at, DWG_HEX_SIZE - at, "%02X", h->b[i]);
}

void dwg_BytesToHex(const uint8_t *bytes, int16_t count, char *out)
{
  static const char digits[] = "0123456789ABCDEF";
  int16_t i = 0;
  for (; i < count; i++) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 15];
  }
  // A count of zero or less writes just the terminator; otherwise out needs 2 * count + 1 bytes.
  out[i > 0 ? 2 * i : 0] = '\0';
}

int16_t dwg_HexDigitValue(char c)
{
  if (c >= '0' && c <= '9') return (int16_t)(c - '0');
  if (c >= 'A' && c <= 'F') return (int16_t)(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return (int16_t)(c - 'a' + 10);
  return 0;
}

void dwg_HexToBytes(const char *text, uint8_t *out, int16_t *count)
{
  size_t len = strlen(text);
  size_t odd = len & 1;
  int16_t n = 0;
  /* An odd count reads as with a '0' in front: the first byte is then the
  ** first digit alone.  The caller's text stays as it is. */
  for (size_t i = 0; i < len + odd; i += 2, n++) {
    int16_t high = i == 0 && odd ? 0 : dwg_HexDigitValue(text[i - odd]);
    out[n] = (uint8_t)(high << 4 | dwg_HexDigitValue(text[i + 1 - odd]));
  }
  *count = n;
}

int16_t dwg_HexToHandle(const char *text, dwg_Handle *h)
{
  // Sixteen digits fill bytes exactly; longer text is refused with *h untouched.
  if (strlen(text) > 16) return 0;
  uint8_t bytes[8];
  int16_t n = 0;
  dwg_HexToBytes(text, bytes, &n);
  *h = dwg_Handle{};
  // Right-aligns the bytes: "1A2" yields 01 A2, placed at b[6] and b[7]. Empty text gives the null
  // handle.
  memcpy(h->b + 8 - n, bytes, (size_t)n);
  return 1;
}
