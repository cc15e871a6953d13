/*
** txlo_attr.cpp -- the attribute block of an element: decoding, the pen
** size table, inheritance from an enclosing element, the line-style
** keyword lookup, and the view-scale adjustment of a view's values.
*/
#include "output/txlo.h"

#include <cstring>

#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"

txlo_Attributes txlo_KeptAttributes;

/* Line-style codes of the attribute block (4 characters). */
static const struct {
  // Four blank-padded characters and a terminator; lookups compare exactly four bytes, so the
  // blanks must match too.
  char code[5];
  int32_t index;
} txlo__StyleCodes[] = {
  {"DSH1", 101}, {"DSH2", 102}, {"DSH3", 103}, {"DSH4", 104}, {"DSH5", 105},
  {"DSH6", 106}, {"PL1 ", 107}, {"PL2 ", 108}, {"PL3 ", 109}, {"CL1 ", 110},
  {"CL2 ", 111}, {"CL3 ", 112}, {"CL4 ", 113}, {"CL5 ", 114}, {"SBK1", 115},
  {"SBK2", 116}, {"MTCH", 117}, {"STCH", 118},
};

/* Technical-pen sizes in millimetres. */
static const struct {
  char code[5];
  double mm;
} txlo__PenSizes[] = {
  {"4X  ", 0.18}, {"3X  ", 0.25}, {"00  ", 0.30}, {"0   ", 0.35},
  {"1   ", 0.50}, {"2   ", 0.60}, {"2+  ", 0.70}, {"3   ", 0.80},
  {"3+  ", 1.00}, {"4   ", 1.20}, {"6   ", 1.40}, {"7   ", 2.00},
};

static float txlo__Real(int32_t w)
{
  float f;
  memcpy(&f, &w, sizeof f);
  return f;
}

// Decodes eight words from index on. If they would not all lie within ZV_MAX_ELEMENT_WORDS, status
// is TXLO_ST_ACCESS and *out stays untouched.
void txlo_ReadPenAttributes(int32_t one, int32_t index, const int32_t *data,
                            txlo_Attributes *out, MSG_ID *status)
{
  (void)one;
  *status = 0;
  if (index < 0 || index + 8 > ZV_MAX_ELEMENT_WORDS) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  const int32_t *w = data + index;
  memset(out, 0, sizeof *out);
  out->line_style = w[0];
  out->word2 = w[1];
  out->pen = w[2];
  memcpy(out->code, &w[3], 4);
  out->word5 = w[4];
  memcpy(out->pen_size, &w[5], 4);

  double width = txlo__Real(w[6]);
  txl_ScaleToUnits(1, &width);
  // A zero width is taken from the pen size instead. The table is in millimetres and comes after
  // the scaling above, so it needs its own conversion: "2+  " gives 0.70 times the millimetre
  // factor. An unlisted size leaves 0.
  if (width == 0.0) {
    for (const auto &p : txlo__PenSizes)
      if (memcmp(p.code, out->pen_size, 4) == 0) {
        width = p.mm * txl_UnitTable[TXL_UNIT_MM][txl_TargetUnit];
        break;
      }
  }
  out->width = width;
  out->value2 = txlo__Real(w[7]);
  txl_ScaleToUnits(1, &out->value2);

  // A nonzero style in the first word wins over the code; otherwise "DSH3" gives 103 and an
  // unknown code leaves 0.
  if (out->line_style == 0)
    for (const auto &s : txlo__StyleCodes)
      if (memcmp(s.code, out->code, 4) == 0) {
        out->line_style = s.index;
        break;
      }
}

void txlo_ApplyPenOverride(txlo_Attributes *a, MSG_ID *status)
{
  int32_t m = txlo_Context.override_mask;
  const txlo_Attributes *k = &txlo_KeptAttributes;
  *status = 0;
  // A negative mask has its high bit set and could match the tests below, so it is stopped here.
  // Mask 5 (1 + 4) takes line_style and code.
  if (m <= 0) return;
  if (m & 1) a->line_style = k->line_style;
  if (m & 2) a->pen = k->pen;
  if (m & 4) memcpy(a->code, k->code, sizeof a->code);
  if (m & 8) a->word5 = k->word5;
  if (m & 16) memcpy(a->pen_size, k->pen_size, sizeof a->pen_size);
  // Width was already derived when the attributes were read, so bit 16 alone replaces pen_size and
  // leaves the width as it was.
  if (m & 32) a->width = k->width;
  if (m & 64) a->value2 = k->value2;
}

void txlo_KeepPenAttributes(const txlo_Attributes *a, MSG_ID *status)
{
  txlo_Attributes *k = &txlo_KeptAttributes;
  k->line_style = a->line_style;
  k->pen = a->pen;
  memset(k->code, 0, sizeof k->code);
  memcpy(k->code, a->code, 4);
  k->word5 = a->word5;
  memset(k->pen_size, 0, sizeof k->pen_size);
  memcpy(k->pen_size, a->pen_size, 4);
  k->width = a->width;
  k->value2 = a->value2;
  *status = 0;
}

// An unknown keyword gives 0, the same result as a match on the first entry.
void txlo_FindLineStyleIndex(const char *keyword, int32_t *index)
{
  *index = 0;
  for (int32_t i = 0; i < TXLO_LINESTYLES; i++)
    if (strcmp(txlo_LineStyleKeywords[i], keyword) == 0) {
      *index = i;
      return;
    }
}

void txlo_ApplyViewScale(int32_t n, double *values)
{
  // With view scale 4 the inverse is 0.25, so 10 becomes 2.5. Values change in place: a second
  // call would scale them again.
  if (!txlo_Context.apply_view_scale || txlo_Context.view.scale == 1.0f) return;
  for (int32_t i = 0; i < n; i++) values[i] *= (double)txlo_Context.view.inverse;
}
