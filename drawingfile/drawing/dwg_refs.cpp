/*
** dwg_refs.cpp -- table references on output: in memory every reference
** to a table record is a handle; the pre-R13 DWG form wants the record's
** index in its table, DXF its name.  The resolvers answer both, each
** table behind a one-entry cache, and leave what they found in the
** reference fields (dwg_Refs) that the writers read.
**
** A record's index is its place in its list.  During a save the places
** come from a handle-to-place map built once per table, so that a
** drawing of many INSERTs costs n log n and not a list walk per lookup;
** outside a save the list is walked.  No resolver moves a list cursor.
*/
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"

/* ---- The reference fields ------------------------------------------------- */

dwg_OutputRefs *dwg_Refs(void)
{
  if (!dwg_State) return nullptr;
  if (!dwg_State->refs) dwg_State->refs = (dwg_OutputRefs *)dwg_Alloc(sizeof(dwg_OutputRefs));
  return dwg_State->refs;
}

/* ---- Places --------------------------------------------------------------- */

typedef struct dwg__Place {
  uint64_t handle;
  uint32_t place;
  dwg_ListNode *node;
} dwg__Place;

typedef struct dwg__PlaceMap {
  dwg__Place *places;               /* in handle order; null when not built */
  uint32_t count;
} dwg__PlaceMap;

struct dwg_RefMaps {
  dwg__PlaceMap maps[DWG_LISTS];
};

/* The tables whose places the resolvers look up. */
static const int dwg__MappedLists[] = {
    DWG_LIST_LAYER, DWG_LIST_LTYPE, DWG_LIST_STYLE, DWG_LIST_BLOCK,
    DWG_LIST_DIMSTYLE, DWG_LIST_UCS, DWG_LIST_APPID,
};

static dwg_Handle dwg__OwnHandle(const dwg_ListNode *node, int list)
{
  dwg_Handle h;
  memcpy(&h, (const uint8_t *)DWG__RECORD(node) + dwg__Tables[list].handle, sizeof h);
  return h;
}

/* How many places of a list are searched: all but the two space blocks,
** which stay at the end of the BLOCK list. */
static uint32_t dwg__Searched(const dwg_RecordList *list, int which)
{
  uint32_t n = dwg_ListCount(list);
  if (which != DWG_LIST_BLOCK) return n;
  return n >= 2 ? n - 2 : 0;
}

static void dwg__FreeMaps(dwg_RefMaps *maps)
{
  if (!maps) return;
  for (dwg__PlaceMap &m : maps->maps) dwg_Free(m.places);
  dwg_Free(maps);
}

void dwg_EndRefMaps(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return;
  dwg__FreeMaps(ctx->ref_maps);
  ctx->ref_maps = nullptr;
}

int16_t dwg_BeginRefMaps(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 0;
  dwg_EndRefMaps(slot);
  auto *maps = (dwg_RefMaps *)dwg_Alloc(sizeof(dwg_RefMaps));
  if (!maps) return 0;
  for (int list : dwg__MappedLists) {
    dwg_RecordList *l = ctx->lists[list];
    uint32_t n = dwg__Searched(l, list);
    dwg__PlaceMap *m = &maps->maps[list];
    m->places = (dwg__Place *)dwg_Alloc((n ? n : 1) * (uint32_t)sizeof(dwg__Place));
    if (!m->places) {
      dwg__FreeMaps(maps);
      return 0;
    }
    uint32_t place = 0;
    for (dwg_ListNode *node = dwg_ListFirst(l); node && place < n; node = node->next, place++) {
      dwg_Handle h = dwg__OwnHandle(node, list);
      m->places[place] = dwg__Place{dwg_HandleValue(&h), place, node};
    }
    m->count = place;
    /* Equal handles keep their list order, so the first of them answers
    ** as a walk would. */
    std::stable_sort(m->places, m->places + m->count,
                     [](const dwg__Place &a, const dwg__Place &b) { return a.handle < b.handle; });
  }
  ctx->ref_maps = maps;
  return 1;
}

