/*
** dxr.h -- the DXF reader: recognises the kind of a drawing file and reads
** an ASCII DXF file into a drawing database, section by section.
**
** A drawing database's load operation is txl_LoadDrawingFile; the layer
** start-up installs it with txl_SetDrawingFileOps and the input direction
** calls it through the model.  It detects the file kind, hands a DXF file
** to dxf_ReadFile and refuses every other kind.  dxf_ReadFile owns one
** read from start to end; the readers of the sections and items work on
** its one input state (dxr_int.h).
**
** Decisions taken here, once:
**  - Lines end in LF or CR LF, decided line by line (the detection's
**    measurement is kept in its result block but not relied on), so a
**    first line of any length and files with mixed ends read alike; a
**    file whose first line ends in a CR alone has its lines end at CR,
**    LF or CR LF.  A
**    line may hold up to DXR_LINE_MAX bytes; a longer one ends the read
**    with DXR_LINE_TOO_LONG.  A NUL byte in a line ends the read with
**    DXR_NUL_BYTE.  The data ending before the closing "EOF" group ends
**    the read with DXR_UNEXPECTED_EOF.  Each names the file and line.
**  - A failure that ends the section loop (those above, a value that
**    cannot be read, a structure that breaks the section grammar) makes
**    dxf_ReadFile post DXR_READ_INCOMPLETE (file and line) and return it;
**    every record inserted before stays in the model, but the load has
**    failed and the input direction translates nothing of the drawing.
**    A read that reaches "EOF" returns 0.
**  - A number takes its whole line, blanks around it aside: "12abc",
**    "2.0abc" and "1,5" are refused with DXR_BAD_INTEGER or DXR_BAD_REAL,
**    and a group code no DXF release defines with DXR_UNKNOWN_CODE, each
**    naming file, line and the line's text; read on, a damaged code line
**    would join two items in silence.
**  - Numbers: integers overflow-checked before they overflow (the most
**    negative 32-bit value is accepted); reals parsed with the grammar
**    sign, digits, '.', digits, exponent letter E, e, D or d, sign,
**    digits -- correctly rounded, whatever the locale; a value too large
**    for a double is DXR_OUT_OF_RANGE, one too small becomes a signed
**    zero; a lone sign reads as a signed zero.  The fraction of a
**    two-part decimal is scaled to nine digits (12.034 gives 12 and
**    34000000), as dates are written.  A group of 16-bit integers (60-79
**    but the colour 62, 170-179, 270-289, 370-389, 400-409, 1060-1070)
**    whose value lies outside -32768 to 32767 is read as the group's
**    default and told once per drawing with its count, file, group, value
**    and line (DXR_INT16_RANGE): such a value is none the group can hold,
**    its bits no flags its writer meant; the drawing is not refused, as
**    other readers take it.  Counts and indices (a table's entries, dashes,
**    knots, vertices, array copies, a face's vertices) are exempt: each is
**    a hint checked against what its item holds, or bounded where used.
**  - Keywords (sections, tables, entities, objects, ENDSEC, ENDTAB, EOF)
**    compare whole, without regard to case and to blanks around them:
**    ARC_DIMENSION is not ARC, LINES is not LINE.
**  - An item without a reader in this build -- an entity, table or object
**    kind the reader does not know, or one whose reader comes later -- is
**    skipped (an entity or object to its next group 0, a table to its
**    ENDTAB, a block to its ENDBLK, a section to its ENDSEC), with one
**    message per kind per read.  A group 0 "SECTION" or "EOF" met before
**    the closing ENDSEC, ENDTAB or ENDBLK ends the read (DXR_NOT_CLOSED).
**  - A handle of more than 31 characters (group 5, extended-data 1005)
**    is refused with DXR_HANDLE_TOO_LONG (file, line) and the item is
**    read without it; cut handles could name two records alike.
**  - With warnings off, cut values are not reported one by one; the read
**    reports once how many were cut and where the first was
**    (DXR_VALUES_CUT).
**  - Every message of the reader is printed at once (dxf__ReadError) and
**    nothing of it is left queued.  Unread kinds and the cut summary are
**    printed at level warning, everything else at level error.
**  - The load hook accepts models 1 to 16.  A DWG file (its first word
**    begins "AC10", or it opens with the mark of an earlier release, such
**    as "AC2.10") goes to the DWG exchange (dwgx_ReadFile), which refuses
**    the releases it does not read by name.  Other file kinds are
**    recognised and refused with DXR_KIND_NOT_SUPPORTED, an empty file
**    with DXR_EMPTY_FILE (an error), a file of no known kind with the
**    toolkit's UNKNOWN_FILETYPE; the load then fails and the model is
**    untouched.
**  - Detection and reading open only regular files; anything else (a
**    directory, a device) is refused with the toolkit's OPEN_ERROR.
**
** Entities, blocks and the LTYPE and LAYER tables:
**  - Counts a file gives are hints: a table head's 70 and a line type's
**    73 size nothing; entry, dash, vertex, attribute and block-member
**    lists grow by doubling and are cut to their count at the end.  A
**    line type keeps as many dashes as group 49 values were read (more
**    49 or 74 values than its 73 still end the read).
**  - Groups 75, 340, 46, 50, 44 and 45 of a line type before its first
**    complex dash (non-zero 74) have no element: read and dropped (a 340
**    handle is not entered in the handle map).  An element keeps its 74
**    value as its type; its text stays empty.
**  - A table that is not read whole (a read failure, a foreign entry)
**    leaves none of its entries behind.  A table record's start line is
**    the line of its name.  Table entries are named whole like the
**    other keywords: LTYPES inside the LTYPE table ends the read.
**  - TEXT and ATTRIB without group 7 take the style "STANDARD".  A second
**    alignment point is required where the justification places the text
**    by it (TEXT: 72 or 73 not 0; ATTRIB, ATTDEF: 72 or 74 not 0); one
**    read without such a justification is kept as read, and the warning
**    says so, with warnings on.
**  - A release after 13 gives ATTRIB's and ATTDEF's attribute subclass
**    groups 71, 72, 11, 21 and 31 of its own (the attribute's kind and
**    where its lines are aligned), after the text subclass's groups of
**    those codes; and any entity group 101, which opens an embedded
**    object (the MTEXT of an attribute of several lines, an MTEXT's
**    columns) whose groups run up to the entity's extended data.  Both are
**    passed over and told with the groups a later release gives.
**  - Inside a block, an entity kind without a reader (HATCH; ATTDEF until
**    its reader comes) is passed over, reported once per kind, and the
**    block is read on; a group 0 BLOCK, SECTION, ENDSEC or EOF before
**    ENDBLK ends the read (DXR_NOT_CLOSED).  The first BLOCK without
**    group 2 is entered under the empty name; a later one is reported
**    with its line (DXR_BLOCK_NO_NAME) and not entered.
**  - A BLOCK or a table entry whose name an earlier one of its kind bore
**    (byte for byte, as every name is looked up) stays in the model but
**    names nothing: the name stands for the first alone, and the later
**    is told with the file, the name and both lines (DXR_DEFINED_AGAIN).
**    VPORT entries (the tiles of one configuration share a name), STYLE
**    entries (other programs write two of one name, as in their DWG
**    files), entries without a name and BLOCK_RECORD entries (told with
**    their BLOCK) are not compared.
**  - Records an owner read before it failed (vertices, attributes, block
**    members) stay in the model: the record callback has them already.
**  - Names are resolved as each record is inserted, before the callback
**    sees it: layer and line type from the tables read so far, the block
**    of an INSERT or DIMENSION (thick ones too) when its BLOCK was read.
**    The rest after the sections: blocks defined later, and -- only when
**    a LAYER or LTYPE table follows entities -- every record's layer and
**    line type again.  An INSERT or DIMENSION whose block no BLOCK
**    defines is kept with a null block pointer (DXR_UNDEFINED_BLOCK);
**    nothing is deleted, so no list holds a dead pointer.
**  - Handles are compared without the blanks around them (the writer
**    right-aligns them), otherwise byte for byte.
*/
#ifndef ZV_DXF_DXR_H
#define ZV_DXF_DXR_H

