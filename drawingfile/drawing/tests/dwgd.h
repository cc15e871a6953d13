// Test support for the drawing module: a started library (DwgtLib) and a
// drawing slot whose record lists and handle index are made and freed by
// the test itself, with every stream its records own.
#ifndef ZV_DRAWINGFILE_DRAWING_TESTS_DWGD_H
#define ZV_DRAWINGFILE_DRAWING_TESTS_DWGD_H

#include <string>
#include <vector>

#include "drawingfile/core/tests/dwgt.h"
#include "drawingfile/drawing/dwg_drawing_int.h"

// A slot with twelve empty record lists and an empty handle index.
inline dwg_Slot DwgdOpenSlot() {
  dwg_Slot slot = DwgtOpenSlot();
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return 0;
  for (int i = 0; i < DWG_LISTS; i++) ctx->lists[i] = dwg_ListNew();
  dwg_IndexReset(slot);
  return slot;
}

// Frees every record with the streams it owns, the lists and the index.
inline void DwgdCloseSlot(dwg_Slot slot) {
  dwg_DrawingContext *ctx = dwg_Context(slot);
  if (!ctx) return;
  for (int i = 0; i < DWG_LISTS; i++) {
    dwg_RecordList *list = ctx->lists[i];
    const dwg__TableInfo *t = &dwg__Tables[i];
    for (dwg_ListNode *n = dwg_ListFirst(list); n; n = n->next) {
      uint8_t *record = (uint8_t *)DWG__RECORD(n);
      if (i == DWG_LIST_OBJECTS) {
        dwg__FreeObjectStreams((dwg__ObjectNode *)n);
      } else if (i == DWG_LIST_CLASS) {
        auto *c = (dwg_ClassRecord *)record;
        if (c->extra) dwg_StreamDataFree(c->extra);
      } else if (t->size) {
        dwg_StreamData *xdata;
        memcpy(&xdata, record + t->xdata, sizeof xdata);
        if (xdata) dwg_StreamDataFree(xdata);
        if (i == DWG_LIST_BLOCK) dwg_ListFree(((dwg_BlockRecord *)record)->entities);
      }
    }
    dwg_ListFree(list);
    ctx->lists[i] = nullptr;
  }
  dwg_IndexFree(slot);
  DwgtCloseSlot(slot);
}

// A stream data block holding the bytes.
inline dwg_StreamData *DwgdStream(const std::string &bytes) {
  dwg_StreamData *block = dwg_StreamDataNew();
  dwg_Stream *s = dwg_StreamOpenWrite(block);
  if (!bytes.empty()) dwg_StreamWrite(s, bytes.data(), (int16_t)bytes.size());
  dwg_StreamCloseWrite(s);
  return block;
}

// The names of a table's records in list order.
template <typename R>
inline std::vector<std::string> Names(dwg_Slot slot, int16_t (*rewind)(dwg_Slot), int16_t (*next)(dwg_Slot, R *)) {
  std::vector<std::string> names;
  R r;
  rewind(slot);
  while (next(slot, &r)) names.push_back(r.name);
  return names;
}

// A test on a started library with one such slot.
class DwgdSlot : public DwgtLib {
 protected:
  dwg_Slot slot = 0;
  void SetUp() override {
    DwgtLib::SetUp();
    slot = DwgdOpenSlot();
    ASSERT_NE(slot, 0);
  }
  void TearDown() override {
    DwgdCloseSlot(slot);
    DwgtLib::TearDown();
  }
};

#endif
