/*
** dwgx_fields.cpp -- the field tables of the DWG table records and the two
** walks over them: the save's from the database's entry to the library's
** record, the load's back (dwgx_fields.h).  Each kind's table lists its
** fields in the order the values travel, so the warnings of cut texts come
** in that order both ways.
*/
#include <cmath>
#include <cstring>

#include "dwg/dwgx_fields.h"
#include "dwg/dwgx_read.h"

/* ---- The tables ---------------------------------------------------------------- */

#define DWGX_TF(E, R, kind, name, fdb, flib, since13, older)                        \
  {name, kind, since13, older, (uint16_t)offsetof(E, fdb),                          \
   (uint16_t)sizeof(((E *)nullptr)->fdb), (uint16_t)offsetof(R, flib),              \
   (uint16_t)sizeof(((R *)nullptr)->flib)}
/* E and R are each table's entry and record types. */
#define I(fdb, flib) DWGX_TF(E, R, DWGX_TF_INT, #fdb, fdb, flib, 0, 0)
#define I13(fdb, older) DWGX_TF(E, R, DWGX_TF_INT, #fdb, fdb, fdb, 1, older)
#define D(fdb, flib) DWGX_TF(E, R, DWGX_TF_REAL, #fdb, fdb, flib, 0, 0)
#define A(fdb, flib) DWGX_TF(E, R, DWGX_TF_ANGLE, #fdb, fdb, flib, 0, 0)
#define T(name, fdb, flib) DWGX_TF(E, R, DWGX_TF_TEXT, name, fdb, flib, 0, 0)

#define E txl_LtypeEntry
#define R dwg_LtypeRecord
static const dwgx_TableField dwgx__Ltype[] = {
  T("line type description", description, description), D(pattern_length, pattern_length),
};
#undef E
#undef R

#define E txl_LayerEntry
#define R dwg_LayerRecord
static const dwgx_TableField dwgx__Layer[] = {I(colour, colour)};
#undef E
#undef R

#define E txl_StyleEntry
#define R dwg_StyleRecord
static const dwgx_TableField dwgx__Style[] = {
  D(height, fixed_height), D(width, width_factor), D(last_height, last_height),
  A(oblique, oblique), I(generation, generation), T("font file", font, font),
  T("big-font file", bigfont, bigfont),
};
#undef E
#undef R

#define E txl_ViewEntry
#define R dwg_ViewRecord
static const dwgx_TableField dwgx__View[] = {
  D(height, height), D(width, width), D(centre, centre), D(direction, direction),
  D(target, target), D(lens, lens_length), D(front_clip, front_clip),
  D(back_clip, back_clip), A(twist, twist), I(view_mode, view_mode),
};
#undef E
#undef R

#define E txl_UcsEntry
#define R dwg_UcsRecord
static const dwgx_TableField dwgx__Ucs[] = {
  D(origin, origin), D(xaxis, x_axis), D(yaxis, y_axis),
};
#undef E
#undef R

/* DXF's group 51 (twist) is degrees like every DXF angle. */
#define E txl_VportEntry
#define R dwg_VportRecord
static const dwgx_TableField dwgx__Vport[] = {
  D(lower_left, lower_left), D(upper_right, upper_right), D(centre, centre),
  D(snap_base, snap_base), D(snap_spacing, snap_spacing), D(grid_spacing, grid_spacing),
  D(direction, direction), D(target, target), D(height, height), D(aspect, aspect),
  D(lens, lens_length), D(front_clip, front_clip), D(back_clip, back_clip),
  A(snap_angle, snap_rotation), A(twist, twist), I(view_mode, view_mode),
  I(circle_zoom, circle_zoom), I(fast_zoom, fast_zoom), I(ucs_icon, ucs_icon),
  I(snap, snap_on), I(grid, grid_on), I(snap_style, snap_style),
  I(snap_isopair, snap_isopair),
};
#undef E
#undef R

/* The version-13 variables travel on the way out as well, so nothing of an
** entry is lost; an older drawing loads them as a new drawing has them. */
#define E txl_DimstyleEntry
#define R dwg_DimstyleRecord
static const dwgx_TableField dwgx__Dimstyle[] = {
  T("DIMPOST", dimpost, dimpost), T("DIMAPOST", dimapost, dimapost),
  T("DIMBLK", dimblk, dimblk), T("DIMBLK1", dimblk1, dimblk1), T("DIMBLK2", dimblk2, dimblk2),
  D(dimscale, dimscale), D(dimasz, dimasz), D(dimexo, dimexo), D(dimdli, dimdli),
  D(dimexe, dimexe), D(dimrnd, dimrnd), D(dimdle, dimdle), D(dimtp, dimtp), D(dimtm, dimtm),
  D(dimtxt, dimtxt), D(dimcen, dimcen), D(dimtsz, dimtsz), D(dimaltf, dimaltf),
  D(dimlfac, dimlfac), D(dimtvp, dimtvp), D(dimtfac, dimtfac), D(dimgap, dimgap),
  I(dimtol, dimtol), I(dimlim, dimlim), I(dimtih, dimtih), I(dimtoh, dimtoh),
  I(dimse1, dimse1), I(dimse2, dimse2), I(dimtad, dimtad), I(dimzin, dimzin),
  I(dimalt, dimalt), I(dimaltd, dimaltd), I(dimtofl, dimtofl), I(dimsah, dimsah),
  I(dimtix, dimtix), I(dimsoxd, dimsoxd), I(dimclrd, dimclrd), I(dimclre, dimclre),
  I(dimclrt, dimclrt),
  I13(dimunit, 2), I13(dimdec, 4), I13(dimtdec, 4), I13(dimaltu, 2), I13(dimalttd, 2),
  I13(dimaunit, 0), I13(dimjust, 0), I13(dimsd1, 0), I13(dimsd2, 0), I13(dimtolj, 1),
  I13(dimtzin, 0), I13(dimaltz, 0), I13(dimalttz, 0), I13(dimfit, 3), I13(dimupt, 0),
};
#undef E
#undef R

