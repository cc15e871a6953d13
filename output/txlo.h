/*
** txlo.h -- the output direction: the translation of a chain of models into
** one drawing database, the element dispatch, the output mapping tables,
** the layer, colour and line-type policy, the attribute decoding and the
** services every element handler shares (made-records list, member LINE,
** view scale, block names).
**
** State is process-wide, one chain at a time: the output context
** (txlo_Context), the mapping tables and the policy's current-header set.
** Every routine that takes a status word address sets it to 0 on entry and
** leaves 0 or a code: -1 failure already reported; 10 the access library
** could not deliver an element's data; 20 the drawing database failed; 99
** element dropped without a message; other values are access statuses or
** entity-database message ids.
**
** Decisions taken here, once:
**  - Output paths are POSIX paths.  A name that begins with '/' is used as
**    it stands; any other name goes under the output folder: the
**    environment variable ZELVAR_DXF_DIR when it is set and not empty, else
**    "zelvar/dxf/" in the working directory of the run's first chain (the
**    start-up directory: nothing before it changes directory).  The folder
**    is not created here.
**  - The per-line-style and per-pen layer names and the colour map are
**    indexed with range checks: a line style outside 0..119 or a pen
**    outside 0..120 gives layer "0" and colour 7 (the overlay colour too).
**  - The made-records list and a handler's record list grow as needed
**    (txlo_Records); a record can never be lost for want of room.  When
**    memory for growing runs out the record is reported (status 20).
**  - Element data is read into a buffer of ZV_MAX_ELEMENT_WORDS words.
**    Every part offset and every count read from it is checked against
**    that size and the element's own count words before use
**    (txlo_ElementPart, txlo_ElementCount); a bad value is status 10 for
**    that element, which the dispatcher reports and skips.
**  - A view scale of 0 (or one that is not finite) is taken as 1.0, and
**    the out values of a failed view read are never used: the view keeps
**    the identity transform.
**  - The view-scale flag says what it does: txlo_Context.apply_view_scale
**    is 1 when the view scale is applied to the values of a view (option
**    view_scale NO), 0 otherwise.
**  - Item types whose handlers are not yet part of this build are routed
**    to no handler and reported as unsupported types (TXLO 30), never
**    dropped silently.  Details, dittos, symbols, dimensions and area
**    fills are blocks and inserts (output/txlo_blocks.h).
**  - At the end of a chain the drawing database's save hook is called
**    through the hooks installed in its model-creation record (flags 4,
**    or 0 under overwrite "NO", the model, the path, extra 0); its status
**    is the chain's.
**  - What a chain's failures cost: an entry fails when its model (or an
**    overlay member of it) cannot be opened or a step of its translation
**    reports a fatal failure; the output file fails -- and with it every
**    entry of the chain -- when it is refused (not a regular file, or
**    existing under overwrite "NO") or its save fails.  A chain with a
**    failed entry and no element translated saves nothing; one that lost
**    part of its models saves what it has; one whose models all opened is
**    saved, empty or not.  txlo_TranslateChain leaves the failed entries
**    in txlo_Context.failed_entries and a non-zero status (the save's
**    failure, or -1) when any failed; the driver's worker counts them
**    (txl_CountFailedEntries) and lets the run go on with the next chain.
**  - Under overwrite "NO" the existing-file test is made before the
**    translation and again by the save when the file is complete, which
**    takes the name only while it is free: of two runs writing one new
**    name, one fails and keeps its hands off the other's file.
**  - Temporaries that killed runs left in an output folder are removed
**    when a run first writes to that folder (toolkit/tk/tk.h).
*/
#ifndef ZV_SRC_OUTPUT_TXLO_H
#define ZV_SRC_OUTPUT_TXLO_H

#include <cstdint>

#include "drawingdb/ddb.h"
#include "toolkit/mda/mda_types.h"
#include "toolkit/msg/msg.h"

struct MDA_ENTLIST;
struct MDA_MODEL_OPTIONS;
struct OTM_TREE;

/* ---- Element statuses ------------------------------------------------- */
#define TXLO_ST_REPORTED  (-1)
#define TXLO_ST_ACCESS    10
#define TXLO_ST_DATABASE  20
#define TXLO_ST_DROPPED   99

/* ---- Sizes ------------------------------------------------------------ */
#define TXLO_MAX_OVERLAYS   200
#define TXLO_NAME20         21    /* 20 characters and NUL */
#define TXLO_LAYER_LEN      32    /* layer and line-type names, with NUL */
#define TXLO_LINESTYLES     120
#define TXLO_PENS           121
#define TXLO_KIND_NAMES     69
#define TXLO_KIND_NAME_LEN  26
#define TXLO_PATH_MAX       1024

