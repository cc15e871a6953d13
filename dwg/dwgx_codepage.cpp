/*
** dwgx_codepage.cpp -- the data-source hooks through which the drawing-file
** library reads its code-page tables at start-up: one byte index over the
** table data of dwgx_cpdata.cpp, set to 0 by the open hook and to -1 by the
** close hook.  The save and the load each install their own set, over an
** index of their own; both read the data through the same cursor.
**
** The library cannot tell the end of the data through the hooks; a hook
** asked for a byte past it (or while the data are closed) gives 0 and
** counts the byte, so that the save or load can refuse tables that came
** short.
*/
#include "dwg/dwgx_int.h"

int32_t dwgx__CodePageIndexW = -1;
uint32_t dwgx__CodePageOverrunW = 0;
int32_t dwgx__CodePageIndexR = -1;
uint32_t dwgx__CodePageOverrunR = 0;

/* The byte at *index, which then advances; 0 and one more overrun past
** the data or while closed. */
static uint8_t dwgx__TakeByte(int32_t *index, uint32_t *overrun)
{
  if (*index < 0 || (uint32_t)*index >= dwgx__CodePageSize) {
    (*overrun)++;
    return 0;
  }
  return dwgx__CodePageData[(*index)++];
}

static void dwgx__TakeBlock(int32_t *index, uint32_t *overrun, void *buffer, int16_t count)
{
  uint8_t *out = (uint8_t *)buffer;
  for (int16_t i = 0; i < count; i++) out[i] = dwgx__TakeByte(index, overrun);
}

/* ---- The save's hooks --------------------------------------------------------- */

int16_t dwgx__CodePageOpenW(void)
{
  dwgx__CodePageIndexW = 0;
  dwgx__CodePageOverrunW = 0;
  return 1;
}

void dwgx__CodePageCloseW(void) { dwgx__CodePageIndexW = -1; }

uint8_t dwgx__CodePageReadByteW(void)
{
  return dwgx__TakeByte(&dwgx__CodePageIndexW, &dwgx__CodePageOverrunW);
}

void dwgx__CodePageReadBlockW(void *buffer, int16_t count)
{
  dwgx__TakeBlock(&dwgx__CodePageIndexW, &dwgx__CodePageOverrunW, buffer, count);
}

/* ---- The load's hooks ---------------------------------------------------------- */

int16_t dwgx__CodePageOpenR(void)
{
  dwgx__CodePageIndexR = 0;
  dwgx__CodePageOverrunR = 0;
  return 1;
}

void dwgx__CodePageCloseR(void) { dwgx__CodePageIndexR = -1; }

uint8_t dwgx__CodePageReadByte(void)
{
  return dwgx__TakeByte(&dwgx__CodePageIndexR, &dwgx__CodePageOverrunR);
}

void dwgx__CodePageReadBlockR(void *buffer, int16_t count)
{
  dwgx__TakeBlock(&dwgx__CodePageIndexR, &dwgx__CodePageOverrunR, buffer, count);
}
