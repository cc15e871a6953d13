/*
** txli_dimension.cpp -- DIMENSION records: a Kavro dimension element
** (horizontal, vertical, parallel, angle, radius, diameter, ordinate) with
** its text, the drawing's dimension style in the model's dimension
** defaults, and as its parts the entities of the dimension's block, which
** is what the drawing draws for it; or those entities alone, placed at the
** dimension, when it is exploded or its type is unknown.
*/
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "translator/txl_options.h"

double txli_MeasuredValue = 0.0;

namespace {

constexpr double kRadian = M_PI / 180.0;
constexpr double kTwoPi = 2.0 * M_PI;

/* Word layout of a dimension element (1-based words). */
constexpr int32_t kAttributes = 15;
constexpr int32_t kTextBlock = 55;
constexpr int32_t kTextBytes = kTextBlock + 4;
constexpr int32_t kStyleMode = 130;
constexpr int32_t kTextMax = 256;

/* The record's seven points in the plan.  The definition point (10) and
** the measured points (13 to 16) are world points and stand as given; the
** text's middle (11) and the block's insertion point (12) are in the
** dimension's own coordinate system, which its extrusion gives. */
struct DimPoints {
  double p10[2], p11[2], p12[2], p13[2], p14[2], p15[2], p16[2];
};

DimPoints Points(const txl_DimensionRec *d)
{
  const txli__Ocs o = txli__OcsOf(d->p.eh.extrusion);
  DimPoints p;
  const double *world[5] = {d->defpoint, d->point13, d->point14, d->point15, d->point16};
  double *at[5] = {p.p10, p.p13, p.p14, p.p15, p.p16};
  for (int i = 0; i < 5; i++) {
    at[i][0] = world[i][0];
    at[i][1] = world[i][1];
  }
  txli__OcsPoint(o, d->text_mid, p.p11);
  txli__OcsPoint(o, d->block_insert, p.p12);
  return p;
}

/* The rotation of a linear dimension (degrees, in its own system) as the
** direction the plan shows it measuring along. */
double PlanAngle(const txl_DimensionRec *d)
{
  const txli__Ocs o = txli__OcsOf(d->p.eh.extrusion);
  if (o.kind == TXLI_OCS_PLAIN) return d->angle;
  double v[2];
  txli__OcsDirection(o, cos(d->angle * kRadian), sin(d->angle * kRadian), v);
  return atan2(v[1], v[0]) / kRadian;
}

int Lock(MDA_PTR p, void **rec, const char *kind, MSG_ID *status)
{
  MSG_ID st = mda_LockEntity(0, p, rec);
  if (st == 0) return 1;
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, kind, (int)p);
  txli_IssueEntityStop(kind, p, st);
  *status = -1;
  return 0;
}

void Unlock(MDA_PTR p, const char *kind, MSG_ID *status)
{
  MSG_ID st = mda_UnlockEntity(0, p);
  if (st == 0) return;
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, kind, (int)p);
  txli_IssueEntityStop(kind, p, st);
  if (*status == 0) *status = -1;
}

std::string FieldText(const char *field, size_t size)
{
  return std::string(field, strnlen(field, size));
}

/* The dimension's BLOCK: its resolved pointer, else the block of its name. */
MDA_PTR DimensionBlock(const txl_DimensionRec *d)
{
  if (d->block_ptr != MDA_NULL_PTR) return d->block_ptr;
  return txli__BlockByName(FieldText(d->block, TXL_NAME_LEN).c_str());
}

/* A real into 1-based word n of buf; 0 or TXLI_REAL_TOO_LARGE. */
MSG_ID Put(int32_t *buf, int32_t n, double v)
{
  float f = 0;
  MSG_ID st = txli_SingleReal(v, &f);
  if (st == 0) memcpy(&buf[n - 1], &f, 4);
  return st;
}

/* An angle in -pi..pi that the store's single precision keeps there: pi
** itself is stored as 3.14159274, past pi, which the output writes and
** the next trip reads as -3.1415925; the float beside it, 3.1415925,
** comes back as itself, so the second trip files what the first did.
** The turns are taken off in one step: a drawing may give an angle of
** 1e20 degrees, from which subtracting a turn at a time never ends. */
double Angle180(double a)
{
  if (!std::isfinite(a)) return a;
  a = remainder(a, kTwoPi);
  const float f = (float)a;
  if ((double)f > M_PI || (double)f < -M_PI) return (double)std::nextafter(f, 0.0f);
  return a;
}

