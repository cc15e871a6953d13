/*
** otext_int.h -- what the files of the text engine share: the walk over
** the contents of a group (a rule, a frame, a block, a measured line) and
** the header of the records the engine makes.
*/
#ifndef ZV_OUTPUT_OTEXT_INT_H
#define ZV_OUTPUT_OTEXT_INT_H

#include "output/txlo_text.h"

/* How the walk over a group's contents ended. */
#define TXLO_END_LAST    0   /* ran to the last index: *position on it */
#define TXLO_END_CLOSED  1   /* *position on the closing code */
#define TXLO_END_RESTART 2   /* a narrow 23 follows: *position just before it */
#define TXLO_END_STOP    3   /* a line measure met its "$" */

/* A code handler of a group's own: 1 when it took the code. */
typedef int (*txlo__CodeHook)(void *data, int32_t code, TXLO_TEXT_ARGS);

typedef struct txlo__GroupEnd {
  int32_t close1, close2;   /* closing codes; 0 none */
  int32_t bracket;          /* a "[" becomes 93 and closes the group (blocks) */
  txlo__CodeHook hook;      /* asked first for every code */
  void *data;
} txlo__GroupEnd;

/* Lays out runs and codes from *position on until the group ends. */
int32_t txlo__WalkGroup(TXLO_TEXT_ARGS, const txlo__GroupEnd *end);

/* Last position a walk may reach. */
static inline int32_t txlo__LastPosition(const txlo_TextLayoutState *state)
{
  return state->last < TXLO_TEXT_LAST ? state->last : TXLO_TEXT_LAST;
}

/* 1 when the character at position is the layout code given. */
static inline int txlo__IsCodeAt(const uint8_t *buffer, int32_t position, int32_t two_byte,
                                 int32_t code)
{
  int32_t v = txlo_TextCharAt(buffer, position, two_byte);
  return position >= 0 && v == code && txlo_IsTextControl(v, buffer, position, two_byte);
}

/* Common header of a record of the engine: defaults, then layer, line
** type and colour of the element in hand (the current-header set). */
void txlo__TextHeader(txl_EntityHeader *header);

#endif
