/*
** ndf_report.cpp -- reporting a catalogue row: the search, the expansion
** of its placeholders, the header line, the three outputs (console, log
** file, "merla.err"), every write to the log checked, and the pause
** without a log file.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_run.h"

#include <cerrno>
#include <cstdarg>
#include <unistd.h>
#include <cstring>
#include <ctime>
#include <vector>

ndf_MessageArgsRec ndf_MessageArgs;
FILE *ndf_LogFile = nullptr;
int ndf_NoLogPauseMs = 1000;

static FILE *ndf__MessageFile = nullptr;
static int ndf__HeaderStyle = 0;
/* The messages reported before "merla.err" is opened, for it; 0 once it
** is open or was refused. */
static std::string ndf__HeldMessages;
static int ndf__HoldingMessages = 0;
/* The log's name, and the system's reason of its first write that failed
** (0 while every write went through). */
static std::string ndf__LogName;
static int ndf__LogError = 0;

void ndf_InitMessageCatalogue(void) {
  if (ndf__MessageFile) fclose(ndf__MessageFile);
  ndf__MessageFile = nullptr;
  ndf__HeldMessages.clear();
  ndf__HoldingMessages = 1;
  ndf__LogError = 0;
}

std::string ndf_RefusalText(const zvwrite_Refusal &r) {
  switch (r.why) {
    case ZVWRITE_LINK: return "a symbolic link, which is not followed";
    case ZVWRITE_NOT_REGULAR: return std::string("not a regular file (") + r.kind + ")";
    case ZVWRITE_LINKED:
      return "it has other names (hard links), and a file of the run is written only under a "
             "name of its own";
    case ZVWRITE_BUSY: return "in use by another run, which is writing it";
    case ZVWRITE_RUN_FILE:
    case ZVWRITE_STORE_FILE: return std::string(r.role) + ", " + r.other;
    default: return strerror(r.err);
  }
}

FILE *ndf_OpenRunFile(const char *name, int self, int flags, std::string *why) {
  FILE *f = zvwrite_OpenStream(name, self, flags);
  if (!f) *why = ndf_RefusalText(*zvwrite_Last());
  return f;
}

int ndf_OpenMessageFile(std::string *why) {
  if (ndf__MessageFile) return 0;
  ndf__HoldingMessages = 0;
  ndf__MessageFile =
      ndf_OpenRunFile("merla.err", ZVWRITE_MESSAGES, ZVWRITE_NEAR | ZVWRITE_HOLD, why);
  if (ndf__MessageFile && !ndf__HeldMessages.empty()) {
    fputs(ndf__HeldMessages.c_str(), ndf__MessageFile);
    fflush(ndf__MessageFile);
  }
  ndf__HeldMessages.clear();
  return ndf__MessageFile ? 0 : 1;
}

void ndf_DropHeldMessages(void) {
  ndf__HoldingMessages = 0;
  ndf__HeldMessages.clear();
}

int ndf_HoldingMessages(void) { return ndf__HoldingMessages; }

void ndf_SetHeaderStyle(int on) { ndf__HeaderStyle = on != 0; }

static int ndf__VTrace(const char *fmt, va_list ap) {
  char small[512];
  va_list again;
  va_copy(again, ap);
  int n = vsnprintf(small, sizeof small, fmt, ap);
  if (n < 0) {
    va_end(again);
    return 0;
  }
  if ((size_t)n < sizeof small) {
    fwrite(small, 1, (size_t)n, stdout);
  } else {
    std::vector<char> big((size_t)n + 1);
    vsnprintf(big.data(), big.size(), fmt, again);
    fwrite(big.data(), 1, (size_t)n, stdout);
  }
  va_end(again);
  return 0;
}

int ndf_Trace(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  ndf__VTrace(fmt, ap);
  va_end(ap);
  return 0;
}

int ndf_DebugTrace(const char *fmt, ...) {
  if (ndf_DebugLevel < 11) return 0;
  va_list ap;
  va_start(ap, fmt);
  ndf__VTrace(fmt, ap);
  va_end(ap);
  return 0;
}

int ndf_OpenLog(const char *name, std::string *why) {
  ndf_CloseLog();
  ndf__LogError = 0;
  why->clear();
  ndf_LogFile = name && *name ? ndf_OpenRunFile(name, ZVWRITE_LOG, ZVWRITE_HOLD, why) : nullptr;
  ndf__LogName = name ? name : "";
  return ndf_LogFile ? 0 : 1;
}

