/*
** dwg_blockread.cpp -- the block records: the older forms read them one
** after another from the BLOCK table's area (each with the offset of its
** entities in the block-entities section); release 13 takes their handles
** from the BLOCK control object, DWG_BLOCK_WINDOW at a time, and reads
** each BLOCK_HEADER object with the entity chain of its block.
*/
#include <cstring>

#include "drawingfile/read/dwg_tables_int.h"

#define DWG__BLOCK_CONTROL 48
#define DWG__BLOCK_HEADER 49
#define DWG__ENTITY_OFFSET_MASK 0x3FFFFFF

static void dwg__SetWord(dwg_BlockRecord *record, int16_t word)
{
  record->reserved2[0] = (uint8_t)word;
  record->reserved2[1] = (uint8_t)((uint16_t)word >> 8);
}

int16_t dwg__ReadBlockHeader13(dwg_Slot slot, dwg_BlockRecord *record, uint8_t *has_xdata)
{
  memset(record, 0, sizeof *record);
  if (!dwg__ObjectOfType(slot, DWG__BLOCK_HEADER, &record->handle, has_xdata)) return 0;
  dwg__ReadTextCut(record->name, DWG_NAME_SIZE);
  if (dwg_BitsReadBit()) record->flags |= 64;
  dwg__SetWord(record, (int16_t)(dwg_BitsReadShort() - 1));
  if (dwg_BitsReadBit()) record->flags |= 16;
  if (dwg_BitsReadBit()) record->flags |= 1;       /* anonymous */
  if (dwg_BitsReadBit()) record->flags |= 2;       /* has attributes */
  bool xref = dwg_BitsReadBit();
  if (xref) record->flags |= 4;
  record->overlaid = dwg_BitsReadBit();
  dwg_BitsReadPoint3(record->base);
  dwg__ReadTextCut(record->path, sizeof record->path);
  dwg_Handle owner;
  dwg__BitsToHandles();
  dwg_BitsReadHandles3(&record->handle, &owner);
  dwg_BlockChain *c = &record->chain;
  dwg__ReadRef(&record->handle, &c->begin);
  /* Behind the BLOCK entity: the first and last entity (not for an
  ** external reference), then the ENDBLK.  A space block may name only
  ** its ENDBLK; every handle takes a whole byte at least, so the handles
  ** left in the object tell which form stands. */
  dwg_BitState *b = dwg__Bits();
  dwg_Handle rest[3];
  int n = 0;
  while (n < (xref ? 1 : 3) && !b->failed && (n == 0 || dwg__BitsLeft(b) >= 8))
    dwg__ReadRef(&record->handle, &rest[n++]);
  if (b->failed) return 0;
  if (n == 3) {
    c->first = rest[0];
    c->last = rest[1];
    c->end = rest[2];
  } else if (n == 1) {
    c->end = rest[0];
    c->unlisted = !xref;
  } else {
    return dwg__BitsFail(b);  /* a first entity without its last */
  }
  /* What the BLOCK entity reader takes from here. */
  memcpy(dwg_State->block_base, record->base, sizeof record->base);
  memcpy(dwg_State->block_path, record->path, sizeof record->path);
  return 1;
}

int16_t dwg_BeginBlocks(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file) return 0;
  dwg_ReadState *rs = &ctx->read;
  if (ctx->version >= DWG_VERSION_R13) {
    rs->block_index = 0;
    rs->window_start = 65535;
    rs->window_count = 0;
    return 1;
  }
  if (!dwg_OpenHandleList(slot, rs->tables[DWG_OT_BLOCK].first, nullptr, (int32_t)rs->tables[DWG_OT_BLOCK].count))
    return 0;
  rs->old_table = DWG_OT_BLOCK;
  rs->block_position = rs->tables[DWG_OT_BLOCK].first;
  return 1;
}

/* An older BLOCK record at the remembered position. */
static int16_t dwg__ReadBlockOld(dwg_Slot slot, dwg_DrawingContext *ctx, dwg_BlockRecord *record)
{
  dwg_ReadState *rs = &ctx->read;
  if (rs->old_table != DWG_OT_BLOCK || rs->records_left == 0) {
    record->name[DWG_BLOCK_SKIP] = 1;
    return 1;
  }
  uint16_t size = rs->tables[DWG_OT_BLOCK].size;
  int32_t at = (int32_t)rs->block_position;
  if (dwg_FileSeek(ctx->file, at, 0) != 0) return 0;
  dwg_FileRead(dwg_State->work4, 1, size, ctx->file);
  if (ctx->file->eof || size > DWG_WORK_LARGE) {
    dwg__Fail(DWG_ERR_DAMAGED, at);
    return 0;
  }
  rs->records_left--;
  rs->block_position += size;
  dwg_SetReadCursor(dwg_State->work4, ctx->version >= 4 && size >= 2 ? size - 2u : size);
  dwg_State->read_slot = slot;
  uint8_t flag = dwg__TakeByte();
  dwg__CheckOldRecord(ctx, DWG_OT_BLOCK, dwg_State->work4, size, at, flag & 128);
  record->record_offset = (uint32_t)at;
  if (ctx->version < 4) flag &= (uint8_t)~4;
  record->flags = (uint8_t)(flag & 0x7F);
  char name[33];
  dwg__TakeBytes(name, 32);
  name[32] = '\0';
  memcpy(record->name, name, sizeof name);
  dwg__SetWord(record, ctx->version >= 4 ? (int16_t)dwg__TakeShort() : -1);
  record->entity_offset = dwg__TakeLong() & DWG__ENTITY_OFFSET_MASK;
  ctx->walk.block_offset = record->entity_offset;  /* for entry 20 */
  if (flag & 128) record->name[DWG_BLOCK_SKIP] = 1;  /* deleted */
  if (dwg_State->read_overflow) {
    dwg__Fail(DWG_ERR_DAMAGED, at);
    return 0;
  }
  return 1;
}

