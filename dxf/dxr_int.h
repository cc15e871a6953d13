/*
** dxr_int.h -- internals of the DXF reader shared by its files and by
** the item readers: the one input state of a read, the group and value
** reading, the record frame every item reader follows, the tables of
** section, table, entity and object kinds, and the published facts.
**
** Reading protocol.  dxf__ReadValue(DXR_INT) reads a group code (the
** current line becomes the code line); the group's value is then read
** with dxf__ReadValue of its kind, looked at in place after
** dxf__NextLine (dxf__LineText, dxf__WordIs), or passed over with
** dxf__SkipValue.  Each of the three steps exactly one line on; numeric
** reads also pass over blank lines.  dxf__PushBackGroup makes the next
** dxf__ReadValue read the current code line again and shows the line
** number it had before.  A failed step posts its cause and returns the
** id; dxf__ReadValue returns DXR_POSTED when the step to its line failed.
**
** Item readers.  An entity reader is called with the current line on the
** value that names it (after its group 0), reads its groups up to the
** next group 0, which it pushes back, and returns 0 or a failure; on
** success the record is inserted, handed to the read's callback and
** unlocked (dxf__FinishEntity).  A reader that fails before insertion
** frees its record (dxf__DropItem): the model holds only whole records.
*/
#ifndef ZV_DXF_DXR_INT_H
#define ZV_DXF_DXR_INT_H

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "drawingdb/ddb_names.h"
#include "dxf/dxr.h"
#include "toolkit/mda/mda_types.h"

/* The input buffer: one line of up to DXR_LINE_MAX bytes and its CR LF
** always fit. */
#define DXR_BUFFER_SIZE 64000

/* How the lines of a file end, as its first line end shows. */
#define DXR_EOL_UNKNOWN 0    /* no line end read yet */
#define DXR_EOL_LF      1    /* at LF, a CR before it dropped */
#define DXR_EOL_CR      2    /* at CR, LF or CR LF */

/* Value kinds of dxf__ReadValue. */
#define DXR_INT      2    /* int32_t */
#define DXR_INT32    3    /* int32_t */
#define DXR_REAL     5    /* double */
#define DXR_BYTE     6    /* uint8_t: the low byte of the integer */
#define DXR_TEXT     7    /* char[DXR_TEXT_MAX + 1] */
#define DXR_POINTER  8    /* const char *: the line in the buffer, NUL-ended */
#define DXR_DECIMAL  20   /* dxf_Decimal: any real; whole -1 when none fits */
#define DXR_HEX      21   /* int32_t */
#define DXR_TEXT_MAX 257

/* A date as two parts.  A value written as digits, a point and digits is
** taken digit for digit; any other real (2456680, 2.45668e+06, +0.0) is
** split into its whole part and its fraction rounded to 1e-9; a real the
** parts cannot hold (negative, 2^31 or more) reads as whole -1. */
typedef struct dxf_Decimal {
  int32_t whole;
  int32_t fraction;        /* in units of 1e-9 */
} dxf_Decimal;

/* Contexts of dxf__ReadError: the line printed before the message. */
#define DXR_CTX_NONE 0
#define DXR_CTX_E    1    /* start line of the record being read */
#define DXR_CTX_T    2    /* line of the current table's name */
#define DXR_CTX_B    8    /* start line of the current BLOCK */
#define DXR_CTX_N    16   /* start line of the current table entry */
#define DXR_CTX_O    32   /* objects: the record's start line */
#define DXR_CTX_R    128  /* line of the last handle reference read */

/* Seen bits of the common entity groups. */
#define DXR_SEEN_LAYER       0x1     /* 8 */
#define DXR_SEEN_LTYPE       0x4     /* 6 */
#define DXR_SEEN_ELEVATION   0x8     /* 38 */
#define DXR_SEEN_THICKNESS   0x10    /* 39 */
#define DXR_SEEN_COLOUR      0x20    /* 62 */
#define DXR_SEEN_PAPERSPACE  0x40    /* 67 */
#define DXR_SEEN_EXTRUSION_X 0x80    /* 210 */
#define DXR_SEEN_EXTRUSION_Y 0x100   /* 220 */
#define DXR_SEEN_EXTRUSION_Z 0x200   /* 230 */
#define DXR_SEEN_LTSCALE     0x400   /* 48 */
#define DXR_SEEN_INVISIBLE   0x800   /* 60 */
#define DXR_SEEN_HANDLE      0x1     /* bit 0 of the handle mask: kept */
#define DXR_SEEN_HANDLE_GROUP 0x2    /* group 5 met, kept or refused */

