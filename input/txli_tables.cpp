/*
** txli_tables.cpp -- the input tables: line-type names with their drafting
** codes, the colour map (a copy of the translator's table), item types,
** display names, and the run values every drawing starts from.
*/
#include <cstring>

#include "input/txli_int.h"
#include "platform/zvacc1/zvacc1.h"

// Holds the tables and run values that the input side shares, and fills them from constant rows.
// txli_InitTables copies the rows into the global arrays, resets the run and placement contexts,
// asks the store for a dimension default and finally clears per-drawing state and sets the text
// handlers. It has to run before code that reads these globals. txli_DisplayName depends on none
// of this: it searches its own constant table and can be called at any time.
char txli_LineTypeNames[TXLI_LTYPE_NAMES][TXL_NAME_LEN];
// Parallel to txli_LineTypeNames: the code at an index belongs to the name at the same index.
int32_t txli_LineTypeCodes[TXLI_LTYPE_NAMES];
int32_t txli_ColourMap[TXLI_COLOURS];
int32_t txli_ItemTypes[TXLI_ITEM_TYPES];
int32_t txli_Values[10];
txli_RunValues txli_Run;
txli_PlacementContext txli_Placement;

namespace {

// One line-type name with its drafting code; txli_InitTables splits the rows into the two parallel
// arrays.
struct LtypeRow {
  const char *name;
  int32_t code;
};

/* In table order: the first equal name wins. */
const LtypeRow kLtypes[TXLI_LTYPE_NAMES] = {
    {"BORDER", 2},       {"BORDER2", 2},       {"BORDERX2", 2},
    {"CENTER", 21},      {"CENTER2", 21},      {"CENTERX2", 21},
    {"CONTINUOUS", 0},
    {"DASHDOT", 11},     {"DASHDOT2", 11},     {"DASHDOTX2", 11},
    {"DASHED", 10},      {"DASHED2", 10},      {"DASHEDX2", 10},
    {"DIVIDE", 1},       {"DIVIDE2", 1},       {"DIVIDEX2", 1},
    {"DOT", 11},         {"DOT2", 11},         {"DOTX2", 11},
    {"HIDDEN", 11},      {"HIDDEN2", 11},      {"HIDDENX2", 11},
    {"PHANTOM", 31},     {"PHANTOM2", 31},     {"PHANTOMX2", 31},
    {"CENTRE", 21},      {"CENTRE2", 21},      {"CENTREX2", 21},
    {"GESTRICHELT", 10}, {"GESTRICHELT2", 10}, {"GESTRICHELTX2", 10},
    {"GETRENNT", 1},     {"GETRENNT2", 1},     {"GETRENNTX2", 1},
    {"MITTE", 21},       {"MITTE2", 21},       {"MITTEX2", 21},
    {"PUNKT", 11},       {"PUNKT2", 11},       {"PUNKTX2", 11},
    {"RAND", 2},         {"RAND2", 2},         {"RANDX2", 2},
    {"STRICHPUNKT", 11}, {"STRICHPUNKT2", 11}, {"STRICHPUNKTX2", 11},
    {"VERDECKT", 11},    {"VERDECKT2", 11},    {"VERDECKTX2", 11},
    {"ZVLT_DSH1", 101},  {"ZVLT_DSH2", 102},   {"ZVLT_DSH3", 103},
    {"ZVLT_DSH4", 104},  {"ZVLT_DSH5", 105},   {"ZVLT_DSH6", 106},
    {"ZVLT_PL1", 107},   {"ZVLT_PL2", 108},    {"ZVLT_PL3", 109},
    {"ZVLT_CL1", 110},   {"ZVLT_CL2", 111},    {"ZVLT_CL3", 112},
    {"ZVLT_CL4", 113},   {"ZVLT_CL5", 114},
    {"ZVLT_SBK1", 115},  {"ZVLT_SBK2", 116},
    {"ZVLT_MTCH", 117},  {"ZVLT_STCH", 118},
};

/* Indexes 46, 47, 49 and 53 hold no item type. */
const int32_t kItemTypes[TXLI_ITEM_TYPES] = {
    100,  110,  120,  150,  200,  210,  300,  400,  510,  540,  950,  960,
    1000, 1050, 1060, 1080, 1100, 1110, 1200, 1210, 1220, 1230, 1240, 1300,
    1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, 1309, 1310, 1311, 1400,
    1500, 1510, 1520, 1530, 1540, 1550, 9000, 9001, 9002, 9999, 0,    0,
    1600, 0,    500,  550,  1502, 0,    1061, 1312,
};

struct NameRow {
  txl_RecordType type;
  const char *name;
};

// Searched from the top by exact key. txli_DisplayName clears the member of entity types before
// the search, so an entity row must be entered with member 0 or it is never found.
const NameRow kNames[] = {
    {TXL_RT_HEADER, "File Header"},
    {TXL_RT_TABLE(TXL_TBL_LTYPE), "Line Type Table"},
    {TXL_RT_TABLE(TXL_TBL_LAYER), "Layer Table"},
    {TXL_RT_TABLE(TXL_TBL_STYLE), "Text Table"},
    {TXL_RT_TABLE(TXL_TBL_VIEW), "View Table"},
    {TXL_RT_TABLE(TXL_TBL_UCS), "UCS Table"},
    {TXL_RT_TABLE(TXL_TBL_VPORT), "VPORT Table"},
    {TXL_RT_TABLE(TXL_TBL_NODXF), "DWGMGR Table"},
    {TXL_RT_TABLE(TXL_TBL_BLOCK_RECORD), "Block reference Table"},
    {TXL_RT(TXL_FAM_BLOCK, 0), "Block"},
    {TXL_RT(TXL_FAM_LINE, 0), "Line"},
    {TXL_RT(TXL_FAM_POINT, 0), "Point"},
    {TXL_RT(TXL_FAM_CIRCLE, 0), "Circle"},
    {TXL_RT(TXL_FAM_ARC, 0), "Arc"},
    {TXL_RT(TXL_FAM_TRACE, 0), "Trace"},
    {TXL_RT(TXL_FAM_SOLID, 0), "Solid"},
    {TXL_RT(TXL_FAM_TEXT, 0), "Text"},
    {TXL_RT(TXL_FAM_SHAPE, 0), "Shape"},
    {TXL_RT(TXL_FAM_INSERT, 0), "Insert"},
    {TXL_RT(TXL_FAM_POLYLINE, 0), "Polyline"},
    {TXL_RT(TXL_FAM_3DLINE, 0), "3D Line"},
    {TXL_RT(TXL_FAM_3DFACE, 0), "3D Face"},
    {TXL_RT(TXL_FAM_DIMENSION, 0), "Dimension"},
    {TXL_RT(TXL_FAM_ATTDEF, 0), "Attribute Definition"},
    {TXL_RT(TXL_FAM_ATTRIB, 0), "Attribute Instance"},
    {TXL_RT(TXL_FAM_ELLIPSE, 0), "Ellipse"},
    {TXL_RT(TXL_FAM_LEADER, 0), "Leader"},
    {TXL_RT(TXL_FAM_MLINE, 0), "Mline"},
    {TXL_RT(TXL_FAM_MTEXT, 0), "Mtext"},
    {TXL_RT(TXL_FAM_OLEFRAME, 0), "Oleframe"},
    {TXL_RT(TXL_FAM_RAY, 0), "Ray"},
    {TXL_RT(TXL_FAM_XLINE, 0), "Xline"},
    {TXL_RT(TXL_FAM_SPLINE, 0), "Spline"},
    {TXL_RT(TXL_FAM_TOLERANCE, 0), "Tolerance"},
    {TXL_RT(TXL_FAM_3DSOLID, 0), "3D Solid"},
    {TXL_RT(TXL_FAM_BODY, 0), "Body"},
    {TXL_RT(TXL_FAM_REGION, 0), "Region"},
    {TXL_RT_ROOTDICT, "Main Dictionary Object"},
    {TXL_RT_DICTIONARY, "Dictionary Object"},
    {TXL_RT_GROUP, "Group Object"},
    {TXL_RT_MLINESTYLE, "Mlinestyle Object"},
};

}  // namespace