#include <cstdint>

#include "drawingdb/ddb.h"
#include "toolkit/msg/msgsets.h"

/* ---- Messages of set DXR ----------------------------------------------
** The numbers 1 to 0x46 are the reader's published ones; the arguments
** each takes are given beside it.  Those from 0x47 on are this build's. */
#define DXR_ID(n) MSGSET_ID(MSGSET_DXR, n)
#define DXR_BAD_INTEGER        DXR_ID(0x01)  /* (file, line, text) */
#define DXR_BAD_REAL           DXR_ID(0x02)  /* (file, line, text) */
#define DXR_BAD_DECIMAL        DXR_ID(0x03)  /* (file, line, text) */
#define DXR_OUT_OF_RANGE       DXR_ID(0x04)  /* (file, line, text) */
#define DXR_BAD_VALUE_KIND     DXR_ID(0x05)  /* (line) */
#define DXR_OPEN_FAILED        DXR_ID(0x0b)  /* (path) */
#define DXR_CLOSE_FAILED       DXR_ID(0x0d)  /* (path) */
#define DXR_NO_MEMORY          DXR_ID(0x0f)
#define DXR_READ_FAILED        DXR_ID(0x11)  /* (file, line) */
#define DXR_SECTION_CODE       DXR_ID(0x13)  /* (line) */
#define DXR_NOT_SECTION        DXR_ID(0x14)  /* (line) */
#define DXR_TABLES_CODE        DXR_ID(0x15)  /* (line) */
#define DXR_NOT_TABLE          DXR_ID(0x16)  /* (line) */
#define DXR_HEADER_CODE        DXR_ID(0x17)  /* (line) */
#define DXR_NAME_CODE          DXR_ID(0x18)  /* (line) */
#define DXR_UNKNOWN_SECTION    DXR_ID(0x19)  /* (name, file, line) */
#define DXR_ENTITIES_CODE      DXR_ID(0x1a)  /* (line) */
#define DXR_BLOCKS_CODE        DXR_ID(0x1b)  /* (line) */
#define DXR_UNKNOWN_ENTITY     DXR_ID(0x1c)  /* (name, file, line) */
#define DXR_UNKNOWN_IN_BLOCKS  DXR_ID(0x1d)  /* (name, file, line) */
#define DXR_NOT_VARIABLE       DXR_ID(0x1e)  /* (text, line) */
#define DXR_NO_VARIABLE        DXR_ID(0x1f)  /* (field name) */
#define DXR_UNKNOWN_TABLE      DXR_ID(0x20)  /* (name, file, line) */
#define DXR_GROUP_NOT_TAKEN    DXR_ID(0x21)  /* (code, line) */
#define DXR_GROUP66_ZERO       DXR_ID(0x22)  /* (field name, 66, 1) */
#define DXR_TOO_MANY_XDATA     DXR_ID(0x23)  /* (code, line, held) */
#define DXR_MISSING_FIELD      DXR_ID(0x24)  /* (field name, code) */
#define DXR_DEFAULT_INT        DXR_ID(0x25)  /* (value) */
#define DXR_DEFAULT_REAL       DXR_ID(0x26)  /* (value) */
#define DXR_DEFAULT_TEXT       DXR_ID(0x27)  /* (text) */
#define DXR_PART_EXTRUSION     DXR_ID(0x29)
#define DXR_UNEXPECTED_GROUP0  DXR_ID(0x2a)  /* (file, line, text) */
#define DXR_VALUE_CUT          DXR_ID(0x2c)  /* (line, characters kept) */
#define DXR_NO_PUSH_BACK       DXR_ID(0x2d)  /* (line) */
#define DXR_SECOND_ALIGNMENT   DXR_ID(0x2e)  /* (code, start line) */
#define DXR_DASH_BEFORE_COUNT  DXR_ID(0x30)
#define DXR_TOO_MANY_DASHES    DXR_ID(0x31)  /* (dashes) */
#define DXR_DASH_COUNT         DXR_ID(0x32)  /* (given, read) */
#define DXR_REFUSED_ENTITY     DXR_ID(0x34)  /* (line) */
#define DXR_ATTRIBS_EXPECTED   DXR_ID(0x35)
#define DXR_NO_VARIABLE_TABLE  DXR_ID(0x36)
#define DXR_HEADER_FILL        DXR_ID(0x37)
#define DXR_VARIABLE_DELETE    DXR_ID(0x38)
#define DXR_VARIABLE_ENTRY     DXR_ID(0x39)
#define DXR_CONTEXT_RECORD     DXR_ID(0x3a)  /* (line) context E */
#define DXR_CONTEXT_TABLE      DXR_ID(0x3b)  /* (line) context T */
#define DXR_CONTEXT_BLOCK      DXR_ID(0x3c)  /* (line) context B */
#define DXR_CONTEXT_ENTRY      DXR_ID(0x3d)  /* (line) context N */
#define DXR_OBJECTS_CODE       DXR_ID(0x3e)  /* (line) */
#define DXR_UNKNOWN_OBJECT     DXR_ID(0x40)  /* (name, file, line) */
#define DXR_TOO_MANY_KINDS     DXR_ID(0x41)  /* (dashes) */
#define DXR_NO_MAP_ENTRY       DXR_ID(0x42)
#define DXR_CONTEXT_OBJECT     DXR_ID(0x43)  /* (line) context O */
#define DXR_CONTEXT_REFERENCE  DXR_ID(0x44)  /* (line) context R */
#define DXR_UNDEFINED_BLOCK    DXR_ID(0x45)  /* (block name, line, file) */
#define DXR_DUPLICATE_HANDLE   DXR_ID(0x46)  /* (file, handle, start line) */
#define DXR_UNEXPECTED_EOF     DXR_ID(0x47)  /* (file, line) */
#define DXR_LINE_TOO_LONG      DXR_ID(0x48)  /* (file, line, limit) */
#define DXR_NUL_BYTE           DXR_ID(0x49)  /* (file, line) */
#define DXR_READ_INCOMPLETE    DXR_ID(0x4a)  /* (file, line) */
#define DXR_HANDLE_TOO_LONG    DXR_ID(0x4b)  /* (file, line) */
#define DXR_VALUES_CUT         DXR_ID(0x4c)  /* (count, file, line) */
#define DXR_KIND_NOT_SUPPORTED DXR_ID(0x4d)  /* (path, article, kind, sign) */
#define DXR_NOT_CLOSED         DXR_ID(0x4e)  /* (what, name, line, closer) */
#define DXR_WRONG_KIND         DXR_ID(0x4f)  /* ($name, code) */
#define DXR_BLOCK_NO_NAME      DXR_ID(0x50)  /* (line) */
#define DXR_EMPTY_FILE         DXR_ID(0x51)  /* (path) */
#define DXR_UNKNOWN_CODE       DXR_ID(0x52)  /* (file, line, text) */
#define DXR_TWO_ITEMS          DXR_ID(0x53)  /* (file, line, what, start line) */
#define DXR_OUT_OF_RUN         DXR_ID(0x54)  /* (file, line, kind, owner kind) */
#define DXR_LACKING            DXR_ID(0x55)  /* (count, file, code, line, more) */
#define DXR_PASSED_OVER        DXR_ID(0x56)  /* (count, file, code, line, more) */
#define DXR_GIVEN_AGAIN        DXR_ID(0x57)  /* (code, line) */
#define DXR_GIVEN_AGAIN_SUM    DXR_ID(0x58)  /* (count, file, code, line, more) */
#define DXR_COUNT_DIFFERS      DXR_ID(0x59)  /* (start line, count, code, read) */
#define DXR_COUNTS_DIFFER      DXR_ID(0x5a)  /* (count, file, code, line, more) */
#define DXR_LEFT_OUT_OF_RUN    DXR_ID(0x5b)  /* (count, file, kind, line, more) */
#define DXR_NO_BLOCK_NAMED     DXR_ID(0x5c)  /* (line, file) */
#define DXR_LATER_GROUPS       DXR_ID(0x5d)  /* (count, file, code, line, more) */
#define DXR_NO_HANDLES         DXR_ID(0x5e)  /* (count, file, line, more) */
#define DXR_COLOUR_RANGE       DXR_ID(0x5f)  /* (count, file, colour, line, more) */
#define DXR_DEFINED_AGAIN      DXR_ID(0x60)  /* (file, what, name, line, first line) */
#define DXR_INT16_RANGE        DXR_ID(0x61)  /* (count, file, code, value, line, more) */
#define DXR_NAMES_AGREE        DXR_ID(0x62)  /* (file, what, name, line, other name, room, kept) */
#define DXR_MESSAGE_COUNT      0x62

