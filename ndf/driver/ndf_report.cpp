/*
** ndf_report.cpp -- reporting a catalogue row: the search, the expansion
** of its placeholders, the header line, the three outputs (console, log
** file, "merla.err") and the pause without a log file.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_run.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <vector>

ndf_MessageArgsRec ndf_MessageArgs;
FILE *ndf_LogFile = nullptr;
int ndf_NoLogPauseMs = 1000;

static FILE *ndf__MessageFile = nullptr;
static int ndf__HeaderStyle = 0;

void ndf_InitMessageCatalogue(void) {
  if (ndf__MessageFile) fclose(ndf__MessageFile);
  ndf__MessageFile = fopen("merla.err", "w");
}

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

int ndf_OpenLog(const char *name) {
  ndf_CloseLog();
  ndf_LogFile = fopen(name, "w");
  return ndf_LogFile ? 0 : 1;
}

void ndf_CloseLog(void) {
  if (ndf_LogFile) fclose(ndf_LogFile);
  ndf_LogFile = nullptr;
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
    }
  }
  fflush(stdout);
  if (ndf_LogFile) fflush(ndf_LogFile);
  if (ndf__MessageFile) fflush(ndf__MessageFile);
  if (!ndf_LogFile) ndf__Pause(ndf_NoLogPauseMs);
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