/* The place of the record with this own handle (its node to *node), or
** -1: from the save's map when there is one, else by walking the list. */
static int32_t dwg__PlaceOf(dwg_Slot slot, int list, const dwg_Handle *handle, dwg_ListNode **node)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !handle) return -1;
  const dwg__PlaceMap *m = ctx->ref_maps ? &ctx->ref_maps->maps[list] : nullptr;
  if (m && m->places) {
    uint64_t key = dwg_HandleValue(handle);
    const dwg__Place *begin = m->places, *end = m->places + m->count;
    const dwg__Place *p = std::lower_bound(
        begin, end, key, [](const dwg__Place &a, uint64_t k) { return a.handle < k; });
    if (p == end || p->handle != key) return -1;
    if (node) *node = p->node;
    return (int32_t)p->place;
  }
  dwg_RecordList *l = ctx->lists[list];
  uint32_t n = dwg__Searched(l, list), place = 0;
  for (dwg_ListNode *at = dwg_ListFirst(l); at && place < n; at = at->next, place++) {
    dwg_Handle h = dwg__OwnHandle(at, list);
    if (dwg_HandleCompare(&h, handle) == 0) {
      if (node) *node = at;
      return (int32_t)place;
    }
  }
  return -1;
}

/* ---- The caches ----------------------------------------------------------------- */

/* The cache of a list, -1 for a list without one. */
static int dwg__CacheOf(int list)
{
  switch (list) {
    case DWG_LIST_LAYER: return 0;
    case DWG_LIST_LTYPE: return 1;
    case DWG_LIST_STYLE: return 2;
    case DWG_LIST_BLOCK: return 3;
    case DWG_LIST_DIMSTYLE: return 4;
    default: return -1;
  }
}

static void dwg__ClearEntry(dwg_TableRefCache *c)
{
  c->index = -1;
  c->handle = dwg_Handle{};
  memset(c->name, 0, sizeof c->name);
  c->has_name = 0;
}

void dwg_ClearRefCache(dwg_Slot slot, int list)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return;
  int which = dwg__CacheOf(list);
  for (int i = 0; i < 5; i++)
    if (which < 0 || which == i) dwg__ClearEntry(&ctx->ref_cache[i]);
}

void dwg_ResetTableRefCaches(dwg_Slot slot) { dwg_ClearRefCache(slot, -1); }

static dwg_TableRefCache *dwg__Cache(dwg_Slot slot, int list)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  int which = dwg__CacheOf(list);
  return ctx && which >= 0 ? &ctx->ref_cache[which] : nullptr;
}

/* Makes the entry the handle's: a new handle forgets both answers. */
static void dwg__CacheTake(dwg_TableRefCache *c, const dwg_Handle *handle)
{
  if (dwg_HandleCompare(&c->handle, handle) == 0) return;
  dwg__ClearEntry(c);
  c->handle = *handle;
}

/* ---- Index resolvers --------------------------------------------------------------- */

/* The index of a handle in a list through its cache: 1, or 0 with code. */
static int16_t dwg__IndexOf(dwg_Slot slot, int list, const dwg_Handle *handle, uint32_t *index,
                            int32_t code)
{
  dwg_TableRefCache *c = dwg__Cache(slot, list);
  if (c && c->index >= 0 && dwg_HandleCompare(&c->handle, handle) == 0) {
    *index = (uint32_t)c->index;
    return 1;
  }
  int32_t place = dwg__PlaceOf(slot, list, handle, nullptr);
  if (place < 0) {
    dwg_ErrorCode = code;
    return 0;
  }
  uint32_t found = (uint32_t)place;
  if (list == DWG_LIST_LTYPE) found = dwg_LtypeIndexAdjust(slot, (uint16_t)place);
  if (c) {
    dwg__CacheTake(c, handle);
    c->index = (int32_t)(uint16_t)found;
  }
  *index = found;
  return 1;
}

static int16_t dwg__Index16(dwg_Slot slot, int list, const dwg_Handle *handle, uint16_t *index,
                            int32_t code)
{
  uint32_t v;
  if (!dwg__IndexOf(slot, list, handle, &v, code)) return 0;
  *index = (uint16_t)v;
  return 1;
}

