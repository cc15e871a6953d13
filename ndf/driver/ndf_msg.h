/*
** ndf_msg.h -- zvndf's message catalogue and its reporter.
**
** Every message of zvndf is a numbered row of one built-in catalogue.  A
** caller fills the message arguments (ndf_MessageArgs) and reports the row
** by its six-digit id; the reporter expands the row's placeholders and
** prints every line of it on the console, in the log file when one is
** open, and in the message file "merla.err" of the current directory.
** Nothing here ends the run: the caller decides what follows.
**
** Catalogue lines: a row head is "NNNNNN L text" (id in columns 1-6, the
** level in column 8: "1" warning, "3" error, blank plain text; the text
** from column 10); a continuation line starts with "&" and nine columns
** later its text.  A placeholder is a printf conversion between two "%"
** on one line ("%s%", "%ld%", "%lf%", "%6d%"); its last letter picks the
** argument kind (s text, d integer, f or e real), and each kind is taken
** in order from the first argument, across all lines of the row.
**
** Decisions taken here:
**  - The rows "020055", "020056" and "503010" have their open placeholders
**    closed ("%s% !", "(%ld%)"): 020055 names the drive and the model,
**    503010 both polygon counts.  020056 is a warning without the word
**    "ERROR:": the run goes on with the default drive, as it says.  The
**    other rows stand as written.
**  - Expanded lines and text arguments have no length limit (no cut at 99
**    or 70 characters); ndf_Trace formats texts of any length.
**  - Rows added for failures the catalogue had no words for (each a head
**    with the level "3", or a plain row that follows another message):
**      020013  path and reason, after 020010 (the translation list);
**      020014  the model store's reason why a call failed (its folder or
**              file and what is wrong), before the message of the
**              failure; 020015 (a warning) the store's notice;
**      020016  memory ran out: the run ends, models not filed are not;
**      020017  the log or the NDF file to be written is a file the run
**              reads or writes (named, with what it is), or lies inside
**              the model store: the run ends before it is written;
**              so does "merla.err" and the translation list;
**      020018  a write to the log failed: the log ends there, the run
**              goes on without it (and ends with exit code 1);
**      030002  syntax error in a parameter or configuration file, with the
**              file and the line;
**      030003  a translation-list entry that is skipped, file, line, why;
**      030004  file and line, after 030001;
**      030005  a mapping value that is not a whole number;
**      030011  the parameter and the file, after 030010;
**      030013  a warning: a key the file's reader does not know, with
**              the file, the line and why it is not read;
**      030014  a warning: a translation-list row that names an NDF file
**              other than the last row's, which the run reads or writes
**              instead (the file, the line, the file used);
**      030050  a translation direction this build does not hold;
**      050010  NDF format error with the NDF file and the line;
**      050011  NDF file and line, after a message about one record.
**    and for the NDF writer:
**      040002  a model ended midway and was taken out of the NDF file;
**      040003  an overlay member of a parent left out, and why;
**      040004  a model holding elements of which the file got none;
**      040005  no model reached the file: it is not written (a file of
**              that name is kept);
**      040021  an element skipped, with its pointer, item type and why;
**      040022  a remark on an element that is written all the same;
**      040111  an explosion nested deeper than the writer goes;
**      040220  an ATTRIBUTE text cut to the line the reader reads;
**      040510  a value that is not a number, written as 0.0.
**    and for the NDF reader (each followed by 050011 with file and line):
**      050012  a record keyword the reader does not know (once a keyword);
**      050013  an element larger than the model store takes, skipped;
**      050014  a text whose declared length runs past its line, cut;
**      050015  a DETAIL that cannot be selected, skipped to its ENDDET;
**      050017  element records outside every view and detail, filed at
**              the model level;
**      050018  a model whose element records made no element, not filed
**              (020068 follows);
**      050020  a view or detail that ends without its ENDVIEW or ENDDET;
**      050021  an exploded group passed over that a DIMENSION ends;
**      050022  a dimension's exploded members that end without ENDEXP;
**      050023  a model that holds no record, not filed over a stored one
**              (020068 follows);
**      050024  a symbol's exploded members in the file that are not the
**              records its library members make;
**      050025  an attribute number given twice to one element;
**      050026  a dimension's exploded members that hold none of its text;
**      050027  a model without a FILENAME line, filed without a description;
**      050028  a model description longer than its FILENAME field, cut
**              (the writer says it too, with the line it wrote);
**      050029  a value outside what its field holds, replaced (the field,
**              the record, the value, the range and the value used);
**    and, once the file is read, without 050011:
**      050016  a listed model that no ZVFILENAME record names;
**      050019  a listed model the file holds more than once, and which
**              copy the store holds.
**  - Without a log file every report (found or not) pauses for
**    ndf_NoLogPauseMs milliseconds (1000); tests set it to 0.
**  - The header style flag starts off (no header lines); the driver turns
**    it on before its first report.
*/
#ifndef ZV_NDF_DRIVER_NDF_MSG_H
#define ZV_NDF_DRIVER_NDF_MSG_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/write/zvwrite.h"

