/*
** ndf_line.h -- the neutral data file's line layer, shared by the NDF
** reader and the NDF writer: the NDF file of the run, reading record
** lines and taking numbers from them, building record lines in their
** fixed columns and writing them.
**
** An NDF file is a text file of lines of at most NDF_LINE_MAX characters.
** Columns 1-10 hold the keyword ("%-10.10s"); a real is "%22.*E" (E
** notation right-aligned in 22 columns, the run's precision of 6 digits
** after the point), reals of one record line are separated by one blank;
** an integer is a 5-column field ("%5ld") with no separator, but for a
** number of five characters or more, which a blank sets off from the
** value before it (readers split a line's values at blanks).  The record
** formats R1 to R6 are the keyword followed by one to six reals.
**
** Decisions taken here:
**  - ndf_ReadRecordLine strips the line end, "\n" or "\r\n" (a last line
**    without one keeps every character), and cuts trailing blanks down to
**    one.  A line longer than NDF_LINE_MAX characters, or one holding a NUL
**    byte, is a format error (050010 with the file and the line); the whole
**    line is consumed, so it never becomes two records.  A file whose lines
**    end in CR alone reads as one long line: its error says so.
**  - Reals are formatted by ndf_FormatReal, which gives the very bytes of
**    snprintf("%22.*E") (two-digit exponents at least, "INF" and "NAN" for
**    non-finite values) without going through printf.
**  - A record line longer than NDF_LINE_MAX characters is never written:
**    ndf_WriteRecordLine reports 010001 (code NDF_CODE_LINE_TOO_LONG) and
**    fails, so every line the writer makes can be read back.  CR, LF and
**    NUL bytes inside a line are written as blanks.
**  - The NDF file the reader reads must be a regular file of at most
**    NDF_FILE_LIMIT bytes (2 GiB, what a 32-bit file offset reaches); it
**    is opened without blocking, so a FIFO or a device is refused at once
**    (020003, then 020013 with the reason) instead of stalling the run.
**  - The NDF file the writer makes is opened under a temporary name
**    beside the target ("NAME.zvtmp.PID.HOST.XXXXXX",
**    platform/tmpfile/zvtmp.h), with the old file's permissions; such
**    temporaries of killed runs beside the file are removed when the next
**    run opens an NDF file there;
**    ndf_CloseNeutralFile renames it over the target only when the writer
**    set `complete` and every byte reached the disk, and removes it in
**    every other case: a failed run keeps the old file.  Only a regular
**    file is replaced (020004 otherwise).  An existing target is one that
**    exists at all (020011 without overwrite), readable or not.
*/
#ifndef ZV_NDF_NDF_LINE_H
#define ZV_NDF_NDF_LINE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#define NDF_LINE_MAX 199          /* characters of a record line */
#define NDF_FILE_LIMIT 2147483647LL  /* bytes of an NDF file that is read */
#define NDF_KEYWORD_WIDTH 10
#define NDF_REAL_WIDTH 22
#define NDF_INT_WIDTH 5
#define NDF_TEXT_PER_LINE 120        /* characters of text per text line */
#define NDF_TEXT_VERTICAL_MAX 4      /* a TEXT's last vertical alignment: the
                                     ** writer gives one past it as 0 */
#define NDF_CODE_LINE_TOO_LONG 107010

/* ---- the NDF file of the run -------------------------------------------- */

typedef struct ndf_NdfFile {
  FILE *fp;            /* null while no NDF file is open */
  std::string name;    /* the name the translation list gives */
  std::string path;    /* the file open: name, or its temporary */
  int writing;         /* opened for the writer */
  int complete;        /* set by the writer once the whole file is written */
  long line;           /* lines read or written */
} ndf_NdfFile;
extern ndf_NdfFile ndf_Ndf;

/* Opens the NDF file for a direction (1 input: read; else write, to a
** temporary beside it): 0, or 1 after 020003, 020004 or 020011. */
int ndf_OpenNeutralFile(int16_t direction, const std::string &name, int overwrite);
/* A write to the NDF file failed: 020007, then (020013) the file's name
** and the system's reason when err (an errno value) gives one. */
void ndf_WriteFailed(int err);
/* Closes the NDF file: a complete written file replaces the target
** (020004 or 020007 when that fails, and the run fails); an incomplete one
** is removed.  Nothing happens when none is open. */
void ndf_CloseNeutralFile(void);

/* ---- reading ------------------------------------------------------------------ */

extern char ndf_CurrentLine[NDF_LINE_MAX + 1];   /* terminated */
extern int ndf_CurrentLength;