/* A status, not a message: the cause has been posted already; readers
** pass it up unchanged. */
#define DXR_POSTED             0x65ffff

/* The longest line the reader takes, without its line end. */
#define DXR_LINE_MAX 63998

/* Register the DXR message set; 0 or the message system's refusal. */
MSG_ID dxf_RegisterReaderSet(int32_t flags);

/* ---- File kinds ---------------------------------------------------------
** txl_FileKind: what dxf_DetectFileKind makes of a file.  Only DXF (2) is
** read here; DWG (4) belongs to the DWG exchange. */
typedef int32_t txl_FileKind;
#define TXL_KIND_SAT        0   /* ACIS SAT: four numbers open the file */
#define TXL_KIND_DXF        2   /* ASCII DXF: "0" followed by "SECTION" */
#define TXL_KIND_DXB        3   /* binary DXF: "AutoCAD" "Binary" */
#define TXL_KIND_DWG        4   /* DWG: a word beginning "AC10" */
#define TXL_KIND_IGES       5   /* IGES: 'S' in column 73 */
#define TXL_KIND_IGES_C     6   /* compressed IGES: 'C' in column 73 */
#define TXL_KIND_IGES_B     7   /* binary IGES: 'B' in column 73 */
#define TXL_KIND_MODEL      9   /* saved-model text: "BEGIN_MODEL" */
#define TXL_KIND_STEP       10  /* STEP: "ISO-10303-21;" */
#define TXL_KIND_VDAFS      11  /* VDA-FS: "VDAFS", "HEADER" */
#define TXL_KIND_UNKNOWN    12

