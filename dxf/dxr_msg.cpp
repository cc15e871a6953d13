/*
** dxr_msg.cpp -- the DXF reader's message set DXR and its one way of
** reporting: a context line, then the message, printed at once.
*/
#include <cstdarg>

#include "dxf/dxr_int.h"
#include "toolkit/msg/msg.h"

// Turns a reader's message id and arguments into printed text. A call of dxf__ReadError,
// dxf__ReadWarning or dxf__ReadNote wraps its arguments in a va_list and goes through dxf__Post,
// which may print a context line built from the line numbers in dxf_In, then the message itself.
// The wording is in this table, which dxr__Set joins to the names for registration. The
// conversions of a text are a contract with the callers: number, order and type must match what
// they pass, and the ellipsis keeps the compiler from checking it. Each text ends in its own
// newline, so context and message stand on separate lines.
static const char *const dxr__Texts[] = {
  /* 0x01 */ " The DXF file %s holds at line %d '%s', which is not an integer.\n",
  /* 0x02 */ " The DXF file %s holds at line %d '%s', which is not a real number.\n",
  /* 0x03 */ " The DXF file %s holds at line %d '%s', which is not a number (a date is a real number).\n",
  /* 0x04 */ " The DXF file %s holds at line %d the number '%s', which is out of range.\n",
  /* 0x05 */ " A value of a kind the reader does not know was asked for at line %d.\n",
  /* 0x06 */ " DXF reader message 6.\n",
  /* 0x07 */ " DXF reader message 7.\n",
  /* 0x08 */ " DXF reader message 8.\n",
  /* 0x09 */ " DXF reader message 9.\n",
  /* 0x0a */ " DXF reader message 10.\n",
  /* 0x0b */ " The DXF file %s cannot be opened.\n",
  /* 0x0c */ " DXF reader message 12.\n",
  /* 0x0d */ " The DXF file %s could not be closed.\n",
  /* 0x0e */ " DXF reader message 14.\n",
  /* 0x0f */ " Out of memory while reading the DXF file.\n",
  /* 0x10 */ " DXF reader message 16.\n",
  /* 0x11 */ " Reading the DXF file %s failed at line %d.\n",
  /* 0x12 */ " DXF reader message 18.\n",
  /* 0x13 */ " Group code 0 was expected at line %d, before a section.\n",
  /* 0x14 */ " SECTION or EOF was expected at line %d.\n",
  /* 0x15 */ " Group code 0 was expected at line %d in the TABLES section.\n",
  /* 0x16 */ " TABLE or ENDSEC was expected at line %d.\n",
  /* 0x17 */ " Group code 9 or 0 was expected at line %d in the HEADER section.\n",
  /* 0x18 */ " Group code 2 with a name was expected at line %d.\n",
  /* 0x19 */ " Sections %s of the DXF file %s (the first at line %d) are not read; each is passed over up to its ENDSEC.\n",
  /* 0x1a */ " Group code 0 was expected at line %d in the ENTITIES section.\n",
  /* 0x1b */ " Group code 0 was expected at line %d in the BLOCKS section.\n",
  /* 0x1c */ " Entities %s of the DXF file %s (the first at line %d) are not read; each is passed over.\n",
  /* 0x1d */ " %s items of the BLOCKS section of the DXF file %s (the first at line %d) are not read; each is passed over.\n",
  /* 0x1e */ " Header variable name '%s' at line %d does not begin with '$'.\n",
  /* 0x1f */ " The file gives no header variable $%s; the default is kept.\n",
  /* 0x20 */ " Tables %s of the DXF file %s (the first at line %d) are not read; each is passed over up to its ENDTAB.\n",
  /* 0x21 */ " Group code %d at line %d is not taken here; its value is passed over.\n",
  /* 0x22 */ " The %s (group %d) was read as 0; %d is used.\n",
  /* 0x23 */ " Group %d at line %d occurs more often than the record holds (%d); the rest is dropped.\n",
  /* 0x24 */ " The %s (group %d) is missing.\n",
  /* 0x25 */ " The value %d is used.\n",
  /* 0x26 */ " The value %g is used.\n",
  /* 0x27 */ " The text '%s' is used.\n",
  /* 0x28 */ " DXF reader message 40.\n",
  /* 0x29 */ " The extrusion direction is given in part; the missing components are defaulted.\n",
  /* 0x2a */ " The DXF file %s holds at line %d the group 0 '%s', which is not the one expected here.\n",
  /* 0x2b */ " DXF reader message 43.\n",
  /* 0x2c */ " The value at line %d is longer than the field; its first %d characters are kept.\n",
  /* 0x2d */ " No group can be read again at line %d.\n",
  /* 0x2e */ " Group %d gives a second alignment point without an alignment (entity at line %d).\n",
  /* 0x2f */ " DXF reader message 47.\n",
  /* 0x30 */ " A dash (group 49 or 74) comes before the number of dashes (group 73).\n",
  /* 0x31 */ " More dash lengths than the %d dashes of the line type.\n",
  /* 0x32 */ " The line type gives %d dashes but %d dash lengths; the number read is kept.\n",
  /* 0x33 */ " DXF reader message 51.\n",
  /* 0x34 */ " An entity at line %d is refused.\n",
  /* 0x35 */ " The attributes that the INSERT announces (group 66) do not follow it.\n",
  /* 0x36 */ " The table of header variables cannot be made.\n",
  /* 0x37 */ " The drawing header record cannot be filled.\n",
  /* 0x38 */ " The table of header variables cannot be released.\n",
  /* 0x39 */ " A header variable cannot be kept.\n",
  /* 0x3a */ " In the item that begins at line %d:\n",
  /* 0x3b */ " In the table named at line %d:\n",
  /* 0x3c */ " In the block that begins at line %d:\n",
  /* 0x3d */ " In the table entry that begins at line %d:\n",
  /* 0x3e */ " Group code 0 was expected at line %d in the OBJECTS section.\n",
  /* 0x3f */ " DXF reader message 63.\n",
  /* 0x40 */ " Objects %s of the DXF file %s (the first at line %d) are not read; each is passed over.\n",
  /* 0x41 */ " More dash kinds (group 74) than the %d dashes of the line type.\n",
  /* 0x42 */ " A handle or a number cannot be recorded: out of memory.\n",
  /* 0x43 */ " In the object that begins at line %d:\n",
  /* 0x44 */ " At the reference of line %d:\n",
  /* 0x45 */ " Block '%s' named at line %d is not defined in the DXF file %s; the entity is kept without it.\n",
  /* 0x46 */ " The DXF file %s gives handle %s again to the item that begins at line %d; that item is read without it.\n",
  /* 0x47 */ " The DXF file %s ends at line %d before its EOF group.\n",
  /* 0x48 */ " The DXF file %s holds at line %d a line longer than %d characters.\n",
  /* 0x49 */ " The DXF file %s holds a NUL byte at line %d.\n",
  /* 0x4a */ " The DXF file %s was read only up to line %d; its load fails, and nothing of it is translated.\n",
  /* 0x4b */ " The DXF file %s gives at line %d a handle of more than 31 characters; it is refused.\n",
  /* 0x4c */ " %d values of the DXF file %s were longer than their fields and cut; the first at line %d.\n",
  /* 0x4d */ " The file '%s' is taken for %s %s file: %s. This translator does not read it.\n",
  /* 0x4e */ " The %s %s that begins at line %d is not closed by %s.\n",
  /* 0x4f */ " Header variable $%s (group %d) is not of the kind its field holds; the default is kept.\n",
  /* 0x50 */ " The block that begins at line %d has no name (group 2), as an earlier one; no INSERT can name it.\n",
  /* 0x51 */ " The file '%s' is empty: it holds no drawing.\n",
  /* 0x52 */ " The DXF file %s holds at line %d the group code '%s', which no DXF release defines.\n",
  /* 0x53 */ " The DXF file %s gives at line %d %s again in the item that begins at line %d: two items run together there.\n",
  /* 0x54 */ " The DXF file %s holds at line %d the record '%s', which stands outside the run of every %s: a record out of place or lost.\n",
  /* 0x55 */ " %d required groups are missing in items of the DXF file %s; their defaults are used. The first is group %d of the item that begins at line %d%s.\n",
  /* 0x56 */ " %d groups of the DXF file %s are not taken by their items and are passed over. The first is group %d at line %d%s.\n",
  /* 0x57 */ " Group %d at line %d is given again in its item; the later value is used.\n",
  /* 0x58 */ " %d groups of the DXF file %s are given again in their items; the later values are used. The first is group %d at line %d%s.\n",
  /* 0x59 */ " The item that begins at line %d gives %d in group %d but holds %d of what it counts; what was read is kept.\n",
  /* 0x5a */ " %d counts of items of the DXF file %s disagree with what the items hold; what was read is kept. The first is group %d of the item that begins at line %d%s.\n",
  /* 0x5b */ " %d VERTEX, ATTRIB or SEQEND records of the DXF file %s stand outside the run of every POLYLINE or INSERT and are left out. The first is the record '%s' at line %d%s.\n",
  /* 0x5c */ " The entity at line %d of the DXF file %s names no block (group 2); it is kept without one.\n",
  /* 0x5d */ " %d groups of the DXF file %s are ones that releases after 13 give their items; this reader does not read them. The first is group %d at line %d%s.\n",
  /* 0x5e */ " %d items of the DXF file %s bear no handle (group 5), though the drawing's items bear handles; each is read without one. The first begins at line %d%s.\n",
  /* 0x5f */ " %d entities of the DXF file %s give a colour number (group 62) outside 0-256; each is filed in colour 0. The first gives %d at line %d%s.\n",
  /* 0x60 */ " The DXF file %s defines the %s '%s' again at line %d; the first, at line %d, is kept, and the name stands for it alone.\n",
  /* 0x61 */ " %d values of the DXF file %s lie outside the range of their groups' 16-bit integers (-32768 to 32767); each is read as its group's default. The first: group %d, %d at line %d%s.\n",
  /* 0x62 */ " The DXF file %s names the %s '%s' at line %d, which agrees with '%s' in the %d characters a name holds here; it is kept apart as '%s'.\n",
};

