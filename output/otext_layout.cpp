/*
** otext_layout.cpp -- the layout of a prepared Kavro string: the driver
** with its measuring and emitting passes, runs, new lines, blocks,
** literals and restarts, line justification and the alignment offsets.
** Every construct is handled by one routine used by both passes; the pass
** mode decides whether records are made.
*/
#include "output/otext_int.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int32_t txlo_RuleCount[2];

/* ---- Boxes, cells and points ------------------------------------------------ */

void txlo_SetTextBox(txlo_TextBox *box, double x, double y)
{
  box->left = box->right = x;
  box->top = box->bottom = box->first = box->last = y;
}

void txlo_MergeTextBox(txlo_TextBox *into, const txlo_TextBox *from)
{
  into->left = std::min(into->left, from->left);
  into->bottom = std::min(into->bottom, from->bottom);
  into->right = std::max(into->right, from->right);
  into->top = std::max(into->top, from->top);
}

void txlo_ScaleTextCell(txlo_TextCell *cell, double factor)
{
  cell->height *= factor;
  cell->width *= factor;
  cell->gap *= factor;
  cell->line_gap *= factor;
}

void txlo_ToPolar(double x, double y, double rotation, double *angle, double *radius)
{
  const double two_pi = 2.0 * std::numbers::pi;
  double a;
  if (x == 0.0)
    a = rotation + (y >= 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0);
  else
    a = std::atan2(y, x) + rotation;
  a = std::fmod(a, two_pi);
  if (a < 0.0) a += two_pi;
  *angle = a;
  *radius = std::hypot(x, y);
}

void txlo_TextPoint(const txlo_TextCell *cell, double x, double y, double out[2])
{
  if (cell->rotation == 0.0) {
    out[0] = cell->x + x;
    out[1] = cell->y + y;
    return;
  }
  double a, r;
  txlo_ToPolar(x, y, cell->rotation, &a, &r);
  out[0] = cell->x + r * std::cos(a);
  out[1] = cell->y + r * std::sin(a);
}

/* ---- Runs and the code dispatch ------------------------------------------------ */

void txlo_PlaceRun(TXLO_TEXT_ARGS)
{
  /* The run: printable characters and escapes (a backslash and the
  ** character after it, which takes the cell; the backslash takes none),
  ** from the position on.  An escape does not end the run: "C:\\TEMP"
  ** is one TEXT.  A last backslash, with nothing after it, stands for
  ** nothing. */
  int32_t start = *position, stop = txlo__LastPosition(state);
  int32_t end = start - 1, kept = start - 1, cells = 0;
  for (int32_t p = start; p <= stop;) {
    int32_t at = p;
    if (txlo_IsTextControl(txlo_TextCharAt(buffer, p, two_byte), buffer, p, two_byte)) {
      if (txlo_TextCharAt(buffer, p, two_byte) != TXLO_CODE_LITERAL || p + 1 > stop) break;
      at = p + 1;
    }
    /* Blanks at the run's end draw nothing and are not written: a value
    ** that ended in them would come back without them. */
    if (!txlo_IsBlankCell(buffer, at, two_byte)) kept = at;
    cells++;
    end = at;
    p = at + 1;
  }
  if (cells == 0) return;   /* *position stays on the lone backslash */
  double pitch = cell->width + cell->gap;
  /* A run of blanks alone draws nothing and is written as nothing, as a
     text of blanks alone is, every time: the NUL cell of a trailing "$"
     and the blank the "$" became are blanks too. */
  if (mode->emit && kept >= start) {
    double at[2];
    txlo_TextPoint(cell, *pen_x, *pen_y, at);
    txlo_EmitText(at[0], at[1], buffer + (size_t)start * (two_byte ? 2 : 1), kept - start + 1,
                  cell->height, pitch, cell, two_byte);
  }
  box->top = std::max(box->top, *pen_y + cell->height);
  box->right = std::max(box->right, *pen_x + cells * pitch);
  *pen_x += cells * pitch;
  *position = end;
}

