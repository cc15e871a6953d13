/*
** dwgx_fields.h -- the fields of the DWG table records (LTYPE, LAYER,
** STYLE, VIEW, UCS, VPORT, APPID, DIMSTYLE): one table per kind that names
** each field of the drawing database's entry and of the library's record
** and how its value travels.  The save (dwgx_table.h) walks a kind's table
** from the entry to the record, the load (dwgx_rtab_tables.cpp) the same
** table the other way, so the two directions cannot drift apart.
**
** What every kind shares (name, flags, external-reference index, skip
** mark) is each direction's frame; what a table cannot say (a line type's
** elements, a layer's line type and a dimension style's text style, a text
** style's number, a viewport's number) stays with each kind's own fill.
*/
#ifndef ZV_DWG_DWGX_FIELDS_H
#define ZV_DWG_DWGX_FIELDS_H

#include <cstddef>
#include <cstdint>

#include "dwg/dwgx_int.h"

/* How a field's value travels. */
enum {
  DWGX_TF_INT,     /* 32 bits in the database; the library's 16 or 8, cut to them
                   ** on the way out and read back signed */
  DWGX_TF_REAL,    /* doubles, as many as the field holds (points too) */
  DWGX_TF_ANGLE,   /* degrees in the database, radians in the library */
  DWGX_TF_TEXT,    /* cut to the other side's field with a warning */
  DWGX_TF_KINDS
};

/* One field: its name in messages, kind, whether drawings before release
** 13 lack it (the load then gives it older, a new drawing's value), and
** its place and size on both sides. */
typedef struct dwgx_TableField {
  const char *name;
  uint8_t kind;
  uint8_t since13;
  int16_t older;
  uint16_t db, db_size;
  uint16_t lib, lib_size;
} dwgx_TableField;

typedef struct dwgx_TableFields {
  const dwgx_TableField *field;
  size_t count;
} dwgx_TableFields;

/* The fields of each kind by its TXL_TBL_* number (none for the others). */
extern const dwgx_TableFields dwgx__TableFields[TXL_TBL_DIMSTYLE + 1];

/* A kind's fields of a database entry into a library record. */
void dwgx__PutTableFields(int member, const void *entry, void *record);
/* The other way: kind names the entry in messages ("LAYER entry"), of the
** record's handle; an older drawing (release13 0) gives the fields it
** lacks their older value. */
void dwgx__GetTableFields(int member, const void *record, void *entry, const char *kind,
                          const dwg_Handle *of, int release13);

#endif
