/*
** txl_input_stub.cpp -- the input worker of a build without the input
** direction: it says so at once (so that the log has it too), at level
** fatal, and ends the run.  The input
** direction's own txli_TranslateDrawing replaces this file.
*/
#include "translator/run/txl_run.h"

__attribute__((weak)) void txli_TranslateDrawing(MSG_ID *status)
{
  msg_IssuePrint(MSG_F_NOFLUSH, DDH_NOT_AVAILABLE, MSG_FATAL, "input translation");
  *status = 1;
}
