/*
** txl_int.h -- workers shared by the option checks of the translator.
*/
#ifndef ZV_TRANSLATOR_TXL_INT_H
#define ZV_TRANSLATOR_TXL_INT_H

#include "translator/txl.h"
#include "translator/txl_options.h"

/* 1 when a configuration text is absent or empty. */
int txl__NoValue(const char *value);
/* Upper-cases value in place and gives the index of the word it equals
** among words (whole strings), or -1. */
int txl__MatchWord(char *value, const char *const *words, int nwords);
/* Replaces *field by an own copy of text; 0 or KTV_EXC_MEMORY. */
MSG_ID txl__SetText(char **field, const char *text);
/* The closing step of a check: a status other than 0 and 1 is issued at
** level fatal and becomes 1. */
void txl__CloseCheck(MSG_ID *status);
/* The checks without the closing step: 0, 1 (already issued) or the id of
** the first failure. */
MSG_ID txl__InputChecks(txl_CfhInput *rec);
MSG_ID txl__OutputChecks(txl_CfhOutput *rec);

#endif
