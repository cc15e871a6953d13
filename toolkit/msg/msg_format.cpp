/*
** msg_format.cpp -- filling a template with its arguments: printf
** templates, "n$" argument numbers and "%<NAME>" placeholders rendered by
** the formatters of the registry.
**
** Every text is built in a buffer grown to the length it needs, never in
** a fixed array.
*/
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/msg/msg_int.h"

// Turns a template and its argument list into malloc'd text. msg__FormatTemplate takes one of
// three paths, by flags and the template's first character: copy the body as it stands, hand it to
// vsnprintf, or let msg__Placeholders parse it, fetch the arguments in number order and join the
// pieces. The public calls differ in where the template comes from and where the text goes.
// Formatters live in the tree msg__S.formatters; while it is absent no name is found and none can
// be registered.
int32_t msg__FailIn;

// Makes allocations fail on demand: a negative msg__FailIn fails each one, 0 fails none. With 2,
// the first call counts down to 1 and passes, the second reaches 0 and fails, and later ones pass
// again.
int msg__AllocFails(void) {
  return msg__FailIn < 0 || (msg__FailIn > 0 && --msg__FailIn == 0);
}

// *text must be null or a malloc'd string, and s must not point into it, since realloc may move
// the block. On failure *text keeps its old contents.
void msg__Append(char **text, const char *s, size_t n) {
  size_t old = *text ? strlen(*text) : 0;
  char *t = msg__AllocFails() ? nullptr : (char *)realloc(*text, old + n + 1);
  if (!t) {
    msg__NoMemory();
    return;
  }
  memcpy(t + old, s, n);
  t[old + n] = 0;
  *text = t;
}

void msg__AppendStr(char **text, const char *s) {
  if (s)
    msg__Append(text, s, strlen(s));
}

static char *msg__Dup(const std::string &s) {
  char *t = msg__AllocFails() ? nullptr : (char *)malloc(s.size() + 1);
  if (!t) {
    msg__NoMemory();
    return nullptr;
  }
  memcpy(t, s.data(), s.size() + 1);
  return t;
}

/* vsnprintf into a string of the needed length. */
static std::string msg__VPrintf(const char *fmt, va_list ap) {
  // The first vsnprintf uses up ap, so a second pass for a long text needs its own copy.
  va_list ap2;
  va_copy(ap2, ap);
  char small[256];
  int n = vsnprintf(small, sizeof small, fmt, ap);
  std::string out;
  if (n < 0) {
    va_end(ap2);
    return out;
  }
  // n leaves out the terminator: 255 characters still fit in small, 256 need the second pass.
  if ((size_t)n < sizeof small) {
    out.assign(small, (size_t)n);
  } else {
    out.resize((size_t)n + 1);
    vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize((size_t)n);
  }
  va_end(ap2);
  return out;
}

static std::string msg__Printf1(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = msg__VPrintf(fmt, ap);
  va_end(ap);
  return s;
}

/* One directive of a placeholder template. */
struct MsgOcc {
  size_t pos;
  size_t len;
  size_t rec;   /* index into the records */
};

static const char *msg__PrintfConvs = "cfnudgoxeGpXEis";

// Flags, width and precision are not compared. A repeated argument is rendered once, with those of
// its first occurrence.
static int msg__SameConv(const MSG_CONV &a, const MSG_CONV &b) {
  return a.size == b.size && a.nconv == b.nconv &&
         memcmp(a.conv, b.conv, (size_t)a.nconv) == 0;
}

static MSG_FORMATTER msg__FindFormatter(const char *name, int32_t n) {
  if (!msg__S.formatters || n <= 0 || n > 31)
    return nullptr;
  // name points into the template and has no terminator of its own; the zeroed key supplies one
  // after at most 31 characters.
  MsgFormatterEl key = {};
  memcpy(key.name, name, (size_t)n);
  MsgFormatterEl *f =
      (MsgFormatterEl *)otm_Find(OTM_QUIET, msg__S.formatters, &key);
  return f ? f->fn : nullptr;
}

