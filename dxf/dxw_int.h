/*
** dxw_int.h -- internals of the DXF writer: the output state of one save,
** the value-line primitives, the group writers and the record writers.
*/
#ifndef ZV_DXF_DXW_INT_H
#define ZV_DXF_DXW_INT_H

#include <cstddef>
#include <cstdint>

#include "dxf/dxw.h"
#include "toolkit/mda/mda_types.h"

struct MDA_ENTLIST;

#define DXF_BUFFER_SIZE 64000

/* Parts of the sort list. */
#define DXF_PART_TABLES   0
#define DXF_PART_BLOCKS   1
#define DXF_PART_ENTITIES 2
#define DXF_PART_OBJECTS  3
#define DXF_PARTS         4

/* The output state of one save; process-wide, one save at a time. */
typedef struct dxf_OutputBuffer {
  int fd;                   /* -1 when there is no file */
  const char *path;         /* the file saved, for messages (may be null) */
  char *buffer;             /* DXF_BUFFER_SIZE + 1 bytes */
  char *cursor;
  char *end;
  int keep_handles;
  int32_t next_handle;
  void *record_map;         /* record pointer -> handle */
  void *key_map;            /* text-style key -> handle */
  int64_t max_kept_handle;  /* highest handle text written (keep-handles) */
  int model;
  int32_t version;          /* 12 or 13 (13 selects the version-13 form) */
  txl_DrawingHeaderBlock *header_block;
  struct MDA_ENTLIST *sort;
  int64_t flushed;          /* bytes written to the file so far */
  int32_t flushes;
  int64_t seed_offset;      /* file offset of the $HANDSEED value, or -1 */
  int32_t seed_width;       /* its width in bytes */
  int32_t seed;             /* the value written there */
  void *mline_styles;       /* multiline styles by name, built on first need */
  void *handle_log;         /* the records' own handles: see dxf__OwnHandle */
  int log_handles;          /* 1: records' own handles go to the log */
} dxf_OutputBuffer;

extern dxf_OutputBuffer dxf_Out;

/* A record writer: the record's pointer -> 0, DXW 13 or DXW_LINE_FAILED. */
typedef MSG_ID (*dxf_EntityWriter)(MDA_PTR ptr);

/* Output state (dxw_buf.cpp). */
MSG_ID dxf__BeginOutput(int fd);     /* buffer and maps; DXW 1 / 21 */
void dxf__EndOutput(void);           /* frees them; the fd is the caller's */
MSG_ID dxf__FlushOutput(void);
MSG_ID dxf__WriteError(int32_t flags, MSG_ID id, ...);
/* A file operation on path failed with the system's err (0: a short
** write): the writer's message id with its arguments, then the full path
** and the reason (DXW_SYSTEM_REASON, of the file-I/O class: under zvdwg
** the run ends there with code 2).  Returns id. */
MSG_ID dxf__FileError(const char *path, int err, MSG_ID id, ...);

/* Value lines (dxw_value.cpp). */
MSG_ID dxf__PutGroupCode(int32_t code);
MSG_ID dxf__PutString(const char *text);
MSG_ID dxf__PutStringN(const char *text, size_t size);
MSG_ID dxf__PutInt(int32_t value);
MSG_ID dxf__PutHex(int32_t value);
MSG_ID dxf__PutReal(double value);
MSG_ID dxf__PutJulianDate(const txl_Date *date);
MSG_ID dxf__PutCrLf(void);
/* The real layout into out (at least 32 bytes); its length.  Issues DXW
** 18, 19 or 22 as the layout rules say. */
int dxf__FormatReal(double value, char *out);
/* Integer and hexadecimal layouts; their length. */
int dxf__FormatInt(int32_t value, int base, char *out);

/* Groups: the code line and one value line; 0 or DXW_LINE_FAILED. */
MSG_ID dxf__Text(int32_t code, const char *text);
MSG_ID dxf__TextN(int32_t code, const char *text, size_t size);  /* fixed field */
MSG_ID dxf__Int(int32_t code, int32_t value);
MSG_ID dxf__Real(int32_t code, double value);
MSG_ID dxf__Point(int32_t code, const double *p, int n);
MSG_ID dxf__Hex(int32_t code, int32_t handle);

/* Handles and common groups (dxw_group.cpp). */
MSG_ID dxf__RecordHandle(MDA_PTR ptr, int32_t *handle);
/* The handle a record writes as its own group 5 (dxw_buf.cpp). */
MSG_ID dxf__OwnHandle(MDA_PTR ptr, int32_t *handle);
/* From here on the save's own handles (about expected of them) go to
** the log until the first reference; see dxw_buf.cpp. */
void dxf__LogHandles(int64_t expected);
MSG_ID dxf__KeyHandle(int32_t key, int32_t *handle);
MSG_ID dxf__StyleEntryHandle(MDA_PTR ptr, int32_t key, int32_t *handle);
MSG_ID dxf__PutHandleGroup(const char *handle_text, MDA_PTR ptr);
MSG_ID dxf__PutRefGroup(int32_t code, MDA_PTR ptr);
MSG_ID dxf__PutKeptHandle(int32_t code, const char *text);
int dxf__StoredHandle(MDA_PTR ptr, char text[TXL_HANDLE_LEN + 1]);
MSG_ID dxf__PutCommonGroups(const txl_EntityHeader *eh);
MSG_ID dxf__PutExtrusion(const txl_EntityHeader *eh);
MSG_ID dxf__PutXData(const txl_ExtendedData *xd, int32_t selector);
MSG_ID dxf__TakeOwnedRecord(int part, MDA_PTR ptr);
/* Append a record made by the writer to a part; DXW 14 when it fails. */
void dxf__AppendToPart(int part, MDA_PTR ptr);
MSG_ID dxf__HandleSeed(int32_t *seed);
MSG_ID dxf__LockRecord(MDA_PTR ptr, void **record);
void dxf__PtrType(MDA_PTR ptr, int *family, int *member);
int dxf__IsZero(double v);
int dxf__IsV13(void);
void dxf__RewindPart(int part);
int32_t dxf__PartCount(int part);

