/*
** dwg_ledger13.cpp -- the ledger of a release-13 drawing's entities: the
** object map knows every entity of the file, and each must end the open
** filed (in the space or block whose chain or owner claims it, or in the
** run of its INSERT or POLYLINE), told left out with its kind and
** handle, or be one that is not drawn (a block's BLOCK and ENDBLK).
**
** The passes follow links, and a damaged link can pass an entity by with
** every check of the chains content: a link that skips one entity of a
** block or of a run leaves both ends where they belong.  So the ledger
** (one byte per object-map record) notes each entity where it is filed
** into its space's or block's list, or where it is told left out -- not
** where a pass read it, so that one read and not filed is still the last
** look's -- and no pass reads one the ledger noted; the open's last look
** goes once over the map for the entities none noted.  On a
** sound file it finds none and costs one look at a byte per object.
** What it finds is read through the object map under its owner: the
** space of its entity mode, or the block whose BLOCK_HEADER it names
** (before that block's ENDBLK, the block's chain told damaged).  A
** VERTEX, ATTRIB or SEQEND is not read out of its run: it is told left
** out, as is an entity whose owner is no space or block of the drawing.
** Only then has every entity of the map been accounted for, whatever
** link was damaged.
**
** Within the open it is also the only sweep of the map: the passes of the
** spaces and of the blocks follow their chains alone, so that an entity
** a block's chain holds is filed there before any look at the map could
** take it for a space's (its entity mode damaged), and a drawing of many
** broken blocks costs one look at the map, not one per block.  An object
** whose frame does not read, which no pass could take, is told here.
*/
#include <algorithm>
#include <cctype>
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"
#include "drawingfile/read/dwg_open_int.h"

/* An entity the passes did not account for, and the owner it is read
** under: a space's BLOCK_HEADER or a block's. */
typedef struct dwg__Unfiled {
  dwg_Handle owner;
  uint32_t at;                      /* its object-map record */
} dwg__Unfiled;

/* The object types met through their owner: ATTRIB, SEQEND, the
** vertices. */
static bool dwg__RunType(int32_t type) { return type == 2 || type == 6 || (type >= 10 && type <= 14); }

/* The block record of a BLOCK_HEADER of the drawing (no space's), or
** null. */
static dwg_BlockRecord *dwg__BlockOf(dwg_Slot slot, const dwg_Handle *header)
{
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  if (dwg_HandleCompare(header, &side->model_space) == 0 || dwg_HandleCompare(header, &side->paper_space) == 0)
    return nullptr;
  dwg_ListNode *node = dwg__FindNode(slot, &dwg__Tables[DWG_LIST_BLOCK], header);
  return node ? (dwg_BlockRecord *)DWG__RECORD(node) : nullptr;
}

/* A further paper-space layout: a BLOCK_HEADER of the map that the
** drawing holds as no block (the BLOCK control lists it beyond its count,
** as some writers give a drawing of several layouts) and whose name is
** paper space's with a number behind it.  Its BLOCK and ENDBLK are not
** drawn; its entities are read as paper space's, without a word. */
typedef struct dwg__Layouts {
  dwg_Handle *headers;              /* sorted */
  uint32_t count, room;
} dwg__Layouts;

static bool dwg__HandleBefore(const dwg_Handle &a, const dwg_Handle &b) { return dwg_HandleCompare(&a, &b) < 0; }

static bool dwg__IsLayout(const dwg__Layouts *l, const dwg_Handle *h)
{
  return l->count && std::binary_search(l->headers, l->headers + l->count, *h, dwg__HandleBefore);
}

/* Whether a block name is a further paper-space layout's. */
static bool dwg__LayoutName(const char *name)
{
  const char *paper = dwg__Names.paper_space;
  size_t n = strlen(paper);
  for (size_t i = 0; i < n; i++)
    if (toupper((unsigned char)name[i]) != paper[i]) return false;
  return name[n] != '\0';
}

