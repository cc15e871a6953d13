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

/* Bytes (at most 255) as one group of hexadecimal text (ASCII), or as
** the code, a length byte and the bytes (binary). */
int16_t dwg__DxfWriteChunk(dwg_Slot out, int16_t code, const uint8_t *bytes, uint16_t n);

/* One entity being written: the output, its version code, the length and
** angle tolerances and the force-z flag of the call. */
typedef struct dwg__DxfEnt {
  dwg_Slot out;
  int16_t v;
  double tol, atol;
  int16_t force_z;
} dwg__DxfEnt;

/* The point writers of an entity: x and y, and z from version code 3 when
** it is not zero or z is forced (Point); z unless the version is below 3
** and z is zero (PointZ); the extrusion when the header has one. */
int16_t dwg__DxfEntPoint(const dwg__DxfEnt *e, const double *p, int16_t code);
int16_t dwg__DxfEntPointZ(const dwg__DxfEnt *e, const double *p, int16_t code);
int16_t dwg__DxfEntExtrusion(const dwg__DxfEnt *e, const dwg_EntityHeader *h);
/* A subclass marker (DWG__DXFM_*), written only from version code 5. */
int16_t dwg__DxfEntMarker(const dwg__DxfEnt *e, int marker);
/* The groups of the kinds only the release-13 form holds, and of the
** class entities (500 and above). */
int16_t dwg__DxfWriteR13Kind(const dwg__DxfEnt *e, const dwg_EntityHeader *h, const dwg_EntityData *d);

#endif