/* A real as the store will hold it (single precision); NaN for one it
** cannot hold, which the element refuses later. */
double Held(double v)
{
  float f = 0;
  return txli_SingleReal(v, &f) == 0 ? (double)f : NAN;
}

/* The step of the store's angle word at an angle held as a word: the gap
** to the next word away from 0, 2^-22 radians near +-pi, 2^-23 near
** +-pi/2 and ever finer toward 0. */
double AngleStep(double held)
{
  const float f = fabsf((float)held);
  return (double)std::nextafter(f, HUGE_VALF) - (double)f;
}

/* The one rule for the kind of a rotated linear dimension (see
** TXLI_DIM_AXIS_WINDOW): whether the dimension, its points d apart and
** its angle held (radians, both as the store holds them), may be filed
** as measuring along the direction toward, either sense, instead of
** along its angle.  The offset across toward times the step of the angle
** word at the angle is the store's precision there; a turn within the
** window changes the length along toward by at most its 1 - cos(window),
** which is allowed beside it. */
bool MeasuresAlong(const double d[2], double held, double toward, double window)
{
  if (!(fabs(remainder(held - toward, M_PI)) <= window)) return false;
  const double along = fabs(d[0] * cos(toward) + d[1] * sin(toward));
  const double across = fabs(d[1] * cos(toward) - d[0] * sin(toward));
  const double measured = fabs(d[0] * cos(held) + d[1] * sin(held));
  const double turn = 2.0 * sin(window / 2) * sin(window / 2);
  return fabs(along - measured) <= across * AngleStep(held) + along * turn;
}

/* The text style's fixed height: the STYLE entry whose number is key. */
double StyleHeight(int32_t key)
{
  MDA_PTR table = txli_D.current_style;
  void *rec = nullptr;
  if (table == MDA_NULL_PTR || mda_LockEntity(0, table, &rec) != 0) return 0.0;
  const txl_TableRec *t = (const txl_TableRec *)rec;
  double h = 0.0;
  for (int32_t i = 0; t->entries && i < t->count; i++) {
    void *e = nullptr;
    if (mda_LockEntity(0, t->entries[i], &e) != 0) continue;
    const txl_StyleEntry *s = (const txl_StyleEntry *)e;
    bool match = s->key == key;
    if (match) h = s->height;
    mda_UnlockEntity(0, t->entries[i]);
    if (match) break;
  }
  mda_UnlockEntity(0, table);
  return std::isfinite(h) ? h : 0.0;
}

struct DimParams {
  double text_height = 0.18, scale = 1.0, extension = 0.18, style_height = 0.0;
};

/* The drawing's dimension style for the record: DIMSTYLE entry, header,
** then the record's own extended-data overrides. */
DimParams StyleParams(const txl_DimensionRec *d)
{
  DimParams p;
  std::string want = FieldText(d->style, TXL_NAME_LEN);
  bool from_table = false;
  void *rec = nullptr;
  MDA_PTR table = txli_D.current_dimstyle;
  if (table != MDA_NULL_PTR && mda_LockEntity(0, table, &rec) == 0) {
    const txl_TableRec *t = (const txl_TableRec *)rec;
    int32_t pick = -1;
    for (int32_t i = 0; t->entries && i < t->count && pick < 0; i++) {
      void *e = nullptr;
      if (mda_LockEntity(0, t->entries[i], &e) != 0) continue;
      if (FieldText(((const txl_DimstyleEntry *)e)->p.name, TXL_ENTRY_NAME_LEN) == want) pick = i;
      mda_UnlockEntity(0, t->entries[i]);
    }
    if (pick < 0 && t->entries && t->count > 0) pick = 0;
    void *e = nullptr;
    if (pick >= 0 && mda_LockEntity(0, t->entries[pick], &e) == 0) {
      const txl_DimstyleEntry *s = (const txl_DimstyleEntry *)e;
      p.text_height = s->dimtxt;
      p.extension = s->dimexe;
      p.style_height = StyleHeight(s->style_key);
      from_table = true;
      mda_UnlockEntity(0, t->entries[pick]);
    }
    mda_UnlockEntity(0, table);
  }
  MDA_MODEL_INFO info;
  if (mda_GetModelInfo(txli_D.db_model, &info) == 0 && info.user_block) {
    const txl_DrawingHeaderBlock *block = (const txl_DrawingHeaderBlock *)info.user_block;
    void *h = nullptr;
    if (block->header && mda_LockEntity(0, block->header, &h) == 0) {
      const txl_DrawingHeader *hd = (const txl_DrawingHeader *)h;
      std::string current = FieldText(hd->dimstyle, sizeof hd->dimstyle);
      if (!from_table || want == current ||
          ((current == "STANDARD" || current == "*UNNAMED") && want.empty())) {
        if (hd->dimtxt != 0) p.text_height = hd->dimtxt;
        if (hd->dimscale != 0) p.scale = hd->dimscale;
        p.extension = hd->dimexe;
      }
      mda_UnlockEntity(0, block->header);
    }
  }
  const txl_ExtendedData &x = d->p.xdata;
  for (int32_t a = 0; x.apps && a < x.count; a++) {
    const txl_XDataApp &app = x.apps[a];
    for (int32_t i = 0; app.items && i + 1 < app.count; i++) {
      const txl_XDataItem &it = app.items[i];
      if (it.code != 1070 || it.kind != TXL_XD_INT) continue;
      const txl_XDataItem &next = app.items[i + 1];
      if (next.kind != TXL_XD_REAL) continue;
      if (it.value.i == 40) p.scale = next.value.r[0];
      else if (it.value.i == 44) p.extension = next.value.r[0];
      else if (it.value.i == 140) p.text_height = next.value.r[0];
    }
  }
  return p;
}

