/*
** dwg_chain13.cpp -- the ends of a release-13 block's entity chain and of
** the runs of INSERTs and POLYLINEs, checked as the entity walk meets
** them.
**
** A BLOCK_HEADER names its BLOCK entity, its first and its last entity
** and its ENDBLK; each entity of the block names the BLOCK_HEADER as its
** owner and links to its neighbours, the first back to nothing, itself or
** the BLOCK, the last on to nothing, itself or the ENDBLK.  A handle of
** these changed to another entity's or to null keeps a valid check value,
** and the walk would read a block short (or another block's entities as
** its own) in silence.  So a first or last entity named without the
** other, a first entity that links back to another, a last one that links
** on, a link to an entity the block does not own and a last entity the
** chain never reaches are told at the BLOCK_HEADER, and the block is read
** along its chain and then through the object map, for the entities the
** BLOCK_HEADER owns that the chain missed, before its ENDBLK (what even
** that misses, or a BLOCK_HEADER that names neither a first nor a last
** entity while entities name it as their owner, is the open's last
** look's: dwg_ledger13.cpp).  An entity the chain holds whose owner
** names another BLOCK_HEADER is read where the chain puts it and told (a
** space block's always: an entity of a space never names it so; another
** block's when it links back to the entity before it, or is the first
** entity and that block holds it neither by its ends nor by its links).
** A space's BLOCK_HEADER whose first or last entity is none of the
** space's is told, and the entity left to its owner.  A BLOCK_HEADER
** naming no BLOCK entity of its own (none, a handle no object has, an
** object that is no BLOCK, a BLOCK another BLOCK_HEADER owns) has its
** block read without one, told; one whose BLOCK the walk still finds to
** be no BLOCK of its own (the look before the pass could not tell)
** refuses the drawing.
**
** Likewise an INSERT or POLYLINE names its first and last sub-entity and
** its SEQEND, and each sub-entity names it as owner: one that names a
** first or a last sub-entity without the other, or its SEQEND for the
** first, or whose run leads to an entity it does not own, is told at it,
** and the sub-entities its run no longer reaches are told left out when
** the pass ends.
*/
#include <cstdio>
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"
#include "drawingfile/read/dwg_read_int.h"

static uint16_t dwg__TypeOf(const dwg_DrawingContext *ctx, const dwg_Handle *h);

/* The file offset of the object of a handle, -1 when the map lacks it. */
static int64_t dwg__OffsetOf(const dwg_DrawingContext *ctx, const dwg_Handle *h)
{
  int64_t i = dwg__MapIndexOf(&ctx->map, h);
  return i < 0 ? -1 : ctx->map.records[i].offset;
}

void dwg__TellChainAt(dwg_DrawingContext *ctx, const dwg_Handle *header, uint16_t kind)
{
  int64_t i = dwg__MapIndexOf(&ctx->map, header);
  if (i >= 0 && ctx->read.ledger) {
    if (ctx->read.ledger[i] & DWG__LEDGER_CHAIN_TOLD) return;
    ctx->read.ledger[i] |= DWG__LEDGER_CHAIN_TOLD;
  }
  dwg__ReadNotice(ctx, DWG_NOTICE_BLOCK_CHAIN, header, i < 0 ? -1 : ctx->map.records[i].offset, kind);
}

/* The damage of the block's chain told once a pass. */
void dwg__TellBlockChain(dwg_DrawingContext *ctx)
{
  dwg_EntityWalk *w = &ctx->walk;
  if (w->chain_told) return;
  w->chain_told = 1;
  dwg__TellChainAt(ctx, &w->block_owner, 0);
}

/* The BLOCK_HEADER of the space whose chain the walk reads. */
static const dwg_Handle *dwg__SpaceHeader(dwg_Slot slot, const dwg_DrawingContext *ctx)
{
  const dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[slot] : nullptr;
  if (!side) return nullptr;
  return ctx->walk.switched ? &side->model_space : &side->paper_space;
}

int64_t dwg__LinkerOffset(dwg_Slot slot, const dwg_DrawingContext *ctx)
{
  const dwg_EntityWalk *w = &ctx->walk;
  if (!dwg_HandleIsNull(&w->came_from)) return dwg__OffsetOf(ctx, &w->came_from);
  if (w->block_mode) return dwg__OffsetOf(ctx, &w->block_owner);
  const dwg_Handle *space = dwg__SpaceHeader(slot, ctx);
  return space ? dwg__OffsetOf(ctx, space) : -1;
}

