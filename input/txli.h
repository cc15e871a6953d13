/*
** txli.h -- the input direction of zvdwg: one drawing-list entry becomes
** filed Kavro models.  The target check and the per-drawing objects, the
** load through the drawing database's load operation and the record
** lists (txli_TranslateDrawing, txli_SortNewRecord), the layering and the
** entity walk with its per-kind dispatch table, opening, numbering and
** filing the models, the input tables, and the steps every element
** handler shares (show state, attributes, placement, adding).
**
** Model-access calls (platform/zvacc1) in the order of one drawing: the
** target check (ZV_budriv, ZV_buopen mode 1, answer 10 = stored); per
** model ZV_budriv and ZV_buopen mode 1, after answer 10 ZV_buopen mode 4
** (see below), the element operations, ZV_bufile mode 4; a parent
** ZV_buopen, zvacc_AttachOverlay per overlay, ZV_bufile.  Model space 1,
** call-site code 1 (element adds and hides 1029).
**
** Decisions taken here, once:
**  - One entry per call: txli_TranslateDrawing works on txl_CurrentEntry.
**    The input tables are rebuilt at every call; when the store refuses
**    their dimension query the call issues TXLC 2 ("Unable to initialize
**    the KAVRO system.") at level fatal and answers 1 (the run ends): the
**    store's answer is no message id to report.  Otherwise the status comes back 0; a
**    drawing whose translation reported a fatal message (refused file
**    name, missing file, load, open or filing failure, a read that
**    stopped early, a stop in the walk, a record larger than a whole
**    model), a drawing skipped for overwrite "NO" and a drawing that files
**    no model ("No entities found") or only empty ones (every entity
**    rejected, or a file read with the wrong layout: TXLI_NO_ELEMENT) are
**    counted with txl_CountFailedEntries, so the run goes on and ends with
**    status 1.
**  - A drawing that was not read whole files nothing: a read that stopped
**    early (DXR_READ_INCOMPLETE) is reported (TXLI_NOT_READ_WHOLE, fatal)
**    and not translated, so every model of it keeps its stored content.
**  - The models of one drawing replace the stored ones all together or
**    not at all: filings are held (zvacc_HoldFilings) while the drawing is
**    translated, committed when its entry did not fail, each then said
**    (TXLI_FILING), else dropped with TXLI_NONE_FILED and not said; a
**    stored model is replaced only by a complete translation of a drawing
**    that was read whole.
**  - After a stop in the walk no parent is filed, and the overlay form
**    files its parent only when it filed a layer model: a stored parent is
**    never replaced by one that lost its overlays.
**  - File names: one beginning with '/' is used as it is; any other goes
**    behind $ZELVAR_DXF_DIR, else behind "zelvar/dxf/" in the working
**    directory, as the output direction writes them.  A path that does not
**    fit TXLI_PATH_MAX bytes is refused (TXLI_NAME_TOO_LONG), never cut.
**  - A stored model is never deleted before its replacement is filed:
**    when ZV_buopen mode 1 answers 10, the model is opened again in mode 4
**    (an empty model under the stored name), and filing replaces the
**    stored one.  The model in hand when a failure stops the walk is not
**    filed.  Under overwrite "NO" a stored model is never replaced: the
**    drawing is skipped with TXLC_MODEL_EXISTS at level fatal (as the
**    output direction skips an existing file), a numbered model found
**    stored while the walk opens it fails the same way, and filing uses
**    mode 3, which refuses a model that another run filed meanwhile.  A
**    model another run holds open (answer 30 to the open or the filing:
**    it is being written) is TXLC_FILE_LOCKED, naming it.
**  - A model that runs full is no internal error: the add's answer 6 only
**    marks the model full (the walk files it and goes on in the next
**    numbered model), without TXLI_ADD_FAILED.
**  - The rejected-line and rejected-arc summary takes the difference of
**    the message system's counts (msg_MessageCount) to those at the start
**    of the drawing; the counts are never reset.  The attribute display
**    setting is the header variable $ATTMODE.
**  - Record lists, layer look-ups and frozen layers are built once per
**    drawing (first LAYER entry of a name wins, as in a walk from the
**    start); the per-layer walk sorts the entity list by layer once, in
**    creation order.  A name that two LAYER entries carry is walked for
**    the first one only, so no entity is translated twice.
**  - Entities on a layer that no LAYER entry names are not translated in
**    the per-layer forms: one warning per such layer with its count
**    (TXLI_LAYER_NOT_IN_TABLE).  A per-layer form on a drawing without a
**    LAYER table says so, naming the file (TXLI_NO_LAYER_TABLE), and the
**    drawing fails.
**  - A record of the walk that fills the model is taken out of it whole
**    (zvacc_TakeBack to the mark made before it): whatever the record
**    made (several multilines of a long polyline, a ditto with its
**    attributes, an exploded block's elements, a dimension with its
**    parts, a detail begun or made for it) goes, the model is filed and
**    the record is made whole in the next one.  A record that fills an
**    empty model (any kind, not only an INSERT) is taken out the same way
**    and skipped with its message (for an INSERT "MSGID57" and "MSGID51",
**    for the others TXLI_TOO_LARGE naming the kind; an error, never a
**    fatal one, and counted in the drawing's summary) and the walk goes
**    on in that model.
**  - Names are numbered 001 to 999; a drawing that would need a further
**    model stops with TXLI_TOO_MANY_MODELS before any name repeats.
**  - Only a model that was filed becomes an overlay of the parent, so a
**    parent never names a model the store does not hold.  A parent that
**    cannot name every model filed (more than TXLI_MAX_OVERLAYS, or than
**    the element limit lets it hold) names the first ones and is filed;
**    TXLI_PARENT_SHORT (level error) says which are left out, and the
**    entry counts as failed while its models stay filed: a trip through
**    the parent would lose the rest, and only this run can tell.
**  - A kind without a handler in the dispatch table is not counted as
**    dispatched; after the walk each such kind is reported once with its
**    count (TXLI_NO_HANDLER, level warning).
**  - A layer colour outside 1-255 (a switched-off layer's negative one)
**    takes the colour map's entry of its magnitude when that lies in
**    1-255, else 0.
**  - The dimension default word is read at the index the store's reply
**    gives, bound-checked against the reply block; an index outside it
**    gives 0.
**  - frozenlayers NOSHOW hides the elements of frozen layers and invisible
**    entities in the one-model forms, "NONE" as well as "NO" (the two are
**    one form); the per-layer forms hide the frozen layer's overlay.
**  - A hide that the store refuses is reported with TXLI_HIDE_FAILED
**    (element, answer, record) at level fatal; the handler stops (1).
**  - Reals go into element buffers through txli_SingleReal, which refuses
**    a value that is not a finite single-precision number
**    (TXLI_REAL_TOO_LARGE, a status); the handler rejects the entity with
**    txli_RejectReal.
**  - Element buffers are ZV_MAX_ELEMENT_WORDS words; word indices are
**    1-based as the store counts them, and a write past the buffer fails
**    with TXLI_BUFFER_FULL (a status) instead of overrunning it.
*/
#ifndef ZV_INPUT_TXLI_H
#define ZV_INPUT_TXLI_H

