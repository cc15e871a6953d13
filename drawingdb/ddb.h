/*
** ddb.h -- the drawing database: record types, record layouts, the
** drawing header record, the model hooks and the record utilities.
**
** A drawing database is a model of the entity database bound to the
** drawing data definition (txl_DrawingDdf).  Its records describe one
** DXF/DWG drawing: one drawing header record, table records with their
** entries, block definitions, entities and objects.  The output direction
** fills it and the DXF and DWG writers save it; the DXF and DWG readers
** fill it and the input direction walks it, so every layout here is the
** one layout that all of them share.
**
** The translator's small geometry and field utilities (txlo_WithinTol ...
** txl_JustifyField) live here too for now; the translator module may take
** them over later.
**
** Layout decisions, taken once for the whole system:
**
**  - Superset layouts.  Writers and readers describe some records with
**    different field lists; every record here carries every field that any
**    of them reads or writes, in the order they agree on.  In particular:
**      . every record of family 200 and above begins with the handle text,
**        the start line (the DXF line of its group 0; the DWG load clears
**        it), then -- for entities, BLOCK, ATTDEF, ATTRIB, VERTEX and
**        VIEWPORT -- the common entity header, then the extended data;
**        objects have no entity header (txl_ObjectPrefix);
**      . txl_EntityHeader ends with the flag byte, the LAYER and LTYPE
**        entry pointers and the kept DWG flag byte of a loaded entity;
**      . table records carry a start line after the handle, entries an
**        xref index and an end/skip flag before the handle and a 33-byte
**        name (32 characters and NUL);
**      . INSERT and DIMENSION carry the resolved block pointer (the INSERT
**        one stands between the attribute count and the attribute list);
**      . the MLINESTYLE record keeps a reserved word after its elements,
**        and its elements carry the line type as a pointer too;
**      . extended-data items carry a kind and a value of up to three
**        reals (readers fill one real per item, so a point is three items
**        1010, 1020, 1030; consumers must read it so);
**      . the SPLINE tangent flags are a 32-bit word (bit 0 start, bit 1
**        end), the LTYPE alignment a 32-bit word holding the character
**        code (65);
**      . the LEADER's one reference (group 340) is named `annotation`:
**        the DXF writer writes it, the reader fills it;
**      . objects begin with handle, start line, extended data (the
**        reader's order; the writers reach the parts by name);
**      . DIMSTYLE texts are 33 bytes, as the reader keeps them.
**    The definition describes an extended-data item's value by its widest
**    form (three reals); the saved-model text therefore shows a text or
**    handle item as numbers.
**  - Block membership.  The last byte of the entity header (`inblock`) is
**    1 for a record written only as a member of a block definition or by
**    the INSERT or POLYLINE that lists it, 0 otherwise.  Both directions
**    write 1; the DWG save must test it for non-zero (TXL_INBLOCK).
**  - References between records.  Every reference -- table entry arrays,
**    vertex, attribute, block entity and ATTDEF lists, the layer, line
**    type and block pointers, dictionary, group and reactor lists, style
**    references -- is stored as an MDA_PTR but typed in the definition as
**    a plain 32-bit number ("long"), never as "ptr".  A deep copy
**    (mda_CopyEntity) therefore copies the record with its memory blocks
**    and leaves these values as they are: it never duplicates the
**    vertices, attributes or block contents that the per-layer copy copies
**    itself and re-points, nor pulls LAYER entries or BLOCKs into a layer
**    drawing.  A copy's single references keep naming the source drawing's
**    records; the writers go by name, not by these pointers.
**  - 64-bit hosts.  Pointers to memory blocks (texts, arrays) are host
**    pointers; the layouts follow the real fields, so records are larger
**    than on the 32-bit original.  No record is ever written to a file
**    byte for byte.
**  - Default texts: $MENU "acad", $DWGCODEPAGE "ANSI_1252"; the default
**    entity header of the layer start-up names line type "BYLAYER" and
**    layer "0".
**  - The colour of a cleared entity header (txl_InitEntityHeader) is 0;
**    the layer start-up's default entity header
**    (txl_InitDefaultEntityHeader) has 256 (by layer).
**  - Deleting a drawing database that holds the current drawing header
**    block sets txl_CurrentDrawingHeader to null, so the freed block
**    cannot be reached.
**  - Until the DXF/DWG reader and writer install their operations
**    (txl_SetDrawingFileOps), a drawing database's load and save hooks
**    issue DDH_NOT_AVAILABLE and return it.
**  - The drawing-database create hook returns the failure when the header
**    record could not be made; the DDH set is registered by
**    txl_RegisterDrawingDbSets, which also registers set 203 (TXU).
**  - txl_JustifyField refuses a width above TXL_JUSTIFY_MAX (256) or below
**    0 with status TXU_BAD_WIDTH and leaves the out field untouched.
*/
#ifndef ZV_DRAWINGDB_DDB_H
#define ZV_DRAWINGDB_DDB_H

#include <cstddef>
#include <cstdint>

#include "toolkit/mda/mda_types.h"
#include "toolkit/msg/msgsets.h"

/* ------------------------------------------------------------------ */
/* Record types                                                         */
/* ------------------------------------------------------------------ */

/* A record type is the record's DTF: family << 16 | member. */
typedef DTF txl_RecordType;

#define TXL_RT(family, member)  DTF_MAKE(family, member)
#define TXL_RT_NONE             DTF_NONE

