/*
** txli_textcode.cpp -- drawing text into Kavro text bytes: percent codes,
** escapes of Kavro's special characters, the round-trip form this system
** writes, and the pair stream of a feature-control frame.
*/
#include <cctype>
#include <cstring>

#include "dwg/dwgx.h"
#include "input/txli_int.h"
#include "translator/txl_options.h"

namespace {

/* Open underline and overline of the conversion in progress.  Kavro text
** codes them as the single bytes the store's own models hold and the
** output direction reads: 4 opens an underline and 5 closes it, 6 and 7
** the same for an overline.  (Models filed by earlier versions hold 0x14
** before each of them; the output direction reads that pair as the code.) */
struct {
  int underline, overline;
} txli__codes;

/* Room kept at the end of the buffer for the two closing codes and the
** terminator, so a conversion that stops early still closes its codes. */
constexpr int32_t kReserve = 5;
constexpr int32_t kLimit = TXLI_TEXT_BUF - kReserve;

bool txli__Put(char *dest, int32_t *length, const char *bytes, int32_t n)
{
  if (*length + n > kLimit) return false;
  memcpy(dest + *length, bytes, (size_t)n);
  *length += n;
  return true;
}

bool txli__Special(unsigned char c)
{
  return c != '\0' && strchr("$!|>{}[]\\", c) != nullptr;
}

} // namespace

bool txli__PutTextChar(char *dest, int32_t *length, unsigned char c)
{
  if (txli__Special(c)) {
    const char pair[2] = {'\\', (char)c};
    return txli__Put(dest, length, pair, 2);
  }
  if (c == 0xB0) return txli__Put(dest, length, "!", 1);
  const char one = (char)c;
  return txli__Put(dest, length, &one, 1);
}

int txli__UnicodeEscape(const char *s, unsigned char bytes[2])
{
  if (s[0] != '\\' || (s[1] != 'U' && s[1] != 'u') || s[2] != '+') return 0;
  uint32_t unicode = 0;
  for (int i = 3; i < 7; i++) {
    if (!isxdigit((unsigned char)s[i])) return 0;
    unicode = unicode * 16 + (uint32_t)(isdigit((unsigned char)s[i]) ? s[i] - '0'
                                                                    : tolower(s[i]) - 'a' + 10);
  }
  uint16_t code = 0;
  if (!dwgx_CodePageCode(txli_D.codepage.c_str(), unicode, &code)) return -1;
  if (code < 256) {
    bytes[0] = (unsigned char)code;
    return 1;
  }
  bytes[0] = (unsigned char)(code >> 8);
  bytes[1] = (unsigned char)code;
  return 2;
}

bool txli__PutUnicodeChar(char *dest, int32_t *length, const unsigned char bytes[2], int n)
{
  if (n == 1) return txli__PutTextChar(dest, length, bytes[0]);
  return txli__Put(dest, length, (const char *)bytes, n);
}

void txli_ConvertPercentCode(const char **source, char *dest, int32_t *length, MSG_ID *status)
{
  *status = 0;
  const char *s = *source;
  int32_t len = *length;
  int consumed = 0;
  bool fits = true;
  if (s[1] != '%') {
    fits = txli__Put(dest, &len, "%", 1);
    consumed = 1;
  } else if (s[2] == '\0') {
    fits = txli__Put(dest, &len, "%%", 2);
    consumed = 2;
  } else {
    char c = (char)tolower((unsigned char)s[2]);
    consumed = 3;
    switch (c) {
    case 'o':
      fits = txli__Put(dest, &len, txli__codes.overline ? "\x07" : "\x06", 1);
      if (fits) txli__codes.overline = !txli__codes.overline;
      break;
    case 'u':
      fits = txli__Put(dest, &len, txli__codes.underline ? "\x05" : "\x04", 1);
      if (fits) txli__codes.underline = !txli__codes.underline;
      break;
    case 'd': fits = txli__Put(dest, &len, "!", 1); break;
    case 'p': fits = txli__Put(dest, &len, "\xF1", 1); break;
    case 'c': fits = txli__Put(dest, &len, "\xED", 1); break;
    case '%': fits = txli__Put(dest, &len, "%", 1); break;
    default: {
      if (!isdigit((unsigned char)s[2])) {
        if (txl_Options.retaindxfcharcodes) {
          *status = 1;
          return;
        }
        break;   /* an unknown letter code is dropped */
      }
      int value = 0, digits = 0;
      while (digits < 3 && isdigit((unsigned char)s[2 + digits])) {
        value = value * 10 + (s[2 + digits] - '0');
        digits++;
      }
      consumed = 2 + digits;
      if (value == 127) fits = txli__Put(dest, &len, "!", 1);
      else if (value == 128) fits = txli__Put(dest, &len, "\xF1", 1);
      else if (value == 129) fits = txli__Put(dest, &len, "\xED", 1);
      else if (txl_Options.retaindxfcharcodes) {
        *status = 1;
        return;
      } else if (value >= 32 && value <= 255) {
        /* The character the code names, as the typed one is filed: "!"
        ** (%%033) stays an exclamation mark, not a degree sign. */
        fits = txli__PutTextChar(dest, &len, (unsigned char)value);
      }
      break;
    }
    }
  }
  if (!fits) {
    *status = 2;   /* the buffer is full: the caller stops here */
    return;
  }
  *source = s + consumed;
  *length = len;
}

