/*
** dwgx_write.cpp -- the DWG save driver: the work buffers, the library
** started with the save side's code-page hooks, a new drawing filled from
** the drawing database, and everything given back at the end.
**
** The library is started for one save and stopped at its end; the drawing
** lives from its creation to the end.  Every library call that leaves an
** error code is reported (DWGW_LIBRARY_ERROR) and the save goes on; a
** failed step ends it.
*/
#include <cstdlib>
#include <cstring>

#include "dwg/dwgx_int.h"

dwgx_WriteState dwgx_Save;

static void *dwgx__Calloc(size_t size) { return calloc(1, size); }
void *(*dwgx__Alloc)(size_t size) = dwgx__Calloc;

int16_t dwgx__VersionCode(int32_t version)
{
  switch (version) {
  case 9: return 2;
  case 10: return 3;
  case 11: case 12: return 4;
  default: return DWG_VERSION_R13;
  }
}

/* The five buffers, each or none. */
static int dwgx__AllocBuffers(void)
{
  dwgx_WriteState &w = dwgx_Save;
  return (w.header = (dwg_HeaderRecord *)dwgx__Alloc(sizeof *w.header)) &&
         (w.ent = (dwg_EntityHeader *)dwgx__Alloc(sizeof *w.ent)) &&
         (w.data = (dwg_EntityData *)dwgx__Alloc(sizeof *w.data)) &&
         (w.record = (dwg_TableRecord *)dwgx__Alloc(sizeof *w.record)) &&
         (w.item = (dwg_XdataItem *)dwgx__Alloc(sizeof *w.item));
}

void dwgx__FreeBuffers(dwg_HeaderRecord **header, dwg_EntityHeader **ent, dwg_EntityData **data,
                       dwg_TableRecord **record, dwg_XdataItem **item)
{
  free(*header);
  free(*ent);
  free(*data);
  free(*record);
  free(*item);
  *header = nullptr;
  *ent = nullptr;
  *data = nullptr;
  *record = nullptr;
  *item = nullptr;
}

/* What the library leaves out of a file or cuts, each kind once a save. */
static uint8_t dwgx__Noticed[256];

static void dwgx__Notice(int16_t notice)
{
  static const struct { int16_t notice; const char *text; } texts[] = {
    {DWG_NOTICE_SHAPE_UNRESOLVED, "a SHAPE whose shape no shape file holds is left out"},
    {DWG_NOTICE_XDATA_DROPPED, "extended data an object cannot carry is left out"},
    {DWG_NOTICE_NO_R13_TYPE, "an entity kind without a release-13 form is left out"},
    {DWG_NOTICE_KIND_REFUSED, "an entity kind this release cannot hold is left out"},
    {DWG_NOTICE_TOO_LONG, "a record or its extended data too long for the file is left out"},
    {DWG_NOTICE_NAME_CUT, "a font name longer than its room is cut"},
    {DWG_NOTICE_LTYPE_CUT, "line-type elements beyond the record's room are left out"},
    {DWG_NOTICE_XDATA_ITEM, "an extended-data item that names no record is left out"},
  };
  if (notice >= 0 && notice < 256) {
    if (dwgx__Noticed[notice]) return;
    dwgx__Noticed[notice] = 1;
  }
  for (const auto &t : texts)
    if (t.notice == notice) {
      dwgx__Post(MSG_WARNING, DWGW_LIBRARY_NOTICE, t.text);
      return;
    }
  char text[48];
  snprintf(text, sizeof text, "notice %d", notice);
  dwgx__Post(MSG_WARNING, DWGW_LIBRARY_NOTICE, text);
}