void txlo_DispatchTextCode(TXLO_TEXT_ARGS, int32_t code)
{
  switch (code) {
  case 1: case 16: case 17: case TXLO_CODE_HALF_BLOCK:
    txlo_TextBlock(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte);
    break;
  case 4: case 6:
    txlo_TextRule(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte);
    break;
  case 24: case 28: case 29:
    txlo_TextFrame(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte);
    break;
  case 25:
    txlo_TextHexFrame(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte);
    break;
  case TXLO_CODE_NEW_LINE:
    txlo_NewTextLine(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte);
    break;
  case TXLO_CODE_LITERAL:
    txlo_TextLiteral(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte);
    break;
  case TXLO_CODE_TICK:
    txlo_TextTick(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte);
    break;
  default:
    break;   /* closing codes outside their groups, 30 outside a frame ... */
  }
}

int32_t txlo__WalkGroup(TXLO_TEXT_ARGS, const txlo__GroupEnd *end)
{
  for (; *position <= txlo__LastPosition(state); (*position)++) {
    if (mode->stopped) return TXLO_END_STOP;
    int32_t c = txlo_TextCharAt(buffer, *position, two_byte);
    if (!txlo_IsTextControl(c, buffer, *position, two_byte)) {
      txlo_PlaceRun(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte);
      continue;
    }
    if (c == TXLO_CODE_RESTART) {
      (*position)--;
      return TXLO_END_RESTART;
    }
    if (mode->line_only && c == TXLO_CODE_NEW_LINE) {
      mode->stopped = 1;
      return TXLO_END_STOP;
    }
    if (c == end->close1 || c == end->close2) return TXLO_END_CLOSED;
    if (end->bracket && c == TXLO_CODE_HALF_BLOCK) {
      /* A "[" cannot open a block inside a block: it closes this one. */
      if (two_byte)
        buffer[2 * *position + 1] = TXLO_CODE_CLOSE_BLOCK;
      else
        buffer[*position] = TXLO_CODE_CLOSE_BLOCK;
      return TXLO_END_CLOSED;
    }
    if (end->hook && end->hook(end->data, c, buffer, box, cell, pen_x, pen_y, position, state,
                               mode, two_byte))
      continue;
    txlo_DispatchTextCode(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte, c);
  }
  if (mode->stopped) return TXLO_END_STOP;
  *position = txlo__LastPosition(state);
  return TXLO_END_LAST;
}

/* ---- Measuring -------------------------------------------------------------------- */

/* The top of a box at its start: a text or line that opens with a reduced
** block starts lower; the restart's own measure starts empty. */
static double txlo__TopFactor(const uint8_t *buffer, int32_t start, int32_t last, int32_t two_byte)
{
  if (start < 0 || start > last) return 1.0;
  int32_t v = txlo_TextCharAt(buffer, start, two_byte);
  if (!txlo_IsTextControl(v, buffer, start, two_byte)) return 1.0;
  if (v == 1 || v == 17) return 0.75;
  if (v == TXLO_CODE_HALF_BLOCK) return 0.5;
  if (v == TXLO_CODE_RESTART) return 0.0;
  return 1.0;
}

void txlo_MeasureLine(uint8_t *buffer, txlo_TextBox *box, const txlo_TextCell *cell,
                      double pen_x, double pen_y, int32_t start,
                      const txlo_TextLayoutState *state, const txlo_TextPassMode *mode,
                      int32_t two_byte)
{
  txlo_TextPassMode m = {0, mode ? mode->block : 0, mode ? mode->marks : 0,
                         mode ? mode->frame : 0, 1, 0};
  txlo_TextCell c = *cell;
  txlo_TextLayoutState st = *state;
  txlo_TextBox line;
  txlo_SetTextBox(&line, pen_x, pen_y);
  txlo__GroupEnd end = {};
  if (m.block) {
    end.close1 = 22;
    end.close2 = TXLO_CODE_CLOSE_BLOCK;
  }
  double x = pen_x, y = pen_y;
  int32_t pos = start;
  txlo__WalkGroup(buffer, &line, &c, &x, &y, &pos, &st, &m, two_byte, &end);
  line.right = std::max(line.right, x);
  txlo_MergeTextBox(box, &line);
}