/* Text height and extension into the model's dimension defaults; the
** setting call's answer. */
MSG_ID SetDefaults(const DimParams &p, int32_t *decimals)
{
  int32_t first[ZV_DIMS_WORDS] = {0}, second[ZV_DIMS_WORDS] = {0};
  (void)ZV_budims(2, first, second, 9);
  *decimals = 2;
  double height = p.style_height != 0 ? p.style_height : p.text_height * p.scale;
  /* Index words come from the store: write inside the block only. */
  auto inside = [](int32_t at) { return at >= 1 && at <= ZV_DIMS_WORDS; };
  if (inside(first[4])) Put(first, first[4], height);
  if (inside(first[3])) Put(first, first[3], p.extension);
  return (MSG_ID)ZV_budims(3, first, second, 9);
}

} // namespace

void txli_DimensionItemType(const txl_DimensionRec *d, int32_t *item_type, int32_t *unsupported)
{
  *item_type = 0;
  *unsupported = 0;
  int32_t t = d->type;
  switch (t) {
  case 0: case 32: case 128: case 160: {
    /* Horizontal or vertical only where the store could not tell the
    ** dimension from one on the axis, parallel (aligned) only where it
    ** could not tell its angle from its points' direction, else measured
    ** along the angle, which the normal dimension keeps in its angle
    ** word: decided on the angle and points as the store will hold them,
    ** which the output writes and the next trip reads back, so that it
    ** files the kind again.  A rotation that is no number is horizontal,
    ** as the element's angle word gives it. */
    const double dxy[2] = {Held(d->point13[0]) - Held(d->point14[0]),
                           Held(d->point13[1]) - Held(d->point14[1])};
    const double rotation = PlanAngle(d);
    const double held = std::isfinite(rotation) ? Held(Angle180(rotation * kRadian)) : 0.0;
    const bool points = hypot(dxy[0], dxy[1]) > TXLI_TOL;
    if (MeasuresAlong(dxy, held, 0.0, TXLI_DIM_AXIS_WINDOW)) *item_type = 1300;
    else if (MeasuresAlong(dxy, held, M_PI / 2, TXLI_DIM_AXIS_WINDOW)) *item_type = 1301;
    else if (points && MeasuresAlong(dxy, held, atan2(dxy[1], dxy[0]), TXLI_DIM_ALONG_WINDOW)) *item_type = 1302;
    else *item_type = 1303;
    break;
  }
  case 1: case 33: case 129: case 161: *item_type = 1302; break;
  case 2: case 34: case 130: case 162: *item_type = 1304; break;
  case 3: case 35: case 131: case 163: *item_type = 1306; break;
  case 4: case 36: case 132: case 164: *item_type = 1305; break;
  case 5: case 37: case 133: case 165: *item_type = 1304; break;
  case 70: case 102: case 198: case 230: *item_type = 1309; break;
  case 6: case 38: case 134: case 166: *item_type = 1310; break;
  default: break;
  }
}

