/*
** dwg_drawing_int.h -- workers that the files of the drawing module share
** and that are no part of the library's interface.
*/
#ifndef ZV_DRAWINGFILE_DRAWING_DWG_DRAWING_INT_H
#define ZV_DRAWINGFILE_DRAWING_DWG_DRAWING_INT_H

#include <cstddef>

#include "drawingfile/core/dwg_int.h"

#define DWG_PI 3.14159265358979323846

/* Copies the text of from (at most from_size bytes, up to its NUL) into a
** field of to_size bytes, cut to to_size - 1 and padded with NULs. */
void dwg__CopyText(char *to, size_t to_size, const char *from, size_t from_size);

/* The DIMSTYLE template (dwg_DimstyleDefaults without the text style). */
void dwg__DimstyleTemplate(dwg_DimstyleRecord *record);
/* Each dimension variable of the header into the DIMSTYLE field of the
** same name. */
void dwg__DimstyleFromHeaderFields(const dwg_HeaderRecord *h, dwg_DimstyleRecord *d);

/* ---- Record nodes -------------------------------------------------------- */

/* A record kept in a list stands behind the node's link fields. */
#define DWG__RECORD(node) ((void *)((uint8_t *)(node) + sizeof(dwg_ListNode)))

/* The list of a drawing, null without a drawing. */
dwg_RecordList *dwg__List(dwg_Slot slot, int list);

/* What the families of one table differ in. */
typedef struct dwg__TableInfo {
  int16_t list;                     /* DWG_LIST_* */
  uint16_t size;                    /* the record's size */
  uint16_t name;                    /* offset of its name, 0xFFFF none */
  uint16_t name_size;
  uint16_t handle;                  /* offset of its own handle */
  uint16_t xdata;                   /* offset of its extended-data stream */
  int16_t empty, missing, stream, unlink, free;   /* delete's error codes */
} dwg__TableInfo;
extern const dwg__TableInfo dwg__Tables[DWG_LISTS];

/* The node of the record with this handle in the list, or null. */
dwg_ListNode *dwg__FindNode(dwg_Slot slot, const dwg__TableInfo *t, const dwg_Handle *handle);
/* The first node of the list whose record's name equals name (its field
** compared up to its NUL or its end), or null; the cursor does not move. */
dwg_ListNode *dwg__FindByName(dwg_RecordList *list, const dwg__TableInfo *t, const char *name);
/* The last such node, sought from the tail. */
dwg_ListNode *dwg__FindByNameFromEnd(dwg_RecordList *list, const dwg__TableInfo *t,
                                     const char *name);
/* Adds a copy of the record under its handle at position (DWG_AT_*,
** before: the node to stand in front of): the node, or null (172, 173). */
dwg_ListNode *dwg__AddRecord(dwg_Slot slot, const dwg__TableInfo *t, const void *record,
                             int16_t position, dwg_ListNode *before);

/* An object node: the kind word, then room for any object record. */
typedef struct dwg__ObjectNode {
  dwg_ListNode link;
  uint32_t kind;
  union {
    dwg_DictionaryRecord dictionary;
    dwg_MlineStyleRecord mlinestyle;
    dwg_GroupRecord group;
    dwg_OtherObjectRecord other;
  } u;
} dwg__ObjectNode;

/* Frees the streams an object of its kind owns (the pointers cleared). */
void dwg__FreeObjectStreams(dwg__ObjectNode *node);

/* ---- New drawings ----------------------------------------------------------- */

/* The default records, each (slot) -> 1/0. */
int16_t dwg__AddSpecialLtypes(dwg_Slot slot);
int16_t dwg__AddContinuousLtype(dwg_Slot slot);
int16_t dwg__AddDefaultLayer(dwg_Slot slot);
int16_t dwg__AddActiveVport(dwg_Slot slot);
int16_t dwg__AddDefaultAppid(dwg_Slot slot);
int16_t dwg__AddStandardStyle(dwg_Slot slot);
int16_t dwg__AddStandardDimstyle(dwg_Slot slot);
/* A line type of the name under handle at the tail of the LTYPE list. */
dwg_ListNode *dwg__AddNamedLtype(dwg_Slot slot, const char *name, const dwg_Handle *handle,
                                 dwg_RecordList *list);
void dwg__LtypeRecordDefaults(dwg_LtypeRecord *record);

/* ---- Entities ----------------------------------------------------------------- */

/* Packs an entity into a new node linked at the head, the tail, or after
** the node at (position 0): the node, or null. */
dwg_ListNode *dwg__PackEntity(dwg_RecordList *list, const dwg_EntityHeader *header,
                              const dwg_EntityData *data, int16_t position, dwg_ListNode *at);
/* Frees the streams when asked, unlinks and frees the node: 1, or 0. */
int16_t dwg__UnlinkEntity(dwg_RecordList *list, dwg_ListNode *node, dwg_EntityHeader *header,
                          dwg_EntityData *data, int16_t free_streams);
/* A viewport reference: at the head for number 1, else at the tail. */
int16_t dwg__AddViewportRef(dwg_Slot slot, const dwg_Handle *handle, dwg_ListNode *node,
                            int16_t number);

/* ---- Output slots ------------------------------------------------------------------ */

/* Gives back an output slot's file (closed unchecked) and state; the
** temporary file, when one is left, is removed. */
void dwg__FreeOutputState(dwg_DrawingContext *ctx);

#endif
