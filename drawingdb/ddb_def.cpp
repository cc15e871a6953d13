/*
** ddb_def.cpp -- the field lists of every drawing-database record type,
** the source of the drawing data definition.
**
** Offsets and sizes come from the structs of ddb.h.  References between
** records are DDB_LONG, never pointer fields (see ddb.h for why).
*/
#include <cstring>

#include "drawingdb/ddb_int.h"

// Describes the memory layout of each drawing record type as constant tables, so that other code
// can walk a record by field name, type, offset and count without knowing its struct. The macros
// build one row per field from the struct itself, and each list ends in ENDENT. A field in a
// memory block names the count field that gives its length. ddb__Types ties a record type to its
// name, size and list, and ddb__FindTypeDef finds that entry by binary search, so the entries must
// stay sorted by type. Nothing here is built or changed at run time.
#define MSZ(T, m)   ((int32_t)sizeof(((T *)0)->m))
// Bytes per value of a field type; FX divides the member size by it to get the value count. A
// member of three doubles gives 24 / 8 = 3. The type must match the member: a double described as
// DDB_INT would give 8 / 4 = 2 values, and an int described as DDB_DOUBLE would give 4 / 8 = 0.
// Types not named here, among them DDB_INT and DDB_LONG, count as 4 bytes. A DDB_VSTRING is
// measured as the pointer, not as its text.
#define TSZ(type)   ((type) == DDB_DOUBLE ? 8 : (type) == DDB_SHORT ? 2 : \
                     ((type) == DDB_CHAR || (type) == DDB_FSTRING) ? 1 : \
                     (type) == DDB_VSTRING ? (int32_t)sizeof(char *) : 4)

/* A field in the record (scalar, fixed array or text). */
#define FX(T, m, type) \
  { #m, type, DDB_IN_RECORD, (int16_t)(MSZ(T, m) / TSZ(type)), (int32_t)offsetof(T, m), \
    MSZ(T, m), 0, 0, nullptr }
/* The same under another name (members of inline sub-structs). */
#define FN(name, T, m, type) \
  { name, type, DDB_IN_RECORD, (int16_t)(MSZ(T, m) / TSZ(type)), (int32_t)offsetof(T, m), \
    MSZ(T, m), 0, 0, nullptr }
/* An array in a memory block: elements of per values of type. */
#define FB(T, m, type, per, cnt) \
  { #m, type, DDB_IN_BLOCK, 1, (int32_t)offsetof(T, m), MSZ(T, m), \
    (type) == DDB_FSTRING ? (per) : TSZ(type) * (per), (int16_t)(per), cnt }
/* A structure array in a memory block; its members follow, then END. */
#define FSN(name, T, m, E, cnt) \
  { name, DDB_STRUCT, DDB_IN_BLOCK, 1, (int32_t)offsetof(T, m), MSZ(T, m), \
    (int32_t)sizeof(E), 1, cnt }
// The shorthand for a structure array whose field name equals the member name. FSN is used
// directly where they differ, as in XDATA, where the member path p.xdata.apps appears as "xdata".
#define FS(T, m, E, cnt) FSN(#m, T, m, E, cnt)
// Closes the innermost open structure array. Each FS or FSN needs its own END, because without it
// the fields that follow would be taken as members of the array element, with offsets from the
// wrong struct.
#define END  { nullptr, DDB_ENDSTRUCT, DDB_IN_RECORD, 0, 0, 0, 0, 0, nullptr }
// Ends a whole field list. The type table keeps only a pointer to the list and no length, so this
// row is the only thing that stops a walk over it. The name is null here and in END, so test the
// type before using the name.
#define ENDENT { nullptr, DDB_ENDENT, DDB_IN_RECORD, 0, 0, 0, 0, 0, nullptr }

/* Extended data: applications, each with its items.  An item's value is
** described by its widest form (three reals). */
#define XDATA(T, m) \
  FN("xdata_count", T, m.count, DDB_INT), \
  FSN("xdata", T, m.apps, txl_XDataApp, "xdata_count"), \
    FX(txl_XDataApp, name, DDB_FSTRING), \
    FX(txl_XDataApp, selector, DDB_INT), \
    FN("item_count", txl_XDataApp, count, DDB_INT), \
    FS(txl_XDataApp, items, txl_XDataItem, "item_count"), \
      FX(txl_XDataItem, code, DDB_INT), \
      FX(txl_XDataItem, kind, DDB_SHORT), \
      FN("value", txl_XDataItem, value.r, DDB_DOUBLE), \
    END, \
  END

/* Handle, start line, common entity header, extended data. */
#define ENTITY_PREFIX(T) \
  FN("handle", T, p.handle, DDB_FSTRING), \
  FN("start_line", T, p.start_line, DDB_LONG), \
  FN("ltype", T, p.eh.ltype, DDB_FSTRING), \
  FN("layer", T, p.eh.layer, DDB_FSTRING), \
  FN("elevation", T, p.eh.elevation, DDB_DOUBLE), \
  FN("thickness", T, p.eh.thickness, DDB_DOUBLE), \
  FN("ltscale", T, p.eh.ltscale, DDB_DOUBLE), \
  FN("colour", T, p.eh.colour, DDB_INT), \
  FN("paperspace", T, p.eh.paperspace, DDB_INT), \
  FN("invisible", T, p.eh.invisible, DDB_INT), \
  FN("extrusion", T, p.eh.extrusion, DDB_DOUBLE), \
  FN("inblock", T, p.eh.inblock, DDB_CHAR), \
  FN("layer_ptr", T, p.eh.layer_ptr, DDB_LONG), \
  FN("ltype_ptr", T, p.eh.ltype_ptr, DDB_LONG), \
  FN("dwg_flags", T, p.eh.dwg_flags, DDB_INT), \
  XDATA(T, p.xdata)

// The start of a non-graphical object: as ENTITY_PREFIX, but without the entity header. It expects
// the common part in a member called p. Like the other prefixes it ends without a comma, so the
// list that uses it supplies one.
#define OBJECT_PREFIX(T) \
  FN("handle", T, p.handle, DDB_FSTRING), \
  FN("start_line", T, p.start_line, DDB_LONG), \
  XDATA(T, p.xdata)

// The start of a symbol table entry. Here the extended data comes first and the handle and name
// last, but row order does not have to follow memory order, since each row carries its own offset.
#define ENTRY_PREFIX(T) \
  XDATA(T, p.xdata), \
  FN("xref_index", T, p.xref_index, DDB_SHORT), \
  FN("end_skip", T, p.end_skip, DDB_CHAR), \
  FN("handle", T, p.handle, DDB_FSTRING), \
  FN("name", T, p.name, DDB_FSTRING)

/* ---------------------------------------------------------------- */

