/*
** dwg_dxfheader.cpp -- the HEADER section of a DXF file: one row per
** header variable, in the order the section holds them, with the version
** codes that write it; the few variables with a rule of their own
** (version, code page, handles, user variables, the section's tail under
** the header option) are written by name.
*/
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "drawingfile/dxfout/dwg_dxfout_int.h"

namespace {

/* How a row's field is written. */
enum {
  H_SHORT,     /* 16-bit, group code */
  H_BYTE,      /* 8-bit widened with its sign */
  H_REAL,      /* group 40 */
  H_ANGLE,     /* radians, written in degrees as group 50 */
  H_POINT2,    /* x, y at code, code + 10 */
  H_POINT3,    /* x, y and a z from version code zfrom on */
  H_FULL3,     /* x, y, z with full precision */
  H_TEXT,      /* a text field */
  H_NAME,      /* a current name (DWG_REFN_*, in offset) */
  H_DATE,      /* a calendar date */
  H_ELAPSED,   /* an elapsed time */
  H_RULE       /* written by name (dwg__DxfHeaderRule) */
};

/* Rows written only for version code 5 or under the header option. */
#define H_OPTION 1

// Rows and macros fill this struct by position, so a field added, moved or removed here has to
// change in all of them. What offset and extra mean depends on kind: offset is a byte offset into
// dwg_HeaderRecord for the plain kinds, an index for H_NAME, and unused for H_RULE.
struct HeaderRow {
  const char *name;
  uint8_t kind;
  int16_t code;
  uint16_t offset;
  // Both ends count: 3, 5 writes the row at codes 3, 4 and 5, and 4, 4 at code 4 alone. They are
  // compared with the version of the output, not of the drawing being saved.
  int8_t from, to;           /* the version codes that write it */
  uint8_t extra;             /* H_POINT3: z from this code on; H_TEXT: the field's room */
  uint8_t flags;
};

// The offset carries no type, so the compiler accepts R on a 16-bit field, and H_REAL would then
// treat the bytes there as a double. The row's kind must match the field's declaration. The cast
// also requires the field to start within the first 65536 bytes of the record.
#define F(field) (uint16_t) offsetof(dwg_HeaderRecord, field)
// The range travels in the variadic part because ALL is a single argument until it is expanded;
// two named parameters would come up one short. S("$MIRRTEXT", mirrtext, 3, 5) becomes
// {"$MIRRTEXT", H_SHORT, 70, its offset, 3, 5, 0, 0}.
#define S(n, f, ...) {n, H_SHORT, 70, F(f), __VA_ARGS__, 0, 0}
#define B(n, f, ...) {n, H_BYTE, 70, F(f), __VA_ARGS__, 0, 0}
#define R(n, f, ...) {n, H_REAL, 40, F(f), __VA_ARGS__, 0, 0}
// The room is the array's own size, so the field must be an array in the record, not a pointer,
// and at most 255 bytes long: a size of 256 would be stored as 0 and give an empty text.
#define T(n, f, ...) {n, H_TEXT, 1, F(f), __VA_ARGS__, (uint8_t)sizeof(dwg_HeaderRecord::f), 0}
#define N(n, code, which, ...) {n, H_NAME, code, which, __VA_ARGS__, 0, 0}
#define ALL 0, 5

// The section loop walks this table from top to bottom, so a row's place here is its place in the
// file. $DWGCODEPAGE has two rows with separate ranges, 5 to 5 near the top and 4 to 4 at the end,
// so one file gets it at most once. The $USERI row stands for ten variables.
const HeaderRow kRows[] = {
    {"$ACADVER", H_RULE, 1, 0, ALL, 0, 0},
    {"$DWGCODEPAGE", H_RULE, 3, 0, 5, 5, 0, 0},
    {"$INSBASE", H_POINT3, 10, F(insbase), ALL, 3, 0},
    {"$EXTMIN", H_POINT3, 10, F(extmin), ALL, 4, 0},
    {"$EXTMAX", H_POINT3, 10, F(extmax), ALL, 4, 0},
    {"$LIMMIN", H_POINT2, 10, F(limmin), ALL, 0, 0},
    {"$LIMMAX", H_POINT2, 10, F(limmax), ALL, 0, 0},
    {"$VIEWCTR", H_POINT2, 10, F(viewctr), 0, 3, 0, 0},
    R("$VIEWSIZE", viewsize, 0, 3),
    S("$SNAPMODE", snapmode, 0, 3),
    {"$SNAPUNIT", H_POINT2, 10, F(snapunit), 0, 3, 0, 0},
    {"$SNAPBASE", H_POINT2, 10, F(snapbase), 0, 3, 0, 0},
    {"$SNAPANG", H_ANGLE, 50, F(snapang), 0, 3, 0, 0},
    S("$SNAPSTYLE", snapstyle, 0, 3),
    S("$SNAPISOPAIR", snapisopair, 0, 3),
    S("$GRIDMODE", gridmode, 0, 3),
    {"$GRIDUNIT", H_POINT2, 10, F(gridunit), 0, 3, 0, 0},
    S("$ORTHOMODE", orthomode, ALL),
    S("$REGENMODE", regenmode, ALL),
    S("$FILLMODE", fillmode, ALL),
    S("$QTEXTMODE", qtextmode, ALL),
    S("$MIRRTEXT", mirrtext, 3, 5),
    S("$DRAGMODE", dragmode, ALL),
    R("$LTSCALE", ltscale, ALL),
    S("$OSMODE", osmode, ALL),
    S("$ATTMODE", attmode, ALL),
    R("$TEXTSIZE", textsize, ALL),
    R("$TRACEWID", tracewid, ALL),
    N("$TEXTSTYLE", 7, DWG_REFN_TEXTSTYLE, ALL),
    N("$CLAYER", 8, DWG_REFN_LAYER, ALL),
    N("$CELTYPE", 6, DWG_REFN_LTYPE, ALL),
    {"$CECOLOR", H_SHORT, 62, F(cecolor), ALL, 0, 0},
    R("$CELTSCALE", celtscale, 5, 5),
    B("$DELOBJ", delobj, 5, 5),
    B("$DISPSILH", dispsilh, 5, 5),
    R("$DIMSCALE", dimscale, ALL),
    R("$DIMASZ", dimasz, ALL),
    R("$DIMEXO", dimexo, ALL),
    R("$DIMDLI", dimdli, ALL),
    R("$DIMRND", dimrnd, ALL),
    R("$DIMDLE", dimdle, ALL),
    R("$DIMEXE", dimexe, ALL),
    R("$DIMTP", dimtp, ALL),
    R("$DIMTM", dimtm, ALL),
    R("$DIMTXT", dimtxt, ALL),
    R("$DIMCEN", dimcen, ALL),
    R("$DIMTSZ", dimtsz, ALL),
    B("$DIMTOL", dimtol, ALL),
    B("$DIMLIM", dimlim, ALL),
    B("$DIMTIH", dimtih, ALL),
    B("$DIMTOH", dimtoh, ALL),
    B("$DIMSE1", dimse1, ALL),
    B("$DIMSE2", dimse2, ALL),
    B("$DIMTAD", dimtad, ALL),
    B("$DIMZIN", dimzin, ALL),
    T("$DIMBLK", dimblk, ALL),
    B("$DIMASO", dimaso, 1, 5),
    B("$DIMSHO", dimsho, 1, 5),
    T("$DIMPOST", dimpost, 1, 5),
    T("$DIMAPOST", dimapost, 1, 5),
    B("$DIMALT", dimalt, 1, 5),
    B("$DIMALTD", dimaltd, 1, 5),
    R("$DIMALTF", dimaltf, 1, 5),
    R("$DIMLFAC", dimlfac, 1, 5),
    B("$DIMTOFL", dimtofl, 3, 5),
    R("$DIMTVP", dimtvp, 3, 5),
    B("$DIMTIX", dimtix, 3, 5),
    B("$DIMSOXD", dimsoxd, 3, 5),
    B("$DIMSAH", dimsah, 3, 5),
    T("$DIMBLK1", dimblk1, 3, 5),
    T("$DIMBLK2", dimblk2, 3, 5),
    N("$DIMSTYLE", 2, DWG_REFN_DIMSTYLE, 4, 5),
    S("$DIMCLRD", dimclrd, 4, 5),
    S("$DIMCLRE", dimclre, 4, 5),
    S("$DIMCLRT", dimclrt, 4, 5),
    R("$DIMTFAC", dimtfac, 4, 5),
    R("$DIMGAP", dimgap, 4, 5),
    B("$DIMJUST", dimjust, 5, 5),
    B("$DIMSD1", dimsd1, 5, 5),
    B("$DIMSD2", dimsd2, 5, 5),
    B("$DIMTOLJ", dimtolj, 5, 5),
    B("$DIMTZIN", dimtzin, 5, 5),
    B("$DIMALTZ", dimaltz, 5, 5),
    B("$DIMALTTZ", dimalttz, 5, 5),
    B("$DIMFIT", dimfit, 5, 5),
    B("$DIMUPT", dimupt, 5, 5),
    S("$DIMUNIT", dimunit, 5, 5),
    S("$DIMDEC", dimdec, 5, 5),
    S("$DIMTDEC", dimtdec, 5, 5),
    S("$DIMALTU", dimaltu, 5, 5),
    S("$DIMALTTD", dimalttd, 5, 5),
    N("$DIMTXSTY", 7, DWG_REFN_DIMTXSTY, 5, 5),
    S("$DIMAUNIT", dimaunit, 5, 5),
    S("$LUNITS", lunits, ALL),
    S("$LUPREC", luprec, ALL),
    S("$AXISMODE", axismode, 0, 4),
    {"$AXISUNIT", H_POINT2, 10, F(axisunit), 0, 4, 0, 0},
    R("$SKETCHINC", sketchinc, ALL),
    R("$FILLETRAD", filletrad, ALL),
    S("$AUNITS", aunits, ALL),
    S("$AUPREC", auprec, ALL),
    T("$MENU", menu, ALL),
    R("$ELEVATION", elevation, ALL),
    R("$PELEVATION", pelevation, 4, 5),
    R("$THICKNESS", thickness, ALL),
    {"$VIEWDIR", H_POINT3, 10, F(view_dir), 0, 2, 0, 0},
    S("$LIMCHECK", limcheck, ALL),
    S("$BLIPMODE", blipmode, ALL),
    R("$CHAMFERA", chamfera, ALL),
    R("$CHAMFERB", chamferb, ALL),
    R("$CHAMFERC", chamferc, 5, 5),
    R("$CHAMFERD", chamferd, 5, 5),
    S("$FASTZOOM", early_setting, 0, 2),
    S("$SKPOLY", skpoly, ALL),
    {"$TDCREATE", H_DATE, 40, F(tdcreate), ALL, 0, 0},
    {"$TDUPDATE", H_DATE, 40, F(tdupdate), ALL, 0, 0},
    {"$TDINDWG", H_ELAPSED, 40, F(tdindwg), ALL, 0, 0},
    {"$TDUSRTIMER", H_ELAPSED, 40, F(tdusrtimer), ALL, 0, 0},
    S("$USRTIMER", usrtimer, ALL),
    {"$ANGBASE", H_ANGLE, 50, F(angbase), ALL, 0, 0},
    S("$ANGDIR", angdir, ALL),
    S("$PDMODE", pdmode, ALL),
    R("$PDSIZE", pdsize, ALL),
    R("$PLINEWID", plinewid, ALL),
    S("$COORDS", coords, ALL),
    S("$SPLFRAME", splframe, 2, 5),
    S("$SPLINETYPE", splinetype, 3, 5),
    S("$SPLINESEGS", splinesegs, 2, 5),
    S("$ATTDIA", attdia, 2, 5),
    S("$ATTREQ", attreq, 2, 5),
    {"$HANDLING", H_RULE, 70, 0, 3, 5, 0, 0},
    {"$HANDSEED", H_RULE, 5, 0, 3, 5, 0, 0},
    S("$SURFTAB1", surftab1, 3, 5),
    S("$SURFTAB2", surftab2, 3, 5),
    S("$SURFTYPE", surftype, 3, 5),
    S("$SURFU", surfu, 3, 5),
    S("$SURFV", surfv, 3, 5),
    S("$FLATLAND", v3_setting, 3, 3),
    N("$UCSNAME", 2, DWG_REFN_UCS, 3, 5),
    {"$UCSORG", H_FULL3, 10, F(ucsorg), 3, 5, 0, 0},
    {"$UCSXDIR", H_FULL3, 10, F(ucsxdir), 3, 5, 0, 0},
    {"$UCSYDIR", H_FULL3, 10, F(ucsydir), 3, 5, 0, 0},
    N("$PUCSNAME", 2, DWG_REFN_PUCS, 4, 5),
    {"$PUCSORG", H_FULL3, 10, F(pucsorg), 4, 5, 0, 0},
    {"$PUCSXDIR", H_FULL3, 10, F(pucsxdir), 4, 5, 0, 0},
    {"$PUCSYDIR", H_FULL3, 10, F(pucsydir), 4, 5, 0, 0},
    {"$USERI", H_RULE, 70, 0, ALL, 0, 0},
    S("$WORLDVIEW", worldview, 3, 5),
    S("$SHADEDGE", shadedge, 4, 5),
    S("$SHADEDIF", shadedif, 4, 5),
    S("$TILEMODE", tilemode, 4, 5),
    S("$MAXACTVP", maxactvp, 4, 5),
    {"$PINSBASE", H_POINT3, 10, F(pinsbase), 4, 5, 0, 0},
    S("$PLIMCHECK", plimcheck, 4, 5),
    {"$PEXTMIN", H_POINT3, 10, F(pextmin), 4, 5, 0, 0},
    {"$PEXTMAX", H_POINT3, 10, F(pextmax), 4, 5, 0, 0},
    {"$PLIMMIN", H_POINT2, 10, F(plimmin), 4, 5, 0, 0},
    {"$PLIMMAX", H_POINT2, 10, F(plimmax), 4, 5, 0, 0},
    S("$UNITMODE", unitmode, 4, 5),
    S("$VISRETAIN", visretain, 4, 5),
    {"$PLINEGEN", H_SHORT, 70, F(plinegen), 4, 5, 0, H_OPTION},
    {"$PSLTSCALE", H_SHORT, 70, F(psltscale), 4, 5, 0, H_OPTION},
    {"$TREEDEPTH", H_SHORT, 70, F(treedepth), 4, 5, 0, H_OPTION},
    B("$PICKSTYLE", pickstyle, 5, 5),
    N("$CMLSTYLE", 2, DWG_REFN_CMLSTYLE, 5, 5),
    S("$CMLJUST", cmljust, 5, 5),
    {"$CMLSCALE", H_REAL, 40, F(cmlscale), 5, 5, 0, 0},
    B("$SAVEIMAGES", saveimages, 5, 5),
    /* Code 4 under the header option ends with the code page. */
    {"$DWGCODEPAGE", H_RULE, 3, 0, 4, 4, 0, H_OPTION},
};

#undef F
#undef S
#undef B
#undef R
#undef T
#undef N
#undef ALL

/* The code page's name; a number outside the table (a file can set any)
** gives an empty text. */
static int16_t dwg__DxfCodePage(dwg_Slot out, const dwg_HeaderRecord *h)
{
  char name[DWG_CODEPAGE_NAME_SIZE] = "";
  // A failed lookup clears the buffer again, so nothing the call may have left in it reaches the
  // file.
  if (!dwg_CodePageName(h->dwgcodepage, name)) name[0] = '\0';
  return dwg_DxfWriteTextVar(out, "$DWGCODEPAGE", 3, name);
}

/* The variables with a rule of their own. */
static int16_t dwg__DxfHeaderRule(dwg_Slot out, const HeaderRow &row, const dwg_HeaderRecord *h)
{
  // The context is used without a test: dwg_DxfWriteHeaderSection has already returned 0 for a
  // slot that has none.
  dwg_DrawingContext *ctx = dwg_Context(out);
  if (strcmp(row.name, "$ACADVER") == 0) {
    const char *mark = dwg_VersionMark(ctx->version);
    return dwg_DxfWriteTextVar(out, row.name, 1, mark ? mark : "");
  }
  if (strcmp(row.name, "$DWGCODEPAGE") == 0) return dwg__DxfCodePage(out, h);
  if (strcmp(row.name, "$HANDLING") == 0) {
    /* Its low byte says whether the entity writers write handles. */
    dwg_OutputState *o = dwg_Output(out);
    // This is a side effect of writing the row. The row covers codes 3 to 5, so for codes 0 to 2
    // the output state keeps whatever handling value it had.
    if (o) o->handling = (uint8_t)h->handling;
    return dwg_DxfWriteFlagVar(out, row.name, h->handling);
  }
  if (strcmp(row.name, "$HANDSEED") == 0) {
    // The seed goes through the output's context: dwg_DxfWriteHandleSeed reads next_handle back
    // from there, so the assignment has to come first. The output drawing keeps the new value
    // after the save.
    ctx->next_handle = h->handseed;
    return dwg_DxfWriteHandleSeed(out);
  }
  /* $USERI1-5, then $USERR1-5. */
  const int16_t ints[5] = {h->useri1, h->useri2, h->useri3, h->useri4, h->useri5};
  const double reals[5] = {h->userr1, h->userr2, h->userr3, h->userr4, h->userr5};
  char name[16];
  // An H_RULE row whose name matched no test above ends up here and would write the ten user
  // variables, so a new rule needs its own branch before this point. The row's name is not used;
  // the pattern gets i + 1, so useri1 at i = 0 is numbered 1.
  for (int i = 0; i < 5; i++) {
    snprintf(name, sizeof name, dwg__DxfUserIntPattern, i + 1);
    if (!dwg_DxfWriteFlagVar(out, name, ints[i])) return 0;
  }
  for (int i = 0; i < 5; i++) {
    snprintf(name, sizeof name, dwg__DxfUserRealPattern, i + 1);
    if (!dwg_DxfWriteDoubleVar(out, name, &reals[i])) return 0;
  }
  return 1;
}

// Turns one row into a call of the writer for its kind and hands that writer's result back, 0
// meaning that the section has failed. The caller has already checked the version range and the
// option.
static int16_t dwg__DxfHeaderRow(dwg_Slot out, const HeaderRow &row, const dwg_HeaderRecord *h)
{
  const char *at = (const char *)h + row.offset;
  int16_t v = dwg_Context(out)->version;
  switch (row.kind) {
    case H_SHORT: {
      // The value is copied out by its bytes, so it is not read through a pointer of another type.
      int16_t value;
      memcpy(&value, at, 2);
      return dwg_DxfWriteShortVar(out, row.name, row.code, value);
    }
    case H_BYTE:
      // The cast to int8_t comes first because plain char may be unsigned: the byte 0xFF is
      // written as -1 on every platform, where a direct widening could give 255.
      return dwg_DxfWriteShortVar(out, row.name, row.code, (int16_t)(int8_t)*at);
    case H_REAL:
      return dwg_DxfWriteDoubleVar(out, row.name, (const double *)at);
    case H_ANGLE:
      return dwg_DxfWriteAngleVar(out, row.name, (const double *)at);
    case H_POINT2:
      return dwg_DxfWritePoint2dVar(out, row.name, row.code, (const double *)at);
    case H_POINT3:
      // $EXTMIN has 4 in extra: version code 3 writes x and y, code 4 adds z. Rows with 0 there,
      // such as $PINSBASE, have z at each version that writes them.
      if (v < row.extra) return dwg_DxfWritePoint2dVar(out, row.name, row.code, (const double *)at);
      return dwg_DxfWritePoint3dVar(out, row.name, row.code, (const double *)at);
    case H_FULL3:
      return dwg_DxfWriteFullPoint3dVar(out, row.name, row.code, (const double *)at);
    case H_TEXT: {
      /* A text field may fill its room: never read past it. */
      char text[256];
      // The field needs no terminator of its own. Since extra fits in a byte, n is at most 255 and
      // the closing zero still falls inside text: a 33-byte field without a zero gives n = 33 and
      // puts it at text[33].
      size_t n = strnlen(at, row.extra);
      memcpy(text, at, n);
      text[n] = '\0';
      return dwg_DxfWriteTextVar(out, row.name, row.code, text);
    }
    case H_NAME: {
      // For this kind offset picks an entry of header_names, and the address computed above is not
      // read. Start calls dwg_ResolveHeaderNames before the section is written; without the
      // reference state the variable gets an empty text.
      dwg_OutputRefs *refs = dwg_Refs();
      return dwg_DxfWriteTextVar(out, row.name, row.code, refs ? refs->header_names[row.offset] : "");
    }
    case H_DATE:
    case H_ELAPSED: {
      const dwg_DatePair *d = (const dwg_DatePair *)at;
      // Both time kinds store the same pair, day first and then milliseconds; they differ in the
      // last argument alone.
      const int32_t pair[2] = {d->day, d->ms};
      return dwg_DxfWriteDateVar(out, row.name, pair, row.kind == H_DATE ? 9 : 10);
    }
    default:
      return dwg__DxfHeaderRule(out, row, h);
  }
}

}  // namespace