void txlo_TextAlignOffset(const txlo_TextCell *cell, const txlo_TextBox *box, double *dx,
                          double *dy, const txlo_TextLayoutState *state)
{
  switch (state->horizontal) {
  case 0: *dx = cell->gap / 2.0; break;
  case 1: *dx = -cell->width / 2.0; break;
  case 2: *dx = -box->right / 2.0; break;
  case 3: *dx = -box->right + cell->width / 2.0; break;
  case 4: *dx = -box->right - cell->gap / 2.0; break;
  default: *dx = 0.0; break;
  }
  switch (state->vertical) {
  case 0: *dy = -box->bottom + cell->line_gap / 2.0; break;
  case 1: *dy = -box->last - cell->height / 2.0; break;
  case 2: *dy = -(box->bottom + box->top) / 2.0; break;
  case 3: *dy = -box->first - cell->height / 2.0; break;
  case 4: *dy = -box->top - cell->line_gap / 2.0; break;
  case 5: *dy = -box->bottom + cell->line_gap; break;
  case 6: *dy = -box->top - cell->line_gap; break;
  default: *dy = 0.0; break;
  }
}

int32_t txlo_MeasureText(uint8_t *buffer, txlo_TextBox *box, const txlo_TextCell *cell,
                         double *pen_x, double *pen_y, int32_t start,
                         const txlo_TextLayoutState *state, int32_t two_byte)
{
  txlo_TextCell c = *cell;
  txlo_TextLayoutState st = *state;
  txlo_SetTextBox(box, *pen_x, *pen_y);
  box->top = *pen_y + c.height * txlo__TopFactor(buffer, start, st.last, two_byte);

  /* Mirrored sizes are measured as plain ones; the signs come back below. */
  int flip_h = (c.height < 0.0 || c.line_gap < 0.0) && c.height + c.line_gap < 0.0;
  int flip_w = (c.width < 0.0 || c.gap < 0.0) && c.width + c.gap < 0.0;
  if (flip_h) {
    c.height = -c.height;
    c.line_gap = -c.line_gap;
  }
  if (flip_w) {
    c.width = -c.width;
    c.gap = -c.gap;
  }

  txlo_TextPassMode mode = {0, 0, 0, 0, 0, 0};
  double x = *pen_x, y = *pen_y;
  txlo_TextBox kept = *box;
  int restarted = 0;
  int32_t after = 0;
  for (int32_t pos = start; pos <= txlo__LastPosition(&st); pos++) {
    int32_t v = txlo_TextCharAt(buffer, pos, two_byte);
    if (!txlo_IsTextControl(v, buffer, pos, two_byte)) {
      txlo_PlaceRun(buffer, box, &c, &x, &y, &pos, &st, &mode, two_byte);
    } else if (v == TXLO_CODE_RESTART) {
      box->right = std::max(box->right, x);
      x = box->left;
      if (!restarted) kept = *box;
      restarted = 1;
      after = pos + 1;
    } else {
      txlo_DispatchTextCode(buffer, box, &c, &x, &y, &pos, &st, &mode, two_byte, v);
    }
  }

  box->right = std::max(box->right, x) - c.gap;
  if (!st.dollar_end && (mode.frame == 24 || mode.frame == 25 || mode.frame == 28))
    box->right -= c.gap;
  if (st.justification == 3 && st.field_count > 0)
    box->right = st.field_count * (c.width + c.gap) - c.gap;
  if (restarted) {
    box->top = kept.top;
    box->bottom = kept.bottom;
    box->first = kept.first;
    box->last = kept.last;
  }
  double dx, dy;
  txlo_TextAlignOffset(&c, box, &dx, &dy, &st);
  if (flip_w) box->right = -box->right;
  if (flip_h) {
    box->top = -box->top;
    box->bottom = -box->bottom;
    box->first = -box->first;
    box->last = -box->last;
  }
  *pen_x = dx;
  *pen_y = dy;
  return after;
}

