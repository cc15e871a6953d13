/*
** txl_outopt.cpp -- the checks of the configuration's output section into
** the output part of txl_Options, with the layer_mapping pairs and the
** layer map built from them.
*/
#include <cmath>
#include <cstring>
#include <iterator>

#include "toolkit/mda/mda_mblock.h"
#include "translator/txl_int.h"

// Checks the output section key by key and stores each result, or its default, in txl_Options. The
// checks run in a fixed order, as some read what earlier ones stored: the element colour depends
// on colorwhite, and the layer mapping on the layer method. The first bad key ends the run of
// checks with its message id, leaving the fields already stored as they are. A failed layer map is
// different: it is only noted, the remaining keys are still checked, and the failure is returned
// at the end.
static const char *const txl__yes_no[] = {"YES", "NO"};

/* A YES/NO key stored as 1/0; the default when absent or empty. */
static MSG_ID txl__FlagKey(char *value, int32_t dflt, MSG_ID fail, int32_t *field)
{
  if (txl__NoValue(value)) {
    *field = dflt;
    return 0;
  }
  int w = txl__MatchWord(value, txl__yes_no, 2);
  // On a bad word the field keeps its former value. YES is word 0, hence the comparison with 0
  // below.
  if (w < 0) return fail;
  *field = w == 0;
  return 0;
}

/* A YES/NO key of which only the first two characters count. */
static MSG_ID txl__PrefixFlagKey(char *value, MSG_ID fail, int32_t *field)
{
  if (txl__NoValue(value)) {
    *field = 0;
    return 0;
  }
  txl_UpperCase(value);
  // "yes" and "YEAH" both give 1 and "NOT" gives 0, but a lone "Y" fails.
  if (strncmp(value, "YE", 2) == 0) *field = 1;
  else if (strncmp(value, "NO", 2) == 0) *field = 0;
  else return fail;
  return 0;
}

/* Letters, digits, "$", "-" and "_" pass; any other byte becomes "_". */
static void txl__CleanLayerName(char *name)
{
  // Bytes are read as unsigned so that those above 127 compare as large values. The length never
  // changes: "A/B 1" becomes "A_B_1".
  for (unsigned char *c = (unsigned char *)name; *c; c++) {
    int ok = (*c >= '0' && *c <= '9') || (*c >= 'A' && *c <= 'Z') ||
             (*c >= 'a' && *c <= 'z') || *c == '$' || *c == '-' || *c == '_';
    if (!ok) *c = '_';
  }
}

/* The layer_mapping pairs under BYLINETYPE, BYCOLOR and BYOVERLAY;
** *map_failed is set to 1 when a map builder failed (already issued). */
static MSG_ID txl__LayerMapping(txl_CfhOutput *rec, int *map_failed)
{
  txl_OptionRecord *o = &txl_Options;
  uint32_t size = 0;
  MSG_ID st = mda_GetMemorySize(MDA_MEMSIZE_PLAIN, rec->layer_mapping, &size);
  if (st) return st;
  // The block carries no count of its own, so the number of pairs comes from its size in bytes;
  // with 8-byte pointers, 48 bytes are 3 pairs.
  if (size % sizeof(txl_CfhPair) != 0) return TXLC_BAD_MAPPING_ARRAY;
  uint32_t count = size / (uint32_t)sizeof(txl_CfhPair);
  txl_CfhPair *pairs = rec->layer_mapping;
  // Only the first pair decides whether the mapping counts as empty; gaps in later pairs are
  // filled in the loop below.
  if (count == 0 || !pairs[0].zvattr || !pairs[0].layername) {
    if (o->layer_method == TXL_LAYER_BYLINETYPE) msg_Print(0, TXLC_EMPTY_LINETYPE_MAP);
    if (o->layer_method == TXL_LAYER_BYCOLOR) msg_Print(0, TXLC_EMPTY_COLOR_MAP);
    // Without pairs there is nothing to map by line type or colour, so the method falls back to
    // BYVIEW, while BYOVERLAY stays in force with a count of 0.
    if (o->layer_method != TXL_LAYER_BYOVERLAY) o->layer_method = TXL_LAYER_BYVIEW;
    o->layer_map_count = 0;
    return 0;
  }
  if (count > TXL_MAX_LAYER_MAPS) {
    msg_IssuePrint(0, TXLC_TOO_MANY_MAPPINGS, MSG_FATAL, (int)TXL_MAX_LAYER_MAPS);
    // 1 means already issued, so the closing step does not issue it again.
    return 1;
  }
  for (uint32_t i = 0; i < count; i++) {
    /* An absent member becomes an empty text hung on the record, so the
    ** configuration model frees it with the record. */
    if (!pairs[i].zvattr && (st = mda_AllocMemory(0, rec, 1, &pairs[i].zvattr))) return st;
    if (!pairs[i].layername && (st = mda_AllocMemory(0, rec, 1, &pairs[i].layername)))
      return st;
    // At most 255 characters pass, which leaves room for the NUL in the fixed array that strcpy
    // fills.
    if (strlen(pairs[i].zvattr) >= TXL_MAP_TEXT) return TXLC_BAD_ZVATTR;
    strcpy(o->layer_map[i].zvattr, pairs[i].zvattr);
    if (strlen(pairs[i].layername) >= TXL_MAP_TEXT) return TXLC_LONG_LAYERNAME;
    strcpy(o->layer_map[i].layername, pairs[i].layername);
    // Only the copy is cleaned; the configuration record keeps the layer name as given.
    txl__CleanLayerName(o->layer_map[i].layername);
  }
  // The count must be set before the builders run, since they take the number of pairs from the
  // record.
  o->layer_map_count = (int32_t)count;
  MSG_ID built = 0;
  if (o->layer_method == TXL_LAYER_BYLINETYPE) txl_BuildLinetypeLayerMap(&built);
  if (o->layer_method == TXL_LAYER_BYCOLOR) txl_BuildColorLayerMap(&built);
  // The builder has issued its own message, so 0 is returned to let the remaining keys be checked.
  if (built) *map_failed = 1;
  return 0;
}

