/*
** dwg_slot.cpp -- drawing slots and new drawings: taking a slot with its
** empty lists and side record, the default header and the default table
** records every drawing has, the current-object references, and the
** header's copies in and out.
*/
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"

// Makes one list for each index up to DWG_LISTS. When one fails, dwg_FreeListHeaders runs over the
// whole array, so the entries not reached yet must already be null when this is called.
int16_t dwg__CreateLists(dwg_DrawingContext *ctx)
{
  for (int i = 0; i < DWG_LISTS; i++) {
    ctx->lists[i] = dwg_ListNew();
    if (!ctx->lists[i]) {
      dwg_FreeListHeaders(ctx);
      return 0;
    }
  }
  return 1;
}

// Frees the list objects alone and does not walk their nodes, so it suits lists that are still
// empty. Each pointer is cleared, so the context keeps no stale address.
int16_t dwg_FreeListHeaders(dwg_DrawingContext *ctx)
{
  for (int i = 0; i < DWG_LISTS; i++) {
    dwg_MemFree(ctx->lists[i]);
    ctx->lists[i] = nullptr;
  }
  return 1;
}

dwg_Slot dwg__AllocSlot(void)
{
  // The error code is set ahead of the work, so each early return below already carries it;
  // dwg__ClearError removes it once the slot is complete.
  dwg_ErrorCode = DWG_ERR_NO_SLOT;
  if (!dwg_State) return 0;
  // The search starts at 1 because 0 is the failure result. The highest slot it can give is
  // DWG_SLOTS - 1.
  dwg_Slot slot = 1;
  while (slot < DWG_SLOTS && dwg_Slots[slot]) slot++;
  if (slot >= DWG_SLOTS) return 0;
  auto *ctx = (dwg_DrawingContext *)dwg_Alloc(sizeof(dwg_DrawingContext));
  if (!ctx) return 0;
  // -1 lies outside the version codes 0 to 5 that dwg_SaveDrawing accepts, so it cannot be taken
  // for a chosen version.
  ctx->version = -1;
  if (!dwg__CreateLists(ctx)) {
    dwg_Free(ctx);
    return 0;
  }
  dwg_ErrorCode = DWG_ERR_MEMORY;
  auto *side = (dwg_SideRecord *)dwg_Alloc(sizeof(dwg_SideRecord));
  if (!side) {
    dwg_FreeListHeaders(ctx);
    dwg_Free(ctx);
    return 0;
  }
  // The slot is filled only after every allocation has succeeded, so the failure paths above have
  // no table entry to undo. The calls below that take the slot number need it filled first.
  dwg_Slots[slot] = ctx;
  dwg_SideRecords[slot] = side;
  ctx->close_after_read = 1;
  ctx->reserved_ltypes[0] = ctx->reserved_ltypes[1] = -1;
  dwg_ResetTableRefCaches(slot);
  dwg__ClearError();
  dwg_IndexReset(slot);
  return slot;
}


// Hands out a copy of the whole header: changes to it reach the drawing only through
// dwg_SetHeader. With no context or header it returns 0 and leaves the record untouched.
int16_t dwg_GetHeader(dwg_Slot slot, dwg_HeaderRecord *record)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->header) return 0;
  *record = *ctx->header;
  return 1;
}

// Replaces every field, so a copy taken too early would wipe out changes made since. Take a fresh
// copy, edit it and set it back, as dwg_NewDrawing does.
int16_t dwg_SetHeader(dwg_Slot slot, const dwg_HeaderRecord *record)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !ctx->header) return 0;
  *ctx->header = *record;
  return 1;
}

// Sets the drawing's counter and the header's seed to the same value. It must run before the first
// handle is drawn, or handles already given could be given again.
void dwg_ResetHandles(dwg_Slot slot, dwg_HeaderRecord *header)
{
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx || !dwg_State) return;
  ctx->next_handle = dwg_State->handle_seed;
  header->handseed = dwg_State->handle_seed;
  header->handling = 1;
}

/* The own handle of the first record of a list, zero for an empty list. */
static dwg_Handle dwg__FirstHandle(dwg_Slot slot, int list)
{
  dwg_ListNode *first = dwg_ListFirst(dwg__List(slot, list));
  dwg_Handle h{};
  // Record types keep their handle at different offsets, so the place comes from the table's
  // description.
  if (first) memcpy(&h, (uint8_t *)DWG__RECORD(first) + dwg__Tables[list].handle, sizeof h);
  return h;
}

