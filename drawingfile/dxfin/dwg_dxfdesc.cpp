/*
** dwg_dxfdesc.cpp -- the field descriptors of the DXF reader: for each
** table and entity kind, where the value of each group code goes in the
** library's record and as what type, and the doubles of each entity kind
** that take the elevation (group 38).
**
** The lists follow the library's records (dwg.h, sections 12 and 16) and
** the published DXF group codes of each table and entity (the DXF
** reference, TABLES and ENTITIES sections, releases 12 and 13); the
** library's own DXF writer writes the same codes.  Each list is written
** in the record's order and sorted by code when it is compiled.
*/
#include <algorithm>
#include <array>
#include <cstddef>

#include "drawingfile/dxfin/dwg_dxfin_int.h"

namespace {

// One entry ties a group code to a place in a record: the byte offset of the field, the type its
// text is read as, an index for fields that are arrays, and the field's size. The entries are
// plain constants built at compile time, and the tables further down hand out pointers to them
// with separate counts. Offsets are cast to 16 signed bits without a check, so a field must start
// within the first 32767 bytes of its record.
typedef dwg_DxfFieldDescriptor D;

// Orders by group code alone. Two entries with the same code compare as equal, so their order
// after the sort would be unspecified; the uniqueness check rules that case out.
constexpr bool dwg__Before(const D &a, const D &b) { return a.code < b.code; }

// Copies a raw list into a std::array and sorts the copy, all during compilation. The list comes
// in by reference, so that N is deduced from the number of entries, and it leaves as a std::array
// because a function cannot return a built-in array. An empty list cannot be passed, as C++ has no
// arrays of length zero.
template <size_t N>
constexpr std::array<D, N> dwg__Sorted(const D (&raw)[N])
{
  // The braces give all N entries a defined value before the loop overwrites them.
  std::array<D, N> a{};
  for (size_t i = 0; i < N; i++) a[i] = raw[i];
  // Sorting here lets a list be written in any order. The STYLE list is written 4, 71, 70, 2, 3,
  // 50, 40, 41, 42, 5 and comes out as 2, 3, 4, 5, 40, 41, 42, 50, 70, 71. Sorting in a constant
  // expression needs the constexpr std::sort of C++20.
  std::sort(a.begin(), a.end(), dwg__Before);
  return a;
}

// Tells whether no code occurs twice. It compares neighbours only, so it is right only for a list
// that is already sorted, where equal codes stand side by side. This catches overlaps hidden in
// the point macros: TEXT gives 31 to the insertion point's z, so its alignment point is written as
// separate entries for 11 and 21. A three-code point at 11 would claim 31 again and stop the
// build.
template <size_t N>
constexpr bool dwg__Unique(const std::array<D, N> &a)
{
  // Starts at 1 because each entry is compared with the one before it; a list of one entry passes
  // without a comparison.
  for (size_t i = 1; i < N; i++)
    if (a[i - 1].code == a[i].code) return false;
  return true;
}

}  // namespace

/* One descriptor of record R's field f (a member designator). */
#define DWG__F(R, c, f, t, i) \
  D{(int16_t)(c), (int16_t)offsetof(R, f), (uint8_t)(t), (int8_t)(i), (uint16_t)sizeof(((R *)nullptr)->f)}
/* A point: codes c, c + 10, c + 20 to its x, y, z; a 2-D point x, y. */
#define DWG__P3(R, c, f) DWG__F(R, c, f, DWG_DXF_REAL, 0), DWG__F(R, c + 10, f, DWG_DXF_REAL, 1), \
                         DWG__F(R, c + 20, f, DWG_DXF_REAL, 2)
// The entries of a point share the offset and size of the whole member and differ in code and
// index. For code 10 this gives 10 with index 0 and 20 with index 1. A 2-D point makes no entry
// for c + 20, so group 30 has no place in a list that holds only a 2-D point at 10.
#define DWG__P2(R, c, f) DWG__F(R, c, f, DWG_DXF_REAL, 0), DWG__F(R, c + 10, f, DWG_DXF_REAL, 1)

