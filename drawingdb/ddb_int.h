/*
** ddb_int.h -- internals of the drawing database: the field lists from
** which the drawing data definition is built.
**
** Every record type is described once, as a list of fields in record
** order with their definition type codes, offsets and sizes taken from the
** structs of ddb.h (offsetof/sizeof), so the definition can never drift
** from the C layout.  Arrays kept in memory blocks name the field that
** holds their element count; structure arrays list their members between
** a DDB_STRUCT row and a DDB_ENDSTRUCT row.
*/
#ifndef ZV_DRAWINGDB_DDB_INT_H
#define ZV_DRAWINGDB_DDB_INT_H

#include "drawingdb/ddb.h"

/* Definition type codes (the data-definition type table's rows). */
enum {
  DDB_SHORT = 1,
  DDB_INT = 2,
  DDB_LONG = 3,
  DDB_DOUBLE = 5,
  DDB_CHAR = 6,
  DDB_FSTRING = 7,
  DDB_VSTRING = 8,
  DDB_STRUCT = 11,
  DDB_ENDSTRUCT = 12,
  DDB_ENDENT = 19
};

/* Where a field's elements lie. */
enum {
  DDB_IN_RECORD = 0,   /* in the record (scalars, fixed arrays, texts) */
  DDB_IN_BLOCK = 1     /* in a memory block the field points to */
};

typedef struct ddb_Field {
  const char *name;        /* field name; null for DDB_ENDSTRUCT rows */
  uint8_t type;            /* DDB_* type code */
  uint8_t where;           /* DDB_IN_RECORD or DDB_IN_BLOCK */
  int16_t count;           /* elements in the record (text: its length) */
  int32_t offset;          /* from the record start (members: element) */
  int32_t size;            /* bytes in the record (block: the pointer) */
  int32_t elem_size;       /* bytes of one block element (struct: all) */
  int16_t per_elem;        /* block arrays: values per element (points 3) */
  const char *count_field; /* block arrays: the field holding the count */
} ddb_Field;

typedef struct ddb_TypeDef {
  txl_RecordType type;
  const char *name;        /* entity-type name in the definition */
  int32_t size;            /* record size, header included */
  const ddb_Field *fields; /* ends with a DDB_ENDENT row */
} ddb_TypeDef;

/* The drawing definition's types, ascending by type id. */
extern const ddb_TypeDef ddb__Types[];
extern const int ddb__TypeCount;

/* The description of a type, or null. */
const ddb_TypeDef *ddb__FindTypeDef(txl_RecordType type);

#endif