#include <cstdint>

#include "drawingdb/ddb.h"
#include "toolkit/mda/mda_types.h"
#include "toolkit/msg/msg.h"
#include "translator/txl.h"

/* ---- Messages ----------------------------------------------------------- */
#define TXLI_MDA_ERROR          TXLI_ID(1)   /* MSGID1 (kind, pointer) */
#define TXLI_ADD_FAILED         TXLI_ID(2)   /* MSGID2 (item type, pointer) */
#define TXLI_NO_HANDLER         TXLI_ID(3)   /* (count, kind) */
#define TXLI_TOO_LARGE          TXLI_ID(4)   /* (kind, pointer) */
#define TXLI_TOO_MANY_MODELS    TXLI_ID(11)  /* (model) */
#define TXLI_LAYER_NOT_IN_TABLE TXLI_ID(14)  /* (count, layer, file) */
#define TXLI_NO_LAYER_TABLE     TXLI_ID(17)  /* (file) */
#define TXLI_NAME_TOO_LONG      TXLI_ID(18)  /* (name, folder) */
#define TXLI_HIDE_FAILED        TXLI_ID(22)  /* (element, answer, pointer) */
#define TXLI_PARSING            TXLI_ID(23)  /* MSGID30 (path, DXF or DWG) */
#define TXLI_FILING             TXLI_ID(24)  /* MSGID31 (group, user, model) */
#define TXLI_REAL_RANGE         TXLI_ID(25)  /* (kind, value, pointer) */
#define TXLI_LINE_COINCIDENT    TXLI_ID(26)  /* MSGID40 */
#define TXLI_RADIUS_ZERO        TXLI_ID(27)  /* MSGID41 */
#define TXLI_BLOCK_TOO_LARGE    TXLI_ID(35)  /* MSGID51 (block name) */
#define TXLI_PROCESSING_LAYER   TXLI_ID(37)  /* MSGID53 (layer) */
#define TXLI_MODEL_FULL         TXLI_ID(38)  /* MSGID54 */
#define TXLI_EMPTY_LAYER        TXLI_ID(39)  /* MSGID55 (layer) */
#define TXLI_NO_ENTITIES        TXLI_ID(40)  /* MSGID56 (file type, path) */
#define TXLI_INSERT_TOO_LARGE   TXLI_ID(41)  /* MSGID57 (block, path, handle) */
#define TXLI_OVERLAY_LIST       TXLI_ID(47)  /* MSGID63 */
#define TXLI_NOT_SUPPORTED      TXLI_ID(51)  /* MSGID67 (kind) */
#define TXLI_ARRAY_CAPPED       TXLI_ID(53)  /* (block, columns, rows, copies) */
#define TXLI_TOO_FEW_VERTICES   TXLI_ID(54)  /* curve conversion of a polyline */
#define TXLI_NO_WORK_ARRAY      TXLI_ID(55)  /* curve conversion's work array */
#define TXLI_SPLINE_THICKNESS   TXLI_ID(56)  /* (pointer) */
#define TXLI_SPLINE_DUMP        TXLI_ID(57)  /* (path, why) */
#define TXLI_NOT_READ_WHOLE     TXLI_ID(58)  /* (path) */
#define TXLI_NONE_FILED         TXLI_ID(59)  /* (path) */
#define TXLI_DIMENSIONS_AS_ENTITIES TXLI_ID(60)  /* (count) */
#define TXLI_BLOCK_NAME_CUT     TXLI_ID(61)  /* (block name, detail name) */
#define TXLI_CHANGED            TXLI_ID(62)  /* (count, what): txl_ReportChanges */
#define TXLI_NO_ELEMENT         TXLI_ID(63)  /* (path) */
#define TXLI_NOT_TRANSLATED_AT  TXLI_ID(64)  /* (kind, reason, handle) */
#define TXLI_ENTITY_STOP        TXLI_ID(65)  /* (kind, handle, status name) */
#define TXLI_DRAWING_STOP       TXLI_ID(66)  /* (path, status name) */
#define TXLI_NOT_WRITABLE       TXLI_ID(67)  /* (store folder, the system's reason) */
#define TXLI_DROPPED            TXLI_ID(68)  /* (count, kind, path, reason, first place) */
#define TXLI_TILTED             TXLI_ID(69)  /* (count, kind, path, first place) */
#define TXLI_FILED_BEFORE       TXLI_ID(70)  /* (path, group, user, model, earlier path) */
#define TXLI_PARENT_SHORT       TXLI_ID(71)  /* (parent, held, filed, path, most, first left out) */
#define TXLI_ATTRIBUTES_REFUSED TXLI_ID(72)  /* (block, handle, path, count, most) */
#define TXLI_DETAIL_NAME_CHARS  TXLI_ID(73)  /* (block, path, detail name) */

#define TXLI_AXES_NOT_2D        TXLI_ID(7)   /* MSGID7 (kind, UCS name) */
#define TXLI_NOT_SUPPORTED_DESC TXLI_ID(9)   /* MSGID9 (kind, name, x, y, z, size, ...) */
#define TXLI_NOT_TRANSLATED     TXLI_ID(10)  /* MSGID10 (kind, reason, pointer) */
#define TXLI_TEXT_TRUNCATED     TXLI_ID(12)  /* MSGID12 (drawing file, handle or line) */
#define TXLI_TEXT_TOO_LONG      TXLI_ID(13)  /* MSGID13 (pointer) */
#define TXLI_MIRRORED           TXLI_ID(15)  /* MSGID15 (kind, drawing file, handle or line) */
#define TXLI_ZERO_LENGTH        TXLI_ID(16)  /* MSGID16 (kind, pointer) */
#define TXLI_UCS_MDA_ERROR      TXLI_ID(21)  /* MSGID21 (kind, UCS name) */
#define TXLI_COMPLEX_TOLERANCE  TXLI_ID(50)  /* MSGID66 (pointer) */

