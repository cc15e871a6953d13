/*
** dwgx_read.cpp -- the DWG load driver: the work buffers and maps of one
** load, the library started with the load's code-page hooks, the file
** opened, the read steps run, and everything given back at the end; the
** same steps on a drawing a caller has open already (dwgx_ReadSteps).
**
** A file the library cannot open or read ends with one message that names
** the file, the library's reason and the byte offset where it failed: the
** library's own text knows neither file nor place.
*/
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dwg/dwgx_int.h"
#include "dwg/dwgx_read.h"

dwgx_LoadState dwgx_Load;

void dwgx__CheckRead(void)
{
  if (dwg_ErrorCode != 0) {
    dwgx__Post(MSG_ERROR, DWGR_LIBRARY_ERROR, dwg_ErrorMessage((int16_t)dwg_ErrorCode));
    dwg_ErrorCode = 0;
  }
}

const char *dwgx__LoadPath(void)
{
  return dwgx_Load.path && dwgx_Load.path[0] ? dwgx_Load.path : "(drawing in memory)";
}

void dwgx__TakeText(char *field, size_t size, const char *text, size_t width, const char *what,
                    const char *kind, const dwg_Handle *of)
{
  if (size == 0) return;
  size_t n = text ? strnlen(text, width) : 0;
  if (n >= size) {
    if (kind) {
      char h[DWG_HEX_SIZE] = "0";
      if (of) dwg_HandleToHex(of, h);
      /* The library's text need not end within its field. */
      char shown[DWG_BLOCK_PATH];
      snprintf(shown, sizeof shown, "%.*s", (int)(n < sizeof shown ? n : sizeof shown - 1), text);
      dwgx__Post(MSG_WARNING, DWGR_TEXT_CUT, dwgx__LoadPath(), what, kind, h, shown, (int)(size - 1));
    } else {
      char was[80], kept[80];
      snprintf(was, sizeof was, "'%.*s'", (int)(n < 60 ? n : 60), text);
      snprintf(kept, sizeof kept, "'%.*s'", (int)(size - 1 < 60 ? size - 1 : 60), text);
      dwgx__Post(MSG_WARNING, DWGR_VALUE_CLAMPED, what, was, kept);
    }
    n = size - 1;
  }
  if (n) memcpy(field, text, n);
  memset(field + n, 0, size - n);
}

MSG_ID dwgx__BeginRead(dwg_Slot slot, dwgx_RecordCallback callback)
{
  dwgx_LoadState &L = dwgx_Load;
  if (!((L.header = (dwg_HeaderRecord *)dwgx__Alloc(sizeof *L.header)) &&
        (L.ent = (dwg_EntityHeader *)dwgx__Alloc(sizeof *L.ent)) &&
        (L.data = (dwg_EntityData *)dwgx__Alloc(sizeof *L.data)) &&
        (L.record = (dwg_TableRecord *)dwgx__Alloc(sizeof *L.record)) &&
        (L.item = (dwg_XdataItem *)dwgx__Alloc(sizeof *L.item))))
    return DWGR_NO_MEMORY;
  L.slot = slot;
  L.callback = callback;
  L.in_block = 0;
  L.style_counter = 1;
  L.first_dictionary = 1;
  L.model = mda_GetCurrentModel();
  L.handles = otm_Create(0, (int32_t)sizeof(dwgx_HandleEntry), otm_CompareString, nullptr);
  if (!L.handles) return OTM_NOMEM;
  L.styles = otm_Create(0, (int32_t)sizeof(dwgx_StyleEntry), otm_CompareString, nullptr);
  if (!L.styles) return OTM_NOMEM;
  L.blocks = otm_Create(0, (int32_t)sizeof(dwgx_BlockEntry), otm_CompareString, nullptr);
  if (!L.blocks) return OTM_NOMEM;
  L.passed = otm_Create(0, (int32_t)sizeof(dwgx_PassedEntry), otm_CompareInt32, nullptr);
  if (!L.passed) return OTM_NOMEM;
  return 0;
}

void dwgx__EndRead(void)
{
  dwgx_LoadState &L = dwgx_Load;
  OTM_TREE **trees[] = {&L.blocks, &L.handles, &L.styles, &L.passed};
  for (OTM_TREE **t : trees) {
    if (*t) otm_Delete(0, *t);
    *t = nullptr;
  }
  dwgx__FreeBuffers(&L.header, &L.ent, &L.data, &L.record, &L.item);
  L.slot = 0;
  L.list = nullptr;
}

MSG_ID dwgx__PassOver(int32_t key, const char *what, uint32_t n)
{
  dwgx_PassedEntry e;
  memset(&e, 0, sizeof e);
  e.key = key;
  e.what = what;
  auto *at = (dwgx_PassedEntry *)otm_InsertFind(0, dwgx_Load.passed, &e);
  if (!at) return dwgx__Post(MSG_ERROR, DWGR_MAP_INSERT_FAILED);
  at->count += n;
  return 0;
}

void dwgx__ReportPassed(void)
{
  OTM_TREE *t = dwgx_Load.passed;
  if (!t) return;
  while (auto *e = (dwgx_PassedEntry *)otm_Next(0, t)) {
    if (e->key < DWGX_PASSED_TABLE)
      dwgx__Post(MSG_WARNING, DWGR_UNKNOWN_ENTITY, (int)e->key, (unsigned)e->count);
    else
      dwgx__Post(MSG_WARNING, DWGR_NOT_CONVERTED, (unsigned)e->count, e->what ? e->what : "records");
  }
  otm_Delete(0, t);
  dwgx_Load.passed = otm_Create(0, (int32_t)sizeof(dwgx_PassedEntry), otm_CompareInt32, nullptr);
}

