/*
** otext_chars.cpp -- the character model of Kavro text: reading 1-byte
** and 2-byte characters, telling layout codes from glyphs, the
** preparation scan (escapes, bars into table groups, empty pairs), and
** the mapping of a run's characters into the value of a TEXT record,
** including round-trip and geometric-tolerance text.
*/
#include "output/txlo_text.h"

#include <cstring>
#include <initializer_list>

#include "translator/txl_options.h"

/* Sets the value of a character; a narrow character keeps high byte 0. */
static void txlo__SetChar(uint8_t *buffer, int32_t position, int32_t two_byte, int32_t value)
{
  if (two_byte)
    buffer[2 * position + 1] = (uint8_t)value;
  else
    buffer[position] = (uint8_t)value;
}

void txlo_RemoveTextChars(uint8_t *buffer, int32_t *last, int32_t *position, int32_t n,
                          int32_t two_byte)
{
  int32_t cw = two_byte ? 2 : 1;
  int32_t from = *position, to = *position - n;
  if (n <= 0 || to < 0) return;
  if (from <= *last)
    memmove(buffer + (size_t)to * cw, buffer + (size_t)from * cw, (size_t)(*last - from + 1) * cw);
  for (int32_t p = *last - n + 1; p <= *last && p <= TXLO_TEXT_LAST; p++) {
    if (two_byte) buffer[2 * p] = 0;
    txlo__SetChar(buffer, p, two_byte, ' ');
  }
  *last -= n;
  *position -= n;
}

int32_t txlo_IsEscapedChar(const uint8_t *buffer, int32_t position, int32_t two_byte)
{
  int32_t n = 0;
  for (int32_t p = position - 1; p >= 0 && txlo_IsNarrowChar(buffer, p, two_byte) &&
                                 txlo_TextCharAt(buffer, p, two_byte) == TXLO_CODE_LITERAL;
       p--)
    n++;
  return n % 2;
}

int32_t txlo_IsBlankCell(const uint8_t *buffer, int32_t position, int32_t two_byte)
{
  if (position < 0 || !txlo_IsNarrowChar(buffer, position, two_byte)) return 0;
  int32_t v = txlo_TextCharAt(buffer, position, two_byte);
  if (v == ' ') return 1;
  if (two_byte && txl_Options.rndtext) return 0;
  return v == 0 || v == 255 || (v < 32 && v != 8);
}

/* A narrow character of one of the values; position below 0 never. */
static int txlo__IsCode(const uint8_t *buffer, int32_t position, int32_t two_byte,
                        std::initializer_list<int32_t> values)
{
  if (position < 0 || !txlo_IsNarrowChar(buffer, position, two_byte)) return 0;
  int32_t v = txlo_TextCharAt(buffer, position, two_byte);
  for (int32_t x : values)
    if (v == x) return 1;
  return 0;
}

int32_t txlo_RemoveEmptyPair(uint8_t *buffer, int32_t *last, int32_t *position, int32_t two_byte)
{
  int32_t at = *position;
  if (!txlo_IsNarrowChar(buffer, at, two_byte)) return 0;
  int32_t c = txlo_TextCharAt(buffer, at, two_byte);
  int32_t p = at - 1;
  /* An escaped character is a glyph, so neither half of a pair. */
  if (txlo_IsEscapedChar(buffer, at, two_byte) || txlo_IsEscapedChar(buffer, p, two_byte))
    return 0;
  int both = 0, one = 0;
  switch (c) {
  case 5: both = txlo__IsCode(buffer, p, two_byte, {4}); break;
  case 7: both = txlo__IsCode(buffer, p, two_byte, {6}); break;
  case 22: case 93: both = txlo__IsCode(buffer, p, two_byte, {91, 1, 17, 16}); break;
  case 26: both = txlo__IsCode(buffer, p, two_byte, {25}); break;
  case 31:
    both = txlo__IsCode(buffer, p, two_byte, {29, 28, 24});
    one = !both && txlo__IsCode(buffer, p, two_byte, {30});
    break;
  case 30: one = txlo__IsCode(buffer, p, two_byte, {30}); break;
  case 124: both = txlo__IsCode(buffer, p, two_byte, {124}); break;
  default: break;
  }
  if (!both && !one) return 0;
  /* The pair, or the first 30 of it.  The walk goes on with the character
  ** that now stands at at - 1: what followed the pair, or the code whose
  ** 30 went, which may close an empty group in its turn. */
  int32_t q = both ? at + 1 : at;
  txlo_RemoveTextChars(buffer, last, &q, both ? 2 : 1, two_byte);
  *position = at - 2;
  return c;
}

