/*
** ddf_int.h -- internals shared by the files of the data-definition module.
*/
#ifndef ZV_TOOLKIT_DDF_DDF_INT_H
#define ZV_TOOLKIT_DDF_DDF_INT_H

#include "toolkit/ddf/ddf.h"

/* Issues a DDF message at level ERROR with an extra text before it. */
MSG_ID ddf__IssueText(MSG_ID id, const char *text);
MSG_ID ddf__Issue(MSG_ID id);
/* Drops every reference the module state holds to a definition. */
void ddf__Forget(const DDF *ddf);
/* Value of an operand in the walk in progress. */
int32_t ddf__Operand(int16_t v);
/* a op b with dimension opcodes; division by zero gives 0; another opcode
** gives 1 (it counts as 1 in a dimension). */
int32_t ddf__Apply(int op, int32_t a, int32_t b);
/* First element of an array kept outside the record, from the address its
** field holds (the level-1 row table for an array block). */
char *ddf__Elements(const DDF_FIELD *desc, void *block);
/* Array kept in an array block rather than a plain block. */
bool ddf__InArrayBlock(const DDF_FIELD *desc);
/* Restarts the running index of ddf_IndexSuffix. */
void ddf__ResetSuffix(void);

extern FILE *ddf__print_stream;
/* Type searches made by ddf_TypeIndex (cache misses). */
extern int ddf__searches;

#endif
