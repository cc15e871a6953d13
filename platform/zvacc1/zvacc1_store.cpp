/*
** zvacc1_store.cpp -- the model file: writing it as text, reading it back
** with every value checked, and filing it atomically (a temporary file
** beside the model, renamed over the old one).  The format is described
** in docs/model-store.md.
*/
#include "platform/zvacc1/zvacc1_int.h"
#include "platform/tmpfile/zvtmp.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

/* ---- writing ---------------------------------------------------------- */

static bool Printable(unsigned char c) {
  return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
}

/* 4 printable characters: 4; 3 printable and a closing NUL: 3; else 0. */
static int TextWidth(int32_t v) {
  unsigned char b[4];
  memcpy(b, &v, 4);
  if (!Printable(b[0]) || !Printable(b[1]) || !Printable(b[2])) return 0;
  if (Printable(b[3])) return 4;
  return b[3] == 0 ? 3 : 0;
}

/* Shortest text that reads back to the same float, at p (at most 17
** characters, with room for 40); the end. */
static char *PutRealAt(char *p, float f) {
  char *end = zvacc__ShortestFloat(p, f);
  bool marked = false;
  for (const char *q = p; q < end && !marked; q++) marked = *q == '.' || *q == 'e' || *q == 'n';
  if (!marked) {
    *end++ = '.';
    *end++ = '0';
  }
  return end;
}

static void PutReal(std::string &o, float f) {
  char buf[48];
  o.append(buf, (size_t)(PutRealAt(buf, f) - buf));
}

/* The most characters one word takes in a line, its blank included. */
static const size_t kWordChars = 18;

/* A word is shown as text, integer or real by what it looks like; the
** choice only serves the reader of the file, the bits always come back:
** a real is written only when its text reads back to the same bits.
** The words go to p (n * kWordChars characters at most); the end. */
static char *PutWordsAt(char *p, const int32_t *w, size_t n) {
  for (size_t i = 0; i < n; i++) {
    *p++ = ' ';
    int tw = TextWidth(w[i]);
    if (tw) {
      *p++ = '"';
      for (;;) {
        memcpy(p, &w[i], (size_t)tw);
        p += tw;
        if (tw != 4 || i + 1 >= n || !TextWidth(w[i + 1])) break;
        tw = TextWidth(w[++i]);
      }
      *p++ = '"';
      continue;
    }
    int32_t v = w[i];
    float f;
    memcpy(&f, &v, 4);
    if (!(v > -(1 << 24) && v < (1 << 24)) && std::isnormal(f))
      p = PutRealAt(p, f);
    else
      p = std::to_chars(p, p + 16, v).ptr;
  }
  return p;
}

/* One element's words are formatted into a buffer of their own and
** appended at once. */
static void PutWords(std::string &o, const int32_t *w, size_t n) {
  static thread_local std::vector<char> line;
  if (line.size() < n * kWordChars + 40) line.resize(n * kWordChars + 40);
  o.append(line.data(), (size_t)(PutWordsAt(line.data(), w, n) - line.data()));
}

std::string zvacc__FormatModel(const zvacc_Model &m) {
  std::string o;
  o.reserve(64 + m.pool.size() * 12 + m.elems.size() * 24);
  zvacc__FormatModelTo(m, o, nullptr);
  return o;
}