/* TXLC messages of the input direction. */
#define TXLC_MODEL_EXISTS      TXLC_ID(13)   /* MSGID14 (model) */
#define TXLC_NO_SUBGROUP       TXLC_ID(25)   /* MSGID55 */
#define TXLC_MODEL_NOT_FOUND   TXLC_ID(26)   /* MSGID56 */
#define TXLC_INVALID_MODEL     TXLC_ID(27)   /* MSGID57 */
#define TXLC_DRIVE_ERROR       TXLC_ID(71)   /* MSGID146 (drive) */
#define TXLC_DUPLICATE_ID      TXLC_ID(106)  /* MSGID180 (g, u, m) */
#define TXLC_NO_GROUP_USER     TXLC_ID(107)  /* MSGID181 (g, u, m) */
#define TXLC_MODEL_IO          TXLC_ID(108)  /* MSGID182 (g, u, m) */
#define TXLC_PASSWORD          TXLC_ID(110)  /* MSGID184 (g, u, m) */
#define TXLC_MODEL_INVALID     TXLC_ID(111)  /* MSGID185 (g, u, m) */
#define TXLC_DRIVE_NOT_READY   TXLC_ID(112)  /* MSGID186 (drive) */
#define TXLC_NO_MEMORY_OPEN    TXLC_ID(113)  /* MSGID187 (g, u, m) */
#define TXLC_READ_ONLY         TXLC_ID(114)  /* MSGID188 (g, u, m) */
#define TXLC_DISK_FULL         TXLC_ID(115)  /* MSGID189 */
#define TXLC_GROUP_LOCKED      TXLC_ID(116)  /* MSGID190 (group) */
#define TXLC_FILE_LOCKED       TXLC_ID(127)  /* MSGID204 (g, u, m) */

/* Statuses, not messages. */
#define TXLI_REAL_TOO_LARGE  MSGSET_ID(MSGSET_TXLI, 0xFFFE)
#define TXLI_BUFFER_FULL     MSGSET_ID(MSGSET_TXLI, 0xFFFD)

/* ---- Limits -------------------------------------------------------------- */
#define TXLI_PATH_MAX        1024  /* drawing-file path with its NUL */
#define TXLI_MAX_NUMBERED    999   /* numbered models of one drawing */
#define TXLI_MAX_OVERLAYS    200   /* overlays of one parent */
#define TXLI_SPACE           1     /* model space of this direction */
#define TXLI_SITE            1     /* call-site code of model calls */
#define TXLI_ADD_SITE        1029  /* call-site code of adds and hides */
#define TXLI_TOL             0.0001

/* ---- Input tables --------------------------------------------------------- */
#define TXLI_LTYPE_NAMES 67
#define TXLI_COLOURS     256
#define TXLI_ITEM_TYPES  56
extern char txli_LineTypeNames[TXLI_LTYPE_NAMES][TXL_NAME_LEN];
extern int32_t txli_LineTypeCodes[TXLI_LTYPE_NAMES];
extern int32_t txli_ColourMap[TXLI_COLOURS];
extern int32_t txli_ItemTypes[TXLI_ITEM_TYPES];   /* 0: no item type */
extern int32_t txli_Values[10];                   /* 0 .. 9 */

/* Display name of a record kind ("Line", "Layer Table" ...); "Unknown"
** for a kind without one. */
const char *txli_DisplayName(txl_RecordType type);
/* A status a callee handed up (its own message, if any, already issued
** with its arguments) stops the translation: issued at level fatal as
** TXLI_ENTITY_STOP with the record's kind (kind, or the record's own when
** null), its handle and the status's name, or as TXLI_DRAWING_STOP with
** the drawing file and the status's name. */
void txli_IssueEntityStop(const char *kind, MDA_PTR record, MSG_ID st);
void txli_IssueDrawingStop(MSG_ID st);

/* Run values, set by txli_InitTables. */
typedef struct txli_RunValues {
  double tolerance;          /* 0.0001 */
  float tolerance_single;    /* 0.0001f */
  int32_t words_per_real;    /* 1 */
  int32_t bytes_per_real;    /* 4 */
  int32_t word_count2;       /* 1 */
  int32_t override;          /* 0 */
  int32_t entity_word;       /* 0 */
  int32_t attribute_display; /* 1; $ATTMODE after the load */
  int32_t handler_flags[2];  /* 0 */
  int32_t dim_default;       /* the dimension default word */
} txli_RunValues;
extern txli_RunValues txli_Run;

/* Placement of block contents while an insert is expanded; no placement
** outside inserts (set by txli_InitTables). */
typedef struct txli_PlacementContext {
  double offset[3];
  int32_t transform;            /* 1: points go through txli_PlacePoint */
  float scale_x, scale_y;
  float origin_x, origin_y;
  double matrix[12];            /* rows of a 3x3 part and its translation */
  int32_t inside_insert;        /* 0 outside any insert */
  char insert_layer[TXL_NAME_LEN];
  char insert_ltype[TXL_NAME_LEN];
  int32_t insert_colour;
  int32_t frozen_insert;
  int32_t width_mode;           /* polyline-width mode */
  double start_width, end_width;
} txli_PlacementContext;
extern txli_PlacementContext txli_Placement;

/* Fills the tables and run values and asks the store for the dimension
** default word; the status is zvacc_PreDimensionQuery's answer. */
void txli_InitTables(MSG_ID *status);

/* ---- Element creation ------------------------------------------------------ */
typedef struct txli_ElementAttributes {
  int32_t ltype_code;   /* 0 */
  int32_t word2;        /* 1 */
  int32_t colour;       /* 0 */
  char style[4];        /* "SLD " */
  int32_t spare1;
  int32_t word6;        /* 2 */
  char pen[4];          /* "NP  " */
  int32_t spare2;
  double width;         /* 0.0 */
  double width2;        /* 0.0 */
} txli_ElementAttributes;

#define TXLI_SHOWN     0
#define TXLI_FROZEN    1
#define TXLI_INVISIBLE 2

void txli_EntityShowState(const txl_EntityHeader *entity, int32_t *show, MSG_ID *status);
void txli_InitElementAttributes(txli_ElementAttributes *attr, MSG_ID *status);
void txli_ResolveLineType(const char *ltype, const char *layer, int32_t *code);
void txli_ResolveColour(int32_t colour, const char *layer, int32_t *code);
void txli_ApplyPolylineWidth(double start, double end, txli_ElementAttributes *attr,
                             MSG_ID *status);
void txli_WidthStyle1(double start, double end, txli_ElementAttributes *attr);
void txli_WidthStyle2(double start, double end, txli_ElementAttributes *attr);
/* Fields 1, 2, 3, 4, 6 and 7 and the two widths at the 1-based word *index
** of buffer (ZV_MAX_ELEMENT_WORDS words); *index advances past them.
** TXLI_REAL_TOO_LARGE or TXLI_BUFFER_FULL leave *index as it was. */
void txli_AppendElementAttributes(int32_t unused, int32_t *index, int32_t *buffer,
                                  const txli_ElementAttributes *attr, MSG_ID *status);