/* Groups noted while warnings are off, summed up once at the end of the
** read: their count, the first one's code and the lines of the first
** few items they stand in. */
#define DXR_NOTED_LINES 8
/* Which records of a drawing bear handles: none said; entities ($HANDLING
** 1 before version 13, BLOCK excepted); every item (version 13). */
#define DXR_HANDLES_UNKNOWN  0
#define DXR_HANDLES_ENTITIES 1
#define DXR_HANDLES_ALL      2
/* The kinds of names kept apart where a name field cannot hold them whole
** (dxf__CopyName). */
#define DXR_NAMES_BLOCK 0
#define DXR_NAMES_LAYER 1
#define DXR_NAMES_UCS   2
#define DXR_NAMES_KINDS 3

struct dxf_Noted {
  int32_t count = 0;
  int32_t code = 0;
  std::vector<int32_t> lines;
};

/* Handle text -> record pointer.  A handle of up to 15 upper-case
** hexadecimal digits (nearly every one) packs into one word with its
** length, so leading zeros still count.  Files number their items in
** turn: a handle above every one met so far is appended to a sorted run
** without a look into the table; the others go to an open-addressed
** table.  Any other text goes to a map of texts. */
struct dxf_HandleMap {
  std::vector<std::pair<uint64_t, MDA_PTR>> run;   /* ascending keys */
  std::vector<uint64_t> keys;   /* 0: a free slot */
  std::vector<MDA_PTR> ptrs;
  size_t used = 0;
  uint64_t table_max = 0;       /* the highest key in the table */
  std::unordered_map<std::string, MDA_PTR> other;
  /* Handles the run is reserved for at its first entry, once (0: it
  ** grows as it goes): an upper bound of the file's handles, from its
  ** size or its header's handle seed (dxf__HandleBound). */
  size_t bound = 0;
};
/* 1 and *out when the handle is in the map, else 0. */
int dxf__HandleFind(const dxf_HandleMap *map, const char *handle, MDA_PTR *out);
/* Enter a handle that is not in the map; may throw std::bad_alloc. */
void dxf__HandleAdd(dxf_HandleMap *map, const char *handle, MDA_PTR ptr);
/* Empty the map and give its memory back. */
void dxf__HandleClear(dxf_HandleMap *map);
/* Lower the map's bound to what a file of file_bytes can hold, and to
** seed when not 0 (a header's handle seed: every handle lies below it);
** either is capped, so that a damaged header never reserves much. */
void dxf__HandleBound(dxf_HandleMap *map, uint64_t file_bytes, uint64_t seed);

