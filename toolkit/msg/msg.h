/*
** msg.h -- the toolkit message system: message sets and ids, issuing,
** the pending queue, counts and limits, exception handlers, the
** word-wrapping printer, the log file and text formatting with
** placeholders.
**
** Every module reports through a MSG_ID: 0 for success, otherwise
** (set << 16) | message number of the message it issued, or that a callee
** returned.  A set is a constant MSG_SET of its module, registered into the
** 256-slot set table at start-up with msg_RegisterSet; set numbers come
** from toolkit/msg/msgsets.h only.
**
** The variadic calls (msg_Issue, msg_IssuePrint, msg_Print, msg_Format,
** msg_Printf, msg_Fprintf) are C-style: after the level (or, for msg_Print,
** the id) comes, with flag MSG_F_OPTIONS, an option list of int tags and
** their values, then the message's own printf arguments.  No compile-time
** format checking: templates are looked up by id, and free texts may hold
** "%<NAME>" placeholders that printf checking would reject.
**
** Decisions taken here, once, for the whole system:
**  - A full name is the set name, "-", the message name ("MDA-HAS_PARENTS"),
**    cut to MSG_FULLNAME_MAX characters.
**  - A set number outside 0..255 is refused by msg_RegisterSet with
**    MSG_INVALID (0x10008); nothing is registered.
**  - Formatting grows its buffers to fit; no text is ever cut or overrun.
**  - msg_WrapPrint breaks lines at blanks only: a word longer than the
**    line (a path, as a rule) is never cut, it runs past the width.
**  - A placeholder template whose "n$" argument numbers leave a gap, or that
**    uses one argument with two different conversions, is refused: it
**    prints as written (marker removed) and consumes no argument.
**  - A "%<NAME>" with no formatter registered under NAME prints as written
**    ("%<NAME>") and consumes one pointer-sized argument, so that the
**    arguments after it stay in step (every placeholder taking an argument
**    takes one pointer or 32-bit value).
**  - "%n" directives of placeholder templates consume their pointer and
**    write nothing through it.
**  - Before msg_Init and after msg_Shutdown, issuing and printing do
**    nothing but write the finished text, unwrapped, to stderr (no queue,
**    no counts, no handlers, no log); the last status is still set.
**  - The log is closed before another is opened, and forgotten even when
**    closing it fails (the stream is gone either way).
**  - msg_OpenLog writes only a regular file: a symbolic link at the last
**    component of the name is not followed, and a FIFO, device or
**    directory is refused (errno EINVAL) before anything is truncated.
**    On failure MPM_OPENERROR is queued and errno says why.  Its flags
**    are the rule's (platform/write/zvwrite.h): ZVWRITE_NEAR for a log
**    name the run chose itself; the others are not taken.  The log is held
**    while it is open (ZVWRITE_HOLD): one another live run is writing is
**    refused, untouched, and zvwrite_Last says so (ZVWRITE_BUSY).
**  - Texts handed over (option MSG_OPT_TEXT, msg_WrapPrint) and texts
**    handed out (msg_GetTemplate, msg_FormatFree, growing texts) are
**    malloc/free memory.
**  - Texts of the list, tree, list-stack and formatting sets, and the
**    registry names of the formatters: see msg_place.cpp and
**    toolkit/lst/lst_sets.cpp; formatter names are the MSG_PH_* below.
*/
#ifndef ZV_TOOLKIT_MSG_MSG_H
#define ZV_TOOLKIT_MSG_MSG_H

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "toolkit/msg/msgsets.h"

/* Identical to the typedef in toolkit/mda/mda_types.h. */
typedef int32_t MSG_ID;

/* A level is itself an id of set MPM. */
typedef int32_t MSG_LEVEL;
#define MSG_INFO     0x10001
#define MSG_STATUS   0x10002
#define MSG_WARNING  0x10003
#define MSG_ERROR    0x10004
#define MSG_FATAL    0x10005

/* Exception classes: KTV message numbers. */
#define EXC_NONE      1
#define EXC_MEMORY    2
#define EXC_FILEIO    3
#define EXC_MAXERROR  4

