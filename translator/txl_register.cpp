/*
** txl_register.cpp -- txl_RegisterMessageSets: the translator's three sets
** and the printer layout it wants.
*/
#include "translator/txl.h"

void txl_RegisterMessageSets(MSG_ID *status)
{
  static const MSG_SET *const sets[] = {&txl_TXLCSet, &txl_TXLISet, &txl_TXLOSet};
  static const MSG_LEVEL levels[] = {MSG_INFO, MSG_STATUS, MSG_WARNING, MSG_ERROR, MSG_FATAL};
  *status = 0;
  /* The numbers are fixed in msgsets.h and in range, so registration of
  ** these constants cannot be refused. */
  for (const MSG_SET *s : sets) msg_RegisterSet(s);
  msg_Layout.alignment = MSG_ALIGN_LEFT;
  msg_Layout.left_margin = 0;
  msg_Layout.indent = 0;
  msg_Layout.width = 80;
  for (MSG_LEVEL l : levels) msg_SetLevelLimit(l, -1);
}
