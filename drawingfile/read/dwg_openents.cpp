/*
** dwg_openents.cpp -- the phases of the open that read entities and
** settle references: the entity section and the entities of each block
** through the entity reader, each entity into its list with its handle,
** its references and its extended data; the BLOCK table; the viewport-
** entity records laid onto the paper-space viewports; the header's
** current-object references; entity progress for the host.
**
** An older file names layers, line types, styles, blocks and dimension
** styles by their place in their tables: each resolves through the
** places the table drivers kept, in one step; a place beyond its table,
** or of a record marked erased, resolves to the null handle, told for a
** layer, line type or style (the entity is read with the default).
*/
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"
#include "drawingfile/read/dwg_open_int.h"

/* ---- References of older files ------------------------------------------------ */

static dwg_Handle dwg__Place(dwg_Slot slot, int table, const dwg_Handle *index)
{
  return dwg__PlaceHandle(dwg__Opening(slot), table, (uint32_t)dwg_HandleValue(index));
}

/* A reference of the entity in the buffers (of the default's kind ref)
** that names by its index a record marked erased, or past its table, and
** so resolves to none: the entity is read with the default, and told. */
static void dwg__TellOldRef(dwg_Slot slot, const dwg_EntityHeader *h, uint16_t ref, uint32_t index)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  uint16_t kind = DWG_NOTICE_REF_KIND(ref, DWG_NOTICE_FOUND_INDEX, dwg__EntityNoticeKind(h->kind));
  dwg__ReadNotice(ctx, DWG_NOTICE_REF_DEFAULT, dwg_HandleIsNull(&h->handle) ? nullptr : &h->handle,
                  ctx->walk.old_position, kind, index);
}

/* A text style index is a signed byte: a negative one names no style. */
static void dwg__ResolveStyle(dwg_Slot slot, const dwg_EntityHeader *h, dwg_Handle *style, uint16_t ref)
{
  int8_t index = (int8_t)style->b[7];
  *style = index < 0 ? dwg_Handle{} : dwg__PlaceHandle(dwg__Opening(slot), DWG__PLACES_STYLE, (uint32_t)index);
  if (index >= 0 && dwg__IsNone(style)) dwg__TellOldRef(slot, h, ref, (uint32_t)index);
}

static void dwg__ResolveOldRefs(dwg_Slot slot, dwg_EntityHeader *h, dwg_EntityData *d)
{
  /* Both indexes are of 16 bits, in the handles' last two bytes. */
  uint32_t layer = (uint32_t)(h->layer.b[6] << 8 | h->layer.b[7]);
  uint32_t linetype = (uint32_t)(h->linetype.b[6] << 8 | h->linetype.b[7]);
  h->layer = dwg__PlaceHandle(dwg__Opening(slot), DWG__PLACES_LAYER, layer);
  if (dwg__IsNone(&h->layer)) dwg__TellOldRef(slot, h, DWG_NOTICE_REF_LAYER, layer);
  h->linetype = dwg__OldLtype(slot, linetype);
  if (dwg__IsNone(&h->linetype)) dwg__TellOldRef(slot, h, DWG_NOTICE_REF_LTYPE, linetype);
  const uint16_t text_style = DWG_NOTICE_REF_TEXT_STYLE;
  switch (h->kind) {
  case DWG_SHAPE: dwg__ResolveStyle(slot, h, &d->shape.style, DWG_NOTICE_REF_SHAPE_FILE); break;
  case DWG_TEXT: dwg__ResolveStyle(slot, h, &d->text.options.style, text_style); break;
  case DWG_ATTDEF: dwg__ResolveStyle(slot, h, &d->attdef.options.style, text_style); break;
  case DWG_ATTRIB: dwg__ResolveStyle(slot, h, &d->attrib.options.style, text_style); break;
  case DWG_MTEXT: dwg__ResolveStyle(slot, h, &d->mtext.style, text_style); break;
  case DWG_INSERT: d->insert.block = dwg__Place(slot, DWG__PLACES_BLOCK, &d->insert.block); break;
  case DWG_DIMENSION:
    d->dimension.block = dwg__Place(slot, DWG__PLACES_BLOCK, &d->dimension.block);
    d->dimension.dimstyle = dwg__Place(slot, DWG__PLACES_DIMSTYLE, &d->dimension.dimstyle);
    break;
  default:
    break;
  }
}

