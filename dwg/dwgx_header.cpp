/*
** dwgx_header.cpp -- the header variables of a drawing database carried
** into the library's header record, through one table that names each
** variable, its field on both sides and how its value travels.  The load
** side walks the same table the other way, so the two cannot drift.
*/
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "dwg/dwgx_int.h"

// Makes one table row from a field f that has the same name in both records. Offsets and sizes are
// fixed at compile time, and the null pointers are never read because they stand only inside
// sizeof. Places and sizes are cast to 16 bits, so a field must begin below byte 65536 of its
// record. dwgx__PutVar adds the two offsets to the record addresses and relies on the kind to
// choose the C type at each end.
#define DWGX_HV(name, kind, table, f)                                              \
  {name, kind, table, (uint16_t)offsetof(txl_DrawingHeader, f),                    \
   (uint16_t)sizeof(((txl_DrawingHeader *)nullptr)->f),                            \
   (uint16_t)offsetof(dwg_HeaderRecord, f), (uint16_t)sizeof(((dwg_HeaderRecord *)nullptr)->f)}
// The -1 in these three stands for no name table; only REF rows carry a DWGX_NAME_* number, which
// dwgx__PutVar hands to the name lookup.
#define I(name, f) DWGX_HV(name, DWGX_HV_INT, -1, f)
#define R(name, f) DWGX_HV(name, DWGX_HV_REAL, -1, f)
#define T(name, f) DWGX_HV(name, DWGX_HV_TEXT, -1, f)
#define REF(name, f, table) DWGX_HV(name, DWGX_HV_REF, table, f)