/* ---- A status that stops the output ----------------------------------------
** A status a callee handed up (its maker issued it with its arguments):
** printed at once at level fatal as TXLO 57 with what could not be made,
** the file type, the output file and the status's name. */
#define TXLO_RECORD_STOP TXLO_ID(57)
void txlo_IssueStop(const char *what, MSG_ID st);

/* ---- Record lists ------------------------------------------------------- */
/* A growing list of record pointers. */
typedef struct txlo_Records {
  int32_t count;
  int32_t capacity;
  MDA_PTR *ptrs;
} txlo_Records;

/* Appends; 0, or TXLO_ST_DATABASE after reporting that memory ran out. */
int32_t txlo_AppendRecord(txlo_Records *list, MDA_PTR ptr);
void txlo_FreeRecords(txlo_Records *list);

/* The made-records list: every record builder appends what it makes; a
** handler empties it (count = 0) before an element and takes the records
** afterwards (txlo_TakeMadeRecords). */
extern txlo_Records txlo_MadeRecords;
/* Moves the made records to the end of out and empties the made list;
** status 0 or TXLO_ST_DATABASE. */
void txlo_TakeMadeRecords(txlo_Records *out, MSG_ID *status);

/* ---- Output context ----------------------------------------------------- */
typedef struct txlo_ViewTransform {
  int32_t geotol_text;   /* flag of geometric-tolerance text */
  float scale;
  float inverse;
  float angle;           /* stays 0: nothing sets it after the chain start */
  float sine;
  float cosine;
  float minus_sine;
  float x, y;
} txlo_ViewTransform;

typedef struct txlo_OutputContext {
  int drawing_model;          /* drawing database model number, 0 none */
  int geometry_model;         /* scratch geometry model number, 0 none */
  MDA_ENTLIST *block_list;    /* entity list handlers add BLOCKs to */
  int32_t overlay_count;
  char overlay_names[TXLO_MAX_OVERLAYS + 1][TXLO_NAME20];
  char overlay_layers[TXLO_MAX_OVERLAYS][TXLO_NAME20];
  int32_t overlay_colours[TXLO_MAX_OVERLAYS];
  char model_name[TXLO_NAME20];
  int32_t model_counter;
  char counter_text[4];       /* "001" */
  char model_prefix[8];       /* "" or "001_" */
  char view_layer[TXLO_LAYER_LEN];
  char overlay_layer[TXLO_LAYER_LEN];
  int32_t overlay_colour;     /* pen index of the current member */
  int32_t subpart[3];         /* selector, model space, view or detail */
  txlo_ViewTransform view;
  int32_t apply_view_scale;   /* 1: values of a view are divided by its scale */
  int32_t symbol_words[2];    /* per-member words of the 1060/1404 handlers */
  char output_path[TXLO_PATH_MAX];
  char saved_directory[TXLO_PATH_MAX];  /* working directory at db creation */
  int32_t translated;         /* elements of the chain in hand translated */
  int32_t due;                /* elements of its views and model level due to be
                                 translated (those the options leave in) */
  int32_t failures;           /* failures reported for the entry in hand */
  int32_t failed_entries;     /* entries of the last chain that failed */

  /* Per-model environment (txlo_LoadModelEnvironment). */
  double upi;
  double ext_min[2];
  double ext_max[2];
  double text_size;
  double point_tol;
  double arrow_length;        /* A */
  double arrow_size;          /* B */
  double term_size;           /* T */
  double term_2_0;            /* T x 2.0 */
  double term_2_26;           /* T x 2.26 */
  double term_angle;          /* 11.73 */
  double term_2_3a, term_2_3b;
  int32_t env_block[16];
  int32_t dims_first[32];
  int32_t dims_second[32];
  int32_t override_mask;      /* attribute inheritance mask */
  int32_t annotation_mode;
  MDA_PTR current_block;      /* BLOCK receiving records, or null */
  int32_t model_words[2];     /* per-model words of the symbol and ditto handlers */

  /* Per-model defaults (txlo_ResetModelDefaults). */
  int32_t defaults_word;
  double vp_centre[2];
  double vp_height;
  int32_t vp_words[2];
  double snap_base[2];
  double spacing[2];
} txlo_OutputContext;

extern txlo_OutputContext txlo_Context;

/* ---- Mapping tables -------------------------------------------------------- */
extern int32_t txlo_ColourMap[TXLO_PENS];
extern char txlo_LineTypeNames[TXLO_LINESTYLES][TXLO_LAYER_LEN];
extern char txlo_LineStyleKeywords[TXLO_LINESTYLES][TXLO_LAYER_LEN];
extern char txlo_KindNames[TXLO_KIND_NAMES][TXLO_KIND_NAME_LEN];
/* The chain's distinct layer names (32-byte elements), made by
** txlo_InitOutputTables; the LAYER table is built from it. */
extern OTM_TREE *txlo_LayerNames;
extern int32_t txlo_DimValueCount;
extern double txlo_DimValues[24];
extern int32_t txlo_RealWords;   /* data words per real value: 1 */
extern int32_t txlo_RealBytes;   /* bytes copied per real value: 4 */