/* The text is handed to flush whenever it passes a few megabytes, so a
** large model is written piece by piece instead of held whole in memory. */
bool zvacc__FormatModelTo(const zvacc_Model &m, std::string &o,
                          const std::function<bool(std::string &)> &flush) {
  const size_t piece = (size_t)4 << 20;
  char buf[256];
  o += "KAVRO-MODEL 1\n";
  o += "DESCRIPTION \"" + m.description + "\"\n";
  if (!m.password.empty()) o += "PASSWORD \"" + m.password + "\"\n";
  o += "ENVIRONMENT";
  PutWords(o, m.env, ZV_ENV_WORDS);
  o += "\nDIMENSIONS 1";
  PutWords(o, m.dims1, ZV_DIMS_WORDS);
  o += "\nDIMENSIONS 2";
  PutWords(o, m.dims2, ZV_DIMS_WORDS);
  o += "\n";
  if (m.has_extents) {
    snprintf(buf, sizeof buf, "EXTENTS %.17g %.17g %.17g %.17g\n", m.ext[0],
             m.ext[1], m.ext[2], m.ext[3]);
    o += buf;
  }
  for (auto &d : m.details) {
    snprintf(buf, sizeof buf, "DETAIL %d \"%s\"\n", d.n, d.name.c_str());
    o += buf;
  }
  for (auto &v : m.views) {
    snprintf(buf, sizeof buf, "VIEW %d \"%c%c\"", v.n, v.id[0], v.id[1]);
    o += buf;
    for (float f : v.values) {
      o += ' ';
      PutReal(o, f);
    }
    o += " :";
    for (float f : v.matrix) {
      o += ' ';
      PutReal(o, f);
    }
    o += "\n";
  }
  for (auto &ov : m.overlays) {
    snprintf(buf, sizeof buf, "OVERLAY %d \"%s\" %d %d %d\n", ov.k,
             ov.name.c_str(), ov.visible, ov.display, ov.colour);
    o += buf;
  }
  /* An element's line is formatted whole into a buffer of its own and
  ** appended at once. */
  std::vector<char> line;
  for (auto &e : m.elems) {
    if (e.deleted) continue;
    size_t need = 64 + (size_t)e.len * kWordChars;
    if (line.size() < need) line.resize(std::max(need, 2 * line.size()));
    char *p = line.data(), *q = p + 8;
    memcpy(p, "ELEMENT ", 8);
    for (int32_t v : {e.ptr, e.itype, e.subpart, e.show}) {
      q = std::to_chars(q, q + 12, v).ptr;
      *q++ = ' ';
    }
    *q++ = ':';
    q = PutWordsAt(q, m.pool.data(e.off), e.len);
    *q++ = '\n';
    o.append(p, (size_t)(q - p));
    if (flush && o.size() >= piece && !flush(o)) return false;
  }
  zvacc__FormatRelations(o, m); /* MEMBERS and SET lines */
  for (auto &a : m.attrs)
    for (auto &l : a.second) {
      snprintf(buf, sizeof buf, "ATTRIBUTE %d %d %d\n", a.first, l.number, l.attr);
      o += buf;
    }
  o += "END\n";
  return !flush || flush(o);
}

/* The last model file whose write or replacement failed, and why. */
static std::string g_file_error_path;
static int g_file_error;

static void FileFailed(int err, const std::string &model) {
  g_file_error = err;
  try {
    g_file_error_path = model;
  } catch (const std::bad_alloc &) {
    g_file_error_path.clear();
  }
}

void zvacc__ClearFileError(void) {
  g_file_error = 0;
  g_file_error_path.clear();
}

int zvacc_LastFileError(const char **path) {
  if (path) *path = g_file_error_path.c_str();
  return g_file_error;
}

int16_t zvacc__WriteError(int err, const std::string &path, const std::string &model) {
  FileFailed(err, model);
  zvacc_Report(path.c_str(), 0, "cannot write: %s", strerror(err));
  switch (err) {
  case ENOSPC: return ZV_ST_DISKFULL;
  case EDQUOT: return ZV_ST_QUOTA;
  case EACCES: case EPERM: return ZV_ST_USRDENIED;
  case EROFS: return ZV_ST_FSDENIED;
  case ENOMEM: return ZV_ST_NOMEMORY;
  default: return ZV_ST_IOERR;
  }
}

/* The old file is replaced only by a complete, synced new one.  The
** temporary beside it names this process and host, so that the first
** later run that uses the folder removes it if this one is killed. */
int16_t zvacc__WriteModelTemp(const std::string &path, const zvacc_Model &m,
                              std::string *tmp) {
  char *made = nullptr;
  int fd = zvtmp_CreateBeside(path.c_str(), &made);
  if (fd < 0) return zvacc__WriteError(errno, path, path);
  *tmp = made;
  free(made);
  auto drop = [tmp]() {
    unlink(tmp->c_str());
    zvtmp_Forget(tmp->c_str());
  };
  int err = 0;
  auto flush = [fd, &err](std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        err = errno;
        return false;
      }
      done += (size_t)n;
    }
    text.clear();
    return true;
  };
  try {
    std::string text;
    text.reserve((size_t)5 << 20);
    zvacc__FormatModelTo(m, text, flush);
  } catch (const std::bad_alloc &) {
    close(fd);
    drop();
    return ZV_ST_NOMEMORY;
  }
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (err) {
    int16_t s = zvacc__WriteError(err, *tmp, path);
    drop();
    return s;
  }
  return 0;
}

int16_t zvacc__ReplaceModel(const std::string &tmp, const std::string &path) {
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    unlink(tmp.c_str());
    zvtmp_Forget(tmp.c_str());
    FileFailed(err, path);
    zvacc_Report(path.c_str(), 0, "cannot replace the model: %s", strerror(err));
    return ZV_ST_RENAME;
  }
  zvtmp_Forget(tmp.c_str());
  return 0;
}

