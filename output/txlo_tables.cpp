/*
** txlo_tables.cpp -- the output mapping tables: the colour map (a copy of
** the translator's table), the line-type names and line-style keywords,
** the element-kind names, and the chain-wide state reset at the start of
** every chain.
*/
#include "output/txlo.h"

#include <cstring>

#include "toolkit/lst/lst.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

// Holds the output side's lookup tables and run state as globals, and puts them back to their
// starting values. The two sparse lists of line styles and the dense list of kind names are
// constant sources; the init routine copies them into fixed-width slots that are indexed directly
// by style or kind number. The layer-name tree is the one table here on the heap: init drops the
// old tree before creating the next, and the free routine can also be called by itself.
int32_t txlo_ColourMap[TXLO_PENS];
char txlo_LineTypeNames[TXLO_LINESTYLES][TXLO_LAYER_LEN];
char txlo_LineStyleKeywords[TXLO_LINESTYLES][TXLO_LAYER_LEN];
char txlo_KindNames[TXLO_KIND_NAMES][TXLO_KIND_NAME_LEN];
txlo_OutputContext txlo_Context;
OTM_TREE *txlo_LayerNames = nullptr;
int32_t txlo_DimValueCount = 0;
double txlo_DimValues[24];
int32_t txlo_RealWords = 1;
int32_t txlo_RealBytes = 4;

typedef struct txlo__Slot {
  int32_t index;
  const char *text;
} txlo__Slot;

// Styles missing here keep the default filled in first: style 40 has the keyword "NC-MED" below
// but stays "CONTINUOUS" as a line type. Each index is used unchecked, so it must stay below
// TXLO_LINESTYLES.
static const txlo__Slot txlo__LineTypes[] = {
  {10, "DASHED"}, {11, "DASHED"}, {21, "CENTER"}, {31, "PHANTOM"},
  {101, "ZVLT_DSH1"}, {102, "ZVLT_DSH2"}, {103, "ZVLT_DSH3"},
  {104, "ZVLT_DSH4"}, {105, "ZVLT_DSH5"}, {106, "ZVLT_DSH6"},
  {107, "ZVLT_PL1"}, {108, "ZVLT_PL2"}, {109, "ZVLT_PL3"},
  {110, "ZVLT_CL1"}, {111, "ZVLT_CL2"}, {112, "ZVLT_CL3"},
  {113, "ZVLT_CL4"}, {114, "ZVLT_CL5"},
  {115, "ZVLT_SBK1"}, {116, "ZVLT_SBK2"},
  {117, "ZVLT_MTCH"}, {118, "ZVLT_STCH"},
};

static const txlo__Slot txlo__Keywords[] = {
  {0, "SOLID-MED"}, {1, "SOLID-LIT"}, {2, "SOLID-HVY"},
  {10, "DASH-MED"}, {11, "DASH-LIT"}, {21, "CENTER-LIT"},
  {31, "PHANTOM-LIT"}, {40, "NC-MED"}, {100, "BREAK-MED"},
  {101, "DASH1"}, {102, "DASH2"}, {103, "DASH3"}, {104, "DASH4"},
  {105, "DASH5"}, {106, "DASH6"},
  {107, "PHANTOM1"}, {108, "PHANTOM2"}, {109, "PHANTOM3"},
  {110, "CENTER1"}, {111, "CENTER2"}, {112, "CENTER3"}, {113, "CENTER4"},
  {114, "CENTER5"}, {115, "SETBACK1"}, {116, "SETBACK2"},
  {117, "MATCH"}, {118, "STITCH"}, {119, "SOLID"},
};

/* Element-kind names 0..52; 53..68 stay empty. */
static const char *const txlo__Kinds[] = {
  "2D Point", "Pivot Point", "Lever Point", "Grid of Points", "2D Line",
  "Multiline", "2D Circle", "2D Ellipse", "Offset Spline", "Linear Spline",
  "Nonprincipal Axis System", "Plot Axis System", "Set", "Ditto",
  "Symbol or Font Character", "Overlay Member", "User Attribute",
  "Window Set Data", "Dot", "Rectangle", "Triangle", "Rivet",
  "Section Arrow", "Horizontal Dimension", "Vertical Dimension",
  "Parallel Dimension", "Normal Dimension", "Angle Dimension",
  "Radius Dimension", "Diameter Dimension", "Circular Arc Dimension",
  "Spline Dimension", "Horizontal Datum Line", "Vertical Datum Line",
  "Chamfer Dimension", "Text", "Arrow", "Delta", "Balloon", "Textline",
  "Annotation Line", "Annotation Arc", "File Text", "Details", "Views",
  "Unknown", "Flange Angle Spline", "Bi_flange Spline", "Area Fill",
  "Annotation Text", "Spline", "Conic", "Multi-Arrow",
};