/* Families. */
#define TXL_FAM_HEADER      1
#define TXL_FAM_TABLE       100
#define TXL_FAM_ENTRY       10001
#define TXL_FAM_BLOCK       200
#define TXL_FAM_LINE        300
#define TXL_FAM_POINT       301
#define TXL_FAM_CIRCLE      302
#define TXL_FAM_ARC         303
#define TXL_FAM_TRACE       304
#define TXL_FAM_SOLID       305
#define TXL_FAM_TEXT        306
#define TXL_FAM_SHAPE       307
#define TXL_FAM_INSERT      308
#define TXL_FAM_POLYLINE    309
#define TXL_FAM_3DLINE      310
#define TXL_FAM_3DFACE      311
#define TXL_FAM_DIMENSION   312
#define TXL_FAM_ELLIPSE     313
#define TXL_FAM_LEADER      314
#define TXL_FAM_MLINE       315
#define TXL_FAM_MTEXT       316
#define TXL_FAM_OLEFRAME    317
#define TXL_FAM_RAY         318
#define TXL_FAM_XLINE       319
#define TXL_FAM_SPLINE      320
#define TXL_FAM_TOLERANCE   321
#define TXL_FAM_3DSOLID     322
#define TXL_FAM_BODY        323
#define TXL_FAM_REGION      324
#define TXL_FAM_PLINE_3D        325  /* 3-D polyline (flags 8) */
#define TXL_FAM_PLINE_FIT       326  /* curve-fit (flags 2) */
#define TXL_FAM_PLINE_SPLINE    327  /* spline-fit (flags 4) */
#define TXL_FAM_PLINE_3DSPLINE  328  /* 3-D spline-fit (flags 8, 75 5/6) */
#define TXL_FAM_PLINE_3DBEZIER  329  /* 3-D, curve type 8 */
#define TXL_FAM_PLINE_MESH      330  /* polygon mesh (flags 16) */
#define TXL_FAM_PLINE_PFACE     331  /* polyface mesh (flags 64) */
#define TXL_FAM_PLINE_SMESH     332  /* smoothed mesh (flags 16, 75 5/6) */
#define TXL_FAM_PLINE_BMESH     333  /* Bezier mesh (flags 16, 75 8) */
#define TXL_FAM_ATTDEF      400
#define TXL_FAM_ATTRIB      500
#define TXL_FAM_VERTEX      600
#define TXL_FAM_VIEWPORT    700
#define TXL_FAM_DICTIONARY  800
#define TXL_FAM_GROUP       801
#define TXL_FAM_MLINESTYLE  802
#define TXL_FAM_CLASS       900

/* Table kinds: the member of a table record (100/n) and of its entries
** (10001/n).  Member 7 has no DXF form. */
#define TXL_TBL_LTYPE        1
#define TXL_TBL_LAYER        2
#define TXL_TBL_STYLE        3
#define TXL_TBL_VIEW         4
#define TXL_TBL_UCS          5
#define TXL_TBL_VPORT        6
#define TXL_TBL_NODXF        7
#define TXL_TBL_APPID        8
#define TXL_TBL_DIMSTYLE     9
#define TXL_TBL_BLOCK_RECORD 10

/* txl_RecordVariant: member 1 of an entity family marks a non-zero
** thickness; consumers treat both members alike. */
#define TXL_VARIANT_PLAIN  0
#define TXL_VARIANT_THICK  1
/* The POLYLINE member that the input direction also meets. */
#define TXL_VARIANT_PLINE_INPUT 10000

#define TXL_RT_HEADER        TXL_RT(TXL_FAM_HEADER, 0)
#define TXL_RT_TABLE(n)      TXL_RT(TXL_FAM_TABLE, n)
#define TXL_RT_ENTRY(n)      TXL_RT(TXL_FAM_ENTRY, n)
#define TXL_RT_BLOCK         TXL_RT(TXL_FAM_BLOCK, 0)
#define TXL_RT_ELLIPSE       TXL_RT(TXL_FAM_ELLIPSE, 0)
#define TXL_RT_ROOTDICT      TXL_RT(TXL_FAM_DICTIONARY, 1)
#define TXL_RT_DICTIONARY    TXL_RT(TXL_FAM_DICTIONARY, 2)
#define TXL_RT_GROUP         TXL_RT(TXL_FAM_GROUP, 0)
#define TXL_RT_MLINESTYLE    TXL_RT(TXL_FAM_MLINESTYLE, 0)
#define TXL_RT_CLASS         TXL_RT(TXL_FAM_CLASS, 0)

/* The part of the DXF writer's four-part sort list a record goes into. */
typedef enum txl_SaveList {
  TXL_SAVE_TABLES = 0,
  TXL_SAVE_BLOCKS = 1,
  TXL_SAVE_ENTITIES = 2,
  TXL_SAVE_OBJECTS = 3,
  TXL_SAVE_NONE = -1,   /* never sorted: the header, class records */
  TXL_SAVE_OWNER = -2   /* written through its owner: table entries */
} txl_SaveList;

/* What the system knows of one record type. */
typedef struct txl_RecordTypeInfo {
  txl_RecordType type;
  const char *dxf_name;     /* "" when the type has no DXF form */
  int save_list;            /* txl_SaveList */
  int through_owner;        /* 1: sorted as entities but written by owner */
  int v13_only;             /* 1: written in version-13 files only */
  const char *what;         /* what the record is */
} txl_RecordTypeInfo;

/* Every record type of the drawing data definition, ascending by type. */
extern const txl_RecordTypeInfo txl_RecordTypes[];
extern const int txl_RecordTypeCount;

/* The entry of a type, or null.  Both members of an entity family, and the
** input direction's POLYLINE member 10000, find the family's entry. */
const txl_RecordTypeInfo *txl_FindRecordType(txl_RecordType type);
/* 1 for the members that name an entity record with the common header. */
int txl_IsEntityType(txl_RecordType type);

/* ------------------------------------------------------------------ */
/* Record parts                                                         */
/* ------------------------------------------------------------------ */

#define TXL_NAME_LEN    32   /* name fields: 31 characters and NUL */
#define TXL_HANDLE_LEN  32

/* The toolkit's 16-byte record header, as it lies in front of every
** record's fields. */
typedef struct txl_RecordHeader {
  DTF type;
  int32_t type_index;
  MDA_PTR self;
  MDA_PTR owner;
} txl_RecordHeader;

/* One extended-data item.  kind: 1 integer, 2 real, 3 text, 4 handle. */
#define TXL_XD_INT     1
#define TXL_XD_REAL    2
#define TXL_XD_TEXT    3
#define TXL_XD_HANDLE  4
typedef struct txl_XDataItem {
  int32_t code;             /* DXF group code, 1000..1071 */
  uint16_t kind;
  uint16_t spare;
  union {
    int32_t i;
    double r[3];            /* one real per item as read; up to a point */
    char *text;             /* memory block hung on the record */
    MDA_PTR ptr;
  } value;
} txl_XDataItem;

/* One application of the extended data. */
typedef struct txl_XDataApp {
  char name[TXL_NAME_LEN];  /* group 1001 */
  int32_t selector;         /* 0 entities; entry number + 1 in tables */
  int32_t count;
  txl_XDataItem *items;     /* memory block hung on the record */
} txl_XDataApp;

/* The extended-data list every record of family 100 and above carries. */
typedef struct txl_ExtendedData {
  int32_t count;
  int32_t spare;
  txl_XDataApp *apps;       /* memory block hung on the record, or null */
} txl_ExtendedData;