/* Loads the window of block-record handles from the block index on: the
** BLOCK control's non-null handles behind its two leading ones (its
** counted entries, then the two space blocks). */
static int16_t dwg__LoadWindow(dwg_Slot slot, dwg_DrawingContext *ctx)
{
  dwg_ReadState *rs = &ctx->read;
  dwg_SideRecord *side = dwg_SideRecords[slot];
  if (!dwg__SeekOrFail(slot, &side->controls[DWG_OT_BLOCK], ctx->map.map_offset)) return 0;
  rs->list_control = dwg_FileTell(ctx->file);
  if (dwg__PeekObjectAt(slot, &side->controls[DWG_OT_BLOCK]) < 0) return 0;
  dwg_BitState *b = dwg__Bits();
  uint32_t total = rs->counts[DWG_OT_BLOCK];
  uint32_t seen = 0;
  rs->window_start = rs->block_index;
  rs->window_count = 0;
  while (seen < total && rs->window_count < DWG_BLOCK_WINDOW && dwg__BitsLeft(b) >= 8) {
    dwg_Handle h;
    dwg_BitsReadRelHandle(&side->controls[DWG_OT_BLOCK], &h);
    if (b->failed) return 0;
    if (dwg_HandleIsNull(&h)) continue;
    if (seen++ >= rs->block_index) rs->window[rs->window_count++] = h;
  }
  return 1;
}

int16_t dwg_ReadBlock(dwg_Slot slot, dwg_BlockRecord *record, uint8_t *has_xdata)
{
  uint8_t xdata = 0;
  if (!has_xdata) has_xdata = &xdata;
  *has_xdata = 0;
  memset(record, 0, sizeof *record);
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->file || !dwg_State || !dwg_SideRecords || !dwg_SideRecords[slot]) return 0;
  if (ctx->version < DWG_VERSION_R13) return dwg__ReadBlockOld(slot, ctx, record);
  dwg_ReadState *rs = &ctx->read;
  const dwg_Handle *control = &dwg_SideRecords[slot]->controls[DWG_OT_BLOCK];
  /* What the control lists that is no BLOCK_HEADER to read is passed over
  ** and told, as in the other tables: a handle the map lacks (at the
  ** control), an object of another kind or a block listed before (at the
  ** control), a BLOCK_HEADER whose data do not read (at it).  An INSERT
  ** that places such a block then names a record its table does not read,
  ** and refuses the drawing. */
  for (;;) {
    if (rs->block_index >= rs->counts[DWG_OT_BLOCK]) {
      record->name[DWG_BLOCK_SKIP] = 1;
      return 1;
    }
    if (rs->window_start == 65535 || rs->block_index < rs->window_start ||
        rs->block_index >= rs->window_start + DWG_BLOCK_WINDOW) {
      if (!dwg__LoadWindow(slot, ctx)) return 0;
    }
    uint32_t i = rs->block_index - rs->window_start;
    rs->block_index++;
    if (i >= rs->window_count) {
      /* The control names fewer blocks than counted: an empty record. */
      record->name[DWG_BLOCK_SKIP] = 1;
      return 1;
    }
    dwg_Handle h = rs->window[i];
    if (!dwg_SeekObject(slot, &h)) {
      dwg__ClearError();
      dwg__ReadNotice(ctx, DWG_NOTICE_RECORD_UNMAPPED, control, rs->list_control,
                      DWG_NOTICE_KIND_TABLE + DWG_OT_BLOCK, dwg_HandleValue(&h));
      continue;
    }
    int64_t at = dwg_FileTell(ctx->file);
    if (!dwg__ListedRecord(slot, ctx, DWG_OT_BLOCK, &h, DWG__BLOCK_HEADER)) continue;
    if (dwg__ReadBlockHeader13(slot, record, has_xdata)) {
      int64_t k = dwg__MapIndexOf(&ctx->map, &h);
      if (k >= 0) dwg__Ledger(ctx, (uint32_t)k, DWG__LEDGER_RECORD_READ);
      break;
    }
    if (!dwg__RecordLeftOut(ctx, DWG_OT_BLOCK, &h, at)) return 0;
  }
  dwg_EntityWalk *w = &ctx->walk;
  w->block_entity = record->chain.begin;
  w->block_first = record->chain.first;
  w->block_last = record->chain.last;
  w->block_end = record->chain.end;
  w->block_owner = record->handle;
  return 1;
}