// Each row pairs a short name with the position of its text, counted from 0, while the remarks
// beside the texts count from 1. BAD_INTEGER has 0x00 and belongs to the text marked 0x01;
// MISSING_FIELD has 0x23, so it belongs to dxr__Texts[35], marked 0x24. The UNUSED rows keep their
// places so that the rows after them keep their numbers: taking out UNUSED40 (0x27) and its text
// would move every later message down by one. A new message goes at the end of both tables, with
// DXR_MESSAGE_COUNT raised to match.
static const MSG_NAME dxr__Names[] = {
  {"BAD_INTEGER", EXC_NONE, 0x00},     {"BAD_REAL", EXC_NONE, 0x01},
  {"BAD_DECIMAL", EXC_NONE, 0x02},     {"OUT_OF_RANGE", EXC_NONE, 0x03},
  {"BAD_VALUE_KIND", EXC_NONE, 0x04},  {"UNUSED6", EXC_NONE, 0x05},
  {"UNUSED7", EXC_NONE, 0x06},         {"UNUSED8", EXC_NONE, 0x07},
  {"UNUSED9", EXC_NONE, 0x08},         {"UNUSED10", EXC_NONE, 0x09},
  {"OPEN_FAILED", EXC_NONE, 0x0a},     {"UNUSED12", EXC_NONE, 0x0b},
  {"CLOSE_FAILED", EXC_NONE, 0x0c},    {"UNUSED14", EXC_NONE, 0x0d},
  {"NO_MEMORY", EXC_NONE, 0x0e},       {"UNUSED16", EXC_NONE, 0x0f},
  {"READ_FAILED", EXC_NONE, 0x10},     {"UNUSED18", EXC_NONE, 0x11},
  {"SECTION_CODE", EXC_NONE, 0x12},    {"NOT_SECTION", EXC_NONE, 0x13},
  {"TABLES_CODE", EXC_NONE, 0x14},     {"NOT_TABLE", EXC_NONE, 0x15},
  {"HEADER_CODE", EXC_NONE, 0x16},     {"NAME_CODE", EXC_NONE, 0x17},
  {"UNKNOWN_SECTION", EXC_NONE, 0x18}, {"ENTITIES_CODE", EXC_NONE, 0x19},
  {"BLOCKS_CODE", EXC_NONE, 0x1a},     {"UNKNOWN_ENTITY", EXC_NONE, 0x1b},
  {"UNKNOWN_IN_BLOCKS", EXC_NONE, 0x1c}, {"NOT_VARIABLE", EXC_NONE, 0x1d},
  {"NO_VARIABLE", EXC_NONE, 0x1e},     {"UNKNOWN_TABLE", EXC_NONE, 0x1f},
  {"GROUP_NOT_TAKEN", EXC_NONE, 0x20}, {"GROUP66_ZERO", EXC_NONE, 0x21},
  {"TOO_MANY_XDATA", EXC_NONE, 0x22},  {"MISSING_FIELD", EXC_NONE, 0x23},
  {"DEFAULT_INT", EXC_NONE, 0x24},     {"DEFAULT_REAL", EXC_NONE, 0x25},
  {"DEFAULT_TEXT", EXC_NONE, 0x26},    {"UNUSED40", EXC_NONE, 0x27},
  {"PART_EXTRUSION", EXC_NONE, 0x28},  {"UNEXPECTED_GROUP0", EXC_NONE, 0x29},
  {"UNUSED43", EXC_NONE, 0x2a},        {"VALUE_CUT", EXC_NONE, 0x2b},
  {"NO_PUSH_BACK", EXC_NONE, 0x2c},    {"SECOND_ALIGNMENT", EXC_NONE, 0x2d},
  {"UNUSED47", EXC_NONE, 0x2e},        {"DASH_BEFORE_COUNT", EXC_NONE, 0x2f},
  {"TOO_MANY_DASHES", EXC_NONE, 0x30}, {"DASH_COUNT", EXC_NONE, 0x31},
  {"UNUSED51", EXC_NONE, 0x32},        {"REFUSED_ENTITY", EXC_NONE, 0x33},
  {"ATTRIBS_EXPECTED", EXC_NONE, 0x34}, {"NO_VARIABLE_TABLE", EXC_NONE, 0x35},
  {"HEADER_FILL", EXC_NONE, 0x36},     {"VARIABLE_DELETE", EXC_NONE, 0x37},
  {"VARIABLE_ENTRY", EXC_NONE, 0x38},  {"CONTEXT_RECORD", EXC_NONE, 0x39},
  {"CONTEXT_TABLE", EXC_NONE, 0x3a},   {"CONTEXT_BLOCK", EXC_NONE, 0x3b},
  {"CONTEXT_ENTRY", EXC_NONE, 0x3c},   {"OBJECTS_CODE", EXC_NONE, 0x3d},
  {"UNUSED63", EXC_NONE, 0x3e},        {"UNKNOWN_OBJECT", EXC_NONE, 0x3f},
  {"TOO_MANY_KINDS", EXC_NONE, 0x40},  {"NO_MAP_ENTRY", EXC_NONE, 0x41},
  {"CONTEXT_OBJECT", EXC_NONE, 0x42},  {"CONTEXT_REFERENCE", EXC_NONE, 0x43},
  {"UNDEFINED_BLOCK", EXC_NONE, 0x44}, {"DUPLICATE_HANDLE", EXC_NONE, 0x45},
  {"UNEXPECTED_EOF", EXC_NONE, 0x46},  {"LINE_TOO_LONG", EXC_NONE, 0x47},
  {"NUL_BYTE", EXC_NONE, 0x48},        {"READ_INCOMPLETE", EXC_NONE, 0x49},
  {"HANDLE_TOO_LONG", EXC_NONE, 0x4a}, {"VALUES_CUT", EXC_NONE, 0x4b},
  {"KIND_NOT_SUPPORTED", EXC_NONE, 0x4c}, {"NOT_CLOSED", EXC_NONE, 0x4d},
  {"WRONG_KIND", EXC_NONE, 0x4e},      {"BLOCK_NO_NAME", EXC_NONE, 0x4f},
  {"EMPTY_FILE", EXC_NONE, 0x50},     {"UNKNOWN_CODE", EXC_NONE, 0x51},
  {"TWO_ITEMS", EXC_NONE, 0x52},      {"OUT_OF_RUN", EXC_NONE, 0x53},
  {"LACKING", EXC_NONE, 0x54},        {"PASSED_OVER", EXC_NONE, 0x55},
  {"GIVEN_AGAIN", EXC_NONE, 0x56},    {"GIVEN_AGAIN_SUM", EXC_NONE, 0x57},
  {"COUNT_DIFFERS", EXC_NONE, 0x58},  {"COUNTS_DIFFER", EXC_NONE, 0x59},
  {"LEFT_OUT_OF_RUN", EXC_NONE, 0x5a}, {"NO_BLOCK_NAMED", EXC_NONE, 0x5b},
  {"LATER_GROUPS", EXC_NONE, 0x5c},    {"NO_HANDLES", EXC_NONE, 0x5d},
  {"COLOUR_RANGE", EXC_NONE, 0x5e},    {"DEFINED_AGAIN", EXC_NONE, 0x5f},
  {"INT16_RANGE", EXC_NONE, 0x60},     {"NAMES_AGREE", EXC_NONE, 0x61},
};

