/*
** dxr_value.cpp -- group and value reading: lines from a 64000-byte
** buffer refilled line-aligned, numbers, texts, push-back and keyword
** comparison.
**
** The buffer always holds the current line whole, so a group code that
** is pushed back is read again from the buffer.  The first line end
** decides how lines end: a file whose first line ends in LF or CR LF has
** its lines end at LF, a CR before it dropped, so CR LF and LF files (and
** files mixing both) read alike and a CR inside a text stays; a file whose
** first line ends in a CR alone has its lines end at CR, LF or CR LF.  A
** sentinel LF behind the data lets the line scan run without a bounds test
** per byte.
**
** A number takes its whole line: blanks may stand around it, anything
** else after it refuses the line, so a damaged line is never read as the
** number it begins with.
*/
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>

#include "dxf/dxr_int.h"

namespace {

/* Bytes that stop the line scan: LF ends a line, NUL is refused; CR is
** a stop while the line ends are not known and in a file of CR ends. */
struct StopTable {
  unsigned char t[256];
  constexpr StopTable(bool cr) : t()
  {
    t[(unsigned char)'\n'] = 1;
    t[0] = 2;
    if (cr) t[(unsigned char)'\r'] = 1;
  }
};
constexpr StopTable kStopLf(false), kStopAny(true);

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/* Move the line that begins at from to the front and read more behind
** it: one read, which may bring fewer bytes than there is room for. */
MSG_ID Fill(size_t from)
{
  dxf_InputState &in = dxf_In;
  size_t keep = in.data_end - from;
  if (from > 0 && keep > 0) memmove(in.buf, in.buf + from, keep);
  in.data_end = keep;
  for (;;) {
    ssize_t n = read(in.fd, in.buf + in.data_end, DXR_BUFFER_SIZE - in.data_end);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      in.buf[in.data_end] = '\n';
      return dxf__ReadError(0, DXR_READ_FAILED, in.base.c_str(), in.cur_line + 1);
    }
    if (n == 0) in.at_eof = 1;
    in.data_end += (size_t)n;
    in.stats.bytes += n;
    break;
  }
  in.buf[in.data_end] = '\n';
  return 0;
}

/* Step to the next line: the line after the current one becomes current,
** whole in the buffer. */
MSG_ID Advance(void)
{
  dxf_InputState &in = dxf_In;
  size_t start = in.next, scan = in.next;
  int32_t number = in.cur_line + 1;
  size_t end;
  const StopTable &stop = in.eol_mode == DXR_EOL_LF ? kStopLf : kStopAny;
  for (;;) {
    const char *p = in.buf + scan;
    while (!stop.t[(unsigned char)*p]) ++p;
    size_t at = (size_t)(p - in.buf);
    /* A CR as the last byte read: whether an LF follows is not known yet. */
    bool cr_open = *p == '\r' && at + 1 == in.data_end && !in.at_eof;
    if (at < in.data_end && !cr_open) {
      if (*p == '\0') return dxf__ReadError(0, DXR_NUL_BYTE, in.base.c_str(), number);
      end = at;
      in.next = at + 1;
      if (*p == '\r') {
        bool lf = at + 1 < in.data_end && in.buf[at + 1] == '\n';
        if (lf) in.next++;
        if (in.eol_mode == DXR_EOL_UNKNOWN) in.eol_mode = lf ? DXR_EOL_LF : DXR_EOL_CR;
      } else if (in.eol_mode == DXR_EOL_UNKNOWN) {
        in.eol_mode = DXR_EOL_LF;
      }
      break;
    }
    if (in.at_eof) {
      if (start == in.data_end)
        return dxf__ReadError(0, DXR_UNEXPECTED_EOF, in.base.c_str(), in.cur_line);
      end = in.data_end;          /* the last line, without a line end */
      in.next = in.data_end;
      break;
    }
    if (in.data_end - start >= DXR_BUFFER_SIZE)
      return dxf__ReadError(0, DXR_LINE_TOO_LONG, in.base.c_str(), number, DXR_LINE_MAX);
    size_t done = at - start;
    MSG_ID st = Fill(start);
    if (st) return st;
    start = 0;
    scan = done;
  }
  if (in.eol_mode == DXR_EOL_LF && end > start && in.buf[end - 1] == '\r') end--;
  if (end - start > DXR_LINE_MAX)
    return dxf__ReadError(0, DXR_LINE_TOO_LONG, in.base.c_str(), number, DXR_LINE_MAX);
  in.line_start = start;
  in.line_end = end;
  in.cur_line = number;
  in.line = number;
  in.has_line = 1;
  in.stats.lines = number;
  return 0;
}

