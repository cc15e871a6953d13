/*
** ndf_read_util.cpp -- the reader's shared state and small workers:
** record lines with their format errors, values taken from a line within
** single precision, text lines, element words and the failure report of
** the element being made.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_line.h"
#include "ndf/ndf_util.h"
#include "ndf/reader/ndf_read_int.h"

#include <cfloat>
#include <cmath>
#include <cstring>

// Gives the record readers one shared state and one current line to work on. A line is fetched, or
// handed out again when it was put back. A continuation line must have blank keyword columns, and
// its numbers are then scanned through a cursor that moves along the line. A failure comes back as
// 1 through the callers, and a reading failure also sets lost in the state. Element words are
// built in a buffer the state owns and are addressed by word numbers that start at 1.
ndf_ReaderState ndf_Reader;

/* ---- record lines ------------------------------------------------------------ */

void ndf__At(long line) {
  ndf_MessageArgs.texts[0] = ndf_Ndf.name;
  ndf_MessageArgs.ints[0] = (int32_t)line;
  ndf_ReportMessage(NDF_MSG_NDF_LINE);
}

void ndf__Where(void) {
  /* A message about a record names the line the record began on. */
  if (ndf_Reader.record_line <= 0) {
    ndf_ReportRecordLine();
    return;
  }
  ndf__At(ndf_Reader.record_line);
}

// Returns 1 so that a caller can report the error, mark the loss and leave in one return
// statement.
int ndf__Broken(const char *why) {
  ndf_ReportFormatError(why);
  ndf_Reader.lost = 1;
  return 1;
}

// Only a flag is set and no text is copied, so the current line must stay as it is until ndf__Line
// hands it out again.
void ndf__Unread(void) { ndf_Reader.pending = 1; }

std::string ndf__Keyword(void) {
  size_t n = 0;
  // An opening parenthesis ends the keyword too, so "*DWGNAM(  1):" gives "*DWGNAM".
  while (n < NDF_KEYWORD_WIDTH && ndf_CurrentLine[n] != 0 && ndf_CurrentLine[n] != ' ' && ndf_CurrentLine[n] != '(')
    n++;
  return std::string(ndf_CurrentLine, n);
}

int ndf__Line(void) {
  ndf_ReaderState &r = ndf_Reader;
  if (r.pending) {
    r.pending = 0;
    return 0;
  }
  int rc = ndf_ReadRecordLine();
  if (rc == 0) return 0;
  // Any result but 0 loses the record; only the end of the file also sets stop.
  r.lost = 1;
  if (rc == 1) {
    /* End of file inside a record: nothing follows to read. */
    ndf__Where();
    r.stop = 1;
  }
  return 1;
}

int ndf__Cont(void) {
  if (ndf__Line()) return 1;
  // A line shorter than the keyword field is checked only as far as it goes, so an empty line
  // passes as a continuation.
  int n = ndf_CurrentLength < NDF_KEYWORD_WIDTH ? ndf_CurrentLength : NDF_KEYWORD_WIDTH;
  for (int i = 0; i < n; i++)
    if (ndf_CurrentLine[i] != ' ') {
      ndf__Broken("a record line where the record's next line belongs");
      /* The record line is read again as a record of its own. */
      ndf__Unread();
      return 1;
    }
  return 0;
}

/* ---- values -------------------------------------------------------------------- */

void ndf__From(ndf__Values *v, int column) {
  ndf_Scan s;
  ndf_ScanCurrentLine(&s, column);
  v->p = s.p;
  v->end = s.end;
}

// The limit is that of float because ndf__PutReal narrows a value to float when it stores it.
int ndf__Wide(double v) { return std::fabs(v) > FLT_MAX; }

int ndf__Real(ndf__Values *v, double *out) {
  ndf_Scan s = {v->p, v->end};
  int rc = ndf_ScanReal(&s, out);
  v->p = s.p;
  if (rc == 1) return ndf__Broken("a value the record needs is missing");
  if (rc == 2) return ndf__Broken("a value is not a number");
  if (ndf__Wide(*out)) return ndf__Broken("a number beyond single precision");
  return 0;
}

int ndf__Long(ndf__Values *v, long *out) {
  ndf_Scan s = {v->p, v->end};
  int rc = ndf_ScanLong(&s, out);
  v->p = s.p;
  if (rc == 1) return ndf__Broken("a value the record needs is missing");
  if (rc == 2) return ndf__Broken("a value is not a whole number");
  return 0;
}

