/*
** otab_layer.cpp -- the LAYER, STYLE and VPORT tables of an output
** drawing: the layers the entities named (or the one layer of a layer
** file) adjusted by the layering method, the text styles in use, and the
** one active viewport sized by the model's units per inch.
*/
#include "output/txlo_geom_int.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>
#include <string>
#include <vector>

#include "toolkit/lst/lst.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

/* Line type or colour of a layer by the layering method's mappings. */
static void txlo__AdjustLayer(txl_LayerEntry *e)
{
  const char *name = e->p.name;
  // The mapping loops do not stop at a match, so when a layer is listed twice the later mapping
  // wins. A layer without a mapping keeps the defaults it came with.
  switch (txl_Options.layer_method) {
  case TXL_LAYER_BYLINETYPE:
    for (int32_t i = 0; i < txl_Options.layer_map_count && i < TXL_MAX_LAYER_MAPS; i++) {
      const txl_LayerMapPair *m = &txl_Options.layer_map[i];
      if (strcmp(m->layername, name) != 0) continue;
      int32_t style = 0;
      txlo_FindLineStyleIndex(m->zvattr, &style);
      txlo_EntityLineType(style, e->ltype);
    }
    break;
  case TXL_LAYER_BYCOLOR:
    for (int32_t i = 0; i < txl_Options.layer_map_count && i < TXL_MAX_LAYER_MAPS; i++) {
      const txl_LayerMapPair *m = &txl_Options.layer_map[i];
      if (strcmp(m->layername, name) != 0) continue;
      // strtol sets errno only on overflow and never clears it, so it is zeroed first. Text
      // without leading digits or out of range gives pen 0, while "12abc" gives 12.
      errno = 0;
      char *end = nullptr;
      long pen = strtol(m->zvattr, &end, 10);
      if (end == m->zvattr || errno || pen < INT32_MIN || pen > INT32_MAX) pen = 0;
      txlo_EntityColor((int32_t)pen, &e->colour);
    }
    break;
  case TXL_LAYER_BYOVERLAY:
    for (int32_t k = 0; k < txlo_Context.overlay_count && k < TXLO_MAX_OVERLAYS; k++) {
      int32_t pen = txlo_Context.overlay_colours[k];
      // Only the first 19 characters of the names are compared. The test for 1 to 120 also guards
      // the index into txlo_ColourMap, and the colorwhite option leaves the colour at its default.
      if (strncmp(txlo_Context.overlay_layers[k], name, 19) == 0 && pen >= 1 && pen <= 120 &&
          !txl_Options.colorwhite)
        e->colour = txlo_ColourMap[pen];
    }
    break;
  default:
    break;
  }
}

/* A layer entry: CONTINUOUS, flags 0, colour 7, then adjusted (all but
** layer "0" of the table head). */
static MSG_ID txlo__LayerEntry(txl_TableRec *t, int32_t i, const char *name, int adjust)
{
  void *data = nullptr;
  MSG_ID st = txlo__NewEntry(TXL_TBL_LAYER, name, &data);
  if (st) return st;
  txl_LayerEntry *e = (txl_LayerEntry *)data;
  txlo__SetName(e->ltype, "CONTINUOUS");
  e->flags = 0;
  e->colour = 7;
  if (adjust) txlo__AdjustLayer(e);
  return txlo__PublishEntry(t, i, e);
}

void txlo_BuildLayerTable(MSG_ID *status)
{
  // The names are copied out first because the table needs its entry count when it is created, and
  // because the set may be deleted before the function ends.
  std::vector<std::string> names;
  OTM_TREE *set = txlo_LayerNames;
  if (set) {
    // The walk position lives in the set itself, so a walk left over from earlier use would
    // otherwise make this one start midway and miss names.
    set->walk = 0;   /* restart the walk */
    set->walk_next = nullptr;
    for (const char *n = (const char *)otm_Next(0, set); n; n = (const char *)otm_Next(0, set))
      names.emplace_back(n, strnlen(n, TXLO_LAYER_LEN));
  }
  txl_TableRec *t = nullptr;
  *status = txlo__NewTable(TXL_TBL_LAYER, "LAYER", 1 + (int32_t)names.size(), &t);
  if (*status == 0) *status = txlo__LayerEntry(t, 0, "0", 0);
  // Slot 0 belongs to layer "0", so name i goes to slot i + 1: three names make a table of four
  // entries, slots 0 to 3. The first failure ends the loop, and txlo__FinishTable then drops the
  // table.
  for (size_t i = 0; i < names.size() && *status == 0; i++)
    *status = txlo__LayerEntry(t, (int32_t)i + 1, names[i].c_str(), 1);
  if (*status == 0 && txl_Options.layertarget == 0 && set) {
    /* TOLAYERS: the set has served; the layer files of TOFILES need it. */
    otm_Delete(0, set);
    // Cleared so that a later build sees no set instead of a deleted one.
    txlo_LayerNames = nullptr;
  }
  *status = txlo__FinishTable(t, *status);
}