/* Sections (dxw_section.cpp). */
MSG_ID dxf__WriteSections(void);
MSG_ID dxf__BeginSection(const char *name);
MSG_ID dxf__EndSection(void);

/* HEADER (dxw_header.cpp). */
MSG_ID dxf_WriteHeaderSection(MDA_PTR header);

/* TABLES (dxw_table.cpp): the writer of a table type, or null. */
dxf_EntityWriter dxf__TableWriter(int member);

/* Entities (dxw_entity.cpp, dxw_complex.cpp): the writer of a family, or
** null. */
dxf_EntityWriter dxf__EntityWriter(int family);
MSG_ID dxf__WriteVertex(MDA_PTR ptr);
MSG_ID dxf__WriteAttrib(MDA_PTR ptr);
MSG_ID dxf__WriteInsert(MDA_PTR ptr);
MSG_ID dxf__WritePolyline(MDA_PTR ptr);
MSG_ID dxf__WriteDimension(MDA_PTR ptr);
MSG_ID dxf__WriteAttdef(MDA_PTR ptr);
MSG_ID dxf__WriteViewport(MDA_PTR ptr);

/* How one entity type is written in the shared frame. */
typedef struct dxf_EntityForm {
  const char *name;         /* group 0 */
  const char *marker;       /* version-13 subclass marker, or null */
  MSG_ID (*groups)(void *record);  /* the type's groups */
  int extrusion;            /* 1: 210/220/230 after the type's groups */
  int xdata;                /* 1: the record's extended data */
} dxf_EntityForm;
MSG_ID dxf__WriteEntityFrame(MDA_PTR ptr, const dxf_EntityForm *form);
int dxf__IsDefaultStyle(const char *style);

/* The entities only version-13 files hold (dxw_ent13.cpp,
** dxw_ent13ref.cpp): 1 for their families (ELLIPSE to REGION), their
** writers by family, the writers themselves. */
int dxf__IsV13Only(int family);
dxf_EntityWriter dxf__V13EntityWriter(int family);
MSG_ID dxf__WriteEllipse(MDA_PTR ptr);
MSG_ID dxf__WriteLeader(MDA_PTR ptr);
MSG_ID dxf__WriteMLine(MDA_PTR ptr);
MSG_ID dxf__WriteMText(MDA_PTR ptr);
MSG_ID dxf__WriteOleFrame(MDA_PTR ptr);
MSG_ID dxf__WriteRay(MDA_PTR ptr);
MSG_ID dxf__WriteXline(MDA_PTR ptr);
MSG_ID dxf__WriteSpline(MDA_PTR ptr);
MSG_ID dxf__WriteTolerance(MDA_PTR ptr);
MSG_ID dxf__Write3dSolid(MDA_PTR ptr);
MSG_ID dxf__WriteBody(MDA_PTR ptr);
MSG_ID dxf__WriteRegion(MDA_PTR ptr);
MSG_ID dxf__LeaderGroups(void *record);
MSG_ID dxf__MlineGroups(void *record);
/* The count a loop may use over a record's array (what names it in the
** report): count when it is positive and items is there; else 0, and a
** count that is not 0 is reported (DXW 24). */
int32_t dxf__ItemCount(const void *record, int32_t count, const void *items, const char *what);
/* Frees the multiline-style index of the save. */
void dxf__DropStyleIndex(void);

/* Version 13 (dxw_v13.cpp, dxw_object.cpp). */
MSG_ID dxf__PrepareVersion13(void);
MSG_ID dxf__AddDefaultTables(uint32_t mask);
/* The application of the mark of a block without a second name
** (dxf__BlockBody) entered in the APPID table when a block bears it, as
** a file's extended data may name registered applications only; a
** database without an APPID table (version 12) gets one, with the default
** application beside it. */
MSG_ID dxf__RegisterMarkApp(void);
MSG_ID dxf__AddDefaultObjects(void);
MSG_ID dxf__WriteRootDictionary(MDA_PTR ptr);
MSG_ID dxf__WriteDictionary(MDA_PTR ptr);
MSG_ID dxf__WriteGroup(MDA_PTR ptr);
MSG_ID dxf__WriteMlineStyle(MDA_PTR ptr);

/* Names the published format gives the defaults. */
#define DXF_DEFAULT_STYLE  "STANDARD"
#define DXF_DEFAULT_APPID  "ACAD"
#define DXF_MODEL_SPACE    "*Model_Space"
#define DXF_PAPER_SPACE    "*Paper_Space"

/* BLOCKS (dxw_block.cpp). */
MSG_ID dxf__WriteBlock(MDA_PTR ptr);
int dxf__IsSpaceBlock(const char *name);

#endif
