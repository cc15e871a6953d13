/*
** dwg_dxfout_int.h -- workers that the files of the DXF writer share and
** that are no part of the library's interface.
*/
#ifndef ZV_DRAWINGFILE_DXFOUT_DWG_DXFOUT_INT_H
#define ZV_DRAWINGFILE_DXFOUT_DWG_DXFOUT_INT_H

#include <cstdio>

#include "drawingfile/drawing/dwg_drawing_int.h"

/* The line end of ASCII DXF, as the published files have it. */
#define DWG__DXF_EOL "\r\n"

/* Radians to degrees: the exact factor, never 180 / pi worked out. */
#define DWG__DEGREES 57.295779513082195

/* The output file of a slot, null without one. */
FILE *dwg__DxfOut(dwg_Slot slot);
/* An exponent text's three-digit exponent with a leading 0 loses it
** (E+016 becomes E+16), in place. */
void dwg__DxfTrimExponent(char *text);
/* The counters of an output slot that the DXF writers keep. */
enum { DWG__DXF_BLOCK_COUNT, DWG__DXF_TABLE_COUNT };

/* Cuts trailing '0' characters, at most limit of them. */
void dwg__DxfTrimZeros(char *text, int limit);

#endif
