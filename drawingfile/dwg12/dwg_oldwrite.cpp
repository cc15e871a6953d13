/*
** dwg_oldwrite.cpp -- the pre-R13 DWG writer: the save sequence (header
** block, entities, tables, block entities) and the finishing pass that
** fills in the positions, the table entries, the viewport-record links,
** the handle seed and the CRCs, then closes the file.
*/
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drawingfile/dwg12/dwg12_int.h"

/* ---- Entities ------------------------------------------------------------- */

/* The entity's extended data into the packed buffer.  Items before the
** first application, and the items of an application or the layer
** reference that names no record, are left out with a notice.  1, or 0
** (a damaged stream 205, no memory 7). */
static int16_t dwg__PackXdata(dwg_Slot slot, dwg_Slot out, dwg_StreamData *xdata,
                              dwg_XdataItem *item)
{
  dwg_Stream *s = dwg_StreamOpenRead(xdata);
  if (!s) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  dwg__ClearError();
  int skipping = 1, dropped = 0;
  int16_t ok = 1;
  while (ok && dwg_ReadXdataItem(s, item)) {
    if (item->code == 1001) {
      skipping = !dwg_ResolveXdataIndex(slot, item);
      if (skipping) dropped = 1;
      dwg__ClearError();
    } else if (skipping) {
      dropped = 1;
      continue;
    } else if (item->code == 1003 && !dwg_ResolveXdataIndex(slot, item)) {
      dropped = 1;
      dwg__ClearError();
      continue;
    }
    if (!skipping) ok = dwg__XdataPackItem(out, item);
  }
  dwg_StreamClose(s);
  if (ok && dwg_ErrorCode) ok = 0;   /* the stream's items are damaged */
  if (dropped) dwg_Notice(DWG_NOTICE_XDATA_ITEM);
  return ok;
}

/* One entity of a list: the kind filter, the references, the extended
** data, the record.  1 written or left out, 0 failed. */
static int16_t dwg__WriteOne(dwg_Slot slot, dwg_Slot out, dwg_EntityHeader *eh,
                             dwg_EntityData *ed, dwg_XdataItem *item)
{
  if (dwg_EntityLeftOut(eh, ed, out)) return 1;
  if (!dwg_ResolveEntityIndexes(slot, eh, ed)) return 0;
  dwg__XdataPackReset();
  if (dwg__OldVersion(out) == 4 && eh->xdata && !dwg__PackXdata(slot, out, eh->xdata, item))
    return 0;
  return dwg_DwgWriteEntity(out, eh, ed);
}

/* The progress of the entities phase: every tenth entity, in steps of 5,
** a quarter of the whole save. */
typedef struct dwg__Progress {
  uint32_t written, total;
} dwg__Progress;

static void dwg__Step(dwg__Progress *p)
{
  p->written++;
  if (!dwg_State->write_progress || p->written % 10 != 0 || p->total == 0) return;
  uint64_t share = (uint64_t)p->written * 100 / p->total;
  share -= share % 5;
  if (share > 100) share = 100;
  dwg_SetProgress((int16_t)(share / 4));
}

/* The entities of a space list, all of them. */
static int16_t dwg__WriteSpace(dwg_Slot slot, dwg_Slot out, dwg_RecordList *list,
                               dwg_EntityHeader *eh, dwg_EntityData *ed, dwg_XdataItem *item,
                               dwg__Progress *p)
{
  dwg_EntityListRewind(list);
  while (dwg_EntityListNext(list, eh, ed)) {
    if (!dwg__WriteOne(slot, out, eh, ed, item)) return 0;
    dwg__Step(p);
  }
  return 1;
}

/* A block's definition: its entities from its BLOCK up to and including
** its first ENDBLK.  A list that is not framed so would leave a broken
** definition in the file: refused with 209.  An empty list gets an empty
** definition. */
static int16_t dwg__WriteDefinition(dwg_Slot slot, dwg_Slot out, dwg_RecordList *list,
                                    uint16_t index, dwg_EntityHeader *eh, dwg_EntityData *ed,
                                    dwg_XdataItem *item)
{
  if (dwg_ListCount(list) == 0) return dwg_DwgWriteEmptyBlock(out, index);
  dwg_EntityListRewind(list);
  dwg_EntityKind kind;
  int first = 1;
  while ((kind = dwg_EntityListNext(list, eh, ed)) != 0) {
    if (first && kind != DWG_BLOCK) break;
    first = 0;
    if (!dwg__WriteOne(slot, out, eh, ed, item)) return 0;
    if (kind == DWG_ENDBLK) return 1;
  }
  dwg__Fail(DWG_ERR_BLOCK_FRAME, -1);
  return 0;
}