void dwg__TellLinkAstray(dwg_Slot slot, dwg_DrawingContext *ctx)
{
  dwg_EntityWalk *w = &ctx->walk;
  if (!dwg_HandleIsNull(&w->seqend)) {
    dwg__TellRunAstray(ctx);
  } else if (w->block_mode) {
    dwg__TellBlockChain(ctx);
  } else if (const dwg_Handle *space = dwg__SpaceHeader(slot, ctx)) {
    dwg__TellChainAt(ctx, space, 0);
  }
}

void dwg__CheckSpaceEnds(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_EntityWalk *w = &ctx->walk;
  const dwg_Handle *space = dwg__SpaceHeader(slot, ctx);
  if (!space || !ctx->read.types) return;
  /* Entity mode 1 is paper space, 2 model space. */
  const uint8_t own_mode = w->switched ? 2 : 1;
  dwg_Handle *ends[2] = {w->switched ? &w->model_first : &w->paper_first, w->switched ? &w->model_last : &w->paper_last};
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  for (dwg_Handle *end : ends) {
    int64_t i = dwg_HandleIsNull(end) ? -1 : dwg__MapIndexOf(&ctx->map, end);
    /* A handle the map lacks is the walk's to tell, as a link to it. */
    if (i < 0) continue;
    bool ours = dwg__SweepType(slot, ctx->read.types[i]);
    uint8_t mode;
    dwg_Handle previous, next;
    /* An entity whose links do not read is the walk's to tell, damaged. */
    if (ours && dwg__PeekEntityLinks(slot, (uint32_t)i, 1, &mode, &previous, &next)) ours = mode == own_mode;
    if (ours) continue;
    dwg__TellChainAt(ctx, space, 0);
    *end = dwg_Handle{};
  }
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
}

void dwg__TellRunAstray(dwg_DrawingContext *ctx)
{
  const dwg_EntityWalk *w = &ctx->walk;
  uint16_t kind = w->sub_kind == DWG_ATTRIB ? DWG_INSERT : DWG_POLYLINE;
  dwg__ReadNotice(ctx, DWG_NOTICE_RUN_ASTRAY, &w->run_owner, dwg__OffsetOf(ctx, &w->run_owner), kind);
}

/* What the BLOCK entity of the block being read names, as
** dwg__RefFound tells it: -1 a BLOCK of its own (or one whose frame or
** links do not read, the walk's to tell), else DWG_NOTICE_FOUND_NULL,
** _HANDLE or _KIND, the type found into *type (a BLOCK whose owner is
** another block's BLOCK_HEADER among them).  Looks only. */
static int16_t dwg__BlockEntityFound(dwg_Slot slot, dwg_DrawingContext *ctx, uint16_t *type)
{
  const dwg_EntityWalk *w = &ctx->walk;
  *type = 0;
  if (dwg_HandleIsNull(&w->block_entity)) return DWG_NOTICE_FOUND_NULL;
  if (!ctx->read.types) return -1;
  int64_t i = dwg__MapIndexOf(&ctx->map, &w->block_entity);
  if (i < 0) return DWG_NOTICE_FOUND_HANDLE;
  const uint16_t block = 4;  /* the object type of a BLOCK */
  *type = ctx->read.types[i];
  if (*type == 0) return -1;
  if (*type != block) return DWG_NOTICE_FOUND_KIND;
  /* A BLOCK of entity mode 0 names its owner: one that names the
  ** BLOCK_HEADER of another block (not of a space: an owner damaged so is
  ** the BLOCK's own damage) is that block's. */
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  uint8_t mode = DWG__MODE_UNKNOWN;
  dwg_Handle previous, next, owner{};
  bool read = dwg__PeekEntityLinks(slot, (uint32_t)i, 1, &mode, &previous, &next, &owner);
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  const dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[slot] : nullptr;
  bool other = read && mode == 0 && dwg_HandleCompare(&owner, &w->block_owner) != 0 &&
               dwg__TypeOf(ctx, &owner) == 49 && side && dwg_HandleCompare(&owner, &side->model_space) != 0 &&
               dwg_HandleCompare(&owner, &side->paper_space) != 0;
  return other ? DWG_NOTICE_FOUND_KIND : -1;
}