/* The common entity header (`txl_EntityHeader`). */
typedef struct txl_EntityHeader {
  char ltype[TXL_NAME_LEN];   /* 6; "BYLAYER" is not written */
  char layer[TXL_NAME_LEN];   /* 8 */
  double elevation;           /* 38 */
  double thickness;           /* 39 */
  double ltscale;             /* 48 */
  int32_t colour;             /* 62; 256 by layer, 0 by block */
  int32_t paperspace;         /* 67 */
  int32_t invisible;          /* 60 */
  int32_t spare;
  double extrusion[3];        /* 210, 220, 230 */
  uint8_t inblock;            /* 1: written only through its owner */
  uint8_t spare2[3];
  MDA_PTR layer_ptr;          /* LAYER entry, or null */
  MDA_PTR ltype_ptr;          /* LTYPE entry, or null */
  int32_t dwg_flags;          /* DWG flag byte of a loaded entity */
} txl_EntityHeader;

#define TXL_INBLOCK 1

/* Front of every entity, BLOCK, ATTDEF, ATTRIB, VERTEX and VIEWPORT
** record. */
typedef struct txl_EntityPrefix {
  txl_RecordHeader rh;
  char handle[TXL_HANDLE_LEN];  /* group 5 as read; empty when made here */
  uint32_t start_line;
  uint32_t spare;
  txl_EntityHeader eh;
  txl_ExtendedData xdata;
} txl_EntityPrefix;

/* Front of every object record (800/n, 801, 802) and class record. */
typedef struct txl_ObjectPrefix {
  txl_RecordHeader rh;
  char handle[TXL_HANDLE_LEN];
  uint32_t start_line;
  uint32_t spare;
  txl_ExtendedData xdata;
} txl_ObjectPrefix;

/* ------------------------------------------------------------------ */
/* Tables (100/n) and their entries (10001/n)                           */
/* ------------------------------------------------------------------ */

typedef struct txl_TableRec {
  txl_RecordHeader rh;
  char handle[TXL_HANDLE_LEN];
  uint32_t start_line;
  uint32_t spare;
  txl_ExtendedData xdata;
  char name[TXL_NAME_LEN];      /* group 2 of the TABLE line */
  int32_t count;                /* group 70 */
  int32_t spare2;
  MDA_PTR *entries;             /* count entry pointers */
} txl_TableRec;

#define TXL_ENTRY_NAME_LEN 33
/* Front of every table entry. */
typedef struct txl_EntryPrefix {
  txl_RecordHeader rh;
  txl_ExtendedData xdata;
  int16_t xref_index;           /* DWG: 65535 (as -1) = none */
  uint8_t end_skip;             /* DWG load bookkeeping */
  uint8_t spare;
  char handle[TXL_HANDLE_LEN];  /* group 5 (DIMSTYLE: 105) */
  char name[TXL_ENTRY_NAME_LEN];/* group 2 */
} txl_EntryPrefix;

/* A complex dash element of a line type. */
typedef struct txl_LtypeElement {
  int32_t type;                 /* group 74 as written */
  int32_t shape;                /* 75 */
  MDA_PTR style;                /* 340: text-style entry */
  int32_t spare;
  double scale;                 /* 46 */
  double rotation;              /* 50 */
  double xoffset;               /* 44 */
  double yoffset;               /* 45 */
  char text[TXL_NAME_LEN];      /* text of a text element (group 9) */
} txl_LtypeElement;

typedef struct txl_LtypeEntry {
  txl_EntryPrefix p;
  int32_t flags;                /* 70 */
  char description[80];         /* 3 */
  int32_t alignment;            /* 72, the character code ('A') */
  int32_t dash_count;           /* 73 */
  double pattern_length;        /* 40 */
  double *dash_lengths;         /* 49, dash_count */
  int32_t *dash_kinds;          /* 0 plain, else 1-based complex element */
  int32_t complex_count;
  int32_t spare;
  txl_LtypeElement *complex;    /* complex_count */
} txl_LtypeEntry;

typedef struct txl_LayerEntry {
  txl_EntryPrefix p;
  int32_t flags;                /* 70 */
  int32_t colour;               /* 62 */
  char ltype[TXL_NAME_LEN];     /* 6 */
} txl_LayerEntry;

typedef struct txl_StyleEntry {
  txl_EntryPrefix p;
  int32_t key;                  /* style number (handles by key) */
  int32_t flags;                /* 70 */
  double height;                /* 40 */
  double width;                 /* 41 */
  double oblique;               /* 50 */
  int32_t generation;           /* 71 */
  int32_t spare;
  double last_height;           /* 42 */
  char font[TXL_NAME_LEN];      /* 3 */
  char bigfont[TXL_NAME_LEN];   /* 4 */
} txl_StyleEntry;

typedef struct txl_ViewEntry {
  txl_EntryPrefix p;
  int32_t flags;                /* 70 */
  double height;                /* 40 */
  double width;                 /* 41 */
  double centre[2];             /* 10, 20 */
  double direction[3];          /* 11, 21, 31 */
  double target[3];             /* 12, 22, 32 */
  double lens;                  /* 42 */
  double front_clip;            /* 43 */
  double back_clip;             /* 44 */
  double twist;                 /* 50 */
  int32_t view_mode;            /* 71 */
} txl_ViewEntry;

typedef struct txl_UcsEntry {
  txl_EntryPrefix p;
  int32_t flags;                /* 70 */
  double origin[3];             /* 10, 20, 30 */
  double xaxis[3];              /* 11, 21, 31 */
  double yaxis[3];              /* 12, 22, 32 */
} txl_UcsEntry;

typedef struct txl_VportEntry {
  txl_EntryPrefix p;
  int32_t flags;                /* 70 */
  double lower_left[2];         /* 10, 20 */
  double upper_right[2];        /* 11, 21 */
  double centre[2];             /* 12, 22 */
  double snap_base[2];          /* 13, 23 */
  double snap_spacing[2];       /* 14, 24 */
  double grid_spacing[2];       /* 15, 25 */
  double direction[3];          /* 16, 26, 36 */
  double target[3];             /* 17, 27, 37 */
  double height;                /* 40 */
  double aspect;                /* 41 */
  double lens;                  /* 42 */
  double front_clip;            /* 43 */
  double back_clip;             /* 44 */
  double snap_angle;            /* 50 */
  double twist;                 /* 51 */
  int32_t status;               /* 68 */
  int32_t id;                   /* 69 */
  int32_t view_mode;            /* 71 */
  int32_t circle_zoom;          /* 72 */
  int32_t fast_zoom;            /* 73 */
  int32_t ucs_icon;             /* 74 */
  int32_t snap;                 /* 75 */
  int32_t grid;                 /* 76 */
  int32_t snap_style;           /* 77 */
  int32_t snap_isopair;         /* 78 */
} txl_VportEntry;

