/*
** mth_init.cpp -- the MTH message set and the module's start-up.
*/
#include "toolkit/mth/mth.h"

// Defines the texts and names of the MTH messages and hands them to the message system as one
// static set when mth_Init runs.
static const char *const mth__texts[] = {
  " All the plane points are collinear - plane matrix can not be defined\n",
  " No more memory available\n",
  " Point to add to list is the same as a point already in the list\n",
  " Intersection lines are parallel\n",
  " A singular system of equations occurred.\n",
  " The given range is either negative or zero\n",
  " The option is not valid\n",
  " The minimum value is not smaller than the maximum value\n",
  " The singular matrix found.\n",
  " The point is at the origin or on an axis.\n",
};

// The last field counts up from 0 in the order of mth__texts, so a new message goes at the same
// position in both tables.
static const MSG_NAME mth__names[] = {
  {"COLINEARPLANEPNTS", EXC_NONE, 0},
  {"NOMEMORY", EXC_MEMORY, 1},
  {"SAMEPOINT", EXC_NONE, 2},
  {"PARALLELLINES", EXC_NONE, 3},
  {"SINGULAREQS", EXC_NONE, 4},
  {"INVALID_RANGE", EXC_NONE, 5},
  {"INVALID_OPT", EXC_NONE, 6},
  {"MINMAX", EXC_NONE, 7},
  {"SINGULAR_MATRIX", EXC_NONE, 8},
  {"ORIGIN_POINT", EXC_NONE, 9},
};

// This compares the lengths only; two entries swapped in one table would still compile.
static_assert(sizeof(mth__texts) / sizeof(mth__texts[0]) ==
              sizeof(mth__names) / sizeof(mth__names[0]));

static const MSG_SET mth__set = {
  MSGSET_MTH, (int16_t)(sizeof(mth__names) / sizeof(mth__names[0])),
  "MTH", mth__texts, mth__names,
};

// The registered set has static storage, so its address stays valid after the call. The return
// value is 0 whatever msg_RegisterSet does.
MSG_ID mth_Init(void) {
  msg_RegisterSet(&mth__set);
  return 0;
}
