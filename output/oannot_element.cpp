/*
** oannot_element.cpp -- the annotation element handlers: arrows and
** multi-arrows, balloons, deltas and composite deltas, and textlines.
** Each reads its element, takes layer, line type and colour by the
** policy (line type 1, the element's pen), draws its lines, circles and
** arrowheads through the shared builders and hands its text to the text
** layout engine.
*/
#include "output/oannot_int.h"

#include <cmath>
#include <vector>

#include "output/txlo_geom_int.h"
#include "output/txlo_text.h"
#include "platform/zvacc1/zvacc1.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

/* One element of a handler call: its words and the starts of its parts. */
typedef struct txlo_AnnotElement {
  const int32_t *data;
  int32_t itype;
  int32_t geom;      /* 0-based start of the geometry part */
} txlo_AnnotElement;

/* Reads the element with the handler's call code, checks that the
** geometry part holds geom_words words, and sets the current-header set
** from line type 1 and the element's pen (after the inherited override).
** 0 or 10. */
static MSG_ID txlo__ReadAnnotation(int32_t space, int32_t element, int32_t call,
                                   int32_t geom_words, txlo_AnnotElement *e)
{
  /* One buffer for the handlers: a composite delta copies what it needs
  ** before it dispatches the elements it lists. */
  static int32_t words[ZV_MAX_ELEMENT_WORDS];
  /* Only ZV_buget writes it (see zvacc_RegisterElementBuffer). */
  static const bool registered = (zvacc_RegisterElementBuffer(words), true);
  (void)registered;
  int32_t mode = txl_Options.element_mode ? txl_Options.element_mode : 1;
  e->data = words;
  e->itype = 0;
  if (txlo_GetElement(mode, space, element, &e->itype, words, call) != 0) return TXLO_ST_ACCESS;
  int32_t attr = txlo_ElementPart(words, 1, 8);
  e->geom = txlo_ElementPart(words, 2, geom_words);
  if (attr < 0 || e->geom < 0) return TXLO_ST_ACCESS;
  txlo_Attributes a;
  MSG_ID st = 0;
  txlo_ReadPenAttributes(1, attr, words, &a, &st);
  if (st) return st;
  a.line_style = 1;
  txlo_ApplyPenOverride(&a, &st);
  txl_EntityHeader header;
  txlo__FillHeader(&header, a.line_style, a.pen);
  return 0;
}

/* n values of the geometry part from word `from` on, widened; false when
** one is not finite. */
static bool txlo__Reals(const txlo_AnnotElement *e, int32_t from, int32_t n, double *out)
{
  for (int32_t i = 0; i < n; i++) {
    float f;
    memcpy(&f, e->data + e->geom + from + i, sizeof f);
    if (!std::isfinite(f)) {
      txlo_NoteAccess("word %d is not a finite number", (int)(e->geom + from + i + 1));
      return false;
    }
    out[i] = f;
  }
  return true;
}

/* The element's text into the current text request with the placement of
** the annotation kinds: insertion point view-scaled, sizes and rotation
** from the text parameters (ZV_gettp1), the alignment given.  *present 0
** when the element has no text.  0 or 10. */
static MSG_ID txlo__ReadAnnotationText(int32_t space, int32_t element,
                                       const txlo_AnnotElement *e, int32_t horizontal,
                                       int32_t vertical, int keep_rotation, int32_t *present)
{
  txlo_TextRequest *r = &txlo_CurrentText;
  memset(r, 0, sizeof *r);
  MSG_ID st = txlo_ReadTextPart(e->data, element, e->itype, r, present);
  if (st || !*present) return st;
  double xy[2] = {r->x, r->y};
  txlo_ApplyViewScale(2, xy);
  r->x = xy[0];
  r->y = xy[1];
  double rotation = 0.0, slant = 0.0;
  if (ZV_gettp1(space, element, &r->height, &r->width, &r->spacing1, &r->spacing2, &rotation,
                &slant) != 0)
    return TXLO_ST_ACCESS;
  r->rotation = keep_rotation ? rotation : 0.0;
  r->slant = 0.0;
  for (double v : {r->x, r->y, r->height, r->width, r->spacing1, r->spacing2, r->rotation})
    if (!std::isfinite(v)) return TXLO_ST_ACCESS;
  r->words[0] = 0;
  r->words[1] = horizontal;
  r->words[2] = vertical;
  r->words[3] = 0;
  return 0;
}

static void txlo__Line(const double a[2], const double b[2], MSG_ID *status)
{
  double s[3] = {a[0], a[1], 0.0}, t[3] = {b[0], b[1], 0.0};
  txlo_AddMemberLine(s, t, status);
}