int16_t zvacc__SaveModel(const std::string &dir, const std::string &name,
                         const zvacc_Model &m) {
  std::string path = zvacc__ModelPath(dir, name), tmp;
  int16_t s = zvacc__WriteModelTemp(path, m, &tmp);
  return s ? s : zvacc__ReplaceModel(tmp, path);
}

/* ---- reading ---------------------------------------------------------- */

namespace {

/* A line ends at its line end or at the end of the text; the parser reads
** the lines in place, without copying them. */
inline bool LineEnd(char c) { return c == '\n' || c == 0; }
inline bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
inline bool TokenEnd(char c) { return Blank(c) || LineEnd(c); }

/* Character classes of the word scan. */
enum { kEnd = 1, kReal = 2, kDigit = 4, kOther = 8, kDot = 16, kExp = 32 };
struct ClassTable {
  unsigned char c[256];
  constexpr ClassTable() : c() {
    for (int i = 0; i < 256; i++) c[i] = kOther;
    for (int i = '0'; i <= '9'; i++) c[i] = kDigit;
    c['.'] = kReal | kDot;
    c['e'] = c['E'] = c['n'] = kReal | kExp;
    c[' '] = c['\t'] = c['\r'] = c['\n'] = c[0] = kEnd;
  }
  unsigned char operator[](unsigned char i) const { return c[i]; }
};
constexpr ClassTable kClass;

/* The bits of the real mant / 10^frac (at most 15 digits in all, the
** form the filer writes for most reals): the digits and the power of ten
** are exact doubles, so one division rounds correctly, and rounding that
** double to single precision gives the correctly rounded float unless the
** double lies exactly halfway between two floats (then false, and the
** general conversion decides). */
inline bool DecimalBits(uint64_t mant, int frac, bool neg, int32_t *bits) {
  static const double kTen[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,  1e7,
                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  double x = (double)mant / kTen[frac];
  float f = (float)x;
  if ((double)f != x) {
    /* The neighbour on the far side of x: x is positive and f finite and
    ** not zero here (at most 15 digits), so one step of the bits is it. */
    uint32_t fb;
    memcpy(&fb, &f, 4);
    fb = (double)f < x ? fb + 1 : fb - 1;
    float g;
    memcpy(&g, &fb, 4);
    if (((double)f + (double)g) * 0.5 == x) return false;
  }
  if (neg) f = -f;
  memcpy(bits, &f, 4);
  return true;
}

/* The same for the text b to e: digits, one point and digits. */
bool ShortDecimal(const unsigned char *b, const unsigned char *e, bool neg, int32_t *bits) {
  uint64_t mant = 0;
  int digits = 0, frac = -1;
  for (const unsigned char *d = b; d < e; d++) {
    if (*d == '.') {
      if (frac >= 0) return false;
      frac = 0;
      continue;
    }
    if (*d < '0' || *d > '9' || ++digits > 15) return false;
    mant = mant * 10 + (uint64_t)(*d - '0');
    if (frac >= 0) frac++;
  }
  if (digits == 0 || frac < 0) return false;
  return DecimalBits(mant, frac, neg, bits);
}

inline bool IsDigit(unsigned char c) { return (unsigned)(c - '0') < 10; }

struct Parser {
  const std::string &path;
  long line = 0;
  const char *p = nullptr;
  bool bad = false;

  bool Fail(const char *fmt, const char *arg = "") {
    if (!bad) {
      char buf[256];
      snprintf(buf, sizeof buf, fmt, arg);
      zvacc_Report(path.c_str(), line, "%s", buf);
    }
    bad = true;
    return false;
  }
  void Skip() {
    while (Blank(*p)) p++;
  }
  bool AtEnd() {
    Skip();
    return LineEnd(*p);
  }
  /* The next blank-separated token, for messages. */
  std::string Peek() {
    Skip();
    const char *q = p;
    while (!TokenEnd(*q)) q++;
    return std::string(p, (size_t)std::min<ptrdiff_t>(q - p, 40));
  }
  const char *TokenLimit() const {
    const char *q = p;
    while (!TokenEnd(*q)) q++;
    return q;
  }
  /* Numbers go through from_chars, which is exact and fast; a token it
  ** does not take whole (a leading '+', a hexadecimal form, a value out of
  ** range) goes through the C library as it always did. */
  bool Int(int32_t *v) {
    Skip();
    {
      /* The form the filer writes: at most 9 digits, perhaps a minus. */
      const unsigned char *q = (const unsigned char *)p;
      bool neg = *q == '-';
      q += neg;
      const unsigned char *first = q;
      int32_t x = 0;
      for (; IsDigit(*q) && q - first < 9; q++) x = x * 10 + (*q - '0');
      if (q > first && TokenEnd((char)*q)) {
        *v = neg ? -x : x;
        p = (const char *)q;
        return true;
      }
    }
    const char *lim = TokenLimit();
    long long x = 0;
    auto r = std::from_chars(p, lim, x);
    if (r.ec != std::errc() || r.ptr != lim) {
      char *end = nullptr;
      errno = 0;
      x = strtoll(p, &end, 10);
      if (end == p || !TokenEnd(*end) || errno) return Fail("bad integer \"%s\"", Peek().c_str());
      lim = end;
    }
    if (x < INT32_MIN || x > (long long)UINT32_MAX) return Fail("bad integer \"%s\"", Peek().c_str());
    *v = (int32_t)(uint32_t)(x & 0xffffffffLL);
    p = lim;
    return true;
  }
  bool Real(float *v) {
    Skip();
    const char *lim = TokenLimit();
    float f = 0;
    auto r = std::from_chars(p, lim, f);
    if (r.ec != std::errc() || r.ptr != lim) {
      char *end = nullptr;
      f = strtof(p, &end);
      if (end == p || !TokenEnd(*end)) return Fail("bad real \"%s\"", Peek().c_str());
      lim = end;
    }
    *v = f;
    p = lim;
    return true;
  }
  bool Double(double *v) {
    Skip();
    const char *lim = TokenLimit();
    double d = 0;
    auto r = std::from_chars(p, lim, d);
    if (r.ec != std::errc() || r.ptr != lim) {
      char *end = nullptr;
      d = strtod(p, &end);
      if (end == p || !TokenEnd(*end)) return Fail("bad number \"%s\"", Peek().c_str());
      lim = end;
    }
    if (!std::isfinite(d)) return Fail("bad number \"%s\"", Peek().c_str());
    *v = d;
    p = lim;
    return true;
  }
  bool Str(std::string *s, size_t max) {
    Skip();
    if (*p != '"') return Fail("expected a quoted text at \"%s\"", Peek().c_str());
    const char *q = p + 1;
    while (*q != '"' && !LineEnd(*q)) q++;
    if (*q != '"') return Fail("%s", "unterminated text");
    s->assign(p + 1, (size_t)(q - p - 1));
    for (unsigned char c : *s)
      if (!Printable(c) && c != ' ') return Fail("%s", "control character in text");
    if (s->size() > max) return Fail("text \"%s\" too long", s->c_str());
    p = q + 1;
    return true;
  }
  bool Colon() {
    Skip();
    if (*p != ':') return Fail("expected ':' at \"%s\"", Peek().c_str());
    p++;
    return true;
  }
  /* Typed words up to the end of the line (or `max` of them), appended
  ** to out, whose first `base` words are not the line's. */
  template <class Out> bool Words(Out *out, size_t max, size_t base = 0) {
    for (;;) {
      if (AtEnd()) return true;
      if (out->size() - base >= max) return Fail("%s", "too many words");
      if (*p == '"') {
        /* A text word: its bytes four to a word, taken in place. */
        const char *q = p + 1;
        while (*q != '"' && !LineEnd(*q)) q++;
        if (*q != '"') return Fail("%s", "unterminated text");
        const size_t n = (size_t)(q - p - 1);
        for (const char *c = p + 1; c < q; c++)
          if (!Printable((unsigned char)*c) && *c != ' ') return Fail("%s", "control character in text");
        if (n > max * 4) return Fail("text \"%s\" too long", std::string(p + 1, n).c_str());
        if (n == 0) return Fail("%s", "empty text word");
        for (size_t i = 0; i < n; i += 4) {
          char w[4] = {0, 0, 0, 0};
          memcpy(w, p + 1 + i, std::min<size_t>(4, n - i));
          int32_t v;
          memcpy(&v, w, 4);
          out->push_back(v);
          if (out->size() - base > max) return Fail("%s", "too many words");
        }
        p = q + 1;
        continue;
      }
      /* The two forms the filer writes, a plain integer of at most 9
      ** digits and digits, a point and digits (at most 15 digits), are
      ** read in one pass over the digits; anything else takes the general
      ** road below. */
      {
        const unsigned char *q = (const unsigned char *)p;
        bool neg = *q == '-';
        q += neg;
        const unsigned char *first = q;
        uint64_t mant = 0;
        for (; IsDigit(*q); q++) mant = mant * 10 + (uint64_t)(*q - '0');
        long whole = q - first;
        int32_t v;
        if (kClass[*q] & kEnd) {
          if (whole >= 1 && whole <= 9) {
            v = neg ? -(int32_t)mant : (int32_t)mant;
            out->push_back(v);
            p = (const char *)q;
            continue;
          }
        } else if (*q == '.' && whole <= 15) {
          const unsigned char *dot = q++;
          for (; IsDigit(*q); q++) mant = mant * 10 + (uint64_t)(*q - '0');
          long frac = q - dot - 1;
          if ((kClass[*q] & kEnd) && whole + frac >= 1 && whole + frac <= 15 &&
              DecimalBits(mant, (int)frac, neg, &v)) {
            out->push_back(v);
            p = (const char *)q;
            continue;
          }
        }
      }
      /* One pass over a class table finds the token's end, whether it is
      ** a real, and the value of a plain decimal integer, taken on the
      ** spot when it fits. */
      const unsigned char *q = (const unsigned char *)p;
      if (*q == '-') q++;
      const unsigned char *first = q;
      unsigned seen = 0;
      uint32_t x = 0;
      for (unsigned c; !((c = kClass[*q]) & kEnd); q++) {
        seen |= c;
        x = x * 10 + (uint32_t)(*q - '0');
      }
      int32_t v;
      if (!(seen & ~kDigit) && q > first && q - first <= 9) {
        v = *p == '-' ? -(int32_t)x : (int32_t)x;
        p = (const char *)q;
      } else if (!(seen & (kExp | kOther)) && (seen & kDot) && ShortDecimal(first, q, *p == '-', &v)) {
        p = (const char *)q;
      } else if (seen & kReal) {
        float f;
        auto r = std::from_chars(p, (const char *)q, f);
        if (r.ec == std::errc() && r.ptr == (const char *)q) {
          p = r.ptr;
        } else if (!Real(&f)) {
          return false;
        }
        memcpy(&v, &f, 4);
      } else if (!Int(&v)) {
        return false;
      }
      out->push_back(v);
    }
  }
};

} // namespace

namespace {

/* The model file line by line, as it is read: the file's text is never
** held whole.  The text handed to Feed ends with a NUL byte (that of a
** std::string), which also ends a last line cut off without a line end. */
struct ModelReader {
  Parser ps;
  zvacc_Model *m;
  bool header_only;
  bool seen_head = false, seen_end = false;
  bool done = false;                                  /* header read whole */
  std::vector<int32_t> words;
  std::vector<uint32_t> elem_lines;  /* line of each slot's element, for messages */
  int64_t file_size = 0;             /* as stat saw it: a hint for reserving */
  size_t fed = 0;                    /* bytes taken so far */
  bool reserved = false;

