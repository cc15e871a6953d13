/*
** msg_print.cpp -- the word-wrapping printer, the line writer and the log.
*/
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/write/zvwrite.h"
#include "toolkit/msg/msg_int.h"
#include "toolkit/msg/msg_log.h"

MSG_LAYOUT msg_Layout = {MSG_ALIGN_LEFT, 0, 0, 80};

/* The line being built in the line buffer; a line longer than the buffer
** goes out in pieces of MSG__LINEMAX characters. */
struct MsgLine {
  int32_t flags;
  FILE *stream;
  size_t n;
};

static void msg__LineWrite(MsgLine *l) {
  msg__S.line[l->n] = 0;
  msg_WriteLine(l->flags, msg__S.line, l->stream);
  l->n = 0;
}

static void msg__LinePut(MsgLine *l, const char *s, size_t n) {
  while (n > 0) {
    if (l->n == MSG__LINEMAX)
      msg__LineWrite(l);
    size_t k = MSG__LINEMAX - l->n;
    if (k > n)
      k = n;
    memcpy(msg__S.line + l->n, s, k);
    for (size_t i = l->n; i < l->n + k; i++)
      if (msg__S.line[i] == MSG__PATH_BLANK)
        msg__S.line[i] = ' ';
    l->n += k;
    s += k;
    n -= k;
  }
}

static void msg__LinePad(MsgLine *l, long pad) {
  static const char spaces[] = "                                ";
  while (pad > 0) {
    size_t k = pad > 32 ? 32 : (size_t)pad;
    msg__LinePut(l, spaces, k);
    pad -= (long)k;
  }
}

/* The line feed always fits: the buffer holds MSG__LINEMAX + 2. */
static void msg__LineEnd(MsgLine *l) {
  msg__S.line[l->n++] = '\n';
  msg__LineWrite(l);
}

MSG_ID msg_WrapPrint(int32_t flags, FILE *stream, char *text) {
  if (!text)
    return 0;
  if (!msg__S.line) {
    msg__ShowPathBlanks(text);
    fputs(text, stderr);
    free(text);
    return 0;
  }
  long left = msg_Layout.left_margin > 0 ? msg_Layout.left_margin : 0;
  long avail = (long)msg_Layout.width - left - msg_Layout.indent;
  if (avail < 1)
    avail = 1;
  MsgLine l = {flags, stream, 0};
  size_t len = strlen(text), start = 0;
  for (;;) {
    size_t e = start, lim = start + (size_t)avail;
    while (e < len && text[e] != '\n' && e < lim)
      e++;
    size_t brk = e;
    if (e < len && text[e] != '\n' && text[e] != ' ') {
      size_t b = e;
      while (b > start && text[b] != ' ')
        b--;
      if (b == start) {
        /* A word longer than the line -- a path, as a rule -- is never
        ** cut: it runs past the width to its end. */
        while (e < len && text[e] != '\n' && text[e] != ' ')
          e++;
        brk = e;
      } else {
        brk = b;
      }
    }
    long linelen = (long)(brk - start), pad = left;
    if (msg_Layout.alignment == MSG_ALIGN_RIGHT)
      pad = left + avail - linelen;
    else if (msg_Layout.alignment == MSG_ALIGN_CENTRE)
      pad = left + (avail - linelen) / 2;
    msg__LinePad(&l, pad);
    msg__LinePut(&l, text + start, (size_t)linelen);
    if (brk == len)
      break;
    msg__LineEnd(&l);
    start = brk + 1;
    if (start >= len)
      break;
  }
  if (!(flags & MSG_F_NOLF))
    msg__LineEnd(&l);
  else if (l.n > 0)
    msg__LineWrite(&l);
  free(text);
  return 0;
}

void msg__ShowPathBlanks(char *text) {
  for (char *p = text; p && *p; p++)
    if (*p == MSG__PATH_BLANK)
      *p = ' ';
}

/* The conversions of a printf template, walked as vsnprintf walks them,
** so that each text argument is known; positional ("n$") templates are
** left alone. */
void msg__KeepPathsWhole(char *text, size_t from, const char *tmpl, va_list *args) {
  std::vector<const char *> paths;
  for (const char *p = tmpl; *p; p++) {
    if (*p != '%')
      continue;
    if (p[1] == '%') {
      p++;
      continue;
    }
    p++;
    while (*p && strchr("-+ #0'", *p))
      p++;
    if (*p == '*') {
      (void)va_arg(*args, int);
      p++;
    }
    while (isdigit((unsigned char)*p))
      p++;
    if (*p == '$')
      return;
    if (*p == '.') {
      p++;
      if (*p == '*') {
        (void)va_arg(*args, int);
        p++;
      }
      while (isdigit((unsigned char)*p))
        p++;
    }
    int longs = 0, big = 0;
    for (; *p && strchr("hlLqjzt", *p); p++) {
      if (*p == 'l' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't')
        longs++;
      if (*p == 'L')
        big = 1;
    }
    switch (*p) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c':
      if (longs >= 2)
        (void)va_arg(*args, long long);
      else if (longs == 1)
        (void)va_arg(*args, long);
      else
        (void)va_arg(*args, int);
      break;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
      if (big)
        (void)va_arg(*args, long double);
      else
        (void)va_arg(*args, double);
      break;
    case 's': {
      const char *s = va_arg(*args, const char *);
      if (s && strchr(s, '/') && strchr(s, ' '))
        paths.push_back(s);
      break;
    }
    case 'p': case 'n':
      (void)va_arg(*args, void *);
      break;
    default:
      return;   /* a template we do not read: nothing is marked */
    }
    if (!*p)
      break;
  }
  /* Each path where the text shows it, in the order of the arguments. */
  size_t at = from, len = strlen(text);
  for (const char *s : paths) {
    size_t n = strlen(s);
    const char *hit = at <= len ? strstr(text + at, s) : nullptr;
    if (!hit)
      continue;
    size_t start = (size_t)(hit - text);
    for (size_t i = start; i < start + n; i++)
      if (text[i] == ' ')
        text[i] = MSG__PATH_BLANK;
    at = start + n;
  }
}