int16_t dwg_DwgWriteEmptyBlock(dwg_Slot out, uint16_t index)
{
  dwg_OutputState *o = dwg_Output(out);
  dwg_OutputRefs *r = dwg_Refs();
  dwg_EntityHeader eh;
  dwg_EntityData ed;
  memset(&eh, 0, sizeof eh);
  memset(&ed, 0, sizeof ed);
  eh.colour = 256;
  eh.extrusion[2] = 1.0;
  r->layer = 0;
  r->ltype = DWG_LTYPE_INDEX_BYLAYER;
  dwg__XdataPackReset();
  eh.kind = DWG_BLOCK;
  eh.handle = o->next_handle;
  dwg_HandleIncrement(&o->next_handle);
  snprintf(ed.block.name, sizeof ed.block.name, DWG_EMPTY_BLOCK_NAME, (unsigned)index);
  if (!dwg_DwgWriteEntity(out, &eh, &ed)) return 0;
  memset(&ed, 0, sizeof ed);
  eh.kind = DWG_ENDBLK;
  eh.handle = o->next_handle;
  dwg_HandleIncrement(&o->next_handle);
  return dwg_DwgWriteEntity(out, &eh, &ed);
}

/* ---- Tables ------------------------------------------------------------------ */

/* The blocks written: all but the two space blocks at the end. */
static uint32_t dwg__BlocksWritten(dwg_Slot slot)
{
  uint32_t n = dwg_BlockCount(slot);
  return n >= 2 ? n - 2 : 0;
}

/* 1 for the reserved line types BYBLOCK and BYLAYER: the file names them
** by the indexes 32766 and 32767, not by records. */
static int dwg__Reserved(dwg_Slot slot, const void *record, int table)
{
  if (table != DWG_OT_LTYPE) return 0;
  const dwg_Handle *h = &((const dwg_LtypeRecord *)record)->handle;
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  return dwg_HandleCompare(h, &side->byblock) == 0 || dwg_HandleCompare(h, &side->bylayer) == 0;
}

/* Every record of one table through its family's rewind and next. */
template <typename R>
static int16_t dwg__WriteTable(dwg_Slot slot, dwg_Slot out, int table, int16_t (*rewind)(dwg_Slot),
                               int16_t (*next)(dwg_Slot, R *), R *record, int16_t progress)
{
  if (!dwg_DwgBeginTable(out, table)) return 0;
  rewind(slot);
  while (next(slot, record))
    if (!dwg__Reserved(slot, record, table) && !dwg_DwgWriteTableRecord(out, table, record))
      return 0;
  dwg_SetProgress(progress);
  return 1;
}

/* The viewport records: one per entry of the drawing's viewport list, the
** position and number of its VIEWPORT entity as written (-1 and 0 when it
** was not written). */
static int16_t dwg__WriteViewportRecords(dwg_Slot slot, dwg_Slot out)
{
  dwg_OutputState *o = dwg_Output(out);
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!dwg_DwgBeginTable(out, DWG_OT_VX)) return 0;
  dwg_RecordList *refs = ctx->lists[DWG_LIST_VIEWPORTS];
  uint32_t n = dwg_ListCount(refs);
  o->vx_numbers = (uint16_t *)dwg_Alloc((n ? n : 1) * (uint32_t)sizeof(uint16_t));
  if (!o->vx_numbers) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  /* The VIEWPORT entities written, found by handle. */
  dwg_ViewportWritten *by_handle = o->viewports, *end = o->viewports + o->viewport_count;
  auto below = [](const dwg_ViewportWritten &a, const dwg_ViewportWritten &b) {
    return dwg_HandleCompare(&a.handle, &b.handle) < 0;
  };
  std::stable_sort(by_handle, end, below);
  uint32_t i = 0;
  for (dwg_ListNode *node = dwg_ListFirst(refs); node; node = node->next, i++) {
    dwg_ViewportWritten key = {dwg__ViewportRefHandle(node), 0, 0};
    const dwg_ViewportWritten *w = std::lower_bound(by_handle, end, key, below);
    int found = w != end && dwg_HandleCompare(&w->handle, &key.handle) == 0;
    uint32_t position = found ? w->position : 0xFFFFFFFFu;
    uint16_t number = found ? w->number : 0;
    o->vx_numbers[i] = number;
    if (!dwg_DwgWriteViewportRecord(out, position, number)) return 0;
  }
  return 1;
}

