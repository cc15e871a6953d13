/*
** dwg_open.cpp -- opening a drawing file: the slot, the file through the
** page cache, its kind and version from its first bytes, the reading
** callbacks, then the reading phases in their fixed order with progress
** for the host.  A phase that fails leaves its number in dwg_ErrorCode
** (and dwg_ErrorOffset the file offset of the read that failed) and
** everything built so far is freed.  Also the dispatch through which the
** phases call the reading callbacks.
*/
#include <cstring>

#include "drawingfile/read/dwg_open_int.h"

/* Bytes of the head that decide a file's kind and version. */
#define DWG__HEAD_BYTES 2000

dwg_OpenState *dwg__Opening(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  return ctx ? ctx->opening : nullptr;
}

const dwg_AnyFunc *dwg_InitDwgReaders(void)
{
  if (!dwg_State) return nullptr;
  memcpy(dwg_State->read_callbacks_dwg, dwg_DwgReaders, sizeof dwg_DwgReaders);
  return dwg_State->read_callbacks_dwg;
}

/* ---- Dispatch ------------------------------------------------------------------- */

static dwg_AnyFunc dwg__Entry(dwg_Slot slot, int n)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->callbacks || n <= 0 || n >= DWG_CALLBACKS) return nullptr;
  return ctx->callbacks[n];
}

int16_t dwg__CallEntry(dwg_Slot slot, int n)
{
  dwg_AnyFunc f = dwg__Entry(slot, n);
  return f ? reinterpret_cast<int16_t (*)(dwg_Slot)>(f)(slot) : 0;
}

int16_t dwg__CallBufferEntry(dwg_Slot slot, int n, void *buffer)
{
  dwg_AnyFunc f = dwg__Entry(slot, n);
  return f ? reinterpret_cast<int16_t (*)(dwg_Slot, void *)>(f)(slot, buffer) : 0;
}

int16_t dwg__CallRecordEntry(dwg_Slot slot, int n, void *record, uint8_t *has_xdata)
{
  *has_xdata = 0;
  dwg_AnyFunc f = dwg__Entry(slot, n);
  return f ? reinterpret_cast<int16_t (*)(dwg_Slot, void *, uint8_t *)>(f)(slot, record, has_xdata) : 0;
}

dwg_EntityKind dwg__CallEntityEntry(dwg_Slot slot, dwg_EntityHeader *header, dwg_EntityData *data,
                                    uint8_t *has_xdata)
{
  *has_xdata = 0;
  dwg_AnyFunc f = dwg__Entry(slot, 8);
  using Read = dwg_EntityKind (*)(dwg_Slot, dwg_EntityHeader *, dwg_EntityData *, uint8_t *);
  return f ? reinterpret_cast<Read>(f)(slot, header, data, has_xdata) : 0;
}

uint16_t dwg__CallObjectKind(dwg_Slot slot)
{
  dwg_AnyFunc f = dwg__Entry(slot, 1);
  return f ? reinterpret_cast<uint16_t (*)(dwg_Slot)>(f)(slot) : 0;
}

int16_t dwg__CallReaderA(dwg_Slot slot) { return dwg__CallEntry(slot, 24); }
int16_t dwg__CallReaderB(dwg_Slot slot) { return dwg__CallEntry(slot, 25); }

/* ---- Kind and version ------------------------------------------------------------ */

int16_t dwg__FindMarker(const uint8_t *head, int16_t n, const char *marker)
{
  size_t l = strlen(marker);
  if (n < 0 || (size_t)n < l) return 0;
  for (size_t at = 0; at + l <= (size_t)n; at++)
    if (memcmp(head + at, marker, l) == 0) return 1;
  return 0;
}

dwg_VersionCode dwg__HeadVersion(const uint8_t *head, int16_t n)
{
  /* A DWG file is known by its first six bytes alone: bytes inside it
  ** are never taken for a mark. */
  if (n >= 4 && memcmp(head, dwg__DwgMark, 4) == 0) {
    char mark[7] = {0};
    memcpy(mark, head, n < 6 ? (size_t)n : 6);
    return dwg_VersionIndex(mark);
  }
  for (int16_t code = 0; code < DWG_VERSIONS; code++)
    if (dwg__FindMarker(head, n, dwg__VersionMarks[code])) return code;
  return -1;
}

void dwg__SetHandleFlags(dwg_DrawingContext *ctx)
{
  int16_t v = ctx->version;
  uint8_t s = ctx->seed_present;
  if (v >= 4) {
    ctx->assign_entity_handles = ctx->assign_block_handles = s ? 0 : 1;
  } else if (v == 3) {
    ctx->assign_block_handles = 1;
    ctx->assign_entity_handles = s ? 0 : 1;
  } else {
    ctx->assign_entity_handles = ctx->assign_block_handles = 1;
  }
}

void dwg__ReportReadProgress(int16_t percent)
{
  if (dwg_State && dwg_State->read_progress) dwg_State->read_progress(percent);
}