/* ---- Entities ----------------------------------------------------------------------- */

/* Stores the entity in the buffers into its list: 1, or 0 with the abort
** flag set, or 0 with 224 when it carries another entity's handle (its
** streams freed). */
static int16_t dwg__StoreEntity(dwg_Slot slot, dwg_RecordList *list, uint8_t assign, uint8_t has_xdata,
                                int32_t at)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = ctx->opening;
  dwg_EntityHeader *h = o->header;
  dwg_EntityData *d = o->data;
  bool old = ctx->version < DWG_VERSION_R13;
  bool given = !assign && !dwg_HandleIsNull(&h->handle);
  if (given) dwg__RaiseNextHandle(slot, &h->handle);
  else dwg_NextHandle(slot, &h->handle);
  if (old) dwg__ResolveOldRefs(slot, h, d);
  int16_t ok = !has_xdata || dwg_ReadXdataToStream(slot, &h->xdata);
  if (ok && dwg_State->entity_read) dwg_State->entity_read(h, d);
  if (ok) ok = dwg_AddEntity(slot, list, h, d);
  /* An older file's handle that a record the open made already holds
  ** (its tables take new handles) gives the entity a new one; one that
  ** another entity of the file holds is a record copied over another,
  ** which would stand for it in silence. */
  if (!ok && old && given && dwg_ErrorCode == DWG_ERR_DUPLICATE) {
    const dwg_EntityWalk *w = &ctx->walk;
    if (dwg_HandleCompare(&h->handle, &o->first_made) < 0) {
      /* A block whose BLOCK entity is read a second time reads another
      ** block's data: its record names them. */
      if (w->block_mode && w->old_records == 1) {
        dwg__Fail(DWG_ERR_BLOCK_SHARED, w->block_record_at);
      } else {
        char hex[DWG_HEX_SIZE];
        dwg_HandleToHex(&h->handle, hex);
        dwg__FailDetail(DWG_ERR_HANDLE_TWICE, w->old_position,
                        "the entity record at byte %u carries handle %s, which an entity record read before it "
                        "carries",
                        w->old_position, hex);
      }
      dwg_FreeEntityStreams(h, d);
      return 0;
    }
    dwg_NextHandle(slot, &h->handle);
    ok = dwg_AddEntity(slot, list, h, d);
  }
  int16_t stored = ok;
  /* Filed where the translation finds it: so the ledger says. */
  if (ok && !old) dwg__LedgerFiled(ctx);
  if (ok && h->kind == DWG_VIEWPORT && list == ctx->paper_space) {
    dwg__ViewportSeen seen = {h->handle, at};
    ok = dwg__ArrayPush((void **)&o->viewports, &o->viewport_count, &o->viewport_room, &seen, sizeof seen);
  }
  if (!ok) {
    /* A stored entity owns its streams; one that is not frees them. */
    if (!stored) dwg_FreeEntityStreams(h, d);
    o->abort = 1;
    return 0;
  }
  return 1;
}

/* Whether the block an older INSERT or DIMENSION names by its place in
** the BLOCK table is a record's: one the table does not hold, or whose
** record is erased, would lose the block's entities in silence.  1, or 0
** with 222 at the entity, naming the place. */
static int16_t dwg__OldBlockHeld(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  const dwg_OpenState *o = ctx->opening;
  dwg_EntityKind kind = o->header->kind;
  if (kind != DWG_INSERT && kind != DWG_DIMENSION) return 1;
  const dwg_Handle *block = kind == DWG_INSERT ? &o->data->insert.block : &o->data->dimension.block;
  uint32_t index = (uint32_t)dwg_HandleValue(block);
  dwg_Handle held = dwg__PlaceHandle(o, DWG__PLACES_BLOCK, index);
  if (!dwg_HandleIsNull(&held)) return 1;
  const char *what = kind == DWG_INSERT ? "INSERT" : "DIMENSION";
  uint32_t at = ctx->walk.old_position;
  for (uint32_t i = 0; i < o->erased_count; i++)
    if (o->erased[i].index == index) {
      dwg__FailDetail(DWG_ERR_BLOCK_NONE, at,
                      "the %s at byte %u names the block of index %u of the BLOCK table, whose record (at byte %u) "
                      "is marked erased",
                      what, at, index, o->erased[i].record_at);
      return 0;
    }
  dwg__FailDetail(DWG_ERR_BLOCK_NONE, at,
                  "the %s at byte %u names the block of index %u, past the %u records of the BLOCK table", what, at,
                  index, o->places[DWG__PLACES_BLOCK].count);
  return 0;
}

