/*
** ndf_line_write.cpp -- record lines in their fixed columns: number and
** text fields into a line buffer, the R1-R6 records, and writing lines
** and the text lines of a record to the NDF file.
**
** Reals are formatted with std::to_chars, which rounds exactly as printf
** does; the result is then dressed as "%22.*E" prints it (upper-case,
** right-aligned).  That keeps a million-line file far from printf's
** per-call cost while giving the same bytes.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_line.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

ndf_Line ndf_OutLine;

int ndf_FormatReal(char *out, double v, int precision) {
  if (precision < 0) precision = 6;            /* as printf takes it */
  if (precision > NDF_REAL_PRECISION_MAX) precision = NDF_REAL_PRECISION_MAX;
  char num[64];
  auto r = std::to_chars(num, num + sizeof num, v, std::chars_format::scientific, precision);
  size_t n = r.ec == std::errc() ? (size_t)(r.ptr - num) : 0;
  for (size_t i = 0; i < n; i++)
    if (num[i] >= 'a' && num[i] <= 'z') num[i] = (char)(num[i] - 'a' + 'A');
  size_t pad = n < NDF_REAL_WIDTH ? NDF_REAL_WIDTH - n : 0;
  memset(out, ' ', pad);
  memcpy(out + pad, num, n);
  out[pad + n] = 0;
  return (int)(pad + n);
}

double ndf_ReadBackReal(double v, int precision) {
  char num[64];
  const int n = ndf_FormatReal(num, v, precision);
  const char *b = num;
  while (*b == ' ') b++;
  double back = v;
  auto r = std::from_chars(b, num + n, back);
  return r.ec == std::errc() && std::isfinite(back) ? back : v;
}

void ndf_LineStart(ndf_Line *l) {
  l->len = 0;
  l->overflow = 0;
  l->text[0] = 0;
}

void ndf_PutBytes(ndf_Line *l, const char *s, size_t n) {
  size_t room = (size_t)(NDF_LINE_MAX - l->len);
  if (n > room) {
    n = room;
    l->overflow = 1;
  }
  memcpy(l->text + l->len, s, n);
  l->len += (int)n;
  l->text[l->len] = 0;
}

void ndf_PutChar(ndf_Line *l, char c) { ndf_PutBytes(l, &c, 1); }

static void ndf__PutBlanks(ndf_Line *l, size_t n) {
  static const char blanks[] = "                                ";
  while (n > 0) {
    size_t k = n < sizeof blanks - 1 ? n : sizeof blanks - 1;
    ndf_PutBytes(l, blanks, k);
    n -= k;
  }
}

void ndf_PutString(ndf_Line *l, const char *s, size_t n, int width, int left) {
  if (width < 0) {
    ndf_PutBytes(l, s, n);
    return;
  }
  if (n > (size_t)width) n = (size_t)width;
  if (!left) ndf__PutBlanks(l, (size_t)width - n);
  ndf_PutBytes(l, s, n);
  if (left) ndf__PutBlanks(l, (size_t)width - n);
}

void ndf_PutKeyword(ndf_Line *l, const char *keyword) {
  size_t n = 0;
  while (n < NDF_KEYWORD_WIDTH && keyword[n]) n++;
  ndf_PutString(l, keyword, n, NDF_KEYWORD_WIDTH, 1);
}

void ndf_PutReal(ndf_Line *l, double v, int precision) {
  char buf[64];
  int n = ndf_FormatReal(buf, v, precision);
  ndf_PutBytes(l, buf, (size_t)n);
}

void ndf_PutInt(ndf_Line *l, long v, int width) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  size_t n = (size_t)(r.ptr - buf);
  if (width > 0 && n < (size_t)width) {
    ndf__PutBlanks(l, (size_t)width - n);
  } else if (l->len > NDF_KEYWORD_WIDTH && l->text[l->len - 1] != ' ') {
    /* A number that fills its field would run into the value before it
    ** ("    0-9999", "    712345"), and a reader takes the values of a
    ** line as its words.  Right after the keyword field it stands as it
    ** is: every reader takes its values from column 11. */
    ndf_PutChar(l, ' ');
  }
  ndf_PutBytes(l, buf, n);
}

void ndf_FormatRecord(ndf_Line *l, const char *keyword, int n, const double *v) {
  ndf_LineStart(l);
  ndf_PutKeyword(l, keyword);
  for (int i = 0; i < n; i++) {
    if (i > 0) ndf_PutChar(l, ' ');
    ndf_PutReal(l, v[i], ndf_Settings.precision);
  }
}

int ndf_WriteRecordLine(void) {
  ndf_Line *l = &ndf_OutLine;
  if (l->overflow) {
    ndf_MessageArgs.ints[0] = NDF_CODE_LINE_TOO_LONG;
    ndf_ReportMessage("010001");
    return 1;
  }
  if (!ndf_Ndf.fp) {
    ndf_WriteFailed(0);
    return 1;
  }
  for (int i = 0; i < l->len; i++) {
    char c = l->text[i];
    if (c == '\n' || c == '\r' || c == 0) l->text[i] = ' ';  /* keep one line */
  }
  l->text[l->len] = '\n';
  errno = 0;
  size_t n = fwrite(l->text, 1, (size_t)l->len + 1, ndf_Ndf.fp);
  l->text[l->len] = 0;
  if (n != (size_t)l->len + 1 || ferror(ndf_Ndf.fp)) {
    ndf_WriteFailed(errno);
    return 1;
  }
  ndf_Ndf.line++;
  return 0;
}

int ndf_WriteReals(const char *keyword, int n, const double *v) {
  ndf_FormatRecord(&ndf_OutLine, keyword, n, v);
  return ndf_WriteRecordLine();
}

int ndf_WriteTextLines(const char *text, long length) {
  if (length < 0) length = 0;
  long at = 0;
  for (;;) {
    long part = length - at < NDF_TEXT_PER_LINE ? length - at : NDF_TEXT_PER_LINE;
    ndf_LineStart(&ndf_OutLine);
    ndf_PutString(&ndf_OutLine, "", 0, NDF_KEYWORD_WIDTH, 1);
    ndf_PutBytes(&ndf_OutLine, text + at, (size_t)part);
    if (ndf_WriteRecordLine()) return 1;
    at += part;
    if (part < NDF_TEXT_PER_LINE) return 0;    /* the last, short line */
  }
}
