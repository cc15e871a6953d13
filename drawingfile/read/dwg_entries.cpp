/*
** dwg_entries.cpp -- the entity entries of the reading-callback table:
** begin the entity pass (24), begin one block's entities (20) and read
** the next entity (8), each going to the reader of the drawing's form.
*/
#include "drawingfile/read/dwg_read_int.h"

int16_t dwg_BeginEntities(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_State) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  return ctx->version >= DWG_VERSION_R13 ? dwg__BeginEntitiesR13(slot) : dwg__BeginEntitiesOld(slot);
}

int16_t dwg_BeginBlockEntities(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_State) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  return ctx->version >= DWG_VERSION_R13 ? dwg__BeginBlockEntitiesR13(slot)
                                         : dwg__BeginBlockEntitiesOld(slot);
}

dwg_EntityKind dwg_ReadNextEntity(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                                  uint8_t *has_xdata)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  *has_xdata = 0;
  if (!ctx || !dwg_State || !ctx->file) return 0;
  dwg_State->entity_subs[0] = dwg_State->entity_subs[1] = dwg_State->entity_subs[2] = dwg_Handle{};
  ctx->walk.passed_over = 0;
  if (ctx->version >= DWG_VERSION_R13) return dwg__ReadEntityR13(slot, header, data, has_xdata);
  return dwg__ReadEntityOld(slot, header, data, has_xdata);
}
