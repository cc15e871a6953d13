/*
** dwg_dxfsave.cpp -- the DXF save of the forms before release 13: the
** HEADER section, the tables the version holds, the block definitions and
** the entities of paper and model space, then the end of the file.
*/
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "drawingfile/dxfout/dwg_dxfout_int.h"

namespace {

/* The progress of the entities phase: every tenth entity, in steps of 5,
** reported as base + value / 4. */
struct Progress {
  uint32_t written, total;
  int16_t value, base;
};

void Step(Progress *p)
{
  p->written++;
  if (!dwg_State->write_progress || p->written % 10 != 0 || p->total == 0) return;
  uint64_t q = (uint64_t)p->written * 100 / p->total;
  int16_t v = p->value;
  while (v + 5 <= (int64_t)q) v = (int16_t)(v + 5);
  if (v > 100) v = 100;
  if (v == p->value) return;
  p->value = v;
  dwg_SetProgress((int16_t)(p->base + v / 4));
}

/* One entity of a list: its names, the kind filter, its groups.  1
** written or left out with a notice, 0 failed. */
int16_t One(dwg_Slot slot, dwg_Slot out, dwg_EntityHeader *eh, dwg_EntityData *ed)
{
  if (!dwg_ResolveEntityNames(slot, eh, ed)) return 0;
  if (dwg_EntityLeftOut(eh, ed, out)) return 1;
  if (dwg_DxfWriteEntity(out, eh, ed)) return 1;
  if (!dwg_ErrorCode) dwg__Fail(DWG_ERR_WRITE, ftell(dwg__DxfOut(out)));
  return 0;
}

int16_t Space(dwg_Slot slot, dwg_Slot out, dwg_RecordList *list, dwg_EntityHeader *eh,
              dwg_EntityData *ed, Progress *p)
{
  if (!list) return 1;
  dwg_EntityListRewind(list);
  while (dwg_EntityListNext(list, eh, ed)) {
    if (!One(slot, out, eh, ed)) return 0;
    Step(p);
  }
  return 1;
}

/* A block's definition: its entities from its BLOCK up to its first
** ENDBLK (a list framed otherwise would leave a broken definition: 209);
** an empty list gets an empty definition on layer 0. */
int16_t Definition(dwg_Slot slot, dwg_Slot out, dwg_RecordList *list, dwg_EntityHeader *eh,
                   dwg_EntityData *ed)
{
  if (dwg_ListCount(list) == 0) {
    dwg_OutputRefs *r = dwg_Refs();
    memset(eh, 0, sizeof *eh);
    memset(ed, 0, sizeof *ed);
    eh->colour = 256;
    snprintf(r->layer_name, sizeof r->layer_name, "0");
    snprintf(r->ltype_name, sizeof r->ltype_name, "%s", dwg__DxfDefaultLtype);
    eh->kind = DWG_BLOCK;
    if (!dwg_DxfWriteEntity(out, eh, ed)) return 0;
    eh->kind = DWG_ENDBLK;
    return dwg_DxfWriteEntity(out, eh, ed);
  }
  dwg_EntityListRewind(list);
  dwg_EntityKind kind;
  bool first = true;
  while ((kind = dwg_EntityListNext(list, eh, ed)) != 0) {
    if (first && kind != DWG_BLOCK) break;
    first = false;
    if (!One(slot, out, eh, ed)) return 0;
    if (kind == DWG_ENDBLK) return 1;
  }
  dwg__Fail(DWG_ERR_BLOCK_FRAME, -1);
  return 0;
}

/* 1 for the reserved line types, which no LTYPE table of these forms
** holds. */
bool Reserved(dwg_Slot slot, const dwg_LtypeRecord *t)
{
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  return dwg_HandleCompare(&t->handle, &side->byblock) == 0 ||
         dwg_HandleCompare(&t->handle, &side->bylayer) == 0;
}

/* Every record of one table through its family's rewind and next; the
** records whose leading byte is set are left out where the table says. */
template <typename R>
int16_t Table(dwg_Slot slot, dwg_Slot out, int table, int16_t (*rewind)(dwg_Slot),
              int16_t (*next)(dwg_Slot, R *), uint32_t (*count)(dwg_Slot), R *record, bool skips,
              int16_t progress)
{
  /* The VIEW head of these forms says 0, whatever the views. */
  int32_t n = table == DWG_OT_VIEW ? 0 : (int32_t)count(slot);
  if (!dwg_DxfBeginTable(out, table, n)) return 0;
  rewind(slot);
  while (next(slot, record)) {
    if (skips && record->skip) continue;
    if constexpr (std::is_same_v<R, dwg_LtypeRecord>) {
      if (Reserved(slot, record)) continue;
    }
    if constexpr (std::is_same_v<R, dwg_LayerRecord>) {
      if (!dwg_LtypeNameOf(slot, &record->linetype, dwg_Refs()->ltype_name)) return 0;
    }
    if (!dwg_DxfWriteTableRecord(out, table, (const dwg_TableRecord *)record)) return 0;
  }
  if (!dwg_DxfEndTable(out)) return 0;
  dwg_SetProgress(progress);
  return 1;
}

}  // namespace