bool LineBlank(void)
{
  const char *p = dxf_In.buf + dxf_In.line_start, *e = dxf_In.buf + dxf_In.line_end;
  while (p < e && IsBlank(*p)) ++p;
  return p == e;
}

/* Step to the next line that holds more than white space. */
MSG_ID AdvanceNonBlank(void)
{
  for (;;) {
    MSG_ID st = Advance();
    if (st) return st;
    if (!LineBlank()) return 0;
  }
}

/* The current line as a message shows it: without the blanks around it,
** at most 40 characters, a control byte as '?'. */
std::string Shown(void)
{
  const char *w;
  size_t n;
  dxf__LineWord(&w, &n);
  std::string s;
  for (size_t i = 0; i < n && i < 40; i++) {
    unsigned char c = (unsigned char)w[i];
    s += c < 0x20 || c == 0x7f ? '?' : (char)c;
  }
  if (n > 40) s += "...";
  return s;
}

/* A value line refused: the file, the line and what it holds. */
MSG_ID Refuse(MSG_ID id)
{
  return dxf__ReadError(0, id, dxf_In.base.c_str(), dxf_In.line, Shown().c_str());
}

/* Only blanks from p to e. */
bool OnlyBlanks(const char *p, const char *e)
{
  while (p < e && IsBlank(*p)) ++p;
  return p == e;
}

/* A decimal or hexadecimal integer of 32 bits, or of 64 when wide (the
** value is then only checked, *out left alone). */
MSG_ID ParseInt(const char *p, const char *e, int hex, int64_t *out, bool wide = false)
{
  while (p < e && IsBlank(*p)) ++p;
  int neg = 0;
  if (p < e && *p == '-') neg = 1, ++p;
  else if (p < e && *p == '+') ++p;
  else if (p == e || (hex ? dxf__HexDigit(*p) < 0 : !IsDigit(*p)))
    return Refuse(DXR_BAD_INTEGER);
  /* The most negative value is taken; one more is out of range. */
  const uint64_t limit = wide ? (neg ? 9223372036854775808ULL : 9223372036854775807ULL)
                              : (neg ? 2147483648ULL : 2147483647ULL);
  const int base = hex ? 16 : 10;
  uint64_t v = 0;
  for (; p < e; ++p) {
    int d = hex ? dxf__HexDigit(*p) : (IsDigit(*p) ? *p - '0' : -1);
    if (d < 0) break;
    if (v > (limit - (uint64_t)d) / (uint64_t)base) return Refuse(DXR_OUT_OF_RANGE);
    v = v * (uint64_t)base + (uint64_t)d;
  }
  if (!OnlyBlanks(p, e)) return Refuse(DXR_BAD_INTEGER);
  if (!wide) *out = neg ? -(int64_t)v : (int64_t)v;
  return 0;
}

