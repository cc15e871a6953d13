/*
** ndf_line_read.cpp -- reading NDF record lines: the line discipline
** (line ends, the length limit, trailing blanks), coming back to a noted
** line, format errors with file and line, and taking numbers from a line.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/ndf_line.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

char ndf_CurrentLine[NDF_LINE_MAX + 1];
int ndf_CurrentLength;

void ndf_ReportFormatError(const char *why) {
  ndf_MessageArgs.texts[0] = why;
  ndf_MessageArgs.texts[1] = ndf_Ndf.name;
  ndf_MessageArgs.ints[0] = (int32_t)ndf_Ndf.line;
  ndf_ReportMessage(NDF_MSG_FORMAT);
}

void ndf_ReportRecordLine(void) {
  ndf_MessageArgs.texts[0] = ndf_Ndf.name;
  ndf_MessageArgs.ints[0] = (int32_t)ndf_Ndf.line;
  ndf_ReportMessage(NDF_MSG_NDF_LINE);
}

/* The next line; at the end of the file 020008 is said unless the end
** may come there. */
static int ndf__ReadLine(bool end_may_come) {
  ndf_CurrentLength = 0;
  ndf_CurrentLine[0] = 0;
  FILE *f = ndf_Ndf.fp;
  if (!f) {
    if (!end_may_come) ndf_ReportMessage("020008");
    return 1;
  }
  /* The line is taken with fgets, not a character at a time: the buffer
  ** is first filled with line ends, so the first one in it after the read
  ** is either the line's own (followed by the terminator fgets wrote) or
  ** one of the fill (after that terminator), whatever zero bytes the line
  ** holds.  It holds up to two characters more than a line, so that a CR
  ** before the LF of a full line is still told from a character too many;
  ** a line longer than that is read on to its end and only counted. */
  char raw[NDF_LINE_MAX + 5];
  const int room = NDF_LINE_MAX + 3;   /* fgets's limit: two fill bytes stay */
  memset(raw, '\n', sizeof raw);
  if (!fgets(raw, room, f)) {
    if (ferror(f)) {
      ndf_Ndf.line++;
      ndf_ReportFormatError("the file cannot be read");
      return 2;
    }
    if (!end_may_come) ndf_ReportMessage("020008");
    return 1;
  }
  ndf_Ndf.line++;
  const char *nl = (const char *)memchr(raw, '\n', sizeof raw);
  bool own_end = nl[1] == 0;
  size_t total = own_end ? (size_t)(nl - raw) : (size_t)(nl - raw) - 1;
  bool nul = memchr(raw, 0, total) != nullptr;
  int last = total ? (unsigned char)raw[total - 1] : -1;
  if (!own_end && total == (size_t)room - 1) {
    /* The buffer is full and the line goes on. */
    for (int c = getc_unlocked(f); c != EOF && c != '\n'; c = getc_unlocked(f)) {
      if (c == 0) nul = true;
      total++;
      last = c;
    }
  }
  if (last == '\r') total--;
  if (ferror(f)) {
    ndf_ReportFormatError("the file cannot be read");
    return 2;
  }
  if (total > NDF_LINE_MAX || nul) {
    /* A file whose lines end in CR alone is one long line here: said so,
    ** where its first CR falls within the part of the line kept. */
    const size_t kept = total < (size_t)room - 1 ? total : (size_t)room - 1;
    const bool cr = !nul && memchr(raw, '\r', kept) != nullptr;
    ndf_ReportFormatError(nul  ? "NUL byte in the line"
                          : cr ? "line longer than 199 characters: its lines end in CR alone, without LF"
                               : "line longer than 199 characters");
    return 2;
  }
  int n = (int)total;
  memcpy(ndf_CurrentLine, raw, total);
  while (n > 1 && ndf_CurrentLine[n - 1] == ' ' && ndf_CurrentLine[n - 2] == ' ') n--;
  ndf_CurrentLine[n] = 0;
  ndf_CurrentLength = n;
  return 0;
}

int ndf_ReadRecordLine(void) { return ndf__ReadLine(false); }

int ndf_ReadLineOrEnd(void) { return ndf__ReadLine(true); }

ndf_LinePos ndf_NoteLine(void) {
  ndf_LinePos p = {ndf_Ndf.fp ? ftell(ndf_Ndf.fp) : -1L, ndf_Ndf.line};
  return p;
}

int ndf_ReturnToLine(ndf_LinePos pos) {
  if (!ndf_Ndf.fp || pos.offset < 0 || fseek(ndf_Ndf.fp, pos.offset, SEEK_SET) != 0) {
    ndf_ReportFormatError("the file cannot be positioned");
    return 1;
  }
  ndf_Ndf.line = pos.line;
  return 0;
}

/* ---- numbers -------------------------------------------------------------- */

void ndf_ScanStart(ndf_Scan *s, const char *text, size_t n) {
  s->p = text;
  s->end = text + n;
}

void ndf_ScanCurrentLine(ndf_Scan *s, int column) {
  size_t from = column > 1 ? (size_t)(column - 1) : 0;
  if (from > (size_t)ndf_CurrentLength) from = (size_t)ndf_CurrentLength;
  ndf_ScanStart(s, ndf_CurrentLine + from, (size_t)ndf_CurrentLength - from);
}

static bool ndf__Blank(char c) { return c == ' ' || c == '\t'; }

int ndf_ScanWord(ndf_Scan *s, const char **word, size_t *n) {
  while (s->p < s->end && ndf__Blank(*s->p)) s->p++;
  if (s->p >= s->end) return 1;
  const char *w = s->p;
  while (s->p < s->end && !ndf__Blank(*s->p)) s->p++;
  *word = w;
  *n = (size_t)(s->p - w);
  return 0;
}

/* The whole of [w, w + n) as a number of type T. */
template <typename T>
static bool ndf__Number(const char *w, size_t n, T *out) {
  const char *b = w, *e = w + n;
  if (b < e && *b == '+' && b + 1 < e && *(b + 1) != '-') b++;
  auto r = std::from_chars(b, e, *out);
  return r.ec == std::errc() && r.ptr == e;
}

int ndf_ScanReal(ndf_Scan *s, double *out) {
  const char *w;
  size_t n;
  if (ndf_ScanWord(s, &w, &n)) return 1;
  double v;
  if (!ndf__Number(w, n, &v) || !std::isfinite(v)) return 2;
  *out = v;
  return 0;
}

int ndf_ScanLong(ndf_Scan *s, long *out) {
  const char *w;
  size_t n;
  if (ndf_ScanWord(s, &w, &n)) return 1;
  int32_t v;
  if (!ndf__Number(w, n, &v)) return 2;
  *out = v;
  return 0;
}

int ndf_FieldLong(const char *text, size_t n, int column, int width, long *out) {
  if (column < 1 || width < 1 || (size_t)(column - 1) >= n) return 1;
  size_t from = (size_t)(column - 1);
  size_t to = from + (size_t)width < n ? from + (size_t)width : n;
  ndf_Scan s;
  ndf_ScanStart(&s, text + from, to - from);
  int r = ndf_ScanLong(&s, out);
  if (r) return r;
  const char *w;
  size_t k;
  return ndf_ScanWord(&s, &w, &k) == 1 ? 0 : 2;    /* one number, nothing else */
}