#define NDF_MSG_ARGS 20

/* Arguments of the next report: integer argument 1 is ints[0], and so on.
** Callers fill what the row uses; nothing is cleared between reports. */
typedef struct ndf_MessageArgsRec {
  int32_t ints[NDF_MSG_ARGS];
  double reals[NDF_MSG_ARGS];
  std::string texts[NDF_MSG_ARGS];
} ndf_MessageArgsRec;
extern ndf_MessageArgsRec ndf_MessageArgs;

/* Ids of the rows added to the catalogue (see above). */
#define NDF_MSG_FILE_REASON    "020013"
#define NDF_MSG_STORE_REASON   "020014"
#define NDF_MSG_STORE_NOTICE   "020015"
#define NDF_MSG_OUT_OF_MEMORY  "020016"
#define NDF_MSG_SYNTAX         "030002"
#define NDF_MSG_ENTRY_SKIPPED  "030003"
#define NDF_MSG_FILE_LINE      "030004"
#define NDF_MSG_NOT_A_NUMBER   "030005"
#define NDF_MSG_PARAM_MISSING  "030011"
#define NDF_MSG_NOT_AVAILABLE  "030050"
#define NDF_MSG_FORMAT         "050010"
#define NDF_MSG_NDF_LINE       "050011"
#define NDF_MSG_MODEL_LEFT_OUT "040002"
#define NDF_MSG_MEMBER_LEFT_OUT "040003"
#define NDF_MSG_NOTHING_WRITTEN "040004"
#define NDF_MSG_NO_MODEL_WRITTEN "040005"
#define NDF_MSG_ELEMENT_SKIP   "040021"
#define NDF_MSG_ELEMENT_REMARK "040022"
#define NDF_MSG_EXPLODE_DEPTH  "040111"
#define NDF_MSG_ATTRIBUTE_CUT  "040220"
#define NDF_MSG_NOT_FINITE     "040510"
#define NDF_MSG_UNKNOWN_RECORD "050012"
#define NDF_MSG_TOO_LARGE      "050013"
#define NDF_MSG_TEXT_CUT       "050014"
#define NDF_MSG_DETAIL_SKIPPED "050015"
#define NDF_MSG_MODEL_NOT_IN_FILE "050016"
#define NDF_MSG_OUTSIDE        "050017"
#define NDF_MSG_NONE_FILED     "050018"
#define NDF_MSG_MODEL_TWICE    "050019"
#define NDF_MSG_UNCLOSED       "050020"
#define NDF_MSG_GROUP_UNCLOSED "050021"
#define NDF_MSG_DIMENSION_UNCLOSED "050022"
#define NDF_MSG_NO_RECORD      "050023"
#define NDF_MSG_MEMBERS_DIFFER "050024"
#define NDF_MSG_ATTRIBUTE_TWICE "050025"
#define NDF_MSG_DIMENSION_NO_TEXT "050026"
#define NDF_MSG_NO_FILENAME    "050027"
#define NDF_MSG_DESCRIPTION_CUT "050028"
#define NDF_MSG_FIELD_RANGE    "050029"
#define NDF_MSG_BAD_DIRECTION  "030012"
#define NDF_MSG_WRITES_OVER    "020017"
#define NDF_MSG_UNKNOWN_KEY    "030013"
#define NDF_MSG_OTHER_NDF_FILE "030014"
#define NDF_MSG_LOG_WRITE      "020018"