/* Fills the tables, resets the chain-wide state, makes a new layer-name set
** (the old one deleted); status 0. */
void txlo_InitOutputTables(MSG_ID *status);
/* Deletes the layer-name set (end of run). */
void txlo_FreeOutputTables(void);
/* Byte comparison of at most 32 characters (the 32-byte name trees). */
int txl_CompareNames32(const void *a, const void *b);

/* ---- Layer, colour and line-type policy --------------------------------------- */
/* Current-header set and block-member state. */
extern char txlo_HeaderLineType[TXLO_LAYER_LEN];
extern char txlo_HeaderLayer[TXLO_LAYER_LEN];
extern int32_t txlo_HeaderColour;
extern uint8_t txlo_InBlock;

void txlo_EntityLayer(int32_t line_style, int32_t pen, char layer[TXLO_LAYER_LEN]);
void txlo_EntityLineType(int32_t line_style, char ltype[TXLO_LAYER_LEN]);
void txlo_EntityColor(int32_t pen, int32_t *colour);
void txlo_ResetEntityHeader(txl_EntityHeader *header, MSG_ID *status);
/* name: blank-padded detail name; the result (at most 31 characters) is
** written to block_name, which holds "i..." on entry for dittos. */
void txlo_MakeBlockName(const char *name, int32_t number,
                        char block_name[TXLO_LAYER_LEN], MSG_ID *status);

/* ---- Attributes, pen sizes, view scale, members ------------------------------- */
typedef struct txlo_Attributes {
  int32_t line_style;
  int32_t word2;
  int32_t pen;
  char code[5];
  int32_t word5;
  char pen_size[5];
  double width;
  double value2;
} txlo_Attributes;

#define TXLO_INHERIT_ALL 126

extern txlo_Attributes txlo_KeptAttributes;
extern int32_t txlo_AnonymousBlocks;

/* Decodes the attribute block starting at 0-based word index of data
** (nwords words valid); a block that does not fit gives status 10. */
void txlo_ReadPenAttributes(int32_t one, int32_t index, const int32_t *data,
                            txlo_Attributes *out, MSG_ID *status);
void txlo_ApplyPenOverride(txlo_Attributes *attr, MSG_ID *status);
void txlo_KeepPenAttributes(const txlo_Attributes *attr, MSG_ID *status);
void txlo_FindLineStyleIndex(const char *keyword, int32_t *index);
void txlo_ApplyViewScale(int32_t n, double *values);
/* One LINE record from the current-header set; appended to the made-records
** list.  Status 0 or 20. */
void txlo_AddMemberLine(const double start[3], const double end[3], MSG_ID *status);
/* "*" + pattern name (the word-4 block, at most 6 characters, cut at a
** blank) + "_" + counter (three digits, more past 999).  name holds 32
** bytes.  Status 0 or 10. */
void txlo_MakeFillBlockName(const int32_t *data, char name[TXLO_LAYER_LEN],
                            MSG_ID *status);

/* Three digits, zero-filled ("007"); a number of 1000 or more keeps its
** first three digits, as the field formatter cuts a field. */
void txlo_Digits3(int32_t value, char out[4]);

/* ---- Element data --------------------------------------------------------------- */
/* Reads an element into a buffer of ZV_MAX_ELEMENT_WORDS words.  0, or 10
** when the access library fails. */
int32_t txlo_ReadElement(int32_t space, int32_t element, int32_t itype, int32_t *data);
/* The 0-based start of part `word` (1-based index word 1..9 of the data)
** when the part and `length` words after it lie inside the buffer; -1
** otherwise. */
int32_t txlo_ElementPart(const int32_t *data, int32_t word, int32_t length);
/* A count word at 0-based index, checked to be 0..max and to leave
** count * stride words after index + skip inside the buffer; -1 when not. */
int32_t txlo_ElementCount(const int32_t *data, int32_t index, int32_t skip,
                          int32_t stride, int32_t max);

