/*
** txli_textelem.cpp -- Kavro text elements (1400) from TEXT records, the
** lines of MTEXT records and the ATTRIBs of an insert, with the user
** attribute (1100) that keeps an ATTRIB's tag and value on its ditto.
*/
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/txli_int.h"
#include "translator/txl_options.h"

namespace {

constexpr double kDegree = M_PI / 180.0;
/* Words an element of one text line takes at most: the text (at most
** TXLI_TEXT_MAX bytes) and its parameters, or the MTEXT layout to word 112. */
constexpr size_t kTextWords = 128;
static_assert(13 + TXLI_TEXT_MAX / 4 + 1 + 14 <= kTextWords, "text element words");

/* Running number of the user attributes of the run. */
int32_t txli__attribute_number = 0;
/* The number of the translators' own marks (the names of views and
** details, clip frames): both directions pass an attribute of it over as
** no drafter's, so a drafter's attribute never takes it. */
constexpr int32_t kMarkNumber = 32766;
/* Element lines of the MTEXT in hand. */
int32_t txli__mtext_lines = 0;

/* Writes 0-based word i of an element buffer as a single real. */
bool txli__Real(int32_t *buffer, int i, double value)
{
  float f = 0;
  if (txli_SingleReal(value, &f) != 0) return false;
  memcpy(&buffer[i], &f, 4);
  return true;
}

/* The same for a text's height, which must not round to 0 either: a
** height of 0 draws nothing, so a text scaled that small (a textscale of
** 1e-300) is told as one scaled past the largest real is. */
bool txli__Height(int32_t *buffer, int i, double value)
{
  return txli__Real(buffer, i, value) && !(value != 0.0 && (float)value == 0.0f);
}

/* Text bytes from 0-based word i, filled up to whole words; answers the
** word after them. */
int txli__Bytes(int32_t *buffer, int i, const char *text, int32_t length)
{
  int words = (length + 3) / 4;
  memset(&buffer[i], 0, (size_t)words * 4);
  memcpy(&buffer[i], text, (size_t)length);
  return i + words;
}

/* A converted text cut to what an element carries, with its warning: the
** text is filed cut, so the drafter is told the drawing file and where the
** entity (kind as DXF names it) stands. */
void txli__CutText(int32_t *length, char *text, MDA_PTR record, const char *kind)
{
  if (*length <= TXLI_TEXT_MAX) return;
  txli__TellTextCut(record, kind);
  *length = TXLI_TEXT_MAX;
  text[TXLI_TEXT_MAX] = '\0';
}

double txli__Rotation(double degrees)
{
  return (degrees > 180.0 ? degrees - 360.0 : degrees) * kDegree;
}

double txli__Slant(double degrees)
{
  return (degrees > 270.0 && degrees < 360.0 ? degrees - 360.0 : degrees) * kDegree;
}

/* Measures of a text of height H (already × textscale) and width factor f,
** in the block's own units: the text is laid out there and its points
** placed afterwards. */
struct Measures {
  double height, width, pitch, spacing;
};

Measures txli__Measures(double H, double f, double spacing_factor)
{
  return Measures{H, H * f * 0.666, H * f, H * spacing_factor + H};
}

/* The measures the element gets: scaled by the placement.  A mirrored
** placement keeps its sign for points, not for sizes. */
Measures txli__Placed(Measures m)
{
  if (txli_Placement.transform == 1) {
    m.height *= fabs((double)txli_Placement.scale_y);
    m.spacing *= fabs((double)txli_Placement.scale_y);
    m.width *= fabs((double)txli_Placement.scale_x);
    m.pitch *= fabs((double)txli_Placement.scale_x);
  }
  return m;
}

/* A text rotation in degrees (as the drawing gives it) turned by the
** placement, in radians as the element keeps it. */
double txli__PlacedRotation(double degrees)
{
  return txli_PlacedAngle(txli__Rotation(degrees));
}

/* The point through the placement transform when it is active. */
void txli__Transform(double point[2])
{
  if (txli_Placement.transform != 1) return;
  float x = (float)point[0], y = (float)point[1];
  txli_PlacePoint(&x, &y);
  point[0] = x;
  point[1] = y;
}

/* The value a text's message names when the element's real number i did
** not fit a single-precision real: 0 and 1 the point's x and y, then the
** height, width, pitch and line spacing as the element takes them, and
** the rotation and the obliquing angle in the drawing's degrees (the
** element keeps radians). */
double txli__Misfit(int i, const double point[2], const Measures &m, double rotation,
                    double oblique)
{
  const double values[8] = {point[0], point[1], m.height, m.width,
                            m.pitch,  m.spacing, rotation, oblique};
  return i >= 0 && i < 8 ? values[i] : 0.0;
}

/* The single-line text element: text block at 0-based word 9, the text
** parameters after it at an even index.  A real that does not fit gives
** TXLI_REAL_TOO_LARGE with its number (txli__Misfit) in *misfit. */
MSG_ID txli__FillText(int32_t *buffer, const txli_ElementAttributes &attr, const double point[2],
                      int32_t kind, int32_t length, const char *text, const Measures &m,
                      double rotation, double slant, const int32_t codes[3], int *misfit)
{
  /* The element ends with its text parameters, below kTextWords. */
  memset(buffer, 0, sizeof(int32_t) * kTextWords);
  buffer[0] = 7;
  buffer[4] = 10;
  buffer[6] = attr.ltype_code;
  buffer[7] = attr.word2;
  buffer[8] = attr.colour;
  buffer[11] = kind;
  buffer[12] = length;
  int n = txli__Bytes(buffer, 13, text, length);
  if (n % 2) n++;
  buffer[5] = n + 1;
  /* The sizes and angles first: a point placed from a height too large
  ** is named by that height. */
  const double reals[7] = {m.height, m.width, m.pitch, m.spacing, rotation, slant, 0.0};
  for (int i = 0; i < 7; i++)
    if (!(i == 0 ? txli__Height : txli__Real)(buffer, n + i, reals[i])) {
      *misfit = 2 + i;
      return TXLI_REAL_TOO_LARGE;
    }
  for (int i = 0; i < 2; i++)
    if (!txli__Real(buffer, 9 + i, point[i])) {
      *misfit = i;
      return TXLI_REAL_TOO_LARGE;
    }
  buffer[n + 7] = length;
  for (int i = 0; i < 3; i++) buffer[n + 8 + i] = codes[i];
  for (int i = 0; i < 3; i++) buffer[n + 11 + i] = 1;
  return 0;
}

/* The four placements of a TEXT by its vertical alignment. */
struct PlaceIn {
  double p10[2], p11[2];
  double rotation;   /* degrees */
  double g, h;
};

/* The reference point from an alignment point: a step along the text's
** direction, then one at right angles to it (up).  A text at a quarter
** turn takes its steps along the axes exactly: the step up of a text at 0
** degrees moves no x by the cosine of 90 degrees' rounding, which a DWG
** file would keep and the next trip add to. */
void txli__Row(const double from[2], const PlaceIn &in, int hj, double up, double point[2],
               int32_t codes[3])
{
  static const int32_t kCodes[3][3] = {{0, 3, 0}, {2, 3, 1}, {4, 3, 2}};
  double along = hj == 0 ? -in.g : hj == 2 ? in.g : 0.0;
  double turn = std::fmod(in.rotation, 360.0);
  if (turn < 0.0) turn += 360.0;
  double c = 1.0, s = 0.0;
  if (turn == 90.0) c = 0.0, s = 1.0;
  else if (turn == 180.0) c = -1.0;
  else if (turn == 270.0) c = 0.0, s = -1.0;
  else if (turn != 0.0) c = cos(turn * kDegree), s = sin(turn * kDegree);
  point[0] = from[0] + along * c - up * s;
  point[1] = from[1] + along * s + up * c;
  memcpy(codes, kCodes[hj], sizeof kCodes[hj]);
}

void txli_PlaceTextBaseline(const PlaceIn &in, int hj, double point[2], int32_t codes[3])
{
  switch (hj) {
  case 1: txli__Row(in.p11, in, 1, in.h * 0.5, point, codes); break;
  case 2: txli__Row(in.p11, in, 2, in.h * 0.5, point, codes); break;
  case 4: txli__Row(in.p11, in, 1, 0.0, point, codes); break;
  default: txli__Row(in.p10, in, 0, in.h * 0.5, point, codes); break;
  }
}

void txli_PlaceTextBottom(const PlaceIn &in, int hj, double point[2], int32_t codes[3])
{
  txli__Row(in.p11, in, hj, in.h * 0.8333, point, codes);
}

void txli_PlaceTextMiddle(const PlaceIn &in, int hj, double point[2], int32_t codes[3])
{
  txli__Row(in.p11, in, hj, 0.0, point, codes);
}

void txli_PlaceTextTop(const PlaceIn &in, int hj, double point[2], int32_t codes[3])
{
  txli__Row(in.p11, in, hj, -in.h * 0.5, point, codes);
}

/* The STYLE entry named name: its height and width factor; 0 when none. */
int txli__FindStyle(const char *name, double *height, double *factor)
{
  if (txli_D.current_style == MDA_NULL_PTR) return 0;
  void *rec = nullptr;
  if (mda_LockEntity(0, txli_D.current_style, &rec) != 0) return 0;
  const txl_TableRec *table = (const txl_TableRec *)rec;
  int found = 0;
  for (int32_t i = 0; i < table->count && table->entries && !found; i++) {
    void *e = nullptr;
    if (mda_LockEntity(0, table->entries[i], &e) != 0) continue;
    const txl_StyleEntry *style = (const txl_StyleEntry *)e;
    if (strncmp(style->p.name, name, TXL_ENTRY_NAME_LEN) == 0) {
      found = 1;
      *height = style->height != 0.0 ? style->height : style->last_height;
      *factor = style->width;
    }
    mda_UnlockEntity(0, table->entries[i]);
  }
  mda_UnlockEntity(0, txli_D.current_style);
  return found;
}

} // namespace