/* Renders one conversion record that no formatter claims. */
static std::string msg__Convert(MSG_CONV *c, int width, int prec, va_list *args) {
  char conv = c->conv[0];
  if (c->nconv > 1 || conv == '<') {
    /* An unregistered placeholder: shown as written; its one argument is
    ** taken so that later arguments stay in step. */
    (void)va_arg(*args, void *);
    std::string shown = "%<";
    shown.append(c->conv, (size_t)c->nconv);
    shown.push_back('>');
    return shown;
  }
  // Rebuilds the directive without its argument number and with '*' replaced by the value fetched:
  // "%2$-*d" with width 8 becomes "%-8d".
  std::string d = "%";
  d.append(c->flags, (size_t)c->nflags);
  if (width >= 0)
    d += std::to_string(width);
  if (prec >= 0) {
    d.push_back('.');
    d += std::to_string(prec);
  }
  switch (conv) {
  case 'c': case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
    if (c->size == 'l' || c->size == 'L') {
      d += c->size == 'L' ? "ll" : "l";
      d += conv;
      if (c->size == 'L')
        return msg__Printf1(d.c_str(), va_arg(*args, long long));
      return msg__Printf1(d.c_str(), va_arg(*args, long));
    }
    // A short arrives promoted to int, so it is fetched as int below and only the directive keeps
    // the 'h'.
    if (c->size == 'h' && conv != 'c')
      d += 'h';
    d += conv;
    return msg__Printf1(d.c_str(), va_arg(*args, int));
  case 'e': case 'E': case 'f': case 'g': case 'G':
    if (c->size == 'L') {
      d += 'L';
      d += conv;
      return msg__Printf1(d.c_str(), va_arg(*args, long double));
    }
    d += conv;
    return msg__Printf1(d.c_str(), va_arg(*args, double));
  case 's': {
    d += 's';
    const char *s = va_arg(*args, const char *);
    return msg__Printf1(d.c_str(), s ? s : "(null)");
  }
  case 'p':
    d += 'p';
    return msg__Printf1(d.c_str(), va_arg(*args, void *));
  case 'n':
    /* Nothing is written through the pointer: a message never stores
    ** into its caller's memory. */
    (void)va_arg(*args, void *);
    return std::string();
  }
  return std::string();
}