// The set gives one count for both tables, so a table shorter than the count would let a lookup
// run past its end. With the last text marked 0x62 the count has to be 98. A comma forgotten
// between two texts also stops the build here, since C++ joins neighbouring string literals into
// one and the table comes out a row short.
static_assert(sizeof(dxr__Texts) / sizeof(dxr__Texts[0]) == DXR_MESSAGE_COUNT);
// The count is all that is compared: two rows exchanged in one table, or a wrong number in a row's
// third column, still compile and would pair a name with another message's text. Order has to be
// checked by eye when either table is changed.
static_assert(sizeof(dxr__Names) / sizeof(dxr__Names[0]) == DXR_MESSAGE_COUNT);

// Holds the addresses of the two tables, not copies of their rows. All three objects are static
// and constant, so the addresses stay good for the whole run and nobody has to free them.
static const MSG_SET dxr__Set = {MSGSET_DXR, DXR_MESSAGE_COUNT, "DXR", dxr__Texts, dxr__Names};

// Hands dxr__Set to the message toolkit and gives the toolkit's status back unchanged, so a failed
// registration is the caller's to handle. Nothing is remembered here about whether the set was
// registered, and dxf__Post does not register it on demand. The value of flags has no effect.
MSG_ID dxf_RegisterReaderSet(int32_t flags)
{
  (void)flags;
  // The set is passed by address, which is why it lives at file level and not inside this
  // function.
  return msg_RegisterSet(&dxr__Set);
}