int ndf__Reals(int n, double *out) {
  ndf__Values v;
  ndf__From(&v, NDF_KEYWORD_WIDTH + 1);
  for (int i = 0; i < n; i++)
    if (ndf__Real(&v, &out[i])) return 1;
  return 0;
}

int ndf__ContReals(int n, double *out) { return ndf__Cont() || ndf__Reals(n, out); }

int ndf__TextLines(long length, std::string *raw) {
  raw->clear();
  for (long left = length; left > 0;) {
    if (ndf__Cont()) return 1;
    long want = left < NDF_TEXT_PER_LINE ? left : NDF_TEXT_PER_LINE;
    long have = ndf_CurrentLength > NDF_KEYWORD_WIDTH ? ndf_CurrentLength - NDF_KEYWORD_WIDTH : 0;
    if (have > want) have = want;
    raw->append(ndf_CurrentLine + NDF_KEYWORD_WIDTH, (size_t)have);
    /* The line end took the text's trailing blanks. */
    raw->append((size_t)(want - have), ' ');
    left -= want;
  }
  // A length of 0 comes here as well: the loop read nothing, and one blank line is consumed if it
  // follows. A line with other characters belongs to the next record and is put back.
  if (length % NDF_TEXT_PER_LINE == 0) {
    /* The empty last text line the writer adds after a full one. */
    if (ndf__Line()) return 1;
    bool blank = true;
    for (int i = 0; i < ndf_CurrentLength; i++) blank = blank && ndf_CurrentLine[i] == ' ';
    if (!blank) ndf__Unread();
  }
  return 0;
}

/* ---- element words ---------------------------------------------------------------- */

int32_t *ndf__Words(void) {
  std::vector<int32_t> &w = ndf_Reader.words;
  // One buffer serves all elements, so this call wipes the words an earlier caller built.
  w.assign(ZV_MAX_ELEMENT_WORDS, 0);
  return w.data();
}

void ndf__PutReal(int32_t *w, long i, double v) {
  float f = (float)v;
  memcpy(&w[i - 1], &f, 4);
}

void ndf__PutText(int32_t *w, long i, const char *text, size_t n) {
  memcpy(reinterpret_cast<char *>(&w[i - 1]), text, n);
}

// Fills the six words numbered at to at + 5; with at = 14 these are w[13] to w[18]. A style
// outside the table takes the name at index 0.
void ndf__PutAttributes(int32_t *w, long at, int32_t fifth) {
  const ndf_ReaderState &r = ndf_Reader;
  w[at - 1] = r.linetype_code;
  w[at] = 1;
  w[at + 1] = (int32_t)r.colour;
  ndf__PutText(w, at + 3, ndf_LineStyleNames[r.style >= 0 && r.style < NDF_LINE_STYLES ? r.style : 0], 4);
  w[at + 3] = fifth;
  ndf__PutText(w, at + 5, "NP  ", 4);
}

double ndf__GetReal(const int32_t *w, long i) {
  float f;
  memcpy(&f, &w[i - 1], 4);
  return (double)f;
}

/* ---- elements ----------------------------------------------------------------------- */

void ndf__Making(int32_t itype, const char *name) {
  ndf_Reader.itype = itype;
  ndf_Reader.name = name;
}

int ndf__Status(int16_t st) {
  ndf_Reader.status = st;
  return st != 0;
}

void ndf__Made(int32_t element) {
  ndf_Reader.created.push_back(element);
  ndf_Reader.made++;
}

int ndf__TooLarge(long words) {
  ndf_MessageArgs.texts[0] = ndf_Reader.name;
  ndf_MessageArgs.ints[0] = (int32_t)(words > INT32_MAX ? INT32_MAX : words);
  ndf_ReportMessage(NDF_MSG_TOO_LARGE);
  ndf__Where();
  // Clears what ndf__Status may have left, so that no store status stays beside this failure.
  ndf_Reader.status = 0;
  return 1;
}

double ndf__Direction(double dx, double dy) {
  // Two equal points have no direction and give 0; dx = 0 with dy = 1 gives 90.
  return dx == 0 && dy == 0 ? 0.0 : ndf_RadToDeg(atan2(dy, dx));
}

