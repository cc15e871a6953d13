// The drawing the DXF-in and input benchmarks read (dxfin_drawing.cpp).
#ifndef ZV_BENCH_DXFIN_DRAWING_H
#define ZV_BENCH_DXFIN_DRAWING_H

#include <string>

// Writes the drawing of n entities to path as a DXF file of the version
// (12 or 13); 0, or 1 when the save failed.  Starts the toolkit itself: to
// be called in a process of its own.
int dxfin_WriteDrawing(const std::string &path, long n, int version);

#endif