uint16_t dwg_LtypeIndexAdjust(dwg_Slot slot, uint16_t place)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return place;
  uint16_t lower = 0;
  for (int16_t reserved : ctx->reserved_ltypes)
    if (reserved >= 0 && reserved < (int32_t)place) lower++;
  return (uint16_t)(place - lower);
}

void dwg_FindReservedLtypes(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_SideRecords || !dwg_SideRecords[slot]) return;
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  ctx->reserved_ltypes[0] = ctx->reserved_ltypes[1] = -1;
  int16_t place = 0;
  for (dwg_ListNode *n = dwg_ListFirst(ctx->lists[DWG_LIST_LTYPE]); n; n = n->next, place++) {
    dwg_Handle h = dwg__OwnHandle(n, DWG_LIST_LTYPE);
    if (ctx->reserved_ltypes[0] < 0 && dwg_HandleCompare(&h, &side->byblock) == 0)
      ctx->reserved_ltypes[0] = place;
    else if (ctx->reserved_ltypes[1] < 0 && dwg_HandleCompare(&h, &side->bylayer) == 0)
      ctx->reserved_ltypes[1] = place;
    if (ctx->reserved_ltypes[0] >= 0 && ctx->reserved_ltypes[1] >= 0) break;
    if (place == INT16_MAX) break;
  }
}

/* 1 (BYBLOCK) or 2 (BYLAYER) for a reserved line type's handle, else 0. */
static int dwg__Reserved(dwg_Slot slot, const dwg_Handle *handle)
{
  if (!dwg_SideRecords || slot < 1 || slot >= DWG_SLOTS || !dwg_SideRecords[slot]) return 0;
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  if (dwg_HandleCompare(handle, &side->byblock) == 0) return 1;
  if (dwg_HandleCompare(handle, &side->bylayer) == 0) return 2;
  return 0;
}

int16_t dwg_LtypeIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint16_t *index)
{
  switch (dwg__Reserved(slot, handle)) {
    case 1: *index = DWG_LTYPE_INDEX_BYBLOCK; return 1;
    case 2: *index = DWG_LTYPE_INDEX_BYLAYER; return 1;
    default: return dwg__Index16(slot, DWG_LIST_LTYPE, handle, index, 68);
  }
}

int16_t dwg_LayerIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint16_t *index)
{
  return dwg__Index16(slot, DWG_LIST_LAYER, handle, index, 67);
}

int16_t dwg_StyleIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint8_t *index)
{
  uint32_t v;
  if (!dwg__IndexOf(slot, DWG_LIST_STYLE, handle, &v, 69)) return 0;
  *index = (uint8_t)v;
  return 1;
}

int16_t dwg_BlockIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint16_t *index)
{
  return dwg__Index16(slot, DWG_LIST_BLOCK, handle, index, 76);
}

int16_t dwg_DimstyleIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint16_t *index)
{
  if (dwg_State && dwg_HandleCompare(handle, &dwg_State->no_reference) == 0) {
    *index = 65535;
    return 1;
  }
  return dwg__Index16(slot, DWG_LIST_DIMSTYLE, handle, index, 70);
}

/* A UCS reference: the no-reference handle 65535, else its place. */
static int16_t dwg__UcsIndexOf(dwg_Slot slot, const dwg_Handle *handle, uint16_t *index)
{
  if (dwg_State && dwg_HandleCompare(handle, &dwg_State->no_reference) == 0) {
    *index = 65535;
    return 1;
  }
  int32_t place = dwg__PlaceOf(slot, DWG_LIST_UCS, handle, nullptr);
  if (place < 0) return 0;
  *index = (uint16_t)place;
  return 1;
}

/* The first failure of a list of steps replaces the resolver's code. */
#define DWG__STEP(ok, code)   \
  do {                        \
    if (!(ok)) {              \
      dwg_ErrorCode = (code); \
      return 0;               \
    }                         \
  } while (0)

