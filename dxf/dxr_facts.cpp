/*
** dxr_facts.cpp -- published facts the reader relies on, in one place,
** each with where it is published.
**
**  - $ACADVER: AC1006 is DXF release 10, AC1009 releases 11 and 12,
**    AC1012 release 13 (the DXF reference's HEADER section); a later
**    mark leaves the drawing's version as it is.
**  - $TDCREATE and $TDUPDATE are dates (a Julian day and its fraction,
**    DXF reference); they are the header's only group-40 dates, told from
**    $TDINDWG and $TDUSRTIMER (durations) by their first four letters.
**  - The header fields never taken from a file follow what the DXF
**    writer writes by version: the variables it writes only in version
**    13 are not taken from a file of version 12 or 10, the two it writes
**    only outside version 13 ($AXISMODE, $AXISUNIT) not from a version-13
**    file, and $HANDSEED from none (the writer computes it).
**  - The default line-type name of an entity without group 6 is
**    "BYLAYER" (DXF reference, common entity group codes).
**  - The signs of the file kinds that detection tells apart (below, each
**    with its source).
**  - The group codes a DXF file may hold and the type of each one's
**    value: the ranges of the DXF reference's table of group code value
**    types, over its releases (-5 to -1 for application use, 101 for the
**    embedded object of the later releases, 999 for comments, 1000 to
**    1071 for extended data).
*/
#include <cstring>

#include "dxf/dxr_int.h"

/* Signs of file kinds. */
const char dxf_SignStep[] = "ISO-10303-21;";   /* ISO 10303-21: the first keyword */
const char dxf_SignStepSchema[] = "FILE_SCHEMA"; /* ISO 10303-21: header entity */
const char dxf_SignModel[] = "BEGIN_MODEL";    /* the toolkit's saved-model text */
const char dxf_SignDxb1[] = "AutoCAD";         /* DXF reference, binary DXF: */
const char dxf_SignDxb2[] = "Binary";          /*   sentinel "AutoCAD Binary DXF" */
const char dxf_SignDwg[] = "AC10";             /* DWG: opens with AC1009, AC1012 ... */
const char dxf_SignVdaText[] = "VDAFS";        /* DIN 66301 (VDA-FS) */
const char dxf_SignVdaWord[] = "VDA-FS";
/* IGES (ANSI Y14.26M): column 73 holds the section letter, S (start) in
** an ASCII file, C in a compressed one, B in a binary one.  ACIS SAT
** opens with four integers (version, records, bodies, flags). */
const int dxf_IgesColumn = 73;

/* The default line-type name of an entity without group 6. */
const char dxf_DefaultLtype[8] = "BYLAYER";
/* The text style the writers name when a text gives none; the input
** direction compares with it. */
const char dxf_DefaultStyle[9] = "STANDARD";

static const struct {
  const char *mark;
  int32_t version;
} kVersionMarks[] = {
  {"AC1006", 10},
  {"AC1009", 12},
  {"AC1012", 13},
};

/* Written by the DXF writer in version 13 only. */
static const char *const kVersion13Only[] = {
  "CELTSCALE", "DELOBJ", "DISPSILH",
  "DIMJUST", "DIMSD1", "DIMSD2", "DIMTOLJ", "DIMTZIN", "DIMALTZ", "DIMALTTZ", "DIMFIT",
  "DIMUPT", "DIMUNIT", "DIMDEC", "DIMTDEC", "DIMALTU", "DIMALTTD", "DIMTXSTY", "DIMAUNIT",
  "CHAMFERC", "CHAMFERD",
  "PLINEGEN", "PSLTSCALE", "TREEDEPTH", "PICKSTYLE", "CMLSTYLE", "CMLJUST", "CMLSCALE",
  "SAVEIMAGES",
};
/* Written outside version 13 only. */
static const char *const kBeforeVersion13[] = {"AXISMODE", "AXISUNIT"};
/* Never taken. */
static const char *const kNeverTaken[] = {"HANDSEED"};

template <size_t N>
static bool dxf__In(const char *const (&list)[N], const char *name)
{
  for (const char *n : list)
    if (strcmp(n, name) == 0) return true;
  return false;
}

int32_t dxf__VersionOfMark(const char *text)
{
  /* Blanks after the mark do not make another one. */
  size_t n = strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) n--;
  for (const auto &m : kVersionMarks)
    if (n == strlen(m.mark) && strncmp(text, m.mark, n) == 0) return m.version;
  return 0;
}

int dxf__IsDateVariable(const char *name)
{
  return dxf__PrefixEqual(name, "TDCR", 4) == 0 || dxf__PrefixEqual(name, "TDUP", 4) == 0;
}

/* The group codes some release defines, as ranges, first to last, each
** with the published type of its values.  Handles, hexadecimal chunks
** and booleans are texts and integers to the reader. */
static const struct {
  int32_t first, last;
  char kind;
} kCodeRanges[] = {
  {-5, 9, DXR_CODE_TEXT},       {10, 59, DXR_CODE_REAL},      {60, 79, DXR_CODE_INT},
  {90, 99, DXR_CODE_INT},       {100, 102, DXR_CODE_TEXT},    {105, 105, DXR_CODE_TEXT},
  {110, 149, DXR_CODE_REAL},    {160, 169, DXR_CODE_LONG},    {170, 179, DXR_CODE_INT},
  {210, 239, DXR_CODE_REAL},    {270, 299, DXR_CODE_INT},     {300, 369, DXR_CODE_TEXT},
  {370, 389, DXR_CODE_INT},     {390, 399, DXR_CODE_TEXT},    {400, 409, DXR_CODE_INT},
  {410, 419, DXR_CODE_TEXT},    {420, 429, DXR_CODE_INT},     {430, 439, DXR_CODE_TEXT},
  {440, 459, DXR_CODE_INT},     {460, 469, DXR_CODE_REAL},    {470, 481, DXR_CODE_TEXT},
  {999, 999, DXR_CODE_TEXT},    {1000, 1009, DXR_CODE_TEXT},  {1010, 1059, DXR_CODE_REAL},
  {1060, 1071, DXR_CODE_INT},
};

#define DXR_CODE_FIRST (-5)
#define DXR_CODE_LAST 1071

/* The ranges spread over every code from the first to the last, so that
** the reader looks a code's type up with one index. */
struct CodeKinds {
  char kind[DXR_CODE_LAST - DXR_CODE_FIRST + 1];
  constexpr CodeKinds() : kind()
  {
    for (const auto &r : kCodeRanges)
      for (int32_t c = r.first; c <= r.last; c++) kind[c - DXR_CODE_FIRST] = r.kind;
  }
};
static constexpr CodeKinds kCodeKinds;

int dxf__CodeKind(int32_t code)
{
  if (code < DXR_CODE_FIRST || code > DXR_CODE_LAST) return DXR_CODE_UNDEFINED;
  return kCodeKinds.kind[code - DXR_CODE_FIRST];
}

int dxf__HeaderFieldTaken(const char *name, int32_t version)
{
  if (dxf__In(kNeverTaken, name)) return 0;
  if (version >= 13 && dxf__In(kBeforeVersion13, name)) return 0;
  if (version <= 12 && dxf__In(kVersion13Only, name)) return 0;
  return 1;
}