/* Placeholder template after its marker.  Returns false when refused
** (argument numbers with a gap, or one argument with two conversions). */
static bool msg__Placeholders(const char *t, std::string *out, va_list *args) {
  // recs holds one entry per distinct argument, occ one per directive in text order; several occ
  // entries may share a record.
  std::vector<MSG_CONV> recs;
  std::vector<MsgOcc> occ;
  int counter = 1;
  size_t i = 0, len = strlen(t);
  while (i < len) {
    if (t[i] != '%') {
      i++;
      continue;
    }
    size_t p = i + 1;
    if (p < len && t[p] == '%') {
      // An index of -1 marks "%%", which takes no argument and prints one percent sign.
      occ.push_back({i, 2, (size_t)-1});
      i = p + 1;
      continue;
    }
    MSG_CONV c = {};
    size_t q = p;
    long num = 0;
    // These digits are an argument number only if '$' follows. Otherwise p stays put and they are
    // read again as flags and width, as in "%05d". The bound keeps num from overflowing.
    while (q < len && t[q] >= '0' && t[q] <= '9' && num < 100000)
      num = num * 10 + (t[q++] - '0');
    if (q > p && q < len && t[q] == '$' && num >= 1) {
      c.argno = (int32_t)num;
      p = q + 1;
    } else {
      c.argno = 0;   /* taken from the counter when the directive is whole */
    }
    c.flags = t + p;
    while (p < len && strchr("+-# 0", t[p]))
      p++;
    c.nflags = (int32_t)(t + p - c.flags);
    c.width = -1;
    if (p < len && t[p] == '*') {
      c.width = -2;
      p++;
    } else if (p < len && t[p] >= '0' && t[p] <= '9') {
      long w = 0;
      // Once w reaches 100000 further digits are skipped without being added, so the value stays
      // within int32_t.
      while (p < len && t[p] >= '0' && t[p] <= '9')
        w = w < 100000 ? w * 10 + (t[p++] - '0') : (p++, w);
      c.width = (int32_t)w;
    }
    c.precision = -1;
    if (p < len && t[p] == '.') {
      p++;
      if (p < len && t[p] == '*') {
        c.precision = -2;
        p++;
      } else {
        long w = 0;
        while (p < len && t[p] >= '0' && t[p] <= '9')
          w = w < 100000 ? w * 10 + (t[p++] - '0') : (p++, w);
        c.precision = (int32_t)w;
      }
    }
    if (p < len && (t[p] == 'l' || t[p] == 'L' || t[p] == 'h'))
      c.size = t[p++];
    if (p < len && t[p] == '<') {
      const char *e = strchr(t + p + 1, '>');
      // Without a closing '>' the text stays literal, and scanning resumes at the '<'.
      if (!e) {
        i = p;
        continue;
      }
      c.conv = t + p + 1;
      c.nconv = (int32_t)(e - c.conv);
      p = (size_t)(e - t) + 1;
    } else if (p < len && strchr(msg__PrintfConvs, t[p])) {
      c.conv = t + p;
      c.nconv = 1;
      p++;
    } else {
      /* Not a directive: left in the output as it stands. */
      i = p;
      continue;
    }
    // Numbered only now, so that an abandoned directive does not use up an argument number.
    if (c.argno == 0)
      c.argno = counter++;
    size_t r = 0;
    while (r < recs.size() && recs[r].argno != c.argno)
      r++;
    if (r == recs.size())
      recs.push_back(c);
    else if (!msg__SameConv(recs[r], c))
      return false;
    occ.push_back({i, p - i, r});
    i = p;
  }
  /* Argument numbers must be exactly 1..n: a gap would leave an argument
  ** of unknown type to skip. */
  std::vector<size_t> order(recs.size(), (size_t)-1);
  // The numbers are distinct and at least 1, so if none exceeds the count they are exactly 1..n.
  // "%1$s %3$s" has two records, and 3 > 2 refuses it before any argument is fetched.
  for (size_t r = 0; r < recs.size(); r++) {
    size_t a = (size_t)recs[r].argno;
    if (a > recs.size())
      return false;
    order[a - 1] = r;
  }
  std::vector<std::string> text(recs.size());
  // Arguments must be fetched in number order, not text order: "%2$s %1$d" reads the int first. A
  // '*' width or precision comes just before its value.
  for (size_t k = 0; k < order.size(); k++) {
    MSG_CONV *c = &recs[order[k]];
    int width = c->width, prec = c->precision;
    if (width == -2)
      width = va_arg(*args, int);
    if (prec == -2)
      prec = va_arg(*args, int);
    if (width < -1)
      width = -1;
    if (prec < -1)
      prec = -1;
    // Plain conversions are looked up too, so a formatter registered under "d" would take over
    // "%d".
    MSG_FORMATTER fn = msg__FindFormatter(c->conv, c->nconv);
    if (fn) {
      fn(0, c, args);
      // The formatter's output is copied and freed here; its returned status is not used, and a
      // null out prints as nothing.
      if (c->out)
        text[order[k]] = c->out;
      free(c->out);
      c->out = nullptr;
    } else {
      text[order[k]] = msg__Convert(c, width, prec, args);
    }
  }
  size_t at = 0;
  for (const MsgOcc &o : occ) {
    out->append(t + at, o.pos - at);
    if (o.rec == (size_t)-1)
      out->push_back('%');
    else
      out->append(text[o.rec]);
    at = o.pos + o.len;
  }
  out->append(t + at);
  return true;
}

