/*
** txlo_geom_int.h -- helpers shared by the geometry handlers, the record
** builders and the table builders of the output direction.
*/
#ifndef ZV_SRC_OUTPUT_TXLO_GEOM_INT_H
#define ZV_SRC_OUTPUT_TXLO_GEOM_INT_H

#include <cstdio>
#include <cstring>
#include <numbers>

#include "output/txlo_geom.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

#define TXLO_DEG_PER_RAD (180.0 / std::numbers::pi)
#define TXLO_RAD_PER_DEG (std::numbers::pi / 180.0)

/* Prints a failure of the entity database now: the message it issued
** (queued with its arguments) when there is one, else the id itself. */
void txlo__PrintFailure(MSG_ID st);

/* Prints an entity-database failure at once at level fatal and answers
** the drawing-database status. */
static inline MSG_ID txlo__DbFailure(MSG_ID st)
{
  txlo__PrintFailure(st);
  return TXLO_ST_DATABASE;
}

/* Copies a name of at most 31 characters into a 32-byte field. */
static inline void txlo__SetName(char *field, const char *name)
{
  size_t n = strnlen(name, TXL_NAME_LEN - 1);
  memcpy(field, name, n);
  memset(field + n, 0, TXL_NAME_LEN - n);
}

/* Reset header, then layer, line type and colour of a line style and pen;
** the values also become the element's current header set. */
void txlo__FillHeader(txl_EntityHeader *eh, int32_t line_style, int32_t pen);

/* Header defaults, then line type, layer and colour of the polyline attributes
** by the policy. */
void txlo__AttrHeader(txl_EntityHeader *eh, const txlo_Attributes *attr);

/* A new record of the type in the drawing database; 0 or 20 (printed). */
MSG_ID txlo__NewRecord(int model, DTF type, void **record);
/* Gives a record its pointer and appends it to list (when given); on a
** refused pointer the record is freed.  0 or 20 (printed). */
MSG_ID txlo__Publish(void *record, txlo_Records *list, MDA_PTR *out);

/* A table record of kind `kind` named `name` with room for count entry
** pointers; 0 or 20 (printed). */
MSG_ID txlo__NewTable(int kind, const char *name, int32_t count, txl_TableRec **table);
/* A table entry of kind `kind`; 0 or 20 (printed). */
MSG_ID txlo__NewEntry(int kind, const char *name, void **entry);
/* Gives an entry its pointer into slot i of the table; 0 or 20. */
MSG_ID txlo__PublishEntry(txl_TableRec *table, int32_t i, void *entry);
/* Gives the table its own pointer, or frees it when status is not 0. */
MSG_ID txlo__FinishTable(txl_TableRec *table, MSG_ID status);

#endif
