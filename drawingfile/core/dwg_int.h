/*
** dwg_int.h -- workers that the modules of the drawing-file library share
** and that are no part of its interface: fixed blocks, the failure of an
** operation with its file offset, the built-in constants, and the seams
** through which the tests inject failures of memory and platform reads.
*/
#ifndef ZV_DRAWINGFILE_CORE_DWG_INT_H
#define ZV_DRAWINGFILE_CORE_DWG_INT_H

#include <sys/types.h>

#include "drawingfile/dwg.h"

/* A fixed block (list and index nodes, stream data blocks), zero-filled,
** or null.  Given back with dwg_MemFree. */
void *dwg__AllocFixed(uint32_t size);

/* Sets the error code and the file offset of the failure (-1: none). */
void dwg__Fail(int32_t code, int64_t offset);
/* dwg__Fail with a text that names what failed beyond the code's own
** (dwg_State->fail_detail, cut to its room): a printf format. */
void dwg__FailDetail(int32_t code, int64_t offset, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
/* dwg__Fail after a failed system call: errno is kept in dwg_ErrorSystem. */
void dwg__FailSystem(int32_t code, int64_t offset);
/* Clears both. */
void dwg__ClearError(void);

/* The handle index's node cache: the freshest content of a node (its
** cached copy, one more use, or the node; valid until the next write),
** a copy of it, a node's new content, a node given back. */
const dwg_IndexNode *dwg__IndexPeek(dwg_IndexState *ix, dwg_IndexNode *node);
void dwg__IndexReadNode(dwg_IndexState *ix, dwg_IndexNode *node, dwg_IndexNode *out);
void dwg__IndexWriteNode(dwg_IndexState *ix, dwg_IndexNode *node, const dwg_IndexNode *copy);
void dwg__IndexFreeNode(dwg_IndexState *ix, dwg_IndexNode *node);

/* The page cache's copy of the page-wait hook (dwg_SetPageWaitHook). */
void dwg__CacheSetWaitHook(dwg_PageWaitHook hook);

/* The published constants (dwg_consts.cpp). */
extern const char *const dwg__VersionMarks[DWG_VERSIONS];
/* The published version marks with their releases, in release order. */
typedef struct dwg__Release {
  const char *mark;
  const char *release;
} dwg__Release;
#define DWG__RELEASES 18
extern const dwg__Release dwg__Releases[DWG__RELEASES];
/* The least and the first refused start of the entities, by pre-R13
** version code. */
extern const uint32_t dwg__EntitiesBand[DWG_VERSION_R13][2];
/* The release-13 head's check-value XOR, by its locator count 3 to 6. */
extern const uint16_t dwg__HeadCheckXor[4];
extern const char *const dwg__CodePageNames[DWG_CODEPAGES];
/* The check-value table of dwg_Crc16. */
extern const uint16_t dwg__CrcTable[256];
/* Sentinels of the release-13 sections the trailing writers write. */
extern const uint8_t dwg__SecondHeaderBegin[16];
extern const uint8_t dwg__SecondHeaderEnd[16];
extern const uint8_t dwg__ImageBegin[16];
extern const uint8_t dwg__ImageEnd[16];
/* The 11 fixed bytes of the second file header. */
extern const uint8_t dwg__SecondHeaderFixed[11];
/* The open's marks: the start of every DWG version mark, the opening of
** a binary DXF file, the text every DXF file holds near its start. */
extern const char *const dwg__DwgMark;
extern const char *const dwg__BinaryDxfSentinel;
extern const char *const dwg__DxfMarker;

/* The release-13 file: the head's 19 fixed bytes (the image seeker at
** 13 filled in by the writer), the 42-byte locator area, the head's end
** sentinel, the sentinels of the header and classes sections, the header
** section's 8 leading bytes, the trailing block's 45 bytes. */
extern const uint8_t dwg__R13Head[19];
extern const uint8_t dwg__R13Locators[42];
extern const uint8_t dwg__R13HeadEnd[16];
extern const uint8_t dwg__R13HeaderBegin[16];
extern const uint8_t dwg__R13HeaderEnd[16];
extern const uint8_t dwg__R13ClassesBegin[16];
extern const uint8_t dwg__R13ClassesEnd[16];
extern const uint8_t dwg__R13HeaderLead[8];
extern const uint8_t dwg__R13Trailer[45];
/* The release-13 header variables without a field of the header record. */
typedef struct dwg__R13UnrecordedValues {
  uint8_t dimsav, wireframe, pellipse;
  int16_t proxygraphics, isolines, textqlty;
  double facetres;
} dwg__R13UnrecordedValues;
extern const dwg__R13UnrecordedValues dwg__R13Unrecorded;

/* The entity handle of a node of the viewport-reference list. */
dwg_Handle dwg__ViewportRefHandle(const dwg_ListNode *node);

/* The constants of the pre-R13 DWG form (dwg_consts.cpp). */
extern const uint8_t dwg__OldFixed06[14];
extern const uint8_t dwg__OldVersionByte[5];
extern const uint8_t dwg__OldFixed15C[8];
extern const uint32_t dwg__OldValues53F[2];
extern const int8_t dwg__OldHeaderReals[2][18];
extern const uint8_t dwg__OldMarkerEntities[16];
extern const uint8_t dwg__OldMarkerTables[10][32];
extern const uint8_t dwg__OldMarkerBlocks[32];
extern const uint8_t dwg__OldMarkerClosing[64];
extern const uint8_t dwg__OldMarkerEnd[16];
extern const uint16_t dwg__OldTableSeeds[10];
extern const uint16_t dwg__OldHeaderSeed;
extern const uint16_t dwg__OldDirectorySeed;

/* The names of a drawing's standard records (dwg_consts.cpp). */
typedef struct dwg__NameTable {
  const char *layer;                /* the default layer */
  const char *continuous;           /* the continuous line type */
  const char *continuous_text;      /* and its description */
  const char *byblock;              /* the two reserved line types */
  const char *bylayer;
  const char *standard;             /* text, dimension and multiline style */
  const char *font;                 /* the standard style's font file */
  const char *vport;                /* the active viewport */
  const char *appid;                /* the default application */
  const char *model_space;          /* the two space blocks; model space */
  const char *paper_space;          /*   also orders the BLOCK list */
  const char *group_dict;           /* the root dictionary's two entries */
  const char *mlinestyle_dict;
  const char *shape_ext[2];         /* shape-file extensions, in search order */
  int16_t codepage;                 /* the code page of a new drawing */
} dwg__NameTable;
extern const dwg__NameTable dwg__Names;

/* DXF names (dwg_consts.cpp): the entity names of kinds 1-35 (null for a
** kind without one), the three names of entities kept as opaque data
** (sub-kinds 0, 1, 2) with the first bytes of their graphics streams, the
** record names of the DXF table kinds (section 20 of dwg.h; null for
** none), and the section end marker. */
extern const char *const dwg__EntityNames[35];
extern const char *const dwg__OpaqueEntityNames[3];
extern const uint8_t dwg__OpaqueGraphicsHead1[8];
extern const uint8_t dwg__OpaqueGraphicsHead2[16];
extern const char *const dwg__DxfTableNames[DWG_DXF_TABLE_KINDS];
extern const char *const dwg__DxfEndSection;
/* The frame names of a DXF file, the binary sentinel and the patterns of
** the user variables (dwg_consts.cpp). */
enum {
  DWG__DXF_SECTION, DWG__DXF_TABLE, DWG__DXF_ENDTAB, DWG__DXF_EOF, DWG__DXF_HEADER,
  DWG__DXF_CLASSES, DWG__DXF_TABLES, DWG__DXF_BLOCKS, DWG__DXF_ENTITIES, DWG__DXF_OBJECTS,
  DWG__DXF_FRAME_NAMES
};
extern const char *const dwg__DxfFrameNames[DWG__DXF_FRAME_NAMES];
extern const char dwg__DxfBinarySentinel[22];
extern const char *const dwg__DxfUserIntPattern;
extern const char *const dwg__DxfUserRealPattern;
/* The subclass markers of the tables of a release-13 file. */
extern const char *const dwg__DxfSubclassTable;
extern const char *const dwg__DxfSubclassRecord;
extern const char *const dwg__DxfSubclassRecordPattern;
extern const char *const dwg__DxfSubclassWords[9];
/* The default line type and text style of an entity's groups 6 and 7. */
extern const char *const dwg__DxfDefaultLtype;
extern const char *const dwg__DxfDefaultStyle;
/* The subclass markers of a release-13 file's entities and objects, by
** DWG__DXFM_*; the object names, the reactor brackets, the two reserved
** line types of multiline-style elements, the end text of an OLE frame. */
enum {
  DWG__DXFM_ENTITY, DWG__DXFM_LINE, DWG__DXFM_POINT, DWG__DXFM_CIRCLE, DWG__DXFM_ARC,
  DWG__DXFM_SHAPE, DWG__DXFM_ELLIPSE, DWG__DXFM_SPLINE, DWG__DXFM_TEXT, DWG__DXFM_TRACE,
  DWG__DXFM_MODELER, DWG__DXFM_BLOCK_BEGIN, DWG__DXFM_BLOCK_END, DWG__DXFM_BLOCK_REF,
  DWG__DXFM_MINSERT, DWG__DXFM_ATTDEF, DWG__DXFM_ATTRIB, DWG__DXFM_POLYLINE_2D,
  DWG__DXFM_POLYLINE_3D, DWG__DXFM_POLYFACE, DWG__DXFM_POLYGON_MESH, DWG__DXFM_VERTEX,
  DWG__DXFM_VERTEX_2D, DWG__DXFM_VERTEX_3D, DWG__DXFM_VERTEX_POLYFACE, DWG__DXFM_VERTEX_MESH,
  DWG__DXFM_FACE_RECORD, DWG__DXFM_FACE, DWG__DXFM_DIMENSION, DWG__DXFM_DIM_ALIGNED,
  DWG__DXFM_DIM_ANGULAR2, DWG__DXFM_DIM_DIAMETRIC, DWG__DXFM_DIM_RADIAL, DWG__DXFM_DIM_ANGULAR3,
  DWG__DXFM_DIM_ORDINATE, DWG__DXFM_DIM_ROTATED, DWG__DXFM_VIEWPORT, DWG__DXFM_RAY,
  DWG__DXFM_XLINE, DWG__DXFM_MTEXT, DWG__DXFM_LEADER, DWG__DXFM_TOLERANCE, DWG__DXFM_MLINE,
  DWG__DXFM_PROXY_ENTITY, DWG__DXFM_OLE_FRAME, DWG__DXFM_OLE2_FRAME, DWG__DXFM_DICTIONARY,
  DWG__DXFM_GROUP, DWG__DXFM_MLINESTYLE, DWG__DXFM_PROXY_OBJECT, DWG__DXFM_XRECORD,
  DWG__DXFM_COUNT
};
extern const char *const dwg__DxfMarkers[DWG__DXFM_COUNT];
enum {
  DWG__DXFO_CLASS, DWG__DXFO_DICTIONARY, DWG__DXFO_GROUP, DWG__DXFO_MLINESTYLE,
  DWG__DXFO_PROXY, DWG__DXFO_XRECORD, DWG__DXFO_COUNT
};
extern const char *const dwg__DxfObjectNames[DWG__DXFO_COUNT];
extern const char *const dwg__DxfReactorsOpen;
extern const char *const dwg__DxfReactorsClose;
extern const char *const dwg__DxfMlineLtypeByblock;
extern const char *const dwg__DxfMlineLtypeBylayer;
extern const char *const dwg__DxfOleEnd;

/* ---- Test seams -------------------------------------------------------- */

/* The n-th allocation from now fails (1 = the next); 0 turns it off.
** dwg__AllocFailPending is 1 while the failure has not happened yet. */
void dwg__FailAllocation(int32_t n);
int16_t dwg__AllocFailPending(void);
/* Blocks taken and not given back, for leak checks. */
int64_t dwg__LiveBlocks(void);

/* The platform read of the page cache (the POSIX read by default). */
typedef ssize_t (*dwg__ReadFunc)(int fd, void *buffer, size_t count);
extern dwg__ReadFunc dwg__PlatformRead;

#endif
