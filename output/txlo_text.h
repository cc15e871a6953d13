/*
** txlo_text.h -- the text engine of the output direction: the Kavro
** character model and its layout codes, the preparation of a string, the
** two passes that measure and emit it cell by cell, the TEXT records of
** its runs, the LINE records of its rules, separators and tick marks, the
** closed POLYLINE records of its frames, and the text element handlers
** with the hand-over every text-carrying handler uses.
**
** Every record the engine makes joins the made-records list (txlo.h); the
** element handler empties the list before and takes it afterwards.
**
** Decisions taken here, once:
**  - A stored text keeps at most TXLO_TEXT_CHARS characters (positions
**    0..255): a longer one is cut after its 256th character and TXLO 44
**    is printed at level warning with the element's pointer, item type and
**    kind name.  A text length word that is negative or reaches past the
**    element's words is status 10 (reported by the dispatcher, skipped).
**    The engine's buffer keeps room after position 255, so the trailing
**    "$" step, which moves the last index one position on, stays inside.
**  - A value 0 inside the stored text is written as a blank: it would end
**    the TEXT record's value early.  The NUL cell that the trailing "$"
**    step adds ends the value ("AB$" takes four cells and writes "AB").
**  - A narrow 20 directly before an underline or overline code (4-7) is
**    removed by the escape scan: models filed by earlier versions of the
**    input direction hold that pair for the code.  Any other narrow value
**    below 32 that reaches a TEXT record (no layout code: 9-15, 18-20) is
**    written as a blank, so no control byte reaches a written TEXT.
**  - Blanks are the characters written as blanks (txlo_IsBlankCell):
**    narrow only, so a 2-byte character of another set whose low byte is
**    32 is a glyph and is kept.  The text's trailing blanks are dropped;
**    the blanks at the end of every run take their cells but are not
**    written, and a run of blanks alone writes no TEXT: a value that ended
**    in blanks, or held nothing else, would come back without them, so
**    every trip writes a text the same way.
**  - An escape (a backslash and the character after it) is part of the
**    run it stands in: the escaped character takes the cell and is written
**    as itself; the run goes on after it.  An escaped backslash escapes
**    nothing, so a text's own backslash, filed as two, is one.
**  - The width factor (41) of a zero height is 1.0.  Justification 3
**    leaves a line alone when width + gap, or the divisor of the gap
**    formula, is 0.  A text element whose origin or sizes are not finite
**    is status 10; no NaN or infinity reaches a record.
**  - The rule marks and the code of the last frame group are two words of
**    the pass mode, not one: a frame group inside an underline no longer
**    wipes the underline's mark.  A closing 5 or 7 closes the innermost
**    open group of its kind; an outer group of the same kind stays marked
**    while its nesting count is above 0.  Each rule group draws from its
**    own start x (two saved slots would let a third level of nesting draw
**    from its inner group's start).
**  - A frame group's box is widened to the frame's top and bottom edges
**    (the six-cornered frame's rule, kept for the rectangle frames too),
**    so framed lines that follow each other share their edge, as the
**    new-line spacing of frame lines expects.
**  - Each frame group keeps its own separator list (at most
**    TXLO_MAX_SEPARATORS; the rest are ignored); an inner group's
**    separators are not drawn again by the outer one.
**  - A measure of one line (the look-ahead of a new line, the lines of a
**    justified text or of a centred block) ends at the next "$" wherever
**    it stands, also inside a group that spans lines.  So no measure
**    starts another look-ahead, and a string of open groups and new lines
**    costs a bounded amount of work.
**  - The restart's measure starts on the 23 with an empty box (top 0), so
**    its vertical offset is -line gap / 2 (alignment 4) or -line gap (6).
**    The box kept for the alignment of a text with restarts is the one at
**    its first restart.
**  - A record that cannot be made (TEXT, its text memory, a rule LINE, a
**    frame POLYLINE or VERTEX) is printed at once at level fatal; the run's
**    other chunks, or the frame, are left out and the layout goes on with
**    the next run.  A frame's POLYLINE and VERTEX records are made
**    together at its last corner; when one fails none is left behind.
**  - The version-13 shift of geometric-tolerance text applies when the
**    file version is 13 and the file type is TXLO_GEOTOL_SHIFT_FILE_TYPE
**    ("DXF"), the combination whose STYLE entry "GEOTOL" uses the "gdt"
**    font; every other file gets the plain shift.
**  - The dimension-text capture is off by default (txlo_CaptureDimText
**    0); its owner sets it, takes txlo_DimText and frees it.
**  - The symbol variable-text table is empty until the symbol handler
**    fills it; txlo_OutTextVariant takes the next entry while any remain.
**  - Exact pi wherever the drafting system's angles are converted.
*/
#ifndef ZV_OUTPUT_TXLO_TEXT_H
#define ZV_OUTPUT_TXLO_TEXT_H

