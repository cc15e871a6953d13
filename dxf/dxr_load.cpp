/*
** dxr_load.cpp -- the load operation of a drawing database: checks the
** target model, detects the file kind and reads a DXF file into it, or a
** DWG file through the DWG exchange.  The content decides the kind, never
** the file's name.
*/
#include "dwg/dwgx.h"
#include "dxf/dxr_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

MSG_ID txl_LoadDrawingFile(int flags, int model, const char *path, txl_RecordCallback callback)
{
  MDA_MODEL_INFO info;
  if (model < 1 || model > MDA_MAX_MODELS || mda_GetModelInfo(model, &info) != 0)
    return dxf__ReadError(0, DDH_BAD_MODEL);
  /* Records of another drawing would be mixed with the file's. */
  if (!(flags & TXL_LOAD_NOT_EMPTY) && info.entity_count > 1)
    return dxf__ReadError(0, DDH_MODEL_NOT_EMPTY);

  int old = mda_GetCurrentModel();
  mda_SetCurrentModel(model);
  int32_t mode = ((flags & TXL_LOAD_QUIET) ? DXF_READ_QUIET : 0) |
                 ((flags & TXL_LOAD_KEEP_HANDLES) ? DXF_READ_KEEP_HANDLES : 0);
  txl_FileKind kind = TXL_KIND_UNKNOWN;
  dxf_FileKindInfo *kinfo = nullptr;
  MSG_ID st = dxf_DetectFileKind(0, path, &kind, &kinfo);
  if (st == 0) {
    switch (kind) {
    case TXL_KIND_DXF:
      st = dxf_ReadFile(mode, path, kinfo, callback);
      break;
    case TXL_KIND_DWG:
      st = dwgx_ReadFile(mode, path, kinfo, callback);
      break;
    case TXL_KIND_UNKNOWN:
      /* Detection has said so (UNKNOWN_FILETYPE); nothing was read. */
      st = KTV_UNKNOWN_FILETYPE;
      break;
    default:
      st = dxf__ReadError(0, DXR_KIND_NOT_SUPPORTED, path, dxf__Article(dxf_FileKindName(kind)),
                          dxf_FileKindName(kind), dxf__FileKindSign(kind));
      break;
    }
  }
  dxf_FreeFileKindInfo(kind, kinfo);
  mda_SetCurrentModel(old >= 1 && old <= MDA_MAX_MODELS ? old : 0);
  return st;
}