void txli_FindDimensionText(const txl_DimensionRec *d, char text[TXLI_TEXT_BUFFER],
                            int32_t *found, MSG_ID *status)
{
  *status = 0;
  *found = 0;
  text[0] = '\0';
  MDA_PTR block = DimensionBlock(d);
  void *rec = nullptr;
  if (block == MDA_NULL_PTR || !Lock(block, &rec, "Block", status)) return;
  const txl_BlockRec *b = (const txl_BlockRec *)rec;
  for (int32_t i = 0; b->entities && i < b->entity_count && !*found; i++) {
    int family = 0, member = 0;
    if (mda_GetPtrType(b->entities[i], &family, &member) != 0) continue;
    if (family != TXL_FAM_TEXT && family != TXL_FAM_MTEXT) continue;
    void *e = nullptr;
    if (mda_LockEntity(0, b->entities[i], &e) != 0) continue;
    std::string v;
    if (family == TXL_FAM_TEXT) {
      if (((const txl_TextRec *)e)->value) v = ((const txl_TextRec *)e)->value;
    } else {
      const txl_MtextRec *m = (const txl_MtextRec *)e;
      for (int32_t c = 0; m->chunks && c < m->chunk_count; c++)
        v += FieldText(m->chunks[c], TXL_MTEXT_CHUNK);
    }
    size_t n = std::min(v.size(), (size_t)TXLI_TEXT_BUFFER - 1);
    memcpy(text, v.data(), n);
    text[n] = '\0';
    *found = 1;
    mda_UnlockEntity(0, b->entities[i]);
  }
  Unlock(block, "Block", status);
}

void txli_FormatDimensionValue(int32_t decimals, const char *source,
                               char destination[TXLI_TEXT_BUFFER], MSG_ID *status)
{
  *status = 0;
  std::string s = source ? source : "";
  size_t at = s.find("<>");
  if (at != std::string::npos) {
    char value[400];
    snprintf(value, sizeof value, "%.*f", std::clamp(decimals, 0, 15), txli_MeasuredValue);
    s = s.substr(0, at) + value + s.substr(at + 2);
  }
  size_t n = std::min(s.size(), (size_t)TXLI_TEXT_BUFFER - 1);
  memcpy(destination, s.data(), n);
  destination[n] = '\0';
}

/* Word k (the running index) and the header words of every kind. */
static void txli__DimHeader(int32_t *index, int32_t *buf)
{
  buf[1] = *index;
  buf[*index - 1] = 0;
  buf[*index] = 0;
  buf[*index + 1] = 0;
}

void txli_LinearDimensionData(int32_t *index, int32_t *buf, const txl_DimensionRec *d,
                              int32_t item_type, MSG_ID *status)
{
  DimPoints p = Points(d);
  int32_t k = *index;
  txli__DimHeader(index, buf);
  double dx = p.p13[0] - p.p14[0], dy = p.p13[1] - p.p14[1];
  /* Angles are stored in radians, within -pi..pi; the record's rotation is
  ** in degrees, and a drawing file may give it as a whole turn (340 for
  ** -20). */
  double angle = Angle180(PlanAngle(d) * kRadian);
  /* Horizontal and vertical measure along their axis, which the output
  ** writes back as 0 and 90 degrees: their angle word is the axis's, as
  ** the next trip files it (180 degrees is horizontal too). */
  const double along = angle;
  if (item_type == 1300) angle = 0.0;
  else if (item_type == 1301) angle = M_PI / 2;
  if (item_type == 1300) txli_MeasuredValue = fabs(dx);
  else if (item_type == 1301) txli_MeasuredValue = fabs(dy);
  else if (item_type == 1303) txli_MeasuredValue = fabs(dx * cos(along) + dy * sin(along));
  else txli_MeasuredValue = hypot(dx, dy);
  if (item_type == 1302) {
    angle = fabs(dx) <= TXLI_TOL && fabs(dy) <= TXLI_TOL ? 0.0 : atan2(dy, dx);
    if (angle > M_PI) angle -= kTwoPi;
  }
  if ((*status = Put(buf, k + 4, p.p13[0])) || (*status = Put(buf, k + 5, p.p13[1])) ||
      (*status = Put(buf, k + 6, p.p14[0])) || (*status = Put(buf, k + 7, p.p14[1])) ||
      (*status = Put(buf, k + 9, angle)))
    return;
  *index = k + 12;
}