void txli_PlaceText(const txl_TextRec *text, double height, double width, double pitch,
                    double spacing, double point[2], int32_t codes[3], MSG_ID *status)
{
  (void)spacing;
  *status = 0;
  PlaceIn in;
  for (int i = 0; i < 2; i++) {
    in.p10[i] = text->insert[i] + txli_Placement.offset[i];
    in.p11[i] = text->align[i] + txli_Placement.offset[i];
  }
  in.rotation = text->rotation;
  /* The offsets from the sizes as the element keeps them (single reals),
  ** as the output direction takes them back off: a text written and read
  ** again then comes back at the point it had. */
  in.g = ((double)(float)pitch - (double)(float)width) * 0.5;
  in.h = (double)(float)height;
  int hj = text->hjust;
  switch (text->vjust) {
  case 1: case 2: case 3:
    if (hj < 0 || hj > 2) {
      txli_PlaceTextBaseline(in, 0, point, codes);
      return;
    }
    if (text->vjust == 1) txli_PlaceTextBottom(in, hj, point, codes);
    else if (text->vjust == 2) txli_PlaceTextMiddle(in, hj, point, codes);
    else txli_PlaceTextTop(in, hj, point, codes);
    return;
  default:
    txli_PlaceTextBaseline(in, hj, point, codes);
    return;
  }
}