/* ---- The save ----------------------------------------------------------------------- */

int16_t dwg_WriteDwgOld(dwg_Slot slot, dwg_Slot out, dwg_HeaderRecord *header,
                        dwg_EntityHeader *eh, dwg_EntityData *ed, dwg_TableRecord *record,
                        dwg_XdataItem *item)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_OutputState *o = dwg_Output(out);
  int16_t v = dwg__OldVersion(out);
  if (!ctx || !o || v < 0 || v > 4 || !dwg_Refs()) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  o->drawing = slot;
  o->handling = header->handling != 0;
  o->next_handle = o->top_handle = ctx->next_handle;
  dwg_State->viewport_number = 1;
  dwg_FindReservedLtypes(slot);
  if (!dwg_ResolveHeaderIndexes(slot, header)) return 0;
  if (!dwg_DwgWriteHeaderBlock(out, header)) return 0;

  /* Entities: paper space, then model space. */
  if (!dwg_DwgBeginEntities(out)) return 0;
  dwg__Progress p = {0, dwg_ListCount(ctx->paper_space) + dwg_ListCount(ctx->model_space)};
  if (!dwg__WriteSpace(slot, out, ctx->paper_space, eh, ed, item, &p)) return 0;
  if (!dwg__WriteSpace(slot, out, ctx->model_space, eh, ed, item, &p)) return 0;
  if (!dwg__OldTell(out, &o->entities_end)) return 0;

  /* Tables. */
  uint32_t blocks = dwg__BlocksWritten(slot);
  if (!dwg_DwgBeginTable(out, DWG_OT_BLOCK)) return 0;
  dwg_BlockRewind(slot);
  for (uint32_t i = 0; i < blocks && dwg_BlockNext(slot, &record->block); i++)
    if (!dwg_DwgWriteTableRecord(out, DWG_OT_BLOCK, &record->block)) return 0;
  dwg_SetProgress(29);
  if (!dwg__WriteTable(slot, out, DWG_OT_LAYER, dwg_LayerRewind, dwg_LayerNext, &record->layer, 34) ||
      !dwg__WriteTable(slot, out, DWG_OT_STYLE, dwg_StyleRewind, dwg_StyleNext, &record->style, 38) ||
      !dwg__WriteTable(slot, out, DWG_OT_LTYPE, dwg_LtypeRewind, dwg_LtypeNext, &record->ltype, 42) ||
      !dwg__WriteTable(slot, out, DWG_OT_VIEW, dwg_ViewRewind, dwg_ViewNext, &record->view, 46))
    return 0;
  if (v >= 3 &&
      (!dwg__WriteTable(slot, out, DWG_OT_UCS, dwg_UcsRewind, dwg_UcsNext, &record->ucs, 50) ||
       !dwg__WriteTable(slot, out, DWG_OT_VPORT, dwg_VportRewind, dwg_VportNext, &record->vport, 54)))
    return 0;
  dwg_SetProgress(54);
  if (v == 4 &&
      (!dwg__WriteTable(slot, out, DWG_OT_APPID, dwg_AppidRewind, dwg_AppidNext, &record->appid, 58) ||
       !dwg__WriteTable(slot, out, DWG_OT_DIMSTYLE, dwg_DimstyleRewind, dwg_DimstyleNext,
                        &record->dimstyle, 62) ||
       !dwg__WriteViewportRecords(slot, out)))
    return 0;

  /* Block entities, in the order of the BLOCK records. */
  if (!dwg_DwgBeginBlockEntities(out)) return 0;
  dwg_SetProgress(66);
  dwg_BlockRewind(slot);
  for (uint32_t i = 0; i < blocks && dwg_BlockNext(slot, &record->block); i++) {
    if (!dwg_DwgSetBlockPosition(out, (uint16_t)i)) return 0;
    dwg_SetProgress((int16_t)(66 + 25 * i / blocks));
    dwg_RecordList *list = record->block.entities;
    int16_t done = record->block.name[33] != 0
                       ? dwg_DwgWriteEmptyBlock(out, (uint16_t)i)
                       : dwg__WriteDefinition(slot, out, list, (uint16_t)i, eh, ed, item);
    if (!done) return 0;
  }
  dwg_SetProgress(95);
  return dwg_DwgFinishFile(out);
}