/* A write to the log failed (a full disk): the log ends there -- a line
** missing in its middle would pass unseen -- the console, "merla.err"
** and standard error say so with the log's name and the reason, the run
** goes on and ends with exit code 1. */
static void ndf__LogFailed(int err) {
  if (FILE *f = ndf_LogFile) {
    ndf_LogFile = nullptr;
    fclose(f);
  }
  ndf__LogError = err ? err : EIO;
  ndf_NoteFailure();
  ndf_MessageArgsRec kept = ndf_MessageArgs;
  ndf_MessageArgs.texts[0] = ndf__LogName;
  ndf_MessageArgs.texts[1] = strerror(ndf__LogError);
  fputs(ndf_FormatMessage(NDF_MSG_LOG_WRITE).c_str(), stderr);
  fflush(stderr);
  ndf_ReportMessage(NDF_MSG_LOG_WRITE);
  ndf_MessageArgs = kept;
}

void ndf_CheckLog(void) {
  if (!ndf_LogFile) return;
  errno = 0;
  if (fflush(ndf_LogFile) != 0 || ferror(ndf_LogFile)) ndf__LogFailed(errno);
}

int ndf_LogWriteError(void) { return ndf__LogError; }

void ndf_CloseLog(void) {
  ndf_CheckLog();
  FILE *f = ndf_LogFile;
  if (!f) return;
  /* fclose lets the stream go even when it fails. */
  ndf_LogFile = nullptr;
  errno = 0;
  if (fclose(f) != 0) ndf__LogFailed(errno);
}

/* Which argument a conversion takes, and its printf form with the length
** modifier we pass ("%6d" becomes "%6ld" with a long): 's', 'd', 'f', or
** 0 for a conversion that takes nothing. */
static char ndf__Conversion(const std::string &conv, std::string *form) {
  if (conv.size() < 2) return 0;
  char last = conv.back();
  char kind = last == 's' ? 's' : (last == 'd' || last == 'i') ? 'd'
            : (last == 'f' || last == 'e' || last == 'E') ? 'f' : 0;
  if (!kind) return 0;
  std::string conv_form = "%";
  for (size_t i = 1; i + 1 < conv.size(); i++) {
    char c = conv[i];
    if (c == 'l' || c == 'h') continue;              /* we choose the length */
    if (!strchr("-+ #0123456789.", c)) return 0;     /* not a conversion */
    conv_form += c;
  }
  if (conv_form.size() > 12) return 0;               /* no runaway widths */
  *form = conv_form + (kind == 'd' ? "l" : "") + last;
  return kind;
}

/* Appends one printf conversion of one argument, however long it is. */
static void ndf__Append(std::string *out, const char *form, ...) {
  va_list ap, again;
  va_start(ap, form);
  va_copy(again, ap);
  char buf[128];
  int n = vsnprintf(buf, sizeof buf, form, ap);
  if (n > 0 && (size_t)n < sizeof buf) {
    out->append(buf, (size_t)n);
  } else if (n > 0) {
    std::vector<char> v((size_t)n + 1);
    vsnprintf(v.data(), v.size(), form, again);
    out->append(v.data(), (size_t)n);
  }
  va_end(again);
  va_end(ap);
}

typedef struct ndf__ArgCursor {
  int ints, reals, texts;
} ndf__ArgCursor;

/* One catalogue line with its placeholders expanded.  A "%" without a
** closing "%" on the line drops the rest of the line. */
static std::string ndf__ExpandLine(const char *line, ndf__ArgCursor *c) {
  std::string out;
  const char *p = line;
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    const char *q = strchr(p + 1, '%');
    if (!q) break;
    std::string conv(p, (size_t)(q - p)), form;
    switch (ndf__Conversion(conv, &form)) {
      case 's':
        if (c->texts < NDF_MSG_ARGS) {
          const std::string &t = ndf_MessageArgs.texts[c->texts];
          if (form == "%s")
            out += t;                 /* the common case, of any length */
          else
            ndf__Append(&out, form.c_str(), t.c_str());
        }
        c->texts++;
        break;
      case 'd':
        if (c->ints < NDF_MSG_ARGS)
          ndf__Append(&out, form.c_str(), (long)ndf_MessageArgs.ints[c->ints]);
        c->ints++;
        break;
      case 'f':
        if (c->reals < NDF_MSG_ARGS)
          ndf__Append(&out, form.c_str(), ndf_MessageArgs.reals[c->reals]);
        c->reals++;
        break;
      default:
        break;
    }
    p = q + 1;
  }
  return out;
}

