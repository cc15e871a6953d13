/*
** dwg_blockspan.cpp -- the block section of an older file as a whole,
** once every block's entities are read: the blocks lie one behind the
** other and fill the section, each from its BLOCK to its ENDBLK.  Two
** BLOCK table records that name the same data would give the second block
** the first one's entities and lose its own; records between blocks that
** no block reaches are what a block lost when its entities ended early,
** and a BLOCK there that no record names -- not even an erased one -- is
** a block whose record names other data.  A block marked as an external
** reference has no entities of its own, so its data are only looked at:
** entities in data no other block claims are a block whose record's mark
** is damaged.  Each is damage: the drawing cannot be read whole.
**
** Between blocks may stand only erased records and the blocks of erased
** BLOCK table records; such a block is left out, and told.
**
** A writer lays the blocks' data out in the order of their records, so a
** block whose data stand elsewhere in that order has a damaged offset:
** two offsets exchanged give each block the other's entities, and the
** section holds nothing else to tell which are whose.  It is read as it
** stands, and told at its record.  An external reference's offset means
** nothing to it, and an erased record's block is left out: neither
** counts.
*/
#include <algorithm>

#include "drawingfile/read/dwg_open_int.h"

void dwg__LookAtXrefBlock(dwg_Slot slot, const dwg_BlockRecord *rec, dwg__BlockSpan *span)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = dwg__Opening(slot);
  dwg_EntityWalk *w = &ctx->walk;
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  uint32_t own = 0;
  dwg_EntityKind kind = 0;
  *span = dwg__BlockSpan{};
  /* Only a look: what it meets is told by nobody. */
  ctx->read.quiet++;
  if (rec->entity_offset < ctx->read.blocks_size && dwg__CallEntry(slot, 20)) {
    uint8_t xdata = 0;
    while ((kind = dwg__CallEntityEntry(slot, o->header, o->data, &xdata)) != 0) {
      dwg_FreeEntityStreams(o->header, o->data);
      if (!w->passed_over && kind != DWG_BLOCK && kind != DWG_ENDBLK) own++;
      if (kind == DWG_ENDBLK && w->old_endblk) break;
    }
  }
  ctx->read.quiet--;
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  if (kind != DWG_ENDBLK) return;
  span->start = ctx->read.blocks_start + rec->entity_offset;
  span->end = w->old_next;
  span->record_at = rec->record_offset;
  span->jumped = w->old_jumps > 0;
  span->xref = 1;
  span->xref_entities = own > 0;
}

/* The records between blocks, from file offset at up to end: each one
** erased, or the data of an erased BLOCK table record's block, from its
** BLOCK to its ENDBLK (left out, and told at the record).  1, or 0 with
** 221 at a BLOCK no record names and 216 at any other record. */
static int16_t dwg__CheckBetween(dwg_DrawingContext *ctx, const dwg_OpenState *o, uint32_t at, uint32_t end)
{
  bool erased_block = false;
  while (at < end) {
    uint8_t head[4];
    dwg_FileSeek(ctx->file, (int32_t)at, 0);
    dwg_FileRead(head, 1, sizeof head, ctx->file);
    uint32_t length = head[2] | (uint32_t)head[3] << 8;
    if (ctx->file->eof || length < 8 || length > end - at) {
      dwg__Fail(DWG_ERR_BLOCK_ORPHANS, at);
      return 0;
    }
    uint8_t type = head[0];
    if (erased_block) {
      erased_block = (type & 0x7F) != DWG_ENDBLK;
    } else if (type == DWG_BLOCK) {
      /* The erased records are in the order of their data (see below). */
      const dwg__ErasedBlock *first = o->erased, *past = o->erased + o->erased_count;
      const uint32_t offset = at - ctx->read.blocks_start;
      const dwg__ErasedBlock *named = std::lower_bound(
          first, past, offset, [](const dwg__ErasedBlock &e, uint32_t v) { return e.entity_offset < v; });
      if (named == past || named->entity_offset != offset) {
        dwg__FailDetail(DWG_ERR_BLOCK_UNNAMED, at,
                        "the BLOCK entity at byte %u begins block data that no BLOCK table record names, erased or "
                        "not",
                        at);
        return 0;
      }
      dwg__ReadNotice(ctx, DWG_NOTICE_BLOCK_ERASED, nullptr, named->record_at);
      erased_block = true;
    } else if (!(type & 0x80)) {
      dwg__Fail(DWG_ERR_BLOCK_ORPHANS, at);
      return 0;
    }
    at += length;
  }
  return 1;
}

