/*
** ddf_fixtures.h -- definitions shared by the data-definition tests, each
** with a C struct of the same members in the same order: the definition's
** layout must be the compiler's.
*/
#ifndef ZV_TOOLKIT_DDF_TESTS_FIXTURES_H
#define ZV_TOOLKIT_DDF_TESTS_FIXTURES_H

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda_mblock.h"

/* The drawing list's definition, as the translator writes it. */
static const DDF_SRC trans_rows[] = {
    ddf_Type(0x20000, "config_file", "Configuration file"),
    ddf_Field(DDF_VSTRING, "config_file_name", "Name of the configuration file"),
    ddf_Type(0x10000, "translations", "Zelvar Translations"),
    ddf_StructVar("trans_list", "List of translations"),
      ddf_Field(DDF_VSTRING, "drive", "Drive"),
      ddf_Field(DDF_VSTRING, "group", "Group"),
      ddf_Field(DDF_VSTRING, "user", "User"),
      ddf_Field(DDF_VSTRING, "zv_dwg", "Drafting model name"),
      ddf_Field(DDF_VSTRING, "dxf_file", "Drawing file name"),
    ddf_End(),
    ddf_Type(0x30000, "direction_trans", "Direction"),
    ddf_Field(DDF_VSTRING, "dir", "Direction"),
    ddf_Field(DDF_VSTRING, "logfile", "Log file"),
    ddf_Field(DDF_VSTRING, "overwrite", "Overwrite"),
    ddf_Field(DDF_VSTRING, "file_type", "File type"),
};

/* Five string pointers and nothing else, so with 8-byte pointers one element takes 40 bytes, the
   figure the descriptor dump prints as the element size of trans_list. */
struct TransPair {
  char *drive, *group, *user, *zv_dwg, *dxf_file;
};
/* The 16 bytes of hdr have no row in the definition: the builder puts the first declared field at
   offset 16. With one 8-byte pointer behind them the record is 24 bytes. */
struct Translations {
  int32_t hdr[4];
  TransPair *trans_list;
};
/* The strings follow the header back to back, at 16, 24, 32 and 40 with 8-byte pointers, which is
   where the direction walk expects them. */
struct DirectionTrans {
  int32_t hdr[4];
  char *dir, *logfile, *overwrite, *file_type;
};

/* A type with one field of every kind, nested. */
#define PART_DTF  0x10000u
#define POINT_DTF 0x20000u
#define BAG_DTF   0x30000u
#define GRID_DTF  0x40000u

/* A count or let row must stand above the array that names it as an extent. The types are written
   in ascending id order, so part, point, bag and grid get the indexes 0 to 3, and some tests use
   those indexes and fixed descriptor positions directly; a row inserted here shifts them. */
static const DDF_SRC demo_rows[] = {
    ddf_Type(PART_DTF, "part", "A part"),
    ddf_Field(DDF_SHORT, "id", "Identifier", -5),
    ddf_Field(DDF_CHAR, "kind", "Kind", 'A'),
    ddf_Field(DDF_COUNT, "n", "Number of values"),
    ddf_Let("n2", "Twice n", ddf_Mul("n", 2)),
    ddf_Block(DDF_DOUBLE, "vals", "Values", ddf_Dim("n")),
    ddf_Array(DDF_INT, "grid", "Grid", ddf_Dim(2), ddf_Dim(3)),
    ddf_String("code", 6, "Code"),
    ddf_StructBlock("items", "Items", ddf_Dim("n2")),
      ddf_Field(DDF_COUNT, "m"),
      ddf_Block(DDF_INT, "w", "", ddf_Dim("m")),
      ddf_Field(DDF_PTR, "ref", "Reference"),
    ddf_End(),
    ddf_Union("u", "Int or double"),
      ddf_Field(DDF_INT, "i"),
      ddf_Field(DDF_DOUBLE, "d"),
    ddf_End(),
    ddf_Subent("pos", POINT_DTF, "Position"),
    ddf_Field(DDF_VSTRING, "label", "Label"),

    ddf_Type(POINT_DTF, "point", "A point"),
    ddf_Field(DDF_DOUBLE, "x"),
    ddf_Field(DDF_DOUBLE, "y"),

    ddf_Type(BAG_DTF, "bag", "Sized by their blocks"),
    ddf_VarArray(DDF_INT, "nums", "Numbers"),
    ddf_StructVar("pairs", "Pairs"),
      ddf_Field(DDF_VSTRING, "a"),
      ddf_Field(DDF_VSTRING, "b"),
    ddf_End(),
    ddf_VarArray(DDF_DOUBLE, "pts", "Points", ddf_Dim(3)),

    ddf_Type(GRID_DTF, "grid", "Two dimensions"),
    ddf_Field(DDF_COUNT, "rows"),
    ddf_Block(DDF_DOUBLE, "mesh", "Mesh", ddf_Dim("rows"), ddf_Dim(3)),
    ddf_Field(DDF_LONG, "tag"),
};

/* One element of Part's items. The pointer needs 8-byte alignment, so 4 bytes of padding follow m,
   and the definition has to reproduce them. */
struct Item {
  int32_t m;
  int32_t *w;
  MDA_PTR ref;
};
/* Has no header because it mirrors the type as it lies inside Part. Standing alone, a record of
   that type is 16 bytes longer. */
struct Point {
  double x, y;
};
/* With 8-byte pointers the gaps the definition must match are one byte after kind (18 to n at 20),
   four after n2 (24 to vals at 32) and two after code (64 to 70, items at 72). */
struct Part {
  int32_t hdr[4];
  int16_t id;
  char kind;
  int32_t n;
  /* Filled by the walk from the let row as n * 2, so the tests set n alone. */
  int32_t n2;
  double *vals;
  int32_t grid[2][3];
  char code[6];
  Item *items;
  struct {
    /* Selects the member by a zero-based index: 0 walks i, 1 walks d. The double pushes the
       members to 8 bytes past the start of u. */
    int16_t sel;
    union {
      int32_t i;
      double d;
    };
  } u;
  Point pos;
  char *label;
};
struct Pair {
  char *a, *b;
};
/* Holds no counts. The number of elements comes from the block behind each pointer, and a null
   pointer means none. */
struct Bag {
  int32_t hdr[4];
  int32_t *nums;
  Pair *pairs;
  double **pts;
};
struct Grid {
  int32_t hdr[4];
  int32_t rows;
  double **mesh;
  int32_t tag;
};

/* One call of a visitor, as text: "count type where". */
extern std::vector<std::string> visits;
/* The record must be the start of an allocated memory block, since its size is read from the block
   header just before it. */
std::string where(void *record, void *addr);
/* What ddf_PrintField prints for a record of a type. */
std::string printed(const DDF *ddf, int type_index, void *record);

#endif