/* The line a context prints.  Objects keep no line of their own: their
** context shows the record's start line. */
static int dxf__ContextLine(int context, MSG_ID *id, int32_t *line)
{
  // Pairs each context with its heading and with the line number the reader last stored in dxf_In.
  // The number is read at the moment of posting, so the reader has to set record_line, table_line
  // and the others before it reports anything about the item; otherwise the heading points at the
  // previous one.
  switch (context) {
  case DXR_CTX_E: *id = DXR_CONTEXT_RECORD; *line = dxf_In.record_line; return 1;
  case DXR_CTX_T: *id = DXR_CONTEXT_TABLE; *line = dxf_In.table_line; return 1;
  case DXR_CTX_B: *id = DXR_CONTEXT_BLOCK; *line = dxf_In.block_line; return 1;
  case DXR_CTX_N: *id = DXR_CONTEXT_ENTRY; *line = dxf_In.entry_line; return 1;
  // Shares record_line with DXR_CTX_E and differs only in the heading, so a change to how
  // record_line is kept moves both contexts.
  case DXR_CTX_O: *id = DXR_CONTEXT_OBJECT; *line = dxf_In.record_line; return 1;
  // Uses a line of its own because a reference may be reported when the reader's other line
  // numbers no longer describe the place where the name stood.
  case DXR_CTX_R: *id = DXR_CONTEXT_REFERENCE; *line = dxf_In.ref_line; return 1;
  // A context without a case leaves *id and *line unset, so the caller may look at them only after
  // a return of 1. A new context needs its case here and a heading whose one conversion is %d;
  // without the case its messages print with no heading, and nothing tells of it.
  default: return 0;
  }
}