void txli_PlacePoint(float *x, float *y);
/* A direction (radians) of block contents as the placement turns it: the
** angle of the direction through the placement's scales and matrix (so a
** mirror or uneven scales change it too); unchanged outside a placement. */
double txli_PlacedAngle(double radians);
/* A real for an element buffer: 0, or TXLI_REAL_TOO_LARGE for a value
** that is not a finite single-precision number (*out untouched). */
MSG_ID txli_SingleReal(double value, float *out);
/* The warning of an entity rejected for such a value (printed at once). */
void txli_RejectReal(MDA_PTR record, txl_RecordType type, double value);
/* Counts an entity left out for what it holds -- its ends coincide, its
** radius is 0, a value does not fit -- by its kind's display name and the
** reason: at the drawing's end each kind and reason is told once, as a
** warning with the drawing file, the count and the place of the first
** (its handle, else its line), so that what a damaged record became is
** never lost in silence (TXLI_DROPPED). */
void txli_CountDropped(MDA_PTR record, const char *kind, const char *why);
void txli_AddElement(int32_t space, int32_t item_type, const int32_t *buffer, int32_t *element,
                     int32_t item_index, int32_t show, MDA_PTR record, MSG_ID *status);

/* ---- Models ------------------------------------------------------------------ */
void txli_OpenModel(const char *name, int32_t create, int32_t *space, int32_t *element,
                    MSG_ID *status);
void txli_OpenParentModel(const char *name, int32_t create, int32_t *space, MSG_ID *status);
void txli_FileModel(const char *name, int32_t *space, int32_t element, MSG_ID *status);
void txli_ResetBlockMarks(MSG_ID *status);
/* name (20 characters) with positions 18-20 holding n as three digits
** when n is above 0; out gets 20 characters and a NUL. */
void txli_NumberedName(const char *name, int32_t n, char out[21]);

/* ---- Layering and dispatch ---------------------------------------------------- */
/* Handler form shared by every entity handler. */
typedef void (*txli_EntityHandler)(MDA_PTR record, int32_t *space, int32_t *element,
                                   MSG_ID *status);
/* The dispatch table: the handler of a record kind (the family decides;
** the UCS table is TXL_RT_TABLE(TXL_TBL_UCS); the exploded form of a
** DIMENSION is TXLI_DIMENSION_EXPLODED).  Null means no handler in this
** build.  txli_SetHandler answers the one it replaces; a kind the
** dispatcher does not dispatch is refused (null answered, nothing set). */
#define TXLI_DIMENSION_EXPLODED TXL_RT(TXL_FAM_DIMENSION, 0xFFFF)
txli_EntityHandler txli_SetHandler(txl_RecordType type, txli_EntityHandler handler);
txli_EntityHandler txli_GetHandler(txl_RecordType type);