int16_t dwg__CheckBlockEnds(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_EntityWalk *w = &ctx->walk;
  if (dwg_HandleIsNull(&w->block_owner)) return 1;
  /* A BLOCK_HEADER that names no BLOCK entity of its own -- none, a handle
  ** no object has, an object that is no BLOCK or another block's BLOCK:
  ** its block is read without it, from its first entity. */
  uint16_t type = 0;
  int16_t found = dwg__BlockEntityFound(slot, ctx, &type);
  if (found >= 0) {
    if (dwg_State) dwg_State->notice_type = type;
    dwg__ReadNotice(ctx, DWG_NOTICE_REF_DEFAULT, &w->block_owner, dwg__OffsetOf(ctx, &w->block_owner),
                    DWG_NOTICE_REF_KIND(DWG_NOTICE_REF_BLOCK_ENTITY, found, 0), dwg_HandleValue(&w->block_entity));
    if (dwg_State) dwg_State->notice_type = 0;
    w->block_entity = dwg_Handle{};
  }
  /* Neither end named: an empty block, unless entities name it as their
  ** owner, which the open's last look reads into it (and tells). */
  if (dwg_HandleIsNull(&w->block_first) != dwg_HandleIsNull(&w->block_last)) {
    dwg__TellBlockChain(ctx);
    w->broken = 1;
  }
  return 1;
}

void dwg__BlockPassEnds(dwg_DrawingContext *ctx)
{
  const dwg_EntityWalk *w = &ctx->walk;
  if (w->block_mode && !dwg_HandleIsNull(&w->block_last) && !w->last_met) dwg__TellBlockChain(ctx);
}

/* The object type of the object of a handle as the open's check of the
** map found it: 0 when unknown (no open, a frame that does not read, a
** handle the map lacks). */
static uint16_t dwg__TypeOf(const dwg_DrawingContext *ctx, const dwg_Handle *h)
{
  int64_t i = ctx->read.types ? dwg__MapIndexOf(&ctx->map, h) : -1;
  return i < 0 ? 0 : ctx->read.types[i];
}

int16_t dwg__LeadsOnInto(dwg__Entity13 *e, const dwg_Handle *link, const dwg_Handle *owner_wanted,
                         const dwg_Handle *head, const dwg_Handle *end)
{
  dwg_DrawingContext *ctx = e->ctx;
  const dwg_EntityWalk *w = &ctx->walk;
  if (dwg_HandleIsNull(link) || dwg_HandleCompare(link, &e->header->handle) == 0 ||
      dwg_HandleCompare(link, head) == 0 || dwg_HandleCompare(link, end) == 0)
    return 0;
  int64_t i = dwg__MapIndexOf(&ctx->map, link);
  if (i < 0 || dwg__WasVisited(w, (uint32_t)i) || dwg__Accounted(ctx, (uint32_t)i)) return 0;
  /* A look that leaves the error as it was, and the extended data of the
  ** entity just read, which its caller takes from work buffer 1. */
  uint16_t length = dwg_State->xdata_length;
  uint8_t *xdata = length ? (uint8_t *)dwg_Alloc(length) : nullptr;
  if (length && !xdata) return 0;
  if (xdata) memcpy(xdata, dwg_State->work1, length);
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  int32_t type = dwg__SeekRecord(ctx, (uint32_t)i) ? dwg__PeekObjectType(e->slot) : -1;
  uint8_t mode = 3;
  dwg_Handle previous, next, owner;
  int16_t read = type > 0 && (type < 4 || type > 6) &&
                 dwg__PeekEntityLinks(e->slot, (uint32_t)i, 1, &mode, &previous, &next, &owner);
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  if (xdata) memcpy(dwg_State->work1, xdata, length);
  dwg_State->xdata_length = length;
  dwg_Free(xdata);
  return read && mode == 0 && dwg_HandleCompare(&owner, owner_wanted) == 0;
}

void dwg__CheckRunEnds(dwg__Entity13 *e)
{
  /* An owner with sub-entities that names one end of its run only, or
  ** its SEQEND for the first: the run would end before it began, its
  ** attributes or vertices passed by. */
  const dwg_Handle *first = &e->subs[DWG_SUB_FIRST];
  bool seqend_first = !dwg_HandleIsNull(first) && dwg_HandleCompare(first, &e->subs[DWG_SUB_SEQEND]) == 0;
  if (!seqend_first && dwg_HandleIsNull(first) == dwg_HandleIsNull(&e->subs[DWG_SUB_LAST])) return;
  e->ctx->walk.damaged = 1;
  dwg__ReadNotice(e->ctx, DWG_NOTICE_RUN_ASTRAY, &e->header->handle, e->at, dwg__EntityNoticeKind(e->header->kind));
}

