// Test support for damaged release-13 DWG files: the objects of a file as
// the library's own object map and object frames give them (handle, where
// each begins and ends, its type), so that a test picks the objects it
// damages by their place in the file and never by a reading of its own
// (the objects and maps a test writes are dwgt_bits.h's).
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_OBJECTS_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_OBJECTS_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "drawingfile/read/dwg_read_int.h"
#include "drawingfile/read/tests/dwgt_bits.h"

struct DwgtMapObject {
  uint64_t handle;
  uint32_t offset;   // where its size field begins
  uint32_t end;      // behind its check value (its offset when its frame does not read)
  int32_t type;      // -1 when its frame does not read
  bool in_block;     // an entity of a block (not of a space) as the open files it
};

// The objects of the release-13 file at path in file order, as the
// library opens the file: empty when it cannot.  The library is started
// for the look when it is not running, and stopped again.
inline std::vector<DwgtMapObject> DwgtR13Objects(const std::string &path) {
  std::vector<DwgtMapObject> out;
  bool started = dwg_State != nullptr;
  struct dwg_SideRecord **sides = nullptr;
  if (!started && !dwg_Init(16, 4096, 4096, 1024, 4096, &sides, nullptr, 0)) return out;
  dwg_Slot slot = dwg_InitDwgReaders() ? dwg_OpenDrawing(path.c_str(), 0) : 0;
  dwg_DrawingContext *ctx = slot ? dwg_Context(slot) : nullptr;
  std::vector<uint64_t> in_blocks;
  dwg_BlockRecord block;
  dwg_EntityHeader h;
  dwg_EntityData d;
  for (dwg_BlockRewind(slot); ctx && dwg_BlockNext(slot, &block);)
    if (block.entities != ctx->model_space && block.entities != ctx->paper_space)
      for (dwg_EntityListRewind(block.entities); dwg_EntityListNext(block.entities, &h, &d);)
        in_blocks.push_back(dwg_HandleValue(&h.handle));
  for (uint32_t i = 0; ctx && ctx->file && ctx->version == DWG_VERSION_R13 && i < ctx->map.count; i++) {
    const dwg_MapRecord &r = ctx->map.records[i];
    dwg_FileSeek(ctx->file, r.offset, 0);
    int32_t type = dwg__PeekObjectType(slot);
    const dwg_BitState &b = ctx->bits;
    uint32_t end = type < 0 ? (uint32_t)r.offset : b.data_offset + b.object_size + 2;
    uint64_t handle = dwg_HandleValue(&r.handle);
    bool in_block = std::find(in_blocks.begin(), in_blocks.end(), handle) != in_blocks.end();
    out.push_back({handle, (uint32_t)r.offset, end, type, in_block});
  }
  if (slot) dwg_CloseDrawing(slot);
  dwg__ClearError();
  if (!started) dwg_Term();
  std::stable_sort(out.begin(), out.end(),
                   [](const DwgtMapObject &a, const DwgtMapObject &b) { return a.offset < b.offset; });
  return out;
}

// The objects of the type (a release-13 object type number).
inline std::vector<DwgtMapObject> DwgtOfType(const std::vector<DwgtMapObject> &all, int32_t type) {
  std::vector<DwgtMapObject> out;
  for (const DwgtMapObject &o : all)
    if (o.type == type) out.push_back(o);
  return out;
}

#endif
