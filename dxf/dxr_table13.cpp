/*
** dxr_table13.cpp -- the entries of the STYLE, VPORT, VIEW, UCS,
** DIMSTYLE, APPID and BLOCK_RECORD tables: each a table of fields read
** through the table frame, with the style numbers that let a dimension
** style name its text style by handle.
*/
#include <cstring>

#include "dxf/dxr_v13items.h"
#include "toolkit/mda/mda.h"

namespace {

/* How a missing field is met: not reported; reported; reported in a
** drawing of version 13 only (the fields it added, which later releases
** no longer write); reported up to version 13 (what later releases
** replaced). */
enum { SILENT = 0, REPORTED = 1, R13 = 2, UPTO13 = 3 };

#define R DXR_F_REAL
#define I DXR_F_INT
#define X DXR_F_NAME   /* a text of at most 31 characters */

// One row of an entry's table. The kind must match the member at offset: a double for R, an
// int32_t for I, a buffer of TXL_NAME_LEN characters for X. dflt holds whole numbers too and is
// cast for I; a text ignores it and defaults to empty. A null name is allowed only with SILENT,
// since the other settings may pass it to a report.
struct TField {
  int32_t code;
  int kind;
  size_t offset;
  double dflt;
  const char *name;
  int report;
};
// offsetof takes an element such as centre[1] as well, so each coordinate has a row, a group code
// and a seen bit of its own.
#define F(rec, member, code, kind, dflt, name, report) \
  {code, kind, offsetof(rec, member), dflt, name, report}

/* The fields of the entry being read that came. */
uint64_t g_seen;

// Offers one group to the table. Returning 1 means the value was read, with any failure in *st;
// returning 0 means nothing was read, and the frame passes the group over. The table is a template
// argument because dxf_EntryKind holds plain function pointers, which have no room for it. The
// seen word of the frame is left alone: fields are tracked in g_seen, and the name by the frame.
template <const TField *Fs, size_t K>
int Group(void *entry, int32_t code, uint32_t *seen, MSG_ID *st)
{
  (void)seen;
  // The first row with the code takes the group, so a code may stand only once in a table. The
  // index is also the number of the seen bit: in kView, group 41 matches row 2 and sets bit 2.
  for (size_t i = 0; i < K; i++) {
    const TField &f = Fs[i];
    if (f.code != code) continue;
    char *at = (char *)entry + f.offset;
    // A repeated group is told and then read over the same member, so the later value stands.
    if (g_seen >> i & 1) dxf__GivenAgain(code, dxf_In.line);
    MSG_ID s = f.kind == R ? dxf__ReadReal((double *)at)
               : f.kind == I ? dxf__ReadInt((int32_t *)at)
                             : dxf__CopyText(at, TXL_NAME_LEN, DXR_CTX_N);
    *st = s ? DXR_POSTED : 0;
    // The shift must be done in 64 bits: kDimstyle has rows beyond bit 31.
    g_seen |= (uint64_t)1 << i;
    return 1;
  }
  return 0;
}

/* The defaults of the fields that did not come: silent ones first, then
** each reported one in the table's order; version is the drawing's (14
** for a later release), later_optional that a later release gives only
** the fields that differ from their defaults. */
template <const TField *Fs, size_t K>
void Defaults(void *entry, uint32_t seen, int32_t version, bool later_optional = false)
{
  // The name is not a row of the table; the frame reads it and marks it in its own seen word. Its
  // absence is reported at every version.
  if (!(seen & DXR_ENTRY_SEEN_NAME)) dxf__MissingText(DXR_CTX_N, "name", 2, "");
  // First pass: every field that did not come gets its value, whether or not it will be reported,
  // so the record is complete before the first report.
  for (size_t i = 0; i < K; i++) {
    const TField &f = Fs[i];
    if (g_seen >> i & 1) continue;
    char *at = (char *)entry + f.offset;
    if (f.kind == R) *(double *)at = f.dflt;
    else if (f.kind == I) *(int32_t *)at = (int32_t)f.dflt;
    else at[0] = '\0';
  }
  // Second pass, reports only. It relies on g_seen being unchanged since the first.
  for (size_t i = 0; i < K; i++) {
    const TField &f = Fs[i];
    // At version 12 the REPORTED and UPTO13 fields are told, at 13 the R13 ones as well. At 14 the
    // UPTO13 and R13 fields are quiet, and with later_optional so is every other field.
    if ((g_seen >> i & 1) || f.report == SILENT || (f.report == R13 && version != 13) ||
        ((f.report == UPTO13 || later_optional) && version > 13))
      continue;
    if (f.kind == R) dxf__MissingReal(DXR_CTX_N, f.name, f.code, f.dflt);
    else if (f.kind == I) dxf__MissingInt(DXR_CTX_N, f.name, f.code, (int32_t)f.dflt);
    else dxf__MissingText(DXR_CTX_N, f.name, f.code, "");
  }
  // Cleared here for the next entry of the table: the frame does not know of g_seen, so a finish
  // function over a field table must end in Defaults or clear it itself.
  g_seen = 0;
}

// The finish of the tables without special rules. Their rows are all REPORTED or SILENT, so the 12
// passed as version has no influence on what is told.
template <const TField *Fs, size_t K>
MSG_ID Finish(void *entry, uint32_t seen)
{
  Defaults<Fs, K>(entry, seen, 12);
  return 0;
}

// Expands to two initialisers, the group and the finish function, both over the same table so that
// their seen bits agree.
#define KIND(fields) Group<fields, sizeof fields / sizeof fields[0]>, \
                     Finish<fields, sizeof fields / sizeof fields[0]>

/* ---- STYLE ------------------------------------------------------------------- */

const TField kStyle[] = {
  F(txl_StyleEntry, flags, 70, I, 0, "flags", REPORTED),
  F(txl_StyleEntry, height, 40, R, 0, "fixed text height", REPORTED),
  F(txl_StyleEntry, width, 41, R, 0, "width factor", REPORTED),
  F(txl_StyleEntry, oblique, 50, R, 0, "oblique angle", REPORTED),
  F(txl_StyleEntry, generation, 71, I, 0, "text generation flags", REPORTED),
  F(txl_StyleEntry, last_height, 42, R, 0, "last height used", REPORTED),
  F(txl_StyleEntry, font, 3, X, 0, "font file name", REPORTED),
  F(txl_StyleEntry, bigfont, 4, X, 0, "big-font file name", REPORTED),
};

/* A style's number: its handle's in the read's registry, or, in a file
** without handles, the count of the table's groups so far. */
MSG_ID StyleFinish(void *entry, uint32_t seen)
{
  txl_StyleEntry *s = (txl_StyleEntry *)entry;
  // The frame finishes an entry before it looks for repeated handles, so a handle that it clears
  // afterwards has still given this number.
  if (s->p.handle[0]) {
    if (dxf__HandleToNumber(s->p.handle, &s->key)) return DXR_POSTED;
  } else {
    // The frame counts a table's groups as it goes, each entry's group 0 among them: with nothing
    // else between the entries, the first style gets 1, the second 2. A dimension style that names
    // no text style defaults to 1, the first of these.
    s->key = dxf_TableCodes;
  }
  Defaults<kStyle, sizeof kStyle / sizeof kStyle[0]>(entry, seen, 12);
  return 0;
}

/* ---- VPORT, VIEW, UCS ---------------------------------------------------------- */

const TField kVport[] = {
  F(txl_VportEntry, flags, 70, I, 0, "flags", REPORTED),
  F(txl_VportEntry, lower_left[0], 10, R, 0, "lower-left corner x", REPORTED),
  F(txl_VportEntry, lower_left[1], 20, R, 0, "lower-left corner y", REPORTED),
  F(txl_VportEntry, upper_right[0], 11, R, 0, "upper-right corner x", REPORTED),
  F(txl_VportEntry, upper_right[1], 21, R, 0, "upper-right corner y", REPORTED),
  F(txl_VportEntry, centre[0], 12, R, 0, "view centre x", REPORTED),
  F(txl_VportEntry, centre[1], 22, R, 0, "view centre y", REPORTED),
  F(txl_VportEntry, snap_base[0], 13, R, 0, "snap base x", REPORTED),
  F(txl_VportEntry, snap_base[1], 23, R, 0, "snap base y", REPORTED),
  F(txl_VportEntry, snap_spacing[0], 14, R, 0, "snap spacing x", REPORTED),
  F(txl_VportEntry, snap_spacing[1], 24, R, 0, "snap spacing y", REPORTED),
  F(txl_VportEntry, grid_spacing[0], 15, R, 0, "grid spacing x", REPORTED),
  F(txl_VportEntry, grid_spacing[1], 25, R, 0, "grid spacing y", REPORTED),
  F(txl_VportEntry, direction[0], 16, R, 0, "view direction x", REPORTED),
  F(txl_VportEntry, direction[1], 26, R, 0, "view direction y", REPORTED),
  F(txl_VportEntry, direction[2], 36, R, 0, nullptr, SILENT),
  F(txl_VportEntry, target[0], 17, R, 0, "view target x", REPORTED),
  F(txl_VportEntry, target[1], 27, R, 0, "view target y", REPORTED),
  F(txl_VportEntry, target[2], 37, R, 0, nullptr, SILENT),
  F(txl_VportEntry, height, 40, R, 0, "view height", REPORTED),
  F(txl_VportEntry, aspect, 41, R, 0, "aspect ratio", REPORTED),
  F(txl_VportEntry, lens, 42, R, 0, "lens length", REPORTED),
  F(txl_VportEntry, front_clip, 43, R, 0, "front clipping plane", REPORTED),
  F(txl_VportEntry, back_clip, 44, R, 0, "back clipping plane", REPORTED),
  F(txl_VportEntry, snap_angle, 50, R, 0, "snap rotation angle", REPORTED),
  F(txl_VportEntry, twist, 51, R, 0, "view twist angle", REPORTED),
  F(txl_VportEntry, status, 68, I, 0, nullptr, SILENT),
  F(txl_VportEntry, id, 69, I, 0, nullptr, SILENT),
  F(txl_VportEntry, view_mode, 71, I, 0, "view mode", REPORTED),
  F(txl_VportEntry, circle_zoom, 72, I, 0, "circle zoom percent", REPORTED),
  F(txl_VportEntry, fast_zoom, 73, I, 0, "fast zoom", REPORTED),
  F(txl_VportEntry, ucs_icon, 74, I, 0, "UCS icon setting", REPORTED),
  F(txl_VportEntry, snap, 75, I, 0, "snap on", REPORTED),
  F(txl_VportEntry, grid, 76, I, 0, "grid on", REPORTED),
  F(txl_VportEntry, snap_style, 77, I, 0, "snap style", REPORTED),
  F(txl_VportEntry, snap_isopair, 78, I, 0, "snap isometric pair", REPORTED),
};

// The codes mean other things than in VPORT: group 10 is the view centre here and the lower-left
// corner there, group 50 the twist here and the snap angle there. The two tables cannot be merged.
const TField kView[] = {
  F(txl_ViewEntry, flags, 70, I, 0, "flags", REPORTED),
  F(txl_ViewEntry, height, 40, R, 0, "view height", REPORTED),
  F(txl_ViewEntry, width, 41, R, 0, "view width", REPORTED),
  F(txl_ViewEntry, centre[0], 10, R, 0, "view centre x", REPORTED),
  F(txl_ViewEntry, centre[1], 20, R, 0, "view centre y", REPORTED),
  F(txl_ViewEntry, direction[0], 11, R, 0, "view direction x", REPORTED),
  F(txl_ViewEntry, direction[1], 21, R, 0, "view direction y", REPORTED),
  F(txl_ViewEntry, direction[2], 31, R, 0, nullptr, SILENT),
  F(txl_ViewEntry, target[0], 12, R, 0, "target point x", REPORTED),
  F(txl_ViewEntry, target[1], 22, R, 0, "target point y", REPORTED),
  F(txl_ViewEntry, target[2], 32, R, 0, nullptr, SILENT),
  F(txl_ViewEntry, lens, 42, R, 0, "lens length", REPORTED),
  F(txl_ViewEntry, front_clip, 43, R, 0, "front clipping plane", REPORTED),
  F(txl_ViewEntry, back_clip, 44, R, 0, "back clipping plane", REPORTED),
  F(txl_ViewEntry, twist, 50, R, 0, "twist angle", REPORTED),
  F(txl_ViewEntry, view_mode, 71, I, 0, "view mode", REPORTED),
};

// The defaults are 0 throughout, the axes included: an absent group 11 leaves xaxis[0] at 0, not
// 1. Only the z values go unreported.
const TField kUcs[] = {
  F(txl_UcsEntry, flags, 70, I, 0, "flags", REPORTED),
  F(txl_UcsEntry, origin[0], 10, R, 0, "origin x", REPORTED),
  F(txl_UcsEntry, origin[1], 20, R, 0, "origin y", REPORTED),
  F(txl_UcsEntry, origin[2], 30, R, 0, nullptr, SILENT),
  F(txl_UcsEntry, xaxis[0], 11, R, 0, "X-axis direction x", REPORTED),
  F(txl_UcsEntry, xaxis[1], 21, R, 0, "X-axis direction y", REPORTED),
  F(txl_UcsEntry, xaxis[2], 31, R, 0, nullptr, SILENT),
  F(txl_UcsEntry, yaxis[0], 12, R, 0, "Y-axis direction x", REPORTED),
  F(txl_UcsEntry, yaxis[1], 22, R, 0, "Y-axis direction y", REPORTED),
  F(txl_UcsEntry, yaxis[2], 32, R, 0, nullptr, SILENT),
};

/* ---- DIMSTYLE ------------------------------------------------------------------- */

#define D(member, code, kind, dflt, name) F(txl_DimstyleEntry, member, code, kind, dflt, name, REPORTED)
// An integer setting that defaults to 0. The 0 is filled in for any version, but the absence is
// told only in a drawing of version 13.
#define D13(member, code, name) F(txl_DimstyleEntry, member, code, I, 0, name, R13)
// Two positions are fixed by DimstyleGroup: flags must stay the first row (bit 0) and style_key
// the last (bit 55 of the 56 rows here). Other rows may be moved or added between them. Group 5
// can be an arrow block name because the frame takes this table's handles from group 105.
const TField kDimstyle[] = {
  D(flags, 70, I, 0, "flags"),
  /* The suffixes are empty unless given; the arrow block names of
  ** release 13 are handles (342-344) in later releases. */
  F(txl_DimstyleEntry, dimpost, 3, X, 0, nullptr, SILENT),
  F(txl_DimstyleEntry, dimapost, 4, X, 0, nullptr, SILENT),
  F(txl_DimstyleEntry, dimblk, 5, X, 0, "arrow block name", UPTO13),
  F(txl_DimstyleEntry, dimblk1, 6, X, 0, "first arrow block name", UPTO13),
  F(txl_DimstyleEntry, dimblk2, 7, X, 0, "second arrow block name", UPTO13),
  D(dimscale, 40, R, 1.0, "overall scale"),
  D(dimasz, 41, R, 0.18, "arrow size"),
  D(dimexo, 42, R, 0.0625, "extension-line offset"),
  D(dimdli, 43, R, 0.38, "dimension-line increment"),
  D(dimexe, 44, R, 0.18, "extension-line extension"),
  D(dimrnd, 45, R, 0, "distance rounding"),
  D(dimdle, 46, R, 0, "dimension-line extension"),
  D(dimtp, 47, R, 0, "plus tolerance"),
  D(dimtm, 48, R, 0, "minus tolerance"),
  D(dimtol, 71, I, 0, "tolerances generated"),
  D(dimlim, 72, I, 0, "limits generated"),
  D(dimtih, 73, I, 1, "text inside horizontal"),
  D(dimtoh, 74, I, 1, "text outside horizontal"),
  D(dimse1, 75, I, 0, "first extension line suppressed"),
  D(dimse2, 76, I, 0, "second extension line suppressed"),
  D(dimtad, 77, I, 0, "text above dimension line"),
  D(dimzin, 78, I, 0, "zero suppression"),
  D(dimtxt, 140, R, 0.18, "text height"),
  D(dimcen, 141, R, 0.09, "centre mark size"),
  D(dimtsz, 142, R, 0, "tick size"),
  D(dimaltf, 143, R, 25.4, "alternate-units scale factor"),
  D(dimlfac, 144, R, 1.0, "linear measurement scale factor"),
  D(dimtvp, 145, R, 0, "text vertical position"),
  D(dimtfac, 146, R, 1.0, "tolerance text scale factor"),
  D(dimgap, 147, R, 0.09, "gap around dimension text"),
  D(dimalt, 170, I, 0, "alternate units on"),
  D(dimaltd, 171, I, 2, "alternate-units decimal places"),
  D(dimtofl, 172, I, 0, "dimension line forced inside"),
  D(dimsah, 173, I, 0, "separate arrow blocks"),
  D(dimtix, 174, I, 0, "text forced inside"),
  D(dimsoxd, 175, I, 0, "arrows suppressed outside"),
  D(dimclrd, 176, I, 0, "dimension-line colour"),
  D(dimclre, 177, I, 0, "extension-line colour"),
  D(dimclrt, 178, I, 0, "dimension-text colour"),
  D13(dimunit, 270, "units format"),
  D13(dimdec, 271, "decimal places"),
  D13(dimtdec, 272, "tolerance decimal places"),
  D13(dimaltu, 273, "alternate-units format"),
  D13(dimalttd, 274, "alternate-units tolerance decimal places"),
  D13(dimaunit, 275, "angle format"),
  D13(dimjust, 280, "horizontal text justification"),
  D13(dimsd1, 281, "first dimension line suppressed"),
  D13(dimsd2, 282, "second dimension line suppressed"),
  D13(dimtolj, 283, "tolerance vertical justification"),
  D13(dimtzin, 284, "tolerance zero suppression"),
  D13(dimaltz, 285, "alternate-units zero suppression"),
  D13(dimalttz, 286, "alternate-units tolerance zero suppression"),
  D13(dimfit, 287, "fit of text and arrows"),
  D13(dimupt, 288, "user-positioned text"),
  F(txl_DimstyleEntry, style_key, 340, I, 1, "text style", R13),
};
#undef D
#undef D13
const size_t kDimstyleCount = sizeof kDimstyle / sizeof kDimstyle[0];
// A 65th row would need a shift by 64, which is undefined for a 64-bit word.
static_assert(sizeof kDimstyle / sizeof kDimstyle[0] <= 64, "one seen bit per field");

// Handles the two groups the plain table cannot, the handle in 340 and a second 70, and leaves the
// rest to Group.
int DimstyleGroup(void *entry, int32_t code, uint32_t *seen, MSG_ID *st)
{
  txl_DimstyleEntry *d = (txl_DimstyleEntry *)entry;
  *st = 0;
  // Must come before the call of Group, whose row for style_key is of integer kind and would read
  // the handle's text as a number. That row serves the default and the report.
  if (code == 340) {
    /* The text style's handle, as the number the style got or will get. */
    char h[TXL_HANDLE_LEN];
    int ok;
    if (g_seen >> (kDimstyleCount - 1) & 1) dxf__GivenAgain(code, dxf_In.line);
    // Three outcomes: a failed read or lookup ends the entry; a handle that is not ok leaves the
    // bit clear, so Defaults sets style_key to 1; a good one stores its number and sets the bit.
    if (dxf__CopyHandle(h, &ok)) *st = DXR_POSTED;
    else if (ok && dxf__HandleToNumber(h, &d->style_key)) *st = DXR_POSTED;
    else if (ok) g_seen |= (uint64_t)1 << (kDimstyleCount - 1);
    return 1;
  }
  /* A later release gives a second group 70 (the text fill colour, after
  ** group 69): the first is the flags. */
  if (code == 70 && (g_seen & 1) && dxf_In.version > 13) {
    *st = dxf__OtherGroup(code) ? DXR_POSTED : 0;
    // The group is used up here, so the flags already read are kept. Up to version 13 a second 70
    // goes on to Group, which tells it and overwrites them.
    return 1;
  }
  return Group<kDimstyle, kDimstyleCount>(entry, code, seen, st);
}

/* The version of the drawing as the HEADER read so far set it. */
int32_t DrawingVersion(void)
{
  MDA_MODEL_INFO info;
  txl_DrawingHeaderBlock *hb = nullptr;
  // info is looked at only when the call succeeded. Without a block of the model's own the current
  // header is used, and without either the drawing counts as version 13.
  if (mda_GetModelInfo(dxf_In.model, &info) == 0) hb = (txl_DrawingHeaderBlock *)info.user_block;
  if (!hb) hb = txl_CurrentDrawingHeader;
  return hb ? hb->version : 13;
}

// The version decides what is told, not what is stored: an absent dimtxt becomes 0.18 in every
// drawing, but is reported only up to version 13.
MSG_ID DimstyleFinish(void *entry, uint32_t seen)
{
  /* The reader's own version (14 for a later release's mark) before the
  ** header block's, which a later mark leaves at 13. */
  /* A later release writes only the settings that differ from their
  ** defaults. */
  Defaults<kDimstyle, kDimstyleCount>(entry, seen, dxf_In.version ? dxf_In.version : DrawingVersion(), true);
  return 0;
}

/* ---- APPID, BLOCK_RECORD ------------------------------------------------------------ */

const TField kAppid[] = {
  F(txl_AppidEntry, flags, 70, I, 0, "flags", REPORTED),
};
/* Only a name.  Its flags (70), which every table entry may give and the
** writer gives, are read and not kept. */
int BlockRecordGroup(void *, int32_t code, uint32_t *, MSG_ID *st)
{
  // The group is claimed although its value is dropped: returning 0 would have the frame treat it
  // as one that does not belong here.
  if (code != 70) return 0;
  int32_t flags;
  *st = dxf__ReadInt(&flags) ? DXR_POSTED : 0;
  return 1;
}
MSG_ID BlockRecordFinish(void *entry, uint32_t seen)
{
  (void)entry;
  // There is no field table, so Defaults is not needed; the name is all that can be missing, and
  // g_seen is never touched.
  if (!(seen & DXR_ENTRY_SEEN_NAME)) dxf__MissingText(DXR_CTX_N, "block record name", 2, "");
  return 0;
}

#undef R
#undef I
#undef X
#undef F

// The usual group function with a finish of its own, since the style's number must be worked out
// besides the defaults.
const dxf_EntryKind kStyleKind = {TXL_TBL_STYLE, "STYLE",
                                  Group<kStyle, sizeof kStyle / sizeof kStyle[0]>, StyleFinish};
const dxf_EntryKind kVportKind = {TXL_TBL_VPORT, "VPORT", KIND(kVport)};
const dxf_EntryKind kViewKind = {TXL_TBL_VIEW, "VIEW", KIND(kView)};
const dxf_EntryKind kUcsKind = {TXL_TBL_UCS, "UCS", KIND(kUcs)};
// Both functions are special here: the group function for 340 and the second 70, the finish for
// the drawing's version.
const dxf_EntryKind kDimstyleKind = {TXL_TBL_DIMSTYLE, "DIMSTYLE", DimstyleGroup, DimstyleFinish};
const dxf_EntryKind kAppidKind = {TXL_TBL_APPID, "APPID", KIND(kAppid)};
const dxf_EntryKind kBlockRecordKind = {TXL_TBL_BLOCK_RECORD, "BLOCK_RECORD", BlockRecordGroup,
                                        BlockRecordFinish};

MSG_ID Read(const dxf_EntryKind &k)
{
  // Defaults clears the bits after each finished entry, but one that fails midway leaves its own
  // set. Clearing on both sides of the table keeps them from making the next table's first entry
  // look partly read.
  g_seen = 0;
  MSG_ID st = dxf__ReadTableOf(&k);
  g_seen = 0;
  return st;
}

}  // namespace

// These readers differ only in the kind they pass. All go through Read rather than straight to
// dxf__ReadTableOf, so that g_seen starts empty.
MSG_ID dxf__ReadStyleTable(void) { return Read(kStyleKind); }
MSG_ID dxf__ReadVportTable(void) { return Read(kVportKind); }
MSG_ID dxf__ReadViewTable(void) { return Read(kViewKind); }
MSG_ID dxf__ReadUcsTable(void) { return Read(kUcsKind); }
MSG_ID dxf__ReadDimstyleTable(void) { return Read(kDimstyleKind); }
MSG_ID dxf__ReadAppidTable(void) { return Read(kAppidKind); }
MSG_ID dxf__ReadBlockRecordTable(void) { return Read(kBlockRecordKind); }