void txli_BuildTextElement(const txl_EntityHeader *entity, const txl_TextRec *text,
                           int32_t *buffer, int32_t *skip, MDA_PTR record, MSG_ID *status)
{
  *status = 0;
  *skip = 0;
  txli_ElementAttributes attr;
  txli_InitElementAttributes(&attr, status);
  txli_ResolveColour(entity->colour, entity->layer, &attr.colour);

  const Measures local = txli__Measures(text->height * txl_Options.textscale, text->width, 0.2);
  const Measures m = txli__Placed(local);
  double point[2];
  int32_t codes[3];
  txli_PlaceText(text, local.height, local.width, local.pitch, local.spacing, point, codes, status);
  txli__Transform(point);

  char converted[TXLI_TEXT_BUF];
  int32_t kind = 1, length = 0;
  txli_ConvertTextString(text->value, converted, &kind, &length, status, TXL_FAM_TEXT);
  *status = 0;
  txli__CutText(&length, converted, record, "TEXT");
  if (length < 1) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ZERO_LENGTH, MSG_WARNING, "Text", (int)record);
    txli_CountDropped(record, "Text", "their texts are empty");
    *skip = 1;
    return;
  }
  int misfit = 0;
  MSG_ID st = txli__FillText(buffer, attr, point, kind, length, converted, m,
                             txli__PlacedRotation(text->rotation), txli__Slant(text->oblique),
                             codes, &misfit);
  if (st != 0) {
    txli_RejectReal(record, TXL_RT(TXL_FAM_TEXT, 0),
                    txli__Misfit(misfit, point, m, text->rotation, text->oblique));
    *skip = 1;
  }
}

