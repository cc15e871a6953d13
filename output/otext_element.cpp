/*
** otext_element.cpp -- the text element handlers (Text, Annotation Text
** and the symbol's variable text), the checked reading of an element's
** text part into the text request, and the hand-over of the request to
** the text layout engine.
*/
#include "output/otext_int.h"
#include "output/txlo_geom_int.h"

#include <cmath>

#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

#define TXLO_FILLED_TEXT TXLO_ID(43)
#define TXLO_TEXT_CUT    TXLO_ID(44)
#define TXLO_TEXT_KIND   35   /* "Text" in the element-kind names */

txlo_TextRequest txlo_CurrentText;
txlo_VariableText *txlo_VariableTexts = nullptr;
int32_t txlo_VariableTextCount = 0;
int32_t txlo_VariableTextNext = 0;

/* Puts length bytes of text into the request, cut to 256 characters with
** a warning naming the element. */
static void txlo__SetRequestText(txlo_TextRequest *r, int32_t bytes_per_char, int32_t length,
                                 const uint8_t *text, int32_t element, int32_t itype)
{
  int32_t keep = bytes_per_char >= 2 ? 2 * TXLO_TEXT_CHARS : TXLO_TEXT_CHARS;
  if (length > keep) {
    msg_IssuePrint(MSG_F_DISCARD, TXLO_TEXT_CUT, MSG_WARNING, (int)element, (int)itype,
                   txlo_KindNames[txlo_FindRoute(itype)->name_index]);
    length = keep;
  }
  r->bytes_per_char = bytes_per_char;
  r->length = length;
  memset(r->text, 0, sizeof r->text);
  memcpy(r->text, text, (size_t)length);
}

MSG_ID txlo_ReadTextPart(const int32_t *data, int32_t element, int32_t itype,
                         txlo_TextRequest *request, int32_t *present)
{
  *present = 0;
  if (data[4] <= 1) return 0;
  int32_t at = txlo_ElementPart(data, 5, 4);
  if (at < 0) return TXLO_ST_ACCESS;
  int32_t length = data[at + 3];
  int64_t room = ((int64_t)ZV_MAX_ELEMENT_WORDS - (at + 4)) * 4;
  if (length < 0 || length > room) return TXLO_ST_ACCESS;
  float xy[2];
  memcpy(xy, data + at, sizeof xy);
  request->x = xy[0];
  request->y = xy[1];
  txlo__SetRequestText(request, data[at + 2], length, (const uint8_t *)(data + at + 4), element,
                       itype);
  *present = 1;
  return 0;
}

void txlo_LayoutCurrentText(MSG_ID *status)
{
  *status = 0;
  const txlo_TextRequest *r = &txlo_CurrentText;
  static uint8_t buffer[TXLO_TEXT_BUFFER];
  int32_t two_byte = r->bytes_per_char >= 2;
  int32_t length = r->length < 0 ? 0 : r->length > TXLO_TEXT_BYTES ? TXLO_TEXT_BYTES : r->length;
  memset(buffer, 0, sizeof buffer);
  memcpy(buffer, r->text, (size_t)length);

  txlo_TextCell cell;
  cell.height = r->height;
  cell.width = r->width;
  cell.gap = r->spacing1 - r->width;
  cell.line_gap = r->spacing2 - r->height;
  cell.x = r->x;
  cell.y = r->y;
  cell.slant = r->slant;
  cell.rotation = r->rotation;
  cell.field_width = 0.0;
  txlo_TextLayoutState state;
  memset(&state, 0, sizeof state);
  state.last = two_byte ? (length - 1) / 2 : length - 1;
  if (length == 0) state.last = -1;
  state.field_count = r->words[0];
  state.horizontal = r->words[1];
  state.vertical = r->words[2];
  state.justification = r->words[3];
  txlo_LayoutText(buffer, &state, two_byte, &cell);
}

/* A single-precision word of element data. */
static double txlo__Real(const int32_t *data, int32_t index)
{
  float f;
  memcpy(&f, data + index, sizeof f);
  return (double)f;
}