typedef struct txl_AppidEntry {
  txl_EntryPrefix p;
  int32_t flags;                /* 70 */
} txl_AppidEntry;

#define TXL_DIMTEXT_LEN 33
typedef struct txl_DimstyleEntry {
  txl_EntryPrefix p;
  int32_t flags;                /* 70 */
  char dimpost[TXL_DIMTEXT_LEN];  /* 3 */
  char dimapost[TXL_DIMTEXT_LEN]; /* 4 */
  char dimblk[TXL_DIMTEXT_LEN];   /* 5 */
  char dimblk1[TXL_DIMTEXT_LEN];  /* 6 */
  char dimblk2[TXL_DIMTEXT_LEN];  /* 7 */
  double dimscale;              /* 40 */
  double dimasz;                /* 41 */
  double dimexo;                /* 42 */
  double dimdli;                /* 43 */
  double dimexe;                /* 44 */
  double dimrnd;                /* 45 */
  double dimdle;                /* 46 */
  double dimtp;                 /* 47 */
  double dimtm;                 /* 48 */
  int32_t dimtol;               /* 71 */
  int32_t dimlim;               /* 72 */
  int32_t dimtih;               /* 73 */
  int32_t dimtoh;               /* 74 */
  int32_t dimse1;               /* 75 */
  int32_t dimse2;               /* 76 */
  int32_t dimtad;               /* 77 */
  int32_t dimzin;               /* 78 */
  double dimtxt;                /* 140 */
  double dimcen;                /* 141 */
  double dimtsz;                /* 142 */
  double dimaltf;               /* 143 */
  double dimlfac;               /* 144 */
  double dimtvp;                /* 145 */
  double dimtfac;               /* 146 */
  double dimgap;                /* 147 */
  int32_t dimalt;               /* 170 */
  int32_t dimaltd;              /* 171 */
  int32_t dimtofl;              /* 172 */
  int32_t dimsah;               /* 173 */
  int32_t dimtix;               /* 174 */
  int32_t dimsoxd;              /* 175 */
  int32_t dimclrd;              /* 176 */
  int32_t dimclre;              /* 177 */
  int32_t dimclrt;              /* 178 */
  int32_t dimunit;              /* 270 */
  int32_t dimdec;               /* 271 */
  int32_t dimtdec;              /* 272 */
  int32_t dimaltu;              /* 273 */
  int32_t dimalttd;             /* 274 */
  int32_t dimaunit;             /* 275 */
  int32_t dimjust;              /* 280 */
  int32_t dimsd1;               /* 281 */
  int32_t dimsd2;               /* 282 */
  int32_t dimtolj;              /* 283 */
  int32_t dimtzin;              /* 284 */
  int32_t dimaltz;              /* 285 */
  int32_t dimalttz;             /* 286 */
  int32_t dimfit;               /* 287 */
  int32_t dimupt;               /* 288 */
  int32_t style_key;            /* 340: key of the text style */
} txl_DimstyleEntry;

typedef struct txl_BlockRecordEntry {
  txl_EntryPrefix p;
  int32_t flags;                /* 70 */
  char block_handle[TXL_HANDLE_LEN]; /* DWG: the block's handle text */
  MDA_PTR block;                /* DWG: the BLOCK record */
} txl_BlockRecordEntry;

/* ------------------------------------------------------------------ */
/* Entities                                                             */
/* ------------------------------------------------------------------ */

typedef struct txl_BlockRec {          /* 200 */
  txl_EntityPrefix p;
  int32_t flags;                /* 70 */
  char name[TXL_NAME_LEN];      /* 2 */
  char name2[TXL_NAME_LEN];     /* 3 */
  double base[3];               /* 10, 20, 30 */
  char xref[TXL_NAME_LEN];      /* 1 */
  int32_t entity_count;
  int32_t attdef_count;
  MDA_PTR *entities;            /* entity_count */
  MDA_PTR *attdefs;             /* attdef_count */
} txl_BlockRec;

typedef struct txl_LineRec {           /* 300, 310 (3DLINE) */
  txl_EntityPrefix p;
  double start[3];              /* 10 */
  double end[3];                /* 11 */
} txl_LineRec;

typedef struct txl_PointRec {          /* 301 */
  txl_EntityPrefix p;
  double location[3];           /* 10 */
  double xangle;                /* 50 */
} txl_PointRec;

typedef struct txl_CircleRec {         /* 302 */
  txl_EntityPrefix p;
  double centre[3];             /* 10 */
  double radius;                /* 40 */
} txl_CircleRec;

typedef struct txl_ArcRec {            /* 303 */
  txl_EntityPrefix p;
  double centre[3];             /* 10 */
  double radius;                /* 40 */
  double start_angle;           /* 50 */
  double end_angle;             /* 51 */
} txl_ArcRec;

typedef struct txl_SolidRec {          /* 304, 305, 311 (3DFACE) */
  txl_EntityPrefix p;
  double corner[4][3];          /* 10..13 */
  int32_t edge_flags;           /* 70, 3DFACE only */
} txl_SolidRec;

typedef struct txl_TextRec {           /* 306 */
  txl_EntityPrefix p;
  double insert[3];             /* 10 */
  double height;                /* 40 */
  char *value;                  /* 1, block hung on the record */
  double rotation;              /* 50 */
  double width;                 /* 41 */
  double oblique;               /* 51 */
  char style[TXL_NAME_LEN];     /* 7 */
  int32_t generation;           /* 71 */
  int32_t hjust;                /* 72 */
  int32_t vjust;                /* 73 */
  double align[3];              /* 11 */
} txl_TextRec;

typedef struct txl_ShapeRec {          /* 307 */
  txl_EntityPrefix p;
  double insert[3];             /* 10 */
  double size;                  /* 40 */
  char name[TXL_NAME_LEN];      /* 2 */
  double rotation;              /* 50 */
  double xscale;                /* 41 */
  double oblique;               /* 51 */
} txl_ShapeRec;

typedef struct txl_InsertRec {         /* 308 */
  txl_EntityPrefix p;
  char block[TXL_NAME_LEN];     /* 2 */
  double insert[3];             /* 10 */
  double xscale;                /* 41 */
  double yscale;                /* 42 */
  double zscale;                /* 43 */
  double rotation;              /* 50 */
  int32_t columns;              /* 70 */
  int32_t rows;                 /* 71 */
  double column_spacing;        /* 44 */
  double row_spacing;           /* 45 */
  int32_t attribs_follow;       /* 66 */
  int32_t attrib_count;
  MDA_PTR block_ptr;            /* the BLOCK, set after a read */
  int32_t spare;
  MDA_PTR *attribs;             /* attrib_count ATTRIB records */
} txl_InsertRec;