static void dxf__Post(MSG_LEVEL level, int context, MSG_ID id, va_list *ap)
{
  // Both stay without a value until dxf__ContextLine returns 1. The && below tests that return
  // first, so line is never compared unset; turning the two tests round would read it too early.
  MSG_ID cid;
  int32_t line;
  /* A context whose item has not begun (no BLOCK read yet, say) has no
  ** line to show: the message stands alone. */
  if (dxf__ContextLine(context, &cid, &line) && line > 0)
    msg_IssuePrint(MSG_F_DISCARD, cid, level, line);
  // The arguments travel as a pointer to the va_list because the list itself would have to pass
  // through another ellipsis, and va_list is an array type on some platforms and not on others;
  // its address has the same form on all of them. The list can be walked only once, so printing
  // the same message a second time from here would need a va_copy made beforehand.
  msg_IssuePrint(MSG_F_DISCARD | MSG_F_OPTIONS, id, level, MSG_OPT_VALIST, ap);
}

/* The three levels a read posts at, each with its context line. */
#define DXF__POSTER(name, level)                 \
  MSG_ID name(int context, MSG_ID id, ...)       \
  {                                              \
    va_list ap;                                  \
    va_start(ap, id);                            \
    dxf__Post(level, context, id, &ap);          \
    va_end(ap);                                  \
    return id;                                   \
  }
// Each poster returns the id it was given, whatever became of the printing. That lets a failing
// reader report and leave in one statement, as in "return dxf__ReadError(DXR_CTX_E,
// DXR_NO_MEMORY)", with the id serving as the status its callers test against 0. Warnings and
// notes return their id too, but there it does not mean that reading failed: dxf__NoteSkipped
// drops it and the read goes on. Passing a warning's result up as a status would make callers
// stop.
DXF__POSTER(dxf__ReadError, MSG_ERROR)
DXF__POSTER(dxf__ReadWarning, MSG_WARNING)
DXF__POSTER(dxf__ReadNote, MSG_INFO)
#undef DXF__POSTER