  ModelReader(const std::string &path, zvacc_Model *model, bool head)
      : ps{path}, m(model), header_only(head) {
    zvacc__InitModel(m);
  }
  bool Stopped() const { return done || ps.bad; }

  /* The whole lines of text[0, n) (with eof, a last one without its line
  ** end too); the number of bytes taken. */
  size_t Feed(const char *text, size_t n, bool eof) {
    size_t pos = 0;
    while (pos < n && !Stopped()) {
      const char *b = text + pos;
      const char *nl = (const char *)memchr(b, '\n', n - pos);
      if (!nl && !eof) break;
      bool cut = !nl;
      if (cut) nl = text + n;
      pos = (size_t)(nl - text) + 1;
      if (!Line(b, nl, cut)) break;
    }
    pos = std::min(pos, n);
    fed += pos;
    Reserve();
    return pos;
  }

  /* Once the first piece is parsed, the pointer index and the line
  ** numbers are reserved for as many elements as the rest of the file
  ** holds at the same density, so they are not copied as they grow (the
  ** words and the elements themselves go into containers that never move).
  ** Each element line takes at least 12 bytes, which bounds the guess by
  ** the file's size. */
  void Reserve() {
    if (reserved || header_only || m->elems.size() < 64 || file_size <= 0) return;
    reserved = true;
    double scale = (double)file_size / (double)fed * 1.02;
    size_t elems = (size_t)std::min((double)m->elems.size() * scale, (double)file_size / 12);
    elem_lines.reserve(elems);
    m->slot_of.Reserve(elems);
  }