/* First head line whose beginning equals the id, or -1. */
static int ndf__FindRow(const char *id) {
  size_t n = id ? strlen(id) : 0;
  if (n == 0) return -1;
  for (int i = 0; i < ndf_CatalogueSize(); i++) {
    const char *line = ndf_CatalogueLine(i);
    if (line[0] != '&' && strncmp(line, id, n) == 0) return i;
  }
  return -1;
}

/* Every output line of a report, header lines included, in order. */
static std::vector<std::string> ndf__Lines(const char *id) {
  std::vector<std::string> lines;
  int row = ndf__FindRow(id);
  if (row < 0) return lines;
  ndf__ArgCursor cur = {0, 0, 0};
  for (int i = row; i < ndf_CatalogueSize(); i++) {
    const char *src = ndf_CatalogueLine(i);
    if (i > row && src[0] != '&') break;
    std::string out = ndf__ExpandLine(src, &cur);
    char level = out.size() > 7 ? out[7] : ' ';
    for (size_t k = 0; k < 9 && k < out.size(); k++) out[k] = ' ';
    if (level != ' ' && ndf__HeaderStyle)
      lines.push_back(std::string(level == '1' ? "WARNING (" : "ERROR (") + id + "):");
    lines.push_back(out);
  }
  return lines;
}

std::string ndf_FormatMessage(const char *id) {
  std::string all;
  for (const std::string &l : ndf__Lines(id)) all += l + "\n";
  return all;
}

static void ndf__Pause(int ms) {
  if (ms <= 0) return;
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = (long)(ms % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

static void ndf__Print(const char *id) {
  for (const std::string &l : ndf__Lines(id)) {
    ndf_Trace("%s\n", l.c_str());
    if (ndf_LogFile) {
      fputs(l.c_str(), ndf_LogFile);
      fputc('\n', ndf_LogFile);
    }
    if (ndf__MessageFile) {
      fputs(l.c_str(), ndf__MessageFile);
      fputc('\n', ndf__MessageFile);
    } else if (ndf__HoldingMessages) {
      ndf__HeldMessages += l;
      ndf__HeldMessages += '\n';
    }
  }
  fflush(stdout);
  ndf_CheckLog();
  if (ndf__MessageFile) fflush(ndf__MessageFile);
  /* A log that failed midway does not slow the rest of the run down. */
  if (!ndf_LogFile && !ndf__LogError) ndf__Pause(ndf_NoLogPauseMs);
}

/* The model store's reasons for a failed call, held until the message of
** the failure is reported: they are printed right before it, at its level
** (020014 before an error, 020015 before a warning), so that a failure the
** run goes on after is a warning throughout. */
static std::vector<std::string> ndf__StoreReasons;

static void ndf__PrintStoreReasons(const char *id) {
  if (ndf__StoreReasons.empty()) return;
  std::vector<std::string> reasons;
  reasons.swap(ndf__StoreReasons);
  std::string kept = ndf_MessageArgs.texts[0];
  for (const std::string &r : reasons) {
    ndf_MessageArgs.texts[0] = r;
    ndf__Print(id);
  }
  ndf_MessageArgs.texts[0] = kept;
}

void ndf_HoldStoreReason(const char *line) { ndf__StoreReasons.push_back(line ? line : ""); }

void ndf_FlushStoreReasons(void) { ndf__PrintStoreReasons(NDF_MSG_STORE_REASON); }

void ndf_ReportMessage(const char *id) {
  if (!ndf__StoreReasons.empty()) {
    int row = ndf__FindRow(id);
    const char *head = row < 0 ? "" : ndf_CatalogueLine(row);
    bool warning = strlen(head) > 7 && head[7] == '1';
    ndf__PrintStoreReasons(warning ? NDF_MSG_STORE_NOTICE : NDF_MSG_STORE_REASON);
  }
  ndf__Print(id);
}