static MSG_ID txl__OutputKeys(txl_CfhOutput *rec, int *map_failed)
{
  static const char *const blocknames[] = {"1", "2", "3"};
  // The order matters: the first three words stand at their TXL_COLOR_ value minus 1, and the last
  // two both mean white.
  static const char *const elementcolors[] = {"ELEMENTCOLOR", "OVERLAYCOLOR", "BOTH", "WHITE", "NONE"};
  static const char *const targets[] = {"TOLAYERS", "TOFILES"};
  static const char *const layers[] = {"BYVIEW", "BYLINETYPE", "BYCOLOR", "BYOVERLAY"};
  // Runs parallel to layers; a table is needed because BYOVERLAY is 5, not its index plus 1.
  static const int32_t layer_methods[] = {TXL_LAYER_BYVIEW, TXL_LAYER_BYLINETYPE,
                                          TXL_LAYER_BYCOLOR, TXL_LAYER_BYOVERLAY};
  txl_OptionRecord *o = &txl_Options;
  MSG_ID st;
  int w;

  if (txl__NoValue(rec->blockname)) st = txl__SetText(&o->blockname, "1");
  else if (txl__MatchWord(rec->blockname, blocknames, 3) < 0) return TXLC_BAD_BLOCKNAME;
  else st = txl__SetText(&o->blockname, rec->blockname);
  if (st) return st;

  if ((st = txl__FlagKey(rec->colorwhite, 0, TXLC_BAD_COLORWHITE, &o->colorwhite))) return st;
  if (o->colorwhite) msg_Print(0, TXLC_ALL_WHITE);

  if (txl__NoValue(rec->elementcolor)) {
    o->elementcolor = TXL_COLOR_ELEMENT;
  } else {
    w = txl__MatchWord(rec->elementcolor, elementcolors, (int)std::size(elementcolors));
    if (w < 0) return TXLC_BAD_ELEMENTCOLOR;
    // Index 3 is WHITE and 4 is NONE. A colorwhite of YES overrides whichever valid word was
    // given, so colorwhite has to be checked first.
    if (w >= 3 || o->colorwhite) {
      o->elementcolor = TXL_COLOR_WHITE;
      msg_Print(0, TXLC_ALL_WHITE);
    } else {
      o->elementcolor = w + 1;
    }
  }

  // w may still hold the element colour's index; 0 makes TOLAYERS the default for an absent key.
  w = 0;
  if (!txl__NoValue(rec->layertarget) &&
      (w = txl__MatchWord(rec->layertarget, targets, 2)) < 0)
    return TXLC_BAD_LAYERTARGET;
  o->layertarget = w;
  if ((st = txl__SetText(&o->layertarget_name, targets[w]))) return st;

  if (txl__NoValue(rec->layer)) {
    o->layer_method = TXL_LAYER_BYVIEW;
  } else {
    w = txl__MatchWord(rec->layer, layers, (int)std::size(layers));
    if (w < 0) return TXLC_BAD_LAYER;
    o->layer_method = layer_methods[w];
  }
  // BYVIEW is the lowest method value, so under it layer_mapping is not looked at.
  if (o->layer_method > TXL_LAYER_BYVIEW && (st = txl__LayerMapping(rec, map_failed)))
    return st;

  if ((st = txl__FlagKey(rec->fill, 1, TXLC_BAD_FILL, &o->fill))) return st;
  if (txl__NoValue(rec->noshow)) st = txl__SetText(&o->noshow, "NO");
  else if (txl__MatchWord(rec->noshow, txl__yes_no, 2) < 0) return TXLC_BAD_NOSHOW;
  else st = txl__SetText(&o->noshow, rec->noshow);
  if (st) return st;
  if ((st = txl__FlagKey(rec->points, 0, TXLC_BAD_POINTS, &o->points)) ||
      (st = txl__FlagKey(rec->createdimension, 0, TXLC_BAD_CREATEDIM, &o->createdimension)))
    return st;

  if (txl__NoValue(rec->textstyle)) {
    strcpy(o->textstyle, "STANDARD");
  } else {
    if (strlen(rec->textstyle) >= TXL_MAP_TEXT) return TXLC_LONG_TEXTSTYLE;
    strcpy(o->textstyle, rec->textstyle);
    txl_UpperCase(o->textstyle);
  }
  // Compared after upper-casing, so "standard" written out in the file does not count as custom.
  o->textstyle_custom = strcmp(o->textstyle, "STANDARD") != 0;

  if (txl__NoValue(rec->textfont)) {
    if ((st = txl__SetText(&o->textfont, "monotxt"))) return st;
    o->textfont_custom = 0;
  } else {
    // Exactly 32 characters are still accepted; the copy is allocated to fit, so no room for a NUL
    // has to be held back.
    if (strlen(rec->textfont) > TXL_TEXTFONT_MAX) return TXLC_BAD_TEXTFONT;
    if ((st = txl__SetText(&o->textfont, rec->textfont))) return st;
    txl_UpperCase(o->textfont);
    // "MonoTxt" is stored as "MONOTXT" and is not custom, whereas an absent key stores the
    // lower-case default.
    o->textfont_custom = strcmp(o->textfont, "MONOTXT") != 0;
  }

  /* A tolerance is a distance: a negative one would drop every spline of
  ** the run one by one. */
  if (rec->linapp < 0.0 || !std::isfinite(rec->linapp)) return TXLC_BAD_LINAPP;
  // Zero selects the default tolerance of 0.01.
  o->linapp = rec->linapp == 0.0 ? 0.01 : rec->linapp;
  if ((st = txl__FlagKey(rec->rndtext, 0, TXLC_BAD_RNDTEXT, &o->rndtext)) ||
      (st = txl__FlagKey(rec->unique_layer_names, 0, TXLC_BAD_UNIQUE_LAYERS,
                         &o->unique_layer_names)))
    return st;

  /* Only the first two characters count, and case is kept: "130" is 13. */
  if (txl__NoValue(rec->file_version)) o->file_version = 12;
  else if (strncmp(rec->file_version, "13", 2) == 0) o->file_version = 13;
  else if (strncmp(rec->file_version, "12", 2) == 0) o->file_version = 12;
  else return TXLC_BAD_FILE_VERSION;

  // An absent key stores 0 in these three, which replaces the 1 that the reset gives view_scale.
  if ((st = txl__PrefixFlagKey(rec->view_scale, TXLC_BAD_VIEW_SCALE, &o->view_scale)) ||
      (st = txl__PrefixFlagKey(rec->geotol, TXLC_BAD_GEOTOL, &o->geotol)) ||
      (st = txl__PrefixFlagKey(rec->widelines, TXLC_BAD_WIDELINES, &o->widelines)))
    return st;
  return 0;
}

MSG_ID txl__OutputChecks(txl_CfhOutput *rec)
{
  int map_failed = 0;
  MSG_ID st = txl__OutputKeys(rec, &map_failed);
  // A key failure takes precedence over a failed map. The map's 1 means already issued, so nothing
  // is lost by returning the other id.
  return st ? st : map_failed;
}
