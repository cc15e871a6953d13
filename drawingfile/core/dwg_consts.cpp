/*
** dwg_consts.cpp -- the published constants of the drawing-file library,
** in one table.  drawingfile/README.md gives the source of each value.
*/
#include "drawingfile/core/dwg_int.h"

/* Version marks, indexed by version code.  Codes 2-5 are the marks of
** release 9 (AC1004), 10 (AC1006), 11/12 (AC1009) and 13 (AC1012); codes
** 0 and 1 are the two marks before them in the published list, release
** 2.5 (AC1002) and 2.6 (AC1003).  Source: the published DWG version
** identifiers (the DXF reference's $ACADVER for AC1006 to AC1012, the
** Open Design Specification for .dwg files for the older ones). */
const char *const dwg__VersionMarks[DWG_VERSIONS] = {
    "AC1002", "AC1003", "AC1004", "AC1006", "AC1009", "AC1012",
};

/* Code-page names, indexed by the DWG code-page number 0..32, in the
** published DWG spelling, lower case.  Source: the code-page numbers of
** the DWG header (Open Design Specification for .dwg files, $DWGCODEPAGE)
** with the names AutoCAD writes for them in $DWGCODEPAGE (DXF reference,
** release 12 and 13 conventions). */
const char *const dwg__CodePageNames[DWG_CODEPAGES] = {
    "undefined", "ascii",
    "iso8859-1", "iso8859-2", "iso8859-3", "iso8859-4", "iso8859-5",
    "iso8859-6", "iso8859-7", "iso8859-8", "iso8859-9",
    "dos437", "dos850", "dos852", "dos855", "dos857", "dos860",
    "dos861", "dos863", "dos864", "dos865", "dos869", "dos932",
    "macintosh", "big5", "ksc5601", "johab", "dos866",
    "ansi_1250", "ansi_1251", "ansi_1252", "gb2312", "ansi_1253",
};
