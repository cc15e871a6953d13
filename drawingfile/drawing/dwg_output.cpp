/*
** dwg_output.cpp -- output slots: the file a save writes, in a slot of its
** own, prepared for a version code and a file kind; and the packed
** extended-data buffer an entity's items go into before they are written.
**
** The file is a temporary beside the target, made by the toolkit (so
** that a later run recognises the leftover of a killed save) and renamed
** over the target only when the writer has finished and the close has
** succeeded.  Only a regular file is ever replaced, and never one of the
** run's own files (platform/write/zvwrite.h).
*/
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"
#include "platform/write/zvwrite.h"
#include "toolkit/tk/tk.h"

dwg_OutputState *dwg_Output(dwg_Slot out)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  return ctx ? ctx->out : nullptr;
}

/* 1 when the file may be put at path by the rule every file of a run is
** written by: nothing, or a regular file, stands there (a symbolic link
** is not one: renaming over it would replace the link), and it is none of
** the run's own files nor the model store's.  Else 0, errno set only when
** the system could not tell. */
static int dwg__MayReplace(const char *path)
{
  zvwrite_Refusal r;
  if (zvwrite_MayReplace(path, ZVWRITE_OUTPUT, 0, &r)) return 1;
  errno = r.why == ZVWRITE_SYSTEM ? r.err : 0;
  return 0;
}

void dwg__FreeOutputState(dwg_DrawingContext *ctx)
{
  if (ctx->output) fclose(ctx->output);
  ctx->output = nullptr;
  dwg_OutputState *o = ctx->out;
  if (!o) return;
  if (o->temp) {
    unlink(o->temp);
    tk_ForgetTempName(o->temp);
  }
  free(o->temp);
  free(o->target);
  dwg_Free(o->viewports);
  dwg_Free(o->vx_numbers);
  dwg_Free(o->record);
  dwg_Free(o->buffer);
  dwg_Free(o);
  ctx->out = nullptr;
}

dwg_Slot dwg_OpenOutput(const char *path, int16_t version, uint8_t file_kind)
{
  dwg_Slot slot = dwg__AllocSlot();
  if (!slot) return 0;
  dwg_DrawingContext *ctx = dwg_Slots[slot];
  auto fail = [&](int32_t code) -> dwg_Slot {
    dwg_CloseDrawing(slot);
    dwg__Fail(code, -1);
    return 0;
  };
  /* After a failed system call: its errno goes with the error. */
  auto fail_system = [&](int32_t code) -> dwg_Slot {
    int err = errno;
    dwg_CloseDrawing(slot);
    errno = err;
    dwg__FailSystem(code, -1);
    return 0;
  };
  auto *o = (dwg_OutputState *)dwg_Alloc(sizeof(dwg_OutputState));
  if (!o) return fail(DWG_ERR_MEMORY);
  ctx->out = o;
  if (!path || !*path) return fail(DWG_ERR_OPEN);
  errno = 0;
  if (!dwg__MayReplace(path)) return errno ? fail_system(DWG_ERR_OPEN) : fail(DWG_ERR_OPEN);
  o->target = strdup(path);
  if (!o->target) return fail(DWG_ERR_MEMORY);
  int fd = tk_CreateTempBeside(path, &o->temp);
  if (fd < 0) return fail_system(DWG_ERR_OPEN);
  ctx->output = fdopen(fd, "w+b");
  if (!ctx->output) {
    int err = errno;
    close(fd);
    errno = err;
    return fail_system(DWG_ERR_OPEN);
  }
  int16_t size = dwg_State->output_buffer_size;
  if (size > 0) {
    o->buffer = (uint8_t *)dwg_Alloc((uint32_t)size);
    if (!o->buffer) return fail(DWG_ERR_WORK4);
    if (setvbuf(ctx->output, (char *)o->buffer, _IOFBF, (size_t)size) != 0) return fail(13);
  }
  o->file_kind = file_kind;
  o->dxf_flag = file_kind ? 1 : 0;
  o->special[0] = version > 3 ? DWG_LTYPE_INDEX_BYBLOCK : 255;
  o->special[1] = version > 3 ? DWG_LTYPE_INDEX_BYLAYER : 256;
  ctx->version = version;
  ctx->file_kind = (int8_t)file_kind;
  dwg__ClearError();
  return slot;
}

