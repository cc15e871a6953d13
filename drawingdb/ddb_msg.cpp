/*
** ddb_msg.cpp -- the drawing database's message set DDH and the set of the
** translator's geometry and field utilities, TXU.
*/
#include "drawingdb/ddb.h"
#include "toolkit/msg/msg.h"

/* The file hooks return ids 3, 4, 5, 7 and 8 without issuing them; their
** texts serve a caller that prints the returned id. */
static const char *const ddh__Texts[] = {
  " Out of memory for the drawing header block.\n",
  " The %s of drawing files is not available in this build.\n",
  " The drawing file exists and may not be overwritten.\n",
  " The drawing database holds no record to save.\n",
  " The drawing database already holds more than its header record.\n",
  " The drawing header record of model %d could not be made.\n",
  " The drawing database is not open.\n",
  " The model is not a drawing database in use.\n",
  " A conic with a first radius of 0 is no ellipse; no ELLIPSE record is made.\n",
};
static const MSG_NAME ddh__Names[] = {
  {"NO_HEADER_BLOCK", EXC_MEMORY, 0},
  {"NOT_AVAILABLE", EXC_NONE, 1},
  {"FILE_EXISTS", EXC_NONE, 2},
  {"MODEL_EMPTY", EXC_NONE, 3},
  {"MODEL_NOT_EMPTY", EXC_NONE, 4},
  {"NO_HEADER_RECORD", EXC_NONE, 5},
  {"MODEL_NOT_OPEN", EXC_NONE, 6},
  {"BAD_MODEL", EXC_NONE, 7},
  {"FLAT_CONIC", EXC_NONE, 8},
};
static const MSG_SET ddh__Set = {MSGSET_DDH, 9, "DDH", ddh__Texts, ddh__Names};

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