#include <cstdint>

#include "output/txlo.h"

/* ---- Sizes -------------------------------------------------------------- */
#define TXLO_TEXT_CHARS      256    /* character positions 0..255 */
#define TXLO_TEXT_LAST       255    /* every loop stops here */
#define TXLO_TEXT_BUFFER     2048   /* the hand-over copy, bytes */
#define TXLO_TEXT_BYTES      512    /* stored bytes kept (256 2-byte characters) */
#define TXLO_CHUNK_MAX       260    /* one TEXT value: 255 bytes and NUL, with room */
#define TXLO_MAX_SEPARATORS  128
#define TXLO_FRAME_SLOTS     20
#define TXLO_VARIABLE_TEXT   1024   /* bytes of one symbol variable text */
#define TXLO_GEOTOL_SHIFT_FILE_TYPE "DXF"

/* Layout codes (narrow characters only). */
#define TXLO_CODE_HALF_BLOCK   91   /* "[" */
#define TXLO_CODE_LITERAL      92   /* "\" */
#define TXLO_CODE_CLOSE_BLOCK  93   /* "]" */
#define TXLO_CODE_NEW_LINE     36   /* "$" */
#define TXLO_CODE_RESTART      23
#define TXLO_CODE_SEPARATOR    30
#define TXLO_CODE_TICK         192

/* ---- Engine records ------------------------------------------------------ */
/* One character cell, in drawing units (angles in radians). */
typedef struct txlo_TextCell {
  double height;
  double width;
  double gap;          /* character pitch - width */
  double line_gap;     /* line pitch - height */
  double x, y;         /* the element's origin in the drawing */
  double slant;
  double rotation;
  double field_width;  /* set by the engine */
} txlo_TextCell;

typedef struct txlo_TextLayoutState {
  int32_t last;            /* last index */
  int32_t horizontal;      /* 0..4 */
  int32_t vertical;        /* 0..6 */
  int32_t justification;   /* 0 none, 1 centred, 2 right, 3 spread, 4 filled (as 0) */
  int32_t field_count;     /* characters of the field (justification 3) */
  int32_t terminated;      /* the last index is the NUL cell of the trailing "$" */
  int32_t dollar_end;      /* the text ended with "$" */
} txlo_TextLayoutState;

#define TXLO_MARK_UNDERLINE 1
#define TXLO_MARK_OVERLINE  2

typedef struct txlo_TextPassMode {
  int32_t emit;       /* 0 measuring, 1 emitting */
  int32_t block;      /* 2 inside a block */
  int32_t marks;      /* TXLO_MARK_* of the open rules */
  int32_t frame;      /* code of the last frame group ended (24, 25, 28, 29), 0 none */
  int32_t line_only;  /* a measure of one line: its "$" ends it */
  int32_t stopped;    /* the line measure met its "$" */
} txlo_TextPassMode;

/* In the text's own frame: x along the baseline, y up. */
typedef struct txlo_TextBox {
  double left, top, right, bottom;
  double first;        /* first baseline */
  double last;         /* last baseline */
} txlo_TextBox;

/* The current text element (the text request): what a text-carrying
** handler hands to the engine through txlo_LayoutCurrentText. */
typedef struct txlo_TextRequest {
  double x, y;                       /* insertion point */
  int32_t bytes_per_char;            /* 1, or 2 and more for 2-byte text */
  int32_t length;                    /* bytes */
  uint8_t text[TXLO_TEXT_BYTES + 4];
  double height, width;
  double spacing1, spacing2;         /* character and line pitch */
  double rotation, slant;            /* radians */
  double further_length;
  int32_t words[7];                  /* field count, horizontal, vertical,
                                        justification, three not used */
} txlo_TextRequest;

extern txlo_TextRequest txlo_CurrentText;

/* Symbol variable texts (1032 bytes an entry), filled by the symbol
** handler for the symbol being translated. */
typedef struct txlo_VariableText {
  int32_t bytes_per_char;
  int32_t length;
  uint8_t text[TXLO_VARIABLE_TEXT];
} txlo_VariableText;

extern txlo_VariableText *txlo_VariableTexts;
extern int32_t txlo_VariableTextCount;
extern int32_t txlo_VariableTextNext;

/* Dimension text capture: while the flag is set and nothing is captured,
** the first chunk of the next TEXT becomes txlo_DimText (malloc). */
extern int32_t txlo_CaptureDimText;
extern char *txlo_DimText;