// Table for a file holding a single layer: the name comes from txlo_CurrentLayer, which must be
// set before the call, and txlo_LayerNames is neither read nor released.
void txlo_BuildLayerTableOneLayer(MSG_ID *status)
{
  txl_TableRec *t = nullptr;
  *status = txlo__NewTable(TXL_TBL_LAYER, "LAYER", 2, &t);
  if (*status == 0) *status = txlo__LayerEntry(t, 0, "0", 0);
  if (*status == 0) *status = txlo__LayerEntry(t, 1, txlo_CurrentLayer, 1);
  *status = txlo__FinishTable(t, *status);
}

// The key is also the slot in the table, so keys must run from 0 without gaps. last_height takes
// the general text size even when the style has a height of its own.
static MSG_ID txlo__StyleEntry(txl_TableRec *t, int32_t key, const char *name, double height,
                               const char *font)
{
  void *data = nullptr;
  MSG_ID st = txlo__NewEntry(TXL_TBL_STYLE, name, &data);
  if (st) return st;
  txl_StyleEntry *e = (txl_StyleEntry *)data;
  e->key = key;
  e->flags = 0;
  e->height = height;
  e->last_height = txlo_Context.text_size;
  e->width = 1.0;
  e->oblique = 0.0;
  e->generation = 0;
  txlo__SetName(e->font, font);
  e->bigfont[0] = '\0';
  return txlo__PublishEntry(t, key, e);
}

// The entry count is fixed from the two switches before any entry is made, so the conditions
// guarding the entries below must stay the same as those in the count.
void txlo_BuildStyleTable(MSG_ID *status)
{
  int custom = txl_Options.textstyle_custom != 0;
  int geotol = txlo_Context.view.geotol_text != 0;
  const char *font = txl_Options.textfont ? txl_Options.textfont : "monotxt";
  double h = txlo_Context.text_size;
  txl_TableRec *t = nullptr;
  *status = txlo__NewTable(TXL_TBL_STYLE, "STYLE", 1 + custom + geotol, &t);
  if (*status == 0)
    *status = txlo__StyleEntry(t, 0, "STANDARD", h,
                               !custom && strcasecmp(font, "MONOTXT") != 0 ? font : "MONOTXT");
  // GEOTOL gets key 2 after a custom style and key 1 without one, which keeps the slots
  // contiguous.
  int32_t key = 1;
  if (*status == 0 && custom) {
    /* The name the TEXT records carry: at most 31 characters. */
    char name[TXL_NAME_LEN];
    snprintf(name, sizeof name, "%.31s", txl_Options.textstyle);
    *status = txlo__StyleEntry(t, key++, name, h, font);
  }
  if (*status == 0 && geotol) {
    // The gdt font is chosen only when the version is 13 and the file type is exactly "DXF"; any
    // other combination gets iges1003.
    const char *gfont = txl_Options.file_version == 13 && strcmp(txl_Options.file_type, "DXF") == 0
                            ? "gdt" : "iges1003";
    *status = txlo__StyleEntry(t, key, "GEOTOL", 0.8 * h, gfont);
  }
  *status = txlo__FinishTable(t, *status);
}

void txlo_BuildVportTable(MSG_ID *status)
{
  txl_TableRec *t = nullptr;
  void *data = nullptr;
  *status = txlo__NewTable(TXL_TBL_VPORT, "VPORT", 1, &t);
  if (*status == 0) *status = txlo__NewEntry(TXL_TBL_VPORT, "*ACTIVE", &data);
  if (*status == 0) {
    txl_VportEntry *e = (txl_VportEntry *)data;
    // Snap, grid and view height are lengths in drawing units and scale with the units per inch:
    // at 25.4 the spacing is 6.35 and the height 508. The corners are fractions of the screen, and
    // the aspect is a ratio, so neither is scaled.
    double upi = txlo_Context.upi;
    e->flags = 0;
    e->lower_left[0] = e->lower_left[1] = 0.0;
    e->upper_right[0] = e->upper_right[1] = 1.0;
    e->centre[0] = e->centre[1] = 0.0;
    e->snap_base[0] = e->snap_base[1] = 0.0;
    e->snap_spacing[0] = e->snap_spacing[1] = 0.25 * upi;
    e->grid_spacing[0] = e->grid_spacing[1] = 0.25 * upi;
    // Looking along the z axis at the origin gives a plan view of the XY plane.
    e->direction[0] = e->direction[1] = 0.0;
    e->direction[2] = 1.0;
    e->target[0] = e->target[1] = e->target[2] = 0.0;
    e->height = 20.0 * upi;
    e->aspect = 1.604229;
    e->lens = 50.0;
    e->front_clip = e->back_clip = 0.0;
    e->snap_angle = e->twist = 0.0;
    e->status = e->id = e->view_mode = 0;
    e->circle_zoom = 100;
    e->fast_zoom = 1;
    e->ucs_icon = 1;
    e->snap = e->grid = e->snap_style = e->snap_isopair = 0;
    *status = txlo__PublishEntry(t, 0, e);
  }
  *status = txlo__FinishTable(t, *status);
}
