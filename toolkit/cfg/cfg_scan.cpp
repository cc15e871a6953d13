/*
** cfg_scan.cpp -- the configuration scanner: line ends, blanks and
** comments, tokens and their values, and the echo of an offending line
** with a caret under the token.
**
** Tokens are scanned in place; a value is taken from the token's text only
** when the parser asks for it.  Every scan stops at the text's end (its
** NUL), whatever the bytes before it say.
*/
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "toolkit/cfg/cfg_int.h"

CfgScan cfg__S;
static const char *cfg__tok_end;   /* one past the current token */

/* A UTF-8 byte-order mark before the first line is no part of the text. */
static const char *cfg__SkipByteOrderMark(const char *text, const char *end) {
  if (end - text >= 3 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB &&
      (unsigned char)text[2] == 0xBF)
    return text + 3;
  return text;
}

void cfg__StartText(const char *text, const char *end, int pass) {
  text = cfg__SkipByteOrderMark(text, end);
  cfg__S.text = cfg__S.pos = cfg__S.tok = cfg__S.line_start = text;
  cfg__tok_end = text;
  cfg__S.end = end;
  cfg__S.line = 1;
  cfg__S.stmt_line = 1;
  cfg__S.pass = pass;
}

static int cfg__AtEnd(const char *p) { return p >= cfg__S.end; }

/* Length of the line end at p, 0 when there is none.  LF, CR LF and CR
** each end a line wherever they stand, so a file edited on two systems
** (CR LF on some lines, LF on others) reads as written: a comment never
** runs on over a line end of another kind. */
static int cfg__EolAt(const char *p) {
  if (cfg__AtEnd(p))
    return 0;
  if (*p == '\n')
    return 1;
  if (*p != '\r')
    return 0;
  return !cfg__AtEnd(p + 1) && p[1] == '\n' ? 2 : 1;
}

/* Moves over the line end at pos (which must be one). */
static void cfg__NewLine(int k) {
  cfg__S.pos += k;
  cfg__S.line++;
  cfg__S.line_start = cfg__S.pos;
}

/* ---- Echo and messages ------------------------------------------------- */

static void cfg__Echo(MSG_LEVEL level) {
  const char *p = cfg__S.line_start;
  std::string line;
  while (!cfg__AtEnd(p) && *p && !cfg__EolAt(p) && line.size() < CFG_ECHO_MAX)
    line += *p++;
  size_t col = cfg__S.tok > cfg__S.line_start ? (size_t)(cfg__S.tok - cfg__S.line_start) : 0;
  if (col > CFG_ECHO_MAX)
    col = CFG_ECHO_MAX;
  std::string blanks(col, ' ');
  msg_IssuePrint(MSG_F_NOFLUSH, level == MSG_ERROR ? CFG__ERROR_RECORD : CFG__WARNING_RECORD, level,
                 cfg__S.line, cfg__S.pass == 2 ? "second" : "first", line.c_str());
  msg_IssuePrint(MSG_F_NOFLUSH | MSG_F_NOHEADER, CFG__ERROR_PTR, level, blanks.c_str());
}

int32_t cfg__Errors = 0;

int32_t cfg_ErrorCount(void) { return cfg__Errors; }

MSG_ID cfg_Error(int32_t flags, MSG_ID id, ...) {
  MSG_LEVEL level = flags & CFG_WARN ? MSG_WARNING : MSG_ERROR;
  if (flags & CFG_ECHO)
    cfg__Echo(level);
  if (!id)
    return CFG_REPORTED;
  if (level == MSG_ERROR)
    cfg__Errors++;
  va_list ap;
  va_start(ap, id);
  msg_IssuePrint(MSG_F_NOFLUSH | MSG_F_OPTIONS, id, level, MSG_OPT_VALIST, &ap);
  va_end(ap);
  return id;
}

/* A NUL byte inside the data: named where it stands, then read as a
** blank, so nothing after it is lost. */
static void cfg__StrayNul(const char *p) {
  const char *tok = cfg__S.tok;
  cfg__S.tok = p;
  cfg_Error(CFG_ECHO, CFG_READ_ERROR, cfg__S.file ? cfg__S.file : "(text)");
  cfg__S.tok = tok;
}

static MSG_ID cfg__Eof(void) {
  cfg_Error(0, CFG_UNEXPECTED_EOF, cfg__S.line);
  return CFG_UNEXPECTED_EOF;
}

/* ---- Blanks and comments ----------------------------------------------- */