void dwg_SetOutputVersion(dwg_Slot out, int16_t version, dwg_HeaderRecord *header)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  dwg_OutputState *o = dwg_Output(out);
  if (!ctx || !o) return;
  ctx->version = version;
  if (version >= 0 && version < 5) {
    const dwg_VersionRow *row = &dwg_VersionTable[version];
    memcpy(o->settings, row->sizes, sizeof o->settings);
    dwg__CopyText((char *)header->head, sizeof header->head, row->name, (size_t)-1);
  } else if (version == DWG_VERSION_R13) {
    dwg__CopyText((char *)header->head, sizeof header->head, dwg__VersionMarks[DWG_VERSION_R13],
                  (size_t)-1);
  }
}

int16_t dwg_CloseOutput(dwg_Slot out, int16_t keep)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  if (!ctx || !ctx->out) return 1;
  dwg_OutputState *o = ctx->out;
  int16_t ok = 1;
  if (ctx->output) {
    errno = 0;
    int flushed = fflush(ctx->output);
    int err = errno;
    long at = ftell(ctx->output);
    int closed = fclose(ctx->output);
    if (!err) err = errno;
    ctx->output = nullptr;
    if (keep && (flushed != 0 || closed != 0)) {
      errno = err;
      dwg__FailSystem(DWG_ERR_WRITE, at);
      ok = 0;
    }
  }
  if (ok && keep) {
    errno = 0;
    if (!dwg__MayReplace(o->target)) {
      if (errno) dwg__FailSystem(DWG_ERR_OPEN, -1);
      else dwg__Fail(DWG_ERR_OPEN, -1);
      ok = 0;
    } else if (rename(o->temp, o->target) != 0) {
      dwg__FailSystem(DWG_ERR_OPEN, -1);
      ok = 0;
    } else {
      tk_ForgetTempName(o->temp);
      free(o->temp);
      o->temp = nullptr;
    }
  }
  dwg_CloseDrawing(out);
  return ok;
}

/* ---- The packed extended-data buffer ------------------------------------------ */

void dwg__XdataPackReset(void)
{
  if (dwg_State) dwg_State->pack_length = 0;
}

/* Room for n more bytes in the packed buffer, which grows by doubling:
** where they go, or null (7). */
static uint8_t *dwg__PackRoom(uint32_t n)
{
  dwg_GlobalState *s = dwg_State;
  if (!s) return nullptr;
  if (s->pack_room - s->pack_length < n) {
    uint64_t room = s->pack_room ? s->pack_room : 1024;
    while (room - s->pack_length < n) room *= 2;
    if (room > UINT32_MAX / 2) {
      dwg_ErrorCode = DWG_ERR_MEMORY;
      return nullptr;
    }
    auto *grown = (uint8_t *)dwg_Alloc((uint32_t)room);
    if (!grown) {
      dwg_ErrorCode = DWG_ERR_MEMORY;
      return nullptr;
    }
    if (s->pack_length) memcpy(grown, s->pack, s->pack_length);
    dwg_Free(s->pack);
    s->pack = grown;
    s->pack_room = (uint32_t)room;
  }
  return s->pack + s->pack_length;
}

/* Appends n bytes through the emitters' cursor, set on the buffer's free
** room: emit writes them. */
template <typename Emit>
static int16_t dwg__PackWith(uint32_t n, Emit emit)
{
  uint8_t *at = dwg__PackRoom(n);
  if (!at) return 0;
  dwg_SetWriteCursor(at, n);
  emit();
  dwg_State->pack_length += (uint32_t)(dwg_State->write_cursor - at);
  dwg_SetWriteCursor(nullptr, 0);
  return 1;
}