/* Nesting counts of the open underlines [0] and overlines [1] of the
** element in hand. */
extern int32_t txlo_RuleCount[2];

/* ---- Character model ------------------------------------------------------ */
/* These three are read for every character of every pass, so they are
** defined here, inline. */

/* Character value at a position (the low byte in 2-byte form); 0 below 0. */
inline int32_t txlo_TextCharAt(const uint8_t *buffer, int32_t position, int32_t two_byte)
{
  if (position < 0) return 0;
  return two_byte ? buffer[2 * position + 1] : buffer[position];
}

/* 1 in 1-byte form, or when the high byte is 0. */
inline int32_t txlo_IsNarrowChar(const uint8_t *buffer, int32_t position, int32_t two_byte)
{
  return !two_byte || position < 0 || buffer[2 * position] == 0;
}

/* The values of the layout codes: 1-7, 16, 17, 21-31, "$", "[", "\", "]",
** 192 and 255. */
inline bool txlo__IsCodeValue(int32_t value)
{
  if (value <= 0 || value > 255) return false;
  if (value < 32) return value <= 7 || value == 16 || value == 17 || value >= 21;
  return value == 36 || (value >= 91 && value <= 93) || value == 192 || value == 255;
}

/* 1 when the character at the position (of the value given) is a layout
** code: a narrow character of a code value. */
inline int32_t txlo_IsTextControl(int32_t value, const uint8_t *buffer, int32_t position,
                                  int32_t two_byte)
{
  return txlo__IsCodeValue(value) && txlo_IsNarrowChar(buffer, position, two_byte);
}
/* 1 when the character at the position is escaped: an odd number of
** narrow backslashes stands directly before it.  An escaped character is
** a glyph whatever its value; a backslash that is itself escaped escapes
** nothing. */
int32_t txlo_IsEscapedChar(const uint8_t *buffer, int32_t position, int32_t two_byte);
/* 1 when the character at the position is written as a blank: a narrow
** blank, 0, 255, or a value below 32 that has no glyph (all but 8, the
** diameter sign).  In 2-byte text written in the round-trip form
** (rndtext) only the blank itself is one. */
int32_t txlo_IsBlankCell(const uint8_t *buffer, int32_t position, int32_t two_byte);
/* Removes the n characters before the position; last and position drop
** by n, the freed tail becomes blanks (never past position 255). */
void txlo_RemoveTextChars(uint8_t *buffer, int32_t *last, int32_t *position, int32_t n,
                          int32_t two_byte);
/* Removes an empty pair ending at the position; the code at the position
** when it did, else 0.  *position is then left on the character before
** the next one to read. */
int32_t txlo_RemoveEmptyPair(uint8_t *buffer, int32_t *last, int32_t *position,
                             int32_t two_byte);
/* The preparation scan: escapes, bars into table groups, empty pairs.
** Decided here: an empty bar pair ("||") is removed and the scan goes on
** with what followed it, as after any other empty pair; stopping there
** would leave the rest of the text unescaped ("!" printed as "!", not as
** a degree sign) and its bars printed instead of making a table. */
void txlo_ScanTextEscapes(int32_t *last, uint8_t *buffer, int32_t two_byte);
/* Maps the characters of text from *next on (count characters in all)
** into one TEXT value (NUL-terminated, out holds TXLO_CHUNK_MAX bytes);
** *next moves past the characters used.  A narrow backslash before a
** character is an escape: it adds no byte, and the character after it is
** written as itself when it is printable ASCII (an escaped "{" is a brace,
** not the diameter sign), else as any character is.  A percent sign
** whose next written byte is a "%" is written as "%%%", the code of the
** sign itself, so that the two do not read back as a "%%" code.  The
** round-trip form carries the backslash as every other byte. */
void txlo_MapTextChunk(const uint8_t *text, int32_t count, int32_t two_byte, char *out,
                       int32_t *out_length, int32_t *next);
/* Geometric-tolerance conversion of count 2-byte characters into out
** (2 x count bytes); *converted 1 when the text is used unchanged. */
void txlo_ConvertToleranceText(const uint8_t *text, int32_t count, uint8_t *out,
                               int32_t *converted);

/* ---- Layout ---------------------------------------------------------------- */
void txlo_LayoutText(uint8_t *buffer, txlo_TextLayoutState *state, int32_t two_byte,
                     txlo_TextCell *cell);
/* The measuring pass from start with the pen at (*pen_x, *pen_y): the
** text's box, and the alignment offsets in *pen_x and *pen_y.  Returns the
** position after the last restart met, or 0. */
int32_t txlo_MeasureText(uint8_t *buffer, txlo_TextBox *box, const txlo_TextCell *cell,
                         double *pen_x, double *pen_y, int32_t start,
                         const txlo_TextLayoutState *state, int32_t two_byte);