int16_t dwg_ResolveHeaderIndexes(dwg_Slot slot, const dwg_HeaderRecord *header)
{
  dwg_OutputRefs *r = dwg_Refs();
  if (!r) {
    dwg_ErrorCode = DWG_ERR_MEMORY;
    return 0;
  }
  uint16_t *x = r->header;
  DWG__STEP(dwg_LayerIndexOf(slot, &header->clayer, &x[DWG_REF_LAYER]), 60);
  DWG__STEP(dwg_LtypeIndexOf(slot, &header->celtype, &x[DWG_REF_LTYPE]), 61);
  DWG__STEP(dwg_DimstyleIndexOf(slot, &header->dimstyle, &x[DWG_REF_DIMSTYLE]), 62);
  DWG__STEP(dwg__UcsIndexOf(slot, &header->ucsname, &x[DWG_REF_UCS]), 63);
  DWG__STEP(dwg__UcsIndexOf(slot, &header->pucsname, &x[DWG_REF_PUCS]), 64);
  uint8_t style = 0;
  DWG__STEP(dwg_StyleIndexOf(slot, &header->textstyle, &style), 65);
  x[DWG_REF_TEXTSTYLE] = style;
  return 1;
}

/* The text style of the kinds that have one, null for the others. */
static const dwg_Handle *dwg__StyleOf(const dwg_EntityHeader *header, const dwg_EntityData *data)
{
  switch (header->kind) {
    case DWG_SHAPE: return &data->shape.style;
    case DWG_TEXT: return &data->text.options.style;
    case DWG_ATTDEF: return &data->attdef.options.style;
    case DWG_ATTRIB: return &data->attrib.options.style;
    case DWG_MTEXT: return &data->mtext.style;
    default: return nullptr;
  }
}

int16_t dwg_ResolveEntityIndexes(dwg_Slot slot, const dwg_EntityHeader *header,
                                 const dwg_EntityData *data)
{
  dwg_OutputRefs *r = dwg_Refs();
  if (!r) {
    dwg_ErrorCode = DWG_ERR_MEMORY;
    return 0;
  }
  if (!dwg_LtypeIndexOf(slot, &header->linetype, &r->ltype)) return 0;
  if (!dwg_LayerIndexOf(slot, &header->layer, &r->layer)) return 0;
  const dwg_Handle *style = header->kind != DWG_MTEXT ? dwg__StyleOf(header, data) : nullptr;
  if (style && !dwg_StyleIndexOf(slot, style, &r->style)) return 0;
  if (header->kind == DWG_INSERT) return dwg_BlockIndexOf(slot, &data->insert.block, &r->block);
  if (header->kind == DWG_DIMENSION)
    return dwg_BlockIndexOf(slot, &data->dimension.block, &r->block) &&
           dwg_DimstyleIndexOf(slot, &data->dimension.dimstyle, &r->dimstyle);
  return 1;
}

/* The handle an item of group 1001 or 1003 holds. */
static dwg_Handle dwg__ItemHandle(const dwg_XdataItem *item)
{
  dwg_Handle h;
  memcpy(&h, item->value, sizeof h);
  return h;
}

int16_t dwg_ResolveXdataIndex(dwg_Slot slot, const dwg_XdataItem *item)
{
  dwg_OutputRefs *r = dwg_Refs();
  if (!r) {
    dwg_ErrorCode = DWG_ERR_MEMORY;
    return 0;
  }
  if (item->code != 1001 && item->code != 1003) return 1;
  dwg_Handle h = dwg__ItemHandle(item);
  int list = item->code == 1001 ? DWG_LIST_APPID : DWG_LIST_LAYER;
  int32_t place = dwg__PlaceOf(slot, list, &h, nullptr);
  if (place < 0) {
    dwg_ErrorCode = item->code == 1001 ? 72 : 73;
    return 0;
  }
  (item->code == 1001 ? r->xdata_appid : r->xdata_layer) = (uint16_t)place;
  return 1;
}

/* ---- Name resolvers ------------------------------------------------------------------ */

