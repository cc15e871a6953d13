/*
** txli_int.h -- the input direction's state of one drawing, shared by its
** source files and its tests only.
*/
#ifndef ZV_INPUT_TXLI_INT_H
#define ZV_INPUT_TXLI_INT_H

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "input/txli.h"
#include "platform/zvacc1/zvacc1.h"
#include "toolkit/mda/mda.h"

/* One model filed in an overlay layering form, for the parent. */
struct txli_Overlay {
  std::string group, user, name;
  int32_t show;   /* 0 visible, 2 hidden */
};

/* What a LAYER entry gives the attribute look-ups. */
struct txli_LayerInfo {
  int32_t colour;
  std::string ltype;
};

struct txli_DrawingState {
  int db_model = 0;             /* the drawing database */
  int geo_model = 0;            /* the scratch geometry model */
  MDA_MODEL_OPTIONS db_options{};
  char path[TXLI_PATH_MAX] = "";
  const char *read_as = nullptr;   /* "DWG" or "DXF": what the content is read as */
  std::string saved_dir;

  /* The record lists, in creation order. */
  std::vector<MDA_PTR> blocks, layers, entities, ucs;
  std::vector<MDA_PTR> attdefs;   /* every ATTDEF, a block's or not */
  size_t ucs_next = 0;          /* the UCS list's walk is never restarted */
  MDA_PTR current_style = MDA_NULL_PTR, current_dimstyle = MDA_NULL_PTR;
  MDA_PTRMAP *block_details = nullptr;

  /* Frozen layers and the layer look-up (first entry of a name wins):
  ** the names whose first LAYER entry is frozen, the names met, and
  ** whether each entry is frozen (a DWG entity names its own entry). */
  std::unordered_set<std::string> frozen, layer_names;
  /* The UCS names filed: a later entry of a name is no UCS of its own
  ** (its reader says the first is kept). */
  std::unordered_set<std::string> ucs_names;
  std::unordered_map<MDA_PTR, bool> frozen_entries;
  std::unordered_map<std::string, txli_LayerInfo> layer_info;
  int layer_info_built = 0;

  /* Layering and walk. */
  int overlay_form = 0;         /* bylayer TOOVERLAY or YES */
  std::vector<txli_Overlay> overlays;
  int32_t filed = 0;            /* models filed for this drawing */
  /* The parent names fewer of them than were filed: the entry fails,
  ** though its models are filed (TXLI_PARENT_SHORT). */
  int parent_short = 0;
  /* Their names, said ("Filing ...") when the drawing's filings are
  ** committed: a drawing that fails files none and says none. */
  std::vector<std::string> filed_names;
  int32_t frozen_mark = 0;      /* 2 while the layer walked is frozen */
  int32_t dispatched = 0;
  int32_t made = 0;             /* elements added to the drawing's models */
  int32_t model_full = 0, retry = 0, insert_in_progress = 0;
  MDA_PTR current = MDA_NULL_PTR;
  int32_t ditto_depth = 0;
  /* BLOCK records by name, built at the first insert of the drawing. */
  std::unordered_map<std::string, MDA_PTR> block_names;
  /* Records of kinds without a handler, by display name. */
  std::map<std::string, int32_t> unhandled;
  /* While a dimension's block is made into the dimension's parts: the
  ** elements made for it (pointer, item type), in order; null otherwise. */
  std::vector<std::pair<int32_t, int32_t>> *dimension_parts = nullptr;
  /* DIMENSION records of a kind without a dimension element, filed as the
  ** entities of their blocks (reported once per drawing). */
  std::unordered_set<MDA_PTR> dimensions_as_entities;
  /* Block names reported as cut to a detail name. */
  std::unordered_set<std::string> cut_names;
  /* The drawing's code page ($DWGCODEPAGE), in which a text's
  ** "\U+XXXX" is looked up. */
  std::string codepage = "ANSI_1252";
  /* Entities left out for what they hold (ends that coincide, a radius of
  ** 0 ...), by kind and reason: how many, and where the first stands. */
  struct Dropped {
    int32_t count = 0;
    std::string place;
  };
  std::map<std::pair<std::string, std::string>, Dropped> dropped;
  /* Entities of a tilted plane filed flat (a text, a ditto), by kind:
  ** how many, and where the first stands. */
  std::map<std::string, Dropped> tilted;
};

extern txli_DrawingState txli_D;

