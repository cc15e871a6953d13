/*
** txlo_policy.cpp -- the layer, colour and line-type policy of entity
** headers, the header reset and the names of detail and ditto blocks.
** One option setting gives one consistent drawing because every record
** builder goes through these rules.
*/
#include "output/txlo.h"

#include <cstdio>
#include <cstring>

#include "toolkit/lst/lst.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

char txlo_HeaderLineType[TXLO_LAYER_LEN];
char txlo_HeaderLayer[TXLO_LAYER_LEN];
int32_t txlo_HeaderColour = -1;
uint8_t txlo_InBlock = 0;

#define TXLO_UNKNOWN_MAP_TYPE TXLO_ID(47)
#define TXLO_BLOCKNAME_WARNING TXLO_ID(54)

/* Copies at most 31 characters and terminates. */
static void txlo__CopyName(char out[TXLO_LAYER_LEN], const char *name)
{
  size_t n = strnlen(name, TXLO_LAYER_LEN - 1);
  memcpy(out, name, n);
  out[n] = '\0';
}

void txlo_EntityLayer(int32_t line_style, int32_t pen, char layer[TXLO_LAYER_LEN])
{
  switch (txl_Options.layer_method) {
  case TXL_LAYER_BYVIEW:
    txlo__CopyName(layer, txlo_Context.view_layer);
    break;
  case TXL_LAYER_BYLINETYPE:
    /* The drafting model may hold a style the maps have no slot for. */
    txlo__CopyName(layer, line_style >= 0 && line_style < TXLO_LINESTYLES
                              ? txl_Options.linetype_layer[line_style] : "0");
    break;
  case TXL_LAYER_BYCOLOR:
    txlo__CopyName(layer, pen >= 0 && pen < TXLO_PENS ? txl_Options.color_layer[pen] : "0");
    break;
  case TXL_LAYER_BYOVERLAY:
    txlo__CopyName(layer, txlo_Context.overlay_layer);
    break;
  default:
    msg_IssuePrint(MSG_F_DISCARD, TXLO_UNKNOWN_MAP_TYPE, MSG_ERROR);
    return;
  }
  if (strcmp(layer, "0") != 0 && txlo_LayerNames) {
    char key[TXLO_LAYER_LEN] = {0};
    txlo__CopyName(key, layer);
    otm_InsertFind(0, txlo_LayerNames, key);
  }
}

void txlo_EntityLineType(int32_t line_style, char ltype[TXLO_LAYER_LEN])
{
  int32_t i = line_style >= 1 && line_style < TXLO_LINESTYLES ? line_style : 0;
  txlo__CopyName(ltype, txlo_LineTypeNames[i]);
}

/* The colour map's entry of a pen; 7 for a pen it has no slot for. */
static int32_t txlo__MapPen(int32_t pen)
{
  return pen >= 0 && pen < TXLO_PENS ? txlo_ColourMap[pen] : 7;
}

/* An element's own colour: its DXF colour, a Kavro colour that comes back
** as another one counted for the drawing's report. */
static int32_t txlo__ElementColour(int32_t pen)
{
  const int32_t colour = pen >= 1 && pen < TXLO_PENS ? txlo_ColourMap[pen] : 7;
  const int32_t back = txl_KavroColour(colour);
  if (back != pen)
    txl_CountColourChange("entities of Kavro colours were written as DXF colours that come back as "
                          "other Kavro colours (Kavro colour: entities, DXF colour, Kavro colour "
                          "back)",
                          pen, colour, back);
  return colour;
}

void txlo_EntityColor(int32_t pen, int32_t *colour)
{
  int32_t method = txl_Options.elementcolor;
  if (txl_Options.layer_method == TXL_LAYER_BYOVERLAY && method == TXL_COLOR_OVERLAY &&
      !txl_Options.colorwhite)
    *colour = 256;
  else if (txl_Options.colorwhite || method == TXL_COLOR_WHITE)
    *colour = 7;
  else if (method == TXL_COLOR_ELEMENT)
    *colour = pen == 0 ? 7 : txlo__ElementColour(pen);
  else if (method == TXL_COLOR_OVERLAY)
    *colour = txlo__MapPen(txlo_Context.overlay_colour);
  else if (method == TXL_COLOR_BOTH)
    *colour = pen == 0 ? txlo__MapPen(txlo_Context.overlay_colour) : txlo__ElementColour(pen);
  else
    *colour = 7;
}

void txlo_ResetEntityHeader(txl_EntityHeader *h, MSG_ID *status)
{
  /* Every word, spare ones and the DWG fields included: handlers fill
  ** headers on the stack, and a word left over would reach the file. */
  memset(h, 0, sizeof *h);
  h->ltscale = 1.0;
  h->extrusion[2] = 1.0;
  h->colour = -1;
  h->layer_ptr = MDA_NULL_PTR;
  h->ltype_ptr = MDA_NULL_PTR;
  h->inblock = txlo_InBlock;
  *status = 0;
}

/* 1 when the first n characters are all blanks (or n is 0). */
static int txlo__AllBlank(const char *s, size_t n)
{
  for (size_t i = 0; i < n; i++)
    if (s[i] != ' ') return 0;
  return 1;
}

void txlo_MakeBlockName(const char *name, int32_t number,
                        char block_name[TXLO_LAYER_LEN], MSG_ID *status)
{
  char digits[4];
  txlo_Digits3(number < 0 ? -number : number, digits);
  int ditto = block_name[0] == 'i';
  char out[128];
  const char *mode = txl_Options.blockname ? txl_Options.blockname : "1";
  size_t nlen = strlen(name);

  if (mode[0] == '2') {
    char tail[5] = "    ";
    size_t mlen = strnlen(txlo_Context.model_name, 20);
    for (size_t i = 16; i < 20 && i < mlen; i++) tail[i - 16] = txlo_Context.model_name[i];
    snprintf(out, sizeof out, "%s-%s", tail, digits);
    if (txlo_Context.overlay_count > 1 && !ditto && txlo__AllBlank(tail, 4))
      msg_Print(0, TXLO_BLOCKNAME_WARNING);
  } else if (mode[0] == '3') {
    snprintf(out, sizeof out, "%s%s%s", txlo_Context.model_name, digits, name);
  } else {
    if (nlen > 0 && !txlo__AllBlank(name, nlen))
      snprintf(out, sizeof out, "%s%s", txlo_Context.model_prefix, name);
    else
      snprintf(out, sizeof out, "%s%s", txlo_Context.model_prefix, digits);
  }
  for (char *c = out; *c; c++) {
    unsigned char u = (unsigned char)*c;
    int ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
             u == '$' || u == '-' || u == '_';
    if (!ok) *c = '_';
    else if (u >= 'a' && u <= 'z') *c = (char)(u - 'a' + 'A');
  }
  txlo__CopyName(block_name, out);
  *status = 0;
}