dwg_EntityKind dwg__ReadNextEntity(dwg_Slot slot, dwg_RecordList *first, dwg_RecordList *second, uint8_t assign)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = ctx->opening;
  for (;;) {
    dwg__ClearError();
    int32_t at = ctx->file ? dwg_FileTell(ctx->file) : -1;
    uint8_t has_xdata = 0;
    memset(o->header, 0, sizeof *o->header);
    memset(o->data, 0, sizeof *o->data);
    dwg_EntityKind kind = dwg__CallEntityEntry(slot, o->header, o->data, &has_xdata);
    if (kind == 0) return 0;
    if (ctx->walk.passed_over) {
      dwg_FreeEntityStreams(o->header, o->data);
      continue;
    }
    if (ctx->version < DWG_VERSION_R13 && !dwg__OldBlockHeld(slot)) {
      dwg_FreeEntityStreams(o->header, o->data);
      return 0;
    }
    dwg_RecordList *list = o->header->flags & DWG_ENT_PAPER_SPACE ? second : first;
    if (!dwg__StoreEntity(slot, list, assign, has_xdata, at) && !o->abort) return 0;
    return kind;
  }
}

int16_t dwg__ReadEntityList(dwg_Slot slot, dwg_RecordList *first, dwg_RecordList *second, uint8_t assign,
                            uint8_t block_mode)
{
  dwg_OpenState *o = dwg__Opening(slot);
  if (!o || !first || !second) return 0;
  o->percent = 0;
  o->abort = 0;
  dwg_ResetTableRefCaches(slot);
  for (uint32_t n = 1; dwg_State->read_continue; n++) {
    dwg_EntityKind kind = dwg__ReadNextEntity(slot, first, second, assign);
    if (o->abort) {
      /* The open's failure frees every list it filled. */
      dwg_ErrorCode = DWG_ERR_ENTITY_STORE;
      return 0;
    }
    if (kind == 0) return dwg_ErrorCode == 0;
    if (block_mode && kind == DWG_ENDBLK) return 1;
    if (block_mode || n % 10 != 0 || !dwg_State->read_progress) continue;
    int16_t p = dwg__EntityProgress(slot);
    p = (int16_t)((p + 4) / 5 * 5);
    if (p > 100) p = 100;
    if (p != o->reported) {
      o->reported = p;
      dwg__ReportReadProgress((int16_t)(p / 4 + 46));
    }
  }
  return 1;
}

/* The file offset of a release-13 object, -1 when the map lacks it. */
static int32_t dwg__ObjectOffset(dwg_Slot slot, const dwg_Handle *h)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (dwg_HandleIsNull(h) || !dwg_SeekObject(slot, h)) return -1;
  return dwg_FileTell(ctx->file);
}

int16_t dwg__EntityProgress(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = dwg__Opening(slot);
  if (!ctx || !o || !ctx->file) return 0;
  int32_t pos = dwg_FileTell(ctx->file);
  int64_t within, total;
  if (ctx->version >= DWG_VERSION_R13) {
    if (!o->measured) {
      const dwg_EntityWalk *w = &ctx->walk;
      const dwg_Handle *ends[2][2] = {{&w->paper_first, &w->paper_last}, {&w->model_first, &w->model_last}};
      for (int r = 0; r < 2; r++)
        for (int e = 0; e < 2; e++) o->range[r][e] = dwg__ObjectOffset(slot, ends[r][e]);
      dwg_FileSeek(ctx->file, pos, 0);
      o->measured = 1;
      return 0;
    }
    int64_t len[2];
    for (int r = 0; r < 2; r++)
      len[r] = o->range[r][0] >= 0 && o->range[r][1] >= o->range[r][0] ? o->range[r][1] - o->range[r][0] : 0;
    total = len[0] + len[1];
    if (len[0] > 0 && pos >= o->range[0][0] && pos <= o->range[0][1]) within = pos - o->range[0][0];
    else if (len[1] > 0 && pos >= o->range[1][0] && pos <= o->range[1][1]) within = len[0] + pos - o->range[1][0];
    else within = -1;
  } else {
    total = (int64_t)ctx->read.entities_end - ctx->read.entities_start;
    within = (int64_t)pos - ctx->read.entities_start;
  }
  int64_t p = total <= 0 ? 100 : within < 0 ? -1 : within * 100 / total + 1;
  if (p >= 1 && p <= 100) o->percent = (int16_t)p;
  if (o->percent < 0) o->percent = 0;
  if (o->percent > 100) o->percent = 100;
  return o->percent;
}