void txli_BuildAttributeText(const txl_AttribRec *attrib, int32_t space, int32_t *element,
                             int32_t show, MDA_PTR record, MSG_ID *status)
{
  *status = 0;
  char converted[TXLI_TEXT_BUF];
  int32_t kind = 1, length = 0;
  txli_ConvertTextString(attrib->value, converted, &kind, &length, status, TXL_FAM_ATTRIB);
  *status = 0;
  txli__CutText(&length, converted, record, "ATTRIB");
  if (length < 1) return;   /* an empty value shows nothing */
  /* Reading mirrored in the plan (its generation flags as
  ** txli__TextInPlan left them), as a TEXT may: filed at its place with
  ** its string, read forward, and told as such a TEXT is. */
  if (attrib->generation != 0) txli__TellMirrored(attrib->p, "Attrib", "ATTRIB");

  txli_ElementAttributes attr;
  txli_InitElementAttributes(&attr, status);
  txli_ResolveColour(attrib->p.eh.colour, attrib->p.eh.layer, &attr.colour);
  const Measures local = txli__Measures(attrib->height * txl_Options.textscale, attrib->xscale, 0.2);
  const Measures m = txli__Placed(local);

  /* Placed by its horizontal and vertical alignments (groups 72 and 74)
  ** as a TEXT is by its 72 and 73. */
  txl_TextRec place{};
  memcpy(place.insert, attrib->insert, sizeof place.insert);
  memcpy(place.align, attrib->align, sizeof place.align);
  place.rotation = attrib->rotation;
  place.hjust = attrib->hjust;
  place.vjust = attrib->vjust;
  double point[2];
  int32_t codes[3];
  txli_PlaceText(&place, local.height, local.width, local.pitch, local.spacing, point, codes,
                 status);
  txli__Transform(point);

  int32_t buffer[ZV_MAX_ELEMENT_WORDS];
  int misfit = 0;
  if (txli__FillText(buffer, attr, point, kind, length, converted, m,
                     txli__PlacedRotation(attrib->rotation), txli__Slant(attrib->oblique),
                     codes, &misfit) != 0) {
    txli_RejectReal(record, TXL_RT(TXL_FAM_ATTRIB, 0),
                    txli__Misfit(misfit, point, m, attrib->rotation, attrib->oblique));
    return;
  }
  if (attrib->flags & 1) show = TXLI_INVISIBLE;
  txli_AddElement(space, 1400, buffer, element, 35, show, record, status);
}

/* The form the output direction writes a user attribute in: tag "ZUA_"
** and six digits (the element), value six digits (the attribute number),
** a blank and the text.  True, with number and text, for that form. */
static bool txli__OwnUserAttribute(const char *tag, const char *value, int32_t *number,
                                   std::string *text)
{
  auto digits = [](const char *s) {
    for (int i = 0; i < 6; i++)
      if (s[i] < '0' || s[i] > '9') return false;
    return true;
  };
  if (strlen(tag) != 10 || strncmp(tag, "ZUA_", 4) != 0 || !digits(tag + 4)) return false;
  if (strlen(value) < 7 || !digits(value) || value[6] != ' ') return false;
  *number = (int32_t)strtol(std::string(value, 6).c_str(), nullptr, 10);
  *text = value + 7;
  return true;
}