/* Per-drawing values back to their start (lists emptied, flags cleared). */
void txli__ResetDrawing(void);
/* The drawing database (current model) and the scratch geometry model;
** status 0 or -1 (reported). */
void txli__CreateDrawingObjects(MSG_ID *status);
/* Everything after the load: block-detail map, header mode, layering,
** the report of kinds without a handler.  Status 0 or non-zero when the
** layering stopped (reported). */
void txli__TranslateLoaded(MSG_ID *status);
/* Lists, map and models released; the entities left out for what they
** hold told, each kind and reason once (txli_CountDropped). */
void txli__EndDrawing(void);
/* Where an entity stands for a warning's "Handle - " line, as a drafter
** finds it: its handle, else "none (the KIND at line N)" for a DXF line,
** else "none". */
std::string txli__HandleOrLine(const txl_EntityPrefix &p, const char *kind);
/* The same for a record in the drawing database ("none" when it cannot be
** locked). */
std::string txli__RecordHandleOrLine(MDA_PTR record, const char *kind);
/* The warning of a text filed cut to 256 bytes (TXLI_TEXT_TRUNCATED) with
** the drawing file and where the record (kind as DXF names it) stands. */
void txli__TellTextCut(MDA_PTR record, const char *kind);
/* The warning of a text written backward or upside down (generation flags
** 2, 4), filed read forward (TXLI_MIRRORED, name as the messages name the
** kind, "Text"), with the drawing file and where the entity (kind as DXF
** names it) stands; counted for the drawing's summary. */
void txli__TellMirrored(const txl_EntityPrefix &p, const char *name, const char *kind);
/* The block an INSERT record names ("" when it cannot be locked). */
std::string txli__InsertBlock(MDA_PTR insert);
/* Where an entity stands for a summary's "(the first: ...)": "handle H",
** else "line N" of a DXF file, else "no handle". */
std::string txli__FirstPlace(MDA_PTR record);
/* The LAYER look-up built from the first LAYER table of the layer list. */
const txli_LayerInfo *txli__FindLayer(const char *name);
/* Empties the frozen-layer sets (a new drawing). */
void txli__ForgetFrozen(void);
/* The current entry's drive, group and user ("?", "", "" without one). */
const char *txli__Drive(void);
const char *txli__Group(void);
const char *txli__User(void);
/* The name numbered n into out, or TXLI_TOO_MANY_MODELS (status -1, 0
** answered) past the last number. */
int txli__NextName(const char *base, int32_t n, char out[21], MSG_ID *status);
/* Files a parent model: not recorded as an overlay of itself. */
void txli__FileParent(const char *name, int32_t *space, MSG_ID *status);
/* The full path and the system's reason of the model file the last filing
** or commit could not write, as a line after its message (nothing when the
** failure had no system reason). */
void txli__FileReason(void);
/* The dimension default word of the store's first reply block: word
** 2 + w, w its word 5 (from 0); 0 when that lies outside the block. */
int32_t txli__DimensionDefault(const int32_t first[ZV_DIMS_WORDS]);
/* The BLOCK of a name (the first of that name), through the per-drawing
** name map; null when the drawing has none. */
MDA_PTR txli__BlockByName(const char *name);
/* The toolkit's memory failure (its handler ends the run). */
void txli__NoMemory(void);
/* 1 when bylayer selects one model (NO, NONE or any other value). */
int txli__OneModelForm(void);
/* The file type option, "DXF" when none. */
const char *txli__FileType(void);
/* Option text compared exactly; null is never equal. */
int txli__Is(const char *option, const char *value);
/* The walk over a list of records by index, with the model-full
** handling; status as the walks. */
void txli__WalkRecords(const std::vector<MDA_PTR> &records, int32_t *space, int32_t *element,
                       MSG_ID *status);
/* The model-full handling for the record at *i: takes out of the model
** what the record added since the mark made before it (a stop, status
** -1, when the store cannot: a part would hold the record twice; so does
** a null mark), files the full model, opens the next, and leaves *i on
** the record to walk next. */
void txli_HandleModelFull(int32_t *space, int32_t *element, size_t *i, const zvacc_Mark *mark,
                          MSG_ID *status);
/* The MTEXT element-line counter back to the first line. */
void txli__ResetMtextLines(void);

/* ---- Object coordinate systems (txli_ocs.cpp) ------------------------------ */
/* What an entity's extrusion direction makes of what a drawing gives in
** the entity's own coordinates: nothing (the extrusion is the world's z
** axis), a mirror about the y axis (the extrusion (0, 0, -1): x and z
** negated), or a plane tilted against the plan. */
enum txli__OcsKind { TXLI_OCS_PLAIN, TXLI_OCS_MIRROR, TXLI_OCS_TILTED };
/* The extrusion of what has none of its own (world points). */
inline constexpr double txli__WorldZ[3] = {0.0, 0.0, 1.0};
struct txli__Ocs {
  txli__OcsKind kind;
  double x[3], y[3], z[3];   /* its axes in the world */
};
/* The system of an extrusion direction by the arbitrary-axis rule; an
** extrusion within 1e-9 (of its length) of the world's z axis, either
** way, is taken as that axis, and one of no length as (0, 0, 1). */
txli__Ocs txli__OcsOf(const double extrusion[3]);
/* A point of the entity's own coordinates: where it stands in the plan
** (the world's x and y). */
void txli__OcsPoint(const txli__Ocs &o, const double p[3], double out[2]);
/* A direction of the entity's own plane (x, y): its image in the plan. */
void txli__OcsDirection(const txli__Ocs &o, double x, double y, double out[2]);
/* A TEXT's or ATTRIB's insertion and alignment points and its rotation
** (degrees) as the plan shows them, changed in place; its generation
** flags become those of the text as it reads in the plan: 0 when it reads
** forward there (a text written backward and upside down is a half turn,
** filed along r + 180 about its points; under (0, 0, -1) a text written
** backward reads forward), else 2.  Only bits 2 (backward) and 4 (upside
** down) count.  Under (0, 0, -1) the points' x are negated and the text
** runs along 180 - r (upside down: reads mirrored) or, written backward,
** -r.  One aligned or fit between its points (hjust 3 or 5) that reads
** forward once turned round (written backward) starts at its second
** point: the two points change places.  True when the text lies in a
** tilted plane: its points are where the plan view puts them, its
** rotation the plan's image of its direction. */
bool txli__TextInPlan(const txl_EntityHeader &eh, int32_t hjust, double insert[3], double align[3],
                      double *rotation, int32_t *generation);
