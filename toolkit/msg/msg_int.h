/*
** msg_int.h -- the message system's process-wide state, shared by its
** source files only.
*/
#ifndef ZV_TOOLKIT_MSG_INT_H
#define ZV_TOOLKIT_MSG_INT_H

#include <ctime>
#include <string>

#include "toolkit/lst/lst.h"
#include "toolkit/msg/msg.h"

#define MSG__LINEBUF 8194   /* 8192 characters, a line feed, a NUL */
#define MSG__LINEMAX 8192
/* A blank of a path named in a message: printed as a blank, but the
** printer never breaks a line there (msg__KeepPathsWhole). */
#define MSG__PATH_BLANK '\x1F'

/* One pending message; counted says whether it went into the counts, so
** that a discard takes back only what was added. */
struct MsgPending {
  MSG_LEVEL level;
  MSG_ID id;
  char *text;
  int32_t counted;
};

struct MsgCount {
  MSG_ID id;
  int32_t limit;   /* -1: none */
  int32_t count;
  int32_t total;
};

struct MsgHandlerEl {
  MSG_ID id;
  MSG_HANDLER fn;
};

struct MsgFormatterEl {
  char name[32];
  MSG_FORMATTER fn;
};

struct MsgNameEl {
  MSG_ID id;
  char name[MSG_FULLNAME_MAX + 1];
};

struct MsgState {
  int running;          /* between the start-up and the clean-up */
  OLM_LIST *pending;    /* newest first */
  OTM_TREE *counts;
  OTM_TREE *handlers;
  OTM_TREE *formatters;
  OTM_TREE *names;
  int32_t level_count[5];
  int32_t level_limit[5];
  char *line;           /* the line buffer */
  FILE *log;
  time_t start_wall;
  clock_t start_cpu;
};

extern MSG_SET msg__Sets[MSGSET_COUNT];

/* Non-zero while the message system itself calls into the trees and
** lists.  A message those issue (out of memory) must not come back into
** them: it is written to stderr and raised, not queued, counted or named
** through the cache, so a failing allocation cannot recurse. */
extern int msg__Inside;
extern MsgState msg__S;

/* Writes the heading set by msg_SetHeading, once, when stream is stderr. */
void msg__PutHeading(FILE *stream);
/* Marks the blanks of every text argument of a printf template that names
** a path (it holds a '/') where text, from its byte from on, shows it. */
void msg__KeepPathsWhole(char *text, size_t from, const char *tmpl, va_list *args);
/* Turns the marked blanks back into blanks, for text printed unwrapped. */
void msg__ShowPathBlanks(char *text);

/* The message system's own sets, as constant data. */
extern const MSG_SET msg__KtvSet;
extern const MSG_SET msg__MpmSet;

/* Start-up and clean-up of the message system proper (not of the other
** modules): MPM, counts, queue, trees, line buffer; and back. */
MSG_ID msg__Startup(void);

/* The start-up steps msg_Init runs in order (a table, so that a test can
** stand a failing step in for one). */
struct MsgStep {
  const char *name;
  MSG_ID (*fn)(void);
};
extern MsgStep msg__StartSteps[];
extern const int msg__NStartSteps;
MSG_ID msg__Cleanup(void);
void msg__ClearSets(void);

/* The text of an MPM message without its marker, straight from the
** constant set, so that it is there even when MPM is not registered. */
const char *msg__MpmText(MSG_ID id);

/* Level index 0..4, or -1 for any other id. */
int msg__LevelIndex(MSG_LEVEL level);

/* Append to a malloc'd growing text; raise EXC_MEMORY on failure. */
/* For tests: when msg__FailIn is n > 0, the n-th allocation of a text from
** now fails (msg__Append, the formatter's copies); when it is negative,
** every one fails.  msg__AllocFails counts one and answers whether it
** fails. */
extern int32_t msg__FailIn;
int msg__AllocFails(void);
void msg__Append(char **text, const char *s, size_t n);
void msg__AppendStr(char **text, const char *s);

/* The message's template (marker included) or null when id is invalid. */
const char *msg__Template(MSG_ID id, const MSG_NAME **entry);

/* Formats a template (marker included) into a new malloc'd text. */
char *msg__FormatTemplate(int32_t flags, const char *tmpl, va_list *args);

void msg__NoMemory(void);

#endif