static char *msg__Heading;

MSG_ID msg_SetHeading(const char *line) {
  free(msg__Heading);
  msg__Heading = line && line[0] ? strdup(line) : nullptr;
  return 0;
}

void msg__PutHeading(FILE *stream) {
  if (!msg__Heading || stream != stderr)
    return;
  char *line = msg__Heading;
  msg__Heading = nullptr;
  msg_WriteLine(MSG_F_STREAMONLY, line, stderr);
  free(line);
}

/* The log's name as it was opened, and the system's reason of the first
** write to it that failed (0 while every write went through). */
static std::string msg__LogName;
static int msg__LogError;
static int msg__TellingLogError;

/* A write to the log failed (a full disk, a file-size limit): the log is
** written no more -- a line missing in its middle would pass unseen --
** and standard error says so once, with the log's name and the reason.
** The caller's line has been written to its stream already, so the line
** buffer is free for this message. */
static void msg__LogFailed(int err) {
  msg__LogError = err ? err : EIO;
  if (msg__TellingLogError)
    return;
  msg__TellingLogError = 1;
  msg_IssuePrint(MSG_F_NOFLUSH | MSG_F_STREAMONLY | MSG_F_OPTIONS, MPM_WRITEERROR, MSG_ERROR,
                 MSG_OPT_STREAM, stderr, MSG_OPT_END, msg__LogName.c_str(),
                 strerror(msg__LogError));
  msg__TellingLogError = 0;
}

MSG_ID msg_WriteLine(int32_t flags, const char *line, FILE *stream) {
  if (!line)
    return 0;
  if (!(flags & MSG_F_LOGONLY) && stream)
    fputs(line, stream);
  if (msg__S.log && !msg__LogError && !(flags & MSG_F_STREAMONLY)) {
    errno = 0;
    if (fputs(line, msg__S.log) == EOF || ferror(msg__S.log))
      msg__LogFailed(errno);
  }
  return 0;
}

int msg_LogWriteError(void) { return msg__LogError; }

/* The log as a stream, or null with errno set (zvwrite_Last says why).
** It is opened by the rule every file of a run is: a symbolic link at the
** last component is not followed (its target could be any file of the
** user's), only a regular file is truncated and written (a FIFO cannot
** stall the open, the type is checked on the open descriptor before
** anything is truncated), a file with other names is given a file of its
** own first, and a file of the run of another kind is not written.  A
** name the run chose itself is checked as the run checked it before
** (ZVWRITE_NEAR), so that the log it let through is not refused here.  It
** is held while it is open: a log another live run is writing is refused
** (ZVWRITE_BUSY), not a byte of it written or cut. */
static FILE *msg__OpenLogFile(const char *filename, int32_t flags) {
  return zvwrite_OpenStream(filename, ZVWRITE_LOG, (flags & ZVWRITE_NEAR) | ZVWRITE_HOLD);
}

MSG_ID msg_OpenLog(int32_t flags, const char *filename) {
  /* A log left open by the caller is closed first, not leaked: it holds
  ** its file, which may be the one opened now. */
  if (msg__S.log) {
    fclose(msg__S.log);
    msg__S.log = nullptr;
  }
  FILE *f = filename && *filename ? msg__OpenLogFile(filename, flags) : nullptr;
  if (!f) {
    int err = filename && *filename ? errno : ENOENT;
    MSG_ID st = msg_Issue(0, MPM_OPENERROR, MSG_ERROR, filename ? filename : "");
    errno = err;
    return st;
  }
  setvbuf(f, nullptr, _IONBF, 0);
  msg__S.log = f;
  msg__LogName = filename;
  msg__LogError = 0;
  return 0;
}

MSG_ID msg_CloseLog(void) {
  FILE *f = msg__S.log;
  if (!f)
    return 0;
  /* fclose releases the stream even when it fails, so the log is
  ** forgotten either way: writing on through it would use freed memory. */
  msg__S.log = nullptr;
  errno = 0;
  if (fclose(f) != 0) {
    if (!msg__LogError)
      msg__LogFailed(errno);
    return MPM_CLOSEERROR;
  }
  return 0;
}