static void dwg__Name(char *out, size_t size, const char *text)
{
  dwg__CopyText(out, size, text, (size_t)-1);
}

/* The name of a handle's record through the cache: 1, or 0 with code.
** A BLOCK name that begins with '*' keeps its first two characters and
** takes the block's place behind them. */
static int16_t dwg__NameOf(dwg_Slot slot, int list, const dwg_Handle *handle, char *name,
                           int32_t code)
{
  dwg_TableRefCache *c = dwg__Cache(slot, list);
  if (c && c->has_name && dwg_HandleCompare(&c->handle, handle) == 0) {
    memcpy(name, c->name, DWG_NAME_SIZE);
    return 1;
  }
  dwg_ListNode *node = nullptr;
  int32_t place = dwg__PlaceOf(slot, list, handle, &node);
  if (place < 0) {
    dwg_ErrorCode = code;
    return 0;
  }
  const dwg__TableInfo *t = &dwg__Tables[list];
  char found[DWG_NAME_SIZE];
  dwg__CopyText(found, sizeof found, (const char *)DWG__RECORD(node) + t->name, t->name_size);
  if (list == DWG_LIST_BLOCK && found[0] == '*' && found[1] != '\0')
    snprintf(found + 2, sizeof found - 2, "%d", (int)place);
  memcpy(name, found, DWG_NAME_SIZE);
  if (c) {
    dwg__CacheTake(c, handle);
    memcpy(c->name, found, DWG_NAME_SIZE);
    c->has_name = 1;
  }
  return 1;
}

int16_t dwg_LtypeNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name)
{
  switch (dwg__Reserved(slot, handle)) {
    case 1: dwg__Name(name, DWG_NAME_SIZE, dwg__Names.byblock); return 1;
    case 2: dwg__Name(name, DWG_NAME_SIZE, dwg__Names.bylayer); return 1;
    default: return dwg__NameOf(slot, DWG_LIST_LTYPE, handle, name, 68);
  }
}

int16_t dwg_LayerNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name)
{
  return dwg__NameOf(slot, DWG_LIST_LAYER, handle, name, 67);
}

int16_t dwg_StyleNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name)
{
  return dwg__NameOf(slot, DWG_LIST_STYLE, handle, name, 69);
}

int16_t dwg_BlockNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name)
{
  return dwg__NameOf(slot, DWG_LIST_BLOCK, handle, name, 76);
}

int16_t dwg_DimstyleNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name)
{
  if (dwg_State && dwg_HandleCompare(handle, &dwg_State->no_reference) == 0) {
    dwg__Name(name, DWG_NAME_SIZE, DWG_NO_STYLE_NAME);
    return 1;
  }
  return dwg__NameOf(slot, DWG_LIST_DIMSTYLE, handle, name, 70);
}

int16_t dwg_MlineStyleNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name)
{
  for (dwg_ListNode *n = dwg_ListFirst(dwg__List(slot, DWG_LIST_OBJECTS)); n; n = n->next) {
    auto *object = (dwg__ObjectNode *)n;
    if (object->kind != DWG_OBJ_MLINESTYLE) continue;
    const dwg_MlineStyleRecord *m = &object->u.mlinestyle;
    if (dwg_HandleCompare(&m->handle, handle) != 0) continue;
    dwg__CopyText(name, sizeof m->name, m->name, sizeof m->name);
    return 1;
  }
  return 0;
}

/* The name of a UCS reference: empty for the no-reference handle. */
static int16_t dwg__UcsNameOf(dwg_Slot slot, const dwg_Handle *handle, char *name)
{
  if (dwg_State && dwg_HandleCompare(handle, &dwg_State->no_reference) == 0) {
    name[0] = '\0';
    return 1;
  }
  dwg_ListNode *node = nullptr;
  if (dwg__PlaceOf(slot, DWG_LIST_UCS, handle, &node) < 0) return 0;
  const dwg_UcsRecord *u = (const dwg_UcsRecord *)DWG__RECORD(node);
  dwg__CopyText(name, DWG_NAME_SIZE, u->name, sizeof u->name);
  return 1;
}