static const ddb_Field HeaderFields[] = {
#define TXL_HDR_I(n, v)         FX(txl_DrawingHeader, n, DDB_INT),
#define TXL_HDR_D(n, v)         FX(txl_DrawingHeader, n, DDB_DOUBLE),
#define TXL_HDR_P2(n, x, y)     FX(txl_DrawingHeader, n, DDB_DOUBLE),
#define TXL_HDR_P3(n, x, y, z)  FX(txl_DrawingHeader, n, DDB_DOUBLE),
#define TXL_HDR_T(n, len, t)    FX(txl_DrawingHeader, n, DDB_FSTRING),
/* A date: four words, day and fraction first; the reader copies the whole
** 16 bytes from its two-part value, whose unused rest is zero. */
#define TXL_HDR_DATE(n) \
  { #n, DDB_LONG, DDB_IN_RECORD, 4, (int32_t)offsetof(txl_DrawingHeader, n), 16, 0, 0, nullptr },
#include "drawingdb/ddb_header_fields.h"
#undef TXL_HDR_I
#undef TXL_HDR_D
#undef TXL_HDR_P2
#undef TXL_HDR_P3
#undef TXL_HDR_T
#undef TXL_HDR_DATE
  ENDENT
};

// One list serves all the symbol tables; they differ only by the member number in ddb__Types. The
// handle and extended data sit directly in this struct and not under p, so OBJECT_PREFIX cannot be
// used. The entries are references of 4 bytes each, so a count of 5 means a block of 20 bytes.
static const ddb_Field TableFields[] = {
  FX(txl_TableRec, handle, DDB_FSTRING),
  FX(txl_TableRec, start_line, DDB_LONG),
  XDATA(txl_TableRec, xdata),
  FX(txl_TableRec, name, DDB_FSTRING),
  FX(txl_TableRec, count, DDB_INT),
  FB(txl_TableRec, entries, DDB_LONG, 1, "count"),
  ENDENT
};

// Two arrays, dash_lengths and dash_kinds, run in parallel on the one dash_count, so both blocks
// must hold that many elements: 4 dashes take 32 bytes of lengths and 16 of kinds. The complex
// elements have a count of their own and need not match the dashes in number.
static const ddb_Field LtypeFields[] = {
  ENTRY_PREFIX(txl_LtypeEntry),
  FX(txl_LtypeEntry, flags, DDB_INT),
  FX(txl_LtypeEntry, description, DDB_FSTRING),
  FX(txl_LtypeEntry, alignment, DDB_INT),
  FX(txl_LtypeEntry, dash_count, DDB_INT),
  FX(txl_LtypeEntry, pattern_length, DDB_DOUBLE),
  FB(txl_LtypeEntry, dash_lengths, DDB_DOUBLE, 1, "dash_count"),
  FB(txl_LtypeEntry, dash_kinds, DDB_INT, 1, "dash_count"),
  FX(txl_LtypeEntry, complex_count, DDB_INT),
  FS(txl_LtypeEntry, complex, txl_LtypeElement, "complex_count"),
    FX(txl_LtypeElement, type, DDB_INT),
    FX(txl_LtypeElement, shape, DDB_INT),
    FX(txl_LtypeElement, style, DDB_LONG),
    FX(txl_LtypeElement, scale, DDB_DOUBLE),
    FX(txl_LtypeElement, rotation, DDB_DOUBLE),
    FX(txl_LtypeElement, xoffset, DDB_DOUBLE),
    FX(txl_LtypeElement, yoffset, DDB_DOUBLE),
    FX(txl_LtypeElement, text, DDB_FSTRING),
  END,
  ENDENT
};

// The linetype is held here as text only. An entity header has both the text and an ltype_ptr
// reference, so code that follows references finds none to follow in a layer's own fields.
static const ddb_Field LayerFields[] = {
  ENTRY_PREFIX(txl_LayerEntry),
  FX(txl_LayerEntry, flags, DDB_INT),
  FX(txl_LayerEntry, colour, DDB_INT),
  FX(txl_LayerEntry, ltype, DDB_FSTRING),
  ENDENT
};

// The two fonts are text fields inside the record, and no row of this list is a reference to
// another record.
static const ddb_Field StyleFields[] = {
  ENTRY_PREFIX(txl_StyleEntry),
  FX(txl_StyleEntry, key, DDB_INT),
  FX(txl_StyleEntry, flags, DDB_INT),
  FX(txl_StyleEntry, height, DDB_DOUBLE),
  FX(txl_StyleEntry, width, DDB_DOUBLE),
  FX(txl_StyleEntry, oblique, DDB_DOUBLE),
  FX(txl_StyleEntry, generation, DDB_INT),
  FX(txl_StyleEntry, last_height, DDB_DOUBLE),
  FX(txl_StyleEntry, font, DDB_FSTRING),
  FX(txl_StyleEntry, bigfont, DDB_FSTRING),
  ENDENT
};

// The rows do not say how many coordinates a point has. FX works that out from the member, so a
// centre of two doubles gives 16 / 8 = 2 and a target of three gives 24 / 8 = 3, and resizing a
// member needs no edit here.
static const ddb_Field ViewFields[] = {
  ENTRY_PREFIX(txl_ViewEntry),
  FX(txl_ViewEntry, flags, DDB_INT),
  FX(txl_ViewEntry, height, DDB_DOUBLE),
  FX(txl_ViewEntry, width, DDB_DOUBLE),
  FX(txl_ViewEntry, centre, DDB_DOUBLE),
  FX(txl_ViewEntry, direction, DDB_DOUBLE),
  FX(txl_ViewEntry, target, DDB_DOUBLE),
  FX(txl_ViewEntry, lens, DDB_DOUBLE),
  FX(txl_ViewEntry, front_clip, DDB_DOUBLE),
  FX(txl_ViewEntry, back_clip, DDB_DOUBLE),
  FX(txl_ViewEntry, twist, DDB_DOUBLE),
  FX(txl_ViewEntry, view_mode, DDB_INT),
  ENDENT
};

// Only two axes are stored. A reader that needs the third has to compute it as the cross product
// of the x and y axes: (1,0,0) and (0,1,0) give (0,0,1).
static const ddb_Field UcsFields[] = {
  ENTRY_PREFIX(txl_UcsEntry),
  FX(txl_UcsEntry, flags, DDB_INT),
  FX(txl_UcsEntry, origin, DDB_DOUBLE),
  FX(txl_UcsEntry, xaxis, DDB_DOUBLE),
  FX(txl_UcsEntry, yaxis, DDB_DOUBLE),
  ENDENT
};

// Unlike a view entry, this one has no width row, only height and aspect. Many names also occur in
// ViewportFields, but the offsets belong to another struct, so the two lists cannot stand in for
// each other.
static const ddb_Field VportFields[] = {
  ENTRY_PREFIX(txl_VportEntry),
  FX(txl_VportEntry, flags, DDB_INT),
  FX(txl_VportEntry, lower_left, DDB_DOUBLE),
  FX(txl_VportEntry, upper_right, DDB_DOUBLE),
  FX(txl_VportEntry, centre, DDB_DOUBLE),
  FX(txl_VportEntry, snap_base, DDB_DOUBLE),
  FX(txl_VportEntry, snap_spacing, DDB_DOUBLE),
  FX(txl_VportEntry, grid_spacing, DDB_DOUBLE),
  FX(txl_VportEntry, direction, DDB_DOUBLE),
  FX(txl_VportEntry, target, DDB_DOUBLE),
  FX(txl_VportEntry, height, DDB_DOUBLE),
  FX(txl_VportEntry, aspect, DDB_DOUBLE),
  FX(txl_VportEntry, lens, DDB_DOUBLE),
  FX(txl_VportEntry, front_clip, DDB_DOUBLE),
  FX(txl_VportEntry, back_clip, DDB_DOUBLE),
  FX(txl_VportEntry, snap_angle, DDB_DOUBLE),
  FX(txl_VportEntry, twist, DDB_DOUBLE),
  FX(txl_VportEntry, status, DDB_INT),
  FX(txl_VportEntry, id, DDB_INT),
  FX(txl_VportEntry, view_mode, DDB_INT),
  FX(txl_VportEntry, circle_zoom, DDB_INT),
  FX(txl_VportEntry, fast_zoom, DDB_INT),
  FX(txl_VportEntry, ucs_icon, DDB_INT),
  FX(txl_VportEntry, snap, DDB_INT),
  FX(txl_VportEntry, grid, DDB_INT),
  FX(txl_VportEntry, snap_style, DDB_INT),
  FX(txl_VportEntry, snap_isopair, DDB_INT),
  ENDENT
};

// The application name itself comes with the entry prefix, which leaves only the flags to add.
static const ddb_Field AppidFields[] = {
  ENTRY_PREFIX(txl_AppidEntry),
  FX(txl_AppidEntry, flags, DDB_INT),
  ENDENT
};

// The rows switch between DDB_DOUBLE and DDB_INT in runs, so a new row must take its type from its
// member and not from its neighbours. A wrong choice still compiles, but gives a wrong value
// count. The arrow blocks dimblk, dimblk1 and dimblk2 are text fields, not references.
static const ddb_Field DimstyleFields[] = {
  ENTRY_PREFIX(txl_DimstyleEntry),
  FX(txl_DimstyleEntry, flags, DDB_INT),
  FX(txl_DimstyleEntry, dimpost, DDB_FSTRING),
  FX(txl_DimstyleEntry, dimapost, DDB_FSTRING),
  FX(txl_DimstyleEntry, dimblk, DDB_FSTRING),
  FX(txl_DimstyleEntry, dimblk1, DDB_FSTRING),
  FX(txl_DimstyleEntry, dimblk2, DDB_FSTRING),
  FX(txl_DimstyleEntry, dimscale, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimasz, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimexo, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimdli, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimexe, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimrnd, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimdle, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimtp, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimtm, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimtol, DDB_INT),
  FX(txl_DimstyleEntry, dimlim, DDB_INT),
  FX(txl_DimstyleEntry, dimtih, DDB_INT),
  FX(txl_DimstyleEntry, dimtoh, DDB_INT),
  FX(txl_DimstyleEntry, dimse1, DDB_INT),
  FX(txl_DimstyleEntry, dimse2, DDB_INT),
  FX(txl_DimstyleEntry, dimtad, DDB_INT),
  FX(txl_DimstyleEntry, dimzin, DDB_INT),
  FX(txl_DimstyleEntry, dimtxt, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimcen, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimtsz, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimaltf, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimlfac, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimtvp, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimtfac, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimgap, DDB_DOUBLE),
  FX(txl_DimstyleEntry, dimalt, DDB_INT),
  FX(txl_DimstyleEntry, dimaltd, DDB_INT),
  FX(txl_DimstyleEntry, dimtofl, DDB_INT),
  FX(txl_DimstyleEntry, dimsah, DDB_INT),
  FX(txl_DimstyleEntry, dimtix, DDB_INT),
  FX(txl_DimstyleEntry, dimsoxd, DDB_INT),
  FX(txl_DimstyleEntry, dimclrd, DDB_INT),
  FX(txl_DimstyleEntry, dimclre, DDB_INT),
  FX(txl_DimstyleEntry, dimclrt, DDB_INT),
  FX(txl_DimstyleEntry, dimunit, DDB_INT),
  FX(txl_DimstyleEntry, dimdec, DDB_INT),
  FX(txl_DimstyleEntry, dimtdec, DDB_INT),
  FX(txl_DimstyleEntry, dimaltu, DDB_INT),
  FX(txl_DimstyleEntry, dimalttd, DDB_INT),
  FX(txl_DimstyleEntry, dimaunit, DDB_INT),
  FX(txl_DimstyleEntry, dimjust, DDB_INT),
  FX(txl_DimstyleEntry, dimsd1, DDB_INT),
  FX(txl_DimstyleEntry, dimsd2, DDB_INT),
  FX(txl_DimstyleEntry, dimtolj, DDB_INT),
  FX(txl_DimstyleEntry, dimtzin, DDB_INT),
  FX(txl_DimstyleEntry, dimaltz, DDB_INT),
  FX(txl_DimstyleEntry, dimalttz, DDB_INT),
  FX(txl_DimstyleEntry, dimfit, DDB_INT),
  FX(txl_DimstyleEntry, dimupt, DDB_INT),
  FX(txl_DimstyleEntry, style_key, DDB_INT),
  ENDENT
};

// The block is given twice, as the text of its handle and as a DDB_LONG reference. Code that
// changes one has to keep the other in step.
static const ddb_Field BlockRecordFields[] = {
  ENTRY_PREFIX(txl_BlockRecordEntry),
  FX(txl_BlockRecordEntry, flags, DDB_INT),
  FX(txl_BlockRecordEntry, block_handle, DDB_FSTRING),
  FX(txl_BlockRecordEntry, block, DDB_LONG),
  ENDENT
};

/* ---------------------------------------------------------------- */

static const ddb_Field BlockFields[] = {
  ENTITY_PREFIX(txl_BlockRec),
  FX(txl_BlockRec, flags, DDB_INT),
  FX(txl_BlockRec, name, DDB_FSTRING),
  FX(txl_BlockRec, name2, DDB_FSTRING),
  FX(txl_BlockRec, base, DDB_DOUBLE),
  FX(txl_BlockRec, xref, DDB_FSTRING),
  FX(txl_BlockRec, entity_count, DDB_INT),
  FX(txl_BlockRec, attdef_count, DDB_INT),
  FB(txl_BlockRec, entities, DDB_LONG, 1, "entity_count"),
  FB(txl_BlockRec, attdefs, DDB_LONG, 1, "attdef_count"),
  ENDENT
};

// Also used for the 3dline types, which share txl_LineRec, so a row added here appears in both
// families.
static const ddb_Field LineFields[] = {
  ENTITY_PREFIX(txl_LineRec),
  FX(txl_LineRec, start, DDB_DOUBLE),
  FX(txl_LineRec, end, DDB_DOUBLE),
  ENDENT
};

// The position is one field holding all its coordinates; xangle is a separate single value.
static const ddb_Field PointFields[] = {
  ENTITY_PREFIX(txl_PointRec),
  FX(txl_PointRec, location, DDB_DOUBLE),
  FX(txl_PointRec, xangle, DDB_DOUBLE),
  ENDENT
};

// The same names open ArcFields, but the offsets there are taken from txl_ArcRec, so each struct
// needs its own rows.
static const ddb_Field CircleFields[] = {
  ENTITY_PREFIX(txl_CircleRec),
  FX(txl_CircleRec, centre, DDB_DOUBLE),
  FX(txl_CircleRec, radius, DDB_DOUBLE),
  ENDENT
};

// The two angles are stored as they stand; the list has no place for a unit or a direction, so
// code that uses them must know both.
static const ddb_Field ArcFields[] = {
  ENTITY_PREFIX(txl_ArcRec),
  FX(txl_ArcRec, centre, DDB_DOUBLE),
  FX(txl_ArcRec, radius, DDB_DOUBLE),
  FX(txl_ArcRec, start_angle, DDB_DOUBLE),
  FX(txl_ArcRec, end_angle, DDB_DOUBLE),
  ENDENT
};

// Shared by trace, solid and 3dface. All corners form one field, a flat run of doubles: four
// corners of three coordinates would give 96 / 8 = 12 values, with corner i starting at value 3 *
// i. The edge_flags row is therefore present for all three families.
static const ddb_Field SolidFields[] = {
  ENTITY_PREFIX(txl_SolidRec),
  FX(txl_SolidRec, corner, DDB_DOUBLE),
  FX(txl_SolidRec, edge_flags, DDB_INT),
  ENDENT
};

// Two kinds of text occur here. The style is a fixed array, so its count is the size of the array
// in characters. The value is a DDB_VSTRING, so the record holds just a pointer and the count is
// 1; its length has to be found from the text itself.
static const ddb_Field TextFields[] = {
  ENTITY_PREFIX(txl_TextRec),
  FX(txl_TextRec, insert, DDB_DOUBLE),
  FX(txl_TextRec, height, DDB_DOUBLE),
  FX(txl_TextRec, value, DDB_VSTRING),
  FX(txl_TextRec, rotation, DDB_DOUBLE),
  FX(txl_TextRec, width, DDB_DOUBLE),
  FX(txl_TextRec, oblique, DDB_DOUBLE),
  FX(txl_TextRec, style, DDB_FSTRING),
  FX(txl_TextRec, generation, DDB_INT),
  FX(txl_TextRec, hjust, DDB_INT),
  FX(txl_TextRec, vjust, DDB_INT),
  FX(txl_TextRec, align, DDB_DOUBLE),
  ENDENT
};

// The shape is identified by name only; there is no reference row to a style or to a shape
// definition.
static const ddb_Field ShapeFields[] = {
  ENTITY_PREFIX(txl_ShapeRec),
  FX(txl_ShapeRec, insert, DDB_DOUBLE),
  FX(txl_ShapeRec, size, DDB_DOUBLE),
  FX(txl_ShapeRec, name, DDB_FSTRING),
  FX(txl_ShapeRec, rotation, DDB_DOUBLE),
  FX(txl_ShapeRec, xscale, DDB_DOUBLE),
  FX(txl_ShapeRec, oblique, DDB_DOUBLE),
  ENDENT
};

// The inserted block appears as a name and as the reference block_ptr. The length of attribs comes
// from attrib_count; attribs_follow is a field of its own and does not size the array.
static const ddb_Field InsertFields[] = {
  ENTITY_PREFIX(txl_InsertRec),
  FX(txl_InsertRec, block, DDB_FSTRING),
  FX(txl_InsertRec, insert, DDB_DOUBLE),
  FX(txl_InsertRec, xscale, DDB_DOUBLE),
  FX(txl_InsertRec, yscale, DDB_DOUBLE),
  FX(txl_InsertRec, zscale, DDB_DOUBLE),
  FX(txl_InsertRec, rotation, DDB_DOUBLE),
  FX(txl_InsertRec, columns, DDB_INT),
  FX(txl_InsertRec, rows, DDB_INT),
  FX(txl_InsertRec, column_spacing, DDB_DOUBLE),
  FX(txl_InsertRec, row_spacing, DDB_DOUBLE),
  FX(txl_InsertRec, attribs_follow, DDB_INT),
  FX(txl_InsertRec, attrib_count, DDB_INT),
  FX(txl_InsertRec, block_ptr, DDB_LONG),
  FB(txl_InsertRec, attribs, DDB_LONG, 1, "attrib_count"),
  ENDENT
};

// Used by the plain polyline and by all the special polyline, mesh and pface types, so a change
// here reaches all of them. The vertices are 4-byte references to other records, not coordinates,
// and their number is vertex_count. The fields m_count, n_count and vertices_follow play no part
// in sizing the block.
static const ddb_Field PolylineFields[] = {
  ENTITY_PREFIX(txl_PolylineRec),
  FX(txl_PolylineRec, elev_point, DDB_DOUBLE),
  FX(txl_PolylineRec, start_width, DDB_DOUBLE),
  FX(txl_PolylineRec, end_width, DDB_DOUBLE),
  FX(txl_PolylineRec, m_count, DDB_INT),
  FX(txl_PolylineRec, n_count, DDB_INT),
  FX(txl_PolylineRec, m_density, DDB_INT),
  FX(txl_PolylineRec, n_density, DDB_INT),
  FX(txl_PolylineRec, vertices_follow, DDB_INT),
  FX(txl_PolylineRec, closed, DDB_INT),
  FX(txl_PolylineRec, closed_n, DDB_INT),
  FX(txl_PolylineRec, curve_order, DDB_INT),
  FX(txl_PolylineRec, ltype_gen, DDB_INT),
  FX(txl_PolylineRec, vertex_count, DDB_INT),
  FB(txl_PolylineRec, vertices, DDB_LONG, 1, "vertex_count"),
  ENDENT
};

// One list covers all dimension kinds. The type field is an ordinary row and selects nothing here,
// so a walk visits all the points and angles whatever the kind, and the caller must decide which
// of them matter.
static const ddb_Field DimensionFields[] = {
  ENTITY_PREFIX(txl_DimensionRec),
  FX(txl_DimensionRec, block, DDB_FSTRING),
  FX(txl_DimensionRec, style, DDB_FSTRING),
  FX(txl_DimensionRec, defpoint, DDB_DOUBLE),
  FX(txl_DimensionRec, text_mid, DDB_DOUBLE),
  FX(txl_DimensionRec, block_insert, DDB_DOUBLE),
  FX(txl_DimensionRec, type, DDB_INT),
  FX(txl_DimensionRec, text, DDB_VSTRING),
  FX(txl_DimensionRec, point13, DDB_DOUBLE),
  FX(txl_DimensionRec, point14, DDB_DOUBLE),
  FX(txl_DimensionRec, point15, DDB_DOUBLE),
  FX(txl_DimensionRec, point16, DDB_DOUBLE),
  FX(txl_DimensionRec, leader_length, DDB_DOUBLE),
  FX(txl_DimensionRec, angle, DDB_DOUBLE),
  FX(txl_DimensionRec, horiz_dir, DDB_DOUBLE),
  FX(txl_DimensionRec, oblique, DDB_DOUBLE),
  FX(txl_DimensionRec, text_rotation, DDB_DOUBLE),
  FX(txl_DimensionRec, block_ptr, DDB_LONG),
  ENDENT
};

// There is no row for the minor axis. It follows from major and ratio: a major axis of length 10
// with ratio 0.5 has a minor one of length 5.
static const ddb_Field EllipseFields[] = {
  ENTITY_PREFIX(txl_EllipseRec),
  FX(txl_EllipseRec, centre, DDB_DOUBLE),
  FX(txl_EllipseRec, major, DDB_DOUBLE),
  FX(txl_EllipseRec, ratio, DDB_DOUBLE),
  FX(txl_EllipseRec, start_param, DDB_DOUBLE),
  FX(txl_EllipseRec, end_param, DDB_DOUBLE),
  ENDENT
};

// The vertices are coordinates stored in the block itself, not references as in a polyline. Each
// element is three doubles, 3 * 8 = 24 bytes, and vertex_count counts points and not doubles, so 4
// vertices take 96 bytes.
static const ddb_Field LeaderFields[] = {
  ENTITY_PREFIX(txl_LeaderRec),
  FX(txl_LeaderRec, style, DDB_FSTRING),
  FX(txl_LeaderRec, text_height, DDB_DOUBLE),
  FX(txl_LeaderRec, text_width, DDB_DOUBLE),
  FX(txl_LeaderRec, arrowhead, DDB_INT),
  FX(txl_LeaderRec, path_type, DDB_INT),
  FX(txl_LeaderRec, creation, DDB_INT),
  FX(txl_LeaderRec, hook_dir, DDB_INT),
  FX(txl_LeaderRec, hook, DDB_INT),
  FX(txl_LeaderRec, vertex_count, DDB_INT),
  FB(txl_LeaderRec, vertices, DDB_DOUBLE, 3, "vertex_count"),
  FX(txl_LeaderRec, byblock_colour, DDB_INT),
  FX(txl_LeaderRec, horiz_dir, DDB_DOUBLE),
  FX(txl_LeaderRec, block_offset, DDB_DOUBLE),
  FX(txl_LeaderRec, annotation, DDB_LONG),
  ENDENT
};

// Structure arrays are nested here: vertices contain elements, which contain params and fills. The
// count "element_count" is a field of the record and is not listed in the vertex, so a lookup of
// count names must reach outwards from the inner level. By contrast param_count and fill_count
// belong to each element and may differ from one to the next. The first END closes the elements,
// the second the vertices.
static const ddb_Field MlineFields[] = {
  ENTITY_PREFIX(txl_MlineRec),
  FX(txl_MlineRec, style, DDB_FSTRING),
  FX(txl_MlineRec, style_ptr, DDB_LONG),
  FX(txl_MlineRec, scale, DDB_DOUBLE),
  FX(txl_MlineRec, justification, DDB_INT),
  FX(txl_MlineRec, flags, DDB_INT),
  FX(txl_MlineRec, vertex_count, DDB_INT),
  FX(txl_MlineRec, element_count, DDB_INT),
  FX(txl_MlineRec, start, DDB_DOUBLE),
  FS(txl_MlineRec, vertices, txl_MlineVertex, "vertex_count"),
    FX(txl_MlineVertex, position, DDB_DOUBLE),
    FX(txl_MlineVertex, direction, DDB_DOUBLE),
    FX(txl_MlineVertex, miter, DDB_DOUBLE),
    FS(txl_MlineVertex, elements, txl_MlineElement, "element_count"),
      FX(txl_MlineElement, param_count, DDB_INT),
      FB(txl_MlineElement, params, DDB_DOUBLE, 1, "param_count"),
      FX(txl_MlineElement, fill_count, DDB_INT),
      FB(txl_MlineElement, fills, DDB_DOUBLE, 1, "fill_count"),
    END,
  END,
  ENDENT
};

// The text is an array of fixed-size pieces. For DDB_FSTRING the element size is the given length
// itself, so chunk i starts i * TXL_MTEXT_CHUNK bytes into the block. That length is also stored
// as an int16_t and must not exceed 32767.
static const ddb_Field MtextFields[] = {
  ENTITY_PREFIX(txl_MtextRec),
  FX(txl_MtextRec, chunk_count, DDB_INT),
  FB(txl_MtextRec, chunks, DDB_FSTRING, TXL_MTEXT_CHUNK, "chunk_count"),
  FX(txl_MtextRec, style, DDB_FSTRING),
  FX(txl_MtextRec, insert, DDB_DOUBLE),
  FX(txl_MtextRec, xdir, DDB_DOUBLE),
  FX(txl_MtextRec, height, DDB_DOUBLE),
  FX(txl_MtextRec, width, DDB_DOUBLE),
  FX(txl_MtextRec, attachment, DDB_INT),
  FX(txl_MtextRec, direction, DDB_INT),
  FX(txl_MtextRec, rotation, DDB_DOUBLE),
  FX(txl_MtextRec, line_spacing, DDB_DOUBLE),
  ENDENT
};

// Adds nothing to the common entity part, so only the header fields and the extended data can be
// reached through this list.
static const ddb_Field OleFrameFields[] = {
  ENTITY_PREFIX(txl_OleFrameRec),
  ENDENT
};

// Shared by ray and xline. The fields are the same, so only the record type tells the two apart.
static const ddb_Field RayFields[] = {
  ENTITY_PREFIX(txl_RayRec),
  FX(txl_RayRec, point, DDB_DOUBLE),
  FX(txl_RayRec, direction, DDB_DOUBLE),
  ENDENT
};

// ctrl and weights both take their length from ctrl_count, though their elements differ: 4 control
// points mean 4 * 24 = 96 bytes of ctrl and 4 * 8 = 32 of weights. Knots and fit points have
// counts of their own. The degree does not enter into any length here.
static const ddb_Field SplineFields[] = {
  ENTITY_PREFIX(txl_SplineRec),
  FX(txl_SplineRec, degree, DDB_INT),
  FX(txl_SplineRec, flags, DDB_INT),
  FX(txl_SplineRec, knot_count, DDB_INT),
  FX(txl_SplineRec, ctrl_count, DDB_INT),
  FX(txl_SplineRec, fit_count, DDB_INT),
  FX(txl_SplineRec, knot_tol, DDB_DOUBLE),
  FX(txl_SplineRec, ctrl_tol, DDB_DOUBLE),
  FX(txl_SplineRec, fit_tol, DDB_DOUBLE),
  FX(txl_SplineRec, tangents, DDB_INT),
  FX(txl_SplineRec, start_tangent, DDB_DOUBLE),
  FX(txl_SplineRec, end_tangent, DDB_DOUBLE),
  FB(txl_SplineRec, knots, DDB_DOUBLE, 1, "knot_count"),
  FB(txl_SplineRec, ctrl, DDB_DOUBLE, 3, "ctrl_count"),
  FB(txl_SplineRec, weights, DDB_DOUBLE, 1, "ctrl_count"),
  FB(txl_SplineRec, fit, DDB_DOUBLE, 3, "fit_count"),
  ENDENT
};

// The text is reached through a pointer, while the style is a fixed array in the record.
static const ddb_Field ToleranceFields[] = {
  ENTITY_PREFIX(txl_ToleranceRec),
  FX(txl_ToleranceRec, insert, DDB_DOUBLE),
  FX(txl_ToleranceRec, xdir, DDB_DOUBLE),
  FX(txl_ToleranceRec, text, DDB_VSTRING),
  FX(txl_ToleranceRec, style, DDB_FSTRING),
  ENDENT
};

// Shared by 3dsolid, body and region. The data is nested: the record holds an array of records,
// and each of those has its own line_count and a block of text pointers. One element of lines is
// therefore the size of a pointer, 8 bytes on a 64-bit system, and the characters lie one step
// further on.
static const ddb_Field ModelerFields[] = {
  ENTITY_PREFIX(txl_ModelerRec),
  FX(txl_ModelerRec, version, DDB_INT),
  FX(txl_ModelerRec, record_count, DDB_INT),
  FS(txl_ModelerRec, records, txl_ModelerRecord, "record_count"),
    FX(txl_ModelerRecord, line_count, DDB_INT),
    FB(txl_ModelerRecord, lines, DDB_VSTRING, 1, "line_count"),
  END,
  ENDENT
};

// Has three pointer texts: the default value, the prompt and the tag. It repeats most of the text
// fields but calls the text default_value, so a lookup for "value" does not find it.
static const ddb_Field AttdefFields[] = {
  ENTITY_PREFIX(txl_AttdefRec),
  FX(txl_AttdefRec, insert, DDB_DOUBLE),
  FX(txl_AttdefRec, height, DDB_DOUBLE),
  FX(txl_AttdefRec, default_value, DDB_VSTRING),
  FX(txl_AttdefRec, prompt, DDB_VSTRING),
  FX(txl_AttdefRec, tag, DDB_VSTRING),
  FX(txl_AttdefRec, flags, DDB_INT),
  FX(txl_AttdefRec, field_length, DDB_INT),
  FX(txl_AttdefRec, rotation, DDB_DOUBLE),
  FX(txl_AttdefRec, width, DDB_DOUBLE),
  FX(txl_AttdefRec, oblique, DDB_DOUBLE),
  FX(txl_AttdefRec, style, DDB_FSTRING),
  FX(txl_AttdefRec, generation, DDB_INT),
  FX(txl_AttdefRec, hjust, DDB_INT),
  FX(txl_AttdefRec, vjust, DDB_INT),
  FX(txl_AttdefRec, align, DDB_DOUBLE),
  ENDENT
};

// Close to AttdefFields but not interchangeable with it. There is no prompt, the text is called
// value, and the horizontal factor is xscale where the definition has width, so code that searches
// by name must allow for both names.
static const ddb_Field AttribFields[] = {
  ENTITY_PREFIX(txl_AttribRec),
  FX(txl_AttribRec, insert, DDB_DOUBLE),
  FX(txl_AttribRec, height, DDB_DOUBLE),
  FX(txl_AttribRec, value, DDB_VSTRING),
  FX(txl_AttribRec, tag, DDB_VSTRING),
  FX(txl_AttribRec, flags, DDB_INT),
  FX(txl_AttribRec, field_length, DDB_INT),
  FX(txl_AttribRec, rotation, DDB_DOUBLE),
  FX(txl_AttribRec, xscale, DDB_DOUBLE),
  FX(txl_AttribRec, oblique, DDB_DOUBLE),
  FX(txl_AttribRec, style, DDB_FSTRING),
  FX(txl_AttribRec, generation, DDB_INT),
  FX(txl_AttribRec, hjust, DDB_INT),
  FX(txl_AttribRec, vjust, DDB_INT),
  FX(txl_AttribRec, align, DDB_DOUBLE),
  ENDENT
};

// A vertex is a complete entity record, with its own handle and header, which is why a polyline
// can point to it by reference. The number of values in face follows from the size of the member.
static const ddb_Field VertexFields[] = {
  ENTITY_PREFIX(txl_VertexRec),
  FX(txl_VertexRec, location, DDB_DOUBLE),
  FX(txl_VertexRec, start_width, DDB_DOUBLE),
  FX(txl_VertexRec, end_width, DDB_DOUBLE),
  FX(txl_VertexRec, bulge, DDB_DOUBLE),
  FX(txl_VertexRec, flags, DDB_INT),
  FX(txl_VertexRec, tangent, DDB_DOUBLE),
  FX(txl_VertexRec, face, DDB_INT),
  ENDENT
};

// Unlike a vport entry this is an entity, with the full header and a width of its own. The frozen
// field is an array of fixed-length names, each TXL_NAME_LEN bytes whatever the length of the name
// in it, so name i starts at i * TXL_NAME_LEN.
static const ddb_Field ViewportFields[] = {
  ENTITY_PREFIX(txl_ViewportRec),
  FX(txl_ViewportRec, centre, DDB_DOUBLE),
  FX(txl_ViewportRec, width, DDB_DOUBLE),
  FX(txl_ViewportRec, height, DDB_DOUBLE),
  FX(txl_ViewportRec, id, DDB_INT),
  FX(txl_ViewportRec, status, DDB_INT),
  FX(txl_ViewportRec, target, DDB_DOUBLE),
  FX(txl_ViewportRec, direction, DDB_DOUBLE),
  FX(txl_ViewportRec, twist, DDB_DOUBLE),
  FX(txl_ViewportRec, view_height, DDB_DOUBLE),
  FX(txl_ViewportRec, view_centre, DDB_DOUBLE),
  FX(txl_ViewportRec, lens, DDB_DOUBLE),
  FX(txl_ViewportRec, front_clip, DDB_DOUBLE),
  FX(txl_ViewportRec, back_clip, DDB_DOUBLE),
  FX(txl_ViewportRec, data_version, DDB_INT),
  FX(txl_ViewportRec, view_mode, DDB_INT),
  FX(txl_ViewportRec, circle_zoom, DDB_INT),
  FX(txl_ViewportRec, fast_zoom, DDB_INT),
  FX(txl_ViewportRec, ucs_icon, DDB_INT),
  FX(txl_ViewportRec, snap, DDB_INT),
  FX(txl_ViewportRec, grid, DDB_INT),
  FX(txl_ViewportRec, snap_style, DDB_INT),
  FX(txl_ViewportRec, snap_isopair, DDB_INT),
  FX(txl_ViewportRec, hidden_in_plot, DDB_INT),
  FX(txl_ViewportRec, snap_angle, DDB_DOUBLE),
  FX(txl_ViewportRec, snap_base, DDB_DOUBLE),
  FX(txl_ViewportRec, snap_spacing, DDB_DOUBLE),
  FX(txl_ViewportRec, grid_spacing, DDB_DOUBLE),
  FX(txl_ViewportRec, frozen_count, DDB_INT),
  FB(txl_ViewportRec, frozen, DDB_FSTRING, TXL_NAME_LEN, "frozen_count"),
  ENDENT
};

/* ---------------------------------------------------------------- */

#define DICT_FIELDS(ENTRY) \
  OBJECT_PREFIX(txl_DictionaryRec), \
  FX(txl_DictionaryRec, name, DDB_FSTRING), \
  FX(txl_DictionaryRec, owner_count, DDB_INT), \
  FX(txl_DictionaryRec, entry_count, DDB_INT), \
  FX(txl_DictionaryRec, hard_count, DDB_INT), \
  FX(txl_DictionaryRec, reactor_count, DDB_INT), \
  FS(txl_DictionaryRec, owners, txl_DictEntry, "owner_count"), \
    FX(txl_DictEntry, name, DDB_FSTRING), \
    FX(txl_DictEntry, ptr, DDB_LONG), \
  END, \
  FS(txl_DictionaryRec, entries, ENTRY, "entry_count"), \
    FX(ENTRY, name, DDB_FSTRING), \
    FX(ENTRY, ptr, DDB_LONG), \
  END, \
  FB(txl_DictionaryRec, hard, DDB_LONG, 1, "hard_count"), \
  FB(txl_DictionaryRec, reactors, DDB_LONG, 1, "reactor_count"), \
  ENDENT

// Root and ordinary dictionaries share one record struct but differ in the element struct of
// entries. The offsets of name and ptr and the step from one entry to the next come from that
// struct, so the member number in the record type has to tell which list applies.
static const ddb_Field RootDictFields[] = { DICT_FIELDS(txl_RootDictEntry) };
// Here the owners and the entries have the same element struct, so both arrays are walked in the
// same way.
static const ddb_Field DictFields[] = { DICT_FIELDS(txl_DictEntry) };

// Members and reactors are separate blocks of references, each with its own count. Either count
// may be changed without touching the other, but not without its block.
static const ddb_Field GroupFields[] = {
  OBJECT_PREFIX(txl_GroupRec),
  FX(txl_GroupRec, name, DDB_FSTRING),
  FX(txl_GroupRec, description, DDB_FSTRING),
  FX(txl_GroupRec, unnamed, DDB_INT),
  FX(txl_GroupRec, selectable, DDB_INT),
  FX(txl_GroupRec, member_count, DDB_INT),
  FB(txl_GroupRec, members, DDB_LONG, 1, "member_count"),
  FX(txl_GroupRec, reactor_count, DDB_INT),
  FB(txl_GroupRec, reactors, DDB_LONG, 1, "reactor_count"),
  ENDENT
};

// Each element names its linetype as text and also refers to it by ltype_ptr. The element_count
// here belongs to the style; an mline record has a field of the same name, but nothing in these
// lists ties the two numbers together.
static const ddb_Field MlineStyleFields[] = {
  OBJECT_PREFIX(txl_MlineStyleRec),
  FX(txl_MlineStyleRec, name, DDB_FSTRING),
  FX(txl_MlineStyleRec, description, DDB_FSTRING),
  FX(txl_MlineStyleRec, start_angle, DDB_DOUBLE),
  FX(txl_MlineStyleRec, end_angle, DDB_DOUBLE),
  FX(txl_MlineStyleRec, fill_colour, DDB_INT),
  FX(txl_MlineStyleRec, flags, DDB_INT),
  FX(txl_MlineStyleRec, element_count, DDB_INT),
  FS(txl_MlineStyleRec, elements, txl_MlineStyleElement, "element_count"),
    FX(txl_MlineStyleElement, offset, DDB_DOUBLE),
    FX(txl_MlineStyleElement, colour, DDB_INT),
    FX(txl_MlineStyleElement, ltype, DDB_FSTRING),
    FX(txl_MlineStyleElement, ltype_ptr, DDB_LONG),
  END,
  FX(txl_MlineStyleRec, reserved, DDB_INT),
  FX(txl_MlineStyleRec, hard_count, DDB_INT),
  FX(txl_MlineStyleRec, reactor_count, DDB_INT),
  FB(txl_MlineStyleRec, hard, DDB_LONG, 1, "hard_count"),
  FB(txl_MlineStyleRec, reactors, DDB_LONG, 1, "reactor_count"),
  ENDENT
};

// The names member is described as one run of characters whose count is its whole size in bytes.
// If it is divided into several names, this row does not show where one ends and the next begins.
static const ddb_Field ClassFields[] = {
  OBJECT_PREFIX(txl_ClassRec),
  FX(txl_ClassRec, names, DDB_FSTRING),
  ENDENT
};

/* ---------------------------------------------------------------- */

#define T(fam, mem, name, S, F) \
  { TXL_RT(fam, mem), name, (int32_t)sizeof(S), F }
// Makes two rows, for members 0 and 1 of a family, with the same name, size and fields. A name is
// therefore not a unique key in the table, while the type is.
#define T2(fam, name, S, F) \
  T(fam, 0, name, S, F), T(fam, 1, name, S, F)

// The rows must be in ascending order of type, since ddb__FindTypeDef halves the table by
// comparing types. A row in the wrong place compiles, but it or its neighbours may then not be
// found. Insert a new type at its sorted position and not simply at the end. The member numbers
// tie the table rows to the entry rows: member 2 is layer_table in one family and layer in the
// other. Member 7 has a table row but no entry row.
const ddb_TypeDef ddb__Types[] = {
  T(TXL_FAM_HEADER, 0, "header", txl_DrawingHeader, HeaderFields),
  T(TXL_FAM_TABLE, 1, "ltype_table", txl_TableRec, TableFields),
  T(TXL_FAM_TABLE, 2, "layer_table", txl_TableRec, TableFields),
  T(TXL_FAM_TABLE, 3, "style_table", txl_TableRec, TableFields),
  T(TXL_FAM_TABLE, 4, "view_table", txl_TableRec, TableFields),
  T(TXL_FAM_TABLE, 5, "ucs_table", txl_TableRec, TableFields),
  T(TXL_FAM_TABLE, 6, "vport_table", txl_TableRec, TableFields),
  T(TXL_FAM_TABLE, 7, "other_table", txl_TableRec, TableFields),
  T(TXL_FAM_TABLE, 8, "appid_table", txl_TableRec, TableFields),
  T(TXL_FAM_TABLE, 9, "dimstyle_table", txl_TableRec, TableFields),
  T(TXL_FAM_TABLE, 10, "block_record_table", txl_TableRec, TableFields),
  T2(TXL_FAM_BLOCK, "block", txl_BlockRec, BlockFields),
  T2(TXL_FAM_LINE, "line", txl_LineRec, LineFields),
  T2(TXL_FAM_POINT, "point", txl_PointRec, PointFields),
  T2(TXL_FAM_CIRCLE, "circle", txl_CircleRec, CircleFields),
  T2(TXL_FAM_ARC, "arc", txl_ArcRec, ArcFields),
  T2(TXL_FAM_TRACE, "trace", txl_SolidRec, SolidFields),
  T2(TXL_FAM_SOLID, "solid", txl_SolidRec, SolidFields),
  T2(TXL_FAM_TEXT, "text", txl_TextRec, TextFields),
  T2(TXL_FAM_SHAPE, "shape", txl_ShapeRec, ShapeFields),
  T2(TXL_FAM_INSERT, "insert", txl_InsertRec, InsertFields),
  T2(TXL_FAM_POLYLINE, "polyline", txl_PolylineRec, PolylineFields),
  T(TXL_FAM_POLYLINE, TXL_VARIANT_PLINE_INPUT, "polyline", txl_PolylineRec, PolylineFields),
  T2(TXL_FAM_3DLINE, "3dline", txl_LineRec, LineFields),
  T2(TXL_FAM_3DFACE, "3dface", txl_SolidRec, SolidFields),
  T2(TXL_FAM_DIMENSION, "dimension", txl_DimensionRec, DimensionFields),
  T2(TXL_FAM_ELLIPSE, "ellipse", txl_EllipseRec, EllipseFields),
  T2(TXL_FAM_LEADER, "leader", txl_LeaderRec, LeaderFields),
  T2(TXL_FAM_MLINE, "mline", txl_MlineRec, MlineFields),
  T2(TXL_FAM_MTEXT, "mtext", txl_MtextRec, MtextFields),
  T2(TXL_FAM_OLEFRAME, "oleframe", txl_OleFrameRec, OleFrameFields),
  T2(TXL_FAM_RAY, "ray", txl_RayRec, RayFields),
  T2(TXL_FAM_XLINE, "xline", txl_RayRec, RayFields),
  T2(TXL_FAM_SPLINE, "spline", txl_SplineRec, SplineFields),
  T2(TXL_FAM_TOLERANCE, "tolerance", txl_ToleranceRec, ToleranceFields),
  T2(TXL_FAM_3DSOLID, "3dsolid", txl_ModelerRec, ModelerFields),
  T2(TXL_FAM_BODY, "body", txl_ModelerRec, ModelerFields),
  T2(TXL_FAM_REGION, "region", txl_ModelerRec, ModelerFields),
  T2(TXL_FAM_PLINE_3D, "polyline_3d", txl_PolylineRec, PolylineFields),
  T2(TXL_FAM_PLINE_FIT, "polyline_fit", txl_PolylineRec, PolylineFields),
  T2(TXL_FAM_PLINE_SPLINE, "polyline_spline", txl_PolylineRec, PolylineFields),
  T2(TXL_FAM_PLINE_3DSPLINE, "polyline_3dspline", txl_PolylineRec, PolylineFields),
  T2(TXL_FAM_PLINE_3DBEZIER, "polyline_3dbezier", txl_PolylineRec, PolylineFields),
  T2(TXL_FAM_PLINE_MESH, "polyline_mesh", txl_PolylineRec, PolylineFields),
  T2(TXL_FAM_PLINE_PFACE, "polyline_pface", txl_PolylineRec, PolylineFields),
  T2(TXL_FAM_PLINE_SMESH, "polyline_smesh", txl_PolylineRec, PolylineFields),
  T2(TXL_FAM_PLINE_BMESH, "polyline_bmesh", txl_PolylineRec, PolylineFields),
  T2(TXL_FAM_ATTDEF, "attdef", txl_AttdefRec, AttdefFields),
  T2(TXL_FAM_ATTRIB, "attrib", txl_AttribRec, AttribFields),
  T2(TXL_FAM_VERTEX, "vertex", txl_VertexRec, VertexFields),
  T2(TXL_FAM_VIEWPORT, "viewport", txl_ViewportRec, ViewportFields),
  T(TXL_FAM_DICTIONARY, 1, "root_dictionary", txl_DictionaryRec, RootDictFields),
  T(TXL_FAM_DICTIONARY, 2, "dictionary", txl_DictionaryRec, DictFields),
  T(TXL_FAM_GROUP, 0, "group", txl_GroupRec, GroupFields),
  T(TXL_FAM_MLINESTYLE, 0, "mlinestyle", txl_MlineStyleRec, MlineStyleFields),
  T(TXL_FAM_CLASS, 0, "class", txl_ClassRec, ClassFields),
  T(TXL_FAM_ENTRY, 1, "ltype", txl_LtypeEntry, LtypeFields),
  T(TXL_FAM_ENTRY, 2, "layer", txl_LayerEntry, LayerFields),
  T(TXL_FAM_ENTRY, 3, "style", txl_StyleEntry, StyleFields),
  T(TXL_FAM_ENTRY, 4, "view", txl_ViewEntry, ViewFields),
  T(TXL_FAM_ENTRY, 5, "ucs", txl_UcsEntry, UcsFields),
  T(TXL_FAM_ENTRY, 6, "vport", txl_VportEntry, VportFields),
  T(TXL_FAM_ENTRY, 8, "appid", txl_AppidEntry, AppidFields),
  T(TXL_FAM_ENTRY, 9, "dimstyle", txl_DimstyleEntry, DimstyleFields),
  T(TXL_FAM_ENTRY, 10, "block_record", txl_BlockRecordEntry, BlockRecordFields),
};

// Worked out from the array, so adding a row needs no other edit. It has to stay in this file
// after the array, where the full size is known. The cast makes it signed, which the search needs
// for an upper bound that can fall to -1.
const int ddb__TypeCount = (int)(sizeof ddb__Types / sizeof ddb__Types[0]);

// Finds the definition of a record type by binary search. The result points into the constant
// table, so the caller must not free it and may keep it for the life of the program. It is nullptr
// if the type has no row.
const ddb_TypeDef *ddb__FindTypeDef(txl_RecordType type)
{
  // Both bounds are inclusive. With the 104 rows that the macros produce, the search starts on 0
  // to 103 and needs at most 7 steps.
  int lo = 0, hi = ddb__TypeCount - 1;
  // Equality has to be allowed, or a range narrowed to a single row would be dropped without being
  // compared.
  while (lo <= hi) {
    // The sum cannot overflow, as both values are small table indices. The first middle is (0 +
    // 103) / 2 = 51.
    int mid = (lo + hi) / 2;
    // The comparison uses the full type, family and member together, so the two rows made by T2
    // are found separately although they share their fields.
    if (ddb__Types[mid].type == type) return &ddb__Types[mid];
    // The middle row is left out of both halves, so the range shrinks at each pass and the loop
    // must end. If row 51 is too small, the search goes on with 52 to 103 and next looks at 77; if
    // it is too large, with 0 to 50 and row 25.
    if (ddb__Types[mid].type < type) lo = mid + 1;
    else hi = mid - 1;
  }
  // Reached once lo has passed hi, which means no row has this type. Callers have to test for it
  // before using the size or the field list.
  return nullptr;
}