void txli_AddAttribute(MDA_PTR record, int32_t space, int32_t *element,
                       txli_AttributeTally *tally, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  MSG_ID st = mda_LockEntity(0, record, &rec);
  if (st != 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, "Attribute", (int)record);
    txli_IssueEntityStop("Attribute", record, st);
    *status = -1;
    return;
  }
  txl_AttribRec attrib = *(const txl_AttribRec *)rec;   /* flips stay local */
  int32_t ditto = *element;
  int32_t show = 0;
  txli_EntityShowState(&attrib.p.eh, &show, status);
  if (show == TXLI_FROZEN && txli__Is(txl_Options.frozenlayers, "NO")) {
    mda_UnlockEntity(0, record);
    return;
  }
  /* Its points and direction as the plan shows them, as a TEXT's. */
  const bool tilted = txli__TextInPlan(attrib.p.eh, attrib.hjust, attrib.insert, attrib.align,
                                       &attrib.rotation, &attrib.generation);
  const char *tag = attrib.tag ? attrib.tag : "";
  const char *value = attrib.value ? attrib.value : "";
  size_t tag_len = strlen(tag), value_len = strlen(value);
  if (tag_len + value_len + 9 > 1024) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_TEXT_TOO_LONG, MSG_WARNING, (int)record);
    mda_UnlockEntity(0, record);
    txli_CountDropped(record, "Attrib", "their tags and values together are longer than an element holds");
    return;
  }
  int32_t number = 0;
  std::string text;
  const bool own = (attrib.flags & 1) && txli__OwnUserAttribute(tag, value, &number, &text);
  if (!own) text = "TAG_" + std::string(tag) + "_TEXT_" + value;
  int32_t buffer[ZV_MAX_ELEMENT_WORDS] = {0};
  buffer[0] = 7;
  buffer[3] = 9;
  buffer[4] = 11;
  buffer[7] = 1;
  if (!own && ++txli__attribute_number == kMarkNumber) ++txli__attribute_number;
  buffer[9] = own ? number : txli__attribute_number;
  buffer[12] = 1;
  buffer[13] = (int32_t)text.size();
  int after = txli__Bytes(buffer, 14, text.data(), (int32_t)text.size());
  buffer[8] = after + 1;
  buffer[after] = 1;
  buffer[after + 1] = ditto;
  int32_t made = 0;
  if (ditto != 0 && tally->held >= ZV_MAX_ATTRIBUTES) {
    /* The element is full: the store would refuse the attribute.  What
    ** the drawing shows of it, its text, is filed; the insert tells the
    ** count once. */
    tally->refused++;
  } else {
    txli_AddElement(space, 1100, buffer, &made, 16, show, record, status);
    if (made != 0 && !txli_D.model_full) tally->held++;
  }
  if (*status == 0 && !txli_D.model_full && !own) {
    if (tilted) txli__CountTilted(record, "Attrib");
    txli_BuildAttributeText(&attrib, space, &made, show, record, status);
  }
  mda_UnlockEntity(0, record);
  *element = ditto;
}

/* ---- MTEXT ------------------------------------------------------------------ */

namespace {

struct MtextLine {
  int32_t kind;
  std::string bytes;
};

/* The underline and overline a piece of Kavro text leaves open. */
void txli__OpenRules(const std::string &text, bool *ul, bool *ol)
{
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\\') i++;   /* an escape: the next byte is a glyph */
    else if (text[i] == 4 || text[i] == 5) *ul = text[i] == 4;
    else if (text[i] == 6 || text[i] == 7) *ol = text[i] == 6;
  }
}

/* Cuts one converted paragraph into element lines: at the last space once
** a line reaches limit characters (a word longer than the reference width
** stays whole, as the drawing shows it), and at 255 bytes at the last
** space, or hard where the line has none, never inside an escape.  An
** underline or overline open at a cut closes at the line's end (within
** the 255 bytes) and opens again on the next line.  A NUL (a non-breaking
** space) is no place to cut; it is written as a blank. */
void txli_WrapMtextLine(const std::string &text, int32_t limit, std::vector<MtextLine> &lines)
{
  const size_t kLine = 255;
  const size_t first = lines.size();
  bool ul = false, ol = false;   /* open at the line's end */
  std::string line;
  size_t last_space = std::string::npos;
  /* A line of its own: its open rules closed; the codes that open them
  ** again on the next line are answered. */
  auto flush = [&](std::string piece) {
    bool u = false, o = false;
    txli__OpenRules(piece, &u, &o);
    if (u) piece.push_back('\x05');
    if (o) piece.push_back('\x07');
    for (char &ch : piece)
      if (ch == '\0') ch = ' ';
    lines.push_back({1, piece});
    std::string open;
    if (u) open.push_back('\x04');
    if (o) open.push_back('\x06');
    return open;
  };
  auto split = [&]() {
    std::string rest = line.substr(last_space + 1);
    line = flush(line.substr(0, last_space)) + rest;
    last_space = line.rfind(' ');
  };
  for (size_t i = 0; i < text.size(); i++) {
    size_t unit = text[i] == '\\' && i + 1 < text.size() ? 2 : 1;
    if (line.size() + unit + ul + ol > kLine) {
      if (last_space != std::string::npos) split();
      else line = flush(line);
    }
    if (limit >= 1 && (int64_t)line.size() >= limit && last_space != std::string::npos)
      split();
    if (text[i] == ' ') last_space = line.size();
    if (unit == 1 && text[i] >= 4 && text[i] <= 7) (text[i] < 6 ? ul : ol) = text[i] % 2 == 0;
    line.append(text, i, unit);
    i += unit - 1;
  }
  if (!line.empty() || lines.size() == first) flush(line);   /* an empty paragraph is a line */
}