/* The result block of detection for the kinds that have one (null for
** the others).  One union whatever the kind; dxf_FreeFileKindInfo frees
** it with what it owns. */
typedef union dxf_FileKindInfo {
  struct {                 /* 2: the line end of the first line */
    char eol;              /* '\n', or '\r' before a line feed */
    uint8_t spare[3];
    int32_t step;          /* 1 for LF, 2 for CR LF */
  } dxf;
  int32_t sat_version;     /* 0: the first of the four numbers */
  struct {                 /* 5: records of 80 columns and their ends */
    char *eol;             /* copy of the line-end bytes, or null */
    int32_t record_length; /* line-end bytes + 80 */
    int32_t eol_count;
  } iges;
  struct {                 /* 9: "BEGIN_MODEL %d %s %d %d" */
    int32_t number;
    char name[120];
    int32_t version;
    int32_t release;
  } model;
  char step_schema[120];   /* 10: the word after FILE_SCHEMA, or "" */
  struct {                 /* 11: the first two line-end bytes */
    char eol[2];
    uint8_t spare[2];
    int32_t eol_count;
  } vdafs;
} dxf_FileKindInfo;

/* Detect the kind of the file at path: *kind gets a txl_FileKind, *info a
** result block (malloc memory) or null.  0, or the toolkit's message id
** of a missing file, an empty path, a file that cannot be opened, read or
** closed.  A file of no known kind gives 0 with kind 12 and the warning
** UNKNOWN_FILETYPE.  Flags: DXF_DETECT_QUIET issues no message (the same
** answers), for a caller that only names the kind before the load. */
#define DXF_DETECT_QUIET 0x1
MSG_ID dxf_DetectFileKind(int32_t flags, const char *path, txl_FileKind *kind,
                          dxf_FileKindInfo **info);