typedef struct txl_PolylineRec {       /* 309, 325..333 */
  txl_EntityPrefix p;
  double elev_point[3];         /* 10, 20, 30 */
  double start_width;           /* 40 */
  double end_width;             /* 41 */
  int32_t m_count;              /* 71 */
  int32_t n_count;              /* 72 */
  int32_t m_density;            /* 73 */
  int32_t n_density;            /* 74 */
  int32_t vertices_follow;      /* 66 */
  int32_t closed;               /* 70 bit 1 */
  int32_t closed_n;             /* 70 bit 32 */
  int32_t curve_order;          /* 2 quadratic, 3 cubic (group 75) */
  int32_t ltype_gen;            /* 70 bit 128 */
  int32_t vertex_count;
  MDA_PTR *vertices;            /* vertex_count VERTEX records */
} txl_PolylineRec;

typedef struct txl_DimensionRec {      /* 312 */
  txl_EntityPrefix p;
  char block[TXL_NAME_LEN];     /* 2 */
  char style[TXL_NAME_LEN];     /* 3 */
  double defpoint[3];           /* 10 */
  double text_mid[3];           /* 11 */
  double block_insert[3];       /* 12 */
  int32_t type;                 /* 70 */
  int32_t spare;
  char *text;                   /* 1, null = none */
  double point13[3];
  double point14[3];
  double point15[3];
  double point16[3];
  double leader_length;         /* 40 */
  double angle;                 /* 50 */
  double horiz_dir;             /* 51 */
  double oblique;               /* 52 */
  double text_rotation;         /* 53 */
  MDA_PTR block_ptr;            /* the BLOCK, set after a read */
} txl_DimensionRec;

typedef struct txl_EllipseRec {        /* 313 */
  txl_EntityPrefix p;
  double centre[3];             /* 10 */
  double major[3];              /* 11, relative to the centre */
  double ratio;                 /* 40 */
  double start_param;           /* 41 */
  double end_param;             /* 42 */
} txl_EllipseRec;

typedef struct txl_LeaderRec {         /* 314 */
  txl_EntityPrefix p;
  char style[TXL_NAME_LEN];     /* 3 */
  double text_height;           /* 40 */
  double text_width;            /* 41 */
  int32_t arrowhead;            /* 71 */
  int32_t path_type;            /* 72 */
  int32_t creation;             /* 73, annotation type */
  int32_t hook_dir;             /* 74 */
  int32_t hook;                 /* 75 */
  int32_t vertex_count;         /* 76 */
  double (*vertices)[3];        /* 10, vertex_count */
  int32_t byblock_colour;       /* 77 */
  int32_t spare;
  double horiz_dir[3];          /* 211 */
  double block_offset[3];       /* 212 */
  MDA_PTR annotation;           /* 340, may be null */
} txl_LeaderRec;

typedef struct txl_MlineElement {
  int32_t param_count;          /* 74 */
  int32_t spare;
  double *params;               /* 41 */
  int32_t fill_count;           /* 75 */
  int32_t spare2;
  double *fills;                /* 42 */
} txl_MlineElement;

typedef struct txl_MlineVertex {
  double position[3];           /* 11 */
  double direction[3];          /* 12 */
  double miter[3];              /* 13 */
  txl_MlineElement *elements;   /* one per element of the MLINE */
} txl_MlineVertex;

typedef struct txl_MlineRec {          /* 315 */
  txl_EntityPrefix p;
  char style[TXL_NAME_LEN];     /* 2 */
  MDA_PTR style_ptr;            /* 340, the MLINESTYLE */
  int32_t spare;
  double scale;                 /* 40 */
  int32_t justification;        /* 70 */
  int32_t flags;                /* 71 */
  int32_t vertex_count;         /* 72 */
  int32_t element_count;        /* 73 */
  double start[3];              /* 10 */
  txl_MlineVertex *vertices;
} txl_MlineRec;

#define TXL_MTEXT_CHUNK 256
typedef struct txl_MtextRec {          /* 316 */
  txl_EntityPrefix p;
  int32_t chunk_count;
  int32_t spare;
  char (*chunks)[TXL_MTEXT_CHUNK]; /* 3 ... 3, 1 */
  char style[TXL_NAME_LEN];     /* 7 */
  double insert[3];             /* 10 */
  double xdir[3];               /* 11 */
  double height;                /* 40 */
  double width;                 /* 41 */
  int32_t attachment;           /* 71 */
  int32_t direction;            /* 72 */
  double rotation;              /* 50, degrees; the reader turns it into
                                ** the direction when group 11 is missing */
  double line_spacing;          /* 44, the line spacing factor; 1 when the
                                ** file gives none (0 is read as 1) */
} txl_MtextRec;

typedef struct txl_OleFrameRec {       /* 317 */
  txl_EntityPrefix p;
} txl_OleFrameRec;

typedef struct txl_RayRec {            /* 318 RAY, 319 XLINE */
  txl_EntityPrefix p;
  double point[3];              /* 10 */
  double direction[3];          /* 11 */
} txl_RayRec;

typedef struct txl_SplineRec {         /* 320 */
  txl_EntityPrefix p;
  int32_t degree;               /* 71 */
  int32_t flags;                /* 70 */
  int32_t knot_count;           /* 72 */
  int32_t ctrl_count;           /* 73 */
  int32_t fit_count;            /* 74 */
  int32_t spare;
  double knot_tol;              /* 42 */
  double ctrl_tol;              /* 43 */
  double fit_tol;               /* 44 */
  int32_t tangents;             /* bit 0 start, bit 1 end */
  int32_t spare2;
  double start_tangent[3];      /* 12 */
  double end_tangent[3];        /* 13 */
  double *knots;                /* 40 */
  double (*ctrl)[3];            /* 10 */
  double *weights;              /* 41, or null */
  double (*fit)[3];             /* 11 */
} txl_SplineRec;

typedef struct txl_ToleranceRec {      /* 321 */
  txl_EntityPrefix p;
  double insert[3];             /* 10 */
  double xdir[3];               /* 11 */
  char *text;                   /* 1 */
  char style[TXL_NAME_LEN];     /* 3 */
} txl_ToleranceRec;

typedef struct txl_ModelerRecord {
  int32_t line_count;
  int32_t spare;
  char **lines;                 /* 1, then 3 ... */
} txl_ModelerRecord;

