/*
** ndf_param.h -- the parameter file, the configuration file, the run's
** settings and the conversion tables between CATIA and Kavro colours,
** thicknesses, line types and line styles.
**
** Both files share one syntax, read entry by entry (ndf_ReadParameterLine):
**
**     dir = "output";                 a key, "=", double-quoted values, ";"
**     trans_list = "A" "PROJ" "DEMO" "SAMPLE" "sample.ndf",   "," continues
**                  "A" "PROJ" "DEMO" "PARENT" "sample.ndf";   the same key
**     ZV_NDF:                         a section header ends in ":"
**
** A comment runs from a slash and a star to a star and a slash, across
** lines when it needs to.  LF, CR LF and CR each end a line wherever they
** stand, and a UTF-8 byte-order mark before the first line is skipped, so
** a file of any editor reads as written; every other byte is taken as it
** stands.
** Blanks and tabs outside quotes are dropped.  An entry ends at a ";"
** outside quotes, or at a "," that ends a line (the key then goes on with
** the values of the next entry); a section name ends at its ":"; any
** other entry goes on with the next line.  Characters outside quotes after the "=" are
** ignored, so a bare value is no value.  "*" followed by "/" ends a
** comment and, as the format has always done, becomes two blanks even
** inside quotes.
**
** Decisions taken here:
**  - Lines, entries, values and value counts have no limits (no 253- or
**    128-character lines, no 25 fields).  A double quote inside a comment
**    does not open a quotation, and a quotation may run over line ends.
**  - A comment or a quotation still open at end of file, a NUL byte, and a
**    read error are syntax errors (030002 with the file and the line where
**    it began); the run ends (exit 1).  An entry that the end of the file
**    ends without ";" is taken as ended.  An entry without "=" has the text
**    before its first quote as key.
**  - Several entries may share a line: a ";" (or a section name's ":")
**    outside quotes ends one where more follows.
**  - A translation-list line needs five values; one with another count,
**    or with a drive, group, user or model name longer than its column
**    (1, 4, 6, 20), is reported (030003, file and line) and skipped:
**    nothing is cut into another model's name, no value is dropped
**    unseen.  The run then exits 1.
**  - `dir` is "input" or "output" in any case, with blanks or tabs
**    around; any other value is refused (030012 naming the value and the
**    file) and the run ends: a misspelt direction would write over the
**    NDF file that was to be read.
**  - A log that cannot be made is 020009 with its name; without a name,
**    with where none was found ("(none is given in run.par)") and, when
**    the file has the key in another spelling (LogFile), that it is read
**    only as logfile or LOGFILE.
**  - `dir` without a value, or no `dir`, no `config_file_name` or no NDF
**    file name at all: 030010 and 030011, the run ends (the direction
**    would silently be output and nothing be translated).
**  - `ndf_ColourTable` has 129 entries, CATIA colours 0-128 (what "col"
**    rows and the attribute line accept).  "lnt" rows take line-type
**    indices 0-8 and "lst" rows line styles 0-18 (the values that have an
**    entry); others are out of range (030001 with label and value).  A
**    mapping value that is not a whole number is reported (030005) and
**    its row dropped; after both messages 030004 names file and line.
*/
#ifndef ZV_NDF_DRIVER_NDF_PARAM_H
#define ZV_NDF_DRIVER_NDF_PARAM_H

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/write/zvwrite.h"

/* The longest log name a run takes, as zvdwg's drawing list does. */
#define NDF_LOGFILE_MAX 255

/* ---- settings ------------------------------------------------------------- */

typedef struct ndf_SettingsRec {
  int16_t direction;            /* 1 input (NDF to model), 2 output, 0 none */
  std::string config_file_name;
  std::string logfile;
  std::string ndf_file_name;    /* the last translation-list line's */
  std::string symbol_drive;     /* empty: not set */
  int overwrite;
  int layer_transfer;
  int symbol_transfer;          /* exploded symbol data */
  int attribute_transfer;
  int thickness_by_colour;      /* 0: by line weight */
  double pi;                    /* acos(-1) */
  double tolerance;             /* 0.00001 */
  double fine_tolerance;        /* 0.000001 */
  int number_limit;             /* 32766: view and detail numbers */
  int precision;                /* 6: digits after the point of "%22.*E" */
  const char *separator;        /* " " */
} ndf_SettingsRec;
extern ndf_SettingsRec ndf_Settings;

/* The writer's record formats: ndf_RecordFormats[n] has n "%22.*E" fields
** (n = 1 to 6) after the keyword field, one blank between reals. */
extern const char *const ndf_RecordFormats[7];