/* Why the element could not be read, for the dispatcher's "Error accessing
** ACCESS data": the element readers above note each refusal (the words
** missing or out of range, the store refusing the element, a value that is
** no number), the last note standing.  The dispatcher clears it before each
** element and names it after a handler's status 10; "" when none. */
void txlo_NoteAccess(const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
const char *txlo_AccessNote(void);
void txlo_ClearAccessNote(void);
/* ZV_buget with the element reader's note when the store refuses it: 0 or
** the store's status. */
int16_t txlo_GetElement(int32_t mode, int32_t space, int32_t element, int32_t *itype,
                        int32_t *data, int32_t call);

/* ---- Dispatch ------------------------------------------------------------------- */
typedef void (*txlo_ElementHandler)(int32_t *space, int32_t *element,
                                    txlo_Records *records, MSG_ID *status);

/* Condition of a routed row. */
#define TXLO_IF_ALWAYS      0
#define TXLO_IF_POINTS      1
#define TXLO_IF_ANNOTATION  2
#define TXLO_IF_FILL        3

/* Route kinds. */
#define TXLO_ROUTE_HANDLER     1   /* handled (when its handler exists) */
#define TXLO_ROUTE_UNSUPPORTED 2   /* reported as an unsupported type */
#define TXLO_ROUTE_SILENT      3   /* passed over */

typedef struct txlo_Route {
  int32_t itype;
  int32_t kind;          /* TXLO_ROUTE_* */
  int32_t name_index;    /* into txlo_KindNames */
  int32_t condition;     /* TXLO_IF_* */
  txlo_ElementHandler handler;   /* null: not in this build */
} txlo_Route;

/* The row of an item type; item types not in the table give the row of
** the unknown kind. */
const txlo_Route *txlo_FindRoute(int32_t itype);
/* Sets the handler of an item type's row (the handlers of later builds
** and tests); returns the previous one. */
txlo_ElementHandler txlo_SetHandler(int32_t itype, txlo_ElementHandler handler);

void txlo_DispatchElement(int32_t *space, int32_t *element, MSG_ID *status);
void txlo_AddToCurrentBlock(const txlo_Records *records, MSG_ID *status);

/* ---- Chain, environment, drawing database ------------------------------------- */
/* One drawing-list entry of a chain, as the driver checked it: texts
** blank-padded as the model-access library takes them (drive at most 1,
** group 4, user 6, model 20 characters, file at most 127). */
typedef struct txlo_ChainEntry {
  const char *drive;
  const char *group;
  const char *user;
  const char *file;
  const char *model;
  const struct txlo_ChainEntry *next;   /* next entry of the chain, or null */
} txlo_ChainEntry;

/* The driver's worker: the chain whose head is the driver's current entry
** (txl_CurrentEntry). */
void txlo_TranslateModel(MSG_ID *status);
/* The start of an output run: no layer file of it written yet (a chain
** of layertarget TOFILES numbers its files on past those of the run's
** earlier chains). */
void txlo_ForgetRunFiles(void);
/* The chain that starts at head. */
void txlo_TranslateChain(const txlo_ChainEntry *head, MSG_ID *status);
void txlo_PrepareOutputFile(const txlo_ChainEntry *first, int32_t *skip,
                            int32_t *db_created, int32_t *list_created,
                            MSG_ID *status);
/* The output path of an entry's file name (see the header comment); 0, or
** -1 with an empty path when it would not fit. */
int32_t txlo_BuildOutputPath(const char *name, char path[TXLO_PATH_MAX]);
/* View name of a view id: blank first character dropped, one or two
** characters. */
void txlo_ViewName(const char id[2], char name[3]);
void txlo_LoadModelEnvironment(MSG_ID *status);
void txlo_ResetModelDefaults(MSG_ID *status);
/* Every detail of the list (numbers as the detail list gives them) as a
** BLOCK of its elements; status 0, 20 or -1. */
void txlo_OutDetails(int32_t *space, int32_t count, const int32_t *details, MSG_ID *status);
/* 1 while a detail's elements go into the detail's own block (not into a
** symbol's block among them). */
int txlo_InDetailBlock(void);
/* The current detail's first pivot point (at, as the model keeps it; base
** in drawing units) becomes its BLOCK's base point: 1.  0 outside a
** detail's own block and for a further pivot, which is written as a
** point. */
int txlo_TakeDetailPivot(const float at[2], const double base[2]);
/* 1 for a lever point the input direction makes again: one unit along x
** from the detail's pivot, or at (1, 0) (where models filed before the
** lever followed the pivot have it), in a detail's own block. */
int txlo_DetailLeverImplied(const float at[2]);
/* The current detail's BLOCK takes the layer and colour of the detail's
** pivot point, which the input direction gives the pivot and lever
** points it makes from the block. */
void txlo_DetailBlockLooksLike(int32_t line_style, int32_t pen);
/* The drawing database: options record filled with the defaults and the
** drawing-database hooks, model created, header block format and version
** set.  Status 0 or -1. */
void txlo_CreateDrawingDb(MDA_MODEL_OPTIONS *options, int *model, MSG_ID *status);
/* The chain's end: the save hook of the drawing database. */
void txlo_SaveDrawing(MSG_ID *status);
/* The save hook's flags for the run's options: 4 (replace an existing
** file), or 0 under overwrite "NO". */
uint32_t txlo_SaveFlags(void);

#endif
