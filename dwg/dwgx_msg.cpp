/*
** dwgx_msg.cpp -- the DWG exchange's message sets: DWGW (saving a drawing
** database as a DWG file) and DWGR (loading one), and the save side's one
** way of reporting: issued and printed at once.
*/
#include <cstdarg>

#include "dwg/dwgx_int.h"

// Holds the texts and names of the two message sets, registers them, and gives the save its shared
// way to report. A text table, a name table and a count meet in each MSG_SET, which
// dwgx_RegisterSets hands to the message system. The save's writers then call dwgx__Post with an
// id and the arguments its text asks for, or dwgx__CheckLibrary after a library call, which turns
// a pending library error code into such a post. Arguments travel as a va_list, so a text and its
// callers must change together.
static const char *const dwgw__Texts[] = {
  " No memory for the work buffers of the DWG file %s; it is not written.\n",
  " The drawing-file library could not be started for the DWG file %s; it is not written.\n",
  " The drawing-file library reports: %s.\n",
  " The DWG file %s could not be written; an existing file of that name is kept.\n",
  " Record %#x (type %d/%d) could not be added to the chains of the DWG save.\n",
  " A record of type %d/%d has no DWG writer; it is left out.\n",
  " Record %#x (type %d/%d) exists only in version 13; left out of a version-12 DWG file.\n",
  " The drawing has no entities outside its block definitions.\n",
  " The drawing-file library refused record %#x; the DWG file is not written.\n",
  " The %s%s is %s; a DWG file holds %d instead.\n",
  " The %s '%.60s' is longer than its DWG field; %d characters are kept.\n",
  " No %s named '%s' is in the drawing; %s.\n",
  " An extended-data item of group %d is left out of the DWG file: %s.\n",
  " ATTRIB %#x belongs to no INSERT; it is left out of the DWG file.\n",
  " Record %#x, %s of block '%s': no such block is defined; it is left out of the DWG file.\n",
  " Record %#x: shape '%s' is in none of the drawing's shape files; it is left out of the DWG "
  "file.\n",
  " The code-page tables handed to the drawing-file library are incomplete.\n",
  " Line type '%s' has %d dashes; a DWG line type holds %d, the others are left out.\n",
  " The drawing-file library notes: %s.\n",
  " The drawing's code page '%.40s' has no DWG number; the file keeps code page %s.\n",
  " %s: %s.\n",
};
// The last field counts 0 to 20 in step with dwgw__Texts: NO_SUCH_NAME has 11, and text 11 takes
// the kind of table, the name and what is done instead. A text inserted in the middle shifts each
// number after it.
static const MSG_NAME dwgw__Names[] = {
  {"NO_WORK_MEMORY", EXC_MEMORY, 0},  {"LIBRARY_START", EXC_NONE, 1},
  {"LIBRARY_ERROR", EXC_NONE, 2},     {"SAVE_FAILED", EXC_NONE, 3},
  {"CHAIN_ADD", EXC_NONE, 4},         {"UNKNOWN_TYPE", EXC_NONE, 5},
  {"NEEDS_R13", EXC_NONE, 6},         {"NO_ENTITIES", EXC_NONE, 7},
  {"ENTITY_REFUSED", EXC_NONE, 8},    {"VALUE_CLAMPED", EXC_NONE, 9},
  {"TEXT_CUT", EXC_NONE, 10},         {"NO_SUCH_NAME", EXC_NONE, 11},
  {"XDATA_SKIPPED", EXC_NONE, 12},    {"ATTRIB_ALONE", EXC_NONE, 13},
  {"NO_BLOCK", EXC_NONE, 14},         {"NO_SHAPE", EXC_NONE, 15},
  {"CODEPAGE_DATA", EXC_NONE, 16},   {"DASHES_CUT", EXC_NONE, 17},
  {"LIBRARY_NOTICE", EXC_NONE, 18},  {"CODEPAGE_UNKNOWN", EXC_NONE, 19},
  {"SYSTEM_REASON", EXC_FILEIO, 20},
};
// Also catches a comma lost between two texts: the literals would join into one and the count fall
// short. Order is not checked, only the number of items.
static_assert(sizeof dwgw__Texts / sizeof dwgw__Texts[0] == DWGW_MESSAGE_COUNT, "DWGW texts");
static_assert(sizeof dwgw__Names / sizeof dwgw__Names[0] == DWGW_MESSAGE_COUNT, "DWGW names");
static const MSG_SET dwgw__Set = {MSGSET_DWGW, DWGW_MESSAGE_COUNT, "DWGW", dwgw__Texts,
                                  dwgw__Names};

