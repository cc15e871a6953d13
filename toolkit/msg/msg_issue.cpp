/*
** msg_issue.cpp -- issuing: the last status, counts and limits, exception
** handlers, the pending queue and flushing it.
*/
#include <cstdlib>
#include <cstring>

#include "toolkit/msg/msg_int.h"

MSG_LAST_STATUS msg_LastStatus;
MsgState msg__S;

int msg__Inside;

struct MsgOpts {
  char *extra;
  const char *file;
  int line;
  FILE *stream;
  va_list *src;
};

void msg__NoMemory(void) {
  msg_RaiseException(0, EXC_MEMORY, 0);
}

int msg__LevelIndex(MSG_LEVEL level) {
  return level >= MSG_INFO && level <= MSG_FATAL ? level - MSG_INFO : -1;
}

/* Reads the option list; a list without its end tag is cut after 64 tags
** rather than read on without bound. */
static void msg__ReadOptions(va_list *ap, MsgOpts *o) {
  for (int i = 0; i < 64; i++) {
    switch (va_arg(*ap, int)) {
    case MSG_OPT_END:
      return;
    case MSG_OPT_VALIST:
      o->src = va_arg(*ap, va_list *);
      return;
    case MSG_OPT_TEXT: {
      char *t = va_arg(*ap, char *);
      if (t) {
        msg__AppendStr(&o->extra, t);
        free(t);
      }
      break;
    }
    case MSG_OPT_WHERE:
      o->file = va_arg(*ap, const char *);
      o->line = va_arg(*ap, int);
      break;
    case MSG_OPT_STREAM:
      o->stream = va_arg(*ap, FILE *);
      break;
    default:
      break;
    }
  }
}

/* Header (unless no_header), extra text (consumed), then the text. */
static char *msg__Build(int32_t flags, MSG_ID id, MSG_LEVEL level, int header,
                        MsgOpts *o, va_list *args) {
  char *text = nullptr;
  if (header && !(flags & MSG_F_NOHEADER)) {
    msg_Format(0, level, &text, msg_GetName(id));
    msg_Format(0, MPM_STARS, &text);
  }
  if (o->extra) {
    msg__AppendStr(&text, o->extra);
    free(o->extra);
    o->extra = nullptr;
  }
  size_t from = text ? strlen(text) : 0;
  va_list copy;
  va_copy(copy, *args);
  msg_FormatText(flags & (MSG_F_ASIS | MSG_F_PLACEHOLDER), id, &text, args);
  const char *tmpl = msg__Template(id, nullptr);
  if (text && tmpl && tmpl[0] == ' ' && !(flags & (MSG_F_ASIS | MSG_F_PLACEHOLDER)))
    msg__KeepPathsWhole(text, from, tmpl + 1, &copy);
  va_end(copy);
  return text;
}

/* The finished text straight to stderr. */
static void msg__Stray(int32_t flags, MSG_ID id, MSG_LEVEL level, int header,
                       MsgOpts *o, va_list *args) {
  char *text = msg__Build(flags, id, level, header, o, args);
  if (text) {
    msg__ShowPathBlanks(text);
    fputs(text, stderr);
  }
  free(text);
}

static void msg__RaiseFor(MSG_ID id, MSG_LEVEL level) {
  const MSG_NAME *e;
  if (msg__Template(id, &e))
    msg_RaiseException(0, e->exc_class, id);
  msg_RaiseException(0, level, id);
}

/* Before start-up, after shutdown, or from inside the message system's
** own containers: the text goes to stderr; only in the last case (out of
** memory) are the class and level raised, so the handlers still hear. */
static int msg__Unready(int32_t flags, MSG_ID id, MSG_LEVEL level, MsgOpts *o,
                        va_list *args) {
  if (msg__S.running && !msg__Inside)
    return 0;
  msg__Stray(flags, id, level, 1, o, args);
  if (msg__Inside)
    msg__RaiseFor(id, level);
  return 1;
}

static void msg__IssuePrintV(int32_t flags, MSG_ID id, MSG_LEVEL level,
                             MsgOpts *o, va_list *args) {
  msg_LastStatus = {id, level};
  if (msg__Unready(flags, id, level, o, args))
    return;
  if (!msg_CheckLimits(id, level)) {
    free(o->extra);
    o->extra = nullptr;
    msg_RaiseException(0, EXC_MAXERROR, id);
  } else {
    char *text = msg__Build(flags, id, level, 1, o, args);
    msg__PutHeading(o->stream ? o->stream : stderr);
    msg_WrapPrint(flags, o->stream ? o->stream : stderr, text);
  }
  msg__RaiseFor(id, level);
  if (!(flags & MSG_F_NOFLUSH)) {
    if (flags & MSG_F_DISCARD)
      msg_DiscardPending();
    else
      msg_Flush(flags);
  }
}

