/*
** txl_layer_sets.cpp -- the drawing-database layer's message sets that no
** other module owns: DL3 table entries, DL4 entity records and DL5
** drawing files and the run's own files (the log, a section missing from
** the drawing list or the configuration file).  DDH belongs to the drawing database, DXR to the DXF
** reader, DXW to the DXF writer, DWGW and DWGR to the DWG exchange; their
** registrations are called as they are.
*/
#include "dwg/dwgx.h"
#include "translator/run/txl_run.h"

#define TXL_SET(var, number, name, texts, names)                              \
  static const MSG_SET var = {number, (int16_t)(sizeof(texts) / sizeof(texts[0])), \
                              name, texts, names}

static const char *const dl3__Texts[] = {
  " Unable to add the %s table entry '%s'.\n",
  " The %s table entry '%s' is defined twice; the first one is kept.\n",
};
static const MSG_NAME dl3__Names[] = {
  {"NO_TABLE_ENTRY", EXC_NONE, 0},
  {"DUPLICATE_ENTRY", EXC_NONE, 1},
};
TXL_SET(dl3__Set, MSGSET_DL3, "DL3", dl3__Texts, dl3__Names);

static const char *const dl4__Texts[] = {
  " The %s record could not be made.\n",
  " Unknown drawing record type %d:%d.\n",
};
static const MSG_NAME dl4__Names[] = {
  {"NO_RECORD", EXC_NONE, 0},
  {"UNKNOWN_TYPE", EXC_NONE, 1},
};
TXL_SET(dl4__Set, MSGSET_DL4, "DL4", dl4__Texts, dl4__Names);

static const char *const dl5__Texts[] = {
  " File type parameter is invalid. \nFile type must be specified as DXF or DWG\n",
  " The drawing file '%s' could not be replaced; the old file is kept.\n",
  " %s file, %s, is not written: it is %s, and only a regular file is replaced.\n",
  " No model of the %s file %s could be translated; the file is not written.\n",
  " The log file %s is %s; no log is written, messages go to the terminal only.\n",
  " The log file %s cannot be made (%s); messages go to the terminal only.\n",
  " %d of the %d translations of the drawing list failed.\n",
  " The model level (elements in no view or detail) is being translated ...\n",
  " None of the %d elements of the models of the %s file %s could be translated; the file is not written.\n",
  " The %s %s has no section '%s'.\n",
  " Model store: %s\n",
  " The %s %s is %s, %s: it is not written over, and the run ends before anything is read or written.\n",
  " The folder TMPDIR names, %s, cannot hold the run's temporary files (%s); the run ends before anything is read or written.\n",
  " The log file %s is in use by another run, which is writing it: it is not written over, and the run ends before anything is read or written.\n",
};
static const MSG_NAME dl5__Names[] = {
  {"BAD_FILE_TYPE", EXC_NONE, 0},
  {"NOT_REPLACED", EXC_NONE, 1},
  {"NOT_REGULAR", EXC_NONE, 2},
  {"NOTHING_SAVED", EXC_NONE, 3},
  {"LOG_REFUSED", EXC_NONE, 4},
  {"LOG_NOT_MADE", EXC_NONE, 5},
  {"ENTRIES_FAILED", EXC_NONE, 6},
  {"MODEL_LEVEL", EXC_NONE, 7},
  {"NONE_TRANSLATED", EXC_NONE, 8},
  {"NO_SECTION", EXC_NONE, 9},
  {"STORE_REPORT", EXC_NONE, 10},
  {"WRITES_OVER", EXC_NONE, 11},
  {"BAD_TMPDIR", EXC_NONE, 12},
  {"LOG_IN_USE", EXC_NONE, 13},
};
TXL_SET(dl5__Set, MSGSET_DL5, "DL5", dl5__Texts, dl5__Names);

MSG_ID txl__RegisterMsgSet3(int32_t flags) { (void)flags; return msg_RegisterSet(&dl3__Set); }
MSG_ID txl__RegisterMsgSet4(int32_t flags) { (void)flags; return msg_RegisterSet(&dl4__Set); }
MSG_ID txl__RegisterMsgSet5(int32_t flags) { (void)flags; return msg_RegisterSet(&dl5__Set); }
/* The DWG exchange owns DWGW and DWGR. */
MSG_ID txl__RegisterMsgSet6(int32_t flags) { return dwgx_RegisterSets(flags); }
