/*
** dwg_r13file.cpp -- a drawing written as a release-13 DWG file: the save
** state made ready (the handle table, the viewport table), then the file
** in order: head and header variables, classes, the objects (BLOCK
** control, each block with its entities, the tables, the non-graphical
** objects), the object map, the trailing block, the second file header,
** the preview images, and the head written again with its locators and
** check value.
*/
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawingfile/dwg13/dwg13_int.h"

#define DWG__OBJECT_GAP 512         /* zero bytes in front of the object data */
#define DWG__TRAILER 53

/* One save: the slots, the buffers, the progress. */
typedef struct dwg__R13Run {
  dwg_Slot drawing, output;
  dwg_DrawingContext *ctx;
  dwg_R13Save *save;
  dwg_HeaderRecord *header;
  dwg_EntityHeader *entity;         /* the exchange's buffers: the entity walked */
  dwg_EntityData *data;
  dwg_TableRecord *record;
  dwg_EntityHeader *frame_header[2];  /* a block's BLOCK and ENDBLK */
  dwg_EntityData *frame_data[2];
  uint32_t written, total;
  int16_t percent;
  uint32_t anonymous;               /* anonymous blocks named so far */
} dwg__R13Run;

/* One more object written: progress in steps of 5. */
static void dwg__Step(dwg__R13Run *r)
{
  r->written++;
  if (r->total == 0) return;
  uint64_t q = (uint64_t)r->written * 100 / r->total;
  if (q > 99) q = 99;
  if (q < (uint64_t)r->percent + 5) return;
  r->percent = (int16_t)(q - q % 5);
  dwg_SetProgress(r->percent);
}

/* The current object of the object list, copied and passed: its kind,
** 0 at the end. */
static uint32_t dwg__ObjectNext(dwg_Slot slot, dwg_TableRecord *record)
{
  uint32_t kind = dwg_ObjectKind(slot);
  int16_t ok = 0;
  switch (kind) {
  case DWG_OBJ_DICTIONARY: ok = dwg_DictionaryNext(slot, &record->dictionary); break;
  case DWG_OBJ_MLINESTYLE: ok = dwg_MlineStyleNext(slot, &record->mlinestyle); break;
  case DWG_OBJ_GROUP: ok = dwg_GroupNext(slot, &record->group); break;
  case DWG_OBJ_OTHER: ok = dwg_OtherObjectNext(slot, &record->other); break;
  default: break;
  }
  return ok ? kind : 0;
}

/* ---- Preparation ------------------------------------------------------------------ */

/* The dictionaries: the first DICTIONARY of the object list and its
** entries of the two fixed names. */
static int16_t dwg__FindDictionaries(dwg__R13Run *r)
{
  dwg_R13Save *save = r->save;
  dwg_ObjectRewind(r->drawing);
  uint32_t kind;
  while ((kind = dwg__ObjectNext(r->drawing, r->record)) != 0) {
    if (kind != DWG_OBJ_DICTIONARY) continue;
    const dwg_DictionaryRecord *d = &r->record->dictionary;
    save->handles[DWG_R13_NAMED_DICT] = d->handle;
    if (d->entry_count <= 0) return 1;
    dwg_Stream *s = dwg_StreamOpenRead(d->entries);
    if (!s) {
      /* Entries that cannot be read would leave the two handles out. */
      dwg__Fail(DWG_ERR_MEMORY, -1);
      return 0;
    }
    dwg_DictionaryEntry e;
    for (int16_t i = 0; i < d->entry_count && dwg_ReadDictionaryEntry(s, &e); i++) {
      e.name[sizeof e.name - 1] = '\0';
      if (strcmp(e.name, dwg__Names.group_dict) == 0) save->handles[DWG_R13_GROUP_DICT] = e.handle;
      if (strcmp(e.name, dwg__Names.mlinestyle_dict) == 0) save->handles[DWG_R13_MLINESTYLE_DICT] = e.handle;
    }
    dwg_StreamClose(s);
    dwg__ClearError();
    return 1;
  }
  return 1;
}