/* ---- conversion tables (-1 = unset) ---------------------------------------- */

#define NDF_COLOURS 129        /* CATIA colours 0-128 */
#define NDF_TABLE 128
extern int16_t ndf_ColourTable[NDF_COLOURS];
extern int16_t ndf_ThicknessTable[NDF_TABLE];
extern int16_t ndf_LineTypeTable[NDF_TABLE][NDF_TABLE + 1];
extern int16_t ndf_LineTypeThickness[NDF_TABLE];
extern int16_t ndf_StyleLineType[NDF_TABLE];
extern int16_t ndf_StyleThickness[NDF_TABLE];

/* Kavro line types: index 0-8 and their codes 0, 1, 2, 10, 11, 21, 31,
** 100, 40; line styles 0-18 and their four-character names. */
#define NDF_LINE_TYPES 9
#define NDF_LINE_STYLES 19
extern const int16_t ndf_LineTypeCodes[NDF_LINE_TYPES];
extern const char *const ndf_LineStyleNames[NDF_LINE_STYLES];
/* Index of a line-type code; codes not in the list give 0. */
int ndf_LineTypeIndex(int code);

/* ---- reading the files ------------------------------------------------------- */

/* An open parameter or configuration file and the reader's state. */
typedef struct ndf_ParamFile {
  FILE *fp;
  std::string name;
  long line;              /* physical lines read */
  long entry_line;        /* line of the entry last returned */
  int in_comment;
  long comment_line;
  int in_quote;
  long quote_line;
  int key_pending;        /* a "," entry continues its key */
  std::string key;
  std::string text;       /* entry text being gathered */
  long text_line;         /* line where it began */
  int text_keyed;         /* it holds a "=" or a quote: no section name */
  std::deque<std::pair<std::string, long>> ready;   /* complete entry texts */
  std::string text_ready; /* the entry being returned */
  int started;            /* the byte-order mark is behind */
  std::string back;       /* bytes read ahead, put back (last first) */
} ndf_ParamFile;

/* Entry kinds. */
#define NDF_ENTRY_SECTION 1
#define NDF_ENTRY_MORE    2    /* ended by ",": the key goes on */
#define NDF_ENTRY_END     3    /* ended by ";" */

/* Next entry of the file: *kind, *count values, fields[0] the key or the
** section name, fields[1..count] the values.  0 for an entry, 1 at end of
** file, 2 after a syntax error (reported with 030002). */
int ndf_ReadParameterLine(int *kind, int *count, std::vector<std::string> *fields,
                          ndf_ParamFile *pf);

/* Reads the open parameter file (ndf_Run.param) and the configuration
** file it names, writes the translation list, opens the log file and the
** NDF file and fills the tables; *direction is set.  0 when the NDF file
** is open, 1 otherwise (the failure is reported; a log another live run
** is writing, zvndf's or zvdwg's, is one: 020009 and 020013). */
int ndf_ReadParameterFile(int16_t *direction);

/* Opens "merla.err" once the run's files known so far are the run's own
** files of the rule every file of the run is written by
** (zvwrite_AddRunFile): 1 after 020017 when it is one of them or, by
** what it is or leads to, one of the model store's (the run ends; it is
** not written); 1 after 020006 and 020013 when another live run is
** writing it (a run on another journal folder started in the same folder:
** the run ends, and writes over neither that run's "merla.err" nor its
** log); else 0 -- opened, or 020006 and 020013 saying why not, and the
** run goes on.  Nothing when it was opened or given up before. */
int ndf_OpenRunMessageFile(void);
/* 1 after 020017 (naming what and name, and the file it would write over)
** when name, a file of kind self the run is to write, is one of the run's
** files of another kind or the store's (flags as zvwrite_Clash takes
** them); else 0.  "merla.err" refused is not written. */
int ndf_WritesOver(const char *what, const std::string &name, int self, int flags);
/* 020017 for a refusal of that kind. */
void ndf_ReportWritesOver(const char *what, const std::string &name, const zvwrite_Refusal &r);

/* Stores one "ndf_mapping" row from its first four values; 0, or 1 after
** a value out of range (030001) or not a whole number (030005). */
int ndf_LoadConversionTables(const std::string values[4], int16_t direction);

/* Resets the settings and the tables for a direction. */
void ndf_InitTranslationSettings(int16_t direction);

/* Fills the unset table entries after the configuration file (colour 0,
** the other one-dimensional tables 1; for output also the line types). */
void ndf_FillUnsetTables(int16_t direction);

#endif