static void msg__IssueV(int32_t flags, MSG_ID id, MSG_LEVEL level, MsgOpts *o,
                        va_list *args) {
  if (flags & MSG_F_NOW) {
    msg__IssuePrintV(flags | MSG_F_NOFLUSH, id, level, o, args);
    return;
  }
  msg_LastStatus = {id, level};
  if (msg__Unready(flags, id, level, o, args))
    return;
  int counted = 0;
  if (!(flags & MSG_F_NOCOUNT)) {
    if (!msg_CheckLimits(id, level)) {
      free(o->extra);
      o->extra = nullptr;
      msg_RaiseException(0, EXC_MAXERROR, id);
      msg__RaiseFor(id, level);
      return;
    }
    counted = 1;
  }
  MsgPending rec = {level, id, msg__Build(flags, id, level, 1, o, args), counted};
  int queued = 0;
  if (msg__S.pending) {
    msg__Inside++;
    queued = olm_Add(0, msg__S.pending, OLM_FIRST, &rec) != nullptr;
    msg__Inside--;
  }
  if (!queued) {
    /* No room in the queue: the text goes out now rather than be lost. */
    msg__PutHeading(stderr);
    if (rec.text) {
      msg__ShowPathBlanks(rec.text);
      fputs(rec.text, stderr);
    }
    free(rec.text);
  }
  msg__RaiseFor(id, level);
}

typedef void (*MsgIssueFn)(int32_t, MSG_ID, MSG_LEVEL, MsgOpts *, va_list *);

/* Reads the options, then hands the message's own arguments (the rest of
** ap, or the list that option 2 pointed at) to the issuing function. */
static void msg__Dispatch(MsgIssueFn fn, int32_t flags, MSG_ID id,
                          MSG_LEVEL level, va_list *ap) {
  MsgOpts o = {};
  if (flags & MSG_F_OPTIONS)
    msg__ReadOptions(ap, &o);
  va_list args;
  if (o.src)
    va_copy(args, *o.src);
  else
    va_copy(args, *ap);
  fn(flags, id, level, &o, &args);
  va_end(args);
}

MSG_ID msg_Issue(int32_t flags, MSG_ID id, MSG_LEVEL level, ...) {
  va_list ap;
  va_start(ap, level);
  msg__Dispatch(msg__IssueV, flags, id, level, &ap);
  va_end(ap);
  return id;
}

MSG_ID msg_IssuePrint(int32_t flags, MSG_ID id, MSG_LEVEL level, ...) {
  va_list ap;
  va_start(ap, level);
  msg__Dispatch(msg__IssuePrintV, flags, id, level, &ap);
  va_end(ap);
  return id;
}

/* Printing: no header, counts, status or exceptions; stdout by default. */
static void msg__PrintV(int32_t flags, MSG_ID id, MSG_LEVEL level, MsgOpts *o,
                        va_list *args) {
  if (!msg__S.running) {
    msg__Stray(flags, id, level, 0, o, args);
    return;
  }
  char *text = msg__Build(flags, id, level, 0, o, args);
  msg_WrapPrint(flags, o->stream ? o->stream : stdout, text);
}

MSG_ID msg_Print(int32_t flags, MSG_ID id, ...) {
  va_list ap;
  va_start(ap, id);
  msg__Dispatch(msg__PrintV, flags, id, 0, &ap);
  va_end(ap);
  return 0;
}

MSG_ID msg_SetLastStatus(int32_t flags, MSG_ID id, MSG_LEVEL level) {
  (void)flags;
  msg_LastStatus = {id, level};
  return 0;
}

int msg_CheckLimits(MSG_ID id, MSG_LEVEL level) {
  if (!msg__S.counts || msg__Inside)
    return 1;
  MsgCount key = {id, -1, 0, 0};
  msg__Inside++;
  MsgCount *c = (MsgCount *)otm_InsertFind(0, msg__S.counts, &key);
  msg__Inside--;
  int li = msg__LevelIndex(level);
  if (li >= 0)
    msg__S.level_count[li]++;
  if (!c)
    return 1;
  c->count++;
  c->total++;
  if (c->limit != -1 && c->count > c->limit)
    return 0;
  if (li >= 0 && msg__S.level_limit[li] != -1 &&
      msg__S.level_count[li] > msg__S.level_limit[li])
    return 0;
  return 1;
}

