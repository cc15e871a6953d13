/*
** dwg_dxfsave.cpp -- the DXF save of the forms before release 13: the
** HEADER section, the tables the version holds, the block definitions and
** the entities of paper and model space, then the end of the file.
*/
#include <cstdio>
#include <cstring>
#include <map>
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

/* One record of a table, its LAYER's line type resolved first; at code 5
** its extended data after it. */
template <typename R>
int16_t Record(dwg_Slot slot, dwg_Slot out, int table, R *record)
{
  if constexpr (std::is_same_v<R, dwg_LayerRecord>) {
    if (!dwg_LtypeNameOf(slot, &record->linetype, dwg_Refs()->ltype_name)) return 0;
  }
  if (!dwg_DxfWriteTableRecord(out, table, (const dwg_TableRecord *)record)) return 0;
  bool r13 = dwg_Context(out)->version >= DWG_VERSION_R13;
  return !r13 || !record->xdata || dwg__DxfWriteXdata(out, record->xdata);
}

/* Every record of one table through its family's rewind and next; the
** records whose leading byte is set are left out where the table says.
** At code 5 the table's handle comes from the drawing, the head carries
** the count, and the LTYPE table opens with the two reserved line types. */
template <typename R>
int16_t Table(dwg_Slot slot, dwg_Slot out, int table, int16_t (*rewind)(dwg_Slot),
              int16_t (*next)(dwg_Slot, R *), uint32_t (*count)(dwg_Slot), R *record, bool skips,
              int16_t progress)
{
  bool r13 = dwg_Context(out)->version >= DWG_VERSION_R13;
  if (r13) dwg_SideRecords[out]->controls[table] = dwg_SideRecords[slot]->controls[table];
  /* The VIEW head of the older forms says 0, whatever the views. */
  int32_t n = table == DWG_OT_VIEW && !r13 ? 0 : (int32_t)count(slot);
  if (!dwg_DxfBeginTable(out, table, n)) return 0;
  if constexpr (std::is_same_v<R, dwg_LtypeRecord>) {
    if (r13) {
      const dwg_SideRecord *side = dwg_SideRecords[slot];
      for (const dwg_Handle *h : {&side->byblock, &side->bylayer})
        if (dwg_LtypeGet(slot, h, record) && !Record(slot, out, table, record)) return 0;
      dwg_SetProgress(12);
    }
  }
  rewind(slot);
  while (next(slot, record)) {
    if (skips && record->skip) continue;
    if constexpr (std::is_same_v<R, dwg_LtypeRecord>) {
      if (Reserved(slot, record)) continue;
    }
    if (!Record(slot, out, table, record)) return 0;
  }
  if (!dwg_DxfEndTable(out)) return 0;
  dwg_SetProgress(progress);
  return 1;
}

/* The name a block is written under: an anonymous one by its first two
** characters and its place in the block list, as the INSERTs that refer
** to it are. */
void BlockName(const dwg_BlockRecord *b, uint32_t place, char *name, size_t room)
{
  if (b->name[0] == '*')
    snprintf(name, room, "%.2s%u", b->name, (unsigned)place);
  else
    dwg__CopyText(name, room, b->name, sizeof b->name);
}