/* ---- The finishing pass ------------------------------------------------------------------ */

static void dwg__Put(uint8_t *at, uint64_t v, int n)
{
  for (int i = 0; i < n; i++) at[i] = (uint8_t)(v >> (8 * i));
}

/* A table entry of the header block: size, count, first position. */
static void dwg__PutEntry(uint8_t *at, const dwg_OldTable *t)
{
  dwg__Put(at, t->size, 2);
  dwg__Put(at + 2, t->count, 4);
  dwg__Put(at + 6, t->first, 4);
}

void dwg__LinkViewports(const uint16_t *numbers, uint32_t count, uint16_t *links, uint16_t *first)
{
  /* Places of the records numbered 1 to 17, at most 17 of them. */
  uint32_t kept[17];
  uint32_t n = 0;
  *first = 0;
  for (uint32_t p = 0; p < count; p++) links[p] = p == 0 ? numbers[0] : 0;
  for (uint32_t p = 1; p < count && n < 17; p++)
    if (numbers[p] >= 1 && numbers[p] <= 17) kept[n++] = p;
  for (uint32_t k = 0; k < n; k++)
    if (numbers[kept[k]] == 1) {
      *first = (uint16_t)kept[k];
      break;
    }
  if (n < 2) return;
  uint32_t at = *first ? *first : kept[0];
  /* Each step goes one number up, so the run ends within 17 steps. */
  for (;;) {
    uint32_t next = 0;
    for (uint32_t k = 0; k < n && !next; k++)
      if (numbers[kept[k]] == numbers[at] + 1) next = kept[k];
    if (!next) break;
    links[at] = (uint16_t)next;
    at = next;
  }
}

/* Code 4: the viewport records get their links; the first record's place
** goes to the header block. */
static int16_t dwg__LinkViewportRecords(dwg_Slot out, uint8_t *header)
{
  dwg_OutputState *o = dwg_Output(out);
  const dwg_OldTable *t = &o->tables[DWG_OT_VX];
  uint16_t first = 0;
  if (t->count > 1) {
    auto *links = (uint16_t *)dwg_Alloc(t->count * (uint32_t)sizeof(uint16_t));
    if (!links) {
      dwg__Fail(DWG_ERR_MEMORY, -1);
      return 0;
    }
    dwg__LinkViewports(o->vx_numbers, t->count, links, &first);
    uint8_t rec[64];
    int16_t ok = t->size <= sizeof rec && t->size >= 43;
    if (!ok) dwg__Fail(DWG_ERR_DAMAGED, -1);
    for (uint32_t p = 1; ok && p < t->count; p++) {
      if (links[p] == o->vx_numbers[p]) continue;
      uint64_t at = (uint64_t)t->first + (uint64_t)p * t->size;
      ok = dwg__OldSeek(out, (uint32_t)at) && dwg__OldRead(out, rec, t->size);
      if (!ok) break;
      dwg__Put(rec + 39, links[p], 2);
      dwg_CrcStamp(rec, (int16_t)t->size, dwg__OldTableSeeds[DWG_OT_VX]);
      ok = dwg__OldSeek(out, (uint32_t)at) && dwg__OldWrite(out, rec, t->size);
    }
    dwg_Free(links);
    if (!ok) return 0;
  }
  dwg__Put(header + 0x635, first, 2);
  return 1;
}