typedef struct txl_ModelerRec {        /* 322 3DSOLID, 323 BODY, 324 REGION */
  txl_EntityPrefix p;
  int32_t version;              /* 70 */
  int32_t record_count;
  txl_ModelerRecord *records;
} txl_ModelerRec;

typedef struct txl_AttdefRec {         /* 400 */
  txl_EntityPrefix p;
  double insert[3];             /* 10 */
  double height;                /* 40 */
  char *default_value;          /* 1 */
  char *prompt;                 /* 3 */
  char *tag;                    /* 2 */
  int32_t flags;                /* 70 */
  int32_t field_length;         /* 73 */
  double rotation;              /* 50 */
  double width;                 /* 41 */
  double oblique;               /* 51 */
  char style[TXL_NAME_LEN];     /* 7 */
  int32_t generation;           /* 71 */
  int32_t hjust;                /* 72 */
  int32_t vjust;                /* 74 */
  int32_t spare;
  double align[3];              /* 11 */
} txl_AttdefRec;

typedef struct txl_AttribRec {         /* 500 */
  txl_EntityPrefix p;
  double insert[3];             /* 10 */
  double height;                /* 40 */
  char *value;                  /* 1 */
  char *tag;                    /* 2 */
  int32_t flags;                /* 70 */
  int32_t field_length;         /* 73 */
  double rotation;              /* 50 */
  double xscale;                /* 41 */
  double oblique;               /* 51 */
  char style[TXL_NAME_LEN];     /* 7 */
  int32_t generation;           /* 71 */
  int32_t hjust;                /* 72 */
  int32_t vjust;                /* 74 */
  int32_t spare;
  double align[3];              /* 11 */
} txl_AttribRec;

typedef struct txl_VertexRec {         /* 600 */
  txl_EntityPrefix p;
  double location[3];           /* 10 */
  double start_width;           /* 40; -1.0 = none */
  double end_width;             /* 41; -1.0 = none */
  double bulge;                 /* 42 */
  int32_t flags;                /* 70 */
  int32_t spare;
  double tangent;               /* 50 */
  int32_t face[4];              /* 71..74 */
} txl_VertexRec;

typedef struct txl_ViewportRec {       /* 700 */
  txl_EntityPrefix p;
  double centre[3];             /* 10 */
  double width;                 /* 40 */
  double height;                /* 41 */
  int32_t id;                   /* 69 */
  int32_t status;               /* 68 */
  double target[3];             /* 1010 */
  double direction[3];          /* 1010 */
  double twist;                 /* 1040 ... */
  double view_height;
  double view_centre[2];
  double lens;
  double front_clip;
  double back_clip;
  int32_t data_version;         /* 1070 ... */
  int32_t view_mode;
  int32_t circle_zoom;
  int32_t fast_zoom;
  int32_t ucs_icon;
  int32_t snap;
  int32_t grid;
  int32_t snap_style;
  int32_t snap_isopair;
  int32_t hidden_in_plot;
  double snap_angle;            /* 1040 ... */
  double snap_base[2];
  double snap_spacing[2];
  double grid_spacing[2];
  int32_t frozen_count;
  int32_t spare;
  char (*frozen)[TXL_NAME_LEN]; /* 1003 */
} txl_ViewportRec;

/* ------------------------------------------------------------------ */
/* Objects and class records                                            */
/* ------------------------------------------------------------------ */

typedef struct txl_DictEntry {
  char name[TXL_NAME_LEN];
  MDA_PTR ptr;
} txl_DictEntry;

typedef struct txl_RootDictEntry {
  char name[64];
  MDA_PTR ptr;
} txl_RootDictEntry;

typedef struct txl_DictionaryRec {     /* 800/1 root, 800/2 other */
  txl_ObjectPrefix p;
  char name[TXL_NAME_LEN];      /* 3, when not empty */
  int32_t owner_count;          /* 90: hard-owner entries (360) */
  int32_t entry_count;          /* soft-owner entries (350) */
  int32_t hard_count;           /* 340 */
  int32_t reactor_count;        /* 330 */
  txl_DictEntry *owners;        /* 300 + 360 */
  union {
    txl_RootDictEntry *root;    /* 800/1: 64-byte names */
    txl_DictEntry *other;       /* 800/2: 32-byte names */
  } entries;                    /* 3 + 350 */
  MDA_PTR *hard;
  MDA_PTR *reactors;
} txl_DictionaryRec;

typedef struct txl_GroupRec {          /* 801 */
  txl_ObjectPrefix p;
  char name[TXL_NAME_LEN];      /* 3 read, 2 written */
  char description[TXL_NAME_LEN]; /* 300 */
  int32_t unnamed;              /* 70 */
  int32_t selectable;           /* 71 */
  int32_t member_count;
  int32_t spare;
  MDA_PTR *members;             /* 340 */
  int32_t reactor_count;
  int32_t spare2;
  MDA_PTR *reactors;            /* 330 */
} txl_GroupRec;

typedef struct txl_MlineStyleElement {
  double offset;                /* 49 */
  int32_t colour;               /* 62 */
  char ltype[TXL_NAME_LEN];     /* 6 */
  MDA_PTR ltype_ptr;            /* DWG: the LTYPE entry */
} txl_MlineStyleElement;

typedef struct txl_MlineStyleRec {     /* 802 */
  txl_ObjectPrefix p;
  char name[TXL_NAME_LEN];      /* 2 */
  char description[TXL_NAME_LEN]; /* 3 */
  double start_angle;           /* 51 */
  double end_angle;             /* 52 */
  int32_t fill_colour;          /* 62 */
  int32_t flags;                /* 70 */
  int32_t element_count;        /* 71 */
  int32_t spare;
  txl_MlineStyleElement *elements;
  int32_t reserved;
  int32_t hard_count;           /* 340 */
  int32_t reactor_count;        /* 330 */
  int32_t spare2;
  MDA_PTR *hard;
  MDA_PTR *reactors;
} txl_MlineStyleRec;

typedef struct txl_ClassRec {          /* 900 */
  txl_ObjectPrefix p;
  char names[3][33];
} txl_ClassRec;

/* ------------------------------------------------------------------ */
/* The drawing header record (1/0) and the drawing header block          */
/* ------------------------------------------------------------------ */

/* A date variable: day number and fraction of the day in units of 1e-9;
** the rest of the 16 bytes is not used. */
typedef struct txl_Date {
  int32_t day;
  int32_t fraction;
  int32_t unused[2];
} txl_Date;

