/*
** txl_file.cpp -- the closing step of the step discipline.
*/
#include "translator/run/txl_run.h"

void txl__EndStep(MSG_ID *status, int print_now)
{
  if (*status == 0 || *status == 1) return;
  /* The arguments of the first issue are gone: the text is printed as it
  ** stands rather than formatted with arguments nobody passed. */
  if (print_now)
    msg_IssuePrint(MSG_F_ASIS, *status, MSG_FATAL);
  else
    msg_Issue(MSG_F_ASIS, *status, MSG_FATAL);
  *status = 1;
}
