/*
** dwg_entprep.cpp -- entities made ready for their release-13 writers:
** the object type of each entity kind, and the links every entity object
** carries (owner, previous and next entity, the ends of a complex
** entity's vertices or attributes).
**
** Sub-entities (attributes, vertices) link among themselves under their
** head, which owns them; the entity after a complex entity's SEQEND links
** back to the head.
*/
#include "drawingfile/dwg13/dwg13_int.h"

uint16_t dwg_R13ObjectType(uint16_t kind, const dwg_EntityData *data)
{
  switch (kind) {
  case DWG_TEXT: return 1;
  case DWG_ATTRIB: return 2;
  case DWG_ATTDEF: return 3;
  case DWG_BLOCK: return 4;
  case DWG_ENDBLK: return 5;
  case DWG_SEQEND: return 6;
  case DWG_ARC: return 17;
  case DWG_CIRCLE: return 18;
  case DWG_LINE: return 19;
  case DWG_3DLINE: return 19;  /* a LINE: type 21 would be a linear DIMENSION */
  case DWG_POINT: return 27;
  case DWG_3DFACE: return 28;
  case DWG_SOLID: return 31;
  case DWG_TRACE: return 32;
  case DWG_SHAPE: return 33;
  case DWG_VIEWPORT: return 34;
  case DWG_ELLIPSE: return 35;
  case DWG_SPLINE: return 36;
  case DWG_REGION: return 37;
  case DWG_3DSOLID: return 38;
  case DWG_BODY: return 39;
  case DWG_RAY: return 40;
  case DWG_XLINE: return 41;
  case DWG_MTEXT: return 44;
  case DWG_LEADER: return 45;
  case DWG_TOLERANCE: return 46;
  case DWG_MLINE: return 47;
  case DWG_INSERT:
    return data->insert.columns == 1 && data->insert.rows == 1 ? 7 : 8;
  case DWG_VERTEX: {
    const dwg_VertexData *v = &data->vertex;
    if (v->face_count != 0) return 14;
    if (v->flags & 32) return 11;
    if ((v->flags & 192) == 192) return 13;
    if (v->flags & 64) return 12;
    return 10;
  }
  case DWG_POLYLINE: {
    uint16_t f = data->polyline.flags;
    return f & 64 ? 29 : f & 16 ? 30 : f & 8 ? 16 : 15;
  }
  case DWG_DIMENSION: {
    static const uint16_t types[8] = {21, 22, 24, 26, 25, 23, 20, 21};
    return types[data->dimension.type & 7];
  }
  default:
    /* The class entities keep their class number; kind 18 and kinds the
    ** library does not define have no type. */
    return kind >= DWG_CLASS_ENTITY ? kind : 0;
  }
}

int16_t dwg__PeekBuffers(dwg_R13Save *save)
{
  if (!save->peek_header) save->peek_header = (dwg_EntityHeader *)dwg_Alloc(sizeof(dwg_EntityHeader));
  if (!save->peek_data) save->peek_data = (dwg_EntityData *)dwg_Alloc(sizeof(dwg_EntityData));
  if (save->peek_header && save->peek_data) return 1;
  dwg__Fail(DWG_ERR_MEMORY, -1);
  return 0;
}

int16_t dwg_FindComplexEnds(dwg_RecordList *list, dwg_EntityHeader *header, dwg_EntityData *data,
                            dwg_Handle *first, dwg_Handle *last, dwg_Handle *seqend)
{
  *first = *last = *seqend = dwg_Handle{};
  dwg_ListNode *cursor = dwg_ListCurrent(list);
  int16_t closed = 0;
  dwg_EntityKind kind;
  while ((kind = dwg_EntityListNext(list, header, data)) != 0 && kind != DWG_ENDBLK) {
    if (kind == DWG_SEQEND) {
      *seqend = header->handle;
      closed = 1;
      break;
    }
    if (!dwg_R13Writable(header, data, 0)) continue;  /* passed over */
    if (dwg_HandleIsNull(first)) *first = header->handle;
    *last = header->handle;
  }
  dwg_ListSetCurrent(list, cursor);
  return closed;
}