/* The state of the one read in progress. */
struct dxf_InputState {
  /* Reading: the buffer holds the current line from line_start on. */
  char *buf;                  /* DXR_BUFFER_SIZE + 1 (a sentinel); static */
  size_t data_end;            /* bytes of data in the buffer */
  size_t line_start;          /* the current line ... */
  size_t line_end;            /* ... up to its line end (CR dropped) */
  size_t next;                /* start of the line after it */
  int at_eof;                 /* the file has no more bytes */
  int has_line;               /* a line has been read */
  int pushed;                 /* the current code line is to be read again */
  int code_kind;              /* DXR_CODE_* of the last group code read */
  int32_t code;               /* the last group code read */
  /* 1 when the last integer read lay outside its group's 16 bits and was
  ** read as 0 (dxf__ReadInt): a reader with a default of its own for the
  ** group puts that in its place. */
  int wide;
  int32_t cur_line;           /* number of the current line */
  int32_t line;               /* the line number shown in messages */
  int32_t line_before;        /* the shown number before the last read */
  int fd;
  std::string path;           /* as given */
  std::string base;           /* without its directory, for messages */
  char eol;                   /* detection's measurement, kept */
  int32_t eol_step;
  int eol_mode;               /* DXR_EOL_*: decided by the first line end */
  /* Mode. */
  int warnings;               /* 1 unless the reading mode is quiet */
  int keep_handles;           /* extended-data handles kept */
  txl_RecordCallback callback;
  int model;                  /* the current model when the read began */
  int in_block;               /* 1 while a block's entities are read */
  /* Lines the message contexts print. */
  int32_t record_line, table_line, block_line, entry_line, ref_line;
  /* Handle text -> record pointer (reserved until its record comes). */
  dxf_HandleMap handles;
  /* Block name -> BLOCK record, the first of a name. */
  std::unordered_map<std::string, MDA_PTR> blocks;
  /* The start line of the first BLOCK and of the first table entry of
  ** each name (dxf__FirstOfName), keyed by the kind's letter and name. */
  std::unordered_map<std::string, int32_t> first_lines;
  /* The handles table entries bore so far (entries are not in the map). */
  std::unordered_set<std::string> entry_handles;
  /* Handle text -> number, and the next number (from 1). */
  std::unordered_map<std::string, int32_t> handle_numbers;
  int32_t next_number;
  /* LAYER and LTYPE entry names -> entry, the first of a name, from the
  ** tables read whole; the last name looked up, kept for the next. */
  std::unordered_map<std::string, MDA_PTR> layers, ltypes;
  std::string last_layer, last_ltype;
  MDA_PTR last_layer_ptr, last_ltype_ptr;
  int last_layer_ok, last_ltype_ok;   /* 0 until a name is looked up */
  int32_t entities_read;      /* entity-family records inserted */
  int late_tables;            /* a LAYER or LTYPE table after entities */
  int unnamed_block;          /* a BLOCK without group 2 was entered */
  /* INSERT and DIMENSION records whose block was not read yet, with
  ** their family. */
  std::vector<std::pair<MDA_PTR, int32_t>> unresolved;
  /* The subclass markers (group 100) of the item being read, in order;
  ** the slots are kept from item to item. */
  std::vector<std::string> markers;
  size_t marker_count;
  /* With warnings off: required groups lacking, groups passed over,
  ** groups given again in one item, counts that disagree with the lists
  ** they count. */
  dxf_Noted lacking, passed, repeated, counts;
  /* VERTEX, ATTRIB and SEQEND records outside every run, left out; the
  ** code is the first one's kind (dxf__OutOfRunKind). */
  dxf_Noted outside;
  /* Groups a later release gives its items, which the reader does not
  ** take (dxf__LaterGroup); items without the handle the drawing's items
  ** bear.  Neither is damage: each is told once, as a notice. */
  dxf_Noted later, no_handle;
  /* Entity colour numbers (group 62) outside 0-256; the code is the
  ** first one's number. */
  dxf_Noted colours;
  /* Values of groups of 16-bit integers outside -32768 to 32767; the code
  ** is the first one's group, wide_value its value. */
  dxf_Noted wide_ints;
  int32_t wide_value;
  /* The names of blocks, layers and UCS as kept (dxf__CopyName). */
  txl_NameKeeper names[DXR_NAMES_KINDS];
  /* The type of the item being read (dxf__NewItem). */
  DTF item_type;
  /* From the HEADER: the drawing's DXF version (0 when not given) and
  ** which records bear handles (DXR_HANDLES_*). */
  int32_t version;
  int handles_borne;
  uint64_t file_bytes;        /* the file's size, from its opening */
  /* Kinds reported once as not read ("E:HATCH", "T:...", ...). */
  std::unordered_set<std::string> skipped;
  std::string skip_key;       /* scratch for the key of a kind */
  dxf_ReadStats stats;
};
extern dxf_InputState dxf_In;