// Whatever record stands first in a list becomes the current one, so the order of insertion
// matters. CONTINUOUS goes in at the head and the two special linetypes at the tail, which makes
// CONTINUOUS the current linetype of a new drawing.
int16_t dwg__SetCurrentRefs(dwg_Slot slot, dwg_HeaderRecord *header)
{
  header->textstyle = header->dimtxsty = dwg__FirstHandle(slot, DWG_LIST_STYLE);
  header->clayer = dwg__FirstHandle(slot, DWG_LIST_LAYER);
  header->celtype = dwg__FirstHandle(slot, DWG_LIST_LTYPE);
  header->dimstyle = dwg__FirstHandle(slot, DWG_LIST_DIMSTYLE);
  header->ucsname = header->pucsname = dwg_Handle{};
  return 1;
}

/* ---- The default records ------------------------------------------------------ */

void dwg__LtypeRecordDefaults(dwg_LtypeRecord *record) { dwg_LtypeDefaults(record); }

// The field must be a true array: with a pointer, sizeof would give the pointer's size as the
// limit.
#define DWG__NAME(field, text) dwg__CopyText(field, sizeof field, text, (size_t)-1)

dwg_ListNode *dwg__AddNamedLtype(dwg_Slot slot, const char *name, const dwg_Handle *handle,
                                 dwg_RecordList *list)
{
  (void)list;
  dwg_LtypeRecord *r = (dwg_LtypeRecord *)dwg_Alloc(sizeof *r);
  if (!r) return nullptr;
  dwg__LtypeRecordDefaults(r);
  DWG__NAME(r->name, name);
  r->handle = *handle;
  dwg_ListNode *node = dwg__AddRecord(slot, &dwg__Tables[DWG_LIST_LTYPE], r, DWG_AT_TAIL, nullptr);
  dwg_Free(r);
  return node;
}

int16_t dwg__AddSpecialLtypes(dwg_Slot slot)
{
  dwg_SideRecord *side = dwg_SideRecords[slot];
  dwg_RecordList *list = dwg__List(slot, DWG_LIST_LTYPE);
  // The handle is kept in the side record as well as in the linetype record, so both name the same
  // object.
  dwg_NextHandle(slot, &side->byblock);
  if (!dwg__AddNamedLtype(slot, dwg__Names.byblock, &side->byblock, list)) return 0;
  dwg_NextHandle(slot, &side->bylayer);
  return dwg__AddNamedLtype(slot, dwg__Names.bylayer, &side->bylayer, list) ? 1 : 0;
}

/* Adds a record at the head of its list under a new handle. */
static int16_t dwg__AddAtHead(dwg_Slot slot, int list, void *record)
{
  const dwg__TableInfo *t = &dwg__Tables[list];
  dwg_Handle h;
  // The handle has to be in the record before it is added. It is used up even if the add then
  // fails.
  dwg_NextHandle(slot, &h);
  memcpy((uint8_t *)record + t->handle, &h, sizeof h);
  return dwg__AddRecord(slot, t, record, DWG_AT_HEAD, nullptr) ? 1 : 0;
}

int16_t dwg__AddContinuousLtype(dwg_Slot slot)
{
  dwg_LtypeRecord *r = (dwg_LtypeRecord *)dwg_Alloc(sizeof *r);
  if (!r) return 0;
  dwg__LtypeRecordDefaults(r);
  DWG__NAME(r->name, dwg__Names.continuous);
  DWG__NAME(r->description, dwg__Names.continuous_text);
  int16_t done = dwg__AddAtHead(slot, DWG_LIST_LTYPE, r);
  dwg_Free(r);
  return done;
}

int16_t dwg__AddDefaultLayer(dwg_Slot slot)
{
  dwg_LayerRecord r;
  dwg_LayerDefaults(slot, &r);
  DWG__NAME(r.name, dwg__Names.layer);
  return dwg__AddAtHead(slot, DWG_LIST_LAYER, &r);
}

int16_t dwg__AddActiveVport(dwg_Slot slot)
{
  dwg_HeaderRecord *copy = (dwg_HeaderRecord *)dwg_Alloc(sizeof *copy);
  if (!copy) {
    dwg_ErrorCode = DWG_ERR_WORK_RECORD;
    return 0;
  }
  // The header must exist by now; dwg_NewDrawing installs it before running the steps. The
  // viewport then starts with the same target, clipping, lens and twist as the header.
  dwg_GetHeader(slot, copy);
  dwg_VportRecord r;
  dwg_VportDefaults(&r);
  DWG__NAME(r.name, dwg__Names.vport);
  memcpy(r.target, copy->view_target, sizeof r.target);
  r.back_clip = copy->back_clip;
  r.front_clip = copy->front_clip;
  r.lens_length = copy->lens_length;
  r.twist = copy->view_twist;
  dwg_Free(copy);
  return dwg__AddAtHead(slot, DWG_LIST_VPORT, &r);
}