void txli_RadialDimensionData(int32_t *index, int32_t *buf, const txl_DimensionRec *d,
                              int32_t item_type, MSG_ID *status)
{
  DimPoints p = Points(d);
  int32_t k = *index;
  txli__DimHeader(index, buf);
  double cx = p.p10[0], cy = p.p10[1];
  double r = hypot(p.p15[0] - p.p10[0], p.p15[1] - p.p10[1]);
  txli_MeasuredValue = r;
  if (item_type == 1306) {
    cx = (p.p10[0] + p.p15[0]) / 2;
    cy = (p.p10[1] + p.p15[1]) / 2;
    r /= 2;
    txli_MeasuredValue = 2 * r;
  }
  /* The leader angle runs from the point on the arc (15) to the centre,
  ** whatever the leader's length: the output direction puts that point
  ** opposite the angle, so a dimension written and read back keeps it. */
  double leader = r == 0 ? 0.0 : Angle180(atan2(cy - p.p15[1], cx - p.p15[0]));
  double line = fabs(p.p15[0] - cx) <= TXLI_TOL ? M_PI / 2 : atan((p.p15[1] - cy) / (p.p15[0] - cx));
  if ((*status = Put(buf, k + 5, cx)) || (*status = Put(buf, k + 6, cy)) ||
      (*status = Put(buf, k + 7, r)) || (*status = Put(buf, k + 8, txli_MeasuredValue)) ||
      (*status = Put(buf, k + 9, leader)) || (*status = Put(buf, k + 10, line)))
    return;
  *index = k + 12;
}

void txli_AngularDimensionData(int32_t *index, int32_t *buf, const txl_DimensionRec *d,
                               MSG_ID *status)
{
  DimPoints p = Points(d);
  int32_t k = *index;
  txli__DimHeader(index, buf);
  double s1[2], s2[2], a1, a2;
  if ((d->type & 15) == 5) {
    /* Three points: the legs run from the vertex (15) through the
    ** extension-line origins 13 and 14. */
    s1[0] = p.p13[0], s1[1] = p.p13[1], s2[0] = p.p14[0], s2[1] = p.p14[1];
    a1 = Angle180(atan2(p.p13[1] - p.p15[1], p.p13[0] - p.p15[0]));
    a2 = Angle180(atan2(p.p14[1] - p.p15[1], p.p14[0] - p.p15[0]));
  } else {
    /* Two lines, 13-14 the first leg and 10-15 the second, as the output
    ** direction writes them: each leg at the middle of its line, pointing
    ** from the lines' vertex towards the side of the arc point (16); with
    ** no vertex (parallel lines), or the arc point square to the line
    ** from it, from the end farther from the arc point to the nearer one.
    ** The output direction draws a leg's line centred on its point, so a
    ** dimension written and read back keeps its legs where they were. */
    const double d1[2] = {p.p14[0] - p.p13[0], p.p14[1] - p.p13[1]};
    const double d2[2] = {p.p15[0] - p.p10[0], p.p15[1] - p.p10[1]};
    const double cross = d1[0] * d2[1] - d1[1] * d2[0];
    const bool crossing = fabs(cross) > 1e-9 * hypot(d1[0], d1[1]) * hypot(d2[0], d2[1]);
    double vertex[2] = {0, 0};
    if (crossing) {
      const double t = ((p.p10[0] - p.p13[0]) * d2[1] - (p.p10[1] - p.p13[1]) * d2[0]) / cross;
      vertex[0] = p.p13[0] + t * d1[0], vertex[1] = p.p13[1] + t * d1[1];
    }
    auto leg = [&](const double *a, const double *b, double *at, double *angle) {
      const double d[2] = {b[0] - a[0], b[1] - a[1]};
      double side = 0;
      if (crossing) {
        side = (p.p16[0] - vertex[0]) * d[0] + (p.p16[1] - vertex[1]) * d[1];
        if (fabs(side) <= TXLI_TOL * hypot(d[0], d[1])) side = 0;
      }
      if (side == 0)
        side = hypot(a[0] - p.p16[0], a[1] - p.p16[1]) - hypot(b[0] - p.p16[0], b[1] - p.p16[1]);
      at[0] = (a[0] + b[0]) / 2, at[1] = (a[1] + b[1]) / 2;
      *angle = Angle180(side > 0 ? atan2(d[1], d[0]) : atan2(a[1] - b[1], a[0] - b[0]));
    };
    leg(p.p13, p.p14, s1, &a1);
    leg(p.p10, p.p15, s2, &a2);
  }
  txli_MeasuredValue = fabs(Angle180(a1 - a2)) / kRadian;
  if ((*status = Put(buf, k + 5, s1[0])) || (*status = Put(buf, k + 6, s1[1])) ||
      (*status = Put(buf, k + 7, s2[0])) || (*status = Put(buf, k + 8, s2[1])) ||
      (*status = Put(buf, k + 9, a1)) || (*status = Put(buf, k + 10, a2)))
    return;
  *index = k + 12;
}

