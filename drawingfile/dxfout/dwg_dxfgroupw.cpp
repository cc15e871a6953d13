/*
** dwg_dxfgroupw.cpp -- the DXF group writers: one group (a code and its
** value) per call, ASCII or binary by the output slot's file kind.  Every
** section, table, entity and header writer of the library writes through
** these.
*/
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "drawingfile/dxfout/dwg_dxfout_int.h"

FILE *dwg__DxfOut(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return ctx ? ctx->output : nullptr;
}

int16_t dwg_DxfIsBinary(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return ctx && ctx->file_kind == 2;
}

/* Writes n bytes: 1, or 0 when the file took fewer. */
static int16_t dwg__DxfPut(FILE *f, const void *bytes, size_t n)
{
  return n == 0 || fwrite(bytes, n, 1, f) == 1;
}

/* A little-endian value of n bytes. */
static int16_t dwg__DxfPutLe(FILE *f, uint64_t value, int n)
{
  uint8_t b[8];
  for (int i = 0; i < n; i++) b[i] = (uint8_t)(value >> (8 * i));
  return dwg__DxfPut(f, b, (size_t)n);
}

/* A line of text and the line end, in one write. */
static int16_t dwg__DxfLine(FILE *f, const char *text, size_t n)
{
  return dwg__DxfPut(f, text, n) && dwg__DxfPut(f, DWG__DXF_EOL, 2);
}

/* An integer right-aligned in width places and the line end, formatted
** here: the lines of codes and values are most of a file, and a printf
** per line was most of a save's time. */
static int16_t dwg__DxfIntLine(FILE *f, int32_t value, int width)
{
  char digits[12], line[32];
  int n = 0, len = 0;
  uint32_t u = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
  do {
    digits[n++] = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  if (value < 0) digits[n++] = '-';
  for (int i = n; i < width && len < 16; i++) line[len++] = ' ';
  while (n) line[len++] = digits[--n];
  line[len++] = '\r';
  line[len++] = '\n';
  return dwg__DxfPut(f, line, (size_t)len);
}

/* The ASCII code line. */
static int16_t dwg__DxfCodeLine(FILE *f, int16_t code) { return dwg__DxfIntLine(f, code, 3); }

/* The code of either form: 1, or 0 (also without a file). */
static int16_t dwg__DxfCode(dwg_Slot slot, FILE **f, int16_t code)
{
  *f = dwg__DxfOut(slot);
  if (!*f) return 0;
  return dwg_DxfIsBinary(slot) ? dwg__DxfWriteCode(slot, code) : dwg__DxfCodeLine(*f, code);
}

int16_t dwg__DxfWriteCode(dwg_Slot slot, int16_t code)
{
  FILE *f = dwg__DxfOut(slot);
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!f) return 0;
  uint16_t c = (uint16_t)code;
  if (ctx->version >= DWG_VERSION_R13) return dwg__DxfPutLe(f, c, 2);
  if (c < 255) return fputc(c, f) != EOF;
  return fputc(255, f) != EOF && dwg__DxfPutLe(f, c, 2);
}

int16_t dwg_DxfWriteGroup(dwg_Slot slot, int16_t code, const char *text)
{
  FILE *f;
  if (!dwg__DxfCode(slot, &f, code)) return 0;
  if (!text) text = "";
  if (dwg_DxfIsBinary(slot)) return dwg__DxfPut(f, text, strlen(text) + 1);
  return dwg__DxfLine(f, text, strlen(text));
}

int16_t dwg_DxfWriteByteGroup(dwg_Slot slot, int16_t code, int8_t value)
{
  return dwg_DxfWriteShortGroup(slot, code, (int16_t)value);
}

int16_t dwg_DxfWriteShortGroup(dwg_Slot slot, int16_t code, int16_t value)
{
  FILE *f;
  if (!dwg__DxfCode(slot, &f, code)) return 0;
  if (dwg_DxfIsBinary(slot)) return dwg__DxfPutLe(f, (uint16_t)value, 2);
  /* The integer format is "%<width>d". */
  return dwg__DxfIntLine(f, value, atoi(dwg_State->dxf_number.integer_format + 1));
}

int16_t dwg_DxfWriteLongGroup(dwg_Slot slot, int16_t code, int32_t value)
{
  FILE *f;
  if (!dwg__DxfCode(slot, &f, code)) return 0;
  if (dwg_DxfIsBinary(slot)) return dwg__DxfPutLe(f, (uint32_t)value, 4);
  return dwg__DxfIntLine(f, value, 0);
}