int16_t dwg__AddDefaultAppid(dwg_Slot slot)
{
  dwg_AppidRecord r;
  dwg_AppidDefaults(&r);
  DWG__NAME(r.name, dwg__Names.appid);
  return dwg__AddAtHead(slot, DWG_LIST_APPID, &r);
}

int16_t dwg__AddStandardStyle(dwg_Slot slot)
{
  dwg_StyleRecord r;
  dwg_StyleDefaults(&r);
  DWG__NAME(r.name, dwg__Names.standard);
  DWG__NAME(r.font, dwg__Names.font);
  return dwg__AddAtHead(slot, DWG_LIST_STYLE, &r);
}

int16_t dwg__AddStandardDimstyle(dwg_Slot slot)
{
  dwg_DimstyleRecord r;
  dwg_DimstyleDefaults(slot, &r);
  DWG__NAME(r.name, dwg__Names.standard);
  return dwg__AddAtHead(slot, DWG_LIST_DIMSTYLE, &r);
}

/* ---- A new drawing --------------------------------------------------------------- */

dwg_Slot dwg_NewDrawing(void)
{
  dwg__ClearError();
  dwg_Slot slot = dwg__AllocSlot();
  if (!slot) return 0;
  dwg_DrawingContext *ctx = dwg_Slots[slot];
  dwg_HeaderRecord *work = (dwg_HeaderRecord *)dwg_Alloc(sizeof *work);
  int16_t ok = work != nullptr;
  if (!ok) dwg_ErrorCode = DWG_ERR_WORK_RECORD;
  if (ok) {
    dwg_HeaderDefaults(work);
    dwg_ResetHandles(slot, work);
    // These handles and those of the space entities are drawn before any table record gets one, so
    // changing the order changes the handle numbers of every new drawing.
    dwg_AssignSpecialHandles(slot);
    for (dwg_Handle &h : ctx->space_entities) dwg_NextHandle(slot, &h);
    ctx->header = (dwg_HeaderRecord *)dwg_Alloc(sizeof(dwg_HeaderRecord));
    ok = ctx->header != nullptr;
    if (!ok) dwg_ErrorCode = DWG_ERR_WORK_RECORD;
  }
  if (ok) {
    *ctx->header = *work;
    // Each step runs only if all before it succeeded. The order also settles which handle each
    // default record receives.
    int16_t (*const steps[])(dwg_Slot) = {
        dwg__AddSpecialLtypes, dwg__AddContinuousLtype, dwg__AddDefaultLayer,
        dwg__AddActiveVport,   dwg__AddDefaultAppid,    dwg__AddStandardStyle,
        dwg__AddStandardDimstyle,
    };
    for (auto step : steps)
      if (ok) ok = step(slot);
  }
  if (ok) {
    dwg_GetHeader(slot, work);
    ok = dwg_CreateStandardObjects(slot, work);
    if (ok) dwg_SetHeader(slot, work);
  }
  if (ok) {
    dwg_SideRecord *side = dwg_SideRecords[slot];
    side->model_space = side->paper_space = dwg_Handle{};
    ok = dwg_CreateSpaceBlocks(slot, &side->model_space, &side->paper_space);
  }
  if (ok) {
    // The current references are set last, once the default records exist, and on a fresh copy so
    // that header changes made by the calls above are kept.
    dwg_GetHeader(slot, work);
    dwg__SetCurrentRefs(slot, work);
    dwg_SetHeader(slot, work);
  }
  dwg_Free(work);
  if (ok) return slot;
  /* A failed drawing gives everything back, its slot included, and keeps
  ** the error code of the step that failed; a step that ran out of memory
  ** without a code of its own reports 7. */
  int32_t code = dwg_ErrorCode ? dwg_ErrorCode : DWG_ERR_MEMORY;
  dwg_CloseDrawing(slot);
  // Restored after the close, so the caller sees the failed step's code whatever closing left
  // there.
  dwg_ErrorCode = code;
  return 0;
}