/* A real: sign, digits, '.', digits, then E, e, D or d, sign, digits.
** The digits are handed to the standard conversion, which rounds
** correctly and knows no locale.  The refusal's id, not posted. */
MSG_ID RealOf(const char *p, const char *e, double *out)
{
  while (p < e && IsBlank(*p)) ++p;
  int neg = 0;
  if (p < e && (*p == '-' || *p == '+')) neg = *p == '-', ++p;
  else if (p == e || !(IsDigit(*p) || *p == '.')) return DXR_BAD_REAL;
  const char *m0 = p;
  int64_t int_digits = 0, frac_digits = 0, nz_int = -1, nz_frac = -1;
  uint64_t mant = 0;
  int point = 0;
  for (; p < e; ++p) {
    if (IsDigit(*p)) {
      if (int_digits + frac_digits < 19) mant = mant * 10 + (uint64_t)(*p - '0');
      if (!point) {
        if (nz_int < 0 && *p != '0') nz_int = int_digits;
        int_digits++;
      } else {
        if (nz_int < 0 && nz_frac < 0 && *p != '0') nz_frac = frac_digits;
        frac_digits++;
      }
    } else if (*p == '.' && !point) {
      point = 1;
    } else {
      break;
    }
  }
  const char *m1 = p;
  /* Decimal exponent of the first non-zero digit, to tell an overflow
  ** from an underflow. */
  bool zero = nz_int < 0 && nz_frac < 0;
  int64_t lead = nz_int >= 0 ? int_digits - 1 - nz_int : -(nz_frac + 1);
  int64_t exp = 0;
  const char *x0 = nullptr, *x1 = nullptr;
  if (p < e && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
    ++p;
    if (p == e || IsBlank(*p)) return DXR_BAD_REAL;
    int eneg = 0;
    if (*p == '-' || *p == '+') {
      eneg = *p == '-';
      ++p;
      if (p == e || IsBlank(*p)) return DXR_BAD_REAL;
    }
    x0 = p;
    for (; p < e && IsDigit(*p); ++p)
      if (exp < 1000000) exp = exp * 10 + (*p - '0');
    x1 = p;
    if (eneg) exp = -exp;
  }
  if (!OnlyBlanks(p, e)) return DXR_BAD_REAL;
  if (zero) {
    /* No digit, or only zeros: a zero of the sign written. */
    *out = neg ? -0.0 : 0.0;
    return 0;
  }
  /* Up to 15 digits and no exponent: the digits and the power of ten
  ** are exact doubles and one division rounds correctly. */
  if (!x0 && int_digits + frac_digits <= 15 && frac_digits <= 22) {
    static const double kTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double v = (double)mant / kTen[frac_digits];
    *out = neg ? -v : v;
    return 0;
  }
  char small[128];
  std::string big;
  char *t = small;
  size_t need = (size_t)(m1 - m0) + 16;
  if (need > sizeof small) {
    big.resize(need);
    t = &big[0];
  }
  size_t n = 0;
  if (neg) t[n++] = '-';
  memcpy(t + n, m0, (size_t)(m1 - m0));
  n += (size_t)(m1 - m0);
  if (x0 && x1 > x0) {
    auto r = std::to_chars(t + n + 1, t + need, (long long)exp);
    t[n] = 'e';
    n = (size_t)(r.ptr - t);
  }
  double v = 0.0;
  auto r = std::from_chars(t, t + n, v);
  if (r.ec == std::errc::result_out_of_range) {
    if (lead + exp > 0) return DXR_OUT_OF_RANGE;
    v = neg ? -0.0 : 0.0;     /* below the smallest double */
  } else if (r.ec != std::errc()) {
    return DXR_BAD_REAL;
  }
  *out = v;
  return 0;
}

MSG_ID ParseReal(const char *p, const char *e, double *out)
{
  const MSG_ID id = RealOf(p, e, out);
  return id ? Refuse(id) : 0;
}

/* A two-part decimal, the fraction in units of 1e-9.  Digits, a point and
** digits are taken digit for digit.  Any other form of a real (no point, a
** sign, an exponent: a writer that prints every real in its shortest form
** writes a date 2456680 or 2.45668e+06) is read as the real it is and split
** into its whole part and its fraction rounded to 1e-9.  A real that two
** such parts cannot hold (below 0, a whole part of 2^31 or more, or beyond
** a double) reads with whole -1, for the caller to keep its default; a
** line that is no real is refused. */
MSG_ID ParseDecimal(const char *p, const char *e, dxf_Decimal *out)
{
  const char *q = p;
  while (q < e && IsBlank(*q)) ++q;
  int64_t whole = 0;
  const char *d = q;
  for (; d < e && IsDigit(*d) && whole <= 2147483647LL; ++d) whole = whole * 10 + (*d - '0');
  if (d < e && *d == '.' && whole <= 2147483647LL) {
    const char *f = d + 1;
    int32_t frac = 0;
    int k = 0;
    for (; f < e && IsDigit(*f); ++f)
      if (k < 9) frac = frac * 10 + (*f - '0'), k++;
    if (OnlyBlanks(f, e) && (d > q || f > d + 1)) {
      for (; k < 9; k++) frac *= 10;
      out->whole = (int32_t)whole;
      out->fraction = frac;
      return 0;
    }
  }
  double v = 0.0;
  const MSG_ID id = RealOf(p, e, &v);
  if (id == DXR_BAD_REAL) return Refuse(DXR_BAD_DECIMAL);
  out->whole = -1;
  out->fraction = 0;
  if (id || !(v >= 0.0) || v >= 2147483648.0) return 0;
  double day = std::floor(v);
  int64_t frac = std::llround((v - day) * 1e9);
  if (frac >= 1000000000) day += 1.0, frac -= 1000000000;
  if (day >= 2147483648.0) return 0;
  out->whole = (int32_t)day;
  out->fraction = (int32_t)frac;
  return 0;
}

bool NumericKind(int kind)
{
  return kind == DXR_INT || kind == DXR_INT32 || kind == DXR_REAL || kind == DXR_BYTE ||
         kind == DXR_DECIMAL || kind == DXR_HEX;
}

/* Step to the line of a value: a number's passes over blank lines. */
MSG_ID StepToValue(bool numeric)
{
  dxf_InputState &in = dxf_In;
  in.line_before = in.line;
  if (in.pushed) {
    in.pushed = 0;
    in.line = in.cur_line;
    if (numeric && LineBlank() && AdvanceNonBlank()) return DXR_POSTED;
  } else if (numeric ? AdvanceNonBlank() : Advance()) {
    return DXR_POSTED;
  }
  return 0;
}

}  // namespace

