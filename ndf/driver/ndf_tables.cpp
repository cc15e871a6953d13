/*
** ndf_tables.cpp -- the run's settings and the conversion tables: their
** reset, the "ndf_mapping" rows that fill them, and the defaults of the
** entries no row filled.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"

#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>

// Holds the run's settings and the tables that map colours, thicknesses, line types and line
// styles between the two systems. ndf_InitTranslationSettings must come first, as it marks every
// table entry unset with -1. ndf_LoadConversionTables then takes one mapping row per call and
// stores only into entries still negative, and ndf_FillUnsetTables puts defaults into gaps
// afterwards; run earlier, it would block the rows from those entries. The direction has to be the
// same throughout, because it decides which system's code is the index and which is the value.
ndf_SettingsRec ndf_Settings = {
    0, "", "", "", "", 0, 0, 0, 0, 0, 3.14159265358979323846, 0.00001, 0.000001, 32766, 6, " "};

// The index is the count of reals, 0 to 6. Each real consumes two arguments, an int precision and
// then the double, and the leading text is padded or cut to ten characters.
const char *const ndf_RecordFormats[7] = {
    "%-10.10s",
    "%-10.10s%22.*E",
    "%-10.10s%22.*E %22.*E",
    "%-10.10s%22.*E %22.*E %22.*E",
    "%-10.10s%22.*E %22.*E %22.*E %22.*E",
    "%-10.10s%22.*E %22.*E %22.*E %22.*E %22.*E",
    "%-10.10s%22.*E %22.*E %22.*E %22.*E %22.*E %22.*E",
};

int16_t ndf_ColourTable[NDF_COLOURS];
int16_t ndf_ThicknessTable[NDF_TABLE];
// Column 0 holds a line type's value whatever the thickness; the columns from 1 on are indexed by
// thickness.
int16_t ndf_LineTypeTable[NDF_TABLE][NDF_TABLE + 1];
int16_t ndf_LineTypeThickness[NDF_TABLE];
int16_t ndf_StyleLineType[NDF_TABLE];
int16_t ndf_StyleThickness[NDF_TABLE];

const int16_t ndf_LineTypeCodes[NDF_LINE_TYPES] = {0, 1, 2, 10, 11, 21, 31, 100, 40};

const char *const ndf_LineStyleNames[NDF_LINE_STYLES] = {
    "SLD ", "DSH1", "DSH2", "DSH3", "DSH4", "DSH5", "DSH6", "PL1 ", "PL2 ", "PL3 ",
    "CL1 ", "CL2 ", "CL3 ", "CL4 ", "CL5 ", "SBK1", "SBK2", "MTCH", "STCH"};

// The codes are not in ascending order (100 is at 7, 40 at 8), hence the linear search. An unknown
// code gives 0, the same result as code 0.
int ndf_LineTypeIndex(int code) {
  for (int i = 0; i < NDF_LINE_TYPES; i++)
    if (ndf_LineTypeCodes[i] == code) return i;
  return 0;
}

static void ndf__Fill(int16_t *t, size_t n, int16_t v) {
  for (size_t i = 0; i < n; i++) t[i] = v;
}

void ndf_InitTranslationSettings(int16_t direction) {
  ndf_SettingsRec &s = ndf_Settings;
  s.direction = direction;
  s.pi = acos(-1.0);
  s.tolerance = 0.00001;
  s.fine_tolerance = 0.000001;
  s.number_limit = 32766;
  s.precision = 6;
  s.separator = " ";
  s.layer_transfer = s.symbol_transfer = s.attribute_transfer = 0;
  s.thickness_by_colour = s.overwrite = 0;
  ndf__Fill(ndf_ColourTable, NDF_COLOURS, -1);
  ndf__Fill(ndf_ThicknessTable, NDF_TABLE, -1);
  ndf__Fill(&ndf_LineTypeTable[0][0], (size_t)NDF_TABLE * (NDF_TABLE + 1), -1);
  ndf__Fill(ndf_LineTypeThickness, NDF_TABLE, -1);
  ndf__Fill(ndf_StyleLineType, NDF_TABLE, -1);
  ndf__Fill(ndf_StyleThickness, NDF_TABLE, -1);
}

void ndf_FillUnsetTables(int16_t direction) {
  for (int16_t &v : ndf_ColourTable)
    if (v < 0) v = 0;
  int16_t *ones[] = {ndf_ThicknessTable, ndf_LineTypeThickness, ndf_StyleLineType,
                     ndf_StyleThickness};
  for (int16_t *t : ones)
    for (int i = 0; i < NDF_TABLE; i++)
      if (t[i] < 0) t[i] = 1;
  // In direction 1 the gaps of this table stay negative.
  if (direction == 2)
    for (int r = 0; r < NDF_TABLE; r++)
      for (int c = 0; c < NDF_TABLE; c++)
        if (ndf_LineTypeTable[r][c] < 0) ndf_LineTypeTable[r][c] = 1;
}

/* A decimal integer, blanks around it allowed: 0, or 1 when it is not one. */
static int ndf__WholeNumber(const std::string &text, long *value) {
  const char *s = text.c_str();
  char *end = nullptr;
  errno = 0;
  long v = strtol(s, &end, 10);
  // No digits were consumed, so empty or blank text is refused; "5 " passes and "5x" fails below.
  if (end == s) return 1;
  while (*end == ' ' || *end == '\t') end++;
  if (*end) return 1;
  /* Beyond 32 bits it is out of every range; the message shows the bound. */
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *value = v;
  return 0;
}