/* ---- Messages ------------------------------------------------------------ */
/* Print a context line (when the context is one of DXR_CTX_*) and the
** message, at level error, at once; nothing is left queued.  Returns id. */
MSG_ID dxf__ReadError(int context, MSG_ID id, ...);
/* The same at level warning (unread kinds, the cut summary). */
MSG_ID dxf__ReadWarning(int context, MSG_ID id, ...);
/* The same at level information: what a sound file holds that the
** reader does not take. */
MSG_ID dxf__ReadNote(int context, MSG_ID id, ...);

/* ---- Starting and ending a read ------------------------------------------ */
/* Open the file and set the state up (empty buffer, line 0, maps
** cleared); dxf_ReadFile's first half.  0 or the failure, posted. */
MSG_ID dxf__BeginRead(int32_t mode, const char *path, const dxf_FileKindInfo *info,
                      txl_RecordCallback callback);
/* Close the file and release the buffer and the maps. */
MSG_ID dxf__EndRead(void);

/* ---- Groups and values ---------------------------------------------------- */
MSG_ID dxf__NextLine(void);
/* Pass over the value of the group code just read (dxf__ReadCode): a
** number is checked by the type of its code as a read would check it. */
MSG_ID dxf__SkipValue(void);
/* Check the current line as a value of a code of that type (DXR_CODE_*):
** 0, or the refusal with the file, the line and the text, posted. */
MSG_ID dxf__CheckLine(int code_kind);
MSG_ID dxf__ReadValue(int kind, void *out);
MSG_ID dxf__PushBackGroup(void);
/* The first n characters of text against an upper-case keyword, without
** regard to case: 0 equal, -1 when the differing file character was a
** lower-case letter, else 1. */
int dxf__PrefixEqual(const char *text, const char *keyword, int n);

/* A group code; groups 999 (comments) are passed over, counted in
** dxf_CommentsPassed (a STYLE table numbers its entries by the groups
** read at its level, comments included). */
MSG_ID dxf__ReadCode(int32_t *code);
extern int32_t dxf_CommentsPassed;
/* The value of a hexadecimal digit of either case; -1 for another byte. */
static inline int dxf__HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
/* The integer of the group just read.  A group of 16-bit integers (DXF
** codes 60-79 but the colour 62, which has a rule of its own, 170-179,
** 270-289, 370-389, 400-409, 1060-1070) whose value lies outside -32768
** to 32767 holds no value of its kind: it is read as 0, and dxf_In.wide
** says so, for the caller whose group has another default; the drawing's
** summary tells such values once (DXR_INT16_RANGE). */
MSG_ID dxf__ReadInt(int32_t *v);
/* The integer of a group that counts or indexes what its item holds (a
** table's entries, dashes, knots, vertices, array copies, a face's
** vertices): read as written, whatever its width, as such a number is a
** hint checked against what follows, or bounded where it is used. */
MSG_ID dxf__ReadCount(int32_t *v);
static inline MSG_ID dxf__ReadReal(double *v) { return dxf__ReadValue(DXR_REAL, v); }
/* The current line's text, without its line end. */
void dxf__LineText(const char **text, size_t *len);
/* The current line without blanks and tabs around it. */
void dxf__LineWord(const char **text, size_t *len);
/* 1 when the current line, blanks around it dropped, is the keyword in
** any case. */
int dxf__WordIs(const char *keyword);
/* Step to the value line and copy it into a field of size bytes (at most
** size - 1 characters); a longer text is cut and reported (warnings on:
** DXR_VALUE_CUT with the context; else counted for the summary). */
MSG_ID dxf__CopyText(char *field, size_t size, int context);
/* Step to the value line of a name of that kind and put the name it keeps
** in the drawing (txl_KeepName) into field (TXL_NAME_LEN bytes): a name
** longer than the field is cut at a character's end and counted or
** reported as dxf__CopyText does; one that agrees with another name of the
** kind in what the field holds is kept apart by a made-up suffix and told
** with both names (DXR_NAMES_AGREE), so that the records naming each find
** their own. */
MSG_ID dxf__CopyName(char *field, int kind, int context);
/* Step to the value line of a handle group (5, 105, 330 ...) and copy it
** into a 32-byte field; a handle of more than 31 characters is refused
** with DXR_HANDLE_TOO_LONG and *ok is 0 (the field is left alone). */
MSG_ID dxf__CopyHandle(char field[TXL_HANDLE_LEN], int *ok);
/* Note a value cut at line to kept characters (reported or counted). */
void dxf__NoteCut(int context, int32_t line, int32_t kept);