/* Measures one line from start (the pen at pen_x, pen_y) and merges its
** box into box. */
void txlo_MeasureLine(uint8_t *buffer, txlo_TextBox *box, const txlo_TextCell *cell,
                      double pen_x, double pen_y, int32_t start,
                      const txlo_TextLayoutState *state, const txlo_TextPassMode *mode,
                      int32_t two_byte);
void txlo_JustifyLine(double *pen_x, const txlo_TextBox *line, txlo_TextCell *cell,
                      const txlo_TextLayoutState *state);
void txlo_TextAlignOffset(const txlo_TextCell *cell, const txlo_TextBox *box, double *dx,
                          double *dy, const txlo_TextLayoutState *state);

/* The handlers of the runs and codes share one argument list.  They move
** *position to the last character they used. */
#define TXLO_TEXT_ARGS                                                              \
  uint8_t *buffer, txlo_TextBox *box, txlo_TextCell *cell, double *pen_x, double *pen_y, \
      int32_t *position, txlo_TextLayoutState *state, txlo_TextPassMode *mode,       \
      int32_t two_byte
void txlo_PlaceRun(TXLO_TEXT_ARGS);
void txlo_DispatchTextCode(TXLO_TEXT_ARGS, int32_t code);
void txlo_NewTextLine(TXLO_TEXT_ARGS);
void txlo_TextBlock(TXLO_TEXT_ARGS);
void txlo_TextLiteral(TXLO_TEXT_ARGS);
void txlo_TextRestart(TXLO_TEXT_ARGS);
void txlo_TextRule(TXLO_TEXT_ARGS);
void txlo_TextFrame(TXLO_TEXT_ARGS);
void txlo_TextHexFrame(TXLO_TEXT_ARGS);
void txlo_TextTick(TXLO_TEXT_ARGS);

/* Box and cell operations. */
void txlo_SetTextBox(txlo_TextBox *box, double x, double y);
void txlo_MergeTextBox(txlo_TextBox *into, const txlo_TextBox *from);
void txlo_ScaleTextCell(txlo_TextCell *cell, double factor);
/* Polar form of (x, y) turned by rotation: angle in [0, 2 pi], radius. */
void txlo_ToPolar(double x, double y, double rotation, double *angle, double *radius);
/* A point of the text frame in the drawing. */
void txlo_TextPoint(const txlo_TextCell *cell, double x, double y, double out[2]);

/* ---- Records ----------------------------------------------------------------- */
/* The TEXT records of count characters of text at the drawing point (x, y)
** with the height and pitch given; rotation and slant from the cell. */
void txlo_EmitText(double x, double y, const uint8_t *text, int32_t count, double height,
                   double pitch, const txlo_TextCell *cell, int32_t two_byte);
/* A LINE between two points of the text frame. */
void txlo_EmitTextLine(double x1, double y1, double x2, double y2, const txlo_TextCell *cell);
/* One corner of a frame in the drawing: mode 1 first, 2 next, 3 last. */
void txlo_EmitFrameVertex(int32_t mode, double x, double y);
/* Sets (4, 6) or clears (5, 7) a rule mark. */
void txlo_RuleMark(int32_t *marks, int32_t code);
/* The closed frame through five corners of the text frame, and the
** separator lines of a rectangle frame. */
void txlo_DrawTextFrame(const txlo_TextCell *cell, double left, double right, double top,
                        double bottom);
void txlo_DrawFrameSeparator(const txlo_TextCell *cell, double x, double top, double bottom);
void txlo_DrawHexFrame(const txlo_TextCell *cell, double left, double right, double top,
                       double bottom);

/* ---- Element handlers and the hand-over ---------------------------------------- */
void txlo_OutText(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status);
void txlo_OutTextVariant(int32_t *space, int32_t *element, txlo_Records *records,
                         MSG_ID *status);
/* Enters the text handlers into the dispatch table (1400, 1404, 1560). */
void txlo_RegisterTextHandlers(void);
/* Hands txlo_CurrentText to the engine; status 0 (the engine reports its
** own failures). */
void txlo_LayoutCurrentText(MSG_ID *status);
/* Reads the text part (word 5) of element data into the request: raw
** insertion point, bytes per character, length and bytes, cut to
** TXLO_TEXT_CHARS characters with TXLO 44.  *present 0 when the element
** has no text part.  Status 0 or 10. */
MSG_ID txlo_ReadTextPart(const int32_t *data, int32_t element, int32_t itype,
                         txlo_TextRequest *request, int32_t *present);

#endif