void dwg__RaiseNextHandle(dwg_Slot slot, const dwg_Handle *h)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || dwg_HandleCompare(h, &ctx->next_handle) < 0) return;
  ctx->next_handle = *h;
  dwg_HandleIncrement(&ctx->next_handle);
}

/* ---- The open ------------------------------------------------------------------------ */

static void dwg__FreeOpening(dwg_DrawingContext *ctx)
{
  /* What the open did not tell of the objects whose check values
  ** disagree, they were read as they stand. */
  dwg__TellBadChecksLeft(ctx);
  dwg_OpenState *o = ctx->opening;
  if (!o) return;
  /* The buffers' streams belong to the entities stored. */
  dwg_Free(o->header);
  dwg_Free(o->data);
  dwg_Free(o->work);
  for (dwg__Places &p : o->places) dwg_Free(p.at);
  dwg_Free(o->viewports);
  dwg_Free(o->erased);
  dwg_Free(o);
  ctx->opening = nullptr;
}

/* An open that failed: everything it built is freed, the slot with it;
** the error is code with the offset of the read that failed. */
static dwg_Slot dwg__OpenFailed(dwg_Slot slot, int32_t code)
{
  int64_t offset = dwg_ErrorOffset;
  char detail[DWG_FAIL_DETAIL];
  memcpy(detail, dwg_State->fail_detail, sizeof detail);
  dwg_DrawingContext *ctx = dwg_Context(slot);
  dwg__EndTable(slot);
  dwg__XdataRefsFree(slot);
  if (ctx) dwg__FreeOpening(ctx);
  dwg_State->bits = nullptr;
  dwg_CloseDrawing(slot);
  dwg_ErrorCode = code;
  dwg_ErrorOffset = offset;
  memcpy(dwg_State->fail_detail, detail, sizeof detail);
  return 0;
}

/* The kind of the file from its head, its version and first bytes noted:
** 0 when the file is a DWG of a known version, else the error. */
static int32_t dwg__Classify(dwg_DrawingContext *ctx)
{
  dwg_FileEntry *f = ctx->file;
  auto *head = (uint8_t *)dwg_Alloc(DWG__HEAD_BYTES);
  if (!head) return 4;
  int32_t n = f->length < DWG__HEAD_BYTES ? f->length : DWG__HEAD_BYTES;
  dwg_FileSeek(f, 0, 0);
  dwg_FileRead(head, 1, n, f);
  if (f->eof && dwg_ErrorCode == DWG_ERR_READ) {
    dwg_Free(head);
    return 4;
  }
  memcpy(dwg_State->file_mark, head, n < 6 ? (size_t)n : 6);
  ctx->file_kind = 0;
  /* A DWG file of a release before the AC10nn marks is still a DWG file,
  ** of a version this library does not read. */
  int16_t order;
  if (dwg_ReleaseOfMark(dwg_State->file_mark, &order) && order < 0) {
    dwg_Free(head);
    ctx->version = -1;
    return DWG_ERR_VERSION;
  }
  if (n < 4 || memcmp(head, dwg__DwgMark, 4) != 0) {
    ctx->file_kind = 1;
    size_t sentinel = strlen(dwg__BinaryDxfSentinel);
    if ((size_t)n >= sentinel && memcmp(head, dwg__BinaryDxfSentinel, sentinel) == 0) ctx->file_kind = 2;
  }
  ctx->version = dwg__HeadVersion(head, (int16_t)n);
  int16_t marker = dwg__FindMarker(head, (int16_t)n, dwg__DxfMarker);
  dwg_Free(head);
  if (ctx->file_kind != 0) return marker ? DWG_ERR_DXF_INPUT : 5;
  return ctx->version < 0 ? DWG_ERR_VERSION : 0;
}

/* The drawing's next handle: the file's seed, raised above the highest
** handle of a release-13 file's object map (a seed at or below a handle
** of the file would give the records the open adds that handle again). */
static void dwg__FirstNextHandle(dwg_Slot slot, dwg_DrawingContext *ctx)
{
  ctx->next_handle = ctx->seed_present ? ctx->file_seed : dwg_State->handle_seed;
  if (ctx->version >= DWG_VERSION_R13 && ctx->map.count > 0)
    dwg__RaiseNextHandle(slot, &ctx->map.records[ctx->map.count - 1].handle);
}

/* The current multiline style of a DXF file; this library opens no DXF. */
static int16_t dwg__HeaderMlineStylePhase(dwg_Slot slot)
{
  (void)slot;
  return 1;
}

int16_t dwg__CreateStandardObjectsPhase(dwg_Slot slot)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (ctx->version >= DWG_VERSION_R13) return 1;
  return dwg_CreateStandardObjects(slot, ctx->opening->work);
}

typedef struct dwg__Phase {
  int16_t code;                     /* dwg_ErrorCode when it fails */
  int16_t progress;                 /* reported before it, -1 none */
  int16_t (*run)(dwg_Slot slot);
} dwg__Phase;