MSG_ID dxf__NextLine(void)
{
  dxf_InputState &in = dxf_In;
  if (in.pushed) {
    /* The pushed-back code line is the one stepped to. */
    in.pushed = 0;
    in.line = in.cur_line;
    return 0;
  }
  return Advance();
}

MSG_ID dxf__SkipValue(void)
{
  const int kind = dxf_In.code_kind;
  if (kind == DXR_CODE_TEXT || kind == DXR_CODE_UNDEFINED)
    return dxf__NextLine() ? DXR_POSTED : 0;
  /* A number the item does not take is still a number: a group of
  ** another item read here (its group 0 damaged) shows in its value. */
  if (StepToValue(true)) return DXR_POSTED;
  return dxf__CheckLine(kind);
}

MSG_ID dxf__CheckLine(int code_kind)
{
  dxf_InputState &in = dxf_In;
  const char *p = in.buf + in.line_start, *e = in.buf + in.line_end;
  int64_t i = 0;
  double r = 0.0;
  switch (code_kind) {
  case DXR_CODE_REAL: return ParseReal(p, e, &r);
  case DXR_CODE_INT: return ParseInt(p, e, 0, &i);
  case DXR_CODE_LONG: return ParseInt(p, e, 0, &i, true);
  default: return 0;
  }
}

MSG_ID dxf__ReadValue(int kind, void *out)
{
  dxf_InputState &in = dxf_In;
  if (kind < DXR_INT || kind > DXR_HEX || kind == 4 || (kind >= 9 && kind <= 19))
    return dxf__ReadError(0, DXR_BAD_VALUE_KIND, in.line);
  if (StepToValue(NumericKind(kind))) return DXR_POSTED;
  const char *p = in.buf + in.line_start, *e = in.buf + in.line_end;
  switch (kind) {
  case DXR_INT:
  case DXR_INT32:
  case DXR_BYTE:
  case DXR_HEX: {
    int64_t v = 0;
    MSG_ID st = ParseInt(p, e, kind == DXR_HEX, &v);
    if (st) return st;
    if (kind == DXR_BYTE) *(uint8_t *)out = (uint8_t)(v & 0xFF);
    else *(int32_t *)out = (int32_t)v;
    return 0;
  }
  case DXR_REAL:
    return ParseReal(p, e, (double *)out);
  case DXR_DECIMAL:
    return ParseDecimal(p, e, (dxf_Decimal *)out);
  case DXR_TEXT: {
    size_t n = (size_t)(e - p);
    if (n > DXR_TEXT_MAX) {
      dxf__NoteCut(DXR_CTX_B, in.line, DXR_TEXT_MAX);
      n = DXR_TEXT_MAX;
    }
    memcpy(out, p, n);
    ((char *)out)[n] = '\0';
    return 0;
  }
  case DXR_POINTER:
    in.buf[in.line_end] = '\0';
    *(const char **)out = p;
    return 0;
  default:
    return dxf__ReadError(0, DXR_BAD_VALUE_KIND, in.line);
  }
}

/* Whether a group code's values are 16-bit integers (the published DXF
** reference's ranges); the colour number has a rule of its own. */
static bool dxf__Is16Bit(int32_t code)
{
  return (code >= 60 && code <= 79 && code != 62) || (code >= 170 && code <= 179) ||
         (code >= 270 && code <= 289) || (code >= 370 && code <= 389) || (code >= 400 && code <= 409) ||
         (code >= 1060 && code <= 1070);
}

MSG_ID dxf__ReadInt(int32_t *v)
{
  dxf_InputState &in = dxf_In;
  in.wide = 0;
  MSG_ID st = dxf__ReadValue(DXR_INT, v);
  if (st || (*v >= -32768 && *v <= 32767) || !dxf__Is16Bit(in.code)) return st;
  if (in.wide_ints.count == 0) in.wide_value = *v;
  dxf__Note(&in.wide_ints, in.code, in.line_before);
  *v = 0;
  in.wide = 1;
  return 0;
}

MSG_ID dxf__ReadCount(int32_t *v)
{
  dxf_In.wide = 0;
  return dxf__ReadValue(DXR_INT, v);
}

MSG_ID dxf__PushBackGroup(void)
{
  dxf_InputState &in = dxf_In;
  if (!in.has_line || in.pushed) return dxf__ReadError(0, DXR_NO_PUSH_BACK, in.line);
  in.pushed = 1;
  in.line = in.line_before;
  return 0;
}

