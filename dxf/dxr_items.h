/*
** dxr_items.h -- internals of the entity readers: one table of fields per
** kind (group code, value kind, offset in the record, default, the short
** name its report gives) and the one group loop they all run, with hooks
** for what a kind does beyond its table (the groups 0 inside a POLYLINE,
** INSERT or BLOCK, groups kept outside the record, checks after the
** defaults).
*/
#ifndef ZV_DXF_DXR_ITEMS_H
#define ZV_DXF_DXR_ITEMS_H

#include <cstddef>
#include <cstdint>

#include "dxf/dxr_int.h"

/* Value kinds of a field. */
#define DXR_F_REAL  1   /* double */
#define DXR_F_INT   2   /* int32_t */
#define DXR_F_NAME  3   /* char[32], cut at 31 with context E */
#define DXR_F_BNAME 4   /* char[32], cut at 31 with context B */
#define DXR_F_TEXT  5   /* char *: a block of any length hung on the record */
#define DXR_F_BLOCK 6   /* char[32]: a block's name kept (dxf__CopyName), context B */
#define DXR_F_BREF  7   /* the same, context E: the block an INSERT or DIMENSION names */
#define DXR_F_COUNT 8   /* int32_t: a count or an index, read whatever its width (dxf__ReadCount) */

typedef struct dxf_Field {
  int32_t code;
  int32_t kind;           /* DXR_F_* */
  size_t offset;          /* in the record */
  double dflt;            /* when missing (names and texts: empty, null) */
  const char *name;       /* the short name a missing-field report gives */
} dxf_Field;

/* One item being read. */
typedef struct dxf_ItemRead {
  void *rec;              /* the record, not inserted yet */
  const struct dxf_ItemKind *kind;
  uint64_t seen;          /* bit i: field i of the kind's table was read */
  uint32_t mask, hmask;   /* common groups and handle seen */
  int32_t extra[4];       /* groups a kind keeps outside its record */
  int32_t count;          /* sub-items read (vertices, attributes ...) */
  int embedded;           /* 1 after group 101: the embedded object's groups */
} dxf_ItemRead;

typedef struct dxf_ItemKind {
  txl_RecordType type;
  const dxf_Field *fields;
  int count;
  /* A group that is not common and not in the table: 1 when taken (*st
  ** its status), 0 when not. */
  int (*group)(dxf_ItemRead *r, int32_t code, MSG_ID *st);
  /* A group 0 (its value not read yet): *done 1 ends the groups with the
  ** group pushed back or the cursor on its value; 0 goes on. */
  MSG_ID (*group0)(dxf_ItemRead *r, int *done);
  /* After the table's defaults: the kind's reports and checks. */
  MSG_ID (*check)(dxf_ItemRead *r);
} dxf_ItemKind;

/* The short names that missing-field reports give, one table for every
** reader. */
namespace dxf_Names {
inline constexpr const char *PointX = "point x", *PointY = "point y";
inline constexpr const char *StartX = "start point x", *StartY = "start point y";
inline constexpr const char *EndX = "end point x", *EndY = "end point y";
inline constexpr const char *Corner[4][2] = {{"first corner x", "first corner y"},
                                             {"second corner x", "second corner y"},
                                             {"third corner x", "third corner y"},
                                             {"fourth corner x", "fourth corner y"}};
inline constexpr const char *Radius = "radius", *StartAngle = "start angle",
                            *EndAngle = "end angle", *Size = "size", *ShapeName = "shape name";
inline constexpr const char *Height = "text height", *Value = "text value";
inline constexpr const char *AlignX = "alignment point x", *AlignY = "alignment point y";
inline constexpr const char *AttribX = "attribute point x", *AttribY = "attribute point y",
                            *Tag = "attribute tag", *AttribFlags = "attribute flags";
inline constexpr const char *BlockName = "block name", *BlockFlags = "block flags";
inline constexpr const char *DefX = "definition point x", *DefY = "definition point y",
                            *MidX = "text middle point x", *MidY = "text middle point y";
inline constexpr const char *DefPoint[4][2] = {{"second definition point x", "second definition point y"},
                                               {"third definition point x", "third definition point y"},
                                               {"fourth definition point x", "fourth definition point y"},
                                               {"fifth definition point x", "fifth definition point y"}};
inline constexpr const char *VerticesFollow = "vertices-follow flag";
inline constexpr const char *EntryName = "name", *Flags = "flags",
                            *Description = "description", *Alignment = "alignment code",
                            *Dashes = "number of dashes", *PatternLength = "pattern length",
                            *Colour = "colour number", *Ltype = "line-type name";
}  // namespace dxf_Names

