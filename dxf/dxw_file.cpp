/*
** dxw_file.cpp -- the save hook of a drawing database and the DXF save:
** the checks, the temporary file, the sort of the model's records into
** the four-part list, the sections, the raised handle seed, the rename.
*/
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"

dxf_SaveStats dxf_LastSaveStats;

static int64_t dxf__SortedCount;

static int dxf__SortRecord(MDA_PTR ptr)
{
  int family, member;
  dxf__PtrType(ptr, &family, &member);
  int part;
  if (family == TXL_FAM_TABLE) part = DXF_PART_TABLES;
  else if (family == TXL_FAM_BLOCK) part = DXF_PART_BLOCKS;
  else if (family == TXL_FAM_DICTIONARY || family == TXL_FAM_GROUP || family == TXL_FAM_MLINESTYLE)
    part = DXF_PART_OBJECTS;
  else if (family == TXL_FAM_HEADER || family == TXL_FAM_CLASS || family == TXL_FAM_ENTRY)
    return 0;
  else part = DXF_PART_ENTITIES;
  if (mda_AddToEntityList(dxf_Out.sort, part, ptr) != 0) {
    msg_DiscardPending();
    dxf__WriteError(0, DXW_SORT_FAILED, (unsigned)ptr, family, member);
    return 1;
  }
  dxf__SortedCount++;
  return 0;
}

/* Raise the $HANDSEED written in the HEADER section to the next free
** handle, in place, once every handle of the file is known. */
static MSG_ID dxf__RaiseSeed(void)
{
  if (dxf_Out.seed_offset < 0) return 0;
  int64_t need = dxf_Out.next_handle;
  if (dxf_Out.max_kept_handle + 1 > need) need = dxf_Out.max_kept_handle + 1;
  if (need <= dxf_Out.seed || need > INT32_MAX) return 0;
  char text[16], field[16];
  int len = dxf__FormatInt((int32_t)need, 16, text);
  if (len > dxf_Out.seed_width) return 0;
  memset(field, ' ', sizeof field);
  memcpy(field + dxf_Out.seed_width - len, text, (size_t)len);
  if (pwrite(dxf_Out.fd, field, (size_t)dxf_Out.seed_width, (off_t)dxf_Out.seed_offset) !=
      dxf_Out.seed_width)
    return dxf__WriteError(0, DXW_WRITE_FAILED);
  dxf_Out.seed = (int32_t)need;
  return 0;
}

/* A temporary file beside the target: "<path>.XXXXXX", with the mode a
** newly created file would get. */
static int dxf__OpenTemp(const char *path, std::string *temp)
{
  *temp = std::string(path) + ".XXXXXX";
  int fd = mkstemp(&(*temp)[0]);
  if (fd < 0) return -1;
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  return fd;
}

MSG_ID dxf_WriteFile(int32_t keep_handles, const char *path)
{
  msg_ResetCounts();
  memset(&dxf_LastSaveStats, 0, sizeof dxf_LastSaveStats);
  dxf_Out.keep_handles = keep_handles & 1;
  std::string temp;
  int fd = dxf__OpenTemp(path, &temp);
  if (fd < 0) return dxf__WriteError(0, DXW_OPEN_FAILED, path);
  MSG_ID st = dxf__BeginOutput(fd);
  if (st) {
    close(fd);
    unlink(temp.c_str());
    return st;
  }
  dxf_Out.model = mda_GetCurrentModel();
  MDA_MODEL_INFO info;
  memset(&info, 0, sizeof info);
  mda_GetModelInfo(dxf_Out.model, &info);
  dxf_Out.header_block = info.user_block ? (txl_DrawingHeaderBlock *)info.user_block
                                         : txl_CurrentDrawingHeader;
  dxf_Out.version = dxf_Out.header_block ? dxf_Out.header_block->version : 13;
  dxf__SortedCount = 0;
  dxf_Out.sort = nullptr;
  if (mda_CreateEntityList(0, DXF_PARTS, &dxf_Out.sort) != 0) {
    msg_DiscardPending();
    st = dxf__WriteError(0, DXW_NO_SORT_LIST);
  } else if (mda_ForEachEntity(0, dxf_Out.model, dxf__SortRecord) != 0) {
    st = DXW_SORT_FAILED;
  } else {
    st = dxf__WriteSections();
    if (!st) st = dxf__FlushOutput();
    if (!st) st = dxf__RaiseSeed();
  }
  dxf_LastSaveStats.bytes = dxf_Out.flushed;
  dxf_LastSaveStats.flushes = dxf_Out.flushes;
  dxf_LastSaveStats.records = dxf__SortedCount;
  if (close(fd) != 0 && !st) st = dxf__WriteError(0, DXW_CLOSE_FAILED, path);
  if (!st && rename(temp.c_str(), path) != 0)
    st = dxf__WriteError(0, DXW_RENAME_FAILED, temp.c_str(), path);
  if (st) unlink(temp.c_str());
  if (dxf_Out.sort) mda__FreeEntityList(dxf_Out.sort);
  dxf_Out.sort = nullptr;
  dxf__EndOutput();
  dxf_Out.fd = -1;
  return st;
}

MSG_ID txl_SaveDrawingFile(int flags, int model, const char *path, txl_RecordCallback callback)
{
  (void)callback;
  int old = mda_GetCurrentModel();
  MDA_MODEL_INFO info;
  MSG_ID st;
  if (model < 1 || model > MDA_MAX_MODELS || mda_GetModelInfo(model, &info) != 0) {
    msg_DiscardPending();
    return DXW_SAVE_NOT_OPEN;
  }
  mda_SetCurrentModel(model);
  txl_DrawingHeaderBlock *hb = info.user_block ? (txl_DrawingHeaderBlock *)info.user_block
                                               : txl_CurrentDrawingHeader;
  if (info.entity_count < 1) st = DXW_SAVE_EMPTY;
  else if (!path || !path[0]) st = dxf__WriteError(0, DXW_OPEN_FAILED, path ? path : "");
  else if (!(flags & TXL_SAVE_OVERWRITE) && access(path, F_OK) == 0) st = DXW_SAVE_EXISTS;
  else if (!hb) st = DXW_SAVE_NOT_OPEN;
  else if (hb->format == TXL_FORMAT_DXF)
    st = dxf_WriteFile((flags & TXL_SAVE_KEEP_HANDLES) ? 1 : 0, path);
  else if (hb->format == TXL_FORMAT_DWG)
    st = msg_IssuePrint(MSG_F_DISCARD, DDH_NOT_AVAILABLE, MSG_ERROR, "DWG output");
  else st = 0;
  if (old >= 1 && old <= MDA_MAX_MODELS) mda_SetCurrentModel(old);
  return st;
}