// Each row's kind must fit the declared types of its field, since the conversion casts raw
// addresses: an INT row reads an int32_t, a REAL row copies doubles. Row order is also the order
// of conversion and of the warnings.
const dwgx_HeaderVar dwgx__HeaderVars[] = {
  DWGX_HV("$ANGBASE", DWGX_HV_ANGLE, -1, angbase),
  I("$ANGDIR", angdir), I("$ATTDIA", attdia), I("$ATTMODE", attmode), I("$ATTREQ", attreq),
  I("$AUNITS", aunits), I("$AUPREC", auprec), I("$AXISMODE", axismode),
  R("$AXISUNIT", axisunit), I("$BLIPMODE", blipmode), I("$CECOLOR", cecolor),
  R("$CELTSCALE", celtscale), REF("$CELTYPE", celtype, DWGX_NAME_LTYPE),
  R("$CHAMFERA", chamfera), R("$CHAMFERB", chamferb), R("$CHAMFERC", chamferc),
  R("$CHAMFERD", chamferd), REF("$CLAYER", clayer, DWGX_NAME_LAYER), I("$CMLJUST", cmljust),
  R("$CMLSCALE", cmlscale), REF("$CMLSTYLE", cmlstyle, DWGX_NAME_MLSTYLE), I("$COORDS", coords),
  I("$DELOBJ", delobj), I("$DIMALT", dimalt), I("$DIMALTD", dimaltd), I("$DIMALTTD", dimalttd),
  R("$DIMALTF", dimaltf), I("$DIMALTTZ", dimalttz), I("$DIMALTU", dimaltu),
  I("$DIMALTZ", dimaltz), T("$DIMAPOST", dimapost), I("$DIMASO", dimaso), R("$DIMASZ", dimasz),
  I("$DIMAUNIT", dimaunit), T("$DIMBLK", dimblk), T("$DIMBLK1", dimblk1), T("$DIMBLK2", dimblk2),
  R("$DIMCEN", dimcen), I("$DIMCLRD", dimclrd), I("$DIMCLRE", dimclre), I("$DIMCLRT", dimclrt),
  I("$DIMDEC", dimdec), R("$DIMDLE", dimdle), R("$DIMDLI", dimdli), R("$DIMEXE", dimexe),
  R("$DIMEXO", dimexo), I("$DIMFIT", dimfit), R("$DIMGAP", dimgap), R("$DIMLFAC", dimlfac),
  I("$DIMJUST", dimjust), I("$DIMLIM", dimlim), T("$DIMPOST", dimpost), R("$DIMRND", dimrnd),
  I("$DIMSAH", dimsah), R("$DIMSCALE", dimscale), I("$DIMSD1", dimsd1), I("$DIMSD2", dimsd2),
  I("$DIMSE1", dimse1), I("$DIMSE2", dimse2), I("$DIMSHO", dimsho), I("$DIMSOXD", dimsoxd),
  REF("$DIMSTYLE", dimstyle, DWGX_NAME_DIMSTYLE), I("$DIMTAD", dimtad), I("$DIMTDEC", dimtdec),
  R("$DIMTFAC", dimtfac), I("$DIMTIH", dimtih), I("$DIMTIX", dimtix), R("$DIMTM", dimtm),
  I("$DIMTOFL", dimtofl), I("$DIMTOH", dimtoh), I("$DIMTOL", dimtol), I("$DIMTOLJ", dimtolj),
  R("$DIMTP", dimtp), R("$DIMTSZ", dimtsz), R("$DIMTVP", dimtvp),
  REF("$DIMTXSTY", dimtxsty, DWGX_NAME_STYLE), R("$DIMTXT", dimtxt), I("$DIMTZIN", dimtzin),
  I("$DIMUNIT", dimunit), I("$DIMUPT", dimupt), I("$DIMZIN", dimzin), I("$DISPSILH", dispsilh),
  I("$DRAGMODE", dragmode), DWGX_HV("$DWGCODEPAGE", DWGX_HV_CODEPAGE, -1, dwgcodepage),
  R("$ELEVATION", elevation), R("$EXTMAX", extmax), R("$EXTMIN", extmin),
  R("$FILLETRAD", filletrad), I("$FILLMODE", fillmode), R("$INSBASE", insbase),
  I("$LIMCHECK", limcheck), R("$LIMMAX", limmax), R("$LIMMIN", limmin), R("$LTSCALE", ltscale),
  I("$LUNITS", lunits), I("$LUPREC", luprec), I("$MAXACTVP", maxactvp), T("$MENU", menu),
  I("$MIRRTEXT", mirrtext), I("$ORTHOMODE", orthomode), I("$OSMODE", osmode),
  I("$PDMODE", pdmode), R("$PDSIZE", pdsize), R("$PELEVATION", pelevation),
  R("$PEXTMAX", pextmax), R("$PEXTMIN", pextmin), I("$PICKSTYLE", pickstyle),
  R("$PINSBASE", pinsbase), I("$PLIMCHECK", plimcheck), R("$PLIMMAX", plimmax),
  R("$PLIMMIN", plimmin), I("$PLINEGEN", plinegen), R("$PLINEWID", plinewid),
  I("$PSLTSCALE", psltscale), REF("$PUCSNAME", pucsname, DWGX_NAME_UCS),
  R("$PUCSORG", pucsorg), R("$PUCSXDIR", pucsxdir), R("$PUCSYDIR", pucsydir),
  I("$QTEXTMODE", qtextmode), I("$REGENMODE", regenmode), I("$SAVEIMAGES", saveimages),
  I("$SHADEDGE", shadedge), I("$SHADEDIF", shadedif), R("$SKETCHINC", sketchinc),
  I("$SKPOLY", skpoly), I("$SPLFRAME", splframe), I("$SPLINESEGS", splinesegs),
  I("$SPLINETYPE", splinetype), I("$SURFTAB1", surftab1), I("$SURFTAB2", surftab2),
  I("$SURFTYPE", surftype), I("$SURFU", surfu), I("$SURFV", surfv),
  DWGX_HV("$TDCREATE", DWGX_HV_DATE, -1, tdcreate), DWGX_HV("$TDUPDATE", DWGX_HV_DATE, -1, tdupdate),
  DWGX_HV("$TDINDWG", DWGX_HV_ELAPSED, -1, tdindwg),
  DWGX_HV("$TDUSRTIMER", DWGX_HV_ELAPSED, -1, tdusrtimer), R("$TEXTSIZE", textsize),
  REF("$TEXTSTYLE", textstyle, DWGX_NAME_STYLE), R("$THICKNESS", thickness),
  I("$TILEMODE", tilemode), R("$TRACEWID", tracewid), I("$TREEDEPTH", treedepth),
  REF("$UCSNAME", ucsname, DWGX_NAME_UCS), R("$UCSORG", ucsorg), R("$UCSXDIR", ucsxdir),
  R("$UCSYDIR", ucsydir), I("$UNITMODE", unitmode), I("$USERI1", useri1), I("$USERI2", useri2),
  I("$USERI3", useri3), I("$USERI4", useri4), I("$USERI5", useri5), R("$USERR1", userr1),
  R("$USERR2", userr2), R("$USERR3", userr3), R("$USERR4", userr4), R("$USERR5", userr5),
  I("$USRTIMER", usrtimer), I("$VISRETAIN", visretain), I("$WORLDVIEW", worldview),
};
const size_t dwgx__HeaderVarCount = sizeof dwgx__HeaderVars / sizeof dwgx__HeaderVars[0];

