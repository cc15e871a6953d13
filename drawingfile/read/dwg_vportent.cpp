/*
** dwg_vportent.cpp -- the viewport-entity records: the begin, which notes
** the viewports in their order from the current one (release 13: the
** viewport entities met along the records' next handles; older forms: the
** file offsets of the records met along their links), and the read of one
** record, which gives it its viewport number by that order.
**
** The walk keeps DWG_VPORT_ENTITIES entries and stops at an entry it has
** met already, so a ring of records ends it.
*/
#include <cstring>

#include "drawingfile/read/dwg_tables_int.h"

/* The release-13 walk: from the current viewport's record along the next
** handles. */
static int16_t dwg__WalkR13(dwg_Slot slot, dwg_ReadState *rs)
{
  dwg_Handle at = rs->current_vport;
  while (!dwg_HandleIsNull(&at) && rs->vport_count < DWG_VPORT_ENTITIES) {
    if (!dwg_SeekObject(slot, &at)) break;
    dwg_VportEntityRecord rec;
    memset(&rec, 0, sizeof rec);
    if (!dwg__ReadVportEntityAt13(slot, &rec)) return 0;
    const dwg_Handle &entity = rec.entity;
    bool met = false;
    for (uint16_t i = 0; i < rs->vport_count && !met; i++)
      met = dwg_HandleCompare(&rs->vport_entities[i], &entity) == 0;
    if (met) break;
    rs->vport_entities[rs->vport_count++] = entity;
    at = rec.next;
  }
  return 1;
}

/* The older walk: from the current viewport number along the links
** (places in the table, read at their offsets). */
static int16_t dwg__WalkOld(dwg_DrawingContext *ctx, dwg_ReadState *rs)
{
  const dwg_OldTable *t = &rs->tables[DWG_OT_VX];
  if (t->count <= 1) return 1;
  uint32_t link_at = 33 + 2 + 4;                 /* behind flag, name, word, offset */
  uint32_t place = (uint32_t)(rs->current_viewport > 0 ? rs->current_viewport : 0);
  while (place < t->count && rs->vport_count < DWG_VPORT_ENTITIES) {
    uint32_t offset = t->first + place * (uint32_t)t->size;
    bool met = false;
    for (uint16_t i = 0; i < rs->vport_count && !met; i++) met = rs->vport_offsets[i] == offset;
    if (met) break;
    uint8_t link[2];
    dwg_FileSeek(ctx->file, (int32_t)(offset + link_at), 0);
    dwg_FileRead(link, 1, 2, ctx->file);
    if (ctx->file->eof) {
      dwg__Fail(DWG_ERR_DAMAGED, offset);
      return 0;
    }
    rs->vport_offsets[rs->vport_count++] = offset;
    uint16_t next = (uint16_t)(link[0] | link[1] << 8);
    if (next == 0) break;
    place = next;
  }
  return 1;
}

int16_t dwg_BeginVportEntities(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || !dwg_SideRecords || !dwg_SideRecords[slot]) return 0;
  dwg_ReadState *rs = &ctx->read;
  memset(rs->vport_entities, 0, sizeof rs->vport_entities);
  memset(rs->vport_offsets, 0, sizeof rs->vport_offsets);
  rs->vport_count = 0;
  int16_t ok;
  int32_t count;
  if (ctx->version >= DWG_VERSION_R13) {
    ok = dwg__WalkR13(slot, rs);
    count = (int32_t)rs->counts[DWG_OT_VX];
  } else {
    ok = dwg__WalkOld(ctx, rs);
    count = (int32_t)rs->tables[DWG_OT_VX].count;
  }
  if (!ok) return 0;
  if (!dwg_OpenHandleList(slot, rs->tables[DWG_OT_VX].first, &dwg_SideRecords[slot]->controls[DWG_OT_VX], count))
    return 0;
  rs->old_table = DWG_OT_VX;
  rs->vport_first = 1;
  return 1;
}

int16_t dwg_ReadVportEntity(dwg_Slot slot, dwg_VportEntityRecord *record)
{
  memset(record, 0, sizeof *record);
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || !dwg_State) return 0;
  dwg_ReadState *rs = &ctx->read;
  uint8_t xdata;
  int16_t ok = ctx->version >= DWG_VERSION_R13 ? dwg__ReadVportEntity13(slot, record, &xdata)
                                               : dwg__ReadVportEntityOld(slot, record);
  if (!ok || record->skip) return ok;
  /* The number: 0 for the first record after the begin and for one not in
  ** use, else the place of its viewport in the walk, -1 off it. */
  int16_t number = 0;
  if (!rs->vport_first && record->on) {
    number = -1;
    for (uint16_t i = 0; i < rs->vport_count && number < 0; i++) {
      bool same = ctx->version >= DWG_VERSION_R13
                      ? dwg_HandleCompare(&rs->vport_entities[i], &record->entity) == 0
                      : rs->vport_offsets[i] == record->offset;
      if (same) number = (int16_t)(i + 1);
    }
  }
  rs->vport_first = 0;
  record->number = number;
  return 1;
}
