// The drawing the DXF-in and input benchmarks read (dxfin_drawing.cpp).
#ifndef ZV_BENCH_DXFIN_DRAWING_H
#define ZV_BENCH_DXFIN_DRAWING_H

#include <string>

#include "drawingdb/ddb.h"

// Writes the drawing of n entities to path as a DXF file of the version
// (12 or 13); 0, or 1 when the save failed.  Starts the toolkit itself: to
// be called in a process of its own.
int dxfin_WriteDrawing(const std::string &path, long n, int version);

// The pieces it is built with, for benchmarks that build drawings of their
// own: the toolkit started and a drawing database of the version made
// current, its header record filled (the model, 0 when it could not be
// made); a record of the type in the model, an entity's common part set
// to BYLAYER on the layer (null when it could not be made).
int dxfin_NewDrawing(txl_DrawingHeaderBlock *hb, int version);
void *dxfin_NewRecord(int model, DTF type, MDA_PTR *p, const char *layer);

#endif
