/*
** otext_rules.cpp -- the groups of a Kavro string that draw lines around
** their characters: underlines and overlines, rectangle and table frames
** with their column separators, the six-cornered frame, and the tick
** mark.  Each lays its contents out through the engine's own walk in both
** passes and draws only when emitting.
*/
#include "output/otext_int.h"

#include <algorithm>
#include <cmath>

// Draws the rules, frames and ticks of a string around characters that other routines place. A
// group routine starts the walk just past its opening code and draws only once the walk is back,
// since the extent of the contents is not known earlier. Pen, box and position move alike whether
// or not mode->emit is set, so what was measured fits what is emitted. Open rules are shared
// through txlo_RuleCount and the bits of mode->marks, set by codes 4 and 6 and cleared by 5 and 7;
// mode->frame tells the later line spacing which frame came last.
void txlo_RuleMark(int32_t *marks, int32_t code)
{
  switch (code) {
  case 4: *marks |= TXLO_MARK_UNDERLINE; break;
  case 5: *marks &= ~TXLO_MARK_UNDERLINE; break;
  case 6: *marks |= TXLO_MARK_OVERLINE; break;
  case 7: *marks &= ~TXLO_MARK_OVERLINE; break;
  default: break;
  }
}

void txlo_TextRule(TXLO_TEXT_ARGS)
{
  int32_t code = txlo_TextCharAt(buffer, *position, two_byte);
  int32_t k = code == 4 ? 0 : 1;
  double start = *pen_x;
  // Rules of one kind can nest, but mode->marks has a single bit for each kind. The count lets the
  // end of an inner rule set the bit again for the outer one.
  txlo_RuleCount[k]++;
  txlo_RuleMark(&mode->marks, code);

  txlo_TextBox group;
  txlo_SetTextBox(&group, *pen_x, *pen_y);
  txlo__GroupEnd end = {code + 1, 0, 0, nullptr, nullptr};
  int32_t pos = *position + 1;
  // Only the closing code clears the mark. At a restart the walk leaves pos one before it, so that
  // the caller's own step lands on the restart code.
  if (txlo__WalkGroup(buffer, &group, cell, pen_x, pen_y, &pos, state, mode, two_byte, &end) ==
      TXLO_END_CLOSED)
    txlo_RuleMark(&mode->marks, code + 1);
  if (txlo_RuleCount[k] > 0) txlo_RuleCount[k]--;
  if (txlo_RuleCount[k] > 0) txlo_RuleMark(&mode->marks, code);   /* an outer one is open */

  // After several lines the pen stands at the end of the last one, which may be short. With a
  // pitch of 10 from 0, lines of 5 and 2 characters give group.right 50 and pen 20, so the rule
  // and the next character go by 50.
  double right = std::max(group.right, *pen_x);
  if (mode->emit) {
    double y = k == 0 ? group.bottom - cell->height / 2.0 : group.top + cell->height / 2.0;
    txlo_EmitTextLine(start, y, right - cell->gap, y, cell);
  }
  group.right = right;
  txlo_MergeTextBox(box, &group);
  *pen_x = right;
  *position = pos;
}

/* Column separators of one frame group. */
typedef struct txlo__Separators {
  int32_t code;
  int32_t count;
  double x[TXLO_MAX_SEPARATORS];
} txlo__Separators;

static int txlo__SeparatorHook(void *data, int32_t code, TXLO_TEXT_ARGS)
{
  (void)buffer; (void)box; (void)pen_y; (void)position; (void)state; (void)mode; (void)two_byte;
  if (code != TXLO_CODE_SEPARATOR) return 0;
  txlo__Separators *s = (txlo__Separators *)data;
  // With width 8, gap 2 and the pen at 20, code 29 puts the line at 19, inside the gap, and takes
  // no cell; the other frames put it at 24 and move the pen to 30.
  double x = s->code == 29 ? *pen_x - cell->gap / 2.0 : *pen_x + cell->width / 2.0;
  // Separators past the limit are not drawn but still take their cell.
  if (s->count < TXLO_MAX_SEPARATORS) s->x[s->count++] = x;
  if (s->code != 29) *pen_x += cell->width + cell->gap;
  return 1;
}

/* Horizontal offset of a frame edge's ends for the slant. */
static double txlo__SlantOffset(const txlo_TextCell *cell, double top, double bottom)
{
  // Half the lean goes to each end, the top by +s and the bottom by -s, so an edge turns about its
  // middle.
  return cell->slant == 0.0 ? 0.0 : (top - bottom) / 2.0 * std::tan(cell->slant);
}

/* One frame corner of the text frame, into the drawing. */
static void txlo__Corner(const txlo_TextCell *cell, int32_t mode, double x, double y)
{
  double at[2];
  txlo_TextPoint(cell, x, y, at);
  // Mode 1 begins the outline, 2 goes on and 3 ends it on the first corner again, which closes it.
  txlo_EmitFrameVertex(mode, at[0], at[1]);
}

void txlo_DrawTextFrame(const txlo_TextCell *cell, double left, double right, double top,
                        double bottom)
{
  double s = txlo__SlantOffset(cell, top, bottom);
  txlo__Corner(cell, 1, left + s, top);
  txlo__Corner(cell, 2, left - s, bottom);
  txlo__Corner(cell, 2, right - s, bottom);
  txlo__Corner(cell, 2, right + s, top);
  txlo__Corner(cell, 3, left + s, top);
}

