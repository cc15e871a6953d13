/*
** lst_sets.cpp -- the message sets of the containers: OLM (lists), OTM
** (trees) and list stacks.  Their names and words are this system's own
** choice; only numbers, meanings and classes are fixed.
*/
#include "toolkit/lst/lst.h"

// Defines the message tables for lists, trees and list stacks and registers them. A set joins its
// number, entry count and short name to parallel arrays of texts and names. Ids count from 1 but
// the arrays from 0, so LSK_NOMEM, number 2, has its text and name at index 1. otm_Init registers
// the tree set, olm_Init the other two.
static const char *const olm__Texts[] = {
  " Memory could not be allocated for a list.\n",
  " Invalid element size or growth count for a new list.\n",
  " Null list, or the list walk lost its place.\n",
  " Position beyond the end of the list.\n",
};
static const MSG_NAME olm__Names[] = {
  {"NOMEM", EXC_MEMORY, 0},
  {"BADCREATE", EXC_NONE, 1},
  {"NULLLIST", EXC_NONE, 2},
  {"RANGE", EXC_NONE, 3},
};
static const MSG_SET olm__Set = {MSGSET_OLM, 4, "OLM", olm__Texts, olm__Names};

// Entries 4 and 5 hold their places so that OTM_NOTFOUND, number 6, has its text at index 5.
static const char *const otm__Texts[] = {
  " Memory could not be allocated for a tree.\n",
  " Element size 0 for a new tree.\n",
  " Null tree, key or compare function, or the tree walk lost its place.\n",
  " Unused tree message 4.\n",
  " Unused tree message 5.\n",
  " No tree element matches the key.\n",
};
static const MSG_NAME otm__Names[] = {
  {"NOMEM", EXC_MEMORY, 0},
  {"BADSIZE", EXC_NONE, 1},
  {"NULLARG", EXC_NONE, 2},
  {"UNUSED4", EXC_NONE, 3},
  {"UNUSED5", EXC_NONE, 4},
  {"NOTFOUND", EXC_NONE, 5},
};
static const MSG_SET otm__Set = {MSGSET_OTM, 6, "OTM", otm__Texts, otm__Names};

static const char *const lsk__Texts[] = {
  " Incomplete list stack description.\n",
  " Memory could not be allocated for a list stack.\n",
  " Element size 0 in a list stack description.\n",
};
static const MSG_NAME lsk__Names[] = {
  {"INCOMPLETE", EXC_NONE, 0},
  {"NOMEM", EXC_MEMORY, 1},
  {"BADSIZE", EXC_NONE, 2},
};
static const MSG_SET lsk__Set = {MSGSET_LSK, 3, "LSK", lsk__Texts, lsk__Names};

MSG_ID otm_Init(void) {
  return msg_RegisterSet(&otm__Set);
}

MSG_ID olm_Init(void) {
  MSG_ID st = msg_RegisterSet(&olm__Set);
  // A non-zero status from the first set is returned at once; the list stack set is then not
  // registered.
  return st ? st : msg_RegisterSet(&lsk__Set);
}