/* Each block whose data stand out of the order of the table's records,
** told at its record in the table's order; spans come in the order of
** their data, no two starting alike, and are left in the table's. */
static void dwg__TellBlocksOutOfOrder(dwg_DrawingContext *ctx, dwg__BlockSpan *spans, uint32_t n)
{
  uint32_t rank = 0;
  for (uint32_t i = 0; i < n; i++)
    if (!spans[i].xref) spans[i].rank = rank++;
  /* A record's place in the file is its place in the table. */
  std::sort(spans, spans + n,
            [](const dwg__BlockSpan &a, const dwg__BlockSpan &b) { return a.record_at < b.record_at; });
  rank = 0;
  for (uint32_t i = 0; i < n; i++) {
    if (spans[i].xref) continue;
    if (spans[i].rank != rank) dwg__ReadNotice(ctx, DWG_NOTICE_BLOCK_ORDER, nullptr, spans[i].record_at);
    rank++;
  }
}

int16_t dwg__CheckBlockSpans(dwg_Slot slot, dwg__BlockSpan *spans, uint32_t n)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = ctx->opening;
  const dwg_ReadState *rs = &ctx->read;
  std::sort(spans, spans + n, [](const dwg__BlockSpan &a, const dwg__BlockSpan &b) {
    return a.start != b.start ? a.start < b.start : a.record_at < b.record_at;
  });
  std::sort(o->erased, o->erased + o->erased_count, [](const dwg__ErasedBlock &a, const dwg__ErasedBlock &b) {
    return a.entity_offset < b.entity_offset;
  });
  /* Records a jump leads to need not lie in their block's span. */
  bool contiguous = true;
  for (uint32_t i = 0; i < n; i++) contiguous = contiguous && !spans[i].jumped;
  uint32_t at = rs->blocks_start;
  uint64_t end = contiguous ? (uint64_t)rs->blocks_start + rs->blocks_size : 0;
  for (uint32_t i = 0; i < n; i++) {
    /* The spans that start here: two blocks may not share their data; an
    ** external reference's data may be another block's (its offset means
    ** nothing to it), but its own hold no entities. */
    uint32_t last = i;
    while (last + 1 < n && spans[last + 1].start == spans[i].start) last++;
    const dwg__BlockSpan *block = nullptr, *xref = nullptr;
    for (uint32_t k = i; k <= last; k++) {
      if (spans[k].xref) {
        if (spans[k].xref_entities) xref = &spans[k];
        continue;
      }
      if (block) {
        dwg__Fail(DWG_ERR_BLOCK_SHARED, spans[k].record_at);
        return 0;
      }
      block = &spans[k];
    }
    if (!block && xref) {
      dwg__Fail(DWG_ERR_BLOCK_XREF, xref->record_at);
      return 0;
    }
    if (contiguous && spans[i].start > at && !dwg__CheckBetween(ctx, o, at, spans[i].start)) return 0;
    for (uint32_t k = i; k <= last; k++)
      if (spans[k].end > at) at = spans[k].end;
    i = last;
  }
  /* Behind the last block, up to the section's end. */
  if (at < end && !dwg__CheckBetween(ctx, o, at, (uint32_t)end)) return 0;
  dwg__TellBlocksOutOfOrder(ctx, spans, n);
  return 1;
}
