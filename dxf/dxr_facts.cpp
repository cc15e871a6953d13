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
#include <string_view>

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

/* Groups the DXF reference gives items of the releases after 13, which a
** sound file of such a release holds and this reader does not take (the
** DXF reference's common group codes for entities and for symbol-table
** entries, and each kind's own table):
**  - every item: 102 (an application's group, such as its reactors),
**    330 (the owner, a reactor), 360 (the extension dictionary);
**  - every entity: 347 (material), 348 (visual style), 370 (line
**    weight), 380 and 390 (plot style), 420 (true colour), 430 (colour
**    name), 440 (transparency), 284 (shadow mode), 92, 160 and 310 (the
**    proxy graphics);
**  - LAYER: 290 (plotted), 347, 348, 370, 390;
**  - VPORT: 60, 61, 63, 65, 79, 110-112, 120-122, 130-132, 141, 142, 146,
**    170, 281, 282, 292, 332, 333, 345, 346, 348, 361, 421, 431;
**  - VIEW: 72, 73, 79, 110-112, 120-122, 130-132, 146, 281, 332, 334,
**    345, 346, 348, 361;  UCS: 13, 23, 33, 71, 79, 146, 346;
**  - DIMSTYLE: 49, 69, 70 given again (the text fill colour), 79, 90,
**    146, 148, 179, 276-279, 289, 290, 294-298, 341-347, 371, 372;
**    the DIMSTYLE table's head: 71 and 340;
**  - BLOCK_RECORD: 280, 281, 310, 340;  BLOCK: 4;  DICTIONARY: 280 (hard
**    owner), 281 (cloning);
**  - TEXT, ATTRIB, ATTDEF: 280 (a version, a locked position);  VERTEX:
**    91 (its identifier);
**  - MTEXT: 42, 43, 44, 45, 46, 48, 49, 63, 73, 75, 76, 78, 79, 90, 101,
**    435, 441;
**  - DIMENSION: 41, 42, 53, 71, 72, 73, 74, 75, 90, 280;
**  - LEADER: 341;  SPLINE: 12, 22, 32 and 13, 23, 33 (tangents) are its
**    own; INSERT: none;
**  - every entity: 101, which opens an embedded object (the MTEXT of an
**    attribute of several lines, an MTEXT's columns): every group after
**    it, up to the entity's extended data, is that object's. */
int dxf__LaterGroup(DTF type, int32_t code)
{
  if (code == 102 || code == 330 || code == 360) return 1;
  const int family = DTF_FAMILY(type);
  if (code == 101) return family >= TXL_FAM_LINE && family < TXL_FAM_DICTIONARY;
  if (family == TXL_FAM_TABLE) return DTF_MEMBER(type) == TXL_TBL_DIMSTYLE && (code == 71 || code == 340);
  if (family == TXL_FAM_ENTRY) {
    switch (DTF_MEMBER(type)) {
    case TXL_TBL_LAYER:
      return code == 290 || code == 347 || code == 348 || code == 370 || code == 390;
    case TXL_TBL_VPORT:
      return code == 60 || code == 61 || code == 63 || code == 65 || code == 79 ||
             (code >= 110 && code <= 112) || (code >= 120 && code <= 122) || (code >= 130 && code <= 132) ||
             code == 141 || code == 142 || code == 146 || code == 170 || code == 281 || code == 282 ||
             code == 292 || code == 332 || code == 333 || code == 345 || code == 346 || code == 348 ||
             code == 361 || code == 421 || code == 431;
    case TXL_TBL_VIEW:
      return code == 72 || code == 73 || code == 79 || (code >= 110 && code <= 112) ||
             (code >= 120 && code <= 122) || (code >= 130 && code <= 132) || code == 146 || code == 281 ||
             code == 332 || code == 334 || code == 345 || code == 346 || code == 348 || code == 361;
    case TXL_TBL_UCS:
      return code == 13 || code == 23 || code == 33 || code == 71 || code == 79 || code == 146 || code == 346;
    case TXL_TBL_DIMSTYLE:
      return code == 49 || code == 69 || code == 70 || code == 79 || code == 90 || code == 146 || code == 148 ||
             code == 179 || (code >= 276 && code <= 279) || code == 289 || code == 290 ||
             (code >= 294 && code <= 298) || (code >= 341 && code <= 347) || code == 371 || code == 372;
    case TXL_TBL_BLOCK_RECORD:
      return code == 280 || code == 281 || code == 310 || code == 340;
    default:
      return 0;
    }
  }
  if (family == TXL_FAM_BLOCK) return code == 4;
  if (family == TXL_FAM_DICTIONARY) return code == 280 || code == 281;
  if (family < TXL_FAM_LINE || family >= TXL_FAM_DICTIONARY) return 0;
  if (code == 347 || code == 348 || code == 370 || code == 380 || code == 390 || code == 420 ||
      code == 430 || code == 440 || code == 284 || code == 92 || code == 160 || code == 310)
    return 1;
  switch (family) {
  case TXL_FAM_TEXT:
  case TXL_FAM_ATTRIB:
  case TXL_FAM_ATTDEF: return code == 280;
  case TXL_FAM_VERTEX: return code == 91;
  case TXL_FAM_MTEXT:
    return code == 42 || code == 43 || code == 44 || code == 45 || code == 46 || code == 48 || code == 49 ||
           code == 63 || code == 73 || code == 75 || code == 76 || code == 78 || code == 79 || code == 90 || code == 101 ||
           code == 435 || code == 441;
  case TXL_FAM_DIMENSION:
    return code == 41 || code == 42 || code == 53 || (code >= 71 && code <= 75) || code == 90 || code == 280;
  case TXL_FAM_LEADER: return code == 341;
  default: return 0;
  }
}

/* Groups that the releases after 13 give a subclass of an item in codes
** an earlier subclass of the item already used, with meanings of their
** own (the DXF reference's ATTRIB and ATTDEF, as the releases after 13
** write them):
**  - ATTRIB's AcDbAttribute and ATTDEF's AcDbAttributeDefinition: 71 (the
**    attribute's kind: 1 one line, 2 and 4 several), 72 and 11, 21, 31
**    (where its lines are aligned) -- the text's generation flags,
**    justification and alignment point stand in AcDbText before them.
** Its vertical justification (74) and field length (73) are the
** attribute subclass's own in every release. */
int dxf__LaterSubclassGroup(DTF type, std::string_view marker, int32_t code)
{
  if (code != 71 && code != 72 && code != 11 && code != 21 && code != 31) return 0;
  switch (DTF_FAMILY(type)) {
  case TXL_FAM_ATTRIB: return marker == "AcDbAttribute";
  case TXL_FAM_ATTDEF: return marker == "AcDbAttributeDefinition";
  default: return 0;
  }
}