#undef I
#undef R
#undef T
#undef REF

/* ---- Code pages --------------------------------------------------------------- */

int dwgx__CodePageOf(const char *name, size_t width, int16_t *number)
{
  // Holds a name of up to DWG_CODEPAGE_NAME_SIZE characters and its terminator; the length test
  // below keeps the write of the terminator inside the array.
  char lower[DWG_CODEPAGE_NAME_SIZE + 2];
  size_t n = strnlen(name, width);
  /* Longer than any published name: none can match. */
  if (n >= sizeof lower - 1) return 0;
  // The cast to unsigned char matters for bytes above 127, which may be negative as plain char and
  // are then undefined input to tolower.
  for (size_t i = 0; i < n; i++) lower[i] = (char)tolower((unsigned char)name[i]);
  lower[n] = '\0';
  /* The order the names are tried in: 2, 12, 0, 1, 3 to 11, 13 to 32. */
  static const int16_t order[] = {2,  12, 0,  1,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                  13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                  26, 27, 28, 29, 30, 31, 32};
  // The first match wins, so the order decides between numbers that share a name. A number for
  // which the library gives no name is passed over.
  for (int16_t k : order) {
    char known[DWG_CODEPAGE_NAME_SIZE];
    if (dwg_CodePageName(k, known) && strcmp(known, lower) == 0) {
      *number = k;
      return 1;
    }
  }
  // *number is left as it was; dwgx__PutVar depends on this to report the code page that stays in
  // force.
  return 0;
}

/* ---- The writer ------------------------------------------------------------------ */

int32_t dwgx__ClampInt(const char *what, const char *name, double value, double lo, double hi)
{
  // Both bounds are inclusive. The comparison is made in double, so a value beyond 32 bits is
  // caught before it is narrowed.
  double kept = value < lo ? lo : value > hi ? hi : value;
  if (kept != value) {
    // Both buffers are bounded by snprintf: a huge double could print hundreds of digits, and the
    // name is cut to 32 characters.
    char text[32], named[48];
    snprintf(text, sizeof text, "%.0f", value);
    snprintf(named, sizeof named, "%.32s", name);
    dwgx__Post(MSG_WARNING, DWGW_VALUE_CLAMPED, what, named, text, (int)kept);
  }
  // A fraction within the range is dropped toward zero without a warning.
  return (int32_t)kept;
}

/* An integer into a field of bits bits, clamped with a warning. */
static int32_t dwgx__Clamp(const char *name, double value, int bits)
{
  // Any width other than 8 or 16 gets the 32-bit range. With 16 bits, 40000 becomes 32767 and is
  // reported.
  double lo = bits == 8 ? -128.0 : bits == 16 ? -32768.0 : -2147483648.0;
  double hi = bits == 8 ? 127.0 : bits == 16 ? 32767.0 : 2147483647.0;
  return dwgx__ClampInt("header variable ", name, value, lo, hi);
}

/* Day and milliseconds from a day and a fraction of a day in ms. */
static dwg_DatePair dwgx__Pair(const char *name, double day, double ms)
{
  // Rounding can complete a day: a fraction of 999999999 gives 86399999.9136 ms, which rounds to
  // 86400000 and becomes the next day with 0 ms. One carry is enough because callers pass less
  // than two days of milliseconds.
  ms = std::round(ms);
  if (ms >= 86400000.0) {
    day += 1.0;
    ms -= 86400000.0;
  }
  dwg_DatePair p;
  p.day = dwgx__Clamp(name, day, 32);
  p.ms = (int32_t)ms;
  return p;
}

