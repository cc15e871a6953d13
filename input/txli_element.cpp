/*
** txli_element.cpp -- the steps every element handler shares: whether an
** entity is shown, its line type, colour, line style, pen and width, the
** attribute words of the element buffer, the placement of points inside
** inserts, and adding (and hiding) the element in the open model.
*/
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"
#include "translator/txl_options.h"

void txli_EntityShowState(const txl_EntityHeader *entity, int32_t *show, MSG_ID *status)
{
  *status = 0;
  *show = TXLI_SHOWN;
  if (entity->invisible != 0) {
    *show = TXLI_INVISIBLE;
    return;
  }
  if (txli__Is(txl_Options.frozenlayers, "YES") || txli_Placement.frozen_insert != 0) return;
  /* The entry the entity stands on decides: the one a DWG entity names,
  ** else the first of its layer's name. */
  auto entry = entity->layer_ptr ? txli_D.frozen_entries.find(entity->layer_ptr) : txli_D.frozen_entries.end();
  if (entry != txli_D.frozen_entries.end()) {
    if (entry->second) *show = TXLI_FROZEN;
    return;
  }
  char layer[TXL_NAME_LEN];
  memcpy(layer, entity->layer, TXL_NAME_LEN);
  layer[TXL_NAME_LEN - 1] = '\0';
  if (txli_D.frozen.count(layer)) *show = TXLI_FROZEN;
}

void txli_InitElementAttributes(txli_ElementAttributes *attr, MSG_ID *status)
{
  *status = 0;
  memset(attr, 0, sizeof *attr);
  attr->word2 = 1;
  memcpy(attr->style, "SLD ", 4);
  attr->word6 = 2;
  memcpy(attr->pen, "NP  ", 4);
}

/* The layer the BYLAYER forms look at: the entity's, but layer "0" inside
** an insert stands for the insert's. */
static const char *txli__EffectiveLayer(const char *layer)
{
  if (layer && strcmp(layer, "0") == 0 && txli_Placement.inside_insert != 0)
    return txli_Placement.insert_layer;
  return layer ? layer : "";
}

static int32_t txli__LineTypeCode(const char *name)
{
  for (int i = 0; i < TXLI_LTYPE_NAMES; i++)
    if (strcmp(txli_LineTypeNames[i], name) == 0) return txli_LineTypeCodes[i];
  return 0;
}

/* The Kavro colour of a DXF colour (0 outside 1..255); one that goes out
** as another DXF colour is counted for the drawing's report, and so is a
** colour outside 1..255 when counted is set (a layer's: it comes in as
** the default colour, which goes out as 7). */
static int32_t txli__MapColour(int32_t colour, bool counted = false)
{
  const bool valid = colour >= 1 && colour <= 255;
  if (!valid && !counted) return 0;
  const int32_t kavro = valid ? txli_ColourMap[colour] : 0;
  const int32_t back = txl_DxfColour(kavro);
  if (back != colour)
    txl_CountColourChange("elements of DXF colours came in as Kavro colours that go out as other "
                          "DXF colours (DXF colour: elements, Kavro colour, DXF colour out)",
                          colour, kavro, back);
  return kavro;
}

void txli_ResolveLineType(const char *ltype, const char *layer, int32_t *code)
{
  *code = 0;
  if (!ltype) return;
  if (strcmp(ltype, "bylayer") == 0 || strcmp(ltype, "BYLAYER") == 0) {
    const txli_LayerInfo *info = txli__FindLayer(txli__EffectiveLayer(layer));
    if (info) *code = txli__LineTypeCode(info->ltype.c_str());
    return;
  }
  if ((strcmp(ltype, "byblock") == 0 || strcmp(ltype, "BYBLOCK") == 0) &&
      txli_Placement.inside_insert != 0) {
    *code = txli__LineTypeCode(txli_Placement.insert_ltype);
    return;
  }
  *code = txli__LineTypeCode(ltype);
}

void txli_ResolveColour(int32_t colour, const char *layer, int32_t *code)
{
  *code = 0;
  if (colour >= 1 && colour <= 255) {
    *code = txli__MapColour(colour);
  } else if (colour == 256) {
    const txli_LayerInfo *info = txli__FindLayer(txli__EffectiveLayer(layer));
    /* A switched-off layer keeps its colour as a negative number.  A
    ** layer of no colour (0, or past 255) is named in the report. */
    if (info) {
      const int32_t c = info->colour;
      *code = txli__MapColour(c < 0 && c > -65536 ? -c : c, true);
    }
  } else if (colour == 0 && txli_Placement.inside_insert != 0) {
    *code = txli__MapColour(txli_Placement.insert_colour);
  }
}

static double txli__ChooseWidth(double start, double end)
{
  return fabs(start - end) <= TXLI_TOL ? start : fabs(start + end) * 0.5;
}

void txli_WidthStyle1(double start, double end, txli_ElementAttributes *attr)
{
  attr->width = txli__ChooseWidth(start, end);
}

void txli_WidthStyle2(double start, double end, txli_ElementAttributes *attr)
{
  static const struct {
    double below;
    const char *pen;
  } bands[] = {{0.0001, "NP  "}, {0.0084, "4X  "}, {0.01, "3X  "},  {0.013, "00  "},
               {0.017, "0   "},  {0.022, "1   "},  {0.0255, "2   "}, {0.029, "2+  "},
               {0.035, "3   "},  {0.043, "3+  "},  {0.051, "4   "},  {0.067, "6   "}};
  double w = txli__ChooseWidth(start, end);
  const char *pen = "7   ";
  for (const auto &b : bands)
    if (w < b.below) {
      pen = b.pen;
      break;
    }
  memcpy(attr->pen, pen, 4);
  const char *style = nullptr;
  switch (attr->ltype_code) {
  case 0: case 1: case 2: case 100: style = "SLD "; break;
  case 10: case 11: style = "DSH3"; break;
  case 21: style = "CL3 "; break;
  case 31: style = "PL2 "; break;
  default: break;
  }
  if (style) memcpy(attr->style, style, 4);
}

