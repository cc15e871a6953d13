/*
** txlo_status.cpp -- a status that a callee handed up and that stops the
** output, issued under a message of the output direction's own: the
** status's own text may take arguments only its maker had.
*/
#include "output/txlo.h"
#include "translator/txl_options.h"

void txlo_IssueStop(const char *what, MSG_ID st)
{
  char name[80];
  msg_IssuePrint(MSG_F_DISCARD, TXLO_RECORD_STOP, MSG_FATAL, what, txl_Options.file_type,
                 txlo_Context.output_path, txl_StatusName(st, name));
}