void txlo_ScanTextEscapes(int32_t *last, uint8_t *buffer, int32_t two_byte)
{
  int32_t bars = 0, first_bar = -1, recent_bar = -1;
  for (int32_t pos = 0; pos <= *last && pos <= TXLO_TEXT_LAST; pos++) {
    /* An escaped character stands for itself: no code, no sign, no bar.
    ** Whether it is escaped is counted from the backslashes before it, so
    ** an escaped backslash ("\\") escapes nothing. */
    if (txlo_IsEscapedChar(buffer, pos, two_byte)) continue;
    int32_t c = txlo_TextCharAt(buffer, pos, two_byte);
    int narrow = txlo_IsNarrowChar(buffer, pos, two_byte);
    int control = txlo_IsTextControl(c, buffer, pos, two_byte);
    int bar = narrow && c == '|';
    /* A 20 before an underline or overline code belongs to the code: the
    ** models the input direction filed in earlier versions hold the pair
    ** (20 4 ... 20 5).  It goes, so it is neither drawn nor written. */
    if (narrow && c == 20 && pos < *last &&
        txlo__IsCode(buffer, pos + 1, two_byte, {4, 5, 6, 7})) {
      int32_t q = pos + 1;
      txlo_RemoveTextChars(buffer, last, &q, 1, two_byte);
      pos--;
      continue;
    }
    if ((!control && !bar) || (control && c == 21)) {
      if (narrow) {
        if (c == '!') txlo__SetChar(buffer, pos, two_byte, 250);
        else if (c == '{') txlo__SetChar(buffer, pos, two_byte, 8);
        else if (c == 8) txlo__SetChar(buffer, pos, two_byte, '{');
      }
      continue;
    }

    /* A 21 right after a code goes, and so does a 255. */
    if (pos == *last) {
      if (c == 255) {
        int32_t q = pos + 1;
        txlo_RemoveTextChars(buffer, last, &q, 1, two_byte);
        break;
      }
    } else if (*last - pos >= 2 && txlo__IsCode(buffer, pos + 1, two_byte, {21})) {
      int32_t q = pos + 2;
      txlo_RemoveTextChars(buffer, last, &q, 1, two_byte);
    } else if (c == 255) {
      int32_t q = pos + 1;
      txlo_RemoveTextChars(buffer, last, &q, 1, two_byte);
      pos--;   /* the character now here is read afresh */
      continue;
    }

    int32_t removed = txlo_RemoveEmptyPair(buffer, last, &pos, two_byte);
    if (removed) {
      if (removed == '|') bars--;
      continue;
    }
    if (bar) {
      bars++;
      if (bars == 1) {
        first_bar = pos;
      } else {
        if (bars == 2) txlo__SetChar(buffer, first_bar, two_byte, 29);
        txlo__SetChar(buffer, pos, two_byte, 30);
      }
      recent_bar = pos;
    } else {
      if (bars > 1) txlo__SetChar(buffer, recent_bar, two_byte, 31);
      bars = 0;
    }
  }
  if (bars > 1) txlo__SetChar(buffer, recent_bar, two_byte, 31);
}

/* ---- The value of a TEXT record ----------------------------------------- */

static void txlo__Put(char *out, int32_t *n, const char *s)
{
  size_t k = strlen(s);
  memcpy(out + *n, s, k);
  *n += (int32_t)k;
}

/* A character of the ordinary set.  A control byte that is no layout
** code has no glyph: its cell is written as a blank, so no byte below 32
** reaches a TEXT record. */
static void txlo__MapNarrow(int32_t v, char *out, int32_t *n)
{
  switch (v) {
  case 0: case 255: out[(*n)++] = ' '; break;
  case 250: txlo__Put(out, n, "%%D"); break;
  case 8: case 237: case '{': txlo__Put(out, n, "%%C"); break;
  case 241: txlo__Put(out, n, "%%P"); break;
  default: out[(*n)++] = v < 32 ? ' ' : (char)v; break;
  }
}

/* A character of the symbol set (high byte 2). */
static void txlo__MapSymbol(int32_t v, char *out, int32_t *n)
{
  switch (v) {
  case '_': txlo__Put(out, n, "%%P"); break;
  case 'K': out[(*n)++] = '.'; break;
  case '`': out[(*n)++] = '-'; break;
  case '#': case 'B': case 'f': txlo__Put(out, n, "%%C"); break;
  default: out[(*n)++] = '?'; break;
  }
}

/* One byte of the round-trip form. */
static void txlo__MapRoundTrip(int32_t b, char *out, int32_t *n)
{
  const char *esc = nullptr;
  switch (b) {
  case 0: esc = " "; break;
  case 10: esc = "B"; break;
  case 26: esc = ":"; break;
  case 13: esc = "-"; break;
  default: out[(*n)++] = (char)b; return;
  }
  out[(*n)++] = 2;
  out[(*n)++] = '%';
  out[(*n)++] = *esc;
}

