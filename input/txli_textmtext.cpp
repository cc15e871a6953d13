/*
** txli_textmtext.cpp -- the text of an MTEXT as Kavro text: its inline
** formatting codes read, the words kept.  Underline and overline become
** Kavro's codes; the paragraphs become lines; font, height, width,
** colour, obliquing, tracking, alignment, stacking and paragraph layout
** have no place in a Kavro text and are dropped, counted once per drawing.
*/
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "input/txli_int.h"
#include "translator/txl.h"

namespace {

const char *const kDropped =
    "MTEXT formatting codes a Kavro text cannot carry (font, height, width, colour, "
    "obliquing, tracking, alignment, stacking, strike-through, paragraph layout) were "
    "dropped; their words are kept";

struct Mtext {
  explicit Mtext(std::vector<std::string> *out) : paragraphs(out) {}
  std::vector<std::string> *paragraphs;
  std::string line;
  /* Underline and overline as the text asks for them, and as the line in
  ** hand has them open: a code is written only before a character, so a
  ** rule around nothing leaves nothing. */
  bool ul = false, ol = false, line_ul = false, line_ol = false;
  std::vector<std::pair<bool, bool>> groups;

  void Sync()
  {
    /* What closes first, then what opens. */
    if (line_ul && !ul) line.push_back('\x05');
    if (line_ol && !ol) line.push_back('\x07');
    if (!line_ul && ul) line.push_back('\x04');
    if (!line_ol && ol) line.push_back('\x06');
    line_ul = ul;
    line_ol = ol;
  }
  void Bytes(const char *b, int32_t n)
  {
    Sync();
    line.append(b, (size_t)n);
  }
  void Char(unsigned char c)
  {
    char b[4];
    int32_t n = 0;
    txli__PutTextChar(b, &n, c);
    Bytes(b, n);
  }
  void Paragraph()
  {
    bool u = ul, o = ol;
    ul = ol = false;
    Sync();
    paragraphs->push_back(line);
    line.clear();
    ul = u;
    ol = o;
  }
};

/* The end of a code's argument at s: the position after its ";".  A code
** that has none is its letter alone: what follows is text. */
const char *txli__ArgumentEnd(const char *s)
{
  const char *semi = strchr(s, ';');
  return semi ? semi + 1 : s;
}

/* A stacked text "\Sup/down;" ("#" for a diagonal bar, "^" for a
** tolerance stack) as its words: up, the bar ("/", a blank for "^"),
** down.  Escaped "/", "#", "^" and ";" stand for themselves.  Answers the
** position after the stack. */
const char *txli__Stack(Mtext &m, const char *s)
{
  bool bar = false;
  for (; *s && *s != ';'; s++) {
    if (s[0] == '\\' && s[1] && strchr("/#^;\\", s[1])) {
      m.Char((unsigned char)*++s);
    } else if (!bar && (*s == '/' || *s == '#' || *s == '^')) {
      bar = true;
      m.Char(*s == '^' ? ' ' : '/');
    } else {
      m.Char((unsigned char)*s);
    }
  }
  return *s ? s + 1 : s;
}

/* A "%%" code: underline and overline share the state of "\L" and "\O";
** every other code is read as in a TEXT.  Answers the position after it. */
const char *txli__Percent(Mtext &m, const char *s)
{
  char c = (char)tolower((unsigned char)s[2]);
  if (c == 'u' || c == 'o') {
    (c == 'u' ? m.ul : m.ol) = !(c == 'u' ? m.ul : m.ol);
    return s + 3;
  }
  char b[16];
  int32_t n = 0;
  MSG_ID st = 0;
  const char *at = s;
  txli_ConvertPercentCode(&at, b, &n, &st);
  if (st != 0) {
    /* retaindxfcharcodes YES: the code stays as written. */
    m.Bytes("%%", 2);
    return s + 2;
  }
  if (n > 0) m.Bytes(b, n);
  return at;
}

} // namespace

void txli__ConvertMtext(const char *source, std::vector<std::string> *paragraphs)
{
  Mtext m(paragraphs);
  const char *s = source ? source : "";
  while (*s) {
    unsigned char c = (unsigned char)*s;
    if (c == '{' || c == '}') {
      /* A group: the formatting it opens ends with it. */
      if (c == '{') {
        m.groups.emplace_back(m.ul, m.ol);
      } else if (!m.groups.empty()) {
        m.ul = m.groups.back().first;
        m.ol = m.groups.back().second;
        m.groups.pop_back();
      }
      s++;
      continue;
    }
    if (c == '%' && s[1] == '%' && s[2]) {
      s = txli__Percent(m, s);
      continue;
    }
    if (c != '\\' || !s[1]) {
      m.Char(c);
      s++;
      continue;
    }
    unsigned char named[2];
    int n = 0;
    char code = s[1];
    switch (code) {
    case '\\': case '{': case '}':
      m.Char((unsigned char)code);
      s += 2;
      break;
    case 'P': case 'X': case 'N':
      m.Paragraph();
      s += 2;
      break;
    case '~':
      m.Bytes("", 1);   /* NUL: a blank the wrapping does not cut at */
      s += 2;
      break;
    case 'L': case 'l': m.ul = code == 'L'; s += 2; break;
    case 'O': case 'o': m.ol = code == 'O'; s += 2; break;
    case 'K': case 'k':
      txl_CountChange(kDropped);
      s += 2;
      break;
    case 'f': case 'F': case 'H': case 'W': case 'C': case 'c': case 'Q': case 'T': case 'A':
    case 'p':
      txl_CountChange(kDropped);
      s = txli__ArgumentEnd(s + 2);
      break;
    case 'S':
      txl_CountChange(kDropped);
      s = txli__Stack(m, s + 2);
      break;
    default:
      if ((n = txli__UnicodeEscape(s, named)) > 0) {
        char b[4];
        int32_t k = 0;
        txli__PutUnicodeChar(b, &k, named, n);
        m.Bytes(b, k);
        s += 7;
      } else {
        /* No code: the backslash stands for itself ("\U+XXXX" of a
        ** character the code page has not, too). */
        m.Char('\\');
        s++;
      }
      break;
    }
  }
  m.Paragraph();
  /* The paragraph a last "\P" opens holds nothing. */
  if (paragraphs->size() > 1 && paragraphs->back().empty()) paragraphs->pop_back();
}
