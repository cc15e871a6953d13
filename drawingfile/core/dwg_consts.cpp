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

/* The names of a new drawing's standard records, the published names of
** the DXF reference: layer "0"; line types CONTINUOUS ("Solid line"),
** BYBLOCK and BYLAYER; the STANDARD text, dimension and multiline styles
** and the font "txt"; the viewport *ACTIVE; the application ACAD; the
** blocks *MODEL_SPACE and *PAPER_SPACE; the named-object dictionary's
** entries ACAD_GROUP and ACAD_MLINESTYLE; compiled shape files ".shx";
** code page ANSI_1252 (number 30 above). */
const dwg__NameTable dwg__Names = {
    "0", "CONTINUOUS", "Solid line", "BYBLOCK", "BYLAYER", "STANDARD", "txt",
    "*ACTIVE", "ACAD", "*MODEL_SPACE", "*PAPER_SPACE", "ACAD_GROUP",
    "ACAD_MLINESTYLE", {".shx", ".SHX"}, 30,
};

/* The check-value table: the reflected CRC-16 of polynomial 0x8005
** (0xA001 reflected), the CRC that release-13 objects and sections and the
** pre-R13 blocks carry.  Source: the CRC-16 of the Open Design
** Specification for .dwg files (its table opens 0x0000, 0xC0C1, 0xC181,
** 0x0140); the CRC-16/ARC catalogue entry gives "123456789" -> 0xBB3D. */
struct dwg__CrcRows {
  uint16_t v[256];
};
static constexpr dwg__CrcRows dwg__MakeCrcTable()
{
  dwg__CrcRows t{};
  for (unsigned i = 0; i < 256; i++) {
    unsigned c = i;
    for (int k = 0; k < 8; k++) c = c & 1 ? (c >> 1) ^ 0xA001u : c >> 1;
    t.v[i] = (uint16_t)c;
  }
  return t;
}
static constexpr dwg__CrcRows dwg__crcRows = dwg__MakeCrcTable();
static_assert(dwg__crcRows.v[1] == 0xC0C1 && dwg__crcRows.v[255] == 0x4040, "CRC-16 table");
#define DWG__ROW8(i) dwg__crcRows.v[i], dwg__crcRows.v[i + 1], dwg__crcRows.v[i + 2], \
  dwg__crcRows.v[i + 3], dwg__crcRows.v[i + 4], dwg__crcRows.v[i + 5], dwg__crcRows.v[i + 6], \
  dwg__crcRows.v[i + 7]
#define DWG__ROW32(i) DWG__ROW8(i), DWG__ROW8(i + 8), DWG__ROW8(i + 16), DWG__ROW8(i + 24)
const uint16_t dwg__CrcTable[256] = {
    DWG__ROW32(0), DWG__ROW32(32), DWG__ROW32(64), DWG__ROW32(96),
    DWG__ROW32(128), DWG__ROW32(160), DWG__ROW32(192), DWG__ROW32(224),
};

/* Sentinels of the release-13 second file header and preview-image
** section; each end sentinel is its begin sentinel with every bit
** inverted.  Source: the Open Design Specification for .dwg files,
** release-13 file layout (second header, image data). */
const uint8_t dwg__SecondHeaderBegin[16] = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                            0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};
const uint8_t dwg__SecondHeaderEnd[16] = {0x2B, 0x84, 0xDE, 0x31, 0xD7, 0x6C, 0x60, 0x40,
                                          0xAC, 0xDB, 0xBF, 0xF6, 0xED, 0xC3, 0x55, 0xFE};
const uint8_t dwg__ImageBegin[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                     0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
const uint8_t dwg__ImageEnd[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                   0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};

/* The second file header's 16 fixed bytes: the release-13 version mark,
** which the published second header carries at this place, and zero
** bytes. */
const uint8_t dwg__SecondHeaderFixed[16] = {'A', 'C', '1', '0', '1', '2', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
