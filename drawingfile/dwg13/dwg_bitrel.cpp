/*
** dwg_bitrel.cpp -- handle references written relative to a base handle,
** in the shortest form the reader resolves back to the target.
*/
#include "drawingfile/dwg13/dwg13_int.h"

int16_t dwg_BitsWriteRelativeHandle(const dwg_Handle *target, const dwg_Handle *base, uint8_t code)
{
  /* d = target - base over 8 bytes; its top bit set means the target lies
  ** below the base, and the distance is then base - target. */
  dwg_Handle d = *base;
  dwg_HandleNegate(&d);
  dwg_HandleAdd(target, &d, &d);
  bool down = (d.b[0] & 0x80) != 0;
  if (down) dwg_HandleNegate(&d);
  if (dwg_HandleIsNull(&d)) return dwg_BitsWriteHandle(&d, code);
  dwg_Handle one = dwg_HandleMake(1);
  if (dwg_HandleCompare(&d, &one) == 0) return dwg_BitsWriteByte(down ? 0x80 : 0x60);
  /* The target itself (code 4) when the distance is not shorter. */
  if (down ? dwg_HandleCompare(&d, target) >= 0 : dwg_HandleLength(&d) > dwg_HandleLength(target))
    return dwg_BitsWriteHandle(target, 0x40);
  return dwg_BitsWriteHandle(&d, down ? 0xC0 : 0xA0);
}
