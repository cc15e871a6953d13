/*
** dwg_close.cpp -- closing a drawing: every record with the streams it
** owns, the entity lists of the blocks, the record lists, the handle
** index, the input file, the context and the side record, and the slot.
*/
#include <cstring>
#include <initializer_list>

#include "drawingfile/drawing/dwg_drawing_int.h"

void dwg__FreeListIfAny(dwg_RecordList *list)
{
  if (list) dwg_ListFree(list);
}

void dwg__FreeTableList(dwg_RecordList *list, uint16_t node_size, int16_t stream_field,
                        uint16_t next_field)
{
  if (!list) return;
  dwg_ListRewind(list);
  for (dwg_ListNode *n = dwg_ListFirst(list); n;) {
    dwg_StreamData *stream = nullptr;
    if (stream_field >= 0 && (uint32_t)stream_field + sizeof stream <= node_size)
      memcpy(&stream, (uint8_t *)n + stream_field, sizeof stream);
    if (stream) dwg_StreamDataFree(stream);
    dwg_ListNode *next;
    memcpy(&next, (uint8_t *)n + next_field, sizeof next);
    n = next;
  }
  dwg_ListFree(list);
}

/* Frees one table list by its row and clears the context's pointer. */
static void dwg__FreeTable(dwg_DrawingContext *ctx, int list)
{
  const dwg__TableInfo *t = &dwg__Tables[list];
  uint16_t size = (uint16_t)(sizeof(dwg_ListNode) + t->size);
  int16_t field = t->size ? (int16_t)(sizeof(dwg_ListNode) + t->xdata) : -1;
  if (list == DWG_LIST_CLASS) field = (int16_t)(sizeof(dwg_ListNode) + offsetof(dwg_ClassRecord, extra));
  dwg__FreeTableList(ctx->lists[list], size, field, offsetof(dwg_ListNode, next));
  ctx->lists[list] = nullptr;
}

void dwg_FreeLayers(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_LAYER); }
void dwg_FreeLtypes(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_LTYPE); }
void dwg_FreeUcs(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_UCS); }
void dwg_FreeViews(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_VIEW); }
void dwg_FreeVports(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_VPORT); }
void dwg_FreeViewportRefs(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_VIEWPORTS); }
void dwg_FreeDimstyles(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_DIMSTYLE); }
void dwg_FreeAppids(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_APPID); }
void dwg_FreeBlocks(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_BLOCK); }
void dwg_FreeStyles(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_STYLE); }
void dwg_FreeClasses(dwg_DrawingContext *ctx) { dwg__FreeTable(ctx, DWG_LIST_CLASS); }

void dwg_FreeObjects(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->lists[DWG_LIST_OBJECTS]) return;
  dwg_RecordList *list = ctx->lists[DWG_LIST_OBJECTS];
  for (dwg_ListNode *n = dwg_ListFirst(list); n; n = n->next) dwg__FreeObjectStreams((dwg__ObjectNode *)n);
  dwg_ListFree(list);
  ctx->lists[DWG_LIST_OBJECTS] = nullptr;
}

int16_t dwg_CloseDrawing(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 1;
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  dwg__FreeOutputState(ctx);
  dwg_FreeObjects(slot);

  /* The entity list of every block but the two space blocks, whose lists
  ** the context holds and which are freed once below.  The space blocks
  ** are told by their lists, so that a BLOCK list of any length or order
  ** frees each list once. */
  for (dwg_ListNode *n = dwg_ListFirst(ctx->lists[DWG_LIST_BLOCK]); n; n = n->next) {
    auto *block = (dwg_BlockRecord *)DWG__RECORD(n);
    if (!block->entities || block->entities == ctx->model_space || block->entities == ctx->paper_space)
      continue;
    dwg_FreeEntityList(block->entities);
    dwg_ListFree(block->entities);
    block->entities = nullptr;
  }
  for (dwg_RecordList **space : {&ctx->model_space, &ctx->paper_space}) {
    dwg_FreeEntityList(*space);
    dwg__FreeListIfAny(*space);
    *space = nullptr;
  }
  dwg_FreeViewportRefs(ctx);
  for (dwg_StreamData *&s : ctx->drawing_streams) {
    if (s) dwg_StreamDataFree(s);
    s = nullptr;
  }
  dwg_FreeBlocks(ctx);
  dwg_FreeDimstyles(ctx);
  dwg_FreeStyles(ctx);
  dwg_FreeViews(ctx);
  dwg_FreeAppids(ctx);
  dwg_FreeUcs(ctx);
  dwg_FreeVports(ctx);
  dwg_FreeClasses(ctx);
  dwg_FreeLayers(ctx);
  dwg_FreeLtypes(ctx);
  dwg_Free(ctx->work_block);
  dwg_IndexFree(slot);
  if (ctx->close_after_read != 1 && ctx->file) dwg_FileClose(ctx->file);
  ctx->file = nullptr;
  for (dwg_StreamData *&s : ctx->header_streams) {
    if (s) dwg_StreamDataFree(s);
    s = nullptr;
  }
  dwg_Free(ctx->map.records);   /* the object map a reader built */
  dwg_Free(ctx->map.by_offset);
  dwg_EndRefMaps(slot);
  dwg_Free(ctx->walk.visited);   /* and the entity walk's marks */
  dwg_Free(ctx->walk.entity_classes);
  dwg_Free(ctx->read.bad_checks);   /* check values a reader had still to tell */
  dwg_Free(ctx->read.types);
  dwg_Free(ctx->read.ledger);
  dwg_Free(ctx->header);
  dwg_Free(ctx);
  dwg_Slots[slot] = nullptr;
  if (dwg_SideRecords) {
    dwg_Free(dwg_SideRecords[slot]);
    dwg_SideRecords[slot] = nullptr;
  }
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  return 1;
}