/* The viewport table: entry 0 (null, null), then each VIEWPORT of paper
** space with a handle of its own for its viewport entity header; and the
** key of the current one. */
static int16_t dwg__ViewportTable(dwg__R13Run *r)
{
  dwg_R13Save *save = r->save;
  uint32_t n = dwg_ViewportHandles(r->drawing, nullptr, 0);
  std::vector<dwg_Handle> viewports(n);
  dwg_ViewportHandles(r->drawing, viewports.data(), n);
  save->viewports = (dwg_Handle(*)[2])dwg_Alloc((n + 1) * sizeof(dwg_Handle[2]));
  if (!save->viewports) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return 0;
  }
  save->viewport_count = (int32_t)n + 1;
  for (uint32_t i = 0; i < n; i++) {
    save->viewports[i + 1][0] = viewports[i];
    dwg_NextHandle(r->drawing, &save->viewports[i + 1][1]);
  }
  /* With more than one, the current one is the active VIEWPORT. */
  save->current_viewport = dwg_Handle{};
  for (uint32_t i = 0; n > 1 && i < n; i++) {
    if (dwg_EntityGet(r->drawing, r->ctx->paper_space, &viewports[i], r->entity, r->data) == DWG_VIEWPORT &&
        r->data->viewport.status == 1) {
      save->current_viewport = viewports[i];
      break;
    }
  }
  return 1;
}

/* The handle table, the viewport table, the object count. */
static int16_t dwg__Prepare(dwg__R13Run *r)
{
  dwg_R13Save *save = r->save;
  const dwg_SideRecord *side = dwg_SideRecords[r->drawing];
  save->drawing = r->drawing;
  if (!side || !dwg_MapBegin(r->output)) return 0;
  for (int i = 0; i < 10; i++) save->handles[DWG_R13_BLOCK_CONTROL + i] = side->controls[i];
  save->handles[DWG_R13_MODEL_SPACE] = side->model_space;
  save->handles[DWG_R13_PAPER_SPACE] = side->paper_space;
  save->handles[DWG_R13_BYBLOCK] = side->byblock;
  save->handles[DWG_R13_BYLAYER] = side->bylayer;
  dwg_LtypeFind(r->drawing, dwg__Names.continuous, &save->continuous);
  if (!dwg__FindDictionaries(r) || !dwg__ViewportTable(r)) return 0;
  dwg_Slot d = r->drawing;
  r->total = dwg_LayerCount(d) + dwg_StyleCount(d) + dwg_LtypeCount(d) + dwg_ViewCount(d) + dwg_UcsCount(d) +
             dwg_VportCount(d) + dwg_AppidCount(d) + dwg_DimstyleCount(d) + dwg_ObjectCount(d) +
             (uint32_t)save->viewport_count + 10;
  dwg_BlockRecord *b = &r->record->block;
  dwg_BlockRewind(d);
  while (dwg_BlockNext(d, b)) r->total += 3 + dwg_ListCount(b->entities);
  return 1;
}

/* ---- Blocks ------------------------------------------------------------------------- */

/* Fails the save for a block's entity list that is not framed: 0. */
static int16_t dwg__Unframed(void)
{
  dwg__Fail(DWG_ERR_BLOCK_FRAME, -1);
  return 0;
}

/* The BLOCK and ENDBLK entities of a space block, made: its name and the
** layer "0" (the first layer without one). */
static void dwg__SpaceFrame(dwg__R13Run *r, const dwg_BlockRecord *b, bool paper)
{
  dwg_Handle layer = {};
  dwg_LayerFind(r->drawing, dwg__Names.layer, &layer);
  for (int i = 0; i < 2; i++) {
    dwg_EntityHeader *h = r->frame_header[i];
    dwg_EntityData *d = r->frame_data[i];
    memset(h, 0, sizeof *h);
    memset(d, 0, sizeof *d);
    h->kind = i == 0 ? DWG_BLOCK : DWG_ENDBLK;
    dwg_ResetEntity(r->drawing, h, d);
    h->handle = r->ctx->space_entities[(paper ? 2 : 0) + i];
    if (!dwg_HandleIsNull(&layer)) h->layer = layer;
    if (i == 0) {
      size_t n = strnlen(b->name, sizeof d->block.name - 1);
      memcpy(d->block.name, b->name, n);
      d->block.name[n] = '\0';
    }
  }
}