static const dwg__Phase dwg__Phases[] = {
    {45, 4, dwg__ReadLtypeTable},       {46, 8, dwg__ReadLayerTable},
    {47, 12, dwg__ReadClassTable},      {48, 16, dwg__ReadVportTable},
    {49, 20, dwg__ReadUcsTable},        {50, 24, dwg__ReadAppidTable},
    {51, 28, dwg__ReadViewTable},       {52, 32, dwg__ReadStyleTable},
    {53, 36, dwg__ReadDimstyleTable},   {54, 40, dwg__ReadBlockTable},
    {55, 46, dwg__ReadEntitySection},   {56, -1, dwg__ReadBlockEntities},
    {56, -1, dwg__SettleLedger},
    {57, -1, dwg__ReadObjects},         {71, 96, dwg__ReadViewportEntities},
    {131, -1, dwg__ResolveHeaderRefs},  {132, -1, dwg__HeaderMlineStylePhase},
    {133, -1, dwg__CreateStandardObjectsPhase},
};

dwg_Slot dwg_OpenDrawing(const char *path, uint8_t close_after_read)
{
  dwg__ClearError();
  if (!dwg_State) {
    dwg_ErrorCode = DWG_ERR_NO_SLOT;
    return 0;
  }
  dwg_State->read_continue = 1;
  dwg_State->open_cause = 0;
  dwg_State->misplaced = dwg_Misplaced{};
  dwg_State->head_file_length = dwg_State->head_extent = 0;
  memset(dwg_State->file_mark, 0, sizeof dwg_State->file_mark);
  dwg_Slot slot = dwg__AllocSlot();
  if (!slot) return 0;
  dwg_DrawingContext *ctx = dwg_Slots[slot];
  auto *o = (dwg_OpenState *)dwg_Alloc(sizeof(dwg_OpenState));
  ctx->opening = o;
  if (o) {
    o->work = (dwg_HeaderRecord *)dwg_Alloc(sizeof(dwg_HeaderRecord));
    o->header = (dwg_EntityHeader *)dwg_Alloc(sizeof(dwg_EntityHeader));
    o->data = (dwg_EntityData *)dwg_Alloc(sizeof(dwg_EntityData));
  }
  if (!o || !o->work || !o->header || !o->data) return dwg__OpenFailed(slot, DWG_ERR_WORK_RECORD);
  /* The file stays behind the drawing until the open has ended. */
  ctx->close_after_read = 0;
  ctx->file = path ? dwg_FileOpen(path, "rb") : nullptr;
  if (!ctx->file) return dwg__OpenFailed(slot, DWG_ERR_OPEN);
  ctx->callbacks = dwg_State->read_callbacks_dwg;
  int32_t code = dwg__Classify(ctx);
  if (code) return dwg__OpenFailed(slot, code);

  dwg__ClearError();
  dwg_FileSeek(ctx->file, 0, 0);
  if (!dwg__CallEntry(slot, 10)) {
    /* A head whose areas disagree says which, behind the head's code. */
    if (dwg_ErrorCode == DWG_ERR_HEAD_AREAS) dwg_State->open_cause = dwg_ErrorCode;
    return dwg__OpenFailed(slot, dwg_ErrorCode == DWG_ERR_VERSION || dwg_ErrorCode == DWG_ERR_MARK_LAYOUT ||
                                         dwg_ErrorCode == DWG_ERR_MISPLACED
                                     ? dwg_ErrorCode
                                     : 22);
  }
  dwg__SetHandleFlags(ctx);
  dwg__ReportReadProgress(0);
  dwg__FirstNextHandle(slot, ctx);
  o->first_made = ctx->next_handle;
  if (ctx->version < DWG_VERSION_R13) dwg_AssignSpecialHandles(slot);

  for (const dwg__Phase &p : dwg__Phases) {
    if (!dwg_State->read_continue) break;
    if (p.progress >= 0) dwg__ReportReadProgress(p.progress);
    if (p.code == 131) dwg_GetHeader(slot, o->work);
    dwg__ClearError();
    if (p.run(slot)) continue;
    /* The phase's number, but for the failures that have codes of their
    ** own: an entity or extended data that cannot be stored, a work
    ** record that cannot be had. */
    code = dwg_ErrorCode == DWG_ERR_ENTITY_STORE || dwg_ErrorCode == DWG_ERR_WORK_RECORD ? dwg_ErrorCode : p.code;
    dwg_State->open_cause = dwg_ErrorCode;
    return dwg__OpenFailed(slot, code);
  }

  dwg__EndTable(slot);
  if (!dwg_State->read_continue) dwg_GetHeader(slot, o->work);
  dwg_SetHeader(slot, o->work);
  if (close_after_read == 1) {
    dwg_FileClose(ctx->file);
    ctx->file = nullptr;
    ctx->close_after_read = 1;
  }
  dwg__ClearError();
  dwg__ResolveXdataRefs(slot);
  dwg__ReportReadProgress(100);
  dwg__FreeOpening(ctx);
  dwg_State->bits = nullptr;
  return slot;
}
