/*
** dwg_oldfile.cpp -- the checked file operations of the pre-R13 writer
** and its record buffer.  Every seek, read and write is checked; a
** position the 32-bit fields of the form cannot hold fails the save with
** 206 rather than wrap.  The file's position is counted here as the
** writes, reads and seeks move it, so that taking it costs no call to the
** system.
*/
#include <cstring>

#include "drawingfile/dwg12/dwg12_int.h"

static FILE *dwg__OldFile(dwg_Slot out)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  return ctx ? ctx->output : nullptr;
}

int16_t dwg__OldVersion(dwg_Slot out)
{
  dwg_DrawingContext *ctx = dwg_Context(out);
  return ctx ? ctx->version : -1;
}

int16_t dwg__OldTell(dwg_Slot out, uint32_t *position)
{
  dwg_OutputState *o = dwg_Output(out);
  if (!o) {
    dwg__Fail(DWG_ERR_WRITE, -1);
    return 0;
  }
  if (o->position > UINT32_MAX) {
    dwg__Fail(DWG_ERR_TOO_LARGE, (int64_t)o->position);
    return 0;
  }
  *position = (uint32_t)o->position;
  return 1;
}

int16_t dwg__OldSeek(dwg_Slot out, uint32_t position)
{
  FILE *f = dwg__OldFile(out);
  if (!f) {
    dwg__Fail(DWG_ERR_WRITE, position);
    return 0;
  }
  /* A seek writes out what the stream holds: a full disk shows here. */
  if (fseek(f, (long)position, SEEK_SET) != 0) {
    dwg__FailSystem(DWG_ERR_WRITE, position);
    return 0;
  }
  dwg_Output(out)->position = position;
  return 1;
}

int16_t dwg__OldSeekEnd(dwg_Slot out)
{
  FILE *f = dwg__OldFile(out);
  if (!f) {
    dwg__Fail(DWG_ERR_WRITE, -1);
    return 0;
  }
  if (fseek(f, 0, SEEK_END) != 0) {
    dwg__FailSystem(DWG_ERR_WRITE, -1);
    return 0;
  }
  dwg_OutputState *o = dwg_Output(out);
  o->position = o->end;
  return 1;
}

int16_t dwg__OldRead(dwg_Slot out, void *bytes, uint32_t n)
{
  FILE *f = dwg__OldFile(out);
  dwg_OutputState *o = dwg_Output(out);
  if (!f) {
    dwg__Fail(DWG_ERR_WRITE, -1);
    return 0;
  }
  if (fread(bytes, 1, n, f) != n) {
    dwg__FailSystem(DWG_ERR_WRITE, o ? (int64_t)o->position : -1);
    return 0;
  }
  o->position += n;
  return 1;
}

int16_t dwg__OldWrite(dwg_Slot out, const void *bytes, uint32_t n)
{
  if (!dwg_FileWriteBytes(out, bytes, n)) return 0;
  dwg_OutputState *o = dwg_Output(out);
  o->position += n;
  if (o->position > o->end) o->end = o->position;
  return 1;
}

int16_t dwg__OldMarker(dwg_Slot out, const uint8_t *marker, uint32_t n)
{
  return dwg__OldVersion(out) == 4 ? dwg__OldWrite(out, marker, n) : 1;
}

uint8_t *dwg__OldRecordRoom(dwg_OutputState *o, uint32_t n)
{
  if (o->record_room >= n) return o->record;
  uint32_t room = o->record_room ? o->record_room : 2048;
  while (room < n) room *= 2;
  auto *grown = (uint8_t *)dwg_Alloc(room);
  if (!grown) {
    dwg__Fail(DWG_ERR_MEMORY, -1);
    return nullptr;
  }
  dwg_Free(o->record);
  o->record = grown;
  o->record_room = room;
  return grown;
}

void dwg__EmitByte(uint8_t value)
{
  dwg__EmitBytes(&value, 1);
}

void dwg__EmitBytes(const void *bytes, uint32_t n)
{
  dwg_GlobalState *s = dwg_State;
  if (!s) return;
  if (!s->write_cursor || (uint32_t)(s->write_end - s->write_cursor) < n) {
    s->write_overflow = 1;
    return;
  }
  if (n) memcpy(s->write_cursor, bytes, n);
  s->write_cursor += n;
}

void dwg__EmitField(const char *text, size_t size, uint32_t room)
{
  uint8_t field[256];
  memset(field, 0, sizeof field);
  if (room > sizeof field) room = sizeof field;
  size_t n = strnlen(text, size);
  memcpy(field, text, n < room ? n : room);
  dwg__EmitBytes(field, room);
}
