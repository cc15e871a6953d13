/*
** dwg_spacechain.cpp -- the ends of a space block's entity chain when its
** block record names only its BLOCK and ENDBLK entities, as this
** library's writer makes the two space blocks.  Each entity of a space
** carries the space in its entity mode and links to its neighbours; the
** first of the chain links back to itself (or to nothing), the last on
** to itself (or to nothing).  So one entity of the space, found in
** handle order, leads both ways to the ends.
*/
#include "drawingfile/read/dwg_read_int.h"

/* What an entity tells of its place in a chain. */
typedef struct dwg__Links {
  uint8_t mode;
  dwg_Handle previous, next;
} dwg__Links;

/* The links of the entity of a handle (of any object type): 1; 0 when it
** is no entity or does not read; -1 when the object map lacks it. */
static int16_t dwg__LinksOf(dwg_Slot slot, const dwg_Handle *h, dwg__Links *out)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!dwg_SeekObject(slot, h)) return -1;
  return dwg__PeekEntityLinks(slot, ctx->map.current, 1, &out->mode, &out->previous, &out->next);
}

/* Whether the object of object-map record i is of a type that stands in a
** chain by itself (no sub-entity, BLOCK or ENDBLK, whatever its entity
** mode says). */
static bool dwg__Chained(const dwg_DrawingContext *ctx, uint32_t i)
{
  if (!ctx->read.types || i >= ctx->map.count) return true;
  return dwg__ChainedType(ctx->read.types[i]) || ctx->read.types[i] >= DWG_CLASS_ENTITY;
}

/* From an entity of a space along its links, backwards or forwards, as
** long as the neighbour is an entity of the same space that links back;
** a chain that goes round stops after as many steps as the map has
** objects (the entity walk then finds the loop).  A link to an object the
** map lacks ends the chain at the entity that holds it: the walk tells
** the entity it named lost, and finds those behind it in the map. */
static void dwg__ChainEnd(dwg_Slot slot, const dwg_Handle *start, const dwg__Links *links, bool backwards,
                          dwg_Handle *end)
{
  dwg_ObjectMap *map = &dwg_Context(slot)->map;
  dwg_Handle at = *start;
  dwg__Links l = *links;
  for (uint32_t step = 0; step < map->count; step++) {
    dwg_Handle to = backwards ? l.previous : l.next;
    if (dwg_HandleIsNull(&to) || dwg_HandleCompare(&to, &at) == 0) break;
    dwg__Links t;
    /* The record the look made current. */
    if (dwg__LinksOf(slot, &to, &t) <= 0 || t.mode != l.mode || !dwg__Chained(dwg_Context(slot), map->current)) break;
    if (dwg_HandleCompare(backwards ? &t.next : &t.previous, &at) != 0) break;
    at = to;
    l = t;
  }
  *end = at;
}

int16_t dwg__FindSpaceChains(dwg_Slot slot, uint8_t want_paper, uint8_t want_model)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 0;
  int32_t code = dwg_ErrorCode;
  int64_t offset = dwg_ErrorOffset;
  dwg_EntityWalk *w = &ctx->walk;
  /* Entity mode 1 is paper space, 2 model space. */
  bool want[3] = {false, want_paper != 0, want_model != 0};
  dwg_Handle *ends[3][2] = {{nullptr, nullptr}, {&w->paper_first, &w->paper_last}, {&w->model_first, &w->model_last}};
  for (int m = 1; m <= 2; m++)
    if (want[m]) *ends[m][0] = *ends[m][1] = dwg_Handle{};
  for (uint32_t i = 0; i < ctx->map.count && (want[1] || want[2]); i++) {
    dwg__Links l;
    dwg_Handle owner, layer;
    if (!dwg__PeekEntityLinks(slot, i, 0, &l.mode, &l.previous, &l.next, &owner, &layer)) continue;
    if (l.mode < 1 || l.mode > 2 || !want[l.mode] || !dwg__Chained(ctx, i)) continue;
    /* An entity of a block whose entity mode was damaged to a space's has
    ** its handle data read one place off (no owner where one stands): its
    ** layer is no LAYER and its links name no neighbours.  It begins no
    ** chain; the space's own entities do. */
    uint16_t found;
    if (dwg__RefFound(ctx, &layer, 51, true, &found) >= 0) continue;
    want[l.mode] = false;
    dwg_Handle h = ctx->map.records[i].handle;
    dwg__ChainEnd(slot, &h, &l, true, ends[l.mode][0]);
    dwg__ChainEnd(slot, &h, &l, false, ends[l.mode][1]);
  }
  /* What failed to read on the way is the entity walk's to report. */
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  return 1;
}