/* The library with the hooks over the code-page tables: 1, or 0. */
static int dwgx__StartLibrary(void)
{
  dwg_ErrorCode = 0;
  dwg_SetOpenHook(dwgx__CodePageOpenW);
  dwgx__CheckLibrary();
  dwg_SetCloseHook(dwgx__CodePageCloseW);
  dwgx__CheckLibrary();
  dwg_SetReadByteHook(dwgx__CodePageReadByteW);
  dwgx__CheckLibrary();
  dwg_SetReadBlockHook(dwgx__CodePageReadBlockW);
  dwgx__CheckLibrary();
  if (!dwg_Init(16, 4096, 4096, 1024, 4096, &dwgx_Save.sides, nullptr, 1)) {
    dwgx__CheckLibrary();
    return 0;
  }
  dwgx_Save.started = 1;
  memset(dwgx__Noticed, 0, sizeof dwgx__Noticed);
  dwg_SetNoticeHook(dwgx__Notice);
  /* Tables that came short would convert texts wrongly. */
  if (dwgx__CodePageOverrunW) {
    dwgx__Post(MSG_ERROR, DWGW_CODEPAGE_DATA);
    return 0;
  }
  return 1;
}

MSG_ID dwgx__BeginSave(const char *path)
{
  dwgx_WriteState &w = dwgx_Save;
  memset(&w, 0, sizeof w);
  w.owner_paper = -1;
  w.path = path ? path : "";
  w.model = mda_GetCurrentModel();
  MDA_MODEL_INFO info;
  memset(&info, 0, sizeof info);
  if (mda_GetModelInfo(w.model, &info) != 0) msg_DiscardPending();
  const txl_DrawingHeaderBlock *hb = info.user_block ? (const txl_DrawingHeaderBlock *)info.user_block
                                                     : txl_CurrentDrawingHeader;
  w.version = hb ? hb->version : 13;
  w.header_rec = hb ? hb->header : MDA_NULL_PTR;
  if (!dwgx__AllocBuffers()) return dwgx__Post(MSG_ERROR, DWGW_NO_WORK_MEMORY, w.path);
  if (!dwgx__StartLibrary()) return dwgx__Post(MSG_ERROR, DWGW_LIBRARY_START, w.path);
  dwg_HeaderDefaults(w.header);
  w.version_code = dwgx__VersionCode(w.version);
  w.slot = dwg_NewDrawing();
  if (w.slot == 0) {
    dwgx__CheckLibrary();
    return dwgx__Post(MSG_ERROR, DWGW_LIBRARY_START, w.path);
  }
  const dwg_SideRecord *side = w.sides ? w.sides[w.slot] : nullptr;
  if (side) {
    w.model_space = dwg_FindBlockEntities(w.slot, &side->model_space);
    dwgx__CheckLibrary();
    w.paper_space = dwg_FindBlockEntities(w.slot, &side->paper_space);
    dwgx__CheckLibrary();
  }
  memset(&w.zero, 0, sizeof w.zero);
  dwgx__CheckLibrary();
  mda_SetCurrentModel(w.model);
  MSG_ID st = mda__CreatePtrMap(MDA_PTRMAP_ZERO, (int)sizeof(dwgx_HandleSlot), &w.handles);
  if (!st) st = mda__CreatePtrMap(MDA_PTRMAP_ZERO, 4, &w.written);
  if (!st) st = mda_CreateEntityList(0, DWGX_CHAINS, &w.chains);
  if (!st) st = dwgx__SortRecords();
  if (!st) st = dwgx_WriteEntities();
  if (st) return st;
  dwg_NextHandle(w.slot, &w.header->handseed);
  dwgx__CheckLibrary();
  dwgx__FillHeaderRefs();
  dwg_SetHeader(w.slot, w.header);
  dwgx__CheckLibrary();
  return 0;
}

MSG_ID dwgx__EndSave(MSG_ID status)
{
  dwgx_WriteState &w = dwgx_Save;
  if (w.slot) {
    dwg_CloseDrawing(w.slot);
    dwgx__CheckLibrary();
    w.slot = 0;
  }
  if (w.started) {
    dwg_Term();
    dwgx__CheckLibrary();
    w.started = 0;
  }
  if (w.chains) mda__FreeEntityList(w.chains);
  w.chains = nullptr;
  if (w.handles) mda__FreePtrMap(w.handles);
  w.handles = nullptr;
  dwgx__FreeBuffers(&w.header, &w.ent, &w.data, &w.record, &w.item);
  if (w.written) mda__FreePtrMap(w.written);
  w.written = nullptr;
  dwgx__FreeNames();
  return status;
}