/* The character at *i (an escape and the character after it, *i then on
** that one) as it is written, appended at out[*n]: at most three bytes. */
static void txlo__MapChar(const uint8_t *text, int32_t count, int32_t two_byte, int32_t *i,
                          char *out, int32_t *n)
{
  int32_t hi = two_byte ? text[2 * *i] : 0, v = two_byte ? text[2 * *i + 1] : text[*i];
  if (hi == 0 && v == TXLO_CODE_LITERAL && *i + 1 < count) {
    /* An escape: the character after it stands for itself. */
    ++*i;
    hi = two_byte ? text[2 * *i] : 0;
    v = two_byte ? text[2 * *i + 1] : text[*i];
    if (hi == 0 && v >= 32 && v < 127) {
      out[(*n)++] = (char)v;
      return;
    }
  }
  if (hi == 0)
    txlo__MapNarrow(v, out, n);
  else if (hi == 2)
    txlo__MapSymbol(v, out, n);
  else
    out[(*n)++] = '?';
}

void txlo_MapTextChunk(const uint8_t *text, int32_t count, int32_t two_byte, char *out,
                       int32_t *out_length, int32_t *next)
{
  int32_t limit = two_byte ? 253 : 252;
  int32_t n = 0, i = *next;
  int round_trip = 0;
  if (two_byte && txl_Options.rndtext) {
    int32_t end = count < i + TXLO_TEXT_CHARS ? count : i + TXLO_TEXT_CHARS;
    for (int32_t j = i; j < end && !round_trip; j++)
      round_trip = text[2 * j] != 0 || text[2 * j + 1] == 10;
  }
  if (round_trip) {
    out[n++] = 2;
    out[n++] = '%';
    while (i < count && n < limit) {
      int32_t whole = n;
      txlo__MapRoundTrip(text[2 * i], out, &n);
      if (n >= limit) {
        n = whole;   /* a character is written whole or not at all */
        break;
      }
      txlo__MapRoundTrip(text[2 * i + 1], out, &n);
      i++;
    }
  } else {
    for (; i < count && n < limit; i++) {
      const int32_t start = n;
      txlo__MapChar(text, count, two_byte, &i, out, &n);
      /* A percent sign that a "%" follows would open a "%%" code with it:
      ** it is written as the code of the sign itself, "%%%". */
      if (n == start + 1 && out[start] == '%' && i + 1 < count) {
        char next[4];
        int32_t j = i + 1, k = 0;
        txlo__MapChar(text, count, two_byte, &j, next, &k);
        if (k > 0 && next[0] == '%') {
          out[n++] = '%';
          out[n++] = '%';
        }
      }
    }
  }
  out[n] = '\0';
  *out_length = n;
  *next = i;
}

/* Letters of the geometric-tolerance font for symbol-set codes; 0: none. */
static int32_t txlo__ToleranceLetter(int32_t code)
{
  static const struct {
    uint8_t code;
    char letter;
  } table[] = {
    {1, 'u'},  {2, 'c'},  {4, 'g'},  {5, 'k'},  {6, 'd'},   {7, 'e'},   {8, 'a'},
    {123, 'a'}, {9, 'b'}, {10, 'f'}, {11, 'j'}, {12, 'r'},  {81, 'r'},  {13, 'i'},
    {14, 'h'}, {15, 't'}, {16, 'm'}, {17, 'l'}, {18, 's'},  {19, 'p'},  {23, 'y'},
    {24, 'z'}, {25, 'v'}, {26, 'w'}, {27, 'x'}, {28, 'o'},  {124, '@'}, {205, 'q'},
  };
  for (const auto &t : table)
    if (t.code == code) return t.letter;
  return 0;
}

void txlo_ConvertToleranceText(const uint8_t *text, int32_t count, uint8_t *out,
                               int32_t *converted)
{
  *converted = 1;
  int any = 0;
  for (int32_t j = 0; j < count && !any; j++) any = text[2 * j] == 2;
  if (!any) return;
  *converted = 0;
  for (int32_t j = 0; j < count; j++) {
    uint8_t hi = text[2 * j], lo = text[2 * j + 1];
    int32_t letter = hi == 2 ? txlo__ToleranceLetter(lo) : 0;
    if (hi == 0) {
      out[2 * j] = 0;
      out[2 * j + 1] = (uint8_t)(lo >= 'a' && lo <= 'z' ? lo - 'a' + 'A' : lo);
    } else if (letter) {
      out[2 * j] = 0;
      out[2 * j + 1] = (uint8_t)letter;
    } else {
      out[2 * j] = hi;
      out[2 * j + 1] = lo;
    }
  }
}