/* Whether a text whose direction in the world is d reads mirrored in the
** plan under the system o of its extrusion: its up direction (the
** extrusion crossed with d) lies clockwise from d there. */
bool txli__ReadsMirrored(const txli__Ocs &o, const double d[3]);
/* An entity of a tilted plane filed flat in the plan: counted by kind and
** told when the drawing is done, once per kind, with the drawing file and
** the first such entity (TXLI_TILTED). */
void txli__CountTilted(MDA_PTR record, const char *kind);

/* ---- Text conversion steps (txli_textcode.cpp, txli_textmtext.cpp) ------- */
/* One character of drawing text as Kavro text at dest + *length (within
** the conversion buffer): a backslash before Kavro's special characters
** and before a backslash, "!" for the degree sign 0xB0, any other byte as
** it is; false when it does not fit. */
bool txli__PutTextChar(char *dest, int32_t *length, unsigned char c);
/* A "\U+XXXX" (four hex digits) at s: the number of bytes (1 or 2) of the
** character it names in the drawing's code page, into bytes; -1 when the
** page has none; 0 when s holds no such escape. */
int txli__UnicodeEscape(const char *s, unsigned char bytes[2]);
/* The bytes txli__UnicodeEscape gave, a single one as a typed character. */
bool txli__PutUnicodeChar(char *dest, int32_t *length, const unsigned char bytes[2], int n);
/* The text of an MTEXT (its chunks joined) as Kavro text, one string per
** paragraph.  The formatting a Kavro text carries is kept (underline and
** overline as the codes 4-7, closed at each paragraph's end and opened
** again on the next); every other formatting code is dropped and counted
** once per drawing (txl_CountChange); the words are always kept.  A
** non-breaking space is a NUL byte here, for the line wrapping to pass
** over; it is written as a blank. */
void txli__ConvertMtext(const char *source, std::vector<std::string> *paragraphs);


/* ---- Element steps of the geometric handlers -------------------------------- */
struct txli__Point {
  float x, y;
};
/* Multilines (210) through points already placed: repeats within the
** tolerance of the last point taken are dropped, but for the last point
** of a chain that ends on its very first point, which keeps the chain
** closed (its last point its first); at most 200 points an
** element, each later one starting at the last point of the one before.
** Fewer than 2 points add nothing: false then, for the caller to tell. */
bool txli__AddMultilines(const std::vector<txli__Point> &points, const txli_ElementAttributes *attr,
                         int32_t show, MDA_PTR record, int32_t space, int32_t *element,
                         MSG_ID *status);
/* The attributes of an entity's common part (line type, colour, and the
** polyline width while the width mode is on when width is 1). */
void txli__EntityAttributes(const txl_EntityHeader *eh, int width, txli_ElementAttributes *attr);
/* A point of the record into single precision, offset and placed (place
** 1: through the placement when it is active); TXLI_REAL_TOO_LARGE. */
MSG_ID txli__Place(double x, double y, int offset, int place, float *ox, float *oy);
/* Of two coordinates, the one that does not fit a single-precision real
** (for the message of an entity rejected for it). */
double txli__Misfit(double x, double y);
/* The show state elements of a compound entity take. */
int32_t txli__ElementShow(int32_t own);
/* Every element of a fixed layout the handlers make (a point, line, arc,
** ellipse, dot, rectangle or triangle, an outline or filled polygon of at
** most five points) ends within its first words: the attribute block at
** words 6-13 and a geometry block from word 14 of at most 17 words. */
#define TXLI_FIXED_WORDS 64
/* The words a multiline (210) of n points reaches, and a little over. */
#define TXLI_MULTILINE_WORDS(n) (18 + 2 * (n))
/* A buffer with the attribute part at word 6 and geometry at 14; its
** first `words` words (at least every word the element reaches) cleared,
** the rest left as they are: an element is stored from word 1 to the end
** of its furthest block, and clearing a whole 16 KB buffer for an element
** of a few dozen words cost more than the rest of its making. */
MSG_ID txli__StartBuffer(int32_t *buffer, int32_t words, const txli_ElementAttributes *attr);
void txli__PutReal(int32_t *buffer, int32_t word, float value);

#endif