/* Notes the further paper-space layouts of the map into *l, their BLOCK
** and ENDBLK marked in the ledger (not drawn).  Looks only; 1, or 0
** without memory. */
static int16_t dwg__FindLayouts(dwg_Slot slot, dwg_DrawingContext *ctx, dwg__Layouts *l)
{
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  auto *rec = (dwg_BlockRecord *)dwg_Alloc(sizeof(dwg_BlockRecord));
  if (!rec) return 0;
  double base[3];
  char path[sizeof dwg_State->block_path];
  memcpy(base, dwg_State->block_base, sizeof base);
  memcpy(path, dwg_State->block_path, sizeof path);
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  ctx->read.quiet++;
  int16_t ok = 1;
  for (uint32_t i = 0; ok && i < ctx->map.count; i++) {
    const dwg_Handle *h = &ctx->map.records[i].handle;
    if (ctx->read.types[i] != 49 || dwg_HandleCompare(h, &side->model_space) == 0 ||
        dwg_HandleCompare(h, &side->paper_space) == 0 || dwg__BlockOf(slot, h))
      continue;
    uint8_t xdata = 0;
    if (!dwg__SeekRecord(ctx, i) || !dwg__ReadBlockHeader13(slot, rec, &xdata) || !dwg__LayoutName(rec->name))
      continue;
    for (const dwg_Handle *end : {&rec->chain.begin, &rec->chain.end}) {
      int64_t k = dwg_HandleIsNull(end) ? -1 : dwg__MapIndexOf(&ctx->map, end);
      if (k >= 0 && (ctx->read.types[k] == 4 || ctx->read.types[k] == 5))
        dwg__Ledger(ctx, (uint32_t)k, DWG__LEDGER_FILED);
    }
    ok = dwg__ArrayPush((void **)&l->headers, &l->count, &l->room, h, sizeof *h);
  }
  ctx->read.quiet--;
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  memcpy(dwg_State->block_base, base, sizeof base);
  memcpy(dwg_State->block_path, path, sizeof path);
  dwg_Free(rec);
  std::sort(l->headers, l->headers + l->count, dwg__HandleBefore);
  return ok;
}

/* Tells the entity of record i left out by notice (its check value's
** notice when that disagrees), value the handle it names for its owner. */
static void dwg__TellLeftOut(dwg_DrawingContext *ctx, uint32_t i, int16_t notice, uint64_t value)
{
  const dwg_MapRecord *rec = &ctx->map.records[i];
  uint16_t kind = dwg__EntityNoticeKind(dwg__KindOfType(ctx->read.types[i]));
  if (!dwg__TellBadCheck(ctx, i, 1, kind))
    dwg__ReadNotice(ctx, notice, &rec->handle, rec->offset, notice == DWG_NOTICE_ENTITY_REFUSED ? 0 : kind, value);
  dwg__Ledger(ctx, i, DWG__LEDGER_TOLD);
}

/* Where the entity of record i goes: 1 with *owner the BLOCK_HEADER it is
** read under; 0 when it is accounted for here (not drawn, or told); -1
** when it waits for its owner's run (a sub-entity). */
static int16_t dwg__PlaceOf(dwg_Slot slot, dwg_DrawingContext *ctx, uint32_t i, const dwg__Layouts *layouts,
                            dwg_Handle *owner)
{
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  const int32_t type = ctx->read.types[i];
  if (dwg__RunType(type)) return -1;
  uint8_t mode;
  dwg_Handle previous, next;
  *owner = dwg_Handle{};
  if (!dwg__PeekEntityLinks(slot, i, 1, &mode, &previous, &next, owner)) {
    dwg__TellLeftOut(ctx, i, DWG_NOTICE_ENTITY_REFUSED, 0);
    return 0;
  }
  /* Entity mode 1 is paper space, 2 model space, 0 the owner's block. */
  bool space = false;
  if (mode == 1 || mode == 2) {
    *owner = mode == 1 ? side->paper_space : side->model_space;
    space = true;
  } else if (mode == 0) {
    space = dwg_HandleCompare(owner, &side->paper_space) == 0 || dwg_HandleCompare(owner, &side->model_space) == 0;
  }
  const dwg_BlockRecord *record = mode == 0 && !space ? dwg__BlockOf(slot, owner) : nullptr;
  /* A BLOCK or ENDBLK that a space's or block's BLOCK_HEADER names is not
  ** drawn, whatever its entity mode (some writers give a space's the
  ** space's mode); one that none names (another entity's type damaged) is
  ** told. */
  if (type == 4 || type == 5) {
    const dwg_Handle *self = &ctx->map.records[i].handle;
    bool named = record && (dwg_HandleCompare(self, &record->chain.begin) == 0 ||
                            dwg_HandleCompare(self, &record->chain.end) == 0);
    for (const dwg_Handle &h : ctx->space_entities) named = named || dwg_HandleCompare(self, &h) == 0;
    if (named) dwg__Ledger(ctx, i, DWG__LEDGER_FILED);
    else dwg__TellLeftOut(ctx, i, DWG_NOTICE_ENTITY_REFUSED, 0);
    return 0;
  }
  if (space || record || (mode == 0 && dwg__IsLayout(layouts, owner))) return 1;
  dwg__TellLeftOut(ctx, i, DWG_NOTICE_OWNER_NONE, mode == 0 ? dwg_HandleValue(owner) : 0);
  return 0;
}