void txli_DispatchEntity(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
/* The next record of the UCS list (never restarted within a drawing) to
** the dispatcher; after every model opened. */
void txli_DispatchNextEntity(int32_t *space, int32_t *element, MSG_ID *status);
void txli_TranslateOneModel(int32_t *space, int32_t *element, MSG_ID *status);
void txli_TranslateByLayer(int32_t *space, int32_t *element, MSG_ID *status);
void txli_BuildParentFromModels(int32_t *space, int32_t *element, MSG_ID *status);
void txli_BuildParentFromOverlays(int32_t *space, int32_t *element, MSG_ID *status);
void txli_RecordOverlay(const char *name, MSG_ID *status);
void txli_CollectFrozenLayers(MDA_PTR table, MSG_ID *status);

/* ---- One drawing ----------------------------------------------------------------- */
void txli_TranslateDrawing(MSG_ID *status);
/* An input run of the driver begins (on 1) or ends (0).  Within a run an
** entry never replaces a model that an earlier entry filed -- one of the
** entry's models, parent, layer or numbered, that has the drive, group,
** user and name (trailing blanks aside, letter case counting) of one an
** earlier entry filed: the entry is told (TXLI_FILED_BEFORE, fatal,
** naming both drawing files), files none of its models and fails.  Out
** of a run (a caller that translates drawings one by one) nothing is
** kept. */
void txli_WatchRunModels(int on);
void txli_SortNewRecord(MDA_PTR record, void *data);
void txli_ModelExists(const char *name, int32_t *exists, int32_t space, MSG_ID *status);
/* The header's attribute mode and code page, read after the load. */
void txli_ReadHeaderMode(int model);
/* The path of a listed drawing-file name (rules above): 0, or -1 when it
** does not fit (nothing written but an empty path). */
int32_t txli_BuildInputPath(const char *name, char path[TXLI_PATH_MAX]);

/* ---- Inserts, blocks and dittos (txli_insert.cpp) ----------------------------
** Decisions taken here, once:
**  - The block-naming option is rndblocks (YES: a detail takes the first 8
**    characters of its block's group 3 name, or of the block's own name
**    when the file carries no group 3 name, as DWG releases 9 and 10 and
**    some DXF writers do; not an anonymous block's, "*" and a number the
**    writing program chose, nor a name of the shape the output direction
**    makes up for an unnamed detail on a block that bears the output's
**    mark of no name, txl_HasNoNameMark).  A longer name is reported once
**    per drawing with the 8 characters it keeps (TXLI_BLOCK_NAME_CUT);
**    blocks whose names agree in those stay details of their own, told
**    apart by their numbers.  A character a detail name cannot hold
**    (beyond printable ASCII, '"', '\\'; an escape or a UTF-8 sequence
**    counts as one) is filed as '_', told once per name with the block
**    and the drawing (TXLI_DETAIL_NAME_CHARS).
**  - The ATTRIBs of an insert that is exploded (unequal scales, or inside
**    an exploded block) become what those of a ditto become, a user
**    attribute and its text, placed where the drawing shows them; the
**    user attribute belongs to no element, as no ditto stands for the
**    insert.
**  - The INSERT handler leaves the frozen-insert flag 0, so an insert never
**    changes how later entities' layers are judged.
**  - A block is found through the INSERT's resolved pointer, else through
**    a per-drawing name map; an insert whose block is not defined is
**    skipped with TXLI_ENTITY_SKIPPED naming the block.  The map takes the
**    first block of a name; a later block of that name (a damaged file,
**    told by its reader) makes no detail when unused blocks are
**    translated.
**  - Block contents are walked (as a detail or an explosion) at most
**    TXLI_MAX_BLOCK_NESTING deep, and a block never inside itself: such
**    an insert is skipped with TXLI_ENTITY_SKIPPED naming the block.
**  - Array counts below 1 act as 1; more than ZV_DEFAULT_ELEMENT_LIMIT
**    copies are cut to that many (TXLI_ARRAY_CAPPED).
**  - An explosion keeps the signs of the scales, so mirrored inserts
**    explode mirrored (txli_PlacePoint places points with the signed
**    scales; a size taken from the placement -- text height, width,
**    pitch, spacing, a radius -- uses their absolute values); nested placements compose exactly (an inner
**    insert's position is placed by the outer placement); array offsets
**    turn with the insert's rotation on every road.
**  - A symbol insert whose name lacks the three digits after its last 'B'
**    or its last '-' takes the ditto road; a symbol that is missing from
**    its table, or whose table is missing, takes the ditto road too.
**  - A symbol insert's ATTRIBs become attributes of the symbol instance,
**    made as a ditto's are (the symbol road would otherwise drop them
**    without a word).
**  - A detail name from a "SYMTB" block is the 7 characters after its last
**    'B' when that many follow, else blank; a blank name is not stored. */
#define TXLI_ENTITY_SKIPPED     TXLI_ID(10)  /* MSGID10 (kind, reason, pointer) */
#define TXLI_MAX_DITTO_NESTING  8
#define TXLI_MAX_BLOCK_NESTING  16
/* The model pointer of the ditto just added (its attributes link to it). */
extern int32_t txli_CurrentDitto;
void txli_SaveInsertAttributes(const txl_EntityHeader *entity, MSG_ID *status);
void txli_InsertAsDitto(MDA_PTR insert, int32_t space, int32_t *element, MSG_ID *status);
void txli_InsertAsSymbol(MDA_PTR insert, int32_t space, int32_t *element, MSG_ID *status);
void txli_ExplodeInsert(MDA_PTR insert, int32_t space, int32_t *element, MSG_ID *status);
void txli_BlockToDetail(MDA_PTR block, int32_t space, int32_t *detail, int32_t *depth,
                        int32_t *success, MSG_ID *status);
/* The detail's reference points: a pivot (110) at the block's base point
** and a lever (120) one unit along x from it, with the block's colour.  A
** ditto places the pivot where the INSERT places the base point, and the
** output direction makes the pivot its block's base point again. */
void txli_AddPivotPoint(MDA_PTR block, const txl_EntityHeader *entity, int32_t space,
                        int32_t *element, MSG_ID *status);
void txli_AddLeverPoint(MDA_PTR block, const txl_EntityHeader *entity, int32_t space,
                        int32_t *element, MSG_ID *status);
void txli_HandleInsert(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleBlock(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
/* Puts the INSERT, BLOCK and both DIMENSION handlers into the dispatch
** table. */
void txli_RegisterBlockHandlers(void);

/* ---- Dimensions (txli_dimension.cpp) ------------------------------------------
** Decisions taken here, once:
**  - A group 70 value that txli_DimensionItemType does not list goes to the
**    exploded handler, as unsupported kinds do.
**  - An exploded dimension whose block is missing is skipped with a
**    warning (TXLI_ENTITY_SKIPPED); the drawing goes on.
**  - The text style of a DIMSTYLE entry is the STYLE entry carrying its
**    number (not a position); no STYLE table or entry leaves the style
**    height 0.  An empty or missing DIMSTYLE table gives the header values.
**  - The model's dimension defaults take the text height at their index
**    word 5 and the extension at index word 4; index words outside the
**    block are not followed.  "<>" is measured with 2 decimals.
**  - Word k of a dimension element is 1 when its text is stored, else 0.
**  - The dimension's block is walked with the placement offset at its
**    group 12 point; the offset is restored afterwards.
**  - A dimension element carries what the drawing draws for it: the
**    entities of its block become elements of the model level (never of a
**    detail, whose walk would draw them twice), named by the element's
**    part lists (list 5 its texts, list 4 the rest), and the explosion
**    word k + 2 is 1.  Its SOLIDs stay filled (multilines marked filled).
**  - Angular dimensions of two lines (type 2) and of three points (type 5)
**    are both elements (1304): P1, P2 points on the two legs, the legs'
**    directions towards the arc.  The angle word of a linear dimension is
**    in radians, as every angle of an element.
**  - A linear dimension rotated to another angle than 0 or 90 degrees is
**    parallel (1302) when the angle is the direction of its measured
**    points (what programs write for an aligned one), else normal (1303),
**    measured along its angle.  Which of these a rotated one is, is
**    decided by the rule below (TXLI_DIM_AXIS_WINDOW).
**  - A type the table does not list is filed as its block's entities and
**    reported once per drawing with the number of such dimensions
**    (TXLI_DIMENSIONS_AS_ENTITIES); so is a dimension whose parts do not
**    fit an element or that the store refuses. */
#define TXLI_TEXT_BUFFER 1024

/* The store's precision for the kind of a rotated linear dimension.  The
** store keeps the dimension's angle as a single-precision word in
** -pi..pi, whose step is the word's own: 2^-22 radians near +-pi, 2^-23
** near +-pi/2, and ever finer toward 0 (some 1e-14 at 1e-5 degrees).
** Turning the angle by less than the step at its word is a turn the store
** cannot keep, and it moves what the dimension measures by the offset of
** its points across the direction times that step.  A rotated dimension
** is filed horizontal or vertical (within TXLI_DIM_AXIS_WINDOW of the
** axis) or parallel (within TXLI_DIM_ALONG_WINDOW of its points'
** direction) only where measuring along that direction changes what it
** measures along its angle by no more than this, beside what the window's
** turn itself does to the length along it (under 1.6e-12 of it); else it
** stays normal (1303) and measures along its angle, however far its
** points lie across it.  Angle and points are taken as the store will
** hold them (single precision), so that the next trip, reading those
** words back, decides alike. */
#define TXLI_DIM_AXIS_WINDOW  1.7453292519943295e-6 /* 1e-4 degrees, in radians */
#define TXLI_DIM_ALONG_WINDOW 1e-6                  /* radians */
/* The value the last per-kind step measured, for "<>". */
extern double txli_MeasuredValue;
void txli_DimensionItemType(const txl_DimensionRec *d, int32_t *item_type, int32_t *unsupported);
void txli_FindDimensionText(const txl_DimensionRec *d, char text[TXLI_TEXT_BUFFER],
                            int32_t *found, MSG_ID *status);
void txli_FormatDimensionValue(int32_t decimals, const char *source,
                               char destination[TXLI_TEXT_BUFFER], MSG_ID *status);
/* Per-kind words from the running 1-based index *index (which becomes word
** 2, k), 12 words; *index advances past them. */
void txli_LinearDimensionData(int32_t *index, int32_t *buf, const txl_DimensionRec *d,
                              int32_t item_type, MSG_ID *status);
void txli_AngularDimensionData(int32_t *index, int32_t *buf, const txl_DimensionRec *d,
                               MSG_ID *status);
void txli_RadialDimensionData(int32_t *index, int32_t *buf, const txl_DimensionRec *d,
                              int32_t item_type, MSG_ID *status);
void txli_OrdinateDimensionData(int32_t *index, int32_t *buf, const txl_DimensionRec *d,
                                int32_t item_type, MSG_ID *status);
void txli_HandleDimension(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleDimensionExploded(MDA_PTR record, int32_t *space, int32_t *element,
                                  MSG_ID *status);

/* ---- Texts --------------------------------------------------------------------
** Drawing text becomes Kavro text: percent codes, escapes and the
** round-trip form of text this system wrote (kind 2, beginning 0x02 "%").
**
** Decisions taken here, once:
**  - Conversion is bounded by the buffer: it stops before a character
**    or code that would not fit TXLI_TEXT_BUF bytes with the closing
**    underline/overline codes and the terminator, so a value of any
**    length converts into a bounded text; the element builders then cut
**    it to TXLI_TEXT_MAX bytes with MSGID12.
**  - Text of kind 2 (the round-trip form this system writes) has only
**    its three-byte codes decoded; nothing else of it is altered.
**  - A percent code of one to three digits other than 127-129 gives the
**    character of its value when that lies in 32-255, filed as the typed
**    character is (so "%%033" is "\!", not a degree sign), else nothing;
**    a text ending in "%%" keeps both "%"; "%%" followed by any other
**    character than a code is dropped with it (kept from there on under
**    retaindxfcharcodes YES).
**  - A backslash is filed escaped, as Kavro's special characters are, so
**    a text's own backslash stays one ("\A1;" alone is dropped).  A
**    "\U+XXXX" is the character it names where the drawing's code page
**    ($DWGCODEPAGE, ANSI_1252 without one) has it, filed as a typed one;
**    otherwise it is kept as written.
**  - MTEXT: the chunks are joined before their codes are read.  "\P",
**    "\X" and "\N" end a line; "\L \l \O \o" and "%%u", "%%o" are the
**    underline and overline codes, closed at a line's end and opened again
**    on the next; braces scope them; "\\ \{ \}" are the characters; "\~"
**    is a blank no line is cut at; "\S" keeps its words with "/" (a blank
**    for "^") between them; the other percent codes are read as in a TEXT.
**    Font, height, width, colour, obliquing, tracking, alignment,
**    stacking, strike-through and paragraph codes are dropped and counted
**    once per drawing; a code without its ";" is its letter alone.  Any
**    other backslash stands for itself.
**  - Tolerance frames: "{\Fgdt;c}" with an upper-case c maps as its lower
**    case; any other c leaves the characters as plain characters.  A
**    frame that would not fit TXLI_TOL_BUF bytes with its closing pairs
**    is complex (MSGID66), never cut.
**  - An MTEXT whose style is not in the STYLE table uses its own height
**    (group 40) and width factor 1; a converted MTEXT line of kind 2
**    becomes one element line as it stands.  A line without a space is
**    broken where it reaches its limit.  Every MTEXT element line
**    carries the text length, the three justification codes and the
**    angle of the MTEXT's x axis in its text parameters, as a TEXT does.
**  - A TEXT whose vertical alignment is 1-3 and horizontal one outside
**    0-2 is placed at its group 10 point with the codes of left.
**  - A LEADER with fewer than two vertices is reported (MSGID10) and adds
**    nothing; a TOLERANCE whose direction is (0, 0, 0) has rotation 0.  A
**    TOLERANCE takes the dimension style named by the record, else the
**    first entry; its text style is the STYLE entry whose style number
**    the dimension style names (width factor 1 without one); without
**    any dimension style the height is the header's DIMTXT when it is
**    not 0, else 0.18.
**  - txli_AddAttribute takes in *element the model pointer of the ditto
**    its insert made and leaves it there on return, so a caller walks
**    every ATTRIB of the insert with the same word.  An ATTRIB the
**    element has no room for (ZV_MAX_ATTRIBUTES, the store's limit) is
**    not offered to the store: its text is filed, and the insert tells
**    how many once (TXLI_ATTRIBUTES_REFUSED), not each one.
*/
#define TXLI_TEXT_BUF 1024   /* converted text with its terminator */
#define TXLI_TEXT_MAX 256    /* bytes of text an element carries */
#define TXLI_TOL_BUF  512    /* tolerance pair stream */

/* Converts source into dest (TXLI_TEXT_BUF bytes, NUL-terminated);
** *kind 1 or 2, *length in bytes.  caller: the owner's record family
** (TXL_FAM_TEXT, TXL_FAM_MTEXT: percent codes kept, TXL_FAM_ATTRIB). */
void txli_ConvertTextString(const char *source, char *dest, int32_t *kind, int32_t *length,
                            MSG_ID *status, int32_t caller);
/* One code beginning with "%" at *source; *status 1 asks the caller to
** keep the rest unconverted (*source and *length untouched then). */
void txli_ConvertPercentCode(const char **source, char *dest, int32_t *length,
                             MSG_ID *status);
/* The tolerance text as (kind, code) pairs into dest (TXLI_TOL_BUF
** bytes); *complex 1 when it cannot be translated. */
void txli_ToleranceToTextStream(const txl_ToleranceRec *tolerance, uint8_t *dest,
                                int32_t *length, int32_t *complex, MSG_ID *status);
void txli_ComplexToleranceStep(MDA_PTR record, int32_t space, int32_t *element, int32_t show,
                               MSG_ID *status);

/* Text elements: buffers of ZV_MAX_ELEMENT_WORDS words. */
void txli_BuildTextElement(const txl_EntityHeader *entity, const txl_TextRec *text,
                           int32_t *buffer, int32_t *skip, MDA_PTR record, MSG_ID *status);
void txli_PlaceText(const txl_TextRec *text, double height, double width, double pitch,
                    double spacing, double point[2], int32_t codes[3], MSG_ID *status);
void txli_AddMtextLines(const txl_EntityHeader *entity, const txl_MtextRec *mtext,
                        int32_t *buffer, int32_t *skip, int32_t space, int32_t *element,
                        int32_t show, MDA_PTR record, MSG_ID *status);
/* What the ATTRIBs of one insert came to on one element made of it (a
** ditto or a symbol instance): a Kavro element holds at most
** ZV_MAX_ATTRIBUTES attributes, and an ATTRIB past them is filed as its
** text alone.  Zeroed before the first ATTRIB of each element. */
typedef struct txli_AttributeTally {
  int32_t held;      /* attributes the element holds */
  int32_t refused;   /* ATTRIBs past the limit, filed as their texts alone */
} txli_AttributeTally;
/* The ATTRIB at record of the insert whose ditto is *element (0: no
** element, an exploded insert's: no limit), counted in *tally. */
void txli_AddAttribute(MDA_PTR record, int32_t space, int32_t *element,
                       txli_AttributeTally *tally, MSG_ID *status);
/* Once per insert: the ATTRIBs of the insert at record that its element
** could not hold (refused, the most of any of its copies), told with
** the insert's block, handle and drawing file.  Nothing when none. */
void txli_TellAttributesRefused(MDA_PTR insert, int32_t refused);
void txli_BuildAttributeText(const txl_AttribRec *attrib, int32_t space, int32_t *element,
                             int32_t show, MDA_PTR record, MSG_ID *status);

/* Handlers of TEXT, MTEXT, SHAPE, the UCS table, LEADER and TOLERANCE,
** put in the dispatch table by txli_InitTables. */
void txli_HandleText(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleMtext(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleShape(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleUcs(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleLeader(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleTolerance(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_SetTextHandlers(void);

/* ---- Geometric entity handlers ------------------------------------------------------
** Decisions taken here, once:
**  - txli_RegisterGeomHandlers fills the dispatch slots of LINE, POINT,
**    CIRCLE, ARC, TRACE, SOLID, 3DLINE, 3DFACE, ELLIPSE, RAY, XLINE,
**    SPLINE and every POLYLINE kind that hold no handler yet (a handler set before,
**    by a caller or a test, stays); txli_TranslateDrawing calls it.
**  - Buffer words the handlers do not name are 0.  Circles and arcs also
**    carry their start and end points, ellipses theirs, as the store's
**    layouts have them.
**  - A CIRCLE or ARC whose radius is below 0 (and not 0 within the
**    tolerance) is refused with TXLI_NOT_TRANSLATED_AT, which names the
**    radius, the drawing file and the handle, and is counted among the
**    drawing's changes.  Arc angles of any size are reduced to one turn
**    and filed as txl_ArcRadians (translator/txl_arc.h) keeps them.
**  - An ARC or CIRCLE under a placement is a multiline (item type 210) of
**    samples taken in block coordinates and placed one by one, so a
**    rotation is applied once and a mirror reverses the sweep.  An arc of
**    fewer than 2 steps is its chord (two points); coincident end points
**    reject it (TXLI_ANGLES_EQUAL, printed at once).
**  - An ELLIPSE in an exploded insert is placed: centre and axis vectors
**    through the placement, a mirror reverses the sweep.
**  - RAY and XLINE: a direction shorter than 0.0001 in both x and y is
**    degenerate (TXLI_LINE_COINCIDENT, counted with the lines).
**  - A polyline with fewer than 2 points (vertices, or those left after
**    the closing) is reported with TXLI_NOT_TRANSLATED and adds nothing.
**  - Dot (1200): centre midway between the first two vertices, radius
**    dx/2 + w/2 (w the polyline's default start width, 0 when none),
**    fill 1 when w > 0, else 0.  A closed polyline of two vertices whose
**    last vertex is not its first counts as ending at its start.
**  - Rectangle (1210): centre, width, height, 0, fill 1.  Triangle
**    (1220): first vertex, side, direction in radians, fill 1, 0.  Both
**    are recognised on the placed corners, so an insert's placement that
**    keeps them upright keeps them rectangles and triangles.
**  - Multiline (210): count, an unused word (0), the points.
**  - Elements of a compound entity take txli_CompoundShow unless their
**    own show state hides them.
**  - Polyline segments: scratch LINE and ARC records are made in the
**    drawing database outside every list and deleted after use; a failed
**    delete is reported once and the handler ends with status 1.  A
**    bulge's arc runs counter-clockwise from the first point to the
**    second for a positive bulge, as the drawing format means it.
*/
#define TXLI_NOT_TRANSLATED TXLI_ID(10)  /* MSGID10 (kind, reason, pointer) */
#define TXLI_ANGLES_EQUAL   TXLI_ID(28)  /* MSGID42 */
#define TXLI_ALL_COINCIDENT TXLI_ID(29)  /* MSGID43 */

/* Statuses of the element steps, added to a handler's status. */
#define TXLI_DONE_DOT        0x4000
#define TXLI_DONE_RECTANGLE  0x5000
#define TXLI_DONE_TRIANGLE   0x6000

/* The show state the elements of a compound entity take (a polyline's
** vertices, an insert's contents); 0 outside them. */
extern int32_t txli_CompoundShow;

void txli_RegisterGeomHandlers(void);

void txli_HandleLine(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandlePoint(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleCircle(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleArc(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleTrace(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleSolid(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_Handle3dLine(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_Handle3dFace(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleEllipse(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleRay(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandleXline(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);
void txli_HandlePolyline(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);

/* Outlines of four corners (x, y): the count (1 to 5) and the points. */
void txli_FaceOutline(const double corner[4][2], int32_t *count, double points[5][2]);
void txli_SolidOutline(const double corner[4][2], int32_t *count, double points[5][2]);
/* A SOLID's polygon from its first corner: 1, 2, 4, 3 and 1 again. */
void txli_SolidPolygon(const double corner[4][2], int32_t *count, double points[5][2]);
/* A SOLID's corners (groups 10 .. 13, placed) as a rectangle or a
** triangle: the element is added and TXLI_DONE_RECTANGLE or
** TXLI_DONE_TRIANGLE answered; 0 when the corners are none. */
void txli_SolidAsRectangle(MDA_PTR record, const txl_EntityHeader *common,
                           const float corner[4][2], int32_t show, int32_t space,
                           int32_t *element, MSG_ID *status);
void txli_SolidAsTriangle(MDA_PTR record, const txl_EntityHeader *common,
                          const float corner[4][2], const double z[4], int32_t show,
                          int32_t space, int32_t *element, MSG_ID *status);
/* A circle or arc of block coordinates (angles in degrees) under the
** placement as multilines; record and kind name it in messages. */
void txli_ArcAsMultiline(double cx, double cy, double r, double start, double end,
                         const txl_EntityHeader *common, MDA_PTR record, txl_RecordType type,
                         int32_t space, int32_t *element, MSG_ID *status);
/* One cubic segment: coef holds x, y and z as four power coefficients
** each (c0 .. c3, as the geometry library's spline segment keeps them),
** length its parameter length.  start and start_deriv at 0, end and
** end_deriv at length (length 1.0 exactly gives the coefficient sums). */
void txli_EvalCubicSegment(const double coef[12], double length, double start[3],
                           double end[3], double start_deriv[3], double end_deriv[3]);

/* SPLINE (320) into Kavro splines (500) through the scratch geometry
** model.  Decisions taken here, once:
**  - A SPLINE inside an exploded insert (or a dimension's block) is
**    placed as the other entities are: the placement (offset, scales,
**    origin, matrix) goes to txli_ConvertToGeometry as one matrix, so the
**    curve itself is moved, scaled or mirrored before it is cut.
**  - A SPLINE with a thickness is converted as its curve
**    (TXLI_CONVERT_NO_THICKNESS) with the warning TXLI_SPLINE_THICKNESS:
**    an extruded surface is no curve to cut into pieces.
**  - A rational cubic whose refit through degree 4 fails (either fit;
**    in practice the ten passes running out) is refitted straight to
**    degree 3 with the same tolerance and passes, and is refused only
**    when that fails too, with that fit's message; the failed route's
**    library messages are dropped when nothing was queued before it.
**  - A SPLINE the geometry steps refuse (its record, the constructor, the
**    refit or the piecewise form) is skipped with TXLI_NOT_TRANSLATED
**    (warning, the step and the library's message name) and the walk
**    goes on; only a failure of the entity database stops it (MSGID1).
**  - Tangent breaks are tested at every interior breakpoint, in the
**    curve's own parameter: the tangent arriving there (end derivative of
**    the segment before) against the one leaving it (start derivative of
**    the segment after), as the library's evaluation from the left and
**    from the right gives them, without a checked evaluation per
**    breakpoint.  The piecewise form's type byte is not consulted: the
**    library sets it (6) on every spline it makes from a NURB curve.
**  - A point's tangent is its span's derivative in the span's own
**    parameter (running over [0, 1]) over the span's chord, so that the
**    store's drawing of a span (the Hermite cubic whose end derivatives
**    are the chord times the tangents) starts exactly as the curve does;
**    the library's piecewise form runs over [0, 1] whatever the knots, and
**    a derivative in that parameter would be a segment count too long.
**    The drawing ends with the next point's tangent times this span's
**    chord, which is the curve's only where neighbouring spans run at the
**    speed their chords say: each run between tangent breaks starts with
**    a span per segment, and a span the store would draw further from the
**    curve than the tolerance (0.0001, or what single precision holds of
**    points that far out), measured where the drawing's end derivatives
**    weigh most, is halved together with the span after it, until none
**    is (at most 24 halvings, and no span of a chord below 4 tolerances).
**    Pieces then hold at most 199 spans.  A SPLINE that keeps a span
**    drawn off its curve is counted among the drawing's changes.
**  - A model that fills in the middle of a SPLINE takes no more of its
**    pieces; the walk takes those it took out of the model again (as it
**    does for every record) and translates the whole SPLINE in the next
**    model, so no part of it stays twice.
**  - A piece left with fewer than 2 points is skipped; later pieces are
**    still added.  A piece with a real that does not fit single
**    precision is rejected with txli_RejectReal; the others are added.
**  - txli__ConvertSpline refuses (TXLI_NOT_TRANSLATED, printed at once,
**    naming what is wrong) a degree below 1, fewer knots than control
**    points + degree + 1, knots that are not finite, decrease or span no
**    range, control points or weights that are not finite, and a SPLINE
**    without control points with fewer than two fit points; degrees above
**    the library's limit and weights that are not positive are the
**    constructor's to refuse.  Fit points are interpolated with
**    chord-length parameters not normalised, so the file's unit tangents
**    keep their length; txli__SetGeomOwner locks the curve itself.
**  - The scratch model is saved (mda_SaveModel, overwriting) after the
**    conversion, after the cubic step and after the piecewise form, to
**    the three names below, overwritten by each SPLINE, in the run's
**    scratch folder (zvtmp_ScratchDir in $TMPDIR, else /tmp), which goes
**    with the run; the debug setting TXLI_SPLINE_DUMPS_SETTING names a
**    folder to write them to instead, where they stay.  A dump that fails
**    (a full disk, a name the run may not write: one of its drawings) is
**    the warning TXLI_SPLINE_DUMP naming the path (or the folder the
**    scratch folder could not be made in) and why, once per folder (so
**    once in a run), and no file I/O error; the SPLINE and the run go
**    on. */
#define TXLI_SPLINE_DUMP_NAMES \
  "zvdwg-spline-1.mdl", "zvdwg-spline-2.mdl", "zvdwg-spline-3.mdl"
#define TXLI_SPLINE_DUMPS_SETTING "ZVDWG_SPLINE_DUMPS"
void txli_HandleSpline(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status);

/* The geometry-library entity of a drawing-database curve or surface, made
** in the geometry model: 0 or a message id; *result is written only when
** an entity was made (classes without a converter make none and answer
** 0).  Flag TXLI_CONVERT_NO_THICKNESS converts as if the thickness were
** zero.  matrix: 12 doubles (three rows of rotation/scale and
** translation), or null for none.  The result is the one pointer; a
** failure of the transformation step leaves the entity made in *result
** (untransformed) and returns the failure. */
#define TXLI_CONVERT_NO_THICKNESS 0x1
MSG_ID txli_ConvertToGeometry(int flags, MDA_PTR entity, const double *matrix, int model,
                              MDA_PTR *result);

/* Polyline steps.  Statuses: 0, TXLI_DONE_DOT, -1 after a lock failure,
** 1 after a failure reported at level fatal. */
void txli_PolylineAsDot(MDA_PTR record, int32_t space, const txl_PolylineRec *pline,
                        int32_t *element, MSG_ID *status);
void txli_ClosePolyline(MDA_PTR record, txl_PolylineRec *pline, MSG_ID *status);
void txli_PolylineNeedsSegments(MDA_PTR record, int32_t count, double start_width,
                                double end_width, int32_t *flag, MSG_ID *status);
void txli_PolylineAsSegments(MDA_PTR record, int32_t space, int32_t *element, MSG_ID *status);
void txli_PolylineAsMultiline(MDA_PTR record, int32_t space, int32_t *element,
                              int32_t apply_placement, MSG_ID *status);
void txli_SegmentAsLine(const double start[3], const double end[3],
                        const txl_EntityHeader *common, int32_t space, int32_t *element,
                        MSG_ID *status);
/* Angles in degrees. */
void txli_SegmentAsArc(const double centre[3], double start, double end, double radius,
                       const txl_EntityHeader *common, int32_t space, int32_t *element,
                       MSG_ID *status);

#endif
