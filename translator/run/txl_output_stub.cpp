/*
** txl_output_stub.cpp -- the output worker of a build without the output
** direction: it says so at once (so that the log has it too), at level
** fatal, and ends the run.  The output
** direction's own txlo_TranslateModel replaces this file.
*/
#include "translator/run/txl_run.h"

__attribute__((weak)) void txlo_TranslateModel(MSG_ID *status)
{
  msg_IssuePrint(MSG_F_NOFLUSH, DDH_NOT_AVAILABLE, MSG_FATAL, "output translation");
  *status = 1;
}