// Writes the next handle of the output's own context, so a caller with another seed must store it
// there first, as the $HANDSEED rule does.
int16_t dwg_DxfWriteHandleSeed(dwg_Slot out)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  if (!ctx) return 0;
  char hex[DWG_HEX_SIZE];
  dwg_HandleToHex(&ctx->next_handle, hex);
  return dwg_DxfWriteTextVar(out, "$HANDSEED", 5, hex);
}

// Writes the whole section and stops at the first failure, leaving what was already written in the
// file. It sets no error code itself; Written in dwg_dxfsave.cpp supplies one when the code is
// still zero. The header must not be null, as the rows are read straight from it.
int16_t dwg_DxfWriteHeaderSection(dwg_Slot out, const dwg_HeaderRecord *header, uint8_t option)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  FILE *f = dwg__DxfOut(out);
  if (!ctx || !f) return 0;
  // A binary DXF file begins with this sentinel, so this section has to be the first thing written
  // to the output.
  if (dwg_DxfIsBinary(out) && fwrite(dwg__DxfBinarySentinel, sizeof dwg__DxfBinarySentinel, 1, f) != 1)
    return 0;
  if (!dwg_DxfBeginSection(out, DWG__DXF_HEADER)) return 0;
  int16_t v = ctx->version;
  for (const HeaderRow &row : kRows) {
    if (v < row.from || v > row.to) continue;
    // $PLINEGEN at version code 4 passes the range test, then is left out with option 0 and
    // written with option 1; at code 5 it is written whatever the option.
    if ((row.flags & H_OPTION) && v != DWG_VERSION_R13 && !option) continue;
    if (!dwg__DxfHeaderRow(out, row, header)) return 0;
  }
  return dwg_DxfEndSection(out);
}