/* A block's BLOCK (first) and ENDBLK (last) entities into the frame
** buffers: 1, or 0 with 209. */
static int16_t dwg__ReadFrame(dwg__R13Run *r, dwg_RecordList *list)
{
  if (dwg_ListCount(list) < 2) return dwg__Unframed();
  dwg_ListSetCurrent(list, dwg_ListLast(list));
  if (dwg_EntityListNext(list, r->frame_header[1], r->frame_data[1]) != DWG_ENDBLK) return dwg__Unframed();
  dwg_EntityListRewind(list);
  if (dwg_EntityListNext(list, r->frame_header[0], r->frame_data[0]) != DWG_BLOCK) return dwg__Unframed();
  return 1;
}

/* A name beginning with '*' that names neither space block. */
static bool dwg__Anonymous(const char *name)
{
  return name[0] == '*' && strcmp(name, dwg__Names.model_space) != 0 && strcmp(name, dwg__Names.paper_space) != 0;
}

/* The entities of a block's list from its cursor on, up to its ENDBLK
** (a block) or its end (a space block). */
static int16_t dwg__WriteBlockEntities(dwg__R13Run *r, dwg_RecordList *list, bool space)
{
  dwg_EntityKind kind;
  while ((kind = dwg_EntityListNext(list, r->entity, r->data)) != 0) {
    if (kind == DWG_ENDBLK && !space) {
      /* The block's own ENDBLK ends its list. */
      return dwg_ListCurrent(list) ? dwg__Unframed() : 1;
    }
    if (kind == DWG_BLOCK || kind == DWG_ENDBLK) return dwg__Unframed();
    if (!dwg_R13Writable(r->entity, r->data, 1)) continue;
    uint16_t mode;
    uint8_t passed;
    if (!dwg_PrepareEntityR13(r->drawing, r->output, list, r->entity, r->data, &mode) ||
        !dwg_WriteEntityR13(r->output, r->entity, r->data, mode, &passed))
      return 0;
    dwg__Step(r);
  }
  return space ? 1 : dwg__Unframed();
}

/* A block: its BLOCK_HEADER, its entities, its BLOCK and ENDBLK. */
static int16_t dwg__WriteBlock(dwg__R13Run *r, const dwg_BlockRecord *b)
{
  dwg_R13Save *save = r->save;
  dwg_BitWriter *w = &save->writer;
  bool model = dwg_HandleCompare(&b->handle, &save->handles[DWG_R13_MODEL_SPACE]) == 0;
  bool paper = dwg_HandleCompare(&b->handle, &save->handles[DWG_R13_PAPER_SPACE]) == 0;
  bool space = model || paper;
  dwg_RecordList *list = b->entities;
  w->saved_owner = b->handle;
  w->saved_owner2 = w->last_main = dwg_Handle{};
  w->in_complex = 0;
  memset(save->block_base, 0, sizeof save->block_base);
  save->block_path[0] = '\0';
  if (space) {
    dwg__SpaceFrame(r, b, paper);
    if (list) dwg_EntityListRewind(list);
  } else {
    if (!list || !dwg__ReadFrame(r, list)) return list ? 0 : dwg__Unframed();
    dwg_BlockData *frame = &r->frame_data[0]->block;
    memcpy(save->block_base, frame->base, sizeof save->block_base);
    memcpy(save->block_path, frame->path, sizeof save->block_path);
    if (dwg__Anonymous(b->name)) snprintf(frame->name, sizeof frame->name, "*U%u", ++r->anonymous);
    /* The BLOCK is prepared as the block's start; the block's entities
    ** link among themselves, from none. */
    uint16_t mode;
    if (!dwg_PrepareEntityR13(r->drawing, r->output, list, r->frame_header[0], r->frame_data[0], &mode)) return 0;
    w->last_main = dwg_Handle{};
  }
  save->block_begin = r->frame_header[0]->handle;
  save->block_end = r->frame_header[1]->handle;
  if (!dwg_WriteBlockHeader(r->output, b)) return 0;
  dwg__Step(r);
  if (list && !dwg__WriteBlockEntities(r, list, space)) return 0;
  /* The BLOCK and the ENDBLK: owned by the block, linked to nothing. */
  for (int i = 0; i < 2; i++) {
    dwg_EntityHeader *h = r->frame_header[i];
    h->kind = i == 0 ? 4 : 5;
    w->owner = b->handle;
    w->current = h->handle;
    w->previous = w->next = dwg_Handle{};
    uint8_t passed;
    if (!dwg_WriteEntityR13(r->output, h, r->frame_data[i], 0, &passed)) return 0;
    dwg__Step(r);
  }
  return 1;
}