/* ---- The record frame ------------------------------------------------------ */
/* Begin an item: its start line is the current line; a zeroed record of
** the type in the read's model, its extended data empty.  DXR_NO_MEMORY
** (with the context) when it cannot be made. */
MSG_ID dxf__NewItem(txl_RecordType type, int context, void **record);
/* Free a record that was not inserted. */
void dxf__DropItem(void *record);
/* The groups every entity knows: 5, 6, 8, 38, 39, 48, 60, 62, 67, 210,
** 220, 230 (read, bits set), 90, 100, 999 (skipped), 1001 (extended
** data).  Returns 1 when the group was one of them (with *st its status),
** 0 when it is the caller's. */
int dxf__CommonGroup(int32_t code, txl_EntityPrefix *e, uint32_t *mask, uint32_t *hmask,
                     MSG_ID *st);
/* A group the item does not take: its value passed over (and checked by
** its code's type), then DXR_GROUP_NOT_TAKEN (warnings on) or noted for
** the summary of the read. */
MSG_ID dxf__OtherGroup(int32_t code);
/* Note a group of the code at line for a summary. */
void dxf__Note(dxf_Noted *n, int32_t code, int32_t line);
/* A group of the code at line passed over: DXR_GROUP_NOT_TAKEN (warnings
** on) or noted for the summary. */
void dxf__PassedOver(int32_t code, int32_t line);
/* The same for a group the item holds as a later release gives it (later
** 1), which in a drawing of version 13 or later is no damage: noted for
** the notice of such groups. */
void dxf__PassedOverAs(int32_t code, int32_t line, int later);
/* The first value a list of the item being read holds since the list
** (re)started: its group code and line (line 0: the list is empty).  A
** count group that starts its list again drops the values before it (a
** LEADER's vertices given before its 76, a SPLINE's knots under an
** earlier 72): dxf__DropList tells them as passed over at the first's
** line, so that no value goes in silence. */
struct dxf_ListStart {
  int32_t code = 0;
  int32_t line = 0;
};
static inline void dxf__ListValue(dxf_ListStart *s, int32_t code, int32_t line)
{
  if (s->line == 0) s->code = code, s->line = line;
}
void dxf__DropList(dxf_ListStart *s);
/* The group of the code at line given again in its item: DXR_GIVEN_AGAIN
** (warnings on) or noted for the summary. */
void dxf__GivenAgain(int32_t code, int32_t line);
/* A count (group code) of the item being read that disagrees with what
** the item holds (read values): DXR_COUNT_DIFFERS or noted. */
void dxf__CountDiffers(int32_t code, int64_t count, int64_t read);
/* The handle of a record of that type missing where the drawing's
** records bear handles: reported or noted as a missing group 5. */
void dxf__CheckHandle(txl_RecordType type, uint32_t hmask, int context);
/* A handle group (5) of the item whose handle mask is *hmask: copied
** into the field as dxf__CopyHandle does; a second one in one item is
** refused as two items run together. */
MSG_ID dxf__ReadHandle(char field[TXL_HANDLE_LEN], uint32_t *hmask);
/* Group 100 of the item being read: a subclass marker met again after
** another is refused as two items run together. */
MSG_ID dxf__SubclassMarker(void);
/* Refuse the current line as what (a text such as "a handle (group 5)")
** given again in the item that began at the record's start line. */
MSG_ID dxf__TwoItems(const char *what);
MSG_ID dxf__ClearExtendedData(txl_ExtendedData *list);
/* Room for element count + 1 in an array of size-byte elements hung on
** the record, array_field being the record's field that holds it (null
** at first): the array doubles when full, so lists grow in linear time.
** DXR_NO_MEMORY (context E) when it cannot. */
MSG_ID dxf__GrowArray(void *record, void *array_field, uint32_t count, uint32_t size);
/* Cut the array to its count when the list is complete (freed for 0). */
MSG_ID dxf__ShrinkArray(void *record, void *array_field, uint32_t count, uint32_t size);
/* Read the extended data that begins at the pushed-back group 1001, up
** to the next group 0 (pushed back). */
MSG_ID dxf__ReadExtendedData(txl_ExtendedData *list, void *record, int32_t owner);
MSG_ID dxf__DefaultCommonGroups(txl_EntityHeader *header, uint32_t mask);
/* The record's start line, and its handle emptied unless it was read. */
MSG_ID dxf__FinishRecord(char *handle, uint32_t *start_line, uint32_t hmask);
/* The pointer of the record that bears (or will bear) the handle. */
MSG_ID dxf__HandleToPointer(const char *handle, MDA_PTR *out);
/* Give the record its pointer (MDA_USE_RESERVED: the one in *ptr) and
** leave it locked; a second record of one handle gets a new pointer, its
** handle emptied and DXR_DUPLICATE_HANDLE. */
MSG_ID dxf__InsertRecord(int flags, void *record, char *handle, MDA_PTR *ptr);
MSG_ID dxf__HandleToNumber(const char *handle, int32_t *number);
/* Insert a finished record under its handle's pointer (or a new one),
** hand it to the callback and unlock it: the frame's last steps. */
MSG_ID dxf__EndItem(void *record, char *handle, MDA_PTR *out);
/* An entity's last steps: common defaults, start line and handle,
** thickness member, insertion, callback, unlock. */
MSG_ID dxf__FinishEntity(txl_EntityPrefix *e, uint32_t mask, uint32_t hmask, MDA_PTR *out);
/* Report a required field that is missing (warnings on): DXR_MISSING_FIELD
** with the field's short name and group, then the default stored. */
void dxf__MissingInt(int context, const char *field, int32_t code, int32_t value);
void dxf__MissingReal(int context, const char *field, int32_t code, double value);
void dxf__MissingText(int context, const char *field, int32_t code, const char *value);