/* The closing directory of code 4. */
static void dwg__BuildDirectory(const dwg_OutputState *o, uint32_t closing, uint8_t *d)
{
  static const uint16_t numbers[DWG_OLD_TABLES] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11};
  memset(d, 0, 138);
  dwg__Put(d, 16, 2);
  dwg__Put(d + 2, 138, 2);
  dwg__Put(d + 4, o->entities_start, 4);
  dwg__Put(d + 8, o->entities_end, 4);
  dwg__Put(d + 12, o->blocks_start, 4);
  dwg__Put(d + 16, closing, 4);
  dwg__Put(d + 30, 10, 2);
  for (int i = 0; i < DWG_OLD_TABLES; i++) {
    uint8_t *e = d + 32 + 10 * i;
    dwg__Put(e, numbers[i], 2);
    dwg__Put(e + 2, o->tables[i].size, 2);
    dwg__Put(e + 4, o->tables[i].count, 2);
    dwg__Put(e + 6, o->tables[i].first, 4);
  }
  dwg__Put(d + 132, (uint64_t)closing + 16, 4);
  dwg_CrcStamp(d, 138, dwg__OldDirectorySeed);
}

int16_t dwg_DwgFinishFile(dwg_Slot out)
{
  dwg_OutputState *o = dwg_Output(out);
  int16_t v = dwg__OldVersion(out);
  uint8_t *hb = o->header_block;
  uint32_t closing;
  if (v == 4) {
    if (!dwg__OldWrite(out, dwg__OldMarkerClosing, sizeof dwg__OldMarkerClosing) ||
        !dwg__OldTell(out, &closing))
      return 0;
    closing -= 32;
    for (const dwg_OldTable &t : o->tables)
      if (t.count > 0xFFFF) {
        dwg__Fail(DWG_ERR_TOO_LARGE, -1);
        return 0;
      }
    uint8_t directory[138];
    dwg__BuildDirectory(o, closing, directory);
    if (!dwg__OldWrite(out, directory, sizeof directory) ||
        !dwg__OldWrite(out, dwg__OldMarkerEnd, sizeof dwg__OldMarkerEnd))
      return 0;
  } else if (!dwg__OldTell(out, &closing)) {
    return 0;
  }
  /* The size of the block entities carries its flag in bit 30. */
  uint64_t size = (uint64_t)closing - o->blocks_start - (v == 4 ? 32 : 0);
  if (closing < o->blocks_start + (v == 4 ? 32u : 0u) || size >= 0x40000000u ||
      (uint64_t)closing + 16 > UINT32_MAX) {
    dwg__Fail(DWG_ERR_TOO_LARGE, closing);
    return 0;
  }
  memcpy(hb, dwg_VersionTable[v].name, 6);
  dwg__Put(hb + 0x14, o->entities_start, 4);
  dwg__Put(hb + 0x18, o->entities_end, 4);
  dwg__Put(hb + 0x1C, o->blocks_start, 4);
  dwg__Put(hb + 0x20, size | 0x40000000u, 4);
  dwg__Put(hb + 0x24, closing, 4);
  dwg__Put(hb + 0x28, 0x80000000u, 4);
  static const uint16_t places[5] = {0x2C, 0x36, 0x40, 0x4A, 0x54};
  for (int i = 0; i < 5; i++) dwg__PutEntry(hb + places[i], &o->tables[i]);
  if (v >= 3) {
    dwg__PutEntry(hb + 0x3EF, &o->tables[DWG_OT_UCS]);
    dwg__PutEntry(hb + 0x500, &o->tables[DWG_OT_VPORT]);
    /* The seed stands above every handle the file holds. */
    if (o->handling) {
      dwg_Handle seed = dwg_HandleCompare(&o->next_handle, &o->top_handle) >= 0 ? o->next_handle
                                                                                 : o->top_handle;
      memcpy(hb + 0x4EE, seed.b, 8);
    }
  }
  if (v == 4) {
    dwg__PutEntry(hb + 0x512, &o->tables[DWG_OT_APPID]);
    dwg__PutEntry(hb + 0x522, &o->tables[DWG_OT_DIMSTYLE]);
    dwg__PutEntry(hb + 0x69F, &o->tables[DWG_OT_VX]);
    if (!dwg__LinkViewportRecords(out, hb)) return 0;
    dwg_CrcStamp(hb, (int16_t)dwg__OldHeaderLength[4], dwg__OldHeaderSeed);
  }
  if (!dwg__OldSeek(out, 0) || !dwg__OldWrite(out, hb, dwg__OldHeaderLength[v])) return 0;
  return dwg_CloseOutput(out, 1);
}