// Makes two constants from a list: the raw array in written order and, under the plain name, the
// sorted copy that the tables use. The assertion stops the build and names the list if a code is
// repeated. The list is a variable argument because its entries are separated by commas. The
// shorthand macros are expanded where the list is used, so each must still be defined at that
// point and can be undefined straight after.
#define DWG__LIST(name, ...)                                 \
  static constexpr D name##Raw[] = {__VA_ARGS__};            \
  static constexpr auto name = dwg__Sorted(name##Raw);       \
  static_assert(dwg__Unique(name), #name ": a code twice");

/* ---- Table records ---------------------------------------------------------- */

#define L(c, f, t) DWG__F(dwg_LayerRecord, c, f, t, 0)
// As an example of the expansion, L(62, colour, DWG_DXF_SHORT) becomes an entry with code 62, the
// offset of colour in dwg_LayerRecord, the short type, index 0 and the size of colour. The table
// lists below work the same way, each shorthand fixing the record type and index 0; points go
// through the point macros instead, which supply the other indexes.
DWG__LIST(dwg__layerFields, L(2, name, DWG_DXF_TEXT), L(5, handle, DWG_DXF_HANDLE),
          L(62, colour, DWG_DXF_SHORT), L(70, flags, DWG_DXF_BYTE))
#undef L

#define S(c, f, t) DWG__F(dwg_StyleRecord, c, f, t, 0)
DWG__LIST(dwg__styleFields, S(4, bigfont, DWG_DXF_TEXT), S(71, generation, DWG_DXF_BYTE),
          S(70, flags, DWG_DXF_BYTE), S(2, name, DWG_DXF_TEXT), S(3, font, DWG_DXF_TEXT),
          S(50, oblique, DWG_DXF_ANGLE), S(40, fixed_height, DWG_DXF_REAL),
          S(41, width_factor, DWG_DXF_REAL), S(42, last_height, DWG_DXF_REAL),
          S(5, handle, DWG_DXF_HANDLE))
#undef S

#define V(c, f, t) DWG__F(dwg_ViewRecord, c, f, t, 0)
DWG__LIST(dwg__viewFields, V(44, back_clip, DWG_DXF_REAL), DWG__P2(dwg_ViewRecord, 10, centre),
          DWG__P3(dwg_ViewRecord, 11, direction), V(70, flags, DWG_DXF_BYTE),
          V(43, front_clip, DWG_DXF_REAL), V(40, height, DWG_DXF_REAL),
          V(42, lens_length, DWG_DXF_REAL), V(2, name, DWG_DXF_TEXT),
          DWG__P3(dwg_ViewRecord, 12, target), V(50, twist, DWG_DXF_ANGLE),
          V(71, view_mode, DWG_DXF_SHORT), V(41, width, DWG_DXF_REAL),
          V(5, handle, DWG_DXF_HANDLE))
#undef V

#define U(c, f, t) DWG__F(dwg_UcsRecord, c, f, t, 0)
DWG__LIST(dwg__ucsFields, U(70, flags, DWG_DXF_BYTE), U(2, name, DWG_DXF_TEXT),
          DWG__P3(dwg_UcsRecord, 10, origin), DWG__P3(dwg_UcsRecord, 11, x_axis),
          DWG__P3(dwg_UcsRecord, 12, y_axis), U(5, handle, DWG_DXF_HANDLE))
#undef U

#define VP(c, f, t) DWG__F(dwg_VportRecord, c, f, t, 0)
DWG__LIST(dwg__vportFields, VP(70, flags, DWG_DXF_BYTE), VP(2, name, DWG_DXF_TEXT),
          DWG__P2(dwg_VportRecord, 10, lower_left), DWG__P2(dwg_VportRecord, 11, upper_right),
          DWG__P2(dwg_VportRecord, 13, snap_base), DWG__P2(dwg_VportRecord, 14, snap_spacing),
          DWG__P2(dwg_VportRecord, 15, grid_spacing), DWG__P2(dwg_VportRecord, 12, centre),
          DWG__P3(dwg_VportRecord, 16, direction), DWG__P3(dwg_VportRecord, 17, target),
          VP(50, snap_rotation, DWG_DXF_ANGLE), VP(40, height, DWG_DXF_REAL),
          VP(71, view_mode, DWG_DXF_SHORT), VP(72, circle_zoom, DWG_DXF_SHORT),
          VP(73, fast_zoom, DWG_DXF_SHORT), VP(74, ucs_icon, DWG_DXF_SHORT),
          VP(41, aspect, DWG_DXF_REAL), VP(44, back_clip, DWG_DXF_REAL),
          VP(43, front_clip, DWG_DXF_REAL), VP(76, grid_on, DWG_DXF_SHORT),
          VP(42, lens_length, DWG_DXF_REAL), VP(78, snap_isopair, DWG_DXF_SHORT),
          VP(75, snap_on, DWG_DXF_SHORT), VP(51, twist, DWG_DXF_ANGLE),
          VP(77, snap_style, DWG_DXF_SHORT), VP(5, handle, DWG_DXF_HANDLE))
#undef VP

#define A(c, f, t) DWG__F(dwg_AppidRecord, c, f, t, 0)
DWG__LIST(dwg__appidFields, A(70, flags, DWG_DXF_BYTE), A(2, name, DWG_DXF_TEXT),
          A(5, handle, DWG_DXF_HANDLE))
#undef A

/* DIMSTYLE: group 5 is DIMBLK's name here (its text is kept as read), the
** record's own handle is group 105. */
#define DS(c, f, t) DWG__F(dwg_DimstyleRecord, c, f, t, 0)
DWG__LIST(dwg__dimstyleFields, DS(70, flags, DWG_DXF_BYTE), DS(2, name, DWG_DXF_TEXT),
          DS(170, dimalt, DWG_DXF_BYTE), DS(171, dimaltd, DWG_DXF_BYTE),
          DS(143, dimaltf, DWG_DXF_REAL), DS(4, dimapost, DWG_DXF_TEXT),
          DS(41, dimasz, DWG_DXF_REAL), DS(5, dimblk, DWG_DXF_TEXT),
          DS(6, dimblk1, DWG_DXF_TEXT), DS(7, dimblk2, DWG_DXF_TEXT),
          DS(141, dimcen, DWG_DXF_REAL), DS(176, dimclrd, DWG_DXF_SHORT),
          DS(177, dimclre, DWG_DXF_SHORT), DS(178, dimclrt, DWG_DXF_SHORT),
          DS(46, dimdle, DWG_DXF_REAL), DS(43, dimdli, DWG_DXF_REAL),
          DS(44, dimexe, DWG_DXF_REAL), DS(42, dimexo, DWG_DXF_REAL),
          DS(147, dimgap, DWG_DXF_REAL), DS(144, dimlfac, DWG_DXF_REAL),
          DS(72, dimlim, DWG_DXF_BYTE), DS(3, dimpost, DWG_DXF_TEXT),
          DS(45, dimrnd, DWG_DXF_REAL), DS(173, dimsah, DWG_DXF_BYTE),
          DS(40, dimscale, DWG_DXF_REAL), DS(75, dimse1, DWG_DXF_BYTE),
          DS(76, dimse2, DWG_DXF_BYTE), DS(146, dimtfac, DWG_DXF_REAL),
          DS(73, dimtih, DWG_DXF_BYTE), DS(48, dimtm, DWG_DXF_REAL),
          DS(74, dimtoh, DWG_DXF_BYTE), DS(172, dimtofl, DWG_DXF_BYTE),
          DS(71, dimtol, DWG_DXF_BYTE), DS(47, dimtp, DWG_DXF_REAL),
          DS(142, dimtsz, DWG_DXF_REAL), DS(140, dimtxt, DWG_DXF_REAL),
          DS(145, dimtvp, DWG_DXF_REAL), DS(175, dimsoxd, DWG_DXF_BYTE),
          DS(77, dimtad, DWG_DXF_BYTE), DS(174, dimtix, DWG_DXF_BYTE),
          DS(78, dimzin, DWG_DXF_BYTE), DS(274, dimalttd, DWG_DXF_SHORT),
          DS(286, dimalttz, DWG_DXF_BYTE), DS(273, dimaltu, DWG_DXF_SHORT),
          DS(285, dimaltz, DWG_DXF_BYTE), DS(275, dimaunit, DWG_DXF_SHORT),
          DS(271, dimdec, DWG_DXF_SHORT), DS(287, dimfit, DWG_DXF_BYTE),
          DS(280, dimjust, DWG_DXF_BYTE), DS(281, dimsd1, DWG_DXF_BYTE),
          DS(282, dimsd2, DWG_DXF_BYTE), DS(272, dimtdec, DWG_DXF_SHORT),
          DS(283, dimtolj, DWG_DXF_BYTE), DS(284, dimtzin, DWG_DXF_BYTE),
          DS(270, dimunit, DWG_DXF_SHORT), DS(288, dimupt, DWG_DXF_BYTE),
          DS(105, handle, DWG_DXF_HANDLE), DS(340, dimtxsty, DWG_DXF_HANDLE))
#undef DS

#define B(c, f, t) DWG__F(dwg_BlockRecord, c, f, t, 0)
DWG__LIST(dwg__blockRecordFields, B(70, flags, DWG_DXF_BYTE), B(2, name, DWG_DXF_TEXT),
          B(5, handle, DWG_DXF_HANDLE))
#undef B

/* LTYPE: the dashes (from group 49 on) are the caller's to read. */
#define LT(c, f, t) DWG__F(dwg_LtypeRecord, c, f, t, 0)
DWG__LIST(dwg__ltypeFields, LT(2, name, DWG_DXF_TEXT), LT(3, description, DWG_DXF_TEXT),
          LT(72, alignment, DWG_DXF_BYTE), LT(70, flags, DWG_DXF_BYTE),
          LT(73, element_count, DWG_DXF_SHORT), LT(40, pattern_length, DWG_DXF_REAL),
          LT(5, handle, DWG_DXF_HANDLE))
#undef LT

#define DWG__ENTRY(list) list.data()
#define DWG__COUNT(list) (int16_t) list.size()

const dwg_DxfFieldDescriptor *const dwg_DxfTableFields[DWG_DXF_TABLE_KINDS] = {
    nullptr,
    DWG__ENTRY(dwg__layerFields),
    DWG__ENTRY(dwg__styleFields),
    DWG__ENTRY(dwg__viewFields),
    DWG__ENTRY(dwg__ucsFields),
    DWG__ENTRY(dwg__vportFields),
    DWG__ENTRY(dwg__appidFields),
    DWG__ENTRY(dwg__dimstyleFields),
    DWG__ENTRY(dwg__blockRecordFields),
    nullptr,
    DWG__ENTRY(dwg__ltypeFields),
};
// Runs parallel to dwg_DxfTableFields: the same index must name the same list in both, since the
// pointer alone does not tell where a list ends. Indexes 0 and 9 have no list and pair a null
// pointer with a count of 0. A table kind added to one array must be added at the same position in
// the other, or a list would be used with a wrong length.
const int16_t dwg_DxfTableFieldCounts[DWG_DXF_TABLE_KINDS] = {
    0,
    DWG__COUNT(dwg__layerFields),
    DWG__COUNT(dwg__styleFields),
    DWG__COUNT(dwg__viewFields),
    DWG__COUNT(dwg__ucsFields),
    DWG__COUNT(dwg__vportFields),
    DWG__COUNT(dwg__appidFields),
    DWG__COUNT(dwg__dimstyleFields),
    DWG__COUNT(dwg__blockRecordFields),
    0,
    DWG__COUNT(dwg__ltypeFields),
};

/* ---- Entities --------------------------------------------------------------- */

#define E(c, f, t) DWG__F(dwg_EntityData, c, f, t, 0)
// For an entry that goes to one element of an array field. VERTEX uses it to send groups 71 to 74
// to faces[0] to faces[3], and TEXT to send group 31 to index 2 of the insertion point, the same
// double that its group 30 fills.
#define EI(c, f, t, i) DWG__F(dwg_EntityData, c, f, t, i)
// Claims three codes, not one: EP(10, ...) takes 10, 20 and 30. Check c + 10 and c + 20 against
// the other entries when adding a point to a list.
#define EP(c, f) DWG__P3(dwg_EntityData, c, f)
// A number stored as written. This short name and the ones below are undefined after the last
// entity list, because names this short would change any later code that used them.
#define R DWG_DXF_REAL
// An angle that is converted when it is read, unlike a plain real. The choice matters where the
// same code occurs in two kinds: group 51 is an angle for TEXT's oblique but a plain real for
// SHAPE's. The start and end of an ELLIPSE are plain reals too, since DXF gives them as parameters
// in radians and not in degrees.
#define AN DWG_DXF_ANGLE
// The type is chosen by hand for each field, while the size beside it comes from sizeof. Nothing
// here compares the two, so a field whose type changes in the record needs its entry looked at as
// well.
#define SH DWG_DXF_SHORT
// For small values such as the text justifications and the ATTRIB flags. The same group code may
// be a byte in one kind and a short in another: 70 is a byte for DIMENSION's type and a short for
// POLYLINE's flags.
#define BY DWG_DXF_BYTE

// Six entries, sorted to 10, 11, 20, 21, 30, 31, so the coordinates of the two points alternate.
// Offsets in the entity lists count from the start of dwg_EntityData and not from the part that
// belongs to the kind. LINE and 3DLINE share this list, so a change here affects both.
DWG__LIST(dwg__lineFields, EP(10, line.start), EP(11, line.end))
DWG__LIST(dwg__pointFields, EP(10, point.location), E(50, point.x_angle, AN))
DWG__LIST(dwg__circleFields, EP(10, circle.centre), E(40, circle.radius, R))
/* SHAPE: the oblique angle (51) is kept as written, without conversion. */
DWG__LIST(dwg__shapeFields, EP(10, shape.insert), E(40, shape.size, R),
          E(50, shape.rotation, AN), E(41, shape.x_scale, R), E(51, shape.oblique, R))
DWG__LIST(dwg__ellipseFields, EP(10, ellipse.centre), EP(11, ellipse.major),
          E(40, ellipse.ratio, R), E(41, ellipse.start, R), E(42, ellipse.end, R))
DWG__LIST(dwg__splineFields, E(71, spline.degree, SH), E(70, spline.flags, SH),
          E(72, spline.knot_count, SH), E(73, spline.control_count, SH),
          E(74, spline.fit_count, SH), E(42, spline.knot_tolerance, R),
          E(43, spline.control_tolerance, R), E(44, spline.fit_tolerance, R),
          EP(12, spline.start_tangent), EP(13, spline.end_tangent))
/* TEXT: 31 is the insertion point's z again (written with the alignment). */
DWG__LIST(dwg__textFields, EP(10, text.insert), EI(31, text.insert, R, 2),
          E(40, text.options.height, R), E(50, text.options.rotation, AN),
          E(41, text.options.width_factor, R), E(51, text.options.oblique, AN),
          E(71, text.options.generation, BY), E(72, text.options.halign, BY),
          E(73, text.options.valign, BY), E(11, text.options.align_x, R),
          E(21, text.options.align_y, R), E(1, text.text, DWG_DXF_ESCAPED))
DWG__LIST(dwg__arcFields, EP(10, arc.centre), E(40, arc.radius, R), E(50, arc.start, AN),
          E(51, arc.end, AN))
DWG__LIST(dwg__traceFields, EP(10, trace.corners[0]), EP(11, trace.corners[1]),
          EP(12, trace.corners[2]), EP(13, trace.corners[3]))
DWG__LIST(dwg__blockFields, EP(10, block.base), E(3, block.name, DWG_DXF_TEXT),
          E(1, block.path, DWG_DXF_TEXT))
DWG__LIST(dwg__insertFields, E(66, insert.attribs_follow, SH), EP(10, insert.insert),
          E(41, insert.x_scale, R), E(42, insert.y_scale, R), E(43, insert.z_scale, R),
          E(50, insert.rotation, AN), E(45, insert.row_spacing, R),
          E(44, insert.column_spacing, R), E(71, insert.rows, SH), E(70, insert.columns, SH))
/* ATTDEF and ATTRIB: 73 is the field length, 74 the vertical justification. */
#define DWG__ATTR(k)                                                                     \
  EP(10, k.insert), EI(31, k.insert, R, 2), E(70, k.flags, BY), E(73, k.field_length, SH), \
      E(40, k.options.height, R), E(50, k.options.rotation, AN),                        \
      E(41, k.options.width_factor, R), E(51, k.options.oblique, AN),                   \
      E(71, k.options.generation, BY), E(72, k.options.halign, BY),                     \
      E(74, k.options.valign, BY), E(11, k.options.align_x, R), E(21, k.options.align_y, R)
DWG__LIST(dwg__attdefFields, DWG__ATTR(attdef), E(3, attdef.prompt, DWG_DXF_TEXT),
          E(2, attdef.tag, DWG_DXF_TEXT), E(1, attdef.value, DWG_DXF_ESCAPED))
DWG__LIST(dwg__attribFields, DWG__ATTR(attrib), E(2, attrib.tag, DWG_DXF_TEXT),
          E(1, attrib.value, DWG_DXF_ESCAPED))
#undef DWG__ATTR
/* POLYLINE: its dummy point's x and y (10, 20) are always 0 and dropped. */
DWG__LIST(dwg__polylineFields, E(30, polyline.elevation, R), E(40, polyline.start_width, R),
          E(41, polyline.end_width, R), E(75, polyline.curve_type, SH),
          E(73, polyline.m_density, SH), E(74, polyline.n_density, SH),
          E(71, polyline.m_count, SH), E(72, polyline.n_count, SH), E(70, polyline.flags, SH))
DWG__LIST(dwg__vertexFields, EP(10, vertex.location), E(70, vertex.flags, SH),
          E(40, vertex.start_width, R), E(41, vertex.end_width, R), E(42, vertex.bulge, R),
          E(50, vertex.tangent, AN), EI(71, vertex.faces, SH, 0), EI(72, vertex.faces, SH, 1),
          EI(73, vertex.faces, SH, 2), EI(74, vertex.faces, SH, 3))
DWG__LIST(dwg__faceFields, EP(10, face.corners[0]), EP(11, face.corners[1]),
          EP(12, face.corners[2]), EP(13, face.corners[3]), E(70, face.invisible, SH))
/* DIMENSION: 31 is the definition point's z again; its elevation field (the
** text midpoint's z, group 38 in early files) also stands in for the z of
** a clone insertion point that is all zero. */
DWG__LIST(dwg__dimensionFields, EP(12, dimension.clone_insert), E(70, dimension.type, BY),
          EP(16, dimension.arc_point), EP(13, dimension.point13), EP(14, dimension.point14),
          EP(15, dimension.point15), E(40, dimension.leader_length, R),
          E(50, dimension.rotation, AN), E(53, dimension.text_rotation, AN),
          E(52, dimension.oblique, AN), E(11, dimension.text_x, R), E(21, dimension.text_y, R),
          EP(10, dimension.point10), EI(31, dimension.point10, R, 2),
          E(51, dimension.horizontal, AN), E(1, dimension.text, DWG_DXF_ESCAPED))
DWG__LIST(dwg__viewportFields, E(68, viewport.status, SH), EP(10, viewport.centre),
          E(40, viewport.width, R), E(41, viewport.height, R), E(69, viewport.id, SH))
DWG__LIST(dwg__rayFields, EP(10, ray.base), EP(11, ray.direction))
/* MTEXT: its text (1 and 3) and style (7) are read by the entity reader. */
DWG__LIST(dwg__mtextFields, EP(10, mtext.insert), EP(11, mtext.x_dir), E(40, mtext.height, R),
          E(41, mtext.width, R), E(71, mtext.attachment, BY), E(72, mtext.direction, BY))
/* LEADER: its points (10) are read by the entity reader. */
DWG__LIST(dwg__leaderFields, E(76, leader.vertex_count, SH), E(72, leader.path_type, BY),
          E(73, leader.creation, BY), E(71, leader.arrowhead, SH), E(77, leader.colour, SH),
          E(40, leader.text_height, R), E(41, leader.text_width, R),
          DWG__P3(dwg_EntityData, 211, leader.horizontal))
DWG__LIST(dwg__toleranceFields, EP(10, tolerance.insert), EP(11, tolerance.x_dir),
          E(1, tolerance.text, DWG_DXF_ESCAPED))
/* MLINE: its vertices (11 on) are read by the entity reader. */
DWG__LIST(dwg__mlineFields, E(40, mline.scale, R), E(70, mline.justification, SH),
          E(71, mline.flags, SH), E(73, mline.element_count, SH), E(72, mline.vertex_count, SH),
          EP(10, mline.start), E(340, mline.style, DWG_DXF_HANDLE))

#undef E
#undef EI
#undef EP
#undef R
#undef AN
#undef SH
#undef BY

/* By entity kind; kinds above 499 use the list of kind 32 (none: their
** groups are read by the entity reader). */
const dwg_DxfFieldDescriptor *const dwg_DxfEntityFields[36] = {
    nullptr,
    DWG__ENTRY(dwg__lineFields),       /* 1 LINE */
    DWG__ENTRY(dwg__pointFields),      /* 2 POINT */
    DWG__ENTRY(dwg__circleFields),     /* 3 CIRCLE */
    DWG__ENTRY(dwg__shapeFields),      /* 4 SHAPE */
    DWG__ENTRY(dwg__ellipseFields),    /* 5 ELLIPSE */
    DWG__ENTRY(dwg__splineFields),     /* 6 SPLINE */
    DWG__ENTRY(dwg__textFields),       /* 7 TEXT */
    DWG__ENTRY(dwg__arcFields),        /* 8 ARC */
    DWG__ENTRY(dwg__traceFields),      /* 9 TRACE */
    nullptr,                           /* 10 REGION */
    DWG__ENTRY(dwg__traceFields),      /* 11 SOLID */
    DWG__ENTRY(dwg__blockFields),      /* 12 BLOCK */
    nullptr,                           /* 13 ENDBLK */
    DWG__ENTRY(dwg__insertFields),     /* 14 INSERT */
    DWG__ENTRY(dwg__attdefFields),     /* 15 ATTDEF */
    DWG__ENTRY(dwg__attribFields),     /* 16 ATTRIB */
    nullptr,                           /* 17 SEQEND */
    nullptr,                           /* 18 */
    DWG__ENTRY(dwg__polylineFields),   /* 19 POLYLINE */
    DWG__ENTRY(dwg__vertexFields),     /* 20 VERTEX */
    DWG__ENTRY(dwg__lineFields),       /* 21 3DLINE */
    DWG__ENTRY(dwg__faceFields),       /* 22 3DFACE */
    DWG__ENTRY(dwg__dimensionFields),  /* 23 DIMENSION */
    DWG__ENTRY(dwg__viewportFields),   /* 24 VIEWPORT */
    nullptr,                           /* 25 3DSOLID */
    DWG__ENTRY(dwg__rayFields),        /* 26 RAY */
    DWG__ENTRY(dwg__rayFields),        /* 27 XLINE */
    DWG__ENTRY(dwg__mtextFields),      /* 28 MTEXT */
    DWG__ENTRY(dwg__leaderFields),     /* 29 LEADER */
    DWG__ENTRY(dwg__toleranceFields),  /* 30 TOLERANCE */
    DWG__ENTRY(dwg__mlineFields),      /* 31 MLINE */
    nullptr, nullptr, nullptr,         /* 32 (kinds 500 on), 33, 34 */
    nullptr,                           /* 35 BODY */
};
// Runs parallel to dwg_DxfEntityFields, with the entity kind as the index in both. A count of 0
// stands wherever the pointer is null, so a loop bounded by the count never touches that pointer.
// Kinds that share a list repeat its count: LINE and 3DLINE both have 6, TRACE and SOLID both have
// 12. The numbers come from the lists themselves, so adding a field needs no change here, but
// adding a kind does.
const int16_t dwg_DxfEntityFieldCounts[36] = {
    0,
    DWG__COUNT(dwg__lineFields),
    DWG__COUNT(dwg__pointFields),
    DWG__COUNT(dwg__circleFields),
    DWG__COUNT(dwg__shapeFields),
    DWG__COUNT(dwg__ellipseFields),
    DWG__COUNT(dwg__splineFields),
    DWG__COUNT(dwg__textFields),
    DWG__COUNT(dwg__arcFields),
    DWG__COUNT(dwg__traceFields),
    0,
    DWG__COUNT(dwg__traceFields),
    DWG__COUNT(dwg__blockFields),
    0,
    DWG__COUNT(dwg__insertFields),
    DWG__COUNT(dwg__attdefFields),
    DWG__COUNT(dwg__attribFields),
    0,
    0,
    DWG__COUNT(dwg__polylineFields),
    DWG__COUNT(dwg__vertexFields),
    DWG__COUNT(dwg__lineFields),
    DWG__COUNT(dwg__faceFields),
    DWG__COUNT(dwg__dimensionFields),
    DWG__COUNT(dwg__viewportFields),
    0,
    DWG__COUNT(dwg__rayFields),
    DWG__COUNT(dwg__rayFields),
    DWG__COUNT(dwg__mtextFields),
    DWG__COUNT(dwg__leaderFields),
    DWG__COUNT(dwg__toleranceFields),
    DWG__COUNT(dwg__mlineFields),
    0, 0, 0,
    0,
};

/* ---- Elevation -------------------------------------------------------------- */

/* The z of each point that early files give as the entity's elevation
** (group 38) instead of a z of its own, sorted by kind. */
#define Z(k, f, i) dwg_DxfElevationEntry{k, (uint16_t)offsetof(dwg_EntityData, f), i}
// One entry per double that takes the elevation, so a kind with several points has several entries
// in a row: two for LINE, four for TRACE, seven for DIMENSION. Index 2 picks the z of a point;
// POLYLINE and DIMENSION also show index 0, for an elevation field that is a single double. A kind
// without an entry, such as ELLIPSE or 3DFACE, has nowhere to put group 38. New entries must go in
// beside those of their kind to keep the order, which nothing checks at compile time.
const dwg_DxfElevationEntry dwg_DxfElevations[] = {
    Z(DWG_LINE, line.start, 2),          Z(DWG_LINE, line.end, 2),
    Z(DWG_POINT, point.location, 2),     Z(DWG_CIRCLE, circle.centre, 2),
    Z(DWG_SHAPE, shape.insert, 2),       Z(DWG_TEXT, text.insert, 2),
    Z(DWG_ARC, arc.centre, 2),           Z(DWG_TRACE, trace.corners[0], 2),
    Z(DWG_TRACE, trace.corners[1], 2),   Z(DWG_TRACE, trace.corners[2], 2),
    Z(DWG_TRACE, trace.corners[3], 2),   Z(DWG_SOLID, trace.corners[0], 2),
    Z(DWG_SOLID, trace.corners[1], 2),   Z(DWG_SOLID, trace.corners[2], 2),
    Z(DWG_SOLID, trace.corners[3], 2),   Z(DWG_BLOCK, block.base, 2),
    Z(DWG_INSERT, insert.insert, 2),     Z(DWG_ATTDEF, attdef.insert, 2),
    Z(DWG_ATTRIB, attrib.insert, 2),     Z(DWG_POLYLINE, polyline.elevation, 0),
    Z(DWG_VERTEX, vertex.location, 2),   Z(DWG_DIMENSION, dimension.clone_insert, 2),
    Z(DWG_DIMENSION, dimension.arc_point, 2), Z(DWG_DIMENSION, dimension.point13, 2),
    Z(DWG_DIMENSION, dimension.point14, 2), Z(DWG_DIMENSION, dimension.point15, 2),
    Z(DWG_DIMENSION, dimension.elevation, 0), Z(DWG_DIMENSION, dimension.point10, 2),
    Z(DWG_VIEWPORT, viewport.centre, 2),
};
#undef Z
// Taken from the array's size, 29 entries as it stands, so it follows when entries are added or
// removed. The kinds are not indexes here, unlike in the field tables: an entry has to be found by
// comparing its kind.
const int16_t dwg_DxfElevationCount = (int16_t)(sizeof dwg_DxfElevations / sizeof dwg_DxfElevations[0]);