#define DXR_FIELD(rec, member, code, kind, dflt, name) \
  {code, kind, offsetof(rec, member), dflt, name}

/* Read one item of the kind: the group loop, every field's default,
** the kind's check, then the entity's last steps.  The record is freed
** when the item fails before insertion.  *out gets its pointer. */
MSG_ID dxf__ReadItem(const dxf_ItemKind *kind, MDA_PTR *out);
/* 1 when the field of that group code was read. */
int dxf__Seen(const dxf_ItemRead *r, int32_t code);
/* Report the fields of these group codes that are missing (warnings
** on), each as its kind says, in the order given; ctx is the context. */
void dxf__ReportMissing(const dxf_ItemRead *r, int ctx, const int32_t *codes, int n);
/* Step to the value line and keep it whole in a block hung on the record
** (*field: a block given before is freed). */
MSG_ID dxf__ReadTextBlock(void *record, char **field);

/* The reports of a TEXT's, ATTRIB's or ATTDEF's second alignment point
** (groups 11, 21, 31), justified or not; the point is kept as read. */
void dxf__SecondAlignment(dxf_ItemRead *r, int justified);

/* A table's entry kind for the table frame: its record member, the
** keyword of its entries, its groups beyond the common ones (1 when the
** group was the kind's, *st its status; DIMSTYLE also takes 5 and 105)
** and the defaults of what was missing (seen: DXR_ENTRY_SEEN_NAME when
** group 2 came). */
#define DXR_ENTRY_SEEN_NAME 0x1
typedef struct dxf_EntryKind {
  int32_t member;
  const char *keyword;
  int (*group)(void *entry, int32_t code, uint32_t *seen, MSG_ID *st);
  MSG_ID (*finish)(void *entry, uint32_t seen);
} dxf_EntryKind;
/* Read one table of the kind: head, entries up to ENDTAB, the record. */
MSG_ID dxf__ReadTableOf(const dxf_EntryKind *kind);
/* Group codes read at the level of the table being read (each entry's
** group 0 and what stands between entries). */
extern int32_t dxf_TableCodes;

/* The entity readers. */
MSG_ID dxf__ReadLine(MDA_PTR *out);
MSG_ID dxf__ReadPoint(MDA_PTR *out);
MSG_ID dxf__ReadCircle(MDA_PTR *out);
MSG_ID dxf__ReadArc(MDA_PTR *out);
MSG_ID dxf__ReadTrace(MDA_PTR *out);
MSG_ID dxf__ReadSolid(MDA_PTR *out);
MSG_ID dxf__ReadShape(MDA_PTR *out);
MSG_ID dxf__Read3dLine(MDA_PTR *out);
MSG_ID dxf__Read3dFace(MDA_PTR *out);
MSG_ID dxf__ReadText(MDA_PTR *out);
MSG_ID dxf__ReadPolyline(MDA_PTR *out);
MSG_ID dxf__ReadVertex(MDA_PTR *out);
MSG_ID dxf__ReadInsert(MDA_PTR *out);
MSG_ID dxf__ReadAttrib(MDA_PTR *out);
MSG_ID dxf__ReadDimension(MDA_PTR *out);
MSG_ID dxf__ReadBlock(void);
MSG_ID dxf__ReadLtypeTable(void);
MSG_ID dxf__ReadLayerTable(void);

#endif
