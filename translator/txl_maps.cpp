/*
** txl_maps.cpp -- the option record's initial values, the keyword tables
** of line-type names and colour numbers, and the layer maps that the
** layer_mapping pairs fill under BYLINETYPE and BYCOLOR.
*/
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "translator/txl.h"
#include "translator/txl_options.h"

// Holds the run's option record and prepares the tables that turn layer_mapping pairs into layer
// names. The reset must run before either map builder, because it writes the keyword names they
// compare against and puts "0" in each layer slot. A builder then walks the pairs in
// txl_Options.layer_map, finds the code whose name equals the pair's keyword, and stores the layer
// name in the slot of that code. All of this state is global, so one set of options exists at a
// time.
txl_OptionRecord txl_Options;

// The code is the index into linetype_names and linetype_layer, so it must stay below
// TXL_LINETYPES, and a name may have at most 16 characters. The codes have gaps.
static const struct {
  int code;
  const char *name;
} txl__linetypes[] = {
  {0, "SOLID-MED"}, {1, "SOLID-LIT"}, {2, "SOLID-HVY"}, {10, "DASH-MED"},
  {11, "DASH-LIT"}, {21, "CENTER-LIT"}, {31, "PHANTOM-LIT"}, {40, "BREAK-MED"},
  {90, "NO-TYPE"}, {100, "NC-MED"}, {101, "DASH1"}, {102, "DASH2"},
  {103, "DASH3"}, {104, "DASH4"}, {105, "DASH5"}, {106, "DASH6"},
  {107, "PHANTOM1"}, {108, "PHANTOM2"}, {109, "PHANTOM3"}, {110, "CENTER1"},
  {111, "CENTER2"}, {112, "CENTER3"}, {113, "CENTER4"}, {114, "CENTER5"},
  {115, "SETBACK1"}, {116, "SETBACK2"}, {117, "MATCH"}, {118, "STITCH"},
  {119, "SOLID"},
};

/* The order in which the line-type builder compares names. */
static const int txl__linetype_order[] = {
  0, 1, 2, 10, 11, 21, 31, 40, 100, 90, 101, 102, 103, 104, 105, 106, 107,
  108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119,
};
static int txl__color_order[TXL_COLORS];

void txl_FreeOptions(void)
{
  // Each char * field of the record must be listed here, since the memset below drops the
  // pointers. Null entries are harmless to free, so a second call does no damage.
  char **texts[] = {
    &txl_Options.dir, &txl_Options.logfile, &txl_Options.overwrite,
    &txl_Options.blockname, &txl_Options.layertarget_name, &txl_Options.noshow,
    &txl_Options.textfont, &txl_Options.bylayer, &txl_Options.dimexplode,
    &txl_Options.polyline, &txl_Options.polylinewid, &txl_Options.frozenlayers,
    &txl_Options.rndblocks, &txl_Options.trans_unused_blks,
  };
  for (char **t : texts) free(*t);
  memset(&txl_Options, 0, sizeof txl_Options);
}

void txl_BuildMaptableKeywords(MSG_ID *status)
{
  txl_OptionRecord *o = &txl_Options;
  *status = 0;
  txl_FreeOptions();
  o->layer_method = TXL_LAYER_BYVIEW;
  o->colorwhite = 0;
  o->textscale = 1.0;
  o->fill = 1;
  // Codes without an entry keep the empty name left by the clear, and the map builder skips those.
  for (const auto &lt : txl__linetypes)
    snprintf(o->linetype_names[lt.code], TXL_KEYWORD_LEN, "%s", lt.name);
  for (int k = 0; k < TXL_COLORS; k++) {
    snprintf(o->color_names[k], TXL_KEYWORD_LEN, "%d", k);
  }
  for (auto &slot : o->linetype_layer) strcpy(slot, "0");
  for (auto &slot : o->color_layer) strcpy(slot, "0");
  o->textstyle_custom = 0;
  o->textfont_custom = 0;
  o->model_space = 1;
  o->view_scale = 1;
  o->element_mode = 1;
}

/* The two builders differ only in their tables. */
static void txl__BuildLayerMap(const int *order, int norder,
                               char (*names)[TXL_KEYWORD_LEN],
                               char (*layers)[TXL_MAP_LAYER_LEN], MSG_ID fail,
                               MSG_ID *status)
{
  *status = 0;
  // Pairs are applied in order, so a later pair with the same keyword overwrites the layer of an
  // earlier one.
  for (int32_t i = 0; i < txl_Options.layer_map_count; i++) {
    txl_LayerMapPair *pair = &txl_Options.layer_map[i];
    txl_UpperCase(pair->zvattr);
    int code = -1;
    // TXL_KEYWORD_LEN covers a name and its NUL, so only whole keywords match: "DASH1" gives code
    // 101, while "DASH10" gives none.
    for (int k = 0; k < norder && code < 0; k++)
      if (names[order[k]][0] && strncmp(pair->zvattr, names[order[k]], TXL_KEYWORD_LEN) == 0)
        code = order[k];
    // Slots filled by earlier pairs keep their new layers when a later keyword is unknown.
    if (code < 0) {
      msg_Issue(0, fail, MSG_FATAL);
      *status = 1;
      return;
    }
    txl_UpperCase(pair->layername);
    size_t len = strlen(pair->layername);
    if (len >= TXL_MAP_LAYER_LEN) {
      char cut[TXL_MAP_LAYER_LEN];
      snprintf(cut, sizeof cut, "%.*s", TXL_MAP_LAYER_LEN - 1, pair->layername);
      msg_IssuePrint(MSG_F_NOFLUSH, TXLC_LAYERNAME_CUT, MSG_WARNING, pair->layername, cut);
    }
    snprintf(layers[code], TXL_MAP_LAYER_LEN, "%.*s", TXL_MAP_LAYER_LEN - 1, pair->layername);
  }
}

void txl_BuildLinetypeLayerMap(MSG_ID *status)
{
  txl__BuildLayerMap(txl__linetype_order, (int)(sizeof txl__linetype_order / sizeof(int)),
                     txl_Options.linetype_names, txl_Options.linetype_layer,
                     TXLC_BAD_LINETYPE_MAP, status);
}

void txl_BuildColorLayerMap(MSG_ID *status)
{
  // Colour numbers are their own codes, so the order is simply 0 to 120; it must be filled before
  // the builder reads it.
  for (int k = 0; k < TXL_COLORS; k++) txl__color_order[k] = k;
  txl__BuildLayerMap(txl__color_order, TXL_COLORS, txl_Options.color_names,
                     txl_Options.color_layer, TXLC_BAD_COLOR_MAP, status);
}
