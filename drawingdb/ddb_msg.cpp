/*
** ddb_msg.cpp -- the drawing database's message set DDH and the set of the
** translator's geometry and field utilities, TXU.
*/
#include "drawingdb/ddb.h"
#include "toolkit/msg/msg.h"

static const char *const ddh__Texts[] = {
  " Out of memory for the drawing header block.\n",
  " The %s of drawing files is not available in this build.\n",
  " The drawing header record of model %d could not be made.\n",
};
static const MSG_NAME ddh__Names[] = {
  {"NO_HEADER_BLOCK", EXC_NONE, 0},
  {"NOT_AVAILABLE", EXC_NONE, 1},
  {"NO_HEADER_RECORD", EXC_NONE, 2},
};
static const MSG_SET ddh__Set = {MSGSET_DDH, 3, "DDH", ddh__Texts, ddh__Names};

/* Message 1 of the set is not issued by anything; its slot is kept so that
** the element-data message stays number 2. */
static const char *const txu__Texts[] = {
  " Translator utility message.\n",
  " Out of memory for an element data block.\n",
  " Field width %d is outside 0 to 256.\n",
};
static const MSG_NAME txu__Names[] = {
  {"UNUSED", EXC_NONE, 0},
  {"NO_ELEMENT_DATA", EXC_NONE, 1},
  {"BAD_WIDTH", EXC_NONE, 2},
};
static const MSG_SET txu__Set = {MSGSET_TXU, 3, "TXU", txu__Texts, txu__Names};

MSG_ID txl_RegisterDrawingDbSets(int32_t flags)
{
  (void)flags;
  MSG_ID st = msg_RegisterSet(&ddh__Set);
  if (st == 0) st = msg_RegisterSet(&txu__Set);
  return st;
}
