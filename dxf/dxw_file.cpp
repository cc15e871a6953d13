/*
** dxw_file.cpp -- the save hook of a drawing database and the DXF save:
** the checks, the temporary file, the sort of the model's records into
** the four-part list, the sections, the raised handle seed, and the
** finished file put in place of the old one (or beside none).  A drawing
** database whose file format is DWG goes to the DWG exchange (dwg/dwgx.h)
** after the same checks.
*/
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dwg/dwgx.h"
#include "dxf/dxw_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/msg/msg.h"
#include "toolkit/tk/tk.h"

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

/* Make room for a wider $HANDSEED value: the bytes after the value line
** move towards the end of the file by delta, from the end backwards,
** through the output buffer (empty once everything is flushed). */
static MSG_ID dxf__WidenSeed(int32_t delta)
{
  const int64_t from = dxf_Out.seed_offset + dxf_Out.seed_width;
  int64_t pos = dxf_Out.flushed;
  while (pos > from) {
    int64_t n = pos - from < DXF_BUFFER_SIZE ? pos - from : DXF_BUFFER_SIZE;
    pos -= n;
    if (pread(dxf_Out.fd, dxf_Out.buffer, (size_t)n, (off_t)pos) != n ||
        pwrite(dxf_Out.fd, dxf_Out.buffer, (size_t)n, (off_t)(pos + delta)) != n)
      return dxf__FileError(dxf_Out.path, errno, DXW_WRITE_FAILED, dxf_Out.path);
  }
  dxf_Out.flushed += delta;
  dxf_Out.seed_width += delta;
  return 0;
}

/* Raise the $HANDSEED written in the HEADER section to the next free
** handle, in place, once every handle of the file is known.  A value
** with more digits than the line reserved widens the line. */
static MSG_ID dxf__RaiseSeed(void)
{
  if (dxf_Out.seed_offset < 0) return 0;
  int64_t need = dxf_Out.next_handle;
  if (dxf_Out.max_kept_handle + 1 > need) need = dxf_Out.max_kept_handle + 1;
  if (need <= dxf_Out.seed) return 0;
  if (need > INT32_MAX) need = INT32_MAX;
  char text[16], field[16];
  int len = dxf__FormatInt((int32_t)need, 16, text);
  if (len > dxf_Out.seed_width) {
    MSG_ID st = dxf__WidenSeed(len - dxf_Out.seed_width);
    if (st) return st;
  }
  memset(field, ' ', sizeof field);
  memcpy(field + dxf_Out.seed_width - len, text, (size_t)len);
  if (pwrite(dxf_Out.fd, field, (size_t)dxf_Out.seed_width, (off_t)dxf_Out.seed_offset) !=
      dxf_Out.seed_width)
    return dxf__FileError(dxf_Out.path, errno, DXW_WRITE_FAILED, dxf_Out.path);
  dxf_Out.seed = (int32_t)need;
  return 0;
}

/* Drops the temporary: removed from the disk and from the run's list. */
static void dxf__DropTemp(char *temp)
{
  if (!temp) return;
  unlink(temp);
  tk_ForgetTempName(temp);
  free(temp);
}

/* The finished temporary takes the target's name.  Replacing: a rename,
** once more checked to replace nothing but a regular file.  Never
** replacing: the name is taken only if it is free at this moment (a
** no-replace rename, or a hard link where the file system has no such
** rename), so that of two saves to one new name exactly one succeeds;
** DXW_SAVE_EXISTS (returned, not issued) when the name is taken. */
static MSG_ID dxf__PlaceFile(const char *temp, const char *path, int replace)
{
  if (replace) {
    const char *problem = txl_OutputProblem(path);
    if (problem) return dxf__WriteError(0, DXW_NOT_REGULAR, path, problem);
    if (rename(temp, path) != 0) return dxf__FileError(path, errno, DXW_RENAME_FAILED, temp, path);
    return 0;
  }
  if (renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return DXW_SAVE_EXISTS;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return dxf__FileError(path, errno, DXW_RENAME_FAILED, temp, path);
  if (link(temp, path) == 0) {
    unlink(temp);
    return 0;
  }
  if (errno == EEXIST) return DXW_SAVE_EXISTS;
  return dxf__FileError(path, errno, DXW_RENAME_FAILED, temp, path);
}

MSG_ID dxf_WriteFile(int32_t flags, const char *path)
{
  msg_ResetCounts();
  memset(&dxf_LastSaveStats, 0, sizeof dxf_LastSaveStats);
  dxf_Out.keep_handles = flags & DXF_WRITE_KEEP_HANDLES;
  dxf_Out.path = path;
  /* A temporary beside the target, named for this process: should the run
  ** be killed, a later run can tell it is a leftover and remove it; should
  ** a file-I/O failure end the process, the exit removes it. */
  char *temp = nullptr;
  int fd = tk_CreateTempBeside(path, &temp);
  if (fd < 0) return dxf__FileError(path, errno, DXW_OPEN_FAILED, path);
  MSG_ID st = dxf__BeginOutput(fd);
  if (st) {
    close(fd);
    dxf__DropTemp(temp);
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
  if (close(fd) != 0 && !st) st = dxf__FileError(path, errno, DXW_CLOSE_FAILED, path);
  if (!st) st = dxf__PlaceFile(temp, path, !(flags & DXF_WRITE_NO_REPLACE));
  if (st) dxf__DropTemp(temp);
  else {
    tk_ForgetTempName(temp);
    free(temp);
  }
  if (dxf_Out.sort) mda__FreeEntityList(dxf_Out.sort);
  dxf_Out.sort = nullptr;
  dxf__EndOutput();
  dxf_Out.fd = -1;
  dxf_Out.path = nullptr;
  return st;
}

MSG_ID txl_SaveDrawingFile(uint32_t flags, int model, const char *path, int32_t extra)
{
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
  const int replace = (flags & TXL_SAVE_OVERWRITE) != 0;
  const char *problem = path && path[0] ? txl_OutputProblem(path) : nullptr;
  if (info.entity_count < 1) st = DXW_SAVE_EMPTY;
  else if (!path || !path[0]) st = dxf__FileError("", ENOENT, DXW_OPEN_FAILED, "");
  else if (!replace && txl_FileExists(0, path)) st = DXW_SAVE_EXISTS;
  else if (problem) st = dxf__WriteError(0, DXW_NOT_REGULAR, path, problem);
  else if (!hb) st = DXW_SAVE_NOT_OPEN;
  else if (hb->format == TXL_FORMAT_DXF)
    st = dxf_WriteFile(((flags & TXL_SAVE_KEEP_HANDLES) ? DXF_WRITE_KEEP_HANDLES : 0) |
                           (replace ? 0 : DXF_WRITE_NO_REPLACE),
                       path);
  else if (hb->format == TXL_FORMAT_DWG)
    st = dwgx_WriteFile(0, path, (uint32_t)extra);
  else st = 0;
  if (old >= 1 && old <= MDA_MAX_MODELS) mda_SetCurrentModel(old);
  return st;
}