void dwg__DxfTrimZeros(char *text, int limit)
{
  size_t n = strlen(text);
  while (limit-- > 0 && n > 0 && text[n - 1] == '0') text[--n] = '\0';
}

void dwg__DxfTrimExponent(char *text)
{
  char *e = strchr(text, 'E');
  if (!e || !e[1] || e[2] != '0') return;
  /* Only a three-digit exponent: two digits are the least it has. */
  if (strlen(e + 2) != 3) return;
  memmove(e + 2, e + 3, strlen(e + 3) + 1);
}

/* The value line of a real: below 1e16 the fixed format with at most
** limit trailing zeros cut, else the exponent format. */
static int16_t dwg__DxfRealLine(FILE *f, double v, const char *fixed, int limit)
{
  char text[64];
  if (!(fabs(v) < 1e16)) {
    snprintf(text, sizeof text, dwg_State->dxf_number.exponent_format, v);
    dwg__DxfTrimExponent(text);
  } else {
    snprintf(text, sizeof text, fixed, v);
    dwg__DxfTrimZeros(text, limit);
  }
  return dwg__DxfLine(f, text, strlen(text));
}

int16_t dwg_DxfWriteDoubleGroup(dwg_Slot slot, int16_t code, const double *value)
{
  FILE *f;
  if (!dwg__DxfCode(slot, &f, code)) return 0;
  double v = *value;
  if (dwg_DxfIsBinary(slot)) return dwg__DxfPut(f, &v, 8);
  const dwg_DxfNumberFormat *n = &dwg_State->dxf_number;
  uint64_t bits;
  memcpy(&bits, &v, 8);
  /* A zero or a subnormal is +0.0. */
  if (((bits >> 52) & 0x7FF) == 0) v = 0.0;
  if (fabs(v) <= n->zero_threshold)
    return fputs(n->keep_negative_zero && v < 0 ? "-0.0" DWG__DXF_EOL : "0.0" DWG__DXF_EOL, f) != EOF;
  return dwg__DxfRealLine(f, v, n->fixed_format, n->digits - 1);
}

int16_t dwg_DxfWriteFullDoubleGroup(dwg_Slot slot, int16_t code, const double *value)
{
  FILE *f;
  if (!dwg__DxfCode(slot, &f, code)) return 0;
  double v = *value;
  if (dwg_DxfIsBinary(slot)) return dwg__DxfPut(f, &v, 8);
  return dwg__DxfRealLine(f, v, "%.16f", 15);
}

int16_t dwg_DxfWriteStringGroup(dwg_Slot slot, int16_t code, const char *text)
{
  FILE *f;
  if (!dwg__DxfCode(slot, &f, code)) return 0;
  if (!text) text = "";
  /* A text without a control character or a caret goes out whole. */
  size_t n = strlen(text);
  bool plain = true;
  for (size_t i = 0; i < n && plain; i++) plain = (uint8_t)text[i] >= 32 && text[i] != '^';
  if (plain) return dwg_DxfIsBinary(slot) ? dwg__DxfPut(f, text, n + 1) : dwg__DxfLine(f, text, n);
  for (const char *p = text; *p; p++) {
    uint8_t b = (uint8_t)*p;
    int ok;
    if (b < 32)
      ok = fputc('^', f) != EOF && fputc(b + 64, f) != EOF;
    else if (b == '^')
      ok = fputc('^', f) != EOF && fputc(' ', f) != EOF;
    else
      ok = fputc(b, f) != EOF;
    if (!ok) return 0;
  }
  if (dwg_DxfIsBinary(slot)) return fputc('\0', f) != EOF;
  return fputs(DWG__DXF_EOL, f) != EOF;
}

int16_t dwg_DxfWriteAngleGroup(dwg_Slot slot, int16_t code, const double *radians)
{
  double degrees = *radians * DWG__DEGREES;
  return dwg_DxfWriteDoubleGroup(slot, code, &degrees);
}

int16_t dwg_DxfWriteFullPoint3d(dwg_Slot slot, int16_t code, const double *point)
{
  for (int i = 0; i < 3; i++)
    if (!dwg_DxfWriteFullDoubleGroup(slot, (int16_t)(code + 10 * i), &point[i])) return 0;
  return 1;
}
