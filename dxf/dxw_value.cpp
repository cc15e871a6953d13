/*
** dxw_value.cpp -- the value lines of a DXF file: group codes, texts,
** integers, handles, reals and dates, each ended by CR LF, appended to the
** output buffer without the library's formatted output.
*/
#include <cmath>
#include <cstring>

#include "dxf/dxw_int.h"

/* Room for n more bytes, flushing first when they do not fit. */
static MSG_ID dxf__Room(size_t n)
{
  if ((size_t)(dxf_Out.end - dxf_Out.cursor) >= n) return 0;
  return dxf__FlushOutput() ? DXW_LINE_FAILED : 0;
}

static MSG_ID dxf__Append(const char *text, size_t n)
{
  if (dxf__Room(n)) return DXW_LINE_FAILED;
  memcpy(dxf_Out.cursor, text, n);
  dxf_Out.cursor += n;
  return dxf__PutCrLf();
}

MSG_ID dxf__PutCrLf(void)
{
  if (dxf__Room(2)) return DXW_LINE_FAILED;
  dxf_Out.cursor[0] = '\r';
  dxf_Out.cursor[1] = '\n';
  dxf_Out.cursor += 2;
  return 0;
}

int dxf__FormatInt(int32_t value, int base, char *out)
{
  static const char digits[] = "0123456789ABCDEF";
  char tmp[16];
  int n = 0;
  uint32_t mag = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
  do {
    tmp[n++] = digits[mag % (uint32_t)base];
    mag /= (uint32_t)base;
  } while (mag);
  if (value < 0) tmp[n++] = '-';
  int len = 0;
  for (int i = n; i < 6; i++) out[len++] = ' ';
  while (n > 0) out[len++] = tmp[--n];
  out[len] = '\0';
  return len;
}

/* The code lines below 1000, three columns each, made once: a group
** code is written for every value line of the file. */
typedef struct dxf_CodeTexts {
  char text[1000][3];
} dxf_CodeTexts;

static constexpr dxf_CodeTexts dxf__MakeCodeTexts()
{
  dxf_CodeTexts t{};
  for (int c = 0; c < 1000; c++) {
    t.text[c][0] = c >= 100 ? (char)('0' + c / 100) : ' ';
    t.text[c][1] = c >= 10 ? (char)('0' + c / 10 % 10) : ' ';
    t.text[c][2] = (char)('0' + c % 10);
  }
  return t;
}

static constexpr dxf_CodeTexts dxf__code_texts = dxf__MakeCodeTexts();

MSG_ID dxf__PutGroupCode(int32_t code)
{
  if (code < 0) return dxf__WriteError(0, DXW_BAD_CODE, code);
  if (code < 1000 && dxf_Out.end - dxf_Out.cursor >= 5) {
    memcpy(dxf_Out.cursor, dxf__code_texts.text[code], 3);
    dxf_Out.cursor[3] = '\r';
    dxf_Out.cursor[4] = '\n';
    dxf_Out.cursor += 5;
    return 0;
  }
  if (code < 1000) return dxf__Append(dxf__code_texts.text[code], 3);
  char text[16];
  int len = dxf__FormatInt(code, 10, text);
  /* The integer layout fills 6 columns; a code from 1000 on is written
  ** without the blanks. */
  const char *p = text;
  while (*p == ' ') p++;
  return dxf__Append(p, (size_t)(text + len - p));
}

/* A CR or LF would end the value line early and shift every group after
** it; the text is written with blanks in their place, in pieces when it
** is longer than the buffer. */
static MSG_ID dxf__PutText(const char *text, size_t n)
{
  if (dxf__Room(n < DXF_BUFFER_SIZE ? n : DXF_BUFFER_SIZE)) return DXW_LINE_FAILED;
  while (n > 0) {
    size_t room = (size_t)(dxf_Out.end - dxf_Out.cursor);
    if (room == 0) {
      if (dxf__FlushOutput()) return DXW_LINE_FAILED;
      continue;
    }
    size_t k = n < room ? n : room;
    for (size_t i = 0; i < k; i++) {
      char c = text[i];
      dxf_Out.cursor[i] = (c == '\r' || c == '\n') ? ' ' : c;
    }
    dxf_Out.cursor += k;
    text += k;
    n -= k;
  }
  return dxf__PutCrLf();
}

MSG_ID dxf__PutString(const char *text)
{
  if (!text) text = "";
  return dxf__PutText(text, strlen(text));
}

/* A fixed-size field: the text up to its NUL, never past size bytes. */
MSG_ID dxf__PutStringN(const char *text, size_t size)
{
  if (!text) text = "";
  return dxf__PutText(text, strnlen(text, size));
}

MSG_ID dxf__PutInt(int32_t value)
{
  char text[16];
  int len = dxf__FormatInt(value, 10, text);
  return dxf__Append(text, (size_t)len);
}

MSG_ID dxf__PutHex(int32_t value)
{
  char text[16];
  int len = dxf__FormatInt(value, 16, text);
  return dxf__Append(text, (size_t)len);
}