/* The tables of both drivers in their order, those the version holds;
** progress after each from first in steps of step. */
int16_t Tables(dwg_Slot slot, dwg_Slot out, dwg_TableRecord *record, int16_t first, int16_t step)
{
  int16_t v = dwg_Context(out)->version;
  int16_t p = first;
  auto at = [&]() { int16_t q = p; p = (int16_t)(p + step); return q; };
  if (v >= 3 && !Table(slot, out, DWG_OT_VPORT, dwg_VportRewind, dwg_VportNext, dwg_VportCount,
                       &record->vport, true, at()))
    return 0;
  if (v < 3) at();
  if (v >= DWG_VERSION_R13) p = (int16_t)(p + step);   /* the reserved line types' step */
  if (!Table(slot, out, DWG_OT_LTYPE, dwg_LtypeRewind, dwg_LtypeNext, dwg_LtypeCount, &record->ltype, true, at()) ||
      !Table(slot, out, DWG_OT_LAYER, dwg_LayerRewind, dwg_LayerNext, dwg_LayerCount, &record->layer, true, at()) ||
      !Table(slot, out, DWG_OT_STYLE, dwg_StyleRewind, dwg_StyleNext, dwg_StyleCount, &record->style, false, at()) ||
      !Table(slot, out, DWG_OT_VIEW, dwg_ViewRewind, dwg_ViewNext, dwg_ViewCount, &record->view, true, at()))
    return 0;
  if (v >= 3 && !Table(slot, out, DWG_OT_UCS, dwg_UcsRewind, dwg_UcsNext, dwg_UcsCount, &record->ucs, true, at()))
    return 0;
  if (v >= 4 &&
      (!Table(slot, out, DWG_OT_APPID, dwg_AppidRewind, dwg_AppidNext, dwg_AppidCount, &record->appid, false, at()) ||
       !Table(slot, out, DWG_OT_DIMSTYLE, dwg_DimstyleRewind, dwg_DimstyleNext, dwg_DimstyleCount,
              &record->dimstyle, false, at())))
    return 0;
  return 1;
}

/* The block definitions but the two space blocks, from the list's start;
** deleted blocks are left out.  Progress base + 25 x i / n. */
int16_t Blocks(dwg_Slot slot, dwg_Slot out, dwg_TableRecord *record, dwg_EntityHeader *eh,
               dwg_EntityData *ed, int16_t base)
{
  uint32_t n = dwg_BlockCount(slot);
  n = n >= 2 ? n - 2 : 0;
  dwg_BlockRewind(slot);
  for (uint32_t i = 0; i < n && dwg_BlockNext(slot, &record->block); i++) {
    dwg_SetProgress((int16_t)(base + 25 * i / n));
    const dwg_BlockRecord *b = &record->block;
    if (b->name[DWG_BLOCK_SKIP] != 0) continue;
    char name[DWG_NAME_SIZE + 12];
    BlockName(b, i, name, sizeof name);
    dwg_DxfSetCurrentBlock(out, name, b->flags);
    if (!Definition(slot, out, b->entities, eh, ed)) return 0;
  }
  return 1;
}

/* The object-kind-100 objects name their CLASS by number: the item class
** of each number, found once. */
std::map<int16_t, int16_t> ClassValues(dwg_Slot slot)
{
  std::map<int16_t, int16_t> values;
  dwg_ClassRecord c;
  dwg_ClassRewind(slot);
  while (dwg_ClassNext(slot, &c)) values.emplace(c.number, c.item_class_id);
  return values;
}

int16_t Objects(dwg_Slot slot, dwg_Slot out, dwg_TableRecord *record)
{
  dwg_OutputState *o = dwg_Output(out);
  std::map<int16_t, int16_t> classes = ClassValues(slot);
  dwg_ObjectRewind(slot);
  for (uint32_t kind; (kind = dwg_ObjectKind(slot)) != 0;) {
    int16_t ok;
    switch (kind) {
      case DWG_OBJ_DICTIONARY:
        ok = dwg_DictionaryNext(slot, &record->dictionary) && dwg_DxfWriteDictionary(out, &record->dictionary);
        break;
      case DWG_OBJ_MLINESTYLE:
        ok = dwg_MlineStyleNext(slot, &record->mlinestyle) && dwg_DxfWriteMlineStyle(out, &record->mlinestyle);
        break;
      case DWG_OBJ_GROUP:
        ok = dwg_GroupNext(slot, &record->group) && dwg_DxfWriteGroupObject(out, &record->group);
        break;
      default: {
        if (!dwg_OtherObjectNext(slot, &record->other)) return 0;
        auto c = classes.find(record->other.class_id);
        /* An object whose class the drawing does not have cannot be named
        ** in the file: left out with a notice. */
        if (c == classes.end()) {
          dwg_Notice(DWG_NOTICE_NO_CLASS);
          ok = 1;
          break;
        }
        o->class_value = c->second;
        ok = dwg_DxfWriteOtherObject(out, &record->other);
        break;
      }
    }
    if (!ok) return 0;
  }
  return 1;
}

