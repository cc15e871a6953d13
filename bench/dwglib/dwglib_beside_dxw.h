// The set-up of the benchmarks that time a library save beside the
// project's DXF writer: the library started, bench_dwglib's drawing of n
// entities, and the same mix built as a DXF 12 drawing database the way
// bench_dxw builds it.  Returns the library's drawing, or 0 with the
// benchmark skipped.
#ifndef ZV_BENCH_DWGLIB_BESIDE_DXW_H
#define ZV_BENCH_DWGLIB_BESIDE_DXW_H

#include <benchmark/benchmark.h>

#include "bench/dwglib/dwglib_drawing.h"
#include "bench/dxw/dxw_drawing.h"

inline dwg_Slot DwglibBesideDxw(benchmark::State &state, int64_t n)
{
  if (!dwg_Init(16, 4096, 16384, 0, 0, nullptr, nullptr, 0)) {
    state.SkipWithError("dwg_Init failed");
    return 0;
  }
  dwg_Slot slot = DwglibDrawing(n);
  DxwBuild(n);
  hb.version = 12;
  mda_SetCurrentModel(model);
  return slot;
}

#endif
