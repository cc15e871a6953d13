/*
** dwg_streamhandle.cpp -- the handles that object data names in the
** library's current object stream: a length byte and the handle's last
** bytes, then the object of that handle found through the object map.
*/
#include "drawingfile/core/dwg_int.h"

static int16_t dwg__ReadByte(dwg_Stream *s, uint8_t *out)
{
  if (!s) {
    dwg_ErrorCode = DWG_ERR_NO_READ_STREAM;
    return 0;
  }
  return dwg_StreamRead(s, out, 1);
}

int16_t dwg_ReadStreamHandle(dwg_Slot slot, dwg_Handle *handle)
{
  dwg_Stream *s = dwg_State ? dwg_State->object_stream : nullptr;
  *handle = dwg_Handle{};
  uint8_t n;
  if (!dwg__ReadByte(s, &n)) return 0;
  if (n > 8) {
    dwg__Fail(DWG_ERR_DAMAGED, -1);
    return 0;
  }
  if (n && !dwg_StreamRead(s, handle->b + 8 - n, n)) {
    *handle = dwg_Handle{};
    return 0;
  }
  return dwg_SeekObject(slot, handle);
}
