/*
** ddb_types.cpp -- the record types of the drawing database: DXF names,
** the save list each goes into and what each record is.
*/
#include "drawingdb/ddb.h"

// Describes each record type in one constant table and answers two questions about a type id:
// which row describes it, and whether it is an entity. An id carries its family in the upper 16
// bits and its member in the lower 16. The look-up first folds the variants of an entity family
// onto member 0, then bisects the table; the entity test works from the id's two halves alone and
// never reads the table.
#define E(fam, mem, name, list, owner, v13, what) \
  { TXL_RT(fam, mem), name, list, owner, v13, what }
/* An entity family: one row, found for member 0 and 1 alike. */
#define ENT(fam, name, v13, what) E(fam, 0, name, TXL_SAVE_ENTITIES, 0, v13, what)
// These families differ in type id but share one DXF name, so the name alone does not tell which
// kind of polyline a record is.
#define PLINE(fam, what) E(fam, 0, "POLYLINE", TXL_SAVE_ENTITIES, 0, 0, what)

// Rows must stand in ascending order of type id, family first and then member, because
// txl_FindRecordType bisects them; a row out of place could make itself or others unfindable.
// Table member 7 has no matching TXL_FAM_ENTRY row, so looking up that entry type gives null.
const txl_RecordTypeInfo txl_RecordTypes[] = {
  E(TXL_FAM_HEADER, 0, "", TXL_SAVE_NONE, 0, 0, "drawing header record"),
  E(TXL_FAM_TABLE, 1, "LTYPE", TXL_SAVE_TABLES, 0, 0, "line-type table"),
  E(TXL_FAM_TABLE, 2, "LAYER", TXL_SAVE_TABLES, 0, 0, "layer table"),
  E(TXL_FAM_TABLE, 3, "STYLE", TXL_SAVE_TABLES, 0, 0, "text-style table"),
  E(TXL_FAM_TABLE, 4, "VIEW", TXL_SAVE_TABLES, 0, 0, "view table"),
  E(TXL_FAM_TABLE, 5, "UCS", TXL_SAVE_TABLES, 0, 0, "user coordinate system table"),
  E(TXL_FAM_TABLE, 6, "VPORT", TXL_SAVE_TABLES, 0, 0, "viewport table"),
  E(TXL_FAM_TABLE, 7, "", TXL_SAVE_TABLES, 0, 0, "table without a DXF form"),
  E(TXL_FAM_TABLE, 8, "APPID", TXL_SAVE_TABLES, 0, 0, "application-id table"),
  E(TXL_FAM_TABLE, 9, "DIMSTYLE", TXL_SAVE_TABLES, 0, 0, "dimension-style table"),
  E(TXL_FAM_TABLE, 10, "BLOCK_RECORD", TXL_SAVE_TABLES, 0, 1, "block-record table"),
  E(TXL_FAM_BLOCK, 0, "BLOCK", TXL_SAVE_BLOCKS, 0, 0, "block definition"),
  ENT(TXL_FAM_LINE, "LINE", 0, "line"),
  ENT(TXL_FAM_POINT, "POINT", 0, "point"),
  ENT(TXL_FAM_CIRCLE, "CIRCLE", 0, "circle"),
  ENT(TXL_FAM_ARC, "ARC", 0, "arc"),
  ENT(TXL_FAM_TRACE, "TRACE", 0, "trace"),
  ENT(TXL_FAM_SOLID, "SOLID", 0, "solid"),
  ENT(TXL_FAM_TEXT, "TEXT", 0, "text"),
  ENT(TXL_FAM_SHAPE, "SHAPE", 0, "shape"),
  ENT(TXL_FAM_INSERT, "INSERT", 0, "block reference, owner of its ATTRIBs"),
  ENT(TXL_FAM_POLYLINE, "POLYLINE", 0, "polyline, owner of its VERTEXes"),
  ENT(TXL_FAM_3DLINE, "3DLINE", 0, "3-D line"),
  ENT(TXL_FAM_3DFACE, "3DFACE", 0, "3-D face"),
  ENT(TXL_FAM_DIMENSION, "DIMENSION", 0, "dimension"),
  ENT(TXL_FAM_ELLIPSE, "ELLIPSE", 1, "ellipse"),
  ENT(TXL_FAM_LEADER, "LEADER", 1, "leader"),
  ENT(TXL_FAM_MLINE, "MLINE", 1, "multiline"),
  ENT(TXL_FAM_MTEXT, "MTEXT", 1, "paragraph text"),
  ENT(TXL_FAM_OLEFRAME, "OLEFRAME", 1, "OLE frame"),
  ENT(TXL_FAM_RAY, "RAY", 1, "ray"),
  ENT(TXL_FAM_XLINE, "XLINE", 1, "construction line"),
  ENT(TXL_FAM_SPLINE, "SPLINE", 1, "spline"),
  ENT(TXL_FAM_TOLERANCE, "TOLERANCE", 1, "tolerance"),
  ENT(TXL_FAM_3DSOLID, "3DSOLID", 1, "3-D solid"),
  ENT(TXL_FAM_BODY, "BODY", 1, "body"),
  ENT(TXL_FAM_REGION, "REGION", 1, "region"),
  PLINE(TXL_FAM_PLINE_3D, "3-D polyline"),
  PLINE(TXL_FAM_PLINE_FIT, "curve-fit polyline"),
  PLINE(TXL_FAM_PLINE_SPLINE, "spline-fit polyline"),
  PLINE(TXL_FAM_PLINE_3DSPLINE, "3-D spline-fit polyline"),
  PLINE(TXL_FAM_PLINE_3DBEZIER, "3-D Bezier polyline"),
  PLINE(TXL_FAM_PLINE_MESH, "polygon mesh"),
  PLINE(TXL_FAM_PLINE_PFACE, "polyface mesh"),
  PLINE(TXL_FAM_PLINE_SMESH, "smoothed polygon mesh"),
  PLINE(TXL_FAM_PLINE_BMESH, "Bezier polygon mesh"),
  ENT(TXL_FAM_ATTDEF, "ATTDEF", 0, "attribute definition"),
  E(TXL_FAM_ATTRIB, 0, "ATTRIB", TXL_SAVE_ENTITIES, 1, 0, "attribute of an INSERT"),
  E(TXL_FAM_VERTEX, 0, "VERTEX", TXL_SAVE_ENTITIES, 1, 0, "vertex of a POLYLINE"),
  ENT(TXL_FAM_VIEWPORT, "VIEWPORT", 0, "viewport entity"),
  E(TXL_FAM_DICTIONARY, 1, "DICTIONARY", TXL_SAVE_OBJECTS, 0, 1, "root dictionary"),
  E(TXL_FAM_DICTIONARY, 2, "DICTIONARY", TXL_SAVE_OBJECTS, 0, 1, "dictionary"),
  E(TXL_FAM_GROUP, 0, "GROUP", TXL_SAVE_OBJECTS, 0, 1, "group"),
  E(TXL_FAM_MLINESTYLE, 0, "MLINESTYLE", TXL_SAVE_OBJECTS, 0, 1, "multiline style"),
  E(TXL_FAM_CLASS, 0, "", TXL_SAVE_NONE, 0, 0, "class record kept from a read file"),
  E(TXL_FAM_ENTRY, 1, "LTYPE", TXL_SAVE_OWNER, 1, 0, "line type"),
  E(TXL_FAM_ENTRY, 2, "LAYER", TXL_SAVE_OWNER, 1, 0, "layer"),
  E(TXL_FAM_ENTRY, 3, "STYLE", TXL_SAVE_OWNER, 1, 0, "text style"),
  E(TXL_FAM_ENTRY, 4, "VIEW", TXL_SAVE_OWNER, 1, 0, "view"),
  E(TXL_FAM_ENTRY, 5, "UCS", TXL_SAVE_OWNER, 1, 0, "user coordinate system"),
  E(TXL_FAM_ENTRY, 6, "VPORT", TXL_SAVE_OWNER, 1, 0, "viewport"),
  E(TXL_FAM_ENTRY, 8, "APPID", TXL_SAVE_OWNER, 1, 0, "application id"),
  E(TXL_FAM_ENTRY, 9, "DIMSTYLE", TXL_SAVE_OWNER, 1, 0, "dimension style"),
  E(TXL_FAM_ENTRY, 10, "BLOCK_RECORD", TXL_SAVE_OWNER, 1, 1, "block record"),
};

