/*
** dxw_msg.cpp -- the DXF writer's message set DXW and its one way of
** reporting: issued and printed at once at level error.
*/
#include <cstdarg>

#include "dxf/dxw_int.h"
#include "toolkit/msg/msg.h"
#include "toolkit/tk/tk.h"

static const char *const dxw__Texts[] = {
  " No memory for the DXF output buffer.\n",
  " DXF writer message 2.\n",
  " DXF writer message 3.\n",
  " DXF writer message 4.\n",
  " The DXF file %s cannot be created.\n",
  " The DXF file %s could not be closed cleanly.\n",
  " Writing the DXF file %s failed; an existing file of that name is kept.\n",
  " A negative DXF group code (%d) was asked for.\n",
  " DXF writer message 9.\n",
  " The drawing has no tables.\n",
  " The drawing has no entities.\n",
  " A record of type %d/%d has no writer in this section; left out.\n",
  " Record %#x (type %d/%d) could not be locked.\n",
  " Record %#x (type %d/%d) could not be added to the sort list.\n",
  " Record %#x (type %d/%d) is not in the entities list of the save.\n",
  " Extended-data group code %d is not known to the writer; item left out.\n",
  " The sort list of the save could not be created.\n",
  " A real value's decimal exponent exceeds 308.\n",
  " A real value is below 1E-307; written as 0.0.\n",
  " Record %#x (type %d/%d) exists only in version 13; left out of a version-12 file.\n",
  " A handle map could not be created or extended.\n",
  " A real value is not a finite number; written as 0.0.\n",
  " The finished DXF file %s could not be renamed to %s.\n",
  " Record %#x (type %d/%d): a %s count of %d without its items; written as 0.\n",
  " Record %#x (type %d/%d): its reference (group 340) names no record the file holds; left out.\n",
  " The DXF file %s is not written: it is %s, and only a regular file is replaced.\n",
  " %s: %s.\n",
};
static const MSG_NAME dxw__Names[] = {
  {"NO_BUFFER", EXC_MEMORY, 0},     {"UNUSED2", EXC_NONE, 1},
  {"UNUSED3", EXC_NONE, 2},         {"UNUSED4", EXC_NONE, 3},
  {"OPEN_FAILED", EXC_NONE, 4},     {"CLOSE_FAILED", EXC_NONE, 5},
  {"WRITE_FAILED", EXC_NONE, 6},    {"BAD_CODE", EXC_NONE, 7},
  {"UNUSED9", EXC_NONE, 8},         {"NO_TABLES", EXC_NONE, 9},
  {"NO_ENTITIES", EXC_NONE, 10},    {"NO_WRITER", EXC_NONE, 11},
  {"LOCK_FAILED", EXC_NONE, 12},    {"SORT_FAILED", EXC_NONE, 13},
  {"NOT_OWNED", EXC_NONE, 14},      {"BAD_XDATA_CODE", EXC_NONE, 15},
  {"NO_SORT_LIST", EXC_MEMORY, 16}, {"EXP_TOO_BIG", EXC_NONE, 17},
  {"EXP_TOO_SMALL", EXC_NONE, 18},  {"V13_ONLY", EXC_NONE, 19},
  {"NO_HANDLE_MAP", EXC_MEMORY, 20}, {"NOT_FINITE", EXC_NONE, 21},
  {"RENAME_FAILED", EXC_NONE, 22},  {"BAD_COUNT", EXC_NONE, 23},
  {"NO_REFERENCE", EXC_NONE, 24},   {"NOT_REGULAR", EXC_NONE, 25},
  {"SYSTEM_REASON", EXC_FILEIO, 26},
};
static const MSG_SET dxw__Set = {MSGSET_DXW, 27, "DXW", dxw__Texts, dxw__Names};

MSG_ID dxf_RegisterWriterSet(int32_t flags)
{
  (void)flags;
  return msg_RegisterSet(&dxw__Set);
}

/* The file messages (open, write, close, rename) say what failed; the line
** after them, the full path and the system's reason, is the file-I/O
** exception, so that both are out before a handler ends the run. */
MSG_ID dxf__FileError(const char *path, int err, MSG_ID id, ...)
{
  va_list ap;
  va_start(ap, id);
  msg_IssuePrint(MSG_F_DISCARD | MSG_F_OPTIONS, id, MSG_ERROR, MSG_OPT_VALIST, &ap);
  va_end(ap);
  tk_SystemReason(DXW_SYSTEM_REASON, path, err);
  return id;
}

/* Issued and printed at once; the pending messages are discarded, so the
** caller's status -- not the message system's -- carries the failure. */
MSG_ID dxf__WriteError(int32_t flags, MSG_ID id, ...)
{
  (void)flags;
  if (id == 0) return 0;
  va_list ap;
  va_start(ap, id);
  msg_IssuePrint(MSG_F_DISCARD | MSG_F_OPTIONS, id, MSG_ERROR, MSG_OPT_VALIST, &ap);
  va_end(ap);
  return id;
}
