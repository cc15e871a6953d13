/*
** dwg_read_int.h -- workers the readers of drawing files share: the bit
** cursor in use, its failure, and what is left of its object.
*/
#ifndef ZV_DRAWINGFILE_READ_DWG_READ_INT_H
#define ZV_DRAWINGFILE_READ_DWG_READ_INT_H

#include "drawingfile/core/dwg_int.h"

/* The cursor of the object being read; without one, a cursor that has
** failed, so that every read gives 0. */
dwg_BitState *dwg__Bits(void);
/* The cursor, with the start of the value about to be read noted: a
** failure names the offset where that value began. */
dwg_BitState *dwg__Begin(void);
/* Fails the object (205 and the file offset where the value being read
** began, the first time): 0.  dwg__BitsFailAt names the offset. */
int16_t dwg__BitsFail(dwg_BitState *b);
int16_t dwg__BitsFailAt(dwg_BitState *b, int64_t offset);
/* Bits of the object not read yet (0 once it failed). */
uint64_t dwg__BitsLeft(const dwg_BitState *b);

#endif
