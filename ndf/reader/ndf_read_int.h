/*
** ndf_read_int.h -- internals of the NDF reader: the state its files
** share (the model being read, the subpart, the elements the current
** record made, the attributes of the last attribute line) and the small
** workers every record reader uses (record lines, values, element words,
** failure reports).
*/
#ifndef ZV_NDF_READER_NDF_READ_INT_H
#define ZV_NDF_READER_NDF_READ_INT_H

#include "ndf/reader/ndf_reader.h"
#include "platform/zvacc1/zvacc1.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#define NDF_IN_SPACE 2             /* zvndf's model space */
#define NDF_LAYERS 256             /* layer numbers 0-255 */

/* A DIMENSION record read whose element waits for its parts: the exploded
** members that follow it up to ENDEXP, or the text the record carries
** when none follow (whether or not its attribute line announced them).
** The parts are made at the model level (a view's or detail's walk would
** write them a second time beside the dimension). */
typedef struct ndf_PendingDimension {
  int open;                        /* exploded members are being read */
  int32_t itype;
  std::string name;                /* the kind's name, for reports */
  std::vector<int32_t> words;      /* the element, without its parts */
  long style_word;                 /* 1-based: the text style mode word */
  long line;                       /* the DIMENSION record's line */
  int32_t subpart;                 /* the store's subpart to go back to */
  long layer, show;                /* of the record's attribute line */
  long kind, own_text, mode, bprefix, bsuffix, sign;
  std::string text;                /* decoded, without separators */
  double text_x, text_y;           /* the record's text position, */
  double height, slant;            /* ... its height and slant */
  std::vector<std::pair<int32_t, int32_t>> parts;  /* element, item type */
} ndf_PendingDimension;

/* A row of the translation list: the store model a listed name is filed
** as (fields of the list, blank-filled). */
typedef struct ndf_ListRow {
  std::string drive, group, user;
} ndf_ListRow;

typedef struct ndf_ReaderState {
  /* The model. */
  std::vector<ndf_ListRow> rows;   /* the rows the open model is filed for,
                                   ** in list order: the first is the one
                                   ** the store opened it as */
  size_t listed;                   /* the rows that name it, all told */
  std::string drive;               /* the drive selected in the store */
  /* The translation list: its rows by model name (20 characters), and
  ** each row with its model name in list order. */
  std::map<std::string, std::vector<ndf_ListRow>> list;
  std::vector<std::pair<std::string, ndf_ListRow>> list_lines;
  std::string model;               /* 20 characters, blank-filled */
  std::set<std::string> met;       /* listed models a ZVFILENAME named */
  std::string filename;            /* FILENAME text, 79 characters at least */
  long description_line;           /* the line it was read from */
  int models;                      /* model counter: 0 no model open */
  int processing;
  int lost;                        /* a record could not be read: not filed */
  int dropped;                     /* ... and that was said */
  int stop;                        /* end of file or a broken file: stop */
  int stop_early;                  /* the file was not read to its end (version) */
  double unit;                     /* the UNIT record's value */
  std::map<long, double> detail_dir;  /* detail number -> its direction */
  long model_line;                 /* the line of its ZVFILENAME record */
  long records;                    /* its element records read */
  long made;                       /* the elements its records made */
  int outside_said;                /* records outside every view and detail
                                   ** were reported (since the last VIEW or
                                   ** DETAIL) */
  int loose;                       /* the last record was not read whole: a
                                   ** continuation line of it may follow */
  long block_line;                  /* the open view's or detail's first line */
  long filename_line;               /* a FILENAME line that waits for its
                                    ** ZVFILENAME */
  int head_twice;                   /* ... and the model's head held one
                                    ** twice: it is not filed */
  int ended;                       /* END was read: a new model may follow */
  long end_line;
  /* Listed models by name: the line of each copy's ZVFILENAME record and
  ** whether that copy was filed. */
  std::map<std::string, std::vector<std::pair<long, int>>> copies;

  /* The file's head and the open model's structure. */
  std::map<std::string, long> named;   /* *DWGNAM lines by model name */
  std::map<std::string, long> opened;  /* ZVFILENAME lines by model name */
  int began;                       /* a model's header line was met: the
                                   ** file's head is over */
  long first_line;                 /* the file's first line not blank */
  const char *block;               /* the open DETAIL or VIEW, or null */
  long unit_line;                  /* the model's UNIT record, 0: none yet */
  long element_line;               /* its first element record, 0: none */
  long body;                       /* records the model holds */
  int replacing;                   /* the store holds a model of its name */
  int follows;                     /* what an ATTRIBUTE would follow: 0 no
                                   ** element record, 1 an element record,
                                   ** 2 a member of an exploded group */
  long group_line;                 /* a SYMBOL whose exploded members are
                                   ** read as records, up to its ENDEXP */
  int32_t attr_owner;              /* the element the last ATTRIBUTE named */
  std::set<long> attr_numbers;     /* ... and the numbers given for it */
  long passed;                     /* element records ndf_FindRecord passed */
  std::map<std::pair<long, long>, long> library;  /* (table, symbol) -> the
                                   ** records its members make */
  std::map<long, long> detail_lines;  /* the model's DETAIL numbers -> line */
  std::map<long, long> view_lines;    /* ... and its VIEW numbers */

  /* The record being read. */
  std::vector<int32_t> created;
  int32_t owner;                   /* first element of the last record */
  int32_t itype;                   /* failure report: item type and name */
  std::string name;
  int16_t status;                  /* last access-library status */
  int pending;                     /* ndf_CurrentLine is still to be read */
  long record_line;                /* the line the record began on, or 0 */

  /* The subpart. */
  int32_t subpart;                 /* 0 model, -n detail n, n view n */
  double rotation, scale;
  int32_t layer_sets[NDF_LAYERS];
  double frame[4];                 /* the VIEW block's clip frame */
  std::string view_id;             /* the open view's name in the store */
  int layer_transfer;

  /* The last attribute line. */
  long colour, layer, show, mark;
  int32_t linetype_code;
  int32_t style;                   /* line style number 0-18 */

  int32_t last_spline;             /* the plain spline the last record made */
  std::vector<int32_t> last_points;  /* ... and its point words */
  std::set<std::string> unknown;   /* unknown keywords reported */
  std::vector<int32_t> words;      /* an element buffer */
  ndf_PendingDimension dim;
} ndf_ReaderState;
extern ndf_ReaderState ndf_Reader;