typedef struct ndf__Bound {
  int slot;          /* which of values 2-4 (1, 2, 3) */
  long low, high;
  const char *label;
} ndf__Bound;

// The first row to fill an entry wins; later rows for it change nothing.
static void ndf__Set(int16_t *entry, long v) {
  if (*entry < 0) *entry = (int16_t)v;
}

// Only the first three characters choose the row kind, all lower or all upper case. Nothing is
// stored until all three values have passed, so a refused row leaves the tables unchanged.
int ndf_LoadConversionTables(const std::string values[4], int16_t direction) {
  std::string kind = values[0].substr(0, 3);
  int row = kind == "col" || kind == "COL" ? 0 : kind == "lnt" || kind == "LNT" ? 1
          : kind == "lst" || kind == "LST" ? 2 : -1;
  if (row < 0) return 0;                               /* other rows: ignored */
  /* Values are tested in this order; the first one out of range counts. */
  static const ndf__Bound bounds[3][3] = {
      {{1, 0, 128, "Catia color"}, {2, 1, 6, "Catia thickness"}, {3, 0, 120, "Zelvar color"}},
      {{1, 1, 32, "Catia linetype"}, {3, 0, 8, "Zelvar linetype"}, {2, 1, 6, "Catia Thickness"}},
      {{1, 1, 32, "Catia Linetype"}, {3, 0, 18, "Zelvar Linestyle"}, {2, 1, 6, "Catia Thickness"}}};
  long v[4] = {0, 0, 0, 0};
  for (const ndf__Bound &b : bounds[row]) {
    if (ndf__WholeNumber(values[b.slot], &v[b.slot])) {
      ndf_MessageArgs.texts[0] = b.label;
      ndf_MessageArgs.texts[1] = values[b.slot];
      ndf_ReportMessage(NDF_MSG_NOT_A_NUMBER);
      return 1;
    }
    if (v[b.slot] < b.low || v[b.slot] > b.high) {
      ndf_MessageArgs.texts[0] = b.label;
      ndf_MessageArgs.ints[0] = (int32_t)v[b.slot];
      ndf_ReportMessage("030001");
      return 1;
    }
  }
  long catia = v[1], thick = v[2], kavro = v[3];
  if (row == 0) {
    // With values 5, 3, 12, direction 1 sets colour[5] and thickness[3] to 12; otherwise
    // colour[12] becomes 5 and thickness[12] becomes 3.
    if (direction == 1) {
      ndf__Set(&ndf_ColourTable[catia], kavro);
      ndf__Set(&ndf_ThicknessTable[thick], kavro);
    } else {
      ndf__Set(&ndf_ColourTable[kavro], catia);
      ndf__Set(&ndf_ThicknessTable[kavro], thick);
    }
  } else if (row == 1) {
    if (direction == 1) {
      // Rows 4, 2, 3 and then 4, 5, 1 leave [4][0] = 3, [4][2] = 3 and [4][5] = 1.
      ndf__Set(&ndf_LineTypeTable[catia][0], kavro);
      ndf__Set(&ndf_LineTypeTable[catia][thick], kavro);
    } else {
      ndf__Set(&ndf_LineTypeTable[kavro][0], catia);
      ndf__Set(&ndf_LineTypeThickness[kavro], thick);
    }
  } else {
    if (direction == 1) {
      // Styles share this table with line types, so 1000 keeps them apart: style 7 is stored as
      // 1007, line type 7 as 7.
      ndf__Set(&ndf_LineTypeTable[catia][0], 1000 + kavro);
      ndf__Set(&ndf_LineTypeTable[catia][thick], 1000 + kavro);
    } else {
      ndf__Set(&ndf_StyleLineType[kavro], catia);
      ndf__Set(&ndf_StyleThickness[kavro], thick);
    }
  }
  return 0;
}