/* Position and codes of element line n of the count an MTEXT makes.  The
** attachment point is a corner, side or centre of the MTEXT's lines as the
** drawing lays them out: the top of the first line's capitals, the middle
** of the whole, or the last baseline, a line pitch of 5/3 of the height
** (the drawing's single "3-on-5" spacing) times the MTEXT's line spacing
** factor apart (a factor of 0 or one that is no number, as a record made
** without it holds, is 1), and the left end, middle
** or right end of a line.  Each line becomes an element of its own whose
** reference point, by the codes it gets, stands where the output direction
** takes it back off: half a character gap before the line's first glyph,
** and half a line gap above its capitals (top), at its middle, or half a
** line gap below its baseline (bottom).  The offsets use the sizes as the
** element keeps them (single reals), so a line written and read again
** comes back at the point it had. */
void txli_PlaceMtextLine(const txl_MtextRec *mtext, int32_t n, int32_t count, const Measures &m,
                         double angle, double point[2], int32_t codes[3])
{
  int a = mtext->attachment >= 1 && mtext->attachment <= 9 ? mtext->attachment : 1;
  int column = (a - 1) % 3, row = (a - 1) / 3;
  codes[0] = column == 0 ? 0 : column == 1 ? 2 : 4;
  codes[1] = row == 0 ? 4 : row == 1 ? 2 : 0;
  codes[2] = column;
  const double gap = (double)(float)m.pitch - (double)(float)m.width;
  const double line_gap = (double)(float)m.spacing - (double)(float)m.height;
  const double factor = mtext->line_spacing > 0.0 && std::isfinite(mtext->line_spacing)
                            ? mtext->line_spacing
                            : 1.0;
  const double pitch = m.height * 5.0 / 3.0 * factor;
  /* The reference point above the attachment point. */
  double up = 0.0;
  switch (row) {
  case 0: up = line_gap * 0.5 - n * pitch; break;
  case 1: up = ((count - 1) * 0.5 - n) * pitch; break;
  default: up = (count - 1 - n) * pitch - line_gap * 0.5; break;
  }
  const double along = -gap * 0.5;
  const double c = cos(angle), s = sin(angle);
  point[0] = mtext->insert[0] + txli_Placement.offset[0] + along * c - up * s;
  point[1] = mtext->insert[1] + txli_Placement.offset[1] + along * s + up * c;
  txli__Transform(point);
}

} // namespace