void dxf_FreeFileKindInfo(txl_FileKind kind, dxf_FileKindInfo *info);
/* A short name of a kind ("ACIS SAT", "ASCII DXF" ...). */
const char *dxf_FileKindName(txl_FileKind kind);

/* ---- Reading ------------------------------------------------------------ */

/* Reading mode bits. */
#define DXF_READ_QUIET        0x1  /* warnings off */
#define DXF_READ_KEEP_HANDLES 0x2  /* extended-data 1005 values kept */

/* Load-hook flags. */
#define TXL_LOAD_NOT_EMPTY    0x8   /* the model may hold records already */
#define TXL_LOAD_QUIET        0x10  /* reading mode bit 0 */
#define TXL_LOAD_KEEP_HANDLES 0x40  /* reading mode bit 1 */

/* The load operation of a drawing database (a txl_LoadHook): checks the
** model (DDH_BAD_MODEL, DDH_MODEL_NOT_EMPTY), detects the file kind and
** reads a DXF file into the model.  The callback gets every record the
** reader inserts, with its pointer and its data while it is locked --
** owned records (vertices, attributes, block members) before their owner,
** table entries only through their table record.  0,
** DXR_READ_INCOMPLETE after a read that stopped early, or the id of the
** failure (printed already). */
MSG_ID txl_LoadDrawingFile(int flags, int model, const char *path,
                           txl_RecordCallback callback);

/* Read the DXF file at path into the current model (reading mode bits
** above; info is detection's kind-2 block or null).  0 when the read
** reached "EOF", DXR_READ_INCOMPLETE when it stopped before, or the id of
** the failure that kept it from starting. */
MSG_ID dxf_ReadFile(int32_t mode, const char *path, const dxf_FileKindInfo *info,
                    txl_RecordCallback callback);

/* Switch a record to another type of its model's definition (the member
** of a thick entity, say).  Before insertion only the record header
** changes; a record with a pointer must be locked, and its slot and list
** entry follow.  0, MDA_TYPE_NOT_IN_DDF (queued) or the entity database's
** failure. */
MSG_ID dxf_SetRecordType(void *record, txl_RecordType type);

/* What the last read did (for reports, tests and benchmarks). */
typedef struct dxf_ReadStats {
  int64_t bytes;          /* bytes read from the file */
  int32_t lines;          /* lines passed */
  int32_t records;        /* records inserted */
  int32_t skipped;        /* items skipped for want of a reader */
  int32_t cut;            /* values cut to their field */
  int32_t first_cut_line; /* line of the first, or 0 */
  int32_t stop_line;      /* line where a read that stopped early stopped */
} dxf_ReadStats;
extern dxf_ReadStats dxf_LastReadStats;

#endif