/* KTV (set 0) message ids. */
#define KTV_EXC_NONE          0x00001
#define KTV_EXC_MEMORY        0x00002
#define KTV_EXC_FILEIO        0x00003
#define KTV_EXC_MAXERROR      0x00004
#define KTV_BAD_MSG_NAME      0x00005
#define KTV_CLEANUP_ERR       0x00006  /* (source file, line) */
#define KTV_READ_ERROR        0x00007
#define KTV_BAD_FILENAME      0x00008
#define KTV_NOT_FOUND         0x00009
#define KTV_OPEN_ERROR        0x0000A
#define KTV_CLOSE_ERROR       0x0000B
#define KTV_BAD_EOL_DELIM     0x0000C
#define KTV_UNKNOWN_FILETYPE  0x0000D

/* MPM (set 1) message ids besides the levels. */
#define MPM_STARS           0x10006
#define MPM_DEBUG           0x10007
#define MSG_INVALID         0x10008  /* _INVALIDMESSAGE */
#define MPM_UNKNOWN         0x10009
#define MPM_OPENERROR       0x1000A
#define MPM_CLOSEERROR      0x1000B
#define MPM_DOFERROR        0x1000C
#define MPM_NOERR           0x1000D

/* One message of a set: name, exception class (EXC_*), 0-based index into
** the set's texts. */
typedef struct MSG_NAME {
  const char *name;
  int32_t exc_class;
  int32_t text_index;
} MSG_NAME;

/* A set descriptor.  Texts begin with a marker that is never printed:
** ' ' for a printf template, '+' for one that may hold "%<NAME>". */
typedef struct MSG_SET {
  int16_t set;
  int16_t count;
  const char *name;
  const char *const *texts;
  const MSG_NAME *names;
} MSG_SET;

#define MSG_SET_OF(id)  ((int16_t)(((uint32_t)(id)) >> 16))
#define MSG_NUM_OF(id)  ((int16_t)(((uint32_t)(id)) & 0xFFFFu))

#define MSG_FULLNAME_MAX  67
#define MSG_FULLNAME_SEP  "-"

/* Issue and print flags. */
#define MSG_F_OLDEST       0x1         /* msg_Flush: print the oldest */
#define MSG_F_NEWEST       0x2         /* msg_Flush: print the newest */
#define MSG_F_ALL          0x4         /* msg_Flush: print every one */
#define MSG_F_NOHEADER     0x10
#define MSG_F_NOLF         0x20        /* no line feed after the last line */
#define MSG_F_DISCARD      0x40        /* msg_IssuePrint: discard pending */
#define MSG_F_NOW          0x80        /* msg_Issue: print, do not queue */
#define MSG_F_ASIS         0x100       /* template as it stands */
#define MSG_F_LOGONLY      0x400
#define MSG_F_STREAMONLY   0x800
#define MSG_F_OPTIONS      0x1000      /* an option list follows */
#define MSG_F_NOCOUNT      0x2000
#define MSG_F_NOFLUSH      0x20000000  /* msg_IssuePrint: queue left alone */
#define MSG_F_PLACEHOLDER  0x40000000  /* treat ' ' templates as '+' */

/* Option tags (int), each followed by its values. */
#define MSG_OPT_END     1   /* the message's arguments follow */
#define MSG_OPT_VALIST  2   /* va_list *: arguments taken from there */
#define MSG_OPT_TEXT    4   /* char * from malloc: extra text, owned now */
#define MSG_OPT_WHERE   8   /* const char *file, int line */
#define MSG_OPT_STREAM  16  /* FILE *: print there */

/* The last issued id and level. */
typedef struct MSG_LAST_STATUS {
  MSG_ID id;
  MSG_LEVEL level;
} MSG_LAST_STATUS;
extern MSG_LAST_STATUS msg_LastStatus;

/* Printer layout, read on every print; the driver writes it directly. */
#define MSG_ALIGN_LEFT    1
#define MSG_ALIGN_RIGHT   2
#define MSG_ALIGN_CENTRE  3
typedef struct MSG_LAYOUT {
  char alignment;
  int32_t left_margin;
  int32_t indent;
  int32_t width;
} MSG_LAYOUT;
extern MSG_LAYOUT msg_Layout;   /* {1, 0, 0, 80} */