/* The log file of the run (null while none is open). */
extern FILE *ndf_LogFile;
/* Pause after a report while no log file is open, in milliseconds. */
extern int ndf_NoLogPauseMs;

/* Starts the run's reporting: no message file is open, what is reported
** is held for it until ndf_OpenMessageFile, and no log write has failed. */
void ndf_InitMessageCatalogue(void);
/* Opens "merla.err" in the current directory as ndf_OpenRunFile opens a
** file, and writes the messages held for it: 0, or 1 with why (it is
** then not written, and nothing more is held).  Called once the run's
** files are known and "merla.err" is none of them. */
int ndf_OpenMessageFile(std::string *why);
/* Whether messages are still held for "merla.err" (it was neither opened
** nor given up); ndf_DropHeldMessages gives it up. */
int ndf_HoldingMessages(void);
void ndf_DropHeldMessages(void);
/* A file of the run written in place (the log, "merla.err"), opened by
** the rule every file of a run is (platform/write/zvwrite.h; self its
** kind, flags the rule's): only a regular file, never through a symbolic
** link, a file with other names given a file of its own, truncated only
** once all that is known.  The stream, or null with why
** (ndf_RefusalText). */
FILE *ndf_OpenRunFile(const char *name, int self, int flags, std::string *why);
/* A refusal of that rule as the run's messages say it: the system's
** reason, "a symbolic link, which is not followed", "not a regular file
** (a device)" (a directory, a FIFO, a socket), what a file with other
** names is, or the run's or the store's file with its name. */
std::string ndf_RefusalText(const zvwrite_Refusal &r);
/* 1: levelled rows get a "WARNING (id):" / "ERROR (id):" header line. */
void ndf_SetHeaderStyle(int on);
/* Prints the row `id` with the current arguments; the store's reasons
** held before it come first, at its level. */
void ndf_ReportMessage(const char *id);
/* Holds the model store's reason for a failed call until the next report
** (the failure's own message): 020014 before an error, 020015 before a
** warning.  ndf_FlushStoreReasons prints those still held as 020014. */
void ndf_HoldStoreReason(const char *line);
void ndf_FlushStoreReasons(void);
/* Formats and prints on the console (standard output); returns 0. */
int ndf_Trace(const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
/* As ndf_Trace, but only when the debug level is 11 or more. */
int ndf_DebugTrace(const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/* Opens the log file as ndf_OpenRunFile opens a file; 0 when open, else
** 1 with why.  A log already open is closed first. */
int ndf_OpenLog(const char *name, std::string *why);
/* Every write to the log is checked: the first that fails (a full disk)
** closes it, reports NDF_MSG_LOG_WRITE on the console, in "merla.err" and
** on standard error, and fails the run (exit code 1); the run goes on
** without a log.  ndf_CheckLog flushes the log and checks it; the
** reporter calls it after every message.  ndf_LogWriteError: the
** system's reason of that failure, or 0. */
void ndf_CheckLog(void);
int ndf_LogWriteError(void);
/* Closes the log, checked as every write is. */
void ndf_CloseLog(void);

/* The catalogue, for the tests: its lines in order and their count. */
int ndf_CatalogueSize(void);
const char *ndf_CatalogueLine(int i);
/* The lines the next report would print, without printing them (tests). */
std::string ndf_FormatMessage(const char *id);

#endif