int16_t dwg__ReadEntitySection(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!dwg__CallReaderA(slot)) return 0;
  ctx->read.settle_later = ctx->version >= DWG_VERSION_R13 && ctx->read.ledger && ctx->read.types;
  return dwg__ReadEntityList(slot, ctx->model_space, ctx->paper_space, ctx->assign_entity_handles, 0);
}

/* ---- Blocks --------------------------------------------------------------------------- */

int16_t dwg__ReadBlockTable(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = dwg__Opening(slot);
  dwg_SideRecord *side = dwg_SideRecords[slot];
  bool old = ctx->version < DWG_VERSION_R13;
  /* The space blocks first: every other block stands in front of them. */
  if (old)
    for (dwg_Handle &h : ctx->space_entities) dwg_NextHandle(slot, &h);
  if (!dwg_CreateSpaceBlocks(slot, &side->model_space, &side->paper_space)) return 0;
  if (!dwg__CallEntry(slot, 21)) {
    dwg__EndTable(slot);
    return 0;
  }
  uint32_t count = old ? ctx->read.tables[DWG_OT_BLOCK].count : ctx->read.counts[DWG_OT_BLOCK];
  auto *rec = (dwg_BlockRecord *)dwg_Alloc(sizeof(dwg_BlockRecord));
  int16_t ok = rec != nullptr;
  if (!ok) dwg_ErrorCode = DWG_ERR_WORK_RECORD;
  for (uint32_t i = 0; ok && i < count; i++) {
    uint8_t has_xdata = 0;
    memset(rec, 0, sizeof *rec);
    if (!dwg__CallRecordEntry(slot, 4, rec, &has_xdata)) {
      ok = 0;
      break;
    }
    dwg_Handle place{};
    if (rec->name[DWG_BLOCK_SKIP]) {
      if (!old) break;
      /* An erased record keeps its place, and where its block data
      ** stood: the block section may still hold them. */
      dwg__ErasedBlock erased = {o->places[DWG__PLACES_BLOCK].count, rec->record_offset, rec->entity_offset};
      ok = dwg__ArrayPush((void **)&o->places[DWG__PLACES_BLOCK].at, &o->places[DWG__PLACES_BLOCK].count,
                          &o->places[DWG__PLACES_BLOCK].room, &place, sizeof place) &&
           (rec->record_offset == 0 ||
            dwg__ArrayPush((void **)&o->erased, &o->erased_count, &o->erased_room, &erased, sizeof erased));
      continue;
    }
    rec->xdata = nullptr;
    rec->entities = nullptr;
    /* The space blocks, known by name or by the handles the file head
    ** gave them, are the drawing's own already. */
    bool model = strcmp(rec->name, dwg__Names.model_space) == 0 ||
                 (!old && dwg_HandleCompare(&rec->handle, &side->model_space) == 0);
    bool paper = strcmp(rec->name, dwg__Names.paper_space) == 0 ||
                 (!old && dwg_HandleCompare(&rec->handle, &side->paper_space) == 0);
    if (model || paper) {
      place = model ? side->model_space : side->paper_space;
    } else {
      if (old) dwg_NextHandle(slot, &rec->handle);
      else dwg__RaiseNextHandle(slot, &rec->handle);
      place = rec->handle;
      if (has_xdata && !dwg_ReadXdataToStream(slot, &rec->xdata)) ok = 0;
      if (ok && !dwg_BlockAdd(slot, rec)) {
        dwg_StreamDataFree(rec->xdata);
        ok = 0;
      }
    }
    if (ok && old)
      ok = dwg__ArrayPush((void **)&o->places[DWG__PLACES_BLOCK].at, &o->places[DWG__PLACES_BLOCK].count,
                          &o->places[DWG__PLACES_BLOCK].room, &place, sizeof place);
  }
  dwg_Free(rec);
  dwg__EndTable(slot);
  if (ok) ctx->read.tables_read = (uint16_t)(ctx->read.tables_read | 1u << DWG_OT_BLOCK);
  return ok;
}