void txli_ConvertTextString(const char *source, char *dest, int32_t *kind, int32_t *length,
                            MSG_ID *status, int32_t caller)
{
  *status = 0;
  *kind = 1;
  *length = 0;
  txli__codes.underline = txli__codes.overline = 0;
  dest[0] = '\0';
  if (!source) return;
  const char *s = source;
  int32_t len = 0;

  if ((unsigned char)s[0] == 0x02 && s[1] == '%') {
    /* Text this system wrote: its three-byte codes back to bytes. */
    *kind = 2;
    s += 2;
    while (*s && len < TXLI_TEXT_BUF - 2) {
      if ((unsigned char)s[0] == 0x02 && s[1] == '%') {
        char x = s[2], byte = 0;
        if (x == '\0') {
          dest[len++] = '\0';   /* stored and counted */
          break;
        }
        bool known = true;
        switch (x) {
        case ' ': byte = 0; break;
        case 'B': byte = 10; break;
        case ':': byte = 26; break;
        case '-': byte = 13; break;
        case 'A': byte = 10; break;
        default: known = false; break;
        }
        if (known) {
          dest[len++] = byte;
          s += 3;
        } else {
          dest[len++] = *s++;   /* the 0x02 alone; the scan goes on at "%" */
        }
        continue;
      }
      dest[len++] = *s++;
    }
    dest[len] = '\0';
    *length = len;
    return;
  }

  while (*s) {
    unsigned char c = (unsigned char)*s;
    if (c == '%' && caller != TXL_FAM_MTEXT) {
      MSG_ID st = 0;
      txli_ConvertPercentCode(&s, dest, &len, &st);
      if (st == 1) {
        /* Keep the rest as it stands, as far as it fits. */
        size_t rest = strlen(s);
        size_t room = (size_t)(kLimit - len);
        if (rest > room) rest = room;
        memcpy(dest + len, s, rest);
        len += (int32_t)rest;
        break;
      }
      if (st != 0) break;
      continue;
    }
    bool fits = true;
    unsigned char named[2];
    int n = 0;
    if (strncmp(s, "\\A1;", 4) == 0) {
      s += 4;
    } else if ((n = txli__UnicodeEscape(s, named)) > 0) {
      fits = txli__PutUnicodeChar(dest, &len, named, n);
      s += 7;
    } else {
      /* Anything else, a backslash too, stands for itself: a "\U+XXXX"
      ** the code page has no character for is kept as written. */
      fits = txli__PutTextChar(dest, &len, c);
      s += 1;
    }
    if (!fits) break;
  }
  /* Codes left open close at the end of the string. */
  if (txli__codes.underline) dest[len++] = 5;
  if (txli__codes.overline) dest[len++] = 7;
  txli__codes.underline = txli__codes.overline = 0;
  dest[len] = '\0';
  *length = len;
}

namespace {

const uint8_t kGdtSymbols[26] = {8,  9,  2,  6,  7,  10, 4,  14,  13, 11, 5,  17, 16,
                                 66, 28, 19, 205, 12, 18, 15, 1,  25, 26, 11, 23, 24};

struct TolStream {
  uint8_t *dest;
  int32_t len;
  int32_t complex;
  bool Put(std::initializer_list<uint8_t> bytes)
  {
    if (len + (int32_t)bytes.size() > TXLI_TOL_BUF) {
      complex = 1;
      return false;
    }
    for (uint8_t b : bytes) dest[len++] = b;
    if (len >= TXLI_TOL_BUF) complex = 1;
    return true;
  }
};

} // namespace

void txli_ToleranceToTextStream(const txl_ToleranceRec *tolerance, uint8_t *dest,
                                int32_t *length, int32_t *complex, MSG_ID *status)
{
  *status = 0;
  TolStream t{dest, 0, 0};
  t.Put({0, 24});
  const char *s = tolerance && tolerance->text ? tolerance->text : "";
  while (*s && t.complex == 0) {
    if (s[0] == '\\' && s[1] == 'P') {
      t.complex = 1;
      break;
    }
    if (strncmp(s, "{\\Fgdt;", 7) == 0 && isalpha((unsigned char)s[7]) && s[8] == '}') {
      int letter = tolower((unsigned char)s[7]) - 'a';
      t.Put({2, kGdtSymbols[letter]});
      s += 9;
      continue;
    }
    if (strncmp(s, "%%v", 3) == 0) {
      bool after_open = t.len >= 2 && t.dest[t.len - 2] == 0 &&
                        (t.dest[t.len - 1] == 30 || t.dest[t.len - 1] == 24);
      if (!after_open) t.Put({0, 30});
      s += 3;
      continue;
    }
    if (s[0] == '^' && s[1] == 'J') {
      t.Put({0, 31, 0, 36, 0, 24});
      s += 2;
      continue;
    }
    t.Put({0, (uint8_t)*s});
    s++;
  }
  if (t.complex == 0 && t.len + 4 <= TXLI_TOL_BUF) {
    if (t.len >= 2 && t.dest[t.len - 2] == 0 && t.dest[t.len - 1] == 30) t.dest[t.len - 1] = 31;
    else t.Put({0, 31});
    t.Put({0, 0});
  } else {
    t.complex = 1;
  }
  *length = t.len;
  *complex = t.complex;
}

void txli_ComplexToleranceStep(MDA_PTR record, int32_t space, int32_t *element, int32_t show,
                               MSG_ID *status)
{
  /* Complex frames have no Kavro form yet: nothing is made. */
  (void)record, (void)space, (void)element, (void)show;
  *status = 0;
}