static MSG_ID cfg__Comment(int block) {
  for (;;) {
    const char *p = cfg__S.pos;
    /* Any byte but the text's end is part of the comment (0xFF is a
    ** Latin-1 letter, no end of file).  A line comment ends at its line's
    ** end or at the text's end: a last line without a line end is read,
    ** as a last statement is. */
    if (cfg__AtEnd(p))
      return block ? cfg__Eof() : 0;
    int k = cfg__EolAt(p);
    if (k) {
      cfg__NewLine(k);
      if (!block)
        return 0;
      continue;
    }
    if (!*p) {
      cfg__StrayNul(p);
    } else if (block && p[0] == '*' && p[1] == '/') {
      cfg__S.pos += 2;
      return 0;
    } else if (block && p[0] == '/' && p[1] == '*') {
      /* Comments do not nest: the first close ends this one, and what
      ** follows it is read again.  Said as a warning, the file is used. */
      const char *tok = cfg__S.tok;
      cfg__S.tok = p;
      cfg_Error(CFG_ECHO | CFG_WARN, CFG_NESTED_COMMENT);
      cfg__S.tok = tok;
    }
    cfg__S.pos++;
  }
}

static MSG_ID cfg__SkipBlanks(void) {
  for (;;) {
    const char *p = cfg__S.pos;
    if (cfg__AtEnd(p))
      return 0;
    int k = cfg__EolAt(p);
    if (k) {
      cfg__NewLine(k);
    } else if (!*p) {
      cfg__StrayNul(p);
      cfg__S.pos++;
    } else if (isspace((unsigned char)*p)) {
      cfg__S.pos++;
    } else if (*p == '#' || (p[0] == '/' && p[1] == '*')) {
      cfg__S.pos += *p == '#' ? 1 : 2;
      MSG_ID st = cfg__Comment(*p != '#');
      if (st)
        return st;
    } else {
      return 0;
    }
  }
}

/* ---- Tokens ------------------------------------------------------------ */

static int cfg__Invalid(const char *p) {
  cfg__S.pos = cfg__AtEnd(p) ? p : p + 1;
  cfg__tok_end = cfg__S.pos;
  return CFG_TK_INVALID;
}

static int cfg__Failed(const char *p) {
  cfg__S.pos = cfg__tok_end = p;
  return CFG_TK_FAILED;
}

static int cfg__IsExpLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

static int cfg__Number(void) {
  const char *p = cfg__S.pos;
  if (*p == '+' || *p == '-') {
    p++;
    if (!isdigit((unsigned char)*p) && *p != '.')
      return cfg__Invalid(p - 1);
  }
  int dot = 0, exp = 0, digits = 0;
  for (;;) {
    char c = cfg__AtEnd(p) ? 0 : *p;
    if (isdigit((unsigned char)c)) {
      if (!exp)
        digits++;
      p++;
    } else if (c == '.') {
      if (dot || exp)
        return cfg__Invalid(p);
      dot = 1;
      p++;
    } else if (cfg__IsExpLetter(c)) {
      /* An exponent makes a double with or without a point: 1e-3 is
      ** 1.0e-3, as a user writes it. */
      if (exp || !digits)
        return cfg__Invalid(p);
      exp = 1;
      p++;
      if (*p == '+' || *p == '-') {
        p++;
        if (isspace((unsigned char)*p)) {
          cfg_Error(CFG_ECHO, 0);
          return cfg__Failed(p);
        }
      } else if (isspace((unsigned char)*p)) {
        cfg_Error(CFG_ECHO, 0);
        return cfg__Failed(p);
      }
      if (!isdigit((unsigned char)*p))
        return cfg__Invalid(p);
    } else {
      break;
    }
  }
  if (!digits)
    return cfg__Invalid(p);
  cfg__S.pos = cfg__tok_end = p;
  return dot || exp ? CFG_TK_DOUBLE : CFG_TK_INT;
}

static int cfg__String(void) {
  const char *p = cfg__S.pos + 1;
  size_t len = 0;
  for (;;) {
    if (cfg__AtEnd(p)) {
      cfg__S.pos = p;
      cfg__Eof();
      return CFG_TK_FATAL;
    }
    if (cfg__EolAt(p)) {
      cfg_Error(CFG_ECHO, CFG_NEWLINE_STRING);
      return cfg__Failed(p);
    }
    if (!*p) {
      cfg__StrayNul(p);
      len--;
    } else if (*p == '"' && p[-1] != '\\') {
      break;
    }
    len++;
    p++;
  }
  if (len > CFG_STRING_MAX) {
    cfg_Error(CFG_ECHO, CFG_RANGE_ERROR);
    return cfg__Failed(p + 1);
  }
  cfg__S.pos = cfg__tok_end = p + 1;
  return CFG_TK_STRING;
}

