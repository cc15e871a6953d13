/*
** ndf_param_syntax.cpp -- the syntax of parameter and configuration files:
** physical lines into entry texts (comments, quotes, blanks), entry texts
** into a key and its values.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"

#include <cerrno>
#include <cstring>

/* Reports a syntax error at `line` of the file. */
static void ndf__SyntaxError(const ndf_ParamFile *pf, long line, const std::string &why) {
  ndf_MessageArgs.texts[0] = pf->name;
  ndf_MessageArgs.ints[0] = (int32_t)line;
  ndf_MessageArgs.texts[1] = why;
  ndf_ReportMessage(NDF_MSG_SYNTAX);
}

/* The next byte of the file, EOF at its end: the bytes put back first. */
static int ndf__Get(ndf_ParamFile *pf) {
  if (!pf->back.empty()) {
    int c = (unsigned char)pf->back.back();
    pf->back.pop_back();
    return c;
  }
  return getc_unlocked(pf->fp);
}

/* A UTF-8 byte-order mark before the first line is no part of the text. */
static void ndf__SkipByteOrderMark(ndf_ParamFile *pf) {
  static const char bom[] = "\xEF\xBB\xBF";
  std::string got;
  int c;
  while (got.size() < 3 && (c = ndf__Get(pf)) != EOF) {
    got.push_back((char)c);
    if (got.back() != bom[got.size() - 1]) break;
  }
  if (got == bom) return;
  pf->back.assign(got.rbegin(), got.rend());
}

/* Next physical line without its line end: 0, 1 at end of file, 2 after
** a NUL byte or a read error (reported).  LF, CR LF and CR each end a
** line, wherever they stand. */
static int ndf__PhysicalLine(ndf_ParamFile *pf, std::string *line) {
  line->clear();
  if (!pf->started) {
    pf->started = 1;
    ndf__SkipByteOrderMark(pf);
  }
  int c;
  bool any = false;
  while ((c = ndf__Get(pf)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      int next = ndf__Get(pf);
      if (next != '\n' && next != EOF) pf->back.push_back((char)next);
      break;
    }
    if (c == 0) {
      pf->line++;
      ndf__SyntaxError(pf, pf->line, "NUL byte in the line");
      return 2;
    }
    line->push_back((char)c);
  }
  if (c == EOF && ferror(pf->fp)) {
    ndf__SyntaxError(pf, pf->line + 1, std::string("read error: ") + strerror(errno));
    return 2;
  }
  if (!any) return 1;
  pf->line++;
  return 0;
}

static void ndf__Add(ndf_ParamFile *pf, const char *s, size_t n) {
  if (pf->text.empty()) {
    pf->text_line = pf->line;
    pf->text_keyed = 0;
  }
  for (size_t i = 0; i < n; i++)
    if (s[i] == '=' || s[i] == '"') pf->text_keyed = 1;
  pf->text.append(s, n);
}

/* The entry text gathered so far is complete. */
static void ndf__Ready(ndf_ParamFile *pf) {
  pf->ready.push_back({pf->text, pf->text_line});
  pf->text.clear();
}

/* Appends what a physical line adds to the entry text. */
static void ndf__Scan(ndf_ParamFile *pf, const std::string &line) {
  size_t n = line.size();
  for (size_t i = 0; i < n; i++) {
    char c = line[i];
    bool star_slash = c == '*' && i + 1 < n && line[i + 1] == '/';
    if (pf->in_comment) {
      if (star_slash) {
        pf->in_comment = 0;
        i++;                          /* two blanks outside quotes: dropped */
      }
      continue;
    }
    if (star_slash) {                 /* no comment open: two blanks */
      if (pf->in_quote) ndf__Add(pf, "  ", 2);
      i++;
      continue;
    }
    if (c == '"') {
      pf->in_quote = !pf->in_quote;
      if (pf->in_quote) pf->quote_line = pf->line;
      ndf__Add(pf, &c, 1);
      continue;
    }
    if (!pf->in_quote && c == '/' && i + 1 < n && line[i + 1] == '*') {
      pf->in_comment = 1;
      pf->comment_line = pf->line;
      i++;
      continue;
    }
    if (!pf->in_quote && (c == ' ' || c == '\t')) continue;
    ndf__Add(pf, &c, 1);
    /* A ";" outside quotes ends an entry even where more follows on the
    ** line, and so does the ":" of a section name. */
    if (!pf->in_quote && (c == ';' || (c == ':' && !pf->text_keyed)))
      ndf__Ready(pf);
  }
  /* At the end of a line "," ends an entry whose key goes on, and ":"
  ** a section name whatever precedes it. */
  if (!pf->in_quote && !pf->text.empty() && (pf->text.back() == ',' || pf->text.back() == ':'))
    ndf__Ready(pf);
}

/* Key and values of an entry text ended by "," or ";". */
static void ndf__SplitEntry(ndf_ParamFile *pf, int *count, std::vector<std::string> *fields) {
  const std::string &t = pf->text_ready;
  size_t end = t.size() - 1;          /* the terminator */
  size_t pos = 0;
  if (!pf->key_pending) {
    size_t eq = std::string::npos, stop = end;
    bool quoted = false;
    for (size_t i = 0; i < end; i++) {
      if (t[i] == '"') {
        if (eq == std::string::npos && stop == end) stop = i;
        quoted = !quoted;
      } else if (t[i] == '=' && !quoted) {
        eq = i;
        break;
      }
    }
    if (eq != std::string::npos) {
      pf->key = t.substr(0, eq);
      pos = eq + 1;
    } else {
      pf->key = t.substr(0, stop);
      pos = stop;
    }
    pf->key_pending = 1;
    (*fields)[0] = pf->key;
  }
  *count = 0;
  while (pos < end) {
    size_t open = t.find('"', pos);
    if (open == std::string::npos || open >= end) break;
    size_t close = t.find('"', open + 1);
    if (close == std::string::npos || close > end) close = end;  /* cannot happen */
    fields->push_back(t.substr(open + 1, close - open - 1));
    (*count)++;
    pos = close + 1;
  }
}

int ndf_ReadParameterLine(int *kind, int *count, std::vector<std::string> *fields,
                          ndf_ParamFile *pf) {
  fields->assign(1, pf->key_pending ? pf->key : std::string());
  *count = 0;
  *kind = 0;
  std::string line;
  while (pf->ready.empty()) {
    int r = ndf__PhysicalLine(pf, &line);
    if (r == 2) return 2;
    if (r == 0) {
      ndf__Scan(pf, line);
      continue;
    }
    if (pf->in_comment) {
      ndf__SyntaxError(pf, pf->comment_line, "comment not closed at end of file");
      return 2;
    }
    if (pf->in_quote) {
      ndf__SyntaxError(pf, pf->quote_line, "quotation not closed at end of file");
      return 2;
    }
    if (pf->text.empty()) return 1;
    pf->text += ';';                  /* the end of the file ends the entry */
    ndf__Ready(pf);
  }
  pf->text_ready = std::move(pf->ready.front().first);
  pf->entry_line = pf->ready.front().second;
  pf->ready.pop_front();
  std::string &t = pf->text_ready;
  if (t.back() == ':') {
    *kind = NDF_ENTRY_SECTION;
    (*fields)[0] = t.substr(0, t.size() - 1);
    pf->key_pending = 0;
    return 0;
  }
  *kind = t.back() == ',' ? NDF_ENTRY_MORE : NDF_ENTRY_END;
  ndf__SplitEntry(pf, count, fields);
  if (*kind == NDF_ENTRY_END) pf->key_pending = 0;
  return 0;
}