/* Decimal digits of v into out; their count. */
static int dxf__Digits(uint32_t v, char *out)
{
  char tmp[12];
  int n = 0;
  do {
    tmp[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  for (int i = 0; i < n; i++) out[i] = tmp[n - 1 - i];
  return n;
}

/* Fifteen significant digits through two integers: the scaling is by
** repeated multiplication, each product rounded at once, and its rounding
** shows in the last digit on purpose -- readers of old files saw these
** same digits. */
int dxf__FormatReal(double x, char *out)
{
  if (!std::isfinite(x)) {
    dxf__WriteError(0, DXW_NOT_FINITE);
    memcpy(out, "0.0", 4);
    return 3;
  }
  if (x == 0.0) {
    memcpy(out, "0.0", 4);
    return 3;
  }
  double a = std::fabs(x);
  if (a < 1e-307) {
    /* Below the smallest exponent the layout can carry: the scaling
    ** would clamp the exponent and print a wrong value. */
    dxf__WriteError(0, DXW_EXP_TOO_SMALL);
    memcpy(out, "0.0", 4);
    return 3;
  }
  int e = 0;
  while (a >= 10.0) {
    e++;
    a = a * 0.1;
  }
  while (a < 1.0) {
    e--;
    a = a * 10.0;
  }
  double t = a * 10000000.0;
  int64_t hi = (int64_t)t;
  double f = (t - (double)hi) * 10000000.0;
  int64_t lo = (int64_t)f;
  if (f - (double)lo >= 0.5) {
    lo++;
    if (lo == 10000000) {
      lo = 0;
      hi++;
      if (hi == 100000000) {
        hi = 10000000;
        e++;
      }
    }
  }
  if (e > 308) {
    dxf__WriteError(0, DXW_EXP_TOO_BIG);
    e = 308;
  }
  char d[16];
  for (int i = 7; i >= 0; i--, hi /= 10) d[i] = (char)('0' + hi % 10);
  for (int i = 14; i >= 8; i--, lo /= 10) d[i] = (char)('0' + lo % 10);
  int s = 15;
  while (s > 1 && d[s - 1] == '0') s--;

  int len = 0;
  if (x < 0) out[len++] = '-';
  int exponent = 0;
  if (e >= 0 && e <= 13) {
    memcpy(out + len, d, (size_t)e + 1);
    len += e + 1;
    out[len++] = '.';
    int fr = s > e + 1 ? s - (e + 1) : 0;
    if (fr == 0) out[len++] = '0';
    else {
      memcpy(out + len, d + e + 1, (size_t)fr);
      len += fr;
    }
  } else if (e < 0 && (-1 - e) + s <= 15) {
    int z = -1 - e;
    out[len++] = '0';
    out[len++] = '.';
    for (int i = 0; i < z; i++) out[len++] = '0';
    memcpy(out + len, d, (size_t)s);
    len += s;
  } else {
    exponent = 1;
    out[len++] = d[0];
    out[len++] = '.';
    if (s == 1) out[len++] = '0';
    else {
      memcpy(out + len, d + 1, (size_t)s - 1);
      len += s - 1;
    }
  }
  if (exponent) {
    out[len++] = 'E';
    if (e < 0) out[len++] = '-';
    len += dxf__Digits((uint32_t)(e < 0 ? -e : e), out + len);
  }
  out[len] = '\0';
  return len;
}

MSG_ID dxf__PutReal(double value)
{
  char text[40];
  int len = dxf__FormatReal(value, text);
  if (dxf__Room((size_t)len + 1)) return DXW_LINE_FAILED;
  return dxf__Append(text, (size_t)len);
}

MSG_ID dxf__PutJulianDate(const txl_Date *date)
{
  char text[32];
  int len = 0;
  int32_t day = date->day;
  if (day < 0) {
    text[len++] = '-';
    len += dxf__Digits(0u - (uint32_t)day, text + len);
  } else {
    len += dxf__Digits((uint32_t)day, text + len);
  }
  text[len++] = '.';
  int32_t fr = date->fraction;
  if (fr < 0) fr = 0;
  if (fr > 999999999) fr = 999999999;
  for (int i = 8; i >= 0; i--, fr /= 10) text[len + i] = (char)('0' + fr % 10);
  len += 9;
  return dxf__Append(text, (size_t)len);
}

/* ---- Groups: a code line and its value line ---- */

MSG_ID dxf__Text(int32_t code, const char *text)
{
  return (dxf__PutGroupCode(code) || dxf__PutString(text)) ? DXW_LINE_FAILED : 0;
}

MSG_ID dxf__TextN(int32_t code, const char *text, size_t size)
{
  return (dxf__PutGroupCode(code) || dxf__PutStringN(text, size)) ? DXW_LINE_FAILED : 0;
}

MSG_ID dxf__Int(int32_t code, int32_t value)
{
  return (dxf__PutGroupCode(code) || dxf__PutInt(value)) ? DXW_LINE_FAILED : 0;
}

MSG_ID dxf__Real(int32_t code, double value)
{
  return (dxf__PutGroupCode(code) || dxf__PutReal(value)) ? DXW_LINE_FAILED : 0;
}

MSG_ID dxf__Hex(int32_t code, int32_t handle)
{
  return (dxf__PutGroupCode(code) || dxf__PutHex(handle)) ? DXW_LINE_FAILED : 0;
}

/* A point: x under code, y under code + 10, z under code + 20. */
MSG_ID dxf__Point(int32_t code, const double *p, int n)
{
  for (int i = 0; i < n; i++)
    if (dxf__Real(code + 10 * i, p[i])) return DXW_LINE_FAILED;
  return 0;
}