int16_t dwg__ReadBlockEntities(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  bool old = ctx->version < DWG_VERSION_R13;
  dwg__BlockSpan *spans = nullptr;
  uint32_t count = 0, room = 0;
  int16_t ok = 1;
  dwg_BlockRecord rec;
  dwg_EntityWalk *w = &ctx->walk;
  dwg_BlockRewind(slot);
  while (ok && dwg_State->read_continue && dwg_BlockNext(slot, &rec)) {
    /* The space blocks' entities are the entity section's; an external
    ** reference has none of its own (an older file's is looked at). */
    bool xref = rec.flags & 4;
    if (rec.entities == ctx->model_space || rec.entities == ctx->paper_space || (xref && !old)) continue;
    w->block_entity = rec.chain.begin;
    w->block_first = rec.chain.first;
    w->block_last = rec.chain.last;
    w->block_end = rec.chain.end;
    w->block_owner = rec.handle;
    /* An older block's entities start at its own record's offset, not at
    ** the offset of the last record the block table read; a release-13
    ** BLOCK entity takes its own block's base point and path from the
    ** library state, not the last block header's. */
    w->block_offset = rec.entity_offset;
    w->block_record_at = rec.record_offset;
    memcpy(dwg_State->block_base, rec.base, sizeof rec.base);
    memcpy(dwg_State->block_path, rec.path, sizeof dwg_State->block_path);
    dwg__BlockSpan span = {};
    if (xref) {
      dwg__LookAtXrefBlock(slot, &rec, &span);
    } else {
      ok = dwg__CallEntry(slot, 20) &&
           dwg__ReadEntityList(slot, rec.entities, rec.entities, ctx->assign_block_handles, 1);
      span = {ctx->read.blocks_start + rec.entity_offset, w->old_next, rec.record_offset, w->old_jumps > 0, 0, 0, 0};
    }
    if (ok && old && (span.end > span.start || span.jumped)) {
      ok = dwg__ArrayPush((void **)&spans, &count, &room, &span, sizeof span);
      if (!ok) dwg__Fail(DWG_ERR_MEMORY, -1);
    }
  }
  if (ok && old && dwg_State->read_continue) ok = dwg__CheckBlockSpans(slot, spans, count);
  dwg_Free(spans);
  return ok;
}

/* ---- Viewport-entity records ---------------------------------------------------------- */

/* A release-13 record names its VIEWPORT by handle: one that names no
** paper-space VIEWPORT fails the phase.  An older record names it by file
** offset, and the offset noted for an entity is where its read began: the
** older entity reader passes erased records over within that read, so an
** older record that matches none is passed over rather than failing a
** sound file -- unless a record of another kind stands at its offset (a
** VIEWPORT swapped with its neighbour, which would lose its number). */

/* Whether the entity section holds a live record that is no VIEWPORT at
** file offset at. */
static bool dwg__OtherEntityAt(dwg_DrawingContext *ctx, uint32_t at)
{
  uint8_t type = 0;
  if (at < ctx->read.entities_start || at >= ctx->read.entities_end) return false;
  int32_t back = dwg_FileTell(ctx->file);
  dwg_FileSeek(ctx->file, (int32_t)at, 0);
  dwg_FileRead(&type, 1, 1, ctx->file);
  bool other = !ctx->file->eof && !(type & 0x80) && type != DWG_VIEWPORT;
  dwg_FileSeek(ctx->file, back, 0);
  return other;
}

static const dwg__ViewportSeen *dwg__FindViewport(const dwg_OpenState *o, const dwg_VportEntityRecord *rec,
                                                  bool r13)
{
  for (uint32_t i = 0; i < o->viewport_count; i++) {
    const dwg__ViewportSeen *v = &o->viewports[i];
    if (r13 ? dwg_HandleCompare(&v->handle, &rec->entity) == 0 : v->offset == (int32_t)rec->entity_offset)
      return v;
  }
  return nullptr;
}