// Converts one row from the locked database record h into the save's header buffer. Only a REF row
// can return a failure; values that don't fit are reported as warnings and the save goes on.
static MSG_ID dwgx__PutVar(const dwgx_HeaderVar *v, const txl_DrawingHeader *h)
{
  const char *from = (const char *)h + v->db;
  char *to = (char *)dwgx_Save.header + v->lib;
  switch (v->kind) {
  case DWGX_HV_INT: {
    int32_t x = *(const int32_t *)from;
    // The library field's size picks the range: 200 becomes 127 in a one-byte field but passes
    // unchanged into a two-byte one.
    if (v->lib_size == 1)
      *(int8_t *)to = (int8_t)dwgx__Clamp(v->name, x, 8);
    else
      *(int16_t *)to = (int16_t)dwgx__Clamp(v->name, x, 16);
    return 0;
  }
  case DWGX_HV_REAL:
    // Only the library's size is used, so both fields must hold the same number of doubles.
    memcpy(to, from, v->lib_size);
    return 0;
  case DWGX_HV_ANGLE:
    *(double *)to = dwgx__Radians(*(const double *)from);
    return 0;
  case DWGX_HV_TEXT:
    dwgx__CopyTextN(to, v->lib_size, from, v->db_size, v->name);
    return 0;
  case DWGX_HV_DATE: {
    // The fraction counts 1e-9 days, and 86400000 ms / 1e9 = 0.0864 ms each: 500000000 gives
    // 43200000 ms, or noon.
    const txl_Date *d = (const txl_Date *)from;
    *(dwg_DatePair *)to = dwgx__Pair(v->name, d->day, d->fraction * 0.0864);
    return 0;
  }
  case DWGX_HV_ELAPSED: {
    double days = *(const double *)from;
    // floor keeps the remainder from being negative: 1.5 gives day 1 and 43200000 ms, -0.25 gives
    // day -1 and 64800000 ms.
    double whole = std::floor(days);
    // Infinity or NaN would leave no usable remainder, so both parts become zero.
    if (!std::isfinite(days)) whole = days = 0.0;
    *(dwg_DatePair *)to = dwgx__Pair(v->name, whole, (days - whole) * 86400000.0);
    return 0;
  }
  case DWGX_HV_REF: {
    /* A name the drawing does not hold keeps what the tables made
    ** current; an empty one names nothing (the world UCS, the first
    ** multiline style written). */
    int found;
    dwg_Handle handle = dwgx_Save.zero;
    // The stored pointer is null because the header holds only names, so the lookup goes by name
    // alone.
    MSG_ID st = dwgx__RefHandle(v->table, MDA_NULL_PTR, from, v->db_size, &handle, &found,
                                "the header keeps the library's current one");
    // The status is tested first, so found is read only after a successful lookup.
    if (!st && found) *(dwg_Handle *)to = handle;
    return st;
  }
  case DWGX_HV_CODEPAGE: {
    int16_t *number = (int16_t *)to;
    if (strnlen(from, v->db_size) == 0) {
      *number = 0;
    } else if (!dwgx__CodePageOf(from, v->db_size, number)) {
      // *number still holds the earlier code page here; it is shown by name, or as a number when
      // the library has no name for it.
      char name[64], kept[DWG_CODEPAGE_NAME_SIZE];
      snprintf(name, sizeof name, "%.*s", (int)strnlen(from, v->db_size), from);
      if (!dwg_CodePageName(*number, kept)) snprintf(kept, sizeof kept, "%d", *number);
      dwgx__Post(MSG_WARNING, DWGW_CODEPAGE_UNKNOWN, name, kept);
    }
    return 0;
  }
  default:
    return 0;
  }
}

// Needs the save's header buffer, the name maps and the written tables in place, since references
// are looked up by name and unresolved ones keep the current handles. A null header record counts
// as success and leaves the buffer untouched.
MSG_ID dwgx__WriteHeader(MDA_PTR header)
{
  if (MDA_PTR_IS_NULL(header)) return 0;
  txl_DrawingHeader *h;
  MSG_ID st = mda_LockEntity(0, header, (void **)&h);
  if (st) return st;
  // Stops at the first failure, leaving later rows unconverted, but still goes on to the unlock
  // below.
  for (size_t i = 0; !st && i < dwgx__HeaderVarCount; i++) st = dwgx__PutVar(&dwgx__HeaderVars[i], h);
  /* The driver sets the seed once every handle is given out. */
  memset(&dwgx_Save.header->handseed, 0, sizeof dwgx_Save.header->handseed);
  dwgx__CheckLibrary();
  // An unlock failure becomes the result only when nothing failed earlier, so the first cause
  // isn't hidden.
  if (mda_UnlockEntity(0, header) != 0 && !st)
    st = msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, __FILE__, __LINE__);
  return st;
}