/* The common work of the two text handlers; variant takes the next
** symbol variable text in place of the element's own. */
static void txlo__OutText(int32_t space, int32_t element, int variant, txlo_Records *records,
                          MSG_ID *status)
{
  *status = 0;
  txlo_MadeRecords.count = 0;
  /* One buffer for every text element: a text handler never runs inside
  ** another, and a 16 KB block taken and given back per element would be
  ** cut up by the element's small records, so that the heap grew by the
  ** whole block for every element. */
  static int32_t data[ZV_MAX_ELEMENT_WORDS];
  /* Only ZV_buget writes it: the clear beyond each element stops at the
  ** longest one before. */
  static const bool registered = (zvacc_RegisterElementBuffer(data), true);
  (void)registered;
  int32_t itype = 0;
  int32_t mode = txl_Options.element_mode ? txl_Options.element_mode : 1;
  if (txlo_GetElement(mode, space, element, &itype, data, 1400) != 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  const int32_t *d = data;

  /* Layer, line type and colour: line type 1, the element's pen. */
  int32_t attr = txlo_ElementPart(d, 1, 8);
  if (attr < 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  txlo_Attributes a;
  txlo_ReadPenAttributes(1, attr, d, &a, status);
  if (*status) return;
  a.line_style = 1;
  txlo_ApplyPenOverride(&a, status);
  txl_EntityHeader header;
  txlo__FillHeader(&header, a.line_style, a.pen);

  txlo_TextRequest *r = &txlo_CurrentText;
  memset(r, 0, sizeof *r);
  int32_t present = 0;
  *status = txlo_ReadTextPart(d, element, itype, r, &present);
  if (*status) return;
  if (variant && txlo_VariableTextNext < txlo_VariableTextCount && txlo_VariableTexts) {
    const txlo_VariableText *v = &txlo_VariableTexts[txlo_VariableTextNext++];
    int32_t length = v->length < 0 ? 0 : v->length > TXLO_VARIABLE_TEXT ? TXLO_VARIABLE_TEXT : v->length;
    txlo__SetRequestText(r, v->bytes_per_char, length, v->text, element, itype);
  }

  int32_t p = txlo_ElementPart(d, 6, 14);
  if (p < 0) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  double values[9] = {r->x, r->y};
  for (int i = 0; i < 7; i++) values[2 + i] = txlo__Real(d, p + i);
  for (double v : values)
    if (!std::isfinite(v)) {
      txlo_NoteAccess("a value of the text's placement is not a finite number");
      *status = TXLO_ST_ACCESS;
      return;
    }
  txlo_ApplyViewScale(2, values);
  txl_ScaleToUnits(2, values);
  double lengths[5] = {values[2], values[3], values[4], values[5], values[8]};
  txl_ScaleToUnits(5, lengths);
  r->x = values[0];
  r->y = values[1];
  r->height = lengths[0];
  r->width = lengths[1];
  r->spacing1 = lengths[2];
  r->spacing2 = lengths[3];
  r->rotation = values[6];
  r->slant = values[7];
  r->further_length = lengths[4];
  for (int i = 0; i < 7; i++) r->words[i] = d[p + 7 + i];
  if (r->words[3] == 4)
    msg_IssuePrint(MSG_F_DISCARD, TXLO_FILLED_TEXT, MSG_WARNING, (int)element, (int)itype,
                   txlo_KindNames[TXLO_TEXT_KIND]);

  if (present) {
    MSG_ID st = 0;
    txlo_LayoutCurrentText(&st);
  }
  txlo_TakeMadeRecords(records, status);
}

void txlo_OutText(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo__OutText(*space, *element, 0, records, status);
}

void txlo_OutTextVariant(int32_t *space, int32_t *element, txlo_Records *records,
                         MSG_ID *status)
{
  txlo__OutText(*space, *element, 1, records, status);
}

void txlo_RegisterTextHandlers(void)
{
  txlo_SetHandler(1400, txlo_OutText);
  txlo_SetHandler(1404, txlo_OutTextVariant);
  txlo_SetHandler(1560, txlo_OutText);
}
