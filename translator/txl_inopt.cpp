/*
** txl_inopt.cpp -- the checks of the configuration's input section into
** the input part of txl_Options.
*/
#include <cmath>
#include <iterator>

#include "translator/txl_int.h"

static const char *const txl__yes_no[] = {"YES", "NO"};
static const char *const txl__bylayer[] = {"YES", "NO", "NONE", "TOMODEL", "TOOVERLAY"};
static const char *const txl__polylinewid[] = {"NONE", "STYLE1", "STYLE2"};
static const char *const txl__frozen[] = {"YES", "NO", "NOSHOW"};

/* A word key stored as text: the default when absent, else the matched
** (upper-cased) value. */
static MSG_ID txl__TextKey(char *value, const char *const *words, int nwords,
                           const char *dflt, MSG_ID fail, char **field)
{
  if (txl__NoValue(value)) return txl__SetText(field, dflt);
  if (txl__MatchWord(value, words, nwords) < 0) return fail;
  return txl__SetText(field, value);
}

MSG_ID txl__InputChecks(txl_CfhInput *rec)
{
  txl_OptionRecord *o = &txl_Options;
  MSG_ID st;
  if ((st = txl__TextKey(rec->bylayer, txl__bylayer, (int)std::size(txl__bylayer), "NO",
                         TXLC_BAD_BYLAYER, &o->bylayer)) ||
      (st = txl__TextKey(rec->dimexplode, txl__yes_no, 2, "NO", TXLC_BAD_DIMEXPLODE,
                         &o->dimexplode)) ||
      (st = txl__TextKey(rec->polyline, txl__yes_no, 2, "NO", TXLC_BAD_POLYLINE,
                         &o->polyline)) ||
      (st = txl__TextKey(rec->polylinewid, txl__polylinewid, (int)std::size(txl__polylinewid),
                         "NONE", TXLC_BAD_POLYLINEWID, &o->polylinewid)))
    return st;
  /* A factor on text heights: a negative one would turn every text over
  ** (refused as a negative linapp is), 0 is the default. */
  if (rec->textscale < 0.0 || !std::isfinite(rec->textscale)) return TXLC_BAD_TEXTSCALE;
  o->textscale = rec->textscale == 0.0 ? 1.0 : rec->textscale;
  if ((st = txl__TextKey(rec->frozenlayers, txl__frozen, (int)std::size(txl__frozen),
                         "NOSHOW", TXLC_BAD_FROZENLAYERS, &o->frozenlayers)) ||
      (st = txl__TextKey(rec->rndblocks, txl__yes_no, 2, "YES", TXLC_BAD_RNDBLOCKS,
                         &o->rndblocks)) ||
      (st = txl__TextKey(rec->trans_unused_blks, txl__yes_no, 2, "NO", TXLC_BAD_UNUSED_BLKS,
                         &o->trans_unused_blks)))
    return st;
  if (txl__NoValue(rec->retaindxfcharcodes)) {
    o->retaindxfcharcodes = 0;
  } else {
    int w = txl__MatchWord(rec->retaindxfcharcodes, txl__yes_no, 2);
    if (w < 0) return TXLC_BAD_RETAINCODES;
    o->retaindxfcharcodes = w == 0;
  }
  return 0;
}
