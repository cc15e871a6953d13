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
** published DWG file description for the older ones). */
const char *const dwg__VersionMarks[DWG_VERSIONS] = {
    "AC1002", "AC1003", "AC1004", "AC1006", "AC1009", "AC1012",
};

/* The releases of the published DWG version marks, in release order, for
** what the open says of a file it does not read: the marks before AC1002
** (release 1.2 to 2.2), the six read, and the later ones up to release
** 2018.  Source: the published DWG version identifiers (the published DWG
** file description; the DXF reference's $ACADVER from AC1006
** on). */
const dwg__Release dwg__Releases[DWG__RELEASES] = {
    {"AC1.2", "1.2"},   {"AC1.40", "1.4"},  {"AC1.50", "2.0"},  {"AC2.10", "2.10"}, {"AC1001", "2.2"},
    {"AC1002", "2.5"},  {"AC1003", "2.6"},  {"AC1004", "9"},    {"AC1006", "10"},   {"AC1009", "11 and 12"},
    {"AC1012", "13"},   {"AC1014", "14"},   {"AC1015", "2000"}, {"AC1018", "2004"}, {"AC1021", "2007"},
    {"AC1024", "2010"}, {"AC1027", "2013"}, {"AC1032", "2018"},
};

/* Where the entities of a pre-R13 file start, by version code: from the
** end of the last table descriptor its header block holds (VPORT's at
** 0x500 from code 3, the viewport-entity table's at 0x69F at code 4; 879
** below) up to, not including, the length of the next release's header
** block (981, 1007 and 0x50A for codes 0 to 2, 0x6A9 for code 3).  Source:
** the published pre-R13 header layout (the offsets of dwg_headold.cpp);
** the entities of every shared sample file start within their band. */
const uint32_t dwg__EntitiesBand[DWG_VERSION_R13][2] = {
    {879, 0x3D5}, {879, 0x3EF}, {879, 0x50A}, {0x50A, 0x6A9}, {0x6A9, UINT32_MAX},
};

/* The value the release-13 head's check value is XORed with, by the
** number of its section-locator records, 3 to 6.  Source: the published DWG
** file description, R13-R15 file header. */
const uint16_t dwg__HeadCheckXor[4] = {0xA598, 0x8101, 0x3CC4, 0x8461};

/* Code-page names, indexed by the DWG code-page number 0..32, in the
** published DWG spelling, lower case.  Source: the code-page numbers of
** the DWG header (the published DWG file description, $DWGCODEPAGE)
** with the names the published DXF reference gives them in $DWGCODEPAGE
** (releases 12 and 13). */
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

/* The DXF record names of the classes whose numbers a release-13 file's
** class pass notes for the readers: the OLE frame entities (whose data
** the entity reader keeps as bytes) and the extended record object (whose
** data the object reader keeps as items).  Source: the DXF reference's
** entity and object names; the published DWG file description
** gives both data as a byte count and the bytes. */
const char *const dwg_NotedClassNames[3] = {"OLEFRAME", "OLE2FRAME", "XRECORD"};

/* The check-value table: the reflected CRC-16 of polynomial 0x8005
** (0xA001 reflected), the CRC that release-13 objects and sections and the
** pre-R13 blocks carry.  Source: the CRC-16 of the published DWG
** file description (its table opens 0x0000, 0xC0C1, 0xC181,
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
** inverted.  Source: the published DWG file description,
** release-13 file layout (second header, image data). */
const uint8_t dwg__SecondHeaderBegin[16] = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                            0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};
const uint8_t dwg__SecondHeaderEnd[16] = {0x2B, 0x84, 0xDE, 0x31, 0xD7, 0x6C, 0x60, 0x40,
                                          0xAC, 0xDB, 0xBF, 0xF6, 0xED, 0xC3, 0x55, 0xFE};