MSG_ID txlo__ReadArrowPairs(const int32_t *data, int32_t geom, std::vector<double> *values)
{
  values->clear();
  if (geom < 0 || geom + 2 > ZV_MAX_ELEMENT_WORDS) return TXLO_ST_ACCESS;
  int32_t n = txlo_ElementCount(data, geom, 2, 4, ZV_MAX_ELEMENT_WORDS);
  if (n < 0) return TXLO_ST_ACCESS;
  values->resize((size_t)n * 4);
  for (size_t i = 0; i < values->size(); i++) {
    float f;
    memcpy(&f, data + geom + 2 + i, sizeof f);
    if (!std::isfinite(f)) {
      txlo_NoteAccess("word %d is not a finite number", (int)(geom + 2 + i + 1));
      return TXLO_ST_ACCESS;
    }
    (*values)[i] = f;
  }
  return 0;
}

MSG_ID txlo__ReadMemberList(const int32_t *data, std::vector<int32_t> *members)
{
  members->clear();
  int32_t part = txlo_ElementPart(data, 6, 2);
  if (part < 0 && data[5] <= 1) {
    txlo_ClearAccessNote(); /* no member list: none to read */
    return 0;
  }
  if (part < 0) return TXLO_ST_ACCESS;
  int32_t count = data[part], first = data[part + 1];
  if (count < 0 || count > ZV_MAX_ELEMENT_WORDS) return TXLO_ST_ACCESS;
  if (count == 0) return 0;
  if (first < 2 || (int64_t)first - 1 + count > ZV_MAX_ELEMENT_WORDS) return TXLO_ST_ACCESS;
  members->assign(data + first - 1, data + first - 1 + count);
  return 0;
}

/* The handler's end: the made records into its list. */
static void txlo__Finish(txlo_Records *records, MSG_ID *status)
{
  MSG_ID st = 0;
  txlo_TakeMadeRecords(records, &st);
  if (*status == 0) *status = st;
}

void txlo_OutTextline(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_MadeRecords.count = 0;
  txlo_AnnotElement e;
  *status = txlo__ReadAnnotation(*space, *element, 1530, 11, &e);
  if (*status) return;
  double v[11];
  if (!txlo__Reals(&e, 0, 4, v) || !txlo__Reals(&e, 7, 4, v + 7)) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  txlo_ApplyViewScale(4, v);
  txlo_ApplyViewScale(4, v + 7);
  const double p1[2] = {v[0], v[1]}, p2[2] = {v[2], v[3]};
  const double p3[2] = {v[7], v[8]}, p4[2] = {v[9], v[10]};
  int32_t present = 0;
  *status = txlo__ReadAnnotationText(*space, *element, &e, 0, 2, 0, &present);
  if (*status) return;
  txlo__Line(p1, p3, status);
  if (*status == 0) txlo__Line(p4, p2, status);
  if (*status == 0 && present) {
    double degrees = 0.0, radians = 0.0;
    txl_LineAngle(p1, p2, &degrees, &radians, 0.001);
    txlo_CurrentText.rotation = degrees * TXLO_RAD_PER_DEG;
    txlo_LayoutCurrentText(status);
  }
  txlo__Finish(records, status);
}

void txlo_OutBalloon(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_MadeRecords.count = 0;
  txlo_AnnotElement e;
  *status = txlo__ReadAnnotation(*space, *element, 1520, 3, &e);
  if (*status) return;
  double v[3];
  if (!txlo__Reals(&e, 0, 3, v)) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  txlo_ApplyViewScale(3, v);
  int32_t present = 0;
  *status = txlo__ReadAnnotationText(*space, *element, &e, 2, 2, 1, &present);
  if (*status) return;
  txlo_AddMemberCircle(v, v[2], status);
  if (*status == 0 && present) txlo_LayoutCurrentText(status);
  txlo__Finish(records, status);
}

/* The delta's point and text; with members, the composite's list of
** subordinate elements (checked before anything is made).  The text is
** laid out.  0, 10 or 20. */
static MSG_ID txlo__DeltaStart(int32_t space, int32_t element, int32_t call,
                               txlo_AnnotElement *e, double point[2],
                               std::vector<int32_t> *members)
{
  MSG_ID st = txlo__ReadAnnotation(space, element, call, 2, e);
  if (st) return st;
  if (!txlo__Reals(e, 0, 2, point)) return TXLO_ST_ACCESS;
  txlo_ApplyViewScale(2, point);
  /* The members are copied out before the dispatcher reads other
  ** elements. */
  if (members && (st = txlo__ReadMemberList(e->data, members)) != 0) return st;
  int32_t present = 0;
  st = txlo__ReadAnnotationText(space, element, e, 2, 2, 1, &present);
  if (st == 0 && present) txlo_LayoutCurrentText(&st);
  return st;
}

void txlo_OutDelta(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_MadeRecords.count = 0;
  txlo_AnnotElement e;
  double point[2];
  *status = txlo__DeltaStart(*space, *element, 1510, &e, point, nullptr);
  if (*status) return;
  txlo_AddDeltaOutline(point, txlo_Context.upi, status);
  txlo__Finish(records, status);
}