void txli_OrdinateDimensionData(int32_t *index, int32_t *buf, const txl_DimensionRec *d,
                                int32_t item_type, MSG_ID *status)
{
  DimPoints p = Points(d);
  int32_t k = *index;
  txli__DimHeader(index, buf);
  /* The value word is the origin's coordinate along the axis measured,
  ** the word before it the origin's other coordinate; after the feature
  ** point, the leader's end, then the horizontal direction (group 51):
  ** the axes the dimension measures along are turned by its negative. */
  int axis = item_type == 1309 ? 0 : 1;
  const double h = Angle180(d->horiz_dir * kRadian);
  const double dx = p.p13[0] - p.p10[0], dy = p.p13[1] - p.p10[1];
  txli_MeasuredValue = fabs(axis == 0 ? dx * cos(h) - dy * sin(h) : dx * sin(h) + dy * cos(h));
  if ((*status = Put(buf, k + 4, p.p10[1 - axis])) || (*status = Put(buf, k + 5, p.p10[axis])) ||
      (*status = Put(buf, k + 6, p.p13[0])) || (*status = Put(buf, k + 7, p.p13[1])) ||
      (*status = Put(buf, k + 8, p.p14[0])) || (*status = Put(buf, k + 9, p.p14[1])) ||
      (*status = Put(buf, k + 10, h)))
    return;
  *index = k + 12;
}

/* The entities of the dimension's block to the dispatcher, placed at its
** group 12 point, taking the dimension's layer, line type and colour where
** an insert's entities take the insert's.  A missing block is reported
** when `report` is set. */
static void txli__WalkDimensionBlock(MDA_PTR record, const txl_DimensionRec *d, int report,
                                     int32_t *space, int32_t *element, MSG_ID *status)
{
  MDA_PTR block = DimensionBlock(d);
  void *brec = nullptr;
  if (block == MDA_NULL_PTR) {
    /* A dimension without its block loses its picture, not the drawing. */
    if (report)
      msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ENTITY_SKIPPED, MSG_WARNING, "Dimension",
                     ("block " + FieldText(d->block, TXL_NAME_LEN) + " is not defined in the drawing").c_str(),
                     (int)record);
    return;
  }
  if (!Lock(block, &brec, "Block", status)) return;
  const txl_BlockRec *b = (const txl_BlockRec *)brec;
  std::vector<MDA_PTR> contents;
  if (b->entities && b->entity_count > 0) contents.assign(b->entities, b->entities + b->entity_count);
  const txli_PlacementContext saved = txli_Placement;
  DimPoints p = Points(d);
  txli_Placement.offset[0] = p.p12[0];
  txli_Placement.offset[1] = p.p12[1];
  txli_Placement.offset[2] = d->block_insert[2];
  MSG_ID st = 0;
  txli_SaveInsertAttributes(&d->p.eh, &st);
  txli_Placement.inside_insert = 2;
  for (MDA_PTR e : contents) {
    if (*status != 0 || txli_D.model_full) break;
    int32_t s = *space;
    txli_DispatchEntity(e, &s, element, status);
  }
  txli_Placement = saved;
  Unlock(block, "Block", status);
}

void txli_HandleDimensionExploded(MDA_PTR record, int32_t *space, int32_t *element,
                                  MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (!Lock(record, &rec, "Dimension", status)) return;
  const txl_DimensionRec *d = (const txl_DimensionRec *)rec;
  int32_t show = TXLI_SHOWN;
  txli_EntityShowState(&d->p.eh, &show, status);
  *status = 0;
  if (show != TXLI_FROZEN || !txli__Is(txl_Options.frozenlayers, "NO"))
    txli__WalkDimensionBlock(record, d, 1, space, element, status);
  Unlock(record, "Dimension", status);
}