/* Reads the next line into ndf_CurrentLine and counts it: 0, 1 at end of
** file (020008 reported), 2 after a format error (reported). */
int ndf_ReadRecordLine(void);
/* The same where the file may end (after its END line): 1 at the end of
** the file, without a message. */
int ndf_ReadLineOrEnd(void);

/* A place in the NDF file to come back to (file offset and line count). */
typedef struct ndf_LinePos {
  long offset;
  long line;
} ndf_LinePos;
ndf_LinePos ndf_NoteLine(void);
/* 0, or 1 when the file cannot be positioned there (reported). */
int ndf_ReturnToLine(ndf_LinePos pos);

/* 050010 with `why`, the NDF file and the current line. */
void ndf_ReportFormatError(const char *why);
/* 050011: the NDF file and the current line, after a record's message. */
void ndf_ReportRecordLine(void);

/* Blank-separated values of a line.  The scanning calls answer 0 for a
** value, 1 when the line has no more words, 2 for a word that is not a
** number of that kind (the word is consumed). */
typedef struct ndf_Scan {
  const char *p;
  const char *end;
} ndf_Scan;
void ndf_ScanStart(ndf_Scan *s, const char *text, size_t n);
/* The current line from a column (1-based), e.g. 11 after the keyword. */
void ndf_ScanCurrentLine(ndf_Scan *s, int column);
/* A finite real (decimal or E notation; "inf", "nan" and values beyond a
** double are refused). */
int ndf_ScanReal(ndf_Scan *s, double *out);
/* A decimal integer of 32 bits. */
int ndf_ScanLong(ndf_Scan *s, long *out);
/* The next word, not copied. */
int ndf_ScanWord(ndf_Scan *s, const char **word, size_t *n);
/* A fixed integer field (columns column .. column + width - 1 of text),
** blanks around the number allowed: 0, 1 when the field is blank or
** beyond the text, 2 when it is not an integer. */
int ndf_FieldLong(const char *text, size_t n, int column, int width, long *out);

/* ---- writing -------------------------------------------------------------------- */

/* A record line being built.  Appends beyond NDF_LINE_MAX characters are
** dropped and mark the line as overflowing. */
typedef struct ndf_Line {
  char text[NDF_LINE_MAX + 1];
  int len;
  int overflow;
} ndf_Line;
/* The writer's line buffer, written by ndf_WriteRecordLine. */
extern ndf_Line ndf_OutLine;

/* "%22.*E" of v into out (at least 64 bytes; terminated); its length.
** Precision 0 to NDF_REAL_PRECISION_MAX, a negative one is 6 (as printf
** takes it), a larger one NDF_REAL_PRECISION_MAX. */
#define NDF_REAL_PRECISION_MAX 40
int ndf_FormatReal(char *out, double v, int precision);
/* What a real written as "%22.*E" at the precision reads back as: the
** number of its digits (v itself when it is not finite). */
double ndf_ReadBackReal(double v, int precision);

void ndf_LineStart(ndf_Line *l);
void ndf_PutBytes(ndf_Line *l, const char *s, size_t n);
void ndf_PutChar(ndf_Line *l, char c);
/* "%-W.Ws" (left) or "%W.Ws" of the first n characters of s; width < 0
** appends them as they are. */
void ndf_PutString(ndf_Line *l, const char *s, size_t n, int width, int left);
/* The keyword field, "%-10.10s". */
void ndf_PutKeyword(ndf_Line *l, const char *keyword);
/* "%22.*E". */
void ndf_PutReal(ndf_Line *l, double v, int precision);
/* "%*ld": right-aligned in width columns, never cut.  A number that
** fills its field or is wider gets a blank before it where it would
** touch the value before it, past the keyword field, so that it reads
** back as a word of its own. */
void ndf_PutInt(ndf_Line *l, long v, int width);
/* Record formats R1-R6: the keyword field and n reals (run precision). */
void ndf_FormatRecord(ndf_Line *l, const char *keyword, int n, const double *v);

/* Writes ndf_OutLine and a line end to the NDF file: 0, or 1 after 020007
** (write failed) or 010001 (line too long). */
int ndf_WriteRecordLine(void);
/* Builds and writes an R1-R6 record line: result as ndf_WriteRecordLine. */
int ndf_WriteReals(const char *keyword, int n, const double *v);
/* The text lines of a record: length / 120 lines of 10 blanks and 120
** characters, then one more line of 10 blanks and the rest (maybe none).
** 0, or 1 after a write failure. */
int ndf_WriteTextLines(const char *text, long length);

#endif
