/*
** txl_status.cpp -- statuses handed up to a caller that reports them: the
** closing of a step, and the name of a status for a message of the
** caller's own (a status's own text may take arguments its caller does
** not have).
*/
#include <cstdio>
#include <cstdlib>

#include "translator/txl.h"

/* 1 when the text of the status takes arguments: a conversion other than
** "%%", or a "%<NAME>" placeholder. */
static int txl__TakesArguments(MSG_ID status)
{
  int16_t set = 0, num = 0;
  if (status <= 0 || msg_CheckId(0, status, &set, &num) != 0) return 0;
  char *text = msg_GetTemplate(0, set, num);
  int takes = 0;
  for (const char *p = text && *text ? text + 1 : ""; *p && !takes; p++)
    if (*p == '%') {
      if (p[1] != '%') takes = 1;
      else p++;
    }
  free(text);
  return takes;
}

void txl_CloseStatus(MSG_ID *status, int print_now)
{
  if (*status == 0 || *status == 1) return;
  if (!txl__TakesArguments(*status)) {
    if (print_now)
      msg_IssuePrint(0, *status, MSG_FATAL);
    else
      msg_Issue(0, *status, MSG_FATAL);
  }
  *status = 1;
}

const char *txl_StatusName(MSG_ID status, char buffer[80])
{
  if (status > 0 && msg_CheckId(0, status, nullptr, nullptr) == 0) {
    snprintf(buffer, 80, "%s", msg_GetName(status));
  } else {
    snprintf(buffer, 80, "status 0x%08X", (unsigned)status);
  }
  return buffer;
}