void txlo_JustifyLine(double *pen_x, const txlo_TextBox *line, txlo_TextCell *cell,
                      const txlo_TextLayoutState *state)
{
  double field = cell->field_width;
  double lw = line->right - line->left - cell->gap;
  switch (state->justification) {
  case 1:
    *pen_x += (field - lw) / 2.0;
    break;
  case 2:
    *pen_x += field - lw;
    break;
  case 3: {
    /* The slack goes into the gaps of the line; a one-character line, or
    ** a pitch of 0, has none to take it. */
    double pitch = cell->width + cell->gap;
    if (!(lw > cell->width) || pitch == 0.0) break;
    double gaps = (lw - cell->width) / pitch;
    if (gaps == 0.0 || !std::isfinite(gaps)) break;
    double gap = (field - lw) / gaps + cell->gap;
    if (std::isfinite(gap)) cell->gap = gap;
    break;
  }
  default:
    break;
  }
}

/* ---- New lines, blocks, literals, restarts ------------------------------------------ */

/* Kind of the line from position on: 1 framed by 24 or 29, 2 by 28 or a
** six-cornered frame outside a frame, 0 plain. */
static int32_t txlo__LineKind(const uint8_t *buffer, int32_t position, int32_t last,
                              int32_t two_byte)
{
  int32_t kind = 0, open = 0;
  for (int32_t p = position; p <= last && p <= TXLO_TEXT_LAST - 1; p++) {
    if (txlo_IsEscapedChar(buffer, p, two_byte)) continue;
    int32_t v = txlo_TextCharAt(buffer, p, two_byte);
    if (!txlo_IsTextControl(v, buffer, p, two_byte)) continue;
    if (v == TXLO_CODE_NEW_LINE) break;
    if (v == 24 || v == 29) {
      kind = 1;
      open = 1;
    } else if ((v == 25 && !open) || v == 28) {
      return 2;
    } else if (v == 31) {
      open = 0;
    }
  }
  return kind;
}

void txlo_NewTextLine(TXLO_TEXT_ARGS)
{
  if (mode->line_only) {
    mode->stopped = 1;
    return;
  }
  int32_t next = *position + 1;
  txlo_TextBox ahead;
  txlo_SetTextBox(&ahead, 0.0, 0.0);
  if (next <= txlo__LastPosition(state))
    txlo_MeasureLine(buffer, &ahead, cell, 0.0, 0.0, next, state, mode, two_byte);
  int32_t kind = txlo__LineKind(buffer, next, state->last, two_byte);
  int32_t now = mode->frame == 29 || mode->frame == 24 ? 1
              : mode->frame == 28 || mode->frame == 25 ? 2 : 0;
  double s = cell->line_gap;
  if (kind != 0 && now != 0) s = kind == now ? 0.0 : cell->height / 4.0;
  double y = box->bottom - ahead.top - s;
  *pen_x = box->left;
  *pen_y = y;
  box->bottom = std::min(box->bottom, y);
  box->last = y;
}

/* Lines of a code-17 block: each starts centred in the block's width. */
typedef struct txlo__Centring {
  double start;   /* pen x at the block's start */
  double right;   /* the block's right */
} txlo__Centring;