/* Handler of an exception class or a level: (class or level, message). */
typedef void (*MSG_HANDLER)(MSG_ID id, MSG_ID msg);

/* One distinct argument of a placeholder template.  A formatter takes its
** arguments from *args and appends its text to out (msg_Format does). */
typedef struct MSG_CONV {
  int32_t argno;
  const char *flags;
  int32_t nflags;
  int32_t width;       /* -1 none, -2 from the argument list */
  int32_t precision;   /* -1 none, -2 from the argument list */
  char size;           /* 'l', 'L', 'h' or 0 */
  const char *conv;    /* printf character or NAME of "%<NAME>" */
  int32_t nconv;
  char *out;           /* owned output text (malloc) */
} MSG_CONV;
typedef MSG_ID (*MSG_FORMATTER)(int32_t flags, MSG_CONV *conv, va_list *args);

/* Registry names of the formatters of msg_InitPlaceholders. */
#define MSG_PH_PTR      "PTR"
#define MSG_PH_PTR2     "PTR2"
#define MSG_PH_DTF      "DTF"
#define MSG_PH_TF       "TF"
#define MSG_PH_DATE     "DATE"
#define MSG_PH_TIME     "TIME"
#define MSG_PH_SUMMARY  "SUMMARY"
#define MSG_PH_ELAPSED  "ELAPSED"
#define MSG_PH_CPU      "CPUTIME"
#define MSG_PH_ENTITIES "ENTITIES"  /* registered by the entity database */
#define MSG_PH_ORIGIN   "ORIGIN"    /* registered by the entity database */

/* Argument of "%<DTF>": a type name (may be null) and its type id. */
typedef struct MSG_DTFARG {
  const char *name;
  uint32_t dtf;
} MSG_DTFARG;

/* Set 13 message ids (formatting); the arguments each takes are given in
** msg_place.cpp beside its text. */
#define FMT_CURDATE       MSGSET_ID(MSGSET_FMT, 1)
#define FMT_CURTIME       MSGSET_ID(MSGSET_FMT, 2)
#define FMT_ERRORTOTAL    MSGSET_ID(MSGSET_FMT, 3)
#define FMT_ERRORISSUE    MSGSET_ID(MSGSET_FMT, 4)
#define FMT_ERRORTERM     MSGSET_ID(MSGSET_FMT, 5)
#define FMT_NOERROR       MSGSET_ID(MSGSET_FMT, 6)
#define FMT_ERRORSUMMARY  MSGSET_ID(MSGSET_FMT, 7)
#define FMT_ELAPSEDTIME   MSGSET_ID(MSGSET_FMT, 8)
#define FMT_TF            MSGSET_ID(MSGSET_FMT, 9)
#define FMT_PTR           MSGSET_ID(MSGSET_FMT, 10)
#define FMT_TEST          MSGSET_ID(MSGSET_FMT, 11)
#define FMT_PTR2          MSGSET_ID(MSGSET_FMT, 12)
#define FMT_DTF           MSGSET_ID(MSGSET_FMT, 13)
#define FMT_ENTITYHEADER  MSGSET_ID(MSGSET_FMT, 14)
#define FMT_ENTITYCOUNT   MSGSET_ID(MSGSET_FMT, 15)
#define FMT_ENTITYTOTAL   MSGSET_ID(MSGSET_FMT, 16)
#define FMT_NOMODEL       MSGSET_ID(MSGSET_FMT, 17)
#define FMT_IGES_ORIG     MSGSET_ID(MSGSET_FMT, 18)
#define FMT_DXFI_ORIG     MSGSET_ID(MSGSET_FMT, 19)
#define FMT_STEP_ORIG     MSGSET_ID(MSGSET_FMT, 20)
#define FMT_VDAF_ORIG     MSGSET_ID(MSGSET_FMT, 21)
#define FMT_MDA_ORIG      MSGSET_ID(MSGSET_FMT, 22)