/* Sub-entities: ATTRIB and the VERTEX forms. */
static bool dwg__IsSub(uint16_t type) { return type == 2 || (type >= 10 && type <= 14); }
static bool dwg__IsMain(uint16_t type) { return type != 6 && !dwg__IsSub(type); }

/* The entity a next-entity link names: the one behind the cursor (behind
** the sub-entities of a main entity), none at the end of the list or at
** an ENDBLK or SEQEND.  The cursor is kept. */
static dwg_Handle dwg__NextEntity(dwg_R13Save *save, dwg_RecordList *list, bool main)
{
  dwg_ListNode *cursor = dwg_ListCurrent(list);
  dwg_Handle next = {};
  dwg_EntityKind kind;
  while ((kind = dwg_EntityListNext(list, save->peek_header, save->peek_data)) != 0) {
    if (!dwg_R13Writable(save->peek_header, save->peek_data, 0)) continue;  /* passed over */
    if (main && (kind == DWG_ATTRIB || kind == DWG_VERTEX || kind == DWG_SEQEND)) continue;
    if (kind != DWG_ENDBLK && kind != DWG_SEQEND) next = save->peek_header->handle;
    break;
  }
  dwg_ListSetCurrent(list, cursor);
  return next;
}

/* The first sub-entity of a complex set: the head becomes the owner. */
static void dwg__EnterComplex(dwg_BitWriter *w)
{
  w->in_complex = 1;
  w->saved_owner2 = w->saved_owner;
  w->saved_owner = w->last_main;
  w->previous = dwg_Handle{};
}

int16_t dwg_PrepareEntityR13(dwg_Slot drawing, dwg_Slot output, dwg_RecordList *list,
                             dwg_EntityHeader *header, dwg_EntityData *data, uint16_t *mode)
{
  dwg_DrawingContext *ctx = dwg_Context(drawing);
  dwg_R13Save *save = dwg__Save(output);
  *mode = 0;
  if (!ctx || !save) return dwg__Refuse();
  uint16_t type = dwg_R13ObjectType(header->kind, data);
  if (type == 0) {
    dwg_Notice(DWG_NOTICE_NO_R13_TYPE);
    return 0;
  }
  if (!dwg__PeekBuffers(save)) return 0;
  dwg_BitWriter *w = &save->writer;
  header->kind = type;
  w->no_links = 0;
  *mode = list == ctx->paper_space ? 1 : list == ctx->model_space ? 2 : 0;
  const dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[drawing] : nullptr;
  w->bylayer_ltype = side && dwg_HandleCompare(&header->linetype, &side->bylayer) == 0;
  if (type == 15 || type == 16 || type == 29 || type == 30) {
    dwg_FindComplexEnds(list, save->peek_header, save->peek_data, &save->vertex_first,
                        &save->vertex_last, &save->vertex_seqend);
  } else if (type == 7 || type == 8) {
    save->attrib_first = save->attrib_last = save->attrib_seqend = dwg_Handle{};
    if (data->insert.attribs_follow)
      dwg_FindComplexEnds(list, save->peek_header, save->peek_data, &save->attrib_first,
                          &save->attrib_last, &save->attrib_seqend);
  }
  w->next = dwg__NextEntity(save, list, dwg__IsMain(type));
  w->previous = w->last_main;
  if (dwg__IsMain(type)) w->last_main = header->handle;
  if (dwg__IsSub(type)) {
    if (!w->in_complex) dwg__EnterComplex(w);
    w->last_main = header->handle;
  }
  if (type != 6) {
    if (w->in_complex) *mode = 0;
    w->owner = w->saved_owner;
  } else {
    /* SEQEND: the complex entity ends; its head owns the SEQEND and is
    ** the previous entity of the entity after it. */
    if (!w->in_complex) dwg__EnterComplex(w);
    w->in_complex = 0;
    w->last_main = w->owner = w->saved_owner;
    w->saved_owner = w->saved_owner2;
    w->previous = w->next = dwg_Handle{};
    *mode = 0;
  }
  w->current = header->handle;
  return 1;
}