const uint8_t dwg__ImageBegin[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                     0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
const uint8_t dwg__ImageEnd[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                   0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};

/* The second file header's 11 fixed bytes behind its offset: the
** release-13 version mark and five zero bytes, as the published second
** header carries them (the file head's first 11 bytes). */
const uint8_t dwg__SecondHeaderFixed[11] = {'A', 'C', '1', '0', '1', '2', 0, 0, 0, 0, 0};

/* The release-13 file's fixed parts.  Source: the published DWG
** file description, release-13 file layout: the head (the
** version mark, six zero bytes and a 1, the image seeker, two zero bytes;
** the code page follows it), the section-locator area (a count of 4, four
** records numbered 0 to 3, each seeker and size filled in by the writer,
** the check value's two bytes), the head's end sentinel, and the
** sentinels of the header-variables and classes sections (each end
** sentinel is its begin sentinel with every bit inverted). */
const uint8_t dwg__R13Head[19] = {'A', 'C', '1', '0', '1', '2', 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
const uint8_t dwg__R13Locators[42] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                      2, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const uint8_t dwg__R13HeadEnd[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                     0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
const uint8_t dwg__R13HeaderBegin[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                         0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const uint8_t dwg__R13HeaderEnd[16] = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                       0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
const uint8_t dwg__R13ClassesBegin[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                          0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
const uint8_t dwg__R13ClassesEnd[16] = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                        0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
/* The header-variables section's leading bytes, in front of its bit
** data. */
const uint8_t dwg__R13HeaderLead[8] = {0, 0, 0, 0, 0, 0, 0, 0};
/* The 45 bytes of the trailing block behind its two longs; bytes 8 to 11
** receive the offset of the object data. */
const uint8_t dwg__R13Trailer[45] = {};
/* The release-13 header variables the header record keeps no field for,
** at the initial values of a new drawing.  Source: the release-13
** header-variables section of the published DWG file description
** (their places) and the published command reference (the values:
** DIMSAV off, wireframe off, PELLIPSE 0, PROXYGRAPHICS 1, ISOLINES 4,
** TEXTQLTY 50, FACETRES 0.5). */
const dwg__R13UnrecordedValues dwg__R13Unrecorded = {0, 0, 0, 1, 4, 50, 0.5};

/* ---- The pre-R13 DWG form ------------------------------------------------- */

/* The version table: per version code 0-4 the record size of each table
** (BLOCK, LAYER, STYLE, LTYPE, VIEW, UCS, VPORT, APPID, DIMSTYLE, viewport
** records) and the version name.  A size is the record's content: the
** flag byte and the 32-byte name, at code 4 the 16-bit word behind the
** name and the 2-byte CRC, and the body of the table as the writer lays
** it out (12 dashes for a line type, 64 bytes for each font name of a
** style).  Tables a version does not write have size 0.  The version
** names are the version marks. */
const dwg_VersionRow dwg_VersionTable[5] = {
    {{37, 37, 194, 187, 147, 0, 0, 0, 0, 0}, dwg__VersionMarks[0]},
    {{37, 37, 194, 187, 147, 0, 0, 0, 0, 0}, dwg__VersionMarks[1]},
    {{37, 37, 194, 187, 147, 0, 0, 0, 0, 0}, dwg__VersionMarks[2]},
    {{37, 37, 194, 187, 149, 105, 249, 0, 0, 0}, dwg__VersionMarks[3]},
    {{45, 41, 198, 191, 153, 109, 253, 37, 324, 43}, dwg__VersionMarks[4]},
};

/* The constants of the pre-R13 file below are the bytes every release-10
** and 11/12 file carries at these places: they are the same in each of
** the release-9, 10 and 11/12 files of the shared DWG samples (public test
** data of DWG readers, written by the program that defines the format);
** drawingfile/README.md lists them.  Where no sample shows a value the library's choice is named. */

/* Bytes 06 to 13 of the header block; the writer sets byte 0C to 1 above
** code 0 and byte 11 to the version byte. */
const uint8_t dwg__OldFixed06[14] = {0, 0, 0, 0, 0, 0, 0, 3, 0, 5, 0, 0, 0, 0};
/* The version byte at 11: release 9 0x81, 10 0x9E, 11/12 0xCD; codes 0 and
** 1 (no sample) take the release-9 byte. */
const uint8_t dwg__OldVersionByte[5] = {0x81, 0x81, 0x81, 0x9E, 0xCD};
/* The 8 bytes at 15C and the two 32-bit values at 53F. */
const uint8_t dwg__OldFixed15C[8] = {0xC1, 0xD9, 0x01, 0xE3, 0x70, 0x17, 0xF6, 0x3F};
const uint32_t dwg__OldValues53F[2] = {0x001C0000u, 0x4257FD7Eu};
/* The 18 small integers behind the header's 18 doubles at 251: below code
** 3 three unit matrices' worth of ones, codes 3 and 4 zero. */
const int8_t dwg__OldHeaderReals[2][18] = {
    {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1},
    {0},
};

/* The marker blocks of code 4: before the entities, before each table (in
** the order of DWG_OT_*), before the block entities, around the closing
** directory and at the end. */
const uint8_t dwg__OldMarkerEntities[16] = {0xC4, 0x6E, 0x68, 0x54, 0xF8, 0x6E, 0x33, 0x30,
                                            0x63, 0x3E, 0xC1, 0x85, 0x2A, 0xDC, 0x94, 0x01};
const uint8_t dwg__OldMarkerTables[10][32] = {
    {0x3B, 0x91, 0x97, 0xAB, 0x07, 0x91, 0xCC, 0xCF, 0x9C, 0xC1, 0x3E, 0x7A, 0xD5, 0x23, 0x6B, 0xFE,
     0xDB, 0xEF, 0xB3, 0xF0, 0xC7, 0x3E, 0x6D, 0xA6, 0xC9, 0xB6, 0x24, 0x5C, 0x4C, 0x6F, 0x32, 0xCB},
    {0x24, 0x10, 0x4C, 0x0F, 0x38, 0xC1, 0x92, 0x59, 0x36, 0x49, 0xDB, 0xA3, 0xB3, 0x90, 0xCD, 0x34,
     0x0E, 0xC4, 0x64, 0x6F, 0xBB, 0x1D, 0xD3, 0x8B, 0x00, 0x49, 0xC2, 0xEF, 0x18, 0xEA, 0x6F, 0xFB},
    {0xF1, 0x3B, 0x9B, 0x90, 0x44, 0xE2, 0x2C, 0x74, 0xFF, 0xB6, 0x3D, 0x10, 0xE7, 0x15, 0x90, 0x04,
     0xE2, 0x3E, 0xC1, 0x82, 0x43, 0x9F, 0x61, 0x77, 0x50, 0xAB, 0xC7, 0x66, 0x96, 0x00, 0x06, 0x18},
    {0x1D, 0xC1, 0x3E, 0x7D, 0xBC, 0x60, 0x9E, 0x88, 0xAF, 0x54, 0x38, 0x99, 0x69, 0xFF, 0xF9, 0xE7,
     0xAC, 0x90, 0x1A, 0xCA, 0x1C, 0xBD, 0x95, 0x15, 0x16, 0x16, 0x4C, 0x14, 0xCE, 0x18, 0x88, 0xAF},
    {0x53, 0x6F, 0xE5, 0x35, 0xE3, 0x42, 0x6A, 0xEA, 0xE9, 0xE9, 0xB3, 0xEB, 0x31, 0xE7, 0x77, 0x50,
     0xC1, 0x3C, 0xAA, 0x56, 0x68, 0xF4, 0xB4, 0x1E, 0x4B, 0x74, 0xF4, 0x08, 0x42, 0x4D, 0xBF, 0xA5},
    {0x3E, 0xC3, 0x55, 0xA9, 0x97, 0x0B, 0x4B, 0xE1, 0xB4, 0x8B, 0x0B, 0xF7, 0xBD, 0xB2, 0x40, 0x5A,
     0x60, 0x4A, 0xFA, 0x3D, 0x84, 0x90, 0xCC, 0x5B, 0xEF, 0xE7, 0xD6, 0xA5, 0x7F, 0x1E, 0x61, 0xCD},
    {0x9F, 0xB5, 0x05, 0xC2, 0x7B, 0x6F, 0x33, 0xA4, 0x10, 0x18, 0x29, 0x5A, 0x80, 0xE1, 0x9E, 0x32,
     0xF6, 0xED, 0x44, 0x61, 0x2A, 0xDC, 0xE4, 0x7B, 0x4E, 0xB9, 0x2B, 0xBB, 0x66, 0x60, 0x63, 0x8D},
    {0x09, 0x12, 0xBB, 0x9E, 0xD5, 0x23, 0x1B, 0x84, 0xB1, 0x46, 0xD4, 0x44, 0x99, 0x9F, 0x9C, 0x72,
     0xE1, 0x25, 0xC2, 0x50, 0x36, 0x68, 0x6C, 0x0C, 0x3B, 0xD3, 0x5D, 0x56, 0xC1, 0x79, 0x1C, 0x3A},
    {0x1E, 0xDA, 0x3D, 0xAF, 0xC9, 0x97, 0x93, 0xF3, 0xC4, 0x2C, 0xA2, 0xA9, 0x3E, 0x86, 0xE3, 0xC5,
     0xB4, 0x18, 0x3E, 0x42, 0xC9, 0x9F, 0xFF, 0xE5, 0xB6, 0xE2, 0xCB, 0xB3, 0x75, 0xC3, 0xC3, 0xB0},
    {0x4B, 0xE7, 0xC1, 0xBD, 0x36, 0x60, 0x00, 0x1A, 0x49, 0x1D, 0x34, 0x4C, 0x8A, 0x3C, 0x3C, 0x4F,
     0xE0, 0xCA, 0x36, 0x7C, 0xCE, 0xE7, 0x58, 0x6F, 0x2B, 0x7D, 0x74, 0x55, 0x05, 0xF1, 0x44, 0x7F},
};
const uint8_t dwg__OldMarkerBlocks[32] = {
    0x1F, 0x35, 0xC9, 0x83, 0x31, 0x18, 0xA7, 0x90, 0xD4, 0x82, 0x8B, 0xAA, 0xFA, 0x0E, 0xBB, 0x80,
    0x72, 0x2B, 0x7D, 0xEC, 0x3E, 0x8C, 0x88, 0x6C, 0x7A, 0x72, 0x0A, 0xFD, 0xC8, 0x6C, 0x84, 0x26};
const uint8_t dwg__OldMarkerClosing[64] = {
    0x8D, 0xD4, 0x82, 0x13, 0xC1, 0x73, 0x77, 0x93, 0x85, 0x8D, 0xF5, 0x02, 0x37, 0x93, 0x7B, 0xD9,
    0xD5, 0xF9, 0xD3, 0xBB, 0x0A, 0xA9, 0x69, 0xA6, 0xCD, 0x1C, 0x87, 0xC7, 0xEE, 0x80, 0x4B, 0x17,
    0x2A, 0x06, 0x2C, 0x44, 0xF5, 0x56, 0x96, 0x59, 0x32, 0xE3, 0x78, 0x38, 0x11, 0x7F, 0xB4, 0xE8,
    0x29, 0x8D, 0xD1, 0x49, 0xA9, 0x73, 0x1F, 0xEA, 0x99, 0xDE, 0x32, 0xF9, 0x4D, 0x0A, 0xE0, 0x19};
const uint8_t dwg__OldMarkerEnd[16] = {0xD6, 0x72, 0x2E, 0xB6, 0x56, 0x8C, 0xE0, 0x15,
                                       0x66, 0x21, 0xCD, 0x06, 0xB2, 0xF5, 0x1F, 0xE6};

/* The XOR values of the block CRCs, per table in the order of DWG_OT_*:
** what the samples' records carry.  No sample holds a VIEW or UCS record:
** those two are the library's choice, 0. */
const uint16_t dwg__OldTableSeeds[10] = {0x91C0, 0xC6AD, 0x79D4, 0xF4D1, 0x0000,
                                         0x0000, 0x83FF, 0xDDC1, 0x33F8, 0xC2FC};
const uint16_t dwg__OldHeaderSeed = 0x6718;
const uint16_t dwg__OldDirectorySeed = 0xA904;

/* The DXF entity names of the library's entity kinds 1-35 (kinds 18 and
** 32-34 have none).  Source: the entity names of the DXF reference,
** ENTITIES section (release 12 and 13). */
const char *const dwg__EntityNames[35] = {
    "LINE", "POINT", "CIRCLE", "SHAPE", "ELLIPSE", "SPLINE", "TEXT", "ARC", "TRACE",
    "REGION", "SOLID", "BLOCK", "ENDBLK", "INSERT", "ATTDEF", "ATTRIB", "SEQEND", nullptr,
    "POLYLINE", "VERTEX", "3DLINE", "3DFACE", "DIMENSION", "VIEWPORT", "3DSOLID", "RAY",
    "XLINE", "MTEXT", "LEADER", "TOLERANCE", "MLINE", nullptr, nullptr, nullptr, "BODY",
};

/* Entities kept as opaque data: the proxy entity and the two OLE frames.
** Source: the DXF reference, ENTITIES section (release 13). */
const char *const dwg__OpaqueEntityNames[3] = {"ACAD_PROXY_ENTITY", "OLEFRAME", "OLE2FRAME"};

/* The first bytes of an OLE frame's graphics stream, in the graphics
** format the library writes (a head of the stream's total length and its
** record count, then records that open with their length and type): an
** OLE frame's is an empty stream (8 bytes, no record); an OLE2 frame's
** holds one two-point record of type 12 (56 bytes) whose points, the
** frame's upper-left and lower-right corners, follow. */
const uint8_t dwg__OpaqueGraphicsHead1[8] = {8, 0, 0, 0, 0, 0, 0, 0};
const uint8_t dwg__OpaqueGraphicsHead2[16] = {64, 0, 0, 0, 1, 0, 0, 0, 56, 0, 0, 0, 12, 0, 0, 0};

/* The record names of the DXF tables, by the library's DXF table kind.
** Source: the DXF reference, TABLES section. */
const char *const dwg__DxfTableNames[DWG_DXF_TABLE_KINDS] = {
    nullptr, "LAYER", "STYLE", "VIEW", "UCS", "VPORT", "APPID", "DIMSTYLE", "BLOCK_RECORD",
    nullptr, "LTYPE",
};

/* Source: the DXF reference, the group 0 that ends a section. */
const char *const dwg__DxfEndSection = "ENDSEC";

/* The frame names of a DXF file: SECTION, TABLE, ENDTAB, EOF and the six
** section names, by DWG__DXF_*.  Source: the DXF reference, file
** structure. */
const char *const dwg__DxfFrameNames[DWG__DXF_FRAME_NAMES] = {
    "SECTION", "TABLE", "ENDTAB", "EOF", "HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES",
    "OBJECTS",
};

/* The 22 bytes that open a binary DXF file.  Source: the DXF reference,
** binary DXF files. */
const char dwg__DxfBinarySentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'B', 'i', 'n',
                                         'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0};

/* The five user integers and reals of the HEADER section, numbered 1-5.
** Source: the DXF reference, header variables. */
const char *const dwg__DxfUserIntPattern = "$USERI%d";
const char *const dwg__DxfUserRealPattern = "$USERR%d";

/* The subclass markers of the tables of a release-13 file: the table's,
** every record's, and each record's own, formed from a pattern and the
** table's word (by DWG_OT_*).  Source: the DXF reference, release 13,
** TABLES section (common symbol table and table entry group codes). */
const char *const dwg__DxfSubclassTable = "AcDbSymbolTable";
const char *const dwg__DxfSubclassRecord = "AcDbSymbolTableRecord";
const char *const dwg__DxfSubclassRecordPattern = "AcDb%sTableRecord";
const char *const dwg__DxfSubclassWords[9] = {"Block", "Layer", "TextStyle", "Linetype", "View",
                                              "UCS", "Viewport", "RegApp", "DimStyle"};

/* The line type and text style an entity has when it names none: its
** groups 6 and 7 are left out then.  Source: the DXF reference, common
** entity group codes (6 "BYLAYER if omitted") and TEXT (7 "STANDARD"). */
const char *const dwg__DxfDefaultLtype = "BYLAYER";
const char *const dwg__DxfDefaultStyle = "STANDARD";

/* The subclass markers (group 100) of a release-13 file's entities and
** objects, by DWG__DXFM_*.  Source: the DXF reference, release 13,
** ENTITIES and OBJECTS sections (the subclass markers of each). */
const char *const dwg__DxfMarkers[DWG__DXFM_COUNT] = {
    "AcDbEntity", "AcDbLine", "AcDbPoint", "AcDbCircle", "AcDbArc", "AcDbShape", "AcDbEllipse",
    "AcDbSpline", "AcDbText", "AcDbTrace", "AcDbModelerGeometry", "AcDbBlockBegin",
    "AcDbBlockEnd", "AcDbBlockReference", "AcDbMInsertBlock", "AcDbAttributeDefinition",
    "AcDbAttribute", "AcDb2dPolyline", "AcDb3dPolyline", "AcDbPolyFaceMesh", "AcDbPolygonMesh",
    "AcDbVertex", "AcDb2dVertex", "AcDb3dPolylineVertex", "AcDbPolyFaceMeshVertex",
    "AcDbPolygonMeshVertex", "AcDbFaceRecord", "AcDbFace", "AcDbDimension",
    "AcDbAlignedDimension", "AcDb2LineAngularDimension", "AcDbDiametricDimension",
    "AcDbRadialDimension", "AcDb3PointAngularDimension", "AcDbOrdinateDimension",
    "AcDbRotatedDimension", "AcDbViewport", "AcDbRay", "AcDbXline", "AcDbMText", "AcDbLeader",
    "AcDbFcf", "AcDbMline", "AcDbProxyEntity", "AcDbOleFrame", "AcDbOle2Frame",
    "AcDbDictionary", "AcDbGroup", "AcDbMlineStyle", "AcDbProxyObject", "AcDbXrecord",
};

/* The object names of the CLASSES and OBJECTS sections: a class, the
** three objects of their own, the proxy object and the object of free
** group-coded items; the brackets of an object's owners; the line types
** of a multiline-style element that names BYBLOCK or BYLAYER; the last
** group of an OLE frame.  Source: the DXF reference, release 13, CLASSES
** and OBJECTS sections, persistent reactors (102) and OLEFRAME. */
const char *const dwg__DxfObjectNames[DWG__DXFO_COUNT] = {
    "CLASS", "DICTIONARY", "GROUP", "MLINESTYLE", "ACAD_PROXY_OBJECT", "XRECORD",
};
const char *const dwg__DxfReactorsOpen = "{ACAD_REACTORS";
const char *const dwg__DxfReactorsClose = "}";
const char *const dwg__DxfMlineLtypeByblock = "BYBLOCK";
const char *const dwg__DxfMlineLtypeBylayer = "BYLAYER";
const char *const dwg__DxfOleEnd = "OLE";

/* What the open tells a drawing file by: the first four characters of
** every DWG version mark (the marks above), the 18 characters that open a
** binary DXF file and the text that every DXF file holds near its start
** (its first group is a SECTION).  Source: the published DWG version
** identifiers; the published DXF reference, binary DXF files and the
** SECTION group that opens each section. */
const char *const dwg__DwgMark = "AC10";
const char *const dwg__BinaryDxfSentinel = "AutoCAD Binary DXF";
const char *const dwg__DxfMarker = "SECTION";