// The answer is a constant string that the caller must not free, and it is never null: a type
// without a row gives "Unknown", so it can go straight into a message.
const char *txli_DisplayName(txl_RecordType type)
{
  // The family is the upper 16 bits and the member the lower 16: 0x00050002 splits into family 5,
  // member 2. The unsigned casts keep the shift from spreading a sign bit.
  int family = (int)((uint32_t)type >> 16), member = (int)((uint32_t)type & 0xFFFFu);
  /* Entities of either member, and the polyline kinds, go by family. */
  if (family >= TXL_FAM_BLOCK && family != TXL_FAM_DICTIONARY) member = 0;
  // Folds the whole range of polyline kinds onto the one "Polyline" row. This relies on the kinds
  // being numbered consecutively between these two constants.
  if (family >= TXL_FAM_PLINE_3D && family <= TXL_FAM_PLINE_BMESH) family = TXL_FAM_POLYLINE;
  txl_RecordType key = TXL_RT(family, member);
  for (const NameRow &r : kNames)
    if (r.type == key) return r.name;
  return "Unknown";
}

int32_t txli__DimensionDefault(const int32_t first[ZV_DIMS_WORDS])
{
  /* The index comes from the store's reply: read inside the block only. */
  int64_t at = 2 + (int64_t)first[5];
  // Word 5 of the reply is an offset counted from word 2: a 10 there selects first[12]. The sum is
  // formed in 64 bits so that a huge offset cannot wrap round into the block; an index outside it
  // gives 0.
  return at >= 0 && at < ZV_DIMS_WORDS ? first[at] : 0;
}