int16_t dwg__ReadViewportEntities(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = dwg__Opening(slot);
  bool r13 = ctx->version >= DWG_VERSION_R13;
  uint32_t count = r13 ? ctx->read.counts[DWG_OT_VX] : ctx->read.tables[DWG_OT_VX].count;
  if (ctx->file_kind != 0 || count == 0) return 1;
  if (!dwg__CallEntry(slot, 34)) {
    dwg__EndTable(slot);
    return 0;
  }
  int16_t ok = 1;
  dwg_VportEntityRecord rec;
  for (uint32_t i = 0; ok && i < count; i++) {
    if (!dwg__CallBufferEntry(slot, 19, &rec)) {
      ok = 0;
      break;
    }
    if (rec.skip && r13) break;
    if (i == 0 || rec.skip || !rec.on) continue;
    const dwg__ViewportSeen *v = dwg__FindViewport(o, &rec, r13);
    if (!v && !r13 && dwg__OtherEntityAt(ctx, rec.entity_offset)) {
      dwg__FailDetail(DWG_ERR_DAMAGED, rec.offset,
                      "the viewport-entity record at byte %u names the entity at byte %u, which is no VIEWPORT",
                      rec.offset, rec.entity_offset);
      ok = 0;
      break;
    }
    if (!v && !r13) continue;
    if (!v) {
      /* A release-13 record names its VIEWPORT by handle: one that names
      ** no VIEWPORT read in paper space (one left out as damaged, one read
      ** where its entity mode put it, an object of another kind) numbers
      ** nothing, and is told at the record. */
      int64_t at = dwg_SeekObject(slot, &rec.handle) ? dwg_FileTell(ctx->file) : -1;
      dwg__ReadNotice(ctx, DWG_NOTICE_VIEWPORT_ASTRAY, &rec.handle, at, DWG_NOTICE_KIND_TABLE + DWG_OT_VX,
                      dwg_HandleValue(&rec.entity));
      continue;
    }
    /* The viewport takes its place in the stack of viewports. */
    dwg_Handle h = v->handle;
    ok = dwg_EntityGet(slot, ctx->paper_space, &h, o->header, o->data) == DWG_VIEWPORT;
    if (ok) {
      o->data->viewport.status = rec.number;
      ok = dwg_ReplaceEntity(slot, ctx->paper_space, &h, o->header, o->data);
    }
  }
  dwg__EndTable(slot);
  return ok;
}

/* ---- The header ------------------------------------------------------------------------ */

int16_t dwg__ResolveHeaderRefs(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = dwg__Opening(slot);
  if (ctx->version >= DWG_VERSION_R13 || ctx->file_kind != 0) return 1;
  const dwg_ReadState *rs = &ctx->read;
  dwg_HeaderRecord *w = o->work;
  /* 65535 names no dimension style and no UCS. */
  auto place = [&](int table, uint16_t index, bool none_allowed) {
    return none_allowed && index == 65535 ? dwg_Handle{} : dwg__PlaceHandle(o, table, index);
  };
  w->clayer = place(DWG__PLACES_LAYER, rs->ref_layer, false);
  w->celtype = dwg__OldLtype(slot, rs->ref_ltype);
  w->dimstyle = place(DWG__PLACES_DIMSTYLE, rs->ref_dimstyle, true);
  w->ucsname = place(DWG__PLACES_UCS, rs->ref_ucs, true);
  w->pucsname = place(DWG__PLACES_UCS, rs->ref_pucs, true);
  w->textstyle = place(DWG__PLACES_STYLE, rs->ref_style, false);
  /* The dimension text style has no place in these files: the current
  ** text style stands for it, as in a new drawing, so that a save of the
  ** drawing finds a STYLE record under it. */
  w->dimtxsty = w->textstyle;
  return 1;
}

int16_t dwg__FindHeaderMlineStyle(dwg_Slot slot, const char *name)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OpenState *o = dwg__Opening(slot);
  if (!ctx || !o) return 0;
  for (dwg_ListNode *n = dwg_ListFirst(ctx->lists[DWG_LIST_OBJECTS]); n; n = n->next) {
    auto *node = (dwg__ObjectNode *)n;
    if (node->kind == DWG_OBJ_MLINESTYLE && strcmp(node->u.mlinestyle.name, name) == 0) {
      o->work->cmlstyle = node->u.mlinestyle.handle;
      return 1;
    }
  }
  return 0;
}