static int16_t dwg__PackByte(uint8_t b)
{
  uint8_t *at = dwg__PackRoom(1);
  if (!at) return 0;
  *at = b;
  dwg_State->pack_length++;
  return 1;
}

static int16_t dwg__PackBytes(const void *bytes, uint32_t n)
{
  uint8_t *at = dwg__PackRoom(n);
  if (!at) return 0;
  if (n) memcpy(at, bytes, n);
  dwg_State->pack_length += n;
  return 1;
}

int16_t dwg__XdataPackText(dwg_Slot out, const char *text)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  /* A length byte holds at most 255 characters. */
  size_t n = strnlen(text, 255);
  if (!dwg__PackByte((uint8_t)n)) return 0;
  if (ctx && ctx->version >= DWG_VERSION_R13 && ctx->file_kind == 0) {
    const uint8_t page[2] = {0, 12};
    if (!dwg__PackBytes(page, 2)) return 0;
  }
  return dwg__PackBytes(text, (uint32_t)n);
}

int16_t dwg__XdataPackItem(dwg_Slot out, const dwg_XdataItem *item)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  dwg_OutputRefs *r = dwg_Refs();
  if (!ctx || !r) {
    dwg_ErrorCode = DWG_ERR_MEMORY;
    return 0;
  }
  int dwg = ctx->file_kind == 0;
  int r13 = ctx->version >= DWG_VERSION_R13;
  /* An item of a group no file form knows has no value to pack. */
  if (item->code < 1000 || item->code > 1071 || (item->code > 1005 && item->code < 1010) ||
      (item->code > 1013 && item->code < 1040) || (item->code > 1042 && item->code < 1070))
    return 1;
  if (!dwg__PackByte((uint8_t)(item->code - 1000))) return 0;
  const uint8_t *v = item->value;
  switch (item->code) {
    case 1000: {
      char text[DWG_XDATA_VALUE + 1];
      memcpy(text, v, DWG_XDATA_VALUE);
      text[DWG_XDATA_VALUE] = '\0';
      return dwg__XdataPackText(out, text);
    }
    case 1001:
      if (!dwg) return dwg__XdataPackText(out, r->xdata_appid_name);
      return dwg__PackWith(2, [&] { dwg_EmitShort(r->xdata_appid); });
    case 1002:
      return dwg__PackByte(v[0] == '{' ? 0 : 1);
    case 1003:
      if (!dwg) return dwg__XdataPackText(out, r->xdata_layer_name);
      if (r13) return dwg__PackBytes(v, 8);
      return dwg__PackWith(2, [&] { dwg_EmitShort(r->xdata_layer); });
    case 1004: {
      /* A length byte holds at most 255 bytes. */
      uint16_t n = item->length;
      if (n > 255) {
        dwg_Notice(DWG_NOTICE_TOO_LONG);
        n = 255;
      }
      return dwg__PackByte((uint8_t)n) && dwg__PackBytes(v, n);
    }
    case 1005:
      return dwg__PackBytes(v, 8);
    case 1010: case 1011: case 1012: case 1013: {
      double p[3];
      memcpy(p, v, sizeof p);
      return dwg__PackWith(24, [&] { dwg_EmitPoint3d(p); });
    }
    case 1040: case 1041: case 1042: {
      double d;
      memcpy(&d, v, sizeof d);
      return dwg__PackWith(8, [&] { dwg_EmitDouble(d); });
    }
    case 1070: {
      uint16_t w;
      memcpy(&w, v, sizeof w);
      return dwg__PackWith(2, [&] { dwg_EmitShort(w); });
    }
    case 1071: {
      uint32_t l;
      memcpy(&l, v, sizeof l);
      return dwg__PackWith(4, [&] { dwg_EmitLong(l); });
    }
    default:
      return 1;   /* not reached: the codes are checked above */
  }
}