// The caller frees the result, which is null for a null template or when memory runs out.
char *msg__FormatTemplate(int32_t flags, const char *tmpl, va_list *args) {
  if (!tmpl)
    return nullptr;
  char marker = tmpl[0];
  const char *body = marker ? tmpl + 1 : tmpl;
  if (flags & MSG_F_ASIS)
    return msg__Dup(body);
  if (marker == ' ' && !(flags & MSG_F_PLACEHOLDER)) {
    va_list ap;
    // Working on a copy leaves the caller's list where it was; the placeholder path below advances
    // it.
    va_copy(ap, *args);
    std::string s = msg__VPrintf(body, ap);
    va_end(ap);
    return msg__Dup(s);
  }
  std::string out;
  if (!msg__Placeholders(body, &out, args))
    return msg__Dup(body);
  return msg__Dup(out);
}

// Appends to *text, which must be null or malloc'd. An unknown id appends the text of MSG_INVALID
// instead and fetches no arguments.
MSG_ID msg_FormatText(int32_t flags, MSG_ID id, char **text, va_list *args) {
  const char *tmpl = msg__Template(id, nullptr);
  if (!tmpl) {
    msg__AppendStr(text, msg__MpmText(MSG_INVALID));
    return 0;
  }
  char *res = msg__FormatTemplate(flags, tmpl, args);
  // If formatting failed and there was no text yet, an empty string is tried so that the caller
  // has something to print and free.
  if (res) {
    msg__AppendStr(text, res);
    free(res);
  } else if (!*text) {
    *text = (char *)calloc(1, 1);
  }
  return 0;
}

MSG_ID msg_Format(int32_t flags, MSG_ID id, char **text, ...) {
  va_list ap;
  va_start(ap, text);
  msg_FormatText(flags, id, text, &ap);
  va_end(ap);
  return 0;
}

MSG_ID msg_FormatTemplate(int32_t flags, char **tmpl, va_list *args) {
  if (!tmpl || !*tmpl)
    return 0;
  char *res = msg__FormatTemplate(flags, *tmpl, args);
  // The old template is freed only once its replacement exists; on failure the caller keeps it
  // unformatted.
  if (res) {
    free(*tmpl);
    *tmpl = res;
  }
  return 0;
}

char *msg_FormatFree(const char *text, va_list *args) {
  if (!text)
    return nullptr;
  // The added '+' serves as the marker, so the first character of text is not dropped and
  // placeholders are recognised.
  std::string t = "+";
  t += text;
  return msg__FormatTemplate(0, t.c_str(), args);
}

MSG_ID msg_Printf(const char *text, ...) {
  va_list ap;
  va_start(ap, text);
  char *s = msg_FormatFree(text, &ap);
  va_end(ap);
  // The finished text goes through fputs because it may itself contain '%'.
  if (s)
    fputs(s, stdout);
  free(s);
  return 0;
}

MSG_ID msg_Fprintf(FILE *stream, const char *text, ...) {
  va_list ap;
  va_start(ap, text);
  char *s = msg_FormatFree(text, &ap);
  va_end(ap);
  if (s && stream)
    fputs(s, stream);
  free(s);
  return 0;
}

MSG_ID msg_RegisterFormatter(const char *name, MSG_FORMATTER fn) {
  // The 31-character limit matches msg__FindFormatter, which never looks up a longer name.
  if (!msg__S.formatters || !name || !*name || strlen(name) > 31)
    return MSG_INVALID;
  MsgFormatterEl key = {};
  strcpy(key.name, name);
  msg__Inside++;
  MsgFormatterEl *f = (MsgFormatterEl *)otm_InsertFind(0, msg__S.formatters, &key);
  // Lowered before the null check, so that the failure return leaves the counter balanced.
  msg__Inside--;
  if (!f)
    return msg_LastStatus.id;
  f->fn = fn;
  return 0;
}