/* The default line-type name of an entity without group 6, and the
** default text-style name of TEXT and ATTRIB without group 7. */
extern const char dxf_DefaultLtype[8];
extern const char dxf_DefaultStyle[9];

/* ---- Sections and kinds ------------------------------------------------------ */
typedef MSG_ID (*dxf_EntityReader)(MDA_PTR *out);
typedef MSG_ID (*dxf_ItemReader)(void);

typedef struct dxf_EntityKind {
  const char *name;           /* as written after group 0 */
  int32_t family;             /* record type family */
  dxf_EntityReader read;      /* null: skipped until its reader exists */
} dxf_EntityKind;
typedef struct dxf_TableKind {
  const char *name;
  int32_t member;             /* TXL_TBL_* */
  dxf_ItemReader read;
} dxf_TableKind;
typedef struct dxf_ObjectKind {
  const char *name;
  dxf_ItemReader read;        /* every one (for DICTIONARY: every later one) */
  dxf_ItemReader read_first;  /* the first of a section, or null */
} dxf_ObjectKind;

/* The kinds, in their tables; an entry's reader is null until built.
** Tests may set one for the time of a test. */
extern dxf_EntityKind dxf_EntityKinds[];
extern const int dxf_EntityKindCount;
extern dxf_TableKind dxf_TableKinds[];
extern const int dxf_TableKindCount;
extern dxf_ObjectKind dxf_ObjectKinds[];
extern const int dxf_ObjectKindCount;
/* The BLOCK reader of the BLOCKS section; null until built. */
extern dxf_ItemReader dxf_BlockReader;