namespace {

typedef std::vector<std::pair<int32_t, int32_t>> Parts;

/* Word layout of a dimension's parts (1-based): two unused words, then the
** five lists (count, index of the first pointer) and the pointers.  The
** parts of the block go to list 4, its texts to list 5 (the dimension
** text, where the neutral file looks for the text's height). */
constexpr int32_t kParts = kStyleMode + 1;
constexpr int32_t kPointers = kParts + 12;

/* A DIMENSION filed as its block's entities, for the drawing's report. */
void NoteAsEntities(MDA_PTR record)
{
  try {
    txli_D.dimensions_as_entities.insert(record);
  } catch (const std::bad_alloc &) {
    txli__NoMemory();
  }
}

void DeleteParts(int32_t space, const Parts &parts)
{
  for (const auto &part : parts) {
    int32_t e = part.first;
    ZV_budel(1, space, &e, TXLI_ADD_SITE);
  }
}

/* The dimension's drawn parts: the entities of its block made into
** elements of the model level (a dimension of a block's detail keeps its
** parts out of the detail, whose walk would draw them a second time).
** False when the model filled up or the walk failed; the parts made are
** deleted again then. */
bool MakeParts(MDA_PTR record, const txl_DimensionRec *d, int32_t *space, Parts *parts,
               MSG_ID *status)
{
  int32_t current = 0, out = 0, level = 0;
  if (ZV_bucds(2, *space, 1, &current, &out, TXLI_ADD_SITE) != 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(5), MSG_ERROR, "Dimension");
    return true;
  }
  const bool elsewhere = current != 0 && current != 1000 && current != ZV_MODEL_LEVEL;
  if (elsewhere && ZV_bucds(1, *space, 1, &level, &out, TXLI_ADD_SITE) != 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(5), MSG_ERROR, "Dimension");
    return true;
  }
  Parts *outer = txli_D.dimension_parts;
  txli_D.dimension_parts = parts;
  int32_t last = 0;
  txli__WalkDimensionBlock(record, d, 0, space, &last, status);
  txli_D.dimension_parts = outer;
  if (elsewhere && ZV_bucds(1, *space, 1, &current, &out, TXLI_ADD_SITE) != 0) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ID(5), MSG_ERROR, "Dimension");
    if (*status == 0) *status = 1;
  }
  if (*status == 0 && !txli_D.model_full) return true;
  DeleteParts(*space, *parts);
  parts->clear();
  return false;
}

/* The part lists into the element from word kParts on; false when the
** pointers do not fit the element. */
bool PutParts(const Parts &parts, int32_t *buf)
{
  if ((int64_t)kPointers - 1 + (int64_t)parts.size() > ZV_MAX_ELEMENT_WORDS) return false;
  int32_t at = kPointers, counts[2] = {0, 0};
  for (int text = 0; text < 2; text++) {
    const int32_t list = kParts + 2 + 2 * (text ? 4 : 3);
    for (const auto &[ptr, itype] : parts) {
      if ((itype == 1400) != (text == 1)) continue;
      buf[at - 1 + counts[text]++] = ptr;
    }
    buf[list - 1] = counts[text];
    buf[list] = counts[text] ? at : 0;
    at += counts[text];
  }
  buf[3] = kParts;
  return true;
}

} // namespace