static void txlo__CentreLine(const txlo__Centring *c, uint8_t *buffer, const txlo_TextCell *cell,
                             double *pen_x, double pen_y, int32_t from,
                             const txlo_TextLayoutState *state, const txlo_TextPassMode *mode,
                             int32_t two_byte)
{
  txlo_TextBox line;
  txlo_SetTextBox(&line, *pen_x, pen_y);
  txlo_MeasureLine(buffer, &line, cell, *pen_x, pen_y, from, state, mode, two_byte);
  *pen_x = (c->start + c->right) / 2.0 - (line.right - line.left) / 2.0;
}

static int txlo__CentringHook(void *data, int32_t code, TXLO_TEXT_ARGS)
{
  if (code != TXLO_CODE_NEW_LINE) return 0;
  txlo_NewTextLine(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte);
  if (!mode->stopped)
    txlo__CentreLine((const txlo__Centring *)data, buffer, cell, pen_x, *pen_y, *position + 1,
                     state, mode, two_byte);
  return 1;
}

void txlo_TextBlock(TXLO_TEXT_ARGS)
{
  int32_t code = txlo_TextCharAt(buffer, *position, two_byte);
  double factor = code == TXLO_CODE_HALF_BLOCK ? 0.5 : code == 16 ? 1.0 : 0.75;
  double advance = code == TXLO_CODE_HALF_BLOCK ? 0.5 : code == 16 ? 0.0 : 0.25;
  txlo_TextCell inner = *cell;
  txlo_ScaleTextCell(&inner, factor);
  double x0 = *pen_x, y0 = *pen_y;
  txlo__GroupEnd end = {22, TXLO_CODE_CLOSE_BLOCK, 1, nullptr, nullptr};

  /* Measure: the block's box and the largest right it reaches. */
  int32_t emit = mode->emit, block = mode->block;
  mode->emit = 0;
  mode->block = 2;
  txlo_TextBox inner_box;
  txlo_SetTextBox(&inner_box, x0, y0);
  double x = x0, y = y0;
  int32_t pos = *position + 1;
  txlo__WalkGroup(buffer, &inner_box, &inner, &x, &y, &pos, state, mode, two_byte, &end);
  inner_box.right = std::max(inner_box.right, x);
  double right = inner_box.right;
  double o = (cell->height / 2.0 + inner_box.first) - (inner_box.bottom + inner_box.top) / 2.0;
  inner_box.top += o;
  inner_box.bottom += o;
  inner_box.first += o;
  inner_box.last += o;
  mode->emit = emit;

  if (emit && !mode->stopped) {
    txlo_TextBox scratch;
    double ex = x0, ey = y0 + o;
    txlo_SetTextBox(&scratch, ex, ey);
    int32_t p = *position + 1;
    txlo__Centring centring = {x0, right};
    if (code == 17) {
      txlo__CentreLine(&centring, buffer, &inner, &ex, ey, p, state, mode, two_byte);
      end.hook = txlo__CentringHook;
      end.data = &centring;
    }
    txlo__WalkGroup(buffer, &scratch, &inner, &ex, &ey, &p, state, mode, two_byte, &end);
  }
  mode->block = block;
  *position = pos;
  *pen_x = right + cell->gap * advance;
  *pen_y = y0;
  txlo_MergeTextBox(box, &inner_box);
}

void txlo_TextLiteral(TXLO_TEXT_ARGS)
{
  /* The escape starts a run that goes on past it (a last "\" stands for
  ** nothing). */
  txlo_PlaceRun(buffer, box, cell, pen_x, pen_y, position, state, mode, two_byte);
}

void txlo_TextRestart(TXLO_TEXT_ARGS)
{
  (void)mode;
  state->vertical = state->vertical == 5 ? 6 : 4;
  double remembered = cell->field_width;
  cell->field_width = 0.0;
  txlo_TextBox rest;
  double x = 0.0, y = 0.0;
  txlo_MeasureText(buffer, &rest, cell, &x, &y, *position, state, two_byte);
  cell->field_width = std::max(rest.right - rest.left, remembered);
  double left = std::min(rest.left, box->left);
  *pen_x = left;
  *pen_y = y;
  txlo_SetTextBox(box, *pen_x, *pen_y);
}