void txli_InitTables(MSG_ID *status)
{
  *status = 0;
  for (int i = 0; i < TXLI_LTYPE_NAMES; i++) {
    // Clearing first and copying at most TXL_NAME_LEN - 1 bytes keeps each name terminated, since
    // strncpy adds no terminator to a name that fills its limit.
    memset(txli_LineTypeNames[i], 0, TXL_NAME_LEN);
    strncpy(txli_LineTypeNames[i], kLtypes[i].name, TXL_NAME_LEN - 1);
    txli_LineTypeCodes[i] = kLtypes[i].code;
  }
  // A zeroed placement has no offset and an inactive transform, so txli__Place leaves points where
  // they are until an insert sets it up.
  memset(&txli_Placement, 0, sizeof txli_Placement);
  // The reset must come before the assignments below, which set the values that do not start at
  // zero.
  txli_Run = {};
  txli_Run.tolerance = TXLI_TOL;
  txli_Run.tolerance_single = (float)TXLI_TOL;
  // One word and four bytes per real match the single-precision reals that txli__PutReal stores.
  txli_Run.words_per_real = 1;
  txli_Run.bytes_per_real = 4;
  txli_Run.word_count2 = 1;
  txli_Run.attribute_display = 1;
  // Starts as the identity: entry i holds i.
  for (int i = 0; i < 10; i++) txli_Values[i] = i;
  // The copy below takes its length from the destination, so the build must stop if the
  // translator's colour table ever has a different size.
  static_assert(sizeof txli_ColourMap == sizeof txl_KavroColourOf);
  memcpy(txli_ColourMap, txl_KavroColourOf, sizeof txli_ColourMap);
  memcpy(txli_ItemTypes, kItemTypes, sizeof txli_ItemTypes);

  int32_t query[ZV_ENV_WORDS] = {2};
  *status = (MSG_ID)zvacc_PreDimensionQuery(2, query, 176);
  // A failed query ends the set-up here. The tables and run values are already filled, but the
  // overlays, the frozen list and the dimension style are not yet cleared and the text handlers
  // not yet set, so the caller must not go on with a nonzero status.
  if (*status != 0) return;
  // Zeroed because the result of the call below is ignored: if it fills in nothing, the offset is
  // 0, first[2] is read and the default becomes 0.
  int32_t first[ZV_DIMS_WORDS] = {0}, second[ZV_DIMS_WORDS] = {0};
  (void)ZV_budims(2, first, second, 1212);
  txli_Run.dim_default = txli__DimensionDefault(first);

  txli_D.overlays.clear();
  txli__ForgetFrozen();
  txli_Placement.frozen_insert = 0;
  // No dimension style is current until the drawing being read supplies one.
  txli_D.current_dimstyle = MDA_NULL_PTR;
  txli_SetTextHandlers();
}