/* Whether the block of the BLOCK_HEADER of handle owner holds the entity
** just read, which the block being read names first: that BLOCK_HEADER
** names it first or last, or it links back to another entity than the
** BLOCK of the block being read. */
static bool dwg__HeldBy(const dwg__Entity13 *e, const dwg_Handle *owner)
{
  const dwg_EntityWalk *w = &e->ctx->walk;
  const dwg_Handle *self = &e->header->handle;
  dwg_ListNode *node = dwg__FindNode(e->slot, &dwg__Tables[DWG_LIST_BLOCK], owner);
  if (node) {
    const dwg_BlockChain *c = &((const dwg_BlockRecord *)DWG__RECORD(node))->chain;
    if (dwg_HandleCompare(&c->first, self) == 0 || dwg_HandleCompare(&c->last, self) == 0) return true;
  }
  return !dwg_HandleIsNull(&e->previous) && dwg_HandleCompare(&e->previous, self) != 0 &&
         dwg_HandleCompare(&e->previous, &w->block_entity) != 0;
}

/* Whether the BLOCK or ENDBLK just read, in a block's chain, may be the
** block's own though its BLOCK_HEADER names none of its kind: it names
** the block for its owner. */
static bool dwg__UnnamedEnd(const dwg__Entity13 *e)
{
  const dwg_EntityWalk *w = &e->ctx->walk;
  const dwg_Handle *named = e->header->kind == DWG_BLOCK ? &w->block_entity : &w->block_end;
  return w->block_mode && dwg_HandleIsNull(named) && e->owner_read &&
         dwg_HandleCompare(&e->owner, &w->block_owner) == 0;
}

