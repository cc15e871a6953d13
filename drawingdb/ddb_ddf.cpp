/*
** ddb_ddf.cpp -- builds the drawing data definition from the field lists
** of ddb_def.cpp.
**
** The definition module lays fields out at their natural alignment; where
** a struct of ddb.h leaves room that alignment alone would not (a spare
** byte before a name), a char filler ("spare1", "spare2" ... in each type) keeps the two layouts
** equal.  Fields that other fields take their element counts from become
** count fields.
*/
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "drawingdb/ddb_int.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/msg/msg.h"

const DDF *txl_DrawingDdf = nullptr;

static int ddb__Align(const ddb_Field *f)
{
  if (f->where == DDB_IN_BLOCK) return (int)sizeof(void *);
  switch (f->type) {
  case DDB_DOUBLE: return 8;
  case DDB_VSTRING: return (int)sizeof(char *);
  case DDB_SHORT: return 2;
  case DDB_CHAR: case DDB_FSTRING: return 1;
  default: return 4;
  }
}

/* The names that arrays of this list (and of its structures) count by. */
static void ddb__CountNames(const ddb_Field *f, std::set<std::string> &names)
{
  for (; f->type != DDB_ENDENT; f++)
    if (f->count_field) names.insert(f->count_field);
}

/* Rows for the fields from f up to the end of its sequence (ENDSTRUCT or
** ENDENT); f is left on that end row. */
/* Names of the fillers, kept until the definition has copied them. */
struct ddb__Build {
  std::vector<DDF_SRC> rows;
  std::deque<std::string> names;
  int spares = 0;
};

static void ddb__Rows(const ddb_Field *&f, int32_t pos, const std::set<std::string> &counts,
                      ddb__Build &b)
{
  std::vector<DDF_SRC> &rows = b.rows;
  for (; f->type != DDB_ENDENT && f->type != DDB_ENDSTRUCT; f++) {
    int al = ddb__Align(f);
    int32_t natural = (pos + al - 1) / al * al;
    if (f->offset > natural) {
      b.names.push_back("spare" + std::to_string(++b.spares));
      rows.push_back(ddf_Array(DDF_CHAR, b.names.back().c_str(), "", ddf_Dim((int)(f->offset - pos))));
    }
    pos = f->offset + f->size;
    if (f->type == DDB_STRUCT) {
      rows.push_back(ddf_StructBlock(f->name, "", ddf_Dim(f->count_field)));
      f++;
      ddb__Rows(f, 0, counts, b);
      rows.push_back(ddf_End());
      continue;
    }
    if (f->where == DDB_IN_BLOCK) {
      if (f->type == DDB_FSTRING)
        rows.push_back(ddf_Block(DDF_FSTRING, f->name, "", ddf_Dim(f->count_field),
                                 ddf_Dim((int)f->per_elem)));
      else if (f->per_elem > 1)
        rows.push_back(ddf_Block(f->type, f->name, "", ddf_Mul(f->count_field, (int)f->per_elem)));
      else
        rows.push_back(ddf_Block(f->type, f->name, "", ddf_Dim(f->count_field)));
    } else if (f->type == DDB_FSTRING) {
      rows.push_back(ddf_String(f->name, f->count));
    } else if (f->count > 1) {
      rows.push_back(ddf_Array(f->type, f->name, "", ddf_Dim((int)f->count)));
    } else {
      uint8_t type = counts.count(f->name) ? (uint8_t)DDF_COUNT : f->type;
      rows.push_back(ddf_Field(type, f->name));
    }
  }
}

MSG_ID txl_InitDrawingDdf(int32_t flags)
{
  (void)flags;
  if (txl_DrawingDdf) return 0;
  ddb__Build b;
  std::vector<DDF_SRC> &rows = b.rows;
  for (int i = 0; i < ddb__TypeCount; i++) {
    const ddb_TypeDef &t = ddb__Types[i];
    const txl_RecordTypeInfo *info = txl_FindRecordType(t.type);
    rows.push_back(ddf_Type(t.type, t.name, info ? info->what : ""));
    std::set<std::string> counts;
    ddb__CountNames(t.fields, counts);
    const ddb_Field *f = t.fields;
    b.spares = 0;
    ddb__Rows(f, (int32_t)sizeof(txl_RecordHeader), counts, b);
  }
  const DDF *ddf = nullptr;
  MSG_ID st = ddf_Define("drawing", 1, 0, rows.data(), (int)rows.size(), &ddf);
  if (st) return st;
  txl_DrawingDdf = ddf;
  return 0;
}

void txl_TermDrawingDdf(void)
{
  if (txl_DrawingDdf) ddf_Release(txl_DrawingDdf);
  txl_DrawingDdf = nullptr;
}