/* ---- record lines ---------------------------------------------------------- */

/* The next line of a record: 0, or 1 when the record cannot go on (end of
** file or a format error, reported; the model is lost). */
int ndf__Line(void);
/* The next line, which must be a continuation line (10 blank columns): a
** record line in its place is a format error, and stays to be read as the
** next record. */
int ndf__Cont(void);
/* Keeps the current line for the reader loop. */
void ndf__Unread(void);
/* The current line's keyword, for messages: its first word, up to 10
** columns ("*DWGNAM" of "*DWGNAM(  1):"). */
std::string ndf__Keyword(void);
/* A format error in the current record: reported with file and line; the
** model is lost. Always 1. */
int ndf__Broken(const char *why);
/* After a message about the current record: the file and the line the
** record began on (the current line outside a record). */
void ndf__Where(void);
/* After a message: the file and a line (050011). */
void ndf__At(long line);

/* Values of the current line from a column: each 0, or 1 after a format
** error (missing, not a number, or beyond single precision). */
typedef struct ndf__Values {
  const char *p, *end;
} ndf__Values;
void ndf__From(ndf__Values *v, int column);
int ndf__Real(ndf__Values *v, double *out);
int ndf__Long(ndf__Values *v, long *out);
/* n reals of the current line from column 11. */
int ndf__Reals(int n, double *out);
/* The next continuation line and n reals of it. */
int ndf__ContReals(int n, double *out);

/* Text lines of a record: the encoded text of `length` characters, 120 a
** line from column 11, blank-filled where the line end cut its blanks;
** an empty last line (the writer's) is taken too. 0 or 1. */
int ndf__TextLines(long length, std::string *raw);

/* ---- element words (1-based) -------------------------------------------------- */

/* Clears the element buffer (ZV_MAX_ELEMENT_WORDS words). */
int32_t *ndf__Words(void);
void ndf__PutReal(int32_t *w, long i, double v);
void ndf__PutText(int32_t *w, long i, const char *text, size_t n);
double ndf__GetReal(const int32_t *w, long i);
/* The attribute block at word `at` of the settings the last attribute line
** gave the store: line-type code, 1, colour, line style, `fifth`, pen
** "NP  " (the widths after it stay 0). */
void ndf__PutAttributes(int32_t *w, long at, int32_t fifth);

/* ---- elements ---------------------------------------------------------------------- */

