/*
** otab_ltype.cpp -- the fixed line-type table every output drawing gets:
** the four standard DXF line types and the drafting system's own styles,
** so no entity names a line type the file does not define.
*/
#include "output/txlo_geom_int.h"

#include <cmath>

typedef struct txlo_LtypeRow {
  const char *name;
  const char *description;
  int32_t count;
  double elements[8];
} txlo_LtypeRow;

/* The pattern length of every row is the sum of its absolute element
** lengths (computed below), so group 40 always agrees with the 49s. */
static const txlo_LtypeRow txlo__Ltypes[TXLO_LTYPE_COUNT] = {
  {"CONTINUOUS", "Style 1 Solid Line", 0, {0}},
  {"DASHED", "Style 1 Dashed Line", 2, {0.17, -0.13}},
  {"ZVLT_DSH1", "Style 2 Dashed Line 1", 2, {0.04, -0.035}},
  {"ZVLT_DSH2", "Style 2 Dashed Line 2", 2, {0.11, -0.04}},
  {"ZVLT_DSH3", "Style 2 Dashed Line 3", 2, {0.15, -0.05}},
  {"ZVLT_DSH4", "Style 2 Dashed Line 4", 2, {0.28, -0.08}},
  {"ZVLT_DSH5", "Style 2 Dashed Line 5", 2, {0.39, -0.08}},
  {"ZVLT_DSH6", "Style 2 Dashed Line 6", 2, {0.81, -0.09}},
  {"CENTER", "Style 1 Center Line", 4, {0.4, -0.1, 0.1, -0.1}},
  {"ZVLT_CL1", "Style 2 Center Line 1", 4, {0.45, -0.06, 0.13, -0.06}},
  {"ZVLT_CL2", "Style 2 Center Line 2", 4, {1.01, -0.06, 0.11, -0.06}},
  {"ZVLT_CL3", "Style 2 Center Line 3", 4, {0.98, -0.06, 0.1, -0.06}},
  {"ZVLT_CL4", "Style 2 Center Line 4", 4, {1.93, -0.07, 0.13, -0.07}},
  {"ZVLT_CL5", "Style 2 Center Line 5", 4, {1.88, -0.07, 0.18, -0.07}},
  {"PHANTOM", "Style 1 Phantom Line", 6, {0.5, -0.1, 0.1, -0.1, 0.1, -0.1}},
  {"ZVLT_PL1", "Style 2 Phantom Line 1", 6, {0.6, -0.08, 0.08, -0.08, 0.08, -0.08}},
  {"ZVLT_PL2", "Style 2 Phantom Line 2", 6, {0.6, -0.08, 0.12, -0.08, 0.12, -0.08}},
  {"ZVLT_PL3", "Style 2 Phantom Line 3", 6, {1.44, -0.08, 0.16, -0.08, 0.16, -0.08}},
  {"ZVLT_SBK1", "Style 2 Set Back Line 1", 8, {2.08, -0.08, 0.1, -0.08, 0.1, -0.08, 0.1, -0.8}},
  {"ZVLT_SBK2", "Style 2 Set Back Line 2", 8, {3.0, -0.8, 0.13, -0.08, 0.13, -0.08, 0.13, -0.8}},
  {"ZVLT_STCH", "Style 2 Stitch Line", 2, {0.0, -0.25}},
  {"ZVLT_MTCH", "Style 2 Match Line", 6, {1.44, -0.8, 0.16, -0.08, 0.16, -0.08}},
};

/* Rounded to the table's two to three decimals, so that a sum like
** 0.17 + 0.13 is stored as 0.3 and not 0.30000000000000004. */
static double txlo__PatternLength(const txlo_LtypeRow *row)
{
  double sum = 0.0;
  for (int32_t i = 0; i < row->count; i++) sum += std::fabs(row->elements[i]);
  return std::round(sum * 1e6) / 1e6;
}

void txlo_BuildLtypeTable(MSG_ID *status)
{
  txl_TableRec *table = nullptr;
  *status = txlo__NewTable(TXL_TBL_LTYPE, "LTYPE", TXLO_LTYPE_COUNT, &table);
  for (int32_t i = 0; i < TXLO_LTYPE_COUNT && *status == 0; i++) {
    const txlo_LtypeRow *row = &txlo__Ltypes[i];
    void *data = nullptr;
    *status = txlo__NewEntry(TXL_TBL_LTYPE, row->name, &data);
    if (*status) break;
    txl_LtypeEntry *e = (txl_LtypeEntry *)data;
    e->flags = 64;
    snprintf(e->description, sizeof e->description, "%s", row->description);
    e->alignment = 'A';
    e->dash_count = row->count;
    e->pattern_length = txlo__PatternLength(row);
    if (row->count > 0) {
      MSG_ID st = mda_AllocMemory(0, e, (uint32_t)row->count * (uint32_t)sizeof(double),
                                  &e->dash_lengths);
      if (st) {
        mda_FreeMemory(0, e);
        *status = txlo__DbFailure(st);
        break;
      }
      memcpy(e->dash_lengths, row->elements, (size_t)row->count * sizeof(double));
    }
    *status = txlo__PublishEntry(table, i, e);
  }
  *status = txlo__FinishTable(table, *status);
}