  /* One line, from b to its line end nl; false ends the reading. */
  bool Line(const char *b, const char *nl, bool cut) {
    ps.line++;
    /* Every line of a whole file ends with a line end. */
    if (cut && !header_only) return ps.Fail("%s", "line cut off: file truncated");
    if (memchr(b, 0, (size_t)(nl - b))) return ps.Fail("%s", "NUL byte in the file");
    ps.p = b;
    if (ps.AtEnd() || *ps.p == '#') return true;
    if (seen_end) return ps.Fail("%s", "text after END");
    const char *k = ps.p;
    while (!TokenEnd(*ps.p)) ps.p++;
    std::string_view key(k, (size_t)(ps.p - k));
    if (!seen_head) {
      int32_t ver = 0;
      if (key != "KAVRO-MODEL" || !ps.Int(&ver) || ver != 1)
        return ps.Fail("%s", "not a Kavro model file (expected \"KAVRO-MODEL 1\")");
      seen_head = true;
      return true;
    }
    if (key == "END") {
      seen_end = true;
      return true;
    }
    if (key == "ELEMENT" && header_only) {
      done = true;
      return false;
    }
    /* Reading only the header must see everything an open or a filing
    ** decides on. */
    if ((key == "PASSWORD" || key == "OVERLAY") && !m->elems.empty()) {
      ps.Fail("%s line after the elements", std::string(key).c_str());
      return false;
    }
    if (key == "DESCRIPTION") {
      ps.Str(&m->description, 72);
    } else if (key == "PASSWORD") {
      ps.Str(&m->password, 64);
    } else if (key == "ENVIRONMENT" || key == "DIMENSIONS") {
      int32_t which = 0, *dst = m->env;
      size_t n = ZV_ENV_WORDS;
      if (key == "DIMENSIONS") {
        if (!ps.Int(&which) || (which != 1 && which != 2)) {
          ps.Fail("%s", "DIMENSIONS must be followed by 1 or 2");
          return false;
        }
        dst = which == 1 ? m->dims1 : m->dims2;
        n = ZV_DIMS_WORDS;
      }
      words.clear();
      if (ps.Words(&words, n) && words.size() != n) {
        ps.Fail("%s", key == "ENVIRONMENT" ? "ENVIRONMENT needs 16 words" : "DIMENSIONS needs 32 words");
      }
      std::string why;
      if (!ps.bad && which && !zvacc__DimsIndexOk(words.data(), &why)) ps.Fail("%s", why.c_str());
      if (!ps.bad) std::copy(words.begin(), words.end(), dst);
    } else if (key == "EXTENTS") {
      for (int i = 0; i < 4 && !ps.bad; i++) ps.Double(&m->ext[i]);
      m->has_extents = true;
    } else if (key == "DETAIL") {
      zvacc_Detail d;
      if (ps.Int(&d.n) && ps.Str(&d.name, 8)) {
        if (d.n < 1) ps.Fail("%s", "detail number must be 1 or more");
        else if (m->details.size() >= ZV_MAX_DETAILS) ps.Fail("%s", "too many details");
        else {
          if (zvacc__FindDetail(m, d.n)) ps.Fail("%s", "detail number given twice");
          else zvacc__AddDetail(m, d);
        }
      }
    } else if (key == "VIEW") {
      zvacc_View v;
      std::string id;
      if (ps.Int(&v.n) && ps.Str(&id, 2)) {
        if (v.n < 1) ps.Fail("%s", "view number must be 1 or more");
        v.id[0] = id.size() > 0 ? id[0] : ' ';
        v.id[1] = id.size() > 1 ? id[1] : ' ';
        for (int i = 0; i < 4 && !ps.bad; i++) ps.Real(&v.values[i]);
        if (!ps.bad) ps.Colon();
        for (int i = 0; i < 16 && !ps.bad; i++) ps.Real(&v.matrix[i]);
        for (auto &x : m->views)
          if (x.n == v.n) ps.Fail("%s", "view number given twice");
        if (m->views.size() >= ZV_MAX_VIEWS) ps.Fail("%s", "too many views");
        if (!ps.bad) m->views.push_back(v);
      }
    } else if (key == "OVERLAY") {
      zvacc_Overlay ov;
      if (ps.Int(&ov.k) && ps.Str(&ov.name, 20) && ps.Int(&ov.visible) &&
          ps.Int(&ov.display) && ps.Int(&ov.colour)) {
        std::string chk;
        if (ov.k != (int32_t)m->overlays.size() + 1)
          ps.Fail("%s", "overlay numbers must run 1, 2, 3 ...");
        else if (!zvacc__FieldName(ov.name.c_str(), 20, &chk) || chk != ov.name)
          ps.Fail("overlay model name \"%s\" refused", ov.name.c_str());
        else if (m->overlays.size() >= ZV_MAX_OVERLAYS)
          ps.Fail("%s", "too many overlays");
        else
          m->overlays.push_back(ov);
      }
    } else if (key == "ELEMENT") {
      int32_t ptr, itype, sub, show;
      if (!(ps.Int(&ptr) && ps.Int(&itype) && ps.Int(&sub) && ps.Int(&show) &&
            ps.Colon()))
        return false;
      /* The words go straight to the end of the model's pool; a line that
      ** is refused fails the whole file, so they never need taking back
      ** but for tidiness. */
      m->pool.Room(ZV_MAX_ELEMENT_WORDS + 1);
      const uint32_t off = m->pool.size();
      auto refuse = [&](const char *what) {
        m->pool.resize(off);
        ps.Fail("%s", what);
        return false;
      };
      if (!ps.Words(&m->pool, ZV_MAX_ELEMENT_WORDS, off)) {
        m->pool.resize(off);
        return false;
      }
      const size_t n = m->pool.size() - off;
      char what[96];
      if (ptr < 2 || m->slot_of.Has(ptr)) {
        snprintf(what, sizeof what, "element pointer %d is below 2 or given twice", ptr);
        return refuse(what);
      }
      if (show != 0 && show != 1) return refuse("show state must be 0 or 1");
      if (n == 0) return refuse("element without words");
      /* The words must hold every block their own index words name. */
      uint32_t ext = 0;
      std::string why;
      if (!zvacc__ExtentOf(itype, m->pool.data(off), (uint32_t)n, ZV_MAX_ELEMENT_WORDS, &ext, &why)) {
        why = "element refused: " + why;
        return refuse(why.c_str());
      }
      if (ext > n) {
        snprintf(what, sizeof what,
                 "element %d has %zu words but its index words reach word %u",
                 ptr, n, ext);
        return refuse(what);
      }
      zvacc__AddPooledElem(m, ptr, itype, sub, show, off);
      elem_lines.push_back((uint32_t)ps.line);
    } else if (key == "MEMBERS") {
      int32_t sym;
      if (!(ps.Int(&sym) && ps.Colon())) return false;
      words.clear();
      std::vector<int32_t> list;
      while (!ps.AtEnd() && !ps.bad) {
        int32_t v;
        if (ps.Int(&v)) list.push_back(v);
      }
      if (ps.bad) return false;
      if (!zvacc__Find(m, sym)) {
        ps.Fail("%s", "MEMBERS names an element that is not in the model");
        return false;
      }
      for (int32_t v : list)
        if (!zvacc__Find(m, v)) ps.Fail("%s", "MEMBERS lists an element that is not in the model");
      if (!ps.bad) zvacc__LinkMembers(m, sym, list, ps.line);
    } else if (key == "SET") {
      int32_t set;
      if (!(ps.Int(&set) && ps.Colon())) return false;
      std::vector<int32_t> list;
      while (!ps.AtEnd() && !ps.bad) {
        int32_t v;
        if (ps.Int(&v)) list.push_back(v);
      }
      std::string why;
      if (!ps.bad && !zvacc__ParseSetMembers(m, set, list, &why)) ps.Fail("%s", why.c_str());
    } else if (key == "ATTRIBUTE") {
      int32_t owner, number, attr;
      if (!(ps.Int(&owner) && ps.Int(&number) && ps.Int(&attr))) return false;
      zvacc_Elem *a = zvacc__Find(m, attr);
      if (!zvacc__Find(m, owner) || !a || a->itype != 1100)
        ps.Fail("%s", "ATTRIBUTE links elements that are not in the model");
      else if (m->attrs[owner].size() >= ZV_MAX_ATTRIBUTES)
        ps.Fail("%s", "too many attributes on one element");
      else
        m->attrs[owner].push_back({number, attr});
    } else {
      ps.Fail("unknown line \"%s\"", std::string(key).c_str());
    }
    if (!ps.bad && !ps.AtEnd()) ps.Fail("unexpected \"%s\" at the end of the line", ps.Peek().c_str());
    return !ps.bad;
  }