static int16_t dwg__WriteBlocks(dwg__R13Run *r)
{
  if (!dwg_WriteBlockControl(r->drawing, r->output)) return 0;
  dwg__Step(r);
  /* The BLOCK list's cursor is the walk's own: a copy of each record. */
  dwg_BlockRecord b;
  dwg_BlockRewind(r->drawing);
  while (dwg_BlockNext(r->drawing, &b))
    if (!dwg__WriteBlock(r, &b)) return 0;
  return 1;
}

/* ---- Tables and objects ----------------------------------------------------------- */

/* One table: its control object, then each record without its skip mark. */
template <class R>
static int16_t dwg__Table(dwg__R13Run *r, R *record, uint32_t (*count)(dwg_Slot),
                          int16_t (*control)(dwg_Slot, dwg_Slot, int32_t), int16_t (*rewind)(dwg_Slot),
                          int16_t (*next)(dwg_Slot, R *), int16_t (*write)(dwg_Slot, const R *))
{
  if (!control(r->output, r->drawing, (int32_t)count(r->drawing))) return 0;
  dwg__Step(r);
  rewind(r->drawing);
  while (next(r->drawing, record)) {
    if (record->skip) continue;
    if (!write(r->output, record)) return 0;
    dwg__Step(r);
  }
  return 1;
}

static int16_t dwg__WriteTables(dwg__R13Run *r)
{
  dwg_TableRecord *t = r->record;
  if (!dwg__Table(r, &t->layer, dwg_LayerCount, dwg_WriteLayerControl, dwg_LayerRewind, dwg_LayerNext,
                  dwg_WriteLayerObject) ||
      !dwg__Table(r, &t->style, dwg_StyleCount, dwg_WriteStyleControl, dwg_StyleRewind, dwg_StyleNext,
                  dwg_WriteStyleObject) ||
      !dwg__Table(r, &t->ltype, dwg_LtypeCount, dwg_WriteLtypeControl, dwg_LtypeRewind, dwg_LtypeNext,
                  dwg_WriteLtypeObject) ||
      !dwg__Table(r, &t->view, dwg_ViewCount, dwg_WriteViewControl, dwg_ViewRewind, dwg_ViewNext,
                  dwg_WriteViewObject) ||
      !dwg__Table(r, &t->ucs, dwg_UcsCount, dwg_WriteUcsControl, dwg_UcsRewind, dwg_UcsNext, dwg_WriteUcsObject) ||
      !dwg__Table(r, &t->vport, dwg_VportCount, dwg_WriteVportControl, dwg_VportRewind, dwg_VportNext,
                  dwg_WriteVportObject) ||
      !dwg__Table(r, &t->appid, dwg_AppidCount, dwg_WriteAppidControl, dwg_AppidRewind, dwg_AppidNext,
                  dwg_WriteAppidObject) ||
      !dwg__Table(r, &t->dimstyle, dwg_DimstyleCount, dwg_WriteDimstyleControl, dwg_DimstyleRewind,
                  dwg_DimstyleNext, dwg_WriteDimstyleObject))
    return 0;
  /* The viewport entity headers: none listed without a VIEWPORT. */
  int32_t n = r->save->viewport_count;
  if (!dwg_WriteVpEntHdrControl(r->output, r->drawing, n > 1 ? n : 0)) return 0;
  for (int32_t i = 1; i < n; i++) {
    if (!dwg_WriteVpEntHdrObject(r->output, i)) return 0;
    dwg__Step(r);
  }
  return 1;
}

