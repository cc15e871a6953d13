/*
** txl_file.cpp -- the closing step of the step discipline.
*/
#include "translator/run/txl_run.h"

void txl__EndStep(MSG_ID *status, int print_now)
{
  /* A status whose maker issued it with its arguments is not issued
  ** again without them: the closing message carries its arguments or is
  ** not given. */
  txl_CloseStatus(status, print_now);
}
