/*
** dof_msg.cpp -- message set DOF and the module's start-up.
*/
#include "toolkit/dof/dof_int.h"

static const char *const dof__texts[] = {
  " Error allocating memory.\n",
  " Error reallocating memory.\n",
  " Error opening file %s.\n",
  " Error reading from file %s.\n",
  " Error writing to file %s.\n",
  " Error closing file %s.\n",
  " Error seeking in file %s.\n",
  " Bad block size requested in file %s.\n",
  " Bad offset specified into file %s.\n",
  " Bad slot is passed in.\n",
};

static const MSG_NAME dof__names[] = {
  {"MALLOC_ERR", EXC_MEMORY, 0},
  {"REALLOC_ERR", EXC_MEMORY, 1},
  {"OPEN_ERR", EXC_FILEIO, 2},
  {"READ_ERR", EXC_FILEIO, 3},
  {"WRITE_ERR", EXC_FILEIO, 4},
  {"CLOSE_ERR", EXC_FILEIO, 5},
  {"SEEK_ERR", EXC_FILEIO, 6},
  {"BAD_SIZE", EXC_NONE, 7},
  {"BAD_OFFSET", EXC_NONE, 8},
  {"BAD_SLOT", EXC_NONE, 9},
};

static const MSG_SET dof__set = {
  MSGSET_DOF, (int16_t)(sizeof dof__names / sizeof dof__names[0]), "DOF",
  dof__texts, dof__names,
};

/* No block file is open for the module as a whole, so registering the set
** is all there is to start. */
MSG_ID dof_Init(void) { return msg_RegisterSet(&dof__set); }

MSG_ID dof__Post(const DOF_FILE *f, MSG_ID id) {
  const char *name = (f != nullptr && f->name != nullptr) ? f->name : "";
  return msg_Issue(0, id, MSG_ERROR, name);
}