int cfg__NextToken(void) {
  if (cfg__SkipBlanks())
    return CFG_TK_FATAL;
  const char *p = cfg__S.tok = cfg__S.pos;
  if (cfg__AtEnd(p))
    return CFG_TK_EOF;
  unsigned char c = (unsigned char)*p;
  if (isalpha(c)) {
    while (!cfg__AtEnd(p) && (isalnum((unsigned char)*p) || *p == '_'))
      p++;
    if (p - cfg__S.tok > CFG_IDENT_MAX) {
      cfg_Error(CFG_ECHO, CFG_RANGE_ERROR);
      return cfg__Failed(p);
    }
    cfg__S.pos = cfg__tok_end = p;
    return CFG_TK_IDENT;
  }
  if (isdigit(c) || c == '+' || c == '-' || c == '.')
    return cfg__Number();
  if (c == '"')
    return cfg__String();
  static const struct { char c; int kind; } single[] = {
    {'=', CFG_TK_ASSIGN}, {';', CFG_TK_END},    {':', CFG_TK_COLON},
    {',', CFG_TK_COMMA},  {'{', CFG_TK_OBRACE}, {'}', CFG_TK_CBRACE},
  };
  for (const auto &s : single)
    if (s.c == (char)c) {
      cfg__S.pos = cfg__tok_end = p + 1;
      return s.kind;
    }
  return cfg__Invalid(p);
}

/* ---- Token values ------------------------------------------------------ */

std::string cfg__Identifier(void) {
  std::string s(cfg__S.tok, cfg__tok_end);
  for (char &c : s)
    c = (char)tolower((unsigned char)c);
  return s;
}

MSG_ID cfg__IntValue(int32_t *v) {
  const char *p = cfg__S.tok;
  int neg = *p == '-';
  if (*p == '+' || *p == '-')
    p++;
  int32_t acc = 0;
  for (; p < cfg__tok_end && isdigit((unsigned char)*p); p++) {
    int d = *p - '0';
    if (acc > (INT32_MAX - d) / 10) {
      *v = 0;
      return cfg_Error(CFG_ECHO, CFG_RANGE_ERROR);
    }
    acc = acc * 10 + d;
  }
  *v = neg ? -acc : acc;
  return 0;
}

MSG_ID cfg__DoubleValue(double *v) {
  static const double pow10[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const char *p = cfg__S.tok;
  int neg = *p == '-';
  if (*p == '+' || *p == '-')
    p++;
  double acc = 0;
  long frac = 0, sig = 0;
  int dot = 0;
  for (; p < cfg__tok_end; p++) {
    if (*p == '.') {
      dot = 1;
    } else if (isdigit((unsigned char)*p)) {
      acc = acc * 10 + (*p - '0');
      if (sig || *p != '0')
        sig++;
      if (dot)
        frac++;
    } else {
      break;
    }
  }
  long e = 0;
  if (p < cfg__tok_end && cfg__IsExpLetter(*p)) {
    p++;
    int eneg = *p == '-';
    if (*p == '+' || *p == '-')
      p++;
    for (; p < cfg__tok_end && isdigit((unsigned char)*p); p++)
      if (e < 1000000)
        e = e * 10 + (*p - '0');
    if (eneg)
      e = -e;
  }
  long power = e - frac;
  *v = 0;
  if (power + sig - 1 >= 309)
    return cfg_Error(CFG_ECHO, CFG_RANGE_ERROR);
  if (power >= 0) {
    if (power < 10) {
      acc *= pow10[power];
    } else {
      acc *= 1e10;
      for (long k = power - 10; k > 0; k--)
        acc *= 10;
    }
  } else {
    long m = -power;
    if (m < 10) {
      acc /= pow10[m];
    } else {
      acc /= 1e10;
      for (long k = m - 10; k > 0 && acc != 0; k--)
        acc *= 0.1;
    }
  }
  /* Too small a number is out of range as too large a one is: 1e-400
  ** would otherwise read as 0, which a key may take for its default. */
  if (std::isinf(acc) || (sig > 0 && !std::isnormal(acc)))
    return cfg_Error(CFG_ECHO, CFG_RANGE_ERROR);
  *v = neg ? -acc : acc;
  return 0;
}

MSG_ID cfg__StringValue(std::string *v) {
  v->clear();
  for (const char *p = cfg__S.tok + 1; p < cfg__tok_end - 1; p++)
    if (*p)
      *v += *p;
  return 0;
}

/* Recovery: on to the next ";" or ":" from the offending token. */
MSG_ID cfg__SkipToEnd(void) {
  cfg__S.pos = cfg__S.tok;
  for (;;) {
    const char *p = cfg__S.pos;
    if (cfg__AtEnd(p))
      return cfg__Eof();
    int k = cfg__EolAt(p);
    if (k) {
      cfg__NewLine(k);
      continue;
    }
    cfg__S.pos++;
    if (*p == ';' || *p == ':')
      return 0;
  }
}