/* The kind named by the current line, or null. */
const dxf_EntityKind *dxf__FindEntityKind(void);
const dxf_TableKind *dxf__FindTableKind(void);
const dxf_ObjectKind *dxf__FindObjectKind(void);
/* Report an unread kind once per read (id with the name, the file and
** the line of the first) and count the item skipped. */
void dxf__NoteSkipped(char section, MSG_ID id);
/* A group 0 whose value (the current line) is not the one expected:
** the file, the line and the value, after the context line. */
MSG_ID dxf__UnexpectedGroup0(int context);
/* 1 when the current line names a VERTEX, ATTRIB or SEQEND where an item
** begins, outside the run of the POLYLINE or INSERT that owns such
** records (two records swapped, an INSERT without group 66 before its
** ATTRIB): the record is noted for the read's summary and passed over up
** to the next group 0, *st the status of that. */
int dxf__OutOfRun(MSG_ID *st);
/* The kind of a record noted outside its run, by the code noted. */
const char *dxf__OutOfRunKind(int32_t code);
/* Pass over groups up to the next group 0, which is pushed back. */
MSG_ID dxf__SkipToGroup0(void);

MSG_ID dxf__ReadSections(int32_t flags);
/* A group 0 that begins a section or ends the file (or closes the
** section) where an item is still open. */
int dxf__BreaksItem(void);

/* ---- Names to record pointers ------------------------------------------------ */
/* A record just inserted (locked): its layer and line-type pointers from
** the tables read so far; an INSERT's or DIMENSION's block pointer when
** its BLOCK has been read, else it waits for dxf__ResolveNames. */
void dxf__ResolveNew(MDA_PTR ptr, void *record);
/* After the sections: the waiting block names (DXR_UNDEFINED_BLOCK for
** those no BLOCK defines; the record is kept with a null pointer), and
** every record's layer and line type again when a table came after
** entities.  0 or the entity database's failure. */
MSG_ID dxf__ResolveNames(void);
/* Whether the BLOCK (member 0) or table entry (the table's member) that
** begins at line is the first of its name in the file: 1, or 0 after
** telling the later one with the file, the name and both lines
** (DXR_DEFINED_AGAIN).  Names compare byte for byte, as every look-up
** of the reader does.  May throw std::bad_alloc. */
int dxf__FirstOfName(int32_t member, const std::string &name, int32_t line);
MSG_ID dxf__ReadHeaderSection(void);

/* What detection found that made it take a file for the kind, as a
** message gives it ("it begins with four numbers"), and the article of
** a kind's name ("an" before a vowel). */
const char *dxf__FileKindSign(txl_FileKind kind);
const char *dxf__Article(const char *name);

/* ---- Published facts (dxr_facts.cpp, each with its source) -------------------- */
extern const char dxf_SignStep[], dxf_SignStepSchema[], dxf_SignModel[], dxf_SignDxb1[],
    dxf_SignDxb2[], dxf_SignDwg[], dxf_SignVdaText[], dxf_SignVdaWord[];
extern const int dxf_IgesColumn;
/* The DXF version of a $ACADVER text (10, 12, 13), or 0 for another. */
int32_t dxf__VersionOfMark(const char *text);
/* 1 when a group of the code is one the releases after 13 give items of
** the type and the reader does not take (dxr_facts.cpp lists them). */
int dxf__LaterGroup(DTF type, int32_t code);
/* 1 when a group of the code, given after the subclass marker named, is
** one a release after 13 gives items of the type with a meaning of its
** own, in a code an earlier subclass of the item used (dxr_facts.cpp). */
int dxf__LaterSubclassGroup(DTF type, std::string_view marker, int32_t code);
/* 1 when a $TDCREATE-like name (upper case, no '$') holds a date. */
int dxf__IsDateVariable(const char *name);
/* 1 when the header field (its name upper case) may take the file's
** value in a drawing of that version. */
int dxf__HeaderFieldTaken(const char *name, int32_t version);
/* The published type of a group code's values (DXR_CODE_*), or
** DXR_CODE_UNDEFINED when no DXF release defines the code. */
#define DXR_CODE_UNDEFINED 0
#define DXR_CODE_TEXT      1
#define DXR_CODE_REAL      2
#define DXR_CODE_INT       3    /* 16- and 32-bit integers, booleans */
#define DXR_CODE_LONG      4    /* 64-bit integers */
int dxf__CodeKind(int32_t code);

#endif