const int txl_RecordTypeCount = (int)(sizeof txl_RecordTypes / sizeof txl_RecordTypes[0]);

/* Entity families whose members 0 and 1 share one row. */
static int IsEntityFamily(int fam)
{
  // The range test takes in every family number from LINE to PLINE_BMESH, so a family numbered
  // between them counts as an entity without being named here. BLOCK counts too, although its row
  // goes to the blocks list.
  return fam == TXL_FAM_BLOCK || (fam >= TXL_FAM_LINE && fam <= TXL_FAM_PLINE_BMESH) ||
         fam == TXL_FAM_ATTDEF || fam == TXL_FAM_ATTRIB || fam == TXL_FAM_VERTEX ||
         fam == TXL_FAM_VIEWPORT;
}

const txl_RecordTypeInfo *txl_FindRecordType(txl_RecordType type)
{
  int fam = (int)(type >> 16), mem = (int)(type & 0xFFFFu);
  if (IsEntityFamily(fam)) {
    // Only these variants fold onto the shared row: a thick LINE is looked up as
    // TXL_RT(TXL_FAM_LINE, 0). The input variant folds for POLYLINE alone; another member keeps
    // its number and finds no row.
    if (mem == TXL_VARIANT_THICK || (fam == TXL_FAM_POLYLINE && mem == TXL_VARIANT_PLINE_INPUT))
      mem = 0;
    type = TXL_RT(fam, mem);
  }
  // With 64 rows the first probe is index 31, the XLINE row, and at most seven probes settle a
  // search.
  int lo = 0, hi = txl_RecordTypeCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (txl_RecordTypes[mid].type == type) return &txl_RecordTypes[mid];
    if (txl_RecordTypes[mid].type < type) lo = mid + 1;
    else hi = mid - 1;
  }
  // Callers must be ready for null, the answer for an id without a row.
  return nullptr;
}

// Accepts member 0 or 1 of an entity family, plus the input variant of POLYLINE. A new variant has
// to be added both here and to the folding in txl_FindRecordType, or the two will disagree about
// it.
int txl_IsEntityType(txl_RecordType type)
{
  int fam = (int)(type >> 16), mem = (int)(type & 0xFFFFu);
  if (!IsEntityFamily(fam)) return 0;
  return mem == 0 || mem == 1 || (fam == TXL_FAM_POLYLINE && mem == TXL_VARIANT_PLINE_INPUT);
}