/* A section writer's result: a failure that set no code is a write
** failure at the file's position. */
int16_t Written(dwg_Slot out, int16_t ok)
{
  if (!ok && !dwg_ErrorCode) dwg__Fail(DWG_ERR_WRITE, ftell(dwg__DxfOut(out)));
  return ok;
}

/* What both drivers do first: the slots checked for the version range,
** the number format set, the header's names resolved and the HEADER
** section written with the header option. */
int16_t Start(dwg_Slot slot, dwg_Slot out, dwg_HeaderRecord *header, uint8_t option, int16_t lowest,
              int16_t highest, int16_t negative_zero, int16_t places, int16_t always_z)
{
  dwg_DrawingContext *octx = dwg_Context(out);
  dwg_OutputState *o = dwg_Output(out);
  if (!dwg_Context(slot) || !octx || !o || !dwg_Refs() || octx->version < lowest || octx->version > highest) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  o->drawing = slot;
  dwg__ClearError();
  dwg_DxfSetNumberFormat(negative_zero, places, always_z);
  return dwg_ResolveHeaderNames(slot, header) && Written(out, dwg_DxfWriteHeaderSection(out, header, option));
}

/* The ENTITIES section's entities: paper space, then model space, with
** the phase's progress from base. */
int16_t Entities(dwg_Slot slot, dwg_Slot out, dwg_EntityHeader *eh, dwg_EntityData *ed, int16_t base)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  Progress p = {0, dwg_ListCount(ctx->paper_space) + dwg_ListCount(ctx->model_space), 0, base};
  return Written(out, dwg_DxfBeginEntities(out)) && Written(out, Space(slot, out, ctx->paper_space, eh, ed, &p)) &&
         Written(out, Space(slot, out, ctx->model_space, eh, ed, &p));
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
  if (!Start(slot, out, header, option, 0, 4, negative_zero, places, always_z)) return 0;
  if (!Written(out, dwg_DxfBeginTables(out)) || !Written(out, Tables(slot, out, record, 5, 5)) ||
      !Written(out, dwg_DxfEndSection(out)))
    return 0;
  if (!Written(out, dwg_DxfBeginBlocks(out))) return 0;
  dwg_SetProgress(40);
  if (!Written(out, Blocks(slot, out, record, eh, ed, 40)) || !Written(out, dwg_DxfEndSection(out))) return 0;
  dwg_SetProgress(70);
  if (!Entities(slot, out, eh, ed, 70)) return 0;
  return dwg_DxfEndFile(out);
}

int16_t dwg_DxfWriteBlockRecord(dwg_Slot slot, dwg_Slot out, const dwg_Handle *block, dwg_TableRecord *record)
{
  return dwg_BlockGet(slot, block, &record->block) && dwg_DxfWriteTableRecord(out, DWG_OT_BLOCK, record);
}

int16_t dwg_DxfWriteSpaceBlock(dwg_Slot slot, dwg_Slot out, const dwg_Handle *block, const dwg_Handle *begin,
                               const dwg_Handle *end, int16_t paper, dwg_TableRecord *record,
                               dwg_EntityHeader *eh, dwg_EntityData *ed)
{
  if (!dwg_BlockGet(slot, block, &record->block)) return 0;
  char name[DWG_NAME_SIZE + 12];
  dwg__CopyText(name, sizeof name, record->block.name, sizeof record->block.name);
  dwg_DxfSetCurrentBlock(out, name, record->block.flags);
  const dwg_Handle *handles[2] = {begin, end};
  for (int i = 0; i < 2; i++) {
    eh->kind = i == 0 ? DWG_BLOCK : DWG_ENDBLK;
    dwg_ResetEntity(slot, eh, ed);
    eh->handle = *handles[i];
    if (i == 0) dwg__CopyText(ed->block.name, sizeof ed->block.name, name, (size_t)-1);
    if (paper) eh->flags |= DWG_ENT_PAPER_SPACE;
    if (!dwg_ResolveEntityNames(slot, eh, ed) || !dwg_DxfWriteEntity(out, eh, ed)) return 0;
  }
  return 1;
}