int16_t dwg_DxfSetCurrentBlock(dwg_Slot out, const char *name, uint8_t flags)
{
  dwg_OutputState *o = dwg_Output(out);
  if (!o) return 0;
  dwg__CopyText(o->block_name, sizeof o->block_name, name, (size_t)-1);
  o->block_flags = flags;
  o->counters[DWG__DXF_BLOCK_COUNT] = 0;
  return 1;
}

int16_t dwg_WriteDxfOld(dwg_Slot slot, dwg_Slot out, uint8_t option, dwg_HeaderRecord *header,
                        dwg_EntityHeader *eh, dwg_EntityData *ed, dwg_TableRecord *record,
                        int16_t negative_zero, int16_t places, int16_t always_z)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg_DrawingContext *octx = dwg_Context(out);
  dwg_OutputState *o = dwg_Output(out);
  if (!ctx || !octx || !o || !dwg_Refs() || octx->version < 0 || octx->version > 4) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  int16_t v = octx->version;
  o->drawing = slot;
  dwg__ClearError();
  dwg_DxfSetNumberFormat(negative_zero, places, always_z);
  auto written = [&](int16_t ok) {
    if (!ok && !dwg_ErrorCode) dwg__Fail(DWG_ERR_WRITE, ftell(dwg__DxfOut(out)));
    return ok;
  };
  if (!dwg_ResolveHeaderNames(slot, header)) return 0;
  if (!written(dwg_DxfWriteHeaderSection(out, header, option))) return 0;

  if (!written(dwg_DxfBeginTables(out))) return 0;
  if (v >= 3 && !written(Table(slot, out, DWG_OT_VPORT, dwg_VportRewind, dwg_VportNext, dwg_VportCount,
                               &record->vport, true, 5)))
    return 0;
  if (!written(Table(slot, out, DWG_OT_LTYPE, dwg_LtypeRewind, dwg_LtypeNext, dwg_LtypeCount,
                     &record->ltype, true, 10)) ||
      !written(Table(slot, out, DWG_OT_LAYER, dwg_LayerRewind, dwg_LayerNext, dwg_LayerCount,
                     &record->layer, true, 15)) ||
      !written(Table(slot, out, DWG_OT_STYLE, dwg_StyleRewind, dwg_StyleNext, dwg_StyleCount,
                     &record->style, false, 20)) ||
      !written(Table(slot, out, DWG_OT_VIEW, dwg_ViewRewind, dwg_ViewNext, dwg_ViewCount, &record->view,
                     true, 25)))
    return 0;
  if (v >= 3 && !written(Table(slot, out, DWG_OT_UCS, dwg_UcsRewind, dwg_UcsNext, dwg_UcsCount,
                               &record->ucs, true, 30)))
    return 0;
  if (v >= 4 &&
      (!written(Table(slot, out, DWG_OT_APPID, dwg_AppidRewind, dwg_AppidNext, dwg_AppidCount,
                      &record->appid, false, 35)) ||
       !written(Table(slot, out, DWG_OT_DIMSTYLE, dwg_DimstyleRewind, dwg_DimstyleNext, dwg_DimstyleCount,
                      &record->dimstyle, false, 40))))
    return 0;
  if (!written(dwg_DxfEndSection(out))) return 0;

  /* Blocks but the two space blocks; an anonymous one is named by its
  ** place, as the INSERTs that refer to it are. */
  if (!written(dwg_DxfBeginBlocks(out))) return 0;
  dwg_SetProgress(40);
  uint32_t n = dwg_BlockCount(slot);
  n = n >= 2 ? n - 2 : 0;
  dwg_BlockRewind(slot);
  for (uint32_t i = 0; i < n && dwg_BlockNext(slot, &record->block); i++) {
    dwg_SetProgress((int16_t)(40 + 25 * i / n));
    const dwg_BlockRecord *b = &record->block;
    if (b->name[33] != 0) continue;   /* deleted */
    char name[DWG_NAME_SIZE + 12];
    if (b->name[0] == '*')
      snprintf(name, sizeof name, "%.2s%u", b->name, (unsigned)i);
    else
      dwg__CopyText(name, sizeof name, b->name, sizeof b->name);
    dwg_DxfSetCurrentBlock(out, name, b->flags);
    if (!written(Definition(slot, out, b->entities, eh, ed))) return 0;
  }
  if (!written(dwg_DxfEndSection(out))) return 0;
  dwg_SetProgress(70);

  if (!written(dwg_DxfBeginEntities(out))) return 0;
  Progress p = {0, dwg_ListCount(ctx->paper_space) + dwg_ListCount(ctx->model_space), 0, 70};
  if (!written(Space(slot, out, ctx->paper_space, eh, ed, &p)) ||
      !written(Space(slot, out, ctx->model_space, eh, ed, &p)))
    return 0;
  return dwg_DxfEndFile(out);
}
