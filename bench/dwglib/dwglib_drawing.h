// The drawing of bench_dwglib, shared with bench_dwgout: n entities
// (lines, circles, arcs and texts in equal parts) on ten layers, filled as
// the exchange fills them for a save.
#ifndef ZV_BENCH_DWGLIB_DWGLIB_DRAWING_H
#define ZV_BENCH_DWGLIB_DWGLIB_DRAWING_H

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawingfile/dwg.h"

struct DwglibEntity {
  dwg_EntityHeader h;
  dwg_EntityData d;
};

// The n filled buffers, as the exchange fills them for a save.
inline std::vector<DwglibEntity> DwglibMake(dwg_Slot slot, int64_t n, const dwg_Handle layers[10])
{
  std::vector<DwglibEntity> v((size_t)n);
  const dwg_EntityKind kinds[4] = {DWG_LINE, DWG_CIRCLE, DWG_ARC, DWG_TEXT};
  for (int64_t i = 0; i < n; i++) {
    DwglibEntity &e = v[(size_t)i];
    memset(&e, 0, sizeof e);
    e.h.kind = kinds[i % 4];
    dwg_ResetEntity(slot, &e.h, &e.d);
    e.h.handle = dwg_HandleMake((uint64_t)(0x1000 + i));
    e.h.layer = layers[i % 10];
    double x = (double)(i % 1000), y = (double)(i / 1000);
    switch (e.h.kind) {
      case DWG_LINE:
        e.d.line.start[0] = x;
        e.d.line.start[1] = y;
        e.d.line.end[0] = x + 0.5;
        e.d.line.end[1] = y + 0.5;
        break;
      case DWG_CIRCLE:
        e.d.circle.centre[0] = x;
        e.d.circle.centre[1] = y;
        e.d.circle.radius = 0.25;
        break;
      case DWG_ARC:
        e.d.arc.centre[0] = x;
        e.d.arc.centre[1] = y;
        e.d.arc.radius = 0.3;
        e.d.arc.end = 1.5;
        break;
      default:
        e.d.text.insert[0] = x;
        e.d.text.insert[1] = y;
        e.d.text.options.height = 0.2;
        snprintf(e.d.text.text, sizeof e.d.text.text, "Text %lld", (long long)i);
        break;
    }
  }
  return v;
}

// Ten layers "L0" ... "L9" added to the drawing, their handles to layers.
inline void DwglibLayers(dwg_Slot slot, dwg_Handle layers[10])
{
  for (int i = 0; i < 10; i++) {
    dwg_LayerRecord l;
    dwg_LayerDefaults(slot, &l);
    snprintf(l.name, sizeof l.name, "L%d", i);
    dwg_NextHandle(slot, &l.handle);
    dwg_LayerAdd(slot, &l);
    layers[i] = l.handle;
  }
}

// A new drawing of n entities on the ten layers, in model space: its
// slot (the library started by the caller).
inline dwg_Slot DwglibDrawing(int64_t n)
{
  dwg_Slot slot = dwg_NewDrawing();
  dwg_Handle layers[10];
  DwglibLayers(slot, layers);
  std::vector<DwglibEntity> in = DwglibMake(slot, n, layers);
  dwg_RecordList *model_space = dwg_Context(slot)->model_space;
  for (const DwglibEntity &e : in) dwg_AddEntity(slot, model_space, &e.h, &e.d);
  return slot;
}

// Seconds between two instants, and a file's size in MB (0 without it).
inline double DwglibSeconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}
inline double DwglibFileMB(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (double)st.st_size / 1e6 : 0.0;
}

#endif