void txli_AddMtextLines(const txl_EntityHeader *entity, const txl_MtextRec *mtext,
                        int32_t *buffer, int32_t *skip, int32_t space, int32_t *element,
                        int32_t show, MDA_PTR record, MSG_ID *status)
{
  *status = 0;
  *skip = 0;
  /* The MTEXT's own height is the one drawn; its style's (fixed, else last
  ** used) stands in only for a height of 0. */
  double H = 0.0, factor = 1.0;
  if (!txli__FindStyle(mtext->style, &H, &factor) || H == 0.0) {
    H = mtext->height;
    if (H == 0.0) factor = 1.0;
  } else if (mtext->height > 0.0) {
    H = mtext->height;
  }
  const Measures local = txli__Measures(H * txl_Options.textscale, factor, 0.666);
  const Measures m = txli__Placed(local);

  /* Every piece converted before anything is added: an MTEXT goes in
  ** whole or not at all.  The chunks of drawing text are joined before
  ** their codes are read (a code may span two chunks); a chunk in the
  ** round-trip form this system writes is a line of its own. */
  std::vector<MtextLine> lines;
  std::string pending;
  int32_t limit = 257;
  if (mtext->width != 0.0 && local.pitch > 0.0) {
    double n = mtext->width / local.pitch;
    /* A width narrower than one character still holds one word a line. */
    limit = n >= 257.0 ? 257 : n < 1.0 ? 1 : (int32_t)n;
  }
  auto wrap = [&]() {
    if (pending.empty()) return;
    std::vector<std::string> paragraphs;
    txli__ConvertMtext(pending.c_str(), &paragraphs);
    for (const std::string &p : paragraphs) txli_WrapMtextLine(p, limit, lines);
    pending.clear();
  };
  char converted[TXLI_TEXT_BUF];
  for (int32_t i = 0; i < mtext->chunk_count && mtext->chunks; i++) {
    char chunk[TXL_MTEXT_CHUNK + 1];
    memcpy(chunk, mtext->chunks[i], TXL_MTEXT_CHUNK);
    chunk[TXL_MTEXT_CHUNK] = '\0';
    if ((unsigned char)chunk[0] != 0x02 || chunk[1] != '%') {
      pending += chunk;
      continue;
    }
    wrap();
    int32_t kind = 1, length = 0;
    txli_ConvertTextString(chunk, converted, &kind, &length, status, TXL_FAM_MTEXT);
    *status = 0;
    txli__CutText(&length, converted, record, "MTEXT");
    lines.push_back({kind, std::string(converted, (size_t)std::max(length, 0))});
  }
  wrap();
  bool words = false;
  for (const MtextLine &line : lines) words = words || !line.bytes.empty();
  if (!words) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ZERO_LENGTH, MSG_WARNING, "Mtext", (int)record);
    txli_CountDropped(record, "Mtext", "their texts are empty");
    *skip = 1;
    return;
  }

  const double *d = mtext->xdir;
  double angle = 0.0;
  if (d[0] != 0.0) {
    angle = atan(d[1] / d[0]);
    if (d[0] < 0.0) angle += d[1] >= 0.0 ? M_PI : -M_PI;
  } else if (d[1] != 0.0) {
    angle = d[1] > 0.0 ? M_PI / 2 : -M_PI / 2;
  }

  txli_ElementAttributes attr;
  txli_InitElementAttributes(&attr, status);
  txli_ResolveColour(entity->colour, entity->layer, &attr.colour);
  for (const MtextLine &line : lines) {
    if (*status != 0 || txli_D.model_full) break;
    double point[2];
    int32_t codes[3];
    txli_PlaceMtextLine(mtext, txli__mtext_lines, (int32_t)lines.size(), local, angle, point,
                        codes);
    txli__mtext_lines++;
    int32_t length = (int32_t)line.bytes.size();
    if (length < 1) continue;   /* an empty paragraph only moves the next line */
    memset(buffer, 0, sizeof(int32_t) * kTextWords);
    buffer[0] = 15;
    buffer[4] = 25;
    buffer[5] = 100;
    buffer[14] = attr.ltype_code;
    buffer[15] = attr.word2;
    buffer[16] = attr.colour;
    buffer[26] = line.kind;
    buffer[27] = length;
    txli__Bytes(buffer, 28, line.bytes.data(), length);
    const double reals[7] = {m.height, m.width, m.pitch, m.spacing, txli_PlacedAngle(angle),
                             0.0, 0.0};
    int misfit = -1;
    for (int i = 0; i < 7 && misfit < 0; i++)
      if (!(i == 0 ? txli__Height : txli__Real)(buffer, 99 + i, reals[i])) misfit = 2 + i;
    for (int i = 0; i < 2 && misfit < 0; i++)
      if (!txli__Real(buffer, 24 + i, point[i])) misfit = i;
    if (misfit >= 0) {
      txli_RejectReal(record, TXL_RT(TXL_FAM_MTEXT, 0),
                      txli__Misfit(misfit, point, m, angle / kDegree, 0.0));
      *skip = 1;
      return;
    }
    buffer[106] = length;
    for (int i = 0; i < 3; i++) buffer[107 + i] = codes[i];
    for (int i = 0; i < 3; i++) buffer[110 + i] = 1;
    txli_AddElement(space, 1400, buffer, element, 35, show, record, status);
  }
}

/* The MTEXT line counter back to the first line (the MTEXT handler). */
void txli__ResetMtextLines(void)
{
  txli__mtext_lines = 0;
}
