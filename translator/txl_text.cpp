/*
** txl_text.cpp -- small text operations of the translator: upper-casing,
** one-character replacement, pair filling and integer fields.
*/
#include <cstdio>

#include "translator/txl.h"

/* a-z only: option words and names are ASCII, and bytes of other code
** pages must pass through unchanged. */
void txl_UpperCase(char *text)
{
  for (; *text; text++)
    if (*text >= 'a' && *text <= 'z') *text = (char)(*text - 'a' + 'A');
}

void txl_ReplaceChar(char *text, char from, char to)
{
  for (; *text; text++) {
    if (*text == from) {
      *text = to;
      return;
    }
  }
}

void txl_FillPairs(int32_t n, int32_t a, int32_t b, int32_t *pairs)
{
  for (int32_t i = 0; i < n; i++) {
    pairs[2 * i] = a;
    pairs[2 * i + 1] = b;
  }
}

MSG_ID txl_FormatIntField(int32_t value, int32_t width, int32_t mode,
                          int32_t trim, char *out, MSG_ID *status)
{
  /* The formatted text must fit the work buffer with its terminator; the
  ** justifier refuses the same widths, so refuse before formatting. */
  char text[TXL_JUSTIFY_MAX + 16];
  if (width < 0 || width > TXL_JUSTIFY_MAX)
    return txl_JustifyField("", width, mode, trim, out, status);
  snprintf(text, sizeof text, "%*d", (int)width, (int)value);
  return txl_JustifyField(text, width, mode, trim, out, status);
}
