// Test support for the release-13 entity reader: an entity object built
// from the documented codes (frame, common entity data, the kind's fields,
// the common handle data, the kind's handles), a file of such objects
// with their map in a bare slot, and a walk that reads every entity of a
// pass.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_ENT13_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_ENT13_H

#include <functional>
#include <vector>

#include "dwgt_bits.h"

using DwgtWrite = std::function<void(DwgtBits &)>;

struct DwgtEntity {
  uint16_t type = 19;
  uint64_t handle = 0x100;
  int mode = 2;                       // 2 model space, 1 paper space, 0 a block's
  std::vector<uint64_t> reactors;
  bool bylayer = false, no_links = false;
  uint16_t colour = 7;
  double ltscale = 1.0;
  uint16_t invisible = 0;
  uint64_t owner = 0, layer = 0x10, linetype = 0x14, previous = 0, next = 0;
  DwgtWrite fields, handles;          // the kind's fields and own handles
  DwgtWrite layer_raw;                // writes the layer handle instead
  std::string xdata;                  // one application's bytes, or none
  uint64_t xdata_app = 0x12;          // and its application's handle
  int32_t size_bits = -1;             // -1: where the handle data begins

  std::string Data() const {
    DwgtBits w;
    w.BS(type);
    w.H(0, handle);
    if (!xdata.empty()) {
      w.BS((uint16_t)xdata.size());
      w.H(5, xdata_app);
      for (char c : xdata) w.RC((uint8_t)c);
    }
    w.BS(0);
    w.Bit(0);  // no graphics
    uint64_t rl_at = w.bits;
    w.RL(0);
    w.Bits((uint64_t)mode, 2);
    w.BL((uint32_t)reactors.size());
    w.Bit(bylayer);
    w.Bit(no_links);
    w.BS(colour);
    w.BD(ltscale);
    w.BS(invisible);
    if (fields) fields(w);
    uint64_t mark = w.bits;
    if (mode == 0) w.H(4, owner);
    for (uint64_t r : reactors) w.H(4, r);
    w.H(3, 0);  // no extension dictionary
    if (layer_raw) layer_raw(w);
    else w.H(5, layer);
    if (!bylayer) w.H(5, linetype);
    if (!no_links) {
      w.H(4, previous);
      w.H(4, next);
    }
    if (handles) handles(w);
    uint32_t at = size_bits >= 0 ? (uint32_t)size_bits : (uint32_t)mark;
    for (int i = 0; i < 4; i++) Patch(w, rl_at + 8 * i, (uint8_t)(at >> (8 * i)));
    return w.bytes;
  }
  static void Patch(DwgtBits &w, uint64_t bit, uint8_t v) {
    for (int i = 0; i < 8; i++, bit++) {
      char &c = w.bytes[bit / 8];
      uint8_t mask = (uint8_t)(0x80 >> (bit % 8));
      c = (char)((v >> (7 - i)) & 1 ? c | mask : c & ~mask);
    }
  }
};

// A chain of entities linked in the order given (previous/next set unless
// the entity sets them itself with keep_links).
inline void DwgtLink(std::vector<DwgtEntity> &chain) {
  for (size_t i = 0; i < chain.size(); i++) {
    if (i > 0 && chain[i].previous == 0) chain[i].previous = chain[i - 1].handle;
    if (i + 1 < chain.size() && chain[i].next == 0) chain[i].next = chain[i + 1].handle;
  }
}

// One entity read back: its buffers and what entry 8 told.
struct DwgtReadBack {
  dwg_EntityKind kind = 0;
  dwg_EntityHeader header{};
  dwg_EntityData data{};
  uint8_t has_xdata = 0;
  uint8_t passed_over = 0;
  dwg_Handle subs[3]{};
};

// The entity file of a test: objects at their map, in a bare slot.
class DwgtEntityFile : public DwgtLib {
 protected:
  DwgtScratch scratch;
  dwg_Slot slot = 0;
  std::vector<DwgtReadBack> reads;
  void SetUp() override {
    DwgtLib::SetUp();
    slot = DwgtOpenSlot();
    if (slot) dwg_Context(slot)->version = DWG_VERSION_R13;  // the entries go by the version
  }
  void TearDown() override {
    for (auto &r : reads) dwg_FreeEntityStreams(&r.header, &r.data);
    dwg_ObjectMapFree(slot);
    dwg_Free(dwg_Context(slot)->walk.visited);
    dwg_Free(dwg_Context(slot)->walk.entity_classes);
    dwg_State->bits = nullptr;
    DwgtCloseSlot(slot);
    DwgtLib::TearDown();
  }
  dwg_EntityWalk &Walk() { return dwg_Context(slot)->walk; }
  // Gives back what a case read and its map, for the next case.
  void EndCase() {
    for (auto &r : reads) dwg_FreeEntityStreams(&r.header, &r.data);
    reads.clear();
    dwg_ObjectMapFree(slot);
  }
  // Writes the objects (entities, or raw object data) and builds the map.
  void Open(const std::vector<std::pair<uint64_t, std::string>> &objects) {
    DwgtObjectFile f;
    f.Build(objects);
    ASSERT_TRUE(f.Open(scratch, slot, f.bytes, f.map_offset));
    ASSERT_EQ(dwg_BuildObjectMap(slot), 1);
  }
  void OpenEntities(const std::vector<DwgtEntity> &entities) {
    std::vector<std::pair<uint64_t, std::string>> objects;
    for (auto &e : entities) objects.push_back({e.handle, e.Data()});
    Open(objects);
  }
  static dwg_Handle H(uint64_t v) { return dwg_HandleMake(v); }
  // Reads entry 8 until it gives 0 (at most limit times).
  void ReadPass(int limit = 100) {
    for (int i = 0; i < limit; i++) {
      DwgtReadBack r;
      r.kind = dwg_ReadNextEntity(slot, &r.header, &r.data, &r.has_xdata);
      if (r.kind == 0) return;
      r.passed_over = Walk().passed_over;
      memcpy(r.subs, dwg_State->entity_subs, sizeof r.subs);
      reads.push_back(r);
    }
    ADD_FAILURE() << "the pass did not end";
  }
  // The entity pass over a model-space chain of the given first and last.
  void ReadModel(uint64_t first, uint64_t last) {
    Walk().model_first = H(first);
    Walk().model_last = H(last);
    ASSERT_EQ(dwg_BeginEntities(slot), 1);
    ReadPass();
  }
  std::vector<uint64_t> Handles() const {
    std::vector<uint64_t> out;
    for (auto &r : reads) out.push_back(dwg_HandleValue(&r.header.handle));
    return out;
  }
};

#endif