/* Reads the entities of records at[0..n), all of one owner, into its
** space or block; a block's chain told damaged at its BLOCK_HEADER (of
** kind 1 when that names neither a first nor a last entity).  1, or 0
** with the error code. */
static int16_t dwg__ReadUnder(dwg_Slot slot, dwg_DrawingContext *ctx, const dwg_Handle *owner, const uint32_t *at,
                              uint32_t n, const dwg__Layouts *layouts)
{
  /* A further layout's entities are read as paper space's, untold. */
  const bool layout = dwg__IsLayout(layouts, owner);
  if (layout) owner = &dwg_SideRecords[slot]->paper_space;
  dwg_BlockRecord *block = dwg__BlockOf(slot, owner);
  dwg_RecordList *first = ctx->model_space, *second = ctx->paper_space;
  dwg_ListNode *endblk = nullptr;
  if (block) {
    const dwg_BlockChain *c = &block->chain;
    dwg__TellChainAt(ctx, owner, dwg_HandleIsNull(&c->first) && dwg_HandleIsNull(&c->last) ? 1 : 0);
    first = second = block->entities;
    /* Before the block's ENDBLK, which its entities end with. */
    if (first && first->last && first->last == (dwg_ListNode *)dwg_IndexFind(slot, &c->end))
      endblk = dwg_ListUnlinkLast(first);
  }
  uint8_t assign = block ? ctx->assign_block_handles : ctx->assign_entity_handles;
  int16_t ok = first && second && dwg__BeginLedgerPass(slot, owner, at, n, !layout) &&
               dwg__ReadEntityList(slot, first, second, assign, 1);
  if (endblk) dwg_ListAppend(first, endblk);
  return ok;
}

/* Tells the object of record i, whose frame did not read when the open
** checked the objects, as one that cannot be read (215, or its check
** value's notice) when it still does not. */
static void dwg__TellUnreadable(dwg_Slot slot, dwg_DrawingContext *ctx, uint32_t i)
{
  const dwg_MapRecord *rec = &ctx->map.records[i];
  if (dwg_FileSeek(ctx->file, rec->offset, 0) != 0 || dwg__PeekObjectType(slot) >= 0) return;
  if (!dwg__TellBadCheck(ctx, i, 1, 0)) dwg__ReadNotice(ctx, DWG_NOTICE_OBJECT_UNREADABLE, &rec->handle, rec->offset);
  dwg__Ledger(ctx, i, DWG__LEDGER_TOLD);
}

