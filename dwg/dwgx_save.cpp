/*
** dwgx_save.cpp -- dwgx_WriteFile: the drawing built in the library
** (dwgx__BeginSave), written by the library in the release form of the
** header block's DXF version, and everything given back (dwgx__EndSave).
**
** The library writes the file under a temporary name beside the target
** and renames it only when it is complete; a failed write removes it and
** leaves the old file as it was.  A failure of the system (the folder
** cannot be written, a full disk, a file-size limit) is a file I/O error,
** as in the DXF writer: after the save's own message comes the full path
** with the system's reason, whose exception ends a zvdwg run (code 2).
** So does a save that memory ended.
*/
#include "dwg/dwgx_int.h"
#include "toolkit/tk/tk.h"

MSG_ID dwgx__SaveDrawing(const char *path)
{
  dwg_ErrorCode = 0;
  if (dwg_SaveDrawing(dwgx_Save.slot, path, 0, dwgx_Save.version_code, 0, 6, 1, 1)) return 0;
  const int32_t code = dwg_ErrorCode, err = dwg_ErrorSystem;
  dwgx__CheckLibrary();
  MSG_ID st = dwgx__Post(MSG_ERROR, DWGW_SAVE_FAILED, path);
  if (err && (code == DWG_ERR_OPEN || code == DWG_ERR_WRITE))
    tk_SystemReason(DWGW_SYSTEM_REASON, path, err);
  return st;
}

MSG_ID dwgx_WriteFile(uint32_t flags, const char *path, uint32_t reserved)
{
  (void)flags;
  (void)reserved;
  const int64_t failures = dwg_AllocFailures();
  MSG_ID st = dwgx__BeginSave(path);
  if (!st) st = dwgx__SaveDrawing(path);
  st = dwgx__EndSave(st);
  /* A save the library could not finish because memory ran out (whatever
  ** code that left it: a start-up, a code page or a buffer that could not
  ** be had) is the memory class, which ends a zvdwg run. */
  if (st && dwg_AllocFailures() > failures) return dwgx__Post(MSG_ERROR, DWGW_NO_WORK_MEMORY, path);
  return st;
}