void txli_HandleDimension(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *rec = nullptr;
  if (!Lock(record, &rec, "Dimension", status)) return;
  const txl_DimensionRec *d = (const txl_DimensionRec *)rec;
  int32_t show = TXLI_SHOWN;
  txli_EntityShowState(&d->p.eh, &show, status);
  *status = 0;
  if (show == TXLI_FROZEN && txli__Is(txl_Options.frozenlayers, "NO")) {
    Unlock(record, "Dimension", status);
    return;
  }
  int32_t item_type = 0, unsupported = 0;
  txli_DimensionItemType(d, &item_type, &unsupported);
  if (item_type == 0 || txli_Placement.transform == 1) {
    /* Inside an exploded insert every dimension is exploded, as asked;
    ** a type without an element is reported at the drawing's end. */
    if (item_type == 0) NoteAsEntities(record);
    Unlock(record, "Dimension", status);
    if (*status == 0) txli_HandleDimensionExploded(record, space, element, status);
    return;
  }
  DimParams params = StyleParams(d);
  int32_t decimals = 2;
  if ((*status = SetDefaults(params, &decimals)) != 0) {
    MSG_ID st = 0;
    Unlock(record, "Dimension", &st);
    return;
  }

  std::vector<int32_t> buf(ZV_MAX_ELEMENT_WORDS, 0);
  txli_ElementAttributes a;
  txli_InitElementAttributes(&a, status);
  txli_ResolveLineType(d->p.eh.ltype, d->p.eh.layer, &a.ltype_code);
  txli_ResolveColour(d->p.eh.colour, d->p.eh.layer, &a.colour);
  buf[0] = kAttributes;
  int32_t index = kAttributes;
  txli_AppendElementAttributes(0, &index, buf.data(), &a, status);
  buf[5] = kStyleMode;
  buf[kStyleMode - 1] = txli_Run.dim_default;
  if (*status == 0) {
    switch (item_type) {
    case 1300: case 1301: case 1302: case 1303:
      txli_LinearDimensionData(&index, buf.data(), d, item_type, status);
      break;
    case 1304: txli_AngularDimensionData(&index, buf.data(), d, status); break;
    case 1305: case 1306: txli_RadialDimensionData(&index, buf.data(), d, item_type, status); break;
    default: txli_OrdinateDimensionData(&index, buf.data(), d, item_type, status); break;
    }
  }
  if (*status == TXLI_REAL_TOO_LARGE || *status == TXLI_BUFFER_FULL) {
    txli_RejectReal(record, TXL_RT(TXL_FAM_DIMENSION, 0), d->angle);
    *status = 0;
    Unlock(record, "Dimension", status);
    return;
  }

  char found_text[TXLI_TEXT_BUFFER] = "";
  std::string text;
  if (d->text && d->text[0]) text.assign(d->text, strnlen(d->text, TXLI_TEXT_BUFFER - 1));
  if (text.empty() || text.find("<>") != std::string::npos) {
    /* The measurement the drawing shows is its block's text, in the
    ** drawing's own units, scale and decimals; the value measured here
    ** stands in only where the block has none. */
    int32_t found = 0;
    MSG_ID st = 0;
    txli_FindDimensionText(d, found_text, &found, &st);
    if (text.empty() || (found_text[0] && !strstr(found_text, "<>"))) text = found_text;
  }
  if (text.find("<>") != std::string::npos) {
    char formatted[TXLI_TEXT_BUFFER];
    MSG_ID st = 0;
    txli_FormatDimensionValue(decimals, text.c_str(), formatted, &st);
    text = formatted;
  }
  DimPoints p = Points(d);
  Put(buf.data(), kTextBlock, p.p11[0]);
  Put(buf.data(), kTextBlock + 1, p.p11[1]);
  buf[4] = kTextBlock;
  if (text.empty()) {
    buf[kTextBlock + 1] = 1;
  } else {
    char converted[TXLI_TEXT_BUF] = {0};
    int32_t kind = 1, length = 0;
    MSG_ID st = 0;
    txli_ConvertTextString(text.c_str(), converted, &kind, &length, &st, 312);
    length = std::clamp(length, 0, (int32_t)sizeof converted - 1);
    if (length > kTextMax) {
      txli__TellTextCut(record, "DIMENSION");
      length = kTextMax;
    }
    buf[kTextBlock + 1] = kind;
    buf[kTextBlock + 2] = length;
    memcpy(&buf[kTextBytes - 1], converted, (size_t)length);
    buf[buf[1] - 1] = 1;
  }

  /* What the dimension draws: the entities of its block, made its parts.
  ** The explosion word (k + 2) says the element carries them, so that the
  ** neutral file writes them beside the dimension's definition. */
  Parts parts;
  if (!MakeParts(record, d, space, &parts, status)) {
    MSG_ID st = 0;
    Unlock(record, "Dimension", &st);
    return;
  }
  const bool fits = PutParts(parts, buf.data());
  if (!parts.empty()) buf[buf[1] + 1] = 1;

  static const struct {
    int32_t itype, index;
  } kIndex[] = {{1300, 23}, {1301, 24}, {1302, 25}, {1303, 26}, {1304, 27},
                {1305, 28}, {1306, 29}, {1309, 32}, {1310, 33}};
  int32_t item_index = 23;
  for (const auto &e : kIndex)
    if (e.itype == item_type) item_index = e.index;
  int32_t made = 0;
  if (fits) txli_AddElement(*space, item_type, buf.data(), &made, item_index, show, record, status);
  if (made != 0) *element = made;
  /* The store holds a dimension flat: one of a tilted plane stands at its
  ** points' plan view, which the drawing's report tells. */
  if (made != 0 && txli__OcsOf(d->p.eh.extrusion).kind == TXLI_OCS_TILTED)
    txli__CountTilted(record, "Dimension");
  MSG_ID st = 0;
  Unlock(record, "Dimension", &st);
  if (*status == 0) *status = st;
  if (made != 0 || *status != 0) return;
  /* A full model takes the dimension again in the next one.  One with more
  ** parts than an element names, or that the store refused (reported),
  ** is filed as its block's entities, where the dimension stands. */
  DeleteParts(*space, parts);
  if (txli_D.model_full) return;
  NoteAsEntities(record);
  txli_HandleDimensionExploded(record, space, element, status);
}
