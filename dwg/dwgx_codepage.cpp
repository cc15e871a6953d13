/*
** dwgx_codepage.cpp -- the data-source hooks through which the drawing-file
** library reads its code-page tables at start-up: one byte index over the
** table data of dwgx_cpdata.cpp, set to 0 by the open hook and to -1 by the
** close hook.
**
** The library cannot tell the end of the data through the hooks; a hook
** asked for a byte past it (or while the data are closed) gives 0 and
** counts the byte, so that the save can refuse tables that came short.
*/
#include "dwg/dwgx_int.h"

int32_t dwgx__CodePageIndexW = -1;
uint32_t dwgx__CodePageOverrunW = 0;

int16_t dwgx__CodePageOpenW(void)
{
  dwgx__CodePageIndexW = 0;
  dwgx__CodePageOverrunW = 0;
  return 1;
}

void dwgx__CodePageCloseW(void) { dwgx__CodePageIndexW = -1; }

uint8_t dwgx__CodePageReadByteW(void)
{
  if (dwgx__CodePageIndexW < 0 || (uint32_t)dwgx__CodePageIndexW >= dwgx__CodePageSize) {
    dwgx__CodePageOverrunW++;
    return 0;
  }
  return dwgx__CodePageData[dwgx__CodePageIndexW++];
}

void dwgx__CodePageReadBlockW(void *buffer, int16_t count)
{
  uint8_t *out = (uint8_t *)buffer;
  for (int16_t i = 0; i < count; i++) out[i] = dwgx__CodePageReadByteW();
}