// Conversions fix the argument types: '%.*s' takes an int length before its string, and %ld needs
// a long.
static const char *const dwgr__Texts[] = {
  " The drawing-file library reports: %s.\n",
  " No memory for the work buffers of the DWG load.\n",
  " The drawing-file library could not be started or could not open the DWG file.\n",
  " Extended data that names no application is left out.\n",
  " Handle %s is used by two records of the DWG file; the second is kept without it.\n",
  " DWG entities of %s are not converted: %u passed over.\n",
  " DWG file %s: the ATTRIB of handle %s stands outside any INSERT; it is left out.\n",
  " The handle map of the DWG load could not be extended.\n",
  " %u %s of the DWG file are not converted (passed over).\n",
  " The DWG file %s cannot be read: %s (%s).\n",
  " The DWG file's %s of %s does not fit; %s is kept.\n",
  " DWG file %s: the %s of %s %s ('%s') is longer than its field; %d characters are kept.\n",
  " DWG file %s: %s %s: its %s holds %ld items of the %ld it counts; the others are left out.\n",
  " The DWG file's header variable %s names handle %s, which no record of the file has; "
  "'%.*s' is kept.\n",
  " DWG file %s: %s %s: its counts call for %ld %s, its data hold %ld; the entity is left "
  "out.\n",
  " DWG file %s: %s%s.\n",
  " DWG file %s defines the %s '%s' again (%s); the first (%s) is kept, and %s.\n",
  " DWG file %s: %s %s names the %s '%s', which agrees with '%s' in the %d characters a name "
  "holds here; it is kept apart as '%s'.\n",
};
// Numbered like the save's names, here 0 to 17, against dwgr__Texts.
static const MSG_NAME dwgr__Names[] = {
  {"LIBRARY_ERROR", EXC_NONE, 0},        {"NO_MEMORY", EXC_MEMORY, 1},
  {"START_FAILED", EXC_NONE, 2},         {"XDATA_NO_APPLICATION", EXC_NONE, 3},
  {"HANDLE_IN_USE", EXC_NONE, 4},        {"UNKNOWN_ENTITY", EXC_NONE, 5},
  {"ATTRIB_OUTSIDE_INSERT", EXC_NONE, 6}, {"MAP_INSERT_FAILED", EXC_NONE, 7},
  {"NOT_CONVERTED", EXC_NONE, 8},        {"READ_FAILED", EXC_NONE, 9},
  {"VALUE_CLAMPED", EXC_NONE, 10},      {"TEXT_CUT", EXC_NONE, 11},
  {"LIST_SHORT", EXC_NONE, 12},         {"NO_RECORD", EXC_NONE, 13},
  {"DATA_SHORT", EXC_NONE, 14},         {"LIBRARY_NOTICE", EXC_NONE, 15},
  {"DEFINED_AGAIN", EXC_NONE, 16},      {"NAMES_AGREE", EXC_NONE, 17},
};
static_assert(sizeof dwgr__Texts / sizeof dwgr__Texts[0] == DWGR_MESSAGE_COUNT, "DWGR texts");
static_assert(sizeof dwgr__Names / sizeof dwgr__Names[0] == DWGR_MESSAGE_COUNT, "DWGR names");
static const MSG_SET dwgr__Set = {MSGSET_DWGR, DWGR_MESSAGE_COUNT, "DWGR", dwgr__Texts,
                                  dwgr__Names};

// Stops at the first failure: if DWGW is refused, its status is returned and DWGR is not tried. If
// DWGR fails, DWGW is not withdrawn here.
MSG_ID dwgx_RegisterSets(int32_t flags)
{
  (void)flags;
  MSG_ID st = msg_RegisterSet(&dwgw__Set);
  return st ? st : msg_RegisterSet(&dwgr__Set);
}

// Returns the id it was given, whatever the level, so a caller can report and fail in one
// statement, as dwgx__BuildNames does when memory runs out. For a mere warning the caller drops
// the result and goes on.
MSG_ID dwgx__Post(MSG_LEVEL level, MSG_ID id, ...)
{
  va_list ap;
  va_start(ap, id);
  // The list is passed by address and must stay open until this call returns; va_end comes only
  // afterwards.
  msg_IssuePrint(MSG_F_OPTIONS, id, level, MSG_OPT_VALIST, &ap);
  va_end(ap);
  return id;
}

// Returns nothing, so a caller that must stop decides that from the library call's own result, as
// dwgx__AppidHandle does.
void dwgx__CheckLibrary(void)
{
  if (dwg_ErrorCode != 0) {
    dwgx__Post(MSG_ERROR, DWGW_LIBRARY_ERROR, dwg_ErrorMessage((int16_t)dwg_ErrorCode));
    // Cleared once the message has been fetched, so one error is reported once: when
    // dwgx__EndObject checks twice after a refused add, the second check finds 0 and stays silent.
    dwg_ErrorCode = 0;
  }
}