/* One field per header variable, named as the variable without "$", in
** the order of the HEADER section ($HANDLING has no field). */
typedef struct txl_DrawingHeader {
  txl_RecordHeader rh;
#define TXL_HDR_I(n, v)             int32_t n;
#define TXL_HDR_D(n, v)             double n;
#define TXL_HDR_P2(n, x, y)         double n[2];
#define TXL_HDR_P3(n, x, y, z)      double n[3];
#define TXL_HDR_T(n, len, text)     char n[len];
#define TXL_HDR_DATE(n)             txl_Date n;
#include "drawingdb/ddb_header_fields.h"
#undef TXL_HDR_I
#undef TXL_HDR_D
#undef TXL_HDR_P2
#undef TXL_HDR_P3
#undef TXL_HDR_T
#undef TXL_HDR_DATE
} txl_DrawingHeader;

#define TXL_HEADER_FIELD_COUNT 163

/* File formats of the header block. */
#define TXL_FORMAT_DXF 2
#define TXL_FORMAT_DWG 4

/* One per drawing database. */
typedef struct txl_DrawingHeaderBlock {
  MDA_PTR header;               /* the header record, null until made */
  txl_DrawingHeader *data;      /* its data while locked */
  int32_t version;              /* 10, 12 or 13; 13 when made */
  int32_t format;               /* TXL_FORMAT_DXF or TXL_FORMAT_DWG */
} txl_DrawingHeaderBlock;

/* The block of the drawing database made current last, or null. */
extern txl_DrawingHeaderBlock *txl_CurrentDrawingHeader;

/* Fill every header field with its default; $ACADVER by the version of
** the current drawing header block (13 when there is none).  Returns 0. */
MSG_ID txl_InitDrawingHeader(int32_t flags, txl_DrawingHeader *header);
/* The $ACADVER text of a version: AC1006 for 10, AC1009 for 12, else
** AC1012. */
const char *txl_AcadVersionText(int32_t version);

/* ------------------------------------------------------------------ */
/* The drawing data definition and the model hooks                      */
/* ------------------------------------------------------------------ */

struct DDF;
struct MDA_MODEL_OPTIONS;

/* The drawing data definition, null until txl_InitDrawingDdf built it. */
extern const struct DDF *txl_DrawingDdf;
/* Build the definition from the record layouts (once); 0 or the
** definition module's failure. */
MSG_ID txl_InitDrawingDdf(int32_t flags);
void txl_TermDrawingDdf(void);

/* The load and save operations of a drawing database, each with a type of
** its own.  The load hook takes a record callback, which the reader calls
** once for every record it inserts (with the record's pointer and its
** data while it is locked); the save hook takes flags (4 write even if
** the file exists, 0x20 keep handles) and extra, which the DXF save does
** not use and hands on to the DWG save.  Both are kept in the model
** entry's load and save slots, which have the entity database's (flags,
** model) hook type: take them back with txl_LoadHookOf / txl_SaveHookOf,
** never by calling the slot. */
typedef MSG_ID (*txl_RecordCallback)(MDA_PTR ptr, void *record);
typedef MSG_ID (*txl_LoadHook)(int flags, int model, const char *path,
                               txl_RecordCallback callback);
typedef MSG_ID (*txl_SaveHook)(uint32_t flags, int model, const char *path, int32_t extra);
/* Install the reader's and the writer's operations for the drawing
** databases made from now on; null restores the "not available" ones,
** which issue DDH_NOT_AVAILABLE and return it. */
void txl_SetDrawingFileOps(txl_LoadHook load, txl_SaveHook save);
/* The operations a model-creation record filled by txl_SetDrawingDbHooks
** holds (null when its slot is empty). */
txl_LoadHook txl_LoadHookOf(const struct MDA_MODEL_OPTIONS *options);
txl_SaveHook txl_SaveHookOf(const struct MDA_MODEL_OPTIONS *options);

/* ---- Files the translators write ----------------------------------------
** txl_FileExists decides without opening the file (a FIFO would block the
** open): lstat succeeds -- anything at the name, a dangling symbolic link
** too -- 1; no such file (and a null or empty path) 0; any other failure
** (a component that is no folder, no permission) 1, since the name cannot
** be made either.  flags are unused.
** txl_OutputProblem says whether an output file may be put at path by the
** rule every file of a run is written by (zvwrite_MayReplace): null for a
** new name or a regular file, else what stands in the way, as a phrase
** that completes "it is ...": "a directory", "a FIFO", "a device", "a
** socket", "a symbolic link", "an empty name", "a name that cannot be
** examined (REASON)", or one of the run's or the store's files with its
** name ("the log file, run.log").  Only a regular file is ever replaced. */
int txl_FileExists(int32_t flags, const char *path);
const char *txl_OutputProblem(const char *path);
/* What a file of that mode (st_mode) is, as txl_OutputProblem says it;
** null for a regular file. */
const char *txl_FileKindPhrase(unsigned mode);

/* Fill a model-creation record for a drawing database: the definition, a
** new header block (version 13, DXF) and the seven hooks.  0, or
** DDH_NO_HEADER_BLOCK (queued at level error) when the block cannot be
** allocated; the record must then not be used. */
MSG_ID txl_SetDrawingDbHooks(int32_t flags, struct MDA_MODEL_OPTIONS *options);
MSG_ID txl_DrawingDbCreate(int flags, int model);
MSG_ID txl_DrawingDbRelease(int flags, int model);
MSG_ID txl_DrawingDbLock(int flags, int model);
MSG_ID txl_DrawingDbDelete(int flags, int model);
MSG_ID txl_DrawingDbActivate(int model);

/* An ELLIPSE record (313/0) from values in DXF terms: owner (or null),
** centre, major-axis end point relative to the centre, axis ratio, start
** and end parameter, extrusion direction.  *out is null until the record
** has its pointer.  0 or the failing step's status. */
MSG_ID txl_NewEllipseRecord(int32_t flags, MDA_PTR owner, const double centre[3],
                            const double major[3], double ratio, double start,
                            double end, const double extrusion[3], int model,
                            MDA_PTR *out);

/* An ELLIPSE record from an elliptical geometry conic (the kind is not
** checked): centre (turned by the conic's angle when that is above
** ANGLE_TOL, then moved by its transform), major axis radius_1 along the
** transform's first column (or x), ratio radius_2 / radius_1, the conic's
** parameter range, normal the transform's third column (or z).  The
** record's owner is the conic's owner.  0 or the failing step's status;
** a first radius of 0 (or radii whose ratio is not a finite number) makes
** no record: DDH_FLAT_CONIC, queued at level error, and *out null. */
MSG_ID txl_ConicToEllipse(int32_t flags, MDA_PTR conic, int model, MDA_PTR *out);

/* ------------------------------------------------------------------ */
/* Entity headers                                                       */
/* ------------------------------------------------------------------ */

