/*
** dwg13_int.h -- workers the release-13 writers share: the save state of
** a slot, the bit writer in use and its raw bit put.
*/
#ifndef ZV_DRAWINGFILE_DWG13_DWG13_INT_H
#define ZV_DRAWINGFILE_DWG13_DWG13_INT_H

#include "drawingfile/core/dwg_int.h"

/* The slot's save state, null when it has none. */
dwg_R13Save *dwg__Save(dwg_Slot slot);
/* The writer in use, null when none is. */
dwg_BitWriter *dwg__Writer(void);
/* Puts the low n bits of v (n up to 64), most significant first: 1, or -1
** when the chunk list refused a full buffer. */
int16_t dwg__BitsPut(dwg_BitWriter *w, uint64_t v, int n);
/* The writer's position: bits from the object's first bit. */
uint64_t dwg__BitsPosition(const dwg_BitWriter *w);
/* Empties the writer and makes it the one in use, with its start. */
void dwg__BitsRestart(dwg_Slot slot, dwg_R13Save *save, uint32_t start);
/* Gives a notice to the host, when it takes notices. */
void dwg__Notice(int16_t notice);

#endif
