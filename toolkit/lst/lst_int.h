/*
** lst_int.h -- node layouts of the trees and lists, for their own source
** files and tests.
*/
#ifndef ZV_TOOLKIT_LST_INT_H
#define ZV_TOOLKIT_LST_INT_H

#include <cstddef>

#include "toolkit/lst/lst.h"

/* Every allocation of the trees and lists goes through lst__Alloc (zeroed
** memory).  For tests: when lst__FailIn is n > 0, the n-th allocation from
** now fails; when it is negative, every one fails. */
extern int32_t lst__FailIn;
void *lst__Alloc(size_t n);

struct OTM_NODE {
  int balance;          /* height(right) - height(left): -1, 0, +1 */
  OTM_NODE *left;
  OTM_NODE *right;
  OTM_NODE *walk;       /* next node of the walk in progress */
  void *elem;           /* own allocation: its address survives removals */
};

struct OLM_NODE {
  OLM_NODE *next;
  OLM_NODE *prev;
  /* the element follows */
};

struct OLM_BLOCK {
  OLM_BLOCK *next;
  /* grow nodes follow */
};

#endif