/* Sets the failure report state for the next call. */
void ndf__Making(int32_t itype, const char *name);
/* Notes a status: 0 passes; another is kept for the loop (500040). */
int ndf__Status(int16_t st);
/* Adds a made element to the created list. */
void ndf__Made(int32_t element);
/* 050013: the element is larger than the store takes; skipped. */
int ndf__TooLarge(long words);
/* A direction in degrees (0 when both parts are 0). */
double ndf__Direction(double dx, double dy);
/* ---- angle words settled within the file's digits (ndf_read_angle.cpp) ---- */

/* The values written with the digits of v (the file's precision): the
** interval of the values that read back as v. */
void ndf__DigitCell(double v, double cell[2]);
/* How the writer gives an angle word, and how the reader reads it: `write`
** the n values (at most 4) the writer writes of a stored word, as their
** digits read back; `read` the angle the plain reading of such values
** gives (it may note what else they give, such as a length, in the form:
** `write` then uses it); `word` the word the store keeps of an angle.
** With `circle` set, value i lies near centre[i] + radius[i] *
** cos(word + phase[i]), which tells the words whose values fall within
** given digits. */
typedef struct ndf__AngleForm {
  int n;
  void (*write)(const struct ndf__AngleForm *f, float word, double v[4]);
  double (*read)(struct ndf__AngleForm *f, const double v[4]);
  float (*word)(const struct ndf__AngleForm *f, double angle);
  int circle;
  double centre[4], radius[4], phase[4];
  const void *ctx;
  double length;                   /* what `read` noted besides the angle */
} ndf__AngleForm;
/* The word to file of the values an angle is given by: one whose values,
** as the writer writes them, read back as the values given (of those the
** one nearest the plain reading), so the next trip files it again; for
** values no word writes, one that writes what the plain word writes.  The
** form is left as the last reading made it. */
float ndf__SettledAngle(ndf__AngleForm *f, const double values[4]);

/* 1 when a real does not fit single precision. */
int ndf__Wide(double v);

/* The word (radians, as stored) of a direction given as its cosine and
** sine, settled within their digits. */
float ndf__SettledDirection(const double v[2]);

/* ---- the loop's pieces ------------------------------------------------------------ */

int ndf_ReadAttributeLine(void);
void ndf_AssignLayer(void);
void ndf_SetDimensionDefaults(void);
/* An internal attribute (number id, at most 60 characters of text) of an
** element: the store's status. */
int16_t ndf_AddInternalAttribute(int32_t element, int32_t id, const char *text, long length,
                                 int32_t *out);
int ndf_ReadHeader(void);
int ndf_PrescanNeutralFile(void);

/* Record readers: 0 done, 1 failed or skipped. */
int ndf_ReadUnit(void);
int ndf_ReadDetail(void);
int ndf_ReadEndDetail(void);
int ndf_ReadView(void);
int ndf_ReadEndView(void);
int ndf_ReadPoint(void);
int ndf_ReadLine(void);
int ndf_ReadCircle(void);
int ndf_ReadArc(void);
int ndf_ReadEllipse(void);
int ndf_ReadSpline(void);
int ndf_ReadLinSpline(void);
int ndf_ReadMultiline(void);
int ndf_ReadDitto(void);
int ndf_ReadDot(void);
int ndf_ReadRectangle(void);
int ndf_ReadTriangle(void);
int ndf_ReadRivet(void);
int ndf_ReadSectionArrow(void);
int ndf_ReadArrow(void);
int ndf_ReadDelta(void);
int ndf_ReadAxis(void);
int ndf_ReadAreafill(void);
int ndf_ReadMultiArrow(void);
int ndf_ReadSymbol(void);
int ndf_ReadGroupEnd(void);
int ndf_ReadText(void);
int ndf_ReadDimension(void);
/* Makes a pending dimension with the parts read for it (its exploded
** members end): 0, or 1 after a failure the loop reports. */
int ndf_FinishDimension(void);
/* A dimension the file left open (its ENDEXP missing) is made with what
** was read for it, and its layer assigned; that its members ended before
** the current line without their ENDEXP is said (050022). */
void ndf_CloseDimension(void);
int ndf_ReadNote(void);
int ndf_ReadAttribute(void);

/* Reads lines until one begins with the keyword: 0, or 1 after a format
** error (the end of the file, of a view, detail or model, or a header
** line or, for ENDEXP, an ATTRIBUTE on the way).  ndf_Reader.passed
** counts the element records passed over. */
int ndf_FindRecord(const char *keyword);
/* Whether the current line begins a record of elements. */
int ndf_ElementRecord(void);
int ndf_CountDecimals(const char *text, long length, long kind);
int ndf_EditDimensionText(int32_t element, int32_t itype, const std::string &text, long prefix,
                          long suffix, int byte_mode);

#endif