/* ---- Start-up and teardown ---------------------------------------------
** msg_Init: records the start instants, clears the set table and the
** message system's state, registers KTV, then runs every toolkit module's
** start-up in the toolkit's fixed order: settings (TKS), lists (OLM, list
** stacks), trees (OTM), memory helpers (TKM), named settings (TKN), the
** message system itself (MPM, counts, queue, trees, line buffer,
** unbuffered stdout/stderr), DDF, MDA, TKP, TKQ, MTH, the placeholders
** (set 13, then the entity database's), CFG, DOF, MAP.  Every step runs;
** msg_Init returns 0 or the first failure among them, so that a caller
** stops instead of running on a half-started toolkit.
** msg_Shutdown: the modules' clean-ups (MAP, CFG, settings, MDA), the
** message system last (pending messages discarded, queue and trees
** deleted, log closed).  Returns 0 whatever the clean-ups return.
*/
MSG_ID msg_Init(void);
MSG_ID msg_Shutdown(void);

/* ---- Sets and ids ------------------------------------------------------ */
MSG_ID msg_RegisterSet(const MSG_SET *set);   /* 0 or MSG_INVALID */
MSG_ID msg_CheckId(int32_t flags, MSG_ID id, int16_t *set, int16_t *num);
const char *msg_GetName(MSG_ID id);           /* cached; never null */
char *msg_GetTemplate(int32_t flags, int set, int num);  /* free() it */

/* ---- Issuing ----------------------------------------------------------- */
MSG_ID msg_Issue(int32_t flags, MSG_ID id, MSG_LEVEL level, ...);
MSG_ID msg_IssuePrint(int32_t flags, MSG_ID id, MSG_LEVEL level, ...);
MSG_ID msg_Print(int32_t flags, MSG_ID id, ...);
MSG_ID msg_Flush(int32_t flags);
MSG_ID msg_DiscardPending(void);
MSG_ID msg_ResetCounts(void);
MSG_ID msg_SetLastStatus(int32_t flags, MSG_ID id, MSG_LEVEL level);
int msg_CheckLimits(MSG_ID id, MSG_LEVEL level);  /* 1 go on, 0 drop */
int32_t msg_PendingCount(void);
MSG_ID msg_SetLevelLimit(MSG_LEVEL level, int32_t limit);  /* -1 none */
int32_t msg_LevelCount(MSG_LEVEL level);
/* How many times id has been counted since the last msg_ResetCounts (a
** discarded pending message is taken back); 0 for one never issued. */
int32_t msg_MessageCount(MSG_ID id);

/* ---- Exceptions -------------------------------------------------------- */
MSG_ID msg_RaiseException(int32_t flags, MSG_ID id, MSG_ID msg);
MSG_ID msg_SetHandler(MSG_ID id, MSG_HANDLER handler);

/* ---- Printing and the log ---------------------------------------------- */
MSG_ID msg_WrapPrint(int32_t flags, FILE *stream, char *text);  /* frees */
MSG_ID msg_WriteLine(int32_t flags, const char *line, FILE *stream);
MSG_ID msg_OpenLog(int32_t flags, const char *filename);
MSG_ID msg_CloseLog(void);
MSG_ID msg_Printf(const char *text, ...);
/* A line naming what the next messages belong to (the drawing file of a
** list entry): written on standard error once, before the first message
** issued to it after the line is set, so that each drawing's warnings can
** be placed when standard output and standard error go apart.  The log
** has the progress lines in order and does not get it.  Null or "" clears
** it; the line is copied. */
MSG_ID msg_SetHeading(const char *line);

/* ---- Formatting -------------------------------------------------------- */
MSG_ID msg_FormatText(int32_t flags, MSG_ID id, char **text, va_list *args);
MSG_ID msg_Format(int32_t flags, MSG_ID id, char **text, ...);
MSG_ID msg_FormatTemplate(int32_t flags, char **tmpl, va_list *args);
char *msg_FormatFree(const char *text, va_list *args);
MSG_ID msg_Fprintf(FILE *stream, const char *text, ...);
MSG_ID msg_InitPlaceholders(void);
MSG_ID msg_RegisterFormatter(const char *name, MSG_FORMATTER fn);

#endif