int16_t dwg_ResolveHeaderNames(dwg_Slot slot, const dwg_HeaderRecord *header)
{
  dwg_OutputRefs *r = dwg_Refs();
  if (!r) {
    dwg_ErrorCode = DWG_ERR_MEMORY;
    return 0;
  }
  char(*n)[34] = r->header_names;
  DWG__STEP(dwg_LayerNameOf(slot, &header->clayer, n[DWG_REFN_LAYER]), 60);
  DWG__STEP(dwg_LtypeNameOf(slot, &header->celtype, n[DWG_REFN_LTYPE]), 61);
  DWG__STEP(dwg_DimstyleNameOf(slot, &header->dimstyle, n[DWG_REFN_DIMSTYLE]), 62);
  n[DWG_REFN_UCS][0] = n[DWG_REFN_PUCS][0] = '\0';
  DWG__STEP(dwg_StyleNameOf(slot, &header->textstyle, n[DWG_REFN_TEXTSTYLE]), 65);
  DWG__STEP(dwg__UcsNameOf(slot, &header->ucsname, n[DWG_REFN_UCS]), 63);
  DWG__STEP(dwg__UcsNameOf(slot, &header->pucsname, n[DWG_REFN_PUCS]), 64);
  /* A drawing read from a form before release 13 has no dimension text
  ** style: it names the current text style, as a new drawing's does. */
  if (dwg_HandleIsNull(&header->dimtxsty))
    memcpy(n[DWG_REFN_DIMTXSTY], n[DWG_REFN_TEXTSTYLE], sizeof n[DWG_REFN_DIMTXSTY]);
  else
    DWG__STEP(dwg_StyleNameOf(slot, &header->dimtxsty, n[DWG_REFN_DIMTXSTY]), 66);
  DWG__STEP(dwg_MlineStyleNameOf(slot, &header->cmlstyle, n[DWG_REFN_CMLSTYLE]), 128);
  return 1;
}

int16_t dwg_ResolveEntityNames(dwg_Slot slot, const dwg_EntityHeader *header,
                               dwg_EntityData *data)
{
  dwg_OutputRefs *r = dwg_Refs();
  if (!r) {
    dwg_ErrorCode = DWG_ERR_MEMORY;
    return 0;
  }
  if (!dwg_LtypeNameOf(slot, &header->linetype, r->ltype_name)) return 0;
  if (!dwg_LayerNameOf(slot, &header->layer, r->layer_name)) return 0;
  const dwg_Handle *style = dwg__StyleOf(header, data);
  if (style && !dwg_StyleNameOf(slot, style, r->style_name)) return 0;
  switch (header->kind) {
    case DWG_SHAPE:
      if (!dwg_ShapeName(slot, &data->shape.style, data->shape.number, r->shape_name))
        data->shape.number = 255;
      return 1;
    case DWG_INSERT:
      return dwg_BlockNameOf(slot, &data->insert.block, r->block_name);
    case DWG_DIMENSION: {
      if (!dwg_BlockNameOf(slot, &data->dimension.block, r->block_name)) return 0;
      if (!dwg_DimstyleNameOf(slot, &data->dimension.dimstyle, r->dimstyle_name)) return 0;
      dwg_DrawingContext *ctx = dwg_Context(slot);
      if (ctx && ctx->version >= DWG_VERSION_R13 && strcmp(r->dimstyle_name, DWG_NO_STYLE_NAME) == 0)
        dwg__Name(r->dimstyle_name, DWG_NAME_SIZE, DWG_DEFAULT_DIMSTYLE_NAME);
      return 1;
    }
    case DWG_LEADER:
      return dwg_DimstyleNameOf(slot, &data->leader.dimstyle, r->dimstyle_name);
    case DWG_TOLERANCE:
      return dwg_DimstyleNameOf(slot, &data->tolerance.dimstyle, r->dimstyle_name);
    case DWG_MLINE:
      return dwg_MlineStyleNameOf(slot, &data->mline.style, r->mlinestyle_name);
    default:
      return 1;
  }
}