int dxf__PrefixEqual(const char *text, const char *keyword, int n)
{
  for (int i = 0; i < n; i++) {
    char c = text[i];
    char u = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    if (u != keyword[i]) return (c >= 'a' && c <= 'z') ? -1 : 1;
  }
  return 0;
}

int32_t dxf_CommentsPassed;

MSG_ID dxf__ReadCode(int32_t *code)
{
  for (;;) {
    MSG_ID st = dxf__ReadValue(DXR_INT, code);
    if (st) return st;
    /* A code no release defines is a damaged line, not a group to pass
    ** over: read on, its value would be taken for the next code.  The
    ** type of a defined one is kept for a value that is passed over. */
    const int kind = dxf__CodeKind(*code);
    if (kind == DXR_CODE_UNDEFINED) return Refuse(DXR_UNKNOWN_CODE);
    dxf_In.code_kind = kind;
    dxf_In.code = *code;
    if (*code != 999) return 0;
    dxf_CommentsPassed++;
    if ((st = dxf__SkipValue())) return st;
  }
}

void dxf__LineText(const char **text, size_t *len)
{
  *text = dxf_In.buf + dxf_In.line_start;
  *len = dxf_In.line_end - dxf_In.line_start;
}

void dxf__LineWord(const char **text, size_t *len)
{
  const char *p = dxf_In.buf + dxf_In.line_start, *e = dxf_In.buf + dxf_In.line_end;
  while (p < e && IsBlank(*p)) ++p;
  while (e > p && IsBlank(e[-1])) --e;
  *text = p;
  *len = (size_t)(e - p);
}

int dxf__WordIs(const char *keyword)
{
  const char *w;
  size_t n;
  dxf__LineWord(&w, &n);
  /* The first character decides most comparisons at once. */
  if (n == 0 || (w[0] != keyword[0] && !(w[0] >= 'a' && w[0] <= 'z' && w[0] - 'a' + 'A' == keyword[0])))
    return 0;
  return strlen(keyword) == n && dxf__PrefixEqual(w, keyword, (int)n) == 0;
}

void dxf__NoteCut(int context, int32_t line, int32_t kept)
{
  dxf_InputState &in = dxf_In;
  in.stats.cut++;
  if (!in.stats.first_cut_line) in.stats.first_cut_line = line;
  if (in.warnings) dxf__ReadError(context, DXR_VALUE_CUT, line, kept);
}

MSG_ID dxf__CopyText(char *field, size_t size, int context)
{
  MSG_ID st = dxf__NextLine();
  if (st) return DXR_POSTED;
  const char *t;
  size_t n;
  dxf__LineText(&t, &n);
  if (n > size - 1) {
    dxf__NoteCut(context, dxf_In.line, (int32_t)(size - 1));
    /* Never inside a character: an escape cut in two ("\U+04") would read
    ** as other characters. */
    n = txl_CutLength(t, n, size - 1);
  }
  memcpy(field, t, n);
  field[n] = '\0';
  return 0;
}

MSG_ID dxf__CopyName(char *field, int kind, int context)
{
  static const char *const kWhat[DXR_NAMES_KINDS] = {"block", "layer", "UCS"};
  dxf_InputState &in = dxf_In;
  if (dxf__NextLine()) return DXR_POSTED;
  const char *t;
  size_t n;
  dxf__LineText(&t, &n);
  std::string agrees;
  try {
    txl_KeepName(&in.names[kind], t, n, field, &agrees);
  } catch (...) {
    return dxf__ReadError(0, DXR_NO_MAP_ENTRY);
  }
  if (n > TXL_NAME_LEN - 1) dxf__NoteCut(context, in.line, TXL_NAME_LEN - 1);
  if (!agrees.empty())
    dxf__ReadWarning(0, DXR_NAMES_AGREE, in.base.c_str(), kWhat[kind], std::string(t, n).c_str(), in.line,
                     agrees.c_str(), TXL_NAME_LEN - 1, field);
  return 0;
}

MSG_ID dxf__CopyHandle(char field[TXL_HANDLE_LEN], int *ok)
{
  *ok = 0;
  MSG_ID st = dxf__NextLine();
  if (st) return DXR_POSTED;
  const char *t;
  size_t n;
  dxf__LineText(&t, &n);
  if (n > TXL_HANDLE_LEN - 1) {
    dxf__ReadError(0, DXR_HANDLE_TOO_LONG, dxf_In.base.c_str(), dxf_In.line);
    return 0;
  }
  memcpy(field, t, n);
  field[n] = '\0';
  *ok = 1;
  return 0;
}