int16_t dwg_WriteDxfR13(dwg_Slot slot, dwg_Slot out, dwg_HeaderRecord *header, dwg_EntityHeader *eh,
                        dwg_EntityData *ed, dwg_TableRecord *record, int16_t negative_zero, int16_t places,
                        int16_t always_z)
{
  if (!Start(slot, out, header, 1, DWG_VERSION_R13, DWG_VERSION_R13, negative_zero, places, always_z)) return 0;
  auto written = [&](int16_t ok) { return Written(out, ok); };
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!written(dwg_DxfBeginClasses(out))) return 0;
  dwg_ClassRewind(slot);
  while (dwg_ClassNext(slot, &record->klass))
    if (!written(dwg_DxfWriteClass(out, &record->klass))) return 0;
  if (!written(dwg_DxfEndSection(out))) return 0;
  dwg_SetProgress(4);

  /* The tables, then the block records: the two space blocks first, then
  ** every block that is not deleted under the name it is written with. */
  if (!written(dwg_DxfBeginTables(out)) || !written(Tables(slot, out, record, 8, 4))) return 0;
  const dwg_SideRecord *side = dwg_SideRecords[slot];
  dwg_SideRecords[out]->controls[DWG_OT_BLOCK] = side->controls[DWG_OT_BLOCK];
  uint32_t n = dwg_BlockCount(slot);
  n = n >= 2 ? n - 2 : 0;
  if (!written(dwg_DxfBeginTable(out, DWG_OT_BLOCK, (int32_t)n)) ||
      !written(dwg_DxfWriteBlockRecord(slot, out, &side->model_space, record)) ||
      !written(dwg_DxfWriteBlockRecord(slot, out, &side->paper_space, record)))
    return 0;
  dwg_SetProgress(44);
  char spaces[2][13] = {};
  if (dwg_BlockGet(slot, &side->model_space, &record->block)) memcpy(spaces[0], record->block.name, 13);
  if (dwg_BlockGet(slot, &side->paper_space, &record->block)) memcpy(spaces[1], record->block.name, 13);
  dwg_BlockRewind(slot);
  for (uint32_t i = 0; i < n && dwg_BlockNext(slot, &record->block); i++) {
    dwg_BlockRecord *b = &record->block;
    if (b->name[DWG_BLOCK_SKIP] != 0 || memcmp(b->name, spaces[0], 13) == 0 ||
        memcmp(b->name, spaces[1], 13) == 0)
      continue;
    char name[DWG_NAME_SIZE + 12];
    BlockName(b, i, name, sizeof name);
    dwg__CopyText(b->name, sizeof b->name, name, (size_t)-1);
    if (!written(dwg_DxfWriteTableRecord(out, DWG_OT_BLOCK, record))) return 0;
  }
  if (!written(dwg_DxfEndTable(out)) || !written(dwg_DxfEndSection(out))) return 0;

  if (!written(dwg_DxfBeginBlocks(out)) ||
      !written(dwg_DxfWriteSpaceBlock(slot, out, &side->model_space, &ctx->space_entities[0],
                                      &ctx->space_entities[1], 0, record, eh, ed)) ||
      !written(dwg_DxfWriteSpaceBlock(slot, out, &side->paper_space, &ctx->space_entities[2],
                                      &ctx->space_entities[3], 1, record, eh, ed)))
    return 0;
  dwg_SetProgress(48);
  if (!written(Blocks(slot, out, record, eh, ed, 50)) || !written(dwg_DxfEndSection(out))) return 0;

  if (!Entities(slot, out, eh, ed, 75) || !written(dwg_DxfEndSection(out))) return 0;

  if (!written(dwg_DxfBeginObjects(out)) || !written(Objects(slot, out, record))) return 0;
  if (!dwg_DxfEndFile(out)) return 0;
  dwg__ClearError();
  return 1;
}