MSG_ID msg_Flush(int32_t flags) {
  OLM_LIST *q = msg__S.pending;
  for (int first = 1; q && q->count > 0; first = 0) {
    MsgPending *r = (MsgPending *)olm_GetAt(0, q, OLM_FIRST);
    int last = q->count == 1;
    char *text = r->text;
    olm_RemoveAt(0, q, OLM_FIRST);
    if ((flags & MSG_F_ALL) || ((flags & MSG_F_OLDEST) && last) ||
        ((flags & MSG_F_NEWEST) && first)) {
      msg__PutHeading(stderr);
      msg_WrapPrint(flags, stderr, text);
    }
    else
      free(text);
  }
  msg_LastStatus = {0, 0};
  return 0;
}

MSG_ID msg_DiscardPending(void) {
  OLM_LIST *q = msg__S.pending;
  MsgPending *r;
  if (q)
    q->walk = 0;
  while (q && (r = (MsgPending *)olm_Next(0, q)) != nullptr) {
    if (r->counted) {
      MsgCount key = {r->id, -1, 0, 0};
      MsgCount *c = msg__S.counts
                        ? (MsgCount *)otm_Find(OTM_QUIET, msg__S.counts, &key)
                        : nullptr;
      if (c) {
        c->count--;
        c->total--;
      }
      int li = msg__LevelIndex(r->level);
      if (li >= 0)
        msg__S.level_count[li]--;
    }
    free(r->text);
  }
  if (q)
    olm_Clear(0, q);
  msg_LastStatus = {0, 0};
  return 0;
}

MSG_ID msg_ResetCounts(void) {
  msg__Inside++;
  if (!msg__S.pending)
    msg__S.pending = olm_Create(0, sizeof(MsgPending), 10, nullptr);
  else
    msg_DiscardPending();
  OTM_TREE *old = msg__S.counts;
  msg__S.counts = nullptr;
  otm_Delete(0, old);
  msg__S.counts = otm_Create(0, sizeof(MsgCount), otm_CompareInt32, nullptr);
  msg__Inside--;
  memset(msg__S.level_count, 0, sizeof msg__S.level_count);
  msg_LastStatus = {0, 0};
  return 0;
}

int32_t msg_PendingCount(void) {
  return msg__S.pending ? msg__S.pending->count : 0;
}

MSG_ID msg_SetLevelLimit(MSG_LEVEL level, int32_t limit) {
  int li = msg__LevelIndex(level);
  if (li < 0)
    return MSG_INVALID;
  msg__S.level_limit[li] = limit;
  return 0;
}

int32_t msg_LevelCount(MSG_LEVEL level) {
  int li = msg__LevelIndex(level);
  return li < 0 ? 0 : msg__S.level_count[li];
}

/* The classes and levels whose handler is running, innermost last.  A
** handler that prints needs memory; when memory is what ran out, its
** printing raises the memory class again, and entering the handler anew
** would repeat that without end.  A raise of a class whose handler is
** already at work is left to that handler: it returns at once, and the
** failed step goes on as a raise with no handler does. */
#define MSG__HANDLING_MAX 8
static MSG_ID msg__Handling[MSG__HANDLING_MAX];
static int msg__NHandling;

static int msg__HandlerRunning(MSG_ID id) {
  for (int i = 0; i < msg__NHandling; i++)
    if (msg__Handling[i] == id)
      return 1;
  return 0;
}

MSG_ID msg_RaiseException(int32_t flags, MSG_ID id, MSG_ID msg) {
  (void)flags;
  if (!msg__S.handlers || msg__HandlerRunning(id) || msg__NHandling == MSG__HANDLING_MAX)
    return 0;
  MsgHandlerEl key = {id, nullptr};
  MsgHandlerEl *h = (MsgHandlerEl *)otm_Find(OTM_QUIET, msg__S.handlers, &key);
  if (h && h->fn) {
    MSG_HANDLER fn = h->fn;
    msg__Handling[msg__NHandling++] = id;
    fn(id, msg);
    msg__NHandling--;
  }
  return 0;
}

MSG_ID msg_SetHandler(MSG_ID id, MSG_HANDLER handler) {
  if (!msg__S.handlers)
    return MSG_INVALID;
  MsgHandlerEl key = {id, handler};
  msg__Inside++;
  MsgHandlerEl *h = (MsgHandlerEl *)otm_InsertFind(0, msg__S.handlers, &key);
  msg__Inside--;
  if (!h)
    return msg_LastStatus.id;
  h->fn = handler;
  return 0;
}

int32_t msg_MessageCount(MSG_ID id) {
  if (!msg__S.counts || msg__Inside)
    return 0;
  MsgCount key = {id, -1, 0, 0};
  msg__Inside++;
  MsgCount *c = (MsgCount *)otm_Find(OTM_QUIET, msg__S.counts, &key);
  msg__Inside--;
  return c ? c->total : 0;
}