/* The current-entity defaults that new records are given; filled by the
** drawing-database layer's start-up (txl_InitDefaultEntityHeader). */
extern txl_EntityHeader txl_EntityDefaults;

/* Clear a header: empty names, 0, 0, line-type scale 1.0, colour 0,
** flags 0, extrusion (0, 0, 1), flag byte 0, no pointers. */
void txl_InitEntityHeader(txl_EntityHeader *header);
/* The layer start-up's default entity header: "BYLAYER", "0", 0, 0, 1.0,
** colour 256, 0, 0, (0, 0, 1), flag byte 0. */
void txl_InitDefaultEntityHeader(txl_EntityHeader *header);
/* Copy the current-entity defaults into a header.  Returns 0. */
MSG_ID txl_SetEntityHeaderDefaults(int32_t flags, txl_EntityHeader *header);
/* The axes of the object coordinate system an extrusion direction gives
** (the arbitrary-axis rule of the drawing format): z the unit extrusion,
** x = (0, 0, 1) x z normalised (when z lies within 1/64 of the world's z
** axis in x and y: (0, 1, 0) x z), y = z x x normalised.  1 when made;
** 0, with the world's axes, when the extrusion or an axis is shorter than
** tol (or not a finite number). */
int txl_OcsAxes(const double extrusion[3], double tol, double x[3], double y[3], double z[3]);

/* ------------------------------------------------------------------ */
/* A block's second name                                                */
/* ------------------------------------------------------------------ */

/* The extended-data application by which this system's writers give a
** BLOCK a text that no field of the file holds: the second name (group 3
** of a DXF BLOCK) of a block in a release-13 DWG file, whose BLOCK bears
** the block's own name alone; and, as an empty text, the mark of a block
** made for a detail without a name, whose own name the output direction
** made up ("007").  No other writer makes it: a block without it bears a
** name some drafter gave. */
#define TXL_SECOND_NAME_APP "ZV_BLOCK_NAME2"

/* 1 when a block is to bear the mark of no second name: it has none, and
** its own name is no anonymous one ("*" first). */
int txl_WantsNoNameMark(const txl_BlockRec *b);
/* 1 when a block read from a file bears that mark: its extended data
** hold the application with an empty text (or none). */
int txl_HasNoNameMark(const txl_BlockRec *b);

/* ------------------------------------------------------------------ */
/* Messages                                                             */
/* ------------------------------------------------------------------ */

/* Numbers 1, 3, 4, 5, 7 and 8 are fixed by the file hooks that return them
** (the DXF save and load); 2, 6 and 9 are this module's own. */
#define DDH_NO_HEADER_BLOCK   MSGSET_ID(MSGSET_DDH, 1) /* 0x640001 */
#define DDH_NOT_AVAILABLE     MSGSET_ID(MSGSET_DDH, 2) /* (operation) */
#define DDH_FILE_EXISTS       MSGSET_ID(MSGSET_DDH, 3) /* 0x640003 */
#define DDH_MODEL_EMPTY       MSGSET_ID(MSGSET_DDH, 4) /* 0x640004 */
#define DDH_MODEL_NOT_EMPTY   MSGSET_ID(MSGSET_DDH, 5) /* 0x640005 */
#define DDH_NO_HEADER_RECORD  MSGSET_ID(MSGSET_DDH, 6) /* (model) */
#define DDH_MODEL_NOT_OPEN    MSGSET_ID(MSGSET_DDH, 7) /* 0x640007 */
#define DDH_BAD_MODEL         MSGSET_ID(MSGSET_DDH, 8) /* 0x640008 */
#define DDH_FLAT_CONIC        MSGSET_ID(MSGSET_DDH, 9) /* zero first radius */
#define TXU_NO_ELEMENT_DATA  MSGSET_ID(MSGSET_TXU, 2) /* 0xcb0002 */
#define TXU_BAD_WIDTH        MSGSET_ID(MSGSET_TXU, 3) /* (width) */

/* Register the DDH and TXU message sets; 0 or the first failure. */
MSG_ID txl_RegisterDrawingDbSets(int32_t flags);

/* ------------------------------------------------------------------ */
/* Translator geometry and field utilities                              */
/* ------------------------------------------------------------------ */

/* 1 when |b - a| <= tol. */
int txlo_WithinTol(double a, double b, double tol);
/* n points (x, y) with the common z through a 3x4 transform (rows of
** four, translation last); mode bit 0: the inverse of a rigid transform.
** Returns 0. */
MSG_ID txlo_TransformPoints(int32_t mode, int32_t n, const double m[12], double z,
                            const double *in, double *out);
/* out = a x b as 4x4 transforms with the row (0 0 0 1); out may be a or
** b.  Returns 0. */
MSG_ID txlo_ComposeTransform(int32_t flags, const double a[12], const double b[12],
                             double out[12]);
/* Distance over 2 or 3 coordinates; any other dimension gives 0. */
double txlo_Distance(int32_t dim, const double *p, const double *q);
/* Plane distance; 0 unless the sum of squares is above 0.  The tolerance
** that some callers pass is not used. */
double txl_Distance2D(const double *p, const double *q, double tol = 0.0);

/* Element data blocks for the model-access library's element-add call:
** 8192 bytes of 32-bit words, words 1 and 2 hold 5 and 9 (1-based), part
** 1 at word 5 (three words), part 2 at word 9.  The block is the caller's
** to free (txlo_FreeElementData).  0 or TXU_NO_ELEMENT_DATA. */
#define TXL_ELEMENT_DATA_BYTES 8192
MSG_ID txlo_NewElementData(int32_t w1, int32_t w2, const int32_t part1[3],
                           const int32_t part2[4], int32_t **out);
MSG_ID txlo_NewElementData6(int32_t w1, int32_t w2, const int32_t words34[2],
                            const int32_t part1[3], const double part2[3], int32_t **out);
MSG_ID txlo_NewElementData6b(int32_t w1, int32_t w2, const int32_t part1[3],
                             const double part2[3], int32_t **out);
void txlo_FreeElementData(int32_t *block);

/* Place a text in a field of exactly width characters (no terminator):
** mode 1 left, 2 and 4 right (4 fills with '0'), 3 centred; trim 1 drops
** leading and trailing blanks first.  0 or TXU_BAD_WIDTH, also stored
** through status when the caller passes one. */
#define TXL_JUSTIFY_MAX 256
MSG_ID txl_JustifyField(const char *text, int32_t width, int32_t mode, int32_t trim,
                        char *out, int32_t *status = nullptr);

#endif