void txlo_DrawFrameSeparator(const txlo_TextCell *cell, double x, double top, double bottom)
{
  double s = txlo__SlantOffset(cell, top, bottom);
  txlo_EmitTextLine(x + s, top, x - s, bottom, cell);
}

void txlo_DrawHexFrame(const txlo_TextCell *cell, double left, double right, double top,
                       double bottom)
{
  double middle = (bottom + top) / 2.0, c = cell->width / 2.0;
  double s = txlo__SlantOffset(cell, top, bottom);
  // The two side corners lie at middle height, where the slant shifts nothing, so they take no s.
  txlo__Corner(cell, 1, left, middle);
  txlo__Corner(cell, 2, left + c + s, top);
  txlo__Corner(cell, 2, right - c + s, top);
  txlo__Corner(cell, 2, right, middle);
  txlo__Corner(cell, 2, right - c - s, bottom);
  txlo__Corner(cell, 2, left + c - s, bottom);
  txlo__Corner(cell, 3, left, middle);
}

void txlo_TextFrame(TXLO_TEXT_ARGS)
{
  int32_t code = txlo_TextCharAt(buffer, *position, two_byte);
  double w = cell->width, g = cell->gap, h = cell->height;
  double left;
  if (code == 29) {
    left = *pen_x - g / 2.0;
  } else {
    left = *pen_x + w / 2.0;
    *pen_x += w + g;
  }
  txlo__Separators seps;
  seps.code = code;
  seps.count = 0;
  txlo_TextBox group;
  txlo_SetTextBox(&group, *pen_x, *pen_y);
  txlo__GroupEnd end = {31, 0, 0, txlo__SeparatorHook, &seps};
  int32_t pos = *position + 1;
  txlo__WalkGroup(buffer, &group, cell, pen_x, pen_y, &pos, state, mode, two_byte, &end);

  double right = code == 29 ? *pen_x - g / 2.0 : *pen_x + w / 2.0;
  // For height 10 and one line at y 0, code 28 gives edges at 15 and -5, the others at 12.5 and
  // -2.5.
  double m = code == 28 ? 0.5 : 0.25;
  double top = group.top + h * m, bottom = group.bottom - h * m;
  if (mode->emit) {
    txlo_DrawTextFrame(cell, left, right, top, bottom);
    for (int32_t i = 0; i < seps.count; i++) txlo_DrawFrameSeparator(cell, seps.x[i], top, bottom);
  }
  *pen_x = code == 29 ? right + g / 2.0 : right + w / 2.0 + g;
  // Width 8, gap 2 and three characters from 0 under code 24 bring the pen to 50, here 52;
  // txlo_MeasureText then takes two gaps off, leaving 48, the end of the closing cell.
  if (pos >= state->last) *pen_x += g;   /* the frame closes the text */
  // The box must hold the frame's edges: txlo_NewTextLine stacks lines by it, and two frames of
  // one kind on successive lines then share an edge.
  group.top = std::max(group.top, top);
  group.bottom = std::min(group.bottom, bottom);
  txlo_MergeTextBox(box, &group);
  // Set after the walk, so an outer frame replaces the code a nested one left.
  mode->frame = code;
  *position = pos;
}

void txlo_TextHexFrame(TXLO_TEXT_ARGS)
{
  double w = cell->width, g = cell->gap, h = cell->height;
  double left = *pen_x + w / 2.0;
  *pen_x += w + g;
  txlo_TextBox group;
  txlo_SetTextBox(&group, *pen_x, *pen_y);
  txlo__GroupEnd end = {26, 0, 0, nullptr, nullptr};
  int32_t pos = *position + 1;
  txlo__WalkGroup(buffer, &group, cell, pen_x, pen_y, &pos, state, mode, two_byte, &end);

  double contents_right = std::max(group.right, *pen_x);
  double bottom = group.bottom - h / 2.0, top = group.top + h / 2.0;
  double right = contents_right + w / 2.0;
  if (mode->emit) txlo_DrawHexFrame(cell, left, right, top, bottom);
  group.top = std::max(group.top, top);
  group.bottom = std::min(group.bottom, bottom);
  txlo_MergeTextBox(box, &group);
  *pen_x = contents_right + w + g;
  if (pos >= state->last) *pen_x += g;
  mode->frame = 25;
  *position = pos;
}

void txlo_TextTick(TXLO_TEXT_ARGS)
{
  (void)buffer; (void)position; (void)state; (void)two_byte;
  double w = cell->width, h = cell->height, g = cell->gap;
  if (mode->emit) {
    static const uint8_t apostrophe[1] = {'\''};
    double at[2];
    txlo_TextPoint(cell, *pen_x, *pen_y, at);
    // The apostrophe is a one-byte string of its own, hence the 0 even in a two-byte text.
    txlo_EmitText(at[0], at[1], apostrophe, 1, h, w + g, cell, 0);
    txlo_EmitTextLine(*pen_x + 0.6 * w, *pen_y + 0.45 * h, *pen_x + w, *pen_y + 0.45 * h, cell);
  }
  box->top = std::max(box->top, *pen_y + h);
  box->right = std::max(box->right, *pen_x + w + g);
  *pen_x += w + g;
}