static int16_t dwg__WriteObjects(dwg__R13Run *r)
{
  dwg_TableRecord *t = r->record;
  dwg_ObjectRewind(r->drawing);
  uint32_t kind;
  while ((kind = dwg__ObjectNext(r->drawing, t)) != 0) {
    int16_t ok = 1;
    switch (kind) {
    case DWG_OBJ_OTHER: ok = dwg_WriteOtherObject(r->output, &t->other); break;
    case DWG_OBJ_GROUP: ok = dwg_WriteGroupObject(r->output, &t->group); break;
    case DWG_OBJ_MLINESTYLE: ok = dwg_WriteMlineStyleObject(r->output, &t->mlinestyle); break;
    case DWG_OBJ_DICTIONARY: ok = dwg_WriteDictionaryObject(r->output, &t->dictionary); break;
    default: break;
    }
    if (!ok) return 0;
    dwg__Step(r);
  }
  return 1;
}

/* ---- The file ------------------------------------------------------------------------ */

/* The output file's offset: 1 with *at, or 0 with 210. */
static int16_t dwg__Tell(dwg__R13Run *r, uint32_t *at)
{
  FILE *f = dwg_Context(r->output)->output;
  long p = f ? ftell(f) : -1;
  if (p < 0 || p > (long)INT32_MAX) {
    dwg__Fail(p > (long)INT32_MAX ? DWG_ERR_TOO_LARGE : DWG_ERR_WRITE, p);
    return 0;
  }
  *at = (uint32_t)p;
  return 1;
}

static int16_t dwg__Seek(dwg__R13Run *r, long at, int whence)
{
  FILE *f = dwg_Context(r->output)->output;
  if (f && fseek(f, at, whence) == 0) return 1;
  if (f) dwg__FailSystem(DWG_ERR_WRITE, at);
  else dwg__Fail(DWG_ERR_WRITE, at);
  return 0;
}

static int16_t dwg__WriteClasses(dwg__R13Run *r)
{
  dwg_BitsBeginSection(r->output, 0);
  dwg_ClassRewind(r->drawing);
  r->save->binary_classes[0] = r->save->binary_classes[1] = 0;
  while (dwg_ClassNext(r->drawing, &r->record->klass)) {
    const dwg_ClassRecord *k = &r->record->klass;
    for (int i = 0; i < 2; i++)
      if (strcmp(k->dxf_name, dwg_NotedClassNames[i]) == 0) r->save->binary_classes[i] = (uint16_t)k->number;
    dwg_WriteClassRecord(r->output, k);
  }
  return dwg__WriteSection(r->output, dwg__R13ClassesBegin, dwg__R13ClassesEnd, nullptr, 0,
                           &r->save->locators[DWG_LOCATOR_CLASSES]);
}

/* The object data begin here: from now on the object writer counts the
** file position itself.  1, or 0 with 210. */
static int16_t dwg__BeginObjects(dwg__R13Run *r)
{
  if (!dwg__Tell(r, &r->save->object_data)) return 0;
  r->save->next_object = r->save->object_data;
  r->save->next_known = 1;
  return 1;
}

/* The object map, the trailing block, the second header, the images. */
static int16_t dwg__WriteTrailer(dwg__R13Run *r)
{
  dwg_R13Save *save = r->save;
  uint32_t map_at, map_end;
  if (!dwg__Tell(r, &map_at)) return 0;
  /* The count of the object data is checked once against the file: an
  ** object map with wrong offsets is never written. */
  bool counted = save->next_known && save->next_object == map_at;
  save->next_known = 0;
  if (!counted) {
    dwg__Fail(DWG_ERR_WRITE, map_at);
    return 0;
  }
  int32_t entries = dwg_MapWrite(r->output);
  if (entries <= 0) {
    if (dwg_ErrorCode != DWG_ERR_WRITE && dwg_ErrorCode != DWG_ERR_MAP_DUPLICATE) dwg__Fail(DWG_ERR_MAP_WRITE, -1);
    return 0;
  }
  if (!dwg__Tell(r, &map_end)) return 0;
  save->locators[DWG_LOCATOR_MAP] = {map_at, map_end - map_at};
  save->locators[DWG_LOCATOR_TRAILER] = {map_end, DWG__TRAILER};
  uint8_t trailer[DWG__TRAILER];
  memset(trailer, 0, 4);
  for (int i = 0; i < 4; i++) trailer[4 + i] = (uint8_t)((uint32_t)(entries + 3) >> (8 * i));
  memcpy(trailer + 8, dwg__R13Trailer, sizeof dwg__R13Trailer);
  for (int i = 0; i < 4; i++) trailer[16 + i] = (uint8_t)(save->object_data >> (8 * i));
  return dwg_FileWriteBytes(r->output, trailer, DWG__TRAILER) &&
         dwg_WriteSecondHeader(r->output, &save->seed, &save->handles[DWG_R13_GROUP_DICT],
                               &save->handles[DWG_R13_MLINESTYLE_DICT]) &&
         dwg_WriteImageSection(r->drawing, r->output);
}

