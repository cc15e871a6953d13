/*
** dwgx_rheader.cpp -- the first read step of a DWG load: the drawing's
** header variables into the model's header record, and the data-source
** hooks through which the library reads its code-page tables on a load.
**
** For now the step converts nothing and the hooks are the save's.
*/
#include "dwg/dwgx_int.h"
#include "dwg/dwgx_read.h"

int16_t dwgx__CodePageOpenR(void) { return dwgx__CodePageOpenW(); }
void dwgx__CodePageCloseR(void) { dwgx__CodePageCloseW(); }
uint8_t dwgx__CodePageReadByte(void) { return dwgx__CodePageReadByteW(); }
void dwgx__CodePageReadBlockR(void *buffer, int16_t count) { dwgx__CodePageReadBlockW(buffer, count); }

MSG_ID dwgx__ReadHeader(void) { return 0; }