int16_t dwg__SettleLedger(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || ctx->version < DWG_VERSION_R13 || ctx->file_kind != 0 || !ctx->read.ledger || !ctx->read.types ||
      !dwg_SideRecords || !dwg_SideRecords[slot] || !dwg_State->read_continue) {
    if (ctx) ctx->read.settle_later = 0;
    return 1;
  }
  const dwg_ObjectMap *m = &ctx->map;
  const uint8_t *ledger = ctx->read.ledger;
  const uint16_t *types = ctx->read.types;
  dwg__Unfiled *lost = nullptr;
  uint32_t count = 0, room = 0;
  int16_t ok = 1;
  for (uint32_t i = 0; ok && i < m->count; i++) {
    if (ledger[i] & (DWG__LEDGER_FILED | DWG__LEDGER_TOLD)) continue;
    /* An object whose frame does not read may be an entity: told, as
    ** nothing else reads it. */
    if (types[i] == 0) {
      int32_t code = dwg_ErrorCode;
      int64_t offset = dwg_ErrorOffset;
      dwg__TellUnreadable(slot, ctx, i);
      dwg_ErrorCode = code;
      dwg_ErrorOffset = offset;
      continue;
    }
    if (!dwg__IsEntityType(slot, types[i])) continue;
    dwg__Unfiled u = {dwg_Handle{}, i};
    ok = dwg__ArrayPush((void **)&lost, &count, &room, &u, sizeof u);
    if (!ok) dwg__Fail(DWG_ERR_MEMORY, -1);
  }
  if (!ok || count == 0) {
    dwg_Free(lost);
    ctx->read.settle_later = 0;
    return ok;
  }
  dwg__Layouts layouts = {nullptr, 0, 0};
  if (!dwg__FindLayouts(slot, ctx, &layouts)) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    dwg_Free(layouts.headers);
    dwg_Free(lost);
    return 0;
  }
  /* Each placed under its owner, the sub-entities left for their owners'
  ** runs; then read owner by owner, in the order of the map. */
  uint32_t placed = 0;
  for (uint32_t k = 0; k < count; k++) {
    if (dwg__Accounted(ctx, lost[k].at)) continue;  /* a layout's BLOCK or ENDBLK */
    int32_t code = dwg_ErrorCode;
    int64_t offset = dwg_ErrorOffset;
    if (dwg__PlaceOf(slot, ctx, lost[k].at, &layouts, &lost[k].owner) > 0) lost[placed++] = lost[k];
    dwg_ErrorCode = code;
    dwg_ErrorOffset = offset;
  }
  std::stable_sort(lost, lost + placed, [](const dwg__Unfiled &a, const dwg__Unfiled &b) {
    return dwg_HandleCompare(&a.owner, &b.owner) < 0;
  });
  uint32_t *at = placed ? (uint32_t *)dwg_Alloc(placed * (uint32_t)sizeof(uint32_t)) : nullptr;
  if (placed && !at) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    ok = 0;
  }
  for (uint32_t k = 0; k < placed; k++) at[k] = lost[k].at;
  for (uint32_t k = 0; ok && k < placed;) {
    uint32_t end = k + 1;
    while (end < placed && dwg_HandleCompare(&lost[end].owner, &lost[k].owner) == 0) end++;
    ok = dwg__ReadUnder(slot, ctx, &lost[k].owner, at + k, end - k, &layouts);
    k = end;
  }
  dwg_Free(at);
  dwg_Free(layouts.headers);
  /* What no read took: a sub-entity whose owner's run passed it by, or
  ** whose owner is none the drawing holds; anything else told damaged. */
  for (uint32_t i = 0; ok && i < m->count; i++) {
    if (ledger[i] & (DWG__LEDGER_FILED | DWG__LEDGER_TOLD) || !dwg__IsEntityType(slot, types[i])) continue;
    int32_t code = dwg_ErrorCode;
    int64_t offset = dwg_ErrorOffset;
    uint8_t mode;
    dwg_Handle previous, next, owner{};
    int16_t read = dwg__PeekEntityLinks(slot, i, 1, &mode, &previous, &next, &owner);
    int64_t k = read ? dwg__MapIndexOf(m, &owner) : -1;
    dwg_ErrorCode = code;
    dwg_ErrorOffset = offset;
    if (!read || !dwg__RunType(types[i]))
      dwg__TellLeftOut(ctx, i, DWG_NOTICE_ENTITY_REFUSED, 0);
    else if (k >= 0 && dwg__Accounted(ctx, (uint32_t)k))
      dwg__TellLeftOut(ctx, i, DWG_NOTICE_SUB_LEFT_OUT, 0);
    else
      dwg__TellLeftOut(ctx, i, DWG_NOTICE_OWNER_NONE, dwg_HandleValue(&owner));
  }
  dwg_Free(lost);
  ctx->read.settle_later = 0;
  return ok;
}
