/*
** txl_optutil.cpp -- workers of the option checks: word matching, own
** copies of option texts and the closing step.
*/
#include <cstdlib>
#include <cstring>

#include "translator/txl_int.h"

int txl__NoValue(const char *value)
{
  return !value || !*value;
}

int txl__MatchWord(char *value, const char *const *words, int nwords)
{
  txl_UpperCase(value);
  for (int i = 0; i < nwords; i++)
    if (strcmp(value, words[i]) == 0) return i;
  return -1;
}

MSG_ID txl__SetText(char **field, const char *text)
{
  char *copy = strdup(text);
  if (!copy) return KTV_EXC_MEMORY;
  free(*field);
  *field = copy;
  return 0;
}

void txl__CloseCheck(MSG_ID *status)
{
  txl_CloseStatus(status, 0);
}

void txl_CheckInputRecord(txl_CfhInput *rec, MSG_ID *status)
{
  *status = txl__InputChecks(rec);
  txl__CloseCheck(status);
}

void txl_CheckOutputRecord(txl_CfhOutput *rec, MSG_ID *status)
{
  *status = txl__OutputChecks(rec);
  txl__CloseCheck(status);
}