#undef I
#undef I13
#undef D
#undef A
#undef T

#define DWGX_FIELDS(list) {list, sizeof list / sizeof list[0]}
const dwgx_TableFields dwgx__TableFields[TXL_TBL_DIMSTYLE + 1] = {
  {nullptr, 0},             DWGX_FIELDS(dwgx__Ltype), DWGX_FIELDS(dwgx__Layer),
  DWGX_FIELDS(dwgx__Style), DWGX_FIELDS(dwgx__View),  DWGX_FIELDS(dwgx__Ucs),
  DWGX_FIELDS(dwgx__Vport), {nullptr, 0} /* NODXF */, {nullptr, 0} /* APPID */,
  DWGX_FIELDS(dwgx__Dimstyle),
};
#undef DWGX_FIELDS

/* ---- The kinds -------------------------------------------------------------------- */

/* An integer of size bytes, signed. */
static int32_t dwgx__IntAt(const char *at, size_t size)
{
  if (size == 1) return *(const int8_t *)at;
  if (size == 2) return *(const int16_t *)at;
  return *(const int32_t *)at;
}

/* An integer into size bytes, its low bytes kept. */
static void dwgx__IntTo(char *at, size_t size, int32_t value)
{
  if (size == 1)
    *(uint8_t *)at = (uint8_t)value;
  else if (size == 2)
    *(int16_t *)at = (int16_t)value;
  else
    *(int32_t *)at = value;
}

/* Each kind's moves, the save's and the load's; kind and of name the
** entry in the load's messages (null on the way out). */
typedef void (*dwgx_FieldMove)(const dwgx_TableField *f, const char *from, char *to,
                               const char *kind, const dwg_Handle *of);

static void dwgx__PutInt(const dwgx_TableField *f, const char *from, char *to, const char *,
                         const dwg_Handle *)
{
  dwgx__IntTo(to, f->lib_size, dwgx__IntAt(from, f->db_size));
}

static void dwgx__GetInt(const dwgx_TableField *f, const char *from, char *to, const char *,
                         const dwg_Handle *)
{
  dwgx__IntTo(to, f->db_size, dwgx__IntAt(from, f->lib_size));
}

/* Both ways. */
static void dwgx__MoveReal(const dwgx_TableField *f, const char *from, char *to, const char *,
                           const dwg_Handle *)
{
  memcpy(to, from, f->lib_size < f->db_size ? f->lib_size : f->db_size);
}

static void dwgx__PutAngle(const dwgx_TableField *, const char *from, char *to, const char *,
                           const dwg_Handle *)
{
  *(double *)to = dwgx__Radians(*(const double *)from);
}

static void dwgx__GetAngle(const dwgx_TableField *, const char *from, char *to, const char *,
                           const dwg_Handle *)
{
  /* A damaged file's infinity or NaN is 0, as for the header's angles. */
  const double r = *(const double *)from;
  *(double *)to = std::isfinite(r) ? r * (180.0 / M_PI) : 0.0;
}

static void dwgx__PutText(const dwgx_TableField *f, const char *from, char *to, const char *,
                          const dwg_Handle *)
{
  dwgx__CopyTextN(to, f->lib_size, from, f->db_size, f->name);
}

static void dwgx__GetText(const dwgx_TableField *f, const char *from, char *to, const char *kind,
                          const dwg_Handle *of)
{
  dwgx__TakeText(to, f->db_size, from, f->lib_size, f->name, kind, of);
}

static const struct {
  dwgx_FieldMove put, get;
} dwgx__FieldKinds[DWGX_TF_KINDS] = {
  {dwgx__PutInt, dwgx__GetInt},
  {dwgx__MoveReal, dwgx__MoveReal},
  {dwgx__PutAngle, dwgx__GetAngle},
  {dwgx__PutText, dwgx__GetText},
};

/* ---- The walks ------------------------------------------------------------------- */

void dwgx__PutTableFields(int member, const void *entry, void *record)
{
  if (member < 0 || member > TXL_TBL_DIMSTYLE) return;
  const dwgx_TableFields &t = dwgx__TableFields[member];
  for (size_t i = 0; i < t.count; i++) {
    const dwgx_TableField *f = &t.field[i];
    dwgx__FieldKinds[f->kind].put(f, (const char *)entry + f->db, (char *)record + f->lib, nullptr,
                                  nullptr);
  }
}

void dwgx__GetTableFields(int member, const void *record, void *entry, const char *kind,
                          const dwg_Handle *of, int release13)
{
  if (member < 0 || member > TXL_TBL_DIMSTYLE) return;
  const dwgx_TableFields &t = dwgx__TableFields[member];
  for (size_t i = 0; i < t.count; i++) {
    const dwgx_TableField *f = &t.field[i];
    char *to = (char *)entry + f->db;
    if (f->since13 && !release13)
      dwgx__IntTo(to, f->db_size, f->older);
    else
      dwgx__FieldKinds[f->kind].get(f, (const char *)record + f->lib, to, kind, of);
  }
}