/* The head again, complete; the file positioned at its end and flushed. */
static int16_t dwg__FinishHead(dwg__R13Run *r)
{
  uint8_t head[63];
  dwg__R13MakeHead(r->save, r->header->dwgcodepage, head);
  if (!dwg__Seek(r, 0, SEEK_SET) || !dwg_FileWriteBytes(r->output, head, sizeof head) || !dwg__Seek(r, 0, SEEK_END))
    return 0;
  FILE *f = dwg_Context(r->output)->output;
  if (fflush(f) == 0) return 1;
  int err = errno;
  long at = ftell(f);
  errno = err;
  dwg__FailSystem(DWG_ERR_WRITE, at);
  return 0;
}

static int16_t dwg__WriteFile(dwg__R13Run *r)
{
  static const uint8_t gap[DWG__OBJECT_GAP] = {};
  uint32_t at;
  if (!dwg__Tell(r, &at)) return 0;
  if (at != 0 && !dwg__Seek(r, 0, SEEK_SET)) return 0;
  return dwg__Prepare(r) && dwg_WriteR13Header(r->drawing, r->output, r->header) && dwg__WriteClasses(r) &&
         dwg_FileWriteBytes(r->output, gap, sizeof gap) && dwg__BeginObjects(r) &&
         dwg__WriteBlocks(r) && dwg__WriteTables(r) && dwg__WriteObjects(r) && dwg__WriteTrailer(r) &&
         dwg__FinishHead(r);
}

int16_t dwg__WriteDwgR13File(dwg_Slot drawing, dwg_Slot output, dwg_HeaderRecord *header,
                             dwg_EntityHeader *entity, dwg_EntityData *data, dwg_TableRecord *record)
{
  dwg__R13Run r = {};
  r.ctx = dwg_Context(drawing);
  dwg_DrawingContext *octx = dwg_Context(output);
  if (!r.ctx || !octx || !octx->output || !header || !entity || !data || !record) {
    dwg__Fail(DWG_ERR_WRITE, -1);
    return 0;
  }
  if (!dwg_R13Start(output)) return 0;
  r.drawing = drawing;
  r.output = output;
  r.save = octx->r13;
  r.header = header;
  r.entity = entity;
  r.data = data;
  r.record = record;
  for (int i = 0; i < 2; i++) {
    r.frame_header[i] = (dwg_EntityHeader *)dwg_Alloc(sizeof(dwg_EntityHeader));
    r.frame_data[i] = (dwg_EntityData *)dwg_Alloc(sizeof(dwg_EntityData));
  }
  /* The handles the save takes go back to the drawing afterwards. */
  dwg_Handle next = r.ctx->next_handle;
  int16_t ok = 0;
  if (!r.frame_header[0] || !r.frame_header[1] || !r.frame_data[0] || !r.frame_data[1])
    dwg__Fail(DWG_ERR_MEMORY, -1);
  else
    ok = dwg__WriteFile(&r);
  r.ctx->next_handle = next;
  for (int i = 0; i < 2; i++) {
    dwg_Free(r.frame_header[i]);
    dwg_Free(r.frame_data[i]);
  }
  dwg_R13End(output);
  if (ok) {
    dwg__ClearError();
    dwg_SetProgress(100);
  }
  return ok;
}

int16_t dwg_WriteDwgR13(dwg_Slot drawing, dwg_Slot output, dwg_HeaderRecord *header,
                        dwg_EntityHeader *entity, dwg_EntityData *data, dwg_TableRecord *record)
{
  if (!dwg__WriteDwgR13File(drawing, output, header, entity, data, record)) return 0;
  return dwg_CloseOutput(output, 1);
}