/* ---- The driver -------------------------------------------------------------------- */

/* Measures the line from position at the pen and justifies it. */
static void txlo__JustifyFrom(uint8_t *buffer, txlo_TextCell *cell, double *pen_x, double pen_y,
                              int32_t position, const txlo_TextLayoutState *state,
                              const txlo_TextPassMode *mode, int32_t two_byte)
{
  if (state->justification == 3) cell->gap = 0.0;
  txlo_TextBox line;
  txlo_SetTextBox(&line, *pen_x, pen_y);
  if (position <= txlo__LastPosition(state))
    txlo_MeasureLine(buffer, &line, cell, *pen_x, pen_y, position, state, mode, two_byte);
  txlo_JustifyLine(pen_x, &line, cell, state);
}

void txlo_LayoutText(uint8_t *buffer, txlo_TextLayoutState *state, int32_t two_byte,
                     txlo_TextCell *cell)
{
  txlo_RuleCount[0] = txlo_RuleCount[1] = 0;
  if (state->justification == 4) state->justification = 0;   /* filled: laid out as none */
  state->terminated = 0;
  state->dollar_end = 0;

  /* Preparation: trailing blanks, a trailing "$", the escape scan. */
  int32_t stored = std::min(state->last, (int32_t)TXLO_TEXT_LAST);
  int32_t last = stored;
  while (last >= 0 && txlo_IsBlankCell(buffer, last, two_byte)) last--;
  if (last < 0) return;
  if (txlo__IsCodeAt(buffer, last, two_byte, TXLO_CODE_NEW_LINE) &&
      !txlo_IsEscapedChar(buffer, last, two_byte)) {
    if (two_byte)
      buffer[2 * last + 1] = ' ';
    else
      buffer[last] = ' ';
    last++;
    state->dollar_end = 1;
    state->terminated = last > stored;
  }
  txlo_ScanTextEscapes(&last, buffer, two_byte);
  state->last = last;
  if (last < 0) return;

  /* Measuring pass: the box and the aligned start. */
  txlo_TextBox box;
  double pen_x = 0.0, pen_y = 0.0;
  txlo_MeasureText(buffer, &box, cell, &pen_x, &pen_y, 0, state, two_byte);
  cell->field_width = box.right - box.left;
  double line_start = pen_x;
  txlo_TextPassMode mode = {1, 0, 0, 0, 0, 0};
  if (state->justification != 0)
    txlo__JustifyFrom(buffer, cell, &pen_x, pen_y, 0, state, &mode, two_byte);

  /* Emitting pass. */
  txlo_SetTextBox(&box, pen_x, pen_y);
  box.top = pen_y + cell->height * txlo__TopFactor(buffer, 0, state->last, two_byte);
  for (int32_t pos = 0; pos <= txlo__LastPosition(state); pos++) {
    int32_t v = txlo_TextCharAt(buffer, pos, two_byte);
    if (!txlo_IsTextControl(v, buffer, pos, two_byte)) {
      txlo_PlaceRun(buffer, &box, cell, &pen_x, &pen_y, &pos, state, &mode, two_byte);
    } else if (v == TXLO_CODE_RESTART) {
      txlo_TextRestart(buffer, &box, cell, &pen_x, &pen_y, &pos, state, &mode, two_byte);
      line_start = pen_x;
    } else {
      txlo_DispatchTextCode(buffer, &box, cell, &pen_x, &pen_y, &pos, state, &mode, two_byte, v);
      if (v == TXLO_CODE_NEW_LINE && state->justification != 0) {
        pen_x = line_start;
        txlo__JustifyFrom(buffer, cell, &pen_x, pen_y, pos + 1, state, &mode, two_byte);
      }
    }
  }
}