int16_t dwg__FitsItsChain(dwg__Entity13 *e)
{
  dwg_DrawingContext *ctx = e->ctx;
  dwg_EntityWalk *w = &ctx->walk;
  const dwg_EntityHeader *h = e->header;
  /* An entity past the first of its chain or run that links back to the
  ** one before belongs there, whatever owner it names (an owner handle
  ** changed to another object of its kind reads as before). */
  bool first = w->at_first || w->at_run_start;
  bool linked_back = !first && !dwg_HandleIsNull(&w->came_from) &&
                     dwg_HandleCompare(&e->previous, &w->came_from) == 0;
  w->at_run_start = 0;
  uint16_t owner_type = e->owner_read ? dwg__TypeOf(ctx, &e->owner) : 0;
  if (!dwg_HandleIsNull(&w->seqend)) {
    /* A run holds what its owner owns; of what names no owner (of a
    ** space, as some writers make sub-entities) or no known one, what is
    ** of its kind.  A link to another entity (of a space, or another
    ** INSERT's or POLYLINE's) has gone astray. */
    bool own = e->owner_read && dwg_HandleCompare(&e->owner, &w->run_owner) == 0;
    bool other = e->owner_read && !own && owner_type != 0;
    bool of_its_kind = h->kind == w->sub_kind || h->kind == DWG_SEQEND;
    /* The first of a run links back to nothing, itself or its owner: one
    ** that links back to another of the run does not begin it, and what
    ** stands before is left out (told when the pass ends). */
    if (own && first && dwg__LeadsOnInto(e, &e->previous, &w->run_owner, &w->run_owner, &w->seqend)) {
      w->damaged = 1;
      dwg__TellRunAstray(ctx);
    }
    if (own || linked_back || (of_its_kind && !other)) return 1;
    /* The link is the damage, not the entity it names, which stays its
    ** own chain's. */
    dwg__TellRunAstray(ctx);
    return 0;
  }
  /* A BLOCK or ENDBLK in a block's chain is the block's own, which its
  ** BLOCK_HEADER names: another block's or a space's ends no chain here.
  ** The link to it is the damage, told at the block, and it stays its
  ** owner's. */
  const bool own_end = w->block_mode && (dwg_HandleCompare(&h->handle, &w->block_entity) == 0 ||
                                         dwg_HandleCompare(&h->handle, &w->block_end) == 0);
  if ((h->kind == DWG_BLOCK || h->kind == DWG_ENDBLK) && w->block_mode && !own_end && !w->sweeping &&
      !dwg__UnnamedEnd(e)) {
    dwg__TellLinkAstray(e->slot, ctx);
    return 0;
  }
  /* A block's chain: known by its BLOCK_HEADER (set with the chain by the
  ** caller of the block-entities entry). */
  if (!w->block_mode || w->sweeping || dwg_HandleIsNull(&w->block_owner)) return 1;
  /* An entity whose mode names a space (its data hold no owner) is that
  ** space's, whatever links lead here: the link is the block's damage,
  ** and the entity is read in its space.  The block's own BLOCK and
  ** ENDBLK aside, which some writers give a space's mode. */
  if (!e->owner_read && !own_end) {
    dwg__TellBlockChain(ctx);
    return 0;
  }
  /* An entity of a space, or one another BLOCK_HEADER owns, is not this
  ** block's (an owner the map does not know is the references' check's).
  ** But one that names a space block's BLOCK_HEADER is: an entity of a
  ** space names its space by its mode, never so; its owner is damaged. */
  const dwg_SideRecord *side = dwg_SideRecords ? dwg_SideRecords[e->slot] : nullptr;
  bool space_owner = e->owner_read && side &&
                     (dwg_HandleCompare(&e->owner, &side->model_space) == 0 ||
                      dwg_HandleCompare(&e->owner, &side->paper_space) == 0);
  /* The block's own BLOCK and ENDBLK, whose mode holds no owner, are its
  ** BLOCK_HEADER's by their handles. */
  bool owned = e->owner_read ? dwg_HandleCompare(&e->owner, &w->block_owner) == 0 || owner_type == 0 || space_owner
                             : own_end;
  /* The first entity, its owner another block's BLOCK_HEADER: the owner
  ** is what is damaged unless that block holds the entity (its
  ** BLOCK_HEADER names it first or last, or it links back into that
  ** block's chain), when the link to it is. */
  if (w->at_first && !owned && e->owner_read && owner_type == 49 && !dwg__HeldBy(e, &e->owner)) owned = true;
  /* The pass begins at the BLOCK entity the BLOCK_HEADER names: one that
  ** is no BLOCK, or another block's, would file the block under another
  ** name or none. */
  if (dwg_HandleCompare(&h->handle, &w->block_entity) == 0) {
    /* A BLOCK whose entity mode holds no owner names no other block. */
    if (h->kind != DWG_BLOCK || (!owned && e->owner_read)) {
      char header[DWG_HEX_SIZE], found[DWG_HEX_SIZE], owner[DWG_HEX_SIZE];
      dwg_HandleToHex(&w->block_owner, header);
      dwg_HandleToHex(&h->handle, found);
      dwg_HandleToHex(&e->owner, owner);
      int64_t at = dwg__OffsetOf(ctx, &w->block_owner);
      if (h->kind != DWG_BLOCK)
        dwg__FailDetail(DWG_ERR_BLOCK_ENTITY, at,
                        "the BLOCK_HEADER of handle %s at byte %lld names for its BLOCK entity the object of handle "
                        "%s, which is no BLOCK",
                        header, (long long)at, found);
      else
        dwg__FailDetail(DWG_ERR_BLOCK_ENTITY, at,
                        "the BLOCK_HEADER of handle %s at byte %lld names for its BLOCK entity the one of handle %s, "
                        "which names for its owner the object of handle %s",
                        header, (long long)at, found, owner);
      return -1;
    }
  }
  if (!owned && !linked_back) {
    dwg__TellBlockChain(ctx);
    return 0;
  }
  if (w->at_first) {
    /* The entity named first links back to nothing, itself or the BLOCK:
    ** one that links back to another entity of the block does not begin
    ** the chain. */
    w->at_first = 0;
    if (dwg__LeadsOnInto(e, &e->previous, &w->block_owner, &w->block_entity, &w->block_end)) {
      dwg__TellBlockChain(ctx);
      w->broken = 1;
    }
  }
  /* Read where the chain puts it, its owner another BLOCK_HEADER: told. */
  if (e->owner_read && owner_type != 0 && dwg_HandleCompare(&e->owner, &w->block_owner) != 0)
    dwg__ReadNotice(ctx, DWG_NOTICE_OWNER_ASTRAY, &h->handle, e->at, dwg__EntityNoticeKind(h->kind),
                    dwg_HandleValue(&e->owner));
  return 1;
}