void txlo_OutCompositeDelta(int32_t *space, int32_t *element, txlo_Records *records,
                            MSG_ID *status)
{
  *status = txlo_EnterComposite(*element, ZV_biityp(*space, *element));
  if (*status) return;
  txlo_MadeRecords.count = 0;
  txlo_AnnotElement e;
  double point[2];
  std::vector<int32_t> members;
  *status = txlo__DeltaStart(*space, *element, 1511, &e, point, &members);
  /* The text's records are this element's; the members' are their own.
  ** The members change the current-header set: the outline takes the
  ** delta's own again. */
  if (*status == 0) txlo__Finish(records, status);
  char layer[TXLO_LAYER_LEN], ltype[TXLO_LAYER_LEN];
  memcpy(layer, txlo_HeaderLayer, sizeof layer);
  memcpy(ltype, txlo_HeaderLineType, sizeof ltype);
  int32_t colour = txlo_HeaderColour;
  for (size_t i = 0; i < members.size() && *status == 0; i++) {
    int32_t member = members[i];
    txlo_DispatchElement(space, &member, status);
  }
  if (*status == 0) {
    memcpy(txlo_HeaderLayer, layer, sizeof layer);
    memcpy(txlo_HeaderLineType, ltype, sizeof ltype);
    txlo_HeaderColour = colour;
    txlo_MadeRecords.count = 0;
    txlo_AddDeltaOutline(point, txlo_Context.upi, status);
    txlo__Finish(records, status);
  }
  txlo_LeaveComposite();
}

void txlo_OutArrow(int32_t *space, int32_t *element, txlo_Records *records, MSG_ID *status)
{
  txlo_MadeRecords.count = 0;
  txlo_AnnotElement e;
  *status = txlo__ReadAnnotation(*space, *element, 1500, 6, &e);
  if (*status) return;
  double v[6];
  if (!txlo__Reals(&e, 0, 6, v)) {
    *status = TXLO_ST_ACCESS;
    return;
  }
  txlo_ApplyViewScale(6, v);
  double p1[2] = {v[0], v[1]}, p2[2] = {v[2], v[3]}, p3[2] = {v[4], v[5]};
  int32_t present = 0;
  *status = txlo__ReadAnnotationText(*space, *element, &e, 0, 2, 1, &present);
  if (*status) return;
  const txlo_TextRequest *r = &txlo_CurrentText;
  if (present && r->x < p3[0]) {
    /* A text left of the arrow's end: the shoulder ends where the text
    ** does, or at the knee when that lies further right. */
    double w = p3[0] + r->length * r->spacing1;
    if (p2[0] > w) p3[0] = w;
    else if (p2[0] > p3[0]) p3[0] = p2[0];
  }
  txlo__Line(p1, p2, status);
  if (*status == 0 && txl_DiffersBeyondTol(0.05, 2, p2, p3)) txlo__Line(p2, p3, status);
  if (*status == 0) txlo_AddArrowhead(p1, p2, status);
  if (*status == 0 && present) txlo_LayoutCurrentText(status);
  txlo__Finish(records, status);
}

void txlo_OutMultiArrow(int32_t *space, int32_t *element, txlo_Records *records,
                        MSG_ID *status)
{
  txlo_MadeRecords.count = 0;
  txlo_AnnotElement e;
  *status = txlo__ReadAnnotation(*space, *element, 1502, 2, &e);
  if (*status) return;
  std::vector<double> v;
  *status = txlo__ReadArrowPairs(e.data, e.geom, &v);
  if (*status) return;
  int32_t n = (int32_t)(v.size() / 4);
  txlo_ApplyViewScale(4 * n, v.data());
  for (int32_t i = 0; i < n && *status == 0; i++) {
    const double *p = &v[(size_t)i * 4], *q = p + 2;
    txlo__Line(p, q, status);
    if (*status == 0) txlo_AddArrowhead(p, q, status);
  }
  txlo__Finish(records, status);
}

void txlo_RegisterAnnotationHandlers(void)
{
  txlo_SetHandler(1220, txlo_OutTriangle);
  txlo_SetHandler(1230, txlo_OutRivet);
  txlo_SetHandler(1240, txlo_OutSectionArrow);
  txlo_SetHandler(1500, txlo_OutArrow);
  txlo_SetHandler(1501, txlo_OutArrow);
  txlo_SetHandler(1502, txlo_OutMultiArrow);
  txlo_SetHandler(1510, txlo_OutDelta);
  txlo_SetHandler(1511, txlo_OutCompositeDelta);
  txlo_SetHandler(1520, txlo_OutBalloon);
  txlo_SetHandler(1521, txlo_OutBalloon);
  txlo_SetHandler(1530, txlo_OutTextline);
}