void txli_ApplyPolylineWidth(double start, double end, txli_ElementAttributes *attr,
                             MSG_ID *status)
{
  *status = 0;
  if (txli__Is(txl_Options.polylinewid, "STYLE2")) txli_WidthStyle2(start, end, attr);
  else if (txli__Is(txl_Options.polylinewid, "STYLE1")) txli_WidthStyle1(start, end, attr);
}

MSG_ID txli_SingleReal(double value, float *out)
{
  if (!std::isfinite(value) || fabs(value) > (double)FLT_MAX) return TXLI_REAL_TOO_LARGE;
  *out = (float)value;
  return 0;
}

void txli_RejectReal(MDA_PTR record, txl_RecordType type, double value)
{
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_REAL_RANGE, MSG_WARNING, txli_DisplayName(type), value,
                 (int)record);
  txli_CountDropped(record, txli_DisplayName(type), "a value does not fit a single-precision real");
}

void txli_AppendElementAttributes(int32_t unused, int32_t *index, int32_t *buffer,
                                  const txli_ElementAttributes *attr, MSG_ID *status)
{
  (void)unused;
  *status = 0;
  float w1 = 0, w2 = 0;
  if ((*status = txli_SingleReal(attr->width, &w1)) != 0 ||
      (*status = txli_SingleReal(attr->width2, &w2)) != 0)
    return;
  if (*index < 1 || *index > ZV_MAX_ELEMENT_WORDS - 7) {
    *status = TXLI_BUFFER_FULL;
    return;
  }
  int32_t words[8];
  words[0] = attr->ltype_code;
  words[1] = attr->word2;
  words[2] = attr->colour;
  memcpy(&words[3], attr->style, 4);
  words[4] = attr->word6;
  memcpy(&words[5], attr->pen, 4);
  memcpy(&words[6], &w1, 4);
  memcpy(&words[7], &w2, 4);
  memcpy(buffer + (*index - 1), words, sizeof words);
  *index += 8;
}

void txli_PlacePoint(float *x, float *y)
{
  const txli_PlacementContext &p = txli_Placement;
  float dx = *x - p.origin_x, dy = *y - p.origin_y;
  double X = (double)p.scale_x * dx, Y = (double)dy * p.scale_y;
  const double *m = p.matrix;
  double tx = m[0] * X + m[1] * Y + m[3];
  double ty = m[4] * X + m[5] * Y + m[7];
  *x = (float)tx;
  *y = (float)ty;
}

double txli_PlacedAngle(double radians)
{
  const txli_PlacementContext &p = txli_Placement;
  if (p.transform != 1) return radians;
  double X = (double)p.scale_x * cos(radians), Y = (double)p.scale_y * sin(radians);
  const double *m = p.matrix;
  double tx = m[0] * X + m[1] * Y, ty = m[4] * X + m[5] * Y;
  if (tx == 0.0 && ty == 0.0) return radians;
  return atan2(ty, tx);
}

void txli_AddElement(int32_t space, int32_t item_type, const int32_t *buffer, int32_t *element,
                     int32_t item_index, int32_t show, MDA_PTR record, MSG_ID *status)
{
  *status = (MSG_ID)ZV_buadd(1, space, item_type, buffer, element, TXLI_ADD_SITE);
  if (*status == ZV_ST_FULL) {
    /* Not a failure: the walk files the model and adds again. */
    txli_D.model_full = 1;
    *status = 0;
    return;
  }
  if (*status != 0) {
    int32_t named = item_index >= 0 && item_index < TXLI_ITEM_TYPES ? txli_ItemTypes[item_index]
                                                                    : item_type;
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_ADD_FAILED, MSG_ERROR, (int)named, (int)record);
    *status = 0;
    return;
  }
  txli_D.made++;
  /* A drawn part of the dimension being made; what other elements own
  ** (attributes) and what describes the model are not. */
  if (txli_D.dimension_parts && item_type != 1000 && item_type != 1080 && item_type != 1100 &&
      item_type != 1110) {
    try {
      txli_D.dimension_parts->push_back({*element, item_type});
    } catch (const std::bad_alloc &) {
      txli__NoMemory();
    }
  }
  if (show != TXLI_FROZEN && show != TXLI_INVISIBLE) return;
  /* Under NOSHOW the per-layer forms hide a frozen layer's overlay, not
  ** its elements; the one-model forms ("NO" and its twin "NONE") have no
  ** overlay to hide, so they hide the elements.  An invisible entity is
  ** hidden in every form: no overlay stands for it (shown, a hidden
  ** attribute's text would appear in the drawing). */
  if (show == TXLI_FROZEN && txli__Is(txl_Options.frozenlayers, "NOSHOW") &&
      !txli__OneModelForm())
    return;
  switch (item_type) {
  case 150: case 950: case 960: case 1000: case 1080: case 1100: case 1110: return;
  default: break;
  }
  int16_t answer = ZV_busho(2, space, *element, TXLI_ADD_SITE);
  if (answer != 0 && answer != 1) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_HIDE_FAILED, MSG_FATAL, (int)*element, (int)answer,
                   (int)record);
    *status = 1;
  } else {
    *status = answer;
  }
}