/* Copies text into a slot of n bytes, cut to fit, NUL-terminated. */
static void txlo__SetSlot(char *slot, size_t n, const char *text)
{
  // n must be at least 1, since n - 1 is unsigned and would wrap at 0. With n = 8, a text of ten
  // characters is cut to 7.
  size_t len = strnlen(text, n - 1);
  memcpy(slot, text, len);
  // Clears at least one byte, the terminator, and also wipes what a longer earlier text left in
  // the slot.
  memset(slot + len, 0, n - len);
}

// Orders the layer-name tree; a name that fills its whole width without a NUL still compares
// within bounds.
int txl_CompareNames32(const void *a, const void *b)
{
  return strncmp((const char *)a, (const char *)b, TXLO_LAYER_LEN);
}

// Clearing the pointer lets this run twice, or before any init, without deleting a tree again.
void txlo_FreeOutputTables(void)
{
  if (txlo_LayerNames) otm_Delete(0, txlo_LayerNames);
  txlo_LayerNames = nullptr;
}

void txlo_InitOutputTables(MSG_ID *status)
{
  txlo_InitUnitTable(status);
  txl_SourceUnit = TXL_UNIT_INCH;
  txl_TargetUnit = TXL_UNIT_INCH;
  txlo_RealWords = 1;
  txlo_RealBytes = 4;
  txlo_DimValueCount = 0;
  memset(txlo_DimValues, 0, sizeof txlo_DimValues);

  // The copy takes its length from the destination, so both tables must have the same size.
  static_assert(sizeof txlo_ColourMap == sizeof txl_DxfColourOf);
  memcpy(txlo_ColourMap, txl_DxfColourOf, sizeof txlo_ColourMap);
  // Defaults go into every slot first; the sparse lists then overwrite their own entries, so this
  // order matters.
  for (int i = 0; i < TXLO_LINESTYLES; i++) {
    txlo__SetSlot(txlo_LineTypeNames[i], TXLO_LAYER_LEN, "CONTINUOUS");
    txlo__SetSlot(txlo_LineStyleKeywords[i], TXLO_LAYER_LEN, "SOLID-MED");
  }
  for (const txlo__Slot &s : txlo__LineTypes)
    txlo__SetSlot(txlo_LineTypeNames[s.index], TXLO_LAYER_LEN, s.text);
  for (const txlo__Slot &s : txlo__Keywords)
    txlo__SetSlot(txlo_LineStyleKeywords[s.index], TXLO_LAYER_LEN, s.text);
  memset(txlo_KindNames, 0, sizeof txlo_KindNames);
  int i = 0;
  // A name's position in the list is its kind number ("2D Line" is 4), so inserting one shifts all
  // later kinds.
  for (const char *k : txlo__Kinds) txlo__SetSlot(txlo_KindNames[i++], TXLO_KIND_NAME_LEN, k);

  /* A new chain starts with no layer names. */
  txlo_FreeOutputTables();
  txlo_LayerNames = otm_Create(0, TXLO_LAYER_LEN, txl_CompareNames32, nullptr);

  txlo_Context.annotation_mode = 0;
  txlo__SetSlot(txlo_Context.model_name, TXLO_NAME20, txl_Options.model);

  // The identity view: sine, cosine and minus_sine are stored apart from the angle and must agree
  // with it, here 0, 1 and 0 for angle 0.
  txlo_ViewTransform *v = &txlo_Context.view;
  v->geotol_text = 0;
  v->scale = 1.0f;
  v->inverse = 1.0f;
  v->angle = 0.0f;
  v->sine = 0.0f;
  v->cosine = 1.0f;
  v->minus_sine = 0.0f;
  v->x = 0.0f;
  v->y = 0.0f;
  *status = 0;
}
