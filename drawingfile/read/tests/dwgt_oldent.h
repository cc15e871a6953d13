// Test support for the entities of the older DWG forms: one pass of the
// entity entries (24 or 20, then 8 until it gives 0) kept as plain data,
// and an entities section built by hand, record by record.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_OLDENT_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_OLDENT_H

#include <string>
#include <vector>

#include "dwgt_read.h"

struct DwgtOldEntity {
  dwg_EntityHeader header;                  // its extended-data stream dropped
  dwg_EntityData data;
  bool passed_over = false;
  bool erased = false;                      // passed over as erased
  std::string xdata;                        // the record's extended data bytes
};

struct DwgtOldPass {
  std::vector<DwgtOldEntity> entities;
  int32_t code = 0;                         // the error code and offset at its end
  int64_t offset = -1;
  // The kinds of the entities not passed over, in file order.
  std::vector<int> Kinds() const {
    std::vector<int> out;
    for (const DwgtOldEntity &e : entities)
      if (!e.passed_over) out.push_back(e.header.kind);
    return out;
  }
};

// One pass: the begin entry (24, or 20 for the block whose offset stands
// in the walk), then entry 8 until it gives 0 (at most max calls).
inline DwgtOldPass DwgtOldEntityPass(dwg_Slot slot, bool block = false, int max = 10000) {
  DwgtOldPass p;
  dwg__ClearError();
  if (block ? !dwg_BeginBlockEntities(slot) : !dwg_BeginEntities(slot)) {
    p.code = dwg_ErrorCode;
    return p;
  }
  for (int i = 0; i < max; i++) {
    DwgtOldEntity e{};
    uint8_t xdata = 0;
    dwg_EntityKind kind = dwg_ReadNextEntity(slot, &e.header, &e.data, &xdata);
    if (!kind) break;
    e.passed_over = dwg_Context(slot)->walk.passed_over != 0;
    e.erased = e.passed_over && (dwg_Context(slot)->walk.old_type & 0x80);
    if (xdata) e.xdata.assign((const char *)dwg_State->work1, dwg_State->xdata_length);
    dwg_FreeEntityStreams(&e.header, &e.data);
    p.entities.push_back(e);
  }
  p.code = dwg_ErrorCode;
  p.offset = dwg_ErrorOffset;
  return p;
}

// An entity record: type, flags, length (filled in), layer, mask, then
// the body as given.
inline std::string DwgtOldRecord(uint8_t type, uint8_t flags, uint16_t layer, uint16_t mask,
                                 const std::string &body) {
  std::string r;
  r.push_back((char)type);
  r.push_back((char)flags);
  uint16_t length = (uint16_t)(8 + body.size());
  r.push_back((char)length);
  r.push_back((char)(length >> 8));
  r.push_back((char)layer);
  r.push_back((char)(layer >> 8));
  r.push_back((char)mask);
  r.push_back((char)(mask >> 8));
  return r + body;
}

#endif