MSG_ID dwgx__RunSteps(void)
{
  static MSG_ID (*const steps[])(void) = {
    dwgx__ReadHeader, dwgx__ReadEntities, dwgx__ReadTables, dwgx__ReadBlocks,
    dwgx__ReadObjects, dwgx__ReadBlockRecords, dwgx__ReadClasses, dwgx__FixBlockNames,
  };
  dwgx_LoadState &L = dwgx_Load;
  L.version = dwg_GetVersion(L.slot);
  dwgx__CheckRead();
  MSG_ID st = 0;
  for (auto step : steps)
    if ((st = step()) != 0) break;
  dwgx__ReportPassed();
  return st;
}

/* The one message of a load that could not start or open its file: the
** file, the reason and the place. */
static MSG_ID dwgx__ReadFailed(const char *path, const char *reason, int64_t offset)
{
  char place[48];
  if (offset >= 0)
    snprintf(place, sizeof place, "at byte %" PRId64, offset);
  else
    snprintf(place, sizeof place, "no file offset");
  return dwgx__Post(MSG_ERROR, DWGR_READ_FAILED, path, reason, place);
}

/* The library started with the load's hooks and the file opened: 0, or
** DWGR_START_FAILED with the library's code and offset in *code and
** *offset. */
static MSG_ID dwgx__OpenFile(const char *path, int32_t *code, int64_t *offset)
{
  dwgx_LoadState &L = dwgx_Load;
  dwg_ErrorCode = 0;
  dwg_SetOpenHook(dwgx__CodePageOpenR);
  dwgx__CheckRead();
  dwg_SetCloseHook(dwgx__CodePageCloseR);
  dwgx__CheckRead();
  dwg_SetReadByteHook(dwgx__CodePageReadByte);
  dwgx__CheckRead();
  dwg_SetReadBlockHook(dwgx__CodePageReadBlockR);
  dwgx__CheckRead();
  if (!dwg_Init(16, 4096, 4096, 1024, 4096, &L.sides, nullptr, 1)) {
    *code = dwg_ErrorCode;
    *offset = -1;
    dwg_ErrorCode = 0;
    return DWGR_START_FAILED;
  }
  L.started = 1;
  if (dwg_ErrorCode != 0) {
    msg_Printf(" The drawing-file library notes: %s.\n", dwg_ErrorMessage((int16_t)dwg_ErrorCode));
    dwg_ErrorCode = 0;
  }
  dwg_InitDwgReaders();
  dwgx__CheckRead();
  dwg_HeaderDefaults(L.header);
  L.slot = dwg_OpenDrawing(path, 1);
  if (L.slot == 0) {
    *code = dwg_ErrorCode;
    *offset = dwg_ErrorOffset;
    dwg_ErrorCode = 0;
    return DWGR_START_FAILED;
  }
  if (dwg_ErrorCode != 0) {
    msg_Printf(" The drawing-file library notes: %s.\n", dwg_ErrorMessage((int16_t)dwg_ErrorCode));
    dwg_ErrorCode = 0;
  }
  return 0;
}

MSG_ID dwgx_ReadFile(int32_t mode, const char *path, const void *read_ahead,
                     dwgx_RecordCallback callback)
{
  (void)mode;
  (void)read_ahead;
  dwgx_LoadState &L = dwgx_Load;
  memset(&L, 0, sizeof L);
  L.path = path ? path : "";
  int32_t code = 0;
  int64_t offset = -1;
  MSG_ID st = dwgx__BeginRead(0, callback);
  if (!st) st = dwgx__OpenFile(L.path, &code, &offset);
  if (!st) st = dwgx__RunSteps();
  if (L.slot) dwg_CloseDrawing(L.slot);
  dwgx__CheckRead();
  if (L.started) {
    dwg_Term();
    dwgx__CheckRead();
    L.started = 0;
  }
  L.sides = nullptr;
  dwgx__EndRead();
  if (st == DWGR_NO_MEMORY)
    return dwgx__ReadFailed(L.path, "no memory for the work buffers of the load", -1);
  if (st == DWGR_START_FAILED)
    return dwgx__ReadFailed(L.path, dwg_ErrorMessage((int16_t)code), offset);
  return st;
}

MSG_ID dwgx_ReadSteps(int16_t slot, dwgx_RecordCallback callback)
{
  dwgx_LoadState &L = dwgx_Load;
  memset(&L, 0, sizeof L);
  L.path = "";
  char where[48];
  snprintf(where, sizeof where, "(drawing slot %d)", (int)slot);
  if (slot < 1 || slot >= DWG_SLOTS || !dwg_SideRecords || !dwg_SideRecords[slot])
    return dwgx__ReadFailed(where, "no drawing is open in that slot", -1);
  L.sides = dwg_SideRecords;
  MSG_ID st = dwgx__BeginRead(slot, callback);
  if (!st) st = dwgx__RunSteps();
  L.sides = nullptr;
  dwgx__EndRead();
  if (st == DWGR_NO_MEMORY)
    return dwgx__ReadFailed(where, "no memory for the work buffers of the load", -1);
  return st;
}