  /* After the last line: what only the whole file can tell. */
  int16_t Finish() {
    if (done) return 0;
    if (ps.bad) return ZV_ST_INVALID;
    if (!seen_head) {
      ps.line = 0;
      ps.Fail("%s", "empty file");
      return ZV_ST_INVALID;
    }
    if (!seen_end && !header_only) {
      ps.Fail("%s", "file ends before END (truncated?)");
      return ZV_ST_INVALID;
    }
    /* Every element's subpart must exist. */
    for (size_t slot = 0; slot < m->elems.size(); slot++) {
      int32_t s = m->elems[slot].subpart;
      bool ok = s == 0;
      if (s < 0) ok = zvacc__FindDetail(m, s) != nullptr;
      if (s > 0)
        for (auto &v : m->views) ok = ok || v.n == s;
      if (!ok) {
        ps.line = slot < elem_lines.size() ? (long)elem_lines[slot] : 0;
        ps.Fail("%s", "element in a view or detail that the model does not have");
        return ZV_ST_INVALID;
      }
    }
    return header_only ? 0 : zvacc__FinishLoad(ps.path, m, elem_lines);
  }
};

} // namespace

int16_t zvacc__ParseModel(const std::string &path, const std::string &text,
                          zvacc_Model *m, bool header_only) {
  ModelReader r(path, m, header_only);
  r.Feed(text.data(), text.size(), true);
  return r.Finish();
}

/* Every file the library reads comes through here.  The open is
** non-blocking, so a FIFO or a device cannot stall it; the descriptor must
** be a regular file (fstat) of at most limit bytes, and reading stops one
** byte past the limit (a file that grows while read).  The file comes in
** pieces of a megabyte appended to *buf; after each, and once more at the
** end of the file, take may use and erase what it has, or end the reading
** by answering false (status 0). */
int16_t zvacc__ReadRegularFileBy(const std::string &path, int64_t limit, std::string *buf,
                                 const std::function<bool(std::string &, bool)> &take) {
  buf->clear();
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    zvacc_Report(path.c_str(), 0, "cannot open: %s", strerror(err));
    return err == ENOENT ? ZV_ST_NOTFOUND : ZV_ST_IOERR;
  }
  struct stat st;
  int16_t s = 0;
  if (fstat(fd, &st) != 0) {
    zvacc_Report(path.c_str(), 0, "cannot examine: %s", strerror(errno));
    s = ZV_ST_IOERR;
  } else if (!S_ISREG(st.st_mode)) {
    zvacc_Report(path.c_str(), 0, "not a regular file (a directory, FIFO, device or socket)");
    s = ZV_ST_INVALID;
  } else if ((int64_t)st.st_size > limit) {
    zvacc_Report(path.c_str(), 0, "larger than %lld bytes, the most the file may hold",
                 (long long)limit);
    s = ZV_ST_TOOLARGE;
  }
  int flags = s ? -1 : fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  try {
    const size_t piece = (size_t)1 << 20;
    int64_t total = 0;
    while (!s) {
      size_t have = buf->size();
      buf->resize(have + piece);
      ssize_t n = read(fd, buf->data() + have, piece);
      buf->resize(have + (size_t)std::max<ssize_t>(n, 0));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        zvacc_Report(path.c_str(), 0, "read error: %s", strerror(errno));
        s = ZV_ST_IOERR;
        break;
      }
      total += n;
      if (total > limit) {
        zvacc_Report(path.c_str(), 0, "larger than %lld bytes, the most the file may hold",
                     (long long)limit);
        s = ZV_ST_TOOLARGE;
        break;
      }
      if (!take(*buf, n == 0) || n == 0) break;
    }
  } catch (const std::bad_alloc &) {
    s = ZV_ST_NOMEMORY;
  }
  close(fd);
  return s;
}

int16_t zvacc__ReadRegularFile(const std::string &path, int64_t limit, std::string *text) {
  int16_t s = zvacc__ReadRegularFileBy(path, limit, text, [](std::string &, bool) { return true; });
  if (s) text->clear();
  return s;
}

int16_t zvacc__LoadModel(const std::string &path, zvacc_Model *m,
                         bool header_only) {
  try {
    ModelReader r(path, m, header_only);
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      r.file_size = std::min<int64_t>((int64_t)st.st_size, ZV_MODEL_FILE_LIMIT);
    std::string buf;
    int16_t s = zvacc__ReadRegularFileBy(path, ZV_MODEL_FILE_LIMIT, &buf,
                                         [&r](std::string &text, bool eof) {
                                           text.erase(0, r.Feed(text.data(), text.size(), eof));
                                           return !r.Stopped();
                                         });
    return s ? s : r.Finish();
  } catch (const std::bad_alloc &) {
    return ZV_ST_NOMEMORY;
  }
}
